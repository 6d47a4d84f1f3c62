// The letters of extended due dates: which entry invoices the period and the
// number selection list, the letters' text and pages (a golden file), the
// copies as whole passes and the checks that close the list.
#include "finance/receivables/CartaProrrogacao.h"
#include "finance/receivables/TFormECartaPr.h"

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioMesa.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Tests the screen that lists entry invoices with extended due dates and prints one letter per
// invoice. The fixture seeds partners, operations, invoices, titles and their instalments for
// company 1, and points LPT1 at a file whose bytes Conteudo reads back. abre opens the form on the
// window from 1 to 5 March 2026 and loads the list, and numeros reads the listed invoice numbers.
// The tests then change the option, the number list or the dates, reload, and check the listed
// numbers, the print button, the messages, the printed bytes against a golden file, and the
// letter-building functions on their own.
QString goldenCartas()
{
    return kv::test::sourceDir() + "/finance/tests/fixtures/cartas_prorrogacao.txt";
}

struct CartaPr : ::testing::Test, kv::test::BancoDeTela, kv::test::MesaDeTeste {
    // Conteudo gives "<missing>" for this file while nothing has been printed to it.
    QString porta = PortaEmArquivo(QStringLiteral("LPT1"));
    TFormECartaPr *form = nullptr;

    CartaPr()
    {
        CodigoEmpresa = 1;
        // Of the eight invoices only 3, 6, 15 and 50 fall in the window. Invoice 25 has zero
        // extension days, 30 uses the exit operation, 40 is entered on 6 March at midnight, and 26
        // belongs to company 2. Invoice 15, entered at the first moment, and invoice 6, entered at
        // the last second, show that both ends of the window count.
        tdb.exec(R"(
insert into par (parcod, pardes, parcnpjcpf) values
  (50, 'FORNECEDOR ALFA LTDA', '12345678000195'), (51, 'PRODUTOR BETA', '12345678909');
insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfnat, opnfsta, opnfesp, opnf_conta_id) values
  (1, 'COMPRA', 'CO', 'E', 'A', 'NF', 0), (2, 'VENDA', 'VE', 'S', 'A', 'NF', 0);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfdlan, nfdemi, nfdsai, nfqtdediasp) values
  (1, 1, 50, 3, '1', 1, '2026-03-02 08:00', '2026-02-20', '2026-02-21', 5),
  (2, 1, 51, 6, '2', 1, '2026-03-05 23:59:59', '2026-02-25', '2026-02-26', 10),
  (3, 1, 50, 15, '1', 1, '2026-03-01 00:00', '2026-02-27', '2026-02-28', 3),
  (4, 1, 50, 25, '1', 1, '2026-03-03', '2026-03-01', '2026-03-01', 0),
  (5, 1, 50, 30, '1', 2, '2026-03-03', '2026-03-01', '2026-03-01', 4),
  (6, 1, 50, 40, '1', 1, '2026-03-06 00:00', '2026-03-01', '2026-03-01', 4),
  (7, 2, 50, 26, '1', 1, '2026-03-03', '2026-03-01', '2026-03-01', 4),
  (8, 1, 51, 50, '1', 1, '2026-03-04', '2026-03-01', '2026-03-02', 7);
insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie) values
  (1, 100, 'CPF', 50, 3, '1'), (1, 101, 'CPF', 51, 6, '2'), (1, 102, 'CPF', 50, 15, '1'),
  (2, 103, 'CPF', 50, 3, '1');
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgsta, cprpgcodo) values
  (1, 100, 1, '2026-03-10', 500, 'D', null), (1, 100, 2, '2026-04-10', 500, 'D', null),
  (1, 100, 3, '2026-03-15', 500, 'A', 1), (1, 100, 4, '2026-04-15', 1234.5, 'A', 2),
  (1, 100, 5, '2026-05-15', 99, 'A', null),
  (1, 101, 1, '2026-03-10', 70, 'A', null),
  (2, 103, 1, '2026-03-10', 1, 'D', null), (2, 103, 2, '2026-03-20', 1, 'A', 1);
