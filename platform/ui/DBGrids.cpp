/*
 * Shows a dataset as a table: view row r is record r + 1, and each view column is one visible
 * TColumn. The Link passes the dataset's notifications on as a full reload, a row repaint or a
 * move of the current cell. The Model answers the view from the dataset and writes edits into
 * fields, while the Delegate paints cells through OnDrawColumnCell and picks each column's editor.
 * Columns are rebuilt from the visible fields on every reload until the screen adds its own.
 * m_syncing marks the moves of the current cell that the grid makes itself, so they neither move
 * the dataset nor run the column events; the user's moves do both.
 */
#include "platform/ui/DBGrids.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MascaraVazia.h"
#include "platform/ui/StdCtrls.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kv::dbgrids {

// The integer and decimal types; their cells are right-aligned by default.
bool isNumeric(const TField *f)
{
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

// The format a number column takes when its field names none: a decimal
// shows at least two places (money: "149,50", never "149,5") and the
// further ones its value has, up to its scale; whole numbers, and decimals
// of no places (codes among them), as they are.
QString formatoDoTipo(const TField *f)
{
    switch (f->DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        // An unscaled number (plain "numeric") keeps every place it has.
        const int casas = f->DataType() == ftFloat && f->Size() == 0 ? 10 : f->Size();
        // A BCD or currency field of size 0 has no type format and falls back to the display text.
        if (casas <= 0)
            return {};
        return QStringLiteral("#,##0.") + QString(qMin(casas, 2), QLatin1Char('0'))
               + QString(qMax(casas - 2, 0), QLatin1Char('#'));
    }
    default:
        return {};
    }
}

// The text of a cell: a number column shows its field's display format,
// or, without one, its type's; a field's text handler decides by itself.
QString cellText(const TDataSet *ds, int recNo, const TField *f)
{
    // The type's format applies only when the field has neither a display format nor a text
    // handler, and only to a value that converts to a Decimal; anything else gets the dataset's
    // display text for that record.
    if (f->DisplayFormat().isEmpty() && !f->OnGetText) {
        if (const QString formato = formatoDoTipo(f); !formato.isEmpty()) {
            kv::Decimal valor;
            if (kv::Decimal::fromVariant(ds->ValueAt(recNo, f), &valor))
                return valor.format(formato);
        }
    }
    return ds->DisplayTextAt(recNo, f);
}

} // namespace kv::dbgrids

// --- the grid's parts

class TDBGrid::Link : public TDataLink
{
public:
    explicit Link(TDBGrid *grid) : m_grid(grid) {}
    void ActiveChanged() override { m_grid->reload(); }
    void DataSetChanged() override { m_grid->reload(); }
    // A scroll only moves the current cell.
    void DataSetScrolled() override { m_grid->followDataSet(); }
    void RecordChanged(TField *) override;
    // Going into or out of insert changes the row count by the new record's row, hence the full
    // reload.
    void EditingChanged() override { m_grid->reload(); }
    // Rows the grid asked for are announced by its model; any others come
    // as a whole change.
    void RecordsAppended() override;
    void UpdateData() override
    {
        // A cell still being typed in goes into its field before the post.
        if (m_grid->state() == QAbstractItemView::EditingState)
            if (QWidget *editor = QApplication::focusWidget())
                m_grid->commitData(editor);
    }
    void FocusControl(TField *field, bool &handled) override
    {
        // Selects the column of that field on the current record and focuses the grid; a field
        // with no column is left to other controls.
        if (handled || !field || !m_grid->CanFocus())
            return;
        for (TColumn *c : m_grid->m_columns)
            if (c->Field() == field) {
                m_grid->SetSelectedIndex(c->Index());
                m_grid->SetFocus();
                handled = true;
                return;
            }
    }

private:
    TDBGrid *m_grid;
};

