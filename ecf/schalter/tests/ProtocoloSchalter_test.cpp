// The Schalter frame, the answer wait and its judgement, activation, the
// printer state and the readings with their caches, on the in-memory device.
#include "ecf/schalter/tests/ApoioSchalter.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "platform/device/TRURoDevice.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::frameSchalter;
using kv::test::kOkSchalter;
using kv::test::respostaSchalter;
using kv::test::statusSchalter;

// Shares the Schalter fixture's driver (ecf), its in-memory device and passo(); every test below
// runs against that driver already set up by the fixture.
class ProtocoloSchalterTest : public kv::test::SchalterFixture
{
};

// Checks frameSchalter byte for byte. Checksummed frames are ESC, 'f' (66h), the command, then one
// byte that brings the sum of all bytes to a multiple of 256. Text commands starting with 'n' are
// framed as ESC, the text and CR, with no checksum. An empty command gives an empty frame.
TEST(FrameSchalter, FramesAreByteExact)
{
    struct Caso {
        const char *nome;
        QByteArray comando;
        QByteArray frame;
    } casos[] = {
        {"status", QByteArray("\xE0\x20\x20"), QByteArray("\x1B\x66\xE0\x20\x20\x5F")},
        // 1Bh + 66h + 7Fh is 100h already: the closing byte is 00h.
        {"sum already a multiple of 256", QByteArray("\x7F"), QByteArray("\x1B\x66\x7F\x00", 4)},
        {"text line, no checksum", QByteArray("nTOTAL 12,50"), QByteArray("\x1BnTOTAL 12,50\r")},
        {"long text line", "n" + QByteArray(300, 'x'), "\x1Bn" + QByteArray(300, 'x') + "\r"},
        {"empty", QByteArray(), QByteArray()},
        {"line feeds", QByteArray("\xEC" "107"), QByteArray("\x1B\x66\xEC\x31\x30\x37\xFB")},
    };
    // Worked example for "status": 1Bh+66h+E0h+20h+20h = 417, and 417 mod 256 = 161, so the
    // closing byte is 256−161 = 95 = 5Fh. For "line feeds": 1Bh+66h+ECh+31h+30h+37h = 517, so the
    // closing byte is 256−5 = 251 = FBh.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(frameSchalter(c.comando).toHex(' '), c.frame.toHex(' '));
        // Only frames whose second byte is 'f' carry a checksum, so only those are re-summed. The
        // empty frame is skipped before at(1) could be read out of range.
        if (!c.frame.isEmpty() && c.frame.at(1) == 'f') {
            int soma = 0;
            for (char b : c.frame)
                soma += static_cast<unsigned char>(b);
            EXPECT_EQ(soma % 256, 0);
        }
    }
}

