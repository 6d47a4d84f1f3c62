#pragma once
// "Conciliação de Movimentação de Caixa": the movements marked on the cash
// statement, reconciled against one bank-statement line (cxmvofx) of their
// account near their reconciliation date. The statement opens it modally
// with the hand-over lines and the header filled; the user picks a line
// (double click on the detail), keeps or unmarks movements, and
// "&Conciliar" reconciles the marked ones against the line in one
// transaction, with the workstation's clock as the reconciliation time.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

class TBitBtn;
class TColumn;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;

class TFormExtOFX : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormExtOFX(QWidget *parent = nullptr);
    ~TFormExtOFX() override;

    // One line per movement: movement|company|value|nature word|register|
    // yyyy-mm-dd|partner name. Lines of fewer than seven fields are left out.
    QStringList Selecionados;

    TPanel *PanelCabecalho;
    TEdit *EditCxmvCod, *EditParDes, *EditTipo, *EditCxmvV, *EditDtComp, *EditCob, *EditCxcod, *EditDtComp2;
    TLabel *LabelFiltro;
    TGroupBox *GroupTitulos, *GroupOfx, *GroupOfxDet;
    TDBGrid *DBGridSelectedCxmv, *DBGrid1, *DBGrid2;
    TQuery QSelectedCxmv, QCxmvOfx, QCxmvOfxDet;
    TDataSource DsSelectedCxmv, DsCxmvOfx, DsCxmvOfxDet;
    TBitBtn *bbImprimir;
    TLabel *lbTotalTitles, *lbTotalOfx, *lbDifference;

    // The line chosen (0 for none) and its amount.
    int OfxSelecionado = 0;
    kv::Decimal ValorOfxSelecionado;
    // Set once a reconciliation is committed, with the values it
    // reconciled by nature.
    bool Conciliou = false;
    kv::Decimal TotalCreditos, TotalDebitos;
    // The workstation's clock, the reconciliation time.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    // "yyyy-mm-dd" as a date; any other text is 30/12/1899.
    static QDate LerDataISO(const QString &texto);
    // The colour of a number in the summary's column: what is reconciled
    // in green, what remains in navy, when above 0; black otherwise.
    static TColor CorResumo(const QString &campo, const kv::Decimal &valor);

    void FormShow(TObject *Sender);
    void QCxmvOfxAfterScroll(TDataSet *DataSet);
    void DBGrid2DblClick(TObject *Sender);
    void DBGridSelectedCxmvDblClick(TObject *Sender);
    void DBGridSelectedCxmvTitleClick(TColumn *Column);
    void bbImprimirClick(TObject *Sender);

    void CarregarTitulos();
    void AtualizarCandidatos();
    void AtualizarTotais();
    void MarcarOFXSelecionado();

private:
    // The kind of the movements, 'C' or 'D'.
    QString tipoMovimentos() const;
    void concilia();

    bool m_todosMarcados = false;
};

extern TFormExtOFX *FormExtOFX;
