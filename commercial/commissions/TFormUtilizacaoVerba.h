#pragma once
// "Utilização de Verba": the allowance contracts with what they used and
// what is left, and the use of one of them: a discount on open payables of
// its supplier, or a use of goods or prizes that is only recorded.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBGrid;
class TGroupBox;
class TPageControl;
class TRadioGroup;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormUtilizacaoVerba : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormUtilizacaoVerba(QWidget *parent = nullptr);
    ~TFormUtilizacaoVerba() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *tsVerbas, *tsUtilizacao;
    TDBGrid *DBGridVerbas, *DBGridDocs;
    TRadioGroup *rgTipo;
    TGroupBox *gbDinheiro, *gbProduto;
    TStatusBar *StatusBar1;

    TQuery QVerbas;
    TDataSource DsVerbas;
    // Held in memory: the marks and typed discounts are never applied.
    TQuery QDocs;
    TDataSource DsDocs;

    kv::Decimal Saldo() const { return m_saldo; }

    // A contract double-clicked: its supplier is remembered.
    void DBGridVerbasDblClick(TObject *Sender);
    void rgTipoClick(TObject *Sender);
    // Toggles the mark of the current document.
    void MarcaDocumento();
    void AtualizaStatus();
    void tbGravarClick(TObject *Sender);

private:
    void abreVerbas();
    void abreDocumentos();

    int m_fornecedor = 0;
    int m_contrato = 0;
    kv::Decimal m_saldo;
};

extern TFormUtilizacaoVerba *FormUtilizacaoVerba;
