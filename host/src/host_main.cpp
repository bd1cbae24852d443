/*
 * Runs the program in a fixed order: console first, so that early output has somewhere to go, then
 * COM, the window and the message loop.
 */
#include "host_main.h"

#include <objbase.h>

#include <memory>

#include "command_line.h"
#include "debug_console.h"
#include "engine_project.h"
#include "engine_window.h"

namespace {

void RunMessageLoop() {
  MSG message;
  // GetMessage answers -1 on failure; looping on it would never end.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int APIENTRY HostMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  PrepareConsole(WindowsConsoleSystem());
  // Done before the window starts the engine and its plug-ins on this same thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineProject project(L"data");
  project.set_entrypoint_arguments(CommandLineArgumentsUtf8());

  auto window = std::make_unique<EngineWindow>(project);
  if (!window->OpenWindow(L"dorvel", {10, 10}, {1280, 720})) {
    return 1;
  }
  // From here on, destroying the window posts the quit message that ends the loop below.
  window->SetExitOnClose(true);
  RunMessageLoop();

  CoUninitialize();
  return 0;
}
