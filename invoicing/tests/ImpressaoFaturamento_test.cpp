// The invoicing print screens, headless on the database with recording
// doubles for what prints: the print and reprint screen (its two modes, the
// key filter of the list edits, the refusals, the lists chosen from, the
// printer by layout and the conditions handed to the dispatcher), the draft
// print, the delivery-list print and the daily invoicing report (the
// loadings of the period handed to the company's delivery-list layout).

#include "invoicing/screens/TFormImprNF.h"
#include "invoicing/screens/TFormImprRascNF.h"
#include "invoicing/screens/TFormImprRom.h"
#include "invoicing/screens/TFormRelFatDia.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/TFormL.h"
#include "invoicing/RegistroFaturamento.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Company 10's outgoing invoices of operation 211 (layout 41): numbers 3, 5,
// 6, 15 and 30 on loading 5 (invoiced), 40 on loading 6 (invoiced and
// settled) and 50, printed, on loading 5; loading 7 is invoiced on
// 2024-05-03 and loading 8 not invoiced. Operation 217 prints with layout 3.
const char *const kNotasImpressao = R"(
insert into lay (laycod, laydes) values (3, 'FORMULARIO 3') on conflict do nothing;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id) values
  (217, 'VENDA FORMULARIO', 'S', 'VE', 'NF', 'GC', 'A', 1, 7);
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 3, 10, 'G');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 217, 3);
insert into car (carcod, carempparcod, carnum, carsta) values (5, 10, 1, 'FT'), (6, 10, 2, 'EF'), (7, 10, 3, 'FT'),
  (8, 10, 4, 'MT');
insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values
  (5, 10, 'FT', '2024-05-02 18:00'), (6, 10, 'FT', '2024-05-02 17:00'), (6, 10, 'EF', '2024-05-02 19:00'),
  (7, 10, 'FT', '2024-05-03 08:00');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfpvcarcod, nfdlan) values
  (1, 10, 50, 3, '1', 'FT', 211, 5, '2024-05-02'), (2, 10, 50, 5, '1', 'FT', 211, 5, '2024-05-02'),
  (3, 10, 50, 6, '1', 'FT', 211, 5, '2024-05-02'), (4, 10, 50, 15, '1', 'FT', 211, 5, '2024-05-02'),
  (5, 10, 51, 30, '1', 'FT', 211, 5, '2024-05-02'), (6, 10, 50, 40, '1', 'FT', 211, 6, '2024-05-02'),
  (7, 10, 50, 50, '1', 'FT', 211, 5, '2024-05-02');
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi) values
  (10, 50, 50, '1', 'IM', '2024-05-02 19:00');
)";

// For the fixture's whole life each print hook is replaced with a recorder. chamadas receives one
// '|'-joined line per invoice print call, perguntas each printer-choice message, and impressoes
// each report or delivery-list print.
struct TelasImpressao : ::testing::Test, kv::test::BancoFaturamento {
    QStringList chamadas;
    QStringList perguntas;
    // The answer the printer choice returns. Clearing it makes the choice come back as not chosen.
    QString porta = QStringLiteral("LPT1");
    QStringList impressoes;

