// The manual cash movement screen: a new movement and its history, the
// direction its account gives it, the refusals of an alteration, the
// closed day on save and reversal, the special right on the register, and
// the reversal through the deletion-reason dialog.

#include "finance/cash/TFormLancCXMV.h"

#include "core/TFormExc.h"
#include "finance/RegistroFinanceiro.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/AjustesSessao.h"
#include "shell/RegistroTelas.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture prepares accounts shown on this screen, employee 101 of company 10 tied to register
// 1, cost centres 7 at level 2 and 8 at level 1, and deletion reason 3. It fixes the server clock
// at 10:30 on 12/03 before the form opens.
struct TelaLancamento : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFormLancCXMV> form;

    TelaLancamento()
    {
        tdb.exec("update conta set conta_showtela_cxmv = 'S', conta_status = 'A';"
                 "insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 1);"
                 "update par set parsit = 'A';"
                 "insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel) values "
                 "(7, '1.1', 'ADMINISTRATIVO', 2), (8, '1', 'GERAL', 1);"
                 "insert into tme (tmecod, tmedes, tmettme) values (3, 'LANCAMENTO ERRADO', 'L')");
        // This is a global. The destructor sets it back to 0 so that later tests do not inherit
        // level 2.
        NivelMaximoCentroCusto = 2;
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-12 10:30:00-03"));
        abre();
    }
    ~TelaLancamento() override { NivelMaximoCentroCusto = 0; }
    // Builds a fresh form. The special-right test calls it again after inserting the right, so the
    // new form sees it.
    void abre()
    {
        form = std::make_unique<TFormLancCXMV>();
        kv::test::showActive(form.get());
    }
    TField *campo(const char *nome) const { return form->QueryCxMv.FieldByName(QString::fromLatin1(nome)); }
    int tipo(const char *sigla) const
    {
        return noBanco(QStringLiteral("select tcxmvcod from tcxmv where tcxmvsigla = '%1'").arg(QLatin1String(sigla)))
            .toInt();
    }
    // Gravar, answering the warning shown; its body, empty when none.
    QString grava()
    {
        kv::ModalScript script;
        script.press("&OK");
        form->tbGravar->Click();
        return script.shown().empty() ? QString() : corpo(script.shown()[0]).replace(QLatin1String("\r"), QString());
    }
    QString altera()
    {
        kv::ModalScript script;
        script.press("&OK");
        form->tbAlterar->Click();
        return script.shown().empty() ? QString() : corpo(script.shown()[0]).replace(QLatin1String("\r"), QString());
    }
    // Gives each history row as status:remark:partner:true-or-false, ordered by start time. The
    // last part is true when the start and end times are equal.
    QString historico(int movimento) const
    {
        return noBanco(QStringLiteral("select string_agg(cxmvscxmvsta || ':' || cxmvsobs || ':' || cxmvsparcod || ':' "
                                      "|| (cxmvsdhi = cxmvsdhf), ' ' order by cxmvsdhi) from cxmvs where "
                                      "cxmvscxmvcod = %1")
                           .arg(movimento));
    }
};

