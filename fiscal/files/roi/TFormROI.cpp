/*
 * Form that generates ROI files and sends them by FTP. The constructor builds the toolbar and the
 * group of fields and wires the events. FormCreate restores the last choices from the registry,
 * and FormDestroy, called from the destructor, saves them. tbGerarClick passes the fields, through
 * Opcoes, to a GeradorROI run on the server clock. ToolButton1Click sends the selected files of
 * the folder list, and that list is refreshed whenever the folder text changes and after each run.
 */
#include "fiscal/files/roi/TFormROI.h"

#include "core/EstadoBotoes.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "fiscal/files/roi/EnvioROI.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QRegularExpressionValidator>

// The destructor clears this only when it points at the instance being destroyed.
TFormROI *FormROI = nullptr;

TFormROI::TFormROI(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormROI"));
    SetCaption(QStringLiteral("Gerar Arquivos ROI"));
    resize(640, 520);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"));
    tbGerar->SetHint(QStringLiteral("Gera Arquivos ROI"));
    ToolButton1 = new TToolButton(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("Enviar"));
    ToolBar1->AddSeparator();
    // Help and exit use the shared standard buttons.
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbAjuda->SetHint(QStringLiteral("Conteúdo de Ajudas"));
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetHint(QStringLiteral("Retorna"));

    auto *grupo = new TGroupBox(this, QStringLiteral("Arquivos ROI - Validador 11.0.5  - Layout conferido dia 04-04-2006"));
    // The group takes the area below the toolbar, and every field is placed inside it at fixed
    // coordinates.
    grupo->SetAlign(alClient);
    // Helpers that create a label, edit or date picker owned by the group; edit and data also set
    // the object name.
    auto rotulo = [grupo](const QString &texto, int x, int y) {
        auto *l = new TLabel(grupo, texto);
        l->SetBounds(x, y, 290, 16);
        return l;
    };
    auto edit = [grupo](const char *nome, int x, int y, int w) {
        auto *e = new TEdit(grupo);
        e->SetName(QLatin1String(nome));
        e->SetBounds(x, y, w, 22);
        return e;
    };
    auto data = [grupo](const char *nome, int x, int y) {
        auto *d = new TDateTimePicker(grupo);
        d->SetName(QLatin1String(nome));
        d->SetBounds(x, y, 120, 22);
        return d;
    };
    rotulo(QStringLiteral("Data Inicial"), 8, 24);
    Dtinicio = data("Dtinicio", 8, 40);
    rotulo(QStringLiteral("Data Final"), 136, 24);
    Dtfim = data("Dtfim", 136, 40);
    rotulo(QStringLiteral("Finalidade do Arquivo"), 8, 68);
    ComboFinalidade = new TComboBox(grupo);
    ComboFinalidade->SetName(QStringLiteral("ComboFinalidade"));
    ComboFinalidade->SetStyle(csDropDownList);
    ComboFinalidade->SetItems(
        {QStringLiteral("01 - Normal                                            -   (Notas Que ainda não foram enviadas)"),
         QStringLiteral("04 - Retificação Corretiva de Arquivo    -   (Correção de notas que já foram enviadas)"),
         QStringLiteral("05 - Cancelamento                                -   (Cancelamento de Notas que já foram enviadas)")});
    // Starts with nothing chosen. Left that way, Opcoes passes -1, which the generator maps to
    // code 5.
    ComboFinalidade->SetItemIndex(-1);
    ComboFinalidade->SetBounds(8, 84, 600, 22);
    rotulo(QStringLiteral("Cod. do Modelo da Nota Fiscal"), 8, 112);
    EditCodModeloNF = edit("EditCodModeloNF", 8, 128, 40);
    EditCodModeloNF->SetText(QStringLiteral("01"));
    rotulo(QStringLiteral("Cod. do Modelo da Nota Fiscal de Devolução"), 300, 112);
    EditCodModeloNFDev = edit("EditCodModeloNFDev", 300, 128, 40);
    EditCodModeloNFDev->SetText(QStringLiteral("01"));
    Check75 = new TCheckBox(grupo, QStringLiteral("Gerar Tipo 75 Código de Produto ou Serviço"));
    Check75->SetName(QStringLiteral("Check75"));
    Check75->SetBounds(8, 156, 300, 20);
    CheckItemTARE = new TCheckBox(grupo, QStringLiteral("Assumir Item TARE do cadastro do produto."));
    CheckItemTARE->SetName(QStringLiteral("CheckItemTARE"));
    CheckItemTARE->SetBounds(316, 156, 300, 20);
    ComboCond = new TComboBox(grupo);
    ComboCond->SetName(QStringLiteral("ComboCond"));
    ComboCond->SetStyle(csDropDownList);
    ComboCond->SetItems({QStringLiteral("Iguais a"), QStringLiteral("Diferentes de")});
    // Index 1, "Diferentes de", is what Opcoes turns into the excluding filter.
    ComboCond->SetItemIndex(0);
    ComboCond->SetBounds(8, 200, 110, 22);
    rotulo(QStringLiteral("Nota Fiscal:"), 126, 184);
    EditNum = edit("EditNum", 126, 200, 300);
    // Digits, ranges and separators only.
    EditNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9;?\\- ]*")), EditNum));
    EditNum->SetHint(QStringLiteral("Separe com ponto-e-vírgula os números e/ou intervalos a serem impressos. Ex.: "
                                    "?-4; 6; 12-20; 25-?"));
    rotulo(QStringLiteral("Série"), 434, 184);
    EditSerie = edit("EditSerie", 434, 200, 60);
    rotulo(QStringLiteral("Local do Arquivo"), 8, 228);
    EditLocal = edit("EditLocal", 8, 244, 570);
    // Read-only: the folder changes only through bbLocal or the registry, and each change
    // refreshes the file list.
    EditLocal->SetReadOnly(true);
    EditLocal->SetColor(clInfoBk);
    bbLocal = new TButton(grupo, QStringLiteral("..."));
    bbLocal->SetName(QStringLiteral("bbLocal"));
    bbLocal->SetHint(QStringLiteral("Procurar Diretório"));
    bbLocal->SetBounds(582, 244, 24, 22);
    FileListBox1 = new QListWidget(grupo);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    // Clicks toggle items, so several files can be chosen; they are sent in list order.
    FileListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    FileListBox1->setGeometry(8, 272, 300, 150);
    rotulo(QStringLiteral("Endereço/IP"), 316, 272);
    EditIP = edit("EditIP", 316, 288, 290);
    rotulo(QStringLiteral("Usuário"), 316, 314);
    EditUsuario = edit("EditUsuario", 316, 330, 140);
    rotulo(QStringLiteral("Senha"), 466, 314);
    EditSenha = edit("EditSenha", 466, 330, 140);
    EditSenha->SetPasswordChar(QLatin1Char('*'));
    // Label10 and Label11 also receive the progress texts of a send, for labels 0 and 1.
    Label10 = rotulo(QStringLiteral("A receita recebe arquivos com até 2 Mb."), 316, 360);
    Label10->SetName(QStringLiteral("Label10"));
    Label11 = rotulo(QStringLiteral("..."), 316, 380);
    Label11->SetName(QStringLiteral("Label11"));

    // The form's own handlers reach these members through the captured this.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    bbLocal->OnClick = [this](TObject *s) { bbLocalClick(s); };
    // Also fires when FormCreate restores the folder.
    QObject::connect(EditLocal, &QLineEdit::textChanged, this, [this] { EditLocalChange(); });
}

