// The receipt of a counter order without its window: two cash desks
// invoicing one order, the hand-off to the point-of-sale station against a
// local station, the NF-e result colours, RESTA and TROCO, and the payment
// lines kept in the cache until the settlement (recorded here).

#include "counter/cash_desk/RecebimentoCaixaBalcao.h"

#include "core/GanchosReceber.h"
#include "core/SqlHelpers.h"
#include "counter/cash_desk/tests/ApoioCaixaBalcao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/util/BaseException.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/ServidorTcp.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// NF-e is on for company 10, and card type 5 and cheque type 6 are added for the payment lines.
struct RecebimentoCaixa : ::testing::Test, kv::test::BancoCaixaBalcao {
    RecebimentoCaixa()
    {
        // A cash order over 30/60 days: two instalments of 90,00.
        tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (5, 'CARTAO CREDITO', 'CCR'), (6, 'CHEQUE', 'CH');"
                 "update conf set conf_usa_nfe = 'S' where confempparcod = 10");
        kv::test::PedidoBalcao(tdb, 700, 50, 1);
    }
    // The hook is global and is cleared so later tests do not call this test's lambda.
    ~RecebimentoCaixa() { kv::EfetivarComRenegociacaoHook = {}; }
    // linha builds a payment line from a dotted decimal text, with payment type 1 and due date
    // 20/06/2024 unless given.
    static kv::LinhaCobranca linha(const char *valor, int cobranca = 1, const char *vencimento = "20/06/2024")
    {
        kv::LinhaCobranca l;
        l.vencimento = QString::fromLatin1(vencimento);
        l.cobranca = cobranca;
        l.valor = Decimal::fromString(QString::fromLatin1(valor));
        return l;
    }
    // linhas lists each payment line as value/type, leaving QueryDoc's cursor past the end.
    static QString linhas(kv::RecebimentoCaixaBalcao &r)
    {
        QStringList l;
        for (r.QueryDoc.First(); !r.QueryDoc.Eof(); r.QueryDoc.Next())
            l << r.QueryDoc.FieldByName(QStringLiteral("docv"))->AsString() + u'/'
                     + r.QueryDoc.FieldByName(QStringLiteral("doctccod"))->AsString();
        return l.join(u' ');
    }
};

TEST_F(RecebimentoCaixa, TwoCashDesksReceivingOneOrderMakeOneInvoice)
{
    // Both desks invoice 700 at once. One is refused with the order's error prefix, leaving a
    // single invoice, a single receivable and the order at FT.
    const QString recusa = duasEstacoes([] { kv::FaturaPedidoRecebimento(700, 10); });
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("Erro no Faturamento do Pedido: 700 - "))) << recusa.toStdString();
    EXPECT_EQ(valor("select count(distinct nfinfcod) from nfi where nfippcod = 700"), "1");
    EXPECT_EQ(valor("select count(*) from cpr"), "1");
    EXPECT_EQ(valor("select pvsta from pv where pvcod = 700"), "FT");
    // A desk still showing the order cannot hand it to the station now.
    EXPECT_THROW(kv::GravaOperacaoRecebimento(700, 10, kv::opRecebimentoCupom), Exception);
    EXPECT_THROW(kv::GravaOperacaoRecebimento(700, 10, kv::opRecebimentoNF), Exception);
    EXPECT_EQ(valor("select pvsta || pvopnfcod from pv where pvcod = 700"), "FT212");
}

TEST_F(RecebimentoCaixa, TheHandOverToTheStationReleasesWhatTheOrderReserved)
{
    const QString reservado = QStringLiteral("select trim_scale(estqtderes) from est where estempparcod = 10 and "
                                             "estprocod = 1");
    // f_tratar_reserva is run first so that the value read before the hand-off is the recomputed
    // one.
    tdb.exec("select f_tratar_reserva(10)");
    const QString antes = valor(reservado);
    kv::GravaOperacaoRecebimento(700, 10, kv::opRecebimentoCupom);
    // The hand-off moves the order to EP with operation 214 and changes the product's reservation.
    EXPECT_EQ(valor("select pvsta || pvopnfcod from pv where pvcod = 700"), "EP214");
    const QString depois = valor(reservado);
    EXPECT_NE(depois, antes);
    tdb.exec("select f_tratar_reserva(10)");
    // Recomputing the reservations after the hand-off changes nothing, so the release is what the
    // recomputation would give.
    EXPECT_EQ(valor(reservado), depois);
}

