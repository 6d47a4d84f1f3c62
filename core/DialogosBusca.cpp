/*
 * Runs every lookup and register search through a few shared steps. A statement is limited by
 * ComLimite, ":0" is bound to "%", the statement is opened on a search form, and ConfiguraColuna
 * and AlargaUltimaColuna caption and size the grid. Most lookups differ only in the Variante
 * passed to localizaComFormL; the shared-module, multi-selection and grid versions repeat these
 * steps with their own forms. A BuscaAberta on the stack keeps PesquisaAberta raised for the whole
 * dialog. After a choice, preenche copies the row into the code and description fields and
 * LembrarCodigo is set; the register searches go through mostraRegistro instead and report whether
 * the form closed with mrOk.
 */
#include "core/DialogosBusca.h"

#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TDMLoc.h"
#include "core/TFormL.h"
#include "core/TFormL2.h"
#include "core/TFormL4.h"
#include "core/TFormLAvanc.h"
#include "core/TextoControles.h"
#include "core/ValoresTexto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace dialogosbusca {

// Lowers the search-open flag however the dialog ends.
struct BuscaAberta {
    // The constructor raises the global flag and the destructor clears it, so an early return or
    // an exception from the query still lowers it.
    BuscaAberta() { PesquisaAberta = true; }
    ~BuscaAberta() { PesquisaAberta = false; }
    BuscaAberta(const BuscaAberta &) = delete;
    BuscaAberta &operator=(const BuscaAberta &) = delete;
};

QStringList textosDe(const QList<QWidget *> &controles)
{
    QStringList textos;
    for (const QWidget *c : controles)
        textos << kv::TextoControle(c);
    return textos;
}

// A column index outside the statement's columns gives the empty text, which preenche relies on
// when there are more fields than columns.
QString textoColuna(const TDataSet &consulta, int coluna)
{
    if (coluna < 0 || coluna >= consulta.FieldCount())
        return QString();
    return VariantParaTexto(consulta.Fields()[coluna]->Value());
}

// Nothing to list: the code fields and descriptions are emptied and the user
// is brought back to the code.
void listagemVazia(const QList<QWidget *> &codigos, const QList<QWidget *> &alvos)
{
    Mensagem(QStringLiteral("Listagem vazia!"), 8);
    // With no code fields, only the descriptions are emptied and the focus does not move.
    if (codigos.isEmpty()) {
        kv::EsvaziaControles(alvos);
        return;
    }
    // A data-aware first code field is refocused through its field; any other kind goes through
    // FocaSePossivel.
    auto *db = dynamic_cast<TDBEdit *>(codigos.first());
    for (QWidget *c : codigos)
        kv::EsvaziaCodigo(c);
    kv::EsvaziaControles(alvos);
    if (db) {
        if (TField *campo = db->Field())
            campo->FocusControl();
    } else {
        kv::FocaSePossivel(codigos.first());
    }
}

void preenche(const TDataSet &consulta, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
              bool emOrdem)
{
    const int colunas = consulta.FieldCount();
    const int nCodigos = int(codigos.size());
    const int nAlvos = int(alvos.size());
    // In order, code i takes column i and description j takes column nCodigos + j. Otherwise both
    // are counted from the end: with 5 columns, one code and one description, the code takes
    // column 3 and the description column 4.
    for (int i = 0; i < nCodigos; ++i)
        kv::DefineCodigo(codigos[i], textoColuna(consulta, emOrdem ? i : colunas - nCodigos - 1 + i));
    for (int j = 0; j < nAlvos; ++j)
        kv::DefineTextoControle(alvos[j], textoColuna(consulta, emOrdem ? nCodigos + j : colunas - nAlvos + j));
}

// Where the focus moves on after a choice. A code field inside a frame
// either moves on in the frame's form, or (for the variants that address the
// frame itself, which is no dialog) stays.
enum class Avanco { NoForm, NoDono };

void avanca(const QList<QWidget *> &codigos, Avanco avanco)
{
    if (codigos.isEmpty())
        return;
    QWidget *dono = codigos.first()->parentWidget();
    // Climbs to the nearest form or frame that holds the first code field.
    while (dono && !dynamic_cast<TForm *>(dono) && !dynamic_cast<TFrame *>(dono))
        dono = dono->parentWidget();
    // NoDono inside a frame leaves the focus where it is. In every other case the focus moves to
    // the next control of the code field's form.
    if (avanco == Avanco::NoDono && dynamic_cast<TFrame *>(dono))
        return;
    if (TForm *form = kv::formOf(codigos.first()))
        form->SelectNext();
}

