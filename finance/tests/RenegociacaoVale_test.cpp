// The renegotiation of vouchers: totals compared as two-decimal texts, the
// new documents by collection type with their links, history and cash
// credit, the refusals, a failure mid-save, two workstations taking one
// voucher, and the screen that types the instalments.

#include "finance/receivables/RenegociacaoVale.h"
#include "finance/receivables/TFormRenDocVale.h"

#include "core/SqlHelpers.h"
#include "finance/tests/ApoioReceber.h"
#include "registers/RotinasCadastros.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/DigitacaoGrade.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// The workstation clock handed to the save. Its 789 milliseconds let the tests check that the
// history time comes from it.
const QDateTime EstacaoVale(QDate(2026, 4, 2), QTime(14, 5, 6, 789));

struct RenegociacaoVale : ::testing::Test, kv::test::BancoReceber {
    RenegociacaoVale()
    {
        // Collection types 20 to 23 are for vouchers. In the tests below, 21 writes off with a
        // cash credit, 22 creates cancelled, and 23 writes off without cash. Account 9 is found by
        // its description. 801 links to instalments 1 and 2 of title 1, and 802 to instalment 2 of
        // title 1 and instalment 1 of title 2.
        tdb.exec(R"(insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values
                      (20, 'VALE', 'VL', 'N', 'N', 'N', 'S'), (21, 'VALE PAGO', 'DH', 'S', 'S', 'N', 'S'),
                      (22, 'VALE CANCELADO', 'DH', 'N', 'N', 'S', 'S'), (23, 'VALE ABATIDO', 'DH', 'S', 'N', 'N', 'S');
                    insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo) values
                      (9, 'RETORNO DE VALE', '9.9', 1, 'E');
                    insert into cde values (10, 1, 1, 801), (10, 1, 2, 801), (10, 1, 2, 802), (10, 2, 1, 802);)");
        Documento(801, "LA", 20, "100", "CRV");
        Documento(802, "LA", 20, "50", "CRV");
    }
    // An open voucher with its value and discount. The last member is zero.
    static kv::ValeRenegociado Vale(int documento, const char *valor, const char *desconto = "0")
    {
        return {documento, QStringLiteral("LA"), Decimal::fromString(QString::fromLatin1(valor)),
                Decimal::fromString(QString::fromLatin1(desconto)), Decimal()};
    }
    // Every instalment is due 2026-05-10 with number R1, nosso número NN77 and debtor 50. Only
    // type, value and interest vary.
    static kv::ParcelaVale Parcela(int cobranca, const char *valor, const char *juros = "0")
    {
        kv::ParcelaVale p;
        p.Vencimento = QDate(2026, 5, 10);
        p.Cobranca = cobranca;
        p.Valor = Decimal::fromString(QString::fromLatin1(valor));
        p.Juros = Decimal::fromString(QString::fromLatin1(juros));
        p.Numero = QStringLiteral("R1");
        p.NossoNumero = QStringLiteral("NN77");
        p.Conta = 1;
        p.Carteira = 1;
        p.Devedor = 50;
        p.Competencia = QDate(2026, 4, 1);
        return p;
    }
    // The question asked, or the refusal; `sim` answers the question.
    static QString Renegocia(const kv::RenegociacaoVales &r, bool sim, QList<int> *novos = nullptr)
    {
        QString pergunta;
        // pergunta keeps the last question asked. With sim false the question is declined, which,
        // as the unchanged snapshot below shows, writes nothing.
        const QString recusa = Falha([&] {
            const QList<int> n = kv::RenegociaVales(
                r,
                [&pergunta, sim](const QString &p) {
                    pergunta = p;
                    return sim;
                },
                [] { return EstacaoVale; });
            // New codes are copied only when the save did not throw.
            if (novos)
                *novos = n;
        });
        return recusa.isEmpty() ? pergunta : recusa;
    }
    QString Tudo() const
    {
        // Voucher statuses from Situacao, then counts of history, links, movements and movement
        // history.
        return Situacao() + QLatin1Char('|')
               + noBanco("select count(*) || ' ' || (select count(*) from cde) || ' ' || (select count(*) from cxmv) "
                         "|| ' ' || (select count(*) from cxmvs) from docs");
    }
};

