#pragma once
// The form of one warehouse: new (no id) or an existing one.

#include "core/base/localization.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarvo {
class Database;
}

class WarehouseDialog : public QDialog {
    Q_OBJECT
public:
    // Without a localization the form uses a Serbian one of its own.
    WarehouseDialog(tarvo::Database& db, std::optional<qint64> wh_id = std::nullopt,
                    tarvo::Localization* l10n = nullptr, QWidget* parent = nullptr);
    ~WarehouseDialog() override;

    void load_warehouse();
    void save_warehouse();

    QLineEdit* code_input() const { return code_input_; }
    QLineEdit* name_input() const { return name_input_; }
    QPlainTextEdit* address_input() const { return address_input_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

private:
    tarvo::Database& db_;
    std::optional<qint64> wh_id_;
    tarvo::Localization& l10n_;

    QLineEdit* code_input_ = nullptr;
    QLineEdit* name_input_ = nullptr;
    QPlainTextEdit* address_input_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};
