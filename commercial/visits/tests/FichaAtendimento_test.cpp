// The customer-service record: the checks in their order, one item per
// product with the total moved by the difference, the save of the record
// with its items by key, the closing, and the search over every company.

#include "commercial/visits/FichaAtendimento.h"
#include "commercial/visits/RegistroVisitas.h"
#include "commercial/visits/TFormFichaAtendimento.h"

#include "commercial/visits/tests/ApoioVisitas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/LockWait.h"
#include "core/GanchosImpressao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Builds an item for a product, leaving its second field and its last member empty; valor is
// parsed as a decimal with a dot, as in "35.50".
kv::ItemFicha item(int produto, const char *valor, const char *defeito)
{
    return {produto, QString(), kv::Decimal::fromString(QString::fromLatin1(valor)), QString::fromLatin1(defeito), {}};
}

// A record that passes every check of ConfereFicha, as the "complete" case shows; each case below
// breaks one field of it.
kv::Ficha completa()
{
    kv::Ficha f;
    f.protocolo = QStringLiteral("1001");
    f.cliente = 30;
    f.consumidor = 31;
    f.nota = QStringLiteral("55");
    f.serie = QStringLiteral("1");
    f.reclamante = QStringLiteral("JOSE");
    f.canal = QStringLiteral("TELEFONE");
    f.encaminhamento = QDate(2026, 4, 2);
    f.departamento = 1;
    return f;
}

TEST(ItensFichaAtendimento, TheSameProductReplacesItsItemAndMovesTheTotalByTheDifference)
{
    kv::ItensFicha itens;
    itens.Entra(item(100, "50.00", "AMASSADO"));
    itens.Entra(item(101, "20.00", "VENCIDO"));
    // Product 100 comes in a second time, so its item is replaced rather than added: two items
    // remain, and the total of 70.00 moves by 35.50 - 50.00 to 55.50.
    itens.Entra(item(100, "35.50", "RASGADO"));
    ASSERT_EQ(itens.Itens().size(), 2u);
    EXPECT_EQ(itens.Item(100)->defeito, "RASGADO");
    EXPECT_EQ(itens.Total().toString(2), "55.50");
    // Removing 101 subtracts its 20.00: 55.50 - 20.00 = 35.50.
    itens.Remove(101);
    EXPECT_EQ(itens.Total().toString(2), "35.50");
}

