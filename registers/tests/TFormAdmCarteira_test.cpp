// Customer portfolio administration: the selection's filters and sales
// figures, the apply's refusals, what it writes (a filled 0 written, a
// negative amount ignored, a price book replaced or added with its stamps, a
// collection type never twice), all customers or none, the print of the
// marked ones and two workstations applying to one customer at once.

#include "registers/TFormAdmCarteira.h"

#include "core/GanchosImpressao.h"
#include "core/TFrameValorMinMax.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/CarteiraClientes.h"
#include "registers/tests/ApoioAplicacao.h"
#include "registers/tests/ApoioCliente.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using kv::test::ClienteCompleto;
using kv::test::CorpoDe;

// Tests the customer portfolio administration form by calling its button handlers against a test
// database seeded with three customers, invoices, a price book and an overdue document. Each test
// gets a fresh seeded database and a new form. Tests that need a clean form delete and recreate
// it, so filter and apply fields start empty. The helpers wrap the usual steps: seleciona runs the
// selection and fails on any dialog, marca toggles one customer's grid mark, aplica confirms the
// apply with "&Sim", and cliente reads a customer's columns back as one string.
struct Carteira : ::testing::Test, kv::test::BancoCliente {
    Carteira()
    {
        // Seed: customer 12 has representative 7, 30 head of cattle, a last purchase 3 days ago,
        // promoter 9, alternative representative 9 and price book 6 registered by user 50.
        // Customer 40 is blocked with representative 9 and 5 head. Customer 41 has representative
        // 7 and a municipality set. Invoices 1 (sale, 100) and 2 (return, 30) are active, and
        // invoice 3 (500) has status 'EX'. One receivable of 10 fell due 6 days ago.
        tdb.exec(ClienteCompleto(12, "11222333000181") + ";" + ClienteCompleto(40, "52998224725") + ";"
                 + ClienteCompleto(41, "11444777000161") + R"(;
            update cli set clircaparcod = 7, cli_cabecas_gado = 30, cliducomp = current_date - 3,
                           cliultnfnum = 100, cliultnfserie = '1', clipromparcod = 9 where cliparcod = 12;
            update cli set clircaparcod = 9, clibloq = 'S', cli_cabecas_gado = 5 where cliparcod = 40;
            update cli set clircaparcod = 7, climuncodent = 3304557 where cliparcod = 41;
            insert into clirca values (12, 9);
            insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod, clilpcadusuparcod) values (12, 10, 6, 50);
            insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfsta, opnfnat, opnfesp, opnf_conta_id) values
              (1, 'VENDA', 'VE', 'A', 'S', 'N', 1), (2, 'DEVOLUCAO', 'DC', 'A', 'E', 'N', 1);
            insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfcadhorario) values
              (1, 10, 12, 100, '1', 1, 'NA', now()), (2, 10, 12, 101, '1', 2, 'NA', now()),
              (3, 10, 12, 102, '1', 1, 'EX', now());
            insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl) values
              (1, 1, 1, 1, 100), (2, 1, 1, 1, 30), (3, 1, 1, 1, 500);
            insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, doctccod, docv, docdvenc) values
              (10, 1, 'CRC', 'LA', 12, 1, 10, current_date - 6))");
        form = new TFormAdmCarteira();
    }
    ~Carteira() override
    {
        delete form;
        // The print test installs a hook that captures a local list by reference, so it must be
        // cleared before that list goes out of scope.
        kv::ExecutaRelatorioJasperHook = nullptr;
    }
    TFormAdmCarteira *form;

    // Codes come out in the query's record order, which is the grid order, with 1-based positions;
    // no records gives an empty string.
    QString listados()
    {
        QStringList codigos;
        TQuery &q = form->QueryCli;
        for (int i = 1; i <= q.RecordCount(); ++i)
            codigos << q.ValueAt(i, q.FieldByName(QStringLiteral("cliparcod"))).toString();
        return codigos.join(QLatin1Char(','));
    }
    void seleciona()
    {
        kv::ModalScript script;
        form->tbSelecionarClick(nullptr);
        // A failed ASSERT in a helper returns only from the helper; the message shows the text of
        // the first unexpected dialog.
        ASSERT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
    }
    void marca(int codigo)
    {
        ASSERT_TRUE(form->QueryCli.Locate(QStringLiteral("cliparcod"), codigo));
        // Toggles the mark, so calling this twice for one code leaves the customer unmarked.
        form->Grade()->AlternarMarca();
    }
    // Applies, answering the question; returns the messages after it.
    std::vector<kv::ShownDialog> aplica()
    {
        kv::ModalScript script;
        // Only the confirmation question is answered; the count or error message that follows is
        // just recorded and returned.
        script.press("&Sim").result(1);
        form->bbAplicarClick(nullptr);
        return script.shown();
    }
    QString cliente(int codigo)
    {
        // concat_ws skips nulls, so only filled columns appear. For example, customer 12 reads "1
        // 7 9 A" when seeded. After the apply it reads "1 9 0 12.5 P I": the promoter is null and
        // dropped, the limit is 0, and the minimum amount stays null.
        return noBanco(QStringLiteral("select concat_ws(' ', cliloccod, clircaparcod, clipromparcod, clilim,"
                                      " cli_valorminbol, cli_perc_bon_troca_pv, cli_tipo_perc_fin, parsit) from cli"
                                      " join par on parcod = cliparcod where cliparcod = %1")
                           .arg(codigo));
    }
};

