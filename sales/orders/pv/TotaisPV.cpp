/*
 * Computes the order screen's totals from the item rows and applies an order-level discount by
 * rewriting every item's price. TotalizaItens and AtualizaTotaisCabecalho write formatted texts
 * into Pedido.Totais; only while the order is being edited do they also write the row's discount
 * and totals. Both discount edits go through aplicaDesconto, which checks the items, the pending
 * item requests, the counter's flexible balance and the average rule, then calls
 * RateiaDescontoPedido under a wait window. m_lembrado and m_lembrando carry the text seen on
 * entering an edit to its exit handler, which acts only on a change and only after an enter.
 */
#include "sales/orders/pv/TotaisPV.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/TPVControle.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "sales/pricing/SubstituicaoTributaria.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVariantList>

namespace totaispv {

// Closes the wait window however the work ends.
struct Aguardando {
    Aguardando() { Aguarde(2); }
    ~Aguardando() { FechaAguarde(); }
};

} // namespace totaispv

namespace kv {

using namespace totaispv;

TotaisPV::TotaisPV(PedidoPV &pedido) : Pedido(pedido) {}

// List and sale totals weight the unit price by the quantity. ST and IPI are already line amounts
// and are summed as stored.
void TotaisPV::TotalizaItens()
{
    TQuery &q = Pedido.Itens;
    Decimal tabela, venda, st, ipi;
    // A closed dataset leaves every total at zero.
    if (q.Active()) {
        const auto f = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)); };
        const TField *qtde = f("pviqtde"), *vltab = f("pvivltab"), *vlven = f("pvivlven"), *vlst = f("pvivlst"),
                     *vlipi = f("pvivlipi");
        for (int linha = 1; linha <= q.RecordCount(); ++linha) {
            const Decimal quantidade = ValorDecimal(q.ValueAt(linha, qtde));
            tabela += quantidade * ValorDecimal(q.ValueAt(linha, vltab));
            venda += quantidade * ValorDecimal(q.ValueAt(linha, vlven));
            st += ValorDecimal(q.ValueAt(linha, vlst));
            ipi += ValorDecimal(q.ValueAt(linha, vlipi));
        }
    }
    TotaisTelaPV &t = Pedido.Totais;
    t.ValorTabela = TextoFormatado(tabela, "#,#0.00");
    t.SubTotal = TextoFormatado(venda, "#,#0.00");
    t.VlST = TextoFormatado(st, "#0.00");
    t.VlIPI = TextoFormatado(ipi, "#0.00");
    // For example, a list total of 200 and a sale total of 180 give a discount of 20 and a
    // percentage of 10.00.
    const Decimal desconto = tabela - venda;
    if (Pedido.Editando()) {
        // The check reads SubTotal back from its formatted text, so it uses the value rounded to
        // cents. With no freight and no sale total, the percentage is cleared and pvvldesc is set
        // to zero.
        if (!(Pedido.Valor("pvvlfrete") + TextoParaValor(t.SubTotal)).isZero()) {
            Pedido.Define("pvvldesc", desconto.toVariant());
            // Items priced at a list value of 0 have no percentage.
            t.TotalPercDesc =
                TextoNumero(tabela > Decimal() ? Arredonda2(desconto * Decimal(100) / tabela) : Decimal());
        } else {
            t.TotalPercDesc.clear();
            Pedido.Define("pvvldesc", Decimal().toVariant());
        }
    }
    // The flexible balance left is the configured balance minus pvvldesc as the row now holds it.
    // For example, 50 − 20 = 30.00.
    t.FlexDisponivel = TextoFormatado(Pedido.Config.SaldoFlex - Pedido.Valor("pvvldesc"), "#,##0.00");
}

void TotaisPV::AtualizaTotaisCabecalho(const QString &textoDesconto, const QString &textoFrete)
{
    TotaisTelaPV &t = Pedido.Totais;
    // For example, a list total of 1,000.00 and a discount of 100 give 900.00. With freight of 50,
    // the three order totals become 950.
    const Decimal subTotal = TextoParaValor(t.ValorTabela) - TextoParaValor(textoDesconto);
    t.SubTotal = TextoFormatado(subTotal, "#,##0.00");
    if (Pedido.Editando()) {
        const Decimal total = subTotal + TextoParaValor(textoFrete);
        for (const char *c : {"pvvltotal", "pvvltotalate", "pvvltotalatecar"})
            Pedido.Define(c, total.toVariant());
    }
    // The grand total reads pvvltotalate back from the row. Outside edit mode that is the stored
    // total, not the one computed above.
    t.VlTotal = TextoFormatado(Pedido.Valor("pvvlseguro") + Pedido.Valor("pvvltotalate") + TextoParaValor(t.VlST) + TextoParaValor(t.VlIPI),
                        "#,##0.00");
}

