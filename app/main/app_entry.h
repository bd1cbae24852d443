#pragma once

#if defined(_WIN32)
#define DORVEL_APP_EXPORT __declspec(dllexport)
#else
#define DORVEL_APP_EXPORT __attribute__((visibility("default")))
#endif

// The application library's entry: runs the application on this thread's event loop and
// answers the process exit code. The arguments are handed over and not used.
extern "C" DORVEL_APP_EXPORT int dorvel_app_main(int argc, char** argv);
