// The screen of open receivables for collection, and with it the common
// build of the filter screens: what each choice of filters sends to the
// runner, the defaults on every new opening, and the print-manager route.
#include "reports/TFormRelCRecebAbertoCob.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"
#include "reports/RegistroRelatorios.h"
#include "reports/tests/ApoioRelatorios.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Records one call to the report runner hook: report name, parameter string and format.
struct Execucao {
    QString relatorio, parametros, formato;
};

// The fixture sets company 1 and user 101 and inserts three collection kinds, two of which share
// the document code BOL; the combo lists BOL only once. The Jasper hook is replaced by one that
// only records each run. The destructor resets the hook to null along with the codes.
struct TelaCRecebAberto : ::testing::Test, kv::test::BancoDeTela {
    std::vector<Execucao> execucoes;

    TelaCRecebAberto()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BOL'), (2, 'CHEQUE', 'CHQ'), "
                 "(3, 'CARTEIRA', 'BOL')");
        // The fourth argument is ignored; only name, parameters and format are compared.
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &f,
                                                const QString &) { execucoes.push_back({r, p, f}); };
        kv::RegistraTelasRelatorios();
    }
    ~TelaCRecebAberto() override
    {
        delete FormRelCRecebAbertoCob;
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Showing by registered name reuses an instance that is already open, as the reopening test
    // checks, and returns the global form.
    static TFormRelCRecebAbertoCob &abre()
    {
        kv::MostraTela(QStringLiteral("TFormRelCRecebAbertoCob"));
        return *FormRelCRecebAbertoCob;
    }
    // Looks up a control by name on whichever instance the global pointer holds at call time.
    template <class T>
    static T *c(const char *nome)
    {
        return FormRelCRecebAbertoCob->Controle<T>(QString::fromLatin1(nome));
    }
};

