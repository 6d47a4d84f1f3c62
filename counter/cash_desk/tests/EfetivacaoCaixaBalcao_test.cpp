// The settlement tab of the counter cash desk without its window: the
// instalments of the counter invoices its filters choose, the marks and
// totals, the payment documents' defaults and checks, and "Gravar" handing
// the marked instalments with their loading to the receivables services
// (recorded here; the real ones in the program's tests, and here where the
// message tells what they wrote).

#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"

#include "core/GanchosReceber.h"
#include "core/Sessao.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/tests/ApoioCaixaBalcao.h"
#include "finance/receivables/TServicoEfetivacaoComContas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Orders 700 and 701 are invoiced before each test, and only 700 goes on loading 5. The periods of
// the filters are today because invoicing happens today.
struct EfetivacaoCaixa : ::testing::Test, kv::test::BancoCaixaBalcao {
    EfetivacaoCaixa()
    {
        // Two counter orders of MERCADO AZUL invoiced today over 30/60 days
        // (two instalments of 90,00 each), the first on loading 5.
        tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (5, 10, 1, 'MT')");
        kv::test::PedidoBalcao(tdb, 700, 50, 2);
        // The "FV" argument makes 701 the order that disappears once the company stops using
        // sales-force orders at the cash desk.
        kv::test::PedidoBalcao(tdb, 701, 51, 2, "FV");
        tdb.exec("update pv set pvcarcod = 5 where pvcod = 700");
        kv::CaixaBalcao::RealizaFaturamento(10, 700);
        kv::CaixaBalcao::RealizaFaturamento(10, 701);
        filtros.inicio = filtros.fim = QDate::currentDate();
    }
    ~EfetivacaoCaixa()
    {
        // The hooks are globals, so they are cleared here; otherwise a later test would call
        // lambdas holding references into a finished test.
        kv::EfetivarComBaixaHook = {};
        kv::EfetivarComRenegociacaoHook = {};
    }
    kv::FiltrosDesdobramento filtros;
    // campo reads a field of the dataset's current record as text.
    static QString campo(TDataSet *d, const char *nome) { return d->FieldByName(QString::fromLatin1(nome))->AsString(); }
    // The listed instalments as "number/instalment:mark".
    static QString parcelas(kv::EfetivacaoCaixaBalcao &ef)
    {
        QStringList l;
        // Rows are read by index, from 1 to RecordCount. The mark shows as empty or "X".
        TDataSet *p = &ef.QueryCPRPG;
        for (int r = 1; r <= p->RecordCount(); ++r)
            l << p->ValueAt(r, p->FieldByName(QStringLiteral("cprdocnum"))).toString() + u'/'
                     + p->ValueAt(r, p->FieldByName(QStringLiteral("cprpgcod"))).toString() + u':'
                     + p->ValueAt(r, p->FieldByName(QStringLiteral("check"))).toString();
        return l.join(u' ');
    }
    static QString barras(const kv::EfetivacaoCaixaBalcao &ef)
    {
        // The three panel rows are shown as count and value pairs. In these tests the first
        // follows the marked instalments and the second the posted documents.
        return QStringLiteral("%1 %2 | %3 %4 | %5 %6")
            .arg(ef.Painel(2, 2), ef.Painel(2, 4), ef.Painel(3, 2), ef.Painel(3, 4), ef.Painel(4, 2), ef.Painel(4, 4));
    }
    QString numero(int pedido) const
    {
        // numero returns the number of the newest invoice holding a line of the given order.
        return valor(QStringLiteral("select nfnum from nf where nfcod = (select max(nfinfcod) from nfi where nfippcod = %1)").arg(pedido));
    }
};

