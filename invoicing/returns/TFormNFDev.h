#pragma once
// "Devolução de Notas Fiscais p/ Fornecedor": goods go back to the supplier
// on an outgoing invoice built from one entry invoice of that supplier. The
// supplier, the return operation and the entry invoice are chosen, the
// entry's items still returnable are copied with the codes of a return, the
// quantities (per item and per batch) and the instalments typed, and the
// save writes the return with its stock exits and, when the company allows
// it, a receivable from the supplier. Saved returns are found and their map
// printed here.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

class TBitBtn;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {
struct DevolucaoFornecedor;
}

class TFormNFDev : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNFDev(QWidget *parent = nullptr);
    ~TFormNFDev() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbImprimir, *tbBuscar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TSDevolucao, *TSItens;
    TEdit *DBEdit22, *DBEdit23;  // the entry invoice's number and series
    TBitBtn *bbLnf;
    TEdit *DBEdit24, *EditTDVNFDes, *EditTDVNFPenalidade;
    TBitBtn *bbTDVNF;
    TEdit *DBEdit2, *EditFornDes;
    TBitBtn *bbForn;
    TEdit *DBEdit1, *EditOpNFDes;
    TBitBtn *bbOpNF;
    TEdit *DBEdit8, *DBEdit3, *DBEdit4;  // exit date, number made, value
    TRadioGroup *DBRadioGroupTf;
    TMemo *Mnfobs;
    TGroupBox *GroupBoxCP;
    TDBGrid *DBGridCP;
    TPanel *PanelCPRPG;
    TLabel *LabelParc, *LabelTC, *LabelVenc;
    TEdit *EditParc, *EditTCCod, *EditTCDes, *Edit17;
    TBitBtn *bbTC;
    TMaskEdit *MkVenc;
    TDBGrid *DBGridNFEntr, *DBGridNFGerada;
    TGroupBox *GroupBoxLotes;
    TDBGrid *DBGridNFILotesEntr, *DBGridNFILotesGerado;

    // The saved return found by Buscar (its nfcod in the data source).
    TQuery QueryNF;
    TDataSource DsNF;
    // The items and batches of the return being typed.
    TQuery QueryNFI;
    TDataSource DsNFI;
    TQuery QueryNFILote;
    TDataSource DsNFILote;
    // The items and batches of a saved return.
    TQuery QueryNFIGerada;
    TDataSource DsNFIGerada;
    TQuery QueryNFILoteGerado;
    TDataSource DsNFILoteGerado;
    // The instalments.
    TQuery QueryCPRPg;
    TDataSource DsCPRPg;

    bool PermiteCPRDevolucao = false;
    bool DestacaIPISTDevolucao = false;
    // Set except while the screen itself fills or drops rows: the user only
    // changes quantities.
    bool BloqueiaItens = true;
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;
    int Nota = 0;  // the saved return shown

    // Warns when the exit date shown is before the issue date or after the
    // day the return was entered, and puts the focus back on it.
    void ConfereDataSaida();
    bool Inserindo() const { return m_inserindo; }
    int NotaEntrada() const { return m_entrada; }

    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void bbLnfClick(TObject *Sender);
    void SelecionaNotaEntrada();
    // The entry invoice's items and batches still returnable, as rows of
    // the grids; a missing return code stops with its message and leaves
    // no entry invoice chosen.
    void CopiaItensNotaEntrada();
    void AplicaOperacao();
    bool ValidaParcela();
    void GravaParcela();
    void IncluiParcela();
    void AtualizaTotalDevolucao();
    bool TemQuantidadeDevolvida();
    // Shows the saved return.
    void MostraDevolucao(int nfcod);
    // The return as the screen holds it, for the save.
    kv::DevolucaoFornecedor DevolucaoDaTela();

private:
    void botoes();
    void filtraLotes();
    void limpa();
    QString statusOperacao() const;
    QString sqlOperacao(bool busca) const;

    bool m_inserindo = false;
    int m_entrada = 0;  // nfcod of the entry invoice
    QString m_fornecedor, m_operacao;  // the codes last taken
    QString m_bloqEst;  // opnfbloqest of the operation
    QDateTime m_emissao, m_cadastro;  // nfdtemi and nfcadhorario of the return shown
};

extern TFormNFDev *FormNFDev;
