// "Entrada de Importação" headless: the pending invoice asked about on
// opening, a new invoice keyed through the screen (the header, an item
// found by its barcode among the supplier's products, two instalments)
// saved and shown numbered, and the save's first refusals.

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/import/TDMImportacao.h"
#include "purchasing/import/TFormNFImportacao.h"
#include "purchasing/tests/ApoioImportacao.h"
#include "shell/RegistroTelas.h"

#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioFalhaInjetada.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

struct TelaImportacao : ::testing::Test, kv::test::BancoImportacao {
    std::unique_ptr<TFormNFImportacao> f;

    TelaImportacao()
    {
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-12-10 15:00:00-03"));
        tdb.exec("insert into cst (cstcod, cstorigem, csttributacao) values ('100', '1', 'ESTRANGEIRA TRIBUTADA'); "
                 "insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values (3102, 'COMPRA DO EXTERIOR', 'E', "
                 "'F')");
    }
    ~TelaImportacao() override
    {
        f.reset();
        kv::LimpaRegistroTelas();
    }
    void abre()
    {
        f = std::make_unique<TFormNFImportacao>();
        kv::test::showActive(f.get());
    }
    TField *campo(const char *nome) const { return f->DM()->QNF.FieldByName(QString::fromLatin1(nome)); }
    kv::EditBase *editItem(const char *nome) const { return f->editItem(QString::fromLatin1(nome)); }
    // The supplier's code typed over the one shown, and the field left.
    void digitaFornecedor(const char *codigo)
    {
        f->DBEdit1->setFocus();
        f->DBEdit1->DoEnter();
        f->DBEdit1->selectAll();
        kv::test::type(QString::fromLatin1(codigo));
        f->DBEdit1->DoExit();
    }
    // A new invoice of Alimentos (20) under the import operation, its header
    // as the user types it.
    void cabecalho()
    {
        f->tbNovo->Click();
        campo("nfopnfcod")->SetAsInteger(60);
        f->AplicarOperacao();
        digitaFornecedor("20");
        const QDateTime emissao(QDate(2026, 12, 1), QTime(9, 0));
        const std::pair<const char *, QVariant> valores[] = {
            {"nfdtemi", emissao},         {"nfdtsai", emissao}, {"nfvol", 2},       {"nfespecievolume", "CAIXA"},
            {"nfnumeracaovolume", "1-2"}, {"nfvlpro", 1000},    {"nfbcicms", 1000}, {"nfvlicms", 180}};
        for (const auto &[c, v] : valores)
            campo(c)->SetValue(v);
        f->DBEdit5Exit(f->DBEdit5);
    }
    // An item found by the search mode and code, with its value, ICMS base
    // and ICMS, and the declaration it came in.
    void item(const char *modo, const char *codigo, const char *qtde, const char *valor, const char *icms)
    {
        f->bbPro->SetCaption(QString::fromLatin1(modo));
        f->Edit10->SetText(QString::fromLatin1(codigo));
        f->Edit10Exit(f->Edit10);
        const std::pair<const char *, const char *> panel[] = {{"EditQtde", qtde},
                                                               {"EditValor", valor},
                                                               {"EditCFOP", "3102"},
                                                               {"EditCST", "100"},
                                                               {"EditAliqICMS", "18,00"},
                                                               {"EditBCICMS", valor},
                                                               {"EditVLICMS", icms},
                                                               {"EditDInum", "26/0000123-4"},
                                                               {"EditDIdtReg", "25/11/2026"},
                                                               {"EditDIDtDesemb", "28/11/2026"},
                                                               {"EditDIAdicao", "1"},
                                                               {"EditDILocal", "SANTOS"}};
        for (const auto &[nome, texto] : panel)
            editItem(nome)->SetText(QString::fromUtf8(texto));
        f->cbDIUF->SetItemIndex(f->cbDIUF->Items().indexOf(QStringLiteral("SP")));
        f->AdicionarItem();
    }
    // The customs broker's invoice, 50.00, apportioned over the items.
    void despesa(const char *numero)
    {
        const std::pair<TEdit *, const char *> textos[] = {{f->EditOPNFCod2, "65"}, {f->EditForCod2, "21"},
                                                           {f->Edit5, numero},      {f->Edit6, "1"},
                                                           {f->Edit9, "50,00"},     {f->EditTCODCod, "1"}};
        for (const auto &[e, t] : textos)
            e->SetText(QString::fromLatin1(t));
        f->MKDEmi->SetText(QStringLiteral("02/12/2026"));
        f->MKDSaid->SetText(QStringLiteral("02/12/2026"));
        f->MKVencDesp->SetText(QStringLiteral("05/01/2027"));
        f->Edit6Exit(f->Edit6);
    }
    void parcelas()
    {
        const std::pair<const char *, const char *> parcelas[] = {{"1", "10/02/2027"}, {"2", "10/01/2027"}};
        for (const auto &[numero, vencimento] : parcelas) {
            f->Edit1->SetText(QString::fromLatin1(numero));
            f->EditTCCod->SetText(QStringLiteral("1"));
            f->Edit2->SetText(QStringLiteral("500,00"));
            f->MkVenc->SetText(QString::fromLatin1(vencimento));
            f->IncluirParcela();
        }
    }
};

