#pragma once
// "Pagamento com Cheque": the open payables of a creditor, marked and paid
// with one own cheque drawn on a bank account (ChequeProprio.h). "Selecionar"
// lists the documents and starts a new cheque; "Gravar" pays the marked ones
// in one transaction; "Buscar" loads an issued cheque with its documents,
// which may then be printed on its leaf or as a copy.

#include "core/TFormBase.h"
#include "finance/cash/ChequeProprio.h"
#include "finance/cash/PainelCheque.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TBitBtn;
class TCheckBox;
class TColumn;
class TCriadorLookup;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFrmPagCheque : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmPagCheque(QWidget *parent = nullptr);
    ~TFrmPagCheque() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbSelecionar, *tbBuscar, *tbAjuda, *tbSair;
    TEdit *EditDev, *EditDevDes;
    TBitBtn *bbDev;
    TDateTimePicker *dti, *dtf, *dtLan;
    TCheckBox *ChkQdata;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TEdit *EditCxCod, *EditCxDes, *EditValor, *EditJuros, *EditNCheque, *EditAg, *EditCC, *EditEmitente,
        *EditNominal;
    TBitBtn *bbCx;
    TBitBtn *sbImprimirCheque, *sbCopia;
    TRadioGroup *TipoImpressao;
    TCriadorLookup *LookupCx = nullptr;
    TCriadorLookup *LookupDev = nullptr;

    TQuery QueryDoc;
    TDataSource DsDoc;
    // The stored cheque for the copy report, and the documents it paid.
    TQuery QCheque, QCopiaCheque;
    kv::PainelCheque Painel;

    // The cheque on screen: a new one after "Selecionar" (Inserindo), a
    // stored one after "Buscar"; none after a payment.
    std::optional<kv::ChequeProprio> Cheque;
    bool Inserindo = false;
    // The cheque search: the chosen row's columns; false when none. Tests
    // replace it.
    std::function<bool(const QString &sql, QStringList &linha)> Escolhe;

    void FormShow(TObject *Sender);
    void tbSelecionarClick();
    void tbGravarClick();
    void tbBuscarClick();
    // Double click or Space: the current row marked or unmarked.
    void MarcaDocumento();
    // A click on a column's title: every row on the mark column, else the
    // column search.
    void TituloClick(TColumn *coluna);
    // Leaving "Valor" or "Juros".
    void ValorExit();
    void JurosExit();
    // The account chosen or typed: its data into the cheque edits.
    void ValidaConta();
    void sbImprimirChequeClick();
    void sbCopiaClick();

    // The marked documents' total, as shown.
    kv::Decimal TotalMarcado;

private:
    void mostraTotal();
    void estadoBotoes();
    void carregaCheque(int id);
};

extern TFrmPagCheque *FrmPagCheque;
