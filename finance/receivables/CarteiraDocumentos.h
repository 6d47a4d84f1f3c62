#pragma once
// The move of open documents to another collection portfolio, without a
// window: every document's portfolio and one history row repeating its
// status, in one transaction begun and ended here on the database component.

#include <QString>

#include <vector>

class TDataSet;

namespace kv {

// A marked document and the status it was listed with.
struct DocumentoCarteira {
    int Documento = 0;
    QString Status;
    bool operator==(const DocumentoCarteira &o) const { return Documento == o.Documento && Status == o.Status; }
};

// The documents (doccod) to move, of the current company. Each moves only
// while it still has the status it was listed with, decided on its row: one
// whose status changed meanwhile (settled, renegotiated, cancelled) refuses
// the whole ("O documento N não está mais em aberto."). Which documents a
// screen lists is its own: "Todos os Títulos" leaves the settled ones out
// (f_doc_baixado), the situations "Antecipados" and "Em Custódia" name them.
void EnviaParaCarteira(const std::vector<DocumentoCarteira> &documentos, int carteira);
// The rows of the list marked "X", with their status, in list order.
std::vector<DocumentoCarteira> DocumentosMarcados(const TDataSet &lista);

} // namespace kv
