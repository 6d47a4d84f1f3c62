/*
 * Tests bills of models 06, 28 and 29 entered against a supplier, first through the code lists,
 * tax value and field checks as plain functions, then by saving and deleting through TDMServ and
 * TServicoServ against the database. The fixture builds a bill with nova, which inserts into QServ
 * and adds items through GravaItem, so servvltotal follows the items. grava runs
 * TServicoServ::Gravar with a due date and returns the refusal's message, or an empty string when
 * the save passes. exclui deletes through a separate module and service. The last tests add a
 * second connection and a thread to show a deletion waiting on another workstation's locks.
 */
#include "purchasing/producer/ContaConsumo.h"
#include "purchasing/producer/ControlesProdutor.h"
#include "purchasing/producer/TDMServ.h"
#include "purchasing/producer/TServicoServ.h"

#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "tests/support/LockWait.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each list starts with a blank item that itens counts; models "99" and "" offer only that blank
// item, so the first and last codes are empty and the width check is skipped for largura 0.
TEST(ContaConsumoCodigos, EachModelOffersItsOwnConsumptionListAndModel06AsksForTheConnection)
{
    const struct {
        const char *modelo;
        int itens;
        const char *primeiro, *ultimo;
        int largura;
        bool ligacao;
    } casos[] = {{"06", 9, "01", "08", 24, true},   {"28", 9, "01", "08", 24, false},
                 {"29", 27, "00", "99", 103, false}, {"99", 1, "", "", 0, false},
                 {"", 1, "", "", 0, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.modelo);
        const QStringList lista = kv::CodigosConsumo(QString::fromLatin1(c.modelo));
        ASSERT_EQ(lista.size(), c.itens);
        EXPECT_TRUE(lista.first().isEmpty());
        // For a one-item list value(1) gives an empty string, whose code is empty.
        EXPECT_EQ(kv::CodigoDoItem(lista.value(1)), QString::fromLatin1(c.primeiro));
        EXPECT_EQ(kv::CodigoDoItem(lista.last()), QString::fromLatin1(c.ultimo));
        if (c.largura > 0)
            EXPECT_EQ(lista.value(1).size(), c.largura);
        EXPECT_EQ(kv::ModeloPedeLigacao(QString::fromLatin1(c.modelo)), c.ligacao);
    }
    EXPECT_EQ(kv::CodigoDoItem(kv::TiposLigacaoContaConsumo().value(3), 1), "3");
    EXPECT_EQ(kv::GruposTensaoContaConsumo().size(), 15);
    // A stored code selects its item; an unknown one the blank item.
    EXPECT_EQ(kv::IndiceDoCodigo(kv::CodigosConsumo("29"), "27"), 16);
    EXPECT_EQ(kv::IndiceDoCodigo(kv::ModelosContaConsumo(), "28"), 2);
    EXPECT_EQ(kv::IndiceDoCodigo(kv::ModelosContaConsumo(), "55"), 0);
}

