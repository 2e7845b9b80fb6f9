#pragma once

#include "core/base/localization.h"
#include "core/counts/inventory_count.h"

#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QTableView;
class CountActionBar;
class CountChooser;
class CountClosingFlow;
class CountLineDetails;
class CountLineTools;
class CountLinesModel;
class CountLinesTable;
namespace tarvo {
class Database;
}

// The inventory count view: the count list, the lines with their counted quantities and
// variances, the details of a line, and the operations of a count (close with correction,
// unlock, delete, export).
class InventoryCountWidget : public QWidget {
    Q_OBJECT
public:
    InventoryCountWidget(tarvo::Database& db, tarvo::Localization& l10n, QWidget* parent = nullptr);
    ~InventoryCountWidget() override;

    // Sets every caption, button, header and list entry again in the current language; the
    // chosen count and line stay as they are.
    void retranslate_ui();

    void load_counts();
    // load_counts, the count chosen staying chosen while it exists.
    void reload_keeping_count();
    void create_new_count();
    void load_count_lines();
    tarvo::LineVariance recalc_count_line(qint64 line_id, std::optional<double> counted_qty);
    void save_counted_qty_from_table(int row, qint64 line_id);
    void add_count_line();
    void edit_count_line(qint64 line_id);
    void delete_count_line(qint64 line_id);
    void calculate_variances();
    void refresh_all_system_qty();
    void on_count_line_selected();
    void create_correction();
    void close_count();
    void unlock_count();
    void delete_count();
    void export_to_excel();

    std::optional<qint64> current_count_id() const { return current_count_id_; }
    bool count_closed() const { return count_closed_; }
    const tarvo::Localization& localization() const { return l10n_; }

    // Modal dialogs run through this; tests replace it to fill a dialog instead of exec().
    using DialogRunner = std::function<int(QDialog&)>;
    void set_dialog_runner(DialogRunner runner) { dialog_runner_ = std::move(runner); }

    QComboBox* count_list() const;
    QLabel* status_label() const;
    QCheckBox* blind_check() const;
    QTableView* lines_table() const;
    CountLinesModel* lines_model() const;
    QWidget* details_content() const;
    QLabel* details_placeholder() const;
    QStringList details_texts() const;
    QPushButton* button(const QString& name) const;
    // The search, the scan field and the totals above the lines.
    CountLineTools* line_tools() const;
    // What a scan of `text` does to the current count (the scan field's Enter).
    void scan_into_count(const QString& text);

signals:
    // A correction was posted or documents were reversed: the documents list and the stock
    // table show old data.
    void stock_changed();

private:
    void init_ui();
    // The shown count, for an action that needs one. Without a count, or (when `closed_key` is
    // given) while the count is closed, the action is refused: a warning with the text of the
    // key, or silence for a null key.
    std::optional<qint64> count_for_action(const char* missing_key, const char* closed_key = nullptr);
    void apply_count_locking_ui();
    void show_no_count();
    void refresh_details_if_shown();
    int run_dialog(QDialog& dialog);

    tarvo::Database& db_;
    tarvo::Localization& l10n_;

    std::optional<qint64> current_count_id_;
    bool count_closed_ = false;
    DialogRunner dialog_runner_;

    CountChooser* chooser_ = nullptr;
    CountLinesTable* lines_ = nullptr;
    CountLineDetails* details_ = nullptr;
    CountActionBar* actions_ = nullptr;
    CountClosingFlow* closing_ = nullptr;
};
