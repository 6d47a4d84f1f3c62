// The anticipation reversal screen: the marked advance with the amount of
// its row, the configuration it needs, the status the history gives back,
// the reconciliation date "Mesma da Antecipação" takes, a batch written
// whole or not at all, and two workstations reversing one advance.

#include "finance/RegistroFinanceiro.h"
#include "finance/receivables/TDMDoc.h"
#include "finance/receivables/TFormEstAnt.h"
#include "finance/tests/ApoioReceber.h"
#include "core/TDataModuleBase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Document 903 of 80,00 advanced on register 2 by movement 805, reconciled
// 25/03/2026; its history holds 'LA' then 'AN'.
struct TelaEstornoAntecipacao : ::testing::Test, kv::test::BancoReceber {
    TelaEstornoAntecipacao()
    {
        Documento(903, "AN", 1, "80");
        tdb.exec("update docs set docsdocsta = 'LA' where docsdoccod = 903;"
                 "insert into docs values (10, 903, 'AN', '2026-03-25 10:00', 101);"
                 "select setval('seq_cxmv', 809)");
        Movimento(805, 2, "AR", 1, "80", "2026-03-25", 10, 903);
        kv::RegistraTelasFinanceiro();
        kv::MostraTela(QStringLiteral("TFormEstAnt"), QStringLiteral("RECEBER"));
    }
    ~TelaEstornoAntecipacao() override
    {
        delete FormEstAnt;
        kv::LimpaRegistroTelas();
    }
    // Marks 903 with the amount given and presses Estornar answering Yes.
    QStringList Estorna(const char *valor)
    {
        FormEstAnt->CheckQData->SetChecked(true);
        FormEstAnt->Selecionar();
        TQuery &q = FormEstAnt->QueryDoc;
        EXPECT_EQ(q.RecordCount(), 1);
        q.Edit();
        q.FieldByName(QStringLiteral("valor_pag"))->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(valor)));
        q.Post();
        FormEstAnt->MarcarLinha();
        return respondendo({"&Sim", "&OK"}, [] { FormEstAnt->tbGravarClick(); });
    }
    // Lists every advance and marks the documents given, at their full amount.
    void Marca(std::initializer_list<int> documentos)
    {
        FormEstAnt->CheckQData->SetChecked(true);
        FormEstAnt->Selecionar();
        for (int d : documentos) {
            ASSERT_TRUE(FormEstAnt->QueryDoc.Locate(QStringLiteral("doccod"), d)) << d;
            FormEstAnt->MarcarLinha();
        }
    }
    // The reversal debits: "type register amount account reconciliation-day".
    QString Debitos() const
    {
        return noBanco("select string_agg(concat_ws(' ', cxmvtipo, cxmvcxcod, round(cxmvv, 2), cxmv_conta_id, "
                       "cxmv_d_conc::date), ', ' order by cxmvcod) from cxmv where cxmvcod > 809");
    }
    // Statuses, history rows and movements of every document.
    QString Tudo() const
    {
        return noBanco("select concat_ws('|', (select string_agg(doccod || docsta, ' ' order by doccod) from doc), "
                       "(select count(*) from docs), (select count(*) from cxmv))");
    }
};

TEST_F(TelaEstornoAntecipacao, WithoutTheReversalAccountNothingIsWritten)
{
    ASSERT_NE(FormEstAnt, nullptr);
    tdb.exec("update conf set confcontaestornoantecip = null where confempparcod = 10");
    EXPECT_EQ(Estorna("50"), (QStringList{"Deseja realmente efetuar o estorno de antecipação dos documentos marcados?",
                                          "É necessário configurar a conta de Estorno de Antecipação."}));
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 903"), "AN");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcod > 809"), "0");
}

TEST_F(TelaEstornoAntecipacao, APartialAmountIsDebitedOnTheAnticipationsRegister)
{
    tdb.exec("update conf set confcontaestornoantecip = 4 where confempparcod = 10");
    Estorna("50");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 903"), "LA");
    EXPECT_EQ(noBanco("select concat_ws(' ', cxmvtipo, cxmvcxcod, round(cxmvv, 2), cxmv_conta_id, cxmv_d_conc::date) "
                      "from cxmv where cxmvcod > 809"),
              "D 2 50.00 4 2026-03-25");
    EXPECT_EQ(FormEstAnt->QueryDoc.RecordCount(), 0);
}

