/*
 * Saves, deletes and prints bordereaux of documents. GravaBordero and ExcluiBordero each run their
 * writes in one transaction on vuzov, rolling back and rethrowing on any exception. A save draws
 * the code from a sequence, writes the header and claims each document; a deletion returns the
 * documents to bordereau 0. ImprimeBordero reads the creator's name and the total and passes them,
 * with the caller's datasets, to the Rave report.
 */
#include "finance/receivables/BorderoDocumentos.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "registers/RotinasCadastros.h"

namespace kv {

int GravaBordero(int responsavel, const QString &observacao, const std::vector<DocumentoBordero> &documentos)
{
    // An empty selection is refused before any transaction opens.
    if (documentos.empty())
        throw Exception(QStringLiteral("Selecione pelo menos um documento!"));
    vuzov->StartTransaction();
    try {
        const int codigo = RetornaValor(QStringLiteral("Select nextval('bordero_bordcod_seq')")).toInt();
        // A responsible of 0 or less, and an empty observation, are stored as null.
        ExecutaComValores(QStringLiteral("insert into bordero (bordcod, bordcadusuparcod, bordcadhorario, bordacao, "
                                         "bordsta, bordrespparcod, bordobs) values (:0, :1, :2, :3, 'AA', :4, :5)"),
                          {codigo, CodigoUsuario, DataHoraServidor(), QStringLiteral("INSERÇÃO DE BORDERÔ"),
                           responsavel > 0 ? QVariant(responsavel) : QVariant(),
                           observacao.isEmpty() ? QVariant() : QVariant(observacao)});
        // Each document is matched by the session's company and the status it was listed with. A
        // refusal rolls back the header and every document already claimed.
        for (const DocumentoBordero &d : documentos)
            // Decided by the row count: a document another bordereau took, or
            // whose status changed, since it was listed is not taken twice.
            if (ExecutaComValores(QStringLiteral("update doc set docbordcod =:0 where doccod =:1 and docempparcod  =:2 "
                                                 "and docbordcod = 0 and docsta = :3 and docdbai is null"),
                                  {codigo, d.Documento, CodigoEmpresa, d.Status})
                != 1)
                throw Exception(QStringLiteral("O documento ") + QString::number(d.Documento)
                                + QStringLiteral(" já está em outro borderô ou não está mais em aberto."));
        vuzov->Commit();
        return codigo;
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
}

QString SqlBuscaBordero()
{
    return QStringLiteral("select bordcod,bordrespparcod,bordsta,pardes as Descrição from bordero left join par on "
                          "bordrespparcod = parcod where cast(bordcod as varchar(254)) like :0 order by pardes");
}

void ExcluiBordero(int bordero)
{
    vuzov->StartTransaction();
    try {
        // Documents go back to 0 first, the value a save requires, so they can join a new
        // bordereau; the bordereau row itself stays, marked 'EX'.
        ExecutaComValores(QStringLiteral("update doc set docbordcod =0 where docbordcod =:0"), {bordero});
        ExecutaComValores(QStringLiteral("update bordero set bordsta = 'EX',bordaltusuparcod =:0,bordalthorario =:1 "
                                         "where bordcod =:2"),
                          {CodigoUsuario, DataHoraServidor(), bordero});
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
}

void ImprimeBordero(int bordero, const QString &responsavel, TDataSet *bordereau, TDataSet *documentos)
{
    // The name of the user who saved the bordereau.
    const QString funcionario =
        RetornaValor(QStringLiteral("select pardes from par where parcod = (select bordcadusuparcod from bordero where "
                                    "bordcod = :0)"),
                     bordero)
            .toString();
    // coalesce makes an empty bordereau total 0, and the sum crosses as text into Decimal.
    const Decimal total = Decimal::fromString(
        RetornaValor(QStringLiteral("select coalesce(sum(docv), 0) from doc where docbordcod = :0"), bordero).toString());
    // The count comes from the passed document list, and is 0 when none is given, while the total
    // is summed on the server.
    ExecutaRave(QStringLiteral("BorderoDoc.RAV"),
                {QStringLiteral("rcades"), QStringLiteral("fundes"), QStringLiteral("qtdeTitulos"),
                 QStringLiteral("valorTotal")},
                {responsavel, funcionario, QString::number(documentos ? documentos->RecordCount() : 0),
                 total.format(u"#,##0.00")},
                {{QStringLiteral("QueryBordero"), bordereau}, {QStringLiteral("QueryDoc"), documentos}});
}

} // namespace kv
