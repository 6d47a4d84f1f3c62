// The complementary invoice screen headless on the database: the wizard's
// kinds, the base invoice through its dialog, typing amounts (the rate
// columns recompute the tax), the save, and the supplier's XML read into an
// entry complement, with each way a file can be refused.

#include "invoicing/issue/TFormComplICMS.h"

#include "invoicing/issue/ComplementoNotaFiscal.h"
#include "invoicing/issue/ImportacaoXMLComplemento.h"
#include "invoicing/issue/TFormComplICMSListaNF.h"
#include "invoicing/tests/ApoioComplemento.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Drops the dialog text up to its first line break, leaving the message body.
QString corpoCompl(const kv::ShownDialog &dialogo)
{
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

// The supplier's XML used by the import tests. It is an empty string when the file cannot be
// opened, so the import then fails on content.
QString fixtureCompl()
{
    QFile f(kv::test::sourceDir() + QStringLiteral("/invoicing/tests/fixtures/complemento_entrada.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Loads kComplemento, grants insert, change and delete so the toolbar acts on them, and shows the
// screen active before any test runs.
struct TelaComplemento : ::testing::Test, kv::test::BancoFaturamento {
    TFormComplICMS *f = nullptr;
    QTemporaryDir pasta;

    TelaComplemento()
    {
        tdb.exec(kv::test::kComplemento);
        f = new TFormComplICMS;
        f->PodeIncluir = f->PodeAlterar = f->PodeExcluir = true;
        kv::test::showActive(f);
    }
    ~TelaComplemento() override { delete f; }

    // A new complement of the kind on the operation, with the base invoice
    // chosen in the dialog.
    void novo(bool entrada, const char *operacao, int base)
    {
        (entrada ? f->bbEntrada : f->bbSaida)->Click();
        // After the kind comes a new record, then the operation code is typed.
        f->tbNovo->Click();
        f->DBEdit1->SetText(QString::fromLatin1(operacao));
        // The exit handler is run directly, as leaving the field would run it.
        f->DBEdit1->OnExit(f->DBEdit1);
        kv::ModalScript script;
        // The list dialog is modal, so its handler is registered before the click that opens it.
        // The handler picks the base invoice by nfcod, and a missing one fails the test.
        script.with<TFormComplICMSListaNF>([base](TFormComplICMSListaNF &d) {
            ASSERT_TRUE(d.QueryNF.Locate(QStringLiteral("nfcod"), base));
            d.Escolhe();
        });
        f->bbLnf->Click();
    }
    // Joins one field's values over all item rows with slashes, using - for null, as in 10.02/-.
    // The cursor goes back to the first row so that following edits start there.
    QString coluna(const char *campo)
    {
        QStringList l;
        for (f->QueryNFI.First(); !f->QueryNFI.Eof(); f->QueryNFI.Next()) {
            TField *c = f->QueryNFI.FieldByName(QLatin1String(campo));
            l << (c->IsNull() ? QStringLiteral("-") : c->AsDecimal().toString());
        }
        f->QueryNFI.First();
        return l.join(u'/');
    }
    // The same walk, but with each field's text, as for the S/N marks of alterado.
    QString texto(const char *campo)
    {
        QStringList l;
        for (f->QueryNFI.First(); !f->QueryNFI.Eof(); f->QueryNFI.Next())
            l << f->QueryNFI.FieldByName(QLatin1String(campo))->AsString();
        f->QueryNFI.First();
        return l.join(u'/');
    }
    // Writes the XML as UTF-8 into the temporary folder and returns the path. Truncating means a
    // second call with the same name replaces the earlier content.
    QString arquivo(const QString &xml, const char *nome = "nota.xml")
    {
        const QString caminho = pasta.filePath(QLatin1String(nome));
        QFile a(caminho);
        a.open(QIODevice::WriteOnly | QIODevice::Truncate);
        a.write(xml.toUtf8());
        return caminho;
    }
    // Saves, answering the question Yes; the messages shown after it.
    QStringList grava()
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        f->tbGravar->Click();
        QStringList l;
        // Index 0 is the save question itself, so a save that shows no further message returns an
        // empty list.
        for (std::size_t i = 1; i < script.shown().size(); ++i)
            l << corpoCompl(script.shown()[i]);
        return l;
    }
};

// The entry kind opens page 1 with the supplier as partner and an editable number, and leaving
// returns to page 0. The output kind makes the number read-only in the info colour, and a new
// output complement offers no XML import.
TEST_F(TelaComplemento, TheKindSetsCaptionPartnerAndWhetherTheNumberIsTyped)
{
    f->bbEntrada->Click();
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 1);
    EXPECT_EQ(f->Caption(), "Complemento de Nota Fiscal de Entrada");
    EXPECT_EQ(f->LabelParceiro->Caption(), "Fornecedor");
    EXPECT_FALSE(f->DBEditNFComplNum->ReadOnly());
    f->tbSair->Click();
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
    f->bbSaida->Click();
    EXPECT_EQ(f->Caption(), "Complemento de Nota Fiscal de Saída");
    EXPECT_EQ(f->LabelParceiro->Caption(), "Cliente");
    EXPECT_TRUE(f->DBEditNFComplNum->ReadOnly());
    EXPECT_EQ(f->DBEditNFComplNum->Color(), clInfoBk);
    f->tbNovo->Click();
    EXPECT_FALSE(f->tbImportarXML->isEnabled());
}

TEST_F(TelaComplemento, TypedAmountsRecomputeTheTaxAndOnlyChangedRowsAreSaved)
{
    novo(false, "601", 1);
    EXPECT_EQ(f->EditParDes->Text(), "MERCADO AZUL");
    EXPECT_EQ(f->Mnfobs->Text(), "Nota de Complemento de ICMS referente à Nota: 77  Serie:1  De: 02/05/2024");
    // The base items, their rates copied and their amounts empty.
    EXPECT_EQ(coluna("nfiprocod"), "1/2");
    EXPECT_EQ(coluna("nfialiqicms"), "18/18");
    EXPECT_EQ(coluna("nfibcicms"), "-/-");
    // Browsing, leaving the rate column changes nothing.
    f->SaiColuna(6);
    EXPECT_EQ(coluna("nfivlicms"), "-/-");

    // ARROZ: 100.25 at 10 % gives 10.025, to 10.02.
    f->QueryNFI.First();
    f->QueryNFI.Edit();
    f->QueryNFI.FieldByName(QStringLiteral("nfibcicms"))->SetAsDecimal(Decimal::fromString(u"100.25"));
    f->QueryNFI.FieldByName(QStringLiteral("nfialiqicms"))->SetAsDecimal(Decimal(10));
    f->SaiColuna(6);
    // For ST, 100.35 at 10 % gives 10.035, kept as 10.04. Leaving column 9 recomputes it, as
    // leaving column 6 did for ICMS.
    f->QueryNFI.FieldByName(QStringLiteral("nfibcicmsst"))->SetAsDecimal(Decimal::fromString(u"100.35"));
    f->QueryNFI.FieldByName(QStringLiteral("nfialiqicmsst"))->SetAsDecimal(Decimal(10));
    f->SaiColuna(9);
    f->QueryNFI.Post();
    // FEIJAO: only other expenses.
    f->QueryNFI.Next();
    f->QueryNFI.Edit();
    f->QueryNFI.FieldByName(QStringLiteral("nfivloutrasdesp"))->SetAsDecimal(Decimal(5));
    f->QueryNFI.Post();
    // Other expenses alone leave a row unmarked: only ARROZ is S, and only its row is saved.
    EXPECT_EQ(coluna("nfivlicms"), "10.02/-");
    EXPECT_EQ(coluna("nfivlicmsst"), "10.04/-");
    EXPECT_EQ(texto("alterado"), "S/N");
    // The user can neither add nor remove a row.
    EXPECT_THROW(f->QueryNFI.Append(), EAbort);
    EXPECT_THROW(f->QueryNFI.Delete(), EAbort);

    EXPECT_TRUE(grava().isEmpty());
    ASSERT_GT(f->Nota, 0);
    // One item is saved. The header carries ICMS 10.02 and ST 10.04, a total of 10.04, and the
    // assigned number 101, which the screen then shows.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfnum, trim_scale(nfvl), trim_scale(nfvlicms), "
                                   "trim_scale(nfvlicmsst), (select count(*) from nfi where nfinfcod = nfcod)) from "
                                   "nf where nfcod = %1")
                        .arg(f->Nota)),
              "101|10.04|10.02|10.04|1");
    EXPECT_EQ(f->DBEditNFComplNum->Text(), "101");
}

