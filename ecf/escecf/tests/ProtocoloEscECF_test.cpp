// The EscECF exchange: frames byte for byte, the answer record and its
// fields, synchronisation, acknowledgement, busy and status requests,
// blocks of another sequence, the error categories and what each does, the
// register read, and the same commands through the maker's library.
#include "ecf/escecf/tests/ApoioEscECF.h"

#include "ecf/epson/TRURoECFEpson.h"
#include "platform/util/BibliotecaDinamica.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kv::test;

namespace {

// Latin-1 maps each byte 0–255 to the QChar with the same code, so the simulator's byte frames
// compare exactly with the driver's QString frames.
QString bytes(const QByteArray &b) { return QString::fromLatin1(b); }

// ---- Frames ----

TEST(QuadroEscECF, ComandoComparadoByteAByte)
{
    TRURoECFEscECFComando c;
    c.SEQ = 7;
    // Limpar sets the command code and empties the parameter list, as the later checks of Params
    // show. Without parameters the sum is 7 + 6 + 0 + 0 + 0 = 13, the 0x0D that closes the frame.
    c.Limpar(6);
    // Without parameters: SOH, SEQ, CMD, EXT, length 0 0, sum 7 + 6.
    EXPECT_EQ(c.Pacote(), bytes(QByteArray("\x01\x07\x06\x00\x00\x00\x0D", 7)));

    // Two parameters, a line break travelling as its byte; sum of bytes 1..end.
    c.Limpar(9);
    // Trailing spaces are trimmed, and the line break is kept in Params as the four characters
    // "\x0A". Pacote turns it back into the single byte 0x0A, so the block "A\nB|12|" is 7 bytes
    // long.
    c.AddParamString(QStringLiteral("A\nB  "));
    c.AddParamInteger(12);
    EXPECT_EQ(c.Params, QStringList({QStringLiteral("A\\x0AB"), QStringLiteral("12")}));
    const QByteArray bloco("A\nB|12|");
    QByteArray esperado("\x01\x07\x09\x00", 4);
    // The length travels in two bytes, low byte first; 7 fits in the low byte, so the high byte is
    // 0.
    esperado += char(bloco.size());
    esperado += char(0);
    esperado += bloco;
    // The sum starts at index 1, so SOH is left out; only its low byte is kept.
    esperado += char(QuadrosEscECF::Soma(esperado, 1));
    EXPECT_EQ(c.Pacote(), bytes(esperado));

    // More than 512 bytes: cut at 512, in the middle of the second parameter.
    c.Limpar(9);
    // Two 300-character parameters, each followed by "|", make 602 bytes. The cut at 512 keeps 300
    // x, one bar and 211 y. The length 512 = 0x0200 is written as 0x00 at index 4 and 0x02 at
    // index 5.
    c.AddParamString(QString(300, u'x'));
    c.AddParamString(QString(300, u'y'));
    const QString quadro = c.Pacote();
    EXPECT_EQ(quadro.size(), 7 + 512);
    EXPECT_EQ(quint8(quadro.at(4).unicode()), 0x00);
    EXPECT_EQ(quint8(quadro.at(5).unicode()), 0x02);
    EXPECT_EQ(quadro.mid(6, 512), QString(300, u'x') + u'|' + QString(211, u'y'));

    // A sum past 255 keeps its low byte.
    c.SEQ = 0xFF;
    // Traced: SEQ 255 + CMD 254 + EXT 0 + length 2 ("\xFF|") + high byte 0 + 255 + '|' (124) =
    // 890. 890 & 0xFF = 122, the last byte of the frame.
    c.Limpar(0xFE);
    c.AddParamString(QStringLiteral("\xFF"));
    const QString q = c.Pacote();
    EXPECT_EQ(quint8(q.back().unicode()), quint8((0xFF + 0xFE + 0 + 2 + 0 + 0xFF + '|') & 0xFF));

    // With code 255 and no extension set, Pacote throws instead of building a frame.
    c.Limpar(255);
    EXPECT_EQ(erroDe([&] { c.Pacote(); }), QStringLiteral("Para comandos 255, EXT deve ser especificado"));
}

TEST(QuadroEscECF, ParametrosNumericosEDatas)
{
    const struct {
        int decimais;
        const char *valor;
        const char *enviado;
    } casos[] = {{2, "12.349", "1234"}, {3, "0.1", "100"}, {2, "2.999", "299"}, {3, "1.5", "1500"}, {2, "-1.239", "-123"}};
    for (const auto &c : casos) {
        TRURoECFEscECFComando cmd;
        cmd.AddParamDouble(c.decimais, valorEsc(c.valor));
        EXPECT_EQ(cmd.Params.value(0), QString::fromLatin1(c.enviado)) << c.valor;
    }
    TRURoECFEscECFComando cmd;
    const QDateTime m(QDate(2026, 3, 5), QTime(7, 8, 9));
    // 'D' writes ddMMyyyy, 'H' writes hhmmss, and 'X' writes both joined.
    cmd.AddParamDateTime(u'D', m);
    cmd.AddParamDateTime(u'H', m);
    cmd.AddParamDateTime(u'X', m);
    EXPECT_EQ(cmd.Params, QStringList({"05032026", "070809", "05032026070809"}));
    // The library's text: code in hexadecimal, each parameter then "|", NUL spelled out.
    cmd.Limpar(26);
    // In the library's text the code 26 becomes "1A". The bar inside "15|0" is sent unchanged, so
    // the library sees it as two fields.
    cmd.AddParamString(QStringLiteral("15|0"));
    EXPECT_EQ(cmd.PacoteTexto(), QStringLiteral("1A|15|0|"));
    cmd.Limpar(9);
    // A NUL character cannot travel in this text, so it is written as the six characters "[NULL]".
    cmd.AddParamString(QString(QChar(0)) + u'A');
    EXPECT_EQ(cmd.PacoteTexto(), QStringLiteral("09|[NULL]A|"));
}

TEST_F(EscECFFixture, ComandoBrutoRecusado)
{
    const struct {
        QString texto;
        const char *erro;
    } casos[] = {{QStringLiteral("\x06"), "Comando EscECF inválido"},
                 {QString(QChar(255)) + QChar(0) + QStringLiteral("abcde"), "Erro ! CMD = 255 e EXT = 0"},
                 {QString(QChar(6)) + QChar(1) + QStringLiteral("abcde"), "Erro ! EXT deve ser 0 quando comando <> 255"}};
    for (const auto &c : casos)
        EXPECT_EQ(erroDe([&] { ecf->Protocolo->MontaComando(c.texto); }), QString::fromUtf8(c.erro));
    // MontaComando takes the first character as CMD and the second as EXT, then splits the rest on
    // line breaks into parameters. The "\x41" escape stays literal in Params and becomes the byte
    // 'A' in the frame.
    ecf->Protocolo->MontaComando(QString(QChar(26)) + QChar(0) + QStringLiteral("15|0\n\\x41"));
    EXPECT_EQ(ecf->Comando.CMD, 26);
    EXPECT_EQ(ecf->Comando.Params, QStringList({"15|0", "\\x41"}));
    EXPECT_EQ(ecf->Comando.Pacote().mid(6, 7), QStringLiteral("15|0|A|"));
}

// ---- Answer record ----

TEST(RespostaEscECF, CamposDoBRS)
{
    const struct {
        QByteArray brs;
        QStringList campos;
    } casos[] = {{"", {}}, {"12|", {"12"}}, {"12|3", {"12", "3"}}, {"a||b|", {"a", "", "b"}}, {"|", {""}}};
    for (const auto &c : casos) {
        TRURoECFEscECFResposta r;
        // The simulator's default reason 1 marks the last block, so a single block completes the
        // answer.
        r.Decodificar(bytes(QuadrosEscECF::Resposta(4, 26, c.brs)));
        EXPECT_EQ(r.Params, c.campos) << c.brs.constData();
        EXPECT_EQ(r.TBR, c.brs.size());
        EXPECT_EQ(r.SEQ, 4);
        EXPECT_EQ(r.RET.Motivo, 1);
    }
    // Several blocks: the fields of all, in order; BRS only the last.
    TRURoECFEscECFResposta r;
    // The first block is built with reason 0 (not last) and the second with reason 1. Decoding
    // both into the same record appends their fields, while BRS is replaced each time.
    r.Decodificar(bytes(QuadrosEscECF::Resposta(4, 26, "a|b|", 0, 0)));
    r.Decodificar(bytes(QuadrosEscECF::Resposta(4, 26, "c|", 0, 1)));
    EXPECT_EQ(r.Params, QStringList({"a", "b", "c"}));
    EXPECT_EQ(r.BRS, QStringLiteral("c|"));

    // A short frame: category and return bytes.
    r.Decodificar(bytes(QuadrosEscECF::Curto(QuadrosEscECF::NAK, 15, 2)));
    EXPECT_EQ(r.CAT, 15);
    EXPECT_EQ(r.RET.Motivo, 2);
}

TEST(RespostaEscECF, QuadrosMalFormados)
{
    TRURoECFEscECFResposta r;
    EXPECT_EQ(erroDe([&] { r.Decodificar(bytes(QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7))); }),
              QStringLiteral("Tamanho de Resposta muito curto: 7 bytes"));
    QByteArray q = QuadrosEscECF::Resposta(4, 26, "12|");
    const quint8 certo = quint8(q.back());
    // Raising the last byte by one makes the received sum differ from the computed one, and the
    // message carries both numbers.
    q.back() = char(certo + 1);
    EXPECT_EQ(erroDe([&] { r.Decodificar(bytes(q)); }),
              QStringLiteral("Erro CHK Resposta. Calculado:%1 Recebido:%2").arg(certo).arg(quint8(certo + 1)));
    TRURoECFEscECFRET ret;
    // RET must be exactly four characters: reason, complement, maker's error and flags.
    EXPECT_EQ(erroDe([&] { ret.AtribuirRET(QStringLiteral("abc")); }), QStringLiteral("RET deve ter tamanho de 4 bytes"));
}

