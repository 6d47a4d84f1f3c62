// The label print of a layout: rows of labels as wide as the layout's
// columns, copies by code, the view's rows for the codes given, the log,
// and the component left inactive with no byte interval on every path.

#include "core/tests/ApoioTelas.h"
#include "platform/device/TRURoDevice.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "printing/labels/RegistroEtiquetas.h"
#include "printing/labels/TDMEtiqueta.h"
#include "printing/labels/TRURoETQ.h"
#include "printing/labels/tests/ApoioEtiquetas.h"
#include "shell/RegistroTelas.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ImpressaoEtiquetas : ::testing::Test, kv::test::BancoDeTela {
    ImpressaoEtiquetas()
    {
        CodigoEmpresa = 10;
        tdb.exec("create table tst_pro (procod integer, prodes text, ordem integer);"
                 "insert into tst_pro values (12, 'ARROZ', 1), (34, 'FEIJAO', 2), (56, 'SAL', 3);"
                 "create view vw_etiq_teste as select procod, prodes from tst_pro order by ordem;"
                 "insert into layetiq_it (itempparcod, itlecod, itcampo, itorientacao, itfonte, itmultiplicadorh, "
                 "  itmultiplicadorv, itvertical, ithorizontal, itsubfonte, itimprimirreverso) values "
                 "  (10, 5, 'prodes', 0, 0, 30, 30, 100, 20, 0, 'N'), (20, 5, 'procod', 0, 0, 30, 30, 50, 20, 0, 'N')");
        layout(3, 3, arquivo());
    }
    ~ImpressaoEtiquetas() override { CodigoEmpresa = 0; }
    QString arquivo() const { return pasta.filePath("etiquetas.prn"); }
    void layout(int modelo, int colunas, const QString &porta)
    {
        tdb.exec(QStringLiteral("delete from layetiq; insert into layetiq (lecod, leempparcod, ledes, leview, lemodelo, "
                                "leporta, lecolunas, le_dif_colunas) values (5, 10, 'GONDOLA', 'VW_ETIQ_TESTE', %1, "
                                "'%2', %3, 100)")
                     .arg(modelo)
                     .arg(porta)
                     .arg(colunas));
    }
    // The messages shown during the print.
    QStringList imprime(const QList<TZebraItem> &itens, int intervalo = 0)
    {
        kv::ModalScript script;
        script.press("&OK");
        dm.ImprimeEtiquetas(5, itens, intervalo, &log);
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << d.text.section(QLatin1Char('\n'), 1);
        return textos;
    }
    QByteArray job() const
    {
        QFile f(arquivo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The job the component writes for rows of labels whose texts stand at
    // the horizontal positions given.
    static QByteArray esperado(const std::vector<std::vector<std::pair<int, QString>>> &linhas)
    {
        kv::test::EtiquetaEmArquivo ref{etqZPLII};
        ref.etq.SetLimparMemoria(true);
        ref.etq.Ativar();
        for (const auto &linha : linhas) {
            ref.etq.IniciarEtiqueta();
            for (const auto &[horizontal, texto] : linha)
                ref.etq.ImprimirTexto(orNormal, 0, 30, 30, 100, horizontal, texto, 0, false);
            ref.etq.FinalizarEtiqueta(1, 0);
            ref.etq.Imprimir(1, 0);
        }
        return ref.Job();
    }
    QTemporaryDir pasta;
    TDMEtiqueta dm;
    TMemo log;
};

TEST_F(ImpressaoEtiquetas, RowsAreAsWideAsTheColumnsAndCopiesFollowTheLastItemOfACode)
{
    // 12 twice (the later count holds), 34 once, 99 not in the view: five
    // labels in rows of three, every row starting at offset 0.
    EXPECT_EQ(imprime({{"12", 1}, {"99", 2}, {"34", 1}, {"12", 4}}), QStringList{});
    EXPECT_EQ(job(), esperado({{{20, "ARROZ"}, {120, "ARROZ"}, {220, "ARROZ"}}, {{20, "ARROZ"}, {120, "FEIJAO"}}}));
    EXPECT_EQ(log.Lines(), (QStringList{"Item: 12", "Num. Cópias: 4", QString(43, '='), QString(43, '='),
                                        QString(43, '='), "enviando comando para impressora", QString(43, '='),
                                        "Item: 34", "Num. Cópias: 1", QString(43, '='),
                                        "enviando comando para impressora"}));
    EXPECT_FALSE(dm.RURoETQ1->Ativo());
    EXPECT_EQ(dm.RURoETQ1->Device().SendBytesInterval, 0);
}

// The job of three labels wide with a text, a bar code and a frame, against
// its golden file: two rows, the second of two labels, each label 100
// tenths of a millimetre (80 dots) right of the one before it and every row
// from offset 0.
TEST_F(ImpressaoEtiquetas, TheJobOfARunEqualsItsGoldenFile)
{
    tdb.exec("insert into layetiq_icb (icbempparcod, icblecod, icbcampo, icborientacao, icbtipobarras, "
             "  icblargurabarralarga, icblargurabarrafina, icbvertical, icbhorizontal, icbalturacodbarras, "
             "  icbexibecodigo) values (10, 5, 'procod', 0, 'E30', 3, 2, 150, 30, 60, 'S');"
             "insert into layetiq_icx (icxempparcod, icxlecod, icxnum, icxvertical, icxhorizontal, icxlargura, "
             "  icxaltura, icxespessuravertical, icxespessurahorizontal) values (10, 5, 1, 5, 5, 90, 250, 2, 2)");
    EXPECT_EQ(imprime({{"12", 1}, {"99", 2}, {"34", 1}, {"12", 4}}), QStringList{});
    QFile golden(kv::test::sourceDir() + "/printing/labels/tests/golden/etiquetas_zplii.prn");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray esperado = golden.readAll();
    EXPECT_EQ(job(), esperado);
    // Read against the layout: rows of three and two labels; the text at 20
    // (16 dots), the bar code at 30, the frame at 5, plus 0, 100 and 200.
    EXPECT_EQ(esperado.count("^XA"), 2);
    EXPECT_EQ(esperado.count("^FO16,80^A0N,30,30"), 2);
    EXPECT_EQ(esperado.count("^FO96,80^A0N,30,30"), 2);
    EXPECT_EQ(esperado.count("^FO176,80^A0N,30,30"), 1);
    EXPECT_EQ(esperado.count("^FO164,4^GB72,200,2"), 1);
    EXPECT_EQ(esperado.count("^FDARROZ^FS"), 4);
    EXPECT_EQ(esperado.count("^FDFEIJAO^FS"), 1);
    EXPECT_EQ(esperado.count("^FD99"), 0);
}

// The flags as stored: "s" prints the text reversed, "S" does not; "S"
// shows the bar code's digits, "s" does not.
TEST_F(ImpressaoEtiquetas, TheFlagsAreReadInTheCaseStored)
{
    tdb.exec("insert into layetiq_icb (icbempparcod, icblecod, icbcampo, icborientacao, icbtipobarras, "
             "  icblargurabarralarga, icblargurabarrafina, icbvertical, icbhorizontal, icbalturacodbarras, "
             "  icbexibecodigo) values (10, 5, 'procod', 0, 'E30', 3, 2, 150, 30, 60, 'S')");
    const struct {
        const char *reverso, *exibe;
        bool invertido, digitos;
    } casos[] = {{"s", "S", true, true}, {"S", "s", false, false}, {"N", "N", false, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.reverso) + c.exibe);
        QFile::remove(arquivo());
        tdb.exec(QStringLiteral("update layetiq_it set itimprimirreverso = '%1'; update layetiq_icb set "
                                "icbexibecodigo = '%2'")
                     .arg(QLatin1String(c.reverso), QLatin1String(c.exibe)));
        EXPECT_EQ(imprime({{"12", 1}}), QStringList{});
        const QByteArray j = job();
        EXPECT_EQ(j.contains("^FR"), c.invertido);
        EXPECT_EQ(j.contains(",Y,N"), c.digitos);
        EXPECT_EQ(j.contains(",N,N"), !c.digitos);
    }
}

