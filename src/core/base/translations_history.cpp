// The stock card, the stock at a date and the change log.

#include "core/base/translation_rows.h"

namespace tarvo {

// Gives callers one shared, read-only table by reference, so nothing is copied and the reference
// stays good until the program ends. A row is a key followed by five texts in a fixed order:
// Serbian, English, Spanish, German, Chinese. Nothing but that position ties a text to its
// language, so two swapped texts still compile and merely end up under the wrong language. A new
// row needs all five, in this order. The three views covered here share the hist_ prefix, which
// keeps their keys apart from those of the other tables.
const TextRows& history_text_rows()
{
    // Built once, on the first call, and C++ guarantees that two threads calling at the same
    // moment do not build it twice. Three rows carry a %1 for a value put in later: hist_bad_day,
    // hist_saved_to and hist_lot. With P1 as the lot, hist_lot reads "lot P1" in English and
    // "Charge P1" in German, so each translation must keep its marker or the value is lost from
    // the sentence. The date hint translates the letters but not the order: year, month, day with
    // dashes, as hist_bad_day also demands.
    static const TextRows rows{
        // The stock card
        {"hist_stock_card", "Kartica artikla", "Stock card", "Ficha de existencias", "Lagerkarte", "库存卡"},
        {"hist_from", "Od", "From", "Desde", "Von", "从"},
        {"hist_to", "Do", "To", "Hasta", "Bis", "至"},
        {"hist_apply", "Primeni", "Apply", "Aplicar", "Anwenden", "应用"},
        {"hist_day_hint", "GGGG-MM-DD", "YYYY-MM-DD", "AAAA-MM-DD", "JJJJ-MM-TT", "年-月-日"},
        {"hist_bad_day", "Datum mora biti u obliku GGGG-MM-DD: %1", "The date must read YYYY-MM-DD: %1",
         "La fecha debe tener la forma AAAA-MM-DD: %1", "Das Datum muss JJJJ-MM-TT lauten: %1",
         "日期格式必须为 YYYY-MM-DD：%1"},
        {"hist_qty_in", "Ulaz", "In", "Entrada", "Zugang", "入库"},
        {"hist_qty_out", "Izlaz", "Out", "Salida", "Abgang", "出库"},
        {"hist_balance", "Stanje", "Balance", "Saldo", "Bestand", "结存"},
        {"hist_value_in", "Vrednost ulaza", "Value in", "Valor de entrada", "Zugangswert", "入库金额"},
        {"hist_value_out", "Vrednost izlaza", "Value out", "Valor de salida", "Abgangswert", "出库金额"},
        {"hist_balance_value", "Vrednost stanja", "Balance value", "Valor del saldo", "Bestandswert", "结存金额"},
        {"hist_pdf", "PDF", "PDF", "PDF", "PDF", "导出 PDF"},
        {"hist_pdf_files", "PDF datoteke", "PDF files", "Archivos PDF", "PDF-Dateien", "PDF 文件"},
        {"hist_saved_to", "Sačuvano: %1", "Saved: %1", "Guardado: %1", "Gespeichert: %1", "已保存：%1"},
        {"hist_select_row", "Izaberite red!", "Select a row!", "¡Seleccione una fila!", "Bitte eine Zeile wählen!",
         "请选择一行！"},
        // The stock card's selection: "A-1 - Vijak · W1 · bez lokacije · lot P1"
        {"hist_no_location", "bez lokacije", "no location", "sin ubicación", "ohne Lagerplatz", "无库位"},
        {"hist_no_lot", "bez lota", "no lot", "sin lote", "ohne Charge", "无批次"},
        {"hist_lot", "lot %1", "lot %1", "lote %1", "Charge %1", "批次 %1"},
        {"hist_open_card", "Kartica artikla", "Stock card", "Ficha de existencias", "Lagerkarte", "库存卡"},
        // The stock at a date
        {"hist_at_day", "Stanje na dan", "Stock on day", "Existencias al día", "Bestand am", "截至日期库存"},
        // The change log
        {"hist_change_log", "Dnevnik izmena", "Change log", "Registro de cambios", "Änderungsprotokoll", "变更日志"},
        {"hist_when", "Vreme", "When", "Cuándo", "Zeitpunkt", "时间"},
        {"hist_who", "Korisnik", "User", "Usuario", "Benutzer", "用户"},
        {"hist_kind", "Vrsta", "Kind", "Tipo de cambio", "Art", "类别"},
        {"hist_what", "Šta", "What", "Qué", "Was", "内容"},
        {"hist_all_kinds", "Sve vrste", "All kinds", "Todos los tipos", "Alle Arten", "所有类别"},
        {"hist_items", "Artikli", "Items", "Artículos", "Artikel", "物品"},
        {"hist_open_document", "Otvori dokument", "Open document", "Abrir documento", "Dokument öffnen", "打开单据"},
        {"hist_no_document", "Ovaj zapis ne čuva dokument.", "This entry keeps no document.",
         "Esta entrada no guarda ningún documento.", "Dieser Eintrag enthält kein Dokument.", "此条目未保存单据。"},
        {"hist_deleted", "OBRISAN", "DELETED", "ELIMINADO", "GELÖSCHT", "已删除"},
        {"hist_check_chain", "Proveri lanac", "Check chain", "Verificar cadena", "Kette prüfen", "校验链"},
        {"hist_chain_ok", "Lanac dnevnika izmena je ispravan.", "The change log chain is intact.",
         "La cadena del registro de cambios está intacta.", "Die Kette des Änderungsprotokolls ist intakt.",
         "变更日志链完整。"},
        {"hist_chain_broken", "Lanac dnevnika izmena je prekinut!", "The change log chain is broken!",
         "¡La cadena del registro de cambios está rota!", "Die Kette des Änderungsprotokolls ist unterbrochen!",
         "变更日志链已断开！"},
        // What a reset of all data touched, in the log's "what" column
        {"hist_all_data", "Svi podaci", "All data", "Todos los datos", "Alle Daten", "全部数据"},
        {"hist_kind_POSTING", "Knjiženje", "Posting", "Contabilización", "Buchung", "过账"},
        {"hist_kind_DOCUMENT_DELETED", "Brisanje dokumenta", "Document deleted", "Documento eliminado",
         "Dokument gelöscht", "删除单据"},
        {"hist_kind_DOCUMENT_RECOSTED", "Nova vrednost dokumenta", "Document costed again",
         "Documento valorado de nuevo", "Beleg neu bewertet", "单据重新计价"},
        {"hist_kind_COUNT_CREATED", "Novi popis", "Count created", "Inventario creado", "Inventur angelegt",
         "创建盘点"},
        {"hist_kind_COUNT_CLOSED", "Zatvoren popis", "Count closed", "Inventario cerrado", "Inventur abgeschlossen",
         "关闭盘点"},
        {"hist_kind_COUNT_UNLOCKED", "Otključan popis", "Count unlocked", "Inventario desbloqueado",
         "Inventur entsperrt", "解锁盘点"},
        {"hist_kind_COUNT_DELETED", "Obrisan popis", "Count deleted", "Inventario eliminado", "Inventur gelöscht",
         "删除盘点"},
        {"hist_kind_MASTER_CREATED", "Novi šifarnik", "Master data created", "Dato maestro creado",
         "Stammdaten angelegt", "新建主数据"},
        {"hist_kind_MASTER_CHANGED", "Izmena šifarnika", "Master data changed", "Dato maestro modificado",
         "Stammdaten geändert", "修改主数据"},
        {"hist_kind_MASTER_DELETED", "Brisanje iz šifarnika", "Master data deleted", "Dato maestro eliminado",
         "Stammdaten gelöscht", "删除主数据"},
        {"hist_kind_IMPORT", "Uvoz", "Import", "Importación", "Import", "导入"},
        {"hist_kind_RESTORE", "Vraćanje backup-a", "Restore", "Restauración", "Wiederherstellung", "恢复备份"},
        {"hist_kind_BULK_DELETE", "Brisanje svih zapisa", "Bulk delete", "Eliminación masiva", "Massenlöschung",
         "批量删除"},
        {"hist_kind_RESET", "Reset podataka", "Reset", "Restablecimiento", "Zurücksetzen", "重置数据"},
    };
    // The reference is valid after the return only because the table is static; an ordinary local
    // would be destroyed here. Two things to watch when editing the rows: hist_stock_card and
    // hist_open_card hold the same five texts under separate keys, so rewording one leaves the
    // other as it was, and the fourteen hist_kind_ keys end in a capitalised word such as POSTING
    // or COUNT_CLOSED, so a further kind of entry needs its own row with an ending spelled in the
    // same way.
    return rows;
}

}  // namespace tarvo
