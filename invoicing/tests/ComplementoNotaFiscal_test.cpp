// Complementary invoices: the recomputed tax to cents with halves to even,
// which edits make an item part of the complement, the base invoices it may
// refer to, its totals and its numbering.

#include "invoicing/issue/ComplementoNotaFiscal.h"

#include "core/SqlHelpers.h"
#include "invoicing/tests/ApoioComplemento.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/db/TField.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Tests for complementary invoices. The first two tests need no database: one checks the tax
// rounding, the other checks the rule that marks an item as changed. The ComplementoBanco tests
// start from the fixture database plus kComplemento. They build one complement with two items,
// save it with GravaComplemento, and read the written nf, nfi, nfe and el rows back with SQL. d
// builds Decimal values from literal text, so expected amounts compare exactly with no binary
// floating-point error.
Decimal d(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

TEST(ComplementoImposto, RecomputedTaxRoundsHalvesToEven)
{
    // Each case gives a base, a percentage rate and the expected tax, all as text for d.
    struct Caso {
        const char *base, *aliquota, *valor;
    };
    const Caso casos[] = {
        {"100.25", "10", "10.02"},  // 10.025: the half goes down to the even cent
        {"100.35", "10", "10.04"},  // 10.035: up to the even cent
        {"100.26", "10", "10.03"},
        {"1000", "18", "180"},
        {"0", "18", "0"},
    };
    // Ordinary cases trace as follows: 100.26 × 10% = 10.026 rounds to 10.03, 1000 × 18% = 180,
    // and a zero base gives zero. The stream text names the failing base and rate.
    for (const Caso &c : casos)
        EXPECT_EQ(kv::ValorImpostoComplemento(d(c.base), d(c.aliquota)), d(c.valor)) << c.base << " " << c.aliquota;
}

TEST(ComplementoImposto, OnlyTaxColumnsMakeAnItemChanged)
{
    // The ICMS base and other expenses start null and the rate starts as "18", so writing "1" into
    // any single column differs from its starting value.
    const QVariantMap antes{{QStringLiteral("nfibcicms"), QVariant()},
                            {QStringLiteral("nfivloutrasdesp"), QVariant()},
                            {QStringLiteral("nfialiqicms"), QStringLiteral("18")}};
    QVariantMap depois = antes;
    depois[QStringLiteral("nfivloutrasdesp")] = QStringLiteral("5");
    // Other expenses alone do not count as a change of the complement.
    EXPECT_FALSE(kv::ItemComplementoAlterado(antes, depois));
    // The same rate written another way is no change.
    depois[QStringLiteral("nfialiqicms")] = QStringLiteral("18.00");
    EXPECT_FALSE(kv::ItemComplementoAlterado(antes, depois));
    // Each column that ColunasAlteracaoComplemento returns must, when changed on its own, be
    // enough to mark the item; the stream text names the column that failed.
    for (const QString &c : kv::ColunasAlteracaoComplemento()) {
        QVariantMap m = antes;
        m[c] = QStringLiteral("1");
        EXPECT_TRUE(kv::ItemComplementoAlterado(antes, m)) << c.toStdString();
    }
}

// The fixture runs the kComplemento script in the constructor, so each test starts from the same
// base invoices and numbering layouts.
struct ComplementoBanco : ::testing::Test, kv::test::BancoFaturamento {
    ComplementoBanco() { tdb.exec(kv::test::kComplemento); }

    // lista joins the lines into one statement, opens it and collects nfcod in the order the rows
    // come back. The comma-joined result therefore checks both which rows appear and how they are
    // sorted.
    static QString lista(const QStringList &linhas)
    {
        const auto q = AbreConsulta(linhas.join(QLatin1Char(' ')), 10);
        QStringList l;
        for (; !q->Eof(); q->Next())
            l << q->FieldByName(QStringLiteral("nfcod"))->AsString();
        return l.join(u',');
    }
    // Every item gets its product, packaging and a zero quantity. The given columns are stored as
    // text. The alterado flag is set directly and is not derived from the values.
    static kv::ItemComplemento item(int produto, int embalagem, bool alterado,
                                    std::initializer_list<std::pair<const char *, const char *>> valores)
    {
        kv::ItemComplemento i;
        i.alterado = alterado;
        i.colunas[QStringLiteral("nfiprocod")] = produto;
        i.colunas[QStringLiteral("nfiuvecod")] = embalagem;
        i.colunas[QStringLiteral("nfiqtde")] = 0;
        for (const auto &[c, v] : valores)
            i.colunas[QLatin1String(c)] = QString::fromLatin1(v);
        return i;
    }
    // Operation 601 gives an outgoing complement for partner 50 on base invoice 1; any other code
    // gives an entry for partner 70 on base 9. Only the first item is changed: base 100 at rate 2
    // gives an ICMS of 2. The second item is unchanged and differs only in other expenses.
    static kv::Complemento complemento(int operacao = 601)
    {
        kv::Complemento c;
        c.tipo = operacao == 601 ? kv::tcSaida : kv::tcEntrada;
        c.operacao = operacao;
        c.parceiro = operacao == 601 ? 50 : 70;
        c.base = operacao == 601 ? 1 : 9;
        c.emissao = c.saida = QDateTime(QDate(2024, 6, 3), QTime(9, 0));
        c.observacao = QStringLiteral("Nota de Complemento de ICMS referente à Nota: 77  Serie:1  De: 02/05/2024");
        c.itens = {item(1, 101, true, {{"nfibcicms", "100"}, {"nfialiqicms", "2"}, {"nfivlicms", "2"}}),
                   item(2, 201, false, {{"nfivloutrasdesp", "5"}})};
        return c;
    }
};

TEST_F(ComplementoBanco, TheBaseListKeepsOnlyInvoicesAComplementMayReferTo)
{
    // The filter is a condition text that is appended to the base-list statement; 603 yields a
    // filter that lists a different invoice.
    const QString gc = kv::FiltroStatusComplemento(601);
    EXPECT_EQ(gc, "and opnfsta = 'GC'");
    // Not cancelled, 'NA', 'AJ', 'IC', of another company or another status;
    // own-issued only when asked; newest first.
    EXPECT_EQ(lista(kv::LinhasNotasBaseComplemento(kv::tcSaida, true, gc)), "1");
    // When own issue is not required, invoice 8 joins the list ahead of 1, which shows the
    // newest-first order.
    EXPECT_EQ(lista(kv::LinhasNotasBaseComplemento(kv::tcSaida, false, gc)), "8,1");
    EXPECT_EQ(lista(kv::LinhasNotasBaseComplemento(kv::tcSaida, false, kv::FiltroStatusComplemento(603))), "7");
    EXPECT_EQ(lista(kv::LinhasNotasBaseComplemento(kv::tcEntrada, false, gc)), "9");
}

TEST_F(ComplementoBanco, AnICMSComplementIsStoredWithValueZeroAndOnlyItsChangedItems)
{
    // The number is drawn from the numbering layout, so the first complement gets 101.
    const kv::ComplementoGravado r = kv::GravaComplemento(complemento());
    EXPECT_EQ(r.nfnum, 101);
    // The total nfvl stays 0, while the ICMS base of 100 and value of 2 come from the changed
    // item. nfdevolnum 77 and nfdevolnfcod 1 point back to the base invoice.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfsta, nfmodelo, nftipofrete, nftipoemissao, nfespecie, "
                                   "nfnum, nfserie, nfdevolnum, nfdevolnfcod, trim_scale(nfvl), trim_scale(nfbcicms), "
                                   "trim_scale(nfvlicms), trim_scale(nfvlicmsst), trim_scale(nfvlpro), nfobs) from nf "
                                   "where nfcod = %1")
                        .arg(r.nfcod)),
              "FT|55|C|P|NF|101|1|77|1|0|100|2|0|0|Nota de Complemento de ICMS referente à Nota: 77  Serie:1  De: "
              "02/05/2024");
    // The row changed only in other expenses is not an item.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(concat_ws('|', nfiseq, nfiprocod, trim_scale(nfiqtde), "
                                   "trim_scale(nfivlicms), nfinfnum), ';') from nfi where nfinfcod = %1")
                        .arg(r.nfcod)),
              "1|1|0|2|101");
    // The nfe row repeats the drawn number and the partner.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfenfnum, nfenfparcod) from nfe where nfenfcod = %1")
                        .arg(r.nfcod)),
              "101|50");
}

