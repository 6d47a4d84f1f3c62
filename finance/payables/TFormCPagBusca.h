#pragma once
// "Busca": the modal search of the payables screen. It lists the live
// instalments of payable titles under its filters, narrows the list by the
// text typed into any column (blanks and the end are wildcards; a number
// column matches from its start, with ',' read as '.'), paints the
// instalments of pending titles red, and hands the chosen title to the
// payables screen.

#include "core/TFormBase.h"
#include "finance/payables/BuscaContasPagar.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>

#include <functional>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TRadioGroup;

class TFormCPagBusca : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCPagBusca(QWidget *parent = nullptr);

    TEdit *EditDev, *EditDevDes, *EditDevFan, *EditUsu, *EditUsuDes, *EditNota, *EditNumDoc, *EditNN, *EditVl;
    TEdit *EditEmp, *EditEmpDes, *EditEmpFan, *EditCob, *EditCobDes, *EditContaC, *EditContaCDes;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData;
    TComboBox *cbTDT;
    TRadioGroup *rgTipo;
    TBitBtn *bbSelecionar;
    TDBGrid *DBGridB;
    TQuery QueryLoc;
    TDataSource DsLoc;
    // Given the chosen title (number, company); the dialog then closes.
    std::function<void(int codigo, int empresa)> AoEscolher;

    void bbSelecionarClick(TObject *Sender);
    // A key typed into the grid: added to (or, Backspace, taken from) the
    // search text of the focused column, and the list narrowed.
    void TeclaBusca(QChar tecla);
    void Escolhe();
    QString TextoBusca() const { return m_texto; }
    // The colour of a row's text: red for a pending title.
    static bool LinhaPendente(const QString &situacao) { return situacao.trimmed() == QLatin1String("P"); }

private:
    kv::FiltrosBuscaPagar Filtros() const;
    QString ColunaFocada() const;
    void Abre(const QString &coluna, bool inicial);
    QString m_texto;
};

extern TFormCPagBusca *FormCPagBusca;
