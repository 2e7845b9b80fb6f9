/*
 * Fills an empty database with a year of stock movements for show. load_demo_data opens the
 * transaction, checks for emptiness and runs DemoBuilder::build, which creates the master data,
 * posts receipts, issues and transfers, and then makes two counts. Warehouses and items are
 * addressed by their position in WAREHOUSES and ITEMS, so the id vectors filled first must keep
 * the order of those arrays. The random choices share one generator, random_, so adding, dropping
 * or moving a draw changes the data after it. Issues read the stock left by earlier postings, so
 * the order of posting matters as well.
 */
#include "core/demo/demo_data.h"

#include "core/counts/count_correction.h"
#include "core/counts/inventory_count.h"
#include "core/db/database.h"
#include "core/ledger/document_numbers.h"
#include "core/ledger/master_data.h"
#include "core/ledger/posting.h"

#include <QDateTime>
#include <random>
#include <vector>

namespace tarvo {

namespace {

struct DemoWarehouse {
    const char* code;
    const char* name;
    const char* address;
};
// The position is the wh_index used below: 0 is the main warehouse, 1 and 2 are the branches that
// transfers go to. Reordering the rows changes which of them gets which receipts and counts.
const DemoWarehouse WAREHOUSES[] = {
    {"GL", "Glavno skladište Beograd", "Autoput za Zagreb 22, Beograd"},
    {"NS", "Skladište Novi Sad", "Industrijska zona Sever 7, Novi Sad"},
    {"NI", "Magacin Niš", "Bulevar 12. februar 85, Niš"},
};

struct DemoItem {
    const char* code;
    const char* name;
    const char* type;
    const char* uom;
    bool pallet;
    bool bulk;
    // The maximum is derived from this as ten times the value, so zero gives zero for both.
    double min_qty;
    double price;     // typical purchase price in RSD
    double lot_size;  // typical quantity of one receipt
    bool lots;        // received in lots
};
// post_year picks items by position: 0 to 19 take part in the regular traffic, 20 and 21 are the
// fixed assets, and the last row is the dead stock. A row inserted in the middle shifts these, so
// the index lists in post_year must change with it. Index 22 is in none of those lists and so
// exists without stock.
const DemoItem ITEMS[] = {
    {"MAT-001", "Čelični lim 2 mm", "MAT", "kg", true, false, 500, 145, 1200, false},
    {"MAT-002", "Aluminijumski profil 40x40", "MAT", "m", false, false, 200, 620, 400, false},
    {"MAT-003", "Vijak M8x40 pocinkovani", "MAT", "kom", false, true, 2000, 6.5, 5000, false},
    {"MAT-004", "Matica M8", "MAT", "kom", false, true, 2000, 2.2, 8000, false},
    {"MAT-005", "Podloška 8 mm", "MAT", "kom", false, true, 1000, 1.1, 8000, false},
    {"MAT-006", "Boja RAL 5010, plava", "MAT", "l", true, false, 60, 890, 120, true},
    {"MAT-007", "Zaštitna folija 50 cm", "MAT", "rolna", false, false, 20, 1350, 40, false},
    {"MAT-008", "Drvena paleta EUR", "MAT", "kom", true, false, 30, 1900, 60, false},
    {"PP-001", "Kućište ormana, nefarbano", "PP", "kom", true, false, 10, 5400, 40, true},
    {"PP-002", "Vrata ormana, nefarbana", "PP", "kom", false, false, 10, 2100, 40, true},
    {"FG-001", "Razvodni orman RO-12", "FG", "kom", true, false, 5, 18900, 20, true},
    {"FG-002", "Razvodni orman RO-24", "FG", "kom", true, false, 5, 27500, 12, true},
    {"FG-003", "Nosač kablova NK-300", "FG", "kom", false, false, 50, 1450, 150, true},
    {"FG-004", "Kablovska polica 2 m", "FG", "kom", false, false, 40, 2300, 100, true},
    {"TR-001", "Sijalica LED 12 W", "TR", "kom", false, false, 100, 240, 400, false},
    {"TR-002", "Produžni kabl 5 m", "TR", "kom", false, false, 20, 990, 60, false},
    {"TR-003", "Radne rukavice", "TR", "par", false, true, 50, 310, 200, false},
    {"TOOL-001", "Akumulatorska bušilica 18 V", "TOOL", "kom", false, false, 2, 14500, 4, false},
    {"TOOL-002", "Set burgija HSS 1-10 mm", "TOOL", "set", false, false, 3, 3200, 8, false},
    {"TOOL-003", "Merna traka 5 m", "TOOL", "kom", false, false, 5, 650, 20, false},
    {"OS-001", "Viljuškar Linde H25", "OS", "kom", false, false, 0, 2850000, 1, false},
    {"OS-002", "Paletni regal 3 m", "OS", "kom", false, false, 0, 42000, 6, false},
    {"MAT-009", "Izolaciona traka crna", "MAT", "kom", false, false, 100, 95, 300, false},
    {"FG-005", "Orman za alat OA-1 (stari model)", "FG", "kom", true, false, 0, 16400, 8, true},
};

// With the present 24 rows DEAD_ITEM is 23. It follows the last row, so an item appended after the
// old cabinet would take over its part.
constexpr int ITEM_COUNT = static_cast<int>(sizeof(ITEMS) / sizeof(ITEMS[0]));
// The old cabinet model: received once, long ago, never sold: the dead stock of the sample.
constexpr int DEAD_ITEM = ITEM_COUNT - 1;

// place_of fills in the location each time, but an empty loc_id is allowed for, and open_lots
// turns it into NULL.
struct Place {
    qint64 wh_id;
    std::optional<qint64> loc_id;
};

// Documents are dated at midnight. The time of day that number() makes up goes to the document
// number, not into this text.
QString day_text(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
}

// Meant for a single build() per object: the id vectors and summary_ only grow, so a second call
// would append to them. It opens no transaction itself and relies on the caller's.
class DemoBuilder {
public:
    DemoBuilder(Database& db, const QDate& today)
        : db_(db), today_(today), random_(static_cast<unsigned>(today.toJulianDay()))
    {
    }

