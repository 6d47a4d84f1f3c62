/*
 * Maintains gift campaigns: a campaign row (promo), a list of required products (promoi) and a
 * list of bonus products (promob). Each is held in a query with cached updates, so nothing reaches
 * the database until the save. Searching or scrolling QueryPromo reopens both lists for that
 * campaign id. Novo and Alterar put the form in an editing mode that enables the product entries,
 * and products are added to or removed from the caches only. The save stamps the campaign, copies
 * its id onto every list row and applies the three caches in one transaction. Esc while editing
 * drops all three caches.
 */
#include "sales/pricing/TFormBrinde.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/pricing/FiltrosPreco.h"

#include <utility>

TFormBrinde *FormBrinde = nullptr;

namespace {

// Help context opened both by the tbAjuda button and by F1 in FormKeyDown.
const int kAjudaBrinde = 63;

// Describes one product by joining product, segment, brand and sold packaging (uvecom='S'). The
// limit 1 means a product sold in several packagings shows only one of them.
const char *const sqlDescricaoBrinde =
    "Select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as Descrição from pro join seg on "
    "segcod=prosegcod join est on estprocod=procod join uve on estprocod=uveestprocod and "
    "estempparcod=uveestempparcod join sseg on ssegcod=uvessegcod and uvecom='S' join marcas on "
    "marcascod=promarcascod where estprocod=:0 limit 1";

// The sold packagings of the current company's products, by description.
QString sqlBuscaBrinde()
{
    // Used by the search button and by ValidaProduto. :0 is matched with like against the same
    // description, and the company code is appended as a number. Example: CodigoEmpresa 3 ends the
    // text with "estempparcod = 3 order by Descrição", so only packagings stocked by that company
    // appear.
    return QStringLiteral("Select procod as Código,uvessegcod as Embalagem,cast(segdes||' '||marcasdes||' '||ssegdes "
                          "as varchar(254)) as Descrição from pro join seg on segcod=prosegcod join est on "
                          "estprocod=procod join uve on estprocod=uveestprocod and estempparcod=uveestempparcod join "
                          "sseg on ssegcod=uvessegcod and uvecom='S' join marcas on marcascod=promarcascod where "
                          "(segdes||' '||marcasdes||' '||ssegdes) like :0 and estempparcod = ") +
           QString::number(CodigoEmpresa) + QStringLiteral(" order by Descrição");
}

// Campaign and product columns of each list.
struct ColunasLista {
    const char *campanha, *produto;
};

ColunasLista colunasDe(const TFormBrinde &form, const TQuery &lista)
{
    // Chosen by the query's address, not its name: QueryPromoi gives the promoi_ columns, and any
    // other query gives the promob_ ones. Every caller here passes QueryPromoi or QueryPromob.
    return &lista == &form.QueryPromoi ? ColunasLista{"promoi_promo_id", "promoi_procod"}
                                       : ColunasLista{"promob_promo_id", "promob_procod"};
}

// Every entry edit is 22 pixels high; only its position and width vary.
TEdit *editBrinde(QWidget *pai, const QString &nome, int x, int y, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->SetBounds(x, y, largura, 22);
    return e;
}

} // namespace

