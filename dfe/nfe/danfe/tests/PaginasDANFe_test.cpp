// The A4 DANFE layouts as they print, read back from the PDF: every label
// whole inside its place, and no page that holds nothing but headings.
#include "dfe/nfe/danfe/TfrlDANFeRLPaisagem.h"
#include "dfe/nfe/danfe/tests/ApoioDANFe.h"
#include "platform/report/Pintura.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Palavra {
    QRectF caixa;
    QString texto;
};

// The words pdftotext finds on each page, with their boxes in points from
// the page's top left corner.
std::vector<std::vector<Palavra>> palavrasPDF(const QString &pdf)
{
    static const QRegularExpression marca(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<std::vector<Palavra>> paginas;
    const QString html = danfeteste::executa(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    for (auto it = marca.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            paginas.emplace_back();
            continue;
        }
        const QString texto = m.captured(5)
                                  .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                                  .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                                  .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                                  .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        paginas.back().push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                                  texto});
    }
    return paginas;
}

// A label as the reader finds it in the PDF: the words that start inside its
// place, in reading order, and whether any of them runs past the place's
// end. Turned labels read upwards.
struct Leitura {
    QString texto;
    bool transborda = false;
};

Leitura le(const kv::ItemPagina &item, const std::vector<Palavra> &palavras)
{
    const QRectF a = item.area;
    const bool girado = item.elemento.angulo % 180 != 0;
    std::vector<Palavra> achadas;
    for (const Palavra &p : palavras) {
        const QPointF c = p.caixa.center();
        const bool dentro = girado ? c.x() > a.left() - 1 && c.x() < a.right() + 1 && p.caixa.bottom() > a.top() &&
                                         p.caixa.bottom() <= a.bottom() + 1.5
                                   : c.y() > a.top() - 1 && c.y() < a.bottom() + 1 && p.caixa.left() >= a.left() - 1.5 &&
                                         p.caixa.left() < a.right();
        if (dentro)
            achadas.push_back(p);
    }
    std::sort(achadas.begin(), achadas.end(), [girado](const Palavra &x, const Palavra &y) {
        return girado ? x.caixa.bottom() > y.caixa.bottom() : x.caixa.left() < y.caixa.left();
    });
    Leitura r;
    QStringList textos;
    for (const Palavra &p : achadas) {
        textos << p.texto;
        r.transborda = r.transborda || (girado ? p.caixa.top() < a.top() - 0.5 : p.caixa.right() > a.right() + 0.5);
    }
    r.texto = textos.join(QLatin1Char(' '));
    return r;
}

// Twenty lines of additional data: more than page 1's box holds.
QString dadosLongos()
{
    QStringList linhas;
    for (int i = 1; i <= 20; ++i)
        linhas << QStringLiteral("LINHA %1 DAS INFORMAÇÕES COMPLEMENTARES DA NOTA").arg(i);
    return linhas.join(QLatin1Char('|'));
}

// The note laid out and written to PDF as printing does: its pages and the
// file.
template <typename Forma>
std::vector<kv::PaginaRel> imprime(danfeteste::Leiaute<Forma> &l, const QString &arquivo)
{
    l.nota.procNFe.cStat = 100;
    l.nota.procNFe.nProt = QStringLiteral("135240000000042");
    l.nota.infAdic.infCpl = dadosLongos();
    l.forma.fpAuxDiferencaPDF = 10;
    std::vector<kv::PaginaRel> paginas = l.prepara();
    kv::SalvaPDF(paginas, arquivo, kv::InfoDocumento::De(l.forma.RLNFe));
    return paginas;
}

// Every label of every page (not the page counter, which is filled in when
// painting) read back whole and inside its place.
void confereRotulos(const std::vector<kv::PaginaRel> &paginas, const QString &arquivo)
{
    const auto palavras = palavrasPDF(arquivo);
    ASSERT_EQ(palavras.size(), paginas.size());
    int conferidos = 0;
    for (size_t p = 0; p < paginas.size(); ++p)
        for (const kv::ItemPagina &item : paginas[p].itens) {
            const kv::ElementoRel &e = item.elemento;
            if (e.tipo != kv::TipoElemento::Texto || e.texto.trimmed().isEmpty() || e.contadorPaginas)
                continue;
            ++conferidos;
            const Leitura lida = le(item, palavras[p]);
            EXPECT_EQ(lida.texto, e.texto.simplified()) << "page " << p + 1;
            EXPECT_FALSE(lida.transborda) << "page " << p + 1 << ": " << e.texto.toStdString();
        }
    EXPECT_GT(conferidos, 100);
}

