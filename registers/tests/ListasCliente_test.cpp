// The customer's child lists on the customer register: the collection
// types' re-sequencing, the existing-row question, the renumbered
// references, the partners' CPF and date checks, the alternative
// representatives without the main one, each list's required entries, and
// the save that writes the customer and every list in one transaction.

#include "registers/ListasCliente.h"

#include "core/RotinasCompartilhadas.h"
#include "core/TextoControles.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormCli.h"
#include "registers/tests/ApoioCliente.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using kv::test::ClienteCompleto;
using kv::test::CorpoDe;

// Each row's columns joined by ":", rows by ",", in the list's order.
QString linhas(TDataSet &ds, std::initializer_list<const char *> colunas)
{
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList valores;
        for (const char *c : colunas)
            valores << ds.FieldByName(QString::fromLatin1(c))->AsString();
        l << valores.join(QLatin1Char(':'));
    }
    // Leaves the cursor on the first row rather than past the end.
    ds.First();
    return l.join(QLatin1Char(','));
}

TEST(TiposCobranca, StoringATypeAtASequenceMovesTheOneThereAndRenumbers)
{
    kv::test::BancoCliente banco;
    banco.tdb.exec(ClienteCompleto(515, "11222333000181"));
    // The module's collection-type query is reopened for each case with its own statement, ordered
    // by sequence.
    TQuery &lista = banco.modulo->QueryCliTC;
    // A, B, C are collection types 1, 2, 3.
    const struct {
        const char *antes;  // rows "type:seq", in the list's order
        int tipo, sequencia;
        const char *depois;  // in the order of the sequences
    } casos[] = {
        {"1:1,2:2,3:3", 1, 2, "2:1,1:2,3:3"},
        {"1:1,2:2", 3, 1, "1:1,3:2,2:3"},
        {"1:1,2:2,3:3", 3, 1, "3:1,1:2,2:3"},
        {"1:1,2:2", 3, 5, "1:1,2:2,3:3"},
        {"1:1,2:2,3:3", 2, 2, "1:1,2:2,3:3"},
        {"", 4, 1, "4:1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE((c.antes + QStringLiteral(" <- ") + QString::number(c.tipo) + QLatin1Char('@')
                      + QString::number(c.sequencia))
                         .toStdString());
        banco.tdb.exec("delete from clitc");
        // Builds the starting rows for customer 515 from the case text; SkipEmptyParts keeps the
        // empty case free of rows.
        for (const QString &linha : QString::fromLatin1(c.antes).split(u',', Qt::SkipEmptyParts))
            banco.tdb.exec(QStringLiteral("insert into clitc values (515, %1, %2)")
                               .arg(linha.section(u':', 0, 0), linha.section(u':', 1, 1)));
        lista.Close();
        lista.SQL.SetText(QStringLiteral("select * from clitc where clitccliparcod = :0 order by clitcseq"));
        lista.Params[0].SetAsInteger(515);
        lista.Open();
        // Stores through the data source bound to this query, so the result is read back from the
        // same list.
        kv::GravaTipoCobranca(&banco.modulo->DsCliTC, 515, c.tipo, c.sequencia);
        EXPECT_EQ(linhas(lista, {"clitctccod", "clitcseq"}), c.depois);
        // The renumbered list is written without a key clash.
        lista.ApplyUpdates();
        EXPECT_EQ(banco.noBanco("select string_agg(clitctccod || ':' || clitcseq, ',' order by clitcseq) from clitc"),
                  c.depois);
    }
}

