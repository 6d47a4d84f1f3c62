/*
 * Drives the import proposal's header, items and expenses datasets through a new record, an edit,
 * a save and a deletion. Gravar checks and posts the header, copies its code, company and supplier
 * onto every item and expense row, then in one transaction numbers the new expenses, applies the
 * three queries' cached updates and has the server compute the item costs. The caches are
 * committed only after the transaction commits, so a failure leaves them pending for another try.
 * ExcluirProposta marks the proposal deleted and reopens the header query on the same code. Both
 * end by running the header's after-scroll handler again.
 */
#include "purchasing/import/TServicoPropImportacao.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "purchasing/import/TDMPropImportacao.h"

#include <QVariantList>

#include <algorithm>

namespace servicoproposta {

// Sets the named field of the current row; the name is read as a Latin-1 literal.
void define(TDataSet &ds, const char *campo, const QVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

// Posts only while the dataset is inserting or editing; a header in browse state is left as it is.
void posta(TDataSet &ds)
{
    if (ds.State() == dsEdit || ds.State() == dsInsert)
        ds.Post();
}

} // namespace servicoproposta

TServicoPropImportacao::TServicoPropImportacao(const QString &titulo, TDMPropImportacao *dm) : Titulo(titulo), DM(dm) {}

// Called after a save or a deletion so the record-change logic runs again for the header now
// shown.
void TServicoPropImportacao::rolou()
{
    // The dataset's own handler: the screen's record change runs with the
    // module's.
    TQuery &pi = DM->QPI;
    if (pi.AfterScroll)
        pi.AfterScroll(&pi);
    else
        DM->QPIAfterScroll(&pi);
}

// The header query is opened on first use so that Insert works on an active dataset; a new
// proposal starts with FornecedorEstrangeiro cleared.
void TServicoPropImportacao::Novo()
{
    if (!DM->QPI.Active())
        AbreTabela(&DM->QPI);
    DM->QPI.Insert();
    DM->FornecedorEstrangeiro = false;
}

void TServicoPropImportacao::Alterar()
{
    DM->QPI.Edit();
}

void TServicoPropImportacao::Gravar()
{
    using namespace servicoproposta;
    TQuery &pi = DM->QPI;
    TQuery &itens = DM->QPII;
    TQuery &despesas = DM->QPIOD;
    // Required header fields are checked first, so a refusal is raised before any row is posted or
    // written.
    VerificarCamposObrigatorios(&DM->DsPI);
    // The header is posted before its key is read, so the code, company and supplier copied below
    // are the posted ones.
    posta(pi);
    const QVariant picod = pi.FieldByName(QStringLiteral("picod"))->Value();
    const QVariant empresa = pi.FieldByName(QStringLiteral("piempparcod"))->Value();
    const QVariant fornecedor = pi.FieldByName(QStringLiteral("piparcod"))->Value();
    // Every item row gets the header's three key columns, loaded rows as well as new ones; an
    // inactive or empty dataset is skipped.
    if (itens.Active() && !itens.IsEmpty())
        kv::PercorreLinhas(itens, [&] {
            itens.Edit();
            define(itens, "piipicod", picod);
            define(itens, "piipiempparcod", empresa);
            define(itens, "piipiparcod", fornecedor);
            itens.Post();
        });
    if (despesas.Active() && !despesas.IsEmpty())
        kv::PercorreLinhas(despesas, [&] {
            despesas.Edit();
            define(despesas, "piodpicod", picod);
            define(despesas, "piodpiempparcod", empresa);
            define(despesas, "piodpiparcod", fornecedor);
            despesas.Post();
        });

    TControleTransacao::IniciarTransacao(this);
    try {
        // Expense numbers are assigned before ApplyUpdates, so the inserted rows reach the
        // database with their final piodcod.
        numerarDespesas(picod.toInt());
        // The header's updates are applied first, then the items', then the expenses'; an inactive
        // query is skipped.
        for (TQuery *q : {&pi, &itens, &despesas})
            if (q->Active())
                q->ApplyUpdates();
        // The items' costs with the rows they come from: a failure leaves
        // the proposal as it was.
        ExecutaSQL(QStringLiteral("select f_calcular_custo_pii(:0)"), picod);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The cached changes are marked as applied only here; marking them before the commit would
    // lose them if the transaction failed.
    for (TQuery *q : {&pi, &itens, &despesas})
        if (q->Active())
            q->CommitUpdates();
    // The header query's first parameter takes the saved code, so the query stays keyed on this
    // proposal.
    pi.Params[0].SetValue(picod);
    rolou();
}

void TServicoPropImportacao::numerarDespesas(int picod)
{
    using namespace servicoproposta;
    TQuery &despesas = DM->QPIOD;
    // With no expense rows there is nothing to number, and the lock is not taken either.
    if (!despesas.Active() || despesas.IsEmpty())
        return;
    // The stored proposal is locked before its numbers are read: a second
    // workstation numbering its own new expenses waits and then reads ours.
    RetornaValor(QStringLiteral("select picod from pi where picod = :0 for update"), picod);
    // This is the highest stored number for the proposal, or 0 when it has none yet.
    int maior = RetornaValor(QStringLiteral("select coalesce(max(piodcod), 0) "
                                            "from piod where piodpicod = :0"),
                             picod)
                    .toInt();
    // New rows are numbered again on every try: a try that failed must not
    // keep numbers another workstation may have taken since.
    kv::PercorreLinhas(despesas, [&] {
        // Loaded rows' numbers also raise the floor, so a number already held in the cache is not
        // handed out again.
        if (despesas.UpdateStatus() != usInserted)
            maior = std::max(maior, kv::InteiroCampo(despesas, "piodcod"));
    });
    int posicao = 0;
    // posicao counts every row, new or loaded, in the dataset's order, starting at 1.
    kv::PercorreLinhas(despesas, [&] {
        ++posicao;
        if (despesas.UpdateStatus() != usInserted)
            return;
        // Each new number is one above the last one given and never below the row's position. With
        // a stored maximum of 2 and rows [1, 2, new, new], the new rows get 3 and 4; if another
        // workstation stored up to 5 in the meantime, they get 6 and 7.
        maior = std::max(posicao, maior + 1);
        despesas.Edit();
        define(despesas, "piodcod", maior);
        despesas.Post();
    });
}

void TServicoPropImportacao::Excluir()
{
    try {
        ExcluirProposta();
    } catch (const Exception &e) {
        // Only Exception and its subclasses are shown here; anything else that is thrown still
        // leaves Excluir.
        Mensagem(e.message(), 4);
    }
}

void TServicoPropImportacao::ExcluirProposta()
{
    TQuery &pi = DM->QPI;
    const int picod = kv::InteiroCampo(pi, "picod");
    // The session's company is used, not the row's piempparcod, so a proposal of another company
    // matches no row and is refused as already deleted.
    const int empresa = CodigoEmpresa;
    TControleTransacao::IniciarTransacao(this);
    try {
        // One conditional statement: of two workstations deleting at once,
        // the second finds the proposal deleted already (no row: 0).
        if (RetornaValor(QStringLiteral("update pi set pista = 'EX' where picod = :0 and piempparcod = :1 and pista "
                                        "<> 'EX' returning picod"),
                         QVariantList{picod, empresa})
                .toInt()
            != picod)
            throw Exception(QString::fromUtf8(kv::MensagemPropostaExcluida));
        // The server's recomputation for the company runs in the same transaction, so it already
        // sees the proposal marked 'EX'.
        ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0)"), empresa);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The header query is reloaded on the deleted proposal's code so that no stale cached row
    // stays on screen.
    pi.Close();
    pi.Params[0].SetAsInteger(picod);
    AbreTabela(&pi);
    rolou();
}
