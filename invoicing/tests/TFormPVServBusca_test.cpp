// The search of service invoices: what each status box lists, the number
// filter, the typing search in the customer column (one descending order,
// whatever the program-wide flag says) and the chosen row loaded into the
// caller's query.

#include "invoicing/services/TFormPVServBusca.h"

#include "core/EstadoInterface.h"
#include "core/FormBusca.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <memory>

namespace {

// Company 10's service invoices of customers 50 ("ABACO CONSTRUCOES") and
// 51 ("BETA COMERCIO"): 900 open, 901 invoiced and authorised, 902 entry,
// 903 cancelled, 904 invoiced; 905 of another company.
class BuscaServico : public kv::test::SessaoTest
{
protected:
    // Each test starts with the column-typing flag and the remembered search column reset, because
    // both are shared by the whole program and one test's typing could otherwise change what the
    // next test lists.
    BuscaServico()
    {
        TFormPVServBusca::ColunaTexto = false;
        kv::UltimaColunaBusca = 0;
        tdb.exec(R"(
insert into mun (muncod, muncodibge, mundes, munufsigla) values (2, 3509502, 'Campinas', 'SP');
insert into loc (loccod, locdes) values (7, 'CENTRO');
insert into par (parcod, pardes, parfan) values (50, 'ABACO CONSTRUCOES', 'ABACO'), (51, 'BETA COMERCIO', 'BETA');
insert into cli (cliparcod, climuncodent, cliloccod) values (50, 2, 7), (51, 2, 7);
insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta) values
  (610, 1, 'PRESTACAO DE SERVICO', 'S', 'SE', 'SE', 'GC');
insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servvltotal, servnfnum,
  servcadhorario) values
  (900, 10, 'AA', 50, 610, 100, null, '2026-03-05 10:00'), (901, 10, 'FT', 51, 610, 200, 11, '2026-03-05 11:00'),
  (902, 10, 'SA', 50, 610, 300, 12, '2026-03-05 12:00'), (903, 10, 'EX', 50, 610, 400, null, '2026-03-05 13:00'),
  (904, 10, 'FT', 50, 610, 500, 13, '2026-03-05 14:00'), (905, 20, 'AA', 50, 610, 600, null, '2026-03-05 15:00');
insert into nfeserv (nfeservservcod, nfeservnfempparcod, nfeserv_infprot_nprot) values (901, 10, '135');
)");
        // The form is told to load the chosen row into servico, which selects one code through
        // parameter :0; the third test checks that double-clicking a row fills that parameter and
        // opens the query.
        tela = std::make_unique<TFormPVServBusca>();
        tela->QServ = &servico;
        servico.SetDatabase(&database);
        servico.SQL.SetText(QStringLiteral("select servcod from serv where servcod = :0"));
    }
    // OrdemDecrescente is set to true by the typing test, so it is put back here; otherwise it
    // would stay on for every later test.
    ~BuscaServico() override { OrdemDecrescente = false; }

    // The codes listed, in the list's order.
    QString listados() const
    {
        QStringList codigos;
        TQuery &q = tela->QueryLoc;
        // Rows are read by position from 1 to RecordCount, so the text follows the list's order.
        // For example, ticking only cbFT gives "904,901".
        for (int i = 1; i <= q.RecordCount(); ++i)
            codigos << q.ValueAt(i, q.FieldByName(QStringLiteral("servcod"))).toString();
        return codigos.join(u',');
    }
    void digita(int coluna, const QString &texto)
    {
        tela->DBGridB->SetSelectedIndex(coluna);
        for (QChar c : texto) {
            // The key handler gets a copy of the character, so whatever it does to the key leaves
            // texto as it was.
            QChar k = c;
            tela->DBGridBKeyPress(tela->DBGridB, k);
        }
    }

    TQuery servico;
    std::unique_ptr<TFormPVServBusca> tela;
};

TEST_F(BuscaServico, EachStatusBoxListsItsInvoicesAndTheNumberNarrows)
{
    struct Caso {
        bool aberto, faturado, entrada;
        const char *nota;
        const char *listados;
    };
    // These cases follow the seeded data: 'AA' gives 900, 'FT' gives 904 and 901, and 'SA' gives
    // 902. Invoice 903 ('EX') and invoice 905 (company 20) never appear. The number "13" keeps
    // only 904, since its servnfnum is 13.
    const Caso casos[] = {
        {true, false, false, "", "900"},         {false, true, false, "", "904,901"},
        {false, false, true, "", "902"},         {false, false, false, "", ""},
        {true, true, true, "", "904,902,901,900"}, {true, true, true, "13", "904"},
    };
    kv::test::showActive(tela.get());
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1%2%3 %4").arg(c.aberto).arg(c.faturado).arg(c.entrada).arg(c.nota).toStdString());
        tela->cbAP->SetChecked(c.aberto);
        tela->cbFT->SetChecked(c.faturado);
        tela->cbSA->SetChecked(c.entrada);
        tela->EditNota->SetText(QString::fromLatin1(c.nota));
        // The status boxes and the number are only applied when Selecionar runs the search.
        tela->Selecionar();
        EXPECT_EQ(listados(), QString::fromLatin1(c.listados));
    }
}

TEST_F(BuscaServico, TypingInTheCustomerColumnKeepsOneDescendingOrder)
{
    // The goods invoice screens may leave the program-wide flag on.
    OrdemDecrescente = true;
    tela->cbFT->SetChecked(true);
    tela->cbSA->SetChecked(true);
    kv::test::showActive(tela.get());
    // Column 3 is the customer column.
    digita(3, QStringLiteral("ab c"));
    // The typed text is upper-cased, the space becomes '%', and the whole is wrapped in '%'. So
    // "ab c" gives "%AB%C%". That pattern matches "ABACO CONSTRUCOES" and not "BETA COMERCIO".
    EXPECT_EQ(tela->QueryLoc.Params[0].AsString(), "%AB%C%");
    // One customer's invoices, in any order among themselves.
    QStringList codigos = listados().split(u',');
    codigos.sort();
    EXPECT_EQ(codigos.join(u','), "900,902,904");
    const QString sql = tela->QueryLoc.SQL.Text().toUpper();
    // The order has exactly one descending key, even though the program-wide flag was switched on
    // above.
    EXPECT_EQ(sql.count(QStringLiteral(" DESC")), 1) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("UPPER(CAST(PAR2.PARDES AS VARCHAR(254))) LIKE"))) << sql.toStdString();
}

TEST_F(BuscaServico, TheChosenInvoiceIsLoadedIntoTheCallersQuery)
{
    tela->cbFT->SetChecked(true);
    kv::test::showActive(tela.get());
    ASSERT_EQ(listados(), "904,901,900");
    // Next moves from 904 to the second row, 901, and the double-click then picks that row.
    tela->QueryLoc.Next();
    tela->DBGridBDblClick(tela->DBGridB);
    ASSERT_TRUE(servico.Active());
    EXPECT_EQ(servico.FieldByName(QStringLiteral("servcod"))->AsInteger(), 901);
}

} // namespace
