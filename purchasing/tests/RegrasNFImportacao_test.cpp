/*
 * Tests the rules for import invoices against a seeded test database: which own-issue entry is
 * pending and how it is discarded, duplicate detection, exit-date questions, the invoice value,
 * the CFOP origin, account and cost-centre lookup, checks of instalments against order terms, and
 * the checks before a deletion. Each test writes rows with tdb.exec, calls one kv rule, and reads
 * the outcome back with noBanco or through refusal. An empty string from refusal or from a
 * checking function means the rule accepted the input.
 */
#include "purchasing/import/RegrasNFImportacao.h"

#include "purchasing/tests/ApoioImportacao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::NotaImportacao;

// The fixture combines gtest's Test with BancoImportacao, which provides the tdb connection and
// the noBanco query helper used throughout.
struct RegrasImportacao : ::testing::Test, kv::test::BancoImportacao {
    // Runs passo and returns the message of any Exception it throws, or an empty QString if it
    // finishes. Callers compare against "" for accepted cases, so an exception of any other type
    // escapes and fails the test.
    static QString refusal(const std::function<void()> &passo)
    {
        try {
            passo();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(RegrasImportacao, ThePendingInvoiceIsTheNewestOwnIssueUnnumberedEntryOfTheCompany)
{
    // Entries 703 to 707 each differ from 701 and 702 in one column: emission type, number and
    // series, status, company, or supplier with operation. Expecting 702 therefore shows that each
    // of those rules it out. Entry 702 wins over 701 only by its later nfcadhorario.
    tdb.exec(R"(
insert into par (parcod, pardes) values (11, 'FILIAL') on conflict do nothing;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfcadhorario) values
  (701, 10, 20, 0, '0', 'NA', 60, 'P', '2026-12-01 10:00'),
  (702, 10, 20, 0, '0', 'NA', 60, 'P', '2026-12-02 10:00'),
  (703, 10, 20, 0, '0', 'NA', 60, 'T', '2026-12-03 10:00'),
  (704, 10, 20, 5, '1', 'NA', 60, 'P', '2026-12-04 10:00'),
  (705, 10, 20, 0, '0', 'EX', 60, 'P', '2026-12-05 10:00'),
  (706, 11, 20, 0, '0', 'NA', 60, 'P', '2026-12-06 10:00'),
  (707, 10, 30, 0, '0', 'NA', 40, 'P', '2026-12-07 10:00'),
  (708, 10, 20, 0, '0', 'NA', 60, 'P', '2026-12-08 10:00');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfiimpdecimportnum) values
  (702, 1, 11, 1, '26/0001'), (702, 2, 21, 1, '26/0001'), (701, 1, 11, 1, '26/0002'), (703, 1, 11, 1, '26/0003'),
  (704, 1, 11, 1, '26/0004'), (705, 1, 11, 1, '26/0005'), (706, 1, 11, 1, '26/0006'), (707, 1, 11, 1, '26/0007'),
  (708, 1, 11, 1, null);
)");
    // 708, the newest, is an own-issue entry of another screen waiting for
    // its number: its items carry no import declaration. It is neither
    // offered nor discarded.
    kv::DescartaNotaImportacaoPendente(708);
    // The one null-declaration item of 708 is still there after the discard call.
    EXPECT_EQ(noBanco("select count(*) from nfi where nfinfcod = 708"), "1");
    EXPECT_EQ(kv::NotaImportacaoPendente(10), 702);
    // Company 12 has no entry, so the answer is 0 rather than an exception.
    EXPECT_EQ(kv::NotaImportacaoPendente(12), 0);

    // A failure on the header keeps its items too.
    tdb.exec("create function falha_nf() returns trigger language plpgsql as $$ begin raise exception 'nf presa'; "
             "end $$; create trigger falha_nf before delete on nf for each row execute function falha_nf()");
    // The trigger raises on any delete from nf, so the discard of 702 throws and refusal captures
    // the server text.
    EXPECT_TRUE(refusal([] { kv::DescartaNotaImportacaoPendente(702); }).contains("nf presa"));
    // Both items of 702 survive the failed header delete.
    EXPECT_EQ(noBanco("select count(*) from nfi where nfinfcod = 702"), "2");
    // With the trigger gone, the same discard can succeed.
    tdb.exec("drop trigger falha_nf on nf");
    kv::DescartaNotaImportacaoPendente(702);
    // Nine items were seeded. Removing the two of 702 leaves the "0 0 7" of header, its items, and
    // all items.
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from nf where nfcod = 702), (select count(*) from nfi "
                      "where nfinfcod = 702), (select count(*) from nfi))"),
              "0 0 7");
    // With 702 gone, the older 701 becomes the pending entry.
    EXPECT_EQ(kv::NotaImportacaoPendente(10), 701);
}

