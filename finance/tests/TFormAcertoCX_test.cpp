// The settlement of a cash register: its summary, the cash moved as a
// transfer pair less what stays in the drawer, documents handed over, the
// shortage voucher, the refusals, one transaction for all, and two
// workstations settling one register at once.

#include "finance/cash/TFormAcertoCX.h"

#include "core/ValidarCampo.h"
#include "finance/cash/AcertoCaixa.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/LockWait.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

struct TelaAcerto : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFormAcertoCX> form;

    // Each fixture starts from the same data: register 4 and its transfer accounts, three
    // collection types, one movement on register 1, a fixed server clock, and a form dated 12/03.
    // The clock is fixed before the form is built, so every timestamp the form writes is 17:00.
    TelaAcerto()
    {
        // Register 4 of company 10, never closed, receives the settlements.
        tdb.exec(R"(insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta) values (10, 4, 'COFRE', 'CAIXA', 'A');
                    insert into conf (confempparcod, confcontacredtransfcx, confcontadebtransfcx) values (10, 3, 4);
                    insert into tc (tccod, tcdes, tctdoc, tclancx) values (2, 'CHEQUE', 'CH', 'N'),
                      (5, 'FALTA DE CAIXA', 'VL', 'N'), (6, 'CARTAO', 'POSC', 'S');
                    update confconta set confconta_tc_falta = 5;
                    insert into par (parcod, pardes, parfan) values (300, 'CLIENTE UM', 'UM');)");
        // Movement 700 exists before any settlement. Later queries drop it with `cxmvcod <> 700`,
        // so they count only what the settlement writes.
        Movimento(700, 1, "BR", 1, "300", "2026-03-12");
        // Fixing the server clock is why the written `cxmvdlanc` and `docdonodt` compare equal to
        // 2026-03-12 17:00 further down.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-12 17:00:00-03"));
        form = std::make_unique<TFormAcertoCX>();
        kv::test::showActive(form.get());
        // Both dates are 12/03. A document launched on 13/03 is then after the day, and the
        // refusal cases move only DtConc back to 10/03.
        form->DtFech->SetDate(QDate(2026, 3, 12));
        form->DtConc->SetDate(QDate(2026, 3, 12));
    }
    // Inserts one CRC document of company 10 held by register `caixa`, numbered "N" plus its code.
    // By default it was launched 11/03 at 09:00 with status LA on register 1.
    void documento(int codigo, int cobranca, const char *valor, const char *lancado = "2026-03-11 09:00",
                   const char *status = "LA", int caixa = 1) const
    {
        // The placeholders are filled in call order. `codigo` fills %1 and `cobranca` fills %2.
        // The three strings fill %3, %4 and %5 as value, launch date and status. `caixa` fills %6
        // as the holder register.
        tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, docdlan, doctccod, docv, "
                                "docfunparcod, docdonocxcod, docdonousuparcod, docdevparcod, docnum) values (10, %1, "
                                "'CRC', '%5', '%4', %2, %3, 101, %6, 101, 300, 'N%1')")
                     .arg(codigo)
                     .arg(cobranca)
                     .arg(QLatin1String(valor), QLatin1String(lancado), QLatin1String(status))
                     .arg(caixa));
    }
    // Loads register 1's summary: "type:value:count" per row.
    QString carrega(const char *origem = "1")
    {
        form->EditCXOrig->SetText(QString::fromLatin1(origem));
        // Clicking New loads the summary of the origin register typed just above into QueryCob,
        // and the loop reads it back row by row.
        form->tbNovo->Click();
        QStringList linhas;
        TQuery &q = form->QueryCob;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName("tcdes")->AsString() + ":" + q.FieldByName("docv")->DisplayText() + ":"
                          + q.FieldByName("qtdoc")->AsString();
        // The cursor goes back to the first row, which the first test edits directly to set
        // `vlgaveta`.
        q.First();
        return linhas.join(" | ");
    }
    bool vaiPara(const char *cobranca)
    {
        // Locate moves QueryCob onto the named summary row. The documents query and the
        // double-click exclusion both act on whatever row is current.
        return form->QueryCob.Locate("tcdes", QString::fromLatin1(cobranca));
    }
    // Acertar to `destino`, answering the dialogs in order; their bodies.
    QStringList acerta(const char *destino, std::initializer_list<const char *> respostas)
    {
        form->EditCXDest->SetText(QString::fromLatin1(destino));
        // `respondendo` answers each dialog with the next named button while Save runs. It returns
        // the dialog bodies in the order they appeared.
        return respondendo(respostas, [&] { form->tbGravar->Click(); });
    }
    QString transferencias() const
    {
        // The rows are ordered by type descending, so the debit comes before the credit. The
        // coalesce makes the result an empty string when no transfer exists.
        return noBanco("select coalesce(string_agg(cxmvcxcod || cxmvtipo || ':' || cxmvv || ':' || cxmv_conta_id || ':' "
                       "|| cxmvtccod || ':' || cxmv_d_conc || ':' || cxmvobs || ':' || coalesce(cxmvnumdoc, '') || "
                       "coalesce(cxmvdoccod, 0), ' | ' order by cxmvtipo desc), '') from cxmv join tcxmv on tcxmvcod "
                       "= cxmvtcxmvcod where tcxmvsigla = 'TR'");
    }
    QString documentos() const
    {
        // Lists every document as code:type:holder register, ordered by code.
        return noBanco("select string_agg(doccod || ':' || doctipo || ':' || docdonocxcod, ' ' order by doccod) from "
                       "doc");
    }
};