TEST_F(EfetivacaoCaixa, TheFiltersChooseTheOpenInstalmentsOfCounterInvoices)
{
    const QString a = numero(700), b = numero(701);
    kv::EfetivacaoCaixaBalcao ef;
    ef.SelecionaParcelas(filtros);
    // Four open instalments are listed, two for each invoice, and none of them is marked.
    EXPECT_EQ(parcelas(ef), a + "/1: " + a + "/2: " + b + "/1: " + b + "/2:");
    const struct {
        const char *cliente, *carregamento, *nota;
        QString esperado;
    } casos[] = {
        {"50", "", "", a + "/1: " + a + "/2:"},
        {"", "5", "", a + "/1: " + a + "/2:"},
        {"", "", "", a + "/1: " + a + "/2: " + b + "/1: " + b + "/2:"},
        // 0 and text that is not a number add no condition.
        {"0", "ABC", "", a + "/1: " + a + "/2: " + b + "/1: " + b + "/2:"},
    };
    for (const auto &k : casos) {
        // Each case starts from the period filters and replaces the customer, the loading and the
        // invoice. Customer 50 and loading 5 both select only order 700.
        kv::FiltrosDesdobramento f = filtros;
        f.cliente = QString::fromLatin1(k.cliente);
        f.carregamento = QString::fromLatin1(k.carregamento);
        f.nota = QString::fromLatin1(k.nota);
        ef.SelecionaParcelas(f);
        EXPECT_EQ(parcelas(ef), k.esperado) << k.cliente << "|" << k.carregamento;
    }
    kv::FiltrosDesdobramento f = filtros;
    // Filtering by 701's invoice number keeps only that invoice's two instalments.
    f.nota = b;
    ef.SelecionaParcelas(f);
    EXPECT_EQ(parcelas(ef), b + "/1: " + b + "/2:");

    // Posted yesterday: outside today's period, listed with any date.
    tdb.exec("update cpr set cprdlan = cprdlan - interval '1 day'");
    // Once the posting date is moved back a day, today's period finds nothing, while qualquerData
    // lists all four again.
    ef.SelecionaParcelas(filtros);
    EXPECT_EQ(parcelas(ef), "");
    f = filtros;
    f.qualquerData = true;
    ef.SelecionaParcelas(f);
    EXPECT_EQ(ef.QueryCPRPG.RecordCount(), 4);
    // Without sales-force orders at the cash desk.
    tdb.exec("update conf set confusafvnocaixabalcao = 'N' where confempparcod = 10");
    // With confusafvnocaixabalcao set to 'N', the "FV" order 701 drops out even when any date is
    // allowed.
    ef.SelecionaParcelas(f);
    EXPECT_EQ(parcelas(ef), a + "/1: " + a + "/2:");
}

TEST_F(EfetivacaoCaixa, MarkingAllThenUnmarkingAllLeavesNothingMarked)
{
    kv::EfetivacaoCaixaBalcao ef;
    ef.SelecionaParcelas(filtros);
    // MarcaTodas marks all four instalments, giving 4 × 90,00 = 360,00.
    ef.MarcaTodas();
    EXPECT_EQ(barras(ef), "04 360,00 | 00 00,00 | 04 360,00");
    ef.QueryCPRPG.Next();
    // MarcaParcela toggles the cursor's instalment. Unmarking the second one leaves 3 × 90,00 =
    // 270,00.
    ef.MarcaParcela();
    EXPECT_EQ(barras(ef), "03 270,00 | 00 00,00 | 03 270,00");
    // With three of the four marked, calling MarcaTodas again clears every mark.
    ef.MarcaTodas();
    EXPECT_EQ(barras(ef), "00 00,00 | 00 00,00 | 00 0,00");
    EXPECT_EQ(parcelas(ef).count(u'X'), 0);
}

