#pragma once

#include <vector>

// The signals that end the program as a closed window does: SIGTERM (the desktop logging out, a
// script stopping it), SIGINT (a terminal's Ctrl+C) and SIGHUP (its terminal closed), but for
// those ignored when it started. A signal ignored at start stays ignored, as the shell that
// ignored it asks: SIGHUP under nohup, SIGINT for a job a script starts in the background.
class StopSignals {
public:
    static std::vector<int> notIgnoredAtStart();
};
