// The fiscal component's headers name their own notify event as the
// screens' controls do; this file sees the component's under another name
// and is compiled on its own.
#define TNotifyEvent TNotifyEventDFe
#include "dfe/cte/app/TServicoCTe.h"
#undef TNotifyEvent

#include "dfe/cte/app/TFormCTeSefaz.h"

#include "core/LogTransmissao.h"
#include "core/PerguntaTexto.h"
#include "dfe/cte/app/TFormCTeConfig.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"


namespace {

QString textoFalhaSefaz(const std::exception &e)
{
    const auto *k = dynamic_cast<const kv::BaseException *>(&e);
    return k ? k->message() : QString::fromUtf8(e.what());
}

} // namespace

std::function<void()> MostraConfiguracaoCTe = [] {
    TFormCTeConfig tela;
    tela.ShowModal();
};

TFormCTeSefaz::TFormCTeSefaz(QWidget *parent)
    : TFormBase(parent)
    , Relogio([] { return QDateTime::currentDateTime(); })
{
    SetName(QStringLiteral("FormCTeSefaz"));
    SetCaption(QStringLiteral("CT- e [v16.08.24.01]"));
    SetKeyPreview(true);
    SetWidth(720);
    SetHeight(460);

    Panel1 = new TPanel(this);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(44);
    auto botao = [this](TBitBtn *&b, const char *nome, const char *titulo, int ordem,
                        void (TFormCTeSefaz::*acao)(TObject *)) {
        b = new TBitBtn(Panel1, QString::fromUtf8(titulo));
        b->SetName(QString::fromLatin1(nome));
        b->SetBounds(6 + ordem * 100, 8, 94, 28);
        b->OnClick = [this, acao](TObject *s) { (this->*acao)(s); };
    };
    botao(bbConfig, "bbConfig", "&Config.", 0, &TFormCTeSefaz::bbConfigClick);
    botao(bbGerarXml, "bbGerarXml", "&Gerar XML", 1, &TFormCTeSefaz::bbGerarXmlClick);
    botao(bbImprimir, "bbImprimir", "&Imprimir", 2, &TFormCTeSefaz::bbImprimirClick);
    botao(bbConsultar, "bbConsultar", "&Consultar", 3, &TFormCTeSefaz::bbConsultarClick);
    botao(bbEnviar, "bbEnviar", "&Enviar", 4, &TFormCTeSefaz::bbEnviarClick);
    botao(bbFechar, "bbFechar", "&Fechar", 5, &TFormCTeSefaz::bbFecharClick);
    botao(bbCancelar, "bbCancelar", "&Cancelar", 6, &TFormCTeSefaz::bbCancelarClick);
    QWidget::setTabOrder(bbConfig, bbGerarXml);
    QWidget::setTabOrder(bbGerarXml, bbImprimir);
    QWidget::setTabOrder(bbImprimir, bbConsultar);
    QWidget::setTabOrder(bbConsultar, bbEnviar);
    QWidget::setTabOrder(bbEnviar, bbFechar);
    QWidget::setTabOrder(bbFechar, bbCancelar);

    RichEdit1 = new TRichEdit(this);
    RichEdit1->SetName(QStringLiteral("RichEdit1"));
    RichEdit1->SetAlign(alClient);
    RichEdit1->SetReadOnly(true);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormCTeSefaz::~TFormCTeSefaz() = default;

void TFormCTeSefaz::FormCreate(TObject *)
{
    RichEdit1->Clear();
    m_servico = std::make_unique<TServicoCTe>();
    m_servico->aoInformar = [this](const QString &t, int k) { Informar(t, k); };
    m_servico->Configurar();
    HabilitarBotoes(true);
}

void TFormCTeSefaz::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        Key = 0;
        Close();
    }
}

void TFormCTeSefaz::Informar(const QString &Texto, int Tipo)
{
    EscreveLinhaLog(*RichEdit1, Relogio(), Texto, Tipo);
    repaint();
    RichEdit1->repaint();
    Application().ProcessMessages();
}

void TFormCTeSefaz::HabilitarBotoes(bool Habilitar)
{
    for (TBitBtn *b : {bbConfig, bbGerarXml, bbImprimir, bbConsultar, bbEnviar, bbFechar, bbCancelar})
        b->SetEnabled(Habilitar);
}

void TFormCTeSefaz::Executar(bool Limpar, const std::function<void()> &Acao)
{
    HabilitarBotoes(false);
    try {
        if (Limpar) {
            RichEdit1->Clear();
            m_servico->LimparCTes();
            m_servico->AdicionarCTe(CodigoCTe);
        }
        Acao();
    } catch (const std::exception &e) {
        Informar(textoFalhaSefaz(e), 1);
    }
    HabilitarBotoes(true);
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
            m_servico->Consultar();
        } catch (const std::exception &e) {
            // The log of a failed transmission is kept too.
            Informar(textoFalhaSefaz(e), 1);
        }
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
    if (!kv::PerguntaTexto(QStringLiteral("Justificativa"), QStringLiteral("Informe a Justificativa para cancelamento"),
                           justificativa))
        return;
    Executar(true, [this, &justificativa] { m_servico->Cancelar(CodigoCTe, justificativa); });
}

void TFormCTeSefaz::bbConfigClick(TObject *)
{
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

void TFormCTeSefaz::GravarLog()
{
    const QString falha = GravaLogDoDia(*RichEdit1, Relogio().date());
    if (!falha.isEmpty())
        Informar(QStringLiteral("Não foi possível gravar o log: ") + falha, 1);
}
