#include "finance/receivables/CarteiraDocumentos.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"

namespace kv {

void EnviaParaCarteira(const std::vector<int> &documentos, int carteira)
{
    vuzov->StartTransaction();
    try {
        for (int documento : documentos) {
            const QDateTime agora = DataHoraServidor();
            // Decided on the row itself: only a document still open moves
            // (one settled, renegotiated or cancelled meanwhile refuses the
            // whole); the status repeated is the one stored when it moves.
            const QVariant status = RetornaValor(
                QStringLiteral("update doc set doc_cart_codigo = :0 where doccod = :1 and docempparcod = :2 and "
                               "coalesce(docsta, '') not in ('EX','RN','BA','DD') returning docsta"),
                QVariantList{carteira, documento, CodigoEmpresa});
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

std::vector<int> DocumentosMarcados(const TDataSet &lista)
{
    std::vector<int> codigos;
    if (!lista.Active())
        return codigos;
    const TField *marca = lista.FieldByName(QStringLiteral("check"));
    const TField *codigo = lista.FieldByName(QStringLiteral("doccod"));
    for (int r = 1; r <= lista.RecordCount(); ++r)
        if (lista.ValueAt(r, marca).toString() == QLatin1String("X"))
            codigos.push_back(lista.ValueAt(r, codigo).toInt());
    return codigos;
}

} // namespace kv
