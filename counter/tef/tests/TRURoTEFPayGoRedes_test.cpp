// The PayGo network table: lookups over the built-in rows (repeated codes
// and names, CNPJs with blanks, rows without an acquirer code), a table file
// that replaces the whole table, unreadable rows skipped, and an unreadable
// file that leaves the table unloaded for the next lookup.

#include "counter/tef/TRURoTEFArquivo.h"
#include "counter/tef/TRURoTEFPayGoRedes.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the bytes over any earlier content. A failed open records a test failure and returns from
// this helper only, so the calling test carries on.
void grava(const QString &arquivo, const QByteArray &dados)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// Each test gets its own temporary folder, and arquivo() names the table file inside it. So the
// built-in rows answer unless a test writes that file first.
class TabelaRedes : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }
    QString arquivo() const { return pasta.filePath(QStringLiteral("RedesPayGo.txt")); }

    QTemporaryDir pasta;
};

TEST_F(TabelaRedes, BuiltInRowsAnswerByCodeAndByWebNameFirstRowWinning)
{
    TRURoTEFPayGoTabelaRedes tabela(arquivo());
    EXPECT_FALSE(tabela.Carregada());
    struct PorCodigo
    {
        int codigo;
        const char *ip, *web;
        int sat;
        const char *cnpj;
    };
    // Code 113 also appears at index 96 (MERCADO PAGO), but the lookup must return SIPAG. CNPJs
    // must come back exactly as written, including a trailing blank (90) or an inner blank (18).
    const PorCodigo codigos[] = {
        {44, "VISANET", "CIELO", 12, "01.027.058/0001-91"},
        {116, "CIELO CONECTA", "CIELO CONECTA", 999, "01.027.058/0001-91"},
        {112, "PIX ITAU", "PIX ITAU", 999, "60.701.190/0001-04"},
        {113, "SIPAG", "SIPAG", 999, "02.038.232/0001-64"},
        {8, "TRIBANCO", "", 34, ""},
        {4, "BANRISUL", "", 999, "92.702.067/0001-96"},
        {90, "IZPAY", "IZPAY", 999, "24.734.420/0001-60 "},
        {18, "REPOM", "", 999, "12.815.827 /0001-32"},
        {0, "VISANET", "", 12, "01.027.058/0001-91"},
    };
    for (const PorCodigo &c : codigos) {
        SCOPED_TRACE(c.codigo);
        const TRURoTEFPayGoRede *r = tabela.BuscarPorCodigo(c.codigo);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Cod_PayGo, c.codigo);
        EXPECT_EQ(r->NomePayGo_IP, QLatin1String(c.ip));
        EXPECT_EQ(r->NomePayGo_Web, QLatin1String(c.web));
        EXPECT_EQ(r->Cod_SATCFe, c.sat);
        EXPECT_EQ(r->CNPJ, QLatin1String(c.cnpj));
    }
    EXPECT_TRUE(tabela.Carregada());
    EXPECT_EQ(tabela.BuscarPorCodigo(999), nullptr);

    // 97 rows, indexed 0 to 96 in file order.
    ASSERT_EQ(tabela.Count(), 97);
    EXPECT_EQ(tabela.Items(1)->NomePayGo_IP, QStringLiteral("REDECARD"));
    // The last row has four fields: its CNPJ stands where the acquirer code
    // goes.
    const TRURoTEFPayGoRede *ultima = tabela.Items(96);
    EXPECT_EQ(ultima->Cod_PayGo, 113);
    EXPECT_EQ(ultima->NomePayGo_IP, QStringLiteral("MERCADO PAGO"));
    EXPECT_EQ(ultima->Cod_SATCFe, 999);
    EXPECT_EQ(ultima->CNPJ, QString());

    struct PorNome
    {
        const char *nome;
        int codigo;  // -1: none
    };
    // Name lookup trims and ignores case, and matches the web name. "VISANET" is only an IP name,
    // so it finds nothing. "Pix Sicoob" maps to 112, a code shared with another row. Empty and
    // blank names find nothing.
    const PorNome nomes[] = {{"  cielo ", 44}, {"GETNET", 17}, {"alelo", 95}, {"Pix Sicoob", 112},
                             {"VISANET", -1},  {"", -1},       {"   ", -1}};
    for (const PorNome &n : nomes) {
        SCOPED_TRACE(n.nome);
        const TRURoTEFPayGoRede *r = tabela.BuscarPorNome(QLatin1String(n.nome));
        // Mapping null to -1 lets one check cover both found and not found.
        EXPECT_EQ(r ? r->Cod_PayGo : -1, n.codigo);
    }
}

