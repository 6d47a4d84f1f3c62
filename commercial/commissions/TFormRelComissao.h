#pragma once
// "Relatório de Comissão por RCA": per sales representative, the commission
// earned on the period's sales and lost on returns, less the open vouchers,
// with the invoices behind the representative chosen in the summary.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

class TBitBtn;
class TDBGrid;
class TDateTimePicker;
class TPageControl;
class TRadioGroup;
class TTabSheet;

class TFormRelComissao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelComissao(QWidget *parent = nullptr);
    ~TFormRelComissao() override;

    TPageControl *PageControl1;
    TTabSheet *tsFiltros, *tsComissao;
    TDateTimePicker *Dti, *Dtf;
    kv::CodigoBusca Empresa, Supervisor;
    TBitBtn *bbSelecionar, *bbImprimir, *bbImprimirDet;
    TDBGrid *DBGridRCA, *DBGridNF;
    TRadioGroup *RGFormato;

    TQuery QRCA, QNF;
    TDataSource DsRCA, DsNF;

    void bbSelecionarClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    void bbImprimirDetClick(TObject *Sender);

private:
    int empresa() const;
    int supervisor() const;
    void abreDetalhe();
};

extern TFormRelComissao *FormRelComissao;
