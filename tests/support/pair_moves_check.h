#pragma once

#include <QStringList>

namespace tarvo {
class Database;
}

// The pairs (item, warehouse) whose kept record of the last receipt and last issue differs from
// a reckoning afresh from the layers and consumption records ("W<wh> missing" or "W<wh> differs"
// per pair). A pair marked stale may differ; every other one must agree.
QStringList stock_pair_moves_disagreements(tarvo::Database& db);
