#include "core/RateioCentavos.h"

#include "core/ComponentesDiversos.h"

#include <algorithm>

std::vector<kv::Decimal> RateiaEmCentavos(const kv::Decimal &valor, const std::vector<kv::Decimal> &partes,
                                          const kv::Decimal &total)
{
    using kv::Decimal;
    std::vector<Decimal> exatas, cotas;
    if (total.isZero())
        return std::vector<Decimal>(partes.size());
    Decimal resto = valor;
    for (const Decimal &p : partes) {
        exatas.push_back(Proporcional(valor, p, total));
        cotas.push_back(exatas.back().round(2, kv::Rounding::HalfEven));
        resto -= cotas.back();
    }
    if (cotas.empty())
        return cotas;
    // The shares the rounding moved furthest from their part take the cents
    // first; a share that would cross zero is passed over.
    std::vector<size_t> ordem(cotas.size());
    for (size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    const Decimal centavo = Decimal(1).divide(Decimal(100));
    const Decimal passo = resto.sign() < 0 ? -centavo : centavo;
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
        const Decimal da = passo.sign() > 0 ? exatas[a] - cotas[a] : cotas[a] - exatas[a];
        const Decimal db = passo.sign() > 0 ? exatas[b] - cotas[b] : cotas[b] - exatas[b];
        return da > db;
    });
    bool mudou = true;
    while (resto.abs() >= centavo && mudou) {
        mudou = false;
        for (size_t i : ordem) {
            if (resto.abs() < centavo)
                break;
            const Decimal nova = cotas[i] + passo;
            if (nova.sign() != 0 && nova.sign() != exatas[i].sign())
                continue;
            cotas[i] = nova;
            resto -= passo;
            mudou = true;
        }
    }
    // What is left (less than a cent, or what no share could take) goes to
    // the largest share, so that the shares still add up to the amount.
    if (!resto.isZero()) {
        size_t maior = 0;
        for (size_t i = 1; i < cotas.size(); ++i)
            if (cotas[i].abs() > cotas[maior].abs())
                maior = i;
        cotas[maior] += resto;
    }
    return cotas;
}
