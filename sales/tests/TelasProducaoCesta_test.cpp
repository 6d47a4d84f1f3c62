// The basket production screens as a user drives them: an order typed line
// by line with the availability check and saved with its reservation; the
// production entry refusing a quantity above the plan; the order's save,
// deletion and entry recounting their own products while another
// workstation holds the company's stock lock; the proposal form's
// "Produzir" with its stock critique and the quantity kept when the dialog is
// cancelled; the labels handed to the label hook with the proposal's code;
// the batch approval of a marked proposal, under its wait window, with its
// column-title search and its help; the exchange grid typed in place with
// the guard of a basket produced beyond its plan.

#include "core/GanchosImpressao.h"
#include "core/TFormAguarde.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/baskets/TFormCestaEP.h"
#include "sales/baskets/TFormCestaOP.h"
#include "sales/baskets/TFormCestaProp.h"
#include "sales/baskets/TFormCestaPropAprov.h"
#include "sales/baskets/TFormCestaPropEtiq.h"
#include "sales/baskets/TFormCestaTroca.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFont>
#include <QInputDialog>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The help contexts asked for, while it is installed.
struct AjudaCesta : kv::HelpService {
    QList<int> contextos;
    void showContext(const QString &, int contexto) override { contextos << contexto; }
};

struct AjudaInstalada {
    std::shared_ptr<AjudaCesta> ajuda = std::make_shared<AjudaCesta>();
    AjudaInstalada()
    {
        Application().SetHelpService(ajuda);
        Application().SetHelpFile(QStringLiteral("/tmp/kelvora-ajuda.html"));
    }
    ~AjudaInstalada()
    {
        Application().SetHelpFile(QString());
        Application().SetHelpService(nullptr);
    }
};

// Each showing and hiding of the wait window, with what `estado` reads at
// that moment.
struct VigiaAguardeCesta : QObject {
    std::function<QString()> estado;
    QStringList eventos;
    explicit VigiaAguardeCesta(std::function<QString()> e) : estado(std::move(e)) { qApp->installEventFilter(this); }
    ~VigiaAguardeCesta() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && qobject_cast<TFormAguarde *>(o))
            eventos << (e->type() == QEvent::Show ? QStringLiteral("mostra ") : QStringLiteral("esconde "))
                           + static_cast<QWidget *>(o)->windowTitle() + QLatin1Char(' ') + estado();
        return false;
    }
};

bool aguardeVisivelCesta()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormAguarde *>(w) && w->isVisible())
            return true;
    return false;
}

