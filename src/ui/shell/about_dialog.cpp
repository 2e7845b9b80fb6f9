/*
 * Builds a two-page dialog: program name, version, database location and backup folder on the
 * first page, the help text on the second. All texts are fetched once in the constructor, so a
 * later change of language does not reach an open dialog. The remaining methods read the two
 * labels back or bring the help page to the front.
 */
#include "ui/shell/about_dialog.h"

#include "core/base/config.h"
#include "core/base/localization.h"
#include "core/storage/server_location.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

AboutDialog::AboutDialog(const tarvo::Localization& l10n, const QString& db_path, const QString& backup_dir,
                         QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(l10n.get(QStringLiteral("about")) + QStringLiteral(" - ") + tarvo::APP_NAME);
    auto* outer = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    outer->addWidget(pages_);
    auto* about_page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(about_page);
    auto* title = new QLabel(tarvo::APP_NAME, this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(l10n.get(QStringLiteral("app_title")), this));

    // Both parts are escaped because the label renders HTML: a folder named A&B becomes A&amp;B in
    // the markup and shows as A&B. Passing both to one arg() call also keeps a "%2" inside the
    // name from being replaced by the value.
    const auto row = [](const QString& name, const QString& value) {
        return QStringLiteral("<b>%1:</b> %2<br>").arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    };
    text_label_ = new QLabel(this);
    text_label_->setTextFormat(Qt::RichText);
    text_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_label_->setWordWrap(true);
    text_label_->setText(row(l10n.get(QStringLiteral("version")), tarvo::APP_VERSION)
                         + row(l10n.get(QStringLiteral("database_file")), tarvo::shown_location(db_path))
                         + row(l10n.get(QStringLiteral("backup_folder")), QDir::toNativeSeparators(backup_dir)));
    layout->addWidget(text_label_);
    layout->addStretch();
    pages_->addTab(about_page, l10n.get(QStringLiteral("about")));

    // The label itself is the tab page, which is why show_help can select it directly.
    help_label_ = new QLabel(l10n.get(QStringLiteral("help_text")), pages_);
    help_label_->setWordWrap(true);
    help_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    help_label_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    help_label_->setMargin(8);
    pages_->addTab(help_label_, l10n.get(QStringLiteral("help_shortcuts")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so a click arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    setMinimumWidth(420);
}

QString AboutDialog::help_text() const
{
    return help_label_->text();
}

void AboutDialog::show_help()
{
    pages_->setCurrentWidget(help_label_);
}

// Returns the HTML source with its tags and escapes, not the text as displayed.
QString AboutDialog::text() const
{
    return text_label_->text();
}
