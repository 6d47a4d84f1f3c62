#pragma once
// Bank slips printed as plain text on the pre-printed slip form of a bank
// loaded in a dot-matrix printer: one slip per open instalment, with the
// due and issue dates, the document, the amount, the fine, interest and
// protest instructions and the payer. Banks 1, 104, 237, 356, 399 and 409
// have a layout; the slips of any other bank are not printed.

#include <QString>

class TDataSet;

namespace kv {

class SaidaImpressao;

// The slips of the open slip instalments of the loading's invoices in the
// current company, bank by bank:
// to the port given, else to the printer configured for the bank, else to
// the one the user picks (a bank whose choice is cancelled is skipped). With
// `pergunta` the user is told to load each bank's form first, and told when
// there is nothing to print.
void ImprimeBoletosCarregamento(int carregamento, const QString &porta, bool pergunta);
// The same for the live invoices of one order of the current company,
// whether or not it went on a loading.
void ImprimeBoletosPedido(int pedido, const QString &porta, bool pergunta);

// The slips of the dataset's rows into an open output, each in the layout
// of its row's bank: every row when `colunaMarca` is empty, otherwise the
// rows whose mark column holds "X" and whose bank is `banco`. Bank 1
// without its configuration row tells the user and ends the whole run with
// the silent abort, leaving the slips already written.
void ImprimeBoletosBancoMarcados(SaidaImpressao &saida, TDataSet *dados, const QString &colunaMarca, int banco);

} // namespace kv
