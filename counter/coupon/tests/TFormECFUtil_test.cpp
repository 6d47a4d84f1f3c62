// The fiscal-printer utility form: fiscal coupons printed for invoices of
// series 'ECF' (each with its own nfecf record, the rate texts, the payment
// form by the collection type's first 15 characters, the consumer document,
// two workstations on one invoice, a printer that goes silent in the middle
// of a coupon), the cancellation of the last coupon with its invoice, and
// the other tabs (settings, readings, imports, memory download, tax rates
// and payment forms). The printer is the component's recording driver,
// registered under the two models the form chooses; the library calls go
// to the stand-in vendor library.

#include "counter/coupon/CuponsNotasECF.h"
#include "counter/coupon/TFormECFUtil.h"
#include "counter/coupon/TFormCancelaCupomECF.h"

#include "core/GanchosECF.h"
#include "core/RotinasBematech.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "counter/coupon/ArquivoRegistrosECF.h"
#include "counter/coupon/CancelamentoECF.h"
#include "counter/coupon/ECFVirtualEstacao.h"
#include "counter/coupon/RegistroECF.h"
#include "counter/coupon/tests/ApoioECF.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ImpressoraSimulada.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/RelogioServidor.h"

#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace {

using kv::test::dec;
using kv::test::DriverGravador;

// The recording printer with what these tools need of a printer: its own
// serial, a coupon number that each coupon (and a cancellation) moves on,
// tables that keep what is programmed, the memory file of the Daruma
// branch, and silence on a chosen item.
class DriverCupom : public DriverGravador
{
public:
    explicit DriverCupom(TRURoComponent *dono) : DriverGravador(dono)
    {
        MFD = true;
        EstadoApos[QStringLiteral("AbreCupom")] = estVenda;
        EstadoApos[QStringLiteral("SubtotalizaCupom")] = estPagamento;
        EstadoApos[QStringLiteral("FechaCupom")] = estLivre;
        EstadoApos[QStringLiteral("CancelaCupom")] = estLivre;
    }
    static inline QString Serie;
    static inline QStringList FormasProgramadas;
    static inline QStringList AliquotasProgramadas;
    static inline QStringList ArquivosMFD;
    static inline QString FalhaArquivoMFD;
    static inline int ItemSilencioso = 0;  // the n-th item sold (from 1) gets no answer
    static inline int ItensVendidos = 0;
    static inline bool CancelamentoMudaNumero = true;

    static void Reinicia()
    {
        Serie = QStringLiteral("BE0123456789012345");
        FormasProgramadas.clear();
        AliquotasProgramadas.clear();
        ArquivosMFD.clear();
        FalhaArquivoMFD.clear();
        ItemSilencioso = 0;
        ItensVendidos = 0;
        CancelamentoMudaNumero = true;
    }

    QString NumSerie() override { return Serie; }
    void CarregaAliquotas() override
    {
        TRURoECFClass::CarregaAliquotas();
        const auto nova = [&](const QString &indice, const kv::Decimal &valor, QChar tipo) {
            auto *a = new TRURoECFAliquota;
            a->Indice = indice;
            a->Aliquota = valor;
            a->SetTipo(tipo);
            fpAliquotas->Add(a);
        };
        nova(QStringLiteral("01"), dec("17"), u'T');
        nova(QStringLiteral("02"), dec("18"), u'T');
        for (const QString &p : AliquotasProgramadas)
            nova(QStringLiteral("%1").arg(fpAliquotas->Count() + 1, 2, 10, QLatin1Char('0')),
                 kv::Decimal::fromString(p.section(u'|', 0, 0)), p.section(u'|', 1).at(0));
    }
    void CarregaFormasPagamento() override
    {
        DriverGravador::CarregaFormasPagamento();
        acrescentaFormas(FormasProgramadas);
    }
    void ProgramaFormaPagamento(QString &descricao, bool vinculado, const QString &posicao) override
    {
        DriverGravador::ProgramaFormaPagamento(descricao, vinculado, posicao);
        FormasProgramadas << descricao;
        CarregaFormasPagamento();
    }
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &) override
    {
        Chamadas << QStringLiteral("ProgramaAliquota(%1|%2)").arg(aliquota.toString()).arg(tipo);
        AliquotasProgramadas << aliquota.toString() + u'|' + tipo;
        CarregaAliquotas();
    }
    void AbreCupom() override
    {
        numCupom = QString::number(numCupom.toInt() + 1);
        DriverGravador::AbreCupom();
    }
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota, const kv::Decimal &qtd,
                   const kv::Decimal &vu, const kv::Decimal &vda, const QString &unidade, const QString &tipo,
                   const QString &da, int departamento) override
    {
        if (++ItensVendidos == ItemSilencioso)
            throw ERURoECFTimeOut(QStringLiteral("Impressora não responde"));
        DriverGravador::VendeItem(codigo, descricao, aliquota, qtd, vu, vda, unidade, tipo, da, departamento);
    }
    void CancelaCupom(int coo) override
    {
        DriverGravador::CancelaCupom(coo);
        if (CancelamentoMudaNumero)
            numCupom = QString::number(numCupom.toInt() + 1);
    }
    void ArquivoMFD_DLL(const QDateTime &inicial, const QDateTime &final_, const QString &arquivo,
                        const TRURoECFTiposDocumento &, int finalidade) override
    {
        ArquivosMFD << QStringLiteral("%1|%2|%3|%4")
                           .arg(inicial.toString(QStringLiteral("dd/MM/yyyy")),
                                final_.toString(QStringLiteral("dd/MM/yyyy")), QFileInfo(arquivo).fileName())
                           .arg(finalidade);
        if (!FalhaArquivoMFD.isEmpty())
            throw ERURoECFErro(FalhaArquivoMFD);
    }
};

// Company 10 with its printer (the recording driver's serial) and two
// invoices of series 'ECF' still without a coupon: 5001 of a consumer with
// a valid CPF, three items (18 %, CST 060 and CST 040), and 5002 of a
// consumer whose CPF is invalid; both paid with a collection type of a
// 25-character description.
struct Utilitario : ::testing::Test, kv::test::BancoFaturamento {
    QTemporaryDir registro, pasta;
    kv::test::ImpressoraFalsa impressora;
    QPointer<TFormECFUtil> tela;
    QStringList consumidores, aliquotas;

    Utilitario()
    {
        kv::definirPastaRegistro(registro.path());
        GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QStringLiteral(KV_TEST_IMPRESSORA_FISCAL));
        GravaRegistro(QString::fromLatin1(kv::ChavePastaArquivosECF), pasta.path());
        kv::test::RegistraDriversTeste();
        for (int modelo : {int(ecfDaruma), int(ecfBematech)})
            kv::RegistraDriverECF(modelo, [](TRURoComponent *d) { return std::make_unique<DriverCupom>(d); });
        DriverGravador::PortasQueRespondem.clear();
        DriverCupom::Reinicia();
        tdb.exec("insert into ecf (ecfcod, ecfempparcod, ecfserie, ecfnumserie) values (1, 10, 'BE0123456789012345', "
                 "'BE0123456789012345'), (2, 11, 'OUTRA', 'OUTRA')");
        tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (4, 'CARTAO DE CREDITO A VISTA', 'CCR')");
        nota(801, 5001, "'529.982.247-25'", "'JOSE'", "2026-03-09 10:00",
             {{1, 101, "2", "10", "18", "000"}, {2, 201, "1", "5.5", "0", "060"}, {3, 301, "3", "1", "0", "040"}});
        nota(802, 5002, "'12345678900'", "'MARIA'", "2026-03-09 11:00", {{1, 101, "1", "7", "18", "000"}});
    }
    ~Utilitario() override
    {
        delete tela.data();
        kv::RegistraDriversECF();
        kv::definirPastaRegistro(QString());
    }

    struct ItemNota {
        int produto, embalagem;
        const char *qtde, *unitario, *aliquota, *cst;
    };
    void nota(int codigo, int numero, const char *cpf, const char *nome, const char *cadastro,
              std::initializer_list<ItemNota> itens)
    {
        tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvecfcpf, pvnomecliente) "
                                "values (10, %1, 'FT', 50, %2, %3)")
                     .arg(codigo)
                     .arg(QString::fromLatin1(cpf), QString::fromLatin1(nome)));
        QString total = QStringLiteral("0");
        for (const ItemNota &i : itens)
            total += QStringLiteral(" + %1 * %2").arg(QString::fromLatin1(i.qtde), QString::fromLatin1(i.unitario));
        // The database gives the invoice its nfecf row.
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
                                "nfcadhorario, nfdtemi, nfvl, nfvlpro, nftccod, nfplpgcod, nfpvcod) values (%1, 10, 50, "
                                "%2, 'ECF', 211, 'FT', '%3', '%3', %4, %4, 4, 1, %1)")
                     .arg(codigo)
                     .arg(numero)
                     .arg(QString::fromLatin1(cadastro), total));
        for (const ItemNota &i : itens)
            tdb.exec(QStringLiteral("insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
                                    "nfiseq, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivt, nfialiqicms, "
                                    "nficstcod) select %1, 10, 50, %2, 'ECF', (select count(*) + 1 from nfi where "
                                    "nfinfcod = %1), %3, uvecod, uveun, %4, %5, %4 * %5, %6, '%7' from uve where uvecod "
                                    "= %8")
                         .arg(codigo)
                         .arg(numero)
                         .arg(i.produto)
                         .arg(QString::fromLatin1(i.qtde), QString::fromLatin1(i.unitario),
                              QString::fromLatin1(i.aliquota), QString::fromLatin1(i.cst))
                         .arg(i.embalagem));
    }

    TFormECFUtil &abre(const QString &tipo = QStringLiteral("1"), const QString &porta = QStringLiteral("COM1"))
    {
        GravaRegistro(QStringLiteral("ecf_tipo"), tipo);
        GravaRegistro(QStringLiteral("ecf_porta"), porta);
        tela = new TFormECFUtil;
        kv::test::showActive(tela);
        tela->RURoECF1->OnAntesAbreCupom = [this](const QString &cpf, const QString &nome, const QString &) {
            consumidores << cpf + u'|' + nome;
        };
        tela->RURoECF1->OnDepoisVendeItem = [this](const QString &, const QString &, const QString &aliquota,
                                                   const kv::Decimal &, const kv::Decimal &, const kv::Decimal &,
                                                   const QString &, const QString &, const QString &) {
            aliquotas << aliquota;
        };
        return *tela;
    }
    DriverCupom &driver() const { return static_cast<DriverCupom &>(tela->RURoECF1->Driver()); }
    // Prints what is marked; the messages shown.
    QStringList imprime()
    {
        kv::ModalScript script;
        for (int i = 0; i < 4; ++i)
            script.press(QStringLiteral("&OK"));
        tela->bbImprimir->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << kv::test::textoMensagem(d);
        return textos;
    }
    void seleciona()
    {
        tela->CheckQData->SetChecked(true);
        tela->bbSelecionar->Click();
    }
    // "invoice:coupon:serial:time recorded" per nfecf row.
    QString cupons() const
    {
        return valor("select string_agg(nfecfnfcod || ':' || coalesce(nfecfcupom::text, '-') || ':' || "
                     "coalesce(nfecfnumserie, '-') || ':' || (nfecfalthorario is not null), ',' order by nfecfnfcod) "
                     "from nfecf");
    }
    int chamadas(const QString &inicio) const
    {
        int n = 0;
        for (const QString &c : driver().Chamadas)
            n += c.startsWith(inicio) ? 1 : 0;
        return n;
    }
};

TEST(AliquotaCupom, TheRateTextFollowsTheRateAndThenTheCST)
{
    const struct {
        const char *aliquota, *cst;
        std::optional<QString> texto;
    } casos[] = {
        {"18", "000", QStringLiteral("18,00")},  {"7.5", "060", QStringLiteral("7,50")},
        {"0", "060", QStringLiteral("FF")},      {"0", "160", QStringLiteral("FF")},
        {"0", "260", QStringLiteral("FF")},      {"0", "040", QStringLiteral("II")},
        {"0", "041", QStringLiteral("II")},      {"0", "140", QStringLiteral("II")},
        {"0", "141", QStringLiteral("II")},      {"0", "240", QStringLiteral("II")},
        {"0", "241", QStringLiteral("II")},      {"-1", "040", QStringLiteral("II")},
        {"0", "000", std::nullopt},              {"0", "090", std::nullopt},
        {"0", "", std::nullopt},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::AliquotaItemCupom(dec(c.aliquota), QString::fromLatin1(c.cst)), c.texto)
            << c.aliquota << " " << c.cst;
}