// Grants the management right, gives customer 515 the main representative 7, registers the screens
// and shows the global FormCli; the destructor deletes it and clears the registry so each test
// starts with a fresh form.
struct ListasCliente : ::testing::Test, kv::test::BancoCliente {
    ListasCliente()
    {
        DaDireito("ALTERAR_DADO_GERENCIAL_CLIENTE");
        tdb.exec(ClienteCompleto(515, "11222333000181") + "; update cli set clircaparcod = 7 where cliparcod = 515");
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormCli"));
        kv::test::showActive(FormCli);
    }
    ~ListasCliente() override
    {
        delete FormCli;
        kv::LimpaRegistroTelas();
    }
    void carregaEAltera()
    {
        FormCli->CarregaCliente(515);
        kv::ModalScript script;
        FormCli->tbAlterar->Click();
        ASSERT_EQ(FormCli->QueryCli.State(), dsEdit);
    }
    void digita(QWidget *w, const QString &texto) const { kv::test::DigitaNoCliente(w, texto); }
    void sai() const { kv::test::SaiNoCliente(); }
    void mostraAba(QWidget *w) const { kv::test::MostraAbaCliente(w); }
    // Shows the tab holding the control, focuses it and sends Return with its carriage-return
    // text; the tests use it to store an entry from its last box.
    void enter(QWidget *w) const
    {
        mostraAba(w);
        w->setFocus();
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), w);
    }
    // Answers each expected dialog with result 1 and checks that exactly that many were shown,
    // printing the first one's text when the count differs.
    void grava(int mensagens = 0) const
    {
        kv::ModalScript script;
        for (int i = 0; i < mensagens; ++i)
            script.result(1);
        FormCli->tbGravar->Click();
        ASSERT_EQ(int(script.shown().size()), mensagens)
            << (script.shown().empty() ? std::string() : script.shown()[0].text.toStdString());
    }
};

TEST_F(ListasCliente, ABankTypedAgainAndAnsweredAlterUpdatesThatRow)
{
    tdb.exec("insert into cliban (clibanid, clibancliparcod, clibanbancod, clibanag, clibancc) values"
             " (40, 515, 237, '0001', '111')");
    carregaEAltera();
    {
        kv::ModalScript script;
        // The existing-row question is answered Alterar, loading row 40 into the boxes instead of
        // starting a new bank row.
        script.press("&Alterar");
        digita(FormCli->EditBanCod, QStringLiteral("237"));
        sai();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), "Registro já existente. O que deseja fazer?");
    }
    EXPECT_EQ(FormCli->EditBanDes->Text(), "BANCO DOIS");
    EXPECT_EQ(FormCli->EditBanAg->Text(), "0001");
    EXPECT_EQ(FormCli->EditBanCC->Text(), "111");
    // Typed in capitals without accents.
    digita(FormCli->EditBanAg, QStringLiteral("ag-é2"));
    EXPECT_EQ(FormCli->EditBanAg->Text(), "AG-E2");
    enter(FormCli->EditBanObs);
    // Return on the last box stores the entry into row 40 and clears the code box.
    EXPECT_TRUE(FormCli->EditBanCod->Text().isEmpty());
    EXPECT_EQ(linhas(modulo->QueryCliBan, {"clibanid", "clibanbancod", "clibanag"}), "40:237:AG-E2");
    grava();
    // One row stays, id 40, with the new agency.
    EXPECT_EQ(noBanco("select string_agg(clibanid || ':' || clibanag, ',') from cliban"), "40:AG-E2");
}

