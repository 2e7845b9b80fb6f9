#pragma once
// The head of the count view: its title, the list of counts to choose from, the chosen count's
// status and mode, and the button that opens a new count.

#include "core/counts/inventory_count.h"

#include <QWidget>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
namespace tarvo {
class Localization;
}

class CountChooser : public QWidget {
    Q_OBJECT
public:
    // Texts follow `l10n`, which must outlive the chooser.
    explicit CountChooser(const tarvo::Localization& l10n, QWidget* parent = nullptr);

    void retranslate();
    // Lists these counts after "choose a count", which is chosen; tells nobody.
    void set_counts(const std::vector<tarvo::CountSummary>& counts);
    // Chooses this count (the first entry when it is not listed), as a user would.
    void choose(qint64 count_id);
    std::optional<qint64> chosen() const;

    // No count chosen: the grey status, the mode unknown.
    void show_no_count();
    void show_status(bool open);
    // The chosen count's mode; shown only, it is chosen when the count is created.
    void show_mode(bool blind);

    QComboBox* count_list() const { return combo_; }
    QLabel* status_label() const { return status_; }
    QCheckBox* blind_check() const { return blind_; }
    QPushButton* new_count_button() const { return new_count_; }

signals:
    void chosen_changed();
    void new_count_requested();

private:
    void set_status(const QString& key, const QString& color);
    // "number - status (date)" of an entry of the list, from the parts kept with it.
    QString entry_text(const QStringList& parts) const;

    const tarvo::Localization& l10n_;
    QString status_key_;
    QLabel* title_ = nullptr;
    QLabel* caption_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLabel* status_ = nullptr;
    QCheckBox* blind_ = nullptr;
    QPushButton* new_count_ = nullptr;
};
