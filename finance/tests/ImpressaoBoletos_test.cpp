// Bank slips printed bank by bank: the port receives the set-up codes
// before each bank's slips, "<Arquivo>" gathers every bank in one
// "Boleto.txt" opened once (also after a failure), and the loading checks
// and an empty selection refuse with their messages.

#include "finance/receivables/ImpressaoBoletos.h"
#include "finance/receivables/TFormImprBol.h"
#include "finance/receivables/TFormImprDP.h"
#include "finance/receivables/TFormImprPromissoria.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/TRegistroWindows.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/ImpressaoRave.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty array, so a missing output file compares like an
// empty one.
QByteArray Le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Invoice 11 of loading 700 to customer 50, sold by representative 60, with
// instalments 1 (boleto of bank 1, 100.00), 2 (boleto of bank 104, 200.00),
// 3 (cash) and 4 (cancelled, 'X'); loadings 701 deleted and 702 dispatched.
// The desktop is a folder of the test's, port "LPT1" a file in it, and the
// slip routine writes one line per slip it is handed.
struct Boletos : ::testing::Test, kv::test::BancoReceber {
    QTemporaryDir config, desktop, registro;
    // Member initialisers run before the constructor body, so this captures the value before it is
    // overwritten.
    QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    QList<QUrl> abertos;
    // The printer choice returns the first entry as its port; an empty list counts as no choice
    // made.
    QStringList portas{QStringLiteral("LPT1")};
    // form is built before the constructor body runs, so it exists before the hooks and the
    // environment are set, and is shown only at the end of it.
    TFormImprBol form;

    Boletos()
    {
        // A user-dirs.dirs in the new XDG config folder points the desktop at the test's folder,
        // where the printouts and the port file land.
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DESKTOP_DIR=\"" + desktop.path().toUtf8() + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        kv::definirPastaRegistro(registro.path());
        // Port LPT1 is mapped to the file lpt1.prn on that desktop, so port output can be read
        // back.
        TRegistroWindows().GravarTexto(QStringLiteral("PortasImpressora"),
                                       QStringLiteral("LPT1=arquivo:") + desktop.filePath(QStringLiteral("lpt1.prn")));
        // Opening an address only records it, so tests can count how often a file would be opened.
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
        kv::MostraEscolhaImpressora = [this](const QString &) {
            kv::EscolhaImpressora e;
            e.porta = portas.value(0);
            e.escolhida = !e.porta.isEmpty();
            return e;
        };
        // Stands in for the slip layout: one line per row marked "X" whose tcban is the bank asked
        // for.
        kv::ImprimeBoletosBancoMarcadosHook = [](kv::SaidaImpressao &saida, TDataSet *ds, const QString &marca,
                                                 int banco) {
            for (ds->First(); !ds->Eof(); ds->Next())
                if (ds->FieldByName(marca)->AsString() == QLatin1String("X")
                    && ds->FieldByName(QStringLiteral("tcban"))->AsInteger() == banco)
                    saida.ImprimeLinha(QStringLiteral("BANCO %1 %2 %3").arg(banco).arg(
                        ds->FieldByName(QStringLiteral("documento"))->AsString(),
                        ds->FieldByName(QStringLiteral("apelido"))->AsString()));
        };
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        // Charge types 2 (bank 1) and 4 (bank 104) are slips, type 1 is cash; loading 700 is
        // invoiced, 701 deleted, 702 dispatched.
        tdb.exec("update tc set tcban = 1 where tccod = 2;"
                 "insert into tc (tccod, tcdes, tctdoc, tcban) values (4, 'BOLETO CAIXA', 'BO', 104);"
                 "insert into par (parcod, pardes, parfan) values (60, 'VENDEDOR', 'VEND');"
                 "insert into rca (rcaparcod) values (60);"
                 "insert into cli (cliparcod, climuncodcob, cliruacob) values (50, 3550308, 'RUA A');"
                 "insert into car (carcod, carempparcod, carsta) values (700, 10, 'FT'), (701, 10, 'EX'), "
                 "(702, 10, 'AT');"
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfpvcarcod, nfrcaparcod) "
                 "values (1, 10, 50, 11, '1', 'FT', 700, 60);"
                 "insert into cpr (cprcod, cprempparcod, cprparcod, cprdocnum, cprdocserie, cprdlan) values "
                 "(80, 10, 50, 11, '1', '2026-03-01');"
                 "insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, "
                 "cprpgsta) values (80, 10, 1, '2026-04-01', 100, 2, 'A'), (80, 10, 2, '2026-05-01', 200, 4, 'A'), "
                 "(80, 10, 3, '2026-06-01', 50, 1, 'A'), (80, 10, 4, '2026-07-01', 70, 2, 'X')");
        form.Show();
    }
    // Hooks and paths are reset here because they are process-wide and would reach the next test.
    ~Boletos() override
    {
        kv::ImprimeBoletosBancoMarcadosHook = {};
        kv::MostraEscolhaImpressora = {};
        kv::AbreEnderecoHook = {};
        kv::definirPastaRegistro(QString());
        // qgetenv gives an empty array both when the variable was unset and when it was empty;
        // either case ends unset.
        if (configAntes.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configAntes);
    }
    // respondendo answers the messages in turn with respostas and returns their texts; the default
    // covers one prompt per bank.
    QStringList imprime(std::initializer_list<const char *> respostas = {"OK", "OK"})
    {
        return respondendo(respostas, [&] { form.tbImprimirClick(nullptr); });
    }
};

