// The loading assembly from invoices: the list of free invoices and its
// filters, marks and totals, other invoices brought by the search dialog
// (typed texts bound), the save that attaches or detaches every invoice with
// its history and order in one transaction, the map layouts and the sales
// data module's hooks on the open screen.
#include "logistics/loading/TFormCarNf.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/NotasCarregamento.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TFormBuscaNotasCar.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TDMVen.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fixture with municipalities, customers, an adjustment operation, loading 800 with number 7, and
// seven invoices each with its own order; it owns the screen through the global FormCarNf.
struct TelaCarregamentoNotas : ::testing::Test, kv::test::BancoDeTela {
    TelaCarregamentoNotas()
    {
        kv::test::CriaBaseCarregamento(tdb);
        // Customers 100 and 101 are delivered in municipality 1 (SP) and customer 102 in
        // municipality 2 (MG); operation 7 is the adjustment and loading 800 is created with
        // number 7.
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP'), (2, 'OUTRA', 'MG');"
                 "update cli set climuncodent = 1, cliruaent = 'RUA A', clibaient = 'CENTRO' where cliparcod in "
                 "(100, 101);"
                 "update cli set climuncodent = 2 where cliparcod = 102;"
                 "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(7, 1, 'AJUSTE', 'AJ', 'S', 'NF', 'GC');"
                 "insert into car (carcod, carempparcod, carnum, carsta) values (800, 1, 7, 'FT')");
        // Invoices 101 to 103 are free (103 in another state); 104 is of a
        // counter order, 105 an adjustment, 106 excluded, 107 in loading 800.
        const struct {
            int numero, pedido, cliente, operacao;
            const char *status, *extra;
        } notas[] = {{101, 11, 100, 5, "FT", ""},      {102, 12, 101, 5, "FT", ""},
                     {103, 13, 102, 5, "FT", ""},      {104, 14, 100, 5, "FT", "pvcanal = 'BL'"},
                     {105, 15, 100, 7, "FT", ""},      {106, 16, 100, 5, "EX", ""},
                     {107, 17, 100, 5, "FT", "pvcarcod = 800"}};
        // Each invoice has the same code and number, a value equal to its number (invoice 101 is
        // worth 101), gross weight 10, volume 2, emission 2026-05-02, departure 2026-05-03 and one
        // item row; only invoice 107 is given loading 800.
        for (const auto &n : notas) {
            kv::test::CriaPedido(tdb, n.pedido, n.cliente, 1, n.operacao, 1, QString::fromLatin1(n.extra));
            tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                                    "nfvc, nfpesob, nfvol, nfdemi, nfdsai, nfpvcod, nfpvcarcod) values (%1, 1, %2, %1, "
                                    "'1', '%3', %4, %1, 10, 2, date '2026-05-02', date '2026-05-03', %5, %6);"
                                    "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, "
                                    "nfinfempparcod, nfippcod) values (%1, 1, 1, %1, '1', %2, 1, %5)")
                         .arg(n.numero)
                         .arg(n.cliente)
                         .arg(QLatin1String(n.status))
                         .arg(n.operacao)
                         .arg(n.pedido)
                         .arg(n.numero == 107 ? QStringLiteral("800") : QStringLiteral("null")));
        }
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
    }
    // The screen is deleted and every hook cleared, so no lambda that captures this fixture
    // outlives it.
    ~TelaCarregamentoNotas() override
    {
        delete FormCarNf;
        kv::ExecutaMapaLayout5Hook = nullptr;
        kv::ImprimeMapaSeparacaoHook = nullptr;
        kv::MostraEscolhaImpressora = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // The new screen is stored in the global FormCarNf, the same pointer the sales data module
    // uses to reach it.
    TFormCarNf *Abre()
    {
        FormCarNf = new TFormCarNf();
        kv::test::showActive(FormCarNf);
        return FormCarNf;
    }
    // Lists each row as its invoice number followed by the check field, so "101X" is marked and
    // "101" is not; the cursor goes back to the first row afterwards.
    static QStringList listadas(TFormCarNf *f)
    {
        QStringList n;
        for (f->QNotas.First(); !f->QNotas.Eof(); f->QNotas.Next())
            n << f->QNotas.FieldByName("nfnum")->AsString() + f->QNotas.FieldByName("check")->AsString();
        f->QNotas.First();
        return n;
    }
    // Locates the invoice, then double-clicks the grid, which toggles the mark of the current row.
    static void marca(TFormCarNf *f, int numero)
    {
        ASSERT_TRUE(f->QNotas.Locate("nfnum", numero));
        f->DBGridNotasDblClick(f->DBGridNotas);
    }
    // Writes the invoice's position in the loading into the list row; the save copies it to
    // nf_car_ordenacao.
    static void ordem(TFormCarNf *f, int numero, int posicao)
    {
        ASSERT_TRUE(f->QNotas.Locate("nfnum", numero));
        f->QNotas.Edit();
        f->QNotas.FieldByName("nf_car_ordenacao")->SetAsInteger(posicao);
        f->QNotas.Post();
    }
    // Clicks "Gravar", answering each message in turn with the given buttons, and returns the
    // texts that were shown; an empty list means no message appeared.
    static QStringList Grava(TFormCarNf *f, const std::vector<const char *> &respostas = {})
    {
        return kv::test::ClicaRespondendo(f->tbGravar, respostas);
    }
    // Marks 101 and 102 and brings 107 from loading 800 through the search.
    void montaTres(TFormCarNf *f)
    {
        // Free invoices 101 and 102 are marked from the list, while 107 belongs to loading 800 and
        // is reached only through the search dialog.
        f->tbNovo->Click();
        marca(f, 101);
        marca(f, 102);
        // The script acts on the search dialog opened by the next click: any date, number 107, one
        // row found, marked (the third status panel counts the marks), confirmed.
        kv::ModalScript script;
        script.with<TFormBuscaNotasCar>([](TFormBuscaNotasCar &d) {
            d.CheckQualquerData->setChecked(true);
            d.EditNum->SetText(QStringLiteral("107"));
            d.tbSelecionar->Click();
            ASSERT_EQ(d.QBusca.RecordCount(), 1);
            d.DBGridNotasDblClick(d.DBGridNotas);
            EXPECT_EQ(d.StatusBar1->Panels(2)->Text(), "1");
            d.bbSelAb->Click();
        });
        f->bbSelAb->Click();
        ordem(f, 101, 1);
        ordem(f, 102, 2);
        ordem(f, 107, 3);
        // Carrier 40, vehicle 1, driver 30 and date 2026-05-10 reappear in the saved loading, its
        // invoices and its history.
        f->QueryCar.FieldByName("carparcod")->SetAsInteger(40);
        f->QueryCar.FieldByName("carveicod")->SetAsInteger(1);
        f->QueryCar.FieldByName("carmotparcod")->SetAsInteger(30);
        f->DtIDataCar->SetDate(QDate(2026, 5, 10));
    }
};

