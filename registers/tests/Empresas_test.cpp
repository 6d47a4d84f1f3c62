// The company register: a new company's partner and company rows with its
// three numbering sequences in one transaction, the head-office rules, and
// the delete probes in their order.

#include "registers/tests/ApoioPessoal.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/TFormEmp.h"

namespace {

// Moves seq_par to 500 so the next new partner gets code 501, then shows the company register.
struct Empresas : kv::test::BancoPessoal {
    Empresas()
    {
        tdb.exec("select setval('seq_par', 500)");
        kv::MostraTela(QStringLiteral("TFormEmp"));
        kv::test::showActive(FormEmp);
    }
    TField *par(const char *c) const { return FormEmp->QueryPar.FieldByName(QString::fromLatin1(c)); }
    TField *emp(const char *c) const { return FormEmp->QueryEmp.FieldByName(QString::fromLatin1(c)); }

    // Fills the least a new company needs and leaves the form inserting. The tax number is typed
    // with its mask and stored as digits only.
    void nova(const char *nome)
    {
        FormEmp->tbNovo->Click();
        par("parcnpjcpf")->SetAsString("11.222.333/0001-81");
        par("pardes")->SetAsString(nome);
        par("parfan")->SetAsString(nome);
        par("parierg")->SetAsString("ISENTO");
        par("parmuncod")->SetAsInteger(3550308);
        par("parpaiscod")->SetAsInteger(1058);
        emp("empregtribcod")->SetAsInteger(1);
    }
    // Reopens the company query with the code as its first parameter.
    void carrega(int codigo)
    {
        FormEmp->QueryEmp.Close();
        FormEmp->QueryEmp.Params[0].SetAsInteger(codigo);
        FormEmp->QueryEmp.Open();
    }
    // Lists the company's sequences whose names start seq_pc, seq_cpr or seq_pv and end with the
    // code, in name order and joined by spaces, or "" when there are none. The pattern is anchored
    // at both ends, so seq_pc5010 does not count for 501.
    QString sequencias(int codigo) const
    {
        return noBanco(QStringLiteral("select coalesce(string_agg(sequence_name, ' ' order by sequence_name), '') from "
                                      "information_schema.sequences where sequence_name ~ '^seq_(pc|cpr|pv)%1$'")
                           .arg(codigo));
    }
};

TEST_F(Empresas, NewCompanyIsSavedWithItsThreeSequencesEachStartingAtOne)
{
    nova("DISTRIBUIDORA NOVA LTDA");
    EXPECT_TRUE(mensagens([] { FormEmp->tbGravar->Click(); }).isEmpty());
    EXPECT_EQ(noBanco("select parcnpjcpf || ' ' || parsit || ' ' || empsta || ' ' || empregtribcod from par join emp "
                      "on empparcod = parcod where parcod = 501"),
              "11222333000181 A F 1");
    EXPECT_EQ(sequencias(501), "seq_cpr501 seq_pc501 seq_pv501");
    // Each of the three sequences starts at 1, so their first values read "111".
    EXPECT_EQ(noBanco("select nextval('seq_pc501')::text || nextval('seq_cpr501')::text || nextval('seq_pv501')::text"), "111");
    // Its configuration row comes from the database.
    EXPECT_EQ(noBanco("select count(*) from conf where confempparcod = 501"), "1");
    EXPECT_EQ(FormEmp->QueryEmp.State(), dsBrowse);
    // The code is shown padded to eight digits.
    EXPECT_EQ(FormEmp->PanelCodigo->Caption(), " Código => 00000501");
}

TEST_F(Empresas, AFailureAfterTheSequencesLeavesNeitherCompanyNorSequenceAndTheSaveCanBeRepeated)
{
    // This constraint fails the company insert only after the sequences have been created, so the
    // test can check that everything done so far is undone.
    tdb.exec("alter table emp add constraint recusa_teste check (empcontdes is distinct from 'FALHA')");
    nova("DISTRIBUIDORA NOVA LTDA");
    emp("empcontdes")->SetAsString("FALHA");
    const QStringList vistas = mensagens([] { FormEmp->tbGravar->Click(); }, {"OK"});
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].contains("recusa_teste")) << vistas[0].toStdString();
    EXPECT_EQ(noBanco("select count(*) from par where parcod = 501"), "0");
    EXPECT_EQ(noBanco("select count(*) from emp where empparcod = 501"), "0");
    // No sequence survives the failed save, which shows they were created in the same transaction
    // as the rows.
    EXPECT_EQ(sequencias(501), "");
    // A new company stays new, as typed.
    EXPECT_EQ(FormEmp->QueryPar.State(), dsInsert);

    // The same form, still inserting, saves once the refused value is corrected, and the sequences
    // are made again.
    emp("empcontdes")->SetAsString("ESCRITORIO");
    EXPECT_TRUE(mensagens([] { FormEmp->tbGravar->Click(); }).isEmpty());
    EXPECT_EQ(noBanco("select empcontdes from emp where empparcod = 501"), "ESCRITORIO");
    EXPECT_EQ(sequencias(501), "seq_cpr501 seq_pc501 seq_pv501");
}

