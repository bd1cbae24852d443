#pragma once

#include <sys/resource.h>

// A real file system limit for as long as the object lives: no file of the process may grow
// past the given size, as on a full disk (a write past it fails instead of stopping the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};
