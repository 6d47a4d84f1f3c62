/*
 * Builds the common frame of small CRUD registers: a code panel, a field panel (Painel) that fills
 * the form, and toolbar handlers that hand new, alter and save to the controller. Deletion, search
 * and listing run over the module's data source and the subclass's Textos. A subclass supplies
 * CriarModulo. CriarDataSource then creates the module and binds every still-unbound data-aware
 * edit to it, so edits created before it runs are bound. GravaEmTransacao puts extra writes and
 * the record's save in one form-owned transaction and gives the screen back as typed on a refusal.
 */
#include "registers/FormCadastroCRUD.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/TControleTransacao.h"
#include "core/TelaDigitada.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ModuloCadastroSimples.h"
#include "registers/RotinasCadastros.h"

namespace kv {

FormCadastroCRUD::FormCadastroCRUD(QWidget *parent) : TFormCRUD(parent)
{
    resize(600, 260);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(24);
    Painel = new TPanel(this);
    Painel->SetName(QStringLiteral("Painel"));
    // Painel fills the client area until CriaPaginas moves it into a tab.
    Painel->SetAlign(alClient);

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
}

FormCadastroCRUD::~FormCadastroCRUD() = default;

TDataSource *FormCadastroCRUD::CriarDataSource()
{
    // Modulo is set here; the delete, search and listing handlers dereference it, so they depend
    // on this having run.
    Modulo = CriarModulo();
    // findChildren searches recursively, so edits inside tabs count too. Edits that already have a
    // source keep it.
    for (TDBEdit *edit : findChildren<TDBEdit *>())
        if (!edit->DataSource())
            edit->SetDataSource(&Modulo->Ds);
    return &Modulo->Ds;
}

TPanel *FormCadastroCRUD::CriaTitulo(const QString &banner)
{
    auto *titulo = new TPanel(this, banner);
    titulo->SetName(QStringLiteral("PanelTitulo"));
    titulo->SetAlign(alTop);
    titulo->SetHeight(28);
    return titulo;
}

TPageControl *FormCadastroCRUD::CriaPaginas(const char *nomeAba, const QString &titulo, TTabSheet *&aba)
{
    auto *paginas = new TPageControl(this);
    paginas->SetName(QStringLiteral("PageControl1"));
    Painel->SetAlign(alNone);
    paginas->SetAlign(alClient);
    // The first tab goes back to the caller through `aba` so it can add controls or tabs beside
    // it.
    aba = new TTabSheet(paginas, titulo);
    aba->SetName(QString::fromLatin1(nomeAba));
    // Moved into the tab, which hides it until shown again.
    Painel->setParent(aba);
    Painel->SetAlign(alClient);
    Painel->setVisible(true);
    return paginas;
}

TDBEdit *FormCadastroCRUD::EditRotulado(const QString &campo, int x, int y, int largura, const QString &rotulo)
{
    auto *label = new TLabel(Painel, rotulo);
    label->SetBounds(x, y, largura, 16);
    // The label takes 16 pixels at y and the edit starts at y+18, below it. The edit gets no
    // source here; if it still has none when CriarDataSource runs, it is bound to the module's
    // source there.
    return kv::EditDoCampo(Painel, nullptr, "", campo.toLatin1().constData(), x, y + 18, largura);
}

TEdit *FormCadastroCRUD::EditDescricao(const char *nome, int x, int y, int largura)
{
    auto *e = new TEdit(Painel);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(true);
    return e;
}

TBitBtn *FormCadastroCRUD::BotaoLista(const char *nome, const char *dica, int x, int y)
{
    auto *b = new TBitBtn(Painel);
    b->SetName(QString::fromLatin1(nome));
    b->SetHint(QString::fromUtf8(dica));
    b->SetBounds(x, y, 24, 22);
    return b;
}

void FormCadastroCRUD::tbNovoClick(TObject *)
{
    Controle()->Novo();
}

void FormCadastroCRUD::tbAlterarClick(TObject *)
{
    Controle()->Alterar();
}

void FormCadastroCRUD::tbGravarClick(TObject *)
{
    // EAbort passes through without a message. Any other Exception is shown at level 4 and goes no
    // further.
    try {
        Controle()->Gravar();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        // The refusal leaves the record as typed for the user to correct.
        Mensagem(e.Message(), 4);
    }
}

void FormCadastroCRUD::GravaEmTransacao(const std::function<void()> &antes, const std::function<void()> &depois)
{
    // What `depois` writes after the record is part of the save: its
    // failure too gives the screen back as typed.
    kv::TelaDigitada digitada(this, {Controle()->DataSet()});
    TControleTransacao::IniciarTransacao(this);
    try {
        // An empty function is skipped, so the plain save calls this with no arguments.
        if (antes)
            antes();
        Controle()->Gravar();
        if (depois)
            depois();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const EAbort &) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    } catch (const Exception &e) {
        TControleTransacao::DesfazerTransacao(this);
        // The restore comes after the rollback, so the restored values are not undone by it.
        digitada.Restaura();
        Mensagem(e.Message(), 4);
        return;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // Updates are committed only after the transaction is confirmed. Every failure path returns or
    // throws before this, so the row stays pending and can be saved again.
    Controle()->DataSet()->CommitUpdates();
    digitada.Gravada();
}

void FormCadastroCRUD::tbExcluirClick(TObject *)
{
    // The description column is optional; without it the confirmation gets an empty name.
    TField *descricao = Modulo->Q.FindField(Textos.campoDescricao);
    ExcluirComConfirmacao(&Modulo->Ds, descricao ? descricao->AsString() : QString(), Textos.entidade);
}

void FormCadastroCRUD::tbBuscarClick(TObject *)
{
    // FocoBusca may be null.
    Pesquisa(Textos.sqlBusca, &Modulo->Ds, FocoBusca, true);
}

void FormCadastroCRUD::tbListagemClick(TObject *)
{
    Listagem(&Modulo->Ds, Textos.tituloListagem, Textos.sqlListagem);
}

} // namespace kv
