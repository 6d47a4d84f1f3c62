// The bank-statement reconciliation: the statement lines offered around the
// competence date, the hand-over lines as they come, choosing a line and
// its candidates, and "&Conciliar" refusing in order before it writes the
// marked movements against the line once.

#include "finance/cash/TFormExtOFX.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises the bank-statement reconciliation screen on register 2 of the test database. The
// fixture stores movements and statement lines. abre builds a fresh form from pipe-separated
// hand-over lines, a movement type, competence date 22/03/2026, register 2 and a fixed workstation
// clock, then shows it. Every other helper needs abre first: linhas reads each record's displayed
// text, escolhe and alterna double-click a statement line or a movement, totais joins the three
// total labels, and concilia presses bbImprimir, answering each message with OK.
struct TelaExtratoOfx : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFormExtOFX> form;

    TelaExtratoOfx()
    {
        // Register 2 (a bank account, closed up to 20/03): 60,00 and 40,00
        // out and 30,00 in on 22/03; 25,00 out reconciled on 20/03.
        Movimento(700, 2, "BP", 2, "60", "2026-03-22");
        Movimento(701, 2, "BP", 2, "40", "2026-03-22");
        Movimento(702, 2, "BR", 1, "30", "2026-03-22");
        Movimento(703, 2, "BP", 2, "25", "2026-03-20");
        // Edges of the 20/03 to 24/03 window: 9204 falls a minute before it, and 9203 at 10:00 on
        // 24/03 is left out while 9202 at midnight is kept; 9206 is the only credit and 9207 sits
        // on register 1.
        tdb.exec("update cxmv set cxmvcheckdt = '2026-03-20 12:00' where cxmvcod = 703;"
                 "insert into cxmvofx (cxmvofxcod, cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, "
                 "cxmvofxtrnamt, cxmvofxchecknum, cxmvofxmemo) values "
                 "(9201, 10, 2, '2026-03-20 00:00', 'D', 100, '881', E'PAGAMENTO\\t\\x01BOLETO'), "
                 "(9202, 10, 2, '2026-03-24 00:00', 'D', 70, '882', 'TARIFA'), "
                 "(9203, 10, 2, '2026-03-24 10:00', 'D', 80, '883', 'DEPOIS DA JANELA'), "
                 "(9204, 10, 2, '2026-03-19 23:59', 'D', 90, '884', 'ANTES DA JANELA'), "
                 "(9205, 10, 2, '2026-03-20 00:00', 'D', 9000, '', 'Saldo Total da conta'), "
                 "(9206, 10, 2, '2026-03-21 00:00', 'C', 30, '886', 'CREDITO'), "
                 "(9207, 10, 1, '2026-03-22 00:00', 'D', 60, '887', 'OUTRA CONTA')");
    }

    void abre(const QStringList &linhas, const char *tipo = "DEBITO")
    {
        // Each call replaces the previous form; the fields are set before showing because the
        // assertions right after abre expect the lists already loaded from them.
        form = std::make_unique<TFormExtOFX>();
        form->Selecionados = linhas;
        form->EditTipo->SetText(QString::fromLatin1(tipo));
        form->EditDtComp->SetText("22/03/2026");
        form->EditCxcod->SetText("2");
        // This fixed instant, not the server's clock, is what a successful reconciliation writes
        // into cxmvcheckdt.
        form->RelogioEstacao = [] { return QDateTime(QDate(2026, 3, 24), QTime(8, 15, 30)); };
        kv::test::showActive(form.get());
    }
    void abrePadrao()
    {
        // Fields are movement, company, value, type, register, ISO date and description; the first
        // description carries an apostrophe, the second is empty.
        abre({"700|10|60,00|DEBITO|2|2026-03-22|ANA O'HARA", "701|10|40,00|DEBITO|2|2026-03-22|"});
    }
    static QStringList linhas(TDataSet &ds, std::initializer_list<const char *> campos)
    {
        QStringList r;
        for (int i = 1; i <= ds.RecordCount(); ++i) {
            QStringList valores;
            for (const char *c : campos)
                valores << ds.DisplayTextAt(i, ds.FieldByName(QString::fromLatin1(c)));
            r << valores.join('|');
        }
        return r;
    }
    void escolhe(int linha)
    {
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(form->QCxmvOfxDet.Locate("cxmvofxcod", linha));
        form->DBGrid2->OnDblClick(form->DBGrid2);
    }
    void alterna(int movimento)
    {
        ASSERT_TRUE(form->QSelectedCxmv.Locate("cxmvcod", movimento));
        form->DBGridSelectedCxmv->OnDblClick(form->DBGridSelectedCxmv);
    }
    QString totais() const
    {
        return form->lbTotalTitles->Caption() + " / " + form->lbTotalOfx->Caption() + " / " +
               form->lbDifference->Caption();
    }
    QStringList concilia() { return respondendo({"&OK"}, [&] { form->bbImprimir->Click(); }); }
};

