#include "fiscal/files/lfe/TFormLivro_Eletronico.h"

#include "fiscal/files/ControlesLivro.h"

#include "core/EstadoBotoes.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormLivro_Eletronico *FormLivro_Eletronico = nullptr;

TFormLivro_Eletronico::TFormLivro_Eletronico(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormLivro_Eletronico"));
    SetCaption(QStringLiteral("Livro Eletrônico"));
    resize(640, 520);

    PanelTitulo = new TPanel(this, QStringLiteral("LIVRO ELETRÔNICO [v15.03.09.02]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetColor(clGray);
    PanelTitulo->SetHeight(30);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"));
    tbGerar->SetHint(QStringLiteral("Gera Arquivos Sintegra"));
    ToolBar1->AddSeparator();
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbAjuda->SetHint(QStringLiteral("Conteúdo de Ajudas"));
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetHint(QStringLiteral("Retorna"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabSheet1 = new TTabSheet(PageControl1, QStringLiteral("Livro Eletrônico"));
    TabSheet2 = new TTabSheet(PageControl1, QStringLiteral("REGISTRO E360: APURAÇÃO DO ICMS"));

    auto rotulo = [](QWidget *pai, const QString &texto, int x, int y) {
        auto *l = new TLabel(pai, texto);
        l->SetBounds(x, y, 300, 16);
        return l;
    };
    auto edit = [](QWidget *pai, const char *nome, int x, int y, int w) {
        auto *e = new TEdit(pai);
        e->SetName(QLatin1String(nome));
        e->SetBounds(x, y, w, 22);
        return e;
    };
    auto data = [](QWidget *pai, const char *nome, int x, int y) {
        auto *d = new TDateTimePicker(pai);
        d->SetName(QLatin1String(nome));
        d->SetBounds(x, y, 120, 22);
        return d;
    };
    QWidget *t = TabSheet1;
    rotulo(t, QStringLiteral("Data Inicial"), 8, 8);
    Dtinicio = data(t, "Dtinicio", 8, 24);
    rotulo(t, QStringLiteral("Data Final"), 136, 8);
    Dtfim = data(t, "Dtfim", 136, 24);
    rotulo(t, QStringLiteral("Entrada/Saída"), 264, 8);
    cbOpnfNat = new TComboBox(t);
    cbOpnfNat->SetName(QStringLiteral("cbOpnfNat"));
    cbOpnfNat->SetStyle(csDropDownList);
    cbOpnfNat->SetItems({QStringLiteral("Todas"), QStringLiteral("Entradas"), QStringLiteral("Saídas")});
    cbOpnfNat->SetItemIndex(0);
    cbOpnfNat->SetBounds(264, 24, 120, 22);
    rotulo(t, QStringLiteral("Espécie"), 392, 8);
    EditEspecie = edit(t, "EditEspecie", 392, 24, 80);
    EditEspecie->SetCharCase(ecUpperCase);
    EditEspecie->SetMaxLength(6);
    CBTare = new TCheckBox(t, QStringLiteral("Gerar considerando benefício TARE"));
    CBTare->SetName(QStringLiteral("CBTare"));
    CBTare->SetBounds(8, 52, 300, 20);
    rotulo(t, QStringLiteral("Finalidade do Arquivo"), 8, 76);
    ComboFinalidade = new TComboBox(t);
    ComboFinalidade->SetName(QStringLiteral("ComboFinalidade"));
    ComboFinalidade->SetStyle(csDropDownList);
    ComboFinalidade->SetItems(
        {QStringLiteral("00 - Remessa regular de arquivo"), QStringLiteral("01 - Remessa de arquivo substituto")});
    ComboFinalidade->SetItemIndex(0);
    ComboFinalidade->SetBounds(8, 92, 400, 22);
    rotulo(t, QStringLiteral("Código do Modelo da Nota Fiscal"), 8, 120);
    EditCodModeloNF = edit(t, "EditCodModeloNF", 8, 136, 40);
    EditCodModeloNF->SetText(QStringLiteral("01"));
    rotulo(t, QStringLiteral("Código do Modelo da Nota Fiscal de Devolução"), 300, 120);
    EditCodModeloNFDev = edit(t, "EditCodModeloNFDev", 300, 136, 40);
    EditCodModeloNFDev->SetText(QStringLiteral("01"));
    rotulo(t, QStringLiteral("Local do Arquivo"), 8, 164);
    EditLocal = edit(t, "EditLocal", 8, 180, 570);
    EditLocal->SetReadOnly(true);
    bbLocal = new TButton(t, QStringLiteral("..."));
    bbLocal->SetName(QStringLiteral("bbLocal"));
    bbLocal->SetHint(QStringLiteral("Procurar Diretório"));
    bbLocal->SetBounds(582, 180, 24, 22);
    auto *grupo = new TGroupBox(t, QStringLiteral("Processamento"));
    grupo->setGeometry(8, 208, 600, 200);
    Memo1 = new TMemo(grupo);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    Memo1->setGeometry(8, 20, 584, 172);

    rotulo(TabSheet2, QStringLiteral("06- Valor total de \"Outros créditos\""), 8, 8);
    Edit06 = edit(TabSheet2, "Edit06", 8, 24, 160);
    rotulo(TabSheet2, QStringLiteral("09- Valor total de \"Saldo credor do período anterior\""), 8, 52);
    Edit09 = edit(TabSheet2, "Edit09", 8, 68, 160);

    for (TWinControl *c : std::initializer_list<TWinControl *>{Dtinicio, Dtfim, ComboFinalidade, EditEspecie,
                                                                EditCodModeloNF, EditCodModeloNFDev}) {
        c->OnEnter = [](TObject *s) { EntraCampo(s); };
        c->OnExit = [](TObject *s) { SaiCampo(s); };
    }

    SetKeyPreview(true);
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    bbLocal->OnClick = [this](TObject *s) { bbLocalClick(s); };
    cbOpnfNat->OnChange = [this](TObject *s) { cbOpnfNatChange(s); };
}

TFormLivro_Eletronico::~TFormLivro_Eletronico()
{
    FormDestroy(this);
    if (FormLivro_Eletronico == this)
        FormLivro_Eletronico = nullptr;
}

// The remembered choices are shared with the accounting-environment form.
void TFormLivro_Eletronico::FormCreate(TObject *)
{
    Controles().Aplica(kv::fiscal::ConfiguracoesLivro::Le(), true);
    FiltroNatureza = kv::fiscal::FiltroNatureza(cbOpnfNat->ItemIndex());
}

kv::fiscal::ControlesLivro TFormLivro_Eletronico::Controles() const
{
    return {Dtinicio, Dtfim, EditEspecie, ComboFinalidade, EditCodModeloNF, EditCodModeloNFDev, EditLocal};
}

void TFormLivro_Eletronico::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
}

void TFormLivro_Eletronico::FormPaint(TObject *)
{
    TrazMensagemFrente(nullptr);
}

void TFormLivro_Eletronico::FormDestroy(TObject *)
{
    Controles().Configuracoes().Grava();
}

void TFormLivro_Eletronico::FormClose(TObject *, TCloseAction &Action)
{
    RegistraFormFechado(this);
    Action = caFree;
}

void TFormLivro_Eletronico::bbLocalClick(TObject *)
{
    EscolheDiretorio(EditLocal);
}

void TFormLivro_Eletronico::cbOpnfNatChange(TObject *)
{
    FiltroNatureza = kv::fiscal::FiltroNatureza(cbOpnfNat->ItemIndex());
}

kv::fiscal::OpcoesLFE TFormLivro_Eletronico::Opcoes() const
{
    kv::fiscal::OpcoesLFE o;
    o.empresa = CodigoEmpresa;
    o.dtInicio = Dtinicio->Date();
    o.dtFim = Dtfim->Date();
    o.natureza = cbOpnfNat->ItemIndex();
    o.finalidade = ComboFinalidade->ItemIndex();
    o.tare = CBTare->Checked();
    o.pasta = EditLocal->Text();
    o.outrosCreditos = Edit06->Text();
    o.saldoCredor = Edit09->Text();
    return o;
}

void TFormLivro_Eletronico::tbGerarClick(TObject *)
{
    const QString aviso = kv::fiscal::VerificaOpcoesLFE(Opcoes());
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 4);
        return;
    }
    if (CBTare->Checked())
        GerarLivroTARE();
    else
        GerarLivro();
}

void TFormLivro_Eletronico::GerarLivro()
{
    Gera(false);
}

void TFormLivro_Eletronico::GerarLivroTARE()
{
    Gera(true);
}

// A failure reaches the application's handler; the lines written stay.
void TFormLivro_Eletronico::Gera(bool tare)
{
    kv::fiscal::OpcoesLFE o = Opcoes();
    o.tare = tare;
    kv::fiscal::GeradorLFE gerador(o);
    gerador.Confirma = [](const QString &pergunta) { return Mensagem(pergunta, 16) == 6; };
    gerador.LimpaProgresso = [this] { Memo1->Clear(); };
    gerador.Progresso = [this](const QString &linha) {
        Memo1->appendPlainText(linha);
        Application().ProcessMessages();
    };
    gerador.Executa();
}

void TFormLivro_Eletronico::tbSairClick(TObject *)
{
    Close();
}
