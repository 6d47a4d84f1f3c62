// The loading listings and the delivery list: the list's layout and page
// breaks drawn from a fixture without a database, then the screens against
// one: the selection of loadings by numbers and ranges, the delivery list as
// PDF, the listing of invoiced loadings not yet closed, the consolidated map's
// report call and the collection maps of a selection.

#include "core/FiltroValores.h"
#include "core/GanchosImpressao.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/RomaneioEntrega.h"
#include "logistics/loading/TelasRelCarregamento.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/report/CanvasRave.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests for the delivery list and the loading report screens. The first two tests draw in-memory
// invoices on a recording canvas, where each drawn item is logged as a line: "E x y font|text" for
// text, "L …" for rules and "P" for a page break. The tests then check the texts found at each x
// position. The fixture seeds a test database with eight loadings of company 1 and opens
// registered screens by class name, driving them through their edits and buttons. Hooks capture
// the report-runner and map-routine calls instead of running them. Nota fills in every other field
// with fixed values, including customer 100 plus the number and one "BO" instalment per amount,
// dated monthly from 1 April 2026.
kv::NotaRomaneio Nota(int carregamento, int localidade, int numero, std::vector<double> parcelas)
{
    kv::NotaRomaneio n;
    n.carregamento = carregamento;
    n.localidade = localidade;
    n.localidadeDes = QStringLiteral("LOC %1").arg(localidade);
    n.cliente = 100 + numero;
    n.clienteDes = QStringLiteral("CLIENTE %1").arg(numero);
    n.numero = numero;
    n.plano = QStringLiteral("30/60/90");
    n.rca = 60;
    n.rcaFantasia = QStringLiteral("VEND");
    for (size_t i = 0; i < parcelas.size(); ++i)
        n.parcelas.push_back({QStringLiteral("BO"), QDate(2026, 4, 1).addMonths(int(i)),
                              kv::Decimal::fromDouble(parcelas[i], 2)});
    return n;
}

QStringList Desenho(const std::vector<kv::NotaRomaneio> &notas)
{
    // A landscape page of 297 × 210 mm. The header callback ignores the loading code it receives,
    // so every loading gets the same date and driver, which the assertions then look for.
    kv::CanvasGravacao canvas(2.54, QSizeF(kv::Mm(297), kv::Mm(210)));
    kv::DesenhaRomaneio(canvas, notas, [](int) {
        return kv::CabecalhoRomaneio{QDate(2026, 3, 4), QStringLiteral("MOTORISTA OK")};
    });
    return canvas.Registro;
}

// The texts drawn at x (as "E 19.00 ..."), in order.
QStringList TextosEm(const QStringList &registro, const char *x)
{
    QStringList r;
    // The trailing space makes the x match exactly, so "1.00" cannot also pick up a line at
    // "1.005". section(u'|', 1) keeps everything after the first bar, so a text containing bars
    // stays whole.
    const QString prefixo = QStringLiteral("E %1 ").arg(QString::fromLatin1(x));
    for (const QString &l : registro)
        if (l.startsWith(prefixo))
            r << l.section(u'|', 1);
    return r;
}

TEST(RomaneioEntrega, InstalmentsOnTheirLinesAndTotalsCountingEachInvoiceOncePerLocalityAndLoading)
{
    // Loading 7: locality 10 with invoices 1 (three instalments) and 2, then
    // locality 11 with invoice 3; loading 8: invoice 4 without instalments.
    const QStringList r = Desenho({Nota(7, 10, 1, {10, 20, 30.5}), Nota(7, 10, 2, {5}), Nota(7, 11, 3, {1}),
                                   Nota(8, 10, 4, {})});
    // Column 19.00 holds each locality's "Valor" header, its instalments, the locality total and,
    // after the last locality of a loading, the loading total. Loading 7, locality 10: 10 + 20 +
    // 30.5 + 5 = 65,50. Locality 11 adds 1,00, so the loading totals 66,50. Loading 8 has no
    // instalments, so both of its totals are 0,00.
    EXPECT_EQ(TextosEm(r, "19.00"), (QStringList{"Valor", "10,00", "20,00", "30,50", "5,00", "65,50", "Valor", "1,00",
                                                 "1,00", "66,50", "Valor", "0,00", "0,00"}));
    // Column 13.00 lists invoice numbers, then "n nota(s)" per locality, then the loading's
    // invoice count. For loading 7 that is 2 + 1 = 3. Invoice 1 appears once even though it has
    // three instalment lines.
    EXPECT_EQ(TextosEm(r, "13.00"),
              (QStringList{"NF", "1", "2", "2 nota(s)", "NF", "3", "1 nota(s)", "3", "NF", "4", "1 nota(s)", "1"}));
    // The filter needs the colon, so "Total do Carregamento" lines are not counted. A single page
    // header means loading 8 did not start a new page.
    EXPECT_EQ(TextosEm(r, "1.00").filter(QStringLiteral("Carregamento: ")),
              (QStringList{"Carregamento: 0000007"}))
        << "a new loading continues on the same page with its locality header";
    EXPECT_TRUE(r.contains(QStringLiteral("E 1.00 1.00 Verdana 10 B|Romaneio de entrega")));
    EXPECT_TRUE(TextosEm(r, "10.00").contains(QStringLiteral("Data:   04/03/2026")));
    EXPECT_TRUE(TextosEm(r, "1.00").contains(QStringLiteral("Motorista: MOTORISTA OK")));
    // One loading total each for loadings 7 and 8.
    EXPECT_EQ(TextosEm(r, "1.00").filter(QStringLiteral("Total do Carregamento")).size(), 2);
}

