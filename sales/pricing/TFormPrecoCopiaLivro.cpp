/*
 * Lets the user choose a base price book, by typing its code or searching, and mark any of the
 * other books as targets. The code edit drives the screen: once it validates or a search returns,
 * AbreLivrosAlvo reopens QueryLP with the base as its parameter, so the base is never offered as a
 * target. The marks exist only in the query's cached rows and are never applied to the database
 * here. bbCopiarClick turns the marked codes into LivrosAlvo, sets LivroBase and Aceito, and
 * closes. Escape either closes the form or, once a list is loaded, can cancel the marks and close
 * only the query.
 */
#include "sales/pricing/TFormPrecoCopiaLivro.h"

#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <Qt>

namespace {

// sqlPorCodigo fills the description for a typed code; sqlBusca feeds the search list, filtered by
// a like pattern and listed with the highest code first.
const char *const sqlPorCodigo = "select lpdes from lp where lpcod=:0";
const char *const sqlBusca = "select lpcod as Código,        cast(lpdes as varchar(100)) as Descrição from lp where "
                             "lpdes like :0 order by lpcod desc ";

} // namespace

TFormPrecoCopiaLivro::TFormPrecoCopiaLivro(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormPrecoCopiaLivro"));
    SetCaption(QStringLiteral("Copiar Precificação [13.10.25.1]"));
    // Key preview sends F1 and Escape to FormKeyDown before the focused control sees them.
    SetKeyPreview(true);
    resize(560, 460);

    auto *rotulo = new TLabel(this, QStringLiteral("Livro  Base"));
    rotulo->SetBounds(8, 12, 80, 16);
    EditLPCod = new TEdit(this);
    EditLPCod->SetName(QStringLiteral("EditLPCod"));
    EditLPCod->SetMaxLength(3);
    EditLPCod->SetBounds(90, 8, 50, 22);
    bbLP = new TBitBtn(this);
    bbLP->SetName(QStringLiteral("bbLP"));
    bbLP->SetBounds(144, 8, 24, 22);
    EditLPDes = new TEdit(this);
    EditLPDes->SetName(QStringLiteral("EditLPDes"));
    EditLPDes->SetReadOnly(true);
    EditLPDes->SetBounds(172, 8, 370, 22);
    auto *alvos = new TLabel(this, QStringLiteral("Copiar para - Livros Alvo"));
    alvos->SetBounds(8, 40, 200, 16);
    lbQtdeProd = new TLabel(this, QString());
    lbQtdeProd->SetName(QStringLiteral("lbQtdeProd"));
    lbQtdeProd->SetBounds(260, 40, 280, 16);

    QueryLP.SetName(QStringLiteral("QueryLP"));
    QueryLP.SetDatabase(vuzov);
    // With cached updates, each mark is posted only to the query's cache; CancelUpdates on Escape
    // discards the marks, and nothing reaches table lp.
    QueryLP.SetCachedUpdates(true);
    // The check column is a one-character literal blank, so every fetched row starts unmarked and
    // can later hold "X"; :0 is the base book, which the where clause leaves out.
    QueryLP.SQL.SetText(QStringLiteral("select cast(' ' as varchar(1)) as check, lpcod,lpdes from lp where lpcod <> "
                                       ":0 order by lpcod"));
    DsLP.SetDataSet(&QueryLP);
    DBGridLP = new TDBGrid(this);
    DBGridLP->SetName(QStringLiteral("DBGridLP"));
    DBGridLP->SetReadOnly(true);
    DBGridLP->SetDataSource(&DsLP);
    DBGridLP->SetBounds(8, 60, 540, 340);
    bbCopiar = new TBitBtn(this);
    bbCopiar->SetName(QStringLiteral("bbCopiar"));
    bbCopiar->SetCaption(QStringLiteral("&Copiar"));
    bbCopiar->SetBounds(8, 410, 120, 30);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    EditLPCod->OnKeyPress = [](TObject *, QChar &key) { SoNumero(key); };
    // The code is remembered on entry so OnChange clears the description only once the text really
    // differs, and a stale description never sits beside a new code.
    EditLPCod->OnEnter = [this](TObject *) { m_codigoEntrada = EditLPCod->Text(); };
    EditLPCod->OnChange = [this](TObject *) {
        if (EditLPCod->Text() != m_codigoEntrada)
            EditLPDes->Clear();
    };
    EditLPCod->OnExit = [this](TObject *s) { EditLPCodExit(s); };
    bbLP->OnClick = [this](TObject *s) { bbLPClick(s); };
    DBGridLP->OnDblClick = [this](TObject *s) { DBGridLPDblClick(s); };
    DBGridLP->OnTitleClick = [this](TColumn *c) { DBGridLPTitleClick(c); };
    bbCopiar->OnClick = [this](TObject *s) { bbCopiarClick(s); };
}

TFormPrecoCopiaLivro::~TFormPrecoCopiaLivro() = default;

void TFormPrecoCopiaLivro::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
    EditLPCod->SetFocus();
}

void TFormPrecoCopiaLivro::AbreLivrosAlvo(int base)
{
    // The query is closed before the parameter is set so the reopen fetches the rows for the new
    // base; the refetched rows come back with blank marks.
    QueryLP.Close();
    QueryLP.Params[0].SetValue(base);
    QueryLP.Open();
    // Columns are created only on the first open; later opens reuse them.
    if (DBGridLP->ColumnCount() == 0) {
        DBGridLP->AddColumn(QStringLiteral("check"))->Title()->SetCaption(QStringLiteral(" "));
        DBGridLP->AddColumn(QStringLiteral("lpcod"))->Title()->SetCaption(QStringLiteral("Código"));
        TColumn *des = DBGridLP->AddColumn(QStringLiteral("lpdes"));
        des->Title()->SetCaption(QStringLiteral("Descrição"));
        des->SetWidth(400);
    }
}