    // Seeds kNotasImpressao on top of the base invoicing data before the hooks are installed.
    TelasImpressao() : kv::test::BancoFaturamento(QString::fromLatin1(kNotasImpressao))
    {
        kv::ImprimeNotaFiscalHook = [this](const QString &empresa, const QString &nota, const QString &item,
                                           const QString &numero, const QString &serie, QChar natureza,
                                           const QString &impressora, const QString &motivo, const QString &impressas,
                                           const QString &status, bool flagLayout, bool flagRascunho) {
            // The fields are joined in parameter order with the flags as 0 or 1. After a split,
            // the tests index them: 0 empresa, 1 nota, 2 item, 3 numero, 4 serie, 5 natureza, 6
            // impressora, 7 motivo, 8 impressas, 9 status, 10 layout flag and 11 draft flag.
            chamadas << QStringList{empresa,   nota,   item,   numero, serie, QString(natureza), impressora, motivo,
                                    impressas, status, QString::number(flagLayout), QString::number(flagRascunho)}
                            .join(u'|');
        };
        kv::MostraEscolhaImpressora = [this](const QString &mensagem) {
            perguntas << mensagem;
            kv::EscolhaImpressora e;
            e.escolhida = !porta.isEmpty();
            e.porta = porta;
            return e;
        };
        kv::MostraGerenciadorImpressao = [this](const QString &relatorio, const QString &parametros) {
            impressoes << relatorio + u'|' + parametros;
        };
        // Builds one recorder per delivery-list layout that writes "layout
        // n|filter|printer|summary flag", so the daily report test can see which layout was
        // chosen.
        const auto romaneio = [this](int layout) {
            return [this, layout](const QString &filtro, const QString &p, bool resumo) {
                impressoes << QStringLiteral("layout %1|%2|%3|%4").arg(layout).arg(filtro, p, QString::number(resumo));
            };
        };
        kv::ImprimeRomaneioLayout1Hook = romaneio(1);
        kv::ImprimeRomaneioLayout2Hook = romaneio(2);
    }
    // Deletes the screens held in the global pointers and sets every hook back to null, so no
    // later test calls a recorder that captured this destroyed fixture. The screen registry is
    // cleared last.
    ~TelasImpressao() override
    {
        delete FormImprNF;
        delete FormImprRascNF;
        delete FormImprRom;
        delete FormRelFatDia;
        kv::ImprimeNotaFiscalHook = nullptr;
        kv::MostraEscolhaImpressora = nullptr;
        kv::MostraGerenciadorImpressao = nullptr;
        kv::ImprimeRomaneioLayout1Hook = nullptr;
        kv::ImprimeRomaneioLayout2Hook = nullptr;
        kv::LimpaRegistroTelas();
    }
    // Creates the screen in the global FormImprNF, which the destructor deletes, and sets its
    // mode, 'I' or 'R', before showing it.
    TFormImprNF *abreImprNF(QChar modo)
    {
        FormImprNF = new TFormImprNF();
        FormImprNF->Modo = modo;
        kv::test::showActive(FormImprNF);
        return FormImprNF;
    }
    // The numbers of company 10's invoices a condition selects.
    QString selecionadas(const QString &condicao) const
    {
        // Turns a condition built by the screen into a sorted, comma-separated list of the invoice
        // numbers it selects, so it can be compared as text.
        return valor(QStringLiteral("select string_agg(nfnum::text, ',' order by nfnum) from nf where ") + condicao);
    }
    // Prints, answering every message box with OK; the texts shown.
    static QStringList imprime(TFormImprNF *f)
    {
        // Answers every message box with OK. section(u'\n', 1) drops the first line of each text,
        // so only the message body is compared.
        kv::ModalScript script;
        script.press("&OK");
        f->tbImprimirClick(nullptr);
        QStringList textos;
        for (const auto &d : script.shown())
            textos << d.text.section(u'\n', 1);
        return textos;
    }
};

TEST_F(TelasImpressao, TheMenuModesGiveTheirTexts)
{
    kv::RegistraTelasFaturamento();
    const struct {
        const char *modo, *caption, *titulo, *botao, *dica;
        bool motivo, todas;
    } modos[] = {
        {"I", "Imprimir Notas Fiscais de Venda", "IMPRIMIR NOTAS FISCAIS", "&Imprimir", "Imprimir Notas Fiscais", false,
         true},
        {"R", "ReImprimir Notas Fiscais de Venda", "REIMPRESSÃO DE NOTAS FISCAIS", "&ReImprimir",
         "Reimprime Notas Fiscais", true, false},
    };
    for (const auto &m : modos) {
        SCOPED_TRACE(m.modo);
        // Opened through the registry with the mode as its parameter. Reprint shows the reason box
        // and hides the all-invoices check; only print mode's height is checked.
        kv::MostraTela(QStringLiteral("TFormImprNF"), QString::fromLatin1(m.modo));
        ASSERT_NE(FormImprNF, nullptr);
        TFormImprNF *f = FormImprNF;
        EXPECT_TRUE(f->Caption().startsWith(QString::fromUtf8(m.caption))) << f->Caption().toStdString();
        EXPECT_EQ(f->Panel5->Caption(), QString::fromUtf8(m.titulo));
        EXPECT_EQ(f->tbImprimir->Caption(), QString::fromUtf8(m.botao));
        EXPECT_EQ(f->tbImprimir->Hint(), QString::fromUtf8(m.dica));
        EXPECT_EQ(!f->GroupBoxMotivo->isHidden(), m.motivo);
        EXPECT_EQ(!f->CheckTodas->isHidden(), m.todas);
        if (m.todas) {
            EXPECT_EQ(f->height(), 300);
        }
        // The next iteration asserts that MostraTela created a screen in FormImprNF again.
        delete FormImprNF;
    }
}