// Expected strings start with a space and separate name=value pairs with spaces. Dates go as
// yyyy-MM-dd, and both periods default to the server's today. Unset codes go as 0, and check boxes
// send their code or 0.
TEST_F(TelaCRecebAberto, EachChoiceOfFiltersSendsItsReportAndParameters)
{
    abre();
    const QString hoje = DataHoraServidor().date().toString("yyyy-MM-dd");
    const QString datas = " P_DTDE1=" + hoje + " P_DTATE1=" + hoje;
    const QString datas2 = " P_DTDE2=" + hoje + " P_DTATE2=" + hoje;
    struct Caso {
        const char *nome;
        std::function<void()> filtros;
        QString relatorio, formato, parametros;
    } casos[] = {
        {"todos vazios, visualização", [] {}, "kv_creceb_aberto_cob", "VIS",
         " P_USU=101 P_DTQD1=N" + datas + " P_DTQD2=N" + datas2 +
             " P_EMP=0 P_CLI=0 P_GRUPOCLI=0 P_RCA=0 P_LOC=0 P_NF=0 P_DOCNUM=0 P_NNUM=0 P_CARTCLI=0"
             " P_CRFORN=CRO P_CRVALE=CRV P_CRCLI=CRC P_SUP=0 P_TCTDOC=Todos P_SIT=0 P_COB=0 P_CART=0 P_STA=0"
             " P_STACLI=0 P_AGRUP=0 P_CLASSIF=0"},
        {"planilha sem P_SIT, vários códigos, custódia, sem fornecedor",
         [] {
             // Index 2 is the spreadsheet format: the report gets the _excel suffix and the format
             // XLS, and P_SIT is left out. "VÁRIOS" in the code edit makes the description edit's
             // codes, 1,5, the value of P_EMP.
             c<TRadioGroup>("rgFormato")->SetItemIndex(2);
             c<TEdit>("EditEmp")->SetText("VÁRIOS");
             c<TEdit>("EditEmpDes")->SetText("1,5");
             // Status index 5 sends CS, and cbTipoCobranca index 1 sends its item, BOL. The
             // checked cbQualquerdata2 turns P_DTQD2 into S, and Dti1 changes only P_DTDE1.
             c<TComboBox>("cbStatus")->SetItemIndex(5);
             c<TCheckBox>("chkCRFORN")->SetChecked(false);
             c<TComboBox>("cbTipoCobranca")->SetItemIndex(1);
             c<TCheckBox>("cbQualquerdata2")->SetChecked(true);
             c<TDateTimePicker>("Dti1")->SetDate(QDate(2014, 3, 1));
         },
         "kv_creceb_aberto_cob_excel", "XLS",
         " P_USU=101 P_DTQD1=N P_DTDE1=2014-03-01 P_DTATE1=" + hoje + " P_DTQD2=S" + datas2 +
             " P_EMP=1,5 P_CLI=0 P_GRUPOCLI=0 P_RCA=0 P_LOC=0 P_NF=0 P_DOCNUM=0 P_NNUM=0 P_CARTCLI=0"
             " P_CRFORN=0 P_CRVALE=CRV P_CRCLI=CRC P_SUP=0 P_TCTDOC=BOL P_COB=0 P_CART=0 P_STA=CS"
             " P_STACLI=0 P_AGRUP=0 P_CLASSIF=0"},
        {"PDF com situação, textos e índices",
         [] {
             // Index 1 is PDF with the plain report name. rgTipoconta index 2 goes as P_SIT=2, and
             // cbStaCli, cbAgrup and cbOrdem send their indices unchanged (2, 5, 4 as P_CLASSIF).
             // cbStatus index 1 sends LA, and an unchecked chkCRCLI sends P_CRCLI=0.
             c<TRadioGroup>("rgFormato")->SetItemIndex(1);
             c<TRadioGroup>("rgTipoconta")->SetItemIndex(2);
             c<TEdit>("EditCli")->SetText("77");
             c<TEdit>("EditNF")->SetText("1234");
             c<TEdit>("EditCob")->SetText("VÁRIOS");
             c<TEdit>("EditCobDes")->SetText("2,3");
             c<TComboBox>("cbStatus")->SetItemIndex(1);
             c<TComboBox>("cbStaCli")->SetItemIndex(2);
             c<TComboBox>("cbAgrup")->SetItemIndex(5);
             c<TComboBox>("cbOrdem")->SetItemIndex(4);
             c<TCheckBox>("chkCRCLI")->SetChecked(false);
         },
         "kv_creceb_aberto_cob", "PDF",
         " P_USU=101 P_DTQD1=N" + datas + " P_DTQD2=N" + datas2 +
             " P_EMP=0 P_CLI=77 P_GRUPOCLI=0 P_RCA=0 P_LOC=0 P_NF=1234 P_DOCNUM=0 P_NNUM=0 P_CARTCLI=0"
             " P_CRFORN=CRO P_CRVALE=CRV P_CRCLI=0 P_SUP=0 P_TCTDOC=Todos P_SIT=2 P_COB=2,3 P_CART=0 P_STA=LA"
             " P_STACLI=2 P_AGRUP=5 P_CLASSIF=4"},
    };
    // Each case deletes the screen and shows it anew so its filters start from the defaults. The
    // records are cleared after filling, so only the print click's run counts.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        delete FormRelCRecebAbertoCob;
        abre();
        caso.filtros();
        execucoes.clear();
        FormRelCRecebAbertoCob->bbImprimir->click();
        ASSERT_EQ(execucoes.size(), 1u);
        EXPECT_EQ(execucoes[0].relatorio, caso.relatorio);
        EXPECT_EQ(execucoes[0].formato, caso.formato);
        EXPECT_EQ(execucoes[0].parametros, caso.parametros);
    }
}

TEST_F(TelaCRecebAberto, CreationFillsTheCollectionKindsAndSetsTheLookupFlags)
{
    TFormRelCRecebAbertoCob &tela = abre();
    EXPECT_EQ(c<TComboBox>("cbTipoCobranca")->Items(), (QStringList{"Todos", "BOL", "CHQ"}));
    EXPECT_EQ(c<TComboBox>("cbTipoCobranca")->ItemIndex(), 0);
    for (const char *multi : {"Emp", "Cob", "Cart", "CartCli"})
        EXPECT_TRUE(tela.LookupDe(QString::fromLatin1(multi))->MultiSelecao) << multi;
    for (const char *simples : {"Cli", "GrupoCli", "RCA", "Loc", "Sup"})
        EXPECT_FALSE(tela.LookupDe(QString::fromLatin1(simples))->MultiSelecao) << simples;
    QString sql;
    tela.RetornaSQL(c<TEdit>("EditCartCli"), 1, sql);
    EXPECT_EQ(sql, "select clicartdes from clicart where clicartcod=:0");
    QString nada;
    tela.RetornaSQL(tela.bbImprimir, 1, nada);
    EXPECT_TRUE(nada.isEmpty());
}

