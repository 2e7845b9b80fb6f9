// The refusals of a spreadsheet import: where (row, column, value) and why, in words; and the
// words for failures of the file and the machine that SQLite reports in its own terms.

#include "core/base/translation_rows.h"

namespace tarvo {

// Supplies the texts that tell a user why an import or a save did not go through. They work on
// three levels: refusals of the workbook as a whole, refusals of a single row or cell, and
// failures of the database, disk or connection. The cell text is a frame whose last placeholder
// takes a reason, and the xlsx_reason_* rows are written as lower-case fragments without a final
// stop to fit there. As in the other text tables, a row is the key followed by Serbian, English,
// Spanish, German and Chinese, and the placeholders are still unfilled when the table is returned.
const TextRows& exchange_text_rows()
{
    // A reason can have a %1 of its own, separate from the frame's %1, which is the row number. So
    // xlsx_reason_no_parent is completed first, with "items" giving "no row of the table items has
    // this id", and then becomes %4 of xlsx_cell_refused: Row 12, column item_id, value "99": no
    // row of the table items has this id. In xlsx_too_large and xlsx_too_many_rows, %1 is the
    // limit, not the measured amount, and the size meant is the unpacked one, so a small file on
    // disk can still exceed it. The two date patterns in xlsx_reason_not_date must match what the
    // import accepts.
    static const TextRows rows{
        {"xlsx_cell_refused", "Red %1, kolona %2, vrednost \"%3\": %4", "Row %1, column %2, value \"%3\": %4",
         "Fila %1, columna %2, valor \"%3\": %4", "Zeile %1, Spalte %2, Wert \"%3\": %4",
         "第 %1 行，列 %2，值“%3”：%4"},
        {"xlsx_row_refused", "Red %1: %2", "Row %1: %2", "Fila %1: %2", "Zeile %1: %2", "第 %1 行：%2"},
        // The workbook reader's refusals of the file itself.
        {"xlsx_file_not_found", "Datoteka nije pronađena: %1", "File not found: %1", "Archivo no encontrado: %1",
         "Datei nicht gefunden: %1", "找不到文件：%1"},
        {"xlsx_not_a_workbook", "Datoteka nije XLSX radna sveska (nije ZIP arhiva).",
         "The file is not an XLSX workbook (it is not a ZIP archive).",
         "El archivo no es un libro XLSX (no es un archivo ZIP).",
         "Die Datei ist keine XLSX-Arbeitsmappe (sie ist kein ZIP-Archiv).",
         "该文件不是 XLSX 工作簿（不是 ZIP 压缩包）。"},
        {"xlsx_old_or_locked",
         "Datoteka nije XLSX radna sveska: to je stariji Excel (.xls) ili sveska zaštićena lozinkom. Sačuvajte je "
         "kao .xlsx bez lozinke.",
         "The file is not an XLSX workbook: it is an older Excel (.xls) file or a password-protected workbook. Save it "
         "as .xlsx without a password.",
         "El archivo no es un libro XLSX: es un Excel antiguo (.xls) o un libro protegido con contraseña. Guárdelo "
         "como .xlsx sin contraseña.",
         "Die Datei ist keine XLSX-Arbeitsmappe: Sie ist eine ältere Excel-Datei (.xls) oder kennwortgeschützt. "
         "Speichern Sie sie als .xlsx ohne Kennwort.",
         "该文件不是 XLSX 工作簿：它是旧版 Excel (.xls) 文件或受密码保护的工作簿。请另存为无密码的 .xlsx。"},
        {"xlsx_zip_not_workbook", "Datoteka je ZIP arhiva, ali nije XLSX radna sveska.",
         "The file is a ZIP archive but not an XLSX workbook.", "El archivo es un ZIP pero no un libro XLSX.",
         "Die Datei ist ein ZIP-Archiv, aber keine XLSX-Arbeitsmappe.", "该文件是 ZIP 压缩包，但不是 XLSX 工作簿。"},
        {"xlsx_no_sheets", "Radna sveska nema nijedan list.", "The workbook has no sheets.", "El libro no tiene hojas.",
         "Die Arbeitsmappe hat kein Tabellenblatt.", "该工作簿没有工作表。"},
        {"xlsx_too_large", "Radna sveska je prevelika: raspakovana zauzima više od %1 MB.",
         "The workbook is too large: it expands to more than %1 MB.",
         "El libro es demasiado grande: descomprimido ocupa más de %1 MB.",
         "Die Arbeitsmappe ist zu groß: entpackt belegt sie mehr als %1 MB.", "工作簿过大：解压后超过 %1 MB。"},
        {"xlsx_too_many_rows", "List ima previše redova: više od %1.", "The sheet has too many rows: more than %1.",
         "La hoja tiene demasiadas filas: más de %1.", "Das Tabellenblatt hat zu viele Zeilen: mehr als %1.",
         "工作表行数过多：超过 %1 行。"},
        {"xlsx_reason_not_number", "nije broj", "not a number", "no es un número", "keine Zahl", "不是数字"},
        {"xlsx_reason_negative", "ne sme biti negativan broj", "must not be negative", "no puede ser negativo",
         "darf nicht negativ sein", "不能为负数"},
        {"xlsx_reason_not_integer", "nije ceo broj", "not a whole number", "no es un número entero", "keine ganze Zahl",
         "不是整数"},
        {"xlsx_reason_not_date", "nije datum (GGGG-MM-DD ili DD.MM.GGGG.)", "not a date (YYYY-MM-DD or DD.MM.YYYY)",
         "no es una fecha (AAAA-MM-DD o DD.MM.AAAA)", "kein Datum (JJJJ-MM-TT oder TT.MM.JJJJ)",
         "不是日期（YYYY-MM-DD 或 DD.MM.YYYY）"},
        {"xlsx_reason_not_in_list", "nije jedna od dozvoljenih vrednosti: %1", "not one of the allowed values: %1",
         "no es uno de los valores permitidos: %1", "keiner der erlaubten Werte: %1", "不是允许的值之一：%1"},
        {"xlsx_reason_formula", "formula bez sačuvanog rezultata; otvorite fajl u tabelarnom programu i sačuvajte ga",
         "a formula without a stored result; open the file in a spreadsheet program and save it",
         "una fórmula sin resultado guardado; abra el archivo en una hoja de cálculo y guárdelo",
         "eine Formel ohne gespeichertes Ergebnis; öffnen und speichern Sie die Datei in einer Tabellenkalkulation",
         "公式没有保存的结果；请在电子表格程序中打开并保存该文件"},
        {"xlsx_reason_empty", "polje je obavezno i ne sme biti prazno", "this field is required and must not be empty",
         "este campo es obligatorio y no puede estar vacío", "dieses Feld ist Pflicht und darf nicht leer sein",
         "此字段为必填项，不能为空"},
        {"xlsx_reason_no_parent", "u tabeli %1 ne postoji red sa ovim id", "no row of the table %1 has this id",
         "ninguna fila de la tabla %1 tiene este id", "keine Zeile der Tabelle %1 hat diese id",
         "表 %1 中没有此 id 的行"},
        {"xlsx_reason_taken", "već postoji", "already exists", "ya existe", "existiert bereits", "已存在"},
        {"xlsx_reason_refused", "baza podataka nije prihvatila red (%1)", "the database refused the row (%1)",
         "la base de datos rechazó la fila (%1)", "die Datenbank hat die Zeile abgelehnt (%1)",
         "数据库拒绝了此行（%1）"},
        {"xlsx_nothing_imported", "Nijedan red nije uvezen; ništa nije promenjeno.",
         "No row could be imported; nothing was changed.", "No se pudo importar ninguna fila; no se cambió nada.",
         "Keine Zeile konnte importiert werden; nichts wurde geändert.", "没有任何行被导入；未做任何更改。"},
        {"xlsx_import_refused_title", "Uvoz završen uz odbijene redove", "Import finished with refused rows",
         "Importación terminada con filas rechazadas", "Import mit abgelehnten Zeilen abgeschlossen",
         "导入完成，但有被拒绝的行"},

        // Failures of the file and the machine, and the posting's shortage (failure_words)
        {"doc_insufficient_stock", "Nedovoljno zaliha za artikal u redu %1. Dostupno: %2, Traženo: %3",
         "Not enough stock for the item in line %1. Available: %2, requested: %3",
         "No hay existencias suficientes del artículo de la línea %1. Disponible: %2, solicitado: %3",
         "Nicht genügend Bestand für den Artikel in Zeile %1. Verfügbar: %2, angefordert: %3",
         "第 %1 行的物料库存不足。可用：%2，需求：%3"},
        {"failure_busy",
         "Baza je zauzeta: drugi program upravo čuva izmene i nije završio ni posle 5 sekundi. Ništa nije sačuvano; "
         "pokušajte ponovo za nekoliko trenutaka.",
         "The database is busy: another program is saving changes and had not finished after 5 seconds. Nothing was "
         "saved; try again in a few moments.",
         "La base de datos está ocupada: otro programa está guardando cambios y no terminó en 5 segundos. No se guardó "
         "nada; inténtelo de nuevo en unos momentos.",
         "Die Datenbank ist belegt: Ein anderes Programm speichert gerade und war nach 5 Sekunden nicht fertig. Nichts "
         "wurde gespeichert; versuchen Sie es in einigen Augenblicken erneut.",
         "数据库正忙：另一个程序正在保存更改，5 秒后仍未完成。未保存任何内容；请稍后重试。"},
        {"failure_disk_full",
         "Na disku nema dovoljno mesta. Ništa nije sačuvano; oslobodite prostor i pokušajte ponovo.",
         "The disk is full. Nothing was saved; free some space and try again.",
         "El disco está lleno. No se guardó nada; libere espacio e inténtelo de nuevo.",
         "Der Datenträger ist voll. Nichts wurde gespeichert; geben Sie Speicherplatz frei und versuchen Sie es "
         "erneut.",
         "磁盘已满。未保存任何内容；请释放空间后重试。"},
        {"failure_read_only",
         "Baza se ne može menjati: datoteka ili njen folder su samo za čitanje. Ništa nije sačuvano; proverite dozvole "
         "ili otvorite bazu sa mesta gde se može pisati.",
         "The database cannot be changed: the file or its folder is read-only. Nothing was saved; check the "
         "permissions or open the database from a place that can be written to.",
         "No se puede modificar la base de datos: el archivo o su carpeta son de solo lectura. No se guardó nada; "
         "revise los permisos o abra la base desde un lugar con escritura.",
         "Die Datenbank kann nicht geändert werden: Die Datei oder ihr Ordner ist schreibgeschützt. Nichts wurde "
         "gespeichert; prüfen Sie die Berechtigungen oder öffnen Sie die Datenbank an einem beschreibbaren Ort.",
         "无法修改数据库：文件或其文件夹为只读。未保存任何内容；请检查权限，或从可写入的位置打开数据库。"},
        {"failure_cannot_open",
         "Datoteka baze se ne može otvoriti: folder ne postoji ili nemate dozvolu za pristup. Proverite putanju i "
         "dozvole.",
         "The database file cannot be opened: its folder does not exist or you have no permission to use it. Check "
         "the path and the permissions.",
         "No se puede abrir el archivo de la base de datos: su carpeta no existe o no tiene permiso. Revise la ruta y "
         "los permisos.",
         "Die Datenbankdatei kann nicht geöffnet werden: Ihr Ordner existiert nicht oder Sie haben keine "
         "Berechtigung. Prüfen Sie Pfad und Berechtigungen.",
         "无法打开数据库文件：其文件夹不存在或您没有访问权限。请检查路径和权限。"},
        {"failure_permission", "Nemate dozvolu za pristup datoteci baze. Ništa nije sačuvano; proverite dozvole.",
         "You have no permission to use the database file. Nothing was saved; check the permissions.",
         "No tiene permiso para usar el archivo de la base de datos. No se guardó nada; revise los permisos.",
         "Sie haben keine Berechtigung für die Datenbankdatei. Nichts wurde gespeichert; prüfen Sie die "
         "Berechtigungen.",
         "您没有使用数据库文件的权限。未保存任何内容；请检查权限。"},
        {"failure_io", "Greška pri čitanju ili pisanju diska. Ništa nije sačuvano; proverite disk i pokušajte ponovo.",
         "The disk could not be read or written. Nothing was saved; check the disk and try again.",
         "No se pudo leer o escribir el disco. No se guardó nada; revise el disco e inténtelo de nuevo.",
         "Der Datenträger konnte nicht gelesen oder beschrieben werden. Nichts wurde gespeichert; prüfen Sie den "
         "Datenträger und versuchen Sie es erneut.",
         "无法读取或写入磁盘。未保存任何内容；请检查磁盘后重试。"},
        {"failure_unreachable",
         "Veza sa serverom baze podataka nije uspela. Ništa nije sačuvano; proverite mrežu i pokušajte ponovo.",
         "The connection to the database server failed. Nothing was saved; check the network and try again.",
         "Falló la conexión con el servidor de la base de datos. No se guardó nada; revise la red e inténtelo de "
         "nuevo.",
         "Die Verbindung zum Datenbankserver ist fehlgeschlagen. Nichts wurde gespeichert; prüfen Sie das Netzwerk "
         "und versuchen Sie es erneut.",
         "与数据库服务器的连接失败。未保存任何内容；请检查网络后重试。"},
    };
    return rows;
}

}  // namespace tarvo