// The switches by which the lookups sharing localizaComFormL differ: opening through AbreTabela,
// the column size rule, captions from the data source, reporting only a changed code, and where
// the focus goes.
struct Variante {
    bool abreTabela = false;
    bool regraTamanho = false;
    bool legendasDaFonte = true;
    bool soQuandoMudou = false;
    Avanco avanco = Avanco::NoForm;
    // Values of the statement's ":1", ":2"... (":0" is the typed pattern);
    // they stay bound when the dialog rebuilds the statement.
    QVariantList parametros;
};

// ":1", ":2"... by name: the statement may name them in any order.
void ligaParametros(TQuery &q, const QVariantList &parametros)
{
    // Parameter i + 1 takes parametros[i]; a number the statement does not name is skipped.
    for (int i = 0; i < parametros.size(); ++i)
        if (TParam *p = q.ParamByName(QString::number(i + 1)))
            p->SetValue(parametros[i]);
}

// The lookups over the search form: Localiza and the variants that share it.
bool localizaComFormL(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
                      const QString &sql, bool proximo, bool emOrdem, bool adicionaLimite, const Variante &v,
                      const TLookupDestaque *destaque)
{
    BuscaAberta aberta;
    auto form = std::make_unique<TFormL>();
    TQuery &q = form->QueryLoc;
    q.Close();
    q.SQL.Clear();
    // The statement is rebuilt from scratch on the form's own query, with at most 50 rows when a
    // limit is added.
    q.SQL.SetText(kv::ComLimite(sql, adicionaLimite, 50));
    kv::LigaPadrao(q, QStringLiteral("%"));
    ligaParametros(q, v.parametros);
    if (v.abreTabela)
        AbreTabela(&q);
    else
        q.Open();
    // An empty listing never shows the dialog: the fields are emptied and false comes back.
    if (q.IsEmpty()) {
        listagemVazia(codigos, alvos);
        return false;
    }
    // Without legendasDaFonte no data source is passed, so captions and widths come from the
    // fields alone.
    kv::ConfiguraColunas(form->DBGridB, &q, v.legendasDaFonte ? fonte : nullptr, v.regraTamanho);
    if (destaque) {
        form->Destaque = *destaque;
        form->DestaqueAtivo = true;
    }
    // The code texts are taken before the dialog so that soQuandoMudou can compare them
    // afterwards.
    const QStringList antes = textosDe(codigos);
    form->ShowModal();
    // The form closes its query unless a row was chosen.
    if (!q.Active()) {
        if (!codigos.isEmpty())
            kv::FocaSePossivel(codigos.first());
        return false;
    }
    preenche(q, codigos, alvos, emOrdem);
    LembrarCodigo = true;
    if (proximo)
        avanca(codigos, v.avanco);
    // Without soQuandoMudou, any choice returns true, even a choice of the row already shown.
    return v.soQuandoMudou ? textosDe(codigos) != antes : true;
}

// The statement the shared search module was last opened with.
QString &ultimaBuscaL4()
{
    // A function-local static, so one statement is held for the whole program and shared by every
    // LocalizaDestaqueL4 call.
    static QString sql;
    return sql;
}

void mostraRegistro(TFormL2 &form, const QString &sql, TDataSource *fonte, bool adicionaLimite, bool filtro)
{
    // Set before the query opens and not cleared here, so kv::FonteChamadora keeps the latest
    // register search's data source.
    kv::FonteChamadora = fonte;
    QString texto = sql.trimmed();
    if (texto.endsWith(QLatin1Char(';')))
        texto.chop(1);
    form.QueryLoc.Close();
    form.QueryLoc.SQL.Clear();
    // Unlike ComLimite, this check lowers the text first and adds a limit of 200. The filtered
    // search gets no final ";".
    if (adicionaLimite && !texto.toLower().contains(QStringLiteral(" limit ")))
        texto += filtro ? QStringLiteral(" limit 200") : QStringLiteral(" limit 200;");
    form.QueryLoc.SQL.SetText(texto);
    kv::LigaPadrao(form.QueryLoc, QStringLiteral("%"));
    form.QueryLoc.Open();
}

} // namespace dialogosbusca

using namespace dialogosbusca;