TFormROI::~TFormROI()
{
    // Settings are saved before the global pointer is cleared.
    FormDestroy(this);
    if (FormROI == this)
        FormROI = nullptr;
}

void TFormROI::FormCreate(TObject *)
{
    TRegistroWindows reg;
    // Used only when no date is saved, so a first run opens on the server's current date.
    const QDateTime agora = DataHoraServidor();
    Dtinicio->SetDate(reg.ExisteValor(QStringLiteral("DtiROI")) ? reg.LerData(QStringLiteral("DtiROI"), {}).date()
                                                                 : agora.date());
    // With no saved end date, it takes the start date just set.
    Dtfim->SetDate(reg.ExisteValor(QStringLiteral("DtfROI")) ? reg.LerData(QStringLiteral("DtfROI"), {}).date()
                                                              : Dtinicio->Date());
    if (reg.ExisteValor(QStringLiteral("FinROI")))
        ComboFinalidade->SetItemIndex(reg.LerInteiro(QStringLiteral("FinROI")));
    if (reg.ExisteValor(QStringLiteral("ModNFROI")))
        EditCodModeloNF->SetText(reg.LerTexto(QStringLiteral("ModNFROI")));
    if (reg.ExisteValor(QStringLiteral("ModNFdevROI")))
        EditCodModeloNFDev->SetText(reg.LerTexto(QStringLiteral("ModNFdevROI")));
    if (reg.ExisteValor(QStringLiteral("Tipo75ROI")))
        Check75->SetChecked(reg.LerInteiro(QStringLiteral("Tipo75ROI")) != 0);
    if (reg.ExisteValor(QStringLiteral("ItemNFROI")))
        CheckItemTARE->SetChecked(reg.LerInteiro(QStringLiteral("ItemNFROI")) != 0);
    if (reg.ExisteValor(QStringLiteral("DirROI")))
        EditLocal->SetText(reg.LerTexto(QStringLiteral("DirROI")));
    if (reg.ExisteValor(QStringLiteral("IPROI")))
        EditIP->SetText(reg.LerTexto(QStringLiteral("IPROI")));
    if (reg.ExisteValor(QStringLiteral("UsuarioROI")))
        EditUsuario->SetText(reg.LerTexto(QStringLiteral("UsuarioROI")));
    // Called directly because setting a text equal to the current one emits no change, and because
    // with no saved folder nothing fires at all.
    EditLocalChange();
}