TEST_F(Carteira, TheSelectionKeepsToItsFiltersWithTheSalesFigures)
{
    seleciona();
    // By name, descending unless "Crescente".
    EXPECT_EQ(listados(), "41,40,12");
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabClientes);
    EXPECT_EQ(form->StatusBar1->Panels(0)->Text(), "Qtde de Clientes : 3");
    // The status bar sums the "acumulado" column over the listed customers; only customer 12 has
    // invoices.
    EXPECT_EQ(form->StatusBar1->Panels(2)->Text(), "Acumulado: 100,00");
    EXPECT_TRUE(form->tbExportar->isEnabled());
    ASSERT_TRUE(form->QueryCli.Locate(QStringLiteral("cliparcod"), 12));
    // Reads a column of the current record, which the Locate above sets to customer 12.
    auto campo = [this](const char *nome) { return form->QueryCli.FieldByName(QString::fromLatin1(nome))->AsString(); };
    // The sale less the return; the deleted invoice counts nowhere.
    EXPECT_EQ(campo("acumulado") + " " + campo("vc_qt_ped") + " " + campo("vp_venda") + " " + campo("uc_venda") + " "
                  + campo("diasatraso") + " " + campo("vendedor"),
              "100 2 100 100 6 SETE VENDAS");
    EXPECT_EQ(form->QueryVendedores.RecordCount(), 2);

    // Each case sets one filter on a fresh form and expects the listed codes in default order,
    // except the "ascending" case.
    const struct {
        const char *caso;
        std::function<void(TFormAdmCarteira *)> filtra;
        const char *listados;
    } casos[] = {
        {"state", [](TFormAdmCarteira *f) { f->EditFUF->SetText(QStringLiteral("RJ")); }, "41"},
        {"representative", [](TFormAdmCarteira *f) { f->EditFRcaCod->SetText(QStringLiteral("7")); }, "41,12"},
        {"several representatives",
         [](TFormAdmCarteira *f) {
             // "VÁRIOS" in the code field takes the comma-separated representatives from the
             // description field instead.
             f->EditFRcaCod->SetText(QStringLiteral("VÁRIOS"));
             f->EditFRcaDes->SetText(QStringLiteral("9,7"));
         },
         "41,40,12"},
        {"alternative representative", [](TFormAdmCarteira *f) { f->EditFRcaAltCod->SetText(QStringLiteral("9")); }, "12"},
        {"blocked", [](TFormAdmCarteira *f) { f->RGSituacao->SetItemIndex(3); }, "40"},
        {"name", [](TFormAdmCarteira *f) { f->EditBusca->SetText(QStringLiteral("cliente 4")); }, "41,40"},
        {"name taken literally", [](TFormAdmCarteira *f) { f->EditBusca->SetText(QStringLiteral("%")); }, ""},
        {"private persons", [](TFormAdmCarteira *f) { f->RGTipoPessoa->SetItemIndex(1); }, "40"},
        {"without sales", [](TFormAdmCarteira *f) { f->RGSemVenda->SetItemIndex(1); }, "41,40"},
        {"animals", [](TFormAdmCarteira *f) { f->FrameAnimais->EditVlIni->SetText(QStringLiteral("10")); }, "12"},
        {"last purchase",
         [](TFormAdmCarteira *f) {
             // The start date only counts once "any date" is unchecked. A start 5 days ago keeps
             // customer 12, whose last purchase was 3 days ago.
             f->CBQualquerData->SetChecked(false);
             f->DTPIni->SetDate(QDate::currentDate().addDays(-5));
         },
         "12"},
        {"ascending", [](TFormAdmCarteira *f) { f->CBCrescente->SetChecked(true); }, "12,40,41"},
        {"limited", [](TFormAdmCarteira *f) { f->EditLimite->SetText(QStringLiteral("2")); }, "41,40"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Recreated so that the previous case's filter does not carry over.
        delete form;
        form = new TFormAdmCarteira();
        c.filtra(form);
        seleciona();
        EXPECT_EQ(listados(), c.listados);
    }
}