struct TelasProducaoCesta : ::testing::Test, kv::test::BancoDeTela {
    TelasProducaoCesta()
    {
        CodigoEmpresa = 10;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into par (parcod, pardes, parfan, parsit) values (77, 'ANA VENDEDORA', 'ANA', 'A'), "
                 "(50, 'MERCADO', 'MERCADO', 'A')");
        tdb.exec("insert into plpg (plpgcod, plpgdes) values (1, 'A VISTA')");
        tdb.exec("select setval('uve_uvecod_seq', 100)");
        tdb.exec("insert into pro (procod, prodes) values (501, 'ACUCAR A'), (9001, 'CESTA UM')");
        tdb.exec("insert into uve (uvecod, uvetipo, uveprocod, uvedes, uveun, uvemult, uvedispven) values "
                 "(1, 'P', 501, 'PACOTE', 'PC', 1, 'S'), (3, 'P', 9001, 'CAIXA', 'CX', 1, 'S')");
        tdb.exec("insert into est (estprocod, estempparcod, estqtde, estqtderes, estqtdebloq, estqtdepend, "
                 "estqtdediverg, estcustoreal) values (501, 10, 25, 0, 0, 0, 0, 3), (9001, 10, 0, 0, 0, 0, 0, 0)"
                 "; select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        tdb.exec("insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (9001, 501, 2)");
        kv::RegistraTelasVendas();
    }
    ~TelasProducaoCesta() override
    {
        delete FormCestaOP;
        delete FormCestaEP;
        delete FormCestaProp;
        delete FormCestaPropAprov;
        delete FormCestaTroca;
        kv::ImprimeEtiquetasHook = nullptr;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }
    static kv::ModalAnswer digita(const QString &texto)
    {
        return kv::ModalAnswer::with<QInputDialog>([texto](QInputDialog &d) {
            d.setTextValue(texto);
            d.accept();
        });
    }
    void proposta(const char *sta)
    {
        tdb.exec(QStringLiteral("insert into cbprop (cbpropcod, cbpropsta, cbpropdes, cbproplpcod, cbpropcadpro, "
                                "cbpropcadcli, cbpropcliparcod, cbpropcadusuparcod, cbpropplpgcod, cbpropvl, "
                                "cbpropvlven, cbpropcbprocod) values (40, '%1', 'CESTA TELA', 1, 'A', 'N', 50, 77, 1, "
                                "0, 0, 9001)")
                     .arg(QLatin1String(sta)));
        tdb.exec("insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropiqtde, cbpropivl, cbpropipercdesc, "
                 "cbpropivlven) values (40, 501, 3, 5, 0, 5)");
    }
    // Open order 5 of the approved proposal 40: 10 baskets 9001 (`produzidas`
    // of them produced), each of 2 x 501 at 5,00, reserved; the exchange
    // screen shown.
    TFormCestaTroca *ordemAberta(int produzidas = 0)
    {
        proposta("A");
        tdb.exec("insert into lp (lpcod, lpdes) values (1, 'VAREJO')");
        tdb.exec("insert into tc (tccod, tcdes) values (1, 'DINHEIRO')");
        tdb.exec("update cbprop set cbproptccod = 1");
        tdb.exec("insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcbpropcod) values (5, 10, 'AA', 77, "
                 "40)");
        tdb.exec(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (5, 9001, 10, %1)")
                     .arg(produzidas));
        tdb.exec("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, opimppercdesc, "
                 "opimpvlven) values (5, 9001, 501, 2, 5, 0, 5)");
        tdb.exec("select f_tratar_reserva(10, array[501])");
        kv::MostraTela(QStringLiteral("TFormCestaTroca"));
        kv::test::showActive(FormCestaTroca);
        return FormCestaTroca;
    }
    // "&Gravar" of the exchange, confirmed and reported.
    // Product B (502), which an exchange takes instead of A.
    void produtoB()
    {
    tdb.exec("insert into pro (procod, prodes) values (502, 'FEIJAO B')");
    tdb.exec("insert into uve (uvecod, uvetipo, uveprocod, uvedes, uveun, uvemult, uvedispven) values "
             "(2, 'P', 502, 'SACO', 'SC', 1, 'S')");
    tdb.exec("insert into est (estprocod, estempparcod, estqtde, estqtderes, estqtdebloq, estqtdepend, "
             "estqtdediverg) values (502, 10, 100, 0, 0, 0, 0); select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    }
    static void gravaTroca(TFormCestaTroca *f)
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbGravarClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1, -1), "Troca de Itens da Ordem de Produção gravada com sucesso!");
    }
};

