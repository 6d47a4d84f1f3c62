// The supplier's NF-e read into a goods entry on the screen: the refusals
// before the file dialog, every check of the note with its report, the
// entry filled field by field (header, protocol, merged items, taxes by the
// issuer's regime, instalments), the products registered from the file
// (four rows or none), and hostile or foreign files refused with a message
// while the entry stays as it was.

#include "core/Sessao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/entry/ImportacaoXMLEntrada.h"
#include "purchasing/entry/TFormNF.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "purchasing/tests/ApoioXMLEntrada.h"
#include "shell/RegistroTelas.h"
#include "dfe/core/tests/SchemaTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <QFileDialog>
#include <QProgressBar>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using kv::test::ItemXML;
using kv::test::NotaXML;

// Keeps the box text after its first line.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// The final box when the note had problems.
const char *const kFalhou = "Críticas foram encontradas. O arquivo não foi importado com sucesso!\nVerifique o log "
                            "para mais informações.";
// The final box when the note was imported.
const char *const kSucesso = "Nenhuma crítica encontrada. Arquivo importado com sucesso!\nConfirme as informações na "
                             "tela e clique em gravar.";

// Beans (A-2) as the supplier sends them: boxes, taxed, IPI 50.
ItemXML feijao(const char *q, const char *v, const char *bc, const char *icms, const char *ipi)
{
    // Taxed at 18 % on vBC, IPI situation 50 at 5 %, and a PIS/COFINS base equal to the item's
    // value.
    ItemXML i;
    i.cProd = QStringLiteral("A-2");
    i.xProd = QStringLiteral("FEIJAO CARIOCA 10X1KG");
    i.NCM = QStringLiteral("07133319");
    i.qCom = QString::fromLatin1(q);
    i.vProd = QString::fromLatin1(v);
    i.vBC = QString::fromLatin1(bc);
    i.vICMS = QString::fromLatin1(icms);
    i.icms = kv::test::IcmsTributado(i.vBC, QStringLiteral("18.00"), i.vICMS);
    i.cstIPI = QStringLiteral("50");
    i.pIPI = QStringLiteral("5.00");
    i.vIPI = QString::fromLatin1(ipi);
    i.bcPisCofins = i.vProd;
    return i;
}

// Only codes, description, NCM, quantity, value and the ICMS group are set; the other fields keep
// ItemXML's defaults.
ItemXML item(const char *cProd, const char *xProd, const char *ncm, const char *q, const char *v, const QString &icms)
{
    ItemXML i;
    i.cProd = QString::fromLatin1(cProd);
    i.xProd = QString::fromLatin1(xProd);
    i.NCM = QString::fromLatin1(ncm);
    i.qCom = QString::fromLatin1(q);
    i.vProd = QString::fromLatin1(v);
    i.icms = icms;
    return i;
}

// Entry test database plus a folder for the notes. `f` is the screen, owned here.
struct ImportacaoXML : ::testing::Test, kv::test::BancoEntrada {
    QTemporaryDir pasta;
    TFormNF *f = nullptr;

