// The supplier register: the document rules of the supplier types, the
// state registration of a CNPJ supplier, the ordered payment terms, the save
// in one transaction and the delete probes.

#include "registers/TFormForn.h"

#include "core/RegistroParceiro.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// The message without the login line in front of it.
QString corpo(const kv::ShownDialog &dialogo)
{
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

struct Fornecedores : ::testing::Test, kv::test::BancoDeTela {
    Fornecedores()
    {
        tdb.exec(R"(insert into conf (confempparcod, conf_usa_dv_kor_par) values (10, 'N');
            insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP');
            insert into tforn (tforcod, tfordes) values ('RE', 'REVENDA'), ('SE', 'SERVICO'), ('CO', 'CONSUMO'),
                ('TR', 'TRANSPORTADORA');
            select setval('seq_par', 700, false);)");
        CodigoEmpresa = 10;
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormForn"));
        kv::test::showActive(FormForn);
    }
    ~Fornecedores() override
    {
        delete FormForn;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }
    TField *par(const char *nome) const { return FormForn->QueryPar.FieldByName(QString::fromLatin1(nome)); }
    TField *forn(const char *nome) const { return FormForn->QueryForn.FieldByName(QString::fromLatin1(nome)); }

    // A new supplier with everything but its document, registration and type.
    void novo(const char *tipo, const char *documento, const char *inscricao)
    {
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
        forn("forcpg")->SetAsString(QStringLiteral("30;7;14"));
        forn("fortforcod")->SetAsString(QString::fromLatin1(tipo));
        if (*documento)
            par("parcnpjcpf")->SetAsString(QString::fromLatin1(documento));
    }
};

TEST_F(Fornecedores, TheSupplierTypeAndDocumentDecideWhetherTheSaveGoesThrough)
{
    EXPECT_EQ(FormForn->PageControl1->PageCount(), 7);
    const struct {
        const char *tipo, *documento, *inscricao;
        const char *recusa; // null: saved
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
    int proximo = 700;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.documento + " " + c.inscricao);
        novo(c.tipo, c.documento, c.inscricao);
        kv::ModalScript script;
        script.result(1);
        FormForn->tbGravar->Click();
        if (c.recusa) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(c.recusa));
            EXPECT_TRUE(FormForn->QueryPar.State() == dsInsert || FormForn->QueryPar.State() == dsEdit);
            EXPECT_EQ(noBanco("select count(*) from forn"), QString::number(proximo - 700));
            FormForn->Cancelar();
            continue;
        }
        EXPECT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
        EXPECT_EQ(FormForn->QueryPar.State(), dsBrowse);
        EXPECT_EQ(noBanco(QStringLiteral("select parcnpjcpf || ' ' || forcpg || ' ' || fortf from par join forn on forparcod = parcod"
                          " where parcod = %1")
                              .arg(proximo)),
                  QString::fromLatin1(c.gravado) + QStringLiteral(" 7;14;30 F"));
        ++proximo;
    }
}

TEST_F(Fornecedores, AFailedSupplierRowRollsThePartnerBackAndASecondSaveSucceeds)
{
    tdb.exec("alter table forn add constraint recusa_teste check (forpze <> 99)");
    novo("SE", "", "");
    forn("forpze")->SetAsInteger(99);
    FormForn->MemoForCn->SetText(QStringLiteral("PAGAMENTO ANTECIPADO"));
    {
        kv::ModalScript script;
        script.result(1);
        FormForn->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(noBanco("select count(*) from par"), "0");
    EXPECT_EQ(noBanco("select count(*) from forn"), "0");
    ASSERT_EQ(FormForn->QueryPar.State(), dsEdit);
    forn("forpze")->SetAsInteger(5);
    kv::ModalScript script;
    FormForn->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
    EXPECT_EQ(noBanco("select parcod || ' ' || forpze || ' ' || forcn from par join forn on forparcod = parcod"),
              "700 5 PAGAMENTO ANTECIPADO");
}

TEST_F(Fornecedores, TheNegotiationMemoIsWrittenOnlyWhenChangedAndTheRegisterAnnouncesItself)
{
    ASSERT_NE(kv::CadastroParceiroAberto(kv::CadastroParceiro::Fornecedor), nullptr);
    tdb.exec(R"(insert into par (parcod, parcnpjcpf, pardes, parfan, parrua, parbai, parmuncod, parcep, pardddfone,
            parfone, parpaiscod, parsit) values (50, '*', 'GRAFICA', 'GRAFICA', 'RUA A', 'CENTRO', 3550308, '01001000',
            '11', '33334444', 1058, 'A');
        insert into forn (forparcod, forpze, forcpg, fortf, fortforcod, forcn) values (50, 3, '30', 'F', 'SE', 'ANTES');)");
    FormForn->CarregaFornecedor(50);
    EXPECT_EQ(FormForn->MemoForCn->Text(), "ANTES");
    // Another workstation changes the memo: an unchanged memo here does not
    // overwrite it.
    tdb.exec("update forn set forcn = 'OUTRA ESTACAO' where forparcod = 50");
    FormForn->tbAlterar->Click();
    FormForn->tbGravar->Click();
    EXPECT_EQ(noBanco("select forcn from forn where forparcod = 50"), "OUTRA ESTACAO");
    FormForn->tbAlterar->Click();
    FormForn->MemoForCn->SetText(QStringLiteral("DEPOIS"));
    FormForn->tbGravar->Click();
    EXPECT_EQ(noBanco("select forcn from forn where forparcod = 50"), "DEPOIS");

    FormForn->Close();
    EXPECT_EQ(kv::CadastroParceiroAberto(kv::CadastroParceiro::Fornecedor), nullptr);
}

TEST_F(Fornecedores, TheDeleteProbesRunInOrderAndAnotherCompanysProductDoesNotHoldItBack)
{
    tdb.exec(R"(insert into par (parcod, parcnpjcpf, pardes) values (50, '*', 'GRAFICA'), (60, '*', 'REP');
        insert into forn (forparcod, forpze, forcpg, fortf, fortforcod) values (50, 3, '30', 'F', 'SE');
        insert into fornrep (fornrep_forparcod, fornrep_repparcod) values (50, 60);
        insert into fpe (fpeempparcod, fpeprocod, fpeforparcod) values (11, 1, 50);)");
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
    for (const auto &s : sondas)
        tdb.exec(s.insercao);
    FormForn->CarregaFornecedor(50);
    for (const auto &s : sondas) {
        kv::ModalScript script;
        script.result(1);
        FormForn->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 1u) << s.onde;
        EXPECT_EQ(corpo(script.shown()[0]), QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em ")
                                                + QString::fromLatin1(s.onde) + QStringLiteral("!"));
        tdb.exec(s.remocao);
    }
    kv::ModalScript script;
    script.result(6);
    FormForn->tbExcluir->Click();
    EXPECT_EQ(noBanco("select count(*) from forn"), "0");
    EXPECT_EQ(noBanco("select count(*) from fornrep"), "0");
    EXPECT_EQ(noBanco("select count(*) from par where parcod = 50"), "1");
}

} // namespace
