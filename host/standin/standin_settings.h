#ifndef DORVEL_HOST_STANDIN_STANDIN_SETTINGS_H_
#define DORVEL_HOST_STANDIN_STANDIN_SETTINGS_H_

#include <optional>
#include <string>

// The stand-in is steered through environment variables, read at each use
// with the Win32 call so that a test can change them between windows:
//   STANDIN_ENGINE_LOG              file that receives the call log
//   STANDIN_ENGINE_FAIL             "engine" or "view": that creation fails
//   STANDIN_ENGINE_DPI              DPI answered for every monitor
//   STANDIN_ENGINE_FRAME_DELAY_MS   delay before a requested frame is drawn
//   STANDIN_ENGINE_HANDLED_MESSAGE  message number the engine claims
std::optional<std::wstring> StandInSetting(const wchar_t* name);
std::optional<unsigned int> StandInNumberSetting(const wchar_t* name);

#endif  // DORVEL_HOST_STANDIN_STANDIN_SETTINGS_H_
