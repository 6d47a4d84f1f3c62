/*
 * Splits an amount into numbered instalments. It pairs, index by index, the values cut by
 * DivideParcelas with the due dates from GeraVencimentos.
 */
#include "core/ParcelasInfo.h"

#include "core/FormatSettings.h"
#include "core/RotinasNumero.h"
#include "platform/util/Datas.h"

std::vector<TParcelaInfo> GeraParcelasInfo(int NumParcelas, bool Mensal, int Intervalo, const kv::Decimal &Valor,
                                           const QDate &PrimeiroVencimento)
{
    std::vector<TParcelaInfo> parcelas;
    if (NumParcelas <= 0)
        return parcelas;
    const std::vector<kv::Decimal> valores = DivideValorParcelas(NumParcelas, Valor);
    const std::vector<QDate> vencimentos = GeraVencimentos(NumParcelas, Mensal, Intervalo, PrimeiroVencimento);
    parcelas.reserve(size_t(NumParcelas));
    for (size_t i = 0; i < valores.size(); ++i)
        parcelas.push_back({int(i) + 1, valores[i], vencimentos[i]});
    return parcelas;
}

std::vector<kv::Decimal> DivideValorParcelas(int NumParcelas, const kv::Decimal &Valor)
{
    return DivideParcelas(Valor, NumParcelas);
}

std::vector<QDate> GeraVencimentos(int NumParcelas, bool Mensal, int Intervalo, const QDate &PrimeiroVencimento)
{
    std::vector<QDate> datas;
    if (NumParcelas <= 0)
        return datas;
    datas.reserve(size_t(NumParcelas));
    // Monthly dates keep the first date's day and step the month and year by hand.
    const int dia = PrimeiroVencimento.day();
    int mes = PrimeiroVencimento.month();
    int ano = PrimeiroVencimento.year();
    for (int i = 0; i < NumParcelas; ++i) {
        if (!Mensal) {
            // Dates count from the first one: Intervalo 30 gives +0, +30 and +60 days, and the
            // product is widened to 64 bits.
            datas.push_back(PrimeiroVencimento.addDays(qint64(Intervalo) * i));
            continue;
        }
        // The date is rebuilt as text and read back, so a day the month lacks raises an error
        // instead of being moved.
        const QString texto = QStringLiteral("%1/%2/%3")
                                  .arg(dia, 2, 10, QLatin1Char('0'))
                                  .arg(mes, 2, 10, QLatin1Char('0'))
                                  .arg(ano, 4, 10, QLatin1Char('0'));
        datas.push_back(kv::lerDataHoraFormato(texto, FormatSettings().ShortDateFormat).date());
        // The year rolls over, so 15/11/2024 is followed by 15/12/2024 and then 15/01/2025.
        if (++mes > 12) {
            mes = 1;
            ++ano;
        }
    }
    return datas;
}
