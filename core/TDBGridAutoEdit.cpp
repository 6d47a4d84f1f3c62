/*
 * Records each column's read-only flag and colour once at construction, then on each switch sets
 * the data source's automatic edit and sets every recorded column from that snapshot.
 */
#include "core/TDBGridAutoEdit.h"

#include "platform/db/TDataSource.h"
#include "platform/ui/DBGrids.h"

TDBGridAutoEdit::TDBGridAutoEdit(TDBGrid *grade) : m_grade(grade)
{
    for (int i = 0; i < grade->ColumnCount(); ++i) {
        TColumn *c = grade->Columns(i);
        m_colunas.push_back({i, c->ReadOnly(), c->Color()});
    }
}

void TDBGridAutoEdit::SetAutoEdit(bool editando)
{
    if (TDataSource *ds = m_grade->DataSource())
        ds->AutoEdit = editando;
    for (const TInfoColuna &info : m_colunas) {
        TColumn *c = m_grade->Columns(info.Indice);
        // A null column at a recorded index is skipped.
        if (!c)
            continue;
        c->SetReadOnly(!editando || info.SomenteLeitura);
        c->SetColor(editando ? info.Cor : clInfoBk);
    }
}