TEST(ContaConsumoCodigos, TaxValueAndDueDate)
{
    // 12% of 1.500,00 is 180,00, in the comma-decimal format of the fields; an empty base counts
    // as zero.
    EXPECT_EQ(kv::ValorImposto("1.500,00", "12"), "180,00");
    EXPECT_EQ(kv::ValorImposto("", "12"), "0,00");
    // Halves of a cent go to the even digit, as the stored amount rounds.
    EXPECT_EQ(kv::ValorImposto("0,25", "10"), "0,02");
    EXPECT_EQ(kv::ValorImposto("0,35", "10"), "0,04");
    // 0,0251 lies just above the half cent, so it rounds up to 0,03.
    EXPECT_EQ(kv::ValorImposto("0,251", "10"), "0,03");
    // A due date one day before the issue date is refused with both dates in the message; the same
    // day passes with an empty string.
    EXPECT_EQ(kv::ConfereVencimento(QDate(2026, 12, 10), QDate(2026, 12, 9)),
              "A data de vencimento deve ser igual ou maior que a data de emissãoDt. Venc.: 09/12/2026\r\n"
              "Dt. Emi. : 10/12/2026");
    EXPECT_EQ(kv::ConfereVencimento(QDate(2026, 12, 10), QDate(2026, 12, 10)), QString());
    QString mensagem;
    // ValidaItemServ returns the first faulty field and fills mensagem; here the fault is a Total
    // of 0,00.
    EXPECT_EQ(kv::ValidaItemServ({QStringLiteral("1"), {}, QStringLiteral("0,00")}, mensagem), kv::CampoItemServ::Total);
    EXPECT_EQ(mensagem, "O valor Total do Serviço deve ser maior que zero.");
    // A figure that is no number computes nothing and is refused naming its
    // field, never read as its digits (105 for "10+5") nor as 0.
    EXPECT_EQ(kv::ValorImposto("10+5", "12"), "");
    EXPECT_EQ(kv::ValorImposto("100", "1,5.3"), "");
    EXPECT_EQ(kv::ValidaItemServ({QStringLiteral("1"), {}, QStringLiteral("10+5")}, mensagem), kv::CampoItemServ::Total);
    EXPECT_EQ(mensagem, "Valor inválido para o campo \"Vl.Total\".");
    // An item whose figures are valid except the ICMS rate "1/2", so the refusal must name that
    // rate.
    kv::PainelItemServ p{QStringLiteral("1"), {}, QStringLiteral("100,00"), QStringLiteral("1403"), QStringLiteral("00")};
    p.AliqICMS = QStringLiteral("1/2");
    EXPECT_EQ(kv::ValidaItemServ(p, mensagem), kv::CampoItemServ::AliqICMS);
    EXPECT_EQ(mensagem, "Valor inválido para o campo \"Alíq. ICMS\".");
}

struct ContaConsumo : ::testing::Test, kv::test::BancoEntrada {
    TDMServ dm;
    TServicoServ servico{&dm};

