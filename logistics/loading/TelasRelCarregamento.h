#pragma once
// The screens that show or print what loadings hold: the listing of a
// loading's invoiced customers and items, the consolidated separation-map
// and loading-position reports of the report runner, the reprint of
// collection maps for a selection of loadings, and the delivery list
// ("Romaneio de entrega") drawn from code for a selection of loadings.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QStringList>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TRadioGroup;
class TToolBar;
class TToolButton;

namespace kv {
class CanvasRave;
}

class TFormLCar : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormLCar(QWidget *parent = nullptr);
    ~TFormLCar() override;

    TEdit *EditCarCod;
    TBitBtn *bbCar;
    TDBGrid *DBGridCli;
    TDBGrid *DBGridItens;
    TQuery QueryCli, QueryItens;
    TDataSource DsCli, DsItens;

    void bbCarClick(TObject *Sender);
    void EditCarCodExit(TObject *Sender);
    void QueryCliAfterScroll(TDataSet *DataSet);

private:
    // Opens the customers of the loading shown in the field.
    void abreCarregamento(int carregamento);
    QString condicao() const;
    QString m_entrada;
};

class TFormRelMapaSepConsolidado : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelMapaSepConsolidado(QWidget *parent = nullptr);
    ~TFormRelMapaSepConsolidado() override;

    TEdit *EditEmp, *EditEmpDes;
    TBitBtn *bbEmp;
    TDateTimePicker *DtDe, *DtAte;
    TCheckBox *CheckQualquerData;
    TComboBox *cbFormato;
    TBitBtn *bbSelecionar, *bbImprimir;
    TDBGrid *DbGrid;
    TQuery QueryCar;
    TDataSource DsCar;

    void bbSelecionarClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    void DbGridDblClick(TObject *Sender);
};

class TFormRelPosicaoCarreg : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelPosicaoCarreg(QWidget *parent = nullptr);
    ~TFormRelPosicaoCarreg() override;

    TEdit *EditEmp, *EditEmpDes, *EditMot, *EditMotDes;
    TBitBtn *bbEmp, *bbMot;
    TDateTimePicker *DtDe, *DtAte;
    TCheckBox *CheckMT, *CheckMP, *CheckPend, *CheckEfet, *CheckEX;
    TRadioGroup *RGOrdenar;
    TComboBox *cbFormato;
    TBitBtn *bbImprimir;

    void bbImprimirClick(TObject *Sender);
};

// The field of a selection of loadings ("?-4; 6; 12-20; 25-?") and its
// list button, shared by the collection-map reprint and the delivery list.
class TFormSelecaoCarregamentos : public TFormBase
{
    Q_OBJECT
public:
    TEdit *EditCar;
    TBitBtn *bbLCar;
    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;

    void bbLCarClick(TObject *Sender);
    // The status of the company's closed loadings: 'AT' when it uses the
    // gate, 'EF' otherwise.
    static QString StatusFechamento();

protected:
    TFormSelecaoCarregamentos(QWidget *parent, const QString &titulo, const QString &botao, int ajuda);
    // The checked selection's items, or false after its message.
    bool selecao(QStringList &itens);
};

class TFormImprMapaColeta : public TFormSelecaoCarregamentos
{
    Q_OBJECT
public:
    explicit TFormImprMapaColeta(QWidget *parent = nullptr);
    ~TFormImprMapaColeta() override;

    void tbImprimirClick(TObject *Sender);
};

class TFormRelFechCarga : public TFormSelecaoCarregamentos
{
    Q_OBJECT
public:
    explicit TFormRelFechCarga(QWidget *parent = nullptr);
    ~TFormRelFechCarga() override;

    void tbImprimirClick(TObject *Sender);
    // Draws the delivery list of the selection; false when nothing was
    // found (after saying so).
    bool Desenha(const QStringList &itens, kv::CanvasRave &canvas);
};

extern TFormLCar *FormLCar;
extern TFormRelMapaSepConsolidado *FormRelMapaSepConsolidado;
extern TFormRelPosicaoCarreg *FormRelPosicaoCarreg;
extern TFormImprMapaColeta *FormImprMapaColeta;
extern TFormRelFechCarga *FormRelFechCarga;