// Every listed code, sent as the one-byte answer to the drawer command FAh, must give the
// printer's own text after a fixed prefix. Several codes share a text with the code appended
// (73/118, 92/94/112, 110/133, 111/116/147). Codes with no entry, such as 1 and 200, fall back to
// a generic text holding the number.
TEST_F(ProtocoloSchalterTest, EveryErrorCodeBecomesThePrintersMessage)
{
    const QString prefixo = QStringLiteral("Erro retornado pela Impressora: Schalter\n\n");
    struct Caso {
        int codigo;
        QString texto;
    } casos[] = {
        {2, QStringLiteral("Impressora não responde.")},
        {65, QStringLiteral("Comando não permitido com a Impressora EM VENDA.")},
        {73, QStringLiteral("Valor Total de Pagamentos\u201A inferior ao Total da Venda  Erro:(73)")},
        {118, QStringLiteral("Valor Total de Pagamentos\u201A inferior ao Total da Venda  Erro:(118)")},
        {80, QStringLiteral("A palavra \"TOTAL\" não pode ser enviada para a Impressora")},
        {94, QStringLiteral("Aliquota nao programada  Erro:(94)")},
        {133, QStringLiteral("Data/Hora Inválida (133)")},
        {147, QStringLiteral("Somente é permitida a alteração da hora para mais ou menos uma hora, uma vez por dia e "
                             "após a Redução Z. (Horario de verão) Erro: (147)")},
        {141, QStringLiteral("Parâmetros de Venda de Produtos errados (141)")},
        {148, QStringLiteral("Relógio fora de operação (148). Será necessária uma Intervenção Técnica.")},
        {149, QStringLiteral("Nenhuma forma de pagamento foi programada")},
        {68, QStringLiteral("Cabeçalho de Venda já impresso")},
        {69, QStringLiteral("Cabeçalho de Venda ainda não foi impresso")},
        {70, QStringLiteral("Valor da venda do Item é inválido")},
        {79, QStringLiteral("Checksum errado. Comando inválido")},
        {86, QStringLiteral("Nao houve nenhum pagamento. Impossível fechar o cupom.")},
        {87, QStringLiteral("Cupom já totalizado")},
        {88, QStringLiteral("Não é possível cancelar VENDA, pois ainda não foi iniciada.")},
        {89, QStringLiteral("Comando incompleto")},
        {90, QStringLiteral("Cupom ainda está aberto. Termine a venda primeiro, ou cancele-a.")},
        {91, QStringLiteral("Impossivel cancelar. Ultimo documento não é um Cupom Fiscal.")},
        {92, QStringLiteral("Aliquota nao programada  Erro:(92)")},
        {112, QStringLiteral("Aliquota nao programada  Erro:(112)")},
        {99, QStringLiteral("Impressora em Intervenção Técnica")},
        {100, QStringLiteral("Impressora em periodo de Venda. É necessário a impressão de uma REDUÇAO Z")},
        {101, QStringLiteral("Comando permitido somente sob Intervenção Técnica")},
        {102, QStringLiteral("Desconto Inválido, Item já possui desconto")},
        {103, QStringLiteral("Número de linhas comerciais excedido (8)")},
        {107, QStringLiteral("Comando inexistente")},
        {108, QStringLiteral("Não houve fechamento do dia Efetue uma Redução Z")},
        {110, QStringLiteral("Data/Hora Inválida (110)")},
        {111, QStringLiteral("Somente é permitida a alteração da hora para mais ou menos uma hora, uma vez por dia e "
                             "após a Redução Z. (Horario de verão) Erro: (111)")},
        {116, QStringLiteral("Somente é permitida a alteração da hora para mais ou menos uma hora, uma vez por dia e "
                             "após a Redução Z. (Horario de verão) Erro: (116)")},
        {113, QStringLiteral("Fechamento do dia anterior não foi realizado. Efetue uma REDUÇÃO Z para imprimir as "
                             "Vendas de HOJE.")},
        {114, QStringLiteral("Dia já foi fechado (REDUÇÃO Z). Impossível vender hoje Impressora bloqueada até amanha")},
        {115, QStringLiteral("Dia já foi fechado REDUÇÃO Z já foi efetuada")},
        {126, QStringLiteral("Comando fora da sequencia")},
        {132, QStringLiteral("Houve uma queda de energia")},
        {136, QStringLiteral("Parâmetros de Venda de Produtos errados (136)")},
        {137, QStringLiteral("Valor da Venda muito alto")},
        {138, QStringLiteral("Relógio fora de operação (138). Será necessária uma Intervenção Técnica.")},
        {144, QStringLiteral("Cupom Vinculado Pendente. Utilize a rotina CorrigeEstadoErro")},
        {146, QStringLiteral("Não há Cupom Vinculado pendente")},
        {200, QStringLiteral("Erro na impressora Schalter (200)")},
        {1, QStringLiteral("Erro na impressora Schalter (1)")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        // The answer is the error code as a single raw byte, so code 200 arrives as byte C8h.
        passo("\xFA  ", QByteArray(1, char(c.codigo)), true);
        try {
            ecf->AbreGaveta();
            ADD_FAILURE() << "no error";
        } catch (const ERURoECFSemResposta &e) {
            EXPECT_EQ(e.message(), prefixo + c.texto);
        }
        // The answer length left on the driver after the error is the one byte it awaited for this
        // command.
        EXPECT_EQ(ecf->TamanhoRetorno, 1);
    }
}

// A one-byte answer is judged as an error code only when it is not ESC. A framed answer is
// accepted only if its closing byte checks. A report read up to EOT is taken as text, unless the
// whole answer is one byte.
TEST_F(ProtocoloSchalterTest, FramedAnswersAreCheckedAndOnlyAOneByteReportAnswerIsJudged)
{
    const QString checksum = QStringLiteral("Erro retornado pela Impressora: Schalter\n\nCheckSum do Retorno não é válido.");
    // A lone ESC where one byte is awaited, and a status whose closing
    // byte is wrong.
    passo("\xFA  ", "\x1B", true);
    try {
        ecf->AbreGaveta();
        ADD_FAILURE() << "accepted a lone ESC";
    } catch (const ERURoECFSemResposta &e) {
        EXPECT_EQ(e.message(), checksum);
    }
    QByteArray estragado = statusSchalter('a');
    // Bumping the closing byte of an otherwise valid status frame makes the sum miss a multiple of
    // 256.
    estragado[7] = char(estragado.at(7) + 1);
    passo("\xDF  ", estragado);
    try {
        ecf->GavetaAberta();
        ADD_FAILURE() << "accepted a wrong checksum";
    } catch (const ERURoECFSemResposta &e) {
        EXPECT_EQ(e.message(), checksum);
    }

    // While 8 bytes are awaited, one byte 41h ends the wait at once as error 65.
    passo("\xDF  ", "\x41");
    // Counts device reads, to show the wait stops after the first byte instead of reading on for
    // the rest of the 8-byte status.
    const int leituras = device().Leituras;
    EXPECT_THROW(
        {
            try {
                ecf->PoucoPapel();
            } catch (const ERURoECFSemResposta &e) {
                EXPECT_TRUE(e.message().endsWith(QStringLiteral("Comando não permitido com a Impressora EM VENDA.")));
                throw;
            }
        },
        ERURoECFSemResposta);
    // Exactly one read: the byte 41h (65) is judged at once and is not treated as the start of a
    // frame.
    EXPECT_EQ(device().Leituras - leituras, 1);

    // A report read to EOT that begins with the same byte is text.
    QStringList linhas;
    // Memory-fiscal report from 10 to 25: command 15h 04h, a block of zeros, then the two bounds
    // as four digits each.
    passo("\x15\x04" "000000000000" "0010" "0025", QByteArray("A MEMORIA\nFISCAL\x04"));
    ecf->LeituraMemoriaFiscalSerial(10, 25, linhas, false);
    // The answer is split at line feeds. The closing EOT stays on the last line, so "FISCAL"
    // arrives with 04h still attached.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("A MEMORIA"), QStringLiteral("FISCAL\x04")}));
    // ... and a one-byte report answer is judged.
    passo("\x15\x04" "000000000000" "0010" "0025", QByteArray("\x41"));
    // The same 41h that began the text above is, as the whole answer, treated as error 65.
    EXPECT_THROW(ecf->LeituraMemoriaFiscalSerial(10, 25, linhas, false), ERURoECFSemResposta);
}

// Code 51h (81) is not looked up in the error table. With no handler it throws the paper-out
// exception. With OnErrorSemPapel set, the handler runs once and no exception reaches the caller.
TEST_F(ProtocoloSchalterTest, CodeEightyOneGoesToThePaperOutHandling)
{
    passo("\xFA  ", "\x51", true);
    try {
        ecf->AbreGaveta();
        ADD_FAILURE() << "no paper-out error";
    } catch (const ERURoECFSemPapel &e) {
        EXPECT_EQ(e.message(), QStringLiteral("FIM DE PAPEL"));
    }
    int avisos = 0;
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++avisos; };
    passo("\xFA  ", "\x51", true);
    EXPECT_NO_THROW(ecf->AbreGaveta());
    EXPECT_EQ(avisos, 1);
}

