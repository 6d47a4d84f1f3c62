/*
 * Builds the portrait DANFE report. Preparar calls the montar* methods in printing order; each
 * adds a band to RLNFe and draws frames, captions and values through rtPincel in design units, and
 * names the elements it will need again. Those named elements are looked up later by the
 * AntesImprimir callbacks, by aplicarStatus and by preencherItem, which fill or hide them while
 * the report prints. State shared between the callbacks: m_pagina, counted up by the issuer band;
 * m_itensImpressos, set by the continuation summary; m_continuacao, cut off by
 * montarDadosAdicionais and printed by that summary; and m_item, set by AoItem before
 * preencherItem reads it. The virtual hooks (textoSerie, desenhoCabecalho, colunasImposto,
 * bandaGrade, celulaGrade, maximoGrade, geometriaGrade, desenhoDadosAdicionais,
 * tituloDadosAdicionais, reciboEmRodape, aoPaginaSeguinte) are where the landscape subclass
 * changes the layout without repeating the build order.
 */
#include "dfe/nfe/danfe/TfrlDANFeRLRetrato.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/DescricoesNFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/VersoesNFe.h"
#include "dfe/nfe/danfe/PincelDANFe.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "platform/util/Texto.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

using kv::BandaRel;
using kv::ElementoRel;
using kv::Px;
using kv::TipoBanda;
using kv::TipoElemento;

using namespace danferl;

namespace {

// Duplicates and payments: four entries a row under a heading, in a frame
// 27 px high for one row and 13 px higher for each further row; the band is
// 17 px taller than the frame.
BandaRel &rtBandaGrade(kv::Relatorio &rel, const QString &titulo, int entradas, const TFonte &fonte,
                       const QString &nomeQuadro)
{
    // Rows are entries divided by four, rounded up, with at least one row. For example, 9 entries
    // give (9 + 3) / 4 = 3 rows, and 0 entries give 0, which the max raises to 1, so an empty grid
    // still has its frame.
    const int linhas = std::max(1, (entradas + 3) / 4);
    // For 3 rows the frame is 27 + 13 * 2 = 53 units high and the band is 70. The 12-unit gap
    // above the frame holds the heading drawn at y 0.
    const double quadro = 27 + 13 * (linhas - 1);
    BandaRel &b = rel.Banda(TipoBanda::Titulo, Px(quadro + 17));
    rtPincel p(b, fonte, 0);
    p.cabecalho(0, 0, 300, titulo);
    p.quadro(0, 12, rtLargura, quadro, nomeQuadro);
    return b;
}

// The design position of entry i of such a grid.
QPointF rtCelulaGrade(int i)
{
    // Columns are 185 units apart and rows 13, with a 3-unit inset. Entry 5 lands in column 1, row
    // 1, at (188, 27). bandaGrade draws its dividers at the same 185-unit steps, so both must
    // change together.
    return QPointF((i % 4) * 185.0 + 3, 14 + (i / 4) * 13.0);
}

} // namespace

TfrlDANFeRLRetrato::TfrlDANFeRLRetrato()
{
    // These are the starting margins only; Preparar hands RLNFe to ConfigurarMargens with the
    // DANFE settings before any band is built.
    RLNFe.margens = QMarginsF(kv::Mm(7), kv::Mm(7), kv::Mm(7), kv::Mm(7));
}

TfrlDANFeRLRetrato::~TfrlDANFeRLRetrato() = default;

QString TfrlDANFeRLRetrato::textoSerie() const
{
    // Pads the series to three digits with zeros, so series 1 prints as "SÉRIE 001". The landscape
    // subclass overrides this, and the stub and the centre box both take the text from here.
    return QStringLiteral("SÉRIE %1").arg(fpNFe->ide.serie, 3, 10, QLatin1Char('0'));
}

bool TfrlDANFeRLRetrato::reciboEmRodape() const
{
    // Only prRodape moves the stub to the page footer; the landscape subclass always answers
    // false.
    return fpDANFe->PosCanhoto == prRodape;
}

void TfrlDANFeRLRetrato::Preparar()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    TDFeReportFortes::ConfigurarMargens(RLNFe, d);
    // Row heights below 13 become 12 and larger ones are kept. So a setting of 5 gives 12, 13
    // stays 13, and 20 stays 20.
    m_alturaLinhaItem = d.EspacoEntreProdutos < 13 ? 12 : d.EspacoEntreProdutos;
    // Item count and page state are reset here because the callbacks read them while printing.
    // m_pagina is counted up by the issuer band's AntesImprimir.
    fpQuantItens = n.det.Count();
    m_pagina = 0;
    m_itensImpressos = false;

    // Header bands in their printing order; the stub goes to the footer
    // when asked.
    const bool reciboNoRodape = reciboEmRodape();
    // A header stub must be added before montarEmitente so that it sits above the issuer block.
    // Its own callback shows it only while m_pagina is still 0.
    if (!reciboNoRodape)
        montarRecibo(false);
    montarEmitente();
    montarDestinatario();
    montarLocal(rlbRetirada, QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA"), false);
    montarLocal(rlbEntrega, QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA"), true);
    montarFatura();
    montarDuplicatas();
    montarPagamentos();
    montarImposto();
    montarTransporte();
    montarAvisos();
    // The items' column heading and the item rows come after the fixed header blocks. The
    // continuation summary follows them, and the footers (ISSQN, additional data, footer stub)
    // come last.
    montarItens();
    montarContinuacao();
    montarISSQN();
    montarDadosAdicionais();
    if (reciboNoRodape)
        montarRecibo(true);

    // After the first page's footers are placed, they are left out of the
    // pages that follow, so the items use the room.
    BandaRel &fim = RLNFe.Banda(TipoBanda::RodapePagina, 0);
    // This zero-height footer is added after every other footer, so the bands it hides already
    // exist when it runs.
    fim.AntesImprimir = [this](BandaRel &) {
        rlbISSQN->visivel = false;
        rlbDadosAdicionais->visivel = false;
        // Only a stub placed as a page footer is hidden here; a header stub hides itself through
        // its own callback.
        if (rlbReciboHeader->tipo == TipoBanda::RodapePagina) {
            rlbReciboHeader->visivel = false;
            rlbDivisaoRecibo->visivel = false;
        }
    };
    // aplicarStatus needs rlbEmitente, rlbCanceladaDenegada and rlbDadosAdicionais, so it can only
    // run after all the montar* calls.
    aplicarStatus();

    // The watermark behind the items: centred between the items' heading
    // and the additional data on page 1.
    QImage marca;
    // The watermark is skipped when the path is not a file or the image fails to load.
    if (QFileInfo(d.MarcadAgua).isFile() && TDFeReportFortes::CarregarImagem(marca, d.MarcadAgua)) {
        // Heights are summed in band order. Visible page footers go into rodape. Visible bands
        // before the items' heading go into topoItens, except sub-details and summaries.
        double topoItens = 0, rodape = 0;
        bool antesDosItens = true;
        for (const auto &b : RLNFe.Bandas()) {
            // The flag drops before the visibility test, so even a hidden items' heading ends the
            // sum above the items.
            if (b.get() == rlbCabecalhoItens)
                antesDosItens = false;
            if (!b->visivel)
                continue;
            if (b->tipo == TipoBanda::RodapePagina)
                rodape += b->altura;
            else if (antesDosItens && b->tipo != TipoBanda::SubDetalhe && b->tipo != TipoBanda::Resumo)
                topoItens += b->altura;
        }
        // The top of the footer area, measured from the top margin: page height less both margins
        // less the visible footers.
        const double topoRodape = RLNFe.pagina.height() - RLNFe.margens.top() - RLNFe.margens.bottom() - rodape;
        ElementoRel e;
        e.tipo = TipoElemento::Imagem;
        e.imagem = marca;
        e.nome = QStringLiteral("rliMarcaDagua1");
        const double largura = 742 * m_geoCabecalho.escala;
        // The 327 x 234 px image is centred in the 742-unit design width, e.g. at escala 1 it
        // starts at x0 + (742 - 327) / 2 = x0 + 207.5. Its top is half the room between the items'
        // start and the footers, less half its height (117 px), so its centre sits midway.
        e.area = QRectF(Px(m_geoCabecalho.x0 + (largura - 327) / 2), std::trunc((topoRodape - topoItens) / 2) - Px(117), Px(327), Px(234));
        rlbCabecalhoItens->Adiciona(e);
    }

    // Both issuer barcodes go through AjustarBarras with the left margin, the contingency one
    // included even while it is hidden.
    for (const char *nome : {"rlbCodigoBarras", "rlbCodigoBarrasFS"})
        TDFeReportFortes::AjustarBarras(rlbEmitente->Elemento(QString::fromLatin1(nome)), RLNFe.margens.left());
    // Only the bar stub layout draws an element named rlbCodigoBarrasCanhoto.
    if (d.PosCanhotoLayout == prlBarra)
        TDFeReportFortes::AjustarBarras(rlbReciboHeader->Elemento(QStringLiteral("rlbCodigoBarrasCanhoto")), RLNFe.margens.left());
    // The report title is the access key taken from the NF-e Id.
    RLNFe.titulo = ExtrairChaveAcesso(n.infNFe.Id);
    PreencherInfoPDF();
}

void TfrlDANFeRLRetrato::montarRecibo(bool rodape)
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    // The same stub is built as a page header or a page footer. Only the band type and the
    // divider's position change.
    const TipoBanda tipo = rodape ? TipoBanda::RodapePagina : TipoBanda::CabecalhoPagina;
    // The divider is a 16 px band with a 0.3-thick line at y 8, hidden on continuous forms. As a
    // footer it is added before the stub, so it sits above it; as a header it is added after the
    // stub, so it sits below it.
    auto divisao = [&] {
        rlbDivisaoRecibo = &RLNFe.Banda(tipo, Px(16));
        ElementoRel &l = rtPincel(*rlbDivisaoRecibo, *d.Fonte(), 0, m_geo).linha(0, 8, rtLargura, 0, QStringLiteral("rlsDivisao"));
        l.espessura = 0.3;
        rlbDivisaoRecibo->visivel = !d.FormularioContinuo;
    };
    if (rodape)
        divisao();
    const bool barra = d.PosCanhotoLayout == prlBarra;
    const bool resumo = d.ExibeResumoCanhoto;
    // Stub heights: bar layout with summary 85, bar layout without summary 65, standard layout 57
    // with or without summary.
    const double altura = barra ? (resumo ? 85 : 65) : 57;
    rlbReciboHeader = &RLNFe.Banda(tipo, Px(altura));
    rtPincel p(*rlbReciboHeader, *d.Fonte(), 0, m_geo);
    // The standard stub keeps the summary on the sentence's second line; the
    // bar stub stacks sentence, summary, line, captions and the key's bars.
    const double topoResumo = barra ? 17 : 13;
    // The y of the line under the sentence. Bar with summary gives 17 + 10 + 20 = 47, bar without
    // summary gives 27, standard with summary gives 25, and standard without gives 15.
    const double linhaY = barra ? (resumo ? topoResumo + 10 + 20 : topoResumo + 10) : (resumo ? 25 : 15);
    // The x where the date and signature captions end. The bar layout draws the key's barcode to
    // its right; the standard layout puts the NF-e number column there.
    const double divisor = barra ? 447 : 603;
    const QString sentenca = QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL "
                                            "ELETRÔNICA INDICADA ABAIXO")
                                 .arg(n.emit_.xNome);
    // On continuous forms the frame, lines and captions are already printed, so only the data goes
    // on the stub.
    if (!d.FormularioContinuo) {
        p.quadro(0, 0, rtLargura, altura);
        p.linha(0, linhaY, divisor, 0);
        p.linha(102, linhaY, 0, altura - linhaY);
        // In the bar layout the divider starts at the line so the sentence can run across the full
        // width above it. In the standard layout it runs the whole height, beside the number
        // column.
        p.linha(divisor, barra ? linhaY : 0, 0, barra ? altura - linhaY : altura);
        p.memo(3, 2, barra ? 734 : 596, 12, sentenca, p.courier(5.5), QStringLiteral("rllRecebemosDe"));
        p.titulo(3, linhaY + (barra ? 1 : 3), 96, QStringLiteral("DATA DE RECEBIMENTO"));
        p.titulo(105, linhaY + (barra ? 1 : 3), divisor - 108, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"));
    }
    if (resumo) {
        // A custom summary text replaces the built one, which holds issue date, recipient name and
        // total value.
        const QString texto = !d.TextoResumoCanhoto.isEmpty()
                                  ? d.TextoResumoCanhoto
                                  : QStringLiteral("EMISSÃO: ") + kv::formatarDataNFe(n.ide.dhEmi) +
                                        QStringLiteral("  -  DEST. / REM.: ") + n.dest.xNome +
                                        QStringLiteral("  -  VALOR TOTAL: R$ ") + rtValor(n.total.ICMSTot.vNF);
        p.texto(3, topoResumo, barra ? 734 : 596, 10, texto, 5.5, false, Qt::AlignLeft, QStringLiteral("rllResumo"));
    }
    const QString numero = QStringLiteral("Nº ") + NumeroNota(d, n);
    const QString serie = textoSerie();
    if (barra) {
        // With a summary the number row sits in the middle of the upper part, e.g. 47 / 2 - 5 =
        // 18.5; without one it sits at the top, at y 1.
        const double y = resumo ? linhaY / 2 - 5 : 1;
        if (!d.FormularioContinuo)
            p.texto(450, y, 40, 12, QStringLiteral("NF-e"), 8, true, Qt::AlignLeft);
        p.texto(490, y, 110, 12, numero, 8, true, Qt::AlignLeft, QStringLiteral("rllNumNF0"));
        p.texto(600, y, 130, 12, serie, 8, true, Qt::AlignLeft, QStringLiteral("rllSERIE0"));
        // The barcode spans from 3 units past the divider to 8 units short of the right edge. Its
        // height is capped at 40, and both bar heights give 33 here: 65 - 27 - 5 and 85 - 47 - 5.
        p.barras(divisor + 3, linhaY + 3, rtLargura - divisor - 8, std::min(40.0, altura - linhaY - 5),
                 ExtrairChaveAcesso(n.infNFe.Id), QStringLiteral("rlbCodigoBarrasCanhoto"));
    } else {
        if (!d.FormularioContinuo)
            p.texto(606, 3, 132, 14, QStringLiteral("NF-e"), 9, true, Qt::AlignHCenter);
        p.texto(606, 20, 132, 14, numero, 8, true, Qt::AlignHCenter, QStringLiteral("rllNumNF0"));
        p.texto(606, 36, 132, 14, serie, 8, true, Qt::AlignHCenter, QStringLiteral("rllSERIE0"));
    }
    // Only the first page carries the stub.
    rlbReciboHeader->AntesImprimir = [this](BandaRel &b) { b.visivel = m_pagina == 0 || b.tipo == TipoBanda::RodapePagina; };
    if (!rodape) {
        divisao();
        // The continuous-form flag is captured by value, so the callback keeps the setting read
        // while building.
        rlbDivisaoRecibo->AntesImprimir = [this, continuo = d.FormularioContinuo](BandaRel &b) {
            b.visivel = m_pagina == 0 && !continuo;
        };
    }
}