TEST_F(Empresas, APartnerTakenOverAsACompanyGetsItsSequencesToo)
{
    tdb.exec("insert into par (parcod, parcnpjcpf, pardes, parfan, parierg, parmuncod, parpaiscod) values "
             "(30, '11222333000181', 'FORNECEDOR ANTIGO', 'ANTIGO', 'ISENTO', 3550308, 1058)");
    FormEmp->tbNovo->Click();
    // Typing a tax number already used by partner 30 asks whether to use that partner; &Sim takes
    // it over.
    const QStringList vistas =
        mensagens([&] { par("parcnpjcpf")->SetAsString("11.222.333/0001-81"); }, {"&Sim"});
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].startsWith("FORNECEDOR ANTIGO (11.222.333/0001-81) já está cadastrado como parceiro."));
    emp("empregtribcod")->SetAsInteger(1);
    EXPECT_TRUE(mensagens([] { FormEmp->tbGravar->Click(); }).isEmpty());
    EXPECT_EQ(noBanco("select count(*) from par"), "4");
    // The company row takes partner 30's code, and the sequences are named after 30 rather than
    // after a new code.
    EXPECT_EQ(noBanco("select empsta from emp where empparcod = 30"), "F");
    EXPECT_EQ(sequencias(30), "seq_cpr30 seq_pc30 seq_pv30");
}

TEST_F(Empresas, ABranchTurnedHeadOfficeLosesItsHeadOfficeCode)
{
    tdb.exec("update emp set empmatrizempparcod = 10 where empparcod = 20");
    carrega(20);
    EXPECT_FALSE(FormEmp->GroupBoxMatriz->isHidden());
    FormEmp->tbAlterar->Click();
    // Item 0 sets the status to M (head office). The click hides the head-office group and clears
    // its code, which is saved as null ("-").
    FormEmp->DBRGStatus->SetItemIndex(0);
    FormEmp->DBRGStatus->Click();
    EXPECT_TRUE(FormEmp->GroupBoxMatriz->isHidden());
    EXPECT_TRUE(mensagens([] { FormEmp->tbGravar->Click(); }).isEmpty());
    EXPECT_EQ(noBanco("select empsta || coalesce(empmatrizempparcod::text, '-') from emp where empparcod = 20"), "M-");
    // Editing it again stores nothing else: no sequence is made for an
    // existing company.
    EXPECT_EQ(sequencias(20), "");
}

TEST_F(Empresas, HeadOfficeLookupNeverOffersTheCompanyItself)
{
    tdb.exec("insert into par (parcod, pardes, parfan, parmuncod) values (40, 'EMPRESA QUARENTA', 'QUARENTA', "
             "3550308); insert into emp (empparcod, empsta, empregtribcod) values (40, 'F', 1)");
    carrega(20);
    QString porCodigo, busca;
    // Kind 1 looks a head office up by code and kind 2 searches. Neither offers company 20, the
    // one loaded, while 10 and 40 are offered.
    FormEmp->RetornaSQLMatriz(nullptr, 1, porCodigo);
    FormEmp->RetornaSQLMatriz(nullptr, 2, busca);
    for (const auto &[codigo, oferecida] : {std::pair{10, true}, std::pair{20, false}, std::pair{40, true}})
        EXPECT_EQ(ExisteRegistro(porCodigo, codigo), oferecida) << codigo;
    const auto lista = AbreConsulta(busca, QStringLiteral("%"));
    QStringList codigos;
    for (lista->First(); !lista->Eof(); lista->Next())
        codigos << lista->FieldByName("Codigo")->AsString();
    EXPECT_EQ(codigos, (QStringList{"10", "40"}));
}