TEST_F(Boletos, APortReceivesTheSetUpCodesBeforeEachBanksSlips)
{
    form.EditCar->SetText(QStringLiteral("700"));
    form.Selecionar();
    // Instalments 3 (cash) and 4 (cancelled) stay out, leaving one slip per bank.
    EXPECT_EQ(form.QBol.RecordCount(), 2);
    EXPECT_EQ(form.StatusBar1->Panels(0)->Text(), "Qtde: 2");
    // One prompt per bank, bank 1 before bank 104, each naming that bank's charge type.
    EXPECT_EQ(imprime(), (QStringList{"Coloque o Layout do \"BOLETO BANCO\" na impressora e clique \"OK\"",
                                      "Coloque o Layout do \"BOLETO CAIXA\" na impressora e clique \"OK\""}));
    // The explicit length 15 keeps the embedded zero byte, which the plain C-string constructor
    // would stop at.
    const QByteArray cfg("\x1bx\x00\x1b!\x01\x1b\x0f\x1b\x30\x1b\x43\x20\x1bO", 15);
    // The set-up codes precede each bank's slip; lines end in CR LF.
    EXPECT_EQ(Le(desktop.filePath(QStringLiteral("lpt1.prn"))),
              cfg + "BANCO 1 11-1/1 VEND\r\n" + cfg + "BANCO 104 11-1/2 VEND\r\n");
    EXPECT_TRUE(abertos.isEmpty());
    // The loading field is enabled again once printing ends.
    EXPECT_TRUE(form.EditCar->Enabled());
}

TEST_F(Boletos, TheFileHoldsEveryBankAndOpensOnceAlsoWhenPrintingFails)
{
    portas = {kv::DestinoArquivo};
    form.Selecionar();
    // The second slip unmarked: bank 104 prints nothing but is still asked for.
    ASSERT_TRUE(form.QBol.Locate(QStringLiteral("cprpgcod"), 2));
    form.DBGrid1DblClick(nullptr);
    // Bank 104 is still prompted for although it has nothing marked.
    EXPECT_EQ(imprime().size(), 2);
    const QString boleto = desktop.filePath(QStringLiteral("Boleto.txt"));
    // The file gets no set-up codes, only slip lines.
    EXPECT_EQ(Le(boleto), "BANCO 1 11-1/1 VEND\r\n");
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].toLocalFile(), boleto);

    // A second double click marks instalment 2 again.
    form.DBGrid1DblClick(nullptr);
    // The wrapper keeps the original routine for bank 1 and fails only on bank 104.
    auto rotina = kv::ImprimeBoletosBancoMarcadosHook;
    kv::ImprimeBoletosBancoMarcadosHook = [&](kv::SaidaImpressao &s, TDataSet *ds, const QString &m, int banco) {
        if (banco == 104)
            throw Exception(QStringLiteral("layout sem configuração"));
        rotina(s, ds, m, banco);
    };
    abertos.clear();
    EXPECT_THROW(imprime(), Exception);
    // The file still holds one line: bank 1's slip is written again, not appended, before bank 104
    // fails.
    EXPECT_EQ(Le(boleto), "BANCO 1 11-1/1 VEND\r\n");
    // The file is opened once even though the run ended in an exception.
    EXPECT_EQ(abertos.size(), 1);
    EXPECT_TRUE(form.EditCar->Enabled());
}

