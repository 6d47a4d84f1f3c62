/*
 * Exercises the stock transfer between two companies: the operation lookup, the origin's packaging
 * availability, the checks on each item, the computed line values and taxes, and the save. The
 * save writes an outgoing invoice at the origin and an incoming one at the destination, with their
 * stock, pending and batch movements. The fixture holds one TTransferenciaEstoque for each test.
 * documento restarts it with Novo and fills origin 10, the destination and the operation; tests
 * then add items with IncluiItem or LancaItem before Grava. recusaTransf turns a kv::BaseException
 * into its message and returns an empty string when the call completes, so refusals and successes
 * compare alike.
 */
#include "stock/TransferenciaEstoque.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"
#include "stock/tests/ApoioTransferencia.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

QString recusaTransf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kv::BaseException &e) {
        return e.message();
    }
    return QString();
}

struct Transferencias : ::testing::Test, kv::test::BancoTransferencia {
    kv::TTransferenciaEstoque t;

    // A document of 10 to `destino` under `operacao`.
    void documento(int destino = 20, int operacao = 50)
    {
        t.Novo();
        t.cabecalho.origem = 10;
        t.cabecalho.destino = destino;
        t.CarregaOperacaoTransferencia(operacao);
    }
    // Builds an item from texts as the user types them: quantity, multiplier, value and available
    // quantity, with "1", "10" and "1000" when not given.
    static kv::EntradaItemTransferencia item(int produto, int embalagem, const char *qtde, const char *mult = "1",
                                             const char *valor = "10", const char *disponivel = "1000")
    {
        return kv::test::ItemTransferencia(produto, embalagem, qtde, mult, valor, disponivel);
    }
    // A line's decimal column as text, e.g. "40" for nfivl of four bales at 10.
    static QString d(const kv::LinhaTransferencia &l, const char *c) { return l.decimal(c).toString(); }
    // One string of the row counts of every table a save writes, plus company 10's invoice
    // sequence. Comparing it before and after shows that a refused save left all of them
    // unchanged.
    QString contagens() const
    {
        return noBanco("select concat_ws('|', (select count(*) from nf), (select count(*) from nfi), (select count(*) "
                       "from nfe), (select count(*) from nfilote), (select count(*) from estmv), (select count(*) "
                       "from estlotemv), (select elseq from el where elempparcod = 10))");
    }
};

TEST_F(Transferencias, TheOperationLookupOffersOnlyThePairsActiveOutgoingTransferOperations)
{
    // Runs the lookup for the pair with its search parameter '%', which matches any text. It
    // returns the code=description pairs sorted and joined by commas.
    const auto lista = [&](int origem, int destino) {
        TQuery q;
        q.SetDatabase(&db);
        q.SQL.SetText(kv::SqlOperacoesTransferencia(origem, destino, 2));
        q.Params[0].SetValue(QStringLiteral("%"));
        q.Open();
        QStringList r;
        for (; !q.Eof(); q.Next())
            r << q.Fields()[0]->AsString() + QLatin1Char('=') + q.Fields()[1]->AsString();
        r.sort();
        return r.join(QLatin1Char(','));
    };
    // 57 is inactive and 58 no transfer: named nowhere useful either way.
    tdb.exec("update tribtransf set tribtransfalter2nopnfcod = 57 where tribtransforigempparcod = 10 and "
             "tribtransfdestempparcod = 30; insert into tribtransf (tribtransforigempparcod, tribtransfdestempparcod, "
             "tribtransfprincopnfcod) values (30, 20, 58)");
    // Pair 10 → 20 offers 50, 51 and 52, and 10 → 30 only 50. 30 → 10 offers nothing, and 30 → 20
    // offers nothing with only the non-transfer 58 set for it.
    EXPECT_EQ(lista(10, 20), "50=TRANSFERENCIA - G,51=TRANSFERENCIA CONTABIL - C,52=TRANSFERENCIA GC - GC");
    EXPECT_EQ(lista(10, 30), "50=TRANSFERENCIA - G");
    EXPECT_EQ(lista(30, 10), "");
    EXPECT_EQ(lista(30, 20), "");
    // The same query with 1 as its third argument and 51 for its parameter finds nothing for 10 →
    // 30, where only 50 is offered.
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from (") + kv::SqlOperacoesTransferencia(10, 30, 1)
                          .replace(QStringLiteral(":0"), QStringLiteral("51"))
                      + QStringLiteral(") x")),
              "0");
}

TEST_F(Transferencias, ThePanelShowsTheOriginsAvailabilityInPackagingsOrInUnitsForPendingStock)
{
    // Rice at company 10: 100 in stock with 10 reserved, 5 blocked, 20 pending and 1 divergent, so
    // 100 − 10 − 5 − 20 − 1 = 64 free units.
    tdb.exec("update est set estqtdediverg = 1 where estprocod = 100 and estempparcod = 10; select teste_estoque(estempparcod, estprocod, 'estqtde', 100), teste_estoque(estempparcod, estprocod, 'estqtderes', 10), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 5), teste_estoque(estempparcod, estprocod, 'estqtdepend', 20) from est "
             "where estprocod = 100 and estempparcod = 10");
    const kv::EmbalagemTransferencia caixa = kv::CarregaEmbalagemTransferencia(10, 100, 1002, false);
    EXPECT_TRUE(caixa.encontrada);
    EXPECT_EQ(caixa.descricao, "CAIXA");
    EXPECT_EQ(caixa.mult.toString(), "12");
    EXPECT_EQ(caixa.custoReal.toString(), "10");
    EXPECT_EQ(caixa.disponivel.toString(), "5");  // trunc(64 / 12)
    // With the last argument true the figure is in units: 84, the 64 free plus the 20 pending.
    EXPECT_EQ(kv::CarregaEmbalagemTransferencia(10, 100, 1002, true).disponivel.toString(), "84");
    // Company 30 has no such packaging row for product 200, so nothing is found.
    EXPECT_FALSE(kv::CarregaEmbalagemTransferencia(30, 200, 2001, false).encontrada);
}

