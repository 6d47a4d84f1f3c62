/*
 * Sets up the grouping register on the shared simple-register module: QAgrup reads one agrupamento
 * row by agr_id, and a new row's key comes from seq_agrupamento. A deletion is refused with the
 * given message while any est row's est_agrupamento still names the grouping.
 */
#include "registers/TDMAgrup.h"

#include "core/CamposCodigo.h"
#include "platform/db/TDataSet.h"

TDMAgrup::TDMAgrup(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QAgrup", "select * from  agrupamento where agr_id =:0 ", "agrupamento",
                                       "agr_id", "select nextval ('seq_agrupamento')",
                                       {{"agr_id", ftInteger, 0, "Código", false},
                                        {"agr_ref", ftString, 254, "Referencia", true},
                                        {"agr_prodes", ftString, 254, "Descrição", true},
                                        {"agr_embalagem", ftString, 254, "Embalagem", true},
                                        {"agr_un", ftString, 6, "UN", true},
                                        {"agr_cod_barras", ftString, 254, "Cod. Barras", true}},
                                       "select est_agrupamento from est where est_agrupamento= :0 limit 1",
                                       "Exclusão Rejeitada. Agrupamento está sendo utilizado em Produto!", false})
{
    // A new row hands its description field to LimpaCodigo before anything is typed.
    AoNovoRegistro = [](TDataSet *d) { LimpaCodigo(d->FieldByName(QStringLiteral("agr_prodes"))); };
}

TDMAgrup::~TDMAgrup() = default;
