#ifndef DORVEL_HOST_WIN32_WINDOW_H_
#define DORVEL_HOST_WIN32_WINDOW_H_

#include <windows.h>

#include <string>

// A top-level window, created at the monitor's DPI, that keeps one child
// window fitted to its client area and follows the system's light or dark
// setting. Subclasses react to creation, tear-down and messages.
class Win32Window {
 public:
  struct Point {
    unsigned int x;
    unsigned int y;
  };
  struct Size {
    unsigned int width;
    unsigned int height;
  };

  Win32Window();
  virtual ~Win32Window();

  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Origin and size are logical pixels, scaled here by the DPI of the monitor
  // nearest the origin. The window starts hidden.
  bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);
  void CloseWindow();

  // Shows the window in its normal state; answers whether it was visible before.
  bool Reveal();
  void AttachContent(HWND content);
  void SetExitOnClose(bool exit_on_close);
  RECT ClientRectangle() const;

  static void ApplySystemTheme(HWND window);

 protected:
  virtual LRESULT ProcessMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool WindowCreated();
  virtual void WindowTornDown();

 private:
  static LRESULT CALLBACK StaticWindowProcedure(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam) noexcept;
  static Win32Window* FromWindowHandle(HWND window);
  static void EnableNonClientScaling(HWND window);

  void FitContentToClientArea();

  bool exit_on_close_ = false;
  HWND window_handle_ = nullptr;
  HWND child_content_ = nullptr;
};

#endif  // DORVEL_HOST_WIN32_WINDOW_H_
