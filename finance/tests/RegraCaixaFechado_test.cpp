// The one rule of money posted to cash, kept by the database: no movement,
// change of money or deletion on a day its register's own company closed;
// a closing and a write-off at the same moment on two workstations; one
// signing rule for the closing, the next opening, the statement and the
// cash flow; and the cash-movement reversal that leaves a document's
// movement to its document.

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/EstornoCaixa.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TDMDoc.h"
#include "finance/tests/ApoioReceber.h"

#include <gtest/gtest.h>

namespace {

const char *const kFechado = "Data de Lançamento não permitida. Caixa fechado.";

struct RegraCaixa : ::testing::Test, kv::test::BancoReceber {
    // A movement of 10 of the session's company posted and counted on `dia`
    // through the program's connection.
    static void lanca(int codigo, int caixa, const char *dia)
    {
        ExecutaSQL(QStringLiteral("insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, "
                                  "cxmvcxcod, cxmvdlanc, cxmvv, cxmv_conta_id, cxmv_d_conc) values (:0, :1, 1, 'B', "
                                  "'C', :2, :3, 10, 1, :4)"),
                   QVariantList{CodigoEmpresa, codigo, caixa, QString::fromLatin1(dia) + QStringLiteral(" 10:00"),
                                QString::fromLatin1(dia)});
    }
    // The movement's status, value and counting day, "-" when it is gone.
    QString Mov(int codigo) const
    {
        return noBanco(QStringLiteral("select coalesce((select concat_ws(' ', cxmvsta, cxmvv, cxmv_d_conc) from cxmv "
                                      "where cxmvcod = %1), '-')")
                           .arg(codigo));
    }
};

TEST_F(RegraCaixa, EveryMoneyChangeOnAClosedDayIsRefusedAndRemarksPass)
{
    // Register 1 of company 10 is closed up to 10/03; 810 counts on 12/03.
    Movimento(810, 1, "BR", 1, "50", "2026-03-12");
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 1, '2026-03-12')");
    const QString novo = QStringLiteral(
        "insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvv, "
        "cxmv_d_conc) values (%1, %2, 1, 'B', 'C', %3, '%4 10:00', 5, '%5')");
    const struct Caso {
        const char *nome;
        QString sql;
        bool recusado;
    } casos[] = {
        {"a posting on the closed day", novo.arg(10).arg(811).arg(1).arg("2026-03-12", "2026-03-12"), true},
        {"a posting reconciled on a closed day", novo.arg(10).arg(812).arg(1).arg("2026-03-13", "2026-03-11"), true},
        {"a posting dated on a closed day", novo.arg(10).arg(813).arg(1).arg("2026-03-09", "2026-03-13"), true},
        {"a branch posting on the register of company 10", novo.arg(20).arg(814).arg(1).arg("2026-03-12", "2026-03-12"),
         true},
        {"the reversal of a closed day's movement", QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvcod = 810"),
         true},
        {"a new value", QStringLiteral("update cxmv set cxmvv = 60 where cxmvcod = 810"), true},
        {"a move to an open day", QStringLiteral("update cxmv set cxmv_d_conc = '2026-03-13' where cxmvcod = 810"),
         true},
        {"another register", QStringLiteral("update cxmv set cxmvcxcod = 3 where cxmvcod = 810"), true},
        {"the deletion", QStringLiteral("delete from cxmv where cxmvcod = 810"), true},
        {"a remark", QStringLiteral("update cxmv set cxmvobs = 'CONFERIDO' where cxmvcod = 810"), false},
        {"a reconciliation mark",
         QStringLiteral("update cxmv set cxmvcheckdt = '2026-03-13 08:00', cxmvcheckusuparcod = 101 where cxmvcod = 810"),
         false},
        {"a posting on the next day", novo.arg(10).arg(815).arg(1).arg("2026-03-13", "2026-03-13"), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(recusa([&] { ExecutaSQL(c.sql); }), c.recusado ? QString::fromUtf8(kFechado) : QString());
    }
    EXPECT_EQ(Mov(810), "B 50 2026-03-12");
    EXPECT_EQ(noBanco("select string_agg(cxmvcod::text, ' ' order by cxmvcod) from cxmv"), "810 815");
}

TEST_F(RegraCaixa, TheClosingsThatCountAreTheRegistersOwnCompanys)
{
    // Register 3 belongs to company 20. A closing row of company 10 for it
    // is not its closing; its own company's is, whichever session posts.
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 3, '2026-03-15')");
    EXPECT_EQ(recusa([&] { lanca(820, 3, "2026-03-14"); }), "");
    EXPECT_EQ(Mov(820), "B 10 2026-03-14");
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (20, 3, '2026-03-14')");
    EXPECT_EQ(recusa([&] { lanca(821, 3, "2026-03-14"); }), kFechado);
    EXPECT_EQ(UltimoFechamentoCaixa(3), QDate(2026, 3, 14));

