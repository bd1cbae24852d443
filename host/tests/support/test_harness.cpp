/*
 * Runs the cases one after another in one process and writes each report straight to a duplicated
 * output handle. Run clears the failure count before a case, the check macros raise it through
 * Fail, and a count above zero marks the case as failed. Reports need the handle that Run sets up,
 * so checks belong inside a running case.
 */
#include "test_harness.h"

#include <utility>

HANDLE TestHarness::report_handle_ = nullptr;
int TestHarness::failures_in_case_ = 0;
std::string TestHarness::row_label_;

int TestHarness::Run(std::initializer_list<Case> cases) {
  // A duplicate stays valid even if a test closes or replaces the original standard output.
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                  &report_handle_, 0, FALSE, DUPLICATE_SAME_ACCESS);
  int failed_cases = 0;
  for (const Case& test_case : cases) {
    failures_in_case_ = 0;
    test_case.run();
    const bool passed = failures_in_case_ == 0;
    Report(std::string(passed ? "[  PASSED  ] " : "[  FAILED  ] ") + test_case.name + "\n");
    failed_cases += passed ? 0 : 1;
  }
  Report(std::to_string(failed_cases) + " of " + std::to_string(cases.size()) +
         " cases failed\n");
  return failed_cases == 0 ? 0 : 1;
}

void TestHarness::Fail(const char* file, int line, const std::string& message) {
  ++failures_in_case_;
  std::string text = std::string(file) + ":" + std::to_string(line) + ": ";
  if (!row_label_.empty()) {
    text += "[" + row_label_ + "] ";
  }
  Report(text + message + "\n");
}

void TestHarness::Report(const std::string& text) {
  DWORD written = 0;
  WriteFile(report_handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Keeps the outer label for the destructor to restore, so nested labels must end in reverse order,
// as scoped objects do.
TestHarness::RowLabel::RowLabel(std::string label) : previous_(std::move(row_label_)) {
  row_label_ = std::move(label);
}

TestHarness::RowLabel::~RowLabel() {
  row_label_ = std::move(previous_);
}

std::string Describe(const std::string& text) {
  std::string described = "\"";
  // Reading bytes as unsigned keeps the table index in range: 0xE9 gives 14 and 9, written as
  // \xe9.
  for (const unsigned char character : text) {
    if (character < 0x20 || character >= 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      described += std::string("\\x") + kHex[character >> 4] + kHex[character & 0xF];
    } else {
      described += static_cast<char>(character);
    }
  }
  return described + "\"";
}

std::string Describe(const std::wstring& text) {
  std::string narrowed;
  for (const wchar_t character : text) {
    // Only the report loses characters outside ASCII; the comparison was made on the full text.
    narrowed += character < 0x80 ? static_cast<char>(character) : '?';
  }
  return Describe(narrowed);
}

std::string Describe(const char* text) {
  return Describe(std::string(text));
}

std::string Describe(const wchar_t* text) {
  return Describe(std::wstring(text));
}

std::string Describe(bool value) {
  return value ? "true" : "false";
}

std::string Describe(const std::vector<std::string>& texts) {
  std::string described = "{";
  for (const std::string& text : texts) {
    // A size above 1 means that an element already follows the brace, so a comma is due.
    described += (described.size() > 1 ? ", " : "") + Describe(text);
  }
  return described + "}";
}
