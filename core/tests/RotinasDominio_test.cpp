/*
 * Runs the domain routines against the session fixture's database, which holds one conf row for
 * company 10. Each test seeds the tables a routine reads, then checks returned values or resulting
 * rows. Covered are invoice status history, loading operations, NF-e eligibility, the promotion
 * join text, NCM checks on orders, loading locks, in-use marks, payment-plan instalments and the
 * Sintegra registration. The last test, outside the anonymous namespace, uses a second connection
 * and a thread. It shows that a mark held in an uncommitted transaction makes a competing mark
 * wait and then fail.
 */
#include "core/RotinasDominio.h"

#include "core/tests/ApoioSessao.h"
#include "tests/support/LockWait.h"
#include "platform/util/BaseException.h"

#include <QPlainTextEdit>

#include <thread>

namespace {

class RotinasDominioTest : public kv::test::SessaoTest
{
protected:
    RotinasDominioTest()
    {
        // Baseline settings that individual tests overwrite with updates to conf.
        tdb.exec("insert into conf (confempparcod, confexccarmap, conf_valida_pv_nfe, conf_faturar_end_cad)"
                 " values (10, 'N', 'S', 'N')");
    }
    // Resets the session override so a test that sets it cannot affect the next.
    ~RotinasDominioTest() override { kv::FaturarEnderecoCadastroSessao = {}; }
};

TEST_F(RotinasDominioTest, InvoiceStatusClosesTheOpenRowAndAddsTheNewOne)
{
    // Another invoice's open row, and an older closed row of this one.
    tdb.exec(R"(insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsdhf) values
        (10, 500, 77, '1', 'DG', '2026-03-01 08:00', '2026-03-01 09:00'),
        (10, 500, 77, '1', 'AU', '2026-03-01 09:00', null),
        (10, 500, 78, '1', 'AU', '2026-03-01 09:00', null))");
    // Invoice 77's open AU row is closed at the new time. A CA row opens at that same time with
    // the observation text and nfsparcod 101. The closed DG row and invoice 78's open row are left
    // untouched.
    RegistraStatusNF(77, "1", 500, "CA", "CANCELADA A PEDIDO", QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
    EXPECT_EQ(tdb.scalar("select string_agg(nfsnfnum || ' ' || nfsnfsta || ' ' || to_char(nfsdhi, 'DD HH24:MI') || ' '"
                         " || coalesce(to_char(nfsdhf, 'DD HH24:MI'), '-') || ' ' || coalesce(nfsparcod::text, '-'),"
                         " '; ' order by nfsnfnum, nfsdhi) from nfs"),
              "77 DG 01 08:00 01 09:00 -; 77 AU 01 09:00 02 10:30 -; 77 CA 02 10:30 - 101; 78 AU 01 09:00 - -");
    EXPECT_EQ(tdb.scalar("select nfsobs from nfs where nfsnfsta = 'CA'"), "CANCELADA A PEDIDO");
}

TEST_F(RotinasDominioTest, OperationIsLoadedFieldByField)
{
    tdb.exec(R"(insert into opnf (opnfcod, opnfdes, opnfsta, opnftopnfcod, opnfcpr, opnf_conta_id, opnfgt, opnfgtcode,
                  opnfgtcodi, opnfcfop, opnfcfopcode, opnfcfopcodi, opnfcfopcodincontricms, opnfesp, opnfcv, opnftrat,
                  opnfcped, opnfpiscofins, opnf_cc_id, opnfnat, opnftipoemissaonf, opnfestpend, opnf_nao_mov_est,
                  opnfbloqest)
                values (5, 'VENDA', 'GC', 'VE', 'S', 12, 'N', 3, 4, 'S', 5102, 5405, 5949, 'NFE', 'N', 'T', 'S', 'S', 7,
                        'S', 'T', 'S', 'N', 'S'))");
    DadosOperacao op;
    CarregaOperacao(5, op);
    EXPECT_EQ(op.codigo, 5);
    EXPECT_EQ(op.status, "GC");
    EXPECT_EQ(op.tipoOperacao, "VE");
    EXPECT_TRUE(op.geraCPR);
    EXPECT_EQ(op.conta, 12);
    EXPECT_FALSE(op.usaGT);
    EXPECT_EQ(op.gtCodE, 3);
    EXPECT_EQ(op.gtCodI, 4);
    EXPECT_TRUE(op.usaCFOP);
    EXPECT_EQ(op.cfopCodE, 5102);
    EXPECT_EQ(op.cfopCodI, 5405);
    EXPECT_EQ(op.cfopCodINaoContribuinte, 5949);
    EXPECT_EQ(op.especie, "NFE");
    EXPECT_FALSE(op.cv);
    EXPECT_EQ(op.tratamento, "T");
    EXPECT_TRUE(op.cped);
    EXPECT_TRUE(op.pisCofins);
    EXPECT_EQ(op.centroCusto, 7);
    EXPECT_EQ(op.natureza, "S");
    // An opnftipoemissaonf of 'T' loads as 1, and 'S'/'N' flags become booleans. The stock fields
    // stay as text.
    EXPECT_EQ(op.tipoEmissao, 1);
    EXPECT_EQ(op.estoquePendente, "S");
    EXPECT_EQ(op.naoMovimentaEstoque, "N");
    EXPECT_EQ(op.bloqueiaEstoque, "S");

    // The current operation keeps the nature and stock texts it had.
    OperacaoAtual = DadosOperacao{};
    OperacaoAtual.natureza = "E";
    OperacaoAtual.estoquePendente = "N";
    // Loads into the global OperacaoAtual but keeps the natureza and estoquePendente it already
    // held.
    CarregaOperacaoAtual(5);
    EXPECT_EQ(OperacaoAtual.codigo, 5);
    EXPECT_EQ(OperacaoAtual.cfopCodE, 5102);
    EXPECT_EQ(OperacaoAtual.tipoEmissao, 1);
    EXPECT_EQ(OperacaoAtual.natureza, "E");
    EXPECT_EQ(OperacaoAtual.estoquePendente, "N");
    OperacaoAtual = DadosOperacao{};
}

TEST_F(RotinasDominioTest, OnlyNfOperationsOfACompanyUsingNfeIssueNfe)
{
    tdb.exec(R"(insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnftopnfcod, opnf_conta_id) values
                  (1, 'VENDA', 'GC', 'NF', 'S', 'VE', 1), (2, 'PEDIDO', 'G', 'NF', 'S', 'VE', 1),
                  (3, 'CUPOM', 'GC', 'NFE', 'S', 'VE', 1), (4, 'SEM STATUS', null, 'NF', 'S', 'VE', 1))");
    struct Caso {
        const char *usaNfe;
        int operacao;
        bool emite;
    };
    // Only conf_usa_nfe 'S' with an existing operation of species 'NF' emits. Status 'G' blocks,
    // while a null status does not. Species 'NFE', a missing operation, 'N' and null settings all
    // give false.
    const Caso casos[] = {
        {"S", 1, true}, {"S", 2, false}, {"S", 3, false}, {"S", 4, true}, {"S", 99, false},
        {"N", 1, false}, {nullptr, 1, false},
    };
    for (const Caso &c : casos) {
        tdb.exec(QStringLiteral("update conf set conf_usa_nfe = %1 where confempparcod = 10")
                     .arg(c.usaNfe ? QStringLiteral("'%1'").arg(QLatin1String(c.usaNfe)) : QStringLiteral("null")));
        EXPECT_EQ(OperacaoEmiteNFe(c.operacao), c.emite)
            << "conf_usa_nfe " << (c.usaNfe ? c.usaNfe : "null") << ", operation " << c.operacao;
    }
}

TEST_F(RotinasDominioTest, PromotionJoinTakesZeroForEmptyCodesAndOnlyNumbers)
{
    CodigoEmpresa = 1;
    // Empty codes become 0, and CodigoEmpresa is appended as the last argument of the function
    // call.
    EXPECT_EQ(MontaJoinPromocao("TL", "", "15", "3"),
              " left join f_retorna_left_join_promocao('TL',0,15,3,1) as (popprocod integer ,popcod integer,"
              "popprioridade integer ,valor_promo numeric,popdescricao varchar(254),pop_tipo integer,"
              "popuvecod integer) on procod = popprocod and uvessegcod = popuvecod ");
    EXPECT_TRUE(MontaJoinPromocao("BL", "4", "", "").contains("('BL',4,0,0,1)"));
    // The sale's book and collection type, when it gives either.
    EXPECT_TRUE(MontaJoinPromocao("BL", "4", "", "", "5", "").contains("('BL',4,0,0,1,5,0)"));
    // Any code that is not a number throws EConvertError, while a quote in the first argument is
    // doubled.
    EXPECT_THROW(MontaJoinPromocao("TL", "1", "15", "3", "5", "1 or 1=1"), kv::EConvertError);
    EXPECT_TRUE(MontaJoinPromocao("X'Y", "1", "2", "3").contains("('X''Y',1,2,3,1)"));
    EXPECT_THROW(MontaJoinPromocao("TL", "1) or (1=1", "15", "3"), kv::EConvertError);
}

TEST_F(RotinasDominioTest, InvalidNcmsOfTheFilteredOrdersAreListed)
{
    tdb.exec(R"(insert into opnf (opnfcod, opnfdes, opnfsta, opnftopnfcod, opnf_conta_id, opnfesp, opnfnat)
                  values (1, 'VENDA', 'GC', 'VE', 1, 'NFE', 'S'), (2, 'DEVOLUCAO', 'D', 'VE', 1, 'NFE', 'S');
                insert into pro (procod, prodes, proncm) values
                  (11, 'ARROZ', '10063021'), (12, 'FEIJAO', '0713'), (13, 'SAL', '2501A020'), (14, 'OLEO', '1507');
                insert into uve (uveprocod, uvecod) values (11, 1), (12, 2), (13, 3), (14, 4);
                insert into pv (pvcod, pvempparcod, pvopnfcod) values (900, 10, 1), (901, 10, 1), (902, 10, 2);
                insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod) values
                  (900, 10, 11, 1), (900, 10, 12, 2), (901, 10, 13, 3), (902, 10, 14, 4))");
    // Without a memo: the lines after line breaks; order 901 filtered out.
    EXPECT_EQ(ValidaNCMPedidos(" and pvcod = 900"), "\r\nProduto: 12 - FEIJAO\r\nErro código NCM: 0713");

