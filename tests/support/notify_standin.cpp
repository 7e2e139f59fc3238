// The notification service alone, for the real-program test: runs on the
// session bus it is started in until killed, logging each call to the file
// named by its argument. `dbus-send ... org.freedesktop.Notifications.Invoke
// uint32:ID string:snooze` plays a click on an action.
#include "support/NotifyStandIn.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: notify_standin <log file>\n", stderr);
        return 2;
    }
    nwtest::NotifyStandIn service(QString::fromLocal8Bit(argv[1]));
    if (!service.registered()) {
        std::fputs("notify_standin: cannot own org.freedesktop.Notifications\n", stderr);
        return 1;
    }
    return app.exec();
}
