#pragma once

#include <QDialog>
#include <memory>
#include <vector>

class QTableWidget;
class QTextEdit;

namespace tarvo {
class Database;
class Localization;
struct LoggedDocument;
}  // namespace tarvo

// Read-only view of one document: its header as text and its lines in a table.
class DocumentViewDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the viewer uses a Serbian one of its own.
    DocumentViewDialog(tarvo::Database& db, qint64 doc_id, const QString& doc_type, tarvo::Localization* l10n = nullptr,
                       QWidget* parent = nullptr);
    // A document as the change log keeps it (also after its deletion, which the header says).
    DocumentViewDialog(const tarvo::LoggedDocument& document, tarvo::Localization* l10n = nullptr,
                       QWidget* parent = nullptr);
    ~DocumentViewDialog() override;

    // The stock card of the item on that row of the lines (a document read from the database).
    void open_stock_card(int row);

    QTextEdit* info_text() const { return info_text_; }
    QTableWidget* lines_table() const { return lines_table_; }

private:
    void init_ui();
    void load_document();
    void show_logged(const tarvo::LoggedDocument& document);

    tarvo::Database* db_ = nullptr;  // none for a document from the change log
    qint64 doc_id_;
    QString doc_type_;
    tarvo::Localization& l10n_;

    QTextEdit* info_text_ = nullptr;
    QTableWidget* lines_table_ = nullptr;
    std::vector<qint64> line_items_;  // the item of each row of the lines
};
