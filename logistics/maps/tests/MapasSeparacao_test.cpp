#include "logistics/maps/TDMMapa.h"
#include "logistics/maps/tests/DadosMapa.h"

#include "platform/report/CanvasRave.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One text drawn on the canvas: its position, the font as recorded (for example "Verdana 10 B")
// and the string itself.
struct Texto {
    double x = 0, y = 0;
    QString fonte, texto;
};
using Pagina = std::vector<Texto>;

// Starts with one page, so texts recorded before the first "P" belong to page one. A "P" line
// opens a new page and is then dropped by the 'E' test below. Lines of any other kind are ignored.
std::vector<Pagina> PaginasMapa(const QStringList &registro)
{
    std::vector<Pagina> paginas(1);
    for (const QString &l : registro) {
        if (l == QLatin1String("P"))
            paginas.emplace_back();
        if (!l.startsWith(u'E'))
            continue;
        // Splits the part before the first '|' on spaces: item 0 is the tag, 1 and 2 are x and y,
        // and the rest is the font, joined back. For example, "E 0.7 1.2 Verdana 10 B|EMPRESA"
        // gives x 0.7, y 1.2, font "Verdana 10 B" and text "EMPRESA". Any later '|' stays inside
        // the text.
        const QStringList partes = l.section(u'|', 0, 0).split(u' ');
        paginas.back().push_back({partes.value(1).toDouble(), partes.value(2).toDouble(), partes.mid(3).join(u' '),
                                  l.section(u'|', 1)});
    }
    return paginas;
}

// Returns the first text that starts with inicio. A negative x matches any column. Both sides are
// shifted by 1 because qFuzzyCompare cannot match a value against 0. The pointer refers into
// pagina and is valid only while pagina lives.
const Texto *Procura(const Pagina &pagina, const QString &inicio, double x = -1)
{
    for (const Texto &t : pagina)
        if (t.texto.startsWith(inicio) && (x < 0 || qFuzzyCompare(t.x + 1, x + 1)))
            return &t;
    return nullptr;
}

// The text drawn on the same line right after the one that starts so.
QString Seguinte(const Pagina &pagina, const QString &inicio)
{
    // The i + 1 < size test keeps the unsigned index from wrapping on an empty page. It also makes
    // sure a next entry exists. "Next" means next in record order.
    for (size_t i = 0; i + 1 < pagina.size(); ++i)
        if (pagina[i].texto.startsWith(inicio))
            return pagina[i + 1].texto;
    // Returned when no text matches, or when the only match is the last text on the page.
    return QStringLiteral("<none>");
}

// Flattens all pages into one list, in record order, for tests that only ask whether a text
// appears anywhere.
QStringList TodosTextos(const std::vector<Pagina> &paginas)
{
    QStringList r;
    for (const Pagina &p : paginas)
        for (const Texto &t : p)
            r << t.texto;
    return r;
}

// Three items on loadings 33 and 34: two at address A01 (order 100), one at
// B02 (order 101).
const char *kTresItens =
    "select * from (values (2::numeric, 'CX', 'ARROZ', 'CX12', 1, 'R1', 'A01', 100), "
    "(3::numeric, 'CX', 'FEIJAO', 'CX12', 2, '', 'A01', 100), (4::numeric, 'UN', 'SAL', 'UN', 3, 'R3', 'B02', 101)) "
    "as t(qtde, proun, prodes, embalagem, procod, proref, estend, pvcod)";

// Each test gets a fresh database and session, so data changed in one test does not reach another.
class MapasSeparacaoImpressao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Seeds the shared base data of DadosMapa before the rows below, which refer to it.
        kv::test::CriaNotasMapa(db, 0, 3);
        // Loading 33 gets a note and two status rows with times, which map 10 prints. Order 101
        // goes on loading 34. conf starts with fractional quantities off ('N').
        db.exec("insert into par (parcod, pardes) values (30, 'MOTORISTA');"
                "insert into vei (veicod, veides, veimotcod, veiplaca) values (4, 'TRUCK', 30, 'ABC1234');"
                "insert into car (carcod, carempparcod, carveicod, carobs) values (33, 1, 4, 'levar lona'), "
                "(34, 1, 4, '');"
                "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values "
                "(33, 1, 'MT', '2026-12-01 08:00:00'), (33, 1, 'MP', '2026-12-01 09:30:00');"
                "insert into pv (pvcod, pvempparcod, pvparcod, pvcliparcod, pvopnfcod, pvsta, pvcarcod) "
                "values (101, 1, 20, 7, 5, 'MT', 34);"
                "update pv set pvobsmap = 'fragil' where pvcod = 100;"
                "update pv set pvobsmap = 'entregar cedo' where pvcod = 101;"
                "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtdeatecar) "
                "values (100, 1, 1, 1, 2), (101, 1, 2, 2, 4);"
                "insert into conf (confempparcod, conf_usa_qtde_frac) values (1, 'N')");
        // Defaults to a map by loadings 33 and 34 with no order list; the items come from
        // kTresItens.
        CarregamentosMapa = QStringLiteral("33,34");
        PedidosMapa.clear();
        SQLMapa = QString::fromLatin1(kTresItens);
    }

    // A new TDMMapa is built on every call, so repeated prints in one test share no component
    // state.
    std::vector<Pagina> Imprime(int mapa)
    {
        kv::CanvasGravacao canvas(2.54);
        TDMMapa dm;
        dm.ComponenteMapa(mapa)->Executa(canvas);
        return PaginasMapa(canvas.Registro);
    }

    // db is declared before sessao, so it is constructed first; sessao takes it in its
    // initializer.
    kv::test::TestDatabase db;
    kv::test::SessaoMapa sessao{db};
};

