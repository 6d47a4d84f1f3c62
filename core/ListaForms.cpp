/*
 * Keeps the form records as a singly linked list headed by cabeca, with new records pushed at the
 * front; records are looked up by form Name and freed only all at once.
 */
#include "core/ListaForms.h"

#include "platform/ui/Forms.h"

namespace listaforms {

TipoForm *cabeca = nullptr;

TipoForm *procura(TForm *form)
{
    if (!form)
        return nullptr;
    const QString nome = form->Name();
    // Matching is by name, not by pointer, so a form created again under the same Name reuses its
    // old record; records with a null form never match.
    for (TipoForm *r = cabeca; r; r = r->next)
        if (r->form && r->name == nome)
            return r;
    return nullptr;
}

} // namespace listaforms

TipoForm *PrimeiroTipoForm()
{
    return listaforms::cabeca;
}

void RegistraFormAberto(TForm *form)
{
    if (!form)
        return;
    TipoForm *r = listaforms::procura(form);
    if (!r) {
        r = new TipoForm;
        r->next = listaforms::cabeca;
        listaforms::cabeca = r;
    }
    r->form = form;
    r->vivo = form;
    r->name = form->Name();
    r->open = true;
}

TipoForm *RegistraFormFechado(TForm *form)
{
    TipoForm *r = listaforms::procura(form);
    if (r)
        r->open = false;
    return r;
}

bool FechaPrimeiroFormAberto()
{
    for (TipoForm *r = listaforms::cabeca; r; r = r->next) {
        if (!r->open)
            continue;
        if (!r->vivo) {
            // A form freed without marking itself closed: nothing to close.
            r->open = false;
            continue;
        }
        r->vivo->BringToFront();
        r->vivo->Close();
        // Only one form is asked to close per call; true comes back only once no record is still
        // open.
        return false;
    }
    return true;
}

void LiberaListaForms()
{
    // Only the records are deleted, not the forms; afterwards the list is empty and the next
    // registration starts a new one.
    while (TipoForm *r = listaforms::cabeca) {
        listaforms::cabeca = r->next;
        delete r;
    }
}
