// "&Gravar" and "&Excluir" on the goods entry screen headless: a keyed
// entry saved with its message, the save's refusals each leaving the entry
// in insert state with nothing written, the exit-date questions at their day
// thresholds, and the deletion's questions and refusals.

#include "core/PastasAutomaticas.h"
#include "core/Sessao.h"
#include "core/TFormAguarde.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/entry/TFormNF.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "shell/RegistroTelas.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// The body of a dialog: its text after the first line, or empty when there is none.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Each test starts on a new TFormNF over the entry database, with the server clock fixed on 15
// June 2026 at 10:30.
struct GravaTelaNF : ::testing::Test, kv::test::BancoEntrada {
    TFormNF *f = nullptr;

    GravaTelaNF()
    {
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:00-03"));
        // seq_cpr10 exists before any save needs it, and opnfbloqest is set to 'N' on every
        // operation.
        tdb.exec("create sequence if not exists seq_cpr10; update opnf set opnfbloqest = 'N'");
        f = new TFormNF;
        kv::test::showActive(f);
    }
    ~GravaTelaNF() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    // Reads a field of the header dataset QueryNF by name; the tests read and write the header
    // through it.
    TField *campo(const char *nome) const { return f->QueryNF.FieldByName(QString::fromLatin1(nome)); }
    // Invoice 4321/1 of Alimentos under `operacao`, issued on the 10th: one
    // line of rice (10 boxes of 6 for 240.00) and two instalments of 120.00.
    void digita(int operacao = 1)
    {
        // Order matters here. The operation's button handler runs after its code is set, and the
        // CNPJ goes through enter, text and exit as typing would, so the partner is looked up
        // before the header fields are written.
        f->tbNovo->Click();
        campo("nfopnfcod")->SetAsInteger(operacao);
        f->bbOperacaoClick(f->DBEditOperacao);
        f->EditCNPJ->OnEnter(f->EditCNPJ);
        f->EditCNPJ->SetText(QStringLiteral("12345678000195"));
        f->EditCNPJExit(f->EditCNPJ);
        f->EditCentroCusto->SetText(QStringLiteral("5"));
        f->EditConta->SetText(QStringLiteral("2"));
        const QDateTime emissao(QDate(2026, 6, 10), QTime(8, 0));
        // The header agrees with the line and the instalments: 240 in products and 240 in total.
        const std::pair<const char *, QVariant> cabecalho[] = {
            {"nfnum", 4321},     {"nfserie", "1"},        {"nfdtemi", emissao}, {"nfdtsai", emissao},
            {"nftipofrete", "C"}, {"nfvlpro", 240},       {"nfvl", 240}};
        for (const auto &[c, v] : cabecalho)
            campo(c)->SetValue(v);
        // One posted line: 10 boxes for 240.
        f->QueryNFI.Append();
        const std::pair<const char *, QVariant> linha[] = {
            {"nfiprocod", 1}, {"nfiuvecod", 11}, {"nfiuvedes", "FARDO 6X5KG"}, {"nfiuveun", "FD"},
            {"nfiqtde", 10},  {"nfiuvemult", 6}, {"nfivl", 240}};
        for (const auto &[c, v] : linha)
            f->QueryNFI.FieldByName(QString::fromLatin1(c))->SetValue(v);
        f->QueryNFI.Post();
        // Two instalments of 120 make 240. They fall due on the 10th of July (6 + 1) and of August
        // (6 + 2).
        for (int i = 1; i <= 2; ++i) {
            f->QueryCPRPG.Append();
            f->QueryCPRPG.FieldByName(QStringLiteral("cprpgcod"))->SetAsInteger(i);
            f->QueryCPRPG.FieldByName(QStringLiteral("cprpgtccod"))->SetAsInteger(1);
            f->QueryCPRPG.FieldByName(QStringLiteral("cprpgv"))->SetAsInteger(120);
            f->QueryCPRPG.FieldByName(QStringLiteral("cprpgdvenc"))->SetAsDate(QDate(2026, 6 + i, 10));
            f->QueryCPRPG.Post();
        }
    }
    // Counts the live entries numbered 4321, leaving out deleted ones with status EX.
    QString entradas() const { return noBanco("select count(*) from nf where nfnum = 4321 and nfsta <> 'EX'"); }
};