void TotaisPV::AtualizaTotaisCabecalho()
{
    // The row's values are formatted to texts so they take the same parsing path as typed texts.
    AtualizaTotaisCabecalho(TextoNumero(Pedido.Valor("pvvldesc")), TextoNumero(Pedido.Valor("pvvlfrete")));
}

Decimal TotaisPV::MediaDescontoFlexivel() const
{
    const TQuery &q = Pedido.Itens;
    if (!q.Active() || q.RecordCount() == 0)
        return Decimal();
    const TField *flex = q.FieldByName(QStringLiteral("pvidescflex"));
    Decimal soma;
    for (int linha = 1; linha <= q.RecordCount(); ++linha)
        soma += ValorDecimal(q.ValueAt(linha, flex));
    // The plain mean of the items' pvidescflex, rounded half-even to two decimals. For example, 1,
    // 2 and 2 give 5/3 = 1.67. A closed or empty dataset gives 0.
    return soma.divide(Decimal(q.RecordCount()), 2, Rounding::HalfEven);
}

bool TotaisPV::DescontoAcimaMediaFlexivel(const Decimal &percentual, Decimal *media) const
{
    const Decimal m = MediaDescontoFlexivel();
    if (media)
        *media = m;
    // The comparison is strict: with an average of 5.00, a discount of 5.00 passes and 5.01 is
    // above.
    return percentual > m;
}

void TotaisPV::VerificaAutorizacoesItensPendentes()
{
    // The requests as they stand in the database; items not written yet
    // (a deletion, for one) are written first, so reading them again loses
    // nothing.
    Pedido.GravaItensPendentes();
    Pedido.ReabreItens();
    const TQuery &q = Pedido.Itens;
    const TField *requisicao = q.FieldByName(QStringLiteral("descpvcod"));
    const TField *produto = q.FieldByName(QStringLiteral("pviprocod"));
    const TField *descricao = q.FieldByName(QStringLiteral("prodes"));
    QStringList linhas;
    // Any row with a request key above zero is listed as "product - description".
    for (int linha = 1; linha <= q.RecordCount(); ++linha)
        if (q.ValueAt(linha, requisicao).toInt() > 0)
            linhas << q.ValueAt(linha, produto).toString() + QStringLiteral(" - ")
                          + q.ValueAt(linha, descricao).toString().trimmed();
    if (!linhas.isEmpty())
        throw Exception(QStringLiteral("O desconto no cabeçalho não pode ser informado pois os seguintes produtos "
                                       "possuem autorização de desconto pendente.\r\n")
                        + linhas.join(QStringLiteral("\r\n")));
}

void TotaisPV::descartaRequisicaoCabecalho()
{
    // Only a positive key is deleted. The descpvcod field itself is not reset here; callers set
    // it.
    const int requisicao = Pedido.Inteiro("descpvcod");
    if (requisicao > 0)
        TServicoAutorizacaoDesconto::ExcluiAutorizacoes(requisicao);
}

void TotaisPV::RequisitaAutorizacaoCabecalho(const Decimal &percentual, const Decimal &valorMinimo,
                                             const Decimal &valorSolicitado)
{
    // The previous header request is removed before a new one is filed, and its key in descpvcod
    // is replaced.
    descartaRequisicaoCabecalho();
    const int requisicao = TServicoAutorizacaoDesconto::RequisitaAutorizacaoPedido(
        Pedido.Codigo(), MediaDescontoFlexivel(), percentual, valorMinimo, valorSolicitado);
    Pedido.Define("descpvcod", requisicao);
}