    ImportacaoXML()
    {
        // A fixed server clock, so whatever the import reads from the server's time is the same on
        // every run.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-17 09:00:00-03"));
        // Operation 13: a purchase, managerial and accounting, with payables;
        // rice has one packaging for entry; soda is Alimentos' too (A-3);
        // the supplier's CFOP 5102 enters as 1102 and its IPI 50 as 00.
        tdb.exec(R"(
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr, opnfcv,
                  opnfcped, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnfnaovalidanfentrada, opnfpiscofins) values
  (13, 'COMPRA XML', 'E', 'CO', 'GC', 'NF', 2, 5, 'S', 'S', 'N', 'T', 'A', 'N', 'S', 'N'),
  (14, 'DEVOLUCAO XML', 'E', 'DC', 'C', 'NF', 2, 5, 'N', 'N', 'N', 'T', 'A', 'N', 'S', 'N');
update uve set uvedispentr = 'N' where uvecod = 12;
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpecodproforn) values (10, 3, 20, 6, 'A-3');
update forn set fortccod = 1 where forparcod = 20;
select setval('seq_pro', 100);
insert into cfop_reverso values (10, 20, 5102, 1102);
insert into cst_ipi_reverso values (10, 20, '50', '00');
insert into cst (cstcod, cstorigem, csttributacao) values ('040', '0', 'ISENTA') on conflict do nothing;
)");
    }
    // Frees the screen and clears the screen registry, so no form outlives the test.
    ~ImportacaoXML() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    TField *campo(const char *nome) const { return f->QueryNF.FieldByName(QString::fromLatin1(nome)); }
    QString nfe(const char *nome) const { return f->QueryNFE.FieldByName(QString::fromLatin1(nome))->AsString(); }
    // A new entry under the operation, ready for the file.
    void novaEntrada(int operacao = 13)
    {
        f = new TFormNF;
        kv::test::showActive(f);
        f->tbNovo->Click();
        if (operacao > 0) {
            // With operation 0 no operation is set, which the "no operation" refusal case relies
            // on. `bbOperacaoClick` loads the chosen operation onto the entry.
            campo("nfopnfcod")->SetAsInteger(operacao);
            f->bbOperacaoClick(f->DBEditOperacao);
        }
    }
    // The file chosen in the dialog, then the boxes answered with OK.
    static void escolhe(kv::ModalScript &script, const QString &caminho)
    {
        // Handles the file dialog: checks its title, points it at the file's folder, selects the
        // file and accepts it.
        script.call([caminho](QDialog &d) {
            auto &dialogo = dynamic_cast<QFileDialog &>(d);
            EXPECT_EQ(dialogo.windowTitle(), "Selecione o arquivo a importar");
            dialogo.setDirectory(QFileInfo(caminho).path());
            dialogo.selectFile(caminho);
            d.done(QDialog::Accepted);
        });
    }
    // Imports the file; the texts of the boxes shown after the dialog.
    QStringList importa(const QString &caminho, int caixas = 1)
    {
        kv::ModalScript script;
        escolhe(script, caminho);
        // One OK per box expected after the file dialog.
        for (int i = 0; i < caixas; ++i)
            script.press(QStringLiteral("&OK"));
        f->bbCapturarXMLClick(nullptr);
        QStringList textos;
        // Starts at 1 to skip the file dialog itself.
        for (size_t i = 1; i < script.shown().size(); ++i)
            textos << corpo(script.shown()[i]);
        // Nothing left in the script means exactly `caixas` boxes appeared, no fewer.
        EXPECT_EQ(script.remaining(), 0);
        return textos;
    }
    // The report as the box shows it, each line's time as "hh:mm:ss" and
    // its kind after a tab.
    QString relatorio() const
    {
        // Each line's real time is replaced by the literal "hh:mm:ss", and its kind is appended
        // after a tab, so the golden files do not depend on the clock.
        QString texto;
        for (const kv::LinhaRelatorioXML &l : f->ImportacaoXML().Linhas)
            texto += QStringLiteral("hh:mm:ss: ") + l.texto + QStringLiteral("\t") + QString::number(l.tipo)
                     + QLatin1Char('\n');
        return texto;
    }
    // The golden report; KV_GRAVA_DOURADOS=1 writes the current one instead.
    QString dourado(const char *nome) const
    {
        QFile esperado(kv::test::sourceDir() + QStringLiteral("/purchasing/tests/fixtures/") + QLatin1String(nome));
        // With the variable at 1, the current report overwrites the golden file, which is then
        // read back. The test compares the report with itself and passes.
        if (qEnvironmentVariableIntValue("KV_GRAVA_DOURADOS") == 1 && esperado.open(QIODevice::WriteOnly))
            esperado.write(relatorio().toUtf8());
        esperado.close();
        // Without a golden file the placeholder is returned, and the comparison fails.
        if (!esperado.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing golden file>");
        return QString::fromUtf8(esperado.readAll());
    }
    // The entry's header, items and instalments as they stand, for "nothing
    // changed".
    QString entrada() const
    {
        QStringList linhas;
        for (const char *c : {"nfparcod", "nfnum", "nfserie", "nfvl", "nfvlpro", "nfdtemi"})
            linhas << campo(c)->AsString();
        linhas << nfe("nfechave") << QString::number(f->QueryNFI.RecordCount())
               << QString::number(f->QueryCPRPG.Active() ? f->QueryCPRPG.RecordCount() : 0);
        return linhas.join(QLatin1Char('|'));
    }
    // A note of the three products of Alimentos: beans twice (merged),
    // soda exempt (ICMS 40, IPI 01), rice with ICMS 60; two instalments.
    static NotaXML notaCompleta()
    {
        NotaXML n;
        // Beans appear twice, 5 for 50 and 3 for 30, merging into 8 for 80. Products total 50 + 20
        // + 30 + 10 = 110, IPI 2.5 + 1.5 = 4, so the note totals 114, which the two instalments of
        // 57 cover.
        n.itens.push_back(feijao("5.0000", "50.00", "50.00", "9.00", "2.50"));
        ItemXML soda = item("A-3", "REFRIGERANTE COLA 6X2L", "22021000", "2.0000", "20.00", kv::test::IcmsCST("40"));
        soda.cstIPI = QStringLiteral("01");
        n.itens.push_back(soda);
        n.itens.push_back(feijao("3.0000", "30.00", "30.00", "5.40", "1.50"));
        n.itens.push_back(item("A-1", "ARROZ TIPO 1 6X5KG", "10063021", "1.0000", "10.00", kv::test::IcmsCST("60")));
        n.duplicatas = {QStringLiteral("2026-07-15|57.00"), QStringLiteral("2026-08-14|57.00")};
        return n;
    }
};

