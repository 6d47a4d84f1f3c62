// The commission report by sales representative over a small fixture: sales
// and returns with their commissions, the penalty of a return, vouchers,
// and what never counts; the two prints and their parameters.

#include "commercial/commissions/TFormRelComissao.h"

#include "commercial/commissions/tests/ApoioComissoes.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

// March 2026, company 1. Representative 10 (supervisor 40): a sale of
// 1,000.00 at 3 %, a return of 200.00 (return rate 3 %, penalty 2), a
// cancelled sale and a transfer that never count, and an open voucher of
// 5.00 (a paid one does not count). Representative 11 (supervisor 41):
// only a return of 100.00 (rate 1 %, penalty 2) late on the period's last
// day. A sale of company 2.
struct RelatorioComissao : ::testing::Test, kv::test::BancoComissoes {
    QPointer<TFormRelComissao> form;
    RelatorioComissao()
    {
        tdb.exec(R"(
insert into par (parcod, pardes) values (40, 'SUPERVISOR NORTE'), (41, 'SUPERVISOR SUL');
insert into supervisor (supparcod) values (40), (41);
update rca set rcasupparcod = 40 where rcaparcod = 10;
update rca set rcasupparcod = 41 where rcaparcod = 11;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values
  (1, 'VENDA', 'S', 'VE', 'NF', 1), (2, 'DEVOLUCAO', 'E', 'DC', 'NF', 1), (3, 'TRANSFERENCIA', 'S', 'TR', 'NF', 1);
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade) values (1, 'AVARIA', 2);
insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) values (1, 1, 5, 3), (1, 2, 5, 1);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi, nfrcaparcod,
                nfmotivdevolnfcod) values
  (3001, 1, 30, 1, '1', 'IM', 1, '2026-03-05 10:00', 10, null),
  (3002, 1, 30, 2, '1', 'IM', 2, '2026-03-06 10:00', 10, 1),
  (3003, 1, 30, 3, '1', 'EX', 1, '2026-03-06 11:00', 10, null),
  (3004, 1, 30, 4, '1', 'IM', 3, '2026-03-06 12:00', 10, null),
  (3005, 1, 30, 5, '1', 'IM', 2, '2026-03-31 18:00', 11, 1),
  (3006, 2, 30, 6, '1', 'IM', 1, '2026-03-06 10:00', 10, null);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficecod, nfivl, nfipcrceperccom, nfiqtde) values
  (3001, 100, 1, 5, 600, 3, 1), (3001, 101, 1, 5, 400, 3, 1), (3002, 100, 1, 5, 200, 3, 1),
  (3003, 100, 1, 5, 500, 3, 1), (3004, 100, 1, 5, 700, 3, 1), (3005, 100, 1, 5, 100, 1, 1),
  (3006, 100, 1, 5, 900, 3, 1);
insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docv, docdevparcod, docdpag) values
  (1, 701, 'CRV', 'AB', '2026-03-10', 5, 10, null), (1, 702, 'CRV', 'BA', '2026-03-11', 7, 10, '2026-03-11');
)");
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-31 09:00:00-03"));
        form = new TFormRelComissao;
        kv::test::showActive(form);
        form->Dti->SetDate(QDate(2026, 3, 1));
        form->Empresa.codigo->SetText("1");
    }
    ~RelatorioComissao() override
    {
        delete form.data();
        kv::MostraGerenciadorImpressao = nullptr;
        kv::ExecutaRelatorioJasperHook = nullptr;
    }
    std::string linha(TQuery &q, std::initializer_list<const char *> campos)
    {
        QStringList r;
        for (const char *c : campos)
            r << q.FieldByName(QString::fromLatin1(c))->DisplayText();
        return r.join('|').toStdString();
    }
};