TEST_F(MapasSeparacaoImpressao, Map5HeaderAndPageChangeAtTwentySevenCentimetres)
{
    // Only loading 33, with 120 generated items, so the map has to break onto further pages.
    CarregamentosMapa = QStringLiteral("33");
    SQLMapa = QStringLiteral("select g::numeric as qtde, 'CX' as proun, 'PROD ' || g as prodes, 'CX12' as embalagem, "
                             "g as procod from generate_series(1, 120) g");
    const auto paginas = Imprime(5);
    ASSERT_GE(paginas.size(), 2u);
    const Pagina &p1 = paginas[0];
    const Texto *empresa = Procura(p1, "EMPRESA");
    ASSERT_TRUE(empresa);
    EXPECT_EQ(empresa->texto, QString("EMPRESA").leftJustified(52));
    EXPECT_DOUBLE_EQ(empresa->x, 0.7);
    const Texto *pagina = Procura(p1, "Pagina: ");
    EXPECT_EQ(pagina->texto, QString("Pagina: 0001").leftJustified(15));
    EXPECT_DOUBLE_EQ(pagina->x, 17.8);
    const Texto *titulo = Procura(p1, "Mapa de separacao");
    EXPECT_EQ(titulo->texto, QString("Mapa de separacao - Carregamento: 33").leftJustified(43));
    EXPECT_EQ(titulo->fonte, "Verdana 10 B");
    const QString hoje = db.scalar("select to_char(now(), 'DD/MM/YYYY')");
    const Texto *emissao = Procura(p1, "Emissao:");
    // The date comes from the server's now(), so the expected text follows the day the test runs.
    EXPECT_EQ(emissao->texto, QString("Emissao:" + hoje).leftJustified(21) + "Usuario:" + "   KELVORA");
    EXPECT_DOUBLE_EQ(emissao->x, 13.2);
    EXPECT_DOUBLE_EQ(emissao->y, titulo->y);

    int itens = 0;
    for (size_t n = 0; n < paginas.size(); ++n) {
        SCOPED_TRACE(n);
        // The page number is padded to four digits with zeros: n = 0 expects "Pagina: 0001".
        EXPECT_TRUE(Procura(paginas[n], QString("Pagina: %1").arg(n + 1, 4, 10, QChar(u'0'))));
        EXPECT_TRUE(Procura(paginas[n], "Produto", 2.9));  // the column titles repeat
        for (const Texto &t : paginas[n]) {
            EXPECT_LT(t.y, 27.0) << t.texto.toStdString();
            // Item texts sit at x 19; the column title "Codigo..." at the same x is excluded. The
            // bool adds 0 or 1.
            itens += t.x == 19 && !t.texto.startsWith("Codigo");
        }
    }
    EXPECT_EQ(itens, 120);
    // The item total appears on the last page only, at x 0.3, as 120 padded to four digits.
    EXPECT_TRUE(Procura(paginas.back(), QString("Qtde de Itens:  0120").leftJustified(20), 0.3));
}

TEST_F(MapasSeparacaoImpressao, AMapByOrdersListsTheOrders)
{
    // Clearing the loadings and listing orders 100 and 101 switches every map to the order form.
    CarregamentosMapa.clear();
    PedidosMapa = QStringLiteral("100,101");
    for (int mapa : {5, 6, 7, 8, 10}) {
        SCOPED_TRACE(mapa);
        const QStringList textos = TodosTextos(Imprime(mapa));
        // Map 6 prints its title in capitals with accents; the other maps do not.
        const QString titulo = mapa == 6 ? QStringLiteral("MAPA DE SEPARAÇÃO") : QStringLiteral("Mapa de separacao");
        EXPECT_TRUE(textos.contains(titulo.leftJustified(43)));
        EXPECT_TRUE(textos.contains("Pedidos: 100,101"));
        // Map 5 is left out of the route check.
        if (mapa != 5)
            EXPECT_TRUE(textos.contains(QString("Rota(s)/Localidade(s): ").leftJustified(52)));
    }
}

