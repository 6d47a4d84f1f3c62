// The supplier register: the document rules of the supplier types, the
// state registration of a CNPJ supplier, the ordered payment terms, the save
// of the supplier with its representatives and tax mappings in one
// transaction (also against a second workstation), the delete probes, the
// company and address lookups, the list with its print and export.

#include "registers/TFormForn.h"

#include "core/GanchosImpressao.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasGravacao.h"
#include "core/TFormExportaArq.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/ConsultaEndereco.h"
#include "registers/MapeamentoFornecedor.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormConsultaCNPJReceita2.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorHttp.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The message without the login line in front of it.
QString corpo(const kv::ShownDialog &dialogo)
{
    // section from index 1 keeps every line after the first. A text without a line break gives an
    // empty string.
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

// A complete supplier of that code and type.
QString fornecedor(int codigo, const char *nome, const char *tipo, const char *situacao = "A")
{
    // arg(codigo) fills %1. The three-argument arg then fills %2, %3 and %4 in order: name, type
    // and situation. So the situation goes to parsit and the type to fortforcod, with '*' as the
    // document and a single payment term of 30.
    return QStringLiteral(
               "insert into par (parcod, parcnpjcpf, pardes, parfan, parrua, parbai, parmuncod, parcep, pardddfone,"
               " parfone, parpaiscod, parsit) values (%1, '*', '%2', '%2', 'RUA A', 'CENTRO', 3550308, '01001000',"
               " '11', '33334444', 1058, '%4');"
               " insert into forn (forparcod, forpze, forcpg, fortf, fortforcod) values (%1, 3, '30', 'F', '%3');")
        .arg(codigo)
        .arg(QString::fromLatin1(nome), QString::fromLatin1(tipo), QString::fromLatin1(situacao));
}

// Companies 10 (SAO PAULO/SP) and 11 (RIO DE JANEIRO/RJ) get their conf rows and municipalities.
// The fixture also adds the four supplier types, the CFOP, PIS/COFINS and IPI situation codes the
// mappings and lookups read, and representatives 60 and 61. The register is then opened by name as
// company 10.
struct Fornecedores : ::testing::Test, kv::test::BancoDeTela {
    Fornecedores()
    {
        // setval with false makes 700 the next value drawn from seq_par. That is the code the
        // saves below expect for the first new partner.
        tdb.exec(R"(insert into conf (confempparcod, conf_usa_dv_kor_par) values (10, 'N'), (11, 'N');
            insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP'),
                (3304557, 'RIO DE JANEIRO', 'RJ');
            insert into tforn (tforcod, tfordes) values ('RE', 'REVENDA'), ('SE', 'SERVICO'), ('CO', 'CONSUMO'),
                ('TR', 'TRANSPORTADORA');
            insert into par (parcod, pardes, parmuncod) values (10, 'EMPRESA', 3550308), (11, 'FILIAL', 3304557);
            insert into emp (empparcod, empregtribcod) values (10, 1), (11, 1);
            insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA'), (5405, 'S', 'VENDA ST'),
                (1102, 'E', 'COMPRA'), (1403, 'E', 'COMPRA ST'), (1949, 'E', 'OUTRA ENTRADA');
            insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_descricao,
                cstpiscofins_nat) values ('01', 1, 'TRIBUTAVEL', 'S'), ('50', 1, 'CREDITO', 'E'),
                ('99', 1, 'OUTRAS', 'A');
            insert into cst_ipi (cst_ipicod, cst_ipides) values ('00', 'ENTRADA TRIBUTADA'),
                ('49', 'OUTRAS ENTRADAS'), ('50', 'SAIDA TRIBUTADA'), ('99', 'OUTRAS SAIDAS');
            insert into par (parcod, pardes, parfan, pardddcel, parcel) values (60, 'REP UM', 'UM', '11', '99990000'),
                (61, 'REP DOIS', 'DOIS', '21', '98880000');
            insert into rep (repparcod) values (60), (61);
            select setval('seq_par', 700, false);)");
        CodigoEmpresa = 10;
        // The registers must be registered before MostraTela can open TFormForn by name.
        // showActive gives the form focus so typed keys reach its edits.
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormForn"));
        kv::test::showActive(FormForn);
    }
    // Every global the tests touch is put back: the form, the screen registry, the print and
    // listing hooks, the service addresses and the company code. So each test starts from the same
    // state.
    ~Fornecedores() override
    {
        delete FormForn;
        kv::LimpaRegistroTelas();
        kv::ExecutaRaveHook = nullptr;
        kv::ExecutaRelatorioJasperHook = nullptr;
        kv::MostraListagem = nullptr;
        kv::DefineEnderecosServicos({});
        CodigoEmpresa = 0;
    }
    // These reach the fields of the partner and supplier queries behind the form's data-aware
    // edits.
    TField *par(const char *nome) const { return FormForn->QueryPar.FieldByName(QString::fromLatin1(nome)); }
    TField *forn(const char *nome) const { return FormForn->QueryForn.FieldByName(QString::fromLatin1(nome)); }

    // A new supplier with everything but its document, registration and type.
    void novo(const char *tipo, const char *documento, const char *inscricao)
    {
        // tbNovo puts the queries in insert before any field is set.
        FormForn->tbNovo->Click();
        par("parierg")->SetAsString(QString::fromLatin1(inscricao));
        par("pardes")->SetAsString(QStringLiteral("DISTRIBUIDORA NOVA LTDA"));
        par("parfan")->SetAsString(QStringLiteral("DISTRIBUIDORA NOVA"));
        par("parrua")->SetAsString(QStringLiteral("RUA DAS FLORES"));
        par("parbai")->SetAsString(QStringLiteral("CENTRO"));
        par("parmuncod")->SetAsInteger(3550308);
        par("parcep")->SetAsString(QStringLiteral("01001000"));
        par("pardddfone")->SetAsString(QStringLiteral("11"));
        par("parfone")->SetAsString(QStringLiteral("33334444"));
        par("parpaiscod")->SetAsInteger(1058);
        forn("forpze")->SetAsInteger(10);
        // The terms are typed out of order. The stored row holds them sorted as 7;14;30.
        forn("forcpg")->SetAsString(QStringLiteral("30;7;14"));
        forn("fortforcod")->SetAsString(QString::fromLatin1(tipo));
        // An empty document leaves the field as the new record has it.
        if (*documento)
            par("parcnpjcpf")->SetAsString(QString::fromLatin1(documento));
    }
    // A representative link added in the grid's dataset.
    void representante(int codigo, const char *nome)
    {
        // Append and Post go through the dataset's own checks, which abort while the supplier is
        // only being browsed.
        TQuery &q = FormForn->QFornRep;
        q.Append();
        q.FieldByName("fornrep_repparcod")->SetAsInteger(codigo);
        q.FieldByName("rep_des")->SetAsString(QString::fromLatin1(nome));
        q.Post();
    }
    // The two codes of a mapping typed and its insert button clicked.
    static void mapeia(TEdit *nota, TEdit *entrada, TButton *inserir, const char *n, const char *e)
    {
        nota->SetText(QString::fromLatin1(n));
        entrada->SetText(QString::fromLatin1(e));
        inserir->Click();
    }
    // Saves and returns the messages shown (answered OK).
    QStringList grava()
    {
        // Each of up to four dialogs is answered with 1.
        kv::ModalScript script;
        for (int i = 0; i < 4; ++i)
            script.result(1);
        FormForn->tbGravar->Click();
        // The messages only: leaving a changed 14-digit document on the way
        // (the refusal focuses its field) also opens the company lookup.
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            if (d.flags)
                textos << corpo(d);
        return textos;
    }
    // Types into the edit, focused on its tab, as the user would.
    void digita(QWidget *edit, const QString &texto) const
    {
        // Abas holds the seven tabs of PageControl1. The tab that contains the edit is made
        // current so the edit can take focus.
        for (int i = 0; i < 7; ++i)
            if (FormForn->Abas[i]->isAncestorOf(edit))
                FormForn->PageControl1->SetActivePageIndex(i);
        kv::test::showActive(FormForn);
        edit->setFocus();
        // Typed keys go to the focus widget, so the assert stops at an edit that could not be
        // reached.
        ASSERT_EQ(QApplication::focusWidget(), edit) << edit->objectName().toStdString();
        // Selecting everything makes the typed text replace the edit's content.
        static_cast<QLineEdit *>(edit)->selectAll();
        kv::test::type(texto);
    }
};

