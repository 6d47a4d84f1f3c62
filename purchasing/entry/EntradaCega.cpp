/*
 * Records a blind count of a goods entry: one entrcega header with status 'P' per entry while the
 * count is open, and one entrcegai line per product. Abre finds the pending count, PorCodigoBarras
 * resolves a barcode to the entry's product packagings, and LancaItem and ExcluiItem write lines,
 * each inside naContagemPendente, which locks the header and checks that it is still pending.
 * Grava stamps the count once something has been counted, and Aprova turns it to 'A' with one
 * conditional update.
 */
#include "purchasing/entry/EntradaCega.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

#include <functional>

namespace entradacega {

kv::Decimal numero(const QString &texto)
{
    // A text that does not read as a number gives zero, so an empty counted quantity ends in the
    // non-positive net refusal.
    kv::Decimal d;
    if (!kv::LeNumeroDigitado(texto.trimmed(), &d))
        return kv::Decimal();
    return d;
}

// Runs `escrita` in one transaction under the count's row lock, taken only
// while the count is still pending: one another workstation approved, or
// whose entry was deleted, since this one opened it gets nothing written.
void naContagemPendente(const void *dono, int codigo, const std::function<void()> &escrita)
{
    // The transaction belongs to dono, so nested calls with the same owner share it.
    TControleTransacao::IniciarTransacao(dono);
    try {
        // "for update" keeps the header locked until commit or rollback; an empty result means the
        // count is no longer pending.
        if (AbreConsulta(QStringLiteral("select entrcegacodigo from entrcega where entrcegacodigo = :0 and "
                                        "entrcegasta = 'P' for update"),
                         codigo)
                ->IsEmpty())
            throw Exception(QString::fromUtf8(kv::MensagemContagemNaoPendente));
        escrita();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        // A refusal here or any throw from escrita undoes everything escrita wrote.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace entradacega

namespace kv {

std::optional<EntradaCega> EntradaCega::Abre(int nfcod)
{
    // A null result reads as 0, so an entry without a pending count gives no object.
    const int codigo = RetornaValor(QStringLiteral("select entrcegacodigo from entrcega where entrceganfcod = :0 and "
                                                   "entrcegasta = 'P'"),
                                    nfcod)
                           .toInt();
    if (codigo <= 0)
        return std::nullopt;
    return EntradaCega(codigo, nfcod);
}

std::vector<ProdutoContado> EntradaCega::PorCodigoBarras(const QString &codigo) const
{
    std::vector<ProdutoContado> achados;
    // The subquery takes the entry's first line, by sequence, whose packaging has this barcode and
    // is on sale with the product's stock row of the company on sale; the outer query lists that
    // product's on-sale packagings present on the entry's lines, by packaging code. The entry code
    // is bound twice, for :0 and :2.
    const auto q = AbreConsulta(
        QStringLiteral("with prod as (select nfiprocod as produto from nfi join uve on uvecod = nfiuvecod and uveprocod = "
                       "nfiprocod join est on estprocod = nfiprocod and estempparcod = nfinfempparcod where nfinfcod "
                       "= :0 and uvecodbar = :1 and uvedispven = 'S' and estdispven = 'S' order by nfiseq limit 1) "
                       "select distinct uveprocod, uvecod, prodes, uvedes, uvecodbar from uve join prod on uveprocod "
                       "= produto join pro on procod = uveprocod join nfi on nfinfcod = :2 and nfiprocod = "
                       "uveprocod and nfiuvecod = uvecod where uvedispven = 'S' order by uvecod"),
        QVariantList{m_nfcod, codigo.trimmed(), m_nfcod});
    for (; !q->Eof(); q->Next())
        achados.push_back({q->FieldByName(QStringLiteral("uveprocod"))->AsInteger(),
                           q->FieldByName(QStringLiteral("uvecod"))->AsInteger(),
                           q->FieldByName(QStringLiteral("prodes"))->AsString(),
                           q->FieldByName(QStringLiteral("uvedes"))->AsString(),
                           q->FieldByName(QStringLiteral("uvecodbar"))->AsString()});
    return achados;
}

void EntradaCega::LancaItem(int produto, int embalagem, const QString &devolvido, const QString &conferido)
{
    // Both codes are checked before any database access.
    if (produto <= 0)
        throw Exception(QStringLiteral("Informe o produto."));
    if (embalagem <= 0)
        throw Exception(QStringLiteral("Informe a embalagem de venda."));
    const Decimal devol = entradacega::numero(devolvido);
    const Decimal confer = entradacega::numero(conferido);
    // Example: counted "12", returned "2" gives 10; counted "2", returned "2" gives 0 and is
    // refused.
    const Decimal liquido = confer - devol;
    if (liquido.sign() <= 0)
        throw Exception(QString::fromUtf8(MensagemLiquidoNaoPositivo));
    entradacega::naContagemPendente(this, m_codigo, [&] {
        const auto linha = AbreConsulta(QStringLiteral("select entrcegaiqtdenf from entrcegai where "
                                                       "entrcegaientrcegacodigo = :0 and entrcegaiprocod = :1"),
                                        QVariantList{m_codigo, produto});
        const QDateTime agora = DataHoraServidor();
        if (!linha->IsEmpty()) {
            // The invoice quantity caps the net. Example: invoice 10, net 12 refused, net 10
            // passes.
            if (linha->FieldByName(QStringLiteral("entrcegaiqtdenf"))->AsDecimal() < liquido)
                throw Exception(QString::fromUtf8(MensagemContagemSuperior));
            // The new count replaces the previous one rather than adding to it; gross counted and
            // returned are stored, not the net.
            ExecutaSQL(QStringLiteral("update entrcegai set entrcegaiuvecod = :0, entrcegaiqtdeconfer = :1, "
                                      "entrcegaiqtdedevol = :2, entrcegaialtusuparcod = :3, entrcegaialthorario = :4 "
                                      "where entrcegaientrcegacodigo = :5 and entrcegaiprocod = :6"),
                       QVariantList{embalagem, confer.toVariant(), devol.toVariant(), CodigoUsuario, agora, m_codigo,
                                    produto});
            return;
        }
        // A product not on the count is added with invoice quantity 0; a later count of it meets
        // the cap above, since 0 is below any positive net.
        ExecutaSQL(QStringLiteral("insert into entrcegai (entrcegaientrcegacodigo, entrcegaiprocod, entrcegaiuvecod, "
                                  "entrcegaiqtdenf, entrcegaiqtdeconfer, entrcegaiqtdedevol, entrcegaicadusuparcod, "
                                  "entrcegaicadhorario) values (:0, :1, :2, 0, :3, :4, :5, :6)"),
                   QVariantList{m_codigo, produto, embalagem, confer.toVariant(), devol.toVariant(), CodigoUsuario,
                                agora});
    });
}

void EntradaCega::ExcluiItem(int produto)
{
    entradacega::naContagemPendente(this, m_codigo, [&] {
        // The line is kept with zero quantities, so ContadoDe and Conferidos no longer see it; its
        // time comes from the database's clock.
        ExecutaSQL(QStringLiteral("update entrcegai set entrcegaiqtdeconfer = 0, entrcegaiqtdedevol = 0, "
                                  "entrcegaialtusuparcod = :0, entrcegaialthorario = now() where "
                                  "entrcegaientrcegacodigo = :1 and entrcegaiprocod = :2"),
                   QVariantList{CodigoUsuario, m_codigo, produto});
    });
}

std::optional<EntradaCega::Contado> EntradaCega::ContadoDe(int produto) const
{
    // Only lines with something counted; none gives no value.
    const auto q = AbreConsulta(QStringLiteral("select entrcegaiqtdedevol, entrcegaiqtdeconfer from entrcegai where "
                                               "entrcegaientrcegacodigo = :0 and entrcegaiprocod = :1 and "
                                               "entrcegaiqtdeconfer > 0"),
                                QVariantList{m_codigo, produto});
    if (q->IsEmpty())
        return std::nullopt;
    return Contado{q->FieldByName(QStringLiteral("entrcegaiqtdedevol"))->AsDecimal(),
                   q->FieldByName(QStringLiteral("entrcegaiqtdeconfer"))->AsDecimal()};
}

QStringList EntradaCega::Conferidos() const
{
    QStringList linhas;
    // Each line as product|packaging|invoice|returned|counted, in product order.
    const auto q = AbreConsulta(QStringLiteral("select concat_ws('|', entrcegaiprocod, entrcegaiuvecod, "
                                               "entrcegaiqtdenf, entrcegaiqtdedevol, entrcegaiqtdeconfer) as linha from "
                                               "entrcegai where entrcegaientrcegacodigo = :0 and entrcegaiqtdeconfer > "
                                               "0 order by entrcegaiprocod"),
                                m_codigo);
    for (; !q->Eof(); q->Next())
        linhas << q->FieldByName(QStringLiteral("linha"))->AsString();
    return linhas;
}

void EntradaCega::Grava()
{
    entradacega::naContagemPendente(this, m_codigo, [&] {
        // Read inside the lock; a count with nothing counted is refused. Only the change stamp is
        // written; the status stays 'P'.
        if (Conferidos().isEmpty())
            throw Exception(QString::fromUtf8(MensagemNadaConferido));
        ExecutaSQL(QStringLiteral("update entrcega set entrcegaaltusuparcod = :0, entrcegaalthorario = now(), "
                                  "entrcegaacao = :1 where entrcegacodigo = :2"),
                   QVariantList{CodigoUsuario, QStringLiteral("ALTERAÇÃO - LANÇAMENTO DE ENTRADA CEGA"), m_codigo});
    });
}

void EntradaCega::Aprova(const QString &rotina)
{
    // Only a count still pending: one another workstation approved, or whose
    // entry was deleted, since this one opened it is not approved again.
    if (ExecutaComValores(QStringLiteral("update entrcega set entrcegaacao = :0, entrcegasta = :1 where "
                                         "entrcegacodigo =:2 and entrcegasta = 'P'"),
                          QVariantList{QStringLiteral("ALTERACAO - ENTRADA CEGA APROVADA NA ROTINA: ") + rotina,
                                       QStringLiteral("A"), m_codigo})
        != 1)
        throw Exception(QString::fromUtf8(MensagemContagemNaoPendente));
}

void EntradaCega::ImprimeEspelho() const
{
    // The report receives the entry's code as its parameter.
    ExecutaRelatorioJasper(QStringLiteral("kv_ficha_entrada_cega"),
                           QStringLiteral(" P_ENTRCOD=") + QString::number(m_nfcod), QStringLiteral("VIS"),
                           QStringLiteral("N"));
}

} // namespace kv
