// Correcting a recorded entry invoice: the access key checks, this screen's
// exit-date questions, the header against its items, the screen's save
// that stores the header, the key as digits and the items' tax columns, and
// a total kept with the entry's payables and instalments.

#include "dfe/core/ChaveAcesso.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/returns/ManutencaoNotaEntrada.h"
#include "purchasing/returns/TFormManNFEnt.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/RelogioServidor.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

QString chaveValida(int numero, int serie)
{
    return GerarChaveAcesso(35, QDateTime(QDate(2026, 6, 1), QTime(8, 0)), "12345678000195", serie, numero, 1,
                            12345678, 55, 0);
}

TEST(ManutencaoNotaEntrada, TheKeyIsReducedToDigitsAndMustCarryTheNumberAndSeries)
{
    const QString valida = chaveValida(5000, 1);
    QString pontuada = valida;
    for (int i = 40; i > 0; i -= 4)
        pontuada.insert(i, i % 8 ? QStringLiteral(" ") : QStringLiteral("."));
    QString errada = valida;
    errada[43] = QChar('0' + (valida[43].digitValue() + 1) % 10);
    const struct {
        QString chave;
        int numero;
        const char *serie;
        QString recusa;
    } casos[] = {
        {pontuada, 5000, "1", ""},
        {errada, 5000, "1", "Chave Inválida."},
        {QString(56, '1'), 5000, "1", "Informe a chave da nota fiscal."},
        {valida, 5001, "1",
         "Número de Nota na chave diferente do número de nota informado.\r\nNúmero da Nota na chave  :5000\r\nNúmero "
         "da Nota informado :5001"},
        {valida, 5000, "2", "Série da Nota na chave diferente da série informada.\r\nSérie na chave  :1\r\nSérie "
                            "informada :2"},
    };
    for (const auto &c : casos) {
        QString chave = c.chave;
        EXPECT_EQ(kv::RecusaChaveManNF(chave, c.numero, c.serie), c.recusa) << c.chave.toStdString();
        if (c.recusa.isEmpty())
            EXPECT_EQ(chave, valida);
    }
}

TEST(ManutencaoNotaEntrada, TheExitDateQuestionsComeAtThisScreensThresholds)
{
    const QDate emissao(2026, 6, 1);
    const struct {
        int dias;
        kv::PerguntaSaidaManNF pergunta;
    } casos[] = {{0, kv::PerguntaSaidaManNF::Nenhuma},  {7, kv::PerguntaSaidaManNF::Nenhuma},
                 {8, kv::PerguntaSaidaManNF::SeteDias}, {10, kv::PerguntaSaidaManNF::SeteDias},
                 {11, kv::PerguntaSaidaManNF::DezDias}, {30, kv::PerguntaSaidaManNF::DezDias}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::PerguntaDataSaidaManNF(emissao, emissao.addDays(c.dias)), c.pergunta) << c.dias;
    EXPECT_EQ(kv::TextoPerguntaSaidaManNF(kv::PerguntaSaidaManNF::DezDias),
              "A data de saída não pode exceder em mais de 10(dez) dias a data de emissão! Deseja lançar mesmo assim?");
}

// Dates of today are never "after today" for their time of day; a date of
// tomorrow is.
TEST(ManutencaoNotaEntrada, TheDatesAreComparedWithTodayByDay)
{
    const QDateTime agora(QDate(2026, 6, 14), QTime(9, 0));
    const QDateTime hojeMaisTarde(QDate(2026, 6, 14), QTime(17, 45));
    const QDateTime amanha(QDate(2026, 6, 15), QTime(0, 0));
    const struct {
        QDateTime emissao, saida;
        const char *recusa;
    } casos[] = {
        {hojeMaisTarde, hojeMaisTarde, ""},
        {agora, hojeMaisTarde, ""},
        {amanha, amanha, "Data de emissão não pode ser posterior à data atual."},
        {agora, amanha, "A data de saída não pode ser posterior à data atual."},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::RecusaDatasManNF(c.emissao, c.saida, agora), QString::fromUtf8(c.recusa))
            << c.emissao.toString().toStdString() << " " << c.saida.toString().toStdString();
}