TEST_F(Utilitario, TwoMarkedInvoicesGetACouponEachAndLeaveTheList)
{
    abre();
    seleciona();
    ASSERT_EQ(tela->QueryNF.RecordCount(), 2);
    EXPECT_EQ(tela->StatusBar1->Panels(2)->Text(), "Numero de Notas: 2 Valor Total: 35,50");
    // The partner has no document: the order's consumer document is listed.
    tela->QueryNF.First();
    EXPECT_EQ(tela->QueryNF.FieldByName("pvecfcpf")->AsString(), "529.982.247-25");

    // The message names each coupon as recorded, with its invoice.
    EXPECT_EQ(imprime(),
              QStringList{"Cupom 001235 impresso para a nota 5001.\nCupom 001236 impresso para a nota 5002."});
    EXPECT_EQ(cupons(), "801:1235:BE0123456789012345:true,802:1236:BE0123456789012345:true");
    EXPECT_EQ(tela->QueryNF.RecordCount(), 0);
    // The valid CPF names its consumer; the invalid one after it gives an
    // anonymous coupon.
    EXPECT_EQ(consumidores, QStringList({"529.982.247-25|JOSE", "|"}));
    EXPECT_EQ(aliquotas, QStringList({"18,00", "FF", "II", "18,00"}));
    // The 25-character description is programmed by its first 15, once.
    EXPECT_EQ(DriverCupom::FormasProgramadas, QStringList{"CARTAO DE CREDI"});
    const QStringList pagamentos = driver().Chamadas.filter(QStringLiteral("EfetuaPagamento("));
    EXPECT_EQ(pagamentos, QStringList({"EfetuaPagamento(03|28.5||0|0)", "EfetuaPagamento(03|7||0|0)"}));
    EXPECT_EQ(driver().Chamadas.filter(QStringLiteral("FechaCupom(Obrigado pela preferencia")).size(), 2);
    // The tape shows the coupon.
    EXPECT_TRUE(tela->wbBobina->BodyText().contains(QStringLiteral("CUPOM FISCAL")));
}

TEST_F(Utilitario, TheFiltersSelectByBoundValues)
{
    // An invoice already printed is never listed.
    nota(803, 5003, "null", "null", "2026-03-09 12:00", {{1, 101, "1", "1", "18", "000"}});
    tdb.exec("update nfecf set nfecfcupom = 77 where nfecfnfcod = 803");
    abre();
    const struct {
        const char *nome;
        int tipoValor;
        const char *valor1, *valor2, *numero, *parceiro;
        const char *notas;
    } casos[] = {
        {"everything", 0, "", "", "", "", "5001,5002"},
        {"value at least 28,50", 0, "28,50", "", "", "", "5001"},
        {"value below 28,50", 1, "28,50", "", "", "", "5002"},
        {"value between", 2, "7", "8", "", "", "5002"},
        {"number, a quote in it ignored", 0, "", "", "5002'", "", "5002"},
        {"another partner", 0, "", "", "", "51", ""},
        {"the partner", 0, "", "", "", "50", "5001,5002"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        tela->ComboFlagV->SetItemIndex(c.tipoValor);
        tela->Edit1->SetText(QString::fromLatin1(c.valor1));
        tela->Edit3->SetText(QString::fromLatin1(c.valor2));
        tela->Editnfnum->SetText(QString::fromLatin1(c.numero));
        tela->Editpar->SetText(QString::fromLatin1(c.parceiro));
        seleciona();
        QStringList notas;
        for (tela->QueryNF.First(); !tela->QueryNF.Eof(); tela->QueryNF.Next())
            notas << tela->QueryNF.FieldByName("nfnum")->AsString();
        EXPECT_EQ(notas.join(u','), QString::fromLatin1(c.notas));
    }
    // The date filter on the registration date.
    tela->ComboFlagV->SetItemIndex(0);
    for (TEdit *e : {tela->Edit1, tela->Edit3, tela->Editnfnum, tela->Editpar})
        e->Clear();
    tela->CheckQData->SetChecked(false);
    tela->Dti->SetDate(QDate(2026, 3, 9));
    tela->Dtf->SetDate(QDate(2026, 3, 9));
    tela->bbSelecionar->Click();
    EXPECT_EQ(tela->QueryNF.RecordCount(), 2);
    tela->Dti->SetDate(QDate(2026, 3, 10));
    tela->Dtf->SetDate(QDate(2026, 3, 10));
    tela->bbSelecionar->Click();
    EXPECT_EQ(tela->QueryNF.RecordCount(), 0);
}

TEST_F(Utilitario, TheDefaultDatesAreTheSessionsDayOnAWorkstationInUTC)
{
    // At 22:40 in Sao Paulo the workstation in UTC is already on the 11th;
    // the invoice of the evening is dated the 10th, and the list finds it
    // with the dates the screen opens with.
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-10 22:40:00-03"));
    const kv::test::FusoEstacao utc("UTC");
    nota(804, 5004, "null", "null", "2026-03-10 22:30", {{1, 101, "1", "1", "18", "000"}});
    abre();
    EXPECT_EQ(tela->Dti->Date(), QDate(2026, 3, 10));
    EXPECT_EQ(tela->Dtf->Date(), QDate(2026, 3, 10));
    tela->CheckQData->SetChecked(false);
    tela->bbSelecionar->Click();
    ASSERT_EQ(tela->QueryNF.RecordCount(), 1);
    EXPECT_EQ(tela->QueryNF.FieldByName("nfnum")->AsString(), "5004");
}

TEST_F(Utilitario, OnlyMarkedInvoicesArePrintedAndNoneMarkedWarns)
{
    abre();
    seleciona();
    tela->QueryNF.First();
    tela->DBGrid2DblClick(nullptr);  // 5001 unmarked
    EXPECT_EQ(imprime(), QStringList{"Cupom 001235 impresso para a nota 5002."});
    EXPECT_EQ(cupons(), "801:-:-:false,802:1235:BE0123456789012345:true");
    // What the print left in the list comes back unmarked: printing again
    // prints nothing the user did not mark.
    ASSERT_EQ(tela->QueryNF.RecordCount(), 1);
    EXPECT_EQ(tela->QueryNF.FieldByName("check")->AsString(), " ");
    EXPECT_EQ(imprime(), QStringList{"Selecione pelo menos uma nota para imprimir Cupom"});
    EXPECT_EQ(chamadas(QStringLiteral("AbreCupom")), 1);
    // A new selection marks every invoice, as always.
    seleciona();
    EXPECT_EQ(tela->QueryNF.FieldByName("check")->AsString(), "X");
}

TEST_F(Utilitario, TheXReadingShowsOnTheTabItWasAskedFrom)
{
    abre();
    tela->PageControl1->SetActivePage(tela->TabRelatorios);
    tela->Memo1->appendPlainText(QStringLiteral("linha anterior"));
    tela->bbLeituraX->Click();
    EXPECT_EQ(chamadas(QStringLiteral("LeituraX")), 1);
    EXPECT_EQ(tela->PageControl1->ActivePage(), tela->TabRelatorios);
    const QString memo = tela->Memo1->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("LEITURA X"))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("linha anterior")));
    EXPECT_FALSE(memo.contains(u'<')) << memo.toStdString();
}

TEST_F(Utilitario, APrinterOfAnotherCompanyPrintsNothing)
{
    DriverCupom::Serie = QStringLiteral("OUTRA");
    abre();
    seleciona();
    EXPECT_EQ(imprime(), QStringList{"Esta impressora instalada não está configurada para a esta empresa."});
    EXPECT_EQ(chamadas(QStringLiteral("AbreCupom")), 0);
    EXPECT_EQ(cupons(), "801:-:-:false,802:-:-:false");
}

TEST_F(Utilitario, AnItemWithoutRateTextStopsItsInvoiceBeforeTheCouponOpens)
{
    tdb.exec("update nfi set nficstcod = '090' where nfinfcod = 801 and nfiseq = 3");
    abre();
    seleciona();
    const QStringList mensagens = imprime();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("Nota 5001")) && mensagens[0].contains(QStringLiteral("SAL"))
                && mensagens[0].contains(QStringLiteral("090")))
        << mensagens[0].toStdString();
    EXPECT_EQ(chamadas(QStringLiteral("AbreCupom")), 0);
    EXPECT_EQ(cupons(), "801:-:-:false,802:-:-:false");
}

TEST_F(Utilitario, APrinterSilentInTheMiddleOfACouponHasItCancelledAndTheInvoicePrintsAgain)
{
    DriverCupom::ItemSilencioso = 3;  // after the second item of the first coupon
    abre();
    seleciona();
    const QStringList mensagens = imprime();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("Nota 5001")) && mensagens[0].contains(QStringLiteral("não responde")))
        << mensagens[0].toStdString();
    EXPECT_EQ(cupons(), "801:-:-:false,802:-:-:false");
    // Asked once the error came, the printer held the coupon open: it went
    // before the error was shown.
    EXPECT_EQ(driver().estado, estLivre);
    EXPECT_EQ(chamadas(QStringLiteral("CancelaCupom")), 1);
    EXPECT_EQ(tela->QueryNF.RecordCount(), 2);

    // The list comes back unmarked; selected again, both are marked.
    EXPECT_EQ(tela->QueryNF.FieldByName("check")->AsString(), " ");
    seleciona();
    driver().Chamadas.clear();
    EXPECT_EQ(imprime(),
              QStringList{"Cupom 001237 impresso para a nota 5001.\nCupom 001238 impresso para a nota 5002."});
    EXPECT_EQ(chamadas(QStringLiteral("CancelaCupom")), 0);
    EXPECT_EQ(cupons(), "801:1237:BE0123456789012345:true,802:1238:BE0123456789012345:true");
    EXPECT_EQ(valor("select count(*) from nfecf where nfecfnfcod = 801"), "1");
}

TEST_F(Utilitario, TwoWorkstationsPrintingOneInvoicePrintOneCoupon)
{
    const auto impressora = [] {
        auto ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfBematech);
        ecf->SetPorta(QStringLiteral("COM1"));
        ecf->Ativar();
        ecf->CarregaAliquotas();
        ecf->CarregaFormasPagamento();
        return ecf;
    };
    auto estacaoA = impressora(), estacaoB = impressora();
    const kv::NotaCupom nota{801, QStringLiteral("5001"), QStringLiteral("CARTAO DE CREDITO A VISTA"),
                             QStringLiteral("52998224725"), QStringLiteral("JOSE"), dec("28.5")};
    std::optional<kv::ResultadoCupomNota> a;
    kv::test::DuasEstacoes(
        tdb, db,
        [&] { EXPECT_EQ(kv::ImprimeCupomNota(*estacaoB, nota), kv::ResultadoCupomNota::Impresso); },
        [&] { a = kv::ImprimeCupomNota(*estacaoA, nota); });
    EXPECT_EQ(a, kv::ResultadoCupomNota::JaImpresso);
    EXPECT_TRUE(static_cast<DriverCupom &>(estacaoA->Driver()).Chamadas.filter(QStringLiteral("AbreCupom")).isEmpty());
    EXPECT_EQ(valor("select nfecfcupom from nfecf where nfecfnfcod = 801"), "1235");
}

TEST_F(Utilitario, EmptySettingsGiveAnEmptyPortAndSpeedZeroAndClosingKeepsTheEdits)
{
    GravaRegistro(QStringLiteral("ecf_velocidade"), QString());
    abre(QString(), QString());
    EXPECT_EQ(tela->EditPorta->Text(), "");
    EXPECT_EQ(tela->EditBaud->Text(), "");
    EXPECT_EQ(tela->cbTipo->ItemIndex(), 0);
    // (An empty port would send the component searching the ports.)
    tela->EditPorta->SetText(QStringLiteral("COM4"));
    tela->bbLeituraX->Click();
    EXPECT_EQ(tela->RURoECF1->Modelo(), ecfDaruma);
    EXPECT_EQ(tela->RURoECF1->Porta(), "COM4");
    EXPECT_EQ(tela->RURoECF1->Device()->Baud, 0);
    EXPECT_EQ(tela->RURoECF1->Driver().IntervaloAposComando, 10);
    EXPECT_EQ(chamadas(QStringLiteral("LeituraX")), 1);

    tela->EditPorta->SetText(QStringLiteral("COM7"));
    tela->EditBaud->SetText(QStringLiteral("115200"));
    tela->cbTipo->SetItemIndex(1);
    delete tela.data();
    EXPECT_EQ(LeRegistro(QStringLiteral("ecf_porta")), "COM7");
    EXPECT_EQ(LeRegistro(QStringLiteral("ecf_tipo")), "1");
    EXPECT_EQ(LeRegistro(QStringLiteral("ecf_velocidade")), "115200");
}

TEST_F(Utilitario, TheZReductionAsksFirstAndDoesNothingOnNo)
{
    abre();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        tela->bbReducaoZ->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(kv::test::textoMensagem(script.shown()[0]),
                  "A Redução Z impossibilitará novas impressões\nde Cupons Fiscais nas próximas 12Horas!\n\nContinuar ?");
    }
    EXPECT_FALSE(tela->RURoECF1->Ativo());
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    tela->bbReducaoZ->Click();
    EXPECT_EQ(chamadas(QStringLiteral("ReducaoZ")), 1);
}

