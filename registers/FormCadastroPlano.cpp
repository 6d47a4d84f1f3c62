/*
 * Builds one generic register form for the small lookup tables, driven entirely by a
 * MembroCadastroPlano that supplies its caption, help context, description column, usage checks
 * and search and listing statements. The constructor lays out the toolbar, code panel and
 * description edit and wires each event to a member handler. On create the form works out its
 * privileges and registers itself with the shared data source through ServeFonte. The destructor
 * withdraws that registration. The toolbar handlers act directly on the source's dataset or pass
 * the member's statements to the shared search, listing and delete routines.
 */
#include "registers/FormCadastroPlano.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "registers/ModuloCadastrosPlanos.h"

namespace kv {

// The usage check and its refusal message are optional: an empty sqlUso adds nothing to usos, and
// recusa is then ignored.
MembroCadastroPlano MembroSimples(const QString &caption, int ajuda, const QString &tabela, const QString &chave,
                                  const QString &descricao, const QString &tituloListagem,
                                  const QString &palavraConfirmacao, const QString &sqlUso, const QString &recusa)
{
    MembroCadastroPlano m;
    m.caption = caption;
    m.ajuda = ajuda;
    m.campoDescricao = descricao;
    if (!sqlUso.isEmpty())
        m.usos.append({sqlUso, recusa});
    m.palavraConfirmacao = palavraConfirmacao;
    // For example, with tabela "rota", chave "rotcod" and descricao "rotdes", this gives "select
    // rotcod,rotdes from rota where rotdes like :0 order by rotdes".
    m.sqlBusca = QStringLiteral("select %1,%2 from %3 where %2 like :0 order by %2").arg(chave, descricao, tabela);
    m.tituloListagem = tituloListagem;
    m.sqlListagem = QStringLiteral("select %1,%2 from %3 order by %2").arg(chave, descricao, tabela);
    return m;
}

FormCadastroPlano::FormCadastroPlano(QWidget *parent, TDataSource *fonte, MembroCadastroPlano membro)
    : TFormBase(parent), fonte_(fonte), membro_(std::move(membro))
{
    // Esc must reach the form while an edit has the focus.
    SetKeyPreview(true);
    SetCaption(membro_.caption);
    ToolBar1 = BarraPadrao(this,
                           {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                            {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                            {&tbListagem, "tbListagem"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {nullptr, ""},
                            {&tbSair, "tbSair"}},
                           53, 36);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 48, 200, 22);
    auto *rotulo = new TLabel(this, membro_.rotuloCampo);
    rotulo->SetBounds(8, 80, 80, 16);
    // The temporary Latin-1 byte array lives only until the end of this statement, so EditDoCampo
    // must not keep the pointer.
    DBEdit1 = EditDoCampo(this, fonte_, "DBEdit1", membro_.campoDescricao.toLatin1().constData(), 8, 98, 300);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

FormCadastroPlano::~FormCadastroPlano()
{
    // The module's handlers must not reach a form that is gone.
    if (FormDaFonte(fonte_).form == this)
        ServeFonte(fonte_, FormServido{});
}

// The privileges are checked before ServeFonte copies them into FormServido. Note that the
// aggregate takes them in the order include, delete, alter.
void FormCadastroPlano::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    ServeFonte(fonte_, FormServido{this, PodeIncluir, PodeExcluir, PodeAlterar});
}

void FormCadastroPlano::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, fonte_);
}

void FormCadastroPlano::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The dataset is closed through FechaForm before the base close runs. Setting caFree
    // afterwards overrides whatever the base chose, so the form is always freed and its destructor
    // withdraws the registration.
    FechaForm(this, fonte_->DataSet());
    TFormBase::FormClose(Sender, Action);
    Action = caFree;
}

void FormCadastroPlano::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Not the base form's keys: its Esc closes at once, where here Esc
    // while editing first asks and only cancels.
    TeclaForm(fonte_, Key, nullptr, this);
}

// Opens the dataset the first time a new row is needed, so Insert never runs on a closed dataset.
void FormCadastroPlano::tbNovoClick(TObject *)
{
    TDataSet *ds = fonte_->DataSet();
    if (!ds->Active())
        ds->Open();
    ds->Insert();
}

void FormCadastroPlano::tbAlterarClick(TObject *)
{
    fonte_->DataSet()->Edit();
}

void FormCadastroPlano::tbGravarClick(TObject *)
{
    // If Post throws, AutoEdit is left as it was, because the exception skips the next line.
    fonte_->DataSet()->Post();
    fonte_->AutoEdit = false;
}

// When excluiInerte is set, the button stays visible but does nothing.
void FormCadastroPlano::tbExcluirClick(TObject *)
{
    if (membro_.excluiInerte)
        return;
    // The key passed is the dataset's first field, so each member's dataset must list its key
    // column first.
    ExcluiSeLivre(fonte_, membro_.usos, fonte_->DataSet()->Fields()[0]->Value(), DescricaoExcluida(),
                  membro_.palavraConfirmacao);
}

// The width grows by 130 per item and there is one column per item. For example, two items give
// two columns in a group 260 wide.
TRadioGroup *FormCadastroPlano::GrupoDoCampo(const char *nome, const QString &titulo, const QStringList &itens,
                                             const QStringList &valores, const QString &campo, int x, int y)
{
    auto *grupo = new TDBRadioGroup(this, titulo);
    grupo->SetName(QString::fromLatin1(nome));
    grupo->SetItems(itens);
    grupo->SetColumns(int(itens.size()));
    grupo->setGeometry(x, y, 130 * int(itens.size()), 44);
    grupo->SetValues(valores);
    grupo->SetDataSource(fonte_);
    grupo->SetDataField(campo);
    return grupo;
}

// Reads the description column of the current row. It is virtual so that a derived form can name a
// different text in the confirmation.
QString FormCadastroPlano::DescricaoExcluida() const
{
    return fonte_->DataSet()->FieldByName(membro_.campoDescricao)->AsString();
}

void FormCadastroPlano::tbBuscarClick(TObject *)
{
    Pesquisa(membro_.sqlBusca, fonte_, DBEdit1, true);
}

void FormCadastroPlano::tbListagemClick(TObject *)
{
    Listagem(fonte_, membro_.tituloListagem, membro_.sqlListagem);
}

void FormCadastroPlano::tbAjudaClick(TObject *)
{
    ::Application().HelpContext(membro_.ajuda);
}

void FormCadastroPlano::tbSairClick(TObject *)
{
    Close();
}

} // namespace kv