TEST_F(RegrasImportacao, ADuplicateIsALiveEntryOfTheSupplierNumberAndSeries)
{
    // 701 is live (NA), 702 has status EX, and 703 belongs to supplier 30 under operation 40 with
    // status FT.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values "
             "(701, 10, 20, 15, '2', 'NA', 60), (702, 10, 20, 16, '2', 'EX', 60), (703, 10, 30, 17, '2', 'FT', 40)");
    // Only the exact supplier 20, number 15, series 2 of the live 701 is refused. A different
    // series or supplier, the EX entry 702, and 703 all give an empty message.
    const struct {
        int fornecedor, numero;
        const char *serie, *mensagem;
    } casos[] = {{20, 15, "2", "Nota Fiscal já cadastrada."},
                 {20, 15, "3", ""},
                 {21, 15, "2", ""},
                 {20, 16, "2", ""},
                 {30, 17, "2", ""}};
    for (const auto &c : casos)
        EXPECT_EQ(refusal([&] { kv::ConfereNotaImportacaoDuplicada(10, c.fornecedor, c.numero, c.serie); }),
                  QString::fromUtf8(c.mensagem))
            << c.fornecedor << " " << c.numero << " " << c.serie;
}

// The cases pin the limits. Exactly 168 hours asks nothing, one more hour asks the seven-day
// question, 10 days still asks it, and 11 days asks the ten-day one. An exit before emission asks
// nothing.
TEST_F(RegrasImportacao, TheExitDateQuestionsByDaysAfterEmission)
{
    using P = kv::PerguntaDataSaida;
    const QDateTime emissao(QDate(2026, 12, 1), QTime(9, 0));
    const struct {
        qint64 horas;
        P pergunta;
    } casos[] = {{-24, P::Nenhuma},       {7 * 24, P::Nenhuma},       {7 * 24 + 1, P::SuperaSeteDias},
                 {8 * 24, P::SuperaSeteDias}, {10 * 24, P::SuperaSeteDias}, {11 * 24, P::ExcedeDezDias},
                 {30 * 24, P::ExcedeDezDias}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::PerguntaSaida(emissao, emissao.addSecs(c.horas * 3600)), c.pergunta) << c.horas;
    EXPECT_EQ(kv::TextoPerguntaSaida(P::SuperaSeteDias),
              "A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. Deseja continuar?");
    EXPECT_EQ(kv::TextoPerguntaSaida(P::ExcedeDezDias),
              "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo assim?");
    EXPECT_EQ(kv::TextoPerguntaSaida(P::Nenhuma), "");
}

TEST_F(RegrasImportacao, InvoiceValueIsTheIcmsBaseWhenThereIsOne)
{
    using kv::Decimal;
    // When the first value is present it is returned unchanged. When it is empty, the result is
    // the sum of the other four: 1000 + 20 + 50 + 180 = 1250.
    EXPECT_EQ(kv::ValorNotaImportacao(Decimal(1180), Decimal(1000), Decimal(20), Decimal(50), Decimal(180)),
              Decimal(1180));
    EXPECT_EQ(kv::ValorNotaImportacao(Decimal(), Decimal(1000), Decimal(20), Decimal(50), Decimal(180)),
              Decimal(1250));
}