TEST(ItensFichaAtendimento, ChecksComeInTheirOrder)
{
    kv::ItensFicha itens;
    itens.Entra(item(100, "10", "X"));
    // Each case changes one complete record and expects ConfereFicha's message, where an empty
    // message means the record is accepted; the case with protocol 0 and no customer shows that
    // only the first failing check is reported.
    struct Caso {
        const char *caso;
        std::function<void(kv::Ficha &, kv::ItensFicha &)> muda;
        const char *mensagem;
    } casos[] = {
        {"complete", [](kv::Ficha &, kv::ItensFicha &) {}, ""},
        {"protocol 0", [](kv::Ficha &f, kv::ItensFicha &) { f.protocolo = QStringLiteral("0"); },
         "Informe o protocolo."},
        {"protocol 0 and no customer: only the protocol",
         [](kv::Ficha &f, kv::ItensFicha &) {
             f.protocolo = QStringLiteral("0");
             f.cliente = 0;
         },
         "Informe o protocolo."},
        {"no final consumer", [](kv::Ficha &f, kv::ItensFicha &) { f.consumidor = 0; }, "Informe o consumidor final."},
        {"series 0", [](kv::Ficha &f, kv::ItensFicha &) { f.serie = QStringLiteral("0"); },
         "Informe a serie da nota."},
        {"no department", [](kv::Ficha &f, kv::ItensFicha &) { f.departamento = 0; },
         "Informe qual o departamento responsável."},
        {"no forwarding date", [](kv::Ficha &f, kv::ItensFicha &) { f.encaminhamento = {}; },
         "Informe data do encaminhamento."},
        {"no channel", [](kv::Ficha &f, kv::ItensFicha &) { f.canal = QStringLiteral(" "); },
         "Informe o canal de atendimento."},
        {"no item", [](kv::Ficha &, kv::ItensFicha &i) { i.Remove(100); }, "Informe o produto."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::Ficha f = completa();
        // Each case gets its own copy of itens, so removing product 100 in the "no item" case
        // leaves the other cases untouched.
        kv::ItensFicha i = itens;
        c.muda(f, i);
        EXPECT_EQ(kv::ConfereFicha(f, i), QString::fromUtf8(c.mensagem));
    }
    // A series that is no number is refused by the conversion itself.
    kv::Ficha f = completa();
    f.serie = QStringLiteral("A");
    EXPECT_ANY_THROW(kv::ConfereFicha(f, itens));
}

// Fixture that adds department 1 and products 100 to 102 to the visits database.
struct FichaAtendimento : ::testing::Test, kv::test::BancoVisitas {
    FichaAtendimento()
    {
        tdb.exec("insert into depe (depecod, depedes) values (1, 'QUALIDADE');"
                 "insert into pro (procod, prodes) values (100, 'ARROZ'), (101, 'FEIJAO'), (102, 'OLEO')");
    }
    // The stored items, one "product value defect" per fai row, ordered by product and joined with
    // "; ".
    QString itensGravados() const
    {
        return noBanco("select string_agg(concat_ws(' ', faiprocod, faiprovl, faidefeito), '; ' order by faiprocod) "
                       "from fai");
    }
};

TEST_F(FichaAtendimento, TheRecordIsSavedWithItsItemsByKeyAndClosedForGood)
{
    kv::ItensFicha itens;
    itens.Entra(item(100, "50.00", "AMASSADO"));
    itens.Entra(item(101, "20.00", "VENCIDO"));
    kv::Ficha f = completa();
    // Saved with 1 and 9, which come back as faempparcod and facadusuparcod; favl 70 is 50 + 20,
    // and a record not finalised gets fasta AA and fafinalizado N, no closing date, and a launch
    // date.
    const int codigo = kv::GravaFicha(f, itens, 1, 9);
    EXPECT_GT(codigo, 0);
    EXPECT_EQ(noBanco("select concat_ws(' ', faempparcod, facadusuparcod, faprotocolo, favl, fasta, fafinalizado, "
                      "fadtfech is null, fadtlanc is not null) from fa"),
              "1 9 1001 70 AA N t t");
    EXPECT_EQ(itensGravados(), "100 50 AMASSADO; 101 20 VENCIDO");

    // Reloaded, one item changed, one removed, one added; then finalised by
    // another company's user.
    kv::ItensFicha lidos;
    // The reload reads both items back, so the total is again 50.00 + 20.00 = 70.00.
    kv::Ficha g = kv::CarregaFicha(codigo, lidos);
    EXPECT_EQ(lidos.Total().toString(2), "70.00");
    // 100 drops from 50 to 45, 101 goes and 102 comes, so the stored items must follow the set
    // item by item, and favl becomes 45 + 5 = 50.
    lidos.Entra(item(100, "45.00", "AMASSADO"));
    lidos.Remove(101);
    lidos.Entra(item(102, "5.00", "VAZANDO"));
    g.finalizado = true;
    g.fechamento = QDate(2026, 4, 9);
    // Saved with 2 and 7, both columns take the newest values; finalizado turns fasta into FA and
    // fafinalizado into S, with the closing date.
    kv::GravaFicha(g, lidos, 2, 7);
    EXPECT_EQ(itensGravados(), "100 45 AMASSADO; 102 5 VAZANDO");
    EXPECT_EQ(noBanco("select concat_ws(' ', faempparcod, facadusuparcod, favl, fasta, fafinalizado, fadtfech) from fa"),
              "2 7 50 FA S 2026-04-09");
    kv::ItensFicha de_novo;
    EXPECT_EQ(kv::CarregaFicha(codigo, de_novo).fechamento, QDate(2026, 4, 9));
}

// Two workstations hold the same open record. B closes it and has not yet
// committed; A saves its stale copy, waits on the row and is refused: the
// record stays closed with B's items. A record deleted meanwhile refuses A's
// save too, and leaves no item behind.
TEST_F(FichaAtendimento, AStaleSaveNeverReopensARecordClosedOrDeletedByAnotherWorkstation)
{
    kv::ItensFicha itens;
    itens.Entra(item(100, "50.00", "AMASSADO"));
    kv::Ficha nova = completa();
    // One open record with one item, then loaded twice, as workstations A and B would each hold
    // it.
    const int codigo = kv::GravaFicha(nova, itens, 1, 9);

    kv::ItensFicha itensA, itensB;
    kv::Ficha a = kv::CarregaFicha(codigo, itensA);
    kv::Ficha b = kv::CarregaFicha(codigo, itensB);
    itensB.Entra(item(101, "20.00", "VENCIDO"));
    b.finalizado = true;
    b.fechamento = QDate(2026, 4, 9);
    itensA.Entra(item(102, "5.00", "VAZANDO"));
    a.canal = QStringLiteral("EMAIL");

    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    // B's closing save runs through vuzov in B's own transaction, which is still open, so A's save
    // from db has to wait on the record.
    kv::GravaFicha(b, itensB, 1, 7);
    vuzov = &db;
    // B commits only after A is seen waiting, so A's save is judged against B's committed, closed
    // record.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    // True only when the save throws with the kFichaAlteradaPorOutro message; a save that
    // succeeds, or one that fails with another message, gives false.
    const auto recusada = [](kv::Ficha &f, kv::ItensFicha &i) {
        try {
            kv::GravaFicha(f, i, 1, 9);
        } catch (const Exception &e) {
            return e.message() == QString::fromUtf8(kv::kFichaAlteradaPorOutro);
        }
        return false;
    };
    EXPECT_TRUE(recusada(a, itensA));
    terminaB.join();
    // The refusal leaves no transaction open on db.
    EXPECT_FALSE(db.InTransaction());
    // B's save stands: closed, the channel still TELEFONE rather than A's EMAIL, user 7, and items
    // 100 and 101 without A's 102.
    EXPECT_EQ(noBanco("select concat_ws(' ', fasta, fafinalizado, facanal, facadusuparcod) from fa"), "FA S TELEFONE 7");
    EXPECT_EQ(itensGravados(), "100 50 AMASSADO; 101 20 VENCIDO");

    // Saved again by another workstation, the record still open to edits:
    // the stale copy does not take back its channel nor drop its item.
    kv::ItensFicha itensC, itensD;
    // C is loaded before D saves, so C's copy is stale even though the record is still open to
    // edits.
    kv::Ficha c = kv::CarregaFicha(codigo, itensC);
    kv::Ficha d = kv::CarregaFicha(codigo, itensD);
    d.canal = QStringLiteral("LOJA");
    itensD.Entra(item(102, "5.00", "VAZANDO"));
    kv::GravaFicha(d, itensD, 1, 7);
    c.canal = QStringLiteral("EMAIL");
    EXPECT_TRUE(recusada(c, itensC));
    EXPECT_EQ(noBanco("select facanal from fa"), "LOJA");
    EXPECT_EQ(itensGravados(), "100 50 AMASSADO; 101 20 VENCIDO; 102 5 VAZANDO");
    // Loaded again, it saves.
    c = kv::CarregaFicha(codigo, itensC);
    c.canal = QStringLiteral("EMAIL");
    kv::GravaFicha(c, itensC, 1, 9);
    EXPECT_EQ(noBanco("select facanal from fa"), "EMAIL");

    // Deleted by another workstation: nothing is written, no item orphaned.
    c = kv::CarregaFicha(codigo, itensC);
    // ExcluiFicha runs after c was loaded, so c's save finds no record to write to.
    kv::ExcluiFicha(codigo);
    EXPECT_TRUE(recusada(c, itensC));
    EXPECT_EQ(noBanco("select count(*) from fa"), "0");
    EXPECT_EQ(noBanco("select count(*) from fai"), "0");
}

TEST_F(FichaAtendimento, TheSearchListsEveryCompanysRecordsHighestProtocolFirst)
{
    // Four records over two companies: 2001, 2002 and 2003 match "200%" and 3001 does not; the
    // result mixes companies 1 and 2 in descending protocol order.
    tdb.exec("insert into fa (facod, faempparcod, faprotocolo, facliparcod, fasta) values "
             "(1, 1, '2001', 30, 'AA'), (2, 2, '2003', 31, 'FA'), (3, 1, '2002', 30, 'AA'), (4, 2, '3001', 30, 'AA')");
    TQuery q;
    q.SetDatabase(&db);
    // BuscaFichas takes the protocol pattern as a bound value.
    kv::AbreComValores(q, kv::BuscaFichas(), {QStringLiteral("200%")});
    QStringList l;
    for (q.First(); !q.Eof(); q.Next())
        l << q.FieldByName(QStringLiteral("protocolo"))->AsString();
    EXPECT_EQ(l.join(QLatin1Char(',')), "2003,2002,2001");
}

TEST_F(FichaAtendimento, TheScreenRefusesProtocolZeroKeepsOneItemPerProductClosesAndPrints)
{
    kv::RegistraTelasVisitas();
    kv::MostraTela(QStringLiteral("TFormFichaAtendimento"));
    TFormFichaAtendimento *f = FormFichaAtendimento;
    ASSERT_TRUE(f);
    // A new record enables the finalised box and leaves its date disabled until the box is ticked.
    f->tbNovoClick();
    EXPECT_TRUE(f->DBCBFinalizado->isEnabled());
    EXPECT_FALSE(f->dtFinalizado->isEnabled());
    // Fills the entry fields and sends Enter, character 13, to the additional info memo's key
    // handler, which adds the item to the grid.
    auto entra = [&](const char *produto, const char *valor, const char *defeito) {
        f->EditProCod->SetText(QString::fromLatin1(produto));
        f->EditVlVenda->SetText(QString::fromLatin1(valor));
        f->EditDefeito->SetText(QString::fromLatin1(defeito));
        QChar enter(13);
        f->MemoInfoAdicional->OnKeyPress(nullptr, enter);
    };
    entra("100", "50,00", "AMASSADO");
    entra("101", "20,00", "VENCIDO");
    // Product 100 comes in twice, so the grid keeps two rows and the total is 30,00 + 20,00 =
    // 50,00, in the screen's comma format.
    entra("100", "30,00", "RASGADO");
    EXPECT_EQ(f->DBGrid2->RowCount(), 2);
    EXPECT_EQ(f->EditTotal->Text(), "50,00");

    // Protocol 0 while every other field is filled, so the protocol check is the only one that
    // fails.
    f->DBEdit9->SetText(QStringLiteral("0"));
    f->DBEditCliparcod->SetText(QStringLiteral("30"));
    f->DBEditCFiparcod->SetText(QStringLiteral("31"));
    f->DBEdit6->SetText(QStringLiteral("55"));
    f->DBEdit7->SetText(QStringLiteral("1"));
    f->DBEdit8->SetText(QStringLiteral("JOSE"));
    f->DBEdit10->SetText(QStringLiteral("TELEFONE"));
    f->DBEditDepeCod->SetText(QStringLiteral("1"));
    {
        kv::ModalScript script;
        script.result(1);
        f->tbGravarClick();
        ASSERT_EQ(script.shown().size(), 1u);
        // The part of the message after its first line is the text ConfereFicha returned.
        EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1), "Informe o protocolo.");
    }
    EXPECT_EQ(noBanco("select count(*) from fa"), "0");

    f->DBEdit9->SetText(QStringLiteral("1001"));
    f->DBCBFinalizado->SetChecked(true);
    // Ticking the box and running its click handler disables the box and enables the closing date.
    f->DBCBFinalizado->OnClick(nullptr);
    EXPECT_FALSE(f->DBCBFinalizado->isEnabled());
    EXPECT_TRUE(f->dtFinalizado->isEnabled());
    f->dtFinalizado->SetDate(QDate(2026, 4, 9));
    // The save ends editing; favl 50 comes from the two grid items, and fasta FA goes with the
    // closing date.
    f->tbGravarClick();
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(noBanco("select concat_ws(' ', faprotocolo, favl, fasta, fadtfech) from fa"), "1001 50 FA 2026-04-09");
    EXPECT_EQ(f->DBRadioGroup1->ItemIndex(), 1);
    // Even while the record is being changed, a closed record's box stays disabled, so it cannot
    // be reopened.
    f->tbAlterarClick();
    EXPECT_FALSE(f->DBCBFinalizado->isEnabled());

    QStringList impressos;
    // The hook records each print as "report|trimmed parameters|format" instead of running it; the
    // fourth argument is ignored.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &formato, const QString &) {
        impressos << r + QLatin1Char('|') + p.trimmed() + QLatin1Char('|') + formato;
    };
    // One save and then one print give exactly one entry: report th_ficha_atendimento with P_FACOD
    // of the stored record and format VIS.
    f->tbGravarClick();
    f->tbImprimirClick();
    kv::ExecutaRelatorioJasperHook = nullptr;
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(impressos[0].startsWith(QStringLiteral("th_ficha_atendimento|")));
    EXPECT_TRUE(impressos[0].contains(QStringLiteral("P_FACOD=") + noBanco("select facod from fa")));
    EXPECT_TRUE(impressos[0].endsWith(QStringLiteral("|VIS")));

    // Deleting asks by the protocol and takes the products along.
    {
        kv::ModalScript script;
        // The confirmation ends with the protocol in quotes, and answering Sim deletes the fa row
        // together with its fai rows.
        script.press(QStringLiteral("&Sim"));
        f->tbExcluirClick();
        ASSERT_EQ(script.shown().size(), 1u);
        const QString pergunta = script.shown()[0].text;
        EXPECT_TRUE(pergunta.contains(QStringLiteral("tem certeza que deseja excluir o Protocolo"))
                    && pergunta.endsWith(QStringLiteral("\"1001\"?")))
            << pergunta.toStdString();
    }
    EXPECT_EQ(noBanco("select count(*) from fa"), "0");
    EXPECT_EQ(noBanco("select count(*) from fai"), "0");
    delete FormFichaAtendimento;
    kv::LimpaRegistroTelas();
}