TEST_F(ListasCliente, EachListRefusesAStoreWithoutItsRequiredEntries)
{
    carregaEAltera();
    // For each list the controls are filled in order and the last is left empty; the store must
    // show one message of kind 4, put focus on that empty control and leave the row count as it
    // was.
    const struct {
        kv::PainelListaCliente *painel;
        std::vector<std::pair<QWidget *, const char *>> preenchidos;  // the last one left empty
        const char *mensagem;
    } casos[] = {
        {FormCli->PainelBan.get(), {{FormCli->EditBanCod, ""}}, "Informe o Banco."},
        {FormCli->PainelBan.get(), {{FormCli->EditBanCod, "1"}, {FormCli->EditBanAg, ""}}, "Informe a Agência."},
        {FormCli->PainelBan.get(),
         {{FormCli->EditBanCod, "1"}, {FormCli->EditBanAg, "1"}, {FormCli->EditBanCC, ""}},
         "Informe a Conta Corrente."},
        {FormCli->PainelPCred.get(), {{FormCli->EditPCredCod, ""}}, "Informe o Código."},
        {FormCli->PainelRef.get(), {{FormCli->EditRefNum, ""}}, "Informe o número da referência."},
        {FormCli->PainelSoc.get(), {{FormCli->EditSocCPF, ""}}, "Informe o CPF do Sócio."},
        {FormCli->PainelSoc.get(), {{FormCli->EditSocCPF, "52998224725"}, {FormCli->EditSocDes, ""}},
         "Informe o nome do Sócio."},
        {FormCli->PainelTC.get(), {{FormCli->EditTCCod, ""}}, "Informe o código."},
        {FormCli->PainelTC.get(), {{FormCli->EditTCCod, "1"}, {FormCli->EditTCSeq, ""}}, "Informe a sequência."},
        {FormCli->PainelPlPg.get(), {{FormCli->EditPlPgCod, ""}}, "Informe o plano de pagamento."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Clearing first keeps values from the previous case out of this one.
        c.painel->Limpar();
        mostraAba(c.painel->Codigo());
        for (const auto &[controle, texto] : c.preenchidos)
            kv::DefineTextoControle(controle, QString::fromLatin1(texto));
        const int antes = c.painel->Lista()->RecordCount();
        kv::ModalScript script;
        script.result(1);
        c.painel->Gravar();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(QApplication::focusWidget(), c.preenchidos.back().first);
        EXPECT_EQ(c.painel->Lista()->RecordCount(), antes);
    }
}

TEST_F(ListasCliente, ABillingTypesSequenceThatIsNoWholeNumberIsRefusedNeverStoredAsZero)
{
    // The key filter lets the comma through: "1,2" was stored as sequence 0.
    carregaEAltera();
    // Neither text is a whole number; the refusal keeps the typed text and adds no row.
    for (const char *sequencia : {"1,2", "12a"}) {
        SCOPED_TRACE(sequencia);
        FormCli->PainelTC->Limpar();
        mostraAba(FormCli->EditTCCod);
        FormCli->EditTCCod->SetText(QStringLiteral("1"));
        FormCli->EditTCSeq->SetText(QString::fromLatin1(sequencia));
        const int antes = FormCli->PainelTC->Lista()->RecordCount();
        kv::ModalScript script;
        script.result(1);
        FormCli->PainelTC->Gravar();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), QString::fromUtf8("Valor inválido para o campo \"Sequência\"."));
        EXPECT_EQ(FormCli->PainelTC->Lista()->RecordCount(), antes);
        EXPECT_EQ(FormCli->EditTCSeq->Text(), QString::fromLatin1(sequencia));
    }
}

TEST_F(ListasCliente, ReferencesAreRenumberedInTheOrderOfTheirKindAfterEveryStoreOrDelete)
{
    // Two commercial references, 1 and 2, and one personal, 3, start the list.
    tdb.exec(R"(insert into clir (clircliparcod, clircod, clirtipo, clirlocal) values
                  (515, 1, 'C', 'LOJA A'), (515, 2, 'C', 'LOJA B'), (515, 3, 'P', 'VIZINHO'))");
    carregaEAltera();
    // A new commercial reference goes among the commercial ones.
    FormCli->EditRefNum->SetText(QStringLiteral("0"));
    // Index 0 is the commercial kind, so LOJA C is numbered 3 after LOJA B and VIZINHO moves to 4.
    FormCli->RGRefTipo->SetItemIndex(0);
    FormCli->EditRefLocal->SetText(QStringLiteral("LOJA C"));
    // Amount and date in Brazilian form; the save shows them in the database as 1500.5 and
    // 2020-02-01.
    FormCli->EditRefMaiorCompra->SetText(QStringLiteral("1.500,50"));
    FormCli->EditRefCliDesde->SetText(QStringLiteral("01/02/2020"));
    enter(FormCli->EditRefObs);
    EXPECT_EQ(linhas(modulo->QueryCliR, {"clircod", "clirlocal"}), "1:LOJA A,2:LOJA B,3:LOJA C,4:VIZINHO");
    {
        // An amount that is not a number stops the store, naming the column
        // as the grid shows it; the text stays for correction.
        FormCli->EditRefNum->SetText(QStringLiteral("0"));
        FormCli->EditRefLimite->SetText(QStringLiteral("abc"));
        kv::ModalScript script;
        script.result(1);
        FormCli->PainelRef->Gravar();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), "Valor inválido para o campo \"Limite\".");
        EXPECT_EQ(FormCli->EditRefLimite->Text(), "abc");
        EXPECT_EQ(QApplication::focusWidget(), FormCli->EditRefLimite);
        EXPECT_EQ(modulo->QueryCliR.RecordCount(), 4);
        FormCli->PainelRef->Limpar();
    }
    // Deleting reference 2 through the question.
    {
        kv::ModalScript script;
        // Typing code 2 and leaving asks about the existing row, answered Excluir, then asks to
        // confirm, answered Sim.
        script.press("&Excluir").press("&Sim");
        digita(FormCli->EditRefNum, QStringLiteral("2"));
        sai();
        ASSERT_EQ(script.shown().size(), 2u);
    }
    // After the delete LOJA C takes 2 and VIZINHO 3.
    EXPECT_EQ(linhas(modulo->QueryCliR, {"clircod", "clirlocal"}), "1:LOJA A,2:LOJA C,3:VIZINHO");
    grava();
    // Untouched references keep empty amounts and dates, and no row gets a last-purchase date.
    EXPECT_EQ(noBanco("select string_agg(clircod || ':' || clirtipo || ':' || clirlocal || ':' ||"
                      " coalesce(clir_maior_compra::text, '') || ':' || coalesce(clir_cli_desde::text, '') ||"
                      " ':' || coalesce(clir_ult_compra::text, 'NULL'), ',' order by clircod) from clir"),
              "1:C:LOJA A:::NULL,2:C:LOJA C:1500.5:2020-02-01:NULL,3:P:VIZINHO:::NULL");
}

