/*
 * Sets up the payment-plan register on the simple-register base and adds behaviour to the terms
 * field. Text typed into plpgcondicao is rewritten by kv::PrazosDoCampo, and each change
 * recomputes the instalment count on the server and the average term locally. A new plan gets its
 * flag and type defaults. Deletion is checked against customers, their special plans, sales orders
 * and invoices, in that order.
 */
#include "registers/TDMPlpg.h"

#include "core/CamposCodigo.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

TDMPlpg::TDMPlpg(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QPlpg", "select * from plpg where plpgcod=:0", "plpg", "plpgcod",
                                       "select nextval ('plpg_plpgcod_seq')",
                                       {{"plpgcod", ftInteger, 0, "Código", false},
                                        {"plpgdes", ftString, 254, "Descrição", true},
                                        {"plpgcondicao", ftString, 254, "Condição", true},
                                        {"plpgnumparc", ftInteger, 0, "Número Parc.", true},
                                        {"plpgpzmedio", ftInteger, 0, "Prazo médio", true},
                                        {"plpgcol", ftInteger, 0, "Coluna", true},
                                        {"plpgtipo", ftString, 1, "Tipo", true},
                                        {"plpgpercfin", ftFloat, 0, "%Fin.", true},
                                        {"plpgdisp", ftFixedChar, 1, "Disponível", false},
                                        {"plpgnegociado", ftFixedChar, 1, "Negociado", false},
                                        {"plpgdispfv", ftFixedChar, 1, "Disp. F.V.", false}},
                                       "select cli_plano_pagamento from cli where cli_plano_pagamento = :0 limit 1",
                                       "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Cliente!", false})
{
    // These defaults apply before the user types anything; plpgpercfin starts at 0, so the
    // required percentage is already filled.
    AoNovoRegistro = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("plpgdisp"))->SetAsString(QStringLiteral("S"));
        d->FieldByName(QStringLiteral("plpgdispfv"))->SetAsString(QStringLiteral("N"));
        d->FieldByName(QStringLiteral("plpgnegociado"))->SetAsString(QStringLiteral("N"));
        d->FieldByName(QStringLiteral("plpgtipo"))->SetAsString(QStringLiteral("P"));
        d->FieldByName(QStringLiteral("plpgpercfin"))->SetAsInteger(0);
        LimpaCodigo(d->FieldByName(QStringLiteral("plpgdes")));
    };
    // The field is looked up once here, so it has to exist when the module is built, before any
    // open.
    TField *condicao = Q.FieldByName(QStringLiteral("plpgcondicao"));
    condicao->OnSetText = [this](TField *f, const QString &t) { QPlpgplpgcondicaoSetText(f, t); };
    condicao->OnChange = [this](TField *f) { QPlpgplpgcondicaoChange(f); };
    Q.BeforeDelete = [this](TDataSet *d) { QPlpgBeforeDelete(d); };
}

TDMPlpg::~TDMPlpg() = default;

void TDMPlpg::QPlpgplpgcondicaoSetText(TField *Sender, const QString &Text)
{
    // The typed text is never stored as typed: what is stored is kv::PrazosDoCampo's result for
    // it.
    Sender->SetAsString(kv::PrazosDoCampo(Text, Sender));
}

void TDMPlpg::QPlpgplpgcondicaoChange(TField *Sender)
{
    const QString condicao = Sender->AsString();
    // An emptied condition leaves the count and the average term as they were.
    if (condicao.isEmpty())
        return;
    // The server counts the parts; the typed text travels as a parameter.
    Q.FieldByName(QStringLiteral("plpgnumparc"))
        ->SetAsInteger(RetornaValor(QStringLiteral("select count(*) from (select regexp_split_to_table(:0, ';'))a "),
                                    condicao)
                           .toInt());
    Q.FieldByName(QStringLiteral("plpgpzmedio"))->SetAsInteger(CalculaPrazoMedio(condicao));
}

// Each check throws on its first hit, so later tables are consulted only when earlier ones are
// clear; a plan that nothing names is deleted.
void TDMPlpg::QPlpgBeforeDelete(TDataSet *DataSet)
{
    // Customers first: their message wins when orders use the plan too.
    BeforeDelete(DataSet);
    const QVariant plano = DataSet->FieldByName(QStringLiteral("plpgcod"))->Value();
    // A customer's special plans name it as its default plan does.
    kv::RecusaSeUtilizado(QStringLiteral("select cliplpgcliparcod from cliplpg where cliplpgplpgcod = :0 limit 1"),
                          plano,
                          QStringLiteral("Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Cliente!"));
    kv::RecusaSeUtilizado(QStringLiteral("select pvplpgcod from pv where pvplpgcod = :0 limit 1"), plano,
                          QStringLiteral("Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Pedidos de "
                                         "Venda!"));
    // An invoice keeps the plan it was sold under.
    kv::RecusaSeUtilizado(QStringLiteral("select nfcod from nf where nfplpgcod = :0 limit 1"), plano,
                          QStringLiteral("Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Notas "
                                         "Fiscais!"));
}
