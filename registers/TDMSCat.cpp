/*
 * Configures the subcategory module on the simple-register base. Rows are scat, keyed by scatcod
 * from seq_scat, with a required description and category. Deleting is refused while any pro row
 * names the subcategory in proscatcod.
 */
#include "registers/TDMSCat.h"

#include "core/CamposCodigo.h"
#include "platform/db/TDataSet.h"

TDMSCat::TDMSCat(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QSCat", "select * from scat where scatcod = :0", "scat", "scatcod",
                                       "select nextval ('seq_scat')",
                                       {{"scatcod", ftInteger, 0, "Código", false},
                                        {"scatdes", ftString, 254, "Descrição", true},
                                        {"scatcatcod", ftInteger, 0, "Categoria", true}},
                                       "select proscatcod from pro where proscatcod= :0 limit 1",
                                       "Exclusão Rejeitada. SubCategoria está sendo utilizada em Segmentos!", false})
{
    // A new row starts with its category code passed through LimpaCodigo, before the
    // required-field check applies.
    AoNovoRegistro = [](TDataSet *d) { LimpaCodigo(d->FieldByName(QStringLiteral("scatcatcod"))); };
}

TDMSCat::~TDMSCat() = default;
