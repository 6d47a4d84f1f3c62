/*
 * Checks an occurrence typed on the bank-slip screen, stores it in the bank's occurrence list
 * keyed by occurrence and portfolio, and saves the configuration together with its pending
 * occurrences. ConfereOcorrencia runs first and may rewrite the status. GuardaOcorrencia then
 * edits or inserts the matching row in the list's cache. After the configuration's post,
 * GravaBoleto applies both caches in one transaction and commits them only once that transaction
 * is confirmed.
 */
#include "finance/receivables/RegrasBoleto.h"

#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

namespace {

// Only the exact upper-case letters pass; "s", " S" and an empty text are all refused.
bool simOuNao(const QString &texto)
{
    return texto == QLatin1String("S") || texto == QLatin1String("N");
}

} // namespace

// The checks run in CampoOcorrencia's order and stop at the first failure. The four text fields
// only need something other than blanks.
std::optional<RecusaOcorrencia> ConfereOcorrencia(OcorrenciaDigitada &o)
{
    if (o.ocorrencia.trimmed().isEmpty())
        return RecusaOcorrencia{CampoOcorrencia::Ocorrencia, QStringLiteral("Informe a Ocorrencia.")};
    if (o.carteira.trimmed().isEmpty())
        return RecusaOcorrencia{CampoOcorrencia::Carteira, QStringLiteral("Informe a Carteira da Ocorrência.")};
    if (o.descricao.trimmed().isEmpty())
        return RecusaOcorrencia{CampoOcorrencia::Descricao, QStringLiteral("Informe a Descrição da Ocorrência.")};
    if (o.carteiraSistema.trimmed().isEmpty())
        return RecusaOcorrencia{CampoOcorrencia::CarteiraSistema,
                                QStringLiteral("Informe a Carteira interna do sistema Kelvora que será aplicada ao "
                                               "documento.")};
    if (!simOuNao(o.baixa))
        return RecusaOcorrencia{CampoOcorrencia::Baixa,
                                QStringLiteral("Informe se essa Ocorrência Baixa o documento S/N.")};
    // This runs after the S/N check and before the status check, so a write-off occurrence never
    // fails on an empty status. A typed status "X" with baixa "S" is stored as "BA".
    if (o.baixa == QLatin1String("S"))
        o.status = QStringLiteral("BA");
    if (o.status.trimmed().isEmpty())
        return RecusaOcorrencia{CampoOcorrencia::Status,
                                QStringLiteral("Informe o Status futuro do documento quando atingido por essa "
                                               "Ocorrência.")};
    if (!simOuNao(o.lancaCaixa))
        return RecusaOcorrencia{CampoOcorrencia::LancaCaixa,
                                QStringLiteral("Informe se essa Ocorrência Lança no caixa S/N.")};
    return std::nullopt;
}

bool LocalizaOcorrencia(TDataSet *ocorrencias, const QString &ocorrencia, const QString &carteira)
{
    // A closed list is not opened here and finds nothing.
    return ocorrencias->Active()
           && ocorrencias->Locate(QStringLiteral("bo_ocorrencia;bo_carteira"), QVariantList{ocorrencia, carteira});
}

void GuardaOcorrencia(TDataSet *ocorrencias, int banco, const OcorrenciaDigitada &o)
{
    if (!ocorrencias->Active())
        ocorrencias->Open();
    // The key is occurrence plus portfolio, so retyping an existing pair overwrites that row,
    // including its bank code.
    if (LocalizaOcorrencia(ocorrencias, o.ocorrencia, o.carteira))
        ocorrencias->Edit();
    else
        ocorrencias->Insert();
    const auto campo = [ocorrencias](const char *nome) { return ocorrencias->FieldByName(QString::fromLatin1(nome)); };
    campo("bo_ban_codigo")->SetAsInteger(banco);
    campo("bo_ocorrencia")->SetAsString(o.ocorrencia);
    campo("bo_descricao")->SetAsString(o.descricao);
    campo("bo_carttavrin")->SetAsString(o.carteiraSistema);
    campo("bo_carteira")->SetAsString(o.carteira);
    campo("bo_baixa")->SetAsString(o.baixa);
    campo("bo_sta")->SetAsString(o.status);
    campo("bo_lanc_caixa")->SetAsString(o.lancaCaixa);
    // The post reaches only the list's cache; GravaBoleto applies it later.
    ocorrencias->Post();
}

void GravaBoleto(TQuery &boleto, TQuery &ocorrencias, bool novo, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        boleto.ApplyUpdates();
        if (novo && ocorrencias.Active()) {
            // Typed before the configuration had its bank: the list is the
            // bank's.
            const QVariant banco = boleto.FieldByName(QStringLiteral("bolcodban"))->Value();
            for (ocorrencias.First(); !ocorrencias.Eof(); ocorrencias.Next()) {
                // Rows read from the database belong to a bank already.
                if (ocorrencias.UpdateStatus() != usInserted)
                    continue;
                ocorrencias.Edit();
                ocorrencias.FieldByName(QStringLiteral("bo_ban_codigo"))->SetValue(banco);
                ocorrencias.Post();
            }
        }
        // Nothing is applied when nothing is pending, so saving a configuration without touching
        // its occurrences issues no second apply.
        if (ocorrencias.Active() && ocorrencias.UpdatesPending())
            ocorrencias.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        // The transaction is rolled back and the original error is raised again; the caches keep
        // their pending rows.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    // The caches are committed only after the transaction is confirmed, so a failed save leaves
    // both ready to be saved again.
    boleto.CommitUpdates();
    if (ocorrencias.Active())
        ocorrencias.CommitUpdates();
}

} // namespace kv