TEST_F(EfetivacaoCaixa, NewDocumentsProposeWhatTheMarkedInstalmentsStillLack)
{
    // Instalment 1 becomes 100 and instalment 2 becomes 50, so marking both of customer 50's
    // instalments owes 150.
    tdb.exec("update cprpg set cprpgv = case cprpgcod when 1 then 100 else 50 end");
    kv::FiltrosDesdobramento f = filtros;
    f.cliente = QStringLiteral("50");
    kv::EfetivacaoCaixaBalcao ef;
    ef.SelecionaParcelas(f);
    ef.MarcaParcela();
    ef.QueryCPRPG.Next();
    ef.MarcaParcela();
    TDataSet *d = &ef.QueryDoc;
    d->Insert();
    // A new document proposes the whole amount still owed (150), the customer and company of the
    // fixture, status LA and type CRC.
    EXPECT_EQ(d->FieldByName(QStringLiteral("docv"))->AsDecimal(), kv::Decimal(150));
    EXPECT_EQ(campo(d, "docdevparcod") + u' ' + campo(d, "docempparcod") + u' ' + campo(d, "docsta") + u' '
                  + campo(d, "doctipo"),
              "50 10 LA CRC");
    d->FieldByName(QStringLiteral("docv"))->SetAsDecimal(kv::Decimal(100));
    // The payment type and cost centre are filled because Post refuses a document without them
    // (next test).
    d->FieldByName(QStringLiteral("doctccod"))->SetAsInteger(1);
    d->FieldByName(QStringLiteral("doc_cc_id"))->SetAsInteger(7);
    d->Post();
    d->Insert();
    // After a 100 document is posted, the next proposal is what remains: 150 − 100 = 50.
    EXPECT_EQ(d->FieldByName(QStringLiteral("docv"))->AsDecimal(), kv::Decimal(50));
    d->Cancel();
}

TEST_F(EfetivacaoCaixa, DocumentsAreCheckedBeforeTheyArePosted)
{
    // Payment type 5 has tccom 'S'. The steps below show that a document with it must carry bank,
    // branch, account and cheque number.
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tccom) values (5, 'CHEQUE', 'CH', 'S')");
    kv::FiltrosDesdobramento f = filtros;
    f.cliente = QStringLiteral("50");
    kv::EfetivacaoCaixaBalcao ef;
    ef.SelecionaParcelas(f);
    ef.MarcaParcela();
    TDataSet *d = &ef.QueryDoc;
    const struct {
        const char *campo;
        QVariant valor;
        const char *recusa;
    } passos[] = {
        {"doctccod", 5, "Informe o Banco."},
        {"docbancod", 1, "Informe a Agência."},
        {"docag", "1234", "Informe a Conta Corrente."},
        {"doccc", "55555", "Informe o número do cheque."},
        {"docnum", "123456", "Informe o Centro de Custo."},
        {"doc_cc_id", 7, nullptr},
    };
    d->Insert();
    // The proposed defaults are cleared so that the first refusal is the missing payment type.
    d->FieldByName(QStringLiteral("doctccod"))->Clear();
    d->FieldByName(QStringLiteral("doc_cc_id"))->Clear();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // Each refusal is shown in a modal, answered OK, and Post then throws EAbort.
        EXPECT_THROW(d->Post(), EAbort);
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Informe o Tipo de Cobrança.");
    }
    // Each step fills the field the previous refusal asked for. Only the last step, with cost
    // centre 7, passes Post.
    for (const auto &p : passos) {
        d->FieldByName(QString::fromLatin1(p.campo))->SetValue(p.valor);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        if (p.recusa) {
            EXPECT_THROW(d->Post(), EAbort) << p.campo;
            EXPECT_EQ(script.last().text.section(u'\n', 1), QString::fromUtf8(p.recusa)) << p.campo;
        } else {
            d->Post();
        }
    }
    // Only the final Post stored a record.
    EXPECT_EQ(d->RecordCount(), 1);
    // A value of nothing is refused.
    d->Insert();
    d->FieldByName(QStringLiteral("doctccod"))->SetAsInteger(1);
    d->FieldByName(QStringLiteral("doc_cc_id"))->SetAsInteger(7);
    // A default Decimal is zero, which is refused even with type and cost centre filled.
    d->FieldByName(QStringLiteral("docv"))->SetAsDecimal(kv::Decimal());
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    EXPECT_THROW(d->Post(), EAbort);
    EXPECT_EQ(script.last().text.section(u'\n', 1), "O valor do Documento deve ser maior que zero.");
}