TEST_F(Transferencias, ItemChecksRefuseInTheirOrderWithTheirMessages)
{
    const QString fracao = QString::fromUtf8(
        "O sistema está configurado para utilizar somente quantidades inteiras.\r\nNão é permitido inserir valores "
        "fracionados!\r\nSe você deseja trabalhar com quantidades fracionadas vá em: \r\nParâmetros -> Parâmetros, "
        "na aba Pedidos de venda e marque a opção \"usar quantidade fracionada.\" ");
    const char *acima = "A quantidade Disponível é menor que a quantidade informada!";
    // Each case sets the destination, the operation and whether fractions are allowed, with the
    // message and the field the refusal must name; an empty message means the item passes. 11 over
    // 10 available is refused under operations 50 and 52 but accepted under 51, and 10 of 10
    // passes.
    struct Caso {
        int destino, operacao;
        bool fracionada;
        kv::EntradaItemTransferencia e;
        QString mensagem, campo;
    } casos[] = {
        {20, 0, true, item(100, 1001, "1"), QString::fromUtf8("Informe a operação da transferência."), "operacao"},
        {0, 50, true, item(100, 1001, "1"), "Informe a Empresa Destino.", "destino"},
        {10, 50, true, item(100, 1001, "1"), "As Empresas Origem e Destino devem ser diferentes.", "destino"},
        {20, 50, true, item(100, 1001, "0"), "A quantidade do item deve ser maior que zero!", "produto"},
        {20, 50, false, item(100, 1001, "1,5"), fracao, "quantidade"},
        {20, 50, false, item(100, 1001, "1.5"), fracao, "quantidade"},
        {20, 50, true, item(100, 1001, "1,5"), "", ""},
        {20, 50, true, item(100, 1001, "1", "0"), "O multiplicador do item deve ser maior que zero!", "produto"},
        {20, 50, true, item(100, 1001, "11", "1", "10", "10"), QString::fromUtf8(acima), "quantidade"},
        {20, 52, true, item(100, 1001, "11", "1", "10", "10"), QString::fromUtf8(acima), "quantidade"},
        {20, 51, true, item(100, 1001, "11", "1", "10", "10"), "", ""},
        {20, 50, true, item(100, 1001, "10", "1", "10", "10"), "", ""},
        {20, 50, true, item(400, 4001, "1"), QString::fromUtf8("NCM não cadastrado para o produto!"), "produto"},
        {30, 50, true, item(200, 2001, "1"),
         QString::fromUtf8("Tributação não cadastrada para esse produto.\r\n NCM: 07133319!"), "produto"},
    };
    for (Caso &c : casos) {
        documento(c.destino, c.operacao);
        // Set after documento, so the fraction setting holds for this case's check only.
        t.usaQtdeFracionada = c.fracionada;
        QString campo;
        // The inner catch reads the field from ERecusaTransferencia and rethrows, so recusaTransf
        // still gets the message. A refusal of any other type leaves campo empty.
        const QString m = recusaTransf([&] {
            try {
                t.ValidaItem(c.e);
            } catch (const kv::ERecusaTransferencia &r) {
                campo = r.Campo();
                throw;
            }
        });
        EXPECT_EQ(m, c.mensagem) << c.e.produto << " " << c.e.qtdeTexto.toStdString() << " op " << c.operacao;
        EXPECT_EQ(campo, c.campo) << c.mensagem.toStdString();
    }
}

TEST_F(Transferencias, TaxDataMissingForTheGroupOrTheRegimeIsRefused)
{
    documento();
    // Zeroing the tax group of rice's NCM for SP leaves rice with no usable tax row.
    tdb.exec("update trib set tribgtcod = 0 where tribncm = '10063021' and tribufdest = 'SP'");
    EXPECT_EQ(recusaTransf([&] { t.ValidaItem(item(100, 1001, "1")); }),
              QString::fromUtf8("Tributação não cadastrada para esse produto.\r\n NCM: 10063021!"));
    // Without the company's tax regime, product 300 is refused in the same way, naming its own
    // NCM.
    tdb.exec("update emp set empregtribcod = null where empparcod = 10");
    EXPECT_EQ(recusaTransf([&] { t.ValidaItem(item(300, 3001, "1")); }),
              QString::fromUtf8("Tributação não cadastrada para esse produto.\r\n NCM: 10059010!"));
    // An order flag on a managerial operation refuses every item: the form
    // has no order field.
    tdb.exec("update emp set empregtribcod = 1");
    // Company 30 has no price book: no tax row at all.
    documento();
    t.cabecalho.origem = 30;
    t.cabecalho.destino = 20;
    EXPECT_EQ(recusaTransf([&] { t.ValidaItem(item(100, 1001, "1")); }),
              QString::fromUtf8("Não foi possível encontrar dados de tributação para esse produto!"));
    t.cabecalho.origem = 0;
    // Origin 0 is refused with this message.
    EXPECT_EQ(recusaTransf([&] { t.ValidaItem(item(100, 1001, "1")); }), "Informe a Empresa Origem.");
    // An order flag on a managerial operation refuses every item: the form
    // has no order field.
    tdb.exec("update opnf set opnfcped = 'S' where opnfcod = 50");
    documento();
    // With opnfcped = 'S' on operation 50, the item is refused asking for its order.
    EXPECT_EQ(recusaTransf([&] { t.ValidaItem(item(300, 3001, "1")); }), "Informe o pedido deste item.");
}

