#pragma once
// The grid of a data source: one row per record, one column per TColumn.
//
// The selected row is the dataset's current record both ways: choosing a row
// moves the dataset and a scroll of the dataset moves the selection. A cell
// typed in puts the dataset into edit (AutoEdit) and writes the field of the
// current record. A grid without columns of its own shows every visible field.

#include "platform/db/TDataSource.h"
#include "platform/ui/Controls.h"

#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

class TDBGrid;
class TField;

class TColumnTitle
{
public:
    explicit TColumnTitle(TDBGrid *grid) : m_grid(grid) {}
    // The field's display label until set.
    QString Caption() const;
    void SetCaption(const QString &caption);

private:
    friend class TColumn;
    TDBGrid *m_grid;
    class TColumn *m_column = nullptr;
    QString m_caption;
    bool m_set = false;
};

class TColumn : public QObject
{
    Q_OBJECT
public:
    TColumn(TDBGrid *grid, const QString &fieldName);

    TDBGrid *Grid() const { return m_grid; }
    int Index() const;
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The field of the grid's open dataset; null when none.
    TField *Field() const;
    TColumnTitle *Title() { return &m_title; }
    int Width() const;
    void SetWidth(int width);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFont *Font() { return &m_font; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // 0: by the field (numbers to the right).
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    // The values a cell of the column is chosen from: its editor is a
    // drop-down list of them instead of a text box.
    QStringList PickList() const { return m_pickList; }
    void SetPickList(const QStringList &items) { m_pickList = items; }

private:
    friend class TDBGrid;
    friend class TColumnTitle;
    void changed();

    TDBGrid *m_grid;
    QString m_fieldName;
    TColumnTitle m_title;
    int m_width = -1;
    TColor m_color = clWindow;
    TFont m_font;
    bool m_readOnly = false;
    bool m_visible = true;
    Qt::Alignment m_alignment;
    QStringList m_pickList;
};

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

class TDBGrid : public QTableView, public TWinControl
{
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *ds);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Columns of the screen's choosing; the first one added replaces the
    // columns taken from the fields, and clearing brings those back.
    TColumn *AddColumn(const QString &fieldName);
    void ClearColumns();
    int ColumnCount() const { return int(m_columns.size()); }
    TColumn *Columns(int index) const;

    // The selected column (among all columns) and its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TField *SelectedField() const;

    // While a cell is drawn: its canvas and the record it shows (1-based);
    // null and 0 outside drawing.
    TCanvas *Canvas() const { return m_canvas; }
    int DrawingRecNo() const { return m_drawingRecNo; }
    // Draws the cell's text with the canvas' brush and font.
    void DefaultDrawColumnCell(const QRect &rect, int dataCol, TColumn *column, TGridDrawState state);

    TNotifyEvent OnColEnter;
    // Runs before the selection leaves a column, while SelectedIndex() still
    // names it; raising (the silent abort included) keeps the user there.
    TNotifyEvent OnColExit;
    std::function<void(TColumn *Column)> OnTitleClick;
    std::function<void(TColumn *Column)> OnCellClick;
    std::function<void(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State)>
        OnDrawColumnCell;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void ApplyColor() override;

private:
    friend class TColumn;
    friend class TColumnTitle;
    class Link;
    class Model;
    class Delegate;

    void reload();
    void columnsChanged();
    void followDataSet();
    int visibleIndex(int column) const;
    TColumn *columnAtView(int viewColumn) const;

    std::unique_ptr<Link> m_link;
    Model *m_model;
    std::vector<TColumn *> m_columns;
    bool m_ownColumns = false;
    bool m_readOnly = false;
    bool m_syncing = false;
    TCanvas *m_canvas = nullptr;
    int m_drawingRecNo = 0;
};