TEST_F(TelaAcerto, ARegisterWithOnlyCashMovesAllButTheDrawer)
{
    // Before any load the caption reads "TOTAL: 0,00". Loading rewrites it in the "Total: ..."
    // form.
    EXPECT_EQ(form->PanelTotal->Caption(), "TOTAL: 0,00");
    EXPECT_EQ(carrega(), "DINHEIRO (SALDO EM CAIXA):300,00:1");
    // Loading enters settling mode and locks the origin register, so the origin cannot change
    // under a loaded summary.
    EXPECT_TRUE(form->Acertando());
    EXPECT_FALSE(form->EditCXOrig->isEnabled());
    EXPECT_EQ(form->PanelTotal->Caption(), "Total: 300,00");
    // The drawer keeps 50,00.
    form->QueryCob.Edit();
    form->QueryCob.FieldByName("vlgaveta")->SetAsInteger(50);
    form->QueryCob.Post();
    // The net amount is the balance less the drawer: 300,00 − 50,00 = 250,00. That is the value
    // both transfer halves carry below.
    EXPECT_EQ(form->QueryCob.FieldByName("vlliq")->DisplayText(), "250,00");
    // With no shortage group only the confirmation appears.
    EXPECT_EQ(acerta("4", {"&Sim"}), QStringList{"Tem certeza que deseja acertar caixa?"});
    EXPECT_FALSE(form->Acertando());
    // The origin debit uses `confcontadebtransfcx` (4) and the destination credit uses
    // `confcontacredtransfcx` (3), both from the fixture's conf row. Both are dated at the
    // reconciliation date.
    EXPECT_EQ(transferencias(), "1D:250:4:0:2026-03-12:ACERTO-Deb.Transf-Cx.Dest:4:0 | "
                                "4C:250:3:0:2026-03-12:ACERTO-Cred.Transf-Cx.Orig:1:0");
    // Each through the movement module: its user and open history row.
    EXPECT_EQ(noBanco("select string_agg(cxmvfunparcod || ':' || (cxmvdlanc = '2026-03-12 17:00') || ':' || "
                      "cxmvscxmvsta || (cxmvsdhf is null), ' ') from cxmv join cxmvs on cxmvscxmvcod = cxmvcod where "
                      "cxmvcod <> 700"),
              "101:true:Btrue 101:true:Btrue");
    // The two halves name each other: reversing one takes the other.
    EXPECT_EQ(noBanco("select count(*) from cxmv a join cxmv b on b.cxmvcod = a.cxmv_transf_cxmvcod and "
                      "b.cxmv_transf_cxmvcod = a.cxmvcod where a.cxmvcod <> 700"),
              "2");
    // What stayed in the drawer is the register's balance now; a register
    // with no balance shows no cash row.
    EXPECT_EQ(carrega(), "DINHEIRO (SALDO EM CAIXA):50,00:1");
    {
        // Esc gives the settlement up, back to choosing the register.
        kv::ModalScript script;
        script.press("&Sim");
        quint16 esc = VK_ESCAPE;
        // Pressing Escape while settling asks for confirmation. The script answers Sim, which
        // drops the loaded summary.
        form->OnKeyDown(form.get(), esc, {});
        EXPECT_EQ(corpo(script.last()), "Deseja realmente desistir da operação?");
    }
    EXPECT_FALSE(form->Acertando());
    EXPECT_EQ(form->EditCXOrig->Text(), "");
    // Register 3 has nothing to summarise, so the load yields no rows at all.
    EXPECT_EQ(carrega("3"), "");
}