// The line's values from the origin's real cost and its taxes. The expected
// figures are worked out by hand from the rules (value 100.00 = 10 x 10.00).
TEST_F(Transferencias, LineValuesAndTaxesFollowTheGroupTheStockRowAndTheOperation)
{
    struct Caso {
        const char *nome;
        int operacao;
        const char *ajuste;
        const char *qtde;
        // Only the columns named are checked. Full ICMS: 18 % of 100 = 18, PIS 1.65 and COFINS
        // 7.6. The base cut to 60 % gives 60 × 18 % = 10.8 and 40 other. A list value of 10 over 3
        // bales gives 30 and 5.4. ST: (100 + 10 IPI) × 1.4 = 154, and 154 × 18 % − 12 = 15.72.
        // Simples: 30 × 2.5 % = 0.75.
        std::map<const char *, const char *> esperado;
    } casos[] = {
        {"full ICMS", 50, "",
         "10",
         {{"nfivl", "100"}, {"nfibcicms", "100"}, {"nfivlicms", "18"}, {"nfivloutros", "0"}, {"nficfopcod", "5152"},
          {"nfivlunit", "10"}, {"nfipvlunit", "10"}, {"nficustoreal", "100"}, {"nfivlpis", "1.65"},
          {"nfivlcofins", "7.6"}, {"nfialiqpis", "1.65"}, {"nficstpiscofinscod", "01"}, {"nfipqtde", "10"}}},
        {"exempt", 50, "update gt set gtisento = 'S' where gtcod = 1", "10",
         {{"nfivlisento", "100"}, {"nfibcicms", "0"}, {"nfivlicms", "0"}, {"nfivloutros", "0"}}},
        {"list value per packaging", 50, "update est set estvlpautaicms = 10 where estprocod = 100 and estempparcod = 10",
         "3", {{"nfivl", "30"}, {"nfibcicms", "30"}, {"nfivlicms", "5.4"}, {"nfivloutros", "0"}}},
        {"base percentage", 50, "update gt set gtpercredbc = 60 where gtcod = 1", "10",
         {{"nfibcicms", "60"}, {"nfivlicms", "10.8"}, {"nfivloutros", "40"}, {"nfipercredbcicms", "60"}}},
        {"ST and IPI on status C", 51,
         "update gt set gtaliqicms = 12, gtstaliqicms = 18, gtstiva = 40 where gtcod = 1; update est set estaliqipi = "
         "10, estcstipicod = '50' where estprocod = 100 and estempparcod = 10",
         "10",
         {{"nfivlicms", "12"}, {"nfivlipi", "10"}, {"nfialiqipi", "10"}, {"nfibcicmsst", "154"},
          {"nfivlicmsst", "15.72"}, {"nficstipicod", "50"}}},
        {"rates only on status G", 50,
         "update gt set gtaliqicms = 12, gtstaliqicms = 18, gtstiva = 40, gtstpercredbc = 50 where gtcod = 1; "
         "update est set estaliqipi = 10, estvlpautast = 3 where estprocod = 100 and estempparcod = 10",
         "10",
         {{"nfivlipi", "0"}, {"nfibcicmsst", "0"}, {"nfivlicmsst", "0"}, {"nfialiqipi", "10"},
          {"nfialiqicmsst", "18"}, {"nfivlpautaicmsst", "3"}, {"nfipercredbcicmsst", "50"}}},
        {"PIS and COFINS per unit", 50,
         "update est set estvlpautapis = 1.64, estvlpautacofins = 7.56 where estprocod = 100 and estempparcod = 10",
         "10", {{"nfivlpautapis", "1.64"}, {"nfivlpis", "0.16"}, {"nfivlcofins", "0.76"}}},
        {"operation's own PIS/COFINS, CFOP and IPI", 52,
         "update opnf set opnfpiscofins = 'S', opnfpis = 0.65, opnfpis_cst = '49', opnfcofins = 3, opnfcfop = 'S', "
         "opnfcfopcode = 5409, opnfcfopcodi = 6409, opnfipi = 'S', opnfaliqipi = 5, opnfcstipi = '99' "
         "where opnfcod = 52",
         "10",
         {{"nfialiqpis", "0.65"}, {"nfivlpis", "0.65"}, {"nfivlcofins", "3"}, {"nficstpiscofinscod", "49"},
          {"nficfopcod", "5409"}, {"nfivlipi", "5"}, {"nficstipicod", "99"}}},
        {"operation's own tax group", 50,
         "update opnf set opnfgt = 'S', opnfgtcode = 2, opnfgtcodi = 1 where opnfcod = 50", "10",
         {{"nfialiqicms", "12"}, {"nfivlicms", "12"}, {"nficfopcod", "6152"}}},
        {"product's own rule before the NCM's", 50,
         "insert into tribpro (tribproprocod, tribprouforig, tribproufdest, tribproregtribcod, tribprogtcod) values "
         "(100, 'SP', 'SP', 1, 2)",
         "10", {{"nfialiqicms", "12"}, {"nficfopcod", "6152"}}},
        {"Simples Nacional credit and benefit code", 50,
         "insert into beneficios (ben_id, ben_cbenef) values (7, 'SP000123'); update gt set gtcsosncod = 101, "
         "gtperccredicmssn = 2.5, gt_ben_id = 7 where gtcod = 1",
         "3", {{"nficsosncod", "101"}, {"nfialiqcredsn", "2.5"}, {"nfivlcredicmssn", "0.75"}, {"nficbenef", "SP000123"}}},
    };
    for (const Caso &c : casos) {
        // The case's data lives in a transaction of the screen's connection,
        // undone after it.
        db.StartTransaction();
        // Splits the adjustment on ';' and runs each statement inside the transaction, so the
        // rollback at the end undoes it.
        for (const QString &sql : QString::fromLatin1(c.ajuste).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            ExecutaSQL(sql);
        documento(20, c.operacao);
        const int i = t.IncluiItem(item(100, 1001, c.qtde), 55);
        const kv::LinhaTransferencia &l = t.linhas.at(i);
        for (const auto &[coluna, valor] : c.esperado) {
            const QVariant v = l.valor(coluna);
            Decimal n;
            // Numbers compare in their shortest decimal form, such as "18" or "5.4". Text columns
            // are compared trimmed, so a CST like "01" keeps its leading zero.
            const QString obtido = Decimal::fromVariant(v, &n) && v.typeId() != QMetaType::QString ? n.toString()
                                                                                                 : v.toString().trimmed();
            EXPECT_EQ(obtido, QString::fromLatin1(valor)) << c.nome << ": " << coluna;
        }
        // Undoes the case's adjustment before the next case builds its document.
        db.Rollback();
    }
}

// The Simples Nacional credit is a share of what the line is worth: the
// units it moves (packagings times their multiplier) at the real cost of a
// unit, as its value is. Two boxes of 12 at 10.00 are worth 240.00, so 2.5 %
// is 6.00, not the 0.50 that packagings times the unit cost would give.
TEST_F(Transferencias, TheSimplesCreditIsOnTheUnitsTheLineMoves)
{
    tdb.exec("update gt set gtcsosncod = 101, gtperccredicmssn = 2.5 where gtcod = 1");
    documento(20, 50);
    // Four bales of 1 at 10 are worth 40, and 2.5 % of that is 1.
    const int fardo = t.IncluiItem(item(100, 1001, "4"), 55);
    EXPECT_EQ(d(t.linhas[fardo], "nfivl"), "40");
    EXPECT_EQ(d(t.linhas[fardo], "nfivlcredicmssn"), "1");
    // The box of 12 replaces the line of the same product.
    const int caixa = t.IncluiItem(item(100, 1002, "2", "12", "10"), 55);
    // 2 boxes × 12 × 10 = 240, and 2.5 % of 240 is 6.
    EXPECT_EQ(d(t.linhas[caixa], "nfivl"), "240");
    EXPECT_EQ(d(t.linhas[caixa], "nfivlcredicmssn"), "6");
}

TEST_F(Transferencias, TheListHoldsOneLinePerProductAndTheCostIsThatOfTheUnitsMoved)
{
    documento();
    t.IncluiItem(item(100, 1001, "4"), 55);
    t.IncluiItem(item(300, 3001, "2", "1", "3"), 55);
    EXPECT_EQ(t.QtdeItens(), 2);
    // 4 × 10 + 2 × 3 = 46.
    EXPECT_EQ(t.ValorTotal().toString(), "46");
    // The box of 12 replaces the bale line of the same product.
    const int i = t.IncluiItem(item(100, 1002, "2", "12", "10"), 55);
    EXPECT_EQ(t.QtdeItens(), 2);
    // The box keeps the bale's index 0 and becomes 24 units worth 240, so the total is 240 + 6 =
    // 246.
    EXPECT_EQ(i, 0);
    EXPECT_EQ(t.linhas[0].inteiro("nfiuvecod"), 1002);
    EXPECT_EQ(d(t.linhas[0], "nfivl"), "240");
    EXPECT_EQ(d(t.linhas[0], "nficustoreal"), "240");
    EXPECT_EQ(d(t.linhas[0], "nfipqtde"), "24");
    EXPECT_EQ(t.ValorTotal().toString(), "246");
    // Without a price book for the destination's state the line keeps its
    // quantities and cost, with value and taxes 0.
    tdb.exec("delete from lp where lpcod = 1");
    t.IncluiItem(item(300, 3001, "2", "1", "3"), 55);
    EXPECT_EQ(d(t.linhas[1], "nficustoreal"), "6");
    EXPECT_EQ(d(t.linhas[1], "nfivl"), "0");
    EXPECT_EQ(d(t.linhas[1], "nfivlicms"), "0");
    // LocalizaLinha finds a line by product and packaging, and returns −1 once ExcluiLinha has
    // removed it.
    EXPECT_EQ(t.LocalizaLinha(300, 3001), 1);
    t.ExcluiLinha(1);
    EXPECT_EQ(t.LocalizaLinha(300, 3001), -1);
}

TEST_F(Transferencias, ATwoLineTransferWritesBothInvoicesAndMovesTheStockOfBothCompanies)
{
    documento();
    t.cabecalho.observacao = QStringLiteral("CARGA 7");
    t.LancaItem(item(100, 1002, "2", "12"), 55);
    t.LancaItem(item(300, 3001, "5", "1", "3"), 55);
    QString aviso;
    // Grava takes no question callback here; the third argument receives a warning, which stays
    // empty for this save.
    const kv::TransferenciaGravada g = t.Grava(55, {}, &aviso);
    EXPECT_EQ(aviso, "");
    // Both invoices share number 101 and series 1.
    EXPECT_EQ(g.numero, 101);
    EXPECT_EQ(g.serie, "1");
    // The origin's invoice: company 10 to party 20, status FT, operation 50, with goods worth 240
    // + 5 × 3 = 255 and the typed observation.
    EXPECT_EQ(noBanco(QString("select concat_ws('|', nfempparcod, nfparcod, nfnum, nfserie, nfsta, nftipoemissao, "
                              "nfopnfcod, nfespecie, nfmodelo, nftipofrete, nfvlpro::numeric(14,2), nfobs) from nf where "
                              "nfcod = %1")
                          .arg(g.saida)),
              "10|20|101|1|FT|P|50|NF|55|0|255.00|CARGA 7");
    // The destination's invoice mirrors it: 20 from 10, status NA under entry operation 60, for
    // the same total.
    EXPECT_EQ(noBanco(QString("select concat_ws('|', nfempparcod, nfparcod, nfnum, nfserie, nfsta, nftipoemissao, "
                              "nfopnfcod, nfvlpro::numeric(14,2), nftipofrete) from nf where nfcod = %1")
                          .arg(g.entrada)),
              "20|10|101|1|NA|T|60|255.00|0");
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie), "
                      "',' order by nfenfcod) from nfe"),
              QString("%1|10|20|101|1,%2|20|10|101|1").arg(g.saida).arg(g.entrada));
    // Exit lines carry CFOP 5152 and PIS/COFINS CST 01; the entry lines below carry 1152 and 50
    // and name company 20 and party 10.
    EXPECT_EQ(noBanco(QString("select string_agg(concat_ws('|', nfiseq, nfiprocod, nfiuvemult::numeric(6,1), nfiqtde::int, "
                              "nficfopcod, nficstpiscofinscod, nfivl::numeric(10,2)), ',' order by nfiseq) from nfi "
                              "where nfinfcod = %1")
                          .arg(g.saida)),
              "1|100|12.0|2|5152|01|240.00,2|300|1.0|5|5152|01|15.00");
    EXPECT_EQ(noBanco(QString("select string_agg(concat_ws('|', nfiseq, nfiprocod, nfiuvemult::numeric(6,1), nfiqtde::int, "
                              "nficfopcod, nficstpiscofinscod, nfivl::numeric(10,2), nfinfempparcod, nfinfparcod), ',' "
                              "order by nfiseq) from nfi where nfinfcod = %1")
                          .arg(g.entrada)),
              "1|100|12.0|2|1152|50|240.00|20|10,2|300|1.0|5|1152|50|15.00|20|10");
    // Four movements: each product out of 10 and into 20, with quantities in packagings (2 boxes,
    // 5 bags).
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estmvempparcod, estmvprocod, estmvnatcod, estmvesp, estmvqtde::int, "
                      "estmvdoccod, estmvparcod, estmvopnfcod, estmvhistorico, estmvorigem), ',' order by estmvcod) from "
                      "estmv"),
              QString("10|100|S|G|2|%1|20|50|SAIDA DE TRANSFERENCIA ENTRE FILIAIS|SAIDA TRANSFERENCIA,"
                      "10|300|S|G|5|%1|20|50|SAIDA DE TRANSFERENCIA ENTRE FILIAIS|SAIDA TRANSFERENCIA,"
                      "20|100|E|G|2|%2|20|60|ENTRADA DE TRANSFERENCIA ENTRE FILIAIS|ENTRADA TRANSFERENCIA,"
                      "20|300|E|G|5|%2|20|60|ENTRADA DE TRANSFERENCIA ENTRE FILIAIS|ENTRADA TRANSFERENCIA")
                  .arg(g.saida)
                  .arg(g.entrada));
    EXPECT_EQ(noBanco("select distinct estmvrotina from estmv"), "TRANSFERENCIA DE MERCADORIA [v24.06.28.01]");
    // Rice at 10 loses 2 × 12 = 24 (100 → 76), product 300 loses 5, and 20 receives the 24 units.
    EXPECT_EQ(estoque(100, 10), "76.00");
    EXPECT_EQ(estoque(300, 10), "45.00");
    EXPECT_EQ(estoque(100, 20), "24.00");
    // The entered quantity waits, blocked, for the entry update.
    EXPECT_EQ(estoque(100, 20, "estqtdebloq"), "24.00");
    EXPECT_EQ(estoque(300, 20, "estqtdebloq"), "5.00");
    EXPECT_EQ(noBanco("select count(*) from estpendmv"), "0");
}

