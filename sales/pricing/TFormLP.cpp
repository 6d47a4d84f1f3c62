/*
 * Price-book maintenance: the fields sit in the base form's group box and are bound to lp through
 * QueryLP, with lookups for state, company and base book. Saving goes through Post. BeforePost
 * validates, draws the key from lp_lpcod_seq and refuses a base-book chain that loops. AfterPost
 * writes the book through GravaLivroPreco, checks the chain again and marks a book that has a base
 * for copying. tbGravarClick runs that copy only after the post has succeeded. Deletion is refused
 * while localities or clients use the book, and the lookup buttons work only in insert or edit
 * state.
 */
#include "sales/pricing/TFormLP.h"

#include "core/CamposCodigo.h"
#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/LivroPreco.h"

#include <utility>

TFormLP *FormLP = nullptr;

namespace {

// A number field that takes digits, one decimal separator and a minus sign.
void aceitaNegativo(TDBEdit *edit)
{
    edit->OnKeyPress = [edit](TObject *, QChar &key) { FiltraValor(key, edit->text(), true, false); };
}

} // namespace

TFormLP::TFormLP(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormLP"));
    SetCaption(QStringLiteral("Manutenção do Livro de Preço"));
    resize(700, 400);
    PanelTitulo->SetCaption(QStringLiteral("LIVRO DE PREÇO [V25.08.11.1]"));

    QWidget *g = GroupBoxCadastro;
    kv::RotuloEm(g, QStringLiteral("Livro"), 120, 20);
    DBEditDes = kv::EditDoCampo(g, &DsLP, "DBEditDes", "lpdes", 120, 38, 400);
    kv::RotuloEm(g, QStringLiteral("UF"), 120, 64);
    DBEditUF = kv::EditDoCampo(g, &DsLP, "DBEditUF", "lpuf", 120, 82, 40);
    bbUF = kv::BotaoBusca(g, "bbUF", 164, 82);
    EditUFDes = kv::CaixaDescricao(g, "EditUFDes", 192, 82, 200);
    kv::RotuloEm(g, QStringLiteral("%Frete"), 400, 64);
    DBEditFrete = kv::EditDoCampo(g, &DsLP, "DBEditFrete", "lppercfrete", 400, 82, 80);
    kv::RotuloEm(g, QStringLiteral("Empresa"), 120, 108);
    DBEditEmp = kv::EditDoCampo(g, &DsLP, "DBEditEmp", "lpempparcod", 120, 126, 70);
    bbEmp = kv::BotaoBusca(g, "bbEmp", 194, 126);
    EditEmpDes = kv::CaixaDescricao(g, "EditEmpDes", 222, 126, 300);
    kv::RotuloEm(g, QStringLiteral("Livro Base"), 120, 152);
    DBEditLPBase = kv::EditDoCampo(g, &DsLP, "DBEditLPBase", "lplpcod", 120, 170, 70);
    bbLPBase = kv::BotaoBusca(g, "bbLPBase", 194, 170);
    EditLPBaseDes = kv::CaixaDescricao(g, "EditLPBaseDes", 222, 170, 220);
    kv::RotuloEm(g, QStringLiteral("%Majoração"), 450, 152);
    DBEditPerc = kv::EditDoCampo(g, &DsLP, "DBEditPerc", "lplpperc", 450, 170, 70);
    kv::RotuloEm(g,
           QStringLiteral("%MAJORAÇÃO: aplica o % de majoração em relação ao livro base para os campos preço futuro "
                          "e preço atual."),
           120, 196, 480);
    kv::RotuloEm(g, QStringLiteral("Aplicar a partir do livro base:"), 120, 218, 200);
    DBCheckMgIdeal = kv::MarcaSimNao(g, &DsLP, "DBCheckMgIdeal", "lpaplicmgideallpbase",
                                     QStringLiteral("Marg.Ideal"), 120, 238, 110);
    DBCheckDesc = kv::MarcaSimNao(g, &DsLP, "DBCheckDesc", "lpaplicdesclpbase", QStringLiteral("%Desconto"), 240,
                                  238, 110);
    DBCheckAum = kv::MarcaSimNao(g, &DsLP, "DBCheckAum", "lpaplicaumlpbase", QStringLiteral("%Aumento"), 360, 238,
                                 110);
    // Freight and increase percentages can be typed as negative numbers.
    aceitaNegativo(DBEditFrete);
    aceitaNegativo(DBEditPerc);

    // The record is loaded by its code through :0. Deletion matches on the code the record had
    // when it was loaded.
    QueryLP.SQL.SetText(QStringLiteral("select * from lp where lpcod = :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from lp where lpcod = :OLD_lpcod"));
    kv::CampoCadastro(QueryLP, QStringLiteral("lpcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryLP, QStringLiteral("lpdes"), ftString, 80, QStringLiteral("Livro"), true);
    kv::CampoCadastro(QueryLP, QStringLiteral("lpuf"), ftString, 2, QStringLiteral("UF"), true);
    kv::CampoCadastro(QueryLP, QStringLiteral("lpempparcod"), ftInteger, 0, QStringLiteral("Empresa"), false);
    kv::CampoCadastro(QueryLP, QStringLiteral("lppercfrete"), ftFloat, 0, QStringLiteral("%Frete"), true);
    kv::CampoCadastro(QueryLP, QStringLiteral("lplpcod"), ftInteger, 0, QStringLiteral("Livro Base"), false);
    kv::CampoCadastro(QueryLP, QStringLiteral("lplpperc"), ftFloat, 0, QStringLiteral("%Majoração"), false);
    kv::CampoCadastro(QueryLP, QStringLiteral("lpaplicmgideallpbase"), ftString, 1, QStringLiteral("Marg.Ideal"),
                      false);
    kv::CampoCadastro(QueryLP, QStringLiteral("lpaplicdesclpbase"), ftString, 1, QStringLiteral("%Desconto"), false);
    kv::CampoCadastro(QueryLP, QStringLiteral("lpaplicaumlpbase"), ftString, 1, QStringLiteral("%Aumento"), false);
    // lppercfin has a field definition but no control on this form.
    kv::CampoCadastro(QueryLP, QStringLiteral("lppercfin"), ftFloat, 0, QStringLiteral("% Maj."), false);

    auto *lookupUF = new TCriadorLookup(
        DBEditUF, {EditUFDes}, bbUF,
        kv::ProvedorFixo(QStringLiteral("Select ufdes from uf where ufsigla = :0"),
                 QStringLiteral("Select ufsigla,ufdes from uf where ufdes like :0 order by ufdes")));
    // The state code is a two-letter abbreviation, so this lookup must accept letters.
    lookupUF->SoDigitos = false;
    new TCriadorLookup(DBEditEmp, {EditEmpDes}, bbEmp,
                       kv::ProvedorFixo(QStringLiteral("select pardes from par join emp on parcod=empparcod where "
                                                       "parcod = :0"),
                                QStringLiteral("select parcod as Código,pardes as Empresa from par join emp on "
                                               "parcod=empparcod where pardes like :0 order by pardes")));
    // The base-book lookup never offers the book itself; its own code is
    // an integer of the record, not typed text.
    new TCriadorLookup(DBEditLPBase, {EditLPBaseDes}, bbLPBase, [this](QObject *, quint8 tipo, QString &sql) {
        // While book 5 is being edited, both statements get "and lpcod <> 5". With the query
        // closed, the code is 0 and the clause excludes nothing in practice. Kind 1 is the
        // description fetched by code, and kind 2 is the search list.
        const QString proprio = QString::number(livroAtual());
        if (tipo == 1)
            sql = QStringLiteral("select lpdes from lp where lpcod = :0       and lpcod <> ") + proprio;
        else if (tipo == 2)
            sql = QStringLiteral("select lpcod as Codigo, lpdes as Descricao from lp where lpdes like :0       "
                                 "and lpcod <> ") +
                  proprio + QStringLiteral(" ") + QStringLiteral("order by lpdes");
    });

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    QueryLP.OnNewRecord = [this](TDataSet *d) { QueryLPNewRecord(d); };
    QueryLP.BeforePost = [this](TDataSet *d) { QueryLPBeforePost(d); };
    QueryLP.AfterPost = [this](TDataSet *d) { QueryLPAfterPost(d); };
    QueryLP.AfterScroll = [this](TDataSet *d) { QueryLPAfterScroll(d); };
    // The base state handling runs first, and then the lookup buttons follow the new state.
    DsLP.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        habilitaLookups();
    };
    tbListagem->SetVisible(false);
    tbAtualizar->SetVisible(false);
    // Called once here so the buttons start disabled before any record is being edited.
    habilitaLookups();
}

TFormLP::~TFormLP() = default;

void TFormLP::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
}

