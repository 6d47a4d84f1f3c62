#include "logistics/loading/Divergencias.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "logistics/loading/ConfCega.h"
#include "logistics/loading/MontagemCarregamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"

#include <QStringList>

#include <map>
#include <set>

namespace kv {

QString MensagemLotesDivergentes(const QList<ItemLotes> &itens)
{
    const auto numero = [](const Decimal &d) { return d.format(u"#,##0.00"); };
    QString mensagem;
    for (const ItemLotes &i : itens) {
        if (i.qtde == i.lotes)
            continue;
        mensagem += QStringLiteral("\r\nProduto :") + i.descricao + QStringLiteral("\r\nQtde    :") + numero(i.qtde)
                    + QStringLiteral("\r\nLotes   :") + numero(i.lotes);
    }
    return mensagem;
}

namespace divergencia {

// Runs `f` over every row of the dataset, its filter off meanwhile.
template <class F> void paraCadaLinha(TDataSet &d, F f)
{
    const bool filtrado = d.Filtered();
    d.SetFiltered(false);
    for (d.First(); !d.Eof(); d.Next())
        f();
    d.SetFiltered(filtrado);
}

int inteiro(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsInteger();
}

// The loaded quantities of the pending rows, items and lots alike: none
// below zero, and an item's not above what it attends for its order (the
// message `acima`); an empty one passes.
void confereQuantidades(TDataSet &d, const QString &acima)
{
    TField *item = d.FindField(QStringLiteral("pviqtdeatecar"));
    TField *atendida = d.FindField(QStringLiteral("pviqtdeate"));
    TField *lote = d.FindField(QStringLiteral("pviloteqtdeatecar"));
    paraCadaLinha(d, [&] {
        if (d.UpdateStatus() != usModified)
            return;
        for (TField *f : {item, lote})
            if (f && !f->IsNull() && f->AsDecimal().sign() < 0)
                throw ERecusaQuantidade(QStringLiteral("A quantidade não pode ser negativa."));
        if (item && atendida && !item->IsNull() && item->AsDecimal() > atendida->AsDecimal())
            throw ERecusaQuantidade(acima);
    });
}

// Runs `confere` (which locks the document and refuses one no longer as
// the screen loaded it), checks and applies the pending rows and runs
// `conclui`, all in one transaction owned by `dono`.
template <class C, class F>
void Grava(C confere, std::initializer_list<TDataSet *> dados, const void *dono, const QString &acima, F conclui)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        confere();
        for (TDataSet *d : dados)
            if (d->UpdatesPending())
                confereQuantidades(*d, acima);
        for (TDataSet *d : dados)
            if (d->UpdatesPending())
                d->ApplyUpdates();
        conclui();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    for (TDataSet *d : dados)
        if (d->UpdatesPending())
            d->CommitUpdates();
}

} // namespace divergencia

std::optional<Decimal> SomaLotesItem(TDataSet &lotes, int pedido, int produto, int embalagem)
{
    std::optional<Decimal> soma;
    divergencia::paraCadaLinha(lotes, [&] {
        if (divergencia::inteiro(lotes, "pvilotepvipvcod") == pedido
            && divergencia::inteiro(lotes, "pviloteprocod") == produto
            && divergencia::inteiro(lotes, "pviloteuvecod") == embalagem)
            soma = soma.value_or(Decimal()) + lotes.FieldByName(QStringLiteral("pviloteqtdeatecar"))->AsDecimal();
    });
    return soma;
}

void CarimbaLotesAlterados(TDataSet &lotes, int usuario, const QDateTime &agora)
{
    divergencia::paraCadaLinha(lotes, [&] {
        const TField *qtde = lotes.FieldByName(QStringLiteral("pviloteqtdeatecar"));
        if (lotes.UpdateStatus() != usModified || qtde->Value() == qtde->OldValue())
            return;
        lotes.Edit();
        lotes.FieldByName(QStringLiteral("pvilotealtusuparcod"))->SetAsInteger(usuario);
        lotes.FieldByName(QStringLiteral("pvilotealthorario"))->SetValue(agora);
        lotes.Post();
    });
}

