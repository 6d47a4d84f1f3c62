#include "core/StatusNotaFiscal.h"

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace statusnf {

// The invoice whose status changes, read under its row lock.
struct NotaTravada {
    int nfcod = 0;
    kv::ChaveNF chave;
    QString status;
};

QVariantList parametros(const kv::ChaveNF &nota)
{
    return {nota.empresa, nota.parceiro, nota.numero, nota.serie};
}

QString textoChave(const kv::ChaveNF &nota)
{
    return QStringLiteral("empresa %1, parceiro %2, número %3, série %4")
        .arg(nota.empresa)
        .arg(nota.parceiro)
        .arg(nota.numero)
        .arg(nota.serie);
}

NotaTravada travaPorChave(const kv::ChaveNF &nota)
{
    const auto q = AbreConsulta(QStringLiteral(R"(select nfcod, nfsta from nf where nfempparcod = :0 and nfparcod = :1
 and nfnum = :2 and nfserie = :3 order by nfsta is not distinct from 'EX', nfcod desc limit 1 for update)"),
                                parametros(nota));
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Nota fiscal não encontrada: ") + textoChave(nota));
    return {q->FieldByName(QStringLiteral("nfcod"))->AsInteger(), nota,
            q->FieldByName(QStringLiteral("nfsta"))->AsString().trimmed()};
}

NotaTravada travaPorCodigo(int nfcod)
{
    const auto q = AbreConsulta(
        QStringLiteral("select nfempparcod, nfparcod, nfnum, nfserie, nfsta from nf where nfcod = :0 for update"), nfcod);
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Nota fiscal não encontrada: código ") + QString::number(nfcod));
    const auto inteiro = [&](const char *c) { return q->FieldByName(QString::fromLatin1(c))->AsInteger(); };
    return {nfcod,
            {inteiro("nfempparcod"), inteiro("nfparcod"), inteiro("nfnum"),
             q->FieldByName(QStringLiteral("nfserie"))->AsString()},
            q->FieldByName(QStringLiteral("nfsta"))->AsString().trimmed()};
}

void fechaHistorico(const kv::ChaveNF &nota, const QDateTime &quando)
{
    ExecutaSQL(QStringLiteral("update nfs set nfsdhf =:0 where nfsnfempparcod =:1 and nfsnfparcod =:2 and"
                              " nfsnfnum = :3 and nfsnfserie =:4 and nfsdhf is null "),
               QVariantList{quando} + parametros(nota));
}

void abreHistorico(const kv::ChaveNF &nota, const QString &status, const QString &observacao, const QDateTime &quando)
{
    ExecutaSQL(QStringLiteral("Insert into nfs (nfsnfempparcod,nfsnfparcod,nfsnfnum,nfsnfserie,nfsnfsta,nfsdhi,nfsobs,"
                              "nfsparcod) values (:0,:1,:2,:3,:4,:5,:6,:7)"),
               parametros(nota)
                   + QVariantList{status, quando, observacao.isNull() ? QStringLiteral("") : observacao,
                                  CodigoUsuario});
}

// Runs `passo` on the invoice `trava` locks, in one transaction: its own when
// none is open, else the caller's under a savepoint. No invoice (an empty
// answer of `trava`) writes nothing and answers false.
bool executa(const std::function<std::optional<NotaTravada>()> &trava,
             const std::function<bool(const NotaTravada &)> &passo)
{
    static const int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    const bool proprio = TControleTransacao::Dono() == &dono;
    // Inside the caller's transaction a savepoint keeps a failure here from
    // undoing, or aborting, what the caller wrote before.
    if (!proprio)
        ExecutaSQL(QStringLiteral("savepoint kv_status_nf"));
    bool alterou = false;
    try {
        if (const auto nota = trava())
            alterou = passo(*nota);
        if (proprio)
            TControleTransacao::ConfirmarTransacao(&dono);
        else
            ExecutaSQL(QStringLiteral("release savepoint kv_status_nf"));
    } catch (...) {
        if (proprio) {
            TControleTransacao::DesfazerTransacao(&dono);
        } else {
            try {
                ExecutaSQL(QStringLiteral("rollback to savepoint kv_status_nf"));
            } catch (const Exception &) {
                // The failure being raised is the one to report; a connection
                // that cannot roll back to the savepoint has lost the caller's
                // transaction anyway.
            }
        }
        throw;
    }
    return alterou;
}

// The status change itself; from 'IM' to 'IM' nothing is written.
bool mudaStatus(const NotaTravada &nota, const QString &status, const QString &observacao)
{
    if (nota.status == QLatin1String("IM") && status == QLatin1String("IM"))
        return false;
    const QDateTime agora = DataHoraServidor();
    fechaHistorico(nota.chave, agora);
    ExecutaSQL(QStringLiteral("update nf set nfsta = :0 where nfcod = :1"), QVariantList{status, nota.nfcod});
    abreHistorico(nota.chave, status, observacao, agora);
    return true;
}

bool altera(const std::function<NotaTravada()> &trava, const QString &status, const QString &observacao)
{
    return executa([&] { return std::optional<NotaTravada>(trava()); },
                   [&](const NotaTravada &nota) { return mudaStatus(nota, status, observacao); });
}

} // namespace statusnf

