#include "registers/TDMCest.h"

#include "core/CamposCodigo.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

TDMCest::TDMCest(QObject *dono)
    : kv::ModuloCadastroSimples(
          dono,
          // The number is a text: the empty opening's 0 must compare as one.
          {"QCest",
           "select cestnum,cestitem,cast(cestdes as character (254)) as cestdes from cest where cestnum = "
           "cast(:0 as varchar)",
           "cest", "cestnum", nullptr,
           {{"cestnum", ftString, 15, "Número", true},
            {"cestitem", ftString, 10, "Item", false},
            {"cestdes", ftString, 254, "Descrição", false}},
           nullptr, nullptr, false})
{
    AoNovoRegistro = [](TDataSet *d) {
        TField *numero = d->FieldByName(QStringLiteral("cestnum"));
        numero->SetAsString(QString());
        LimpaCodigo(numero);
    };
    AoValidar = [](TDataSet *d) {
        if (d->State() != dsInsert)
            return;
        // Read without a lock: a number another workstation takes meanwhile
        // fails on the table's key at the apply, which keeps the row pending.
        const QString numero = d->FieldByName(QStringLiteral("cestnum"))->AsString();
        if (ExisteRegistro(QStringLiteral("select cestnum from cest where cestnum = :0"), numero))
            throw Exception(QStringLiteral("O CEST número \"") + numero + QStringLiteral("\" já está cadastrado."));
    };
}

TDMCest::~TDMCest() = default;
