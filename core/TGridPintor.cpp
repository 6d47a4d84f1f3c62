/*
 * Colours the grid rows whose key equals the key remembered at the last scroll. The constructor
 * stores the grid's and the query's existing handlers and puts its own in their place. AposRolar
 * records the new row's key and then calls the old after-scroll handler. DesenhaCelula draws
 * matching rows itself and hands every other cell to the old drawing handler. Nothing is painted
 * until SetCampo gives the key field.
 */
#include "core/TGridPintor.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QRect>

TGridPintor::TGridPintor(TDBGrid *grade, TDataSet *consulta) : m_grade(grade), m_consulta(consulta)
{
    // Colours are taken from the first column, or from the window defaults when the grid has no
    // columns.
    TColumn *primeira = grade->ColumnCount() > 0 ? grade->Columns(0) : nullptr;
    m_corFonte = primeira ? primeira->Font()->Color() : clWindowText;
    m_cor = primeira ? primeira->Color() : clWindow;
    // The old handlers are saved before being replaced, so the chained calls still reach them.
    m_desenhoAnterior = grade->OnDrawColumnCell;
    grade->OnDrawColumnCell = [this](TObject *s, const QRect &r, int c, TColumn *col, TGridDrawState st) {
        DesenhaCelula(s, r, c, col, st);
    };
    m_rolagemAnterior = consulta->AfterScroll;
    consulta->AfterScroll = [this](TDataSet *ds) { AposRolar(ds); };
}

void TGridPintor::SetCampo(TField *campo)
{
    m_campo = campo;
    m_pintando = true;
}

void TGridPintor::AposRolar(TDataSet *DataSet)
{
    // The key is read as an integer at the new current row; until the first scroll after SetCampo
    // it stays -1.
    if (m_pintando && m_campo)
        m_chave = m_campo->AsInteger();
    if (m_rolagemAnterior)
        m_rolagemAnterior(DataSet);
}

void TGridPintor::DesenhaCelula(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                TGridDrawState State)
{
    TCanvas *canvas = m_grade->Canvas();
    const int linha = m_grade->DrawingRecNo();
    // A cell is painted only when the key field is set, the grid has focus, the key is above 0,
    // the drawn record is known and that record holds the remembered key. With 42 remembered,
    // every row holding 42 is painted, not just the current one.
    const bool daChave = m_pintando && m_campo && canvas && m_grade->Focused() && m_chave > 0 && linha > 0
                         && m_consulta->ValueAt(linha, m_campo).toInt() == m_chave;
    if (!daChave) {
        // Any other cell goes to the earlier handler; when there is none, nothing more is drawn
        // here.
        if (m_desenhoAnterior)
            m_desenhoAnterior(Sender, Rect, DataCol, Column, State);
        return;
    }
    if (State & gdSelected) {
        canvas->Brush()->SetColor(clNavy);
        canvas->Font()->SetColor(clWindow);
    } else {
        canvas->Brush()->SetColor(clTeal);
        canvas->Font()->SetColor(clYellow);
    }
    // The cell is filled and its text written here, so the earlier drawing handler never sees
    // these cells.
    canvas->FillRect(Rect);
    TField *f = Column ? Column->Field() : nullptr;
    if (!f)
        return;
    const int top = Rect.top() + 2;
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency: {
        const QString texto = m_consulta->DisplayTextAt(linha, f);
        // Numbers are right-aligned. For example, a text 40 pixels wide in a cell ending at 200
        // starts at 158, or at 152 in a bold column.
        const int margem = (Column->Font()->Style() & fsBold) ? 8 : 2;
        canvas->TextOut(Rect.right() - canvas->TextWidth(texto) - margem, top, texto);
        break;
    }
    default:
        // Every other type is left-aligned, 2 pixels in.
        canvas->TextOut(Rect.left() + 2, top, m_consulta->DisplayTextAt(linha, f));
        break;
    }
}
