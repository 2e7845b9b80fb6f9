#pragma once
// Builds small workbook packages by hand (for files no spreadsheet program would write) and
// reads parts back out of written workbooks.

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

using PackageParts = std::vector<std::pair<QString, QByteArray>>;

// Writes a ZIP archive with these entries, in this order.
void write_zip(const QString& path, const PackageParts& parts);

// The content of one entry of an archive; fails the test when it is missing.
QByteArray read_zip_entry(const QString& path, const QString& name);
// The entry names of an archive.
std::vector<QString> zip_entry_names(const QString& path);

// A minimal valid workbook around the given sheet XML (the <sheetData> content only), with
// optional shared strings (<si> elements) and cell formats (<xf> elements of cellXfs, with
// <numFmt> elements for numFmts).
PackageParts minimal_workbook(const QByteArray& sheet_data, const QByteArray& shared_items = QByteArray(),
                              const QByteArray& cell_formats = QByteArray(),
                              const QByteArray& number_formats = QByteArray());

// Replaces (or adds) one part of a package.
void set_part(PackageParts& parts, const QString& name, const QByteArray& content);
