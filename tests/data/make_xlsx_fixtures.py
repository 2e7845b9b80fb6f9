#!/usr/bin/python3
# Writes the workbooks the reader tests read, with openpyxl (python3-openpyxl).
# Run from this folder: /usr/bin/python3 make_xlsx_fixtures.py
import datetime
import openpyxl
from openpyxl.styles import Font

# A first sheet with shared strings, numbers, booleans, dates, a blank row, sparse cells and
# texts outside ASCII; a second sheet that must be ignored.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Artikli"
ws.append(["code", "name", "qty", "active", "day", "moment", "price", 2024])
for cell in ws[1]:
    cell.font = Font(bold=True)
ws.append(["A-1", "Šraf Čačak đž", 10, True, datetime.date(2024, 3, 14), datetime.datetime(2024, 3, 14, 10, 30, 5), 2.5, None])
ws.append(["A-2", None, -3, False, None, None, 1e-7, None])
# row 4 left blank on purpose
ws["A5"] = "A-3"
ws["D5"] = True
ws["C5"] = 1234567890123
ws["E5"] = datetime.datetime(2023, 12, 31, 0, 0, 0)
ws["F5"] = datetime.datetime(1900, 1, 1, 12, 0, 0)
ws["I5"] = "outside the header"
other = wb.create_sheet("Drugi")
other.append(["not", "this", "sheet"])
other.append([1, 2, 3])
wb.save("openpyxl_mixed.xlsx")

# The second sheet comes first in the tab order: the reader must take "Prvi".
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Drugi"
ws.append(["wrong"])
ws.append(["sheet"])
first = wb.create_sheet("Prvi", 0)
first.append(["Code", "NAME", "address", "Notes"])
first.append(["W1", "Glavno", "Beograd", "x"])
first.append(["W2", "Pomoćno", None, "y"])
wb.save("openpyxl_sheet_order.xlsx")

# Only a header row.
wb = openpyxl.Workbook()
wb.active.append(["code", "name", "address"])
wb.save("openpyxl_header_only.xlsx")

# Master data as another program writes it, for the command-line import: items with a code
# that exists in the test database (row 3) and a number that is not one (row 4).
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Artikli"
ws.append(["code", "name", "type", "uom", "pallet_flag", "bulk_flag", "group_id", "barcode", "min_qty", "max_qty",
           "standard_packaging"])
ws.append(["C-1", "Čekić 500 g", "MAT", "kom", 0, 0, None, "8600001", 2, 20, "kutija 10"])
ws.append(["A", "Artikal A novo", "MAT", "kom", True, 0, None, None, 1.5, 0, None])
ws.append(["D-4", "Loše", "MAT", "kom", 0, 0, None, None, "mnogo", 0, None])
ws.append(["E-5", "Šraf M6", "MAT", "kg", False, True, None, "8600005", 0.25, 100, None])
wb.save("openpyxl_items_import.xlsx")

# Warehouses with differently written headers: one code exists, one is new.
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["Code", "Name", "Address"])
ws.append(["W1", "Glavno skladište", "Novi Sad"])
ws.append(["W3", "Treće", None])
wb.save("openpyxl_warehouses_import.xlsx")
