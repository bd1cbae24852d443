#include <windows.h>

#include <memory>
#include <string>

#include "call_log_file.h"
#include "engine_project.h"
#include "engine_window.h"
#include "message_pump.h"
#include "scoped_environment_variable.h"
#include "test_harness.h"

namespace {

constexpr DWORD kTimeoutMs = 5000;
constexpr LRESULT kStandInHandledResult = 0x5EED;

HWND FindThreadWindow(const wchar_t* title) {
  struct Search {
    const wchar_t* title;
    HWND found;
  } search{title, nullptr};
  // Only a lambda without captures converts to the Win32 callback, so the search travels through
  // the LPARAM. Hidden windows are enumerated too, and returning FALSE stops at the first match.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM search_pointer) -> BOOL {
        auto* search = reinterpret_cast<Search*>(search_pointer);
        wchar_t text[64] = {};
        GetWindowTextW(window, text, 64);
        if (std::wstring(text) == search->title) {
          search->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The object owns the window; the handle is only looked up, null when none was found and stale
// after closing.
struct OpenedWindow {
  std::unique_ptr<EngineWindow> object;
  bool opened;
  HWND handle;
};

OpenedWindow OpenEngineWindow(const wchar_t* title) {
  auto window = std::make_unique<EngineWindow>(EngineProject(L"data"));
  const bool opened = window->OpenWindow(title, {10, 10}, {640, 480});
  // Braced initialisers are evaluated in order, and the handle is looked up even if opening
  // failed, which FailsToOpenWithoutEngineOrView relies on.
  return {std::move(window), opened, FindThreadWindow(title)};
}

bool ShownNormally(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  GetWindowPlacement(window, &placement);
  return IsWindowVisible(window) && placement.showCmd == SW_SHOWNORMAL;
}

bool WaitForReveal(HWND window) {
  return PumpMessagesUntil([&] { return IsWindowVisible(window) != 0; }, kTimeoutMs);
}

// Whether the child covers exactly the parent's client area.
bool FillsClientArea(HWND parent, HWND child) {
  RECT client{};
  GetClientRect(parent, &client);
  RECT child_rectangle{};
  GetWindowRect(child, &child_rectangle);
  // GetWindowRect answers in screen coordinates; mapping both corners makes the rectangle
  // comparable with the client area, which starts at 0,0.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&child_rectangle), 2);
  return EqualRect(&client, &child_rectangle) != 0;
}

bool QuitMessagePosted(WPARAM* exit_code) {
  MSG message;
  // Removing the message keeps one row's WM_QUIT from being found by the next.
  if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    return false;
  }
  *exit_code = message.wParam;
  return true;
}

void StaysHiddenUntilFirstFrame() {
  CallLogFile log;
  // Long enough to check the hidden state before the frame is due.
  ScopedEnvironmentVariable slow_frame(L"STANDIN_ENGINE_FRAME_DELAY_MS", L"400");
  OpenedWindow window = OpenEngineWindow(L"first frame");
  ASSERT_TRUE(window.opened && window.handle != nullptr);
  EXPECT_TRUE(!IsWindowVisible(window.handle));
  EXPECT_TRUE(!log.Contains("frame_drawn"));

  ASSERT_TRUE(WaitForReveal(window.handle));
  EXPECT_TRUE(log.ContainsInOrder({"next_frame_callback_set", "force_redraw", "frame_drawn"}));
  EXPECT_TRUE(ShownNormally(window.handle));
}

void ViewFillsClientAreaAndFollowsResizing() {
  CallLogFile log;
  OpenedWindow window = OpenEngineWindow(L"resizing");
  ASSERT_TRUE(window.opened);
  const HWND view = GetWindow(window.handle, GW_CHILD);
  ASSERT_TRUE(view != nullptr);
  RECT client{};
  GetClientRect(window.handle, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_TRUE(log.Contains("view_controller_create " + std::to_string(client.right) + "x" +
                           std::to_string(client.bottom)));
  EXPECT_TRUE(FillsClientArea(window.handle, view));

  SetWindowPos(window.handle, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(window.handle, &client);
  EXPECT_TRUE(client.right > 640);
  EXPECT_TRUE(FillsClientArea(window.handle, view));
}

void MovesToSuggestedRectangleOnDpiChange() {
  OpenedWindow window = OpenEngineWindow(L"dpi change");
  ASSERT_TRUE(window.opened);
  RECT suggested{30, 40, 30 + 960, 40 + 720};
  // 144 DPI is 1.5 times 96, and the suggested 960x720 is 640x480 times 1.5. The local rectangle
  // outlives the call, since SendMessageW returns only after the message is handled.
  SendMessageW(window.handle, WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  RECT now{};
  GetWindowRect(window.handle, &now);
  EXPECT_EQ(now.left, 30L);
  EXPECT_EQ(now.top, 40L);
  EXPECT_EQ(now.right - now.left, 960L);
  EXPECT_EQ(now.bottom - now.top, 720L);
}

void ReloadsFontsOnFontChange() {
  CallLogFile log;
  OpenedWindow window = OpenEngineWindow(L"font change");
  ASSERT_TRUE(window.opened);
  // Shows that opening the window does not reload fonts, so the later line comes from the message.
  EXPECT_TRUE(!log.Contains("reload_system_fonts"));
  SendMessageW(window.handle, WM_FONTCHANGE, 0, 0);
  EXPECT_TRUE(log.Contains("reload_system_fonts"));
}

void FocusesViewOnActivation() {
  OpenedWindow window = OpenEngineWindow(L"activation");
  ASSERT_TRUE(window.opened);
  // Drops any focus gained while opening, so the check below proves that WM_ACTIVATE sets it.
  SetFocus(nullptr);
  SendMessageW(window.handle, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_TRUE(GetFocus() == GetWindow(window.handle, GW_CHILD));
}

void EngineSeesMessagesFirst() {
  CallLogFile log;
  ScopedEnvironmentVariable claimed(L"STANDIN_ENGINE_HANDLED_MESSAGE",
                                    std::to_wstring(WM_FONTCHANGE));
  OpenedWindow window = OpenEngineWindow(L"message hook");
  ASSERT_TRUE(window.opened);
  EXPECT_EQ(SendMessageW(window.handle, WM_FONTCHANGE, 0, 0), kStandInHandledResult);
  EXPECT_TRUE(log.Contains("engine_handled_message " + std::to_string(WM_FONTCHANGE)));
  EXPECT_TRUE(!log.Contains("reload_system_fonts"));
}

void ClosingShutsEngineDownAndEndsLoopWhenAsked() {
  struct Row {
    const char* label;
    bool exit_on_close;
  };
  const Row rows[] = {{"exit on close", true}, {"stay after close", false}};
  for (const Row& row : rows) {
    TestHarness::RowLabel label(row.label);
    CallLogFile log;
    OpenedWindow window = OpenEngineWindow(L"closing");
    ASSERT_TRUE(window.opened);
    window.object->SetExitOnClose(row.exit_on_close);
    wchar_t class_name[64] = {};
    // Read before closing, because a destroyed window can no longer be asked for its class.
    GetClassNameW(window.handle, class_name, 64);
    WNDCLASSEXW class_info{};
    class_info.cbSize = sizeof(class_info);

    SendMessageW(window.handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(!IsWindow(window.handle));
    EXPECT_TRUE(log.Contains("view_controller_destroy"));
    // Differs from the expected 0, so a code that was never written shows.
    WPARAM exit_code = 99;
    EXPECT_EQ(QuitMessagePosted(&exit_code), row.exit_on_close);
    if (row.exit_on_close) {
      EXPECT_EQ(exit_code, WPARAM{0});
    }
    // The class stays while the object lives and goes with the last object.
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), class_name, &class_info));
    window.object.reset();
    EXPECT_TRUE(!GetClassInfoExW(GetModuleHandleW(nullptr), class_name, &class_info));
  }
}

void FailsToOpenWithoutEngineOrView() {
  for (const wchar_t* failing : {L"engine", L"view"}) {
    TestHarness::RowLabel label(failing == std::wstring(L"engine") ? "no engine" : "no view");
    CallLogFile log;
    ScopedEnvironmentVariable failure(L"STANDIN_ENGINE_FAIL", failing);
    OpenedWindow window = OpenEngineWindow(L"failing");
    EXPECT_TRUE(!window.opened);
    // Both rows end in this line: a null engine makes creating the view controller fail too.
    EXPECT_TRUE(log.Contains("view_controller_create failed"));
    // The outer window exists but stays hidden after a failed opening, and goes with the object.
    EXPECT_TRUE(window.handle != nullptr && !IsWindowVisible(window.handle));
    window.object.reset();
    EXPECT_TRUE(FindThreadWindow(L"failing") == nullptr);
  }
}

}  // namespace

int main() {
  return TestHarness::Run({
      {"stays hidden until the first frame", StaysHiddenUntilFirstFrame},
      {"view fills the client area and follows resizing", ViewFillsClientAreaAndFollowsResizing},
      {"moves to the suggested rectangle on a DPI change", MovesToSuggestedRectangleOnDpiChange},
      {"reloads fonts on a font change", ReloadsFontsOnFontChange},
      {"focuses the view on activation", FocusesViewOnActivation},
      {"engine sees messages first", EngineSeesMessagesFirst},
      {"closing shuts the engine down and ends the loop when asked",
       ClosingShutsEngineDownAndEndsLoopWhenAsked},
      {"fails to open without engine or view", FailsToOpenWithoutEngineOrView},
  });
}
