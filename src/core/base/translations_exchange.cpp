// The refusals of a spreadsheet import: where (row, column, value) and why, in words.

#include "core/base/translation_rows.h"

namespace tarvo {

const TextRows& exchange_text_rows()
{
    static const TextRows rows{
        {"xlsx_cell_refused", "Red %1, kolona %2, vrednost \"%3\": %4", "Row %1, column %2, value \"%3\": %4",
         "Fila %1, columna %2, valor \"%3\": %4", "Zeile %1, Spalte %2, Wert \"%3\": %4", "第 %1 行，列 %2，值“%3”：%4"},
        {"xlsx_row_refused", "Red %1: %2", "Row %1: %2", "Fila %1: %2", "Zeile %1: %2", "第 %1 行：%2"},
        {"xlsx_reason_not_number", "nije broj", "not a number", "no es un número", "keine Zahl", "不是数字"},
        {"xlsx_reason_negative", "ne sme biti negativan broj", "must not be negative", "no puede ser negativo",
         "darf nicht negativ sein", "不能为负数"},
        {"xlsx_reason_not_integer", "nije ceo broj", "not a whole number", "no es un número entero",
         "keine ganze Zahl", "不是整数"},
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
         "la base de datos rechazó la fila (%1)", "die Datenbank hat die Zeile abgelehnt (%1)", "数据库拒绝了此行（%1）"},
        {"xlsx_nothing_imported", "Nijedan red nije uvezen; ništa nije promenjeno.",
         "No row could be imported; nothing was changed.", "No se pudo importar ninguna fila; no se cambió nada.",
         "Keine Zeile konnte importiert werden; nichts wurde geändert.", "没有任何行被导入；未做任何更改。"},
        {"xlsx_import_refused_title", "Uvoz završen uz odbijene redove", "Import finished with refused rows",
         "Importación terminada con filas rechazadas", "Import mit abgelehnten Zeilen abgeschlossen",
         "导入完成，但有被拒绝的行"},
    };
    return rows;
}

}  // namespace tarvo
