/*
 * Prints the picking map of a loading, or of a list of orders, as text lines to a printer port or
 * to a file, in one of six layouts that differ in width, columns and blocks. Each entry point
 * builds a MapaTexto, whose Imprime reads every figure once in prepara and then hands passo to
 * ImprimeMapaDuasPassagens. A pass without an output only counts lines and pages and stores its
 * last page as the total; a pass with one writes the same lines, so each address footer can show
 * "Pagina : x de y". Every line goes through linha, which keeps the page's line counter; cabe and
 * novaPagina turn the page when a block would pass 62 lines and repeat the head the layout needs.
 * Items come sorted by address (by order first in layout 11) and print under address or order
 * heads, followed by the optional order notes and the summary by locality.
 */
#include "printing/MapaSeparacaoTexto.h"

#include "core/Mensagem.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "logistics/maps/DesenhoRave.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/SaidaMapa.h"
#include "printing/TextoImpressao.h"

#include <map>
#include <vector>

namespace kv {

namespace {

// The lines of a page: every line written counts, and a block that does not
// fit whole begins a new page.
constexpr int kLinhasPagina = 62;
// The boxes and signatures block, and the narrow layouts' summary.
constexpr int kLinhasAssinaturas = 11;
// Four lines of title and blanks plus the seven figure lines of the narrow summary (Valor/Peso
// included), so the whole summary head is checked at once.
constexpr int kLinhasResumoEstreito = 11;
// Outgoing operations with status GC or G; spliced as fixed text into the statements, so it takes
// no parameter of its own.
const QString kOperacaoSaida = QStringLiteral("opnfnat = 'S' and opnfsta in ('GC','G')");

// One grouped row of the items statement. fr holds "(FRACIONADO)" when the product's pack quantity
// differs from the unit's multiple; pvcod is read only for layout 11 and preco and precoMedio only
// for layout 1, otherwise they keep their defaults.
struct ItemMapa {
    QString procod, prodes, endereco, proref, proun, fr;
    Decimal qtde, preco, precoMedio;
    int pvcod = 0;
};

// The order block's names: the customer's locality, the representative and
// the customer.
struct DadosPedido {
    // All fields stay blank when the order's statement returns no row; that blank record is still
    // cached.
    QString loccod, locdes, rcacod, rcades, clicod, clides, clifan;
};

// One row of the summary: pedidos and entregas are counts over the locality's orders, valor and
// peso sums from the statement's subqueries.
struct Localidade {
    QString loccod, locdes, uf;
    Decimal pedidos, entregas, valor, peso;
};

// What differs between the layouts that share this page map.
struct Layout {
    // The configuration's code: 0 the default layout; 4 the same pages with
    // the picking-map notes always printed; 1 and 2 the narrow page of 131
    // columns with its header on the first page only, 1 with prices, 3 with
    // the reference for the code and a signature block under each address.
    int codigo = 0;
    // Reads the orders' pvobsmap text instead of pvobs, and turns the notes on even when the
    // configuration has them off.
    bool notasMapa() const { return codigo == 4; }
    // 11 lists the items order by order, with no address blocks, and signs
    // once at the end.
    bool estreito() const { return codigo == 1 || codigo == 2 || codigo == 3 || codigo == 11; }
    // Layout 1 only: adds the two price columns to the narrow heads and items and is the only
    // layout that reads the fractional-quantity setting.
    bool precos() const { return codigo == 1; }
    // Prints proref instead of procod in the narrow item lines; with layout 3 it also adds the
    // signature block to each address footer.
    bool referencia() const { return codigo == 3 || codigo == 11; }
    bool porPedido() const { return codigo == 11; }
    // Drops the Valor column from the locality table, in its title and in every row alike.
    bool valorLocalidade() const { return codigo != 2 && codigo != 3 && codigo != 11; }
    // Every layout but the default reads its documents for the company it
    // is given and its items for the loading row's own company.
    bool empresaDoArgumento() const { return codigo != 0; }
    // Sets the rule's length: 131 equal signs on the narrow pages, 156 on the others.
    int largura() const { return estreito() ? 131 : 156; }
    // The printer setup handed to ImprimeMapaDuasPassagens, chosen by width alone.
    QList<QByteArray> configuracao() const
    {
        return estreito() ? ConfiguracaoMapaEstreito() : ConfiguracaoMapaLargo();
    }
};

// Left, right and centred alignment over Alinha; a value is cut to the width only when asked.
QString e(const QString &texto, int n, bool cortar = false)
{
    return Alinha(texto, n, QStringLiteral("e"), cortar);
}
QString d(const QString &texto, int n, bool cortar = false)
{
    return Alinha(texto, n, QStringLiteral("d"), cortar);
}
QString c(const QString &texto, int n, bool cortar = false)
{
    return Alinha(texto, n, QStringLiteral("c"), cortar);
}

// The order list of the order-list mode, "(12,15)": whole numbers in
// parentheses, at least one; anything else is refused before a statement
// runs, since the list is bound, never spliced.
QVariantList PedidosDaLista(const QString &lista)
{
    // Surrounding blanks are dropped first, so " (12,15) " passes as well.
    const QString texto = lista.trimmed();
    // A refused list shows at most its first 40 characters in the message.
    if (!texto.startsWith(u'(') || !texto.endsWith(u')') || texto.size() < 2)
        throw Exception(QStringLiteral("A lista de pedidos do mapa deve vir entre parênteses: \"%1\".")
                            .arg(texto.left(40)));
    // mid strips the two parentheses: "(12,15)" gives "12,15" to ListaCodigos.
    const QVariantList codigos = ListaCodigos(texto.mid(1, texto.size() - 2));
    // "()" or a list that yields no code is refused here, so no statement ever runs with an empty
    // "in ()".
    if (codigos.isEmpty())
        throw Exception(QStringLiteral("A lista de pedidos do mapa está vazia."));
    return codigos;
}

// The values of a statement's parameters in the order they appear in its
// text: each occurrence is a parameter of its own, whatever its label.
QVariantList Params(std::initializer_list<QVariant> primeiros, const QVariantList &resto = {})
{
    // The list given first goes before the rest: Params({empresa}, m_pedidos) for "pvempparcod=:0
    // and pvcod in (...)".
    QVariantList p(primeiros);
    p += resto;
    return p;
}
// The list goes before the single values, for statements whose "pvcod in (...)" comes before
// "pvempparcod=:0".
QVariantList Params(const QVariantList &primeiros, std::initializer_list<QVariant> resto)
{
    QVariantList p(primeiros);
    for (const QVariant &v : resto)
        p << v;
    return p;
}

class MapaTexto
{
public:
    // The layout, company, loading and message flag are kept as given; the data are read only when
    // Imprime runs.
    MapaTexto(Layout layout, int empresa, int carregamento, const QString &pedidos, bool mensagens)
        : m_layout(layout), m_empresaArg(empresa), m_carregamento(carregamento), m_mensagens(mensagens)
    {
        // A loading code above 0 selects loading mode; otherwise the order list drives every
        // statement.
        m_modoCarga = carregamento > 0;
        // The layout-specific entry points pass an empty list, so for them a loading code of 0 or
        // less throws here, since "" does not start with "(".
        if (!m_modoCarga)
            m_pedidos = PedidosDaLista(pedidos);
    }

