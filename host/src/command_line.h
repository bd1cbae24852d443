#ifndef DORVEL_HOST_COMMAND_LINE_H_
#define DORVEL_HOST_COMMAND_LINE_H_

#include <string>
#include <vector>

// The process's arguments after the program path, in UTF-8; empty when the
// command line cannot be split.
std::vector<std::string> CommandLineArgumentsUtf8();

// Null or invalid UTF-16 (an unpaired surrogate) gives the empty text.
std::string Utf16ToUtf8(const wchar_t* utf16);

#endif  // DORVEL_HOST_COMMAND_LINE_H_
