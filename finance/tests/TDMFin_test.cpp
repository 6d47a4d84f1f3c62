// The finance data module's register datasets and the reason registers over
// them: keys drawn at the post, a change another workstation makes
// impossible left pending, the defaults of new rows, a cash register's bank
// data, and the usage checks of the deletions.

#include "core/tests/ApoioTelas.h"
#include "finance/TDMFin.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormTDVNF.h"
#include "registers/TFormTDvCh.h"
#include "registers/TFormTmex.h"
#include "registers/tests/ApoioCadastrosPlanos.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

struct ModuloFinanceiroTest : ::testing::Test, kv::test::BancoDeTela {
    TDMFin modulo;

    ModuloFinanceiroTest() { kv::RegistraTelasCadastros(); }
    ~ModuloFinanceiroTest() override
    {
        delete FormTDVNF;
        delete FormTmex;
        delete FormTDvCh;
        kv::LimpaRegistroTelas();
    }
};

using kv::test::FormComPainel;

// Each case serves a panel form, primes the sequence, posts one row and checks that the key came
// from the sequence. It then occupies the next key from outside and checks that the second post
// fails but stays pending. The fixed values 1006 and the step make the expected key predictable
// for every table.
TEST_F(ModuloFinanceiroTest, RegistersDrawTheirKeysAtThePostAndKeepAFailedApplyPending)
{
    struct Caso {
        TQuery *query;
        TDataSource *fonte;
        const char *tabela, *chave, *sequencia;
        // The digits the code panel shows the key with (0: as it is).
        int digitos;
        // Column and value of each field the row needs.
        std::vector<std::pair<const char *, const char *>> campos;
    } casos[] = {
        {&modulo.QueryTDVNF, &modulo.DsTDVNF, "tdvnf", "tdvnf_id", "seq_tdvnf", 0,
         {{"tdvnf_descricao", "ATRASO"}, {"tdvnf_trataavaria", "S"}}},
        {&modulo.QTmex, &modulo.DSTmex, "tme", "tmecod", "seq_tme", 0, {{"tmedes", "DESISTENCIA"}, {"tmettme", "P"}}},
        {&modulo.QueryTBon, &modulo.DsTBon, "tbon", "tboncod", "seq_tbon", 4, {{"tbondes", "BONIFICACAO"}}},
        {&modulo.QueryTB, &modulo.DsTB, "tb", "tbcod", "seq_tb", 4, {{"tbdes", "PARCIAL"}}},
        {&modulo.QueryTC, &modulo.DsTC, "tc", "tccod", "seq_tc", 4, {{"tcdes", "BOLETO"}, {"tctdoc", "BO"}}},
        {&modulo.QueryTCxMv, &modulo.DsTCxMv, "tcxmv", "tcxmvcod", "seq_tcxmv", 2,
         {{"tcxmvdes", "SANGRIA"}, {"tcxmvsigla", "SG"}}},
        {&modulo.QueryTDvCh, &modulo.DsTDvCh, "tdvch", "tdvchcod", "seq_tdvch", 5, {{"tdvchdes", "SEM FUNDOS"}}},
        {&modulo.QueryCart, &modulo.DSCart, "carteiras", "cart_codigo", "seq_carteira", 0,
         {{"cart_descricao", "SIMPLES"}}},
        {&modulo.QueryGrupo_Conta, &modulo.DsGrupo_Conta, "grupo_conta", "gc_id", "seq_grupo_conta", 4,
         {{"gc_descricao", "DESPESAS"}, {"gc_codigo", "2"}}},
        {&modulo.QueryConta, &modulo.DsConta, "conta", "conta_id", "seq_conta", 4,
         {{"conta_descricao", "ENERGIA"}, {"conta_codigo", "2.2"}, {"conta_gc_id", "1"}, {"conta_tipo_conta", "F"}}},
        {&modulo.QueryCentro_Custo, &modulo.DsCentro_Custo, "centro_custo", "cc_id", "seq_cc", 0,
         {{"cc_descricao", "LOJA"}}},
    };
    // The group the account names.
    tdb.exec("insert into grupo_conta (gc_id, gc_descricao) values (1, 'OPERACIONAL')");
    for (Caso &c : casos) {
        SCOPED_TRACE(c.tabela);
        FormComPainel form;
        // The local form is served for this data source so that the post writes the key into its
        // code panel caption.
        modulo.Serve(c.fonte, kv::FormServido{&form, true, true, true});
        // PostgreSQL's setval marks 1006 as already used, so the next nextval returns 1006 plus
        // the increment.
        tdb.exec(QStringLiteral("select setval('%1', 1006)").arg(QLatin1String(c.sequencia)));
        // The increment is read from pg_sequences rather than assumed, so the expected keys hold
        // for any step the sequence is created with.
        const int passo =
            noBanco(QStringLiteral("select increment_by from pg_sequences where sequencename = '%1'")
                        .arg(QLatin1String(c.sequencia)))
                .toInt();
        // Counted before opening, so the pending-row check can allow for exactly the two rows this
        // iteration adds.
        const QString antes =
            noBanco(QStringLiteral("select count(*) from %1").arg(QLatin1String(c.tabela)));
        c.query->Open();
        c.query->Insert();
        for (const auto &[coluna, valor] : c.campos)
            c.query->FieldByName(coluna)->SetAsString(QString::fromLatin1(valor));
        c.query->Post();
        // With an increment of 1 the first post must have taken key 1007.
        const int chave = 1006 + passo;
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %2 where %1 = %3")
                              .arg(QLatin1String(c.chave), QLatin1String(c.tabela))
                              .arg(chave)),
                  "1");
        // QString::arg pads only up to the given width: 1007 with 5 digits becomes "01007", with 2
        // or 4 stays "1007", and 0 leaves it unpadded.
        EXPECT_EQ(form.PanelCodigo->Caption(),
                  QStringLiteral(" Código => %1").arg(chave, c.digitos, 10, QLatin1Char('0')));

        // The next key taken by another workstation: the save fails and
        // stays pending for the user to correct.
        tdb.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(QLatin1String(c.tabela), QLatin1String(c.chave))
                     .arg(chave + passo));
        // The sequence now yields chave + passo, which the row just inserted already holds, so
        // this post collides.
        c.query->Insert();
        for (const auto &[coluna, valor] : c.campos)
            c.query->FieldByName(coluna)->SetAsString(QString::fromLatin1(valor));
        // Only the exception is checked here, not its type.
        EXPECT_ANY_THROW(c.query->Post());
        EXPECT_TRUE(c.query->UpdatesPending());
        // The failed row adds nothing. The total is the first posted row plus the row inserted
        // from outside.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1").arg(QLatin1String(c.tabela))).toInt(),
                  antes.toInt() + 2);
        // The pending change is dropped and the query closed so the next case starts from a closed
        // dataset.
        c.query->CancelUpdates();
        c.query->Close();
        // An empty FormServido unserves the data source before `form` is destroyed at the end of
        // the iteration.
        modulo.Serve(c.fonte, kv::FormServido{});
    }
}

