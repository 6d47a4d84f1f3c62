// The settlement of a retail order at the counter without its window: the
// open instalments of the order's invoice, their marks and totals, the
// payment documents with their defaults, checks and credit, and "Gravar"
// handing the marked instalments and documents to the effectivation
// services (recorded by test doubles; missing, they settle nothing).

#include "core/GanchosReceber.h"
#include "core/RotinasBematech.h"
#include "core/TRegistroWindows.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/EfetivacaoPedidoVarejo.h"
#include "sales/tests/ApoioPosVendaVarejo.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QTemporaryDir>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

// Fixture for every test below: each one gets order 700 with its invoice 4321 and that invoice's
// instalments written to the test database. Order 701 is left without an invoice.
struct EfetivacaoVarejo : ::testing::Test, kv::test::BancoPosVendaVarejo {
    EfetivacaoVarejo()
    {
        // Order 700 is recorded with "FN", and the settlement screen reads it through Abre.
        gravaPedido(700, "FN");
        gravaNota(700, 4321);
        // The instalment table ends with three rows of statuses A, A and E, as the refusal test
        // reads back. Abre lists only the two open ones, worth 40,00 and 40,50.
        gravaParcelas();
    }
    // Both hooks go back to empty so that a double set in one test never reaches the next. The
    // refusal test relies on the empty hook to get the "not available" message.
    ~EfetivacaoVarejo() override
    {
        kv::EfetivarComBaixaHook = {};
        kv::EfetivarComRenegociacaoHook = {};
    }
    // Three panel rows, each as count and value: row 2 is the marked instalments, row 3 the
    // documents, and row 4 the difference between them. For example, 2 instalments of 80,50
    // against 1 document of 50,00 gives "01 30,50".
    static QString barras(const kv::EfetivacaoPedidoPV &ef)
    {
        return QStringLiteral("%1 %2 | %3 %4 | %5 %6")
            .arg(ef.Painel(2, 2), ef.Painel(2, 4), ef.Painel(3, 2), ef.Painel(3, 4), ef.Painel(4, 2), ef.Painel(4, 4));
    }
    // Reads the field from the current record only.
    static QString campo(TDataSet *ds, const char *nome) { return ds->FieldByName(QString::fromLatin1(nome))->AsString(); }
    // Each instalment as "parcela:mark:payment date".
    static QString parcelas(kv::EfetivacaoPedidoPV &ef)
    {
        QStringList l;
        TDataSet *p = &ef.QueryCPRPG;
        for (int r = 1; r <= p->RecordCount(); ++r)
            l << QStringLiteral("%1:%2:%3")
                     .arg(p->ValueAt(r, p->FieldByName(QStringLiteral("parcela"))).toString(),
                          p->ValueAt(r, p->FieldByName(QStringLiteral("check"))).toString(),
                          p->ValueAt(r, p->FieldByName(QStringLiteral("cprpgdpag"))).toDate().toString(u"dd/MM"));
        return l.join(u' ');
    }
};

TEST_F(EfetivacaoVarejo, OpensTheOpenReceivableInstalmentsOfTheOrdersInvoice)
{
    kv::EfetivacaoPedidoPV ef;
    ASSERT_TRUE(ef.Abre(700));
    // Both open instalments come in unmarked and without a payment date.
    EXPECT_EQ(parcelas(ef), "4321-1/1:: 4321-1/2::");
    EXPECT_EQ(campo(&ef.QueryCPRPG, "tcdes") + u'/' + campo(&ef.QueryCPRPG, "Devdes") + u'/'
                  + campo(&ef.QueryCPRPG, "DevFan") + u'/' + campo(&ef.QueryCPRPG, "ContaDes"),
              "DINHEIRO/MERCADO AZUL/AZUL/VENDAS");
    EXPECT_EQ(barras(ef), "00 00,00 | 00 00,00 | 00 0,00");
    // The documents dataset is already open, so a document can be inserted at once.
    EXPECT_TRUE(ef.QueryDoc.Active() && ef.QueryDoc.IsEmpty());
    // An order without an invoice has nothing to settle.
    EXPECT_FALSE(ef.Abre(701));
}

