#pragma once
// The program-wide list of open forms. The show-or-create routine registers
// every form it shows; forms mark themselves closed when they close; the
// main form closes the open ones before it closes itself. Records are kept
// (and reused by name) until LiberaListaForms. User-interface thread only.

#include <QPointer>
#include <QString>

class TForm;

struct TipoForm {
    // The form last registered under this name; not owned. Kept as it was
    // registered even after the form is gone, so the record is found again
    // by name.
    TForm *form = nullptr;
    QString name;
    bool open = false;
    TipoForm *next = nullptr;
    // Whether `form` still exists.
    QPointer<TForm> vivo;
};

// The first record (the one registered last as a new record); null when empty.
TipoForm *PrimeiroTipoForm();

// The record of the form's Name (reused) or a new one at the head: open.
void RegistraFormAberto(TForm *form);
// Marks the form's record closed; null when it has none.
TipoForm *RegistraFormFechado(TForm *form);
// Brings the first open form to the front and asks it to close (False); True
// when no form is open.
bool FechaPrimeiroFormAberto();
// Frees every record.
void LiberaListaForms();
