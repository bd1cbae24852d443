#ifndef DORVEL_HOST_TESTS_SUPPORT_TEMPORARY_FILE_PATH_H_
#define DORVEL_HOST_TESTS_SUPPORT_TEMPORARY_FILE_PATH_H_

#include <string>

// Creates an empty file with a unique name in the temporary folder; answers its path.
std::wstring UniqueTemporaryFilePath(const wchar_t* prefix);

#endif  // DORVEL_HOST_TESTS_SUPPORT_TEMPORARY_FILE_PATH_H_