TEST_F(Boletos, LoadingChecksAndAnEmptySelectionRefuse)
{
    const struct {
        const char *carregamento;
        const char *mensagem;
    } casos[] = {
        {"701", "Este carregamento foi excluído."},
        {"702", "Este carregamento já foi expedido!"},
        {"999", "Não existem parcelas a serem impressas!"},
    };
    for (const auto &c : casos) {
        form.EditCar->SetText(QString::fromLatin1(c.carregamento));
        form.Selecionar();
        // Each refusal comes as one message answered with a single OK.
        EXPECT_EQ(imprime({"OK"}), QStringList{QString::fromUtf8(c.mensagem)}) << c.carregamento;
    }
    // No refused selection reaches the port.
    EXPECT_FALSE(QFile::exists(desktop.filePath(QStringLiteral("lpt1.prn"))));
}

TEST_F(Boletos, SettledInvoicesListTheirBoletoDocumentsAndTheListPrints)
{
    // Document 91 is open and 92 is in status EX; only 91 must list as settled.
    Documento(91, "LA", 2, "100");
    Documento(92, "EX", 2, "100");
    tdb.exec("update doc set doc_notafiscal = '11'");
    // Item 1 switches the list to settled invoices, whose boleto documents list in place of title
    // instalments.
    form.RGEfetivada->SetItemIndex(1);
    form.Selecionar();
    ASSERT_EQ(form.QBol.RecordCount(), 1);
    EXPECT_EQ(form.QBol.FieldByName(QStringLiteral("cprpgcprcod"))->AsInteger(), 91);
    EXPECT_EQ(form.QBol.FieldByName(QStringLiteral("cprpgcod"))->AsInteger(), 1);
    kv::test::ImpressaoRave impressao;
    form.tbListagemClick(nullptr);
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "ListBol.RAV");
    // Faltam returns the expected texts the report lacks, so an empty list means all were printed.
    EXPECT_EQ(impressao.Faltam({"Listagem de Boletos", "CLIENTE CINQUENTA", "100,00"}), QStringList{});
}

} // namespace

// Trade bills over the same fixture: title 80 (instalments of boleto types
// and cash) and title 81 with a trade-bill instalment of 300.00 and a cheque.
struct Duplicatas : Boletos {
    TFormImprDP dp;
    QStringList impressas;

