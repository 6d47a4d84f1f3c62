#pragma once
// "Imprimir": where a text print goes. The printers registered in the table
// impressora, then the printers of the workstation, each with its port, or a
// text file; and the number of copies.

#include "core/RotinasDesktop.h"
#include "platform/ui/Forms.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QSpinBox;
class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TPanel;

namespace kv {

struct ImpressoraEstacao {
    QString nome;
    QString porta;
};
// The workstation's printers in the order the system lists them. Empty: the
// print server's queues through Qt, each queue being its own port (a raw job
// to a queue name reaches that printer). Tests give a fixed list.
extern std::function<QList<ImpressoraEstacao>()> ImpressorasEstacaoHook;
QList<ImpressoraEstacao> ImpressorasEstacao();

} // namespace kv

class TFormImpressoras : public TForm
{
    Q_OBJECT
public:
    explicit TFormImpressoras(QWidget *parent = nullptr);
    ~TFormImpressoras() override;

    TPanel *PanelMensagem;
    TGroupBox *GroupBox1;
    TComboBox *ComboBox1;
    TLabel *Label1;
    TLabel *LabelPorta;
    // The port of each entry of ComboBox1, at the same position.
    QStringList ListPorta;
    TGroupBox *GroupBox2;
    TLabel *Label2;
    QSpinBox *SpinEdit1;
    TButton *Button3;
    TCheckBox *CheckBox1;
    TButton *Button2;
    TButton *Button1;

    void FormCreate(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void ComboBox1Change(TObject *Sender);
    void Button1Click(TObject *Sender);
    void Button2Click(TObject *Sender);
    void Button3Click(TObject *Sender);
};

namespace kv {

// The dialog with the message in its top bar, run modally.
EscolhaImpressora MostraTFormImpressoras(const QString &mensagem);

} // namespace kv