// ---- Link ----

TEST_F(EscECFFixture, SincronismoESequencia)
{
    // Six failed SYN replies: the command still goes out, with the current
    // sequence.
    imp().FalhasSyn = 6;
    // While FalhasSyn lasts, the simulator answers SYN with a lone SYN byte and no sequence. After
    // six such replies the driver logs the failure and sends with its own SEQ 40, then advances it
    // to 41.
    ecf->Comando.SEQ = 40;
    ecf->Comando.Limpar(6);
    ecf->EnviaComando(QString());
    EXPECT_EQ(imp().Syns, 6);
    EXPECT_EQ(linhasLog(QStringLiteral("     Falha SYN: 6")), 1);
    EXPECT_EQ(imp().Sequencias, QList<quint8>({40}));
    EXPECT_EQ(ecf->Comando.SEQ, 41);

    // Synchronised: the printer's last sequence 254 gives 255, then 0; no
    // SYN while synchronised.
    novo();
    // The sequence is one byte, so after the printer's 254 the driver sends 255 and then wraps to
    // 0. Only the first command synchronises.
    imp().UltimaSeq = 254;
    for (int i = 0; i < 2; ++i) {
        ecf->Comando.Limpar(6);
        ecf->EnviaComando(QString());
    }
    EXPECT_EQ(imp().Sequencias, QList<quint8>({255, 0}));
    EXPECT_EQ(imp().Syns, 1);
    // The second frame must match a freshly built frame with sequence 0 byte for byte.
    EXPECT_EQ(imp().Quadros.at(1), QuadrosEscECF::Comando(0, 6));
}