TEST_F(GravaTelaNF, AKeyedEntrySavesWithItsMessageAndIsShownStored)
{
    digita();
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    // Only one dialog appears, the success message.
    ASSERT_EQ(script.shown().size(), 1u);
    // The message names the entry stored.
    EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso!\nEntrada "
                                        + noBanco("select nfcod from nf where nfnum = 4321") + ": nota 4321, série 1.");
    EXPECT_EQ(entradas(), "1");
    // The stored header has status SA, emission type T, species NF and a model filled in.
    EXPECT_EQ(noBanco("select concat_ws('|', nfsta, nftipoemissao, nfespecie, nfmodelo is not null) from nf where "
                      "nfnum = 4321"),
              "SA|T|NF|t");
    // Both instalments are stored under the entry's payable.
    EXPECT_EQ(noBanco("select count(*) from cprpg join cpr on cprcod = cprpgcprcod join nf on nfcod = cprnfcod where "
                      "nfnum = 4321"),
              "2");
    EXPECT_NE(f->QueryNF.State(), dsInsert);
}

// The supplier's XML cannot be kept once the entry is saved: the entry shows
// as saved with a warning of what is left, and "Gravar" again writes nothing.
TEST_F(GravaTelaNF, AFailureAfterTheSaveIsAWarningAndTheEntryStaysSaved)
{
    // The same key goes into the XML's Id and into the blocking folder's name, so the save targets
    // exactly that path.
    const QString chave = QStringLiteral("35260612345678000195550010000043211000043210");
    QTemporaryDir instalacao;
    // The installation folder of company 10 points at the temporary directory, where
    // PastaXMLEntradas builds the entries' XML folder for 15 June.
    tdb.exec(QStringLiteral("update conf set confdirinst = '%1' where confempparcod = 10").arg(instalacao.path()));
    QString pasta;
    PastaXMLEntradas(pasta, QDate(2026, 6, 15));
    ASSERT_FALSE(pasta.isEmpty());
    // A folder where the file should go: the file cannot be written.
    ASSERT_TRUE(QDir(pasta).mkpath(QStringLiteral("NFe") + chave + QStringLiteral("-nfe.xml")));
    digita();
    // Set after digita, as if the XML had been loaded, so the save tries to keep it.
    f->XMLCarregado = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe "
        "versao=\"4.00\" Id=\"NFe%1\"><ide><cUF>35</cUF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie>"
        "<nNF>4321</nNF><dhEmi>2026-06-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF></ide><emit><CNPJ>12345678000195</CNPJ>"
        "<xNome>ALIMENTOS LTDA</xNome></emit></infNFe></NFe>")
                          .arg(chave);
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(corpo(script.last()).startsWith("Nota gravada; falta guardar o XML do fornecedor na pasta de XML "
                                                    "de entradas ("))
            << corpo(script.last()).toStdString();
    }
    // The entry is saved despite the warning: it is no longer being inserted and is counted once.
    EXPECT_NE(f->QueryNF.State(), dsInsert);
    EXPECT_EQ(entradas(), "1");
    {
        kv::ModalScript script;
        // A second Gravar shows nothing, and the counts below show it wrote no second entry or
        // payable.
        f->tbGravar->Click();
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_EQ(entradas(), "1");
    EXPECT_EQ(noBanco("select count(*) from cpr join nf on nfcod = cprnfcod where nfnum = 4321"), "1");
}

