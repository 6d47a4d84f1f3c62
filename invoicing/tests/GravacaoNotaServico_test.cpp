// The save of a service invoice: its refusals in order, each writing
// nothing; a new invoice and its alteration with the services, instalments,
// observation and referenced goods invoices read back as saved; an
// incoming operation stored 'SA'; an invoice invoiced meanwhile not
// overwritten; a goods invoice another service invoice claims refused, also
// when the other workstation claims it while this one saves.

#include "invoicing/services/GravacaoNotaServico.h"

#include "core/TControleTransacao.h"
#include "core/tests/ApoioSessao.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "tests/support/LockWait.h"

#include <thread>

namespace {

// Customer 50 with a delivery address and a minimum order of 100.01, which
// the company uses; sale operation 612; operation 610 of nature 'S', 611 of
// nature 'E'; goods invoices 1 and 2 of the customer, 3 held by service
// invoice 800, which is invoiced.
class GravacaoNotaServico : public kv::test::SessaoTest
{
protected:
    GravacaoNotaServico()
    {
        // Seeds the data on which every refusal below depends. Customer 50 has a limit of 50 and a
        // minimum order of 100.01, so a 100.00 invoice fails the credit check on a term plan and
        // the minimum-order check on a sale type. Its clibloqauto starts as 'N'. The conf row for
        // company 10 is inserted only when absent, so the update that follows always has a row to
        // set. Goods invoice 3 points at service invoice 800.
        tdb.exec(R"(
insert into par (parcod, pardes, parfan, parcnpjcpf) values (50, 'ABACO CONSTRUCOES', 'ABACO', '33000167000101');
insert into cli (cliparcod, cliruaent, clibaient, clibloqauto, clilim, cli_valorminped) values
  (50, 'Rua A', 'Centro', 'N', 50, 100.01);
insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgnumparc) values (3, '30/60/90', 60, 3), (4, 'A VISTA', 0, 1);
insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta) values
  (610, 1, 'PRESTACAO DE SERVICO', 'S', 'SE', 'SE', 'GC'), (611, 1, 'SERVICO TOMADO', 'E', 'SE', 'SE', 'GC'),
  (612, 1, 'VENDA DE SERVICO', 'S', 'VE', 'SE', 'GC');
insert into conf (confempparcod) select 10 where not exists (select 1 from conf where confempparcod = 10);
update conf set conf_usavalminped_desk = 'S' where confempparcod = 10;
insert into proserv (proservcod, proservdes) values (1, 'MANUTENCAO'), (2, 'INSTALACAO'), (3, 'VISITA');
insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servvltotal) values
  (800, 10, 'FT', 50, 610, 10);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfservcod) values
  (1, 10, 50, 501, '1', null), (2, 10, 50, 502, '1', null), (3, 10, 50, 503, '1', 800);
)");
    }

    // Builds an invoice that passes every check. Its services read back as 60.00 and 40.00, which
    // sum to its total of 100.00. Its three instalments, 33.34 + 33.33 + 33.33, also make 100.00,
    // with the first taking the odd cent. It references goods invoice 1, whose number is 501. The
    // plan is left at its default.
    static NotaServico nova()
    {
        NotaServico n;
        n.empresa = 10;
        n.cliente = 50;
        n.operacao = 610;
        // Issue and entry dates are the same day. The services are dated the day before and the
        // instalments fall due a month apart.
        n.emissao = n.lancamento = QDate(2026, 3, 9);
        n.centroCusto = 4;
        n.conta = 7;
        n.observacao = QStringLiteral("SERVICO NO LOCAL");
        n.itens = {{1, kv::Decimal(2), kv::Decimal::fromString(u"60.00"), QStringLiteral("PREVENTIVA"), 0, {}, {}, {},
                    QDate(2026, 3, 8), kv::Decimal(0)},
                   {2, kv::Decimal(1), kv::Decimal::fromString(u"40.00"), {}, 0, {}, {}, {}, QDate(2026, 3, 8),
                    kv::Decimal(0)}};
        n.total = kv::Decimal(100);
        n.parcelas = {{1, 72, kv::Decimal::fromString(u"33.34"), QDate(2026, 4, 8)},
                      {2, 72, kv::Decimal::fromString(u"33.33"), QDate(2026, 5, 8)},
                      {3, 72, kv::Decimal::fromString(u"33.33"), QDate(2026, 6, 7)}};
        // Only goods invoice 1 is referenced. After a save, gravado shows it pointing at the new
        // code.
        n.notas = {1};
        return n;
    }

    // Everything the save writes, in one line.
    QString gravado() const
    {
        // Reads, in order: service invoices other than 800, services as code:value, instalments as
        // number:value, every goods invoice as code:service invoice or '-', and customer 50's
        // clibloqauto. The coalesce keeps an empty table as an empty field, so a failed save shows
        // as "1|||1:801,2:-,3:800|N". A successful save ends with 'S' where the fixture wrote 'N'.
        return tdb.scalar(
            "select concat_ws('|', (select count(*) from serv where servcod <> 800), "
            "coalesce((select string_agg(serviproservcod || ':' || servivltotal::numeric(10,2), ',' order by "
            "serviproservcod) from servi), ''), coalesce((select string_agg(servplpgparc || ':' || "
            "servplpgv::numeric(10,2), ',' order by servplpgparc) from servplpg), ''), (select string_agg(nfcod || "
            "':' || coalesce(nfservcod::text, '-'), ',' order by nfcod) from nf), (select clibloqauto from cli where "
            "cliparcod = 50))");
    }
};

