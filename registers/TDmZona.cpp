#include "registers/TDmZona.h"

#include "core/CamposCodigo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

TDmZona::TDmZona(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QZona", "select * from zona where zonacod = :0", "zona", "zonacod",
                                       "select nextval ('seq_zona')",
                                       {{"zonacod", ftInteger, 0, "Código", false},
                                        {"zonades", ftString, 254, "Descrição", true}},
                                       "select fornzonacod from forn where fornzonacod= :0 limit 1",
                                       "Exclusão Rejeitada. Zona está sendo utilizado em pelo menos um fornecedor!",
                                       true})
{
    // Unlike the other registers' modules this one keeps its component name.
    setObjectName(QStringLiteral("DmZona"));
    AoNovoRegistro = [](TDataSet *d) { LimpaCodigo(d->FieldByName(QStringLiteral("zonades"))); };
    // A copy arrives with the original's code: every new zone draws its own.
    AoValidar = [](TDataSet *d) {
        if (d->State() == dsInsert)
            d->FieldByName(QStringLiteral("zonacod"))->SetAsInteger(0);
    };
}

TDmZona::~TDmZona() = default;