TEST(ImportacaoXMLFixtures, TheNotesBuiltHereAreValidAgainstTheOfficialSchema)
{
    // The schema files live in the folder for the NF-e layout package.
    const QString pasta = kv::test::pastaSchemas(QStringLiteral("nfe/PL_010_V1.30")) + QLatin1Char('/');
    NotaXML simples;
    simples.crt = 1;
    simples.dhSaiEnt.clear();
    simples.protocolo = false;
    simples.itens.push_back(item("A-2", "FEIJAO", "07133319", "4.0000", "40.00",
                                 kv::test::IcmsSN101(QStringLiteral("1.25"), QStringLiteral("0.50"))));
    EXPECT_EQ(kv::test::errosDeSchema(ImportacaoXML::notaCompleta().Xml(), pasta + QStringLiteral("procNFe_v4.00.xsd")),
              QStringList());
    // The simple note has no protocol, so it is checked against the bare NF-e schema rather than
    // the one with the authorization wrapper.
    EXPECT_EQ(kv::test::errosDeSchema(simples.Xml(), pasta + QStringLiteral("nfe_v4.00.xsd")), QStringList());
}

TEST_F(ImportacaoXML, TheOperationIsCheckedBeforeTheDialogAndCancellingItChangesNothing)
{
    const struct {
        const char *caso;
        int operacao;
        const char *mensagem;
    } casos[] = {
        {"no operation", 0, "Selecione a operação de nota fiscal antes de importar o arquivo XML."},
        {"managerial only", 1,
         "Só é possivel importar arquivos XML se a operação for \"Contábil\" ou \"Gerencial Contábil\"."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Operation 1 stands for an operation that is managerial only.
        novaEntrada(c.operacao);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->bbCapturarXMLClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.last().flags, 4);
        delete f;
        f = nullptr;
    }
    novaEntrada();
    const QString antes = entrada();
    kv::ModalScript script;
    // The file dialog is cancelled.
    script.result(QDialog::Rejected);
    f->bbCapturarXMLClick(nullptr);
    // Only the file dialog appeared: cancelling shows no box, writes no report line and leaves the
    // progress bar hidden.
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(entrada(), antes);
    EXPECT_TRUE(f->ImportacaoXML().Linhas.empty());
    EXPECT_FALSE(f->pBImportar->isVisible());
}