void TfrlDANFeRLRetrato::montarEmitente()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TFonte &f = *d.Fonte();
    const int h = d.AltLinhaComun;
    // The three top boxes are 117 design units high; the two rows of registration fields go under
    // them.
    const double caixa = 117;
    const DesenhoCabecalho dc = desenhoCabecalho();
    const double L = dc.largura;
    GeometriaDANFe geo = m_geoCabecalho;
    // Scales the header so its design width L fills rtLargura. If L equals rtLargura the scale is
    // unchanged; a header designed twice as wide draws at half scale.
    geo.escala = m_geoCabecalho.escala * rtLargura / L;
    // The band holds the box plus two field rows plus 3 units. For example, with rows of 25 it is
    // 117 + 50 + 3 = 170 units high.
    rlbEmitente = &RLNFe.Banda(TipoBanda::CabecalhoPagina, Px(caixa + 2 * h + 1 + 2));
    rtPincel p(*rlbEmitente, f, fpAuxDiferencaPDF, geo);
    const bool continuo = d.FormularioContinuo;

    // Issuer box.
    if (!continuo) {
        p.quadro(0, 0, dc.xCentro + 1, caixa);
        p.titulo(2, 2, dc.xCentro - 4, QStringLiteral("IDENTIFICAÇAO DO EMITENTE"), Qt::AlignHCenter);
    }
    QImage logo;
    const bool temLogo = TDFeReportFortes::CarregarImagem(logo, d.Logo);
    // An explicit logo size counts only with logo adjustments on and at least one non-zero
    // dimension.
    const bool tamanhoLogo = dc.ajustesLogo && (d.TamanhoLogoHeight != 0 || d.TamanhoLogoWidth != 0);
    const bool logoemCima = dc.ajustesLogo && d.LogoemCima;
    const double recuoLogo = dc.ajustesLogo ? d.RecuoLogo : 0;
    // An expanded logo takes the whole issuer box instead of name and address.
    const bool expandido = temLogo && !tamanhoLogo && d.ExpandeLogoMarca;
    double xTexto = 4, wTexto = dc.xCentro - 7;
    double topoNome = 14;
    // Logo placement, in order: expanded, explicit size, logo above the name, the header design's
    // own logo box (no adjustments), and otherwise a 90 x 90 box at the left with the text moved
    // to x 98.
    if (temLogo && !continuo) {
        QRectF lugar(4, 14 + recuoLogo, 90, 90);
        if (expandido) {
            // Expanded with adjustments, the logo takes 268 x 101 at the box's left. Without
            // adjustments it is 450 wide, centred in the issuer box.
            lugar = dc.ajustesLogo ? QRectF(2, 14, 268, 101) : QRectF((dc.xCentro - 450) / 2, 14, 450, 101);
        } else if (tamanhoLogo) {
            lugar = QRectF(4, 3 + recuoLogo, d.TamanhoLogoWidth, d.TamanhoLogoHeight);
            // The text starts 2 units after the logo's width. A zero width keeps it at x 4, and
            // the text width is whatever remains up to 269.
            xTexto = d.TamanhoLogoWidth > 0 ? 4 + d.TamanhoLogoWidth + 2 : 4;
            wTexto = 269 - xTexto;
        } else if (logoemCima) {
            // The logo takes a 258 x 42 strip at the top, so the name moves down to y 58.
            lugar = QRectF(8, 16 + recuoLogo, 258, 42);
            xTexto = 8;
            wTexto = 255;
            topoNome = 58;
        } else if (!dc.ajustesLogo) {
            lugar = dc.logo;
        } else {
            xTexto = 98;
            wTexto = 171;
        }
        p.logo(logo, lugar, expandido ? d.ExpandeLogoMarcaConfig() : nullptr);
    }
    // This applies with or without a logo: without one, temLogo is false and the fixed-width text
    // is centred in the issuer box.
    if (!dc.ajustesLogo && !expandido) {
        // Fixed width beside the logo, or centred in the box without one.
        wTexto = dc.larguraNome;
        xTexto = temLogo ? dc.xNome : (dc.xCentro - wTexto) / 2;
    }
    // RecuoEmpresa and RecuoEndereco move the name and address only when logo adjustments are on.
    if (dc.ajustesLogo)
        topoNome += d.RecuoEmpresa;
    if (!continuo && !expandido) {
        ElementoRel &nome = p.memo(xTexto, topoNome, wTexto, 28,
                                   tamanhoLogo ? n.emit_.xNome : d.TextoNomeImpresso(n.emit_.xNome, n.emit_.xFant),
                                   f.TamanhoFonteRazaoSocial, QStringLiteral("rlmEmitente"));
        nome.negrito = true;
        nome.alinhamento = Qt::AlignHCenter | Qt::AlignTop;
        const TenderEmit &e = n.emit_.enderEmit;
        QStringList endereco;
        // The first line carries street, district, postcode, city and state. Phone, site and
        // e-mail follow, and the last two only when set.
        endereco << rtEndereco(e.xLgr, e.nro, e.xCpl, QStringLiteral(" ")) + QStringLiteral(" - ") +
                        e.xBairro.trimmed() + dc.antesCEP + kv::formatarCEPNFe(e.CEP) + QStringLiteral(" - ") +
                        e.xMun + QStringLiteral(" - ") + e.UF;
        endereco << QStringLiteral("TEL: ") + kv::formatarFoneNFe(e.fone);
        if (!d.Site.isEmpty())
            endereco << d.Site;
        if (!d.Email.isEmpty())
            endereco << d.Email;
        const double topoEnd = topoNome + 28 + (dc.ajustesLogo ? d.RecuoEndereco : 0);
        // The address memo runs from its top to 15 units above the box's bottom, at least 10 high.
        // For example, a name at 14 puts the address at 42, giving 117 - 15 - 42 = 60.
        ElementoRel &end = p.memo(xTexto, topoEnd, wTexto, std::max(10.0, caixa - 15 - topoEnd),
                                  endereco.join(tamanhoLogo ? QLatin1Char(' ') : QLatin1Char('\n')),
                                  f.TamanhoFonteEndereco > 0 ? f.TamanhoFonteEndereco : 7,
                                  QStringLiteral("rlmEndereco"));
        end.alinhamento = Qt::AlignHCenter | Qt::AlignTop;
    }

    // Centre box.
    const double xc = dc.xCentro, wc = dc.xChave - dc.xCentro + 1;
    // The left edge of a 158-unit block centred in the centre box, holding the entry/exit captions
    // and the digit's square. For a 200-wide box it is xc + 21.
    const double meio = xc + (wc - 158) / 2;
    if (!continuo) {
        p.quadro(xc, 0, wc, caixa, QStringLiteral("rliCentro"));
        p.texto(xc + 2, 2, wc - 4, 20, QStringLiteral("DANFE"), dc.tamanhoDANFE, true, Qt::AlignHCenter);
        p.texto(xc + 2, 22, wc - 4, 9, QStringLiteral("DOCUMENTO AUXILIAR DA"), 6, false, Qt::AlignHCenter);
        p.texto(xc + 2, 31, wc - 4, 9, QStringLiteral("NOTA FISCAL ELETRÔNICA"), 6, false, Qt::AlignHCenter);
        p.texto(meio + 8, 46, 90, 9, QStringLiteral("0 - ENTRADA"), 6, false, Qt::AlignLeft);
        p.texto(meio + 8, 56, 90, 9, QStringLiteral("1 - SAÍDA"), 6, false, Qt::AlignLeft);
        p.quadro(meio + 123, 44, 25, 25);
    }
    // The digit prints even on continuous forms: 1 for an exit note, 0 for anything else.
    p.texto(meio + 123, 44, 25, 25, n.ide.tpNF == tnfSaida ? QStringLiteral("1") : QStringLiteral("0"), 12, true,
            Qt::AlignHCenter, QStringLiteral("rllEntradaSaida"));
    const bool courier = f.Nome == nfCourierNew;
    // A Courier font uses its own size and a downward shift from the header design for the number.
    p.texto(xc + 2, 74 + (courier ? dc.descidaCourier : 0), wc - 4, 12, QStringLiteral("Nº ") + NumeroNota(d, n),
            courier ? dc.numeroCourier : dc.tamanhoNumero, true, Qt::AlignHCenter, QStringLiteral("rllNumNF1"));
    p.texto(xc + 2, 87, wc - 4, 12, textoSerie(), dc.tamanhoSerie, dc.serieNegrito, Qt::AlignHCenter,
            QStringLiteral("rllSERIE1"));
    ElementoRel &folha = p.texto(xc + 2, 100, wc - 4, 12, QStringLiteral("fl. %PAGINA%/%PAGINAS%"), 7, true,
                                 Qt::AlignHCenter, QStringLiteral("rllPageNumber"));
    folha.contadorPaginas = true;

    // Right box: barcode, key, and the variable lines under them.
    const QString chave = ExtrairChaveAcesso(n.infNFe.Id);
    const double xk = dc.xChave, wk = L - dc.xChave;
    if (!continuo) {
        p.quadro(xk, 0, wk, caixa, QStringLiteral("rliChave"));
        p.linha(xk, 48, wk, 0);
        p.linha(xk, 78, wk, 0);
        p.titulo(xk + 3, 49, wk - 11, QStringLiteral("CHAVE DE ACESSO"));
    }
    const QRectF &cb = dc.barras, &fs = dc.barrasFS;
    p.barras(cb.x(), cb.y(), cb.width(), cb.height(), chave, QStringLiteral("rlbCodigoBarras"));
    ElementoRel &ch = p.texto(xk + 3, 58, wk - 6, 18, FormatarChaveAcesso(chave), courier ? 7 : 8, true, Qt::AlignHCenter,
                              QStringLiteral("rllChave"));
    ch.fonte = f.Familia();
    // Shrinks the key one point at a time, down to 4, until its measured width fits the box less
    // 10 scaled units. For example, a 7-point key slightly too wide is tried again at 6.
    while (ch.tamanho > 4 && kv::LarguraTexto(ch, ch.texto) > ch.area.width() - Px(10 * geo.escala))
        ch.tamanho -= 1;
    // These hidden elements are filled and shown later. aplicarStatus sets rllXmotivo, the
    // emission-type switch below shows the portal lines, and the contingency case fills the FS
    // barcode.
    p.texto(xk + 3, 80, wk - 6, 20, QString(), 11, true, Qt::AlignHCenter, QStringLiteral("rllXmotivo")).visivel = false;
    p.texto(xk + 3, 80, wk - 6, 11, QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"), 7, false,
            Qt::AlignHCenter, QStringLiteral("rllDadosVariaveis1a"))
        .visivel = false;
    p.texto(xk + 3, 91, wk - 6, 11, d.EnderecoPortalNacional, 7, true, Qt::AlignHCenter,
            QStringLiteral("rllDadosVariaveis1b"))
        .visivel = false;
    p.texto(xk + 3, 102, wk - 6, 11, QStringLiteral("ou no site da Sefaz Autorizadora"), 7, false, Qt::AlignHCenter,
            QStringLiteral("rllDadosVariaveis1c"))
        .visivel = false;
    p.barras(fs.x(), fs.y(), fs.width(), fs.height(), QString(), QStringLiteral("rlbCodigoBarrasFS")).visivel = false;

    // Operation nature, the variable field and the registrations.
    const double topo = caixa;
    // Frames the two field rows under the top boxes across the full design width.
    rtCaixa(p, topo, 2, h, 0, L);
    p.campo(topo, h, 3, xk, QStringLiteral("NATUREZA DE OPERAÇÃO"), n.ide.natOp);
    p.linha(xk, topo, 0, h + 1);
    p.titulo(xk + 3, topo + 1, wk - 6, QString(), Qt::AlignLeft, QStringLiteral("rllDadosVariaveis3_Descricao"));
    p.valor(xk + 4, topo + h - 13, wk - 8, 13, QString(), Qt::AlignHCenter, QStringLiteral("rllDadosVariaveis3"));
    const QString cnpj = FormatarCNPJouCPF(n.emit_.CNPJCPF);
    p.campo(topo + h, h, 3, dc.xIEST - 3, QStringLiteral("INSCRIÇÃO ESTADUAL"), n.emit_.IE, Qt::AlignLeft,
            QStringLiteral("rllInscricaoEstadual"));
    p.campo(topo + h, h, dc.xIEST, dc.xCNPJ - 3, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), n.emit_.IEST,
            Qt::AlignLeft, QStringLiteral("rllInscrEstSubst"));
    p.campo(topo + h, h, dc.xCNPJ, L, dc.rotuloCNPJ, cnpj, Qt::AlignHCenter, QStringLiteral("rllCNPJ"));

    // Variable field by emission type.
    ElementoRel &descricao = rlbEmitente->Elemento(QStringLiteral("rllDadosVariaveis3_Descricao"));
    ElementoRel &variavel = rlbEmitente->Elemento(QStringLiteral("rllDadosVariaveis3"));
    // A protocol set on the DANFE replaces the one built from the processing number and the
    // receipt time.
    const QString protocolo = !d.Protocolo.isEmpty()
                                  ? d.Protocolo
                                  : n.procNFe.nProt + QLatin1Char(' ') + kv::formatarDataHoraNFe(n.procNFe.dhRecbto);
    switch (n.ide.tpEmis) {
    case teContingencia:
    case teFSDA: {
        descricao.texto = QStringLiteral("DADOS DA NF-E");
        QString chaveCont;
        // The contingency key comes from the DANFE's RURoNFe when it is a TRURoNFe; otherwise a
        // temporary one builds it.
        if (auto *nfe = dynamic_cast<TRURoNFe *>(d.RURoNFe()))
            chaveCont = nfe->MontarChaveContingencia(n);
        else
            chaveCont = TRURoNFe().MontarChaveContingencia(n);
        ElementoRel &fs = rlbEmitente->Elemento(QStringLiteral("rlbCodigoBarrasFS"));
        fs.texto = chaveCont;
        fs.visivel = true;
        variavel.texto = FormatarChaveAcesso(chaveCont);
        break;
    }
    case teDPEC:
        rlbEmitente->Elemento(QStringLiteral("rllDadosVariaveis1a")).visivel = true;
        rlbEmitente->Elemento(QStringLiteral("rllDadosVariaveis1b")).visivel = true;
        // Without a protocol, EPEC shows its registration number from the DANFE settings. With a
        // protocol it shows the protocol and leaves the caption to aplicarStatus.
        if (n.procNFe.nProt.isEmpty()) {
            descricao.texto = QStringLiteral("NÚMERO DE REGISTRO DO EPEC");
            variavel.texto = d.Protocolo;
        } else {
            variavel.texto = protocolo;
        }
        break;
    // Offline emission leaves the variable field empty.
    case teOffLine:
        break;
    default:
        // The portal lines are shown only once the NF-e has a status code above zero.
        if (n.procNFe.cStat > 0)
            for (const char *nome : {"rllDadosVariaveis1a", "rllDadosVariaveis1b", "rllDadosVariaveis1c"})
                rlbEmitente->Elemento(QString::fromLatin1(nome)).visivel = true;
        variavel.texto = protocolo;
        break;
    }

    // Every page after the first: no footers, the items' heading says it
    // continues.
    rlbEmitente->AntesImprimir = [this](BandaRel &) {
        // The count starts at 0 in Preparar, so the first call makes page 1 and every later call
        // marks a continuation page.
        ++m_pagina;
        if (m_pagina > 1) {
            // A page that only continues the additional data has no item
            // rows to head.
            rlbCabecalhoItens->visivel = fpQuantItens > 0 && !m_itensImpressos;
            // The same heading band is reused on continuation pages, so only its caption changes.
            rlbCabecalhoItens->Elemento(QStringLiteral("rllCabItens")).texto =
                QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS");
            for (ElementoRel &e : rlbCabecalhoItens->elementos)
                if (e.nome == QLatin1StringView("rliMarcaDagua1"))
                    e.area.moveTop(Px(300) - rlbEmitente->altura);
            // The subclass hook runs once per continuation page, after the shared changes above.
            aoPaginaSeguinte();
        }
    };
}

