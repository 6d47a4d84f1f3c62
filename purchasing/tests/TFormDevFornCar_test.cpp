// The return-to-supplier screen: a loading map captured and spread, the
// codes that cannot change once lines exist, a failed save that keeps the
// screen's data, and the manual dialog with its quantity checks.

#include "core/PastaPrograma.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/returns/TFormDevFornCar.h"
#include "purchasing/returns/TFormDevFornCarInserir.h"
#include "purchasing/tests/ApoioDevolucaoFornecedor.h"
#include "shell/RegistroTelas.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Alimentos' rice: entry 100 with 10 and entry 101 with 6; the map asks
// for 12 under the supplier code 101.
struct TelaDevFornCar : ::testing::Test, kv::test::BancoDevolucaoFornecedor {
    // The screen under test. It is built after the fixture's rows exist, so it opens on them, and
    // it is deleted in the destructor.
    TFormDevFornCar *f = nullptr;
    // Holds the map file that arquivoMapa writes, and one test also makes it the program folder.
    // Its files go when the fixture ends.
    QTemporaryDir pasta;
    TelaDevFornCar()
    {
        // Product 1 gets the supplier code '101', which is the code the map's CODPROD names, so
        // the captured line resolves to product 1.
        tdb.exec("update fpe set fpecodproforn = '101' where fpeprocod = 1");
        // Two returnable entries of product 1, the older first: 10 units on entry 100 and 6 on
        // entry 101, 16 in all.
        entradaDevolvivel(100, 100, "2026-05-01");
        linhaEntrada(100, 1, 11, "10", "100", "100", "18");
        entradaDevolvivel(101, 101, "2026-06-01");
        linhaEntrada(101, 1, 11, "6", "66", "66", "11.88");
        f = new TFormDevFornCar;
        kv::test::showActive(f);
    }
    ~TelaDevFornCar() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    // Sets the text and calls the exit handler directly, as if the user had left the field, so its
    // lookup runs without moving focus.
    void codigo(TEdit *e, const char *texto)
    {
        e->SetText(QString::fromLatin1(texto));
        e->OnExit(e);
    }
    // Starts a new return and fills operation 50, supplier 20 and reason 1, each through its exit
    // handler. Every test that needs lines calls this first.
    void cabecalho()
    {
        f->tbNovoClick();
        codigo(f->EditOpnf, "50");
        codigo(f->EditForn, "20");
        codigo(f->EditMotivo, "1");
    }
    QString arquivoMapa(const QByteArray &conteudo)
    {
        const QString nome = pasta.filePath("mapa.xml");
        QFile a(nome);
        a.open(QIODevice::WriteOnly);
        a.write(conteudo);
        return nome;
    }
    // Loading 4711: 12 of the supplier code 101.
    QString mapaArroz()
    {
        return arquivoMapa("<MAPA><NUMCAR>4711</NUMCAR><DTEMISS>15/06/2026</DTEMISS><PRODUTO><CODPROD>101</CODPROD>"
                           "<NOMEPROD>ARROZ</NOMEPROD><QUANT>12</QUANT></PRODUTO></MAPA>");
    }
    // The chooser is replaced by a lambda that returns the file, so no dialog opens, and the
    // script's OK closes the result message. section('\n', 1) drops the message's first line and
    // keeps the body.
    void capturaMapa()
    {
        const QString nome = mapaArroz();
        f->EscolheArquivoMapa = [nome] { return nome; };
        kv::ModalScript script;
        script.press("&OK");
        f->bbCapturarXMLClick();
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Nenhuma crítica encontrada. Arquivo importado com sucesso!\nConfirme as informações na tela e "
                  "clique em gravar.");
    }
    QString q(const char *sql) const { return tdb.scalar(QString::fromUtf8(sql)); }
};