TEST_F(GravaTelaNF, EachRefusalWritesNothingAndKeepsTheEntryBeingInserted)
{
    // Each case starts from a fresh digita, changes one thing and expects that save to abort with
    // its message.
    const struct {
        const char *caso;
        std::function<void(GravaTelaNF &)> muda;
        const char *mensagem;
    } casos[] = {
        {"header against items",
         [](GravaTelaNF &t) {
             // 300 in the header against the line's 240.
             t.campo("nfvlpro")->SetAsInteger(300);
         },
         "Campo :Vl Produtos. Valor do cabeçalho difere do somatório dos ítens.\nVl. Cab. :300,00\nVl. Itens:240,00\n"},
        {"instalments that do not add up",
         [](GravaTelaNF &t) {
             // Removing the second instalment leaves 120 against the 240 total.
             t.f->QueryCPRPG.Last();
             t.f->QueryCPRPG.Delete();
         },
         "O valor total das parcelas não confere com o valor total da nota fiscal."},
        {"no instalments",
         [](GravaTelaNF &t) {
             while (!t.f->QueryCPRPG.IsEmpty())
                 t.f->QueryCPRPG.Delete();
         },
         "Informe as condições de pagamento."},
        {"no cost centre", [](GravaTelaNF &t) { t.f->EditCentroCusto->SetText(QString()); },
         "Informe o Centro de Custo."},
        {"issue after exit",
         [](GravaTelaNF &t) { t.campo("nfdtsai")->SetAsDateTime(QDateTime(QDate(2026, 6, 9), QTime(8, 0))); },
         "Data de emissão não pode ser posterior à data de saída."},
        {"no freight type", [](GravaTelaNF &t) { t.campo("nftipofrete")->Clear(); }, "Informe o tipo de Frete"},
        {"a live entry with that number",
         [](GravaTelaNF &t) { t.entrada(800, 20, 4321, "1", "NA"); }, "Nota Fiscal já cadastrada."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        digita();
        c.muda(*this);
        // Taken after the change, so the duplicate case starts from 1 and must stay at 1.
        const QString antes = entradas();
        kv::ModalScript script;
        script.press("&OK");
        // The refusal comes out of the click as EAbort.
        EXPECT_THROW(f->tbGravar->Click(), EAbort);
        ASSERT_GE(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(entradas(), antes);
        EXPECT_EQ(noBanco("select count(*) from estmv"), "0");
        EXPECT_EQ(f->QueryNF.State(), dsInsert);
        // Removes the duplicate row so the next case starts clean.
        tdb.exec("delete from nf where nfcod = 800");
        // Cancel asks a question, and Sim confirms dropping the insert before the next digita.
        kv::ModalScript sai;
        sai.press("&Sim");
        f->QueryNF.Cancel();
    }
}

// True when a wait window is showing at top level, which catches one left open by an aborted save.
bool aguardeAberto()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormAguarde *>(w) && w->isVisible())
            return true;
    return false;
}

TEST_F(GravaTelaNF, AnUnknownCodeLeftInTheFocusedFieldStopsTheSaveBeforeAnyCheck)
{
    digita();
    // The operation field holds focus, so the save first checks the code left in it.
    f->DBEditOperacao->SetFocus();
    ASSERT_EQ(f->ActiveControl(), f->DBEditOperacao);
    // Typed and not yet left: the field's own lookup has not run.
    campo("nfopnfcod")->SetAsInteger(999);
    {
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_THROW(f->tbGravar->Click(), EAbort);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8("Código \"nfopnfcod\" inexistente!"));
        // The abort does not leave the wait window showing.
        EXPECT_FALSE(aguardeAberto());
    }
    EXPECT_EQ(entradas(), "0");
    EXPECT_EQ(f->QueryNF.State(), dsInsert);

    // The known code saves, and the wait window is gone afterwards.
    campo("nfopnfcod")->SetAsInteger(1);
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_TRUE(corpo(script.last()).startsWith("Nota fiscal gravada com sucesso!\nEntrada "));
    EXPECT_EQ(entradas(), "1");
    EXPECT_FALSE(aguardeAberto());
}