// Each case builds a new supplier, saves it and checks either the single refusal or the stored
// row.
TEST_F(Fornecedores, TheSupplierTypeAndDocumentDecideWhetherTheSaveGoesThrough)
{
    // Seven pages, the same seven that digita scans.
    EXPECT_EQ(FormForn->PageControl1->PageCount(), 7);
    // SE and CO accept the placeholder '*'. RE needs a real CPF or CNPJ, and TR needs some
    // document. A CNPJ in SP with an empty registration or 123 is refused for RE, while TR with
    // ISENTO is saved.
    const struct {
        const char *tipo, *documento, *inscricao;
        const char *recusa; // null: saved
        // gravado is the stored document: '*' or the digits without punctuation.
        const char *gravado;
    } casos[] = {
        {"SE", "", "", nullptr, "*"},
        {"CO", "", "", nullptr, "*"},
        {"RE", "*", "", "É obrigatório o campo C.N.P.J./C.P.F. quando fornecedor for do tipo Revenda.", nullptr},
        {"TR", "", "", "É obrigatório o preenchimento do campo \"C.N.P.J./C.P.F.\"", nullptr},
        {"RE", "529.982.247-25", "", nullptr, "52998224725"},
        {"RE", "11.222.333/0001-81", "", "Inscrição Estadual para Entrega está Inválida para o estado SP.", nullptr},
        {"RE", "11.222.333/0001-81", "123", "Inscrição Estadual para Entrega está Inválida para o estado SP.",
         nullptr},
        {"TR", "11.222.333/0001-81", "ISENTO", nullptr, "11222333000181"},
    };
    // proximo is the code the next successful save should take. Refused saves take none, so forn
    // always holds proximo - 700 rows.
    int proximo = 700;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.documento + " " + c.inscricao);
        novo(c.tipo, c.documento, c.inscricao);
        const QStringList mensagens = grava();
        // A refusal leaves the record in insert or edit and writes nothing. Cancelar clears it
        // before the next case.
        if (c.recusa) {
            EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.recusa)});
            EXPECT_TRUE(FormForn->QueryPar.State() == dsInsert || FormForn->QueryPar.State() == dsEdit);
            EXPECT_EQ(noBanco("select count(*) from forn"), QString::number(proximo - 700));
            FormForn->Cancelar();
            continue;
        }
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_EQ(FormForn->QueryPar.State(), dsBrowse);
        // The stored terms come back sorted and fortf as F for every saved case.
        EXPECT_EQ(noBanco(QStringLiteral("select parcnpjcpf || ' ' || forcpg || ' ' || fortf from par join forn on forparcod = parcod"
                          " where parcod = %1")
                              .arg(proximo)),
                  QString::fromLatin1(c.gravado) + QStringLiteral(" 7;14;30 F"));
        ++proximo;
    }
}