TEST_F(EscECFFixture, Dc1AntesEDepoisDoAck)
{
    // A DC1 where the ACK belongs: the same frame again after 100 ms.
    RespostaEscECF r;
    // The simulator treats an identical frame sent again after the DC1 as a repeat and
    // acknowledges it without taking a new script. Enviado therefore holds the same bytes twice,
    // and the virtual clock has moved on by at least 100 ms.
    r.dc1AntesAck = true;
    r.blocos = {"ok|"};
    imp().Responde(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    const QDateTime antes = relogio.agora;
    ecf->EnviaComando(QString());
    const QByteArray quadro = imp().Quadros.at(0);
    EXPECT_EQ(imp().Enviado.count(quadro), 2);
    EXPECT_EQ(linhasLog(QStringLiteral("Reenvio TX ->")), 1);
    EXPECT_GE(antes.msecsTo(relogio.agora), 100);
    EXPECT_EQ(ecf->Resposta.Params, QStringList({"ok"}));

    // Busy after the ACK: status asked again after 50 ms each time.
    limpa();
    r = RespostaEscECF{};
    // Three DC1 answers and then the data make four ENQs. The frame itself is sent only once.
    r.ocupado = 3;
    imp().Responde(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    ecf->EnviaComando(QString());
    EXPECT_EQ(imp().Enqs, 4);
    EXPECT_EQ(imp().Quadros.size(), 1);
    EXPECT_EQ(linhasLog(QStringLiteral(" (3)")), 1);
}

TEST_F(EscECFFixture, OcupadoSemFimEmLeituraReenviaOComando)
{
    ativa(QStringLiteral("DARUMA"));
    // The time-out is one second, and each busy answer costs 50 ms. After 20 busy answers the
    // driver logs the loop and sends the same frame again, which the simulator acknowledges as a
    // repeat. The remaining busy answers then run out before the data.
    ecf->SetTimeOut(1);
    RespostaEscECF r;
    r.ocupado = 25;  // 21 × 50 ms ≥ 1 s: the command goes again
    r.blocos = {"1|"};
    // The script key is "26:" plus the register text without its last bar, so reading "1|1"
    // matches "26:1|1".
    imp().Responde(QStringLiteral("26:1|1"), r);
    ecf->RetornaInfoECF(QStringLiteral("1|1"));
    EXPECT_EQ(linhasLog(QStringLiteral("*** ECF em possível loop infinito: 20 respostas de ocupado")), 1);
    EXPECT_EQ(imp().Enviado.count(imp().Quadros.at(0)), 2);
}

TEST_F(EscECFFixture, BlocoDeOutraSequenciaDesprezado)
{
    RespostaEscECF r;
    // Two blocks carrying the previous sequence are logged and dropped, each followed by a new
    // ENQ. That gives three ENQs before the right block arrives.
    r.seqErrada = 2;
    r.blocos = {"certo|"};
    imp().Responde(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    ecf->EnviaComando(QString());
    EXPECT_EQ(ecf->Resposta.Params, QStringList({"certo"}));
    EXPECT_EQ(linhasLog(QStringLiteral("Bloco Desprezado")), 2);
    EXPECT_EQ(imp().Enqs, 3);

    // Past the limit nothing more is asked and the wait ends in the time-out.
    limpa();
    // With 50 wrong blocks, every one of the six status requests draws a block that is dropped.
    // The log count therefore equals the ENQ count.
    r.seqErrada = 50;
    imp().Responde(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QString()); }),
              QStringLiteral("Impressora EscECF não está respondendo"));
    EXPECT_EQ(linhasLog(QStringLiteral("Bloco Desprezado")), 6);
    EXPECT_EQ(imp().Enqs, 6);
}

