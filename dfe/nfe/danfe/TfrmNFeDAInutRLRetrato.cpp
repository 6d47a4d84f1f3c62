/*
 * Lays out the voiding report in portrait. montarBandas builds four fixed bands (title, issuer,
 * voiding data and page footer) with named empty fields. ConfigurarLayout applies the component's
 * margins and font, and PreencherDados writes the texts into those fields by name. Preparar runs
 * these steps in that order, so every looked-up element already exists. The issuer fields are
 * filled only when a note was given; the voiding fields come from the return held in the voiding
 * document.
 */
#include "dfe/nfe/danfe/TfrmNFeDAInutRLRetrato.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/CaixasRelatorio.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "dfe/nfe/messages/TinutNFe.h"

#include <QDateTime>

using kv::BandaRel;
using kv::Px;
using kv::TipoBanda;
namespace cx = danfecaixas;

namespace {

// Shown when neither a system name nor a user is set.
const char *const inCredito = "Kelvora - gestão para distribuidores";

// The hour uses 00–23, since the format has no AP marker.
QString inDataHora(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

TfrmNFeDAInutRLRetrato::TfrmNFeDAInutRLRetrato() = default;

// This matches the Layout factory type that the static entry points take.
std::unique_ptr<TfrmNFeDAInutRL> TfrmNFeDAInutRLRetrato::Criar()
{
    return std::make_unique<TfrmNFeDAInutRLRetrato>();
}

void TfrmNFeDAInutRLRetrato::Preparar()
{
    montarBandas();
    RLInutBeforePrint();
}

void TfrmNFeDAInutRLRetrato::RLInutBeforePrint()
{
    ConfigurarLayout();
    PreencherDados();
}

void TfrmNFeDAInutRLRetrato::montarBandas()
{
    // The title band is a 64-tall frame inside a 70-px band, with three centred lines at y = 6, 30
    // and 46.
    BandaRel &tit = RLNFeInut.Banda(TipoBanda::Titulo, Px(70));
    rlb_01_Titulo = &tit;
    cx::Quadro(tit, 8, 2, cx::Largura, 64);
    cx::Texto(tit, 8, 6, cx::Largura, 22, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), 14, true,
              Qt::AlignHCenter);
    cx::Texto(tit, 8, 30, cx::Largura, 14,
              QStringLiteral("Não possui valor fiscal, simples representação do fato indicado abaixo."), 8, false,
              Qt::AlignHCenter);
    cx::Texto(tit, 8, 46, cx::Largura, 14, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), 8,
              false, Qt::AlignHCenter);

    BandaRel &emitente = RLNFeInut.Banda(TipoBanda::Titulo, Px(94));
    rlb_02_Emitente = &emitente;
    cx::TituloBanda(emitente, QStringLiteral("EMITENTE"));
    // Each row of fields fills the width from 8 to 738, for example 8 + 380 = 388, 388 + 250 =
    // 638, 638 + 100 = 738. The rows sit at y = 12, 38 and 64.
    cx::Campo(emitente, 8, 12, 730, QStringLiteral("NOME / RAZÃO SOCIAL"), QStringLiteral("rllRazaoEmitente"));
    cx::Campo(emitente, 8, 38, 380, QStringLiteral("ENDEREÇO"), QStringLiteral("rllEnderecoEmitente"));
    cx::Campo(emitente, 388, 38, 250, QStringLiteral("BAIRRO"), QStringLiteral("rllBairroEmitente"));
    cx::Campo(emitente, 638, 38, 100, QStringLiteral("CEP"), QStringLiteral("rllCEPEmitente"), Qt::AlignHCenter);
    cx::Campo(emitente, 8, 64, 250, QStringLiteral("MUNICÍPIO"), QStringLiteral("rllMunEmitente"));
    cx::Campo(emitente, 258, 64, 150, QStringLiteral("FONE / FAX"), QStringLiteral("rllFoneEmitente"),
              Qt::AlignHCenter);
    cx::Campo(emitente, 408, 64, 150, QStringLiteral("CNPJ"), QStringLiteral("rllCNPJEmitente"), Qt::AlignHCenter);
    cx::Campo(emitente, 558, 64, 180, QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllIEEmitente"),
              Qt::AlignHCenter);

