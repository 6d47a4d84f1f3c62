/*
 * Tests the import invoice data module on the import database fixture. Each test builds a
 * NotaImportacao and opens a new header through servico.Novo() or nova(operation). It fills
 * header, item (QNFI), freight-bill (QNFOD) and payment (QCPRPg) rows with define and linha, then
 * posts and reads the fields back. The tests check the defaults of a new header and its
 * dependants, the operation flags refreshed by AtualizarOperacao, the checks made when the header
 * is posted, the spreading of expenses over the items, the status each operation leaves, the item
 * cost and the declaration-number rule.
 */
#include "purchasing/import/TDMImportacao.h"

#include "purchasing/tests/ApoioImportacao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::NotaImportacao;

struct DMImportacao : ::testing::Test, kv::test::BancoImportacao {
};

// Float and currency fields are rendered through their decimal value, so expected strings such as
// "3.34" or "2.5" compare exactly. Null numeric fields and all other types fall back to AsString.
QString texto(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    if ((f->DataType() == ftFloat || f->DataType() == ftCurrency) && !f->IsNull())
        return f->AsDecimal().toString();
    return f->AsString();
}

TEST_F(DMImportacao, NewHeaderTakesTodayCifOwnIssueAndNoNumber)
{
    NotaImportacao n;
    int limpou = 0;
    // Counts calls of the hook, so the test can require that Novo clears the operation code
    // exactly once (checked below).
    n.dm.LimpaCodigoOperacao = [&limpou] { ++limpou; };
    n.servico.Novo();
    const TQuery &nf = n.dm.QNF;
    EXPECT_EQ(nf.FieldByName("nfdtemi")->AsDateTime(), kv::test::AgoraImportacao);
    EXPECT_EQ(nf.FieldByName("nfdtsai")->AsDateTime(), kv::test::AgoraImportacao);
    EXPECT_EQ(nf.FieldByName("nfcadhorario")->AsDateTime(), kv::test::AgoraImportacao);
    const QString valores = QStringList{texto(nf, "nftipofrete"), texto(nf, "nftipoemissao"), texto(nf, "nfsta"),
                                        texto(nf, "nfnum"),       texto(nf, "nfserie"),       texto(nf, "nfcod"),
                                        texto(nf, "nfempparcod"), texto(nf, "nfcadusuparcod")}
                                .join(QLatin1Char('|'));
    // A new header starts with freight C, emission P and status NA. Number, series and code are 0
    // until posting; company is 10 and user is 101.
    EXPECT_EQ(valores, "C|P|NA|0|0|0|10|101");
    EXPECT_EQ(limpou, 1);
    // New rows of the dependants.
    n.dm.QNFI.Append();
    EXPECT_EQ(texto(n.dm.QNFI, "nfinfempparcod") + "|" + texto(n.dm.QNFI, "nfiqtde") + "|" + texto(n.dm.QNFI, "nfivl"),
              "10|0|0");
    n.dm.QNFI.Cancel();
    n.dm.QCPRPg.Append();
    // The three texts are concatenated with no separator: company "10", code "0" and status "E"
    // give "100E".
    EXPECT_EQ(texto(n.dm.QCPRPg, "cprpgcprempparcod") + texto(n.dm.QCPRPg, "cprpgcprcod")
                  + texto(n.dm.QCPRPg, "cprpgsta"),
              "100E");
    n.dm.QCPRPg.Cancel();
}

TEST_F(DMImportacao, AccountingOperationNeverConsumesPurchaseOrders)
{
    // 2 is managerial and consumes orders; 7 is accounting only and says it
    // would too.
    const struct {
        int operacao;
        bool consome;
    } casos[] = {{2, true}, {7, false}, {60, false}};
    NotaImportacao n;
    n.servico.Novo();
    // One header is reused for every case. AtualizarOperacao must run after each operation code is
    // written, or Operacao keeps the previous case's flags.
    for (const auto &c : casos) {
        n.dm.QNF.FieldByName("nfopnfcod")->SetAsInteger(c.operacao);
        n.dm.AtualizarOperacao();
        EXPECT_EQ(n.dm.Operacao.cped, c.consome) << c.operacao;
        EXPECT_EQ(n.dm.Operacao.codigo, c.operacao);
    }
}

