/*
 * Builds the standard register screen and runs its save and delete chain over one cached-update
 * query. Saving posts the query. BeforePost lets the model check and fill the row, validates it,
 * draws its key and sets the shared EstadoAntesDeGravar. AfterPost writes the pending cache
 * through GravaPendentes and calls the model's after-save. Deleting confirms first, then
 * BeforeDelete reaches the model and AfterDelete writes the deletion. Every state change, cancel
 * or delete recomputes the toolbar from the user's rights, which are read once at creation.
 * Screens that save within their own transaction use GravaModeloEmTransacao instead.
 */
#include "core/TFormBaseCadastro.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/ExclusaoReferida.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Stays inactive until the first post of any register screen, and is shared by all of them.
TDataSetState EstadoAntesDeGravar = dsInactive;

TFormBaseCadastro::TFormBaseCadastro(QWidget *parent) : TFormBase(parent)
{
    // Esc and the tab keys must reach the form while a field has the focus.
    SetKeyPreview(true);

    PanelTitulo = new TPanel(this, QStringLiteral("FORM BASE CADASTRO"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetColor(clGray);
    PanelTitulo->SetHeight(30);

    // Fills each named button pointer. The OnClick bindings below need every one of them set.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}, {nullptr, ""},
                                {&tbAtualizar, "tbAtualizar"}, {&tbListagem, "tbListagem"}, {&tbCopiar, "tbCopiar"},
                                {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                               53, 36);
    // Copy starts hidden; habilitaCopiar keeps it disabled while it is hidden.
    tbCopiar->SetVisible(false);

    PageControl2 = new TPageControl(this);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetAlign(alClient);
    TabSheet2 = new TTabSheet(PageControl2, QStringLiteral("Cadastro"));
    TabSheet2->SetName(QStringLiteral("TabSheet2"));
    GroupBoxCadastro = new TGroupBox(TabSheet2);
    GroupBoxCadastro->SetName(QStringLiteral("GroupBoxCadastro"));
    GroupBoxCadastro->SetAlign(alClient);
    PanelCodigo = new TPanel(GroupBoxCadastro);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alLeft);

    QueryCadastro.SetName(QStringLiteral("QueryCadastro"));
    QueryCadastro.SetDatabase(vuzov);
    // Posts stay in the query's cache until GravaPendentes, ApplyUpdates or GravaExclusao writes
    // them.
    QueryCadastro.SetCachedUpdates(true);
    QueryCadastro.SetUpdateObject(&USCadastro);
    DsCadastro.SetDataSet(&QueryCadastro);
    // Typing in a field does not start an edit; only Novo or Alterar puts the record in insert or
    // edit.
    DsCadastro.AutoEdit = false;

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAtualizar->OnClick = [this](TObject *s) { tbAtualizarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    DsCadastro.OnStateChange = [this](TDataSource *s) { DsCadastroStateChange(s); };
    QueryCadastro.OnNewRecord = [this](TDataSet *d) { QueryCadastroNewRecord(d); };
    QueryCadastro.AfterEdit = [this](TDataSet *d) { QueryCadastroAfterEdit(d); };
    QueryCadastro.BeforePost = [this](TDataSet *d) { QueryCadastroBeforePost(d); };
    QueryCadastro.AfterPost = [this](TDataSet *d) { QueryCadastroAfterPost(d); };
    QueryCadastro.AfterCancel = [this](TDataSet *d) { QueryCadastroAfterCancel(d); };
    QueryCadastro.BeforeDelete = [this](TDataSet *d) { QueryCadastroBeforeDelete(d); };
    QueryCadastro.AfterDelete = [this](TDataSet *d) { QueryCadastroAfterDelete(d); };
    QueryCadastro.AfterScroll = [this](TDataSet *d) { QueryCadastroAfterScroll(d); };
}

TFormBaseCadastro::~TFormBaseCadastro() = default;

void TFormBaseCadastro::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
}

void TFormBaseCadastro::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsCadastro);
}

void TFormBaseCadastro::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The save question first: a refused close must leave the screen marked
    // open, or the main form could end the program under pending changes.
    FechaForm(this, &QueryCadastro);
    TFormBase::FormClose(Sender, Action);
    Action = caFree;
}

void TFormBaseCadastro::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    TFormBase::FormKeyDown(Sender, Key, Shift);
    // The base runs first (Esc closes, F1 helps), then the register's own key handling over
    // DsCadastro.
    TeclaForm(&DsCadastro, Key, nullptr, this);
}

