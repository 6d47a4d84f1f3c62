/*
 * Gives a data grid its selection behaviour. The mark field holds "X" on marked rows; each toggle
 * posts the row, moves the totals by that row and tells OnTotais. A title click flips every row's
 * mark on the mark column, and on any other column it searches that column. Walks over all rows go
 * through PercursoGuardado, which stops repainting and returns to the starting row. The free
 * functions search a column or write one value into a column on every row.
 */
#include "core/TGridCustomizado.h"

#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"

namespace {

const QString kMarcado = QStringLiteral("X");

// Null when the grid has no data source; callers then do nothing.
TDataSet *dadosDa(TDBGrid *grade)
{
    return grade->DataSource() ? grade->DataSource()->DataSet() : nullptr;
}

// Repainting stopped and the position kept for a walk over every row; both
// come back however the walk ends.
class PercursoGuardado
{
public:
    // The bookmark is taken before the walk moves the cursor; DisableControls is balanced by
    // EnableControls in the destructor.
    explicit PercursoGuardado(TDataSet *ds) : m_ds(ds), m_marca(ds->GetBookmark()) { ds->DisableControls(); }
    ~PercursoGuardado()
    {
        try {
            // A failed Post can leave the row in edit or insert; it is cancelled first so the
            // dataset can move back to the bookmark.
            if (m_ds->State() == dsEdit || m_ds->State() == dsInsert)
                m_ds->Cancel();
            if (m_ds->BookmarkValid(m_marca))
                m_ds->GotoBookmark(m_marca);
        } catch (...) {
            // A failure to return is less important than the error that ended
            // the walk, which is on its way to the user.
        }
        // Outside the try, so repainting always comes back, even when returning to the bookmark
        // failed.
        m_ds->EnableControls();
    }
    PercursoGuardado(const PercursoGuardado &) = delete;
    PercursoGuardado &operator=(const PercursoGuardado &) = delete;

private:
    TDataSet *m_ds;
    TBookmark m_marca;
};

} // namespace

TGridCustomizado::TGridCustomizado(TDBGrid *grade) : m_grade(grade)
{
    // Each handler is hooked only where the grid has none.
    if (!grade->OnDblClick)
        grade->OnDblClick = [this](TObject *s) { GridDblClick(s); };
    if (!grade->OnTitleClick)
        grade->OnTitleClick = [this](TColumn *c) { MarcarTodos(c); };
    if (!grade->OnKeyPress)
        grade->OnKeyPress = [this](TObject *s, QChar &k) { GridKeyPress(s, k); };
}

void TGridCustomizado::DefinirColunaMarcacao(TColumn *coluna)
{
    m_selecao = true;
    m_marca = coluna->Field();
    coluna->Title()->SetCaption(QString());
}

TCampoTotal *TGridCustomizado::AdicionarTotal(TField *campo, int tipo)
{
    return m_totais.Adicionar(campo, tipo);
}

bool TGridCustomizado::marcaGravavel() const
{
    // Without a mark column, or with a read-only one, every marking path does nothing.
    return m_marca && !m_marca->ReadOnly();
}

void TGridCustomizado::avisaTotais()
{
    if (OnTotais)
        OnTotais(m_totais.Catalogo());
}

void TGridCustomizado::AlternarMarca()
{
    TDataSet *ds = dadosDa(m_grade);
    if (!marcaGravavel() || !ds || ds->IsEmpty())
        return;
    ds->Edit();
    // Only the exact "X" counts as marked. Empty, " " or any other value becomes "X" and adds the
    // row to the totals.
    if (m_marca->AsString() == kMarcado) {
        m_marca->SetAsString(QString());
        m_totais.Subtrair();
    } else {
        m_marca->SetAsString(kMarcado);
        // Somar reads the current row, whose values the mark change leaves as they are.
        m_totais.Somar();
    }
    ds->Post();
    avisaTotais();
}

void TGridCustomizado::GridDblClick(TObject *)
{
    if (m_selecao && marcaGravavel())
        AlternarMarca();
}