TEST(RomaneioEntrega, NoTextReachesTwentyCentimetresAndEveryPageRepeatsItsHeaders)
{
    std::vector<kv::NotaRomaneio> notas;
    for (int i = 1; i <= 30; ++i)
        notas.push_back(Nota(7, 10, i, i % 5 == 0 ? std::vector<double>{1, 2, 3, 4} : std::vector<double>{1}));
    notas.push_back(Nota(9, 11, 99, {2}));
    const QStringList r = Desenho(notas);
    // The first page has no "P" marker before it, so counting starts at one.
    int paginas = 1;
    for (qsizetype i = 0; i < r.size(); ++i) {
        // The part before the first bar, split on spaces, gives the kind, x and y. Every text must
        // sit above 20 cm on the 21 cm page.
        const QStringList partes = r[i].section(u'|', 0, 0).split(u' ');
        if (partes[0] == QLatin1String("E"))
            EXPECT_LT(partes[2].toDouble(), 20.0) << r[i].toStdString();
        if (r[i] == QLatin1String("P")) {
            ++paginas;
            EXPECT_TRUE(r[i - 1].startsWith(QStringLiteral("L 1.00"))) << "a page closes with a rule";
            EXPECT_EQ(r[i + 1], QStringLiteral("E 1.00 1.00 Verdana 10 B|Romaneio de entrega"));
            // "000000" matches both padded codes, 0000007 and 0000009, so a break inside either
            // loading is accepted.
            EXPECT_TRUE(r[i + 2].contains(QStringLiteral("|Carregamento: 000000")));
            // After the header block, its rule and the locality header.
            const qsizetype localidade = r.indexOf(QRegularExpression(QStringLiteral(".*Verdana 12 B\\|1[01] - LOC.*")), i);
            // The locality header must come exactly seven lines after the break. The regex accepts
            // locality 10 or 11, depending on which loading the break fell in.
            EXPECT_EQ(localidade, i + 7) << r.mid(i, 9).join(u'\n').toStdString();
        }
    }
    EXPECT_GE(paginas, 2);
    // Every instalment printed once.
    EXPECT_EQ(TextosEm(r, "1.00").filter(QStringLiteral("Total do Carregamento")).size(), 2);
    const QStringList totais = TextosEm(r, "19.00");
    // 24 single instalments of 1 plus 6 invoices of 10 give 84,00, so no instalment was dropped or
    // doubled across pages.
    EXPECT_TRUE(totais.contains(QStringLiteral("84,00"))) << "24 x 1 + 6 x 10";
}

