/*
 * Bridges end signals to the Qt event loop through a nonblocking socket pair. The handler writes
 * the signal number as one byte into one end, and a QSocketNotifier on the other end wakes
 * readSignal, which emits endRequested. The descriptors, the flag and the saved handlers are
 * file-level, shared by whatever instance installed them.
 */
#include "shell/EndSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nw {

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

int pipeFds[2] = {-1, -1};
volatile std::sig_atomic_t ending = 0;
struct sigaction previous[kSignals.size()];

void onSignal(int signal) {
    // ending is cleared again only by the constructor.
    if (ending) {
        // Already ending and asked again: the default action, now.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    ending = 1;
    // write may change errno under the interrupted code, so it is put back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[0], &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0)
        return; // without the pipe the signals keep their default: the program ends
    ending = 0;
    notifier_ = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls the handler interrupted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
}

EndSignals::~EndSignals() {
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void EndSignals::readSignal() {
    unsigned char byte = 0;
    // A failed or empty read on the nonblocking socket emits nothing.
    if (::read(pipeFds[1], &byte, 1) != 1)
        return;
    Q_EMIT endRequested(byte);
}

} // namespace nw
