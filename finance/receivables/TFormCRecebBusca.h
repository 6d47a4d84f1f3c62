#pragma once
// "Busca": the modal search of the receivables screen. The filter narrows
// the instalments of receivable titles; typing in the grid narrows them
// further by the column the user is in, which also orders the list
// (descending, at most 200 rows) and is remembered while the program runs.
// Choosing a row hands its title to the caller.

#include "core/TFormBase.h"
#include "finance/receivables/BuscaReceber.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <functional>

class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDateTimePicker;
class TDBGrid;
class TEdit;

class TFormCRecebBusca : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCRecebBusca(QWidget *parent = nullptr);
    ~TFormCRecebBusca() override;

    TEdit *EditDev, *EditDevDes, *EditDevFan, *EditEmp, *EditEmpDes, *EditEmpFan, *EditUsu, *EditUsuDes, *EditCob,
        *EditCobDes, *EditNota, *EditNumDoc, *EditNN, *EditVl;
    TCriadorLookup *LookupCob = nullptr;
    TDateTimePicker *DTP1, *DTP2;
    TCheckBox *CheckQData;
    TComboBox *ComboData;
    TDBGrid *DBGrid1;
    TQuery QueryLoc;
    TDataSource DsLoc;

    // The chosen row's title number and company.
    std::function<void(int titulo, int empresa)> AoEscolher;

    void Selecionar();
    // The search column becomes the grid column of that index.
    void AlteraSQL(int coluna);
    // One key typed in the grid.
    void Digita(QChar tecla);
    void Escolher();
    QString Digitado() const { return m_digitado; }

    // The search column (grid column index) and kind, kept while the
    // program runs.
    static int ColunaBusca;
    static bool BuscaTexto;

private:
    kv::FiltroBuscaReceber filtro() const;
    void abre();
    void mostraColuna();
    QString m_digitado;
    QVariantList m_parametros;
    bool m_reabrindo = false;
    int m_coluna = 0;
};