    // A closing run from company 10's session closes register 3 in company
    // 20, where its postings read it.
    tdb.exec("update cxmv set cxmvcheckdt = now() where cxmvcod = 820");
    const char dono = 0;
    kv::GerarFechamento(&dono, 3, QDate(2026, 3, 16));
    EXPECT_EQ(noBanco("select string_agg(cxfcxempparcod || ':' || cxfdfech::date, ' ' order by cxfdfech) from cxf "
                      "where cxfcxcod = 3 and cxfdfech > '2026-03-15'"),
              "20:2026-03-16");
    EXPECT_EQ(recusa([&] { lanca(822, 3, "2026-03-16"); }), kFechado);
}

// The closing, the next day's opening, the statement and the cash flow over
// movements of each kind of account and without one.
TEST_F(RegraCaixa, ClosingNextOpeningAndStatementAgree)
{
    struct Linha {
        int codigo, conta;
        const char *valor, *tipo;
    };
    const Linha linhas[] = {
        {830, 1, "100", "C"}, {831, 2, "30", "D"}, {832, 3, "20", "C"},
        {833, 4, "10", "D"},  {834, 0, "15", "C"}, {835, 0, "25", "D"},
    };
    for (const Linha &l : linhas) {
        Movimento(l.codigo, 1, "BR", l.conta, l.valor, "2026-03-12");
        tdb.exec(QStringLiteral("update cxmv set cxmvtipo = '%1' where cxmvcod = %2")
                     .arg(QLatin1String(l.tipo))
                     .arg(l.codigo));
    }
    // A cancelled movement counts nowhere.
    Movimento(836, 1, "BR", 1, "999", "2026-03-12");
    tdb.exec("update cxmv set cxmvsta = 'X' where cxmvcod = 836; update cxmv set cxmvcheckdt = now()");
    const char dono = 0;
    kv::GerarFechamento(&dono, 1, QDate(2026, 3, 12));
    // 100 - 30 + 20 - 10 + 15 - 25
    EXPECT_EQ(noBanco("select round(cxfsaldo, 2) from cxf where cxfcxcod = 1 and cxfdfech = '2026-03-12'"), "70.00");
    EXPECT_EQ(noBanco("select round(fretsaldovlsaldo, 2) from f_retornar_saldo_anterior('2026-03-13') where "
                      "fretsaldocxcod = 1"),
              "70.00");
    EXPECT_EQ(noBanco("select round(sum(cxmv_vlnat), 2) from sd.vw_cxmv where cxmv_cx_cod = 1"), "70.00");
    EXPECT_EQ(noBanco("select round(sum(vlmov), 2) from sd.vw_fech_caixa where caixa_id = 1"), "70.00");
    EXPECT_EQ(noBanco("select string_agg(cxmv_natureza || ' ' || cxmv_vl, ', ' order by cxmv_cod) from sd.vw_cxmv "
                      "where cxmv_cx_cod = 1"),
              "CREDITO 100, DEBITO 30, CREDITO 20, DEBITO 10, CREDITO 15, DEBITO 25");
    // The cash flow shows the accounts shown in it, signed alike.
    EXPECT_EQ(noBanco("select string_agg(tipo || ' ' || vl, ', ' order by descricao) from sd.vw_fluxo_caixa where dt "
                      "= '2026-03-12'"),
              "SAIDA 30, ENTRADA 20, SAIDA 10, ENTRADA 100");
}

