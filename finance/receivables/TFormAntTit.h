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

class TCheckBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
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

    // The filters of one tab.
    struct Filtros {
        TRadioGroup *RGData, *RGTipoTitulo;
        TDateTimePicker *DTP1, *DTP2;
        TCheckBox *CheckQualquerData;
        TEdit *EditDoc, *EditNF, *EditCli, *EditNN, *EditGrupo, *EditTC;
    };
    TPageControl *PageControl1;
    TTabSheet *TabAAntecipar, *TabAntecipados;
    Filtros FAntecipar, FAntecipados;
    TEdit *EditTaxa, *EditCaixa;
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
};

extern TFormAntTit *FormAntTit;
