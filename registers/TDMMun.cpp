/*
 * Sets up the municipality register on the simple-register base: one mun row by code, a new code
 * from seq_mun, an insertion refused when its state already has that name, and a deletion checked
 * against partners and then localities.
 */
#include "registers/TDMMun.h"

#include "core/CamposCodigo.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

TDMMun::TDMMun(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QMun", "select * from mun where muncod = :0", "mun", "muncod",
                                       "select nextval ('seq_mun')",
                                       {{"muncod", ftInteger, 0, "Codigo", false},
                                        {"mundes", ftString, 40, "Descrição", true},
                                        {"munufsigla", ftFixedChar, 2, "UF", true},
                                        {"muncodibge", ftInteger, 0, "Cod IBGE", false}},
                                       "select parmuncod from par where parmuncod = :0 limit 1",
                                       "Exclusão Rejeitada. Município está sendo utilizado em Parceiros!", false})
{
    AoNovoRegistro = [](TDataSet *d) { LimpaCodigo(d->FieldByName(QStringLiteral("mundes"))); };
    // Only a new municipality is checked: renaming one is left alone.
    AoValidar = [](TDataSet *d) {
        if (d->State() != dsInsert)
            return;
        // Example: Santos already exists in SP; a new Santos in SP is refused, while a new Santos
        // in another state passes.
        if (ExisteRegistro(QStringLiteral("select mundes from mun where mundes = :0 and munufsigla = :1"),
                           QVariantList{d->FieldByName(QStringLiteral("mundes"))->AsString(),
                                        d->FieldByName(QStringLiteral("munufsigla"))->AsString()}))
            throw Exception(QStringLiteral("Já existe um município cadastrado com essa descrição."));
    };
    // The delete handler runs the base's partner check itself before adding the locality check.
    Q.BeforeDelete = [this](TDataSet *d) { QMunBeforeDelete(d); };
}

TDMMun::~TDMMun() = default;

void TDMMun::QMunBeforeDelete(TDataSet *DataSet)
{
    // Partners first: their message wins when localities use it too.
    BeforeDelete(DataSet);
    // Reached only when the partner check passed; it refuses with the localities' message when any
    // locality still names this code.
    kv::RecusaSeUtilizado(QStringLiteral("select locmuncod from loc where locmuncod = :0 limit 1"),
                          DataSet->FieldByName(QStringLiteral("muncod"))->Value(),
                          QStringLiteral("Exclusão Rejeitada. Município está sendo utilizado em Localidades!"));
}
