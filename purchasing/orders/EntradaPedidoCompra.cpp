/*
 * Turns a purchase order into an inbound invoice entry and checks that entry before it is saved.
 * Order lines with a received quantity become item maps keyed by entry column names, with money
 * columns scaled by the received share. The items are then totalled into header columns, and the
 * header's freight, insurance and expenses are spread back over the items by product value. The
 * checks compare header with items, dates with each other and the note's instalments with the
 * order's payment plan; each one either warns and stops, or asks through DialogoConferencia. After
 * that the payable title, its instalments and documents are written, and the lots used by the
 * items are collected in LotesEntradaPedido and stored in lote and nfilote. Every amount is read
 * through ValorColuna, which takes a missing or unreadable column as zero.
 */
#include "purchasing/orders/EntradaPedidoCompra.h"

#include "core/Mensagem.h"
#include "core/RateioCentavos.h"
#include "core/RotinasData.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

#include <QStringList>

namespace kv {

namespace {

// How an entry item column comes from its order line: copied as it stands
// (a rate or a percentage, whatever share was received), or a money value
// multiplied by the received share, in cents as the supplier's invoice line
// carries it.
enum class Origem { Copia, Valor };
// Pairs an entry item column with the order line column it is built from.
struct ColunaItem {
    const char *nfi;
    const char *pci;
    Origem origem;
};
// Each row puts one column into every item built by GeraItensDoPedido, so adding a row here is
// enough to carry one more column. The item quantity nfiqtde comes from the received quantity
// pciqtdeent, not from the ordered one.
constexpr ColunaItem colunasItem[] = {
    {"nfipprocod", "pciprocod", Origem::Copia},
    {"nfipuvessegcod", "pciuvessegcod", Origem::Copia},
    {"nfippcod", "pcipccod", Origem::Copia},
    {"nfiqtde", "pciqtdeent", Origem::Copia},
    {"nfipuveun", "pciuveun", Origem::Copia},
    {"nfipuvemult", "pciuvemult", Origem::Copia},
    {"nfivt", "pciprcompra", Origem::Valor},
    {"nfi_frete", "pci_custo_frete", Origem::Valor},
    {"nfi_seguro", "pci_valor_seguro", Origem::Valor},
    {"nfialiqicms", "pcialiqicms", Origem::Copia},
    {"nfivbcicms", "pci_valor_vbcicms", Origem::Valor},
    {"nfivisento", "pci_valor_visento", Origem::Valor},
    {"nfivoutros", "pci_valor_voutros", Origem::Valor},
    {"nfivbcicmsret", "pci_valor_vbcicmsret", Origem::Valor},
    {"nfivret", "pci_subtrib_subtrib", Origem::Valor},
    {"nfivdesc", "pci_valor_vdesc", Origem::Valor},
    {"nfivodesp", "pci_custo_outras_desp", Origem::Valor},
    {"nfivipi", "pci_custo_vipi", Origem::Valor},
    {"nfigtcst", "pcigtcst", Origem::Copia},
    {"nfigtcfopcod", "pcigtcfopcod", Origem::Copia},
    {"nfivdespnrat", "pci_custoadic_desp_fin", Origem::Valor},
    {"nfipercbonpr", "pci_custoadic_bon_prod", Origem::Copia},
    {"nfipercbonfi", "pci_custoadic_bon_valor", Origem::Copia},
    {"nfivendor", "pcivendor", Origem::Copia},
    {"nfigtpauta", "pcigtpauta", Origem::Copia},
    {"nfigtpautaret", "pcigtpautaret", Origem::Copia},
    {"nfigtpercrbcicms", "pci_valor_gtpercrbcicms", Origem::Copia},
    {"nfigtpercrbcicmsret", "pci_valor_gtpercrbcicmsret", Origem::Copia},
    {"nfigtaliqiva", "pci_subtrib_perc_iva", Origem::Copia},
    {"nfigtaliqicmsret", "pci_subtrib_perc_subtrib", Origem::Copia},
    {"nfigtcsosncod", "pcigtcsosncod", Origem::Copia},
    {"nfipcredsn", "pci_credicms_perc", Origem::Copia},
    {"nfivcredicmssn", "pci_credicms", Origem::Valor},
    {"nfipis", "pcipis", Origem::Copia},
    {"nfipis_cst", "pcipis_cst", Origem::Copia},
    {"nfipis_aliqvalor", "pcipis_aliqvalor", Origem::Copia},
    {"nfipis_percred", "pcipis_percred", Origem::Copia},
    {"nficofins", "pcicofins", Origem::Copia},
    {"nficofins_cst", "pcicofins_cst", Origem::Copia},
    {"nficofins_aliqvalor", "pcicofins_aliqvalor", Origem::Copia},
    {"nficofins_percred", "pcicofins_percred", Origem::Copia},
};

// Column names are Latin-1 literals turned into QString keys.
QString c(const char *nome) { return QString::fromLatin1(nome); }

// The rate is a percentage of the ICMS base, rounded half-even to cents for each item. For
// example, rate 18 on base 123.45 gives 22.221, stored as 22.22.
Decimal icmsItem(const QVariantMap &item)
{
    return Arredonda2Par(ValorColuna(item, c("nfialiqicms")).divide(Decimal(100)).multiply(
        ValorColuna(item, c("nfivbcicms"))));
}

// Product plus freight, insurance, substitution tax, IPI and other expenses, less discount.
// ConfereQuadroImposto applies the same sum to the header.
Decimal totalItem(const QVariantMap &i)
{
    return ValorColuna(i, c("nfivt")) + ValorColuna(i, c("nfi_frete")) + ValorColuna(i, c("nfi_seguro"))
           + ValorColuna(i, c("nfivret")) + ValorColuna(i, c("nfivipi")) + ValorColuna(i, c("nfivodesp"))
           - ValorColuna(i, c("nfivdesc"));
}

Decimal soma(const std::vector<QVariantMap> &itens, const char *coluna)
{
    Decimal s;
    for (const QVariantMap &i : itens)
        s += ValorColuna(i, c(coluna));
    return s;
}

// An invalid date becomes a null value, so the database stores null instead of an invalid date.
QVariant data(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Plain two decimals for the header side of a message; milhar adds thousands grouping for the
// items' side.
QString texto2(const Decimal &v) { return Arredonda2Par(v).toString(2); }
QString milhar(const Decimal &v) { return Arredonda2Par(v).format(u"#,##0.00"); }

// A difference the company may let through with a question, or that stops.
bool diferenca(bool permite, const QString &naoPermitido, const QString &permitido, const DialogoConferencia &d)
{
    // When the company allows the difference, the user's answer decides the result; otherwise the
    // warning is shown and the check fails.
    if (permite)
        return d.pergunta(permitido);
    d.avisa(naoPermitido);
    return false;
}

} // namespace

// Banker's rounding to cents: 2.345 gives 2.34 and 2.355 gives 2.36. Every money comparison in
// this file goes through it.
Decimal Arredonda2Par(const Decimal &valor) { return valor.round(2, Rounding::HalfEven); }

Decimal ValorColuna(const QVariantMap &linha, const QString &coluna)
{
    Decimal d;
    const QVariant v = linha.value(coluna);
    // A missing, null or non-numeric value counts as zero, so an absent column adds nothing to a
    // sum.
    if (v.isNull() || !Decimal::fromVariant(v, &d))
        return Decimal();
    return d;
}

// Counts the days between emission and entry that go past the supplier's term. Emission on the 1st
// with entry on the 15th is 14 days; with a term of 10 that gives 4. An entry within the term, or
// dated before emission, gives 0.
int DiasAtraso(const QDate &emissao, const QDate &lancamento, int prazoFornecedor)
{
    const qint64 dias = emissao.daysTo(lancamento);
    return dias <= prazoFornecedor ? 0 : int(dias - prazoFornecedor);
}

// Collects every message instead of stopping at the first. A comparison whose dates are not both
// valid is skipped. The "current date" in the messages is the entry date that is passed in.
QStringList ConfereDatasCabecalho(const QDate &emissao, const QDate &saida, const QDate &lancamento)
{
    QStringList r;
    if (emissao.isValid() && lancamento.isValid() && emissao > lancamento)
        r << QStringLiteral("A data de emissão não pode ser posterior à data atual.");
    if (SaidaAntesDaEmissao(emissao, saida))
        r << QStringLiteral("A data de saída não pode ser anterior à data de emissão.");
    if (saida.isValid() && lancamento.isValid() && saida > lancamento)
        r << QStringLiteral("A data de saída não pode ser posterior à data atual.");
    return r;
}

bool NotaCadastrada(int empresa, int parceiro, int numero, const QString &serie)
{
    // Only notes whose operation has entry nature count, so an outgoing note with the same number
    // does not block the entry.
    return ExisteRegistro(QStringLiteral("select nfnum from nf join opnf on opnfcod = nfopnfcod and opnfnat = 'E' where "
                                         "nfempparcod = :0 and nfparcod = :1 and nfnum = :2 and nfserie = :3"),
                          QVariantList{empresa, parceiro, numero, serie});
}

bool ConfereDatasGravacao(const QDate &emissao, const QDate &saida, const QDate &agora, const DialogoConferencia &d)
{
    // Stops at the first refused date. The day-gap questions below are asked only after emission
    // and exit have passed against now.
    if (SaidaAntesDaEmissao(emissao, saida)) {
        d.avisa(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
        return false;
    }
    if (emissao > agora) {
        d.avisa(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
        return false;
    }
    if (saida > agora) {
        d.avisa(QStringLiteral("A data de saída não pode ser posterior à data atual."));
        return false;
    }
    // From 11 days up one question is asked, from 4 to 10 days the other; 3 days or fewer pass
    // without asking.
    const qint64 dias = emissao.daysTo(saida);
    if (dias >= 11)
        return d.pergunta(QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! "
                                         "Deseja lançar mesmo assim?"));
    if (dias >= 4)
        return d.pergunta(QStringLiteral("A data de saída pode estar errada. Ela supera em três dias a data de "
                                         "emissão. Deseja continuar?"));
    return true;
}

QString SqlBuscaEntradaPedido()
{
    // Lists the purchase-operation entries that have at least one item drawn from an order, for
    // the note number matched as text with LIKE on ":0" and the company ":1". The order number is
    // part of the grouping, so a note with items from two orders comes out once for each order.
    return QStringLiteral(
        "select nfnum,nfserie,nfparcod,nfempparcod,pardes as Nome,nfdlan,nfippcod as Pedido,nfvc as Valor from nf "
        "join nfi on nfinfnum = nfnum and nfinfserie = nfserie and nfinfparcod = nfparcod and nfinfempparcod = "
        "nfempparcod and nfippcod > 0 join par on parcod=nfparcod join opnf on opnfcod=nfopnfcod and opnfnat='E' and "
        "opnftopnfcod in ('CO') where cast(nfnum as varchar(254)) like :0 and nf_p_form='N' and nfempparcod=:1 "
        "group by nfnum,nfserie,nfparcod,nfempparcod,pardes,nfippcod,nfvc,nfdlan,nfdemi order by nfdemi desc, nfnum desc");
}

QString ConfereQtdeEntrada(const Decimal &pedida, const Decimal &entrada)
{
    // Both quantities are rounded to whole units before comparing. With 10 ordered, 10.4 and 10.5
    // both round to 10 and pass, while 10.6 rounds to 11 and is refused. An empty string means the
    // quantity is accepted.
    if (pedida.round(0, Rounding::HalfEven) < entrada.round(0, Rounding::HalfEven))
        return QStringLiteral("A Qtde de Entrada não pode ser maior do que a Qtde pedida.");
    return {};
}

ItensDoPedido GeraItensDoPedido(const std::vector<QVariantMap> &linhasPedido, int pedido, int empresa, int parceiro)
{
    ItensDoPedido r;
    for (const QVariantMap &linha : linhasPedido) {
        const Decimal entrada = ValorColuna(linha, c("pciqtdeent"));
        // Lines with nothing received are left out of the entry.
        if (entrada <= Decimal())
            continue;
        const Decimal pedida = ValorColuna(linha, c("pciqtde"));
        if (pedida <= Decimal()) {
            // The share received cannot be known: nothing is built.
            r.itens.clear();
            r.erro = QStringLiteral("O produto %1 do pedido %2 tem quantidade de entrada mas não tem quantidade "
                                    "pedida. Corrija o pedido antes de calcular a nota.")
                         .arg(linha.value(c("pciprocod")).toString())
                         .arg(pedido);
            return r;
        }
        QVariantMap item;
        for (const ColunaItem &col : colunasItem) {
            const QVariant v = linha.value(c(col.pci));
            if (col.origem == Origem::Copia) {
                item.insert(c(col.nfi), v);
                continue;
            }
            // Multiplied before dividing: the whole quantity copies the value
            // exactly.
            const Decimal parte = ValorColuna(linha, c(col.pci)).multiply(entrada).divide(pedida);
            item.insert(c(col.nfi), Arredonda2Par(parte).toVariant());
        }
        // These columns are not in the table. Apportioned expenses start at zero until
        // RateiaDespesasItens fills them.
        item.insert(c("nfinfempparcod"), empresa);
        item.insert(c("nfinfparcod"), parceiro);
        item.insert(c("nfivdesprat"), Decimal().toVariant());
        r.itens.push_back(item);
    }
    // True only when every line was skipped; the error path returns before this and leaves it
    // false.
    r.nenhum = r.itens.empty();
    return r;
}

QVariantMap TotaisNotaPedido::colunas() const
{
    // The header columns under their entry names, ready to be written into the note's header.
    return {{c("nfbcicms"), nfbcicms.toVariant()},     {c("nfvicms"), nfvicms.toVariant()},
            {c("nfbcicmssub"), nfbcicmssub.toVariant()}, {c("nfvicmssub"), nfvicmssub.toVariant()},
            {c("nfvp"), nfvp.toVariant()},             {c("nfvf"), nfvf.toVariant()},
            {c("nfvs"), nfvs.toVariant()},             {c("nfvipi"), nfvipi.toVariant()},
            {c("nfvodesc"), nfvodesc.toVariant()},     {c("nfvoutros"), nfvoutros.toVariant()},
            {c("nfvisento"), nfvisento.toVariant()},   {c("nfvodesp"), nfvodesp.toVariant()},
            {c("nfvc"), nfvc.toVariant()}};
}

TotaisNotaPedido TotalizaNota(const std::vector<QVariantMap> &itens)
{
    TotaisNotaPedido t;
    for (const QVariantMap &i : itens) {
        t.nfbcicms += ValorColuna(i, c("nfivbcicms"));
        // The ICMS total adds each item's ICMS rounded on its own, so it can differ by cents from
        // the rate applied to the summed base. ConfereTotaisItens compares the header against the
        // same per-item sum.
        t.nfvicms += icmsItem(i);
        t.nfbcicmssub += ValorColuna(i, c("nfivbcicmsret"));
        t.nfvicmssub += ValorColuna(i, c("nfivret"));
        t.nfvp += ValorColuna(i, c("nfivt"));
        t.nfvf += ValorColuna(i, c("nfi_frete"));
        t.nfvs += ValorColuna(i, c("nfi_seguro"));
        t.nfvipi += ValorColuna(i, c("nfivipi"));
        t.nfvodesc += ValorColuna(i, c("nfivdesc"));
        t.nfvoutros += ValorColuna(i, c("nfivoutros"));
        t.nfvisento += ValorColuna(i, c("nfivisento"));
        t.nfvodesp += ValorColuna(i, c("nfivodesp"));
        t.nfvc += totalItem(i);
    }
    return t;
}

// Spreads three header amounts over the items through RateiaEmCentavos, weighted by each item's
// product value against the header's product total. The three are freight, insurance, and the
// apportioned expenses plus the header's other expenses. Each item's freight, insurance and
// apportioned-expense columns are overwritten. One share is expected per item.
void RateiaDespesasItens(std::vector<QVariantMap> &itens, const QVariantMap &cab, const Decimal &rateadas)
{
    const Decimal vp = ValorColuna(cab, c("nfvp"));
    std::vector<Decimal> valores;
    for (const QVariantMap &i : itens)
        valores.push_back(ValorColuna(i, c("nfivt")));
    const std::pair<const char *, Decimal> rateios[] = {{"nfi_frete", ValorColuna(cab, c("nfvf"))},
                                                        {"nfi_seguro", ValorColuna(cab, c("nfvs"))},
                                                        {"nfivdesprat", rateadas + ValorColuna(cab, c("nfvodesp"))}};
    for (const auto &[coluna, valor] : rateios) {
        const std::vector<Decimal> cotas = RateiaEmCentavos(valor, valores, vp);
        for (size_t n = 0; n < itens.size(); ++n)
            itens[n].insert(c(coluna), cotas[n].toVariant());
    }
}

bool ConfereTotalProdutos(const QVariantMap &cab, const std::vector<QVariantMap> &itens, const DialogoConferencia &d)
{
    const Decimal vp = ValorColuna(cab, c("nfvp"));
    const Decimal s = soma(itens, "nfivt");
    // Compared in cents; a difference only warns, and the user gets no question.
    if (Arredonda2Par(vp) == Arredonda2Par(s))
        return true;
    d.avisa(QStringLiteral("O Valor Total do produto não confere.\n- Valor lançado no cabeçalho : %1\n"
                           "- Total lançado nos itens    : %2")
                .arg(milhar(vp), milhar(s)));
    return false;
}

bool ConfereTotaisItens(const QVariantMap &cab, const std::vector<QVariantMap> &itens, bool permite,
                        const DialogoConferencia &d)
{
    const QString cabecalho = QStringLiteral("- Valor lançado no cabeçalho : ");
    const QString nosItens = QStringLiteral("- Total lançado nos itens    : ");
    auto valores = [&](const Decimal &h, const Decimal &s) {
        return cabecalho + texto2(h) + QLatin1Char('\n') + nosItens + milhar(s);
    };
    auto difere = [](const Decimal &h, const Decimal &s) { return Arredonda2Par(h) != Arredonda2Par(s); };

    // The checks run in a fixed order: ICMS base, ICMS value, substitution base, substitution
    // value, IPI, then note total. The first difference that is refused or declined stops the
    // rest.
    Decimal h = ValorColuna(cab, c("nfbcicms")), s = soma(itens, "nfivbcicms");
    if (difere(h, s)) {
        const QString a = QStringLiteral("Os Valores da Base de Cálculo do ICMS não conferem.\n") + valores(h, s);
        const QString fim = QStringLiteral(
            "\nVerifique se existem outros valores incorporados à Base de Cálculo do ICMS, como\n"
            "por exemplo: valor de frete e outros, caso exista confira a validade desse\nlançamento.");
        if (!diferenca(permite, a + fim, a + QStringLiteral("\nDeseja lançar mesmo assim?") + fim, d))
            return false;
    }
    h = ValorColuna(cab, c("nfvicms"));
    // The item side is built again from each item's rate and base, not read from a stored ICMS
    // column.
    s = Decimal();
    for (const QVariantMap &i : itens)
        s += icmsItem(i);
    if (difere(h, s)) {
        const QString a = QStringLiteral("Os Valores do ICMS não conferem.\n") + valores(h, s);
        const QString fim = QStringLiteral(
            "\n1 - Confira se a Nota Fiscal possui base de cálculo reduzida.\n2 - Confira o valor informado no "
            "campo Valor do ICMS.\n3 - Confira os valores informados no lançamento dos itens.\n4 - Confira o "
            "lançamento das despesas acessórias.");
        if (!diferenca(permite, a + fim, a + QStringLiteral("\nDeseja lançar assim mesmo?") + fim, d))
            return false;
    }
    struct Simples {
        const char *cabecalho;
        const char *item;
        QString primeira;
        QString pergunta;
    };
    const QString st = QStringLiteral("Os Valores da \"Base de Cálculo do ICMS de Substituição Tributária\" não conferem.");
    const QString vst = QStringLiteral("Os Valores do ICMS de Substituição Tributária\" não coincidem com os valores "
                                       "lançados nos itens.");
    const QString ipi = QStringLiteral("Os Valores do IPI não conferem.");
    const Simples simples[] = {
        {"nfbcicmssub", "nfivbcicmsret", st, st + QStringLiteral(" Deseja lançar mesmo assim?")},
        {"nfvicmssub", "nfivret", vst, vst + QStringLiteral(" Deseja lançar mesmo assim?")},
        {"nfvipi", "nfivipi", ipi, ipi + QStringLiteral(" Deseja lançar mesmo assim?")},
    };
    for (const Simples &x : simples) {
        h = ValorColuna(cab, c(x.cabecalho));
        s = soma(itens, x.item);
        if (difere(h, s)
            && !diferenca(permite, x.primeira + QLatin1Char('\n') + valores(h, s),
                          x.pergunta + QLatin1Char('\n') + valores(h, s), d))
            return false;
    }
    h = ValorColuna(cab, c("nfvc"));
    s = Decimal();
    for (const QVariantMap &i : itens)
        s += totalItem(i);
    if (difere(h, s)) {
        const QString resto = cabecalho + texto2(h) + QStringLiteral("\n- Valor Total lançado nos itens    : ") + milhar(s);
        if (!diferenca(permite, QStringLiteral("Os Valores total da nota não conferem.") + resto,
                       QStringLiteral("Os Valores total da nota não conferem. Deseja lançar mesmo assim?") + resto, d))
            return false;
    }
    return true;
}

bool ConfereQuadroImposto(const QVariantMap &cab, const QString &tipoOperacao, bool permite,
                          const DialogoConferencia &d)
{
    // Adjustment operations skip this check.
    if (tipoOperacao == QLatin1String("AJ"))
        return true;
    // For example, products 100, freight 10 and IPI 5 with a discount of 2 give 113, which must
    // match the note's accounting value in cents.
    const Decimal m = ValorColuna(cab, c("nfvp")) + ValorColuna(cab, c("nfvicmssub")) + ValorColuna(cab, c("nfvf"))
                      + ValorColuna(cab, c("nfvs")) + ValorColuna(cab, c("nfvodesp")) + ValorColuna(cab, c("nfvipi"))
                      - ValorColuna(cab, c("nfvodesc"));
    const Decimal vc = ValorColuna(cab, c("nfvc"));
    if (Arredonda2Par(m) == Arredonda2Par(vc))
        return true;
    const QString texto = QStringLiteral("O quadro:\"Cálculo do Imposto\" não está totalizado corretamente.\n"
                                         "Valor calculado no quadro : %1?Valor contábil lançado : %2")
                              .arg(Arredonda2Par(m).toString(2), Arredonda2Par(vc).toString(2));
    return diferenca(permite, texto, texto + QStringLiteral("\nTem certeza que deseja lançar assim mesmo."), d);
}

bool ConfereDespesasNaoRateadas(const std::vector<QVariantMap> &itens, const Decimal &manuais,
                                const Decimal &rateadas, const DialogoConferencia &d)
{
    // The manually typed non-apportioned expenses must equal, in cents, the sum of the items'
    // non-apportioned column.
    if (Arredonda2Par(soma(itens, "nfivdespnrat")) != Arredonda2Par(manuais)) {
        d.avisa(QStringLiteral("Erro no lançamento das despesas não rateadas."));
        return false;
    }
    // Apportioned expenses need at least one item to be spread over.
    if (rateadas > Decimal() && itens.empty()) {
        d.avisa(QStringLiteral("É necessário itens para se lançar despesas rateadas!"));
        return false;
    }
    return true;
}

ParcelasDoPedido GeraParcelasDoPedido(const std::vector<ParcelaPlano> &plano, const Decimal &totalNota,
                                      const Decimal &totalContabilPedido, int pedido)
{
    ParcelasDoPedido r;
    // An order with no payment plan gives no instalments and no error.
    if (plano.empty())
        return r;
    if (totalContabilPedido.isZero()) {
        r.erro = QStringLiteral("O pedido %1 não tem o valor contábil total: as parcelas não podem ser calculadas "
                                "a partir do pedido.")
                     .arg(pedido);
        return r;
    }
    std::vector<ParcelaNota> p;
    Decimal exata, emCentavos;
    for (const ParcelaPlano &x : plano) {
        // Multiplied before dividing: an entry of the order's total copies
        // the plan values exactly. Each instalment is money to be paid: in
        // cents, the first one taking what the rounding left, so that they
        // add up to what the scaled plan adds up to.
        const Decimal valor = x.valor.multiply(totalNota).divide(totalContabilPedido);
        exata += valor;
        p.push_back({x.cod, Arredonda2Par(valor), x.vencimento, x.cobranca});
        emCentavos += p.back().valor;
    }
    // For example, a plan of 33.33, 33.33 and 33.34 for an order total of 100, with a note of 50,
    // gives 16.665, 16.665 and 16.67, exactly 50.00. Rounded half-even they are 16.66, 16.66 and
    // 16.67, which is 49.99, so the first instalment gets the extra 0.01 and becomes 16.67.
    p.front().valor += Arredonda2Par(exata) - emCentavos;
    r.parcelas = std::move(p);
    return r;
}

QString ConfereTotalParcelas(const std::vector<ParcelaNota> &parcelas, const Decimal &totalNota)
{
    Decimal s;
    for (const ParcelaNota &p : parcelas)
        s += Arredonda2Par(p.valor);
    if (s != Arredonda2Par(totalNota))
        return QStringLiteral("O valor total das parcelas não confere com o valor total da nota fiscal.");
    return {};
}

bool ConfereParcelasPedido(const std::vector<ParcelaPlano> &plano, const std::vector<ParcelaNota> &parcelas,
                           const QDate &emissao, const DialogoConferencia &d)
{
    const int n = int(plano.size()), m = int(parcelas.size());
    // Fewer instalments than the plan are refused. More instalments ask a single question and skip
    // the due-date check.
    if (m < n) {
        d.avisa(QStringLiteral("As condições de pagamento estão incompletas."));
        return false;
    }
    if (m > n)
        return d.pergunta(QStringLiteral("As condições de pagamento não estão de acordo com o que foi negociado no "
                                         "pedido.\nNo pedido têm-se: %1 parcela(s) Na nota :%2 parcela(s)\n "
                                         "Deseja continuar mesmo assim?")
                              .arg(n)
                              .arg(m));
    std::vector<ParcelaNota> porNumero = parcelas;
    // With equal counts, the note's instalments are sorted by number and paired by position with
    // the plan as given. Each due date must be emission plus the plan row's term, or the user must
    // accept it.
    std::stable_sort(porNumero.begin(), porNumero.end(), [](const auto &a, const auto &b) { return a.cod < b.cod; });
    for (int k = 0; k < n; ++k) {
        if (porNumero[k].vencimento != emissao.addDays(plano[k].prazo)
            && !d.pergunta(QStringLiteral("Esta data de vencimento: %1 não confere com a negociação do pedido. "
                                          "Deseja continuar mesmo assim?")
                               .arg(porNumero[k].vencimento.toString(QStringLiteral("dd/MM/yyyy")))))
            return false;
    }
    return true;
}

QString ConfereValorParcelas(const std::vector<ParcelaNota> &parcelas, const Decimal &totalNota,
                             const std::function<Decimal(int)> &percentualDe, const Decimal &tolerancia)
{
    // The expected value is the note total times the order percentage for that instalment number,
    // in cents. The allowed gap is the tolerance as a percentage of that expected value. For a
    // total of 1000 at 50 percent, 500 is expected; with a tolerance of 1 the gap may be up to 5,
    // so 506 is refused. The first instalment out of range stops the loop.
    for (const ParcelaNota &p : parcelas) {
        const Decimal e = Arredonda2Par(totalNota.multiply(percentualDe(p.cod)).divide(Decimal(100)));
        if ((p.valor - e).abs() > e.multiply(tolerancia).divide(Decimal(100)))
            return QStringLiteral("Valor da parcela não confere com o valor estabelecido no pedido.");
    }
    return {};
}

bool ValidaParcelaPedido(PainelParcelaPedido &p, const DadosOperacao &op, const QString &pedido, const QDate &emissao,
                         int listadas, const QDate &hoje, CampoParcelaPedido &foco)
{
    using C = CampoParcelaPedido;
    // Each refusal shows the message and names the field that should get focus; foco stays Nenhum
    // when no field applies.
    const auto recusa = [&](const QString &mensagem, C campo) {
        Mensagem(mensagem, 4);
        foco = campo;
        return false;
    };
    foco = C::Nenhum;
    // An empty instalment number is refused without a message.
    if (p.Parcela.trimmed().isEmpty()) {
        foco = C::Parcela;
        return false;
    }
    if (p.Cobranca.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o Tipo de Cobrança."), C::Cobranca);
    // A number, a code or a value that is no number is refused as such,
    // before any question and before the row is touched.
    if (int n = 0; !LeInteiroDigitado(p.Parcela, &n))
        return recusa(ValorInvalidoCampo(QStringLiteral("Parcela")), C::Parcela);
    if (int n = 0; !LeInteiroDigitado(p.Cobranca, &n))
        return recusa(ValorInvalidoCampo(QStringLiteral("Tipo de Cobrança")), C::Cobranca);
    if (!TextoNumerico(p.Valor))
        return recusa(ValorInvalidoCampo(QStringLiteral("Valor")), C::Valor);
    // An empty value passes the numeric check, becomes "0" and is then refused by the
    // greater-than-zero rule below.
    if (p.Valor.trimmed().isEmpty())
        p.Valor = QStringLiteral("0");
    p.Vencimento = FormataData(p.Vencimento);
    if (!ValidaData(p.Vencimento)) {
        foco = C::Vencimento;
        return false;
    }
    const QDate vencimento = QDate::fromString(p.Vencimento, QStringLiteral("dd/MM/yyyy"));
    // An empty mask passes the date check but is no due date.
    if (!vencimento.isValid()) {
        foco = C::Vencimento;
        return false;
    }
    if (hoje > vencimento
        && Mensagem(QStringLiteral("A data de vencimento é anterior à data atual.\nDeseja lançar mesmo assim?"), 16)
               != mrYes) {
        foco = C::Vencimento;
        return false;
    }
    if (TextoParaValor(p.Valor).sign() <= 0)
        return recusa(QStringLiteral("O valor deve ser maior que zero."), C::Valor);
    // The order's plan is consulted only for operations with status G or GC that require an order.
    if ((op.status == QLatin1String("G") || op.status == QLatin1String("GC")) && op.cped) {
        if (pedido.trimmed().isEmpty())
            return recusa(QStringLiteral("Informe o pedido da nota."), C::Nenhum);
        int n = StrToInt(p.Parcela.trimmed());
        // The typed number is capped at one past the instalments already listed. With 2 listed,
        // typing 7 compares against plan row 3.
        if (n > listadas + 1)
            n = listadas + 1;
        auto q = AbreConsulta(QStringLiteral("Select pcpgpz from pcpg where pcpgpccod = :0 and pcpgcod = :1"),
                              QVariantList{StrToInt(pedido.trimmed()), n});
        const bool temPlano = !q->Eof();
        const int dias = temPlano ? q->Fields()[0]->AsInteger() : 0;
        // Without a plan row the expected date is the date type's zero.
        const QDate previsto = temPlano ? emissao.addDays(dias) : QDate(1899, 12, 30);
        // With no plan row the user is always asked, and the message shows 0 days.
        if (!temPlano || vencimento != previsto) {
            const QString texto =
                QStringLiteral("Prazo informado no pedido: %1 dia(s).\nVencimento previsto de acordo com a data de "
                               "emissão da NF: %2\nVencimento informado nas condições de pagamento da NF: %3\nData de "
                               "vencimento não confere com a negociação do pedido.\nDeseja continuar com a entrada "
                               "mesmo assim?")
                    .arg(dias)
                    .arg(previsto.toString(QStringLiteral("dd/MM/yyyy")), p.Vencimento);
            if (Mensagem(texto, 16) != mrYes) {
                foco = C::Vencimento;
                return false;
            }
        }
    }
    return true;
}

std::vector<ParcelaPagarPedido> ParcelasPagarEntrada(const std::vector<ParcelaNota> &parcelas,
                                                     const Decimal &vendor, int dias, int numeroNota)
{
    std::vector<ParcelaPagarPedido> r;
    if (parcelas.empty())
        return r;
    // The vendor amount is divided into one share per instalment by DivideParcelas, and each share
    // is added to its instalment.
    const std::vector<Decimal> partes = DivideParcelas(vendor, int(parcelas.size()));
    int k = 1;
    for (size_t i = 0; i < parcelas.size(); ++i) {
        const ParcelaNota &p = parcelas[i];
        ParcelaPagar e;
        e.numero = k;
        e.vencimento = e.vencimentoOriginal = p.vencimento;
        e.valor = p.valor + (i < partes.size() ? partes[i] : Decimal());
        e.cobranca = p.cobranca;
        e.situacao = QStringLiteral("E");
        // With a delay, each instalment makes two rows. With two instalments and 5 days the rows
        // are: 1 'D', 2 'E' due 5 days later pointing to 1, 3 'D', 4 'E' pointing to 3. Only the
        // 'E' rows carry the document key "note-number", such as "123-2". Without a delay the rows
        // are 1 and 2, both 'E'.
        if (dias >= 1) {
            // The instalment as due stays, prorogued by an 'E' one the
            // delay days later that names it.
            ParcelaPagar dd = e;
            dd.situacao = QStringLiteral("D");
            r.push_back({dd, {}});
            ++k;
            e.numero = k;
            e.vencimento = p.vencimento.addDays(dias);
            e.prorrogada = k - 1;
        }
        r.push_back({e, QString::number(numeroNota) + QLatin1Char('-') + QString::number(k)});
        ++k;
    }
    return r;
}

int LancaPagarEntradaPedido(const std::vector<ParcelaNota> &parcelas, const Decimal &vendor, int dias,
                            const DadosPagarEntrada &d)
{
    TituloPagar t;
    t.empresa = d.empresa;
    // The title takes its number before the instalments are written, because each instalment and
    // document refers to it.
    t.codigo = NumeroTituloPagar(d.empresa);
    t.tipo = QStringLiteral("CPF");
    t.modeloGerador = QStringLiteral("NF");
    t.parceiro = t.credor = d.parceiro;
    t.documento = d.numero;
    t.serie = d.serie;
    t.notaFiscal = QString::number(d.numero);
    t.emissao = d.emissao;
    // The entry moment is cut to midnight for the title, while the instalments below get the
    // server's date and time.
    t.lancamento = QDateTime(d.lancamento.date(), QTime(0, 0));
    for (const ParcelaNota &p : parcelas)
        t.valor += p.valor;
    // The title's value is the sum of the instalments plus the vendor amount, the same amount the
    // instalment rows add up to.
    t.valor += vendor;
    t.observacao = QStringLiteral("Referente a entrada de Mercadoria");
    t.funcionario = d.funcionario;
    t.conta = d.conta;
    t.centroCusto = d.centroCusto;
    if (d.nfcod > 0)
        t.nota = d.nfcod;
    LancaTituloPagar(t);

    const QDateTime agora = DataHoraServidor();
    for (ParcelaPagarPedido pp : ParcelasPagarEntrada(parcelas, vendor, dias, d.numero)) {
        pp.parcela.empresa = d.empresa;
        pp.parcela.titulo = t.codigo;
        pp.parcela.lancamento = pp.parcela.competencia = agora;
        LancaParcelaPagar(pp.parcela);
        // 'D' rows get no payable document.
        if (pp.notaDocumento.isEmpty())
            continue;
        const DocumentoPagar doc = DocumentoParcelaPedido(pp.parcela, d, d.parceiro,
                                                          QStringLiteral("Lancamento automatico ref entrada mercadoria"),
                                                          pp.notaDocumento);
        LancaDocumentoPagar(doc);
    }
    return t.codigo;
}

DocumentoPagar DocumentoParcelaPedido(const ParcelaPagar &p, const DadosPagarEntrada &d, int credor,
                                      const QString &observacao, const QString &notaFiscal)
{
    DocumentoPagar doc;
    doc.empresa = p.empresa;
    doc.titulo = p.titulo;
    doc.parcela = p.numero;
    doc.tipo = QStringLiteral("CPF");
    doc.momento = d.momento;
    doc.funcionario = d.funcionario;
    doc.emissao = d.emissao;
    // The document takes the instalment's original due date. For a prorogued 'E' row that is still
    // the note's instalment date, not the delayed one.
    doc.vencimento = doc.vencimentoOriginal = p.vencimentoOriginal;
    doc.valor = p.valor;
    doc.cobranca = p.cobranca;
    doc.desconto = doc.juros = Decimal();
    doc.credor = credor;
    doc.observacao = observacao;
    doc.competencia = p.competencia.date();
    // Account and cost centre are set only when positive; otherwise the document keeps its
    // defaults.
    if (d.conta > 0)
        doc.conta = d.conta;
    if (d.centroCusto > 0)
        doc.centroCusto = d.centroCusto;
    doc.notaFiscal = notaFiscal;
    return doc;
}

Decimal VendorItens(const std::vector<QVariantMap> &itens)
{
    Decimal w;
    // Each item's vendor percentage of its product value, added without rounding.
    for (const QVariantMap &i : itens)
        w += ValorColuna(i, c("nfivendor")).divide(Decimal(100)).multiply(ValorColuna(i, c("nfivt")));
    return w;
}

// --- lots

const LoteEntrada *LotesEntradaPedido::Localiza(const QString &numero, int produto, int empresa,
                                                const std::optional<LoteEntrada> &guardado)
{
    // The lot is looked up by number and product in the lots already held. Failing that, a lot
    // stored earlier (id above zero) is added for this product and company. The returned pointer
    // points into Lotes, so it stays valid only until Lotes grows.
    for (const LoteEntrada &l : Lotes)
        if (l.numero == numero && l.produto == produto)
            return &l;
    if (guardado && guardado->id > 0) {
        LoteEntrada l = *guardado;
        l.produto = produto;
        l.empresa = empresa;
        Lotes.push_back(l);
        return &Lotes.back();
    }
    return nullptr;
}

// Appended as given, with no check for a lot of the same number and product.
void LotesEntradaPedido::Registra(const LoteEntrada &lote) { Lotes.push_back(lote); }

void LotesEntradaPedido::GravaUso(const LoteEntrada &lote, int produto, int embalagem, int mult, int qtde)
{
    // At most one use per product, package and lot number; an existing one is overwritten whole,
    // quantity included.
    UsoLote *uso = nullptr;
    for (UsoLote &u : Usos)
        if (u.produto == produto && u.embalagem == embalagem && u.numero == lote.numero)
            uso = &u;
    if (!uso) {
        Usos.push_back({});
        uso = &Usos.back();
    }
    *uso = {produto, embalagem, mult, lote.id, lote.numero, lote.classificacao, lote.validade, qtde};
}

void LotesEntradaPedido::Renomeia(const QString &anterior, const LoteEntrada &lote)
{
    // Only lots not yet stored (id zero) are replaced. The uses of that product under the old
    // number take the new number, classification and validity in every package.
    for (LoteEntrada &l : Lotes)
        if (l.id == 0 && l.numero == anterior && l.produto == lote.produto)
            l = lote;
    for (UsoLote &u : Usos)
        if (u.produto == lote.produto && u.numero == anterior) {
            u.numero = lote.numero;
            u.classificacao = lote.classificacao;
            u.validade = lote.validade;
        }
}

void LotesEntradaPedido::RemoveUso(int produto, int embalagem, const QString &numero)
{
    std::erase_if(Usos, [&](const UsoLote &u) {
        return u.produto == produto && u.embalagem == embalagem && u.numero == numero;
    });
    // The lot itself is dropped once no use of that product still names its number.
    const bool usado = std::any_of(Usos.begin(), Usos.end(),
                                   [&](const UsoLote &u) { return u.produto == produto && u.numero == numero; });
    if (!usado)
        std::erase_if(Lotes, [&](const LoteEntrada &l) { return l.produto == produto && l.numero == numero; });
}

std::vector<UsoLote> LotesEntradaPedido::UsosDo(int produto, int embalagem) const
{
    std::vector<UsoLote> r;
    for (const UsoLote &u : Usos)
        if (u.produto == produto && u.embalagem == embalagem)
            r.push_back(u);
    return r;
}

QString ConfereUsoLote(const QString &numero, const QString &qtde)
{
    if (numero.trimmed().isEmpty())
        return QStringLiteral("Preencha o campo Número");
    if (qtde.trimmed().isEmpty())
        return QStringLiteral("Preencha o campo Quantidade");
    bool ok = false;
    // Only a whole number above zero is accepted, so "1.5" is refused because toInt fails on it.
    if (qtde.trimmed().toInt(&ok) <= 0 || !ok)
        return QStringLiteral("A quantidade deve ser maior do que zero.");
    return {};
}

QString ConfereLotesItens(const std::vector<QVariantMap> &itens, const std::vector<UsoLote> &usos)
{
    // Items with no lot use pass. Items that have uses must match the item quantity exactly.
    for (const QVariantMap &i : itens) {
        const int produto = i.value(c("nfipprocod")).toInt();
        const int embalagem = i.value(c("nfipuvessegcod")).toInt();
        bool tem = false;
        Decimal soma;
        for (const UsoLote &u : usos)
            if (u.produto == produto && u.embalagem == embalagem) {
                tem = true;
                soma += Decimal(u.qtde);
            }
        const Decimal qtde = ValorColuna(i, c("nfiqtde"));
        if (tem && soma != qtde)
            return QStringLiteral(" A quantitdade do produto não está igual às somas das quantidades dos lotes. \n"
                                  " Produto : %1\n Quantidade calculada nos lotes  : %2\n Quantidade no item : %3")
                .arg(produto)
                .arg(soma.toString())
                .arg(qtde.toString());
    }
    return {};
}

void GravaLotes(const LotesEntradaPedido &lotes, const ChaveNotaPedido &nota)
{
    // The lot lock is taken at most once per call. It lasts until the current transaction ends, so
    // the lookup and the insert are covered together only when the caller runs this inside one
    // transaction.
    bool travado = false;
    for (const LoteEntrada &lote : lotes.Lotes) {
        int id = lote.id;
        if (id == 0) {
            // The schema keeps no unique key on number, product and company:
            // the number is looked up again under the company's lot lock, so
            // two workstations registering the same new lot share one row.
            if (!travado) {
                ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('lote'), :0)"), nota.empresa);
                travado = true;
            }
            id = RetornaValor(QStringLiteral("select coalesce(min(ltid), 0) from lote where ltnumero = :0 and "
                                             "ltprocod = :1 and ltempparcod = :2"),
                              QVariantList{lote.numero, lote.produto, nota.empresa})
                     .toInt();
        }
        // No row was found: a new id comes from the sequence, and the lot row is inserted after
        // its uses.
        const bool novo = id == 0;
        if (novo)
            id = RetornaValor(QStringLiteral("select nextval('seq_lote_id')")).toInt();
        Decimal unidades;
        // One nfilote row per use of this lot. Units are packages times multiplier, so 3 boxes of
        // 12 plus 5 single units make 41.
        for (const UsoLote &u : lotes.Usos) {
            if (u.numero != lote.numero || u.produto != lote.produto)
                continue;
            ExecutaSQL(QStringLiteral(
                           "insert into nfilote (nfiltnfnum, nfiltnfserie, nfiltnfparcod, nfiltnfempparcod, nfiltprocod, "
                           "nfiltuvessegcod, nfiltuvemult, nfiltid, nfiltnumero, nfiltqtde, nfiltclassificacao, "
                           "nfiltvalidade, nfilotenfcod) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12)"),
                       QVariantList{nota.numero, nota.serie, nota.parceiro, nota.empresa, u.produto, u.embalagem,
                                    u.mult, id, u.numero, u.qtde, u.classificacao, data(u.validade), nota.nfcod});
            unidades += Decimal(u.qtde * u.mult);
        }
        // A new lot starts with both stock and entered quantity equal to the units. An existing
        // lot has the units added to both, with null taken as zero.
        if (novo)
            ExecutaSQL(QStringLiteral("insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltqtdeentrada, "
                                      "ltclassificacao, ltvalidade) values (:0, :1, :2, :3, :4, :5, :6, :7)"),
                       QVariantList{id, lote.numero, lote.produto, nota.empresa, unidades.toVariant(),
                                    unidades.toVariant(), lote.classificacao, data(lote.validade)});
        else
            ExecutaSQL(QStringLiteral("update lote set ltqtdeentrada = coalesce(ltqtdeentrada, 0) + :0, ltestoque = "
                                      "coalesce(ltestoque, 0) + :1 where ltid = :2"),
                       QVariantList{unidades.toVariant(), unidades.toVariant(), id});
    }
}

} // namespace kv
