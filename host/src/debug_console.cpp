/*
 * Decides whether the process writes to its parent's console or to a new one, and points the C,
 * C++ and engine output streams at a newly opened console.
 */
#include "debug_console.h"

#include <windows.h>
#include <io.h>

#include <cstdio>
#include <iostream>

#include "ui_engine.h"

namespace {

void ReopenOnConsole(FILE* stream, int fallback_descriptor) {
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0) {
    _dup2(_fileno(stdout), fallback_descriptor);
  }
}

}  // namespace

ConsoleSystem WindowsConsoleSystem() {
  return ConsoleSystem{
      .attach_to_parent_console = [] { return AttachConsole(ATTACH_PARENT_PROCESS) != 0; },
      .debugger_present = [] { return IsDebuggerPresent() != 0; },
      .attach_debug_console = AttachDebugConsole,
  };
}

void PrepareConsole(const ConsoleSystem& system) {
  // The debugger is asked about only when attaching to the parent's console failed.
  if (!system.attach_to_parent_console() && system.debugger_present()) {
    system.attach_debug_console();
  }
}

void AttachDebugConsole() {
  if (!AllocConsole()) {
    return;
  }
  // stdout goes first, because a failed reopening of stderr falls back on stdout's descriptor.
  ReopenOnConsole(stdout, 1);
  ReopenOnConsole(stderr, 2);
  std::ios::sync_with_stdio();
  UiEngineResyncOutputStreams();
}