TEST_F(Utilitario, RateAndPaymentFormTabsListAndProgramOnlyWhatIsMissing)
{
    abre();
    tela->PageControl1->SetActivePage(tela->TabAliquotas);
    tela->PageControl1Change(nullptr);
    EXPECT_EQ(tela->MemoAliq->Lines(), QStringList({"Indice: 01 - Tipo  : T - Aliq  : 17,00",
                                                     "Indice: 02 - Tipo  : T - Aliq  : 18,00"}));
    // 18 % exists (as T): nothing programmed, the edits keep their text.
    tela->EditAliq->SetText(QStringLiteral("18,00"));
    tela->EditAliqTipo->SetText(QStringLiteral("S"));
    tela->Button3->Click();
    EXPECT_EQ(chamadas(QStringLiteral("ProgramaAliquota")), 0);
    EXPECT_EQ(tela->EditAliq->Text(), "18,00");
    EXPECT_EQ(tela->EditAliqTipo->Text(), "S");
    tela->EditAliq->SetText(QStringLiteral("12"));
    tela->Button3->Click();
    EXPECT_EQ(DriverCupom::AliquotasProgramadas, QStringList{"12|S"});
    EXPECT_EQ(tela->EditAliq->Text(), "");
    EXPECT_EQ(tela->EditAliqTipo->Text(), "");
    EXPECT_EQ(tela->MemoAliq->Lines().last(), "Indice: 03 - Tipo  : S - Aliq  : 12,00");

    tela->PageControl1->SetActivePage(tela->TabCobrancas);
    tela->PageControl1Change(nullptr);
    EXPECT_EQ(tela->MemoCob->Lines(), QStringList({"Indice: 01 - Tipo  : DINHEIRO", "Indice: 02 - Tipo  : CARTAO"}));
    tela->EditCob->SetText(QStringLiteral("dinheiro"));
    tela->Button5->Click();
    EXPECT_TRUE(DriverCupom::FormasProgramadas.isEmpty());
    EXPECT_EQ(tela->EditCob->Text(), "dinheiro");
    // An empty description names no form: nothing is programmed.
    tela->EditCob->SetText(QStringLiteral("  "));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->Button5->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(kv::test::textoMensagem(script.shown()[0]), "Informe a descrição da forma de pagamento.");
    }
    EXPECT_TRUE(DriverCupom::FormasProgramadas.isEmpty());
    tela->EditCob->SetText(QStringLiteral("CHEQUE"));
    tela->Button5->Click();
    EXPECT_EQ(DriverCupom::FormasProgramadas, QStringList{"CHEQUE"});
    EXPECT_EQ(tela->EditCob->Text(), "");
    EXPECT_EQ(tela->MemoCob->Lines().last(), "Indice: 03 - Tipo  : CHEQUE");
}

TEST_F(Utilitario, TheImportBranchFollowsTheModelTheComponentHasNow)
{
    abre(QStringLiteral("0"));  // Daruma in the settings, the design's Bematech in the component
    tela->ComboMesSPED->SetItemIndex(2);
    tela->EditAnoSPED->SetText(QStringLiteral("2026"));
    const auto importa = [&](TBitBtn *botao) {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
        botao->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << kv::test::textoMensagem(d);
        return textos;
    };
    // The vendor library's branch: the month has no coupon to generate.
    EXPECT_EQ(importa(tela->bbImportarSPED), QStringList{"Importação de dados concluída com sucesso."});
    EXPECT_TRUE(DriverCupom::ArquivosMFD.isEmpty());
    EXPECT_FALSE(tela->RURoECF1->Ativo());

    // Once the settings are applied, the Daruma branch writes the month's
    // file through the component (none appears here: nothing more).
    tela->bbLeituraX->Click();
    EXPECT_TRUE(importa(tela->bbImportarSPED).isEmpty());
    tela->ComboMesSintegra->SetItemIndex(1);
    tela->EditAnoSintegra->SetText(QStringLiteral("2026"));
    EXPECT_TRUE(importa(tela->bbImportarSintegra).isEmpty());
    EXPECT_EQ(DriverCupom::ArquivosMFD,
              QStringList({"01/03/2026|31/03/2026|SPED.TXT|8", "01/02/2026|28/02/2026|SINTEGRA.TXT|7"}));

    // A failure shows its prefix and the error.
    DriverCupom::FalhaArquivoMFD = QStringLiteral("Impressora sem papel");
    const QStringList falha = importa(tela->bbImportarSintegra);
    ASSERT_EQ(falha.size(), 1);
    EXPECT_TRUE(falha[0].startsWith(QStringLiteral("Erro ao Importar Sintegra: \n"))) << falha[0].toStdString();
    EXPECT_TRUE(falha[0].contains(QStringLiteral("Impressora sem papel")));

    // An existing file must be chosen first.
    tela->cbMFDSPED->SetItemIndex(1);
    EXPECT_EQ(importa(tela->bbImportarSPED), QStringList{"Selecione o arquivo SPED"});
    EXPECT_EQ(DriverCupom::ArquivosMFD.size(), 3);
}

// The software printer imports the Sintegra records its Z kept; a month
// without a Z and the SPED file are refused with their reasons, never
// passed over without a word.
TEST_F(Utilitario, TheSoftwarePrintersImportTakesTheDaysItsZKept)
{
    abre(QStringLiteral("2"), QStringLiteral("ECFVIRTUAL01"));
    const auto importa = [&](TBitBtn *botao, const QStringList &respostas) {
        kv::ModalScript script;
        for (const QString &r : respostas)
            script.press(r);
        botao->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << kv::test::textoMensagem(d);
        return textos;
    };
    // The settings applied, a sale of 4,00 under substitution and the Z.
    tela->bbLeituraX->Click();
    ASSERT_EQ(tela->RURoECF1->Modelo(), ecfECFVirtual);
    TRURoECFVirtualClass &impressora = *tela->RURoECFVirtual1->ECFVirtualClass();
    impressora.AbreCupom();
    impressora.VendeItem(QStringLiteral("506"), QStringLiteral("SAL"), QStringLiteral("F1"), kv::Decimal(1),
                         kv::Decimal(4), kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"),
                         0);
    impressora.SubtotalizaCupom(kv::Decimal(), QString());
    impressora.EfetuaPagamento(QStringLiteral("01"), kv::Decimal(4), QString(), false, 0);
    impressora.FechaCupom(QString(), 0);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        tela->bbReducaoZ->Click();
    }
    const QDate dia = impressora.DataMovimento().date();

    tela->ComboMesSPED->SetItemIndex(dia.month() - 1);
    tela->EditAnoSPED->SetText(QString::number(dia.year()));
    const QStringList sped = importa(tela->bbImportarSPED, {QStringLiteral("&OK")});
    ASSERT_EQ(sped.size(), 1);
    EXPECT_EQ(sped[0], QStringLiteral("Erro ao Importar SPED: \nA impressora ECFVirtual gera somente o arquivo do "
                                      "Sintegra (finalidade 7), a partir das suas reduções Z."));

    tela->ComboMesSintegra->SetItemIndex(dia.month() - 1);
    tela->EditAnoSintegra->SetText(QString::number(dia.year() - 1));
    const QStringList semZ = importa(tela->bbImportarSintegra, {QStringLiteral("&OK")});
    ASSERT_EQ(semZ.size(), 1);
    EXPECT_TRUE(semZ[0].startsWith(QStringLiteral("Erro ao Importar Sintegra: \nA impressora ECFVirtual não tem "
                                                  "redução Z de ")))
        << semZ[0].toStdString();

    tela->EditAnoSintegra->SetText(QString::number(dia.year()));
    EXPECT_EQ(importa(tela->bbImportarSintegra, {QStringLiteral("&Sim"), QStringLiteral("&OK")}),
              (QStringList{QStringLiteral("Deseja prosseguir com a importação dos dados da Impressora Fiscal?"),
                           QStringLiteral("Arquivo importado com sucesso.")}));
    EXPECT_EQ(valor("select string_agg(trim(sint60m_numserie) || ' ' || sint60m_dtemi || ' ' || "
                    "sint60m_valorvendabruta, ',') from sint60m"),
              QStringLiteral("ECFVIRTUAL01 ") + dia.toString(Qt::ISODate) + QStringLiteral(" 4.00"));
    EXPECT_EQ(valor("select string_agg(sint60a_codtot || sint60a_totalparcial, ',') from sint60a"),
              QStringLiteral("F4.00"));
}

TEST_F(Utilitario, TotalisersAndTheMemoryDownloadWriteTheirLinesIntoTheMemo)
{
    abre();
    const auto define = impressora.rotina<void (*)(const char *, int, int)>("teste_define_totalizadores");
    define("TOTAIS 0001", 1, 1);
    tela->Button1->Click();
    EXPECT_EQ(tela->Memo1->Lines().join(u'\n'), QStringLiteral("TOTAIS 0001").leftJustified(445, u' '));

    impressora.cupom("000123");  // clears the library's log
    tela->Button4->Click();
    EXPECT_EQ(tela->Memo1->Lines(), QStringList({"1 MFD gerado com sucesso", "1 MFD Formatado com sucesso"}));
    const QString download = kv::PastaArquivosECF() + QStringLiteral("DOWNLOAD.MFD");
    EXPECT_TRUE(impressora.log().contains(QStringLiteral("DownloadMFD(%1|0|||)").arg(download)));
    EXPECT_TRUE(impressora.log().contains(QStringLiteral("FormatoDadosMFD(%1|%2|0|0|||)")
                                              .arg(download, kv::PastaArquivosECF() + QStringLiteral("SAIDA.TXT"))));

    // Failures: the library's own box, then the memo's line.
    define("", 0, 0);
    kv::ModalScript script;
    for (int i = 0; i < 3; ++i)
        script.call([](QDialog &d) { d.accept(); });
    tela->Button1->Click();
    EXPECT_EQ(tela->Memo1->Lines(), QStringList{"Erro ao obter Totalizadores"});
    tela->Button4->Click();
    EXPECT_EQ(tela->Memo1->Lines(), QStringList({"1 MFD gerado com sucesso", "0 Erro ao formataar MFD"}));
    impressora.falha("DownloadMFD", 3, 0);  // the third download since the log was cleared
    tela->Button4->Click();
    EXPECT_EQ(tela->Memo1->Lines(), QStringList{"0 Erro ao gerar MFD."});
}

// The last coupon's cancellation on an invoice of the invoicing run (order
// 700, 3 boxes of ARROZ), issued by coupon 1234 of this printer.
struct CancelamentoUltimoCupom : Utilitario {
    int nf = 0;
    const std::function<QDateTime()> relogio = kv::RelogioCancelamento;
    CancelamentoUltimoCupom()
    {
        kv::test::Pedido(tdb, 700, 50, 211, "FN", 2, 1);
        kv::test::Item(tdb, 700, 1, 101, "3", "30");
        tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = 700");
        tdb.exec("insert into privesp values (101, 'PERMITIR_CANCELAR_NF') on conflict do nothing");
        // The instalments become documents at invoicing, as the counter's
        // sales are set up.
        tdb.exec("insert into conf (confempparcod, confefetivarauto) values (10, 'S') on conflict (confempparcod) do "
                 "update set confefetivarauto = 'S'");
        nf = valor("select frfnfcod from f_realizar_faturamento(101, 10, 700, 0, localtimestamp, localtimestamp, "
                   "0, 0, 0)")
                 .toInt();
        tdb.exec(QStringLiteral("update nf set nfcadhorario = '2026-03-09 10:00:00', nfserie = 'ECF' where nfcod = %1;"
                                "insert into nfecf (nfecfnfcod) values (%1) on conflict do nothing;"
                                "update nfecf set nfecfcupom = 1234, nfecfnumserie = 'BE0123456789012345' where "
                                "nfecfnfcod = %1")
                     .arg(nf));
        kv::RelogioCancelamento = [] { return QDateTime(QDate(2026, 3, 9), QTime(12, 0)); };
    }
    ~CancelamentoUltimoCupom() override { kv::RelogioCancelamento = relogio; }
    QString estado() const
    {
        return valor(QStringLiteral("select (select nfsta from nf where nfcod = %1) || ' | ' || (select pvsta from pv "
                                    "where pvcod = 700)")
                         .arg(nf));
    }
    // The invoice's instalments, its cancellation rows in the history, the
    // rice in stock: "X,X | 1 | 1200".
    QString desfeito() const
    {
        return valor(QStringLiteral("select (select string_agg(cprpgsta, ',' order by cprpgcod) from cprpg join cpr on "
                                    "cprcod = cprpgcprcod and cprempparcod = cprpgcprempparcod where cprnfcod = %1) || "
                                    "' | ' || (select count(*) from nfs join nf on nfsnfnum = nfnum and nfsnfserie = "
                                    "nfserie and nfsnfempparcod = nfempparcod where nfcod = %1 and nfsnfsta = 'EX') || "
                                    "' | ' || (select trim_scale(estqtde) from est where estempparcod = 10 and "
                                    "estprocod = 1)")
                         .arg(nf));
    }
    QString emCurso() const { return valor("select count(*) from nfecfcurso"); }
    void mostraAba()
    {
        tela->PageControl1->SetActivePage(tela->TabCancelamento);
        tela->PageControl1Change(nullptr);
    }
    QStringList cancela()
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        tela->Button6->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << kv::test::textoMensagem(d);
        return textos;
    }
};

TEST_F(CancelamentoUltimoCupom, ACouponOfNoSaleIsRefused)
{
    abre();
    driver().numCupom = QStringLiteral("999");
    mostraAba();
    EXPECT_EQ(tela->EditCancECFNum->Text(), "999");
    EXPECT_EQ(tela->EditCancECFSerie->Text(), "BE0123456789012345");
    EXPECT_EQ(tela->EditCancNFCod->Text(), "");
    const QStringList mensagens = cancela();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[1], "Erro ao cancelar cupom.\nO último cupom não se refere à uma venda.\nNão é possível "
                            "realizar o cancelamento");
    EXPECT_EQ(chamadas(QStringLiteral("CancelaCupom")), 0);
}

