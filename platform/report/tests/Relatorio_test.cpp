// Laying reports out: which bands and texts land on which page, page
// numbering across a chain, groups, memos and the limits of the encoders.
#include "platform/report/CodigoBarras.h"
#include "platform/report/Relatorio.h"
#include "platform/report/tests/ExemploRelatorio.h"
#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The types of a page's bands, in the order they were placed.
std::vector<TipoBanda> tipos(const PaginaRel &p)
{
    std::vector<TipoBanda> r;
    for (const BandaPagina &b : p.bandas)
        r.push_back(b.tipo);
    return r;
}

// Counts the page's bands of one type; each comparison adds 1 or 0.
size_t conta(const PaginaRel &p, TipoBanda tipo)
{
    size_t n = 0;
    for (const BandaPagina &b : p.bandas)
        n += b.tipo == tipo;
    return n;
}

// A report of `linhas` detail rows of 100 points on a 400-point page.
struct Curto {
    Relatorio rel;
    // The zero-based row last passed to AoRegistro, which the detail's handler reads.
    int registro = 0;
    // Rows of 100 points and a 20-point footer: the chain test expects 5 rows to take two pages
    // and 2 rows to take one.
    explicit Curto(int linhas, const QString &nome)
    {
        rel.pagina = QSizeF(300, 400);
        rel.registros = linhas;
        // Called with each row's index before that row's bands print.
        rel.AoRegistro = [this](int r) { registro = r; };
        BandaRel &d = rel.Banda(TipoBanda::Detalhe, 100);
        // An empty text named "t", filled in for each row by AntesImprimir.
        d.Texto(QRectF(0, 0, 200, 12), QString()).nome = QStringLiteral("t");
        // nome is captured by copy, so a report named "b" prints "b1" for its row 0.
        d.AntesImprimir = [this, nome](BandaRel &b) {
            b.Elemento(QStringLiteral("t")).texto = nome + QString::number(registro + 1);
        };
        BandaRel &r = rel.Banda(TipoBanda::RodapePagina, 20);
        // contadorPaginas marks a text whose page placeholders are filled in once the total is
        // known.
        r.Texto(QRectF(0, 0, 200, 12), QStringLiteral("%PAGINA%/%PAGINAS%")).contadorPaginas = true;
    }
};

} // namespace

TEST(Relatorio, SampleRunsOverTwoPagesWithEveryBandWhereItBelongs)
{
    test::ExemploRelatorio exemplo;
    // Prepara lays out the whole report into pages.
    const std::vector<PaginaRel> paginas = Prepara(exemplo.rel);
    ASSERT_EQ(paginas.size(), 2u);

    const QStringList p1 = paginas[0].Textos();
    const QStringList p2 = paginas[1].Textos();
    // Page header on both pages, title only on the first, column headers on both.
    EXPECT_EQ(p1.first(), "EMPRESA EXEMPLO LTDA");
    EXPECT_EQ(p2.first(), "EMPRESA EXEMPLO LTDA");
    EXPECT_EQ(p1.count("Relatório de Exemplo"), 1);
    EXPECT_EQ(p2.count("Relatório de Exemplo"), 0);
    EXPECT_EQ(conta(paginas[0], TipoBanda::CabecalhoColunas), 1u);
    EXPECT_EQ(conta(paginas[1], TipoBanda::CabecalhoColunas), 1u);

    // Every row exactly once, in order, the break wherever the first page
    // was full; the sub-detail, summary and footer close the document.
    const size_t naPrimeira = conta(paginas[0], TipoBanda::Detalhe);
    // More than half of the 60 rows fit on the first page.
    EXPECT_GT(naPrimeira, 30u);
    EXPECT_EQ(naPrimeira + conta(paginas[1], TipoBanda::Detalhe), 60u);
    EXPECT_TRUE(p1.contains("Produto 1"));
    // Rows are numbered from 1, so row naPrimeira + 1 is the first one after the break.
    EXPECT_TRUE(p2.contains(QStringLiteral("Produto %1").arg(naPrimeira + 1)));
    EXPECT_FALSE(p1.contains(QStringLiteral("Produto %1").arg(naPrimeira + 1)));
    EXPECT_EQ(tipos(paginas[1]).back(), TipoBanda::RodapePagina);
    // From the last row's code onwards: the row, three sub-detail lines, the summary and the
    // footer.
    const QStringList fim = p2.mid(p2.indexOf("0060"));
    EXPECT_EQ(fim, (QStringList{"0060", "Produto 60", "Observação 1", "Observação 2", "Observação 3",
                                "Total de itens: 60", "Página 2 de 2"}));
    EXPECT_EQ(p1.last(), "Página 1 de 2");

    // The footer sits at the bottom margin, whatever the content above.
    const BandaPagina rodape = paginas[0].bandas.back();
    // The footer's bottom edge is the page height in points, taken from Mm(297), less 28, whatever
    // the page holds above it.
    EXPECT_DOUBLE_EQ(rodape.topo + rodape.altura, Mm(297) - 28);
    // No detail band runs into the footer.
    for (const BandaPagina &b : paginas[0].bandas) {
        if (b.tipo == TipoBanda::Detalhe) {
            EXPECT_LE(b.topo + b.altura, rodape.topo);
        }
    }
}