// Each case breaks one rule. Where two checks could compete, a case also breaks a second rule,
// which pins which one is checked first. For example, "no item" also clears the instalments and
// still expects servi, and "no account" also picks term plan 3 and still expects serv_conta_id
// rather than the credit refusal.
TEST_F(GravacaoNotaServico, RefusalsInOrderWriteNothing)
{
    struct Caso {
        const char *nome;
        std::function<void(NotaServico &)> altera;
        const char *campo;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"invoiced from the start", [](NotaServico &n) { n.status = QStringLiteral("FT"); }, "servsta",
         "O pedido não pode ter seu Status inicial como \"Faturado\"."},
        {"no item", [](NotaServico &n) { n.itens.clear(); n.parcelas.clear(); }, "servi",
         "Um Pedido deve ter ao menos um Item lançado."},
        {"no instalment", [](NotaServico &n) { n.parcelas.clear(); n.total = kv::Decimal(0); }, "servplpg",
         "Um Pedido deve ter ao menos um plano de pagamento lançado."},
        {"value 0", [](NotaServico &n) { n.total = kv::Decimal(0); n.centroCusto = 0; }, "servvltotal",
         "O valor do pedido deve ser maior que zero."},
        {"a total typed over its services", [](NotaServico &n) {
             // The single instalment of 150 matches the typed total, so only the comparison with
             // the services' 100.00 fails. Clearing the cost centre shows that this comparison
             // comes before the cost-centre check.
             n.total = kv::Decimal(150);
             n.parcelas = {{1, 72, kv::Decimal(150), QDate(2026, 4, 8)}};
             n.centroCusto = 0;
         },
         "servvltotal", "O valor total da nota (150,00) não confere com a soma dos serviços (100,00)."},
        {"instalments above the total", [](NotaServico &n) {
             // 120 + 50 = 170 against a total of 100.00, with the services themselves consistent.
             n.parcelas = {{1, 72, kv::Decimal(120), QDate(2026, 4, 8)}, {2, 72, kv::Decimal(50), QDate(2026, 5, 8)}};
             n.centroCusto = 0;
         },
         "servplpg", "A soma das parcelas (170,00) não confere com o valor total da nota (100,00)."},
        {"instalments a cent short", [](NotaServico &n) { n.parcelas[0].valor = kv::Decimal::fromString(u"33.33"); },
         "servplpg", "A soma das parcelas (99,99) não confere com o valor total da nota (100,00)."},
        {"no cost centre", [](NotaServico &n) { n.centroCusto = 0; n.conta = 0; }, "serv_cc_id",
         "Informe o centro de custo."},
        {"no account", [](NotaServico &n) { n.conta = 0; n.plano = 3; }, "serv_conta_id", "Informe a conta."},
        {"above the customer's credit on a term plan", [](NotaServico &n) { n.plano = 3; }, "servvltotal",
         "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui nenhum limite "
         "disponível.\r\nValor:  100,00\r\nLimite: 50,00"},
        {"below the customer's minimum order on a sale type", [](NotaServico &n) { n.operacao = 612; }, "servvltotal",
         "Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido, definido nos Dados "
         "Gerenciais desse cliente .\r\nValor Mínimo para Pedido atual:100,01."},
        {"no customer", [](NotaServico &n) { n.cliente = 0; n.operacao = 0; }, "servcliparcod", "Informe o Cliente."},
        {"no operation", [](NotaServico &n) { n.operacao = 0; }, "servopnfcod",
         "Informe a Operação da Nota Fiscal."},
        {"incoming without number", [](NotaServico &n) { n.operacao = 611; n.serie = QStringLiteral("1"); },
         "servnfnum", "Informe o número da Nota Fiscal."},
        {"incoming without series", [](NotaServico &n) { n.operacao = 611; n.numero = 77; }, "servnfserie",
         "Informe a serie da Nota Fiscal."},
    };
    // Taken once. Every refused case must leave the database exactly as the fixture wrote it,
    // including clibloqauto 'N'.
    const QString antes = gravado();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        NotaServico n = nova();
        c.altera(n);
        try {
            // The second argument is empty for an invoice not yet saved. The alteration below
            // passes the observation as it was loaded.
            kv::GravaNotaServico(n, QString());
            // Reached only if the save returned instead of throwing.
            ADD_FAILURE() << "saved";
        } catch (const RecusaNotaServico &e) {
            // The refusal names the column at fault alongside its user message, and both are
            // compared.
            EXPECT_EQ(e.campo(), QString::fromLatin1(c.campo));
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        // A refused invoice is given no code.
        EXPECT_EQ(n.codigo, 0);
        EXPECT_EQ(gravado(), antes);
    }
}

