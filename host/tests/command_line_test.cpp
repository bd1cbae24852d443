/*
 * Checks Utf16ToUtf8 row by row against the expected bytes; absent, empty and invalid text all
 * have to yield an empty string.
 */
#include <string>

#include "command_line.h"
#include "test_harness.h"

namespace {

void ConvertsUtf16ToUtf8() {
  // Encodes U+1F600: 0x10000 + (0x3D << 10) + 0x200, which takes four bytes in UTF-8.
  static constexpr wchar_t kSurrogatePair[] = {0xD83D, 0xDE00, 0};
  static constexpr wchar_t kUnpairedHighSurrogate[] = {L'a', 0xD800, L'b', 0};
  static constexpr wchar_t kUnpairedLowSurrogateAtEnd[] = {L'a', 0xDC00, 0};
  struct Row {
    const char* label;
    const wchar_t* utf16;
    std::string utf8;
  };
  const Row rows[] = {
      {"absent text", nullptr, ""},
      {"empty text", L"", ""},
      {"letters and a blank", L"deux mots", "deux mots"},
      {"accented letter", L"\u00e9", "\xC3\xA9"},
      {"character outside the basic plane", kSurrogatePair, "\xF0\x9F\x98\x80"},
      {"unpaired high surrogate", kUnpairedHighSurrogate, ""},
      {"unpaired low surrogate at the end", kUnpairedLowSurrogateAtEnd, ""},
  };
  for (const Row& row : rows) {
    TestHarness::RowLabel label(row.label);
    EXPECT_EQ(Utf16ToUtf8(row.utf16), row.utf8);
  }
}

}  // namespace

int main() {
  return TestHarness::Run({
      {"converts UTF-16 to UTF-8, refusing invalid text", ConvertsUtf16ToUtf8},
  });
}
