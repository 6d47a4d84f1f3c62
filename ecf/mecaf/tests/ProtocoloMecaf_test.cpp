// The Mecaf frame, the judgement of its answers, activation by firmware
// version, the state from the status bytes and the readings with their
// caches, on the in-memory device.
#include "ecf/mecaf/tests/ApoioMecaf.h"

#include "ecf/base/ExcecoesECF.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dec;
using kv::test::frameMecaf;
using kv::test::kOkMecaf;
using kv::test::registroMecaf;
using kv::test::respostaMecaf;
using kv::test::statusMecaf;

class ProtocoloMecafTest : public kv::test::MecafFixture
{
};

TEST_F(ProtocoloMecafTest, FramesAreByteExact)
{
    struct Caso {
        const char *nome;
        QByteArray frame;
        std::function<void()> operacao;
    } casos[] = {
        {"status", QByteArray("\x02\x1B\x24\x33\x32\x03"), [&] { ecf->GavetaAberta(); }},
        {"reading X", QByteArray("\x02\x1B\x24\x31\x35\x30\x03"), [&] { ecf->LeituraX(); }},
        {"item cancelled", QByteArray("\x02\x1B\x24\x31\x32\x30\x30\x37\x03"), [&] { ecf->CancelaItemVendido(7); }},
        {"drawer", QByteArray("\x02\x1B\x24\x32\x34\x30\x14\x50\x03"), [&] { ecf->AbreGaveta(); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        device().Enviado.clear();
        // Every frame gets a status answer, enough for each operation to finish.
        device().Responde(c.frame, {statusMecaf(0)});
        c.operacao();
        // Compared as hex so a mismatch shows byte by byte.
        EXPECT_EQ(enviado().toHex(' '), c.frame.toHex(' '));
    }
}

TEST_F(ProtocoloMecafTest, ErrorAnswersBecomeThePrintersMessages)
{
    // Every refusal carries this prefix before the code's text; code 51 and the non-numeric "x1"
    // have no text of their own and fall back to "Erro retornado pelo ECF:" with the number, 0 for
    // "x1".
    const QString prefixo = QStringLiteral("Erro retornado pela Impressora: Mecaf\n\n");
    struct Caso {
        QByteArray codigo;
        QString texto;
    } casos[] = {
        {"02", QStringLiteral("Comando inexistente")},
        {"05", QStringLiteral("Campo deve iniciar com `@´, `&´ ou `%´")},
        {"14", QStringLiteral("A situação tributária deve iniciar com `T´, `F´,`I´ ou ´N´")},
        {"39", QStringLiteral("OCORREU ALGUM PROBLEMA NA MEMORIA FISCAL. Será necessário realizar uma Intervenção "
                              "Técnica Só é possível efetuar Leitura X ou da Mem.Fiscal.")},
        {"63", QStringLiteral("Impressora não está respondendo")},
        {"01", QStringLiteral("Cabeçalho contém caracteres inválidos")},
        {"03", QStringLiteral("Valor não numérico em campo numérico")},
        {"04", QStringLiteral("Caracteres inválidos no Comando")},
        {"06", QStringLiteral("Campo deve iniciar com `$´, `#´ ou `?´")},
        {"07", QStringLiteral("O intervalo é inconsistente")},
        {"09", QStringLiteral("A palavra TOTAL não é aceita")},
        {"10", QStringLiteral("A sintaxe do comando está errada")},
        {"11", QStringLiteral("Excedeu o nº máximo de linhas permitidas pelo comando")},
        {"12", QStringLiteral("O terminador enviado não está obedecendo o protocolo de comunicação")},
        {"13", QStringLiteral("O checksum enviado está incorreto")},
        {"16", QStringLiteral("Data Inválida")},
        {"17", QStringLiteral("Hora Inválida")},
        {"18", QStringLiteral("Aliquota não programada ou fora do Intervalo")},
        {"20", QStringLiteral("Comando só aceito em Intervenção Fiscal")},
        {"21", QStringLiteral("Comando só aceito em Modo Normal")},
        {"22", QStringLiteral("Necessário abrir cupom")},
        {"23", QStringLiteral("Comando não aceito durante Cupom Fiscal")},
        {"26", QStringLiteral("O relógio já está em horário de verão")},
        {"27", QStringLiteral("O relógio não está em horário de verão")},
        {"28", QStringLiteral("Necessário realizar Redução Z")},
        {"29", QStringLiteral("Fechamento diário (Redução Z) já realizada")},
        {"31", QStringLiteral("Item inexistente ou já cancelado")},
        {"32", QStringLiteral("Cupom anterior não pode ser cancelado")},
        {"37", QStringLiteral("Necessário realizar intervenção fiscal")},
        {"38", QStringLiteral("Memória fiscal não permite mais realizar vendas. Só é possível efetuar Leitura X ou da Mem.Fiscal.")},
        {"40", QStringLiteral("Necessário programar a Data do Relógio")},
        {"41", QStringLiteral("Número máximo de itens por cupom ultrapassado")},
        {"44", QStringLiteral("Impressora em Estado de impressão de cheque")},
        {"46", QStringLiteral("Necessário inserir o cheque")},
        {"47", QStringLiteral("Necessário inserir nova bobina")},
        {"48", QStringLiteral("Necessário executar uma Leitura X")},
        {"49", QStringLiteral("Detectado algum problema na Impressora. Papel encravado, sobretensão, etc...")},
        {"50", QStringLiteral("Cupom já foi totalizado")},
        {"53", QStringLiteral("Ocorreu erro de gravação na memória fiscal")},
        {"58", QStringLiteral("Falta completar valor do pagamento")},
        {"61", QStringLiteral("Troco não realizado")},
        {"51", QStringLiteral("Erro retornado pelo ECF: 51")},
        {"x1", QStringLiteral("Erro retornado pelo ECF: 0")},
    };
    // Counts only sleeps of IntervaloAposComando and advances the clock for every sleep, so no
    // wait stalls the test.
    int pausas = 0;
    ecf->Dormir = [&](int ms) {
        relogio.agora = relogio.agora.addMSecs(ms);
        if (ms == ecf->IntervaloAposComando)
            ++pausas;
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo.constData());
        passo("150", respostaMecaf('-', c.codigo));
        try {
            ecf->LeituraX();
            ADD_FAILURE() << "no error";
        } catch (const ERURoECFSemResposta &e) {
            EXPECT_EQ(e.message(), prefixo + c.texto);
        }
    }
    // No pause after any refused command, one after the accepted reading.
    EXPECT_EQ(pausas, 0);
    passo("150");
    ecf->LeituraX();
    EXPECT_EQ(pausas, 1);
}

TEST_F(ProtocoloMecafTest, PaperOutGoesToItsHandlingAndLowPaperOnlyWarns)
{
    // Code 33 raises ERURoECFSemPapel while no handler is set.
    passo("150", respostaMecaf('-', "33"));
    try {
        ecf->LeituraX();
        ADD_FAILURE() << "no paper-out error";
    } catch (const ERURoECFSemPapel &e) {
        EXPECT_EQ(e.message(), QStringLiteral("FIM DE PAPEL"));
    }
    int semPapel = 0;
    // With OnErrorSemPapel set, the same answer calls it once and raises nothing.
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++semPapel; };
    passo("150", respostaMecaf('-', "33"));
    EXPECT_NO_THROW(ecf->LeituraX());
    EXPECT_EQ(semPapel, 1);

    // A "+" answer with code 01 succeeds and only counts one warning through the fixture's
    // OnMsgPoucoPapel.
    passo("150", respostaMecaf('+', "01"));
    EXPECT_NO_THROW(ecf->LeituraX());
    EXPECT_EQ(avisosPoucoPapel, 1);
}

