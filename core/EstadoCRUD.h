#pragma once
// The state of a CRUD screen, derived from its dataset's state, and the
// component through which a screen hears of state and record changes.

#include <functional>

class TDataSet;

enum TEstadoTela { tetConsulta = 0, tetInsercao = 1, tetAlteracao = 2 };

using TMudarEstadoEvento = std::function<void(TEstadoTela p_estado)>;
// The form passes its dataset.
using TMudarDeRegistro = std::function<void(TDataSet *sender)>;

// Carries the two events only; the form fires them.
class TEstadoCRUD
{
public:
    // After the screen changed state (buttons and status bar already set):
    // the screen enables its own extra controls here.
    TMudarEstadoEvento aoMudarDeEstado;
    // After the dataset moved to another record: the screen fills the
    // descriptions of the record here.
    TMudarDeRegistro aoMudarDeRegistro;
};