// Nothing is written and the screen stays in insert mode. Codes above 1000 are counted as the
// invoices a save would add.
TEST_F(TelaComplemento, NoChangedRowRefusesTheSave)
{
    novo(false, "601", 1);
    EXPECT_EQ(grava(),
              QStringList{"É necessário informar pelo menos um item para lançamento da Nota de Complemento"});
    EXPECT_TRUE(f->Inserindo());
    EXPECT_EQ(valor("select count(*) from nf where nfcod > 1000"), "0");
}

// The base items carry the supplier's codes A-10 and S-30, which the XML items are matched
// against.
TEST_F(TelaComplemento, AValidXMLFillsItemsAndHeaderAndIsSavedWithItsNumber)
{
    novo(true, "602", 9);
    EXPECT_EQ(texto("fpecodproforn"), "A-10/S-30");
    QList<kv::LinhaXMLComplemento> log;
    // The log holds one line per product, padded to a fixed width, and ends with the closing line.
    ASSERT_TRUE(f->ImportaXMLComplemento(arquivo(fixtureCompl()), log));
    QStringList textos;
    for (const auto &l : log)
        textos << l.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("Ok             - A-10     - ARROZ TIPO 1") + QString(43, u' ')));
    EXPECT_EQ(textos.last(), "Leitura de XML finalizada");
    // Both rows are filled from the file and marked S, and the number and series also come from
    // the file.
    EXPECT_EQ(coluna("nfibcicms"), "100/30");
    EXPECT_EQ(coluna("nfivlicms"), "18/5.4");
    EXPECT_EQ(coluna("nfibcicmsst"), "120/-");
    EXPECT_EQ(coluna("nfivlicmsst"), "3.6/-");
    EXPECT_EQ(coluna("nfivlipi"), "0/3");
    EXPECT_EQ(texto("alterado"), "S/S");
    EXPECT_EQ(f->DBEditNFComplNum->Text(), "7777");
    EXPECT_EQ(f->DBEditNFComplSerie->Text(), "2");
    // The XML's header totals are on the screen as the file has them, the
    // exempt and other sums from the items; the save recomputes its own.
    QStringList totais;
    for (const char *c : {"nfvl", "nfvlpro", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlipi",
                          "nfvlisento", "nfvloutros"})
        totais << f->EditTotaisXML.value(QLatin1String(c))->Text();
    EXPECT_EQ(totais.join(u'/'), "6.60/0.00/130.00/23.40/120.00/3.60/3.00/0.00/0.00");
    EXPECT_TRUE(f->EditTotaisXML.value(QStringLiteral("nfvl"))->ReadOnly());
    // No dhSaiEnt: the exit date is the issue date.
    const kv::Complemento c = f->ComplementoDaTela();
    EXPECT_EQ(c.saida, c.emissao);
    EXPECT_EQ(c.emissao.date(), QDate(2024, 6, 10));
    // Nothing reached the database before the save.
    EXPECT_EQ(valor("select count(*) from nf where nfcod > 1000"), "0");

    EXPECT_TRUE(grava().isEmpty());
    // The saved invoice, joined to its nfe row, holds the file's number and series, emission type
    // T, and the key and protocol fields. Its total of 3.6 is computed at the save, not taken from
    // the file's 6.60.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfnum, nfserie, nftipoemissao, trim_scale(nfvl), "
                                   "nfechave, nfe_infprot_nprot, nfe_infprot_cstat, nfe_infprot_tpamb) from nf join "
                                   "nfe on nfenfcod = nfcod where nfcod = %1")
                        .arg(f->Nota)),
              "7777|2|T|3.6|NFe35240599888777000166550020000077771000077778|135240000077777|100|1");
    // After the save, the header totals taken from the file are cleared.
    EXPECT_TRUE(f->EditTotaisXML.value(QStringLiteral("nfvl"))->Text().isEmpty());
}