// The document returns to the newest status of its history that is not an
// advance, a write-off, a deletion or blank; 'LA' when there is none.
TEST_F(TelaEstornoAntecipacao, TheHistoryGivesTheStatusTheDocumentReturnsTo)
{
    tdb.exec("update conf set confcontaestornoantecip = 4 where confempparcod = 10");
    const struct {
        const char *historico; // status rows before the advance, oldest first
        const char *volta;
    } casos[] = {
        {"LA", "LA"},
        {"BA", "LA"},     // only 'AN' and 'BA'
        {"LA,RE", "RE"},  // re-presented before it was advanced
        {"RE,EX,BA", "RE"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.historico);
        // Advanced again: the earlier reversal's debit goes, so the advance's
        // money is in the cash once more.
        tdb.exec("delete from docs where docsdoccod = 903; update doc set docsta = 'AN' where doccod = 903; "
                 "delete from cxmvs where cxmvscxmvcod > 809; delete from cxmv where cxmvcod > 809");
        int minuto = 0;
        for (const QString &st : QString::fromLatin1(c.historico).split(u','))
            tdb.exec(QStringLiteral("insert into docs values (10, 903, '%1', '2026-03-01 10:%2', 101)")
                         .arg(st)
                         .arg(++minuto, 2, 10, QLatin1Char('0')));
        tdb.exec("insert into docs values (10, 903, 'AN', '2026-03-25 10:00', 101)");
        Estorna("80");
        EXPECT_EQ(noBanco("select docsta from doc where doccod = 903"), c.volta);
        EXPECT_EQ(noBanco("select docsdocsta from docs where docsdoccod = 903 order by docsd desc limit 1"), c.volta);
        EXPECT_EQ(Debitos(), "D 2 80.00 4 2026-03-25");
    }
}

// "Mesma da Antecipação" dates the debit like the anticipation's movement and
// that day must be open on the anticipation's register; unticked, the chosen
// date is taken. An advance without a movement returns without any debit.
TEST_F(TelaEstornoAntecipacao, TheReconciliationDateFollowsTheAnticipationOrTheChosenDay)
{
    tdb.exec("update conf set confcontaestornoantecip = 4 where confempparcod = 10");
    const struct {
        bool mesma;
        const char *fechadoAte; // register 2's last closing
        const char *debito;
        const char *mensagem;
    } casos[] = {
        {true, "2026-03-20", "D 2 80.00 4 2026-03-25", nullptr},
        {false, "2026-03-20", "D 2 80.00 4 2026-03-28", nullptr},
        {true, "2026-03-26", nullptr, "Estorno para o documento: 903 não permitido. \nCaixa 2 - BANCO CENTRAL está "
                                      "fechado \nDt. p/ Estorno: 25/03/2026"},
        {false, "2026-03-26", "D 2 80.00 4 2026-03-28", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.fechadoAte + std::string(c.mesma ? " mesma" : " escolhida"));
        tdb.exec(QStringLiteral("delete from cxmv where cxmvcod > 809; update doc set docsta = 'AN' where doccod = "
                                "903; delete from cxf where cxfcxcod = 2; insert into cxf (cxfcxempparcod, cxfcxcod, "
                                "cxfdfech) values (10, 2, '%1')")
                     .arg(QLatin1String(c.fechadoAte)));
        FormEstAnt->CBCompetencia->SetChecked(c.mesma);
        FormEstAnt->DTPcompetencia->SetDateTime(QDateTime(QDate(2026, 3, 28), QTime(9, 30)));
        const QStringList ditos = Estorna("80");
        if (c.mensagem) {
            ASSERT_EQ(ditos.size(), 2);
            EXPECT_EQ(ditos[1], QString::fromUtf8(c.mensagem));
            EXPECT_EQ(noBanco("select docsta from doc where doccod = 903"), "AN");
            EXPECT_EQ(Debitos(), "");
        } else {
            EXPECT_EQ(noBanco("select docsta from doc where doccod = 903"), "LA");
            EXPECT_EQ(Debitos(), c.debito);
        }
    }

    // Without the anticipation's movement: back to 'LA', nothing posted.
    ReescreveHistorico("delete from cxmv where cxmvcod > 809; update doc set docsta = 'AN' where doccod = 903;"
             "update cxmv set cxmvsta = 'X' where cxmvcod = 805");
    FormEstAnt->CBCompetencia->SetChecked(true);
    Estorna("80");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 903"), "LA");
    EXPECT_EQ(Debitos(), "");
}

// Two advances marked, the second on a register closed on its anticipation's
// day: the first is not reversed either, and the user can reverse it alone.
TEST_F(TelaEstornoAntecipacao, AFailureOnTheSecondDocumentLeavesTheFirstAsItWas)
{
    tdb.exec("update conf set confcontaestornoantecip = 4 where confempparcod = 10");
    Documento(904, "AN", 1, "40");
    tdb.exec("update doc set docdvenc = '2026-04-30' where doccod = 904;"
             "insert into docs values (10, 904, 'AN', '2026-03-05 10:00', 101)");
    Movimento(806, 1, "AR", 1, "40", "2026-03-05", 10, 904);
    FormEstAnt->CBCompetencia->SetChecked(true);
    const QString antes = Tudo();
    Marca({903, 904});
    const QStringList ditos = respondendo({"&Sim", "&OK"}, [] { FormEstAnt->tbGravarClick(); });
    ASSERT_EQ(ditos.size(), 2);
    EXPECT_TRUE(ditos[1].startsWith(QStringLiteral("Estorno para o documento: 904 não permitido."))) << ditos[1].toStdString();
    EXPECT_EQ(Tudo(), antes);
    EXPECT_FALSE(FormEstAnt->QueryDoc.Filtered()) << "the list is whole again for a correction";

    Marca({903});
    respondendo({"&Sim"}, [] { FormEstAnt->tbGravarClick(); });
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc"), "903LA 904AN");
    EXPECT_EQ(Debitos(), "D 2 80.00 4 2026-03-25");
}

