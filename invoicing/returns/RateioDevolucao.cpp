/*
 * Each field of the returned item is read from the sale item through the caller's accessor and
 * then either prorated by Proporcional or copied unchanged. rateia and copia store the result
 * under the field's own name. When distritoFederal is set, the ICMS-ST fields are stored as zeros
 * and the prorated ICMS-ST value becomes the item's other expenses.
 */
#include "invoicing/returns/RateioDevolucao.h"

namespace kv {

Decimal Proporcional(const Decimal &valor, const Decimal &q, const Decimal &Q)
{
    // Q is zero only on a sale line with no quantity. In that case every prorated field comes out
    // zero, while the copied rates still carry the sale's values.
    if (Q.isZero())
        return Decimal();
    // Quantities and amounts hold at most four decimals each, so the
    // product is exact; only the quotient rounds.
    return q.multiply(valor).divide(Q, 2, Rounding::HalfEven);
}

QMap<QString, Decimal> ValoresItemDevolucao(const std::function<Decimal(const QString &campo)> &venda,
                                            const Decimal &q, bool distritoFederal)
{
    const Decimal Q = venda(QStringLiteral("nfiqtde"));
    QMap<QString, Decimal> r;
    // Reads the column origem when it is given, otherwise campo itself, and stores the prorated
    // value under campo.
    const auto rateia = [&](const char *campo, const char *origem = nullptr) {
        r.insert(QLatin1String(campo), Proporcional(venda(QLatin1String(origem ? origem : campo)), q, Q));
    };
    const auto copia = [&](const char *campo) { r.insert(QLatin1String(campo), venda(QLatin1String(campo))); };

    for (const char *campo : {"nfivl", "nfibcicms", "nfivlicms", "nfibcpis", "nfivlpis", "nfibccofins", "nfivlcofins",
                              "nficustocompra", "nficustoreal", "nfibcicmsefet", "nfivlicmsefet", "nfivlisento",
                              "nfivldesprat", "nfivldespnrat", "nfivlseguro", "nfivlfrete", "nfivldesc",
                              "nfivlipi", "nfiibsaliqmun",
                              "nfiibsvlmun", "nfiibsvluf", "nficbsvl", "nficbsbc", "nfiibsbcuf", "nfiibsbcmun"})
        rateia(campo);
    for (const char *campo : {"nfiibspercredmun", "nfiibsaliquf", "nfiibspercreduf", "nficbsaliq", "nficbspercred"})
        copia(campo);

    rateia("nfivloutros");
    if (distritoFederal) {
        for (const char *campo : {"nfialiqicmsst", "nfibcicmsst", "nfivlicmsst", "nfibcfcpst", "nfifcpaliqicmsst",
                                  "nfifcpvlqicmsst"})
            r.insert(QLatin1String(campo), Decimal());
        // The prorated ICMS-ST value is stored as nfivloutrasdesp, so the sale's own
        // nfivloutrasdesp is not prorated in this branch.
        rateia("nfivloutrasdesp", "nfivlicmsst");
    } else {
        copia("nfialiqicmsst");
        rateia("nfibcicmsst");
        rateia("nfivlicmsst");
        rateia("nfivloutrasdesp");
        copia("nfibcfcpst");
        copia("nfifcpaliqicmsst");
        copia("nfifcpvlqicmsst");
    }
    // The quantity in base units: q times the packaging multiple, not rounded. For example, 2
    // packages of 12 give 24.
    r.insert(QStringLiteral("nfipqtde"), q * venda(QStringLiteral("nfiuvemult")));
    return r;
}

} // namespace kv