// A second abre returns the same instance with its changes kept. After Close the global is null,
// and the next opening shows the defaults again.
TEST_F(TelaCRecebAberto, ReopeningAfterCloseShowsTheDefaultsAndASecondOpeningTheSameScreen)
{
    abre();
    c<TCheckBox>("chkCRVALE")->SetChecked(false);
    c<TDateTimePicker>("Dti2")->SetDate(QDate(2001, 1, 1));
    c<TComboBox>("cbAgrup")->SetItemIndex(3);
    TFormRelCRecebAbertoCob *primeira = FormRelCRecebAbertoCob;
    abre();
    EXPECT_EQ(FormRelCRecebAbertoCob, primeira);
    EXPECT_FALSE(c<TCheckBox>("chkCRVALE")->Checked());

    FormRelCRecebAbertoCob->Close();
    // Close leaves the form to a deferred delete; processing the posted DeferredDelete events here
    // is what destroys it and clears the global.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormRelCRecebAbertoCob, nullptr);
    abre();
    EXPECT_TRUE(c<TCheckBox>("chkCRVALE")->Checked());
    EXPECT_EQ(c<TDateTimePicker>("Dti2")->Date(), DataHoraServidor().date());
    EXPECT_EQ(c<TComboBox>("cbAgrup")->ItemIndex(), 0);
}

// A screen of the print-manager route, declared as the blocks do.
class TFormRelTesteGerenciador : public TFormRelFiltro
{
public:
    // Declares the screen the way the report blocks do: the route and the operation for the print
    // manager, a client lookup, a text edit, a period with an empty suffix whose start picker is
    // Dti, a combo starting at index 2, a UF lookup with its own description and search queries
    // and Letras, and the department chain.
    explicit TFormRelTesteGerenciador(Rota rota)
        : TFormRelFiltro(QStringLiteral("FormRelTesteGerenciador"), QStringLiteral("Teste"), QStringLiteral("TESTE"))
    {
        RotaExecucao = rota;
        Operacao = QStringLiteral("REL_TESTE");
        Lookup(QStringLiteral("Cli"), QStringLiteral("Cliente"), LookupCliente());
        Texto(QStringLiteral("EditNF"), QStringLiteral("Nota"));
        Periodo(QString(), QStringLiteral("Período"));
        Combo(QStringLiteral("cbOrdem"), QStringLiteral("Ordem"), {"A", "B", "C"}, 2);
        Lookup(QStringLiteral("UF"), QStringLiteral("UF"),
               {"select ufdes from uf where ufsigla =:0 ", "select ufsigla,ufdes from uf where ufdes like :0"}, Letras);
        CadeiaDepartamentos();
    }
    // Returns an empty report name; on these routes the operation set above is what reaches the
    // print manager.
    QString Relatorio() const override { return QString(); }
    // Each builder call adds one pair, joined with & on this route. P_CLI with true sends an empty
    // edit as 0. Data uses dd/MM/yyyy (9 March 2014 gives 09/03/2014). Indice adds its offset
    // (index 2 plus 1 gives P_ORD=3). Numero reads EditNF as a whole number, and Empresa sends 1,
    // the company set by the fixture.
    void Parametros(ParametrosRelatorio &p) override
    {
        p.Texto("P_CLI", "EditCli", true).Texto("P_NF", "EditNF").Data("P_DTDE", "Dti").Indice("P_ORD", "cbOrdem", 1)
            .Numero("P_NUM", "EditNF").Empresa("P_EMP");
    }
};

