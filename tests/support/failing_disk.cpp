/*
 * Puts a layer between SQLite and its default file system that can make one chosen write fail.
 * While a FailingDisk exists, its VFS is the default: vfs_open wraps every file it opens, and the
 * file_ functions pass each call on to SQLite's own file. The countdown and the failure flag are
 * shared by all those files, so writes to a journal count as well as writes to the database. Only
 * one FailingDisk can be in use at a time.
 */
#include "failing_disk.h"

#include <sqlite3.h>

#include <cstring>

namespace {

sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs failing_vfs;
int writes_left = 0;  // the write at which to fail, counting down; 0: none
bool has_failed = false;

struct FailingFile {
    // Must stay the first member, because SQLite's sqlite3_file pointers are cast to FailingFile.
    sqlite3_file base;
    sqlite3_file* real;  // SQLite's own file, kept right after this struct
};

sqlite3_file* real_of(sqlite3_file* file)
{
    return reinterpret_cast<FailingFile*>(file)->real;
}

int file_close(sqlite3_file* f)
{
    return real_of(f)->pMethods->xClose(real_of(f));
}
int file_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real_of(f)->pMethods->xRead(real_of(f), buffer, amount, offset);
}
// After fail_write(2) the first write lowers the count to 1 and goes through, and the second
// reaches 0 and fails without touching the file. At 0 the countdown is off, so later writes, such
// as those of a rollback, succeed again.
int file_write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (writes_left > 0 && --writes_left == 0) {
        has_failed = true;
        return SQLITE_IOERR_WRITE;
    }
    return real_of(f)->pMethods->xWrite(real_of(f), buffer, amount, offset);
}
int file_truncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int file_sync(sqlite3_file* f, int flags)
{
    return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int file_size(sqlite3_file* f, sqlite3_int64* size)
{
    return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
int file_lock(sqlite3_file* f, int lock)
{
    return real_of(f)->pMethods->xLock(real_of(f), lock);
}
int file_unlock(sqlite3_file* f, int lock)
{
    return real_of(f)->pMethods->xUnlock(real_of(f), lock);
}
int file_check_reserved(sqlite3_file* f, int* out)
{
    return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int file_control(sqlite3_file* f, int op, void* arg)
{
    return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int file_sector_size(sqlite3_file* f)
{
    return real_of(f)->pMethods->xSectorSize(real_of(f));
}
int file_device_characteristics(sqlite3_file* f)
{
    return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
}
int file_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, out);
}
int file_shm_lock(sqlite3_file* f, int offset, int n, int flags)
{
    return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void file_shm_barrier(sqlite3_file* f)
{
    real_of(f)->pMethods->xShmBarrier(real_of(f));
}
int file_shm_unmap(sqlite3_file* f, int remove)
{
    return real_of(f)->pMethods->xShmUnmap(real_of(f), remove);
}

// Version 2 includes the shared-memory calls that WAL mode needs. The two null entries are the
// memory-mapping calls of version 3, which SQLite does not use at this version.
const sqlite3_io_methods failing_methods = {2,
                                            file_close,
                                            file_read,
                                            file_write,
                                            file_truncate,
                                            file_sync,
                                            file_size,
                                            file_lock,
                                            file_unlock,
                                            file_check_reserved,
                                            file_control,
                                            file_sector_size,
                                            file_device_characteristics,
                                            file_shm_map,
                                            file_shm_lock,
                                            file_shm_barrier,
                                            file_shm_unmap,
                                            nullptr,
                                            nullptr};

int vfs_open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags)
{
    auto* failing = reinterpret_cast<FailingFile*>(file);
    // The real file's space begins directly after this struct, in the extra bytes that szOsFile
    // asks for.
    failing->real = reinterpret_cast<sqlite3_file*>(failing + 1);
    const int rc = real_vfs->xOpen(real_vfs, name, failing->real, flags, out_flags);
    // SQLite calls xClose only on files whose methods are set.
    failing->base.pMethods = failing->real->pMethods != nullptr ? &failing_methods : nullptr;
    return rc;
}

}  // namespace

FailingDisk::FailingDisk()
{
    real_vfs = sqlite3_vfs_find(nullptr);
    // Copying keeps the real functions for deleting, locating and checking files; only opening is
    // replaced.
    failing_vfs = *real_vfs;
    failing_vfs.zName = "failing-disk";
    // SQLite allocates this many bytes per open file, so it has to hold both the wrapper and the
    // real file.
    failing_vfs.szOsFile = static_cast<int>(sizeof(FailingFile)) + real_vfs->szOsFile;
    failing_vfs.xOpen = vfs_open;
    failing_vfs.pNext = nullptr;
    writes_left = 0;
    has_failed = false;
    // The 1 makes it the default, so connections that name no VFS go through it.
    sqlite3_vfs_register(&failing_vfs, 1);
}

FailingDisk::~FailingDisk()
{
    // Connections opened through this VFS should be closed by now, as they keep using it.
    sqlite3_vfs_unregister(&failing_vfs);
    sqlite3_vfs_register(real_vfs, 1);
}

void FailingDisk::fail_write(int n)
{
    // Counts from the next write on: 1 fails that one, and 0 turns the failure off.
    writes_left = n;
    has_failed = false;
}

bool FailingDisk::failed() const
{
    return has_failed;
}