TEST_F(TelaLancamento, ANewMovementTakesItsDirectionFromTheAccountAndOneHistoryRowPerSave)
{
    form->tbNovo->Click();
    EXPECT_EQ(form->QueryCxMv.State(), dsInsert);
    // The user's employee register, the server's day and time.
    EXPECT_EQ(campo("cxmvcxcod")->AsInteger(), 1);
    EXPECT_EQ(form->EditCxDes->Text(), "CAIXA LOJA");
    // Launch date and time come from the fixed server clock, not from the workstation.
    EXPECT_EQ(campo("cxmvdlanc")->AsDateTime(), QDateTime(QDate(2026, 3, 12), QTime(10, 30)));
    EXPECT_EQ(form->Dtconc->Date(), QDate(2026, 3, 12));
    // The register can be edited while inserting. In the alteration tests it stays read-only
    // without the special right.
    EXPECT_FALSE(form->DBEditCxCod->ReadOnly());

    // No account yet.
    campo("cxmvtcxmvcod")->SetAsInteger(tipo("BP"));
    campo("cxmvv")->SetAsDecimal(kv::Decimal::fromString(u"12.345"));
    campo("cxmv_cc_id")->SetAsInteger(7);
    // The first save, with a type, an amount and a cost centre but no account, is refused with
    // this message.
    EXPECT_EQ(grava(), "Informe a Conta.");
    // An expense account pays, whatever was there; the amount to the cent,
    // half to even.
    campo("cxmvtipo")->SetAsString("C");
    campo("cxmv_conta_id")->SetAsInteger(2);
    campo("cxmvparcod")->SetAsInteger(101);
    form->Mcxmvobs->SetText("TAXA DO CARTORIO");
    // An empty result means the save raised no dialog.
    EXPECT_EQ(grava(), "");
    const int codigo = campo("cxmvcod")->AsInteger();
    EXPECT_GT(codigo, 0);
    // 12.345 is stored as 12.34, since half to even rounds toward the even 4. The type is D for
    // expense account 2, even though C was typed. The status is B, the reconcile date is the
    // server day, and the partner and the employee are both 101.
    EXPECT_EQ(noBanco(QStringLiteral("select cxmvempparcod || ' ' || cxmvtipo || ' ' || cxmvv || ' ' || cxmvsta || ' ' "
                                     "|| cxmvcxcod || ' ' || cxmv_d_conc || ' ' || cxmvparcod || ' ' || cxmvfunparcod "
                                     "|| ' ' || cxmvobs from cxmv where cxmvcod = %1")
                          .arg(codigo)),
              "10 D 12.34 B 1 2026-03-12 101 101 TAXA DO CARTORIO");
    EXPECT_EQ(historico(codigo), "B:Lancamento no Caixa:101:true");
    // The code is zero-padded to five digits, so a code of 42 shows as " Código => 00042".
    EXPECT_EQ(form->PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(codigo, 5, 10, QLatin1Char('0')));
    EXPECT_TRUE(form->EditContaDes->Text().endsWith("   (Despesa - Debito)")) << form->EditContaDes->Text().toStdString();

    // Saved again with the remark untouched: a second history row, the
    // remark not written again (another workstation's change stays).
    tdb.exec(QStringLiteral("update cxmv set cxmvobs = 'OUTRA ESTACAO' where cxmvcod = %1").arg(codigo));
    // No dialog appears and the query goes into edit.
    EXPECT_EQ(altera(), "");
    EXPECT_EQ(form->QueryCxMv.State(), dsEdit);
    // The partner of a correction is kept.
    EXPECT_TRUE(form->DBEditParCod->ReadOnly());
    campo("cxmvv")->SetAsString("15");
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(noBanco(QStringLiteral("select cxmvv || ' ' || cxmvobs from cxmv where cxmvcod = %1").arg(codigo)),
              "15 OUTRA ESTACAO");
    EXPECT_EQ(historico(codigo), "B:Lancamento no Caixa:101:true B:Lancamento no Caixa:101:true");

    // A revenue account receives.
    form->tbNovo->Click();
    campo("cxmvtcxmvcod")->SetAsInteger(tipo("BR"));
    campo("cxmvv")->SetAsString("5");
    campo("cxmv_cc_id")->SetAsInteger(7);
    campo("cxmv_conta_id")->SetAsInteger(1);
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(noBanco(QStringLiteral("select cxmvtipo || coalesce(cxmvobs, '-') from cxmv where cxmvcod = %1")
                          .arg(campo("cxmvcod")->AsInteger())),
              "C-");
}

// The amount typed with the numeric keypad: its point is the decimal comma,
// and the movement stores what was typed.
TEST_F(TelaLancamento, AnAmountTypedWithTheKeypadsPointIsStoredAsTyped)
{
    form->tbNovo->Click();
    campo("cxmvtcxmvcod")->SetAsInteger(tipo("BP"));
    campo("cxmv_cc_id")->SetAsInteger(7);
    campo("cxmv_conta_id")->SetAsInteger(2);
    campo("cxmvparcod")->SetAsInteger(101);
    form->DBEditValor->SetFocus();
    // Lets the focus change take effect before the keys are sent to the amount field.
    QCoreApplication::processEvents();
    form->DBEditValor->selectAll();
    kv::test::type("17");
    // A keypad period arrives with KeypadModifier and shows as the decimal comma, so the field
    // reads "17,5" and 17.50 is stored.
    kv::test::key(Qt::Key_Period, Qt::KeypadModifier, ".");
    kv::test::type("5");
    EXPECT_EQ(form->DBEditValor->Text(), "17,5");
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(noBanco(QStringLiteral("select cxmvv::numeric(12,2) from cxmv where cxmvcod = %1").arg(campo("cxmvcod")->AsInteger())),
              "17.50");
}