TEST(ManutencaoNotaEntrada, TheHeaderMustMatchTheSumsOfItsItems)
{
    const auto d = [](const char *t) { return Decimal::fromString(QString::fromLatin1(t)); };
    QList<QMap<QString, Decimal>> itens{{{"nfivl", d("60")}, {"nfibcicms", d("60")}, {"nfivlipi", d("3")}},
                                        {{"nfivl", d("40")}, {"nfibcicms", d("40.01")}}};
    QMap<QString, Decimal> cabecalho{{"nfvlpro", d("90")}, {"nfbcicms", d("100")}, {"nfvlipi", d("3")}};
    EXPECT_EQ(kv::RecusaTotaisManNF(cabecalho, itens),
              "Campo :BC. ICMS. Valor do cabeçalho difere do somatório dos ítens.\r\nVl. Cab. :100,00\r\nVl. "
              "Itens:100,01\r\n");
    // The products' total follows the items.
    EXPECT_EQ(cabecalho.value("nfvlpro"), d("100"));
    EXPECT_EQ(cabecalho.value("nfvl"), d("103"));
    itens[1]["nfibcicms"] = d("40");
    EXPECT_EQ(kv::RecusaTotaisManNF(cabecalho, itens), "");
}

// Entry 300 of Alimentos under the purchase (operation 1, status 'G'),
// issued 01/06/2026 and out 03/06: rice 60.00 and beans 40.00, ICMS bases
// 60 and 40; the clock stands at 20/06/2026.
struct TelaManNFEnt : ::testing::Test, kv::test::BancoEntrada {
    TFormManNFEnt *f = nullptr;
    TelaManNFEnt()
    {
        tdb.exec(R"(
update opnf set opnfsta = 'GC' where opnfcod = 1;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfmodelo, nfdtemi, nfdtsai,
                nfcadhorario, nfvlpro, nfvl, nfbcicms, nfvlicms) values
  (300, 10, 20, 5000, '1', 'SA', 1, '55', '2026-06-01 08:00', '2026-06-03 09:00', '2026-06-04 10:00', 100, 100, 100,
   18);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiqtde, nfivl,
                 nfibcicms, nfialiqicms, nfivlicms, nficstpiscofinscod, nficfopcod, nfiseq) values
  (300, 10, 20, 5000, '1', 1, 11, 6, 60, 60, 18, 10.8, '50', 1102, 1),
  (300, 10, 20, 5000, '1', 2, 21, 4, 40, 40, 18, 7.2, '50', 1102, 2);
insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie) values (300, 10, 20, 5000, '1');
)");
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-20 10:00:00-03"));
        f = new TFormManNFEnt;
        kv::test::showActive(f);
        f->Abre(300);
        f->tbAlterarClick();
    }
    ~TelaManNFEnt() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    void celula(int linha, const char *coluna, const char *texto)
    {
        f->GridItens->SetCells(TFormManNFEnt::ColunaGrade(QString::fromLatin1(coluna)), linha, texto);
    }
    QString q(const char *sql) const { return tdb.scalar(QString::fromUtf8(sql)); }
};

TEST_F(TelaManNFEnt, AnItemBaseThatBreaksTheHeaderIsRefusedNamingTheField)
{
    celula(0, "nfibcicms", "60,01");
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(f->tbGravarClick());
    EXPECT_TRUE(script.last().text.contains("Campo :BC. ICMS. Valor do cabeçalho difere do somatório dos ítens."))
        << script.last().text.toStdString();
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(q("select nfibcicms::numeric(10,2) from nfi where nfiprocod = 1"), "60.00");
}

TEST_F(TelaManNFEnt, TheKeyIsStoredAsDigitsAndItemTaxChangesAreStored)
{
    QString chave = chaveValida(5000, 1);
    chave.insert(20, ". ");
    f->EditChave->SetText(chave);
    // A tax change that keeps the header's sums.
    celula(0, "nfialiqicms", "12");
    celula(0, "nficstpiscofinscod", "98");
    celula(1, "nficbenef", "SP000001");
    ASSERT_TRUE(f->tbGravarClick());
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(q("select nfechave from nfe where nfenfcod = 300"), chaveValida(5000, 1));
    EXPECT_EQ(q("select string_agg(nfiprocod || ' ' || nfialiqicms::numeric(10,2) || ' ' || nficstpiscofinscod || ' ' "
                "|| coalesce(nficbenef, '-'), '; ' order by nfiprocod) from nfi"),
              "1 12.00 98 -; 2 18.00 50 SP000001");
    EXPECT_EQ(q("select nfaltusuparcod || ' ' || to_char(nfdtemi, 'DD/MM HH24:MI') from nf where nfcod = 300"),
              "101 01/06 08:00");
}