// The list: every company's advances, filtered by the block it shares with
// the custody reversal (the date kind included), with the days overdue to
// the payment or to today; the mark title marks all and totals them.
TEST_F(TelaEstornoAntecipacao, TheListFiltersByItsBlockAndCountsTheDaysOverdue)
{
    Documento(904, "AN", 3, "40");
    tdb.exec("update doc set docempparcod = 20, docdvenc = '2026-04-30', docnum = 'CARTAO 904', "
             "docdpag = '2026-05-03' where doccod = 904");
    FormEstAnt->CheckQData->SetChecked(true);
    // April by the date of that kind: two different ends, in order.
    static const auto abril = [](int tipo) {
        FormEstAnt->CheckQData->SetChecked(false);
        FormEstAnt->ComboData->SetItemIndex(tipo);
        FormEstAnt->DTPVenc1->SetDate(QDate(2026, 4, 1));
        FormEstAnt->DTPVenc2->SetDate(QDate(2026, 4, 30));
    };
    const auto lista = [] {
        FormEstAnt->Selecionar();
        QStringList r;
        TQuery &q = FormEstAnt->QueryDoc;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("doccod"))->AsString();
        return r.join(u',');
    };
    const struct {
        const char *nome;
        std::function<void()> filtra;
        const char *lista;
    } casos[] = {
        {"nenhum", [] {}, "903,904"},
        {"cobrança", [] { FormEstAnt->EditTCCod->SetText(QStringLiteral("3")); }, "904"},
        {"cliente", [] { FormEstAnt->EditDev->SetText(QStringLiteral("51")); }, ""},
        {"documento", [] { FormEstAnt->EditDoc->SetText(QStringLiteral("CARTAO")); }, "904"},
        {"nota fiscal", [] { FormEstAnt->EditNF->SetText(QStringLiteral("03")); }, "903"},
        {"valor", [] { FormEstAnt->EditValor->SetText(QStringLiteral("80,00")); }, "903"},
        {"vencimento em abril", [] { abril(1); }, "904"},
        {"pagamento em abril", [] { abril(2); }, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        c.filtra();
        EXPECT_EQ(lista(), c.lista);
        for (TEdit *e : {FormEstAnt->EditTCCod, FormEstAnt->EditDev, FormEstAnt->EditDoc, FormEstAnt->EditNF,
                         FormEstAnt->EditValor})
            e->SetText(QString());
        FormEstAnt->CheckQData->SetChecked(true);
    }
    ASSERT_EQ(lista(), "903,904");
    TQuery &q = FormEstAnt->QueryDoc;
    ASSERT_TRUE(q.Locate(QStringLiteral("doccod"), 904));
    EXPECT_EQ(q.FieldByName(QStringLiteral("dias_atraso"))->AsInteger(), 3) << "paid three days late";
    ASSERT_TRUE(q.Locate(QStringLiteral("doccod"), 903));
    EXPECT_EQ(q.FieldByName(QStringLiteral("dias_atraso"))->AsInteger(),
              QDate(2026, 3, 30).daysTo(QDate::currentDate()));
    FormEstAnt->DBGrid1->OnTitleClick(FormEstAnt->DBGrid1->Columns(0));
    EXPECT_EQ(FormEstAnt->StatusBar2->Panels(1)->Text(), "120,00");
    FormEstAnt->EditTCCod->SetText(QStringLiteral("x"));
    EXPECT_EQ(respondendo({"&OK"}, [] { FormEstAnt->Selecionar(); }).value(0).contains(QStringLiteral("Tipo de cobrança")),
              true);
}

struct EstornoAntecipacaoDuasEstacoes : TelaEstornoAntecipacao, kv::test::SegundaEstacao {
    EstornoAntecipacaoDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
};

// A lists 903; B reverses it and keeps its transaction open; A's reversal
// waits for B, then finds the advance reversed and posts nothing.
TEST_F(EstornoAntecipacaoDuasEstacoes, TwoWorkstationsReversingOneAdvancePostOneDebit)
{
    tdb.exec("update conf set confcontaestornoantecip = 4 where confempparcod = 10");
    Marca({903});
    emB([&] {
        QObject dono;
        auto *b = kv::CriaDataModule<TDMDoc>(&dono);
        b->EstornarAntecipacoes(Lote({{903, "80"}}).get(), true, QDateTime());
    });
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QStringList ditos = respondendo({"&Sim", "&OK"}, [] { FormEstAnt->tbGravarClick(); });
    terminaB.join();
    EXPECT_EQ(ditos, (QStringList{"Deseja realmente efetuar o estorno de antecipação dos documentos marcados?",
                                  "A antecipação do documento: NF903 já foi estornada."}));
    EXPECT_EQ(Debitos(), "D 2 80.00 4 2026-03-25");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 903"), "LA");
}

} // namespace
