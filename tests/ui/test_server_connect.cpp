// Connecting the window to a server from its settings: what is typed, tested and remembered
// (never the password), a server that does not answer, and the way back to the own file.

#include "core/base/localization.h"
#include "core/db/remembered_database.h"
#include "scripted_prompts.h"
#include "temp_database.h"
#include "typing.h"
#include "ui/shell/main_window.h"
#include "ui/shell/server_connect_dialog.h"
#include "ui/shell/settings_view.h"
#include "ui/shell/startup.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so a caller that
// looks for absent text should first establish that something was stored.
QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The test server's address with a password added, as a user might type it.
QString server_with_password()
{
    QString location = test_server();
    const int scheme = location.indexOf("://") + 3;
    const int at = location.indexOf('@', scheme);
    const int end = location.indexOf(QRegularExpression("[/?]"), scheme);
    // An @ after the first slash or question mark belongs to the path or the parameters and does
    // not end a user name. A negative end means the address has neither, so any @ found counts.
    if (at >= 0 && (end < 0 || at < end)) {
        return location.insert(at, ":tajna");
    }
    return location.insert(scheme, qEnvironmentVariable("PGUSER", "tarvo") + ":tajna@");
}

class ServerConnect : public ::testing::Test {
protected:
    // Each call replaces the previous dialog but keeps the same store and the same own file, so a
    // second opening sees what the first one remembered.
    void open_dialog(const QString& open_location)
    {
        dialog_ = std::make_unique<ServerConnectDialog>(l10n_, open_location, dir_.filePath("own.db"), store_);
        typing::show_active(dialog_.get());
    }
    // The old text is selected first so that the keys replace the address the dialog opened with
    // instead of being added to it.
    void type_address(const QString& text)
    {
        dialog_->uri_edit()->setFocus();
        dialog_->uri_edit()->selectAll();
        typing::keys(text);
    }

    // Members are initialised in the order they are declared: the directory must come before the
    // store path built from it. The dialog stands last so that it is destroyed first, while the
    // localization and the prompts still exist.
    QTemporaryDir dir_;
    QString store_ = dir_.filePath("connection.ini");
    tarvo::Localization l10n_{QStringLiteral("sr")};
    ScriptedPrompts prompts_;
    std::unique_ptr<ServerConnectDialog> dialog_;
};

}  // namespace

