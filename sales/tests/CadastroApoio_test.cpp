// The customer of the telesales attendance: the checks before the partner
// is posted, new codes and reference numbers, the partners found with the
// same document, the one-transaction save and the in-use mark between two
// workstations.

#include "sales/telesales/CadastroApoio.h"

#include "core/Documentos.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the text after a dialog's first line, where the tests find the message; a text without a
// line break gives an empty string.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

struct CadastroApoioTest : ::testing::Test, kv::test::BancoDeTela {
    std::unique_ptr<CadastroApoio> cad;

    CadastroApoioTest()
    {
        // Municipality 3550308 is in SP, users ana and bruno map to partners 101 and 102, partner
        // 515 holds the CNPJ the duplicate cases reuse, and 516 has '*'. The sequences make the
        // next partner code come from 700 and the next bank row id 40.
        tdb.exec(R"(insert into conf (confempparcod, conf_clidtnasc_required) values (10, 'N');
            insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP');
            insert into par (parcod, pardes) values (101, 'ANA SOUZA'), (102, 'BRUNO LIMA');
            insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101), (2, 'bruno', 102);
            insert into par (parcod, parcnpjcpf, parierg, pardes, parfone, parmuncod, parsit)
              values (515, '11222333000181', 'ISENTO', 'MERCADO EXISTENTE', '1133334444', 3550308, 'A'),
                     (516, '*', 'ISENTO', 'SEM DOCUMENTO', '1133334444', 3550308, 'A');
            insert into cli (cliparcod, clista, cli_av_codigo, cliusuparcodalterando) values (515, 'M', 2, 0);
            insert into ban (bancod, bandes) values (1, 'BANCO DO BRASIL');
            select setval('seq_par', 700, false);
            select setval('seq_cliban', 40, false);)");
        // Globals CadastroApoio reads as company and logged user; 101 is what the in-use mark
        // stores and what a new customer gets as its representative.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        cad = std::make_unique<CadastroApoio>();
        // A choice of 0 keeps the typed partner; tests that count the questions replace this.
        cad->EscolheCadastro = [] { return 0; };
        cad->AbreParceiro(0);
    }
    ~CadastroApoioTest() override
    {
        // The screen goes before the globals it reads are cleared.
        cad.reset();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    TField *par(const char *nome) const { return cad->QueryPar.FieldByName(QString::fromLatin1(nome)); }
    TField *cli(const char *nome) const { return cad->QueryCli.FieldByName(QString::fromLatin1(nome)); }

    // A new customer that passes every check of a sales area above 1.
    void novoCompleto(int area)
    {
        // Novo leaves QueryPar inserting; the fields below fill every column the checks read, for
        // the delivery and the collection address alike.
        cad->Novo();
        const struct {
            const char *coluna, *valor;
        } parceiro[] = {{"parcnpjcpf", "52998224725"}, {"parierg", "ISENTO"},  {"pardes", "JOAO DA SILVA"},
                        {"parfan", "JOAO"},            {"parrua", "RUA A"},    {"parbai", "CENTRO"},
                        {"parcep", "01001-000"},       {"parfone", "1133330000"}};
        for (const auto &c : parceiro)
            par(c.coluna)->SetAsString(QString::fromLatin1(c.valor));
        par("parmuncod")->SetAsInteger(3550308);
        for (const char *c : {"cliruaent", "cliruacob"})
            cli(c)->SetAsString(QStringLiteral("RUA A"));
        for (const char *c : {"clibaient", "clibaicob"})
            cli(c)->SetAsString(QStringLiteral("CENTRO"));
        for (const char *c : {"clicepent", "clicepcob"})
            cli(c)->SetAsString(QStringLiteral("01001-000"));
        for (const char *c : {"climuncodent", "climuncodcob"})
            cli(c)->SetAsInteger(3550308);
        cli("cliracod")->SetAsInteger(1);
        // Area 1 skips the document, registration and address checks; area 2 keeps all of them.
        cli("cli_av_codigo")->SetAsInteger(area);
    }
    // A new code is the sequence value with a check digit appended: CodigoComDV(700) divided by
    // 100 is 700, so new codes are at least 70000.
    QString novosParceiros() const { return noBanco("select count(*) from par where parcod >= 70000"); }
};