TEST_F(CancelamentoUltimoCupom, TheInvoiceIsCancelledOnlyWhenThePrinterIssuedTheCancellation)
{
    abre();
    driver().numCupom = QStringLiteral("1234");
    mostraAba();
    ASSERT_EQ(tela->EditCancNFCod->Text(), QString::number(nf));
    EXPECT_EQ(tela->EditCancNFvl->Text(), "90,00");
    const QString antes = estado();
    ASSERT_EQ(antes.section(u'|', 0, 0).trimmed(), "FT");

    // The printer refuses silently: its number stays, the invoice too, and
    // the cashier is told so.
    DriverCupom::CancelamentoMudaNumero = false;
    EXPECT_EQ(cancela().value(1), QStringLiteral("A impressora não cancelou o cupom 001234: a nota %1 continua válida.")
                                      .arg(valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nf))));
    EXPECT_EQ(chamadas(QStringLiteral("CancelaCupom")), 1);
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(tela->EditCancNFCod->Text(), QString::number(nf));

    DriverCupom::CancelamentoMudaNumero = true;
    const QStringList feito = cancela();
    ASSERT_EQ(feito.size(), 2u);
    // What was cancelled, as stored.
    EXPECT_EQ(feito[1], QStringLiteral("Cupom 001234 cancelado; nota %1 (código %2) cancelada.")
                            .arg(valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nf)))
                            .arg(nf));
    EXPECT_EQ(estado(), "EX | EX");
    EXPECT_EQ(tela->EditCancNFCod->Text(), "");
    EXPECT_EQ(tela->PageControl1->ActivePageIndex(), 0);
    EXPECT_FALSE(db.InTransaction());
}

// "Cancelameto de Cupom Fiscal" on the workstation whose printer is the
// maker's (type 1 on COM1, as "Utilitário ECF" keeps it), its library
// reading the same printer: the invoice of coupon 1234 of serial
// BE0123456789012345.
struct FormCancelaCupomEstacao : CancelamentoUltimoCupom {
    QPointer<TFormCancelaCupomECF> form;
    FormCancelaCupomEstacao()
    {
        GravaRegistro(QStringLiteral("ecf_tipo"), QStringLiteral("1"));
        GravaRegistro(QStringLiteral("ecf_porta"), QStringLiteral("COM1"));
        // The maker's library reads the same printer.
        impressora.cupom("001234");
        impressora.serie("BE0123456789012345");
        impressora.status(6, 0, 0);
    }
    ~FormCancelaCupomEstacao() override { delete form.data(); }
    // The form opened; the messages of its opening.
    QStringList abreForm()
    {
        delete form.data();
        return kv::test::MensagensDe({QStringLiteral("&OK"), QStringLiteral("&OK")}, [this] {
            form = new TFormCancelaCupomECF;
            kv::test::showActive(form);
        });
    }
    // The cancellations the workstation's printer got (none before the form
    // first reached it).
    int cancelamentos() const
    {
        return form->RURoECF1 ? int(static_cast<DriverCupom &>(form->RURoECF1->Driver())
                                        .Chamadas.filter(QStringLiteral("CancelaCupom"))
                                        .size())
                              : 0;
    }
    QString campos() const
    {
        return QStringList{form->Edit_cupom->Text(), form->edit_nfnum->Text(), form->edit_nfserie->Text(),
                           form->edit_nfparcod->Text(), form->Edit_pardes->Text(), form->Edit_nfvc->Text()}
            .join(u'|');
    }
    QString camposNota() const
    {
        return valor(QStringLiteral("select nfnum || '|' || nfserie || '|' || nfparcod || '|' || pardes from nf join par "
                                    "on parcod = nfparcod where nfcod = %1")
                         .arg(nf))
               + u'|' + kv::Decimal::fromString(valor(QStringLiteral("select coalesce(nfvc, 0) from nf where nfcod = %1").arg(nf)))
                            .format(u"#,##0.00");
    }
    // "&Cancelar Cupom" with its dialogs answered in turn; the messages.
    QStringList cancelaForm(const QStringList &respostas)
    {
        return kv::test::MensagensDe(respostas, [this] { form->tbGerar->Click(); });
    }
};

// The coupon goes with its invoice, and only when the printer says it
// cancelled it; the invoice's checks come before the printer.
TEST_F(FormCancelaCupomEstacao, TheLastCouponIsCancelledWithItsInvoiceOnlyWhenThePrinterCancelledIt)
{
    ASSERT_EQ(abreForm(), QStringList());
    EXPECT_EQ(campos(), "001234|" + camposNota());
    const QString antes = estado();
    ASSERT_EQ(antes.section(u'|', 0, 0).trimmed(), "FT");
    const QString pergunta = QStringLiteral("Tem certeza que deseja cancelar esse cupom?");
    const QString nfnum = valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nf));

    EXPECT_EQ(cancelaForm({"&Não"}), QStringList{pergunta});
    EXPECT_EQ(cancelamentos(), 0);

    // Beyond the 24 hours the printer is not asked.
    kv::RelogioCancelamento = [] { return QDateTime(QDate(2026, 3, 10), QTime(11, 0)); };
    QStringList t = cancelaForm({"&Sim", "&OK"});
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t[1].startsWith("Erro ao cancelar cupom.\n")) << t[1].toStdString();
    EXPECT_TRUE(t[1].contains("Esse Cupom não pode ser cancelado")) << t[1].toStdString();
    EXPECT_EQ(cancelamentos(), 0);
    EXPECT_EQ(estado(), antes);
    kv::RelogioCancelamento = [] { return QDateTime(QDate(2026, 3, 9), QTime(12, 0)); };

    // The printer refuses without a word: it is said, and the invoice stays.
    DriverCupom::CancelamentoMudaNumero = false;
    EXPECT_EQ(cancelaForm({"&Sim", "&OK"}),
              (QStringList{pergunta, QStringLiteral("A impressora não cancelou o cupom 001234: a nota %1 continua válida.")
                                         .arg(nfnum)}));
    EXPECT_EQ(cancelamentos(), 1);
    EXPECT_EQ(estado(), antes);

    DriverCupom::CancelamentoMudaNumero = true;
    EXPECT_EQ(cancelaForm({"&Sim", "&OK"}),
              (QStringList{pergunta, QStringLiteral("Cupom 001234 cancelado; nota %1 (código %2) cancelada.")
                                         .arg(nfnum)
                                         .arg(nf)}));
    EXPECT_EQ(cancelamentos(), 2);
    EXPECT_EQ(estado(), "EX | EX");
    EXPECT_EQ(emCurso(), "0");
    EXPECT_FALSE(db.InTransaction());
    // The coupon is no sale's any more.
    EXPECT_EQ(campos(), "001234|||||");
    EXPECT_EQ(cancelaForm({"&OK"}), QStringList{"Esse cupom não está associado a nenhuma nota fiscal"});
    EXPECT_EQ(cancelamentos(), 2);
}

// The coupon's invoice is the one recorded on that coupon of that printer
// for the current company; what shows no invoice cancels nothing.
TEST_F(FormCancelaCupomEstacao, TheInvoiceShownIsTheOneOfThatPrintersCouponInTheCompany)
{
    const struct {
        const char *nome, *serie, *preparo, *campos, *abertura;
        int retornoNumero;
    } casos[] = {
        {"another printer's coupon of the same number is another sale", "OUTRA", "", "001234|||||", "", 1},
        {"another company's invoice is not shown", "BE0123456789012345",
         "update nf set nfempparcod = 11 where nfcod = %1", "001234|||||", "", 1},
        {"a library that cannot read the printer shows nothing", "BE0123456789012345", "", "|||||",
         "Erro ao Abrir a Porta de Comunicação", -5},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        impressora.serie(c.serie);
        impressora.cupom("001234", c.retornoNumero);
        if (*c.preparo)
            tdb.exec(QString::fromLatin1(c.preparo).arg(nf));
        const QStringList abertura = abreForm();
        if (*c.abertura) {
            ASSERT_EQ(abertura.size(), 1);
            EXPECT_TRUE(abertura[0].contains(QString::fromUtf8(c.abertura))) << abertura[0].toStdString();
        } else {
            EXPECT_EQ(abertura, QStringList());
        }
        EXPECT_EQ(campos(), QString::fromLatin1(c.campos));
        EXPECT_EQ(cancelaForm({"&OK"}), QStringList{"Esse cupom não está associado a nenhuma nota fiscal"});
        EXPECT_EQ(valor(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nf)), "FT");
    }
}

// The order's invoice printed by the coupon screen on the workstation's
// software printer ECFVIRTUAL10 (registered for company 10, the invoice
// selling under substitution), its coupon closed but its record failed: the
// step stays under way.
void cupomNaoRegistradoNaEstacao(CancelamentoUltimoCupom &t)
{
    t.tdb.exec("insert into ecf (ecfcod, ecfempparcod, ecfserie, ecfnumserie) values (3, 10, 'ECFVIRTUAL10', "
               "'ECFVIRTUAL10'); update nfecf set nfecfcupom = null, nfecfnumserie = null");
    t.tdb.exec(QStringLiteral("update nfi set nfialiqicms = 0, nficstcod = '060' where nfinfcod = %1").arg(t.nf));
    GravaRegistro(QStringLiteral("ecf_tipo"), QStringLiteral("2"));
    GravaRegistro(QStringLiteral("ecf_porta"), QStringLiteral("ECFVIRTUAL10"));
    const QString nfnum = t.valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(t.nf));
    TRURoECF cupom;
    TRURoECFVirtual cupomVirtual;
    kv::PreparaECFEstacao(cupom, false);
    kv::ConfiguraECFEstacao(cupom, cupomVirtual, kv::LeConfiguracaoECFEstacao());
    t.tdb.exec("create function falha_nfecf() returns trigger language plpgsql as $$ begin raise exception "
               "'nfecf indisponivel'; end $$; create trigger falha_nfecf before update on nfecf for each row "
               "execute function falha_nfecf()");
    EXPECT_THROW(kv::ImprimeCupomNota(cupom, {t.nf, nfnum, QStringLiteral("DINHEIRO"), std::nullopt, std::nullopt,
                                              dec("90")}),
                 std::exception);
    t.tdb.exec("drop trigger falha_nfecf on nfecf; drop function falha_nfecf()");
    EXPECT_EQ(t.emCurso(), "1");
}

// The utility and the coupon screen open together on one software printer,
// each with its own component on the serial as each screen has: the
// utility prints invoice 5001's coupon and stays open, the coupon screen
// prints 5002's and the order's invoice's, the utility's cancellation tab
// shows the last coupon and cancels that invoice, the coupon screen reads X
// and the utility takes the Z. Each coupon has one number, the invoice
// cancelled is the last coupon's, and the day's records add up to the
// coupons.
TEST_F(CancelamentoUltimoCupom, TheUtilityAndTheCouponScreenOnOneSoftwarePrinterAreOnePrinter)
{
    tdb.exec("insert into ecf (ecfcod, ecfempparcod, ecfserie, ecfnumserie) values (3, 10, 'ECFVIRTUAL10', "
             "'ECFVIRTUAL10'); update nfecf set nfecfcupom = null, nfecfnumserie = null");
    // The order's invoice sells under substitution.
    tdb.exec(QStringLiteral("update nfi set nfialiqicms = 0, nficstcod = '060' where nfinfcod = %1").arg(nf));
    const QString nfnum = valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nf));
    const kv::NotaCupom notas[] = {
        {801, QStringLiteral("5001"), QStringLiteral("CARTAO DE CREDITO A VISTA"), QStringLiteral("52998224725"),
         QStringLiteral("JOSE"), dec("28.5")},
        {802, QStringLiteral("5002"), QStringLiteral("CARTAO DE CREDITO A VISTA"), QStringLiteral("12345678900"),
         QStringLiteral("MARIA"), dec("7")},
        {nf, nfnum, QStringLiteral("DINHEIRO"), std::nullopt, std::nullopt, dec("90")},
    };
    abre(QStringLiteral("2"), QStringLiteral("ECFVIRTUAL10"));
    tela->ConfiguraECF();
    tela->RURoECFVirtual1->ECFVirtualClass()->ProgramaAliquota(dec("18"), u'T', QString());
    ASSERT_EQ(kv::ImprimeCupomNota(*tela->RURoECF1, notas[0]), kv::ResultadoCupomNota::Impresso);

    // The coupon screen, as it sets up the workstation's printer.
    TRURoECF cupom;
    TRURoECFVirtual cupomVirtual;
    kv::PreparaECFEstacao(cupom, false);
    kv::ConfiguraECFEstacao(cupom, cupomVirtual, kv::LeConfiguracaoECFEstacao());
    ASSERT_EQ(kv::ImprimeCupomNota(cupom, notas[1]), kv::ResultadoCupomNota::Impresso);
    ASSERT_EQ(kv::ImprimeCupomNota(cupom, notas[2]), kv::ResultadoCupomNota::Impresso);
    const auto cupomDe = [this](int nfcod) {
        return valor(QStringLiteral("select nfecfcupom || ':' || nfecfnumserie from nfecf where nfecfnfcod = %1")
                         .arg(nfcod));
    };
    EXPECT_EQ(cupomDe(801), "1:ECFVIRTUAL10");
    EXPECT_EQ(cupomDe(802), "2:ECFVIRTUAL10");
    EXPECT_EQ(cupomDe(nf), "3:ECFVIRTUAL10");

    mostraAba();
    EXPECT_EQ(tela->EditCancECFNum->Text(), "000003");
    EXPECT_EQ(tela->EditCancNFCod->Text(), QString::number(nf));
    const QStringList cancelado = cancela();
    ASSERT_EQ(cancelado.size(), 2);
    EXPECT_EQ(cancelado[1], QStringLiteral("Cupom 000003 cancelado; nota %1 (código %2) cancelada.")
                                .arg(valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nf)))
                                .arg(nf));
    EXPECT_EQ(estado(), "EX | EX");
    EXPECT_EQ(valor("select string_agg(nfcod || ':' || nfsta, ',' order by nfcod) from nf where nfcod in (801, 802)"),
              "801:FT,802:FT");

    kv::ExecutaLeituraECF(cupom, [&] { cupom.LeituraX(); });
    EXPECT_EQ(cupom.NumCupom(), "000005");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        tela->bbReducaoZ->Click();
    }
    EXPECT_EQ(cupom.NumCRZ().toInt(), 1);

    // 60M: coupons 1 to 3, the cancellation, the X and the Z; 60A: what was
    // sold by totaliser and the cancelled coupon; 60I: every item, those of
    // the cancelled coupon as such.
    QFile sintegra(pasta.filePath(QStringLiteral("ruroecf_ECFVIRTUAL10_sintegra.txt")));
    ASSERT_TRUE(sintegra.open(QIODevice::ReadOnly));
    QStringList m;
    std::map<QString, qint64> a;
    std::map<int, QStringList> itens;
    for (const QString &l : QString::fromUtf8(sintegra.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (l.startsWith(QStringLiteral("60M")))
            m << l.mid(36, 18) + u'|' + l.mid(57, 16);
        else if (l.startsWith(QStringLiteral("60A")))
            a[l.mid(31, 4).trimmed()] += l.mid(35, 12).toLongLong();
        else if (l.startsWith(QStringLiteral("60I")))
            itens[l.mid(33, 6).toInt()] << l.mid(94, 4).trimmed();
    }
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0], QStringLiteral("000001000006000001|0000000000012550"));
    EXPECT_EQ(a[QStringLiteral("CANC")], 9000);
    qint64 soma = 0;
    for (const auto &[codigo, total] : a)
        soma += total;
    EXPECT_EQ(soma, 12550);
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[1].size(), 3);
    EXPECT_FALSE(itens[1].contains(QStringLiteral("CANC")));
    EXPECT_EQ(itens[2], QStringList{QStringLiteral("1800")});
    EXPECT_FALSE(itens[3].isEmpty());
    for (const QString &situacao : itens[3])
        EXPECT_EQ(situacao, QStringLiteral("CANC"));
}