    ContaConsumo()
    {
        // Operation 80 carries account 2 and cost centre 5, which the payable of a saved bill
        // takes over; services 1 and 2 are the items' services.
        tdb.exec(R"(
create sequence if not exists seq_cpr10;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnftrat) values
  (80, 'ENERGIA ELETRICA', 'E', 'SE', 'C', 'NF', 2, 5, 'S', 'N', 'N', 'T', 'A', 'S', 'G');
insert into proserv (proservcod, proservdes) values (1, 'CONSUMO DE ENERGIA'), (2, 'DEMANDA CONTRATADA');
update tc set tccom = 'S';
)");
        // The fixed server clock is 2026-12-10, the date the save test later reads in cprpgdvenco.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-12-10 15:00:00-03"));
        dm.Abre(0);
    }
    // A bill of model 06 with two items (1.500,00 and 500,00).
    void nova(const char *modelo = "06")
    {
        // Reopened before each insert, even after a previous bill was saved.
        dm.Abre(0);
        dm.QServ.Insert();
        // Supplier 21, number 4471 and issue date 2026-12-01 reappear in the payable and the
        // document that the save writes.
        const std::pair<const char *, QVariant> valores[] = {
            {"servcliparcod", 21},           {"servopnfcod", 80}, {"servtccod", 1},
            {"servnfnum", 4471},             {"servnfserie", "U"}, {"servdtemi", QDate(2026, 12, 1)},
            {"servdtentsai", QDate(2026, 12, 2)}, {"servmodelo", modelo}};
        for (const auto &[c, v] : valores)
            dm.QServ.FieldByName(c)->SetValue(v);
        // Only models asking for the connection get type 3 and servcodgrupotensao "12", which the
        // save test reads back as 3|12.
        if (kv::ModeloPedeLigacao(QString::fromLatin1(modelo))) {
            dm.QServ.FieldByName("servcodtipoligacao")->SetAsInteger(3);
            dm.QServ.FieldByName("servcodgrupotensao")->SetAsString("12");
        }
        // Item 1 is taxed at 12% on 1.500,00, giving ICMS 180,00; item 2 has no base, so the bill
        // totals 2.000,00 with ICMS 180,00.
        item("1", "1.500,00", "1.500,00", "12");
        item("2", "500,00", "", "");
    }
    void item(const char *servico, const char *total, const char *base, const char *aliquota)
    {
        kv::PainelItemServ p;
        p.Servico = QString::fromLatin1(servico);
        p.Total = QString::fromUtf8(total);
        p.CFOP = QStringLiteral("1253");
        p.CST = QStringLiteral("090");
        p.BaseICMS = QString::fromUtf8(base);
        p.AliqICMS = QString::fromLatin1(aliquota);
        // The ICMS value is computed from base and rate before the item is written; an empty base
        // gives 0,00.
        p.ValorICMS = kv::ValorImposto(p.BaseICMS, p.AliqICMS);
        dm.GravaItem(p);
    }
    QString grava()
    {
        try {
            // The date passed here becomes the instalment's due date, 2027-01-05 in the save test.
            servico.Gravar(QDate(2027, 1, 5));
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    QString exclui(int servcod)
    {
        // Deletion runs through its own module and service, apart from the bill loaded in dm.
        TDMServ outro;
        TServicoServ s{&outro};
        try {
            s.Excluir(servcod);
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    int servcod() const { return dm.QServ.FieldByName("servcod")->AsInteger(); }
};

// The CFOP origin of a supplier: the company's state 'E', another 'I'; a
// bill's supplier without a state or abroad 'F'.
TEST_F(ContaConsumo, CFOPOriginFollowsTheSupplierState)
{
    // Partner 22 lives in a municipality of state "EX" and partner 23 has no municipality.
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (3, 'EXTERIOR', 'EX'); "
             "insert into par (parcod, pardes, parsit, parmuncod) values (22, 'IMPORTADORA', 'A', 3), "
             "(23, 'SEM MUNICIPIO', 'A', null)");
    const struct {
        int fornecedor;
        char conta, nota;
    } casos[] = {{20, 'E', 'E'}, {21, 'I', 'I'}, {22, 'F', 'I'}, {23, 'F', 'I'}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.fornecedor);
        EXPECT_EQ(kv::OrigemCFOPFornecedor(c.fornecedor, 10, true), QLatin1Char(c.conta));
        EXPECT_EQ(kv::OrigemCFOPFornecedor(c.fornecedor, 10, false), QLatin1Char(c.nota));
    }
    // The origin is appended as the statement's last condition.
    EXPECT_TRUE(kv::SQLCFOPEntrada(1, QLatin1Char('F')).endsWith("cfoporig='F'"));
}

TEST_F(ContaConsumo, TheHeaderChecksRefuseModel06WithoutConnectionDataAndABillWithoutItems)
{
    nova();
    dm.QServ.FieldByName("servcodtipoligacao")->Clear();
    // The checks run in order, connection type, then servcodgrupotensao, then series, so each test
    // here sees the first missing field only.
    EXPECT_EQ(grava(), "Informe o Tipo de Ligação");
    dm.QServ.FieldByName("servcodtipoligacao")->SetAsInteger(1);
    dm.QServ.FieldByName("servcodgrupotensao")->Clear();
    EXPECT_EQ(grava(), "Informe o Grupo de Tensão");
    dm.QServ.FieldByName("servnfserie")->Clear();
    EXPECT_EQ(grava(), "É obrigatório o preenchimento do campo \"Serie\"");
    // A refused save leaves the dataset in insert and writes nothing.
    EXPECT_EQ(dm.QServ.State(), dsInsert);
    EXPECT_EQ(noBanco("select count(*) from serv"), "0");

    // Models 28 and 29 keep both empty; without items nothing is saved.
    TDMServ semItens;
    TServicoServ s{&semItens};
    semItens.Abre(0);
    semItens.QServ.Insert();
    for (const auto &[c, v] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"servopnfcod", 80}, {"servtccod", 1}, {"servnfnum", 1}, {"servnfserie", "U"}, {"servmodelo", "28"}})
        semItens.QServ.FieldByName(c)->SetValue(v);
    try {
        s.Gravar(QDate(2027, 1, 5));
        // Reached only if Gravar returns without refusing.
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Informe os itens da nota fiscal.");
    }
}

