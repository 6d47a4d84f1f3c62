// The landscape DANFE: what it prints differently from the portrait one,
// read from the layout model (texts, band and frame heights, positions) and
// from the PDF with its barcodes.
#include "dfe/nfe/danfe/TfrlDANFeRLPaisagem.h"

#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/nfe/danfe/tests/ApoioDANFe.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using danfeteste::preencherNota;
using kv::Px;

namespace {

struct LeiautePaisagem : danfeteste::Leiaute<TfrlDANFeRLPaisagem> {
    explicit LeiautePaisagem(int itens = 2) : Leiaute(itens) { danfe.SetTipoDANFE(tiPaisagem); }
};

QString textosPagina(const std::vector<kv::PaginaRel> &paginas, int pagina)
{
    return paginas[size_t(pagina)].Textos().join(QLatin1Char('\n'));
}

// The placed element of the page with that name or text.
const kv::ItemPagina *item(const kv::PaginaRel &pagina, const QString &nomeOuTexto)
{
    for (const kv::ItemPagina &i : pagina.itens)
        if (i.elemento.nome == nomeOuTexto || i.elemento.texto == nomeOuTexto)
            return &i;
    return nullptr;
}

// The text of a named element of the first item row of the page.
QString celula(const kv::PaginaRel &pagina, const QString &nome)
{
    const kv::ItemPagina *i = item(pagina, nome);
    return i ? i->linhas.join(QLatin1Char(' ')) : QStringLiteral("<sem %1>").arg(nome);
}

// The note's one item of 2 x 50,00 with 10,00 off.
void descontoDeDez(TNFe &n)
{
    n.det[0]->prod.vDesc = nfeteste::d("10");
    n.total.ICMSTot.vDesc = nfeteste::d("10");
}

} // namespace

TEST(PaisagemLeiaute, SeriesWithoutZerosOnALandscapeSheet)
{
    LeiautePaisagem l;
    l.nota.procNFe.cStat = 100;
    const auto paginas = l.prepara();
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_GT(paginas[0].tamanho.width(), paginas[0].tamanho.height());
    const QString texto = textosPagina(paginas, 0);
    EXPECT_TRUE(texto.split('\n').contains("SÉRIE 1")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("SÉRIE 001"));
    EXPECT_TRUE(texto.contains("FL. 1/1"));
    EXPECT_TRUE(texto.contains("www.nfe.fazenda.gov.br/portal ou no site da Sefaz autorizadora"));
    EXPECT_FALSE(texto.contains("ou no site da Sefaz Autorizadora"));
    EXPECT_TRUE(texto.contains("VALOR DO ICMS SUBSTITUIÇÃO"));
    EXPECT_TRUE(texto.contains("OUTRAS DESPESAS ACESSÓRIAS"));
}