TEST_F(EscECFFixture, StatusSemRespostaRepeteNoMaximoCincoVezes)
{
    RespostaEscECF r;
    // A silent printer acknowledges the frame and then answers no ENQ. The driver sends the frame
    // five more times before throwing, and QtdReenvio is back to 0 afterwards.
    r.silencio = true;
    imp().Responde(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QString()); }),
              QStringLiteral("Impressora EscECF não está respondendo"));
    // The frame once, then five repetitions, one a second.
    EXPECT_EQ(imp().Enviado.count(imp().Quadros.at(0)), 6);
    EXPECT_EQ(linhasLog(QStringLiteral("         Falha: 5")), 1);
    EXPECT_EQ(linhasLog(QStringLiteral("         Falha: 6")), 0);
    EXPECT_EQ(ecf->Protocolo->QtdReenvio, 0);
}

TEST_F(EscECFFixture, RespostaCorrompidaTemSeuTexto)
{
    // With the printer's last sequence 2 the driver sends sequence 3, matching the answer built
    // for 3. Flipping bit 0x40 of the last byte leaves the sum as the only fault.
    imp().UltimaSeq = 2;
    RespostaEscECF r;
    QByteArray corrompido = QuadrosEscECF::Resposta(3, 6, "x|");
    const quint8 certo = quint8(corrompido.back());
    corrompido.back() = char(certo ^ 0x40);
    r.bruto = corrompido;
    imp().Responde(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    ecf->Comando.TimeOut = 20;
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QString()); }),
              QStringLiteral("Erro CHK Resposta. Calculado:%1 Recebido:%2").arg(certo).arg(quint8(certo ^ 0x40)));
    // TimeOut() reads 3 after the failure, so the command's own time-out of 20 did not stay on the
    // driver.
    EXPECT_EQ(ecf->TimeOut(), 3);
    EXPECT_EQ(ecf->Protocolo->QtdReenvio, 0);
}