TEST_F(FichaAtendimento, DoubleClickOnAnItemAsksToLoadOrRemoveIt)
{
    kv::RegistraTelasVisitas();
    kv::MostraTela(QStringLiteral("TFormFichaAtendimento"));
    TFormFichaAtendimento *f = FormFichaAtendimento;
    ASSERT_TRUE(f);
    // The entry fields joined with '|' in the order code, description, value, defect, info, so an
    // empty entry reads "||||".
    auto entrada = [f] {
        return QStringList{f->EditProCod->Text(), f->EditProDes->Text(), f->EditVlVenda->Text(),
                           f->EditDefeito->Text(), f->MemoInfoAdicional->Text()}
            .join(QLatin1Char('|'));
    };
    // Answers to the question (and to the second one of "Excluir"), then
    // the entry, the items and the total.
    struct Caso {
        std::vector<const char *> respostas;
        const char *entrada;
        int itens;
        const char *total;
    } casos[] = {
        {{"&Alterar"}, "100|ARROZ|50,00|AMASSADO|NA CAIXA", 2, "70,00"},
        {{"&Cancelar"}, "||||", 2, "70,00"},
        {{"&Excluir", "&Não"}, "||||", 2, "70,00"},
        {{"&Excluir", "&Sim"}, "||||", 1, "20,00"},
    };
    for (const Caso &c : casos) {
        // Each case starts a new record with 100 at 50,00 and 101 at 20,00, a total of 70,00, and
        // then double-clicks the first row.
        f->tbNovoClick();
        for (const auto &[produto, valor, defeito, info] :
             {std::tuple{"100", "50,00", "AMASSADO", "NA CAIXA"}, std::tuple{"101", "20,00", "VENCIDO", ""}}) {
            f->EditProCod->SetText(QString::fromLatin1(produto));
            f->EditVlVenda->SetText(QString::fromLatin1(valor));
            f->EditDefeito->SetText(QString::fromLatin1(defeito));
            f->MemoInfoAdicional->SetText(QString::fromLatin1(info));
            f->EntraItem();
        }
        f->DBGrid2->SetRow(0);
        kv::ModalScript script;
        for (const char *r : c.respostas)
            script.press(QString::fromUtf8(r));
        // Alterar loads product 100, described as ARROZ, into the entry and keeps it in the grid;
        // Cancelar and Excluir followed by Não change nothing; Excluir followed by Sim drops it,
        // leaving 20,00.
        f->DBGrid2DblClick();
        // The dialog count equals the number of answers given, which is how Excluir is shown to
        // ask a second question.
        ASSERT_EQ(script.shown().size(), c.respostas.size()) << c.respostas[0];
        EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1), "Registro já existente. O que deseja fazer?");
        EXPECT_EQ(entrada(), QString::fromUtf8(c.entrada)) << c.respostas[0];
        EXPECT_EQ(f->DBGrid2->RowCount(), c.itens) << c.respostas[0];
        EXPECT_EQ(f->EditTotal->Text(), QString::fromLatin1(c.total)) << c.respostas[0];
        EXPECT_TRUE(f->Editando());
    }
    // Not being changed, a double click asks nothing.
    {
        // Giving up with Sim ends the change, so the next double click finds a screen that is not
        // being changed.
        kv::ModalScript desiste;
        desiste.press(QStringLiteral("&Sim"));
        f->Esc();
    }
    kv::ModalScript nenhum;
    f->DBGrid2DblClick();
    EXPECT_TRUE(nenhum.shown().empty());
    delete FormFichaAtendimento;
    kv::LimpaRegistroTelas();
}