TEST_F(EfetivacaoCaixa, CreditAboveTheCustomersAndDatesBefore1900AreRefused)
{
    // Customer 50 has 30 of credit of type 'C'.
    tdb.exec("insert into clicred (clicredcod, clicredcliparcod, clicredv, clicredtipo) values (1, 50, 30, 'C')");
    kv::FiltrosDesdobramento f = filtros;
    f.cliente = QStringLiteral("50");
    kv::EfetivacaoCaixaBalcao ef;
    ef.SelecionaParcelas(f);
    ef.MarcaParcela();
    TDataSet *d = &ef.QueryDoc;
    d->Insert();
    d->FieldByName(QStringLiteral("docbaicredcli"))->SetAsDecimal(kv::Decimal(20));
    // Using 20 of the credit is accepted, and the panel shows the 30 − 20 = 10,00 left.
    EXPECT_TRUE(ef.ValidaCreditoDocumento(QStringLiteral("docbaicredcli")));
    EXPECT_EQ(ef.Painel(3, 6), "10,00");
    // 31 exceeds the 30 available, so it is refused and the field is cleared.
    d->FieldByName(QStringLiteral("docbaicredcli"))->SetAsDecimal(kv::Decimal(31));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        EXPECT_FALSE(ef.ValidaCreditoDocumento(QStringLiteral("docbaicredcli")));
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Crédito insuficiente para esse cliente. ");
    }
    EXPECT_TRUE(d->FieldByName(QStringLiteral("docbaicredcli"))->IsNull());

    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // Setting 31/12/1899 throws after the modal, while 01/01/1900 is accepted and kept.
    EXPECT_ANY_THROW(d->FieldByName(QStringLiteral("docdvenc"))->SetAsDateTime(QDateTime(QDate(1899, 12, 31), QTime())));
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Data de Vencimento não pode ser INFERIOR ao ano de 1900.");
    d->FieldByName(QStringLiteral("docdvenc"))->SetAsDateTime(QDateTime(QDate(1900, 1, 1), QTime()));
    EXPECT_EQ(d->FieldByName(QStringLiteral("docdvenc"))->AsDateTime().date(), QDate(1900, 1, 1));
}

TEST_F(EfetivacaoCaixa, SavingHandsTheMarkedInstalmentsWithTheirLoadingAndNamesTheInvoice)
{
    std::vector<QString> chamadas;
    // The hook records the type, cash desk, loading and the mark of the cursor's instalment
    // instead of calling the receivables services.
    kv::EfetivarComBaixaHook = [&](int tipo, int caixa, int carregamento, TDataSource *parcelas) {
        chamadas.push_back(QStringLiteral("baixa %1 %2 %3 %4")
                               .arg(tipo)
                               .arg(caixa)
                               .arg(carregamento)
                               .arg(parcelas->DataSet()->FieldByName(QStringLiteral("check"))->AsString()));
    };
    kv::EfetivacaoCaixaBalcao ef;
    ef.SelecionaParcelas(filtros);
    ef.MarcaParcela();
    kv::NotaEfetivada nota;
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        // Answering "Não" returns false and reaches no service.
        EXPECT_FALSE(ef.EfetivaParcelas(1, &nota));
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Deseja efetivar estas parcelas?");
    }
    EXPECT_TRUE(chamadas.empty());
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    ASSERT_TRUE(ef.EfetivaParcelas(1, &nota));
    // The hook gets type 0, cash desk 1 as passed, loading 5 of order 700, and the cursor's
    // instalment marked.
    EXPECT_EQ(chamadas, std::vector<QString>{"baixa 0 1 5 X"});
    // nota receives the code of 700's invoice and species NF.
    EXPECT_EQ(QString::number(nota.nota), valor("select max(nfinfcod) from nfi where nfippcod = 700"));
    EXPECT_EQ(nota.especie, "NF");
}