TEST_F(TelasImpressao, TheListEditsTakeOnlyNumbersRangesAndTheirSeparators)
{
    TFormImprNF *f = abreImprNF(u'I');
    const struct {
        QChar tecla;
        bool passa;
    } teclas[] = {{u'7', true},     {u';', true},      {u'-', true},      {u'?', true},       {u'a', false},
                  {u',', false},    {u'.', false},     {QChar(8), true},  {QChar(0x16), true}, {QChar(13), true},
                  {QChar(3), true}, {QChar(0x1A), true}, {u'\'', false}};
    for (const auto &t : teclas) {
        // The handler takes the key by reference. A null key afterwards means it was refused:
        // letters, comma, dot and quote are refused, while digits, ';', '-', '?' and the control
        // characters listed pass.
        QChar k = t.tecla;
        f->EditCarKeyPress(f->EditCar, k);
        EXPECT_EQ(!k.isNull(), t.passa) << int(t.tecla.unicode());
    }
}

TEST_F(TelasImpressao, TheRefusalsComeInOrderAndPrintNothing)
{
    TFormImprNF *f = abreImprNF(u'R');
    // Reprint mode checks the reason first and the series only after a reason is given.
    f->EditNum->SetText("3");
    EXPECT_EQ(imprime(f),
              QStringList{"Para reimprimir as notas fiscais é necessário informar o motivo da reimpressão."});
    f->Memo1->SetText("PAPEL ATOLOU");
    EXPECT_EQ(imprime(f), QStringList{"Para reimprimir as notas fiscais pelo nº é necessário informar a série"});
    delete FormImprNF;

    f = abreImprNF(u'I');
    f->EditCar->SetText("   ");
    EXPECT_EQ(imprime(f), QStringList{"Informe a fórmula corretamente."});
    // Three numbers joined by dashes form no valid range.
    f->EditCar->SetText("5-6-7");
    EXPECT_EQ(imprime(f), QStringList{"Sintaxe da fórmula incorreta."});
    // Numbers without their series are refused: they would print that
    // number of every series.
    f->EditCar->Clear();
    f->EditNum->SetText("3");
    EXPECT_EQ(imprime(f), QStringList{"Para imprimir as notas fiscais pelo nº é necessário informar a série"});
    // Numbers that select nothing unprinted, or only settled loadings.
    f->EditSerie->SetText("1");
    // Number 50 already has an 'IM' status row, and 40 is on loading 6, which was settled at
    // 19:00.
    for (const char *lista : {"50", "40"}) {
        f->EditNum->SetText(lista);
        EXPECT_EQ(imprime(f), QStringList{"Não existe nada a ser impresso."}) << lista;
    }
    // No refusal reaches the dispatcher or the printer choice, and the button and lists are
    // enabled again afterwards.
    EXPECT_TRUE(chamadas.isEmpty());
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_TRUE(f->tbImprimir->isEnabled());
    EXPECT_TRUE(f->PanelListas->isEnabled());
}