TEST_F(MapasSeparacaoImpressao, GroupedMapsSubtotalsTotalsAndOrderNotes)
{
    // One row per grouped map: the expected subtotal lines in print order, the x of the total
    // "3,00", and whether order and delivery counts are printed.
    struct Caso {
        int mapa;
        QStringList subtotais;
        double xValor;
        bool pedidos;  // prints the order and delivery counts
    };
    // Address A01 holds 2 items with quantities 2 + 3 = 5, and B02 holds 1 item with 4. Together
    // they give the 3 items and 9 volumes expected in the totals. Map 8 groups by order; orders
    // 100 and 101 hold the same items as A01 and B02.
    const Caso casos[] = {
        {6, {"2 iten(s) do endereço - 5 volume(s) ", "1 iten(s) do endereço - 4 volume(s) "}, 7, true},
        {7, {"2 iten(s) do endereço - 5 volume(s) ", "1 iten(s) do endereço - 4 volume(s) "}, 5, false},
        {8, {"2 iten(s) do pedido - 5 volume(s) ", "1 iten(s) do pedido - 4 volume(s) "}, 5, true},
        {10, {"2 iten(s) do endereço - 5 volume(s) ", "1 iten(s) do endereço - 4 volume(s) "}, 6.4, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.mapa);
        const auto paginas = Imprime(caso.mapa);
        ASSERT_EQ(paginas.size(), 1u);
        const Pagina &p = paginas[0];
        QStringList subtotais;
        for (const Texto &t : p)
            if (t.texto.contains(" iten(s) do "))
                subtotais << t.texto;
        EXPECT_EQ(subtotais, caso.subtotais);
        // The label and the value are separate texts, so the value is read as the text recorded
        // right after the label.
        EXPECT_EQ(Seguinte(p, "Itens na carga:  "), QString("3,00").leftJustified(50));
        EXPECT_DOUBLE_EQ(Procura(p, "3,00 ")->x, caso.xValor);
        EXPECT_EQ(Seguinte(p, "Volumes na carga:  "), QString("9,00").leftJustified(50));
        EXPECT_EQ(Seguinte(p, "Peso Bruto na carga:  "), QString("9,00 Kg.").leftJustified(50));
        EXPECT_EQ(Seguinte(p, "Qtde Pedidos:  "), caso.pedidos ? QString("2").leftJustified(50) : "<none>");
        EXPECT_EQ(Seguinte(p, "Qtde Entregas:  "), caso.pedidos ? QString("2").leftJustified(50) : "<none>");
        EXPECT_TRUE(Procura(p, "Obs pedido 100 :fragil"));
        EXPECT_TRUE(Procura(p, "Obs pedido 101 :entregar cedo"));
        // Map 7 draws the order list as its own text, padded to 200 characters; the other maps
        // draw it in the same text as the label.
        if (caso.mapa == 7)
            EXPECT_EQ(Seguinte(p, "Pedidos constantes"), QString(" 100, 101").leftJustified(200));
        else
            EXPECT_TRUE(Procura(p, "Pedidos constantes nessa carga:  100, 101"));
        EXPECT_TRUE(Procura(p, QString("Veiculo: 4 - TRUCK").leftJustified(52)));
        EXPECT_TRUE(Procura(p, QString("Motorista : 30 - MOTORISTA").leftJustified(52)));
        EXPECT_TRUE(Procura(p, "1 - ROTA NORTE/3 - CENTRO"));
        // Only map 10 prints the two status times seeded for loading 33 and the loading's note.
        if (caso.mapa == 10) {
            EXPECT_TRUE(Procura(p, "Data/hora Montagem:   01/12/2026 08:00:00", 0.7));
            EXPECT_TRUE(Procura(p, "Data/hora Mapeamento: 01/12/2026 09:30:00", 0.7));
            EXPECT_EQ(Seguinte(p, "Observação: "), QString("levar lona").leftJustified(250));
        }
        if (caso.mapa == 6)
            EXPECT_TRUE(Procura(p, "Ass. Estoquista", 6));
    }
}

