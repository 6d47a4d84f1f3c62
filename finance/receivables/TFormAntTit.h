#pragma once
// "Antecipação de Títulos": open cheques, bank slips or card receivables of
// the company, each with its advance date, monthly rate and fees, advanced
// onto a register in one transaction; a second tab lists advanced titles.
// Both tabs print through the report viewer.

#include "core/TFormBase.h"
#include "finance/receivables/AntecipacaoTitulos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <functional>

class TBitBtn;
class TButton;
class TCheckBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPageControl;
class TRadioGroup;
class TStatusBar;
class TTabSheet;

class TFormAntTit : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAntTit(QWidget *parent = nullptr);
    ~TFormAntTit() override;

    // The filters of one tab; the customer, group and collection type are
    // code fields with their search button and description.
    struct Filtros {
        TRadioGroup *RGData, *RGTipoTitulo;
        TDateTimePicker *DTP1, *DTP2;
        TCheckBox *CheckQualquerData;
        TEdit *EditDoc, *EditNF, *EditCli, *EditNN, *EditGrupo, *EditTC;
        TEdit *EditCliDes, *EditGrupoDes, *EditTCDes;
        TBitBtn *bbCli, *bbGrupo, *bbTC;
    };
    TPageControl *PageControl1;
    TTabSheet *TabAAntecipar, *TabAntecipados;
    Filtros FAntecipar, FAntecipados;
    TEdit *EditTaxa;
    // "Dados de Antecipação": the cash register and the button that
    // advances, enabled only while the list of titles to advance has rows.
    TGroupBox *GroupAntecipacao;
    TEdit *EditCaixa, *EditCaixaDes;
    TBitBtn *bbCaixa;
    TButton *BtnAntecipar;
    TDateTimePicker *DTPAntecipacao;
    TRadioGroup *RGTipoCalculo;
    TQuery QueryAntecipar, QueryAntecipados;
    TDataSource DsAntecipar, DsAntecipados;
    TDBGrid *GradeAntecipar, *GradeAntecipados;
    TStatusBar *StatusAntecipar, *StatusAntecipados;
    // The form's own bar: the F9 hint, and what F9 is assigning meanwhile.
    TStatusBar *StatusBarForm;

    // The workstation's clock, which stamps the movements' status rows.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    // The statements of the code lookups (1 by code, 2 search), by field.
    void SqlLookup(QObject *Sender, quint8 tipo, QString &sql) const;

    void FormShow(TObject *Sender);
    void SelecionarAAntecipar();
    void SelecionarAntecipados();
    void MarcarLinha();
    // The mark column's title: marks or unmarks every row.
    void MarcarTodos();
    // F9: one advance date or rate (or observation) for every marked row.
    void AtribuirMesmoValor();
    // The current row's days and fees again from its amount, rate, advance
    // date and card rate, as the selection computes them.
    void RecalcularLinha();
    void Antecipar();
    void Imprimir(bool antecipados);

private:
    void MostraContadores();
    // The columns of a tab's list for its title type.
    void MostraColunas(bool antecipados);
};

extern TFormAntTit *FormAntTit;