class TDBGrid::Model : public QAbstractTableModel
{
public:
    explicit Model(TDBGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

    TDataSet *dataSet() const
    {
        TDataSet *ds = m_grid->m_link->DataSet();
        // Null while the link is inactive, so every member below sees no dataset then.
        return ds && m_grid->m_link->Active() ? ds : nullptr;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        TDataSet *ds = dataSet();
        if (parent.isValid() || !ds)
            return 0;
        // During fetchMore this is the count the view already knows, not the dataset's.
        if (m_linhasAntes >= 0)
            return m_linhasAntes;
        // While a record is being inserted, it has one extra row.
        return ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0);
    }

    // The view asks for more rows when it is scrolled to the last one.
    bool canFetchMore(const QModelIndex &parent) const override
    {
        TDataSet *ds = dataSet();
        // Only a browsing dataset fetches, so an edit or insert is never disturbed by new rows.
        return !parent.isValid() && ds && ds->State() == dsBrowse && ds->CanFetchMore();
    }

    void fetchMore(const QModelIndex &parent) override
    {
        TDataSet *ds = dataSet();
        if (parent.isValid() || !ds)
            return;
        // The rows are read first and announced after: the view must see
        // the old count until the insertion begins.
        const int antes = rowCount();
        m_linhasAntes = antes;
        // A RecordsAppended during this call sees buscando() true and skips the reload; an
        // exception goes to the handler and the count is read again afterwards.
        kv::guarded(m_grid, [&] { ds->FetchMore(); });
        // A dataset that closed while fetching counts as unchanged.
        const int depois = ds->Active() ? ds->RecordCount() : antes;
        if (depois > antes) {
            // E.g. 100 rows known and 150 read: rows 100 to 149 are announced. The override is
            // cleared before endInsertRows, so the view then reads 150.
            beginInsertRows({}, antes, depois - 1);
            m_linhasAntes = -1;
            endInsertRows();
        }
        // Cleared on every path, including when nothing was added.
        m_linhasAntes = -1;
    }

    bool buscando() const { return m_linhasAntes >= 0; }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        int n = 0;
        // Hidden columns are not counted; the view's columns are the visible ones, in order.
        for (TColumn *c : m_grid->m_columns)
            n += c->Visible() ? 1 : 0;
        return n;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        TColumn *col = m_grid->columnAtView(index.column());
        TDataSet *ds = dataSet();
        if (!col || !ds)
            return {};
        TField *f = col->Field();
        switch (role) {
        case Qt::DisplayRole:
            // The row's record is read in place by its number, without moving the dataset.
            return f ? kv::dbgrids::cellText(ds, index.row() + 1, f) : QString();
        case Qt::EditRole:
            if (!f)
                return QString();
            // The current record opens its editor with the field's text in its edit mask; any
            // other row opens with the text its cell shows.
            return index.row() + 1 == ds->RecNo() ? kv::TextoDoCampoNaMascara(f, f->EditMask())
                                                  : kv::dbgrids::cellText(ds, index.row() + 1, f);
        case Qt::BackgroundRole:
            return QBrush(kv::toQColor(col->Color()));
        case Qt::ForegroundRole:
            return QBrush(kv::toQColor(col->Font()->Color()));
        case Qt::FontRole:
            return col->Font()->toQFont(m_grid->font());
        case Qt::TextAlignmentRole: {
            // A column alignment of 0 means none was set: numbers go right and anything else left,
            // and vertical centering is always added.
            Qt::Alignment a = col->Alignment();
            if (!a)
                a = f && kv::dbgrids::isNumeric(f) ? Qt::AlignRight : Qt::AlignLeft;
            return int(a | Qt::AlignVCenter);
        }
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        TColumn *col = m_grid->columnAtView(section);
        return col ? col->Title()->Caption() : QString();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        TColumn *col = m_grid->columnAtView(index.column());
        TField *field = col ? col->Field() : nullptr;
        // Editable only when the grid, the column and the field all allow writing and the field is
        // neither calculated nor a lookup.
        if (!m_grid->m_readOnly && col && !col->ReadOnly() && field && !field->ReadOnly() && !field->Calculated()
            && !field->Lookup())
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        bool written = false;
        kv::guarded(m_grid, [&] {
            TDataSet *ds = dataSet();
            TColumn *col = m_grid->columnAtView(index.column());
            TField *f = col ? col->Field() : nullptr;
            if (!ds || !f)
                return;
            // The edited row's record becomes current first, so the value goes into that record.
            if (ds->RecNo() != index.row() + 1)
                ds->SetRecNo(index.row() + 1);
            if (ds->State() != dsEdit && ds->State() != dsInsert) {
                TDataSource *src = m_grid->DataSource();
                // Outside edit and insert, only AutoEdit on a modifiable dataset lets the edit
                // start; otherwise nothing is written and false is returned.
                if (!src->AutoEdit || !ds->CanModify())
                    return;
                src->Edit();
            }
            kv::EscreveTextoDigitado(f, value.toString(), col->Title()->Caption());
            // Reached only when the write returned; if any step raises, written stays false.
            written = true;
        });
        return written;
    }

