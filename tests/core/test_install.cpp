// The installation: cmake --install puts both programs, the desktop entry, the icons and the
// AppStream metadata under a prefix; the installed program keeps its database in the user's
// data folder, not beside itself.

#include "core/db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Installs the build into a temporary prefix with cmake and examines the result from outside, as a
// user's system would. run starts a program, waits up to two minutes and gives back its exit code
// with the text it printed. SetUp performs the installation before each test, so the tests share
// no files. One test looks for the installed files and validates the metadata, the other runs the
// installed command-line program under a changed home folder.
struct Outcome {
    int status = -1;
    QString output;
};

Outcome run(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(120000);
    // A crash becomes -1, so it cannot pass for the 0 the tests expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix = dir.filePath("prefix");
        const Outcome install = run("cmake", {"--install", TARVO_BUILD_DIR, "--prefix", prefix});
        // A fatal failure in SetUp keeps the test body from running on a missing installation.
        ASSERT_EQ(install.status, 0) << install.output.toStdString();
    }

    // Removed with its contents when the fixture of one test is destroyed.
    QTemporaryDir dir;
    QString prefix;
};

}  // namespace

TEST_F(InstallTest, InstallsProgramsEntryIconsAndMetadataThatValidate)
{
    for (const char* file :
         {"bin/tarvo-ims", "bin/tarvo-ims-cli", "share/applications/rs.tarvo.ims.desktop",
          "share/metainfo/rs.tarvo.ims.metainfo.xml", "share/icons/hicolor/scalable/apps/rs.tarvo.ims.svg",
          "share/icons/hicolor/48x48/apps/rs.tarvo.ims.png", "share/icons/hicolor/256x256/apps/rs.tarvo.ims.png"}) {
        EXPECT_TRUE(QFileInfo(QDir(prefix).filePath(file)).isFile()) << file;
    }
    EXPECT_TRUE(QFileInfo(prefix + "/bin/tarvo-ims").isExecutable());

    const QString desktop_validate = QStandardPaths::findExecutable("desktop-file-validate");
    if (!desktop_validate.isEmpty()) {
        const Outcome check = run(desktop_validate, {prefix + "/share/applications/rs.tarvo.ims.desktop"});
        EXPECT_EQ(check.status, 0) << check.output.toStdString();
        // Status 0 is not enough: a remark printed by the validator also fails the test.
        EXPECT_EQ(check.output, "");
    }
    const QString appstream = QStandardPaths::findExecutable("appstreamcli");
    if (!appstream.isEmpty()) {
        const Outcome check =
            run(appstream, {"validate", "--no-net", prefix + "/share/metainfo/rs.tarvo.ims.metainfo.xml"});
        EXPECT_EQ(check.status, 0) << check.output.toStdString();
    }
    // The skip comes last, so the file checks and whichever validator is present have already run.
    if (desktop_validate.isEmpty() || appstream.isEmpty()) {
        GTEST_SKIP() << "desktop-file-validate or appstreamcli is not installed";
    }
}

TEST_F(InstallTest, InstalledProgramKeepsItsDatabaseInTheUsersDataFolder)
{
    // A read-only program folder, as under /usr or /opt.
    ASSERT_TRUE(QFile::setPermissions(prefix + "/bin",
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables point into the temporary folder, which keeps the run away from the real data
    // of whoever starts the test.
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_DATA_HOME", dir.filePath("home/.local/share"));
    const Outcome demo = run(prefix + "/bin/tarvo-ims-cli", {"demo"}, env);
    // Write permission comes back before the assertion, because the temporary folder cannot be
    // emptied while bin is read-only, and a failed assertion leaves the function at once.
    QFile::setPermissions(prefix + "/bin", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(demo.status, 0) << demo.output.toStdString();

    const QString db_path = dir.filePath("home/.local/share/tarvo-ims/tarvo_ims.db");
    EXPECT_TRUE(QFileInfo::exists(db_path));
    EXPECT_FALSE(QFileInfo::exists(prefix + "/bin/tarvo_ims.db"));
    tarvo::Database db(db_path);
    EXPECT_EQ(db.execute_query("SELECT COUNT(*) AS n FROM warehouses").front().integer("n"), 3);

    // --db chooses another file.
    const Outcome other = run(prefix + "/bin/tarvo-ims-cli", {"--db", dir.filePath("other.db"), "demo"}, env);
    EXPECT_EQ(other.status, 0) << other.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("other.db")));
}