// ---- Errors ----

TEST_F(EscECFFixture, DescricaoDoErroPorCategoria)
{
    const struct {
        const char *fabricante;
        quint8 cat;
        quint8 motivo;
        quint8 erroFabricante;
        const char *texto;
    } casos[] = {
        {"X", 5, 1, 0,
         "Categoria: 5-Erro em Cupom Fiscal\r\nMotivo: 1-Comando enviado não pode ser executado, pois existe um "
         "Cupom Fiscal aberto."},
        {"X", 6, 13, 0,
         "Categoria: 6-Erro em Comprovante Não Fiscal\r\nMotivo: 13-Comando de consumidor já executado no clichê"},
        {"X", 14, 2, 0, "Categoria: 14-Programação\r\nMotivo: 2-Índice de alíquota de ISSQN já existente  "},
        {"X", 2, 9, 0, "Categoria: 2-Erro em parâmetro do comando\r\nMotivo: 9"},
        {"X", 40, 1, 0, "Categoria: 40-\r\nMotivo: 1"},
        {"X", 16, 3, 0, "Categoria: 16-Erro específico do Fabricante\r\nMotivo: 3"},
    };
    for (const auto &c : casos) {
        ecf->NomeFabricante = QString::fromLatin1(c.fabricante);
        TRURoECFEscECFResposta r;
        r.CAT = c.cat;
        QString ret;
        // The four RET characters are reason, a zero complement, maker's error and zero flags.
        ret += QChar(c.motivo);
        ret += QChar(0);
        ret += QChar(c.erroFabricante);
        ret += QChar(0);
        r.RET.AtribuirRET(ret);
        // A category without a name gives "40-", a reason without text gives only its number, and
        // a trailing double space is kept. Category 16 for a maker other than EPSON gives only the
        // number.
        EXPECT_EQ(ecf->DescreveErro(r), QString::fromUtf8(c.texto));
    }
    // Category 16 through the maker's own table.
    TRURoECFEscECFResposta r;
    r.CAT = 16;
    // For EPSON, category 16 takes its text from DescricaoErroEpson with the maker's error 2 and
    // reason 1. The text is added after "-" only when it is not empty.
    r.RET.AtribuirRET(QString(QChar(1)) + QChar(0) + QChar(2) + QChar(0));
    ecf->NomeFabricante = QStringLiteral("EPSON");
    const QString epson = DescricaoErroEpson(2, 1);
    EXPECT_EQ(ecf->DescreveErro(r), QStringLiteral("Categoria: 16-Erro específico do Fabricante\r\nMotivo: 1")
                                        + (epson.isEmpty() ? QString() : u'-' + epson));
}

TEST_F(EscECFFixture, ErroDaImpressoraSemPapelERepeticoes)
{
    RespostaEscECF r;
    r.cat = 5;
    r.motivo = 2;
    imp().Responde(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    ecf->Comando.TimeOut = 30;
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QString()); }),
              QStringLiteral("Erro retornado pela Impressora: EscECF\r\n\r\nCategoria: 5-Erro em Cupom Fiscal\r\n"
                             "Motivo: 2-Comando enviado não pode ser executado, pois existe um Comprovante Não Fiscal "
                             "aberto."));
    // The driver's time-out is back; the record keeps the category.
    EXPECT_EQ(ecf->TimeOut(), 3);
    // The failed answer stays in Resposta after the exception, with its category and reason.
    EXPECT_EQ(ecf->Resposta.CAT, 5);
    EXPECT_EQ(ecf->Resposta.RET.Motivo, 2);

    // Out of paper: the handler, no exception; without it the base's error.
    r.cat = 12;
    r.motivo = 0;
    imp().Responde(QStringLiteral("6"), r);
    int avisos = 0;
    // Category 12 calls the out-of-paper handler, and nothing is thrown, so erroDe reports
    // "<nenhum erro>".
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++avisos; };
    ecf->Comando.Limpar(6);
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QString()); }), QStringLiteral("<nenhum erro>"));
    EXPECT_EQ(avisos, 1);
    ecf->OnErrorSemPapel = nullptr;
    imp().Responde(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QString()); }), QStringLiteral("FIM DE PAPEL"));

    // Protocol error 15/1: synchronise and repeat, at most five times.
    limpa();
    r.cat = 15;
    r.motivo = 1;
    // Sempre makes every resend get 15/1 again. That gives the first frame plus five repeats, each
    // repeat preceded by one SYN, and then the error with category 15.
    imp().Sempre(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    EXPECT_TRUE(erroDe([&] { ecf->EnviaComando(QString()); }).contains(QStringLiteral("Categoria: 15-Protocolo")));
    EXPECT_EQ(imp().Quadros.size(), 6);
    EXPECT_EQ(imp().Syns, 5);
    EXPECT_EQ(ecf->Protocolo->QtdReenvio, 0);
}