TEST_F(TelasProducaoCesta, OrderTypedLineByLineIsSavedWithItsReservation)
{
    kv::MostraTela(QStringLiteral("TFormCestaOP"));
    kv::test::showActive(FormCestaOP);
    TFormCestaOP *f = FormCestaOP;
    f->tbNovo->Click();
    EXPECT_TRUE(f->GroupBoxProduto->isEnabled());
    f->Editcodpro->SetText(QStringLiteral("9001"));
    f->EditProDes->SetText(QStringLiteral("CESTA UM"));
    f->TrataCodigo();
    EXPECT_EQ(f->EditDisponivel->Text(), "0");
    {
        // 13 baskets need 26 of the 25 units of A.
        kv::ModalScript script;
        script.press("OK");
        f->EditQtde->SetText(QStringLiteral("13"));
        f->AdicionaLinha();
        // The message window shows the line breaks as it draws them.
        EXPECT_EQ(script.last().text.section('\n', 1, -1),
                  QString::fromUtf8("Não existe Ítens de Cesta-Básica sufucientes para produzir essa quantidade de "
                                    "Cesta-Básica\nÍtem da Cesta: ACUCAR A\nQtde Disp: 25\nQtde Final:26"));
    }
    f->EditQtde->SetText(QStringLiteral("10"));
    f->AdicionaLinha();
    EXPECT_EQ(f->QueryOPI.RecordCount(), 1);
    f->tbGravar->Click();
    EXPECT_FALSE(f->Editando());
    EXPECT_GT(f->Ordem(), 0);
    EXPECT_EQ(noBanco("select estqtderes::numeric(12,2) from est where estprocod = 501"), "20.00");
    EXPECT_EQ(noBanco("select opsta || '|' || opcadusuparcod from op"), "AA|77");

    // Altered here while another workstation raises the plan to 12: the
    // save of what this screen loaded is refused and writes nothing.
    f->tbAlterar->Click();
    ASSERT_TRUE(f->Editando());
    tdb.exec("update opi set opiqtde = 12");
    kv::ModalScript script;
    script.press("OK");
    f->tbGravar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1, -1), "Problema na gravação!\n" + kv::OPAlteradaPorOutro());
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(noBanco("select trim_scale(opiqtde) from opi"), "12");
}

TEST_F(TelasProducaoCesta, EntryRefusesMoreThanPlannedAndEntersTheOrder)
{
    tdb.exec("insert into op (opcod, opempparcod, opsta, opcadusuparcod) values (5, 10, 'AA', 77)");
    tdb.exec("insert into opi (opiopcod, opiprocod, opiqtde) values (5, 9001, 10)");
    tdb.exec("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) values (5, 9001, 501, 2)");
    kv::MostraTela(QStringLiteral("TFormCestaEP"));
    kv::test::showActive(FormCestaEP);
    TFormCestaEP *f = FormCestaEP;
    f->Carrega(5, true);
    EXPECT_TRUE(f->tbGravar->isEnabled());
    f->QueryOPI.Edit();
    f->QueryOPI.FieldByName(QStringLiteral("opiqtdeate"))->SetAsInteger(11);
    f->QueryOPI.Post();
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravarClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1, -1),
                  "A quantidade produzida não pode ser maior que a quantidade que se planejava produzir");
    }
    EXPECT_EQ(noBanco("select opsta from op"), "AA");
    f->QueryOPI.Edit();
    f->QueryOPI.FieldByName(QStringLiteral("opiqtdeate"))->SetAsInteger(8);
    f->QueryOPI.Post();
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbGravarClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1, -1), "Entrada de produção gravada com sucesso!");
    }
    EXPECT_EQ(noBanco("select opsta from op"), "PD");
    EXPECT_EQ(noBanco("select string_agg(estprocod || ':' || estqtde::numeric(12,2), ',' order by estprocod) from est"),
              "501:5.00,9001:8.00");
    EXPECT_FALSE(f->Entrando());
}

