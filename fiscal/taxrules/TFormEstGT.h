#pragma once
// The special tax groups of a product: per company and pair of origin and
// destination states, the tax group that invoicing applies before the
// product's own. The pairs are edited in a cached set and written in one
// transaction when saved, so nothing stays locked while the user works; the
// save writes only what changed here, by the row's key, so pairs another
// workstation saved meanwhile stay.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TButton;
class TDBGrid;
class TEdit;
class TGroupBox;
class TToolBar;
class TToolButton;

class TFormEstGT : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstGT(QWidget *parent = nullptr);
    ~TFormEstGT() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TDBGrid *DBGridCol;
    TGroupBox *GroupBox1;
    TEdit *Edit1;  // origin state
    TEdit *Edit2;  // destination state
    TEdit *Edit3;  // tax group
    TEdit *EditGTDes;
    TButton *bbOrig;
    TButton *bbDest;
    TButton *bbGT;
    TEdit *EditProDes;
    TEdit *EditAux;  // the chosen product's code

    TQuery QueryEstGT;
    TUpdateSQL UsEstGT;
    TDataSource DsEstGT;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    bool Editando() const { return m_editando; }

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbBuscarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void bbGTClick(TObject *Sender);
    // A row of the grid into the two state fields, the destination focused:
    // leaving it asks what to do with the pair.
    void DBGridColDblClick(TObject *Sender);

    // The product chosen by the search: its pairs in the current company.
    void EscolheProduto(int procod, const QString &descricao);
    // Stores the pair typed in the entry box into the cached set (a pair
    // already there gets the new group). False, with a warning, when a field
    // is empty or the group does not exist.
    bool ArmazenaPar();
    // A pair typed into the entry box that the set already holds: change its
    // group, remove it, or leave it.
    void VerificaPar();
    // A new origin clears the destination.
    void OrigemAlterada();
    // Removes a pair from the cached set.
    void RemovePar(const QString &origem, const QString &destino);
    // Writes the pairs added, changed and removed here in one transaction.
    // False when nothing was written (empty set or a database error, both
    // shown); the edit goes on with its changes kept.
    bool Grava();
    // Drops the cached edits and returns to browsing.
    void Desiste();

private:
    void abreConjunto();
    void mostraEstado();
    void limpaEntrada();
    bool localizaPar(const QString &origem, const QString &destino);
    bool m_editando = false;
    QString m_origem;
};

// The one instance, null while none is open.
extern TFormEstGT *FormEstGT;
