/*
 * Creates a temporary file, publishes its path in STANDIN_ENGINE_LOG, and reopens it for each
 * query, so that lines written since the last query are seen.
 */
#include "call_log_file.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "temporary_file_path.h"

CallLogFile::CallLogFile()
    : path_(UniqueTemporaryFilePath(L"log")),
      variable_(std::make_unique<ScopedEnvironmentVariable>(L"STANDIN_ENGINE_LOG", path_)) {
  Clear();
}

CallLogFile::~CallLogFile() {
  // The variable goes back first, so the environment does not name a file that has been deleted.
  variable_.reset();
  DeleteFileW(path_.c_str());
}

std::vector<std::string> CallLogFile::Lines() const {
  std::ifstream file(std::filesystem::path(path_), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

bool CallLogFile::Contains(const std::string& line) const {
  const std::vector<std::string> lines = Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool CallLogFile::ContainsInOrder(const std::vector<std::string>& expected) const {
  const std::vector<std::string> lines = Lines();
  auto position = lines.begin();
  for (const std::string& line : expected) {
    // Each search starts after the previous match: expecting a, a needs two such lines, and
    // expecting b, a fails on a log of a, b.
    position = std::find(position, lines.end(), line);
    if (position == lines.end()) {
      return false;
    }
    ++position;
  }
  return true;
}

void CallLogFile::Clear() const {
  std::ofstream(std::filesystem::path(path_), std::ios::binary | std::ios::trunc);
}