TEST_F(Transferencias, BatchesPickedAtTheOriginTravelToTheDestination)
{
    documento();
    t.LancaItem(item(200, 2001, "6", "1", "4"), 55);
    const kv::TransferenciaGravada g = t.Grava(55);
    const QString lotes = "select string_agg(concat_ws('|', nfilotenfempparcod, nfilotenfparcod, nfilotelotecod, "
                          "nfiloteqtde::int, nfilotepuvecod), ',' order by nfilotelotecod) from nfilote where "
                          "nfilotenfcod = %1";
    // The six units of product 200 come from batches 21 and 22, 3 each. The entry's batch rows
    // repeat them for company 20 from company 10.
    EXPECT_EQ(noBanco(lotes.arg(g.saida)), "10|20|21|3|2001,10|20|22|3|2001");
    EXPECT_EQ(noBanco(lotes.arg(g.entrada)), "20|10|21|3|2001,20|10|22|3|2001");
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estlotemvempparcod, estlotemvlotecod, estlotemvnatcod, "
                      "estlotemvqtde::int), ',' order by estlotemvcod) from estlotemv"),
              "10|21|S|3,10|22|S|3,20|21|E|3,20|22|E|3");
    // At the origin, batch 21 ends empty and 22 keeps 2; the destination holds 3 of each.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estloteempparcod, estlotelotecod, estloteqtde::int), ',' order "
                      "by estloteempparcod, estlotelotecod) from estlote"),
              "10|21|0,10|22|2,20|21|3,20|22|3");
}

