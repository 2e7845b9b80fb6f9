#include "ui/documents/document_view_dialog.h"

#include "core/db/database.h"
#include "core/base/formatting.h"
#include "core/ledger/document_queries.h"
#include "core/base/localization.h"
#include "ui/documents/documents_model.h"
#include "ui/documents/posting_form.h"
#include "ui/widgets/prompts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

DocumentViewDialog::DocumentViewDialog(QWidget* parent, tarvo::Database& db, qint64 doc_id, const QString& doc_type,
                                       tarvo::Localization* l10n)
    : QDialog(parent), db_(db), doc_id_(doc_id), doc_type_(doc_type),
      l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    init_ui();
    load_document();
}

DocumentViewDialog::~DocumentViewDialog() = default;

void DocumentViewDialog::init_ui()
{
    setWindowTitle(l10n_.get(QStringLiteral("view")) + QLatin1Char(' ')
                   + l10n_.get(QStringLiteral("document")).toLower());
    setMinimumSize(800, 600);
    resize(900, 650);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* info_box = new QGroupBox(l10n_.get(QStringLiteral("document_info")), this);
    auto* info_layout = new QVBoxLayout(info_box);
    info_text_ = new QTextEdit(info_box);
    info_text_->setReadOnly(true);
    info_layout->addWidget(info_text_);
    layout->addWidget(info_box);

    auto* lines_box = new QGroupBox(l10n_.get(QStringLiteral("document_lines")), this);
    auto* lines_layout = new QVBoxLayout(lines_box);
    lines_table_ = new QTableWidget(0, 7, lines_box);
    QStringList headers;
    for (const char* key : {"code", "name", "unit", "location", "lot", "quantity", "price"}) {
        headers << l10n_.get(QString::fromLatin1(key));
    }
    lines_table_->setHorizontalHeaderLabels(headers);
    lines_table_->horizontalHeader()->setStretchLastSection(true);
    lines_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines_layout->addWidget(lines_table_);
    layout->addWidget(lines_box);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* close_button = new QPushButton(l10n_.get(QStringLiteral("close")), this);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);
}

void DocumentViewDialog::load_document()
{
    try {
        const std::optional<tarvo::Row> doc = tarvo::get_document(db_, doc_id_);
        if (!doc) {
            prompts::warning(this, l10n_.get(QStringLiteral("error")), l10n_.get(QStringLiteral("doc_not_found")));
            return;
        }
        // One "caption: value" line per field; the type by its name in the window's language.
        const auto field = [this](const char* key, const QString& value) {
            return l10n_.get(QString::fromLatin1(key)) + QStringLiteral(": ") + value + QLatin1Char('\n');
        };
        QString text = QStringLiteral("\n");
        text += field("document_no", doc->text(QStringLiteral("doc_no")));
        text += field("type", DocumentsModel::type_name(doc_type_, l10n_));
        text += field("date", doc->text(QStringLiteral("date")).left(10));
        if (!doc->is_null(QStringLiteral("wh_from_code"))) {
            text += field("doc_from_warehouse", doc->text(QStringLiteral("wh_from_code")) + QStringLiteral(" - ")
                                                    + doc->text(QStringLiteral("wh_from_name")));
        }
        if (!doc->is_null(QStringLiteral("wh_to_code"))) {
            text += field("doc_to_warehouse", doc->text(QStringLiteral("wh_to_code")) + QStringLiteral(" - ")
                                                  + doc->text(QStringLiteral("wh_to_name")));
        }
        if (!doc->text(QStringLiteral("note")).isEmpty()) {
            text += field("note", doc->text(QStringLiteral("note")));
        }
        info_text_->setPlainText(text);

        const tarvo::Rows lines = tarvo::get_document_lines(db_, doc_id_);
        lines_table_->setRowCount(static_cast<int>(lines.size()));
        int row = 0;
        for (const tarvo::Row& line : lines) {
            QString location = line.text(QStringLiteral("loc_to_code"));
            if (location.isEmpty()) {
                location = line.text(QStringLiteral("loc_from_code"));
            }
            const QString cells[] = {
                line.text(QStringLiteral("item_code")),
                line.text(QStringLiteral("item_name")),
                line.text(QStringLiteral("item_uom")),
                location,
                line.text(QStringLiteral("lot")),
                tarvo::format_quantity(line.real(QStringLiteral("qty"))),
                tarvo::format_quantity(line.real(QStringLiteral("unit_price"))),
            };
            for (int column = 0; column < 7; ++column) {
                lines_table_->setItem(row, column, new QTableWidgetItem(cells[column]));
            }
            ++row;
        }
        lines_table_->resizeColumnsToContents();
    } catch (const tarvo::DatabaseError& error) {
        prompts::warning(this, l10n_.get(QStringLiteral("error")),
                         l10n_.get(QStringLiteral("error_loading")) + QStringLiteral(": ") + error.message());
    }
}