    void resetAll()
    {
        // An empty reset makes the view read every count, header and cell again.
        beginResetModel();
        endResetModel();
    }

    void rowChanged(int row)
    {
        // A row out of range, such as -1 for record 0, is ignored.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

private:
    TDBGrid *m_grid;
    int m_linhasAntes = -1;  // the count the view knows, while rows are being fetched
};

void TDBGrid::Link::RecordsAppended()
{
    // Rows appended by this model's fetchMore are announced there; any others reload the grid.
    if (!m_grid->m_model->buscando())
        m_grid->reload();
}

void TDBGrid::Link::RecordChanged(TField *)
{
    // Only the current record's row is repainted.
    if (TDataSet *ds = DataSet())
        m_grid->m_model->rowChanged(ds->RecNo() - 1);
}

class TDBGrid::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(TDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The default cell is painted first, and OnDrawColumnCell then draws over it.
        QStyledItemDelegate::paint(painter, option, index);
        TColumn *col = m_grid->columnAtView(index.column());
        if (!m_grid->OnDrawColumnCell || !col)
            return;
        TCanvas canvas(painter);
        const bool selected = option.state & QStyle::State_Selected;
        // The canvas starts with the column's colour and font, or with the highlight colours on a
        // selected cell.
        canvas.Brush()->SetColor(selected ? clHighlight : col->Color());
        canvas.Font()->Assign(*col->Font());
        if (selected)
            canvas.Font()->SetColor(clHighlightText);
        TGridDrawState state = 0;
        if (selected)
            state |= gdSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= gdFocused;
        // The canvas and record number are set only while the handler runs, so
        // DefaultDrawColumnCell can draw only from inside it.
        m_grid->m_canvas = &canvas;
        m_grid->m_drawingRecNo = index.row() + 1;
        kv::guarded(m_grid, [&] { m_grid->OnDrawColumnCell(m_grid, option.rect, col->Index(), col, state); });
        m_grid->m_canvas = nullptr;
        m_grid->m_drawingRecNo = 0;
    }