// A bundle of 7 taken from batches of 3 and 4 units: each batch gives
// exactly its units, at the origin and at the destination. Divided into
// bundles to four places, 3 units were 0.4286 bundles, and 3.0002 units left
// a batch that held 3.
TEST_F(Transferencias, BatchesThatAreNoWholeBundleMoveTheirExactUnits)
{
    // A bundle packaging of 7 units for product 200.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar) values "
             "(2007, 200, 'A', 'FARDO', 'FD', 7, '7890000002007')");
    documento();
    t.LancaItem(item(200, 2007, "1", "7", "28"), 55);
    const kv::TransferenciaGravada g = t.Grava(55);
    // Packagings times the multiplier give the units of each batch row: 3 and 4, with no rounding
    // left over.
    const QString lotes = "select string_agg(concat_ws('|', nfilotelotecod, nfiloteqtde * nfiloteuvemult, "
                          "nfilotepqtde * nfiloteuvemult), ',' order by nfilotelotecod) from nfilote where "
                          "nfilotenfcod = %1";
    EXPECT_EQ(noBanco(lotes.arg(g.saida)), "21|3|3,22|4|4");
    EXPECT_EQ(noBanco(lotes.arg(g.entrada)), "21|3|3,22|4|4");
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estloteempparcod, estlotelotecod, estloteqtde), ',' order "
                      "by estloteempparcod, estlotelotecod) from estlote"),
              "10|21|0,10|22|1,20|21|3,20|22|4");
}

