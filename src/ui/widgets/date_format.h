#pragma once
// One way to show a day in every date field, with the whole year (15.12.2026), whatever the
// system's short date format says.

#include <QString>

inline const QString DATE_EDIT_FORMAT = QStringLiteral("dd.MM.yyyy");
