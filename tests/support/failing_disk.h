#pragma once
// A file layer over SQLite's own that fails one chosen write, as a full disk would: while it
// lives it is SQLite's default, so every connection the program opens writes through it.

class FailingDisk {
public:
    FailingDisk();
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // The n-th write from now (to a database file or its journal) fails with SQLITE_FULL;
    // 0 fails none.
    void fail_write(int n);
    // True once the chosen write has failed.
    bool failed() const;
};