TEST_F(TelaLancamento, AnAlterationIsRefusedInTheScreensOrder)
{
    Movimento(600, 1, "TR", 4, "50", "2026-03-11");           // transfer, not linked
    Movimento(601, 1, "BR", 1, "50", "2026-03-10");           // on the last closing day
    Movimento(602, 1, "BR", 1, "50", "2026-03-11", 10, 77);   // a receivable's
    Movimento(603, 1, "BR", 1, "50", "2026-03-11");           // reconciled
    Movimento(604, 1, "BR", 1, "50", "2026-03-11");           // free
    Movimento(605, 1, "BR", 1, "80", "2026-03-11");           // a group's payment
    Movimento(606, 1, "BR", 1, "80", "2026-03-11");           // a reversed group's payment
    Movimento(607, 1, "EL", 4, "80", "2026-03-11");           // what gave 606 back
    // Movement 603 gets a reconcile date. Documents 78 and 79 point at movement 605, while
    // document 77 points at none. Movement 607 is recorded as the reversal of 606.
    tdb.exec("update cxmv set cxmvcheckdt = now() where cxmvcod = 603;"
             "insert into doc (docempparcod, doccod, doctipo, docsta, docv, doccxmvcod) values "
             "(10, 77, 'CRC', 'BA', 50, null), (10, 78, 'CRC', 'BA', 40, 605), (10, 79, 'CRC', 'BA', 40, 605);"
             "update cxmv set cxmv_estorno_cxmvcod = 606 where cxmvcod = 607");
    // Each case expects only the first refusal the screen raises for that movement. Movement 604,
    // with no restriction, is the one that reaches edit.
    const struct {
        int movimento;
        const char *mensagem;
    } casos[] = {
        {600, "Não é possível alterar movimentos de transferência entre caixas"},
        {601, "Data de Conciliação não permitida. Caixa fechado."},
        {602, "Não será permitido alterar o caixa do movimento pois o mesmo pertence a um lançamento de contas "
              "pagar/receber.\nSe necessário faça o estorno de baixa"},
        {603, "Não é possível alterar movimentos que já foram conciliados!\nSe necessário faça o estorno da conciliação."},
        {605, "Não será permitido alterar o caixa do movimento pois o mesmo pertence a um lançamento de contas "
              "pagar/receber.\nSe necessário faça o estorno de baixa"},
        {606, "Não será permitido alterar o caixa do movimento pois o mesmo pertence a um lançamento de contas "
              "pagar/receber.\nSe necessário faça o estorno de baixa"},
        {604, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.movimento);
        form->AbreMovimento(c.movimento, 10);
        EXPECT_EQ(altera(), QString::fromUtf8(c.mensagem));
        // A refusal leaves the query browsing and an accepted alteration puts it in edit. An empty
        // message selects dsEdit.
        EXPECT_EQ(form->QueryCxMv.State(), *c.mensagem ? dsBrowse : dsEdit);
        // Without the special right the register stays as it is.
        EXPECT_TRUE(form->DBEditCxCod->ReadOnly());
        // Cancels the edit so that the next movement opens from a browsing query.
        if (form->QueryCxMv.State() == dsEdit)
            form->QueryCxMv.Cancel();
    }
}

TEST_F(TelaLancamento, TheLastClosingDayCannotBeSavedOrReversedTheNextDayCan)
{
    Movimento(610, 1, "BR", 1, "50", "2026-03-11");
    // Gives the movement cost centre 7, as new movements get above.
    tdb.exec("update cxmv set cxmv_cc_id = 7");
    form->AbreMovimento(610, 10);
    EXPECT_EQ(form->Dtconc->Date(), QDate(2026, 3, 11));
    EXPECT_EQ(altera(), "");
    // 10/03 is register 1's last closing day, so a reconcile date on it is refused and the stored
    // date stays 11/03. The next day, 12/03, saves.
    form->Dtconc->SetDate(QDate(2026, 3, 10));
    EXPECT_EQ(grava(), "Data de Conciliação não permitida. Caixa fechado.");
    // The left join yields one row per history row, and still one row when there are none.
    EXPECT_EQ(noBanco("select cxmv_d_conc || ' ' || count(*) from cxmv left join cxmvs on cxmvscxmvcod = cxmvcod "
                      "where cxmvcod = 610 group by cxmv_d_conc"),
              "2026-03-11 1");
    form->Dtconc->SetDate(QDate(2026, 3, 12));
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(noBanco("select cxmv_d_conc from cxmv where cxmvcod = 610"), "2026-03-12");

    // A movement of the last closing day offers no reversal dialog.
    Movimento(611, 1, "BR", 1, "50", "2026-03-10");
    form->AbreMovimento(611, 10);
    kv::ModalScript script;
    script.press("&OK");
    form->tbExcluir->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Data de Conciliação não permitida. Caixa fechado.");
    // The status stays B: the refusal came before any reversal dialog.
    EXPECT_EQ(noBanco("select cxmvsta from cxmv where cxmvcod = 611"), "B");
}

