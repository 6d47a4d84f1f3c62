// The fiscal coupon screen, headless: a new sale, the header's customer,
// representative and charge-type rules, the item entry and the order
// discount, the save that finalises and invoices at once (with recording
// stand-ins for the invoicing engine and the invoice print), a failure
// inside the save, the order printout and the fiscal printer's readings.

#include <QScopeGuard>

#include "core/GanchosFaturamento.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasBematech.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioMesa.h"
#include "core/TRegistroWindows.h"
#include "counter/coupon/ArquivoRegistrosECF.h"
#include "counter/coupon/ECFVirtualEstacao.h"
#include "counter/coupon/RegistroECF.h"
#include "counter/coupon/TFormECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TFormExt.h"
#include "sales/orders/BuscaPedidoVarejo.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/FinalizacaoPedidoVarejo.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPedidoVarejo.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"
#include "CaminhosTeste.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::test::dv;

// Drops the first line of a dialog's text and keeps the rest, so "Title\nBody\nMore" gives
// "Body\nMore"; a text with no newline gives an empty string.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1, -1);
}

// Collects the body of every dialog the script recorded, in the order the script's shown() lists
// them, so a test can compare all messages of one action at once.
QStringList corpos(const kv::ModalScript &s)
{
    QStringList textos;
    for (const kv::ShownDialog &d : s.shown())
        textos << corpo(d);
    return textos;
}

// The stand-in of the printer's library with its answers and its record of
// the readings.
struct ImpressoraFalsa {
    // Loaded with RTLD_NOW so every symbol resolves when the library opens. The same path is
    // written below as the screen's maker library, so the counters read here are the ones the
    // screen's readings move.
    void *handle = dlopen(KV_TEST_IMPRESSORA_FISCAL, RTLD_NOW);
    // Releases the reference taken by the member initialiser.
    ~ImpressoraFalsa() { dlclose(handle); }
    // Looks a symbol up by name and casts it to the function type the caller names, so each
    // wrapper below must give the exact signature of the library's routine.
    template <typename F> F rotina(const char *nome) const { return reinterpret_cast<F>(dlsym(handle, nome)); }
    // Sets the status code that the library's next fiscal memory reading returns; the table of
    // codes in the memory-reading test drives it.
    void leituras(int retorno) const { rotina<void (*)(int)>("teste_define_leituras")(retorno); }
    int reducoes() const { return rotina<int (*)()>("teste_reducoes")(); }
    int leiturasX() const { return rotina<int (*)()>("teste_leituras_x")(); }
    int leiturasMemoria() const { return rotina<int (*)()>("teste_leituras_memoria")(); }
    // Joins the first and last dates the library was asked to read with a dash, e.g.
    // "01/01/2011-31/01/2011".
    QString periodo() const
    {
        return QString::fromLatin1(rotina<const char *(*)()>("teste_memoria_inicial")()) + QLatin1Char('-')
            + QString::fromLatin1(rotina<const char *(*)()>("teste_memoria_final")());
    }
};

// Company 10 of the retail order tests with its products, a sale operation
// of type "VV" (218, kind G, sold to persons) and the order sequence; the
// workstation set to the software fiscal printer ECFVIRTUAL10 of the
// company, with the ICMS rate of the invoices programmed.
struct TelaECF : ::testing::Test, kv::test::BancoPedidoVarejo, kv::test::MesaDeTeste {
    // A QPointer so that it becomes null when a test deletes the form itself; the destructor's
    // delete of a null pointer then does nothing.
    QPointer<TFormECF> tela;
    ImpressoraFalsa impressora;
    // Removed when the fixture ends; its path is written to the registry as the folder for the
    // coupon record files, so every test starts with an empty folder.
    QTemporaryDir pastaECF;
    // What the invoicing engine and the invoice print were asked.
    QStringList chamadas;
    bool fatura = true;