TEST_F(ComplementoBanco, AnSTComplementIsWorthTheSumOfItsItemsST)
{
    kv::Complemento c = complemento();
    // The ST values are given, not computed: the total is 3.6 + 1.08 = 4.68 and the summed base is
    // 120 + 36 = 156.
    c.itens = {item(1, 101, true, {{"nfibcicmsst", "120"}, {"nfialiqicmsst", "18"}, {"nfivlicmsst", "3.6"}}),
               item(2, 201, true, {{"nfibcicmsst", "36"}, {"nfialiqicmsst", "18"}, {"nfivlicmsst", "1.08"}})};
    const kv::ComplementoGravado r = kv::GravaComplemento(c);
    EXPECT_EQ(r.nfvl, d("4.68"));
    EXPECT_EQ(valor(QStringLiteral("select trim_scale(nfvl) || '|' || trim_scale(nfbcicmsst) from nf where nfcod = %1")
                        .arg(r.nfcod)),
              "4.68|156");
}

TEST_F(ComplementoBanco, OwnIssueAlwaysDrawsItsNumberAndIssuedByOthersKeepsTheTypedOne)
{
    kv::Complemento propria = complemento();
    // For own issue the typed number and series are ignored, and the complement still receives
    // 101/1.
    propria.numero = 999;
    propria.serie = QStringLiteral("9");
    const kv::ComplementoGravado r = kv::GravaComplemento(propria);
    EXPECT_EQ(QString::number(r.nfnum) + u'/' + r.nfserie, "101/1");

    // The entry case (602) keeps the typed 4321/2, and the row is stored with emission type T and
    // partner 70.
    kv::Complemento entrada = complemento(602);
    entrada.numero = 4321;
    entrada.serie = QStringLiteral("2");
    const kv::ComplementoGravado e = kv::GravaComplemento(entrada);
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfnum, nfserie, nftipoemissao, nfparcod) from nf where "
                                   "nfcod = %1")
                        .arg(e.nfcod)),
              "4321|2|T|70");
    // The layout counter stays at 101, so only the own-issued complement drew a number.
    EXPECT_EQ(valor("select elseq from el where elempparcod = 10 and ellaycod = 41"), "101");
}

