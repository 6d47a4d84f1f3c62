// D-TEF against a stand-in of its client library built in the test tree:
// the card type and administrative menu, the widths of value and document,
// the response built from the transaction records and the receipt file
// split at "NSU D-TEF", confirmations closing the library's transaction only
// for the last card, result 11, untrusted records and receipts, a library
// lacking an entry point, and a sale left by a killed cash desk.

#include "counter/tef/TRURoTEFDCliDTEF.h"
#include "counter/tef/tests/ComponenteTEFTeste.h"
#include "platform/ui/Forms.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// A plain record of a credit sale on 10/01/2026 at 10:20:30, instalments
// by the card issuer, institution 07, authorisation A1B2C3.
QByteArray registroPlano(const QByteArray &produto = "CCR")
{
    // Builds a 230-byte record of spaces with each field at a fixed offset: product at 10, the
    // moment at 13 as day, month, year, hour, minute, second, institution at 59, a withdrawal of
    // 5,00 in cents at 214. Only a debit product makes that withdrawal count; a credit one leaves
    // it out.
    QByteArray r(230, ' ');
    r.replace(10, 3, produto);
    r.replace(13, 14, "10012026102030");
    r.replace(59, 2, "07");
    r.replace(111, 2, "PC");
    r.replace(146, 6, "QR0001");
    r.replace(166, 6, "A1B2C3");
    r.replace(214, 12, "000000000500");
    return r;
}

// Discount 1,50, brand 0001, acquirer 12345678000199.
QByteArray registroEstendido(const QByteArray &desconto = "000000000150")
{
    // The discount sits at 50 as 12 digits in cents, so the default "000000000150" reads 1,50. A
    // text that is not a number there makes the whole sale fail.
    QByteArray r(140, ' ');
    r.replace(50, 12, desconto);
    r.replace(74, 4, "0001");
    r.replace(119, 14, "12345678000199");
    return r;
}

// Seven lines, with the fifth holding "NSU D-TEF". The receipt is cut after that line, so the
// first copy gets L1 to the NSU line and the second copy gets L6 and L7.
const QByteArray Recibo = "L1\nL2\nL3\nL4\nNSU D-TEF 102030\nL6\nL7\n";

class CliDTEF : public kv::test::ComponenteTEFTeste
{
protected:
    void SetUp() override
    {
        ComponenteTEFTeste::SetUp();
        falsa = std::make_unique<kv::test::DTEFFalsa>(QStringLiteral(KV_DPOSDRV_FALSA));
        resp = pasta.filePath(QStringLiteral("dtef")) + QLatin1Char('/');
        QDir().mkpath(resp);
        falsa->Configura(resp, QStringLiteral("001"));
        falsa->Log(registroPlano(), registroEstendido());
        falsa->Recibo(Recibo);
        dt = prepara(tef.get());
        relogio.agora = QDateTime(QDate(2026, 1, 10), QTime(10, 20, 30));
        // These two values come back in the identification call as "Kelvora|1.0|11". A component
        // created later without them sends empty fields there.
        tef->Identificacao.NomeAplicacao = QStringLiteral("Kelvora");
        tef->Identificacao.VersaoAplicacao = QStringLiteral("1.0");
        tef->Inicializar(gpCliDTEF);
    }
    // Shared by SetUp and by the killed-desk test, which prepares each new component the same way.
    // The response folder is given with surrounding spaces, and ArqResp still returns the plain
    // folder.
    TRURoTEFDCliDTEF *prepara(TRURoTEFD *t)
    {
        TRURoTEFDCliDTEF *d = t->TEFCliDTEF();
        d->PastaBiblioteca = QFileInfo(QStringLiteral(KV_DPOSDRV_FALSA)).path();
        d->SetArqResp(QStringLiteral("  ") + resp + QStringLiteral(" "));
        d->NumeroTerminal = QStringLiteral("001");
        // A negative item is the card-type question asked by CRT; any other item is the
        // confirmation question asked by CNF. So tipoCartao and confirmacao script the two answers
        // separately.
        d->OnObtemInformacao = [this](int &item) {
            informacoes.append(item);
            item = item < 0 ? tipoCartao : confirmacao;
        };
        // Hands out the scripted menu choices in order. When the script runs out it answers -1
        // without going back.
        d->OnExibeMenu = [this](const QString &, const QStringList &, int &item, bool &voltar) {
            const auto escolha = escolhas.isEmpty() ? std::pair<int, bool>(-1, false) : escolhas.takeFirst();
            item = escolha.first;
            voltar = escolha.second;
            ++menus;
        };
        return d;
    }
    // Also matches FinalizaTransacao, which the menu test removes before comparing.
    QStringList chamadasTransacao() const
    {
        return falsa->Registro().filter(QStringLiteral("Transacao"));
    }