    Duplicatas()
    {
        // Title 81 holds a trade bill of 300 and a cheque of 10; nfvc 650 is the value the layout
        // prints.
        tdb.exec("update cpr set cprtipo = 'CRC', cprnfcod = 1;"
                 "update nf set nfvc = 650;"
                 "insert into tc (tccod, tcdes, tctdoc) values (6, 'DUPLICATA', 'DP'), (7, 'CHEQUE', 'CH');"
                 "insert into cpr (cprcod, cprempparcod, cprparcod, cprdocnum, cprdocserie, cprdlan, cprtipo, "
                 "cprnfcod) values (81, 10, 50, 11, '1', '2026-03-01', 'CRC', 1);"
                 "insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, "
                 "cprpgsta) values (81, 10, 1, '2026-04-10', 300, 6, 'A'), (81, 10, 2, '2026-04-20', 10, 7, 'A')");
        // Stands in for the trade-bill layout: one line per marked row, with the layout type,
        // document and invoice value.
        kv::ImprimeDuplicatasMarcadasHook = [this](kv::SaidaImpressao &saida, const QString &, TDataSet *ds,
                                                   const QString &marca, int tipo) {
            for (ds->First(); !ds->Eof(); ds->Next())
                if (ds->FieldByName(marca)->AsString() == QLatin1String("X"))
                    saida.ImprimeLinha(QStringLiteral("DP%1 %2 %3").arg(tipo).arg(
                        ds->FieldByName(QStringLiteral("documento"))->AsString(),
                        ds->FieldByName(QStringLiteral("nfvc"))->AsString()));
        };
        dp.Show();
        dp.RGSituacao->SetItemIndex(1);
        dp.CheckQualquerData->SetChecked(true);
        dp.CheckCrescente->SetChecked(true);
        dp.RGOrdenar->SetItemIndex(1);
    }
    ~Duplicatas() override { kv::ImprimeDuplicatasMarcadasHook = {}; }
    // Selects again with the current filters and lists each row's document in list order.
    QString documentos()
    {
        dp.Selecionar();
        QStringList r;
        for (dp.QDP.First(); !dp.QDP.Eof(); dp.QDP.Next())
            r << dp.QDP.FieldByName(QStringLiteral("documento"))->AsString();
        return r.join(u',');
    }
};

TEST_F(Duplicatas, ChequesNeverListAndTheTradeBillFilterKeepsOnlyTradeBills)
{
    // Only title 81's trade bill passes the trade-bill filter.
    EXPECT_EQ(documentos(), "11-1/1");
    dp.CheckApenasDP->SetChecked(false);
    // Without it, title 80's instalments 1 to 3 join; the cheque and the cancelled instalment
    // still stay out.
    EXPECT_EQ(documentos(), "11-1/1,11-1/1,11-1/2,11-1/3");
    dp.EditCli->SetText(QStringLiteral("51"));
    // Customer 51 has no titles, so nothing lists.
    EXPECT_EQ(documentos(), "");
}

TEST_F(Duplicatas, ATextLayoutIsRememberedAndTheInkjetReportIsNot)
{
    portas = {kv::DestinoArquivo};
    documentos();
    // Layout 2 is a text layout: its output goes to Duplicata.txt and its index is stored for the
    // company.
    dp.cbLayout->SetItemIndex(2);
    respondendo({}, [&] { dp.tbImprimirClick(nullptr); });
    EXPECT_EQ(Le(desktop.filePath(QStringLiteral("Duplicata.txt"))), "DP2 11-1/1 650\r\n");
    EXPECT_EQ(abertos.size(), 1);
    EXPECT_EQ(noBanco("select conflayduplicata from conf where confempparcod = 10"), "2");
    // Printing marked rows must not leave the list filtered.
    EXPECT_FALSE(dp.QDP.Filtered());

    kv::test::ImpressaoRave impressao;
    // Layout 4 prints through the report instead, and the stored layout stays 2.
    dp.cbLayout->SetItemIndex(4);
    dp.tbImprimirClick(nullptr);
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "Duplicata.RAV");
    EXPECT_EQ(impressao.impressoes[0].valores.value(0), "EMPRESA DEZ");
    EXPECT_EQ(impressao.Faltam({"CLIENTE CINQUENTA", "300,00"}), QStringList{});
    EXPECT_EQ(noBanco("select conflayduplicata from conf where confempparcod = 10"), "2");

    // Nothing marked prints nothing.
    dp.DBGrid1DblClick(nullptr);
    // The double click unmarked the only row, so nothing prints, nothing is opened and the stored
    // layout stays 2.
    dp.cbLayout->SetItemIndex(0);
    abertos.clear();
    dp.tbImprimirClick(nullptr);
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_EQ(noBanco("select conflayduplicata from conf where confempparcod = 10"), "2");
}

// Promissory notes over the same fixture: title 80's open instalments 1 to
// 3, and documents 93 (invoice label "ABC") and 94 (invoice 9).
struct Promissorias : Boletos {
    TFormImprPromissoria np;
    QStringList relatorios;