    // The ECF drivers and the registry keys come first, because the workstation's printer set-up
    // below reads the port and type from the registry and needs the drivers to build it.
    TelaECF()
    {
        kv::RegistraDriversECF();
        GravaRegistro(QString::fromLatin1(kv::ChavePastaArquivosECF), pastaECF.path());
        GravaRegistro(QStringLiteral("ecf_tipo"), QStringLiteral("2"));
        GravaRegistro(QStringLiteral("ecf_porta"), QStringLiteral("ECFVIRTUAL10"));
        // An upsert, so that company 10 ends up with the address and tax numbers the reading
        // headers are checked against, whether or not a row for it already exists.
        tdb.exec("insert into par (parcod, pardes, parfan, parrua, parnro, parbai, parmuncod, parcep, parcnpjcpf, "
                 "parierg) values (10, 'LOJA DEZ COMERCIO LTDA', 'LOJA DEZ', 'RUA DAS FLORES', '45', 'CENTRO', 1, "
                 "'13010-000', '11222333000181', '110042490114') on conflict (parcod) do update set pardes = "
                 "excluded.pardes, parrua = excluded.parrua, parnro = excluded.parnro, parbai = excluded.parbai, "
                 "parmuncod = excluded.parmuncod, parcep = excluded.parcep, parcnpjcpf = excluded.parcnpjcpf, "
                 "parierg = excluded.parierg");
        // Ties the serial ECFVIRTUAL10 to company 10; coupons recorded later carry this serial in
        // nfecfnumserie.
        tdb.exec("insert into ecf (ecfcod, ecfempparcod, ecfserie, ecfnumserie) values (1, 10, 'ECFVIRTUAL10', "
                 "'ECFVIRTUAL10')");
        {
            TRURoECF ecf;
            TRURoECFVirtual ecfVirtual;
            kv::PreparaECFEstacao(ecf, false);
            kv::ConfiguraECFEstacao(ecf, ecfVirtual, kv::LeConfiguracaoECFEstacao());
            ecf.ProgramaAliquota(dv("18"), u'T');
        }
        kv::test::CriaProdutosVarejo(tdb);
        // The company's order sequence; the first sale saved in a test is 40 and the next 41,
        // which the expected messages and invoice numbers 940 and 941 rely on.
        tdb.exec("create sequence seq_pv10 start 40");
        // Operation 218 of type "VV"; a new sale takes it as its default operation.
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, "
                 "opnfsit) values (218, 'VENDA CONSUMIDOR', 'S', 'VV', 'CF', 1, 'G', 'A')");
        // Lets company 10 use operation 218 for sales to persons.
        tdb.exec("insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 218, 'S')");
        // The feijão at 20,00 a bundle in the plan's price column.
        tdb.exec("update tp_bl set tp_cl_1 = 20 where tp_cl_procod = 2");
        // User 7 is tied to party 101; a new sale takes 101 as its representative, shown as "ANA
        // VENDEDORA".
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (7, 'ana', 101)");
        GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QStringLiteral(KV_TEST_IMPRESSORA_FISCAL));
        // Search support state is reset here and again in the destructor, so no test sees another
        // test's prepared answers.
        apoiobusca::BancoBusca::limpaEstado();
        // Records each invoicing request as "fatura <company> [<filter>] <mode>", e.g. "fatura 10
        // [pvcod in (40)] balcao_ecf", then writes the invoice itself unless refusal was asked
        // for.
        kv::FaturaPedidosHook = [this](int, int empresa, int, int, int, const QString &filtro, const QString &modo,
                                       bool) {
            chamadas << QStringLiteral("fatura %1 [%2] %3").arg(empresa).arg(filtro, modo);
            if (!fatura)
                return false;
            // Takes the order number out of the filter: for "pvcod in (40)", the text after the
            // first '(' is "40)" and the text before the ')' is "40", giving 40.
            const int pedido = filtro.section(u'(', 1).section(u')', 0, 0).toInt();
            // The invoice of the served items at the sale's prices, 18 % of
            // ICMS, in series 'ECF' (the database gives it its nfecf row).
            tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                                    "nfdlan, nfhlan, nfdemi, nftccod, nfvl, nfvlpro) select %1, 10, 51, %1, 'ECF', "
                                    "'NA', 218, current_date, '10:00', current_date, coalesce(pvtccod, 1), pvvtate, "
                                    "pvvtate from pv where pvempparcod = 10 and pvcod = %2;"
                                    "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, "
                                    "nfivlunit, nfialiqicms, nficstcod, nfippcod) select %1, row_number() over (order "
                                    "by pviprocod), pviprocod, pviuvessegcod, pviuveun, coalesce(nullif(pviqtdeate, 0), "
                                    "pviqtde), pvivvate, 18, '000', %2 from pvi where pvipvempparcod = 10 and pvipvcod = "
                                    "%2;"
                                    // An order written without items still has its invoice's line.
                                    "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfippcod) select %1, 1, 2, "
                                    "201, %2 where not exists (select 1 from nfi where nfinfcod = %1);"
                                    "insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, "
                                    "nfsdhi, nfsobs) values (10, 51, %1, 'ECF', 'NA', now(), '')")
                         .arg(900 + pedido)
                         .arg(pedido));
            // True tells the caller the invoice was written.
            return true;
        };
        // Records each invoice print as "nota <filter>/<company>" instead of printing.
        kv::ImprimeNotaFiscalBalcaoHook = [this](const QString &filtro, const QString &empresa) {
            chamadas << QStringLiteral("nota ") + filtro + u'/' + empresa;
        };
    }
    // The form is deleted first, so that none of its handlers runs against cleared hooks. Then any
    // transaction still owned is rolled back, every hook is emptied, and the deletion registration
    // for "formpvbalcao" is removed so that it cannot outlive the test that made it.
    ~TelaECF() override
    {
        delete tela.data();
        if (TControleTransacao::Dono())
            TControleTransacao::DesfazerTransacao(TControleTransacao::Dono());
        kv::FaturaPedidosHook = {};
        kv::ImprimeNotaFiscalBalcaoHook = {};
        kv::EscolheTipoImpressoraHook = {};
        kv::MostraEscolhaImpressora = {};
        kv::ExecutaRaveHook = {};
        kv::RetiraExclusao(QStringLiteral("formpvbalcao"));
        apoiobusca::BancoBusca::limpaEstado();
    }
    // Shown and made active, so that the focus calls of the helpers reach its boxes.
    TFormECF *abre()
    {
        tela = new TFormECF;
        kv::test::showActive(tela);
        return tela;
    }
    // A header field of the sale being edited, looked up by name in QueryPV.
    TField *campo(const char *nome) const { return tela->QueryPV.FieldByName(QString::fromLatin1(nome)); }
    // A new sale to the person JOAO DA SILVA (51) in cash.
    TFormECF *nova()
    {
        // Puts QueryPV into insert with the sale's defaults; the customer and plan are set on that
        // new record.
        abre()->tbNovoClick(nullptr);
        campo("pvcliparcod")->SetAsInteger(51);
        // Called after the code is set, as leaving the box would, so the customer's description
        // and rules load.
        tela->CarregaCliente();
        campo("pvppcod")->SetAsInteger(1);
        tela->ValidaPlanoPagamento();
        // Events are processed so the focus change is delivered before a test types into the
        // entry.
        tela->EditCodPro->SetFocus();
        QCoreApplication::processEvents();
        return tela;
    }
    // The product typed into the entry and left for the discount box; a
    // packaging given is the one a list or the grid would have put there.
    // The focus leaves the box it was in first: left after the product was
    // loaded, the code box would load it again and reset the typed discount.
    void digitaProduto(const QString &codigo, const QString &embalagem = QString())
    {
        tela->EditDesconto->SetFocus();
        QCoreApplication::processEvents();
        CodigoLembrado.clear();
        LembrarCodigo = true;
        // Enter, text, then exit with the box as sender, as a user who types a code and leaves the
        // box; the exit loads the product, its price and its packaging.
        tela->EditCodProEnter(nullptr);
        tela->EditCodPro->SetText(codigo);
        if (!embalagem.isEmpty())
            tela->EditEmb->SetText(embalagem);
        tela->EditCodProExit(tela->EditCodPro);
    }
    // The quantity typed and confirmed with Enter; the messages shown.
    QStringList confirma(const QString &quantidade)
    {
        // Every dialog the confirmation raises is answered "&OK" and recorded, so a refusal comes
        // back as its message.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->EditQtde->SetFocus();
        QCoreApplication::processEvents();
        tela->EditQtde->SetText(quantidade);
        // Character 13 is the carriage return the Enter key sends; passing it to the key handler
        // confirms the item.
        QChar enter(13);
        tela->EditQtdeKeyPress(nullptr, enter);
        return corpos(script);
    }
    void item(const QString &codigo, const QString &quantidade, const QString &embalagem = QString())
    {
        digitaProduto(codigo, embalagem);
        // A message from the confirmation fails this helper, so an item a test relies on must have
        // been accepted silently.
        ASSERT_EQ(confirma(quantidade), QStringList());
    }
    // "&Gravar"; the messages shown, each answered OK.
    QStringList grava()
    {
        // Every dialog of the save is answered "&OK"; the bodies come back in order, so a success
        // and a later failure are both seen.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // The focus is put on the product box first, the state of a user who clicks "Gravar" from
        // the item entry.
        tela->EditCodPro->SetFocus();
        QCoreApplication::processEvents();
        tela->tbGravarClick(nullptr);
        return corpos(script);
    }
    QString historico(int pedido) const
    {
        // One row per history entry as "status:note:open", open being true when pvsdhf is null,
        // ordered by start time and then status; e.g. "AA:Pedido Aceito e Aprovado:false |
        // FN:Pedido Finalizado:true" ends with the entry still open.
        return noBanco(QStringLiteral("select string_agg(pvspvsta || ':' || pvsobs || ':' || (pvsdhf is null)::text, "
                                    "' | ' order by pvsdhi, pvspvsta) from pvs where pvspvcod = %1")
                         .arg(pedido));
    }
};

TEST_F(TelaECF, MenuOpensOneScreenAndANewSaleTakesItsDefaults)
{
    // Registration is reset and redone, so the menu route builds the screen from this test's
    // registry.
    kv::LimpaRegistroTelas();
    kv::RegistraTelasECF();
    kv::MostraTela(QStringLiteral("TFormECF"), QStringLiteral("BL"));
    ASSERT_NE(FormECF, nullptr);
    tela = FormECF;
    // A second open from the menu returns the same form, not a second one.
    kv::MostraTela(QStringLiteral("TFormECF"), QStringLiteral("BL"));
    EXPECT_EQ(FormECF, tela.data());
    EXPECT_TRUE(tela->Caption().startsWith(QStringLiteral("ECF - Emissor de Cupom Fiscal"))) << tela->Caption().toStdString();
    EXPECT_EQ(tela->Canal, "BL");
    // Without conf_cestabasica the basket is gone and the description wide.
    EXPECT_FALSE(tela->sbCesta->isVisible());
    EXPECT_FALSE(tela->EditCesta->isVisible());
    // Left 143 and width 627 are the layout with the basket box hidden.
    EXPECT_EQ(tela->EditProDes->Left(), 143);
    EXPECT_EQ(tela->EditProDes->Width(), 627);
    EXPECT_EQ(tela->tbRedZ->Caption() + "|" + tela->tbLeitX->Caption() + "|" + tela->ToolButton2->Caption(),
              "Red.Z|Leit. X|Lei. Fiscal");

    // The new sale takes party 101 from the logged user, operation 218, status "AA" and channel
    // "BL", a zero total and today's programmed date.
    tela->tbNovoClick(nullptr);
    EXPECT_EQ(tela->QueryPV.State(), dsInsert);
    EXPECT_EQ(campo("pvparcod")->AsInteger(), 101);
    EXPECT_EQ(tela->EditRCADes->Text(), "ANA VENDEDORA");
    EXPECT_EQ(campo("pvopnfcod")->AsInteger(), 218);
    EXPECT_EQ(campo("pvsta")->AsString() + campo("pvca")->AsString(), "AABL");
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("0"));
    EXPECT_EQ(campo("pvdprog")->AsDateTime().date(), QDate::currentDate());
    EXPECT_EQ(tela->Operacao.tipoOperacao.trimmed(), "VV");
    // The customer box holds the focus after "Novo".
    EXPECT_EQ(tela->focusWidget(), tela->DBEdit4);
    // The customer's list button only for a new sale; the item entry open.
    EXPECT_TRUE(tela->bbCli->isEnabled());
    EXPECT_TRUE(tela->EditCodPro->isEnabled());
}

