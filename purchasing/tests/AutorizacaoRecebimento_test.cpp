// The receiving authorisation sheet: an entry invoice of 60 items printed in
// two copies to a file, against a golden file and the sheet's page map;
// and the invoice search that takes entry invoices only.

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/TFormAguarde.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/returns/AutorizacaoRecebimento.h"
#include "purchasing/returns/TFormAutRec.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "shell/RegistroTelas.h"
#include "tests/support/DesktopTeste.h"
#include "tests/support/RelogioServidor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The captions of the wait windows shown while it watches.
struct VigiaAguarde : QObject {
    // Window titles in the order their Show events arrived, so a test can require exactly one
    // entry and prove the wait window was shown once.
    QStringList mostradas;
    // The filter goes on the whole application, so every widget's Show passes through eventFilter;
    // the destructor removes it, which is why each watcher lives in a block around the one action
    // it counts.
    VigiaAguarde() { qApp->installEventFilter(this); }
    ~VigiaAguarde() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *a = qobject_cast<TFormAguarde *>(o))
                mostradas << a->windowTitle();
        // Returning false lets every event reach its target, so the watcher only looks and changes
        // nothing.
        return false;
    }
};

// True when any top-level TFormAguarde is still visible; the tests call it after an action to show
// that its wait window was closed.
bool aguardeVisivel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormAguarde *>(w) && w->isVisible())
            return true;
    return false;
}

