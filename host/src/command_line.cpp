/*
 * Splits the process's command line with the Windows shell rules and converts each argument from
 * UTF-16 to UTF-8.
 */
#include "command_line.h"

#include <windows.h>
#include <shellapi.h>

std::vector<std::string> CommandLineArgumentsUtf8() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) {
    return {};
  }
  std::vector<std::string> converted;
  for (int i = 1; i < count; ++i) {
    converted.push_back(Utf16ToUtf8(arguments[i]));
  }
  // The array and its strings are one block, so a single call frees them once they are copied.
  LocalFree(arguments);
  return converted;
}

std::string Utf16ToUtf8(const wchar_t* utf16) {
  if (utf16 == nullptr) {
    return {};
  }
  const int length_with_terminator = WideCharToMultiByte(
      CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr);
  // The measured length includes the terminator: "é" measures 3 and leaves 2. A failed conversion
  // measures 0 and leaves -1, so the next test catches both failure and empty text.
  const int target_length = length_with_terminator - 1;
  if (target_length <= 0) {
    return {};
  }
  std::string utf8(target_length, '\0');
  const int written =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, static_cast<int>(wcslen(utf16)),
                          utf8.data(), target_length, nullptr, nullptr);
  if (written == 0) {
    return {};
  }
  return utf8;
}
