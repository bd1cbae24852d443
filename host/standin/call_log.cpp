/*
 * Writes each line with its newline in one call through an append-only handle, so it lands at the
 * file's end; without a path or an openable file the line is dropped.
 */
#include "call_log.h"

#include <windows.h>

#include <string>

#include "standin_settings.h"

void AppendToCallLog(std::string_view line) {
  const std::optional<std::wstring> path = StandInSetting(L"STANDIN_ENGINE_LOG");
  if (!path) {
    return;
  }
  const HANDLE file =
      CreateFileW(path->c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return;
  }
  const std::string text = std::string(line) + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}
