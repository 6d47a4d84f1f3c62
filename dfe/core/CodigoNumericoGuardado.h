#pragma once
// The numeric code of a document's access key, drawn once and kept with the
// document, so that every assembly of the same document (the send after the
// generation, a resend, a contingency, a reprint, an event) gives the same
// key.

class TDatabase;

namespace kv {

// Where a kind of document keeps its code, as two statements on its table:
// - `leitura`, for the document's row (:0), gives the kept code as column
//   "codigo" (NULL while none is kept) and as column "chave" the access key
//   stored for the document, empty when there is none;
// - `gravacao` keeps code :0 on row :1 only while the row keeps none, so that
//   its row count tells whether this call kept it.
// `documento` names the kind in messages ("NF", "CT-e").
struct GuardaCodigoNumerico {
    const char *documento;
    const char *leitura;
    const char *gravacao;
};

// The code of document `numero` on row `linha`: the one kept; else the code
// of the key already stored for it (a key once stored stays, whatever made
// it); else one drawn now (sortearCodigoNumerico) and kept on the row by the
// conditional write. Two workstations assembling the same document at once
// get one code: the write that found the row without a code kept its own,
// the other reads that one. Runs on `banco`, inside the transaction open
// there, if any. A row that is not there raises.
int codigoNumericoGuardado(TDatabase *banco, const GuardaCodigoNumerico &guarda, int linha, int numero);

} // namespace kv
