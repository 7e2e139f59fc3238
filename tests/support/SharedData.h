#pragma once

// The shared test data: ../shared/testdata beside the source folder, named
// by NOOKWELL_TESTDATA (CTest sets it). CI and the README's test command
// always have it, so a test without it fails, naming what is missing.

#include <QFileInfo>
#include <QString>

namespace nwtest {

// A file or folder of the shared test data ("images/pillow/hopper.jpg").
inline QString sharedData(const QString& inside = {}) {
    return qEnvironmentVariable("NOOKWELL_TESTDATA") + QLatin1Char('/') + inside;
}

// Why `path` cannot be used; empty when it is there.
inline QString missingSharedData(const QString& path) {
    if (QFileInfo::exists(path))
        return {};
    return QStringLiteral("The shared test data is missing: %1 does not exist (NOOKWELL_TESTDATA "
                          "must name the folder ../shared/testdata beside the sources).")
        .arg(path);
}

} // namespace nwtest

// Fails the test when the shared test data lacks `path`.
#define NW_REQUIRE_SHARED_DATA(path)                                                             \
    do {                                                                                         \
        if (const QString nwMissing = nwtest::missingSharedData(path); !nwMissing.isEmpty())     \
            QFAIL(qPrintable(nwMissing));                                                        \
    } while (false)
