/*
 * Joins the window's texts, kept as rows of one key with five translations, into one table of keys
 * and texts per language. Work starts at TRANSLATIONS(), whose first call runs column() five
 * times; each run walks the rows of all eleven parts and takes a single language from them. The
 * result pairs each language code with a pointer to its table, and all_texts() in the localization
 * code copies that into its lookup maps. The tables and the language list are constant once built.
 * A text thus travels from row to column to map, and lookups ask the map alone.
 */
#include "core/base/translations.h"

#include "core/base/translation_rows.h"

#include <array>
#include <initializer_list>

namespace tarvo {

// A key is the contract with the code that asks for it: the lookup is an exact, case-sensitive
// match, so renaming a key here without its callers makes get() answer with the default or the
// bare key. Some keys are not written out where they are used: get_item_type() builds
// item_type_tool from TOOL, and get_doc_type() and get_currency_name() do the same with doc_type_
// and currency_. A search for the full key does not find those uses, so a row with one of these
// prefixes must not be dropped as unused.
const TextRows& common_text_rows()
{
    // The six values of a row are matched by position: key, Serbian, English, Spanish, German,
    // Chinese. All are plain char pointers, so two swapped translations still compile and show
    // under the wrong language. Neighbouring literals without a comma are joined into one, which
    // is how long sentences run over several lines; a comma forgotten between two translations
    // would glue them together, shift the rest one column to the left and leave the Chinese text
    // null. Markers such as %1 come back from the lookup unfilled, so each translation of a row
    // needs the same ones.
    static const TextRows rows{
        // Navigation and titles
        {"app_title", "TARVO IMS - Sistem za upravljanje zalihama", "TARVO IMS - Inventory Management System",
         "TARVO IMS - Sistema de Gestión de Inventario", "TARVO IMS - Lagerverwaltungssystem",
         "TARVO IMS - 库存管理系统"},
        {"dashboard", "Kontrolna tabla", "Dashboard", "Panel de Control", "Übersicht", "仪表板"},
        {"items", "Artikli", "Items", "Artículos", "Artikel", "物品"},
        {"warehouses", "Skladišta", "Warehouses", "Almacenes", "Lager", "仓库"},
        {"locations", "Lokacije", "Locations", "Ubicaciones", "Lagerplätze", "库位"},
        {"entry", "Ulaz", "Entry", "Entrada", "Eingang", "入库"},
        {"exit", "Izlaz", "Exit", "Salida", "Ausgang", "出库"},
        {"transfer", "Transfer", "Transfer", "Transferencia", "Transfer", "转移"},
        {"inventory_count", "Popis", "Inventory Count", "Recuento", "Inventur", "盘点"},
        {"reports", "Izveštaji", "Reports", "Informes", "Berichte", "报告"},
        {"labels", "Etikete", "Labels", "Etiquetas", "Etiketten", "标签"},
        {"settings", "Podešavanja", "Settings", "Configuración", "Einstellungen", "设置"},
        {"system_settings", "Sistemska podešavanja", "System Settings", "Configuración del Sistema",
         "Systemeinstellungen", "系统设置"},
        {"stock", "Zalihe", "Stock", "Inventario", "Bestand", "库存"},
        {"documents", "Dokumenti", "Documents", "Documentos", "Dokumente", "文档"},
        {"master_data", "Šifrarnici", "Master Data", "Datos Maestros", "Stammdaten", "主数据"},
        {"search", "Pretraga", "Search", "Buscar", "Suche", "搜索"},

        // Fields
        {"code", "Šifra", "Code", "Código", "Code", "代码"},
        {"name", "Naziv", "Name", "Nombre", "Name", "名称"},
        {"type", "Tip", "Type", "Tipo", "Typ", "类型"},
        {"quantity", "Količina", "Quantity", "Cantidad", "Menge", "数量"},
        {"unit", "Jedinica mere", "Unit of Measure", "Unidad de Medida", "Mengeneinheit", "计量单位"},
        {"price", "Cena", "Price", "Precio", "Preis", "价格"},
        {"currency", "Valuta", "Currency", "Moneda", "Währung", "货币"},
        {"warehouse", "Skladište", "Warehouse", "Almacén", "Lager", "仓库"},
        {"location", "Lokacija", "Location", "Ubicación", "Lagerplatz", "库位"},
        {"lot", "Lot/Serija", "Lot/Serial", "Lote/Serie", "Charge/Serie", "批次/序列号"},
        {"date", "Datum", "Date", "Fecha", "Datum", "日期"},

        // Buttons and actions
        {"save", "Sačuvaj", "Save", "Guardar", "Speichern", "保存"},
        {"cancel", "Otkaži", "Cancel", "Cancelar", "Abbrechen", "取消"},
        {"delete", "Obriši", "Delete", "Eliminar", "Löschen", "删除"},
        {"edit", "Izmeni", "Edit", "Editar", "Bearbeiten", "编辑"},
        {"new", "Novi", "New", "Nuevo", "Neu", "新建"},
        {"all", "sve", "all", "todos", "alle", "全部"},
        {"refresh", "Osveži podatke", "Refresh Data", "Actualizar Datos", "Daten aktualisieren", "刷新数据"},
        {"export", "Izvezi u Excel", "Export to Excel", "Exportar a Excel", "Nach Excel exportieren", "导出到 Excel"},
        {"import", "Uvezi iz Excel-a", "Import from Excel", "Importar desde Excel", "Aus Excel importieren",
         "从 Excel 导入"},
        {"actions", "Akcije", "Actions", "Acciones", "Aktionen", "操作"},
        {"details", "Detalji", "Details", "Detalles", "Details", "详情"},
        {"close", "Zatvori", "Close", "Cerrar", "Schließen", "关闭"},
        // The status of an open inventory count, not the verb.
        {"open", "Otvoren", "Open", "Abierto", "Offen", "打开"},
        {"view", "Pregled", "View", "Ver", "Anzeigen", "查看"},
        {"print", "Štampaj", "Print", "Imprimir", "Drucken", "打印"},
        {"preview", "Pregled", "Preview", "Vista Previa", "Vorschau", "预览"},

        // Key figures and stock overview
        {"total_value", "Ukupna vrednost", "Total Value", "Valor Total", "Gesamtwert", "总价值"},
        {"dead_stock", "Mrtve zalihe", "Dead Stock", "Stock Inmovilizado", "Ladenhüter", "呆滞库存"},
        {"below_min", "Ispod minimuma", "Below Minimum", "Bajo Mínimo", "Unter Minimum", "低于最低库存"},
        {"aging", "Starost", "Aging", "Antigüedad", "Alter", "库龄"},
        {"days", "dana", "days", "días", "Tage", "天"},
        // Unit under the below-minimum count ("5 artikala").
        {"artikala", "artikala", "items", "artículos", "Artikel", "项"},
        {"stock_by_location", "Zalihe po lokacijama", "Stock by Location", "Inventario por Ubicación",
         "Bestand nach Lagerplatz", "按库位库存"},
        {"last_transactions", "Poslednje transakcije", "Last Transactions", "Últimas Transacciones", "Letzte Buchungen",
         "最近交易"},
        {"realtime_overview", "Pregled u realnom vremenu", "Real-time Overview", "Resumen en Tiempo Real",
         "Echtzeit-Übersicht", "实时概览"},

        // Item types
        {"item_type_mat", "Materijal", "Material", "Material", "Material", "材料"},
        {"item_type_os", "Osnovno sredstvo", "Fixed Asset", "Activo Fijo", "Anlagevermögen", "固定资产"},
        {"item_type_fg", "Gotov proizvod", "Finished Product", "Producto Terminado", "Fertigerzeugnis", "成品"},
        {"item_type_tool", "Alat i sitan inventar", "Tool and Small Inventory", "Herramienta e Inventario Pequeño",
         "Werkzeug und Kleininventar", "工具和小型库存"},
        {"item_type_pp", "Poluproizvod", "Semi-finished Product", "Producto Semi-Terminado", "Halbfertigerzeugnis",
         "半成品"},
        {"item_type_tr", "Trgovačka roba", "Trade Goods", "Mercancía", "Handelsware", "贸易商品"},

        // Document types
        {"doc_type_entry", "Ulaz", "Entry", "Entrada", "Eingang", "入库"},
        {"doc_type_exit", "Izlaz", "Exit", "Salida", "Ausgang", "出库"},
        {"doc_type_transfer", "Transfer", "Transfer", "Transferencia", "Transfer", "转移"},
        {"doc_type_correction", "Korekcija", "Correction", "Corrección", "Korrektur", "更正"},
        {"doc_type_count", "Popisna korekcija", "Count Correction", "Corrección de Inventario", "Inventurkorrektur",
         "盘点更正"},

        // Currencies
        {"currency_usd", "Američki dolar", "US Dollar", "Dólar Estadounidense", "US-Dollar", "美元"},
        {"currency_eur", "Evro", "Euro", "Euro", "Euro", "欧元"},
        {"currency_gbp", "Britanska funta", "British Pound", "Libra Esterlina", "Britisches Pfund", "英镑"},
        {"currency_jpy", "Japanski jen", "Japanese Yen", "Yen Japonés", "Japanischer Yen", "日元"},
        {"currency_cny", "Kineski juan", "Chinese Yuan", "Yuan Chino", "Chinesischer Yuan", "人民币"},
        {"currency_aud", "Australijski dolar", "Australian Dollar", "Dólar Australiano", "Australischer Dollar",
         "澳元"},
        {"currency_cad", "Kanadski dolar", "Canadian Dollar", "Dólar Canadiense", "Kanadischer Dollar", "加元"},
        {"currency_chf", "Švajcarski franak", "Swiss Franc", "Franco Suizo", "Schweizer Franken", "瑞士法郎"},
        {"currency_inr", "Indijska rupija", "Indian Rupee", "Rupia India", "Indische Rupie", "印度卢比"},
        {"currency_brl", "Brazilski real", "Brazilian Real", "Real Brasileño", "Brasilianischer Real", "巴西雷亚尔"},
        {"currency_rsd", "Srpski dinar", "Serbian Dinar", "Dinar Serbio", "Serbischer Dinar", "塞尔维亚第纳尔"},

        // Inventory counts
        {"blind_count", "Slepi popis", "Blind Count", "Inventario Ciego", "Blindinventur", "盲盘"},
        {"non_blind_count", "Vidljiv popis", "Non-Blind Count", "Inventario Visible", "Offene Inventur", "明盘"},
        {"system_qty", "Sistemska količina", "System Quantity", "Cantidad del Sistema", "Systemmenge", "系统数量"},
        {"counted_qty", "Zatečena količina", "Counted Quantity", "Cantidad Contada", "Gezählte Menge", "盘点数量"},
        {"variance", "Razlika", "Variance", "Diferencia", "Differenz", "差异"},
        {"new_count", "Novi popis", "New Count", "Nuevo Inventario", "Neue Inventur", "新建盘点"},
        {"close_count", "Zatvori popis", "Close Count", "Cerrar Inventario", "Inventur abschließen", "关闭盘点"},
        {"unlock_count", "Otključaj popis", "Unlock Count", "Desbloquear Inventario", "Inventur entsperren",
         "解锁盘点"},
        {"delete_count", "Obriši popis", "Delete Count", "Eliminar Inventario", "Inventur löschen", "删除盘点"},
        {"calculate", "Izračunaj", "Calculate", "Calcular", "Berechnen", "计算"},
        {"create_correction", "Kreiraj korekciju", "Create Correction", "Crear Corrección", "Korrektur erstellen",
         "创建更正"},
        {"add_line", "Dodaj stavku", "Add Line", "Agregar Línea", "Position hinzufügen", "添加行"},
        {"edit_line", "Izmeni stavku", "Edit Line", "Editar Línea", "Position bearbeiten", "编辑行"},
        {"delete_line", "Obriši stavku", "Delete Line", "Eliminar Línea", "Position löschen", "删除行"},

        // Message box titles and messages
        {"error", "Greška", "Error", "Error", "Fehler", "错误"},
        {"success", "Uspeh", "Success", "Éxito", "Erfolg", "成功"},
        {"confirm", "Potvrda", "Confirm", "Confirmar", "Bestätigen", "确认"},
        {"warning", "Upozorenje", "Warning", "Advertencia", "Warnung", "警告"},
        {"info", "Informacija", "Information", "Información", "Information", "信息"},
        {"error_loading", "Greška pri učitavanju", "Error loading", "Error al cargar", "Fehler beim Laden", "加载错误"},
        {"error_saving", "Greška pri čuvanju", "Error saving", "Error al guardar", "Fehler beim Speichern", "保存错误"},
        {"error_deleting", "Greška pri brisanju", "Error deleting", "Error al eliminar", "Fehler beim Löschen",
         "删除错误"},
        {"saved_successfully", "Uspešno sačuvano", "Saved successfully", "Guardado correctamente",
         "Erfolgreich gespeichert", "保存成功"},
        {"deleted_successfully", "Uspešno obrisano", "Deleted successfully", "Eliminado correctamente",
         "Erfolgreich gelöscht", "删除成功"},
        {"confirm_delete", "Da li ste sigurni da želite da obrišete?", "Are you sure you want to delete?",
         "¿Está seguro de que desea eliminar?", "Sind Sie sicher, dass Sie löschen möchten?", "确定要删除吗？"},
        {"confirm_delete_all", "Da li ste sigurni da želite da obrišete sve podatke?",
         "Are you sure you want to delete all data?", "¿Está seguro de que desea eliminar todos los datos?",
         "Sind Sie sicher, dass Sie alle Daten löschen möchten?", "确定要删除所有数据吗？"},
        {"no_selection", "Ništa nije izabrano", "Nothing selected", "Nada seleccionado", "Nichts ausgewählt",
         "未选择任何项"},
        {"select_item", "Izaberite stavku", "Please select an item", "Seleccione un elemento",
         "Bitte wählen Sie einen Eintrag", "请选择一项"},
        {"select_date", "Izaberite datum", "Select a date", "Seleccione una fecha", "Datum auswählen", "选择日期"},
        {"language", "Jezik", "Language", "Idioma", "Sprache", "语言"},

        // Full reset
        {"reset_database", "Resetuj bazu podataka", "Reset Database", "Restablecer Base de Datos",
         "Datenbank zurücksetzen", "重置数据库"},
        {"delete_all_data", "Obriši sve podatke", "Delete All Data", "Eliminar Todos los Datos", "Alle Daten löschen",
         "删除所有数据"},
        {"confirm_reset", "Da li ste SIGURNI da želite da obrišete SVE podatke iz aplikacije?",
         "Are you SURE you want to delete ALL data from the application?",
         "¿Está SEGURO de que desea eliminar TODOS los datos de la aplicación?",
         "Sind Sie SICHER, dass Sie ALLE Daten aus der Anwendung löschen möchten?",
         "您确定要删除应用程序中的所有数据吗？"},
        // What a full reset deletes: exactly the program's own records (it keeps no partners or users).
        {"reset_warning",
         "Ovo će obrisati: sve artikle, sva skladišta, sve lokacije, sve dokumente, sve popise i sve zalihe.",
         "This will delete: all items, all warehouses, all locations, all documents, all counts and all stock.",
         "Esto eliminará: todos los artículos, todos los almacenes, todas las ubicaciones, todos los documentos, todos "
         "los inventarios y todas las existencias.",
         "Dies löscht: alle Artikel, alle Lager, alle Lagerplätze, alle Dokumente, alle Inventuren und alle Bestände.",
         "这将删除：所有物品、所有仓库、所有库位、所有单据、所有盘点和所有库存。"},
        {"reset_note", "Napomena: Podešavanja sistema se ne brišu.", "Note: System settings are not deleted.",
         "Nota: La configuración del sistema no se elimina.", "Hinweis: Die Systemeinstellungen werden nicht gelöscht.",
         "注意：系统设置不会被删除。"},
        {"reset_irreversible", "OVA AKCIJA SE NE MOŽE PONIŠTITI!", "THIS ACTION CANNOT BE UNDONE!",
         "¡ESTA ACCIÓN NO SE PUEDE DESHACER!", "DIESE AKTION KANN NICHT RÜCKGÄNGIG GEMACHT WERDEN!",
         "此操作无法撤销！"},
        {"reset_backup_note", "Preporučuje se kreiranje backup-a pre brisanja.",
         "It is recommended to create a backup before deletion.",
         "Se recomienda crear una copia de seguridad antes de eliminar.",
         "Es wird empfohlen, vor dem Löschen eine Sicherung zu erstellen.", "建议在删除前创建备份。"},
        {"reset_success", "Svi podaci su obrisani!", "All data has been deleted!",
         "¡Todos los datos han sido eliminados!", "Alle Daten wurden gelöscht!", "所有数据已被删除！"},
        {"reset_success_info", "Aplikacija je resetovana na početno stanje. Možete početi sa unosom novih podataka.",
         "Application has been reset to initial state. You can start entering new data.",
         "La aplicación se ha restablecido al estado inicial. Puede comenzar a introducir nuevos datos.",
         "Die Anwendung wurde auf den Anfangszustand zurückgesetzt. Sie können mit der Eingabe neuer Daten beginnen.",
         "应用程序已重置为初始状态。您可以开始输入新数据。"},

        // Filters
        {"filter", "Filter", "Filter", "Filtro", "Filter", "筛选"},
        {"clear", "Očisti", "Clear", "Limpiar", "Leeren", "清除"},
        {"all_warehouses", "Sva skladišta", "All Warehouses", "Todos los Almacenes", "Alle Lager", "所有仓库"},
        {"all_types", "Svi tipovi", "All Types", "Todos los Tipos", "Alle Typen", "所有类型"},
        {"all_ages", "Sve starosti", "All Ages", "Todas las Antigüedades", "Alle Altersklassen", "所有库龄"},
        {"pallet", "Paletna", "Pallet", "Paletizado", "Palettenware", "托盘"},
        {"bulk", "Rasuta", "Bulk", "A Granel", "Schüttgut", "散装"},
        {"age_0_30", "0-30 dana", "0-30 days", "0-30 días", "0-30 Tage", "0-30天"},
        {"age_31_90", "31-90 dana", "31-90 days", "31-90 días", "31-90 Tage", "31-90天"},
        {"age_91_180", "91-180 dana", "91-180 days", "91-180 días", "91-180 Tage", "91-180天"},
        {"age_181_365", "181-365 dana", "181-365 days", "181-365 días", "181-365 Tage", "181-365天"},
        {"age_365_plus", "365+ dana", "365+ days", "365+ días", "365+ Tage", "365+天"},

        // Columns and document fields
        {"item", "Artikal", "Item", "Artículo", "Artikel", "物品"},
        {"value", "Vrednost", "Value", "Valor", "Wert", "价值"},
        {"last_movement", "Poslednji ulaz", "Last Movement", "Último Movimiento", "Letzte Bewegung", "最后变动"},
        {"document", "Dokument", "Document", "Documento", "Dokument", "文档"},
        {"document_no", "Broj dokumenta", "Document No.", "N.º de Documento", "Dokumentnummer", "文档编号"},
        {"document_info", "Informacije o dokumentu", "Document Information", "Información del Documento",
         "Dokumentinformationen", "文档信息"},
        {"document_lines", "Stavke dokumenta", "Document Lines", "Líneas del Documento", "Dokumentpositionen",
         "文档明细"},
        {"reason", "Razlog", "Reason", "Motivo", "Grund", "原因"},
        {"note", "Napomena", "Note", "Nota", "Anmerkung", "备注"},

        // Notes under the delete questions
        {"all_related_items_and_stock_will_be_deleted", "Sve povezane stavke i zalihe će takođe biti obrisane",
         "All related items and stock will also be deleted",
         "También se eliminarán todos los artículos y existencias relacionados",
         "Alle zugehörigen Positionen und Bestände werden ebenfalls gelöscht", "所有相关项目和库存也将被删除"},
        {"all_related_locations_and_stock_will_be_deleted", "Sve povezane lokacije i zalihe će takođe biti obrisane",
         "All related locations and stock will also be deleted",
         "También se eliminarán todas las ubicaciones y existencias relacionadas",
         "Alle zugehörigen Lagerplätze und Bestände werden ebenfalls gelöscht", "所有相关库位和库存也将被删除"},
        {"all_related_stock_will_be_deleted", "Sve povezane zalihe će takođe biti obrisane",
         "All related stock will also be deleted", "También se eliminarán todas las existencias relacionadas",
         "Alle zugehörigen Bestände werden ebenfalls gelöscht", "所有相关库存也将被删除"},
        {"error_printing", "Greška pri štampi", "Error printing", "Error al imprimir", "Fehler beim Drucken",
         "打印错误"},

        {"created_by", "Kreirao", "Created By", "Creado por", "Erstellt von", "创建人"},
        {"status", "Status", "Status", "Estado", "Status", "状态"},
        {"closed", "Zatvoren", "Closed", "Cerrado", "Geschlossen", "关闭"},

        // Labels
        {"label_pallet", "Paleta", "Pallet", "Palé", "Palette", "托盘"},
        {"label_box", "Kutija", "Box", "Caja", "Karton", "箱"},
        {"label_bin", "Bin", "Bin", "Contenedor", "Behälter", "料箱"},
        {"label_type", "Tip etikete", "Label Type", "Tipo de Etiqueta", "Etikettentyp", "标签类型"},
        {"label_data", "Podaci etikete", "Label Data", "Datos de la Etiqueta", "Etikettendaten", "标签数据"},
        {"without_location", "-- Bez lokacije --", "-- Without Location --", "-- Sin Ubicación --",
         "-- Ohne Lagerplatz --", "-- 无库位 --"},

        // Dialog titles
        {"new_item", "Novi artikal", "New Item", "Nuevo Artículo", "Neuer Artikel", "新建物品"},
        {"edit_item", "Izmena artikla", "Edit Item", "Editar Artículo", "Artikel bearbeiten", "编辑物品"},
        {"new_warehouse", "Novo skladište", "New Warehouse", "Nuevo Almacén", "Neues Lager", "新建仓库"},
        {"edit_warehouse", "Izmena skladišta", "Edit Warehouse", "Editar Almacén", "Lager bearbeiten", "编辑仓库"},
        {"new_location", "Nova lokacija", "New Location", "Nueva Ubicación", "Neuer Lagerplatz", "新建库位"},
        {"edit_location", "Izmena lokacije", "Edit Location", "Editar Ubicación", "Lagerplatz bearbeiten", "编辑库位"},
        {"new_entry", "Novi ulaz", "New Entry", "Nueva Entrada", "Neuer Eingang", "新建入库"},
        {"new_exit", "Novi izlaz", "New Exit", "Nueva Salida", "Neuer Ausgang", "新建出库"},
        {"new_transfer", "Novi transfer", "New Transfer", "Nueva Transferencia", "Neuer Transfer", "新建转移"},

        // Automatic backup (%1 and %2 are filled in by the program)
        {"auto_backup_rule",
         "Automatski backup se pravi pri pokretanju i svakog sata kada je poslednji stariji od %1 sata; čuva se "
         "%2 najnovijih.",
         "An automatic backup is made at start and every hour when the last one is older than %1 hours; the newest %2 "
         "are kept.",
         "Se hace una copia de seguridad automática al iniciar y cada hora cuando la última tiene más de %1 horas; se "
         "conservan las %2 más recientes.",
         "Eine automatische Sicherung wird beim Start und stündlich erstellt, wenn die letzte älter als %1 Stunden "
         "ist; "
         "die neuesten %2 werden behalten.",
         "启动时及每小时检查：最近一次自动备份超过 %1 小时即自动备份；保留最新的 %2 个。"},
        {"last_auto_backup", "Poslednji automatski backup: %1\n%2", "Last automatic backup: %1\n%2",
         "Última copia de seguridad automática: %1\n%2", "Letzte automatische Sicherung: %1\n%2",
         "最近一次自动备份：%1\n%2"},
        {"no_auto_backup", "Automatski backup još nije napravljen.", "No automatic backup has been made yet.",
         "Todavía no se ha hecho ninguna copia de seguridad automática.",
         "Es wurde noch keine automatische Sicherung erstellt.", "尚未进行自动备份。"},
        {"auto_backup_created", "Automatski backup kreiran: %1", "Automatic backup created: %1",
         "Copia de seguridad automática creada: %1", "Automatische Sicherung erstellt: %1", "已创建自动备份：%1"},
        {"auto_backup_failed", "Automatski backup nije uspeo: %1", "Automatic backup failed: %1",
         "La copia de seguridad automática falló: %1", "Automatische Sicherung fehlgeschlagen: %1", "自动备份失败：%1"},

        // Shell: deletion question, first start, about box, unsaved lines
        {"delete_document_question", "Obrisati %1 %2? Zalihe će biti vraćene.",
         "Delete %1 %2? The stock will be restored.", "¿Eliminar %1 %2? Las existencias se restaurarán.",
         "%1 %2 löschen? Der Bestand wird wiederhergestellt.", "删除%1 %2？库存将被恢复。"},
        {"welcome_title", "Dobro došli u TARVO IMS", "Welcome to TARVO IMS", "Bienvenido a TARVO IMS",
         "Willkommen bei TARVO IMS", "欢迎使用 TARVO IMS"},
        {"welcome_text",
         "Baza je prazna. Počnite u tri koraka, ili učitajte primer podataka da biste isprobali program.",
         "The database is empty. Start in three steps, or load sample data to try the program.",
         "La base de datos está vacía. Empiece en tres pasos o cargue datos de ejemplo para probar el programa.",
         "Die Datenbank ist leer. Beginnen Sie in drei Schritten oder laden Sie Beispieldaten zum Ausprobieren.",
         "数据库为空。按三个步骤开始，或加载示例数据试用本程序。"},
        {"welcome_warehouse", "1. Kreirajte skladište", "1. Create a warehouse", "1. Cree un almacén",
         "1. Lager anlegen", "1. 创建仓库"},
        {"welcome_items", "2. Dodajte ili uvezite artikle", "2. Add or import items", "2. Añada o importe artículos",
         "2. Artikel anlegen oder importieren", "2. 添加或导入物品"},
        {"welcome_entry", "3. Proknjižite prvi ulaz", "3. Post the first entry", "3. Registre la primera entrada",
         "3. Ersten Eingang buchen", "3. 过账第一笔入库"},
        {"load_demo_data", "Učitaj primer podataka", "Load sample data", "Cargar datos de ejemplo",
         "Beispieldaten laden", "加载示例数据"},
        {"demo_loaded", "Primer podataka je učitan.", "Sample data loaded.", "Datos de ejemplo cargados.",
         "Beispieldaten geladen.", "示例数据已加载。"},
        {"about", "O programu", "About", "Acerca de", "Über", "关于"},
        {"version", "Verzija", "Version", "Versión", "Version", "版本"},
        {"database_file", "Baza podataka", "Database", "Base de datos", "Datenbank", "数据库"},
        {"backup_folder", "Folder za backup", "Backup folder", "Carpeta de copias", "Sicherungsordner", "备份文件夹"},
        {"discard_lines_question", "Odbaciti unete stavke?", "Discard the entered lines?",
         "¿Descartar las líneas introducidas?", "Eingegebene Positionen verwerfen?", "放弃已输入的行？"},
    };
    // The vector is built on the first call and then stays in place, so the address column() takes
    // of it holds through all five passes; a return by value would leave no lasting object to
    // point at and would not compile there. Rows that look alike still have to stay apart: view
    // and preview are both "Pregled" in Serbian but "View" and "Preview" in English, so an equal
    // text in one language is no ground for merging two keys.
    return rows;
}

namespace {

// One column of all the rows, file after file.
TextTable column(const char* TextRow::*language)
{
    // Starts empty and gets one entry per row, whichever column is asked for. As the same rows are
    // walked for each language, the five tables hold the same keys at the same positions and
    // differ only in their texts. The column comes as a pointer to member, so one loop serves all
    // languages: &TextRow::de picks the German text of whatever row it is applied to.
    // &TextRow::key has the same type and would compile too, giving a table that translates each
    // key into itself.
    TextTable table;
    // A part's rows reach the window only through this list. A new function of rows must be added
    // here as well as declared, or its keys are in no table and lookups show the default or the
    // key itself. The list holds pointers, which spares copying eleven vectors on each of the five
    // passes. Its order matters only if a key occurs twice: the map filled from these tables keeps
    // the last text inserted, so a row in rights_text_rows() would replace one of the same key in
    // common_text_rows().
    for (const TextRows* rows :
         {&common_text_rows(), &shell_text_rows(), &documents_text_rows(), &counts_text_rows(),
          &master_data_text_rows(), &reports_text_rows(), &exchange_text_rows(), &history_text_rows(),
          &keyboard_text_rows(), &server_text_rows(), &rights_text_rows()}) {
        // Rows are read in place and in their written order; a part without rows adds nothing and
        // needs no special case. Keys have to stay plain ASCII, because all_texts() decodes them
        // as Latin-1 and only the texts as UTF-8. A key containing a letter such as š, two bytes
        // in UTF-8, would turn into two other characters there and no longer match what a caller
        // asks for.
        for (const TextRow& row : *rows) {
            // For the row "save", &TextRow::de adds "save" with "Speichern", and &TextRow::en adds
            // "save" with "Save". The text is not checked: an empty one is added like any other,
            // and since get() then finds the key, it returns the empty text and not the caller's
            // default. A text still to be translated should therefore hold something readable,
            // such as the English words, and not an empty string.
            table.emplace_back(row.key, row.*language);
        }
    }
    // The table is a plain sequence in row order, neither sorted nor checked for repeated keys;
    // finding a text by its key is left to the hash that all_texts() fills from it. Its address
    // must not be taken before it has reached its slot in the array of TRANSLATIONS(), as this
    // local ends with the call.
    return table;
}

}  // namespace

// Gives the languages the program knows, and so decides which codes has_language() accepts and
// set_language() switches to. Codes are compared exactly: sr is known, SR is not. Two of them are
// also written into the localization code and cannot be renamed here alone: en supplies the texts
// when a Localization is constructed with an unknown code, and sr is the default language, the one
// serbian_localization() asks for and the one plural_suffix() gives three forms. The first call
// builds everything, and threads arriving meanwhile wait until it is complete.
const std::vector<LanguageTexts>& TRANSLATIONS()
{
    // The order of these calls sets the indices used below, from 0 for Serbian to 4 for Chinese.
    // The array has to come before the list, which stores addresses of its elements; a static
    // built first is also destroyed last, so the pointers hold as long as the list does. The
    // elements of a std::array do not move. Its size is written by hand: a sixth column without a
    // larger size does not compile, while a larger size without another column leaves an empty
    // table at the end, in which no key would be found.
    static const std::array<TextTable, 5> tables{column(&TextRow::sr), column(&TextRow::en), column(&TextRow::es),
                                                 column(&TextRow::de), column(&TextRow::zh)};
    // Each code must meet the index of its own column: de goes with tables[3] because
    // column(&TextRow::de) is the fourth call above. A wrong pair compiles and shows one language
    // under the code of another. A further language takes a new last field in TextRow, a text in
    // every row, a column above and a pair here; a row left without the text holds a null pointer,
    // which decodes to an empty text and hides the default. Two pairs with the same code would
    // share one map in all_texts(), the later texts replacing the earlier.
    static const std::vector<LanguageTexts> languages{
        {"sr", &tables[0]}, {"en", &tables[1]}, {"es", &tables[2]}, {"de", &tables[3]}, {"zh", &tables[4]}};
    // Callers get the static itself, so the table pointers inside it stay usable after the call.
    // all_texts() follows each pointer without a null check, which works because each pair above
    // points at an element of the array; a language must not be listed here with a null table. The
    // order of the pairs plays no part in lookups, as the codes become the keys of a map.
    return languages;
}

}  // namespace tarvo