void TFormBaseCadastro::tbNovoClick(TObject *)
{
    // Inserting needs an open query, so a register not yet opened is opened first.
    if (!QueryCadastro.Active())
        QueryCadastro.Open();
    QueryCadastro.Insert();
}

void TFormBaseCadastro::tbAlterarClick(TObject *)
{
    QueryCadastro.Edit();
}

std::vector<TDataSet *> TFormBaseCadastro::DatasetsDaGravacao()
{
    return {&QueryCadastro};
}

void TFormBaseCadastro::tbGravarClick(TObject *)
{
    // The post writes the row (its handler applies it): a save that does
    // not go through gives the register back as typed, a new row still new
    // without the key its post drew.
    kv::TelaDigitada digitada(this, DatasetsDaGravacao());
    // A screen without a model posts directly and leaves the writing to the post's handlers.
    if (!Modelo) {
        QueryCadastro.Post();
        digitada.Gravada();
        return;
    }
    // A refused model save gives the screen back as typed and shows only the model's first
    // message.
    if (!Modelo->Gravar()) {
        digitada.Restaura();
        const QStringList erros = Modelo->RetirarErros();
        if (!erros.isEmpty())
            Mensagem(erros.first(), 4);
        return;
    }
    digitada.Gravada();
}

void TFormBaseCadastro::tbExcluirClick(TObject *)
{
    // With no model, or no field of the model's description name, the confirmation gets an empty
    // description and an empty entity.
    const TField *descricao = Modelo ? QueryCadastro.FindField(Modelo->CampoDescricao) : nullptr;
    kv::ExcluiOuRecusa([&] {
        ConfirmaExclusao(&DsCadastro, descricao ? descricao->AsString() : QString(),
                         Modelo ? Modelo->Entidade : QString());
    });
}

void TFormBaseCadastro::tbBuscarClick(TObject *)
{
    // Abort stops the click after the message, so the model is used below only when it exists and
    // has a search.
    if (!Modelo || Modelo->SqlBusca.isEmpty()) {
        Mensagem(QStringLiteral("Não foi definido uma select para Busca!"), 4);
        Abort();
    }
    Pesquisa(Modelo->SqlBusca, &DsCadastro, controleDaDescricao(), true);
}

void TFormBaseCadastro::tbListagemClick(TObject *)
{
    if (!Modelo || Modelo->SqlListagem.isEmpty()) {
        Mensagem(QStringLiteral("Não foi definido uma select para listagem!"), 4);
        Abort();
    }
    Listagem(&DsCadastro, PanelTitulo->Caption(), Modelo->SqlListagem);
}

void TFormBaseCadastro::tbAtualizarClick(TObject *)
{
    // An inactive register is not opened by Atualizar. An active one re-runs its select.
    if (!QueryCadastro.Active())
        return;
    QueryCadastro.Close();
    QueryCadastro.Open();
}

void TFormBaseCadastro::tbAjudaClick(TObject *)
{
    Application().HelpContext(38);
}

void TFormBaseCadastro::tbSairClick(TObject *)
{
    Close();
}

void TFormBaseCadastro::DsCadastroStateChange(TDataSource *)
{
    HabilitaBotoes(&DsCadastro, this, PodeIncluir, PodeExcluir, PodeAlterar);
    habilitaCopiar();
}

void TFormBaseCadastro::QueryCadastroNewRecord(TDataSet *DataSet)
{
    if (!Modelo)
        return;
    // The description field is cleared when it exists. The key starts at 0, and the model draws
    // the real key in BeforePost.
    if (TField *descricao = DataSet->FindField(Modelo->CampoDescricao))
        LimpaCodigo(descricao);
    DataSet->FieldByName(Modelo->CampoChave)->SetAsInteger(0);
    Modelo->NovoRegistro(DataSet);
}

void TFormBaseCadastro::QueryCadastroAfterEdit(TDataSet *DataSet)
{
    // The key is the model's key field, else the first field. With no fields it is a null
    // QVariant.
    const TField *chave = Modelo ? DataSet->FindField(Modelo->CampoChave) : nullptr;
    if (!chave && DataSet->FieldCount() > 0)
        chave = DataSet->Fields()[0];
    ChaveAntesDeEditar = chave ? chave->Value() : QVariant();
}

