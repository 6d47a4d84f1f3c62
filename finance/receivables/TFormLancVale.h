#pragma once
// "Lançamento de Vales": the entry, alteration and deletion of an employee
// voucher, and its lists of open and paid vouchers with their prints.

#include "core/TFormBase.h"
#include "finance/receivables/LancamentoVale.h"
#include "finance/receivables/ListasVale.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>
#include <QHash>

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
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbImprimir, *tbSair;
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
    // The search dialog: the chosen row of the statement (":0" the typed
    // code), its columns as text; false when none was chosen.
    std::function<bool(const QString &sql, QStringList &linha)> Escolhe;
    // The voucher shown (its title code; 0 for none), its company (the
    // search finds every company's) and whether an edit runs.
    int Titulo = 0;
    int Empresa = 0;
    bool Editando = false;

    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    // Finds a voucher of any company and shows it.
    void tbBuscarClick(TObject *Sender);
    // The receipt of the voucher shown.
    void tbImprimirClick(TObject *Sender);
    void SelecionarLista(bool quitados);
    void ImprimirLista(bool quitados);
    // The double-click on a list row: its voucher on the tab "Cadastro".
    void AbrirDaLista(bool quitados);
    // Fills the entry tab from the stored voucher (of the current company
    // unless another is named).
    void MostraVale(int titulo, int empresa = 0);
    // The statements of the code fields' lookups: `tipo` 1 by code, 2 the
    // search.
    void SqlCodigo(QObject *controle, quint8 tipo, QString &sql);
    // Each code field's description edit.
    QHash<TEdit *, TEdit *> Descricoes;

private:
    kv::DadosVale Dados() const;
    // Each code field's description, filled from its by-code statement.
    void MostraDescricoes();

    void CriaLista(Lista &l, TTabSheet *aba, bool quitados);
    void HabilitaBotoes();
    QDateTime m_operacao;
};

extern TFormLancVale *FormLancVale;
