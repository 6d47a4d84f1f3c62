/*
 * Internal messages window with three pages: received messages, the latest sent ones and a form
 * for a new message. Two queries on the shared connection feed the grids and read-only memos
 * through their data sources. The received query is reopened on show, on returning to its page,
 * after a delete and after a message is marked read, staying on the row it was on by message code.
 * Reaching an unread received row marks it read, with m_carregando keeping the reloads from
 * triggering that again. Recipients come from TFormMensagemPara, and sending validates, asks for
 * confirmation and then empties the page.
 */
#include "shell/TFormMensagem.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "shell/MensagensInternas.h"
#include "shell/TFormMensagemPara.h"

#include <QGridLayout>
#include <QVBoxLayout>

// Global instance pointer; the destructor resets it only when it points at this object.
TFormMensagem *FormMensagem = nullptr;

namespace kv {
// Empty unless set elsewhere; closing the window calls it only when it is set.
std::function<void()> MensagensLidasHook;
}

namespace {

TDBGrid *criaGradeMensagens(QWidget *pai, const QString &nome, TDataSource *ds, const QString &primeira)
{
    auto *grade = new TDBGrid(pai);
    grade->SetName(nome);
    grade->SetReadOnly(true);
    grade->SetDataSource(ds);
    // The first column's field follows the title: "De" picks the sender field "de", and any other
    // title, such as "Para:", picks "para".
    const QPair<QString, QString> colunas[] = {{primeira == QLatin1String("De") ? QStringLiteral("de")
                                                                                : QStringLiteral("para"),
                                                primeira},
                                               {QStringLiteral("mens_assunto"), QStringLiteral("Assunto")},
                                               {QStringLiteral("mens_dtlan"), QStringLiteral("Dt.Envio")},
                                               {QStringLiteral("menspara_dtreceb"), QStringLiteral("Dt.Recebida")}};
    for (const auto &c : colunas)
        grade->AddColumn(c.first)->Title()->SetCaption(c.second);
    return grade;
}

TDBMemo *criaMemo(QWidget *pai, const QString &nome, TDataSource *ds, const QString &campo)
{
    auto *memo = new TDBMemo(pai);
    memo->SetName(nome);
    memo->SetDataSource(ds);
    memo->SetDataField(campo);
    memo->setReadOnly(true);
    return memo;
}

} // namespace

