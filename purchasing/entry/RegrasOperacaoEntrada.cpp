/*
 * Reads an entry's fiscal operation and turns it into screen rules: which labels, groups and
 * fields the screen shows or lets the user key. It also proposes the cost centre and account that
 * the operation's row names.
 */
#include "purchasing/entry/RegrasOperacaoEntrada.h"

#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/ConsultasEntrada.h"

namespace regrasoperacaoentrada {

// The query must return the key and the description as its first two columns, and only the first
// row is used.
std::optional<std::pair<int, QString>> linha(const QString &sql, int operacao)
{
    const auto q = AbreConsulta(sql, operacao);
    if (q->IsEmpty())
        return std::nullopt;
    return std::make_pair(q->Fields()[0]->AsInteger(), q->Fields()[1]->AsString().trimmed());
}

} // namespace regrasoperacaoentrada

namespace kv {

DadosOperacao CarregaOperacaoEntrada(int codigo)
{
    DadosOperacao operacao;
    CarregaOperacao(codigo, operacao);
    // The status comes from the loaded record, so an accounting-only operation never proposes an
    // order, even when its row asks for one.
    if (operacao.status == QLatin1String("C"))
        operacao.cped = false;
    return operacao;
}

RegrasTelaEntrada RegrasOperacaoEntrada(const DadosOperacao &operacao, bool inserindo)
{
    RegrasTelaEntrada r;
    const QString tipo = operacao.tipoOperacao.trimmed();
    const bool contabil = operacao.status == QLatin1String("C");
    r.tipoFreteHabilitado = !operacao.cped;
    // An order can be keyed only when a new entry is being inserted under a non-accounting
    // operation that uses orders.
    r.pedidoHabilitado = !contabil && operacao.cped && inserindo;
    r.pagamentoHabilitado = operacao.geraCPR;
    // TR, SR and RM get the partner label. DC gets the client label along with the return group
    // and the pending quantity. Any other type gets the supplier label.
    if (tipo == QLatin1String("TR") || tipo == QLatin1String("SR") || tipo == QLatin1String("RM")) {
        r.rotuloParceiro = QString::fromLatin1(RotuloParceiro);
    } else if (tipo == QLatin1String("DC")) {
        r.rotuloParceiro = QString::fromLatin1(RotuloCliente);
        r.grupoDevolucao = true;
        r.quantidadePendente = true;
    } else {
        r.rotuloParceiro = QString::fromLatin1(RotuloFornecedor);
    }
    // opnftipoemissaonf: 0 own issue ('P'), 1 issued by the partner ('T').
    r.modeloNFe = operacao.tipoEmissao == 0;
    r.numeroSerieHabilitados = operacao.tipoEmissao == 1;
    return r;
}

ContasOperacaoEntrada ContasDaOperacao(int operacao)
{
    using namespace regrasoperacaoentrada;
    ContasOperacaoEntrada c;
    // A code of zero or less returns both values empty without any query.
    if (operacao <= 0)
        return c;
    c.centroCusto = linha(QStringLiteral("select distinct cc_id,cc_descricao from opnf join centro_custo on "
                                         "opnf_cc_id = cc_id where opnfcod = :0"),
                          operacao);
    c.conta = linha(QStringLiteral("select distinct conta_id,conta_descricao from opnf join conta on opnf_conta_id = "
                                   "conta_id where opnfcod = :0"),
                    operacao);
    return c;
}

} // namespace kv