TEST_F(TelaECF, DownSwitchesTheSearchKeyFromAnyBoxAndTheKeyIsKeptForTheUser)
{
    nova();
    tela->DBEdit4->SetFocus();
    QCoreApplication::processEvents();
    // The caption names the current search key; the Down key changes it while any box has the
    // focus.
    const QString antes = tela->bbPro->Caption();
    quint16 seta = VK_DOWN;
    tela->FormKeyDown(nullptr, seta, {});
    EXPECT_NE(tela->bbPro->Caption(), antes);
    // A known key is set, so that the reopened form can be checked against it.
    tela->bbPro->SetCaption(QStringLiteral("C.B."));
    tela->QueryPV.Cancel();
    // FormDestroy stores the key; it runs here before the delete, and the next form reads the key
    // back when it opens.
    tela->FormDestroy(nullptr);
    delete tela.data();
    abre();
    EXPECT_EQ(tela->bbPro->Caption(), "C.B.");
}

TEST_F(TelaECF, HeaderRulesAsATableOfCases)
{
    // Customer 51 gets a slip expense and may also use charge type 2, which the slip case uses.
    tdb.exec("update cli set clidespbol = 5 where cliparcod = 51");
    tdb.exec("insert into clitc (clitccliparcod, clitctccod, clitcseq) values (51, 2, 2)");
    // Each case shares this test's database and fixture; a case that changes data undoes it
    // itself, and the loop below closes the form between cases.
    const struct Caso {
        const char *nome;
        std::function<void(TelaECF &)> faz;
    } casos[] = {
        {"a CNPJ customer is neither found by code nor listed",
         [](TelaECF &t) {
             t.abre()->tbNovoClick(nullptr);
             // Mode 1 is the search by code: customer 50 is not found and customer 51 is.
             const QString porCodigo = t.tela->MontaSQLBusca(t.tela->DBEdit4, 1);
             EXPECT_FALSE(ExisteRegistro(porCodigo, 50));
             EXPECT_TRUE(ExisteRegistro(porCodigo, 51));
             // Mode 2 is the list; its :0 parameter is replaced by '%' so the list holds every
             // customer it allows, here only 51.
             const QString lista = t.noBanco(QStringLiteral("select string_agg(cliparcod::text, ',' order by cliparcod) "
                                                          "from (")
                                           + QString(t.tela->MontaSQLBusca(t.tela->DBEdit4, 2))
                                                 .replace(QStringLiteral(":0"), QStringLiteral("'%'"))
                                           + QStringLiteral(") l"));
             EXPECT_EQ(lista, "51");
         }},
        {"automatic blocking: the returned cheque's text, the analysis, an empty box",
         [](TelaECF &t) {
             t.tdb.exec("update cli set clibloqauto = 'S' where cliparcod = 51");
             // Two CRC documents of customer 51, one due thirty days ago and one due today, with
             // different statuses.
             t.tdb.exec("insert into doc (doccod, docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv) "
                        "values (1, 10, 51, 'CRC', 'AN', current_date - 30, 10), "
                        "(2, 10, 51, 'CRC', 'DD', current_date, 10)");
             t.abre()->tbNovoClick(nullptr);
             int analises = 0;
             kv::ModalScript script;
             // The warning is answered "&OK" and the analysis form is rejected and counted, so the
             // test sees that it opened once.
             script.press(QStringLiteral("&OK")).answer(kv::ModalAnswer::with<TFormExt>([&](TFormExt &f) {
                 ++analises;
                 f.reject();
             }));
             t.campo("pvcliparcod")->SetAsInteger(51);
             t.tela->CarregaCliente();
             ASSERT_FALSE(script.shown().empty());
             EXPECT_EQ(corpo(script.shown().front()),
                       "Recepção de Pedido bloqueada automaticamente devido devolução de cheque. Verifique a "
                       "movimentação do cliente.");
             EXPECT_EQ(analises, 1);
             EXPECT_TRUE(t.campo("pvcliparcod")->IsNull());
             EXPECT_EQ(t.tela->EditCliDes->Text(), "");
             // Blocking is undone so the later cases load customer 51 normally.
             t.tdb.exec("delete from doc; update cli set clibloqauto = 'N'");
         }},
        {"choosing a representative from the list clears customer, charge type and plan",
         [](TelaECF &t) {
             t.nova();
             ASSERT_EQ(t.campo("pvtccod")->AsInteger(), 1);
             kv::ModalScript script;
             script.answer(apoiobusca::escolhe(QStringLiteral("Descrição"), QStringLiteral("RCA SESSENTA")));
             // Choosing representative 60 from the list empties the customer, the charge type and
             // the plan together, with their descriptions.
             t.tela->BotaoClick(kv::CampoPV::Representante);
             EXPECT_EQ(t.campo("pvparcod")->AsInteger(), 60);
             EXPECT_TRUE(t.campo("pvcliparcod")->IsNull());
             EXPECT_TRUE(t.campo("pvtccod")->IsNull());
             EXPECT_TRUE(t.campo("pvppcod")->IsNull());
             EXPECT_EQ(t.tela->EditCliDes->Text() + t.tela->EditTCDes->Text() + t.tela->EditCPDes->Text(), "");
         }},
        {"a bank slip on three instalments shows its minimum",
         [](TelaECF &t) {
             t.nova();
             // Plan 3 is set before charge type 2; leaving the charge type box then shows the
             // slip's minimum and keeps the charge type chosen.
             t.campo("pvppcod")->SetAsInteger(3);
             kv::ModalScript script;
             script.press(QStringLiteral("&OK"));
             t.campo("pvtccod")->SetAsInteger(2);
             t.tela->CampoExit(kv::CampoPV::Cobranca);
             EXPECT_EQ(corpos(script), QStringList{"Valor mínimo para boleto: 15,00"});
             EXPECT_EQ(t.campo("pvtccod")->AsInteger(), 2);
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.faz(*this);
        // A form still in insert or edit is cancelled before deletion, so the next case starts
        // with no pending record.
        if (tela && tela->Editando())
            tela->QueryPV.Cancel();
        delete tela.data();
    }
}

TEST_F(TelaECF, SalePriceAndDiscountStayInStepAndTheItemChecksRefuse)
{
    nova();
    // Price book 5 is the one the plan's price column was set to 20,00 in.
    ASSERT_EQ(tela->LivroPreco, 5);
    digitaProduto(QStringLiteral("2"));
    ASSERT_EQ(tela->EditValor->Text(), "20,00");
    // A negative discount is an increase; a typed price gives its discount.
    tela->EditDesconto->SetText(QStringLiteral("-10"));
    tela->EditDescontoExit(tela->EditDesconto);
    EXPECT_EQ(tela->EditVunvend->Text(), "22,00");
    tela->EditVunvend->SetText(QStringLiteral("15,00"));
    tela->EditVunvendExit(tela->EditVunvend);
    EXPECT_EQ(tela->EditDesconto->Text(), "25,00");

    // The largest limit is the representative's class, 7 %.
    const struct {
        const char *desconto, *quantidade, *mensagem;
    } casos[] = {
        // Ten bundles in stock; refused though the stock lock is off.
        {"0", "11", "Estoque insuficiente!"},
        {"7,01", "2", "Desconto não permitido."},
        {"7", "2", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.desconto);
        // The entry is left between cases so each case types the product afresh.
        tela->GroupBox1Exit(nullptr);
        digitaProduto(QStringLiteral("2"));
        tela->EditDesconto->SetText(QString::fromLatin1(c.desconto));
        tela->EditDescontoExit(tela->EditDesconto);
        const QStringList mensagens = confirma(QString::fromLatin1(c.quantidade));
        EXPECT_EQ(mensagens, c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        EXPECT_EQ(tela->QueryPVI.RecordCount(), c.mensagem ? 0 : 1);
    }
    // The accepted case: 20,00 less 7 % is 18,60 a bundle, and two bundles make the total 37,20.
    EXPECT_EQ(tela->QueryPVI.FieldByName(QStringLiteral("pvivvate"))->AsDecimal(), dv("18.6"));
    EXPECT_EQ(tela->QueryPVI.FieldByName(QStringLiteral("pviqtdeate"))->AsDecimal(), dv("2"));
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("37.2"));
    EXPECT_EQ(tela->StatusBar1->Panels(3)->Text(), "Qtde de Ítens: 1");
}

// A quantity of a product sold in fractions typed on the numeric keypad:
// its point is the decimal comma (the key was dropped and 17.5 sold as 175).
TEST_F(TelaECF, AFractionalQuantityTypedWithTheKeypadsPointIsSoldAsTyped)
{
    // Fractional quantities are allowed for company 10, otherwise the comma would not be kept.
    tdb.exec("update conf set conf_usa_qtde_frac = 'S' where confempparcod = 10");
    nova();
    digitaProduto(QStringLiteral("2"));
    ASSERT_EQ(tela->EditValor->Text(), "20,00");
    tela->EditQtde->SetFocus();
    QCoreApplication::processEvents();
    tela->EditQtde->selectAll();
    kv::test::type(QStringLiteral("1"));
    // The keypad's point is sent with the keypad modifier and arrives in the box as the decimal
    // comma.
    kv::test::key(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    kv::test::type(QStringLiteral("5"));
    EXPECT_EQ(tela->EditQtde->Text(), "1,5");
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(corpos(script), QStringList());
    ASSERT_EQ(tela->QueryPVI.RecordCount(), 1);
    EXPECT_EQ(tela->QueryPVI.FieldByName(QStringLiteral("pviqtde"))->AsDecimal(), dv("1.5"));
    // One and a half bundles at 20,00 is 30,00.
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("30"));
}

TEST_F(TelaECF, TheLargestOfTheFiveLimitsPassesAndAHundredthAboveIsRefused)
{
    // The feijão's book discount is 3 % and the representative's class 7 %;
    // each case raises one limit (a customer plan, the customer's own
    // discount, the book) or adds a customer plan below the class's.
    const struct {
        const char *nome, *preparo, *acima, *limite;
    } casos[] = {
        {"the representative's class", "", "7,01", "7"},
        {"the customer's own discount, whatever his order-discount flag",
         "update cli set cli_pv_desc = 9, cli_usa_juros_desc = 'N' where cliparcod = 51", "9,01", "9"},
        {"the customer's plan", "insert into clipp (clippcliparcod, clippppcod, clippclpcod, clippdesc) values (51, 1, 1, 8)",
         "8,01", "8"},
        {"a customer plan below the class does not lower the limit",
         "insert into clipp (clippcliparcod, clippppcod, clippclpcod, clippdesc) values (51, 1, 1, 2)", "7,01", "7"},
        {"the product's book discount",
         "update tabelas_preco set tp_desconto_produto = 12 where tp_lp_codigo = 5 and tp_pro_codigo = 2", "12,01",
         "12"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from the book discount at 3 % and no customer plan or customer
        // discount, and applies only its own change.
        tdb.exec("delete from clipp; update cli set cli_pv_desc = null where cliparcod = 51; update tabelas_preco set "
                 "tp_desconto_produto = 3");
        if (*c.preparo)
            tdb.exec(c.preparo);
        nova();
        // The value above the limit must be refused with no item written; the limit itself must be
        // accepted as the first item.
        for (const char *desconto : {c.acima, c.limite}) {
            digitaProduto(QStringLiteral("2"));
            tela->EditDesconto->SetText(QString::fromLatin1(desconto));
            tela->EditDescontoExit(tela->EditDesconto);
            const bool acima = desconto == c.acima;
            EXPECT_EQ(confirma(QStringLiteral("1")),
                      acima ? QStringList{"Desconto não permitido."} : QStringList()) << desconto;
            EXPECT_EQ(tela->QueryPVI.RecordCount(), acima ? 0 : 1) << desconto;
        }
        // The sale is cancelled and the form deleted, so the next case's new sale reads the
        // changed data.
        tela->QueryPV.Cancel();
        delete tela.data();
    }
}

TEST_F(TelaECF, OrderDiscountIsSpreadOverTheItemsAndCannotReachTheSubTotal)
{
    nova();
    item(QStringLiteral("2"), QStringLiteral("3"));
    // Three bundles at 20,00 make 60,00; one box of product 1 in packaging 101 brings the
    // sub-total to 90,00.
    item(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("101"));
    ASSERT_EQ(tela->Edit11->Text(), "90,00");
    auto desconto = [this](const char *valor) {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // Enter, value, exit, as a user who types in the discount box; the exit spreads the
        // discount or refuses it.
        tela->DescontoValorEnter(tela->DBEdit19);
        campo("pvdesc")->SetAsString(QString::fromLatin1(valor));
        tela->DescontoValorExit(tela->DBEdit19);
        return corpos(script);
    };
    EXPECT_EQ(desconto("10"), QStringList());
    // A discount of 10,00 on 90,00 is 11,11 % and leaves a total of 80,00.
    EXPECT_EQ(tela->Edit10->Text(), "11,11");
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("80"));
    // Every line at its list price less the percentage; what the rounding
    // leaves over lands on the first line, so that the lines add up.
    Decimal soma;
    for (tela->QueryPVI.First(); !tela->QueryPVI.Eof(); tela->QueryPVI.Next()) {
        const Decimal lista = tela->QueryPVI.FieldByName(QStringLiteral("pvivv"))->AsDecimal();
        const Decimal venda = tela->QueryPVI.FieldByName(QStringLiteral("pvivvate"))->AsDecimal();
        if (tela->QueryPVI.RecNo() > 1) {
            EXPECT_EQ(venda, lista - lista * dv("11.11") / dv("100")) << lista.toString().toStdString();
        }
        soma += venda * tela->QueryPVI.FieldByName(QStringLiteral("pviqtde"))->AsDecimal();
    }
    // The sum of each line's sale price times its quantity, rounded to cents, equals the total.
    EXPECT_EQ(soma.round(2), dv("80"));

    // 90,00 is not below the sub-total, so it is refused, and the discount and total stay at 10,00
    // and 80,00.
    EXPECT_EQ(desconto("90"), QStringList{"Só é possível conceder um desconto menor que o valor do pedido"});
    EXPECT_EQ(campo("pvdesc")->AsDecimal(), dv("10"));
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("80"));
}

TEST_F(TelaECF, AcceptedSaleIsFinalisedAndInvoicedAtOnce)
{
    nova();
    item(QStringLiteral("2"), QStringLiteral("2"));
    campo("pvdprog")->SetAsDateTime(QDateTime::currentDateTime().addDays(-1));
    EXPECT_EQ(grava(), QStringList{"A data de programação de um pedido deve ser igual ou posterior à data de hoje."});
    EXPECT_TRUE(chamadas.isEmpty());
    campo("pvdprog")->SetAsDateTime(QDateTime::currentDateTime());

    // The total beside the sub-total, in the same money format.
    EXPECT_EQ(tela->DBEditValor->text(), tela->Edit11->Text());
    EXPECT_TRUE(tela->DBEditValor->text().endsWith(QStringLiteral(",00"))) << tela->DBEditValor->text().toStdString();
    // Success is told once; the invoicing and the invoice print follow inside the same save.
    EXPECT_EQ(grava(), QStringList{"Pedido 40 gravado com sucesso."});
    // The company's own sequence numbers the sale.
    const int pedido = noBanco("select max(pvcod) from pv where pvempparcod = 10").toInt();
    EXPECT_EQ(pedido, 40);
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("fatura 10 [pvcod in (40)] balcao_ecf"),
                                     QStringLiteral("nota nfnum = 940 and nfserie = 'ECF' and nfparcod = 51 and "
                                                    "nfempparcod = 10/10")}));
    // Finalised, channel "BL", and 40,00 served: two bundles at 20,00.
    EXPECT_EQ(noBanco("select pvsta || '/' || pvca || '/' || trim_scale(pvvtatecar) from pv where pvcod = 40"),
              "FN/BL/40");
    EXPECT_EQ(historico(40), "AA:Pedido Aceito e Aprovado:false | FN:Pedido Finalizado:true");
    // The customer's last order becomes 40 and the automatic-block flag reads "S" after the save.
    EXPECT_EQ(noBanco("select cliultpvcod || clibloqauto from cli where cliparcod = 51"), "40S");
    EXPECT_EQ(noBanco("select trim_scale(estqtderes) from est where estprocod = 2 and estempparcod = 10"), "20");
    // The screen is empty again.
    EXPECT_EQ(tela->CodigoPedido(), 0);
    EXPECT_EQ(tela->EditLimDispDes->Text(), "");
}