TEST_F(TelaImportacao, APendingInvoiceIsReopenedOnYesAndDiscardedOnNo)
{
    const struct {
        const char *resposta;
        const char *banco;
        bool editando;
    } casos[] = {{"&Sim", "1 2", true}, {"&Não", "0 0", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.resposta);
        tdb.exec("delete from nfi; delete from nf; "
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, "
                 "nfcadhorario) values (701, 10, 20, 0, '0', 'NA', 60, 'P', '2026-12-02 10:00'); "
                 "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfiimpdecimportnum) values "
                 "(701, 1, 11, 1, '26/0001'), (701, 2, 21, 1, '26/0001')");
        kv::ModalScript script;
        script.press(QString::fromUtf8(c.resposta));
        abre();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Você possui nota de importação pendente. Deseja continuar digitação?");
        EXPECT_EQ(script.last().caption, "Mensagem de Confirmação");
        EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from nf), (select count(*) from nfi))"), c.banco);
        EXPECT_EQ(f->DM()->QNF.State() == dsEdit, c.editando);
        if (c.editando) {
            EXPECT_EQ(campo("nfcod")->AsInteger(), 701);
            // The operation's account and cost centre: the invoice has no
            // payable yet.
            EXPECT_EQ(f->EditContaCod->Text(), "2");
            EXPECT_EQ(f->EditCentroCustoCod->Text(), "5");
            EXPECT_EQ(f->EditCentroCustoDes->Text(), "COMPRAS");
            f->DM()->QNF.Cancel();
        }
        f.reset();
    }
}

// A new header's "Lançamento", "Emissão" and "Saída" are the shop's day and
// time, the session's, not the workstation's: 22:00 in Sao Paulo is 01:00 of
// the next day in UTC.
TEST_F(TelaImportacao, ANewHeaderIsDatedByTheServersClockInTheSessionsZone)
{
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-10 22:00:00-03"));
    const kv::test::FusoEstacao utc("UTC");
    abre();
    f->tbNovo->Click();
    const QDateTime sessao(QDate(2026, 3, 10), QTime(22, 0));
    for (const char *c : {"nfcadhorario", "nfdtemi", "nfdtsai"})
        EXPECT_EQ(campo(c)->AsDateTime(), sessao) << c;
    EXPECT_EQ(f->DBEdit8->Text(), QStringLiteral("10/03/2026 22:00:00"));
    // The date and the time are shown whole: the text, the edit's frame
    // and its margins fit its width.
    const int moldura = f->DBEdit8->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, f->DBEdit8);
    EXPECT_LE(f->DBEdit8->fontMetrics().horizontalAdvance(f->DBEdit8->text()) + 2 * moldura + 4, f->DBEdit8->width());
}

TEST_F(TelaImportacao, ANewInvoiceKeyedOnTheScreenIsSavedNumberedAndCannotBeAlteredAfter)
{
    abre();
    kv::ModalScript script;
    cabecalho();
    EXPECT_EQ(f->EditContaCod->Text(), "2");
    EXPECT_EQ(campo("nfparcod")->AsInteger(), 20);
    EXPECT_EQ(f->EditForFan->Text(), "ALIMENTOS");
    EXPECT_EQ(campo("nfvl")->AsInteger(), 1000);
    // Rice by the bale's barcode (one packaging), beans by their code.
    item("C.B.", "7890000000017", "10", "600,00", "108,00");
    item("Pro.", "2", "5", "400,00", "72,00");
    // Rice again: "Alterar" brings the stored item back to the panel, and
    // storing it replaces the row.
    script.result(6);
    f->bbPro->SetCaption(QStringLiteral("C.B."));
    f->Edit10->SetText(QStringLiteral("7890000000017"));
    f->Edit10Exit(f->Edit10);
    EXPECT_EQ(corpo(script.last()), "Registro já existente. O que deseja fazer?");
    EXPECT_EQ(editItem("EditValor")->Text(), "600,00");
    EXPECT_EQ(editItem("EditDInum")->Text(), "26/0000123-4");
    editItem("EditDIVlSiscomex")->SetText(QStringLiteral("0,00"));
    f->AdicionarItem();
    EXPECT_EQ(f->DM()->QNFI.RecordCount(), 2);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), "Valor Produtos: 1.000,00");
    despesa("77");
    QChar enter(13);
    f->MKVencDesp->OnKeyPress(f->MKVencDesp, enter);
    parcelas();
    ASSERT_EQ(script.shown().size(), 1u) << script.last().text.toStdString();
    ASSERT_EQ(f->DM()->QNFI.RecordCount(), 2);
    f->DM()->QNFI.First();
    EXPECT_EQ(f->DM()->QNFI.FieldByName(QStringLiteral("nfiuvecod"))->AsInteger(), 11);
    EXPECT_EQ(f->DM()->QNFI.FieldByName(QStringLiteral("nfiuvemult"))->AsInteger(), 6);
    // The item grid shows quantities and amounts formatted ("10,00", not "10").
    const auto celula = [this](const char *coluna) {
        for (int i = 0; i < f->DBGrid2->ColumnCount(); ++i)
            if (f->DBGrid2->Columns(i)->FieldName() == QLatin1String(coluna))
                return f->DBGrid2->model()->index(0, i).data().toString();
        return QStringLiteral("(no column)");
    };
    EXPECT_EQ(celula("nfiqtde"), "10,00");
    EXPECT_EQ(celula("nfiuvemult"), "6,00");
    EXPECT_EQ(celula("nfivl"), "600,00");
    EXPECT_EQ(celula("nfiprocod"), "1");
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), "Valor Produtos: 1.000,00");
    ASSERT_EQ(f->DM()->QNFOD.RecordCount(), 1);
    EXPECT_EQ(f->DM()->QNFOD.FieldByName(QStringLiteral("nfodobs"))->AsString(),
              "Lancamento automatico ref despesas entrada mercadoria");
    // Keyed February first, then January: numbered by due date.
    f->DM()->QCPRPg.First();
    EXPECT_EQ(f->DM()->QCPRPg.FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime().date(), QDate(2027, 1, 10));
    EXPECT_EQ(f->LabelDiferenca->Caption(), "Diferença: 0,00");

    // Supplier change after the first item: refused, the previous one back.
    script.press("&OK");
    digitaFornecedor("21");
    EXPECT_EQ(corpo(script.last()), "O fornecedor não pode ser alterado quando se tem item lançado!");
    EXPECT_EQ(campo("nfparcod")->AsInteger(), 20);
    EXPECT_EQ(f->EditForDes->Text(), "ALIMENTOS SA");

    // The save's question is the only dialog on the way.
    const size_t antes = script.shown().size();
    script.press("&Sim");
    f->tbGravar->Click();
    ASSERT_EQ(script.remaining(), 0);
    EXPECT_EQ(script.shown().size(), antes + 1) << script.last().text.toStdString();
    const int nfcod = campo("nfcod")->AsInteger();
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', nfnum, nfsta, nftipoemissao, nfmodelo) from nf where "
                                     "nfcod = %1")
                          .arg(nfcod)),
              "101|NA|P|55");
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws(' ', count(*) filter (where cprparcod = 20), count(*) filter "
                                     "(where cprparcod = 21)) from cprpg join cpr on cprcod = cprpgcprcod where "
                                     "cprnfcod = %1")
                          .arg(nfcod)),
              "2 1");
    EXPECT_EQ(noBanco("select estqtdebloq from est where estprocod = 1 and estempparcod = 10"), "60");
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from nfod where nfodnfnum = 101 and nfodnfparcod = 20")), "1");
    EXPECT_EQ(f->DM()->QNF.State(), dsBrowse);
    EXPECT_EQ(f->EditNFNum->Text(), "101");

    script.press("&OK");
    f->tbAlterar->Click();
    EXPECT_EQ(corpo(script.last()), "Não é possível alterar essa Nota Fiscal");
    EXPECT_EQ(f->DM()->QNF.State(), dsBrowse);
}