TEST_F(Fornecedores, AFailedSupplierRowRollsThePartnerBackAndASecondSaveSucceeds)
{
    // The check constraint lets the partner insert pass and makes the supplier insert of the same
    // save fail.
    tdb.exec("alter table forn add constraint recusa_teste check (forpze <> 99)");
    novo("SE", "", "");
    forn("forpze")->SetAsInteger(99);
    FormForn->MemoForCn->SetText(QStringLiteral("PAGAMENTO ANTECIPADO"));
    // The single message is the database error. The partner row it had written is gone too.
    EXPECT_EQ(grava().size(), 1);
    EXPECT_EQ(noBanco("select count(*) from par where parcod >= 700"), "0");
    EXPECT_EQ(noBanco("select count(*) from forn"), "0");
    // A new supplier stays new, as typed.
    ASSERT_EQ(FormForn->QueryPar.State(), dsInsert);
    // Only forpze changes. The memo typed before the failure is still in the form and goes out
    // with the second save.
    forn("forpze")->SetAsInteger(5);
    EXPECT_TRUE(grava().isEmpty());
    // The stored code is 700 despite the failed attempt.
    EXPECT_EQ(noBanco("select parcod || ' ' || forpze || ' ' || forcn from par join forn on forparcod = parcod"),
              "700 5 PAGAMENTO ANTECIPADO");
}

TEST_F(Fornecedores, ANewSupplierStoresItsRepresentativesAndMappingsUnderItsNewCodeOrNothing)
{
    novo("SE", "", "");
    representante(60, "REP UM");
    representante(61, "REP DOIS");
    TFormForn *f = FormForn;
    // Each mapping pairs an invoice code with an entry code, for CFOP, ICMS CST and IPI CST in
    // turn.
    mapeia(f->EditCFOPNota, f->EditCFOPEnt, f->bbinserirCFOP, "5102", "1102");
    mapeia(f->EditCSTNota, f->EditCSTEnt, f->bbInserirCST, "01", "50");
    mapeia(f->EditCSTIPINota, f->EditCSTIPIEnt, f->Button1, "50", "00");
    for (TQuery *q : {&f->QueryCFOP_Reverso, &f->QueryCST_Reverso, &f->QueryCSTIPI_Reverso})
        EXPECT_EQ(q->RecordCount(), 1) << q->Name().toStdString();
    // The entry CFOP's description is looked up when the mapping is inserted.
    EXPECT_EQ(f->QueryCFOP_Reverso.FieldByName("cfop_reverso_des")->AsString(), "COMPRA");

    // The last mapping is refused: nothing of the supplier is stored and
    // everything stays pending.
    tdb.exec("alter table cst_ipi_reverso add constraint recusa_teste check (cst_ipi_rev_cstreverso <> '00')");
    const QStringList recusa = grava();
    ASSERT_EQ(recusa.size(), 1);
    // The database error follows a fixed prefix and carries the constraint's name in capitals.
    EXPECT_TRUE(recusa[0].startsWith("Ocorreu o seguinte erro:")) << recusa[0].toStdString();
    EXPECT_TRUE(recusa[0].contains("RECUSA_TESTE")) << recusa[0].toStdString();
    for (const char *tabela : {"forn", "fornrep", "cfop_reverso", "cst_reverso", "cst_ipi_reverso"})
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1").arg(tabela)), "0") << tabela;
    EXPECT_EQ(noBanco("select count(*) from par where parcod >= 700"), "0");
    // A new supplier stays new, as typed.
    EXPECT_EQ(f->QueryPar.State(), dsInsert);
    // The cached rows stay pending, so the same save can be repeated without retyping anything.
    EXPECT_TRUE(f->QFornRep.UpdatesPending());
    EXPECT_TRUE(f->QueryCSTIPI_Reverso.UpdatesPending());

    tdb.exec("alter table cst_ipi_reverso drop constraint recusa_teste");
    EXPECT_TRUE(grava().isEmpty());
    // Each row is stored under the new code 700 and, for the mappings, company 10.
    EXPECT_EQ(noBanco("select string_agg(fornrep_forparcod || ':' || fornrep_repparcod, ' ' order by 2) from fornrep"),
              "700:60 700:61");
    EXPECT_EQ(noBanco("select cfoprevempparcod || ' ' || cfoprevforparcod || ' ' || cfoprevcfopcod || ' '"
                      " || cfoprevcfopcodreverso from cfop_reverso"),
              "10 700 5102 1102");
    EXPECT_EQ(noBanco("select cstrevempparcod || ' ' || cstrevforparcod || ' ' || cstrevcstcod || ' ' || cstrevcstreverso"
                      " from cst_reverso"),
              "10 700 01 50");
    EXPECT_EQ(noBanco("select cst_ipi_rev_empparcod || ' ' || cst_ipi_rev_forparcod || ' ' || cst_ipi_rev_cstcod || ' '"
                      " || cst_ipi_rev_cstreverso from cst_ipi_reverso"),
              "10 700 50 00");
    // Shown again under its code.
    EXPECT_EQ(f->QFornRep.RecordCount(), 2);
    EXPECT_EQ(f->QueryCSTIPI_Reverso.RecordCount(), 1);
}

TEST_F(Fornecedores, RepresentativeRowsFollowTheSuppliersEditing)
{
    tdb.exec(fornecedor(50, "GRAFICA", "SE"));
    tdb.exec("insert into fornrep (fornrep_forparcod, fornrep_repparcod) values (50, 60)");
    // CarregaFornecedor opens an existing supplier in browse mode with its links and mappings.
    FormForn->CarregaFornecedor(50);
    TQuery &q = FormForn->QFornRep;
    ASSERT_EQ(q.RecordCount(), 1);
    // rep_cel joins the representative's area code and number with a space.
    EXPECT_EQ(q.FieldByName("rep_des")->AsString() + "|" + q.FieldByName("rep_cel")->AsString(), "REP UM|11 99990000");
    // Browsing: no row comes or goes.
    EXPECT_THROW(q.Append(), EAbort);
    EXPECT_THROW(q.Delete(), EAbort);

    // Once editing, Append is allowed, but a row without a representative code is refused at Post
    // with one message, and Cancel drops it.
    FormForn->tbAlterar->Click();
    {
        kv::ModalScript script;
        script.result(1);
        q.Append();
        EXPECT_THROW(q.Post(), EAbort);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "O código do representante não pode ser menor ou igual a zero.");
        q.Cancel();
    }
    {
        // Only Yes takes the representative off.
        kv::ModalScript script;
        // The first delete gets No and aborts. The second gets Yes and removes the row.
        script.press("&Não").press("&Sim");
        q.First();
        EXPECT_THROW(q.Delete(), EAbort);
        q.Delete();
        EXPECT_EQ(corpo(script.shown()[0]), "Tem certeza que deseja retirar \no Representante :REP UM deste fornecedor?");
    }
    // The removal and the new link are both written by the supplier's save, which leaves only 61.
    representante(61, "REP DOIS");
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(noBanco("select string_agg(fornrep_repparcod::text, ' ') from fornrep where fornrep_forparcod = 50"),
              "61");
}

