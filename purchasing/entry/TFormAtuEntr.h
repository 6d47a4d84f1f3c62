#pragma once
// "Atualização de Entradas": the company's entries waiting for release
// ('NA') or released ('SA') by supplier and recording dates, the items of
// the entry under the cursor with their unit costs and price suggestions,
// marking, the release of the marked entries through the entry-update
// service (one transaction; an entry another workstation released meanwhile
// is left alone), and the price-suggestion reports of the marked entry.

#include "core/TFormBase.h"
#include "purchasing/entry/TDMAtuEntr.h"

#include <memory>

class TBitBtn;
class TCheckBox;
class TCriadorLookup;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TRadioGroup;

class TFormAtuEntr : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtuEntr(QWidget *parent = nullptr);
    ~TFormAtuEntr() override;

    TDMAtuEntr *DM;
    TGroupBox *GroupFiltros;
    TEdit *EditParceiro, *EditParceiroDes;
    TBitBtn *bbParceiro;
    TDateTimePicker *DTDe, *DTAte;
    TCheckBox *CheckQualquerData;
    TRadioGroup *RGSituacao;
    TBitBtn *bbSelecionar;
    TDBGrid *DBGridNotas, *DBGridItens;
    TCheckBox *CheckLevantamentoST, *CheckAtualizarCustos;
    TBitBtn *bbImprSugestao, *bbLiberar;
    TGridCustomizado &Marcas() const { return *m_marcas; }

    void FormShow(TObject *Sender);
    void bbSelecionarClick(TObject *Sender);
    void bbLiberarClick(TObject *Sender);
    void bbImprSugestaoClick(TObject *Sender);
    // The button states for the list and the status chosen.
    void Habilita();

private:
    // Runs fn over the marked rows only; the filter is removed afterwards.
    void comMarcadas(const std::function<void()> &fn);
    std::unique_ptr<TGridCustomizado> m_marcas;
    TCriadorLookup *m_lookup = nullptr;
};

extern TFormAtuEntr *FormAtuEntr;
