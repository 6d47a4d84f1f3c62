#pragma once
// The volume labels of an invoice as plain text, for a dot-matrix printer
// or the file Volume.txt on the desktop: N labels side by side per row, one
// label per volume, numbered "<n> de <V> Volume(s)" across the rows.

#include <QString>

class TDataSet;

namespace kv {

class SaidaImpressao;

// Writes the volume fields of the invoice's current record (nfvol,
// nfpesobruto, nfpesoliq, nfespecievolume) in one transaction, under the
// invoice's row lock, only while it may still be written
// (MotivoNotaFiscalFechada: transmitted or cancelled meanwhile, by another
// workstation too, refuses). Empty when written; otherwise the refusal, and
// nothing written.
QString GravaVolumesNota(const TDataSet &nota);

// What the labels of one invoice show.
struct EtiquetaVolume {
    int numero = 0;      // nfnum
    int parceiro = 0;    // nfparcod: trade name and delivery address
    int volumes = 0;     // the invoice's volume count
};

// Labels per row of the label configuration (confgetiqce); below 1, or no
// configuration, raises a message before anything is written.
int EtiquetasPorLinha(int configuracao);

// Writes the labels to the output, which must not be open yet: a printer
// gets its set-up sequences first, a file none. `primeiraImpressao` asks
// for the first-print layout on the first row and is cleared by the print.
void ImprimeEtiquetasVolume(SaidaImpressao &saida, const EtiquetaVolume &nota, int porLinha, bool &primeiraImpressao);

// Where the "<Arquivo>" destination writes: Volume.txt on the desktop.
QString ArquivoEtiquetasVolume();

} // namespace kv