TEST_F(TelaCarregamentoNotas, TheListOffersFreeOutgoingInvoicesOnly)
{
    TFormCarNf *f = Abre();
    EXPECT_EQ(f->Caption().left(24), "Montagem de Carregamento");
    f->tbNovo->Click();
    ASSERT_TRUE(f->Editando());
    // Only 101 to 103 are offered: 104 has a counter-channel order, 105 uses the adjustment
    // operation, 106 is excluded and 107 is on loading 800.
    EXPECT_EQ(listadas(f), (QStringList{"101", "102", "103"}));
    // A lowercase state is accepted and matches invoice 103, whose customer is in MG.
    f->EditUF->SetText(QStringLiteral("mg"));
    f->bbSelNF->Click();
    EXPECT_EQ(listadas(f), QStringList{"103"});
    f->EditUF->Clear();
    // Municipality 1 holds customers 100 and 101, so invoices 101 and 102.
    f->EditMunCod->SetText(QStringLiteral("1"));
    f->bbSelNF->Click();
    EXPECT_EQ(listadas(f), (QStringList{"101", "102"}));
    // A state that is not two letters never reaches the statement.
    f->EditUF->SetText(QStringLiteral("S'"));
    kv::ModalScript script;
    // The OK press answers the warning; its text is the second line of the shown message.
    script.press("&OK");
    f->bbSelNF->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "UF inválida: S'");
    f->EditUF->Clear();
    // A municipality that is not a plain number is refused the same way, and its text appears in
    // the warning.
    f->EditMunCod->SetText(QStringLiteral("1 or 1=1"));
    script.press("&OK");
    f->bbSelNF->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "Município inválido: 1 or 1=1");
    f->EditMunCod->Clear();

    // Editing loading 800: its own invoice and the free ones, each half of
    // the list under the same municipality and state.
    f->QueryCar.Cancel();
    kv::ReabreCarregamento(f->QueryCar, 800, 1);
    f->tbAlterar->Click();
    ASSERT_TRUE(f->Editando());
    // The list is sorted because the loading's own invoices and the free ones come as two groups.
    const auto ordenadas = [f] {
        QStringList l = listadas(f);
        l.sort();
        return l;
    };
    f->EditMunCod->SetText(QStringLiteral("1"));
    f->EditUF->SetText(QStringLiteral("sp"));
    f->bbSelNF->Click();
    // 107 comes marked as the loading's own invoice, next to the free 101 and 102, all in
    // municipality 1 and SP.
    EXPECT_EQ(ordenadas(), (QStringList{"101", "102", "107X"}));
    f->EditMunCod->Clear();
    f->EditUF->SetText(QStringLiteral("MG"));
    f->bbSelNF->Click();
    // 107's customer is in municipality 1, so the MG filter leaves only free invoice 103.
    EXPECT_EQ(ordenadas(), QStringList{"103"});
}