// Every choice but the password.
void TFormROI::FormDestroy(TObject *)
{
    // The number list and the series are not saved either.
    TRegistroWindows reg;
    reg.GravarData(QStringLiteral("DtiROI"), Dtinicio->DateTime());
    reg.GravarData(QStringLiteral("DtfROI"), Dtfim->DateTime());
    reg.GravarInteiro(QStringLiteral("FinROI"), ComboFinalidade->ItemIndex());
    reg.GravarTexto(QStringLiteral("ModNFROI"), EditCodModeloNF->Text());
    reg.GravarTexto(QStringLiteral("ModNFdevROI"), EditCodModeloNFDev->Text());
    reg.GravarInteiro(QStringLiteral("Tipo75ROI"), Check75->Checked() ? 1 : 0);
    reg.GravarInteiro(QStringLiteral("ItemNFROI"), CheckItemTARE->Checked() ? 1 : 0);
    reg.GravarTexto(QStringLiteral("DirROI"), EditLocal->Text());
    reg.GravarTexto(QStringLiteral("IPROI"), EditIP->Text());
    reg.GravarTexto(QStringLiteral("UsuarioROI"), EditUsuario->Text());
    // The settings are written when Fechar runs.
    reg.Fechar();
}

// Reads every field at the moment of the call; the list, series and folder go as typed, and the
// generator checks them.
kv::fiscal::OpcoesROI TFormROI::Opcoes() const
{
    kv::fiscal::OpcoesROI o;
    // The current company's code, which every query binds.
    o.empresa = CodigoEmpresa;
    o.dtInicio = Dtinicio->Date();
    o.dtFim = Dtfim->Date();
    o.finalidade = ComboFinalidade->ItemIndex();
    o.modeloNF = EditCodModeloNF->Text();
    o.modeloNFDev = EditCodModeloNFDev->Text();
    o.tipo75 = Check75->Checked();
    o.itemTARE = CheckItemTARE->Checked();
    o.diferentes = ComboCond->ItemIndex() == 1;
    o.numeros = EditNum->Text();
    o.serie = EditSerie->Text();
    o.pasta = EditLocal->Text();
    return o;
}

void TFormROI::EditLocalChange()
{
    FileListBox1->clear();
    FileListBox1->addItems(kv::fiscal::ArquivosDaPasta(EditLocal->Text()));
}

void TFormROI::tbGerarClick(TObject *)
{
    // A new generator per click, so no count or filter from an earlier run remains.
    kv::fiscal::GeradorROI gerador(Opcoes());
    const kv::fiscal::ResultadoROI r = gerador.Executa(DataHoraServidor());
    // Writes the cleaned list back only when one was typed, even if it was then refused.
    if (!EditNum->Text().trimmed().isEmpty())
        EditNum->SetText(gerador.NumerosLimpos());
    // A refused number list returns no message, because the check has already warned; ok chooses
    // the kind of message.
    if (!r.mensagem.isEmpty())
        Mensagem(r.mensagem, r.ok ? 8 : 4);
    // A file just written is listed at once.
    EditLocalChange();
}

void TFormROI::ToolButton1Click(TObject *)
{
    // Names exactly as listed, which the send joins to the folder.
    QStringList escolhidos;
    for (int i = 0; i < FileListBox1->count(); ++i)
        if (FileListBox1->item(i)->isSelected())
            escolhidos << FileListBox1->item(i)->text();
    kv::fiscal::DestinoFtp destino;
    // Trimmed so that stray spaces do not reach the host name; the user name and password go as
    // typed.
    destino.host = EditIP->Text().trimmed();
    destino.usuario = EditUsuario->Text();
    // Read from the field on each send and never saved.
    destino.senha = EditSenha->Text();
    // The send blocks until the last file ends or one fails. A failure raises Exception out of
    // this handler, and the files after it are not sent.
    kv::fiscal::EnviaArquivosROI(EditLocal->Text(), escolhidos, destino, [this](int label, const QString &texto) {
        (label == 0 ? Label10 : Label11)->SetCaption(texto);
        // Lets the labels repaint while the upload holds the event loop.
        QCoreApplication::processEvents();
    });
}

void TFormROI::tbSairClick(TObject *)
{
    Close();
}

void TFormROI::bbLocalClick(TObject *)
{
    // A folder chosen here lands in EditLocal, whose change refreshes the file list.
    EscolheDiretorio(EditLocal);
}

void TFormROI::FormClose(TObject *, TCloseAction &Action)
{
    // caFree makes the form delete itself on close, which runs the destructor and so saves the
    // settings.
    RegistraFormFechado(this);
    Action = caFree;
}
