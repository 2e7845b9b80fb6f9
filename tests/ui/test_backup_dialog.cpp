// The backup dialog driven through its widgets: manual backup, the list, the settings with
// clamping, and restores that fail or succeed.

#include "core/base/localization.h"
#include "core/db/settings.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "ui/shell/backup_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

using prompts::Kind;

namespace {

// Clicks through the backup dialog over a temporary database and checks its widgets, the message
// boxes it raised and the files it left on disk. The prompts are scripted: a test queues file
// choices and yes/no answers before a click, and an empty queue acts as a cancelled file dialog or
// a No. Two helpers look at the outcome from different sides. One reads a whole file, so a backup
// can be proved identical and a refused restore proved to have changed no byte; the other asks the
// open connection which warehouses the program now sees.
QByteArray bytes_of(const QString& path)
{
    // A failed open is recorded but does not stop the test; the read then gives an empty array, so
    // the failure has to be looked for here and not in the comparison that uses it.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QStringList warehouse_codes(tarvo::Database& db)
{
    QStringList codes;
    // Ordering by id gives insertion order, so the result can be compared with a fixed list.
    for (const tarvo::Row& row : db.execute_query("SELECT code FROM warehouses ORDER BY id")) {
        codes << row.text("code");
    }
    return codes;
}

}  // namespace

TEST(BackupDialog, LayoutAndInitialState)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    BackupDialog dialog(t.db());
    EXPECT_EQ(dialog.windowTitle(), "Backup i Restore");
    EXPECT_EQ(dialog.minimumWidth(), 600);
    // Group titles, labels and button texts go into one list, so the check below does not depend
    // on which kind of widget carries a text. It does need the whole text to match, because
    // contains() on a string list compares complete entries.
    QStringList texts;
    for (auto* group : dialog.findChildren<QGroupBox*>()) {
        texts << group->title();
    }
    for (auto* label : dialog.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        texts << button->text();
    }
    for (const char* text :
         {"Kreiranje backup-a", "Kreiraj ručni backup", "Automatski backup:", "Sačuvaj podešavanja",
          "Učitavanje backup-a", "Učitaj backup", "Dostupni backup-ovi:", "Osveži listu", "Zatvori"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(dialog.auto_backup_check()->text(), "Omogući automatski backup");
    // Nothing has stored the switch in this new database, so this is the value used when the
    // setting is missing.
    EXPECT_TRUE(dialog.auto_backup_check()->isChecked()) << "on unless switched off";
    EXPECT_EQ(dialog.auto_backup_rule_label()->text(),
              "Automatski backup se pravi pri pokretanju i svakog sata kada je poslednji stariji od 24 sata; čuva se "
              "14 najnovijih.");
    EXPECT_EQ(dialog.last_auto_backup_label()->text(), "Automatski backup još nije napravljen.");
    // The dialog is never shown, so isVisible() would be false for every child. isHidden() is true
    // only for a widget hidden on its own account, which is what tells the error label apart here.
    EXPECT_TRUE(dialog.auto_backup_error_label()->isHidden());
    EXPECT_TRUE(dialog.backup_list()->isReadOnly());
    EXPECT_EQ(dialog.backup_list()->maximumHeight(), 150);
    EXPECT_EQ(dialog.backup_list()->toPlainText(), "Nema dostupnih backup-ova.");
    dialog.close_button()->click();
    // A new QDialog has the result Rejected, so Accepted can only come from the click on the close
    // button.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(BackupDialog, ListText)
{
    const QDateTime created(QDate(2025, 3, 14), QTime(9, 30, 5));
    // The text is built from the entries alone, so the paths need not exist. Sizes are divided by
    // 1048576 and shown with two decimals: 52428 bytes is 0.04999 and rounds to 0.05, and 3 *
    // 1048576 + 262144 bytes is exactly 3.25.
    const std::vector<tarvo::BackupEntry> entries = {
        {"/x/tarvo_ims_backup_20250314_093005.db", "tarvo_ims_backup_20250314_093005.db", 52428, created},
        {"/x/tarvo_ims_backup_20250301_080000.db", "tarvo_ims_backup_20250301_080000.db", 3 * 1048576 + 1048576 / 4,
         QDateTime(QDate(2025, 3, 1), QTime(8, 0, 0))},
    };
    // Entries keep the order they are given in, and each ends with a blank line, the last one too.
    EXPECT_EQ(BackupDialog::backup_list_text(entries),
              "Dostupni backup-ovi:\n\n"
              "tarvo_ims_backup_20250314_093005.db\n  Kreiran: 2025-03-14 09:30:05\n  Veličina: 0.05 MB\n\n"
              "tarvo_ims_backup_20250301_080000.db\n  Kreiran: 2025-03-01 08:00:00\n  Veličina: 3.25 MB\n\n");
    // With no entries the heading is left out and a single sentence takes its place.
    EXPECT_EQ(BackupDialog::backup_list_text({}), "Nema dostupnih backup-ova.");
}

// The box shows the stored switch (only "0" is off) and saving stores it.
TEST(BackupDialog, SettingsLoadAndSave)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    // Stored before the dialog is built, because the box must show the saved value as soon as it
    // opens.
    tarvo::set_setting(t.db(), "backup_auto_enabled", "0");
    {
        BackupDialog dialog(t.db());
        EXPECT_FALSE(dialog.auto_backup_check()->isChecked());
        // The click turns the box from off to on, so the save has to replace the stored "0" with
        // "1".
        dialog.auto_backup_check()->click();
        dialog.save_settings_button()->click();
        EXPECT_EQ(prompts.last().kind, Kind::Information);
        EXPECT_EQ(prompts.last().title, "Uspeh");
        EXPECT_EQ(prompts.last().text, "Podešavanja su sačuvana!");
        EXPECT_EQ(tarvo::get_setting(t.db(), "backup_auto_enabled"), QString("1"));

        // The same dialog saves a second time, which shows that it writes the current state of the
        // box and not the one it opened with.
        dialog.auto_backup_check()->click();
        dialog.save_settings_button()->click();
        EXPECT_EQ(tarvo::get_setting(t.db(), "backup_auto_enabled"), QString("0"));
    }
    // Neither "0" nor "1": a value the dialog does not write itself still counts as on.
    tarvo::set_setting(t.db(), "backup_auto_enabled", "yes");
    BackupDialog dialog(t.db());
    EXPECT_TRUE(dialog.auto_backup_check()->isChecked());
}

// When and where the last automatic backup was taken, and why the last one failed, in the
// window's language.
TEST(BackupDialog, LastAutomaticBackup)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    const QString backups = QDir(t.dir_path()).filePath("backups");
    QDir().mkpath(backups);
    // The manual backup of the 13th and the pre-restore copy of the 14th are newer than both
    // automatic ones, so the label is right only if it picks by the automatic prefix first and by
    // time second.
    for (const char* name : {"tarvo_ims_backup_auto_20260310_080000.db", "tarvo_ims_backup_auto_20260312_070503.db",
                             "tarvo_ims_backup_20260313_090000.db", "tarvo_ims_pre_restore_20260314_090000.db"}) {
        QFile f(QDir(backups).filePath(name));
        // Opening for writing creates an empty file, which is enough here. All four are made at
        // the moment of the test, so the time in the label must come from the file name:
        // 20260312_070503 becomes 2026-03-12 07:05:03.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const tarvo::Localization english("en");
    BackupDialog dialog(t.db(), english);
    EXPECT_EQ(dialog.last_auto_backup_label()->text(),
              "Last automatic backup: 2026-03-12 07:05:03\n"
                  + QDir::toNativeSeparators(QDir(backups).filePath("tarvo_ims_backup_auto_20260312_070503.db")));
    EXPECT_EQ(dialog.auto_backup_rule_label()->text(),
              "An automatic backup is made at start and every hour when the last one is older than 24 hours; the "
              "newest 14 are kept.");
    // The list is wider than the label and shows automatic backups too.
    EXPECT_TRUE(dialog.backup_list()->toPlainText().contains("tarvo_ims_backup_auto_20260312_070503.db"));

    dialog.set_auto_backup_error("Backup failed: disk full");
    EXPECT_FALSE(dialog.auto_backup_error_label()->isHidden());
    // The reason is put after the label's own prefix unchanged, which is why "failed" appears
    // twice.
    EXPECT_EQ(dialog.auto_backup_error_label()->text(), "Automatic backup failed: Backup failed: disk full");
    // An empty reason means there is no error to show and hides the label again.
    dialog.set_auto_backup_error(QString());
    EXPECT_TRUE(dialog.auto_backup_error_label()->isHidden());

    // A newer one appears with the list's refresh.
    QFile f(QDir(backups).filePath("tarvo_ims_backup_auto_20260314_120000.db"));
    // The file appears after the dialog was built, so only a new look at the folder can find it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    dialog.refresh_button()->click();
    // Only the first line is compared; the path follows after the line break.
    EXPECT_TRUE(dialog.last_auto_backup_label()->text().startsWith("Last automatic backup: 2026-03-14 12:00:00\n"));
}

TEST(BackupDialog, ManualBackup)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    ScriptedPrompts prompts;
    t.add_warehouse("W1");
    BackupDialog dialog(t.db());
    dialog.backup_button()->click();
    // Stops the test on failure, since the steps below cut the backup's path out of this message.
    // The output then lists the prompts that were seen.
    ASSERT_EQ(prompts.last().kind, Kind::Information) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.last().title, "Uspeh");
    // Drops the 19 characters of the fixed opening and keeps the rest as the path. Any opening of
    // that length would pass this step, so the next check puts the two together again and compares
    // the whole text.
    const QString path = prompts.last().text.mid(QString("Backup je kreiran:\n").size());
    EXPECT_EQ(prompts.last().text, "Backup je kreiran:\n" + path);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(t.dir_path()).filePath("backups"));
    // The backup must match the database file byte for byte, not just hold the same rows.
    EXPECT_EQ(bytes_of(path), bytes_of(t.path()));
    // Nobody clicked the refresh button: a successful backup updates the list itself.
    EXPECT_TRUE(dialog.backup_list()->toPlainText().startsWith("Dostupni backup-ovi:\n\n" + QFileInfo(path).fileName()
                                                               + "\n  Kreiran: "));

    // Without the database file the button only warns.
    QFile::remove(t.path());
    // The dialog was built while the file still existed, so it has to look for the file at the
    // click and not rely on what it found when it opened.
    dialog.backup_button()->click();
    EXPECT_EQ(prompts.last().kind, Kind::Warning);
    EXPECT_EQ(prompts.last().title, "Upozorenje");
    EXPECT_EQ(
        prompts.last().text,
        "Baza podataka još nije kreirana.\nMolimo unesite neke podatke (artikle, skladišta) pre kreiranja backup-a.");
}