namespace kv {

bool AlteraStatusNF(const ChaveNF &nota, const QString &status, const QString &observacao)
{
    return statusnf::altera([&] { return statusnf::travaPorChave(nota); }, status, observacao);
}

bool AlteraStatusNF(int nfcod, const QString &status, const QString &observacao)
{
    return statusnf::altera([&] { return statusnf::travaPorCodigo(nfcod); }, status, observacao);
}

bool MarcaNotaImpressa(int empresa, int parceiro, int numero, const QString &serie, const QString &observacao)
{
    const ChaveNF chave{empresa, parceiro, numero, serie};
    const auto trava = [&]() -> std::optional<statusnf::NotaTravada> {
        // Held until the transaction ends: another workstation marking the
        // same invoice waits here, then reads the status this one leaves.
        // A cancelled invoice under the same key is never marked.
        const auto q = AbreConsulta(QStringLiteral("select nfcod, nfsta from nf where nfempparcod = :0 and "
                                                   "nfparcod = :1 and nfnum = :2 and nfserie = :3 and "
                                                   "nfsta <> 'EX' for update"),
                                    statusnf::parametros(chave));
        if (q->IsEmpty())
            return std::nullopt;
        return statusnf::NotaTravada{q->FieldByName(QStringLiteral("nfcod"))->AsInteger(), chave,
                                     q->FieldByName(QStringLiteral("nfsta"))->AsString().trimmed()};
    };
    return statusnf::executa(trava, [&](const statusnf::NotaTravada &nota) {
        if (observacao.isEmpty())
            return statusnf::mudaStatus(nota, QStringLiteral("IM"), observacao);
        // A reprint with its reason: one more 'IM' history row, the status
        // left as it is.
        RegistraHistoricoNF(chave, QStringLiteral("IM"), observacao, DataHoraServidor());
        return true;
    });
}

void RegistraHistoricoNF(const ChaveNF &nota, const QString &status, const QString &observacao,
                         const QDateTime &quando)
{
    statusnf::fechaHistorico(nota, quando);
    statusnf::abreHistorico(nota, status, observacao, quando);
}

namespace {

// What the tax authority holds of an invoice, as the rule reads it: its
// status, and whether it is an NF-e, with its protocols and key.
std::unique_ptr<TQuery> leNotaFiscal(int nfcod)
{
    // The key of an invoice the partner issued is the partner's, typed in:
    // it tells nothing of this company's transmission.
    return AbreConsulta(QStringLiteral(R"(select nfsta, nfempparcod, opnfsta, opnfesp, nfe_infprot_nprot,
 nfe_infcanc_nprot, nfe_infinut_nprot, nfe_infdeneg_nprot,
 case when nftipoemissao is distinct from 'T' then coalesce(nullif(trim(nfechave), ''),
   nullif(trim(nfechave_dpec), ''), nullif(trim(nfechave_fsda), '')) end as chave
 from nf left join opnf on opnfcod = nfopnfcod left join nfe on nfenfcod = nfcod where nfcod = :0)"),
                        nfcod);
}

QString texto(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->AsString().trimmed();
}

bool ehNFe(const TQuery &q)
{
    return EmiteNFe(texto(q, "opnfsta"), texto(q, "opnfesp"), q.FieldByName(QStringLiteral("nfempparcod"))->AsInteger());
}

// The tax authority's answers, in the order they are told; the first three
// of the final ones (cancelled, voided, denied) follow the authorisation.
const struct {
    const char *coluna;
    const char *motivo;
} kProtocolos[] = {
    {"nfe_infprot_nprot", "Essa nota já foi enviada para receita."},
    {"nfe_infcanc_nprot", "Essa nota já foi cancelada na receita."},
    {"nfe_infinut_nprot", "Essa nota já foi inutilizada na receita."},
    {"nfe_infdeneg_nprot", "Essa nota já foi denegada receita."},
};

} // namespace

QString MotivoNotaFiscalFechada(int nfcod)
{
    const auto q = leNotaFiscal(nfcod);
    if (q->IsEmpty())
        return QStringLiteral("Nota fiscal não encontrada: código ") + QString::number(nfcod);
    if (texto(*q, "nfsta") == QLatin1String("EX"))
        return QStringLiteral("Não é possível alterar a nota.\r\nEssa nota está cancelada.");
    if (!ehNFe(*q))
        return {};
    for (const auto &p : kProtocolos)
        if (!texto(*q, p.coluna).isEmpty())
            return QStringLiteral("Não é possível alterar a nota.\r\n") + QString::fromUtf8(p.motivo);
    if (!texto(*q, "chave").isEmpty())
        return QStringLiteral("Não é possível alterar a nota.\r\n") + QString::fromUtf8(kProtocolos[0].motivo);
    return {};
}

QString MotivoCancelamentoDefinitivo(int nfcod)
{
    const auto q = leNotaFiscal(nfcod);
    if (q->IsEmpty() || !ehNFe(*q))
        return {};
    for (const auto &p : kProtocolos)
        if (&p != &kProtocolos[0] && !texto(*q, p.coluna).isEmpty())
            return QStringLiteral("Não é possível estornar o cancelamento.\r\n") + QString::fromUtf8(p.motivo);
    return {};
}

QString TravaNotaFiscal(int nfcod)
{
    ExecutaSQL(QStringLiteral("select nfcod from nf where nfcod = :0 for update"), nfcod);
    return MotivoNotaFiscalFechada(nfcod);
}

void TravaNotaFiscalAberta(int nfcod)
{
    const QString motivo = TravaNotaFiscal(nfcod);
    if (!motivo.isEmpty())
        throw Exception(motivo);
}

} // namespace kv