TEST_F(Fornecedores, AMappingTypedAgainIsAlteredAndEachCompanyKeepsItsOwn)
{
    tdb.exec(fornecedor(50, "GRAFICA", "SE"));
    // Company 10 maps 5102 to 1102 and company 11 maps it to 1949. The form shows only the current
    // company's row.
    tdb.exec("insert into cfop_reverso values (10, 50, 5102, 1102), (11, 50, 5102, 1949)");
    FormForn->CarregaFornecedor(50);
    TFormForn *f = FormForn;
    ASSERT_EQ(f->QueryCFOP_Reverso.RecordCount(), 1);
    f->tbAlterar->Click();
    f->PageControl2->SetActivePageIndex(0);
    {
        // The code typed again is found among the supplier's rows.
        kv::ModalScript script;
        // Typing a code the supplier already has and leaving the edit asks what to do. Alterar
        // loads the stored row into the edits.
        script.press("&Alterar");
        digita(f->EditCFOPNota, QStringLiteral("5102"));
        f->EditCFOPEnt->setFocus();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Registro já existente. O que deseja fazer?");
    }
    EXPECT_EQ(f->EditCFOPNotaDes->Text() + "|" + f->EditCFOPEnt->Text() + "|" + f->EditCFOPEntDes->Text(),
              "VENDA|1102|COMPRA");
    // Inserting again replaces the entry code of that row instead of adding a second one, then
    // clears the edits.
    f->EditCFOPEnt->SetText(QStringLiteral("1403"));
    f->bbinserirCFOP->Click();
    EXPECT_EQ(f->QueryCFOP_Reverso.RecordCount(), 1);
    EXPECT_TRUE(f->EditCFOPNota->Text().isEmpty());

    // IPI situations: 50 and above on the invoice, below 50 on the entry; a
    // code the lookup does not offer is not taken.
    mapeia(f->EditCSTIPINota, f->EditCSTIPIEnt, f->Button1, "49", "00");
    mapeia(f->EditCSTIPINota, f->EditCSTIPIEnt, f->Button1, "99", "50");
    EXPECT_EQ(f->QueryCSTIPI_Reverso.RecordCount(), 0);
    mapeia(f->EditCSTIPINota, f->EditCSTIPIEnt, f->Button1, "99", "49");
    EXPECT_EQ(f->QueryCSTIPI_Reverso.RecordCount(), 1);
    {
        // The empty codes are named.
        kv::ModalScript script;
        // With both codes empty the exit code is named first. With it filled, the entry code is
        // named.
        script.result(1).result(1);
        mapeia(f->EditCSTNota, f->EditCSTEnt, f->bbInserirCST, "", "");
        mapeia(f->EditCSTNota, f->EditCSTEnt, f->bbInserirCST, "01", "");
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[0]), "Preencha o CST ICMS de saída ( informado no XML da nota ).");
        EXPECT_EQ(corpo(script.shown()[1]), "Preencha o CST ICMS de Entrada.");
    }
    EXPECT_TRUE(grava().isEmpty());
    // Only company 10's row changed to 1403. Company 11's 1949 is kept.
    EXPECT_EQ(noBanco("select string_agg(cfoprevempparcod || ':' || cfoprevcfopcodreverso, ' ' order by 1)"
                      " from cfop_reverso where cfoprevforparcod = 50 and cfoprevcfopcod = 5102"),
              "10:1403 11:1949");
    EXPECT_EQ(noBanco("select cst_ipi_rev_cstcod || ':' || cst_ipi_rev_cstreverso from cst_ipi_reverso"), "99:49");

    // Outside editing the insert buttons do nothing.
    mapeia(f->EditCFOPNota, f->EditCFOPEnt, f->bbinserirCFOP, "5405", "1102");
    EXPECT_EQ(f->QueryCFOP_Reverso.RecordCount(), 1);
    EXPECT_FALSE(f->QueryCFOP_Reverso.UpdatesPending());

    // The other company sees only its own row.
    CodigoEmpresa = 11;
    f->CarregaFornecedor(50);
    ASSERT_EQ(f->QueryCFOP_Reverso.RecordCount(), 1);
    EXPECT_EQ(f->QueryCFOP_Reverso.FieldByName("cfoprevcfopcodreverso")->AsInteger(), 1949);
    EXPECT_EQ(f->QueryCSTIPI_Reverso.RecordCount(), 0);

    // Deleting a mapping through the same question.
    f->tbAlterar->Click();
    {
        kv::ModalScript script;
        // Excluir asks once more, and Yes removes the row. The save then deletes only company 11's
        // mapping.
        script.press("&Excluir").press("&Sim");
        digita(f->EditCFOPNota, QStringLiteral("5102"));
        f->EditCFOPEnt->setFocus();
    }
    EXPECT_EQ(f->QueryCFOP_Reverso.RecordCount(), 0);
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(noBanco("select string_agg(cfoprevempparcod::text, ' ') from cfop_reverso"), "10");
}