// The invoice keyed as above with an observation typed, its save failing at
// each statement in turn (the commit included): every time nothing is
// stored, the screen keeps the header, lines, expense, instalments and the
// observation, still in edit; the save after the last failure stores the
// invoice once, its observation with it.
TEST_F(TelaImportacao, ASaveFailingAtAnyStatementStoresNothingAndKeepsTheInvoiceAndItsObservation)
{
    abre();
    kv::ModalScript script;
    cabecalho();
    item("C.B.", "7890000000017", "10", "600,00", "108,00");
    item("Pro.", "2", "5", "400,00", "72,00");
    despesa("77");
    QChar enter(13);
    f->MKVencDesp->OnKeyPress(f->MKVencDesp, enter);
    parcelas();
    f->Mnfobs->setFocus();
    QCoreApplication::processEvents();
    kv::test::type(QStringLiteral("CONTAINER 40"));
    const auto tela = [this] {
        const auto linhas = [](TDataSet &q) {
            QStringList l;
            for (int r = 1; r <= q.RecordCount(); ++r) {
                QStringList v;
                for (TField *c : q.Fields())
                    if (c->FieldKind() == fkData)
                        v << q.ValueAt(r, c).toString();
                l << v.join(u'|');
            }
            return l.join(u'\n');
        };
        return QStringList{linhas(f->DM()->QNF),    linhas(f->DM()->QNFI), linhas(f->DM()->QNFOD),
                           linhas(f->DM()->QCPRPg), f->Mnfobs->Text(),     f->lbTotalVlProdutos->Caption(),
                           f->EditContaCod->Text(), f->EditCentroCustoCod->Text(),
                           QString::number(f->DM()->QNF.State())};
    };
    const QStringList digitada = tela();
    ASSERT_EQ(digitada[4], "CONTAINER 40");
    const QString banco = QStringLiteral(
        "select concat_ws(' ', (select count(*) from nf), (select count(*) from nfi), (select count(*) from cpr), "
        "(select coalesce(sum(estqtdebloq), 0) from est), (select count(*) from estmv))");
    const QString antes = noBanco(banco);
    kv::test::FalhaEmCadaComando(
        db,
        [&] {
            script.press("&Sim");
            script.press("&OK");
            f->tbGravar->Click();
        },
        [&](int comando) {
            const QString dito = corpo(script.last());
            EXPECT_TRUE(dito.contains(QStringLiteral("falha injetada no comando %1 (").arg(comando), Qt::CaseInsensitive))
                << dito.toStdString();
            EXPECT_EQ(tela(), digitada) << dito.toStdString();
            EXPECT_EQ(noBanco(banco), antes) << dito.toStdString();
        });
    const int nfcod = campo("nfcod")->AsInteger();
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', nfnum, nfsta, nfobs) from nf where nfcod = %1").arg(nfcod)),
              "101|NA|CONTAINER 40");
    EXPECT_EQ(noBanco("select count(*) from nf where nfnum = 101"), "1");
    EXPECT_EQ(noBanco("select estqtdebloq from est where estprocod = 1 and estempparcod = 10"), "60");
    EXPECT_EQ(f->DM()->QNF.State(), dsBrowse);
    EXPECT_EQ(f->Mnfobs->Text(), "CONTAINER 40");
}