void TotaisPV::RateiaDescontoPedido(const Decimal &percentual, const Decimal &desconto,
                                    const std::optional<Decimal> &requisicao)
{
    // Pending rows are written before the items are read again, so a
    // deletion not yet written does not come back.
    Pedido.GravaItensPendentes();
    Pedido.ReabreItens();
    TQuery &q = Pedido.Itens;
    // For example, a list total of 1,000.00, a discount of 100 and freight of 30 give a net of 900
    // and an order total of 930 in all three total fields.
    const Decimal liquido = TextoParaValor(Pedido.Totais.ValorTabela) - desconto;
    const Decimal totalPedido = Pedido.Valor("pvvlfrete") + liquido;
    for (const char *c : {"pvvltotal", "pvvltotalate", "pvvltotalatecar"})
        Pedido.Define(c, totalPedido.toVariant());

    const int cliente = Pedido.Inteiro("pvcliparcod");
    const int livro =
        RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"), QVariantList{cliente, Pedido.Empresa()})
            .toInt();
    const auto f = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)); };
    // The IPI index of every item's product and packaging in the book, read
    // in one statement: the price function works through the whole book
    // whatever product it is asked for.
    QHash<QPair<int, int>, Decimal> indicesIPI;
    {
        const auto indices = AbreConsulta(
            QStringLiteral("select fprprocod, fprembcod, fprindiceipi from f_preco(:0,:1,:2,:3,:4,null,null) "
                           "where fprprocod in (select pviprocod from pvi where pvipvcod = :5 and pvipvempparcod = :6)"),
            QVariantList{livro, Pedido.Inteiro("pvrcaparcod"), cliente, Pedido.Inteiro("pvplpgcod"),
                         Pedido.Inteiro("pvtccod"), Pedido.Codigo(), Pedido.Empresa()});
        for (; !indices->Eof(); indices->Next())
            indicesIPI.insert({indices->Fields()[0]->AsInteger(), indices->Fields()[1]->AsInteger()},
                              indices->Fields()[2]->AsDecimal());
    }
    Decimal somaST, somaIPI, somaTotais;
    // Controls stay disabled while the cursor walks the rows, and they are re-enabled on both the
    // normal path and the exception path.
    q.DisableControls();
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            const int produto = f("pviprocod")->AsInteger();
            // Pedido.IndiceIPI is left holding the index of the last item visited.
            Pedido.IndiceIPI = indicesIPI.value({produto, f("pviuvecod")->AsInteger()});
            const Decimal quantidade = f("pviqtde")->AsDecimal();
            const Decimal tabela = f("pvivltab")->AsDecimal();
            // For example, a list price of 50 at 10% gives 45, and 3 units give a total of 135.
            const Decimal venda = tabela - tabela * percentual / Decimal(100);
            const Decimal total = quantidade * venda;
            const Decimal st =
                RetornaST(Pedido.Empresa(), Pedido.Config.LivroPreco, produto, total.round(4), quantidade.round(4))
                    .valor;
            // For example, 135 × 0.05 = 6.75, rounded half-even to cents.
            const Decimal ipi = (total * Pedido.IndiceIPI).round(2, Rounding::HalfEven);
            q.Edit();
            f("pvivlven")->SetAsDecimal(venda);
            f("pvivltotal")->SetAsDecimal(total);
            f("pvivlst")->SetAsDecimal(st);
            f("pvivlipi")->SetAsDecimal(ipi);
            q.Post();
            somaST += st;
            somaIPI += ipi;
            somaTotais += total;
        }
        TotaisTelaPV &t = Pedido.Totais;
        t.VlST = TextoFormatado(somaST, "#,##0.00");
        t.VlIPI = TextoFormatado(somaIPI, "#,##0.00");
        // pvvltotalate was just set to freight plus net, so the grand total is that plus ST, IPI
        // and insurance.
        t.VlTotal = TextoFormatado(somaIPI + somaST + Pedido.Valor("pvvlseguro") + Pedido.Valor("pvvltotalate"), "#,##0.00");

        // The first item takes the rounding residue.
        q.First();
        const Decimal quantidade = q.IsEmpty() ? Decimal() : f("pviqtde")->AsDecimal();
        // The sums are compared as two-decimal texts, so differences below a cent are ignored. A
        // first item with zero quantity gets no adjustment.
        if (TextoFormatado(liquido, "#,##0.00") != TextoFormatado(somaTotais, "#,##0.00") && quantidade > Decimal()) {
            // For example, a net of 100.00 against a sum of 99.99 with 3 units adds 0.01/3 to the
            // first item's unit price, so its total grows by one cent.
            const Decimal venda = f("pvivlven")->AsDecimal() + (liquido - somaTotais) / quantidade;
            q.Edit();
            f("pvivlven")->SetAsDecimal(venda);
            f("pvivltotal")->SetAsDecimal(quantidade * venda);
            q.Post();
        }
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
    if (requisicao) {
        // The lines wait for the authorisation on a held order: filed,
        // priced and held together, or none of it.
        const Decimal media = MediaDescontoFlexivel();
        int chave = 0;
        Pedido.GravaItensRetidos([&] {
            chave = TServicoAutorizacaoDesconto::RequisitaAutorizacaoPedido(Pedido.Codigo(), media, *requisicao,
                                                                            Decimal(), Decimal());
        });
        // The key the service returned inside the transaction is stored on the order row only
        // after the lines are written.
        Pedido.Define("descpvcod", chave);
    } else {
        Pedido.GravaItensPendentes();
    }
    // The items are reopened so the grid shows the rows as written.
    Pedido.ReabreItens();
}