TEST_F(TelasImpressao, ThePrintHandsTheBuiltConditionsToTheDispatcher)
{
    TFormImprNF *f = abreImprNF(u'I');
    // '?' leaves a range end open. The number condition must select 3 (up to 4), 6, 15 (12 to 20)
    // and 30, 40 and 50 (25 up), but not 5.
    f->EditNum->SetText("?-4; 6;12 - 20;25-?");
    f->EditSerie->SetText("1");
    EXPECT_TRUE(imprime(f).isEmpty());
    // Spaces are removed from the list once it has been printed.
    EXPECT_EQ(f->EditNum->Text(), "?-4;6;12-20;25-?");
    ASSERT_EQ(chamadas.size(), 1);
    const QStringList a = chamadas[0].split(u'|');
    // Layout 41 goes to the printer without asking.
    EXPECT_EQ(QStringList(a.mid(5)), (QStringList{"S", "<Impressora>", "", "N", "EF", "1", "0"}));
    EXPECT_EQ(a[0], "10");
    EXPECT_EQ(a[1], "");
    EXPECT_EQ(a[2], "");
    EXPECT_EQ(a[4], "nfserie = '1'");
    // The number and series go as separate conditions, and the nota and item conditions stay empty
    // because only numbers were given.
    EXPECT_EQ(selecionadas(a[3]), "3,6,15,30,40,50");
    EXPECT_TRUE(perguntas.isEmpty());

    // A loading and an order list, and a reprint with its reason.
    delete FormImprNF;
    chamadas.clear();
    // Gives invoice 7, number 50, an item of order 900, so the order list has something to select.
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfippcod) values "
             "(7, 1, 101, 900)");
    f = abreImprNF(u'R');
    f->EditCar->SetText("5");
    f->EditPed->SetText("900");
    f->Memo1->SetText("PAPEL ATOLOU");
    EXPECT_TRUE(imprime(f).isEmpty());
    ASSERT_EQ(chamadas.size(), 1);
    const QStringList r = chamadas[0].split(u'|');
    // Loading 5 selects every invoice on it, printed 50 included. The order's item condition
    // selects only items of invoice 50.
    EXPECT_EQ(selecionadas(r[1]), "3,5,6,15,30,50");
    EXPECT_EQ(valor("select string_agg(distinct nfinfnum::text, ',') from nfi where " + r[2]), "50");
    EXPECT_EQ(QStringList(r.mid(3)), (QStringList{"", "", "S", "<Impressora>", "PAPEL ATOLOU", "S", "EF", "1", "0"}));
    // After the reprint is handed on, the reason box is empty again.
    EXPECT_EQ(f->Memo1->Text(), "");
}

TEST_F(TelasImpressao, ThePrinterFollowsTheLayoutAndTheCompanysSettings)
{
    // Operation 217 prints with layout 3, which is not sent straight to the printer, so the choice
    // is asked with a message naming the layout.
    tdb.exec("update nf set nfopnfcod = 217");
    TFormImprNF *f = abreImprNF(u'I');
    f->CheckTodas->SetChecked(true);
    // Ticking the all-invoices check disables the list edits and their buttons. All conditions
    // then go empty, with the printer the chosen port.
    f->CheckTodasClick(nullptr);
    EXPECT_FALSE(f->EditCar->isEnabled());
    EXPECT_FALSE(f->bbLNum->isEnabled());
    EXPECT_TRUE(imprime(f).isEmpty());
    EXPECT_EQ(perguntas, QStringList{"ANA, prepare a impressora com o formulário: 3-FORMULARIO 3"});
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0], "10|||||S|LPT1||N|EF|1|0");

    // A cancelled choice prints nothing.
    porta.clear();
    // The question is still asked; only the call is skipped.
    EXPECT_TRUE(imprime(f).isEmpty());
    EXPECT_EQ(chamadas.size(), 1);

    // Series 'G' of a company that does not print them goes to a file
    // without asking; the gate check settles loadings with 'AT'.
    tdb.exec("update conf set conf_imprimenotag = 'N', confportaria = 'S' where confempparcod = 10");
    // No question is added for this print: perguntas stays at the two from the earlier prints.
    EXPECT_TRUE(imprime(f).isEmpty());
    ASSERT_EQ(chamadas.size(), 2);
    EXPECT_EQ(chamadas[1], "10|||||S|<Arquivo>||N|AT|1|0");
    EXPECT_EQ(perguntas.size(), 2);
}