    // The destination decides between port and file; every read and both passes follow from it.
    void Imprime(const QString &porta);

private:
    // Reads every figure once, before any pass, so both passes lay out the same data and page the
    // same way.
    void prepara();
    // The statements' "pvcod in (...)" with the list bound from :n on.
    QString lista(int primeiro) const { return QStringLiteral("(") + Marcadores(m_pedidos, primeiro) + u')'; }
    // With a null output the pass writes nothing but still counts every line and page.
    void passo(SaidaImpressao *saida);
    // The address-by-address body of every layout but 11.
    void passoEnderecos();

    // Written in the printing pass, counted in both.
    void linha(const QString &texto)
    {
        // The counter moves even when nothing is written, which is what lets the counting pass
        // find the page breaks the printing pass will make.
        if (m_saida)
            m_saida->ImprimeLinha(texto);
        ++m_contador;
    }
    // A line with figures: the overflow mark of one without room written,
    // then the print refused.
    void linha(const LinhaTexto &texto)
    {
        QStringList estouros;
        linha(texto.Resolve(&estouros));
        VerificaEstouros(estouros);
    }
    bool porta() const { return m_porta; }
    void avanca()
    {
        // Only the printing pass to a port gets a page advance and a flush; a file keeps running
        // lines and only the counter starts again.
        if (m_saida && porta()) {
            m_saida->AvancaPagina();
            m_saida->Descarrega();
        }
    }
    // A new page: the default layouts head every page, the narrow ones only
    // the first. A note line's page break carries a line end after the form
    // feed.
    void novaPagina(bool fimDeLinha = false)
    {
        avanca();
        // The line end below is counted, so the new page starts with one line used.
        m_contador = 0;
        if (fimDeLinha && porta())
            linha(QString());
        // The wide head numbers the page itself in cabecalhoPagina; the narrow pages have no head
        // after the first, so the number moves here.
        if (m_layout.estreito())
            ++m_pagina;
        else
            cabecalhoPagina();
    }
    // False when the block did not fit and a new page began.
    bool cabe(int n, bool fimDeLinha = false)
    {
        // With 60 lines used a two-line block fits (62 is allowed) and a three-line block starts a
        // new page.
        if (m_contador + n <= kLinhasPagina)
            return true;
        novaPagina(fimDeLinha);
        return false;
    }
    QString regua() const { return Replica(u'=', m_layout.largura()); }
    // A fraction prints its decimals even where the map shows whole units.
    QString quantidade(const Decimal &q) const { return FormataQuantidade(q, m_fracao ? u"#,##0.00" : u"#,##0"); }
    void cabecalhoEstreito();
    void cabecalhoPedido();
    void assinaturas();
    const DadosPedido &dadosPedido(int pvcod);
    void cabecalhoPagina();
    void cabecalhoEndereco();
    void item(const ItemMapa &it);
    void rodapeEndereco();
    void observacoes();
    void resumo();
    void tituloLocalidades();
    QString separador() const
    {
        // The dash runs match the widths of the column heads, 11, 6, 11, 9 and 60 narrow, 18, 8,
        // 14, 24 and 88 wide, with the narrow rule ending 27 dashes beyond the product column.
        if (m_layout.estreito())
            return u' ' + Replica(u'-', 11) + u'+' + Replica(u'-', 6) + u'+' + Replica(u'-', 11) + u'+' + Replica(u'-', 9)
                   + u'+' + Replica(u'-', 60) + Replica(u'-', 27);
        return u' ' + Replica(u'-', 18) + u'+' + Replica(u'-', 8) + u'+' + Replica(u'-', 14) + u'+'
               + Replica(u'-', 24) + u'+' + Replica(u'-', 88);
    }

    Layout m_layout;
    int m_empresaArg = 0, m_carregamento = 0;
    bool m_mensagens = false;
    // False in order-list mode, where m_pedidos holds the codes bound into each statement.
    bool m_modoCarga = true;
    QVariantList m_pedidos;

    // Summary, notes and address break come from the current company's configuration; m_fracao
    // only from layout 1's setting.
    bool m_balcao = false, m_sumario = false, m_obs = false, m_quebra = false, m_fracao = false;
    QString m_data, m_hora, m_empresa, m_login;
    // Stays false, with m_carcod and m_carempparcod at 0, when the loading row is not found; the
    // heads then show loading 00000.
    bool m_temCarga = false;
    int m_carcod = 0, m_carempparcod = 0;
    QDateTime m_dataCarga;
    Decimal m_valor, m_peso, m_volume, m_pesoBruto;
    QString m_veiculo, m_placa;
    QStringList m_rotas;
    // The customer line printed under the header when any order of the map is flagged 'BL'.
    QString m_linhaBalcao;
    // The list's lowest order code and its launch date, shown in the wide header in order-list
    // mode.
    int m_pvcod = 0;
    QDateTime m_pvdlanc;
    // Kept in the statement's order: by address, with layout 11 by order first; the heads rely on
    // equal addresses and orders being adjacent.
    std::vector<ItemMapa> m_itens;
    // Pairs of the order code as text and its note, in order code sequence.
    std::vector<std::pair<QString, QString>> m_notas;
    std::vector<Localidade> m_localidades;

