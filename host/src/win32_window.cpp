/*
 * Wraps a top-level window in an object whose virtual methods receive its messages. OpenWindow
 * registers a shared window class, creates the window at the monitor's scale and calls the
 * WindowCreated hook. The static procedure stores the object in the window's user data at
 * WM_NCCREATE and finds it there for later messages. Reopening, WM_DESTROY and the destructor all
 * tear down through CloseWindow. The window class and the object count are shared by the whole
 * process without locking.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "resource_ids.h"
#include "ui_engine.h"

namespace {

constexpr wchar_t kWindowClassName[] = L"DorvelHostWindow";
constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers do not name.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

// Counts Win32Window objects, whether or not their windows are open.
int active_window_count = 0;

// The class outlives single windows: it goes only with the last window object.
bool& WindowClassRegistered() {
  static bool registered = false;
  return registered;
}

// The procedure is used only by the call that registers the class; later calls just get the name.
const wchar_t* RegisteredWindowClass(WNDPROC procedure) {
  if (!WindowClassRegistered()) {
    WNDCLASSW window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = procedure;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Without a background brush Windows does not erase the client area, which is left to the
    // content.
    window_class.hbrBackground = nullptr;
    window_class.lpszMenuName = nullptr;
    window_class.lpszClassName = kWindowClassName;
    RegisterClassW(&window_class);
    WindowClassRegistered() = true;
  }
  return kWindowClassName;
}

void UnregisterWindowClass() {
  UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
  WindowClassRegistered() = false;
}

// 96 DPI is a scale of 1, so a monitor at 144 DPI gives 1.5.
double ScaleForMonitorAt(const Win32Window::Point& origin) {
  const POINT point{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
  return UiEngineGetDpiForMonitor(monitor) / 96.0;
}

// Fractions are cut off: at 1.25, 1280 becomes 1600 and 10 becomes 12.
int Scale(unsigned int logical, double scale) {
  return static_cast<int>(logical * scale);
}

}  // namespace

Win32Window::Win32Window() {
  ++active_window_count;
}

Win32Window::~Win32Window() {
  // Must come before CloseWindow, which drops the window class when the count is zero.
  --active_window_count;
  CloseWindow();
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size) {
  // An object holds one window at most, so an earlier one goes first.
  CloseWindow();
  const wchar_t* class_name = RegisteredWindowClass(StaticWindowProcedure);
  const double scale = ScaleForMonitorAt(origin);
  // The style lacks WS_VISIBLE, so the window stays hidden until Reveal. The last argument reaches
  // WM_NCCREATE, which sets window_handle_ before this call returns; WindowCreated can therefore
  // rely on the handle.
  const HWND window = CreateWindowExW(
      0, class_name, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
      Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr,
      nullptr, GetModuleHandleW(nullptr), this);
  if (window == nullptr) {
    return false;
  }
  ApplySystemTheme(window);
  return WindowCreated();
}

void Win32Window::CloseWindow() {
  // The hook runs while the window still exists, so a subclass can release what depends on it.
  WindowTornDown();
  if (window_handle_ != nullptr) {
    const HWND window = window_handle_;
    // Cleared first because DestroyWindow sends WM_DESTROY before it returns, and its handler
    // calls CloseWindow again. The inner call then finds no handle and does not destroy the window
    // twice, but it does run WindowTornDown again, so overrides must bear repeated calls.
    window_handle_ = nullptr;
    DestroyWindow(window);
  }
  // The content went with its parent; a stale handle could name another window later.
  child_content_ = nullptr;
  if (active_window_count == 0) {
    UnregisterWindowClass();
  }
}

// ShowWindow reports whether the window was visible before, so the first reveal of a hidden window
// gives false without having failed.
bool Win32Window::Reveal() {
  return ShowWindow(window_handle_, SW_SHOWNORMAL) != 0;
}

void Win32Window::AttachContent(HWND content) {
  child_content_ = content;
  // The content becomes a child before it is fitted, since a child's position is measured from its
  // parent's client area.
  SetParent(content, window_handle_);
  FitContentToClientArea();
  SetFocus(content);
}

void Win32Window::SetExitOnClose(bool exit_on_close) {
  exit_on_close_ = exit_on_close;
}

RECT Win32Window::ClientRectangle() const {
  RECT rectangle{};
  GetClientRect(window_handle_, &rectangle);
  return rectangle;
}

void Win32Window::ApplySystemTheme(HWND window) {
  DWORD light_theme = 0;
  DWORD value_size = sizeof(light_theme);
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue,
                                      RRF_RT_REG_DWORD, nullptr, &light_theme, &value_size);
  // When the setting cannot be read, the frame keeps the look it has.
  if (status != ERROR_SUCCESS) {
    return;
  }
  // The setting says whether apps use the light theme, so 0 means dark. The attribute takes a
  // BOOL, whose size is passed along with it.
  const BOOL dark_mode = light_theme == 0;
  DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark_mode, sizeof(dark_mode));
}

LRESULT Win32Window::ProcessMessage(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // The window is already being destroyed, so CloseWindow must find no handle to destroy; it
      // still runs the hook and forgets the content.
      window_handle_ = nullptr;
      CloseWindow();
      if (exit_on_close_) {
        PostQuitMessage(0);
      }
      return 0;
    case WM_DPICHANGED: {
      // Windows proposes a rectangle already suited to the new DPI, so no scaling is done here.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      // Can arrive before any content is attached, in which case the fitting does nothing.
      FitContentToClientArea();
      return 0;
    case WM_ACTIVATE:
      // Activation gives the keyboard to the content rather than to the frame around it.
      if (child_content_ != nullptr) {
        SetFocus(child_content_);
      }
      return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplySystemTheme(window);
      return 0;
  }
  // The message's own handle: the object forgets its handle at WM_DESTROY,
  // and the window still receives WM_NCDESTROY after that.
  return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::WindowCreated() {
  return true;
}

void Win32Window::WindowTornDown() {}

LRESULT CALLBACK Win32Window::StaticWindowProcedure(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam) noexcept {
  // Takes the object from the creation parameters. Messages that come earlier, such as
  // WM_GETMINMAXINFO, find no stored object and get the default handling below.
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* object = static_cast<Win32Window*>(creation->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    EnableNonClientScaling(window);
    object->window_handle_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (Win32Window* object = FromWindowHandle(window)) {
    return object->ProcessMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

Win32Window* Win32Window::FromWindowHandle(HWND window) {
  return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Looked up at run time: older systems lack it, and then the frame simply
// does not scale.
void Win32Window::EnableNonClientScaling(HWND window) {
  const HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (user32 == nullptr) {
    return;
  }
  using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
  const auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable != nullptr) {
    enable(window);
  }
  // Gives back the reference LoadLibraryW took, including when the function was not found.
  FreeLibrary(user32);
}

void Win32Window::FitContentToClientArea() {
  if (child_content_ == nullptr) {
    return;
  }
  // A client rectangle starts at 0,0, so the content fills the parent from its top left corner.
  const RECT client = ClientRectangle();
  MoveWindow(child_content_, client.left, client.top, client.right - client.left,
             client.bottom - client.top, TRUE);
}