    QPlainTextEdit memo;
    // With a memo the lines go into it, joined by newlines, and the return is "erro". Order 902's
    // four-digit NCM is not reported although it is in the filter.
    EXPECT_EQ(ValidaNCMPedidos(" and pvcod in (900, 901, 902)", &memo), "erro");
    EXPECT_EQ(memo.toPlainText(),
              "Produto: 12 - FEIJAO\nErro código NCM: 0713\nProduto: 13 - SAL\nErro código NCM: 2501A020");

    // No matching rows, or conf_valida_pv_nfe set to 'N', give an empty result.
    EXPECT_EQ(ValidaNCMPedidos(" and pvcod = 901 and false"), "");
    tdb.exec("update conf set conf_valida_pv_nfe = 'N'");
    EXPECT_EQ(ValidaNCMPedidos(" and pvcod = 900"), "");
}

TEST_F(RotinasDominioTest, LoadingStaysEditableUntilInvoicedOrMapped)
{
    // Status AB stays editable, while FT is never editable. MP is editable only when confexccarmap
    // is 'S'. Loading 3 under company 20 has no row and counts as editable.
    tdb.exec(R"(insert into car (carcod, carempparcod, carsta) values
        (1, 10, 'AB'), (2, 10, 'MP'), (3, 10, 'FT'), (4, 20, 'FT'))");
    const struct {
        const char *excluiMapeado;
        int carregamento;
        int empresa;
        bool editavel;
    } casos[] = {
        {"N", 1, 10, true}, {"N", 2, 10, false}, {"N", 3, 10, false}, {"N", 3, 20, true}, {"N", 4, 20, false},
        {"S", 2, 10, true}, {"S", 3, 10, false},
    };
    for (const auto &c : casos) {
        tdb.exec(QStringLiteral("update conf set confexccarmap = '%1'").arg(c.excluiMapeado));
        EXPECT_EQ(CarregamentoEditavel(c.carregamento, c.empresa), c.editavel)
            << c.excluiMapeado << " " << c.carregamento << "/" << c.empresa;
    }
}

