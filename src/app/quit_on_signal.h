#pragma once
#include <functional>

class QObject;

namespace talonyx {

// SIGTERM, SIGINT and SIGHUP (a session that ends, Ctrl+C in a terminal) end the program the ordinary
// way: `quit` runs on the thread of `context`, so the workers stop and the teardown runs as after "exit".
// False when the handlers cannot be installed.
bool QuitOnTerminationSignals(QObject* context, std::function<void()> quit);

} // namespace talonyx
