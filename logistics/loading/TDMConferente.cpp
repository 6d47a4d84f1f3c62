/*
 * Sets up the checker register on the simple-register base, with a conferente query keyed by the
 * partner code, and drives a TDMPar partner module alongside it. Abrir, Novo and Alterar move both
 * datasets together. The validation hook posts a pending partner before the checker and copies
 * parcod into a new checker, and cancelling the checker cancels a pending partner.
 */
#include "logistics/loading/TDMConferente.h"

#include "core/TControleTransacao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMPar.h"

TDMConferente::TDMConferente(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QueryConferente", "select * from conferente where conferenteparcod = :0",
                                       "conferente", "conferenteparcod", nullptr,
                                       {{"conferenteparcod", ftInteger, 0, "Código", false},
                                        {"conferentecrcod", ftInteger, 0, "Categoria", true}},
                                       nullptr, nullptr, false}),
      DMPar(new TDMPar(dono))
{
    Q.Params[0].SetAsInteger(0);
    // A new checker starts at 0, and AoValidar replaces it with the partner's code.
    AoNovoRegistro = [](TDataSet *d) { d->FieldByName(QStringLiteral("conferenteparcod"))->SetAsInteger(0); };
    // The partner is posted (its own rules) once the checker's fields pass,
    // and a new checker takes the partner's code.
    AoValidar = [this](TDataSet *d) {
        if (kv::EmEdicao(&DMPar->QPar))
            DMPar->QPar.Post();
        if (d->State() == dsInsert)
            d->FieldByName(QStringLiteral("conferenteparcod"))
                ->SetAsInteger(DMPar->QPar.FieldByName(QStringLiteral("parcod"))->AsInteger());
    };
    Q.AfterCancel = [this](TDataSet *) {
        if (kv::EmEdicao(&DMPar->QPar))
            DMPar->QPar.Cancel();
    };
}

TDMConferente::~TDMConferente() = default;

void TDMConferente::Abrir(int codigo)
{
    Q.Close();
    Q.Params[0].SetAsInteger(codigo);
    Q.Open();
    DMPar->QPar.Close();
    DMPar->QPar.Params[0].SetAsInteger(codigo);
    DMPar->QPar.Open();
}

void TDMConferente::Novo()
{
    // The partner query may still be closed when Abrir never ran, and Insert needs it open. The
    // partner goes into insert first, so AoValidar finds it in edit when the checker posts.
    if (!DMPar->QPar.Active())
        DMPar->QPar.Open();
    DMPar->QPar.Insert();
    Q.Insert();
}

void TDMConferente::Alterar()
{
    DMPar->QPar.Edit();
    Q.Edit();
}

void TDMConferente::Gravar()
{
    if (kv::EmEdicao(&Q))
        Q.Post();
    TControleTransacao::IniciarTransacao(this);
    try {
        // The partner is applied before the checker, in the same order in which the two were
        // posted.
        DMPar->QPar.ApplyUpdates();
        Q.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The caches are committed only after the transaction is confirmed. The catch re-raises before
    // reaching this point, so a failed apply never marks the updates as done.
    DMPar->QPar.CommitUpdates();
    Q.CommitUpdates();
}