TEST_F(ProtocoloMecafTest, ActivationSetsTheColumnsByVersionAndFailsCleanly)
{
    // "01.302 " gives 40 columns, "01.100 " keeps 44, "01.201 " and "01.400 " give 48.
    struct Caso {
        QByteArray versao;
        int colunas;
    } casos[] = {{"01.302 ", 40}, {"01.400 ", 48}, {"01.100 ", 44}, {"01.201 ", 48}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.versao.constData());
        // Deactivating and resetting Colunas each round makes the value seen come from this
        // activation.
        ecf->Desativar();
        ecf->Colunas = 44;
        passo("34M47", registroMecaf(c.versao));
        ecf->Ativar();
        EXPECT_EQ(ecf->Colunas, c.colunas);
    }

    ecf->Desativar();
    // A print-queue port is refused before any command and the driver stays inactive.
    componente.Falso()->SetPorta(QStringLiteral("RAW:fila"));
    try {
        ecf->Ativar();
        ADD_FAILURE() << "activated on a print queue";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A impressora: Mecaf requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    }
    EXPECT_FALSE(ecf->Ativo());
    componente.Falso()->SetPorta(QStringLiteral("COM2"));
    // A serial port with no scripted answer times out, and a refused version reading raises
    // ERURoECFSemResposta; neither leaves the driver active.
    EXPECT_THROW(ecf->Ativar(), ERURoECFTimeOut);
    EXPECT_FALSE(ecf->Ativo());
    passo("34M47", respostaMecaf('-', "02"));
    EXPECT_THROW(ecf->Ativar(), ERURoECFSemResposta);
    EXPECT_FALSE(ecf->Ativo());
}