TEST_F(CadastroApoioTest, EachCheckRefusesThePostWithItsMessageAndKeepsTheTypedRow)
{
    const struct Caso {
        const char *nome;
        int area;
        std::function<void(CadastroApoioTest &)> muda;
        const char *mensagem;
    } casos[] = {
        {"invalid CPF", 2, [](auto &t) { t.par("parcnpjcpf")->SetAsString("52998224724"); }, "CPF inválido!"},
        {"invalid CNPJ", 2, [](auto &t) { t.par("parcnpjcpf")->SetAsString("11222333000180"); }, "CNPJ inválido!"},
        {"registration of another state", 2, [](auto &t) { t.par("parierg")->SetAsString("123"); },
         "Inscrição Estadual Inválida para o estado SP"},
        {"no delivery municipality", 2, [](auto &t) { t.cli("climuncodent")->Clear(); },
         "INFORME O MUNICÍPIO DO ENDEREÇO DE ENTREGA DO CLIENTE!"},
        {"document of another partner", 2,
         [](auto &t) { t.par("parcnpjcpf")->SetAsString("11222333000181"); }, "Cliente já cadastrado!"},
        // Sales area 1 skips the document, registration and address checks
        // and still meets the others.
        {"area 1, bad documents, no name", 1,
         [](auto &t) {
             t.par("parcnpjcpf")->SetAsString("52998224724");
             t.par("parierg")->SetAsString("123");
             t.cli("climuncodent")->Clear();
             t.par("pardes")->Clear();
         },
         "INFORME A RAZÃO SOCIAL OU NOME DO CLIENTE!"},
        {"area 1, no phone", 1, [](auto &t) { t.par("parfone")->Clear(); }, "INFORME O TELEFONE DO CLIENTE!"},
        {"area 1, no municipality", 1, [](auto &t) { t.par("parmuncod")->Clear(); }, "INFORME O MUNICÍPIO DO CLIENTE!"},
        {"area 1, duplicate", 1, [](auto &t) { t.par("parcnpjcpf")->SetAsString("11222333000181"); },
         "Cliente já cadastrado!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case starts from a complete customer and breaks one thing, so only that check can
        // refuse it.
        novoCompleto(c.area);
        c.muda(*this);
        // Shown once the save's transaction is rolled back.
        bool emTransacao = true;
        kv::ModalScript script;
        script.call([&](QDialog &d) {
            emTransacao = db.InTransaction();
            kv::ModalAnswer::result(1).apply(d);
        });
        EXPECT_FALSE(cad->Grava());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_FALSE(emTransacao);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(c.mensagem));
        // After a refusal the screen still edits the typed row and no partner was written; Cancela
        // leaves insert mode before the next case calls Novo.
        EXPECT_TRUE(cad->Editando());
        EXPECT_EQ(novosParceiros(), "0");
        cad->Cancela();
    }
}

// Partner 516 already has '*', yet the save shows no dialog, so '*' is neither validated nor
// looked up as a duplicate.
TEST_F(CadastroApoioTest, AStarDocumentIsNeverCheckedNorADuplicateAndIsStoredAsTyped)
{
    novoCompleto(2);
    par("parcnpjcpf")->SetAsString(QStringLiteral("*"));
    kv::ModalScript script;
    ASSERT_TRUE(cad->Grava());
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(noBanco("select parcnpjcpf from par where parcod >= 70000"), "*");
}

TEST_F(CadastroApoioTest, ANewCustomerGetsACheckDigitCodeAndItsRowsInOneSave)
{
    novoCompleto(1);
    // The punctuated CPF is stored as its eleven digits, as the partner row checked below shows.
    par("parcnpjcpf")->SetAsString(QStringLiteral("529.982.247-25"));
    // A reference and a bank row are appended before a single Grava, which writes them with the
    // partner and customer rows.
    cad->QueryCliR.Append();
    for (const auto &[coluna, valor] : {std::pair{"clirtipo", "C"}, {"clircontato", "LOJA X"}, {"clirfone", "1130000000"}})
        cad->QueryCliR.FieldByName(QString::fromLatin1(coluna))->SetAsString(QString::fromLatin1(valor));
    cad->QueryCliBan.Append();
    cad->QueryCliBan.FieldByName(QStringLiteral("clibanbancod"))->SetAsInteger(1);
    cad->ObsCliente = QStringLiteral("LIGAR DE MANHA");
    kv::ModalScript script;
    ASSERT_TRUE(cad->Grava());
    EXPECT_TRUE(script.shown().empty());

    const int codigo = CodigoComDV(700);
    EXPECT_EQ(codigo / 100, 700);
    EXPECT_EQ(noBanco("select string_agg(parcod || ' ' || parcnpjcpf || ' ' || parsit, ',') from par where parcod >= 70000"),
              QStringLiteral("%1 52998224725 A").arg(codigo));
    // The customer row points to itself in cliparcodm, starts with clista M and clibloq N, keeps
    // area 1, takes the logged user 101 as clircaparcod and stores ObsCliente as cliobs.
    EXPECT_EQ(noBanco(QStringLiteral("select cliparcod || ' ' || cliparcodm || ' ' || clista || ' ' || clibloq || ' '"
                                     " || cli_av_codigo || ' ' || clircaparcod || ' ' || cliobs from cli where cliparcod = %1")
                          .arg(codigo)),
              QStringLiteral("%1 %1 M N 1 101 LIGAR DE MANHA").arg(codigo));
    EXPECT_EQ(noBanco(QStringLiteral("select clircod || ' ' || clircontato from clir where clircliparcod = %1").arg(codigo)),
              "1 LOJA X");
    // The bank row gets id 40, the sequence's next value, just as the first reference got clircod
    // 1.
    EXPECT_EQ(noBanco(QStringLiteral("select clibanid || ' ' || clibanbancod from cliban where clibancliparcod = %1")
                          .arg(codigo)),
              "40 1");
    EXPECT_EQ(cad->CodigoCliente(), codigo);
}