    // A column with a pick list is edited in a drop-down list of its values;
    // a column whose field has an edit mask in a masked edit that writes
    // what a data-aware edit of that field would; any other in a line edit,
    // where a decimal column takes the point as the decimal comma.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TColumn *col = m_grid->columnAtView(index.column());
        // A pick list takes precedence over the field's mask.
        if (col && col->PickList().isEmpty() && col->Field() && !col->Field()->EditMask().isEmpty()) {
            auto *mascarada = new TMaskEdit(parent);
            mascarada->setObjectName(QStringLiteral("EdicaoMascarada"));
            mascarada->setFrame(false);
            mascarada->SetEditMask(col->Field()->EditMask());
            return mascarada;
        }
        if (!col || col->PickList().isEmpty()) {
            QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
            // Decimal-comma typing is marked only on the editors of a known column.
            if (editor && col)
                kv::MarcaDigitacaoDecimal(editor, kv::CampoDecimal(col->Field()));
            return editor;
        }
        auto *lista = new QComboBox(parent);
        lista->setObjectName(QStringLiteral("ListaEscolha"));
        lista->addItems(col->PickList());
        return lista;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *lista = qobject_cast<QComboBox *>(editor)) {
            // A value that is not in the pick list selects nothing (index -1).
            lista->setCurrentIndex(lista->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        if (auto *mascarada = qobject_cast<TMaskEdit *>(editor)) {
            mascarada->SetText(index.data(Qt::EditRole).toString());
            // When PrimeiroBrancoMascaraVazia reports a position, the cursor starts there.
            if (const int primeiro = kv::PrimeiroBrancoMascaraVazia(mascarada); primeiro >= 0)
                mascarada->setCursorPosition(primeiro);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *lista = qobject_cast<QComboBox *>(editor)) {
            // With nothing chosen, currentText is empty and the empty text is written.
            model->setData(index, lista->currentText(), Qt::EditRole);
            return;
        }
        if (auto *mascarada = qobject_cast<TMaskEdit *>(editor)) {
            // Nothing typed is no value, not the literals alone ("//").
            const bool vazia = kv::PrimeiroBrancoMascaraVazia(mascarada) >= 0;
            model->setData(index, vazia ? QString() : mascarada->Text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TDBGrid *m_grid;
};

// --- TColumnTitle, TColumn

QString TColumnTitle::Caption() const
{
    // A caption set through SetCaption wins, even an empty one. Otherwise the caption is the
    // field's display label, or the field name while the field cannot be found.
    if (m_set || !m_column)
        return m_caption;
    TField *f = m_column->Field();
    return f ? f->DisplayLabel() : m_column->FieldName();
}

void TColumnTitle::SetCaption(const QString &caption)
{
    m_caption = caption;
    m_set = true;
    // Repaints the grid and its header.
    if (m_column)
        m_column->changed();
}

TColumn::TColumn(TDBGrid *grid, const QString &fieldName)
    : QObject(grid), m_grid(grid), m_fieldName(fieldName), m_title(grid)
{
    // The title points back at its column so that its caption can follow the field.
    m_title.m_column = this;
    // A change to the column's font repaints the grid.
    m_font.OnChange = [this] { changed(); };
}

int TColumn::Index() const
{
    // A linear search of the grid's list; -1 for a column that is no longer in it.
    const auto &cols = m_grid->m_columns;
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == this)
            return int(i);
    return -1;
}

void TColumn::SetFieldName(const QString &name)
{
    m_fieldName = name;
    changed();
}

TField *TColumn::Field() const
{
    // Looked up by name on every call, so the column follows the dataset when it is reopened; null
    // while it is closed.
    TDataSet *ds = m_grid->m_model->dataSet();
    return ds ? ds->FindField(m_fieldName) : nullptr;
}

int TColumn::Width() const
{
    // A visible column reports the view's current width, which the user may have dragged; a hidden
    // one reports its stored width.
    const int v = m_grid->visibleIndex(Index());
    return v >= 0 ? m_grid->columnWidth(v) : m_width;
}

void TColumn::SetWidth(int width)
{
    // Stored even for a hidden column, so reload applies it once the column is shown.
    m_width = width;
    const int v = m_grid->visibleIndex(Index());
    if (v >= 0)
        m_grid->setColumnWidth(v, width);
}

void TColumn::SetColor(TColor color)
{
    m_color = color;
    changed();
}

void TColumn::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    changed();
}

void TColumn::SetVisible(bool visible)
{
    // Showing or hiding changes the view's columns, so the grid reloads; the other setters only
    // repaint.
    m_visible = visible;
    m_grid->columnsChanged();
}

void TColumn::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    changed();
}

void TColumn::changed()
{
    m_grid->viewport()->update();
    m_grid->horizontalHeader()->viewport()->update();
}

