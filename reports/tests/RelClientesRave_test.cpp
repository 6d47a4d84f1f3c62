// The report screens that print through report files over their own
// queries: each one's routine key and classic menu item; what it hands over
// (the file, the parameters and their values, the rows each data connection
// yields, read back from the printed PDF); a file that reads a connection
// the screen does not give; the sales-by-customer exports named after the
// filters; and the customer-references export, byte for byte.
#include "reports/RegistroRelatorios.h"
#include "reports/TFrmRelCliCompPro.h"
#include "reports/TFrmRelCliQtdeAnimais.h"
#include "reports/TFrmRelNFI.h"
#include "reports/TFrmRelPrecMedio.h"
#include "reports/TFrmRelRefCli.h"
#include "reports/tests/ApoioRelatorios.h"

#include "core/ArquivoRave.h"
#include "core/ExportaDados.h"
#include "core/Sessao.h"
#include "core/TFormExportaArq.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/report/Pintura.h"
#include "platform/report/RelatorioArquivo.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AbrirRotina.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Customers 30 (120 head of cattle, representative 40), 31 (none) and 32
// (not recorded); rice (product 1, a main and an alternative supplier) and
// beans (product 2). Sales invoices of company 1:
//   nf 100/1  30  10 Mar 2025  rice 10 less 2 bonus (80,00), beans 5 (20,00)
//   nf 101/1  30  20 Mar 2025  rice 5 (50,00)
//   nf  99/1  30  11 Mar 2025  rice 100 (1.000,00), deleted
//   nf 102/1  31  15 Mar 2025  beans 3 (30,00)
//   nf 102/2  31  16 Mar 2025  rice 1 (10,00): the same number in another series
//   nf 104/1  32  02 Apr 2025  rice 4 (40,00)
//   nf 106/1  30  12 Mar 2025  beans 7 (70,00), a return, not a sale
void criaClientes(const kv::test::TestDatabase &tdb)
{
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(1));
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'GOIANIA', 'GO'), (2, 'CAMPINAS', 'SP')");
    tdb.exec("insert into rota (rotacod, rotades) values (1, 'ROTA NORTE')");
    tdb.exec("insert into loc (loccod, locdes, locrotacod) values (1, 'CENTRO', 1)");
    tdb.exec("insert into ra (racod, rades) values (1, 'AGROPECUARIA')");
    // Customer 30 is registered in CAMPINAS (SP) but delivers in GOIANIA (GO); 31 and 32 are the
    // reverse. The references filters rely on this: state and delivery municipality test the
    // delivery address, registered municipality the registration.
    tdb.exec("insert into par (parcod, pardes, parfan, parfone, parmuncod, parcnpjcpf, parsit) values "
             "(30, 'AGRO SILVA', 'SILVA', '6232221111', 2, '12345678000190', 'A'), "
             "(31, 'BETA LTDA', 'BETA', '1933334444', 1, '52998224725', 'A'), "
             "(32, 'GAMA E FILHOS', 'GAMA', null, 1, null, 'A'), (40, 'VENDEDOR QUARENTA', null, null, 1, null, 'A'), "
             "(50, 'FORN PRINCIPAL', null, null, 1, null, 'A'), (51, 'FORN ALTERNATIVO', null, null, 1, null, 'A')");
    // Herd sizes 120, 0 and null: an "equal to 0" filter must take 31 and leave out 32, whose
    // number is not recorded; only 30 has representative 40.
    tdb.exec("insert into cli (cliparcod, cliruaent, cliducomp, clibaient, clicepent, climuncodent, cliloccod, "
             "cliracod, clilim, clibloq, clipz, clircaparcod, cli_cabecas_gado) values "
             "(30, 'RUA A', '2026-03-05', 'CENTRO', '74000000', 1, 1, 1, 1500.5, 'N', 30, 40, 120), "
             "(31, 'RUA B', null, 'VILA', '13000000', 2, 1, 1, null, 'N', 0, null, 0), "
             "(32, 'RUA C', null, null, null, 2, 1, 1, null, 'N', 0, null, null)");
    // Seven commercial references, REF 1 to REF 7, all for customer 30; only REF 1 has a
    // customer-since date and a largest purchase. The report and the export are expected to carry
    // five of them.
    tdb.exec("insert into clir (clircliparcod, clircod, clirtipo, clircontato, clirfone, clir_cli_desde, "
             "clir_maior_compra) select 30, g, 'C', 'REF ' || g, '620000000' || g, "
             "case when g = 1 then date '2020-01-15' end, case when g = 1 then 250.5 end "
             "from generate_series(1, 7) g");
    tdb.exec("insert into ban (bancod, bandes) values (1, 'BANCO UM'), (2, 'BANCO DOIS')");
    // Three bank references for customer 30 at bank 1 + g % 2: g = 1 gives BANCO DOIS, g = 2 BANCO
    // UM, g = 3 BANCO DOIS again; two are expected, GERENTE 1 and GERENTE 2.
    tdb.exec("insert into cliban (clibanid, clibancliparcod, clibanbancod, clibanag, clibancc, clibanfone, "
             "clibancontato) select g, 30, 1 + g % 2, '000' || g, '1234' || g, '623333000' || g, 'GERENTE ' || g "
             "from generate_series(1, 3) g");
    tdb.exec("insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO')");
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'TIO')");
    tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod) values (1, 'ARROZ', 1, 1), (2, 'FEIJAO', 2, 1)");
    tdb.exec("insert into est (estprocod, estempparcod, estdispven) values (1, 1, 'S'), (2, 1, 'S')");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvecom) values "
             "(101, 1, 'P', 'SACO 1KG', 1, 'S'), (201, 2, 'P', 'PCT', 1, 'S')");
    // Rice has an 'A' supplier 51 and a 'P' supplier 50, the 'A' row inserted first; the reports
    // are expected to name FORN PRINCIPAL, the 'P' one.
    tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo) values (1, 1, 51, 'A'), "
             "(1, 1, 50, 'P')");
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfnat, opnfsta, opnfesp, opnf_conta_id) values "
             "(1, 'VENDA', 'VE', 'S', 'GC', 'NF', 0), (2, 'DEVOLUCAO', 'DV', 'E', 'GC', 'NF', 0)");
    // Invoice 205 has status 'EX' and 206 uses operation 2, an incoming return; 202 and 203 share
    // number 102 in series 1 and 2; 204 falls in April.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi, nfvc) values "
             "(200, 1, 30, 100, '1', 'NO', 1, '2025-03-10', 100), (201, 1, 30, 101, '1', 'NO', 1, '2025-03-20', 50), "
             "(205, 1, 30, 99, '1', 'EX', 1, '2025-03-11', 0), (202, 1, 31, 102, '1', 'NO', 1, '2025-03-15', 30), "
             "(203, 1, 31, 102, '2', 'NO', 1, '2025-03-16', 10), (204, 1, 32, 104, '1', 'NO', 1, '2025-04-02', 40), "
             "(206, 1, 30, 106, '1', 'NO', 2, '2025-03-12', 70)");
    // Invoice 200's rice has quantity 10 with 2 bonus units for 80,00; the expected figures count
    // it as 8 units, so customer 30's rice is 8 + 5 = 13 units and 80,00 + 50,00 = 130,00.
    tdb.exec("insert into nfi (nfinfcod, nfipprocod, nfipuvessegcod, nfipuvemult, nfiqtde, nfi_qtde_bon, nfivt, nfivv) "
             "values (200, 1, 101, 1, 10, 2, 80, 8), (200, 2, 201, 1, 5, 0, 20, 4), (201, 1, 101, 1, 5, 0, 50, 10), "
             "(205, 1, 101, 1, 100, 0, 1000, 10), (202, 2, 201, 1, 3, 0, 30, 10), (203, 1, 101, 1, 1, 0, 10, 10), "
             "(204, 1, 101, 1, 4, 0, 40, 10), (206, 2, 201, 1, 7, 0, 70, 10)");
}

