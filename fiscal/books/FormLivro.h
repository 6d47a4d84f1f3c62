#pragma once
// What the book forms share: the tool bar, the period, the species, "Página
// Inicial" and the "Saída" choice, the period check and the generation
// flow. Each book's form adds its own controls and writes its book in Gera.

#include "platform/ui/Forms.h"

class TDateTimePicker;
class TEdit;
class TGroupBox;
class TRadioGroup;
class TToolBar;
class TToolButton;

namespace kv::fiscal {

// "Página Inicial": at most 6 characters, digits and comma only.
TEdit *CriaEditPagina(QWidget *pai);
// "Saída": "Impressora" (the default) or "Arquivo".
TRadioGroup *CriaEscolhaSaida(QWidget *pai);
// What every book and report form of the books opens with: the tool bar
// with the run button (`gerar`), a separator and "Sair", which closes the
// form; the form-level keys; the form registered closed and freed on close.
TToolBar *CriaBarraLivro(TForm *form, const QString &gerar, TToolButton *&botaoGerar, TToolButton *&botaoSair);

} // namespace kv::fiscal

// A book form: "Gerar" (or "Imprimir"), "Sair" and the "Saída" choice.
class TFormLivro : public TForm
{
    Q_OBJECT
public:
    // `banner` titles the group of controls; `gerar` is the button's caption.
    TFormLivro(QWidget *parent, const QString &nome, const QString &caption, const QString &banner,
               const QString &gerar = QStringLiteral("&Gerar"));

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbSair;
    TGroupBox *Grupo;
    TRadioGroup *RadioGroup1;

    void FormShow(TObject *Sender);
    // The form's check, then the desktop file or the printer's copies.
    void tbGerarClick(TObject *Sender);

    // Writes the book once to the destination (a port or "<Arquivo>").
    virtual void Gera(const QString &destino) = 0;

protected:
    // False when the book must not be written (the form has said why).
    virtual bool Confere() { return true; }
};

// A book of a period: the dates, the species and "Página Inicial".
class TFormLivroPeriodo : public TFormLivro
{
    Q_OBJECT
public:
    TFormLivroPeriodo(QWidget *parent, const QString &nome, const QString &caption, const QString &banner);

    TDateTimePicker *Dti, *Dtf;
    TEdit *EditEspecie, *EditPagina;

    void FormCreate(TObject *Sender);

protected:
    // The period's end not before its start.
    bool Confere() override;
};