TEST_F(TelaCarregamentoNotas, MarksAndTitleMoveTheTotals)
{
    TFormCarNf *f = Abre();
    f->tbNovo->Click();
    marca(f, 101);
    marca(f, 102);
    // Quantity is zero-padded to five digits; value 203,00 is 101 + 102.
    EXPECT_EQ(f->EditQtde->Text(), "00002");
    EXPECT_EQ(f->EditValor->Text(), "203,00");
    // Marking all through the title adds each invoice once.
    f->DBGridNotasTitleClick(f->DBGridNotas->Columns(0));
    EXPECT_EQ(listadas(f), (QStringList{"101X", "102X", "103X"}));
    EXPECT_EQ(f->EditQtde->Text(), "00003");
    // 306,00 is 101 + 102 + 103 and weight 30,00 is three times 10.
    EXPECT_EQ(f->EditValor->Text(), "306,00");
    EXPECT_EQ(f->EditPeso->Text(), "30,00");
    // A second title click unmarks every row and takes the totals back to zero.
    f->DBGridNotasTitleClick(f->DBGridNotas->Columns(0));
    EXPECT_EQ(listadas(f), (QStringList{"101", "102", "103"}));
    EXPECT_EQ(f->EditQtde->Text(), "00000");
    EXPECT_EQ(f->EditVolumeCar->Text(), "0,00");
    // No row can be added by hand.
    EXPECT_THROW(f->QNotas.Append(), EAbort);
    // Nothing marked, nothing saved.
    EXPECT_EQ(Grava(f, {"&OK"}), QStringList{"Marque ao menos uma nota fiscal"});
    EXPECT_TRUE(f->Editando());
    // Only the fixture's loading 800 exists, so the refused save wrote no loading.
    EXPECT_EQ(noBanco("select count(*) from car"), "1");
}