TEST_F(TelaAcerto, DocumentGroupsChangeHolderTheShortageBecomesAVoucher)
{
    documento(801, 2, "100");
    documento(802, 2, "50");
    documento(803, 5, "20");
    documento(804, 6, "30");
    documento(805, 2, "70", "2026-03-12 09:00", "BA");   // written off
    documento(806, 2, "60", "2026-03-13 09:00");          // after the day
    // The cheque row sums 801 and 802: 100 + 50 = 150,00 over 2 documents. Document 805 is left
    // out as written off, and 806 because it was launched after the closing date.
    EXPECT_EQ(carrega(), "DINHEIRO (SALDO EM CAIXA):300,00:1 | CARTAO:30,00:1 | CHEQUE:150,00:2 | FALTA DE CAIXA:20,00:1");
    // The documents of the summary row shown.
    ASSERT_TRUE(vaiPara("CHEQUE"));
    EXPECT_EQ(form->QueryDoc.RecordCount(), 2);
    // The card group and the cash stay where they are.
    for (const char *cobranca : {"CARTAO", "DINHEIRO (SALDO EM CAIXA)"}) {
        ASSERT_TRUE(vaiPara(cobranca));
        // A double-click removes the current row's group from the settlement. That leaves 150
        // cheques + 20 shortage = 170,00 of the original 500,00.
        form->DBGridDoc->OnDblClick(form->DBGridDoc);
    }
    EXPECT_EQ(form->PanelTotal->Caption(), "Total: 170,00");
    // The shortage group adds a second dialog announcing a voucher for its value, 20,00, which is
    // answered with OK.
    EXPECT_EQ(acerta("4", {"&Sim", "&OK"}),
              (QStringList{"Tem certeza que deseja acertar caixa?",
                           "Sera lançado um vale para o funcionário \nANA no valor de R$20,00"}));
    // The cheques change holder to register 4. The shortage document 803 becomes type CRV there.
    // The excluded card document and the two documents outside the summary stay on register 1.
    EXPECT_EQ(documentos(), "801:CRC:4 802:CRC:4 803:CRV:4 804:CRC:1 805:CRC:1 806:CRC:1");
    EXPECT_EQ(noBanco("select string_agg(docdonousuparcod || ':' || docdonodt, ' ') from doc where docdonocxcod = 4"),
              "101:2026-03-12 17:00:00 101:2026-03-12 17:00:00 101:2026-03-12 17:00:00");
    // With the cash row excluded, no transfer pair is written.
    EXPECT_EQ(transferencias(), "");
}

TEST_F(TelaAcerto, AnUnconfiguredShortageTypeNeverMatchesTheCashRow)
{
    tdb.exec("update confconta set confconta_tc_falta = null");
    // Once no shortage type is configured, a document with collection type 0 joins no group. The
    // cash row stays at 300,00, and all 300 moves as the debit prefix shows.
    documento(810, 0, "15");  // a document without a collection type
    EXPECT_EQ(carrega(), "DINHEIRO (SALDO EM CAIXA):300,00:1");
    EXPECT_EQ(acerta("4", {"&Sim"}), QStringList{"Tem certeza que deseja acertar caixa?"});
    EXPECT_EQ(documentos(), "810:CRC:1");
    EXPECT_TRUE(transferencias().startsWith("1D:300:"));
}

TEST_F(TelaAcerto, EachRefusalLeavesEverythingAsItWas)
{
    // Each case prepares the database, sets the reconciliation date and tries to settle to
    // `destino`. The refusal must come as the second dialog body.
    const struct {
        const char *preparo;
        const char *destino;
        QDate conciliacao;
        const char *mensagem;
    } casos[] = {
        {"", "", QDate(2026, 3, 12), "Selecione o caixa para transferência."},
        {"", "1", QDate(2026, 3, 12), "Os caixas devem ser diferentes."},
        {"update tcxmv set tcxmvsigla = 'XX' where tcxmvsigla = 'TR'", "4", QDate(2026, 3, 12),
         "Não foi possível encontrar um Tipo de Movimentação de Crédito para transferência."},
        {"update conf set confcontacredtransfcx = null", "4", QDate(2026, 3, 12),
         "Não foi possível encontrar um Conta de Crédito para transferência. Informar no conf."},
        {"update conf set confcontadebtransfcx = 0", "4", QDate(2026, 3, 12),
         "Não foi possível encontrar um Conta de Débito para transferência. Informar no conf."},
        {"", "4", QDate(2026, 3, 10), "Data de Lançamento não permitida. Caixa de envio fechado."},
        {"", "2", QDate(2026, 3, 12), "Data de Lançamento não permitida. Caixa de destino fechado."},
    };
    documento(820, 2, "100");
    carrega();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        if (*c.preparo)
            tdb.exec(QString::fromLatin1(c.preparo));
        form->DtConc->SetDate(c.conciliacao);
        // value(1) yields an empty string when only one dialog appeared. A missing refusal then
        // fails the comparison instead of indexing past the list.
        EXPECT_EQ(acerta(c.destino, {"&Sim", "&OK"}).value(1), QString::fromUtf8(c.mensagem));
        // The configuration is restored after every case, so each case sees only its own
        // preparation and none from the case before.
        tdb.exec("update tcxmv set tcxmvsigla = 'TR' where tcxmvsigla = 'XX'; update conf set confcontacredtransfcx = "
                 "3, confcontadebtransfcx = 4");
        // A refusal keeps the summary loaded, writes no transfer and leaves document 820 on
        // register 1.
        EXPECT_TRUE(form->Acertando());
        EXPECT_EQ(transferencias(), "");
        EXPECT_EQ(documentos(), "820:CRC:1");
    }
    // The drawer keeps no more than the register holds, and no less than 0.
    vaiPara("DINHEIRO (SALDO EM CAIXA)");
    const struct {
        const char *gaveta, *mensagem;
    } gavetas[] = {
        {"-1", "O valor deixado na gaveta deve ser maior ou igual a zero."},
        {"300.01", "O valor deixado na gaveta deve ser menor ou igual que o valor que está na gaveta."},
    };
    for (const auto &g : gavetas) {
        SCOPED_TRACE(g.gaveta);
        form->QueryCob.Edit();
        // The upper case is one cent over the 300,00 the register holds.
        form->QueryCob.FieldByName("vlgaveta")->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(g.gaveta)));
        try {
            // Post must throw the dataset exception carrying the message. Reaching the next line
            // means the limit was not enforced.
            form->QueryCob.Post();
            ADD_FAILURE() << "posted";
        } catch (const TExcecaoDataSet &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(g.mensagem));
        }
        // Cancel drops the rejected edit, so the next case starts from an unedited row.
        form->QueryCob.Cancel();
    }
}