TFormMensagem::TFormMensagem(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormMensagem"));
    SetCaption(QStringLiteral("Mensagem"));
    resize(800, 560);
    QueryRecebidas = std::make_unique<TQuery>();
    QueryRecebidas->SetDatabase(vuzov);
    QueryEnviadas = std::make_unique<TQuery>();
    QueryEnviadas->SetDatabase(vuzov);
    // Each data source is built on its query, linking the grids and memos below to that query's
    // current row.
    DsRecebidas = std::make_unique<TDataSource>(QueryRecebidas.get());
    DsEnviadas = std::make_unique<TDataSource>(QueryEnviadas.get());

    // Beside the base form's status bar, the screen fills the rest.
    auto *corpo = new TPanel(this);
    corpo->SetAlign(alClient);
    auto *layout = new QVBoxLayout(corpo);
    PanelTitulo = new TPanel(this, QStringLiteral("MENSAGEM [v21.05.24.1]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->setFixedHeight(32);
    layout->addWidget(PanelTitulo);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    TabRecebidas = new TTabSheet(PageControl1, QStringLiteral("Recebidas"));
    auto *r = new QVBoxLayout(TabRecebidas);
    DBGridRecebidas = criaGradeMensagens(TabRecebidas, QStringLiteral("DBGridRecebidas"), DsRecebidas.get(),
                                         QStringLiteral("De"));
    r->addWidget(DBGridRecebidas, 2);
    DBMemo1 = criaMemo(TabRecebidas, QStringLiteral("DBMemo1"), DsRecebidas.get(), QStringLiteral("despara"));
    DBMemo1->setMaximumHeight(50);
    r->addWidget(DBMemo1);
    DBMemo2 = criaMemo(TabRecebidas, QStringLiteral("DBMemo2"), DsRecebidas.get(), QStringLiteral("mens_texto"));
    r->addWidget(DBMemo2, 1);
    bbRecebidasExcluir = new TBitBtn(TabRecebidas, QStringLiteral("&Excluir"));
    bbRecebidasExcluir->SetName(QStringLiteral("bbRecebidasExcluir"));
    r->addWidget(bbRecebidasExcluir, 0, Qt::AlignRight);

    TabEnviadas = new TTabSheet(PageControl1, QStringLiteral("Enviadas"));
    auto *e = new QVBoxLayout(TabEnviadas);
    e->addWidget(new TLabel(TabEnviadas, QStringLiteral("Exibindo as ultimas 20 mensagens")));
    DBGridEnviadas = criaGradeMensagens(TabEnviadas, QStringLiteral("DBGridEnviadas"), DsEnviadas.get(),
                                        QStringLiteral("Para:"));
    e->addWidget(DBGridEnviadas, 2);
    DBMemo3 = criaMemo(TabEnviadas, QStringLiteral("DBMemo3"), DsEnviadas.get(), QStringLiteral("parades"));
    DBMemo3->setMaximumHeight(50);
    e->addWidget(DBMemo3);
    DBMemo4 = criaMemo(TabEnviadas, QStringLiteral("DBMemo4"), DsEnviadas.get(), QStringLiteral("mens_texto"));
    e->addWidget(DBMemo4, 1);

    TabNova = new TTabSheet(PageControl1, QStringLiteral("Nova Mensagem"));
    auto *n = new QGridLayout(TabNova);
    bbPara = new TBitBtn(TabNova, QStringLiteral("Para:"));
    bbPara->SetName(QStringLiteral("bbPara"));
    n->addWidget(bbPara, 0, 0);
    MemoPara = new TMemo(TabNova);
    MemoPara->SetName(QStringLiteral("MemoPara"));
    MemoPara->setReadOnly(true);
    MemoPara->setMaximumHeight(50);
    n->addWidget(MemoPara, 0, 1);
    // Hidden companion of MemoPara holding the chosen recipients' codes one per line; sending
    // reads only this memo.
    MemoParaCod = new TMemo(TabNova);
    MemoParaCod->SetName(QStringLiteral("MemoParaCod"));
    MemoParaCod->setVisible(false);
    n->addWidget(new TLabel(TabNova, QStringLiteral("Assunto")), 1, 0);
    EditAssunto = new TEdit(TabNova);
    EditAssunto->SetName(QStringLiteral("EditAssunto"));
    EditAssunto->SetMaxLength(100);
    n->addWidget(EditAssunto, 1, 1);
    n->addWidget(new TLabel(TabNova, QStringLiteral("Texto")), 2, 0);
    // Pointers to the five members let one loop create each line edit and store it, placing them
    // in grid rows 2 to 6.
    TEdit **linhas[] = {&EditTexto1, &EditTexto2, &EditTexto3, &EditTexto4, &EditTexto5};
    for (int i = 0; i < 5; ++i) {
        *linhas[i] = new TEdit(TabNova);
        (*linhas[i])->SetName(QStringLiteral("EditTexto%1").arg(i + 1));
        (*linhas[i])->SetMaxLength(254);
        n->addWidget(*linhas[i], 2 + i, 1);
    }
    bbEnviarMens = new TBitBtn(TabNova, QStringLiteral("&Enviar"));
    bbEnviarMens->SetName(QStringLiteral("bbEnviarMens"));
    n->addWidget(bbEnviarMens, 7, 1, Qt::AlignRight);
    // The stretch on the empty row after the send button keeps the fields packed at the top.
    n->setRowStretch(8, 1);

    OnShow = [this](TObject *s) {
        // The base form's show handling runs before this screen's own loading.
        TFormBase::FormShow(s);
        FormShow(s);
    };
    OnClose = [this](TObject *s, TCloseAction &a) {
        TFormBase::FormClose(s, a);
        if (kv::MensagensLidasHook)
            kv::MensagensLidasHook();
    };
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    bbRecebidasExcluir->OnClick = [this](TObject *s) { bbRecebidasExcluirClick(s); };
    bbPara->OnClick = [this](TObject *s) { bbParaClick(s); };
    bbEnviarMens->OnClick = [this](TObject *s) { bbEnviarMensClick(s); };
    DsRecebidas->OnDataChange = [this](TDataSource *, TField *campo) {
        // Only changes with no field, such as a move to another row, count, and none while
        // CarregaRecebidas is reopening the query.
        if (!campo && !m_carregando)
            marcaLidaAtual();
    };
}

TFormMensagem::~TFormMensagem()
{
    if (FormMensagem == this)
        FormMensagem = nullptr;
}

void TFormMensagem::FormShow(TObject *)
{
    CarregaRecebidas();
    marcaLidaAtual();
}

void TFormMensagem::CarregaRecebidas()
{
    m_carregando = true;
    // The current message code is kept before reopening, and is 0 when the query is closed or has
    // no row; with 0 no Locate is tried, so the reopened query stays on its first row.
    const int atual = QueryRecebidas->Active() && !QueryRecebidas->Eof()
                          ? QueryRecebidas->FieldByName(QStringLiteral("mens_cod"))->AsInteger()
                          : 0;
    QueryRecebidas->Close();
    QueryRecebidas->SQL.SetText(kv::SqlMensagensRecebidas());
    QueryRecebidas->Open();
    if (atual)
        QueryRecebidas->Locate(QStringLiteral("mens_cod"), atual);
    m_carregando = false;
}

void TFormMensagem::CarregaEnviadas()
{
    QueryEnviadas->Close();
    QueryEnviadas->SQL.SetText(kv::SqlMensagensEnviadas());
    QueryEnviadas->Open();
}

// The first view of a message marks it read, and the list shows it so.
void TFormMensagem::marcaLidaAtual()
{
    // Nothing happens without a current row or when it already has a receipt date; after marking,
    // the reload brings the row back with its date, so this does not repeat for the same message.
    if (!QueryRecebidas->Active() || QueryRecebidas->Eof()
        || !QueryRecebidas->FieldByName(QStringLiteral("menspara_dtreceb"))->IsNull())
        return;
    kv::MarcaMensagemLida(QueryRecebidas->FieldByName(QStringLiteral("mens_cod"))->AsInteger());
    CarregaRecebidas();
}

void TFormMensagem::PageControl1Change(TObject *)
{
    // The indices follow the order in which the three pages were created; any other index does
    // nothing.
    switch (PageControl1->ActivePageIndex()) {
    case 0:
        CarregaRecebidas();
        break;
    case 1:
        CarregaEnviadas();
        break;
    case 2:
        EditAssunto->SetFocus();
        break;
    }
}

void TFormMensagem::bbRecebidasExcluirClick(TObject *)
{
    if (!QueryRecebidas->Active() || QueryRecebidas->Eof())
        return;
    // Only a mrYes answer deletes; the reload then shows the list without the message.
    if (Mensagem(QStringLiteral("Deseja realmente excluir esta mensagem?"), 16) != mrYes)
        return;
    kv::ExcluiMensagemRecebida(QueryRecebidas->FieldByName(QStringLiteral("mens_cod"))->AsInteger());
    CarregaRecebidas();
}

void TFormMensagem::bbParaClick(TObject *)
{
    // Both memos are emptied before the dialog opens, so cancelling it leaves no recipients at
    // all.
    MemoPara->Clear();
    MemoParaCod->Clear();
    if (!FormMensagemPara)
        FormMensagemPara = new TFormMensagemPara(this);
    TFormMensagemPara *escolha = FormMensagemPara;
    if (escolha->ShowModal() == mrOk) {
        // Names are shown joined by semicolons while codes go one per line into the hidden memo,
        // e.g. "Ana;Bruno" beside the lines "12" and "15".
        MemoPara->SetText(escolha->Nomes.join(QLatin1Char(';')));
        MemoParaCod->SetLines(escolha->Codigos);
    }
    delete escolha;
}

void TFormMensagem::bbEnviarMensClick(TObject *)
{
    NovaMensagem nova;
    // Blank lines are skipped, so only real codes reach the validation.
    for (const QString &linha : MemoParaCod->Lines())
        if (!linha.isEmpty())
            nova.codigos << linha;
    nova.assunto = EditAssunto->Text();
    TEdit *linhas[] = {EditTexto1, EditTexto2, EditTexto3, EditTexto4, EditTexto5};
    for (int i = 0; i < 5; ++i)
        nova.texto[i] = linhas[i]->Text();
    // An empty text means the message is accepted; anything else is the reason to show.
    const QString recusa = kv::ValidaNovaMensagem(nova);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 8);
        // The focus goes to the subject only when recipients are present and the subject is blank
        // or only spaces; otherwise the focus is left as it is.
        if (nova.assunto.trimmed().isEmpty() && !nova.codigos.isEmpty())
            EditAssunto->SetFocus();
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente Enviar esta mensagem?"), 16) != mrYes)
        return;
    kv::EnviaMensagem(nova);
    // The page is emptied only after a send; a refused or unconfirmed message keeps everything
    // typed.
    MemoPara->Clear();
    MemoParaCod->Clear();
    EditAssunto->Clear();
    for (TEdit *linha : linhas)
        linha->Clear();
}