// Ativar rejects a non-serial port before anything is sent. It turns a silent printer into a
// timeout that closes the device again. It refuses a printer whose E4h answer has a version at
// position 31 but a blank serial number.
TEST_F(ProtocoloSchalterTest, ActivationNeedsASerialPortAndAnAnsweringPrinter)
{
    ecf->Desativar();
    componente.Falso()->SetPorta(QStringLiteral("TCP:127.0.0.1:9100"));
    try {
        ecf->Ativar();
        ADD_FAILURE() << "activated on a network port";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A impressora: Schalter requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    }
    EXPECT_FALSE(ecf->Ativo());
    // The port check comes before any write, so the device saw no bytes.
    EXPECT_TRUE(device().Enviado.isEmpty());

    // A silent printer: the serial number never comes and the driver is
    // inactive again, its port closed.
    componente.Falso()->SetPorta(QStringLiteral("COM1"));
    const int desativacoes = device().Desativacoes;
    EXPECT_THROW(ecf->Ativar(), ERURoECFTimeOut);
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_EQ(device().Desativacoes, desativacoes + 1);
    // After the failed activation the state is reported without asking the device, since the
    // driver is inactive.
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);

    // A blank serial number is no printer either.
    device().Responde(frameSchalter("\xE4  "), {respostaSchalter(0xE4, 53, {{31, "4.00"}})});
    try {
        ecf->Ativar();
        ADD_FAILURE() << "activated without a serial number";
    } catch (const ERURoECFNaoInicializado &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro inicializando a impressora Schalter"));
    }
    EXPECT_FALSE(ecf->Ativo());
}

