#pragma once
// "Efetivação de Carregamento": the settlement of a delivered loading. Tab 0
// lists the loadings with documents to settle; tab 1 the documents of the
// chosen loading (invoices, service invoices, CT-e) with their summaries,
// marked for settlement; tab 2 splits the marked documents' open
// instalments into the documents the driver brought back (over
// kv::DesdobramentoEfetivacao); tab 3 prints the settlements of a period.
// The writing is the settlement services'.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <memory>

class TBitBtn;
class TButton;
class TColumn;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {
class DesdobramentoEfetivacao;
}

class TFormEf : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEf(QWidget *parent = nullptr);
    ~TFormEf() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbEfetivar, *tbImprimir, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabCarregamentos, *TabEfetivacao, *TabDesdobramento, *TabConsulta;

    // Tab 0: loadings not settled.
    TEdit *EditEmpCod, *EditEmpDes, *EditNumNF, *EditCliCod, *EditCliDes;
    TRadioGroup *RGSituacaoCar;
    TDBGrid *DBGridCar;
    TStatusBar *StatusBarCar;
    TQuery QueryCar;
    TDataSource DsCar;

    // Tab 1: the documents of the chosen loading and its summaries.
    TRadioGroup *RGSituacao, *RGOrigem;
    TEdit *EditTcCod, *EditTcTipo, *EditTcDes;
    TBitBtn *bbTc;
    TDBGrid *DBGridDoc, *DBGridResCob, *DBGridResDesd, *DBGridResOp;
    TLabel *LabelTotal, *LabelTotalEfet, *LabelTotalPendente;
    TQuery QueryDoc, QueryResCob, QueryResDesd, QueryResOp;
    TUpdateSQL USDoc;
    TDataSource DsDoc, DsResCob, DsResDesd, DsResOp;

    // Tab 2: the split.
    TDBGrid *DBGridParcelas, *DBGridDocumentos;
    TStatusBar *StatusBar2, *StatusBar3, *StatusBar4;
    TButton *bbInserir;

    // Tab 3: settlements of a period.
    TDateTimePicker *DTPDe, *DTPAte;
    TEdit *EditMotCod, *EditMotDes, *EditCarCod;
    TRadioGroup *RGGrupo, *RGSituacaoRel;

    // The register the settlement posts to.
    TPanel *PanelCaixa;
    TEdit *EditCxCod, *EditCxDes;
    TBitBtn *bbCx;

    kv::DesdobramentoEfetivacao &Desdobramento() { return *m_desdobramento; }
    int Carregamento() const { return m_carregamento; }

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbEfetivarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void PageControl1Change(TObject *Sender);
    // Double click on a loading: chosen, and its documents shown.
    void DBGridCarDblClick(TObject *Sender);
    void bbInserirClick(TObject *Sender);

    // The checks of the documents marked on tab 1, refusing with the first
    // that fails; `desdobrar` adds the split's own.
    void ConfereMarcados(bool desdobrar);
    // Shows tab 2 with the marked documents' open instalments.
    void CarregaDesdobramento();

private:
    // Shows the tab with the buttons it allows.
    void mostraAba(int aba);
    void selecionaCarregamentos();
    void selecionaDocumentos();
    void selecionaParcelas();
    void imprimeConsulta();
    void efetivaDocumentos();
    void efetivaParcelas();
    void escolheCarregamento();
    void releTotaisCarregamento();
    void mostraPaineis();
    void mostraTotais();
    void tituloParcelas(TColumn *coluna);
    void saiColunaParcelas();
    void saiColunaDocumentos();
    void teclaParcelas(QChar &tecla);
    void teclaDocumentos(QChar &tecla);
    int codigoEdit(const TEdit *edit) const;
    int situacao(const TRadioGroup *grupo) const;
    // Runs a handler, showing a refusal as a warning.
    void protege(const std::function<void()> &acao);
    // Asked on closing: false keeps the screen open.
    bool podeFechar();

    std::unique_ptr<kv::DesdobramentoEfetivacao> m_desdobramento;
    std::unique_ptr<TGridCustomizado> m_marcasDoc;
    int m_carregamento = 0;
    // Set by a settlement that went through.
    bool m_efetivada = false;
    kv::Decimal m_totalCarregamento, m_efetivadoCarregamento, m_abertoCarregamento;
    bool m_alteraCobranca = false;
    int m_abaAnterior = 0;
};

extern TFormEf *FormEf;
