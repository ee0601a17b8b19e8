#pragma once

class QCoreApplication;

namespace tarnwick {

// Makes SIGTERM, SIGINT and SIGHUP end the event loop the normal way
// (QCoreApplication::quit on the GUI thread), so that the program shuts down
// in order, stopping and joining its threads, instead of dying mid-write.
// The signal handler only writes a byte to a pipe that the event loop watches.
void quitOnTerminationSignals(QCoreApplication& app);

}  // namespace tarnwick