    // Null during the counting pass; set by passo for each pass.
    SaidaImpressao *m_saida = nullptr;
    bool m_porta = false;
    // m_totalPaginas is the page reached by the pass without an output and feeds every footer of
    // the pass that writes.
    int m_pagina = 0, m_totalPaginas = 0, m_contador = 0, m_itensEndereco = 0;
    // The sum of the printed items' quantities, shown as "Qtde Volumes" in the summary.
    Decimal m_soma;
    QString m_endereco;
    int m_pedido = 0;
    // Order heads already read, so an order that spans pages is queried once.
    std::map<int, DadosPedido> m_dadosPedidos;
};

void MapaTexto::prepara()
{
    // Documents of the map: the current company for the default layout, the
    // one given for the others.
    const int empresa = m_layout.empresaDoArgumento() ? m_empresaArg : CodigoEmpresa;
    // Read for layout 1 only and always from the current company, not the one given.
    if (m_layout.precos())
        m_fracao = RetornaValor(QStringLiteral("select conf_usa_qtde_frac from conf where confempparcod=:0"), CodigoEmpresa)
                       .toString()
                   == QLatin1String("S");
    // Only whether some order of the loading or list is flagged 'BL'; "limit 1" stops at the first
    // one found.
    m_balcao = m_modoCarga
                   ? ExisteRegistro(QStringLiteral("select pvca from pv where pvcarcod=:0 and pvca='BL' and pvempparcod=:1 "
                                                   "limit 1"),
                                    QVariantList{m_carregamento, empresa})
                   : ExisteRegistro(QStringLiteral("select pvca from pv where pvcod in ") + lista(1)
                                        + QStringLiteral(" and pvca='BL' and pvempparcod=:0 limit 1"),
                                    Params(m_pedidos, {empresa}));
    // The four settings come from the current company even where the documents use the company
    // given.
    const QVariantList conf =
        RetornaValor(QStringLiteral("select confimpsummapsep, confimpobsmapsep, confquebraend, conf_ordem_map from conf "
                                    "where confempparcod = :0"),
                     CodigoEmpresa)
            .toList();
    m_sumario = conf.value(0).toString() == QLatin1String("S");
    m_obs = m_layout.notasMapa() || conf.value(1).toString() == QLatin1String("S");
    m_quebra = conf.value(2).toString() == QLatin1String("S");
    // Setting 1 sorts each address by description alone; any other value sorts by reference first.
    const bool ordemProduto = conf.value(3).toInt() == 1;

    // The latest assembly: a loading assembled twice has two such rows.
    auto carga = AbreConsulta(
        QStringLiteral(
            "select carcod,carempparcod,carsta,carveicod,"
            "(select carsdhi from cars where carscarsta='MT' and carscarcod=carcod and carscarempparcod=carempparcod "
            "order by carsdhi desc limit 1) as \"CarsDataHora\","
            "(select count(pvcod) from pv where pvcarcod=carcod and pvempparcod=carempparcod and pvvtatecar>0) as qtde,"
            "(select sum(pvivvate*pviqtdeatecar) from pv join pvi on pvipvcod=pvcod and pvipvempparcod=pvempparcod "
            "and pviqtdeatecar>0 join opnf on opnfcod=pvopnfcod and %1 where pvcarcod=carcod and pvempparcod=carempparcod "
            "and pvsta<>'EX') as valor,"
            "(select sum(uvepesob*pviqtdeatecar) from pv join pvi on pvipvcod=pvcod and pvipvempparcod=pvempparcod "
            "and pviqtdeatecar>0 join opnf on opnfcod=pvopnfcod and %1 join uve on pviprocod=uveestprocod and "
            "pviuvessegcod=uvessegcod and pvipvempparcod=uveestempparcod where pvcarcod=carcod and "
            "pvempparcod=carempparcod and pvsta<>'EX') as peso,"
            "(select sum(uvevol*pviqtdeatecar) from pv join pvi on pvipvcod=pvcod and pvipvempparcod=pvempparcod "
            "and pviqtdeatecar>0 join opnf on opnfcod=pvopnfcod and %1 join uve on pviprocod=uveestprocod and "
            "pviuvessegcod=uvessegcod and pvipvempparcod=uveestempparcod where pvcarcod=carcod and "
            "pvempparcod=carempparcod and pvsta<>'EX') as volume "
            "from car where carcod=:0 and carempparcod=:1")
            .arg(kOperacaoSaida),
        QVariantList{m_carregamento, m_empresaArg});
    // Vehicle 0 is looked up when no loading row exists.
    int veiculo = 0;
    // The loading row is looked up with the company given for every layout, the default one
    // included.
    if (!carga->IsEmpty()) {
        m_temCarga = true;
        m_carcod = carga->FieldByName(QStringLiteral("carcod"))->AsInteger();
        m_carempparcod = carga->FieldByName(QStringLiteral("carempparcod"))->AsInteger();
        veiculo = carga->FieldByName(QStringLiteral("carveicod"))->AsInteger();
        m_dataCarga = carga->FieldByName(QStringLiteral("CarsDataHora"))->AsDateTime();
        m_valor = carga->FieldByName(QStringLiteral("valor"))->AsDecimal();
        m_peso = carga->FieldByName(QStringLiteral("peso"))->AsDecimal();
        m_volume = carga->FieldByName(QStringLiteral("volume"))->AsDecimal();
    }
    // An empty result leaves both names blank, since value() past the end gives an empty variant.
    const QVariantList vei =
        RetornaValor(QStringLiteral("select veides,veiplaca from vei where veicod=:0"), veiculo).toList();
    m_veiculo = vei.value(0).toString();
    m_placa = vei.value(1).toString();

    // %1 takes the mode's order filter and %2 the outgoing operation condition.
    const QString pesoBruto =
        QStringLiteral("select sum(pviqtdeatecar * uvepesob) as pesobruto from pv join pvi on %1 and pvsta<>'EX' and "
                       "pvipvcod=pvcod and pvipvempparcod=pvempparcod join opnf on opnfcod = pvopnfcod and %2 join uve "
                       "on uveestprocod=pviprocod and uvessegcod=pviuvessegcod and uveestempparcod=pvipvempparcod");
    // In the list statement the company marker comes before the list, so the company is bound
    // first.
    auto peso = m_modoCarga ? AbreConsulta(pesoBruto.arg(QStringLiteral("pvcarcod=:0 and pvempparcod=:1"), kOperacaoSaida),
                                           QVariantList{m_carregamento, empresa})
                            : AbreConsulta(pesoBruto.arg(QStringLiteral("pvempparcod=:0 and pvcod in ") + lista(1),
                                                         kOperacaoSaida),
                                           Params({empresa}, m_pedidos));
    // The single column of the aggregate is the gross weight in the page header.
    m_pesoBruto = peso->Fields()[0]->AsDecimal();

    // Routes, items and localities: the loading's own row for layout 4, the
    // current company and the loading code for the default layout.
    const QVariant empresaItens = m_layout.empresaDoArgumento() ? m_carempparcod : CodigoEmpresa;
    // Every layout but 0 filters by the code and company read from the loading row, both 0 when no
    // row was found; layout 0 uses the code it was given.
    const QVariant cargaItens = m_layout.empresaDoArgumento() ? m_carcod : m_carregamento;
    // The list mode always filters by the current company, whatever the layout.
    const QString filtroPv = m_modoCarga ? QStringLiteral("pvempparcod = :0 and pvcarcod = :1")
                                         : QStringLiteral("pvempparcod = :0 and pvcod in ") + lista(1);
    const QVariantList paramsPv =
        m_modoCarga ? QVariantList{empresaItens, cargaItens} : Params({CodigoEmpresa}, m_pedidos);

    // Route names appear once each, sorted by name.
    auto rotas = AbreConsulta(QStringLiteral("Select rotacod,rotades from pv join cli on pvsta<>'EX' and ") + filtroPv
                                  + QStringLiteral(" and pvcliparcod = cliparcod join opnf on opnfcod = pvopnfcod and ")
                                  + kOperacaoSaida
                                  + QStringLiteral(" join loc on cliloccod = loccod join rota on locrotacod = rotacod "
                                                   "group by rotacod,rotades Order by rotades"),
                              paramsPv);
    QStringList nomes;
    for (; !rotas->Eof(); rotas->Next())
        nomes << rotas->FieldByName(QStringLiteral("rotades"))->AsString();
    // With no route there are no route lines in the header; otherwise the names, joined by " / ",
    // wrap at 95 columns with only the first line labelled.
    if (!nomes.isEmpty())
        m_rotas = QuebraTexto(nomes.join(QStringLiteral(" / ")), 95, true, true);

    // Grouped by the selected expressions: the bare names prodes and proun
    // would be the product's own columns.
    auto itens = AbreConsulta(
        QStringLiteral("select ") + (m_layout.porPedido() ? QStringLiteral("pvcod,") : QString())
            + QStringLiteral("pviprocod as procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,"
                       "sum(pviqtdeatecar) as qtde,estend,proref,pviuveun as proun,"
                       "cast(case when proqem<>pviuvemult then '(FRACIONADO)' else null end as varchar(14)) as fr")
            + (m_layout.precos() ? QStringLiteral(",f_vv(pvipvempparcod,pviprocod,pviuvessegcod,'LP',0,0,4,5) as preco,"
                                                  "sum(pvivvate)/count(pviprocod) as precomedio")
                                 : QString())
            + QStringLiteral(" from pv join pvi on pvsta<>'EX' and pvempparcod = pvipvempparcod and pvcod = pvipvcod and "
                       "pviqtdeatecar>0 join opnf on opnfcod = pvopnfcod and ")
            + kOperacaoSaida
            + QStringLiteral(" join pro on pviprocod = procod join est on estempparcod = pvempparcod and estprocod = procod "
                             "join marcas on marcascod=promarcascod join seg on segcod=prosegcod "
                             "join sseg on ssegcod=pviuvessegcod\nwhere ")
            + filtroPv
            + QStringLiteral("\nGroup by ") + (m_layout.porPedido() ? QStringLiteral("pvcod,") : QString())
            + QStringLiteral("pviprocod,")
            + (m_layout.estreito() ? QStringLiteral("pvipvempparcod,pviuvessegcod,") : QString())
            + QStringLiteral("cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)),estend,proref,"
                             "pviuveun,proqem,pviuvemult ")
            + (m_layout.porPedido() ? QStringLiteral("Order by pvcod,") : QStringLiteral("Order by "))
            + (ordemProduto ? QStringLiteral("estend, prodes") : QStringLiteral("estend, proref, prodes")),
        paramsPv);
    // Each row becomes one item line; the statement already summed the quantities per product and
    // unit.
    for (; !itens->Eof(); itens->Next()) {
        // Reads a column by name as text; a null column gives whatever AsString makes of it.
        const auto s = [&itens](const char *col) { return itens->FieldByName(QString::fromLatin1(col))->AsString(); };
        ItemMapa item{s("procod"), s("prodes"), s("estend"), s("proref"), s("proun"), s("fr"),
                      itens->FieldByName(QStringLiteral("qtde"))->AsDecimal(), {}, {}};
        // Only layout 11 selects pvcod, so the other layouts keep item.pvcod at 0.
        if (m_layout.porPedido())
            item.pvcod = itens->FieldByName(QStringLiteral("pvcod"))->AsInteger();
        // The price columns exist only in layout 1's statement.
        if (m_layout.precos()) {
            item.preco = itens->FieldByName(QStringLiteral("preco"))->AsDecimal();
            item.precoMedio = itens->FieldByName(QStringLiteral("precomedio"))->AsDecimal();
        }
        m_itens.push_back(std::move(item));
    }

    // Order-list mode only: the loading line of the wide header is replaced by this order.
    if (!m_modoCarga) {
        // The list's first order by code: the header names one of them.
        const QVariantList pv = RetornaValor(QStringLiteral("select pvcod,pvdlanc from pv where pvempparcod=:0 and pvcod in ")
                                                 + lista(1) + QStringLiteral(" order by pvcod limit 1"),
                                             Params({CodigoEmpresa}, m_pedidos))
                                    .toList();
        // An empty result gives code 0 and a null date.
        m_pvcod = pv.value(0).toInt();
        m_pvdlanc = pv.value(1).toDateTime();
    }
    // The first row sorted by invoice number, series and order code gives the customer shown; the
    // left joins keep orders with no invoice in the result.
    if (m_balcao) {
        const QVariantList nf =
            (m_modoCarga
                 ? RetornaValor(QStringLiteral("Select pardes,pvcod,cast(nfnum as varchar) as nfnumtexto,nfserie from "
                                               "pv join par on parcod = pvcliparcod left join nf on nfpvcarcod=pvcarcod "
                                               "and nfempparcod=pvempparcod where pvcarcod=:0 and pvempparcod= :1 order "
                                               "by nfnum, nfserie, pvcod"),
                                QVariantList{m_carregamento, empresa})
                 : RetornaValor(QStringLiteral("Select pardes,pvcod,cast(nfnum as varchar) as nfnumtexto,nfserie from "
                                               "pv join par on parcod = pvcliparcod left join (nfi join nf on nfinfnum "
                                               "= nfnum and nfinfserie = nfserie and nfinfparcod = nfparcod and "
                                               "nfinfempparcod = nfempparcod) on nfippcod = pvcod and "
                                               "nfempparcod=pvempparcod where pvempparcod= :0 and pvcod in ")
                                    + lista(1) + QStringLiteral(" order by nfnum, nfserie, pvcod"),
                                Params({empresa}, m_pedidos)))
                .toList();
        // The order's customer, also before the sale is invoiced.
        m_linhaBalcao = LinhaClienteBalcao(nf.value(0).toString(), nf.value(1).toString(), nf.value(2).toString(),
                                           nf.value(3).toString());
    }
    // Notes are read only when they will be printed, for layout 4 or when the configuration asks.
    if (m_obs) {
        // Layout 4 filters by the loading alone, which its entry point always requires.
        std::unique_ptr<TQuery> notas;
        // In the loading-mode statement below the labels read :1 then :0, yet values bind by where
        // they stand in the text: the loading code goes to pvcarcod and the company to
        // pvempparcod.
        if (m_layout.notasMapa())
            notas = AbreConsulta(QStringLiteral("Select pvcod,pvobsmap as nota from pv where pvsta<>'EX' and pvcarcod=:0 and "
                                                "pvempparcod=:1 order by pvcod"),
                                 QVariantList{m_carregamento, empresa});
        else if (m_modoCarga)
            notas = AbreConsulta(QStringLiteral("Select pvcod,pvobs as nota from pv where pvsta<>'EX' and pvcarcod=:1 and "
                                                "pvempparcod=:0 order by pvcod"),
                                 QVariantList{m_carregamento, empresa});
        else
            notas = AbreConsulta(QStringLiteral("Select pvcod,pvobs as nota from pv where pvsta<>'EX' and pvcod in ")
                                     + lista(1) + QStringLiteral(" and pvempparcod=:0 order by pvcod"),
                                 Params(m_pedidos, {empresa}));
        // One pair per order, the note kept even when empty; observacoes then prints the order
        // code alone.
        for (; !notas->Eof(); notas->Next())
            m_notas.emplace_back(notas->FieldByName(QStringLiteral("pvcod"))->AsString(),
                                 notas->FieldByName(QStringLiteral("nota"))->AsString());
    }
    // Localities are read only when the summary will be printed.
    if (m_sumario) {
        // The loading row's orders, or the listed ones of the current company.
        QString f;
        QVariantList p;
        // In loading mode the filter uses the loading row's own code and company.
        if (m_modoCarga) {
            f = QStringLiteral("pvcarcod = :0 and pvempparcod = :1 ");
            // When no loading row was found the code bound is -1, not 0.
            p = {m_temCarga ? m_carcod : -1, m_carempparcod};
        } else {
            f = QStringLiteral("pvcod in ") + lista(1) + QStringLiteral(" and pvempparcod = :0 ");
            p = Params(m_pedidos, {CodigoEmpresa});
        }
        // The filter stands three times in the statement.
        p = p + p + p;
        // The same filter text f stands in the value subquery, the weight subquery and the main
        // join, in that order, matching the tripled list p.
        auto loc = AbreConsulta(
            QStringLiteral("Select loccod,locdes,munufsigla as uf,count(pvcod) as qtdepedidos,count(cliparcod) as "
                           "qtdeentregas, (Select sum(pvivvate*pviqtdeatecar) from cli join pv on cliloccod = loccod and "
                           "pvcliparcod = cliparcod and pvsta<>'EX' and ")
                + f
                + QStringLiteral("join pvi on pvipvempparcod = pvempparcod and pvipvcod = pvcod and pviqtdeatecar>0 join opnf "
                                 "on opnfcod = pvopnfcod and ")
                + kOperacaoSaida
                + QStringLiteral(" ) as valor,(Select sum(uvepesob*pviqtdeate) from cli join pv on cliloccod = loccod and "
                                 "pvcliparcod = cliparcod and pvsta<>'EX' and ")
                + f
                + QStringLiteral("join pvi on pvipvempparcod = pvempparcod and pvipvcod = pvcod and pviqtdeatecar>0 join uve "
                                 "on pviprocod = uveestprocod and pviuvessegcod = uvessegcod and pvipvempparcod = "
                                 "uveestempparcod join opnf on opnfcod = pvopnfcod and ")
                + kOperacaoSaida + QStringLiteral(" ) as peso from pv join cli on ") + f
                + QStringLiteral(" and pvsta<>'EX' and pvcliparcod = cliparcod join opnf on opnfcod = pvopnfcod and ")
                + kOperacaoSaida
                + QStringLiteral(" join loc on cliloccod = loccod left join mun on muncod = locmuncod group by "
                                 "loccod,locdes,munufsigla Order by loccod"),
            p);
        // One entry per locality, sorted by locality code.
        for (; !loc->Eof(); loc->Next()) {
            const auto s = [&loc](const char *col) { return loc->FieldByName(QString::fromLatin1(col))->AsString(); };
            const auto n = [&loc](const char *col) { return loc->FieldByName(QString::fromLatin1(col))->AsDecimal(); };
            m_localidades.push_back({s("loccod"), s("locdes"), s("uf"), n("qtdepedidos"), n("qtdeentregas"), n("valor"),
                                     n("peso")});
        }
    }
    // Date and time come from the server, so every copy shows the same clock.
    const QDateTime agora = DataHoraServidor();
    m_data = agora.toString(QStringLiteral("dd/MM/yyyy"));
    m_hora = agora.toString(QStringLiteral("hh:mm:ss"));
    m_empresa = NomeEmpresa();
    m_login = LoginUsuario.toUpper();
}

// Prints the head of each wide page and starts the narrow pages' only head.
void MapaTexto::cabecalhoPagina()
{
    if (m_layout.estreito()) {
        cabecalhoEstreito();
        return;
    }
    // The first wide page goes from 0 to 1 here, before "Pagina: 0001" is written.
    ++m_pagina;
    // A port gets the double-width header of a loading; the file, and the
    // orders' map anywhere, the plain one.
    const bool largo = porta() && m_modoCarga;
    // The widths 22 and 27, 22 and 19 below differ between the double-width header and the plain
    // one so the columns still line up.
    const QString so = largo ? SO() : QString();
    linha(so + e(m_empresa, 35) + d(QStringLiteral("Pagina: ") + Zeros(m_pagina, 4), 25) + QStringLiteral(" Emissao:")
          + d(m_data, 10));
    linha(so + e(QStringLiteral("Mapa para separacao de produtos"), 45) + d(QStringLiteral("Hora...:"), largo ? 22 : 27)
          + d(m_hora, 10));
    linha(so + e(QStringLiteral(" "), 49) + d(QStringLiteral("Usuario:"), largo ? 22 : 19) + d(m_login, 10));
    linha(regua());
    const QString data = QStringLiteral("      Data : ");
    const QString formato = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    if (m_modoCarga) {
        const QString texto =
            QStringLiteral("Carregamento : ") + Zeros(m_carcod, 5) + data + m_dataCarga.toString(formato);
        linha(largo ? SO() + texto + DC4() : texto);
    } else {
        linha(QStringLiteral("Pedido : ") + Zeros(m_pvcod, 5) + data + m_pvdlanc.toString(formato));
    }
    linha(SO() + QStringLiteral("Peso Bruto : ") + FormataValor(m_pesoBruto) + QStringLiteral(" Kg"));
    if (m_balcao)
        linha(m_linhaBalcao);
    // Route lines after the first get 15 blanks in place of the label, so the names stay under one
    // another.
    for (int k = 0; k < m_rotas.size(); ++k) {
        const QString rotulo = k == 0 ? QStringLiteral("Rota(s)      : ") : QString(15, u' ');
        linha((porta() ? SO() + rotulo + DC4() : rotulo) + m_rotas[k]);
    }
    linha(QStringLiteral("Veiculo: ") + m_veiculo + QStringLiteral(" - Placa: ") + m_placa);
    linha(regua());
}

// The narrow layouts' header, on the first page only; its title lines go to
// a port only.
void MapaTexto::cabecalhoEstreito()
{
    // Layout 11 heads the file as the port, without the rule and the
    // loading, which its order blocks carry.
    if (m_layout.porPedido() || porta()) {
        // These three lines and the two below are counted on the first page, which holds that many
        // fewer item lines.
        linha(SO() + e(QStringLiteral("Pagina: ") + Zeros(m_pagina, 4), 40, true)
              + d(QStringLiteral("Emissao: ") + m_data, 25, true));
        linha(SO() + e(QStringLiteral("Mapa para separacao de produtos"), 40, true)
              + d(QStringLiteral("Hora...: ") + m_hora, 25, true));
        linha(SO() + e(QStringLiteral(" "), 20, true) + d(QStringLiteral("Usuario: ") + m_login, 45, true));
    }
    // A file gets neither the rule nor the loading line, and starts directly with the gross
    // weight.
    if (!m_layout.porPedido() && porta()) {
        linha(regua());
        linha(SO() + e(QStringLiteral("Carregamento : ") + Zeros(m_carcod, 5), 30, true)
              + d(QStringLiteral("Data : ") + m_dataCarga.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), 35, true)
              + DC4());
    }
    linha(SO() + e(QStringLiteral("Peso Bruto : ") + FormataValor(m_pesoBruto) + QStringLiteral(" Kg"), 65, true));
    if (m_balcao)
        linha(e(m_linhaBalcao, 128, true));
    for (int k = 0; k < m_rotas.size(); ++k) {
        const QString rotulo = k == 0 ? QStringLiteral("Rota(s)      : ") : QString(15, u' ');
        linha(porta() ? SO() + e(rotulo + DC4() + m_rotas[k], 70, true) : e(rotulo + m_rotas[k], 70, true));
    }
    linha(e(QStringLiteral("Veiculo: ") + m_veiculo + QStringLiteral(" - Placa: ") + m_placa, 128, true));
    linha(regua());
}

// Prints the address head: label, blank line, column titles and separator.
void MapaTexto::cabecalhoEndereco()
{
    // Four lines are reserved together; the result is not tested, since the head is written
    // whether or not the page turned.
    cabe(4);
    if (m_layout.estreito()) {
        // The narrow head cuts the address to 128 columns; the wide one prints it whole.
        linha(u' ' + e(QStringLiteral("Endereco : ") + m_endereco, 128, true));
        linha(QString());
        QString titulos = u' ' + e(QStringLiteral("Qtde Ped."), 11, true) + u'|' + c(QStringLiteral("Unid."), 6, true) + u'|'
                          + e(QStringLiteral("Qtde Atend."), 11, true) + u'|'
                          + e(m_layout.referencia() ? QStringLiteral("Ref.") : QStringLiteral("Cod."), 9, true) + u'|'
                          + e(QStringLiteral("Produto"), 60, true) + u'|';
        // Layout 1 adds two 12-column price titles after the product.
        if (m_layout.precos())
            titulos += e(QStringLiteral("Preco 28dias"), 12, true) + u'|' + e(QStringLiteral("PrecoMedio"), 12, true) + u'|';
        linha(titulos);
    } else {
        linha(QStringLiteral(" Endereco : ") + m_endereco);
        linha(QString());
        linha(u' ' + e(QStringLiteral("Qtde Ped."), 18) + u'|' + c(QStringLiteral("Unid."), 8) + u'|'
              + e(QStringLiteral("Qtde Atend."), 14) + u'|' + e(QStringLiteral("Ref."), 24) + u'|'
              + e(QStringLiteral("Produto"), 88));
    }
    linha(separador());
}

// Prints one item line and its separator, and adds the item to the address count and the quantity
// total.
void MapaTexto::item(const ItemMapa &it)
{
    // Two lines are the item and its separator; after a page turn the head of the current order or
    // address repeats on the new page.
    if (!cabe(2)) {
        if (m_layout.porPedido())
            cabecalhoPedido();
        else
            cabecalhoEndereco();
    }
    if (m_layout.estreito()) {
        // The "Qtde Atend." column is left as 11 blanks to be filled in by hand.
        LinhaTexto texto = u' ' + Figura(quantidade(it.qtde), 10, u'c', QStringLiteral("Quantidade")) + QStringLiteral(" |")
                           + c(it.proun, 6, true) + u'|' + QString(11, u' ') + u'|'
                           + c(m_layout.referencia() ? it.proref : it.procod, 9, true) + u'|' + e(it.prodes, 60, true)
                           + u'|';
        if (m_layout.precos())
            texto += Figura(FormataValor(it.preco), 11, u'd', QStringLiteral("Preco 28dias")) + QStringLiteral(" |")
                     + Figura(FormataValor(it.precoMedio), 11, u'd', QStringLiteral("PrecoMedio")) + QStringLiteral(" |");
        linha(texto);
    } else {
        // The wide line always shows two decimals, and the reference sits between SO and DC4; code
        // and fraction mark follow the description.
        linha(u' ' + QuantidadeLarga(FormataQuantidade(it.qtde, u"#,##0.00"), 8) + QStringLiteral("  |") + c(it.proun, 8, true) + u'|' + QString(14, u' ') + u'|' + SO()
              + e(it.proref, 12, true) + DC4() + u'|' + e(it.prodes, 65, true) + e(it.fr, 13, true)
              + e(it.procod, 10, true));
    }
    linha(separador());
    // The summary's volume count adds the quantities, so 3 boxes of one product and 2 of another
    // give 5.
    m_soma = m_soma + it.qtde;
    ++m_itensEndereco;
}

// Prints the address footer: rule, item count and page number, then for layout 3 the signatures.
void MapaTexto::rodapeEndereco()
{
    // Layout 3 signs under each address.
    cabe(m_layout.referencia() ? 2 + kLinhasAssinaturas : 2);
    // The rule is one character wider than the page's own, since it follows a blank.
    linha(u' ' + regua());
    const QString itens = QString::number(m_itensEndereco) + QStringLiteral(" Itens no endereco ") + m_endereco;
    // The second number comes from the pass without an output; it is 0 until that pass has run.
    const QString pagina = QStringLiteral("Pagina : %1 de %2").arg(m_pagina).arg(m_totalPaginas);
    if (m_layout.estreito())
        linha(u' ' + e(itens, 41, true) + d(pagina, 90, true));
    else
        linha(u' ' + e(itens, 68) + d(pagina, 88));
    if (m_layout.referencia())
        assinaturas();
}

// The boxes counted and the signatures.
void MapaTexto::assinaturas()
{
    // The block's lines add up to 11: two label lines, six blanks around them, the two signature
    // lines and the closing blank, which is kLinhasAssinaturas.
    const QString vazia = QStringLiteral("  ");
    linha(vazia);
    linha(QStringLiteral("Qtde. de caixas           :__________"));
    linha(vazia);
    linha(QStringLiteral("Qtde. de caixas devolvidas:__________"));
    for (int k = 0; k < 4; ++k)
        linha(vazia);
    linha(QString(20, u' ') + Replica(u'_', 45) + QString(10, u' ') + Replica(u'_', 45));
    linha(QString(30, u' ') + QStringLiteral("Assinatura do estoquista") + QString(32, u' ')
          + QStringLiteral("Assinatura do motorista "));
    linha(vazia);
}

// Read when the printing pass first heads the order; the counting pass
// needs no names.
const DadosPedido &MapaTexto::dadosPedido(int pvcod)
{
    // The first lookup of an order queries it; later ones return the cached record.
    auto achado = m_dadosPedidos.find(pvcod);
    if (achado != m_dadosPedidos.end())
        return achado->second;
    DadosPedido dados;
    auto q = AbreConsulta(QStringLiteral("select loccod,locdes,r.parcod as rcacod ,r.pardes as rcades,c.parcod as clicod ,"
                                         "c.pardes as clides,c.parfan as clifan\nfrom pv \n     join par r on pvparcod = "
                                         "r.parcod \n     join par c on pvcliparcod = c.parcod \n     join cli on cliparcod "
                                         "= pvcliparcod\n     left join loc on loccod = cliloccod \nwhere pvcod =:0 and "
                                         "pvempparcod =:1"),
                          QVariantList{pvcod, CodigoEmpresa});
    if (!q->IsEmpty()) {
        const auto s = [&q](const char *col) { return q->FieldByName(QString::fromLatin1(col))->AsString(); };
        dados = {s("loccod"), s("locdes"), s("rcacod"), s("rcades"), s("clicod"), s("clides"), s("clifan")};
    }
    // A map node never moves, so the returned reference stays valid while more orders are added.
    return m_dadosPedidos.emplace(pvcod, dados).first->second;
}

// Prints the head of one order in layout 11: loading, order, date, locality, representative,
// customer and the column titles.
void MapaTexto::cabecalhoPedido()
{
    // Eight lines reserved: two rules, four lines of names, the blank and the titles, and the
    // separator.
    cabe(8);
    linha(regua());
    linha(SO() + e(QStringLiteral("Carregamento : ") + Zeros(m_carcod, 5), 30, true)
          + e(QStringLiteral("Pedido : ") + QString::number(m_pedido), 50, true)
          + d(QStringLiteral("Data : ") + m_dataCarga.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), 35, true) + DC4());
    // The counting pass counts the two lines without reading their names.
    static const DadosPedido semNomes;
    // The counting pass writes the same number of lines with blank names, so it needs no query.
    const DadosPedido &p = m_saida ? dadosPedido(m_pedido) : semNomes;
    linha(e(QStringLiteral("Localidade:") + p.loccod + QStringLiteral(" - ") + p.locdes, 60, true)
          + e(QStringLiteral("RCA:    ") + p.rcacod + QStringLiteral(" - ") + p.rcades, 50, true));
    linha(e(QStringLiteral("Cliente:   ") + p.clicod + QStringLiteral(" - ") + p.clides, 60, true)
          + e(QStringLiteral("Fantasia: ") + p.clifan, 50, true));
    linha(regua());
    linha(QString());
    linha(u' ' + e(QStringLiteral("Qtde Ped."), 11, true) + u'|' + c(QStringLiteral("Unid."), 6, true) + u'|'
          + e(QStringLiteral("Qtde Atend."), 11, true) + u'|' + e(QStringLiteral("Ref."), 9, true) + u'|'
          + e(QStringLiteral("Produto"), 60, true) + u'|');
    linha(separador());
}