// --- TDBGrid

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent), TWinControl(this, clWindow), m_link(std::make_unique<Link>(this)), m_model(new Model(this))
{
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    // One cell at a time is selected; editing starts on a double click, the edit key or any typed
    // key.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setFixedWidth(12);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Header sections map through columnAtView to the clicked visible column.
        if (TColumn *c = columnAtView(section); c && OnTitleClick)
            kv::guarded(this, [&] { OnTitleClick(c); });
    });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (TColumn *c = columnAtView(index.column()); c && OnCellClick)
            kv::guarded(this, [&] { OnCellClick(c); });
    });
}

TDBGrid::~TDBGrid()
{
    // The link is released first, before the rest of the grid is torn down.
    m_link.reset();
}

TDataSource *TDBGrid::DataSource() const
{
    return m_link->DataSource();
}

void TDBGrid::SetDataSource(TDataSource *ds)
{
    m_link->SetDataSource(ds);
    // Reloads at once, which rebuilds automatic columns from the new dataset's fields.
    reload();
}

TColumn *TDBGrid::AddColumn(const QString &fieldName)
{
    // The first own column drops every automatic one: a dataset with five visible fields plus one
    // AddColumn gives a one-column grid.
    if (!m_ownColumns) {
        // The columns taken from the fields give way to the screen's own.
        for (TColumn *c : m_columns)
            delete c;
        m_columns.clear();
        m_ownColumns = true;
    }
    auto *c = new TColumn(this, fieldName);
    m_columns.push_back(c);
    columnsChanged();
    return c;
}

void TDBGrid::ClearColumns()
{
    for (TColumn *c : m_columns)
        delete c;
    m_columns.clear();
    // Back to automatic columns, which the reload builds from the visible fields.
    m_ownColumns = false;
    columnsChanged();
}

TColumn *TDBGrid::Columns(int index) const
{
    // Null outside 0 to ColumnCount() - 1.
    return index >= 0 && index < ColumnCount() ? m_columns[std::size_t(index)] : nullptr;
}

int TDBGrid::SelectedIndex() const
{
    const QModelIndex cur = currentIndex();
    // Without a current cell the first view column is used; with no columns at all the result is
    // 0.
    TColumn *c = columnAtView(cur.isValid() ? cur.column() : 0);
    return c ? c->Index() : 0;
}

void TDBGrid::SetSelectedIndex(int index)
{
    const int v = visibleIndex(index);
    // A hidden or out-of-range column is ignored.
    if (v < 0)
        return;
    TDataSet *ds = m_model->dataSet();
    // The row is the dataset's current record; when there is none, it is the view's current row,
    // at least 0.
    const int row = ds && ds->RecNo() > 0 ? ds->RecNo() - 1 : qMax(0, currentIndex().row());
    setCurrentIndex(m_model->index(row, v));
}

TField *TDBGrid::SelectedField() const
{
    TColumn *c = Columns(SelectedIndex());
    return c ? c->Field() : nullptr;
}