TEST_F(ImpressaoEtiquetas, AnotherCompanysLayoutIsNotPrinted)
{
    tdb.exec("update layetiq set leempparcod = 20");
    try {
        imprime({{"12", 1}});
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Layout de Etiqueta 5 não existe.");
    }
    EXPECT_FALSE(QFile::exists(arquivo()));
    EXPECT_FALSE(dm.RURoETQ1->Ativo());
}

TEST_F(ImpressaoEtiquetas, ALayoutWithoutColumnsPrintsOneLabelPerRow)
{
    layout(3, 0, arquivo());
    EXPECT_EQ(imprime({{"34", 1}, {"56", 1}}), QStringList{});
    EXPECT_EQ(job(), esperado({{{20, "FEIJAO"}}, {{20, "SAL"}}}));
}

TEST_F(ImpressaoEtiquetas, RefusalsPrintNothing)
{
    const struct {
        const char *caso;
        int layout;
        QList<TZebraItem> itens;
        QString mensagem;
    } casos[] = {
        {"no layout", 0, {{"12", 1}}, "Selecione um Layout de Etiqueta."},
        {"no items", 5, {}, "Informe os registros que serão impressos."},
        {"no code in the view", 5, {{"98", 1}, {"99", 1}},
         "A view: VW_ETIQ_TESTE não trouxe nenhum dos produtos selecionados."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::ModalScript script;
        script.press("&OK");
        dm.ImprimeEtiquetas(c.layout, c.itens, 0, &log);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), c.mensagem);
        EXPECT_FALSE(QFile::exists(arquivo()));
        EXPECT_FALSE(dm.RURoETQ1->Ativo());
    }
    // A view name carrying a statement is not a view, and runs nothing.
    tdb.exec("update layetiq set leview = 'tst_pro; drop table tst_pro'");
    EXPECT_THROW(imprime({{"12", 1}}), Exception);
    EXPECT_EQ(noBanco("select count(*) from tst_pro"), "3");
}

