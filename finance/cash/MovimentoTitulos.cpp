/*
 * Turns a title settlement into cash movements. LancarMovimentoTitulos checks that the collection
 * type posts to cash. It then writes either one net movement or a principal plus separate interest
 * and discount movements, resolving every type, account and cost centre first.
 * GravarMovimentoTitulos inserts each movement, repoints the settled documents to the principal
 * and adds a closed history row. A missing configuration shows a message and aborts through
 * faltaConfiguracaoTitulos.
 */
#include "finance/cash/MovimentoTitulos.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

namespace {

using kv::LancamentoTitulos;
using kv::ParteTitulos;

// Only the exact text "ANTECIPACAO" selects anticipation; any other kind, the default "CUSTÓDIA"
// included, is custody.
bool ehAntecipacaoTitulos(const LancamentoTitulos &l) { return l.tipo == QLatin1String("ANTECIPACAO"); }

// Shows the configuration the company lacks and ends the caller's
// operation without an error dialog.
[[noreturn]] void faltaConfiguracaoTitulos(const QString &texto)
{
    Mensagem(texto, 8);
    // Abort ends the caller's operation, so no code after a call to this function runs.
    Abort();
}

// The fixed description of the interest or discount account and cost
// centre of the kind; stored with the "Â" as the company typed it.
QString descricaoParteTitulos(const LancamentoTitulos &l, ParteTitulos parte)
{
    // The interest part of an anticipation, for example, gives "JUROS EM ANTECIPAÇÂO DE CONTA A
    // RECEBER", which the account and cost centre lookups match exactly.
    const QString qual = parte == ParteTitulos::Juros ? QStringLiteral("JUROS") : QStringLiteral("DESCONTO");
    return qual + (ehAntecipacaoTitulos(l) ? QStringLiteral(" EM ANTECIPAÇÂO DE CONTA A RECEBER")
                                  : QStringLiteral(" EM CUSTÓDIA DE CONTA A RECEBER"));
}

// A query that finds no row yields null, read as 0, which the callers treat as missing
// configuration.
int inteiroTitulos(const QVariant &v) { return v.isNull() ? 0 : v.toInt(); }

} // namespace