TEST_F(TelaCarregamentoNotas, SavingAttachesEveryMarkedInvoiceAndEditingDetaches)
{
    TFormCarNf *f = Abre();
    montaTres(f);
    // 103 is offered but left unmarked; 107, brought by the search, is marked.
    EXPECT_EQ(listadas(f), (QStringList{"101X", "102X", "103", "107X"}));
    EXPECT_EQ(f->EditQtde->Text(), "00003");
    EXPECT_EQ(Grava(f), QStringList());
    ASSERT_FALSE(f->Editando());
    // Loading 800 is excluded to find the code of the loading just saved.
    const QString car = noBanco("select carcod from car where carcod <> 800");
    EXPECT_EQ(noBanco(QStringLiteral("select carnum || '/' || carsta || '/' || carparcod || '/' || carveicod || '/' || "
                                     "carmotparcod from car where carcod = %1")
                          .arg(car)),
              "8/FT/40/1/30")
        << "the company's highest number, 7, plus 1";
    // The loading gets two history rows, MT then FT, both at the chosen date 2026-05-10 and by
    // user 3.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(carscarsta || ' ' || to_char(carsdhi, 'YYYY-MM-DD') || ' ' || "
                                     "carsobs || ' ' || carsparcod, ', ' order by carscarsta desc) from cars where "
                                     "carscarcod = %1 and carscarempparcod = 1")
                          .arg(car)),
              "MT 2026-05-10 Carregamento Montado. 3, FT 2026-05-10 Carregamento faturado. 3");
    // Each invoice carries the loading, carrier 40, vehicle 1, driver 30, its position 1 to 3 and
    // nf_trocacar "S"; 107 has left loading 800.
    EXPECT_EQ(noBanco("select string_agg(nfnum || ':' || nfpvcarcod || '/' || nftranspcod || '/' || nfveicod || '/' "
                      "|| nfmotcod || '/' || nf_car_ordenacao || '/' || nf_trocacar, ',' order by nfnum) from nf where "
                      "nfpvcarcod is not null"),
              QStringLiteral("101:%1/40/1/30/1/S,102:%1/40/1/30/2/S,107:%1/40/1/30/3/S").arg(car));
    // Each attached invoice gets one history row naming the loading and user 3.
    EXPECT_EQ(noBanco("select string_agg(nfsnfnum || ' ' || nfsnfsta || ' ' || nfsobs || ' ' || nfsparcod, ',' order by "
                      "nfsnfnum) from nfs"),
              QStringLiteral("101 FT Nota Fiscal inserida no carregamento %1 3,102 FT Nota Fiscal inserida no "
                             "carregamento %1 3,107 FT Nota Fiscal inserida no carregamento %1 3")
                  .arg(car));
    // Orders 11, 12 and 17 follow their invoices onto the new loading.
    EXPECT_EQ(noBanco("select string_agg(pvcod || ':' || pvcarcod, ',' order by pvcod) from pv where pvcarcod is not "
                      "null"),
              QStringLiteral("11:%1,12:%1,17:%1").arg(car));
    // The screen shows the saved loading and its own invoices.
    EXPECT_EQ(listadas(f), (QStringList{"101X", "107X", "102X"}));
    EXPECT_EQ(f->EditQtde->Text(), "00003");
    EXPECT_EQ(f->EditData->Text().left(10), "10/05/2026");
    EXPECT_FALSE(f->tbExcluir->Enabled()) << "an invoiced loading is not deleted";

    // Editing: its own invoices marked, the free ones offered; 102 leaves.
    f->tbAlterar->Click();
    ASSERT_TRUE(f->Editando());
    QStringList edicao = listadas(f);
    edicao.sort();
    // In edit the loading's three invoices come marked and free invoice 103 is offered unmarked.
    EXPECT_EQ(edicao, (QStringList{"101X", "102X", "103", "107X"}));
    // Unmarking 102 is what detaches it on the next save.
    marca(f, 102);
    EXPECT_EQ(Grava(f), QStringList());
    // The detached invoice has loading, carrier, driver and position cleared, each shown here as
    // 0.
    EXPECT_EQ(noBanco("select coalesce(nfpvcarcod, 0) || '/' || coalesce(nftranspcod, 0) || '/' || "
                      "coalesce(nfmotcod, 0) || '/' || coalesce(nf_car_ordenacao, 0) from nf where nfnum = 102"),
              "0/0/0/0");
    // The newest history row of 102 records its removal from the loading.
    EXPECT_EQ(noBanco("select nfsobs from nfs where nfsnfnum = 102 order by nfsdhi desc, nfsobs limit 1"),
              QStringLiteral("Nota Fiscal Retirada do carregamento %1").arg(car));
    EXPECT_EQ(noBanco("select coalesce(pvcarcod, 0) from pv where pvcod = 12"), "0");
    EXPECT_EQ(noBanco("select count(*) from nfs where nfsnfnum = 103"), "0") << "a free invoice is not touched";
    // The edit adds no loading history; the two rows from the first save remain.
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from cars where carscarcod = %1").arg(car)), "2");
}

