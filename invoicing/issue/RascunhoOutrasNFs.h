#pragma once
// The draft of the other-outgoing-invoice screen. An invoice being typed is
// kept in the database under invoice code 0, one slot for the whole
// database. The slot belongs to the user and company that took it (table
// nfrascunho): only they may recover or discard what it holds, and anyone
// else is told who is typing. Taking it is one conditional statement, so
// two workstations opening the screen at once cannot both have it.
//
// The draft write stores the header and items after each item is added.

#include <QString>

class TQuery;

namespace kv {

// Who holds the draft slot; user 0 when nobody.
struct DonoRascunho {
    int usuario = 0;
    int empresa = 0;
    QString nomeUsuario, nomeEmpresa;
};

// Takes the slot for the user and company: free, already theirs, or held
// by a user whose session is gone and whose draft holds nothing. A slot
// whose draft (code 0) another user or company wrote is never taken. True
// when the slot is now theirs.
bool TomaRascunho(int usuario, int empresa);
// Who holds the slot (or wrote its draft, when nobody holds it).
DonoRascunho DonoDoRascunho();
// The message for a user who may not use the slot.
QString TextoRascunhoOcupado(const DonoRascunho &dono);
// Gives the slot back, unless a draft is still kept in it.
void LiberaRascunho(int usuario, int empresa);
// Whether a draft is kept in the slot.
bool ExisteRascunho();
// Deletes the draft rows of the slot, when the user and company hold it,
// and those of `codigo` (a draft written under a code of its own: a
// duplicate's, or an invoice whose save failed) when that invoice has no
// number and the user wrote it. One transaction.
void DescartaRascunho(int usuario, int empresa, int codigo);

// After an item is added: the header (under its code, or a new negative one
// when it is not being edited) with no number yet unless it is a stored
// invoice, and the item just posted, written in one transaction; then the
// header and its NF-e row back in edit. The header's checks run on its post.
void GravaRascunho(TQuery &nf, TQuery &nfi, TQuery &nfe, const QString &tipoFrete, bool notaGravada);

} // namespace kv