// Entry 4711/1 of Alimentos launched on 02/06/2026 with 60 products, each
// of segment "ARROZ", brand "GERAL" and sub-segment "FARDO 30KG"; sale 4711/1
// to the customer Mercado Azul under the outgoing operation 40.
struct AutorizacaoRecebimento : ::testing::Test, kv::test::BancoEntrada {
    // Holds the printed file for the test's lifetime.
    QTemporaryDir pasta;
    AutorizacaoRecebimento()
    {
        // Products 101 to 160 are 100 + g for g in 1..60. Two invoices share number 4711, series
        // '1': nfcod 1 from partner 20 (status SA, operation 1) and nfcod 2 to partner 30 (status
        // FT, operation 40). Only nfcod 1 has items.
        tdb.exec(R"(
insert into seg (segcod, segdes) values (1, 'ARROZ');
insert into sseg (ssegcod, ssegdes) values (1, 'FARDO 30KG');
insert into pro (procod, prodes, promarcascod, prosegcod, prossegcod)
  select 100 + g, 'PRODUTO ' || g, 1, 1, 1 from generate_series(1, 60) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdlan) values
  (1, 10, 20, 4711, '1', 'SA', 1, '2026-06-02 09:00'), (2, 10, 30, 4711, '1', 'FT', 40, '2026-06-02 09:00');
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiqtde)
  select 1, 10, 20, 4711, '1', 100 + g, 1, 1 from generate_series(1, 60) g;
)");
        // Fixing the server clock makes the header's date and time constant, so the golden file
        // compares byte for byte.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:05-03"));
    }
    // Prints the invoice picked by number 4711, series "1", partner 20 and company 10 to a file,
    // then reads it back whole. The open is not checked, so a missing file yields an empty array
    // and the comparisons fail.
    QByteArray imprime(int copias)
    {
        const QString nome = pasta.filePath("autorizacao.txt");
        kv::ImprimeAutorizacaoRecebimento(kv::DestinoArquivo, nome, copias, kv::NotasAutorizacao(4711, "1", 20, 10));
        QFile f(nome);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(AutorizacaoRecebimento, SixtyItemsInTwoCopiesMatchTheGoldenFileAndThePageMap)
{
    const QByteArray saida = imprime(2);
    QFile golden(kv::test::sourceDir() + "/purchasing/tests/fixtures/autorizacao_recebimento.txt");
    // With KV_GRAVA_GOLDEN=1 the current output is written over the golden file before the
    // comparison, which then matches by construction.
    if (qEnvironmentVariableIntValue("KV_GRAVA_GOLDEN") == 1 && golden.open(QIODevice::WriteOnly)) {
        golden.write(saida);
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(saida, golden.readAll());

    // The length 14 is given explicitly because the literal holds a NUL at its third byte, where
    // the QByteArray constructor would otherwise stop.
    const QByteArray inicio("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x32\x1b\x4f\x1b\x2b\x42", 14);
    // Each copy: its set-up bytes, two pages and a form feed with a line end.
    ASSERT_TRUE(saida.startsWith(inicio));
    // Searching from offset 1 skips the first copy's set-up bytes and finds where the second copy
    // starts.
    const qsizetype segunda = saida.indexOf(inicio, 1);
    ASSERT_GT(segunda, 0);
    // Both copies must be identical byte for byte.
    EXPECT_EQ(saida.left(segunda), saida.mid(segunda));
    const QByteArray copia = saida.mid(inicio.size(), segunda - inicio.size());
    ASSERT_TRUE(copia.endsWith("\f\r\n"));
    // After removing the closing "\f\r\n", exactly one form feed must remain, the one that
    // separates the two pages.
    const QList<QByteArray> paginas = copia.chopped(3).split('\f');
    ASSERT_EQ(paginas.size(), 2);
    // chopped(2) drops each page's final "\r\n", so split yields no empty last element. The line
    // counts below depend on this.
    const QList<QByteArray> p1 = paginas[0].chopped(2).split('\n');
    const QList<QByteArray> p2 = paginas[1].chopped(2).split('\n');
    // Page 1: header (4), invoice block (6), 50 items; page 2: header,
    // block again, the last 10 items and the invoice end (3).
    EXPECT_EQ(p1.size(), 60);
    EXPECT_EQ(p2.size(), 23);
    // Splitting on '\n' leaves a '\r' on each line; it is stripped before the text is compared.
    const auto linha = [](const QByteArray &l) { return QString::fromLatin1(l.endsWith('\r') ? l.chopped(1) : l); };
    EXPECT_EQ(linha(p1[0]), QString("MATRIZ").leftJustified(70) + QString("Pagina: 0001").rightJustified(45)
                                + " Emissao:" + QString("15/06/2026").rightJustified(13));
    EXPECT_EQ(linha(p2[0]).mid(70, 45), QString("Pagina: 0002").rightJustified(45));
    // 80 + 44 + 13 and 114 + 10 + 13 also add up to 137.
    EXPECT_EQ(linha(p1[1]), QString("Autorizacao de recebimento de mercadorias").leftJustified(80)
                                + QString("Hora...:").rightJustified(44) + QString("10:30:05").rightJustified(13));
    EXPECT_EQ(linha(p1[2]), QString(114, ' ') + QString("Usuario:").rightJustified(10) + QString("ANA").rightJustified(13));
    EXPECT_EQ(linha(p1[3]), QString(137, '='));
    // The invoice line's fields are 15, 13, 14 and 50 wide, so the supplier name starts at column
    // 42.
    EXPECT_EQ(linha(p1[6]), QString("4711-1").leftJustified(15) + QString("02/06/2026").leftJustified(13)
                                + QString("20").leftJustified(14) + QString("ALIMENTOS SA").leftJustified(50));
    EXPECT_EQ(linha(p1[8]), QString("Cod.").leftJustified(12) + QString("Produto").leftJustified(50)
                                + QString("Embalagem").rightJustified(25) + QString("Qtde. Entregue").rightJustified(25));
    // The description joins segment, brand and sub-segment with spaces. The packing column shows
    // the sub-segment, and the delivered quantity is a blank of 17 underscores right-justified in
    // 25.
    EXPECT_EQ(linha(p1[10]), QString("101").leftJustified(12) + QString("ARROZ GERAL FARDO 30KG").leftJustified(50)
                                 + QString("FARDO 30KG").rightJustified(25) + QString(17, '_').rightJustified(25));
    // p1[10] to p1[59] are the 50 items 101..150; page 2 holds 151..160 at p2[10]..p2[19], and the
    // end block's rule is at p2[21].
    EXPECT_TRUE(linha(p1[59]).startsWith("150 "));
    EXPECT_EQ(linha(p2[6]), linha(p1[6]));
    EXPECT_TRUE(linha(p2[10]).startsWith("151 "));
    EXPECT_TRUE(linha(p2[19]).startsWith("160 "));
    EXPECT_EQ(linha(p2[21]), QString(137, '-'));
}

// Long segment, brand, sub-segment and supplier names are cut to their
// fields: every column stays where the header puts it and no line runs past
// the form's 137 columns.
TEST_F(AutorizacaoRecebimento, LongNamesAreCutToTheirFields)
{
    // Names of 40 characters, plus a 60-character supplier name, are longer than every field they
    // fill.
    tdb.exec("update seg set segdes = repeat('S', 40); update marcas set marcasdes = repeat('M', 40); "
             "update sseg set ssegdes = repeat('E', 40); update par set pardes = repeat('F', 60) where parcod = 20");
    const QList<QByteArray> linhas = imprime(1).split('\n');
    int itens = 0;
    for (QByteArray l : linhas) {
        // The printer's set-up codes and the form feeds take no column.
        const QByteArray inicio("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x32\x1b\x4f\x1b\x2b\x42", 14);
        if (l.startsWith(inicio))
            l.remove(0, inicio.size());
        // l is a copy (the loop takes it by value), so removing form feeds and carriage returns
        // changes only what is measured.
        l = l.replace('\f', QByteArray()).replace('\r', QByteArray());
        EXPECT_LE(l.size(), 137) << l.constData();
        if (l.startsWith("101 ")) {
            ++itens;
            // The 50-wide description takes 40 S, a space and 9 M (40 + 1 + 9 = 50), so the brand
            // is cut and the sub-segment is left out of it. The 25-wide packing column is filled
            // by the first 25 E.
            EXPECT_EQ(QString::fromLatin1(l), QString("101").leftJustified(12) + QString(40, 'S') + " " + QString(9, 'M')
                                                  + QString(25, 'E') + QString(17, '_').rightJustified(25));
        }
        if (l.startsWith("4711-1 ")) {
            // Column 42 is 15 + 13 + 14, and only 50 of the 60 F fit the supplier field.
            EXPECT_EQ(QString::fromLatin1(l).mid(42), QString(50, 'F'));
        }
    }
    // One copy prints product 101 exactly once.
    EXPECT_EQ(itens, 1);
}

TEST_F(AutorizacaoRecebimento, TheScreenFindsOnlyEntryInvoicesAndChecksItsFilters)
{
    auto *f = new TFormAutRec;
    kv::test::showActive(f);
    // Each case leaves a single filter empty and expects that filter's message as the body of the
    // box, the text after its first line.
    const struct {
        const char *numero, *serie, *forn;
        const char *mensagem;
    } casos[] = {
        {"", "1", "20", "Informe o número da nota fiscal."},
        {"4711", "", "20", "Informe a série da nota fiscal."},
        {"4711", "1", "", "Informe o fornecedor da nota fiscal."},
    };
    for (const auto &c : casos) {
        f->EditNumero->SetText(c.numero);
        f->EditSerie->SetText(c.serie);
        f->EditForn->SetText(c.forn);
        f->EditFornDes->SetText("ALIMENTOS SA");
        kv::ModalScript script;
        // Pressing OK closes the message box, which would otherwise block tbSelecionarClick.
        script.press("&OK");
        f->tbSelecionarClick();
        EXPECT_EQ(script.last().text.section('\n', 1), c.mensagem);
    }
    f->EditNumero->SetText("4711");
    f->EditSerie->SetText("1");
    f->EditForn->SetText("20");
    f->EditFornDes->SetText("ALIMENTOS SA");
    f->tbSelecionarClick();
    // Only the entry invoice from partner 20 is listed, with its 60 items.
    ASSERT_EQ(f->GridNotas->RowCount(), 1);
    EXPECT_EQ(f->GridItens->RowCount(), 60);
    EXPECT_TRUE(f->tbImprimir->isEnabled());
    // The sale to the customer of the same number is not an entry.
    f->EditForn->SetText("30");
    // Editing the supplier disables printing until a new search is run.
    EXPECT_FALSE(f->tbImprimir->isEnabled());
    f->EditFornDes->SetText("MERCADO AZUL");
    f->tbSelecionarClick();
    // Invoice 2 has the same number and series but is a sale to partner 30, so an entry-only
    // search finds nothing.
    EXPECT_EQ(f->GridNotas->RowCount(), 0);
    delete f;
    kv::LimpaRegistroTelas();
}

TEST_F(AutorizacaoRecebimento, TheSearchAndThePrintRunUnderTheirWaitWindows)
{
    // Gives the desktop folder where the file print lands; the print file is looked up there.
    kv::test::DesktopTeste desktop;
    auto *f = new TFormAutRec;
    kv::test::showActive(f);
    f->EditNumero->SetText("4711");
    f->EditSerie->SetText("1");
    f->EditForn->SetText("20");
    f->EditFornDes->SetText("ALIMENTOS SA");
    {
        VigiaAguarde vigia;
        f->tbSelecionarClick();
        EXPECT_EQ(vigia.mostradas, QStringList{"Processando Dados"});
    }
    EXPECT_FALSE(aguardeVisivel());
    ASSERT_EQ(f->GridNotas->RowCount(), 1);

    // The stub picks the file destination with one copy, and it is cleared afterwards so later
    // tests do not inherit it.
    kv::MostraEscolhaImpressora = [](const QString &) { return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1}; };
    {
        VigiaAguarde vigia;
        f->tbImprimirClick();
        EXPECT_EQ(vigia.mostradas, QStringList{"Imprimindo Relatório"});
    }
    kv::MostraEscolhaImpressora = {};
    EXPECT_FALSE(aguardeVisivel());
    EXPECT_TRUE(QFile::exists(QDir(desktop.Caminho()).filePath("AutorizacaoRecebimento.txt")));

    // A search that fails closes its wait window before the message shows.
    tdb.exec("alter table nfi rename to nfi_fora");
    // Starts as true, so the check fails if the dialog callback never runs.
    bool aguardeNaMensagem = true;
    {
        VigiaAguarde vigia;
        kv::ModalScript script;
        script.call([&](QDialog &d) {
            aguardeNaMensagem = aguardeVisivel();
            // Closes the error dialog so tbSelecionarClick can return.
            d.done(1);
        });
        f->tbSelecionarClick();
        // No script step is left over, which proves the error dialog did appear.
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(vigia.mostradas, QStringList{"Processando Dados"});
    }
    // The table is restored before the checks run.
    tdb.exec("alter table nfi_fora rename to nfi");
    EXPECT_FALSE(aguardeNaMensagem);
    EXPECT_FALSE(aguardeVisivel());
    delete f;
    kv::LimpaRegistroTelas();
}

} // namespace