TEST_F(ComplementoBanco, RefusalsLeaveNothingWritten)
{
    // Each case changes one thing in a valid complement and names the exact message of the
    // exception that must follow.
    struct Caso {
        const char *nome;
        std::function<void(kv::Complemento &)> muda;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"nothing changed", [](auto &c) { c.itens[0].alterado = false; },
         "É necessário informar pelo menos um item para lançamento da Nota de Complemento"},
        {"no operation", [](auto &c) { c.operacao = 0; }, "Informe a operação da nota fiscal."},
        {"exit before issue", [](auto &c) { c.saida = c.emissao.addDays(-1); },
         "Data de emissão não pode ser posterior à data de saída."},
        {"no layout", [](auto &) {}, "Não foi possível encontrar um layout de numeração de nota para a operação: 601"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Only the last case removes the numbering layout of 601, so the earlier cases still find
        // it.
        if (QLatin1String(c.nome) == QLatin1String("no layout"))
            tdb.exec("delete from eol where eolopnfcod = 601");
        kv::Complemento x = complemento();
        c.muda(x);
        try {
            kv::GravaComplemento(x);
            ADD_FAILURE() << "saved";
        } catch (const ::Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        // After each refusal there must be no nf row above code 1000 and no nfe row at all.
        EXPECT_EQ(valor("select count(*) || '/' || (select count(*) from nfe) from nf where nfcod > 1000"), "0/0");
    }
}

} // namespace