TEST_F(EfetivacaoVarejo, MarksAndUnmarksInstalmentsWithTheirTotalsAndPaymentDate)
{
    kv::EfetivacaoPedidoPV ef;
    // DataPagamento must be set before the marks, because each mark copies it into cprpgdpag
    // (03/05 below).
    ef.DataPagamento = QDateTime(QDate(2024, 5, 3), QTime(9, 0));
    ASSERT_TRUE(ef.Abre(700));
    // MarcaParcela toggles the current row, and the cursor starts on the first instalment.
    ef.MarcaParcela();
    EXPECT_EQ(parcelas(ef), "4321-1/1:X:03/05 4321-1/2::");
    EXPECT_EQ(barras(ef), "01 40,00 | 00 00,00 | 01 40,00");
    ef.QueryCPRPG.Next();
    ef.MarcaParcela();
    // The two instalments together give 40,00 + 40,50 = 80,50.
    EXPECT_EQ(barras(ef), "02 80,50 | 00 00,00 | 02 80,50");
    // Toggling the same row again unmarks it and clears its date.
    ef.MarcaParcela();
    EXPECT_EQ(parcelas(ef), "4321-1/1:X:03/05 4321-1/2::");
    EXPECT_EQ(barras(ef), "01 40,00 | 00 00,00 | 01 40,00");

    // The title marks every instalment, and then unmarks every one: nothing
    // marked is a total of 0, whatever was unmarked by hand meanwhile.
    ef.MarcaTodas();
    EXPECT_EQ(ef.TituloMarca, "X");
    EXPECT_EQ(parcelas(ef), "4321-1/1:X:03/05 4321-1/2:X:03/05");
    EXPECT_EQ(barras(ef), "02 80,50 | 00 00,00 | 02 80,50");
    // After marking all, the cursor is back on the first row.
    EXPECT_EQ(ef.QueryCPRPG.RecNo(), 1);
    // Unmarks the first row by hand. TituloMarca is still "X", so the next MarcaTodas unmarks
    // every row.
    ef.MarcaParcela();
    ef.MarcaTodas();
    EXPECT_EQ(ef.TituloMarca, "");
    EXPECT_EQ(parcelas(ef), "4321-1/1:: 4321-1/2::");
    EXPECT_EQ(barras(ef), "00 00,00 | 00 00,00 | 00 0,00");
    // Nothing is written by marking.
    EXPECT_EQ(valor("select count(*) from cprpg where cprpgdpag is not null"), "0");
}

TEST_F(EfetivacaoVarejo, TitleSearchFindsByPrefixOrSaysSo)
{
    kv::EfetivacaoPedidoPV ef;
    ASSERT_TRUE(ef.Abre(700));
    // When the search finds the instalment, the cursor moves to it.
    EXPECT_TRUE(ef.LocalizaParcela(QStringLiteral("parcela"), QStringLiteral("4321-1/2")));
    EXPECT_EQ(ef.QueryCPRPG.RecNo(), 2);
    // The script queues the answers for the next modal messages in order, and "&OK" closes the
    // refusal.
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    EXPECT_FALSE(ef.LocalizaParcela(QStringLiteral("cprpgnn"), QStringLiteral("999")));
    // The section taken runs from the second line of the message text to its end.
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Parcela não encontrada.");
    // A failed search leaves the cursor where it was.
    EXPECT_EQ(ef.QueryCPRPG.RecNo(), 2);
}