TEST_F(EscECFFixture, Daruma140RepeteEPassa)
{
    ativa(QStringLiteral("DARUMA AUTOMACAO"));
    RespostaEscECF r;
    r.cat = 16;
    r.motivo = 140;
    // Reason 140 of category 16 is scripted twice. The third frame finds no script and no fixed
    // answer, so it succeeds with category 0. Each repeat counts as a new frame, not a resend of
    // the same bytes.
    imp().Responde(QStringLiteral("6"), r);
    imp().Responde(QStringLiteral("6"), r);
    ecf->Comando.Limpar(6);
    ecf->EnviaComando(QString());
    EXPECT_EQ(imp().Quadros.size(), 3);
    EXPECT_EQ(linhasLog(QStringLiteral("    Daruma Erro:140 - RX <- ")), 2);
    EXPECT_EQ(ecf->Resposta.CAT, 0);
}

TEST_F(EscECFFixture, LeituraDeRegistro)
{
    // The register "9" is sent as "26|9|0". The returned text drops the trailing empty fields,
    // while Params keeps them.
    imp().Responde(QStringLiteral("26:9|0"), respostaEmBlocos({"1|2|||"}));
    EXPECT_EQ(ecf->RetornaInfoECF(QStringLiteral("9")), QStringLiteral("1|2"));
    EXPECT_EQ(imp().Comandos, QStringList({"26|9|0"}));
    EXPECT_EQ(ecf->Resposta.Params, QStringList({"1", "2", "", ""}));

    // An answer in three blocks arrives whole.
    imp().Responde(QStringLiteral("26:15|0"), respostaEmBlocos({"A|", "B|C|", "D|"}));
    ecf->RetornaInfoECF(QStringLiteral("15|0"));
    EXPECT_EQ(ecf->Resposta.Params, QStringList({"A", "B", "C", "D"}));
    // Enqs is not reset between the two reads: one ENQ for the first read and three for the blocks
    // make 4.
    EXPECT_EQ(imp().Enqs, 4);
}

// ---- The maker's library ----

class BibliotecaEscECF
{
public:
    // The constructor loads the library named by KV_TEST_ESCECF_EPSON and looks up its four Teste_
    // routines. Calling limpa empties that library's call record before each test.
    BibliotecaEscECF()
        : m_lib(QString(), QStringLiteral(KV_TEST_ESCECF_EPSON))
    {
        limpa = m_lib.Rotina<void (*)()>("Teste_Limpa");
        resultado = m_lib.Rotina<void (*)(const char *, int)>("Teste_Resultado");
        resposta = m_lib.Rotina<void (*)(const char *)>("Teste_Resposta");
        registro = m_lib.Rotina<const char *(*)()>("Teste_Registro");
        limpa();
    }
    // The call record comes back as one call per line, and empty lines are dropped.
    QStringList Chamadas() const { return QString::fromLatin1(registro()).split(u'\n', Qt::SkipEmptyParts); }

    void (*limpa)() = nullptr;
    void (*resultado)(const char *, int) = nullptr;
    void (*resposta)(const char *) = nullptr;
    const char *(*registro)() = nullptr;

private:
    kv::BibliotecaDinamica m_lib;
};