namespace kv {

bool EscolheLinhaBusca(const QString &sql, QStringList &linha)
{
    return EscolheLinhaBuscaParametros(sql, {}, linha);
}

bool EscolheLinhaBuscaParametros(const QString &sql, const QVariantList &parametros, QStringList &linha)
{
    // The dialog copies the chosen row into code and description fields:
    // one hidden edit per column of the statement.
    TQuery colunasDaBusca;
    colunasDaBusca.SetDatabase(vuzov);
    // Appending " limit 0" opens the statement with no rows, only to learn how many columns it
    // has.
    colunasDaBusca.SQL.SetText(sql + QStringLiteral(" limit 0"));
    kv::LigaPadrao(colunasDaBusca, QStringLiteral("%"));
    ligaParametros(colunasDaBusca, parametros);
    AbreTabela(&colunasDaBusca);
    const int colunas = colunasDaBusca.FieldCount();
    // The hidden edits are children of this local widget. They are destroyed with it when the
    // function returns, after their texts have been read.
    QWidget dono;
    std::vector<TEdit *> edits;
    QList<QWidget *> codigos, alvos;
    // Column 0 goes to the single code edit and every later column to a description edit. With
    // emOrdem true below, edit i receives column i.
    for (int i = 0; i < colunas; ++i) {
        edits.push_back(new TEdit(&dono));
        (i == 0 ? codigos : alvos) << edits.back();
    }
    Variante v;
    v.abreTabela = true;
    v.regraTamanho = true;
    v.parametros = parametros;
    // The focus does not move after the choice, and there is a 50-row limit unless the statement
    // has one of its own.
    if (!localizaComFormL(nullptr, codigos, alvos, sql, false, true, true, v, nullptr))
        return false;
    linha.clear();
    for (const TEdit *e : edits)
        linha << e->Text().trimmed();
    return true;
}

QString ComLimite(const QString &sql, bool adicionaLimite, int limite)
{
    QString texto = sql.trimmed();
    if (texto.endsWith(QLatin1Char(';')))
        texto.chop(1);
    // Any case: a statement with its own LIMIT must not get a second one.
    if (adicionaLimite && !texto.contains(QStringLiteral(" limit "), Qt::CaseInsensitive))
        texto += QStringLiteral(" limit %1;").arg(limite);
    return texto;
}

TColumn *ConfiguraColuna(TDBGrid *grade, TField *campo, TDataSource *fonte, bool regraTamanho)
{
    TColumn *coluna = grade->AddColumn(campo->FieldName());
    coluna->Title()->SetCaption(RotuloCampo(fonte, campo->FieldName()));
    int largura = LarguraCampo(fonte, campo->FieldName());
    // A width of 0 from the data source means none is known. The declared size is used only with
    // regraTamanho and sizes 1 to 29; otherwise the type's width applies.
    if (largura == 0)
        largura = regraTamanho && campo->Size() >= 1 && campo->Size() <= 29 ? campo->Size()
                                                                             : LarguraPorTipo(campo->DataType());
    // The width is multiplied by 7, so a field of size 10 with no known width gets 70.
    coluna->SetWidth(largura * 7);
    return coluna;
}

void AlargaUltimaColuna(TDBGrid *grade)
{
    if (grade->ColumnCount() == 0)
        return;
    int total = 0;
    for (int i = 0; i < grade->ColumnCount(); ++i)
        total += grade->Columns(i)->Width();
    // Before the form is first shown the grid has not been laid out: it
    // fills the form's width.
    const int larguraGrade = grade->isVisible() ? grade->Width() : grade->window()->width() - 4;
    TColumn *ultima = grade->Columns(grade->ColumnCount() - 1);
    // Only a shortfall is filled. A grid 600 wide with columns of 300 and 200 widens the last
    // column by 600 - 22 - 500 = 78, to 278; columns already wider are left alone.
    if (total < larguraGrade - 22)
        ultima->SetWidth(ultima->Width() + larguraGrade - 22 - total);
}

void ConfiguraColunas(TDBGrid *grade, TDataSet *consulta, TDataSource *fonte, bool regraTamanho, int inicio)
{
    // Columns before inicio are skipped. LocalizaMultipla passes 1 to leave out its check column,
    // which it adds itself.
    for (int i = inicio; i < consulta->FieldCount(); ++i)
        ConfiguraColuna(grade, consulta->Fields()[i], fonte, regraTamanho);
    AlargaUltimaColuna(grade);
}

bool AbrirPesquisa(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
                   const QString &sql, bool proximoControle, bool preencheEmOrdem, bool adicionaLimite,
                   const TLookupDestaque *destaque)
{
    Variante v;
    v.abreTabela = true;
    v.regraTamanho = true;
    // Reports true only when a code text changed.
    v.soQuandoMudou = true;
    return localizaComFormL(fonte, codigos, alvos, sql, proximoControle, preencheEmOrdem, adicionaLimite, v,
                            destaque);
}

} // namespace kv

