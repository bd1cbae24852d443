#ifndef DORVEL_HOST_TESTS_SUPPORT_TEST_HARNESS_H_
#define DORVEL_HOST_TESTS_SUPPORT_TEST_HARNESS_H_

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// A small test runner: named cases, checks that report and carry on, a label
// naming the table row under test, and an exit code that says whether all passed.
class TestHarness {
 public:
  struct Case {
    const char* name;
    void (*run)();
  };

  // Reports go to the standard output the program started with, even after a
  // test moved the runtime's streams elsewhere.
  static int Run(std::initializer_list<Case> cases);
  static void Fail(const char* file, int line, const std::string& message);
  static void Report(const std::string& text);

  class RowLabel {
   public:
    explicit RowLabel(std::string label);
    ~RowLabel();

   private:
    std::string previous_;
  };

 private:
  static HANDLE report_handle_;
  static int failures_in_case_;
  static std::string row_label_;
};

std::string Describe(const std::string& text);
std::string Describe(const std::wstring& text);
std::string Describe(const char* text);
std::string Describe(const wchar_t* text);
std::string Describe(bool value);
std::string Describe(const std::vector<std::string>& texts);
template <typename T>
std::string Describe(const T& value) {
  std::ostringstream stream;
  stream << value;
  return stream.str();
}
template <typename T>
std::string Describe(const std::optional<T>& value) {
  return value ? Describe(*value) : "none";
}

#define EXPECT_TRUE(condition)                                   \
  do {                                                           \
    if (!(condition)) {                                          \
      TestHarness::Fail(__FILE__, __LINE__, "expected " #condition); \
    }                                                            \
  } while (false)

#define EXPECT_EQ(actual, expected)                                                  \
  do {                                                                               \
    const auto& actual_value = (actual);                                             \
    const auto& expected_value = (expected);                                         \
    if (!(actual_value == expected_value)) {                                         \
      TestHarness::Fail(__FILE__, __LINE__,                                          \
                        #actual " is " + Describe(actual_value) + ", expected " +    \
                            Describe(expected_value));                               \
    }                                                                                \
  } while (false)

// Stops the current case: what follows depends on it.
#define ASSERT_TRUE(condition)                                       \
  do {                                                               \
    if (!(condition)) {                                              \
      TestHarness::Fail(__FILE__, __LINE__, "expected " #condition); \
      return;                                                        \
    }                                                                \
  } while (false)

#endif  // DORVEL_HOST_TESTS_SUPPORT_TEST_HARNESS_H_
