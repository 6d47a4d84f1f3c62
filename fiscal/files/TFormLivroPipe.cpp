/*
 * Builds the shared form of the pipe books in code and wires its events; a subclass supplies the
 * run through tbGerarClick. The constructor lays out both tabs from an Aparencia, LeEscolhas fills
 * the fields from the saved choices, and FormDestroy writes them back through the same
 * ControlesLivro view. The protected getters read the fields as they stand, and PreencheOpcoes and
 * LigaProgresso copy them, along with the question and progress callbacks, into a run's options
 * and generator.
 */
#include "fiscal/files/TFormLivroPipe.h"

#include "fiscal/files/FaixaTitulo.h"
#include "fiscal/files/OpcoesLivro.h"

#include "core/EstadoBotoes.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormLivroPipe::TFormLivroPipe(QWidget *parent, const Aparencia &a) : TForm(parent)
{
    SetName(a.nome);
    SetCaption(a.titulo);
    // The width is fixed at 640; each book sets its own height.
    resize(640, a.altura);

    // The title panel comes back through PanelTitulo and the bar is returned, so both members are
    // set here before any button is added.
    ToolBar1 = kv::fiscal::CriaFaixaEBarra(this, a.faixa, PanelTitulo);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"));
    ToolBar1->AddSeparator();
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetHint(QStringLiteral("Retorna"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    // The first tab holds the book's options, the second the two amounts of record E360.
    TabSheet1 = new TTabSheet(PageControl1, QStringLiteral("Livro Eletrônico"));
    TabSheet2 = new TTabSheet(PageControl1, QStringLiteral("REGISTRO E360: APURAÇÃO DO ICMS"));

    // Small builders for labels, edits and date pickers: every label is 300 by 16, and edits and
    // pickers are 22 high.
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
    // The species is forced to upper case and at most six characters.
    EditEspecie->SetCharCase(ecUpperCase);
    EditEspecie->SetMaxLength(6);
    rotulo(t, QStringLiteral("Finalidade do Arquivo"), 8, 76);
    ComboFinalidade = new TComboBox(t);
    ComboFinalidade->SetName(QStringLiteral("ComboFinalidade"));
    ComboFinalidade->SetStyle(csDropDownList);
    // Finalidade returns the item index, so the order of these two items gives 0 and 1.
    ComboFinalidade->SetItems(
        {QStringLiteral("00 - Remessa regular de arquivo"), QStringLiteral("01 - Remessa de arquivo substituto")});
    ComboFinalidade->SetItemIndex(0);
    ComboFinalidade->SetBounds(8, 92, 400, 22);
    // The model labels are kept as members; their texts come from the appearance.
    LabelCodModeloNF = rotulo(t, a.rotuloModelo, 8, 120);
    EditCodModeloNF = edit(t, "EditCodModeloNF", 8, 136, 40);
    LabelCodModeloNFDev = rotulo(t, a.rotuloModeloDevolucao, 300, 120);
    EditCodModeloNFDev = edit(t, "EditCodModeloNFDev", 300, 136, 40);
    rotulo(t, QStringLiteral("Local do Arquivo"), 8, 164);
    EditLocal = edit(t, "EditLocal", 8, 180, 570);
    // The folder field is read-only; bbLocal fills it through EscolheDiretorio.
    EditLocal->SetReadOnly(true);
    bbLocal = new TButton(t, QStringLiteral("..."));
    bbLocal->SetName(QStringLiteral("bbLocal"));
    bbLocal->SetHint(QStringLiteral("Procurar Diretório"));
    bbLocal->SetBounds(582, 180, 24, 22);
    auto *grupo = new TGroupBox(t, QStringLiteral("Processamento"));
    grupo->setGeometry(8, 208, 600, a.alturaProcessamento);
    Memo1 = new TMemo(grupo);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    // The memo sits 20 pixels inside the group and is 28 pixels shorter, so it follows
    // alturaProcessamento.
    Memo1->setGeometry(8, 20, 584, a.alturaProcessamento - 28);

    rotulo(TabSheet2, QStringLiteral("06- Valor total de \"Outros créditos\""), 8, 8);
    Edit06 = edit(TabSheet2, "Edit06", 8, 24, 160);
    rotulo(TabSheet2, QStringLiteral("09- Valor total de \"Saldo credor do período anterior\""), 8, 52);
    Edit09 = edit(TabSheet2, "Edit09", 8, 68, 160);

    // The same enter and exit handlers go to the five fields listed here; the combos, the folder
    // and the amounts do not get them.
    for (TWinControl *c :
         std::initializer_list<TWinControl *>{Dtinicio, Dtfim, EditEspecie, EditCodModeloNF, EditCodModeloNFDev}) {
        c->OnEnter = [](TObject *s) { EntraCampo(s); };
        c->OnExit = [](TObject *s) { SaiCampo(s); };
    }

    // Key preview lets the form's OnKeyDown and OnKeyPress see keys before the focused control.
    SetKeyPreview(true);
    OnShow = [this](TObject *s) { FormShow(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnClose = [this](TObject *s, TCloseAction &ac) { FormClose(s, ac); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    bbLocal->OnClick = [this](TObject *s) { bbLocalClick(s); };
    cbOpnfNat->OnChange = [this](TObject *s) { cbOpnfNatChange(s); };
}

// The remembered choices are shared by every book's form.
void TFormLivroPipe::LeEscolhas(bool fimComoInicio)
{
    // FiltroNatureza is recomputed after the choices are applied, so it matches the combo's
    // current index.
    Controles().Aplica(kv::fiscal::ConfiguracoesLivro::Le(), fimComoInicio);
    FiltroNatureza = kv::fiscal::FiltroNatureza(cbOpnfNat->ItemIndex());
}

kv::fiscal::ControlesLivro TFormLivroPipe::Controles() const
{
    return {Dtinicio, Dtfim, EditEspecie, ComboFinalidade, EditCodModeloNF, EditCodModeloNFDev, EditLocal};
}

void TFormLivroPipe::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
}

void TFormLivroPipe::FormPaint(TObject *)
{
    TrazMensagemFrente(nullptr);
}

void TFormLivroPipe::FormDestroy(TObject *)
{
    // Saves the fields as they stand; ConfiguracoesLivro::Grava writes only the values that are
    // set.
    Controles().Configuracoes().Grava();
}

void TFormLivroPipe::FormClose(TObject *, TCloseAction &Action)
{
    RegistraFormFechado(this);
    // caFree releases the form once it closes.
    Action = caFree;
}

void TFormLivroPipe::bbLocalClick(TObject *)
{
    EscolheDiretorio(EditLocal);
}

void TFormLivroPipe::cbOpnfNatChange(TObject *)
{
    FiltroNatureza = kv::fiscal::FiltroNatureza(cbOpnfNat->ItemIndex());
}

void TFormLivroPipe::tbSairClick(TObject *)
{
    Close();
}

bool TFormLivroPipe::Confirma(const QString &pergunta)
{
    // True only when Mensagem returns 6.
    return Mensagem(pergunta, 16) == 6;
}

void TFormLivroPipe::LimpaProgresso()
{
    Memo1->Clear();
}

void TFormLivroPipe::Progresso(const QString &linha)
{
    Memo1->appendPlainText(linha);
    // Processing pending events lets the memo repaint while a long run keeps the thread busy.
    Application().ProcessMessages();
}

int TFormLivroPipe::Empresa()
{
    // Comes from CodigoEmpresa, not from a field of the form, which is why it can be static.
    return CodigoEmpresa;
}
QDate TFormLivroPipe::DataInicial() const
{
    return Dtinicio->Date();
}
QDate TFormLivroPipe::DataFinal() const
{
    return Dtfim->Date();
}
int TFormLivroPipe::Natureza() const
{
    // The combo index, 0, 1 or 2, the same values FiltroNatureza maps.
    return cbOpnfNat->ItemIndex();
}
int TFormLivroPipe::Finalidade() const
{
    return ComboFinalidade->ItemIndex();
}
QString TFormLivroPipe::Pasta() const
{
    return EditLocal->Text();
}
QString TFormLivroPipe::OutrosCreditos() const
{
    return Edit06->Text();
}
QString TFormLivroPipe::SaldoCredor() const
{
    return Edit09->Text();
}
