/*
 * Sets up the gate-occurrence register on the simple-register base. It uses a portariaocorr query
 * left-joined to servicoportaria, keyed by portocorrcod drawn from its sequence. The base's
 * deletion check refuses any occurrence that a portaria row points to. New rows get the company
 * and status A. The validation hook stamps the creating or altering user with the RelogioEstacao
 * time, records the action in Acao and refuses to change an occurrence that is already used.
 * Editing is refused up front by the same check, each scroll reloads Observacao, and
 * GravarAcaoObservacao writes Acao and Observacao for the current code in a separate update.
 */
#include "logistics/loading/TDMPortariaOcorr.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QVariantList>

const QString TDMPortariaOcorr::RecusaAlteracao =
    QStringLiteral("Alteração Rejeitada. Ocorrência de Portaria está sendo utilizada em Portaria!");
// This is the same text the constructor hands to the base for its deletion refusal.
const QString TDMPortariaOcorr::RecusaExclusao =
    QStringLiteral("Exclusão Rejeitada. Ocorrência de Portaria está sendo utilizada em Portaria!");

TDMPortariaOcorr::TDMPortariaOcorr(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QPortariaOcorr",
                                       "select * from portariaocorr left join servicoportaria on "
                                       "portocorrservportcod=servportcod where portocorrcod   = :0",
                                       "portariaocorr", "portocorrcod",
                                       "select nextval ('portariaocorr_portocorrcod_seq')",
                                       {{"portocorrcod", ftInteger, 0, "Código", false},
                                        {"portocorrcadusuparcod", ftInteger, 0, "", false},
                                        {"portocorrcadhorario", ftDateTime, 0, "", false},
                                        {"portocorraltusuparcod", ftInteger, 0, "", false},
                                        {"portocorralthorario", ftDateTime, 0, "", false},
                                        {"portocorrempparcod", ftInteger, 0, "Empresa", false},
                                        {"portocorrdes", ftString, 254, "Descrição", true},
                                        {"portocorrsta", ftString, 1, "Status", true},
                                        {"portocorrveicod", ftInteger, 0, "Veículo", true},
                                        {"portocorrmotparcod", ftInteger, 0, "Motorista", true},
                                        {"portocorrservportcod", ftInteger, 0, "Serviço", false},
                                        {"portocorrservportvl", ftFloat, 0, "Valor", false}},
                                       "select portportocorrcod from portaria where portportocorrcod = :0 limit 1",
                                       "Exclusão Rejeitada. Ocorrência de Portaria está sendo utilizada em Portaria!",
                                       false})
{
    // The service value shows with thousands grouping and two decimals: 1234.5 appears as 1,234.50
    // where the locale groups with commas.
    Q.FieldByName(QStringLiteral("portocorrservportvl"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    AoNovoRegistro = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("portocorrempparcod"))->SetAsInteger(CodigoEmpresa);
        d->FieldByName(QStringLiteral("portocorrsta"))->SetAsString(QStringLiteral("A"));
    };
    AoValidar = [this](TDataSet *d) {
        const QDateTime agora = RelogioEstacao();
        if (d->State() == dsInsert) {
            d->FieldByName(QStringLiteral("portocorrcadusuparcod"))->SetAsInteger(CodigoUsuario);
            d->FieldByName(QStringLiteral("portocorrcadhorario"))->SetAsDateTime(agora);
            // An insert is only stamped and is not checked for use. The return keeps it out of the
            // lock and the use check below.
            Acao = QStringLiteral("INSERCAO");
            return;
        }
        // Inside the save's transaction, with the row held as the gate's exit
        // holds it: an exit posted since the edit began freezes it still.
        const QVariant codigo = d->FieldByName(QStringLiteral("portocorrcod"))->Value();
        // In PostgreSQL a row lock taken with for update lasts until the surrounding transaction
        // ends. A concurrent holder of this row therefore makes this call wait, and RecusaSeUsada
        // then sees whatever that holder committed.
        ExecutaSQL(QStringLiteral("select portocorrcod from portariaocorr where portocorrcod = :0 for update"), codigo);
        RecusaSeUsada(codigo, RecusaAlteracao);
        d->FieldByName(QStringLiteral("portocorraltusuparcod"))->SetAsInteger(CodigoUsuario);
        d->FieldByName(QStringLiteral("portocorralthorario"))->SetAsDateTime(agora);
        Acao = QStringLiteral("ALTERACAO");
    };
    // BeforeEdit refuses before the user types into a frozen occurrence. AoValidar repeats the
    // check at save time.
    Q.BeforeEdit = [this](TDataSet *d) { QPortariaOcorrBeforeEdit(d); };
    Q.AfterScroll = [this](TDataSet *d) { QPortariaOcorrAfterScroll(d); };
}

TDMPortariaOcorr::~TDMPortariaOcorr() = default;

void TDMPortariaOcorr::RecusaSeUsada(const QVariant &codigo, const QString &recusa)
{
    // limit 1 stops at the first gate record that uses the occurrence, since any one of them is
    // enough to refuse.
    if (ExisteRegistro(QStringLiteral("select portportocorrcod from portaria where portportocorrcod = :0 limit 1"),
                       codigo))
        throw Exception(recusa);
}

void TDMPortariaOcorr::QPortariaOcorrBeforeEdit(TDataSet *DataSet)
{
    RecusaSeUsada(DataSet->FieldByName(QStringLiteral("portocorrcod"))->Value(), RecusaAlteracao);
}

void TDMPortariaOcorr::QPortariaOcorrAfterScroll(TDataSet *DataSet)
{
    const int codigo = DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("portocorrcod"))->AsInteger();
    // A code of 0 or less, which includes an empty dataset, clears the observation without running
    // a query.
    Observacao = codigo > 0
                     ? RetornaValor(QStringLiteral("select portocorrobs from portariaocorr where portocorrcod = :0"),
                                    codigo)
                           .toString()
                     : QString();
}

void TDMPortariaOcorr::GravarAcaoObservacao()
{
    // Acao holds what the last AoValidar set, so this call belongs after a post. Both columns are
    // written in one statement keyed by the current row's code.
    ExecutaSQL(QStringLiteral("update portariaocorr set portocorracao =:0, portocorrobs = :1 where portocorrcod =:2 "),
               QVariantList{Acao, Observacao, Q.FieldByName(QStringLiteral("portocorrcod"))->AsInteger()});
}