// In each case the form makes a pending change and the test's connection inserts the same key
// first. The whole save, memo included, must fail and then pass once the conflicting row is
// removed.
TEST_F(Fornecedores, WhatAnotherWorkstationAddedMeanwhileRefusesTheSaveAndKeepsTheChanges)
{
    tdb.exec(fornecedor(50, "GRAFICA", "SE"));
    const struct {
        const char *caso;
        std::function<void(TFormForn *)> adiciona;
        // outraEstacao is the conflicting insert, desfaz deletes the table's rows, chave is the
        // key the error must name, and gravado reads the stored value.
        const char *outraEstacao, *desfaz, *chave, *gravado;
    } casos[] = {
        {"mapping", [](TFormForn *f) { mapeia(f->EditCFOPNota, f->EditCFOPEnt, f->bbinserirCFOP, "5405", "1403"); },
         "insert into cfop_reverso values (10, 50, 5405, 1102)", "delete from cfop_reverso", "CFOP_REVERSO_PKEY",
         "select cfoprevcfopcodreverso from cfop_reverso"},
        {"link", [this](TFormForn *) { representante(61, "REP DOIS"); },
         "insert into fornrep values (50, 61)", "delete from fornrep", "FORNREP_PKEY",
         "select fornrep_repparcod from fornrep"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Reloading at each turn starts the case from the stored supplier.
        FormForn->CarregaFornecedor(50);
        FormForn->tbAlterar->Click();
        FormForn->MemoForCn->SetText(QString::fromLatin1(c.caso));
        c.adiciona(FormForn);
        // The other workstation's own connection writes the same key first.
        tdb.exec(c.outraEstacao);
        const QStringList recusa = grava();
        ASSERT_EQ(recusa.size(), 1);
        EXPECT_TRUE(recusa[0].startsWith("Ocorreu o seguinte erro:")) << recusa[0].toStdString();
        EXPECT_TRUE(recusa[0].contains(c.chave)) << recusa[0].toStdString();
        // The refused save keeps the record in edit with its changes.
        EXPECT_EQ(FormForn->QueryPar.State(), dsEdit);
        // The memo the form holds did not reach forn, so the supplier row was undone with the
        // rest.
        EXPECT_NE(noBanco("select coalesce(forcn, '') from forn where forparcod = 50"), c.caso);
        // Once the other row is gone, the same changes go through.
        tdb.exec(c.desfaz);
        EXPECT_TRUE(grava().isEmpty());
        EXPECT_EQ(noBanco("select forcn from forn where forparcod = 50"), c.caso);
        // The form's own value is stored, 1403 or 61, not the other station's 1102 or its own
        // duplicate.
        EXPECT_EQ(noBanco(c.gravado), c.caso == std::string("link") ? "61" : "1403");
        // Clearing the table again leaves the next case without rows of this kind.
        tdb.exec(c.desfaz);
    }
}

TEST_F(Fornecedores, OnlyTheSuppliersProductsInThisCompanyTakeAnEntryTaxGroup)
{
    tdb.exec(fornecedor(50, "GRAFICA", "SE"));
    // Product 100 is the supplier's in company 10 and product 101 only in company 11. Group 7 is
    // the entry tax group to map.
    tdb.exec(R"(insert into pro (procod, prodes) values (100, 'ARROZ'), (101, 'FEIJAO');
        insert into fpe (fpeempparcod, fpeprocod, fpeforparcod) values (10, 100, 50), (11, 101, 50);
        insert into gtentr (gtentrcod, gtentr_des) values (7, 'SUBSTITUICAO'))");
    FormForn->CarregaFornecedor(50);
    FormForn->tbAlterar->Click();
    TFormForn *f = FormForn;
    {
        // Registered for the supplier only in the other company: the search
        // offers this company's products instead.
        kv::ModalScript script;
        // Leaving the edit with 101 opens a search, which is closed with Escape. Only its showing
        // is counted.
        script.key(Qt::Key_Escape);
        digita(f->EditProduto, QStringLiteral("101"));
        f->EditGrupoTrib->setFocus();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    // Kept in the edit, it takes no group even so.
    f->EditProduto->SetText(QStringLiteral("101"));
    f->EditGrupoTrib->SetText(QStringLiteral("7"));
    // Inserir is called directly, past the edits' exit handling, and still adds no row for 101.
    f->MapeamentoFTP->Inserir();
    EXPECT_EQ(f->QueryFTP.RecordCount(), 0);
    digita(f->EditProduto, QStringLiteral("100"));
    digita(f->EditGrupoTrib, QStringLiteral("7"));
    // Leaving the product edit filled in its description.
    EXPECT_EQ(f->EditProdutoDes->Text(), "ARROZ");
    // Enter in the group writes the row.
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(f->QueryFTP.RecordCount(), 1);
    EXPECT_EQ(f->QueryFTP.FieldByName("gtentr_des")->AsString(), "SUBSTITUICAO");
    // After the insert the product edit is cleared and focused again for the next pair.
    EXPECT_TRUE(f->EditProduto->Text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->EditProduto);
    EXPECT_TRUE(grava().isEmpty());
    // The supplier's save writes the pending row to fpt.
    EXPECT_EQ(noBanco("select fptforparcod || ' ' || fptprocod || ' ' || fptgtentrcod from fpt"), "50 100 7");
}

TEST_F(Fornecedores, TheNegotiationMemoIsWrittenOnlyWhenChangedAndTheRegisterAnnouncesItself)
{
    // While open, the form is registered as the supplier register for the shared partner code.
    ASSERT_NE(kv::CadastroParceiroAberto(kv::CadastroParceiro::Fornecedor), nullptr);
    tdb.exec(fornecedor(50, "GRAFICA", "SE"));
    tdb.exec("update forn set forcn = 'ANTES' where forparcod = 50");
    FormForn->CarregaFornecedor(50);
    EXPECT_EQ(FormForn->MemoForCn->Text(), "ANTES");
    // Another workstation changes the memo: an unchanged memo here does not
    // overwrite it.
    tdb.exec("update forn set forcn = 'OUTRA ESTACAO' where forparcod = 50");
    FormForn->tbAlterar->Click();
    // Editing and saving with no change to the memo must leave the other station's text in place.
    FormForn->tbGravar->Click();
    EXPECT_EQ(noBanco("select forcn from forn where forparcod = 50"), "OUTRA ESTACAO");
    FormForn->tbAlterar->Click();
    FormForn->MemoForCn->SetText(QStringLiteral("DEPOIS"));
    FormForn->tbGravar->Click();
    EXPECT_EQ(noBanco("select forcn from forn where forparcod = 50"), "DEPOIS");

    // The shared partner save writes the memo while the register is open.
    FormForn->MemoForCn->SetText(QStringLiteral("PELO PARCEIRO"));
    // CriaSequenciasEmpresa(false, 50) runs the shared partner save. The memo typed in the open
    // register reaches forn without the register's own save.
    CriaSequenciasEmpresa(false, 50);
    EXPECT_EQ(noBanco("select forcn from forn where forparcod = 50"), "PELO PARCEIRO");

    // Closing the form removes it from that registry.
    FormForn->Close();
    EXPECT_EQ(kv::CadastroParceiroAberto(kv::CadastroParceiro::Fornecedor), nullptr);
}

TEST_F(Fornecedores, TheDeleteProbesRunInOrderAndAnotherCompanysProductHoldsItBackAtTheEnd)
{
    // The link to representative 60 and company 11's fpe row exist from the start. The latter is
    // not one of the probes.
    tdb.exec(R"(insert into par (parcod, parcnpjcpf, pardes) values (50, '*', 'GRAFICA');
        insert into forn (forparcod, forpze, forcpg, fortf, fortforcod) values (50, 3, '30', 'F', 'SE');
        insert into fornrep (fornrep_forparcod, fornrep_repparcod) values (50, 60);
        insert into fpe (fpeempparcod, fpeprocod, fpeforparcod) values (11, 1, 50);)");
    // Each probe pairs a usage of supplier 50 in company 10 with the place the refusal names and
    // the statement that removes it.
    const struct {
        const char *insercao, *remocao, *onde;
    } sondas[] = {
        {"insert into fpe (fpeempparcod, fpeprocod, fpeforparcod) values (10, 1, 50)", "delete from fpe where fpeempparcod = 10",
         "Fornecedores Principais"},
        {"insert into fae (faeempparcod, faeprocod, faeforparcod) values (10, 1, 50)", "delete from fae",
         "Fornecedores Alternativos"},
        {"insert into pc (pcempparcod, pccod, pcforparcod) values (10, 1, 50)", "delete from pc", "Pedidos de Compra"},
        {"insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie) values (1, 10, 50, 1, '1')", "delete from nf",
         "Notas Fiscais"},
        {"insert into nfod (nfodnfempparcod, nfodforparcod, nfodnum, nfodserie) values (10, 50, 1, '1')",
         "delete from nfod", "Outras Despesas da Nota"},
        {"insert into cpr (cprempparcod, cprcod, cprparcod) values (10, 1, 50)", "delete from cpr",
         "Contas a Pagar e a Receber"},
    };
    // All the usages exist at once, so each delete reports only the first one in probe order.
    for (const auto &s : sondas)
        tdb.exec(s.insercao);
    FormForn->CarregaFornecedor(50);
    // Removing the usage just reported lets the next click reach the next probe.
    for (const auto &s : sondas) {
        kv::ModalScript script;
        script.result(1);
        FormForn->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 1u) << s.onde;
        EXPECT_EQ(corpo(script.shown()[0]), QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em ")
                                                + QString::fromLatin1(s.onde) + QStringLiteral("!"));
        tdb.exec(s.remocao);
    }
    // Company 11's product still names the supplier: the probes of this
    // company pass, and the database keeps the supplier, naming the product's
    // suppliers; once that row is gone, the supplier goes.
    {
        kv::ModalScript script;
        // The first answer, 6, takes the confirmation. The second, 1, closes the refusal that the
        // database's rule produces.
        script.result(6).result(1);
        FormForn->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[1]),
                  QString::fromUtf8("Exclusão Rejeitada. Registro em uso em Fornecedores Principais (Fornecedor 50)."));
        EXPECT_EQ(noBanco("select count(*) from forn"), "1");
    }
    tdb.exec("delete from fpe where fpeempparcod = 11");
    kv::ModalScript script;
    script.result(6);
    FormForn->tbExcluir->Click();
    // The delete removes the supplier and its representative links but keeps the partner row.
    EXPECT_EQ(noBanco("select count(*) from forn"), "0");
    EXPECT_EQ(noBanco("select count(*) from fornrep"), "0");
    EXPECT_EQ(noBanco("select count(*) from par where parcod = 50"), "1");
}