TEST_F(RenegociacaoVale, TotalsReadAlikeWithTwoDecimalsOrTheSaveIsRefused)
{
    struct Caso {
        std::vector<kv::ParcelaVale> parcelas;
        const char *resposta;
    };
    const QString pergunta = QStringLiteral("Número de documentos a renegociar: 2. Prosseguir renegociação?");
    const QString recusa = QStringLiteral("Soma total das parcelas não confere com a soma total dos documentos.");
    // Vouchers 100 (discount 10 counts as 110) and 50: 160.
    const Caso casos[] = {
        {{Parcela(2, "160")}, "pergunta"},
        {{Parcela(2, "100"), Parcela(2, "60.004")}, "pergunta"},
        {{Parcela(2, "100"), Parcela(2, "59.99")}, "recusa"},
        // Interest counts against the instalment: 165 − 5.
        {{Parcela(2, "165", "5")}, "pergunta"},
        {{Parcela(2, "165")}, "recusa"},
    };
    const QString antes = Tudo();
    for (const Caso &c : casos) {
        kv::RenegociacaoVales r{{Vale(801, "100", "10"), Vale(802, "50")}, c.parcelas, 2};
        // Accepted cases stop at the question, since it is answered no.
        EXPECT_EQ(Renegocia(r, false), QString::fromLatin1(c.resposta) == QLatin1String("pergunta") ? pergunta : recusa)
            << c.parcelas.size() << " " << c.parcelas[0].Valor.toString(2).toStdString();
    }
    // The other refusals, in their order.
    EXPECT_EQ(Renegocia({{Vale(801, "100")}, {Parcela(2, "100")}, 0}, true), "Informe o Caixa.");
    // Closes cash 2 for today, so posting on it is refused.
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 2, current_date)");
    EXPECT_EQ(Renegocia({{Vale(801, "100")}, {Parcela(2, "100")}, 2}, true),
              "Data de Lançamento não permitida. Caixa fechado.");
    // With no vouchers and with no instalments, each save is refused with its own message.
    EXPECT_EQ(Renegocia({{}, {Parcela(2, "100")}, 1}, true), "Selecione ao menos um documento.");
    EXPECT_EQ(Renegocia({{Vale(801, "100")}, {}, 1}, true), "Informe ao menos um documento.");
    // 90.00 "with interest" of -10.00 counts 100.00: a discount nobody sees.
    EXPECT_EQ(Renegocia({{Vale(801, "100")}, {Parcela(2, "90", "-10")}, 1}, true),
              "O valor de \"Juros\" não pode ser negativo.");
    // None of these refusals or declined questions wrote anything.
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(RenegociacaoVale, TheSaveWritesVouchersNewDocumentsLinksHistoryAndTheCashCredit)
{
    QList<int> novos;
    // An open slip (its "nosso número" dropped) and one paid into the cash.
    kv::RenegociacaoVales r{{Vale(801, "100"), Vale(802, "50")}, {Parcela(2, "90"), Parcela(21, "60")}, 1};
    // The question is asked once and answered yes.
    ASSERT_EQ(Renegocia(r, true, &novos), "Número de documentos a renegociar: 2. Prosseguir renegociação?");
    ASSERT_EQ(novos.size(), 2);
    const QString a = QString::number(novos[0]), b = QString::number(novos[1]);
    // Both vouchers end 'RN'.
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc where doccod in (801, 802)"),
              "801RN 802RN");
    // The type-2 instalment stays open with no write-off date. The type-21 one is written off
    // ('BA', docdbai set) and keeps NN77.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(' ', doctipo, docsta, docv::numeric(14, 2), docnn, "
                                     "docdvenco, docdbai is not null), ' | ' order by doccod) from doc where doccod "
                                     "in (%1, %2)")
                          .arg(a, b)),
              "CRV LA 90.00  2026-05-10 f | CRV BA 60.00 NN77 2026-05-10 t");
    // Two vouchers linked to three instalments, two new documents: six.
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from cde where cdedoccod in (%1, %2)").arg(a, b)), "6");
    // History: 'RN' per voucher, 'LA' then the status per new document, the
    // status date with the workstation's time of day.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(docsdoccod || docsdocsta, ' ' order by docsdoccod "
                                     "in (801, 802) desc, docsdoccod, ctid) from docs where docsdoccod in (801, 802, %1, %2) and docsd > "
                                     "'2026-03-02'")
                          .arg(a, b)),
              QStringLiteral("801RN 802RN %1LA %2LA %2BA").arg(a, b));
    // Every 'RN' history row has the one time of day, 14:05:06.789, taken from EstacaoVale.
    EXPECT_EQ(noBanco("select distinct to_char(docsd, 'HH24:MI:SS.MS') from docs where docsdocsta = 'RN'"),
              "14:05:06.789");
    // The credit of the one paid into the cash names it and is named by it.
    EXPECT_EQ(noBanco("select concat_ws(' ', cxmvcxcod, cxmvtipo, cxmvv::numeric(14, 2), cxmv_conta_id, cxmvdoccod, "
                      "trim(tcxmvsigla), cxmvsobs) from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod join cxmvs on "
                      "cxmvscxmvcod = cxmvcod"),
              QStringLiteral("1 C 60.00 9 %1 RN Movimento referente a Renegociacao de Titulo.").arg(b));
    // Document b points back at the only movement.
    EXPECT_EQ(noBanco(QStringLiteral("select doccxmvcod = (select cxmvcod from cxmv) from doc where doccod = %1").arg(b)),
              "t");
}