TEST_F(DMImportacao, PostingTheHeaderChecksItemsSetsStatusAndKeyAndSpreadsExpenses)
{
    NotaImportacao n;
    n.servico.Novo();
    NotaImportacao::define(n.dm.QNF, {{"nfparcod", 20}, {"nfopnfcod", 60}});
    n.dm.AtualizarOperacao();
    try {
        n.dm.QNF.Post();
        FAIL() << "posted without items";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Informe os itens da nota fiscal.");
    }
    // A refused post leaves the header in insert state, and no key is assigned until a post
    // succeeds.
    EXPECT_EQ(n.dm.QNF.State(), dsInsert);
    EXPECT_EQ(texto(n.dm.QNF, "nfcod"), "0");

    // Three equal items under freight 10.00, insurance 1.00 and other
    // expenses 2.00 plus an apportioned freight bill of 5.00: each share
    // rounded to cents, the first item taking what rounding leaves over.
    for (int i = 1; i <= 3; ++i)
        NotaImportacao::linha(n.dm.QNFI, {{"nfiseq", i}, {"nfiprocod", i}, {"nfiuvecod", i * 10 + 1}, {"nfiqtde", 1},
                                          {"nfiuvemult", 1}, {"nfivl", 100}, {"nfiimpdecimportnum", "26/1"}});
    NotaImportacao::linha(n.dm.QNFOD, {{"nfodforparcod", 21}, {"nfodnum", 5}, {"nfodserie", "1"},
                                       {"nfodopnfcod", 65}, {"nfodvc", 5}});
    NotaImportacao::define(n.dm.QNF,
                           {{"nfvlpro", 300}, {"nfvlfrete", 10}, {"nfvlseguro", 1}, {"nfvloutrasdesp", 2}});
    n.dm.QNF.Post();
    EXPECT_GT(n.nfcod(), 0);
    EXPECT_EQ(texto(n.dm.QNF, "nfsta") + "|" + texto(n.dm.QNF, "nfespecie"), "NA|NF");
    QStringList partes;
    for (n.dm.QNFI.First(); !n.dm.QNFI.Eof(); n.dm.QNFI.Next())
        partes << texto(n.dm.QNFI, "nfivlfrete") + " " + texto(n.dm.QNFI, "nfivlseguro") + " "
                      + texto(n.dm.QNFI, "nfivloutrasdesp");
    // The items are equal, so each takes a third. Freight 10/3 is 3.33, three times 9.99, and the
    // first item takes the leftover cent: 3.34. Insurance 1 gives 0.34, 0.33, 0.33. Other expenses
    // come to 2 + 5 of the freight bill = 7, so 7/3 gives 2.34, 2.33, 2.33.
    EXPECT_EQ(partes, (QStringList{"3.34 0.34 2.34", "3.33 0.33 2.33", "3.33 0.33 2.33"}));

    // A header whose products are worth 0 gives every item 0.
    n.dm.QNF.Edit();
    // With a products total of 0 there is no share to take, and posting again resets every item's
    // expenses to 0.
    n.dm.QNF.FieldByName("nfvlpro")->SetAsInteger(0);
    n.dm.QNF.Post();
    partes.clear();
    for (n.dm.QNFI.First(); !n.dm.QNFI.Eof(); n.dm.QNFI.Next())
        partes << texto(n.dm.QNFI, "nfivlfrete") + " " + texto(n.dm.QNFI, "nfivlseguro") + " "
                      + texto(n.dm.QNFI, "nfivloutrasdesp");
    EXPECT_EQ(partes, (QStringList{"0 0 0", "0 0 0", "0 0 0"}));
}

TEST_F(DMImportacao, StatusFollowsTheOperation)
{
    // Posted at once: accounting only, adjustments, 'PA' and 'EF'; the others
    // wait for the entry update.
    const struct {
        int operacao;
        const char *status;
    } casos[] = {{60, "NA"}, {66, "NA"}, {7, "SA"}, {61, "SA"}, {62, "SA"}};
    for (const auto &c : casos) {
        NotaImportacao n;
        n.nova(c.operacao);
        n.dm.QNF.Post();
        EXPECT_EQ(texto(n.dm.QNF, "nfsta"), c.status) << c.operacao;
    }
}

TEST_F(DMImportacao, ItemCostIsShownOnlyWithAQuantity)
{
    NotaImportacao n;
    n.servico.Novo();
    NotaImportacao::linha(n.dm.QNFI, {{"nfiprocod", 1}, {"nfiuvecod", 11}, {"nfiqtde", 4}, {"nfibcicms", 10},
                                      {"nfiimpdecimportnum", "26/1"}});
    // With quantity 4 and ICMS base 10 the cost shows 2.5. The second item, with quantity 0,
    // leaves the field null.
    EXPECT_EQ(texto(n.dm.QNFI, "vlCusto"), "2.5");
    NotaImportacao::linha(n.dm.QNFI, {{"nfiprocod", 2}, {"nfiuvecod", 21}, {"nfiqtde", 0}, {"nfibcicms", 10},
                                      {"nfiimpdecimportnum", "26/1"}});
    EXPECT_TRUE(n.dm.QNFI.FieldByName("vlCusto")->IsNull());
    EXPECT_EQ(n.dm.QNFI.FieldByName("vlCusto")->DisplayLabel(), "Custo Previsto");
}

TEST_F(DMImportacao, AnItemWithoutItsDeclarationNumberIsRefused)
{
    NotaImportacao n;
    n.servico.Novo();
    n.dm.QNFI.Append();
    NotaImportacao::define(n.dm.QNFI, {{"nfiprocod", 1}, {"nfiuvecod", 11}});
    try {
        n.dm.QNFI.Post();
        FAIL() << "posted without the declaration number";
    } catch (const Exception &e) {
        // Only a fragment of the message is matched, so surrounding text in the refusal does not
        // break the check.
        EXPECT_TRUE(e.message().contains("Numero importação")) << e.message().toStdString();
    }
}

} // namespace