TEST_F(RotinasDominioTest, InUseMarksOfCustomersAndOrders)
{
    tdb.exec(R"(insert into cli (cliparcod, cliusuparcodalterando) values (50, 0), (51, 0);
                insert into pv (pvcod, pvempparcod, pvusuparcodalterando) values (50, 10, null), (60, 10, 0);
                insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 102))");
    // "cliente" marks the cli row, and any other kind marks the pv row. A holder of 0, or a null
    // one, can be taken.
    EXPECT_EQ(UsuarioAlterando("cliente", 50), 0);
    EXPECT_TRUE(MarcaRegistroEmUso(true, "cliente", 50, 101));
    EXPECT_TRUE(MarcaRegistroEmUso(true, "pedido", 50, 102));
    // A held record is not taken over, by another user nor by the holder;
    // a record that does not exist is not marked either.
    EXPECT_FALSE(MarcaRegistroEmUso(true, "cliente", 50, 103));
    // Once held, the record is refused even to the same user, and a missing record is refused too.
    EXPECT_FALSE(MarcaRegistroEmUso(true, "pedido", 50, 102));
    EXPECT_FALSE(MarcaRegistroEmUso(true, "cliente", 99, 101));
    EXPECT_EQ(UsuarioAlterando("cliente", 50), 101);
    EXPECT_EQ(UsuarioAlterando("cliente", 51), 0);
    EXPECT_EQ(UsuarioAlterando("pedido", 50), 102);
    EXPECT_EQ(UsuarioAlterando("pv", 60), 0);
    // The kind is compared exactly: "Cliente" is an order.
    EXPECT_EQ(UsuarioAlterando("Cliente", 50), 102);
    // Unmarking writes 0 back as the holder.
    MarcaRegistroEmUso(false, "cliente", 50, 101);
    EXPECT_EQ(UsuarioAlterando("cliente", 50), 0);
    EXPECT_EQ(tdb.scalar("select cliusuparcodalterando from cli where cliparcod = 50"), "0");
}

