#include "invoicing/cancellation/EstornoCancelamento.h"

#include "core/GanchosReceber.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/records/DocumentoOrigem.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/RotinasPedido.h"

#include <QVariantList>

#include <vector>

namespace kv {

namespace {

std::unique_ptr<TQuery> itens(int nota)
{
    return AbreConsulta(QStringLiteral("select nfi.*, prodes, proref from nfi join pro on procod = nfiprocod where "
                                       "nfinfcod = :0 order by nfiprocod, nfiuvecod"),
                        nota);
}

} // namespace

QString RecusaEstornoCancelamento(int nota)
{
    QString recusa = MotivoCancelamentoDefinitivo(nota);
    if (!recusa.isEmpty())
        return recusa;
    const int pedido = PedidoNotaFiscal(nota);
    if (pedido > 0) {
        // The order's live invoice, as the server's invoicing looks for it.
        const int outra = RetornaValor(QStringLiteral("select f_nf_viva_pedido(nfempparcod, :0, nfcod) from nf where "
                                                      "nfcod = :1"),
                                       QVariantList{pedido, nota})
                              .toInt();
        if (outra > 0)
            return QStringLiteral("O pedido: %1 já está faturado na nota: %2").arg(pedido).arg(outra);
    }
    // What the reversal takes again: what the cancellation gave back, by
    // the invoice's own movements (nothing for an invoice that moved no
    // stock).
    const auto q = AbreConsulta(QStringLiteral("select e.procod, p.prodes, sum(e.devolvido * e.uvemult) as unidades "
                                               "from f_nf_estoque(:0) e join pro p on p.procod = e.procod group by "
                                               "e.procod, p.prodes having sum(e.devolvido * e.uvemult) > 0 order by "
                                               "e.procod"),
                                nota);
    const QString sqlDisponivel = QStringLiteral("select ") + ExpressaoEstoqueDisponivelUnidades()
                                  + QStringLiteral(" from  est where estprocod = :0 and estempparcod =:1 ");
    for (; !q->Eof(); q->Next()) {
        Decimal disponivel;
        Decimal::fromVariant(
            RetornaValor(sqlDisponivel, QVariantList{q->FieldByName(QStringLiteral("procod"))->AsInteger(),
                                                     CodigoEmpresa}),
            &disponivel);
        const Decimal necessario = q->FieldByName(QStringLiteral("unidades"))->AsDecimal();
        if (necessario > disponivel)
            return QStringLiteral("O produto: ") + q->FieldByName(QStringLiteral("prodes"))->AsString()
                   + QStringLiteral(" não possui quantidade em estoque para estornar esse cancelamento.\r\nQtde Disp: ")
                   + disponivel.format(u"#,##0.00") + QStringLiteral("\r\nQtde Item: ")
                   + necessario.format(u"#,##0.00") + QStringLiteral("\r\n");
    }
    // Damaged units the cancellation gave back to pending stock come out of
    // pending stock again: released for sale since, they are no longer
    // there to take.
    const auto p = AbreConsulta(QStringLiteral("select e.procod, p.prodes, sum(e.devolvido * e.uvemult) as unidades, "
                                               "coalesce(max(s.estqtdepend), 0) as pendente from "
                                               "f_nf_estoque_pendente(:0) e join pro p on p.procod = e.procod left join "
                                               "est s on s.estprocod = e.procod and s.estempparcod = :1 group by "
                                               "e.procod, p.prodes having sum(e.devolvido * e.uvemult) > 0 order by "
                                               "e.procod"),
                                QVariantList{nota, CodigoEmpresa});
    for (; !p->Eof(); p->Next()) {
        const Decimal pendente = p->FieldByName(QStringLiteral("pendente"))->AsDecimal();
        const Decimal necessario = p->FieldByName(QStringLiteral("unidades"))->AsDecimal();
        if (necessario > pendente)
            return QStringLiteral("O produto: ") + p->FieldByName(QStringLiteral("prodes"))->AsString()
                   + QStringLiteral(" não possui quantidade pendente (avariada) para estornar esse cancelamento: as "
                                    "unidades que o cancelamento devolveu ao estoque pendente foram liberadas.\r\nQtde "
                                    "Pend.: ")
                   + pendente.format(u"#,##0.00") + QStringLiteral("\r\nQtde Item: ") + necessario.format(u"#,##0.00")
                   + QStringLiteral("\r\n");
    }
    return {};
}

void EstornaCancelamentoNF(int nota, const QString &titulo)
{
    // Begun here unless the caller has one open, which then decides.
    GravaNaTransacao([&] {
        // The order's row, then the stock rows in product order, as every
        // save of an order takes them; then the checks see what is
        // committed now.
        ExecutaSQL(QStringLiteral("select pvcod from pv join nf on pvempparcod = nfempparcod and pvcod = :0 where nfcod "
                                  "= :1 for update of pv"),
                   QVariantList{PedidoNotaFiscal(nota), nota});
        // A delivery or a supplier return comes back only while its source
        // lives and still covers it.
        const QVariantList origens =
            RetornaValor(QStringLiteral("select coalesce(nfvendfutnfcod, 0), coalesce(nfdevolnfcod, 0), "
                                        "upper(trim(coalesce(opnftopnfcod, ''))) from nf join opnf on opnfcod = "
                                        "nfopnfcod where nfcod = :0"),
                         nota)
                .toList();
        if (origens.value(0).toInt() > 0) {
            QList<QuantidadeDerivada> entregues;
            for (auto q = itens(nota); !q->Eof(); q->Next())
                entregues << QuantidadeDerivada{q->FieldByName(QStringLiteral("nfiprocod"))->AsInteger(),
                                                q->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger(),
                                                q->FieldByName(QStringLiteral("nfiqtde"))->AsDecimal()};
            ExigeOrigemViva(origens.value(0).toInt(), DocumentoDerivado::EntregaFutura, entregues, nota);
        } else if (origens.value(1).toInt() > 0) {
            ExigeOrigemViva(origens.value(1).toInt(), origens.value(2).toString() == QLatin1String("DF")
                                                          ? DocumentoDerivado::DevolucaoFornecedor
                                                          : DocumentoDerivado::Complemento);
        }
        std::vector<int> produtos;
        for (auto q = itens(nota); !q->Eof(); q->Next())
            produtos.push_back(q->FieldByName(QStringLiteral("nfiprocod"))->AsInteger());
        TravaEstoqueNumeracao(CodigoEmpresa, produtos, false);
        const QVariantList nf =
            RetornaValor(QStringLiteral("update nf set nfsta ='SA' where nfcod = :0 and nfsta = 'EX' returning "
                                        "nfempparcod, nfparcod, nfopnfcod"),
                         nota)
                .toList();
        if (nf.value(0).toInt() <= 0)
            throw Exception(QStringLiteral("A nota fiscal não está cancelada."));
        const QString recusa = RecusaEstornoCancelamento(nota);
        if (!recusa.isEmpty())
            throw Exception(recusa);

        const int empresa = nf.value(0).toInt();
        const int pedido = PedidoNotaFiscal(nota);
        if (pedido > 0) {
            // The order goes back to invoiced, as its invoice lives again:
            // an approved order would reserve the goods this invoice takes
            // and could be invoiced a second time. Its reservation follows.
            MudancaStatusPedido m;
            m.empresa = empresa;
            m.pedido = pedido;
            m.statusCarregado = QStringLiteral("EX");
            m.status = QStringLiteral("FT");
            m.rotina = RotinaStatusPedido::Cancelamento;
            MudaStatusPedido(m);
        }

        const QVariantList operacao =
            RetornaValor(QStringLiteral("Select opnfsta,opnftopnfcod,opnfcod from opnf where opnfcod = :0"), nf.value(2))
                .toList();
        // The goods leave again exactly as the cancellation brought them
        // back, by the invoice's own movements.
        ExecutaSQL(QStringLiteral("select f_nf_estoque_movimenta(:0, 'S', :1, :2, :3)"),
                   QVariantList{nota, titulo, QStringLiteral("ESTORNO DE CANCELAMENTO DE NOTA FISCAL"), CodigoUsuario});

        // The batches leave again exactly as the cancellation brought them
        // back.
        ExecutaSQL(QStringLiteral("select f_nf_lotes_movimenta(:0, 'S', :1, :2, :3, :4)"),
                   QVariantList{nota, operacao.value(0).toString().trimmed(), titulo,
                                QStringLiteral("ESTORNO DE CANCELAMENTO DE NOTA FISCAL"), CodigoUsuario});

        const int receber = RetornaValor(QStringLiteral("select cprcod from cpr where cprnfcod = :0 and "
                                                        "cprempparcod = :1 "),
                                         QVariantList{nota, empresa})
                                .toInt();
        if (receber > 0)
            ReativarParcelas(receber, CodigoEmpresa);
    });
}

} // namespace kv
