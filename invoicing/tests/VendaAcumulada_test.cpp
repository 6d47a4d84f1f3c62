// The accumulated sales per day on a fixture of three days: one with sales,
// bonus, orders served and cut, and movements of operations of status 'C'
// that never count; one whose only movement is a customer return; one whose
// only movement is a cancelled sale. A period without movement is empty.

#include "invoicing/screens/TFormVenAcumulada.h"

#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Company 10: 2024-05-02 a sale of 100 (cost 2.50 a unit of 24 units) under
// 211, a sale of 70 under 213 (status 'C'), a bonus of 15 under 231 ('BO'),
// orders of 211 served 40 of 50 (invoiced) and 10 of 10 (in separation), an
// order of 213; 2024-05-03 a customer return of 25; 2024-05-04 a cancelled
// sale of 30; 2024-05-05 a sale of company 11; 2024-05-03 also a bonus of 12,
// so that the day without sales has two kinds of figure. Status 'C' operations of the
// bonus, return and cancelled kinds add what must not be counted either.
const char *const kMovimento = R"(
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id) values
  (231, 'BONIFICACAO', 'S', 'BO', 'NF', 'G', 'A', 1, 7), (232, 'BONIFICACAO C', 'S', 'BO', 'NF', 'C', 'A', 1, 7),
  (240, 'DEVOLUCAO', 'E', 'DC', 'NF', 'GC', 'A', 1, 7), (241, 'DEVOLUCAO C', 'E', 'DC', 'NF', 'C', 'A', 1, 7);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi) values
  (1, 10, 50, 1, '1', 'FT', 211, '2024-05-02'), (2, 10, 50, 2, '1', 'FT', 213, '2024-05-02'),
  (3, 10, 50, 3, '1', 'FT', 231, '2024-05-02'), (4, 10, 50, 4, '1', 'FT', 232, '2024-05-02'),
  (5, 10, 50, 5, '1', 'FT', 240, '2024-05-03'), (6, 10, 50, 6, '1', 'FT', 241, '2024-05-03'),
  (7, 10, 50, 7, '1', 'EX', 211, '2024-05-04'), (8, 10, 50, 8, '1', 'EX', 213, '2024-05-04'),
  (9, 11, 50, 9, '1', 'FT', 211, '2024-05-05'), (10, 10, 50, 10, '1', 'FT', 231, '2024-05-03');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl, nficre, nfiuvemult) values
  (1, 1, 101, 2, 100, 2.5, 12), (2, 1, 101, 1, 70, 1, 12), (3, 1, 101, 1, 15, 1, 12), (4, 1, 101, 1, 9, 1, 12),
  (5, 1, 101, 1, 25, 1, 12), (6, 1, 101, 1, 9, 1, 12), (7, 1, 101, 1, 30, 1, 12), (8, 1, 101, 1, 9, 1, 12),
  (9, 1, 101, 1, 50, 1, 12), (10, 1, 101, 1, 12, 1, 12);
)";

struct VendaAcumuladaTela : ::testing::Test, kv::test::BancoFaturamento {
    VendaAcumuladaTela() : kv::test::BancoFaturamento(QString::fromLatin1(kMovimento))
    {
        // Orders of 2024-05-02: one invoiced (served 8 of 10 boxes at 5),
        // one in separation (2 of 2 at 5), one of the status 'C' operation.
        kv::test::Pedido(tdb, 700, 50, 211, "FT");
        kv::test::Item(tdb, 700, 1, 101, "8", "5");
        kv::test::Pedido(tdb, 701, 50, 211, "MP");
        kv::test::Item(tdb, 701, 1, 101, "2", "5");
        kv::test::Pedido(tdb, 702, 50, 213, "MP");
        kv::test::Item(tdb, 702, 1, 101, "3", "5");
        tdb.exec("update pvi set pviqtde = 10 where pvipvcod = 700");
        FormVenAcumulada = new TFormVenAcumulada();
        kv::test::showActive(FormVenAcumulada);
    }
    ~VendaAcumuladaTela() override { delete FormVenAcumulada; }

    // The rows of the period, one a day in the order of the days: the day, then served, not invoiced,
    // invoiced, cost, profit, bonus, cancelled, returned and cut ("-" for
    // empty).
    QStringList dias(const QDate &de, const QDate &ate)
    {
        TFormVenAcumulada *f = FormVenAcumulada;
        f->Dti->SetDate(de);
        f->Dtf->SetDate(ate);
        f->ToolButton3Click(nullptr);
        QStringList linhas;
        for (f->QueryPai.First(); !f->QueryPai.Eof(); f->QueryPai.Next()) {
            QStringList campos{f->QueryPai.FieldByName("demi")->AsString()};
            for (const char *c : {"atendido", "nao_faturado", "faturado", "custo", "lucro", "bonificado", "cancelado",
                                  "devolvido", "corte"}) {
                const TField *campo = f->QueryPai.FieldByName(QString::fromLatin1(c));
                campos << (campo->IsNull() ? QStringLiteral("-") : QString::number(campo->AsFloat()));
            }
            linhas << campos.join(u' ');
        }
        return linhas;
    }
};

TEST_F(VendaAcumuladaTela, EachDayGivesItsFiguresAndStatusCOperationsNeverCount)
{
    EXPECT_TRUE(FormVenAcumulada->Caption().endsWith(" - Entrada")) << FormVenAcumulada->Caption().toStdString();
    EXPECT_EQ(dias(QDate(2024, 5, 2), QDate(2024, 5, 5)),
              (QStringList{"02/05/2024 50 10 100 60 40 15 - - 10",
                           // A return and a bonus without sales: one row, nothing
                           // invoiced, profit 0, cost empty.
                           "03/05/2024 - - 0 - 0 12 - 25 -",
                           // A cancelled sale counts only as cancelled.
                           "04/05/2024 - - 0 - 0 - 30 - -"}));
    // The ends are whole days.
    EXPECT_EQ(dias(QDate(2024, 5, 3), QDate(2024, 5, 3)), QStringList{"03/05/2024 - - 0 - 0 12 - 25 -"});
    EXPECT_TRUE(dias(QDate(2024, 5, 6), QDate(2024, 5, 30)).isEmpty());
}

TEST_F(VendaAcumuladaTela, TheHelpIsTheInstallationsHelpFile)
{
    delete FormVenAcumulada;
    tdb.exec("update conf set confdirinst = '/opt/loja' where confempparcod = 10");
    FormVenAcumulada = new TFormVenAcumulada();
    EXPECT_EQ(Application().HelpFile(), "/opt/loja/kelvora/Kelvora.hlp");
}

} // namespace