// Another desk settles 700's first instalment after this one listed it:
// "Gravar" tells what the settlement wrote, the instalment it skipped and
// why, never what was marked; with nothing written it says so.
TEST_F(EfetivacaoCaixa, TheSavedMessageTellsWhatWasWrittenAndWhatAnotherDeskSettled)
{
    // The real service needs an open cash desk 1. "on conflict" keeps the insert from failing if
    // the fixture already made it.
    tdb.exec("insert into cx (cxcod, cxdes, cxempparcod, cxsta) values (1, 'CAIXA UM', 10, 'A') on conflict do nothing");
    kv::EfetivarComBaixaHook = [](int tipo, int caixa, int carregamento, TDataSource *parcelas) {
        // Here the hook runs the real settlement with the type, desk and list it was given.
        TServicoEfetivacaoComContas(static_cast<TTipoEfetivacao>(tipo)).EfetivarComBaixa(caixa, carregamento, parcelas);
    };
    const QString nota = valor("select nfnum || '-' || trim(nfserie) from nf where nfcod = (select max(nfinfcod) from "
                               "nfi where nfippcod = 700)");
    const QString primeira = nota + QStringLiteral("/1");
    const struct Caso {
        const char *nome;
        bool ambas; // both of 700's instalments marked, else the first
        const char *texto;
    } casos[] = {
        {"one of two written", true, "Efetivação gravada com sucesso: 1 parcela(s), total 90,00, no caixa 1.\nNota(s) "
                                     "Fiscal(is): %1.\nParcela(s) não efetivada(s):\n%2: já foi efetivada por outra "
                                     "estação."},
        {"nothing written", false, "Nenhuma parcela foi efetivada no caixa 1.\nParcela(s) não efetivada(s):\n%2: já "
                                   "foi efetivada por outra estação."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case resets all instalments to open, since the previous case wrote them.
        tdb.exec("update cprpg set cprpgsta = 'A'");
        kv::EfetivacaoCaixaBalcao ef;
        kv::FiltrosDesdobramento f = filtros;
        f.nota = numero(700);
        ef.SelecionaParcelas(f);
        ef.MarcaParcela();
        if (c.ambas) {
            ef.QueryCPRPG.Next();
            ef.MarcaParcela();
        }
        // The first instalment of 700 is set to 'E' only after the listing and marking, as if
        // another desk had settled it meanwhile.
        tdb.exec("update cprpg set cprpgsta = 'E' where cprpgcod = 1 and cprpgcprcod in (select cprcod from cpr join "
                 "nf on nfcod = cprnfcod join nfi on nfinfcod = nfcod where nfippcod = 700)");
        kv::NotaEfetivada efetivada;
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        // EfetivaParcelas still returns true when nothing was written. The text reports the 90,00
        // written in the first case and only the skipped instalment in the second.
        ASSERT_TRUE(ef.EfetivaParcelas(1, &efetivada));
        EXPECT_EQ(efetivada.Texto(), QString::fromUtf8(c.texto).replace(QLatin1String("%1"), nota).replace(
                                         QLatin1String("%2"), primeira));
    }
}

// 701's invoice has no loading; another invoice of the same number in
// another series, later and without a loading either, is not the one the
// settlement names.
TEST_F(EfetivacaoCaixa, TheSettlementNamesTheInstalmentsOwnInvoiceNotOneOfTheSameNumber)
{
    // A hook that does nothing keeps the test on how the settlement names the invoice.
    kv::EfetivarComBaixaHook = [](int, int, int, TDataSource *) {};
    const QString propria = valor("select max(nfinfcod) from nfi where nfippcod = 701");
    // The copy has code +1000, the same number, series '9' and operation 230, so a lookup by
    // number alone could pick it.
    tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) select "
                            "nfcod + 1000, nfempparcod, nfparcod, nfnum, '9', nfsta, 230 from nf where nfcod = %1")
                 .arg(propria));
    kv::EfetivacaoCaixaBalcao ef;
    kv::FiltrosDesdobramento f = filtros;
    f.nota = numero(701);
    ef.SelecionaParcelas(f);
    ef.MarcaParcela();
    kv::NotaEfetivada nota;
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    ASSERT_TRUE(ef.EfetivaParcelas(1, &nota));
    // The settlement names 701's own invoice code, not the copy with the same number.
    EXPECT_EQ(QString::number(nota.nota), propria);
    EXPECT_EQ(nota.especie, "NF");
}

