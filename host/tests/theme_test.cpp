/*
 * Checks how a Win32Window picks a dark or light title bar from the AppsUseLightTheme registry
 * value of the current user. The answers come from a dwmapi.dll that exports two extra functions,
 * one telling how many dark mode calls a window received and one clearing the record. Each case
 * stores a setting, clears the record, opens a window and then asks about that window's handle.
 * Without the special library both cases stop at their first check.
 */
#include <windows.h>

#include <optional>
#include <string>
#include <variant>

#include "test_harness.h"
#include "win32_window.h"

namespace {

constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

using DarkModeCallsFunction = int (*)(HWND, BOOL*);
using ResetFunction = void (*)();

struct Recorder {
  DarkModeCallsFunction dark_mode_calls;
  ResetFunction reset;
};

std::optional<Recorder> FindRecorder() {
  // This finds the library only if it is already loaded into the process; it loads nothing itself.
  const HMODULE dwmapi = GetModuleHandleW(L"dwmapi.dll");
  if (dwmapi == nullptr) {
    return std::nullopt;
  }
  const auto calls = reinterpret_cast<DarkModeCallsFunction>(
      reinterpret_cast<void*>(GetProcAddress(dwmapi, "FakeDwmDarkModeCalls")));
  const auto reset = reinterpret_cast<ResetFunction>(
      reinterpret_cast<void*>(GetProcAddress(dwmapi, "FakeDwmReset")));
  if (calls == nullptr || reset == nullptr) {
    return std::nullopt;
  }
  return Recorder{calls, reset};
}

// No value, a 32-bit number or a text.
using LightThemeSetting = std::variant<std::monostate, DWORD, std::wstring>;

void StoreLightTheme(const LightThemeSetting& setting) {
  // Deleting first is what makes the empty alternative mean "no value", and it keeps a number or
  // text from an earlier row from staying behind.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue);
  if (const DWORD* number = std::get_if<DWORD>(&setting)) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, REG_DWORD, number,
                    sizeof(*number));
  } else if (const std::wstring* text = std::get_if<std::wstring>(&setting)) {
    // The size is in bytes and includes the terminator. The text "0" takes (1 + 1) * 2 = 4 bytes,
    // as many as a DWORD, so only the registry type tells the two apart.
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, REG_SZ, text->c_str(),
                    static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t)));
  }
}

HWND OpenTitledWindow(Win32Window& window, const wchar_t* title) {
  if (!window.OpenWindow(title, {10, 10}, {320, 240})) {
    return nullptr;
  }
  // The lookup goes by title alone, so a title must not be shared with another open top-level
  // window.
  return FindWindowW(nullptr, title);
}

void FollowsLightThemeSettingWhenOpening() {
  const std::optional<Recorder> recorder = FindRecorder();
  ASSERT_TRUE(recorder.has_value());  // needs WINEDLLOVERRIDES=dwmapi=n
  struct Row {
    const char* label;
    LightThemeSetting setting;
    std::optional<BOOL> dark_title_bar;  // none: the title bar is left alone
  };
  const Row rows[] = {
      {"dark apps", DWORD{0}, TRUE},
      {"light apps", DWORD{1}, FALSE},
      {"any other number", DWORD{2}, FALSE},
      {"no value", std::monostate{}, std::nullopt},
      {"a text, not a number", std::wstring(L"0"), std::nullopt},
  };
  for (const Row& row : rows) {
    TestHarness::RowLabel label(row.label);
    StoreLightTheme(row.setting);
    recorder->reset();
    Win32Window window;
    const HWND handle = OpenTitledWindow(window, L"theme at opening");
    ASSERT_TRUE(handle != nullptr);
    // The start value is neither TRUE nor FALSE, so a result that was not filled in cannot pass
    // for either.
    BOOL dark = -1;
    const int calls = recorder->dark_mode_calls(handle, &dark);
    EXPECT_EQ(calls, row.dark_title_bar ? 1 : 0);
    if (row.dark_title_bar) {
      EXPECT_EQ(dark, *row.dark_title_bar);
    }
  }
}

void RereadsSettingOnlyOnColorizationChange() {
  const std::optional<Recorder> recorder = FindRecorder();
  ASSERT_TRUE(recorder.has_value());
  StoreLightTheme(DWORD{1});
  recorder->reset();
  Win32Window window;
  const HWND handle = OpenTitledWindow(window, L"theme change");
  ASSERT_TRUE(handle != nullptr);

  StoreLightTheme(DWORD{0});
  // The stored value is already 0 here, yet the count must stay at the 1 from opening: this
  // message alone must not cause a new read. SendMessageW returns once the window has handled it,
  // so no message loop is needed.
  SendMessageW(handle, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  BOOL dark = -1;
  EXPECT_EQ(recorder->dark_mode_calls(handle, &dark), 1);

  SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  EXPECT_EQ(recorder->dark_mode_calls(handle, &dark), 2);
  EXPECT_EQ(dark, TRUE);
}

}  // namespace

int main() {
  const int result = TestHarness::Run({
      {"follows the light theme setting when opening", FollowsLightThemeSettingWhenOpening},
      {"re-reads the setting only on a colorization change",
       RereadsSettingOnlyOnColorizationChange},
  });
  // Removes the value, so the last case's setting does not outlast the run.
  StoreLightTheme(std::monostate{});
  return result;
}
