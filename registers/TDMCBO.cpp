/*
 * Sets up the CBO register on the simple-register module with no key sequence, so cbocod is typed
 * by the user. A new row starts at code 0, a typed code is checked against cbo before posting, and
 * a deletion is checked against func.funccbocod.
 */
#include "registers/TDMCBO.h"

#include "core/CamposCodigo.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

TDMCBO::TDMCBO(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QCBO", "select * from cbo where cbocod = :0", "cbo", "cbocod", nullptr,
                                       {{"cbocod", ftInteger, 0, "Codigo", true},
                                        {"cbodes", ftString, 200, "Descrição", false}},
                                       "select funccbocod from func where funccbocod= :0 limit 1",
                                       "Exclusão Rejeitada. C.B.O está sendo utilizado em Funções!", false})
{
    AoNovoRegistro = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("cbocod"))->SetAsInteger(0);
        LimpaCodigo(d->FieldByName(QStringLiteral("cbodes")));
    };
    AoValidar = [](TDataSet *d) {
        TField *codigo = d->FieldByName(QStringLiteral("cbocod"));
        // An edit that keeps its code has nothing to compare with.
        const bool novoCodigo =
            d->State() == dsInsert || (d->State() == dsEdit && codigo->Value() != codigo->OldValue());
        // Example: inserting code 123 when cbo already holds 123 throws here; editing row 123 to
        // 124 checks 124, while saving it with 123 unchanged queries nothing.
        if (novoCodigo && ExisteRegistro(QStringLiteral("select cbocod from cbo where cbocod = :0 "), codigo->Value()))
            throw Exception(QStringLiteral("Código Brasileiro de Ocupação já cadastrado."));
    };
}

TDMCBO::~TDMCBO() = default;