// The header's boxes, the key's barcode and the tax block's dividers lie
// where the landscape sheet puts them, not where a stretched portrait would.
TEST(PaisagemLeiaute, HeaderBoxesAndTaxDividersInTheirOwnPlaces)
{
    struct Caso {
        double tributos;
        // The captions of the tax block's first row and the left of each
        // (3 px right of its divider), in the band's design.
        QList<std::pair<const char *, double>> legendas;
    };
    const Caso casos[] = {
        {12.5, {{"VALOR DO ICMS", 185}, {"BASE CÁLC. ICMS SUBSTITUIÇÃO", 337}, {"VALOR DO ICMS SUBSTITUIÇÃO", 489},
                {"VALOR APROXIMADO DOS TRIBUTOS", 641}, {"VALOR TOTAL DOS PRODUTOS", 793}}},
        {0, {{"VALOR DO ICMS", 223}, {"BASE CÁLC. ICMS SUBSTITUIÇÃO", 413}, {"VALOR DO ICMS SUBSTITUIÇÃO", 603},
             {"VALOR TOTAL DOS PRODUTOS", 793}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tributos);
        LeiautePaisagem l;
        l.nota.total.ICMSTot.vTotTrib = kv::DecimalFixo::deDouble(c.tributos);
        const auto paginas = l.prepara();
        const kv::PaginaRel &p = paginas[0];
        const double k = l.forma.LarguraBandas() / 998;
        // A design x of the band on page 1, beside the stub's panels.
        auto x = [&](double design) { return l.forma.RLNFe.margens.left() + Px(73 + design * k); };

        ASSERT_TRUE(item(p, "rliCentro") && item(p, "rliChave"));
        EXPECT_NEAR(item(p, "rliCentro")->area.left(), x(476), 0.01);
        EXPECT_NEAR(item(p, "rliChave")->area.left(), x(639), 0.01);
        EXPECT_NEAR(item(p, "rliChave")->area.right(), x(998), 0.01);
        // The barcode keeps its modules' width around the centre of its
        // 132 x 35 place at 750, 3.
        const QRectF barras = item(p, "rlbCodigoBarras")->area;
        EXPECT_NEAR(barras.center().x(), x(750 + 66), 0.5);
        EXPECT_NEAR(barras.height(), Px(35), 0.01);
        const kv::ItemPagina *iest = item(p, "INSCRIÇÃO ESTADUAL DO SUBST. TRIB.");
        const kv::ItemPagina *cnpj = item(p, "CNPJ");
        ASSERT_TRUE(iest && cnpj);
        EXPECT_NEAR(iest->area.left(), x(335), 0.01);
        EXPECT_NEAR(cnpj->area.left(), x(667), 0.01);

        for (const auto &[legenda, esquerda] : c.legendas) {
            SCOPED_TRACE(legenda);
            const kv::ItemPagina *i = item(p, QString::fromUtf8(legenda));
            ASSERT_TRUE(i);
            EXPECT_NEAR(i->area.left(), x(esquerda), 0.01);
        }
        EXPECT_EQ(item(p, "VALOR APROXIMADO DOS TRIBUTOS") != nullptr, c.tributos > 0);
    }
}

// The landscape sheet has one place for the logo and the issuer's texts:
// the logo's size, stacking and indents of the portrait are not read, and an
// expanded logo is 450 px wide whatever size is set.
TEST(PaisagemLeiaute, LogoInItsOnePlaceWhateverThePortraitSettings)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("logo.png");
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::gray);
    ASSERT_TRUE(imagem.save(arquivo));
    for (const bool expandido : {false, true}) {
        SCOPED_TRACE(expandido);
        LeiautePaisagem l;
        l.danfe.Logo = arquivo;
        l.danfe.TamanhoLogoWidth = 60;
        l.danfe.TamanhoLogoHeight = 30;
        l.danfe.LogoemCima = true;
        l.danfe.RecuoLogo = 20;
        l.danfe.RecuoEmpresa = 10;
        l.danfe.ExpandeLogoMarca = expandido;
        l.prepara();
        const double k = l.forma.LarguraBandas() / 998;
        // Heights are not stretched across the page, widths are.
        auto area = [&](double x, double y, double w, double h) {
            return QRectF(Px(73 + x * k), Px(y), Px(w * k), Px(h));
        };
        kv::BandaRel &b = *l.forma.rlbEmitente;
        bool temNome = false;
        for (const kv::ElementoRel &e : b.elementos)
            temNome = temNome || e.nome == "rlmEmitente";
        EXPECT_EQ(temNome, !expandido);
        const QRectF logo = b.Elemento("rliLogo").area;
        if (expandido) {
            EXPECT_NEAR(logo.width(), Px(450 * k), 0.01);
            continue;
        }
        const QRectF esperado = area(8, 16, 89, 81);
        EXPECT_NEAR(logo.left(), esperado.left(), 0.01);
        EXPECT_NEAR(logo.top(), esperado.top(), 0.01);
        EXPECT_NEAR(logo.width(), esperado.width(), 0.01);
        EXPECT_NEAR(logo.height(), esperado.height(), 0.01);
        const QRectF nome = b.Elemento("rlmEmitente").area;
        EXPECT_NEAR(nome.width(), Px(342 * k), 0.01);
        EXPECT_GT(nome.left(), logo.right());
        EXPECT_NEAR(nome.top(), Px(14), 0.01);
        // One line of address: " CEP:" straight after the district.
        const QString endereco = b.Elemento("rlmEndereco").texto;
        EXPECT_TRUE(endereco.contains(" CEP:")) << endereco.toStdString();
        EXPECT_FALSE(endereco.contains(" - CEP:")) << endereco.toStdString();
    }
}

