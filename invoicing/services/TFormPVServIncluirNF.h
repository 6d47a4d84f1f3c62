#pragma once
// "Incluir Notas": the choice of the customer's authorised goods NF-e that a
// service invoice refers to, by number, date and loading, never one another
// service invoice holds; those the service invoice already lists are drawn
// green; "&Incluir" returns the marked rows.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QList>

#include <memory>

class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGridCustomizado;

class TFormPVServIncluirNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPVServIncluirNF(QWidget *parent = nullptr);
    ~TFormPVServIncluirNF() override;

    // Given by the service invoice form before showing.
    int Cliente = 0;
    int Servico = 0;
    QList<int> Listadas;
    // Whether "&Incluir" closed the screen.
    bool Incluido = false;

    TQuery QueryNFIncluir;
    TDataSource DsNFIncluir;

    TEdit *EditNFIni;
    TEdit *EditNFFim;
    TDateTimePicker *DTPIni;
    TDateTimePicker *DTPFim;
    TCheckBox *CheckQData;
    TComboBox *ComboData;
    TEdit *EditCarCod;
    TButton *bbCar;
    TBitBtn *bbSelecionar;
    TEdit *EditCliParCod;
    TEdit *EditCliParDes;
    TEdit *EditCliParFan;
    TDBGrid *DBGridNFIncluir;
    TBitBtn *bbIncluirItem;
    TBitBtn *bbCancelar;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void bbSelecionarClick(TObject *Sender);
    void bbIncluirItemClick(TObject *Sender);
    void bbCancelarClick(TObject *Sender);

    TGridCustomizado *Marcas() const { return m_marcas.get(); }

private:
    std::unique_ptr<TGridCustomizado> m_marcas;
};
