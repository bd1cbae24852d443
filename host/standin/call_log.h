#ifndef DORVEL_HOST_STANDIN_CALL_LOG_H_
#define DORVEL_HOST_STANDIN_CALL_LOG_H_

#include <string_view>

// Appends one line (UTF-8) to the file named by STANDIN_ENGINE_LOG, when set.
// The file is opened for each line so that the engine and the plug-ins, each
// in its own library, write into one ordered log.
void AppendToCallLog(std::string_view line);

#endif  // DORVEL_HOST_STANDIN_CALL_LOG_H_
