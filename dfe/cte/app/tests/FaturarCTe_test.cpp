// Numbering a CT-e: number and series from f_seqnf, status "FT" and the
// receivable with its instalments in one transaction; a CT-e numbered once;
// the failures that leave everything as it was; and two workstations
// numbering the same CT-e at once.

#include "ApoioCTeApp.h"

#include "dfe/cte/app/TServicoCTe.h"

#include "core/GanchosImpressao.h"
#include "tests/support/LockWait.h"

#include <thread>

using namespace cteappteste;

namespace {

const QDateTime Momento(QDate(2026, 3, 5), QTime(16, 40, 12));

class FaturarCTe : public CTeAppTest
{
protected:
    void faturar(int cte = 1)
    {
        TServicoCTeFaturar servico(cte, [] { return Momento; });
        servico.Faturar();
    }
};

TEST_F(FaturarCTe, TheFirstRunNumbersOnceAndHandsTheTitleWithItsInstalments)
{
    faturar();
    EXPECT_EQ(numeracao(), "101|1|FT");
    EXPECT_EQ(proximoNumero(), "101");
    ASSERT_EQ(titulos.size(), 1u);
    const kv::TituloReceber &t = titulos[0];
    const struct {
        const char *coluna;
        QVariant obtido, esperado;
    } colunas[] = {
        {"cprempparcod", t.empresa, 10},
        {"cprtipo", t.tipo, "CRC"},
        {"cprmodg", t.modulo, "FT"},
        {"cprparcod", t.parceiro, 20},
        {"cprdocnum", t.documento, 101},
        {"cprdocserie", t.serie, "1"},
        {"cprprev", t.previsao, "N"},
        {"cprdemi", t.emissao, Momento},
        {"cprvt", t.valorTotal.toString(2), "150.00"},
        {"cprfunparcod", t.funcionario, 101},
        {"cprrcaparcod", t.representante, 0},
        {"cprdevparcod", t.devedor, 20},
        {"cpr_cart_codigo", t.carteira, 1},
        {"cpr_conta_id", t.conta, 7},
        {"cpr_cc_id", t.centroCusto, 8},
        {"cpr_notafiscal", t.notaFiscal, "101"},
        {"cprctecod", t.cte, 1},
    };
    for (const auto &c : colunas)
        EXPECT_EQ(c.obtido.toString(), c.esperado.toString()) << c.coluna;

    ASSERT_EQ(t.parcelas.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const kv::ParcelaTituloReceber &p = t.parcelas[std::size_t(i)];
        EXPECT_EQ(p.numero, i + 1);
        EXPECT_EQ(p.vencimento, QDate(2026, 4 + i, 5));
        EXPECT_EQ(p.valor.toString(2), "75.00");
        EXPECT_EQ(p.tipoCobranca, 1);
        EXPECT_EQ(p.status, "A");
        EXPECT_EQ(p.funcionario, 101);
        EXPECT_EQ(p.lancamento, Momento);
    }
    EXPECT_EQ(tdb.scalar("select concat_ws('|', cprdocnum, cprvt, cprctecod) from cpr"), "101|150|1");
    EXPECT_EQ(contagem("cprpg"), "2");

    // A second run finds the CT-e numbered: no number drawn, no title.
    faturar();
    EXPECT_EQ(numeracao(), "101|1|FT");
    EXPECT_EQ(proximoNumero(), "101");
    EXPECT_EQ(titulos.size(), 1u);
    EXPECT_EQ(contagem("cpr"), "1");
}

// A CT-e without instalments, and one whose operation creates no
// receivables although instalments stored under an earlier operation stay
// in its rows, are numbered without a title. Each case runs on CT-e 1 as
// the fixture leaves it, rolled back to unnumbered in between.
TEST_F(FaturarCTe, ACTeWithoutInstalmentsOrReceivablesIsNumberedWithoutTitle)
{
    const struct {
        const char *caso;
        const char *prepara;
        const char *desfaz;
    } casos[] = {
        {"no instalments", "delete from cteplpg",
         "insert into cteplpg (cteplpgctecod, cteplpgparc, cteplpgtccod, cteplpgv, cteplpgdtvenc) values "
         "(1, 1, 1, 75.00, '2026-04-05'), (1, 2, 1, 75.00, '2026-05-05')"},
        {"operation without receivables", "update opnf set opnfcpr = 'N' where opnfcod = 5",
         "update opnf set opnfcpr = 'S' where opnfcod = 5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec(c.prepara);
        faturar();
        EXPECT_EQ(numeracao(), "101|1|FT");
        EXPECT_TRUE(titulos.empty());
        EXPECT_EQ(contagem("cpr"), "0");
        tdb.exec(QStringLiteral("%1; update cte set ctenum = 0, cteserie = '0', ctesta = 'AA' where ctecod = 1; "
                                "update el set elseq = 100 where elempparcod = 10")
                     .arg(QString::fromLatin1(c.desfaz)));
    }
}

// Each failure leaves number, status, title and the invoice sequence as they
// were; once mended the CT-e is numbered normally.
TEST_F(FaturarCTe, AFailureLeavesNothingAndTheCTeCanBeNumberedAfterwards)
{
    const struct {
        const char *caso;
        std::function<void()> prepara;
        QString mensagem;
        std::function<void()> corrige;
    } casos[] = {
        {"operation without numbering", [this] { tdb.exec("delete from eol"); },
         QStringLiteral("Não foi possível obter o numero e a série para esse CTe"),
         [this] { tdb.exec("insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 5, 3)"); }},
        {"title writer fails after its insert", [this] { falhaAposTitulo = true; },
         QStringLiteral("falha depois do título"), [this] { falhaAposTitulo = false; }},
        {"receivables not installed", [] { kv::GravaTituloReceberHook = nullptr; },
         kv::RotinaIndisponivel(QStringLiteral("GravaTituloReceber")),
         [this] { kv::GravaTituloReceberHook = [this](const kv::TituloReceber &x) { return gravaTitulo(x); }; }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        c.prepara();
        try {
            faturar();
            ADD_FAILURE() << "numbered";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
        EXPECT_EQ(numeracao(), "0|0|AA");
        EXPECT_EQ(contagem("cpr"), "0");
        EXPECT_EQ(contagem("cprpg"), "0");
        EXPECT_EQ(proximoNumero(), "100");
        EXPECT_EQ(TControleTransacao::Dono(), nullptr);
        EXPECT_FALSE(database.InTransaction());
        c.corrige();
    }
    faturar();
    EXPECT_EQ(numeracao(), "101|1|FT");
    EXPECT_EQ(contagem("cpr"), "1");
}

TEST_F(FaturarCTe, WithoutTheNumberingFunctionItSaysSoAndChangesNothing)
{
    tdb.exec("drop function f_seqnf(integer, integer)");
    try {
        faturar();
        ADD_FAILURE() << "numbered";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), kv::RotinaIndisponivel(QStringLiteral("f_seqnf")));
    }
    EXPECT_EQ(numeracao(), "0|0|AA");
}

// Workstation B numbers the CT-e and has not committed yet; A, generating
// the same CT-e, waits on the row and then finds it numbered: one number,
// one title.
TEST_F(FaturarCTe, TwoWorkstationsNumberingTheSameCTeGiveOneNumberAndOneTitle)
{
    TDatabase estacaoB;
    comoOutraEstacao(estacaoB, [&] { faturar(); });
    EXPECT_EQ(numeracao(), "0|0|AA") << "B has not committed";

    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    faturar();
    terminaB.join();

    EXPECT_EQ(numeracao(), "101|1|FT");
    EXPECT_EQ(proximoNumero(), "101");
    EXPECT_EQ(titulos.size(), 1u);
    EXPECT_EQ(contagem("cpr"), "1");
    EXPECT_EQ(contagem("cprpg"), "2");
}

// Workstation B cancels the entered CT-e and has not committed; A sends
// it (generation numbers first), waits on its row and is then refused:
// no number drawn, no status changed, no receivable.
TEST_F(FaturarCTe, ACancelledCTeIsNeverNumbered)
{
    TServicoCTe deB;
    QStringList linhasB;
    deB.aoInformar = [&](const QString &t, int k) { linhasB << QStringLiteral("%1:%2").arg(k).arg(t); };
    TDatabase estacaoB;
    comoOutraEstacao(estacaoB, [&] { deB.Cancelar(1, QStringLiteral("Frete contratado em duplicidade")); });
    ASSERT_EQ(linhasB.last(), "0:CTe cancelado com sucesso") << linhasB.join(u'\n').toStdString();

    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    try {
        faturar();
        ADD_FAILURE() << "numbered";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Esse CTe já foi cancelado");
    }
    terminaB.join();
    EXPECT_EQ(numeracao(), "0|0|EX");
    EXPECT_EQ(proximoNumero(), "100");
    EXPECT_TRUE(titulos.empty());
    EXPECT_EQ(contagem("cpr"), "0");

    // Through the service's generation and sending alike: one red line.
    TServicoCTe servico;
    QStringList linhas;
    servico.aoInformar = [&](const QString &t, int k) { linhas << QStringLiteral("%1:%2").arg(k).arg(t); };
    servico.AdicionarCTe(1);
    EXPECT_FALSE(servico.GerarXML());
    servico.Enviar();
    EXPECT_EQ(linhas, (QStringList{"1:Esse CTe já foi cancelado", "1:Esse CTe já foi cancelado"}));
    EXPECT_EQ(numeracao(), "0|0|EX");
    EXPECT_EQ(proximoNumero(), "100");
}

} // namespace