TEST_F(TelasImpressao, AChosenCodeIsAppendedToTheList)
{
    TFormImprNF *f = abreImprNF(u'I');
    f->EditCar->SetText("12;");
    QStringList oferecidos;
    {
        kv::ModalScript script;
        // Collects the codes the lookup offers, then picks loading 7 with Return.
        script.with<TFormL>([&](TFormL &busca) {
            for (busca.QueryLoc.First(); !busca.QueryLoc.Eof(); busca.QueryLoc.Next())
                oferecidos << busca.QueryLoc.Fields()[0]->AsString();
            ASSERT_TRUE(busca.QueryLoc.Locate(QStringLiteral("carcod"), 7));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), busca.DBGridB);
        });
        f->bbLCarClick(nullptr);
    }
    // Invoiced loadings not settled, newest first.
    EXPECT_EQ(oferecidos, (QStringList{"7", "5"}));
    EXPECT_EQ(f->EditCar->Text(), "12;7");
    // The cursor sits after the appended code, at the end of the text.
    EXPECT_EQ(f->EditCar->cursorPosition(), 4);

    // The number's list brings the series.
    f->EditNum->SetText("3;");
    {
        kv::ModalScript script;
        script.with<TFormL>([&](TFormL &busca) {
            ASSERT_TRUE(busca.QueryLoc.Locate(QStringLiteral("nfnum"), 15));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), busca.DBGridB);
        });
        f->bbLNumClick(nullptr);
    }
    EXPECT_EQ(f->EditNum->Text(), "3;15");
    EXPECT_EQ(f->EditSerie->Text(), "1");

    // The orders' list: the company's invoiced orders, on a loading of its
    // own that is neither settled nor deleted; not company 11's order 901,
    // nor company 10's order 902 put on company 11's loading 9, nor order
    // 903, closed but not invoiced yet (no invoice to print).
    kv::test::Pedido(tdb, 900, 50, 211, "FT");
    kv::test::Pedido(tdb, 901, 50, 211, "FT", 2, 1, 11);
    kv::test::Pedido(tdb, 902, 50, 211, "FT");
    kv::test::Pedido(tdb, 903, 50, 211, "FN");
    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (9, 11, 1, 'MT');"
             "update pv set pvcarcod = 5 where pvcod in (900, 903); update pv set pvcarcod = 9 where pvcod in (901, 902)");
    oferecidos.clear();
    {
        kv::ModalScript script;
        script.with<TFormL>([&](TFormL &busca) {
            for (busca.QueryLoc.First(); !busca.QueryLoc.Eof(); busca.QueryLoc.Next())
                oferecidos << busca.QueryLoc.Fields()[0]->AsString() + u'/' + busca.QueryLoc.Fields()[1]->AsString();
            // Escape closes the lookup without choosing, so only the offered rows are checked.
            kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), busca.DBGridB);
        });
        f->bbLPedClick(nullptr);
    }
    EXPECT_EQ(oferecidos, QStringList{"900/10"});
}

TEST_F(TelasImpressao, TheDraftNamesTheInvoiceByItsInternalCodeAndTheModelByItsIndex)
{
    FormImprRascNF = new TFormImprRascNF();
    kv::test::showActive(FormImprRascNF);
    TFormImprRascNF *f = FormImprRascNF;
    const struct {
        const char *carregamento, *pedido, *numero;
        int modelo;
        const char *mensagem, *impresso;
    } casos[] = {
        {"", "", "", 0, "Informe a fórmula corretamente.", nullptr},
        {"5", "", "", 0, nullptr, "RASCUNHO_NF|P_CARCOD=5&P_NFCOD=0&P_PVCOD=0&P_STA=0"},
        {"", "", "15", 2, nullptr, "RASCUNHO_NF|P_CARCOD=0&P_NFCOD=4&P_PVCOD=0&P_STA=2"},
        {"", "900", "", 1, nullptr, "RASCUNHO_NF|P_CARCOD=0&P_NFCOD=0&P_PVCOD=900&P_STA=1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.numero);
        impressoes.clear();
        f->EditCar->SetText(c.carregamento);
        f->EditPed->SetText(c.pedido);
        f->EditNum->SetText(c.numero);
        f->EditNFCod->Clear();
        // The model index is passed as P_STA. Number 15 is named by its internal code 4 from the
        // seed data, and each field not given is 0.
        f->CBModelo->SetItemIndex(c.modelo);
        kv::ModalScript script;
        if (c.mensagem)
            script.press("&OK");
        f->tbImprimirClick(nullptr);
        if (c.mensagem) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text.section(u'\n', 1), QString::fromUtf8(c.mensagem));
            EXPECT_TRUE(impressoes.isEmpty());
        } else {
            EXPECT_EQ(impressoes, QStringList{QString::fromLatin1(c.impresso)});
        }
        // After each case the button is enabled again, with or without a refusal.
        EXPECT_TRUE(f->tbImprimir->isEnabled());
    }
}