TEST_F(TelaExtratoOfx, OffersTheAccountsLinesOfTheMovementsKindFromTwoDaysBeforeToTwoDaysAfter)
{
    abrePadrao();
    // The 20/03 summary adds 9201 and 9205, 100 + 9000 = 9.100,00, less the 25,00 of movement 703
    // already reconciled that day, leaving 9.075,00.
    EXPECT_EQ(linhas(form->QCxmvOfx, {"cxmvofxdtposted", "cxmvofxtrntype", "cxmvofxtrnamt", "conciliado", "restante"}),
              (QStringList{"20/03/2026|D|9.100,00|25,00|9.075,00", "24/03/2026|D|70,00|0,00|70,00"}));
    // The first day's detail: the balance line is left out, the
    // description cleaned.
    EXPECT_EQ(linhas(form->QCxmvOfxDet, {"cxmvofxcod", "cxmvofxtrnamt", "cxmvofxmemo"}),
              QStringList{"9201|100,00|PAGAMENTO BOLETO"});
    // A reconciled amount is green, a positive remainder navy, a zero remainder black.
    EXPECT_EQ(TFormExtOFX::CorResumo("conciliado", kv::Decimal(25)), clGreen);
    EXPECT_EQ(TFormExtOFX::CorResumo("restante", kv::Decimal(70)), clNavy);
    EXPECT_EQ(TFormExtOFX::CorResumo("restante", kv::Decimal()), clBlack);

    abre({"702|10|30,00|CREDITO|2|2026-03-22|"}, "CREDITO");
    EXPECT_EQ(linhas(form->QCxmvOfx, {"cxmvofxdtposted", "cxmvofxtrntype", "cxmvofxtrnamt"}),
              QStringList{"21/03/2026|C|30,00"});
}

TEST_F(TelaExtratoOfx, HandOverLinesLoadMarkedShortOnesLeftOutBadDatesAsTheEmptyDate)
{
    abre({"700|10|60,00|DEBITO|2|2026-03-22|ANA O'HARA", "701|10|40,5|DEBITO|2|2026-02-31|", "curta|linha",
          "702|10|30,00|DEBITO|2|22/03/2026|PARTE|DOIS"});
    // 40,5 shows as 40,50; the impossible 2026-02-31 and the non-ISO 22/03/2026 both become the
    // empty date; the two-field line is dropped and 702's extra field stays in its description.
    // The count of four follows the lines handed over, and the difference is 0,00 − 130,50.
    EXPECT_EQ(linhas(form->QSelectedCxmv, {"check", "cxmvcod", "dtcomp", "valor", "tipo", "descricao"}),
              (QStringList{"X|700|22/03/2026|60,00|D|ANA O'HARA", "X|701|30/12/1899|40,50|D|",
                           "X|702|30/12/1899|30,00|D|PARTE|DOIS"}));
    EXPECT_EQ(form->DBGridSelectedCxmv->Columns(0)->Title()->Caption(), "X");
    EXPECT_EQ(form->EditParDes->Text(), "4 títulos selecionados");
    EXPECT_EQ(totais(), "Total títulos: R$ 130,50 / Total OFX: R$ 0,00 / Diferença: R$ -130,50");

    // Only a valid yyyy-mm-dd date is read: an unpadded month, month 13, year 0000 and 29/02 of a
    // non-leap year all give the empty date.
    const struct {
        const char *texto;
        QDate data;
    } datas[] = {{"2026-03-22", QDate(2026, 3, 22)}, {"2026-3-22", QDate(1899, 12, 30)},
                 {"2026-13-01", QDate(1899, 12, 30)}, {"0000-01-01", QDate(1899, 12, 30)},
                 {"2024-02-29", QDate(2024, 2, 29)}, {"2025-02-29", QDate(1899, 12, 30)}};
    for (const auto &d : datas)
        EXPECT_EQ(TFormExtOFX::LerDataISO(QString::fromLatin1(d.texto)), d.data) << d.texto;

    abre({});
    EXPECT_FALSE(form->QSelectedCxmv.Active());
    EXPECT_EQ(form->DBGridSelectedCxmv->Columns(0)->Title()->Caption(), " ");
}

