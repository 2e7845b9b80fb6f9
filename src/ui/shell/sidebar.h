#pragma once
// The navigation sidebar: the program's name, one button per view in a fixed order, and the
// About button at its foot. It only says what was chosen; the window shows it.

#include <QMap>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class QPushButton;

namespace tarvo {
class Localization;
}

class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(const tarvo::Localization& l10n, QWidget* parent = nullptr);

    // View keys and their stack indices, in sidebar order.
    static const std::vector<std::pair<QString, int>>& view_indices();

    QPushButton* button(const QString& view_key) const { return buttons_.value(view_key); }
    // Marks the button of the view shown.
    void mark_current(const QString& view_key);
    void retranslate_ui();

signals:
    void view_chosen(const QString& view_key);
    void about_requested();

private:
    QString navigation_text(const QString& view_key) const;

    const tarvo::Localization& l10n_;
    QMap<QString, QPushButton*> buttons_;
    QPushButton* about_ = nullptr;
};