TEST_F(FichaAtendimento, EscGivesUpAChangeAfterTheQuestionOrClosesAndF1OpensTheHelp)
{
    kv::ItensFicha itens;
    itens.Entra(item(100, "50.00", "AMASSADO"));
    kv::Ficha gravada = completa();
    // The stored record has a single item of 50,00, which the checks after giving up expect to
    // find again.
    const int codigo = kv::GravaFicha(gravada, itens, 1, 9);
    kv::RegistraTelasVisitas();
    kv::MostraTela(QStringLiteral("TFormFichaAtendimento"));
    TFormFichaAtendimento *f = FormFichaAtendimento;
    ASSERT_TRUE(f);
    // Sends Escape through the form's key handler, as a key press would.
    auto esc = [f] {
        quint16 k = VK_ESCAPE;
        f->OnKeyDown(f, k, TShiftState());
    };
    // The record is loaded and changed on screen only: a new complainant and item 101, with
    // nothing saved.
    f->Carrega(codigo);
    f->tbAlterarClick();
    f->DBEdit8->SetText(QStringLiteral("OUTRO"));
    f->EditProCod->SetText(QStringLiteral("101"));
    f->EditVlVenda->SetText(QStringLiteral("20,00"));
    f->EditDefeito->SetText(QStringLiteral("VENCIDO"));
    f->EntraItem();
    {
        // "Não": the change goes on as typed.
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        esc();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1), "Deseja realmente desistir da operação?");
    }
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(f->DBEdit8->Text(), "OUTRO");
    EXPECT_EQ(f->DBGrid2->RowCount(), 2);
    {
        // "Sim": the stored record again, nothing written.
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        esc();
    }
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(f->DBEdit8->Text(), gravada.reclamante);
    EXPECT_EQ(f->DBGrid2->RowCount(), 1);
    EXPECT_EQ(f->EditTotal->Text(), "50,00");
    EXPECT_EQ(itensGravados(), "100 50 AMASSADO");

    // A new record given up leaves an empty screen.
    f->tbNovoClick();
    f->DBEdit9->SetText(QStringLiteral("77"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        esc();
    }
    EXPECT_FALSE(f->Editando());
    EXPECT_TRUE(f->DBEdit9->Text().isEmpty());
    EXPECT_EQ(f->DBGrid2->RowCount(), 0);

    {
        // With help registered, F1 records exactly one help context.
        kv::test::AjudaRegistrada ajuda;
        quint16 f1 = VK_F1;
        f->OnKeyDown(f, f1, TShiftState());
        EXPECT_EQ(ajuda.contextos().size(), 1);
    }

    // Not being changed, Esc closes the screen.
    kv::ModalScript nenhum;
    esc();
    // Processing deferred deletes lets the form that Esc closed be destroyed, after which
    // FormFichaAtendimento reads nullptr, and deleting a nullptr does nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(nenhum.shown().empty());
    EXPECT_EQ(FormFichaAtendimento, nullptr);
    delete FormFichaAtendimento;
    kv::LimpaRegistroTelas();
}

} // namespace