// Once invoiced, the sale's coupon is printed on the workstation's software
// printer through the coupon routine of "Utilitário ECF", which first
// settles what the printer was left with: a coupon it closed for the sale
// before, whose record failed, is recorded on that sale before the next
// coupon opens, and is never printed again.
TEST_F(TelaECF, TheSaleIsPrintedAsACouponAfterWhatThePrinterWasLeftWithIsSettled)
{
    QString situacao;
    // Saves a one-product sale with two "&OK" answers and keeps the status bar's first panel
    // before deleting the form, because the panel goes with the form.
    const auto vende = [this, &situacao](const char *quantidade) {
        nova();
        item(QStringLiteral("2"), QString::fromLatin1(quantidade));
        kv::ModalScript script;
        script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
        tela->EditCodPro->SetFocus();
        QCoreApplication::processEvents();
        tela->tbGravar->Click();
        QStringList textos = corpos(script);
        situacao = tela->StatusBar1->Panels(0)->Text();
        delete tela.data();
        return textos;
    };
    // Every update of nfecf fails, so the coupon is printed for the invoice but its record cannot
    // be written.
    tdb.exec("create function falha_nfecf() returns trigger language plpgsql as $$ begin raise exception "
             "'nfecf indisponivel'; end $$; create trigger falha_nfecf before update on nfecf for each row "
             "execute function falha_nfecf()");
    const QStringList primeira = vende("1");
    ASSERT_EQ(primeira.size(), 2) << primeira.join(u'|').toStdString();
    EXPECT_EQ(primeira[0], "Pedido 40 gravado com sucesso.");
    EXPECT_TRUE(primeira[1].startsWith(QStringLiteral("O cupom fiscal da nota 940 não ficou registrado: ")))
        << primeira[1].toStdString();
    EXPECT_TRUE(primeira[1].contains(QStringLiteral("foi emitido, mas não foi registrado")))
        << primeira[1].toStdString();
    // The printed coupon stays as one pending row in nfecfcurso.
    EXPECT_EQ(noBanco("select count(*) from nfecfcurso"), "1");
    tdb.exec("drop trigger falha_nfecf on nfecf");

    // The second save first records the pending coupon on invoice 940 and then prints coupon 2 for
    // invoice 941.
    EXPECT_EQ(vende("2"), QStringList{"Pedido 41 gravado com sucesso."});
    EXPECT_EQ(situacao, "Cupom 000002 impresso para a nota 941.");
    // The first sale's coupon (the printer's first) is recorded, and the
    // second sale's coupon is the next one.
    EXPECT_EQ(noBanco("select string_agg(nfecfnfcod || ':' || nfecfcupom || ':' || nfecfnumserie, ',' order by "
                      "nfecfnfcod) from nfecf"),
              "940:1:ECFVIRTUAL10,941:2:ECFVIRTUAL10");
    EXPECT_EQ(noBanco("select count(*) from nfecfcurso"), "0");
    // The workstation's printer is opened the way the screen opens it, to read its state after
    // both sales.
    TRURoECF ecf;
    TRURoECFVirtual ecfVirtual;
    kv::PreparaECFEstacao(ecf, false);
    kv::ConfiguraECFEstacao(ecf, ecfVirtual, kv::LeConfiguracaoECFEstacao());
    EXPECT_EQ(ecf.NumCupom().toInt(), 2);
    // What the last coupon was paid: two bundles at 20,00.
    EXPECT_EQ(ecfVirtual.ECFVirtualClass()->Cupom.TotalPago(), dv("40"));
}