TEST_F(GravacaoNotaServico, ANewInvoiceAndItsAlterationReadBackAsSaved)
{
    NotaServico n = nova();
    // A cash plan asks no credit: 100.00 against 50.00 of limit.
    n.plano = 4;
    kv::GravaNotaServico(n, QString());
    // The save fills in the code of the new row.
    ASSERT_GT(n.codigo, 0);
    // An operation of nature 'S' is stored as 'AA'. Compare 'SA' for nature 'E' below.
    EXPECT_EQ(n.status, QStringLiteral("AA"));
    EXPECT_EQ(gravado(), "1|1:60.00,2:40.00|1:33.34,2:33.33,3:33.33|1:" + QString::number(n.codigo) +
                             ",2:-,3:800|S");
    // A new row carries its creator and creation time, with no alteration time yet.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select servcadusuparcod is not null and servcadhorario is not null and "
                                        "servalthorario is null from serv where servcod = %1")
                             .arg(n.codigo)),
              "t");

    NotaServico lida;
    // Loading returns true and fills lida from the saved rows.
    ASSERT_TRUE(kv::CarregaNotaServico(n.codigo, lida));
    EXPECT_EQ(lida.itens.size(), 2);
    EXPECT_EQ(lida.itens[0].observacao, QStringLiteral("PREVENTIVA"));
    EXPECT_EQ(lida.itens[0].quantidade, kv::Decimal(2));
    EXPECT_EQ(lida.parcelas.size(), 3);
    EXPECT_EQ(lida.parcelas[0].valor, kv::Decimal::fromString(u"33.34"));
    EXPECT_EQ(lida.parcelas[2].vencimento, QDate(2026, 6, 7));
    EXPECT_EQ(lida.notas, QList<int>{1});
    EXPECT_EQ(lida.total, kv::Decimal(100));
    EXPECT_EQ(lida.observacao, QStringLiteral("SERVICO NO LOCAL"));
    EXPECT_EQ(lida.centroCusto, 4);

    // Altered: service 2 replaced by 3, two instalments, goods invoice 1
    // released and 2 referenced.
    lida.itens[1] = {3, kv::Decimal(1), kv::Decimal::fromString(u"40.00"), {}, 0, {}, {}, {}, QDate(2026, 3, 8),
                     kv::Decimal(0)};
    // Service 3 keeps 40.00, so 60.00 + 40.00 still equals 100.00, and the two instalments of 50
    // match it.
    lida.parcelas = {{1, 72, kv::Decimal(50), QDate(2026, 4, 8)}, {2, 72, kv::Decimal(50), QDate(2026, 5, 8)}};
    lida.notas = {2};
    // The observation passed here is the one the invoice was loaded with.
    kv::GravaNotaServico(lida, QStringLiteral("SERVICO NO LOCAL"));
    // Service 2 and the third instalment are gone rather than kept beside the new ones. Goods
    // invoice 1 goes back to '-', while 2 now points at this invoice.
    EXPECT_EQ(gravado(), "1|1:60.00,3:40.00|1:50.00,2:50.00|1:-,2:" + QString::number(n.codigo) + ",3:800|S");
    // An alteration stamps its user and time.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select servaltusuparcod is not null and servalthorario is not null from "
                                        "serv where servcod = %1")
                             .arg(n.codigo)),
              "t");

    // A deleted one is never loaded.
    tdb.exec(QStringLiteral("update serv set servsta = 'EX' where servcod = %1").arg(n.codigo));
    // A row with status 'EX' loads as false, just like a code that does not exist on the next
    // line.
    EXPECT_FALSE(kv::CarregaNotaServico(n.codigo, lida));
    EXPECT_FALSE(kv::CarregaNotaServico(n.codigo + 1, lida));
}

