/*
 * Keeps a screen's master query and rule query in step by taking over their scroll, post, insert,
 * edit and filter events. A search opens both lists. When the rule side has its own master field,
 * every master row's rules are read once and indexed by key, and the filter narrows them locally;
 * otherwise the rule statement is reopened with the current master's key. Posting marks changed
 * rows and can write them at once. Repete edits rows through the index, and Grava writes the
 * marked rows with the delete and insert statements in one transaction. m_carregando keeps the
 * editor's scroll handling quiet while a search opens the lists.
 */
#include "fiscal/taxrules/EditorRegras.h"

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace kv {

namespace {

const QString kPresente = QStringLiteral("presente");
const QString kAlterado = QStringLiteral("alterado");

// The controls of both lists suspended for the life of the guard.
class ControlesSuspensos
{
public:
    ControlesSuspensos(TDataSet &a, TDataSet &b) : m_a(a), m_b(b)
    {
        m_a.DisableControls();
        m_b.DisableControls();
    }
    // Controls come back in the reverse order they were suspended, the second list before the
    // first.
    ~ControlesSuspensos()
    {
        m_b.EnableControls();
        m_a.EnableControls();
    }
    ControlesSuspensos(const ControlesSuspensos &) = delete;
    ControlesSuspensos &operator=(const ControlesSuspensos &) = delete;

private:
    TDataSet &m_a;
    TDataSet &m_b;
};

// Opens the query over the statement, binding the values in order; the
// statement is set again only when it changed.
void abre(TQuery &query, const ComandoComValores &comando)
{
    query.Close();
    if (query.SQL.Text() != comando.sql)
        query.SQL.SetText(comando.sql);
    // Binding stops at the shorter of the two lists: with three values and two parameters the
    // third value is dropped, and a parameter with no value keeps what it held before.
    for (int i = 0; i < comando.valores.size() && i < query.Params.Count(); ++i)
        query.Params[i].SetValue(comando.valores[i]);
    AbreTabela(&query);
}

// Binds by position and runs the statement without opening a result; it serves the delete and
// insert queries, whose text is set once in the constructor.
void executa(TQuery &query, const QVariantList &valores)
{
    for (int i = 0; i < valores.size() && i < query.Params.Count(); ++i)
        query.Params[i].SetValue(valores[i]);
    query.ExecSQL();
}

// Two nulls are equal, and a null against any value differs. So a cell cleared from 0 (old 0, new
// null) counts as changed even if the variant types would compare loosely.
bool difere(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() != b.isNull();
    return a != b;
}

} // namespace

// Values follow the statement's own: a command holding [v1] with conditions A and B ends with [v1,
// a, b], matching the positional binding in abre.
void AcrescentaCondicoes(ComandoComValores &comando, const std::vector<CondicaoPesquisa> &condicoes)
{
    for (const CondicaoPesquisa &c : condicoes) {
        comando.sql += c.linha;
        comando.valores << c.valor;
    }
}

// The delete and insert statements are set once here; their database is attached at each write, in
// escreve.
EditorRegras::EditorRegras(TQuery &mestre, TQuery &regras, Configuracao configuracao)
    : m_mestre(mestre), m_regras(regras), m_cfg(std::move(configuracao)), m_exclui(std::make_unique<TQuery>()),
      m_inclui(std::make_unique<TQuery>())
{
    m_exclui->SQL.SetText(m_cfg.sqlExclui);
    m_inclui->SQL.SetText(m_cfg.sqlInclui);
    // The screen's own AfterScroll and BeforePost handlers are kept so the editor's handlers can
    // chain to them and the destructor can put them back.
    m_aposRolarMestre = m_mestre.AfterScroll;
    // The handlers capture this, and the destructor writes to both queries, so the queries must
    // outlive the editor.
    m_mestre.AfterScroll = [this](TDataSet *ds) { mestreMoveu(ds); };
    m_antesDePostar = m_regras.BeforePost;
    m_regras.BeforePost = [this](TDataSet *ds) { regraAntesDePostar(ds); };
    // Rows come only from the search: an insert is dropped without a word.
    m_regras.BeforeInsert = [](TDataSet *) { Abort(); };
    // With no Editavel set every row may be edited; otherwise a refused row aborts the edit before
    // it starts.
    m_regras.BeforeEdit = [this](TDataSet *ds) {
        if (m_cfg.Editavel && !m_cfg.Editavel(*ds))
            Abort();
    };
    m_regras.OnFilterRecord = [this](TDataSet *ds, bool &aceita) { filtra(ds, aceita); };
}

// The two chained handlers get their saved values back; the three slots the editor filled outright
// are emptied.
EditorRegras::~EditorRegras()
{
    m_mestre.AfterScroll = m_aposRolarMestre;
    m_regras.BeforePost = m_antesDePostar;
    m_regras.BeforeInsert = nullptr;
    m_regras.BeforeEdit = nullptr;
    m_regras.OnFilterRecord = nullptr;
}

// The key is empty when the master list is closed or has no rows, and filtra then compares rule
// keys against that empty string.
QString EditorRegras::chaveMestreAtual() const
{
    if (!m_mestre.Active() || m_mestre.IsEmpty())
        return QString();
    return m_mestre.FieldByName(m_cfg.campoMestre)->AsString();
}

void EditorRegras::Pesquisa(const ComandoComValores &mestre, const ComandoComValores &regras)
{
    const ControlesSuspensos suspensos(m_mestre, m_regras);
    // Opening the master scrolls it; the flag makes mestreMoveu skip its own work during that, and
    // the catch clears the flag before rethrowing.
    m_carregando = true;
    try {
        m_soAlterados = false;
        m_linhas.clear();
        m_regras.Close();
        m_mestre.Close();
        // Kept so that reabreRegras can rebind the statement each time the master row changes.
        m_comandoRegras = regras;
        abre(m_mestre, mestre);
        m_chaveAtual = chaveMestreAtual();
        if (m_cfg.campoMestreRegra.isEmpty()) {
            reabreRegras();
        } else {
            // The filter stays off while opening and indexing, so indexa sees every row at its
            // unfiltered position; it goes back on last, once the cached fields and index exist.
            m_regras.SetFiltered(false);
            abre(m_regras, regras);
            guardaCampos();
            indexa();
            m_regras.SetFiltered(true);
        }
    } catch (...) {
        m_carregando = false;
        throw;
    }
    m_carregando = false;
}

// Only the lists and the index are dropped; the key and the changed-only mode are reset by the
// next search or master move.
void EditorRegras::Fecha()
{
    m_regras.Close();
    m_mestre.Close();
    m_linhas.clear();
}

void EditorRegras::PostaPendente()
{
    // Leaves the rule list in browse mode, so a pending edit goes through regraAntesDePostar
    // before the key, the filter or the written rows change.
    if (m_regras.Active())
        m_regras.CheckBrowseMode();
}

// Maps each master key to its rows' positions in ascending order. For example, rows 1 and 2 with
// key "10" and row 3 with "20" give {"10": [1, 2], "20": [3]}. Callers run it with the filter off.
void EditorRegras::indexa()
{
    m_linhas.clear();
    const int n = m_regras.RecordCount();
    for (int i = 1; i <= n; ++i)
        m_linhas[m_regras.ValueAt(i, m_campoMestreRegra).toString()].push_back(i);
}

void EditorRegras::reabreRegras()
{
    // A copy is bound so m_comandoRegras keeps its own first value. With no current master row,
    // the first parameter gets a null value.
    ComandoComValores comando = m_comandoRegras;
    if (!comando.valores.isEmpty())
        comando.valores[0] = m_mestre.Active() && !m_mestre.IsEmpty()
                                 ? m_mestre.FieldByName(m_cfg.campoMestre)->Value()
                                 : QVariant();
    m_regras.SetFiltered(false);
    abre(m_regras, comando);
    guardaCampos();
    m_regras.SetFiltered(true);
}

void EditorRegras::guardaCampos()
{
    // Pointers are taken again for each opening. m_campoAlterado is null when the list has no such
    // column, and changed-only mode then accepts no row.
    m_campoMestreRegra = m_cfg.campoMestreRegra.isEmpty() ? nullptr : m_regras.FieldByName(m_cfg.campoMestreRegra);
    m_campoAlterado = m_regras.FindField(kAlterado);
}

void EditorRegras::mestreMoveu(TDataSet *dataSet)
{
    // The screen's own handler, below, runs in every case, even during a search; only the editor's
    // part waits.
    if (!m_carregando && m_regras.Active()) {
        PostaPendente();
        // Moving the master leaves the changed-only view that MostraAlterados or Grava set.
        m_soAlterados = false;
        m_chaveAtual = chaveMestreAtual();
        if (m_cfg.campoMestreRegra.isEmpty()) {
            const ControlesSuspensos suspensos(m_mestre, m_regras);
            reabreRegras();
        } else {
            // In indexed mode no query runs: the same rows are filtered again against the new key.
            m_regras.ApplyFilter();
        }
    }
    if (m_aposRolarMestre)
        m_aposRolarMestre(dataSet);
}

void EditorRegras::filtra(TDataSet *dataSet, bool &aceita)
{
    // Changed-only mode ignores the master key and the extra filter, so marked rows of every
    // master row show together.
    if (m_soAlterados) {
        aceita = m_campoAlterado && m_campoAlterado->AsString() == QLatin1String("S");
        return;
    }
    // The field pointer is null when rules are read per master row, and those rows need no key
    // check.
    if (m_campoMestreRegra && m_campoMestreRegra->AsString() != m_chaveAtual) {
        aceita = false;
        return;
    }
    aceita = !m_filtroAdicional || m_filtroAdicional(*dataSet);
}

void EditorRegras::DefineFiltroAdicional(std::function<bool(const TDataSet &)> filtro)
{
    m_filtroAdicional = std::move(filtro);
    // With the list closed, the filter waits for the next opening's filtering.
    if (m_regras.Active())
        m_regras.ApplyFilter();
}

void EditorRegras::regraAntesDePostar(TDataSet *dataSet)
{
    // The screen's handler runs first, so an Abort from it stops the post before any mark is set.
    if (m_antesDePostar)
        m_antesDePostar(dataSet);
    // The first editable field whose value differs sets the mark and ends the scan. Nothing here
    // ever sets the mark back, so a row stays marked until it is read again.
    if (TField *alterado = dataSet->FindField(kAlterado)) {
        for (const QString &nome : m_cfg.editaveis) {
            const TField *f = dataSet->FieldByName(nome);
            if (difere(f->Value(), f->OldValue())) {
                alterado->SetAsString(QStringLiteral("S"));
                break;
            }
        }
    }
    // AoPostar sees the mark already set, and the immediate write comes last so it reads the row's
    // final values.
    if (m_cfg.AoPostar)
        m_cfg.AoPostar(*dataSet);
    if (m_cfg.gravaAoPostar)
        escreveEmTransacao(*dataSet);
}

void EditorRegras::escreve(const TDataSet &linha)
{
    // Both statements run on the rule list's database, attached at every call.
    TDatabase *banco = m_regras.Database();
    m_exclui->SetDatabase(banco);
    m_inclui->SetDatabase(banco);
    // Three cases: with no insert values, only the delete runs. With values and insercaoSubstitui
    // set, only the insert runs. With values and the flag clear, the delete runs and then the
    // insert.
    const std::optional<QVariantList> valores = m_cfg.ValoresInclui(linha);
    if (!valores || !m_cfg.insercaoSubstitui)
        executa(*m_exclui, m_cfg.ValoresExclui(linha));
    if (valores)
        executa(*m_inclui, *valores);
}

void EditorRegras::escreveEmTransacao(const TDataSet &linha)
{
    // The delete and the insert of a row stand or fall together: a failing
    // insert must not leave the row's earlier rule deleted.
    TControleTransacao::IniciarTransacao(this);
    try {
        escreve(linha);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

// Checking Editavel here skips a refused row quietly; otherwise Edit would reach BeforeEdit and
// its Abort would end the whole repeat.
void EditorRegras::aplicaValores(const std::vector<std::pair<QString, QVariant>> &valores, bool sobrescreve)
{
    if (m_cfg.Editavel && !m_cfg.Editavel(m_regras))
        return;
    if (!sobrescreve && m_regras.FieldByName(kPresente)->AsString() == QLatin1String("S"))
        return;
    m_regras.Edit();
    for (const auto &[campo, valor] : valores)
        m_regras.FieldByName(campo)->SetValue(valor);
    // Each row is posted on its own, so regraAntesDePostar marks it or writes it at once.
    m_regras.Post();
}

void EditorRegras::Repete(const std::vector<std::pair<QString, QVariant>> &valores, bool sobrescreve, bool todosMestres)
{
    // Posting first keeps the row being edited from being left in edit mode when the record moves.
    PostaPendente();
    if (!m_regras.Active() || m_regras.IsEmpty())
        return;
    if (m_cfg.campoMestreRegra.isEmpty()) {
        // One master row's rules are all there is; a failing row keeps its
        // edit, and the rows written before it stay written.
        const int atual = m_regras.RecNo();
        const int n = m_regras.RecordCount();
        for (int i = 1; i <= n; ++i) {
            m_regras.SetRecNo(i);
            aplicaValores(valores, sobrescreve);
        }
        m_regras.SetRecNo(atual);
        return;
    }

    // The current row's identifying values are read before any move, for the Locate at the end.
    QVariantList linha;
    for (const QString &c : m_cfg.camposLinha)
        linha << m_regras.FieldByName(c)->Value();
    QStringList chaves;
    if (todosMestres) {
        const TField *campo = m_mestre.FieldByName(m_cfg.campoMestre);
        // Keys are read by position with ValueAt, so the master list never scrolls and mestreMoveu
        // does not run during the repeat.
        for (int i = 1; i <= m_mestre.RecordCount(); ++i)
            chaves << m_mestre.ValueAt(i, campo).toString();
    } else {
        chaves << m_chaveAtual;
    }
    const ControlesSuspensos suspensos(m_mestre, m_regras);
    // Each master's rows are reached through the index of the whole list,
    // so the repeat costs one pass however many master rows there are.
    m_regras.SetFiltered(false);
    try {
        for (const QString &chave : chaves)
            for (int recNo : m_linhas.value(chave)) {
                m_regras.SetRecNo(recNo);
                aplicaValores(valores, sobrescreve);
            }
    } catch (...) {
        // The failing row's edit is cancelled and the filter restored before the error goes on.
        m_regras.Cancel();
        m_regras.SetFiltered(true);
        throw;
    }
    m_regras.SetFiltered(true);
    if (!m_cfg.camposLinha.isEmpty())
        m_regras.Locate(m_cfg.camposLinha.join(QLatin1Char(';')), linha.size() == 1 ? linha.first() : QVariant(linha));
}

int EditorRegras::MostraAlterados()
{
    PostaPendente();
    m_soAlterados = true;
    m_regras.ApplyFilter();
    // The count is of the rows that pass the filter in changed-only mode, across every master row.
    return m_regras.RecordCount();
}

int EditorRegras::Grava(const void *dono)
{
    const int marcadas = MostraAlterados();
    const ControlesSuspensos suspensos(m_mestre, m_regras);
    TControleTransacao::IniciarTransacao(dono);
    try {
        // Only the visible rows are walked, and with changed-only mode on those are the marked
        // rows. The marks are not cleared after writing.
        for (m_regras.First(); !m_regras.Eof(); m_regras.Next())
            escreve(m_regras);
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        // After the rollback the list returns to its first row, so the cursor no longer rests on
        // the row that failed.
        m_regras.First();
        throw;
    }
    return marcadas;
}

int EditorRegras::QuantidadeMestres() const
{
    return m_mestre.Active() ? m_mestre.RecordCount() : 0;
}

void RecusaNumeroInvalido(TField *campo, const QString &rotulo)
{
    // Only these four types parse as integers; every other type goes through the decimal reader.
    const bool inteiro = campo->DataType() == ftInteger || campo->DataType() == ftSmallint
                         || campo->DataType() == ftLargeint || campo->DataType() == ftWord;
    // The caption and the type test are captured by value, so the handler outlives this call.
    campo->OnSetText = [rotulo, inteiro](TField *f, const QString &texto) {
        const QString limpo = texto.trimmed();
        // Blank or all-space text clears the field instead of being refused.
        if (limpo.isEmpty()) {
            f->Clear();
            return;
        }
        bool ok = false;
        if (inteiro) {
            // For example, " 12 " trims to 12 and is stored, while "1,5" fails toInt on an integer
            // field and raises the caption's message.
            const int v = limpo.toInt(&ok);
            if (ok)
                f->SetAsInteger(v);
        } else {
            Decimal v;
            ok = kv::LeNumeroDigitado(limpo, &v);
            if (ok)
                f->SetAsDecimal(v);
        }
        if (!ok)
            throw TExcecaoDataSet(ValorInvalidoCampo(rotulo), f, true);
    };
}

} // namespace kv