// A reading moves the printer's number: before "Leit. X" reads the printer,
// the coupon it closed for an earlier sale, whose record failed, is
// recorded on that sale, so that nothing is left for the number to hide.
TEST_F(TelaECF, AReadingRecordsTheCouponThePrinterWasLeftWithFirst)
{
    // Same failing trigger as above: the sale's coupon is printed but its record fails and stays
    // pending.
    tdb.exec("create function falha_nfecf() returns trigger language plpgsql as $$ begin raise exception "
             "'nfecf indisponivel'; end $$; create trigger falha_nfecf before update on nfecf for each row "
             "execute function falha_nfecf()");
    nova();
    item(QStringLiteral("2"), QStringLiteral("1"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
        tela->EditCodPro->SetFocus();
        QCoreApplication::processEvents();
        tela->tbGravar->Click();
        // Two dialogs: the success and the message that the coupon was not recorded.
        ASSERT_EQ(script.shown().size(), 2u) << corpos(script).join(u'|').toStdString();
    }
    delete tela.data();
    ASSERT_EQ(noBanco("select count(*) from nfecfcurso"), "1");
    tdb.exec("drop trigger falha_nfecf on nfecf");

    // A fresh form, so the pending coupon is settled by the reading and not by a save.
    abre();
    {
        kv::ModalScript script;
        tela->tbLeitX->Click();
        EXPECT_TRUE(script.shown().empty()) << corpos(script).join(u'|').toStdString();
    }
    // The reading ran once and no dialog was shown.
    EXPECT_EQ(tela->RURoECFVirtual1->ECFVirtualClass()->LeiturasX, 1);
    EXPECT_EQ(noBanco("select count(*) from nfecfcurso"), "0");
    // The pending coupon is now coupon 1 of invoice 940.
    EXPECT_EQ(noBanco("select string_agg(nfecfnfcod || ':' || nfecfcupom, ',') from nfecf where nfecfcupom is not "
                      "null"),
              "940:1");
}

TEST_F(TelaECF, RefusedFailedAndManagerialSalesAsATableOfCases)
{
    // The charge type 1 of company 10 is given slip 1, skipped if the row already exists.
    tdb.exec("insert into tbe (tbetccod, tbeempparcod, tbebolcod) values (1, 10, 1) on conflict do nothing");
    // "antes" runs before the new sale and again after the item; "chamadas" counts invoicing
    // requests; "nota" is "IM" where the invoice is only marked.
    const struct Caso {
        const char *nome;
        const char *antes;
        bool fatura;
        QStringList mensagens;
        const char *status;
        const char *historico;
        int chamadas;
        const char *nota;
    } casos[] = {
        {"every item cut", "select teste_estoque(estempparcod, estprocod, 'estqtde', 0) from est where estprocod = 2", true,
         {"Nenhum item foi atendido. Pedido recusado."}, "RE", "RE:Pedido Recusado:true", 0, ""},
        {"the engine refuses", "", false, {"Pedido %1 gravado com sucesso."}, "AA",
         "AA:Pedido Aceito e Aprovado:false | FN:Pedido Finalizado:false | AA:Pedido retornado AA devido a um erro no "
         "faturamento:true",
         1, ""},
        {"a managerial sale marked printed", "update conf set confimprascauto = 'S' where confempparcod = 10", true,
         {"Pedido %1 gravado com sucesso."}, "FN", "AA:Pedido Aceito e Aprovado:false | FN:Pedido Finalizado:true", 1,
         "IM"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with product 2's stock at 100 and the automatic managerial printing
        // flag cleared, undoing the previous case.
        tdb.exec("select f_tratar_reserva(10, array[2]); select teste_estoque(estempparcod, estprocod, 'estqtde', 100) "
                 "from est where estprocod = 2; update conf set confimprascauto = null where confempparcod = 10");
        if (*c.antes)
            tdb.exec(c.antes);
        chamadas.clear();
        fatura = c.fatura;
        nova();
        tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 100) from est where estprocod = 2");
        item(QStringLiteral("2"), QStringLiteral("1"));
        // Run a second time after the item, so the stock is cut between the entry and the save,
        // and the save finds nothing to serve.
        if (*c.antes)
            tdb.exec(c.antes);
        const QStringList mensagens = grava();
        const int pedido = noBanco("select max(pvcod) from pv where pvempparcod = 10").toInt();
        QStringList esperadas = c.mensagens;
        // The expected message gets the number the sale was saved with.
        esperadas.replaceInStrings(QStringLiteral("%1"), QString::number(pedido));
        EXPECT_EQ(mensagens.mid(0, 1), esperadas);
        EXPECT_EQ(noBanco(QStringLiteral("select pvsta from pv where pvcod = %1").arg(pedido)), c.status);
        EXPECT_EQ(historico(pedido), c.historico);
        EXPECT_EQ(chamadas.filter(QStringLiteral("fatura")).size(), c.chamadas);
        // The managerial invoice is only marked: no print, a history row.
        EXPECT_EQ(chamadas.filter(QStringLiteral("nota")).size(), QString::fromLatin1(c.nota) == "IM" ? 0 : c.chamadas - !c.fatura);
        if (*c.nota) {
            const int nota = 900 + pedido;
            EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfnum = %1").arg(nota)), "IM");
            EXPECT_EQ(noBanco(QStringLiteral("select count(*) from nfs where nfsnfnum = %1 and nfsnfsta = 'IM'").arg(nota)),
                      "1");
        }
        if (QString::fromLatin1(c.status) == "RE") {
            EXPECT_TRUE(tela->MemoCortes->Lines().contains(QStringLiteral("Pedido Recusado.")));
        }
        delete tela.data();
    }
}

TEST_F(TelaECF, EditingASavedSaleKeepsItsNumberAndWritesNoSecondHistory)
{
    // The engine refuses, so the saved sale goes back to "AA" and stays editable.
    fatura = false;
    nova();
    item(QStringLiteral("2"), QStringLiteral("1"));
    grava();
    const int pedido = noBanco("select max(pvcod) from pv where pvempparcod = 10").toInt();
    ASSERT_EQ(tela->CodigoPedido(), pedido);
    const QString antes = historico(pedido);
    // Edit mode locks the customer: its box is read-only and its list button disabled.
    tela->tbAlterarClick(nullptr);
    ASSERT_EQ(tela->QueryPV.State(), dsEdit);
    EXPECT_TRUE(tela->DBEdit4->ReadOnly());
    EXPECT_FALSE(tela->bbCli->isEnabled());
    item(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("101"));
    grava();
    // The second save updates the same order; company 10 still has one order row.
    EXPECT_EQ(tela->CodigoPedido(), pedido);
    EXPECT_EQ(noBanco("select count(*) from pv where pvempparcod = 10"), "1");
    // The edit finalises again (the engine still refuses), but no second
    // acceptance and no pending period.
    const QString depois = historico(pedido);
    EXPECT_EQ(depois.count(QStringLiteral("Pedido Aceito e Aprovado")), 1) << depois.toStdString();
    EXPECT_FALSE(depois.contains(QStringLiteral("AP:"))) << depois.toStdString();
    EXPECT_GT(depois.size(), antes.size());
}

TEST_F(TelaECF, FailureInsideTheSaveFinalisesNothingAndKeepsTheTypedSale)
{
    nova();
    item(QStringLiteral("2"), QStringLiteral("2"));
    // Every insert into the history table fails, which makes the save fail after it drew an order
    // number.
    tdb.exec("create function falha_pvs() returns trigger language plpgsql as $$ begin raise exception 'pvs "
             "indisponivel'; end $$; create trigger falha_pvs before insert on pvs for each row execute function "
             "falha_pvs()");
    const QStringList mensagens = grava();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.front().contains(QStringLiteral("pvs indisponivel"))) << mensagens.front().toStdString();
    EXPECT_TRUE(chamadas.isEmpty());
    // Nothing of the failed save is left: no order row and no reservation.
    EXPECT_EQ(noBanco("select count(*) from pv where pvempparcod = 10"), "0");
    EXPECT_EQ(noBanco("select trim_scale(estqtderes) from est where estprocod = 2 and estempparcod = 10"), "0");
    // The typed sale stays in insert with its item and customer, so the user can save it again.
    EXPECT_EQ(tela->QueryPV.State(), dsInsert);
    EXPECT_EQ(tela->QueryPVI.RecordCount(), 1);
    EXPECT_EQ(campo("pvcliparcod")->AsInteger(), 51);

    tdb.exec("drop trigger falha_pvs on pvs");
    // The number the failed save drew is gone: the message names the saved one.
    const QStringList gravado = grava();
    EXPECT_EQ(gravado, QStringList{QStringLiteral("Pedido %1 gravado com sucesso.")
                                       .arg(noBanco("select max(pvcod) from pv where pvempparcod = 10"))});
    // The second save invoices once.
    EXPECT_EQ(chamadas.filter(QStringLiteral("fatura")).size(), 1);
    EXPECT_EQ(noBanco("select count(*) || '/' || min(pvsta) from pv where pvempparcod = 10"), "1/FN");
}