// A fractional multiplier: 4 packagings of 2.5 leave the origin as 10 base
// units and reach the destination as the same 10 (the entry line keeps the
// multiplier; rounded to 2 it posted 8 in).
TEST_F(Transferencias, AFractionalMultiplierEntersTheSameBaseUnitsThatLeft)
{
    documento();
    // The stock is read before the save, since only the differences are checked.
    const QString origemAntes = estoque(100, 10);
    const QString destinoAntes = estoque(100, 20);
    const QString bloqueadoAntes = estoque(100, 20, "estqtdebloq");
    // Packaging 1003 with multiplier 2.5: 4 × 2.5 = 10 units, a unit value of 10 × 2.5 = 25 and a
    // line worth 100.
    t.LancaItem(item(100, 1003, "4", "2.5", "10"), 55);
    const kv::TransferenciaGravada g = t.Grava(55);
    const QString linha = "select concat_ws('|', nfiuvemult::numeric(8,2), nfiqtde::numeric(8,2), nfivl::numeric(8,2), "
                          "nfivlunit::numeric(8,2), nficustoreal::numeric(8,2)) from nfi where nfinfcod = %1";
    EXPECT_EQ(noBanco(linha.arg(g.saida)), "2.50|4.00|100.00|25.00|100.00");
    EXPECT_EQ(noBanco(linha.arg(g.entrada)), "2.50|4.00|100.00|25.00|100.00");
    EXPECT_EQ(origemAntes.toDouble() - estoque(100, 10).toDouble(), 10.0);
    EXPECT_EQ(estoque(100, 20).toDouble() - destinoAntes.toDouble(), 10.0);
    // The 10 entered units are also added to the destination's blocked quantity.
    EXPECT_EQ(estoque(100, 20, "estqtdebloq").toDouble() - bloqueadoAntes.toDouble(), 10.0);
}

// An entry operation that keeps pending stock releases the transfer's entry
// at once through the entry update: the destination's average weighs the 10
// units that arrived (real cost 100.00, 10.00 a unit) against the 30 it had
// before them at 9.00: (30 x 9 + 10 x 10) / 40 = 9.25.
TEST_F(Transferencias, TheEntryWeighsTheUnitsThatArrivedAgainstTheDestinationsStockBeforeThem)
{
    // Entry operation 60 keeps pending stock. The destination's rice had 30 units at an average
    // real cost of 9.
    tdb.exec("update opnf set opnfestpend = 'S', opnfcv = 'S' where opnfcod = 60;"
             "update est set estcustocompramedio = 8, estcustorealmedio = 9 where estprocod = 100 and estempparcod = 20;"
             "select teste_estoque(estempparcod, estprocod, 'estqtde', 30) from est where estprocod = 100 and "
             "estempparcod = 20");
    documento();
    t.LancaItem(item(100, 1003, "4", "2.5", "10"), 55);
    const kv::TransferenciaGravada g = t.Grava(55);
    // The entry invoice is left with status SA after the entry update.
    EXPECT_EQ(noBanco(QString("select nfsta from nf where nfcod = %1").arg(g.entrada)), "SA");
    // 30 + 10 = 40 at the destination.
    EXPECT_EQ(estoque(100, 20), "40.00");
    EXPECT_EQ(noBanco("select estcustorealmedio::numeric(12,4) from est where estprocod = 100 and estempparcod = 20"),
              "9.2500");
}

// The entry side posts only when its operation moves stock (the flag
// exactly 'N'), the answer the entry's release and deletion ask: whatever
// the flag, the release weighs the 10 units that arrived once against the 30
// the destination had (9.25), and deleting the entry leaves the 30. (Posted
// under 'S' or no flag, the release weighed the 10 twice, 9.20, and the
// deletion left them in stock.)
TEST_F(Transferencias, TheEntryMovesStockOnlyUnderAnOperationThatDoesAndItsReleaseAndDeletionAgree)
{
    const struct {
        const char *naoMovimenta;
        const char *destino; // the destination's stock once saved
        const char *movimentos;
    } casos[] = {{"'N'", "40.00", "20|E|4"}, {"'S'", "30.00", ""}, {"null", "30.00", ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.naoMovimenta);
        // An entry operation that keeps no units blocked after the update
        // ('N'), which the transfer's save runs here.
        tdb.exec(QStringLiteral("update opnf set opnfestpend = 'S', opnfcv = 'S', opnf_nao_mov_est = %1, opnfbloqest = "
                                "'N' where opnfcod = 60; update est set estcustocompramedio = 8, "
                                "estcustorealmedio = 9 where estprocod = 100 and estempparcod = 20;"
                                "select teste_estoque(estempparcod, estprocod, 'estqtde', 30) from est where estprocod = "
                                "100 and estempparcod = 20")
                     .arg(QLatin1String(c.naoMovimenta)));
        const QString origem = estoque(100, 10);
        documento();
        t.LancaItem(item(100, 1003, "4", "2.5", "10"), 55);
        const kv::TransferenciaGravada g = t.Grava(55);
        // In every case the origin loses its 10 units.
        EXPECT_EQ(origem.toDouble() - estoque(100, 10).toDouble(), 10.0);
        EXPECT_EQ(estoque(100, 20), c.destino);
        EXPECT_EQ(estoque(100, 20, "estqtdebloq"), "0.00");
        EXPECT_EQ(noBanco(QString("select coalesce(string_agg(concat_ws('|', estmvempparcod, estmvnatcod, "
                                  "estmvqtde::int), ','), '') from estmv where estmvnfcod = %1")
                              .arg(g.entrada)),
                  c.movimentos);
        EXPECT_EQ(noBanco("select estcustorealmedio::numeric(12,4) from est where estprocod = 100 and estempparcod = 20"),
                  "9.2500");

        // Deleting the entry invoice brings the destination back to 30 units and the average back
        // to 9.
        excluiEntrada(g.entrada);
        EXPECT_EQ(estoque(100, 20), "30.00");
        EXPECT_EQ(noBanco("select estcustorealmedio::numeric(12,4) from est where estprocod = 100 and estempparcod = 20"),
                  "9.0000");
    }
}