bool Localiza(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos, const QString &sql,
              bool proximoControle, bool preencheEmOrdem, bool adicionaLimite)
{
    Variante v;
    v.abreTabela = true;
    v.regraTamanho = true;
    return localizaComFormL(fonte, codigos, alvos, sql, proximoControle, preencheEmOrdem, adicionaLimite, v, nullptr);
}

bool LocalizaLivre(const QList<QWidget *> &codigos, const QList<QWidget *> &alvos, const QString &sql,
                   bool proximoControle, bool preencheEmOrdem, bool adicionaLimite)
{
    Variante v;
    // abreTabela and regraTamanho stay at their defaults, off. The query opens with a plain Open,
    // and unknown fields take their type's width.
    v.legendasDaFonte = false;
    v.soQuandoMudou = true;
    v.avanco = Avanco::NoDono;
    return localizaComFormL(nullptr, codigos, alvos, sql, proximoControle, preencheEmOrdem, adicionaLimite, v,
                            nullptr);
}

bool LocalizaDestaque(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
                      const QString &sql, bool proximoControle, bool preencheEmOrdem, const QString &campo,
                      const QString &valor, TColor cor, bool adicionaLimite)
{
    Variante v;
    v.soQuandoMudou = true;
    v.avanco = Avanco::NoDono;
    // The rule lives on the stack only for this call; localizaComFormL copies it into the form.
    const TLookupDestaque destaque{campo, valor, cor};
    return localizaComFormL(fonte, codigos, alvos, sql, proximoControle, preencheEmOrdem, adicionaLimite, v,
                            &destaque);
}

bool LocalizaDestaqueL4(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
                        const QString &sql, bool proximoControle, bool preencheEmOrdem, const QString &campo,
                        const QString &valor, TColor cor, bool adicionaLimite)
{
    BuscaAberta aberta;
    TDMLoc &dm = kv::ModuloBusca();
    auto form = std::make_unique<TFormL4>();
    TQuery &q = dm.QueryLoc;
    const QString texto = kv::ComLimite(sql, adicionaLimite, 50);
    // The same statement as last time shows the last result again, with
    // whatever the user searched then.
    if (texto != ultimaBuscaL4() || !q.Active()) {
        q.Close();
        q.SetDatabase(vuzov);
        q.SQL.Clear();
        q.SQL.SetText(texto);
        kv::LigaPadrao(q, QStringLiteral("%"));
        q.Open();
        ultimaBuscaL4() = texto;
    }
    if (q.IsEmpty()) {
        listagemVazia(codigos, alvos);
        return false;
    }
    // Captions come from the data source, with no size rule. The grid is built on a new form each
    // time, even when the result is reused.
    kv::ConfiguraColunas(form->DBGridB, &q, fonte, false);
    form->DBGridB->SetSelectedIndex(kv::UltimaColunaL4);
    form->Destaque = TLookupDestaque{campo, valor, cor};
    form->DestaqueAtivo = true;
    const QStringList antes = textosDe(codigos);
    form->ShowModal();
    // The choice is read from the form's Escolhido flag, not from the query's state as in
    // localizaComFormL.
    if (!form->Escolhido) {
        if (!codigos.isEmpty())
            kv::FocaSePossivel(codigos.first());
        return false;
    }
    preenche(q, codigos, alvos, preencheEmOrdem);
    LembrarCodigo = true;
    if (proximoControle)
        avanca(codigos, Avanco::NoDono);
    return textosDe(codigos) != antes;
}