TEST_F(TelaImportacao, AnExpenseInvoiceStoredForTheCompanyIsRefusedOnLeavingItsFields)
{
    tdb.exec("insert into nfod (nfodnum, nfodserie, nfodforparcod, nfodnfempparcod, nfodopnfcod, nfodvc) values "
             "(88, '1', 21, 10, 65, 10)");
    abre();
    kv::ModalScript script;
    cabecalho();
    script.press("&OK");
    despesa("88");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), "Despesa já lançada no Sistema.");
    EXPECT_EQ(f->Edit6->Text(), "");
    // Another number goes on.
    despesa("89");
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(TelaImportacao, AProductOfAnotherSupplierIsNotFoundAndTheSuppliersListOpens)
{
    abre();
    kv::ModalScript script;
    cabecalho();
    // Soda is Bebidas' product, not Alimentos'.
    script.result(0);
    f->bbPro->SetCaption(QStringLiteral("Pro."));
    f->Edit10->SetText(QStringLiteral("3"));
    f->Edit10Exit(f->Edit10);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().flags, 0) << "the product list, not a message";
    EXPECT_EQ(f->EditUveCod->Text(), "");
    EXPECT_EQ(editItem("EditProDes")->Text(), "");
    // The reference of one of Alimentos' products is found at once.
    f->bbPro->SetCaption(QStringLiteral("Ref."));
    f->Edit10->SetText(QStringLiteral("FJN"));
    f->Edit10Exit(f->Edit10);
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(f->Edit10->Text(), "2");
    EXPECT_EQ(editItem("EditProDes")->Text(), "FEIJAO");
    EXPECT_EQ(editItem("EditMult")->Text(), "10");
}

// The exit date's questions by days after the emission, each answered No:
// the save stops there and writes nothing.
TEST_F(TelaImportacao, TheExitDateQuestionsAtTheirThresholds)
{
    abre();
    kv::ModalScript script;
    cabecalho();
    const QString primeira = QStringLiteral("A data de saída pode estar errada. Ela supera em 7(sete) dias a data "
                                            "de emissão. Deseja continuar?");
    const QString segunda = QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! "
                                           "Deseja lançar mesmo assim?");
    const struct {
        int dias;
        QString pergunta;
    } casos[] = {{7, QString()}, {8, primeira}, {10, primeira}, {11, segunda}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.dias);
        // Emission on the 1st of November: every exit date is in the past.
        const QDateTime emissao(QDate(2026, 11, 1), QTime(9, 0));
        campo("nfdtemi")->SetValue(emissao);
        campo("nfdtsai")->SetValue(emissao.addDays(c.dias));
        const size_t antes = script.shown().size();
        // Yes to the save, No to a question (or OK to the service's refusal).
        script.press("&Sim").press(c.pergunta.isEmpty() ? "&OK" : "&Não");
        f->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), antes + 2);
        EXPECT_EQ(script.shown()[antes].caption, "Mensagem de Confirmação");
        if (c.pergunta.isEmpty()) {
            EXPECT_EQ(script.last().flags & 16, 0) << corpo(script.last()).toStdString();
        } else {
            EXPECT_EQ(corpo(script.last()), c.pergunta);
            EXPECT_EQ(script.last().caption, "Mensagem de Confirmação");
        }
        EXPECT_EQ(noBanco("select count(*) from nf"), "0");
    }
}

// The header's dates and times are read whole: "01/12/2026 09:00:00", not
// its tail "12/2026 09:00:00".
TEST_F(TelaImportacao, TheHeadersDatesAndTimesShowWhole)
{
    abre();
    kv::ModalScript script;
    cabecalho();
    for (TDBEdit *e : {f->DBEdit8, f->DBEdit6, f->DBEdit7}) {
        SCOPED_TRACE(e->objectName().toStdString());
        const QString texto = e->displayText();
        EXPECT_EQ(texto.size(), 19) << texto.toStdString();
        // The room inside the frame and the edit's own margins.
        const int moldura = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        EXPECT_LE(e->fontMetrics().horizontalAdvance(texto), e->width() - 2 * moldura - 4) << texto.toStdString();
    }
    EXPECT_EQ(f->DBEdit6->displayText(), "01/12/2026 09:00:00");
}

TEST_F(TelaImportacao, DeletionRefusalsByStatusAndFunction)
{
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, "
             "nfcadhorario) values (801, 10, 20, 55, '2', 'NA', 60, 'P', '2026-12-02 10:00')");
    abre();
    kv::ModalScript script;
    const struct {
        const char *status, *mensagem;
    } casos[] = {
        {"EX", "Esta Nota Fiscal já foi excluída!"},
        // A posted invoice needs a user of function 1 or 16.
        {"SA", "Esta Nota Fiscal já foi atualizada!"},
        // An invoice this screen numbered is the company's own issue.
        {"NA", "Não é possível excluir uma nota impressa em próprio formulário nessa rotina."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        TQuery &nf = f->DM()->QNF;
        nf.Close();
        nf.Params[0].SetAsInteger(801);
        AbreTabela(&nf);
        tdb.exec(QStringLiteral("update nf set nfsta = '%1' where nfcod = 801").arg(QLatin1String(c.status)));
        script.press("&Sim").press("&OK");
        f->tbExcluir->Click();
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(script.shown()[script.shown().size() - 2].caption, "Mensagem de Confirmação");
        EXPECT_TRUE(script.last().text.endsWith(QString::fromUtf8(c.mensagem))) << script.last().text.toStdString();
        EXPECT_EQ(noBanco("select nfsta from nf where nfcod = 801"), c.status);
    }
}