TEST_F(RotinasDominioTest, InstalmentsOfAPaymentPlan)
{
    tdb.exec(R"(insert into plpg (plpgcod, plpgcondicao, plpgnumparc) values
        (1, '30;60;90', 3), (2, '30;', 2), (3, '0;7', 2), (4, '', 0), (5, null, 0))");
    const struct {
        int plano;
        int parcelas;
    } casos[] = {{1, 3}, {2, 1}, {3, 2}, {4, 1}, {5, 1}, {99, 1}};
    for (const auto &c : casos)
        EXPECT_EQ(NumeroParcelasPlano(c.plano), c.parcelas) << c.plano;
}

TEST(RotinasDominio, InstalmentsSplitTheAmountInCentsFromTheBaseDate)
{
    const QDate base(2026, 3, 1);
    // 100 split three ways is 33.33 each, and the leftover cent goes to the first instalment,
    // 33.34. Each due date is the base date plus that term in days.
    const auto parcelas = GeraParcelas("30;60;90", 1, kv::Decimal::fromString(u"100"), base);
    ASSERT_EQ(parcelas.size(), 3u);
    const struct {
        QDate vencimento;
        const char *valor;
    } esperadas[] = {{QDate(2026, 3, 31), "33.34"}, {QDate(2026, 4, 30), "33.33"}, {QDate(2026, 5, 30), "33.33"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parcelas[i].vencimento, esperadas[i].vencimento) << i;
        EXPECT_EQ(parcelas[i].valor, kv::Decimal::fromString(QString::fromLatin1(esperadas[i].valor))) << i;
    }

    // A single instalment keeps the full amount unrounded and falls due on the base date.
    const auto umaSo = GeraParcelas("0;", 1, kv::Decimal::fromString(u"10.005"), base);
    ASSERT_EQ(umaSo.size(), 1u);
    EXPECT_EQ(umaSo[0].vencimento, base);
    EXPECT_EQ(umaSo[0].valor, kv::Decimal::fromString(u"10.005"));

    // These arguments give no instalments, and a term that is not a number throws.
    EXPECT_TRUE(GeraParcelas("30;60", 2, kv::Decimal::fromString(u"100"), base).empty());
    EXPECT_THROW(GeraParcelas("30;X", 1, kv::Decimal::fromString(u"100"), base), kv::EConvertError);
}

