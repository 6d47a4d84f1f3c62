/*
 * Implements the typing search that the search forms share. A key is filtered, added to the text
 * held in status-bar panel 1, turned into a LIKE pattern and bound to every ":0" parameter before
 * the query reopens. When the grid's selected column differs from the remembered one,
 * ReconstroiBusca first rewrites the statement from the text around its LIKE and ORDER BY, so that
 * column is compared in capitals and leads the ordering. A title click rewrites the same way and
 * lists every row, and UltimaColunaBusca carries the column from call to call.
 */
#include "core/FormBusca.h"

#include "core/EstadoInterface.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"

#include <QApplication>
#include <QHeaderView>

namespace kv {

// Starting at 0 means that, before any search, typing in the first column keeps the statement as
// written and only binds the pattern.
int UltimaColunaBusca = 0;
int UltimaColunaL4 = 0;
QString UltimoTextoBusca;
TDataSource *FonteChamadora = nullptr;
bool LinhaEscolhidaL = false;
bool LinhaEscolhidaLAvanc = false;
TQuery *ConsultaListaPreco = nullptr;
TQuery *ConsultaFormL4 = nullptr;

namespace formbusca {

// Statements may come in several lines: any white space separates words.
bool branco(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The expression an alias names: the text before the alias, read backwards
// to a blank or comma outside parentheses ("CAST(A AS VARCHAR(9)) AS X" -> the cast).
QString expressaoDoApelido(const QString &antes)
{
    qsizetype fim = antes.size();
    while (fim > 0 && branco(antes[fim - 1]))
        --fim;
    int profundidade = 0;
    qsizetype i = fim - 1;
    // Reading backwards, ")" counts one level in and "(" one out, so blanks inside the cast's
    // parentheses never stop the scan; with no stop found, i ends at -1 and the whole text is
    // returned.
    for (; i >= 0; --i) {
        const QChar c = antes[i];
        if (c == u')')
            ++profundidade;
        else if (c == u'(')
            --profundidade;
        else if ((branco(c) || c == u',') && profundidade == 0)
            break;
    }
    return antes.mid(i + 1, fim - i - 1);
}

// Drops the last word, a parenthesised call counting as part of its word,
// so that "CAST(X AS VARCHAR(20))" or "UPPER(X)" goes as a whole.
QString semUltimaPalavra(QString p)
{
    while (!p.isEmpty() && branco(p.back()))
        p.chop(1);
    int abertos = 0, fechados = 0;
    // Reading backwards, each ")" is counted and a "(" matching one goes with the word; a blank,
    // or a "(" while the counts are level, ends it. So "WHERE UPPER(CAST(X AS VARCHAR(254)))"
    // keeps "WHERE ", and "WHERE (NOME" keeps "WHERE (".
    while (!p.isEmpty()) {
        const QChar c = p.back();
        if ((branco(c) || c == u'(') && abertos == fechados)
            break;
        if (c == u'(')
            ++abertos;
        else if (c == u')')
            ++fechados;
        p.chop(1);
    }
    return p;
}

// Drops the first word (up to a blank or comma outside parentheses, which stays).
QString semPrimeiraPalavra(const QString &r)
{
    qsizetype i = 0;
    while (i < r.size() && branco(r[i]))
        ++i;
    int profundidade = 0;
    // "NOME, CODIGO" leaves ", CODIGO" and " DESC, CODIGO" leaves ", CODIGO"; text that starts
    // with a comma comes back unchanged, and a lone word leaves nothing.
    for (; i < r.size(); ++i) {
        const QChar c = r[i];
        if (c == u'(')
            ++profundidade;
        else if (c == u')')
            --profundidade;
        else if ((branco(c) || c == u',') && profundidade == 0)
            break;
    }
    return r.mid(i);
}

bool letra(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool digito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace formbusca

TipoColunaBusca TipoColuna(const TField *campo)
{
    if (!campo)
        return TipoColunaBusca::Outro;
    // Text kinds, blobs included, give Texto; integer, float, currency, byte and auto-increment
    // kinds give Numero; any other kind gives Outro.
    switch (campo->DataType()) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
    case ftFixedChar:
    case ftWideString:
        return TipoColunaBusca::Texto;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBytes:
    case ftAutoInc:
    case ftLargeint:
        return TipoColunaBusca::Numero;
    default:
        return TipoColunaBusca::Outro;
    }
}

void SegueTipoColuna(bool &colunaTexto, TipoColunaBusca tipo)
{
    if (tipo != TipoColunaBusca::Outro)
        colunaTexto = tipo == TipoColunaBusca::Texto;
}

void FiltraTeclaBusca(QChar &key, bool colunaTexto, bool letrasEmNumero)
{
    using namespace formbusca;
    // Codes 8, 13 and 27 are Backspace, Enter and Esc; together with digits they pass in either
    // kind of column.
    const char16_t c = key.unicode();
    const bool comum = c == 8 || c == 13 || c == 27 || digito(key);
    bool aceita;
    if (colunaTexto) {
        aceita = comum || letra(key) || c == u' ' || c == u'"' || c == u'&' || c == u',' || c == u'-' || c == u'.'
                 || c == u'/' || c == u'\\' || c == u'_';
    } else {
        // A number column takes commas and points, and the comma is then turned into ".", so
        // typing "1,5" leaves "1.5" in the typed text.
        aceita = comum || c == u',' || c == u'.' || (letrasEmNumero && letra(key));
        if (c == u',')
            key = QLatin1Char('.');
    }
    if (!aceita)
        key = QChar();
}

QString DigitaTextoBusca(const QString &texto, QChar key)
{
    // Backspace on empty text gives empty text, because QString::left with a negative count
    // returns the whole string.
    if (key == QChar(8))
        return texto.left(texto.size() - 1);
    if (key == u' ' && texto.isEmpty())
        return texto;
    return texto + key.toUpper();
}

QString PadraoBusca(const QString &texto, bool colunaTexto, const QString &campo)
{
    if (texto.isEmpty())
        return QStringLiteral("%");
    // The user's characters match only themselves; the wildcards are ours.
    QString padrao = EscapaLike(texto) + QLatin1Char('%');
    // The blanks become "%" after escaping, so their wildcards stay live. Example: "JOAO SILVA" in
    // a text column gives "%JOAO%SILVA%"; "12" in a number column gives "12%", which matches from
    // the start only.
    padrao.replace(QLatin1Char(' '), QLatin1Char('%'));
    if (colunaTexto && campo.compare(QLatin1String("mundes"), Qt::CaseInsensitive) != 0)
        padrao.prepend(QLatin1Char('%'));
    return padrao;
}

QString ReconstroiBusca(const QString &sql, const QString &campo, ReconstrucaoBusca modo, bool decrescente)
{
    using namespace formbusca;
    // Everything found and copied below is in capitals; the field is first looked for as an alias
    // " AS NAME", whose expression is then compared.
    const QString s = sql.toUpper();
    const QString nome = campo.toUpper();
    QString f = nome;
    if (const qsizetype apelido = s.indexOf(QStringLiteral(" AS ") + nome); apelido >= 0)
        f = expressaoDoApelido(s.left(apelido));

    const QString like = QStringLiteral("LIKE");
    const QString order = QStringLiteral("ORDER BY");
    const bool primeiroLike = modo == ReconstrucaoBusca::DigitacaoL2L4 || modo == ReconstrucaoBusca::DigitacaoLAvanc;
    const bool primeiros = modo == ReconstrucaoBusca::DigitacaoLAvanc;

    const qsizetype posLike = primeiroLike ? s.indexOf(like) : s.lastIndexOf(like);
    // p is the text before the compared expression: the blank before LIKE is cut and the last word
    // goes with its parentheses, so "... WHERE NOME LIKE" leaves "... WHERE ". Without any LIKE, p
    // is empty.
    QString p = semUltimaPalavra(s.left(qMax<qsizetype>(0, posLike - 1)));
    if (const qsizetype upper = p.indexOf(QStringLiteral("UPPER(")); upper >= 0)
        p.remove(upper, 6);

    const qsizetype likeM = primeiros ? s.indexOf(like) : s.lastIndexOf(like);
    const qsizetype posOrder = primeiros ? s.indexOf(order) : s.lastIndexOf(order);
    // Without an ORDER BY after the LIKE nothing valid can be built; the
    // engine reports the statement when it is opened.
    const QString m = posOrder >= likeM && likeM >= 0 ? s.mid(likeM, posOrder + order.size() - likeM) : QString();
    const QString cauda = posOrder >= 0 ? s.mid(posOrder) : QString();
    // r is the old order list without its first key: "ORDER BY NOME, CODIGO" gives ", CODIGO".
    QString r = posOrder >= 0 ? semPrimeiraPalavra(s.mid(posOrder + order.size() + 1)) : QString();
    const bool segundaRemocao = modo == ReconstrucaoBusca::DigitacaoL || modo == ReconstrucaoBusca::TituloL2L4LAvanc;
    // After "ORDER BY X DESC " loses X, r is " DESC ", and this step drops it to " ".
    if (segundaRemocao && r.contains(QStringLiteral("DESC")))
        r = semPrimeiraPalavra(r);

    const bool jaDecrescente = cauda.contains(QStringLiteral(" DESC "));
    QString o = f;
    QString d;
    // The search form's typing always orders descending. The other modes add DESC only when asked
    // and when the tail is not already descending, so repeated title clicks alternate the order.
    switch (modo) {
    case ReconstrucaoBusca::DigitacaoL:
        d = QStringLiteral(" DESC ");
        break;
    case ReconstrucaoBusca::DigitacaoL2L4:
    case ReconstrucaoBusca::DigitacaoLAvanc:
        d = !jaDecrescente && decrescente ? QStringLiteral(" DESC ") : QString();
        break;
    case ReconstrucaoBusca::TituloL2L4LAvanc:
        o = nome;
        d = !jaDecrescente && decrescente ? QStringLiteral(" DESC ") : QString();
        break;
    }
    // Example, register typing on CODIGO with the flag off: "select codigo, nome from cli where
    // nome like :0 order by nome" becomes "SELECT CODIGO, NOME FROM CLI WHERE UPPER(cast(CODIGO as
    // varchar(254))) LIKE :0 ORDER BY CODIGO". A later rewrite drops the whole UPPER(cast(...)) as
    // one word.
    return p + QStringLiteral("UPPER(cast(") + f + QStringLiteral(" as varchar(254))) ") + m + QLatin1Char(' ') + o + d
           + r;
}

void LigaPadrao(TQuery &consulta, const QString &padrao)
{
    // Every parameter named "0" gets the pattern, however many there are.
    for (int i = 0; i < consulta.Params.Count(); ++i)
        if (consulta.Params[i].Name() == QLatin1String("0"))
            consulta.Params[i].SetAsString(padrao);
}

QString AlteraSQLGrade(const QString &sql, const QString &campo, bool decrescente)
{
    return ReconstroiBusca(sql, campo, ReconstrucaoBusca::DigitacaoLAvanc, decrescente);
}

void BuscaDigitada(TQuery &consulta, TDBGrid *grade, const QString &texto, ReconstrucaoBusca modo,
                   bool &colunaTexto)
{
    BuscaDigitada(consulta, grade, texto, colunaTexto, UltimaColunaBusca, [&consulta, modo](const QString &campo) {
        return ReconstroiBusca(consulta.SQL.Text(), campo, modo, OrdemDecrescente);
    });
}

void BuscaDigitada(TQuery &consulta, TDBGrid *grade, const QString &texto, bool &colunaTexto, int &colunaLembrada,
                   const std::function<QString(const QString &campo)> &redireciona)
{
    // The grid must be given; an index with no column leaves the query and the flag untouched.
    const int coluna = grade->SelectedIndex();
    TColumn *col = grade->Columns(coluna);
    if (!col)
        return;
    const QString campo = col->FieldName();
    const TipoColunaBusca tipo = TipoColuna(col->Field());
    // Controls stay disabled while the statement is swapped and the query reopened, and are
    // enabled again on both paths before the exception is rethrown.
    consulta.DisableControls();
    try {
        // The column is remembered only after the rewrite returns, so a rewrite that throws is
        // tried again at the next key.
        if (coluna != colunaLembrada) {
            consulta.SQL.SetText(redireciona(campo));
            colunaLembrada = coluna;
            SegueTipoColuna(colunaTexto, tipo);
        }
        consulta.Close();
        LigaPadrao(consulta, PadraoBusca(texto, colunaTexto, campo));
        consulta.Open();
    } catch (...) {
        consulta.EnableControls();
        throw;
    }
    consulta.EnableControls();
}

TipoColunaBusca MostraColunaBusca(TStatusBar *barra, TColumn *coluna)
{
    if (!coluna)
        return TipoColunaBusca::Outro;
    // For example "Busca por NOME:"; the panel is 14 per display character wide, 140 for a width
    // of 10.
    barra->Panels(0)->SetText(QStringLiteral("Busca por ") + coluna->Title()->Caption().toUpper() + QLatin1Char(':'));
    barra->Panels(1)->SetText(QString());
    TField *campo = coluna->Field();
    if (campo)
        barra->Panels(1)->SetWidth(campo->DisplayWidth() * 14);
    return TipoColuna(campo);
}

TipoColunaBusca BuscaPorTitulo(TQuery *consultaPropria, TStatusBar *barra, TColumn *coluna)
{
    // The shared module's query wins over the price list's, and the caller's own query is used
    // only when neither pointer is set.
    TQuery *consulta = ConsultaFormL4 ? ConsultaFormL4 : ConsultaListaPreco ? ConsultaListaPreco : consultaPropria;
    const QString campo = coluna->FieldName();
    // Clicking the last search column's title again asks for descending; a third click finds "
    // DESC " already there and restores ascending.
    const bool mesmaColuna = coluna->Index() == UltimaColunaBusca;
    const QString sql = consulta->SQL.Text();
    consulta->Close();
    consulta->SQL.SetText(ReconstroiBusca(sql, campo, ReconstrucaoBusca::TituloL2L4LAvanc, mesmaColuna));
    LigaPadrao(*consulta, QStringLiteral("%"));
    consulta->Open();
    const TipoColunaBusca tipo = MostraColunaBusca(barra, coluna);
    UltimaColunaBusca = coluna->Index();
    coluna->Grid()->SetSelectedIndex(coluna->Index());
    return tipo;
}

// --- FormBusca

FormBusca::FormBusca(int larguraTexto, bool &colunaTexto, QWidget *parent) : TForm(parent), m_colunaTexto(colunaTexto)
{
    SetCaption(QStringLiteral("Pesquisar"));
    resize(640, 420);

    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetHeight(22);
    Panel2->SetAlign(alBottom);
    StatusBar1 = new TStatusBar(Panel2);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetAlign(alClient);
    StatusBar1->AddPanel(125)->SetText(QStringLiteral("Busca por CÓDIGO:"));
    StatusBar1->AddPanel(larguraTexto);
    StatusBar1->AddPanel(50);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetAlign(alClient);
    DBGridB = new TDBGrid(Panel1);
    DBGridB->SetName(QStringLiteral("DBGridB"));
    DBGridB->SetAlign(alClient);
    DBGridB->SetReadOnly(true);
    DBGridB->SetColor(clInfoBk);
    const QColor fixa = toQColor(0xC08000);
    DBGridB->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: white; }").arg(fixa.name()));

    Timer1 = new TTimer(this);
    Timer1->SetName(QStringLiteral("Timer1"));
    Timer1->SetInterval(300);

    // The lambdas call the virtual handlers when the events fire, so a derived form's overrides
    // run once its constructor has finished.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    DBGridB->OnColEnter = [this](TObject *s) { DBGridBColEnter(s); };
    DBGridB->OnKeyPress = [this](TObject *s, QChar &k) { DBGridBKeyPress(s, k); };
    DBGridB->OnDblClick = [this](TObject *s) { DBGridBDblClick(s); };
    DBGridB->OnTitleClick = [this](TColumn *c) { DBGridBTitleClick(c); };
    DBGridB->OnDrawColumnCell = [this](TObject *s, const QRect &r, int d, TColumn *c, TGridDrawState st) {
        DBGridBDrawColumnCell(s, r, d, c, st);
    };
    Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };
}

FormBusca::~FormBusca() = default;

QString FormBusca::TextoBusca() const
{
    return StatusBar1->Panels(1)->Text();
}

void FormBusca::SetTextoBusca(const QString &texto)
{
    StatusBar1->Panels(1)->SetText(texto);
}

bool FormBusca::TrocouColuna()
{
    const int coluna = DBGridB->SelectedIndex();
    // m_colunaVista starts at -1, so the first call reports a change for any column.
    if (coluna == m_colunaVista)
        return false;
    m_colunaVista = coluna;
    return true;
}

QChar FormBusca::DigitaEBusca(QChar &Key, ReconstrucaoBusca modo)
{
    return DigitaEBusca(Key, UltimaColunaBusca, [this, modo](const QString &campo) {
        return ReconstroiBusca(Consulta().SQL.Text(), campo, modo, OrdemDecrescente);
    });
}

QChar FormBusca::DigitaEBusca(QChar &Key, int &colunaLembrada,
                              const std::function<QString(const QString &campo)> &redireciona)
{
    FiltraTeclaBusca(Key, m_colunaTexto, false);
    const QChar tecla = Key;
    // The grid is read-only: keys are the search's, never the grid's own
    // (its keyboard search would move the row).
    Key = QChar();
    if (tecla.isNull())
        return QChar();
    // Enter and Esc neither change the text nor search; they go back to the form.
    if (tecla == QChar(13) || tecla == QChar(27))
        return tecla;
    SetTextoBusca(DigitaTextoBusca(TextoBusca(), tecla));
    BuscaDigitada(Consulta(), DBGridB, TextoBusca(), m_colunaTexto, colunaLembrada, redireciona);
    return QChar();
}

void FormBusca::GuardaUltimaBusca()
{
    UltimoTextoBusca = TextoBusca();
    UltimaColunaBusca = DBGridB->SelectedIndex();
    OrdemDecrescente = false;
}

void FormBusca::PiscaJanela()
{
    // With no duration given, QApplication::alert keeps alerting until the window becomes active.
    QApplication::alert(this);
}

void FormBusca::DBGridBColEnter(TObject *)
{
    if (TrocouColuna())
        SegueTipoColuna(m_colunaTexto, MostraColunaBusca(StatusBar1, DBGridB->Columns(DBGridB->SelectedIndex())));
}

void FormBusca::DBGridBTitleClick(TColumn *Column)
{
    if (Column)
        SegueTipoColuna(m_colunaTexto, BuscaPorTitulo(&Consulta(), StatusBar1, Column));
}

void FormBusca::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState)
{
    if (!DestaqueAtivo)
        return;
    // The field is looked up by name for each cell drawn; a name the query lacks, or a grid
    // without a canvas, leaves the cell alone.
    TField *campoRegra = Consulta().FindField(Destaque.Campo);
    if (!campoRegra || !DBGridB->Canvas())
        return;
    // The compared value is the display text of the record being drawn, not of the current record.
    if (Consulta().DisplayTextAt(DBGridB->DrawingRecNo(), campoRegra) != Destaque.Valor)
        return;
    DBGridB->Canvas()->Font()->SetColor(Destaque.Cor);
    DBGridB->DefaultDrawColumnCell(Rect, DataCol, Column, 0);
}

void FormBusca::Timer1Timer(TObject *)
{
    // The timer is not started here; each tick flashes the window.
    PiscaJanela();
}

} // namespace kv