// A software printer whose memory is lost before its first Z leaves no day
// in its Sintegra file; the invoices still record its coupons. The new
// memory is refused while they do, saying how to restore it. Started
// anyway (a workstation that asks nothing), it numbers from 1 again: the
// coupon it prints repeats a recorded number, which the cashier reads in
// plain words (the database's own text reached the cashier, with "print
// the invoice again", which printed the same) and no other coupon is printed.
TEST_F(CancelamentoUltimoCupom, ALostSoftwarePrinterMemoryIsRefusedWhileTheInvoicesRecordItsCoupons)
{
    tdb.exec("insert into ecf (ecfcod, ecfempparcod, ecfserie, ecfnumserie) values (3, 10, 'ECFVIRTUAL10', "
             "'ECFVIRTUAL10'); update nfecf set nfecfcupom = null, nfecfnumserie = null");
    const kv::NotaCupom notas[] = {
        {801, QStringLiteral("5001"), QStringLiteral("CARTAO DE CREDITO A VISTA"), QStringLiteral("52998224725"),
         QStringLiteral("JOSE"), dec("28.5")},
        {802, QStringLiteral("5002"), QStringLiteral("CARTAO DE CREDITO A VISTA"), QStringLiteral("12345678900"),
         QStringLiteral("MARIA"), dec("7")},
    };
    abre(QStringLiteral("2"), QStringLiteral("ECFVIRTUAL10"));
    tela->ConfiguraECF();
    tela->RURoECFVirtual1->ECFVirtualClass()->ProgramaAliquota(dec("18"), u'T', QString());
    ASSERT_EQ(kv::ImprimeCupomNota(*tela->RURoECF1, notas[0]), kv::ResultadoCupomNota::Impresso);
    const QString memoria = tela->RURoECFVirtual1->ECFVirtualClass()->NomeArqINI;
    tela->RURoECF1->Desativar();
    ASSERT_TRUE(QFile::remove(memoria));
    const auto mensagemDe = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &e) {
            return MensagemDeECF(e);
        }
        return QStringLiteral("<nenhum erro>");
    };

    kv::RegistraTelasECF();
    {
        TRURoECF cupom;
        TRURoECFVirtual cupomVirtual;
        kv::PreparaECFEstacao(cupom, false);
        EXPECT_EQ(mensagemDe([&] { kv::ConfiguraECFEstacao(cupom, cupomVirtual, kv::LeConfiguracaoECFEstacao()); }),
                  QStringLiteral("O arquivo de estado da impressora ECFVIRTUAL10 (\"%1\") não existe, mas o banco de "
                                 "dados já registra 1 cupom(ns) dela, o último o 000001: uma memória nova numeraria de "
                                 "novo, a partir de 1, cupons que já constam das notas. Nada foi impresso. Restaure "
                                 "\"%1\" da cópia de segurança, ou copie-o da estação que usou esta impressora por "
                                 "último, e abra a impressora de novo.")
                      .arg(memoria));
        EXPECT_FALSE(QFile::exists(memoria));
    }
    kv::CuponsRegistradosECFHook = {};

    TRURoECF cupom;
    TRURoECFVirtual cupomVirtual;
    kv::PreparaECFEstacao(cupom, false);
    kv::ConfiguraECFEstacao(cupom, cupomVirtual, kv::LeConfiguracaoECFEstacao());
    cupomVirtual.ECFVirtualClass()->ProgramaAliquota(dec("18"), u'T', QString());
    const QString repetido = QStringLiteral(
        "A impressora ECFVIRTUAL10 emitiu o cupom 000001 para a Nota 5002 (código 802), mas o cupom 000001 dessa "
        "impressora já está registrado na Nota 5001 (código 801): a impressora recomeçou a numeração dos cupons, "
        "porque a sua memória foi perdida ou trocada. Este cupom não foi registrado, e imprimir a nota de novo não o "
        "registra. Chame o responsável pela impressora: a memória dela deve ser restaurada antes de qualquer outro "
        "cupom.");
    for (int tentativa = 1; tentativa <= 2; ++tentativa) {
        SCOPED_TRACE(tentativa);
        EXPECT_EQ(mensagemDe([&] { kv::ImprimeCupomNota(cupom, notas[1]); }), repetido);
        EXPECT_EQ(cupom.NumCupom(), "000001");
    }
    EXPECT_EQ(valor("select string_agg(nfecfnfcod || ':' || nfecfcupom, ',') from nfecf where nfecfcupom is not null"),
              "801:1");
}

// A coupon the coupon screen closed but could not record is recorded on its
// invoice when the utility's cancellation tab is shown, so that the tab
// names the invoice and "Cancelar Cupom" cancels it; it was shown as no
// sale's.
TEST_F(CancelamentoUltimoCupom, TheTabRecordsACouponLeftUnrecordedBeforeShowingTheLastOne)
{
    cupomNaoRegistradoNaEstacao(*this);
    abre(QStringLiteral("2"), QStringLiteral("ECFVIRTUAL10"));
    mostraAba();
    EXPECT_EQ(tela->EditCancECFNum->Text(), "000001");
    EXPECT_EQ(tela->EditCancNFCod->Text(), QString::number(nf));
    EXPECT_EQ(emCurso(), "0");
    EXPECT_EQ(valor(QStringLiteral("select nfecfcupom from nfecf where nfecfnfcod = %1").arg(nf)), "1");
    const QStringList cancelado = cancela();
    ASSERT_EQ(cancelado.size(), 2);
    EXPECT_EQ(cancelado[1], QStringLiteral("Cupom 000001 cancelado; nota %1 (código %2) cancelada.")
                                .arg(valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nf)))
                                .arg(nf));
    EXPECT_EQ(estado(), "EX | EX");
}

// The retail order screen's readings go through the maker's library on the
// workstation's printer: the step that printer was left with is settled
// (the coupon recorded on its invoice) before the reading runs, and the
// printer is let go for the library.
TEST_F(CancelamentoUltimoCupom, AReadingOfTheWorkstationsPrinterRunsOnceItsStepsAreSettled)
{
    cupomNaoRegistradoNaEstacao(*this);
    QString registrado = QStringLiteral("(não lida)");
    kv::LeituraNaImpressoraDaEstacao([&] {
        registrado = valor(QStringLiteral("select nfecfcupom from nfecf where nfecfnfcod = %1").arg(nf));
    });
    EXPECT_EQ(registrado, "1");
    EXPECT_EQ(emCurso(), "0");
}

// A coupon number is recorded once per printer: the database refuses a
// second invoice on it, whatever the writer; a number recorded twice before
// that rule is taken for neither invoice.
TEST_F(Utilitario, ACouponNumberIsRecordedOncePerPrinterAndTwoInvoicesOnOneAreRefused)
{
    tdb.exec("update nfecf set nfecfcupom = 1, nfecfnumserie = 'ECFVIRTUAL10' where nfecfnfcod = 801");
    const struct {
        const char *cupom, *serie;
        bool aceito;
    } casos[] = {
        {"1", "'ECFVIRTUAL10'", false},
        {"1", "'ECFVIRTUAL11'", true},
        {"2", "'ECFVIRTUAL10'", true},
        {"null", "'ECFVIRTUAL10'", true},
        {"null", "null", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.cupom) + " " + c.serie);
        QString erro;
        try {
            tdb.exec(QStringLiteral("update nfecf set nfecfcupom = %1, nfecfnumserie = %2 where nfecfnfcod = 802")
                         .arg(QLatin1String(c.cupom), QLatin1String(c.serie)));
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(erro.isEmpty(), c.aceito) << erro.toStdString();
        if (!c.aceito) {
            EXPECT_TRUE(erro.contains(QStringLiteral("nfecf_numserie_cupom"))) << erro.toStdString();
        }
        EXPECT_EQ(valor("select count(*) from nfecf where nfecfcupom = 1 and nfecfnumserie = 'ECFVIRTUAL10'"), "1");
        tdb.exec("update nfecf set nfecfcupom = null, nfecfnumserie = null where nfecfnfcod = 802");
    }

    EXPECT_EQ(kv::NotaDoCupom(QStringLiteral("000001"), QStringLiteral("ECFVIRTUAL10")), 801);
    tdb.exec("drop index nfecf_numserie_cupom; update nfecf set nfecfcupom = 1, nfecfnumserie = 'ECFVIRTUAL10' where "
             "nfecfnfcod = 802");
    try {
        kv::NotaDoCupom(QStringLiteral("000001"), QStringLiteral("ECFVIRTUAL10"));
        ADD_FAILURE() << "an ambiguous coupon was taken";
    } catch (const std::exception &e) {
        const QString m = MensagemDeECF(e);
        EXPECT_TRUE(m.startsWith(QStringLiteral("O cupom 000001 da impressora ECFVIRTUAL10 está registrado em mais de "
                                                "uma nota")))
            << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("5001")) && m.contains(QStringLiteral("5002"))) << m.toStdString();
    }
}

// What a printer keeps when the program stops: its counters, its
// documents and its state, and what it is (whether it counts cancelled
// coupons, and since when).
struct MemoriaImpressora {
    int coo = 0, cfc = 0, crz = 0;
    QVector<kv::test::ImpressoraSimulada::Documento> documentos;
    TRURoECFEstado estado = estLivre;
    QStringList formas;
    bool semCFC = false, desdeReducao = false;
    static MemoriaImpressora de(const kv::test::ImpressoraSimulada &i)
    {
        return {i.coo,          i.cfc, i.crz, i.documentos, i.estado, i.FormasProgramadas, i.SemContadorCancelados,
                i.CanceladosDesdeReducao};
    }
    void em(kv::test::ImpressoraSimulada &i) const
    {
        i.coo = coo;
        i.cfc = cfc;
        i.crz = crz;
        i.documentos = documentos;
        i.estado = estado;
        i.FormasProgramadas = formas;
        i.SemContadorCancelados = semCFC;
        i.CanceladosDesdeReducao = desdeReducao;
    }
};

// The utility's invoices printed on a printer that keeps its documents
// (ImpressoraSimulada), through the window-less routine the form calls.
struct CuponsNaImpressora : Utilitario {
    static constexpr TRURoECFModelo kModelo = TRURoECFModelo(93);
    std::unique_ptr<TRURoECF> ecf;