QList<int> ConcluiDivergenciaCarregamento(int carregamento, int empresa, const QList<int> &produtos)
{
    if (!produtos.isEmpty()) {
        QStringList codigos;
        for (int p : produtos)
            codigos << QString::number(p);
        ExecutaSQL(QStringLiteral("update pv set pvvltotalatecar = (select coalesce(sum(f_arredonda(pvivlven * "
                                  "pviqtdeatecar, 2)),0) from pvi where pvipvcod = pvcod and pvipvempparcod = "
                                  "pvempparcod) where pvcarcod = :0 and pvempparcod = :1 and exists (select 1 from pvi "
                                  "where pvipvcod = pvcod and pvipvempparcod = pvempparcod and pviprocod = any(cast(:2 "
                                  "as integer[])))"),
                   QVariantList{carregamento, empresa, QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}')});
    }
    auto q = AbreConsulta(QStringLiteral("select pvcod, coalesce(trim(pvsta),'') as pvsta from pv where pvcarcod = :0 and pvempparcod = :1 and pvsta not in "
                                         "('AP','EX','FT','FN') and (select coalesce(sum(pviqtdeatecar),0) from pvi where "
                                         "pvipvcod = pvcod and pvipvempparcod = pvempparcod) <= 0 order by pvcod"),
                          QVariantList{carregamento, empresa});
    QList<std::pair<int, QString>> pedidos;
    for (; !q->Eof(); q->Next())
        pedidos.append({q->FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                        q->FieldByName(QStringLiteral("pvsta"))->AsString()});
    QList<int> retirados;
    for (const auto &[pedido, status] : pedidos) {
        // From the status listed, by the loading's routine: one handed to
        // the station or the cash desk meanwhile is not the loading's.
        MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pedido;
        m.statusCarregado = status;
        m.status = QStringLiteral("AP");
        m.rotina = RotinaStatusPedido::Carregamento;
        m.usuario = CodigoUsuario;
        const ResultadoMudancaStatus r = MudaStatusPedido(m);
        if (!r.mudou) {
            // An order a clerk has open is his: the whole save waits for
            // him, naming him; one moved meanwhile is no longer this one's.
            if (r.recusa == RecusaStatusPedido::EmUso)
                throw Exception(QStringLiteral("Pedido %1: ").arg(pedido) + r.motivo);
            continue;
        }
        ExecutaSQL(QStringLiteral("update pv set pvcarcodorig = pvcarcod, pvcarcod = 0, pvobsmapa = coalesce(pvobsmapa, "
                                  "'') || :0 where pvcod = :1 and pvempparcod = :2"),
                   QVariantList{QStringLiteral("- Pedido removido automaticamente do carregamento pela rotina de "
                                               "lançamento de divergência."),
                                pedido, empresa});
        retirados << pedido;
    }
    return retirados;
}

namespace divergencia {

// The loading's row locked and its status compared with the one loaded; then
// every order with a pending row in `dados` (an item, or a lot by its item's
// order) locked in code order and refused when it left the loading or is no
// longer as the screen listed it (the status from the items' `pvsta`). An
// order listed as invoiced ('FT', a company that loads after invoicing) is
// written while it stays so; any other goes through the orders' one rule.
void confereCarregamento(const CarregamentoCarregado &c, std::initializer_list<TDataSet *> dados)
{
    const QString recusaCarregamento = RecusaCarregamentoCarregado(c.carregamento, c.empresa, c.status);
    if (!recusaCarregamento.isEmpty())
        throw EPedidoIndisponivel(recusaCarregamento);
    std::map<int, QString> listados; // order -> status as listed
    for (TDataSet *d : dados)
        if (TField *st = d->FindField(QStringLiteral("pvsta")))
            paraCadaLinha(*d, [&] { listados[inteiro(*d, "pvipvcod")] = st->AsString().trimmed(); });
    std::set<int> pedidos;
    for (TDataSet *d : dados) {
        if (!d->UpdatesPending())
            continue;
        const char *campo = d->FindField(QStringLiteral("pvipvcod")) ? "pvipvcod" : "pvilotepvipvcod";
        paraCadaLinha(*d, [&] {
            if (d->UpdateStatus() == usModified)
                pedidos.insert(inteiro(*d, campo));
        });
    }
    for (int pedido : pedidos) {
        const QString prefixo = QStringLiteral("Pedido %1: ").arg(pedido);
        const QVariantList pv = RetornaValor(QStringLiteral("select coalesce(trim(pvsta),''), pvcarcod, 1 from pv where "
                                                            "pvempparcod = :0 and pvcod = :1 for update"),
                                             QVariantList{c.empresa, pedido})
                                    .toList();
        const QString listado = listados.count(pedido) ? listados[pedido] : QString();
        if (pv.value(2).toInt() != 1 || pv.value(1).toInt() != c.carregamento)
            throw EPedidoIndisponivel(prefixo + QStringLiteral("não está mais neste carregamento."));
        if (listado == QLatin1String("FT") && pv.value(0).toString() == listado)
            continue;
        const QString recusa = RecusaPedidoCarregado(PedidoCarregado{c.empresa, pedido, listado, c.usuario});
        if (!recusa.isEmpty())
            throw EPedidoIndisponivel(prefixo + recusa);
    }
}

} // namespace divergencia

QList<int> GravaDivergenciaCarregamento(const CarregamentoCarregado &carregamento, const QList<int> &produtos,
                                        std::initializer_list<TDataSet *> dados, const void *dono)
{
    QList<int> retirados;
    divergencia::Grava([&] { divergencia::confereCarregamento(carregamento, dados); }, dados, dono,
                       QStringLiteral("A qtde. atendida no carregamento não pode ser maior que a qtde. atendida no "
                                      "pedido."),
                       [&] {
                           retirados = ConcluiDivergenciaCarregamento(carregamento.carregamento, carregamento.empresa,
                                                                      produtos);
                       });
    return retirados;
}

void GravaDivergenciaPedido(const PedidoCarregado &pedido, std::initializer_list<TDataSet *> dados, const void *dono)
{
    divergencia::Grava(
        [&] {
            const QString recusa = RecusaPedidoCarregado(pedido);
            if (!recusa.isEmpty())
                throw EPedidoIndisponivel(recusa);
        },
        dados, dono,
        QStringLiteral("A quantidade atendida no carregamento não pode ser maior que a qtde. atendida no pedido."), [&] {
            ExecutaSQL(QStringLiteral("update pv set pvvltotalatecar = (select coalesce(sum(pvivltotal), 0) from pvi "
                                      "where pvipvcod = pvcod and pvipvempparcod = pvempparcod) where pvcod = :0 and "
                                      "pvempparcod = :1"),
                       QVariantList{pedido.pedido, pedido.empresa});
        });
}

} // namespace kv
