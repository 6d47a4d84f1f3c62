#include "sales/orders/pv/PedidoPV.h"

#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/pv/GravacaoPedido.h"

namespace kv {

bool PedidoPV::Editando() const
{
    return Pedido.State() == dsEdit || Pedido.State() == dsInsert;
}

int PedidoPV::Codigo() const
{
    return Inteiro("pvcod");
}

int PedidoPV::Empresa() const
{
    return Inteiro("pvempparcod");
}

int PedidoPV::Inteiro(const char *campo) const
{
    return Pedido.Active() ? Pedido.FieldByName(QString::fromLatin1(campo))->AsInteger() : 0;
}

Decimal PedidoPV::Valor(const char *campo) const
{
    return Pedido.Active() ? Pedido.FieldByName(QString::fromLatin1(campo))->AsDecimal() : Decimal();
}

QString PedidoPV::Texto(const char *campo) const
{
    return Pedido.Active() ? Pedido.FieldByName(QString::fromLatin1(campo))->AsString().trimmed() : QString();
}

void PedidoPV::Define(const char *campo, const QVariant &valor)
{
    Pedido.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

void PedidoPV::MostraPesoTotal()
{
    if (MostraPeso)
        MostraPeso(QStringLiteral("PESO TOTAL: ") + TextoNumero(PesoTotal));
}

void PedidoPV::GravaPedidoEItens()
{
    Pedido.Post();
    TControleTransacao::IniciarTransacao(this);
    try {
        // The lines are written now, while the order is typed: what they
        // reserve moves with them, for the products they held and hold.
        const std::vector<int> antes = ProdutosDoPedido(Empresa(), Codigo());
        Pedido.ApplyUpdates();
        if (Itens.Active() && Itens.UpdatesPending())
            Itens.ApplyUpdates();
        RecontaReservaProdutos(Empresa(), UneProdutos(antes, ProdutosDoPedido(Empresa(), Codigo())));
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    Pedido.CommitUpdates();
    if (Itens.Active())
        Itens.CommitUpdates();
    Pedido.Edit();
}

void PedidoPV::GravaItensPendentes()
{
    if (!Itens.Active() || !Itens.UpdatesPending())
        return;
    TControleTransacao::IniciarTransacao(this);
    try {
        const std::vector<int> antes = ProdutosDoPedido(Empresa(), Codigo());
        Itens.ApplyUpdates();
        RecontaReservaProdutos(Empresa(), UneProdutos(antes, ProdutosDoPedido(Empresa(), Codigo())));
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    Itens.CommitUpdates();
}

void PedidoPV::ReabreItens()
{
    Itens.Close();
    Itens.Open();
}

void PedidoPV::AplicaGravacao(const GravacaoPedido &g)
{
    Itens.DisableControls();
    struct Reabilita {
        TQuery &q;
        ~Reabilita() { q.EnableControls(); }
    } reabilita{Itens};
    TField *valorFinal = Itens.FindField(QStringLiteral("vlFinal"));
    if (valorFinal && valorFinal->FieldKind() != fkData)
        valorFinal = nullptr;
    size_t i = 0;
    for (Itens.First(); !Itens.Eof() && i < g.itens.size(); Itens.Next(), ++i) {
        const ItemAtendimento &item = g.itens[i];
        Itens.Edit();
        Itens.FieldByName(QStringLiteral("pviqtdeate"))->SetValue(item.atendida.toVariant());
        Itens.FieldByName(QStringLiteral("pviqtdeatecar"))->SetValue(item.carregada.toVariant());
        Itens.FieldByName(QStringLiteral("pvivltotal"))->SetValue(item.valorTotal.toVariant());
        if (valorFinal)
            valorFinal->SetValue(item.valorFinal.toVariant());
        Itens.Post();
    }
    Define("pvvltotal", g.totais.pedido.toVariant());
    Define("pvvltotalate", g.totais.atendido.toVariant());
    Define("pvvltotalatecar", g.totais.carregado.toVariant());
    if (g.requisicaoValorMinimo > 0)
        Define("descpvcod", g.requisicaoValorMinimo);
    if (!g.bloqueio.isEmpty())
        Define("pvbloq", g.bloqueio);
    Define("pvsta", g.status);
    if (g.rca > 0)
        Define("pvsupparcod", g.supervisor);
    Define("pvsit", g.situacao);
    Pedido.Post();
    if (Itens.UpdatesPending())
        Itens.ApplyUpdates();
    Pedido.ApplyUpdates();
}

FimPassoPV ExecutaPassoPV(PedidoPV &pedido, const std::function<void()> &passo)
{
    pedido.Foco = CampoPedidoPV::Nenhum;
    FimPassoPV fim;
    try {
        passo();
        fim.foco = pedido.Foco;
    } catch (const EAbort &) {
        // The silent abort has nothing to show.
    } catch (const ErroCampoPV &e) {
        fim.foco = e.Campo();
        fim.recusa = e.message();
    } catch (const BaseException &e) {
        fim.recusa = e.message();
    }
    return fim;
}

QString SqlPedidoPV()
{
    return QStringLiteral(R"(select pv.*, coalesce(descpvcod,0) as descpvcod
from pv
left join descpv on descpvpvcod = pvcod and descpvtipo = 'P'
  and coalesce(descpvpviprocod,0) = 0 and coalesce(descpvpviseq,0) = 0
  and (coalesce(descpvparecerusuparcod,0) = 0 or descpvparecer = 'N')
where pvcod = :0 and pvempparcod = :1)");
}

QString TextoNumero(const Decimal &valor)
{
    return valor.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TextoFormatado(const Decimal &valor, const char *mascara)
{
    const QString m = QString::fromLatin1(mascara);
    const qsizetype ponto = m.indexOf(QLatin1Char('.'));
    const int casas = ponto < 0 ? 0 : int(m.size() - ponto - 1);
    return valor.round(casas, Rounding::HalfEven).format(m);
}

} // namespace kv