// Company 1's loadings 3, 4, 6, 12, 20, 21, 25 and 26, each with one invoice
// of customer 100 (its number the loading's code) and, on invoice 3, three
// boleto instalments.
struct TelasRelCarregamento : ::testing::Test, kv::test::BancoDeTela {
    TelasRelCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // Customer 100's phone is read back from the PDF, and type 1 is the "BO" payment type of
        // the instalments. Each loading gets 'MP' and 'FT' status rows, and one invoice whose code
        // and number equal the loading code. Receivable 70 backs invoice 3 with 100 + 100 + 50.25
        // = 250,25.
        tdb.exec("update par set parfone = '5133334444' where parcod = 100;"
                 "insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BO');"
                 "insert into car (carcod, carempparcod, carsta, carmotparcod, carcadhorario) select c, 1, 'FT', 30, "
                 "'2026-03-04 08:00' from unnest(array[3,4,6,12,20,21,25,26]) c;"
                 "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) select carcod, 1, s, "
                 "'2026-03-04 09:00' from car, unnest(array['MP','FT']) s;"
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfpvcarcod, "
                 "nfmotcod, nfrcaparcod) select carcod, 1, 100, carcod, '1', 'FT', 5, carcod, 30, 60 from car;"
                 "insert into cpr (cprcod, cprempparcod, cprparcod, cprdocnum, cprdocserie) values (70, 1, 100, 3, '1');"
                 "insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod) "
                 "values (70, 1, 1, '2026-04-01', 100, 1), (70, 1, 2, '2026-05-01', 100, 1), "
                 "(70, 1, 3, '2026-06-01', 50.25, 1)");
        // Lets MostraTela create the screens from their class names.
        kv::RegistraTelasCarregamento();
    }
    // Deleting the form globals makes each test open fresh screens. Nulling the hooks stops a
    // later test from calling lambdas that captured locals of a finished test.
    ~TelasRelCarregamento() override
    {
        delete FormRelFechCarga;
        delete FormImprMapaColeta;
        delete FormRelMapaSepConsolidado;
        delete FormRelPosicaoCarreg;
        delete FormLCar;
        kv::ExecutaRelatorioJasperHook = nullptr;
        kv::MapeiaCarregamentoHook = nullptr;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Opens the screen by class name and returns whatever the given global holds once the screen
    // is shown and active.
    template <typename T>
    T *abre(const char *tela, T *&global)
    {
        kv::MostraTela(QString::fromLatin1(tela));
        kv::test::showActive(global);
        return global;
    }
    // The loadings the delivery list of the selection prints.
    QStringList carregamentosRomaneio(const QString &texto)
    {
        // The text goes through the same range parser the screen uses. A bad text fails the
        // expectation and draws with whatever items it left.
        auto *form = abre("TFormRelFechCarga", FormRelFechCarga);
        QStringList itens;
        EXPECT_TRUE(ValidaFormulaFaixas(texto, itens));
        kv::CanvasGravacao canvas(2.54, QSizeF(kv::Mm(297), kv::Mm(210)));
        form->Desenha(itens, canvas);
        // The invoice numbers (each the loading's code) of the detail lines.
        QStringList r;
        // Detail lines are the 8-point normal texts at x 13.00 other than the "NF" header. Because
        // each invoice number equals its loading code, the result is the list of printed loadings.
        for (const QString &l : canvas.Registro)
            if (l.startsWith(QLatin1String("E 13.00")) && l.contains(QLatin1String("Verdana 8 N|"))
                && l.section(u'|', 1) != QLatin1String("NF"))
                r << l.section(u'|', 1);
        return r;
    }
};