TEST_F(TelaImportacao, SavingAsksFirstThenWantsCostCentreAndAccountBeforeAnyOtherRule)
{
    abre();
    kv::ModalScript script;
    // A header with no item at all: only the cost centre and the account
    // are checked before the other rules.
    f->tbNovo->Click();
    campo("nfopnfcod")->SetAsInteger(60);
    const struct {
        const char *centro, *conta, *mensagem;
    } casos[] = {{"", "2", "Informe o Centro de Custo."},
                 {"X", "2", "Informe o Centro de Custo."},
                 {"5", "", "Informe a Conta Gerencial."}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        f->EditCentroCustoCod->SetText(QString::fromLatin1(c.centro));
        f->EditContaCod->SetText(QString::fromLatin1(c.conta));
        script.press("&Sim").press("&OK");
        f->tbGravar->Click();
        EXPECT_EQ(corpo(script.shown()[script.shown().size() - 2]), "Tem certeza que deseja gravar esta nota fiscal?");
        // A question, not a deletion: no bin icon.
        EXPECT_EQ(script.shown()[script.shown().size() - 2].caption, "Mensagem de Confirmação");
        EXPECT_EQ(corpo(script.last()), c.mensagem);
        EXPECT_EQ(f->DM()->QNF.State(), dsInsert);
    }
    // No to the question stops quietly.
    const size_t antes = script.shown().size();
    script.press("&Não");
    f->tbGravar->Click();
    EXPECT_EQ(script.shown().size(), antes + 1);
    EXPECT_EQ(noBanco("select count(*) from nf"), "0");
}

// The operation as a clerk gives it, typed into its field and left: it is
// the invoice's operation from then on, so the item line finds its PIS/COFINS
// configuration and Enter in "Valor SISCOMEX" adds the item with its taxes.
TEST_F(TelaImportacao, AnOperationTypedIntoItsFieldServesTheItemLine)
{
    abre();
    kv::ModalScript script;
    f->tbNovo->Click();
    f->DBEditOpnfCod->setFocus();
    kv::test::type(QStringLiteral("60"));
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(f->DM()->Operacao.codigo, 60);
    EXPECT_EQ(f->EditContaCod->Text(), "2");
    digitaFornecedor("20");
    f->PageControl1->SetActivePage(f->tbsItens);
    f->bbPro->SetCaption(QStringLiteral("Pro."));
    f->Edit10->SetText(QStringLiteral("2"));
    f->Edit10Exit(f->Edit10);
    editItem("EditQtde")->SetText(QStringLiteral("5"));
    // The value typed and left: the taxes are suggested from it.
    editItem("EditValor")->setFocus();
    kv::test::type(QStringLiteral("400,00"));
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(editItem("EditCSTPisCofins")->Text(), "50");
    const std::pair<const char *, const char *> painel[] = {
        {"EditCFOP", "3102"},       {"EditCST", "100"},            {"EditAliqICMS", "18,00"},
        {"EditBCICMS", "400,00"},   {"EditVLICMS", "72,00"},       {"EditDInum", "26/0000123-4"},
        {"EditDIAdicao", "1"},      {"EditDILocal", "SANTOS"}};
    for (const auto &[nome, texto] : painel)
        editItem(nome)->SetText(QString::fromUtf8(texto));
    // The declaration's dates take digits; the slashes are the mask's.
    for (const char *data : {"EditDIdtReg", "EditDIDtDesemb"}) {
        editItem(data)->setFocus();
        editItem(data)->selectAll();
        kv::test::type(QString::fromLatin1(data[6] == 'd' ? "25112026" : "28112026"));
    }
    EXPECT_EQ(editItem("EditDIdtReg")->Text(), "25/11/2026");
    f->cbDIUF->SetItemIndex(f->cbDIUF->Items().indexOf(QStringLiteral("SP")));
    auto *siscomex = editItem("EditDIVlSiscomex");
    siscomex->setFocus();
    kv::test::type(QStringLiteral("0,00"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), siscomex);
    ASSERT_EQ(script.shown().size(), 0u) << script.last().text.toStdString();
    ASSERT_EQ(f->DM()->QNFI.RecordCount(), 1);
    EXPECT_EQ(f->DM()->QNFI.FieldByName(QStringLiteral("nficstpiscofinscod"))->AsString(), "50");
    EXPECT_EQ(f->DM()->QNFI.FieldByName(QStringLiteral("nfiimpdecimportdt"))->AsDateTime().date(), QDate(2026, 11, 25));
    EXPECT_EQ(f->DM()->QNFI.FieldByName(QStringLiteral("nfiimpdtdesembaraco"))->AsDateTime().date(),
              QDate(2026, 11, 28));
}

// Enter in the panel's amounts and rates (the IPI's rate and base aside)
// wants the declaration number, then the operation, before it moves on.
TEST_F(TelaImportacao, EnterInAnItemAmountWantsTheDeclarationNumberAndTheOperation)
{
    abre();
    kv::ModalScript script;
    f->tbNovo->Click();
    f->PageControl1->SetActivePage(f->tbsItens);
    const QString semDI = QStringLiteral("Preencha o campo: Número da declaração de importação");
    const struct {
        const char *edit, *numeroDI;
        int operacao;
        QString mensagem;
        const char *foco; // where the focus is after Enter
    } casos[] = {
        {"EditQtde", "", 60, semDI, "EditDInum"},
        {"EditAliqPis", "", 60, semDI, "EditDInum"},
        {"EditDIVlSiscomex", "", 60, semDI, "EditDInum"},
        {"EditValor", "26/0000123-4", 0, QStringLiteral("Informe a operação da nota fiscal."), "EditValor"},
        // Both there: Enter moves on.
        {"EditValor", "26/0000123-4", 60, QString(), "EditDespNRat"},
        // The IPI's rate is not one of the checked amounts.
        {"EditAliqIPI", "", 60, QString(), "EditBCIPI"},
        // From the last field of a group to the first of the next, past
        // the hidden simple-regime fields and the list buttons.
        {"EditVlFCP", "26/0000123-4", 60, QString(), "EditCSTIPI"},
        {"EditVLIPI", "26/0000123-4", 60, QString(), "EditCSTPisCofins"},
        {"EditVlCofins", "26/0000123-4", 60, QString(), "EditAliqII"},
        {"EditVlII", "26/0000123-4", 60, QString(), "EditDInum"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.edit);
        campo("nfopnfcod")->SetValue(c.operacao > 0 ? QVariant(c.operacao) : QVariant());
        editItem("EditDInum")->SetText(QString::fromLatin1(c.numeroDI));
        kv::EditBase *e = editItem(c.edit);
        e->setFocus();
        const size_t antes = script.shown().size();
        if (!c.mensagem.isEmpty())
            script.press("&OK");
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), e);
        ASSERT_EQ(script.shown().size(), antes + (c.mensagem.isEmpty() ? 0 : 1));
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(corpo(script.last()), c.mensagem);
        }
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.foco));
        EXPECT_EQ(f->DM()->QNFI.RecordCount(), 0);
    }
    // Amounts take digits and one comma only.
    kv::EditBase *valor = editItem("EditValor");
    valor->Clear();
    valor->setFocus();
    kv::test::type(QStringLiteral("-12,5,0a"));
    EXPECT_EQ(valor->Text(), "12,50");
}

