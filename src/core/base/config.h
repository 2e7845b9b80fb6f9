#pragma once
// Constants shared by the whole program: name, version, database location, and the fixed
// code tables (languages, currencies, item types, document types, aging buckets).

#include <QString>
#include <array>

namespace tarvo {

inline const QString APP_NAME = QStringLiteral("TARVO IMS");
inline const QString APP_VERSION = QStringLiteral("1.0.12");
inline const QString DB_NAME = QStringLiteral("tarvo_ims.db");
constexpr int DEAD_STOCK_THRESHOLD = 180;

// The directory that holds the running executable (not the working directory).
QString get_app_dir();
// Full path of the database file beside the executable; computed once.
const QString& DB_PATH();

struct CodeName {
    const char* code;
    const char* name;  // UTF-8
};

// Ordered: the order is the order of the pickers.
extern const std::array<CodeName, 5> LANGUAGES;
extern const std::array<CodeName, 11> CURRENCIES;
extern const std::array<CodeName, 6> ITEM_TYPES;
extern const std::array<CodeName, 5> DOC_TYPES;

struct AgingBucket {
    int from;
    int to;  // NO_UPPER_BOUND for the last, open-ended bucket
};
constexpr int NO_UPPER_BOUND = -1;
// The last bucket starts at 365, the same day on which the fourth ends.
constexpr std::array<AgingBucket, 5> AGING_BUCKETS{{{0, 30}, {31, 90}, {91, 180}, {181, 365}, {365, NO_UPPER_BOUND}}};

}  // namespace tarvo