TEST_F(ModuloFinanceiroTest, NewRowsTakeTheirDefaults)
{
    // The company code is a global, and the cash register's company column is expected to default
    // to it ("10" below).
    CodigoEmpresa = 10;
    const struct {
        TQuery *query;
        const char *campos;  // columns whose values are listed
        // Expected values are space-joined in the order of the columns. An empty default leaves a
        // trailing or double space, as in "N N N N N " for tcdispcompra and "10 0 " for cxbancod.
        const char *valores;
    } casos[] = {
        {&modulo.QueryConta,
         "conta_status;conta_showtela_opnf;conta_showtela_cpr;conta_showtela_cxmv;conta_showtela_estorno;"
         "conta_showtela_antecipacao;conta_showtela_renegociacao;contaapresentafluxocaixa;conta_id",
         "A S S S S S S S 0"},
        {&modulo.QueryTC, "tcbaidoc;tclancx;tccancdoc;tccom;tcstaac;tcdispcompra", "N N N N N "},
        {&modulo.QueryTBon, "tbonpp", "N"},
        {&modulo.QueryCx, "cxempparcod;cxcod;cxbancod", "10 0 "},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campos);
        c.query->Open();
        c.query->Insert();
        QStringList valores;
        for (const QString &campo : QString::fromLatin1(c.campos).split(QLatin1Char(';')))
            valores << c.query->FieldByName(campo)->AsString();
        EXPECT_EQ(valores.join(QLatin1Char(' ')), c.valores);
        // Cancel discards the inserted row, so no defaults reach the database.
        c.query->Cancel();
        c.query->Close();
    }
    // The global is reset so that later tests do not inherit company 10.
    CodigoEmpresa = 0;
}

