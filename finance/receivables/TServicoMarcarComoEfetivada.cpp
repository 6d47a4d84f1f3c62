/*
 * Writes the settlement stamp into the table chosen by the kind, either directly by key or,
 * starting from a title, only after locking the document's row and finding none of its instalments
 * open.
 */
#include "finance/receivables/TServicoMarcarComoEfetivada.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"

#include <QVariantList>

void TServicoMarcarComoEfetivada::EfetivaPorTipoDocumento(TTipoEfetivacao tipo, int documento,
                                                          const QDateTime &data)
{
    const kv::TabelaEfetivacao &t = kv::TabelaDoTipo(tipo);
    // Table and column names come from the kind's table and are spliced into the text; only the
    // user, the time and the key are bound.
    ExecutaSQL(QStringLiteral("update %1 set %2 = :0, %3 = :1 where %4 =:2")
                   .arg(QLatin1String(t.tabela), QLatin1String(t.usuario), QLatin1String(t.momento),
                        QLatin1String(t.chave)),
               QVariantList{CodigoUsuario, data, documento});
}

void TServicoMarcarComoEfetivada::EfetivaPorTitulo(TTipoEfetivacao tipo, int titulo, int empresa,
                                                   const QDateTime &data)
{
    const kv::TabelaEfetivacao &t = kv::TabelaDoTipo(tipo);
    const int documento = RetornaValor(QStringLiteral("select %1 from cpr where cprcod =:0 and cprempparcod =:1")
                                           .arg(QLatin1String(t.vinculoTitulo)),
                                       QVariantList{titulo, empresa})
                              .toInt();
    // A link of 0 or less means the title has no source document, so nothing is locked or stamped.
    if (documento <= 0)
        return;
    ExecutaSQL(QStringLiteral("select 1 from %1 where %2 = :0 for update")
                   .arg(QLatin1String(t.tabela), QLatin1String(t.chave)),
               documento);
    // Counts open instalments over every title linked to the document with a matching company, not
    // just the given title: with another title of the document still holding one 'A' instalment,
    // the count is 1 and nothing is stamped.
    const int abertas =
        RetornaValor(QStringLiteral("select count(%2) from %1 join cpr on %2 = %4 and %3=cprempparcod join cprpg on "
                                    "cprcod = cprpgcprcod and cprempparcod=cprpgcprempparcod where cprpgsta='A' and "
                                    "%2 = :0")
                         .arg(QLatin1String(t.tabela), QLatin1String(t.chave), QLatin1String(t.empresa),
                              QLatin1String(t.vinculoTitulo)),
                     documento)
            .toInt();
    if (abertas > 0)
        return;
    EfetivaPorTipoDocumento(tipo, documento, data);
}