    // Posting needs the ids of the master data, and the counts are created against the stock that
    // the year leaves, so the three steps cannot change places.
    DemoSummary build()
    {
        create_master_data();
        post_year();
        create_counts();
        return summary_;
    }

private:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    // Gives an index from 0 to count - 1, so count must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    // minute_ carries over from document to document, whatever their day. Each call moves it on by
    // 7 to 46 minutes and wraps at 540, so the time stays between 07:00:00 and 15:59:59: 530 plus
    // 20 makes 550, which becomes 10 and so 07:10. After a wrap a time can come up again on the
    // same day, which is why the number goes through generate_unique_document_number.
    QString number(const QString& form_prefix, const QString& doc_type, const QDate& day)
    {
        // Working hours, one document after another.
        minute_ = (minute_ + 7 + pick(40)) % (9 * 60);
        const QDateTime at(day, QTime(7, 0).addSecs(minute_ * 60 + pick(60)));
        return generate_unique_document_number(db_, doc_type, form_document_number(form_prefix, at), at);
    }

    // Ids are appended one per row in the order of the arrays; the posting methods count on this
    // when they use an array index on warehouses_, locations_ and items_.
    void create_master_data()
    {
        for (const DemoWarehouse& w : WAREHOUSES) {
            WarehouseRecord record;
            record.code = QString::fromUtf8(w.code);
            record.name = QString::fromUtf8(w.name);
            record.address = QString::fromUtf8(w.address);
            const qint64 wh_id = save_warehouse(db_, record);
            warehouses_.push_back(wh_id);
            ++summary_.warehouses;
            // Two zones of racks, three levels each.
            std::vector<qint64> places;
            for (const char* zone : {"A", "B"}) {
                for (int row = 1; row <= 3; ++row) {
                    LocationRecord location;
                    location.wh_id = wh_id;
                    // Pads the row to two digits, giving A-01 to A-03 and B-01 to B-03.
                    location.code =
                        QStringLiteral("%1-%2").arg(QString::fromLatin1(zone)).arg(row, 2, 10, QLatin1Char('0'));
                    location.zone = QString::fromLatin1(zone);
                    location.row = QString::number(row);
                    // Rows 1, 2 and 3 get levels 2, 3 and 1.
                    location.level = QString::number(1 + (row % 3));
                    places.push_back(save_location(db_, location));
                    ++summary_.locations;
                }
            }
            locations_.push_back(places);
        }
        for (const DemoItem& i : ITEMS) {
            ItemRecord item;
            item.code = QString::fromUtf8(i.code);
            item.name = QString::fromUtf8(i.name);
            item.type = QString::fromLatin1(i.type);
            item.uom = QString::fromUtf8(i.uom);
            item.pallet = i.pallet;
            item.bulk = i.bulk;
            item.min_qty = i.min_qty;
            item.max_qty = i.min_qty * 10;
            // Built from type and code, so both must be set before this line.
            item.barcode = generate_barcode(item.type, item.code);
            items_.push_back(save_item(db_, item));
            ++summary_.items;
        }
    }

