#ifndef DORVEL_HOST_DEBUG_CONSOLE_H_
#define DORVEL_HOST_DEBUG_CONSOLE_H_

#include <functional>

// The system calls behind the console decision, replaceable so that the
// decision can be checked without a debugger.
struct ConsoleSystem {
  std::function<bool()> attach_to_parent_console;
  std::function<bool()> debugger_present;
  std::function<void()> attach_debug_console;
};

ConsoleSystem WindowsConsoleSystem();

// A program started from a command prompt writes to that console; one started
// under a debugger without a console gets its own.
void PrepareConsole(const ConsoleSystem& system);

// Opens a new console and sends standard output and error to it.
void AttachDebugConsole();

#endif  // DORVEL_HOST_DEBUG_CONSOLE_H_
