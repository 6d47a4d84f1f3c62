#pragma once
// The list of companies, customers and suppliers whose state registration is
// not valid for their state, as a fixed-width text listing for a dot-matrix
// printer port or the desktop file "InscricoesInvalidas.txt".

#include <QString>

namespace kv {

// The file the listing goes to for the destination "<Arquivo>".
QString ArquivoInscricoesInvalidas();

// Writes one listing to the destination (a port, or "<Arquivo>" for the
// desktop file, which is then opened in the desktop's editor). A failure of
// the statement or of the registration check stops the listing with its
// message; the output is closed first, and the file is still shown with what
// was written.
void ImprimeInscricoesInvalidas(const QString &destino);

} // namespace kv