void TfrlDANFeRLRetrato::montarDestinatario()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const int h = d.AltLinhaComun;
    const double topo = m_geo.topo;
    // Three field rows under the heading. Each field spans from its x to the next field's x, and
    // the last one ends at 740.
    rlbDestinatario = &rtBandaCaixa(RLNFe, TipoBanda::Titulo, QStringLiteral("DESTINATÁRIO / REMETENTE"), 3, h,
                                    *d.Fonte(), m_geo, 2);
    rtPincel p(*rlbDestinatario, *d.Fonte(), fpAuxDiferencaPDF, m_geo);
    const TDest &dest = n.dest;
    const TEnderDest &e = dest.enderDest;
    // A foreign identifier takes the place of the formatted CNPJ/CPF.
    const QString doc = !dest.idEstrangeiro.isEmpty() ? dest.idEstrangeiro : FormatarCNPJouCPF(dest.CNPJCPF);
    p.campo(topo, h, 3, 525, QStringLiteral("NOME / RAZÃO SOCIAL"), dest.xNome);
    p.campo(topo, h, 525, 650, QStringLiteral("CNPJ / CPF"), doc, Qt::AlignHCenter);
    p.campo(topo, h, 650, 740, QStringLiteral("DATA DA EMISSÃO"), kv::formatarDataNFe(n.ide.dhEmi), Qt::AlignHCenter);
    p.campo(topo + h, h, 3, 413, QStringLiteral("ENDEREÇO"), rtEndereco(e.xLgr, e.nro, e.xCpl, QStringLiteral(" ")));
    p.campo(topo + h, h, 413, 577, QStringLiteral("BAIRRO / DISTRITO"), e.xBairro);
    p.campo(topo + h, h, 577, 650, QStringLiteral("CEP"), kv::formatarCEPNFe(e.CEP), Qt::AlignHCenter);
    p.campo(topo + h, h, 650, 740, QStringLiteral("DATA SAÍDA / ENTRADA"), kv::formatarDataNFe(n.ide.dhSaiEnt),
            Qt::AlignHCenter);
    // Layouts before 3.0 take the exit time from hSaiEnt, later ones from dhSaiEnt.
    const QTime hora = n.infNFe.versao < 3.0 ? n.ide.hSaiEnt.time() : n.ide.dhSaiEnt.time();
    p.campo(topo + 2 * h, h, 3, 319, QStringLiteral("MUNICÍPIO"), e.xMun);
    p.campo(topo + 2 * h, h, 319, 476, QStringLiteral("FONE / FAX"), kv::formatarFoneNFe(e.fone));
    p.campo(topo + 2 * h, h, 476, 525, QStringLiteral("UF"), e.UF, Qt::AlignHCenter);
    p.campo(topo + 2 * h, h, 525, 650, QStringLiteral("INSCRIÇÃO ESTADUAL"), dest.IE);
    // An invalid time or exactly midnight prints an empty cell.
    p.campo(topo + 2 * h, h, 650, 740, QStringLiteral("HORA DA SAÍDA"),
            hora.isValid() && hora != QTime(0, 0) ? hora.toString(QStringLiteral("hh:mm:ss")) : QString(),
            Qt::AlignHCenter);
}