// Prints each order's note, wrapped at 128 columns.
void MapaTexto::observacoes()
{
    for (const auto &[pvcod, nota] : m_notas) {
        const QString texto =
            QStringLiteral("OBS: Pedido - ") + pvcod + (nota.isEmpty() ? QString() : QStringLiteral("  ") + nota);
        for (const QString &l : QuebraTexto(texto, 128, true, true)) {
            // Every note line checks its own room, and a page turned here starts with a line end
            // on a port.
            cabe(1, true);
            linha(l);
        }
    }
}

// Prints the locality table's title, keeping its two lines together.
void MapaTexto::tituloLocalidades()
{
    cabe(2);
    linha(regua());
    linha(e(QStringLiteral("Localidade"), 13) + e(QStringLiteral(" "), 50) + e(QStringLiteral("UF"), 7)
          + e(QStringLiteral("Pedidos"), 12) + e(QStringLiteral("Entregas"), 10)
          + (m_layout.valorLocalidade() ? d(QStringLiteral("Valor"), 20) : QString()) + d(QStringLiteral("Peso"), 20));
}

// Prints the summary block and the table of localities.
void MapaTexto::resumo()
{
    const bool estreito = m_layout.estreito();
    // The narrow layouts go on under the last block, on a new page when the
    // summary does not fit; the others turn the page.
    if (!estreito)
        novaPagina();
    else
        cabe(kLinhasResumoEstreito);
    // The two blanks, the title and the blank before the figures are the summary's first four
    // lines.
    linha(QString());
    linha(QString());
    linha(porta() ? SO() + QStringLiteral("Resumo :") + DC4() : QStringLiteral("Resumo :"));
    linha(QString());
    std::vector<std::pair<QString, QString>> linhas = {
        {QStringLiteral("Paginas:"), QStringLiteral("1 a ") + FormataValor(Decimal(m_totalPaginas), u"#,##0")},
        {QStringLiteral("Qtde Itens:"), quantidade(Decimal(int(m_itens.size())))},
        {QStringLiteral("Qtde Volumes:"), quantidade(m_soma)},
        {QStringLiteral("Valor total:"), FormataValor(m_valor)},
        {QStringLiteral("Peso total:"), FormataValor(m_peso)},
        {QStringLiteral("Volume total:"), FormataValor(m_volume)},
    };
    if (estreito) {
        // Without a weight there is no value per kilo to show.
        const Decimal porPeso = m_peso.isZero() ? Decimal() : m_valor.divide(m_peso, 2);
        // Index 5 places Valor/Peso between "Peso total" and "Volume total".
        linhas.insert(linhas.begin() + 5, {QStringLiteral("Valor/Peso :"), FormataValor(porPeso)});
    }
    for (const auto &[rotulo, valor] : linhas)
        linha(estreito ? e(rotulo, 20) + d(valor, 35, true) : e(rotulo, 40) + d(valor, 15));
    tituloLocalidades();
    for (const Localidade &l : m_localidades) {
        // Each locality row checks its own room; after a page turn the table title repeats before
        // the row.
        if (!cabe(1))
            tituloLocalidades();
        linha(e(l.loccod, 13) + e(l.locdes, 50) + e(l.uf, 7) + e(quantidade(l.pedidos), 12)
              + e(quantidade(l.entregas), 10) + (m_layout.valorLocalidade() ? d(FormataValor(l.valor), 20) : QString())
              + d(FormataValor(l.peso), 20));
    }
}

