/*
 * Starts the host program as a process of its own and checks it from outside, through its window,
 * its exit code, its error output and the call log. Environment variables are set before
 * HostProcess is constructed, because a process receives its environment at start. A visible
 * window marks the end of start-up: it is revealed after the first frame, so the log lines checked
 * are written by then.
 */
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "call_log_file.h"
#include "host_process.h"
#include "scoped_environment_variable.h"
#include "test_harness.h"

namespace {

constexpr DWORD kTimeoutMs = 10000;

std::vector<std::string> LoggedArguments(const CallLogFile& log) {
  const std::string prefix = "argument ";
  std::vector<std::string> arguments;
  for (const std::string& line : log.Lines()) {
    // The blank at the end of the prefix keeps "argument_count 3" out: only lines such as
    // "argument a" match.
    if (line.starts_with(prefix)) {
      arguments.push_back(line.substr(prefix.size()));
    }
  }
  return arguments;
}

// Closes the program's window as the user would; answers the exit code.
std::optional<DWORD> CloseAndWait(const HostProcess& host, HWND window) {
  // Posting returns at once instead of waiting for the other process to handle the message; the
  // wait for its exit follows.
  PostMessageW(window, WM_CLOSE, 0, 0);
  return host.WaitForExit(kTimeoutMs);
}

void HandsCommandLineArgumentsToApplication() {
  struct Row {
    const char* label;
    std::wstring command_line;
    std::vector<std::string> arguments;
  };
  const Row rows[] = {
      {"three arguments", L"a \"deux mots\" \u00e9", {"a", "deux mots", "\xC3\xA9"}},
      {"no arguments", L"", {}},
  };
  for (const Row& row : rows) {
    TestHarness::RowLabel label(row.label);
    CallLogFile log;
    HostProcess host(row.command_line);
    ASSERT_TRUE(host.started());
    const HWND window = host.WaitForVisibleWindow(kTimeoutMs);
    ASSERT_TRUE(window != nullptr);
    EXPECT_TRUE(log.Contains("argument_count " + std::to_string(row.arguments.size())));
    EXPECT_EQ(LoggedArguments(log), row.arguments);
    EXPECT_EQ(CloseAndWait(host, window), std::optional<DWORD>(0));
  }
}

void StartsEngineWithDataFolderAndRegistersPluginsInOrder() {
  CallLogFile log;
  HostProcess host(L"");
  ASSERT_TRUE(host.started());
  const HWND window = host.WaitForVisibleWindow(kTimeoutMs);
  ASSERT_TRUE(window != nullptr);
  EXPECT_TRUE(log.ContainsInOrder({
      "engine_create",
      "assets_path data\\assets",
      "icu_data_path data\\icudtl.dat",
      "aot_library_path data\\app.so",
      "entrypoint ",
  }));
  RECT client{};
  GetClientRect(window, &client);
  // Pins the order: the view first, then each plug-in with the registrar of its own name, then the
  // first frame.
  EXPECT_TRUE(log.ContainsInOrder({
      "view_controller_create " + std::to_string(client.right) + "x" +
          std::to_string(client.bottom),
      "registrar_for_plugin FileSelectorPlugin",
      "file_selector_plugin registered with FileSelectorPlugin",
      "registrar_for_plugin PrintingPlugin",
      "printing_plugin registered with PrintingPlugin",
      "force_redraw",
      "frame_drawn",
  }));
  EXPECT_EQ(CloseAndWait(host, window), std::optional<DWORD>(0));
  EXPECT_TRUE(log.Contains("view_controller_destroy"));
}

void OpensScaledToMonitorDpi() {
  struct Row {
    const char* label;
    std::optional<std::wstring> dpi;  // none: the system's, 96 in the test prefix
    RECT outer;
  };
  // Expected values are those at 96 DPI times dpi / 96, cut to whole pixels: at 120 the factor is
  // 1.25, so 10 becomes 12.5 and then 12, and 1280 becomes 1600.
  const Row rows[] = {
      {"96 DPI", std::nullopt, {10, 10, 10 + 1280, 10 + 720}},
      {"120 DPI", L"120", {12, 12, 12 + 1600, 12 + 900}},
      {"144 DPI", L"144", {15, 15, 15 + 1920, 15 + 1080}},
  };
  for (const Row& row : rows) {
    TestHarness::RowLabel label(row.label);
    ScopedEnvironmentVariable dpi(L"STANDIN_ENGINE_DPI", row.dpi);
    HostProcess host(L"");
    ASSERT_TRUE(host.started());
    const HWND window = host.WaitForVisibleWindow(kTimeoutMs);
    ASSERT_TRUE(window != nullptr);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, row.outer.left);
    EXPECT_EQ(outer.top, row.outer.top);
    EXPECT_EQ(outer.right - outer.left, row.outer.right - row.outer.left);
    EXPECT_EQ(outer.bottom - outer.top, row.outer.bottom - row.outer.top);
    EXPECT_EQ(CloseAndWait(host, window), std::optional<DWORD>(0));
  }
}

void ExitsWithOneWhenViewCannotBeCreated() {
  // A missing engine surfaces as a missing view, so both rows expect the same message and exit
  // code.
  for (const wchar_t* failing : {L"view", L"engine"}) {
    TestHarness::RowLabel label(failing == std::wstring(L"view") ? "no view" : "no engine");
    ScopedEnvironmentVariable failure(L"STANDIN_ENGINE_FAIL", failing);
    HostProcess host(L"");
    ASSERT_TRUE(host.started());
    // No window is awaited or closed here; the process has to end on its own.
    EXPECT_EQ(host.WaitForExit(kTimeoutMs), std::optional<DWORD>(1));
    EXPECT_TRUE(host.StandardError().find("Failed to create view controller.") !=
                std::string::npos);
  }
}

}  // namespace

int main() {
  return TestHarness::Run({
      {"hands the command-line arguments to the application",
       HandsCommandLineArgumentsToApplication},
      {"starts the engine with the data folder and registers the plug-ins in order",
       StartsEngineWithDataFolderAndRegistersPluginsInOrder},
      {"opens scaled to the monitor's DPI and exits with 0 on close", OpensScaledToMonitorDpi},
      {"exits with 1 when the view cannot be created", ExitsWithOneWhenViewCannotBeCreated},
  });
}
