#!/usr/bin/python3
# Writes the seed workbooks of the fuzz targets with openpyxl (python3-openpyxl).
# Run from this folder: /usr/bin/python3 make_seeds.py
import datetime
import openpyxl

TABLES = {
    "items": ["code", "name", "type", "uom", "pallet_flag", "bulk_flag", "group_id", "barcode", "min_qty",
              "max_qty", "standard_packaging"],
    "warehouses": ["code", "name", "address"],
    "locations": ["wh_id", "code", "zone", "row", "level", "bin"],
    "documents": ["doc_type", "doc_no", "date", "wh_from", "wh_to", "note", "source_count_id", "created_by"],
    "doc_lines": ["doc_id", "item_id", "loc_from", "loc_to", "lot", "qty", "unit_price", "currency"],
    "inventory_counts": ["doc_no", "wh_id", "status", "date_start", "date_close", "mode_blind", "created_by"],
    "inventory_lines": ["count_id", "item_id", "loc_id", "lot", "system_qty", "counted_qty", "variance_qty",
                        "variance_value"],
}

SAMPLES = {
    "code": ["A-1", "N-2", None], "name": ["Šraf Čačak", "Ž", None], "type": ["MAT", "PROD"], "uom": ["kom", "kg"],
    "doc_type": ["ENTRY", "EXIT"], "doc_no": ["UL-9", "IZ-9"], "date": [datetime.datetime(2026, 1, 5), "2026-02-01"],
    "date_start": [datetime.date(2026, 1, 1)], "date_close": [None, "x"], "status": ["OPEN", "CLOSED"],
    "lot": ["L1", None, 12], "currency": ["USD", "EUR"], "address": ["Beograd", None], "note": ["", "n"],
}


def value(column, row):
    if column in SAMPLES:
        options = SAMPLES[column]
        return options[row % len(options)]
    if column.endswith("_id"):
        return [1, 2, "x", None][row % 4]
    if column.endswith("_flag") or column == "mode_blind":
        return [0, 1, True][row % 3]
    return [1.5, -2, "abc", 1e300][row % 4]


for table, columns in TABLES.items():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = table
    ws.append(columns)
    for row in range(4):
        ws.append([value(c, row) for c in columns])
    wb.save(f"corpus/import/{table}.xlsx")

# A sheet missing required columns, and one with only a header.
wb = openpyxl.Workbook()
wb.active.append(["Code", "NAME"])
wb.active.append(["W9", "Novo"])
wb.save("corpus/import/missing_columns.xlsx")
wb = openpyxl.Workbook()
wb.active.append(TABLES["warehouses"])
wb.save("corpus/import/header_only.xlsx")

# Cell kinds for the reader: shared and inline texts, numbers, dates, booleans, formulas, errors.
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["text", "number", "date", "bool", "formula"])
ws.append(["a", 1, datetime.date(2024, 2, 29), True, "=B2*2"])
ws.append(["b", 2.25, datetime.datetime(2024, 2, 29, 13, 5, 1), False, "=1/0"])
ws["H10"] = "far"
wb.save("corpus/xlsx_reader/kinds.xlsx")

# The parts of every reader seed, joined for the target that packs them itself.
import glob
import os
import zipfile

PARTS = ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
         "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"]
os.makedirs("corpus/xlsx_parts", exist_ok=True)
for source in sorted(glob.glob("corpus/xlsx_reader/*.xlsx")):
    with zipfile.ZipFile(source) as z:
        names = z.namelist()
        contents = [z.read(p) if p in names else b"" for p in PARTS]
    name = os.path.basename(source).replace(".xlsx", ".parts")
    with open(f"corpus/xlsx_parts/{name}", "wb") as out:
        out.write(b"\n--part--\n".join(contents))