    // The remainder spreads the items over the six locations: index 8 gives place 2, which is
    // A-03, in each warehouse. Receipts, issues and transfers all ask here, so an issue looks
    // where the receipt put the goods.
    Place place_of(int item_index, int wh_index) const
    {
        // Each item keeps to one rack per warehouse, as a tidy store does.
        const std::vector<qint64>& places = locations_.at(static_cast<std::size_t>(wh_index));
        return {warehouses_.at(static_cast<std::size_t>(wh_index)),
                places.at(static_cast<std::size_t>(item_index) % places.size())};
    }

    // The lot is the year and month of receipt, so receipts of one item in the same month share a
    // lot. An item without lots gives a null QVariant, not an empty text.
    QVariant lot_for(int item_index, const QDate& day) const
    {
        if (!ITEMS[item_index].lots) {
            return QVariant();
        }
        return QStringLiteral("L%1-%2").arg(day.year()).arg(day.month(), 2, 10, QLatin1Char('0'));
    }

    void post_receipt(int wh_index, const QDate& day, const std::vector<int>& item_indexes)
    {
        // One entry per location, as the form takes one location.
        for (int item_index : item_indexes) {
            const DemoItem& item = ITEMS[item_index];
            const Place place = place_of(item_index, wh_index);
            EntryRequest request;
            request.head.doc_no = number(QStringLiteral("UL-"), QStringLiteral("ENTRY"), day);
            request.head.date = day_text(day);
            request.head.note = QStringLiteral("Prijem od dobavljača");
            request.wh_to = place.wh_id;
            request.loc_to = place.loc_id;
            EntryLine line;
            line.item_id = items_.at(static_cast<std::size_t>(item_index));
            // Whole units, and at least 1, so that a small lot size cannot give an empty receipt.
            // A lot size of 4 gives 2 to 5.
            line.qty = std::max(1.0, std::round(item.lot_size * uniform(0.6, 1.3)));
            // Varies the price by up to 8 percent either way and rounds it to hundredths: 145
            // gives 133.40 to 156.60.
            line.unit_price = std::round(item.price * uniform(0.92, 1.08) * 100) / 100;
            // A few imported materials are bought in euros.
            line.currency = (item_index % 7 == 1) ? QStringLiteral("EUR") : QStringLiteral("RSD");
            // True for indexes 1, 8, 15 and 22. The RSD price is converted and rounded again: 620
            // divided by 117 gives 5.30.
            if (line.currency == QLatin1String("EUR")) {
                line.unit_price = std::round(line.unit_price / 117.0 * 100) / 100;
            }
            line.lot = lot_for(item_index, day);
            // Only MAT-006 meets both conditions, as the other items with lots are of type PP or
            // FG.
            if (item.lots && item.type == QLatin1String("MAT")) {
                line.expiry_date = day_text(day.addYears(2));
            }
            request.lines.push_back(line);
            post_entry(db_, request);
            ++summary_.documents;
        }
    }

