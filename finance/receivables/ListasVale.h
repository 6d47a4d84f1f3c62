#pragma once
// The voucher screen's lists of open and paid vouchers, their summary and
// their printed lists, without a window. The typed filters are bound as
// parameters; the text ones match as the screen's "like '%text%'" does.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

class TDataSet;
class TQuery;

namespace kv {

enum class DataListaVale { Lancamento, Vencimento, Baixa };
enum class OrdemListaVale { Vencimento, Parceiro, Valor, NotaFiscal, Documento };

struct FiltroListaVale {
    int Empresa = 0;
    QString Observacao;
    QString Valor;
    QString Parceiro;  // as typed: text other than digits filters on 0
    QString Cobranca;  // the paid list only
    std::optional<QDate> De, Ate;  // empty for "Qualquer Data"
    DataListaVale TipoData = DataListaVale::Vencimento;
    OrdemListaVale Ordem = OrdemListaVale::Vencimento;
    bool Crescente = true;
};

std::unique_ptr<TQuery> AbreValesAbertos(const FiltroListaVale &filtro);
std::unique_ptr<TQuery> AbreValesQuitados(const FiltroListaVale &filtro);

// The count and the sum of `docv` of a list.
struct ResumoListaVale {
    int Quantidade = 0;
    Decimal Total;
};
ResumoListaVale ResumoDaLista(TDataSet *lista);
// "Qt.Títulos: 02              Total: 1.234,50".
QString TextoResumoVales(const ResumoListaVale &resumo);

// The date line of the prints: "<city>, 05 de março de 2026" with the
// company's city.
QString DataImpressaoVale(int empresa, const QDate &dia);

// Prints the list ("CPRValeAb.RAV" or "CPRValeQui.RAV") with "Data",
// "Total" and "QtdeTitulos", the list under the connection "lista". An
// empty list raises "Não há o que ser Impresso" and prints nothing.
void ImprimeListaVales(TDataSet *lista, bool quitados, const QString &data);

// Prints the receipt of the voucher ("Vale.RAV"): the date line, the
// company's four header lines, the account shown on the screen, the debtor
// with its address and the user who entered it; the title under the
// connection "RvQRecCPR". A voucher that is not found raises "Nestas
// condições não há o que ser impresso.".
void ImprimeReciboVale(int titulo, int empresa, const QString &planoConta);

} // namespace kv