TEST_F(ImportacaoXML, ACleanNoteFillsHeaderProtocolMergedItemsTaxesAndInstalments)
{
    novaEntrada();
    const QString arquivo = notaCompleta().Grava(pasta);
    EXPECT_EQ(importa(arquivo), QStringList{QString::fromUtf8(kSucesso)});
    EXPECT_EQ(relatorio(), dourado("xml_entrada_completa.txt"));
    // Every line as the box shows it: its time, then the text.
    const QStringList caixa = f->RichXML->toPlainText().split(QLatin1Char('\n'));
    // One line of the on-screen box per report line. The first is the time followed by a row of
    // '='.
    ASSERT_EQ(caixa.size(), int(f->ImportacaoXML().Linhas.size()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d: =+$")).match(caixa[0]).hasMatch()) << caixa[0].toStdString();
    // After a clean import the capture button is disabled.
    EXPECT_FALSE(f->bbCapturarXML->isEnabled());
    EXPECT_EQ(f->ComboModelo->Text(), "55 - NFe");

    // Header.
    EXPECT_EQ(campo("nfparcod")->AsInteger(), 20);
    EXPECT_EQ(campo("nfempparcod")->AsInteger(), 10);
    EXPECT_EQ(campo("nfnum")->AsInteger(), 4321);
    EXPECT_EQ(campo("nfserie")->AsString(), "1");
    EXPECT_EQ(campo("nfdtemi")->AsDateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    EXPECT_EQ(campo("nfdtsai")->AsDateTime(), QDateTime(QDate(2026, 6, 16), QTime(8, 0)));
    const struct {
        const char *coluna, *valor;
    } cabecalho[] = {{"nfvl", "114"},       {"nfvlpro", "110"},    {"nfbcicms", "80"},      {"nfvlicms", "14.4"},
                     {"nfvlipi", "4"},      {"nfbcicmsst", "0"},   {"nfvlicmsst", "0"},     {"nfvlfrete", "0"},
                     {"nfvlisento", "20"},  {"nfvloutros", "10"},  {"nfvloutrasdesp", "0"}, {"nfvldesc", "0"}};
    for (const auto &c : cabecalho)
        EXPECT_EQ(campo(c.coluna)->AsDecimal().toString(), c.valor) << c.coluna;
    EXPECT_EQ(f->EditCNPJ->Text(), "12345678000195");
    EXPECT_EQ(f->EditParceiroDes->Text(), "ALIMENTOS SA");
    EXPECT_EQ(f->EditParceiroFan->Text(), "ALIMENTOS");

    // Protocol.
    EXPECT_EQ(nfe("nfechave"), QStringLiteral("NFe") + NotaXML::chave());
    EXPECT_EQ(nfe("nfe_infprot_nprot"), "135260000012345");
    EXPECT_EQ(nfe("nfe_infprot_dhrecbto"), "15/06/2026 10:35:07");
    EXPECT_EQ(nfe("nfe_infprot_msg"), "Autorizado o uso da NF-e");
    EXPECT_EQ(nfe("nfe_infprot_tpamb"), "1");
    EXPECT_EQ(nfe("nfe_infprot_veraplic"), "SP_NFE_PL009_V4");
    EXPECT_EQ(nfe("nfe_infprot_digval"), "q1w2e3r4t5y6u7i8o9p0a1s2d3E=");
    EXPECT_EQ(nfe("nfe_infprot_cstat"), "100");

    // Items: the two lines of beans are one.
    ASSERT_EQ(f->QueryNFI.RecordCount(), 3);
    // Finds the line by product. Float and currency fields print as decimals, so 80.00 reads as
    // 80; nulls print as "-".
    const auto linha = [this](int produto) -> QString {
        if (!f->QueryNFI.Locate(QStringLiteral("nfiprocod"), produto))
            return QStringLiteral("<none>");
        QStringList v;
        for (const char *c : {"nfiuvecod", "nfiuvemult", "nfiuveun", "nfiqtde", "nfivl", "nfivlunit", "nficfopcod",
                              "nficstcod", "nfialiqicms", "nfibcicms", "nfivlicms", "nfivlisento", "nficstipicod",
                              "nfialiqipi", "nfivlipi", "nfibcpis", "nfivloutrasdespforn", "nficsosncod"}) {
            const TField *fld = f->QueryNFI.FieldByName(QString::fromLatin1(c));
            const bool numero = fld->DataType() == ftFloat || fld->DataType() == ftCurrency;
            v << (fld->IsNull() ? QStringLiteral("-") : numero ? fld->AsDecimal().toString() : fld->AsString());
        }
        return v.join(QLatin1Char('|'));
    };
    // The PIS base of the merged line is both items' (50 + 30).
    EXPECT_EQ(linha(2), "21|10|FD|8|80|10|1102|000|18|80|14.4|0|00|5|4|80|0|-");
    // Soda is exempt, its IPI below 50 has no situation; rice keeps its
    // supplier's 2 % of other expenses. Their PIS bases, absent from the
    // file, are the item's value less discount and ICMS.
    EXPECT_EQ(linha(3), "31|6|FD|2|20|10|1102|040|0|0|0|20|-|0|0|20|0|-");
    // Rice's other expenses of 0.2 are 2 % of its value of 10.
    EXPECT_EQ(linha(1), "11|6|FD|1|10|10|1102|060|0|0|0|0|-|0|0|10|0.2|-");
    // The totals count the merged line once.
    EXPECT_EQ(f->LabelTotais[9]->Caption(), "110,00");
    EXPECT_EQ(f->LabelTotais[1]->Caption(), "14,40");

    // Instalments from cobr/dup with the supplier's collection type.
    ASSERT_EQ(f->QueryCPRPG.RecordCount(), 2);
    f->QueryCPRPG.First();
    QStringList parcelas;
    for (; !f->QueryCPRPG.Eof(); f->QueryCPRPG.Next()) {
        QStringList v;
        for (const char *c : {"cprpgcod", "cprpgtccod", "tcdes", "cprpgv"})
            v << f->QueryCPRPG.FieldByName(QString::fromLatin1(c))->AsString();
        v << f->QueryCPRPG.FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime().date().toString(Qt::ISODate);
        parcelas << v.join(QLatin1Char('|'));
    }
    // Collection type 1 is the one the fixture gives supplier 20 in forn.fortccod.
    EXPECT_EQ(parcelas, (QStringList{"1|1|BOLETO|57|2026-07-15", "2|1|BOLETO|57|2026-08-14"}));
    EXPECT_EQ(f->LabelTotalParcelas->Caption(), "Total Parcelas: 114,00");
    // The loaded note stays for the save to keep.
    EXPECT_TRUE(f->XMLCarregado.contains(NotaXML::chave()));
}

TEST_F(ImportacaoXML, ASimplesNacionalNoteWithoutExitDateOrBillingFillsTheCreditAndNoInstalment)
{
    novaEntrada();
    NotaXML n;
    n.crt = 1;
    n.dhSaiEnt.clear();
    n.protocolo = false;
    ItemXML i = item("A-2", "FEIJAO CARIOCA 10X1KG", "07133319", "4.0000", "40.00",
                     kv::test::IcmsSN101(QStringLiteral("1.25"), QStringLiteral("0.50")));
    n.itens.push_back(i);
    EXPECT_EQ(importa(n.Grava(pasta)), QStringList{QString::fromUtf8(kSucesso)});
    // Without an exit date, the exit date takes the emission date.
    EXPECT_EQ(campo("nfdtsai")->AsDateTime(), campo("nfdtemi")->AsDateTime());
    ASSERT_EQ(f->QueryNFI.RecordCount(), 1);
    const auto valor = [this](const char *c) { return f->QueryNFI.FieldByName(QString::fromLatin1(c)); };
    // Under the Simples Nacional regime the item carries CSOSN 101 and its credit rate and value.
    // It has no CST, and its ICMS base and value are zero.
    EXPECT_EQ(valor("nficsosncod")->AsInteger(), 101);
    EXPECT_EQ(valor("nfialiqcredsn")->AsDecimal().toString(), "1.25");
    EXPECT_EQ(valor("nfivlcredicmssn")->AsDecimal().toString(), "0.5");
    EXPECT_TRUE(valor("nficstcod")->AsString().isEmpty());
    EXPECT_EQ(valor("nfibcicms")->AsDecimal().toString(), "0");
    EXPECT_EQ(valor("nfivlicms")->AsDecimal().toString(), "0");
    // Without the protocol the fields say so.
    EXPECT_EQ(nfe("nfe_infprot_dhrecbto"), "30/12/1899 00:00:00");
    EXPECT_EQ(nfe("nfe_infprot_tpamb"), "1");
    EXPECT_EQ(nfe("nfe_infprot_cstat"), "0");
    EXPECT_TRUE(nfe("nfe_infprot_nprot").isEmpty());
    EXPECT_EQ(f->QueryCPRPG.RecordCount(), 0);
    const auto &linhas = f->ImportacaoXML().Linhas;
    ASSERT_GE(linhas.size(), 2u);
    // The line before the last is a kind-2 line saying billing is absent; the last line is the
    // separator.
    EXPECT_EQ(linhas[linhas.size() - 2].texto, "+- COBRANCA NAO CADASTRADA");
    EXPECT_EQ(linhas[linhas.size() - 2].tipo, 2);
    EXPECT_EQ(linhas.back().texto, kv::SeparadorSimplesXML());
}

TEST_F(ImportacaoXML, TheItemChecksReportEveryProblemAndTheEntryStaysAsItWas)
{
    // Rice's supplier multiplier is zero; soda's CFOP has no entry CFOP;
    // an unknown code whose barcode is beans'; an unknown code without a
    // barcode; beans with another NCM, a substitution base without rate and
    // an IPI 99 without its entry situation; a product linked but without
    // a PIS/COFINS situation.
    tdb.exec(R"(
update fpe set fpemult = 0 where fpeprocod = 1 and fpeforparcod = 20;
insert into pro (procod, prodes, promarcascod, proncm) values (4, 'MILHO', 1, '10059010');
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispentr) values (41, 4, 'P', 'SACO', 'SC', 1, 'S');
insert into est (estprocod, estempparcod) values (4, 10);
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpecodproforn) values (10, 4, 20, 1, 'A-4');
)");
    novaEntrada();
    const QString antes = entrada();
    NotaXML n;
    n.itens.push_back(item("A-1", "ARROZ TIPO 1 6X5KG", "10063021", "1.0000", "10.00", kv::test::IcmsCST("60")));
    ItemXML soda = item("A-3", "REFRIGERANTE COLA 6X2L", "22021000", "2.0000", "20.00", kv::test::IcmsCST("40"));
    // Only 5102 has an entry CFOP in cfop_reverso, so 5405 has none.
    soda.CFOP = QStringLiteral("5405");
    n.itens.push_back(soda);
    ItemXML outro = item("Z-9", "FEIJAO OUTRO CODIGO", "07133319", "1.0000", "9.00", kv::test::IcmsCST("40"));
    outro.cEAN = QStringLiteral("7890000000031");
    n.itens.push_back(outro);
    n.itens.push_back(item("Z-8", "PRODUTO NOVO", "19059090", "1.0000", "5.00", kv::test::IcmsCST("40")));
    ItemXML feijaoST = item("A-2", "FEIJAO CARIOCA 10X1KG", "07139090", "1.0000", "10.00",
                            kv::test::IcmsSTSemAliquota(QStringLiteral("12.00")));
    feijaoST.cstIPI = QStringLiteral("99");
    n.itens.push_back(feijaoST);
    n.itens.push_back(item("A-4", "MILHO", "10059010", "1.0000", "3.00", kv::test::IcmsCST("40")));
    EXPECT_EQ(importa(n.Grava(pasta)), QStringList{QString::fromUtf8(kFalhou)});
    EXPECT_EQ(relatorio(), dourado("xml_entrada_criticas.txt"));
    // One criticism for each of the six problems in the comment above.
    EXPECT_EQ(f->ImportacaoXML().Criticas, 6);
    // A refused note leaves the entry as it was, keeps the capture button enabled and keeps no
    // loaded XML.
    EXPECT_EQ(entrada(), antes);
    EXPECT_TRUE(f->bbCapturarXML->isEnabled());
    EXPECT_TRUE(f->XMLCarregado.isEmpty());
}

TEST_F(ImportacaoXML, TheNoteLevelChecks)
{
    // A live entry of the same supplier, number and series is a duplicate; a
    // deleted one, or the number from another supplier, is not.
    const struct {
        const char *caso;
        const char *preparo;
        const char *falha;  // the first report line, when the note is refused
    } casos[] = {
        {"live entry", "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values "
                       "(700, 10, 20, 4321, '1', 'SA', 1)",
         "! NOTA: 4321 JÁ CADASTRADA NA BASE DE DADOS."},
        {"deleted entry", "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values "
                          "(701, 10, 20, 4321, '1', 'EX', 1)",
         nullptr},
        {"another supplier", "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values "
                             "(702, 10, 21, 4321, '1', 'SA', 1)",
         nullptr},
        {"another series", "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values "
                           "(703, 10, 20, 4321, '2', 'SA', 1)",
         nullptr},
        // Typed by hand: series "001" under a register whose CNPJ carries its
        // punctuation is the XML's series 1 of that supplier.
        {"typed by hand", "update par set parcnpjcpf = '12.345.678/0001-95' where parcod = 20;"
                          "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values "
                          "(704, 10, 20, 4321, '001', 'SA', 1)",
         "! NOTA: 4321 JÁ CADASTRADA NA BASE DE DADOS."},
        {"typed by hand, series 010", "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) "
                                      "values (705, 10, 20, 4321, '010', 'SA', 1)",
         nullptr},
    };
    NotaXML n;
    n.itens.push_back(feijao("1.0000", "10.00", "10.00", "1.80", "0.50"));
    const QString arquivo = n.Grava(pasta);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Removes the previous case's row, so each case sees only its own entry.
        tdb.exec("delete from nf where nfcod >= 700");
        tdb.exec(c.preparo);
        novaEntrada();
        const QStringList caixas = importa(arquivo);
        if (c.falha) {
            EXPECT_EQ(caixas, QStringList{QString::fromUtf8(kFalhou)});
            // The refusal is the first report line, of kind 1, and no item is written.
            EXPECT_EQ(f->ImportacaoXML().Linhas.front().texto, QString::fromUtf8(c.falha));
            EXPECT_EQ(f->ImportacaoXML().Linhas.front().tipo, 1);
            EXPECT_EQ(f->QueryNFI.RecordCount(), 0);
        } else {
            EXPECT_EQ(caixas, QStringList{QString::fromUtf8(kSucesso)});
        }
        delete f;
        f = nullptr;
    }

    // Another company's note: the box names both, then the failure.
    tdb.exec("delete from nf where nfcod >= 700");
    novaEntrada();
    // Recipient changed: this extra box comes before the failure box, hence two OKs.
    n.destinatario = QStringLiteral("99888777000166");
    n.destinatarioNome = QStringLiteral("OUTRA EMPRESA LTDA");
    const QString antes = entrada();
    EXPECT_EQ(importa(n.Grava(pasta, QStringLiteral("outra.xml")), 2),
              (QStringList{"Este XML não está destinada à esta empresa.\nDestinatário no XML:99888777000166 - OUTRA "
                           "EMPRESA LTDA\nEmpresa Logada :    11222333000181 - MATRIZ",
                           QString::fromUtf8(kFalhou)}));
    EXPECT_EQ(entrada(), antes);
    delete f;
    f = nullptr;

    // An issuer that is no supplier: its line, and no item is examined.
    novaEntrada();
    // Recipient restored so that only the unknown issuer remains wrong.
    n.destinatario = QStringLiteral("11222333000181");
    n.emitente = QStringLiteral("55666777000100");
    n.emitenteNome = QStringLiteral("DESCONHECIDA SA");
    EXPECT_EQ(importa(n.Grava(pasta, QStringLiteral("desconhecida.xml"))), QStringList{QString::fromUtf8(kFalhou)});
    EXPECT_EQ(relatorio(), dourado("xml_entrada_sem_fornecedor.txt"));
    EXPECT_EQ(entrada(), antes);
}

