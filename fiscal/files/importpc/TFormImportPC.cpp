/*
 * Runs the remote import from a form. The user picks one of five imports in the radio group, and
 * Executar runs one exchange with the import service. The service's lines are appended to a
 * read-only memo as they arrive. The constructor builds the title band, the toolbar, the choices
 * and the memo, and it wires the buttons. tbExecutarClick takes the address from the settings and
 * the command from the chosen index, then waits until the exchange ends or raises.
 */
#include "fiscal/files/importpc/TFormImportPC.h"

#include "core/EstadoBotoes.h"
#include "fiscal/files/FaixaTitulo.h"
#include "fiscal/files/importpc/ClienteImportacao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormImportPC *FormImportPC = nullptr;

TFormImportPC::TFormImportPC(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormImportPC"));
    SetCaption(QStringLiteral("Importadora PC"));
    SetKeyPreview(true);
    resize(640, 420);

    ToolBar1 = kv::fiscal::CriaFaixaEBarra(this, QStringLiteral("IMPORTADORA PC"), PanelTitulo);
    tbExecutar = new TToolButton(ToolBar1, QStringLiteral("tbExecutar"), QStringLiteral("&Executar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetAlign(alTop);
    RadioGroup1->SetHeight(44);
    RadioGroup1->SetColumns(9);
    RadioGroup1->SetItems({QStringLiteral("Cliente 69/73"), QStringLiteral("Produto 69/73"), QStringLiteral("Preço 69"),
                           QStringLiteral("Preço 73"), QStringLiteral("Estoque 69/73")});
    // tbExecutarClick passes this index straight to ComandoImportacaoPC, so the order of the items
    // must match its numbering from 0 to 4, starting with customers.
    RadioGroup1->SetItemIndex(0);
    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetAlign(alClient);
    Memo1->SetReadOnly(true);
    Memo1->SetWordWrap(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    tbExecutar->OnClick = [this](TObject *s) { tbExecutarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormImportPC::~TFormImportPC()
{
    // The global is cleared only when it points at this form, so deleting some other instance
    // leaves the registered one alone.
    if (FormImportPC == this)
        FormImportPC = nullptr;
}

void TFormImportPC::tbExecutarClick(TObject *)
{
    // Conectado clears this text once the connection is up. After a failed connection the memo
    // therefore holds only "Conectando...", and the error reaches the application's handler.
    Memo1->SetLines({QStringLiteral("Conectando...")});
    kv::fiscal::TrocaImportacao troca;
    troca.Conectado = [this] { Memo1->Clear(); };
    troca.Linha = [this](const QString &linha) { Memo1->appendPlainText(linha); };
    kv::fiscal::ExecutaImportacaoPC(kv::fiscal::EnderecoImportacaoPC(),
                                    kv::fiscal::ComandoImportacaoPC(RadioGroup1->ItemIndex()), troca);
}