void TFormBaseCadastro::QueryCadastroBeforePost(TDataSet *DataSet)
{
    if (Modelo) {
        // The model's checks come first. Its first warning is shown, but the post still goes on.
        Modelo->AntesDeGravar(DataSet);
        const QStringList avisos = Modelo->RetirarErros();
        if (!avisos.isEmpty())
            Mensagem(avisos.first(), 4);
        // A composite key uses CamposChave; otherwise the single CampoChave is used. GerarChave is
        // not reached when validation throws.
        ValidaEGeraSQL(&DsCadastro, Modelo->Tabela,
                       Modelo->CamposChave.isEmpty() ? QStringList{Modelo->CampoChave} : Modelo->CamposChave);
        Modelo->GerarChave();
    }
    // A row whose refused insert is saved again is still a new record.
    EstadoAntesDeGravar = DataSet->UpdateStatus() == usInserted ? dsInsert : DataSet->State();
}

void TFormBaseCadastro::GravaModeloEmTransacao(const std::function<void()> &antes)
{
    // A row that is neither edited nor inserted has nothing to save, and no transaction is begun.
    if (QueryCadastro.State() != dsEdit && QueryCadastro.State() != dsInsert)
        return;
    kv::TelaDigitada digitada(this, DatasetsDaGravacao());
    // The transaction begins before `antes`, so a lock it takes covers the model's checks and the
    // write.
    TControleTransacao::IniciarTransacao(this);
    try {
        if (antes)
            antes();
        if (!Modelo->Gravar()) {
            TControleTransacao::DesfazerTransacao(this);
            digitada.Restaura();
            const QStringList erros = Modelo->RetirarErros();
            if (!erros.isEmpty())
                Mensagem(erros.first(), 4);
            return;
        }
        // ApplyUpdates runs only when the cache holds a change.
        if (QueryCadastro.UpdatesPending())
            QueryCadastro.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        digitada.Restaura();
        const QStringList erros = Modelo->RetirarErros();
        if (!erros.isEmpty())
            Mensagem(erros.first(), 4);
        else if (!dynamic_cast<const EAbort *>(&e))
            Mensagem(e.message(), 4);
        return;
    }
    // The cache is cleared only after the commit. A failure before that keeps the rows for the
    // next save attempt.
    QueryCadastro.CommitUpdates();
    digitada.Gravada();
    // Re-running AfterScroll redraws the record's code display with the saved key.
    if (QueryCadastro.AfterScroll)
        QueryCadastro.AfterScroll(&QueryCadastro);
}

void TFormBaseCadastro::QueryCadastroAfterPost(TDataSet *DataSet)
{
    // Writes the cached row to the database before the model's after-save sees it.
    GravaPendentes(&DsCadastro, true);
    if (Modelo)
        Modelo->DepoisDeGravar(DataSet);
}

void TFormBaseCadastro::QueryCadastroAfterCancel(TDataSet *)
{
    HabilitaBotoes(&DsCadastro, this, PodeIncluir, PodeExcluir, PodeAlterar);
    habilitaCopiar();
}

void TFormBaseCadastro::QueryCadastroBeforeDelete(TDataSet *DataSet)
{
    if (Modelo)
        Modelo->AntesDeExcluir(DataSet);
}

void TFormBaseCadastro::QueryCadastroAfterDelete(TDataSet *)
{
    try {
        // On failure the record display and buttons are brought back in line with the dataset,
        // then the error is rethrown to the deleting caller.
        GravaExclusao(&DsCadastro);
    } catch (...) {
        if (QueryCadastro.AfterScroll)
            QueryCadastro.AfterScroll(&QueryCadastro);
        HabilitaBotoes(&DsCadastro, this, PodeIncluir, PodeExcluir, PodeAlterar);
        throw;
    }
    HabilitaBotoes(&DsCadastro, this, PodeIncluir, PodeExcluir, PodeAlterar);
}

void TFormBaseCadastro::QueryCadastroAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
}

void TFormBaseCadastro::habilitaCopiar()
{
    const TDataSetState estado = DsCadastro.State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    // Enabled only while visible, not editing, and with an open, non-empty register.
    tbCopiar->SetEnabled(tbCopiar->Visible() && !editando && QueryCadastro.Active() && !QueryCadastro.IsEmpty());
}

TWinControl *TFormBaseCadastro::controleDaDescricao() const
{
    if (!Modelo)
        return nullptr;
    // The first data edit on DsCadastro whose field matches the description name, ignoring case,
    // receives the search result.
    for (TDBEdit *edit : findChildren<TDBEdit *>())
        if (edit->DataSource() == &DsCadastro && edit->DataField().compare(Modelo->CampoDescricao, Qt::CaseInsensitive) == 0)
            return edit;
    return nullptr;
}
