// Takes the place of dwmapi.dll for the theme test (loaded through a DLL
// override): records the dark-mode attribute that windows receive, since the
// system's library keeps no such state to ask back.
#include <windows.h>

namespace {

constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr int kMaximumCalls = 64;

struct DarkModeCall {
  HWND window;
  BOOL dark;
};

DarkModeCall calls[kMaximumCalls];
int call_count = 0;

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND window,
                                                                      DWORD attribute,
                                                                      LPCVOID value,
                                                                      DWORD value_size) {
  if (attribute == kImmersiveDarkModeAttribute && value_size == sizeof(BOOL) &&
      call_count < kMaximumCalls) {
    calls[call_count++] = {window, *static_cast<const BOOL*>(value)};
  }
  return S_OK;
}

extern "C" __declspec(dllexport) void FakeDwmReset() {
  call_count = 0;
}

// The number of dark-mode settings the window received; the last one's value
// goes to *last_dark.
extern "C" __declspec(dllexport) int FakeDwmDarkModeCalls(HWND window, BOOL* last_dark) {
  int count = 0;
  for (int i = 0; i < call_count; ++i) {
    if (calls[i].window == window) {
      ++count;
      *last_dark = calls[i].dark;
    }
  }
  return count;
}
