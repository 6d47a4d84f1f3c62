// An outgoing invoice's stock through its cancellation, its reversal and a
// second cancellation, for every way an outgoing invoice moves stock: each
// gives back, and takes again, exactly what that invoice took, found by the
// invoice its movements record; two invoices of one partner and operation
// that share a number in two series give back only their own goods; and
// stock equals its movements after every step. Each origin runs in the
// world of its own tests, once with the invoice's movements as they are
// written now and once as rows written before they recorded the invoice.

#include "invoicing/cancellation/EstornoCancelamento.h"
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"
#include "stock/tests/ApoioNotasSaida.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kv::Decimal;
using kv::test::Origem;

// Company 10's stock of each product as "product:stock/accounting stock".
const char *const kEstoque =
    "select string_agg(estprocod || ':' || trim_scale(coalesce(estqtde, 0)) || '/' || "
    "trim_scale(coalesce(estqtdecont, 0)), ' ' order by estprocod) from est where estempparcod = 10";
// Each company's stock less what its movements moved, per product: what no
// movement explains, which no step may change.
const char *const kSemMovimentos = R"(
select string_agg(e.estempparcod || '/' || e.estprocod || ':' || trim_scale(coalesce(e.estqtde, 0) - coalesce(m.g, 0))
                  || '/' || trim_scale(coalesce(e.estqtdecont, 0) - coalesce(m.c, 0)), ' '
                  order by e.estempparcod, e.estprocod)
  from est e
  left join (select estmvempparcod, estmvprocod,
                    sum(case when estmvesp in ('G', 'GC') then f_estmv_delta(estmvnatcod, estmvqtde, estmvuvemult) end) g,
                    sum(case when estmvesp in ('C', 'GC') then f_estmv_delta(estmvnatcod, estmvqtde, estmvuvemult) end) c
               from estmv where coalesce(estmvorigem, '') <> 'ESTOQUE REPROCESSO'
              group by estmvempparcod, estmvprocod) m
    on m.estmvempparcod = e.estempparcod and m.estmvprocod = e.estprocod)";

// Company 10's stock as "product:stock/accounting" from the stock lists
// `mais` plus `com` less `sem` (each as kEstoque gives it).
QString combina(const QString &mais, const QString &com, const QString &sem)
{
    const auto le = [](const QString &lista) {
        QMap<QString, std::pair<Decimal, Decimal>> m;
        for (const QString &p : lista.split(u' ', Qt::SkipEmptyParts)) {
            const QString valores = p.section(u':', 1);
            m[p.section(u':', 0, 0)] = {Decimal::fromString(valores.section(u'/', 0, 0)),
                                        Decimal::fromString(valores.section(u'/', 1))};
        }
        return m;
    };
    const auto a = le(mais), b = le(com), c = le(sem);
    QStringList r;
    for (auto it = a.begin(); it != a.end(); ++it)
        r << it.key() + u':' + (it->first + b[it.key()].first - c[it.key()].first).toString() + u'/'
                 + (it->second + b[it.key()].second - c[it.key()].second).toString();
    return r.join(u' ');
}

TEST(EstoqueNotaCancelada, EachInvoiceGivesBackAndTakesAgainExactlyItsOwnGoodsWhateverWroteThem)
{
    const struct {
        const char *nome;
        std::function<std::unique_ptr<Origem>()> cria;
    } origens[] = {
        {"invoicing run", [] { return std::make_unique<kv::test::FaturamentoServidor>(); }},
        {"counter and coupon run", [] { return std::make_unique<kv::test::FaturamentoCupom>(); }},
        {"other outgoing invoice", [] { return std::make_unique<kv::test::OutraSaida>(); }},
        {"supplier return on screen", [] { return std::make_unique<kv::test::DevolucaoNaTela>(); }},
        {"supplier return from a loading", [] { return std::make_unique<kv::test::DevolucaoCarregamento>(); }},
        {"stock transfer", [] { return std::make_unique<kv::test::Transferencia>(); }},
    };
    for (const auto &o : origens) {
        for (const bool anteriores : {false, true}) {
            SCOPED_TRACE(std::string(o.nome) + (anteriores ? ", rows written before the invoice was recorded" : ""));
            const std::unique_ptr<Origem> mundo = o.cria();
            const kv::test::TestDatabase &tdb = mundo->banco();
            const auto q = [&tdb](const QString &sql) { return tdb.scalar(sql); };
            const QString base = q(kSemMovimentos);
            const QString intacto = q(mundo->intocado());
            const QString antes = q(kEstoque);
            const int a = mundo->grava(1);
            const QString comA = q(kEstoque);
            // The next number again, in another series: the second invoice
            // shares the first one's number, partner and operation.
            tdb.exec("update el set elserie = '9', elseq = elseq - 1 where elempparcod = 10");
            const int b = mundo->grava(2);
            const QString comAmbas = q(kEstoque);
            const QString soB = combina(antes, comAmbas, comA);
            ASSERT_NE(comA, antes);
            ASSERT_NE(comAmbas, comA);
            const QString numeros = QStringLiteral("select string_agg(nfnum || '/' || nfserie || ' ' || nfparcod || ' ' "
                                                   "|| nfopnfcod, ' | ' order by nfcod) from nf where nfcod in (%1, %2)")
                                        .arg(a)
                                        .arg(b);
            const QStringList duas = q(numeros).split(QStringLiteral(" | "));
            ASSERT_EQ(duas.size(), 2);
            EXPECT_EQ(duas[0].section(u'/', 0, 0), duas[1].section(u'/', 0, 0));
            EXPECT_NE(duas[0].section(u'/', 1), duas[1].section(u'/', 1));
            if (anteriores)
                tdb.exec(QStringLiteral("update estmv set estmvnfcod = null where estmvnfcod = %1").arg(a));
            else
                EXPECT_EQ(q("select coalesce(string_agg(distinct coalesce(estmvorigem, '-') || ' ' || estmvhistorico, "
                            "'; '), '') from estmv where estmvnfcod is null and estmvrotina is distinct from 'TESTE'"),
                          "");

            mundo->antesDeCancelar(a);
            ASSERT_TRUE(TGerenteCancelamentoNotaFiscal(a, QStringLiteral("X")).Executar());
            EXPECT_EQ(q(kEstoque), soB);
            EXPECT_EQ(q(kSemMovimentos), base);

            kv::EstornaCancelamentoNF(a, QStringLiteral("ESTORNO"));
            EXPECT_EQ(q(kEstoque), comAmbas);
            EXPECT_EQ(q(kSemMovimentos), base);

            ASSERT_TRUE(TGerenteCancelamentoNotaFiscal(a, QStringLiteral("X")).Executar());
            EXPECT_EQ(q(kEstoque), soB);
            EXPECT_EQ(q(kSemMovimentos), base);

            // The second invoice still holds its own goods, and gives them
            // back in its turn.
            mundo->antesDeCancelar(b);
            ASSERT_TRUE(TGerenteCancelamentoNotaFiscal(b, QStringLiteral("X")).Executar());
            EXPECT_EQ(q(kEstoque), antes);
            EXPECT_EQ(q(kSemMovimentos), base);
            EXPECT_EQ(q(mundo->intocado()), intacto);
        }
    }
}

} // namespace
