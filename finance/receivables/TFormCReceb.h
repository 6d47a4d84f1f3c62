#pragma once
// "Contas a Receber": the receivable documents of the company by period,
// status and optional filters, with their count and total, refreshed on a
// worker thread; the marked documents are settled through the settlement
// form.

#include "core/TFormBase.h"
#include "finance/receivables/ConsultaCReceb.h"
#include "platform/db/TDataSource.h"

#include <memory>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFramePainelMeses;
class TFrameValorMinMax;
class TGridCustomizado;
class TGroupBox;
class TPainelResizer;
class TPanel;

class TFormCReceb : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCReceb(QWidget *parent = nullptr);
    ~TFormCReceb() override;

    TPanel *PanelTitulo, *PanelSumarioAb;
    TFramePainelMeses *FramePainelMeses1;
    TDateTimePicker *DTP1Ab, *DTP2Ab;
    TComboBox *CBData, *cbStatus, *CBOrdAb, *ComboBoxParceiro, *ComboBoxTc;
    TCheckBox *CBQData, *CBCrescAb;
    TEdit *EditBusca;
    TGroupBox *GroupBuscaAvancada;
    TEdit *EditNF, *EditDoc, *EditNN, *EditArqRemessa, *EditObs, *EditObsBoleto;
    TFrameValorMinMax *FrVlNotaFiscal, *frDiasAtraso;
    TEdit *EditTC, *EditConta, *EditParCod, *editCart, *EditRca, *EditRota, *EditMun, *EditGrupo, *EditLoc;
    TBitBtn *bbSelecionar, *bbNovo, *bbRenegociar, *bbBaixar;
    TDBGrid *DBGridDocAb;

    kv::TQueryPronta QueryCR;
    TDataSource DsCR;

    // Requests a refresh with the filters as they stand.
    void Atualizar();
    // The codes of the marked rows joined by ","; empty when none.
    QString DocumentosMarcados();
    void DefinirPeriodo(const QDate &inicio, const QDate &fim);
    void HabilitarControles(bool habilitar);
    void bbBaixarClick(TObject *Sender);
    void bbNovoClick(TObject *Sender);
    // The filters of the controls; a code that is not a number is refused
    // naming its field.
    kv::FiltroCReceb Filtro() const;
    bool Atualizando() const { return m_atualizacao->Ocupada(); }

private:
    void Aplicar(kv::ResultadoCReceb &resultado);

    std::unique_ptr<kv::AtualizacaoCReceb> m_atualizacao;
    std::unique_ptr<TGridCustomizado> m_grade;
    std::unique_ptr<TPainelResizer> m_resizer;
    bool m_baixando = false;
    bool m_tiposCarregados = false;
};

extern TFormCReceb *FormCReceb;