    Promissorias()
    {
        // Title 80 is given debtor 50 and representative 60 so its open instalments list as
        // promissory notes.
        tdb.exec("insert into loc (loccod, locdes) values (1, 'CENTRO') on conflict do nothing;"
                 "update cli set cliloccod = 1 where cliparcod = 50;"
                 "update cpr set cprtipo = 'CRC', cprdevparcod = 50, cprrcaparcod = 60, cpr_notafiscal = '11', "
                 "cprnfcod = 1");
        Documento(93, "LA", 2, "75");
        Documento(94, "LA", 2, "25");
        // Document 93 gets a label that is not a number; 94 gets '9'.
        tdb.exec("update doc set docrcaparcod = 60, doc_notafiscal = case doccod when 93 then 'ABC' else '9' end");
        // The report hook records the report name followed by its parameters.
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &, const QString &) {
            relatorios << r + p;
        };
        // Stands in for the note layout: one line per marked row, with layout type, code and
        // invoice number.
        kv::ImprimeNotasPromissoriasMarcadasHook = [](kv::SaidaImpressao &saida, const QString &, TDataSet *ds,
                                                      const QString &marca, int tipo) {
            for (ds->First(); !ds->Eof(); ds->Next())
                if (ds->FieldByName(marca)->AsString() == QLatin1String("X"))
                    saida.ImprimeLinha(QStringLiteral("NP%1 %2 %3").arg(tipo).arg(
                        ds->FieldByName(QStringLiteral("codigo"))->AsString(),
                        ds->FieldByName(QStringLiteral("nfnum"))->AsString()));
        };
        np.Show();
        np.CheckQualquerData->SetChecked(true);
    }
    ~Promissorias() override
    {
        kv::ExecutaRelatorioJasperHook = {};
        kv::ImprimeNotasPromissoriasMarcadasHook = {};
    }
    // Locates the row whose column holds the value and toggles its mark; a failed locate ends only
    // this helper.
    void marca(const char *coluna, int valor)
    {
        ASSERT_TRUE(np.QDoc.Locate(QString::fromLatin1(coluna), valor));
        np.DBGrid1DblClick(nullptr);
    }
};

TEST_F(Promissorias, TwoInstalmentsOfOneTitleHandTheReportThatTitleTwice)
{
    np.RGSituacao->SetItemIndex(1);
    np.Selecionar();
    // The three open instalments of title 80 list; the cancelled one does not.
    ASSERT_EQ(np.QDoc.RecordCount(), 3);
    np.cbLayout->SetItemIndex(1);
    EXPECT_EQ(respondendo({"OK"}, [&] { np.tbImprimirClick(nullptr); }),
              QStringList{"Não existe nada a ser impresso."});
    // Marking instalments 1 and 3 of title 80 hands the report 0 followed by 80 once per marked
    // instalment.
    marca("parcela", 1);
    marca("parcela", 3);
    np.tbImprimirClick(nullptr);
    EXPECT_EQ(relatorios, QStringList{"th_promissoria P_USU=101 P_CODIGO=0,80,80"});
    EXPECT_FALSE(np.QDoc.Filtered());
}

TEST_F(Promissorias, DocumentsOrderByNumberWithoutFailingOnALabelAndPrintToTheFile)
{
    portas = {kv::DestinoArquivo};
    np.Selecionar();
    QStringList ordem;
    for (np.QDoc.First(); !np.QDoc.Eof(); np.QDoc.Next())
        ordem << np.QDoc.FieldByName(QStringLiteral("documento"))->AsString();
    // 94 with number 9 comes before 93 with label ABC, and the label does not stop the ordering.
    EXPECT_EQ(ordem, (QStringList{"9", "ABC"}));
    marca("codigo", 93);
    np.cbLayout->SetItemIndex(0);
    np.tbImprimirClick(nullptr);
    // Layout 0 writes to Promissoria.txt: type 0, code 93, label ABC.
    EXPECT_EQ(Le(desktop.filePath(QStringLiteral("Promissoria.txt"))), "NP0 93 ABC\r\n");
    EXPECT_EQ(abertos.size(), 1);
}