// With reference 4 stored, the new rows get 6 and 7: the highest code plus each row's position,
// the new rows being second and third.
TEST_F(CadastroApoioTest, NewReferencesAreNumberedAfterTheHighestByTheirPosition)
{
    tdb.exec("insert into clir (clircliparcod, clircod, clirtipo, clircontato, clirfone) values (515, 4, 'C', 'ANTIGA', '1')");
    cad->AbreParceiro(515);
    // Alterar starts editing and sets the in-use mark, which the save clears.
    ASSERT_TRUE(cad->Alterar());
    for (const char *contato : {"NOVA UM", "NOVA DOIS"}) {
        cad->QueryCliR.Append();
        cad->QueryCliR.FieldByName(QStringLiteral("clirtipo"))->SetAsString(QStringLiteral("P"));
        cad->QueryCliR.FieldByName(QStringLiteral("clircontato"))->SetAsString(QString::fromLatin1(contato));
        cad->QueryCliR.FieldByName(QStringLiteral("clirfone"))->SetAsString(QStringLiteral("2"));
    }
    // Sales area 1 spares the stored customer the address checks.
    cli("cli_av_codigo")->SetAsInteger(1);
    par("parfan")->SetAsString(QStringLiteral("EXISTENTE"));
    kv::ModalScript script;
    ASSERT_TRUE(cad->Grava()) << (script.shown().empty() ? QString() : script.shown()[0].text).toStdString();
    EXPECT_EQ(noBanco("select string_agg(clircod || ' ' || clircontato, ',' order by clircod) from clir"),
              "4 ANTIGA,6 NOVA UM,7 NOVA DOIS");
    // The mark is gone with the save.
    EXPECT_EQ(noBanco("select cliusuparcodalterando from cli where cliparcod = 515"), "0");
}

// The constraint makes the bank row insert fail after the partner, customer and reference rows
// were sent in the same transaction.
TEST_F(CadastroApoioTest, AFailureWhileTheBankRowsAreWrittenLeavesNothingAndTheSameSaveThenSucceeds)
{
    tdb.exec("alter table cliban add constraint recusa_teste check (clibanag <> 'FALHA')");
    novoCompleto(1);
    cad->QueryCliR.Append();
    for (const auto &[coluna, valor] : {std::pair{"clirtipo", "C"}, {"clircontato", "LOJA X"}, {"clirfone", "1"}})
        cad->QueryCliR.FieldByName(QString::fromLatin1(coluna))->SetAsString(QString::fromLatin1(valor));
    cad->QueryCliBan.Append();
    cad->QueryCliBan.FieldByName(QStringLiteral("clibanbancod"))->SetAsInteger(1);
    cad->QueryCliBan.FieldByName(QStringLiteral("clibanag"))->SetAsString(QStringLiteral("FALHA"));
    {
        kv::ModalScript script;
        script.result(1);
        EXPECT_FALSE(cad->Grava());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(corpo(script.shown()[0]).contains(QStringLiteral("recusa_teste"))) << corpo(script.shown()[0]).toStdString();
    }
    EXPECT_TRUE(cad->Editando());
    // No new partner, only the fixture's customer 515 and no reference or bank rows: the whole
    // save was rolled back while the screen kept the typed data.
    EXPECT_EQ(noBanco("select (select count(*) from par where parcod >= 70000) || ' ' || (select count(*) from cli)"
                      " || ' ' || (select count(*) from clir) || ' ' || (select count(*) from cliban)"),
              "0 1 0 0");

    tdb.exec("alter table cliban drop constraint recusa_teste");
    kv::ModalScript script;
    ASSERT_TRUE(cad->Grava());
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(noBanco("select (select count(*) from par where parcod >= 70000) || ' ' || (select count(*) from cli)"
                      " || ' ' || (select count(*) from clir) || ' ' || (select count(*) from cliban where clibanag = 'FALHA')"),
              "1 2 1 1");
}

