// The import of a carrier's spreadsheet of freight bills: an XLSX file
// written here becomes cfrete rows with the sheet's mappings (payer codes in
// the screen's coding, CFOP by the carrier's state, exempt or base by the
// rate, the CPF's leading zeros, the date of use), an empty sheet commits
// nothing and still reports success, a bad row rolls everything back and is
// named; a file that is no spreadsheet, carries a document type declaration
// or unpacks beyond the limits is refused naming the file.

#include "purchasing/freight/PlanilhaConhecimentos.h"
#include "purchasing/freight/TFrmCFreteXml.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "platform/util/BaseException.h"
#include "purchasing/tests/ApoioConhecimentoFrete.h"

#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <functional>

namespace {

// A sheet written with libxlsxwriter: the header row, then the rows given
// by `preenche`.
QString planilha(const QTemporaryDir &pasta, const std::function<void(lxw_worksheet *)> &preenche)
{
    // Every sheet is named fretes.xlsx, so a second sheet built in the same folder would replace
    // the first; the duplicate-bill test builds its doubled sheet in another QTemporaryDir for
    // that reason.
    const QString caminho = pasta.filePath(QStringLiteral("fretes.xlsx"));
    lxw_workbook *livro = workbook_new(QFile::encodeName(caminho).constData());
    lxw_worksheet *folha = workbook_add_worksheet(livro, nullptr);
    lxw_format *data = workbook_add_format(livro);
    format_set_num_format(data, "dd/mm/yyyy");
    // Twenty-four titles, columns A to X. Only SEQ (0), CTRC (3), EMISSAO (4), CNPJ (8), FRETE
    // (14), TOTAL (19), BASE (21), ALIQ (22) and ICMS (23) receive data from `linha`; the other
    // titles only keep those columns in place.
    const char *titulos[] = {"SEQ", "B", "C",     "CTRC", "EMISSAO", "F", "G", "H",     "CNPJ", "J",    "K",    "L",
                             "M",   "N", "FRETE", "P",    "Q",       "R", "S", "TOTAL", "U",    "BASE", "ALIQ", "ICMS"};
    // The bound of 24 must match the number of titles, or the header is cut short or read past the
    // array.
    for (int c = 0; c < 24; ++c)
        worksheet_write_string(folha, 0, lxw_col_t(c), titulos[c], nullptr);
    // The header is already written, so the callback's rows start at sheet row 2.
    preenche(folha);
    (void)data;
    // EXPECT rather than ASSERT because the function returns a value. A failed close is recorded,
    // but the path is still returned.
    EXPECT_EQ(workbook_close(livro), LXW_NO_ERROR);
    return caminho;
}

// One data row: `linha` is the sheet's row from 1.
void linha(lxw_worksheet *f, int linha, double numero, const lxw_datetime *emissao, const char *emissaoTexto,
           const char *cnpj, const char *frete, double total, double base, double aliquota, double icms)
{
    // Converts the 1-based sheet row to libxlsxwriter's 0-based index: row 2 becomes index 1, the
    // first row under the header.
    const lxw_row_t r = lxw_row_t(linha - 1);
    worksheet_write_string(f, r, 0, "X", nullptr);
    worksheet_write_number(f, r, 3, numero, nullptr);
    // The emission goes in either as a real date cell or as the text "dd/mm/yyyy", so the tests
    // cover both forms the reader has to accept.
    if (emissao)
        worksheet_write_datetime(f, r, 4, const_cast<lxw_datetime *>(emissao), nullptr);
    else
        worksheet_write_string(f, r, 4, emissaoTexto, nullptr);
    // Written as text so the digits stay as given. A 10-digit CPF such as "1234567890" tests that
    // the import restores the leading zero.
    worksheet_write_string(f, r, 8, cnpj, nullptr);
    // The freight text drives cfrete_frete in the expected rows: CIF gives 0, FOB gives 1, and any
    // other text ("OUTRO") gives 2.
    worksheet_write_string(f, r, 14, frete, nullptr);
    worksheet_write_number(f, r, 19, total, nullptr);
    worksheet_write_number(f, r, 21, base, nullptr);
    worksheet_write_number(f, r, 22, aliquota, nullptr);
    worksheet_write_number(f, r, 23, icms, nullptr);
}

// Joins the freight test database (tdb, noBanco) with a temporary folder for the sheets. `f` is
// the screen under test, owned here and deleted at the end.
struct Importacao : ::testing::Test, kv::test::BancoFrete {
    QTemporaryDir pasta;
    TFrmCFreteXml *f = nullptr;