TEST_F(RegraCaixa, ADocumentsMovementIsReversedOnlyThroughItsDocument)
{
    Documento(901, "BA", 1, "100");
    Movimento(840, 1, "BR", 1, "100", "2026-03-12", 10, 901);
    // A transfer's other half sits in cxmvdoccod too: no document of it.
    Movimento(841, 1, "TR", 4, "40", "2026-03-12", 10, 901);
    tdb.exec("update cxmv set cxmvdoccod = 842 where cxmvcod = 841");
    QStringList recusas;
    EXPECT_EQ(kv::EstornaLancamentos(this, {840, 841}, recusas), 1);
    EXPECT_EQ(recusas.join(u'|'),
              "840: Exclusão Rejeitada. O movimento pertence ao documento 901: estorne-o pela baixa do documento.");
    EXPECT_EQ(Mov(840), "B 100 2026-03-12");
    EXPECT_EQ(Mov(841), "X 40 2026-03-12");

    // Linked from the document's side (a grouped posting) as well.
    Movimento(843, 1, "BR", 1, "60", "2026-03-12");
    tdb.exec("update doc set doccxmvcod = 843 where doccod = 901");
    recusas.clear();
    EXPECT_EQ(kv::EstornaLancamentos(this, {843}, recusas), 0);
    EXPECT_EQ(recusas.size(), 1);

    // A movement that settled several documents sends the user to reverse
    // them together.
    Documento(902, "BA", 1, "40");
    tdb.exec("update doc set doccxmvcod = 843 where doccod = 902");
    recusas.clear();
    EXPECT_EQ(kv::EstornaLancamentos(this, {843}, recusas), 0);
    EXPECT_EQ(recusas.join(u'|'), "843: Exclusão Rejeitada. O movimento pertence aos documentos 901, 902: marque-os "
                                  "todos juntos no estorno de baixa.");
    EXPECT_EQ(Mov(843), "B 60 2026-03-12");
}

// A write-off and a closing of its register at the same moment: the
// write-off is either in the closing or refused, never inside a closed day.
struct RegraCaixaDuasEstacoes : RegraCaixa, kv::test::SegundaEstacao {
    RegraCaixaDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this))
    {
        Documento(901, "LA", 1, "100");
    }
    QObject dono;
    TDMDoc *modulo = kv::CriaDataModule<TDMDoc>(&dono);
};

TEST_F(RegraCaixaDuasEstacoes, AWriteOffWaitingForAClosingOfItsDayIsRefusedWhole)
{
    const auto lote = Lote({{901, "100", "2026-03-12"}});
    const QString antes = Situacao() + noBanco("select count(*) from cxmv");
    const char donoB = 0;
    emB([&] { kv::GerarFechamento(&donoB, 1, QDate(2026, 3, 14)); });
    EXPECT_EQ(emAEnquantoBTermina([&] { modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false); }),
              kFechado);
    EXPECT_EQ(Situacao() + noBanco("select count(*) from cxmv"), antes);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(RegraCaixaDuasEstacoes, AClosingWaitingForAWriteOffOfItsDayCountsIt)
{
    const auto lote = Lote({{901, "100", "2026-03-12"}});
    QObject donoB;
    emB([&] {
        kv::CriaDataModule<TDMDoc>(&donoB)->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false);
        ExecutaSQL(QStringLiteral("update cxmv set cxmvcheckdt = now()"));
    });
    const char donoA = 0;
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::GerarFechamento(&donoA, 1, QDate(2026, 3, 14)); }), "");
    EXPECT_EQ(Situacao(), "901BA");
    EXPECT_EQ(noBanco("select string_agg(cxfdfech::date || ' ' || round(cxfsaldo, 2), ', ' order by cxfdfech) from cxf "
                      "where cxfcxcod = 1 and cxfdfech > '2026-03-10'"),
              "2026-03-11 0.00, 2026-03-12 100.00, 2026-03-13 100.00, 2026-03-14 100.00");
}

} // namespace
