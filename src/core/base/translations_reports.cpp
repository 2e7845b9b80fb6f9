// Expiry dates, the reorder list and the dead-stock actions.

#include "core/base/translation_rows.h"

namespace tarvo {

// The caller gets a reference to a table that lives as long as the program, not a copy. The texts
// of a row follow its key as Serbian, English, Spanish, German and Chinese; a text in the wrong
// place is not noticed by the compiler.
const TextRows& reports_text_rows()
{
    // Periods are part of the wording, not markers: 30 days stands in both expiry_within_30 and
    // expiring_soon, and 90 days in expiry_within_90. A different period therefore means new texts
    // in five languages, or the label no longer matches what is filtered. Where a value does vary
    // there is a %1: with 4 items, reorder_count reads "Items below their minimum: 4". The two PDF
    // messages put %1 after a \n, so that a long path or error text starts on its own line.
    static const TextRows rows{
        // Expiry: the stock view's column, filter and key figure, the aging detail
        {"expiry_date", "Rok trajanja", "Expiry Date", "Fecha de Caducidad", "Ablaufdatum", "有效期"},
        {"expiry_all", "Svi rokovi", "All expiry dates", "Todas las fechas", "Alle Ablaufdaten", "全部有效期"},
        {"expiry_expired", "Istekao rok", "Expired", "Caducado", "Abgelaufen", "已过期"},
        {"expiry_within_30", "Ističe za 30 dana", "Expires within 30 days", "Caduca en 30 días", "Läuft in 30 Tagen ab",
         "30 天内到期"},
        {"expiry_within_90", "Ističe za 90 dana", "Expires within 90 days", "Caduca en 90 días", "Läuft in 90 Tagen ab",
         "90 天内到期"},
        {"expiring_soon", "Ističe u narednih 30 dana", "Expiring in the next 30 days", "Caduca en los próximos 30 días",
         "Läuft in den nächsten 30 Tagen ab", "未来 30 天内到期"},
        // Dead stock: when the item last moved, and what a row offers
        {"report_last_receipt", "Poslednji ulaz", "Last Receipt", "Última Entrada", "Letzter Eingang", "最后入库"},
        {"report_last_issue", "Poslednji izlaz", "Last Issue", "Última Salida", "Letzter Ausgang", "最后出库"},
        {"report_open_exit", "Otvori izlaz", "Open Exit", "Abrir Salida", "Ausgang öffnen", "打开出库单"},
        {"report_open_history", "Istorija artikla", "Item History", "Historial del Artículo", "Artikelverlauf",
         "物品历史"},
        // The reorder list
        {"reorder_title", "Lista za naručivanje", "Reorder List", "Lista de Pedidos", "Bestellliste", "补货清单"},
        {"reorder_uom", "JM", "Unit", "Unidad", "Einheit", "单位"},
        {"reorder_on_hand", "Na stanju", "On Hand", "En Existencia", "Bestand", "现有库存"},
        {"reorder_per_warehouse", "Po skladištima", "Per Warehouse", "Por Almacén", "Je Lager", "各仓库"},
        {"reorder_minimum", "Minimum", "Minimum", "Mínimo", "Minimum", "最低库存"},
        {"reorder_maximum", "Maksimum", "Maximum", "Máximo", "Maximum", "最高库存"},
        {"reorder_packaging", "Pakovanje", "Package", "Embalaje", "Verpackung", "包装"},
        {"reorder_suggested", "Predlog za nabavku", "Suggested Order", "Pedido Sugerido", "Bestellvorschlag",
         "建议订购量"},
        {"reorder_count", "Artikala ispod minimuma: %1", "Items below their minimum: %1",
         "Artículos bajo el mínimo: %1", "Artikel unter dem Mindestbestand: %1", "低于最低库存的物品：%1"},
        {"reorder_print", "Štampaj PDF", "Print PDF", "Imprimir PDF", "PDF drucken", "打印 PDF"},
        {"reorder_open_hint", "Kliknite za listu za naručivanje", "Click for the reorder list",
         "Haga clic para ver la lista de pedidos", "Klicken für die Bestellliste", "点击查看补货清单"},
        {"reorder_pdf_saved", "PDF je sačuvan u:\n%1", "PDF saved to:\n%1", "PDF guardado en:\n%1",
         "PDF gespeichert unter:\n%1", "PDF 已保存到：\n%1"},
        {"reorder_pdf_error", "Greška pri štampi:\n%1", "Error printing:\n%1", "Error al imprimir:\n%1",
         "Fehler beim Drucken:\n%1", "打印错误：\n%1"},
    };
    // Safe to return by reference because the static table is not destroyed when the function
    // ends. It is const as well, so one reader cannot alter the texts another one sees.
    return rows;
}

}  // namespace tarvo
