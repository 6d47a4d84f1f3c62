// The NCR packets: the error catalogue, the command packet against golden
// bytes, and the answer split into the fields of its command's layout.
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/ncr/PacotesNCR.h"
#include "ecf/ncr/tests/ApoioNCR.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *texto) { return QByteArray::fromHex(texto); }

TEST(CatalogoErrosNCR, SamplesEveryKindOfEntry)
{
    struct Caso {
        int grupo;
        int numero;
        const char *mensagem;
    };
    const Caso casos[] = {
        {1, 0, "Tamanho do parâmetro menor que o mínimo permitido."},
        {3, 200, "Conteúdo do parâmetro inválido."},  // every number of groups 1-6
        {6, 255, "Caractere inválido no parâmetro."},
        {7, 12, "A porta serial não foi iniciada."},
        {8, 1, "A área destinada a armazenar as linhas para impressão da 2a via do Comprovante de Crédito ou Débito "
               "esgotou-se. O Comprovante de Crédito ou Débito deverá ser encerrado."},
        {9, 253, "Já passam de 2:00 hs da manhã do dia seguinte ao dia do movimento corrente. O início de um novo "
                 "Cupom Fiscal, Comprovante Não Fiscal e Relatório Gerencial somente será permitido após a abertura "
                 "de uma nova data de movimento."},
        {9, 254, "O horário do ECF é anterior ao horário mínimo programado para a emissão de Reduções Z."},
        {9, 255, "Já foi realizada uma Redução Z na data corrente."},
        {10, 3, "Excedida a quantidade de avanços de linha na seção corrente do documento."},
        {11, 246, "Excedido o limite de Intervenções Técnicas  ."},
        {12, 15, "O comando enviado não pode ser executado pois o ECF está em repouso."},
        {13, 11, "Comando não pode ser executado durante a emissão do clichê."},
        {16, 10, "O relógio interno do ECF não pode ser atrasado para um horário anterior ao impresso no rodapé do "
                 "último documento emitido."},
        {17, 21, "Final da lista de registradores de unidade de medida."},
        {18, 9, "Não foi concedido desconto no subtota."},
        {19, 1, "A NVRAM somente poderá ser zerada quando o ECF estiver em Modo de Intervenção Técnica."},
        {20, 255, "As leituras manuais não podem ser executadas com a iniciação do ECF incompleta."},
        {21, 164, "Erro de gravação na MFD."},
        {22, 9, "Overflow em registrador de cancelamento."},
        {23, 33, "Memória de Fita detalhe esgotada."},
        {24, 181, "Erro de leitura na Memória de Fita Detalhe."},
        {25, 156, "Início dos registros na área de dados."},
        {26, 35, "Erro de integridade no MD5."},
        {27, 1, "Configuração das DIP switches inválida."},
        {29, 5, "Erro auto recuperável no mecanismo impressor."},
        {31, 18, "Tamanho da linha adicional inválido."},
        {32, 1, "Velocidade da porta serial inválida."},
        // Not listed: no message.
        {14, 1, ""},
        {7, 8, ""},
        {12, 16, ""},
        {0, 0, ""},
        {255, 255, ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(DescricaoErroNCR(quint8(c.grupo), quint8(c.numero)), QString::fromUtf8(c.mensagem))
            << c.grupo << "/" << c.numero;
}

TEST(CatalogoErrosNCR, DisplayPadsGroupAndNumberToThreeDigits)
{
    EXPECT_EQ(TextoErroNCR(12, 15),
              QStringLiteral("Erro: 012/015 - O comando enviado não pode ser executado pois o ECF está em repouso."));
    EXPECT_EQ(TextoErroNCR(9, 255), QStringLiteral("Erro: 009/255 - Já foi realizada uma Redução Z na data corrente."));
    EXPECT_EQ(TextoErroNCR(14, 1), QStringLiteral("Erro: 014/001 - "));
}

TEST(ComandoNCR, PacketsMatchTheirGoldenBytes)
{
    struct Caso {
        const char *nome;
        quint8 seqAntes;  // the sequence before the command is set
        const char *comando;
        QStringList params;
        QByteArray esperado;
    };
    const QString longo(300, u'A');
    // 300 parameter bytes and the backslash: length byte 301 & 0xFF = 2D.
    quint8 somaLongo = quint8(0x05 + 30 + 0x2D + 300 * 0x41 + 0x5C);
    const Caso casos[] = {
        {"the documented example", 1, "21", {QStringLiteral("4")}, hex("0102150234" "5CA9")},
        {"no parameter", 1, "63", {}, hex("01023F0041")},
        {"an empty parameter", 1, "216", {QStringLiteral("0"), QString()},
         hex("0102D803305C5C") + char(quint8(0x02 + 0xD8 + 0x03 + 0x30 + 0x5C + 0x5C))},
        {"after 255 comes 1", 255, "21", {QStringLiteral("4")}, hex("0101150234" "5CA8")},
        {"a parameter above 255 bytes", 4, "30", {longo},
         hex("01051E2D") + longo.toLatin1() + "\\" + char(somaLongo)},
    };
    for (const Caso &c : casos) {
        TRURoECFNCRComando cmd;
        cmd.Seq = c.seqAntes;
        cmd.TimeOut = 9;
        cmd.SetComando(QString::fromLatin1(c.comando));
        for (const QString &p : c.params)
            cmd.AddParam(p);
        EXPECT_EQ(cmd.Pacote().toHex(' '), c.esperado.toHex(' ')) << c.nome;
        EXPECT_EQ(cmd.TimeOut, 0) << c.nome;
    }
}

TEST(ComandoNCR, NewCommandStartsEmptyAndTheSequenceNeverHitsZero)
{
    TRURoECFNCRComando cmd;
    EXPECT_EQ(cmd.Seq, 1);
    cmd.SetComando(QStringLiteral("21"));
    cmd.AddParam(QStringLiteral("4"));
    EXPECT_EQ(cmd.Seq, 2);
    cmd.SetComando(QStringLiteral("22"));
    EXPECT_TRUE(cmd.Params.isEmpty());
    for (int i = 0; i < 300; ++i) {
        cmd.SetComando(QStringLiteral("22"));
        ASSERT_NE(cmd.Seq, 0);
    }
}

TEST(RespostaNCR, SplitsDataAnswersByTheirCommandLayout)
{
    TRURoECFNCRResposta r;
    r.SetResposta(kv::test::respostaNCR(7, 64, "0405ABCD12"));
    EXPECT_EQ(r.Seq, 7);
    EXPECT_EQ(r.CodComando, 64);
    EXPECT_EQ(r.Params, (QStringList{"04", "05", "ABCD", "1", "2"}));
    EXPECT_FALSE(r.TemErro());

    // A short answer: the last fields come out short or empty.
    r.SetResposta(kv::test::respostaNCR(8, 60, "1" "150326" "12"));
    ASSERT_EQ(r.Params.size(), 10);
    EXPECT_EQ(r.Params.at(1), "150326");
    EXPECT_EQ(r.Params.at(2), "12");
    EXPECT_EQ(r.Params.at(3), "");

    r.SetResposta(kv::test::respostaNCR(9, 68, "0"));
    EXPECT_EQ(r.Params, QStringList{"0"});

    // A command without a layout has no field.
    r.SetResposta(kv::test::respostaNCR(10, 205, "XYZ"));
    EXPECT_TRUE(r.Params.isEmpty());
    EXPECT_EQ(r.Dados(), "XYZ");

    // The length takes two bytes, low byte first: 2C 01 is 300 data bytes.
    const QByteArray trezentos(300, '7');
    const QByteArray longa = kv::test::respostaNCR(11, 187, trezentos);
    ASSERT_EQ(quint8(longa.at(3)), 0x2C);
    ASSERT_EQ(quint8(longa.at(4)), 0x01);
    r.SetResposta(longa);
    EXPECT_EQ(r.Dados().size(), 300);
    EXPECT_EQ(r.Params.size(), 13);
    EXPECT_EQ(r.Params.last(), "7777");
}

TEST(RespostaNCR, ErrorPacketCarriesGroupAndNumber)
{
    TRURoECFNCRResposta r;
    r.SetResposta(hex("1801020C0F"));
    EXPECT_TRUE(r.TemErro());
    EXPECT_EQ(r.Grupo(), 12);
    EXPECT_EQ(r.Numero(), 15);
    EXPECT_EQ(r.DescricaoErro(), QStringLiteral("O comando enviado não pode ser executado pois o ECF está em repouso."));
    EXPECT_TRUE(r.Params.isEmpty());
    // The next answer clears the error.
    r.SetResposta(kv::test::respostaNCR(3, 63, "0"));
    EXPECT_FALSE(r.TemErro());
}

TEST(RespostaNCR, RefusesABadFirstByteOrChecksum)
{
    TRURoECFNCRResposta r;
    try {
        r.SetResposta("\x02" "abc");
        ADD_FAILURE() << "accepted a first byte other than SOH or CAN";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(MensagemDeECF(e), QStringLiteral("Resposta inválida. Não inicia com SOH (01) ou CAN (24) "));
    }
    QByteArray errada = kv::test::respostaNCR(5, 63, "0");
    errada[errada.size() - 1] = char(errada.back() + 1);
    try {
        r.SetResposta(errada);
        ADD_FAILURE() << "accepted a wrong checksum";
    } catch (const ERURoECFErro &e) {
        EXPECT_TRUE(MensagemDeECF(e).endsWith(QStringLiteral("Resposta inválida. CheckSum da Resposta não está correto.")));
    }
    EXPECT_TRUE(r.Params.isEmpty());
    EXPECT_EQ(r.Seq, 0);
}

} // namespace
