// What a server role may not do, as the refusal reads (rights.h).

#include "core/base/translation_rows.h"

namespace tarvo {

// Hands out one refusal sentence for each of seven rights, from a table shared by all callers. The
// texts after a key run Serbian, English, Spanish, German, Chinese.
const TextRows& rights_text_rows()
{
    // Typing counted quantities and managing counts are separate rights with separate sentences,
    // so someone who may not manage counts is not told that typing quantities is forbidden too.
    // The sentences hold no markers and end without a full stop; a new one should do the same to
    // read like the rest.
    static const TextRows rows{
        {"refused_read", "Nemate pravo da čitate podatke", "You are not allowed to read the data",
         "No tiene permiso para leer los datos", "Sie haben keine Berechtigung, die Daten zu lesen", "您无权读取数据"},
        {"refused_post", "Nemate pravo da knjižite dokumente", "You are not allowed to post documents",
         "No tiene permiso para registrar documentos", "Sie haben keine Berechtigung, Dokumente zu buchen",
         "您无权过账文档"},
        {"refused_delete_documents", "Nemate pravo da brišete dokumente", "You are not allowed to delete documents",
         "No tiene permiso para eliminar documentos", "Sie haben keine Berechtigung, Dokumente zu löschen",
         "您无权删除文档"},
        {"refused_type_counts", "Nemate pravo da unosite popisane količine",
         "You are not allowed to enter counted quantities", "No tiene permiso para introducir cantidades contadas",
         "Sie haben keine Berechtigung, gezählte Mengen einzugeben", "您无权录入盘点数量"},
        {"refused_manage_counts", "Nemate pravo da upravljate popisima",
         "You are not allowed to manage inventory counts", "No tiene permiso para gestionar los recuentos",
         "Sie haben keine Berechtigung, Inventuren zu verwalten", "您无权管理盘点"},
        {"refused_master_data", "Nemate pravo da menjate šifrarnike", "You are not allowed to change master data",
         "No tiene permiso para modificar los datos maestros", "Sie haben keine Berechtigung, Stammdaten zu ändern",
         "您无权修改主数据"},
        {"refused_administer", "Nemate pravo da upravljate bazom i korisnicima",
         "You are not allowed to administer the database and its users",
         "No tiene permiso para administrar la base de datos ni sus usuarios",
         "Sie haben keine Berechtigung, die Datenbank und ihre Benutzer zu verwalten", "您无权管理数据库及其用户"},
    };
    // The table is built on the first call and kept, so later calls cost no more than handing back
    // this reference.
    return rows;
}

}  // namespace tarvo