TEST_F(TelaECF, AFailedFinalisationIsToldAfterTheSaveAndGravarOnTheShownSaleFinishesIt)
{
    nova();
    item(QStringLiteral("2"), QStringLiteral("2"));
    // Only the history insert of status "FN" fails, so the sale is saved as "AA" and the
    // finalisation after it fails.
    tdb.exec("create function falha_fn() returns trigger language plpgsql as $$ begin raise exception 'pvs "
             "indisponivel'; end $$; create trigger falha_fn before insert on pvs for each row when (new.pvspvsta = "
             "'FN') execute function falha_fn()");
    kv::ModalScript script;
    script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
    tela->EditCodPro->SetFocus();
    QCoreApplication::processEvents();
    tela->tbGravarClick(nullptr);
    const QStringList mensagens = corpos(script);
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join(u'|').toStdString();
    EXPECT_EQ(mensagens[0], "Pedido 40 gravado com sucesso.");
    // The second message names the order and carries the database's error text.
    EXPECT_TRUE(mensagens[1].startsWith(QStringLiteral("O pedido 40 não foi finalizado: "))
                && mensagens[1].contains(QStringLiteral("pvs indisponivel")))
        << mensagens[1].toStdString();
    EXPECT_TRUE(chamadas.isEmpty());
    // The saved sale stays shown, as stored, and "Gravar" is there for it.
    EXPECT_EQ(tela->CodigoPedido(), 40);
    // The sale is shown as stored, status "AA", out of edit.
    EXPECT_EQ(tela->QueryPV.State(), dsBrowse);
    EXPECT_EQ(campo("pvsta")->AsString(), "AA");
    EXPECT_TRUE(tela->tbGravar->isEnabled());

    tdb.exec("drop trigger falha_fn on pvs");
    // "Gravar" on the shown sale finalises and invoices it with no message, then clears the screen
    // and disables "Gravar".
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(chamadas.filter(QStringLiteral("fatura")), QStringList{"fatura 10 [pvcod in (40)] balcao_ecf"});
    EXPECT_EQ(noBanco("select pvsta from pv where pvcod = 40"), "FN");
    EXPECT_EQ(historico(40), "AA:Pedido Aceito e Aprovado:false | FN:Pedido Finalizado:true");
    EXPECT_EQ(tela->CodigoPedido(), 0);
    EXPECT_FALSE(tela->tbGravar->isEnabled());
}

TEST_F(TelaECF, TwoWorkstationsFinalisingOneSaleInvoiceItOnce)
{
    // Sale 7 as saved ("AA"); sale 8 left finalised without its invoice by
    // a finalisation that could not put it back ("FN"), taken again with no
    // second history row.
    const struct Caso {
        int pedido;
        const char *status;
        const char *historicoFN;
    } casos[] = {{7, "AA", "1"}, {8, "FN", "0"}};
    DadosOperacao operacao;
    // The operation both requests point at.
    CarregaOperacao(218, operacao);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.status);
        chamadas.clear();
        pedido(c.pedido, c.status, 51);
        tdb.exec(QStringLiteral("update pv set pvopnfcod = 218 where pvcod = %1").arg(c.pedido));
        int donoA = 0, donoB = 0;
        // Builds one finalisation request of the sale for a given owner; the two owners are two
        // distinct addresses, so each request stands for a different workstation.
        auto finalizacao = [&operacao, &c](const void *dono) {
            kv::FinalizacaoPV f;
            f.dono = dono;
            f.empresa = 10;
            f.pedido = c.pedido;
            f.cobranca = 1;
            f.plano = 2;
            f.operacao = &operacao;
            f.cupomFiscal = true;
            return f;
        };
        kv::FinalizacaoPV a = finalizacao(&donoA), b = finalizacao(&donoB);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // A starts true and B false, so both expectations below fail unless each call really ran
        // and returned.
        bool faturouA = true, faturouB = false;
        // B finalises and invoices first and has not committed when A starts.
        kv::test::DuasEstacoes(
            tdb, db, [&] { faturouB = kv::FinalizaPedidoPV(b); }, [&] { faturouA = kv::FinalizaPedidoPV(a); });
        EXPECT_TRUE(faturouB);
        EXPECT_FALSE(faturouA);
        EXPECT_EQ(chamadas.filter(QStringLiteral("fatura")).size(), 1);
        // One invoice item for the order: the invoice was written once.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from nfi where nfippcod = %1").arg(c.pedido)), "1");
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from pvs where pvspvcod = %1 and pvspvsta = 'FN'")
                              .arg(c.pedido)),
                  c.historicoFN);
        EXPECT_EQ(noBanco(QStringLiteral("select pvsta from pv where pvcod = %1").arg(c.pedido)), "FN");
        // A is told the sale changed under it, once.
        EXPECT_EQ(corpos(script), QStringList{QStringLiteral("O pedido %1 não foi finalizado: ele foi alterado ou "
                                                             "excluído por outro usuário.")
                                                  .arg(c.pedido)});
    }
}

