#ifndef DORVEL_HOST_TESTS_SUPPORT_CALL_LOG_FILE_H_
#define DORVEL_HOST_TESTS_SUPPORT_CALL_LOG_FILE_H_

#include <memory>
#include <string>
#include <vector>

#include "scoped_environment_variable.h"

// A fresh file for the stand-in engine's call log, named to the stand-in (in
// this process and in programs it starts) for as long as the object lives.
class CallLogFile {
 public:
  CallLogFile();
  ~CallLogFile();

  std::vector<std::string> Lines() const;
  bool Contains(const std::string& line) const;
  // Whether the lines appear in this order, others possibly between them.
  bool ContainsInOrder(const std::vector<std::string>& lines) const;
  void Clear() const;

 private:
  std::wstring path_;
  std::unique_ptr<ScopedEnvironmentVariable> variable_;
};

#endif  // DORVEL_HOST_TESTS_SUPPORT_CALL_LOG_FILE_H_
