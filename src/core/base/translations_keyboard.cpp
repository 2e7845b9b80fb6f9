// Typing and scanning: the lines of the forms, scans, the count's scan field, the help page.

#include "core/base/translation_rows.h"

namespace tarvo {

// Lends out a single constant table, which callers read but cannot change. A row is the key and
// then its Serbian, English, Spanish, German and Chinese text, told apart by position alone. The
// scan messages keep four failures distinct, and a rewording should not blur them: the code is
// unknown, the item is known but not in stock at this place, the label names a place that does not
// exist, or the label's place differs from that of the document's lines. The count adds a fifth, a
// label from another warehouse.
const TextRows& keyboard_text_rows()
{
    // Texts too long for one line are written as neighbouring literals, which the compiler joins
    // without adding a space or a line break; the blank at the end of a piece is therefore part of
    // the sentence. Only a comma ends a text. If the comma between the English and the Spanish
    // help text were lost, the two would merge into one and the later languages would each move up
    // a place. Markers can stand more than once in a row: with A-1, 5 and 12, count_scanned reads
    // "Scanned: A-1 +5 = 12", so their numbers matter, not just their presence.
    static const TextRows rows{
        // Lines of the posting forms (%1: the row, counted from 1)
        {"doc_line_no_item", "Izaberite artikal u redu %1!", "Choose an item in line %1!",
         "¡Elija un artículo en la línea %1!", "Wählen Sie einen Artikel in Zeile %1!", "请在第 %1 行选择物料！"},
        {"doc_line_no_qty", "Unesite količinu u redu %1!", "Enter a quantity in line %1!",
         "¡Introduzca una cantidad en la línea %1!", "Geben Sie eine Menge in Zeile %1 ein!", "请在第 %1 行输入数量！"},
        {"kb_item_placeholder", "Šifra, naziv ili barkod", "Code, name or barcode", "Código, nombre o código de barras",
         "Code, Name oder Barcode", "编码、名称或条码"},
        {"kb_stock_here", "Na stanju ovde: %1", "In stock here: %1", "En existencias aquí: %1", "Bestand hier: %1",
         "此处库存：%1"},

        // Scans (%1: what was scanned or typed)
        {"kb_unknown_code", "Nepoznat kod: %1", "Unknown code: %1", "Código desconocido: %1", "Unbekannter Code: %1",
         "未知编码：%1"},
        {"kb_not_offered", "Nije na stanju na ovom mestu: %1", "Not in stock at this place: %1",
         "No hay existencias en este lugar: %1", "An diesem Ort nicht am Lager: %1", "此位置无库存：%1"},
        {"kb_label_unknown_place", "Etiketa navodi skladište ili lokaciju koja ne postoji: %1",
         "The label names a warehouse or location that does not exist: %1",
         "La etiqueta indica un almacén o ubicación que no existe: %1",
         "Das Etikett nennt ein Lager oder einen Lagerplatz, den es nicht gibt: %1", "标签上的仓库或库位不存在：%1"},
        {"kb_label_other_place", "Etiketa je sa drugog mesta nego stavke dokumenta: %1",
         "The label is from another place than the document's lines: %1",
         "La etiqueta es de otro lugar que las líneas del documento: %1",
         "Das Etikett stammt von einem anderen Ort als die Positionen: %1", "标签与单据明细不在同一位置：%1"},

        // The count's scan field and its lines
        {"count_scan", "Skeniraj", "Scan", "Escanear", "Scannen", "扫描"},
        {"count_scan_placeholder", "Barkod, šifra ili etiketa, pa Enter", "Barcode, code or label, then Enter",
         "Código de barras, código o etiqueta, luego Enter", "Barcode, Code oder Etikett, dann Enter",
         "条码、编码或标签，然后回车"},
        {"count_scan_adds", "Po skeniranju", "Per scan", "Por escaneo", "Pro Scan", "每次扫描"},
        {"count_scan_label_qty", "količina sa etikete", "the label's quantity", "la cantidad de la etiqueta",
         "Menge vom Etikett", "标签数量"},
        {"count_scan_one", "1", "1", "1", "1", "1 件"},
        {"count_scanned", "Skenirano: %1 +%2 = %3", "Scanned: %1 +%2 = %3", "Escaneado: %1 +%2 = %3",
         "Gescannt: %1 +%2 = %3", "已扫描：%1 +%2 = %3"},
        {"count_scan_other_warehouse", "Etiketa je iz drugog skladišta: %1", "The label is from another warehouse: %1",
         "La etiqueta es de otro almacén: %1", "Das Etikett stammt aus einem anderen Lager: %1",
         "标签来自其他仓库：%1"},
        {"count_lines_search", "Traži u stavkama...", "Search the lines...", "Buscar en las líneas...",
         "Positionen durchsuchen...", "搜索明细..."},
        {"count_totals", "Prebrojano: %1   Razlika: %2   Vrednost razlike: %3",
         "Counted: %1   Variance: %2   Variance value: %3", "Contado: %1   Diferencia: %2   Valor de la diferencia: %3",
         "Gezählt: %1   Differenz: %2   Wert der Differenz: %3", "已盘点：%1   差异：%2   差异金额：%3"},

        // The help page of the About box
        {"help_shortcuts", "Prečice na tastaturi", "Keyboard shortcuts", "Atajos de teclado", "Tastenkürzel",
         "键盘快捷键"},
        {"help_text",
         "Ctrl+N: novi zapis ili dokument u trenutnom prikazu\nF6: novi ulaz\nF7: novi izlaz\nF8: novi transfer\n"
         "Ctrl+P: štampaj izabrani dokument (PDF)\nCtrl+F: globalna pretraga\nF5: osveži prikaz\n"
         "Ctrl+1 … Ctrl+6: prikazi\nF1: o programu\n\nU formi: Ctrl+S ili Enter čuva, Esc zatvara, Tab ide kroz "
         "polja i stavke, Enter u poslednjoj ćeliji dodaje stavku, Ctrl+Delete briše stavku.\n"
         "Skener: barkod, šifra ili etiketa, pa Enter, u polju artikla, pretrazi i popisu.",
         "Ctrl+N: new record or document of the current view\nF6: new entry\nF7: new exit\nF8: new transfer\n"
         "Ctrl+P: print the selected document (PDF)\nCtrl+F: global search\nF5: refresh the view\n"
         "Ctrl+1 … Ctrl+6: views\nF1: about\n\nIn a form: Ctrl+S or Enter saves, Esc closes, Tab walks the fields "
         "and lines, Enter on the last cell adds a line, Ctrl+Delete removes a line.\n"
         "Scanner: barcode, code or label, then Enter, in an item field, the search and the count.",
         "Ctrl+N: nuevo registro o documento de la vista actual\nF6: nueva entrada\nF7: nueva salida\n"
         "F8: nueva transferencia\nCtrl+P: imprimir el documento seleccionado (PDF)\nCtrl+F: búsqueda global\n"
         "F5: actualizar la vista\nCtrl+1 … Ctrl+6: vistas\nF1: acerca de\n\nEn un formulario: Ctrl+S o Enter guarda, "
         "Esc cierra, Tab recorre campos y líneas, Enter en la última celda añade una línea, Ctrl+Supr elimina una "
         "línea.\nEscáner: código de barras, código o etiqueta, luego Enter, en el campo del artículo, la búsqueda y "
         "el inventario.",
         "Strg+N: neuer Datensatz oder Beleg der aktuellen Ansicht\nF6: neuer Eingang\nF7: neuer Ausgang\n"
         "F8: neuer Transfer\nStrg+P: gewählten Beleg drucken (PDF)\nStrg+F: globale Suche\nF5: Ansicht aktualisieren\n"
         "Strg+1 … Strg+6: Ansichten\nF1: Über\n\nIm Formular: Strg+S oder Enter speichert, Esc schließt, Tab geht "
         "durch Felder und Positionen, Enter in der letzten Zelle fügt eine Position an, Strg+Entf löscht eine "
         "Position.\nScanner: Barcode, Code oder Etikett, dann Enter, im Artikelfeld, in der Suche und in der "
         "Inventur.",
         "Ctrl+N：当前视图的新记录或单据\nF6：新入库\nF7：新出库\nF8：新转移\nCtrl+P：打印所选单据 (PDF)\n"
         "Ctrl+F：全局搜索\nF5：刷新视图\nCtrl+1 … Ctrl+6：视图\nF1：关于\n\n表单中：Ctrl+S 或回车保存，Esc 关闭，"
         "Tab 遍历字段和明细，在最后一个单元格回车添加明细，Ctrl+Delete 删除明细。\n"
         "扫描枪：条码、编码或标签，然后回车，可用于物料字段、搜索和盘点。"},
        // What an empty date field asks for: day, month, year
        {"date_field_hint", "dd.mm.gggg", "dd.mm.yyyy", "dd.mm.aaaa", "tt.mm.jjjj", "日.月.年"},
    };
    // The same object goes out on each call, so its address is stable. Before changing the rows
    // above, note that help_text spells out the shortcuts by hand in five languages: a changed key
    // binding does not reach it, and each translation has to be edited. Key names follow the local
    // keyboard, so Ctrl+Delete is Strg+Entf in German and Ctrl+Supr in Spanish. The blank line in
    // it, written as two \n, parts the view shortcuts from those inside a form. date_field_hint
    // puts the day first with dots, unlike hist_day_hint, which puts the year first with dashes.
    return rows;
}

}  // namespace tarvo