TEST_F(ContaConsumo, AlteringAnItemKeepsTheTotalAndTheSaveWritesTheBillAndItsPayable)
{
    nova();
    // 1.500,00 plus 500,00.
    EXPECT_EQ(dm.QServ.FieldByName("servvltotal")->AsDecimal(), kv::Decimal(2000));
    // Writing service 2 again replaces its item: the total goes from 2000 to 2200 and the item
    // count stays 2.
    item("2", "700,00", "", "");
    EXPECT_EQ(dm.QServ.FieldByName("servvltotal")->AsDecimal(), kv::Decimal(2200));
    EXPECT_EQ(dm.QServI.RecordCount(), 2);
    servico.Observacao = QStringLiteral("FATURA DEZEMBRO");
    ASSERT_EQ(grava(), QString());
    const int codigo = servcod();
    EXPECT_GT(codigo, 0);
    // Status FT, ICMS 180 over a base of 1500 from item 1 alone, and 101 in servcadusuparcod.
    EXPECT_EQ(noBanco("select concat_ws('|', servsta, servmodelo, servcodtipoligacao, servcodgrupotensao, servvltotal, "
                      "servvlicms, servbcicms, servcadusuparcod, servobs) from serv"),
              "FT|06|3|12|2200|180|1500|101|FATURA DEZEMBRO");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', serviservcod > 0, serviproservcod, serviqtde, servivltotal, "
                      "servivlicms, servicfopcod, servicstcod), ' ' order by serviproservcod) from servi"),
              "t:1:1:1500:180:1253:090 t:2:1:700:0:1253:090");
    // The payable of type CPF for supplier 21 takes the bill's number, account 2 and cost centre 5
    // of operation 80, and the issue date.
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', cprtipo, cprparcod, cprdocnum, cprvt, cprsta, cpr_conta_id, "
                                     "cpr_cc_id, cpr_notafiscal, cprservcod = %1, cprdemi) from cpr")
                          .arg(codigo)),
              "CPF|21|4471|2200|A|2|5|4471|t|2026-12-01 00:00:00");
    // One instalment for the whole 2200, due on the date given to Gravar, dated from the issue
    // date, with 2026-12-10 from the fixed clock in cprpgdvenco.
    EXPECT_EQ(noBanco("select concat_ws('|', cprpgcod, cprpgv, cprpgdvenc, cprpgsta, cprpgtccod, cprpg_d_lanc, "
                      "cprpgdvenco) from cprpg"),
              "1|2200|2027-01-05|E|1|2026-12-01 00:00:00|2026-12-10");
    // The document is written with status LA, and its docs row repeats that status.
    EXPECT_EQ(noBanco("select concat_ws('|', doctipo, docsta, docv, docdvenc, doc_notafiscal, docdemi, docsdocsta) "
                      "from doc join docs on docsdoccod = doccod"),
              "CPF|LA|2200|2027-01-05|4471|2026-12-01 00:00:00|LA");
}

TEST_F(ContaConsumo, UnderPaymentAuthorisationThePayableWaitsWithoutDocumentAndItsDeletionWritesNone)
{
    tdb.exec("update conf set confusaautorizacaocpag = 'S' where confempparcod = 10");
    nova("29");
    ASSERT_EQ(grava(), QString());
    // With confusaautorizacaocpag set, the payable and its instalment wait as "P" and no document
    // is written.
    EXPECT_EQ(noBanco("select concat_ws('|', cprsta, (select cprpgsta from cprpg), (select count(*) from doc)) from cpr"),
              "P|P|0");
    EXPECT_EQ(exclui(servcod()), QString());
    // Deleting it marks the bill EX and the instalment X and writes no docs row.
    EXPECT_EQ(noBanco("select concat_ws('|', servsta, (select cprpgsta from cprpg), (select count(*) from docs)) from serv"),
              "EX|X|0");
}

TEST_F(ContaConsumo, DeletionMarksTheBillItsInstalmentAndDocumentAndIsRefusedOnceSettledOrDeleted)
{
    nova();
    ASSERT_EQ(grava(), QString());
    const int codigo = servcod();
    EXPECT_EQ(exclui(codigo), QString());
    // Bill and document EX, instalment X, and a docs row EX beside the original LA.
    EXPECT_EQ(noBanco("select concat_ws('|', servsta, (select cprpgsta from cprpg), (select docsta from doc), "
                      "(select string_agg(docsdocsta, ' ' order by docsdocsta) from docs)) from serv"),
              "EX|X|EX|EX LA");
    // A second deletion of the same bill is refused.
    EXPECT_EQ(exclui(codigo), "Esse nota de serviço já está excluída.");

    // A bill whose document was paid stays.
    nova();
    dm.QServ.FieldByName("servnfnum")->SetAsInteger(4472);
    ASSERT_EQ(grava(), QString());
    // Marks as paid the document linked through cde to the bill's payable.
    tdb.exec(QStringLiteral("update doc set docsta = 'PG' where doccod = (select cdedoccod from cde join cpr on "
                            "cprcod = cdecprpgcprcod where cprservcod = %1)")
                 .arg(servcod()));
    EXPECT_EQ(exclui(servcod()), "Não é possível excluir essa nota de serviço pois o financeiro já foi alterado.");
    // The refused bill keeps status FT.
    EXPECT_EQ(noBanco(QStringLiteral("select servsta from serv where servcod = %1").arg(servcod())), "FT");
}

