#pragma once
// Connecting the window to a database on a server: its address (a libpq URI), a test of the
// connection, and the choice remembered for the next start without its password (which belongs
// in .pgpass); or the way back to the program's own file.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace tarvo {
class DatabaseError;
class Localization;
}  // namespace tarvo

class ServerConnectDialog : public QDialog {
    Q_OBJECT
public:
    // `open_location` is the database the window has open; `own_file` the file it opens without a
    // server; `store` where the choice is remembered.
    ServerConnectDialog(const tarvo::Localization& l10n, const QString& open_location, const QString& own_file,
                        const QString& store, QWidget* parent = nullptr);

    // After acceptance: the database to open now (a server's URI as typed, for this session, or
    // the own file).
    const QString& chosen_location() const { return chosen_; }

    QLineEdit* uri_edit() const { return uri_edit_; }
    QPushButton* test_button() const { return test_button_; }
    QPushButton* connect_button() const { return connect_button_; }
    QPushButton* use_file_button() const { return use_file_button_; }

    void test_connection();
    void connect_to_server();
    void use_own_file();

private:
    // The typed address when it names a server; otherwise says what to type and returns nothing.
    QString typed_server();
    void report_unreachable(const tarvo::DatabaseError& error);

    const tarvo::Localization& l10n_;
    QString own_file_;
    QString store_;
    QString chosen_;
    QLineEdit* uri_edit_ = nullptr;
    QPushButton* test_button_ = nullptr;
    QPushButton* connect_button_ = nullptr;
    QPushButton* use_file_button_ = nullptr;
};