bool LocalizaMultipla(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
                      const QString &sql, bool proximoControle, bool, bool adicionaLimite)
{
    BuscaAberta aberta;
    auto form = std::make_unique<TFormLAvanc>();
    TQuery &q = form->QueryLoc;
    // The check column goes in front of the statement's own columns.
    const qsizetype select = sql.indexOf(QStringLiteral("select"));
    // The check column replaces the first "select": "select a, b from t" becomes "select cast(''
    // as varchar(1)) as check, a, b from t". The search is case-sensitive, and the 7 skips the
    // word and the one space after it.
    const QString comMarca =
        QStringLiteral("select cast('' as varchar(1)) as check, ") + sql.mid(qMax<qsizetype>(select, 0) + 7);
    q.Close();
    q.SQL.Clear();
    q.SQL.SetText(kv::ComLimite(comMarca, adicionaLimite, 50));
    kv::LigaPadrao(q, QStringLiteral("%"));
    q.Open();
    if (q.IsEmpty()) {
        listagemVazia(codigos, alvos);
        return false;
    }
    // The check column is added first, narrow and without a caption; ConfiguraColunas then adds
    // the rest, starting at field 1.
    TColumn *marca = form->DBGridB->AddColumn(q.Fields()[0]->FieldName());
    marca->Title()->SetCaption(QString());
    marca->SetWidth(20);
    kv::ConfiguraColunas(form->DBGridB, &q, fonte, false, 1);
    form->ShowModal();
    // Nothing is taken when the form reports no chosen row or has closed its query.
    if (!kv::LinhaEscolhidaLAvanc || !q.Active()) {
        if (!codigos.isEmpty())
            kv::FocaSePossivel(codigos.first());
        return false;
    }

    // The query is filtered down to the marked rows before their codes are read, and unfiltered
    // again before returning.
    form->FiltraMarcadas(true);
    QStringList lista;
    // Code field k reads column k of every marked row, column 0 being the check column. The values
    // are joined with commas, so a comma in the result means more than one value.
    for (int k = 1; k <= codigos.size(); ++k)
        for (int linha = 1; linha <= q.RecordCount(); ++linha)
            if (k < q.FieldCount())
                lista << VariantParaTexto(q.ValueAt(linha, q.Fields()[k]));
    const QString codigosMarcados = lista.join(QLatin1Char(','));
    if (!codigos.isEmpty()) {
        if (!codigosMarcados.contains(QLatin1Char(','))) {
            // With one value, the first marked row fills the code field from column 1 and
            // description j from column codigos.size() + 1 + j.
            q.First();
            kv::DefineCodigo(codigos.first(), textoColuna(q, 1));
            for (int j = 0; j < alvos.size(); ++j)
                kv::DefineTextoControle(alvos[j], textoColuna(q, int(codigos.size()) + 1 + j));
        } else {
            kv::DefineCodigo(codigos.first(), QStringLiteral("VÁRIOS"));
            if (!alvos.isEmpty())
                kv::DefineTextoControle(alvos.first(), codigosMarcados);
        }
    }
    if (proximoControle)
        avanca(codigos, Avanco::NoForm);
    form->FiltraMarcadas(false);
    return true;
}

bool LocalizaGrade(TDBGrid *grade, const QList<TField *> &alvos, const QString &sql, bool pressionaEnter,
                   bool preencheEmOrdem)
{
    // This function raises no BuscaAberta of its own. On a read-only grid it lowers PesquisaAberta
    // and leaves.
    if (grade->ReadOnly()) {
        PesquisaAberta = false;
        return false;
    }
    TDataSource *fonteGrade = grade->DataSource();
    TDataSet *dados = fonteGrade ? fonteGrade->DataSet() : nullptr;
    TField *selecionado = grade->SelectedField();
    // Puts the grid's dataset into edit, unless it is already editing or inserting, before any
    // field is written.
    auto editaGrade = [dados] {
        if (dados && dados->State() != dsEdit && dados->State() != dsInsert)
            dados->Edit();
    };

    auto form = std::make_unique<TFormL>();
    TQuery &q = form->QueryLoc;
    q.Close();
    q.SQL.Clear();
    q.SQL.SetText(sql);
    kv::LigaPadrao(q, QStringLiteral("%"));
    q.Open();
    // An empty listing clears the selected field and every target field without showing the
    // dialog.
    if (q.IsEmpty()) {
        Mensagem(QStringLiteral("Listagem vazia!"), 8);
        editaGrade();
        if (selecionado)
            selecionado->Clear();
        for (TField *f : alvos)
            f->Clear();
        return false;
    }
    kv::ConfiguraColunas(form->DBGridB, &q, fonteGrade, false);
    form->ShowModal();
    // A closed query means no row was chosen, so nothing is written and the focus is not touched.
    if (!q.Active())
        return false;

    // Taken before the dataset enters edit, to report afterwards whether the selected field's text
    // changed.
    const QString antes = selecionado ? selecionado->Text() : QString();
    editaGrade();
    const int colunas = q.FieldCount();
    if (preencheEmOrdem) {
        if (selecionado)
            selecionado->SetAsString(textoColuna(q, 0));
        for (int j = 0; j < alvos.size(); ++j)
            alvos[j]->SetAsString(textoColuna(q, j + 1));
    } else {
        // Out of order, the selected field takes the second-to-last column, and every target field
        // takes the same last column.
        if (selecionado)
            selecionado->SetAsString(textoColuna(q, colunas - 2));
        for (TField *f : alvos)
            f->SetAsString(textoColuna(q, colunas - 1));
    }
    const bool mudou = selecionado && selecionado->Text() != antes;
    LembrarCodigo = true;
    if (pressionaEnter) {
        // A carriage return (13) is handed to EnterGrade as if it had been typed in the grid.
        QChar enter(13);
        EnterGrade(grade, enter);
    }
    return mudou;
}

