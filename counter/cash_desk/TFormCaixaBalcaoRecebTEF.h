#pragma once
// "Recebimento Caixa Balcão": the cashier's steps for one counter order of
// the card-payment cash desk. Page "Faturamento" invoices it on a
// pre-printed form (211), as an NF-e issued here (213) or hands it to the
// point-of-sale station for the fiscal coupon (214); "Progresso" follows the
// NF-e; "Recebimento" takes the payment lines that settle the invoice's
// instalments; "Parcelas Efetivadas" shows what settled them. Only the
// form's buttons move between pages, and nothing leaves the last one but
// "&Concluir".

#include "counter/cash_desk/EmissorNFeRecebimento.h"
#include "counter/cash_desk/IObserverECF.h"
#include "counter/cash_desk/RecebimentoCaixaBalcao.h"
#include "dfe/nfe/issuing/IObserverNFE.h"
#include "platform/ui/Forms.h"

#include <functional>
#include <memory>

class TBitBtn;
class TDBGrid;
class TDMEcf;
class TDataSet;
class TQuery;
class TEdit;
class TFormCaixaBalcaoRecebDetTEF;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TWebBrowser;
class TCriadorLookup;

class TFormCaixaBalcaoRecebTEF : public TForm, public IObserverECF, public IObserverNFE
{
    Q_OBJECT
public:
    // The order chosen on the cash desk, of the company.
    TFormCaixaBalcaoRecebTEF(int pedido, int empresa, QWidget *parent = nullptr);
    ~TFormCaixaBalcaoRecebTEF() override;

    // The NF-e data module the receipt creates, observed by the receipt;
    // the counter's TDMNFe unless a stand-in is set.
    static std::function<std::unique_ptr<EmissorNFeRecebimento>(IObserverNFE *)> CriaEmissorNFe;
    // The waits of the point-of-sale hand-off.
    static kv::EsperasPDV EsperasPDV;

    // The cash desk's list rebuilt after the hand-off to the station.
    std::function<void()> AtualizaCaixa;

    kv::RecebimentoCaixaBalcao Recebimento;
    std::unique_ptr<TDMEcf> DMEcf;
    std::unique_ptr<EmissorNFeRecebimento> DMNFe;
    // The invoice row handed to the NF-e module.
    std::unique_ptr<TQuery> QueryNF;

    TPanel *PanelTitulo;
    TGroupBox *GroupBoxVenda;
    TEdit *EditPvCod, *EditCliDes, *EditRcaDes, *EditPlPgDes, *EditNFnum, *EditOpnf, *EditNFCod;
    TPageControl *PageControl1;
    TTabSheet *TabFaturamento, *TabProgresso, *TabRecebimento, *TabEfetivadas;
    // Page 0.
    TBitBtn *bbNF, *bbNFE, *bbECF, *bbCancelar1;
    TEdit *EditHost, *EditPorta;
    TMemo *MemoRetTCP;
    // Page 1.
    TWebBrowser *wbBobina;
    TMemo *MemoLog, *MemoLogTEF;
    TPanel *PanelEnviarNota;
    TBitBtn *bbCancelar2, *bbEnviarNFe, *bbConsultar, *bbNFEProximo;
    // Page 2.
    TEdit *EditCxCod, *EditCxDes;
    TBitBtn *bbCx;
    TDBGrid *DBGridCprpg;
    TLabel *lbValorTotalCprpg;
    TPanel *PanelCob;
    TMaskEdit *EditDtVenc;
    TEdit *EditTCCod, *EditTCDes, *EditDocV;
    TBitBtn *bbTC, *BitBtn7, *bbBanco;
    TEdit *EditDocNum, *EditBanco, *EditAg, *EditCC;
    TDBGrid *DBGridDoc;
    TLabel *lbValorTotalDoc;
    TEdit *EditTotal, *EditTotalPago, *EditResta, *EditTroco;
    TBitBtn *bbVoltar, *bbCancelar5;
    // Page 3.
    TDBGrid *DBGridDocEF;
    TEdit *EditEfTotal, *EditEfTotalPago, *EditEfResta, *EditEfTroco;
    TBitBtn *BitBtn9;

    TFormCaixaBalcaoRecebDetTEF *FormDetalheCheque = nullptr;

    int Pedido() const { return m_pedido; }
    int Empresa() const { return m_empresa; }
    int NotaFiscal() const;

    // Navigation: a page chosen in code, refused once the last page shows.
    bool SelecionaPagina(int indice);
    void PageControl1Change();

    void bbNFClick(TObject *Sender);
    void bbNFEClick(TObject *Sender);
    void bbECFClick(TObject *Sender);
    void bbEnviarNFeClick(TObject *Sender);
    void bbConsultarClick(TObject *Sender);
    void bbNFEProximoClick(TObject *Sender);
    void bbVoltarClick(TObject *Sender);
    void CancelaClick(const QString &segundaLinha);
    void FormKeyDown(TObject *Sender, quint16 &Key);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormClose(TObject *Sender, TCloseAction &Action);

    bool RealizaFaturamentoPedido();
    void TransmiteNFe();
    void ConsultaNFe();
    void AdicionaLinhaLog(const QString &texto);

    // Payment lines.
    void CarregaRecebimento();
    void ProximaParcela();
    void VerificaCobrancaCheque();
    void BitBtn7Click(TObject *Sender);
    void AdicionaCobranca();
    void DBGridCprpgDblClick(TObject *Sender);
    void DBGridCprpgTitleClick(int coluna);
    void DBGridDocDblClick(TObject *Sender);
    void CalculaRestaTroco();
    void MostraParcelasEfetivadas();

    // IObserverECF
    void AtualizarBobina() override;
    int Mensagem(const QString &Texto, int Flags, int Codigo) override;
    void AdicionarLogTEF(const QString &Texto) override;
    void HabilitarTela(bool Habilita) override;
    void MudouEstado(TRURoECFEstado Anterior, TRURoECFEstado Atual) override;
    void TrazerParaFrente() override;
    // IObserverNFE
    void Aviso(const QString &Texto) override;
    void NotaAtual(const QString &Texto) override;
    void Status(const QString &Texto) override;
    void ResultadoDPEC(const QString &Numero, const QString &Chave, const QString &Situacao,
                       const QString &Motivo) override;
    void ResultadoNota(const QString &Numero, const QString &Chave, const QString &Situacao, const QString &Motivo,
                       int CStat) override;
    void Log(const QString &Texto) override;
    void ResultadoNFCe(const QString &Numero, const QString &Chave, const QString &Situacao, const QString &Motivo,
                       const QString &Protocolo, const QString &Data, const QString &Retorno) override;

private:
    void criaControles();
    void abreNotaNFe();
    void mostraTotalMarcado();
    void limpaLinha();
    void propoeRestante();
    void mostraTotais();
    void enviaPedidoPDV();
    void adicionaLinha();
    // A step under the wait form; its error shown as a warning.
    static void processandoDados(const std::function<void()> &passo);
    bool validaCobranca();

    int m_pedido;
    int m_empresa;
    TCriadorLookup *m_lookupCx = nullptr;
    TCriadorLookup *m_lookupTC = nullptr;
    TCriadorLookup *m_lookupBanco = nullptr;
};
