#ifndef DORVEL_HOST_TESTS_SUPPORT_SCOPED_ENVIRONMENT_VARIABLE_H_
#define DORVEL_HOST_TESTS_SUPPORT_SCOPED_ENVIRONMENT_VARIABLE_H_

#include <optional>
#include <string>

// Sets (or, with no value, removes) a process environment variable and puts
// the earlier state back when it goes. Child processes inherit it.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::wstring name, std::optional<std::wstring> value);
  ~ScopedEnvironmentVariable();

  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  static std::optional<std::wstring> Read(const std::wstring& name);
  static void Write(const std::wstring& name, const std::optional<std::wstring>& value);

  std::wstring name_;
  std::optional<std::wstring> previous_;
};

#endif  // DORVEL_HOST_TESTS_SUPPORT_SCOPED_ENVIRONMENT_VARIABLE_H_
