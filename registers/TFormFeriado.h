#pragma once
// The dialog that adds, changes or removes the holiday of one day, on the
// holiday module's current row (being inserted or edited by the calendar
// screen). Every button closes it; the result says what became of the row.

#include "platform/ui/Forms.h"

class TButton;
class TCheckBox;
class TDBEdit;
class TDMFeriado;
class TEdit;
class TLabel;

class TFormFeriado : public TForm
{
    Q_OBJECT
public:
    enum Resultado { Cancelado, Salvo, Removido };

    TFormFeriado(QWidget *parent, TDMFeriado *modulo, const QString &diaMes);
    ~TFormFeriado() override;

    TLabel *LabelData;
    TCheckBox *cbAno;
    TLabel *LabelAno;
    TEdit *EditAno;
    TLabel *LabelDescricao;
    TDBEdit *DBEditDescricao;
    TButton *btCancelar;
    TButton *btSalvar;
    TButton *btRemover;

    Resultado ResultadoFeriado() const { return m_resultado; }

    void cbAnoClick(TObject *Sender);
    void btSalvarClick(TObject *Sender);
    void btRemoverClick(TObject *Sender);

private:
    TDMFeriado *m_modulo;
    Resultado m_resultado = Cancelado;
};
