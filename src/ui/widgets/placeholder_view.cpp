/*
 * Builds a widget with one bold title label; the stretch added after the label takes the spare
 * height and keeps it at the top.
 */
#include "ui/widgets/placeholder_view.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderView::PlaceholderView(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholder_title"));
    label->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    layout->addWidget(label);
    layout->addStretch();
}
