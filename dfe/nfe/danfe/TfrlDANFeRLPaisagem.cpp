/*
 * Lays out the DANFE on landscape A4 as a variant of the portrait layout. It overrides the header
 * design, the tax columns, the additional-data design, the stub, the grid bands and the item
 * table, with positions given in a 998 px design and scaled to the band's width. Preparar computes
 * the usable width, the band width, the indent and four geometries, then runs the portrait
 * Preparar and edits the issuer band. The stub is a zero-height page-header band, visible only
 * while m_pagina is 0, whose turned panel runs the page's height beside the bands.
 * aoPaginaSeguinte widens and shifts six bands once, guarded by m_alargado, so later pages use the
 * stub's room.
 */
#include "dfe/nfe/danfe/TfrlDANFeRLPaisagem.h"

#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"

#include <cmath>
#include <limits>

using danferl::GeometriaDANFe;
using danferl::rtCinza;
using danferl::rtPincel;
using danferl::rtValor;
using kv::BandaRel;
using kv::ElementoRel;
using kv::Px;
using kv::TipoBanda;
using kv::TipoElemento;

namespace {

// The stub's width, the strip between stub and bands, and the design width that every k scale
// divides by.
constexpr double pgCanhoto = 57;
constexpr double pgDivisao = 16;
constexpr double pgDesign = 998;
// The column of the turned block headings, left of each box.
constexpr double pgColunaTitulo = 30;
// The left panel of the item table (code, EAN, description); the right one
// starts 1 px after it.
constexpr double pgPainelItens = 363;

// Headings and captions the landscape sheet spells its own way.
QHash<QString, QString> pgTrocas()
{
    // Maps portrait captions to the landscape spelling; a newline breaks a turned heading into two
    // lines.
    return {
        {QStringLiteral("DESTINATÁRIO / REMETENTE"), QStringLiteral("DESTINATÁRIO\n/ REMETENTE")},
        {QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA"), QStringLiteral("INFORMAÇÕES\nDE RETIRADA")},
        {QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA"), QStringLiteral("INFORMAÇÕES\nDE ENTREGA")},
        {QStringLiteral("CÁLCULO DO IMPOSTO"), QStringLiteral("CÁLCULO\nDO IMPOSTO")},
        {QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"), QStringLiteral("TRANSPORTADOR\nVOL. TRANSP.")},
        {QStringLiteral("CÁLCULO DO ISSQN"), QStringLiteral("ISSQN")},
        {QStringLiteral("VALOR APROX. DOS TRIBUTOS"), QStringLiteral("VALOR APROXIMADO DOS TRIBUTOS")},
        {QStringLiteral("VALOR DO ICMS SUBST."), QStringLiteral("VALOR DO ICMS SUBSTITUIÇÃO")},
        {QStringLiteral("BASE CÁLC. ICMS SUBST."), QStringLiteral("BASE CÁLC. ICMS SUBSTITUIÇÃO")},
        {QStringLiteral("OUTRAS DESP. ACESS."), QStringLiteral("OUTRAS DESPESAS ACESSÓRIAS")},
        {QStringLiteral("fl. %PAGINA%/%PAGINAS%"), QStringLiteral("FL. %PAGINA%/%PAGINAS%")},
        {QStringLiteral("PAGAMENTO A VISTA"), QStringLiteral("PAGAMENTO À VISTA")},
    };
}

// x0 is where the geometry's x 0 lies, escala multiplies design units, and topo shifts content
// down.
GeometriaDANFe pgGeometria(double x0, double escala, bool tituloGirado, double topo)
{
    GeometriaDANFe g;
    g.x0 = x0;
    g.escala = escala;
    g.tituloGirado = tituloGirado;
    g.topo = topo;
    g.trocas = pgTrocas();
    // Data fields are sized one point above the others before the font's
    // own reduction, so Courier ones keep the component's size.
    g.valorCourierReduz = false;
    return g;
}

} // namespace

TfrlDANFeRLPaisagem::TfrlDANFeRLPaisagem()
{
    // The page is 297 mm wide and 210 mm high.
    RLNFe.pagina = QSizeF(kv::Mm(297), kv::Mm(210));
    RLNFe.titulo = QStringLiteral("Danfe Paisagem");
}

TfrlDANFeRLPaisagem::~TfrlDANFeRLPaisagem() = default;

QString TfrlDANFeRLPaisagem::textoSerie() const
{
    // Prints the series number without padding, for example "SÉRIE 1".
    return QStringLiteral("SÉRIE ") + QString::number(fpNFe->ide.serie);
}

TfrlDANFeRLRetrato::DesenhoCabecalho TfrlDANFeRLPaisagem::desenhoCabecalho() const
{
    DesenhoCabecalho dc;
    dc.largura = pgDesign;
    dc.xCentro = 476;
    dc.xChave = 639;
    dc.barras = QRectF(750, 3, 132, 35);
    dc.barrasFS = QRectF(744, 70, 144, 33);
    dc.xIEST = 335;
    dc.xCNPJ = 667;
    dc.rotuloCNPJ = QStringLiteral("CNPJ");
    dc.ajustesLogo = false;
    dc.logo = QRectF(8, 16, 89, 81);
    dc.larguraNome = 342;
    // Centred in the room the logo leaves.
    dc.xNome = std::round((dc.logo.right() + dc.xCentro - dc.larguraNome) / 2);
    dc.antesCEP = QStringLiteral(" CEP:");
    dc.tamanhoDANFE = 16;
    dc.tamanhoNumero = 12;
    dc.tamanhoSerie = 12;
    dc.serieNegrito = false;
    dc.numeroCourier = 10;
    return dc;
}

QList<double> TfrlDANFeRLPaisagem::colunasImposto(bool tributos) const
{
    // The dividers lie at fixed places of the landscape band: the
    // approximate-tax one at 638 with the three before it 152 px apart, or,
    // without that cell, the three before the products' total 190 px apart.
    const double totalProdutos = 790;
    const QList<double> divisores =
        tributos ? QList<double>{638 - 3 * 152, 638 - 2 * 152, 638 - 152, 638, totalProdutos}
                 : QList<double>{totalProdutos - 3 * 190, totalProdutos - 2 * 190, totalProdutos - 190, totalProdutos};
    // From the band's design to the boxes' (after the turned headings); a
    // caption sits 3 px right of its divider.
    const double k = m_larguraBanda / pgDesign;
    // Removes the heading column, scales by k and divides by the boxes' own scale. With k and
    // escala both 1, a divider at 182 puts its caption at 155.
    auto caixa = [&](double x) { return (x - pgColunaTitulo) * k / m_geo.escala; };
    // The first caption sits 3 design px inside the boxes' left edge, so the list has one more
    // entry than the dividers.
    QList<double> x = {caixa(pgColunaTitulo + 3)};
    for (double d : divisores)
        x << caixa(d + 3);
    return x;
}

TfrlDANFeRLRetrato::DesenhoDadosAdicionais TfrlDANFeRLPaisagem::desenhoDadosAdicionais() const
{
    // Beside the turned heading, with no room taken above the boxes.
    DesenhoDadosAdicionais da;
    da.geometria = &m_geoGrade;
    da.largura = pgDesign - pgColunaTitulo;
    // Topo 0 starts the frames at the band's top, since the heading sits beside them.
    da.topo = 0;
    da.altura = 106;
    da.xFisco = 690;
    da.memo = QRectF(5, 12, 683, 92);
    da.memoFisco = QRectF(697, 12, 262, 92);
    da.folga = 2;
    return da;
}

void TfrlDANFeRLPaisagem::tituloDadosAdicionais(BandaRel &b, double altura, bool cresceu)
{
    // Frames that grew keep the heading 2 px inside them, in its short form.
    GeometriaDANFe g = m_geoGrade;
    // A grown frame gets its heading 2 px lower and 4 px shorter, leaving a 2 px gap at each end.
    if (cresceu)
        g.topo = 2;
    rtPincel(b, *fpDANFe->Fonte(), 0, g)
        .tituloBloco(cresceu ? altura - 4 : altura,
                     cresceu ? QStringLiteral("DADOS\nADIC.") : QStringLiteral("DADOS\nADICIONAIS"));
}

void TfrlDANFeRLPaisagem::Preparar()
{
    TRURoNFeDANFeRL &d = *fpDANFe;
    // A percentage and a net total cannot share the discount column; the
    // component keeps the choice for the prints that follow.
    if (d.ImprimeDescPorPercentual)
        d.ImprimeTotalLiquido = false;

    TDFeReportFortes::ConfigurarMargens(RLNFe, d);
    m_larguraUtil = larguraUtil();
    // The bands lose the stub and the strip, 73 px in all; a usable width of 1000 leaves 927, so k
    // is about 0.929.
    m_larguraBanda = m_larguraUtil - pgCanhoto - pgDivisao;
    // With the stub at the right (prRodape) the bands start at the margin; otherwise they start 73
    // px in.
    m_recuo = d.PosCanhoto == prRodape ? 0 : pgCanhoto + pgDivisao;
    const double k = m_larguraBanda / pgDesign;
    // m_geoProprio and m_geoGrade use the 998 design, the grade one after the heading column;
    // m_geoCabecalho and m_geo scale danferl::rtLargura units to the band's width, with
    // m_geoCabecalho 12 px down and m_geo after the heading column.
    m_geoProprio = pgGeometria(m_recuo, k, false, 0);
    m_geoGrade = pgGeometria(m_recuo + pgColunaTitulo * k, k, true, 0);
    m_geoCabecalho = pgGeometria(m_recuo, m_larguraBanda / danferl::rtLargura, false, 12);
    m_geo = pgGeometria(m_recuo + pgColunaTitulo * k, (m_larguraBanda - pgColunaTitulo * k) / danferl::rtLargura, true,
                        0);
    // Cleared on every Preparar so that the widening after page 1 happens once per run.
    m_alargado = false;

    // The issuer band edited below is created by this call, so the edits must follow it.
    TfrlDANFeRLRetrato::Preparar();

    // One portal line carries the address and the authority; there is no
    // third line.
    rlbEmitente->Elemento(QStringLiteral("rllDadosVariaveis1b")).texto =
        d.EnderecoPortalNacional + QStringLiteral(" ou no site da Sefaz autorizadora");
    // The third portal line is hidden rather than removed, so lookups by its name still find it.
    rlbEmitente->Elemento(QStringLiteral("rllDadosVariaveis1c")).visivel = false;
}

void TfrlDANFeRLPaisagem::montarRecibo(bool)
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    // A band of no height at the top of page 1 whose panels run down the
    // whole page, beside the other bands.
    pnlCanhoto = &RLNFe.Banda(TipoBanda::CabecalhoPagina, 0);
    // The receipt header and the divider both point at the one panel band.
    rlbReciboHeader = pnlCanhoto;
    rlbDivisaoRecibo = pnlCanhoto;
    // The page's inner height, converted with the same 96/72 factor as the width.
    const double alto = (RLNFe.pagina.height() - RLNFe.margens.top() - RLNFe.margens.bottom()) * 96.0 / 72.0;
    const bool direita = d.PosCanhoto == prRodape;
    const double xDivisao = direita ? m_larguraBanda : pgCanhoto;
    const double xCanhoto = direita ? m_larguraBanda + pgDivisao : 0;
    // A default geometry, so the stub's coordinates are raw pixels.
    const GeometriaDANFe bruta;
    rtPincel p(*pnlCanhoto, *d.Fonte(), 0, bruta);

    // The stub is the portrait one turned a quarter left: its left end at
    // the bottom, its lines become columns.
    auto girado = [&](double x, double y, double w, double h) {
        // Turns portrait stub coordinates a quarter: y becomes x after xCanhoto, and x runs up
        // from the bottom. With alto 700, (3, 2, 100, 12) becomes an area at (xCanhoto + 2, 597)
        // that is 12 wide and 100 high.
        return p.area(xCanhoto + y, alto - x - w, h, w);
    };
    auto texto = [&](double x, double y, double w, double h, const QString &t, double tamanho, bool negrito,
                     Qt::Alignment alinhamento, const QString &nome) -> ElementoRel & {
        ElementoRel &e = pnlCanhoto->Texto(girado(x, y, w, h), t, tamanho, negrito, alinhamento | Qt::AlignVCenter);
        e.fonte = d.Fonte()->Familia();
        e.angulo = 90;
        e.nome = nome;
        // Turned, the stub's texts have the stub's length between its lines.
        e.reduzParaCaber = true;
        return e;
    };
    const double comprimento = alto;
    // The last 137 px of the stub's length hold the note's number and series.
    const double divisor = comprimento - 137;
    // The receiving line sits lower when the summary line needs room above it.
    const double linha = d.ExibeResumoCanhoto ? 25 : 15;
    // A continuous form gets no frame, lines, captions or cut line; the summary, number and series
    // are still printed.
    if (!d.FormularioContinuo) {
        p.quadro(xCanhoto, 0, pgCanhoto, alto, QStringLiteral("rliCanhoto"));
        p.linha(xCanhoto + linha, alto - divisor, 0, divisor);
        p.linha(xCanhoto + linha, alto - 102, pgCanhoto - linha, 0);
        p.linha(xCanhoto, alto - divisor, pgCanhoto, 0);
        texto(3, 2, divisor - 7, 12,
              QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO")
                  .arg(n.emit_.xNome),
              p.courier(5.5), false, Qt::AlignLeft, QStringLiteral("rllRecebemosDe"));
        texto(3, linha + 3, 96, 8, QStringLiteral("DATA DE RECEBIMENTO"), p.courier(5.5), false, Qt::AlignLeft,
              QString());
        texto(105, linha + 3, divisor - 108, 8, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"),
              p.courier(5.5), false, Qt::AlignLeft, QString());
        texto(divisor + 3, 3, 132, 14, QStringLiteral("NF-e"), 9, true, Qt::AlignHCenter, QString());
        // The cut line runs the full height, centred in the 16 px strip.
        ElementoRel &corte = p.linha(xDivisao + pgDivisao / 2, 0, 0, alto, QStringLiteral("rlsDivisao"));
        corte.espessura = 0.3;
    }
    if (d.ExibeResumoCanhoto) {
        // A non-empty custom text replaces the built summary of date, recipient and total.
        const QString resumo = !d.TextoResumoCanhoto.isEmpty()
                                   ? d.TextoResumoCanhoto
                                   : QStringLiteral("EMISSÃO: ") + kv::formatarDataNFe(n.ide.dhEmi) +
                                         QStringLiteral("  -  DEST. / REM.: ") + n.dest.xNome +
                                         QStringLiteral("  -  VALOR TOTAL: R$ ") + rtValor(n.total.ICMSTot.vNF);
        texto(3, 13, divisor - 7, 10, resumo, 5.5, false, Qt::AlignLeft, QStringLiteral("rllResumo"));
    }
    texto(divisor + 3, 20, 132, 14, QStringLiteral("Nº ") + NumeroNota(d, n), 8, true, Qt::AlignHCenter,
          QStringLiteral("rllNumNF0"));
    texto(divisor + 3, 36, 132, 14, textoSerie(), 8, true, Qt::AlignHCenter, QStringLiteral("rllSERIE0"));
    // The panel is drawn only on the first page.
    pnlCanhoto->AntesImprimir = [this](BandaRel &b) { b.visivel = m_pagina == 0; };
}

void TfrlDANFeRLPaisagem::aoPaginaSeguinte()
{
    if (m_alargado)
        return;
    m_alargado = true;
    // Without the panels the bands start at the margin and take their
    // room: what spans to the band's right edge (frames, lines, the strip,
    // the key box's texts) widens by it, the key's barcodes move by half of
    // it so they stay centred, and in the item table the right panel moves
    // by all of it while the description widens.
    const double ganho = Px(m_larguraUtil - m_larguraBanda);
    const double recuo = Px(m_recuo);
    const double borda = Px(m_recuo + m_larguraBanda);
    const double k = m_larguraBanda / pgDesign;
    // No element starts this far right, so bands with this value never move elements to the right
    // panel.
    const double nenhum = std::numeric_limits<double>::max();
    struct Regra {
        BandaRel *banda;
        double folga;   // how near the right edge an element still spans to it
        double painel;  // elements from here on move by the whole gain
    };
    const Regra regras[] = {
        {rlbEmitente, Px(12 * k), nenhum},
        {rlbCanceladaDenegada, 0.5, nenhum},
        {rlbAvisoContingencia, 0.5, nenhum},
        {rlbCabecalhoItens, 0.5, Px(m_recuo + pgPainelItens * k) - 0.01},
        {rlbItens, 0.5, Px(m_recuo + pgPainelItens * k) - 0.01},
        {rlbContinuacaoInformacoesComplementares, 0.5, nenhum},
    };
    for (const Regra &r : regras) {
        for (ElementoRel &e : r.banda->elementos) {
            const bool descricao = e.nome == QLatin1StringView("lblDescricao") ||
                                   e.nome == QLatin1StringView("txtDescricao") ||
                                   e.nome == QLatin1StringView("rlmObsItem");
            // Barcodes and the watermark move by half the gain; right-panel elements move by all
            // of it; elements near the right edge, and the description, widen by it. Every element
            // then shifts left by the indent.
            if (e.tipo == TipoElemento::CodigoBarras || e.nome == QLatin1StringView("rliMarcaDagua1"))
                e.area.translate(ganho / 2, 0);
            else if (e.area.left() >= r.painel)
                e.area.translate(ganho, 0);
            else if (borda - e.area.right() < r.folga || descricao)
                e.area.setWidth(e.area.width() + ganho);
            e.area.translate(-recuo, 0);
            // A barcode with text is adjusted to the left margin again at its new place.
            if (e.tipo == TipoElemento::CodigoBarras && !e.texto.isEmpty())
                TDFeReportFortes::AjustarBarras(e, RLNFe.margens.left());
        }
    }
}

QPointF TfrlDANFeRLPaisagem::celulaGrade(int i) const
{
    // Five cells per row, 193 px apart and 12 px per row, so entry 7 lies at (391, 27).
    return QPointF(5 + (i % 5) * 193.0, 15 + (i / 5) * 12.0);
}

BandaRel &TfrlDANFeRLPaisagem::bandaGrade(const QString &titulo, int entradas, const QString &nomeQuadro)
{
    const bool duplicatas = titulo == QLatin1StringView("DUPLICATAS");
    const QString curto = duplicatas ? QStringLiteral("DUPL") : QStringLiteral("PAGT");
    const QString longo = duplicatas ? QStringLiteral("DUPLICATA") : QStringLiteral("PAGAMENTO");
    // The row count rounds up and is at least 1: 0 entries give 1 row, 7 give 2.
    const int linhas = std::max(1, (entradas + 4) / 5);
    // One row takes a 27 px frame and each extra row adds 12, so 2 rows give 39; the band is 1 px
    // taller.
    const double quadro = 27 + 12 * (linhas - 1);
    BandaRel &b = RLNFe.Banda(TipoBanda::Titulo, Px(quadro + 1));
    rtPincel p(b, *fpDANFe->Fonte(), 0, m_geoGrade);
    // Fewer than 6 entries, one row, takes the short heading.
    p.tituloBloco(quadro, entradas < 6 ? curto : longo);
    p.quadro(0, 0, pgDesign - pgColunaTitulo, quadro, nomeQuadro);
    // The four column dividers take the frame's top and height.
    for (int c = 1; c < 5; ++c)
        p.linha(celulaGrade(c).x() - 4, 0, 0, quadro, QStringLiteral("rliFaturaDivisor"));
    return b;
}

void TfrlDANFeRLPaisagem::montarItens()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TFonte &f = *d.Fonte();
    const bool courier = f.Nome == nfCourierNew;
    const int base = courier ? 10 : 11;
    // The product spacing replaces the base row height only when it exceeds the base by more than
    // 2. With base 11, a spacing of 13 keeps 11 and a spacing of 14 gives 14.
    m_alturaLinhaItem = d.EspacoEntreProdutos > base + 2 ? d.EspacoEntreProdutos : base;

    // Left panel: code, the EAN when asked for, and the description ending
    // 22 px before the panel's edge.
    const double cod = d.LarguraCodProd;
    const double divCod = cod + 2;
    const bool ean = d.ExibeEAN();
    const double xEAN = divCod + 2, wEAN = 70, divEAN = xEAN + wEAN + 1;
    // The description starts 2 px after the EAN divider, or after the code divider when EAN is
    // off.
    const double xDesc = (ean ? divEAN : divCod) + 2;
    const double fimDesc = pgPainelItens - 22;

    // Right panel, in the panel's own design x.
    m_descontoVisivel = d.MostrarDescontoItem(n.total.ICMSTot.vDesc.paraDouble());
    const auto [xQtd, wQtd, divUnit, xUnit, wUnit, divTot, xTot, wTot] =
        colunasValores({128, 51, 180, 182, 62, 244, 247, 43}, 295 + 53);
    // The right panel starts 1 px after the left panel's 363.
    const double dir = pgPainelItens + 1;

    rlbCabecalhoItens = &RLNFe.Banda(TipoBanda::CabecalhoColunas, Px(35));
    // The header strip is hidden when the note has no items.
    rlbCabecalhoItens->visivel = fpQuantItens > 0;
    rtPincel c(*rlbCabecalhoItens, f, 0, m_geoProprio);
    c.cabecalho(0, 0, 400, QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"), QStringLiteral("rllCabItens"));
    c.quadro(0, 11, pgDesign, 24, QString(), rtCinza);
    const bool percentual = d.ImprimeDescPorPercentual;
    const bool liquido = d.ImprimeTotalLiquido;
    // Simples Nacional and MEI issuers show CSOSN, with "/ CST" as its second line; others show
    // CST.
    const QString cst = n.emit_.CRT == crtSimplesNacional || n.emit_.CRT == crtMEI ? QStringLiteral("CSOSN")
                                                                                    : QStringLiteral("CST");
    struct Coluna {
        double x, w;
        QString l1, l2;
        QString nome;
    };
    // The code caption is shortened below a width of 114, and the description caption when its
    // room is under 73.
    const QList<Coluna> colunas = {
        {2, cod, cod < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.") : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO"), QString(), QStringLiteral("lblCodigo")},
        {xEAN, wEAN, QStringLiteral("EAN"), QString(), QStringLiteral("lblEAN")},
        {xDesc, fimDesc - 1 - xDesc, fimDesc - xDesc < 73 ? QStringLiteral("DESCR. PROD. / SERV.") : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"), QString(), QStringLiteral("lblDescricao")},
        {dir + 0, 42, QStringLiteral("NCM / SH"), QString(), QString()},
        {dir + 48, 22, cst, cst == QLatin1StringView("CSOSN") ? QStringLiteral("/ CST") : QString(), QStringLiteral("lblCST")},
        {dir + 72, 22, QStringLiteral("CFOP"), QString(), QString()},
        {dir + 97, 25, QStringLiteral("UNID."), QString(), QString()},
        {dir + xQtd, wQtd, QStringLiteral("QUANTIDADE"), QString(), QStringLiteral("lblQuantidade")},
        {dir + xUnit, wUnit, QStringLiteral("VALOR"), QStringLiteral("UNITÁRIO"), QStringLiteral("lblValorUnitario")},
        {dir + xTot, wTot, QStringLiteral("VALOR"), liquido ? QStringLiteral("DESCONTO") : QStringLiteral("TOTAL"), QStringLiteral("lblValorTotal")},
        {dir + 295, 53, percentual ? QStringLiteral("PERC.(%)") : QStringLiteral("VALOR"), liquido ? QStringLiteral("LÍQUIDO") : QStringLiteral("DESCONTO"), QStringLiteral("lblDesconto")},
        {dir + 351, 56, QStringLiteral("BASE"), QStringLiteral("CÁLC. ICMS"), QString()},
        {dir + 409, 38, QStringLiteral("VALOR"), QStringLiteral("I.C.M.S."), QString()},
        {dir + 449, 50, QStringLiteral("BASE CALC"), QStringLiteral("ICMS S.T."), QString()},
        {dir + 501, 40, QStringLiteral("VALOR"), QStringLiteral("ICMS S.T."), QString()},
        {dir + 543, 38, QStringLiteral("VALOR"), QStringLiteral("I.P.I."), QString()},
        {dir + 582, 24, QStringLiteral("ICMS"), QString(), QString()},
        {dir + 608, 24, QStringLiteral("IPI"), QString(), QString()},
    };
    // The rate columns share the "ALÍQUOTAS" heading at y 13, so their captions start at 22
    // instead of 14.
    c.titulo(dir + 582, 13, 50, QStringLiteral("ALÍQUOTAS"), Qt::AlignHCenter);
    for (const Coluna &col : colunas) {
        // The EAN and discount captions stay in place but are hidden when their columns are off.
        const bool oculta = (col.nome == QLatin1StringView("lblEAN") && !ean) ||
                            (col.nome == QLatin1StringView("lblDesconto") && !m_descontoVisivel);
        if (!col.l2.isEmpty()) {
            c.titulo(col.x, 14, col.w, col.l1, Qt::AlignHCenter, col.nome).visivel = !oculta;
            // The second line takes the column's name with "2" appended, so both lines can be
            // found by name.
            c.titulo(col.x, 22, col.w, col.l2, Qt::AlignHCenter, col.nome.isEmpty() ? QString() : col.nome + QLatin1Char('2'))
                .visivel = !oculta;
            continue;
        }
        // A caption wider than its column wraps onto the strip's second line.
        ElementoRel &m = c.memo(col.x, col.x >= dir + 582 ? 22 : 14, col.w, 18, col.l1, c.courier(5), col.nome);
        m.alinhamento = Qt::AlignHCenter | Qt::AlignTop;
        m.visivel = !oculta;
    }

    const double h = m_alturaLinhaItem;
    rlbItens = &RLNFe.Banda(TipoBanda::SubDetalhe, Px(h));
    rtPincel r(*rlbItens, f, 0, m_geoProprio);
    // Draws each row's background before its cells, so the cells appear over it.
    fundoLinhaItem(r, pgDesign, h);
    auto celula = [&](double x, double w, Qt::Alignment a, const QString &nome) -> ElementoRel & {
        return celulaItem(r, x, 0, w, h, a, nome);
    };
    celula(2, cod, Qt::AlignLeft, QStringLiteral("txtCodigo"));
    celula(xEAN, wEAN, Qt::AlignLeft, QStringLiteral("txtEAN")).visivel = ean;
    celula(xDesc, fimDesc - xDesc, Qt::AlignLeft, QStringLiteral("txtDescricao"));
    celula(dir + 0, 42, Qt::AlignHCenter, QStringLiteral("txtNCM"));
    celula(dir + 48, 22, Qt::AlignHCenter, QStringLiteral("txtCST"));
    celula(dir + 72, 22, Qt::AlignHCenter, QStringLiteral("txtCFOP"));
    celula(dir + 97, 25, Qt::AlignHCenter, QStringLiteral("txtUnidade"));
    celula(dir + xQtd, wQtd, Qt::AlignRight, QStringLiteral("txtQuantidade"));
    celula(dir + xUnit, wUnit, Qt::AlignRight, QStringLiteral("txtValorUnitario"));
    celula(dir + xTot, wTot, Qt::AlignRight, QStringLiteral("txtValorTotal"));
    celula(dir + 295, 53, Qt::AlignRight, QStringLiteral("txtValorDesconto")).visivel = m_descontoVisivel;
    celula(dir + 351, 56, Qt::AlignRight, QStringLiteral("txtBaseICMS"));
    celula(dir + 409, 38, Qt::AlignRight, QStringLiteral("txtValorICMS"));
    celula(dir + 449, 50, Qt::AlignRight, QStringLiteral("txtBaseICMSST"));
    celula(dir + 501, 40, Qt::AlignRight, QStringLiteral("txtValorICMSST"));
    celula(dir + 543, 38, Qt::AlignRight, QStringLiteral("txtValorIPI"));
    celula(dir + 582, 24, Qt::AlignRight, QStringLiteral("txtAliqICMS"));
    celula(dir + 608, 24, Qt::AlignRight, QStringLiteral("txtAliqIPI"));
    // The item note starts below the row and is hidden until the row fills it.
    r.memo(xDesc, h, fimDesc - xDesc, 0, QString(), 5, QStringLiteral("rlmObsItem"), true).visivel = false;
    QList<double> divisores = {divCod, pgPainelItens, dir + 46, dir + 70, dir + 95, dir + 125, dir + divUnit,
                               dir + divTot, dir + 349, dir + 407, dir + 447, dir + 499, dir + 541, dir + 580,
                               dir + 606};
    // The EAN and discount dividers exist only when their columns are shown.
    if (ean)
        divisores << divEAN;
    if (m_descontoVisivel)
        divisores << dir + 292;
    for (double x : divisores)
        r.linha(x, 0, 0, h, QStringLiteral("rlsDivisor"));

    // The band repeats once per item. AoItem sets m_item before AntesImprimir, which reads
    // det[m_item].
    rlbItens->Itens = [this] { return fpQuantItens; };
    rlbItens->AoItem = [this](int i) { m_item = i; };
    rlbItens->AntesImprimir = [this](BandaRel &b) {
        // The shared item filler runs first, and the lines below replace some of its texts.
        preencherItem(b);
        const TNFe &n = *fpNFe;
        TRURoNFeDANFeRL &d = *fpDANFe;
        const TDetCollectionItem &item = *n.det[m_item];
        const TProd &p = item.prod;
        auto t = [&b](const char *nome) -> QString & { return b.Elemento(QString::fromLatin1(nome)).texto; };
        // The sheet prints the product's own code beside its EAN, and the
        // tax code of services too.
        t("txtCodigo") = p.cProd;
        t("txtEAN") = p.cEAN;
        t("txtCST") = textoCstItem(item.imposto.ICMS);
        t("txtBaseICMSST") = rtValor(item.imposto.ICMS.vBCST);
        t("txtValorICMSST") = rtValor(item.imposto.ICMS.vICMSST);
        const double desconto = d.ValorDescontoItem(p.vDesc, p.vUnCom, p.qCom.paraDouble());
        const QString textoDesconto = kv::formatarValorNFe(kv::DecimalFixo::deDouble(desconto));
        // In net mode the total column shows the discount and the discount column the net value,
        // so vProd 100 with a discount of 5 shows 5 and 95.
        if (d.ImprimeTotalLiquido) {
            t("txtValorTotal") = textoDesconto;
            t("txtValorDesconto") = rtValor(p.vProd - kv::DecimalFixo::deDouble(desconto));
        } else {
            t("txtValorTotal") = rtValor(p.vProd);
            t("txtValorDesconto") = textoDesconto;
        }
    };
}