TEST_F(TelaManNFEnt, TheExitDateQuestionsAskWithThisScreensWording)
{
    const struct {
        const char *saida;
        const char *pergunta;
    } casos[] = {
        {"09/06/2026", "A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. Deseja "
                       "continuar?"},
        {"12/06/2026", "A data de saída não pode exceder em mais de 10(dez) dias a data de emissão! Deseja lançar mesmo "
                       "assim?"},
    };
    f->EditDtLancamento->SetText("15/06/2026 10:00:00");
    for (const auto &c : casos) {
        f->EditDtSaida->SetText(c.saida);
        kv::ModalScript script;
        script.press("&Não");
        EXPECT_FALSE(f->tbGravarClick());
        EXPECT_EQ(script.last().text.section('\n', 1), c.pergunta);
    }
    EXPECT_EQ(q("select to_char(nfdtsai, 'DD/MM') from nf where nfcod = 300"), "03/06");
}

TEST_F(TelaManNFEnt, AnUnknownCodeTypedInTheGridOpensItsSearchAndCancellingPutsTheCodeBack)
{
    {
        kv::ModalScript script;
        celula(0, "nficfopcod", "1202");
        EXPECT_EQ(script.shown().size(), 0u);
    }
    // 2102 is an entry CFOP of another state's supplier: the search opens.
    kv::ModalScript script;
    script.result(2);
    celula(1, "nficfopcod", "2102");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(f->GridItens->Cells(TFormManNFEnt::ColunaGrade("nficfopcod"), 1), "1102");
}

TEST_F(TelaManNFEnt, ThePartnerIsCheckedInTheRegisterTheOperationNames)
{
    // A customer return names a customer: the supplier's code is refused.
    tdb.exec("update nf set nfopnfcod = 3 where nfcod = 300");
    f->Abre(300);
    f->tbAlterarClick();
    EXPECT_EQ(f->LabelParceiro->Caption(), "Cliente");
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(f->tbGravarClick());
    EXPECT_EQ(script.last().text.section('\n', 1), "Código \"Cliente\" inexistente!");
    f->EditParceiro->SetText("30");
    ASSERT_TRUE(f->tbGravarClick());
    EXPECT_EQ(q("select nfparcod from nf where nfcod = 300"), "30");
}

// The clerk types on the numeric keypad: its point is the decimal comma in
// the header's weights and in the item grid's rates, never a thousands
// point that would store 125 for 12.5; a text that is no number is refused
// naming its field, storing nothing.
TEST_F(TelaManNFEnt, NumbersTypedWithTheKeypadsPointAreStoredAsTyped)
{
    f->EditPesoLiq->SetFocus();
    f->EditPesoLiq->selectAll();
    kv::test::type("12.5");
    EXPECT_EQ(f->EditPesoLiq->Text(), "12,5");
    f->EditPesoBruto->SetFocus();
    f->EditPesoBruto->selectAll();
    kv::test::type("13");
    kv::test::key(Qt::Key_Period, Qt::KeypadModifier, ".");
    kv::test::type("25");
    f->GridItens->setFocus();
    f->GridItens->setCurrentCell(0, TFormManNFEnt::ColunaGrade("nfialiqicms"));
    kv::test::type("17.5");
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::processEvents();  // the view commits the cell after the key
    EXPECT_EQ(f->GridItens->Cells(TFormManNFEnt::ColunaGrade("nfialiqicms"), 0), "17,5");
    ASSERT_TRUE(f->tbGravarClick());
    EXPECT_EQ(q("select nfpesoliq || ' ' || nfpesobruto from nf where nfcod = 300"), "12.5 13.25");
    EXPECT_EQ(q("select nfialiqicms::numeric(10,2) from nfi where nfiprocod = 1"), "17.50");

    f->tbAlterarClick();
    f->EditPesoLiq->SetFocus();
    f->EditPesoLiq->selectAll();
    kv::test::type("1.5,3");
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(f->tbGravarClick());
    EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Peso Liquido\".");
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(q("select nfpesoliq from nf where nfcod = 300"), "12.5");
}