void TfrlDANFeRLRetrato::montarLocal(BandaRel *&banda, const QString &titulo, bool entrega)
{
    // Delivery and pickup share the same type, so one layout serves both.
    const TRetirada &l = entrega ? fpNFe->entrega : fpNFe->retirada;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const int h = d.AltLinhaComun;
    const double topo = m_geo.topo;
    banda = &rtBandaCaixa(RLNFe, TipoBanda::Titulo, titulo, 3, h, *d.Fonte(), m_geo);
    // The block shows only when the place has a street.
    banda->visivel = !l.xLgr.isEmpty();
    rtPincel p(*banda, *d.Fonte(), fpAuxDiferencaPDF, m_geo);
    p.campo(topo, h, 3, 526, QStringLiteral("NOME / RAZÃO SOCIAL"), l.xNome);
    p.campo(topo, h, 526, 650, QStringLiteral("CNPJ / CPF"), FormatarCNPJouCPF(l.CNPJCPF), Qt::AlignHCenter);
    p.campo(topo, h, 650, 740, QStringLiteral("INSCRIÇÃO ESTADUAL"), l.IE);
    p.campo(topo + h, h, 3, 482, QStringLiteral("ENDEREÇO"), rtEndereco(l.xLgr, l.nro, l.xCpl, QStringLiteral(" - ")));
    p.campo(topo + h, h, 482, 650, QStringLiteral("BAIRRO / DISTRITO"), l.xBairro);
    p.campo(topo + h, h, 650, 740, QStringLiteral("CEP"), kv::formatarCEPNFe(l.CEP), Qt::AlignHCenter);
    p.campo(topo + 2 * h, h, 5, 612, QStringLiteral("MUNICÍPIO"), l.xMun);
    p.campo(topo + 2 * h, h, 612, 650, QStringLiteral("UF"), l.UF, Qt::AlignHCenter);
    p.campo(topo + 2 * h, h, 650, 740, QStringLiteral("TELEFONE / FAX"), kv::formatarFoneNFe(l.fone));
}

void TfrlDANFeRLRetrato::montarFatura()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const int h = d.AltLinhaComun;
    const double topo = m_geo.topo;
    rlbFaturaReal = &rtBandaCaixa(RLNFe, TipoBanda::Titulo, QStringLiteral("FATURA"), 1, h, *d.Fonte(), m_geo);
    rtPincel p(*rlbFaturaReal, *d.Fonte(), fpAuxDiferencaPDF, m_geo);
    const TFat &fat = n.cobr.fat;
    const bool temFatura = !fat.nFat.isEmpty();
    QString primeiro;
    bool visivel = d.ExibeCampoFatura;
    // The 1e-9 tolerance lets a version stored as 3.9999999999 count as 4.0. From 4.0 on, the
    // block needs an invoice number to show.
    if (n.infNFe.versao >= 4.0 - 1e-9) {
        primeiro = QStringLiteral("DADOS DA FATURA");
        visivel = visivel && temFatura;
    } else {
        // Older layouts label by payment indicator. Cash and term payments show the block even
        // without an invoice number; any other indicator needs one.
        switch (n.ide.indPag) {
        case ipVista: primeiro = QStringLiteral("PAGAMENTO A VISTA"); break;
        case ipPrazo: primeiro = QStringLiteral("PAGAMENTO A PRAZO"); break;
        default:
            primeiro = QStringLiteral("OUTROS");
            visivel = visivel && temFatura;
            break;
        }
    }
    rlbFaturaReal->visivel = visivel;
    p.valor(4, topo + h - 13, 250, 13, primeiro, Qt::AlignLeft, QStringLiteral("rllFaturaTipo"));
    // Without an invoice number only the type label prints.
    if (temFatura) {
        p.campo(topo, h, 264, 439, QStringLiteral("NÚMERO"), fat.nFat);
        p.campo(topo, h, 439, 541, QStringLiteral("VALOR ORIGINAL"), rtValor(fat.vOrig), Qt::AlignRight);
        p.campo(topo, h, 541, 652, QStringLiteral("VALOR DESCONTO"), rtValor(fat.vDesc), Qt::AlignRight);
        p.campo(topo, h, 652, 740, QStringLiteral("VALOR LÍQUIDO"), rtValor(fat.vLiq), Qt::AlignRight);
    }
}

BandaRel &TfrlDANFeRLRetrato::bandaGrade(const QString &titulo, int entradas, const QString &nomeQuadro)
{
    BandaRel &b = rtBandaGrade(RLNFe, titulo, entradas, *fpDANFe->Fonte(), nomeQuadro);
    // Payments pass an empty frame name, so they get the frame from rtBandaGrade but no dividers.
    if (!nomeQuadro.isEmpty()) {
        // The three column dividers take the frame's top and height.
        rtPincel p(b, *fpDANFe->Fonte(), 0, m_geo);
        // The frame's height is read back from the drawn element, so the dividers are given the
        // frame's height in its drawn units.
        const double altura = b.Elemento(nomeQuadro).area.height();
        for (double x : {185.0, 370.0, 555.0})
            p.linha(x, 12, 0, 0, QStringLiteral("rliFaturaDivisor")).area.setHeight(altura);
    }
    return b;
}

QPointF TfrlDANFeRLRetrato::celulaGrade(int i) const
{
    return rtCelulaGrade(i);
}

int TfrlDANFeRLRetrato::maximoGrade(bool pagamentos) const
{
    // Payments stop at 16 (four rows) and duplicates at 60 (fifteen rows); the landscape allows 15
    // of each.
    return pagamentos ? 16 : 60;
}

const GeometriaDANFe &TfrlDANFeRLRetrato::geometriaGrade() const
{
    return m_geo;
}