TEST_F(TelasProducaoCesta, ScreensRecountTheirOwnProductsWithoutWaitingForTheCompanysRecount)
{
    // Another workstation recounts the whole company and holds its stock
    // lock. The order screen saves and deletes, the entry screen enters,
    // each recounting only its own products under their rows: none waits,
    // and none shows more than its own message.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select pg_advisory_xact_lock(240109, 10)"));
    db.Execute(QStringLiteral("set lock_timeout = '2s'"));

    kv::MostraTela(QStringLiteral("TFormCestaOP"));
    kv::test::showActive(FormCestaOP);
    TFormCestaOP *op = FormCestaOP;
    const auto novaOrdem = [&](const char *qtde) {
        op->tbNovo->Click();
        op->Editcodpro->SetText(QStringLiteral("9001"));
        op->EditProDes->SetText(QStringLiteral("CESTA UM"));
        op->TrataCodigo();
        op->EditQtde->SetText(QString::fromLatin1(qtde));
        op->AdicionaLinha();
        kv::ModalScript script;
        op->tbGravar->Click();
        EXPECT_TRUE(script.shown().empty());
        EXPECT_FALSE(op->Editando());
        return op->Ordem();
    };
    novaOrdem("3");
    EXPECT_EQ(noBanco("select estqtderes::numeric(12,2) from est where estprocod = 501"), "6.00");
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        op->tbExcluir->Click();
        EXPECT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.last().text.section('\n', 1, -1), "Ordem de produção excluída com sucesso!");
    }
    EXPECT_EQ(noBanco("select estqtderes::numeric(12,2) from est where estprocod = 501"), "0.00");

    const int cod = novaOrdem("10");
    kv::MostraTela(QStringLiteral("TFormCestaEP"));
    kv::test::showActive(FormCestaEP);
    TFormCestaEP *ep = FormCestaEP;
    ep->Carrega(cod, true);
    ep->QueryOPI.Edit();
    ep->QueryOPI.FieldByName(QStringLiteral("opiqtdeate"))->SetAsInteger(10);
    ep->QueryOPI.Post();
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        ep->tbGravar->Click();
        EXPECT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.last().text.section('\n', 1, -1), "Entrada de produção gravada com sucesso!");
    }
    EXPECT_EQ(noBanco("select string_agg(estprocod || ':' || estqtde::numeric(12,2) || ':' || "
                      "estqtderes::numeric(12,2), ',' order by estprocod) from est"),
              "501:5.00:0.00,9001:10.00:0.00");
    db.Execute(QStringLiteral("set lock_timeout = 0"));
    outra.Rollback();
}

TEST_F(TelasProducaoCesta, ProduceShowsTheCritiqueAndKeepsTheLastQuantity)
{
    proposta("A");
    kv::MostraTela(QStringLiteral("TFormCestaProp"));
    kv::test::showActive(FormCestaProp);
    TFormCestaProp *f = FormCestaProp;
    f->QueryProp.Close();
    f->QueryProp.Params[0].SetValue(40);
    f->QueryProp.Open();
    TFormCestaProp::UltimaQtdeProducao.clear();
    {
        kv::ModalScript script;
        script.press("&Sim").answer(digita(QStringLiteral("10"))).press("OK");
        f->tbProduzirClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1, -1),
                  "Crítica: \n** Produto (501) ACUCAR A com estoque insuficiente.\n[Qt.Ven: 30, Qt.Estoque: "
                  "25]\n\nÉ necessário substituir o item para prosseguir.");
    }
    EXPECT_EQ(noBanco("select count(*) from op"), "0");
    {
        // Cancelled: the previous quantity goes on; 10 is still too many.
        kv::ModalScript script;
        script.press("&Sim").result(0).press("OK");
        f->tbProduzirClick(nullptr);
        EXPECT_TRUE(script.last().text.contains(QStringLiteral("[Qt.Ven: 30, Qt.Estoque: 25]")));
    }
    {
        kv::ModalScript script;
        script.press("&Sim").answer(digita(QStringLiteral("8"))).press("OK");
        f->tbProduzirClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1, -1), "Proposta enviada pra produção com sucesso!");
    }
    EXPECT_EQ(noBanco("select opcbpropcod || '|' || (select trim_scale(opiqtde) from opi) from op"), "40|8");
    // With an order that is not deleted the labels are offered.
    EXPECT_TRUE(f->tbEtiquetas->isEnabled());
}