// A future exit date is refused on leaving the field only under an
// operation of kind 'EF'; the others meet the save's refusal.
TEST_F(TelaImportacao, AFutureExitDateIsRefusedOnLeavingItUnderAnEFOperation)
{
    abre();
    kv::ModalScript script;
    const struct {
        int operacao;
        int diasSaida; // from the launch
        bool recusa;
    } casos[] = {{62, 2, true}, {62, -1, false}, {60, 2, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao * 100 + c.diasSaida);
        f->tbNovo->Click();
        // In the field before the operation is set, as a pending invoice
        // of that operation would open.
        f->DBEdit7->setFocus();
        campo("nfopnfcod")->SetAsInteger(c.operacao);
        const QDateTime lancamento = campo("nfcadhorario")->AsDateTime();
        campo("nfdtemi")->SetValue(lancamento.addDays(-5));
        campo("nfdtsai")->SetValue(lancamento.addDays(c.diasSaida));
        const size_t antes = script.shown().size();
        if (c.recusa) {
            script.press("&OK");
        }
        f->DBEdit7Exit(f->DBEdit7);
        ASSERT_EQ(script.shown().size(), antes + (c.recusa ? 1 : 0));
        if (c.recusa) {
            EXPECT_EQ(corpo(script.last()), "A data de saída não pode ser posterior à data atual.");
            EXPECT_EQ(QApplication::focusWidget(), f->DBEdit7);
        }
        f->DM()->QNF.Cancel();
    }
}

// Deleting a return whose value was already taken from its sale's return
// credit stops at the check's own warning; with the credit still there the
// deletion goes on to its next rule.
TEST_F(TelaImportacao, DeletingAReturnWantsItsCreditStillUnused)
{
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, "
             "nfvlcreddevol) values (900, 10, 30, 500, '1', 'FT', 40, 'P', 50); "
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, "
             "nfcadhorario, nfdevolnfcod, nfvl) values (801, 10, 30, 55, '2', 'SA', 3, 'P', '2026-12-02 10:00', 900, "
             "100)");
    abre();
    kv::ModalScript script;
    const struct {
        const char *credito, *mensagem;
    } casos[] = {
        {"50", "Não é possível cancelar essa nota pois o valor da mesma já foi utilizado no abatimento na "
               "efetivação de carregamento."},
        {"100", "Esta Nota Fiscal já foi atualizada!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.credito);
        tdb.exec(QStringLiteral("update nf set nfvlcreddevol = %1 where nfcod = 900").arg(QLatin1String(c.credito)));
        TQuery &nf = f->DM()->QNF;
        nf.Close();
        nf.Params[0].SetAsInteger(801);
        AbreTabela(&nf);
        ASSERT_EQ(f->DM()->Operacao.tipoOperacao, "DC");
        script.press("&Sim").press("&OK");
        f->tbExcluir->Click();
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_TRUE(corpo(script.last()).startsWith(QString::fromUtf8(c.mensagem))) << script.last().text.toStdString();
        EXPECT_EQ(noBanco("select nfsta from nf where nfcod = 801"), "SA");
    }
}

// The operation lookup knows only the active entry operations of import: a
// code of another kind typed in is not taken, and the list it opens holds
// import operations only.
TEST_F(TelaImportacao, TheOperationLookupRefusesAnOperationOfAnotherKind)
{
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, "
             "opnfsit) values (67, 'IMPORTACAO INATIVA', 'E', 'IM', 'G', 'NF', 2, 5, 'I')");
    abre();
    kv::ModalScript script;
    f->tbNovo->Click();
    const auto digita = [this](const char *codigo) {
        f->DBEditOpnfCod->setFocus();
        f->DBEditOpnfCod->DoEnter();
        f->DBEditOpnfCod->selectAll();
        kv::test::type(QString::fromLatin1(codigo));
        f->DBEditOpnfCod->DoExit();
    };
    QStringList listadas;
    script.answer(apoiobusca::olhaECancela([&listadas](kv::FormBusca &b) {
        TDataSet *ds = b.DBGridB->DataSource()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            listadas << ds->Fields()[0]->AsString().trimmed();
    }));
    // 62 is an 'EF' entry operation.
    digita("62");
    EXPECT_EQ(script.remaining(), 0);
    listadas.sort();
    EXPECT_EQ(listadas, QStringList({"60", "63", "66"}));
    // Not found: no description, the list instead.
    EXPECT_EQ(f->EditOpNFDes->Text(), "");
    digita("60");
    EXPECT_EQ(f->EditOpNFDes->Text(), "IMPORTACAO - G");
    EXPECT_EQ(campo("nfopnfcod")->AsInteger(), 60);
}