void TfrlDANFeRLRetrato::montarDuplicatas()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    // Duplicates beyond the grid's maximum are not printed.
    const int total = std::min(n.cobr.dup.Count(), maximoGrade(false));
    rlbFatura = &bandaGrade(QStringLiteral("DUPLICATAS"), total, QStringLiteral("rliFatura"));
    // The block needs at least one duplicate and the duplicates option.
    rlbFatura->visivel = !n.cobr.dup.IsEmpty() && d.ExibeCampoDuplicata;
    rtPincel p(*rlbFatura, *d.Fonte(), 0, geometriaGrade());
    for (int i = 0; i < total; ++i) {
        const TDupCollectionItem &dup = *n.cobr.dup[i];
        const QPointF c = celulaGrade(i);
        const QString sufixo = QString::number(i + 1);
        // Each cell holds number (60 wide), due date at +62 (55 wide) and value at +115 (64 wide),
        // ending at 179 inside the 185-unit column. Element names count from 1.
        p.valor(c.x(), c.y(), 60, 12, dup.nDup, Qt::AlignLeft, QStringLiteral("rllFatNum") + sufixo).tamanho = 7;
        p.valor(c.x() + 62, c.y(), 55, 12, kv::formatarDataNFe(dup.dVenc), Qt::AlignLeft,
                QStringLiteral("rllFatData") + sufixo)
            .tamanho = 7;
        p.valor(c.x() + 115, c.y(), 64, 12, rtValor(dup.vDup), Qt::AlignRight, QStringLiteral("rllFatValor") + sufixo)
            .tamanho = 7;
    }
}

void TfrlDANFeRLRetrato::montarPagamentos()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const int total = std::min(n.pag.Count(), maximoGrade(true));
    rlbPagamentoReal = &bandaGrade(QStringLiteral("PAGAMENTO"), total, QString());
    // Shown only when payments are set to print as a frame and there is at least one payment.
    rlbPagamentoReal->visivel = d.ExibeCampoDePagamento == eipQuadro && !n.pag.IsEmpty();
    rtPincel p(*rlbPagamentoReal, *d.Fonte(), 0, geometriaGrade());
    for (int i = 0; i < total; ++i) {
        const TpagCollectionItem &pg = *n.pag[i];
        const QPointF c = celulaGrade(i);
        // Payment element names count from 0, unlike the duplicates' names.
        p.valor(c.x(), c.y(), 110, 12, FormaPagamentoToDescricao(pg.tPag, pg.xPag), Qt::AlignLeft,
                QStringLiteral("RLPagDescricao%1").arg(i))
            .tamanho = 7;
        p.valor(c.x() + 112, c.y(), 67, 12, rtValor(pg.vPag), Qt::AlignRight, QStringLiteral("RLPagValor%1").arg(i))
            .tamanho = 7;
    }
}

void TfrlDANFeRLRetrato::montarImposto()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const int h = d.AltLinhaComun;
    const double topo = m_geo.topo;
    rlbImposto = &rtBandaCaixa(RLNFe, TipoBanda::Titulo, QStringLiteral("CÁLCULO DO IMPOSTO"), 2, h, *d.Fonte(), m_geo);
    rtPincel p(*rlbImposto, *d.Fonte(), 0, m_geo);
    // The grey shade sits behind the second row's last cell, the note total at 576.
    p.quadro(576, topo + h + 1, 163, h - 1, QString(), rtCinza);
    const TICMSTot &t = n.total.ICMSTot;
    // The approximate-tax cell needs a positive total and the normal print mode.
    const bool tributos = t.vTotTrib > 0 && d.ImprimeTributos == trbNormal;
    const QList<double> x1 = colunasImposto(tributos);
    QList<QString> r1 = {QStringLiteral("BASE DE CÁLCULO DO ICMS"), QStringLiteral("VALOR DO ICMS"),
                         QStringLiteral("BASE CÁLC. ICMS SUBST."), QStringLiteral("VALOR DO ICMS SUBST.")};
    QList<QString> v1 = {rtValor(t.vBC), rtValor(t.vICMS), rtValor(t.vBCST), rtValor(t.vST)};
    if (tributos) {
        r1 << QStringLiteral("VALOR APROX. DOS TRIBUTOS");
        v1 << rtValor(t.vTotTrib);
    }
    r1 << QStringLiteral("VALOR TOTAL DOS PRODUTOS");
    // TextoVProd formats the products total; the other values go through rtValor.
    v1 << d.TextoVProd(t.vProd, kv::DecimalFixo());
    // Each cell spans to the next x and the last ends at 740. colunasImposto must return at most
    // as many edges as r1 has captions: 5 without the tax cell, 6 with it.
    for (int i = 0; i < x1.size(); ++i)
        p.campo(topo, h, x1[i], i + 1 < x1.size() ? x1[i + 1] : 740, r1[i], v1[i], Qt::AlignRight);
    const QList<double> x2 = {3, 115, 231, 347, 463, 576};
    const QList<QString> r2 = {QStringLiteral("VALOR DO FRETE"),       QStringLiteral("VALOR DO SEGURO"),
                               QStringLiteral("DESCONTO"),             QStringLiteral("OUTRAS DESP. ACESS."),
                               QStringLiteral("VALOR DO IPI"),         QStringLiteral("VALOR TOTAL DA NOTA")};
    const QList<QString> v2 = {rtValor(t.vFrete), rtValor(t.vSeg),  rtValor(t.vDesc),
                               rtValor(t.vOutro), rtValor(t.vIPI),  rtValor(t.vNF)};
    for (int i = 0; i < x2.size(); ++i)
        p.campo(topo + h, h, x2[i], i + 1 < x2.size() ? x2[i + 1] : 740, r2[i], v2[i], Qt::AlignRight);
}

QList<double> TfrlDANFeRLRetrato::colunasImposto(bool tributos) const
{
    // With the approximate taxes the first row has six cells, without them
    // five wider ones.
    return tributos ? QList<double>{3, 115, 231, 347, 463, 576} : QList<double>{3, 147, 291, 435, 576};
}

void TfrlDANFeRLRetrato::montarTransporte()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const int h = d.AltLinhaComun;
    const double topo = m_geo.topo;
    const double alturaRotulo = 12;
    // At least one volume row is drawn; each further volume adds a 12-unit row. For 3 volumes the
    // extra is 24 and the frame is 3h + 25.
    const int volumes = std::max(1, n.transp.vol.Count());
    const double extra = (volumes - 1) * alturaRotulo;
    const double quadro = 3 * h + 1 + extra;
    // The band holds the heading above the frame (topo), the frame, and 2 units more.
    rlbTransp = &RLNFe.Banda(TipoBanda::Titulo, Px(topo + quadro + 2));
    rtPincel p(*rlbTransp, *d.Fonte(), fpAuxDiferencaPDF, m_geo);
    p.tituloBloco(quadro, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
    p.quadro(0, topo, rtLargura, quadro, QStringLiteral("rliTransp"));
    p.linha(0, topo + h, rtLargura, 0);
    p.linha(0, topo + 2 * h, rtLargura, 0);
    const TTransporta &tr = n.transp.transporta;
    const TveicTransp &v = n.transp.veicTransp;
    bool ok = false;
    // A version that fails to convert falls back to 4.00 for the freight description.
    const TdfVersaoDF versao = DblToVersaoDF(ok, n.infNFe.versao);
    p.campo(topo, h, 3, 319, QStringLiteral("RAZÃO SOCIAL"), tr.xNome);
    p.campo(topo, h, 319, 427, QStringLiteral("FRETE POR CONTA"),
            ModFreteToDescricao(n.transp.modFrete, ok ? versao : ve400));
    p.campo(topo, h, 427, 504, QStringLiteral("CÓDIGO ANTT"), v.RNTC);
    p.campo(topo, h, 504, 584, QStringLiteral("PLACA DO VEÍCULO"), v.placa);
    p.campo(topo, h, 584, 618, QStringLiteral("UF"), v.UF, Qt::AlignHCenter);
    p.campo(topo, h, 618, 740, QStringLiteral("CNPJ / CPF"), FormatarCNPJouCPF(tr.CNPJCPF), Qt::AlignHCenter);
    p.campo(topo + h, h, 3, 383, QStringLiteral("ENDEREÇO"), tr.xEnder);
    p.campo(topo + h, h, 383, 584, QStringLiteral("MUNICÍPIO"), tr.xMun);
    p.campo(topo + h, h, 584, 618, QStringLiteral("UF"), tr.UF, Qt::AlignHCenter);
    p.campo(topo + h, h, 618, 740, QStringLiteral("INSCRIÇÃO ESTADUAL"), tr.IE);

    const QList<double> x = {3, 94, 229, 359, 490, 618, 740};
    const QStringList rotulos = {QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"),
                                 QStringLiteral("MARCA"),      QStringLiteral("NUMERAÇÃO"),
                                 QStringLiteral("PESO BRUTO (Kg)"), QStringLiteral("PESO LÍQUIDO (Kg)")};
    const QStringList nomes = {QStringLiteral("rllTransQTDE"),       QStringLiteral("rllTransEspecie"),
                               QStringLiteral("rllTransMarca"),      QStringLiteral("rllTransNumeracao"),
                               QStringLiteral("rllTransPesoBruto"),  QStringLiteral("rllTransPesoLiq")};
    const double linha3 = topo + 2 * h;
    for (int c = 0; c < 6; ++c) {
        // The column dividers run from the third row's top through every extra volume row.
        p.linha(x[c] - 3, linha3, 0, h + 1 + extra);
        p.titulo(x[c], linha3 + 1, x[c + 1] - x[c] - 4, rotulos[c]);
    }
    // The format mask gives weights three decimals.
    const QString m3 = QStringLiteral(",0.000");
    for (int k = 0; k < volumes; ++k) {
        // With no volumes the single row stays as six empty strings.
        QStringList valores(6);
        if (k < n.transp.vol.Count()) {
            const TVolCollectionItem &vol = *n.transp.vol[k];
            // A zero quantity or weight prints blank.
            valores = {vol.qVol > 0 ? QString::number(vol.qVol) : QString(), vol.esp, vol.marca, vol.nVol,
                       vol.pesoB > 0 ? kv::formatarValorNFe(vol.pesoB, m3) : QString(),
                       vol.pesoL > 0 ? kv::formatarValorNFe(vol.pesoL, m3) : QString()};
        }
        for (int c = 0; c < 6; ++c) {
            // Quantity and both weights are right-aligned; species, brand and numbering are
            // left-aligned.
            const Qt::Alignment a = c >= 4 || c == 0 ? Qt::AlignRight : Qt::AlignLeft;
            p.valor(x[c] + 1, linha3 + h - 13 + k * alturaRotulo, x[c + 1] - x[c] - 6, 13, valores[c], a,
                    k == 0 ? nomes[c] : nomes[c] + QString::number(k));
        }
    }
}