bool Pesquisa(const QString &sql, TDataSource *fonte, TWinControl *focar, bool adicionaLimite)
{
    // The form is deleted explicitly after the dialog, and also when opening the query throws, in
    // which case the exception is rethrown.
    QPointer<TFormL2> form = new TFormL2();
    try {
        mostraRegistro(*form, sql, fonte, adicionaLimite, false);
        for (int i = 0; i < form->QueryLoc.FieldCount(); ++i)
            kv::ConfiguraColuna(form->DBGridB, form->QueryLoc.Fields()[i], fonte, false)->SetAlignment(Qt::AlignLeft);
        kv::AlargaUltimaColuna(form->DBGridB);
        const int resultado = form->ShowModal();
        if (focar)
            focar->SetFocus();
        delete form.data();
        return resultado == mrOk;
    } catch (...) {
        delete form.data();
        throw;
    }
}

bool PesquisarSQL(const QString &sql, TDataSource *fonte, TWinControl *focar, bool adicionaLimite)
{
    return Pesquisa(sql, fonte, focar, adicionaLimite);
}

bool PesquisaFiltro(const QString &sql, TDataSource *fonte, const QString &campoRegra, const QStringList &valores,
                    const QList<TColor> &cores, TWinControl *focar, bool adicionaLimite, bool layoutFixo)
{
    // The form frees itself when it closes.
    QPointer<TFormL2> form = new TFormL2();
    form->CampoCor = campoRegra;
    // Rules are copied up to the shortest of valores, cores and the form's slots; any extra values
    // or colours are dropped.
    for (int i = 0; i < valores.size() && i < int(form->ValoresCor.size()) && i < cores.size(); ++i) {
        form->ValoresCor[std::size_t(i)] = valores[i];
        form->CoresCor[std::size_t(i)] = cores[i];
    }
    form->CoresAtivas = true;
    form->LayoutFixo = layoutFixo;
    // Only an exception while opening deletes the form here; after ShowModal the form is left to
    // free itself.
    try {
        mostraRegistro(*form, sql, fonte, adicionaLimite, true);
    } catch (...) {
        delete form.data();
        throw;
    }
    // Any existing columns are cleared before the columns are rebuilt from the query's fields.
    form->DBGridB->ClearColumns();
    TDataSet *legenda = fonte ? fonte->DataSet() : nullptr;
    for (int i = 0; i < form->QueryLoc.FieldCount(); ++i) {
        TField *campo = form->QueryLoc.Fields()[i];
        TField *daFonte = legenda ? legenda->FindField(campo->FieldName()) : nullptr;
        // Columns the register does not store (computed, or absent from its
        // dataset) have no width of their own.
        if (!daFonte || daFonte->Calculated()) {
            TColumn *coluna = form->DBGridB->AddColumn(campo->FieldName());
            coluna->Title()->SetCaption(RotuloCampo(fonte, campo->FieldName()));
            // Such columns get a fixed width of 150; the others follow ConfiguraColuna with the
            // size rule.
            coluna->SetWidth(150);
        } else {
            kv::ConfiguraColuna(form->DBGridB, campo, fonte, true);
        }
    }
    kv::AlargaUltimaColuna(form->DBGridB);
    const int resultado = form->ShowModal();
    if (focar)
        focar->SetFocus();
    return resultado == mrOk;
}