    Importacao()
    {
        // Bebidas (Rio) is a carrier; Bia's CPF starts with a zero.
        tdb.exec("update forn set fortforcod = 'TR' where forparcod = 21; "
                 "insert into par (parcod, pardes, parsit, parcnpjcpf, parmuncod) values "
                 "(40, 'BIA CLIENTE', 'A', '01234567890', 1)");
    }
    // Only the last screen is deleted here. `importa` overwrites `f` without deleting it, so tests
    // that import twice delete it in between.
    ~Importacao() override { delete f; }

    // "&Importar" on the screen over the file, for November 2025 (whose 1st
    // is a Saturday); the messages shown.
    std::vector<kv::ShownDialog> importa(const QString &arquivo, const char *confirma = "&Sim")
    {
        // A fresh screen on every call. The previous one must already be deleted, as the duplicate
        // test does before each repeat.
        f = new TFrmCFreteXml;
        kv::test::showActive(f);
        f->EditFornecedor->SetText("21");
        f->EditArquivo->SetText(arquivo);
        // The 15th appears in the confirmation text, and its month decides the date of use.
        f->DataLancamento->SetDate(QDate(2025, 11, 15));
        // The first box, the confirmation, is answered with `confirma`; the result box is answered
        // with OK. `shown()` lists them in the order they appeared.
        kv::ModalScript script;
        script.press(confirma).press("&OK");
        f->tbGravar->Click();
        return script.shown();
    }
    QString linhas() const
    {
        // One line per cfrete row, ordered by bill number, fields joined by spaces. A null
        // subseries prints as '-'. Numbers are cast to float8 so 150.00 prints as 150. The outer
        // coalesce turns an empty table into "" rather than null.
        return noBanco("select coalesce(string_agg(concat_ws(' ', cfrete_conhecimento, cfrete_serie, "
                       "coalesce(cfrete_subserie, '-'), cfrete_modelo, cfrete_destinatario_cod, cfrete_demi, "
                       "cfrete_dlan, cfrete_situacao, cfrete_frete, cfrete_fornecedor_cod, cfrete_cfop, "
                       "cfrete_comp_bcicms::float8, cfrete_comp_aliqicms::float8, cfrete_comp_vicms::float8, "
                       "cfrete_comp_isento::float8, cfrete_comp_outros::float8, cfrete_comp_totalserv::float8, "
                       "cfrete_empparcod, cfrete_tipo), E'\\n' order by cfrete_conhecimento), '') from cfrete");
    }
    // Drops everything up to the first newline and keeps the rest of the box text.
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
};

TEST_F(Importacao, EachRowBecomesAFreightBillWithTheSheetsMappings)
{
    // Sunday 2 November 2025, written as a date cell. The 1st is a Saturday, so the first business
    // day is Monday the 3rd, which is later than the 2nd and becomes the date of use.
    const lxw_datetime dia2 = {2025, 11, 2, 0, 0, 0};
    const QString arquivo = planilha(pasta, [&](lxw_worksheet *s) {
        // Row 101: the CPF "1234567890" matches partner 40's '01234567890'. The rate is 0, so the
        // base of 150 lands in the exempt column and the ICMS base stays 0.
        linha(s, 2, 101, &dia2, nullptr, "1234567890", "CIF", 150, 150, 0, 0);
        // Row 102: the CNPJ is partner 20's. Base 150 at 12 % gives ICMS 18 against a total of
        // 200. Emitted on the 10th, after the 3rd, so the 10th is kept as the date of use.
        linha(s, 3, 102, nullptr, "10/11/2025", "12345678000195", "FOB", 200, 150, 12, 18);
        linha(s, 4, 103, nullptr, "10/11/2025", "12345678000195", "OUTRO", 50, 50, 12, 6);
    });
    const auto mensagens = importa(arquivo);
    // Exactly two boxes: the confirmation, then the result.
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(corpo(mensagens[0]), "Tem certeza que deseja importar conhecimentos da data de 15/11/2025");
    EXPECT_EQ(corpo(mensagens[1]), "Importação realizada com sucesso");
    // The carrier is in Rio, the company in São Paulo: 2352. The CPF gets its
    // zero back; a zero rate makes the base exempt; the date of use is the
    // Monday after the 1st unless the bill is later.
    EXPECT_EQ(linhas(), "101 U  08 40 2025-11-02 2025-11-03 N 0 21 2352 0 0 0 150 0 150 10 E\n"
                        "102 U  08 20 2025-11-10 2025-11-10 N 1 21 2352 150 12 18 0 0 200 10 E\n"
                        "103 U  08 20 2025-11-10 2025-11-10 N 2 21 2352 50 12 6 0 0 50 10 E");
}

TEST_F(Importacao, AnEmptySheetCommitsNothingAndStillReportsSuccess)
{
    // A sheet with only the header row.
    const auto mensagens = importa(planilha(pasta, [](lxw_worksheet *) {}));
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(corpo(mensagens[1]), "Importação realizada com sucesso");
    EXPECT_EQ(linhas(), "");
}

TEST_F(Importacao, ARefusedConfirmationImportsNothing)
{
    // Without pressing OK for a result box, a second box would leave the script unanswered. The
    // count of one proves the import stopped at the confirmation.
    const QString arquivo = planilha(
        pasta, [](lxw_worksheet *s) { linha(s, 2, 101, nullptr, "10/11/2025", "12345678000195", "CIF", 1, 1, 0, 0); });
    f = new TFrmCFreteXml;
    kv::test::showActive(f);
    f->EditFornecedor->SetText("21");
    f->EditArquivo->SetText(arquivo);
    kv::ModalScript script;
    script.press("&Não");
    f->tbGravar->Click();
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(linhas(), "");
}

TEST_F(Importacao, ABadRowRollsEveryRowBackAndIsNamed)
{
    const QString arquivo = planilha(pasta, [](lxw_worksheet *s) {
        linha(s, 2, 101, nullptr, "10/11/2025", "12345678000195", "CIF", 1, 1, 0, 0);
        // The unknown CNPJ is on sheet row 3, counting the header as row 1. Row 2 was valid, yet
        // the empty table shows it was rolled back with the rest.
        linha(s, 3, 102, nullptr, "10/11/2025", "99999999000199", "CIF", 1, 1, 0, 0);
    });
    const auto mensagens = importa(arquivo);
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(corpo(mensagens[1]), "Linha 3: nenhum parceiro com o CNPJ/CPF 99999999000199.");
    EXPECT_EQ(linhas(), "");
}

// A bill already entered (by an earlier import of the sheet, or on an
// earlier row of the same sheet) is refused naming the line, and the whole
// file is rolled back: the fiscal files would list and credit it twice.
TEST_F(Importacao, ABillAlreadyEnteredIsRefusedNamingTheLine)
{
    const QString arquivo = planilha(pasta, [](lxw_worksheet *s) {
        linha(s, 2, 101, nullptr, "10/11/2025", "12345678000195", "CIF", 200, 150, 12, 18);
    });
    // The first import succeeds, and its rows are kept as the baseline for the refused repeat.
    ASSERT_EQ(corpo(importa(arquivo)[1]), "Importação realizada com sucesso");
    const QString primeira = linhas();
    const QString repetido = QStringLiteral(
        "Já existe um Conhecimento de Frete com: \nConhecimento: 101\n       Série: U\n  Fornecedor: 21\n");

    // `importa` overwrites `f`, so the previous screen is freed first.
    delete f;
    auto mensagens = importa(arquivo);
    ASSERT_EQ(mensagens.size(), 2u);
    // Carriage returns are stripped before matching, so the check holds whichever line endings the
    // message uses.
    EXPECT_TRUE(QString(mensagens[1].text).remove(QLatin1Char('\r')).contains(QStringLiteral("Linha 2: ") + repetido)) << mensagens[1].text.toStdString();
    EXPECT_EQ(linhas(), primeira);

    // Cleared so that row 2 of the doubled sheet is new. Only the repeat on row 3 can then be
    // refused, and the empty table shows row 2 was undone too.
    tdb.exec("delete from cfrete");
    QTemporaryDir outra;
    const QString dobrada = planilha(outra, [](lxw_worksheet *s) {
        linha(s, 2, 101, nullptr, "10/11/2025", "12345678000195", "CIF", 200, 150, 12, 18);
        linha(s, 3, 101, nullptr, "10/11/2025", "12345678000195", "CIF", 200, 150, 12, 18);
    });
    delete f;
    mensagens = importa(dobrada);
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_TRUE(QString(mensagens[1].text).remove(QLatin1Char('\r')).contains(QStringLiteral("Linha 3: ") + repetido)) << mensagens[1].text.toStdString();
    EXPECT_EQ(linhas(), "");
}

TEST_F(Importacao, TheScreenAsksForTheCarrierAndTheFile)
{
    f = new TFrmCFreteXml;
    kv::test::showActive(f);
    kv::ModalScript script;
    // One OK per refusal. The first click has neither carrier nor file; the second has a carrier
    // but no file.
    script.press("&OK").press("&OK");
    f->tbGravar->Click();
    f->EditFornecedor->SetText("21");
    f->tbGravar->Click();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(corpo(script.shown()[0]), "Selecione um Fornecedor.");
    EXPECT_EQ(corpo(script.shown()[1]), "Selecione o arquivo a ser importado.");
}

TEST_F(Importacao, ACsvSheetWithBrazilianNumbersAndACarrierOfTheCompanysState)
{
    // Moves partner 21 to municipality 1, and the expected CFOP becomes 1352 instead of the 2352
    // of the first test.
    tdb.exec("update par set parmuncod = 1 where parcod = 21");
    const QString arquivo = pasta.filePath("fretes.csv");
    QFile csv(arquivo);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // Semicolon-separated with CRLF line ends and Brazilian number format: "1.234,56" must read as
    // 1234.56 and "148,15" as 148.15.
    csv.write("SEQ;B;C;CTRC;EMISSAO;F;G;H;CNPJ;J;K;L;M;N;FRETE;P;Q;R;S;TOTAL;U;BASE;ALIQ;ICMS\r\n"
              "1;;;7;03/11/2025;;;;12345678000195;;;;;;CIF;;;;;1.234,56;;1.234,56;12;148,15\r\n");
    csv.close();
    kv::DadosImportacaoConhecimentos d;
    d.empresa = 10;
    d.fornecedor = 21;
    d.data = QDate(2025, 11, 20);
    // Reads and imports without the screen. The result is the count of bills written, here one.
    // The bill was emitted on Monday the 3rd, the month's first business day, so the 3rd is also
    // the date of use.
    EXPECT_EQ(kv::ImportaConhecimentos(*kv::LePlanilha(arquivo), d), 1);
    EXPECT_EQ(linhas(), "7 U  08 20 2025-11-03 2025-11-03 N 0 21 1352 1234.56 12 148.15 0 0 1234.56 10 E");
}

// A package of the parts given, written with minizip.
QString pacote(const QTemporaryDir &pasta, const char *nome,
               std::initializer_list<std::pair<const char *, QByteArray>> partes)
{
    const QString caminho = pasta.filePath(QLatin1String(nome));
    // A new archive, with zero as the append argument. Each part is deflated at level 9 with the
    // zip64 flag set. No minizip return value is checked.
    zipFile z = zipOpen64(QFile::encodeName(caminho).constData(), 0);
    for (const auto &[parte, dados] : partes) {
        zipOpenNewFileInZip64(z, parte, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1);
        zipWriteInFileInZip(z, dados.constData(), unsigned(dados.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    return caminho;
}

TEST_F(Importacao, FilesFromOutsideAreRefusedNamingTheFile)
{
    // A workbook whose single sheet points through rId1 to worksheets/sheet1.xml, so the reader
    // gets as far as the sheet part under test.
    const QByteArray livro = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                             "</workbook>";
    const QByteArray relacoes = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                "</Relationships>";
    const QString texto = pasta.filePath("texto.xlsx");
    {
        QFile t(texto);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // A 23-byte text file with the .xlsx extension.
        t.write("isto nao e uma planilha");
    }
    const struct {
        const char *caso;
        QString arquivo;
        kv::LimitesPlanilha limites;
        const char *motivo;
    } casos[] = {
        {"não é zip", texto, {}, "Arquivo inválido: texto.xlsx\nO arquivo não é uma planilha XLSX."},
        {"declaração de tipo",
         pacote(pasta, "dtd.xlsx",
                {{"xl/workbook.xml", livro},
                 {"xl/_rels/workbook.xml.rels", relacoes},
                 {"xl/worksheets/sheet1.xml", "<!DOCTYPE w [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                              "<worksheet><sheetData><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>"
                                              "&e;</t></is></c></row></sheetData></worksheet>"}}),
         {},
         "Arquivo inválido: dtd.xlsx\n"},
        {"parte grande demais",
         pacote(pasta, "grande.xlsx",
                {{"xl/workbook.xml", livro},
                 {"xl/_rels/workbook.xml.rels", relacoes},
                 {"xl/worksheets/sheet1.xml", QByteArray(200000, ' ') + "<worksheet/>"}}),
         {32LL * 1024 * 1024, 100000, 128LL * 1024 * 1024, 2000},
         "Arquivo inválido: grande.xlsx\nA planilha descompactada passa do tamanho permitido."},
        {"arquivo grande demais",
         texto,
         {10, 100, 100, 10},
         "Arquivo inválido: texto.xlsx\nO arquivo passa do tamanho permitido."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        try {
            // Reading must throw; a return counts as a failure.
            kv::LePlanilha(c.arquivo, c.limites);
            ADD_FAILURE() << "read";
        } catch (const kv::BaseException &e) {
            // The message must start with the file's name and then the reason given for the case.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.motivo))) << e.message().toStdString();
        }
    }
}

TEST_F(Importacao, TheDateOfUseIsTheLaterOfTheEmissionAndTheMonthsFirstBusinessDay)
{
    // The date of use for each pair of emission date and screen date.
    const struct {
        QDate emissao, tela, uso;
    } casos[] = {
        {{2025, 11, 2}, {2025, 11, 15}, {2025, 11, 3}},   // the 1st a Saturday
        {{2025, 11, 10}, {2025, 11, 15}, {2025, 11, 10}}, // emitted later
        {{2025, 10, 28}, {2025, 11, 15}, {2025, 11, 3}},  // emitted the month before
        {{2025, 12, 1}, {2025, 12, 20}, {2025, 12, 1}},   // the 1st a Monday
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::DataUtilizacaoConhecimento(c.emissao, c.tela), c.uso) << c.emissao.toString().toStdString();
}

} // namespace
