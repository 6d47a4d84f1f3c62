#include "sales/orders/pv/GravacaoPedido.h"

#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/DescontoConcedido.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "sales/orders/pv/CicloPedido.h"
#include "sales/orders/pv/InformacoesPedido.h"

#include <QVariantList>

#include <algorithm>
#include <map>
#include <optional>

namespace gravacaopedido {

using kv::Decimal;

QString dinheiro(const Decimal &valor)
{
    return valor.format(u"#,##0.00");
}

Decimal produto(const Decimal &a, const Decimal &b)
{
    return a.multiply(b, 4, kv::Rounding::HalfEven);
}

// What serving one line needs, in one round trip: the product's free stock
// in base units and the accounting stock of the line's packaging in whole
// packages, the packaging's multiplier (one that is not positive counts as
// 1), what the stored line had served, and
// the company's restriction of the product's packaging with what the
// customer ordered of it within its days (this order's stored lines among
// them while its stored status counts) and how many days ago the oldest of
// those orders was made; and the stored line's quantity and served
// quantity as they are.
const char *const sqlLinhaAtendimento = R"(select
  coalesce(estqtde,0) - coalesce(estqtderes,0) - coalesce(estqtdebloq,0) - coalesce(estqtdepend,0)
    - coalesce(estqtdediverg,0),
  trunc(coalesce(estqtdecont,0) / case when coalesce(uvemult,0) > 0 then uvemult else 1 end),
  coalesce(l.pviqtdeate,0),
  restrvendaqtde, restrvendadias, u.usado, u.idade, l.pviqtde, l.pviqtdeate,
  case when coalesce(uvemult,0) > 0 then uvemult else 1 end
from (select 1) um
left join pvi l on l.pvipvempparcod = :0 and l.pvipvcod = :1 and l.pviseq = :2
left join est on estempparcod = :3 and estprocod = :4
left join uve on uvecod = :5
left join restrvenda on restrvendaempparcod = :6 and restrvendaprocod = :7 and restrvendauvecod = :8
  and restrvendaqtde > 0
left join lateral (
  select coalesce(sum(pviqtde),0) as usado, coalesce(current_date - min(cast(pvcadhorario as date)),0) as idade
  from pv join pvi on pvipvempparcod = pvempparcod and pvipvcod = pvcod
  where restrvendaqtde is not null and pvempparcod = :9 and pvcliparcod = :10 and pviprocod = :11
    and pviuvecod = :12 and coalesce(pvsta,'') not in ('EX','AP')
    and cast(pvcadhorario as date) between current_date - restrvendadias and current_date) u on true)";

} // namespace gravacaopedido

