/*
 * Builds the label DANFE on 110 x 160 mm paper, which shows no items. Preparar sets the margins
 * and takes the inner width first, then adds title bands for the issuer, the key with its barcode,
 * and the recipient, a summary band for the additional information, and a page-footer rule. The
 * band pointers are kept as members so that ConfigurarLayout can find elements by name after the
 * bands exist. All drawing goes through rtPincel with the m_geo geometry inherited from the roll
 * layout.
 */
#include "dfe/nfe/danfe/TfrlDANFeRLEtiqueta.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "dfe/nfe/danfe/TextosDANFeRolo.h"

#include <QImage>

using danferl::rtPincel;
using kv::BandaRel;
using kv::ElementoRel;
using kv::Px;
using kv::TipoBanda;
using kv::TipoElemento;

namespace {



} // namespace

// Passes the paper size, the report title and the font family to the roll layout.
TfrlDANFeRLEtiqueta::TfrlDANFeRLEtiqueta()
    : TfrlDANFeRLRolo(QSizeF(kv::Mm(110), kv::Mm(160)), QStringLiteral("DANFe - Etiqueta"), QStringLiteral("Times New Roman"))
{
}

TfrlDANFeRLEtiqueta::~TfrlDANFeRLEtiqueta() = default;

void TfrlDANFeRLEtiqueta::Preparar()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TFonte &f = *d.Fonte();
    // Margins are set before larguraUtil, because the inner width depends on them.
    TDFeReportFortes::ConfigurarMargens(RLNFe, d);
    const double w = larguraUtil();
    const QString chave = ExtrairChaveAcesso(n.infNFe.Id);

    // Issuer beside its logo, then the general data.
    rlb02_Emitente = &RLNFe.Banda(TipoBanda::Titulo, Px(80));
    {
        rtPincel p(*rlb02_Emitente, f, 0, m_geo);
        QImage logo;
        // With no logo loaded, the issuer text starts at the left edge, 3 px from the top, and no
        // logo height is counted.
        double xMemo = 0, topoMemo = 3, fimLogo = 0;
        if (TDFeReportFortes::CarregarImagem(logo, d.Logo)) {
            const ElementoRel &e = p.logo(logo, QRectF(5, 3, d.TamanhoLogoWidth, d.TamanhoLogoHeight),
                                          d.ExpandeLogoMarcaConfig());
            // The text starts 5 px right of the drawn logo, so a logo ending at 85 px puts the
            // memo at 90. A logo drawn with zero width leaves the memo at 0, but its bottom edge
            // is still counted.
            if (e.area.width() > 0)
                xMemo = e.area.right() / Px(1) + 5;
            fimLogo = e.area.bottom() / Px(1);
        }
        ElementoRel &m = p.memo(xMemo, topoMemo, w - xMemo, 10, danferolo::LinhasEmitente(n, d), 7,
                                QStringLiteral("rlmEmitente"));
        // The memo's height is set to its wrapped line count times one line's height, so four
        // lines of 9 px give 36. This lets the band grow with the issuer's text.
        m.area.setHeight(kv::QuebraLinhas(m, m.area.width()).size() * kv::AlturaLinha(m));
        // The general data starts 4 px below whichever ends lower, the memo or the logo, with a
        // rule 2 px above it.
        double y = std::max(m.area.bottom() / Px(1), fimLogo) + 4;
        p.linha(0, y - 2, w, 0);
        p.texto(0, y, w, 14, QStringLiteral("DANFE Simplificada"), 9, true, Qt::AlignHCenter,
                QStringLiteral("rllTitulo"));
        p.texto(0, y + 14, w, 10, danferolo::TipoEmissao(n), 7, true, Qt::AlignHCenter,
                QStringLiteral("rllTipoEmissao"));
        p.texto(0, y + 24, w, 10, danferolo::NumeroSerie(n, d), 7, false, Qt::AlignHCenter,
                QStringLiteral("rllNumeroSerie"));
        p.texto(0, y + 34, w, 10, danferolo::Emissao(n), 7, false, Qt::AlignHCenter,
                QStringLiteral("rllEmissao"));
        p.texto(0, y + 45, w - 24, 11, QStringLiteral("0 - ENTRADA / 1 - SAÍDA"), 7, false, Qt::AlignRight);
        p.quadro(w - 20, y + 45, 14, 11);
        // An outbound note shows 1 in the box; any other type shows 0.
        p.texto(w - 20, y + 45, 14, 11, n.ide.tpNF == tnfSaida ? QStringLiteral("1") : QStringLiteral("0"), 7,
                true, Qt::AlignHCenter, QStringLiteral("rllEntradaSaida"));
        // The band is at least 80 px high; if y is 50, it becomes 108 so the entry/exit box fits.
        rlb02_Emitente->altura = Px(std::max(80.0, y + 58));
    }

    // Key, protocol and barcode: page 1 only.
    rlb01_Chave = &RLNFe.Banda(TipoBanda::Titulo, Px(98));
    {
        rtPincel p(*rlb01_Chave, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        p.texto(0, 3, w, 10, FormatarChaveAcesso(chave), 7, true, Qt::AlignHCenter, QStringLiteral("rllChave"));
        p.texto(0, 14, w, 10, danferolo::LegendaProtocolo(n), 7, true, Qt::AlignHCenter,
                QStringLiteral("rllTituloProtocolo"));
        p.texto(0, 24, w, 10, danferolo::Protocolo(n, d), 7, false, Qt::AlignHCenter,
                QStringLiteral("rllProtocolo"));
        ElementoRel &barras = p.barras(0, 37, w, 42, chave, QStringLiteral("rlbCodigoBarras"));
        // The barcode is adjusted against the report's left margin.
        TDFeReportFortes::AjustarBarras(barras, RLNFe.margens.left());
        p.texto(0, 82, w, 10, QStringLiteral("Chave de Acesso para Consulta"), 7, false, Qt::AlignHCenter);
    }

    rlb04_Destinatario = &RLNFe.Banda(TipoBanda::Titulo, Px(40));
    {
        rtPincel p(*rlb04_Destinatario, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        danferolo::Destinatario(*rlb04_Destinatario, p, n, d, w, QStringLiteral("Destinatário"), m_geo.familia);
    }

    // Additional information under a black bar, as the note carries it.
    RLBand1 = &RLNFe.Banda(TipoBanda::Resumo, Px(30));
    {
        rtPincel p(*RLBand1, f, 0, m_geo);
        // A black frame with white bold text over it forms the heading bar.
        p.quadro(0, 2, w, 12, QString(), Qt::black);
        ElementoRel &barra = p.texto(0, 2, w, 12, QStringLiteral("Dados Adicionais"), 7, true, Qt::AlignHCenter);
        barra.cor = Qt::white;
        p.memo(0, 16, w, 10, QStringLiteral("Informações Adicionais:\n") + n.infAdic.infCpl, 7,
               QStringLiteral("rlmDadosAdicionais"), true);
    }

    // A 4 px footer band with a rule 2 px down closes every page.
    rlb05c_Lin_Itens = &RLNFe.Banda(TipoBanda::RodapePagina, Px(4));
    rtPincel(*rlb05c_Lin_Itens, f, 0, m_geo).linha(0, 2, w, 0);

    // ConfigurarLayout needs rllTitulo to exist in the issuer band, so it runs after the bands are
    // built.
    ConfigurarLayout();
    PreencherInfoPDF();
    // Overrides the title PreencherInfoPDF just set; the keywords it filled stay.
    RLNFe.titulo = QStringLiteral("NF-e: ") + NumeroNota(d, n);
}

void TfrlDANFeRLEtiqueta::ConfigurarLayout()
{
    // Only the Etiqueta flag changes the heading; otherwise it keeps "DANFE Simplificada".
    if (fpDANFe->Etiqueta)
        rlb02_Emitente->Elemento(QStringLiteral("rllTitulo")).texto = QStringLiteral("DANFE Etiqueta");
}
