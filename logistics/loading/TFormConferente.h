/*
 * The form derives from the CRUD register base and supplies its data module through CriarModulo;
 * the module's partner dataset feeds the partner edits, while the relation tab keeps its own query
 * and data source on the form.
 */
#pragma once
// The register of goods checkers (a partner with a category) and the
// relation of checkers by category and situation, with its export and
// printed list.

#include "registers/FormCadastroCRUD.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TComboBox;
class TDBGrid;
class TDMConferente;
class TPageControl;
class TRadioGroup;
class TTabSheet;

class TFormConferente : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormConferente(QWidget *parent = nullptr);
    ~TFormConferente() override;

    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *tsConferente;
    TTabSheet *tsRelacao;
    TDBEdit *DBEdit1;            // the name
    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditRua;
    TDBEdit *DBEditBairro;
    TDBEdit *DBEditMun;
    TBitBtn *bbMun;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TDBEdit *DBEditCep;
    TDBEdit *DBEditDDDFone;
    TDBEdit *DBEditFone;
    TDBEdit *DBEditDDDFax;
    TDBEdit *DBEditFax;
    TDBEdit *DBEditDDDCel;
    TDBEdit *DBEditCel;
    TDBEdit *DBEditEmail;
    TDBEdit *DBEditPais;
    TBitBtn *bbPais;
    TEdit *EditPaisDes;
    TDBEdit *DBEditRG;
    TDBEdit *DBEditRGOrg;
    TDBEdit *DBEditRGUF;
    TDBEdit *DBEditRGEmissao;
    TDBEdit *DBEditCategoria;
    TBitBtn *bbCategoria;
    TEdit *EditCategoriaDes;
    TRadioGroup *RGSituacao;

    TEdit *EditFiltroCat;
    TBitBtn *bbFiltroCat;
    TEdit *EditFiltroCatDes;
    TComboBox *ComboSituacao;
    TBitBtn *bbSelecionar;
    TBitBtn *BitBtn2;   // export
    TBitBtn *bbImprCob; // print
    TPanel *PanelQtde;
    TDBGrid *DBGridRelacao;
    // The relation query is filled only by the Selecionar button; export and print work on its
    // current rows.
    TQuery QRelConferente;
    TDataSource DsRelConferente;

    // Null until CriarModulo creates the module; handlers that can run earlier test it first.
    TDMConferente *DMConferente = nullptr;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void bbSelecionarClick(TObject *Sender);
    void BitBtn2Click(TObject *Sender);
    void bbImprCobClick(TObject *Sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender);

protected:
    // Creates the module and binds the partner edits to its partner data source; it is the only
    // place that binding happens.
    kv::ModuloCadastroSimples *CriarModulo() override;

private:
    // Every edit bound to a partner column, collected as the constructor creates them, so
    // CriarModulo can rebind them in one pass.
    QList<TDBEdit *> m_camposParceiro;
};

extern TFormConferente *FormConferente;
