/*
 * Checks the import-item rules of a purchase entry. Each tax rule fills one panel field from its
 * base and rate, and the suggestion copies the latest entry's shares and the configured
 * PIS/COFINS. Validation refuses a bad panel with an exception carrying a message and the edit to
 * focus. Storing writes or replaces the item row in the entry's dataset, apportions the header's
 * freight and insurance, and feeds the totals and the renumbering. Panel values travel as strings
 * with comma decimals, and the validation and storing tests start from one complete rice panel,
 * changing only what they check.
 */
#include "purchasing/import/ItensImportacao.h"

#include "purchasing/tests/ApoioImportacao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::PainelItemImportacao;
using kv::test::NotaImportacao;

// Mixes the gtest fixture with BancoImportacao, whose tdb the tests use to seed entries and
// configuration.
struct ItensImportacao : ::testing::Test, kv::test::BancoImportacao {
    // A complete item of rice in its box of 6 as the panel holds it.
    static PainelItemImportacao painel(const char *produto = "1", const char *embalagem = "11")
    {
        // The panel holds 10 packs of 6; its ICMS value 144,00 is 18% of the 800,00 base, and its
        // dates are dd/mm/yyyy, which validation requires to be real dates.
        PainelItemImportacao p;
        p.Produto = QString::fromLatin1(produto);
        p.Embalagem = QString::fromLatin1(embalagem);
        p.ProDes = QStringLiteral("ARROZ");
        p.UveDes = QStringLiteral("FARDO 6X5KG");
        p.UN = QStringLiteral("FD");
        p.Qtde = QStringLiteral("10");
        p.Mult = QStringLiteral("6");
        p.Valor = QStringLiteral("600,00");
        p.CFOP = QStringLiteral("3102");
        p.CST = QStringLiteral("100");
        p.AliqICMS = QStringLiteral("18,00");
        p.BCICMS = QStringLiteral("800,00");
        p.VLICMS = QStringLiteral("144,00");
        p.DInum = QStringLiteral("26/0000123-4");
        p.DIdtReg = QStringLiteral("20/11/2026");
        p.DIUF = QStringLiteral("SP");
        p.DILocal = QStringLiteral("SANTOS");
        p.DIDtDesemb = QStringLiteral("25/11/2026");
        p.DIAdicao = QStringLiteral("1");
        return p;
    }
};

TEST_F(ItensImportacao, TaxFieldsFollowTheirBasesAndRates)
{
    using Regra = std::function<void(PainelItemImportacao &)>;
    // Each case fills an empty panel and runs one rule. 1000,00 at 18% gives 180,00, and the
    // 200,00 of value outside the base goes to VlOutros, which floors at 0,00 when the base
    // exceeds the value. Half a cent rounds to even: 0,005 gives 0,00 and 0,015 gives 0,02. The
    // PIS rule also copies its base into BCII.
    const struct {
        const char *caso;
        Regra preenche, regra;
        // Pointer to the one panel field a case reads, so a single loop checks rules that write
        // different fields.
        QString PainelItemImportacao::*campo;
        const char *resultado;
    } casos[] = {
        {"icms", [](auto &p) { p.Valor = "1200,00"; p.BCICMS = "1000,00"; p.AliqICMS = "18,00"; },
         kv::CalculaICMSImportacao, &PainelItemImportacao::VLICMS, "180,00"},
        {"fora da base", [](auto &p) { p.Valor = "1200,00"; p.BCICMS = "1000,00"; p.AliqICMS = "18,00"; },
         kv::CalculaICMSImportacao, &PainelItemImportacao::VlOutros, "200,00"},
        {"base acima do valor", [](auto &p) { p.Valor = "1000,00"; p.BCICMS = "1300,00"; p.AliqICMS = "18,00"; },
         kv::CalculaICMSImportacao, &PainelItemImportacao::VlOutros, "0,00"},
        {"meio centavo par", [](auto &p) { p.BCICMS = "0,50"; p.AliqICMS = "1,00"; },
         kv::CalculaICMSImportacao, &PainelItemImportacao::VLICMS, "0,00"},
        {"meio centavo impar", [](auto &p) { p.BCICMS = "1,50"; p.AliqICMS = "1,00"; },
         kv::CalculaICMSImportacao, &PainelItemImportacao::VLICMS, "0,02"},
        {"pis", [](auto &p) { p.BCPis = "1000,00"; p.AliqPis = "2,10"; }, kv::CalculaPISImportacao,
         &PainelItemImportacao::VlPis, "21,00"},
        {"pis leva a base ao ii", [](auto &p) { p.BCPis = "1000,00"; p.AliqPis = "2,10"; },
         kv::CalculaPISImportacao, &PainelItemImportacao::BCII, "1000,00"},
        {"cofins", [](auto &p) { p.BCCofins = "1000,00"; p.AliqCofins = "9,65"; }, kv::CalculaCOFINSImportacao,
         &PainelItemImportacao::VlCofins, "96,50"},
        {"ii", [](auto &p) { p.BCII = "1000,00"; p.AliqII = "14,00"; }, kv::CalculaIIImportacao,
         &PainelItemImportacao::VlII, "140,00"},
        {"ipi", [](auto &p) { p.BCIPI = "1140,00"; p.AliqIPI = "10,00"; }, kv::CalculaIPIImportacao,
         &PainelItemImportacao::VLIPI, "114,00"},
        {"credito sn", [](auto &p) { p.Valor = "12345,00"; p.AliqCredSN = "1,00"; }, kv::CalculaCreditoSNImportacao,
         &PainelItemImportacao::VlCredSN, "123,45"},
    };
    for (const auto &c : casos) {
        // A fresh panel per case, so no field set by one case reaches the next.
        PainelItemImportacao p;
        c.preenche(p);
        c.regra(p);
        // The case name is streamed so a failure shows which row broke.
        EXPECT_EQ(p.*c.campo, c.resultado) << c.caso;
    }
}