void TfrlDANFeRLRetrato::montarAvisos()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    // The banner starts hidden; aplicarStatus fills it and shows it for cancelled or denied notes.
    rlbCanceladaDenegada = &RLNFe.Banda(TipoBanda::CabecalhoColunas, Px(30));
    rlbCanceladaDenegada->visivel = false;
    rtPincel p(*rlbCanceladaDenegada, *d.Fonte(), 0, m_geoCabecalho);
    p.quadro(0, 3, rtLargura, 24, QString(), rtCinza);
    p.texto(0, 3, rtLargura, 24, QString(), 14, true, Qt::AlignHCenter, QStringLiteral("rllCanceladaDenegada"));

    rlbAvisoContingencia = &RLNFe.Banda(TipoBanda::CabecalhoColunas, Px(36));
    // Any emission type other than normal shows the contingency banner.
    rlbAvisoContingencia->visivel = n.ide.tpEmis != teNormal;
    rtPincel a(*rlbAvisoContingencia, *d.Fonte(), 0, m_geoCabecalho);
    a.quadro(0, 2, rtLargura, 32, QString(), QColor(0x80, 0x80, 0x80));
    ElementoRel &t1 = a.texto(0, 3, rtLargura, 16,
                              QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos"),
                              11, true, Qt::AlignHCenter, QStringLiteral("rllContingencia"));
    t1.cor = Qt::white;
    ElementoRel &t2 = a.texto(0, 19, rtLargura, 14, QString(), 7, true, Qt::AlignHCenter,
                              QStringLiteral("rllContingencia2"));
    t2.cor = Qt::white;
    // Elements are found again by name: adding one may move the others.
    if (n.ide.tpEmis == teDPEC) {
        // For DPEC the banner shows only while there is no protocol.
        rlbAvisoContingencia->visivel = n.procNFe.nProt.isEmpty();
        rlbAvisoContingencia->Elemento(QStringLiteral("rllContingencia")).texto = QStringLiteral("DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal "
                                  "do Brasil");
    }
    // The second line needs both the contingency time and the reason.
    if (n.ide.dhCont.isValid() && !n.ide.xJust.isEmpty())
        rlbAvisoContingencia->Elemento(QStringLiteral("rllContingencia2")).texto = QStringLiteral("Data / Hora da entrada em contingência: ") +
                   kv::formatarDataHoraNFe(n.ide.dhCont) + QStringLiteral(" Motivo contingência: ") + n.ide.xJust;
}

void TfrlDANFeRLRetrato::montarItens()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TFonte &f = *d.Fonte();

    // Column geometry: the code column follows LarguraCodProd; without the
    // discount column, quantity, unit value and total share its width.
    const int cod = d.LarguraCodProd;
    // The code column's divider is 2 units past its width and the description starts 2 further.
    // With a width of 50, the divider is at 52 and the description at 54.
    const double divCod = cod + 2;
    const double xDesc = divCod + 2;
    const double xNCM = 244;
    // This must be set before colunasValores, which reads it.
    m_descontoVisivel = d.MostrarDescontoItem(n.total.ICMSTot.vDesc.paraDouble());
    const auto [xQtd, wQtd, divUnit, xUnit, wUnit, divTot, xTot, wTot] =
        colunasValores({359, 45, 404, 405, 50, 455, 455, 52}, 509 + 44);

    rlbCabecalhoItens = &RLNFe.Banda(TipoBanda::CabecalhoColunas, Px(31));
    rlbCabecalhoItens->visivel = fpQuantItens > 0;
    rtPincel c(*rlbCabecalhoItens, f, 0, m_geo);
    c.cabecalho(0, 0, 400, QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"), QStringLiteral("rllCabItens"));
    c.quadro(0, 11, rtLargura, 20, QString(), rtCinza);
    struct Coluna {
        double x, w;
        QString l1, l2;
        QString nome;
    };
    // Simples Nacional and MEI issuers head the column CSOSN / CST; the others head it CST.
    const QString cst = n.emit_.CRT == crtSimplesNacional || n.emit_.CRT == crtMEI ? QStringLiteral("CSOSN")
                                                                                    : QStringLiteral("CST");
    const QList<Coluna> colunas = {
        {1, double(cod), cod < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.") : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO"), QString(), QStringLiteral("lblCodigo")},
        {xDesc, xNCM - 1 - xDesc, xNCM - xDesc < 73 ? QStringLiteral("DESCR. PROD. / SERV.") : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"), QString(), QStringLiteral("lblDescricao")},
        {244, 38, QStringLiteral("NCM / SH"), QString(), QString()},
        {284, 22, cst, cst == QLatin1StringView("CSOSN") ? QStringLiteral("/ CST") : QString(), QStringLiteral("lblCST")},
        {308, 22, QStringLiteral("CFOP"), QString(), QString()},
        {331, 27, QStringLiteral("UNID."), QString(), QString()},
        {xQtd, wQtd, wQtd < 48 ? QStringLiteral("QUANT.") : QStringLiteral("QUANTIDADE"), QString(), QStringLiteral("lblQuantidade")},
        {xUnit, wUnit, wUnit < 62 ? QStringLiteral("VALOR") : QStringLiteral("VALOR UNITÁRIO"), wUnit < 62 ? QStringLiteral("UNITÁRIO") : QString(), QStringLiteral("lblValorUnitario")},
        {xTot, wTot, wTot < 53 ? QStringLiteral("VALOR") : QStringLiteral("VALOR TOTAL"), wTot < 53 ? QStringLiteral("TOTAL") : QString(), QStringLiteral("lblValorTotal")},
        {556, 52, QStringLiteral("BASE"), QStringLiteral("CÁLC. ICMS"), QString()},
        {611, 38, QStringLiteral("VALOR"), QStringLiteral("I.C.M.S."), QString()},
        {652, 38, QStringLiteral("VALOR"), QStringLiteral("I.P.I."), QString()},
        {692, 22, QStringLiteral("ALÍQ."), QStringLiteral("ICMS"), QString()},
        {716, 22, QStringLiteral("ALÍQ."), QStringLiteral("IPI"), QString()},
    };
    for (const Coluna &col : colunas) {
        // Two-line captions print as two fixed titles at y 14 and y 21.
        if (!col.l2.isEmpty()) {
            c.titulo(col.x, 14, col.w, col.l1, Qt::AlignHCenter, col.nome);
            c.titulo(col.x, 21, col.w, col.l2, Qt::AlignHCenter);
            continue;
        }
        // A caption wider than its column wraps onto the strip's second line.
        ElementoRel caption;
        caption.tipo = TipoElemento::Memo;
        caption.texto = col.l1;
        caption.tamanho = c.courier(5);
        caption.fonte = f.Familia();
        // The caption is measured at the size it is drawn with, so wrapping matches what prints.
        const bool duasLinhas = kv::LarguraTexto(caption, col.l1) > Px(col.w);
        c.memo(col.x, duasLinhas ? 13 : 18, col.w, 16, col.l1, c.courier(5), col.nome).alinhamento =
            Qt::AlignHCenter | Qt::AlignTop;
    }
    // The discount heading is drawn apart from the list so it can be hidden with its column.
    ElementoRel &descCab = c.titulo(509, 14, 44, QStringLiteral("DESCONTO"), Qt::AlignHCenter, QStringLiteral("lblDesconto"));
    descCab.visivel = m_descontoVisivel;

    const double h = m_alturaLinhaItem;
    rlbItens = &RLNFe.Banda(TipoBanda::SubDetalhe, Px(h));
    rtPincel r(*rlbItens, f, 0, m_geo);
    const double fonteItem = 5;
    // Each row starts with a hidden shaded background and a line across its top.
    fundoLinhaItem(r, rtLargura, h);
    auto celula = [&](double x, double w, Qt::Alignment a, const QString &nome) -> ElementoRel & {
        return celulaItem(r, x, 1, w, h - 1, a, nome);
    };
    celula(1, cod, Qt::AlignLeft, QStringLiteral("txtCodigo"));
    celula(xDesc, xNCM - 22 - xDesc, Qt::AlignLeft, QStringLiteral("txtDescricao"));
    celula(xNCM, 38, Qt::AlignHCenter, QStringLiteral("txtNCM"));
    celula(284, 22, Qt::AlignHCenter, QStringLiteral("txtCST"));
    celula(308, 22, Qt::AlignHCenter, QStringLiteral("txtCFOP"));
    celula(331, 27, Qt::AlignHCenter, QStringLiteral("txtUnidade"));
    celula(xQtd, wQtd, Qt::AlignRight, QStringLiteral("txtQuantidade"));
    celula(xUnit, wUnit, Qt::AlignRight, QStringLiteral("txtValorUnitario"));
    celula(xTot, wTot, Qt::AlignRight, QStringLiteral("txtValorTotal"));
    celula(509, 44, Qt::AlignRight, QStringLiteral("txtValorDesconto")).visivel = m_descontoVisivel;
    celula(556, 52, Qt::AlignRight, QStringLiteral("txtBaseICMS"));
    celula(611, 38, Qt::AlignRight, QStringLiteral("txtValorICMS"));
    celula(652, 38, Qt::AlignRight, QStringLiteral("txtValorIPI"));
    celula(692, 22, Qt::AlignRight, QStringLiteral("txtAliqICMS"));
    celula(716, 22, Qt::AlignRight, QStringLiteral("txtAliqIPI"));
    // The item's extra information starts one row height down, with zero height and hidden;
    // preencherItem fills it, shows it and moves it.
    ElementoRel &infAd = r.memo(xDesc, h, xNCM - 22 - xDesc, 0, QString(), fonteItem, QStringLiteral("rlmObsItem"), true);
    infAd.visivel = false;
    // Column dividers as tall as the row.
    for (double x : {divCod, xNCM - 2, 282.0, 306.0, 329.0, 357.0, divUnit, divTot, 507.0, 554.0, 609.0, 650.0, 690.0, 714.0})
        if (x != 507.0 || m_descontoVisivel)
            r.linha(x, 0, 0, h, QStringLiteral("rlsDivisor"));

    // The band repeats once per item. AoItem stores the index that preencherItem reads, so it must
    // run before each row's AntesImprimir.
    rlbItens->Itens = [this] { return fpQuantItens; };
    rlbItens->AoItem = [this](int i) { m_item = i; };
    rlbItens->AntesImprimir = [this](BandaRel &b) { preencherItem(b); };
}

