/*
 * The Windows entry point, which passes its arguments to HostMain and returns its exit code.
 */
#include <windows.h>

#include "host_main.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE previous_instance, wchar_t* command_line,
                      int show_command) {
  return HostMain(instance, previous_instance, command_line, show_command);
}