namespace kv {

const char *const ColunasObservacaoPedido[4] = {"pvobsped", "pvobsmapa", "pvobsnf", "pvobscx"};

void ValidaCobrancaPlano(int cobranca, int plano)
{
    if (!ExisteRegistro(QStringLiteral("select tccod from plpg      join tc on tccod = :0                 and "
                                       "plpgpzmedio between tcpzmediomin and tcpzmediomax where plpgcod = :1 "),
                        QVariantList{cobranca, plano}))
        throw Exception(QStringLiteral("Cobrança inválida para esse plano de pagamento"));
}

QString RecusaStatusGravacao(bool novo, const QString &alvo, const QString &statusCarregado, int pedido,
                             bool alteraMapeado)
{
    const bool faturado = alvo.trimmed() == QLatin1String("FT");
    if (novo)
        return faturado ? QStringLiteral("O pedido não pode ter seu Status inicial como \"Faturado\".") : QString();
    if (faturado && statusCarregado.trimmed() != QLatin1String("FT"))
        return QStringLiteral("Este pedido não pode ter seu Status mudado para \"Faturado\".");
    return RecusaPedidoIndisponivel(CodigoEmpresa, pedido, statusCarregado, alteraMapeado);
}

QString RecusaPedidoIndisponivel(int empresa, int pedido, const QString &statusCarregado, bool alteraMapeado)
{
    // The one rule of every writer of an order, under the order's lock;
    // then the save's own: an order in separation only for a user who may
    // alter such orders.
    const QString recusa = RecusaPedidoCarregado(PedidoCarregado{empresa, pedido, statusCarregado, CodigoUsuario});
    if (!recusa.isEmpty())
        return recusa;
    if (!alteraMapeado && statusCarregado.trimmed() == QLatin1String("MP"))
        return MensagemPedidoIndisponivel();
    return QString();
}

bool IndicePermitido(const Decimal &indice, int operacao)
{
    if (indice <= Decimal())
        return true;
    return RetornaValor(QStringLiteral("select opnfsta from opnf where opnfcod=:0"), operacao).toString().trimmed()
           == QLatin1String("G");
}

Decimal LimiteDisponivelGravacao(int cliente)
{
    // The typed orders are counted by the server as open ones; they are given
    // back, the order being saved among them, by the customer's rule.
    const Decimal digitados = ValorDecimal(RetornaValor(QStringLiteral(R"(select coalesce(sum(coalesce(pvvltotalate,0)),0)
from pv
where pvempparcod = :0 and pvsit = 'DIGITANDO' and pvsta in ('AA','FN','MT','MP','AB') and pvcliparcod = :1)"),
                                                            QVariantList{CodigoEmpresa, cliente}));
    return LimiteDisponivel(cliente, 0) + digitados;
}

RecusaCreditoFlex VerificaCreditoEFlex(const CreditoFlexPedido &p)
{
    RecusaCreditoFlex r;
    if (!PedidoReservaEstoque(p.tipoOperacao, p.alvo))
        return r;
    const QVariantList termos =
        RetornaValor(QStringLiteral("select (select plpgpzmedio from plpg where plpgcod = :0), (select tctdoc from tc "
                                    "where tccod = :1)"),
                     QVariantList{p.plano, p.cobranca})
            .toList();
    if (ValorDecimal(termos.value(0)) <= Decimal() || termos.value(1).toString().trimmed() == QLatin1String("DH"))
        return r;

    const Decimal disponivel = p.limiteLiberado ? Decimal() : LimiteDisponivelGravacao(p.cliente);
    if (!p.limiteLiberado && p.subTotal > disponivel) {
        r.mensagem = QStringLiteral("Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não "
                                    "possui nenhum limite disponível.\r\nValor:  ")
                     + gravacaopedido::dinheiro(p.subTotal) + QStringLiteral("\r\nLimite: ")
                     + gravacaopedido::dinheiro(disponivel) + QStringLiteral("\r\n");
        return r;
    }

    if (!p.semDescontoQtdeNemPromocao || !p.clienteCalculaFlex || !p.rcaUsaFlex || p.desconto <= Decimal())
        return r;
    if (RetornaValor(QStringLiteral("select estcalcdebcred from est where estprocod= :0 and estempparcod = :1"),
                     QVariantList{p.produtoAtual, p.empresa})
            .toString()
            .trimmed()
        != QLatin1String("S"))
        return r;
    r.conferiuFlex = true;
    r.saldoFlex = FlexDoRepresentante(p.rca).saldo;
    // The balance already counts the order's stored lines when it counts
    // the order (open, a sale, this representative's): a discount spread
    // over them is stored before the save. What they hold is given back,
    // and the discount as it is saved counted once.
    const Decimal gravado = ValorDecimal(RetornaValor(QStringLiteral(R"(select round(-(x.dc + x.bonus / 100 * greatest(x.dc, 0)), 2)
  from (select coalesce(sum(i.pvivlven * i.pviqtde), 0) - coalesce(sum(i.pvivltab * i.pviqtde), 0) as dc,
               coalesce(r.rca_debcred_perc_bonus, 0) as bonus
          from pv p
          join rca r on r.rcaparcod = p.pvrcaparcod
          join opnf o on o.opnfcod = p.pvopnfcod and o.opnftopnfcod in ('VE', 'VI', 'VV')
                     and o.opnfsta is distinct from 'C'
          join pvi i on i.pvipvcod = p.pvcod and i.pvipvempparcod = p.pvempparcod
         where p.pvcod = :0 and p.pvempparcod = :1 and p.pvrcaparcod = :2
           and p.pvsta in ('AA', 'FN', 'MT', 'MP', 'AB')
           and (r.rca_d_debcred is null or p.pvcadhorario::date >= r.rca_d_debcred)
         group by r.rca_debcred_perc_bonus) x)"),
                                                      QVariantList{p.pedido, p.empresa, p.rca}));
    if (r.saldoFlex + gravado - p.desconto < Decimal()) {
        r.mensagem = QStringLiteral("Saldo flexível RCA insuficiente!");
        r.flex = true;
    }
    return r;
}

void TravaClientePedido(int cliente)
{
    RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod = :0 for update"), cliente);
}

QString RecusaDescontoConcedido(int desconto, int descontoDoPedido)
{
    if (desconto <= 0)
        return QString();
    const QString status =
        RetornaValor(QStringLiteral("select descpvsta from descontopv where descpvcod = :0 for update"), desconto)
            .toString()
            .trimmed();
    if (status != QLatin1String("U") || desconto == descontoDoPedido)
        return QString();
    return QStringLiteral("O desconto concedido %1 já foi utilizado por outro pedido.").arg(desconto);
}

Decimal AtendidaEmFalta(const Decimal &pedida, const Decimal &servida, const Decimal &disponivel, bool contabil,
                        bool trava)
{
    Decimal atendida = disponivel > Decimal() ? servida + disponivel : trava ? servida : pedida;
    // The accounting stock never serves more than was ordered.
    if (contabil)
        atendida = std::min(atendida, pedida);
    return atendida;
}

TotaisAtendimento CalculaQuantidadesAtendidas(const ContextoAtendimento &c, std::vector<ItemAtendimento> &itens)
{
    using gravacaopedido::produto;
    TotaisAtendimento t;
    const bool contabil = c.tipoOperacao.trimmed() == QLatin1String("C");
    const bool trava = contabil ? c.travaEstoqueContabil : c.travaEstoque;
    const bool orcamentoMudado =
        c.statusCarregado.trimmed() == QLatin1String("AP") && c.alvo.trimmed() != c.statusCarregado.trimmed();
    const bool contaAtendido = c.atendidoSoZeraOrcamento
                                   ? !orcamentoMudado
                                   : c.statusCarregado.trimmed() != QLatin1String("AP")
                                         && c.alvo.trimmed() == c.statusCarregado.trimmed();
    Decimal pedido, atendido, carregado;
    // What the earlier lines of this save took of each product's free
    // stock counts against the later ones: the stored stock row does not
    // show it until the reservations are recounted at the end, and a
    // product on two lines (a box and units, or one packaging twice) must
    // not be served twice.
    std::vector<int> produtos;
    for (const ItemAtendimento &item : itens)
        produtos.push_back(item.produto);
    // Served again from nothing, the order has back what its stored lines
    // hold: a change of status alone never cuts what the order held.
    AtendimentoEstoque livre(c.empresa, UneProdutos(produtos, {}), contaAtendido ? 0 : c.pedido);
    for (ItemAtendimento &item : itens) {
        const QVariantList estoque =
            RetornaValor(QString::fromLatin1(gravacaopedido::sqlLinhaAtendimento),
                         QVariantList{c.empresa, c.pedido, item.sequencia, c.empresa, item.produto, item.embalagem,
                                      c.empresa, item.produto, item.embalagem, c.empresa, c.cliente, item.produto,
                                      item.embalagem})
                .toList();
        const Decimal multiplicador = ValorDecimal(estoque.value(9));
        // A changed status serves every line again from nothing.
        const Decimal servido = contaAtendido ? ValorDecimal(estoque.value(2)) : Decimal();
        const Decimal &q = item.quantidade;
        // The stored line is written at once, by its own key (a product may
        // be on two lines of one order), unless it holds the value already:
        // the stock rows are locked meanwhile.
        const auto grava = [&](const char *coluna, const Decimal &valor, const QVariant &guardado) {
            Decimal atual;
            if (Decimal::fromVariant(guardado, &atual) && atual == valor)
                return;
            ExecutaSQL(QStringLiteral("update pvi set %1=:0 where pvipvempparcod=:1 and pvipvcod=:2 and pviseq=:3")
                           .arg(QString::fromLatin1(coluna)),
                       QVariantList{valor.toVariant(), c.empresa, c.pedido, item.sequencia});
        };
        if (q != servido) {
            // The accounting stock, in whole packages, reserves nothing: a
            // line under it is always served by what is there.
            const Decimal contabilLivre = ValorDecimal(estoque.value(1));
            const bool falta = q > servido
                               && (contabil || (q - servido) * multiplicador > livre.Livre(item.produto));
            if (contabil) {
                item.atendida = falta ? AtendidaEmFalta(q, servido, contabilLivre, true, trava) : q;
                item.atendida = livre.Exata(item.produto, item.embalagem, item.atendida, multiplicador);
            } else {
                item.atendida = livre.Atende(item.produto, item.embalagem, q, multiplicador, servido, trava);
            }
            item.carregada = item.atendida;
            if (falta) {
                if (item.atendida < q)
                    t.cortouEstoque = true;
                grava("pviqtdeate", item.atendida, estoque.value(8));
            } else {
                grava("pviqtde", q, estoque.value(7));
            }
        }

        const Decimal limite = ValorDecimal(estoque.value(3));
        if (limite > Decimal()) {
            const int dias = estoque.value(4).toInt();
            const Decimal usado = ValorDecimal(estoque.value(5));
            const int idade = estoque.value(6).toInt();
            if (dias >= idade && limite <= usado) {
                const Decimal antes = item.atendida;
                const Decimal cortada = livre.Exata(item.produto, item.embalagem,
                                                    std::max(Decimal(), item.atendida - (usado - limite)),
                                                    multiplicador);
                if (cortada < item.atendida) {
                    item.cortado = true;
                    t.cortou = true;
                }
                item.atendida = cortada;
                item.carregada = cortada;
                // What the cut leaves of what this line took is free again
                // for the product's later lines.
                if (!contabil)
                    livre.Toma(item.produto, (std::max(cortada, servido) - std::max(antes, servido)) * multiplicador);
            }
        }

        item.valorTotal = produto(item.atendida, item.valorVenda);
        item.valorFinal = produto(item.atendida, item.valorFinalUnitario);
        pedido += produto(q, item.valorVenda);
        atendido += item.valorTotal;
        carregado += produto(item.carregada, item.valorVenda);
    }
    t.pedido = pedido + c.frete;
    t.atendido = atendido + c.frete;
    t.carregado = carregado + c.frete + c.seguro;
    return t;
}

QString MensagemCorteRestricao()
{
    return QStringLiteral("Alguns itens foram cortados pela regra de Restrição de Venda.\r\nVerifique a guia Itens "
                          "para mais informações.");
}

Decimal ValorMinimoPedido(int cliente, int empresa, const QString &tipoNotaOperacao)
{
    const QString tipo = tipoNotaOperacao.trimmed();
    if (tipo != QLatin1String("VE") && tipo != QLatin1String("VV") && tipo != QLatin1String("VI"))
        return Decimal();
    if (RetornaValor(QStringLiteral("select conf_usavalminped_desk from conf where confempparcod = :0"), empresa)
            .toString()
        != QLatin1String("S"))
        return Decimal();
    return ValorDecimal(RetornaValor(QStringLiteral("select cli_valorminped from cli where cliparcod = :0"), cliente));
}

QString MensagemValorMinimo(const Decimal &minimo)
{
    return QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido, definido nos "
                          "Dados Gerenciais desse cliente .\r\nValor Mínimo para Pedido atual:")
           + gravacaopedido::dinheiro(minimo) + QStringLiteral(".");
}