void TGridCustomizado::GridKeyPress(TObject *, QChar &Key)
{
    // Only the blank, in selection mode and with the first column selected, toggles the mark;
    // every other key goes on to the grid as usual.
    if (Key != QLatin1Char(' ') || !m_selecao || m_grade->SelectedIndex() != 0)
        return;
    AlternarMarca();
    // The blank toggled the mark; it must not go on to edit the cell.
    Key = QChar();
}

void TGridCustomizado::MarcarTodos(TColumn *coluna)
{
    // Outside selection mode, or on another column, a title click searches that column.
    if (!m_selecao || !coluna || coluna->Field() != m_marca) {
        LocalizaNaColuna(coluna);
        return;
    }
    TDataSet *ds = dadosDa(m_grade);
    if (!marcaGravavel() || !ds)
        return;
    PercursoGuardado guarda(ds);
    ds->First();
    // Totals restart at zero because every row is about to be set. Unmarking leaves them at 0, and
    // marking adds every row back.
    m_totais.Zerar();
    // A title of "X" means everything is marked, so this click sets " " on every row. Any other
    // title sets "X", and DefinirColunaMarcacao cleared the title, so the first click marks all.
    const QString valor = coluna->Title()->Caption() == kMarcado ? QStringLiteral(" ") : kMarcado;
    coluna->Title()->SetCaption(valor);
    // If a Post fails partway, the guard cancels the open edit and returns to the starting row;
    // rows already posted keep their new mark.
    while (!ds->Eof()) {
        ds->Edit();
        if (valor == kMarcado)
            m_totais.Somar();
        m_marca->SetAsString(valor);
        ds->Post();
        ds->Next();
    }
    avisaTotais();
}

void TGridCustomizado::ZerarTotais()
{
    m_totais.Zerar();
    avisaTotais();
}

void LocalizaNaColuna(TColumn *coluna)
{
    TField *campo = coluna ? coluna->Field() : nullptr;
    if (campo)
        LocalizaNaColuna(coluna, QStringLiteral("Busca"), campo->DisplayLabel(),
                         QStringLiteral("Registro não encontrado."));
}

void LocalizaNaColuna(TColumn *coluna, const QString &titulo, const QString &rotulo, const QString &naoEncontrado)
{
    TField *campo = coluna ? coluna->Field() : nullptr;
    if (!campo || campo->FieldKind() != fkData)
        return;
    QString texto;
    // A cancelled question searches nothing and shows no message.
    if (!kv::PerguntaTexto(titulo, QStringLiteral("Informe (o/a) ") + rotulo + QStringLiteral("."), texto))
        return;
    TDataSet *ds = campo->DataSet();
    const int linhas = ds->RecordCount();
    // Records are read by number, 1 to RecordCount, and the cursor moves only to the first match.
    for (int r = 1; r <= linhas; ++r) {
        const QVariant valor = ds->ValueAt(r, campo);
        // Null values never match. The comparison uses the display text, ignoring case, so "sil"
        // finds "Silva".
        if (!valor.isNull() && ds->DisplayTextAt(r, campo).startsWith(texto, Qt::CaseInsensitive)) {
            ds->SetRecNo(r);
            return;
        }
    }
    Mensagem(naoEncontrado, 8);
}

void AtribuirMesmoValor(TGridCustomizado *grade)
{
    TDBGrid *g = grade->Grade();
    // The value goes into the column the grid has selected.
    TColumn *coluna = g->Columns(g->SelectedIndex());
    TField *campo = coluna ? coluna->Field() : nullptr;
    // Both the field and the column must be writable.
    if (!campo || campo->ReadOnly() || coluna->ReadOnly())
        return;
    QString valor;
    if (!kv::PerguntaTexto(QStringLiteral("Mesmo valor"),
                           QStringLiteral("Atribuir para ") + campo->DisplayLabel() + QStringLiteral(" o Valor: "),
                           valor))
        return;
    TDataSet *ds = campo->DataSet();
    // The guard returns to the starting row afterwards; if a Post fails midway, rows already
    // posted keep the new value.
    PercursoGuardado guarda(ds);
    ds->First();
    while (!ds->Eof()) {
        ds->Edit();
        campo->SetAsString(valor);
        ds->Post();
        ds->Next();
    }
}