TEST_F(Fornecedores, AFocusedUnknownCodeStopsTheSaveAndTheChargingModeIsStored)
{
    novo("SE", "", "");
    forn("fortforcod")->SetAsString(QStringLiteral("XX"));
    FormForn->PageControl1->SetActivePageIndex(0);
    // The unknown type is checked on the focused field when saving.
    FormForn->DBEditForTForCod->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), FormForn->DBEditForTForCod);
    EXPECT_EQ(grava(), QStringList{"Código \"Tipo de Fornecedor\" inexistente!"});
    EXPECT_EQ(noBanco("select count(*) from forn"), "0");
    forn("fortforcod")->SetAsString(QStringLiteral("SE"));
    // Index 3 of the charging mode is stored as 3 in forn_mod_cob_armaz.
    FormForn->CBModCobranca->SetItemIndex(3);
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(noBanco("select forn_mod_cob_armaz || ' ' || fortforcod from forn"), "3 SE");
    // After the save the form shows the stored mode and the type's description.
    EXPECT_EQ(FormForn->CBModCobranca->ItemIndex(), 3);
    EXPECT_EQ(FormForn->EditTForDes->Text(), "SERVICO");
}

TEST_F(Fornecedores, TheCepFillsAnEmptyStreetAndAChangedCnpjOpensTheCompanyLookupOnce)
{
    // The local server answers with this CEP XML, and DefineEnderecosServicos points the CEP
    // service at it.
    kv::test::ServidorHttp servico(200, R"(<?xml version="1.0" encoding="UTF-8"?>
<xmlcep><cep>01001-000</cep><logradouro>Praça da Sé</logradouro><bairro>Sé</bairro>
<localidade>São Paulo</localidade><uf>SP</uf><ibge>3550308</ibge></xmlcep>)");
    kv::DefineEnderecosServicos({{kv::kServicoCEPXML, servico.endereco("")}});
    FormForn->tbNovo->Click();
    par("parcep")->SetAsString(QStringLiteral("01001000"));
    {
        kv::ModalScript script;
        // DBEdit13Exit is the CEP edit's exit handler. A found CEP fills street, district and
        // municipality without any dialog.
        FormForn->DBEdit13Exit(FormForn->DBEditParCep);
        EXPECT_TRUE(script.shown().empty());
    }
    // Street and district come back in capitals. The municipality shown is the name stored in mun,
    // not the XML's.
    EXPECT_EQ(par("parrua")->AsString() + "|" + par("parbai")->AsString() + "|" + par("parmuncod")->AsString(),
              "PRAÇA DA SÉ|SÉ|3550308");
    EXPECT_EQ(FormForn->EditMunDes->Text() + "/" + FormForn->EditMunUF->Text(), "SAO PAULO/SP");

    // A 14-digit document makes leaving the registration edit open the company lookup.
    par("parcnpjcpf")->SetAsString(QStringLiteral("11222333000181"));
    QStringList pedidos;
    {
        kv::ModalScript script;
        // The lookup dialog is filled as the service would fill it and confirmed with BitBtn1.
        // pedidos records the number it opened with.
        script.with<TFormConsultaCNPJReceita2>([&pedidos](TFormConsultaCNPJReceita2 &d) {
            pedidos << d.Edit_CNPJ->Text();
            const std::pair<TEdit *, const char *> valores[] = {
                {d.Edit_Inscricao, "11.222.333/0001-81"}, {d.Edit_Nome, "ATACADO BOA VISTA LTDA"},
                {d.Edit_Fantasia, "BOA VISTA"},          {d.Edit_Endereco, "RUA DAS FLORES"},
                {d.Edit_Numero, "10"},                   {d.Edit_Complemento, "SALA 2"},
                {d.Edit_Fone, "(21) 3333-4444"},         {d.Edit_email, "contato@boavista.com.br"},
                {d.Edit_Cep, "20.000-000"},              {d.Edit_Bairro, "CENTRO"},
                {d.Edit_Minicipio, "RIO DE JANEIRO"},    {d.Edit_UF, "RJ"}};
            for (const auto &v : valores)
                v.first->SetText(QString::fromUtf8(v.second));
            d.BitBtn1->Click();
        });
        FormForn->DBEdit1Exit(FormForn->DBEditParIERG);
        // Leaving another field with the same number does not ask again.
        FormForn->DBEdit1Exit(FormForn->DBEditParIERG);
    }
    EXPECT_EQ(pedidos, QStringList{"11222333000181"});
    // The address joins street, number and complement, and the phone splits into area code 21 and
    // number. The CEP loses its punctuation, RIO DE JANEIRO/RJ resolves to 3304557, and the
    // country becomes 1058.
    const char *const esperados[][2] = {
        {"parcnpjcpf", "11222333000181"}, {"pardes", "ATACADO BOA VISTA LTDA"}, {"parrua", "RUA DAS FLORES 10 SALA 2"},
        {"pardddfone", "21"}, {"parfone", "33334444"}, {"parcep", "20000000"}, {"parmuncod", "3304557"},
        {"parpaiscod", "1058"}};
    for (const auto &e : esperados)
        EXPECT_EQ(par(e[0])->AsString(), e[1]) << e[0];
    EXPECT_EQ(FormForn->EditMunUF->Text(), "RJ");

    kv::ModalScript script;
    script.result(1);
    // A CNPJ with letters is refused with a single message.
    par("parcnpjcpf")->SetAsString(QStringLiteral("12ABC34501DE35"));
    FormForn->bbConsultarCNPJ->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Consulta na Receita Federal nao suporta CNPJ alfanumerico.");
}