TEST_F(EfetivacaoVarejo, NewDocumentsNeedAMarkedInstalmentAndTakeTheOpenDifference)
{
    kv::EfetivacaoPedidoPV ef;
    ASSERT_TRUE(ef.Abre(700));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // With nothing marked, the insert shows its message and aborts, and no document row is
        // left behind.
        EXPECT_THROW(ef.QueryDoc.Insert(), EAbort);
        EXPECT_EQ(script.last().text.section(u'\n', 1),
                  "Indique o Parceiro padrão para a renegociação posicionando o cursor no registro desejado.");
        EXPECT_TRUE(ef.QueryDoc.IsEmpty());
    }
    ef.MarcaParcela();
    ef.QueryCPRPG.Next();
    ef.MarcaParcela();
    // Insert in the instalment grid: the second instalment's boleto data.
    ef.InsereDocumentoDaParcela();
    TDataSet *d = &ef.QueryDoc;
    EXPECT_EQ(QStringList({campo(d, "docempparcod"), campo(d, "doctipo"), campo(d, "docsta"), campo(d, "doccod"),
                           campo(d, "doctccod"), campo(d, "docnn"), campo(d, "docnum"), campo(d, "docv"),
                           campo(d, "docdevparcod"), campo(d, "docrcaparcod"), campo(d, "doc_conta_id"),
                           campo(d, "doc_cc_id"), campo(d, "doc_cart_codigo"), campo(d, "doc_notafiscal"),
                           campo(d, "doc_arq_remessa"), campo(d, "docfunparcod"),
                           d->FieldByName(QStringLiteral("docdvenc"))->AsDateTime().date().toString(u"dd/MM/yyyy"),
                           d->FieldByName(QStringLiteral("docdvenco"))->AsDateTime().date().toString(u"dd/MM/yyyy")})
                  .join(u'|'),
              "10|CRC|LA|0|2|00012345|4321|80,5|50|60|5|2|3|4321|REM01|101|01/07/2024|01/07/2024");
    EXPECT_EQ(campo(d, "cobranca"), "BOLETO");
    // The document covers both instalments: the difference row shows 2 − 1 = 1 instalment and
    // 80,50 − 80,50 = 0,00.
    EXPECT_EQ(barras(ef), "02 80,50 | 1 80,50 | 01 0,00");

    // Typed in the document grid: the company and "CRC", the difference left.
    d->Edit();
    // Lowering the value to 50 leaves 80,50 − 50,00 = 30,50 open.
    d->FieldByName(QStringLiteral("docv"))->SetAsInteger(50);
    d->Post();
    EXPECT_EQ(barras(ef), "02 80,50 | 1 50,00 | 01 30,50");
    d->Append();
    // A new row takes the open 30,50 and the type "CRC", with no number yet.
    EXPECT_EQ(campo(d, "docv") + u'|' + campo(d, "doctipo") + u'|' + campo(d, "docnum"), "30,5|CRC|");
    // Collection type 2 is the one the first document showed as BOLETO.
    d->FieldByName(QStringLiteral("doctccod"))->SetAsInteger(2);
    d->Post();
    // A boleto without a number takes the invoice's.
    EXPECT_EQ(campo(d, "docnum"), "4321");
    // Two documents now cover the 80,50, so the difference row drops to 00 0,00.
    EXPECT_EQ(barras(ef), "02 80,50 | 2 80,50 | 00 0,00");
}

