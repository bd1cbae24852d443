/*
 * Checks when PrepareConsole opens a debug console and what AttachDebugConsole does to the
 * process's output. The decision is tested through injected lambdas, so it needs no real console;
 * the other two tests change the console of the test process itself and look at its screen buffer
 * or the call log.
 */
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "call_log_file.h"
#include "debug_console.h"
#include "test_harness.h"

namespace {

void OpensConsoleOnlyUnderDebuggerWithoutParentConsole() {
  struct Row {
    const char* label;
    bool parent_console_attached;
    bool debugger_present;
    bool opens_console;
  };
  const Row rows[] = {
      {"started from a command prompt", true, false, false},
      {"started from a command prompt under a debugger", true, true, false},
      {"started under a debugger without a console", false, true, true},
      {"started from the desktop", false, false, false},
  };
  for (const Row& row : rows) {
    TestHarness::RowLabel label(row.label);
    int consoles_opened = 0;
    PrepareConsole(ConsoleSystem{
        .attach_to_parent_console = [&] { return row.parent_console_attached; },
        .debugger_present = [&] { return row.debugger_present; },
        .attach_debug_console = [&] { ++consoles_opened; },
    });
    EXPECT_EQ(consoles_opened, row.opens_console ? 1 : 0);
  }
}

std::wstring ConsoleScreenLine(HANDLE screen, SHORT row) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen, &info);
  std::wstring line(info.dwSize.X, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(screen, line.data(), info.dwSize.X, COORD{0, row}, &read);
  line.resize(read);
  // For a blank line find_last_not_of answers npos, and npos + 1 wraps to 0, giving an empty
  // string.
  return line.substr(0, line.find_last_not_of(L' ') + 1);
}

void DebugConsoleReceivesStandardOutputAndError() {
  CallLogFile log;
  // Lets go of an inherited console, which would keep AttachDebugConsole from allocating a new
  // one.
  FreeConsole();
  AttachDebugConsole();
  std::printf("through standard output\n");
  // Standard output may be buffered, and the text has to reach the screen before it is read back.
  std::fflush(stdout);
  std::cerr << "through standard error" << std::endl;

  // CONOUT$ names the attached console's active screen buffer even when standard output is
  // redirected.
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    0, nullptr);
  ASSERT_TRUE(screen != INVALID_HANDLE_VALUE);
  // Rows 0 and 1 are right only because the console is new and nothing else has printed to it.
  EXPECT_EQ(ConsoleScreenLine(screen, 0), std::wstring(L"through standard output"));
  EXPECT_EQ(ConsoleScreenLine(screen, 1), std::wstring(L"through standard error"));
  CloseHandle(screen);
  EXPECT_TRUE(log.Contains("resync_output_streams"));
}

void KeepsExistingConsoleWhenNoneCanBeAllocated() {
  AllocConsole();  // a process has at most one console: the next allocation fails
  CallLogFile log;
  AttachDebugConsole();
  // The absent line shows that the engine was not told to resync.
  EXPECT_TRUE(!log.Contains("resync_output_streams"));
}

}  // namespace

int main() {
  return TestHarness::Run({
      {"opens a console only under a debugger without a parent console",
       OpensConsoleOnlyUnderDebuggerWithoutParentConsole},
      {"debug console receives standard output and error",
       DebugConsoleReceivesStandardOutputAndError},
      {"keeps the existing console when none can be allocated",
       KeepsExistingConsoleWhenNoneCanBeAllocated},
  });
}
