#include "diaries/Tools.h"
#include "organizers/Tools.h"
#include "reminders/Tools.h"
#include "safe/Tools.h"
#include "shell/SideBarTools.h"
#include "kit/ToolRegistry.h"
#include "tools/Tools.h"

#include <QSet>
#include <QTest>

using namespace nw;

class tst_windows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowHasItsSideBarButton();
};

void tst_windows::everyWindowHasItsSideBarButton() {
    ToolRegistry registry;
    registerReminderTools(registry);
    registerDiaryTools(registry);
    registerOrganizerTools(registry);
    registerSafeTools(registry);
    registerOtherToolTools(registry);

    QSet<QString> buttons;
    for (const SideBarCategory& category : sideBarCategories())
        for (const SideBarTool& tool : category.tools)
            if (tool.enabled && *tool.window)
                buttons << QString::fromLatin1(tool.window);
    for (const QString& window : registry.windows())
        QVERIFY2(buttons.contains(window), qPrintable(window + QStringLiteral(" has no button")));
}

QTEST_MAIN(tst_windows)
#include "tst_windows.moc"