TEST_F(TelaECF, SearchListsOnlyCounterSalesAndDeletionCorrectsTheReservations)
{
    // Sale 5 "AA"; sale 6 "MP" on channel "TL"; sale 8 "AA" of representative 101, the logged
    // user.
    pedido(5, "AA", 51);
    pedido(6, "MP", 51);
    tdb.exec("update pv set pvca = 'TL' where pvcod = 6");
    pedido(8, "AA", 51);
    tdb.exec("update pv set pvparcod = 101 where pvcod = 8");
    auto lista = [this] {
        // The search SQL for company 10 and representative 101; its :0 parameter is replaced by
        // '%' so every sale it allows is listed.
        const QString sql = kv::SQLBuscaPedidoECF(10, 101);
        return noBanco(QStringLiteral("select string_agg(pvcod::text, ',') from (") + QString(sql).replace(
                         QStringLiteral(":0"), QStringLiteral("'%'"))
                     + QStringLiteral(") l"));
    };
    EXPECT_EQ(lista(), "5,8");
    // With confvenvispedoutven 'N' only the user's own sale 8 is listed.
    configura("confvenvispedoutven = 'N'");
    EXPECT_EQ(lista(), "8");
    // Sale 6 is listed once it is on channel "BL" and conf_per_alt_pv_map is 'S'.
    configura("confvenvispedoutven = 'S', conf_per_alt_pv_map = 'S'");
    tdb.exec("update pv set pvca = 'BL' where pvcod = 6");
    EXPECT_EQ(lista(), "5,6,8");

    kv::RegistraExclusaoPedido();
    abre()->MostraPedido(5, 10);
    // The two correction functions are replaced by ones that log their calls with the company, in
    // call order.
    tdb.exec("create table chamadas_correcao (f text); create or replace function f_corrige_res(p_emp integer) "
             "returns void language sql as $$ insert into chamadas_correcao values ('res ' || p_emp) $$; create or "
             "replace function f_corrige_bloq(p_emp integer) returns void language sql as $$ insert into "
             "chamadas_correcao values ('bloq ' || p_emp) $$");
    kv::ModalScript script;
    // The deletion dialog comes from "formpvbalcao" and is cancelled.
    script.with<TFormExc>([&](TFormExc &d) {
        EXPECT_EQ(d.Origem, "formpvbalcao");
        d.done(mrCancel);
    });
    tela->tbExcluirClick(nullptr);
    // The reservation and then the block corrections ran for company 10 with the dialog cancelled.
    EXPECT_EQ(noBanco("select string_agg(f, ',') from chamadas_correcao"), "res 10,bloq 10");
}

// A stored sale of 30 lines, and the printout's recording doubles.
struct ImpressaoECF : TelaECF {
    // The file that stands for LPT1; Conteudo reads back the bytes written to it.
    QString porta = PortaEmArquivo(QStringLiteral("LPT1"));
    // Returned by the printer type hook: "MATRICIAL" prints to the port, "JATO" runs the report.
    QString tipo = QStringLiteral("MATRICIAL");
    QStringList rave;

    ImpressaoECF()
    {
        pedido(9, "FN", 51);
        // The total and the plan the printout shows; plan 1 prints as "A VISTA".
        tdb.exec("update pv set pvvt = 1234.5, pvopnfcod = 218, pvppcod = 1, pvdlanc = '2024-05-02 10:00' where "
                 "pvcod = 9");
        for (int i = 1; i <= 30; ++i)
            tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviuveun, "
                                    "pviqtde, pviuvemult, pvivv, pvivvate) values (10, 9, %1, %2, '%3', %4, %5, 30, "
                                    "27.5)")
                         .arg(i == 30 ? 1 : 2)
                         .arg(i == 30 ? 101 : 201)
                         .arg(i == 30 ? QStringLiteral("CX") : QStringLiteral("FD"))
                         .arg(i == 7 ? QStringLiteral("1.5") : QString::number(i))
                         .arg(i == 30 ? 12 : 10));
        // The printer choice is always confirmed to LPT1.
        kv::EscolheTipoImpressoraHook = [this] { return tipo; };
        kv::MostraEscolhaImpressora = [](const QString &) {
            return kv::EscolhaImpressora{true, QStringLiteral("LPT1"), 2};
        };
        kv::ExecutaRaveHook = [this](const QString &projeto, const QStringList &nomes, const QStringList &valores,
                                     const kv::ConexoesRave &) {
            rave << projeto << nomes << valores;
        };
    }
    void imprime(const char *escolha)
    {
        tipo = QString::fromLatin1(escolha);
        abre()->MostraPedido(9, 10);
        tela->tbImprimirClick(nullptr);
    }
    // The heading's date is the server's today: both sides compare without it.
    static QByteArray semData(const QByteArray &texto)
    {
        // Replaces from "Pedido de Venda" up to the next carriage return with a fixed mark, so the
        // heading's date does not enter the comparison.
        return QString::fromLatin1(texto)
            .replace(QRegularExpression(QStringLiteral("Pedido de Venda[^\\r]*")), QStringLiteral("Pedido de Venda <DATA>"))
            .toLatin1();
    }
    static QByteArray golden(const char *nome)
    {
        QFile f(kv::test::sourceDir() + QStringLiteral("/counter/coupon/tests/fixtures/") + QString::fromLatin1(nome));
        // A missing fixture reads as empty, so the comparison fails instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ImpressaoECF, ThirtyLinesToAPortAndToTheDesktopFileMatchTheirGoldenFiles)
{
    imprime("MATRICIAL");
    const QByteArray impresso = Conteudo(porta);
    EXPECT_EQ(semData(impresso), golden("cupom_pedido_porta.txt"));
    // The heading still ends with the current year.
    EXPECT_TRUE(impresso.contains(" de " + QDate::currentDate().toString(QStringLiteral("yyyy")).toLatin1() + "\r\n"));
    // Set-up first; the 29th line starts a new page after a form feed.
    EXPECT_TRUE(impresso.startsWith(QByteArray("\x1bx\x00\x1bM\x1b\x0f\x1b\x32\x1bO\x1b+B", 14) + "Pedido de Venda"));
    const QList<QByteArray> linhas = impresso.split('\n');
    // The form feed stands on a line of its own, "\f\r".
    const int avanco = linhas.indexOf("\f\r");
    ASSERT_GT(avanco, 0);
    // The last line before the feed is an item of product 2, its code padded to ten columns.
    EXPECT_TRUE(linhas[avanco - 1].startsWith("2         ")) << linhas[avanco - 1].constData();
    EXPECT_TRUE(linhas[avanco + 1].startsWith("Pedido de Venda"));
    EXPECT_EQ(impresso.count("Pedido de Venda"), 2);
    // Code 10, description 55, unit 10, unit value 25 in cents, quantity 20.
    const QByteArray setima = linhas[avanco - 22];
    EXPECT_EQ(setima.mid(65, 10), "FD        ");
    // The unit value is the price over the packaging's multiple: 27,50 / 10 is 2,75.
    EXPECT_EQ(setima.mid(75, 25).trimmed(), "2,75");
    EXPECT_EQ(setima.mid(100, 20).trimmed(), "1,5");
    // The box of another packaging prints its own unit.
    EXPECT_TRUE(impresso.contains("CX        2,29 ")) << impresso.constData();
    // Printing to the port opens nothing on the desktop.
    EXPECT_TRUE(abertos.isEmpty());

    QFile::remove(porta);
    kv::MostraEscolhaImpressora = [](const QString &) {
        // The same print to the file destination writes "Pedido.txt" on the desktop without
        // printer codes and opens it once.
        return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1};
    };
    tela->tbImprimirClick(nullptr);
    const QByteArray arquivo = Conteudo(NaMesa(QStringLiteral("Pedido.txt")));
    EXPECT_EQ(semData(arquivo), golden("cupom_pedido_arquivo.txt"));
    EXPECT_FALSE(arquivo.contains('\x1b'));
    EXPECT_FALSE(arquivo.contains('\f'));
    EXPECT_EQ(abertos, QList<QUrl>{QUrl::fromLocalFile(NaMesa(QStringLiteral("Pedido.txt")))});
}