TFormBrinde::TFormBrinde(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormBrinde"));
    SetCaption(QStringLiteral("Manutenção de Campanhas"));
    SetKeyPreview(true);
    resize(820, 600);
    // The rights read here later decide whether tbAlterar and tbExcluir can be enabled after a
    // search or a save.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbListagem, "tbListagem"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               53, 36);
    PanelTitulo = new TPanel(this, QStringLiteral("Brindes"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(30);
    PanelCodigo = new TPanel(this, QStringLiteral(" Código => "));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(24);

    const struct {
        TQuery *consulta;
        TDataSource *fonte;
        const char *nome, *sql, *tabela, *chave;
    } consultas[] = {
        {&QueryPromo, &Dspromo, "QueryPromo", "select * from promo where promo_id=:0", "promo", "promo_id"},
        {&QueryPromoi, &DsPromoi, "QueryPromoi", "select * from promoi where promoi_promo_id=:0", "promoi",
         "promoi_promo_id;promoi_procod"},
        {&QueryPromob, &DsPromob, "QueryPromob", "select * from promob where promob_promo_id=:0", "promob",
         "promob_promo_id;promob_procod"},
    };
    // All three queries get the same setup. A list row is keyed by campaign and product, matching
    // the one row per product that AdicionaProduto keeps.
    for (const auto &c : consultas) {
        c.consulta->SetName(QString::fromLatin1(c.nome));
        c.consulta->SetDatabase(vuzov);
        c.consulta->SQL.SetText(QString::fromLatin1(c.sql));
        // Written only by the save, all three together.
        c.consulta->SetCachedUpdates(true);
        c.consulta->SetTableName(QString::fromLatin1(c.tabela));
        c.consulta->SetKeyFieldNames(QString::fromLatin1(c.chave));
        c.fonte->SetDataSet(c.consulta);
    }
    // With AutoEdit off, typing in the bound edits does not start an edit of QueryPromo; only Novo
    // (Insert) and Alterar (Edit) do.
    Dspromo.AutoEdit = false;
    // "descricao" is a calculated field, not stored. descreveProduto fills it on each row
    // calculation, so the grids show it without any such column in promoi or promob.
    QueryPromoi.AddField(QStringLiteral("descricao"), ftString, fkCalculated, 254);
    QueryPromob.AddField(QStringLiteral("descricao"), ftString, fkCalculated, 254);
    QueryPromoi.OnCalcFields = [this](TDataSet *d) { descreveProduto(d, "promoi_procod"); };
    QueryPromob.OnCalcFields = [this](TDataSet *d) { descreveProduto(d, "promob_procod"); };
    // Every scroll of the campaign query reloads both lists and the date pickers. The destructor
    // clears this handler.
    QueryPromo.AfterScroll = [this](TDataSet *d) { QueryPromoAfterScroll(d); };

    auto *dados = new TPanel(this);
    dados->SetName(QStringLiteral("PanelDados"));
    dados->SetAlign(alClient);
    kv::RotuloEm(dados, QStringLiteral("Descrição"), 8, 4);
    DBEditDes = kv::EditDoCampo(dados, &Dspromo, "DBEditDes", "promo_des", 8, 22, 500);
    kv::RotuloEm(dados, QStringLiteral("Data Início"), 8, 50);
    DTIni = new TDateTimePicker(dados);
    DTIni->SetName(QStringLiteral("DTIni"));
    DTIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTIni->SetBounds(8, 68, 110, 22);
    kv::RotuloEm(dados, QStringLiteral("Data Fim"), 130, 50);
    DTFim = new TDateTimePicker(dados);
    DTFim->SetName(QStringLiteral("DTFim"));
    DTFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTFim->SetBounds(130, 68, 110, 22);
    kv::RotuloEm(dados, QStringLiteral("Qtde Devida"), 260, 50);
    DBEditQtdeV = kv::EditDoCampo(dados, &Dspromo, "DBEditQtdeV", "promo_qtdev", 260, 68, 100);
    kv::RotuloEm(dados, QStringLiteral("Qtde Bonificada"), 380, 50);
    DBEditQtdeB = kv::EditDoCampo(dados, &Dspromo, "DBEditQtdeB", "promo_qtdeb", 380, 68, 100);

    const struct {
        EntradaProduto TFormBrinde::*entrada;
        TDBGrid *TFormBrinde::*grade;
        TDataSource *fonte;
        const char *sufixo, *titulo;
        int x;
    } listas[] = {
        {&TFormBrinde::Devido, &TFormBrinde::DBGridDevidos, &DsPromoi, "I", "Produtos Devidos", 8},
        {&TFormBrinde::Bonificado, &TFormBrinde::DBGridBonificados, &DsPromob, "B", "Produtos Bonificados", 410},
    };
    for (const auto &l : listas) {
        const QString sufixo = QString::fromLatin1(l.sufixo);
        // The pointer-to-member lets one loop build both Devido/DBGridDevidos and
        // Bonificado/DBGridBonificados. e refers to the form's own member, so the lambdas below
        // that capture it stay valid for the form's lifetime.
        EntradaProduto &e = this->*l.entrada;
        kv::RotuloEm(dados, QString::fromUtf8(l.titulo), l.x, 100);
        e.codigo = editBrinde(dados, QStringLiteral("EditProCod") + sufixo, l.x, 118, 80);
        e.botao = new TBitBtn(dados);
        e.botao->SetName(QStringLiteral("bbPro") + sufixo);
        e.botao->SetBounds(l.x + 84, 118, 24, 22);
        e.descricao = editBrinde(dados, QStringLiteral("EditProDes") + sufixo, l.x + 112, 118, 280);
        e.descricao->SetReadOnly(true);
        // The packaging edit sits hidden at the code field's position. It only receives the
        // packaging picked by the search, and ValidaProduto clears it whenever the code changes.
        e.embalagem = editBrinde(dados, QStringLiteral("EditUve") + sufixo, l.x, 118, 10);
        e.embalagem->setVisible(false);
        TDBGrid *grade = new TDBGrid(dados);
        this->*l.grade = grade;
        grade->SetName(QStringLiteral("DBGrid") + sufixo);
        grade->SetReadOnly(true);
        grade->SetDataSource(l.fonte);
        grade->SetBounds(l.x, 146, 392, 360);
        // The data source tells which list is being built: true for the required list, whose grid
        // and entry then use the promoi columns and QueryPromoi.
        const bool devidos = l.fonte == &DsPromoi;
        kv::AdicionaColunas(grade, {{devidos ? "promoi_procod" : "promob_procod", "Cod.", 60},
                                    {"descricao", "Descrição", 240},
                                    {devidos ? "promoi_promo_id" : "promob_promo_id", "Promoção", 60}});
        // Records the code as it was on entering. ValidaProduto skips the lookup if the text is
        // the same on exit. A successful search updates the record too, so the exit after a search
        // does not look the product up again.
        e.codigo->OnEnter = [this, &e](TObject *) { m_codigoNaEntrada = e.codigo->Text(); };
        e.codigo->OnExit = [this, &e](TObject *) { ValidaProduto(e); };
        e.botao->OnClick = [this, &e](TObject *) {
            if (Localiza(nullptr, {e.codigo, e.embalagem}, {e.descricao}, sqlBuscaBrinde(), false, true, true))
                m_codigoNaEntrada = e.codigo->Text();
        };
        // The double click only acts while editing; ListaDblClick checks that.
        grade->OnDblClick = [this, &e, devidos](TObject *) { ListaDblClick(e, devidos ? QueryPromoi : QueryPromob); };
    }

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    // Enter in a product code field adds the product to its list instead
    // of moving on.
    OnKeyPress = [this](TObject *s, QChar &k) {
        if (k == QLatin1Char('\r'))
            for (auto [entrada, lista] : {std::pair{&Devido, &QueryPromoi}, std::pair{&Bonificado, &QueryPromob}})
                if (entrada->codigo->hasFocus()) {
                    // The key is emptied so TeclaPressionada never sees this Enter. Validation
                    // runs first so that a code typed without leaving the field is looked up
                    // before AdicionaProduto reads it. Example: Enter in Devido's code field adds
                    // the product to QueryPromoi.
                    k = QChar();
                    ValidaProduto(*entrada);
                    AdicionaProduto(*entrada, *lista);
                    return;
                }
        TeclaPressionada(s, k);
    };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnPaint = [](TObject *) { TrazMensagemFrente(nullptr); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjudaBrinde); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormBrinde::~TFormBrinde()
{
    // Cleared so that no later scroll of QueryPromo calls back into this form while it is being
    // destroyed.
    QueryPromo.AfterScroll = nullptr;
    // The global is reset only when it points at this instance.
    if (FormBrinde == this)
        FormBrinde = nullptr;
}

bool TFormBrinde::editando() const
{
    // Both Inclusao and Alteracao count as editing.
    return m_modo != Modo::Consulta;
}

void TFormBrinde::FormShow(TObject *)
{
    // After IniciaForm, the buttons that need a loaded campaign are turned off and the product
    // entries are locked until Novo, Alterar or a search.
    IniciaForm(this, &Dspromo);
    tbAlterar->SetEnabled(false);
    tbGravar->SetEnabled(false);
    tbExcluir->SetEnabled(false);
    habilitaEntradas(false);
}

void TFormBrinde::habilitaEntradas(bool habilitar)
{
    for (EntradaProduto *e : {&Devido, &Bonificado}) {
        e->codigo->SetEnabled(habilitar);
        e->botao->SetEnabled(habilitar);
    }
}

void TFormBrinde::abreListas(int campanha)
{
    // Each list is closed first so that reopening uses the new parameter, the campaign id.
    // Example: campaign 12 reopens promoi and promob with :0 = 12, while tbNovoClick opens them
    // for id 0.
    for (TQuery *lista : {&QueryPromoi, &QueryPromob}) {
        lista->Close();
        lista->Params[0].SetAsInteger(campanha);
        AbreTabela(lista);
    }
}

void TFormBrinde::descreveProduto(TDataSet *lista, const char *campo)
{
    // Runs on every calculation of every row, so each row costs one database query. A null product
    // gets an empty description without querying.
    const TField *produto = lista->FieldByName(QString::fromLatin1(campo));
    lista->FieldByName(QStringLiteral("descricao"))
        ->SetAsString(produto->IsNull() ? QString()
                                        : RetornaValor(QString::fromUtf8(sqlDescricaoBrinde), produto->AsInteger())
                                              .toString());
}

void TFormBrinde::QueryPromoAfterScroll(TDataSet *)
{
    if (!QueryPromo.Active())
        return;
    abreListas(QueryPromo.FieldByName(QStringLiteral("promo_id"))->AsInteger());
    MostraCodigo(this, &QueryPromo);
    const TField *inicio = QueryPromo.FieldByName(QStringLiteral("promo_dini"));
    const TField *fim = QueryPromo.FieldByName(QStringLiteral("promo_dfim"));
    // A null date leaves the picker showing its previous date, for example the date of the
    // campaign shown before.
    if (!inicio->IsNull())
        DTIni->SetDate(inicio->AsDate());
    if (!fim->IsNull())
        DTFim->SetDate(fim->AsDate());
    if (DBEditDes->isVisible() && DBEditDes->isEnabled())
        DBEditDes->SetFocus();
}

void TFormBrinde::tbNovoClick(TObject *)
{
    // Reopens QueryPromo with id 0 before inserting, and opens the lists for campaign 0. New list
    // rows take the inserted row's promo_id until tbGravarClick writes the final code into every
    // list row.
    QueryPromo.Close();
    QueryPromo.Params[0].SetAsInteger(0);
    AbreTabela(&QueryPromo);
    QueryPromo.Insert();
    QueryPromo.FieldByName(QStringLiteral("promo_des"))->SetAsString(QString());
    abreListas(0);
    m_modo = Modo::Inclusao;
    habilitaEntradas(true);
    tbGravar->SetEnabled(true);
    tbAlterar->SetEnabled(false);
    tbExcluir->SetEnabled(false);
    DBEditDes->SetFocus();
}

void TFormBrinde::tbAlterarClick(TObject *)
{
    // Without a loaded campaign there is nothing to edit.
    if (!QueryPromo.Active() || QueryPromo.IsEmpty())
        return;
    QueryPromo.Edit();
    m_modo = Modo::Alteracao;
    habilitaEntradas(true);
    tbGravar->SetEnabled(true);
    tbAlterar->SetEnabled(false);
    tbExcluir->SetEnabled(false);
}

void TFormBrinde::tbBuscarClick(TObject *)
{
    // Searching is blocked while editing, so the cached changes of the campaign being edited are
    // not replaced by another campaign's data.
    if (editando())
        return;
    if (Pesquisa(QStringLiteral("select promo_id,promo_des from promo where promo_des like :0 order by promo_des"),
                 &Dspromo, DBEditDes, true)) {
        // Only a successful search enables these buttons, and only as far as the user's rights
        // allow.
        tbAlterar->SetEnabled(PodeAlterar);
        tbExcluir->SetEnabled(PodeExcluir);
    }
}

void TFormBrinde::tbListagemClick(TObject *)
{
    Listagem(&Dspromo, QStringLiteral("Promocao"), QStringLiteral("select promo_id,promo_des from promo order by promo_des"));
}

void TFormBrinde::fechaTudo()
{
    // Closes all three queries and discards the loaded campaign. Only the code edits are cleared;
    // the descriptions keep their text.
    QueryPromo.Close();
    QueryPromoi.Close();
    QueryPromob.Close();
    Devido.codigo->Clear();
    Bonificado.codigo->Clear();
    PanelCodigo->SetCaption(QStringLiteral(" Código => "));
    tbAlterar->SetEnabled(false);
    tbExcluir->SetEnabled(false);
}

void TFormBrinde::tbExcluirClick(TObject *)
{
    if (editando() || !QueryPromo.Active() || QueryPromo.IsEmpty())
        return;
    // Any answer other than confirmation still reaches fechaTudo below, so the form is emptied
    // even when the user declines.
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esse Promoção?"), 1) == 6) {
        // The id is read before Delete, while the row still exists.
        const int campanha = QueryPromo.FieldByName(QStringLiteral("promo_id"))->AsInteger();
        // The campaign is deleted in QueryPromo, and ExcluiComDependentes gets the delete
        // statements for both lists with the same id.
        QueryPromo.Delete();
        // Both lists and the campaign go together, or none of them.
        kv::ExcluiComDependentes(this, QueryPromo,
                                 {QStringLiteral("delete from promoi where promoi_promo_id=:0 "),
                                  QStringLiteral("delete from promob where promob_promo_id=:0 ")},
                                 campanha);
    }
    fechaTudo();
}

void TFormBrinde::ValidaProduto(EntradaProduto &e)
{
    // The code is unchanged since entry, the last search or the last validation, so moving through
    // the field does not repeat the lookup.
    if (e.codigo->Text() == m_codigoNaEntrada)
        return;
    // A packaging chosen for another code is not this one's.
    e.embalagem->Clear();
    // A blank code only clears the description.
    if (e.codigo->Text().trimmed().isEmpty()) {
        e.descricao->Clear();
    } else {
        ValidaProdutoEmbalagem(e.codigo, e.embalagem, nullptr, sqlBuscaBrinde(), {e.descricao});
    }
    // Recorded after the lookup, which may rewrite the code, so the next exit compares against the
    // final text.
    m_codigoNaEntrada = e.codigo->Text();
}

void TFormBrinde::AdicionaProduto(EntradaProduto &e, TQuery &lista)
{
    // This check comes before the mode check, so the message appears even outside editing, where
    // nothing else happens.
    if (e.codigo->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o produto."), 4);
        e.codigo->SetFocus();
        return;
    }
    if (!editando())
        return;
    const ColunasLista colunas = colunasDe(*this, lista);
    // QString::toInt returns 0 for text that is not a number, so such a code is stored as product
    // 0.
    const int produto = e.codigo->Text().trimmed().toInt();
    // One row per product in a list.
    if (lista.Locate(QString::fromLatin1(colunas.produto), produto))
        lista.Edit();
    else
        lista.Append();
    // Example: adding product 7 twice edits the existing row instead of appending a second one.
    // The campaign column is written in both cases.
    lista.FieldByName(QString::fromLatin1(colunas.produto))->SetAsInteger(produto);
    lista.FieldByName(QString::fromLatin1(colunas.campanha))
        ->SetAsInteger(QueryPromo.FieldByName(QStringLiteral("promo_id"))->AsInteger());
    // Posts only into the cache; nothing reaches the database until tbGravarClick.
    lista.Post();
    // Clears both entries, not only the one used, and the recorded code, so the next exit
    // validates whatever is typed.
    for (EntradaProduto *entrada : {&Devido, &Bonificado}) {
        entrada->codigo->Clear();
        entrada->descricao->Clear();
        entrada->embalagem->Clear();
    }
    m_codigoNaEntrada.clear();
    e.codigo->SetFocus();
}

void TFormBrinde::ListaDblClick(EntradaProduto &e, TQuery &lista)
{
    // Outside editing, or on a closed or empty list, a double click does nothing.
    if (!editando() || !lista.Active() || lista.IsEmpty())
        return;
    const ColunasLista colunas = colunasDe(*this, lista);
    const QString produto = lista.FieldByName(QString::fromLatin1(colunas.produto))->AsString();
    // The answer string decides the action. mrAlterar loads the row into the entry for correction,
    // and adding it again edits this same row. mrExcluir deletes the row from the cache. Any other
    // answer only copies the code into the entry.
    const QString resposta = RegistroExistente();
    if (resposta == QStringLiteral("mrAlterar")) {
        e.codigo->SetText(produto);
        e.descricao->SetText(lista.FieldByName(QStringLiteral("descricao"))->AsString());
        // Recorded so that leaving the field unchanged skips the lookup.
        m_codigoNaEntrada = produto;
        e.codigo->SetFocus();
    } else if (resposta == QStringLiteral("mrExcluir")) {
        lista.Delete();
    } else {
        e.codigo->SetText(produto);
    }
}

void TFormBrinde::tbGravarClick(TObject *)
{
    if (!editando())
        return;
    // Looked up by the trimmed description. Only a new campaign is rejected on it below.
    const bool existe =
        ExisteRegistro(QStringLiteral("select * from camp where campdes=:0 "), DBEditDes->Text().trimmed());
    // Both lists need at least one row. The first empty list gets the message and the focus, and
    // nothing is saved.
    if (QueryPromoi.IsEmpty()) {
        Mensagem(QStringLiteral("Insira os produtos Requeridos"), 8);
        Devido.codigo->SetFocus();
        return;
    }
    if (QueryPromob.IsEmpty()) {
        Mensagem(QStringLiteral("Insira os produtos Requeridos"), 8);
        Bonificado.codigo->SetFocus();
        return;
    }
    const bool nova = m_modo == Modo::Inclusao;
    if (nova && existe) {
        Mensagem(QStringLiteral("Ja existe uma Promoção com esse nome por favor insira outo nome"), 8);
        return;
    }
    // A save that does not go through gives the campaign and its lists back
    // as typed: a new one still new, with the code the attempt drew.
    kv::TelaDigitada digitada(this, {&QueryPromo, &QueryPromoi, &QueryPromob});
    digitada.MantemChave(QueryPromo, QStringLiteral("promo_id"));
    TField *codigo = QueryPromo.FieldByName(QStringLiteral("promo_id"));
    // Only a new campaign without a code draws one. A retry after a failed save keeps the code
    // drawn before, which MantemChave preserves.
    if (nova && (codigo->IsNull() || codigo->AsInteger() == 0))
        codigo->SetAsInteger(RetornaValor(QStringLiteral("select nextval ('seq_promo')")).toInt());
    // Every attempt at a new campaign stamps its registration day: the code
    // a failed attempt drew stays, its day went back with the rest.
    if (nova)
        QueryPromo.FieldByName(QStringLiteral("promo_dcad"))
            ->SetAsDate(RetornaValor(QStringLiteral("select cast(now() as date) ")).toDate());
    // The user and both dates are written on every save, whether new or edited.
    QueryPromo.FieldByName(QStringLiteral("promo_funparcod"))->SetAsInteger(CodigoUsuario);
    QueryPromo.FieldByName(QStringLiteral("promo_dini"))->SetAsDate(DTIni->Date());
    QueryPromo.FieldByName(QStringLiteral("promo_dfim"))->SetAsDate(DTFim->Date());
    // Posts into the cache, so the campaign row leaves its edit state before the list rows are
    // walked.
    QueryPromo.Post();
    MostraCodigo(this, &QueryPromo);
    // Example: a new campaign drew 57, so every list row carrying another id is set to 57. Rows
    // already holding 57 are left alone, so an edited campaign's rows usually stay untouched.
    const int campanha = codigo->AsInteger();
    for (TQuery *lista : {&QueryPromoi, &QueryPromob}) {
        TField *campo = lista->FieldByName(QString::fromLatin1(colunasDe(*this, *lista).campanha));
        for (lista->First(); !lista->Eof(); lista->Next())
            if (campo->AsInteger() != campanha) {
                lista->Edit();
                campo->SetAsInteger(campanha);
                lista->Post();
            }
    }
    // The campaign and both lists, in this order, all or nothing.
    TControleTransacao::IniciarTransacao(this);
    try {
        QueryPromo.ApplyUpdates();
        QueryPromoi.ApplyUpdates();
        QueryPromob.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The caches are cleared only after the commit, so a failure keeps their changes pending for
    // another attempt.
    QueryPromo.CommitUpdates();
    QueryPromoi.CommitUpdates();
    QueryPromob.CommitUpdates();
    // Marks the save as done, so digitada does not put the screen back.
    digitada.Gravada();
    m_modo = Modo::Consulta;
    habilitaEntradas(false);
    tbGravar->SetEnabled(false);
    tbAlterar->SetEnabled(PodeAlterar);
    tbExcluir->SetEnabled(PodeExcluir);
}

void TFormBrinde::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // F1 opens the same help as tbAjuda.
    if (Key == VK_F1) {
        Application().HelpContext(kAjudaBrinde);
        return;
    }
    if (Key != VK_ESCAPE)
        return;
    // Esc is consumed here whatever happens next.
    Key = 0;
    if (!editando()) {
        Close();
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != 6)
        return;
    // Read before the mode is reset.
    const bool nova = m_modo == Modo::Inclusao;
    m_modo = Modo::Consulta;
    // Cancel drops the pending insert or edit of the campaign row. CancelUpdates drops every
    // cached change of the three queries, including list rows added or deleted.
    QueryPromo.Cancel();
    QueryPromo.CancelUpdates();
    QueryPromoi.CancelUpdates();
    QueryPromob.CancelUpdates();
    habilitaEntradas(false);
    tbGravar->SetEnabled(false);
    // A cancelled new campaign, or an empty query, leaves nothing to show, so the form is emptied.
    // Otherwise AfterScroll reloads the stored campaign's lists and dates.
    if (nova || QueryPromo.IsEmpty()) {
        fechaTudo();
        return;
    }
    QueryPromoAfterScroll(&QueryPromo);
    tbAlterar->SetEnabled(PodeAlterar);
    tbExcluir->SetEnabled(PodeExcluir);
}

void TFormBrinde::FormClose(TObject *, TCloseAction &Action)
{
    // The save offered on closing needs both lists still open.
    FechaForm(this, &QueryPromo);
    QueryPromoi.Close();
    QueryPromob.Close();
    // caFree frees the form after closing, and its destructor then resets FormBrinde.
    Action = caFree;
}