class ProtocoloDLL : public EscECFFixture
{
protected:
    void SetUp() override
    {
        EscECFFixture::SetUp();
        // The stand-in under the name the driver loads, in its library folder.
        ASSERT_TRUE(QFile::link(QStringLiteral(KV_TEST_ESCECF_EPSON), pasta.path() + QStringLiteral("/InterfaceEpson.dll")));
        ecf->PastaDLL = pasta.path();
        imp().SetPorta(QStringLiteral("DLLEPSON"));
    }
    BibliotecaEscECF dll;
};

TEST_F(ProtocoloDLL, ComandosPorTextoEPortaFechadaAoDesativar)
{
    // This answer serves the register read made during Ativar, the "1A|15|0|" call checked at the
    // end.
    dll.resposta("0|0|0|0|0|EPSON|TM-T900F|||1|||||||2|3|01.00.00|");
    ecf->Ativar();
    EXPECT_TRUE(ecf->Protocolo->EhDLL());
    EXPECT_EQ(ecf->NomeFabricante, QStringLiteral("EPSON"));
    EXPECT_EQ(ecf->PaginaDeCodigo, 850);

    // Five items without a final "|": no data.
    dll.resposta("0|1|0|0|32");
    ecf->Comando.Limpar(6);
    ecf->EnviaComando(QString());
    EXPECT_EQ(ecf->Resposta.BRS, QString());
    EXPECT_EQ(ecf->Resposta.TBR, 0);
    EXPECT_EQ(ecf->Resposta.RET.Sinalizadores, 32);

    // A category: the printer's error.
    dll.resposta("2|2|0|0|0|");
    ecf->Comando.Limpar(6);
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QString()); }),
              QStringLiteral("Erro retornado pela Impressora: EPSON\r\n\r\nCategoria: 2-Erro em parâmetro do "
                             "comando\r\nMotivo: 2-Falta parâmetro no comando"));
    // An empty answer.
    dll.resposta("");
    ecf->Comando.Limpar(6);
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QString()); }),
              QStringLiteral("Resposta Inválida de EPSON_Send_From_FileEX"));
    // Teste_Resultado makes the named routine return 5. With an empty answer, that code goes into
    // the message instead of the invalid-answer text.
    dll.resultado("EPSON_Send_From_FileEX", 5);
    dll.resposta("");
    ecf->Comando.Limpar(6);
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QString()); }),
              QStringLiteral("Erro: 5 ao executar EPSON_Send_From_FileEX"));

    ecf->Desativar();
    EXPECT_FALSE(ecf->Ativo());
    const QStringList chamadas = dll.Chamadas();
    // The port is opened at 115200 with 0, the activation read comes next, and Desativar closes
    // the port as the last call.
    EXPECT_EQ(chamadas.first(), QStringLiteral("EPSON_Serial_Abrir_Porta(115200,0)"));
    EXPECT_EQ(chamadas.at(1), QStringLiteral("EPSON_Send_From_FileEX(1A|15|0|)"));
    EXPECT_EQ(chamadas.last(), QStringLiteral("EPSON_Serial_Fechar_Porta()"));
}

TEST_F(ProtocoloDLL, BibliotecaAusenteOuPortaRecusada)
{
    // When opening the port returns 3, Ativar throws naming the port and the library file, and the
    // driver stays inactive.
    dll.resultado("EPSON_Serial_Abrir_Porta", 3);
    EXPECT_EQ(erroDe([&] { ecf->Ativar(); }),
              QStringLiteral("Erro: 3 ao abrir a Porta: DLLEPSON, usando: InterfaceEpson.dll"));
    EXPECT_FALSE(ecf->Ativo());

    // A folder without the library.
    novo();
    imp().SetPorta(QStringLiteral("DLLEPSON"));
    // In a folder with no library, the first routine looked up, the one that opens the port, is
    // the one the error names.
    ecf->PastaDLL = pasta.path() + QStringLiteral("/vazia");
    EXPECT_EQ(erroDe([&] { ecf->Ativar(); }),
              QStringLiteral("Erro ao carregar a função:EPSON_Serial_Abrir_Porta de: InterfaceEpson.dll"));
}

} // namespace