// The CFOP list of the item follows the supplier's state against the
// company's (São Paulo): the same state lists origin 'E', another 'I',
// abroad or no state 'F'; without a supplier there is no list.
TEST_F(TelaImportacao, TheCFOPListFollowsTheSuppliersState)
{
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (3, 'EXTERIOR', 'EX'); "
             "insert into par (parcod, pardes, parsit, parmuncod) values (22, 'SEM CIDADE', 'A', null), "
             "(23, 'TOKYO TRADING', 'A', 3)");
    abre();
    kv::ModalScript script;
    f->tbNovo->Click();
    f->PageControl1->SetActivePage(f->tbsItens);
    script.press("&OK");
    f->bbCFOP->Click();
    EXPECT_EQ(corpo(script.last()), "Informe o fornecedor desta nota fiscal.");
    const struct {
        int fornecedor;
        const char *cfop;
    } casos[] = {{20, "1102 1202"}, {21, "2102"}, {22, "3102"}, {23, "3102"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.fornecedor);
        campo("nfparcod")->SetAsInteger(c.fornecedor);
        QStringList listadas;
        script.answer(apoiobusca::olhaECancela([&listadas](kv::FormBusca &b) {
            TDataSet *ds = b.DBGridB->DataSource()->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                listadas << ds->Fields()[0]->AsString().trimmed();
        }));
        f->bbCFOP->Click();
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(listadas.join(QLatin1Char(' ')), QString::fromLatin1(c.cfop));
    }
}

// The product code as the clerk types it: digits only in mode "Pro." (a
// reference as it is in "Ref."), Space opens the supplier's product list.
TEST_F(TelaImportacao, TheProductCodeTakesDigitsInCodeModeAndSpaceOpensTheList)
{
    abre();
    kv::ModalScript script;
    cabecalho();
    f->PageControl1->SetActivePage(f->tbsItens);
    f->bbPro->SetCaption(QStringLiteral("Pro."));
    f->Edit10->setFocus();
    kv::test::type(QStringLiteral("2x-"));
    EXPECT_EQ(f->Edit10->Text(), "2");
    const size_t antes = script.shown().size();
    script.result(0);
    kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_EQ(script.shown().size(), antes + 1);
    EXPECT_EQ(script.last().flags, 0) << "the product list, not a message";
    EXPECT_EQ(f->Edit10->Text(), "2");
    f->bbPro->SetCaption(QStringLiteral("Ref."));
    f->Edit10->selectAll();
    kv::test::type(QStringLiteral("FJN"));
    EXPECT_EQ(f->Edit10->Text(), "FJN");
}

// A product code left as it was on entering puts its texts back without a
// lookup (a description renamed meanwhile is not read); another code typed
// clears the description and the packaging.
TEST_F(TelaImportacao, LeavingTheProductCodeUnchangedLooksNothingUpAgain)
{
    abre();
    kv::ModalScript script;
    cabecalho();
    f->PageControl1->SetActivePage(f->tbsItens);
    f->bbPro->SetCaption(QStringLiteral("Pro."));
    const size_t antes = script.shown().size();
    f->Edit10->setFocus();
    kv::test::type(QStringLiteral("02"));
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(f->Edit10->Text(), "2");
    EXPECT_EQ(editItem("EditProDes")->Text(), "FEIJAO");
    const QString embalagem = f->EditUveCod->Text();
    ASSERT_FALSE(embalagem.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), editItem("EditQtde"));

    tdb.exec("update pro set prodes = 'FEIJAO PRETO' where procod = 2");
    f->Edit10->setFocus();
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(editItem("EditProDes")->Text(), "FEIJAO");
    EXPECT_EQ(f->EditUveCod->Text(), embalagem);

    f->Edit10->setFocus();
    f->Edit10->end(false);
    kv::test::type(QStringLiteral("2"));
    EXPECT_EQ(f->Edit10->Text(), "22");
    EXPECT_EQ(editItem("EditProDes")->Text() + f->EditUveCod->Text(), "");
    kv::test::key(Qt::Key_Backspace);
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(editItem("EditProDes")->Text(), "FEIJAO");
    EXPECT_EQ(f->EditUveCod->Text(), embalagem);
    EXPECT_EQ(script.shown().size(), antes);
}

// A double-click (or F2) on an item asks what to do with it: "Alterar"
// brings it into the panel with the focus on the code, which left as it is
// asks nothing more; "Excluir" removes it. Leaving the panel empties it.
TEST_F(TelaImportacao, OpeningAnItemAsksAlterDeleteOrCancel)
{
    abre();
    kv::ModalScript script;
    cabecalho();
    f->PageControl1->SetActivePage(f->tbsItens);
    item("Pro.", "2", "5", "400,00", "72,00");
    ASSERT_EQ(f->DM()->QNFI.RecordCount(), 1);
    const size_t antes = script.shown().size();
    script.result(6);
    // The click puts the focus in the grid, the double-click opens the row.
    f->DBGrid2->setFocus();
    const QPointF linha = f->DBGrid2->visualRect(f->DBGrid2->model()->index(0, 1)).center();
    QMouseEvent duplo(QEvent::MouseButtonDblClick, linha, f->DBGrid2->viewport()->mapToGlobal(linha), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f->DBGrid2->viewport(), &duplo);
    ASSERT_EQ(script.shown().size(), antes + 1);
    EXPECT_EQ(corpo(script.last()), "Registro já existente. O que deseja fazer?");
    EXPECT_EQ(editItem("EditProDes")->Text(), "FEIJAO");
    EXPECT_EQ(editItem("EditValor")->Text(), "400,00");
    EXPECT_EQ(QApplication::focusWidget(), f->Edit10);
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(script.shown().size(), antes + 1);
    EXPECT_EQ(editItem("EditValor")->Text(), "400,00");

    // Out of the panel: what it held is given up.
    f->DBGrid2->setFocus();
    EXPECT_EQ(f->Edit10->Text() + editItem("EditValor")->Text() + editItem("EditDInum")->Text(), "");
    EXPECT_EQ(f->cbDIUF->ItemIndex(), -1);

    script.result(7).result(6);
    kv::test::key(Qt::Key_F2, Qt::NoModifier, QString(), f->DBGrid2);
    EXPECT_EQ(script.shown().size(), antes + 3);
    EXPECT_EQ(f->DM()->QNFI.RecordCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f->Edit10);
}