TEST_F(TelaDevFornCar, TheCapturedMapIsSpreadOverBothEntries)
{
    cabecalho();
    EXPECT_EQ(f->MemoObs->Text(), "DEVOLUCAO DE MERCADORIA");
    capturaMapa();
    EXPECT_EQ(f->EditCarregamento->Text(), "4711");
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabItensCar);
    ASSERT_EQ(f->GridMapa->RowCount(), 1);
    // 16,00 is the 10 + 6 returnable on both entries, 12,00 is what the map asks for and 2 is the
    // number of entries used.
    EXPECT_EQ(f->GridMapa->Cells(4, 0), "16,00");
    EXPECT_EQ(f->GridMapa->Cells(5, 0), "12,00");
    EXPECT_EQ(f->GridMapa->Cells(6, 0), "2");
    ASSERT_EQ(f->GridCab->RowCount(), 2);
    EXPECT_EQ(f->GridCab->Cells(0, 1), "101");
    // The spread takes from entry 100 first, all of its 10, then 12 - 10 = 2 from entry 101, which
    // is the second header row.
    f->MostraItensDaNota(1);
    ASSERT_EQ(f->GridItens->RowCount(), 1);
    EXPECT_EQ(f->GridItens->Cells(4, 0), "2,00");
}

TEST_F(TelaDevFornCar, TheMapFileDialogStartsInTheProgramFolder)
{
    const QString nome = mapaArroz();
    // The program folder is set to the temporary directory, where the file dialog is expected to
    // open.
    kv::DefinePastaPrograma(pasta.path() + "/");
    cabecalho();
    QString inicial, titulo;
    {
        kv::ModalScript script;
        // Records where the dialog opened and its title, then selects the map and accepts it,
        // standing in for the user's choice.
        script.with<QFileDialog>([&](QFileDialog &d) {
            inicial = d.directory().absolutePath();
            titulo = d.windowTitle();
            d.selectFile(nome);
            static_cast<QDialog &>(d).accept();
        });
        script.press("&OK");
        f->bbCapturarXMLClick();
    }
    // Reset before the checks, so no later test inherits the temporary folder.
    kv::DefinePastaPrograma(QString());
    EXPECT_EQ(inicial, QDir(pasta.path()).absolutePath());
    EXPECT_EQ(titulo, "Selecione o arquivo a importar");
    EXPECT_EQ(f->EditCarregamento->Text(), "4711");
}

TEST_F(TelaDevFornCar, CodesCannotChangeOnceLinesExist)
{
    cabecalho();
    capturaMapa();
    const struct {
        TEdit *campo;
        const char *novo, *antigo;
        QString mensagem;
    } casos[] = {
        {f->EditOpnf, "51", "50", "A operação não pode ser alterada quando se tem item lançado!"},
        {f->EditForn, "21", "20", "O fornecedor não pode ser alterado quando se tem item lançado!"},
        {f->EditMotivo, "2", "1", "O motivo não pode ser alterado quando se tem item lançado!"},
    };
    // Each case has its own script: the exit handler refuses the new code, the OK closes the
    // warning, and the field shows its old code again.
    for (const auto &c : casos) {
        kv::ModalScript script;
        script.press("&OK");
        codigo(c.campo, c.novo);
        EXPECT_EQ(script.last().text.section('\n', 1), c.mensagem);
        EXPECT_EQ(c.campo->Text(), c.antigo);
    }
}

TEST_F(TelaDevFornCar, AFailedSaveKeepsTheScreenAndTheUserSavesAgain)
{
    cabecalho();
    capturaMapa();
    // A trigger that raises on every insert into estmv, so the save fails once it reaches the
    // stock movements.
    tdb.exec("create function falha() returns trigger language plpgsql as $$ begin raise exception 'estoque recusado "
             "pelo teste'; end $$; create trigger falha before insert on estmv for each row execute function falha()");
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravarClick();
        EXPECT_TRUE(script.last().text.contains("estoque recusado pelo teste")) << script.last().text.toStdString();
    }
    // After the failure the screen is still working, keeps both distribution lines, and no invoice
    // under operation 50 reached the table.
    EXPECT_TRUE(f->Trabalhando());
    EXPECT_EQ(f->Distribuicao().linhas.size(), 2);
    EXPECT_EQ(q("select count(*) from nf where nfopnfcod = 50"), "0");

    // With the trigger gone, the same screen saves on the next click. It then leaves working mode
    // and empties its distribution.
    tdb.exec("drop trigger falha on estmv");
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravarClick();
    EXPECT_EQ(script.last().text.section('\n', 1), "Nota Cadastrada com sucesso.");
    EXPECT_FALSE(f->Trabalhando());
    EXPECT_TRUE(f->Distribuicao().linhas.isEmpty());
    // Each entry returns at its own line's price. Entry 100 gives all 10 units for 100.00. Entry
    // 101's 6 units cost 66, so 11 each, and its 2 units give 22.00.
    EXPECT_EQ(q("select string_agg(nfdevolnum || ' ' || nfvlpro::numeric(10,2), '; ' order by nfdevolnum) from nf "
                "where nfopnfcod = 50"),
              "100 100.00; 101 22.00");
}