TEST_F(ListasCliente, PartnersTakeAValidCpfElevenEqualDigitsIncludedAndACompletedBirthDate)
{
    carregaEAltera();
    const struct {
        const char *digitado, *mostrado, *aviso;
    } cpfs[] = {
        {"11111111111", "111.111.111-11", nullptr},
        {"52998224725", "529.982.247-25", nullptr},
        {"52998224726", "", "Informe CPF válido."},
    };
    for (const auto &c : cpfs) {
        SCOPED_TRACE(c.digitado);
        kv::ModalScript script;
        script.result(1);
        digita(FormCli->EditSocCPF, QString::fromLatin1(c.digitado));
        sai();
        EXPECT_EQ(FormCli->EditSocCPF->Text(), c.mostrado);
        ASSERT_EQ(script.shown().size(), c.aviso ? 1u : 0u);
        if (c.aviso)
            EXPECT_EQ(CorpoDe(script.shown()[0]), QString::fromUtf8(c.aviso));
    }
    FormCli->EditSocCPF->SetText(QStringLiteral("111.111.111-11"));
    FormCli->EditSocDes->SetText(QStringLiteral("JOAO SOCIO"));
    {
        kv::ModalScript script;
        script.result(1);
        // 31 February does not exist, so the store is refused and the partner list stays empty.
        FormCli->EditSocDNasc->SetText(QStringLiteral("31/02/1980"));
        FormCli->PainelSoc->Gravar();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), "A data está incorreta.");
        EXPECT_TRUE(modulo->QueryCliSoc.IsEmpty());
    }
    // The short date is completed to 2005-02-01 and stored with no dialog; the CPF is saved as
    // digits.
    FormCli->EditSocDNasc->SetText(QStringLiteral("1/2/05"));
    FormCli->PainelSoc->Gravar();
    grava();
    EXPECT_EQ(noBanco("select clisoccpf || ' ' || clisocdes || ' ' || clisocdnasc from clisoc"),
              "11111111111 JOAO SOCIO 2005-02-01");
}

TEST_F(ListasCliente, TheMainRepresentativeIsNeverAnAlternativeAndAListedOneMayBeTakenOut)
{
    carregaEAltera();
    {
        // The main one (7) and an inactive one (8) send the user to the
        // search, which lists neither.
        for (const char *codigo : {"7", "8"}) {
            kv::ModalScript script;
            script.result(0);
            FormCli->EditRCAAltCod->SetText(QString::fromLatin1(codigo));
            enter(FormCli->EditRCAAltCod);
            EXPECT_EQ(script.shown().size(), 1u) << codigo;
            EXPECT_TRUE(modulo->QueryCliRCA.IsEmpty()) << codigo;
        }
    }
    FormCli->EditRCAAltCod->SetText(QStringLiteral("9"));
    enter(FormCli->EditRCAAltCod);
    // Code 9 is added with its name looked up, and the box is cleared for the next code.
    EXPECT_EQ(linhas(modulo->QueryCliRCA, {"clircacliparcod", "clircarcaparcod", "CliRCAParDes"}), "515:9:NOVE VENDAS");
    EXPECT_TRUE(FormCli->EditRCAAltCod->Text().isEmpty());
    {
        kv::ModalScript script;
        // Entering a code already listed asks whether to remove it; Sim takes it out.
        script.press("&Sim");
        FormCli->EditRCAAltCod->SetText(QStringLiteral("9"));
        enter(FormCli->EditRCAAltCod);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), "R.C.A. alternativo já cadastrado. Deseja excluí-lo?");
    }
    EXPECT_TRUE(modulo->QueryCliRCA.IsEmpty());
    FormCli->EditRCAAltCod->SetText(QStringLiteral("9"));
    enter(FormCli->EditRCAAltCod);
    // Added again, 9 is the one row saved.
    grava();
    EXPECT_EQ(noBanco("select string_agg(clircarcaparcod::text, ',') from clirca"), "9");
}