TEST_F(ImportacaoXML, UnknownProductsAreRegisteredOnTheFirstImportAndFoundOnTheSecond)
{
    // Turns on registering unknown products during an entry import.
    tdb.exec("update conf set conf_cadastra_pro_nf_entr = 'S' where confempparcod = 10");
    NotaXML n;
    ItemXML novo = item("N-1", "BISCOITO AMANTEIGADO", "19053100", "2.0000", "8.00", kv::test::IcmsCST("40"));
    novo.cEAN = QStringLiteral("7891234567895");
    novo.cstIPI = QStringLiteral("50");
    novo.pIPI = QStringLiteral("3.00");
    n.itens.push_back(novo);
    const QString arquivo = n.Grava(pasta);
    novaEntrada();
    // The first import still reports problems, but it registers the product along the way.
    EXPECT_EQ(importa(arquivo), QStringList{QString::fromUtf8(kFalhou)});
    const int codigo = noBanco("select fpeprocod from fpe where fpecodproforn = 'N-1'").toInt();
    ASSERT_GT(codigo, 0);
    const auto &linhas = f->ImportacaoXML().Linhas;
    const auto cadastrada = std::find_if(linhas.begin(), linhas.end(), [](const kv::LinhaRelatorioXML &l) {
        return l.texto.startsWith(QLatin1String("PROD CADASTR"));
    });
    ASSERT_NE(cadastrada, linhas.end());
    // Fixed-width report columns: the code left-justified in 8 characters, then runs of blanks of
    // 35, 28, 8 and 9.
    EXPECT_EQ(cadastrada->texto,
              QStringLiteral("PROD CADASTR|%1|BISCOITO AMANTEIGADO%2|%3|%4|%5")
                  .arg(QString::number(codigo).leftJustified(8), QString(35, QLatin1Char(' ')), QString(28, QLatin1Char(' ')),
                       QString(8, QLatin1Char(' ')), QString(9, QLatin1Char(' '))));
    // The product takes the supplier's code as its reference, its NCM, its description twice, and
    // the IPI rate of 3.00 from the file.
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', prodes, proref, proncm, prodesreduzida, prouvenf, protipo, "
                                     "proaliqipi::numeric(6,2), promarcascod) from pro where procod = %1")
                          .arg(codigo)),
              "BISCOITO AMANTEIGADO|N-1|19053100|BISCOITO AMANTEIGADO|V|PR|3.00|1");
    // One packaging, with the file's barcode, multiplier 1, and entry allowed.
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', uvetipo, uvecodbar, uvedes, uveun, uvemult, uvedispentr) "
                                     "from uve where uveprocod = %1")
                          .arg(codigo)),
              "P|7891234567895|FD|FD|1|S");
    // The stock row for company 10 takes PIS/COFINS situation 01 and the file's IPI 50.
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', estcstpiscofinscod, estcstipicod) from est where estprocod "
                                     "= %1 and estempparcod = 10")
                          .arg(codigo)),
              "01|50");
    delete f;
    f = nullptr;

    // The second import finds the product: it fills the entry.
    novaEntrada();
    EXPECT_EQ(importa(arquivo), QStringList{QString::fromUtf8(kSucesso)});
    ASSERT_EQ(f->QueryNFI.RecordCount(), 1);
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->AsInteger(), codigo);
    // On the second import the registered IPI 50 becomes 00 through cst_ipi_reverso.
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nficstipicod"))->AsString(), "00");
}