TEST_F(TelasImpressao, TheDeliveryListNeedsALoadingAndOpensOnTheOneItIsGiven)
{
    kv::RegistraTelasFaturamento();
    // The loading code given to MostraTela fills the edit, and printing passes it as P_CARCOD.
    kv::MostraTela(QStringLiteral("TFormImprRom"), 5);
    ASSERT_NE(FormImprRom, nullptr);
    EXPECT_EQ(FormImprRom->EditCar->Text(), "5");
    FormImprRom->tbImprimirClick(nullptr);
    EXPECT_EQ(impressoes, QStringList{"ROMANEIO|P_CARCOD=5"});

    // Empty, settled (6), another company's (9) or unknown (99), typed and
    // printed without leaving the edit: no loading given, nothing printed.
    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (9, 11, 1, 'MT')");
    // Loading 9 belongs to company 11. Each code is refused with the same message, so the print
    // count stays at the first one.
    for (const char *codigo : {"", "6", "9", "99"}) {
        FormImprRom->EditCar->SetText(QString::fromLatin1(codigo));
        kv::ModalScript script;
        script.press("&OK");
        FormImprRom->tbImprimirClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u) << codigo;
        EXPECT_EQ(script.shown()[0].text.section(u'\n', 1), "Informe o Carregamento .") << codigo;
    }
    EXPECT_EQ(impressoes.size(), 1);
}

TEST_F(TelasImpressao, TheDailyReportHandsTheLoadingsInvoicedInThePeriodToTheCompanysLayout)
{
    kv::RegistraTelasFaturamento();
    // The screen counts as existing only while its global pointer is set, from creation until it
    // is deleted at the end.
    EXPECT_FALSE(kv::TelaExiste(QStringLiteral("TFormRelFatDia")));
    FormRelFatDia = new TFormRelFatDia();
    kv::test::showActive(FormRelFatDia);
    EXPECT_TRUE(kv::TelaExiste(QStringLiteral("TFormRelFatDia")));
    TFormRelFatDia *f = FormRelFatDia;
    // The start date opens on the server's date.
    EXPECT_EQ(f->Dinicio->Date(), DataHoraServidor().date());
    const struct {
        QDate de, ate;
        const char *leiaute;
        const char *impresso;
    } casos[] = {
        // 6 was invoiced that day too, but is settled.
        {QDate(2024, 5, 2), QDate(2024, 5, 2), nullptr, "layout 2|nfpvcarcod in (5) and |LPT1|1"},
        {QDate(2024, 5, 2), QDate(2024, 5, 3), "1", "layout 1|nfpvcarcod in (5,7) and |LPT1|1"},
        {QDate(2024, 5, 4), QDate(2024, 5, 30), "2", "layout 2|nfpvcarcod in ('') and |LPT1|1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.impresso);
        impressoes.clear();
        tdb.exec(QStringLiteral("update conf set conflayoutrom = %1 where confempparcod = 10")
                     .arg(c.leiaute ? QString::fromLatin1(c.leiaute) : QStringLiteral("null")));
        f->Dinicio->SetDate(c.de);
        f->Dfim->SetDate(c.ate);
        f->tbImprimirClick(nullptr);
        EXPECT_EQ(impressoes, QStringList{QString::fromLatin1(c.impresso)});
        EXPECT_TRUE(f->tbImprimir->isEnabled());
    }

    impressoes.clear();
    f->Dinicio->SetDate(QDate(2024, 5, 3));
    // An end date before the start date is refused with a message, and nothing is printed.
    f->Dfim->SetDate(QDate(2024, 5, 2));
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbImprimirClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(u'\n', 1), "A data inicial deve ser anterior a data final.");
    }
    // A cancelled printer choice, and layouts not installed in this version.
    f->Dinicio->SetDate(QDate(2024, 5, 2));
    porta.clear();
    f->tbImprimirClick(nullptr);
    // A cancelled printer choice prints nothing and raises nothing.
    EXPECT_TRUE(impressoes.isEmpty());
    porta = QStringLiteral("LPT1");
    kv::ImprimeRomaneioLayout2Hook = nullptr;
    // Without a hook for layout 2 the print throws, and the button is enabled again afterwards.
    EXPECT_THROW(f->tbImprimirClick(nullptr), kv::BaseException);
    EXPECT_TRUE(f->tbImprimir->isEnabled());
    delete FormRelFatDia;
    EXPECT_FALSE(kv::TelaExiste(QStringLiteral("TFormRelFatDia")));
}

} // namespace