TEST_F(TelaLancamento, ACorrectionOffersOnlyAccountsOfTheMovementsDirection)
{
    Movimento(620, 1, "BR", 1, "50", "2026-03-11");  // revenue: money in
    Movimento(621, 1, "BP", 2, "50", "2026-03-11");  // expense: money out
    tdb.exec("update cxmv set cxmv_cc_id = 7");
    // Revenue movement 620 accepts account 3 and refuses account 2. Expense movement 621 accepts
    // account 4 and refuses account 1. A refused account is rejected as if the code did not exist.
    const struct {
        int movimento;
        int conta;
        const char *aviso;
    } casos[] = {
        {620, 3, ""},  // a credit movement account keeps it in
        {620, 2, "Código \"Conta\" inexistente!"},
        {621, 4, ""},
        {621, 1, "Código \"Conta\" inexistente!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.movimento) + " " + std::to_string(c.conta));
        form->AbreMovimento(c.movimento, 10);
        ASSERT_EQ(altera(), "");
        campo("cxmv_conta_id")->SetAsInteger(c.conta);
        // The account code field is focused before saving, as it would be after typing the code.
        form->DBEditContaCod->SetFocus();
        EXPECT_EQ(grava(), QString::fromUtf8(c.aviso));
        if (form->QueryCxMv.State() == dsEdit)
            form->QueryCxMv.Cancel();
    }
    // Only the accepted accounts are stored, and each movement keeps its direction, C or D.
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || ':' || cxmv_conta_id || cxmvtipo, ' ' order by cxmvcod) from cxmv "
                      "where cxmvcod in (620, 621)"),
              "620:3C 621:4D");
}

TEST_F(TelaLancamento, TheSpecialRightOpensTheRegisterOfAStoredMovement)
{
    Movimento(630, 1, "BR", 1, "50", "2026-03-11");
    tdb.exec("update cxmv set cxmv_cc_id = 7");
    // Grants the special right to user 101. The form is rebuilt so the new one sees the right.
    tdb.exec("insert into privesp (privespusucod, privespacao) values (101, 'PERMITIR_SELECIONAR_CAIXA_LANCCX')");
    abre();
    form->AbreMovimento(630, 10);
    ASSERT_EQ(altera(), "");
    EXPECT_FALSE(form->DBEditCxCod->ReadOnly());
    // With the right, both the register field and its search button become usable during an
    // alteration.
    EXPECT_TRUE(form->bbCx->isEnabled());
    // Moved to register 2, whose day 11/03 is closed: refused.
    campo("cxmvcxcod")->SetAsInteger(2);
    EXPECT_EQ(grava(), "Data de Conciliação não permitida. Caixa fechado.");
    // 21/03 is after register 2's closing on 20/03, so the save goes through and stores both the
    // new register and the new date.
    form->Dtconc->SetDate(QDate(2026, 3, 21));
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(noBanco("select cxmvcxcod || ' ' || cxmv_d_conc from cxmv where cxmvcod = 630"), "2 2026-03-21");
}

TEST_F(TelaLancamento, TheReversalGoesThroughTheDeletionReasonDialog)
{
    kv::RegistraTelasFinanceiro();
    // Two transfers, each linked to the other: 640 on register 1 and 641 on register 2.
    Movimento(640, 1, "TR", 4, "50", "2026-03-11", 10, 641);
    Movimento(641, 2, "TR", 3, "50", "2026-03-21", 10, 640);
    form->AbreMovimento(640, 10);
    // A linked transfer asks first; No leaves both.
    {
        kv::ModalScript script;
        script.press("&Não");
        form->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(corpo(script.shown()[0]).startsWith("Este movimento é referente a uma transferência entre caixas."));
    }
    {
        kv::ModalScript script;
        script.press("&Sim");
        // The deletion-reason dialog gets reason 3 from the fixture and a text. ToolButton5
        // confirms it, and the final OK answers the completion message.
        script.with<TFormExc>([](TFormExc &d) {
            d.EditMot->SetText("3");
            d.Memo1->SetText("LANCADO NO CAIXA ERRADO");
            d.ToolButton5->Click();
        });
        script.press("&OK");
        form->tbExcluir->Click();
        EXPECT_EQ(corpo(script.last()), "Exclusão efetuada.");
    }
    // Both sides of the transfer end with status X and reason 3, although the reversal was started
    // from 640 only.
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || cxmvsta || cxmvtmecod, ' ' order by cxmvcod) from cxmv"),
              "640X3 641X3");
    // The screen shows the movement reversed.
    EXPECT_EQ(campo("cxmvcod")->AsInteger(), 640);
    EXPECT_EQ(campo("cxmvsta")->AsString(), "X");
    // Undoes the screen registration made at the start of the test, so later tests run without it.
    kv::RetiraExclusao(QStringLiteral("formlanccx"));
    kv::LimpaRegistroTelas();
}

} // namespace
