// A stand-in for the UI engine's embedding library, built on plain Win32: the
// view is a painted child window, a frame is drawn a short while after it is
// requested, and every call the host makes lands in the call log.
#include "ui_engine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "call_log.h"
#include "plugin_registrar.h"
#include "standin_settings.h"

// The linker puts this symbol at the start of the module holding this code, so its address doubles
// as the module's instance handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

// The callback serves one frame, then DrawFrame clears it. The map owns the registrars and nothing
// removes entries, so a handed-out pointer lasts as long as the engine.
struct UiEngine {
  UiNextFrameCallback next_frame_callback = nullptr;
  void* next_frame_user_data = nullptr;
  std::map<std::string, std::unique_ptr<UiPluginRegistrar>> registrars;
};

struct UiView {
  HWND window = nullptr;
};

// Owns the engine through its destructor, but not the two windows: DestroyViewWindow has to run
// before the controller is deleted.
struct UiViewController {
  std::unique_ptr<UiEngine> engine;
  UiView view;
  // The view needs a parent until the host adopts it.
  HWND holder = nullptr;
};

namespace {

constexpr wchar_t kViewClassName[] = L"StandInEngineView";
constexpr UINT_PTR kFrameTimer = 1;
constexpr unsigned int kDefaultFrameDelayMs = 100;
constexpr LRESULT kHandledMessageResult = 0x5EED;

std::string ToUtf8(const wchar_t* text) {
  if (text == nullptr) {
    return {};
  }
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The -1 makes the count include the terminating zero: "abc" gives 4, an empty text 1 and a
  // failed conversion 0.
  if (length <= 1) {
    return {};
  }
  std::string utf8(length - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool FailureRequested(const wchar_t* what) {
  // An unset variable gives an empty optional, which equals no string, so nothing fails by
  // default.
  return StandInSetting(L"STANDIN_ENGINE_FAIL") == std::wstring(what);
}

void LogProperties(const UiEngineProperties& properties) {
  AppendToCallLog("assets_path " + ToUtf8(properties.assets_path));
  AppendToCallLog("icu_data_path " + ToUtf8(properties.icu_data_path));
  AppendToCallLog("aot_library_path " + ToUtf8(properties.aot_library_path));
  AppendToCallLog(std::string("entrypoint ") +
                  (properties.entrypoint != nullptr ? properties.entrypoint : ""));
  AppendToCallLog("argument_count " + std::to_string(properties.entrypoint_argc));
  for (int i = 0; i < properties.entrypoint_argc; ++i) {
    AppendToCallLog(std::string("argument ") + properties.entrypoint_argv[i]);
  }
}

void DrawFrame(UiViewController* controller) {
  InvalidateRect(controller->view.window, nullptr, TRUE);
  // Sends WM_PAINT straight to the window procedure, so the painting is over before the log line
  // and the callback.
  UpdateWindow(controller->view.window);
  AppendToCallLog("frame_drawn");
  UiEngine* engine = controller->engine.get();
  const UiNextFrameCallback callback = engine->next_frame_callback;
  // Cleared before the call, so a callback that asks for another frame does not have its new
  // registration wiped out.
  engine->next_frame_callback = nullptr;
  if (callback != nullptr) {
    callback(engine->next_frame_user_data);
  }
}

void PaintView(HWND window) {
  PAINTSTRUCT paint;
  const HDC context = BeginPaint(window, &paint);
  const HBRUSH brush = CreateSolidBrush(RGB(0x1E, 0x6A, 0xC0));
  FillRect(context, &paint.rcPaint, brush);
  DeleteObject(brush);
  EndPaint(window, &paint);
}

LRESULT CALLBACK ViewWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* controller =
      reinterpret_cast<UiViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      // Picks up the controller that CreateViewWindow passed as the last argument; DefWindowProcW
      // still has to answer the message for creation to go on.
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(
                            reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
      break;
    case WM_TIMER:
      if (wparam == kFrameTimer && controller != nullptr) {
        // A Win32 timer repeats until killed, while one request stands for one frame.
        KillTimer(window, kFrameTimer);
        DrawFrame(controller);
        return 0;
      }
      break;
    case WM_PAINT:
      PaintView(window);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, since PaintView fills the whole dirty area; this avoids a
      // flash.
      return 1;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HINSTANCE ThisLibrary() {
  return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

void RegisterViewClassOnce() {
  // The static's initialiser runs once, so later views reuse the class instead of registering it
  // again.
  static const bool registered = [] {
    WNDCLASSW view_class{};
    view_class.lpfnWndProc = ViewWindowProcedure;
    view_class.hInstance = ThisLibrary();
    view_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    view_class.lpszClassName = kViewClassName;
    return RegisterClassW(&view_class) != 0;
  }();
  (void)registered;
}

bool CreateViewWindow(UiViewController* controller, int width, int height) {
  RegisterViewClassOnce();
  // A WS_CHILD window cannot be created without a parent, so a hidden popup takes that role until
  // the host moves the view.
  controller->holder = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, nullptr,
                                       nullptr, ThisLibrary(), nullptr);
  if (controller->holder == nullptr) {
    return false;
  }
  controller->view.window =
      CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                      width, height, controller->holder, nullptr, ThisLibrary(), controller);
  return controller->view.window != nullptr;
}

// Copes with a half-finished creation by skipping null handles. The view is destroyed on its own
// because, once adopted by the host, it no longer goes down with the holder.
void DestroyViewWindow(UiViewController* controller) {
  if (controller->view.window != nullptr) {
    KillTimer(controller->view.window, kFrameTimer);
    DestroyWindow(controller->view.window);
  }
  if (controller->holder != nullptr) {
    DestroyWindow(controller->holder);
  }
}

UINT SystemDpiForMonitor(HMONITOR monitor) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // Looked up at run time, so a system without the library or the function falls through to the
  // screen's own DPI below.
  if (const HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    const auto get_dpi = reinterpret_cast<GetDpiForMonitorFunction>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    const bool answered = get_dpi != nullptr && SUCCEEDED(get_dpi(monitor, 0, &dpi_x, &dpi_y));
    FreeLibrary(shcore);
    if (answered) {
      return dpi_x;
    }
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return static_cast<UINT>(dpi);
}

}  // namespace

UiEngineRef UiEngineCreate(const UiEngineProperties* properties) {
  if (FailureRequested(L"engine")) {
    AppendToCallLog("engine_create failed");
    return nullptr;
  }
  AppendToCallLog("engine_create");
  LogProperties(*properties);
  return new UiEngine();
}

// Takes the engine over whatever the outcome: on failure the controller's destructor deletes it,
// so the caller must not touch it again.
UiViewControllerRef UiViewControllerCreate(int width, int height, UiEngineRef engine) {
  auto controller = std::make_unique<UiViewController>();
  controller->engine.reset(engine);
  // Evaluated from left to right: a null engine or a requested failure ends here before a window
  // is made. An engine that failed earlier therefore also shows up as a failed view.
  if (engine == nullptr || FailureRequested(L"view") ||
      !CreateViewWindow(controller.get(), width, height)) {
    DestroyViewWindow(controller.get());
    AppendToCallLog("view_controller_create failed");
    return nullptr;
  }
  AppendToCallLog("view_controller_create " + std::to_string(width) + "x" +
                  std::to_string(height));
  return controller.release();
}

void UiViewControllerDestroy(UiViewControllerRef controller) {
  if (controller == nullptr) {
    return;
  }
  // The windows go first, because ViewWindowProcedure still holds a raw pointer to the controller.
  DestroyViewWindow(controller);
  delete controller;
  AppendToCallLog("view_controller_destroy");
}

UiEngineRef UiViewControllerGetEngine(UiViewControllerRef controller) {
  return controller->engine.get();
}

UiViewRef UiViewControllerGetView(UiViewControllerRef controller) {
  return &controller->view;
}

void UiViewControllerForceRedraw(UiViewControllerRef controller) {
  AppendToCallLog("force_redraw");
  const unsigned int delay =
      StandInNumberSetting(L"STANDIN_ENGINE_FRAME_DELAY_MS").value_or(kDefaultFrameDelayMs);
  // Setting a timer that is still pending restarts it, so several requests within the delay merge
  // into one frame, drawn once the thread's message loop delivers WM_TIMER.
  SetTimer(controller->view.window, kFrameTimer, delay, nullptr);
}

HWND UiViewGetHwnd(UiViewRef view) {
  return view->window;
}

void UiEngineSetNextFrameCallback(UiEngineRef engine, UiNextFrameCallback callback,
                                  void* user_data) {
  AppendToCallLog("next_frame_callback_set");
  engine->next_frame_callback = callback;
  engine->next_frame_user_data = user_data;
}

bool UiEngineProcessExternalWindowMessage(UiEngineRef, HWND, UINT message, WPARAM, LPARAM,
                                          LRESULT* result) {
  // An unset variable gives an empty optional, which differs from each message number, so nothing
  // is claimed and *result stays untouched.
  if (StandInNumberSetting(L"STANDIN_ENGINE_HANDLED_MESSAGE") != message) {
    return false;
  }
  AppendToCallLog("engine_handled_message " + std::to_string(message));
  *result = kHandledMessageResult;
  return true;
}

void UiEngineReloadSystemFonts(UiEngineRef) {
  AppendToCallLog("reload_system_fonts");
}

UiPluginRegistrarRef UiEngineGetRegistrarForPlugin(UiEngineRef engine, const char* plugin_name) {
  AppendToCallLog(std::string("registrar_for_plugin ") + plugin_name);
  // The index operator adds an empty slot for a new name; a repeated name gets the same registrar
  // back.
  std::unique_ptr<UiPluginRegistrar>& registrar = engine->registrars[plugin_name];
  if (!registrar) {
    registrar = std::make_unique<UiPluginRegistrar>(UiPluginRegistrar{plugin_name});
  }
  return registrar.get();
}

UINT UiEngineGetDpiForMonitor(HMONITOR monitor) {
  return StandInNumberSetting(L"STANDIN_ENGINE_DPI").value_or(SystemDpiForMonitor(monitor));
}

void UiEngineResyncOutputStreams(void) {
  AppendToCallLog("resync_output_streams");
}