    // Takes a share of what lies at the item's place, oldest lot first.
    void post_issue(int wh_index, const QDate& day, int item_index, double share, int to_wh_index)
    {
        const Place place = place_of(item_index, wh_index);
        const qint64 item_id = items_.at(static_cast<std::size_t>(item_index));
        const std::vector<QVariant> lots = open_lots(item_id, place);
        // Leaves before a document number is drawn or summary_ is raised, so an item that is out
        // of stock leaves no trace.
        if (lots.empty()) {
            return;
        }
        const QString lot = lots.front().toString();
        // The stock of the oldest lot alone, so one issue does not reach into a second lot.
        const double available = place_stock_quantity(db_, item_id, place.wh_id, place.loc_id, lot);
        // Rounded down to whole units: 40 at a share of 0.3 gives 12, while 3 gives 0 and posts
        // nothing. The shares passed in are below 1, so the issue stays within what is available.
        const double qty = std::floor(available * share);
        if (qty < 1) {
            return;
        }
        IssueLine line;
        line.item_id = item_id;
        line.qty = qty;
        // Hands on the value as it was read from the layers, so a null lot stays null; the text
        // form above serves only the quantity lookup.
        line.lot = lots.front();
        // A negative index means there is no target and makes an exit. Any other is a position in
        // WAREHOUSES, and the goods go to the item's own rack there.
        if (to_wh_index < 0) {
            ExitRequest request;
            request.head.doc_no = number(QStringLiteral("IZ-"), QStringLiteral("EXIT"), day);
            request.head.date = day_text(day);
            request.head.note = QStringLiteral("Izdavanje za proizvodnju");
            request.wh_from = place.wh_id;
            request.loc_from = place.loc_id;
            request.lines.push_back(line);
            post_exit(db_, request);
        } else {
            const Place target = place_of(item_index, to_wh_index);
            TransferRequest request;
            request.head.doc_no = number(QStringLiteral("TR-"), QStringLiteral("TRANSFER"), day);
            request.head.date = day_text(day);
            request.head.note = QStringLiteral("Dopuna skladišta");
            request.wh_from = place.wh_id;
            request.loc_from = place.loc_id;
            request.wh_to = target.wh_id;
            request.loc_to = target.loc_id;
            request.lines.push_back(line);
            post_transfer(db_, request);
        }
        ++summary_.documents;
    }

    std::vector<QVariant> open_lots(qint64 item_id, const Place& place)
    {
        std::vector<QVariant> lots;
        // Only layers with something left count, and a lot is as old as its earliest layer. IS
        // lets a NULL location match NULL, which = would not, and GROUP BY gathers layers without
        // a lot into one group.
        const auto rows = db_.execute_query(
            QStringLiteral("SELECT lot, MIN(date_in) AS first_in FROM stock_layers WHERE item_id = ? AND wh_id = ? "
                           "AND loc_id IS ? AND qty_in - qty_out > 0 GROUP BY lot ORDER BY first_in"),
            {item_id, place.wh_id, place.loc_id ? QVariant(*place.loc_id) : QVariant()});
        for (const auto& row : rows) {
            lots.push_back(row.value(QStringLiteral("lot")));
        }
        return lots;
    }

    // Within a round the postings follow the calendar, so an issue finds what arrived before it:
    // receipts on day and day + 1, issues on day + 3, transfers on day + 4, branch issues on day +
    // 5. The next round starts 14 days after day. The last posting falls five days before today_,
    // since 360 - (50 * 7 + 1 + 4) is 5.
    void post_year()
    {
        const QDate start = today_.addDays(-360);
        // The fixed assets and the old model arrive once, at the start of the year.
        post_receipt(0, start, {20, 21, DEAD_ITEM});
        post_receipt(1, start.addDays(3), {21});
        // Every second week: receipts into the main warehouse, issues everywhere, and every
        // fourth week a transfer to one of the branches.
        for (int week = 0; week < 52; week += 2) {
            const QDate day = start.addDays(week * 7 + 1);
            if (day > today_) {
                break;
            }
            std::vector<int> receipts;
            for (int i = 0; i < 20; ++i) {
                // One chance in three for each item, but the first round takes all 20 so that the
                // issues have stock to draw on. pick stands first and so draws in the first round
                // too; swapping the two conditions would change the data.
                if (pick(3) == 0 || week == 0) {
                    receipts.push_back(i);
                }
            }
            post_receipt(0, day, receipts);
            // Weeks 4, 12, 20, 28, 36 and 44.
            if (week % 8 == 4) {
                post_receipt(1, day.addDays(1), {2, 3, 4, 14, 16});
                post_receipt(2, day.addDays(1), {10, 12, 13, 15});
            }
            for (int i = 0; i < 20; ++i) {
                if (pick(2) == 0) {
                    // The share is drawn before the call, even when post_issue then finds nothing
                    // to post.
                    post_issue(0, day.addDays(3), i, uniform(0.2, 0.6), -1);
                }
            }
            // Weeks 2, 6, 10 and so on up to 50. Each item draws its own branch, so the transfers
            // of one week can go to both.
            if (week % 4 == 2) {
                for (int i : {10, 11, 12, 13}) {
                    post_issue(0, day.addDays(4), i, 0.3, 1 + pick(2));
                }
            }
            // Weeks 0, 6, 12 and so on up to 48. In week 0 the branches hold none of these 20
            // items yet, so the pass posts nothing but still draws its shares.
            if (week % 6 == 0) {
                for (int wh = 1; wh < 3; ++wh) {
                    for (int i = 0; i < 20; ++i) {
                        post_issue(wh, day.addDays(5), i, uniform(0.2, 0.5), -1);
                    }
                }
            }
        }
    }