    CuponsNaImpressora()
    {
        kv::RegistraDriverECF(kModelo,
                              [](TRURoComponent *d) { return std::make_unique<kv::test::ImpressoraSimulada>(d); });
        novaImpressora();
    }
    void novaImpressora()
    {
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(kModelo);
        ecf->SetPorta(QStringLiteral("COM1"));
        ecf->Ativar();
    }
    kv::test::ImpressoraSimulada &impressora() const
    {
        return static_cast<kv::test::ImpressoraSimulada &>(ecf->Driver());
    }
    static kv::NotaCupom nota801(const char *total = "28.5")
    {
        return {801, QStringLiteral("5001"), QStringLiteral("CARTAO DE CREDITO A VISTA"), QStringLiteral("52998224725"),
                QStringLiteral("JOSE"), dec(total)};
    }
    // The invoice's coupon printed; the message of a failure (empty: none).
    QString imprimeNota(const kv::NotaCupom &n)
    {
        try {
            kv::ImprimeCupomNota(*ecf, n);
        } catch (const std::exception &e) {
            return MensagemDeECF(e);
        }
        return QString();
    }
    QString cupomDe(int nfcod) const
    {
        return valor(QStringLiteral("select coalesce(nfecfcupom::text, '-') from nfecf where nfecfnfcod = %1").arg(nfcod));
    }
    int aberturas() const { return impressora().Chamadas.filter(QStringLiteral("AbreCupom")).size(); }
    // The program started again: a new component on the same printer,
    // which keeps what it printed and answers again.
    void reinicia()
    {
        const MemoriaImpressora m = MemoriaImpressora::de(impressora());
        novaImpressora();
        m.em(impressora());
    }
};

TEST_F(CuponsNaImpressora, AfterARestartACouponClosedButNotRecordedIsRecordedNeverPrintedAgain)
{
    const struct Caso {
        const char *nome;
        const char *perde;       // the operation whose answer is lost, the printer then silent
        bool registroFalha;      // the record fails after the closing
        const char *primeiraFalha;
    } casos[] = {
        {"the record failing after the closing", "", true, "foi emitido, mas não foi registrado"},
        {"the closing's answer lost, the printer then silent", "FechaCupom", false,
         "Não se sabe se o cupom foi emitido"},
    };
    const kv::NotaCupom nota802{802, QStringLiteral("5002"), QStringLiteral("CARTAO DE CREDITO A VISTA"),
                                QStringLiteral("12345678900"), QStringLiteral("MARIA"), dec("7")};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("update nfecf set nfecfcupom = null, nfecfnumserie = null, nfecfalthorario = null;"
                 "delete from nfecfcurso");
        novaImpressora();
        impressora().PerdeResposta = QString::fromLatin1(c.perde);
        impressora().SilenciaAposPerda = true;
        if (c.registroFalha)
            tdb.exec("create function falha_nfecf() returns trigger language plpgsql as $$ begin raise exception "
                     "'nfecf indisponivel'; end $$; create trigger falha_nfecf before update on nfecf for each row "
                     "execute function falha_nfecf()");
        const QString primeira = imprimeNota(nota801());
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(c.primeiraFalha)) && primeira.contains("Nota 5001"))
            << primeira.toStdString();
        EXPECT_EQ(cupomDe(801), "-");
        if (c.registroFalha)
            tdb.exec("drop trigger falha_nfecf on nfecf; drop function falha_nfecf()");
        const int emitido = impressora().CuponsValidos().value(0).coo;
        ASSERT_GT(emitido, 0);

        reinicia();
        // Silent, the printer cannot account for its last coupon: no other
        // coupon opens, and the message names the invoice it belongs to.
        impressora().silenciosa = true;
        const QString muda = imprimeNota(nota802);
        EXPECT_TRUE(muda.contains(QStringLiteral("Nota 5002"))) << muda.toStdString();
        if (!c.registroFalha) {
            EXPECT_TRUE(muda.contains(QStringLiteral("Nota 5001"))) << muda.toStdString();
        }
        impressora().Religa();
        // Another invoice first: the printer's last coupon is recorded on
        // 5001 before 5002's opens; then 5001 is found printed.
        EXPECT_EQ(imprimeNota(nota802), "");
        EXPECT_EQ(cupomDe(801), QString::number(emitido));
        EXPECT_EQ(imprimeNota(nota801()), "");
        const auto validos = impressora().CuponsValidos();
        ASSERT_EQ(validos.size(), 2);
        EXPECT_EQ(validos[0].coo, emitido);
        EXPECT_EQ(cupomDe(802), QString::number(validos[1].coo));
        EXPECT_EQ(aberturas(), 1);
        EXPECT_EQ(valor("select count(*) from nfecfcurso"), "0");
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(CuponsNaImpressora, APrinterThatCountsNoCancelledCouponsLeavesItsLastCouponToTheCashier)
{
    // The closing's answer lost, the printer then silent; answering again,
    // it stands free at a new number and cannot say whether that coupon was
    // closed or cancelled while open: the cashier says, with nothing locked.
    const struct {
        const char *nome;
        int resposta;
        int aberturas;  // coupons opened for the invoice in all
    } casos[] = {{"closed", mrYes, 1}, {"cancelled while open", mrNo, 2}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("update nfecf set nfecfcupom = null, nfecfnumserie = null, nfecfalthorario = null;"
                 "delete from nfecfcurso");
        novaImpressora();
        impressora().SemContadorCancelados = true;
        impressora().PerdeResposta = QStringLiteral("FechaCupom");
        impressora().SilenciaAposPerda = true;
        EXPECT_TRUE(imprimeNota(nota801()).contains(QStringLiteral("Não se sabe se o cupom")));
        const int emitido = impressora().CuponsValidos().value(0).coo;
        ASSERT_GT(emitido, 0);
        impressora().Religa();

        kv::ModalScript script;
        bool emTransacao = true, linhaLivre = false;
        script.call([&](QDialog &d) {
            emTransacao = db.InTransaction();
            try {
                tdb.exec("select 1 from nfecf where nfecfnfcod = 801 for update nowait");
                linhaLivre = true;
            } catch (const std::exception &) {
            }
            d.done(c.resposta);
        });
        EXPECT_EQ(imprimeNota(nota801()), "");
        EXPECT_FALSE(emTransacao);
        EXPECT_TRUE(linhaLivre);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("não informa os cupons cancelados")));
        EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("foi emitido (impresso e fechado)")));
        EXPECT_EQ(aberturas(), c.aberturas);
        EXPECT_EQ(cupomDe(801), QString::number(impressora().CuponsValidos().constLast().coo));
        EXPECT_EQ(valor("select count(*) from nfecfcurso"), "0");
    }
}