    std::unique_ptr<kv::test::DTEFFalsa> falsa;
    QString resp;
    TRURoTEFDCliDTEF *dt = nullptr;
    QList<int> informacoes;
    int tipoCartao = 1;
    int confirmacao = 1;
    // Each pair is the chosen index and whether the user asked to go back.
    QList<std::pair<int, bool>> escolhas;
    int menus = 0;
};

TEST_F(CliDTEF, ACardSaleBuildsItsResponseFromTheRecordsAndTheReceipt)
{
    EXPECT_EQ(dt->ArqResp(), resp);
    EXPECT_EQ(falsa->Registro().mid(0, 2),
              (QStringList{"InicializaDPOS", "IdentificacaoAutomacaoComercial|Kelvora|1.0|11"}));
    tef->SetAutoEfetuarPagamento(true);

    // 12.5 travels as 000000001250 and document 123 as 000123. The third field of the call is the
    // clock's 102030.
    ASSERT_TRUE(dt->CRT(Decimal::fromString(u"12.5"), QStringLiteral("03"), QStringLiteral("123")));

    EXPECT_EQ(chamadasTransacao(), QStringList{"TransacaoCartaoCredito|000000001250|000123|102030"});
    // A sale asks only the card type. The confirmation question waits for CNF.
    EXPECT_EQ(informacoes, QList<int>{-1});
    ASSERT_EQ(tef->RespostasPendentes()->Count(), 1);
    TRURoTEFDResp *r = tef->RespostasPendentes()->Resposta(0);
    ASSERT_NE(dynamic_cast<TRURoTEFDRespCliDTEF *>(r), nullptr);
    EXPECT_EQ(r->NSU, QStringLiteral("102030"));
    EXPECT_EQ(r->ModalidadePagto, QStringLiteral("0203"));
    EXPECT_EQ(r->ModalidadePagtoExtenso, QStringLiteral("Cartão de Crédito"));
    EXPECT_EQ(r->ModalidadePagtoDescrita, QStringLiteral("T.E.F."));
    EXPECT_EQ(r->DataHoraTransacaoComprovante, QDateTime(QDate(2026, 1, 10), QTime(10, 20, 30)));
    EXPECT_EQ(r->Instituicao, QStringLiteral("07"));
    EXPECT_EQ(r->CodigoAutorizacaoTransacao, QStringLiteral("A1B2C3"));
    EXPECT_EQ(r->CodigoBandeiraPadrao, QStringLiteral("0001"));
    EXPECT_EQ(r->NFCeSAT.CNPJCredenciadora, QStringLiteral("12345678000199"));
    EXPECT_EQ(r->Desconto, Decimal::fromString(u"1.50"));
    // 899-103 less the discount (a credit card carries no withdrawal).
    EXPECT_EQ(r->ValorTotal, Decimal::fromString(u"11.00"));
    EXPECT_EQ(r->Rede, QStringLiteral("1"));
    EXPECT_EQ(r->DocumentoVinculado, QStringLiteral("123"));
    // Split after the line holding "NSU D-TEF", the 5th.
    EXPECT_EQ(r->ImagemComprovante1aVia, (QStringList{"L1", "L2", "L3", "L4", "NSU D-TEF 102030"}));
    EXPECT_EQ(r->ImagemComprovante2aVia, (QStringList{"L6", "L7"}));
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("pagamento 03 12,50"))) << ecf.chamadas.join(u',').toStdString();
    // The approved card keeps one backup until it is confirmed.
    EXPECT_EQ(dt->ArquivosBackup().size(), 1);
}

