#pragma once
// Bank slips printed on pre-printed bank forms: the slips of the filter (the
// open boleto instalments of invoices, or, once settled, their boleto
// documents), the loading check, and the print bank by bank into one text
// output (a printer port with its set-up codes, or "Boleto.txt" on the
// desktop opened afterwards).

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

class TDataSet;
class QWidget;

namespace kv {

// The print screens' text print: the printer is chosen (nothing happens on
// cancel), the wait form shows and the loading controls stay disabled while
// `imprime` runs. False when the choice was cancelled.
bool ImprimeComEscolha(const QList<QWidget *> &controlesCarregamento,
                       const std::function<void(const QString &porta)> &imprime);
// The mark of the current row of a print list ("chk") between "X" and " ".
void AlternaMarcaImpressao(TDataSet *lista);

class SaidaImpressao;

// A text print into the port, or with "<Arquivo>" into the file of that name
// in the desktop folder, opened afterwards also when printing fails.
void ImprimeTextoMesa(const QString &porta, const QString &arquivo, const std::function<void(SaidaImpressao &)> &imprime);

struct FiltroBoletos {
    int empresa = 0;
    bool efetivada = false;  // documents instead of instalments
    QString carregamento, cliente, cobranca, notaFiscal, valor;
    bool qualquerData = true;
    bool porVencimento = true;  // "D.Venc"; "D.Lanc" otherwise
    QDate de, ate;
};

// The slips, marked " ", in the columns the bank layouts read (the first
// four by position); with `bancos`, the banks of the selection instead
// (`tcban`, `tcdes`). Typed values are bound.
QString SqlBoletos(const FiltroBoletos &filtro, bool bancos, QVariantList &parametros);

// The refusal of the loading's status ("Este carregamento foi excluído.",
// "Este carregamento já foi expedido!"); empty when it may be printed or
// when no such loading exists.
QString RecusaCarregamentoBoletos(int carregamento, int empresa);

struct BancoBoleto {
    int banco = 0;
    QString descricao;
};

// The ESC/P set-up a printer port receives before each bank's slips.
QByteArray ConfiguracaoBoletos();

// Prints the marked slips ("chk") bank by bank to the port, or with
// "<Arquivo>" into "Boleto.txt" on the desktop holding every bank, opened
// once afterwards, also when printing fails. "Não existem parcelas a serem
// impressas!" when there is no bank.
void ImprimeBoletosBancos(TDataSet *boletos, const QList<BancoBoleto> &bancos, const QString &porta);

} // namespace kv
