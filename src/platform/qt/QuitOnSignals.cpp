/*
 * Turns a termination signal into a normal quit: the handler writes one byte to a socket pair, and
 * a notifier in the event loop reads it and calls quit().
 */
#include "platform/qt/QuitOnSignals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

#include "platform/log/Log.h"

namespace tarnwick {
namespace {

int g_signalFds[2] = {-1, -1};

// Runs in signal context, so it keeps to the async-signal-safe write() and restores errno for the
// interrupted code.
void onSignal(int) {
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalFds[1], &byte, 1);
  errno = saved;
}

}  // namespace

void quitOnTerminationSignals(QCoreApplication& app) {
  if (g_signalFds[0] < 0 &&
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) != 0) {
    logMessage("signals", "cannot watch termination signals");
    return;
  }
  auto* notifier = new QSocketNotifier(g_signalFds[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
    char buf[16];
    // The non-blocking socket ends this loop once drained, so several signals can share one quit.
    while (::read(g_signalFds[0], buf, sizeof buf) > 0) {
    }
    app.quit();
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

}  // namespace tarnwick