// Estado asks for the 8-byte status (DFh) and maps its letter. For 'A' and 'Z' it also asks E0h
// and reads the document kind at position 8: kind "2" gives estVenda, kind "0" gives estNaoFiscal.
TEST_F(ProtocoloSchalterTest, TheStateComesFromTheStatusLetter)
{
    struct Caso {
        char letra;
        TRURoECFEstado estado;
    } casos[] = {
        {'A', estVenda}, {'c', estDesconhecido}, {'q', estRequerZ}, {'s', estBloqueada},
        {'z', estRelatorio}, {'{', estPagamento}, {'|', estPagamento}, {'a', estLivre},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.letra);
        passo("\xDF  ", statusSchalter(c.letra));
        if (c.estado == estVenda)
            passo("\xE0  ", respostaSchalter(0xE0, 73, {{8, "2"}}));
        EXPECT_EQ(ecf->Estado(), c.estado);
    }
    // In sale with a non-fiscal receipt open.
    passo("\xDF  ", statusSchalter('Z'));
    passo("\xE0  ", respostaSchalter(0xE0, 73, {{8, "0"}}));
    EXPECT_EQ(ecf->Estado(), estNaoFiscal);

    // After a subtotal, and while inactive, nothing is asked.
    device().Enviado.clear();
    // EmPagamento set after a subtotal is answered from the flag alone. Once deactivated, the
    // driver reports estNaoInicializada; neither case sends a command.
    ecf->EmPagamento = true;
    EXPECT_EQ(ecf->Estado(), estPagamento);
    ecf->Desativar();
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
    EXPECT_TRUE(device().Enviado.isEmpty());
}

// E0h answers are read by fixed positions: 4 ECF number, 8 document kind, 9 COO, 17 time hhmmss,
// 23 date dd/mm/yy, 31 subtotal, 55 grand total. Amounts use '.' for thousands and ',' for
// decimals, padded with spaces.
TEST_F(ProtocoloSchalterTest, ReadingsTakeTheirPositionsAndCacheWhatLasts)
{
    const QByteArray e0 = respostaSchalter(0xE0, 73,
                                           {{4, "0007"}, {8, "2"}, {9, "000123"}, {17, "142530"}, {23, "05/11/26"},
                                            {31, "     1.234,56        "}, {55, "   98.765.432,10"}});
    passo("\xE0  ", e0);
    EXPECT_EQ(ecf->Subtotal(), kv::test::dec("1234.56"));
    passo("\xE0  ", e0);
    EXPECT_EQ(ecf->GrandeTotal(), kv::test::dec("98765432.10"));
    passo("\xE0  ", e0);
    // "05/11/26" with "142530" gives 5 November 2026, 14:25:30.
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 11, 5), QTime(14, 25, 30)));
    // The coupon of kind 2 is the last one when no sale is open.
    passo("\xE0  ", e0);
    passo("\xDF  ", statusSchalter('a'));
    // With status 'a' no sale is open, so the last coupon is COO 000123 minus one: 000122.
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("000122"));
    passo("\xE0  ", e0);
    EXPECT_EQ(ecf->NumECF(), QStringLiteral("0007"));
    device().Enviado.clear();
    // The ECF number is now cached, and the version was cached before this test, so neither call
    // sends anything.
    EXPECT_EQ(ecf->NumECF(), QStringLiteral("0007"));
    EXPECT_EQ(ecf->NumVersao(), QStringLiteral("4,00"));
    EXPECT_TRUE(device().Enviado.isEmpty());

    // The totalizer block: one reading serves until a document operation.
    QByteArray bloco = respostaSchalter(0x12, 748, {{4, "0013"}, {8, "04/11/26"}, {16, "0002"}, {20, "000100"},
                                                    {38, "               12,50"}, {101, "           1.000,00"}});
    // The totalizer block 12h is read once and cached. CRZ comes from position 4 minus one ("0013"
    // gives "0012"). Position 8 holds the movement date, 16 the CRO, 20 the first COO, 38 the
    // cancellations and 101 the gross sale. An absent discount field reads as zero.
    passo("\x12 ", bloco);
    EXPECT_EQ(ecf->NumCRZ(), QStringLiteral("0012"));
    EXPECT_EQ(ecf->NumCRO(), QStringLiteral("0002"));
    EXPECT_EQ(ecf->NumCOOInicial(), QStringLiteral("000100"));
    EXPECT_EQ(ecf->TotalCancelamentos(), kv::test::dec("12.50"));
    EXPECT_EQ(ecf->VendaBruta(), kv::test::dec("1000"));
    EXPECT_EQ(ecf->TotalDescontos(), kv::Decimal());
    EXPECT_EQ(ecf->DataMovimento().date(), QDate(2026, 11, 4));
    // All seven readings above were served by a single 12h command.
    EXPECT_EQ(device().Enviado.count(frameSchalter("\x12 ")), 1);
    // A counter that is no number reads 0000.
    passo("\x12 ", respostaSchalter(0x12, 748, {{4, "ab12"}}));
    // The cache must be emptied by hand here, or the earlier block would answer and the new one
    // would never be read.
    ecf->CacheTotalizadores.clear();
    EXPECT_EQ(ecf->NumCRZ(), QStringLiteral("0000"));

    // Taxpayer data: the status byte 4 names the block.
    passo("\xDF  ", statusSchalter('a', 0, 7));
    // The fourth status argument 7 becomes the block number "07" sent with E5h. Store, CNPJ and IE
    // sit at positions 151, 161 and 180, and IE keeps its trailing spaces.
    passo("\xE5" "07", respostaSchalter(0xE5, 268, {{151, "0003"}, {161, "12.345.678/0001-90"}, {180, "123456789      "}}));
    EXPECT_EQ(ecf->NumLoja(), QStringLiteral("0003"));
    EXPECT_EQ(ecf->CNPJ(), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(ecf->IE(), QStringLiteral("123456789      "));

    // Drawer and paper flags, asked each time.
    passo("\xDF  ", statusSchalter('a', 0x08 | 0x02));
    // Unlike the cached readings, each flag query sends a fresh DFh, so each check gets its own
    // answer.
    EXPECT_TRUE(ecf->GavetaAberta());
    passo("\xDF  ", statusSchalter('a', 0));
    EXPECT_FALSE(ecf->PoucoPapel());
}