TEST_F(Transferencias, RefusalsOfTheHeaderComeBeforeAnyNumberOrRow)
{
    // The counts are taken once; every refusal below must leave them as they were.
    const QString antes = contagens();
    struct Caso {
        int operacao;
        bool comItem;
        const char *mensagem;
    } casos[] = {
        {53, true, "Não foi encontrada uma operação de Entrada correspondente à operação: 53"},
        {55, true, "Não foi encontrada um CFOP de Entrada na operação: 62"},
        {56, true, "Não foi encontrada um CST Pis/Cofins de Entrada na operação: 63"},
        {50, false, "Informe os itens da nota fiscal."},
    };
    for (const Caso &c : casos) {
        documento(20, c.operacao);
        if (c.comItem)
            t.IncluiItem(item(100, 1001, "1"), 55);
        EXPECT_EQ(recusaTransf([&] { t.Grava(55); }), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(contagens(), antes);
    }
    // No numbering for the operation at the origin.
    tdb.exec("delete from eol where eolopnfcod = 50");
    documento();
    t.IncluiItem(item(100, 1001, "1"), 55);
    EXPECT_EQ(recusaTransf([&] { t.Grava(55); }),
              QString::fromUtf8("Não foi encontrado um número de nota para a operação :50 e Empresa: 10 - MATRIZ LTDA"));
    EXPECT_EQ(contagens(), antes);
}

TEST_F(Transferencias, DatesOutOfOrderAreRefusedAndALateExitIsAskedAbout)
{
    // Now is read from the database, so the day offsets are measured on its clock.
    const QDateTime agora = QDateTime::fromString(noBanco("select to_char(localtimestamp, 'YYYY-MM-DD\"T\"HH24:MI:SS')"),
                                                  Qt::ISODate);
    struct Caso {
        int emissao, saida;  // days from now
        bool resposta;
        // −5 days asks the three-day question and −12 the ten-day one. Answering no aborts with
        // "Operation aborted"; answering yes saves.
        const char *pergunta, *mensagem;  // mensagem empty: saved
    } casos[] = {
        {0, -1, true, "", "Data de emissão não pode ser posterior à data de saída."},
        {1, 2, true, "", "Data de emissão não pode ser posterior à data atual."},
        {-5, 0, false, "A data de saída pode estar errada. Ela supera em três dias a data de emissão. Deseja continuar?",
         "Operation aborted"},
        {-12, 0, false, "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo "
                        "assim?",
         "Operation aborted"},
        {-12, 0, true, "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo "
                       "assim?",
         ""},
    };
    for (const Caso &c : casos) {
        documento();
        t.IncluiItem(item(300, 3001, "1"), 55);
        t.cabecalho.emissao = agora.addDays(c.emissao);
        t.cabecalho.saida = agora.addDays(c.saida).addSecs(-60);
        QString perguntada;
        const QString m = recusaTransf([&] {
            t.Grava(55, [&](const QString &p) {
                perguntada = p;
                return c.resposta;
            });
        });
        EXPECT_EQ(m, QString::fromUtf8(c.mensagem)) << c.emissao << "/" << c.saida;
        EXPECT_EQ(perguntada, QString::fromUtf8(c.pergunta)) << c.emissao << "/" << c.saida;
        // A save writes two invoices and a refusal none; only the last case saves, so the count is
        // 2 only there.
        EXPECT_EQ(noBanco("select count(*) from nf"), *c.mensagem ? "0" : "2");
    }
}

// The destination does not stock corn: its entry movement fails after the
// origin's rows were written, and everything goes back. Once the stock row
// exists the same document saves.
TEST_F(Transferencias, AFailureOnTheEntrySideRollsBackBothCompaniesAndTheDocumentSavesAgain)
{
    // Company 20 gets no stock row for product 300, so the entry movement for it fails.
    tdb.exec("delete from est where estprocod = 300 and estempparcod = 20");
    documento();
    t.LancaItem(item(100, 1001, "3"), 55);
    t.LancaItem(item(300, 3001, "2"), 55);
    // The sequence is read before the save, to show that the failed save used no number.
    const int numeracao = noBanco("select elseq from el where elempparcod = 10").toInt();
    const QString m = recusaTransf([&] { t.Grava(55); });
    EXPECT_TRUE(m.contains(QStringLiteral("Estoque do produto 300"))) << m.toStdString();
    EXPECT_EQ(noBanco("select elseq from el where elempparcod = 10").toInt(), numeracao);
    // No invoice, line, nfe or movement remains: four zeros.
    EXPECT_EQ(noBanco("select count(*) from nf") + noBanco("select count(*) from nfi") + noBanco("select count(*) from nfe")
                  + noBanco("select count(*) from estmv"),
              "0000");
    EXPECT_EQ(estoque(100, 10), "100.00");
    EXPECT_EQ(estoque(100, 20), "0.00");
    // Once the row is created and committed, the same document still held by t saves with the next
    // number and both lines.
    tdb.exec("insert into est (estprocod, estempparcod, estqtde, estcstpiscofinscod) values (300, 20, 0, '01')"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    const kv::TransferenciaGravada g = t.Grava(55);
    EXPECT_EQ(g.numero, numeracao + 1);
    EXPECT_EQ(noBanco(QString("select string_agg(nfiseq::text, ',' order by nfiseq) from nfi where nfinfcod = %1")
                          .arg(g.saida)),
              "1,2");
    EXPECT_EQ(estoque(300, 20), "2.00");
}

// Another workstation transfers 8 of the 10 free units of rice while this
// one saves its own 8: this save waits for the rows, finds 2 and writes
// nothing.
TEST_F(Transferencias, TwoWorkstationsTransferringTheLastUnitsWriteOnlyOneTransfer)
{
    // Rice at company 10 is set to 10 units.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 10), teste_estoque(estempparcod, estprocod, 'estqtdecont', 10) from est where estprocod = 100 and estempparcod = 10");
    documento();
    t.LancaItem(item(100, 1001, "8", "1", "10", "10"), 55);
    // Workstation b, on its own connection, locks rice's stock rows and posts 8 out inside a
    // transaction it keeps open.
    auto b = outraEstacao();
    b->StartTransaction();
    for (const char *sql : {"select f_trava_estoque_produtos(10, array[100])",
                            "select f_insert_estmv(10, 100, 1001, 'FARDO', 'FD', 1, 'S', 'G', 8, 'T', 'T', 0, 66, 20, "
                            "50, 'SAIDA TRANSFERENCIA')"}) {
        TQuery q;
        q.SetDatabase(b.get());
        q.SQL.SetText(QString::fromLatin1(sql));
        q.Open();
    }
    const QString numeracao = noBanco("select elseq from el where elempparcod = 10");
    // The thread waits until this save is blocked on b's lock before committing b. The save then
    // reads only the 2 units left.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        b->Commit();
    });
    const QString m = recusaTransf([&] { t.Grava(55); });
    terminaB.join();
    // The refusal names the product after the availability message.
    EXPECT_EQ(m, QString::fromUtf8("A quantidade Disponível é menor que a quantidade informada!\r\nProduto: 100"));
    // Refused under the locks: the invoice numbering stays where it was.
    EXPECT_EQ(noBanco("select elseq from el where elempparcod = 10"), numeracao);
    EXPECT_EQ(noBanco("select count(*) from nf") + noBanco("select count(*) from nfi"), "00");
    // Only b's movement, under user 66, exists besides the setup's.
    EXPECT_EQ(noBanco("select string_agg(estmvcadusuparcod::text, ',') from estmv where estmvrotina is distinct from 'TESTE'"), "66");
    // 10 − 8 = 2 remain at the origin.
    EXPECT_EQ(estoque(100, 10), "2.00");
}

