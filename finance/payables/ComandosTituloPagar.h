#pragma once
// What the payables screen's commands may do to a saved title, judged by the
// statuses of the documents of its instalments.

namespace kv {

// The title's documents as the commands see them.
struct DocumentosTituloPagar {
    bool vivo = false;   // a document in any status but 'EX' and 'BA'
    bool baixado = false; // a document written off ('BA')
    bool aberto = false; // a document in 'LA' or 'AN' (what the write-off takes)
};
DocumentosTituloPagar SituacaoDocumentosTitulo(int empresa, int titulo);

// Deletes the title in one transaction: its documents still in 'LA' become
// 'EX' with a history row each, and every instalment 'X'; the title row
// stays, and documents in other statuses keep theirs. The documents are
// locked first: false, with nothing changed, when one of them is written
// off (then or by another workstation meanwhile). Errors roll back and
// propagate.
bool ExcluiTituloPagar(int empresa, int titulo);

} // namespace kv