// Lays out the whole map once; with a null output it only counts.
void MapaTexto::passo(SaidaImpressao *saida)
{
    m_saida = saida;
    m_soma = {};
    // The narrow pages start at 1 because their head never numbers the page; the wide head adds 1
    // to the 0 before printing.
    m_pagina = m_layout.estreito() ? 1 : 0;
    m_contador = 0;
    m_itensEndereco = 0;
    // With no items the address is blank and the order 0, yet the heads and footer still print.
    m_endereco = m_itens.empty() ? QString() : m_itens.front().endereco;
    m_pedido = m_itens.empty() ? 0 : m_itens.front().pvcod;
    cabecalhoPagina();
    // Layout 11 heads each order where its code changes and signs once at the end, with no address
    // blocks.
    if (m_layout.porPedido()) {
        cabecalhoPedido();
        for (const ItemMapa &it : m_itens) {
            if (it.pvcod != m_pedido) {
                m_pedido = it.pvcod;
                cabecalhoPedido();
            }
            item(it);
        }
        // Reserves the rule and the 11 signature lines so the signatures never split across pages.
        cabe(1 + kLinhasAssinaturas);
        linha(u' ' + regua());
        assinaturas();
    } else {
        passoEnderecos();
    }
    // Notes and summary follow the body on the same pages; the summary turns the page itself when
    // needed.
    if (m_obs)
        observacoes();
    // The final advance happens only to a port on the printing pass, as avanca decides.
    if (m_sumario)
        resumo();
    // The narrow layouts leave a page without a summary in the printer.
    if (m_sumario || !m_layout.estreito())
        avanca();
}