TEST_F(ItensImportacao, TheLatestEntrysSharesAndTheConfigurationSuggestTheTaxes)
{
    // The latest entry of rice from Alimentos had 80% of its value as ICMS
    // base, 10% exempt and 5% other expenses.
    tdb.exec(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi) values
  (801, 10, 20, 40, '2', 'NA', 60, '2026-11-01'), (802, 10, 20, 39, '2', 'NA', 60, '2026-10-01');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfivl, nfibcicms, nfialiqicms, nficfopcod, nficstcod, nfialiqpis,
                 nfialiqcofins, nfivlisento, nfivloutrasdesp, nficstipicod, nfialiqipi) values
  (801, 1, 11, 500, 400, 18, 3102, '100', 2.1, 9.65, 50, 25, '00', 10),
  (802, 1, 11, 500, 500, 12, 3101, '200', 2.1, 9.65, 0, 0, '00', 5);
update cstpiscofins set cstpiscofins_aliq_pis = 1.65, cstpiscofins_aliq_cofins = 7.60 where cstpiscofins_cod = '01';
)");
    // The note supplies the operation for the suggestion; 20 and 10 match nfparcod and nfempparcod
    // of the seeded entries.
    NotaImportacao n;
    n.nova();
    PainelItemImportacao p;
    p.Produto = "1";
    p.Embalagem = "11";
    p.Valor = "1000,00";
    kv::SugereImpostosImportacao(p, n.dm.Operacao, 20, 10);
    const QStringList sugerido{p.CFOP, p.CST, p.AliqICMS, p.BCICMS, p.VLICMS, p.VlOutros, p.VlIsento, p.OutrasDesp,
                               p.CSTIPI, p.AliqIPI};
    // Entry 801 is the newer, so its CFOP, CST and 18% win over 802's. Its shares of 500 (400
    // base, 50 exempt, 25 other) applied to 1000,00 give 800,00, 100,00 and 50,00. VLICMS 144,00
    // is 18% of 800, and VlOutros 200,00 is the value left outside the base.
    EXPECT_EQ(sugerido.join(' '), "3102 100 18,00 800,00 144,00 200,00 100,00 50,00 00 10,00");
    // PIS/COFINS from the product's CST '01': its purchase CST '50' and its
    // rates.
    const QStringList pisCofins{p.CSTPisCofins, p.BCPis, p.AliqPis, p.VlPis, p.AliqCofins, p.VlCofins, p.BCII};
    // The PIS and COFINS base is the whole 1000,00, giving 16,50 and 76,00 at the configured 1,65
    // and 7,60. BCII takes the PIS base, and amounts of a thousand or more carry a dot separator.
    EXPECT_EQ(pisCofins.join(' '), "50 1.000,00 1,65 16,50 7,60 76,00 1.000,00");

    // Another supplier's product has no latest entry: only the configuration,
    // whose bases are the latest entry's shares of the value, 0 without one
    // (the II base follows the PIS base).
    PainelItemImportacao outro;
    outro.Produto = "2";
    outro.Embalagem = "21";
    outro.Valor = "300,00";
    // Code 21 has no entry, so CFOP and BCICMS stay empty, while the PIS/COFINS CST and the COFINS
    // rate still come from configuration with zero bases and values.
    kv::SugereImpostosImportacao(outro, n.dm.Operacao, 21, 10);
    EXPECT_EQ(QStringList({outro.CFOP, outro.BCICMS, outro.CSTPisCofins, outro.BCPis, outro.VlPis, outro.AliqCofins,
                           outro.BCCofins, outro.VlCofins, outro.BCII})
                  .join('|'),
              "||50|0,00|0,00|7,60|0,00|0,00|0,00");
}