// Fixture on the screen database: the constructor loads the customers, sets company 1 and user 101
// and registers the report screens after clearing earlier registrations; the destructor deletes
// the five screens and resets those globals.
struct TelasRave : ::testing::Test, kv::test::BancoDeTela {
    TelasRave()
    {
        criaClientes(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        kv::LimpaRegistroTelas();
        kv::RegistraTelasRelatorios();
    }
    ~TelasRave() override
    {
        for (TForm *f : std::initializer_list<TForm *>{FrmRelNFI, FrmRelPrecMedio, FrmRelRefCli, FrmRelCliCompPro,
                                                       FrmRelCliQtdeAnimais})
            delete f;
        kv::LimpaRegistroTelas();
        CodigoUsuario = 0;
        CodigoEmpresa = 0;
    }
    // Deletes any earlier instance, opens the screen by class name and returns what the global
    // holds afterwards, so each call starts from default filters.
    template <class T>
    T *abre(T *&variavel, const char *classe)
    {
        delete variavel;
        kv::MostraTela(QString::fromLatin1(classe));
        return variavel;
    }
};

// The position of each text in the printed page, in the order given;
// -1 where a text is missing or out of order.
QList<int> emOrdem(const QString &texto, const QStringList &partes)
{
    // Searches each text from where the previous match ended, so texts must appear in the given
    // order; a found text records 0 and a missing one -1 without moving the start. Example: in "A
    // B", {"B", "A"} gives {0, -1}, because after B nothing is left to find A in.
    QList<int> r;
    int de = 0;
    for (const QString &p : partes) {
        const int i = texto.indexOf(p, de);
        r << (i < 0 ? -1 : 0);
        if (i >= 0)
            de = i + p.size();
    }
    return r;
}

TEST_F(TelasRave, EachRoutineKeyAndMenuItemOpensItsScreenOnce)
{
    const struct {
        const char *chave, *item;
        std::function<TForm *()> tela;
    } telas[] = {
        {"frmrelnfi", "RelRelNfi", [] { return FrmRelNFI; }},
        {"frmrelprecmedio", "relprecmedio", [] { return FrmRelPrecMedio; }},
        {"frmrelrefcli", "VenCliRelRef", [] { return FrmRelRefCli; }},
        {"frmrelclicomppro", "relclicomppro", [] { return FrmRelCliCompPro; }},
        {"frmrelcliqtdeanimais", "relcliqtdeanimais", [] { return FrmRelCliQtdeAnimais; }},
    };
    // One script over all screens: none may show a message while opening or closing.
    kv::ModalScript semMensagens;
    for (const auto &t : telas) {
        SCOPED_TRACE(t.chave);
        EXPECT_TRUE(AbrirRotina(QString::fromLatin1(t.chave)));
        TForm *aberta = t.tela();
        ASSERT_NE(aberta, nullptr);
        EXPECT_TRUE(aberta->isVisible());
        // A second opening, from the classic menu, brings the same screen.
        kv::ExecutaItemMenuClassico(QString::fromLatin1(t.item));
        EXPECT_EQ(t.tela(), aberta);
        // Close schedules the screen's deletion; sending the posted DeferredDelete events runs it
        // now, after which the global is expected to be null and the menu must build a new screen.
        aberta->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(t.tela(), nullptr);
        kv::ExecutaItemMenuClassico(QString::fromLatin1(t.item));
        ASSERT_NE(t.tela(), nullptr);
        t.tela()->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(semMensagens.shown().empty());
}

TEST_F(TelasRave, EachScreenHandsItsFileParametersAndRowsOver)
{
    struct Caso {
        const char *nome;
        std::function<void(TelasRave &)> imprime;
        const char *arquivo;
        QStringList nomes;
        QStringList valores;  // after "Data"
        QStringList linhas;   // in print order
        QStringList ausentes;
    } casos[] = {
        {"customers with the products each bought, totals of the same sales",
         [](TelasRave &t) {
             // Customers for March: totals 22 units and 190,00 are rice 13 (130,00) and beans 5
             // (20,00) for 30, beans 3 (30,00) and rice 1 (10,00) for 31. The deleted 1.000,00,
             // the return's 70,00 and GAMA, who bought only in April, stay out.
             auto *f = t.abre(FrmRelCliCompPro, "TFrmRelCliCompPro");
             f->RadioGroup1->SetItemIndex(0);
             f->Dti->SetDate(QDate(2025, 3, 1));
             f->Dtf->SetDate(QDate(2025, 3, 31));
             f->ToolButton1->Click();
         },
         "CliXPro.RAV",
         {"Data", "QtdeFinal", "ValorFinal"},
         {"22", "190"},
         {"AGRO SILVA", "ARROZ SACO 1KG", "FORN PRINCIPAL", "13", "130,00", "FEIJAO PCT", "20,00", "BETA LTDA",
          "ARROZ SACO 1KG", "10,00", "FEIJAO PCT", "30,00"},
         {"GAMA", "1.000,00", "70,00"}},
        {"products with the customers of each, whoever bought it",
         [](TelasRave &t) {
             auto *f = t.abre(FrmRelCliCompPro, "TFrmRelCliCompPro");
             // Products with customer 31: the product lines show only his rice 10,00 and beans
             // 30,00, while each product's customer list names every buyer, AGRO SILVA included;
             // 1.130,00 would add the deleted invoice and 90,00 the return.
             f->RadioGroup1->SetItemIndex(1);
             f->Dti->SetDate(QDate(2025, 3, 1));
             f->Dtf->SetDate(QDate(2025, 3, 31));
             f->EditCli->SetText("31");
             f->ToolButton1->Click();
         },
         "ProXCli.RAV",
         {"Data"},
         {},
         {"ARROZ SACO 1KG", "FORN PRINCIPAL", "10,00", "AGRO SILVA", "130,00", "BETA LTDA", "10,00", "FEIJAO PCT",
          "30,00", "AGRO SILVA", "20,00", "BETA LTDA", "30,00"},
         {"GAMA", "1.130,00", "90,00"}},
        {"no type chosen: the products report, whose customer lists are not loaded",
         [](TelasRave &t) {
             // With no type picked the products file prints: rice 8 + 5 + 1 = 14 units for 140,00,
             // beans 5 + 3 = 8 for 50,00, and no customer names.
             auto *f = t.abre(FrmRelCliCompPro, "TFrmRelCliCompPro");
             f->Dti->SetDate(QDate(2025, 3, 1));
             f->Dtf->SetDate(QDate(2025, 3, 31));
             f->ToolButton1->Click();
         },
         "ProXCli.RAV",
         {"Data"},
         {},
         {"ARROZ SACO 1KG", "14", "140,00", "FEIJAO PCT", "8", "50,00"},
         {"AGRO SILVA", "BETA LTDA"}},
        {"herd sizes: equal to 0 lists the customer with 0 head, not the one without a number, once, with his "
         "last invoice (the later of the two numbered 102)",
         [](TelasRave &t) {
             // Combo index 2 with 0 takes only the customer with 0 head; BETA LTDA's last invoice
             // is 102 of series 2 on 16 March, and the 40,00 shown is his 30,00 + 10,00.
             auto *f = t.abre(FrmRelCliQtdeAnimais, "TFrmRelCliQtdeAnimais");
             f->ComboFlagV->SetItemIndex(2);
             f->EditQtdeAnimais->SetText("0");
             f->ToolButton1->Click();
         },
         "CliQtdeAnimais.RAV",
         {"Data", "QtdeClientes"},
         {"1"},
         {"BETA LTDA", "529.982.247-25", "102", "40,00"},
         {"AGRO SILVA", "GAMA"}},
        {"herd sizes above 100",
         [](TelasRave &t) {
             // With the combo left as the screen opens it and 100 typed, only AGRO SILVA with 120
             // head is expected; his last sale is 101 of 20 March, rice for 50,00.
             auto *f = t.abre(FrmRelCliQtdeAnimais, "TFrmRelCliQtdeAnimais");
             f->EditQtdeAnimais->SetText("100");
             f->ToolButton1->Click();
         },
         "CliQtdeAnimais.RAV",
         {"Data", "QtdeClientes"},
         {"1"},
         {"AGRO SILVA", "12.345.678/0001-90", "101", "ARROZ SACO 1KG", "50,00"},
         {"BETA", "GAMA"}},
        {"customer references: five commercial and two bank references",
         [](TelasRave &t) {
             // State GO, by delivery address, leaves customer 30 alone; bbSelecionar loads the
             // queries before printing.
             auto *f = t.abre(FrmRelRefCli, "TFrmRelRefCli");
             f->EditFUF->SetText("GO");
             f->bbSelecionar->Click();
             f->tbImprimir->Click();
         },
         "RelCliRef.RAV",
         {"Data"},
         {},
         {"AGRO SILVA", "REF 1", "REF 5", "GERENTE 1", "BANCO DOIS", "GERENTE 2", "BANCO UM"},
         {"REF 6", "REF 7", "GERENTE 3", "BETA", "GAMA"}},
    };
    for (Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new capture per case: each must print exactly one report.
        kv::test::ImpressaoRave impressao;
        caso.imprime(*this);
        ASSERT_EQ(impressao.impressoes.size(), 1);
        const auto &r = impressao.impressoes[0];
        EXPECT_EQ(r.arquivo, caso.arquivo);
        EXPECT_EQ(r.nomes, caso.nomes);
        // The first value, the one for "Data", is checked apart by its opening; the rest must
        // equal the case's values in order.
        EXPECT_EQ(r.valores.mid(1), caso.valores);
        EXPECT_TRUE(r.valores.value(0).startsWith("SAO PAULO, ")) << r.valores.value(0).toStdString();
        EXPECT_EQ(impressao.Faltam({}), QStringList{});
        // emOrdem yields all zeros only when every expected line was found in print order.
        EXPECT_EQ(emOrdem(r.texto, caso.linhas), QList<int>(caso.linhas.size(), 0)) << r.texto.toStdString();
        for (const QString &a : caso.ausentes)
            EXPECT_FALSE(r.texto.contains(a)) << a.toStdString();
    }
}

TEST_F(TelasRave, EmptySelectionsPrintNothingAndSaySo)
{
    kv::test::ImpressaoRave impressao;
    // The average-price screen printed with no query run, references printed before any selection,
    // and a herd size of 1000 that no customer reaches: each must show the one message, and the
    // shared capture must stay empty.
    const std::function<void(TelasRave &)> casos[] = {
        [](TelasRave &t) { t.abre(FrmRelPrecMedio, "TFrmRelPrecMedio")->tbImprimir->Click(); },
        [](TelasRave &t) { t.abre(FrmRelRefCli, "TFrmRelRefCli")->tbImprimir->Click(); },
        [](TelasRave &t) {
            auto *f = t.abre(FrmRelCliQtdeAnimais, "TFrmRelCliQtdeAnimais");
            f->EditQtdeAnimais->SetText("1000");
            f->ToolButton1->Click();
        },
    };
    for (const auto &caso : casos) {
        kv::ModalScript script;
        // OK answers the message so the modal returns.
        script.press("OK");
        caso(*this);
        EXPECT_EQ(kv::test::textos(script), QStringList{QString::fromUtf8("Nestas condições não há o que ser impresso.")});
    }
    EXPECT_TRUE(impressao.impressoes.isEmpty());
}

TEST_F(TelasRave, AHerdSizeThatIsNoNumberIsRefusedAndNothingIsPrinted)
{
    kv::test::ImpressaoRave impressao;
    auto *f = abre(FrmRelCliQtdeAnimais, "TFrmRelCliQtdeAnimais");
    // The screen is shown and active and the field focused, so the typed keys reach it as a user's
    // would.
    kv::test::showActive(f);
    f->EditQtdeAnimais->SetFocus();
    // ",," is no number: the click must throw the field's message instead of printing.
    kv::test::type(",,");
    try {
        f->ToolButton1->Click();
        ADD_FAILURE() << "printed";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Valor inválido para o campo \"Qtde de Animais\"."));
    }
    EXPECT_TRUE(impressao.impressoes.isEmpty());
}