// The saved loading is dispatched or excluded by another workstation while
// this screen edits it: the save is refused naming its status, nothing is
// written (invoice 102 stays where it was), the screen stays editing with its
// marks, and once the loading is back as loaded the same save goes through.
TEST_F(TelaCarregamentoNotas, ALoadingMovedElsewhereWhileEditedIsNotWrittenOver)
{
    TFormCarNf *f = Abre();
    montaTres(f);
    ASSERT_EQ(Grava(f), QStringList());
    const QString car = noBanco("select carcod from car where carcod <> 800");
    // Returns invoice:loading for 101, 102 and 107, with 0 where the invoice has no loading.
    const auto notas = [this] {
        return noBanco("select string_agg(nfnum || ':' || coalesce(nfpvcarcod, 0), ',' order by nfnum) from nf where "
                       "nfnum in (101, 102, 107)");
    };
    // Each edit toggles invoice 102: off the loading, then back on it.
    const struct {
        const char *status, *marca102;
        bool fica102;
    } casos[] = {{"AT", "102 ", false}, {"EX", "102X", true}};
    for (const auto &c : casos) {
        const QString status = QLatin1String(c.status);
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(f->tbAlterar->Enabled());
        f->tbAlterar->Click();
        ASSERT_TRUE(f->Editando());
        marca(f, 102);
        // Another workstation changes the loading's status between the start of the edit and the
        // save.
        tdb.exec(QStringLiteral("update car set carsta = '%1' where carcod = %2").arg(status, car));
        // Snapshot of the invoices and the count of invoice history rows, to prove the refused
        // save wrote nothing.
        const QString antes = notas() + noBanco("select count(*) from nfs");
        EXPECT_EQ(Grava(f, {"&OK"}),
                  QStringList{QStringLiteral("O carregamento %1 não está mais disponível para alteração.\nSituação "
                                             "atual: %2.")
                                  .arg(car, status)});
        EXPECT_EQ(noBanco(QStringLiteral("select carsta from car where carcod = %1").arg(car)), status);
        EXPECT_EQ(notas() + noBanco("select count(*) from nfs"), antes) << "nothing written";
        EXPECT_TRUE(f->Editando());
        EXPECT_EQ(listadas(f).filter(QStringLiteral("102")), QStringList{QLatin1String(c.marca102)})
            << "the mark as the user left it";
        // With the status back to FT, the same marks are saved unchanged.
        tdb.exec(QStringLiteral("update car set carsta = 'FT' where carcod = %1").arg(car));
        EXPECT_EQ(Grava(f), QStringList());
        EXPECT_FALSE(f->Editando());
        EXPECT_EQ(noBanco(QStringLiteral("select carsta from car where carcod = %1").arg(car)), "FT");
        EXPECT_EQ(notas(), QStringLiteral("101:%1,102:%2,107:%1").arg(car, c.fica102 ? car : QStringLiteral("0")));
    }
}

TEST_F(TelaCarregamentoNotas, DetachingLeavesAnInvoiceMovedToAnotherLoadingMeanwhile)
{
    // Loading 900's list still shows invoice 107 as its own; another
    // workstation has since saved it on loading 800.
    kv::NotaCarregamento nota;
    // The invoice is described as loading 900's own, although the database has it on loading 800.
    nota.numero = 107;
    nota.serie = QStringLiteral("1");
    nota.empresa = 1;
    nota.cliente = 100;
    nota.doCarregamento = true;
    kv::DesvinculaNota(900, nota);
    // With 900 given, the invoice, its order 17 and its history all stay as they were.
    EXPECT_EQ(noBanco("select nfpvcarcod from nf where nfnum = 107"), "800");
    EXPECT_EQ(noBanco("select pvcarcod from pv where pvcod = 17"), "800");
    EXPECT_EQ(noBanco("select count(*) from nfs where nfsnfnum = 107"), "0");
}