TEST_F(ItensImportacao, AnItemIsCheckedInOrderNamingTheFieldToCorrect)
{
    // Each case spoils one field and expects the refusal's message and the edit to focus, which is
    // empty where none is named.
    const struct {
        const char *caso;
        std::function<void(PainelItemImportacao &)> altera;
        const char *mensagem, *edit;
    } casos[] = {
        {"sem produto", [](auto &p) { p.Produto.clear(); }, "Informe o produto deste item.", "Edit10"},
        {"produto que nao e um codigo", [](auto &p) { p.Produto = "1,2"; }, "Informe o produto deste item.", "Edit10"},
        {"sem quantidade", [](auto &p) { p.Qtde = "0"; }, "A quantidade do item deve ser maior que zero!",
         "EditQtde"},
        {"sem multiplicador", [](auto &p) { p.Mult.clear(); }, "O multiplicador do item deve ser maior que zero!",
         "EditMult"},
        {"sem valor", [](auto &p) { p.Valor = "0"; }, "O valor total do item deve ser maior que zero!", "EditValor"},
        {"sem cst", [](auto &p) { p.CST.clear(); }, "Informe a CST do ICMS!", "EditCST"},
        {"sem cfop", [](auto &p) { p.CFOP.clear(); }, "Informe o CFOP!", "EditCFOP"},
        {"sem registro", [](auto &p) { p.DIdtReg = "__/__/____"; },
         "Informe a Data de Registro da Declaração de Importação corretamente.", "EditDIdtReg"},
        {"registro invalido", [](auto &p) { p.DIdtReg = "31/02/2026"; }, "A data está incorreta.", "EditDIdtReg"},
        {"sem uf", [](auto &p) { p.DIUF.clear(); }, "Informe a UF do Desembaraço Aduaneiro.", ""},
        {"sem desembaraco", [](auto &p) { p.DIDtDesemb = "__/__/____"; },
         "Informe a Data do Desembaraço Aduaneiro corretamente.", "EditDIDtDesemb"},
        {"sem adicao", [](auto &p) { p.DIAdicao.clear(); }, "Informe o número de adição.", "EditDIAdicao"},
        {"adicao que nao e um numero", [](auto &p) { p.DIAdicao = "1a"; }, "Informe o número de adição.",
         "EditDIAdicao"},
        {"desembaraco invalido", [](auto &p) { p.DIDtDesemb = "32/11/2026"; }, "A data está incorreta.",
         "EditDIDtDesemb"},
        {"sem cst de pis/cofins", [](auto &p) { p.Produto = "9"; },
         "Não foi encontrado um CST de PIS/COFINS configurado para esse produto.", ""},
    };
    NotaImportacao n;
    n.nova();
    for (const auto &c : casos) {
        // A fresh complete panel per case, so the only fault is the one the case adds.
        PainelItemImportacao p = painel();
        c.altera(p);
        try {
            kv::ValidaItemImportacao(p, n.dm.Operacao, 10);
            // Reached only when validation returns, which every case here counts as a failure.
            ADD_FAILURE() << c.caso << ": accepted";
        } catch (const kv::ERecusaItemImportacao &e) {
            // Message and edit are joined so one comparison checks both.
            EXPECT_EQ(e.message() + " @" + e.Edit(), QString::fromUtf8(c.mensagem) + " @" + c.edit) << c.caso;
        }
    }
    PainelItemImportacao certo = painel();
    certo.Valor = "600";
    // A valid panel passes, and its value is rewritten in place with two decimals: 600 becomes
    // 600,00.
    EXPECT_NO_THROW(kv::ValidaItemImportacao(certo, n.dm.Operacao, 10));
    EXPECT_EQ(certo.Valor, "600,00");
}