int TFormLP::livroAtual() const
{
    // Returns 0 when the query is closed or has no lpcod field, which is also the code a new
    // record holds before its post.
    const TField *chave = QueryLP.Active() ? QueryLP.FindField(QStringLiteral("lpcod")) : nullptr;
    return chave ? chave->AsInteger() : 0;
}

void TFormLP::habilitaLookups()
{
    const bool editando = DsLP.State() == dsInsert || DsLP.State() == dsEdit;
    for (TBitBtn *b : {bbUF, bbEmp, bbLPBase})
        b->SetEnabled(editando);
}

void TFormLP::QueryLPNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("lpdes")));
    // Code 0 is a placeholder until the post draws a sequence value. Freight starts at zero.
    DataSet->FieldByName(QStringLiteral("lpcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("lppercfrete"))->SetAsInteger(0);
}

void TFormLP::QueryLPBeforePost(TDataSet *DataSet)
{
    ValidaEGeraSQL(&DsLP, QStringLiteral("lp"), QStringLiteral("lpcod"));
    // The chain check below runs after this key step, so it tests the code the record will be
    // saved with.
    kv::ChaveDaSequencia(DataSet, QStringLiteral("lpcod"), QStringLiteral("select nextval ('lp_lpcod_seq')"));
    const int base = DataSet->FieldByName(QStringLiteral("lplpcod"))->AsInteger();
    QString cadeia;
    // The check runs only when a base book is set. When CadeiaLivroBase reports a loop, the chain
    // it filled in is shown and Abort stops the post.
    if (base > 0 && CadeiaLivroBase(DataSet->FieldByName(QStringLiteral("lpcod"))->AsInteger(), base, cadeia)) {
        Mensagem(kv::MensagemLoopLivros(cadeia), 4);
        Abort();
    }
    QueryCadastroBeforePost(DataSet);
}

void TFormLP::QueryLPAfterPost(TDataSet *DataSet)
{
    // Checked again under the book-chain lock, inside the save: another
    // workstation may have linked the chain since the check above.
    const QString cadeia = kv::GravaLivroPreco(&DsLP);
    if (!cadeia.isEmpty()) {
        Mensagem(kv::MensagemLoopLivros(cadeia), 4);
        Abort();
    }
    // Refreshes the state, company and base-book descriptions for the record just written.
    QueryLPAfterScroll(DataSet);
    const int base = DataSet->FieldByName(QStringLiteral("lplpcod"))->AsInteger();
    // A book with a base is marked for copying by its code; 0 means there is nothing to copy.
    // tbGravarClick consumes this value.
    m_copiaPendente = base > 0 ? DataSet->FieldByName(QStringLiteral("lpcod"))->AsInteger() : 0;
}

void TFormLP::QueryLPAfterScroll(TDataSet *DataSet)
{
    QueryCadastroAfterScroll(DataSet);
    PreencheControles(QStringLiteral("select (select ufdes from uf where  ufsigla = lpuf ), (select pardes from par "
                                     "where parcod = lpempparcod ), (select lplp.lpdes from lp as lplp where "
                                     "lplp.lpcod = l.lplpcod ) from lp as l where l.lpcod = :0"),
                      DataSet->FieldByName(QStringLiteral("lpcod"))->Value(), {EditUFDes, EditEmpDes, EditLPBaseDes});
}

void TFormLP::tbGravarClick(TObject *)
{
    // The post writes the book (its handler applies it): a save that does
    // not go through gives it back as typed, a new book with the code its
    // post drew, which the next save writes.
    kv::TelaDigitada digitada(this, {&QueryLP});
    digitada.MantemChave(QueryLP, QStringLiteral("lpcod"));
    // Cleared before the post, so only a post that reaches AfterPost in this save can request a
    // copy.
    m_copiaPendente = 0;
    Aguarde(2);
    // The wait indicator is closed on both paths. A failed post is rethrown, which skips Gravada
    // and the copy.
    try {
        QueryLP.Post();
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
    digitada.Gravada();
    // The book is saved by now; a failing copy of its base reaches the
    // program's handler with the database's message.
    if (const int livro = std::exchange(m_copiaPendente, 0); livro > 0)
        kv::CopiaLivroBase(livro);
}

void TFormLP::tbExcluirClick(TObject *)
{
    // Deletion goes ahead only if neither check finds a row. Each pair is a query with :0 bound to
    // the book's code, plus the message shown when that query finds a use.
    kv::ExcluiSeLivreDe(
        &DsLP, QueryLP.FieldByName(QStringLiteral("lpcod"))->Value(),
        {{QStringLiteral("select loclpcod from loc where loclpcod=:0 limit 1"),
          QStringLiteral("Exclusão Rejeitada. Livro de Preços está sendo utilizado em Localidades!")},
         {QStringLiteral("select cliparcod from cli where clilpcod=:0 limit 1"),
          QStringLiteral("Exclusão Rejeitada. Livro de Preços está sendo utilizado em Clientes!")}},
        QueryLP.FieldByName(QStringLiteral("lpdes"))->AsString(), QStringLiteral("Livro de Preço"));
}

void TFormLP::tbBuscarClick(TObject *)
{
    // Searches books by description and shows the chosen one in the form's data source.
    Pesquisa(QStringLiteral("select lpcod,lpdes from lp where lpdes like :0 order by lpdes"), &DsLP, DBEditDes, true);
}