TEST_F(ImportacaoXML, AProductWhoseRegistrationFailsLeavesNoRowOfIt)
{
    // The trigger refuses every insert into est, so each product's registration fails at its stock
    // row.
    tdb.exec(R"(
update conf set conf_cadastra_pro_nf_entr = 'S' where confempparcod = 10;
create function recusa_est() returns trigger language plpgsql as $$
begin raise exception 'estoque recusado'; end $$;
create trigger recusa_est before insert on est for each row execute function recusa_est();
)");
    NotaXML n;
    n.itens.push_back(item("N-1", "BISCOITO AMANTEIGADO", "19053100", "2.0000", "8.00", kv::test::IcmsCST("40")));
    n.itens.push_back(item("N-2", "BOLACHA", "19053100", "1.0000", "4.00", kv::test::IcmsCST("40")));
    novaEntrada();
    const QStringList caixas = importa(n.Grava(pasta), 3);
    ASSERT_EQ(caixas.size(), 3);
    // Each product's failure as the server says it, and the import goes on.
    EXPECT_TRUE(caixas[0].contains(QLatin1String("estoque recusado"))) << caixas[0].toStdString();
    EXPECT_TRUE(caixas[1].contains(QLatin1String("estoque recusado"))) << caixas[1].toStdString();
    EXPECT_EQ(caixas[2], QString::fromUtf8(kFalhou));
    // No product, packaging or supplier link survives a failed registration, so each product's
    // registration is undone whole.
    EXPECT_EQ(noBanco("select count(*) from pro where prodes in ('BISCOITO AMANTEIGADO', 'BOLACHA')"), "0");
    EXPECT_EQ(noBanco("select count(*) from uve where uvedes = 'FD' and uveprocod > 4"), "0");
    EXPECT_EQ(noBanco("select count(*) from fpe where fpecodproforn like 'N-%'"), "0");
    EXPECT_EQ(f->QueryNFI.RecordCount(), 0);
}