TEST_F(TelaExtratoOfx, TheChosenLineIsEachMarkedMovementsCandidateUntilChosenAgain)
{
    abrePadrao();
    escolhe(9201);
    EXPECT_EQ(form->OfxSelecionado, 9201);
    EXPECT_EQ(linhas(form->QCxmvOfxDet, {"check", "cxmvofxcod"}), QStringList{"X|9201"});
    // Both movements take 9201, so titles total 60 + 40 = 100,00 against its 100,00.
    EXPECT_EQ(totais(), "Total títulos: R$ 100,00 / Total OFX: R$ 100,00 / Diferença: R$ 0,00");
    EXPECT_EQ(linhas(form->QSelectedCxmv, {"check", "ofxcod", "ofxcandidate"}),
              (QStringList{"X|9201|#9201 100,00", "X|9201|#9201 100,00"}));

    alterna(701);
    // Choosing the chosen line again drops it: only 700 stays marked, at 60,00 against nothing,
    // and loses its candidate.
    escolhe(9201);
    EXPECT_EQ(form->OfxSelecionado, 0);
    EXPECT_EQ(totais(), "Total títulos: R$ 60,00 / Total OFX: R$ 0,00 / Diferença: R$ -60,00");
    // The unmarked movement keeps what it had.
    EXPECT_EQ(linhas(form->QSelectedCxmv, {"check", "ofxcod", "ofxcandidate"}),
              (QStringList{"X|0|", " |9201|#9201 100,00"}));
    EXPECT_EQ(linhas(form->QCxmvOfxDet, {"check", "cxmvofxcod"}), QStringList{" |9201"});

    // The mark column's title unmarks every movement, then marks them.
    form->DBGridSelectedCxmv->OnTitleClick(form->DBGridSelectedCxmv->Columns(0));
    EXPECT_EQ(form->lbTotalTitles->Caption(), "Total títulos: R$ 0,00");
    form->DBGridSelectedCxmv->OnTitleClick(form->DBGridSelectedCxmv->Columns(0));
    EXPECT_EQ(form->lbTotalTitles->Caption(), "Total títulos: R$ 100,00");
}

TEST_F(TelaExtratoOfx, ReconcilingRefusesInOrderThenWritesTheMarkedMovementsOnce)
{
    // Refusals come in this order: nothing handed over, nothing marked, no line chosen, titles
    // above the line's value, a closed day; only then does it write.
    abre({});
    EXPECT_EQ(concilia(), QStringList{"Nenhum título selecionado para conciliação."});

    abre({"700|10|60,00|DEBITO|2|2026-03-22|", "701|10|40,00|DEBITO|2|2026-03-22|",
          "702|10|30,00|DEBITO|2|2026-03-22|"});
    form->DBGridSelectedCxmv->OnTitleClick(form->DBGridSelectedCxmv->Columns(0));
    EXPECT_EQ(concilia(), QStringList{"Selecione pelo menos um título no grid de títulos."});
    form->DBGridSelectedCxmv->OnTitleClick(form->DBGridSelectedCxmv->Columns(0));
    EXPECT_EQ(concilia(),
              QStringList{"Selecione um lançamento OFX no extrato detalhado (duplo clique no \"Detalhado\")."});
    form->QCxmvOfx.Last();
    escolhe(9202);
    // All three marked total 130,00 against 9202's 70,00.
    EXPECT_EQ(concilia(), QStringList{"O valor dos títulos selecionados não pode ser maior que o valor do OFX "
                                      "selecionado."});
    // Left with 700 alone, 60,00 fits within either line.
    alterna(701);
    alterna(702);
    // 20/03 is closed on the account.
    form->QCxmvOfx.First();
    escolhe(9201);
    EXPECT_EQ(concilia(), QStringList{"Data de Conciliação não permitida. Caixa fechado."});
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcheckdt is not null"), "1");
    EXPECT_FALSE(form->Conciliou);

    form->QCxmvOfx.Last();
    escolhe(9202);
    EXPECT_EQ(concilia(), QStringList{"1 título(s) conciliado(s) com sucesso."});
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || ' ' || to_char(cxmvcheckdt, 'DD/MM HH24:MI:SS') || ' ' || "
                      "cxmvcheckusuparcod || ' ' || cxmvcxmvofxcod || ' ' || to_char(cxmv_d_conc, 'DD/MM'), ', ' "
                      "order by cxmvcod) from cxmv where cxmvcheckdt > '2026-03-21'"),
              "700 24/03 08:15:30 101 9202 24/03");
    EXPECT_TRUE(form->Conciliou);
    EXPECT_EQ(form->TotalDebitos, kv::Decimal(60));
    EXPECT_EQ(form->TotalCreditos, kv::Decimal());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(linhas(form->QSelectedCxmv, {"check"}), (QStringList{" ", " ", " "}));
}

} // namespace
