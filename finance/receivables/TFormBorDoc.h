#pragma once
// "Borderô de Documentos": a new bordereau made of the marked documents of a
// filtered selection, delivered to a sales representative or a driver; an
// existing one found, printed ("BorderoDoc.RAV") or deleted, which frees its
// documents. Saving and deleting go through kv::GravaBordero and
// kv::ExcluiBordero.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormBorDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBorDoc(QWidget *parent = nullptr);
    ~TFormBorDoc() override;

    // "RECEBER" lists receivables; any other mode payables.
    QString Modo = QStringLiteral("RECEBER");

    TPanel *PanelCodigo;
    TEdit *DBEdit1, *EditRCADes, *DBEdit3;
    TBitBtn *bbRCA;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbExcluir, *tbBuscar, *tbImprimir, *tbAjuda, *tbSair;
    TGroupBox *PanelFiltros;
    TComboBox *ComboData, *ComboBoxSituacao;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData;
    TEdit *EditTCCod, *EditTCDes, *EditDev, *EditDevDes, *EditDoc, *EditNF, *Editnn, *EditValorAb;
    TButton *bbSel;
    TQuery QueryBordero, QueryDoc;
    TDataSource DsBordero, DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusLanc;

    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void bbSelClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    // The mark column's title: every row with an account marked, or none.
    void MarcarTodos();
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    // Loads the bordereau and lists its documents.
    void MostraBordero(int codigo);
    bool Inserindo() const { return m_inserindo; }

private:
    void habilita();
    void totais();
    int codigoAtual() const;
    bool m_inserindo = false;
    bool m_incluir = true, m_alterar = true, m_excluir = true;
};

extern TFormBorDoc *FormBorDoc;