TEST_F(RenegociacaoVale, CancellingWriteOffWithoutCashAndAMissingReturnAccount)
{
    QList<int> novos;
    // Type 22 gets history 'LA' then 'EX', and type 23 gets 'LA' then 'BA'.
    ASSERT_TRUE(Renegocia({{Vale(801, "100")}, {Parcela(22, "40"), Parcela(23, "60")}, 1}, true, &novos)
                    .startsWith("Número"));
    ASSERT_EQ(novos.size(), 2);
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(docsdoccod || docsdocsta, ' ' order by docsdoccod, ctid) "
                                     "from docs where docsdoccod in (%1, %2)")
                          .arg(novos[0])
                          .arg(novos[1])),
              QStringLiteral("%1LA %1EX %2LA %2BA").arg(novos[0]).arg(novos[1]));
    // Neither type wrote a cash movement.
    EXPECT_EQ(noBanco("select count(*) from cxmv"), "0");

    // After the rename, no account is described 'RETORNO DE VALE', so an instalment of type 21,
    // which posts to cash, is refused before anything is written. The trailing space is part of
    // the message.
    tdb.exec("update conta set conta_descricao = 'OUTRA' where conta_id = 9");
    const QString antes = Tudo();
    EXPECT_EQ(Renegocia({{Vale(802, "50")}, {Parcela(21, "50")}, 1}, true),
              "É necessário configurar uma conta 'RETORNO DE VALE' ");
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(RenegociacaoVale, AFailureMidSaveLeavesNothingAndTheNextSaveDrawsNewCodes)
{
    // The trigger raises on every cde insert, so the save fails once documents exist.
    tdb.exec("create function falha_cde() returns trigger language plpgsql as $$ begin raise exception 'falha no "
             "vinculo'; end $$; create trigger falha_cde before insert on cde for each row execute function "
             "falha_cde()");
    const QString antes = Tudo();
    const kv::RenegociacaoVales r{{Vale(801, "100")}, {Parcela(21, "100")}, 1};
    EXPECT_TRUE(Renegocia(r, true).contains("falha no vinculo"));
    // PostgreSQL does not roll back sequence draws, so this value stays spent and the retry must
    // draw above it.
    const int gasto = noBanco("select last_value from seq_doc").toInt();
    EXPECT_EQ(Tudo(), antes);
    // The failed save left no transaction open on the connection.
    EXPECT_FALSE(vuzov->InTransaction());
    tdb.exec("drop trigger falha_cde on cde");
    QList<int> novos;
    Renegocia(r, true, &novos);
    ASSERT_EQ(novos.size(), 1);
    EXPECT_GT(novos[0], gasto);
    // The retry goes through, and 801 ends renegotiated.
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 801"), "RN");
}

