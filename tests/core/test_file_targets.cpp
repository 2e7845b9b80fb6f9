// Which paths the program may write to or read whole: links are followed, and what they lead
// to must be a regular file (or, for writing, nothing yet).

#include "core/base/file_targets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using tarvo::FileTarget;

TEST(FileTargets, OutputAndInputRules)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath("regular.db");
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("link.db");
    ASSERT_TRUE(QFile::link(regular, link));
    const QString link_to_device = dir.filePath("null.db");
    ASSERT_TRUE(QFile::link("/dev/null", link_to_device));
    const QString dangling = dir.filePath("dangling.db");
    ASSERT_TRUE(QFile::link(dir.filePath("none.db"), dangling));
    const QString fresh = dir.filePath("fresh.db");

    const QString not_regular = " is not a regular file (a folder, device or pipe)";
    const struct {
        QString path;
        QString output_path;  // empty when refused
        QString output_problem;
        QString input_problem;
    } cases[] = {
        {regular, regular, "", ""},
        {link, regular, "", ""},
        {fresh, fresh, "", "File not found: " + fresh},
        {fifo, "", "Cannot write " + fifo + ": it" + not_regular + " and was left as it is", fifo + not_regular},
        {"/dev/null", "", "Cannot write /dev/null: it" + not_regular + " and was left as it is",
         "/dev/null" + not_regular},
        {link_to_device, "", "Cannot write " + link_to_device + ": it" + not_regular + " and was left as it is",
         link_to_device + not_regular},
        {dir.path(), "", "Cannot write " + dir.path() + ": it" + not_regular + " and was left as it is",
         dir.path() + not_regular},
        {dangling, "", "Cannot write " + dangling + ": it is a link to a file that does not exist",
         "File not found: " + dangling},
    };
    for (const auto& c : cases) {
        const FileTarget out = tarvo::output_file_target(c.path);
        EXPECT_EQ(out.problem, c.output_problem) << c.path.toStdString();
        if (c.output_problem.isEmpty()) {
            EXPECT_EQ(out.path, c.output_path) << c.path.toStdString();
        }
        EXPECT_EQ(tarvo::input_file(c.path).problem, c.input_problem) << c.path.toStdString();
    }
    EXPECT_TRUE(tarvo::sync_folder(dir.path()));
    EXPECT_FALSE(tarvo::sync_folder(dir.filePath("none")));
}

// In a sticky folder anyone may write to, a link is followed only when it is ours or the
// folder owner's, as the kernel's protection of such folders does; a planted one is refused.
TEST(FileTargets, LinksOfOtherUsersInSharedFoldersAreNotFollowed)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = dir.filePath("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString ours = shared + "/ours.xlsx";
    const QString planted = shared + "/planted.xlsx";
    ASSERT_TRUE(QFile::link(victim, ours));
    ASSERT_TRUE(QFile::link(victim, planted));
    ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), 4242, 4242), 0);

    EXPECT_EQ(tarvo::output_file_target(ours).problem, "");
    EXPECT_EQ(tarvo::output_file_target(ours).path, victim);
    EXPECT_EQ(tarvo::output_file_target(planted).problem,
              "Cannot write " + planted + ": it is a link another user made in a shared folder (" + planted
                  + "); it was not followed. Choose another file name.");

    // The same link in a folder that is not shared is followed: the kernel would follow it too.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
    EXPECT_EQ(tarvo::output_file_target(planted).problem, "");
}