// Orders are numbered per company: the heading of order 100 in map 8 names
// this company's customer, not that of another company's order 100 (stored
// ahead of it).
TEST_F(MapasSeparacaoImpressao, TheOrderHeadingIsTheCompanysOwnOrder)
{
    // Company 2 gets its own order 100, with customer 8. The no-op update writes a new row version
    // for company 1's order 100, which places it after company 2's row in PostgreSQL storage.
    db.exec("insert into par (parcod, pardes) values (8, 'CLIENTE DA FILIAL');"
            "insert into pv (pvcod, pvempparcod, pvparcod, pvcliparcod, pvopnfcod, pvsta) values (100, 2, 20, 8, 5, 'MT');"
            "update pv set pvobsmap = pvobsmap where pvcod = 100 and pvempparcod = 1");
    const Pagina p = Imprime(8).front();
    // Customer 7 is the one the fixture data gives company 1's order 100.
    EXPECT_EQ(Seguinte(p, "Cliente: "), QString("CLIENTE UM - 7").leftJustified(12));
}

// A map by orders lists the vehicles of this company's orders only: another
// company's order 100, on its own loading with another vehicle, adds no line.
TEST_F(MapasSeparacaoImpressao, AMapByOrdersListsOnlyTheCompanysVehicles)
{
    // Company 2's order 100 goes on loading 35, which carries vehicle 5.
    db.exec("insert into vei (veicod, veides, veimotcod, veiplaca) values (5, 'VAN', 30, 'XYZ9876');"
            "insert into car (carcod, carempparcod, carveicod) values (35, 2, 5);"
            "insert into pv (pvcod, pvempparcod, pvparcod, pvcliparcod, pvopnfcod, pvsta, pvcarcod) "
            "values (100, 2, 20, 7, 5, 'MT', 35)");
    CarregamentosMapa.clear();
    PedidosMapa = QStringLiteral("100");
    for (const int mapa : {6, 7, 8, 10}) {
        SCOPED_TRACE(mapa);
        // Only the vehicle lines are kept; exactly one, vehicle 4, is expected for each map.
        const QStringList veiculos = TodosTextos(Imprime(mapa)).filter(QRegularExpression("^Veiculo: "));
        EXPECT_EQ(veiculos, QStringList{QString("Veiculo: 4 - TRUCK").leftJustified(52)});
    }
}

TEST_F(MapasSeparacaoImpressao, AnEmptyItemSetStillPrintsHeadingSubtotalAndZeroTotals)
{
    // Appending " where false" keeps the columns of kTresItens but returns no rows.
    SQLMapa = QString::fromLatin1(kTresItens) + " where false";
    for (int mapa : {6, 7, 8, 10}) {
        SCOPED_TRACE(mapa);
        const auto paginas = Imprime(mapa);
        ASSERT_EQ(paginas.size(), 1u);
        const Pagina &p = paginas[0];
        EXPECT_TRUE(Procura(p, "Pagina: 0001"));
        // With no rows, map 8 shows order "0" and the other maps show a blank address 12
        // characters wide.
        if (mapa == 8)
            EXPECT_EQ(Seguinte(p, "Pedido: "), QString("0").leftJustified(12));
        else
            EXPECT_EQ(Seguinte(p, "Endereçamento:"), QString(12, u' '));
        EXPECT_TRUE(Procura(p, mapa == 8 ? "0 iten(s) do pedido - 0 volume(s) " : "0 iten(s) do endereço - 0 volume(s) "));
        EXPECT_EQ(Seguinte(p, "Itens na carga:  "), QString("0,00").leftJustified(50));
        EXPECT_EQ(Seguinte(p, "Volumes na carga:  "), QString("0,00").leftJustified(50));
    }
}

TEST_F(MapasSeparacaoImpressao, AFractionalCompanyShowsQuantitiesWithDecimals)
{
    // The company switches to fractional quantities; the item's quantity is 2.5.
    db.exec("update conf set conf_usa_qtde_frac = 'S'");
    SQLMapa = "select 2.5::numeric as qtde, 'KG' as proun, 'QUEIJO' as prodes, 1 as procod, '' as proref, "
              "'A01' as estend, 100 as pvcod";
    const Pagina p = Imprime(8).front();
    // Map 8 follows the setting: the quantity is printed with two decimals, and the subtotal as
    // 2,5.
    EXPECT_TRUE(Procura(p, QString("2,50").leftJustified(12), 0.7));
    EXPECT_TRUE(Procura(p, "1 iten(s) do pedido - 2,5 volume(s) "));
    // Map 7 ignores the setting: 2,5 to the even unit.
    EXPECT_TRUE(Procura(Imprime(7).front(), QString("2").leftJustified(12), 0.7));
}

TEST_F(MapasSeparacaoImpressao, ACodeListThatIsNotNumbersIsRefused)
{
    // A loading list holding SQL text has to be rejected before any query runs.
    CarregamentosMapa = QStringLiteral("33) or (1=1");
    // If Imprime returns, FAIL() records the failure and leaves the test. Only an exception
    // carrying "Código inválido" passes.
    try {
        Imprime(10);
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("Código inválido"), -1) << e.what();
    }
}

} // namespace