TEST_F(ImpressaoECF, InkjetRunsTheReportWithTheDateAndThePlan)
{
    imprime("JATO");
    // The project, two names and two values.
    ASSERT_EQ(rave.size(), 5);
    EXPECT_EQ(rave.mid(0, 3), (QStringList{"PV.RAV", "Data", "FormaPag"}));
    // The date value ends with the current year; the plan is the order's.
    EXPECT_TRUE(rave[3].endsWith(QDate::currentDate().toString(QStringLiteral("yyyy")))) << rave[3].toStdString();
    EXPECT_EQ(rave[4], "A VISTA");
    // The report path writes nothing to the port.
    EXPECT_FALSE(QFile::exists(porta));
}

// The readings X and Z go to the workstation's printer, the one the sale's
// coupon goes to, and show on the page "Retorno da Impressora". The tape is
// dated by the shop's clock, the session's, not the workstation's: at 22:00
// in Sao Paulo a workstation in UTC is at 01:00 of the next day.
TEST_F(TelaECF, TheReadingsXAndZGoToTheWorkstationsPrinterOnTheShopsClock)
{
    // The server's clock is fixed at 22:00 in Sao Paulo while the workstation's time zone is UTC.
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-10 22:00:00-03"));
    const kv::test::FusoEstacao utc("UTC");
    // A printer first opened on that day.
    GravaRegistro(QStringLiteral("ecf_porta"), QStringLiteral("ECFVIRTUAL11"));
    abre();
    {
        kv::ModalScript script;
        tela->tbLeitX->Click();
        EXPECT_TRUE(script.shown().empty()) << corpos(script).join(u'|').toStdString();
    }
    // The reading switches the screen to the printer's page.
    EXPECT_EQ(tela->PageControl1->ActivePage(), tela->TabECF);
    const QString leitura = tela->MemoECF->toPlainText();
    EXPECT_TRUE(leitura.contains(QStringLiteral("LEITURA X"))) << leitura.toStdString();
    // The company on the header, not the component's sample text.
    for (const char *linha : {"LOJA DEZ COMERCIO LTDA", "RUA DAS FLORES, 45  -  CENTRO", "CAMPINAS  -  SP  -  13010-000",
                              "CNPJ: 11.222.333/0001-81", "IE: 110042490114"})
        EXPECT_TRUE(leitura.contains(QString::fromLatin1(linha))) << linha << "\n" << leitura.toStdString();
    EXPECT_FALSE(leitura.contains(QStringLiteral("Nome da Empresa")));
    EXPECT_TRUE(leitura.contains(QStringLiteral("10/03/2026 22:00"))) << leitura.toStdString();
    EXPECT_FALSE(leitura.contains(QStringLiteral("11/03/2026"))) << leitura.toStdString();
    EXPECT_EQ(tela->RURoECFVirtual1->ECFVirtualClass()->LeiturasX, 1);
    // The software printer's day is the shop's too.
    EXPECT_EQ(tela->RURoECF1->DataHora().date(), QDate(2026, 3, 10));

    // The count before the attempts, so each answer can be checked against it.
    const int reducoes = tela->RURoECFVirtual1->ECFVirtualClass()->ReducoesZ;
    {
        kv::ModalScript script;
        // "&Não" leaves the count as it was; "&Sim" makes one Z reduction, and the two
        // confirmations are the only dialogs shown.
        script.press(QStringLiteral("&Não"));
        tela->tbRedZ->Click();
        EXPECT_EQ(corpos(script),
                  QStringList{"A Redução Z impossibilitará novas impressões\nde Cupons Fiscais nas próximas "
                              "12Horas!\n\nContinuar ?"});
        EXPECT_EQ(tela->RURoECFVirtual1->ECFVirtualClass()->ReducoesZ, reducoes);
        script.press(QStringLiteral("&Sim"));
        tela->tbRedZ->Click();
        EXPECT_EQ(script.shown().size(), 2u) << corpos(script).join(u'|').toStdString();
    }
    EXPECT_EQ(tela->RURoECFVirtual1->ECFVirtualClass()->ReducoesZ, reducoes + 1);
    EXPECT_TRUE(tela->MemoECF->toPlainText().contains(QStringLiteral("REDUCAO Z")));

    // A printer that cannot be set up says why.
    GravaRegistro(QStringLiteral("ecf_porta"), QStringLiteral("COM 1"));
    delete tela.data();
    abre();
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    tela->tbLeitX->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(corpo(script.last()).startsWith(QStringLiteral("A porta da impressora \"ECF Virtual\" é o seu número")))
        << corpo(script.last()).toStdString();
}

// The fiscal memory reading of the fixed period goes through the maker's
// library, its status code told, on a workstation of the maker's printer;
// on the software printer's the screen says where its readings are made.
TEST_F(TelaECF, TheFiscalMemoryReadingThroughTheMakersLibrary)
{
    // On the maker's printer's workstation the reading sets the printer up
    // and asks it what it holds before the library reads the memory: a
    // recording driver stands for the printer on its port.
    kv::test::RegistraDriversTeste();
    kv::RegistraDriverECF(ecfBematech,
                          [](TRURoComponent *dono) { return std::make_unique<kv::test::DriverGravador>(dono); });
    const auto drivers = qScopeGuard([] { kv::RegistraDriversECF(); });
    abre();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // On the software printer's workstation the button only points to "Utilitário ECF" and the
        // library is never asked for a reading.
        tela->ToolButton2->Click();
        EXPECT_EQ(corpos(script), QStringList{"A impressora fiscal desta estação é a ECF Virtual: as leituras e os "
                                              "cancelamentos de cupom dela são feitos em \"Utilitário ECF\"."});
        EXPECT_EQ(impressora.leiturasMemoria(), 0);
    }
    // Type 1 on COM1 makes the workstation the maker's printer's.
    GravaRegistro(QStringLiteral("ecf_tipo"), QStringLiteral("1"));
    GravaRegistro(QStringLiteral("ecf_porta"), QStringLiteral("COM1"));
    const struct {
        int codigo;
        const char *texto;
    } casos[] = {
        {0, "O Retorno foi: Erro de comunicação."},
        {1, "O Retorno foi: OK."},
        {-2, "O Retorno foi: Parâmetro inválido na função."},
        {-4, "O Retorno foi: O arquivo de inicialização BemaFI32.ini não foi encontrado no diretório de sistema do "
             "Windows."},
        {-5, "O Retorno foi: Erro ao abrir a porta de comunicação."},
        {-27, "O Retorno foi: Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2)."},
        {-9, "Nao foi possivel obter o retorno"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        // The library returns this code; known codes are told with their text, and -9 gets the
        // fallback message.
        impressora.leituras(c.codigo);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->ToolButton2->Click();
        EXPECT_EQ(corpos(script), QStringList{QString::fromUtf8(c.texto)});
        // Whatever the day, January 2011.
        EXPECT_EQ(impressora.periodo(), "01/01/2011-31/01/2011");
        EXPECT_EQ(impressora.leiturasMemoria(), 1);
    }
    // A workstation without the library is told so.
    GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QString());
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    EXPECT_THROW(tela->LeituraMemoriaFiscalClick(nullptr), kv::BaseException);
}

} // namespace