void TDBGrid::DefaultDrawColumnCell(const QRect &rect, int, TColumn *column, TGridDrawState)
{
    TDataSet *ds = m_model->dataSet();
    TField *f = column ? column->Field() : nullptr;
    // Draws only from within OnDrawColumnCell, where m_canvas and m_drawingRecNo are set;
    // elsewhere it does nothing.
    if (!m_canvas || !ds || !f)
        return;
    m_canvas->FillRect(rect);
    const QString text = kv::dbgrids::cellText(ds, m_drawingRecNo, f);
    // Centers the text vertically; numbers end 2 pixels from the right edge, and other text starts
    // 2 pixels from the left.
    const int top = rect.top() + (rect.height() - m_canvas->TextHeight(text)) / 2;
    if (kv::dbgrids::isNumeric(f))
        m_canvas->TextOut(rect.right() - 2 - m_canvas->TextWidth(text), top, text);
    else
        m_canvas->TextOut(rect.left() + 2, top, text);
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Only a move between columns that the grid did not make itself, with OnColExit set, runs the
    // exit.
    if (!m_syncing && OnColExit && current.isValid() && previous.isValid()
        && current.column() != previous.column()) {
        // Back on the column being left while its exit runs, then on to the
        // new one unless the exit refused.
        m_syncing = true;
        setCurrentIndex(previous);
        m_syncing = false;
        // If the exit raises, the application's handler gets the exception and the cell stays on
        // the previous column; the dataset is not moved and OnColEnter does not run.
        try {
            OnColExit(this);
        } catch (...) {
            ::Application().HandleException(this);
            return;
        }
        m_syncing = true;
        // The move is then redone, again marked as the grid's own.
        setCurrentIndex(m_model->index(current.row(), current.column()));
        m_syncing = false;
    }
    QTableView::currentChanged(current, previous);
    // The grid's own moves stop here: they neither move the dataset nor enter a column.
    if (m_syncing || !current.isValid())
        return;
    TDataSet *ds = m_model->dataSet();
    // Row r moves the dataset to record r + 1; if that raises, the cell goes back to the dataset's
    // record.
    if (ds && current.row() + 1 != ds->RecNo()) {
        try {
            ds->SetRecNo(current.row() + 1);
        } catch (...) {
            ::Application().HandleException(this);
            followDataSet();
            return;
        }
    }
    // OnColEnter runs after the dataset has moved, and only for a change of column.
    if (current.column() != previous.column() && OnColEnter)
        kv::guarded(this, [this] { OnColEnter(this); });
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The view's handling comes first, since it may open the editor, and OnDblClick runs after it.
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick)
        kv::guarded(this, [this] { OnDblClick(this); });
}

void TDBGrid::ApplyColor()
{
    TWinControl::ApplyColor();
    // The viewport is repainted as well.
    viewport()->update();
}

void TDBGrid::reload()
{
    // The column index is taken before the columns may be rebuilt.
    const int selected = SelectedIndex();
    // Automatic columns are rebuilt from the dataset's visible fields each time; own columns are
    // kept.
    if (!m_ownColumns) {
        for (TColumn *c : m_columns)
            delete c;
        m_columns.clear();
        if (TDataSet *ds = m_model->dataSet())
            for (TField *f : ds->Fields())
                if (f->Visible())
                    m_columns.push_back(new TColumn(this, f->FieldName()));
    }
    // The reset and the width changes are the grid's own moves and must not move the dataset.
    m_syncing = true;
    m_model->resetAll();
    for (TColumn *c : m_columns)
        if (c->m_width >= 0 && visibleIndex(c->Index()) >= 0)
            setColumnWidth(visibleIndex(c->Index()), c->m_width);
    m_syncing = false;
    // Puts the current cell on the dataset's record.
    followDataSet();
    // Back on the column the user was in: a reload is no move of theirs, so
    // no column is left or entered.
    if (selected > 0) {
        m_syncing = true;
        SetSelectedIndex(selected);
        m_syncing = false;
    }
}

void TDBGrid::columnsChanged()
{
    reload();
}

void TDBGrid::followDataSet()
{
    TDataSet *ds = m_model->dataSet();
    // Nothing happens without an open dataset or a current record (RecNo below 1).
    if (!ds || ds->RecNo() < 1)
        return;
    m_syncing = true;
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    // The column is kept but clamped to the visible columns: column 5 with three visible becomes
    // 2.
    setCurrentIndex(m_model->index(ds->RecNo() - 1, qMin(col, qMax(0, m_model->columnCount() - 1))));
    m_syncing = false;
}

int TDBGrid::visibleIndex(int column) const
{
    // E.g. with columns A, B (hidden) and C, column C gives 1 and column B gives -1.
    if (column < 0 || column >= ColumnCount() || !m_columns[std::size_t(column)]->Visible())
        return -1;
    int v = 0;
    for (int i = 0; i < column; ++i)
        v += m_columns[std::size_t(i)]->Visible() ? 1 : 0;
    return v;
}

TColumn *TDBGrid::columnAtView(int viewColumn) const
{
    int v = 0;
    for (TColumn *c : m_columns)
        if (c->Visible() && v++ == viewColumn)
            return c;
    // Null for a view column past the last visible one.
    return nullptr;
}