// Past page 1 a page holds item rows or the continued additional data, and
// heads items only when it has some.
void conferePaginas(const QString &arquivo, int paginas)
{
    ASSERT_EQ(danfeteste::paginasPDF(arquivo), paginas);
    for (int p = 2; p <= paginas; ++p) {
        SCOPED_TRACE(p);
        const QString texto = danfeteste::textoPDF(arquivo, p);
        const bool itens = texto.contains(QStringLiteral("Produto "));
        EXPECT_TRUE(itens || texto.contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")));
        EXPECT_EQ(texto.contains(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")), itens);
    }
    // The whole text, split where the box ended.
    const QString tudo = danfeteste::textoPDF(arquivo);
    for (int i = 1; i <= 20; ++i)
        EXPECT_TRUE(tudo.contains(QStringLiteral("LINHA %1 DAS INFORMAÇÕES").arg(i))) << i;
}

template <typename Forma>
void confere(const char *nome, TRURoTipoImpressao tipo)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir pasta;
    // Two items leave page 2 to the additional data alone; sixty run onto
    // the next page, the data following them.
    for (const int itens : {2, 60}) {
        SCOPED_TRACE(std::string(nome) + " " + std::to_string(itens));
        danfeteste::Leiaute<Forma> l(itens);
        l.danfe.SetTipoDANFE(tipo);
        const QString arquivo = pasta.filePath(QStringLiteral("%1-%2.pdf").arg(QLatin1String(nome)).arg(itens));
        const auto paginas = imprime(l, arquivo);
        ASSERT_GE(paginas.size(), 2u);
        confereRotulos(paginas, arquivo);
        conferePaginas(arquivo, int(paginas.size()));
    }
}

} // namespace

TEST(PaginasDANFe, PortraitLabelsWholeAndNoPageOfHeadingsOnly)
{
    confere<TfrlDANFeRLRetrato>("retrato", tiRetrato);
}

TEST(PaginasDANFe, LandscapeLabelsWholeAndNoPageOfHeadingsOnly)
{
    confere<TfrlDANFeRLPaisagem>("paisagem", tiPaisagem);
}

// A wholesaler's largest plausible figures in every column of the items and
// of the totals, read back whole from the PDF (never cut at the column).
template <typename Forma>
void confereMaiores(const char *nome, TRURoTipoImpressao tipo)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir pasta;
    danfeteste::Leiaute<Forma> l(2);
    l.danfe.SetTipoDANFE(tipo);
    for (TDetCollectionItem &item : l.nota.det) {
        TProd &p = item.prod;
        p.qCom = p.qTrib = nfeteste::d("99999.9999");
        p.vUnCom = p.vUnTrib = 99999.9999;
        p.vProd = nfeteste::d("9999999.99");
        p.vDesc = nfeteste::d("999999.99");
        TICMS &icms = item.imposto.ICMS;
        icms.vBC = nfeteste::d("9999999.99");
        icms.pICMS = nfeteste::d("18");
        icms.vICMS = nfeteste::d("1799999.99");
        item.imposto.IPI.vIPI = nfeteste::d("999999.99");
        item.imposto.IPI.pIPI = nfeteste::d("10");
    }
    nfeteste::somarTotais(l.nota);
    TICMSTot &t = l.nota.total.ICMSTot;
    t.vBCST = t.vBC;
    t.vST = t.vICMS;
    t.vFrete = t.vSeg = t.vOutro = nfeteste::d("999999.99");
    t.vNF = nfeteste::d("99999999.99");
    t.vTotTrib = nfeteste::d("9999999.99");
    TVolCollectionItem &vol = *l.nota.transp.vol.Add();
    vol.qVol = 99999;
    vol.pesoB = nfeteste::d("999999.999");
    vol.pesoL = nfeteste::d("999999.999");
    const QString arquivo = pasta.filePath(QLatin1String(nome) + QStringLiteral(".pdf"));
    const auto paginas = imprime(l, arquivo);
    confereRotulos(paginas, arquivo);
    const QString texto = danfeteste::textoPDF(arquivo, 1);
    // An item's ICMS value wider than its column takes the row's second
    // line; the totals, weights and volumes print whole on one.
    for (const char *figura : {"99.999.999,99", "19.999.999,98", "3.599.999,98", "9.999.999,99", "999.999,99",
                               "999.999,999", "99999"})
        EXPECT_TRUE(texto.contains(QLatin1String(figura))) << nome << " " << figura;
}

TEST(PaginasDANFe, LargestFiguresWholeInEveryColumn)
{
    confereMaiores<TfrlDANFeRLRetrato>("retrato", tiRetrato);
    confereMaiores<TfrlDANFeRLPaisagem>("paisagem", tiPaisagem);
}