// The additional data: memos of the landscape's own size beside a turned
// "DADOS" / "ADICIONAIS" heading; boxes that grow with the text end 2 px
// under it and shorten the heading to "ADIC." inside them.
TEST(PaisagemLeiaute, AdditionalDataBesideATurnedHeading)
{
    for (const bool cresce : {false, true}) {
        SCOPED_TRACE(cresce);
        LeiautePaisagem l;
        l.danfe.ExpandirDadosAdicionaisAuto = cresce;
        QStringList linhas;
        for (int i = 0; i < (cresce ? 20 : 1); ++i)
            linhas << QStringLiteral("LINHA %1").arg(i + 1);
        l.nota.infAdic.infCpl = linhas.join('|');
        const auto paginas = l.prepara();
        const double k = l.forma.LarguraBandas() / 998;
        kv::BandaRel &b = *l.forma.rlbDadosAdicionais;
        const QRectF memo = b.Elemento("rlmDadosAdicionais").area, fisco = b.Elemento("rlmDadosFisco").area;
        EXPECT_NEAR(memo.width(), Px(683 * k), 0.01);
        EXPECT_NEAR(fisco.width(), Px(262 * k), 0.01);
        EXPECT_GT(fisco.left(), memo.right());
        const QRectF quadro = b.Elemento("rliDadosAdicionais").area;
        if (cresce)
            EXPECT_DOUBLE_EQ(quadro.bottom(), memo.bottom() + Px(2));
        else
            EXPECT_NEAR(memo.height(), Px(92), 0.01);
        EXPECT_TRUE(textosPagina(paginas, 0).contains(cresce ? "LINHA 20" : "LINHA 1"));

        // The heading's two turned columns, left of the boxes.
        const QString segunda = cresce ? "ADIC." : "ADICIONAIS";
        int titulos = 0;
        for (const kv::ElementoRel &e : b.elementos) {
            if (e.texto != "DADOS" && e.texto != segunda)
                continue;
            ++titulos;
            EXPECT_EQ(e.angulo, 90);
            EXPECT_LT(e.area.right(), quadro.left());
            EXPECT_NEAR(e.area.height(), quadro.height() - (cresce ? Px(4) : 0), 0.01);
            EXPECT_NEAR(e.area.top(), quadro.top() + (cresce ? Px(2) : 0), 0.01);
        }
        EXPECT_EQ(titulos, 2);
        EXPECT_FALSE(textosPagina(paginas, 0).contains("DADOS ADICIONAIS"));
    }
}

// The centre box's own sizes, and data fields that keep the component's
// size in Courier (the portrait takes a point off them).
TEST(PaisagemLeiaute, CentreBoxSizesAndCourierDataFields)
{
    double topoNumero[2] = {};
    for (const bool courier : {false, true}) {
        SCOPED_TRACE(courier);
        LeiautePaisagem l;
        TFonte &f = *l.danfe.Fonte();
        f.Nome = courier ? nfCourierNew : nfTimesNewRoman;
        f.TamanhoFonteDemaisCampos = 9;
        l.prepara();
        kv::BandaRel &b = *l.forma.rlbEmitente;
        EXPECT_EQ(b.Elemento("rllInscricaoEstadual").tamanho, 9);
        const kv::ElementoRel &numero = b.Elemento("rllNumNF1"), &serie = b.Elemento("rllSERIE1");
        EXPECT_EQ(numero.tamanho, courier ? 10 : 12);
        EXPECT_TRUE(numero.negrito);
        EXPECT_EQ(serie.tamanho, 12);
        EXPECT_FALSE(serie.negrito);
        topoNumero[courier] = numero.area.top();
        bool danfe16 = false;
        for (const kv::ElementoRel &e : b.elementos)
            danfe16 = danfe16 || (e.texto == "DANFE" && e.tamanho == 16 && e.negrito);
        EXPECT_TRUE(danfe16);
    }
    EXPECT_DOUBLE_EQ(topoNumero[1] - topoNumero[0], Px(1));
}