// Workstation B settles the bill's document in its open transaction while A
// deletes the bill: A waits on the document, then finds it settled.
// Table `serv` also holds the invoicing's service orders, invoiced with the
// same status, and other companies' bills: reached by code, neither loads
// in this screen nor is deleted by it, and nothing of them changes.
TEST_F(ContaConsumo, AServiceOrderOrAnotherCompanysBillIsNeitherLoadedNorDeleted)
{
    // 701 is a bill of company 10 under operation 80; 702 is of company 10 under operation 81,
    // whose nature is "S"; 703 is of company 11 under operation 80.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfsit) "
             "values (81, 'PRESTACAO DE SERVICO', 'NF', 'S', 'SE', 'C', 2, 'A'); "
             "insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servvltotal, servnfnum, "
             "servnfserie) values (701, 10, 'FT', 21, 80, 150, 4471, 'U'), (702, 10, 'FT', 21, 81, 90, 15, '1'), "
             "(703, 11, 'FT', 21, 80, 60, 4472, 'U')");
    const struct {
        int servcod;
        bool deles;
    } casos[] = {{701, true}, {702, false}, {703, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.servcod);
        // Opening by code loads only 701; the other two leave QServ empty.
        dm.Abre(c.servcod);
        EXPECT_EQ(dm.QServ.IsEmpty(), !c.deles);
        if (!c.deles) {
            // Each is refused with MensagemContaConsumoOutra and keeps status FT.
            EXPECT_EQ(exclui(c.servcod), QString::fromUtf8(kv::MensagemContaConsumoOutra));
            EXPECT_EQ(noBanco(QStringLiteral("select servsta from serv where servcod = %1").arg(c.servcod)), "FT");
        }
    }
    EXPECT_EQ(exclui(701), "");
    // Only 701 changes, to EX.
    EXPECT_EQ(noBanco("select string_agg(servcod || servsta, ' ' order by servcod) from serv"), "701EX 702FT 703FT");
}

TEST_F(ContaConsumo, ASettlementOnAnotherWorkstationMeanwhileRefusesTheDeletion)
{
    nova();
    ASSERT_EQ(grava(), QString());
    const int codigo = servcod();
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    // Workstation B pays the document inside a transaction it keeps open, holding the row's lock.
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("update doc set docsta = 'PG' where docsta = 'LA'"));
    // B commits only after tdb shows a session waiting on a lock, so A's deletion is already
    // blocked on the document when B's payment becomes visible.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QString erro = exclui(codigo);
    terminaB.join();
    EXPECT_EQ(erro, "Não é possível excluir essa nota de serviço pois o financeiro já foi alterado.");
    // Nothing of the deletion remains: bill FT, instalment E, document PG.
    EXPECT_EQ(noBanco("select concat_ws('|', servsta, (select cprpgsta from cprpg), (select docsta from doc)) from serv"),
              "FT|E|PG");
}

TEST_F(ContaConsumo, TwoWorkstationsDeletingTheSameBillReverseItOnce)
{
    nova();
    ASSERT_EQ(grava(), QString());
    const int codigo = servcod();
    // Workstation B deletes in its open transaction; A waits on the bill's
    // row and then finds it deleted.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    // Pointing vuzov and TControleTransacao at B makes this deletion run on B's connection inside
    // its open transaction; both are set back to db before A deletes.
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    estacaoB.StartTransaction();
    EXPECT_EQ(exclui(codigo), QString());
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    // A's deletion blocks on the bill's row until the thread commits B, then finds the bill
    // already deleted.
    const QString erro = exclui(codigo);
    terminaB.join();
    EXPECT_EQ(erro, "Esse nota de serviço já está excluída.");
    // A single EX docs row shows the reversal was written once.
    EXPECT_EQ(noBanco("select count(*) from docs where docsdocsta = 'EX'"), "1");
}

} // namespace
