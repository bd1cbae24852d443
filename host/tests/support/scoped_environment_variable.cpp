/*
 * Saves the variable's state before changing it and writes it back at the end, an empty optional
 * standing for an unset variable both ways.
 */
#include "scoped_environment_variable.h"

#include <windows.h>

#include <utility>

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::wstring name,
                                                     std::optional<std::wstring> value)
    : name_(std::move(name)), previous_(Read(name_)) {
  Write(name_, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  Write(name_, previous_);
}

std::optional<std::wstring> ScopedEnvironmentVariable::Read(const std::wstring& name) {
  const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (size == 0) {
    return std::nullopt;
  }
  std::wstring value(size, L'\0');
  // The first size counts the terminator and this result does not: for "abc" they are 4 and 3.
  value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), size));
  return value;
}

void ScopedEnvironmentVariable::Write(const std::wstring& name,
                                      const std::optional<std::wstring>& value) {
  SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
}
