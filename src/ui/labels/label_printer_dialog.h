#pragma once
// The label window: one label list and a close button.

#include "core/printing/label_pdf.h"

#include <QDialog>
#include <optional>

class LabelPrinterWidget;

namespace tarvo {
class Database;
class Localization;
}  // namespace tarvo

class LabelPrinterDialog : public QDialog {
    Q_OBJECT
public:
    // With an item the list starts with that one line.
    LabelPrinterDialog(tarvo::Database& db, const std::optional<tarvo::LabelItem>& item = std::nullopt,
                       tarvo::Localization* l10n = nullptr, QWidget* parent = nullptr);

    LabelPrinterWidget* widget() const { return widget_; }

private:
    LabelPrinterWidget* widget_ = nullptr;
};