TEST_F(CadastroApoioTest, TheSameDocumentOffersThePartnersThatHaveIt)
{
    // Partner 520 shares the CPF novoCompleto types and has no customer row; 515 has another
    // document, so Qcpf holds one record.
    tdb.exec("insert into par (parcod, parcnpjcpf, pardes, parsit) values (520, '52998224725', 'SEM CLIENTE', 'A')");
    int perguntas = 0;
    int escolha = 0;
    cad->EscolheCadastro = [&] {
        ++perguntas;
        EXPECT_EQ(cad->Qcpf.RecordCount(), 1);
        return escolha;
    };
    // Left without a choice: the new partner stays as typed.
    novoCompleto(1);
    // A choice of 0 leaves QueryPar inserting, with the typed name intact.
    cad->VerificaCNPJCPFExistente();
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(cad->QueryPar.State(), dsInsert);
    EXPECT_EQ(par("pardes")->AsString(), "JOAO DA SILVA");

    // The chosen partner, which had no customer row, gets one and is loaded.
    escolha = 520;
    // Choosing 520 drops the insert, loads that partner and creates its customer row, whose
    // defaults are checked as one concatenated string.
    cad->VerificaCNPJCPFExistente();
    EXPECT_EQ(perguntas, 2);
    EXPECT_FALSE(cad->Editando());
    EXPECT_EQ(cad->CodigoCliente(), 520);
    EXPECT_EQ(noBanco("select clista || clicontricms || clibloq || clibloqauto || cli_aceita_visita || clilpcod"
                      " || cli_av_codigo || cli_cg_codigo from cli where cliparcod = 520"),
              "PSNSS111");

}

TEST_F(CadastroApoioTest, TypingADocumentLooksForItOnceTheAssignmentIsOver)
{
    int perguntas = 0;
    cad->EscolheCadastro = [&] { return ++perguntas, 0; };
    novoCompleto(1);
    // Draining the queue after novoCompleto asks nothing; only the CNPJ typed below, which partner
    // 515 holds, brings a question.
    QCoreApplication::processEvents();
    EXPECT_EQ(perguntas, 0);
    // The assignment itself asks nothing. The search runs from the event loop afterwards, and the
    // field's mask becomes the CNPJ one.
    par("parcnpjcpf")->SetAsString(QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(perguntas, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(par("parcnpjcpf")->EditMask(), MascaraCNPJ);
}

TEST_F(CadastroApoioTest, ACustomerHeldByAnyUserCannotBeChangedAndTheMarkIsFreedOnCancel)
{
    // A mark by another user and a mark by the logged user 101 are both refused, and the message
    // names the holder after the colon.
    for (const auto &[dono, nome] : {std::pair{102, "BRUNO LIMA"}, {101, "ANA SOUZA"}}) {
        tdb.exec(QStringLiteral("update cli set cliusuparcodalterando = %1 where cliparcod = 515").arg(dono));
        cad->AbreParceiro(515);
        kv::ModalScript script;
        script.result(1);
        EXPECT_FALSE(cad->Alterar());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]),
                  QStringLiteral("Este cliente não pode ser alterado pois já está sendo pelo usuário :%1!").arg(nome));
        EXPECT_FALSE(cad->Editando());
    }
    // With the mark cleared, Alterar stores 101 on the row and Cancela sets it back to 0.
    tdb.exec("update cli set cliusuparcodalterando = 0");
    ASSERT_TRUE(cad->Alterar());
    EXPECT_EQ(noBanco("select cliusuparcodalterando from cli where cliparcod = 515"), "101");
    cad->Cancela();
    EXPECT_EQ(noBanco("select cliusuparcodalterando from cli where cliparcod = 515"), "0");
}

TEST_F(CadastroApoioTest, TwoAttendantsChangingOneCustomerAtOnceOnlyOneGetsIt)
{
    std::unique_ptr<CadastroApoio> outra;
    // alterouA starts true, so a false result proves Alterar ran and was refused.
    bool alterouB = false, alterouA = true;
    kv::ModalScript script;
    script.result(1);
    // The first lambda works as bruno on a second CadastroApoio and then restores the login ana;
    // the expected results have that workstation holding the mark and the fixture's screen refused
    // with one dialog.
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            LoginUsuario = QStringLiteral("bruno");
            outra = std::make_unique<CadastroApoio>();
            outra->AbreParceiro(515);
            alterouB = outra->Alterar();
            LoginUsuario = QStringLiteral("ana");
        },
        [&] {
            cad->AbreParceiro(515);
            alterouA = cad->Alterar();
        });
    EXPECT_TRUE(alterouB);
    EXPECT_FALSE(alterouA);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]),
              "Este cliente não pode ser alterado pois já está sendo pelo usuário :BRUNO LIMA!");
    EXPECT_EQ(noBanco("select cliusuparcodalterando from cli where cliparcod = 515"), "102");
    // The other workstation's datasets go with it before its connection does.
    outra->Marcado = 0;
    outra.reset();
}

} // namespace