// The total is the amount plus a debit card's withdrawal less a discount;
// a discount of 0 writes no line.
TEST_F(CliDTEF, WithdrawalAndDiscountAdjustTheTotal)
{
    struct Caso
    {
        const char *nome;
        QByteArray produto, desconto;
        const char *total;
        bool linhaSaque, linhaDesconto;
    };
    const Caso casos[] = {
        {"debit with withdrawal and discount", "CDB", "000000000150", "16.00", true, true},
        {"debit without discount", "CDB", "000000000000", "17.50", true, false},
        {"credit with discount", "CCR", "000000000150", "11.00", false, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case must start with no pending response and no backup left by the previous sale,
        // or the count and the backup checks would see two sales.
        tef->RespostasPendentes()->Clear();
        falsa->Log(registroPlano(c.produto), registroEstendido(c.desconto));
        ASSERT_TRUE(dt->CRT(Decimal::fromString(u"12.50"), QStringLiteral("01")));
        ASSERT_EQ(tef->RespostasPendentes()->Count(), 1);
        TRURoTEFDResp *r = tef->RespostasPendentes()->Resposta(0);
        EXPECT_EQ(r->ValorTotal, Decimal::fromString(QString::fromLatin1(c.total)));
        EXPECT_EQ(r->Conteudo.AchaLinha(130) >= 0, c.linhaSaque);
        EXPECT_EQ(r->Conteudo.AchaLinha(135) >= 0, c.linhaDesconto);
        EXPECT_EQ(r->Saque, c.linhaSaque ? Decimal(5) : Decimal());
        for (const QString &b : dt->ArquivosBackup())
            QFile::remove(b);
    }
}

// The value is 12 digits in cents: 0.07 gives 7, and 99999999999.99 fills all 12. The document is
// 6 digits, zero-padded on the left; "12345678" keeps only its first six, "123456".
TEST_F(CliDTEF, ValueAndDocumentTravelWithTheirWidths)
{
    struct Caso
    {
        const char *valor, *documento;
        QByteArray textoValor, textoDocumento;
    };
    const Caso casos[] = {
        {"12.5", "123", "000000001250", "000123"},
        {"0.07", "", "000000000007", "000000"},
        {"99999999999.99", "12345678", "999999999999", "123456"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(TRURoTEFDCliDTEF::TextoValor(Decimal::fromString(QString::fromLatin1(c.valor))), c.textoValor);
        EXPECT_EQ(TRURoTEFDCliDTEF::TextoDocumento(QString::fromLatin1(c.documento)), c.textoDocumento);
    }
    // An empty document travels as zeros and is recorded as the request number.
    dt->IDSeq = 41;
    ASSERT_TRUE(dt->CRT(Decimal(10), QStringLiteral("01")));
    EXPECT_EQ(chamadasTransacao(), QStringList{"TransacaoCartaoCredito|000000001000|000000|102030"});
    EXPECT_EQ(tef->RespostasPendentes()->Resposta(0)->DocumentoVinculado, QStringLiteral("42"));
}

TEST_F(CliDTEF, ACardIsChargedInCentsOnceAndReportedUndoneWhenThePrinterRefusesIt)
{
    tef->SetAutoEfetuarPagamento(true);
    // The first field sent to the library for each of the three cent cases, in cents.
    const char *enviados[] = {"000000001000", "000000001002", "000000001000"};
    for (int i = 0; i < 3; ++i) {
        const kv::test::VendaCentavos &v = kv::test::VendasCentavos[i];
        SCOPED_TRACE(v.valor);
        // Limpa is always followed by a new Configura, log and receipt wherever another sale is to
        // be approved.
        falsa->Limpa();
        falsa->Configura(resp, QStringLiteral("001"));
        falsa->Log(registroPlano(), registroEstendido("000000000000"));
        falsa->Recibo(Recibo);
        kv::test::PreparaVenda(ecf, v);
        EXPECT_EQ(dt->CRT(kv::test::ValorDe(v), QStringLiteral("01"), QStringLiteral("123")), v.pago);
        EXPECT_EQ(chamadasTransacao().value(0).section(u'|', 1, 1), QLatin1String(enviados[i]));
        kv::test::ConfereVenda(*tef, dt, ecf, v);
    }
}

// A card type of zero or below is refused before the library is touched. Type 4 has no library
// function and ends with -1. Type 2 reaches the library, whose 5 becomes the message. None of the
// cases leaves a response or a backup.
TEST_F(CliDTEF, RefusalsBeforeAndAfterTheLibrary)
{
    struct Caso
    {
        const char *nome;
        int tipoCartao;
        int retorno;
        QString erro;
        bool chamaBiblioteca;
    };
    const Caso casos[] = {
        {"card type 0", 0, 0, "Tipo de cartão não informado", false},
        {"card type -3", -3, 0, "Tipo de cartão não informado", false},
        {"card type without a function", 4, 0, "Retorno DTEF -> -1", false},
        {"the library refuses", 2, 5, "Retorno DTEF -> 5", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        falsa->Limpa();
        falsa->Configura(resp, QStringLiteral("001"));
        // The first value is what the transaction call returns and the second what the
        // confirmation call returns, as CNF below sets only the second.
        falsa->Retornos(c.retorno, 0);
        tipoCartao = c.tipoCartao;
        EXPECT_EQ(kv::test::MensagemDe([&] { dt->CRT(Decimal(10), QStringLiteral("01")); }), c.erro);
        EXPECT_EQ(!chamadasTransacao().isEmpty(), c.chamaBiblioteca);
        EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
        EXPECT_TRUE(dt->ArquivosBackup().isEmpty());
    }
}

// The first CNF leaves the second card unconfirmed, so the library's transaction stays open. Once
// the first is marked sent, confirming 222222 is the last and adds FinalizaTransacao.
TEST_F(CliDTEF, OnlyTheLastConfirmationClosesTheLibraryTransaction)
{
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<TRURoTEFDRespCliDTEF>();
        r->NSU = QString::number(111111 * (i + 1));
        tef->RespostasPendentes()->Add(std::move(r));
    }
    falsa->Limpa();
    dt->CNF(QStringLiteral("1"), QStringLiteral("111111"), QString());
    EXPECT_EQ(falsa->Registro(), QStringList{"ConfirmaCartaoCredito|111111"});

    tef->RespostasPendentes()->Resposta(0)->SetCNFEnviado(true);
    falsa->Limpa();
    confirmacao = 2;
    dt->CNF(QStringLiteral("2"), QStringLiteral("222222"), QString());
    EXPECT_EQ(falsa->Registro(), (QStringList{"ConfirmaCartaoDebito|222222", "FinalizaTransacao"}));

    struct Caso
    {
        const char *nome;
        QString rede;
        int confirmacao, retorno;
        QStringList chamadas;
        bool avisa;
    };
    // The answered confirmation picks the function: 1 credit, 2 debit, 3 voucher, 13 the generic
    // one, a negative answer closes without a card, and 7 calls nothing. Network "0" is only
    // asked. A confirmation returning 11 also tells the cashier the transaction was not done.
    const Caso casos[] = {
        {"administrative response: only asked", "0", 1, 0, {}, false},
        {"negative answer closes without a card", "1", -5, 0, {"FinalizaTransacao", "FinalizaTransacao"}, false},
        {"QR code through the generic function", "13", 13, 0, {"ConfirmaCartao|222222", "FinalizaTransacao"}, false},
        {"unknown answer calls nothing", "1", 7, 0, {}, false},
        {"result 11: not done", "1", 3, 11, {"ConfirmaCartaoVoucher|222222", "FinalizaTransacao"}, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        falsa->Limpa();
        falsa->Retornos(0, c.retorno);
        ecf.mensagens.clear();
        informacoes.clear();
        confirmacao = c.confirmacao;
        dt->CNF(c.rede, QStringLiteral("222222"), QString());
        // In every case CNF asks item 0, never the card type.
        EXPECT_EQ(informacoes, QList<int>{0});
        EXPECT_EQ(falsa->Registro(), c.chamadas);
        EXPECT_EQ(ecf.mensagens.contains(QStringLiteral("opmOK: Transação não efetuada.")), c.avisa);
    }
}

TEST_F(CliDTEF, TheAdministrativeMenuAndItsReceipts)
{
    struct Caso
    {
        const char *nome;
        QList<std::pair<int, bool>> escolhas;
        QByteArray recibo;     // what the library leaves (ULTIMO.PRN or the receipt file)
        QString erro;          // "(nada)" when ADM ends
        bool resultado;
        QStringList transacoes;
        int vias;              // receipt copies printed
    };
    // Going back with -1 shows the menu again before the reprint. Going back with 30 abandons with
    // false. Index 9 is outside the menu and ends with -1. An empty receipt prints no copy, yet
    // the operation still succeeds.
    const Caso casos[] = {
        {"back to the menu, then the reprint", {{-1, true}, {2, false}}, "REIMPRESSAO\nLINHA 2\n", "(nada)", true,
         {"TransacaoReimpressaoCupom"}, 1},
        {"reprint without ULTIMO.PRN", {{2, false}}, "", "(nada)", true, {"TransacaoReimpressaoCupom"}, 0},
        {"back with 30 abandons", {{30, true}}, "", "(nada)", false, {}, 0},
        {"an index out of the menu", {{9, false}}, "", "Retorno DTEF -> -1", false, {}, 0},
        {"sales summary with an empty receipt", {{3, false}}, "", "(nada)", true,
         {"TransacaoResumoVendas|102030"}, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        falsa->Limpa();
        falsa->Configura(resp, QStringLiteral("001"));
        falsa->Recibo(c.recibo);
        escolhas = c.escolhas;
        relogio.agora = QDateTime(QDate(2026, 1, 10), QTime(10, 20, 30));
        ecf.chamadas.clear();
        ecf.mensagens.clear();
        // A closed coupon state lets a printed receipt open a management report.
        ecf.estado = QLatin1Char('L');
        bool resultado = false;
        EXPECT_EQ(kv::test::MensagemDe([&] { resultado = dt->ADM(); }), c.erro);
        EXPECT_EQ(resultado, c.resultado);
        QStringList transacoes = chamadasTransacao();
        transacoes.removeAll(QStringLiteral("FinalizaTransacao"));
        EXPECT_EQ(transacoes, c.transacoes);
        EXPECT_EQ(ecf.chamadas.filter(QStringLiteral("via ")).size(), c.vias);
        // Nothing to print never reaches the printer question.
        EXPECT_TRUE(ecf.mensagens.filter(QStringLiteral("opmYesNo")).isEmpty());
        // Every operation that ran closes the library's transaction.
        EXPECT_EQ(falsa->Registro().filter(QStringLiteral("ConfirmaCartaoCredito")).size(), c.resultado ? 1 : 0);
        // The reprint file is removed after each run, and no backup or keyboard lock remains
        // whatever the outcome.
        EXPECT_FALSE(QFileInfo::exists(resp + QStringLiteral("ULTIMO.PRN")));
        EXPECT_TRUE(dt->ArquivosBackup().isEmpty());
        EXPECT_FALSE(tef->MouseTecladoBloqueado());
    }
}

TEST_F(CliDTEF, UntrustedRecordsAndReceiptsAreRefused)
{
    struct Caso
    {
        const char *nome;
        bool logSemFim;
        QByteArray recibo;
        QByteArray estendido;
        QString erro;
    };
    // 70 KiB, beyond what is read as a receipt.
    const QByteArray grande(70 * 1024, 'x');
    // The log without an end overruns its area. The receipt file is named after NSU 102030 and
    // terminal 001, which is why the message ends in "102030.001".
    const Caso casos[] = {
        {"a record that overruns its area", true, Recibo, registroEstendido(),
         "Registro da última transação D-TEF inválido"},
        {"an oversized receipt file", false, grande, registroEstendido(),
         "Arquivo de resposta inválido:\r\n" + resp + "102030.001"},
        {"a discount that is no number", false, Recibo, registroEstendido("ABCDEFGHIJKL"),
         "'ABCDEFGHIJKL' is not a valid floating point value"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        falsa->Limpa();
        falsa->Configura(resp, QStringLiteral("001"));
        falsa->Log(registroPlano(), c.estendido, c.logSemFim);
        falsa->Recibo(c.recibo);
        EXPECT_EQ(kv::test::MensagemDe([&] { dt->CRT(Decimal(10), QStringLiteral("01")); }), c.erro);
        EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
        EXPECT_TRUE(dt->ArquivosBackup().isEmpty());
        // The library approved it: it is undone there, never confirmed.
        const QStringList registro = falsa->Registro();
        EXPECT_TRUE(registro.contains(QStringLiteral("FinalizaTransacao"))) << registro.join(u',').toStdString();
        EXPECT_TRUE(registro.filter(QStringLiteral("Confirma")).isEmpty()) << registro.join(u',').toStdString();
    }
}

// The checks run in order: OnExibeMenu first, then OnObtemInformacao, then the library. So each
// refusal is reached only after the previous event is set.
TEST_F(CliDTEF, StartRefusalsAndALibraryLackingAnEntryPoint)
{
    tef = novo();
    auto *d = tef->TEFCliDTEF();
    EXPECT_EQ(kv::test::MensagemDe([&] { d->Inicializar(); }),
              QStringLiteral("Evento \"OnExibeMenu\" não programado"));
    d->OnExibeMenu = [](const QString &, const QStringList &, int &, bool &) {};
    EXPECT_EQ(kv::test::MensagemDe([&] { d->Inicializar(); }),
              QStringLiteral("Evento \"OnObtemInformacao\" não programado"));
    d->OnObtemInformacao = [](int &) {};
    d->PastaBiblioteca = QFileInfo(QStringLiteral(KV_DPOSDRV_INCOMPLETA)).path();
    EXPECT_EQ(kv::test::MensagemDe([&] { d->Inicializar(); }),
              QStringLiteral("Erro ao carregar a função:TransacaoEspecial de: DPOSDRV.DLL"));
    // Entry points up to the third from last are kept. Resolution stops at TransacaoEspecial, the
    // second from last, and leaves the component not initialised.
    EXPECT_TRUE(d->RotinaCarregada(TRURoTEFDCliDTEF::NumRotinas - 3));
    EXPECT_FALSE(d->RotinaCarregada(TRURoTEFDCliDTEF::NumRotinas - 2));
    EXPECT_FALSE(d->Inicializado());
    EXPECT_EQ(kv::test::MensagemDe([&] { d->AtivarGP(); }),
              QStringLiteral("CliDTEF não pode ser ativado localmente"));
}

// A sale approved by a cash desk that was killed before confirming: at the
// next start a closed coupon confirms the card and closes the library's
// transaction, an open one only closes it.
// The class is named as the program knows it, never as the compiler's
// type name ("16TRURoTEFDCliDTEF").
TEST_F(CliDTEF, APinPadMessageTheBackEndCannotShowNamesItsClass)
{
    EXPECT_EQ(kv::test::MensagemDe([&] { dt->ExibirMensagemPinPad(QStringLiteral("CAIXA LIVRE")); }),
              "ExibirMensagemPinPad não disponível para: TRURoTEFDCliDTEF");
}

TEST_F(CliDTEF, ASaleLeftByAKilledCashDeskIsSettledAtTheNextStart)
{
    ASSERT_TRUE(vendaDeCaixaMorto(dt, {"dtef", QStringLiteral(KV_DPOSDRV_FALSA)}))
        << "the cash desk did not reach the approval";

    struct Caso
    {
        const char *nome;
        QChar estado;
        QStringList chamadas;
    };
    const Caso casos[] = {
        {"coupon closed: confirmed", QLatin1Char('L'), {"ConfirmaCartaoCredito|100000", "FinalizaTransacao"}},
        {"coupon open: undone", QLatin1Char('V'), {"FinalizaTransacao"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(devolveBackup());
        tef = novo();
        ecf.estado = c.estado;
        dt = prepara(tef.get());
        // Cleared after prepare, so only the calls made by this start are compared.
        falsa->Limpa();
        tef->Inicializar(gpCliDTEF);
        QStringList chamadas = falsa->Registro();
        // The identification fields differ on a new component whose name, and possibly version,
        // are unset. Both forms are dropped along with the library start, leaving only the calls
        // that settle the sale.
        chamadas.removeAll(QStringLiteral("InicializaDPOS"));
        chamadas.removeAll(QStringLiteral("IdentificacaoAutomacaoComercial||1.0|11"));
        chamadas.removeAll(QStringLiteral("IdentificacaoAutomacaoComercial|||11"));
        EXPECT_EQ(chamadas, c.chamadas);
        EXPECT_TRUE(dt->ArquivosBackup().isEmpty());
    }
}

} // namespace
