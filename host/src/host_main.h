#ifndef DORVEL_HOST_HOST_MAIN_H_
#define DORVEL_HOST_HOST_MAIN_H_

#include <windows.h>

// Runs the program: the main window and its message loop. Returns the exit
// code: 0 after the window closed, 1 when it could not be opened.
int APIENTRY HostMain(HINSTANCE instance, HINSTANCE previous_instance, wchar_t* command_line,
                      int show_command);

#endif  // DORVEL_HOST_HOST_MAIN_H_