// The print-manager hook records each operation and string, then runs falha when it is set, so a
// test can make the manager throw. Both routes are checked for the same string, a silent Abort and
// the refusal of a non-integer number. After that come the lookup flags, the department chain and
// the guarded route's warning.
TEST_F(TelaCRecebAberto, PrintManagerRouteHandsItsOperationAndStringAndAbortsSilently)
{
    std::vector<std::pair<QString, QString>> chamadas;
    std::function<void()> falha;
    kv::MostraGerenciadorImpressao = [&](const QString &op, const QString &p) {
        chamadas.emplace_back(op, p);
        if (falha)
            falha();
    };
    for (auto rota : {TFormRelFiltro::Rota::Gerenciador, TFormRelFiltro::Rota::GerenciadorGuardado}) {
        TFormRelTesteGerenciador tela(rota);
        tela.DoCreate();
        tela.Controle<TDateTimePicker>("Dti")->SetDate(QDate(2014, 3, 9));
        tela.Controle<TEdit>("EditNF")->SetText("12");
        // The format is not read on this route.
        tela.rgFormato->SetItemIndex(-1);
        chamadas.clear();
        falha = nullptr;
        tela.bbImprimir->click();
        ASSERT_EQ(chamadas.size(), 1u);
        EXPECT_EQ(chamadas[0].first, "REL_TESTE");
        EXPECT_EQ(chamadas[0].second, "P_CLI=0&P_NF=12&P_DTDE=09/03/2014&P_ORD=3&P_NUM=12&P_EMP=1");

        // An operation without layouts ends the print manager silently.
        falha = [] { Abort(); };
        kv::ModalScript script;
        // On the plain route the EAbort escapes the handler, so the handler is called directly to
        // catch it. The guarded route is driven through a click and must absorb the abort.
        if (rota == TFormRelFiltro::Rota::Gerenciador)
            EXPECT_THROW(tela.bbImprimirClick(nullptr), EAbort);
        else
            tela.bbImprimir->click();
        EXPECT_TRUE(script.shown().empty());

        // A number that is no whole number stops the run on the screen on
        // either route, never sent as 0: named, focused, as typed, and
        // nothing handed to the print manager.
        kv::test::showActive(&tela);
        // Focus is put on the print button first, so the final check shows the refusal moved it to
        // the offending edit.
        tela.bbImprimir->SetFocus();
        auto *nota = tela.Controle<TEdit>("EditNF");
        nota->SetText("12a");
        chamadas.clear();
        falha = nullptr;
        kv::ModalScript recusa;
        recusa.press("&OK");
        // On both routes the refusal is handled on the screen, with no exception.
        EXPECT_NO_THROW(tela.bbImprimirClick(nullptr));
        EXPECT_TRUE(chamadas.empty());
        EXPECT_EQ(kv::test::textos(recusa), QStringList{"Valor inválido para o campo \"Nota\"."});
        EXPECT_EQ(nota->Text(), "12a");
        EXPECT_EQ(QApplication::focusWidget(), nota);
    }
    // A block's letters and department chain.
    TFormRelTesteGerenciador cadeia(TFormRelFiltro::Rota::Gerenciador);
    cadeia.DoCreate();
    // The UF lookup, declared with Letras, accepts letters; the client lookup takes digits only.
    EXPECT_FALSE(cadeia.LookupDe("UF")->SoDigitos);
    EXPECT_TRUE(cadeia.LookupDe("Cli")->SoDigitos);
    ASSERT_NE(cadeia.Departamentos(), nullptr);
    cadeia.Controle<TEdit>("EditDepp")->SetText("3");
    QString sql;
    // With 3 in the department edit, the query for the section edit at index 2 is narrowed to that
    // department.
    cadeia.Departamentos()->RetornaSQL(cadeia.Controle<TEdit>("EditSecp"), 2, sql);
    EXPECT_TRUE(sql.contains(" and secpdeppcod = 3")) << sql.toStdString();

    // The guarded route shows any other failure as a warning.
    TFormRelTesteGerenciador guardada(TFormRelFiltro::Rota::GerenciadorGuardado);
    guardada.DoCreate();
    // The guarded route shows any exception other than an abort as a warning with flags 4 carrying
    // its message.
    falha = [] { throw Exception("Sem impressora"); };
    kv::ModalScript script;
    script.press("&OK");
    guardada.bbImprimir->click();
    EXPECT_EQ(kv::test::textos(script), QStringList{"Sem impressora"});
    EXPECT_EQ(script.last().flags, 4);
    kv::MostraGerenciadorImpressao = nullptr;
}

} // namespace