TEST(PaisagemLeiaute, DuplicatesFivePerRowUnderAShortOrLongHeading)
{
    struct Caso {
        int duplicatas;
        double quadro, banda;
        int impressas;
        const char *titulo;
    };
    for (const Caso &c : {Caso{5, 27, 28, 5, "DUPL"}, Caso{6, 39, 40, 6, "DUPLICATA"},
                          Caso{16, 27 + 12 * 2, 27 + 12 * 2 + 1, 15, "DUPLICATA"}}) {
        SCOPED_TRACE(c.duplicatas);
        LeiautePaisagem l;
        for (int i = 0; i < c.duplicatas; ++i) {
            TDupCollectionItem &d = *l.nota.cobr.dup.Add();
            d.nDup = QStringLiteral("DUP%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            d.dVenc = QDateTime(QDate(2024, 4, 15), QTime());
            d.vDup = nfeteste::d("10");
        }
        const auto paginas = l.prepara();
        kv::BandaRel &b = *l.forma.rlbFatura;
        EXPECT_DOUBLE_EQ(b.altura, Px(c.banda));
        const QRectF quadro = l.forma.rlbFatura->Elemento("rliFatura").area;
        EXPECT_NEAR(quadro.height(), Px(c.quadro), 1e-9);
        int divisores = 0;
        for (const kv::ElementoRel &e : b.elementos)
            if (e.nome == "rliFaturaDivisor") {
                ++divisores;
                EXPECT_DOUBLE_EQ(e.area.height(), quadro.height());
            }
        EXPECT_EQ(divisores, 4);
        // Five to a row: the sixth starts the second row under the first.
        if (c.duplicatas >= 6) {
            const QRectF primeiro = b.Elemento("rllFatNum1").area, sexto = b.Elemento("rllFatNum6").area;
            EXPECT_DOUBLE_EQ(sexto.left(), primeiro.left());
            EXPECT_DOUBLE_EQ(sexto.top() - primeiro.top(), Px(12));
        }
        const QString texto = textosPagina(paginas, 0);
        EXPECT_TRUE(texto.contains(QStringLiteral("DUP%1").arg(c.impressas, 2, 10, QLatin1Char('0'))));
        EXPECT_FALSE(texto.contains(QStringLiteral("DUP%1").arg(c.impressas + 1, 2, 10, QLatin1Char('0'))));
        EXPECT_TRUE(texto.split('\n').contains(c.titulo));
    }
}

TEST(PaisagemLeiaute, DiscountAsValuePercentageOrNetTotal)
{
    struct Caso {
        bool percentual, liquido;
        const char *total, *desconto;  // the row's two cells
        const char *legendaTotal, *legendaDesconto1, *legendaDesconto2;
        bool liquidoDepois;
    };
    const Caso casos[] = {
        {false, false, "100,00", "10,00", "TOTAL", "VALOR", "DESCONTO", false},
        // 10,00 off 2 x 50,00 is ten per cent; the percentage wins over the
        // net total, and the component remembers it.
        {true, true, "100,00", "10,00", "TOTAL", "PERC.(%)", "DESCONTO", false},
        {false, true, "10,00", "90,00", "DESCONTO", "VALOR", "LÍQUIDO", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.percentual << c.liquido);
        LeiautePaisagem l(1);
        descontoDeDez(l.nota);
        l.danfe.ImprimeDescPorPercentual = c.percentual;
        l.danfe.ImprimeTotalLiquido = c.liquido;
        const auto paginas = l.prepara();
        EXPECT_EQ(l.danfe.ImprimeTotalLiquido, c.liquidoDepois);
        EXPECT_EQ(celula(paginas[0], "txtValorTotal"), c.total);
        EXPECT_EQ(celula(paginas[0], "txtValorDesconto"), c.desconto);
        EXPECT_EQ(item(paginas[0], "lblValorTotal2")->elemento.texto, c.legendaTotal);
        EXPECT_EQ(item(paginas[0], "lblDesconto")->elemento.texto, c.legendaDesconto1);
        EXPECT_EQ(item(paginas[0], "lblDesconto2")->elemento.texto, c.legendaDesconto2);
    }
}

TEST(PaisagemLeiaute, EanColumnOnlyWhenAsked)
{
    for (const bool ean : {false, true}) {
        SCOPED_TRACE(ean);
        LeiautePaisagem l(1);
        l.nota.det[0]->prod.cEAN = QStringLiteral("7891234567895");
        l.danfe.SetExibeEAN(ean);
        const auto paginas = l.prepara();
        const kv::PaginaRel &p = paginas[0];
        EXPECT_EQ(item(p, "txtEAN") != nullptr, ean);
        EXPECT_EQ(item(p, "lblEAN") != nullptr, ean);
        // The product's own code, not the EAN, in the code column.
        EXPECT_EQ(celula(p, "txtCodigo"), "001");
        const QRectF codigo = item(p, "txtCodigo")->area, descricao = item(p, "txtDescricao")->area;
        if (ean) {
            const QRectF e = item(p, "txtEAN")->area;
            EXPECT_EQ(celula(p, "txtEAN"), "7891234567895");
            EXPECT_GT(e.left(), codigo.right());
            EXPECT_GT(descricao.left(), e.right());
        } else {
            EXPECT_LT(descricao.left() - codigo.right(), Px(6));
        }
        // The description ends 22 px before the left panel's edge either way.
        const double k = l.forma.LarguraBandas() / 998;
        EXPECT_NEAR(descricao.right(), l.forma.RLNFe.margens.left() + Px(73 + (363 - 22) * k), 0.01);
    }
}

TEST(PaisagemLeiaute, StubDownPageOneOnlyAndFullWidthHeaderAfter)
{
    LeiautePaisagem l(40);
    const auto paginas = l.prepara();
    ASSERT_GE(paginas.size(), 2u);
    EXPECT_TRUE(textosPagina(paginas, 0).contains("RECEBEMOS DE KELVORA"));
    EXPECT_TRUE(textosPagina(paginas, 0).contains("DATA DE RECEBIMENTO"));
    for (size_t p = 1; p < paginas.size(); ++p) {
        EXPECT_FALSE(textosPagina(paginas, int(p)).contains("RECEBEMOS DE"));
        EXPECT_TRUE(textosPagina(paginas, int(p)).contains("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"));
    }
    // The stub's panel turns its texts; the header box moves to the margin
    // and the key box reaches the right margin once it is gone.
    EXPECT_EQ(item(paginas[0], "rllRecebemosDe")->elemento.angulo, 90);
    const double margem = l.forma.RLNFe.margens.left();
    const kv::ItemPagina *emitente1 = item(paginas[0], "IDENTIFICAÇAO DO EMITENTE");
    const kv::ItemPagina *emitente2 = item(paginas[1], "IDENTIFICAÇAO DO EMITENTE");
    ASSERT_TRUE(emitente1 && emitente2);
    EXPECT_GT(emitente1->area.left(), margem + Px(70));
    EXPECT_LT(emitente2->area.left(), margem + Px(5));
    const double direita = l.forma.RLNFe.pagina.width() - l.forma.RLNFe.margens.right();
    const kv::ItemPagina *chave2 = item(paginas[1], "rllChave");
    EXPECT_NEAR(chave2->area.right(), direita - Px(3 * 1071.0 / 740), Px(3));
}

// From page 2 the stub's room goes to the boxes that reach the right edge
// and to the item table's description; the value columns and the key's
// barcode keep their width and follow.
TEST(PaisagemLeiaute, FromPageTwoTheStubsRoomWidensTheKeyBoxAndDescription)
{
    LeiautePaisagem l(40);
    const auto paginas = l.prepara();
    ASSERT_GE(paginas.size(), 2u);
    const double ganho = Px(73);
    const double direita = l.forma.RLNFe.pagina.width() - l.forma.RLNFe.margens.right();
    auto area = [&](int pagina, const char *nome) {
        const kv::ItemPagina *i = item(paginas[size_t(pagina)], nome);
        EXPECT_TRUE(i) << nome;
        return i ? i->area : QRectF();
    };
    struct Caso {
        const char *nome;
        double moveEsquerda, alarga;  // besides starting at the margin
    };
    const Caso casos[] = {
        {"rliCentro", 0, 0},          {"rliChave", 0, ganho},           {"rllChave", 0, ganho},
        {"txtDescricao", 0, ganho},   {"txtValorTotal", ganho, 0},      {"txtAliqIPI", ganho, 0},
        {"lblDescricao", 0, ganho},   {"lblValorTotal", ganho, 0},      {"txtCodigo", 0, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QRectF a1 = area(0, c.nome), a2 = area(1, c.nome);
        EXPECT_NEAR(a2.left(), a1.left() - ganho + c.moveEsquerda, 0.01);
        EXPECT_NEAR(a2.width(), a1.width() + c.alarga, 0.01);
    }
    EXPECT_NEAR(area(1, "rliChave").right(), direita, 0.01);
    // The barcode stays centred in the wider key box.
    EXPECT_NEAR(area(1, "rlbCodigoBarras").center().x(), area(0, "rlbCodigoBarras").center().x() - ganho / 2, 0.5);
    EXPECT_NEAR(area(1, "rlbCodigoBarras").width(), area(0, "rlbCodigoBarras").width(), 0.01);
}

TEST(PaisagemLeiaute, StubAtTheFootGoesToTheRightEdge)
{
    LeiautePaisagem l(40);
    l.danfe.PosCanhoto = prRodape;
    const auto paginas = l.prepara();
    ASSERT_GE(paginas.size(), 2u);
    const double margem = l.forma.RLNFe.margens.left();
    const double direita = l.forma.RLNFe.pagina.width() - l.forma.RLNFe.margens.right();
    const kv::ItemPagina *recibo = item(paginas[0], "rllRecebemosDe");
    ASSERT_TRUE(recibo);
    EXPECT_GT(recibo->area.left(), direita - Px(57));
    // The bands start at the margin on every page, and only page 1 has the
    // stub.
    EXPECT_LT(item(paginas[0], "IDENTIFICAÇAO DO EMITENTE")->area.left(), margem + Px(5));
    EXPECT_LT(item(paginas[1], "IDENTIFICAÇAO DO EMITENTE")->area.left(), margem + Px(5));
    EXPECT_EQ(item(paginas[1], "rllRecebemosDe"), nullptr);
}

TEST(PaisagemPDF, KeyBarcodeOnEveryPageAndTheSeries)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    TRURoNFeDANFeRL danfe;
    TNFe nota;
    const QString arquivo = danfeteste::pdfNota(danfe, nota, tiPaisagem, 40, dir.path());
    EXPECT_TRUE(arquivo.endsWith(danfeteste::chave(nota) + "-nfe.pdf"));
    const int paginas = danfeteste::paginasPDF(arquivo);
    ASSERT_GE(paginas, 2);
    const QString info = danfeteste::executa("pdfinfo", {arquivo});
    EXPECT_TRUE(info.contains("842 x 595 pts")) << info.toStdString();
    for (int p = 1; p <= paginas; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(danfeteste::codigosPagina(arquivo, p, dir.path()), QStringList{danfeteste::chave(nota)});
        // Kept for a person to look at, not compared.
        const QString artefato = QDir::current().filePath(QStringLiteral("danfe-paisagem-pagina%1.png").arg(p));
        QFile::remove(artefato);
        QFile::copy(dir.path() + QStringLiteral("/pagina%1.png").arg(p), artefato);
    }
    const QString texto = danfeteste::textoPDF(arquivo, 1);
    EXPECT_TRUE(texto.contains("SÉRIE 1")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("SÉRIE 001"));
    EXPECT_TRUE(texto.contains("KELVORA DISTRIBUIDORA LTDA"));
}
