#pragma once
// Paints the row of a grid whose key equals the current row's key in its own
// colours while the grid has the focus: navy with the window colour's text
// when selected, teal with yellow text otherwise. It chains itself in front
// of the grid's cell drawing and the query's after-scroll, both kept.

#include "platform/ui/DBGrids.h"

#include <functional>

class TDataSet;
class TField;

class TGridPintor
{
public:
    TGridPintor(TDBGrid *grade, TDataSet *consulta);

    // The integer key field; painting starts with it.
    void SetCampo(TField *campo);
    // The key of the current row, -1 until the first scroll after SetCampo.
    int ChaveLembrada() const { return m_chave; }

    void DesenhaCelula(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State);
    void AposRolar(TDataSet *DataSet);

private:
    TDBGrid *m_grade;
    TDataSet *m_consulta;
    bool m_pintando = false;
    int m_chave = -1;
    TField *m_campo = nullptr;
    TColor m_corFonte;
    TColor m_cor;
    std::function<void(TObject *, const QRect &, int, TColumn *, TGridDrawState)> m_desenhoAnterior;
    std::function<void(TDataSet *)> m_rolagemAnterior;
};