TEST_F(ModuloFinanceiroTest, ACashRegistersBankNeedsAgencyAndAccountAndAgencyOrAccountNeedABank)
{
    CodigoEmpresa = 10;
    tdb.exec("insert into ban (bancod, bandes) values (1, 'BANCO UM')");
    // A bank code of "0" counts as no bank. A bank requires both agency and account. With all
    // three empty the row saves.
    const struct {
        const char *banco, *agencia, *conta, *aviso;
    } casos[] = {
        {"", "1234", "", "Informe o banco."},
        {"0", "", "5678", "Informe o banco."},
        {"1", "", "5678", "Informe a agência."},
        {"1", "1234", "", "Informe a conta corrente."},
        {"1", "1234", "5678", ""},
        {"", "", "", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.banco) + "/" + c.agencia + "/" + c.conta);
        const QString antes = noBanco("select count(*) from cx");
        modulo.QueryCx.Open();
        modulo.QueryCx.Insert();
        modulo.QueryCx.FieldByName(QStringLiteral("cxdes"))->SetAsString(QStringLiteral("CONTA"));
        const std::pair<const char *, const char *> dados[] = {{"cxbancod", c.banco}, {"cxag", c.agencia}, {"cxcc", c.conta}};
        for (const auto &[coluna, valor] : dados)
            if (*valor)
                modulo.QueryCx.FieldByName(QString::fromLatin1(coluna))->SetAsString(QString::fromLatin1(valor));
        kv::ModalScript script;
        if (*c.aviso) {
            // The script answers the warning dialog. The post is then expected to abort silently
            // with EAbort.
            script.press("&OK");
            EXPECT_THROW(modulo.QueryCx.Post(), EAbort);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].flags, 4);
            // section('\n', 1) drops the first line of the dialog text and compares everything
            // after it.
            EXPECT_EQ(script.shown()[0].text.section('\n', 1), QString::fromUtf8(c.aviso));
            modulo.QueryCx.Cancel();
        } else {
            modulo.QueryCx.Post();
            EXPECT_TRUE(script.shown().empty());
        }
        // A rejected row must leave the table count unchanged. An accepted one adds exactly one
        // row.
        EXPECT_EQ(noBanco("select count(*) from cx").toInt(), antes.toInt() + (*c.aviso ? 0 : 1));
        modulo.QueryCx.Close();
    }
    CodigoEmpresa = 0;
}

TEST_F(ModuloFinanceiroTest, AnAccountGroupInUseIsNotDeleted)
{
    // Group 1 is referenced by account 1 and group 3 by nothing, so only group 3 may be deleted.
    tdb.exec("insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (1, 'RECEITAS', '1'), (3, 'LIVRE', '3');"
             "insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id) values (1, 'VENDAS', '1.1', 1)");
    for (const int grupo : {1, 3}) {
        SCOPED_TRACE(grupo);
        // The query must be closed before its parameter changes, so that reopening selects the
        // group named in the loop.
        modulo.QueryGrupo_Conta.Close();
        modulo.QueryGrupo_Conta.Params[0].SetAsInteger(grupo);
        modulo.QueryGrupo_Conta.Open();
        kv::ModalScript script;
        if (grupo == 1) {
            script.press("&OK");
            EXPECT_THROW(modulo.QueryGrupo_Conta.Delete(), EAbort);
            ASSERT_EQ(script.shown().size(), 1u);
            // This rejection dialog is expected with flags 8, unlike the 4 of the cash register
            // warnings.
            EXPECT_EQ(script.shown()[0].flags, 8);
            EXPECT_EQ(script.shown()[0].text.section('\n', 1),
                      "Exclusão rejeitada: este grupo possui contas vinculadas!");
        } else {
            modulo.QueryGrupo_Conta.Delete();
            EXPECT_TRUE(script.shown().empty());
        }
        // The rejected group must still exist and the free one must be gone.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from grupo_conta where gc_id = %1").arg(grupo)),
                  grupo == 1 ? "1" : "0");
    }
}

