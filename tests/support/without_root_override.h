#pragma once

// Root passes every permission check. While this object lives the calling thread gives that
// right up, so that a file's mode refuses root as it refuses any user; it is taken back after.
class WithoutRootOverride {
public:
    WithoutRootOverride();
    ~WithoutRootOverride();
    WithoutRootOverride(const WithoutRootOverride&) = delete;
    WithoutRootOverride& operator=(const WithoutRootOverride&) = delete;

private:
    unsigned m_effective = 0;
    bool m_changed = false;
};