TEST_F(RecebimentoCaixa, AnOrderPutOnHoldOrOpenedByAClerkMeanwhileIsNeitherHandedOverNorInvoiced)
{
    // While the cashier presses a button, another workstation holds the
    // order for a discount or a clerk opens it: the desk waits for that
    // workstation, then refuses, with nothing written.
    tdb.exec("insert into par (parcod, pardes, parfan, parmuncod, parsit) values (120, 'BETO BALCAO', 'BETO', 1, 'A');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 120)");
    const struct {
        const char *caso, *outra, *recusa;
    } casos[] = {
        {"held for a discount", "update pv set pvbloq = 'S' where pvcod = 700",
         "Pedido pendente de autorização de desconto!"},
        {"opened by a clerk", "update pv set pvusuparcodalterando = 120 where pvcod = 700", "BETO BALCAO!"},
    };
    const struct {
        const char *botao;
        std::function<void()> acao;
    } botoes[] = {
        {"fiscal coupon", [] { kv::GravaOperacaoRecebimento(700, 10, kv::opRecebimentoCupom); }},
        {"invoice", [] { kv::GravaOperacaoRecebimento(700, 10, kv::opRecebimentoNFe); }},
        {"invoicing", [] { kv::FaturaPedidoRecebimento(700, 10); }},
    };
    const QString notas = valor("select count(*) from nf");
    for (const auto &c : casos)
        for (const auto &b : botoes) {
            SCOPED_TRACE(std::string(c.caso) + " / " + b.botao);
            // Each pair starts from the same order: status MP, operation 212, not held and not
            // opened by anyone.
            tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'MP', pvopnfcod = 212, pvbloq = 'N', pvusuparcodalterando = 0 where "
                     "pvcod = 700");
            QString recusa = QStringLiteral("(no refusal)");
            // The other workstation's update and the cashier's button run as two stations. Any
            // refusal from the button is kept.
            kv::test::DuasEstacoes(tdb, db, [&] { ExecutaSQL(QString::fromLatin1(c.outra)); },
                                   [&] {
                                       try {
                                           b.acao();
                                       } catch (const kv::BaseException &e) {
                                           recusa = e.message();
                                       }
                                   });
            EXPECT_TRUE(recusa.endsWith(QString::fromUtf8(c.recusa))) << recusa.toStdString();
            // Every refusal leaves the order at MP 212 with no new invoice.
            EXPECT_EQ(valor("select pvsta || pvopnfcod from pv where pvcod = 700"), "MP212");
            EXPECT_EQ(valor("select count(*) from nf"), notas);
        }
}

TEST_F(RecebimentoCaixa, TheInvoiceKeyAndNumberComeBackAndItsNFeRowIsTheOneHandedOver)
{
    // With operation 213, invoicing returns the invoice's code and its number.
    tdb.exec("update pv set pvopnfcod = 213 where pvcod = 700");
    const kv::NotaRecebimento nota = kv::FaturaPedidoRecebimento(700, 10);
    ASSERT_GT(nota.nfcod, 0);
    EXPECT_EQ(QString::number(nota.nfnum), valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nota.nfcod)));
    // The server leaves the emission kind empty: an invoice of its own.
    auto q = AbreConsulta(kv::SQLNotaNFeRecebimento(nota.nfcod, 10));
    ASSERT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->FieldByName(QStringLiteral("nfcod"))->AsInteger(), nota.nfcod);
    EXPECT_EQ(q->FieldByName(QStringLiteral("check"))->AsString(), "X");
    EXPECT_EQ(q->FieldByName(QStringLiteral("pardes"))->AsString() + u' ' + q->FieldByName("ufsigla")->AsString(),
              "MERCADO AZUL SP");
    // Another company's key finds nothing.
    EXPECT_TRUE(AbreConsulta(kv::SQLNotaNFeRecebimento(nota.nfcod, 11))->IsEmpty());
    // An invoice with no protocol gives an empty protocol.
    EXPECT_EQ(kv::ProtocoloNFeRecebimento(nota.nfcod), "");
}