void TotaisPV::verificaItens() const
{
    // A closed or empty items dataset refuses any discount.
    if (!Pedido.Itens.Active() || Pedido.Itens.IsEmpty())
        throw Exception(QStringLiteral("Não há nenhum valor a ser descontado"));
}

bool TotaisPV::aceitaAcimaDaMedia(const Decimal &percentual, const QString &rotulo, bool *requisita)
{
    *requisita = false;
    Decimal media;
    // Within the average, any earlier header request is deleted and the key reset to 0, and the
    // discount goes ahead without a request.
    if (!DescontoAcimaMediaFlexivel(percentual, &media)) {
        descartaRequisicaoCabecalho();
        Pedido.Define("descpvcod", 0);
        return true;
    }
    const QString acima = QStringLiteral("Desconto no cabeçalho maior que a média dos flexíveis nos itens.\r\n")
                          + rotulo + TextoFormatado(percentual, "#,##0.00") + QStringLiteral("\r\nMédia Itens: ")
                          + TextoFormatado(media, "#,##0.00");
    const QString pergunta = QStringLiteral("Deseja requisitar autorização de desconto para esse pedido?");
    if (DescontoBalcao) {
        // The counter informs first and asks only where requests are in
        // use; without them the discount above the average is refused.
        Mensagem(acima, 8);
        // Any reply other than 6 counts as a refusal.
        if (!Pedido.Config.UsaAutorizacaoDesconto || Mensagem(pergunta, 16) != 6)
            return false;
    } else if (Mensagem(acima + QStringLiteral("\r\n") + pergunta, 16) != 6) {
        return false;
    }
    *requisita = true;
    return true;
}

void TotaisPV::verificaSaldoFlexPedido(const Decimal &percentual, const QString &recusa) const
{
    // Skipped unless the representative works with the flexible balance.
    if (!Pedido.Config.RCAUsaFlex)
        return;
    // The lines as stored: the pending ones were written just before.
    TPVControle controle(nullptr);
    controle.CarregarItens(Pedido.Codigo(), Pedido.Empresa());
    // The percentage is passed as a fraction, so 10% becomes 0.10.
    if (!controle.PermiteDesconto(Pedido.Config.SaldoFlex, percentual / Decimal(100)))
        throw Exception(recusa + QStringLiteral("\r\nO desconto informado resulta no Saldo flexível Final negativo"));
}

void TotaisPV::EditTotalPercDescEnter()
{
    m_lembrado = Pedido.Totais.TotalPercDesc;
    m_lembrando = true;
}

void TotaisPV::aplicaDesconto(const std::function<Decimal()> &percentual, const QString &rotulo,
                              const QString &recusaFlex,
                              const std::function<void(const Decimal &, bool requisita)> &rateia,
                              const std::function<void()> &desfaz)
{
    // The order is fixed: items, percentage (which may throw), pending item requests (these write
    // pending rows and reopen the items), the counter's flexible balance, the average rule, and
    // only then the spreading. A user refusal undoes without a message, a BaseException undoes and
    // shows its message, and EAbort undoes and is rethrown.
    try {
        verificaItens();
        const Decimal p = percentual();
        VerificaAutorizacoesItensPendentes();
        if (DescontoBalcao)
            verificaSaldoFlexPedido(p, recusaFlex);
        bool requisita = false;
        if (!aceitaAcimaDaMedia(p, rotulo, &requisita)) {
            desfaz();
            return;
        }
        {
            // The wait window closes when `espera` is destroyed, which also happens when `rateia`
            // throws.
            Aguardando espera;
            rateia(p, requisita);
            Pedido.Totais.FlexDisponivel =
                TextoFormatado(Pedido.Config.SaldoFlex - Pedido.Valor("pvvldesc"), "#,##0.00");
        }
        // Cleared only on success. After success nothing fires again until the edit is entered
        // anew; after a failure, `desfaz` has already restored the remembered text.
        m_lembrado.clear();
        m_lembrando = false;
    } catch (const EAbort &) {
        desfaz();
        throw;
    } catch (const BaseException &e) {
        desfaz();
        Mensagem(e.message(), 4);
    }
}