TEST_F(Fornecedores, TheListFiltersByBoundTypeAndHandsItsPrintsToTheHooks)
{
    // 51 is inactive, while 50 and 52 are active.
    tdb.exec(fornecedor(50, "GRAFICA", "SE"));
    tdb.exec(fornecedor(51, "TRANSPORTES", "TR", "I"));
    tdb.exec(fornecedor(52, "ATACADO", "RE"));
    TFormForn *f = FormForn;
    QStringList mensagens;
    // mostradas collects the text of every dialog a script saw, in order, for one check at the
    // end.
    auto mostradas = [&mensagens](const kv::ModalScript &script) {
        for (const kv::ShownDialog &d : script.shown())
            mensagens << corpo(d);
    };
    {
        kv::ModalScript script;
        script.result(1);
        // Before any selection the print reports that there is nothing to print.
        f->bbImprTitCob->Click();
        mostradas(script);
    }
    // situacao and ordem are combo indexes. Situation 0 lists the active suppliers, 1 the inactive
    // one and 2 all of them. Order 0 gives 50 52 and order 1 gives 52 50.
    const struct {
        const char *tipo;
        int situacao, ordem;
        const char *codigos;
    } filtros[] = {
        {"", 0, 0, "50 52"}, {"", 0, 1, "52 50"}, {"", 2, 0, "50 51 52"}, {"TR", 1, 0, "51"}, {"TR", 0, 0, ""},
        {"x' or 'a'='a", 2, 0, ""},
    };
    // A type containing quotes is matched as text and finds no supplier, even with all situations.
    for (const auto &c : filtros) {
        SCOPED_TRACE(c.tipo);
        f->EditTipo->SetText(QString::fromLatin1(c.tipo));
        f->ComboSit->SetItemIndex(c.situacao);
        f->CBOrdem->SetItemIndex(c.ordem);
        f->bbSelQui->Click();
        QStringList codigos;
        for (f->QRelFor.First(); !f->QRelFor.Eof(); f->QRelFor.Next())
            codigos << f->QRelFor.FieldByName("parcod")->AsString();
        EXPECT_EQ(codigos.join(' '), c.codigos);
        // The count panel follows each selection, including the empty ones.
        EXPECT_EQ(f->PanelQtde->Caption(), QStringLiteral(" Qtde de Fornecedores: %1").arg(codigos.size()));
    }
    // All types and only active suppliers, 50 and 52, stay selected for the prints below.
    f->EditTipo->Clear();
    f->ComboSit->SetItemIndex(0);
    f->bbSelQui->Click();
    EXPECT_EQ(f->QRelFor.FieldByName("end")->DisplayLabel(), "Endereço");

    // The listings and the report go to their hooks; until set, each says so.
    {
        kv::ModalScript script;
        script.result(1).result(1);
        f->bbImprTitCob->Click();
        f->tbImprimir->Click();
        mostradas(script);
    }
    // The first message comes from the print before any selection. The next two come from the
    // prints with no hooks.
    EXPECT_EQ(mensagens, (QStringList{"Não há nada a ser impresso.", kv::RotinaIndisponivel("ExecutaRave"),
                                      kv::RotinaIndisponivel("ExecutaRelatorioJasper")}));
    QStringList chamadas;
    // The Jasper hook records report name, format and parameters.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &formato, const QString &) {
        chamadas << r + "|" + formato + "|" + p;
    };
    {
        // Both listings print the list: the summary one a line per
        // supplier, the detailed one with the address.
        kv::test::ImpressaoRave impressao;
        f->bbImprTitCob->Click();
        // RadioGroup1 index 1 picks the detailed listing, ListaFor.RAV.
        f->RadioGroup1->SetItemIndex(1);
        f->bbImprTitCob->Click();
        ASSERT_EQ(impressao.impressoes.size(), 2);
        // The date parameter starts with company 10's city, as stored in mun.
        const QRegularExpression data(R"(^SAO PAULO, \d\d de [a-zç]+ de \d{4}$)");
        for (const auto &i : impressao.impressoes) {
            EXPECT_EQ(i.nomes, (QStringList{"Data", "QtdeForn"}));
            EXPECT_TRUE(data.match(i.valores.value(0)).hasMatch()) << i.valores.value(0).toStdString();
            // QtdeForn counts the two active suppliers. The inactive TRANSPORTES is not printed.
            EXPECT_EQ(i.valores.value(1), "2");
            EXPECT_TRUE(i.texto.contains(i.valores.value(0))) << i.texto.toStdString();
            EXPECT_TRUE(i.texto.contains("GRAFICA") && i.texto.contains("ATACADO")) << i.texto.toStdString();
            EXPECT_FALSE(i.texto.contains("TRANSPORTES"));
        }
        EXPECT_EQ(impressao.impressoes[0].arquivo, "ListaForSintetico.RAV");
        EXPECT_TRUE(impressao.impressoes[0].texto.contains("Relação de Fornecedores - Sintético"));
        EXPECT_EQ(impressao.impressoes[1].arquivo, "ListaFor.RAV");
        EXPECT_EQ(impressao.Faltam({"Relação de Fornecedores - Analítico", "RUA A CENTRO", "01001000",
                                    "Qtde de Fornecedores:"}),
                  QStringList{});
    }
    f->tbImprimir->Click();
    ASSERT_EQ(chamadas.size(), 1);
    // The report is shown on screen (VIS), with its parameters after the last bar.
    EXPECT_TRUE(chamadas[0].startsWith("th_relacao_fornecedor|VIS|")) << chamadas[0].toStdString();

    QString titulo;
    // MostraListagem receives the listing's header and print title.
    kv::MostraListagem = [&titulo](kv::DadosListagem &d) { titulo = d.cabecalho.join('|') + d.tituloImpressao; };
    f->tbListagem->Click();
    EXPECT_TRUE(titulo.contains("Fornecedores")) << titulo.toStdString();

    // The export goes to the desktop under the list's name and the time.
    QTemporaryDir casa;
    // HOME points at a temporary directory and XDG_CONFIG_HOME is unset, so Qt's desktop location
    // falls back to HOME/Desktop inside it. Both are restored afterwards.
    const QByteArray casaAntiga = qgetenv("HOME"), configAntiga = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", casa.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    QDir(casa.path()).mkpath(QStringLiteral("Desktop"));
    {
        kv::ModalScript script;
        // The export dialog picks option 1 and confirms. The queued result and OK answer the
        // dialogs that follow.
        script.with<TFormExportaArq>([](TFormExportaArq &d) {
            d.RadioGroup1->SetItemIndex(1);
            d.bbSelAb->Click();
        });
        script.result(1);
        script.press("&OK");
        f->BitBtn2->Click();
    }
    qputenv("HOME", casaAntiga);
    // An XDG_CONFIG_HOME that was unset or empty before stays unset.
    if (!configAntiga.isEmpty())
        qputenv("XDG_CONFIG_HOME", configAntiga);
    const QStringList arquivos = QDir(casa.path() + "/Desktop").entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    // The name is the list's title with underscores, then a date of two, two and four digits and a
    // six-digit time.
    EXPECT_TRUE(QRegularExpression(R"(^Relacao_de_fornecedores \d\d-\d\d-\d{4} \d{6}\.txt$)")
                    .match(arquivos[0])
                    .hasMatch())
        << arquivos[0].toStdString();
}

} // namespace
