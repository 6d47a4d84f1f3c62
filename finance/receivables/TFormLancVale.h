#pragma once
// "Lançamento de Vales": the entry, alteration and deletion of an employee
// voucher, and its lists of open and paid vouchers with their prints.

#include "core/TFormBase.h"
#include "finance/receivables/LancamentoVale.h"
#include "finance/receivables/ListasVale.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

#include <functional>
#include <memory>

class TCheckBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormLancVale : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormLancVale(QWidget *parent = nullptr);
    ~TFormLancVale() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbImprimir, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro, *TabAbertos, *TabQuitados;
    TRadioGroup *RGGrupo;
    TLabel *LabelParceiro;
    TEdit *EditParCod, *EditContaCod, *EditValor, *EditObs, *EditTCCod, *EditCxCod, *EditCCCod, *EditCodigo;
    TDateTimePicker *DTPVencimento, *DTPConciliacao;

    // One list tab: its filters, grid, summary and buttons.
    struct Lista {
        TEdit *EditObs, *EditValor, *EditParCod, *EditTCCod = nullptr;
        TDateTimePicker *DTP1, *DTP2;
        TCheckBox *CheckQualquerData, *CheckCrescente;
        TRadioGroup *RGData, *RGOrdem;
        TDBGrid *Grade;
        TPanel *Resumo;
        TDataSource Ds;
        std::unique_ptr<TQuery> Query;
    };
    Lista Abertos, Quitados;

    // The server clock, read when "&Novo" or "&Alterar" starts an edit.
    std::function<QDateTime()> Relogio;
    // The voucher shown (its title code; 0 for none) and whether an edit runs.
    int Titulo = 0;
    bool Editando = false;

    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    // The receipt of the voucher shown.
    void tbImprimirClick(TObject *Sender);
    void SelecionarLista(bool quitados);
    void ImprimirLista(bool quitados);
    // Fills the entry tab from the stored voucher.
    void MostraVale(int titulo);

private:
    kv::DadosVale Dados() const;
    void CriaLista(Lista &l, TTabSheet *aba, bool quitados);
    void HabilitaBotoes();
    QDateTime m_operacao;
};

extern TFormLancVale *FormLancVale;