// Status bytes as statusMecaf builds them: A 0x20 gives estRequerZ, B 0x80 estRequerX, A 0x04 a
// closed day, A 0x01 with C 0x10 estPagamento.
TEST_F(ProtocoloMecafTest, TheStateComesFromTheStatusBytes)
{
    // The day in register 83 is compared with the injected clock in dd/MM/yy.
    const QString hoje = relogio.agora.toString(QStringLiteral("dd/MM/yy"));
    struct Caso {
        const char *nome;
        QByteArray status;
        QByteArray movimento;  // register 83 when asked
        QByteArray registro84;  // when asked
        TRURoECFEstado estado;
    } casos[] = {
        {"reduction due", statusMecaf(0x20), {}, {}, estRequerZ},
        {"reading X due", statusMecaf(0, 0, 0x80), {}, {}, estRequerX},
        {"closed today", statusMecaf(0x04), hoje.toLatin1(), {}, estBloqueada},
        {"closed another day, in sale", statusMecaf(0x05), "01/01/20", {}, estVenda},
        {"paying", statusMecaf(0x01, 0, 0, 0x10), {}, {}, estPagamento},
        {"report", statusMecaf(0), {}, "04", estRelatorio},
        {"free", statusMecaf(0), {}, "40", estLivre},
    };
    // Registers 83 and 84 are scripted only where a case needs them, and no leftover step shows
    // they are read only then.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        passo("32", c.status);
        if (!c.movimento.isEmpty())
            passo("34M83", registroMecaf(c.movimento));
        if (!c.registro84.isEmpty())
            passo("34M84", registroMecaf(c.registro84));
        EXPECT_EQ(ecf->Estado(), c.estado);
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
    // Once deactivated, Estado answers estNaoInicializada with nothing sent.
    ecf->Desativar();
    device().Enviado.clear();
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
    EXPECT_TRUE(enviado().isEmpty());
}

TEST_F(ProtocoloMecafTest, ReadingsTakeTheirPositionsAndCacheWhatLasts)
{
    // CRO, ECF number and the CNPJ and IE pair come from registers 43, 48 and 88; register 88
    // holds the 18-character CNPJ followed by the IE.
    passo("34M43", registroMecaf("0012"));
    passo("34M48", registroMecaf("000003"));
    passo("34M88", registroMecaf("12.345.678/0001-90" "123.456.789.110"));
    EXPECT_EQ(ecf->NumCRO(), QStringLiteral("0012"));
    EXPECT_EQ(ecf->NumECF(), QStringLiteral("0003"));
    EXPECT_EQ(ecf->IE(), QStringLiteral("123.456.789.110"));
    // Nothing is sent in the second round: these values and the version read at activation are
    // cached.
    device().Enviado.clear();
    EXPECT_EQ(ecf->NumCRO(), QStringLiteral("0012"));
    EXPECT_EQ(ecf->NumECF(), QStringLiteral("0003"));
    EXPECT_EQ(ecf->CNPJ(), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(ecf->IE(), QStringLiteral("123.456.789.110"));
    EXPECT_EQ(ecf->NumVersao(), QStringLiteral("01.100 "));
    EXPECT_TRUE(enviado().isEmpty());

    passo("34M41", registroMecaf("000045"));
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("000045"));
    // Register 96 in 15 digits with two decimals: 12345 is 123.45.
    passo("34M96", registroMecaf("000000000012345"));
    EXPECT_EQ(ecf->Subtotal(), dec("123.45"));
    // The amount paid is the subtotal plus or minus what is still owed.
    passo("34M97", registroMecaf("000000000002345-"));
    passo("34M96", registroMecaf("000000000012345"));
    EXPECT_EQ(ecf->TotalPago(), dec("100"));
    // Register 87 holds three 15-digit values; the ISSQN increases are the second, 200 giving
    // 2.00.
    passo("34M87", registroMecaf("000000000000100" "000000000000200" "000000000000300"));
    EXPECT_EQ(ecf->TotalAcrescimosISSQN(), dec("2"));
    // Date and time come as dd/MM/yy hh:mm:ss, year 26 read as 2026.
    passo("33", registroMecaf("05/11/26 14:25:30"));
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 11, 5), QTime(14, 25, 30)));
    // The movement date comes as ddMMyy: 041126 is 4 November 2026.
    passo("34M83", registroMecaf("041126"));
    EXPECT_EQ(ecf->DataMovimento().date(), QDate(2026, 11, 4));
    // A refused register reads empty, the error already raised by the exchange.
    passo("34M42", respostaMecaf('-', "02"));
    EXPECT_THROW(ecf->NumCRZ(), ERURoECFSemResposta);
    // Register 84 "40" reads as rounding on, and the second call answers from the cache.
    passo("34M84", registroMecaf("40"));
    EXPECT_TRUE(ecf->Arredonda());
    device().Enviado.clear();
    EXPECT_TRUE(ecf->Arredonda());
    EXPECT_TRUE(enviado().isEmpty());
}

} // namespace