TEST_F(RenegociacaoVale, TwoWorkstationsRenegotiatingOneVoucherDoItOnce)
{
    kv::test::SegundaEstacao b(*this);
    // B marks 801 'RN' in its own transaction. The assert expects exactly one row changed.
    b.emB([&] {
        ASSERT_EQ(kv::ExecutaComValores(QStringLiteral("update doc set docsta = 'RN' where doccod = 801"), {}), 1);
    });
    QString recusa;
    // A renegotiates both vouchers while B finishes. recusa keeps A's refusal, which is raised on
    // 801.
    const QString mensagem = b.emAEnquantoBTermina(
        [&] { recusa = Renegocia({{Vale(802, "50"), Vale(801, "100")}, {Parcela(2, "150")}, 1}, true); });
    EXPECT_EQ(recusa, "O documento 801 não está mais em aberto e não pode ser renegociado.");
    // B's alone: 802 and the new document went back with A's save.
    EXPECT_EQ(Situacao(), "801RN 802LA");
    // There is no 'RN' history: B wrote only the status, and A's rows were undone.
    EXPECT_EQ(noBanco("select count(*) from docs where docsdocsta = 'RN'"), "0");
}

// The save writes the history, the new documents and the movement in the
// current company: another company's voucher is not listed, and not taken.
TEST_F(RenegociacaoVale, AVoucherOfAnotherCompanyIsNeitherListedNorRenegotiated)
{
    // 802 and its history move to company 20.
    tdb.exec("update doc set docempparcod = 20 where doccod = 802; update docs set docsdocempparcod = 20 where "
             "docsdoccod = 802");
    TFormRenDocVale form;
    form.Show();
    form.CheckQData->SetChecked(true);
    // The search lists only 801, the voucher of the current company.
    form.Selecionar();
    ASSERT_EQ(form.QueryDoc.RecordCount(), 1);
    EXPECT_EQ(form.QueryDoc.FieldByName("doccod")->AsInteger(), 801);
    const QString antes = Tudo();
    // Taking 802 directly is refused with the same message as a voucher no longer open.
    EXPECT_EQ(Renegocia({{Vale(802, "50")}, {Parcela(2, "50")}, 1}, true),
              "O documento 802 não está mais em aberto e não pode ser renegociado.");
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(RenegociacaoVale, TheScreenProposesTheMissingAmountAndSavesTheTypedInstalments)
{
    TFormRenDocVale form;
    // The screen uses the fixed workstation clock.
    form.RelogioEstacao = [] { return EstacaoVale; };
    form.Show();
    form.CheckQData->SetChecked(true);
    form.Selecionar();
    ASSERT_EQ(form.QueryDoc.RecordCount(), 2);
    // Saving is enabled once there are vouchers listed.
    EXPECT_TRUE(form.tbGravar->Enabled());
    // An instalment needs a marked voucher under the cursor.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.NovaParcela(); }).value(0),
              "Indique o Parceiro padrão para a renegociação posicionando o cursor no registro desejado no Grid "
              "Documentos a Renegociar.");
    // Marking all puts the marked total into the new instalment.
    form.DBGrid1->OnTitleClick(form.DBGrid1->Columns(0));
    // Panel 3 shows the marked total, 100 + 50, in comma format. An instalment row opens in insert
    // with that amount and debtor 50.
    EXPECT_EQ(form.StatusSelect->Panels(3)->Text(), "150,00");
    ASSERT_EQ(form.QueryDocRen.State(), dsInsert);
    EXPECT_EQ(form.QueryDocRen.FieldByName("docv")->AsDecimal(), Decimal(150));
    EXPECT_EQ(form.QueryDocRen.FieldByName("docdevparcod")->AsInteger(), 50);
    // 100 is typed over the proposed 150.
    form.QueryDocRen.FieldByName("docv")->SetAsDecimal(Decimal(100));
    form.QueryDocRen.FieldByName("doc_d_competencia")->SetAsDateTime(QDateTime(QDate(2026, 4, 1), QTime()));
    form.QueryDocRen.FieldByName("doc_cart_codigo")->SetAsInteger(1);
    // No collection type typed: refused, the row stays.
    EXPECT_EQ(respondendo({"OK"}, [&] { kv::ComAviso([&] { form.QueryDocRen.Post(); }); }),
              QStringList{"Informe o Tipo de Cobrança."});
    // With type 1 the post goes through. StatusBar4 then shows what is still missing, 150 − 100 =
    // 50,00.
    form.QueryDocRen.FieldByName("doctccod")->SetAsInteger(1);
    form.QueryDocRen.Post();
    EXPECT_EQ(form.StatusBar4->Panels(3)->Text(), "50,00");
    // The next one proposes what is still missing.
    form.QueryDocRen.Append();
    // The new row proposes the 50 left.
    EXPECT_EQ(form.QueryDocRen.FieldByName("docv")->AsDecimal(), Decimal(50));
    form.QueryDocRen.FieldByName("doctccod")->SetAsInteger(1);
    form.QueryDocRen.FieldByName("doc_d_competencia")->SetAsDateTime(QDateTime(QDate(2026, 4, 1), QTime()));
    form.QueryDocRen.FieldByName("doc_cart_codigo")->SetAsInteger(1);

    form.EditCxCod->SetText("");
    // With the cash field empty, the refusal comes before the question.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.Gravar(); }), QStringList{"Informe o Caixa."});
    form.EditCxCod->SetText("1");
    // Answering Sim saves.
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.Gravar(); }),
              QStringList{"Número de documentos a renegociar: 2. Prosseguir renegociação?"});
    // Both vouchers are 'RN', and two open documents of 100 and 50 exist, so the second row, never
    // posted by hand, was saved too.
    EXPECT_EQ(noBanco("select string_agg(docsta || ' ' || docv::numeric(14, 2), ', ' order by docsta desc, docv desc) "
                      "from doc where doctipo = 'CRV'"),
              "RN 100.00, RN 50.00, LA 100.00, LA 50.00");
    // Searched again: nothing left to renegotiate.
    EXPECT_EQ(form.QueryDoc.RecordCount(), 0);
    // Saving is disabled when nothing is listed.
    EXPECT_FALSE(form.tbGravar->Enabled());
}