void TFormPrecoCopiaLivro::EditLPCodExit(TObject *)
{
    // Only a code that validates reopens the target list; a failing code leaves the previous list
    // and its marks in place.
    if (ValidaCodigo(nullptr, EditLPCod, {EditLPDes}, QString::fromLatin1(sqlPorCodigo),
                     QString::fromUtf8(sqlBusca), bbLP, true, false))
        AbreLivrosAlvo(EditLPCod->Text().trimmed().toInt());
}

void TFormPrecoCopiaLivro::bbLPClick(TObject *)
{
    if (Localiza(nullptr, {EditLPCod}, {EditLPDes}, QString::fromUtf8(sqlBusca), false, true, false))
        AbreLivrosAlvo(EditLPCod->Text().trimmed().toInt());
}

void TFormPrecoCopiaLivro::MarcaLivro()
{
    // With no list or no rows this does nothing, so Edit is never called on an empty dataset.
    if (!QueryLP.Active() || QueryLP.IsEmpty())
        return;
    TField *marca = QueryLP.FieldByName(QStringLiteral("check"));
    QueryLP.Edit();
    // " " becomes "X" and "X" becomes " "; any other text also becomes "X".
    marca->SetAsString(marca->AsString() == QStringLiteral("X") ? QStringLiteral(" ") : QStringLiteral("X"));
    QueryLP.Post();
}

void TFormPrecoCopiaLivro::DBGridLPDblClick(TObject *)
{
    // Only a double click on the mark column, index 0, toggles, so clicks on the code or the
    // description leave the marks alone.
    if (DBGridLP->SelectedIndex() == 0)
        MarcaLivro();
}

void TFormPrecoCopiaLivro::DBGridLPTitleClick(TColumn *Column)
{
    if (!QueryLP.Active() || QueryLP.IsEmpty())
        return;
    // The mark column's title holds a shared state: the first click sets it to "X" and marks every
    // row, the second clears every row, and individually toggled rows are overwritten either way.
    if (Column == DBGridLP->Columns(0)) {
        m_marcaTitulo = m_marcaTitulo == QStringLiteral("X") ? QStringLiteral(" ") : QStringLiteral("X");
        Column->Title()->SetCaption(m_marcaTitulo);
        TField *marca = QueryLP.FieldByName(QStringLiteral("check"));
        for (QueryLP.First(); !QueryLP.Eof(); QueryLP.Next()) {
            QueryLP.Edit();
            marca->SetAsString(m_marcaTitulo);
            QueryLP.Post();
        }
        QueryLP.First();
        return;
    }
    // Any other title starts a search: the cursor stops on the first row whose value in that
    // column starts with the typed text, ignoring case.
    QString texto;
    if (!kv::PerguntaTexto(QStringLiteral("Busca de Livro"),
                           QStringLiteral("Informe (o/a) ") + Column->Title()->Caption() + QStringLiteral("."), texto))
        return;
    TField *campo = QueryLP.FieldByName(Column->FieldName());
    const int atual = QueryLP.RecNo();
    // The early return leaves the cursor on the match; reaching the end restores the row the
    // search started from.
    for (QueryLP.First(); !QueryLP.Eof(); QueryLP.Next())
        if (campo->AsString().startsWith(texto, Qt::CaseInsensitive))
            return;
    QueryLP.SetRecNo(atual);
    Mensagem(QStringLiteral("Livro não encontrado."), 8);
}

void TFormPrecoCopiaLivro::bbCopiarClick(TObject *)
{
    if (EditLPCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Selecione o Livro Base."), 4);
        EditLPCod->SetFocus();
        return;
    }
    // The list is seeded with "0" so it is never empty; marks on books 2 and 5 give "(0,2,5)".
    QStringList alvos{QStringLiteral("0")};
    if (QueryLP.Active()) {
        TField *marca = QueryLP.FieldByName(QStringLiteral("check"));
        for (QueryLP.First(); !QueryLP.Eof(); QueryLP.Next())
            if (marca->AsString() == QStringLiteral("X"))
                alvos << QueryLP.FieldByName(QStringLiteral("lpcod"))->AsString();
        QueryLP.First();
    }
    // A size of 1 means only the seed is present and no book is marked.
    if (alvos.size() == 1) {
        Mensagem(QStringLiteral("Selecione o(s) livro(s) onde deseja aplicar a cópia"), 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja copiar o livro ") + EditLPCod->Text() + QStringLiteral(" - ") +
                     EditLPDes->Text() + QStringLiteral(" para os livros selecionados?"),
                 16) != 6)
        return;
    // The results are set only after the confirmation; on every other path Aceito stays 0, which
    // tells the caller nothing was chosen.
    LivroBase = EditLPCod->Text();
    LivrosAlvo = QLatin1Char('(') + alvos.join(QLatin1Char(',')) + QLatin1Char(')');
    Aceito = 1;
    Close();
}

void TFormPrecoCopiaLivro::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_F1) {
        Application().HelpContext(0);
        return;
    }
    if (Key != VK_ESCAPE)
        return;
    // With no list loaded, Escape closes the form at once.
    if (!QueryLP.Active() || QueryLP.IsEmpty()) {
        Close();
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6) {
        // The cached marks are discarded and the list is closed, but the form stays open for
        // another base.
        QueryLP.CancelUpdates();
        QueryLP.Close();
    }
}