TEST_F(TelasProducaoCesta, LabelsGoToTheHookWithTheProposalCodeAndRememberTheLayout)
{
    tdb.exec("insert into layetiq (lecod, leempparcod, ledes) values (3, 10, 'A LAYOUT'), (7, 10, 'B LAYOUT')");
    GravaRegistro(QStringLiteral("cesta_prop_etiq_lecod"), QStringLiteral("7"));
    int layout = 0;
    QList<TZebraItem> impressos;
    kv::ImprimeEtiquetasHook = [&](int l, const QList<TZebraItem> &itens, int, kv::MemoBase *) {
        layout = l;
        impressos = itens;
    };
    TFormCestaPropEtiq f;
    EXPECT_EQ(f.QueryLayout.FieldByName(QStringLiteral("lecod"))->AsInteger(), 7);
    f.EditCodigo->SetText(QStringLiteral("40"));
    f.QueryLayout.First();
    // Copies that are no whole number are refused naming the field, with
    // nothing printed and the text kept; an empty field is one copy.
    for (const char *texto : {"x", "1,5"}) {
        f.EditQtde->SetText(QString::fromLatin1(texto));
        kv::ModalScript script;
        script.result(mrOk);
        f.bbImprimirClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u) << texto;
        EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Qtde\".");
        EXPECT_EQ(f.EditQtde->Text(), QString::fromLatin1(texto));
        EXPECT_EQ(layout, 0);
        EXPECT_EQ(LeRegistro(QStringLiteral("cesta_prop_etiq_lecod")), "7");
    }
    f.EditQtde->SetText(QString());
    f.bbImprimirClick(nullptr);
    EXPECT_EQ(layout, 3);
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos.first().Codigo, "40");
    EXPECT_EQ(impressos.first().Copias, 1);
    EXPECT_EQ(LeRegistro(QStringLiteral("cesta_prop_etiq_lecod")), "3");
}

// F1 in the label dialog and in the exchange's item dialog, pressed in a
// field, opens the program's help.
TEST_F(TelasProducaoCesta, TheLabelAndExchangeItemDialogsOpenTheHelpOnF1)
{
    AjudaInstalada ajuda;
    TFormCestaPropEtiq etiquetas;
    kv::test::showActive(&etiquetas);
    etiquetas.EditQtde->setFocus();
    kv::test::key(Qt::Key_F1);
    TFormCestaTrocaItem item(1, 50, 1, 1);
    kv::test::showActive(&item);
    item.EditProCod->setFocus();
    kv::test::key(Qt::Key_F1);
    EXPECT_EQ(ajuda.ajuda->contextos, QList<int>({0, 0}));
}

// The list shows its amounts as money and the sale value in bold.
TEST_F(TelasProducaoCesta, BatchApprovalShowsAmountsAsMoneyAndTheSaleValueInBold)
{
    proposta("P");
    tdb.exec("update cbprop set cbpropvl = 1500, cbpropvlven = 1350");
    kv::MostraTela(QStringLiteral("TFormCestaPropAprov"));
    kv::test::showActive(FormCestaPropAprov);
    const QAbstractItemModel *m = FormCestaPropAprov->DBGridNF->model();
    ASSERT_EQ(m->rowCount(), 1);
    const struct {
        int coluna;
        const char *titulo, *texto;
        bool negrito;
    } celulas[] = {
        {5, "Valor", "1.500,00", false},
        {6, "%Desc", "10,00", false},
        {7, "Vl.Ven", "1.350,00", true},
    };
    for (const auto &c : celulas) {
        SCOPED_TRACE(c.titulo);
        EXPECT_EQ(m->headerData(c.coluna, Qt::Horizontal).toString(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(m->index(0, c.coluna).data().toString(), QString::fromLatin1(c.texto));
        EXPECT_EQ(m->index(0, c.coluna).data(Qt::FontRole).value<QFont>().bold(), c.negrito);
    }
}

TEST_F(TelasProducaoCesta, BatchApprovalListsProposalsOfValueZeroAndApprovesTheMarked)
{
    proposta("P");
    kv::MostraTela(QStringLiteral("TFormCestaPropAprov"));
    kv::test::showActive(FormCestaPropAprov);
    TFormCestaPropAprov *f = FormCestaPropAprov;
    ASSERT_EQ(f->QueryCBProp.RecordCount(), 1);
    EXPECT_EQ(f->QueryCBProp.FieldByName(QStringLiteral("percdesc"))->AsInteger(), 0);
    {
        kv::ModalScript script;
        script.press("OK");
        f->ToolButton3Click(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1, -1), "Marque as propostas.");
    }
    f->AlternaMarca();
    {
        // Declined: the mark stays.
        kv::ModalScript script;
        script.press("&Não");
        f->ToolButton3Click(nullptr);
    }
    EXPECT_EQ(f->QueryCBProp.FieldByName(QStringLiteral("check"))->AsString(), "X");
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->ToolButton3Click(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1, -1), "Número de propostas aprovadas: 1");
    }
    EXPECT_EQ(noBanco("select trim(cbpropsta) from cbprop"), "A");
    EXPECT_EQ(f->QueryCBProp.RecordCount(), 0);
}