// A clean file fills the entry whole or not at all: the second item's line
// fails on the database while it is written, and the entry is as it was
// before the file, header, lines, totals and instalments.
TEST_F(ImportacaoXML, AFailureWhileFillingTheEntryLeavesItAsItWas)
{
    // Refuses the entry rule of product 3, the soda, the second item of the note.
    tdb.exec(R"(
create function recusa_tribentr() returns trigger language plpgsql as $$
begin if new.tribentrprocod = 3 then raise exception 'regra recusada'; end if; return new; end $$;
create trigger recusa_tribentr before insert on tribentr for each row execute function recusa_tribentr();
)");
    novaEntrada();
    const QString antes = entrada();
    const QStringList caixas = importa(notaCompleta().Grava(pasta));
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].contains(QLatin1String("regra recusada"))) << caixas[0].toStdString();
    EXPECT_EQ(entrada(), antes);
    // The entry is still a new record with zero totals and no CNPJ, as before the file.
    EXPECT_EQ(f->QueryNF.State(), dsInsert);
    EXPECT_EQ(f->LabelTotais[9]->Caption(), "0,00");
    EXPECT_EQ(f->EditCNPJ->Text(), "");
    EXPECT_TRUE(f->XMLCarregado.isEmpty());
    EXPECT_TRUE(f->bbCapturarXML->isEnabled());
}