-- Invoice 15: 28 extended instalments, so that its letter needs 63 lines.
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgsta, cprpgcodo)
  select 1, 102, g, date '2026-03-01' + g, 10, 'D', null from generate_series(1, 28) g
  union all
  select 1, 102, 100 + g, date '2026-03-11' + g, 10 + g, 'A', g from generate_series(1, 28) g;
)");
    }
    // The printer-choice hook and the company code are reset, so no later test sees this fixture's
    // lambda or company 1.
    ~CartaPr() override
    {
        delete form;
        kv::MostraEscolhaImpressora = {};
        CodigoEmpresa = 0;
    }

    void abre()
    {
        form = new TFormECartaPr;
        form->DoCreate();
        form->Dinicio->SetDate(QDate(2026, 3, 1));
        form->Dfim->SetDate(QDate(2026, 3, 5));
        form->Recarrega();
    }
    QList<int> numeros()
    {
        QList<int> r;
        // After a failed check the query is closed, and it reads as an empty list.
        if (!form->QueryProrr.Active())
            return r;
        for (form->QueryProrr.First(); !form->QueryProrr.Eof(); form->QueryProrr.Next())
            r << form->QueryProrr.FieldByName("nfnum")->AsInteger();
        return r;
    }
    // The second choice with its list, not yet read.
    void lista(const QString &texto)
    {
        // Option 1 selects invoices by the number list; the text is only read on the next reload.
        form->RGImpr->SetItemIndex(1);
        form->Edit1->SetText(texto);
    }
};

TEST_F(CartaPr, ThePeriodAndTheNumberListPickTheIntendedInvoices)
{
    abre();
    // Entry invoices of this company with an extension, entered on the first
    // day from midnight to the last day at 23:59:59.
    EXPECT_EQ(numeros(), (QList<int>{3, 6, 15, 50}));
    EXPECT_TRUE(form->TBImprimir->Enabled());
    EXPECT_FALSE(form->Edit1->Enabled());

    // A range with "?" leaves out its own bound: "?-3" lists nothing, "?-4" lists 3 and "3-?"
    // starts at 6. Spaces around the dash are accepted.
    struct Caso {
        const char *lista;
        QList<int> esperado;
    } casos[] = {
        {"?-4; 6; 12-20; 45-?", {3, 6, 15, 50}},
        {"?-3", {}},
        {"?-4", {3}},
        {"3-?", {6, 15, 50}},
        {"12 - 20", {15}},
        {"6;50", {6, 50}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.lista);
        lista(QString::fromLatin1(c.lista));
        form->Recarrega();
        EXPECT_TRUE(form->Edit1->Enabled());
        EXPECT_EQ(numeros(), c.esperado);
        // Printing is enabled only when the list found invoices.
        EXPECT_EQ(form->TBImprimir->Enabled(), !c.esperado.isEmpty());
    }
    // "Todas as Cartas" chosen again lists everything.
    form->RGImpr->SetItemIndex(0);
    EXPECT_FALSE(form->Edit1->Enabled());
    EXPECT_EQ(numeros(), (QList<int>{3, 6, 15, 50}));
}

TEST_F(CartaPr, FailedChecksCloseTheListAndDisablePrinting)
{
    abre();
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QString mensagem;
    } casos[] = {
        {"datas invertidas", [this] { form->Dinicio->SetDate(QDate(2026, 3, 6)); },
         "A data final não pode ser anterior a data inicial."},
        {"lista vazia", [this] { lista("  "); }, "Informe o intervalo das notas."},
        {"lista com texto", [this] { lista("1) or (1=1"); }, "Sintaxe da fórmula incorreta."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from a valid list with printing enabled, so the closed list and the
        // disabled button can only come from that case's check.
        form->RGImpr->SetItemIndex(0);
        form->Dinicio->SetDate(QDate(2026, 3, 1));
        form->Recarrega();
        ASSERT_TRUE(form->TBImprimir->Enabled());
        kv::ModalScript script;
        script.press("&OK");
        c.prepara();
        form->Recarrega();
        ASSERT_FALSE(script.shown().empty());
        EXPECT_TRUE(script.shown().back().text.endsWith(c.mensagem)) << script.shown().back().text.toStdString();
        EXPECT_FALSE(form->QueryProrr.Active());
        EXPECT_FALSE(form->TBImprimir->Enabled());
    }
    // The number edit lets only the list's characters through.
    for (QChar k : {QChar('a'), QChar(')'), QChar('='), QChar('\'')}) {
        // The key is passed by reference: a rejected key comes back null, and an accepted one
        // comes back unchanged.
        form->Edit1KeyPress(form->Edit1, k);
        EXPECT_TRUE(k.isNull());
    }
    for (QChar k : {QChar('7'), QChar('-'), QChar(';'), QChar('?'), QChar(' '), QChar('\b')}) {
        const QChar antes = k;
        form->Edit1KeyPress(form->Edit1, k);
        EXPECT_EQ(k, antes);
    }
}

