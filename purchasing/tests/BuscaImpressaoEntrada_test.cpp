// Finding, printing and handing over a stored goods entry: the search by
// number pattern over the company's live entries, the account and cost
// centre of its payables, the text print's statement handed to the draft
// print, the report file printed to PDF, and the hand-off of a waiting entry
// to the entry update screen.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/RegistroCompras.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/TFormAtuEntr.h"
#include "purchasing/entry/TFormNF.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Returns a dialog's text without its first line, which is the message body the tests compare.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

struct BuscaImpressao : ::testing::Test, kv::test::BancoEntrada {
    TFormNF *f = nullptr;
    // "MATRICIAL" sends printing to the draft hook, while "JATO" sends it to the report print.
    QString tipoImpressora = QStringLiteral("MATRICIAL");
    QStringList mensagensImpressora;
    // When set, the printer dialog stub reports that no printer was chosen.
    bool cancelaImpressora = false;
    // One entry per draft print, as "statement @ port flags".
    QStringList rascunhos;

    BuscaImpressao()
    {
        // 800 waiting, with its payable and two items; 801 released without
        // payables; 802 deleted; 803 another company's.
        entrada(800, 20, 4321, "1", "NA");
        entrada(801, 20, 4322, "1", "SA");
        entrada(802, 20, 4323, "1", "EX");
        tdb.exec(R"(
insert into par (parcod, pardes, parcnpjcpf) values (11, 'FILIAL', '99888777000166');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values (803, 11, 20, 4324, '1', 'NA', 1);
insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
insert into fun (funparcod, funempparcod) values (101, 10);
update par set parrua = 'RUA DAS FLORES', parbai = 'CENTRO', parcep = '01001000', parfone = '1133334444',
               parierg = '111222333444' where parcod in (10, 20);
update nf set nftipofrete = 'C', nfvl = 130, nfvlpro = 130, nfdtemi = '2026-06-15', nfdtsai = '2026-06-16',
              nfcadusuparcod = 101 where nfcod = 800;
insert into nfi (nfinfcod, nfinfempparcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nfivl, nfivlunit,
                 nficfopcod) values
  (800, 10, 1, 1, 11, 2, 6, 100, 50, 1102), (800, 10, 2, 2, 21, 3, 10, 30, 10, 1102);
insert into cpr (cprempparcod, cprcod, cprtipo, cprnfcod, cpr_conta_id, cpr_cc_id, cprparcod) values
  (10, 77, 'CPF', 800, 2, 5, 20);
)");
        kv::EscolheTipoImpressoraHook = [this] { return tipoImpressora; };
        kv::MostraEscolhaImpressora = [this](const QString &mensagem) {
            mensagensImpressora << mensagem;
            kv::EscolhaImpressora e;
            e.escolhida = !cancelaImpressora;
            e.porta = QStringLiteral("LPT1");
            return e;
        };
        kv::ImprimeRascunhoHook = [this](const QString &sql, const QString &porta, bool anuncia, bool segundaVia,
                                         bool quinto) {
            // The flags as 1/0: the draft print tells the clerk how many drafts it printed.
            rascunhos << sql + QStringLiteral(" @ ") + porta + QStringLiteral(" %1%2%3").arg(int(anuncia)).arg(int(segundaVia)).arg(int(quinto));
        };
        // Registers the purchasing screens, so the hand-off can create FormAtuEntr. The destructor
        // deletes it and clears the hooks.
        kv::RegistraTelasCompras();
    }
    ~BuscaImpressao() override
    {
        delete FormAtuEntr;
        delete f;
        kv::EscolheTipoImpressoraHook = nullptr;
        kv::MostraEscolhaImpressora = nullptr;
        kv::ImprimeRascunhoHook = nullptr;
        kv::LimpaRegistroTelas();
    }
    // Creates the form once and reuses it, so later calls show that loading another entry replaces
    // the fields of the previous one.
    void mostra(int nfcod)
    {
        if (!f) {
            f = new TFormNF;
            kv::test::showActive(f);
        }
        f->MostraEntrada(nfcod);
    }
};

TEST_F(BuscaImpressao, TheSearchListsTheCompanysLiveEntriesAndShowsTheAccountsOfThePayables)
{
    // Pattern and company go in as bound parameters, so a quoted string is matched literally and
    // finds nothing.
    const auto achadas = [](const QString &padrao) {
        QStringList codigos;
        const auto q = AbreConsulta(kv::SQLBuscaEntrada(), QVariantList{padrao, 10});
        for (; !q->Eof(); q->Next())
            codigos << q->FieldByName(QStringLiteral("nfcod"))->AsString();
        return codigos;
    };
    // "432%" covers 4321..4324: 802 is deleted and 803 belongs to another company, which leaves
    // 800 and 801.
    EXPECT_EQ(achadas(QStringLiteral("432%")), (QStringList{"800", "801"}));
    EXPECT_EQ(achadas(QStringLiteral("4323")), QStringList());
    EXPECT_EQ(achadas(QStringLiteral("4' or ''='")), QStringList());

    mostra(800);
    EXPECT_EQ(f->QueryNF.FieldByName(QStringLiteral("nfnum"))->AsInteger(), 4321);
    EXPECT_EQ(f->QueryNFI.RecordCount(), 2);
    EXPECT_EQ(f->EditConta->Text(), "2");
    EXPECT_EQ(f->EditContaDes->Text(), "COMPRA DE MERCADORIAS");
    EXPECT_EQ(f->EditCentroCusto->Text(), "5");
    EXPECT_EQ(f->EditCentroCustoDes->Text(), "COMPRAS");
    EXPECT_TRUE(f->tbImprimir->isEnabled());
    // An entry without payables clears them.
    mostra(801);
    for (TEdit *e : {f->EditConta, f->EditContaDes, f->EditCentroCusto, f->EditCentroCustoDes})
        EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
}

