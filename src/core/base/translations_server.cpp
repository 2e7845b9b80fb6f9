// A database on a server: connecting to it from the window, making it ready, moving a file's data
// into it.

#include "core/base/translation_rows.h"

namespace tarvo {

const TextRows& server_text_rows()
{
    // A percent sign is a marker only when a digit follows. In server_copy_progress the %1 is
    // replaced and the next % stays as a sign: with 40, 200 and 500 the text reads "Moved 40% (200
    // of 500 rows)". For the same reason %APPDATA% in the password note is left alone. Its
    // backslashes are doubled because a single one would start an escape sequence. The markers
    // have fixed meanings across the languages: in server_copy_done %1 is the number of rows, %2
    // the source and %3 the target, whatever the word order.
    static const TextRows rows{
        // The window: the open database and the way to a server
        {"server_database_group", "Baza podataka", "Database", "Base de datos", "Datenbank", "数据库"},
        {"server_open_file", "Otvorena je datoteka: %1", "Open file: %1", "Archivo abierto: %1", "Geöffnete Datei: %1",
         "已打开文件：%1"},
        {"server_open_server", "Otvorena je serverska baza: %1", "Open server database: %1",
         "Base de datos del servidor abierta: %1", "Geöffnete Serverdatenbank: %1", "已打开服务器数据库：%1"},
        {"server_connect_button", "Poveži se sa serverom…", "Connect to server…", "Conectar con el servidor…",
         "Mit Server verbinden…", "连接到服务器…"},
        {"server_dialog_title", "Povezivanje sa serverom", "Connect to a server", "Conexión con un servidor",
         "Verbindung mit einem Server", "连接到服务器"},
        {"server_uri_label", "Adresa baze (URI):", "Database address (URI):", "Dirección de la base (URI):",
         "Adresse der Datenbank (URI):", "数据库地址（URI）："},
        {"server_uri_example", "postgresql://korisnik@server/baza", "postgresql://user@server/database",
         "postgresql://usuario@servidor/base", "postgresql://benutzer@server/datenbank",
         "postgresql://用户@服务器/数据库"},
        {"server_password_note",
         "Lozinka se ne pamti. Upišite je u datoteku .pgpass u svom korisničkom folderu (na Windows-u "
         "%APPDATA%\\postgresql\\pgpass.conf): tamo je libpq čuva i čita.",
         "The password is not remembered. Write it into the file .pgpass in your home folder (on Windows "
         "%APPDATA%\\postgresql\\pgpass.conf): libpq keeps and reads it there.",
         "La contraseña no se guarda. Escríbala en el archivo .pgpass de su carpeta personal (en Windows "
         "%APPDATA%\\postgresql\\pgpass.conf): libpq la guarda y la lee allí.",
         "Das Passwort wird nicht gespeichert. Tragen Sie es in die Datei .pgpass in Ihrem Benutzerordner ein "
         "(unter Windows %APPDATA%\\postgresql\\pgpass.conf): dort hält und liest libpq es.",
         "不会记住密码。请将其写入主文件夹中的 .pgpass 文件（Windows 上为 "
         "%APPDATA%\\postgresql\\pgpass.conf）：libpq 在那里保存并读取它。"},
        {"server_test_button", "Proveri vezu", "Test connection", "Probar conexión", "Verbindung testen", "测试连接"},
        {"server_connect", "Poveži se", "Connect", "Conectar", "Verbinden", "连接"},
        {"server_use_file_button", "Koristi lokalnu datoteku", "Use the local file", "Usar el archivo local",
         "Lokale Datei verwenden", "使用本地文件"},
        {"server_uri_needed", "Upišite adresu serverske baze, na primer postgresql://korisnik@server/baza.",
         "Enter the address of a server database, for example postgresql://user@server/database.",
         "Escriba la dirección de una base de datos del servidor, por ejemplo postgresql://usuario@servidor/base.",
         "Geben Sie die Adresse einer Serverdatenbank ein, zum Beispiel postgresql://benutzer@server/datenbank.",
         "请输入服务器数据库的地址，例如 postgresql://用户@服务器/数据库。"},
        {"server_test_ok", "Veza radi: prijavljeni ste kao %1.", "The connection works: you are signed in as %1.",
         "La conexión funciona: ha iniciado sesión como %1.",
         "Die Verbindung funktioniert: Sie sind als %1 angemeldet.", "连接正常：您以 %1 身份登录。"},
        {"server_test_failed", "Veza sa serverom ne radi:\n%1", "The server cannot be reached:\n%1",
         "No se puede conectar con el servidor:\n%1", "Der Server ist nicht erreichbar:\n%1", "无法连接到服务器：\n%1"},
        {"server_password_dropped", "Lozinka iz adrese je upotrebljena samo za ovu vezu i nije zapamćena.",
         "The password in the address was used for this connection only and was not remembered.",
         "La contraseña de la dirección se usó solo para esta conexión y no se guardó.",
         "Das Passwort in der Adresse wurde nur für diese Verbindung verwendet und nicht gespeichert.",
         "地址中的密码仅用于本次连接，未被记住。"},
        {"server_remembered_failed",
         "Zapamćena serverska baza se ne može otvoriti:\n%1\n\n%2\n\nOtvara se lokalna datoteka.",
         "The remembered server database cannot be opened:\n%1\n\n%2\n\nThe local file opens instead.",
         "No se puede abrir la base de datos del servidor recordada:\n%1\n\n%2\n\nSe abre el archivo local.",
         "Die gespeicherte Serverdatenbank kann nicht geöffnet werden:\n%1\n\n%2\n\nDie lokale Datei wird geöffnet.",
         "无法打开记住的服务器数据库：\n%1\n\n%2\n\n将改为打开本地文件。"},

        // The command line: making a server ready, moving a file's data into it
        {"server_not_a_server", "Ovo nije adresa serverske baze (postgresql://…): %1",
         "This is not the address of a server database (postgresql://…): %1",
         "Esta no es la dirección de una base de datos del servidor (postgresql://…): %1",
         "Das ist keine Adresse einer Serverdatenbank (postgresql://…): %1",
         "这不是服务器数据库的地址（postgresql://…）：%1"},
        {"server_not_a_file", "Izvor mora biti datoteka baze (.db), ne server: %1",
         "The source must be a database file (.db), not a server: %1",
         "El origen debe ser un archivo de base de datos (.db), no un servidor: %1",
         "Die Quelle muss eine Datenbankdatei (.db) sein, kein Server: %1",
         "来源必须是数据库文件（.db），而不是服务器：%1"},
        {"server_ready", "Serverska baza je spremna: %1 (šema %2).", "The server database is ready: %1 (schema %2).",
         "La base de datos del servidor está lista: %1 (esquema %2).",
         "Die Serverdatenbank ist bereit: %1 (Schema %2).", "服务器数据库已就绪：%1（模式 %2）。"},
        {"server_roles_made", "Uloge i njihova prava su napravljeni.", "The roles and their rights are in place.",
         "Los roles y sus derechos están creados.", "Die Rollen und ihre Rechte sind angelegt.",
         "角色及其权限已创建。"},
        {"server_roles_none", "Ova verzija još ne pravi uloge; napravljena je samo šema.",
         "This version makes no roles yet; only the schema was made.",
         "Esta versión aún no crea roles; solo se creó el esquema.",
         "Diese Version legt noch keine Rollen an; nur das Schema wurde angelegt.",
         "此版本尚不创建角色；仅创建了模式。"},
        {"server_init_failed", "Serverska baza nije pripremljena:\n%1", "The server database was not made ready:\n%1",
         "La base de datos del servidor no se preparó:\n%1", "Die Serverdatenbank wurde nicht vorbereitet:\n%1",
         "服务器数据库未能准备好：\n%1"},
        {"server_init_needs_rights",
         "Uloge i njihova prava pravi korisnik servera koji sme da pravi uloge (CREATEROLE), na primer "
         "administrator servera; pokrenite komandu kao on.",
         "The roles and their rights are made by a server user who may create roles (CREATEROLE), for example "
         "the server's administrator; run the command as that user.",
         "Los roles y sus derechos los crea un usuario del servidor que puede crear roles (CREATEROLE), por "
         "ejemplo el administrador del servidor; ejecute el comando como ese usuario.",
         "Die Rollen und ihre Rechte legt ein Serverbenutzer an, der Rollen anlegen darf (CREATEROLE), zum "
         "Beispiel der Administrator des Servers; führen Sie den Befehl als dieser Benutzer aus.",
         "角色及其权限须由可以创建角色（CREATEROLE）的服务器用户创建，例如服务器管理员；请以该用户身份运行此命令。"},
        {"server_target_not_empty",
         "Ciljna baza nije prazna: već sadrži artikle, skladišta ili dokumente. Podaci se prenose samo u praznu "
         "bazu; ništa nije promenjeno.",
         "The target database is not empty: it already holds items, warehouses or documents. Data is moved only "
         "into an empty database; nothing was changed.",
         "La base de datos de destino no está vacía: ya contiene artículos, almacenes o documentos. Los datos solo "
         "se trasladan a una base vacía; no se cambió nada.",
         "Die Zieldatenbank ist nicht leer: Sie enthält bereits Artikel, Lager oder Belege. Daten werden nur in eine "
         "leere Datenbank übertragen; es wurde nichts geändert.",
         "目标数据库不是空的：已包含物品、仓库或单据。数据只会转移到空数据库中；未做任何更改。"},
        {"server_copy_progress", "Preneto %1% (%2 od %3 redova)", "Moved %1% (%2 of %3 rows)",
         "Trasladado %1% (%2 de %3 filas)", "Übertragen %1% (%2 von %3 Zeilen)", "已转移 %1%（%2 / %3 行）"},
        {"server_copy_done", "Preneto je %1 redova iz %2 u %3.", "%1 rows were moved from %2 to %3.",
         "Se trasladaron %1 filas de %2 a %3.", "%1 Zeilen wurden von %2 nach %3 übertragen.",
         "已将 %1 行从 %2 转移到 %3。"},
        {"server_copy_failed", "Podaci nisu preneti; ciljna baza je ostala kakva je bila:\n%1",
         "The data was not moved; the target database is as it was:\n%1",
         "Los datos no se trasladaron; la base de destino quedó como estaba:\n%1",
         "Die Daten wurden nicht übertragen; die Zieldatenbank ist unverändert:\n%1",
         "数据未转移；目标数据库保持原样：\n%1"},
    };
    // Some rows above make promises, and the code showing them has to have kept them.
    // server_target_not_empty says that nothing was changed, so it fits only a refusal made before
    // the first write; server_copy_failed says that the target is as it was, so it fits only a
    // copy that was undone as a whole. server_password_dropped likewise states that the password
    // was not remembered. The example address appears both in server_uri_example and inside
    // server_uri_needed, so a change to one has to be repeated in the other for each language.
    return rows;
}

}  // namespace tarvo