    void create_counts()
    {
        // Novi Sad was counted a month ago: two small differences, posted and closed.
        NewCountRequest closed;
        closed.doc_no = QStringLiteral("POP-") + today_.addDays(-30).toString(QStringLiteral("yyyyMMdd"))
                        + QStringLiteral("-080000");
        closed.wh_id = warehouses_.at(1);
        closed.date = today_.addDays(-30);
        const qint64 closed_id = create_count(db_, closed);
        count_all_lines(closed_id, 2);
        // Comes after count_all_lines has stored the counted quantities and before the count is
        // marked closed.
        post_count_correction(db_, closed_id);
        mark_count_closed(db_, closed_id);
        ++summary_.counts;

        // The main warehouse is being counted now: half of the lines are done.
        NewCountRequest open;
        open.doc_no = QStringLiteral("POP-") + today_.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-080000");
        open.wh_id = warehouses_.at(0);
        open.date = today_;
        open.blind = false;
        const qint64 open_id = create_count(db_, open);
        count_all_lines(open_id, 1, true);
        ++summary_.counts;
    }

    // differences is how many shortages are still to be given out; they fall on the first lines
    // with enough stock, and fewer are made if too few lines qualify.
    void count_all_lines(qint64 count_id, int differences, bool half = false)
    {
        std::vector<CountedLine> counted;
        int index = 0;
        for (const CountLineRow& line : load_count_lines(db_, count_id)) {
            if (half && index++ % 2 == 1) {
                continue;
            }
            double qty = line.system_qty;
            // With at least 4 in the system and at most 3 taken off, the counted quantity stays at
            // 1 or more.
            if (differences > 0 && qty >= 4) {
                qty -= 1 + pick(3);  // a few pieces missing from the shelf
                --differences;
            }
            counted.push_back({line.id, qty});
        }
        recalc_count_lines(db_, counted);
    }

    Database& db_;
    QDate today_;
    std::mt19937 random_;
    int minute_ = 0;
    DemoSummary summary_;
    std::vector<qint64> warehouses_;
    std::vector<std::vector<qint64>> locations_;
    std::vector<qint64> items_;
};

}  // namespace

bool database_is_empty(Database& db)
{
    // EXISTS stops at the first row: the stock view asks this on every reload.
    const auto rows =
        db.execute_query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM items) OR EXISTS (SELECT 1 FROM warehouses) "
                                        "OR EXISTS (SELECT 1 FROM locations) OR EXISTS (SELECT 1 FROM documents) "
                                        "OR EXISTS (SELECT 1 FROM inventory_counts) AS n"));
    // One filled table is enough to make n 1. A result without rows is taken as empty too.
    return rows.empty() || rows.front().value(QStringLiteral("n")).toLongLong() == 0;
}

DemoSummary load_demo_data(Database& db, const QDate& today)
{
    // Opened before the check, so that the check and the filling belong to one transaction. An
    // exception on the way skips the commit.
    TransactionGuard transaction(db);
    if (!database_is_empty(db)) {
        throw DatabaseError(QStringLiteral("Baza nije prazna. Primer podataka se učitava samo u praznu bazu."));
    }
    DemoSummary summary = DemoBuilder(db, today).build();
    transaction.commit();
    return summary;
}

}  // namespace tarvo
