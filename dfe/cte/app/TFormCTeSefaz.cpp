// The fiscal component's headers name their own notify event as the
// screens' controls do; this file sees the component's under another name
// and is compiled on its own.
#define TNotifyEvent TNotifyEventDFe
#include "dfe/cte/app/TServicoCTe.h"
#undef TNotifyEvent

#include "dfe/cte/app/TFormCTeSefaz.h"

#include "core/PerguntaTexto.h"
#include "dfe/cte/app/TFormCTeConfig.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"


// The configuration screen is a local object, destroyed as soon as ShowModal returns. Because this
// is a replaceable std::function, the hook can be swapped without touching the transmission
// screen.
std::function<void()> MostraConfiguracaoCTe = [] {
    TFormCTeConfig tela;
    tela.ShowModal();
};

TFormCTeSefaz::TFormCTeSefaz(QWidget *parent) : TFormTransmissao(parent)
{
    SetName(QStringLiteral("FormCTeSefaz"));
    SetCaption(QStringLiteral("CT- e [v16.08.24.01]"));
    SetWidth(720);
    SetHeight(460);
    // AdicionaBotao adds the buttons in this order. Each lambda calls its handler with a null
    // sender.
    bbConfig = AdicionaBotao("bbConfig", "&Config.", [this] { bbConfigClick(nullptr); });
    bbGerarXml = AdicionaBotao("bbGerarXml", "&Gerar XML", [this] { bbGerarXmlClick(nullptr); });
    bbImprimir = AdicionaBotao("bbImprimir", "&Imprimir", [this] { bbImprimirClick(nullptr); });
    bbConsultar = AdicionaBotao("bbConsultar", "&Consultar", [this] { bbConsultarClick(nullptr); });
    bbEnviar = AdicionaBotao("bbEnviar", "&Enviar", [this] { bbEnviarClick(nullptr); });
    bbFechar = AdicionaBotao("bbFechar", "&Fechar", [this] { bbFecharClick(nullptr); });
    bbCancelar = AdicionaBotao("bbCancelar", "&Cancelar", [this] { bbCancelarClick(nullptr); });
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFormCTeSefaz::~TFormCTeSefaz() = default;

void TFormCTeSefaz::FormCreate(TObject *)
{
    RichEdit1->Clear();
    // The service is created only here, so Servico() and every button handler depend on OnCreate
    // having run.
    m_servico = std::make_unique<TServicoCTe>();
    // With this handler set, the service sends every message to the log and never throws for kind
    // 1.
    m_servico->aoInformar = [this](const QString &t, int k) { Informar(t, k); };
    // A missing or invalid configuration is reported in the log instead of stopping the screen
    // from opening.
    m_servico->Configurar();
    HabilitarBotoes(true);
}

void TFormCTeSefaz::Executar(bool Limpar, const std::function<void()> &Acao)
{
    ExecutarAcao([this, Limpar, &Acao] {
        if (Limpar) {
            RichEdit1->Clear();
            // The service's list is reset to this single CT-e, so every clearing action works on
            // CodigoCTe alone.
            m_servico->LimparCTes();
            m_servico->AdicionarCTe(CodigoCTe);
        }
        Acao();
    });
}

void TFormCTeSefaz::bbGerarXmlClick(TObject *)
{
    Executar(true, [this] { m_servico->GerarXML(); });
}

void TFormCTeSefaz::bbEnviarClick(TObject *)
{
    Executar(true, [this] {
        try {
            m_servico->Enviar();
            // The query follows the send in the same action, so an authorisation is stored without
            // a separate click.
            m_servico->Consultar();
        } catch (const std::exception &e) {
            // The log of a failed transmission is kept too.
            Informar(TextoFalha(e), 1);
        }
        // GravarLog runs whether or not the send threw, because the catch above absorbs the
        // failure.
        GravarLog();
    });
}

void TFormCTeSefaz::bbConsultarClick(TObject *)
{
    Executar(true, [this] { m_servico->Consultar(); });
}

void TFormCTeSefaz::bbImprimirClick(TObject *)
{
    Executar(true, [this] { m_servico->Imprimir(); });
}

void TFormCTeSefaz::bbCancelarClick(TObject *)
{
    QString justificativa;
    // If the prompt is dismissed, the method returns before anything is cleared or sent.
    if (!kv::PerguntaTexto(QStringLiteral("Justificativa"), QStringLiteral("Informe a Justificativa para cancelamento"),
                           justificativa))
        return;
    Executar(true, [this, &justificativa] { m_servico->Cancelar(CodigoCTe, justificativa); });
}

void TFormCTeSefaz::bbConfigClick(TObject *)
{
    // Passing false keeps the log and the code list while the configuration screen is open. The
    // log is cleared only afterwards, when the service reloads the settings.
    Executar(false, [this] {
        MostraConfiguracaoCTe();
        RichEdit1->Clear();
        m_servico->Configurar();
    });
}

void TFormCTeSefaz::bbFecharClick(TObject *)
{
    Close();
}
