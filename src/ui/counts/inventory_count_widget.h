#pragma once

#include "core/counts/count_correction.h"
#include "core/counts/inventory_count.h"
#include "core/base/localization.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QTableView;
class CountLinesDelegate;
class CountLineTools;
class CountLinesModel;
namespace tarvo {
class Database;
}

// The inventory count view: the count list, the lines with their counted quantities and
// variances, the details of a line, and the operations of a count (close with correction,
// unlock, delete, export).
class InventoryCountWidget : public QWidget {
    Q_OBJECT
public:
    // Without a localization the view keeps a Serbian one of its own.
    InventoryCountWidget(QWidget* parent, tarvo::Database& db, tarvo::Localization* l10n = nullptr);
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

    QComboBox* count_list() const { return count_combo_; }
    QLabel* status_label() const { return status_label_; }
    QCheckBox* blind_check() const { return blind_check_; }
    QTableView* lines_table() const { return lines_view_; }
    CountLinesModel* lines_model() const { return model_; }
    QWidget* details_content() const { return details_content_; }
    QLabel* details_placeholder() const { return details_placeholder_; }
    QStringList details_texts() const;
    QPushButton* button(const QString& name) const;
    // The search, the scan field and the totals above the lines.
    CountLineTools* line_tools() const { return tools_; }
    // What a scan of `text` does to the current count (the scan field's Enter).
    void scan_into_count(const QString& text);

signals:
    // A correction was posted or documents were reversed: the documents list and the stock
    // table show old data.
    void stock_changed();

private:
    enum class CorrectionEnd { Refused, Failed, Nothing, Posted };

    void init_ui();
    // The search, the scans, sorting by a header and Enter/Tab moving down the counted column.
    void connect_line_tools();
    void apply_line_filter();
    void show_count_totals();
    void move_to_next_counted(int row);
    QWidget* create_header();
    QWidget* create_count_details_panel();
    QWidget* create_button_row();
    void apply_count_locking_ui();
    // The status label shows the text of `key` on `color`.
    void set_status(const QString& key, const QString& color);
    // "number - status (date)" of an entry of the count list, from the parts kept with it.
    QString count_entry_text(const QStringList& parts) const;
    void show_no_count();
    void refresh_details_if_shown();
    CorrectionEnd run_correction();
    // Tells the user what a posting did; `closing` when it closed the count as well.
    CorrectionEnd report_correction(const tarvo::CountCorrectionResult& result, bool closing);
    // Every row's line with the value its box shows.
    std::vector<tarvo::CountedLine> table_lines() const;
    int run_dialog(QDialog& dialog);
    QString format_shortfall(const tarvo::CountShortfall& shortfall) const;

    tarvo::Database& db_;
    tarvo::Localization& l10n_;

    std::optional<qint64> current_count_id_;
    bool count_closed_ = false;
    bool correction_in_progress_ = false;
    DialogRunner dialog_runner_;
    QString status_key_;

    QLabel* title_label_ = nullptr;
    QLabel* count_caption_ = nullptr;
    QComboBox* count_combo_ = nullptr;
    QLabel* status_label_ = nullptr;
    QCheckBox* blind_check_ = nullptr;
    QPushButton* new_count_button_ = nullptr;
    QTableView* lines_view_ = nullptr;
    CountLinesModel* model_ = nullptr;
    CountLinesDelegate* delegate_ = nullptr;
    CountLineTools* tools_ = nullptr;
    QLabel* details_title_ = nullptr;
    QLabel* details_placeholder_ = nullptr;
    QWidget* details_content_ = nullptr;
    QLabel* detail_item_ = nullptr;
    QLabel* detail_system_ = nullptr;
    QLabel* detail_counted_ = nullptr;
    QLabel* detail_variance_ = nullptr;
    QLabel* detail_value_ = nullptr;

    QPushButton* add_line_button_ = nullptr;
    QPushButton* calculate_button_ = nullptr;
    QPushButton* refresh_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QPushButton* correction_button_ = nullptr;
    QPushButton* unlock_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPushButton* export_button_ = nullptr;
};
