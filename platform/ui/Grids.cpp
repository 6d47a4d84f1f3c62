/*
 * Makes a QTableWidget into a text grid addressed column first, with no row header. Tab leaves the
 * grid instead of moving between cells, and every move of the current cell fires OnSelectCell.
 */
#include "platform/ui/Grids.h"

#include <QHeaderView>

TStringGrid::TStringGrid(QWidget *parent) : QTableWidget(parent), TWinControl(this, clWindow)
{
    verticalHeader()->hide();
    setTabKeyNavigation(false);
    connect(this, &QTableWidget::currentCellChanged, this, [this] {
        if (OnSelectCell)
            kv::guarded(this, [this] { OnSelectCell(this); });
    });
}

QString TStringGrid::Cells(int col, int row) const
{
    // Qt takes the row first, so the arguments are swapped. An unset cell reads as empty.
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    if (QTableWidgetItem *it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
}