TEST_F(ModuloFinanceiroTest, ExclusionReasonRequiresItsUse)
{
    // The utility column tmettme is left empty, which must block the post.
    modulo.QTmex.Open();
    modulo.QTmex.Insert();
    modulo.QTmex.FieldByName("tmedes")->SetAsString(QStringLiteral("DESISTENCIA"));
    kv::ModalScript script;
    script.press("OK");
    EXPECT_THROW(modulo.QTmex.Post(), EAbort);
    EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("É obrigatório o preenchimento do campo \"Utilidade\""));
    // The rejected post must not have advanced seq_tme past 1.
    EXPECT_EQ(noBanco("select last_value from seq_tme"), "1");
    modulo.QTmex.Cancel();
}

TEST_F(ModuloFinanceiroTest, DeletionReportsTheFirstUseFound)
{
    // Reason 1 is used by both an order (pv) and a loading (car), reason 2 by a cash movement, and
    // reason 3 by nothing. Return reason 1 is named by a note and reason 2 by nothing.
    tdb.exec("insert into tme values (1, 'PEDIDO E CARGA', 'P'), (2, 'CAIXA', 'L'), (3, 'LIVRE', 'C')");
    tdb.exec("insert into pv (pvempparcod, pvcod, pvtmecod) values (1, 1, 1)");
    tdb.exec("insert into car (carcod, carempparcod, cartmecod) values (1, 1, 1)");
    tdb.exec("insert into cxmv (cxmvempparcod, cxmvcod, cxmvtmecod) values (1, 1, 2)");
    tdb.exec("insert into tdvnf (tdvnf_id, tdvnf_descricao) values (1, 'AVARIA'), (2, 'RECUSA')");
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfmotivdevolnfcod) "
             "values (1, 1, 8, 10, '1', 1)");
    // Cases marked true expect the confirmation question, with the description quoted. The others
    // expect the rejection naming the first use found.
    const kv::test::CasoExclusao casos[] = {
        // Used by an order and a loading: only the order is named.
        {"TFormTmex", "tme", "tmecod", 1, "Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em pedido!",
         false},
        {"TFormTmex", "tme", "tmecod", 2,
         "Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em Movimento de Caixa!", false},
        {"TFormTmex", "tme", "tmecod", 3, "tem certeza que deseja excluir o Tipo de Devolução\n\"LIVRE\"?", true},
        {"TFormTDVNF", "tdvnf", "tdvnf_id", 1,
         "Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em Nota Fiscal!", false},
        {"TFormTDVNF", "tdvnf", "tdvnf_id", 2, "tem certeza que deseja excluir o Tipo de Devolução\n\"RECUSA\"?", true},
    };
    for (const kv::test::CasoExclusao &c : casos) {
        SCOPED_TRACE(std::string(c.classe) + " " + std::to_string(c.codigo));
        // Opening the screen by class name fills the matching global form pointer, which is picked
        // below.
        kv::MostraTela(QString::fromLatin1(c.classe));
        kv::FormCadastroPlano *form = FormTmex;
        if (QLatin1String(c.classe) == QLatin1String("TFormTDVNF"))
            form = FormTDVNF;
        kv::test::ConfereExclusao(*this, form, c);
        // Each iteration opens a fresh screen, so the one just checked is destroyed here.
        delete form;
    }
}