TEST_F(TelaComplemento, ASuppliersNumberThatIsNoWholeNumberIsRefusedNeverSavedAsZero)
{
    // Typed by keys: the field's filter lets the comma in, and "1,2" was
    // read as 0 and saved as invoice 0.
    novo(true, "602", 9);
    // One changed row, so the save reaches the number check rather than the refusal for having no
    // item.
    f->QueryNFI.First();
    f->QueryNFI.Edit();
    f->QueryNFI.FieldByName(QStringLiteral("nfibcicms"))->SetAsDecimal(Decimal(100));
    f->QueryNFI.FieldByName(QStringLiteral("nfialiqicms"))->SetAsDecimal(Decimal(10));
    f->SaiColuna(6);
    f->QueryNFI.Post();
    // A scripted dialog leaves no window active: the screen comes to the
    // front again, as the user's click would bring it.
    kv::test::showActive(f);
    f->DBEditNFComplNum->SetFocus();
    QCoreApplication::processEvents();
    kv::test::type(QStringLiteral("1,2"));
    ASSERT_EQ(f->DBEditNFComplNum->Text(), "1,2");
    // Invoices are counted before the attempt, so the check after it shows that none was added.
    const QString notas = valor("select count(*) from nf");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpoCompl(script.last()), "Valor inválido para o campo \"Nota de Complemento\".");
    }
    // Refused: no invoice added, the screen still inserting, the text kept as typed and the focus
    // back on the field.
    EXPECT_EQ(valor("select count(*) from nf"), notas);
    EXPECT_TRUE(f->Inserindo());
    EXPECT_EQ(f->DBEditNFComplNum->Text(), "1,2");
    EXPECT_TRUE(f->DBEditNFComplNum->hasFocus());

    // Typed again as a number, it is the number saved.
    kv::test::showActive(f);
    // Selecting all makes the new keys replace 1,2.
    f->DBEditNFComplNum->selectAll();
    kv::test::type(QStringLiteral("88"));
    EXPECT_EQ(grava(), QStringList());
    ASSERT_GT(f->Nota, 0);
    EXPECT_EQ(valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(f->Nota)), "88");
}

