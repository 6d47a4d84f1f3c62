#pragma once
// The modal picker of the invoices whose freight a CT-e covers: the
// customer's outgoing invoices by date, number and loading, those already on
// the CT-e drawn in green; "&Incluir" returns the marked rows.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QList>

#include <memory>

class TBitBtn;
class TButton;
class TCheckBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGridCustomizado;
class TRadioGroup;

class TFormCTeIncluirNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCTeIncluirNF(QWidget *parent = nullptr);
    ~TFormCTeIncluirNF() override;

    // Given by the CT-e screen before showing.
    QString StatusOperacao;   // the operation's opnfsta
    int Cliente = 0;
    QList<int> NotasLigadas;
    // Whether "&Incluir" closed the screen.
    bool Incluido = false;

    TQuery QueryNFIncluir;
    TDataSource DsNFIncluir;

    TEdit *EditParCod;
    TEdit *EditParDes;
    TEdit *EditParFan;
    TRadioGroup *rgTipoData;
    TDateTimePicker *DtInicio;
    TDateTimePicker *DtFim;
    TCheckBox *cbQualquerData;
    TEdit *EditNumInicial;
    TEdit *EditNumFinal;
    TEdit *EditCarCod;
    // Opens the search of loadings; a typed code is a filter, not checked.
    TButton *bbCar;
    TBitBtn *bbSelecionar;
    TDBGrid *DBGridNFIncluir;
    TBitBtn *bbIncluir;
    TBitBtn *bbCancelar;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void bbSelecionarClick(TObject *Sender);
    void bbIncluirClick(TObject *Sender);
    void bbCancelarClick(TObject *Sender);

    TGridCustomizado *Marcas() const { return m_marcas.get(); }

private:
    std::unique_ptr<TGridCustomizado> m_marcas;
};