TEST_F(TabelaRedes, AFileBesideTheProgramReplacesTheWholeTableAndIsReadOnce)
{
    // Lines starting with '#', the blank line, the non-numeric code "abc" and the three-field row
    // are all skipped. \r\n and \n endings are both accepted. The quoted field keeps its pipe, the
    // SAT code "x" becomes 999, and the CNPJ keeps its trailing blank.
    grava(arquivo(), "#Cod_PayGo|NomePayGo_IP|NomePayGo_Web|Cod_SATCFe|CNPJ\r\n"
                     "\r\n"
                     "abc|NAO|NUMERO|1|11.111.111/0001-11\r\n"
                     "7|SO|TRES\n"
                     "200|\"MINHA|REDE\"| Minha Web |x|12.345.678/0001-90 \n");
    TRURoTEFPayGoTabelaRedes tabela(arquivo());
    const TRURoTEFPayGoRede *r = tabela.BuscarPorNome(QStringLiteral("minha web"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Cod_PayGo, 200);
    EXPECT_EQ(r->NomePayGo_IP, QStringLiteral("MINHA|REDE"));
    EXPECT_EQ(r->Cod_SATCFe, 999);
    EXPECT_EQ(r->CNPJ, QStringLiteral("12.345.678/0001-90 "));
    ASSERT_EQ(tabela.Count(), 1);
    // Code 44 is gone: the file replaces the built-in rows rather than merging with them.
    EXPECT_EQ(tabela.BuscarPorCodigo(44), nullptr);

    // Read once per run: the file gone changes nothing.
    ASSERT_TRUE(QFile::remove(arquivo()));
    // The same pointer comes back, so rows stay in memory after the first load.
    EXPECT_EQ(tabela.BuscarPorCodigo(200), r);
    EXPECT_EQ(tabela.Count(), 1);

    // An empty file is an empty table; the built-in rows are not consulted.
    grava(arquivo(), "#nada\r\n");
    TRURoTEFPayGoTabelaRedes vazia(arquivo());
    EXPECT_EQ(vazia.BuscarPorCodigo(44), nullptr);
    EXPECT_TRUE(vazia.Carregada());
}

TEST_F(TabelaRedes, AnUnreadableTableRaisesAndTheNextLookupTriesAgain)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        QString resource;
    };
    const Caso casos[] = {
        {"pasta no lugar do arquivo", [this] { QDir().mkpath(arquivo()); }, {}},
        {"arquivo grande demais",
         [this] { grava(arquivo(), QByteArray(TRURoTEFPayGoTabelaRedes::TamanhoMaximo + 1, '#')); }, {}},
        {"sem arquivo nem recurso", [] {}, QStringLiteral("NaoExiste")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        TRURoTEFPayGoTabelaRedes tabela(arquivo(), c.resource);
        // Each failure throws and leaves Carregada false, so the next lookup must read again
        // instead of keeping the error.
        EXPECT_THROW(tabela.BuscarPorCodigo(44), ERURoTEFArquivo);
        EXPECT_FALSE(tabela.Carregada());
        // Clears whichever leftover the case made, the folder or the oversized file, before a
        // valid one-row table is written.
        QDir(arquivo()).removeRecursively();
        QFile::remove(arquivo());
        grava(arquivo(), "44|CORRIGIDA|CIELO|12|01.027.058/0001-91\r\n");
        const TRURoTEFPayGoRede *r = tabela.BuscarPorCodigo(44);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->NomePayGo_IP, QStringLiteral("CORRIGIDA"));
        // Removed so the next case starts with no table file.
        QFile::remove(arquivo());
    }
}

} // namespace