// The items grid's columns, by title, in the order the panel's values go.
TEST_F(TelaImportacao, TheItemsGridShowsEveryValueOfTheItem)
{
    abre();
    const char *const titulos[] = {
        "Seq.", "Código", "Emb.", "Ref.", "Descrição", "Embalagem", "Qtde", "Mult.", "Total", "Desconto",
        "Custo Previsto", "CFOP", "CST", "Alíq. ICMS", "BC ICMS", "Vl. ICMS", "BC ICMS ST", "Vl. ICMS ST", "CST IPI",
        "Alíq. IPI", "BC IPI", "Vl. IPI", "CST PIS/COFINS", "BC PIS", "Alíq. PIS", "Vl. PIS", "BC COFINS",
        "Alíq. COFINS", "Vl. COFINS", "Vl. Isento", "Vl. Outros", "Outras Desp.", "Outras Desp. Forn.",
        "Desp. Rateadas", "Desp. Não Rateadas", "Frete", "Seguro", "Numero importação", "Dt. Importação",
        "Cód Exportador", "UF Desemb.", "Local Desemb.", "Dt. Desemb", "Vl SisComex"};
    QStringList esperados, mostrados;
    for (const char *t : titulos)
        esperados << QString::fromUtf8(t);
    const QAbstractItemModel *m = f->DBGrid2->model();
    for (int c = 0; c < m->columnCount(); ++c)
        mostrados << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(mostrados, esperados);
}

TEST_F(TelaImportacao, TheItemPanelGroupsItsFieldsAndTheCSTButtonsFillTheirFields)
{
    abre();
    const struct {
        const char *grupo, *titulo;
        std::vector<const char *> controles;
    } grupos[] = {
        {"gbicms", "ICMS", {"EditCST", "bbCST", "EditAliqICMS", "EditBCICMS", "EditVLICMS", "EditAliqFCP", "EditVlFCP"}},
        {"gbipi", "IPI", {"EditCSTIPI", "bbCSTIPI", "EditAliqIPI", "EditBCIPI", "EditVLIPI"}},
        {"gbpiscofins", "PIS/COFINS", {"EditCSTPisCofins", "bbCSTPISCOFINS", "EditBCPis", "EditAliqPis", "EditVlPis",
                                       "EditBCCofins", "EditAliqCofins", "EditVlCofins"}},
        {"gbDeclaracao", "Declaração de Importação",
         {"EditDInum", "EditDIdtReg", "EditDICodExport", "EditDIVlSiscomex", "EditDIAdicao"}},
        {"dbDesembaraco", "Desembaraço Aduaneiro", {"cbDIUF", "EditDILocal", "EditDIDtDesemb"}},
        {"gbII", "Imposto de Importação ( II )", {"EditAliqII", "EditBCII", "EditVlII"}},
    };
    for (const auto &g : grupos) {
        SCOPED_TRACE(g.grupo);
        auto *gb = f->findChild<TGroupBox *>(QString::fromLatin1(g.grupo));
        ASSERT_NE(gb, nullptr);
        EXPECT_EQ(gb->Caption(), QString::fromUtf8(g.titulo));
        for (const char *nome : g.controles) {
            auto *w = f->findChild<QWidget *>(QString::fromLatin1(nome));
            ASSERT_NE(w, nullptr) << nome;
            EXPECT_EQ(w->parentWidget(), gb) << nome;
            EXPECT_TRUE(gb->geometry().contains(w->geometry().translated(gb->pos()))) << nome;
        }
    }
    EXPECT_EQ(editItem("EditDInum")->Hint(), "Número da declaração de importação");
    const std::pair<const char *, int> maximos[] = {
        {"EditCST", 3}, {"EditCSTIPI", 3}, {"EditCSTPisCofins", 3}, {"EditDInum", 12}};
    for (const auto &[campo, maximo] : maximos)
        EXPECT_EQ(editItem(campo)->MaxLength(), maximo) << campo;
    for (const char *oculto : {"EditCSOSN", "EditAliqCredSN", "EditVlCredSN"})
        EXPECT_TRUE(editItem(oculto)->isHidden()) << oculto;

    kv::ModalScript script;
    f->tbNovo->Click();
    f->PageControl1->SetActivePage(f->tbsItens);
    const struct {
        TBitBtn *botao;
        const char *edit, *codigo;
    } listas[] = {{f->bbCST, "EditCST", "100"}, {f->bbCSTIPI, "EditCSTIPI", "00"},
                  {f->bbCSTPISCOFINS, "EditCSTPisCofins", "98"}};
    for (const auto &l : listas) {
        SCOPED_TRACE(l.edit);
        script.answer(apoiobusca::escolhe(QStringLiteral("cst"), QString::fromLatin1(l.codigo)));
        l.botao->Click();
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(editItem(l.edit)->Text().trimmed(), QString::fromLatin1(l.codigo));
    }
}

} // namespace