TEST_F(RegrasImportacao, CfopOriginFollowsTheSuppliersState)
{
    // Supplier 22 lives in a municipality whose state is 'EX', and 23 has no municipality at all.
    // Both expect origin "F".
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (3, 'EXTERIOR', 'EX'); insert into par (parcod, "
             "pardes, parmuncod) values (22, 'ASIA TRADING', 3), (23, 'SEM ENDERECO', null); insert into forn "
             "(forparcod) values (22), (23)");
    const struct {
        int fornecedor;
        const char *origem;
    } casos[] = {{20, "E"}, {21, "I"}, {22, "F"}, {23, "F"}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::OrigemCFOPImportacao(c.fornecedor, 10), c.origem) << c.fornecedor;
}

TEST_F(RegrasImportacao, AccountAndCostCentreOfTheSavedPayableOrOfTheOperation)
{
    NotaImportacao n;
    n.nova();
    // Code 0 names no saved invoice, so no account is found.
    EXPECT_FALSE(kv::ContaCentroCustoDaNota(0).has_value());
    ASSERT_EQ(n.grava(), QString());
    const auto daNota = kv::ContaCentroCustoDaNota(n.nfcod());
    ASSERT_TRUE(daNota.has_value());
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4")
                  .arg(daNota->conta)
                  .arg(daNota->contaDescricao)
                  .arg(daNota->centroCusto)
                  .arg(daNota->centroCustoDescricao),
              "2 COMPRA DE MERCADORIAS 5 COMPRAS");
    // Operation 60 gives the same account 2 and cost centre 5 as the saved invoice.
    const auto importacao = kv::ContaCentroCustoDaOperacao(60);
    EXPECT_EQ(QStringLiteral("%1 %2").arg(importacao.conta).arg(importacao.centroCusto), "2 5");
    // The return names an account and no cost centre.
    const auto devolucao = kv::ContaCentroCustoDaOperacao(3);
    EXPECT_EQ(QStringLiteral("%1 %2 [%3]").arg(devolucao.conta).arg(devolucao.centroCusto).arg(devolucao.centroCustoDescricao),
              "2 0 []");
}