TEST_F(TelasRelCarregamento, RangeTextsSelectExactlyTheirLoadings)
{
    const struct {
        const char *texto;
        QStringList notas;
    } casos[] = {
        {"?-4; 6; 12-20; 25-?", {"3", "6", "12", "20", "26"}},
        {"6", {"6"}},
        {"21-?", {"25", "26"}},
        {"?-6", {"3", "4"}},
        {"4 ;; 20--21", {"4", "20", "21"}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(carregamentosRomaneio(QString::fromLatin1(c.texto)), c.notas) << c.texto;
}

TEST_F(TelasRelCarregamento, APrintRefusesABadSelectionAndSaysWhenNothingIsFound)
{
    // Each refusal must leave the screen and its exit button enabled, so the user can correct the
    // text and try again.
    auto *form = abre("TFormRelFechCarga", FormRelFechCarga);
    const struct {
        const char *texto;
        const char *mensagem;
    } casos[] = {
        {"", "Informe a fórmula corretamente."},
        {"12-", "Sintaxe da fórmula incorreta."},
        {"1000-2000", "Não existe nada a ser impresso."},
    };
    for (const auto &c : casos) {
        form->EditCar->SetText(QString::fromUtf8(c.texto));
        EXPECT_EQ(kv::test::ClicaRespondendo(form->tbImprimir, {"&OK"}), QStringList{QString::fromUtf8(c.mensagem)})
            << c.texto;
        EXPECT_TRUE(form->isEnabled());
        EXPECT_TRUE(form->tbSair->Enabled());
    }
}

TEST_F(TelasRelCarregamento, TheDeliveryListAsPdfReadsThreeInstalmentsAndItsTotals)
{
    auto *form = abre("TFormRelFechCarga", FormRelFechCarga);
    QStringList itens;
    ASSERT_TRUE(ValidaFormulaFaixas(QStringLiteral("3"), itens));
    // The same drawing goes to the real canvas, is saved as a PDF and read back with pdftotext.
    // pdftotext must be on the PATH, and the wait allows it 30 seconds.
    kv::CanvasRave canvas(2.54, QSizeF(kv::Mm(297), kv::Mm(210)));
    ASSERT_TRUE(form->Desenha(itens, canvas));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("romaneio.pdf"));
    kv::SalvaPDF(canvas.Paginas(), arquivo, kv::InfoDocumento());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Carregamento: 0000003"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Data: +04/03/2026"))));
    EXPECT_TRUE(texto.contains(QStringLiteral("Motorista: MOTORISTA OK")));
    // "CENTRO" is locality 10's name from the base data, and the phone is the one set on customer
    // 100 above.
    EXPECT_TRUE(texto.contains(QStringLiteral("10 - CENTRO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("5133334444")));
    for (const char *linha : {"BO +01/04/2026 +100,00", "BO +01/05/2026 +100,00", "BO +01/06/2026 +50,25"})
        EXPECT_TRUE(texto.contains(QRegularExpression(QString::fromLatin1(linha)))) << linha;
    // The three instalments of invoice 3 add up to 250,25, both for the locality and for the
    // loading.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Total da Localidade : +1 nota\\(s\\) +250,25"))));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Total do Carregamento +1 +250,25"))));
}

TEST_F(TelasRelCarregamento, TheListingOffersInvoicedLoadingsNotYetClosed)
{
    // 4 was dispatched ('AT'), 6 settled ('EF' row), 12 never invoiced.
    tdb.exec("insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values "
             "(4, 1, 'AT', now()), (6, 1, 'EF', now());"
             "delete from cars where carscarcod = 12 and carscarsta = 'FT'");
    auto *form = abre("TFormImprMapaColeta", FormImprMapaColeta);
    // The script reads every row of the search dialog's grid and then cancels, so only the offered
    // codes are collected. They come back in the grid's own descending order.
    auto lista = [&] {
        QStringList codigos;
        kv::ModalScript script;
        script.answer(apoiobusca::olhaECancela([&](kv::FormBusca &f) {
            TDataSet *ds = f.DBGridB->DataSource()->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                codigos << ds->FieldByName(QStringLiteral("carcod"))->AsString();
        }));
        form->bbLCar->Click();
        return codigos.join(u',');
    };
    // Loading 4 is offered and 6 is not, and 12 is gone because its 'FT' row was removed.
    EXPECT_EQ(lista(), "26,25,21,20,4,3");
    tdb.exec("update conf set confportaria = 'S'");
    // With confportaria set to 'S', the list offers 6 instead of 4.
    EXPECT_EQ(lista(), "26,25,21,20,6,3");

    kv::ModalScript script;
    script.answer(apoiobusca::escolhe(QStringLiteral("carcod"), 20));
    // The chosen code is appended after the text already typed rather than replacing it.
    form->EditCar->SetText(QStringLiteral("3; "));
    form->bbLCar->Click();
    EXPECT_EQ(form->EditCar->Text(), "3; 20");
}

TEST_F(TelasRelCarregamento, TheCollectionMapsOfASelectionReachTheMapRoutineAsTheirCodes)
{
    auto *form = abre("TFormImprMapaColeta", FormImprMapaColeta);
    QStringList chamadas;
    // The hook stands in for the map routine. It also checks that the exit button is disabled
    // while the maps run.
    kv::MapeiaCarregamentoHook = [&](const QString &car, const QString &pedidos) {
        EXPECT_FALSE(form->tbSair->Enabled());
        chamadas << car + u'|' + pedidos;
    };
    form->EditCar->SetText(QStringLiteral("?-4; 20-?"));
    EXPECT_EQ(kv::test::ClicaRespondendo(form->tbImprimir), QStringList());
    // "?-4" yields only 3 and "20-?" yields 21, 25 and 26. The whole selection arrives as one call
    // of comma-joined codes with empty order text.
    EXPECT_EQ(chamadas, QStringList{"3,21,25,26|"}) << "open ends are strict";
    EXPECT_TRUE(form->tbSair->Enabled());
    for (const auto &[texto, mensagem] : {std::pair{"", "Informe pelo menos um carregamento."},
                                          std::pair{"5-", "Sintaxe da fórmula incorreta."}}) {
        form->EditCar->SetText(QString::fromLatin1(texto));
        EXPECT_EQ(kv::test::ClicaRespondendo(form->tbImprimir, {"&OK"}), QStringList{QString::fromUtf8(mensagem)});
    }
    // Neither refused text reached the routine, and the print button is usable again.
    EXPECT_EQ(chamadas.size(), 1);
    EXPECT_TRUE(form->tbImprimir->Enabled());
}

TEST_F(TelasRelCarregamento, TheConsolidatedMapHandsTheMarkedLoadingsAfterAZero)
{
    QStringList relatorios;
    // Records the report name, the trimmed parameters and the format of each call instead of
    // running the report.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &) {
        relatorios << r + u'|' + p.trimmed() + u'|' + f;
    };
    auto *form = abre("TFormRelMapaSepConsolidado", FormRelMapaSepConsolidado);
    EXPECT_EQ(kv::test::ClicaRespondendo(form->bbImprimir, {"&OK"}),
              QStringList{QStringLiteral("Selecione ao menos um Carregamento.")});
    form->CheckQualquerData->SetChecked(true);
    form->EditEmp->SetText(QStringLiteral("1"));
    form->bbSelecionar->Click();
    // Listing the loadings alone does not mark any of them, so printing is still refused.
    ASSERT_EQ(form->QueryCar.RecordCount(), 8);
    EXPECT_EQ(kv::test::ClicaRespondendo(form->bbImprimir, {"&OK"}),
              QStringList{QStringLiteral("Selecione ao menos um Carregamento.")});
    for (int c : {6, 20}) {
        ASSERT_TRUE(form->QueryCar.Locate(QStringLiteral("carcod"), c));
        // Double-clicking a located row marks that loading.
        form->DbGridDblClick(form->DbGrid);
    }
    form->cbFormato->SetItemIndex(1);
    form->bbImprimir->Click();
    ASSERT_EQ(relatorios.size(), 1);
    // Format index 1 is "PDF". The marked codes follow a leading 0, in the order they were marked.
    EXPECT_TRUE(relatorios[0].startsWith(QStringLiteral("th_mapa_sep_consolidado|P_USU=3 P_CARCODS=0,6,20|PDF")))
        << relatorios[0].toStdString();
    // Dates outside the period list nothing.
    form->CheckQualquerData->SetChecked(false);
    form->DtDe->SetDate(QDate(2026, 3, 5));
    form->DtAte->SetDate(QDate(2026, 3, 6));
    form->bbSelecionar->Click();
    // Every loading was registered on 4 March, outside 5–6 March.
    EXPECT_EQ(form->QueryCar.RecordCount(), 0);
    form->DtAte->SetDate(QDate(2026, 3, 4));
    // DtAte is moved first, so the period is never inverted while it is being changed.
    form->DtDe->SetDate(QDate(2026, 3, 3));
    form->bbSelecionar->Click();
    EXPECT_EQ(form->QueryCar.RecordCount(), 8) << "a period of two days, its ends in order";
    // A company that is no code names the field and lists nothing new.
    form->EditEmp->SetText(QStringLiteral("1'"));
    EXPECT_EQ(kv::test::ClicaRespondendo(form->bbSelecionar, {"&OK"}),
              QStringList{QStringLiteral("Valor inválido para o campo \"Empresa\".")});
}

// The listing of a loading takes only the company's loadings that were
// mapped once and are neither deleted nor settled: any other code opens the
// list (offering the ones that qualify) and leaves the grids closed.
TEST_F(TelasRelCarregamento, TheLoadingListingRefusesLoadingsNotMappedDeletedSettledOrOfAnotherCompany)
{
    // 4 deleted, 6 settled, 12 never mapped, 21 of company 2; 3 qualifies
    // with two items of its invoice.
    tdb.exec("update car set carsta = 'EX' where carcod = 4; update car set carsta = 'EF' where carcod = 6;"
             "delete from cars where carscarcod = 12 and carscarsta = 'MP';"
             "update cars set carscarempparcod = 2 where carscarcod = 21;"
             "update nf set nfempparcod = 2 where nfcod = 21;"
             "update car set carempparcod = 2 where carcod = 21;"
             "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
             "nfippcod, nfiqtde, nfiuveun) values (3, 1, 1, 3, '1', 100, 1, 11, 4, 'CX'), "
             "(3, 2, 2, 3, '1', 100, 1, 11, 6, 'UN');"
             // Customer 101's only invoice on loading 3 was cancelled: he is
             // not listed (his items would show nothing).
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfpvcarcod) values "
             "(903, 1, 101, 903, '1', 'EX', 5, 3)");
    // The login name goes into the screen's caption in upper case.
    LoginUsuario = QStringLiteral("ana");
    auto *form = abre("TFormLCar", FormLCar);
    EXPECT_TRUE(form->Caption().endsWith(QStringLiteral(" - [ANA]"))) << form->Caption().toStdString();
    // Types a code and fires the edit's exit handler. It returns the codes the search dialog
    // offered, or an empty text when no dialog opened.
    auto sai = [&](const char *codigo) {
        QStringList oferecidos;
        kv::ModalScript script;
        script.answer(apoiobusca::olhaECancela([&](kv::FormBusca &f) {
            TDataSet *ds = f.DBGridB->DataSource()->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                oferecidos << ds->FieldByName(QStringLiteral("carcod"))->AsString();
        }));
        form->EditCarCod->SetText(QString::fromLatin1(codigo));
        form->EditCarCodExit(form->EditCarCod);
        return oferecidos.join(u',');
    };
    // Loading 3 is accepted without opening the list. Only customer 100 is listed, and its first
    // item shows quantity 4.
    EXPECT_EQ(sai("3"), "");
    ASSERT_TRUE(form->QueryCli.Active());
    EXPECT_EQ(form->QueryCli.RecordCount(), 1);
    EXPECT_EQ(form->QueryCli.FieldByName(QStringLiteral("cliparcod"))->AsInteger(), 100);
    ASSERT_EQ(form->QueryItens.RecordCount(), 2);
    EXPECT_EQ(form->QueryItens.FieldByName(QStringLiteral("nfiqtde"))->AsFloat(), 4);
    for (const char *recusado : {"4", "6", "12", "21", "999"}) {
        // Every refused code offers the same four loadings: 21 (company 2) and 4, 6 and 12 are
        // left out.
        EXPECT_EQ(sai(recusado), "26,25,20,3") << recusado;
        EXPECT_FALSE(form->QueryCli.Active()) << recusado;
        EXPECT_FALSE(form->QueryItens.Active()) << recusado;
    }
    // The login is global, so it is cleared for later tests.
    LoginUsuario.clear();
}