QString PerguntaValorMinimo(const Decimal &total, const Decimal &minimo)
{
    return QStringLiteral("Valor do pedido menor que o valor minimo.\r\nValor do pedido: ") + gravacaopedido::dinheiro(total)
           + QStringLiteral("\r\nValor Minimo: ") + gravacaopedido::dinheiro(minimo)
           + QStringLiteral("\r\nDeseja requisitar autorização de desconto para esse pedido?");
}

bool PedidoAguardaAutorizacao(int pedido)
{
    return TServicoAutorizacaoDesconto::AutorizacaoPedidoPendente(pedido) > 0
           || TServicoAutorizacaoDesconto::TemAutorizacaoItemPendente(pedido);
}

int SupervisorRCA(int rca)
{
    return RetornaValor(QStringLiteral("select rcasupparcod from rca where rcaparcod = :0"), rca).toInt();
}

namespace {

// A credit or flexible-balance refusal found under the customer's lock:
// carried out of the transaction and handed to the screen's step
// (`recusaCredito`) only once everything is rolled back.
struct RecusaCreditoNaTransacao {
    RecusaCreditoFlex recusa;
};

// One attempt of the save inside its transaction. The minimum value's
// question waits for the user, so it is never asked with rows locked: an
// attempt that finds the order below the minimum before the question was
// answered gives back the total it found, and the caller rolls back, asks
// and tries again with the answer (`requisita`).
std::optional<Decimal> tentaGravarPedido(GravacaoPedido &g, const PassosGravacao &passos, const Decimal &minimo,
                                         bool bloqueiaSeparacao, std::optional<bool> requisita,
                                         bool (&observacaoGravada)[4])
{
    const bool pendente = g.alvo.trimmed() == QLatin1String("AP");
    // What depends on no row another save may be changing is read before
    // anything is locked.
    g.status = bloqueiaSeparacao ? QStringLiteral("AB") : g.alvo.trimmed();
    g.supervisor = g.rca > 0 ? SupervisorRCA(g.rca) : 0;
    g.situacao = StatusPedidoToStr(ClassificaStatusPedido(g.alvo.trimmed()));

    TravaClientePedido(g.cliente);
    if (!g.novo) {
        const QString indisponivel =
            RecusaPedidoIndisponivel(g.empresa, g.pedido, g.atendimento.statusCarregado, g.alteraMapeado);
        if (!indisponivel.isEmpty())
            throw Exception(indisponivel);
    } else {
        RetornaValor(QStringLiteral("select pvcod from pv where pvcod = :0 and pvempparcod = :1 for update"),
                     QVariantList{g.pedido, g.empresa});
    }
    // The answers to the order's discount requests are read under the
    // order's lock, which an answer takes too: one granted while this save
    // waited is seen, and leaves the order unblocked.
    const bool aguardavaAutorizacao = g.usaAutorizacaoDesconto && PedidoAguardaAutorizacao(g.pedido);
    if (!pendente) {
        const RecusaCreditoFlex recusa = VerificaCreditoEFlex(g.credito);
        if (!recusa.mensagem.isEmpty())
            throw RecusaCreditoNaTransacao{recusa};
    }
    const QString desconto = RecusaDescontoConcedido(g.desconto, g.descontoDoPedido);
    if (!desconto.isEmpty())
        throw Exception(desconto);

    // What needs no stock is written before the stock rows are taken, so
    // that those are held only while the lines are served and written.
    if (g.desconto > 0)
        MarcaDescontoUtilizado(g.desconto);
    if (g.marcaBloqueioAutomatico)
        ExecutaSQL(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0"), g.cliente);

    // The stock of every product the order holds or asks for is held
    // before free stock is read: a second save of the same products
    // waits for this one, and then sees its reservation.
    std::vector<int> produtos = ProdutosDoPedido(g.empresa, g.pedido);
    for (const ItemAtendimento &item : g.itens)
        produtos.push_back(item.produto);
    produtos = UneProdutos(produtos, {});
    TravaEstoqueProdutos(g.empresa, produtos);
    g.totais = CalculaQuantidadesAtendidas(g.atendimento, g.itens);

    bool requisitou = false;
    if (minimo > Decimal()) {
        const Decimal total = g.totais.atendido + g.valorTotalExtra;
        if (total < minimo) {
            if (!g.usaAutorizacaoDesconto)
                throw Exception(MensagemValorMinimo(minimo));
            if (!requisita)
                return total;
            if (!*requisita)
                throw Exception(MensagemValorMinimo(minimo));
            g.requisicaoValorMinimo =
                TServicoAutorizacaoDesconto::RequisitaAutorizacaoPedido(g.pedido, Decimal(), Decimal(), minimo, total);
            requisitou = true;
        }
    }
    g.bloqueio.clear();
    g.bloqueouAutorizacao = false;
    if (g.usaAutorizacaoDesconto) {
        // A request made now is an open one.
        g.bloqueouAutorizacao = requisitou || aguardavaAutorizacao;
        g.bloqueio = g.bloqueouAutorizacao ? QStringLiteral("S") : QStringLiteral("N");
    }

    if (passos.aplica)
        passos.aplica(g);

    for (int i = 0; i < 4; ++i) {
        if (g.observacoes[i] == g.observacoesCarregadas[i])
            continue;
        ExecutaSQL(QStringLiteral("update pv set %1 = :0 where pvcod = :1 and pvempparcod = :2")
                       .arg(QString::fromLatin1(ColunasObservacaoPedido[i])),
                   QVariantList{g.observacoes[i], g.pedido, g.empresa});
        observacaoGravada[i] = true;
    }
    LiberaPedidoDoUsuario(g.pedido, CodigoUsuario);
    ExecutaSQL(QStringLiteral("select f_ratear_frete_pedido(:0)"), g.pedido);
    // The reservations move with the save, not after it: a workstation
    // that dies right after the commit leaves them right.
    RecontaReservaPedido(g.empresa, g.pedido, produtos);
    return std::nullopt;
}

} // namespace

void GravaPedido(GravacaoPedido &g, const PassosGravacao &passos, const void *dono)
{
    const bool pendente = g.alvo.trimmed() == QLatin1String("AP");
    const auto confirma = [&passos](const QString &pergunta) { return passos.confirma && passos.confirma(pergunta); };
    // Asked before anything is locked: the block for separation depends on
    // nothing stored, and the minimum is the customer's setting.
    const bool bloqueiaSeparacao = g.usaBloqueioSeparacao && g.alvo.trimmed() != QLatin1String("AP")
                                   && confirma(QStringLiteral("Deseja gravar pedido de venda bloqueado para separação?"));
    const Decimal minimo = !pendente && g.verificaValorMinimo
                               ? ValorMinimoPedido(g.cliente, g.empresa, g.tipoNotaOperacao)
                               : Decimal();
    // Each attempt serves the lines as they were typed.
    const std::vector<ItemAtendimento> digitados = g.itens;
    std::optional<bool> requisita;
    for (;;) {
        g.itens = digitados;
        bool observacaoGravada[4] = {false, false, false, false};
        std::optional<Decimal> semResposta;
        TControleTransacao::IniciarTransacao(dono);
        try {
            semResposta = tentaGravarPedido(g, passos, minimo, bloqueiaSeparacao, requisita, observacaoGravada);
            if (semResposta)
                TControleTransacao::DesfazerTransacao(dono);
            else
                TControleTransacao::ConfirmarTransacao(dono);
        } catch (const RecusaCreditoNaTransacao &r) {
            TControleTransacao::DesfazerTransacao(dono);
            if (passos.recusaCredito)
                passos.recusaCredito(r.recusa);
            throw Exception(r.recusa.mensagem);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(dono);
            throw;
        }
        if (!semResposta) {
            // Only what reached the database counts as read: a rolled-back
            // save writes the observations again next time.
            for (int i = 0; i < 4; ++i)
                if (observacaoGravada[i])
                    g.observacoesCarregadas[i] = RemoveAcentos(g.observacoes[i]);
            break;
        }
        requisita = confirma(PerguntaValorMinimo(*semResposta, minimo));
        if (!*requisita)
            throw Exception(MensagemValorMinimo(minimo));
    }
    // Told once the save has ended, with nothing held.
    if (g.totais.cortou && passos.informa)
        passos.informa(MensagemCorteRestricao());
}

void GravaParcelasNegociadasPV(int pedido, const std::vector<ParcelaNegociadaPV> &parcelas)
{
    ExecutaSQL(QStringLiteral("delete from pvplpg where pvplpgpvcod = :0"), pedido);
    for (const ParcelaNegociadaPV &p : parcelas)
        ExecutaSQL(QStringLiteral("insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, pvplpgv, "
                                  "pvplpgdtvenc) values (:0, :1, :2, cast(:3 as numeric), :4)"),
                   QVariantList{pedido, p.parcela, p.cobranca, p.valor.toVariant(), p.vencimento});
}

} // namespace kv
