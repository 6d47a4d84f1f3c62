#pragma once
// "Pagamento com Cheque": a supplier's open payables in the upper list and
// the documents the company holds as receivables in the lower one, each
// filled through the document search; the user marks, adjusts the payment
// data, reads the difference of the two totals, types the data of the
// difference document and saves (TPagamentoDocumentos). Idle until "Novo",
// back to idle after a payment goes through.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>

class TBitBtn;
class TCheckBox;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TToolBar;
class TToolButton;

class TFormPagDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPagDoc(QWidget *parent = nullptr);
    ~TFormPagDoc() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbAjuda, *tbSair;
    TEdit *EditPagCxCod, *EditPagCxDes, *EditRecCxCod, *EditRecCxDes;
    TBitBtn *bbPagCx, *bbRecCx, *bbSelPag, *bbSelRec;
    TCheckBox *CheckPagAgrupLanc, *CheckRecAgrupLanc;
    TDBGrid *DBGrid1, *DBGrid2;
    TLabel *LabelDocPagDocV, *LabelDocPagDocValorPago, *LabelDocRecDocV, *LabelDocRecDocValorPago;
    TGroupBox *GBDiferenca;
    TEdit *Editvalor, *EditTCCod, *EditTCDes, *EditDocCheque, *EditBanco, *EditAgencia, *EditContaCorrente,
        *EditConta, *EditContaDes, *EditCC_id, *EditCCDes, *EditDifCxCod, *EditDifCxDes;
    TBitBtn *bbTC, *bbConta, *bbCC, *bbDifCx;
    TMaskEdit *MEditVenc;
    TQuery QDocPag, QDocRec;
    TDataSource DsDocPag, DsDocRec;

    void tbNovoClick();
    void tbGravarClick();
    // "Filtros" of one list: the document search, modal.
    void Filtros(bool pagar);
    // The grid as the rows allow: editable with its editable columns white,
    // or read-only with row selection.
    void ConfiguraGridDocumentos(TDBGrid *grade);
    // Double click: the current row marked or unmarked, with its payment
    // date, and the totals.
    void MarcaDocumento(TQuery &lista);
    // Click on the mark column's title: every row marked (or, when the
    // title shows "X", unmarked), each with the server time as its payment
    // date, and the totals summed again.
    void MarcaTodaLista(TQuery &lista, TDBGrid *grade);
    // A discount, interest (9, 10) or amount to pay (11) of the current row
    // changed: the other amounts and the total follow.
    void AtualizaValorPago(TQuery &lista, int coluna, const kv::Decimal &valorAnterior);
    void CalculaDiferenca();
    // Idle state: only "Novo" and "Sair".
    void EstadoInicial();

    // The two totals of each list ("Valor Total", "Valor Total a ser Pago").
    kv::Decimal TotalPag, TotalPagar, TotalRec, TotalReceber;
    // The difference document's kind ('CPF', 'CRO' or empty) and partner.
    QString TipoDiferenca;
    int ParceiroDiferenca = 0;

private:
    void MostraTotais();
    bool m_sugereVencimento = false;
};

extern TFormPagDoc *FormPagDoc;
