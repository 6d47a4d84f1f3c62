#pragma once
// Product administration: selects the current company's products by many
// criteria, lists them with their packaging, tax, classification, supplier
// and address data, and applies one set of changes to every marked product
// at once. Also exports the list, and a second list of the selected products
// with the tax data of their last entry invoice.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QHash>
#include <QVariant>

#include <memory>

class QProgressBar;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TPageControl;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormAdmProduto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmProduto(QWidget *parent = nullptr);
    ~TFormAdmProduto() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbExportar, *tbExportarProEntrada, *tbImprimir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltro, *TabProdutos, *TabAplicar;

    // "Filtro".
    TEdit *EditFBusca;
    TComboBox *CBFCampo;
    TEdit *EditFForCod, *EditFDepCod, *EditFSecpCod, *EditFCatCod, *EditFScatCod;
    TEdit *EditFCECod, *EditFApCod, *EditFFamCod, *EditMarcaCod;
    TComboBox *cbNCM, *cbPossuiCEST;
    TEdit *EditFNCMCod, *EditFGTCod, *EditFCSTPISCod, *EditFCestCod, *EditIPICod;
    TComboBox *cbForadeLinha, *cbDispVen1, *cbDispFV1, *cbb2b, *cbOrdem, *CbStatusVenda;
    TEdit *EditNumRegistros, *EditDiasStatusVenda;
    TEdit *EditEndPro, *EditDepPro, *EditRuaPro, *EditPredioPro, *EditNivelPro, *EditAptoPro;

    // "Produtos".
    TQuery QueryPro;
    TDataSource DsPro;
    TDBGrid *DBGrid1;
    TQuery QProRell;
    TDataSource DsProRell;

    // "Aplicar".
    TEdit *EditAForCod;
    TComboBox *cbFornTipo;
    TEdit *EditADepCod, *EditASecpCod, *EditACatCod, *EditAScatCod, *EditANCMCod, *EditACSTPisCofinsCod;
    TEdit *EditACestCod;
    TCheckBox *cbACESTExtCod, *ChAproveitaIPI, *ChAproveitaICMS;
    TEdit *EditAIPICod, *EditAAliqIPI, *EditACeCod, *EditAAppCod, *EditAFamCod, *EditAMarcaCod, *EditDespForn;
    TComboBox *cbDespFornTipo, *cbAForadeLinha, *cbDispVen2, *cbDispFV2, *cbAb2b;
    TEdit *DBEditEndereco, *DBEditDep, *DBEditRua, *DBEditPredio, *DBEditNivel, *DBEditApto;
    TBitBtn *bbAplicar;
    QProgressBar *Prgss;

    TGridCustomizado *Grade() const { return m_grade.get(); }

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    void tbExportarProEntradaClick(TObject *Sender);
    void bbAplicarClick(TObject *Sender);
    void CbStatusVendaChange(TObject *Sender);

    // The selection's conditions in order, each value a parameter numbered
    // from the values already in `valores`.
    QString Criterios(QVariantList &valores) const;
    // The grid's and the entry list's statements with their values.
    QString SqlGrade(QVariantList &valores) const;
    QString SqlEntrada(QVariantList &valores) const;

private:
    // The order and the limit, shared by both lists.
    QString OrdemELimite(QVariantList &valores) const;
    void AbrirLista(TQuery &query, const QString &sql, const QVariantList &valores);
    void MostrarEndereco();
    void AplicarProduto(int procod);
    void TerminarAplicacao();

    std::unique_ptr<TGridCustomizado> m_grade;
    // The address of the current row as the edits showed it.
    QHash<const TEdit *, QString> m_enderecoMostrado;
};

// The export dialog of the administration's list: a folder (the desktop at
// start) and the file written there.
class TFormAdmProdutoExporta : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmProdutoExporta(TDataSet *dados, QWidget *parent = nullptr);
    ~TFormAdmProdutoExporta() override;

    TEdit *EditLocal;
    TBitBtn *bbLocal;
    TBitBtn *bbExportar;

    // With a folder given, the list goes to "Adm_Produtos_" and the server
    // time in that folder.
    void bbExportarClick(TObject *Sender);

private:
    TDataSet *m_dados;
};

// The one instance, null while none is open.
extern TFormAdmProduto *FormAdmProduto;