// Every case imports into the same new complement. After each refusal the rows must be as before,
// which lets the next case start from the same state.
TEST_F(TelaComplemento, ARefusedXMLLogsWhyAndChangesNothing)
{
    const QString xml = fixtureCompl();
    struct Caso {
        const char *nome;
        QString conteudo;
        const char *linha;  // the start of a red line of the log
    };
    // A document with a DOCTYPE is refused outright, whatever the declaration holds.
    const Caso casos[] = {
        {"not an NF-e", QStringLiteral("<?xml version=\"1.0\"?><pedido/>"), "Arquivo XML desconhecido"},
        {"type declaration",
         QString(xml).replace(QStringLiteral("<nfeProc"),
                              QStringLiteral("<!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><nfeProc")),
         "Documento XML com declaração de tipo (DOCTYPE) não é aceito"},
        {"unknown supplier", QString(xml).replace(QStringLiteral("<CNPJ>99888777000166"), QStringLiteral("<CNPJ>12345678000195")),
         "! Fornecedor: 12345678000195 - ATACADO SP não encontrado."},
        {"another destination",
         QString(xml).replace(QStringLiteral("<CNPJ>11222333000181"), QStringLiteral("<CNPJ>55444333000122")),
         "Este XML não está destinada à esta empresa.\r\nDestinatário no XML:55444333000122 - MATRIZ\r\nEmpresa "
         "Logada :    11222333000181 - MATRIZ"},
        {"an unregistered product", QString(xml).replace(QStringLiteral("S-30"), QStringLiteral("S-99")),
         "NAO CADASTRADO - S-99     - SAL REFINADO"},
    };
    novo(true, "602", 9);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QList<kv::LinhaXMLComplemento> log;
        EXPECT_FALSE(f->ImportaXMLComplemento(arquivo(c.conteudo), log));
        // Log lines of type 1 are the red ones, and the first red line must name the reason.
        QStringList vermelhas;
        for (const auto &l : log)
            if (l.tipo == 1)
                vermelhas << l.texto;
        ASSERT_FALSE(vermelhas.isEmpty());
        EXPECT_TRUE(vermelhas.first().startsWith(QString::fromUtf8(c.linha))) << vermelhas.first().toStdString();
        EXPECT_EQ(coluna("nfibcicms"), "-/-");
        EXPECT_EQ(texto("alterado"), "N/N");
        EXPECT_TRUE(f->DBEditNFComplNum->Text().isEmpty());
    }
    // An unregistered product: every product listed with its status.
    QList<kv::LinhaXMLComplemento> log;
    // Even when refused, the log lists every product with its status. The fifth and fourth lines
    // from the end belong to the registered A-10 and to ARROZ.
    f->ImportaXMLComplemento(arquivo(QString(xml).replace(QStringLiteral("S-30"), QStringLiteral("S-99"))), log);
    ASSERT_GE(log.size(), 6);
    EXPECT_TRUE(log[log.size() - 5].texto.startsWith(QStringLiteral("Ok             - A-10")));
    EXPECT_TRUE(log[log.size() - 4].texto.startsWith(QStringLiteral("Kelvora     - 1        - ARROZ")));

    // Stored already (this number and series from this supplier).
    tdb.exec("insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta) values "
             "(50, 7777, '2', 10, 70, 602, 'FT')");
    // With an invoice of the file's number and series from supplier 70 already stored, the import
    // stops with the duplicate line last.
    log.clear();
    EXPECT_FALSE(f->ImportaXMLComplemento(arquivo(xml), log));
    EXPECT_EQ(log.last().texto, "! NOTA: 7777 JÁ CADASTRADA NA BASE DE DADOS.");
}

TEST_F(TelaComplemento, AManagerialOperationIsRefusedBeforeTheFileDialog)
{
    // An entry of a managerial operation to complement.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id) "
             "values (404, 'COMPRA G', 'E', 'CO', 'NF', 'G', 'A', 1);"
             "insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta, nftipoemissao) values "
             "(10, 556, '1', 10, 70, 404, 'SA', 'T')");
    // Base invoice 10 carries number 556, which the screen shows once it is chosen.
    novo(true, "603", 10);
    EXPECT_EQ(f->DBEdit22->Text(), "556");
    bool perguntou = false;
    // The file chooser is replaced so the test can record whether it was reached; it returns an
    // empty path.
    f->EscolheArquivoXML = [&] {
        perguntou = true;
        return QString();
    };
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // The refusal comes before the chooser: one message is shown and perguntou stays false.
    f->tbImportarXML->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpoCompl(script.last()),
              "Só é possivel importar arquivos XML se a operação for \"Contábil\" ou \"Gerencial Contábil\".");
    EXPECT_FALSE(perguntou);
}

} // namespace
