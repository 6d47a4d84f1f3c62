#pragma once
// The screens that query the stock themselves: the stock report (a grid of
// the company's stock per product and packaging, exported or printed
// through the viewer report "kv_relacao_estoque") and the stock position
// with prices (stock at cost and at one price book's price, per product or
// per main supplier, with totals and an export).
//
// The statements are built from the filters; every typed value is bound as
// a parameter, never spliced into the text.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

class TCheckBox;
class TComboBox;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;
class TBitBtn;
class TCriadorLookup;

namespace kv {

// A statement and the values of its parameters ":p0", ":p1" ... in order.
struct ConsultaMontada {
    QString sql;
    QVariantList valores;
    // Adds the line with the value bound as the next parameter in place of
    // "%1".
    void Linha(const QString &linha) { sql += linha + u'\n'; }
    void Valor(const QString &antes, const QVariant &valor, const QString &depois = {});
    // Puts the statement and its values in the query.
    void AplicaEm(TQuery &consulta) const;
};

// The whole number of a code edit; 0 when it is empty or holds no number.
qint64 CodigoDoEdit(const TEdit *edit);

// The export's base name on the desktop: the name followed by the moment as
// "dd-mm-yyyy hhmmss" (the export adds the extension).
QString ArquivoExportacaoEstoque(const QString &nome, const QDateTime &momento);

} // namespace kv

class TFrmRelEst : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmRelEst(QWidget *parent = nullptr);
    ~TFrmRelEst() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *ToolButton1;
    TToolButton *tbExportar;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TEdit *EditEmp, *EditEmpDes;
    TEdit *EditProCod, *EditProCodDes;
    TEdit *EditForn, *EditFornDes;
    TEdit *EditRelDepCod, *EditRelDepCodDes;
    TEdit *EditRelSecpCod, *EditRelSecpCodDes;
    TEdit *EditRelCatCod, *EditRelCatCodDes;
    TEdit *EditRelScatCod, *EditRelScatCodDes;
    TEdit *EditMarcasCod, *EditMarcasCodDes;
    TEdit *EditFam, *EditFamDes;
    TComboBox *ComboQtde;
    TComboBox *ComboBox1;
    TCheckBox *CheckDispVen;
    TComboBox *ComboOrdem;
    TComboBox *cbSituacao;
    TComboBox *ComboUve;
    TCheckBox *cbZebrar;
    TDBGrid *DBGrid1;
    TPanel *Panel1;
    TLabel *contadorRegistro;
    TQuery QRelEst;
    TDataSource DSRelEst;

    // The statement of the selection with the filters as they stand.
    kv::ConsultaMontada MontaSelecao() const;

    void FormShow(TObject *Sender);
    void ToolButton1Click(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

private:
    TEdit *codigo(const QString &nome, const QString &rotulo, int y, TEdit *&descricao);
    TCriadorLookup *lookup(TEdit *codigo, TEdit *descricao, const QString &porCodigo, const QString &busca);
    TCriadorLookup *m_lookupEmp = nullptr;
};

class TFrmRelEstPreco : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmRelEstPreco(QWidget *parent = nullptr);
    ~TFrmRelEstPreco() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *ToolButton1;
    TToolButton *tbExportar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl2;
    TTabSheet *TabFiltros, *TabResultado;
    TPageControl *PageControl1;
    TTabSheet *TabProduto, *TabFornecedor;
    TEdit *EditLP, *EditLPDes;
    TEdit *EditAV2, *EditAVDes2;
    TEdit *EditRelDepCod, *EditRelDepDes;
    TEdit *EditRelSecpCod, *EditRelSecpDes;
    TEdit *EditRelCatCod, *EditRelCatDes;
    TEdit *EditRelScatCod, *EditRelScatDes;
    TEdit *EditMarcasCod, *EditMarcasDes;
    TComboBox *ComboV, *ComboFlagV;
    TEdit *EditValor;
    TComboBox *ComboQtde;
    TComboBox *ComboBox1;
    TComboBox *cbEstoque;
    TEdit *EditSemVenda;
    TCheckBox *CheckDispVen;
    TDBGrid *DBGrid1, *DBGrid2;
    TPanel *Panel2;
    TQuery QRelEstPro, QRelEstForn;
    TDataSource DSRelEstPro, DsRelEstForn;

    // The product statement with the filters as they stand.
    kv::ConsultaMontada MontaProdutos() const;
    kv::ConsultaMontada MontaFornecedores() const;

    void ToolButton1Click(TObject *Sender);
    void tbExportarClick(TObject *Sender);

private:
    void totais();
    kv::ConsultaMontada m_produtos;  // the statement of the last product run
    bool m_ordemCodigo = false;
};

extern TFrmRelEst *FrmRelEst;
extern TFrmRelEstPreco *FrmRelEstPreco;