// The approval runs under "Processando Dados", shown while the proposal is
// still pending and hidden once it is approved; the list is then read again
// under its own; the count shows with no wait window left.
TEST_F(TelasProducaoCesta, BatchApprovalRunsUnderTheWaitWindow)
{
    proposta("P");
    kv::MostraTela(QStringLiteral("TFormCestaPropAprov"));
    kv::test::showActive(FormCestaPropAprov);
    TFormCestaPropAprov *f = FormCestaPropAprov;
    f->AlternaMarca();
    bool aguardeNaMensagem = true;
    VigiaAguardeCesta vigia([this] { return noBanco("select trim(cbpropsta) from cbprop where cbpropcod = 40"); });
    {
        kv::ModalScript script;
        script.press("&Sim").call([&](QDialog &d) {
            aguardeNaMensagem = aguardeVisivelCesta();
            d.done(1);
        });
        f->ToolButton3Click(nullptr);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(vigia.eventos, QStringList({"mostra Processando Dados P", "esconde Processando Dados A",
                                          "mostra Processando Dados A", "esconde Processando Dados A"}));
    EXPECT_FALSE(aguardeNaMensagem);
    EXPECT_FALSE(aguardeVisivelCesta());
}

// A click on the title of a column other than the mark asks for the start of
// its text and moves to the first row that has it, whatever the case; none
// is "Documento não encontrado." and the row stays. "A&juda" and F1 open the
// screen's help topic.
TEST_F(TelasProducaoCesta, BatchApprovalSearchesTheColumnWhoseTitleIsClickedAndOpensItsHelp)
{
    proposta("P");
    tdb.exec("insert into cbprop (cbpropcod, cbpropsta, cbpropdes, cbproplpcod, cbpropcadpro, cbpropcadcli, "
             "cbpropcliparcod, cbpropcadusuparcod, cbpropplpgcod, cbpropvl, cbpropvlven, cbpropcbprocod) values "
             "(41, 'P', 'NATAL', 1, 'A', 'N', 50, 77, 1, 0, 0, 9001)");
    kv::MostraTela(QStringLiteral("TFormCestaPropAprov"));
    kv::test::showActive(FormCestaPropAprov);
    TFormCestaPropAprov *f = FormCestaPropAprov;
    ASSERT_EQ(f->QueryCBProp.RecordCount(), 2);
    const struct {
        int coluna;
        const char *texto, *pergunta;
        int linha; // cbpropcod current after
        bool achou;
    } casos[] = {
        {3, "nat", "Busca|Informe (o/a) Proposta.", 41, true},
        {1, "40", "Busca|Informe (o/a) Código.", 40, true},
        {3, "PASCOA", "Busca|Informe (o/a) Proposta.", 40, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        QString pergunta;
        kv::ModalScript script;
        script.answer(kv::ModalAnswer::with<QInputDialog>([&](QInputDialog &d) {
            pergunta = d.windowTitle() + QLatin1Char('|') + d.labelText();
            d.setTextValue(QString::fromLatin1(c.texto));
            d.accept();
        }));
        if (!c.achou)
            script.press("OK");
        f->DBGridNF->OnTitleClick(f->DBGridNF->Columns(c.coluna));
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(pergunta, QString::fromUtf8(c.pergunta));
        EXPECT_EQ(f->QueryCBProp.FieldByName(QStringLiteral("cbpropcod"))->AsInteger(), c.linha);
        if (!c.achou)
            EXPECT_EQ(script.last().text.section('\n', 1, -1), "Documento não encontrado.");
    }
    // The mark column's title still marks every row.
    f->DBGridNF->OnTitleClick(f->DBGridNF->Columns(0));
    EXPECT_EQ(f->DBGridNF->Columns(0)->Title()->Caption(), "X");

    AjudaInstalada ajuda;
    EXPECT_EQ(f->tbAjuda->Caption(), "A&juda");
    f->tbAjuda->Click();
    quint16 f1 = VK_F1;
    f->OnKeyDown(f, f1, 0);
    EXPECT_EQ(ajuda.ajuda->contextos, QList<int>({47, 47}));
}

TEST_F(TelasProducaoCesta, ExchangeScreenSavesTheExchangeOfAnOpenOrder)
{
    produtoB();
    TFormCestaTroca *f = ordemAberta();
    f->Carrega(5, true);
    ASSERT_TRUE(f->Editando());
    EXPECT_EQ(f->EditCliente->Text(), "MERCADO");
    ASSERT_EQ(f->QueryOPIMP.RecordCount(), 1);
    // 2 x 5,00 becomes 3 of B at 3,333..., 10,00 to cents.
    f->Troca({{502, kv::Decimal(4), kv::Decimal::fromString(u"3.3333"), kv::Decimal(3)}});
    ASSERT_EQ(f->QueryOPIMP.RecordCount(), 1);
    EXPECT_EQ(f->QueryOPIMP.FieldByName(QStringLiteral("original"))->AsString(), "N");
    EXPECT_EQ(noBanco("select count(*) from opimp where opimpprocod = 502"), "0");
    gravaTroca(f);
    EXPECT_EQ(noBanco("select string_agg(estprocod || ':' || estqtderes::numeric(12,2), ',' order by estprocod) from "
                      "est where estprocod in (501, 502)"),
              "501:0.00,502:30.00");
    EXPECT_FALSE(f->Editando());
}

// The exchange saved over components another workstation changed since the
// load is refused with the reason, writes nothing and stays to be searched
// again, instead of putting the loaded components back.
TEST_F(TelasProducaoCesta, ExchangeScreenRefusesASaveOverComponentsChangedSinceTheLoad)
{
    produtoB();
    TFormCestaTroca *f = ordemAberta();
    f->Carrega(5, true);
    ASSERT_TRUE(f->Editando());
    // Another workstation's exchange: three units of A a basket now.
    tdb.exec("update opimp set opimpqtde = 3, opimpvlven = 4");
    f->Troca({{502, kv::Decimal(5), kv::Decimal(5), kv::Decimal(2)}});
    kv::ModalScript script;
    script.press("&Sim").press("OK");
    f->tbGravarClick(nullptr);
    EXPECT_EQ(script.last().text.section('\n', 1, -1),
              "Ocorreu um erro na Troca de itens dessa Ordem de produção!\n" + kv::TrocaAlteradaPorOutro());
    EXPECT_EQ(noBanco("select string_agg(opimpprocod || ':' || trim_scale(opimpqtde) || ':' || trim_scale(opimpvlven), "
                      "',') from opimp"),
              "501:3:4");
    EXPECT_TRUE(f->Editando());
}

// While an exchange is edited the components' amounts are typed in place
// and saved with it; a basket line produced beyond its plan keeps a typed
// row from leaving its column and sends the cursor to the baskets. "A&juda"
// opens the screen's topic while browsing, F1 the common one.
TEST_F(TelasProducaoCesta, ExchangeGridIsTypedInPlaceUnlessTheBasketWasProducedBeyondItsPlan)
{
    TFormCestaTroca *f = ordemAberta(12);
    {
        AjudaInstalada ajuda;
        EXPECT_TRUE(f->tbAjuda->isEnabled());
        f->tbAjuda->Click();
        quint16 f1 = VK_F1;
        f->OnKeyDown(f, f1, 0);
        EXPECT_EQ(ajuda.ajuda->contextos, QList<int>({85, 0}));
    }
    f->Carrega(5, false);
    EXPECT_TRUE(f->DBGrid1->ReadOnly());

    const auto digitaQtde = [f](const char *qtde) {
        f->DBGrid1->SetFocus();
        f->DBGrid1->SetSelectedIndex(4);
        f->QueryOPIMP.Edit();
        f->QueryOPIMP.FieldByName(QStringLiteral("opimpqtde"))->SetAsDecimal(kv::Decimal::fromString(
            QString::fromLatin1(qtde)));
    };
    f->Carrega(5, true);
    ASSERT_TRUE(f->Editando());
    EXPECT_FALSE(f->DBGrid1->ReadOnly());
    EXPECT_FALSE(f->tbAjuda->isEnabled());
    digitaQtde("3");
    {
        kv::ModalScript script;
        script.press("OK");
        f->DBGrid1->SetSelectedIndex(5);
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(script.last().text.section('\n', 1, -1),
                  "A quantidade produzida não pode ser maior que a quantidade que se planejava produzir");
    }
    EXPECT_EQ(f->DBGrid1->SelectedIndex(), 4);
    EXPECT_EQ(f->QueryOPIMP.State(), dsEdit);
    EXPECT_EQ(QApplication::focusWidget(), f->DBGridCesta);

    // Within the plan the typed quantity moves on and is saved: the
    // reservation follows the 6 baskets still to produce, 3 each.
    tdb.exec("update opi set opiqtdeate = 4");
    f->Carrega(5, true);
    digitaQtde("3");
    {
        kv::ModalScript script;
        f->DBGrid1->SetSelectedIndex(5);
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_EQ(f->DBGrid1->SelectedIndex(), 5);
    gravaTroca(f);
    EXPECT_EQ(noBanco("select trim_scale(opimpqtde) || '|' || (select estqtderes::numeric(12,2) from est where "
                      "estprocod = 501) from opimp"),
              "3|18.00");
}

// A component's quantity typed in place: a text that is no number is
// refused in the one Portuguese refusal naming the column (it answered
// "'ABC' is not a valid floating point value"), the row keeping its figure;
// the keypad's point is the comma.
TEST_F(TelasProducaoCesta, AQuantityTypedInTheExchangeGridThatIsNoNumberIsRefusedInPortuguese)
{
    TFormCestaTroca *f = ordemAberta(4);
    f->Carrega(5, true);
    ASSERT_TRUE(f->Editando());
    QStringList erros;
    Application().OnException = [&](TObject *, const std::exception &e) { erros << QString::fromUtf8(e.what()); };
    const auto digita = [f](const char *texto) {
        f->DBGrid1->SetFocus();
        f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(0, 4));
        QCoreApplication::processEvents();
        kv::test::type(QString::fromLatin1(texto));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::processEvents();  // the view commits the cell after the key
    };
    for (const char *texto : {"abc", "10+5", "1/2"}) {
        SCOPED_TRACE(texto);
        erros.clear();
        digita(texto);
        EXPECT_EQ(erros, QStringList({"Valor inválido para o campo \"Qtde\"."}));
        EXPECT_EQ(f->QueryOPIMP.FieldByName(QStringLiteral("opimpqtde"))->AsDecimal(), kv::Decimal(2));
    }
    erros.clear();
    digita("2.5");
    Application().OnException = nullptr;
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(f->QueryOPIMP.FieldByName(QStringLiteral("opimpqtde"))->AsDecimal(), kv::Decimal::fromString(u"2.5"));
}

} // namespace