// Report a has 5 rows and b has 2, and proximo runs b after a. With reiniciaNumeracao set, b
// counts its own single page; without it, all three pages are counted as one job.
TEST(Relatorio, ChainedReportsNumberTheirPagesAsOneJobOrEachOnItsOwn)
{
    Curto a(5, "a"), b(2, "b");
    a.rel.proximo = &b.rel;
    struct Caso {
        bool reinicia;
        std::vector<QString> rodapes;
    } casos[] = {
        {true, {"1/2", "2/2", "1/1"}},
        {false, {"1/3", "2/3", "3/3"}},
    };
    for (const Caso &c : casos) {
        // The flag is changed between runs of the same chain; Prepara is called again each time.
        b.rel.reiniciaNumeracao = c.reinicia;
        const std::vector<PaginaRel> paginas = Prepara(a.rel);
        ASSERT_EQ(paginas.size(), 3u);
        for (size_t i = 0; i < paginas.size(); ++i) {
            EXPECT_EQ(paginas[i].Textos().last(), c.rodapes[i]) << i;
        }
        // A chained report starts on a page of its own.
        EXPECT_EQ(paginas[2].Textos().first(), "b1");
        // documento is the report's position in the chain: 0 for a, 1 for b.
        EXPECT_EQ(paginas[2].documento, 1);
    }
}

// The keys A A B B B C give three groups. Each key change closes the open group with its footer
// before the next header; the last row closes the last group.
TEST(Relatorio, GroupsOpenAndCloseAtEachChangeOfKey)
{
    Relatorio rel;
    const QStringList chaves{"A", "A", "B", "B", "B", "C"};
    int r = 0;
    rel.registros = int(chaves.size());
    rel.AoRegistro = [&](int i) { r = i; };
    BandaRel &cab = rel.Banda(TipoBanda::CabecalhoGrupo, 10);
    // Captures r by reference, so the key is the current row's key.
    cab.ChaveGrupo = [&] { return chaves[r]; };
    cab.Texto(QRectF(0, 0, 100, 10), QString()).nome = "g";
    cab.AntesImprimir = [&](BandaRel &b) { b.Elemento("g").texto = "grupo " + chaves[r]; };
    BandaRel &det = rel.Banda(TipoBanda::Detalhe, 10);
    det.Texto(QRectF(0, 0, 100, 10), QString()).nome = "d";
    det.AntesImprimir = [&](BandaRel &b) { b.Elemento("d").texto = QString::number(r); };
    int fechados = 0;
    BandaRel &rod = rel.Banda(TipoBanda::RodapeGrupo, 10);
    rod.Texto(QRectF(0, 0, 100, 10), QString()).nome = "f";
    // fechados counts the footers printed, so the third group ends with "fim 3".
    rod.AntesImprimir = [&](BandaRel &b) { b.Elemento("f").texto = "fim " + QString::number(++fechados); };

    const std::vector<PaginaRel> paginas = Prepara(rel);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_EQ(paginas[0].Textos(), (QStringList{"grupo A", "0", "1", "fim 1", "grupo B", "2", "3", "4", "fim 2",
                                                "grupo C", "5", "fim 3"}));
}

// The handler hides odd rows and sets the height to 10 + 10r. Rows 0 and 2 print at heights 10 and
// 30, and row 2's top is 10 because hidden row 1 takes no space.
TEST(Relatorio, HandlersHideBandsAndChangeTheirHeight)
{
    Relatorio rel;
    int r = 0;
    rel.registros = 4;
    rel.AoRegistro = [&](int i) { r = i; };
    BandaRel &det = rel.Banda(TipoBanda::Detalhe, 10);
    det.Texto(QRectF(0, 0, 100, 10), "x");
    det.AntesImprimir = [&](BandaRel &b) {
        b.visivel = r % 2 == 0;
        b.altura = 10 + r * 10;
    };
    const std::vector<PaginaRel> paginas = Prepara(rel);
    ASSERT_EQ(paginas[0].bandas.size(), 2u);
    EXPECT_DOUBLE_EQ(paginas[0].bandas[0].altura, 10);
    EXPECT_DOUBLE_EQ(paginas[0].bandas[1].altura, 30);
    EXPECT_DOUBLE_EQ(paginas[0].bandas[1].topo, 10);
}