namespace {

// The marks of a print list, in list order ("X" or " ").
QString Marcas(TDataSet &lista)
{
    QString r;
    for (lista.First(); !lista.Eof(); lista.Next())
        r += lista.FieldByName(QStringLiteral("chk"))->AsString().leftJustified(1);
    return r;
}

// The column of the grid showing the field.
TColumn *Coluna(TDBGrid *grade, const char *campo)
{
    for (int i = 0; i < grade->ColumnCount(); ++i)
        if (grade->Columns(i)->FieldName() == QLatin1String(campo))
            return grade->Columns(i);
    // nullptr when no column of the grid shows the field.
    return nullptr;
}

// A title searched with the text typed into "Busca de Documentos"; the
// message shown when nothing starts with it.
QStringList BuscaNoTitulo(TDBGrid *grade, TColumn *coluna, const char *texto, bool acha)
{
    kv::ModalScript script;
    // The search dialog is answered with the text and accepted.
    script.answer(kv::ModalAnswer::with<QInputDialog>([=](QInputDialog &d) {
        d.setTextValue(QString::fromLatin1(texto));
        d.accept();
    }));
    // A search that finds nothing shows a message, which is closed with OK.
    if (!acha)
        script.press("&OK");
    grade->OnTitleClick(coluna);
    // Only the second line of the last message is returned.
    return acha ? QStringList() : QStringList{script.last().text.section(u'\n', 1)};
}

// Both print lists: the mark column's title marks every row, then unmarks
// them (the first click undoes how the list came); another title finds the
// first row starting with the typed text or says "Documento não
// encontrado.".
struct TituloLista {
    // veio is the marks as the list came; clicado the marks after one click on the mark column.
    const char *veio, *clicado; // the marks as listed, after one click
    // coluna is the column searched, acha a text that finds a row, campo and linha the field and
    // value that row must show, falta a text that finds nothing.
    const char *coluna, *acha, *campo, *linha, *falta;
};

void ConfereTitulos(TDBGrid *grade, TDataSet &lista, const TituloLista &c)
{
    TColumn *marca = Coluna(grade, "chk");
    ASSERT_TRUE(marca);
    EXPECT_EQ(Marcas(lista), c.veio);
    // Two clicks must return the list to how it came.
    grade->OnTitleClick(marca);
    EXPECT_EQ(Marcas(lista), c.clicado);
    grade->OnTitleClick(marca);
    EXPECT_EQ(Marcas(lista), c.veio);
    // The search starts from the first row.
    lista.First();
    EXPECT_EQ(BuscaNoTitulo(grade, Coluna(grade, c.coluna), c.acha, true), QStringList());
    EXPECT_EQ(lista.FieldByName(QString::fromLatin1(c.campo))->AsString(), c.linha);
    EXPECT_EQ(BuscaNoTitulo(grade, Coluna(grade, c.coluna), c.falta, false),
              QStringList{QStringLiteral("Documento não encontrado.")});
}

} // namespace

TEST_F(Promissorias, TheMarkTitleMarksEveryRowAndAnotherTitleSearchesItsColumn)
{
    // Documents 94 (invoice label "9") and 93 ("ABC"), unmarked.
    np.Selecionar();
    // The rows come unmarked; "ab" in the invoice column finds document 93's label ABC, and "7"
    // finds nothing.
    ConfereTitulos(np.DBGrid1, np.QDoc, {"  ", "XX", "nfnum", "ab", "codigo", "93", "7"});
}

TEST_F(Duplicatas, TheMarkTitleUnmarksAndMarksEveryRowAndAnotherTitleSearchesItsColumn)
{
    dp.CheckApenasDP->SetChecked(false);
    ASSERT_EQ(documentos(), "11-1/1,11-1/1,11-1/2,11-1/3");
    // The rows come marked, so one click unmarks all four; "11-1/3" finds the last row and "99"
    // finds nothing.
    ConfereTitulos(dp.DBGrid1, dp.QDP, {"XXXX", "    ", "documento", "11-1/3", "documento", "11-1/3", "99"});
}
