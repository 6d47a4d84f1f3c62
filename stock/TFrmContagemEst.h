#pragma once
// The counting entry screen: a counter chooses count 1 or count 2 of the
// company's open stock count, loads its products (optionally filtered),
// types the quantities counted and saves; the same list prints as a
// counting sheet, also without an open count. The rules live in
// kv::LancamentoContagem.

#include "core/TFormBase.h"
#include "stock/CamposFiltroContagem.h"
#include "stock/LancamentoContagem.h"

#include <memory>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TEdit;
class TGroupBox;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFrmContagemEst : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmContagemEst(QWidget *parent = nullptr);
    ~TFrmContagemEst() override;

    kv::LancamentoContagem Lancamento;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbImprimir, *tbAjuda, *tbSair;
    TGroupBox *GroupFiltros;
    // Supplier (its button searches), classification, brand, family,
    // saleable only, stock condition.
    std::unique_ptr<kv::CamposFiltroContagem> Campos;
    TComboBox *cbOrdem;
    TCheckBox *checkCrescente, *CheckimprimiEst;
    TComboBox *cbContagens;
    TDBGrid *DBGrid1;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

    // Idle (filters, start and print) or counting (the quantities and save).
    void HabilitaTela(bool ocioso);
    bool Contando() const { return m_contando; }

private:
    // The filters, order and count number as chosen.
    void leTela();
    // Frees the count number this screen holds.
    void libera();
    bool m_contando = false;
    int m_contagem = 0;
};

// The one instance, null while none is open.
extern TFrmContagemEst *FrmContagemEst;