TEST_F(Carteira, AFilterCodeThatIsNoWholeNumberIsRefusedNamingItsFieldAndTheListStays)
{
    // "1,2" or "12a" (pasted: the keys let digits and the comma through) is
    // no code: never read as 0, which listed the customers of no one.
    kv::test::showActive(form);
    seleciona();
    ASSERT_EQ(listados(), "41,40,12");
    const std::pair<TEdit *, const char *> campos[] = {
        {form->EditFLocCod, "Localidade"},     {form->EditFAvCod, "Área de Venda"},
        {form->EditFLpCod, "Livro de Preços"}, {form->EditFSupCod, "Supervisor"},
        {form->EditFRcaCod, "Vendedor"},       {form->EditFRcaAltCod, "Vendedor (Alternativo)"},
        {form->EditFMunCod, "Município"},      {form->EditFRaCod, "Ramo de Atividade"},
        {form->EditFCgCod, "Grupo"},           {form->EditFPromCod, "Promotor"},
        {form->EditFCliCod, "Cliente"},        {form->EditFCartCod, "Carteira"},
        {form->EditLimite, "Limitar Número de Registros"},
    };
    // Every filter code field, plus the record limit, gets both malformed texts in turn.
    for (const auto &[campo, rotulo] : campos)
        for (const char *texto : {"1,2", "12a"}) {
            SCOPED_TRACE(std::string(rotulo) + " / " + texto);
            // The Clients tab is set beforehand so that the switch back to the filter tab can be
            // seen.
            form->PageControl1->SetActivePage(form->TabClientes);
            campo->SetText(QString::fromLatin1(texto));
            kv::ModalScript script;
            script.press("OK");
            EXPECT_NO_THROW(form->tbSelecionarClick(nullptr));
            EXPECT_EQ(script.shown().size(), 1u);
            // Only the second line of the message is compared; it must name the field's label.
            if (!script.shown().empty())
                EXPECT_EQ(script.last().text.section('\n', 1),
                          QStringLiteral("Valor inválido para o campo \"%1\".").arg(QString::fromUtf8(rotulo)));
            EXPECT_EQ(form->PageControl1->ActivePage(), form->TabFiltro);
            EXPECT_EQ(form->focusWidget(), campo);
            EXPECT_EQ(campo->Text(), QString::fromLatin1(texto));
            // The refusal must leave the earlier selection in place.
            EXPECT_EQ(listados(), "41,40,12");
            // The field is reset after each text so the next iteration fails only on its own
            // field. The limit goes back to 1000 rather than empty.
            campo->SetText(campo == form->EditLimite ? QStringLiteral("1000") : QString());
        }
}