// Prints every item under address heads, with a footer per address.
void MapaTexto::passoEnderecos()
{
    cabecalhoEndereco();
    for (const ItemMapa &it : m_itens) {
        // Without the break setting every item falls under the first item's address head, and one
        // footer counts them all.
        if (m_quebra && it.endereco != m_endereco) {
            rodapeEndereco();
            // The footer is written before the page turns, so each address ends on its own page.
            novaPagina();
            m_itensEndereco = 0;
            m_endereco = it.endereco;
            cabecalhoEndereco();
        }
        item(it);
    }
    // The last address, or the only one, still gets its footer.
    rodapeEndereco();
}

void MapaTexto::Imprime(const QString &destino)
{
    // Any destination other than the file is treated as a port: heads gain control codes and pages
    // are advanced.
    m_porta = destino != DestinoArquivo;
    prepara();
    // The counting pass lays the pages out as the printing pass will: its
    // last page is the total that every footer shows.
    std::function<bool()> disponivel;
    // Only loading mode gets the availability check; in order-list mode it stays an empty
    // function.
    if (m_modoCarga)
        disponivel = [this] {
            // The loading counts as available while its status is not EX, AT or EF, looked up with
            // the same company as the documents.
            return ExisteRegistro(QStringLiteral("Select carcod from car where carcod=:0 and (carsta not in "
                                                 "('EX','AT','EF')) and carempparcod=:1"),
                                  QVariantList{m_carregamento,
                                               m_layout.empresaDoArgumento() ? m_empresaArg : CodigoEmpresa});
        };
    ImprimeMapaDuasPassagens(
        [this](SaidaImpressao *saida) {
            passo(saida);
            // Only the pass without an output sets the total, so the footers depend on that pass
            // running first.
            if (!saida)
                m_totalPaginas = m_pagina;
        },
        disponivel, destino, m_layout.configuracao(), m_mensagens);
}

} // namespace