// The position report receives every filter as the runner's parameters: the
// dates as ISO text, the codes as typed (an empty one as "0"), "1" for each
// ticked status and "0" for the others, the order's index and the format.
TEST_F(TelasRelCarregamento, ThePositionReportHandsItsFiltersAsNamedParameters)
{
    QStringList relatorios;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &) {
        relatorios << r + u'|' + p.trimmed() + u'|' + f;
    };
    auto *form = abre("TFormRelPosicaoCarreg", FormRelPosicaoCarreg);
    form->DtDe->SetDate(QDate(2026, 3, 1));
    form->DtAte->SetDate(QDate(2026, 3, 31));
    // The first click carries the defaults: empty codes as 0, every status but EFET ticked, order
    // 0 and format index 0, which is "VIS".
    form->bbImprimir->Click();
    form->EditEmp->SetText(QStringLiteral("1"));
    form->EditMot->SetText(QStringLiteral("30"));
    form->CheckMT->SetChecked(false);
    form->CheckEfet->SetChecked(true);
    form->RGOrdenar->SetItemIndex(2);
    form->cbFormato->SetItemIndex(2);
    // The second click carries the typed company and driver, the MT status cleared, EFET ticked,
    // order 2 and format index 2, which is "XLS".
    form->bbImprimir->Click();
    EXPECT_EQ(relatorios,
              (QStringList{"th_posicao_carregamento|P_USU=3 P_DTDE=2026-03-01 P_DTATE=2026-03-31 P_EMP=0 P_MOT=0 "
                           "P_SIT_MT=1 P_SIT_MP=1 P_SIT_PEND=1 P_SIT_EFET=0 P_SIT_EX=1 P_CLASSIF=0|VIS",
                           "th_posicao_carregamento|P_USU=3 P_DTDE=2026-03-01 P_DTATE=2026-03-31 P_EMP=1 P_MOT=30 "
                           "P_SIT_MT=0 P_SIT_MP=1 P_SIT_PEND=1 P_SIT_EFET=1 P_SIT_EX=1 P_CLASSIF=2|XLS"}));
}

} // namespace