// The detail's new-page request is ignored because the page holds only its header. The summary's
// request opens page 2, and that page repeats the header.
TEST(Relatorio, BandAskingForANewPageStartsOneUnlessThePageHoldsOnlyHeaders)
{
    Relatorio rel;
    rel.Banda(TipoBanda::CabecalhoPagina, 10);
    BandaRel &det = rel.Banda(TipoBanda::Detalhe, 10);
    det.novaPaginaAntes = true;
    BandaRel &resumo = rel.Banda(TipoBanda::Resumo, 10);
    resumo.novaPaginaAntes = true;
    const std::vector<PaginaRel> paginas = Prepara(rel);
    // The detail is the first band under the header: no empty page before it.
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(conta(paginas[0], TipoBanda::Detalhe), 1u);
    EXPECT_EQ(conta(paginas[1], TipoBanda::Resumo), 1u);
    EXPECT_EQ(conta(paginas[1], TipoBanda::CabecalhoPagina), 1u);
}

TEST(Relatorio, MemosPrintWholeLinesOnlyOrGrowTheirBand)
{
    ElementoRel memo;
    memo.tipo = TipoElemento::Memo;
    memo.texto = QStringLiteral("linha um\nlinha dois\nlinha três\nlinha quatro");
    // AlturaLinha is the height of one line in the memo's font.
    const double linha = AlturaLinha(memo);
    // Room for 2.6 lines.
    memo.area = QRectF(0, 0, 200, linha * 2.6);

    Relatorio fixo;
    // With a fixed band, only the two whole lines print; the partial third line is dropped.
    fixo.Banda(TipoBanda::Detalhe, 40).Adiciona(memo);
    const std::vector<PaginaRel> p1 = Prepara(fixo);
    EXPECT_EQ(p1[0].Textos(), (QStringList{"linha um", "linha dois"}));

    Relatorio ajusta;
    // With ajustaAltura, the band declared as 5 points grows to hold all four lines.
    memo.ajustaAltura = true;
    ajusta.Banda(TipoBanda::Detalhe, 5).Adiciona(memo);
    const std::vector<PaginaRel> p2 = Prepara(ajusta);
    EXPECT_EQ(p2[0].Textos().size(), 4);
    EXPECT_NEAR(p2[0].bandas[0].altura, 4 * linha, 1e-6);
}

// The width is that of "aa bb ". The first line drops its trailing blank, and the 40-letter word
// is split into pieces that join back into the whole word, each piece fitting the width.
TEST(Relatorio, MemoWrapsAtBlanksAndCutsWordsWiderThanItself)
{
    ElementoRel memo;
    memo.tipo = TipoElemento::Memo;
    memo.texto = QStringLiteral("aa bb ") + QString(40, u'x');
    const double largura = LarguraTexto(memo, QStringLiteral("aa bb "));
    const QStringList linhas = QuebraLinhas(memo, largura);
    ASSERT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas[0], "aa bb");
    EXPECT_EQ(linhas.mid(1).join(QString()), QString(40, u'x'));
    for (const QString &l : linhas)
        EXPECT_LE(LarguraTexto(memo, l), largura);
}

// A 500-point band on a 200-point page is placed once per page: 2 rows give 2 pages, rather than
// layout opening pages for ever looking for room.
TEST(Relatorio, BandTallerThanThePagePrintsOnceInsteadOfOpeningPagesForEver)
{
    Relatorio rel;
    rel.pagina = QSizeF(200, 200);
    rel.registros = 2;
    rel.Banda(TipoBanda::Detalhe, 500).Texto(QRectF(0, 0, 100, 10), "alto");
    EXPECT_EQ(Prepara(rel).size(), 2u);
}

TEST(CodigoBarras, DataTheSymbologyCannotCarryIsRefusedWithItsReason)
{
    struct Caso {
        Simbologia s;
        QString dados;
    } invalidos[] = {
        {Simbologia::Code128C, "123"},            // odd count
        {Simbologia::Code128C, "12AB"},           // letters
        {Simbologia::EAN13, "7891234567890"},     // wrong check digit
        {Simbologia::Code128, QString()},         // nothing to encode
        {Simbologia::Code128, QString(5000, u'1')},
    };
    for (const Caso &c : invalidos)
        EXPECT_THROW(BarrasCodigo(c.s, c.dados), BaseException) << c.dados.left(20).toStdString();
    EXPECT_FALSE(BarrasCodigo(Simbologia::EAN13, "7891234567895").empty());
    // 5000 letters are more than a QR code is allowed to carry here.
    EXPECT_THROW(ModulosQRCode(QString(5000, u'a')), BaseException);
}
