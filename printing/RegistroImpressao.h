#pragma once
// What the printing subsystem offers the program's start: the hooks of core/
// it fills (print manager, printer choice, invoice print dispatcher, draft
// print) and the registries through which routines of other folders join
// its dispatch tables, always by an explicit call from app/.

#include <QString>

#include <functional>

namespace kv {

// A text print of the print manager: the chosen layout's file name
// (gerimprarquivo) and the condition built from the parameters.
using RotinaTextoGerImpr = std::function<void(const QString &arquivo, const QString &condicao)>;
// The text routine of an operation code ("ROMANEIO"); replaces an earlier one.
void RegistraRotinaTexto(const QString &sigla, RotinaTextoGerImpr rotina);
// Null when none is registered.
RotinaTextoGerImpr RotinaTexto(const QString &sigla);

// A report-file print of the print manager (a layout of type 'R'): the
// layout's file, a plain name in the folder "RAV", and the parameter text as
// the caller gave it.
using RotinaRelatorioGerImpr = std::function<void(const QString &arquivo, const QString &parametros)>;
// The report-file routine of an operation code ("CAIXA_BALCAO"); replaces an
// earlier one.
void RegistraRotinaRelatorio(const QString &sigla, RotinaRelatorioGerImpr rotina);
// Null when none is registered.
RotinaRelatorioGerImpr RotinaRelatorio(const QString &sigla);

// An invoice layout of the dispatcher: the invoice statement, the reprint
// note, the printer and the ask-again flag.
using LayoutNotaFiscal = std::function<void(const QString &sql, const QString &nota, const QString &impressora,
                                            bool perguntaNovamente)>;
void RegistraLayoutNotaFiscal(int codigo, LayoutNotaFiscal rotina);
LayoutNotaFiscal LayoutNota(int codigo);

// A draft layout entry: the invoice statement, the destination, the announce
// and authorisation-copy flags.
using EntradaRascunho = std::function<void(const QString &sql, const QString &destino, bool anuncia,
                                           bool viaAutorizacao)>;
// Under its print-manager key ("lay0001", compared with case) and its number
// in conf.conflayrascunho (0 for a layout reached only by key).
void RegistraRascunho(const QString &chave, int numero, EntradaRascunho entrada);
// Null when the key or number has no entry registered.
EntradaRascunho RascunhoPorChave(const QString &chave);
EntradaRascunho RascunhoPorNumero(int numero);

// Removes every registration (tests).
void LimpaRegistrosImpressao();

// The start of the program: fills the hooks of core/ with this subsystem's
// screens and routines and registers its own text prints and draft layout.
void RegistraImpressao();

} // namespace kv
