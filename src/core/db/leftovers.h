#pragma once
// What an interrupted copy leaves behind (a process killed or a power cut in the middle), found
// and removed at the next start or run, so that no half copy of the database lingers.

#include <QString>

namespace tarvo {

// A copy this old that nothing writes to any more is a leftover; a copy under way writes all
// the time.
constexpr qint64 PARTIAL_COPY_AGE_SECS = 10 * 60;

// The template of the temporary folder of one process's start-up check copy: its process id is
// in the name, so that a later start can tell a leftover from another window's check.
QString check_copy_dir_template();

// Removes the start-up check folders of this user whose process no longer runs. Returns how
// many were removed.
int remove_stale_check_copies();

// Removes the hidden partial copies of this database's backups, automatic backups and
// pre-restore copies (and their journals) in backup_dir that were not written to for
// PARTIAL_COPY_AGE_SECS. Returns how many files were removed.
int remove_partial_copies(const QString& backup_dir, const QString& db_path);

}  // namespace tarvo
