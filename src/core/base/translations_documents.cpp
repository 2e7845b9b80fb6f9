// The documents list, the posting forms and the document view.

#include "core/base/translation_rows.h"

namespace tarvo {

// Supplies the interface texts for listing, posting, viewing and deleting documents, one row per
// text. A row starts with the key and goes on with Serbian, English, Spanish, German and Chinese,
// so doc_refresh reads "Osveži", "Refresh", "Actualizar", "Aktualisieren", "刷新". Nothing is looked
// up or filled in here: the function hands out the whole table, and the %1, %2 and %3 in the texts
// are left for the code that shows them. Keeping the five languages side by side in a row means a
// new key arrives with all its translations at once, which keeps the languages' key lists equal.
const TextRows& documents_text_rows()
{
    // Built on the first call and kept afterwards; C++ makes that one initialization thread-safe.
    // Neighbouring literals without a comma join into one text, so a long sentence may span lines
    // if its pieces keep their spaces, while a comma lost between languages merges two texts and
    // shifts the later ones a column left. A translation must keep its placeholders' numbers:
    // doc_text_too_long with "Lot", 50 and 63 gives: The field "Lot" can hold at most 50
    // characters (entered: 63). The inserted doc_word_* texts bind the grammar too: the Spanish
    // words carry their article, and the Serbian ones are masculine to match "obrisan".
    static const TextRows rows{
        // The documents list
        {"doc_document_type", "Tip dokumenta", "Document Type", "Tipo de documento", "Dokumenttyp", "文档类型"},
        {"doc_all_documents", "Svi dokumenti", "All Documents", "Todos los documentos", "Alle Dokumente", "所有文档"},
        {"doc_refresh", "Osveži", "Refresh", "Actualizar", "Aktualisieren", "刷新"},
        {"doc_from_warehouse", "Iz skladišta", "From Warehouse", "Almacén de origen", "Von Lager", "来源仓库"},
        {"doc_to_warehouse", "U skladište", "To Warehouse", "Almacén de destino", "Nach Lager", "目标仓库"},
        {"doc_delete_document", "Obriši dokument", "Delete document", "Eliminar documento", "Dokument löschen",
         "删除文档"},
        {"doc_view_title", "Pregled dokumenta", "View document", "Ver documento", "Dokument anzeigen", "查看文档"},
        {"doc_not_found", "Dokument nije pronađen!", "Document not found!", "¡Documento no encontrado!",
         "Dokument nicht gefunden!", "未找到文档！"},

        // The document a deletion names, as it stands inside delete_document_question; the
        // success message starts with it, capitalized.
        {"doc_word_entry", "ulaz", "entry", "la entrada", "Eingang", "入库单"},
        {"doc_word_exit", "izlaz", "exit", "la salida", "Ausgang", "出库单"},
        {"doc_word_transfer", "transfer", "transfer", "la transferencia", "Transfer", "转移单"},
        {"doc_word_correction", "korekcioni dokument", "correction", "la corrección", "Korrektur", "更正单"},
        {"doc_word_document", "dokument", "document", "el documento", "Dokument", "单据"},
        {"doc_deleted_message", "%1 je uspešno obrisan!", "%1 deleted successfully!", "¡%1 se eliminó correctamente!",
         "%1 erfolgreich gelöscht!", "%1已成功删除！"},
        // Deleting a document takes the later issues of its stock again; the question names
        // them (%1: their numbers) and the result their old and new values (%1: one per line).
        {"doc_delete_recosts", "Kasniji dokumenti dobiće novu nabavnu vrednost: %1.",
         "Later documents will be costed again: %1.", "Los documentos posteriores se valorarán de nuevo: %1.",
         "Spätere Belege werden neu bewertet: %1.", "以下后续单据将重新计价：%1。"},
        {"doc_recosted", "Nove vrednosti kasnijih dokumenata:\n%1", "New values of later documents:\n%1",
         "Nuevos valores de los documentos posteriores:\n%1", "Neue Werte späterer Belege:\n%1",
         "后续单据的新金额：\n%1"},

        // Posting forms (%1 of doc_saved_message is the form's "entry", "exit" or "transfer")
        // A reference of the form that another window deleted while it was open
        {"doc_refs_gone",
         "Artikal, skladište ili lokacija iz forme u međuvremenu su obrisani. Zatvorite formu i otvorite je ponovo.",
         "An item, warehouse or location of the form has been deleted in the meantime. Close the form and open it "
         "again.",
         "Un artículo, almacén o ubicación del formulario se eliminó mientras tanto. Cierre el formulario y ábralo de "
         "nuevo.",
         "Ein Artikel, Lager oder Lagerplatz des Formulars wurde inzwischen gelöscht. Schließen Sie das Formular und "
         "öffnen Sie es erneut.",
         "表单中的物品、仓库或库位已被删除。请关闭表单后重新打开。"},
        {"doc_saved_message", "%1 je uspešno sačuvan!", "%1 saved successfully!", "¡%1 guardada correctamente!",
         "%1 erfolgreich gespeichert!", "%1已成功保存！"},
        {"doc_lines", "Stavke", "Lines", "Líneas", "Positionen", "明细"},
        {"doc_lot", "Lot", "Lot", "Lote", "Charge", "批次"},
        {"doc_expiry", "Rok trajanja", "Expiry Date", "Fecha de caducidad", "Verfallsdatum", "有效期"},
        {"doc_from_location", "Iz lokacije", "From Location", "Ubicación de origen", "Von Lagerplatz", "来源库位"},
        {"doc_to_location", "U lokaciju", "To Location", "Ubicación de destino", "Nach Lagerplatz", "目标库位"},
        {"doc_cost_method", "Metoda trošenja", "Costing method", "Método de valoración", "Verbrauchsfolge",
         "出库计价方法"},
        {"doc_cost_fifo", "FIFO (prvi ulaz, prvi izlaz)", "FIFO (First In First Out)",
         "FIFO (primero en entrar, primero en salir)", "FIFO (zuerst rein, zuerst raus)", "FIFO（先进先出）"},
        {"doc_cost_avg", "AVG (Prosečna cena)", "AVG (Average Cost)", "AVG (Costo promedio)",
         "AVG (Durchschnittspreis)", "AVG（平均成本）"},
        {"doc_zero_price_question", "Cena je 0 u redu %1. Sačuvati?", "The price is 0 in row %1. Save anyway?",
         "El precio es 0 en la fila %1. ¿Guardar de todos modos?", "Der Preis ist 0 in Zeile %1. Trotzdem speichern?",
         "第 %1 行的价格为 0。仍要保存吗？"},
        // The checks before posting
        {"doc_text_too_long", "Polje \"%1\" može imati najviše %2 znakova (uneto: %3).",
         "The field \"%1\" can hold at most %2 characters (entered: %3).",
         "El campo \"%1\" admite como máximo %2 caracteres (introducidos: %3).",
         "Das Feld \"%1\" darf höchstens %2 Zeichen enthalten (eingegeben: %3).",
         "字段“%1”最多 %2 个字符（已输入 %3 个）。"},
        {"doc_number_required", "Broj dokumenta je obavezan!", "The document number is required!",
         "¡El número de documento es obligatorio!", "Die Dokumentnummer ist erforderlich!", "单据编号为必填项！"},
        {"doc_add_a_line", "Dodajte bar jednu stavku!", "Add at least one line!", "¡Añada al menos una línea!",
         "Fügen Sie mindestens eine Position hinzu!", "请至少添加一行！"},
        {"doc_select_both_warehouses", "Izaberite oba skladišta!", "Select both warehouses!",
         "¡Seleccione ambos almacenes!", "Bitte wählen Sie beide Lager!", "请选择两个仓库！"},
        {"doc_locations_must_differ", "Lokacije moraju biti različite za transfer u istom skladištu!",
         "The locations must differ for a transfer within one warehouse!",
         "¡Las ubicaciones deben ser distintas para una transferencia en el mismo almacén!",
         "Für einen Transfer im selben Lager müssen die Lagerplätze verschieden sein!",
         "同一仓库内转移时库位必须不同！"},
        {"doc_number_taken", "Broj dokumenta \"%1\" već postoji u sistemu.", "Document number \"%1\" already exists.",
         "El número de documento \"%1\" ya existe.", "Die Dokumentnummer \"%1\" ist bereits vergeben.",
         "单据编号“%1”已存在。"},
        {"doc_select_warehouse", "Izaberite skladište!", "Select a warehouse!", "¡Seleccione un almacén!",
         "Bitte wählen Sie ein Lager!", "请选择仓库！"},
        {"doc_no_stock_here", "Nema zaliha na izabranoj lokaciji!", "No stock at the selected location!",
         "¡No hay existencias en la ubicación seleccionada!", "Kein Bestand am gewählten Lagerplatz!",
         "所选库位没有库存！"},
        {"doc_number_exists", "Broj dokumenta već postoji", "Document number already exists",
         "El número de documento ya existe", "Dokumentnummer existiert bereits", "文档编号已存在"},
        {"doc_use_new_number", "Da li želite da koristite novi broj: \"%1\"?",
         "Do you want to use the new number \"%1\"?", "¿Desea usar el nuevo número \"%1\"?",
         "Möchten Sie die neue Nummer \"%1\" verwenden?", "是否使用新编号“%1”？"},

        // The item picker of exits and transfers
        {"doc_pick_item", "Izaberi artikal", "Select Item", "Seleccionar artículo", "Artikel auswählen", "选择物品"},
        {"doc_available", "Dostupno", "Available", "Disponible", "Verfügbar", "可用"},
        {"doc_ok", "OK", "OK", "Aceptar", "OK", "确定"},

        // The delivery note file
        {"doc_save_pdf", "Sačuvaj PDF dokument", "Save PDF Document", "Guardar documento PDF", "PDF-Dokument speichern",
         "保存 PDF 文档"},
        {"doc_pdf_filter", "PDF Files (*.pdf)", "PDF Files (*.pdf)", "Archivos PDF (*.pdf)", "PDF-Dateien (*.pdf)",
         "PDF 文件 (*.pdf)"},
        {"doc_pdf_saved", "PDF dokument je sačuvan: %1", "PDF document saved: %1", "Documento PDF guardado: %1",
         "PDF-Dokument gespeichert: %1", "PDF 文档已保存：%1"},
        {"doc_pdf_failed", "Greška pri generisanju PDF-a:\n%1", "Error generating the PDF:\n%1",
         "Error al generar el PDF:\n%1", "Fehler beim Erstellen der PDF-Datei:\n%1", "生成 PDF 时出错：\n%1"},
    };
    // The caller gets a reference to the one shared table, not a copy, so calling again costs no
    // rebuilding and yields the same rows in the same order. The reference stays valid until
    // static objects are destroyed at program exit. The table is const: a text changes by editing
    // its row, and switching language means reading another column, not altering the rows. In
    // doc_saved_message the Spanish "guardada" is feminine, which fits "entrada", "salida" and
    // "transferencia"; a form with a masculine noun, such as "documento", would need different
    // wording there, whereas "se eliminó" in doc_deleted_message suits either gender.
    return rows;
}

}  // namespace tarvo