// The checks run once the question is answered, and the database keeps
// every one of them at commit: an order saved by another workstation while
// the question is shown refuses the deletion.
TEST_F(Empresas, AnOrderSavedWhileTheQuestionIsShownRefusesTheDelete)
{
    carrega(20);
    kv::ModalScript script;
    // While the confirmation is shown, an order for company 20 is inserted, as if from another
    // workstation, before &Sim is pressed. The second dialog, answered 1, is the refusal.
    script.call([&](QDialog &pergunta) {
              tdb.exec("insert into pv (pvcod, pvempparcod, pvcliparcod) values (1, 20, 101)");
              kv::ModalAnswer::press(QStringLiteral("&Sim")).apply(pergunta);
          })
        .result(1);
    FormEmp->tbExcluir->Click();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(script.shown()[1].text.contains(QStringLiteral("Empresa está sendo utilizada em Pedidos de Venda!")));
    EXPECT_EQ(noBanco("select count(*) from emp where empparcod = 20"), "1");
}

TEST_F(Empresas, DeleteProbesRunInOrderAndOnlyAFreeCompanyRowGoes)
{
    // One row in each table that uses company 20, plus the rows those rows need.
    tdb.exec(R"(insert into fun (funparcod, funempparcod) values (101, 20);
        insert into cat (catcod, catdes) values (1, 'BEBIDAS') on conflict do nothing;
        insert into rep (repparcod) values (5) on conflict do nothing;
        insert into fcr (fcrempparcod, fcrrepparcod, fcrcatcod) values (20, 5, 1);
        insert into fpe (fpeempparcod, fpeprocod, fpeforparcod) values (20, 1, 5);
        insert into fae (faeempparcod, faeprocod, faeforparcod) values (20, 1, 5);
        insert into pv (pvcod, pvempparcod, pvcliparcod) values (1, 20, 101);
        insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie) values (1, 20, 101, 1, '1');
        insert into cpr (cprempparcod, cprcod, cprparcod) values (20, 1, 101);
        insert into est (estempparcod, estprocod) values (20, 1);)");
    const struct {
        const char *mensagem;
        const char *libera;
    } casos[] = {
        {"Exclusão Rejeitada. Empresa está sendo utilizada em Funcionários!", "delete from fun where funempparcod = 20"},
        {"Exclusão Rejeitada. Empresa está sendo utilizada em Representantes de Fornecedores!",
         "delete from fcr where fcrempparcod = 20"},
        {"Exclusão Rejeitada. Empresa está sendo utilizada em Fornecedores Principais!",
         "delete from fpe where fpeempparcod = 20"},
        {"Exclusão Rejeitada. Empresa está sendo utilizada em Fornecedores Alternativos!",
         "delete from fae where faeempparcod = 20"},
        {"Exclusão Rejeitada. Empresa está sendo utilizada em Pedidos de Venda!", "delete from pv"},
        {"Exclusão Rejeitada. Empresa está sendo utilizada em Notas Fiscais!", "delete from nf"},
        {"Exclusão Rejeitada. Empresa está sendo utilizada em Contas a Pagar e a Receber!", "delete from cpr"},
        {"Exclusão Rejeitada. Empresa está sendo utilizada em Estoques!", "delete from est where estempparcod = 20"},
    };
    // Each case checks one refusal message and then deletes only that blocking row. So the
    // messages appear in the order the probes run, each one only once the probes before it pass.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        carrega(20);
        const QStringList vistas = mensagens([] { FormEmp->tbExcluir->Click(); }, {"&Sim", "OK"});
        ASSERT_EQ(vistas.size(), 2);
        EXPECT_EQ(vistas[1], QString::fromUtf8(c.mensagem));
        EXPECT_EQ(noBanco("select count(*) from emp where empparcod = 20"), "1");
        tdb.exec(QString::fromLatin1(c.libera));
    }
    carrega(20);
    // Once nothing uses company 20, only its company row is deleted; its partner row stays.
    mensagens([] { FormEmp->tbExcluir->Click(); }, {"&Sim"});
    EXPECT_EQ(noBanco("select count(*) from emp where empparcod = 20"), "0");
    EXPECT_EQ(noBanco("select count(*) from par where parcod = 20"), "1");
}

} // namespace