TEST_F(GravaTelaNF, OwnIssueWithoutALayoutUsesNoNumber)
{
    // Operation 8 has no layout row in eol here, so the save refuses and writes no invoice.
    digita(8);
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_THROW(f->tbGravar->Click(), EAbort);
    EXPECT_EQ(corpo(script.last()), "Layout de impressão não informado na operação.");
    EXPECT_EQ(f->QueryNF.State(), dsInsert);
    EXPECT_EQ(noBanco("select count(*) from nf"), "0");
}

// Every row of the dataset as its columns' texts, in order, the one being
// inserted included.
QStringList linhasDe(const TDataSet &ds)
{
    // Rows are read from 1, and one more is read while the dataset is inserting, so a row still
    // being typed is included. For example, two posted lines give two strings, and two posted plus
    // one being inserted give three. Only data fields are listed, as name=value joined by '|'.
    QStringList linhas;
    for (int r = 1; r <= ds.RecordCount() + (ds.State() == dsInsert ? 1 : 0); ++r) {
        QStringList colunas;
        for (const TField *c : ds.Fields())
            if (c->FieldKind() == fkData)
                colunas << c->FieldName() + QLatin1Char('=') + ds.ValueAt(r, c).toString();
        linhas << colunas.join(u'|');
    }
    return linhas;
}

