/*
 * Ties the engine's life to that of a native window. Once the base class has created the window,
 * WindowCreated starts the engine through a view controller, registers the plug-ins, makes the
 * engine's view the window's content and leaves the window hidden until a frame is ready. While
 * the controller exists, messages pass through the engine before the base class. Tear-down
 * releases the controller, and the engine with it.
 */
#include "engine_window.h"

#include <iostream>
#include <vector>

#include "file_selector_plugin.h"
#include "printing_plugin.h"

EngineWindow::EngineWindow(const EngineProject& project) : project_(project) {}

EngineWindow::~EngineWindow() {
  // The base destructor's tear-down no longer reaches this class.
  view_controller_.reset();
}

bool EngineWindow::WindowCreated() {
  if (!Win32Window::WindowCreated()) {
    return false;
  }
  // The view starts at the size of the client area, without the frame and title bar.
  const RECT client = ClientRectangle();
  CreateViewController(client.right - client.left, client.bottom - client.top);
  if (!view_controller_) {
    return false;
  }
  const UiEngineRef engine = UiViewControllerGetEngine(view_controller_.get());
  const UiViewRef view = UiViewControllerGetView(view_controller_.get());
  if (engine == nullptr || view == nullptr) {
    return false;
  }
  RegisterNativePlugins(engine);
  AttachContent(UiViewGetHwnd(view));
  // Set before the redraw below, so that the frame it draws can reveal the window.
  UiEngineSetNextFrameCallback(engine, RevealOnFirstFrame, this);
  // Draws a frame now, so that the window shows without waiting for the application.
  UiViewControllerForceRedraw(view_controller_.get());
  return true;
}

// Can run several times for one window, since both closing and WM_DESTROY lead here; resetting an
// empty pointer does nothing.
void EngineWindow::WindowTornDown() {
  view_controller_.reset();
}

LRESULT EngineWindow::ProcessMessage(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) noexcept {
  // Messages sent while the window is being created, or after tear-down, find no controller and go
  // straight to the base class.
  if (view_controller_) {
    const UiEngineRef engine = UiViewControllerGetEngine(view_controller_.get());
    LRESULT result = 0;
    if (UiEngineProcessExternalWindowMessage(engine, window, message, wparam, lparam, &result)) {
      return result;
    }
    // Not final: the message still goes on to the base class after the fonts are reloaded.
    if (message == WM_FONTCHANGE) {
      UiEngineReloadSystemFonts(engine);
    }
  }
  return Win32Window::ProcessMessage(window, message, wparam, lparam);
}

void EngineWindow::RegisterNativePlugins(UiEngineRef engine) {
  FileSelectorPluginRegisterWithRegistrar(
      UiEngineGetRegistrarForPlugin(engine, "FileSelectorPlugin"));
  PrintingPluginRegisterWithRegistrar(UiEngineGetRegistrarForPlugin(engine, "PrintingPlugin"));
}

// The C callback carries no object, so the window comes back as the user data given at
// registration.
void EngineWindow::RevealOnFirstFrame(void* window) {
  static_cast<EngineWindow*>(window)->Reveal();
}

void EngineWindow::CreateViewController(int width, int height) {
  // These pointers borrow the strings held by project_, so nothing here needs freeing.
  std::vector<const char*> arguments;
  for (const std::string& argument : project_.entrypoint_arguments()) {
    arguments.push_back(argument.c_str());
  }
  const UiEngineProperties properties{
      .assets_path = project_.assets_path().c_str(),
      .icu_data_path = project_.icu_data_path().c_str(),
      .aot_library_path = project_.aot_library_path().c_str(),
      .entrypoint = project_.entrypoint().c_str(),
      .entrypoint_argc = static_cast<int>(arguments.size()),
      .entrypoint_argv = arguments.data(),
  };
  view_controller_.reset(UiViewControllerCreate(width, height, UiEngineCreate(&properties)));
  if (!view_controller_) {
    std::cerr << "Failed to create view controller." << std::endl;
  }
}
