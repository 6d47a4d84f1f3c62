// The fiscal component's headers name their own notify event as the
// screens' controls do; this file sees the component's under another name.
#define TNotifyEvent TNotifyEventDFe
#include "invoicing/services/TServicoPVServNFe.h"
#undef TNotifyEvent

#include "invoicing/services/TFormPVServSefaz.h"

#include "invoicing/services/TServicoPVServFaturar.h"

#include "core/LogTransmissao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"


#include <exception>

TFormPVServSefaz::TFormPVServSefaz(QWidget *parent)
    : TFormBase(parent)
    , Relogio([] { return QDateTime::currentDateTime(); })
{
    SetName(QStringLiteral("FormPVServSefaz"));
    SetCaption(QStringLiteral("NF - e"));
    SetKeyPreview(true);
    SetWidth(620);
    SetHeight(420);

    Panel1 = new TPanel(this);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(44);
    auto botao = [this](TBitBtn *&b, const char *nome, const char *titulo, int ordem,
                        void (TFormPVServSefaz::*acao)(TObject *)) {
        b = new TBitBtn(Panel1, QString::fromUtf8(titulo));
        b->SetName(QString::fromLatin1(nome));
        b->SetBounds(6 + ordem * 100, 8, 94, 28);
        b->OnClick = [this, acao](TObject *s) { (this->*acao)(s); };
    };
    botao(bbGerarXml, "bbGerarXml", "&Gerar XML", 0, &TFormPVServSefaz::bbGerarXmlClick);
    botao(bbEnviar, "bbEnviar", "&Enviar", 1, &TFormPVServSefaz::bbEnviarClick);
    botao(bbImprimir, "bbImprimir", "&Imprimir", 2, &TFormPVServSefaz::bbImprimirClick);
    botao(bbConsultar, "bbConsultar", "&Consultar", 3, &TFormPVServSefaz::bbConsultarClick);
    botao(bbFechar, "bbFechar", "&Fechar", 4, &TFormPVServSefaz::bbFecharClick);
    QWidget::setTabOrder(bbGerarXml, bbEnviar);
    QWidget::setTabOrder(bbEnviar, bbImprimir);
    QWidget::setTabOrder(bbImprimir, bbConsultar);
    QWidget::setTabOrder(bbConsultar, bbFechar);

    RichEdit1 = new TRichEdit(this);
    RichEdit1->SetName(QStringLiteral("RichEdit1"));
    RichEdit1->SetAlign(alClient);
    RichEdit1->SetReadOnly(true);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormPVServSefaz::~TFormPVServSefaz() = default;

void TFormPVServSefaz::FormCreate(TObject *)
{
    RichEdit1->Clear();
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

void TFormPVServSefaz::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        Key = 0;
        Close();
    }
}

void TFormPVServSefaz::Informar(const QString &Texto, int Tipo)
{
    EscreveLinhaLog(*RichEdit1, Relogio(), Texto, Tipo);
    repaint();
    RichEdit1->repaint();
    Application().ProcessMessages();
}

void TFormPVServSefaz::HabilitarBotoes(bool Habilitar)
{
    for (TBitBtn *b : {bbGerarXml, bbEnviar, bbImprimir, bbConsultar, bbFechar})
        b->SetEnabled(Habilitar);
}

void TFormPVServSefaz::Executar(const std::function<void()> &Acao)
{
    HabilitarBotoes(false);
    RichEdit1->Clear();
    m_servico->Codigo = Codigo;
    try {
        Acao();
    } catch (const std::exception &e) {
        Informar(QString::fromUtf8(e.what()), 1);
    }
    HabilitarBotoes(true);
}

void TFormPVServSefaz::bbGerarXmlClick(TObject *)
{
    Executar([this] {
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
            Informar(QString::fromUtf8(e.what()), 1);
        }
        GravarLog();
    });
}

void TFormPVServSefaz::bbImprimirClick(TObject *)
{
    Executar([this] { m_servico->Imprimir(); });
}

void TFormPVServSefaz::bbConsultarClick(TObject *)
{
    Executar([this] { m_servico->Consultar(); });
}

void TFormPVServSefaz::bbFecharClick(TObject *)
{
    Close();
}

void TFormPVServSefaz::GravarLog()
{
    const QString falha = GravaLogDoDia(*RichEdit1, Relogio().date());
    if (!falha.isEmpty())
        Informar(QStringLiteral("Não foi possível gravar o log: ") + falha, 1);
}
