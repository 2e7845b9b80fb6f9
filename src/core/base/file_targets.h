#pragma once
// The files the program writes to and reads whole, checked before anything is touched.
//
// Symbolic links are followed where the kernel's protection of shared folders would follow them:
// a link in a sticky, world-writable folder (/tmp) is followed only when it is ours or its
// folder owner's; any other such link is refused for writing. Otherwise links are followed: writing to a link writes the file it leads to (the
// link stays a link), reading a link reads that file. What a path finally leads to must be a
// regular file (or, for a file to be written, nothing yet); folders, devices, pipes and sockets
// are refused, as is a link that leads nowhere.

#include <QString>

namespace tarvo {

struct FileTarget {
    QString path;     // absolute, links resolved: the file to write or read
    QString problem;  // empty when the path may be used; otherwise the reason to show
};

// A file to be created or replaced.
FileTarget output_file_target(const QString& path);
// A file to be read whole: it must exist and be a regular file.
FileTarget input_file(const QString& path);

// Flushes a file's content to disk. False when it could not be flushed.
bool sync_file(const QString& path);
// Flushes a folder's list of entries to disk, so that a file renamed into it is still there
// after a power cut. False when the folder could not be flushed.
bool sync_folder(const QString& dir);

}  // namespace tarvo