TEST_F(RotinasDominioTest, SintegraRegistrationByRoleStateAndInvoicingAddress)
{
    tdb.exec(R"(insert into par (parcod, parierg) values (70, '111'), (71, '222');
                insert into cli (cliparcod, cli_ie_ent) values (70, '999'))");
    const struct {
        const char *enderecoCadastro;
        const char *uf;
        int parceiro;
        const char *inscricao;
    } casos[] = {
        {"N", "SP", 70, "999"}, {"N", "SP", 71, "222"}, {"S", "SP", 70, "111"},
        {"S", "AC", 70, "999"}, {"S", "AC", 71, "222"},
    };
    // With conf_faturar_end_cad 'N', the customer's cli_ie_ent is used when present (70 gives
    // 999), else parierg (71 gives 222). With 'S', state SP takes parierg, while AC behaves as
    // with 'N'.
    for (const auto &c : casos) {
        tdb.exec(QStringLiteral("update conf set conf_faturar_end_cad = '%1'").arg(c.enderecoCadastro));
        EXPECT_EQ(InscricaoSintegra(c.uf, c.parceiro), c.inscricao)
            << c.enderecoCadastro << " " << c.uf << " " << c.parceiro;
    }
    // The setting the main form copied at its creation wins over the row.
    kv::FaturarEnderecoCadastroSessao = [] { return false; };
    // The row still says 'S' from the last case, but the session override returning false makes SP
    // give 999.
    EXPECT_EQ(InscricaoSintegra("SP", 70), "999");
}

} // namespace

TEST_F(RotinasDominioTest, TwoWorkstationsMarkingOneCustomerAtOnceOnlyOneGetsIt)
{
    tdb.exec("insert into cli (cliparcod, cliusuparcodalterando) values (50, 0)");
    // A has marked the customer in a transaction still open when B tries.
    database.StartTransaction();
    EXPECT_TRUE(MarcaRegistroEmUso(true, "cliente", 50, 101));
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    vuzov = &estacaoB;
    // Commits A only after B is seen waiting on the row lock, so B's mark runs against A's
    // committed holder 101 and fails.
    std::thread terminaA([this] {
        kv::test::waitForLockWaiter(tdb);
        database.Commit();
    });
    const bool marcouB = MarcaRegistroEmUso(true, "cliente", 50, 102);
    // Joined before checking, so A's commit has finished.
    terminaA.join();
    EXPECT_FALSE(marcouB);
    EXPECT_EQ(tdb.scalar("select cliusuparcodalterando from cli where cliparcod = 50"), "101");
}