// A refused E4h (6Bh, code 107) leaves the version at "2,04". A printer of that version gets a
// fixed payment-form list instead of reading one from the device.
TEST_F(ProtocoloSchalterTest, AVersionThatCannotBeReadCountsAsTwoPointZeroFour)
{
    ecf->CacheVersao.clear();
    passo("\xE4  ", "\x6B");  // refused: command unknown
    EXPECT_EQ(ecf->NumVersao(), QStringLiteral("2,04"));
    // An old printer has only cash as its payment form, read from no command.
    device().Enviado.clear();
    ecf->CarregaFormasPagamento();
    ASSERT_EQ(ecf->GetFormasPagamento()->Count(), 1);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(0)->Descricao, QStringLiteral("Dinheiro"));
    EXPECT_FALSE(ecf->GetFormasPagamento()->Objects(0)->PermiteVinculado);
    EXPECT_TRUE(device().Enviado.isEmpty());
}

// With no answer queued, the base timeout is raised. The awaited length stays at one byte and the
// driver stays active, so a timeout does not deactivate it.
TEST_F(ProtocoloSchalterTest, ASilentPrinterEndsInTheBaseTimeOutAndLeavesTheLengthAtOne)
{
    EXPECT_THROW(ecf->GavetaAberta(), ERURoECFTimeOut);
    EXPECT_EQ(ecf->TamanhoRetorno, 1);
    EXPECT_TRUE(ecf->Ativo());
}

} // namespace

namespace {

// After registration, both series-2 models get their own driver with RTS/CTS handshake, 9600 baud,
// 3 price decimals and an IntervaloAposComando of 100. Schalter differs from Mecaf in having 48
// columns and even parity, against 40 and none.
TEST(RegistroDriversSerie2, EachModelGetsItsDriverWithItsPresets)
{
    kv::RegistraDriversECF();
    struct Caso {
        TRURoECFModelo modelo;
        QString nome;
        int colunas;
        TRURoSerialParity paridade;
    } casos[] = {
        {ecfSchalter, QStringLiteral("Schalter"), 48, pEven},
        {ecfMecaf, QStringLiteral("Mecaf"), 40, pNone},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        // A fresh TRURoECF per case, so the presets come only from SetModelo and not from an
        // earlier model.
        TRURoECF ecf;
        ecf.SetModelo(c.modelo);
        EXPECT_EQ(ecf.Driver().ModeloStr(), c.nome);
        EXPECT_EQ(ecf.Driver().Colunas, c.colunas);
        EXPECT_EQ(ecf.Device()->Parity, c.paridade);
        EXPECT_EQ(ecf.Device()->HandShake(), hsRTS_CTS);
        EXPECT_EQ(ecf.Device()->Baud, 9600);
        EXPECT_EQ(ecf.Driver().DecimaisPreco(), 3);
        EXPECT_EQ(ecf.Driver().IntervaloAposComando, 100);
    }
}

} // namespace