TEST_F(RegrasImportacao, InstalmentsOfAnOrderConsumingOperationFollowTheOrdersTerms)
{
    // Order 500 has terms of 30 and 60 days for instalments 1 and 2.
    tdb.exec("insert into pcpg (pcpgpccod, pcpgcod, pcpgpz) values (500, 1, 30), (500, 2, 60)");
    DadosOperacao importacao, comPedido;
    CarregaOperacao(60, importacao);
    CarregaOperacao(2, comPedido);
    const QDate emissao(2026, 12, 1);
    const QDateTime agora = kv::test::AgoraImportacao;
    // Operation 60 asks nothing even with no order and a due date months away.
    EXPECT_EQ(kv::PerguntaPrazoPedido(importacao, 0, 1, 0, emissao, QDate(2027, 5, 1), agora), "");
    EXPECT_EQ(refusal([&] { kv::PerguntaPrazoPedido(comPedido, 0, 1, 0, emissao, QDate(2026, 12, 31), agora); }),
              "Informe o pedido da nota.");
    // Builds the expected question from the term in days, the predicted due date and the typed due
    // date.
    const auto pergunta = [](int dias, const char *previsto, const char *informado) {
        return QStringLiteral("Prazo informado no pedido: %1 dia(s).\r\nVencimento previsto de acordo com a data de "
                              "emissão da NF: %2\r\nVencimento informado nas condições de pagamento da NF: %3\r\n"
                              "Data de vencimento não confere com a negociação do pedido.\r\nDeseja continuar com a "
                              "entrada mesmo assim?")
            .arg(dias)
            .arg(QString::fromLatin1(previsto), QString::fromLatin1(informado));
    };
    // Case 1: 2026-12-01 plus 30 days is 2026-12-31, which matches, so there is no question. Case
    // 2: 60 days predicts 30/01/2027 against the typed 15/01/2027. Case 3: instalment 5 with one
    // listed counts as 2, and 30/01/2027 matches its 60 days. Case 4: with no term, the days are 0
    // and the predicted date shown is the typed one.
    const struct {
        int parcela, listadas;
        QDate vencimento;
        QString pergunta;
    } casos[] = {
        {1, 0, QDate(2026, 12, 31), QString()},
        {2, 1, QDate(2027, 1, 15), pergunta(60, "30/01/2027", "15/01/2027")},
        // The number typed counts at most one past the instalments listed.
        {5, 1, QDate(2027, 1, 30), QString()},
        // No term of the order for a third instalment: always asked.
        {3, 2, QDate(2026, 12, 10), pergunta(0, "10/12/2026", "10/12/2026")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::PerguntaPrazoPedido(comPedido, 500, c.parcela, c.listadas, emissao, c.vencimento, agora),
                  c.pergunta)
            << c.parcela;
}

TEST_F(RegrasImportacao, DeletingAPostedInvoiceNeedsTheRightFunctionFreeStockAndNoFreightBill)
{
    NotaImportacao n;
    n.nova();
    ASSERT_EQ(n.grava(), QString());
    const int nfcod = n.nfcod();
    // User 101 gets function 3 and user 102 function 16. Freight bill 40 carries number 9001 and
    // supplier 21.
    tdb.exec("insert into fun (funparcod, funempparcod, funfunccod) values (101, 10, 3), (102, 10, 16); insert into cfrete (cfrete_id, "
             "cfrete_empparcod, cfrete_conhecimento, cfrete_fornecedor_cod) values (40, 10, 9001, 21)");
    // Every case checks against the operation loaded with the saved invoice.
    const DadosOperacao &op = n.dm.Operacao;
    const QString semEstoque = QStringLiteral(
        " O produto: 1 - ARROZ não possui quantidade disponível compatível com a quantidade do item na nota fiscal.\r\n"
        " Qtde. a ser excluída: 60\r\n Qtde. disponível em estoque: 0\r\n Isso ocorreu provavelmente porque a "
        "quantidade de estoque liberada nessa nota está sendo utilizada em algum pedido de venda ou ordem de "
        "produção.\r\n Verifique quais desses estão reservando a mercadoria e tente novamente.");
    // With status NA the freight bill 40 passes, and with SA user 101 is refused before the stock
    // is looked at. User 102 reaches the stock check, where the 60 units blocked by this entry
    // leave 0 available.
    const struct {
        const char *caso, *status;
        int usuario, conhecimento;
        QString mensagem;
    } casos[] = {
        {"excluida", "EX", 101, 0, QStringLiteral("Esta Nota Fiscal já foi excluída!")},
        {"nao lancada", "NA", 101, 40, QString()},
        {"sem funcao", "SA", 101, 0, QStringLiteral("Esta Nota Fiscal já foi atualizada!")},
        // The blocked units of this very entry are not free.
        {"sem estoque", "SA", 102, 0, semEstoque},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::ConfereExclusaoImportacao(nfcod, QString::fromLatin1(c.status), op, 10, c.usuario,
                                                c.conhecimento),
                  c.mensagem)
            << c.caso;
    // Released, the entry no longer blocks its units.
    tdb.exec(QStringLiteral("update nf set nfsta = 'SA' where nfcod = %1; select f_tratar_bloqueada(10)").arg(nfcod));
    // Only with freight bill 40 passed is the deletion refused, with the bill's number and
    // supplier name.
    EXPECT_EQ(kv::ConfereExclusaoImportacao(nfcod, "SA", op, 10, 102, 40),
              "Essa nota já está presente em um Conhecimento de frete. \r\nConhecimento: 9001 - BEBIDAS LTDA");
    EXPECT_EQ(kv::ConfereExclusaoImportacao(nfcod, "SA", op, 10, 102, 0), QString());
}

} // namespace
