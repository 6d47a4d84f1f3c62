/*
 * Shares the invoice list of the return choosers: the constructor makes the list's scroll and open
 * events reload the items grid, and CarregarNotas takes a fresh statement from LinhasSQL and opens
 * it with the match-all pattern. Keys typed in the list go to Busca. Busca rewrites the condition
 * and ORDER BY lines of m_linhas only when the searched column changes, then reopens the list with
 * the typed pattern. Enter in a grid or a double click chooses through Escolhe, gated by
 * ConfereEscolha, and Escape cancels.
 */
#include "invoicing/returns/TFormEscolhaNota.h"

#include "core/FormBusca.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"

#include <QRegularExpression>

namespace kv {

namespace {

// The expression the select list names `campo` with AS, or the field name.
QString ExpressaoDoCampo(const QStringList &linhas, const QString &campo)
{
    // Group 1 is either a parenthesised expression without commas or a single token. For "(select
    // cast(pardes as varchar(254)) from par where parcod = nfparcod) as pardes" and campo
    // "pardes", the greedy inner part runs to the last closing parenthesis before " as pardes", so
    // the whole subselect comes back. The word boundary keeps "pardes2" from matching.
    const QRegularExpression apelido(QStringLiteral("(\\([^,]*\\)|[^\\s,]+)\\s+as\\s+") + QRegularExpression::escape(campo)
                                         + QStringLiteral("\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
    // Only the select list is scanned. A line that starts with FROM ends it, but a FROM inside a
    // subselect on a select line does not.
    for (const QString &l : linhas) {
        if (l.trimmed().startsWith(QStringLiteral("from"), Qt::CaseInsensitive))
            break;
        const auto m = apelido.match(l);
        if (m.hasMatch())
            return m.captured(1);
    }
    return campo;
}

} // namespace

TFormEscolhaNota::TFormEscolhaNota(QWidget *parent) : TForm(parent)
{
    resize(800, 560);
    SetKeyPreview(true);

    PreparaLista(QueryNF, DsNF, "QueryNF");
    PreparaLista(QueryNFItens, DsNFItens, "QueryNFItens");

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetAlign(alBottom);
    StatusBar1->AddPanel(200);
    StatusBar1->AddPanel(140);

    GBItens = new TGroupBox(this, QStringLiteral("Itens"));
    GBItens->SetName(QStringLiteral("GBItens"));
    GBItens->SetAlign(alBottom);
    GBItens->SetHeight(190);
    DBGridItens = GradeLista(GBItens, "DBGridItens", DsNFItens, alClient, 0);

    GBNF = new TGroupBox(this, QStringLiteral("Notas Fiscais de Venda"));
    GBNF->SetName(QStringLiteral("GBNF"));
    GBNF->SetAlign(alClient);
    DBGridNF = GradeLista(GBNF, "DBGridNF", DsNF, alClient, 0);

    QueryNF.AfterScroll = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    // The items follow the current invoice both on scrolling and on every open, so a reload or
    // search never leaves the items of an invoice that is no longer current.
    QueryNF.AfterOpen = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    DBGridNF->OnColEnter = [this](TObject *s) { DBGridNFColEnter(s); };
    DBGridNF->OnKeyPress = [this](TObject *s, QChar &k) { DBGridNFKeyPress(s, k); };
    DBGridNF->OnTitleClick = [this](TColumn *c) { DBGridNFTitleClick(c); };
    DBGridNF->OnDblClick = [this](TObject *s) { DBGridNFDblClick(s); };
    DBGridItens->OnDblClick = [this](TObject *s) { DBGridNFDblClick(s); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
}

TFormEscolhaNota::~TFormEscolhaNota()
{
    // Detached first, so that closing the list while the form is destroyed does not reload items
    // through this form.
    QueryNF.AfterScroll = nullptr;
    QueryNF.AfterOpen = nullptr;
}

QString TFormEscolhaNota::TextoBusca() const
{
    return StatusBar1->Panels(1)->Text();
}

void TFormEscolhaNota::CarregarNotas()
{
    QueryNF.Close();
    m_linhas = LinhasSQL();
    // Reset so the next Busca rewrites the fresh lines for its column, even when it is the column
    // searched before.
    m_colunaBusca = -1;
    QueryNF.SQL.SetText(m_linhas.join(QLatin1Char('\n')));
    LigaPadrao(QueryNF, QStringLiteral("%"));
    QueryNF.Open();
    FormataValores(QueryNF);
}

void TFormEscolhaNota::QueryNFAfterScroll(TDataSet *DataSet)
{
    DBGridItens->setUpdatesEnabled(false);
    QueryNFItens.Close();
    const int nota =
        DataSet->Active() && !DataSet->IsEmpty() ? DataSet->FieldByName(QStringLiteral("nfcod"))->AsInteger() : 0;
    // Every parameter of the items statement is the invoice.
    for (int i = 0; i < QueryNFItens.Params.Count(); ++i)
        QueryNFItens.Params[i].SetAsInteger(nota);
    QueryNFItens.Open();
    FormataValores(QueryNFItens);
    DBGridItens->setUpdatesEnabled(true);
}

void TFormEscolhaNota::DBGridNFColEnter(TObject *)
{
    SegueTipoColuna(m_colunaTexto, MostraColunaBusca(StatusBar1, DBGridNF->Columns(DBGridNF->SelectedIndex())));
}

void TFormEscolhaNota::Busca(const QString &texto)
{
    const int coluna = DBGridNF->SelectedIndex();
    TColumn *col = DBGridNF->Columns(coluna);
    if (!col)
        return;
    if (coluna != m_colunaBusca) {
        // The condition compares the column as text in capitals, the column
        // leads the order with the direction of the key it replaces, and
        // every other line stays as built.
        const QString expressao = ExpressaoDoCampo(m_linhas, col->FieldName());
        // The lazy part stops at the first " like :0", so an already rewritten line still matches
        // on the next column change. For example, "where cast(nfnum as varchar(254)) like :0 and
        // (nfsta<>'EX')" searched by nfparcod becomes "where UPPER(cast(nfparcod as varchar(254)))
        // like :0 and (nfsta<>'EX')". The line must start with "where" itself.
        static const QRegularExpression condicao(QStringLiteral("^(where\\s+).*?\\s+like\\s+:0"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Only the first key is replaced, by the column's name rather than its expression: "order
        // by nfnum desc, nfserie desc" becomes "order by pardes desc, nfserie desc".
        static const QRegularExpression ordem(QStringLiteral("^(\\s*order\\s+by\\s+)[^\\s,]+"),
                                              QRegularExpression::CaseInsensitiveOption);
        for (QString &l : m_linhas) {
            if (condicao.match(l).hasMatch())
                l.replace(condicao, QStringLiteral("\\1UPPER(cast(") + expressao + QStringLiteral(" as varchar(254))) like :0"));
            else if (ordem.match(l).hasMatch())
                l.replace(ordem, QStringLiteral("\\1") + col->FieldName());
        }
        m_colunaBusca = coluna;
        SegueTipoColuna(m_colunaTexto, TipoColuna(col->Field()));
        QueryNF.SQL.SetText(m_linhas.join(QLatin1Char('\n')));
    }
    // Controls are enabled again before a failure is passed on, so a failed search does not leave
    // the grids frozen.
    QueryNF.DisableControls();
    try {
        QueryNF.Close();
        LigaPadrao(QueryNF, PadraoBusca(texto, m_colunaTexto, col->FieldName()));
        QueryNF.Open();
        FormataValores(QueryNF);
    } catch (...) {
        QueryNF.EnableControls();
        throw;
    }
    QueryNF.EnableControls();
    // The reopened list would start again at its first column; going back
    // to the column names it again and empties the text, so the text is
    // shown after.
    DBGridNF->SetSelectedIndex(coluna);
    StatusBar1->Panels(1)->SetText(texto);
}

void TFormEscolhaNota::DBGridNFKeyPress(TObject *, QChar &Key)
{
    FiltraTeclaBusca(Key, m_colunaTexto, false);
    const QChar tecla = Key;
    // The key is always consumed, so the grid never handles it itself. Enter and Escape add
    // nothing to the search text.
    Key = QChar();
    if (tecla.isNull() || tecla == QChar(13) || tecla == QChar(27))
        return;
    Busca(DigitaTextoBusca(TextoBusca(), tecla));
}

void TFormEscolhaNota::DBGridNFTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    LocalizaNaColuna(Column);
    if (TField *campo = Column->Field())
        campo->FocusControl();
}

void TFormEscolhaNota::DBGridNFDblClick(TObject *)
{
    Escolhe();
}

void TFormEscolhaNota::Escolhe()
{
    if (ConfereEscolha())
        SetModalResult(mrOk);
}

void TFormEscolhaNota::FormKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(27)) {
        Key = QChar();
        SetModalResult(mrCancel);
        return;
    }
    if (Key != QChar(13))
        return;
    QWidget *foco = focusWidget();
    // Enter chooses only with focus in either grid or inside one, such as an in-place editor;
    // elsewhere, such as a chooser's own edits, the key passes on. The virtual DBGridNFDblClick is
    // called, so a chooser's override applies.
    if (foco == DBGridNF || foco == DBGridItens || DBGridNF->isAncestorOf(foco) || DBGridItens->isAncestorOf(foco)) {
        Key = QChar();
        DBGridNFDblClick(this);
    }
}

} // namespace kv