TEST_F(EfetivacaoCaixa, InvoicesWithoutReceivablesAreListedAndMarkedWithTheirValue)
{
    // Order 702, for customer 52 with operation 230 and loading 5, gives an invoice with no
    // receivables.
    kv::test::PedidoBalcao(tdb, 702, 52, 2);
    tdb.exec("update pv set pvopnfcod = 230, pvcarcod = 5 where pvcod = 702");
    kv::CaixaBalcao::RealizaFaturamento(10, 702);
    const QString bonificacao = valor("select nfnum from nf where nfopnfcod = 230");
    kv::EfetivacaoCaixaBalcao ef;
    // The filters, but no period; the invoices with receivables are not there.
    for (const auto &[cliente, esperadas] : {std::pair{"", 1}, std::pair{"52", 1}, std::pair{"50", 0}}) {
        kv::FiltrosDesdobramento f = filtros;
        // A period of 01/01/2000 still finds 702's invoice, so only the customer narrows this
        // listing: 52 or empty finds it, 50 does not.
        f.inicio = f.fim = QDate(2000, 1, 1);
        f.cliente = QString::fromLatin1(cliente);
        ef.SelecionaNotasSemContas(f);
        EXPECT_EQ(ef.QNF.RecordCount(), esperadas) << cliente;
    }
    ef.SelecionaNotasSemContas(filtros);
    EXPECT_EQ(campo(&ef.QNF, "nfnum") + u' ' + campo(&ef.QNF, "pardes"), bonificacao + " PADARIA");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // Confirming with no invoice marked is refused with a modal.
        EXPECT_FALSE(ef.ConfirmaNotasSemContas());
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Selecione pelo menos uma nota.");
    }
    ef.MarcaTodasNotas();
    // Marking all gives the single invoice, valued 180,00.
    EXPECT_EQ(QString::number(ef.QuantidadeNotas) + u' ' + ef.TotalNotas.format(u"##,#00.00"), "1 180,00");
    EXPECT_TRUE(ef.ConfirmaNotasSemContas());
    // Two MarcaNota calls toggle the invoice off and back on. With everything marked,
    // MarcaTodasNotas then clears it: 0 and 00,00.
    ef.MarcaNota();
    ef.MarcaNota();
    ef.MarcaTodasNotas();
    EXPECT_EQ(QString::number(ef.QuantidadeNotas) + u' ' + ef.TotalNotas.format(u"##,#00.00"), "0 00,00");
}

TEST_F(EfetivacaoCaixa, ALoadingWithOpenInstalmentsIsAskedAboutOnClosing)
{
    // Loading 5 carries 700's open instalments, loading 0 none. Once every instalment is 'E',
    // loading 5 has none open either.
    EXPECT_TRUE(kv::EfetivacaoCaixaBalcao::CarregamentoComParcelasAbertas(5));
    EXPECT_FALSE(kv::EfetivacaoCaixaBalcao::CarregamentoComParcelasAbertas(0));
    tdb.exec("update cprpg set cprpgsta = 'E'");
    EXPECT_FALSE(kv::EfetivacaoCaixaBalcao::CarregamentoComParcelasAbertas(5));
}

