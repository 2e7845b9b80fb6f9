#pragma once

#include <QWidget>

// Stands in for a view that is not built yet: shows its title only.
class PlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderView(const QString& title, QWidget* parent = nullptr);
};
