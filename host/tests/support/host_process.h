#ifndef DORVEL_HOST_TESTS_SUPPORT_HOST_PROCESS_H_
#define DORVEL_HOST_TESTS_SUPPORT_HOST_PROCESS_H_

#include <windows.h>

#include <optional>
#include <string>

// The host program started beside the test program, its standard error
// caught in a file. It inherits this process's environment.
class HostProcess {
 public:
  // arguments: the command line after the program's own (quoted) path.
  explicit HostProcess(const std::wstring& arguments);
  ~HostProcess();

  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  // The program's top-level window titled "dorvel", hidden or not; null when
  // there is none.
  HWND MainWindow() const;
  HWND WaitForVisibleWindow(DWORD timeout_ms) const;
  std::optional<DWORD> WaitForExit(DWORD timeout_ms) const;
  std::string StandardError() const;

  static std::wstring ProgramFolder();

 private:
  std::wstring error_path_;
  HANDLE process_ = nullptr;
  DWORD process_id_ = 0;
};

#endif  // DORVEL_HOST_TESTS_SUPPORT_HOST_PROCESS_H_
