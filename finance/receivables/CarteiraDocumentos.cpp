/*
 * Moves marked documents to another portfolio inside one transaction on vuzov. DocumentosMarcados
 * collects the list rows marked "X" with the status each showed. EnviaParaCarteira updates each
 * document only while its trimmed status still matches, and adds a history row with the stored
 * status. The first refusal throws and rolls back every document already moved.
 */
#include "finance/receivables/CarteiraDocumentos.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"

namespace kv {

void EnviaParaCarteira(const std::vector<DocumentoCarteira> &documentos, int carteira)
{
    vuzov->StartTransaction();
    try {
        for (const DocumentoCarteira &d : documentos) {
            const int documento = d.Documento;
            // Each document's history row gets its own server time.
            const QDateTime agora = DataHoraServidor();
            // Decided on the row itself: only a document still as it was
            // listed moves (one settled, renegotiated or cancelled meanwhile
            // refuses the whole); the status repeated is the one stored when
            // it moves.
            const QVariant status = RetornaValor(
                QStringLiteral("update doc set doc_cart_codigo = :0 where doccod = :1 and docempparcod = :2 and "
                               "trim(docsta) = :3 returning docsta"),
                QVariantList{carteira, documento, CodigoEmpresa, d.Status.trimmed()});
            // An empty result means the guarded update matched no row. The existence check then
            // tells a changed status apart from a document that is gone.
            if (status.toString().trimmed().isEmpty()) {
                if (ExisteRegistro(QStringLiteral("select 1 from doc where doccod = :0 and docempparcod = :1"),
                                   QVariantList{documento, CodigoEmpresa}))
                    throw Exception(QStringLiteral("O documento ") + QString::number(documento)
                                    + QStringLiteral(" não está mais em aberto."));
                throw Exception(QStringLiteral("O documento ") + QString::number(documento)
                                + QStringLiteral(" não existe mais."));
            }
            InsereHistoricoDocumento(CodigoEmpresa, documento, status.toString().trimmed(), agora, CodigoUsuario);
        }
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
}

std::vector<DocumentoCarteira> DocumentosMarcados(const TDataSet &lista)
{
    std::vector<DocumentoCarteira> marcados;
    // An inactive list gives no documents.
    if (!lista.Active())
        return marcados;
    const TField *marca = lista.FieldByName(QStringLiteral("check"));
    const TField *codigo = lista.FieldByName(QStringLiteral("doccod"));
    const TField *status = lista.FieldByName(QStringLiteral("docsta"));
    // Rows are read by position from 1 to RecordCount, so the result keeps the list's order.
    for (int r = 1; r <= lista.RecordCount(); ++r)
        if (lista.ValueAt(r, marca).toString() == QLatin1String("X"))
            marcados.push_back({lista.ValueAt(r, codigo).toInt(), lista.ValueAt(r, status).toString().trimmed()});
    return marcados;
}

} // namespace kv
