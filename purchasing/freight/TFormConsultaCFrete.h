#pragma once
// The query of stored freight bills ("Consultar Conhecimento de Frete") of
// every company and both directions, by operation, carrier, CFOP, sender,
// number, series, dates and the invoices' value, with the invoices and the
// instalments of the selected one. Reads only.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDate>
#include <QVariantList>

#include <memory>
#include <vector>

class TCheckBox;
class TDBGrid;
class TGridCustomizado;
class TDateTimePicker;
class TEdit;
class TFrameValorMinMax;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {

// The filters as typed; an empty text filters nothing.
struct FiltroConsultaCFrete {
    bool qualquerData = false;
    bool porEmissao = false; // else by date of use
    QDate de, ate;
    QString numero, serie, subSerie, operacao, cfop, fornecedor, remetente;
    QString condicaoValor; // the value-range frame's condition
    int ordem = 0;         // date of use, emission, number, value
    bool crescente = true;
};

// The statement with its values in order; a number typed that is none
// raises a message naming the filter.
QString SQLConsultaCFrete(const FiltroConsultaCFrete &filtro, QVariantList &valores);

} // namespace kv

class TFormConsultaCFrete : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaCFrete(QWidget *parent = nullptr);
    ~TFormConsultaCFrete() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbExportar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltros, *TabResultado;
    TEdit *EditOperacao, *EditOperacaoDes, *EditFornecedor, *EditFornecedorDes, *EditCFOP, *EditCFOPDes, *EditRemetente,
        *EditRemetenteDes;
    TEdit *EditNumero, *EditSerie, *EditSubSerie;
    TDateTimePicker *DataIni, *DataFim;
    TCheckBox *cbQualquerData, *cbCrescente;
    TRadioGroup *rgTipoData, *rgOrdem;
    TFrameValorMinMax *FrameValor;
    TDBGrid *GridCFrete, *GridNotas, *GridParcelas;
    // The selection and column-title search of the three grids.
    std::vector<std::unique_ptr<TGridCustomizado>> Grades;
    TPageControl *PageDetalhe;

    TQuery QCFrete, QNotas, QParcelas;
    TDataSource DsCFrete, DsNotas, DsParcelas;

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    void QCFreteAfterScroll(TDataSet *DataSet);
};

extern TFormConsultaCFrete *FormConsultaCFrete;