TEST_F(Transferencias, AnEntryOperationKeepingPendingStockHandsTheEntryInvoiceToTheEntryUpdate)
{
    // The transfer operation keeps pending stock as well: a pending
    // movement out of the origin too.
    tdb.exec("update opnf set opnfestpend = 'S' where opnfcod = 54");
    documento(20, 54);
    t.LancaItem(item(100, 1001, "3"), 55);
    const kv::TransferenciaGravada g = t.Grava(55);
    // The exit is invoiced (FT), while the entry is left SA by the entry update.
    EXPECT_EQ(noBanco(QString("select nfsta from nf where nfcod = %1").arg(g.saida)), "FT");
    EXPECT_EQ(noBanco(QString("select nfsta from nf where nfcod = %1").arg(g.entrada)), "SA");
    // Pending movements: 3 out of 10 for the exit and 3 into 20 for the entry.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estpendmvempparcod, estpendmvnatcod, estpendmvqtde::int, "
                      "estpendmvdoccod), ',' order by estpendmvcod) from estpendmv"),
              QString("10|S|3|%1,20|E|3|%2").arg(g.saida).arg(g.entrada));
    // Released: the destination's last entry is this invoice, and nothing
    // stays blocked there.
    EXPECT_EQ(estoque(100, 20, "estqtdebloq"), "0.00");
    // The destination records invoice 101 from party 10 as its last entry.
    EXPECT_EQ(noBanco("select concat_ws('|', estnfultentr, estforparcodultentr) from est where estprocod = 100 and "
                      "estempparcod = 20"),
              "101|10");
    // After the save the global company code reads the origin's 10.
    EXPECT_EQ(CodigoEmpresa, 10);
}

TEST_F(Transferencias, TheConsultationTotalsBaseUnitsPerProductForTheOrderedPair)
{
    documento();
    t.LancaItem(item(100, 1002, "3", "12"), 55);
    t.LancaItem(item(300, 3001, "5"), 55);
    const kv::TransferenciaGravada g1 = t.Grava(55);
    documento();
    t.LancaItem(item(300, 3001, "2"), 55);
    const kv::TransferenciaGravada g2 = t.Grava(55);
    // The second transfer's invoices are marked EX, and the consultation leaves them out: product
    // 300 shows the first transfer's 5, not 7.
    tdb.exec(QString("update nf set nfsta = 'EX' where nfcod in (%1, %2)").arg(g2.saida).arg(g2.entrada));
    (void)g1;
    // Runs the consultation for the origin, the destination and the date range. It returns one
    // "party|product|packaging|out|in|balance" entry per row.
    const auto consulta = [&](int origem, int destino, const char *de, const char *ate) {
        TQuery q;
        q.SetDatabase(&db);
        q.SQL.SetText(kv::SqlConsultaTransferencias());
        q.Params[0].SetValue(origem);
        q.Params[1].SetValue(destino);
        q.Params[2].SetValue(QDate::fromString(QString::fromLatin1(de), Qt::ISODate));
        q.Params[3].SetValue(QDate::fromString(QString::fromLatin1(ate), Qt::ISODate));
        q.Open();
        QStringList r;
        for (; !q.Eof(); q.Next())
            r << QStringList{q.FieldByName("orig_pardes")->AsString(), q.FieldByName("procod")->AsString(),
                             q.FieldByName("uvedes")->AsString(), q.FieldByName("qt_saida")->AsDecimal().toString(),
                             q.FieldByName("qt_entrada")->AsDecimal().toString(),
                             q.FieldByName("qt_saldo")->AsDecimal().toString()}
                     .join(QLatin1Char('|'));
        return r.join(QLatin1Char(','));
    };
    const QString hoje = noBanco("select current_date");
    const QByteArray h = hoje.toLatin1();
    // A product given a second main packaging (the database allows it) is
    // still listed, once, under its first.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
             "(3002, 300, 'P', 'FARDO', 'FD', 10)");
    // Three boxes of 12 total 36 base units under the bale packaging. Seen from 20, the same units
    // are entries, with a balance of −36.
    EXPECT_EQ(consulta(10, 20, h, h), "MATRIZ|100|FARDO|36|0|36,MATRIZ|300|SACO|5|0|5");
    EXPECT_EQ(consulta(20, 10, h, h), "CAMPINAS|100|FARDO|0|36|-36,CAMPINAS|300|SACO|0|5|-5");
    EXPECT_EQ(consulta(10, 30, h, h), "");
    // A range whose start is after its end lists nothing.
    EXPECT_EQ(consulta(10, 20, "2099-01-02", "2099-01-01"), "");
    struct Caso {
        const char *origem, *destino, *mensagem;
    } casos[] = {{"", "20", "Selecione a Empresa Origem."},
                 {"0", "20", "Selecione a Empresa Origem."},
                 {"1,5", "20", "Selecione a Empresa Origem."},
                 {"10", "", "Selecione a Empresa Destino."},
                 {"10", "10", "Você deve selecionar empresas diferentes."},
                 {"10", "20", ""}};
    for (const Caso &c : casos)
        EXPECT_EQ(recusaTransf([&] { kv::ValidaEmpresasConsulta(c.origem, c.destino); }), QString::fromUtf8(c.mensagem))
            << c.origem << "/" << c.destino;
}

} // namespace