TEST_F(ServerConnect, AnAddressThatIsNoServerOrDoesNotAnswerIsNotRemembered)
{
    // The first two texts are turned down with a warning because they name no server. The third is
    // a well-formed address whose socket directory does not exist, so the connection fails without
    // a network, and connect_timeout=2 bounds the wait.
    const struct {
        const char* typed;
        prompts::Kind kind;
        const char* text_starts;
    } cases[] = {
        {"", prompts::Kind::Warning, "Upišite adresu serverske baze"},
        {"/home/ana/tarvo_ims.db", prompts::Kind::Warning, "Upišite adresu serverske baze"},
        {"postgresql://ana:tajna@/nema?host=/nonexistent/socket&connect_timeout=2", prompts::Kind::Critical,
         "Veza sa serverom ne radi:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        open_dialog(dir_.filePath("tarvo_ims.db"));
        type_address(QString::fromUtf8(c.typed));
        // Testing and connecting must refuse the same address in the same way. The list of seen
        // boxes is emptied before each click, so exactly one box is expected from each button.
        for (QPushButton* button : {dialog_->test_button(), dialog_->connect_button()}) {
            prompts_.seen.clear();
            button->click();
            ASSERT_EQ(prompts_.seen.size(), 1u) << prompts_.texts().join("\n").toStdString();
            EXPECT_EQ(prompts_.last().kind, c.kind);
            EXPECT_TRUE(prompts_.last().text.startsWith(QString::fromUtf8(c.text_starts)))
                << prompts_.last().text.toStdString();
            EXPECT_FALSE(prompts_.last().text.contains("tajna")) << prompts_.last().text.toStdString();
            EXPECT_FALSE(prompts_.last().informative.contains("tajna"));
        }
        // Even after the connect button the dialog is not accepted, offers no location and has not
        // so much as created the store file.
        EXPECT_EQ(dialog_->result(), QDialog::Rejected);
        EXPECT_TRUE(dialog_->chosen_location().isEmpty());
        EXPECT_FALSE(QFile::exists(store_));
    }
}

TEST_F(ServerConnect, AServerThatAnswersIsRememberedWithoutItsPassword)
{
    if (!testing_on_server()) {
        GTEST_SKIP() << "no test server (TARVO_TEST_SERVER)";
    }
    open_dialog(dir_.filePath("tarvo_ims.db"));
    EXPECT_FALSE(dialog_->use_file_button()->isEnabled()) << "nothing to go back from";
    const QString typed = server_with_password();
    type_address(typed);
    EXPECT_EQ(dialog_->uri_edit()->text(), typed);

    // The boxes are not cleared between the two clicks, so the counts run on: one after testing,
    // two after connecting. The second box is the note about the password, so a successful
    // connection adds no other.
    dialog_->test_button()->click();
    ASSERT_EQ(prompts_.seen.size(), 1u) << prompts_.texts().join("\n").toStdString();
    EXPECT_EQ(prompts_.last().kind, prompts::Kind::Information);
    EXPECT_TRUE(prompts_.last().text.startsWith("Veza radi: prijavljeni ste kao "))
        << prompts_.last().text.toStdString();

    dialog_->connect_button()->click();
    ASSERT_EQ(prompts_.seen.size(), 2u) << prompts_.texts().join("\n").toStdString();
    EXPECT_EQ(prompts_.last().text, "Lozinka iz adrese je upotrebljena samo za ovu vezu i nije zapamćena.");
    EXPECT_TRUE(prompts_.last().informative.contains(".pgpass"));
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(dialog_->chosen_location(), typed);
    EXPECT_EQ(tarvo::remembered_database(store_), QString(typed).remove(":tajna"));
    // The raw bytes are searched as well, since reading the address back would not show a password
    // left elsewhere in the file.
    EXPECT_FALSE(bytes_of(store_).contains("tajna")) << bytes_of(store_).constData();

    // Opened again from a server, it offers the way back to the file.
    open_dialog(test_server());
    EXPECT_EQ(dialog_->uri_edit()->text(), test_server());
    EXPECT_TRUE(dialog_->use_file_button()->isEnabled());
    // Going back does two things: it chooses the own file's path given to the dialog's
    // constructor, and it empties the store.
    dialog_->use_file_button()->click();
    EXPECT_EQ(dialog_->chosen_location(), dir_.filePath("own.db"));
    EXPECT_TRUE(tarvo::remembered_database(store_).isEmpty());
}

// From the settings view: a remembered server is forgotten and the window goes back to its own
// file, building every view on it; the status bar names the file.
TEST_F(ServerConnect, TheWindowGoesBackToItsOwnFileFromTheSettings)
{
    TARVO_SQLITE_ONLY();
    TempDatabase first;
    TempDatabase own;
    // This warehouse marks the own database, so that a query at the end can tell which file the
    // window really reads.
    own.add_warehouse("W-OWN", "Sopstveno");
    own.db().close();
    // Nothing connects to this address; it only has to be in the store for the dialog to show it
    // and to have something to forget.
    tarvo::remember_database("postgresql://ana@server/magacin", store_);

    MainWindow window(first.path());
    window.set_database_choice(own.path(), store_);
    EXPECT_TRUE(window.database_status()->text().endsWith(first.path()));
    EXPECT_EQ(window.windowTitle(), tarvo::APP_NAME + " v" + tarvo::APP_VERSION);
    EXPECT_TRUE(window.settings_view()->database_label()->text().endsWith(first.path()));
    bool shown = false;
    // The runner stands in for the user: it gets the dialog the window would show, presses the
    // button and returns the result the window acts on. The cast to a reference throws if some
    // other dialog arrives.
    window.set_dialog_runner([&](QDialog& dialog) {
        auto& connect = dynamic_cast<ServerConnectDialog&>(dialog);
        shown = true;
        // The window has a file open here, yet the dialog shows the remembered server, so the
        // address comes from the store and not from the open database.
        EXPECT_EQ(connect.uri_edit()->text(), "postgresql://ana@server/magacin");
        EXPECT_TRUE(connect.use_file_button()->isEnabled());
        connect.use_file_button()->click();
        return connect.result();
    });
    window.settings_view()->server_button()->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompts_.seen.empty()) << prompts_.texts().join("\n").toStdString();
    EXPECT_EQ(window.database().path(), own.path());
    EXPECT_TRUE(tarvo::remembered_database(store_).isEmpty());
    EXPECT_TRUE(window.database_status()->text().endsWith(own.path()));
    EXPECT_TRUE(window.settings_view()->database_label()->text().endsWith(own.path()));
    // Paths and labels could change without the connection; finding W-OWN shows that the window's
    // queries now go to the own file.
    EXPECT_EQ(window.database().execute_query("SELECT code FROM warehouses").front().text("code"), "W-OWN");
    typing::settle();  // the views of the first file go, then its connection
}

// A remembered server out of reach at start is named in a box without its password, and the own
// file opens instead.
TEST_F(ServerConnect, ARememberedServerOutOfReachLeavesTheOwnFile)
{
    TARVO_SQLITE_ONLY();
    // Nothing has created this file yet in the fresh directory, so opening the window has to make
    // the database too.
    const QString own = dir_.filePath("own.db");
    const std::unique_ptr<MainWindow> window =
        open_main_window("postgresql://ana:tajna@/nema?host=/nonexistent/socket&connect_timeout=2", own);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->database().path(), own);
    ASSERT_EQ(prompts_.seen.size(), 1u) << prompts_.texts().join("\n").toStdString();
    EXPECT_EQ(prompts_.last().kind, prompts::Kind::Warning);
    // The address is shown without its password but with its host parameter, so the user can still
    // recognise it. Only the start and the end of the text are compared, which leaves the wording
    // between them free.
    EXPECT_TRUE(prompts_.last().text.startsWith(
        "Zapamćena serverska baza se ne može otvoriti:\npostgresql://ana@/nema?host=/nonexistent/socket"))
        << prompts_.last().text.toStdString();
    EXPECT_TRUE(prompts_.last().text.endsWith("\n\nOtvara se lokalna datoteka."));
    EXPECT_FALSE(prompts_.last().text.contains("tajna"));
}