TEST_F(CuponsNaImpressora, AfterALostAnswerTheRetryLeavesOneCouponOfTheInvoiceAndRecordsIt)
{
    const QString falhaRegistro =
        QStringLiteral("create function falha_nfecf() returns trigger language plpgsql as $$ begin raise exception "
                       "'nfecf indisponivel'; end $$; create trigger falha_nfecf before update on nfecf for each row "
                       "execute function falha_nfecf()");
    const struct Caso {
        const char *nome;
        const char *perde;          // the operation whose answer is lost
        int naVez;                  // its call that loses it
        bool silencia;              // the printer answers nothing afterwards, until the retry
        const char *recusa;         // an operation the printer refuses
        QString antes;              // what the database does meanwhile (undone before the retry)
        const char *primeiraFalha;  // a text of the first attempt's message; empty: it printed
        int aberturas;              // coupons opened in all
    } casos[] = {
        {"after opening", "AbreCupom", 1, false, "", {}, "não responde", 2},
        {"after an item", "VendeItem", 2, false, "", {}, "não responde", 2},
        {"after the payment", "EfetuaPagamento", 1, false, "", {}, "não responde", 2},
        {"after closing", "FechaCupom", 1, false, "", {}, "", 1},
        // Read before opening, once open and once closed.
        {"the number read after closing", "NumCupom", 3, false, "", {}, "", 1},
        {"while the open coupon is cancelled after a refused item", "CancelaCupom", 1, false, "VendeItem", {},
         "VendeItem falhou", 2},
        {"after closing, the printer then silent", "FechaCupom", 1, true, "", {}, "Não se sabe se o cupom foi emitido",
         1},
        {"the record failing after closing", "", 1, false, "", falhaRegistro, "foi emitido, mas não foi registrado", 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("update nfecf set nfecfcupom = null, nfecfnumserie = null, nfecfalthorario = null");
        novaImpressora();
        impressora().PerdeResposta = QString::fromLatin1(c.perde);
        impressora().PerdeNaVez = c.naVez;
        impressora().SilenciaAposPerda = c.silencia;
        if (*c.recusa)
            impressora().Falhas << QString::fromLatin1(c.recusa);
        if (!c.antes.isEmpty())
            tdb.exec(c.antes);
        const QString primeira = imprimeNota(nota801());
        if (*c.primeiraFalha) {
            EXPECT_TRUE(primeira.contains(QString::fromUtf8(c.primeiraFalha)) && primeira.contains("Nota 5001"))
                << primeira.toStdString();
            EXPECT_EQ(cupomDe(801), "-");
        } else {
            EXPECT_EQ(primeira, "");
        }
        impressora().Religa();
        if (!c.antes.isEmpty())
            tdb.exec("drop trigger falha_nfecf on nfecf; drop function falha_nfecf()");
        // The cashier prints the invoice again.
        EXPECT_EQ(imprimeNota(nota801()), "");
        const auto validos = impressora().CuponsValidos();
        ASSERT_EQ(validos.size(), 1);
        EXPECT_EQ(validos[0].total, dec("28.5"));
        EXPECT_EQ(cupomDe(801), QString::number(validos[0].coo));
        EXPECT_EQ(aberturas(), c.aberturas);
        EXPECT_EQ(impressora().estado, estLivre);
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(CuponsNaImpressora, TheCouponComesToTheInvoicesTotalOrTheInvoiceIsRefusedBeforeItOpens)
{
    // Each case an invoice of its own like 5001 (28,50 in three items),
    // changed as the case says ("%1" its code).
    const struct Caso {
        const char *nome;
        const char *nota;
        bool trunca;
        const char *total;
        const char *recusa;  // the refusal; empty: printed
    } casos[] = {
        {"a discount on an item", "update nfi set nfivldesc = 3.5 where nfinfcod = %1 and nfiseq = 1", false, "25", ""},
        {"freight and IPI above the items", "", false, "31",
         "Nota 5012 (código 812): o cupom somaria 28,50 e a nota vale 31,00 (diferença de 2,50). O cupom não foi "
         "impresso."},
        {"a truncating printer",
         "delete from nfi where nfinfcod = %1 and nfiseq > 1; update nfi set nfiqtde = 0.333, nfivlunit = 2.99, "
         "nfivl = 1 where nfinfcod = %1",
         true, "1", ""},
        {"an item without a stock row", "delete from est where estprocod = 3 and estempparcod = 10", false, "28.5", ""},
        {"an item without value", "update nfi set nfivl = 0 where nfinfcod = %1 and nfiseq = 3", false, "25.5",
         "Nota 5015 (código 815): o item 3 - SAL não tem valor para o cupom."},
    };
    int codigo = 810;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ++codigo;
        nota(codigo, codigo + 4200, "'529.982.247-25'", "'JOSE'", "2026-03-09 10:00",
             {{1, 101, "2", "10", "18", "000"}, {2, 201, "1", "5.5", "0", "060"}, {3, 301, "3", "1", "0", "040"}});
        if (*c.nota)
            tdb.exec(QString::fromLatin1(c.nota).replace(QStringLiteral("%1"), QString::number(codigo)));
        tdb.exec(QStringLiteral("update nf set nfvl = %1 where nfcod = %2")
                     .arg(QString::fromLatin1(c.total))
                     .arg(codigo));
        // The same printer for every case: its numbers go on.
        const int ultimo = impressora().coo;
        novaImpressora();
        impressora().coo = ultimo;
        impressora().trunca = c.trunca;
        kv::NotaCupom n = nota801(c.total);
        n.nfcod = codigo;
        n.nfnum = QString::number(codigo + 4200);
        const QString mensagem = imprimeNota(n);
        const auto validos = impressora().CuponsValidos();
        if (*c.recusa) {
            EXPECT_EQ(mensagem, QString::fromUtf8(c.recusa));
            EXPECT_EQ(aberturas(), 0);
            EXPECT_TRUE(validos.isEmpty());
            EXPECT_EQ(cupomDe(codigo), "-");
        } else {
            EXPECT_EQ(mensagem, "");
            ASSERT_EQ(validos.size(), 1);
            // The printer's own subtotal, by its own rule, is the invoice's.
            EXPECT_EQ(impressora().SubtotalCupom(), dec(c.total));
            EXPECT_EQ(validos[0].total, dec(c.total));
            EXPECT_EQ(cupomDe(codigo), QString::number(validos[0].coo));
        }
        EXPECT_EQ(impressora().estado, estLivre);
    }
}

TEST_F(CuponsNaImpressora, AnEmptyOrUnknownPaymentDescriptionIsRefusedBeforeTheCouponOpens)
{
    kv::NotaCupom n = nota801();
    n.tcdes = QStringLiteral("   ");
    const QString vazia = imprimeNota(n);
    EXPECT_TRUE(vazia.contains(QStringLiteral("O tipo de cobrança não tem descrição"))) << vazia.toStdString();
    // A printer that does not keep what is programmed.
    class SemProgramacao : public kv::test::ImpressoraSimulada
    {
    public:
        using ImpressoraSimulada::ImpressoraSimulada;
        void ProgramaFormaPagamento(QString &descricao, bool vinculado, const QString &posicao) override
        {
            DriverGravador::ProgramaFormaPagamento(descricao, vinculado, posicao);
        }
    };
    kv::RegistraDriverECF(kModelo, [](TRURoComponent *d) { return std::make_unique<SemProgramacao>(d); });
    novaImpressora();
    n.tcdes = QStringLiteral("VALE ALIMENTACAO");
    const QString desconhecida = imprimeNota(n);
    EXPECT_TRUE(desconhecida.contains(QStringLiteral("A impressora não tem a forma de pagamento \"VALE ALIMENTACA\"")))
        << desconhecida.toStdString();
    EXPECT_EQ(aberturas(), 0);
    EXPECT_EQ(cupomDe(801), "-");
    // The lookup itself finds nothing for nothing, never the first form.
    EXPECT_EQ(ecf->AchaFPGDescricao(QString()), nullptr);
    EXPECT_EQ(ecf->AchaFPGDescricao(QStringLiteral("  ")), nullptr);
    EXPECT_NE(ecf->AchaFPGDescricao(QStringLiteral("DIN")), nullptr);
}

// The printer's number as it answers it.
QString numeroECF(int coo)
{
    return QStringLiteral("%1").arg(coo, 6, 10, QLatin1Char('0'));
}

// The closing's answer lost, the printer then silent; back again, a
// reading comes before the invoice is printed again: at the printer itself
// (its last document is then the reading, not the coupon), or through the
// program, which settles the printer first. On a printer with and without
// a count of cancelled coupons, and with a Z and a restart: one coupon of
// the sale stands, recorded once, the cashier asked about it (by its
// number) only where the printer cannot tell.
TEST_F(CuponsNaImpressora, ALostClosingAnswerThenAReadingLeavesOneCouponRecordedOnce)
{
    enum Leitura { X, Z, ZReinicio };
    const struct Caso {
        const char *nome;
        bool semCFC, desdeReducao;
        Leitura leitura;
        bool peloPrograma;  // through ExecutaLeituraECF, else at the printer
        bool pergunta;      // the cashier asked about the coupon
    } casos[] = {
        {"a count, X at the printer", false, false, X, false, false},
        {"a count, Z at the printer", false, false, Z, false, true},
        {"a count since the Z, Z at the printer and a restart", false, true, ZReinicio, false, true},
        {"no count, X at the printer", true, false, X, false, true},
        {"no count, Z at the printer and a restart", true, false, ZReinicio, false, true},
        {"a count since the Z, Z through the program", false, true, Z, true, false},
        {"no count, X through the program", true, false, X, true, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("update nfecf set nfecfcupom = null, nfecfnumserie = null, nfecfalthorario = null;"
                 "delete from nfecfcurso");
        novaImpressora();
        impressora().SemContadorCancelados = c.semCFC;
        impressora().CanceladosDesdeReducao = c.desdeReducao;
        impressora().PerdeResposta = QStringLiteral("FechaCupom");
        impressora().SilenciaAposPerda = true;
        EXPECT_TRUE(imprimeNota(nota801()).contains(QStringLiteral("Não se sabe se o cupom")));
        ASSERT_EQ(impressora().CuponsValidos().size(), 1);
        const int emitido = impressora().CuponsValidos()[0].coo;
        impressora().Religa();

        kv::ModalScript script;
        script.call([](QDialog &d) { d.done(mrYes); });
        const auto leitura = [&] {
            if (c.leitura == X)
                ecf->LeituraX();
            else
                ecf->ReducaoZ();
        };
        if (c.peloPrograma)
            kv::ExecutaLeituraECF(*ecf, leitura);
        else
            leitura();
        ASSERT_EQ(impressora().coo, emitido + 1);
        if (c.leitura == ZReinicio)
            reinicia();
        EXPECT_EQ(imprimeNota(nota801()), "");
        EXPECT_EQ(impressora().CuponsValidos().size(), 1);
        EXPECT_EQ(cupomDe(801), QString::number(emitido));
        EXPECT_EQ(impressora().Chamadas.filter(QStringLiteral("AbreCupom")).size(), c.leitura == ZReinicio ? 0 : 1);
        EXPECT_EQ(valor("select count(*) from nfecfcurso"), "0");
        if (c.pergunta) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_TRUE(script.shown()[0].text.contains(
                QStringLiteral("O cupom %1 da Nota 5001 (código 801) foi emitido (impresso e fechado)").arg(numeroECF(emitido))))
                << script.shown()[0].text.toStdString();
        } else {
            EXPECT_TRUE(script.shown().empty());
        }
    }
}

// From the coupon's opening on the database refuses every write: the mark
// of the payment cannot be written, so the payment is never sent and the
// open coupon is cancelled, the cashier told why. Started again with the
// database back, the row left behind is settled by the printer (or the
// cashier, on a printer that counts no cancellations) and one coupon of
// the sale is printed and recorded.
TEST_F(CuponsNaImpressora, WritesRefusedFromTheCouponsOpeningStopItBeforeThePayment)
{
    for (const bool semCFC : {false, true}) {
        SCOPED_TRACE(semCFC ? "without a count of cancelled coupons" : "with a count of cancelled coupons");
        tdb.exec("update nfecf set nfecfcupom = null, nfecfnumserie = null, nfecfalthorario = null;"
                 "delete from nfecfcurso");
        novaImpressora();
        impressora().SemContadorCancelados = semCFC;
        tdb.exec("create function recusa_escrita() returns trigger language plpgsql as $$ begin raise exception "
                 "'conexao perdida'; end $$;"
                 "create trigger recusa_curso before update or delete on nfecfcurso for each row execute function "
                 "recusa_escrita();"
                 "create trigger recusa_nfecf before update on nfecf for each row execute function recusa_escrita()");
        const QString primeira = imprimeNota(nota801());
        for (const char *trecho : {"Nota 5001", "o pagamento não foi enviado", "conexao perdida", "O cupom foi cancelado",
                                   "não pôde ser apagado"})
            EXPECT_TRUE(primeira.contains(QString::fromUtf8(trecho))) << trecho << "\n" << primeira.toStdString();
        EXPECT_TRUE(impressora().Chamadas.filter(QStringLiteral("EfetuaPagamento")).isEmpty());
        EXPECT_TRUE(impressora().CuponsValidos().isEmpty());
        EXPECT_EQ(impressora().estado, estLivre);
        EXPECT_EQ(valor("select nfecfcursoetapa from nfecfcurso where nfecfcursonfcod = 801"), "A");
        tdb.exec("drop trigger recusa_curso on nfecfcurso; drop trigger recusa_nfecf on nfecf; "
                 "drop function recusa_escrita()");

        reinicia();
        kv::ModalScript script;
        script.call([](QDialog &d) { d.done(mrNo); });
        EXPECT_EQ(imprimeNota(nota801()), "");
        const auto validos = impressora().CuponsValidos();
        ASSERT_EQ(validos.size(), 1);
        EXPECT_EQ(cupomDe(801), QString::number(validos[0].coo));
        EXPECT_EQ(aberturas(), 1);
        EXPECT_EQ(valor("select count(*) from nfecfcurso"), "0");
        if (semCFC) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("O cupom 001001 da Nota 5001 (código 801) foi emitido")))
                << script.shown()[0].text.toStdString();
        } else {
            EXPECT_TRUE(script.shown().empty());
        }
    }
}

// The last coupon's cancellation on the printer that keeps its documents:
// coupon 1234 of the invoice stands in it.
struct CancelamentoNaImpressora : CancelamentoUltimoCupom {
    CancelamentoNaImpressora() { impressoraQueConta(true, false); }
    // The printer of the form: one that counts its cancelled coupons (or
    // not), and counts them only since its last reduction Z (or always).
    void impressoraQueConta(bool cancelados, bool desdeReducao)
    {
        for (int modelo : {int(ecfDaruma), int(ecfBematech)})
            kv::RegistraDriverECF(modelo, [=](TRURoComponent *d) {
                auto i = std::make_unique<kv::test::ImpressoraSimulada>(d);
                i->coo = 1234;
                i->documentos.push_back({1234, true, true, false, dec("90")});
                i->SemContadorCancelados = !cancelados;
                i->CanceladosDesdeReducao = desdeReducao;
                return i;
            });
    }
    kv::test::ImpressoraSimulada &impressora() const
    {
        return static_cast<kv::test::ImpressoraSimulada &>(tela->RURoECF1->Driver());
    }
    // The program started again: a new form, the same printer with what it
    // printed and counted, answering again.
    void reinicia()
    {
        const MemoriaImpressora m = MemoriaImpressora::de(impressora());
        for (int modelo : {int(ecfDaruma), int(ecfBematech)})
            kv::RegistraDriverECF(modelo, [m](TRURoComponent *d) {
                auto i = std::make_unique<kv::test::ImpressoraSimulada>(d);
                m.em(*i);
                return i;
            });
        delete tela.data();
        abre();
    }
    // Another user (Beto) has the sale's order open on his screen.
    void outroUsuarioComOPedido()
    {
        tdb.exec("insert into par (parcod, pardes) values (120, 'BETO BALCAO') on conflict (parcod) do nothing;"
                 "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 120);"
                 "update pv set pvusuparcodalterando = 120 where pvcod = 700");
    }
    void outroUsuarioSai() { tdb.exec("delete from usuonline where usuonlineusuparcod = 120"); }
    // The sale received at the cash desk: each instalment's document
    // written off in cash into register 1 on 09/03/2026, with its movement.
    void recebidaNoCaixa()
    {
        tdb.exec(QStringLiteral(
                     "insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta) values (10, 1, 'CAIXA LOJA', 'CAIXA', "
                     "'A') on conflict do nothing;"
                     "insert into cxmv (cxmvempparcod, cxmvcod, cxmvnumdoc, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, "
                     "cxmvv, cxmvdoccod) select 10, 900 + doccod, docnum, 'B', 'C', 1, '2026-03-09 10:30', docv, "
                     "doccod from doc where doccod in (select cdedoccod from cde join cpr on cprcod = cdecprpgcprcod "
                     "and cprempparcod = cdecprpgcprempparcod where cprnfcod = %1);"
                     "update doc set docsta = 'BA', docdbai = '2026-03-09 10:30', docdpag = '2026-03-09 10:30' where "
                     "doccod in (select cdedoccod from cde join cpr on cprcod = cdecprpgcprcod and cprempparcod = "
                     "cdecprpgcprempparcod where cprnfcod = %1)")
                     .arg(nf));
    }
    // What the register's statement counts, and the documents' statuses.
    QString caixa() const
    {
        return valor(QStringLiteral("select round(coalesce(sum(cxmv_vlnat), 0), 2) || ' | ' || (select "
                                    "string_agg(docsta, ',' order by doccod) from doc where doccod in (select cdedoccod "
                                    "from cde join cpr on cprcod = cdecprpgcprcod and cprempparcod = "
                                    "cdecprpgcprempparcod where cprnfcod = %1)) from sd.vw_cxmv where cxmv_cx_cod = 1")
                         .arg(nf));
    }
};

TEST_F(CancelamentoNaImpressora, AnInvoiceRefusedAfterThePrinterCancelledIsFinishedByTheRetryNotCancelledAgain)
{
    abre();
    mostraAba();
    const QString antes = estado();
    // Beto opens the order between the checks and the printer's
    // cancellation.
    QString falha;
    try {
        kv::CancelaUltimoCupomNota(*tela->RURoECF1, nf, QStringLiteral("001234"), [this] { outroUsuarioComOPedido(); });
    } catch (const std::exception &e) {
        falha = MensagemDeECF(e);
    }
    EXPECT_TRUE(falha.startsWith(QStringLiteral("O cupom 001234 foi cancelado na impressora, mas a nota não foi "
                                                "cancelada:\n"))
                && falha.contains(QStringLiteral("ficou pendente")))
        << falha.toStdString();
    EXPECT_EQ(impressora().cfc, 1);
    EXPECT_EQ(estado(), antes);

    // The tab shows the coupon whose cancellation is pending (the printer's
    // last document is now the cancellation) and says why it stays.
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        mostraAba();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(kv::test::textoMensagem(script.shown()[0]).contains(QStringLiteral("ficou pendente")));
    }
    EXPECT_EQ(tela->EditCancNFCod->Text(), QString::number(nf));
    EXPECT_EQ(tela->EditCancECFNum->Text(), "001234");
    const QStringList retido = cancela();
    ASSERT_EQ(retido.size(), 2);
    EXPECT_TRUE(retido[1].contains(QStringLiteral("mas a nota não foi cancelada"))) << retido[1].toStdString();

    outroUsuarioSai();
    EXPECT_EQ(cancela().value(1), QStringLiteral("Cupom 001234 cancelado; nota %1 (código %2) cancelada.")
                                      .arg(valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nf)))
                                      .arg(nf));
    EXPECT_EQ(estado(), "EX | EX");
    EXPECT_EQ(impressora().Chamadas.filter(QStringLiteral("CancelaCupom")).size(), 1);
    EXPECT_EQ(impressora().cfc, 1);
    EXPECT_EQ(emCurso(), "0");
    EXPECT_EQ(tela->EditCancNFCod->Text(), "");
}