TEST_F(CartaPr, LettersMatchTheGoldenFileAndTwoCopiesAreTwoWholePasses)
{
    abre();
    int copias = 2;
    bool cancela = false;
    // The lambda captures by reference, so changing cancela or copias affects the next click; the
    // first field is true only when the choice is not cancelled.
    kv::MostraEscolhaImpressora = [&](const QString &) {
        return kv::EscolhaImpressora{!cancela, QStringLiteral("LPT1"), copias};
    };
    cancela = true;
    form->TBImprimir->Click();
    // A cancelled printer choice writes nothing to the port.
    EXPECT_EQ(Conteudo(porta), "<missing>");

    cancela = false;
    form->TBImprimir->Click();
    const QByteArray impresso = Conteudo(porta);
    // The length is given because the sequence holds a zero byte, which would otherwise end the
    // literal. It opens every pass, so counting it counts the passes.
    const QByteArray configuracao("\x1bx\x00\x1bM\x1b\x12\x1b\x32", 9);
    ASSERT_TRUE(impresso.startsWith(configuracao));
    // Two copies print the whole run twice rather than each letter twice, so the output is two
    // identical halves.
    const QByteArray passe = impresso.mid(0, impresso.size() / 2);
    EXPECT_EQ(impresso, passe + passe);
    EXPECT_EQ(impresso.count(configuracao), 2);

    // The letter's date is the server's day of the last reading.
    QByteArray esperado = Conteudo(goldenCartas());
    // The golden file holds a {data} placeholder that is replaced by the letter's date before
    // comparing.
    esperado.replace("{data}", form->DataCarta().toString("dd/MM/yyyy").toLatin1());
    EXPECT_EQ(passe.mid(configuracao.size()), esperado);

    // Positions the layout fixes: the date ends at column 95, the columns of
    // an instalment start at 0, 9, 16, 28, 40, 52, 64 and 80.
    const QList<QByteArray> linhas = passe.mid(configuracao.size()).split('\n');
    EXPECT_EQ(linhas[0].indexOf(form->DataCarta().toString("dd/MM/yyyy").toLatin1()), 85);
    EXPECT_EQ(linhas[0].size(), 95 + 1);  // and its CR
    // This is the first instalment of invoice 3's letter: number, series, emission, exit and entry
    // days, old due date, new due date and value.
    const QByteArray parcela = linhas[18];
    EXPECT_TRUE(parcela.startsWith("3        1      20/02/2026  21/02/2026  02/03/2026  10/03/2026  15/03/2026      500,00"))
        << parcela.toStdString();
    // Four letters, each ending in a form feed; invoice 15's letter breaks
    // after its 62nd line.
    EXPECT_EQ(passe.count('\x0c'), 5);
    const qsizetype inicio15 = passe.indexOf("\r\n15       1");
    // Its letter begins after the form feed that comes before its instalment row. The first page
    // ends 62 lines, and the second holds only the closing rule of underscores.
    const QByteArray carta15 = passe.mid(passe.lastIndexOf('\x0c', inicio15) + 1);
    const QList<QByteArray> paginas = carta15.split('\x0c');
    EXPECT_EQ(paginas[0].count("\r\n"), 62);
    EXPECT_EQ(paginas[1], "________________________________________________\r\n");
}

TEST_F(CartaPr, LetterLinesWithoutReplacedInstalmentsAndTheCpfForm)
{
    const QStringList carta =
        kv::LinhasCartaProrrogacao(QDateTime(QDate(2026, 3, 9), QTime(10, 0)), "PRODUTOR BETA", "12345678909", {});
    // With no instalments the letter has 35 lines: its heading row stays and the row after it is
    // left empty.
    EXPECT_EQ(carta.size(), 35);
    // An eleven-digit number is printed in the 000.000.000-00 pattern, even after the "CNPJ"
    // label.
    EXPECT_EQ(carta[5], "CNPJ: 123.456.789-09");
    EXPECT_EQ(carta[17].left(9), "NR.NF.   ");
    EXPECT_TRUE(carta[18].isEmpty());
    // Invoice 6's only instalment, on title 101, is open but keeps no replaced instalment, so none
    // is listed.
    EXPECT_EQ(kv::ParcelasProrrogadas(6, "2", 51, 1).size(), 0);
    // Only the open instalments that keep a replaced one of the same title.
    const QList<kv::ParcelaProrrogada> p = kv::ParcelasProrrogadas(3, "1", 50, 1);
    // Invoice 3 maps to title 100: instalments 3 and 4 keep replaced ones, while 5 keeps none.
    // Title 103 is left out because it belongs to company 2.
    ASSERT_EQ(p.size(), 2);
    // The second entry is instalment 4. Its old due date comes from instalment 2, which it
    // replaced, and 1234.5 is formatted as "1.234,50".
    EXPECT_EQ(p[1].vencimentoAnterior, QDate(2026, 4, 10));
    EXPECT_EQ(p[1].vencimentoNovo, QDate(2026, 4, 15));
    EXPECT_EQ(p[1].valor.format(u"#,##0.00"), "1.234,50");
}

} // namespace
