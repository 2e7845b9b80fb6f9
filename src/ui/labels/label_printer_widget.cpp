/*
 * Keeps a list of label lines in a table, previews their QR codes and writes them to a PDF. The
 * table is the only store: add_line() puts a label item into cells, line_at() reads a row back,
 * and preview and printing both go through it, so they show the same data. Items come from the
 * picker or from a caller of add_line(). Printing builds the whole PDF in memory, reports labels
 * that could not be made, and only then writes the file.
 */
#include "ui/labels/label_printer_widget.h"

#include "ui/widgets/decimal_spin_box.h"

#include "core/base/localization.h"
#include "core/formats/pdf_canvas.h"
#include "core/formats/qr_code.h"
#include "ui/labels/item_selection_dialog.h"
#include "core/base/console.h"
#include "core/db/database.h"
#include "ui/widgets/pdf_viewer.h"
#include "ui/widgets/prompts.h"

#include <QComboBox>
#include <QDialog>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Pixel size of one module and width of the empty border in modules, used for the preview image
// before it is scaled to PREVIEW_SIZE.
constexpr int PREVIEW_MODULE_PX = 10;
constexpr int PREVIEW_QUIET_MODULES = 4;
constexpr int PREVIEW_SIZE = 200;
// Also the column order of the header texts; ACTIONS holds a button widget, not an item.
enum Column { ITEM, WAREHOUSE, LOCATION, LOT, QUANTITY, ACTIONS, COLUMN_COUNT };
// The lot cell keeps the expiry day under this role (shown as its tooltip); it goes on the label.
constexpr int EXPIRY_ROLE = Qt::UserRole + 1;
}  // namespace

// A null l10n selects the shared Serbian texts. The controls are built from top to bottom, and the
// buttons are connected at the end, once choose_item is set.
LabelPrinterWidget::LabelPrinterWidget(tarvo::Database& db, tarvo::Localization* l10n, QWidget* parent)
    : QWidget(parent), db_(db), l10n_(l10n != nullptr ? *l10n : tarvo::serbian_localization())
{
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(text("labels", "Etikete"), this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    layout->addWidget(title);

    auto* kind_group = new QGroupBox(text("label_type", "Tip etikete"), this);
    auto* kind_layout = new QVBoxLayout(kind_group);
    kind_combo_ = new QComboBox(kind_group);
    kind_combo_->addItems({text("label_pallet", "Paleta"), text("label_box", "Kutija"), text("label_bin", "Bin")});
    kind_layout->addWidget(kind_combo_);
    layout->addWidget(kind_group);

    auto* list_group = new QGroupBox(text("label_ui_items_to_print", "Artikli za štampaj"), this);
    auto* list_layout = new QVBoxLayout(list_group);
    table_ = new QTableWidget(0, COLUMN_COUNT, list_group);
    table_->setHorizontalHeaderLabels({text("item", "Artikal"), text("warehouse", "Skladište"),
                                       text("location", "Lokacija"), text("lot", "Lot/Serija"),
                                       text("quantity", "Količina"), text("actions", "Akcije")});
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(ITEM, QHeaderView::Stretch);
    list_layout->addWidget(table_);
    add_button_ = new QPushButton(text("label_ui_add_item", "Dodaj artikal"), list_group);
    list_layout->addWidget(add_button_);
    layout->addWidget(list_group, 1);

    auto* options_group = new QGroupBox(text("label_ui_print_options", "Opcije štampaj"), this);
    auto* options_layout = new QFormLayout(options_group);
    copies_spin_ = new QSpinBox(options_group);
    // At least one copy, so the progress total in print_labels() cannot become zero while the list
    // has lines.
    copies_spin_->setRange(1, 100);
    copies_spin_->setValue(1);
    select_all_on_focus(copies_spin_);
    options_layout->addRow(text("label_ui_copies", "Broj kopija") + QLatin1Char(':'), copies_spin_);
    open_after_check_ = new QCheckBox(text("shell_open_pdf_after_saving", "Otvori PDF posle čuvanja"), options_group);
    // Set before the handler is connected, so showing the stored setting does not write it back.
    open_after_check_->setChecked(pdf_viewer::open_after_saving(db_));
    connect(open_after_check_, &QCheckBox::toggled, this, [this](bool open) {
        try {
            pdf_viewer::set_open_after_saving(db_, open);
        } catch (const tarvo::DatabaseError& error) {
            // A setting that cannot be saved goes to the console only; the box keeps its new state
            // and printing still works.
            tarvo::console_line(QStringLiteral("Error saving the PDF setting: ") + error.message());
        }
    });
    options_layout->addRow(open_after_check_);
    layout->addWidget(options_group);

    auto* actions = new QHBoxLayout();
    preview_button_ = new QPushButton(text("preview", "Pregled"), this);
    print_button_ = new QPushButton(text("print", "Štampaj"), this);
    actions->addWidget(preview_button_);
    actions->addWidget(print_button_);
    layout->addLayout(actions);

    // The picker sits behind a replaceable function, so add_item() can be run with another source
    // of items and no window. An empty result means nothing was chosen.
    choose_item = [this]() -> std::optional<tarvo::LabelItem> {
        ItemSelectionDialog dialog(db_, l10n_, this);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.get_selected_item();
    };

    connect(add_button_, &QPushButton::clicked, this, &LabelPrinterWidget::add_item);
    connect(preview_button_, &QPushButton::clicked, this, &LabelPrinterWidget::preview_labels);
    connect(print_button_, &QPushButton::clicked, this, &LabelPrinterWidget::print_labels);
}

LabelPrinterWidget::~LabelPrinterWidget() = default;

// Looks up a key and passes the Serbian wording along as the second argument. That wording is read
// as UTF-8, which letters such as š and č need.
QString LabelPrinterWidget::text(const char* key, const char* serbian) const
{
    return l10n_.get(QLatin1String(key), QString::fromUtf8(serbian));
}

// Asks choose_item for an item and leaves the list as it is when none comes back.
void LabelPrinterWidget::add_item()
{
    if (const std::optional<tarvo::LabelItem> item = choose_item()) {
        add_line(*item);
    }
}

// Appends one row at the end. Duplicates are not merged: adding the same item twice gives two
// lines and so two sets of labels.
void LabelPrinterWidget::add_line(const tarvo::LabelItem& item)
{
    const tarvo::LabelLine line = tarvo::label_line_from_item(item);
    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, ITEM, new QTableWidgetItem(line.item));
    table_->setItem(row, WAREHOUSE, new QTableWidgetItem(line.warehouse));
    table_->setItem(row, LOCATION, new QTableWidgetItem(line.location));
    auto* lot = new QTableWidgetItem(line.lot);
    // The expiry has no column of its own, so it travels with the lot cell and line_at() reads it
    // back from there.
    lot->setData(EXPIRY_ROLE, line.expiry);
    lot->setToolTip(line.expiry);
    table_->setItem(row, LOT, lot);
    table_->setItem(row, QUANTITY, new QTableWidgetItem(line.quantity));
    auto* remove = new QPushButton(text("delete", "Obriši"), table_);
    // The handler keeps the button and not the row number, because removing an earlier row would
    // shift the numbers of those below it.
    connect(remove, &QPushButton::clicked, this, [this, remove] { remove_line(remove); });
    table_->setCellWidget(row, ACTIONS, remove);
}