TEST_F(EfetivacaoCaixa, DocumentsCarryIssueDateInstalmentAndChangeWhichTheTotalsCount)
{
    // The instalments become 100 and 50 with "1/2" and "2/2", the receivable gets an issue time,
    // and cheque type 5 is added.
    tdb.exec("update cprpg set cprpgv = case cprpgcod when 1 then 100 else 50 end, "
             "cprpgparc = cprpgcod || '/2';"
             "update cpr set cprdemi = '2026-03-02 08:30';"
             "insert into tc (tccod, tcdes, tctdoc, tccom) values (5, 'CHEQUE', 'CH', 'S')");
    kv::FiltrosDesdobramento f = filtros;
    f.cliente = QStringLiteral("50");
    kv::EfetivacaoCaixaBalcao ef;
    ef.SelecionaParcelas(f);
    ef.MarcaTodas();
    // Everything is marked but the cursor is back on instalment 1, so the document's instalment
    // and its issue date come from different rows.
    ef.QueryCPRPG.First();
    TDataSet *d = &ef.QueryDoc;
    d->Insert();
    // The last marked instalment names the document's instalment, the
    // cursor's gives the issue date.
    EXPECT_EQ(campo(d, "docparc"), "2/2");
    EXPECT_EQ(d->FieldByName(QStringLiteral("docdemi"))->AsDateTime(), QDateTime(QDate(2026, 3, 2), QTime(8, 30)));
    // Cash of 200,00 with 50,00 given back settles the 150,00 marked.
    d->FieldByName(QStringLiteral("doctccod"))->SetAsInteger(1);
    d->FieldByName(QStringLiteral("docv"))->SetAsDecimal(kv::Decimal(200));
    d->FieldByName(QStringLiteral("doctroco"))->SetAsDecimal(kv::Decimal(50));
    d->FieldByName(QStringLiteral("doc_cc_id"))->SetAsInteger(7);
    // With cash, AjustaTroco returns false and keeps the change.
    EXPECT_FALSE(ef.AjustaTroco());
    d->Post();
    // The cash given, 200,00, minus the change of 50,00 counts as 150,00, which covers the marked
    // 150,00.
    EXPECT_EQ(barras(ef), "02 150,00 | 1 150,00 | 01 0,00");
    // The change of a large figure read exactly: 1.234.567,89 back of
    // 1.234.717,89 leaves 150,00.
    d->Edit();
    // The subtraction is decimal: 1234717.89 − 1234567.89 gives exactly 150.00, so the totals are
    // unchanged.
    d->FieldByName(QStringLiteral("docv"))->SetAsDecimal(kv::Decimal::fromString(QStringLiteral("1234717.89")));
    d->FieldByName(QStringLiteral("doctroco"))->SetAsDecimal(kv::Decimal::fromString(QStringLiteral("1234567.89")));
    d->Post();
    EXPECT_EQ(barras(ef), "02 150,00 | 1 150,00 | 01 0,00");
    // A cheque clears the change.
    d->Edit();
    d->FieldByName(QStringLiteral("doctccod"))->SetAsInteger(5);
    // A cheque does not keep change: AjustaTroco clears it and returns true. Cancel then restores
    // the cash document.
    EXPECT_TRUE(ef.AjustaTroco());
    EXPECT_TRUE(d->FieldByName(QStringLiteral("doctroco"))->IsNull());
    d->Cancel();

    // The documents list writes what it carries.
    d->Edit();
    // Code 9001 gives a known key to read the row back after ApplyUpdates writes the list to doc.
    d->FieldByName(QStringLiteral("doccod"))->SetAsInteger(9001);
    d->Post();
    d->ApplyUpdates();
    EXPECT_EQ(valor("select docparc || ' ' || to_char(docdemi, 'DD/MM/YYYY HH24:MI') || ' ' || doctroco || ' ' || docv "
                    "from doc where doccod = 9001"),
              "2/2 02/03/2026 08:30 1234567.89 1234717.89");
}

