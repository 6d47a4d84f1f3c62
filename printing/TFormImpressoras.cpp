/*
 * Offers a modal printer choice. The combo lists the printers registered in the database, then the
 * workstation's printers, and a parallel port list fills the label under it for the chosen entry.
 * OK closes the dialog only when a port is shown, either from the chosen printer or set to
 * kv::DestinoArquivo by the file option. MostraTFormImpressoras turns an accepted dialog into an
 * EscolhaImpressora holding that port and the copy count.
 */
#include "printing/TFormImpressoras.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>

namespace kv {

std::function<QList<ImpressoraEstacao>()> ImpressorasEstacaoHook;

QList<ImpressoraEstacao> ImpressorasEstacao()
{
    // A hook that is set replaces the system list entirely; otherwise each printer Qt reports gets
    // its own name as its port.
    if (ImpressorasEstacaoHook)
        return ImpressorasEstacaoHook();
    QList<ImpressoraEstacao> lista;
    for (const QString &nome : QPrinterInfo::availablePrinterNames())
        lista.append({nome, nome});
    return lista;
}

} // namespace kv

TFormImpressoras::TFormImpressoras(QWidget *parent)
    : TForm(parent)
    , PanelMensagem(new TPanel(this))
    , GroupBox1(new TGroupBox(this, QStringLiteral("Impressora")))
    , ComboBox1(new TComboBox(GroupBox1))
    , Label1(new TLabel(GroupBox1, QStringLiteral("Porta :")))
    , LabelPorta(new TLabel(GroupBox1, QString()))
    , GroupBox2(new TGroupBox(this, QStringLiteral("Cópias")))
    , Label2(new TLabel(GroupBox2, QStringLiteral("Número de cópias")))
    , SpinEdit1(new QSpinBox(GroupBox2))
    , Button3(new TButton(this, QStringLiteral("Pr&opriedades...")))
    , CheckBox1(new TCheckBox(this))
    , Button2(new TButton(this, QStringLiteral("OK")))
    , Button1(new TButton(this, QStringLiteral("Cancelar")))
{
    setObjectName(QStringLiteral("FormImpressoras"));
    SetCaption(QStringLiteral("Imprimir"));
    // Its own taskbar button: a top-level window, not a child of the caller.
    setWindowFlag(Qt::Window, true);
    setFixedSize(420, 230);
    SetKeyPreview(true);
    PanelMensagem->setObjectName(QStringLiteral("PanelMensagem"));
    PanelMensagem->setGeometry(0, 0, 420, 30);
    GroupBox1->setGeometry(8, 36, 404, 80);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(12, 20, 380, 24);
    Label1->setGeometry(12, 52, 50, 16);
    LabelPorta->setObjectName(QStringLiteral("LabelPorta"));
    LabelPorta->setGeometry(66, 52, 320, 16);
    GroupBox2->setGeometry(8, 122, 200, 60);
    Label2->setGeometry(12, 26, 110, 16);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(126, 22, 60, 24);
    SpinEdit1->setRange(1, 999);
    SpinEdit1->setValue(1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(220, 130, 120, 26);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setText(QStringLiteral("Imprimir em Arquivo"));
    CheckBox1->setGeometry(220, 162, 180, 20);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(240, 194, 80, 26);
    Button2->setDefault(true);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(328, 194, 80, 26);

    ComboBox1->OnChange = [this](TObject *s) { ComboBox1Change(s); };
    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    Button2->OnClick = [this](TObject *s) { Button2Click(s); };
    Button3->OnClick = [this](TObject *s) { Button3Click(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    // FormCreate runs last, after every control exists and the combo's change handler is wired.
    FormCreate(this);
}

TFormImpressoras::~TFormImpressoras() = default;

void TFormImpressoras::FormCreate(TObject *)
{
    QStringList nomes;
    // Registered printers come first, in name order, then the workstation's. Each name is indented
    // by three spaces in the combo, while ListPorta gets the bare port at the same index, so combo
    // entry i maps to ListPorta[i].
    auto registradas = AbreConsulta(QStringLiteral("select * from impressora order by impr_nome"));
    for (; !registradas->Eof(); registradas->Next()) {
        nomes << QStringLiteral("   ") + registradas->FieldByName(QStringLiteral("impr_nome"))->AsString();
        ListPorta << registradas->FieldByName(QStringLiteral("impr_porta"))->AsString();
    }
    for (const kv::ImpressoraEstacao &i : kv::ImpressorasEstacao()) {
        nomes << QStringLiteral("   ") + i.nome;
        ListPorta << i.porta;
    }
    ComboBox1->SetItems(nomes);
    // No entry is preselected, so the port label stays empty and OK refuses until a printer is
    // picked or the file option is ticked.
    ComboBox1->SetItemIndex(-1);
}

void TFormImpressoras::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == Qt::Key_Escape) {
        // Clearing Key keeps Escape from going further once it has cancelled the dialog.
        Key = 0;
        SetModalResult(mrCancel);
    }
}

void TFormImpressoras::ComboBox1Change(TObject *)
{
    const int i = ComboBox1->ItemIndex();
    // An index of -1, or one past the list, clears the label instead of reading out of range.
    LabelPorta->setText(i >= 0 && i < ListPorta.size() ? ListPorta[i] : QString());
}

void TFormImpressoras::Button1Click(TObject *)
{
    SetModalResult(mrCancel);
}

void TFormImpressoras::Button2Click(TObject *)
{
    // The file option overrides any chosen port with the file destination, even when a printer was
    // picked.
    if (CheckBox1->isChecked())
        LabelPorta->setText(kv::DestinoArquivo);
    // With no port, the dialog stays open and a message asks for a printer.
    if (!LabelPorta->text().isEmpty())
        SetModalResult(mrOk);
    else
        Mensagem(QStringLiteral("Escolha a impressora."), 8);
}

void TFormImpressoras::Button3Click(TObject *)
{
    // The system's dialog is offered for the printer's own settings; a text
    // print writes raw bytes, so nothing of its answer is carried over.
    QPrinter printer;
    QPrintDialog dialogo(&printer, this);
    kv::execModal(dialogo);
}

namespace kv {

EscolhaImpressora MostraTFormImpressoras(const QString &mensagem)
{
    TFormImpressoras form;
    form.PanelMensagem->SetCaption(mensagem);
    EscolhaImpressora escolha;
    // On cancel the choice comes back as constructed; only an accepted dialog fills in the port
    // label's text and the copy count.
    if (form.ShowModal() == mrOk) {
        escolha.escolhida = true;
        escolha.porta = form.LabelPorta->text();
        escolha.copias = form.SpinEdit1->value();
    }
    return escolha;
}

} // namespace kv
