#pragma once
// Picks one stock line (item, warehouse, location, lot, quantity) for a label.

#include "core/printing/label_pdf.h"

#include <QDialog>
#include <optional>

class QTableWidget;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class ItemSelectionDialog : public QDialog {
    Q_OBJECT
public:
    ItemSelectionDialog(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);

    // The chosen line once the dialog was accepted; otherwise none.
    std::optional<tarvo::LabelItem> get_selected_item() const;
    // "Izaberi": takes the current row, refusing a quantity that is not a number.
    void select_item();

    QTableWidget* table() const { return table_; }

private:
    void load_stock();

    tarvo::Database& db_;
    tarvo::Localization& l10n_;
    QTableWidget* table_ = nullptr;
    std::optional<tarvo::LabelItem> selected_;
};