TEST_F(ListasCliente, TheSaveWritesEveryListInOneTransactionAndAFailureInTheLastLeavesAllPending)
{
    // The trigger makes the database refuse plan 21, the last entry stored below.
    tdb.exec(R"(create function recusa_plano() returns trigger language plpgsql as $$
                begin if new.cliplpgplpgcod = 21 then raise exception 'plano recusado'; end if; return new; end $$;
                create trigger recusa_plano before insert on cliplpg for each row execute function recusa_plano())");
    carregaEAltera();
    // The limit change shows whether the customer row rolls back and is logged together with the
    // lists.
    FormCli->QueryCli.FieldByName(QStringLiteral("clilim"))->SetAsInteger(900);
    // One entry per list and two plans, 20 and 21, each stored in its list without a dialog.
    const std::pair<kv::PainelListaCliente *, std::vector<std::pair<QWidget *, const char *>>> entradas[] = {
        {FormCli->PainelBan.get(), {{FormCli->EditBanCod, "1"}, {FormCli->EditBanAg, "10"}, {FormCli->EditBanCC, "20"}}},
        {FormCli->PainelPCred.get(), {{FormCli->EditPCredCod, "2"}, {FormCli->EditPCredObs, "NADA CONSTA"}}},
        {FormCli->PainelRef.get(), {{FormCli->EditRefNum, "0"}, {FormCli->EditRefLocal, "LOJA"}}},
        {FormCli->PainelSoc.get(), {{FormCli->EditSocCPF, "52998224725"}, {FormCli->EditSocDes, "SOCIO"}}},
        {FormCli->PainelTC.get(), {{FormCli->EditTCCod, "2"}, {FormCli->EditTCSeq, "1"}}},
        {FormCli->PainelPlPg.get(), {{FormCli->EditPlPgCod, "20"}}},
        {FormCli->PainelPlPg.get(), {{FormCli->EditPlPgCod, "21"}}},
    };
    for (const auto &[painel, valores] : entradas) {
        for (const auto &[controle, texto] : valores)
            kv::DefineTextoControle(controle, QString::fromLatin1(texto));
        kv::ModalScript script;
        painel->Gravar();
        // A dialog here would mean the entry itself was refused, so its text is printed.
        ASSERT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
    }
    // Counts per table joined with the customer's limit; '-' stands for a null limit.
    const char *const contagem = "select (select count(*) from cliban)::text || (select count(*) from clipcred) ||"
                                 " (select count(*) from clir) || (select count(*) from clisoc) ||"
                                 " (select count(*) from clitc) || (select count(*) from cliplpg) ||"
                                 " (select count(*) from clidglog) ||"
                                 " coalesce((select clilim from cli where cliparcod = 515)::text, '-')";
    {
        kv::ModalScript script;
        script.result(1);
        FormCli->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(CorpoDe(script.shown()[0]).contains("plano recusado"));
    }
    // Every table is as before and the limit unset: nothing of the customer or its lists was
    // written, the form stays in edit, and the lists keep their unsaved rows for the next save.
    EXPECT_EQ(noBanco(contagem), "0000000-");
    EXPECT_EQ(FormCli->QueryCli.State(), dsEdit);
    for (TDataSet *ds : {static_cast<TDataSet *>(&modulo->QueryCliBan), static_cast<TDataSet *>(&modulo->QueryCliTC),
                         static_cast<TDataSet *>(&FormCli->QueryCliPlPg)})
        EXPECT_TRUE(ds->UpdatesPending()) << ds->Name().toStdString();

    tdb.exec("drop trigger recusa_plano on cliplpg");
    // With the trigger gone the same pending rows are saved with no dialog.
    grava();
    // Traced: one row each for banks, credit checks, references, partners and types, two plans,
    // one management log, and limit 900.
    EXPECT_EQ(noBanco(contagem), "1111121900");
    EXPECT_EQ(noBanco("select string_agg(cliplpgplpgcod || ' ' || cliplpgacao || ' ' || cliplpgcadusuparcod, ','"
                      " order by cliplpgplpgcod) from cliplpg"),
              "20 Insercao de plano 101,21 Insercao de plano 101");
    // The log marks the collection-type change and the new limit.
    EXPECT_EQ(noBanco("select clidglogalttc || ' ' || clidgloglim from clidglog"), "S 900");
}