TEST_F(EfetivacaoCaixa, TheDocumentsSeeOnlyTheMarkedInstalmentsUntilTheSettlement)
{
    kv::EfetivacaoCaixaBalcao ef;
    ef.SelecionaParcelas(filtros);
    ef.QueryCPRPG.Next();
    ef.MarcaParcela();
    // FiltraMarcadas(true) shows only the marked second instalment. Passing false restores all
    // four.
    ef.FiltraMarcadas(true);
    EXPECT_EQ(ef.QueryCPRPG.RecordCount(), 1);
    EXPECT_EQ(campo(&ef.QueryCPRPG, "cprpgcod"), "2");
    ef.FiltraMarcadas(false);
    EXPECT_EQ(ef.QueryCPRPG.RecordCount(), 4);
    // Still filtered when saving: the services get the whole list.
    ef.FiltraMarcadas(true);
    int listadas = 0;
    // The hook counts the rows it is given. Four rows show that the filter is lifted before the
    // hand-off.
    kv::EfetivarComBaixaHook = [&](int, int, int, TDataSource *p) { listadas = p->DataSet()->RecordCount(); };
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    // A null nota is accepted.
    EXPECT_TRUE(ef.EfetivaParcelas(1, nullptr));
    EXPECT_EQ(listadas, 4);
}

TEST_F(EfetivacaoCaixa, GridLookupsFindOnlyActiveAccountsAndCostCentresOfTheCompanysLevel)
{
    // The company's maximum cost-centre level is 2. Centre 71 is level 2 and 72 level 1, account
    // 91 is active ('A') and 92 inactive ('I').
    tdb.exec("update conf set conf_nivel_maximo_cc = 2 where confempparcod = 10;"
             "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (71, 'LOJA', 2), (72, 'REGIONAL', 1);"
             "insert into grupo_conta (gc_id, gc_descricao) values (81, 'RECEITAS');"
             "insert into conta (conta_id, conta_descricao, conta_status, conta_gc_id) values "
             "(91, 'VENDAS BALCAO', 'A', 81), (92, 'ANTIGA', 'I', 81)");
    const struct {
        const char *campo;
        int codigo;
        const char *descricao;  // "" not found
    } casos[] = {
        {"cpr_cc_id", 71, "LOJA"},  {"cpr_cc_id", 72, ""},  {"doc_cc_id", 71, "LOJA"},
        {"cpr_conta_id", 91, "VENDAS BALCAO"}, {"doc_conta_id", 92, ""}, {"cprpgtccod", 2, "BOLETO"},
        {"docbancod", 999, ""},
    };
    for (const auto &k : casos) {
        const QString campo = QString::fromLatin1(k.campo);
        // SQLGrade(campo, 1) looks a code up and returns its description, or nothing.
        // SQLGrade(campo, 2) lists the choices for a pattern, here '%'.
        EXPECT_EQ(RetornaValor(kv::EfetivacaoCaixaBalcao::SQLGrade(campo, 1), k.codigo).toString(),
                  QString::fromUtf8(k.descricao))
            << k.campo << " " << k.codigo;
        auto lista = AbreConsulta(kv::EfetivacaoCaixaBalcao::SQLGrade(campo, 2), QStringLiteral("%"));
        bool listado = false;
        for (lista->First(); !lista->Eof(); lista->Next())
            listado |= lista->Fields()[0]->AsInteger() == k.codigo;
        // A code must be listed exactly when its lookup finds a description.
        EXPECT_EQ(listado, *k.descricao != 0) << k.campo << " " << k.codigo;
    }
}

} // namespace