TEST_F(TelaManNFEnt, EnterInTheItemGridGoesToTheNextEditableColumnThenTheNextItem)
{
    // The grid or its cell editor.
    const auto naGrade = [this] {
        QWidget *foco = QApplication::focusWidget();
        return foco == f->GridItens || f->GridItens->isAncestorOf(foco);
    };
    f->GridItens->setFocus();
    f->GridItens->setCurrentCell(0, TFormManNFEnt::ColunaGrade("nfivl"));
    kv::test::type("61");
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    // "Vl.Desc" is not typed: Enter passes it.
    EXPECT_TRUE(naGrade());
    EXPECT_EQ(f->GridItens->currentRow(), 0);
    EXPECT_EQ(f->GridItens->currentColumn(), TFormManNFEnt::ColunaGrade("nfiaprovcredicms"));
    EXPECT_EQ(f->GridItens->Cells(TFormManNFEnt::ColunaGrade("nfivl"), 0), "61");

    f->GridItens->setCurrentCell(0, TFormManNFEnt::ColunaGrade("nficbenef"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(naGrade());
    EXPECT_EQ(f->GridItens->currentRow(), 1);
    EXPECT_EQ(f->GridItens->currentColumn(), TFormManNFEnt::ColunaGrade("nfivl"));
}

// An item's "Valor" moves the invoice total; on an entry whose payables are
// written the total stays the payables', and on one whose instalments are
// typed but not yet posted the new total must be theirs, or the save is
// refused, storing nothing.
TEST_F(TelaManNFEnt, ATotalChangeIsRefusedWhileTheEntrysInstalmentsWouldNoLongerAddUp)
{
    static const char *const pagarPorCodigo =
        "insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, cprdocserie, cprvt, "
        "cprnfcod) values (10, 1, 'CPF', 'NF', 20, 5000, '1', 100, 300)";
    static const char *const pagarPorNumero =
        "insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, cprdocserie, cprvt) values "
        "(10, 1, 'CPF', 'NF', 20, 5000, '1', 100)";
    static const char *const parcelas100 =
        "insert into nfpg values (10, 20, 5000, '1', 1, 60, '2026-07-01', 1), (10, 20, 5000, '1', 2, 40, "
        "'2026-08-01', 1)";
    static const char *const parcelas90 =
        "insert into nfpg values (10, 20, 5000, '1', 1, 50, '2026-07-01', 1), (10, 20, 5000, '1', 2, 40, "
        "'2026-08-01', 1)";
    static const char *const porPagar =
        "O valor total da nota fiscal não pode ser alterado: a nota possui contas a pagar lançadas.";
    const struct {
        const char *nome;
        const char *parcelas;  // what the entry carries besides its items
        const char *arroz, *feijao;
        const char *recusa;    // null: saved
        const char *gravado;  // nfvl | nfvlpro | item values
    } casos[] = {
        {"nothing", "", "50,00", "40,00", nullptr, "90|90|50 40"},
        {"payables", pagarPorCodigo, "50,00", "40,00", porPagar, "100|100|60 40"},
        {"payables", pagarPorCodigo, "60,00", "40,01", porPagar, "100|100|60 40"},
        {"payables", pagarPorCodigo, "50,00", "50,00", nullptr, "100|100|50 50"},
        {"payables by number", pagarPorNumero, "50,00", "40,00", porPagar, "100|100|60 40"},
        {"instalments of 100", parcelas100, "50,00", "40,00",
         "O valor total da nota fiscal (90,00) difere da soma das parcelas lançadas (100,00).", "100|100|60 40"},
        {"instalments of 100", parcelas100, "60,00", "40,01",
         "O valor total da nota fiscal (100,01) difere da soma das parcelas lançadas (100,00).", "100|100|60 40"},
        {"instalments of 100", parcelas100, "50,00", "50,00", nullptr, "100|100|50 50"},
        {"instalments of 90", parcelas90, "50,00", "40,00", nullptr, "90|90|50 40"},
        // Instalments that no longer add up are refused on any save, the
        // total left as it is.
        {"instalments of 90, total unchanged", parcelas90, "60,00", "40,00",
         "O valor total da nota fiscal (100,00) difere da soma das parcelas lançadas (90,00).", "100|100|60 40"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.nome) + ": " + c.arroz + " " + c.feijao);
        tdb.exec("delete from cpr; delete from nfpg; update nf set nfvl = 100, nfvlpro = 100 where nfcod = 300; "
                 "update nfi set nfivl = case nfiprocod when 1 then 60 else 40 end");
        if (*c.parcelas)
            tdb.exec(c.parcelas);
        f->Abre(300);
        f->tbAlterarClick();
        celula(0, "nfivl", c.arroz);
        celula(1, "nfivl", c.feijao);
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_EQ(f->tbGravarClick(), c.recusa == nullptr);
        if (c.recusa)
            EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.recusa));
        EXPECT_EQ(q("select concat_ws('|', nfvl::numeric(10,0), nfvlpro::numeric(10,0), (select string_agg("
                    "nfivl::numeric(10,0)::text, ' ' order by nfiprocod) from nfi)) from nf where nfcod = 300"),
                  c.gravado);
    }
}