void TfrlDANFeRLRetrato::fundoLinhaItem(rtPincel &r, double largura, double altura) const
{
    // The shade is a borderless box in the highlight colour, hidden until preencherItem shows it
    // on alternate rows.
    ElementoRel &fundo = r.quadro(0, 0, largura, altura, QStringLiteral("rlsFundo"), fpCorDestaque);
    fundo.espessura = 0;
    fundo.cor = fpCorDestaque;
    fundo.visivel = false;
    r.linha(0, 0, largura, 0);
}

ElementoRel &TfrlDANFeRLRetrato::celulaItem(rtPincel &r, double x, double topo, double w, double h,
                                             Qt::Alignment alinhamento, const QString &nome)
{
    // Every item cell is a font-5 memo; the given horizontal alignment is combined with top
    // alignment so multi-line cells line up.
    ElementoRel &e = r.memo(x, topo, w, h, QString(), 5, nome, true);
    e.alinhamento = alinhamento | Qt::AlignTop;
    return e;
}

TfrlDANFeRLRetrato::ColunasValores TfrlDANFeRLRetrato::colunasValores(const ColunasValores &desenho,
                                                                      double fimDesconto) const
{
    // With the discount column shown the design positions are used as they are.
    if (m_descontoVisivel)
        return desenho;
    ColunasValores c = desenho;
    // The discount's room is shared by three equal columns with 4 units between them. With
    // quantity at 359 and the end at 553, (553 - 359 - 12) / 3 = 60.67 rounds to 61. That gives
    // quantity 359 (61 wide), unit value 424 (61 wide) and total 489, which takes the remaining
    // 64.
    const double w = std::nearbyint((fimDesconto - c.xQtd - 12) / 3.0);  // half to even by default
    c.wQtd = w;
    c.divUnit = c.xQtd + w + 2;
    c.xUnit = c.xQtd + w + 4;
    c.wUnit = w;
    c.divTot = c.xUnit + w + 2;
    c.xTot = c.xUnit + w + 4;
    // The total absorbs the rounding, so its right edge always lands on fimDesconto.
    c.wTot = fimDesconto - c.xTot;
    return c;
}

void TfrlDANFeRLRetrato::preencherItem(BandaRel &b)
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TDetCollectionItem &item = *n.det[m_item];
    const TProd &p = item.prod;
    const TImposto &imp = item.imposto;
    // Gives direct access to a named element's text in this row.
    auto t = [&b](const char *nome) -> QString & { return b.Elemento(QString::fromLatin1(nome)).texto; };
    t("txtCodigo") = d.TextoCodigo(p.cEAN, p.cProd);
    QString desc = d.TextoDescricaoProduto(n, m_item);
    // Line breaks are brought to LF before the memo wraps the text.
    desc.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t("txtDescricao") = desc;
    t("txtNCM") = p.NCM;
    // Service items, which carry a service list code, print no CST.
    t("txtCST") = imp.ISSQN.cListServ.isEmpty() ? textoCstItem(imp.ICMS) : QString();
    t("txtCFOP") = p.CFOP;
    QString unidade = p.uCom, quantidade = d.FormatarQuantidade(p.qCom.paraDouble()),
            unitario = d.FormatarValorUnitario(p.vUnCom);
    // The taxable mode prints the taxable unit, quantity and price instead of the commercial ones.
    // The combined mode prints both, but only when the units differ.
    if (d.ImprimeValor == iuTributavel) {
        unidade = p.uTrib;
        quantidade = d.FormatarQuantidade(p.qTrib.paraDouble());
        unitario = d.FormatarValorUnitario(p.vUnTrib);
    } else if (d.ImprimeValor == iuComercialETributavel && p.uCom != p.uTrib) {
        unidade = d.TextoUnidades(p.uCom, p.uTrib).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        quantidade = d.TextoQuantidades(p.qCom.paraDouble(), p.qTrib.paraDouble())
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        unitario = d.TextoValoresUnitarios(p.vUnCom, p.vUnTrib).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    t("txtUnidade") = unidade;
    t("txtQuantidade") = quantidade;
    t("txtValorUnitario") = unitario;
    t("txtValorTotal") = rtValor(p.vProd);
    t("txtValorDesconto") = rtValor(p.vDesc);
    t("txtBaseICMS") = rtValor(imp.ICMS.vBC);
    t("txtValorICMS") = rtValor(imp.ICMS.vICMS);
    t("txtValorIPI") = rtValor(imp.IPI.vIPI);
    t("txtAliqICMS") = rtValor(imp.ICMS.pICMS);
    t("txtAliqIPI") = rtValor(imp.IPI.pIPI);

    // The item's own additional information, on its own line under the
    // description when asked to print separately.
    ElementoRel &obs = b.Elemento(QStringLiteral("rlmObsItem"));
    QString infAd = item.infAdProd.trimmed();
    infAd.replace(d.MarcadorQuebraLinha(), QStringLiteral("\n"));
    // Extra information prints on its own line only in the separate mode and only when it is not
    // blank.
    obs.visivel = !infAd.isEmpty() && d.ExibeInforAdicProduto == infSeparadamente;
    obs.texto = infAd;
    if (obs.visivel) {
        const ElementoRel &descricao = b.Elemento(QStringLiteral("txtDescricao"));
        // The line goes under the wrapped description or one row down, whichever is lower. A
        // 3-line description of 6 px lines starting at 1 puts it at 19 when the row is 12.
        const double altura = kv::QuebraLinhas(descricao, descricao.area.width()).size() * kv::AlturaLinha(descricao);
        obs.area.moveTop(std::max(Px(m_alturaLinhaItem), descricao.area.top() + altura));
    }
    ElementoRel &fundo = b.Elemento(QStringLiteral("rlsFundo"));
    // With alternating colours on, odd indices are shaded, which are the second, fourth and later
    // rows.
    fundo.visivel = d.AlternaCoresProdutos && m_item % 2 == 1;
}

void TfrlDANFeRLRetrato::montarContinuacao()
{
    TRURoNFeDANFeRL &d = *fpDANFe;
    // A summary band 41 px high, hidden until its callback finds leftover text.
    rlbContinuacaoInformacoesComplementares = &RLNFe.Banda(TipoBanda::Resumo, Px(41));
    BandaRel &b = *rlbContinuacaoInformacoesComplementares;
    rtPincel p(b, *d.Fonte(), 0, m_geoCabecalho);
    p.cabecalho(0, 2, 500, QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
    p.quadro(0, 13, rtLargura, 26, QStringLiteral("rliContinuacao"));
    ElementoRel &memo = p.memo(8, 15, 724, 24, QString(), d.Fonte()->TamanhoFonteInformacoesComplementares,
                               QStringLiteral("rlmContinuacao"), true);
    // The memo uses the same information font as the additional-data box.
    memo.fonte = rtFonteInformacoes(*d.Fonte());
    b.visivel = false;
    b.AntesImprimir = [this](BandaRel &banda) {
        // The summary comes after the last item row: a page it starts holds
        // no items.
        m_itensImpressos = true;
        // Nothing prints when montarDadosAdicionais left no remainder.
        banda.visivel = !m_continuacao.isEmpty();
        if (!banda.visivel)
            return;
        ElementoRel &m = banda.Elemento(QStringLiteral("rlmContinuacao"));
        m.texto = m_continuacao;
        // The frame reaches 2 px below the memo.
        const double altura = kv::QuebraLinhas(m, m.area.width()).size() * kv::AlturaLinha(m);
        // The frame starts 13 units down the band and is stretched to the memo's wrapped text
        // height. For example, three 8 px lines give 24 px of text plus the 2 px.
        banda.Elemento(QStringLiteral("rliContinuacao")).area.setHeight(m.area.top() - Px(13) + altura + Px(2));
        // Still on page 1, the text goes to a new page unless it may continue on the first page.
        // On later pages it follows the items directly.
        banda.novaPaginaAntes = m_pagina <= 1 && !fpDANFe->ImprimeContinuacaoDadosAdicionaisPrimeiraPagina;
    };
}

void TfrlDANFeRLRetrato::montarISSQN()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const int h = d.AltLinhaComun;
    const double topo = m_geo.topo;
    // A page footer, so it sits above the additional data on page 1; Preparar's closing footer
    // hides it afterwards.
    rlbISSQN = &rtBandaCaixa(RLNFe, TipoBanda::RodapePagina, QStringLiteral("CÁLCULO DO ISSQN"), 1, h, *d.Fonte(), m_geo);
    rtPincel p(*rlbISSQN, *d.Fonte(), 0, m_geo);
    const TISSQNtot &s = n.total.ISSQNtot;
    p.campo(topo, h, 3, 188, QStringLiteral("INSCRIÇÃO MUNICIPAL"), n.emit_.IM);
    p.campo(topo, h, 188, 373, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), rtValor(s.vServ), Qt::AlignRight);
    p.campo(topo, h, 373, 558, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), rtValor(s.vBC), Qt::AlignRight);
    p.campo(topo, h, 558, 740, QStringLiteral("VALOR DO ISSQN"), rtValor(s.vISS), Qt::AlignRight);
    // Forced on by the option, or shown when any ISSQN amount is positive and the issuer has a
    // municipal registration.
    rlbISSQN->visivel = d.ExibeDadosISSQN || ((s.vServ + s.vBC + s.vISS) > 0 && !n.emit_.IM.isEmpty());
}