TEST_F(ItensImportacao, StoringReplacesTheSameProductKeepsTotalsAndRenumbersAfterARemoval)
{
    NotaImportacao n;
    n.servico.Novo();
    // The header's products value 1000, freight 100 and insurance 10 are what each item's share is
    // measured against.
    NotaImportacao::define(n.dm.QNF, {{"nfparcod", 20}, {"nfopnfcod", 60}, {"nfvlpro", 1000}, {"nfvlfrete", 100},
                                      {"nfvlseguro", 10}});
    const QDateTime momento(QDate(2026, 12, 10), QTime(15, 0));
    kv::GravaItemImportacao(n.dm, painel(), momento);
    PainelItemImportacao feijao = painel("2", "21");
    feijao.Valor = "400,00";
    feijao.BCICMS = "400,00";
    feijao.VLICMS = "72,00";
    kv::GravaItemImportacao(n.dm, feijao, momento);
    // Rice again, with another value: its row changes, no third row.
    PainelItemImportacao arroz = painel();
    arroz.Valor = "500,00";
    // Storing rice a second time replaces its row because the product is the same.
    kv::GravaItemImportacao(n.dm, arroz, momento);
    EXPECT_EQ(n.dm.QNFI.RecordCount(), 2);
    const kv::TotaisItensImportacao t = kv::TotalizaItensImportacao(n.dm.QNFI);
    // Products 500 + 400 = 900, ICMS bases 800 + 400 = 1200 and ICMS 144 + 72 = 216. Freight is 50
    // + 40 = 90, each item's share of 100 taken by its value over the header's 1000.
    EXPECT_EQ(QStringList({t.VlProdutos.toString(), t.BCICMS.toString(), t.VLICMS.toString(), t.Frete.toString()})
                  .join(' '),
              "900 1200 216 90");
    n.dm.QNFI.Locate("nfiprocod", 1);
    const auto coluna = [&n](const char *c) { return n.dm.QNFI.FieldByName(c)->AsString(); };
    // Rice's row: unit 500 / 10 packs = 50, freight 500/1000 of 100 = 50 and insurance 500/1000 of
    // 10 = 5. The 300 equals the 800 base less the 500 value, the addition comes from DIAdicao,
    // and 20 is the header's nfparcod.
    EXPECT_EQ(QStringList({coluna("nfiseq"), coluna("nfivlunit"), coluna("nfivlfrete"), coluna("nfivlseguro"),
                           coluna("nfivloutrasdespforn"), coluna("nfiimpnumadicao"), coluna("nfiforparcod"),
                           coluna("nfiaprovcredicms")})
                  .join(' '),
              "1 50 50 5 300 1 20 S");

    // Five items, the third removed: the rest numbered 1 to 4.
    for (int produto = 3; produto <= 5; ++produto)
        NotaImportacao::linha(n.dm.QNFI, {{"nfiseq", produto}, {"nfiprocod", produto}, {"nfiuvecod", produto},
                                          {"nfiimpdecimportnum", "26/1"}});
    // Removing seq 3 leaves 1, 2, 4, 5; renumbering closes the gap in the existing order, so
    // products 4 and 5 become 3 and 4.
    n.dm.QNFI.Locate("nfiseq", 3);
    n.dm.QNFI.Delete();
    kv::RenumeraItensImportacao(n.dm.QNFI);
    QStringList ordem;
    for (n.dm.QNFI.First(); !n.dm.QNFI.Eof(); n.dm.QNFI.Next())
        ordem << coluna("nfiseq") + ":" + coluna("nfiprocod");
    EXPECT_EQ(ordem.join(' '), "1:1 2:2 3:4 4:5");

    // With no products value in the header, no freight or insurance.
    n.dm.QNF.FieldByName("nfvlpro")->SetAsInteger(0);
    // With a zero products value there is nothing to divide by, and freight and insurance are
    // stored as 0.
    kv::GravaItemImportacao(n.dm, painel(), momento);
    n.dm.QNFI.Locate("nfiprocod", 1);
    EXPECT_EQ(coluna("nfivlfrete") + " " + coluna("nfivlseguro"), "0 0");
}

} // namespace
