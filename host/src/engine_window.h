#ifndef DORVEL_HOST_ENGINE_WINDOW_H_
#define DORVEL_HOST_ENGINE_WINDOW_H_

#include <memory>

#include "engine_project.h"
#include "ui_engine.h"
#include "win32_window.h"

// The main window: hosts the engine's view as its only child and lets the
// engine see every message first.
class EngineWindow : public Win32Window {
 public:
  explicit EngineWindow(const EngineProject& project);
  ~EngineWindow() override;

 protected:
  LRESULT ProcessMessage(HWND window, UINT message, WPARAM wparam,
                         LPARAM lparam) noexcept override;
  bool WindowCreated() override;
  void WindowTornDown() override;

 private:
  struct ViewControllerDeleter {
    void operator()(UiViewController* controller) const { UiViewControllerDestroy(controller); }
  };
  using ViewControllerPointer = std::unique_ptr<UiViewController, ViewControllerDeleter>;

  static void RegisterNativePlugins(UiEngineRef engine);
  static void RevealOnFirstFrame(void* window);

  void CreateViewController(int width, int height);

  EngineProject project_;
  ViewControllerPointer view_controller_;
};

#endif  // DORVEL_HOST_ENGINE_WINDOW_H_