TEST_F(EfetivacaoVarejo, DocumentChecksBeforePosting)
{
    // Each case starts from a valid document and empties one field. The expected message names
    // that field.
    const struct Caso {
        const char *nome;
        const char *campo;
        const char *mensagem;
    } casos[] = {
        {"no collection type", "doctccod", "Informe o Tipo de Cobrança."},
        {"no account", "doc_conta_id", "Informe a Conta."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        kv::EfetivacaoPedidoPV ef;
        ASSERT_TRUE(ef.Abre(700));
        ef.MarcaParcela();
        ef.QueryDoc.Insert();
        ef.QueryDoc.FieldByName(QStringLiteral("doctccod"))->SetAsInteger(1);
        // In the first case this clear undoes the collection type set on the line before.
        ef.QueryDoc.FieldByName(QString::fromLatin1(c.campo))->Clear();
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // The refused post stays in dsInsert, so the user can complete the row instead of losing
        // it.
        EXPECT_THROW(ef.QueryDoc.Post(), EAbort);
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_EQ(script.last().text.section(u'\n', 1), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(ef.QueryDoc.State(), dsInsert);
    }
}

TEST_F(EfetivacaoVarejo, PastDueDatesAskAndCreditIsLimitedByTheCustomers)
{
    // The customer gets a credit of 30 to spend on documents.
    tdb.exec("insert into clicred (clicredcod, clicredcliparcod, clicredv, clicredtipo) values (1, 50, 30, 'C')");
    kv::EfetivacaoPedidoPV ef;
    ASSERT_TRUE(ef.Abre(700));
    ef.MarcaParcela();
    TDataSet *d = &ef.QueryDoc;
    d->Insert();
    d->FieldByName(QStringLiteral("doctccod"))->SetAsInteger(1);
    {
        // The instalment fell due long ago: the user may keep the date or not.
        kv::ModalScript script;
        // The two answers are taken in order: "Não" refuses the past due date and "Sim" keeps it.
        script.press(QStringLiteral("&Não")).press(QStringLiteral("&Sim"));
        EXPECT_FALSE(ef.ConfirmaVencimento());
        EXPECT_TRUE(script.last().text.contains(QStringLiteral("Data de Vencimento INFERIOR a data de hoje (")));
        EXPECT_TRUE(ef.ConfirmaVencimento());
    }
    d->FieldByName(QStringLiteral("docbaicredcli"))->SetAsInteger(20);
    EXPECT_TRUE(ef.ValidaCreditoDocumento(QStringLiteral("docbaicredcli")));
    // Using 20 of the 30 leaves 10,00 on the panel, though the document is not posted yet.
    EXPECT_EQ(ef.Painel(3, 6), "10,00");
    d->Post();
    d->Append();
    d->FieldByName(QStringLiteral("doctccod"))->SetAsInteger(1);
    // 10,01 is one cent above the 10,00 left, since the first document's 20 already counts.
    d->FieldByName(QStringLiteral("docbaicredcli"))->SetAsDecimal(kv::test::dv("10.01"));
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    EXPECT_FALSE(ef.ValidaCreditoDocumento(QStringLiteral("docbaicredcli")));
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Crédito insuficiente para esse cliente. ");
    // The refused amount is cleared, and the document stays open for another value.
    EXPECT_TRUE(d->FieldByName(QStringLiteral("docbaicredcli"))->IsNull());
    EXPECT_EQ(d->State(), dsInsert);
    EXPECT_EQ(ef.CreditoDisponivel(), kv::Decimal(10));
    // A due date before 1900 is refused as it is typed.
    script.press(QStringLiteral("&OK"));
    // A valid date goes in first, so the test can see that it survives the refusal.
    d->FieldByName(QStringLiteral("docdvenc"))->SetAsDateTime(QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    // The check runs on assignment, before any post, and the earlier date is kept.
    EXPECT_THROW(d->FieldByName(QStringLiteral("docdvenc"))->SetAsDateTime(QDateTime(QDate(1899, 12, 31), QTime(0, 0))),
                 EAbort);
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Data de Vencimento não pode ser INFERIOR ao ano de 1900.");
    EXPECT_EQ(d->FieldByName(QStringLiteral("docdvenc"))->AsDateTime().date(), QDate(2024, 6, 1));
}

TEST_F(EfetivacaoVarejo, GravarHandsTheMarkedInstalmentsAndDocumentsToTheServices)
{
    QStringList chamadas;
    // Lists the marked instalments of the data source handed to a service as "parcela@date".
    const auto marcadas = [](TDataSource *fonte) {
        QStringList l;
        TDataSet *p = fonte->DataSet();
        for (int r = 1; r <= p->RecordCount(); ++r)
            if (p->ValueAt(r, p->FieldByName(QStringLiteral("check"))).toString() == QLatin1String("X"))
                l << p->ValueAt(r, p->FieldByName(QStringLiteral("parcela"))).toString() + u'@'
                         + p->ValueAt(r, p->FieldByName(QStringLiteral("cprpgdpag"))).toDate().toString(u"dd/MM");
        return l.join(u',');
    };
    // The hook stands in for the settlement service and records its arguments instead of settling.
    kv::EfetivarComBaixaHook = [&](int tipo, int caixa, int carregamento, TDataSource *parcelas) {
        chamadas << QStringLiteral("baixa %1 %2 %3 %4").arg(tipo).arg(caixa).arg(carregamento).arg(marcadas(parcelas));
    };
    kv::EfetivarComRenegociacaoHook = [&](int tipo, int caixa, int carregamento, TDataSource *parcelas,
                                          TDataSource *documentos) {
        chamadas << QStringLiteral("renegociacao %1 %2 %3 %4 docs=%5")
                        .arg(tipo)
                        .arg(caixa)
                        .arg(carregamento)
                        .arg(marcadas(parcelas))
                        .arg(documentos->DataSet()->RecordCount());
    };
    kv::EfetivacaoPedidoPV ef;
    ef.DataPagamento = QDateTime(QDate(2024, 5, 3), QTime(9, 0));
    ASSERT_TRUE(ef.Abre(700));
    ef.MarcaParcela();
    {
        // Without documents it asks first; "No" settles nothing.
        kv::ModalScript script;
        script.press(QStringLiteral("&Não")).press(QStringLiteral("&Sim"));
        // The "Não" answer makes Efetiva return false before any service is called.
        EXPECT_FALSE(ef.Efetiva(3));
        EXPECT_TRUE(chamadas.isEmpty());
        EXPECT_TRUE(ef.Efetiva(3));
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Deseja efetivar estas parcelas?");
    }
    // Efetiva's argument arrives as the second value (3). The first and third arrive as 0, and
    // only the marked instalment is passed.
    EXPECT_EQ(chamadas, QStringList{"baixa 0 3 0 4321-1/1@03/05"});
    // After a settlement the marks and totals are cleared.
    EXPECT_EQ(barras(ef), "00 00,00 | 00 00,00 | 00 0,00");

    // With a document it asks nothing and renegotiates.
    chamadas.clear();
    // The screen is opened again so the test starts from fresh marks.
    ASSERT_TRUE(ef.Abre(700));
    ef.QueryCPRPG.Last();
    ef.MarcaParcela();
    ef.InsereDocumentoDaParcela();
    kv::ModalScript script;
    // With a document present, the renegotiation hook runs instead of the settlement hook, with no
    // question asked.
    EXPECT_TRUE(ef.Efetiva(3));
    EXPECT_EQ(chamadas, QStringList{"renegociacao 0 3 0 4321-1/2@03/05 docs=1"});
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(EfetivacaoVarejo, GravarWithoutTheServicesOrWithTheirRefusalSettlesNothing)
{
    // No hook is set, so the destructor's reset leaves both services empty.
    kv::EfetivacaoPedidoPV ef;
    ASSERT_TRUE(ef.Abre(700));
    ef.MarcaParcela();
    {
        kv::ModalScript script;
        // "&Sim" answers the question, and "&OK" closes the error that follows.
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        EXPECT_FALSE(ef.Efetiva(3));
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_EQ(script.last().text.section(u'\n', 1),
                  "A rotina \"EfetivarComBaixa\" não está disponível nesta versão do Kelvora.");
    }
    // The marks stay for another attempt.
    EXPECT_EQ(barras(ef), "01 40,00 | 00 00,00 | 01 40,00");
    // The hook refuses a cash register of 0 or less by throwing, as a real service might.
    kv::EfetivarComBaixaHook = [](int, int caixa, int, TDataSource *) {
        if (caixa <= 0)
            throw Exception(QStringLiteral("Informe o Caixa para Efetivação"));
    };
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
    // The exception's message is shown, and Efetiva returns false.
    EXPECT_FALSE(ef.Efetiva(0));
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Informe o Caixa para Efetivação");
    // The instalments in the database keep their statuses A, A and E, so nothing was settled.
    EXPECT_EQ(valor("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg where cprpgcprcod = 1"), "AAE");
}

TEST_F(EfetivacaoVarejo, GravarOpensTheCashDrawerUnlessItIsOpenAlready)
{
    QTemporaryDir registro;
    // Registry values go to a temporary folder so the key written below never outlives the test.
    kv::definirPastaRegistro(registro.path());
    void *biblioteca = dlopen(KV_TEST_IMPRESSORA_FISCAL, RTLD_NOW);
    ASSERT_NE(biblioteca, nullptr);
    // Points the Bematech key at the test library, so the code under test loads that library.
    GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), KV_TEST_IMPRESSORA_FISCAL);
    // teste_define sets the drawer state reported by the library, and teste_chamadas counts the
    // calls it received.
    const auto define = reinterpret_cast<void (*)(int, int, int, int, int)>(dlsym(biblioteca, "teste_define"));
    const auto chamadas = reinterpret_cast<int (*)()>(dlsym(biblioteca, "teste_chamadas"));
    // The drawer is used only when the company's configuration enables it.
    tdb.exec("update conf set conf_ecf_usa_gaveta = 'S' where confempparcod = 10");
    // An empty hook lets Efetiva succeed without settling anything.
    kv::EfetivarComBaixaHook = [](int, int, int, TDataSource *) {};
    // State 0 is an open drawer: only asked about. Closed: asked and opened.
    for (const auto &[estado, esperadas] : {std::pair{0, 1}, std::pair{1, 2}}) {
        kv::EfetivacaoPedidoPV ef;
        ASSERT_TRUE(ef.Abre(700));
        ef.MarcaParcela();
        define(estado, 1, 6, 0, 0);
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        EXPECT_TRUE(ef.Efetiva(1));
        EXPECT_EQ(chamadas(), esperadas) << estado;
    }
    // The library is unloaded and the registry folder reset for the tests that follow.
    dlclose(biblioteca);
    kv::definirPastaRegistro(QString());
}

TEST_F(EfetivacaoVarejo, LookupStatementsByColumn)
{
    using E = kv::EfetivacaoPedidoPV;
    // Positions 5 and 1 share one lookup, as do 14 and 11.
    EXPECT_EQ(E::SQLBuscaColunaEfetivacao(5, 1), E::SQLBuscaColunaEfetivacao(1, 1));
    EXPECT_EQ(E::SQLBuscaColunaEfetivacao(8, 2), "Select bancod as Código,bandes as Descrição from ban where "
                                                 "cast(bancod as varchar(254)) Like :0 order by bancod");
    EXPECT_EQ(E::SQLBuscaColunaEfetivacao(3, 2), "select parfan from par where parcod=:0");
    EXPECT_EQ(E::SQLBuscaColunaEfetivacao(14, 1), E::SQLBuscaColunaEfetivacao(11, 1));
    // Position 2 has no lookup and returns an empty statement.
    EXPECT_EQ(E::SQLBuscaColunaEfetivacao(2, 1), "");
    // Every statement runs.
    for (int posicao : {1, 3, 5, 8, 11, 13, 14, 30})
        for (int tipo : {1, 2})
            EXPECT_NO_THROW(RetornaValor(E::SQLBuscaColunaEfetivacao(posicao, tipo),
                                         tipo == 1 || posicao == 3 || posicao == 30 ? QVariant(1)
                                                                                    : QVariant(QStringLiteral("%"))))
                << posicao << '/' << tipo;
}

} // namespace