TEST(BackupDialog, FailedBackupNamesTheDatabaseFile)
{
    TempDatabase t;
    ScriptedPrompts prompts;
    BackupDialog dialog(t.db());
    // An open transaction makes the backup refuse. It is rolled back straight after the click,
    // before the checks, so none of them runs with it pending.
    t.db().begin_transaction();
    dialog.backup_button()->click();
    t.db().rollback_transaction();
    EXPECT_EQ(prompts.last().kind, Kind::Critical);
    EXPECT_EQ(prompts.last().title, "Greška");
    // Three parts: the dialog's opening, the reason as the backup reported it, and a hint that
    // ends with the path of the database.
    EXPECT_EQ(prompts.last().text,
              "Greška pri kreiranju backup-a:\nBackup failed: a change is still being saved; try again when "
              "it is finished\n\nProverite da li baza podataka postoji:\n"
                  + t.path());
}

// A text file named .db changes nothing and the dialog stays open; a real backup brings its
// data back on the program's connection and closes the dialog as accepted.
TEST(BackupDialog, Restore)
{
    TARVO_SQLITE_ONLY();
    TempDatabase t;
    ScriptedPrompts prompts;
    t.add_warehouse("W1");
    BackupDialog dialog(t.db());
    // Taken while W1 is the only warehouse. W2 is added afterwards, so a restore that worked is
    // recognised by W2 being gone.
    const QString backup = tarvo::BackupRestoreManager(t.path()).create_backup();
    t.add_warehouse("W2");
    // The state with both warehouses; the refused attempts below must leave exactly these bytes.
    const QByteArray current = bytes_of(t.path());

    dialog.restore_button()->click();  // file dialog cancelled
    // One prompt means that cancelling the file dialog ends the matter before the question is
    // asked.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, Kind::OpenFile);
    EXPECT_EQ(prompts.seen[0].title, "Izaberi backup fajl");
    EXPECT_EQ(prompts.seen[0].directory, dialog.manager().backup_dir());
    EXPECT_EQ(prompts.seen[0].filter, "Database Files (*.db);;All Files (*.*)");

    // A file is queued but no answer, so the question is reached and gets a No.
    prompts.files.push_back(backup);
    dialog.restore_button()->click();  // answered No
    EXPECT_EQ(prompts.last().kind, Kind::Question);
    EXPECT_EQ(prompts.last().title, "Potvrda");
    EXPECT_EQ(prompts.last().text, "Da li ste sigurni da želite da učitete backup?\nTrenutna baza će biti zamenjena.\n"
                                   "Pre učitavanja će biti kreiran backup trenutne baze.");
    EXPECT_EQ(bytes_of(t.path()), current);

    const QString text = t.file("notes.db");
    {
        // The inner block closes the file, so its 750 bytes are on disk before the restore reads
        // them.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("not a database\n").repeated(50));
    }
    prompts.files.push_back(text);
    prompts.answers.push_back(true);
    dialog.restore_button()->click();
    EXPECT_EQ(prompts.last().kind, Kind::Critical);
    EXPECT_EQ(prompts.last().title, "Greška");
    EXPECT_EQ(prompts.last().text,
              "Greška pri učitavanju backup-a:\nRestore failed: Izabrana datoteka nije baza ovog programa");
    EXPECT_EQ(bytes_of(t.path()), current);
    EXPECT_FALSE(dialog.restored());
    // A refused file must not close the dialog, so the user can choose another.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The file is judged before the safety copy of the current database is made, so a refused one
    // leaves no copy behind.
    EXPECT_TRUE(QDir(dialog.manager().backup_dir()).entryList({"tarvo_ims_pre_restore_*"}, QDir::Files).isEmpty());

    prompts.files.push_back(backup);
    prompts.answers.push_back(true);
    dialog.restore_button()->click();
    EXPECT_EQ(prompts.last().kind, Kind::Information);
    EXPECT_EQ(prompts.last().title, "Uspeh");
    EXPECT_EQ(prompts.last().text, "Backup je uspešno učitan!\nProgram nastavlja rad sa učitanom bazom.");
    EXPECT_TRUE(dialog.restored());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read through the connection that was open before the restore, so the program goes on with
    // the restored data without being restarted.
    EXPECT_EQ(warehouse_codes(t.db()), QStringList({"W1"}));
    // One copy after four clicks: only the restore that went through made it.
    EXPECT_EQ(QDir(dialog.manager().backup_dir()).entryList({"tarvo_ims_pre_restore_*"}, QDir::Files).size(), 1);
}