TEST_F(Carteira, TheApplyRefusesWhatItCannotDoAndChangesEveryMarkedCustomer)
{
    const struct {
        std::function<void(Carteira &)> prepara;
        const char *mensagem;
        // A pointer to member, because each case runs on a form created after the table was built.
        TTabSheet *TFormAdmCarteira::*aba;
    } recusas[] = {
        {[](Carteira &) {}, "Selecione os Clientes para alteração.", &TFormAdmCarteira::TabClientes},
        {[](Carteira &t) {
             // The selection had no state filter, so the price book is refused even with a single
             // customer marked.
             t.seleciona();
             t.marca(12);
             t.form->EditALpCod->SetText(QStringLiteral("5"));
         },
         "Para aplicar Livro de Preços é necessário selecionar clientes de um mesmo Estado.",
         &TFormAdmCarteira::TabFiltro},
        {[](Carteira &t) { t.seleciona(); }, "Informe os Clientes para alteração.", &TFormAdmCarteira::TabClientes},
    };
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.mensagem);
        delete form;
        form = new TFormAdmCarteira();
        r.prepara(*this);
        kv::ModalScript script;
        // Any dialog is answered with result 1; the refusal must come as the only dialog.
        script.result(1);
        form->bbAplicarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), QString::fromUtf8(r.mensagem));
        EXPECT_EQ(form->PageControl1->ActivePage(), form->*r.aba);
    }

    // Customer 41 is left unmarked, and its snapshot proves the apply touches only marked
    // customers.
    const QString antes41 = cliente(41);
    // The promoter and route codes used below must exist, since typed codes are looked up before
    // the apply.
    tdb.exec("insert into prom (promparcod) values (7); insert into rota (rotacod, rotades) values (3, 'ROTA TRES')");
    delete form;
    form = new TFormAdmCarteira();
    seleciona();
    marca(12);
    marca(40);
    form->EditALocCod->SetText(QStringLiteral("1"));
    form->EditARcaCod->SetText(QStringLiteral("9"));
    form->EditAPromCod->SetText(QStringLiteral("7"));
    form->CBApagarProm->SetChecked(true);
    form->EditALimite->SetText(QStringLiteral("0"));
    // A negative minimum amount is ignored rather than written.
    form->EditAVlMinBol->SetText(QStringLiteral("-5"));
    form->EditAPercBonif->SetText(QStringLiteral("12,5"));
    form->RGTipoPercFin->SetItemIndex(1);
    form->CBInativar->SetChecked(true);
    form->EditARcaAltCod->SetText(QStringLiteral("9"));
    form->EditATCCod->SetText(QStringLiteral("2"));
    form->EditARotaCod->SetText(QStringLiteral("3"));
    {
        // "Não" applies nothing.
        kv::ModalScript script;
        script.press("&Não");
        form->bbAplicarClick(nullptr);
        // Still the seeded values after the refusal.
        EXPECT_EQ(cliente(12), "1 7 9 A");
    }
    const auto mensagens = aplica();
    // Two messages: the confirmation question and the result.
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(CorpoDe(mensagens[1]), "Número de Clientes alterados: 2");
    EXPECT_EQ(mensagens[1].flags, 8);
    // The progress bar is hidden again once the apply ends.
    EXPECT_FALSE(form->Prgss->isVisible());
    // A filled 0 written, a negative amount ignored, the promoter taken out.
    EXPECT_EQ(cliente(12), "1 9 0 12.5 P I");
    EXPECT_EQ(cliente(40), "1 9 0 12.5 P I");
    EXPECT_EQ(cliente(41), antes41);
    // Applied again: nothing added twice.
    EXPECT_EQ(aplica().size(), 2u);
    EXPECT_EQ(noBanco("select string_agg(clircacliparcod || ':' || clircarcaparcod, ',' order by clircacliparcod) from"
                      " clirca"),
              "12:9,40:9");
    EXPECT_EQ(noBanco("select string_agg(clitccliparcod || ':' || clitctccod || ':' || clitcseq, ','"
                      " order by clitccliparcod) from clitc"),
              "12:2:1,40:2:1");

    // The company's book of customers of one state: replaced, or added.
    delete form;
    // A state filter is required before a price book can be applied.
    form = new TFormAdmCarteira();
    form->EditFUF->SetText(QStringLiteral("SP"));
    seleciona();
    EXPECT_EQ(listados(), "40,12");
    marca(12);
    marca(40);
    form->EditALpCod->SetText(QStringLiteral("5"));
    ASSERT_EQ(aplica().size(), 2u);
    // Customer 12's seeded book 6 is replaced by book 5. It keeps creator 50, who had no creation
    // stamp, and gains the applying user 101 and a change stamp. Customer 40 gets a new row
    // created by 101 with a creation stamp and no change stamp.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', clilpcliparcod, clilplpcod, clilpcadusuparcod,"
                      " clilpcadhorario is not null, clilpaltusuparcod, clilpalthorario is not null), ','"
                      " order by clilpcliparcod) from clilp"),
              "12:5:50:f:101:t,40:5:101:t:f");
}