TEST_F(RenegociacaoVale, TheInstalmentsDueDateIsTypedInTheGridThroughItsMask)
{
    TFormRenDocVale form;
    form.RelogioEstacao = [] { return EstacaoVale; };
    form.Show();
    form.CheckQData->SetChecked(true);
    form.Selecionar();
    // Marking all opens an instalment row in insert.
    form.DBGrid1->OnTitleClick(form.DBGrid1->Columns(0));
    ASSERT_EQ(form.QueryDocRen.State(), dsInsert);
    // Today plus 20 days.
    const QDate vencimento = QDate::currentDate().addDays(20);
    kv::ModalScript script;
    // Eight digits are typed into the docdvenc cell. The mask reported below puts the slashes in,
    // so "ddMMyyyy" shows as dd/MM/yyyy.
    const kv::test::CelulaDigitada celula =
        kv::test::DigitaNaCelula(form.DBGrid2, "docdvenc", vencimento.toString("ddMMyyyy"));
    EXPECT_EQ(celula.mascara, "!99/99/0000;1;_");
    EXPECT_EQ(celula.mostrado, vencimento.toString("dd/MM/yyyy"));
    EXPECT_EQ(form.QueryDocRen.FieldByName("docdvenc")->AsDate(), vencimento);
    // No dialog was shown while the date was typed.
    EXPECT_TRUE(script.shown().empty());
}

} // namespace