// An entry of the company's own issue, typed with a second line on the
// items panel, fails at the last moment of its save (the commit): the
// screen keeps the header, both lines and the instalments exactly as the
// user left them, and a click on "Gravar" again saves the entry once, with
// both lines and the series' next number.
TEST_F(GravaTelaNF, AnEntryRefusedAtTheEndOfItsSaveKeepsWhatWasTypedAndSavesOnTheNextGravar)
{
    // Links operation 8 to layout 8, whose sequence stands at 300 in series '3'. It also adds a
    // trigger deferred to the commit, so the insert into nf runs and the failure arrives only when
    // the save commits.
    tdb.exec(R"(
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 8, 8);
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 8, 300, '3');
create function falha_ao_confirmar() returns trigger language plpgsql as $$
begin raise exception 'confirmacao recusada'; end $$;
create constraint trigger falha_ao_confirmar after insert on nf deferrable initially deferred
  for each row execute function falha_ao_confirmar();
)");
    digita(8);
    // Five bundles of beans for 250,00 with 18 % of ICMS, typed on the panel.
    f->PageControl1->SetActivePage(f->TabItens);
    // Each field gets focus, pending events run so the focus lands, and select all makes the
    // typing replace the text.
    const auto digitaEm = [](std::initializer_list<std::pair<kv::EditBase *, const char *>> campos) {
        for (const auto &[edit, texto] : campos) {
            edit->SetFocus();
            QCoreApplication::processEvents();
            edit->selectAll();
            kv::test::type(QString::fromLatin1(texto));
        }
    };
    // The second line: 5 of product 2 for 250,00, CST 000, CFOP 1102, base 250 at 18 %.
    digitaEm({{f->EditProCod, "2"}, {f->EditQtde, "5"}, {f->EditVlTotal, "250,00"}, {f->EditCST, "000"},
              {f->EditCFOP, "1102"}, {f->EditBC, "250"}, {f->EditAliqICMS, "18"}});
    f->EditDespNRat->SetFocus();
    QCoreApplication::processEvents();
    // Return on the panel's last field adds the line, making two with the one from digita.
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(f->QueryNFI.RecordCount(), 2);
    // The header's totals of both lines, and the cost centre (leaving the
    // operation for the panel ran its rules again, which left the cost
    // centre of an operation without one empty), typed on the header.
    f->PageControl1->SetActivePageIndex(0);
    // 490 is 240 + 250, and 45 is 18 % of 250, from the only line with ICMS.
    digitaEm({{f->EditCentroCusto, "5"}, {f->DBEditValores[0], "490"}, {f->DBEditValores[1], "250"},
              {f->DBEditValores[2], "45"}, {f->DBEditVlNota, "490"}});
    f->MemoObs->SetFocus();
    QCoreApplication::processEvents();
    kv::test::type(QStringLiteral("ENTREGA PARCIAL"));
    // Each instalment becomes 245, so together they match the new 490 total.
    for (f->QueryCPRPG.First(); !f->QueryCPRPG.Eof(); f->QueryCPRPG.Next()) {
        f->QueryCPRPG.Edit();
        f->QueryCPRPG.FieldByName(QStringLiteral("cprpgv"))->SetAsInteger(245);
        f->QueryCPRPG.Post();
    }
    // A snapshot of everything typed: the four datasets row by row, the CNPJ, the partner's name
    // and the observation.
    const auto tela = [this] {
        return QStringList{linhasDe(f->QueryNF).join(u'\n'), linhasDe(f->QueryNFI).join(u'\n'),
                           linhasDe(f->QueryCPRPG).join(u'\n'), linhasDe(f->QueryNFE).join(u'\n'),
                           f->EditCNPJ->Text(), f->EditParceiroDes->Text(), f->MemoObs->Text()};
    };
    const QStringList digitada = tela();
    ASSERT_TRUE(digitada[0].contains("nfnum=4321|")) << digitada[0].toStdString();

    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(corpo(script.last()).contains("confirmacao recusada")) << corpo(script.last()).toStdString();
    }
    // The failed commit leaves the entry being inserted with every dataset and field as typed, no
    // invoice, and the series still at 300. The number drawn inside the save was rolled back with
    // it.
    EXPECT_EQ(f->QueryNF.State(), dsInsert);
    EXPECT_EQ(tela(), digitada);
    // The products' total of both lines.
    EXPECT_EQ(f->LabelTotais[9]->Caption(), "490,00");
    EXPECT_EQ(noBanco("select count(*) from nf"), "0");
    EXPECT_EQ(noBanco("select elseq from el where ellaycod = 8"), "300");

    // With the trigger gone, the next click saves.
    tdb.exec("drop trigger falha_ao_confirmar on nf");
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->click();
        ASSERT_EQ(script.shown().size(), 1u);
        // The number the own issue drew inside the save.
        EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso!\nEntrada "
                                            + noBanco("select nfcod from nf") + ": nota 301, série 3.");
    }
    // 301 is the series' 300 + 1, stored with emission type P, a total of 490 and the observation
    // as typed.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', nfnum, nfserie, nftipoemissao, trim_scale(nfvl), nfobs), ',') from nf"),
              "301|3|P|490|ENTREGA PARCIAL");
    EXPECT_EQ(noBanco("select string_agg(nfiprocod || ':' || trim_scale(nfiqtde) || ':' || trim_scale(nfivl), ',' "
                      "order by nfiprocod) from nfi"),
              "1:10:240,2:5:250");
    EXPECT_EQ(noBanco("select string_agg(trim_scale(cprpgv)::text, ',' order by cprpgcod) from cprpg"), "245,245");
    // The sequence stays advanced to the number used.
    EXPECT_EQ(noBanco("select elseq from el where ellaycod = 8"), "301");
}

