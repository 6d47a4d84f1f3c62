// The fiscal component's headers name their own notify event as the
// screens' controls do; this file sees the component's under another name.
#define TNotifyEvent TNotifyEventDFe
#include "invoicing/services/TServicoPVServNFe.h"
#undef TNotifyEvent

#include "invoicing/services/TFormPVServSefaz.h"

#include "invoicing/services/TServicoPVServFaturar.h"

#include "platform/ui/ComCtrls.h"


#include <exception>

// The five buttons are added in screen order, and each calls its handler with no sender. OnCreate
// is wired so that FormCreate runs when the screen is created.
TFormPVServSefaz::TFormPVServSefaz(QWidget *parent) : TFormTransmissao(parent)
{
    SetName(QStringLiteral("FormPVServSefaz"));
    SetCaption(QStringLiteral("NF - e"));
    SetWidth(620);
    SetHeight(420);
    bbGerarXml = AdicionaBotao("bbGerarXml", "&Gerar XML", [this] { bbGerarXmlClick(nullptr); });
    bbEnviar = AdicionaBotao("bbEnviar", "&Enviar", [this] { bbEnviarClick(nullptr); });
    bbImprimir = AdicionaBotao("bbImprimir", "&Imprimir", [this] { bbImprimirClick(nullptr); });
    bbConsultar = AdicionaBotao("bbConsultar", "&Consultar", [this] { bbConsultarClick(nullptr); });
    bbFechar = AdicionaBotao("bbFechar", "&Fechar", [this] { bbFecharClick(nullptr); });
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFormPVServSefaz::~TFormPVServSefaz() = default;

void TFormPVServSefaz::FormCreate(TObject *)
{
    RichEdit1->Clear();
    // The service lives as long as the screen, and its messages reach the log through Informar
    // with their kind. Servico() is usable only once this line has run.
    m_servico = std::make_unique<TServicoPVServNFe>();
    m_servico->OnMensagem = [this](const QString &t, int k) { Informar(t, k); };
    try {
        m_servico->ConfiguraComponente();
    } catch (const std::exception &e) {
        // A setting the component does not know: shown, and each action
        // tells again what it lacks.
        Informar(QString::fromUtf8(e.what()), 1);
    }
    HabilitarBotoes(true);
}

void TFormPVServSefaz::Executar(const std::function<void()> &Acao)
{
    ExecutarAcao([this, &Acao] {
        RichEdit1->Clear();
        // The code is copied before every action, so a value the opener sets after creation is the
        // one used.
        m_servico->Codigo = Codigo;
        Acao();
    });
}

void TFormPVServSefaz::bbGerarXmlClick(TObject *)
{
    Executar([this] {
        // The service invoice is invoiced first. One already invoiced ('FT') goes straight to
        // generation, and a refusal from the server stops before any XML is built.
        TServicoPVServFaturar(Codigo).Executar();
        m_servico->GerarXML();
    });
}

void TFormPVServSefaz::bbEnviarClick(TObject *)
{
    Executar([this] {
        try {
            TServicoPVServFaturar(Codigo).Executar();
            m_servico->Enviar();
        } catch (const std::exception &e) {
            // The log of a failed transmission is kept too.
            Informar(TextoFalha(e), 1);
        }
        GravarLog();
    });
}

void TFormPVServSefaz::bbImprimirClick(TObject *)
{
    // Printing works from the XML file and protocol stored for this code, and no invoicing is
    // attempted.
    Executar([this] { m_servico->Imprimir(); });
}

void TFormPVServSefaz::bbConsultarClick(TObject *)
{
    // Consultation asks about the key stored for this code, without invoicing.
    Executar([this] { m_servico->Consultar(); });
}

void TFormPVServSefaz::bbFecharClick(TObject *)
{
    Close();
}