// Finds the row by its button at the time of the click. With three rows, after row 0 is gone the
// button once in row 2 is found in row 1. The loop must stop after removeRow(), which changes the
// numbering and discards the button.
void LabelPrinterWidget::remove_line(QPushButton* button)
{
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (table_->cellWidget(row, ACTIONS) == button) {
            table_->removeRow(row);
            return;
        }
    }
}

// The reverse of add_line(): rebuilds a label line from the texts of the row, so a text edited in
// the table is what gets printed. A missing cell gives an empty text.
tarvo::LabelLine LabelPrinterWidget::line_at(int row) const
{
    const auto cell = [this, row](int column) {
        const QTableWidgetItem* item = table_->item(row, column);
        return item != nullptr ? item->text() : QString();
    };
    const QTableWidgetItem* lot = table_->item(row, LOT);
    return {cell(ITEM), cell(WAREHOUSE), cell(LOCATION),
            cell(LOT),  cell(QUANTITY),  lot != nullptr ? lot->data(EXPIRY_ROLE).toString() : QString()};
}

// Collects the lines in table order as copies, independent of later changes to the table.
std::vector<tarvo::LabelLine> LabelPrinterWidget::all_lines() const
{
    std::vector<tarvo::LabelLine> lines;
    for (int row = 0; row < table_->rowCount(); ++row) {
        lines.push_back(line_at(row));
    }
    return lines;
}

// Gives the QR text of one row, made from the same line that printing uses.
QString LabelPrinterWidget::generate_label_data(int row) const
{
    return tarvo::generate_label_data(line_at(row));
}

// Draws at full module size; the preview does the scaling. A text too long for a QR code leaves
// here as QrCodeError.
QPixmap LabelPrinterWidget::generate_qr_code(const QString& text) const
{
    return QPixmap::fromImage(tarvo::qr_image(text, PREVIEW_MODULE_PX, PREVIEW_QUIET_MODULES));
}