TEST_F(GravacaoNotaServico, AnIncomingOperationStoresSaWithItsNumber)
{
    NotaServico n = nova();
    // Incoming: no credit asked even on a term plan.
    n.plano = 3;
    // Operation 611 has nature 'E', and the refusal cases show that such an operation requires a
    // number and a series.
    n.operacao = 611;
    n.numero = 4410;
    n.serie = QStringLiteral("2");
    kv::GravaNotaServico(n, QString());
    // The save sets the invoice's status to 'SA', and the query below reads the same status back
    // together with the number and series.
    EXPECT_EQ(n.status, QStringLiteral("SA"));
    EXPECT_EQ(tdb.scalar(QStringLiteral("select servsta || '/' || servnfnum || '/' || servnfserie from serv where "
                                        "servcod = %1")
                             .arg(n.codigo)),
              "SA/4410/2");
}

// Each leaves the database as it was and the invoice as the user typed it.
TEST_F(GravacaoNotaServico, FailuresInsideTheTransactionWriteNothing)
{
    struct Caso {
        const char *nome;
        std::function<void(NotaServico &)> altera;
        const char *mensagem; // the start of the message, or "" for the engine's
    };
    // Goods invoice 3 is held by invoice 800, and the message names it by its number 503, not its
    // code. In the second case, instalment 3 repeats number 1, and the engine's own error ends the
    // save, so its text is not compared.
    const Caso casos[] = {
        {"goods invoice held by another service invoice", [](NotaServico &n) { n.notas = {1, 3}; },
         "A nota fiscal 503 já está referenciada em outra nota de serviço."},
        {"the last write fails",
         [](NotaServico &n) { n.parcelas[2].numero = 1; }, ""},
    };
    const QString antes = gravado();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        NotaServico n = nova();
        c.altera(n);
        try {
            kv::GravaNotaServico(n, QString());
            ADD_FAILURE() << "saved";
        } catch (const std::exception &e) {
            // An empty expected message skips the comparison and only requires that something was
            // thrown.
            if (*c.mensagem) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.mensagem));
            }
        }
        EXPECT_EQ(n.codigo, 0);
        EXPECT_EQ(gravado(), antes);
        // No transaction may be left owned after the failure, or the next case would run inside
        // it.
        EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    }
}

TEST_F(GravacaoNotaServico, AnInvoiceInvoicedMeanwhileIsNotOverwritten)
{
    NotaServico n = nova();
    kv::GravaNotaServico(n, QString());
    // Stands in for another user invoicing the row between load and save.
    tdb.exec(QStringLiteral("update serv set servsta = 'FT' where servcod = %1").arg(n.codigo));
    // Total, services and instalments stay consistent at 60, so only the status can make the save
    // fail.
    n.total = kv::Decimal(60);
    n.itens.removeLast();
    n.parcelas = {{1, 72, kv::Decimal(60), QDate(2026, 4, 8)}};
    EXPECT_THROW(kv::GravaNotaServico(n, QString()), Exception);
    // Value and service count are still those of the first save.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select servvltotal::numeric(10,2) || '/' || (select count(*) from servi "
                                        "where serviservcod = servcod) from serv where servcod = %1")
                             .arg(n.codigo)),
              "100.00/2");
}

// Another workstation saves a service invoice claiming goods invoice 1
// while this one saves another that claims it too: this one waits on the
// goods invoice's row, then finds it taken and writes nothing.
TEST_F(GravacaoNotaServico, TwoWorkstationsNeverClaimOneGoodsInvoice)
{
    // A second session, so its lock and uncommitted rows are invisible to tdb until commit.
    kv::test::ConexaoPropria outra(tdb.conninfo());
    outra.executa("begin");
    // Locks goods invoice 1 before claiming it, so this save must wait on that row.
    outra.executa("select nfcod from nf where nfcod = 1 for update");
    outra.executa("insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servvltotal) values "
                  "(801, 10, 'AA', 50, 610, 10)");
    // Claims goods invoice 1 for invoice 801 inside the open transaction.
    outra.executa("update nf set nfservcod = 801 where nfcod = 1");
    // Commits only once tdb's session is seen waiting for a lock. This guarantees the save is
    // already blocked on goods invoice 1 when the claim becomes visible.
    std::thread confirma([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.executa("commit");
    });
    NotaServico n = nova();
    try {
        // Blocks on goods invoice 1's row, then sees it held by 801 and throws.
        kv::GravaNotaServico(n, QString());
        ADD_FAILURE() << "both claimed goods invoice 501";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A nota fiscal 501 já está referenciada em outra nota de serviço."));
    }
    // Joined before the checks so that the commit has finished.
    confirma.join();
    EXPECT_EQ(n.codigo, 0);
    // Only 801 is counted, no service or instalment was written, goods invoice 1 stays with 801,
    // and clibloqauto is still 'N'.
    EXPECT_EQ(gravado(), "1|||1:801,2:-,3:800|N");
}

} // namespace
