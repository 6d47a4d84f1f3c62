/*
 * Holds the shared pieces the register forms are built from. Factory functions create labelled
 * controls at fixed offsets inside a parent widget. Other helpers set up queries for read-only or
 * cached-update use, check typed codes before a save, and refuse deletions while a row is in use
 * elsewhere. Deletion flows ask ExisteRegistro for each listed use first and show that use's
 * refusal. ExcluiComDependentes runs the use checks, the deletion of dependent rows and the apply
 * in one transaction, and clears the query's cache only after the commit. ComAviso turns
 * exceptions into messages and returns whether the action finished.
 */
#include "registers/RotinasCadastros.h"

#include "core/ExclusaoReferida.h"
#include "registers/ControlesCadastro.h"

#include "core/CamposCodigo.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/TextoControles.h"
#include "core/RotinasGravacao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "core/ValidacaoCodigo.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QStringList>

namespace kv {

void RecusaSeUtilizado(const QString &sql, const QVariant &chave, const QString &mensagem)
{
    // Any row returned by the query is enough to raise the message.
    if (ExisteRegistro(sql, chave))
        throw Exception(mensagem);
}

void ExcluiSeLivre(TDataSource *fonte, const QString &sqlUso, const QVariant &chave, const QString &recusa,
                   const QString &descricao, const QString &entidade)
{
    // The single-use form wraps its pair into the list overload, so both forms follow the same
    // path.
    ExcluiSeLivre(fonte, {{sqlUso, recusa}}, chave, descricao, entidade);
}

bool RecusaSeEmUso(const QList<QPair<QString, QString>> &usos, const QVariant &chave)
{
    // Uses are checked in list order. The first one found shows its own refusal at level 8, and
    // the rest are not queried. An empty list returns false.
    for (const auto &[sql, recusa] : usos)
        if (ExisteRegistro(sql, chave)) {
            Mensagem(recusa, 8);
            return true;
        }
    return false;
}

void ExcluiSeLivre(TDataSource *fonte, const QList<QPair<QString, QString>> &usos, const QVariant &chave,
                   const QString &descricao, const QString &entidade)
{
    // The uses are checked before the confirmation is shown. The same list then goes to
    // ExcluiOuRecusa along with the confirmation to run.
    if (!RecusaSeEmUso(usos, chave))
        ExcluiOuRecusa([&] { ConfirmaExclusao(fonte, descricao, entidade); }, usos);
}

TField *CampoCadastro(TQuery &query, const QString &nome, TFieldType tipo, int tamanho, const QString &rotulo,
                      bool obrigatorio)
{
    // The field is added to the query as a data field and returned, so the caller can set more on
    // it.
    TField *campo = query.AddField(nome, tipo, fkData, tamanho);
    campo->SetDisplayLabel(rotulo);
    campo->SetRequired(obrigatorio);
    return campo;
}

TDBEdit *EditDoCampo(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, int x, int y,
                     int largura)
{
    // Every edit made here is 22 pixels high and turns what the user types to upper case.
    auto *edit = new TDBEdit(pai);
    edit->SetName(QString::fromLatin1(nome));
    edit->SetBounds(x, y, largura, 22);
    edit->SetCharCase(ecUpperCase);
    edit->SetDataSource(fonte);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

TLabel *RotuloEm(QWidget *pai, const char *titulo, int x, int y)
{
    // The title is read as UTF-8, and the label is sized to fit its text.
    auto *l = new TLabel(pai, QString::fromUtf8(titulo));
    l->move(x, y);
    l->adjustSize();
    return l;
}

TDBCheckBox *MarcaDoCampo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *titulo,
                          int x, int y)
{
    // The field stores "S" when checked and "N" when not. The width allows 8 pixels per byte of
    // the title plus 24: "Ativo" gives 64. Accented letters take two bytes and so widen it more.
    auto *c = new TDBCheckBox(pai, QString::fromUtf8(titulo));
    c->SetName(QString::fromLatin1(nome));
    c->setGeometry(x, y, 8 * int(qstrlen(titulo)) + 24, 20);
    c->SetValueChecked(QStringLiteral("S"));
    c->SetValueUnchecked(QStringLiteral("N"));
    c->SetDataSource(fonte);
    c->SetDataField(QString::fromLatin1(coluna));
    return c;
}

TButton *BotaoAoLado(QWidget *pai, const QString &nome, const QString &titulo, const QWidget *junto)
{
    // The button sits 2 pixels right of `junto`, at the same top and height, and is 22 wide.
    // `junto` must already be placed.
    auto *b = new TButton(pai, titulo);
    b->SetName(nome);
    b->setGeometry(junto->x() + junto->width() + 2, junto->y(), 22, junto->height());
    return b;
}

CodigoBusca CodigoComBusca(QWidget *pai, const char *nome, const char *rotulo, int x, int y)
{
    // The label sits at y and the controls 16 pixels below it: the code edit is 70 wide at x, the
    // "..." button 24 wide at x+72, and the read-only description 220 wide at x+98. For nome
    // "edCli" the button is named "bbedCli" and the description "edCliDes".
    RotuloEm(pai, rotulo, x, y);
    CodigoBusca c;
    c.codigo = new TEdit(pai);
    c.codigo->SetName(QString::fromLatin1(nome));
    c.codigo->SetBounds(x, y + 16, 70, 22);
    c.botao = new TBitBtn(pai, QStringLiteral("..."));
    c.botao->SetName(QStringLiteral("bb") + QString::fromLatin1(nome));
    c.botao->SetBounds(x + 72, y + 16, 24, 22);
    c.descricao = new TEdit(pai);
    c.descricao->SetName(QString::fromLatin1(nome) + QStringLiteral("Des"));
    c.descricao->SetReadOnly(true);
    c.descricao->SetBounds(x + 98, y + 16, 220, 22);
    return c;
}

CodigoBusca CodigoComLookup(QWidget *pai, const char *nome, const char *rotulo, int x, int y,
                            const TProvedorSQL &provedor)
{
    CodigoBusca c = CodigoComBusca(pai, nome, rotulo, x, y);
    // The lookup connects the code edit, its description and its button to the provider's SQL.
    c.lookup = new TCriadorLookup(c.codigo, {c.descricao}, c.botao, provedor);
    return c;
}

TPanel *PainelTituloEm(QWidget *form, const QString &titulo)
{
    // Docked at the top with a fixed height of 30.
    auto *painel = new TPanel(form, titulo);
    painel->SetName(QStringLiteral("PanelTitulo"));
    painel->SetAlign(alTop);
    painel->SetHeight(30);
    return painel;
}

TStatusBar *BarraEstadoEm(QWidget *form, std::initializer_list<int> larguras)
{
    // Docked at the bottom, with one panel added for each width, in the order given.
    auto *barra = new TStatusBar(form);
    barra->SetName(QStringLiteral("StatusBar1"));
    barra->SetAlign(alBottom);
    for (int largura : larguras)
        barra->AddPanel(largura);
    return barra;
}

TDBGrid *GradeEm(QWidget *pai, const char *nome, TDataSource *fonte, int x, int y, int largura, int altura,
                 std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    // The grid is read-only and shows one column for each (field, title) pair, in the order given.
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->setGeometry(x, y, largura, altura);
    g->SetReadOnly(true);
    g->SetDataSource(fonte);
    for (const auto &[campo, titulo] : colunas)
        g->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
    return g;
}

TRadioGroup *EscolhaEm(QWidget *pai, const char *nome, const char *titulo, const QStringList &itens, int indice, int x,
                       int y, int largura, int colunas)
{
    auto *g = new TRadioGroup(pai, QString::fromUtf8(titulo));
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->SetColumns(colunas);
    // The height gives 22 for the caption plus 22 for each row of items, with the rows rounded up:
    // 5 items in 2 columns need 3 rows, so 88.
    g->setGeometry(x, y, largura, 22 + 22 * ((int(itens.size()) + colunas - 1) / colunas));
    g->SetItemIndex(indice);
    return g;
}

TCheckBox *CaixaEm(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura)
{
    auto *c = new TCheckBox(pai, QString::fromUtf8(titulo));
    c->SetName(QString::fromLatin1(nome));
    c->setGeometry(x, y, largura, 20);
    return c;
}

TDateTimePicker *DataEm(QWidget *pai, const char *nome, int x, int y)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->setGeometry(x, y, 110, 22);
    return d;
}