TEST_F(TelasRave, AFileReadingAConnectionTheScreenDoesNotGiveIsRefusedWithItsName)
{
    QTemporaryDir pasta;
    QFile arquivo(pasta.filePath("RelCliRef.RAV"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // A report file whose only band reads RvQOutra, a connection the references screen does not
    // hand over.
    arquivo.write("<relatorio titulo=\"X\"><banda tipo=\"detalhe\" altura=\"0.5\" conexao=\"RvQOutra\">"
                  "<texto x=\"1\" y=\"0\" largura=\"3\" campo=\"pardes\"/></banda></relatorio>");
    arquivo.close();
    // The hook builds the report from the temporary folder, passing the screen's names, values and
    // connections through, so generating it meets the connection it lacks.
    kv::ExecutaRaveHook = [&pasta](const QString &nome, const QStringList &nomes, const QStringList &valores,
                                   const kv::ConexoesRave &conexoes) {
        kv::PreparaArquivoRave(pasta.filePath(nome), nomes, valores, conexoes)->Gera(vuzov);
    };
    auto *f = abre(FrmRelRefCli, "TFrmRelRefCli");
    f->bbSelecionar->Click();
    // The selection with no filters must find customers, so the failure comes from the file and
    // not from an empty selection.
    ASSERT_FALSE(f->QCli.IsEmpty());
    try {
        f->tbImprimir->Click();
        ADD_FAILURE() << "printed";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("RvQOutra")) << e.what();
    }
    // The button is given back after the failure.
    EXPECT_TRUE(f->tbImprimir->Enabled());
    // The hook is cleared so later tests print through the usual path.
    kv::ExecutaRaveHook = nullptr;
}

// The desktop of a home of its own while it lives.
struct DesktopProprio {
    // Members are initialized in declaration order before the constructor body runs, so the old
    // HOME and XDG_CONFIG_HOME are saved before they are replaced.
    QTemporaryDir casa;
    QByteArray casaAntiga = qgetenv("HOME"), configAntiga = qgetenv("XDG_CONFIG_HOME");
    DesktopProprio()
    {
        // HOME points at the temporary directory and XDG_CONFIG_HOME is unset, with a Desktop
        // folder made under it; pasta names that folder for the tests.
        qputenv("HOME", casa.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        QDir(casa.path()).mkpath(QStringLiteral("Desktop"));
    }
    ~DesktopProprio()
    {
        qputenv("HOME", casaAntiga);
        // XDG_CONFIG_HOME is only restored when it held a value; an unset one stays unset.
        if (!configAntiga.isEmpty())
            qputenv("XDG_CONFIG_HOME", configAntiga);
    }
    QString pasta() const { return casa.path() + QStringLiteral("/Desktop"); }
};

TEST_F(TelasRave, SalesExportsAreNamedAfterTheFilters)
{
    DesktopProprio desktop;
    struct Caso {
        const char *cliente, *fornecedor, *produto;
        bool qualquerData;
        const char *nome;
    } casos[] = {
        {"AGRO SILVA", "FORN PRINCIPAL", nullptr, false,
         "Produtos  do fornecedor FORN PRINCIPAL que AGRO SILVA comprou no periodo 01-03-2025 e 31-03-2025"},
        {"AGRO SILVA", nullptr, nullptr, true, "Produtos  que AGRO SILVA comprou em qualquer data"},
        {nullptr, nullptr, "ARROZ SACO 1KG", false,
         "Clientes que compraram ARROZ SACO 1KG no periodo 01-03-2025 e 31-03-2025"},
        {nullptr, "FORN PRINCIPAL", "ARROZ SACO 1KG", true, "Clientes que compraram ARROZ SACO 1KG em qualquer data"},
        // A description cannot name another folder.
        {"A/B", nullptr, nullptr, true, "Produtos  que A-B comprou em qualquer data"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case reopens the screen so the filters of the previous case do not carry over.
        auto *f = abre(FrmRelCliCompPro, "TFrmRelCliCompPro");
        f->Dti->SetDate(QDate(2025, 3, 1));
        f->Dtf->SetDate(QDate(2025, 3, 31));
        f->CheckQualquerData->SetChecked(caso.qualquerData);
        if (caso.cliente) {
            f->EditCli->SetText("30");
            f->EditCliDes->SetText(QString::fromUtf8(caso.cliente));
        }
        if (caso.fornecedor) {
            f->EditForCod->SetText("50");
            f->EditForDes->SetText(QString::fromUtf8(caso.fornecedor));
        }
        if (caso.produto) {
            f->EditPro->SetText("1");
            f->Edit2->SetText("101");
            f->EditProDes->SetText(QString::fromUtf8(caso.produto));
        }
        // The expected name is the desktop folder plus a sentence built from the descriptions and
        // the dates as dd-mm-yyyy, keeping the double space after "Produtos"; a slash in a
        // description becomes a dash.
        EXPECT_EQ(f->ArquivoExportacao(), desktop.pasta() + u'/' + QString::fromUtf8(caso.nome));
    }
}

TEST_F(TelasRave, SalesExportsListWhatTheFiltersAsk)
{
    DesktopProprio desktop;
    // Runs one export: the dialog's second option and its select button, OK on the two completion
    // messages, then reads the .txt written at the export name, split at CRLF, and deletes it; a
    // missing file yields "<sem arquivo>" so the size check fails showing it.
    auto exporta = [&](TFrmRelCliCompPro *f) {
        kv::ModalScript script;
        script.with<TFormExportaArq>([](TFormExportaArq &d) {
            d.RadioGroup1->SetItemIndex(1);
            d.bbSelAb->Click();
        });
        script.press("OK").press("OK");
        f->tbExportar->Click();
        QFile arquivo(f->ArquivoExportacao() + ".txt");
        if (!arquivo.open(QIODevice::ReadOnly))
            return QStringList{"<sem arquivo>"};
        QStringList r = QString::fromLatin1(arquivo.readAll()).split("\r\n", Qt::SkipEmptyParts);
        arquivo.remove();
        return r;
    };
    auto *f = abre(FrmRelCliCompPro, "TFrmRelCliCompPro");
    f->Dti->SetDate(QDate(2025, 3, 1));
    f->Dtf->SetDate(QDate(2025, 3, 31));
    // The customers who bought rice in March, above one unit.
    f->EditPro->SetText("1");
    f->Edit2->SetText("101");
    f->Edit3->SetText("1");
    f->EditProDes->SetText("ARROZ SACO 1KG");
    const QStringList clientes = exporta(f);
    ASSERT_EQ(clientes.size(), 2) << clientes.join('\n').toStdString();
    // The row begins with the name and the herd of 120, and carries rice's 13,00 units, 130,00 and
    // representative 40's name.
    EXPECT_TRUE(clientes[1].startsWith("AGRO SILVA;120;")) << clientes[1].toStdString();
    EXPECT_TRUE(clientes[1].contains(";ARROZ;SACO 1KG;13,00;130,00;VENDEDOR QUARENTA;")) << clientes[1].toStdString();
    // What customer 30 bought, whatever the product and quantity filters.
    f->EditCli->SetText("30");
    f->EditCliDes->SetText("AGRO SILVA");
    const QStringList produtos = exporta(f);
    // Beans show 5,00 and 20,00, so the 7-unit return is left out, though the product and quantity
    // filters set above are still filled in.
    EXPECT_EQ(produtos, QStringList({"cod;produto;qtde;valor;", "1;ARROZ SACO 1KG;13,00;130,00;",
                                     "2;FEIJAO PCT;5,00;20,00;"}));
    // A quantity that is no number stops the export before any statement.
    f->EditCli->Clear();
    f->Edit3->SetText("1,2,3");
    try {
        f->tbExportar->Click();
        ADD_FAILURE() << "exported";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Qtde Acima de :")) << e.what();
    }
}

TEST_F(TelasRave, ASalesExportThatWritesNoFileSaysNoCompletion)
{
    DesktopProprio desktop;
    auto *f = abre(FrmRelCliCompPro, "TFrmRelCliCompPro");
    f->Dti->SetDate(QDate(2025, 3, 1));
    f->Dtf->SetDate(QDate(2025, 3, 31));
    struct Caso {
        const char *nome, *cliente;
        bool desiste, gravou;
        const char *vazio; // the message of an empty selection
    } casos[] = {
        {"a customer who bought nothing", "99", false, false, "Não há o que ser Exportado!"},
        {"the export dialog closed without a choice", "30", true, false, nullptr},
        {"a file written", "30", false, true, nullptr},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Customer 99 has no invoices, so that selection is empty.
        f->EditCli->SetText(caso.cliente);
        f->EditCliDes->SetText("AGRO SILVA");
        kv::ModalScript script;
        // An empty selection shows no export dialog.
        if (!caso.vazio)
            script.with<TFormExportaArq>([&caso](TFormExportaArq &d) {
                d.RadioGroup1->SetItemIndex(1);
                (caso.desiste ? d.BitBtn1 : d.bbSelAb)->Click();
            });
        script.press("OK").press("OK");
        f->tbExportar->Click();
        QStringList esperadas;
        if (caso.vazio)
            esperadas << QString::fromUtf8(caso.vazio);
        if (caso.gravou)
            esperadas << "Exportação Concluída!\r\nArquivo gerado: " + f->ArquivoExportacao() + ".txt"
                      << "Exportação concluída.\r\n Arquivo: " + f->ArquivoExportacao() + " gerado no Desktop";
        QStringList mensagens = kv::test::textos(script);
        mensagens.removeAll(QString()); // the export dialog itself
        // Carriage returns are dropped on both sides so only words and paths are compared; a case
        // that wrote no file must show no completion message.
        EXPECT_EQ(mensagens.replaceInStrings("\r", ""), esperadas.replaceInStrings("\r", ""));
        // The file is removed so the next case cannot find one left by this one.
        QFile::remove(f->ArquivoExportacao() + ".txt");
    }
}

TEST_F(TelasRave, CustomerReferencesExportEqualsTheExpectedFile)
{
    DesktopProprio desktop;
    auto *f = abre(FrmRelRefCli, "TFrmRelRefCli");
    {
        kv::ModalScript script;
        script.press("OK");
        // Exporting before any selection must only say there is nothing to export.
        f->ToolButton1->Click();
        EXPECT_EQ(kv::test::textos(script), QStringList{QString::fromUtf8("Não há o que ser exportado.")});
    }
    f->EditFUF->SetText("GO");
    f->bbSelecionar->Click();
    // State GO selects customer 30 alone, with five commercial and two bank references loaded.
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "Qtde de Clientes: 1");
    EXPECT_EQ(f->QRef.RecordCount(), 5);
    EXPECT_EQ(f->QRefBanc.RecordCount(), 2);
    f->ToolButton1->Click();
    const QStringList arquivos =
        QDir(desktop.pasta()).entryList({"Relacao_de_Referencias_clientes *.txt"}, QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    // The name carries the date as dd-mm-yyyy and six time digits, so it is matched by pattern,
    // and its contents are compared byte for byte with the fixture file.
    EXPECT_TRUE(QRegularExpression("^Relacao_de_Referencias_clientes \\d\\d-\\d\\d-\\d{4} \\d{6}\\.txt$")
                    .match(arquivos[0])
                    .hasMatch())
        << arquivos[0].toStdString();
    QFile obtido(desktop.pasta() + u'/' + arquivos[0]);
    QFile esperado(kv::test::sourceDir() + "/reports/tests/fixtures/relclientes/Referencias.txt");
    ASSERT_TRUE(obtido.open(QIODevice::ReadOnly));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    EXPECT_EQ(obtido.readAll(), esperado.readAll());
}

TEST_F(TelasRave, CustomerReferencesFilterByEachRegister)
{
    struct Caso {
        const char *nome;
        std::function<void(TFrmRelRefCli *)> filtros;
        QStringList clientes;
    } casos[] = {
        {"none", [](TFrmRelRefCli *) {}, {"30", "31", "32"}},
        {"representative", [](TFrmRelRefCli *f) { f->EditVen2->SetText("40"); }, {"30"}},
        {"the state tests the delivery address",
         [](TFrmRelRefCli *f) { f->EditFUF->SetText("SP"); }, {"31", "32"}},
        {"registered municipality",
         [](TFrmRelRefCli *f) { f->EditFMunCod->SetText("2"); }, {"30"}},
        {"delivery municipality",
         [](TFrmRelRefCli *f) {
             f->ComboEnd->SetItemIndex(1);
             f->EditFMunCod->SetText("2");
         },
         {"31", "32"}},
        {"route, locality and branch",
         [](TFrmRelRefCli *f) {
             // All three customers share locality 1, which lies on route 1, and branch 1, so these
             // filters keep all of them, while route 2 keeps none.
             f->EditRotaCod->SetText("1");
             f->EditLocCod->SetText("1");
             f->EditRaCod->SetText("1");
         },
         {"30", "31", "32"}},
        {"another route", [](TFrmRelRefCli *f) { f->EditRotaCod->SetText("2"); }, {}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case reopens the screen so no filter of the previous case stays set.
        auto *f = abre(FrmRelRefCli, "TFrmRelRefCli");
        caso.filtros(f);
        f->bbSelecionar->Click();
        QStringList clientes;
        for (f->QCli.First(); !f->QCli.Eof(); f->QCli.Next())
            clientes << f->QCli.FieldByName("cliparcod")->AsString();
        EXPECT_EQ(clientes, caso.clientes);
    }
    auto *f = abre(FrmRelRefCli, "TFrmRelRefCli");
    f->EditFUF->SetText("GO");
    // The state typed for the filter also narrows the municipality lookup's search.
    EXPECT_TRUE(f->SQLMunicipio().busca.contains("munufsigla='GO'"));
}

} // namespace
