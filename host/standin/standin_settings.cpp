/*
 * Reads settings from environment variables; what is unset, empty or malformed comes back as
 * nullopt.
 */
#include "standin_settings.h"

#include <windows.h>

#include <cwchar>
#include <iterator>

std::optional<std::wstring> StandInSetting(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
  // A buffer that is too small yields the size needed, more than 1024 here, so no cut-off value
  // gets through.
  if (length == 0 || length >= std::size(value)) {
    return std::nullopt;
  }
  return std::wstring(value, length);
}

std::optional<unsigned int> StandInNumberSetting(const wchar_t* name) {
  const std::optional<std::wstring> text = StandInSetting(name);
  if (!text) {
    return std::nullopt;
  }
  wchar_t* end = nullptr;
  const unsigned long number = std::wcstoul(text->c_str(), &end, 10);
  // Refuses text without digits, and "12x", where parsing stops at the x.
  if (end == text->c_str() || *end != L'\0') {
    return std::nullopt;
  }
  return static_cast<unsigned int>(number);
}