TEST_F(TelaDevFornCar, ProductsTypedByHandAreMergedAndSpread)
{
    cabecalho();
    kv::ModalScript script;
    // The handler runs when the manual dialog opens, with the header's supplier 20 already passed
    // in.
    script.with<TFormDevFornCarInserir>([&script](TFormDevFornCarInserir &d) {
        EXPECT_EQ(d.Fornecedor, 20);
        d.EditProduto->SetText("101");
        d.EditProdutoExit();
        EXPECT_EQ(d.EditProdutoDes->Text(), "ARROZ");
        // 500 units in packages of 6; 10 and 6 returnable on the two
        // entries, in their lines' quantity, which the spread takes.
        EXPECT_EQ(d.EditQtdeDisp->Text(), "83,33");
        // 16,00 is the 10 + 6 returnable on the two entries.
        EXPECT_EQ(d.EditQtdeDispDevol->Text(), "16,00");
        // 17 is over the 16 returnable, so Adiciona refuses it with the message checked below, and
        // the scripted OK closes that message.
        d.EditQtdeEntr->SetText("17");
        d.Adiciona();
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "A quantidade informada é maior que a quantidade disponível para Devolução .");
        // 11 fits, but it is more than entry 100's 10, so the spread needs both entries and makes
        // two distribution lines.
        d.EditQtdeEntr->SetText("11");
        d.Adiciona();
        d.bbOK->click();
    });
    script.press("&OK");
    f->bbInserirManualClick();
    // One loading line holds the 11 accepted; the refused 17 left nothing behind.
    ASSERT_EQ(f->Carregamento().size(), 1);
    EXPECT_EQ(f->Carregamento()[0].qtde, Decimal(11));
    EXPECT_EQ(f->Distribuicao().linhas.size(), 2);
}

TEST_F(TelaDevFornCar, ACodeTheSupplierDoesNotSupplyOpensTheSearch)
{
    TFormDevFornCarInserir d;
    d.Fornecedor = 20;
    kv::ModalScript script;
    // The search window that opens is closed with the scripted result 2, and no product is filled
    // in.
    script.result(2);
    // Soda is supplied by Bebidas under "B-3".
    d.EditProduto->SetText("B-3");
    d.EditProdutoExit();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(d.EditProdutoDes->Text().isEmpty());
}

TEST(DevolucaoManual, TheQuantityIsCheckedAgainstBothFiguresAsTyped)
{
    kv::ProdutoDevolucaoManual p;
    p.produto = 1;
    p.disponivel = Decimal(5);
    p.disponivelDevol = Decimal(30);
    const struct {
        int produto;
        std::optional<Decimal> qtde;
        Decimal devol;
        const char *mensagem;
    } casos[] = {
        {0, Decimal(1), Decimal(30), "Informe o produto."},
        {1, std::nullopt, Decimal(30), "A quantidade deve ser maior que zero."},
        {1, Decimal(0), Decimal(30), "A quantidade deve ser maior que zero."},
        {1, Decimal(6), Decimal(30), "A quantidade informada é maior que a quantidade disponível."},
        {1, Decimal(5), Decimal(4), "A quantidade informada é maior que a quantidade disponível para Devolução ."},
        {1, Decimal(5), Decimal(5), ""},
    };
    // Only disponivelDevol changes per case; disponivel stays 5. The checks run in order: product,
    // quantity present and above zero, against 5, then against disponivelDevol. So 6 fails the
    // first figure despite 30, 5 passes it but fails 4, and 5 against 5 passes with an empty
    // message.
    for (const auto &c : casos) {
        p.disponivelDevol = c.devol;
        EXPECT_EQ(kv::RecusaQtdeDevolucaoManual(c.produto, c.qtde, p), QString::fromUtf8(c.mensagem));
    }
}

} // namespace