TEST_F(BuscaImpressao, TheTextPrintHandsTheDraftPrintTheEntrysStatementAndADeletedEntryPrintsNothing)
{
    mostra(800);
    f->tbImprimirClick(nullptr);
    EXPECT_EQ(f->TipoImpressao, "MATRICIAL");
    // The prompt starts with the registering user's name in capitals.
    EXPECT_EQ(mensagensImpressora, QStringList{"ANA,n prepare a impressora:"});
    ASSERT_EQ(rascunhos.size(), 1);
    // The statement ends with the entry's filters and its order, then the stub's port LPT1 and the
    // flags 100.
    EXPECT_TRUE(rascunhos[0].endsWith(" and nfempparcod = 10 and nfparcod = 20 and nfserie = '1' and nfnum = 4321 "
                                      "Order by nfpvcarcod,nfparcod,nfnum @ LPT1 100"))
        << rascunhos[0].toStdString();
    // The text layouts read the totals and dates under the names of the entry
    // from purchase orders: the goods entry's own columns come through them.
    tdb.exec("update nf set nfvlicms = 12.5 where nfcod = 800");
    // The handed statement is run again as a subquery, so the ICMS value set after the print shows
    // up under its alias nfvicms, with nfvp, nfvc, nfdemi and nfdsai read the same way.
    EXPECT_EQ(tdb.scalar("select nfvp::numeric(10,2) || ' ' || nfvc::numeric(10,2) || ' ' || nfvicms::numeric(10,2) || "
                         "' ' || nfdemi || ' ' || nfdsai from (" + rascunhos[0].section(" @ ", 0, 0) + ") t"),
              "130.00 130.00 12.50 2026-06-15 2026-06-16");
    EXPECT_TRUE(f->tbImprimir->isEnabled());

    // Cancelling the printer ends the print without a word.
    cancelaImpressora = true;
    // With no ModalScript active, cancelling produces no draft print and no dialog.
    f->tbImprimirClick(nullptr);
    EXPECT_EQ(rascunhos.size(), 1);

    cancelaImpressora = false;
    mostra(802);
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // A deleted entry gets the message and no draft print.
    f->tbImprimirClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), "Não existe nada a ser impresso.");
    EXPECT_EQ(rascunhos.size(), 1);
}

TEST_F(BuscaImpressao, TheReportOfAnEntryPrintsItsHeaderItemsAndFreight)
{
    // Captures report prints instead of sending them to a printer.
    kv::test::ImpressaoRave impressao;
    tipoImpressora = QStringLiteral("JATO");
    mostra(800);
    f->tbImprimirClick(nullptr);
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "NotaFiscal.RAV");
    // Faltam lists the expected texts missing from the print, so an empty list means all were
    // found.
    EXPECT_EQ(impressao.Faltam({"4321", "ALIMENTOS SA", "CNPJ:11.222.333/0001-81", "Inscr.Est.:111222333444",
                                "RUA DAS FLORES, CENTRO, SAO PAULO-SP", "ARROZ", "FEIJAO", "100,00", "130,00", "CIF",
                                "1 - COMPRA", "ANA OPERADORA"}),
              QStringList());
    EXPECT_FALSE(impressao.texto().contains(QLatin1String("FOB")));

    // Any freight type but 'C' reads "FOB".
    tdb.exec("update nf set nftipofrete = null where nfcod = 800");
    mostra(800);
    f->tbImprimirClick(nullptr);
    ASSERT_EQ(impressao.impressoes.size(), 2);
    EXPECT_TRUE(impressao.texto().contains(QLatin1String("FOB")));

    // A deleted entry is not printed.
    mostra(802);
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    f->tbImprimirClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    // The report path uses its own wording for a deleted entry.
    EXPECT_EQ(corpo(script.last()), "Nestas condições não há o que ser impresso.");
    EXPECT_EQ(impressao.impressoes.size(), 2);
}

TEST_F(BuscaImpressao, AWaitingEntryGoesToTheUpdateScreenAndAReleasedOneSaysSo)
{
    f = new TFormNF;
    kv::test::showActive(f);
    // Update is enabled even before any entry is shown, and pressing it asks the user to pick one.
    EXPECT_TRUE(f->tbAtualizarNF->isEnabled());
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbAtualizarNFClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Selecione uma NFe.");
    }
    mostra(801);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbAtualizarNFClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "NFe já atualizada anteriormente.");
    }
    mostra(802);
    {
        kv::ModalScript script;
        f->tbAtualizarNFClick(nullptr);
        // A deleted entry is refused without any dialog.
        EXPECT_TRUE(script.shown().empty());
    }
    mostra(800);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        f->tbAtualizarNFClick(nullptr);
        EXPECT_EQ(corpo(script.last()), "Deseja abrir a rotina de atualização de NFe?");
        // Answering No leaves the update screen unopened.
        EXPECT_EQ(FormAtuEntr, nullptr);
    }
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->tbAtualizarNFClick(nullptr);
    }
    ASSERT_NE(FormAtuEntr, nullptr);
    // After Yes, the update screen searches any date for partner 20 and lists only entry 800.
    EXPECT_TRUE(FormAtuEntr->CheckQualquerData->Checked());
    EXPECT_EQ(FormAtuEntr->EditParceiro->Text(), "20");
    ASSERT_TRUE(FormAtuEntr->DM->QueryFornNF.Active());
    EXPECT_EQ(FormAtuEntr->DM->QueryFornNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(), 800);
    EXPECT_EQ(FormAtuEntr->DM->QueryFornNF.RecordCount(), 1);
}

} // namespace