TEST_F(ModuloFinanceiroTest, UtilityGroupWritesTheLetterOfItsItem)
{
    kv::MostraTela(QStringLiteral("TFormTmex"));
    ASSERT_NE(FormTmex, nullptr);
    kv::test::showActive(FormTmex);
    FormTmex->tbNovo->Click();
    FormTmex->Fonte()->DataSet()->FieldByName("tmedes")->SetAsString(QStringLiteral("TROCA"));
    // Item index 1 of the utility group must be stored as the letter "C".
    FormTmex->RGUtilidade->SetItemIndex(1);
    FormTmex->tbGravar->Click();
    EXPECT_EQ(noBanco("select tmettme from tme where tmedes = 'TROCA'"), "C");
}

TEST_F(ModuloFinanceiroTest, ChequeReturnReasonsAreKeptWithTheirSubsectionAndCode)
{
    kv::MostraTela(QStringLiteral("TFormTDvCh"));
    ASSERT_NE(FormTDvCh, nullptr);
    kv::test::showActive(FormTDvCh);
    // The screen must be bound to the module's own data source, so the saves below go through
    // DsTDvCh.
    EXPECT_EQ(FormTDvCh->Fonte(), &modulo.DsTDvCh);
    // Without a description nothing is stored.
    FormTDvCh->tbNovo->Click();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // With an empty description the save aborts after the warning is acknowledged, and the
        // count below confirms nothing was written.
        EXPECT_THROW(FormTDvCh->tbGravar->Click(), EAbort);
    }
    EXPECT_EQ(noBanco("select count(*) from tdvch"), "0");
    TDataSet *ds = FormTDvCh->Fonte()->DataSet();
    ds->FieldByName("tdvchdes")->SetAsString(QStringLiteral("SEM FUNDOS"));
    ds->FieldByName("tdvchalinea")->SetAsString(QStringLiteral("11"));
    ds->FieldByName("tdvchsigla")->SetAsString(QStringLiteral("DR"));
    ds->FieldByName("tdvchmotivo")->SetAsString(QStringLiteral("CHEQUE SEM FUNDOS"));
    FormTDvCh->tbGravar->Click();
    // concat_ws joins the four stored columns, so a single comparison checks description,
    // subsection, code and reason.
    EXPECT_EQ(noBanco("select concat_ws(' ', tdvchdes, tdvchalinea, tdvchsigla, tdvchmotivo) from tdvch"),
              "SEM FUNDOS 11 DR CHEQUE SEM FUNDOS");
    const int codigo = noBanco("select tdvchcod from tdvch").toInt();
    // A returned cheque that names the reason keeps it; once it names none,
    // the reason goes.
    tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, doctdvchcod) values "
                            "(10, 1, 'CRC', 'DV', %1)")
                 .arg(codigo));
    const char *pergunta = "tem certeza que deseja excluir o Tipo de Devolução de Cheque\n\"SEM FUNDOS\"?";
    // While a returned cheque document still names the reason, the deletion check also expects the
    // in-use message.
    kv::test::ConfereExclusao(
        *this, FormTDvCh,
        {"TFormTDvCh", "tdvch", "tdvchcod", codigo, pergunta, true, "Registro em uso em Documentos Financeiros"});
    // Once no document names the reason, the same check must pass without the in-use message.
    tdb.exec("update doc set doctdvchcod = null");
    kv::test::ConfereExclusao(*this, FormTDvCh, {"TFormTDvCh", "tdvch", "tdvchcod", codigo, pergunta, true});
}

// A plain TEST without the fixture creates no TDMFin, so the global DMFin stays null.
TEST(ModuloFinanceiroAusente, ReasonRegistersSayTheyAreNotAvailable)
{
    ASSERT_EQ(DMFin, nullptr);
    // Looking up the data source by name must throw rather than return nothing.
    EXPECT_THROW(kv::FonteCadastro(QStringLiteral("DSTmex")), Exception);
    // Constructing the form itself must throw when the module is absent.
    EXPECT_THROW(TFormTDVNF form, Exception);
}

} // namespace