// The items panel typed on the numeric keypad: its point is the decimal
// comma in the quantity, the value and the rates, and the line holds what
// was typed.
TEST_F(GravaTelaNF, APanelLineTypedWithTheKeypadsPointHoldsWhatWasTyped)
{
    digita();
    f->PageControl1->SetActivePage(f->TabItens);
    // Each field gets its first part. Where a second part is given, the keypad's point and then
    // the second part follow.
    for (const auto &[edit, antes, depois] :
         {std::tuple<kv::EditBase *, const char *, const char *>{f->EditProCod, "2", nullptr},
          {f->EditQtde, "2", "5"}, {f->EditVlTotal, "100", "25"}, {f->EditCST, "000", nullptr},
          {f->EditCFOP, "1102", nullptr}, {f->EditBC, "100", "25"}, {f->EditAliqICMS, "17", "5"}}) {
        edit->SetFocus();
        QCoreApplication::processEvents();
        edit->selectAll();
        kv::test::type(QString::fromLatin1(antes));
        if (depois) {
            kv::test::key(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
            kv::test::type(QString::fromLatin1(depois));
        }
    }
    // Typing 17, the keypad point and 5 gives 17,5: the point arrives as a comma.
    EXPECT_EQ(f->EditAliqICMS->Text(), "17,5");
    f->EditDespNRat->SetFocus();
    QCoreApplication::processEvents();
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(f->QueryNFI.RecordCount(), 2);
    ASSERT_TRUE(f->QueryNFI.Locate("nfiprocod", 2));
    QStringList linha;
    for (const char *c : {"nfiqtde", "nfivl", "nfibcicms", "nfialiqicms"})
        linha << f->QueryNFI.FieldByName(QString::fromLatin1(c))->AsDecimal().toString();
    // AsDecimal().toString prints a point, so the screen's 2,5, 100,25 and 17,5 read as 2.5,
    // 100.25 and 17.5. The base follows the value typed.
    EXPECT_EQ(linha.join(u' '), "2.5 100.25 100.25 17.5");
}

TEST_F(GravaTelaNF, TheExitDateQuestionsAppearAtTheirThresholdsAndNoStopsSilently)
{
    // Days between emission and exit: up to 7 gives no question, 8 to 10 the seven-day question,
    // and 11 the ten-day one.
    const struct {
        int dias;
        const char *pergunta;
    } casos[] = {
        {7, nullptr},
        {8, "A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. Deseja continuar?"},
        {10, "A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. Deseja continuar?"},
        {11, "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo assim?"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.dias);
        digita();
        const QDateTime saida(QDate(2026, 6, 14), QTime(8, 0));
        // Emission is the exit date of 14 June minus the case's days; for example, 8 days gives 6
        // June.
        campo("nfdtemi")->SetAsDateTime(saida.addDays(-c.dias));
        campo("nfdtsai")->SetAsDateTime(saida);
        // Stops just after the question: the header then differs from its
        // items, which is asked after the dates.
        campo("nfvlpro")->SetAsInteger(1);
        kv::ModalScript script;
        // Não ends the save with EAbort and no further message. With no question, the OK closes
        // the mismatch message instead.
        script.press(c.pergunta ? "&Não" : "&OK");
        EXPECT_THROW(f->tbGravar->Click(), EAbort);
        if (c.pergunta) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.shown().front()), QString::fromUtf8(c.pergunta));
        } else {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_TRUE(corpo(script.last()).startsWith("Campo :Vl Produtos"));
        }
        EXPECT_EQ(f->QueryNF.State(), dsInsert);
        // Drops the insert so the next case's digita starts a new entry.
        f->QueryNF.Cancel();
    }
}

TEST_F(GravaTelaNF, DeletingAsksOnceForAnEntryNotReleasedAndTwiceForAReleasedOne)
{
    digita();
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
    }
    // Released at save: function 3 may not delete it.
    tdb.exec("insert into fun (funparcod, funempparcod, funfunccod) values (101, 10, 3)");
    {
        kv::ModalScript script;
        // Sim answers the deletion question, and OK closes the refusal.
        script.press("&Sim").press("&OK");
        f->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.last()), "Esta Nota Fiscal já foi atualizada!");
    }
    // Function code 16 lets the deletion go on after a second question.
    tdb.exec("update fun set funfunccod = 16");
    {
        kv::ModalScript script;
        // Three dialogs appear: the first question, the second question about an entry already
        // updated, and the confirmation.
        script.press("&Sim").press("&Sim").press("&OK");
        f->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(corpo(script.shown()[1]), "Nota já atualizada!\nTem certeza que deseja excluir esta nota fiscal?");
        EXPECT_EQ(corpo(script.last()), "Nota Excluída.");
    }
    // The deleted entry stays in the table with status EX.
    EXPECT_EQ(noBanco("select nfsta from nf where nfnum = 4321"), "EX");
}

} // namespace