// Another workstation types the entry's instalments of 100 under the
// invoice row's lock while this one brings the total to 90: this save waits
// for it and then sees the instalments.
TEST_F(TelaManNFEnt, AnotherWorkstationsInstalmentsTypedMeanwhileRefuseTheTotalChange)
{
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("select nfcod from nf where nfcod = 300 for update"));
    estacaoB.Execute(QStringLiteral("insert into nfpg values (10, 20, 5000, '1', 1, 100, '2026-07-01', 1)"));
    celula(0, "nfivl", "50,00");
    celula(1, "nfivl", "40,00");
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    kv::ModalScript script;
    script.press("&OK");
    const bool gravou = f->tbGravarClick();
    terminaB.join();
    EXPECT_FALSE(gravou);
    EXPECT_EQ(script.last().text.section('\n', 1),
              "O valor total da nota fiscal (90,00) difere da soma das parcelas lançadas (100,00).");
    EXPECT_EQ(q("select nfvl::numeric(10,0) || ' ' || (select sum(nfpgv)::numeric(10,0) from nfpg) from nf where "
                "nfcod = 300"),
              "100 100");
}

// The entry's payables and instalments are found by its supplier: moving
// the entry to supplier 21 would leave them under 20, the entry showing
// none and a later total change checked against nothing. The change is
// refused, naming which it has; and the instalments still refuse a total
// they do not add up to.
TEST_F(TelaManNFEnt, ASupplierChangeIsRefusedWhileTheEntryHasInstalmentsOrPayables)
{
    const struct {
        const char *nome;
        const char *carrega;
        const char *recusa;
    } casos[] = {
        {"instalments", "insert into nfpg values (10, 20, 5000, '1', 1, 100, '2026-07-01', 1)",
         "O fornecedor da nota fiscal não pode ser alterado: a nota possui parcelas lançadas."},
        {"payables",
         "insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, cprdocserie, cprvt, "
         "cprnfcod) values (10, 1, 'CPF', 'NF', 20, 5000, '1', 100, 300)",
         "O fornecedor da nota fiscal não pode ser alterado: a nota possui contas a pagar lançadas."},
    };
    // Supplier 21 in the entry's own state, so that its items' CFOP stay
    // valid.
    tdb.exec("update par set parmuncod = 1 where parcod = 21");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("delete from cpr; delete from nfpg; update nf set nfparcod = 20 where nfcod = 300");
        tdb.exec(c.carrega);
        f->Abre(300);
        f->tbAlterarClick();
        f->EditParceiro->SetText("21");
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(f->tbGravarClick());
        EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.recusa));
        EXPECT_EQ(q("select nfparcod || ' ' || (select count(*) from nfpg where nfpgnfparcod = nfparcod) from nf "
                    "where nfcod = 300"),
                  "20 " + QString::number(std::string(c.nome) == "instalments" ? 1 : 0));
        // The supplier back, the instalments of 100 still refuse a total of 90.
        f->EditParceiro->SetText("20");
        celula(0, "nfivl", "50,00");
        celula(1, "nfivl", "40,00");
        script.press("&OK");
        EXPECT_FALSE(f->tbGravarClick());
    }
}

} // namespace