namespace kv {

int TipoMovimentoTitulos(const LancamentoTitulos &l, ParteTitulos parte)
{
    // Payables get movement type 0.
    if (l.operacao != QLatin1String("RECEBER"))
        return 0;
    struct Tipo {
        const char *sigla, *nome;
    };
    static const Tipo antecipa[] = {{"AR", "Antecipação de titulos a receber"},
                                    {"JAR", "Juros de antecipação de titulos a receber"},
                                    {"DAR", "Desconto de antecipação de titulos a receber"}};
    static const Tipo custodia[] = {{"CR", "Custódia de titulos a receber"},
                                    {"JCR", "Juros de custódia de titulos a receber"},
                                    {"DCR", "Desconto de custódia de titulos a receber"}};
    // The part indexes the table (Principal 0, Juros 1, Desconto 2), so a custody discount reads
    // "DCR"; the rows must follow the enum's order.
    const Tipo &t = (ehAntecipacaoTitulos(l) ? antecipa : custodia)[static_cast<int>(parte)];
    const int codigo = inteiroTitulos(RetornaValor(QStringLiteral("Select tcxmvcod from tcxmv where tcxmvsigla = :0"),
                                            QString::fromLatin1(t.sigla)));
    // A sigla with no row, or a code of 0 or less, stops the posting here.
    if (codigo <= 0)
        faltaConfiguracaoTitulos(QStringLiteral("É necessário configurar um tipo de movimentação de caixa com a sigla %1 (%2) ")
                              .arg(QLatin1String(t.sigla), QString::fromUtf8(t.nome)));
    return codigo;
}

int ContaMovimentoTitulos(const LancamentoTitulos &l, ParteTitulos parte)
{
    // Only a caller account above 0 overrides the one named by the fixed description.
    const int doChamador = parte == ParteTitulos::Juros ? l.contaJuros : l.contaDesconto;
    if (doChamador > 0)
        return doChamador;
    const QString d = descricaoParteTitulos(l, parte);
    const int conta =
        inteiroTitulos(RetornaValor(QStringLiteral("Select conta_id from conta where conta_descricao = :0"), d));
    if (conta <= 0)
        faltaConfiguracaoTitulos(QStringLiteral("E necessário configurar uma conta para ") + d + QLatin1Char('.'));
    return conta;
}

int CentroCustoMovimentoTitulos(const LancamentoTitulos &l, ParteTitulos parte)
{
    // The cost centre has no caller override.
    const QString d = descricaoParteTitulos(l, parte);
    const int centro =
        inteiroTitulos(RetornaValor(QStringLiteral("Select cc_id from centro_custo where cc_descricao = :0"), d));
    if (centro <= 0)
        faltaConfiguracaoTitulos(ehAntecipacaoTitulos(l) && parte == ParteTitulos::Juros
                              ? QStringLiteral("E necessário configurar um centro custo para ") + d + QLatin1Char('.')
                              : QStringLiteral("E necessário configurar um centro de custo para ") + d
                                    + QLatin1Char('.'));
    return centro;
}

void LancarMovimentoTitulos(const LancamentoTitulos &l)
{
    const QString lancaCaixa =
        RetornaValor(QStringLiteral("Select tclancx from tc where tccod = :0"), l.cobranca).toString().trimmed();
    // No movement is written when the collection type does not post to cash, or when the
    // document's previous status was "AN" or "CS".
    if (lancaCaixa != QLatin1String("S") || l.statusDocumento == QLatin1String("AN")
        || l.statusDocumento == QLatin1String("CS"))
        return;
    auto proximo = [] { return inteiroTitulos(RetornaValor(QStringLiteral("Select nextval('seq_cxmv')"))); };
    if (!l.separado) {
        // One movement nets the parts: value 100, interest 5 and discount 2 give 103 on the
        // posting's own account and cost centre, and the movement is its own principal.
        const MovimentoTitulo m{proximo(), TipoMovimentoTitulos(l, ParteTitulos::Principal),
                                l.valor + l.juros - l.desconto, l.conta, l.centroCusto};
        GravarMovimentoTitulos(l, m, m.codigo);
        return;
    }
    // Every type, account and cost centre is looked up before anything is
    // written, so that a missing one leaves nothing for the caller to undo.
    const MovimentoTitulo principal{proximo(), TipoMovimentoTitulos(l, ParteTitulos::Principal), l.valor, l.conta,
                                    l.centroCusto};
    std::vector<MovimentoTitulo> movimentos{principal};
    for (auto [parte, valor] : {std::pair{ParteTitulos::Juros, l.juros}, std::pair{ParteTitulos::Desconto, l.desconto}}) {
        // A part gets a movement only when above zero: interest 5 and no discount give the
        // principal plus one interest movement.
        if (valor > Decimal())
            movimentos.push_back({0, TipoMovimentoTitulos(l, parte), valor, ContaMovimentoTitulos(l, parte),
                                  CentroCustoMovimentoTitulos(l, parte)});
    }
    for (auto &m : movimentos) {
        // The extra codes are drawn only after every lookup has passed.
        if (m.codigo == 0)
            m.codigo = proximo();
        // Each movement points the same documents to the principal's code.
        GravarMovimentoTitulos(l, m, principal.codigo);
    }
}

void GravarMovimentoTitulos(const LancamentoTitulos &l, const MovimentoTitulo &m, int principal)
{
    // Receivables are credits, anything else debits.
    const QString direcao = l.operacao == QLatin1String("RECEBER") ? QStringLiteral("C") : QStringLiteral("D");
    // The joined lists end with their separator.
    QString observacao = l.observacao;
    QString lista = l.documentos;
    if (l.agrupado) {
        // Drops the trailing separator: "12,15," becomes "12,15".
        observacao.chop(1);
        lista.chop(1);
    } else {
        observacao = QString();
        lista = QString::number(l.documento);
    }
    // Status is 'B'. Account, cost centre and collection type at 0 or less become null. The
    // document code goes only with a single posting and the remark only with a grouped one.
    ExecutaComValores(QStringLiteral("insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,"
                                     "cxmvcxcod,cxmvdlanc,cxmvv,cxmvfunparcod,cxmvdsis,cxmvsta,cxmv_conta_id,"
                                     "cxmv_cc_id,cxmvdoccod,cxmv_d_conc,cxmvtccod,cxmvobs) values "
                                     "(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,'B',:10,:11,:12,:13,:14,:15)"),
                      QVariantList{CodigoEmpresa, m.codigo, m.tipo, l.numeroDocumento, direcao, l.caixa,
                                   l.dataLancamento, m.valor.toVariant(), CodigoUsuario, l.dataLancamento,
                                   m.conta > 0 ? QVariant(m.conta) : QVariant(),
                                   m.centroCusto > 0 ? QVariant(m.centroCusto) : QVariant(),
                                   l.agrupado ? QVariant() : QVariant(l.documento), l.dataConciliacao,
                                   l.cobranca > 0 ? QVariant(l.cobranca) : QVariant(),
                                   l.agrupado ? QVariant(observacao) : QVariant()});
    // The list is made of document codes; each is bound as a number.
    QStringList codigos;
    // Each code goes through StrToInt into an array literal: "12, 15" binds as "{12,15}".
    for (const QString &c : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        codigos << QString::number(StrToInt(c.trimmed()));
    ExecutaComValores(QStringLiteral("update doc set doccxmvcod =:0 where doccod = any(cast(:1 as integer[])) and "
                                     "docempparcod=:2"),
                      QVariantList{principal, QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}'),
                                   CodigoEmpresa});
    // Start and end share one local time, so the history row is closed at once.
    const QDateTime agora = QDateTime::currentDateTime();
    ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                     "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,'B',:2,:3,:4,:5)"),
                      QVariantList{CodigoEmpresa, m.codigo, agora, agora,
                                   QStringLiteral("Movimento referente a Baixa de Títulos."), CodigoUsuario});
}

} // namespace kv