// The label is placed at y and the read-only edit 15 pixels below it.
TEdit *LeituraEm(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura)
{
    RotuloEm(pai, titulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setGeometry(x, y + 15, largura, 22);
    e->SetReadOnly(true);
    return e;
}

void PreparaConsultaLeitura(TQuery &query, TDataSource &fonte, const char *nome, const QString &sql)
{
    // AutoEdit is off, so the bound controls do not put the query into edit. Each time the query
    // opens, its float, currency and BCD fields are shown with two decimals and thousands
    // separators.
    query.SetName(QString::fromLatin1(nome));
    query.SetDatabase(vuzov);
    query.SQL.SetText(sql);
    fonte.SetDataSet(&query);
    fonte.AutoEdit = false;
    query.AfterOpen = [](TDataSet *ds) {
        for (TField *f : ds->Fields())
            if (f->DataType() == ftFloat || f->DataType() == ftCurrency || f->DataType() == ftBCD)
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
}

void AbreComValores(TQuery &query, const QString &sql, const QVariantList &valores)
{
    // The query is closed before its SQL is replaced. Each value goes to the parameter at its
    // position, so the SQL is expected to name them :0, :1 and so on in that order.
    query.Close();
    query.SQL.SetText(sql);
    for (int i = 0; i < valores.size(); ++i)
        query.Params[i].SetValue(valores[i]);
    AbreTabela(&query);
}

qint64 ExecutaComValores(const QString &sql, const QVariantList &valores)
{
    // Uses a temporary query and returns the number of rows the statement affected.
    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    for (int i = 0; i < valores.size(); ++i)
        q.Params[i].SetValue(valores[i]);
    q.ExecSQL();
    return q.RowsAffected();
}

bool ConfereCodigoFocado(const QWidget *form, const LookupsCodigo &lookups)
{
    // When no widget has the focus, or the focus is in another window, there is nothing to confirm
    // and the check passes.
    QWidget *foco = QApplication::focusWidget();
    if (!foco || foco->window() != form)
        return true;
    // Only the code edit that has the focus is confirmed, such as a code typed and then saved
    // before leaving the field. A failure shows its message at level 4 and returns false.
    for (const auto &[codigo, provedor] : lookups)
        if (codigo == foco) {
            try {
                ConfereCodigo(foco, provedor);
            } catch (const kv::BaseException &e) {
                Mensagem(e.message(), 4);
                return false;
            }
        }
    return true;
}

namespace rotinascadastros {

// What the apply makes of a field's text: nothing (left empty, or a number
// it leaves out), a code to look up, or a text no numeric code can be.
enum class Leitura { Omitido, Codigo, Invalido };

// Some examples: blank text gives Omitido. Under Texto, "AB" is a Codigo. "12a" is Invalido. Under
// APartirDeUm, "0" or "-3" gives Omitido, while "7" is a Codigo with the value 7.
Leitura le(const CampoAplicado &c, QVariant &codigo)
{
    const QString texto = c.codigo->Text().trimmed();
    if (texto.isEmpty())
        return Leitura::Omitido;
    if (c.tipo == CodigoAplicado::Texto) {
        codigo = texto;
        return Leitura::Codigo;
    }
    bool numero = false;
    const int valor = texto.toInt(&numero);
    if (!numero)
        return Leitura::Invalido;
    if (c.tipo == CodigoAplicado::APartirDeUm && valor < 1)
        return Leitura::Omitido;
    codigo = valor;
    return Leitura::Codigo;
}

void mostraAbaDe(QWidget *controle)
{
    // Walks up through every enclosing tab and makes each one the active page, so a control inside
    // nested page controls ends up visible.
    for (QWidget *w = controle->parentWidget(); w; w = w->parentWidget())
        if (auto *aba = qobject_cast<TTabSheet *>(w); aba && aba->PageControl())
            aba->PageControl()->SetActivePage(aba);
}

} // namespace rotinascadastros

bool ConfereCodigosAplicados(std::initializer_list<CampoAplicado> campos)
{
    using namespace rotinascadastros;
    for (const CampoAplicado &c : campos) {
        QVariant codigo;
        const Leitura leitura = le(c, codigo);
        if (leitura == Leitura::Omitido)
            continue;
        // The lookup is searched for among the code edit's direct children only.
        const auto *lookup = c.codigo->findChild<TCriadorLookup *>(QString(), Qt::FindDirectChildrenOnly);
        // An invalid text fails the first test, so it reaches the message without any query. A
        // code with no row reaches it after the query.
        if (leitura == Leitura::Codigo && ExisteRegistro(lookup->SQLPorCodigo(), codigo))
            continue;
        // Checking stops at the first bad field: its tab is shown, the field gets the focus and
        // the message names its label.
        mostraAbaDe(c.codigo);
        FocaSePossivel(c.codigo);
        Mensagem(QStringLiteral("Código \"") + QString::fromUtf8(c.rotulo) + QStringLiteral("\" inexistente!"), 4);
        return false;
    }
    return true;
}

QString PrazosDoCampo(const QString &texto, TField *campo)
{
    // A conversion error becomes a dataset exception tied to the field, so the error handling can
    // point at that field, as ComAviso does with TratarExcecaoDataSet.
    try {
        return OrdenaPrazos(texto);
    } catch (const kv::EConvertError &) {
        throw TExcecaoDataSet(ValorInvalidoCampo(campo->DisplayName()), campo, true);
    }
}

int LinhasVisiveis(const TDataSet *dataSet)
{
    // One row is added while an insert is open: 3 records in insert state gives 4.
    return dataSet->RecordCount() + (dataSet->State() == dsInsert ? 1 : 0);
}

void ExigeCampos(TDataSet *dataSet, std::span<const CampoObrigatorio> campos)
{
    // Fields are checked in the order given. A null value, or one that is blank after trimming,
    // raises an error for the first missing field, naming its label and pointing at the field.
    for (const CampoObrigatorio &o : campos) {
        TField *f = dataSet->FieldByName(QString::fromLatin1(o.coluna));
        if (f->IsNull() || f->AsString().trimmed().isEmpty())
            throw TExcecaoDataSet(QStringLiteral("É obrigatório o preenchimento do campo \"")
                                      + QString::fromUtf8(o.rotulo) + QStringLiteral("\""),
                                  f, true);
    }
}

void RotulaCampos(TDataSet *dataSet, std::span<const CampoObrigatorio> campos)
{
    for (const CampoObrigatorio &o : campos)
        dataSet->FieldByName(QString::fromLatin1(o.coluna))->SetDisplayLabel(QString::fromUtf8(o.rotulo));
}

bool EmEdicao(const TDataSet *dataSet)
{
    return dataSet->State() == dsEdit || dataSet->State() == dsInsert;
}

void LigaPapelAoParceiro(TDataSet &parceiro, TDataSet &papel)
{
    // The handlers capture `papel` by reference, so it must outlive `parceiro`. These assignments
    // replace any AfterInsert, AfterEdit or AfterCancel handler `parceiro` already had.
    parceiro.AfterInsert = [&papel](TDataSet *) { papel.Insert(); };
    parceiro.AfterEdit = [&papel](TDataSet *) {
        // An edit is passed on only when the role dataset is open and not already in edit or
        // insert. A cancel is passed on only when it is.
        if (papel.Active() && !EmEdicao(&papel))
            papel.Edit();
    };
    parceiro.AfterCancel = [&papel](TDataSet *) {
        if (EmEdicao(&papel))
            papel.Cancel();
    };
}

void IniciaNovoParceiro(TDataSet *parceiro)
{
    // The document is cleared through LimpaCodigo and its edit mask removed. Key 0 marks a row not
    // yet saved, and the situation starts as "A".
    TField *documento = parceiro->FieldByName(QStringLiteral("parcnpjcpf"));
    LimpaCodigo(documento);
    parceiro->FieldByName(QStringLiteral("parcod"))->SetAsInteger(0);
    parceiro->FieldByName(QStringLiteral("parsit"))->SetAsString(QStringLiteral("A"));
    documento->SetEditMask(QString());
}

bool PostaCadastro(TDataSet &dataSet, TPageControl *paginas)
{
    // Returns true only when the post finished. Any error has already been shown by ComAviso.
    return ComAviso([&dataSet] { dataSet.Post(); }, paginas);
}

void PreparaConsultaCache(TQuery &query, TUpdateSQL &atualizacao, TDataSource &fonte, const char *nome,
                          const QString &sql)
{
    query.SetName(QString::fromLatin1(nome));
    query.SetDatabase(vuzov);
    query.SQL.SetText(sql);
    // Parameter 0 starts at 0, so opening before any key is chosen loads the row keyed 0.
    query.Params[0].SetAsInteger(0);
    // Changes stay in the cache until ApplyUpdates, which writes them through the update object.
    query.SetCachedUpdates(true);
    query.SetUpdateObject(&atualizacao);
    fonte.SetDataSet(&query);
    fonte.AutoEdit = false;
}

bool ExcluiComDependentes(const void *dono, TQuery &query, const QStringList &dependentes, int codigo)
{
    // Same as the full form, without a lock statement or use checks.
    return ExcluiComDependentes(dono, query, dependentes, codigo, {}, {});
}

bool ExcluiComDependentes(const void *dono, TQuery &query, const QStringList &dependentes, int codigo,
                          const QString &trava, const QList<QPair<QString, QString>> &usos)
{
    // The steps run in a fixed order inside one transaction: the optional lock, the use checks,
    // the deletion of dependent rows in the order listed, and then the apply of the main row.
    TControleTransacao::IniciarTransacao(dono);
    try {
        if (!trava.isEmpty())
            ExecutaSQL(trava, codigo);
        for (const auto &[sql, recusa] : usos)
            if (ExisteRegistro(sql, codigo)) {
                // A use found rolls back, drops the cached deletion and shows the refusal at level
                // 8, so the row stays loaded.
                TControleTransacao::DesfazerTransacao(dono);
                query.CancelUpdates();
                Mensagem(recusa, 8);
                return false;
            }
        for (const QString &sql : dependentes)
            ExecutaSQL(sql, codigo);
        query.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(dono);
        query.CancelUpdates();
        // A row still named elsewhere is a refusal, not a failure.
        const QString recusa = RecusaReferencia(e);
        // A refusal from the database is shown at level 8, and any other failure with its own
        // message at level 4.
        Mensagem(recusa.isEmpty() ? e.message() : recusa, recusa.isEmpty() ? 4 : 8);
        return false;
    }
    // The cache is cleared only after the commit, so a failure leaves nothing marked as done.
    query.CommitUpdates();
    return true;
}

QString ParametroSQL(QVariantList &valores, const QVariant &valor)
{
    // Appends the value and returns the placeholder for its position: with 2 values already in the
    // list, the new one is ":2".
    valores << valor;
    return QLatin1Char(':') + QString::number(valores.size() - 1);
}

TProvedorSQL ProvedorPapelAtivo(const char *tabela, const char *chave)
{
    // Joining par with parsit = 'A' leaves inactive partners out of both the lookup by code and
    // the search by description.
    const QString juncao = QStringLiteral("join par on %1=parcod and parsit='A'").arg(QLatin1String(chave));
    const QString codigo = QStringLiteral("select pardes from %1 %2 where parcod=:0").arg(QLatin1String(tabela), juncao);
    const QString busca = QStringLiteral("select parcod,pardes from %1 %2 where pardes like :0 order by pardes")
                              .arg(QLatin1String(tabela), juncao);
    return ProvedorSQL(codigo, busca);
}

QString SiglaDigitada(const TEdit *uf)
{
    // Keeps at most the first two letters A to Z after upper-casing, dropping everything else: "
    // sp1" gives "SP".
    QString sigla;
    for (const QChar c : uf->Text().trimmed().toUpper())
        if (c >= u'A' && c <= u'Z' && sigla.size() < 2)
            sigla += c;
    return sigla;
}

TProvedorSQL ProvedorMunicipioUF(const TEdit *uf)
{
    return [uf](QObject *, quint8 tipo, QString &sql) {
        // The state's letters are written into the statement: nothing else
        // may reach it.
        const QString sigla = SiglaDigitada(uf);
        const QString clausula = sigla.isEmpty() ? QString() : QStringLiteral(" and munufsigla='") + sigla + u'\'';
        // Type 1 looks a city up by code and type 2 searches by description. Any other type leaves
        // the SQL unchanged. An empty state code adds no filter.
        if (tipo == 1)
            sql = QStringLiteral("select mundes from mun where muncod=:0") + clausula;
        else if (tipo == 2)
            sql = QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0") + clausula
                  + QStringLiteral(" order by mundes;");
    };
}

void ExigeJurosRecebiveis()
{
    // to_regprocedure gives null when the function does not exist, so the routine is reported as
    // unavailable before any use of it.
    if (!RetornaValor(QStringLiteral("select to_regprocedure('f_calc_juros(integer,date,numeric,text)') is not null"))
             .toBool())
        throw Exception(RotinaIndisponivel(QStringLiteral("f_calc_juros")));
}

void ExigeVisaoRecebiveis()
{
    // to_regclass gives null when the view is missing. The view name includes the sd schema.
    if (!RetornaValor(QStringLiteral("select to_regclass('sd.vw_creceb') is not null")).toBool())
        throw Exception(RotinaIndisponivel(QStringLiteral("sd.vw_creceb")));
}

} // namespace kv

#include "core/Mensagem.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

bool ComAviso(const std::function<void()> &acao, TPageControl *paginas)
{
    // An abort returns false without a message. A dataset error goes to TratarExcecaoDataSet with
    // the pages, and any other BaseException is shown at level 4. Exceptions of any other kind are
    // not caught here.
    try {
        acao();
        return true;
    } catch (const EAbort &) {
        // Whoever aborted has told the user why.
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, paginas);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    return false;
}

void MarcaObrigatorios(TDataSet *dataSet, std::span<const CampoObrigatorio> campos)
{
    // The labels are set before the fields are marked required, so any report of a missing field
    // uses the label.
    RotulaCampos(dataSet, campos);
    for (const CampoObrigatorio &o : campos)
        dataSet->FieldByName(QString::fromLatin1(o.coluna))->SetRequired(true);
}

TDBEdit *EditComRotulo(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, const QString &rotulo,
                       int x, int y, int largura)
{
    // A label 16 pixels high sits at y, and the edit is placed directly below it at y+16.
    auto *label = new TLabel(pai, rotulo);
    label->SetBounds(x, y, largura, 16);
    return EditDoCampo(pai, fonte, nome, campo, x, y + 16, largura);
}

} // namespace kv

#include "platform/ui/ExtCtrls.h"

namespace kv {

TEdit *CaixaDescricao(QWidget *pai, const char *nome, int x, int y, int largura)
{
    // Delegates to EditSimples, passing true as its last argument.
    return EditSimples(pai, nome, x, y, largura, true);
}

TBitBtn *BotaoBusca(QWidget *pai, const char *nome, int x, int y)
{
    // 24 by 22, the same size as the "..." button CodigoComBusca places.
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, 24, 22);
    return b;
}

} // namespace kv