TEST_F(CancelamentoNaImpressora, ALostAnswerThenASilentPrinterThenARestartCancelTheInvoiceOnce)
{
    const QString vendida = desfeito();
    abre();
    mostraAba();
    impressora().PerdeResposta = QStringLiteral("CancelaCupom");
    impressora().SilenciaAposPerda = true;
    QStringList mensagens = cancela();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[1].contains(QStringLiteral("ficou pendente"))) << mensagens[1].toStdString();
    // Pressed again with the printer still silent: asked, never told to
    // cancel a second time.
    mensagens = cancela();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[1].contains(QStringLiteral("Não se sabe se a impressora cancelou o cupom 001234")))
        << mensagens[1].toStdString();
    EXPECT_EQ(impressora().cfc, 1);
    EXPECT_EQ(impressora().Chamadas.filter(QStringLiteral("CancelaCupom")).size(), 1);
    EXPECT_EQ(desfeito(), vendida);

    // Started again with the printer answering: the invoice goes at once.
    reinicia();
    EXPECT_EQ(estado(), "EX | EX");
    const QString cancelada = desfeito();
    EXPECT_TRUE(cancelada.startsWith(QStringLiteral("X,X | 1 | "))) << cancelada.toStdString();
    EXPECT_NE(cancelada, vendida);
    EXPECT_EQ(emCurso(), "0");
    // The tab and the button afterwards undo nothing a second time.
    mostraAba();
    EXPECT_EQ(tela->EditCancNFCod->Text(), "");
    EXPECT_EQ(cancela().size(), 2u);
    EXPECT_EQ(desfeito(), cancelada);
    EXPECT_EQ(impressora().cfc, 1);
}

TEST_F(CancelamentoNaImpressora, APendingCancellationFinishedWhileAnotherWorkstationCancelsTheInvoiceCancelsItOnce)
{
    abre();
    mostraAba();
    const QString vendida = desfeito();
    // The printer cancelled coupon 1234; the invoice was left for later.
    tdb.exec(QStringLiteral("insert into nfecfcurso (nfecfcursonfcod, nfecfcursotipo, nfecfcursoserie, "
                            "nfecfcursocooantes, nfecfcursocfcantes, nfecfcursocupom, nfecfcursoetapa) values (%1, "
                            "'X', '%2', '001234', '0000', '001234', 'F')")
                 .arg(nf)
                 .arg(tela->RURoECF1->NumSerie()));
    // Workstation B cancels the invoice itself; this one waits for its row
    // and then finds it cancelled.
    QStringList pendentes;
    kv::test::DuasEstacoes(
        tdb, db, [&] { EXPECT_TRUE(TGerenteCancelamentoECF(nf, QStringLiteral("B"), true).Executar()); },
        [&] { pendentes = kv::ConcluiCancelamentosEmCurso(*tela->RURoECF1); });
    EXPECT_TRUE(pendentes.isEmpty()) << pendentes.join(u'\n').toStdString();
    EXPECT_EQ(estado(), "EX | EX");
    const QString cancelada = desfeito();
    EXPECT_TRUE(cancelada.startsWith(QStringLiteral("X,X | 1 | "))) << cancelada.toStdString();
    EXPECT_NE(cancelada, vendida);
    EXPECT_EQ(emCurso(), "0");
    EXPECT_FALSE(db.InTransaction());
}

// The sale received at the cash desk: whatever would refuse the invoice's
// cancellation refuses before the printer is touched, the coupon standing;
// once nothing does, coupon, invoice and the cash the desk took go together.
TEST_F(CancelamentoNaImpressora, WhatWouldRefuseTheInvoiceRefusesBeforeThePrinterAndThenTheCashGoesBackOnce)
{
    recebidaNoCaixa();
    ASSERT_EQ(caixa(), "90.00 | BA,BA");
    abre();
    mostraAba();
    const QString antes = estado();
    const struct Caso {
        const char *nome;
        std::function<void()> prepara, desfaz;
        QStringList textos;
        QString ausente;  // a text the message must not hold
    } casos[] = {
        {"another user holds the sale's order", [this] { outroUsuarioComOPedido(); }, [this] { outroUsuarioSai(); },
         {QStringLiteral("Exclusão Rejeitada")},
         {}},
        {"the register closed on the sale's day",
         [this] { tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 1, '2026-03-09')"); },
         [this] { tdb.exec("delete from cxf"); },
         {QStringLiteral("caixa deste movimento já está fechado"),
          QStringLiteral("Resolva isso primeiro no financeiro")},
         {}},
        // Not a refusal: a write the database could not make. The cashier
        // is told that nothing changed and to try again, not sent to finance.
        {"the database failing while the cash goes back",
         [this] {
             tdb.exec("create function falha_cxmv() returns trigger language plpgsql as $$ begin raise exception "
                      "'disco cheio' using errcode = '53100'; end $$; create trigger falha_cxmv before update on cxmv "
                      "for each row execute function falha_cxmv()");
         },
         [this] { tdb.exec("drop trigger falha_cxmv on cxmv; drop function falha_cxmv()"); },
         {QStringLiteral("disco cheio"),
          QStringLiteral("O cancelamento falhou ao estornar o recebimento da venda, e nada foi alterado"),
          QStringLiteral("Tente cancelar de novo")},
         QStringLiteral("financeiro")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        const QStringList mensagens = cancela();
        ASSERT_EQ(mensagens.size(), 2);
        EXPECT_TRUE(mensagens[1].startsWith(QStringLiteral("Erro ao cancelar cupom.\n"))) << mensagens[1].toStdString();
        for (const QString &t : c.textos)
            EXPECT_TRUE(mensagens[1].contains(t)) << mensagens[1].toStdString();
        if (!c.ausente.isEmpty()) {
            EXPECT_FALSE(mensagens[1].contains(c.ausente)) << mensagens[1].toStdString();
        }
        EXPECT_TRUE(impressora().Chamadas.filter(QStringLiteral("CancelaCupom")).isEmpty());
        EXPECT_EQ(impressora().CuponsValidos().size(), 1);
        EXPECT_EQ(estado(), antes);
        EXPECT_EQ(caixa(), "90.00 | BA,BA");
        EXPECT_EQ(emCurso(), "0");
        EXPECT_FALSE(db.InTransaction());
        c.desfaz();
    }

    EXPECT_EQ(cancela().size(), 2u);
    EXPECT_EQ(estado(), "EX | EX");
    EXPECT_TRUE(impressora().CuponsValidos().isEmpty());
    EXPECT_EQ(caixa(), "0.00 | EX,EX");
    EXPECT_EQ(valor("select string_agg(cxmvsta, ',') from cxmv where cxmvcxcod = 1"), "X,X");
    EXPECT_TRUE(desfeito().startsWith(QStringLiteral("X,X | 1 | ")));
}

TEST_F(CancelamentoNaImpressora, APrinterThatCancelledButLostItsAnswerHasTheInvoiceCancelledToo)
{
    abre();
    mostraAba();
    ASSERT_EQ(tela->EditCancNFCod->Text(), QString::number(nf));
    impressora().PerdeResposta = QStringLiteral("CancelaCupom");
    EXPECT_EQ(cancela().size(), 2u);
    EXPECT_EQ(estado(), "EX | EX");
    EXPECT_TRUE(impressora().CuponsValidos().isEmpty());
    EXPECT_EQ(impressora().cfc, 1);
    EXPECT_EQ(tela->EditCancNFCod->Text(), "");
}

// The cancel command lost on its way (or its answer lost), the printer
// then silent; back again, a reading at the printer moves its number and a
// Z restarts a count kept since the last one. The tab finishes the pending
// cancellation by the count where it can tell, else by the cashier's word
// on the coupon: the invoice is cancelled only when the coupon is.
TEST_F(CancelamentoNaImpressora, APendingCancellationAfterAReadingIsFinishedOnlyWhenItsCouponIs)
{
    enum Leitura { X, Z };
    const struct Caso {
        const char *nome;
        bool cancelados, desdeReducao;
        bool chegou;  // the printer did the cancellation (its answer lost)
        Leitura leitura;
        int resposta;  // the cashier's answer; 0: not asked
        const char *estado;
    } casos[] = {
        {"a count, X", true, false, false, X, 0, "FT | FT"},
        {"a count since the Z, Z", true, true, false, Z, mrNo, "FT | FT"},
        {"no count, X", false, false, false, X, mrNo, "FT | FT"},
        {"no count, Z", false, false, false, Z, mrNo, "FT | FT"},
        {"a count since the Z, done, then Z", true, true, true, Z, mrYes, "EX | EX"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        impressoraQueConta(c.cancelados, c.desdeReducao);
        abre();
        mostraAba();
        const QString vendida = desfeito(), antes = estado();
        if (c.chegou) {
            impressora().PerdeResposta = QStringLiteral("CancelaCupom");
            impressora().SilenciaAposPerda = true;
        } else {
            impressora().SilenciaAntes = QStringLiteral("CancelaCupom");
        }
        const QStringList mensagens = cancela();
        ASSERT_EQ(mensagens.size(), 2);
        EXPECT_TRUE(mensagens[1].contains(QStringLiteral("ficou pendente"))) << mensagens[1].toStdString();
        EXPECT_EQ(impressora().CuponsValidos().size(), c.chegou ? 0 : 1);
        impressora().Religa();
        if (c.leitura == X)
            tela->RURoECF1->LeituraX();
        else
            tela->RURoECF1->ReducaoZ();

        kv::ModalScript script;
        script.call([&](QDialog &d) { d.done(c.resposta); });
        mostraAba();
        if (c.resposta) {
            ASSERT_EQ(script.shown().size(), 1u);
            const QString pergunta = script.shown()[0].text;
            EXPECT_TRUE(pergunta.contains(QStringLiteral("O cupom 001234 da Nota")) &&
                        pergunta.contains(QStringLiteral("foi cancelado pela impressora?")))
                << pergunta.toStdString();
        } else {
            EXPECT_TRUE(script.shown().empty());
        }
        EXPECT_EQ(estado(), QString::fromLatin1(c.estado));
        if (estado() == antes) {
            EXPECT_EQ(desfeito(), vendida);
        }
        EXPECT_EQ(emCurso(), "0");
        EXPECT_EQ(impressora().Chamadas.filter(QStringLiteral("CancelaCupom")).size(), c.chegou ? 1 : 0);
        EXPECT_FALSE(db.InTransaction());
        delete tela.data();
    }
}

// A reading on a printer with a cancellation pending is refused, naming
// the coupon, until the cancellation is finished: here the printer counts
// no cancelled coupons, the cashier first leaves the question unanswered,
// then says the coupon stands, and only then does the Z run.
TEST_F(CancelamentoNaImpressora, AReadingIsRefusedWhileACancellationIsPending)
{
    impressoraQueConta(false, false);
    abre();
    mostraAba();
    impressora().SilenciaAntes = QStringLiteral("CancelaCupom");
    ASSERT_EQ(cancela().size(), 2u);
    impressora().Religa();
    // The buttons' errors reach the application's handler.
    QStringList erros;
    Application().OnException = [&](TObject *, const std::exception &e) { erros << MensagemDeECF(e); };
    {
        kv::ModalScript script;
        script.result(mrCancel);
        tela->bbLeituraX->click();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("A leitura não foi feita: o cancelamento do cupom 001234 da Nota")))
        << erros[0].toStdString();
    EXPECT_TRUE(impressora().Chamadas.filter(QStringLiteral("LeituraX")).isEmpty());
    EXPECT_EQ(emCurso(), "1");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).result(mrNo);
        tela->bbReducaoZ->click();
        EXPECT_EQ(script.shown().size(), 2u);
    }
    Application().OnException = nullptr;
    EXPECT_EQ(erros.size(), 1);
    EXPECT_EQ(impressora().Chamadas.filter(QStringLiteral("ReducaoZ")).size(), 1);
    EXPECT_EQ(emCurso(), "0");
    EXPECT_EQ(estado(), "FT | FT");
    EXPECT_EQ(impressora().CuponsValidos().size(), 1);
}

TEST_F(CancelamentoNaImpressora, ACouponPrintedOrOpenedSinceTheTabWasShownIsNotCancelledInItsPlace)
{
    abre();
    mostraAba();
    ASSERT_EQ(tela->EditCancECFNum->Text(), "001234");
    // Another sale's coupon came out after the tab was shown.
    impressora().coo = 1235;
    impressora().documentos.push_back({1235, true, true, false, dec("7")});
    QStringList mensagens = cancela();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[1], "Erro ao cancelar cupom.\nO último cupom da impressora agora é o 001235, não o 001234 "
                            "mostrado.\nNão é possível realizar o cancelamento");
    // And a coupon open now would be the one cancelled.
    impressora().coo = 1234;
    impressora().documentos.removeLast();
    impressora().estado = estVenda;
    mensagens = cancela();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[1], "Erro ao cancelar cupom.\nHá um cupom aberto na impressora.\nNão é possível realizar o "
                            "cancelamento");
    EXPECT_EQ(impressora().Chamadas.filter(QStringLiteral("CancelaCupom")).size(), 0);
    EXPECT_EQ(impressora().CuponsValidos().size(), 1);
    EXPECT_EQ(estado().section(u'|', 0, 0).trimmed(), "FT");
}

} // namespace
