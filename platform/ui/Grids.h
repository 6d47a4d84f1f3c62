#pragma once
// A grid of texts, addressed by column and row as the screens do.

#include "platform/ui/Controls.h"

#include <QTableWidget>

class TStringGrid : public QTableWidget, public TWinControl
{
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);

    int ColCount() const { return columnCount(); }
    void SetColCount(int count) { setColumnCount(count); }
    int RowCount() const { return rowCount(); }
    void SetRowCount(int count) { setRowCount(count); }
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    int Col() const { return currentColumn(); }
    int Row() const { return currentRow(); }
    void SetCol(int col) { setCurrentCell(qMax(0, currentRow()), col); }
    void SetRow(int row) { setCurrentCell(row, qMax(0, currentColumn())); }
    void SetColWidths(int col, int width) { setColumnWidth(col, width); }
    // Column titles (the fixed row of the screens).
    void SetTitles(const QStringList &titles) { setHorizontalHeaderLabels(titles); }

    // The current cell moved.
    TNotifyEvent OnSelectCell;
};