TEST_F(ListasCliente, ANewCustomersListsTakeItsNewCode)
{
    // A new customer: partner and customer fields are filled so the save passes, and its lists are
    // stored before the customer has a code.
    FormCli->tbNovo->Click();
    auto par = [](const char *c) { return FormCli->QueryPar.FieldByName(QString::fromLatin1(c)); };
    auto cli = [](const char *c) { return FormCli->QueryCli.FieldByName(QString::fromLatin1(c)); };
    const char *const textosPar[][2] = {{"parierg", "ISENTO"}, {"pardes", "MERCADO NOVO"}, {"parfan", "NOVO"},
                                        {"parrua", "RUA A"},    {"parbai", "CENTRO"},        {"parcep", "01001000"},
                                        {"pardddfone", "11"},   {"parfone", "33334444"},     {"parcontricms", "I"}};
    par("parcnpjcpf")->SetAsString(QStringLiteral("11.444.777/0001-61"));
    for (const auto &t : textosPar)
        par(t[0])->SetAsString(QString::fromLatin1(t[1]));
    par("parmuncod")->SetAsInteger(3550308);
    par("parpaiscod")->SetAsInteger(1058);
    const char *const textosCli[][2] = {{"cliruaent", "RUA A"}, {"cliruacob", "RUA A"},     {"clibaient", "CENTRO"},
                                        {"clibaicob", "CENTRO"}, {"clicontcob", "JOSE"}, {"cli_ie_ent", "ISENTO"}};
    for (const auto &t : textosCli)
        cli(t[0])->SetAsString(QString::fromLatin1(t[1]));
    for (const char *c : {"climuncodent", "climuncodcob"})
        cli(c)->SetAsInteger(3550308);
    cli("cliracod")->SetAsInteger(1);
    cli("cliloccod")->SetAsInteger(1);
    const std::pair<kv::PainelListaCliente *, std::vector<std::pair<QWidget *, const char *>>> entradas[] = {
        {FormCli->PainelBan.get(), {{FormCli->EditBanCod, "1"}, {FormCli->EditBanAg, "10"}, {FormCli->EditBanCC, "20"}}},
        {FormCli->PainelRef.get(), {{FormCli->EditRefNum, "0"}, {FormCli->EditRefLocal, "LOJA"}}},
        {FormCli->PainelPlPg.get(), {{FormCli->EditPlPgCod, "20"}}},
    };
    for (const auto &[painel, valores] : entradas) {
        for (const auto &[controle, texto] : valores)
            kv::DefineTextoControle(controle, QString::fromLatin1(texto));
        painel->Gravar();
    }
    grava();
    // Every list row got the code 700 given to the new customer at save, and the bank row a
    // positive id.
    EXPECT_EQ(noBanco("select clibancliparcod || ':' || (clibanid > 0)::text from cliban"), "700:true");
    EXPECT_EQ(noBanco("select clircliparcod || ':' || clircod from clir"), "700:1");
    EXPECT_EQ(noBanco("select cliplpgcliparcod || ':' || cliplpgplpgcod from cliplpg"), "700:20");
    // Its first management data is logged.
    EXPECT_EQ(noBanco("select clidglogcliparcod || ':' || clidglogbloq || ':' || clidgloglim from clidglog"), "700:S:0");
}

} // namespace
