#pragma once
// The invoice number sequences of the current company: a sequence's layout,
// last number and series, and the operations whose invoices are printed with
// that layout (and so take their numbers from it). The sequence and its
// operations are written together when saved.

#include "core/TFormCRUD.h"

class TBitBtn;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TCriadorLookup;

namespace kv {
class ModuloSequenciaNotas;
}

class TFormEL : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormEL(QWidget *parent = nullptr);
    ~TFormEL() override;

    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TDBEdit *DBEditLayout;
    TBitBtn *bbLayout;
    TEdit *EditLayoutDes;
    TDBEdit *DBEditNumero;
    TDBEdit *DBEditSerie;
    TGroupBox *GroupBoxOperacoes;
    TEdit *EditCodOPNF;
    TEdit *EditVCPF;
    TBitBtn *bbEOL;
    TDBGrid *DBGridCP;

    // Null before the form's creation.
    kv::ModuloSequenciaNotas *Modulo() const { return m_modulo; }

    TDataSource *CriarDataSource() override;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    // The lookup of the operation code: a valid code the grid already holds
    // asks whether to alter, delete or leave that row.
    void bbEOLClick(TObject *Sender);
    // Enter: the operation and its CPF flag go into the grid.
    void EditVCPFKeyPress(TObject *Sender, QChar &Key);
    void DBGridCPDblClick(TObject *Sender);

private:
    void MudouEstado(TEstadoTela estado);
    void MudouRegistro(TDataSet *DataSet);
    void LancaOperacao();
    void LimpaOperacao();
    bool Editando() const;

    kv::ModuloSequenciaNotas *m_modulo = nullptr;
    TCriadorLookup *m_lookupOperacao = nullptr;
};

extern TFormEL *FormEL;