TEST_F(RecebimentoCaixa, TheStationIsReadUntilFimAndEveryFailureRaises)
{
    // Short waits keep the tests quick: the connection wait, each read's wait, and the number of
    // empty reads allowed.
    kv::EsperasPDV rapidas;
    rapidas.conexao = 2000;
    rapidas.leitura = 100;
    rapidas.leiturasVazias = 3;
    QStringList recebidas;
    const auto guarda = [&](const QString &l) { recebidas << l; };
    {
        QByteArray pedido;
        // The station keeps what it was sent and answers with lines that include an empty one,
        // "fim", and text after it.
        kv::test::ServidorTcp estacao([&](int fd) {
            char buf[16] = {};
            if (::recv(fd, buf, sizeof buf - 1, 0) > 0)
                pedido = buf;
            kv::test::ServidorTcp::envia(fd, "CUPOM 12\r\n\r\nTOTAL 90,00\nfim\r\nDEPOIS\r\n");
        });
        EXPECT_TRUE(kv::EnviaPedidoPDV(QStringLiteral("127.0.0.1"), QString::number(estacao.porta), guarda, rapidas));
        estacao.aguardaAtendimento(2000);
        // The request sent is "i!" with CRLF.
        EXPECT_EQ(pedido, "i!\r\n");
        // The empty line is skipped, reading stops at "fim" and keeps it, and "DEPOIS" is never
        // read.
        EXPECT_EQ(recebidas, (QStringList{"CUPOM 12", "TOTAL 90,00", "fim"}));
    }
    {
        // A station that says nothing: three empty reads, no closing message.
        recebidas.clear();
        // The station reads the request and stays silent. After the allowed empty reads, the call
        // returns false with nothing received.
        kv::test::ServidorTcp estacao([](int fd) {
            char buf[16];
            ::recv(fd, buf, sizeof buf, 0);
            ::usleep(600 * 1000);
        });
        EXPECT_FALSE(kv::EnviaPedidoPDV(QStringLiteral("127.0.0.1"), QString::number(estacao.porta), guarda, rapidas));
        EXPECT_TRUE(recebidas.isEmpty());
    }
    {
        // A station that keeps talking without "fim" is let go after the
        // lines allowed, without the closing message.
        recebidas.clear();
        kv::EsperasPDV poucas = rapidas;
        // With linhasMaximas at 10, only ten of the 50 lines are kept and the call returns false.
        poucas.linhasMaximas = 10;
        kv::test::ServidorTcp estacao([](int fd) {
            char buf[16];
            ::recv(fd, buf, sizeof buf, 0);
            for (int i = 0; i < 50; ++i)
                kv::test::ServidorTcp::envia(fd, "TEXTO\r\n");
            ::usleep(600 * 1000);
        });
        EXPECT_FALSE(kv::EnviaPedidoPDV(QStringLiteral("127.0.0.1"), QString::number(estacao.porta), guarda, poucas));
        EXPECT_EQ(recebidas, QStringList(10, QStringLiteral("TEXTO")));
    }
    // falha returns the error message, or "(no error)" if the call returned normally.
    const auto falha = [&](const QString &porta) {
        try {
            kv::EnviaPedidoPDV(QStringLiteral("127.0.0.1"), porta, guarda, rapidas);
        } catch (const kv::BaseException &e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    };
    {
        // A station that sends one line and closes the connection raises an error, not a false
        // return.
        kv::test::ServidorTcp estacao([&](int fd) { kv::test::ServidorTcp::envia(fd, "LINHA\r\n"); });
        EXPECT_EQ(falha(QString::number(estacao.porta)), "Conexão encerrada pelo PDV.");
    }
    // A closed port cannot be connected to, an empty port is not an integer, and 70000 is beyond
    // the highest TCP port, 65535.
    EXPECT_TRUE(falha(QString::number(kv::test::ServidorTcp::portaFechada())).startsWith("Não foi possível conectar"));
    EXPECT_EQ(falha(QString()), "'' is not a valid integer value");
    EXPECT_EQ(falha(QStringLiteral("70000")), "Porta inválida: 70000");
}

TEST_F(RecebimentoCaixa, ResultBlocksAreColouredByTheirStatusWord)
{
    const struct {
        const char *situacao, *cor;
    } casos[] = {{"confirmada", "green"}, {"denegada", "#FF9933"}, {"não confirmada", "red"}, {"cancelada", "red"}};
    for (const auto &c : casos) {
        // The block opens a font with the status colour, then a paragraph with each label followed
        // by its value, and closes both.
        const QStringList bloco = kv::BlocoResultadoNFe({"N:", "C:", "S:", "M:"}, "12", "3524", QString::fromUtf8(c.situacao),
                                                        "Autorizado");
        EXPECT_EQ(bloco, (QStringList{QStringLiteral("<font color = '") + QString::fromLatin1(c.cor) + "'>", "<p>",
                                      "N:12", "C:3524", "S:" + QString::fromUtf8(c.situacao), "M:Autorizado", "</p>",
                                      "</font>"}))
            << c.situacao;
    }
}

TEST_F(RecebimentoCaixa, RestaAndTrocoOfATotalAndWhatWasPaid)
{
    const struct {
        const char *total, *pago, *resta, *troco;
    } casos[] = {{"180", "90", "90", "0"}, {"180", "180", "0", "0"}, {"180", "200", "0", "20"},
                 {"1234.56", "0", "1234.56", "0"}};
    for (const auto &c : casos) {
        const kv::RestaTroco r = kv::CalculaRestaTroco(Decimal::fromString(QString::fromLatin1(c.total)),
                                                       Decimal::fromString(QString::fromLatin1(c.pago)));
        EXPECT_EQ(r.resta, Decimal::fromString(QString::fromLatin1(c.resta))) << c.total << " " << c.pago;
        EXPECT_EQ(r.troco, Decimal::fromString(QString::fromLatin1(c.troco))) << c.total << " " << c.pago;
    }
}

TEST_F(RecebimentoCaixa, LinesStayInTheCacheUntilTheyCoverTheMarkedInstalments)
{
    const kv::NotaRecebimento nota = kv::FaturaPedidoRecebimento(700, 10);
    kv::RecebimentoCaixaBalcao r;
    // The invoice has two instalments of 90. TotalReceber gives 180 and TotalPago 0 before
    // anything is paid.
    r.Abre(nota.nfcod, 10);
    ASSERT_EQ(r.QueryCPRPG.RecordCount(), 2);
    EXPECT_EQ(kv::RecebimentoCaixaBalcao::TotalReceber(nota.nfcod, 10), Decimal(180));
    EXPECT_EQ(kv::RecebimentoCaixaBalcao::TotalPago(nota.nfcod, 10), Decimal());
    // MarcaPrimeira marks the first instalment, so the amount to cover is 90.
    r.MarcaPrimeira();
    EXPECT_EQ(r.Total, Decimal(90));
    EXPECT_EQ(r.QueryCPRPG.FieldByName(QStringLiteral("check"))->AsString(), "X");

    // A due date with digits that is no date leaves nothing half-built.
    EXPECT_THROW(r.IncluiDocumento(linha("60", 1, "31/02/2024")), kv::EConvertError);
    EXPECT_EQ(linhas(r), "");
    // IncluiDocumento returns true while the marked amount is not yet covered: 90 − 60 leaves 30.
    EXPECT_TRUE(r.IncluiDocumento(linha("60")));
    EXPECT_EQ(r.Falta(), Decimal(30));
    const TDataSet *d = &r.QueryDoc;
    // The line takes status LA, type CRC, customer 50, company 10, employee 101 and the given due
    // date, with no bank.
    EXPECT_EQ(d->FieldByName("docsta")->AsString() + u' ' + d->FieldByName("doctipo")->AsString() + u' '
                  + d->FieldByName("docdevparcod")->AsString() + u' ' + d->FieldByName("docempparcod")->AsString() + u' '
                  + d->FieldByName("docfunparcod")->AsString() + u' '
                  + d->FieldByName("docdvenc")->AsDateTime().date().toString(u"dd/MM/yyyy"),
              "LA CRC 50 10 101 20/06/2024");
    EXPECT_TRUE(d->FieldByName("docbancod")->IsNull());

    // The covering line: the settlement gets the marked instalment and both
    // lines; when it fails only the line just added goes.
    EXPECT_FALSE(r.IncluiDocumento(linha("30", 5)));
    int parcelas = -1;
    QString documentos;
    // The hook sees one instalment, only the marked one, and both lines, then throws as a failing
    // settlement would.
    kv::EfetivarComRenegociacaoHook = [&](int tipo, int caixa, int, TDataSource *p, TDataSource *docs) {
        parcelas = p->DataSet()->RecordCount();
        documentos = QString::number(tipo) + u'/' + QString::number(caixa) + u' ' + linhas(r);
        throw Exception(QStringLiteral("Informe o Caixa para Efetivação"));
    };
    try {
        // Efetiva(0) passes 0 as the cash desk, which the hook receives along with type 0.
        r.Efetiva(0);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Informe o Caixa para Efetivação");
    }
    EXPECT_EQ(parcelas, 1);
    EXPECT_EQ(documentos, "0/0 60/1 30/5");
    // The failure removes only the covering card line. The 60 cash line stays and 30 is missing
    // again.
    EXPECT_EQ(linhas(r), "60/1");
    EXPECT_EQ(r.Falta(), Decimal(30));
    // The instalments stay marked, the list whole.
    EXPECT_FALSE(r.QueryCPRPG.Filtered());
    EXPECT_EQ(r.Total, Decimal(90));

    // A card line cannot be removed; any other can.
    EXPECT_FALSE(r.IncluiDocumento(linha("30", 5)));
    r.QueryDoc.Last();
    EXPECT_TRUE(r.DocumentoCartao());
    // ExcluiDocumento throws for the card line and removes the cash line, leaving 30 in the lines'
    // total.
    EXPECT_THROW(r.ExcluiDocumento(), Exception);
    r.QueryDoc.First();
    r.ExcluiDocumento();
    EXPECT_EQ(linhas(r), "30/5");
    EXPECT_EQ(r.TotalLinhas, Decimal(30));
}

} // namespace