TfrlDANFeRLRetrato::DesenhoDadosAdicionais TfrlDANFeRLRetrato::desenhoDadosAdicionais() const
{
    // The portrait uses the struct's own defaults and only points it at the header geometry.
    DesenhoDadosAdicionais da;
    da.geometria = &m_geoCabecalho;
    return da;
}

void TfrlDANFeRLRetrato::tituloDadosAdicionais(BandaRel &b, double, bool)
{
    // The portrait draws a plain heading above the boxes and ignores height and growth, which the
    // landscape uses for its turned heading.
    rtPincel(b, *fpDANFe->Fonte(), 0, m_geoCabecalho).cabecalho(0, 0, 300, QStringLiteral("DADOS ADICIONAIS"));
}

void TfrlDANFeRLRetrato::montarDadosAdicionais()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TFonte &f = *d.Fonte();
    const DesenhoDadosAdicionais da = desenhoDadosAdicionais();
    // The boxes' bottom. The band adds 12 units under it for the user and system line.
    const double rodape = da.topo + da.altura;
    rlbDadosAdicionais = &RLNFe.Banda(TipoBanda::RodapePagina, Px(rodape + 12));
    BandaRel &b = *rlbDadosAdicionais;
    rtPincel p(b, f, 0, *da.geometria);
    // The boxes split at xFisco: complementary information to the left, the tax authority's area
    // to the right.
    p.quadro(0, da.topo, da.xFisco, da.altura, QStringLiteral("rliDadosAdicionais"));
    p.quadro(da.xFisco, da.topo, da.largura - da.xFisco, da.altura, QStringLiteral("rliFisco"));
    p.titulo(da.memo.x() - 5, da.topo + 2, da.xFisco - 70, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"));
    p.titulo(da.xFisco + 3, da.topo + 2, da.largura - da.xFisco - 10, QStringLiteral("RESERVADO AO FISCO"));
    p.memo(da.memo.x(), da.memo.y(), da.memo.width(), da.memo.height(), QString(),
           f.TamanhoFonteInformacoesComplementares, QStringLiteral("rlmDadosAdicionais"))
        .fonte = rtFonteInformacoes(f);
    p.memo(da.memoFisco.x(), da.memoFisco.y(), da.memoFisco.width(), da.memoFisco.height(), n.procNFe.xMsg,
           f.TamanhoFonteInformacoesComplementares, QStringLiteral("rlmDadosFisco"));
    // The homologation warning spans both boxes 48 units down. aplicarStatus may also show it with
    // other wording for notes not sent.
    ElementoRel &homologacao = p.texto(0, da.topo + 48, da.largura, 30,
                                       QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"), 14, true,
                                       Qt::AlignHCenter, QStringLiteral("rllHomologacao"));
    homologacao.cor = QColor(0x80, 0x80, 0x80);
    homologacao.visivel = n.ide.tpAmb == taHomologacao;
    // The print time and user line appear only when a user is set.
    const QString usuario = d.Usuario.isEmpty()
                                ? QString()
                                : QStringLiteral("DATA / HORA DA IMPRESSÃO: ") +
                                      QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                                      QStringLiteral(" - ") + d.Usuario;
    p.texto(0, rodape + 1, 400, 10, usuario, 5.5, false, Qt::AlignLeft, QStringLiteral("rllUsuario")).visivel =
        !d.Usuario.isEmpty();
    p.texto(400, rodape + 1, da.largura - 400, 10, d.Sistema, 5.5, false, Qt::AlignRight,
            QStringLiteral("rllSistema"))
        .visivel = !d.Sistema.isEmpty();

    // The text, whole lines only: what does not fit continues after the
    // items, cut at a word boundary.
    ElementoRel &memo = b.Elemento(QStringLiteral("rlmDadosAdicionais"));
    QString texto = d.TextoDadosAdicionais(n);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Cleared first so the summary prints nothing unless the text below is cut.
    m_continuacao.clear();
    if (d.ExpandirDadosAdicionaisAuto) {
        // The box grows with the text instead: footers take a fixed height,
        // so the growth is measured here.
        memo.texto = texto;
        // The box never shrinks below its design height; longer text makes it as tall as all its
        // wrapped lines.
        const double alto = std::max(memo.area.height(),
                                     kv::QuebraLinhas(memo, memo.area.width()).size() * kv::AlturaLinha(memo));
        memo.area.setHeight(alto);
        b.Elemento(QStringLiteral("rlmDadosFisco")).area.setHeight(alto);
        // Both frames end at the memo's bottom plus the design margin; the user and system lines
        // move to 1 px below them.
        const double fundo = memo.area.bottom() + Px(da.folga);
        for (const char *nome : {"rliDadosAdicionais", "rliFisco"}) {
            ElementoRel &q = b.Elemento(QString::fromLatin1(nome));
            q.area.setBottom(fundo);
        }
        for (const char *nome : {"rllUsuario", "rllSistema"})
            b.Elemento(QString::fromLatin1(nome)).area.moveTop(fundo + Px(1));
        // The footer band is resized to the grown boxes plus the 12 units for the bottom line.
        b.altura = fundo + Px(12);
        // The heading is given the frame's height back in design units.
        tituloDadosAdicionais(b, (fundo - b.Elemento(QStringLiteral("rliFisco")).area.top()) / Px(1), true);
        return;
    }
    tituloDadosAdicionais(b, da.altura, false);
    const double linha = kv::AlturaLinha(memo);
    // Whole lines that fit, with a small tolerance. A 60-unit box with 8-unit lines holds 7, and
    // exactly 64 units holds 8.
    const int cabem = std::max(0, int(memo.area.height() / linha + 1e-6));
    // The check measures the memo's current text, so every call is preceded by setting memo.texto;
    // the argument only stops the check at empty text.
    auto altoDemais = [&](const QString &t) { return kv::QuebraLinhas(memo, memo.area.width()).size() > cabem && !t.isEmpty(); };
    memo.texto = texto;
    if (altoDemais(texto)) {
        // Start from the lines that fit, then drop words until it fits.
        const QStringList linhas = kv::QuebraLinhas(memo, memo.area.width());
        // Estimates the characters in the first lines that fit, counting one separator per line.
        qsizetype estimativa = 0;
        for (int i = 0; i < cabem && i < linhas.size(); ++i)
            estimativa += linhas[i].size() + 1;
        // The first cut takes that many characters plus one, capped at the text's length.
        QString resto = texto.left(std::min(texto.size(), estimativa + 1));
        auto cortaUltimaPalavra = [](QString &t) {
            qsizetype i = t.size() - 1;
            while (i >= 0 && t[i] != QLatin1Char(' ') && t[i] != QLatin1Char('\n') && t[i] != QLatin1Char('\r'))
                --i;
            // Cuts at the last space or line break and drops it: "AB CD" becomes "AB". Text with
            // no separator becomes empty.
            t.truncate(std::max<qsizetype>(0, i));
        };
        memo.texto = resto;
        // Words are dropped one at a time until the wrapped text fits or nothing remains.
        while (!resto.isEmpty() && altoDemais(resto)) {
            cortaUltimaPalavra(resto);
            memo.texto = resto;
        }
        // A cut in the middle of a word moves back to its start.
        if (resto.size() < texto.size() && !texto[resto.size()].isSpace()) {
            cortaUltimaPalavra(resto);
            memo.texto = resto;
        }
        // Everything after the kept part, trimmed, becomes the text of the continuation summary.
        m_continuacao = texto.mid(resto.size()).trimmed();
    }
}

void TfrlDANFeRLRetrato::aplicarStatus()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    ElementoRel &status = rlbEmitente->Elemento(QStringLiteral("rllXmotivo"));
    ElementoRel &descricao = rlbEmitente->Elemento(QStringLiteral("rllDadosVariaveis3_Descricao"));
    ElementoRel &valor = rlbEmitente->Elemento(QStringLiteral("rllDadosVariaveis3"));
    ElementoRel &faixa = rlbCanceladaDenegada->Elemento(QStringLiteral("rllCanceladaDenegada"));
    ElementoRel &homologacao = rlbDadosAdicionais->Elemento(QStringLiteral("rllHomologacao"));
    // The status shows by default; the cases below hide it or fill it.
    status.visivel = true;
    auto marca = [&](const QString &texto, const QString &legenda) {
        status.texto = texto;
        descricao.texto = legenda;
        faixa.texto = texto;
        rlbCanceladaDenegada->visivel = true;
    };
    const int cStat = n.procNFe.cStat;
    // A note marked cancelled on the DANFE is shown as cancelled whatever its status code.
    if (d.Cancelada()) {
        marca(QStringLiteral("NF-e CANCELADA"), QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO"));
    } else if (cStat <= 0) {
        // Normal and SCAN notes without a status are marked as not sent. The protocol field is
        // hidden and the homologation line is reused for the no-value warning; other emission
        // types only hide the status.
        if (n.ide.tpEmis == teNormal || n.ide.tpEmis == teSCAN) {
            status.texto = QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ");
            descricao.visivel = false;
            valor.visivel = false;
            homologacao.texto = QStringLiteral("NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL");
            homologacao.visivel = true;
        } else {
            status.visivel = false;
        }
    } else if (cStat == 100 || cStat == 150) {
        status.visivel = false;
        descricao.texto = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    } else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) {
        marca(QStringLiteral("NF-e CANCELADA"), QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO"));
    } else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302) {
        marca(QStringLiteral("NF-e DENEGADA"), QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO"));
    } else {
        // Any other code shows its reason text and hides the protocol field.
        status.texto = n.procNFe.xMotivo;
        descricao.visivel = false;
        valor.visivel = false;
    }
    // The status and the portal lines share the place under the key: the
    // status wins.
    if (status.visivel && !status.texto.isEmpty())
        for (const char *nome : {"rllDadosVariaveis1a", "rllDadosVariaveis1b", "rllDadosVariaveis1c"})
            rlbEmitente->Elemento(QString::fromLatin1(nome)).visivel = false;
}
