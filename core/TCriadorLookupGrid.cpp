/*
 * The constructor takes the grid's free column events and goes in front of the dataset's
 * AfterScroll. Each column registered with AdicionarColuna brings its own provider and target
 * fields. CodigoLembrado is taken on scroll and on column entry, and column exit compares it with
 * the cell to decide whether the code is validated. Space in a lookup column opens the grid
 * search.
 */
#include "core/TCriadorLookupGrid.h"

#include "core/DialogosBusca.h"
#include "core/RotinasForm.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"

TCriadorLookupGrid::TCriadorLookupGrid(TDBGrid *grade)
    : m_grade(grade), m_dados(grade->DataSource() ? grade->DataSource()->DataSet() : nullptr)
{
    if (!grade->OnColEnter)
        grade->OnColEnter = [this](TObject *s) { GridColEnter(s); };
    if (!grade->OnColExit)
        grade->OnColExit = [this](TObject *s) { GridColExit(s); };
    if (!grade->OnKeyPress)
        grade->OnKeyPress = [this](TObject *s, QChar &k) { GridKeyPress(s, k); };
    if (m_dados) {
        // The previous handler is kept and called after this one.
        m_aposRolarAnterior = m_dados->AfterScroll;
        m_dados->AfterScroll = [this](TDataSet *ds) { DataSetAfterScroll(ds); };
    }
}

TCriadorLookupGrid::~TCriadorLookupGrid() = default;

TColunaLookup *TCriadorLookupGrid::AdicionarColuna(TColumn *coluna, TProvedorSQLGrade provedor,
                                                   const QList<TField *> &alvos)
{
    m_colunas.push_back(std::make_unique<TColunaLookup>(TColunaLookup{coluna, alvos, std::move(provedor), true}));
    return m_colunas.back().get();
}

TColunaLookup *TCriadorLookupGrid::colunaSelecionada() const
{
    // Only registered, enabled columns match; anywhere else the handlers return without acting.
    TColumn *atual = m_grade->Columns(m_grade->SelectedIndex());
    for (const auto &c : m_colunas)
        if (c->Coluna == atual && c->Habilitado)
            return c.get();
    return nullptr;
}

QString TCriadorLookupGrid::sql(const TColunaLookup *c, quint8 tipo) const
{
    QString texto;
    // The provider gets the grid and the selected column's index.
    if (c->Provedor)
        c->Provedor(m_grade, m_grade->SelectedIndex(), tipo, texto);
    // The grid search lists at most 50 rows, as the lookup dialogs do, so a
    // large register is never read whole.
    if (tipo == 2 && !texto.isEmpty())
        texto = kv::ComLimite(texto, true, 50);
    return texto;
}

void TCriadorLookupGrid::DataSetAfterScroll(TDataSet *DataSet)
{
    if (TField *f = m_grade->SelectedField())
        CodigoLembrado = f->Text();
    if (m_aposRolarAnterior)
        m_aposRolarAnterior(DataSet);
}

void TCriadorLookupGrid::GridColEnter(TObject *)
{
    // Only after an exit found the code unchanged; otherwise CodigoLembrado keeps what AfterScroll
    // stored.
    if (!colunaSelecionada() || !m_codigoInalterado)
        return;
    if (TField *f = m_grade->SelectedField())
        CodigoLembrado = f->Text();
    LembrarCodigo = false;
}

void TCriadorLookupGrid::GridColExit(TObject *)
{
    TColunaLookup *c = colunaSelecionada();
    TField *f = m_grade->SelectedField();
    if (!c || !f || !m_dados)
        return;
    // A code of an existing row left as it was is not looked up again; a
    // new row's code is checked on every exit.
    if (m_dados->State() != dsInsert && f->OldValue() == f->Value() && f->Text() == CodigoLembrado) {
        m_codigoInalterado = true;
        return;
    }
    m_codigoInalterado = false;
    ValidaCodigoGrade(m_grade, c->Alvos, sql(c, 1), sql(c, 2), true);
}

void TCriadorLookupGrid::GridKeyPress(TObject *, QChar &Key)
{
    EnterGrade(m_grade, Key);
    if (Key != QLatin1Char(' '))
        return;
    TColunaLookup *c = colunaSelecionada();
    // On a read-only column or field, Space is typed as usual.
    if (!c || c->Coluna->ReadOnly() || (c->Coluna->Field() && c->Coluna->Field()->ReadOnly()))
        return;
    // The blank opens the search instead of typing into the cell.
    Key = QChar();
    LocalizaGrade(m_grade, c->Alvos, sql(c, 2), false, true);
}