TEST_F(Carteira, ATypedCodeThatNamesNothingIsRefusedBeforeTheQuestion)
{
    // Representative 8 is inactive; book 6 is of another state than the
    // customers selected; a filled 0 would be written, so it is looked up.
    const struct {
        // Each case types one code into one apply field and expects either its refusal, checked
        // before the question, or the apply.
        TEdit *TFormAdmCarteira::*campo;
        const char *digitado;
        const char *recusa;  // empty: applied
        const char *depois;  // customer 12 afterwards
    } casos[] = {
        {&TFormAdmCarteira::EditALocCod, "999", "Código \"Localidade\" inexistente!", "1 7 9 A"},
        {&TFormAdmCarteira::EditALocCod, "abc", "Código \"Localidade\" inexistente!", "1 7 9 A"},
        {&TFormAdmCarteira::EditALocCod, "0", "Código \"Localidade\" inexistente!", "1 7 9 A"},
        {&TFormAdmCarteira::EditALocCod, "", "", "1 7 9 A"},
        {&TFormAdmCarteira::EditARcaCod, "8", "Código \"Vendedor\" inexistente!", "1 7 9 A"},
        {&TFormAdmCarteira::EditARcaCod, "9", "", "1 9 9 A"},
        {&TFormAdmCarteira::EditARcaAltCod, "55", "Código \"Vendedor (Alternativo)\" inexistente!", "1 7 9 A"},
        {&TFormAdmCarteira::EditALpCod, "6", "Código \"Livro\" inexistente!", "1 7 9 A"},
        {&TFormAdmCarteira::EditATCCod, "99", "Código \"Tipo de Cobrança\" inexistente!", "1 7 9 A"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + " " + c.recusa);
        // Resets the representative, because the "9" case changes it and later cases expect "1 7 9
        // A".
        tdb.exec("update cli set clircaparcod = 7 where cliparcod = 12");
        delete form;
        form = new TFormAdmCarteira();
        kv::test::showActive(form);
        form->EditFUF->SetText(QStringLiteral("SP"));
        seleciona();
        marca(12);
        marca(40);
        // As a user leaving the lookup without a choice leaves the code.
        (form->*c.campo)->SetText(QString::fromLatin1(c.digitado));
        // ConfereAplicacao checks either the named refusal or the count message, depending on
        // whether recusa is empty.
        kv::test::ConfereAplicacao(form, form->*c.campo, c.recusa, QStringLiteral("Número de Clientes alterados: 2"));
        EXPECT_EQ(cliente(12), c.depois);
        // A refused alternative representative must never reach clirca.
        EXPECT_EQ(noBanco("select count(*) from clirca where clircarcaparcod = 55"), "0");
    }
}