TEST_F(RelatorioComissao, SummaryAndDetailCountCommissionReturnsWithPenaltyAndVouchers)
{
    form->bbSelecionarClick(nullptr);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->tsComissao);
    TQuery &r = form->QRCA;
    ASSERT_EQ(r.RecordCount(), 2);
    const std::initializer_list<const char *> colunas = {"fat_rca_fan", "vl_fat",  "perc_com_fat",      "vl_com_fat",
                                                         "vl_dc",       "perc_com_dc", "vl_com_dc", "fat_penalidade_dc",
                                                         "vl_vale",     "vl_com_pag"};
    r.First();
    // The return loses commission plus penalty (5 % of 200.00); the voucher
    // subtracts.
    EXPECT_EQ(linha(r, colunas), "ANA (Cód: 10)|1.000,00|3,00|30,00|200,00|5,00|10,00|2|5,00|15,00");
    r.Next();
    // Only a return: nothing sold, 0 %, a negative amount to pay.
    EXPECT_EQ(linha(r, colunas), "BRUNO (Cód: 11)|0,00|0,00|0,00|100,00|3,00|3,00|2||-3,00");
    // The totals count the return commission without the penalty.
    EXPECT_EQ(r.FieldByName("t_vl_com_dc")->AsDecimal().toString().toStdString(), "7");
    EXPECT_EQ(r.FieldByName("t_vl_com_pag")->AsDecimal().toString().toStdString(), "23");
    EXPECT_EQ(r.FieldByName("t_perc_com_fat")->AsDecimal().toString().toStdString(), "3");

    // The detail of the current representative: one row per invoice and
    // operation, the return on its return columns (its rate without the
    // penalty, its commission with it).
    r.First();
    TQuery &d = form->QNF;
    std::vector<std::string> detalhe;
    for (d.First(); !d.Eof(); d.Next())
        detalhe.push_back(linha(d, {"fat_nf_num", "qt_itens", "natureza", "vl", "perc_com", "vl_com"}));
    EXPECT_EQ(detalhe, (std::vector<std::string>{"1|2|VE-1|1.000,00|3,00|30,00", "2|1|DC-2|200,00|3,00|10,00"}));
    r.Next();
    EXPECT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(d.FieldByName("fat_nf_num")->AsString(), "5");
}

// A return of 21.50 at 1 % plus a penalty of 2 loses 0.645: a half,
// which goes to the even cent as everywhere else (0.64, not 0.65), in the
// summary, in what is left to pay and in the detail.
TEST_F(RelatorioComissao, TheReturnCommissionRoundsHalvesToEven)
{
    tdb.exec("update nfi set nfivl = 21.50 where nfinfcod = 3005");
    form->bbSelecionarClick(nullptr);
    TQuery &r = form->QRCA;
    ASSERT_TRUE(r.Locate("fat_rca_cod", 11));
    EXPECT_EQ(r.FieldByName("vl_com_dc")->AsDecimal().toString().toStdString(), "0.64");
    EXPECT_EQ(r.FieldByName("vl_com_pag")->AsDecimal().toString().toStdString(), "-0.64");
    ASSERT_EQ(form->QNF.RecordCount(), 1);
    EXPECT_EQ(form->QNF.FieldByName("vl_com")->AsDecimal().toString().toStdString(), "0.64");
}

TEST_F(RelatorioComissao, TheSupervisorNarrowsTheSummaryAndNoCompanyMeansAll)
{
    form->Supervisor.codigo->SetText("41");
    form->bbSelecionarClick(nullptr);
    ASSERT_EQ(form->QRCA.RecordCount(), 1);
    EXPECT_EQ(form->QRCA.FieldByName("fat_rca_cod")->AsInteger(), 11);

    form->Supervisor.codigo->SetText("");
    form->Empresa.codigo->SetText("");
    form->bbSelecionarClick(nullptr);
    form->QRCA.First();
    EXPECT_EQ(form->QRCA.FieldByName("vl_fat")->AsDecimal().toString().toStdString(), "1900") << "company 2's sale counts too";
}

TEST_F(RelatorioComissao, PrintsHandTheirParameters)
{
    form->bbSelecionarClick(nullptr);
    QString relatorio, parametros;
    kv::MostraGerenciadorImpressao = [&](const QString &r, const QString &p) {
        relatorio = r;
        parametros = p;
    };
    form->bbImprimirClick(nullptr);
    EXPECT_EQ(relatorio, "RELATORIO_COMISSAO_VENDEDOR");
    EXPECT_EQ(parametros, "P_DTDE=01/03/2026&P_DTATE=31/03/2026&P_EMP=1&P_SUP=0&P_USU=9");

    // A print manager without layouts aborts silently.
    kv::MostraGerenciadorImpressao = [](const QString &, const QString &) { Abort(); };
    EXPECT_TRUE(respondendo({"OK"}, [&] { form->bbImprimirClick(nullptr); }).isEmpty());

    QString formato;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &) {
        relatorio = r;
        parametros = p;
        formato = f;
    };
    form->RGFormato->SetItemIndex(1);
    form->bbImprimirDetClick(nullptr);
    EXPECT_EQ(relatorio, "th_comissao_vendedor_doc");
    EXPECT_EQ(formato, "PDF");
    EXPECT_EQ(parametros, " P_USU=9 P_DTDE=2026-03-01 P_DTATE=2026-03-31 P_EMP=1 P_RCA=10");
}

} // namespace