// Builds the preview window without running it, so it can be looked at without a modal loop. It
// shows one image and its text for each row; the number of copies plays no part.
QDialog* LabelPrinterWidget::create_preview_dialog()
{
    auto* dialog = new QDialog(this);
    dialog->setWindowTitle(text("preview", "Pregled") + QLatin1Char(' ') + text("labels", "Etikete"));
    dialog->setMinimumSize(800, 600);
    auto* layout = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* content_layout = new QVBoxLayout(content);
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QString payload = generate_label_data(row);
        auto* image = new QLabel(content);
        try {
            // Fast transformation does not blend pixels, so the modules keep hard black and white
            // edges at the smaller size.
            image->setPixmap(generate_qr_code(payload).scaled(PREVIEW_SIZE, PREVIEW_SIZE, Qt::KeepAspectRatio,
                                                              Qt::FastTransformation));
        } catch (const tarvo::QrCodeError& e) {
            // A payload no QR code can hold is shown with the reason instead of an image.
            image->setText(e.message());
        }
        content_layout->addWidget(image);
        content_layout->addWidget(new QLabel(payload, content));
    }
    // Takes up the spare height, so a short list stays together at the top.
    content_layout->addStretch();
    // Hands the finished content to the scroll area, which owns it from here on.
    scroll->setWidget(content);
    layout->addWidget(scroll);
    auto* close = new QPushButton(text("close", "Zatvori"), dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close);
    return dialog;
}

void LabelPrinterWidget::preview_labels()
{
    if (table_->rowCount() == 0) {
        prompts::warning(this, text("warning", "Upozorenje"), text("label_ui_add_one", "Dodajte bar jedan artikal!"));
        return;
    }
    // The dialog also has this widget as its parent. Without the pointer each preview would stay
    // in memory until the widget goes; deleting it here takes it off the parent, so it is not
    // deleted twice.
    std::unique_ptr<QDialog> dialog(create_preview_dialog());
    dialog->exec();
}

// Runs in a fixed order: check the list, ask for the path, build the PDF, report labels left out,
// save, then offer the file for viewing. Leaving early at any step before the save writes nothing.
void LabelPrinterWidget::print_labels()
{
    if (table_->rowCount() == 0) {
        prompts::warning(this, text("warning", "Upozorenje"), text("label_ui_add_one", "Dodajte bar jedan artikal!"));
        return;
    }
    const QString path =
        prompts::save_file_name(this, text("label_ui_save_pdf", "Sačuvaj PDF"), QStringLiteral("etikete.pdf"),
                                text("label_ui_pdf_files", "PDF Files") + QStringLiteral(" (*.pdf)"));
    // The file choice was cancelled.
    if (path.isEmpty()) {
        return;
    }
    try {
        // Lines and copies are read once before the work starts, so the total and the PDF are
        // based on the same figures.
        const std::vector<tarvo::LabelLine> lines = all_lines();
        const int copies = copies_spin_->value();
        // The bar ends at copies times lines: 3 copies of 4 lines give 12.
        QProgressDialog progress(text("label_ui_printing", "Štampa etiketa..."), text("cancel", "Otkaži"), 0,
                                 copies * static_cast<int>(lines.size()), this);
        // With a window-modal dialog setValue() also handles waiting events, which lets a click on
        // cancel arrive while the labels are being made.
        progress.setWindowModality(Qt::WindowModal);
        QStringList left_out;
        // The label type is passed as the text shown in the box, in the current language.
        const QByteArray pdf = tarvo::generate_labels_pdf(
            lines, kind_combo_->currentText(), copies,
            [&progress](int done, int) {
                progress.setValue(done);
                // Returning false tells the generator that the user has cancelled.
                return !progress.wasCanceled();
            },
            &left_out);
        // Closes the progress window before a message box can open over it.
        progress.reset();
        if (!left_out.isEmpty()) {
            // The others are still written; the user learns which labels are missing and why.
            prompts::warning(
                this, text("warning", "Upozorenje"),
                text("label_ui_qr_too_long", "QR kod ne može da primi toliko podataka, etiketa nije napravljena za: %1")
                    .arg(left_out.join(QStringLiteral(", "))));
        }
        // Tested after the warning, so the user still learns the reason when every label was left
        // out.
        if (pdf.isEmpty()) {
            return;  // cancelled, or no label could be made: nothing written
        }
        // Throws on failure like the steps above, so the success message and the viewer are
        // reached only after a completed save.
        tarvo::PdfCanvas::save_bytes(pdf, path);
        prompts::information(this, text("success", "Uspeh"),
                             text("label_ui_saved", "Etikete su sačuvane u: %1").arg(path));
        // Uses the stored setting that the check box writes, not the state of the box itself.
        pdf_viewer::open_if_chosen(db_, path);
    } catch (const tarvo::Error& e) {
        prompts::critical(this, text("error", "Greška"),
                          text("error_printing", "Greška pri štampi") + QStringLiteral(": ") + e.message());
    }
}
