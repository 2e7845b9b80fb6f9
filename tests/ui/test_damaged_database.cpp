// A damaged database file at start: the user hears about it once (the start-up failure box, or
// the integrity warning of the start-up checks when the file still opens), and the file is
// never written to.

#include "core/db/database.h"
#include "scripted_prompts.h"
#include "ui/shell/main_window.h"
#include "ui/shell/startup.h"
#include "ui/shell/startup_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A database of a few dozen pages: the items table spans many of them.
QByteArray healthy_database(const QString& path)
{
    {
        tarvo::Database db(path);
        db.begin_transaction();
        for (int i = 0; i < 400; ++i) {
            db.execute_insert(QStringLiteral("INSERT INTO items (code, name, type, uom) VALUES (?, ?, 'MAT', 'kom')"),
                              {QStringLiteral("A-%1").arg(i), QStringLiteral("Artikal broj %1 ").arg(i).repeated(4)});
        }
        db.commit_transaction();
    }
    return read_all(path);
}

constexpr int PAGE = 4096;

enum class Outcome { FailureBox, IntegrityWarning };

struct Case {
    const char* name;
    std::function<QByteArray(const QByteArray&)> damage;
    Outcome outcome;
};

}  // namespace

TEST(DamagedDatabase, StartReportsOnceAndNeverWritesTheFile)
{
    const Case cases[] = {
        // Cut inside the first page: no header page to read.
        {"truncated inside the first page", [](const QByteArray& good) { return good.left(1000); },
         Outcome::FailureBox},
        // Cut halfway: the schema is there, pages it points at are not.
        {"truncated halfway", [](const QByteArray& good) { return good.left((good.size() / PAGE / 2) * PAGE + 123); },
         Outcome::FailureBox},
        // One page of the items table overwritten with noise.
        {"damaged page",
         [](const QByteArray& good) {
             QByteArray bad = good;
             const int page = good.size() / PAGE - 3;
             for (int i = 0; i < PAGE; ++i) {
                 bad[page * PAGE + i] = static_cast<char>((i * 37 + 11) & 0xff);
             }
             return bad;
         },
         Outcome::IntegrityWarning},
        // The schema page overwritten past its 100-byte file header.
        {"damaged schema page",
         [](const QByteArray& good) {
             QByteArray bad = good;
             for (int i = 100; i < PAGE; ++i) {
                 bad[i] = static_cast<char>(0xA5);
             }
             return bad;
         },
         Outcome::FailureBox},
    };

    QTemporaryDir dir;
    const QByteArray good = healthy_database(dir.filePath(QStringLiteral("good.db")));
    ASSERT_GT(good.size(), 12 * PAGE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".db");
        const QByteArray damaged = c.damage(good);
        write_all(path, damaged);

        ScriptedPrompts prompts;
        std::unique_ptr<MainWindow> window = open_main_window(path);
        // The integrity checks report from the background once they are done.
        QElapsedTimer waited;
        waited.start();
        while (window && window->startup_check()->running() && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (prompts.seen.empty()) {
            ADD_FAILURE() << "the damage went unreported";
            continue;
        }
        const prompts::Request& first = prompts.seen.front();
        if (c.outcome == Outcome::FailureBox) {
            EXPECT_EQ(window, nullptr);
            ASSERT_EQ(prompts.seen.size(), 1u) << prompts.texts().join(" | ").toStdString();
            EXPECT_EQ(first.kind, prompts::Kind::Critical);
            EXPECT_EQ(first.title, QString::fromUtf8("Greška"));
            EXPECT_TRUE(
                first.text.startsWith(QString::fromUtf8("Baza podataka se ne može otvoriti:\n") + path + "\n\n"))
                << first.text.toStdString();
        } else {
            EXPECT_NE(window, nullptr);
            EXPECT_EQ(first.kind, prompts::Kind::Warning);
            EXPECT_EQ(first.title, QStringLiteral("Upozorenje - Integritet baze"));
            EXPECT_EQ(first.text, QString::fromUtf8("Baza podataka možda ima probleme sa integritetom!"));
            EXPECT_EQ(prompts.seen.size(), 1u) << prompts.texts().join(" | ").toStdString();
            // SQLite's check either lists the damage or stops at it.
            EXPECT_TRUE(first.informative.startsWith(QStringLiteral("Database integrity check failed: "))
                        || first.informative.startsWith(QStringLiteral("Error checking database integrity: ")))
                << first.informative.toStdString();
            EXPECT_TRUE(first.informative.endsWith(
                QString::fromUtf8("\n\nPreporučuje se kreiranje backup-a i provera podataka.")))
                << first.informative.toStdString();
        }
        std::printf("%s: %s\n", c.name, qPrintable(prompts.texts().join(QStringLiteral(" | "))));
        window.reset();

        // Not a byte changed, and no journal left beside it.
        EXPECT_TRUE(read_all(path) == damaged);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    }
}