TEST_F(ImpressaoEtiquetas, ADriverRefusalStopsAtTheFirstRowAndLeavesTheComponentAtRest)
{
    // PPLA takes multipliers up to 24.
    layout(1, 1, arquivo());
    tdb.exec("update layetiq_it set itmultiplicadorh = 25, itmultiplicadorv = 1");
    EXPECT_EQ(kv::test::MensagemDe([&] { dm.ImprimeEtiquetas(5, {{"12", 1}}, 0, &log); }),
              "Informe um valor entre 0 e 24");
    EXPECT_EQ(job(), QByteArray());
    EXPECT_FALSE(dm.RURoETQ1->Ativo());
    EXPECT_EQ(dm.RURoETQ1->Device().SendBytesInterval, 0);
}

// The screens pass an interval of 1000 ms. It is not the label advance,
// which PPLA takes from 0 to 779 only: a PPLA layout prints with it, each
// label closing on the language's own advance (220). It paces the rows of
// labels, not each byte (a second a byte held the screen for minutes).
TEST_F(ImpressaoEtiquetas, APplaLayoutPrintsWithTheScreensInterval)
{
    layout(1, 1, arquivo());
    tdb.exec("update layetiq_it set itmultiplicadorh = 1, itmultiplicadorv = 1");
    QList<int> pausas;
    dm.RURoETQ1->Device().Pausa = [&](int ms) { pausas << ms; };
    EXPECT_EQ(imprime({{"12", 1}, {"34", 1}}, 1000), QStringList{});
    const QByteArray j = job();
    EXPECT_EQ(j.count("\x02" "f220"), 2) << j.toStdString();
    EXPECT_TRUE(j.contains("ARROZ"));
    EXPECT_TRUE(j.contains("FEIJAO"));
    EXPECT_EQ(pausas, QList<int>{1000});
    EXPECT_EQ(log.Lines().count("enviando comando para impressora"), 2);
    EXPECT_FALSE(dm.RURoETQ1->Ativo());
}

TEST_F(ImpressaoEtiquetas, TheProductViewPrintsTheCurrentCompanysRowWithItsMainPackagingAndPrice)
{
    // Product 7 is held by companies 10 and 20 and has an alternative
    // packaging: one label, with the main packaging's bar code and the price
    // of company 10's list for that packaging.
    tdb.exec("insert into pro (procod, prodes, proref) values (7, 'OLEO SOJA', 'OL900');"
             "insert into uve (uveprocod, uvetipo, uvedes, uveun, uvecodbar, uvemult) values "
             "  (7, 'P', 'CAIXA', 'CX', '7890000000017', 12), (7, 'A', 'UNIDADE', 'UN', '7890000000024', 1);"
             "insert into est (estprocod, estempparcod) values (7, 10), (7, 20);"
             "insert into conf (confempparcod, conflpcod) values (10, 3), (20, 4);"
             "insert into preco (precolpcod, precoprocod, precovlvendaatual) values (3, 7, 2.5), (4, 7, 9);"
             "update layetiq set leview = 'sd.vw_etiq_produto';"
             "delete from layetiq_it;"
             "insert into layetiq_it (itempparcod, itlecod, itcampo, itorientacao, itfonte, itmultiplicadorh, "
             "  itmultiplicadorv, itvertical, ithorizontal, itsubfonte, itimprimirreverso) values "
             "  (10, 5, 'prodes', 0, 0, 30, 30, 100, 20, 0, 'N'), (10, 5, 'precovlemb', 0, 0, 30, 30, 100, 40, 0, 'N'),"
             "  (10, 5, 'uvecodbar', 0, 0, 30, 30, 100, 60, 0, 'N')");
    EXPECT_EQ(imprime({{"7", 1}}), QStringList{});
    EXPECT_EQ(job(), esperado({{{40, "30"}, {20, "OLEO SOJA"}, {60, "7890000000017"}}}));
}

TEST_F(ImpressaoEtiquetas, TheHookSaysTheRoutineIsMissingUntilTheModuleIsRegistered)
{
    kv::ImprimeEtiquetasHook = nullptr;
    EXPECT_THROW(ImprimeEtiquetas(5, {{"12", 1}}, 0, &log), Exception);
    kv::RegistraTelasEtiquetas();
    EXPECT_EQ(kv::DMEtiqueta(), &dm);
    ImprimeEtiquetas(5, {{"56", 1}}, 0, &log);
    EXPECT_EQ(job(), esperado({{{20, "SAL"}}}));
    kv::ImprimeEtiquetasHook = nullptr;
    kv::LimpaRegistroTelas();
}

} // namespace