TEST_F(TelaCarregamentoNotas, AFreeInvoiceTakenOrExcludedElsewhereRefusesTheSaveWritingNothing)
{
    // Invoice 103 was offered as free; before the save another workstation
    // puts it on loading 800 or excludes it.
    const struct {
        const char *caso, *outraEstacao;
    } casos[] = {{"taken", "update nf set nfpvcarcod = 800 where nfnum = 103"},
                 {"excluded", "update nf set nfsta = 'EX' where nfnum = 103"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each pass starts with 103 free and not excluded, undoing the previous pass's change.
        tdb.exec("update nf set nfpvcarcod = null, nfsta = 'FT' where nfnum = 103");
        TFormCarNf *f = Abre();
        f->tbNovo->Click();
        marca(f, 101);
        marca(f, 103);
        f->QueryCar.FieldByName("carparcod")->SetAsInteger(40);
        // The other workstation's change lands after 103 was marked and before the save.
        tdb.exec(QLatin1String(c.outraEstacao));
        EXPECT_EQ(Grava(f, {"&OK"}),
                  QStringList{"A nota fiscal 103 série 1 foi excluída ou colocada em outro carregamento por outra "
                              "estação. Nada foi gravado; atualize a lista."});
        EXPECT_TRUE(f->Editando()) << "the screen stays as the user left it";
        // The refusal covers the whole save: no loading is created and invoice 101 is not attached
        // either.
        EXPECT_EQ(noBanco("select count(*) from car where carcod <> 800"), "0");
        EXPECT_EQ(noBanco("select coalesce(nfpvcarcod, 0) from nf where nfnum = 101"), "0");
        // In the "taken" pass 103 stays on loading 800; in the "excluded" pass it has no loading.
        EXPECT_EQ(noBanco("select coalesce(max(nfpvcarcod), 0) from nf where nfnum = 103"),
                  QLatin1String(c.caso) == QLatin1String("taken") ? "800" : "0");
        EXPECT_EQ(noBanco("select count(*) from pv where pvcod in (11, 13) and pvcarcod is not null"), "0");
        EXPECT_EQ(noBanco("select count(*) from nfs"), "0");
        // The screen is deleted and the pointer cleared so the next pass opens a fresh one and the
        // destructor does not delete it twice.
        delete FormCarNf;
        FormCarNf = nullptr;
    }
}

TEST_F(TelaCarregamentoNotas, SearchBindsWhatIsTyped)
{
    TFormCarNf *f = Abre();
    f->tbNovo->Click();
    kv::ModalScript script;
    script.with<TFormBuscaNotasCar>([](TFormBuscaNotasCar &d) {
        {
            // A nested script answers the warning shown when the dialog is confirmed with nothing
            // marked.
            kv::ModalScript aviso;
            aviso.press("&OK");
            d.bbSelAb->Click();
            EXPECT_EQ(aviso.last().text.section('\n', 1), "Selecione pelo menos uma nota.");
        }
        // The refused confirmation leaves the search query closed.
        EXPECT_FALSE(d.QBusca.Active());
        d.CheckQualquerData->setChecked(true);
        // A quote, a percent sign and an underscore each find nothing: the quote does not break
        // the statement and neither sign works as a wildcard.
        for (const char *texto : {"10'1", "%", "1_1"}) {
            d.EditNum->SetText(QLatin1String(texto));
            d.tbSelecionar->Click();
            EXPECT_EQ(d.QBusca.RecordCount(), 0) << texto;
        }
        d.EditNum->SetText(QStringLiteral("10"));
        d.EditValor->SetText(QStringLiteral("10"));
        d.tbSelecionar->Click();
        // Number 10 and value 10 bring four invoices, including 107 of loading 800.
        EXPECT_EQ(d.QBusca.RecordCount(), 4) << "101, 102, 103 and 107, of another loading";
        // Dates: the departure date of "D.Venc", the entry date otherwise.
        d.EditValor->Clear();
        d.CheckQualquerData->setChecked(false);
        // Item 1 filters by departure date, 2026-05-03 for every invoice; the emission date
        // 2026-05-02 then matches none.
        d.RadioData->SetItemIndex(1);
        d.DtIni->SetDate(QDate(2026, 5, 3));
        d.DtFim->SetDate(QDate(2026, 5, 3));
        d.tbSelecionar->Click();
        EXPECT_EQ(d.QBusca.RecordCount(), 4);
        d.DtIni->SetDate(QDate(2026, 5, 2));
        d.DtFim->SetDate(QDate(2026, 5, 2));
        d.tbSelecionar->Click();
        EXPECT_EQ(d.QBusca.RecordCount(), 0);
        // 101 is listed already: only 107 joins, marked.
        d.DtIni->SetDate(QDate(2026, 5, 3));
        d.DtFim->SetDate(QDate(2026, 5, 3));
        d.EditNum->Clear();
        d.tbSelecionar->Click();
        // Both 101 and 107 are marked in the dialog and the counter shows 2, but 101 is already on
        // the screen's list.
        for (const int numero : {101, 107}) {
            ASSERT_TRUE(d.QBusca.Locate("nfnum", numero));
            d.DBGridNotasDblClick(d.DBGridNotas);
        }
        EXPECT_EQ(d.StatusBar1->Panels(2)->Text(), "2");
        d.bbSelAb->Click();
    });
    f->bbSelAb->Click();
    // Only 107 is added, marked; 101 stays unmarked as it was.
    EXPECT_EQ(listadas(f), (QStringList{"101", "102", "103", "107X"}));
    EXPECT_EQ(f->EditQtde->Text(), "00001");
}

TEST_F(TelaCarregamentoNotas, MapByLayout)
{
    TFormCarNf *f = Abre();
    montaTres(f);
    ASSERT_EQ(Grava(f), QStringList());
    const QString car = noBanco("select carcod from car where carcod <> 800");
    QStringList chamadas;
    // Records the layout-5 call with the loadings, the orders and whether the statement filters on
    // the saved loading.
    kv::ExecutaMapaLayout5Hook = [&](const QString &sql, const QString &carregamentos, const QString &pedidos) {
        chamadas << QStringLiteral("5|%1|%2|%3").arg(carregamentos, pedidos).arg(
                        sql.contains(QStringLiteral("(nfpvcarcod = ") + car + QLatin1Char(')')) ? "true" : "false");
    };
    // Records the text picking-map call with company, loading, orders, port and the messages flag.
    kv::ImprimeMapaSeparacaoHook = [&](int empresa, int carregamento, const QString &pedidos, const QString &porta,
                                       bool mensagens) {
        chamadas << QStringLiteral("texto|%1|%2|%3|%4|%5").arg(empresa).arg(carregamento).arg(pedidos, porta,
                                                                                      mensagens ? "true" : "false");
    };
    bool escolhe = true;
    // The printer choice returns escolhe as its first member, with port LPT9; false stands for a
    // cancelled choice.
    kv::MostraEscolhaImpressora = [&](const QString &) {
        return kv::EscolhaImpressora{escolhe, QStringLiteral("LPT9"), 1};
    };
    // Layout 5 goes to the layout hook; layout 2 goes to the text picking map with the chosen
    // port.
    tdb.exec("update conf set confmapcarlay = 5");
    f->tbImprimir->Click();
    tdb.exec("update conf set confmapcarlay = 2");
    f->tbImprimir->Click();
    // With the choice cancelled the third click calls no hook, so only two calls are recorded.
    escolhe = false;
    f->tbImprimir->Click();
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("5|%1||true").arg(car),
                                     QStringLiteral("texto|1|%1||LPT9|true").arg(car)}));
    // The print button is enabled again after each print.
    EXPECT_TRUE(f->tbImprimir->Enabled());

    // Until the picking map is built the screen says so.
    kv::ImprimeMapaSeparacaoHook = nullptr;
    escolhe = true;
    kv::ModalScript script;
    script.press("&OK");
    f->tbImprimir->Click();
    // With the picking-map hook cleared, the screen shows this message instead of printing.
    EXPECT_EQ(script.last().text.section('\n', 1),
              "A rotina \"ImprimeMapaSeparacao\" não está disponível nesta versão do Kelvora.");
}

TEST_F(TelaCarregamentoNotas, TheSalesDataModuleReachesTheOpenScreen)
{
    TDMVen modulo;
    // Connects the sales data module to the loading screen; before a screen exists it reports none
    // open and AbreNotas does nothing.
    kv::LigaModuloVendas(modulo);
    EXPECT_FALSE(modulo.FormCarNfAberto());
    modulo.AbreNotas();  // no screen: nothing to do
    TFormCarNf *f = Abre();
    EXPECT_TRUE(modulo.FormCarNfAberto());
    f->tbNovo->Click();
    f->EditUF->SetText(QStringLiteral("MG"));
    // With the screen open and MG typed, AbreNotas runs the selection again and leaves only
    // invoice 103 listed.
    modulo.AbreNotas();
    EXPECT_EQ(listadas(f), QStringList{"103"});
}

} // namespace
