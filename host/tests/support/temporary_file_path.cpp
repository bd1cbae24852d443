/*
 * Passing zero as the number makes GetTempFileNameW pick a free name and create the file.
 */
#include "temporary_file_path.h"

#include <windows.h>

std::wstring UniqueTemporaryFilePath(const wchar_t* prefix) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  wchar_t path[MAX_PATH];
  GetTempFileNameW(folder, prefix, 0, path);
  return path;
}