    BandaRel &inut = RLNFeInut.Banda(TipoBanda::Titulo, Px(130));
    rlb_03_Inutilizacao = &inut;
    cx::TituloBanda(inut, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO"));
    // The first row steps 8, 88, 338, 418, 498, 578 and ends at 738. The second row splits at 438.
    cx::Campo(inut, 8, 12, 80, QStringLiteral("ORGÃO"), QStringLiteral("rllOrgao"), Qt::AlignHCenter);
    cx::Campo(inut, 88, 12, 250, QStringLiteral("AMBIENTE"), QStringLiteral("rllTipoAmbiente"), Qt::AlignHCenter);
    cx::Campo(inut, 338, 12, 80, QStringLiteral("ANO"), QStringLiteral("rllAno"), Qt::AlignHCenter);
    cx::Campo(inut, 418, 12, 80, QStringLiteral("MODELO"), QStringLiteral("rllModelo"), Qt::AlignHCenter);
    cx::Campo(inut, 498, 12, 80, QStringLiteral("SÉRIE"), QStringLiteral("rllSerie"), Qt::AlignHCenter);
    cx::Campo(inut, 578, 12, 160, QStringLiteral("NÚMERAÇÃO INUTILIZADA"), QStringLiteral("rllNumeracao"),
              Qt::AlignHCenter);
    cx::Campo(inut, 8, 38, 430, QStringLiteral("STATUS"), QStringLiteral("rllStatus"));
    cx::Campo(inut, 438, 38, 300, QStringLiteral("Nº PROTOCOLO"), QStringLiteral("rllProtocolo"), Qt::AlignHCenter);
    cx::Texto(inut, 8, 66, cx::Largura, 10, QStringLiteral("JUSTIFICATIVA"), 5.5);
    cx::Quadro(inut, 8, 76, cx::Largura, 50);
    // The memo sits 4 units inside the frame on each side (12 to 734 against 8 to 738) and 2 units
    // inside at top and bottom.
    cx::Memo(inut, 12, 78, 722, 46, QStringLiteral("rlmJustificativa"));

    BandaRel &rod = RLNFeInut.Banda(TipoBanda::RodapePagina, Px(16));
    rlb_07_Rodape = &rod;
    // Both footer texts start empty; PreencherDados sets the print time on the left and the system
    // text on the right.
    cx::Texto(rod, 8, 2, 330, 12, QString(), 6, false, Qt::AlignLeft, QStringLiteral("rllDataHoraImpressao"));
    cx::Texto(rod, 338, 2, 400, 12, QString(), 6, false, Qt::AlignRight, QStringLiteral("rllblSistema"));
}

void TfrmNFeDAInutRLRetrato::ConfigurarLayout()
{
    // This runs after montarBandas, so margins and font apply to the report as built.
    TDFeReportFortes::ConfigurarMargens(RLNFeInut, *fpDANFe);
    cx::AplicarFonte(RLNFeInut, *fpDANFe->Fonte(), false);
}

void TfrmNFeDAInutRLRetrato::PreencherDados()
{
    Caption = QStringLiteral("Inutilização");
    BandaRel &emitente = *rlb_02_Emitente;
    // Without a note, every issuer field keeps the empty text it was built with.
    if (fpNFe) {
        const TEmit &e = fpNFe->emit_;
        const TenderEmit &end = e.enderEmit;
        emitente.Elemento(QStringLiteral("rllRazaoEmitente")).texto = e.xNome;
        emitente.Elemento(QStringLiteral("rllCNPJEmitente")).texto = FormatarCNPJouCPF(e.CNPJCPF);
        emitente.Elemento(QStringLiteral("rllEnderecoEmitente")).texto = kv::enderecoCompletoNFe(end);
        emitente.Elemento(QStringLiteral("rllBairroEmitente")).texto = end.xBairro;
        emitente.Elemento(QStringLiteral("rllCEPEmitente")).texto = kv::formatarCEPNFe(end.CEP);
        emitente.Elemento(QStringLiteral("rllMunEmitente")).texto = end.xMun;
        emitente.Elemento(QStringLiteral("rllFoneEmitente")).texto = kv::formatarFoneNFe(end.fone);
        emitente.Elemento(QStringLiteral("rllIEEmitente")).texto = e.IE;
    }

    const TRetInutNFe &r = fpInutNFe->RetInutNFe;
    BandaRel &inut = *rlb_03_Inutilizacao;
    // The state code is printed as a plain number.
    inut.Elemento(QStringLiteral("rllOrgao")).texto = QString::number(r.cUF);
    // Any environment other than production shows the homologation text.
    inut.Elemento(QStringLiteral("rllTipoAmbiente")).texto =
        r.tpAmb == taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL");
    inut.Elemento(QStringLiteral("rllAno")).texto = QString::number(r.ano);
    inut.Elemento(QStringLiteral("rllModelo")).texto = QString::number(r.modelo);
    inut.Elemento(QStringLiteral("rllSerie")).texto = QString::number(r.serie);
    // A range from 10 to 15 prints as "10 a 15".
    inut.Elemento(QStringLiteral("rllNumeracao")).texto =
        QString::number(r.nNFIni) + QStringLiteral(" a ") + QString::number(r.nNFFin);
    inut.Elemento(QStringLiteral("rllStatus")).texto = QString::number(r.cStat) + QStringLiteral(" - ") + r.xMotivo;
    // The protocol number and the receipt time are joined by one space.
    inut.Elemento(QStringLiteral("rllProtocolo")).texto = r.nProt + QLatin1Char(' ') + inDataHora(r.dhRecbto);
    QString justificativa = r.xJust;
    const QString marcador = fpDANFe->MarcadorQuebraLinha();
    // The replacement is skipped when the component gives no marker.
    if (!marcador.isEmpty())
        justificativa.replace(marcador, QStringLiteral("\n"));
    inut.Elemento(QStringLiteral("rlmJustificativa")).texto = justificativa;

    BandaRel &rod = *rlb_07_Rodape;
    rod.Elemento(QStringLiteral("rllDataHoraImpressao")).texto =
        QStringLiteral("DATA E HORA DA IMPRESSÃO: ") + inDataHora(QDateTime::currentDateTime());
    // The system name is trimmed, and a non-empty user is appended after " - ": system "Loja" and
    // user "caixa" give "Loja - caixa". A user alone prints as the user. With neither, the
    // built-in credit text is used.
    QString sistema = fpDANFe->Sistema.trimmed();
    if (!fpDANFe->Usuario.isEmpty())
        sistema = sistema.isEmpty() ? fpDANFe->Usuario : sistema + QStringLiteral(" - ") + fpDANFe->Usuario;
    if (sistema.isEmpty())
        sistema = QString::fromUtf8(inCredito);
    rod.Elemento(QStringLiteral("rllblSistema")).texto = sistema;
}