TEST_F(ImportacaoXML, HostileOrForeignFilesAreRefusedWithAMessage)
{
    NotaXML dtd;
    dtd.itens.push_back(feijao("1.0000", "10.00", "10.00", "1.80", "0.50"));
    dtd.preambulo = QStringLiteral("<!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>");
    const QString comDTD = dtd.Grava(pasta, QStringLiteral("dtd.xml"));
    const QString grande = pasta.filePath(QStringLiteral("grande.xml"));
    {
        QFile g(grande);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // A 65 MB file of zeros, refused on its size.
        ASSERT_TRUE(g.resize(65LL * 1024 * 1024));
    }
    const QString outro = pasta.filePath(QStringLiteral("pedido.xml"));
    {
        QFile o(outro);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        // Well-formed XML with no NF-e in it.
        o.write("<?xml version=\"1.0\"?><pedido><numero>1</numero></pedido>");
    }
    const struct {
        const char *caso;
        QString arquivo;
        const char *mensagem;
    } casos[] = {
        {"document type declaration", comDTD, "DOCTYPE"},
        {"oversized", grande, "Arquivo grande demais para um XML de NF-e"},
        {"not an NF-e", outro, "não contém uma NF-e"},
    };
    novaEntrada();
    const QString antes = entrada();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::ModalScript script;
        escolhe(script, c.arquivo);
        script.press(QStringLiteral("&OK"));
        f->bbCapturarXMLClick(nullptr);
        // The file dialog, then the single refusal box.
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_TRUE(corpo(script.last()).contains(QString::fromUtf8(c.mensagem))) << corpo(script.last()).toStdString();
        EXPECT_EQ(entrada(), antes);
        EXPECT_TRUE(f->XMLCarregado.isEmpty());
        EXPECT_FALSE(f->pBImportar->isVisible());
    }
}

TEST_F(ImportacaoXML, AReturnedItemNotLinkedIsFilledWithProductZeroAndTheSaveRefusesIt)
{
    // Operation 14 is the return operation.
    novaEntrada(14);
    NotaXML n;
    n.itens.push_back(item("Q-1", "ITEM DEVOLVIDO", "19053100", "1.0000", "7.00", kv::test::IcmsCST("40")));
    EXPECT_EQ(importa(n.Grava(pasta)), QStringList{QString::fromUtf8(kSucesso)});
    ASSERT_EQ(f->QueryNFI.RecordCount(), 1);
    // The unlinked item keeps product 0 and packaging 0, but its value of 7 comes from the file.
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->AsInteger(), 0);
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nfiuvecod"))->AsInteger(), 0);
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nfivl"))->AsDecimal().toString(), "7");
    const auto &linhas = f->ImportacaoXML().Linhas;
    const auto kelvora = std::find_if(linhas.begin(), linhas.end(), [](const kv::LinhaRelatorioXML &l) {
        return l.texto.startsWith(QLatin1String("Kelvora"));
    });
    ASSERT_NE(kelvora, linhas.end());
    // The report line for the unlinked item puts 0 in its code column.
    EXPECT_TRUE(kelvora->texto.startsWith(QLatin1String("Kelvora     |0       |     ")));

    // Cost centre 5 and account 2 match the ones operation 14 carries in opnf.
    f->EditCentroCusto->SetText(QStringLiteral("5"));
    f->EditConta->SetText(QStringLiteral("2"));
    kv::ModalScript script;
    script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
    try {
        // The save may stop by throwing EAbort; the refusal is checked among the boxes shown.
        f->tbGravarClick(f->tbGravar);
    } catch (const EAbort &) {
    }
    bool recusada = false;
    for (const auto &d : script.shown())
        recusada = recusada || corpo(d) == "Há item sem produto na nota: corrija-o antes de gravar.";
    EXPECT_TRUE(recusada);
    // No entry was saved with the note's number.
    EXPECT_EQ(noBanco("select count(*) from nf where nfnum = 4321"), "0");
}

} // namespace