// The default layout, the only one that takes an order list; a loading code above 0 makes the list
// unused.
void ImprimeMapaSeparacao(int empresa, int carregamento, const QString &pedidos, const QString &porta, bool mensagens)
{
    MapaTexto(Layout{0}, empresa, carregamento, pedidos, mensagens).Imprime(porta);
}

// The layout entry points pass no order list, so each needs a loading code above 0.
void ImprimeMapaSeparacaoLayout4(int empresa, int carregamento, const QString &porta, bool mensagens)
{
    MapaTexto(Layout{4}, empresa, carregamento, QString(), mensagens).Imprime(porta);
}

void ImprimeMapaSeparacaoLayout1(int empresa, int carregamento, const QString &porta, bool mensagens)
{
    MapaTexto(Layout{1}, empresa, carregamento, QString(), mensagens).Imprime(porta);
}

void ImprimeMapaSeparacaoLayout2(int empresa, int carregamento, const QString &porta, bool mensagens)
{
    MapaTexto(Layout{2}, empresa, carregamento, QString(), mensagens).Imprime(porta);
}

void ImprimeMapaSeparacaoLayout3(int empresa, int carregamento, const QString &porta, bool mensagens)
{
    MapaTexto(Layout{3}, empresa, carregamento, QString(), mensagens).Imprime(porta);
}

void ImprimeMapaSeparacaoLayout11(int empresa, int carregamento, const QString &porta, bool mensagens)
{
    MapaTexto(Layout{11}, empresa, carregamento, QString(), mensagens).Imprime(porta);
}

} // namespace kv