TEST_F(TelaAcerto, AFailureOnTheLastMovementLeavesNothingOfTheSettlement)
{
    documento(830, 5, "20");
    // The trigger lets debits in but raises on any credit insert. The settlement therefore fails
    // partway through, after other writes of the same attempt.
    tdb.exec("create function falha_credito() returns trigger language plpgsql as $$ begin "
             "if new.cxmvtipo = 'C' then raise exception 'falha no disco'; end if; return new; end $$;"
             "create trigger falha_credito before insert on cxmv for each row execute function falha_credito()");
    carrega();
    // The three answers cover the confirmation, the shortage voucher notice and the error dialog,
    // which carries the trigger's text.
    const QStringList mensagens = acerta("4", {"&Sim", "&OK", "&OK"});
    ASSERT_EQ(mensagens.size(), 3);
    EXPECT_TRUE(mensagens[2].contains("falha no disco")) << mensagens[2].toStdString();
    EXPECT_EQ(documentos(), "830:CRC:1");
    EXPECT_EQ(transferencias(), "");
    // The history table still holds one row, so none of the settlement's history rows survived the
    // failure. Document 830 keeps its holder and type as well.
    EXPECT_EQ(noBanco("select count(*) from cxmvs"), "1");
    // The form stays in settling mode, so the same summary can be saved again.
    EXPECT_TRUE(form->Acertando());
}

TEST_F(TelaAcerto, TwoWorkstationsSettlingOneRegisterMoveItsCashOnce)
{
    // The settlement is built by hand with the values a loaded summary would carry: register 1 to
    // 4 on 12/03, and one cash group of 300 that posts to the cash register.
    kv::Acerto acerto;
    acerto.origem = 1;
    acerto.destino = 4;
    acerto.data = QDate(2026, 3, 12);
    acerto.conciliacao = QDate(2026, 3, 12);
    kv::GrupoAcerto caixa;
    caixa.tipo = "CX";
    caixa.lancaCaixa = true;
    caixa.valor = kv::Decimal(300);
    acerto.grupos << caixa;
    const int dono = 0;
    // Workstation B settles in its open transaction; A meanwhile, from the
    // same summary, waits for B's lock and then finds the balance moved.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // Pointing `vuzov` and the transaction control at workstation B makes the first AcertaCaixa
    // write inside B's open, uncommitted transaction. Both are pointed back before A runs.
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    kv::AcertaCaixa(&dono, acerto, QDateTime(QDate(2026, 3, 12), QTime(17, 0)));
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);
    // B commits only after the helper returns, which is timed so A's call is already blocked on
    // B's lock. A then resumes against the committed balance.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    QString mensagem;
    try {
        kv::AcertaCaixa(&dono, acerto, QDateTime(QDate(2026, 3, 12), QTime(17, 0)));
    } catch (const Exception &e) {
        mensagem = e.Message();
    }
    terminaB.join();
    // Workstation A refuses because the register's values changed since its summary.
    EXPECT_EQ(mensagem, "Os valores do caixa mudaram desde que o resumo foi carregado. Carregue-o novamente.");
    // Only B's debit and credit exist, so the cash was moved once.
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcod <> 700"), "2");
}

} // namespace
