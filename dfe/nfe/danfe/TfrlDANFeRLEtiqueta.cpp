#include "dfe/nfe/danfe/TfrlDANFeRLEtiqueta.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/PincelDANFe.h"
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

const QString etFonte = QStringLiteral("Times New Roman");

ElementoRel &etTexto(rtPincel &p, double x, double y, double w, double h, const QString &t, double tamanho,
                     bool negrito, Qt::Alignment a, const QString &nome = QString())
{
    ElementoRel &e = p.texto(x, y, w, h, t, tamanho, negrito, a, nome);
    e.fonte = etFonte;
    return e;
}

} // namespace

TfrlDANFeRLEtiqueta::TfrlDANFeRLEtiqueta()
{
    RLNFe.pagina = QSizeF(kv::Mm(110), kv::Mm(160));
    RLNFe.titulo = QStringLiteral("DANFe - Etiqueta");
}

TfrlDANFeRLEtiqueta::~TfrlDANFeRLEtiqueta() = default;

void TfrlDANFeRLEtiqueta::AjustarPaginas(std::vector<kv::PaginaRel> &paginas)
{
    TDFeReportFortes::AjustarAlturaIlimitada(paginas, RLNFe.margens.bottom());
}

void TfrlDANFeRLEtiqueta::Preparar()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TFonte &f = *d.Fonte();
    TDFeReportFortes::ConfigurarMargens(RLNFe, d);
    const double w = m_largura =
        (RLNFe.pagina.width() - RLNFe.margens.left() - RLNFe.margens.right()) * 96.0 / 72.0;
    const QString chave = ExtrairChaveAcesso(n.infNFe.Id);

    // Issuer beside its logo, then the general data.
    rlb02_Emitente = &RLNFe.Banda(TipoBanda::Titulo, Px(80));
    {
        rtPincel p(*rlb02_Emitente, f, 0);
        QImage logo;
        double xMemo = 0, topoMemo = 3, fimLogo = 0;
        if (TDFeReportFortes::CarregarImagem(logo, d.Logo)) {
            const ElementoRel &e = p.logo(logo, QRectF(5, 3, d.TamanhoLogoWidth, d.TamanhoLogoHeight),
                                          d.ExpandeLogoMarcaConfig());
            if (e.area.width() > 0)
                xMemo = e.area.right() / Px(1) + 5;
            fimLogo = e.area.bottom() / Px(1);
        }
        ElementoRel &m = p.memo(xMemo, topoMemo, w - xMemo, 10, danferolo::LinhasEmitente(n, d), 7,
                                QStringLiteral("rlmEmitente"));
        m.fonte = etFonte;
        m.area.setHeight(kv::QuebraLinhas(m, m.area.width()).size() * kv::AlturaLinha(m));
        double y = std::max(m.area.bottom() / Px(1), fimLogo) + 4;
        p.linha(0, y - 2, w, 0);
        etTexto(p, 0, y, w, 14, QStringLiteral("DANFE Simplificada"), 9, true, Qt::AlignHCenter,
                QStringLiteral("rllTitulo"));
        etTexto(p, 0, y + 14, w, 10, danferolo::TipoEmissao(n), 7, true, Qt::AlignHCenter,
                QStringLiteral("rllTipoEmissao"));
        etTexto(p, 0, y + 24, w, 10, danferolo::NumeroSerie(n, d), 7, false, Qt::AlignHCenter,
                QStringLiteral("rllNumeroSerie"));
        etTexto(p, 0, y + 34, w, 10, danferolo::Emissao(n), 7, false, Qt::AlignHCenter,
                QStringLiteral("rllEmissao"));
        etTexto(p, 0, y + 45, w - 24, 11, QStringLiteral("0 - ENTRADA / 1 - SAÍDA"), 7, false, Qt::AlignRight);
        p.quadro(w - 20, y + 45, 14, 11);
        etTexto(p, w - 20, y + 45, 14, 11, n.ide.tpNF == tnfSaida ? QStringLiteral("1") : QStringLiteral("0"), 7,
                true, Qt::AlignHCenter, QStringLiteral("rllEntradaSaida"));
        rlb02_Emitente->altura = Px(std::max(80.0, y + 58));
    }

    // Key, protocol and barcode: page 1 only.
    rlb01_Chave = &RLNFe.Banda(TipoBanda::Titulo, Px(98));
    {
        rtPincel p(*rlb01_Chave, f, 0);
        p.linha(0, 1, w, 0);
        etTexto(p, 0, 3, w, 10, FormatarChaveAcesso(chave), 7, true, Qt::AlignHCenter, QStringLiteral("rllChave"));
        etTexto(p, 0, 14, w, 10, danferolo::LegendaProtocolo(n), 7, true, Qt::AlignHCenter,
                QStringLiteral("rllTituloProtocolo"));
        etTexto(p, 0, 24, w, 10, danferolo::Protocolo(n, d), 7, false, Qt::AlignHCenter,
                QStringLiteral("rllProtocolo"));
        ElementoRel &barras = p.barras(0, 37, w, 42, chave, QStringLiteral("rlbCodigoBarras"));
        TDFeReportFortes::AjustarBarras(barras, RLNFe.margens.left());
        etTexto(p, 0, 82, w, 10, QStringLiteral("Chave de Acesso para Consulta"), 7, false, Qt::AlignHCenter);
    }

    rlb04_Destinatario = &RLNFe.Banda(TipoBanda::Titulo, Px(40));
    {
        rtPincel p(*rlb04_Destinatario, f, 0);
        p.linha(0, 1, w, 0);
        danferolo::Destinatario(*rlb04_Destinatario, p, n, d, w, QStringLiteral("Destinatário"), etFonte);
    }

    // Additional information under a black bar, as the note carries it.
    RLBand1 = &RLNFe.Banda(TipoBanda::Resumo, Px(30));
    {
        rtPincel p(*RLBand1, f, 0);
        p.quadro(0, 2, w, 12, QString(), Qt::black);
        ElementoRel &barra = etTexto(p, 0, 2, w, 12, QStringLiteral("Dados Adicionais"), 7, true, Qt::AlignHCenter);
        barra.cor = Qt::white;
        ElementoRel &m = p.memo(0, 16, w, 10, QStringLiteral("Informações Adicionais:\n") + n.infAdic.infCpl, 7,
                                QStringLiteral("rlmDadosAdicionais"), true);
        m.fonte = etFonte;
    }

    rlb05c_Lin_Itens = &RLNFe.Banda(TipoBanda::RodapePagina, Px(4));
    rtPincel(*rlb05c_Lin_Itens, f, 0).linha(0, 2, w, 0);

    ConfigurarLayout();
    PreencherInfoPDF();
    RLNFe.titulo = QStringLiteral("NF-e: ") + NumeroNota(d, n);
}

void TfrlDANFeRLEtiqueta::ConfigurarLayout()
{
    if (fpDANFe->Etiqueta)
        rlb02_Emitente->Elemento(QStringLiteral("rllTitulo")).texto = QStringLiteral("DANFE Etiqueta");
}
