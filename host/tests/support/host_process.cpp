/*
 * Starts dorvel.exe from the test program's folder with its output and error streams sent to one
 * temporary file, then lets a test wait for its window or its end. When starting fails the process
 * handle stays null, which WaitForExit and the destructor both check. Windows are looked up anew
 * on each call, by process id and title.
 */
#include "host_process.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "message_pump.h"
#include "temporary_file_path.h"

namespace {

struct WindowSearch {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM search_pointer) {
  auto* search = reinterpret_cast<WindowSearch*>(search_pointer);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t title[16] = {};
  GetWindowTextW(window, title, 16);
  if (owner == search->process_id && std::wstring(title) == L"dorvel") {
    search->found = window;
    // Returning FALSE ends the enumeration, so the first match wins.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HostProcess::HostProcess(const std::wstring& arguments)
    : error_path_(UniqueTemporaryFilePath(L"err")) {
  // A child receives only handles marked inheritable, and only because CreateProcessW below is
  // told to inherit.
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  const HANDLE error_file =
      CreateFileW(error_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = error_file;
  startup.hStdError = error_file;

  const std::wstring program = ProgramFolder() + L"\\dorvel.exe";
  // The quotes keep a folder with blanks in one argument. The string is not const because
  // CreateProcessW may write to its command line.
  std::wstring command_line = L"\"" + program + L"\"";
  if (!arguments.empty()) {
    command_line += L" " + arguments;
  }
  PROCESS_INFORMATION process{};
  if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     ProgramFolder().c_str(), &startup, &process)) {
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    process_id_ = process.dwProcessId;
  }
  CloseHandle(error_file);
}

HostProcess::~HostProcess() {
  if (process_ != nullptr) {
    // A wait of zero only asks whether the program still runs. Termination completes later than
    // the call, so the second wait gives the program time to let go of the error file before it is
    // deleted.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_, 99);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
  }
  DeleteFileW(error_path_.c_str());
}

HWND HostProcess::MainWindow() const {
  WindowSearch search{process_id_, nullptr};
  EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND HostProcess::WaitForVisibleWindow(DWORD timeout_ms) const {
  HWND window = nullptr;
  WaitUntil(
      [&] {
        window = MainWindow();
        return window != nullptr && IsWindowVisible(window);
      },
      timeout_ms);
  // After a timeout, window may hold one that was found but is still hidden; that counts as none.
  return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

std::optional<DWORD> HostProcess::WaitForExit(DWORD timeout_ms) const {
  if (process_ == nullptr || WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process_, &exit_code);
  return exit_code;
}

std::string HostProcess::StandardError() const {
  std::ifstream file(std::filesystem::path(error_path_), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::wstring HostProcess::ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\'));
}
