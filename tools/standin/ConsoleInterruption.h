#pragma once

// Ctrl-C, Ctrl-Break and the closing of the console ask the host to stop: a pass that runs
// ends at the next page boundary, so that the file holds whole blocks and the end of the pass
// still runs. The system ends a process soon after its console closes, so the handler holds
// that off until the pass is ended (a few seconds at most).
namespace ConsoleInterruption {

// Installs the console control handler; once for the process.
void Watch();
// Whether the user asked the host to stop.
bool Requested();
// Tells a handler that holds off the process's end that the pass is ended.
void PassEnded();

}  // namespace ConsoleInterruption
