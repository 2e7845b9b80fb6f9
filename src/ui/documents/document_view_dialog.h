#pragma once

#include <QDialog>
#include <memory>

class QTableWidget;
class QTextEdit;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

// Read-only view of one document: its header as text and its lines in a table.
class DocumentViewDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the viewer uses a Serbian one of its own.
    DocumentViewDialog(QWidget* parent, tarvo::Database& db, qint64 doc_id, const QString& doc_type,
                       tarvo::Localization* l10n = nullptr);
    ~DocumentViewDialog() override;

    QTextEdit* info_text() const { return info_text_; }
    QTableWidget* lines_table() const { return lines_table_; }

private:
    void init_ui();
    void load_document();

    tarvo::Database& db_;
    qint64 doc_id_;
    QString doc_type_;
    tarvo::Localization& l10n_;

    QTextEdit* info_text_ = nullptr;
    QTableWidget* lines_table_ = nullptr;
};