void TotaisPV::EditTotalPercDescExit()
{
    // Returns when the order is not being edited, when no enter armed the handler, or when the
    // text is unchanged.
    if (!Pedido.Editando() || !m_lembrando || Pedido.Totais.TotalPercDesc == m_lembrado)
        return;
    aplicaDesconto(
        [this] {
            const Decimal p = TextoParaValor(Pedido.Totais.TotalPercDesc);
            // A percentage of 100 or more is refused.
            if (p >= Decimal(100))
                throw Exception(QStringLiteral("Só é possível conceder um desconto menor que 100%"));
            return p;
        },
        QStringLiteral("Percentual Desconto Informado: "),
        QStringLiteral("Não é possível aplicar o percentual de desconto:") + Pedido.Totais.TotalPercDesc,
        [this](const Decimal &p, bool requisita) {
            // For example, a list total of 1,000.00 at 12.5 gives pvvldesc 125, rounded to four
            // places.
            Pedido.Define("pvvldesc",
                          (TextoParaValor(Pedido.Totais.ValorTabela) * p / Decimal(100)).round(4).toVariant());
            RateiaDescontoPedido(p, Pedido.Valor("pvvldesc"), requisita ? std::optional(p) : std::nullopt);
        },
        [this] {
            // Restores the text and asks for the focus on the percentage edit.
            Pedido.Totais.TotalPercDesc = m_lembrado;
            Pedido.Foco = CampoPedidoPV::TotalPercDesc;
        });
}

void TotaisPV::DBEdit17Enter()
{
    m_lembrado = TextoNumero(Pedido.Valor("pvvldesc"));
    m_lembrando = true;
}

void TotaisPV::DBEdit17Exit()
{
    // The row's value is compared numerically with the remembered text parsed back.
    const Decimal desconto = Pedido.Valor("pvvldesc");
    if (!Pedido.Editando() || !m_lembrando || desconto == TextoParaValor(m_lembrado))
        return;
    aplicaDesconto(
        [this, desconto] {
            const Decimal tabela = TextoParaValor(Pedido.Totais.ValorTabela);
            // A list value of 0 leaves nothing to discount either.
            if (tabela <= Decimal() || tabela <= desconto)
                throw Exception(QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido"));
            // For example, a list total of 500 and a discount of 50 give 10.
            return desconto * Decimal(100) / tabela;
        },
        // The counter shows the percentage path's text here too.
        DescontoBalcao ? QStringLiteral("Percentual Desconto Informado: ")
                       : QStringLiteral("Percentual Desconto Cabeçalho: "),
        QStringLiteral("Não é possível aplicar o valor de desconto:")
            + Pedido.Pedido.FieldByName(QStringLiteral("pvvldesc"))->DisplayText(),
        [this, desconto](const Decimal &p, bool requisita) {
            // The percentage is formatted and parsed back, so prices fall by a two-decimal rate.
            // For example, 50 on 300 is 16.666…, which becomes 16.67, while the net still uses the
            // typed 50 and the first item absorbs the residue. A request, when one is filed,
            // carries the unrounded percentage.
            Pedido.Totais.TotalPercDesc = TextoFormatado(p, "#,##0.00");
            RateiaDescontoPedido(TextoParaValor(Pedido.Totais.TotalPercDesc), desconto,
                                 requisita ? std::optional(p) : std::nullopt);
        },
        [this] {
            Pedido.Define("pvvldesc", TextoParaValor(m_lembrado).toVariant());
            Pedido.Foco = CampoPedidoPV::VlDesc;
        });
}

} // namespace kv