TEST_F(Carteira, AFailureOnTheLastMarkedCustomerLeavesEveryCustomerUnchanged)
{
    // The trigger rejects any update of customer 40, the last marked customer, after customer 12
    // has already been processed.
    tdb.exec(R"(create function recusa_quarenta() returns trigger language plpgsql as $$
                begin if new.cliparcod = 40 then raise exception 'cliente recusado'; end if; return new; end $$;
                create trigger recusa_quarenta before update on cli for each row execute function recusa_quarenta())");
    const QString antes = cliente(12);
    seleciona();
    marca(12);
    marca(40);
    form->EditALimite->SetText(QStringLiteral("900"));
    form->EditATCCod->SetText(QStringLiteral("3"));
    const auto mensagens = aplica();
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_TRUE(CorpoDe(mensagens[1]).contains("cliente recusado"));
    // The failure comes as an error message, and the progress bar is hidden afterwards as well.
    EXPECT_EQ(mensagens[1].flags, 4);
    EXPECT_FALSE(form->Prgss->isVisible());
    // Customer 12's earlier changes and the collection-type row are rolled back with the failing
    // one.
    EXPECT_EQ(cliente(12), antes);
    EXPECT_EQ(noBanco("select count(*) from clitc"), "0");
}

TEST_F(Carteira, ThePrintTakesTheMarkedCustomersAfterALeadingZero)
{
    QStringList chamadas;
    // Records each report call as the report name and its parameter string.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        chamadas << r + QStringLiteral("|") + p;
    };
    seleciona();
    {
        kv::ModalScript script;
        script.result(1);
        form->tbImprimirClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        // Printing with no customer marked is refused before any report runs.
        EXPECT_EQ(CorpoDe(script.shown()[0]), "Selecione ao menos um cliente.");
    }
    marca(12);
    marca(40);
    form->tbImprimirClick(nullptr);
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_TRUE(chamadas[0].startsWith("th_lista_cliente_analitico|"));
    // The marked codes follow a leading 0, in grid order: 40 comes before 12 in the default
    // descending order.
    EXPECT_TRUE(chamadas[0].contains(" P_CLI=0,40,12")) << chamadas[0].toStdString();
    // The helper keeps the order it is given, so {12, 40} gives "0,12,40".
    EXPECT_EQ(kv::CodigosImpressaoCarteira({12, 40}), "0,12,40");
}

TEST_F(Carteira, TwoWorkstationsApplyingToOneCustomerLeaveOneRowOfEach)
{
    // A second São Paulo book, so this workstation's book differs from workstation B's.
    tdb.exec("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (16, 'LIVRO SP DOIS', 'SP', 10)");
    // Workstation B gives customers 12 and 40 collection type 2 and book 5
    // (replacing 12's book, a first one for 40) and has not committed when
    // this one applies type 2 and book 16 to both.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    // Workstation B's changes stay uncommitted and hold their row locks until the thread below
    // commits them.
    estacaoB.StartTransaction();
    kv::AplicacaoCarteira b;
    b.tipoCobranca = 2;
    b.livro = 5;
    // vuzov is pointed at B's connection only for B's calls, then restored so the form uses the
    // test connection.
    vuzov = &estacaoB;
    for (int cliente : {12, 40})
        kv::AplicaCarteiraCliente(b, cliente, 10, 50);
    vuzov = &db;

    form->EditFUF->SetText(QStringLiteral("SP"));
    seleciona();
    marca(12);
    marca(40);
    form->EditATCCod->SetText(QStringLiteral("2"));
    form->EditALpCod->SetText(QStringLiteral("16"));
    // Waits until this workstation's apply is blocked on B's locks, then commits B, so the apply
    // goes on and sees B's rows.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const auto mensagens = aplica();
    // Joined before checking, so B's commit has finished and the thread is not left running.
    terminaB.join();
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(CorpoDe(mensagens[1]), "Número de Clientes alterados: 2");
    // As if one had gone after the other.
    EXPECT_EQ(noBanco("select string_agg(clitccliparcod || ':' || clitctccod || ':' || clitcseq, ','"
                      " order by clitccliparcod) from clitc"),
              "12:2:1,40:2:1");
    // Both books are replaced by 16 with changing user 101. Each row keeps creator 50: 12's from
    // the seed, and 40's from workstation B.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', clilpcliparcod, clilplpcod, clilpcadusuparcod,"
                      " clilpaltusuparcod), ',' order by clilpcliparcod) from clilp"),
              "12:16:50:101,40:16:50:101");
}

} // namespace
