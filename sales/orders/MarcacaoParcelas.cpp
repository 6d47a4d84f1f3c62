/*
 * Marks and unmarks rows of an instalment dataset by writing "X" and the payment date into them,
 * and keeps the running total of `cprpgv` and the count in step with each change. It also finds a
 * row by a partial, case-insensitive match and checks a payment document's due date against the
 * server's today and against the year 1900.
 */
#include "sales/orders/MarcacaoParcelas.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

namespace kv {

void MarcacaoParcelas::marca(TDataSet &parcelas, bool marcada)
{
    // Each mark is posted at once, so the cursor can move afterwards without losing it. Unmarking
    // clears the payment date, so an unmarked row keeps no date.
    parcelas.Edit();
    parcelas.FieldByName(QStringLiteral("check"))->SetAsString(marcada ? QStringLiteral("X") : QString());
    TField *pagamento = parcelas.FieldByName(QStringLiteral("cprpgdpag"));
    if (marcada)
        pagamento->SetAsDateTime(DataPagamento);
    else
        pagamento->Clear();
    parcelas.Post();
}

void MarcacaoParcelas::Alterna(TDataSet &parcelas)
{
    if (!parcelas.Active() || parcelas.IsEmpty())
        return;
    const Decimal valor = parcelas.FieldByName(QStringLiteral("cprpgv"))->AsDecimal();
    // Anything but "X" after trimming counts as unmarked, so a blank or null mark turns into a
    // mark. With `cprpgv` 150.00 and Total 200.00, Total becomes 350.00 and Quantidade goes up by
    // one.
    const bool marcada = parcelas.FieldByName(QStringLiteral("check"))->AsString().trimmed() != QLatin1String("X");
    marca(parcelas, marcada);
    Total += marcada ? valor : -valor;
    Quantidade += marcada ? 1 : -1;
}

void MarcacaoParcelas::MarcaTodas(TDataSet &parcelas)
{
    if (!parcelas.Active() || parcelas.IsEmpty())
        return;
    // The column title decides the direction, not the rows. Rows marked one by one don't change
    // it, and the sums replace Total and Quantidade rather than add to them.
    const bool marcada = TituloMarca != QLatin1String("X");
    Aguarde(2);
    parcelas.DisableControls();
    try {
        Decimal total;
        int quantidade = 0;
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
            marca(parcelas, marcada);
            total += parcelas.FieldByName(QStringLiteral("cprpgv"))->AsDecimal();
            ++quantidade;
        }
        Total = marcada ? total : Decimal();
        Quantidade = marcada ? quantidade : 0;
        TituloMarca = marcada ? QStringLiteral("X") : QString();
        parcelas.First();
    } catch (...) {
        parcelas.EnableControls();
        FechaAguarde();
        throw;
    }
    parcelas.EnableControls();
    FechaAguarde();
}

bool LocalizaParcelaLista(TDataSet &parcelas, const QString &campo, const QString &texto)
{
    if (parcelas.Active() && parcelas.Locate(campo, texto, loCaseInsensitive | loPartialKey))
        return true;
    Mensagem(QStringLiteral("Parcela não encontrada."), 8);
    return false;
}

bool ConfirmaVencimentoDocumento(const TField *vencimento)
{
    const QDate hoje = DataHoraServidor().date();
    if (vencimento->IsNull() || vencimento->AsDateTime().date() >= hoje)
        return true;
    return Mensagem(QStringLiteral("Data de Vencimento INFERIOR a data de hoje (") + hoje.toString(u"dd/MM/yyyy")
                        + QStringLiteral("). Continuar mesmo assim?"),
                    16)
           == 6;
}

void ValidaVencimentoDocumento(TField *vencimento)
{
    if (!vencimento->IsNull() && vencimento->AsDateTime().date() < QDate(1900, 1, 1)) {
        Mensagem(QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900."), 4);
        Abort();
    }
}

} // namespace kv
