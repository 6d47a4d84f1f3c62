#pragma once
// The simple registers: a title, the standard toolbar, one tab with the
// record's fields and one cached-update query. The form knows nothing of its
// table: the screen creates a model (ModeloBase) over DsCadastro in its
// creation handler, and the model tells the table, key, sequence,
// description, messages and statements, checks the required fields and
// draws new keys. Screens that bind handlers of their own call these first.

#include "core/ModeloBase.h"
#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TGroupBox;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

// The dataset state at the end of the last register post (insert or edit):
// several screens' after-post handlers tell a new record from an edit by it.
extern TDataSetState EstadoAntesDeGravar;

class TFormBaseCadastro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaseCadastro(QWidget *parent = nullptr);
    ~TFormBaseCadastro() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbAtualizar;
    TToolButton *tbListagem;
    TToolButton *tbCopiar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl2;
    TTabSheet *TabSheet2;
    TGroupBox *GroupBoxCadastro;
    TPanel *PanelCodigo;

    TUpdateSQL USCadastro;
    TQuery QueryCadastro;
    TDataSource DsCadastro;

    // The register's model; may stay null for a screen that saves by itself.
    std::unique_ptr<ModeloBase> Modelo;
    // The user's rights on the routine, read at creation.
    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;
    // The key of the record when its edit began.
    QVariant ChaveAntesDeEditar;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbAtualizarClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    // The save of a register whose row is written in a transaction the form
    // owns (the screen leaves AfterPost empty): `antes` first inside it (a
    // lock the model's checks run under), then the model's post and the
    // apply; then the cache is committed and the record redrawn. A refusal
    // shows the model's first message, any other failure its text, over the
    // screen given back as typed, for the user to correct and save again.
    // Nothing happens unless the row is being edited.
    void GravaModeloEmTransacao(const std::function<void()> &antes = {});
    // The datasets a save of the screen may post or apply: what a failed
    // save gives back as typed (`kv::TelaDigitada`). A screen whose save
    // writes details beside the register adds them.
    virtual std::vector<TDataSet *> DatasetsDaGravacao();
    void DsCadastroStateChange(TDataSource *Sender);
    void QueryCadastroNewRecord(TDataSet *DataSet);
    void QueryCadastroAfterEdit(TDataSet *DataSet);
    void QueryCadastroBeforePost(TDataSet *DataSet);
    void QueryCadastroAfterPost(TDataSet *DataSet);
    void QueryCadastroAfterCancel(TDataSet *DataSet);
    void QueryCadastroBeforeDelete(TDataSet *DataSet);
    void QueryCadastroAfterDelete(TDataSet *DataSet);
    void QueryCadastroAfterScroll(TDataSet *DataSet);

private:
    void habilitaCopiar();
    TWinControl *controleDaDescricao() const;
};
