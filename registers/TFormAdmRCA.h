#pragma once
// Bulk administration of the representatives: selects them by supervisor,
// company, place and settings, lets the user mark some or all, and applies
// one set of changes to every marked representative at once (supervisor,
// company, the sales-force, routing, bonus/exchange and debit/credit
// switches, the debit/credit definition date and the special limit). The
// apply runs in one transaction: every marked representative changes, or
// none does.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

#include <memory>

class QProgressBar;
class TBitBtn;
class TCheckBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TPageControl;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormAdmRCA : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmRCA(QWidget *parent = nullptr);
    ~TFormAdmRCA() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbExportar, *tbImprimir, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltro, *TabRCAs, *TabAplicar;

    // "Filtro". The switches: "Todos", "Sim", "Não".
    TEdit *EditFSupCod, *EditFRcaCod, *EditFUF, *EditFMunCod, *EditFEmpCod;
    TRadioGroup *RGFDebCred, *RGFForcaVendas, *RGFRoteirizacao, *RGFBonifTroca;
    TCheckBox *CBQualquerData;
    TDateTimePicker *DTPFIni, *DTPFFim;
    TEdit *EditLimite;

    // "RCAs".
    TQuery QueryRCA;
    TDataSource DsRCA;
    TDBGrid *DBGrid1;

    // "Aplicar". The switches: "Sim", "Não", "N/A"; none chosen at start.
    TEdit *EditASupCod, *EditAEmpCod;
    TRadioGroup *RGAForcaVendas, *RGARoteirizacao, *RGABonifTroca, *RGADebCred;
    TDateTimePicker *DTPDefinicao;
    TEdit *EditALimite;
    TBitBtn *bbAplicar;
    QProgressBar *Prgss;

    TGridCustomizado *Grade() const { return m_grade.get(); }

    void tbSelecionarClick(TObject *Sender);
    void bbAplicarClick(TObject *Sender);
    // The selection's statement, its values bound in order.
    QString SqlSelecao(QVariantList &valores) const;

private:
    // The changes of one marked representative, whose listed definition
    // date is `definicao`.
    void AplicaRCA(int rca, const QDate &definicao);
    void AtualizaCampoRCA(const char *coluna, const QVariant &valor, int rca);

    std::unique_ptr<TGridCustomizado> m_grade;
};

extern TFormAdmRCA *FormAdmRCA;
