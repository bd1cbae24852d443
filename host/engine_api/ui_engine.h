// The host's view of the UI engine's Windows embedding library: exactly the
// operations the host calls. The engine itself is linked when the program loads.
#ifndef DORVEL_HOST_ENGINE_API_UI_ENGINE_H_
#define DORVEL_HOST_ENGINE_API_UI_ENGINE_H_

#include <stdbool.h>
#include <windows.h>

#ifdef UI_ENGINE_IMPLEMENTATION
#define UI_ENGINE_EXPORT __declspec(dllexport)
#else
#define UI_ENGINE_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UiEngine* UiEngineRef;
typedef struct UiViewController* UiViewControllerRef;
typedef struct UiView* UiViewRef;
typedef struct UiPluginRegistrar* UiPluginRegistrarRef;

// Paths are relative to the host program's folder.
typedef struct {
  const wchar_t* assets_path;
  const wchar_t* icu_data_path;
  const wchar_t* aot_library_path;
  // Empty or null: the application's default entry point.
  const char* entrypoint;
  int entrypoint_argc;
  const char** entrypoint_argv;  // UTF-8
} UiEngineProperties;

typedef void (*UiNextFrameCallback)(void* user_data);

// Null when the engine cannot be created.
UI_ENGINE_EXPORT UiEngineRef UiEngineCreate(const UiEngineProperties* properties);

// Takes ownership of the engine, also when it fails (null result): the engine
// is then shut down. Destroying the controller shuts the engine down too.
UI_ENGINE_EXPORT UiViewControllerRef UiViewControllerCreate(int width, int height,
                                                            UiEngineRef engine);
UI_ENGINE_EXPORT void UiViewControllerDestroy(UiViewControllerRef controller);
UI_ENGINE_EXPORT UiEngineRef UiViewControllerGetEngine(UiViewControllerRef controller);
UI_ENGINE_EXPORT UiViewRef UiViewControllerGetView(UiViewControllerRef controller);
UI_ENGINE_EXPORT void UiViewControllerForceRedraw(UiViewControllerRef controller);

UI_ENGINE_EXPORT HWND UiViewGetHwnd(UiViewRef view);

// The callback runs once, on the thread that owns the view, after the next frame.
UI_ENGINE_EXPORT void UiEngineSetNextFrameCallback(UiEngineRef engine,
                                                   UiNextFrameCallback callback,
                                                   void* user_data);

// Offers a top-level window message to the engine and its plug-ins; true when
// one of them handled it, with its result in *result.
UI_ENGINE_EXPORT bool UiEngineProcessExternalWindowMessage(UiEngineRef engine, HWND window,
                                                           UINT message, WPARAM wparam,
                                                           LPARAM lparam, LRESULT* result);
UI_ENGINE_EXPORT void UiEngineReloadSystemFonts(UiEngineRef engine);

UI_ENGINE_EXPORT UiPluginRegistrarRef UiEngineGetRegistrarForPlugin(UiEngineRef engine,
                                                                    const char* plugin_name);

UI_ENGINE_EXPORT UINT UiEngineGetDpiForMonitor(HMONITOR monitor);

// Rebinds the engine's own output streams after the process gained a console.
UI_ENGINE_EXPORT void UiEngineResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif  // DORVEL_HOST_ENGINE_API_UI_ENGINE_H_
