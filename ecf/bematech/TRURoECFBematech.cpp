// The Bematech driver's link layer: the frame, the acknowledgement with its
// silent re-sends, the status bytes, the end of an answer, the poll for the
// end of printing, the register read and the activation probe.
#include "ecf/bematech/TRURoECFBematech.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "core/RotinasBematech.h"
#include "platform/util/ArquivoIni.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/BaseException.h"
#include "platform/util/Datas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <typeinfo>

namespace {

// Texts for the status byte ST1, indexed by bit 0 to 7. In the older protocol EnviaComando_ECF
// joins the text of every set bit into the error it raises.
const char *const kTextosST1[8] = {
    "Número de parâmetros de CMD inválido",
    "Cupom aberto",
    "Comando inexistente",
    "Primeiro dado de CMD não foi ESC (27d)",
    "Impressora em erro",
    "Erro no relógio",
    "Pouco papel",
    "Fim de papel",
};

// Texts for the status byte ST2, indexed by bit in the same way as ST1 and collected in the same
// loop.
const char *const kTextosST2[8] = {
    "Comando não executado",
    "CGC/IE do proprietário não programados",
    "Cancelamento não permitido",
    "Capacidade de alíquotas programáveis lotada",
    "Alíquota não programada",
    "Erro na Memória RAM CMOS não volátil",
    "Memória fiscal lotada",
    "Tipo de parâmetro de CMD inválido",
};

// The error texts of the unique protocol, by code (0 is success).
const char *const kTextosST3[219] = {
    "Comando ok",
    "Comando inválido",
    "Erro desconhecido",
    "Número de parâmetro inválido",
    "Tipo de parâmetro inválido",
    "Todas alíquotas já programadas",
    "Totalizador não fiscal já programado",
    "Cupom fiscal aberto",
    "Cupom fiscal fechado",
    "ECF ocupado",
    "Impressora em erro",
    "Impressora sem papel",
    "Impressora com cabeça levantada",
    "Impressora off line",
    "Alíquota não programada",
    "Terminador de string faltando",
    "Acréscimo ou desconto maior que o total do cupom fiscal",
    "Cupom fiscal sem item vendido",
    "Comando não efetivado",
    "Sem espaço para novas formas de pagamento",
    "Forma de pagamento não programada",
    "Índice maior que número de forma de pagamento",
    "Formas de pagamento encerradas",
    "Cupom não totalizado",
    "Comando maior que 7f",
    "Cupom fiscal aberto e sem item",
    "Cancelamento não imediatamente após",
    "Cancelamento já efetuado",
    "Comprovante de crédito ou débito não permitido ou já emitido",
    "Meio de pagamento não permite tef",
    "Sem comprovante não fiscal aberto",
    "Comprovante de crédito ou débito já aberto",
    "Reimpressão não permitida",
    "Comprovante não fiscal já aberto",
    "Totalizador não fiscal não programado",
    "Cupom não fiscal sem item vendido",
    "Acréscimo e desconto maior que total cnf",
    "Meio de pagamento não indicado",
    "Meio de pagamento diferente do total de recebimento",
    "Não permitido mais de uma sangria ou suprimento",
    "Relatório já programado",
    "Relatório gerencial não programado",
    "Relatório gerencial não permitido",
    "Mfd não inicializada",
    "Mfd ausente",
    "Mfd sem número de série",
    "Mfd já inicializada",
    "Mfd lotada",
    "Cupom não fiscal aberto",
    "Memória fiscal desconectada",
    "Memória fiscal sem número de série da mfd",
    "Memória fiscal lotada",
    "Data inicial inválida",
    "Data final inválida",
    "Contador de redução z inicial inválido",
    "Contador de redução z final inválido",
    "Erro de alocação",
    "Dados do RTC incorretos",
    "Data anterior ao último documento emitido",
    "Fora de intervenção técnica",
    "Em intervenção técnica",
    "Erro na memória de trabalho",
    "Já houve movimento no dia",
    "Bloqueio por RZ",
    "Forma de pagamento aberta",
    "Aguardando primeiro proprietário",
    "Aguardando RZ",
    "Ecf ou loja igual a zero",
    "Cupom adicional não permitido",
    "Desconto maior que total vendido em ICMS",
    "Recebimento não fiscal nulo não permitido",
    "Acréscimo ou desconto maior que total não fiscal",
    "Memória fiscal lotada para novo cartucho",
    "Erro de gravação na MF",
    "Erro de gravação na MFD",
    "Dados do RTC anteriores ao último documento armazenado",
    "Memória fiscal sem espaço para gravar leituras da MFD",
    "Memória fiscal sem espaço para gravar versão do SB",
    "Descrição igual a default não permitido",
    "Extrapolado número de repetições permitidas",
    "Segunda via do comprovante de crédito ou débito não permitido",
    "Parcelamento fora da sequência",
    "Comprovante de crédito ou débito aberto",
    "Texto com sequência de ESC inválida",
    "Texto com sequência de ESC incompleta",
    "Venda com valor nulo",
    "Estorno de valor nulo",
    "Forma de pagamento diferente do total da sangria",
    "Redução não permitida em intervenção técnica",
    "Aguardando RZ para entrada em intervenção técnica",
    "Forma de pagamento com valor nulo não permitido",
    "Acréscimo e desconto maior que valor do item",
    "Autenticação não permitida",
    "Timeout na validação",
    "Comando não executado em impressora bilhete de passagem",
    "Comando não executado em impressora de Cupom Fiscal",
    "Cupom Não Fiscal fechado",
    "Parâmetro não ASCII em campo ASCII",
    "Parâmetro não ASCII num em campo ASCII num",
    "Tipo de transporte inválido",
    "Data e hora inválida",
    "Sem relatório gerencial",
    "Número do totalizador não fiscal inválido",
    "Parâmetro de acréscimo ou desconto inválido",
    "Acréscimo ou desconto em sangria ou suprimento não permitido",
    "Número do relatório gerencial inválido",
    "Forma de pagamento fonte não programada",
    "Forma de pagamento destino não programada",
    "Estorno maior que forma pagamento",
    "Caracter numérico na codificação GT não permitido",
    "Erro na inicialização da MF",
    "Nome do totalizador em branco não permitido",
    "Data e hora anteriores ao último doc armazenado",
    "Parâmetro de acréscimo ou desconto inválido",
    "Item anterior aos trezentos últimos",
    "Item não existe ou já cancelado",
    "Código com espaços não permitido",
    "Descrição sem caracter alfabético não permitido",
    "Acréscimo maior que valor do item",
    "Desconto maior que valor do item",
    "Desconto em iss não permitido",
    "Acréscimo em item já efetuado",
    "Desconto em item já efetuado",
    "Erro na Memória Fiscal chamar credenciado",
    "Aguardando gravação na Memória Fiscal",
    "Caracter repetido na codificação do GT",
    "Versão já gravada na memória fiscal",
    "Estouro de capacidade no cheque",
    "Timeout na leitura do cheque",
    "Mês inválido",
    "Coordenada inválida",
    "Sobreposição de texto",
    "Sobreposição de texto no valor",
    "Sobreposição de texto no extenso",
    "Sobreposição de texto no favorecido",
    "Sobreposição de texto na localidade",
    "Sobreposição de texto no opcional",
    "Sobreposição de texto no dia",
    "Sobreposição de texto no mês",
    "Sobreposição de texto no ano",
    "Usando MFD de outro ECF",
    "Primeiro dado diferente de ESC ou 1C",
    "Não permitido alterar sem intervenção técnica",
    "Dados da última RZ corrompidos",
    "Comando não permitido no modo inicialização",
    "Aguardando acerto de relógio",
    "MFD já inicializada para outra memória fiscal",
    "Aguardando acerto do relógio ou desbloqueio pelo teclado",
    "Valor forma de pagamento maior que máximo permitido",
    "Razão social em branco",
    "Nome de fantasia em branco",
    "Endereço em branco",
    "Estorno de CDC não permitido",
    "Dados do proprietário iguais ao atual",
    "Estorno de forma de pagamento não permitido",
    "Descrição forma de pagamento igual já programada",
    "Acerto de horário de verão só imediatamente após Redução Z",
    "Intervenção técnica não permitida MF reservada para Redução Z",
    "Senha CNPJ inválida",
    "Timeout na inicialização de nova MF",
    "Dados da MFD não encontrados",
    "Sangria ou Suprimento devem ser únicos no comprovante não fiscal",
    "Índice da forma de pagamento nulo não permitido",
    "UF de destino inválida",
    "Tipo de transporte incompatível com a UF de destino",
    "Descrição do primeiro item do Bilhete de passagem diferente de “TARIFA”",
    "Aguardando impressão de cheque ou autenticação",
    "Programação de CNPJ e IE preenchido com espaços em branco não permitido",
    "Número de impressões da fita detalhe nesta intervenção técnica esgotado",
    "Cupom fiscal já sub-totalizado",
    "Cupom não sub-totalizado",
    "Acréscimo em sub-total já efetuado",
    "Desconto em sub-total já efetuado",
    "Acréscimo com valor nulo não permitido",
    "Desconto com valor nulo não permitido",
    "Cancelamento de acréscimo ou desconto em sub-total não permitido",
    "Data inválida",
    "Valor do cheque nulo não permitido",
    "Valor do cheque inválido",
    "Cheque sem a informação da localidade não permitido",
    "Cancelamento de acréscimo em item não permitido",
    "Cancelamento de desconto em item não permitido",
    "Número máximo de itens atingido",
    "Número do item nulo não permitido",
    "Mais que duas alíquotas diferentes no Bilhete de Passagem não permitido",
    "Acréscimo ou Desconto em item não permitido",
    "Cancelamento de acréscimo ou desconto em item não permitido",
    "Clichê já impresso",
    "Texto opcional do cheque excedeu o máximo de linhas permitido",
    "Impressão automática no verso não disponível neste equipamento",
    "Timeout na inserção do cheque",
    "Overflow na capacidade de texto do comprovante de débito ou crédito",
    "Programação de espaços entre cupons menor que o mínimo permitido",
    "Equipamento não possui leitor de cheque",
    "Programação de alíquota com valor nulo não permitido",
    "Erro nao documentado",
    "Parâmetro Baud Rate inválido",
    "Configuração permitida somente pela porta do fisco",
    "Valor total do item excede 11 dígitos",
    "Programação da moeda com espaços em branco não permitido",
    "Casa decimais devem ser programadas com 2 ou 3",
    "Erro não documento",
    "Identificação do consumidor não permitido para sangria ou suprimento",
    "Casas decimais em quantidade maior que permitida",
    "Casas decimais do unitário maior que a permitida",
    "Posição reservada para ICMS",
    "Posição reservada para ISSQN",
    "Todas as alíquotas com a mesma vinculação não permitida",
    "Data de embarque anterior à data de emissão",
    "Alíquota para ISSQN não permitida sem inicialização da Inscrição Municipal",
    "Pacote do clichê gráfico fora da seqüência",
    "Espaço para armazenamento do clichê gráfico esgotado",
    "Clichê gráfico não disponível para confirmação",
    "CRC do clichê gráfico diferente do informado",
    "Intervalo inválido",
    "Usuário já programado",
    "Troca de MFD não danificada não permitida",
    "Detectada abertura do equipamento",
    "Cancelamento de Acréscimo/Desconto não permitido",
};

// Framing and prefix characters. kStatus is the one-byte command that EnviaComando_ECF treats as
// the status request; Ativar and VerificaFimImpressao send it to probe the printer.
constexpr QChar kESC(0x1B);
constexpr QChar kFS(0x1C);
constexpr QChar kSTX(0x02);
constexpr QChar kETX(0x03);
constexpr QChar kStatus(19);

// Frames and answers hold one raw byte per QChar: frames are built with QChar(n) and extra answer
// data is read as Latin-1. Masking returns the byte value 0 to 255 that the checksums and status
// tests use.
int byteEm(const QString &s, qsizetype i) { return s.at(i).unicode() & 0xFF; }

// The class name the log gives an exception.
QString nomeExcecao(const std::exception &e)
{
    // The first dynamic_cast that matches picks the name; an exception of any other type is logged
    // as "Exception".
    if (dynamic_cast<const ERURoECFTimeOut *>(&e))
        return QStringLiteral("ERURoECFTimeOut");
    if (dynamic_cast<const ERURoECFSemResposta *>(&e))
        return QStringLiteral("ERURoECFSemResposta");
    if (dynamic_cast<const ERURoECFErro *>(&e))
        return QStringLiteral("ERURoECFErro");
    if (dynamic_cast<const ERURoException *>(&e))
        return QStringLiteral("ERURoException");
    return QStringLiteral("Exception");
}

} // namespace

// A bit outside 0 to 7 gives an empty text instead of reading past the table.
QString TRURoECFBematech::TextoST1(int bit) { return bit >= 0 && bit < 8 ? QString::fromUtf8(kTextosST1[bit]) : QString(); }
QString TRURoECFBematech::TextoST2(int bit) { return bit >= 0 && bit < 8 ? QString::fromUtf8(kTextosST2[bit]) : QString(); }
QString TRURoECFBematech::TextoST3(int codigo)
{
    // Codes 0 to 218 index the 219 texts, and any other code gives an empty text. EnviaComando_ECF
    // only looks up codes 1 to 218, so the success text at 0 is never reported as an error.
    return codigo >= 0 && codigo <= 218 ? QString::fromUtf8(kTextosST3[codigo]) : QString();
}

// Gives the answer length in bytes of a register read and, through bcd, whether those bytes are
// BCD. Each entry groups the registers that share a size. Example: register 3 gives 9 bytes of
// BCD, which is 18 digits after BcdParaTexto. A register in no entry, such as 14, falls back to 2
// BCD bytes.
int TRURoECFBematech::TamanhoRegistrador(int registrador, bool *bcd)
{
    struct Faixa {
        std::initializer_list<int> registradores;
        int tamanho;
        bool bcd;
    };
    static const Faixa faixas[] = {
        {{0}, 15, false},
        {{2}, 33, false},
        {{3, 68}, 9, true},
        {{4, 5, 22, 30, 66, 77, 78, 79, 80, 81, 82}, 7, true},
        {{6, 7, 27, 31, 41, 54, 55, 56, 67, 253}, 3, true},
        {{13}, 186, false},
        {{16, 29, 70}, 2, false},
        {{17, 20, 21, 28, 65, 74, 75, 76, 254}, 1, false},
        {{23, 26, 64, 72}, 6, true},
        {{24, 73}, 18, true},
        {{25}, 171, true},
        {{32}, 1925, false},
        {{33}, 1550, false},
        {{34}, 600, false},
        {{40, 42, 43, 44, 58}, 20, false},
        {{47}, 60, true},
        {{48, 51}, 570, false},
        {{49}, 620, false},
        {{50}, 780, false},
        {{60}, 42, false},
        {{61}, 6, false},
        {{62, 63}, 10, false},
    };
    for (const Faixa &f : faixas)
        for (int r : f.registradores)
            if (r == registrador) {
                // bcd may be null when only the size is wanted.
                if (bcd)
                    *bcd = f.bcd;
                return f.tamanho;
            }
    if (bcd)
        *bcd = true;
    return 2;
}

// Each byte becomes two uppercase hex digits, high nibble first, so a BCD byte reads as its two
// decimal digits. Example: bytes 0x00 0x12 0x34 give "001234". The text is always twice the byte
// count, which is why offsets into these texts are doubled byte offsets.
QString TRURoECFBematech::BcdParaTexto(const QString &bytes)
{
    QString r;
    r.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int b = byteEm(bytes, i);
        r += QString::number(b >> 4, 16).toUpper();
        r += QString::number(b & 0x0F, 16).toUpper();
    }
    return r;
}

// The frame is STX, the length as two bytes (low first), the prefixed command, then the byte sum
// as two bytes (low first). The length counts the command plus the 2 checksum bytes. Example: the
// status command in the older protocol becomes ESC and 19, so the length is 4 and the sum is 27 +
// 19 = 46, giving STX 4 0 ESC 19 46 0. An empty command yields an empty frame.
QString TRURoECFBematech::MontaComando(const QString &cmd) const
{
    if (cmd.isEmpty())
        return QString();
    QString prefixado = cmd;
    // A command that already starts with ESC or FS goes out as given; any other command takes FS
    // under the unique protocol and ESC otherwise.
    if (cmd.at(0) != kESC && cmd.at(0) != kFS)
        prefixado.prepend(ProtocoloUnico ? kFS : kESC);
    quint32 soma = 0;
    for (qsizetype i = 0; i < prefixado.size(); ++i)
        soma += quint32(byteEm(prefixado, i));
    const quint32 n = quint32(prefixado.size()) + 2;
    return QString(kSTX) + QChar(n % 256) + QChar((n / 256) % 256) + prefixado + QChar(soma % 256) + QChar((soma / 256) % 256);
}

QString TRURoECFBematech::EnviaComando_ECF(const QString &cmd)
{
    // The guard sets TamanhoResposta back to 0 on every exit from this method, normal or thrown,
    // so the answer size chosen by Envia applies to this one command only.
    struct Zera {
        int &tamanho;
        ~Zera() { tamanho = 0; }
    } zera{TamanhoResposta};

    // The status of the previous command is cleared first, so an error that occurs before the
    // answer arrives never reports old bits.
    ACK = ST1 = ST2 = 0;
    ST3 = 0;
    ComandoEnviado.clear();
    RespostaComando.clear();
    FalhasFimImpressao = 0;
    // This flag suppresses the ST1 "coupon open" bit when the command sent was the status request
    // itself.
    m_comandoStatus = cmd == QString(kStatus);

    const QString frame = MontaComando(cmd);
    Device()->DeadLockTimeOut = 2000;
    int falhas = 0;
    // The loop resends the same frame until ACKAceito accepts the byte read. A failed transmission
    // starts the next pass at once without counting as a failure.
    while (!ACKAceito(ACK)) {
        ACK = 0;
        Device()->Limpar();
        if (!TransmitirComando(frame))
            continue;
        try {
            // TimeOut() is in seconds and LeByte takes milliseconds. A read that throws is treated
            // as ACK 0, meaning no answer.
            ACK = quint8(Device()->LeByte(TimeOut() * 1000));
        } catch (const std::exception &) {
            ACK = 0;
        }
        GravaLog(QStringLiteral("   ") + agora().toString(QStringLiteral("hh:mm:ss:zzz")) + QStringLiteral(" RX <- ACK = ")
                 + QString::number(ACK) + QStringLiteral(" Falha: ") + QString::number(falhas));
        QString erro;
        if (ACK == 0)
            erro = QStringLiteral("Impressora %1 não responde (ACK = 0)").arg(ModeloStr());
        else if (ACK == 21)
            erro = QStringLiteral("Impressora %1 não reconheceu o Comando\r\n (ACK = 21)").arg(ModeloStr());
        else if (!ACKAceito(ACK))
            erro = QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (ACK = %2)").arg(ModeloStr()).arg(ACK);
        // An accepted ACK leaves erro empty, so the loop test ends the loop.
        if (erro.isEmpty())
            continue;
        Device()->Limpar();
        ++falhas;
        // The first two failures resend silently after 100 ms. From the third on, each failure
        // asks DoOnMsgRetentar. A refusal throws ERURoECFSemResposta; an accept goes round again
        // with falhas still at 3 or more, so every further failure asks again.
        if (falhas < 3) {
            dormir(100);
            continue;
        }
        if (!DoOnMsgRetentar(erro
                                 + QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                                  "experimente desligar a impressora durante 5 seg,\r\n"
                                                  "liga-la novamente, e repetir a operação..."),
                             QStringLiteral("LerACK")))
            throw ERURoECFSemResposta(erro);
    }

    // The frame is recorded only after it has been acknowledged. The answer is then read from
    // RespostaComando, which was cleared above, once AguardaResposta returns.
    ComandoEnviado = frame;
    AguardaResposta();

    // The answer block: data then status (fixed size) or status then data
    // and ETX (variable). A block too short leaves the status at 0.
    QString resultado;
    const QString &r = RespostaComando;
    // The status bytes are ST1 and ST2, plus the two ST3 bytes under the unique protocol.
    const int extra = ProtocoloUnico ? 4 : 2;
    int st3Baixo = 0;
    int st3Alto = 0;
    // Fixed size: the data comes first and the status follows it. Example: with size 3 under the
    // unique protocol, a 7-byte answer has data at 0 to 2, ST1 at 3, ST2 at 4, and ST3 low and
    // high at 5 and 6.
    if (TamanhoResposta >= 0) {
        const int n = TamanhoResposta;
        resultado = r.left(n);
        if (r.size() >= n + 2) {
            ST1 = quint8(byteEm(r, n));
            ST2 = quint8(byteEm(r, n + 1));
        }
        if (ProtocoloUnico && r.size() >= n + 4) {
            st3Baixo = byteEm(r, n + 2);
            st3Alto = byteEm(r, n + 3);
        }
    } else {
        // Variable size (Envia with -1): the status comes first, then the data, then one final
        // byte, which is dropped. Example: 4 status bytes, "ABC" and ETX make 8 bytes, and the
        // result is "ABC".
        if (r.size() >= 2) {
            ST1 = quint8(byteEm(r, 0));
            ST2 = quint8(byteEm(r, 1));
        }
        if (ProtocoloUnico && r.size() >= 4) {
            st3Baixo = byteEm(r, 2);
            st3Alto = byteEm(r, 3);
        }
        if (r.size() > extra + 1)
            resultado = r.mid(extra, r.size() - extra - 1);
    }
    if (ProtocoloUnico)
        ST3 = quint16(st3Alto * 256 + st3Baixo);

    // Bit 6 of ST1 only warns about paper; the loop below skips it, so it never fails the command.
    if (ST1 & 0x40)
        DoOnMsgPoucoPapel();

    QString erro;
    if (ProtocoloUnico) {
        // A unique-protocol code raises an error only when ST1 or ST2 also has a bit set. A code
        // above 218 has no text and so raises nothing.
        if (ST3 >= 1 && ST3 <= 218 && ST1 + ST2 != 0)
            erro = TextoST3(ST3) + QStringLiteral("\r\n");
    } else {
        for (int bit = 0; bit < 8; ++bit) {
            // In the older protocol each set bit adds its own line. Bit 6 of ST1 is always
            // skipped, and bit 1 of ST1 is skipped when the command sent was the status request.
            if ((ST1 & (1 << bit)) && bit != 6 && !(bit == 1 && m_comandoStatus))
                erro += TextoST1(bit) + QStringLiteral("\r\n");
            if (ST2 & (1 << bit))
                erro += TextoST2(bit) + QStringLiteral("\r\n");
        }
    }
    if (!erro.isEmpty()) {
        erro.prepend(QStringLiteral("Erro retornado pela Impressora: %1\r\n\r\n").arg(ModeloStr()));
        // Paper out (ST1 bit 7 or unique code 11) goes to DoOnErrorSemPapel instead of throwing.
        // If that handler returns, the data read so far is returned as usual.
        if ((ST1 & 0x80) || ST3 == 11)
            DoOnErrorSemPapel();
        else
            throw ERURoECFSemResposta(erro);
    } else {
        // The pause after a command is taken only when the printer reported no error.
        dormir(IntervaloAposComando);
    }
    return resultado;
}

// Decides whether the answer collected so far is complete. A fixed size is complete once the data
// and all status bytes have arrived. A variable answer ends at once when either of its first two
// status bytes is non-zero. Otherwise it needs an ETX among the last 6 characters, and then one
// more 1-second read: if more bytes come, they are appended and the deadline is pushed back, so an
// ETX inside the data does not end the read early.
bool TRURoECFBematech::VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite)
{
    if (TamanhoResposta >= 0)
        return retorno.size() >= TamanhoResposta + (ProtocoloUnico ? 4 : 2);
    if (retorno.size() >= 2 && (byteEm(retorno, 0) != 0 || byteEm(retorno, 1) != 0))
        return true;
    if (!retorno.right(6).contains(kETX))
        return false;
    QByteArray mais;
    try {
        mais = Device()->LeString(1000);
    } catch (const std::exception &) {
        mais.clear();
    }
    if (mais.isEmpty())
        return true;
    retorno += QString::fromLatin1(mais);
    tempoLimite = agora().addSecs(TimeOut());
    return false;
}

// Polls for the end of printing with a raw status frame sent straight to the device, so ACK, ST1,
// ST2 and ST3 of the current command stay untouched. A printer that is not online returns false
// after 100 ms. The poll succeeds when the ACK is accepted and 2 status bytes arrive within 2 s.
bool TRURoECFBematech::VerificaFimImpressao(QDateTime &tempoLimite)
{
    const auto hora = [this] { return QStringLiteral("   ") + agora().toString(QStringLiteral("hh:mm:ss:zzz")); };
    if (!Device()->EmLinha(1)) {
        dormir(100);
        GravaLog(hora() + QStringLiteral(" VerificaFimImpressao: ECF fora de linha"));
        return false;
    }
    bool resultado = false;
    int byte = 0;
    try {
        const QString frame = MontaComando(QString(kStatus));
        GravaLog(hora() + QStringLiteral(" VerificaFimImpressao: Pedindo o Status (19)"));
        Device()->Limpar();
        Device()->EnviaString(frame.toLatin1());
        // The ACK is awaited for 1.5 s; a byte that ACKAceito rejects raises an error handled just
        // below.
        byte = quint8(Device()->LeByte(1500));
        if (!ACKAceito(byte))
            throw ERURoECFErro(QStringLiteral("ACK não válido"));
        GravaLog(hora() + QStringLiteral(" VerificaFimImpressao: ACK = ") + QString::number(byte)
                 + QStringLiteral(", OK... Aguardando ST1 e ST2"));
        // An accepted ACK pushes the caller's deadline TimeOut() seconds past now and resets the
        // failure count.
        tempoLimite = agora().addSecs(TimeOut());
        FalhasFimImpressao = 0;
        resultado = Device()->LeString(2000, 2).size() >= 2;
    } catch (const std::exception &e) {
        // byte keeps 0 when LeByte threw. Failures count only when the ACK was not accepted and
        // the current command has a variable answer, so a fixed-size command never reaches the
        // limit here.
        if (!ACKAceito(byte) && TamanhoResposta < 0)
            ++FalhasFimImpressao;
        GravaLog(hora() + QStringLiteral(" VerificaFimImpressao: ACK = ") + QString::number(byte)
                 + QStringLiteral(" - Falhas = ") + QString::number(FalhasFimImpressao) + QStringLiteral(" - Erro: ")
                 + nomeExcecao(e) + u' ' + MensagemDeECF(e));
        resultado = false;
    }
    // More than 10 counted failures in a row end the wait with ERURoECFSemResposta.
    if (FalhasFimImpressao > 10)
        throw ERURoECFSemResposta(
            QStringLiteral("VerificaFimImpressao: Impressora %1 não está em linha").arg(ModeloStr()));
    return resultado;
}

// The register is given as text: anything that is not a number reads as register 0, and only the
// low byte is kept, so "300" reads register 44.
QString TRURoECFBematech::RetornaInfoECF(const QString &registrador)
{
    bool ok = false;
    int n = registrador.trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    n &= 0xFF;
    bool bcd = false;
    const int tamanho = TamanhoRegistrador(n, &bcd);
    // Command byte 35 is followed by the register number. The answer size comes from
    // TamanhoRegistrador, and BCD answers are turned into decimal digits and trimmed.
    const QString r = Envia(QString(QChar(35)) + QChar(n), tamanho);
    return bcd ? BcdParaTexto(r).trimmed() : r;
}

// Sets the answer size and the wait-for-printing flag that the send path reads for this one
// command, then sends through EnviaComando. A timeOutMinimo of 0 or less uses the default timeout.
// On any failure both settings go back to 0 and false before the exception continues.
QString TRURoECFBematech::Envia(const QString &cmd, int tamanho, int timeOutMinimo, bool aguarda)
{
    TamanhoResposta = tamanho;
    AguardaImpressao = aguarda;
    try {
        return timeOutMinimo > 0 ? EnviaComando(cmd, timeOutMinimo) : EnviaComando(cmd);
    } catch (...) {
        TamanhoResposta = 0;
        AguardaImpressao = false;
        throw;
    }
}

// Clears every cached reading, so a newly activated printer is never described by answers from the
// previous one.
void TRURoECFBematech::limpaCaches()
{
    m_versao.clear();
    m_numECF.clear();
    m_numLoja.clear();
    m_numCRO.clear();
    m_subModelo.clear();
    m_cooInicial.clear();
    m_totalizadores.clear();
    m_arredonda = QChar();
    m_usuario.clear();
    m_cnfPendente.clear();
    m_fpgPendente.clear();
    m_valorCNFPendente = kv::Decimal();
}

// Activates only serial devices, then probes the protocol. The status command is tried first under
// the unique protocol with retries off, so a wrong guess fails quickly; if it fails, the older
// protocol is tried. NumVersao, Usuario and NumSerie then fill the caches. Any failure deactivates
// the printer and passes the exception on.
void TRURoECFBematech::Ativar()
{
    if (Ativo())
        return;
    if (Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(
            QStringLiteral("A impressora: %1 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(ModeloStr()));
    TRURoECFClass::Ativar();
    limpaCaches();
    MFD = false;
    Termica = false;
    ProtocoloUnico = false;
    try {
        ProtocoloUnico = true;
        const bool reTentar = ReTentar;
        ReTentar = false;
        try {
            EnviaComando(QString(kStatus));
            // ReTentar is restored on both paths before the second probe, so the older-protocol
            // probe runs with the caller's retry setting.
            ReTentar = reTentar;
        } catch (const std::exception &) {
            ReTentar = reTentar;
            ProtocoloUnico = false;
            EnviaComando(QString(kStatus));
        }
        // ACK still holds the byte from the last probe that was sent.
        if (!ACKAceito(ACK))
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora %1").arg(ModeloStr()));
        NumVersao();
        Usuario();
        // A serial number starting with "5708" sets the printer to 40 columns.
        if (NumSerie().startsWith(QLatin1String("5708")))
            Colunas = 40;
    } catch (...) {
        Desativar();
        throw;
    }
}

// Cached after the first call. Register 41 answers only under the unique protocol, so a successful
// read also sets ProtocoloUnico. Register 60 gives the model text: characters 15 to 34 are kept as
// the sub-model, and "TH " or "VIRTUAL " in it marks the printer as thermal and with MFD. Failures
// of these two reads are swallowed. When register 41 failed, MFD is cleared again and the version
// comes from register 1, whose failure does propagate.
QString TRURoECFBematech::NumVersao()
{
    if (!m_versao.isEmpty())
        return m_versao;
    const bool reTentar = ReTentar;
    ReTentar = false;
    bool com41 = false;
    try {
        m_versao = RetornaInfoECF(QStringLiteral("41")).trimmed();
        ProtocoloUnico = true;
        com41 = true;
    } catch (const std::exception &) {
    }
    try {
        const QString modelo = RetornaInfoECF(QStringLiteral("60")).trimmed();
        m_subModelo = modelo.mid(15, 20);
        MFD = Termica = modelo.contains(QLatin1String("TH ")) || modelo.contains(QLatin1String("VIRTUAL "));
    } catch (const std::exception &) {
    }
    ReTentar = reTentar;
    if (!com41) {
        MFD = false;
        m_versao = RetornaInfoECF(QStringLiteral("1")).trimmed();
    }
    return m_versao;
}

// ---------------------------------------------------------------------------
// Construction and field formats

namespace {

// n digits: left-padded with "0", a longer number keeps its first n (counts
// and codes; amounts go through vezes, which refuses what does not fit).
QString digitos(qint64 n, int largura) { return QString::number(n).rightJustified(largura, u'0', true); }
QString digitos(const QString &n, int largura) { return n.rightJustified(largura, u'0', true); }
// A value times 10^casas, rounded to a whole number (ties to even), in n
// digits.
QString vezes(const kv::Decimal &valor, int casas, int largura, kv::Rounding modo = kv::Rounding::HalfEven)
{
    qint64 fator = 1;
    for (int i = 0; i < casas; ++i)
        fator *= 10;
    return ValorDigitosECF(valor, fator, largura, modo);
}
// text(n): right-padded with blanks or cut.
QString texto(const QString &t, int largura) { return t.leftJustified(largura, u' ', true); }

// Digits read as a number with implied decimals; 0 when not a number.
kv::Decimal valorDe(const QString &digitosTexto, int casas)
{
    kv::Decimal v;
    if (!kv::Decimal::tryParse(digitosTexto.trimmed(), &v))
        return kv::Decimal();
    kv::Decimal divisor(1);
    for (int i = 0; i < casas; ++i)
        divisor = divisor * kv::Decimal(10);
    return v.divide(divisor, casas);
}

QDateTime dataHoraDe(const QString &d, bool comHora)
{
    const QString t = d.trimmed();
    if (t.size() < (comHora ? 12 : 6) || t.left(6) == QLatin1String("000000"))
        return QDateTime();
    const QDate data(2000 + t.mid(4, 2).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    const QTime hora = comHora ? QTime(t.mid(6, 2).toInt(), t.mid(8, 2).toInt(), t.mid(10, 2).toInt()) : QTime(0, 0);
    return data.isValid() ? QDateTime(data, hora) : QDateTime();
}

constexpr QChar kNUL(0);
constexpr QChar kLF(10);

} // namespace

// RTS/CTS handshake is set only when a device is already attached.
TRURoECFBematech::TRURoECFBematech(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    if (Device())
        Device()->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Bematech");
    RFDID = QStringLiteral("BE");
    PaginaDeCodigo = 850;
    IdentificaConsumidorRodape = true;
}

TRURoECFBematech::~TRURoECFBematech() = default;

QString TRURoECFBematech::ModeloStr() { return fpModeloStr; }

// Runs f and reports whether it finished. Only std::exception is swallowed; exceptions of other
// types still propagate.
bool TRURoECFBematech::SemErro(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// A version that is not purely numeric reads as 0, so it fails every "version >= 300/310" test
// below.
int TRURoECFBematech::versaoNumero() { return NumVersao().trimmed().toInt(); }

// Inactive: "1" is returned without asking the printer. Active: register 11 is read once, a
// non-number becomes 1, and the value stays cached until limpaCaches.
QString TRURoECFBematech::Usuario()
{
    if (!Ativo()) {
        m_usuario = QStringLiteral("1");
        return m_usuario;
    }
    if (m_usuario.isEmpty()) {
        bool ok = false;
        const int n = UsuarioAtual().trimmed().toInt(&ok);
        m_usuario = QString::number(ok ? n : 1);
    }
    return m_usuario;
}

// ---------------------------------------------------------------------------
// Readings

QDateTime TRURoECFBematech::DataHora() { return dataHoraDe(RetornaInfoECF(QStringLiteral("23")), true); }

QString TRURoECFBematech::NumCupom()
{
    // Command 30 answers 3 BCD bytes, which give the 6-digit coupon number.
    return BcdParaTexto(Envia(QString(QChar(30)), 3)).trimmed();
}

QString TRURoECFBematech::NumECF()
{
    // Cached on first read and cleared by limpaCaches, like NumLoja and NumCRO below.
    if (m_numECF.isEmpty())
        m_numECF = RetornaInfoECF(QStringLiteral("14"));
    return m_numECF;
}

QString TRURoECFBematech::NumLoja()
{
    if (m_numLoja.isEmpty())
        m_numLoja = RetornaInfoECF(QStringLiteral("15"));
    return m_numLoja;
}

QString TRURoECFBematech::NumCRO()
{
    if (m_numCRO.isEmpty())
        m_numCRO = RetornaInfoECF(QStringLiteral("10"));
    return m_numCRO;
}

// Not cached. Under the unique protocol register 40 is tried with retries off. On failure, or
// under the older protocol, register 00 is read, which RetornaInfoECF parses as register 0.
QString TRURoECFBematech::NumSerie()
{
    if (ProtocoloUnico) {
        const bool reTentar = ReTentar;
        ReTentar = false;
        try {
            const QString r = RetornaInfoECF(QStringLiteral("40")).trimmed();
            ReTentar = reTentar;
            return r;
        } catch (const std::exception &) {
            ReTentar = reTentar;
        }
    }
    return RetornaInfoECF(QStringLiteral("00")).trimmed();
}

QString TRURoECFBematech::NumSerieMFD() { return MFD ? RetornaInfoECF(QStringLiteral("58")) : QString(); }

kv::Decimal TRURoECFBematech::Subtotal()
{
    QString r;
    // Appending QChar(0) makes index 0 exist even for an empty answer, which then reads as 0. With
    // MFD and bit 0 of register 65 set, register 66 is used; otherwise command 29 returns 7 BCD
    // bytes. Either way the 14 digits carry 2 implied decimals: "00000000012345" gives 123.45.
    if (MFD && (byteEm(RetornaInfoECF(QStringLiteral("65")) + QChar(0), 0) & 0x01))
        r = RetornaInfoECF(QStringLiteral("66"));
    else
        r = BcdParaTexto(Envia(QString(QChar(29)), 7));
    return valorDe(r, 2);
}

kv::Decimal TRURoECFBematech::TotalPago()
{
    // Register 22 is read as cents: "12345" gives 123.45. A non-numeric answer falls back to the
    // payments EfetuaPagamento has added up since the coupon was opened.
    const QString r = RetornaInfoECF(QStringLiteral("22"));
    kv::Decimal v;
    if (!kv::Decimal::tryParse(r.trimmed(), &v))
        return m_totalPagoAcumulado;
    return v.divide(kv::Decimal(100), 2);
}

QString TRURoECFBematech::NumReducoesZRestantes() { return MFD ? RetornaInfoECF(QStringLiteral("59")) : QString(); }

QString TRURoECFBematech::CNPJ()
{
    if (ProtocoloUnico)
        return RetornaInfoECF(QStringLiteral("42"));
    // In the older protocol register 02 holds three 18-character fields after trimming: CNPJ at 0,
    // IE at 18 and IM at 36.
    return RetornaInfoECF(QStringLiteral("02")).trimmed().mid(0, 18);
}

QString TRURoECFBematech::IE()
{
    if (ProtocoloUnico)
        return RetornaInfoECF(QStringLiteral("43"));
    return RetornaInfoECF(QStringLiteral("02")).trimmed().mid(18, 18);
}

QString TRURoECFBematech::IM()
{
    if (ProtocoloUnico)
        return RetornaInfoECF(QStringLiteral("44"));
    return RetornaInfoECF(QStringLiteral("02")).trimmed().mid(36, 18);
}

QString TRURoECFBematech::Cliche() { return RetornaInfoECF(QStringLiteral("13")); }
QString TRURoECFBematech::UsuarioAtual() { return RetornaInfoECF(QStringLiteral("11")); }

QDateTime TRURoECFBematech::DataHoraSB()
{
    // Estado() queries the printer; outside the free state an invalid date-time is returned.
    return Estado() == estLivre ? TRURoECFClass::DataHoraSB() : QDateTime();
}

QString TRURoECFBematech::SubModeloECF()
{
    // The older protocol has no sub-model, and the cache is cleared. Otherwise the cache is used
    // when set; NumVersao may have stored only characters 15 to 34 of register 60, and that slice
    // is what comes back here.
    if (!ProtocoloUnico) {
        m_subModelo.clear();
        return QString();
    }
    if (m_subModelo.isEmpty())
        m_subModelo = RetornaInfoECF(QStringLiteral("60")).trimmed();
    return m_subModelo;
}

QString TRURoECFBematech::PAF() { return m_paf; }

QDateTime TRURoECFBematech::DataMovimento() { return dataHoraDe(RetornaInfoECF(QStringLiteral("27")), false); }

QDateTime TRURoECFBematech::DataHoraUltimaReducaoZ()
{
    return dataHoraDe(RetornaInfoECF(QStringLiteral("26")), true);
}

kv::Decimal TRURoECFBematech::GrandeTotal() { return valorDe(RetornaInfoECF(QStringLiteral("03")), 2); }

QString TRURoECFBematech::NumCCF() { return contadorMFD(QStringLiteral("55")); }
// Reads a counter register on MFD printers only. A failed read gives an empty text instead of an
// exception.
QString TRURoECFBematech::contadorMFD(const QString &registrador)
{
    QString r;
    if (MFD)
        SemErro([&] { r = RetornaInfoECF(registrador); });
    return r;
}

QString TRURoECFBematech::NumGNF() { return RetornaInfoECF(QStringLiteral("07")); }
QString TRURoECFBematech::NumGRG() { return contadorMFD(QStringLiteral("54")); }
QString TRURoECFBematech::NumCDC() { return contadorMFD(QStringLiteral("52")); }
QString TRURoECFBematech::NumCFC() { return RetornaInfoECF(QStringLiteral("08")); }
QString TRURoECFBematech::NumGNFC() { return RetornaInfoECF(QStringLiteral("53")); }
QString TRURoECFBematech::NumCRZ() { return RetornaInfoECF(QStringLiteral("09")); }
QString TRURoECFBematech::NumCFD() { return RetornaInfoECF(QStringLiteral("56")); }
QString TRURoECFBematech::NumNCN() { return RetornaInfoECF(QStringLiteral("57")); }
// A fixed "0000" is returned; the printer is not asked.
QString TRURoECFBematech::NumCCDC() { return QStringLiteral("0000"); }

kv::Decimal TRURoECFBematech::VendaBruta()
{
    kv::Decimal ultimoGT;
    try {
        // Command 62,55 returns 308 BCD bytes, which are 616 digits. Digits 2 to 19 are the grand
        // total of the last reduction with 2 decimals, and digits 568 to 573 are the last coupon
        // number, so the next coupon is cached as the start of the day.
        const QString r = BcdParaTexto(Envia(QString(QChar(62)) + QChar(55), 308, 5));
        ultimoGT = valorDe(r.mid(2, 18), 2);
        m_cooInicial = digitos(r.mid(568, 6).toLongLong() + 1, 6);
    } catch (const std::exception &) {
        // If the read fails, the last total counts as 0, so the whole grand total is returned.
        // Example: GT 1500.00 and last GT 1200.00 give 300.00.
        ultimoGT = kv::Decimal();
    }
    return (GrandeTotal() - ultimoGT).round(2);
}

kv::Decimal TRURoECFBematech::TotalAcrescimos() { return valorDe(RetornaInfoECF(QStringLiteral("30")), 2); }
kv::Decimal TRURoECFBematech::TotalCancelamentos() { return valorDe(RetornaInfoECF(QStringLiteral("04")), 2); }
kv::Decimal TRURoECFBematech::TotalDescontos() { return valorDe(RetornaInfoECF(QStringLiteral("05")), 2); }

QString TRURoECFBematech::NumCOOInicial()
{
    bool leu = false;
    if (MFD) {
        leu = SemErro([&] {
            // Digits 6 to 11 of register 72 plus 2, capped at the current coupon number. Example:
            // 000100 gives 102, but with coupon 101 current the result is 101.
            qint64 n = RetornaInfoECF(QStringLiteral("72")).mid(6, 6).toLongLong();
            if (n > 0) {
                n = std::min<qint64>(n + 2, NumCupom().toLongLong());
                if (n > 0)
                    m_cooInicial = digitos(n, 6);
            }
        });
    }
    // VendaBruta sets m_cooInicial as a side effect. It runs when the MFD read failed or when
    // nothing is cached yet.
    if ((MFD && !leu) || m_cooInicial.isEmpty())
        VendaBruta();
    return m_cooInicial;
}

int TRURoECFBematech::NumUltimoItem()
{
    bool ok = false;
    // An answer that is not a number counts as item 0.
    const int n = RetornaInfoECF(QStringLiteral("12")).trimmed().toInt(&ok);
    return ok ? n : 0;
}

TRURoECFEstado TRURoECFBematech::Estado()
{
    // Each call asks the printer afresh; fpEstado holds the latest result.
    fpEstado = estNaoInicializada;
    if (!Ativo())
        return fpEstado;
    fpEstado = estDesconhecido;
    // The bits of register 17 are tested in priority order: payment (0x02) before sale (0x01),
    // then blocked (0x08).
    const int b = byteEm(RetornaInfoECF(QStringLiteral("17")) + QChar(0), 0);
    if (b & 0x02)
        fpEstado = estPagamento;
    else if (b & 0x01)
        fpEstado = estVenda;
    else if (b & 0x08)
        fpEstado = estBloqueada;
    else if (MFD) {
        // On MFD register 65 separates a non-fiscal receipt (bit 0) from a report (bits 1 and 2).
        // If that read fails, the state stays unknown and the check for a pending Z below is
        // skipped.
        try {
            const int c = byteEm(RetornaInfoECF(QStringLiteral("65")) + QChar(0), 0);
            if (c & 0x01)
                fpEstado = estNaoFiscal;
            else if (c & 0x06)
                fpEstado = estRelatorio;
        } catch (const std::exception &) {
            return fpEstado;
        }
    }
    if (fpEstado == estDesconhecido) {
        fpEstado = estLivre;
        const QDateTime movimento = DataMovimento();
        if (movimento.isValid()) {
            const QDateTime agoraECF = DataHora();
            const QDate d = agoraECF.date();
            // A Z is required when the movement date is older than the printer's date and the
            // printer clock is at least 120 s past midnight. Example: at 00:01:30 the state stays
            // free; from 00:02:00 it becomes estRequerZ.
            if (movimento.date() < d && QDateTime(d, QTime(0, 0)).secsTo(agoraECF) >= 120)
                fpEstado = estRequerZ;
        }
    }
    return fpEstado;
}

bool TRURoECFBematech::GavetaAberta()
{
    // Command 23 answers one byte: any non-zero value means open, and an empty answer means
    // closed.
    const QString r = Envia(QString(QChar(23)), 1);
    return !r.isEmpty() && byteEm(r, 0) != 0;
}

// Uses ST1 from the last command; the printer is not queried.
bool TRURoECFBematech::PoucoPapel() { return ST1 & 0x40; }

bool TRURoECFBematech::HorarioVerao()
{
    return byteEm(RetornaInfoECF(QStringLiteral("17")) + QChar(0), 0) & 0x04;
}

bool TRURoECFBematech::Arredonda()
{
    // Cached as 'S' or 'N'. A null or blank value forces a read of register 28, whose first byte,
    // when non-zero, means the printer rounds. MudaArredondamento updates the cache.
    if (m_arredonda.isNull() || m_arredonda == u' ') {
        const QString r = RetornaInfoECF(QStringLiteral("28"));
        m_arredonda = !r.isEmpty() && byteEm(r, 0) != 0 ? u'S' : u'N';
    }
    return m_arredonda == u'S';
}

// ---------------------------------------------------------------------------
// Totalizer block and tables

QString TRURoECFBematech::totalizadores()
{
    // The totalizer block is cached. MFD or unique-protocol printers use command 87 (436 bytes),
    // the others use ESC (219 bytes). Sales, payments and non-fiscal steps clear the cache so the
    // next total reads fresh data.
    if (m_totalizadores.isEmpty()) {
        if (MFD || ProtocoloUnico)
            m_totalizadores = Envia(QString(QChar(87)), 436, 5);
        else
            m_totalizadores = Envia(QString(kESC), 219, 15);
    }
    return m_totalizadores;
}

kv::Decimal TRURoECFBematech::totalDoBloco(int inicio)
{
    // inicio is the 1-based byte offset of a 7-byte BCD total, which gives 14 digits with 2
    // decimals. Example: 113 reads bytes 112 to 118 of the block.
    return valorDe(BcdParaTexto(totalizadores().mid(inicio - 1, 7)), 2);
}

void TRURoECFBematech::CarregaAliquotas()
{
    // Two NULs are appended so that a short register 29 still yields two flag bytes, read as 0.
    const QString flags = RetornaInfoECF(QStringLiteral("29")) + QString(2, kNUL);
    // Command 26 answers 33 bytes. The first byte is skipped, and the rest are 16 rates of 4 BCD
    // digits each: "1800" is 18.00.
    const QString r = BcdParaTexto(Envia(QString(QChar(26)), 33).mid(1));
    TRURoECFClass::CarregaAliquotas();
    int n = 0;
    // n is the highest slot holding a non-zero rate. Every slot up to n is loaded, zero gaps
    // included, so each list position keeps its printer index.
    for (int j = 1; j <= 16; ++j)
        if (r.mid((j - 1) * 4, 4).toInt() != 0)
            n = j;
    for (int j = 1; j <= n; ++j) {
        auto *a = new TRURoECFAliquota;
        a->Indice = digitos(j, 2);
        a->Aliquota = valorDe(r.mid((j - 1) * 4, 4), 2);
        // The service flags are read high bit first: rate 1 is bit 7 of byte 0, rate 8 bit 0, rate
        // 9 bit 7 of byte 1.
        const bool servico = j <= 8 ? (byteEm(flags, 0) >> (8 - j)) & 1 : (byteEm(flags, 1) >> (16 - j)) & 1;
        a->SetTipo(servico ? u'S' : u'T');
        fpAliquotas->Add(a);
    }
}

void TRURoECFBematech::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    // The cache is dropped so the totals come from a fresh block. Rate i starts at byte 7(i-1)+1.
    m_totalizadores.clear();
    for (int i = 1; i <= fpAliquotas->Count(); ++i)
        fpAliquotas->Objects(i - 1)->Total = totalDoBloco(7 * (i - 1) + 1);
}

TRURoECFAliquota *TRURoECFBematech::AchaICMSAliquota(QString &aliquota)
{
    // A "T" code is normalized to T plus 2 digits ("t1" becomes "T01") before the lookup.
    if (!aliquota.isEmpty() && aliquota.at(0).toUpper() == u'T')
        aliquota = QStringLiteral("T") + digitos(aliquota.mid(1, 2), 2);
    TRURoECFAliquota *r = TRURoECFClass::AchaICMSAliquota(aliquota);
    if (!aliquota.isEmpty()) {
        const QChar c = aliquota.at(0);
        if (c == u'F' || c == u'I' || c == u'N')
            aliquota = aliquota.size() > 1 && aliquota.at(1) == u'S' ? QString(u'S') + c : QString(c) + c;
    }
    return r;
}

void TRURoECFBematech::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &)
{
    // The rate goes as hundredths in 4 digits (18.00 is "1800"), followed by '1' for service and
    // '0' otherwise. The list is then reloaded from the printer.
    Envia(QString(QChar(7)) + vezes(aliquota, 2, 4) + (tipo.toUpper() == u'S' ? u'1' : u'0'));
    CarregaAliquotas();
}

void TRURoECFBematech::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    if (ProtocoloUnico) {
        // Unique protocol: register 49 holds 20 descriptions of 16 characters. A 'U' at 600+i-1
        // allows a linked coupon for every form except the first, and totals are 7 BCD bytes at
        // 7i+313 with 2 decimals.
        const QString d = RetornaInfoECF(QStringLiteral("49"));
        for (int i = 1; i <= 20; ++i) {
            const QString descricao = d.mid(16 * i - 16, 16).trimmed();
            // Empty slots are skipped but the following forms keep their slot number as index.
            if (descricao.isEmpty())
                continue;
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = digitos(i, 2);
            f->Descricao = descricao;
            f->PermiteVinculado = i >= 2 && d.mid(600 + i - 1, 1) == QLatin1String("U");
            f->Total = valorDe(BcdParaTexto(d.mid(7 * i + 313, 7)), 2).round(4);
            fpFormasPagamento->Add(f);
        }
    } else {
        // Older protocol: register 32 holds 50 descriptions starting at 16i-15, so its first byte
        // is skipped. Totals are 10 BCD bytes at 10i+823 with 4 decimals, and every form but the
        // first allows a linked coupon.
        const QString d = RetornaInfoECF(QStringLiteral("32"));
        for (int i = 1; i <= 50; ++i) {
            const QString descricao = d.mid(16 * i - 15, 16).trimmed();
            if (descricao.isEmpty())
                continue;
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = digitos(i, 2);
            f->Descricao = descricao;
            f->PermiteVinculado = i > 1;
            f->Total = valorDe(BcdParaTexto(d.mid(10 * i + 823, 10)), 4).round(4);
            fpFormasPagamento->Add(f);
        }
    }
}

void TRURoECFBematech::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

// ---------------------------------------------------------------------------
// The coupon

void TRURoECFBematech::AbreCupom()
{
    QString dados;
    const QString documento = Consumidor.Documento();
    // Consumer data is sent only with a document, padded to 29. Under the unique protocol a
    // non-blank name (30) and then address (80) follow.
    if (!documento.isEmpty()) {
        dados = texto(documento, 29);
        if (ProtocoloUnico && !Consumidor.Nome().trimmed().isEmpty()) {
            dados += texto(Consumidor.Nome(), 30);
            if (!Consumidor.Endereco().trimmed().isEmpty())
                dados += texto(Consumidor.Endereco(), 80);
        }
    }
    // Command 0 with a minimum timeout of 10 s waits for printing. Enviado tells TextoFechamento
    // whether the consumer still has to be printed at the end.
    Envia(QString(QChar(0)) + dados, 0, 10, true);
    Consumidor.SetEnviado(!dados.isEmpty());
    m_totalPagoAcumulado = kv::Decimal();
    // Paid total and the last paper warning start over for each coupon.
    UltimoAvisoPoucoPapel = QDateTime(kv::dataZero(), QTime(0, 0));
}

void TRURoECFBematech::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                                 const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                                 const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                                 const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // Quantities above 9999 are refused before any field is built.
    if (qtd > kv::Decimal(9999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    const QString desc = descricao.trimmed();
    const QString unid = texto(unidade, 2);
    const bool percentual = tipoDescontoAcrescimo == QLatin1String("%");
    const bool acrescimo = descontoAcrescimo != QLatin1String("D");

    // MFD path: command 62,73. The discount and increase fields default to "0000" plus NUL. A
    // non-zero value goes into the increase field for "A" and into the discount field otherwise,
    // as 4 digits for a percentage or 8 for a value.
    if (MFD && ArredondaItemMFD) {
        const QString campoValor = vezes(valorDescontoAcrescimo, 2, percentual ? 4 : 8) + kNUL;
        QString campoDesconto = QStringLiteral("0000") + kNUL;
        QString campoAcrescimo = campoDesconto;
        if (!valorDescontoAcrescimo.isZero())
            (descontoAcrescimo == QLatin1String("A") ? campoAcrescimo : campoDesconto) = campoValor;
        try {
            // The quantity goes with 3 decimals in 7 digits (2.5 is "0002500") and the price with
            // 3 decimals in 8.
            Envia(QString(QChar(62)) + QChar(73) + texto(codigo, 14) + aliquotaICMS + unid + vezes(qtd, 3, 7)
                  + vezes(valorUnitario, 3, 8) + campoDesconto + campoAcrescimo + desc + kNUL);
        } catch (const ERURoECFSemResposta &) {
            // Only an error with ST1 bit 2 set, whose text says the command does not exist, falls
            // back. The flag is switched off for good, and the recursive call takes one of the
            // other two branches. Any other error propagates.
            if (!(ST1 & 0x04))
                throw;
            ArredondaItemMFD = false;
            VendeItem(codigo, descricao, aliquotaICMS, qtd, valorUnitario, valorDescontoAcrescimo, unidade,
                      tipoDescontoAcrescimo, descontoAcrescimo, 0);
            return;
        }
    } else if (ProtocoloUnico || (acrescimo && valorDescontoAcrescimo > kv::Decimal())) {
        ArredondaItemMFD = false;
        QString v(10, u'0');
        if (!percentual) {
            v = vezes(valorDescontoAcrescimo, 2, 10);
        } else if (!valorDescontoAcrescimo.isZero()) {
            // The printer's own rule: the percentage of the item's total,
            // rounded when it rounds and truncated when it truncates.
            const bool arredonda = Arredonda();
            const kv::Decimal total = valorUnitario.multiply(qtd, 2, kv::Rounding::HalfEven);
            // The percentage times the item total gives cents directly. Example: 10 % of 50.00 is
            // 10 × 50 = 500, which is sent as "0000000500", i.e. 5.00. The result is rounded or
            // truncated as the printer itself does.
            v = vezes(valorDescontoAcrescimo.multiply(total, 10), 0, 10,
                      arredonda ? kv::Rounding::HalfEven : kv::Rounding::TowardZero);
        }
        const QString zeros(10, u'0');
        // Field order: rate, price (3 decimals in 9 digits), quantity (3 decimals in 7), discount,
        // increase (one of the two stays zero), "01", 20 zeros, unit, code, NUL, description up to
        // 200 characters, NUL.
        Envia(QString(QChar(63)) + aliquotaICMS + vezes(valorUnitario, 3, 9) + vezes(qtd, 3, 7)
              + (acrescimo ? zeros : v) + (acrescimo ? v : zeros) + QStringLiteral("01") + QString(20, u'0') + unid
              + codigo.trimmed() + kNUL + desc.left(200) + kNUL);
    } else {
        ArredondaItemMFD = false;
        // Older path: a whole quantity goes in 4 digits, otherwise 3 decimals in 7. A price with
        // up to 2 decimals uses command 9, while 3 decimals switch to command 56.
        const QString quantidade = qtd.decimals() == 0 ? vezes(qtd, 0, 4) : vezes(qtd, 3, 7);
        const bool duasCasas = valorUnitario.decimals() <= 2;
        const QString preco = vezes(valorUnitario, duasCasas ? 2 : 3, 8);
        const QString desconto = vezes(valorDescontoAcrescimo, 2, percentual ? 4 : 8);
        // From version 300 a non-blank unit goes in its own command first, and so does a
        // description over 29 characters when DescricaoGrande is set.
        if (versaoNumero() >= 300 && !unid.trimmed().isEmpty())
            Envia(QString(QChar(62)) + QChar(51) + unid);
        if (DescricaoGrande && desc.size() > 29 && versaoNumero() >= 300)
            Envia(QString(QChar(62)) + QChar(52) + desc.left(200));
        Envia(QString(QChar(duasCasas ? 9 : 56)) + texto(codigo, 13) + texto(desc, 29) + aliquotaICMS + quantidade
              + preco + desconto);
    }
    // A sale changes the totals, so the paid sum and the cached block start over.
    m_totalPagoAcumulado = kv::Decimal();
    m_totalizadores.clear();
}

void TRURoECFBematech::DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo,
                                                     const QString &descontoAcrescimo,
                                                     const QString &tipoDescontoAcrescimo, int numItem)
{
    // Nothing is sent under the older protocol. Item 0 means the last item sold, as read from the
    // printer.
    if (!ProtocoloUnico)
        return;
    const int item = numItem == 0 ? NumUltimoItem() : numItem;
    Envia(QString(QChar(93)) + (descontoAcrescimo == QLatin1String("A") ? u'A' : u'D') + digitos(item, 3)
          + vezes(valorDescontoAcrescimo, 2, tipoDescontoAcrescimo == QLatin1String("%") ? 4 : 8));
}

void TRURoECFBematech::CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto)
{
    if (!ProtocoloUnico)
        return;
    const int item = numItem == 0 ? NumUltimoItem() : numItem;
    // Command 114 cancels the increase ('A') or discount of the item, given in 3 digits; item 0
    // again means the last item.
    Envia(QString(QChar(114)) + (tipoAcrescimoDesconto == QLatin1String("A") ? u'A' : u'D') + digitos(item, 3));
}

void TRURoECFBematech::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    // The sign picks 'a' (zero included) or 'd', and the size goes as cents in 14 digits: -5.00
    // becomes 'd' + "00000000000500".
    Envia(QString(QChar(32)) + (descontoAcrescimo >= kv::Decimal() ? u'a' : u'd')
          + vezes(descontoAcrescimo.abs(), 2, 14));
    m_totalizadores.clear();
    m_totalPagoAcumulado = kv::Decimal();
}

void TRURoECFBematech::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor,
                                       const QString &observacao, bool, int)
{
    // The form code goes as given, the value in cents in 14 digits, and the observation up to 80
    // characters. The sum serves as TotalPago's fallback.
    Envia(QString(QChar(72)) + codFormaPagto + vezes(valor, 2, 14) + observacao.left(80));
    m_totalPagoAcumulado += valor.round(2);
}

QString TRURoECFBematech::TextoFechamento(const QString &observacao) const
{
    QString t;
    // The consumer is printed here only when it was not sent when the coupon was opened.
    if (!Consumidor.Enviado() && !Consumidor.Documento().isEmpty()) {
        t += QStringLiteral("CNPJ/CPF: ") + Consumidor.Documento() + kLF;
        if (!Consumidor.Nome().isEmpty()) {
            t += QStringLiteral("Nome: ") + Consumidor.Nome() + kLF;
            if (!Consumidor.Endereco().isEmpty())
                t += QStringLiteral("Endereco: ") + Consumidor.Endereco() + kLF;
        }
    }
    t += observacao;
    if (!Operador.isEmpty()) {
        if (!t.isEmpty())
            t += kLF;
        t += QStringLiteral("Operador: ") + Operador;
    }
    if (!t.endsWith(kLF))
        t += kLF;
    // The operator goes on a line of its own, and the text always ends with a line feed before
    // being cut to 492 characters.
    return t.left(492);
}

void TRURoECFBematech::FechaCupom(const QString &observacao, int)
{
    // Command 34 with a 15-s minimum timeout waits for the closing to print.
    Envia(QString(QChar(34)) + TextoFechamento(observacao), 0, 15, true);
    m_totalPagoAcumulado = kv::Decimal();
}

void TRURoECFBematech::CancelaCupom(int)
{
    // Register 17 bit 5 clear means extra steps are needed before cancelling.
    const int b = byteEm(RetornaInfoECF(QStringLiteral("17")) + QChar(0), 0);
    if (!(b & 0x20)) {
        // Unique protocol: when bit 6 of register 65 is set, command 102 goes first. Read and send
        // errors here are ignored.
        if (ProtocoloUnico) {
            int c = 0;
            SemErro([&] { c = byteEm(RetornaInfoECF(QStringLiteral("65")) + QChar(0), 0); });
            if (c & 0x40)
                SemErro([&] { Envia(QString(QChar(102)), 0, 5, true); });
        } else if (b & 0x01) {
            // Older protocol with a sale open: a 0.01 item at rate "NN" is sold, so the coupon has
            // an item before command 14 cancels it.
            VendeItem(QStringLiteral("00000"), QStringLiteral("CUPOM SERA CANCELADO"), QStringLiteral("NN"),
                      kv::Decimal(1), kv::Decimal::fromString(u"0.01"), kv::Decimal(), QString(), QStringLiteral("%"),
                      QStringLiteral("D"), 0);
        }
    }
    Envia(QString(QChar(14)), 0, 15, true);
    m_totalPagoAcumulado = kv::Decimal();
    m_totalizadores.clear();
    // Without MFD, or with a report open, FechaRelatorio is also tried; its errors are ignored.
    if (!MFD || Estado() == estRelatorio)
        SemErro([this] { FechaRelatorio(); });
}

// The item number goes in 4 digits: 7 is "0007".
void TRURoECFBematech::CancelaItemVendido(int numItem) { Envia(QString(QChar(31)) + digitos(numItem, 4)); }

// ---------------------------------------------------------------------------
// Drawer, readings, reports

void TRURoECFBematech::AbreGaveta()
{
    // Command 22 with byte 100 opens the drawer, followed by a 100-ms pause.
    Envia(QString(QChar(22)) + QChar(100));
    dormir(100);
}

// Printers without MFD get a 40-s minimum instead of 20.
void TRURoECFBematech::LeituraX() { Envia(QString(QChar(6)), 0, MFD ? 20 : 40, true); }

void TRURoECFBematech::ReducaoZ(const QDateTime &dataHora)
{
    QString cmd(QChar(5));
    // A valid, non-zero date-time is appended as ddMMyyhhmmss; otherwise the bare command is sent.
    if (dataHora.isValid() && !kv::ehDataZero(dataHora))
        cmd += dataHora.toString(QStringLiteral("ddMMyyhhmmss"));
    Envia(cmd, 0, MFD ? 30 : 40, true);
}

void TRURoECFBematech::AbreRelatorioGerencial(int indice)
{
    // On MFD a positive index must name a report already programmed, which then opens with command
    // 83. Any other case uses command 20, the same command that prints report lines.
    if (MFD && indice > 0) {
        if (!AchaRGIndice(digitos(indice, 2)))
            throw ERURoECFErro(QStringLiteral("Relatório Gerencial: %1 não foi cadastrado.").arg(indice));
        Envia(QString(QChar(83)) + digitos(indice, 2), 0, 10, true);
    } else {
        Envia(QString(QChar(20)), 0, 30, true);
    }
}

void TRURoECFBematech::LinhaRelatorioGerencial(const QString &linha, int)
{
    ImprimeTexto(linha, QString(QChar(20)), true);
}

void TRURoECFBematech::ImprimeTexto(const QString &textoOriginal, const QString &cmd, bool relatorio)
{
    // The text is wrapped to Colunas first, so every line ends with a line feed. Non-thermal
    // printers go through ImprimirLinhaALinha.
    QString resto = AjustaLinhasECF(textoOriginal, Colunas);
    if (!Termica) {
        ImprimirLinhaALinha(resto, cmd);
        return;
    }
    const int colunas = std::max(Colunas, 1);
    while (!resto.isEmpty()) {
        QString bloco;
        // Thermal blocks hold at most 620 characters and end at the last line feed within them.
        // With no line feed there, a report sends one line of Colunas and other text sends 620
        // characters.
        if (resto.size() <= 620) {
            bloco = resto;
        } else {
            const qsizetype fim = resto.left(620).lastIndexOf(kLF);
            bloco = fim >= 0 ? resto.left(fim + 1) : (relatorio ? resto.left(colunas) : resto.left(620));
        }
        qsizetype tamanho = bloco.size();
        // A report block of exactly one line whose line feed comes right after it also drops that
        // line feed, so no empty line follows.
        if (relatorio && bloco.size() == colunas && !bloco.endsWith(kLF) && resto.size() > colunas
            && resto.at(colunas) == kLF)
            ++tamanho;
        const int k = int(bloco.count(kLF));
        // The timeout is a quarter of the line count, and the wait for printing starts at 16
        // lines. Example: 40 lines give 10 s with waiting.
        Envia(cmd + bloco, 0, k / 4, k / 4 > 3);
        resto.remove(0, tamanho);
    }
}

void TRURoECFBematech::FechaRelatorio() { Envia(QString(QChar(21)), 0, 10, true); }

void TRURoECFBematech::MudaHorarioVerao() { Envia(QString(QChar(18))); }

void TRURoECFBematech::MudaHorarioVerao(bool eHorarioVerao)
{
    // Command 18 toggles the setting, so it is sent only when the printer's current setting
    // differs from the one wanted.
    if (eHorarioVerao != HorarioVerao())
        MudaHorarioVerao();
}

void TRURoECFBematech::MudaArredondamento(bool arredondar)
{
    // The setting goes as one byte, 1 to round and 0 otherwise.
    Envia(QString(QChar(39)) + QChar(arredondar ? 1 : 0));
    // The cached answer would otherwise describe the printer as it was.
    m_arredonda = arredondar ? u'S' : u'N';
}

void TRURoECFBematech::CorrigeEstadoErro(bool reducaoZ)
{
    // Command 70 and a 200-ms pause come first, with errors ignored, then the base correction
    // runs.
    SemErro([this] {
        Envia(QString(QChar(70)));
        dormir(200);
    });
    TRURoECFClass::CorrigeEstadoErro(reducaoZ);
    const TRURoECFEstado e = Estado();
    // A sale or payment still open is closed by opening and cancelling a coupon; both steps
    // tolerate errors.
    if (e == estVenda || e == estPagamento) {
        SemErro([this] { AbreCupom(); });
        SemErro([this] { CancelaCupom(0); });
    }
}

void TRURoECFBematech::IdentificaPAF(const QString &nomeVersao, const QString &md5)
{
    // The hash goes padded to 42 characters and then the name and version to 42. PAF() returns
    // this same text.
    m_paf = texto(md5, 42) + texto(nomeVersao, 42);
    Envia(QString(QChar(62)) + QChar(64) + m_paf);
}

// ---------------------------------------------------------------------------
// Cheques

void TRURoECFBematech::ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                                     const QString &cidade, const QDateTime &data, const QString &observacao)
{
    bool ok = false;
    const int numero = banco.trimmed().toInt(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(banco));
    const QString codigo = digitos(numero, 3);
    const TRURoCHQModelo *modelo = ModelosCheque.AchaModeloBanco(codigo);
    if (!modelo)
        throw ERURoECFErro(QStringLiteral("Modelo de cheque do Banco: %1 não encontrado").arg(codigo));
    QString posicoes;
    // Each model position goes as one byte, keeping only the low 8 bits.
    for (int p : modelo->Posicoes)
        posicoes += QChar(p & 0xFF);
    // The value goes as positive cents in 14 digits, the payee in 45, the city right-aligned in
    // 27, then the date as ddMMyyyy, the positions, and the observation up to 120 characters.
    Envia(QString(QChar(57)) + vezes(valor.abs(), 2, 14) + texto(favorecido, 45)
          + cidade.trimmed().rightJustified(27, u' ', true) + data.toString(QStringLiteral("ddMMyyyy")) + posicoes
          + observacao.left(120));
}

void TRURoECFBematech::CancelaImpressaoCheque() { Envia(QString(QChar(62)) + QChar(49)); }

// ---------------------------------------------------------------------------
// Totals of the totalizer block and other readings

kv::Decimal TRURoECFBematech::TotalTroco()
{
    // Register 32 is read straight with command 35, as 1925 bytes with an 8-s minimum. 10 hex
    // digits from offset 1343 hold the change with 4 decimals.
    const QString r = Envia(QString(QChar(35)) + QChar(32), 1925, 8);
    return valorDe(BcdParaTexto(r.mid(1343, 10)), 4).round(4);
}
// Each total is a 1-based byte offset into the block that totalizadores() caches.
kv::Decimal TRURoECFBematech::TotalIsencao() { return totalDoBloco(113); }
kv::Decimal TRURoECFBematech::TotalNaoTributado() { return totalDoBloco(120); }
kv::Decimal TRURoECFBematech::TotalSubstituicaoTributaria() { return totalDoBloco(127); }
kv::Decimal TRURoECFBematech::TotalIsencaoISSQN() { return totalDoBloco(134); }
kv::Decimal TRURoECFBematech::TotalNaoTributadoISSQN() { return totalDoBloco(141); }
kv::Decimal TRURoECFBematech::TotalSubstituicaoTributariaISSQN() { return totalDoBloco(148); }
kv::Decimal TRURoECFBematech::TotalDescontosISSQN() { return totalDoBloco(176); }
kv::Decimal TRURoECFBematech::TotalAcrescimosISSQN() { return totalDoBloco(183); }
kv::Decimal TRURoECFBematech::TotalCancelamentosISSQN() { return totalDoBloco(190); }
kv::Decimal TRURoECFBematech::TotalDescontosOPNF() { return totalDoBloco(407); }
kv::Decimal TRURoECFBematech::TotalAcrescimosOPNF() { return totalDoBloco(414); }
kv::Decimal TRURoECFBematech::TotalCancelamentosOPNF() { return totalDoBloco(421); }

bool TRURoECFBematech::ChequePosicionado()
{
    // Bit 5 clear in the single answer byte means a cheque is in place; an empty answer reports
    // none.
    const QString r = Envia(QString(QChar(62)) + QChar(48), 1);
    return !r.isEmpty() && !(byteEm(r, 0) & 0x20);
}

bool TRURoECFBematech::PermiteISSQN()
{
    // Only MFD printers are asked; bit 4 of register 76 allows ISSQN.
    return MFD && (byteEm(RetornaInfoECF(QStringLiteral("76")) + QChar(0), 0) & 0x10);
}

// ---------------------------------------------------------------------------
// Tables

TRURoECFFormaPagamento *TRURoECFBematech::AchaFPGDescricao(const QString &descricao, bool buscaExata,
                                                           bool ignorarCase, bool ignorarAcentos)
{
    if (!ProtocoloUnico) {
        // Programming the form tells its index on the printer.
        QString d = descricao;
        ProgramaFormaPagamento(d, true, QString());
    }
    return TRURoECFClass::AchaFPGDescricao(descricao, buscaExata, ignorarCase, ignorarAcentos);
}

// Command 71 with the description in 16 characters. The unique protocol adds '1' or '2' for linked
// coupons, while the older protocol always records the form as allowing them.
void TRURoECFBematech::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &)
{
    QString cmd = QString(QChar(71)) + texto(descricao, 16);
    if (ProtocoloUnico)
        cmd += permiteVinculado ? u'1' : u'2';
    else
        permiteVinculado = true;
    const QString r = Envia(cmd, 2) + QString(2, kNUL);
    // The answer is two digit characters and only their low nibbles are used: "05" gives 5. An
    // index of 0 leaves the list and the description untouched.
    const int indice = (byteEm(r, 0) & 0x0F) * 10 + (byteEm(r, 1) & 0x0F);
    if (indice > 0 && fpFormasPagamento) {
        const QString i = digitos(indice, 2);
        TRURoECFFormaPagamento *f = AchaFPGIndice(i);
        if (!f) {
            f = new TRURoECFFormaPagamento;
            f->Indice = i;
            f->Descricao = descricao.trimmed();
            f->PermiteVinculado = permiteVinculado;
            fpFormasPagamento->Add(f);
        }
        // The caller's description is replaced by the one in the list, which may come from the
        // printer.
        descricao = f->Descricao;
    }
}

void TRURoECFBematech::CarregaRelatoriosGerenciais()
{
    // The base call runs first; without MFD the list stays as the base left it.
    TRURoECFClass::CarregaRelatoriosGerenciais();
    if (!MFD)
        return;
    try {
        const QString d = RetornaInfoECF(QStringLiteral("51"));
        for (int i = 1; i <= 30; ++i) {
            // Register 51 holds 30 records of 19 bytes: 2 BCD bytes of counter, then the
            // description.
            const QString registro = d.mid((i - 1) * 19, 19);
            const QString descricao = registro.mid(2).trimmed();
            // A blank description or 0xFF in the second byte marks an unused slot.
            if (descricao.isEmpty() || (registro.size() > 1 && byteEm(registro, 1) == 0xFF))
                continue;
            auto *rg = new TRURoECFRelatorioGerencial;
            rg->Indice = digitos(i, 2);
            rg->Descricao = descricao;
            rg->Contador = BcdParaTexto(registro.left(2)).toInt();
            fpRelatoriosGerenciais->Add(rg);
        }
    } catch (...) {
        // On failure the list is discarded, so the next use loads it again instead of trusting a
        // partial list.
        fpRelatoriosGerenciais.reset();
        throw;
    }
}

void TRURoECFBematech::LerTotaisRelatoriosGerenciais() { CarregaRelatoriosGerenciais(); }

void TRURoECFBematech::ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao)
{
    // The list is loaded first, because the duplicate and free-slot checks below rely on it.
    CarregaRelatoriosGerenciais();
    descricao = descricao.trimmed();
    bool ok = false;
    int p = posicao.trimmed().toInt(&ok);
    if (!ok)
        p = -1;
    if (!MFD)
        throw ERURoECFErro(QStringLiteral("Impressoras sem MFD não suportam Programação de Relatórios Gerenciais"));
    if (AchaRGDescricao(descricao, true, false))
        throw ERURoECFErro(QStringLiteral("Relatório Gerencial (%1) já existe.").arg(descricao));
    // A position outside 2 to 30 takes the first free slot from 2, so slot 1 is never chosen
    // automatically.
    if (p < 2 || p > 30) {
        p = 0;
        for (int i = 2; i <= 30 && p == 0; ++i)
            if (!AchaRGIndice(digitos(i, 2)))
                p = i;
        if (p == 0)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novos RGs"));
    }
    // Command 82 with the position in 2 digits and the description in 17, after which the list is
    // reloaded from the printer.
    Envia(QString(QChar(82)) + digitos(p, 2) + texto(descricao, 17));
    CarregaRelatoriosGerenciais();
}

void TRURoECFBematech::CarregaComprovantesNaoFiscais()
{
    try {
        // Register 33 holds records of 31 bytes: 2 BCD bytes of counter, 10 BCD bytes of total
        // with 4 decimals, and 19 of description. Only whole records are read.
        const QString d = RetornaInfoECF(QStringLiteral("33"));
        TRURoECFClass::CarregaComprovantesNaoFiscais();
        for (int i = 1; i * 31 <= d.size(); ++i) {
            const QString registro = d.mid((i - 1) * 31, 31);
            const QString descricao = registro.mid(12).trimmed();
            if (descricao.isEmpty())
                continue;
            auto *c = new TRURoECFComprovanteNaoFiscal;
            c->Indice = digitos(i, 2);
            c->Descricao = descricao;
            c->Contador = BcdParaTexto(registro.left(2)).toInt();
            c->Total = valorDe(BcdParaTexto(registro.mid(2, 10)), 4).round(4);
            fpComprovantesNaoFiscais->Add(c);
        }
        const QString r = ProtocoloUnico ? RetornaInfoECF(QStringLiteral("47")) : QString();
        // The first two entries stand for the cash withdrawal and supply.
        const auto especial = [&](int posicao, const char *indice, const char *descricao, int bytesUnico,
                                  int bytesAntigo, int digito) {
            TRURoECFComprovanteNaoFiscal novo;
            novo.Indice = QString::fromLatin1(indice);
            novo.Descricao = QString::fromLatin1(descricao);
            novo.Total = totalDoBloco(ProtocoloUnico ? bytesUnico : bytesAntigo);
            // Under the older protocol r is empty, so the counter reads 0.
            novo.Contador = r.mid(digito - 1, 4).toInt();
            // Positions 0 and 1 are replaced in place or appended, so the withdrawal and supply
            // are always the first two entries.
            if (posicao < fpComprovantesNaoFiscais->Count())
                fpComprovantesNaoFiscais->Objects(posicao)->Assign(novo);
            else
                fpComprovantesNaoFiscais->Add(new TRURoECFComprovanteNaoFiscal(novo));
        };
        especial(0, "SA", "Sangria", 393, 197, 113);
        especial(1, "SU", "Suprimento", 400, 204, 117);
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TRURoECFBematech::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TRURoECFBematech::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &, const QString &posicao)
{
    // The description is padded to 19 before it is sent and stored.
    descricao = texto(descricao, 19);
    CarregaComprovantesNaoFiscais();
    bool ok = false;
    int p = posicao.trimmed().toInt(&ok);
    // A position that is missing or outside 1 to 50 becomes the slot after the current count, and
    // a count of 50 leaves no room.
    if (!ok || p <= 0 || p > 50)
        p = GetComprovantesNaoFiscais()->Count() + 1;
    if (p > 50)
        throw ERURoECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    Envia(QString(QChar(40)) + digitos(p, 2) + descricao);
    // The new entry is added locally without a total; the printer is not read again.
    auto *c = new TRURoECFComprovanteNaoFiscal;
    c->Indice = digitos(p, 2);
    c->Descricao = descricao;
    fpComprovantesNaoFiscais->Add(c);
}

// ---------------------------------------------------------------------------
// Ticket and non-fiscal receipts

void TRURoECFBematech::AbreBilhetePassagem(const QString &origem, const QString &destino, const QString &linha,
                                           const QString &agencia, const QDateTime &dataHora,
                                           const QString &poltrona, const QString &plataforma,
                                           TRURoECFTipoBilhete tipo, const QString &ufDestino,
                                           const QString &passageiroRG, const QString &passageiroNome,
                                           const QString &passageiroEnd)
{
    const int t = int(tipo);
    // The type goes as one digit, so only 0 to 8 fit.
    if (t < 0 || t > 8)
        throw ERURoECFErro(QStringLiteral("Tipo de Bilhete de passagem desconhecido!"));
    // Command 37 opens the ticket; the two blank 40-character fields sit between the route line
    // and the agency.
    Envia(QString(QChar(37)) + QStringLiteral("011") + texto(origem, 40) + texto(destino, 40) + texto(linha, 40)
              + QString(40, u' ') + QString(40, u' ') + texto(agencia, 40)
              + dataHora.toString(QStringLiteral("ddMMyy")) + dataHora.toString(QStringLiteral("hhmmss"))
              + texto(poltrona, 2) + texto(plataforma, 3) + QString::number(t) + texto(ufDestino, 2)
              + texto(passageiroRG, 29) + texto(passageiroNome, 30) + texto(passageiroEnd, 80),
          0, 10, true);
    Consumidor.SetEnviado(false);
    m_totalPagoAcumulado = kv::Decimal();
    UltimoAvisoPoucoPapel = QDateTime(kv::dataZero(), QTime(0, 0));
}

void TRURoECFBematech::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    // The pending state of the older protocol is cleared in every case. Under the older protocol
    // nothing is sent here; FechaNaoFiscal sends the whole receipt.
    m_cnfPendente.clear();
    m_valorCNFPendente = kv::Decimal();
    m_totalizadores.clear();
    if (!ProtocoloUnico)
        return;
    const QString documento = cpfCnpj.trimmed();
    QString dados = documento;
    QString n = nome;
    QString e = endereco;
    // Name and address are padded only when a document is given.
    if (!documento.isEmpty()) {
        dados = texto(documento, 29);
        if (!nome.trimmed().isEmpty()) {
            n = texto(nome, 30);
            if (!endereco.trimmed().isEmpty())
                e = texto(endereco, 80);
        }
    }
    Envia(QString(QChar(77)) + dados + n + e, 0, 5, true);
}

void TRURoECFBematech::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    m_totalizadores.clear();
    // Older protocol: only one item is kept until FechaNaoFiscal, and a second one throws.
    if (!ProtocoloUnico) {
        if (!m_cnfPendente.isEmpty())
            throw ERURoECFErro(QStringLiteral("Essa versão de ECF apenas permite o registro de 1 Item não Fiscal"));
        m_cnfPendente = codCNF;
        m_valorCNFPendente = valor;
        return;
    }
    QString indice = codCNF;
    // Withdrawal and supply map to printer indices 29 and 30.
    if (indice == QLatin1String("SA"))
        indice = QStringLiteral("29");
    else if (indice == QLatin1String("SU"))
        indice = QStringLiteral("30");
    Envia(QString(QChar(78)) + indice + vezes(valor, 2, 14));
    m_cnfPendente.clear();
    m_valorCNFPendente = kv::Decimal();
}

void TRURoECFBematech::SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &)
{
    m_totalizadores.clear();
    if (!ProtocoloUnico) {
        // Under the older protocol the adjustment changes the pending value, floored at 0.
        m_valorCNFPendente = std::max(kv::Decimal(), m_valorCNFPendente + descontoAcrescimo);
        return;
    }
    Envia(QString(QChar(79)) + (descontoAcrescimo >= kv::Decimal() ? u'a' : u'd')
          + vezes(descontoAcrescimo.abs(), 2, 14));
}

void TRURoECFBematech::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                                const QString &observacao, bool imprimeVinculado)
{
    m_fpgPendente.clear();
    m_totalizadores.clear();
    // Under the older protocol only the form code is kept for FechaNaoFiscal.
    if (ProtocoloUnico)
        EfetuaPagamento(codFormaPagto, valor, observacao, imprimeVinculado, 0);
    else
        m_fpgPendente = codFormaPagto;
}

void TRURoECFBematech::FechaNaoFiscal(const QString &observacao, int indiceBMP)
{
    m_totalizadores.clear();
    if (ProtocoloUnico) {
        FechaCupom(observacao, indiceBMP);
        return;
    }
    // Older protocol: the single command is sent only with an item, a form and a positive value
    // pending; otherwise nothing is printed.
    if (!m_fpgPendente.isEmpty() && !m_cnfPendente.isEmpty() && m_valorCNFPendente > kv::Decimal())
        NaoFiscalCompleto(m_cnfPendente, m_valorCNFPendente, m_fpgPendente, observacao, indiceBMP);
}

void TRURoECFBematech::CancelaNaoFiscal()
{
    if (ProtocoloUnico)
        Envia(QString(QChar(81)));
}

void TRURoECFBematech::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor,
                                         const QString &codFormaPagto, const QString &obs, int indiceBMP)
{
    m_totalizadores.clear();
    if (ProtocoloUnico) {
        TRURoECFClass::NaoFiscalCompleto(codCNF, valor, codFormaPagto, obs, indiceBMP);
        return;
    }
    // Older protocol: command 25 carries the form's description in 16 characters instead of its
    // index.
    const TRURoECFFormaPagamento *forma = AchaFPGIndice(codFormaPagto);
    if (!forma)
        throw ERURoECFErro(QStringLiteral("Forma de pagamento: %1 não encontrada").arg(codFormaPagto));
    Envia(QString(QChar(25)) + codCNF + vezes(valor, 2, 14) + texto(forma->Descricao, 16), 0, 13, true);
}

// ---------------------------------------------------------------------------
// Serial readings, linked coupons, cut, needles

void TRURoECFBematech::LeLinhas(const QString &cmd, int timeOutMinimo, QStringList &linhas)
{
    linhas.clear();
    // A size of -1 asks for the variable-size answer, which ends at ETX.
    QString t = Envia(cmd, -1, timeOutMinimo);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas = t.split(kLF);
    // A trailing line feed would leave an empty last line, which is removed.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
}

void TRURoECFBematech::LeituraXSerial(QStringList &linhas) { LeLinhas(QString(QChar(69)), 10, linhas); }

void TRURoECFBematech::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &,
                                          const kv::Decimal &valor)
{
    const TRURoECFFormaPagamento *forma = AchaFPGIndice(codFormaPagto);
    if (!forma)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: %1 não foi cadastrada.").arg(codFormaPagto));
    const QString numero = digitos(coo.trimmed(), 6);
    const QString descricao = texto(CodificarPaginaDeCodigo(forma->Descricao), 16);
    // With a positive value, and the unique protocol or version 310 and up, the value and the
    // 6-digit COO are sent too. If that fails, the call is repeated with the description only.
    if (valor > kv::Decimal() && (ProtocoloUnico || versaoNumero() >= 310)) {
        if (SemErro([&] { Envia(QString(QChar(66)) + descricao + vezes(valor, 2, 14) + numero, 0, 10, true); }))
            return;
    }
    Envia(QString(QChar(66)) + descricao, 0, 10, true);
}

void TRURoECFBematech::LinhaCupomVinculado(const QString &linha) { ImprimeTexto(linha, QString(QChar(67)), false); }

void TRURoECFBematech::CortaPapel(bool corteParcial)
{
    if (!MFD) {
        TRURoECFClass::CortaPapel(corteParcial);
        return;
    }
    // MFD: the cut is sent only while a report is open, as report text holding ESC and 'm'
    // (partial) or 'w'.
    if (Estado() != estRelatorio)
        return;
    try {
        Envia(QString(QChar(20)) + kESC + (corteParcial ? u'm' : u'w'));
        dormir(100);
    } catch (const ERURoECFSemResposta &) {
        // ST1 bit 2 switches to the base cut; any other error propagates.
        if (!(ST1 & 0x04))
            throw;
        TRURoECFClass::CortaPapel(corteParcial);
    }
}

void TRURoECFBematech::ImpactoAgulhas(int nivelForca)
{
    // Available only under the older protocol from version 310; the force is clamped to 1 to 3.
    if (ProtocoloUnico || versaoNumero() < 310)
        throw ERURoECFErro(
            QStringLiteral("Comando para aumentar o impacto das agulhas não disponível neste modelo de ECF."));
    Envia(QString(QChar(124)) + QString::number(std::clamp(nivelForca, 1, 3)));
}

void TRURoECFBematech::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                            bool simplificada)
{
    // The timeout grows with the period: days + 80 s, whichever date comes first.
    const int dias = int(std::abs(dataInicial.date().daysTo(dataFinal.date())));
    Envia(QString(QChar(8)) + dataInicial.toString(QStringLiteral("ddMMyy")) + dataFinal.toString(QStringLiteral("ddMMyy"))
              + (simplificada ? u'i' : u'I'),
          0, dias + 80, true);
}

void TRURoECFBematech::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada)
{
    // Reductions go in 6 digits and the timeout is their count plus 80 s; 'i' asks for the
    // simplified reading.
    Envia(QString(QChar(8)) + digitos(reducaoInicial, 6) + digitos(reducaoFinal, 6) + (simplificada ? u'i' : u'I'), 0,
          reducaoFinal - reducaoInicial + 80, true);
}

void TRURoECFBematech::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                                  QStringList &linhas, bool simplificada)
{
    // The serial reading uses 'r' or 'R', with half a second per day plus 30 s: 60 days give 60 s.
    const int dias = int(std::abs(dataInicial.date().daysTo(dataFinal.date())));
    LeLinhas(QString(QChar(8)) + dataInicial.toString(QStringLiteral("ddMMyy"))
                 + dataFinal.toString(QStringLiteral("ddMMyy")) + (simplificada ? u'r' : u'R'),
             dias / 2 + 30, linhas);
}

void TRURoECFBematech::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                                  bool simplificada)
{
    LeLinhas(QString(QChar(8)) + digitos(reducaoInicial, 6) + digitos(reducaoFinal, 6) + (simplificada ? u'r' : u'R'),
             (reducaoFinal - reducaoInicial) / 2 + 30, linhas);
}

void TRURoECFBematech::LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                        QStringList &linhas, const TRURoECFTiposDocumento &)
{
    const int dias = int(std::abs(dataInicial.date().daysTo(dataFinal.date())));
    // The MFD reading by date is command 62,69 followed by 'D' and the two dates.
    LeLinhas(QString(QChar(62)) + QChar(69) + QChar(68) + dataInicial.toString(QStringLiteral("ddMMyy"))
                 + dataFinal.toString(QStringLiteral("ddMMyy")),
             dias / 2 + 30, linhas);
}

void TRURoECFBematech::LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                                        const TRURoECFTiposDocumento &)
{
    // By COO: both numbers in 6 digits plus the user, with 2 s per COO plus 30 s.
    LeLinhas(QString(QChar(62)) + QChar(69) + QChar(67) + digitos(cooInicial, 6) + digitos(cooFinal, 6) + Usuario(),
             2 * (cooFinal - cooInicial) + 30, linhas);
}

// ---------------------------------------------------------------------------
// Tags

QString TRURoECFBematech::TraduzirTag(const QString &tag) { return TagFormatacaoBematech(tag); }

QString TRURoECFBematech::TagFormatacaoBematech(const QString &tag)
{
    static const struct {
        const char *tag;
        const char *bytes;
    } tabela[] = {
        {"<e>", "\x0E"},       {"</e>", "\x14"},     {"<n>", "\x1B" "E"},  {"</n>", "\x1B" "F"},
        {"<s>", "\x1B-\x01"},  {"</s>", "\x1B-"},    {"<c>", "\x1B\x0F"}, {"</c>", "\x12"},
        {"<i>", "\x1B" "4"},   {"</i>", "\x1B" "5"},
    };
    // An unknown tag gives an empty text. "</s>" is built by hand because a C string cannot hold
    // its trailing NUL.
    for (const auto &t : tabela)
        if (tag == QLatin1String(t.tag))
            return tag == QLatin1String("</s>") ? QString(kESC) + u'-' + kNUL : QString::fromLatin1(t.bytes);
    return QString();
}

QString TRURoECFBematech::TagBlocoBematech(const QString &tag, const QString &conteudo, int largura, int altura,
                                           int margem, bool mostrarCodigo, bool escECF, int numVersao)
{
    struct Tipo {
        const char *tag;
        char codigo;
        int tamanho;  // 0: free length
    };
    static const Tipo tipos[] = {
        {"<ean8>", 'D', 7},   {"<ean13>", 'C', 12}, {"<inter>", 'F', 0},   {"<code39>", 'E', 0}, {"<code93>", 'H', 0},
        {"<code128>", 'I', 0}, {"<upca>", 'A', 11}, {"<codabar>", 'G', 0}, {"<msi>", char(0x82), 0},
    };
    const Tipo *tipo = nullptr;
    for (const Tipo &t : tipos)
        if (tag == QLatin1String(t.tag))
            tipo = &t;
    // A tag that is not a barcode leaves the content untouched.
    if (!tipo)
        return conteudo;
    QString c = conteudo.trimmed();
    // Fixed-length kinds are zero-filled on the left and keep their last digits: "<ean13>" with
    // "123" gives "000000000123".
    if (tipo->tamanho > 0)
        c = c.rightJustified(tipo->tamanho, u'0', false).right(tipo->tamanho);
    if (tag == QLatin1String("<code39>") || tag == QLatin1String("<codabar>")) {
        // When escECF is false, code39 and codabar are refused (empty text) below version 10001,
        // and otherwise get "*" at both ends.
        if (!escECF) {
            if (numVersao < 10001)
                return QString();
            if (!c.startsWith(u'*'))
                c.prepend(u'*');
            if (!c.endsWith(u'*'))
                c.append(u'*');
        }
    }
    const QChar GS(0x1D);
    // A width of 0 means 2, otherwise it is clamped to 2 to 4; a height of 0 means 50, otherwise
    // it is clamped to 1 to 255.
    largura = largura == 0 ? 2 : std::clamp(largura, 2, 4);
    altura = altura == 0 ? 50 : std::clamp(altura, 1, 255);
    // The margin goes as two bytes, low first, and the length as one byte.
    return QString(GS) + u'w' + QChar(largura) + GS + u'h' + QChar(altura) + GS + u'k' + QChar(0x84)
           + QChar(margem & 0xFF) + QChar((margem >> 8) & 0xFF) + GS + u'H' + QChar(mostrarCodigo ? 2 : 0) + GS + u'k'
           + QChar(quint8(tipo->codigo)) + QChar(int(c.size() & 0xFF)) + c;
}

QString TRURoECFBematech::TraduzirTagBloco(const QString &tag, const QString &conteudo)
{
    // Without a component the default configuration is used. The version is asked for only for
    // code39 and codabar, because versaoNumero may query the printer.
    TRURoECFConfigBarras config;
    if (const TRURoECF *componente = TRURoECF::GetECFComponente(this))
        config = componente->ConfigBarras;
    const bool codigoVersao = tag == QLatin1String("<code39>") || tag == QLatin1String("<codabar>");
    return TagBlocoBematech(tag, conteudo, config.LarguraLinha, config.Altura, config.Margem, config.MostrarCodigo,
                            false, codigoVersao ? versaoNumero() : 0);
}

// ---------------------------------------------------------------------------
// Data of the last reduction Z

QString TRURoECFBematech::DadosUltimaReducaoZ()
{
    // The rate and receipt lists are loaded first, since the totals below are attached to copies
    // of their entries.
    IniciaDadosRZ();
    if (!fpAliquotas)
        CarregaAliquotas();
    if (!fpComprovantesNaoFiscais)
        CarregaComprovantesNaoFiscais();
    TRURoECFDadosRZ &rz = DadosRZ;
    QString bcd;
    // Positions are 1-based and inclusive in the hex-digit text: trecho(3, 20) gives 18 digits.
    const auto trecho = [&](int inicio, int fim) { return bcd.mid(inicio - 1, fim - inicio + 1); };
    const auto dinheiro = [&](int inicio, int fim) { return valorDe(trecho(inicio, fim), 2).round(2); };
    const auto inteiro = [&](int inicio, int fim) { return trecho(inicio, fim).toInt(); };
    const auto aliquotas = [&](int inicio) {
        for (int i = 0; i < fpAliquotas->Count(); ++i) {
            auto *copia = new TRURoECFAliquota;
            copia->Assign(*fpAliquotas->Objects(i));
            copia->Total = dinheiro(inicio + 14 * i, inicio + 14 * i + 13);
            rz.AdicionaAliquota(copia);
        }
    };
    const auto dataMovimento = [&](int inicio) {
        const QDateTime d = dataHoraDe(trecho(inicio, inicio + 5), false);
        if (d.isValid())
            rz.SetDataDoMovimento(d);
    };
    // Without MFD: command 62,55 with 308 bytes, the same block VendaBruta reads; the counters
    // come from their registers.
    if (!MFD) {
        rz.NumCRZ = NumCRZ().toInt();
        rz.NumCRO = NumCRO().toInt();
        ComandoLOG = QStringLiteral("GetDadosUltimaReducaoZ");
        bcd = BcdParaTexto(Envia(QString(QChar(62)) + QChar(55), 308, 5));
        dataMovimento(583);
        rz.NumCOO = inteiro(569, 574);
        rz.GrandeTotal = dinheiro(3, 20);
        rz.TotalCancelamentos = dinheiro(21, 34);
        rz.TotalDescontos = dinheiro(35, 48);
        aliquotas(113);
        rz.TotalIsencao = dinheiro(337, 350);
        rz.TotalNaoTributado = dinheiro(351, 364);
        rz.TotalSubstituicaoTributaria = dinheiro(365, 378);
        // Receipt totals follow each other in 14 digits from position 379, in list order.
        for (int i = 0; i < fpComprovantesNaoFiscais->Count(); ++i) {
            auto *copia = new TRURoECFComprovanteNaoFiscal;
            copia->Assign(*fpComprovantesNaoFiscais->Objects(i));
            copia->Total = dinheiro(379 + 14 * i, 392 + 14 * i);
            rz.NaoFiscais.Add(copia);
        }
        rz.TotalAcrescimos = dinheiro(589, 602);
    } else {
        if (!fpRelatoriosGerenciais)
            CarregaRelatoriosGerenciais();
        rz.DataHoraEmissao = DataHoraUltimaReducaoZ();
        ComandoLOG = QStringLiteral("GetDadosUltimaReducaoZ_MFD");
        // MFD: command 88 with 621 bytes, which holds every counter.
        bcd = BcdParaTexto(Envia(QString(QChar(88)), 621, 5));
        dataMovimento(1237);
        rz.NumCRO = inteiro(3, 6);
        rz.NumCRZ = inteiro(7, 10);
        rz.NumCOO = inteiro(11, 16);
        rz.NumGNF = inteiro(17, 22);
        rz.NumCCF = inteiro(23, 28);
        rz.NumGRG = inteiro(29, 34);
        rz.NumCFD = inteiro(35, 40);
        rz.NumGNFC = inteiro(41, 44);
        rz.NumCFC = inteiro(45, 48);
        rz.NumCDC = inteiro(289, 292);
        rz.NumNCN = inteiro(293, 296);
        rz.NumCCDC = inteiro(297, 300);
        rz.GrandeTotal = dinheiro(301, 318);
        aliquotas(319);
        rz.TotalIsencao = dinheiro(543, 556);
        rz.TotalNaoTributado = dinheiro(557, 570);
        rz.TotalSubstituicaoTributaria = dinheiro(571, 584);
        rz.TotalIsencaoISSQN = dinheiro(585, 598);
        rz.TotalNaoTributadoISSQN = dinheiro(599, 612);
        rz.TotalSubstituicaoTributariaISSQN = dinheiro(613, 626);
        rz.TotalDescontos = dinheiro(627, 640);
        rz.TotalDescontosISSQN = dinheiro(641, 654);
        rz.TotalAcrescimos = dinheiro(655, 668);
        rz.TotalAcrescimosISSQN = dinheiro(669, 682);
        rz.TotalCancelamentos = dinheiro(683, 696);
        rz.TotalCancelamentosISSQN = dinheiro(697, 710);
        rz.TotalDescontosOPNF = dinheiro(1131, 1144);
        rz.TotalAcrescimosOPNF = dinheiro(1145, 1158);
        rz.TotalCancelamentosOPNF = dinheiro(1159, 1172);
        // Thirty receipt slots: the withdrawal and supply first, then the
        // programmed receipts by index.
        const QString totais = trecho(1103, 1130) + trecho(711, 1102);
        const QString contadores = trecho(161, 168) + trecho(49, 160);
        for (int i = 0; i < fpComprovantesNaoFiscais->Count(); ++i) {
            auto *copia = new TRURoECFComprovanteNaoFiscal;
            copia->Assign(*fpComprovantesNaoFiscais->Objects(i));
            bool numerico = false;
            const int x = copia->Indice.toInt(&numerico);
            // "SA" and "SU" are not numeric and take slots 0 and 1, where
            // CarregaComprovantesNaoFiscais places them; index x takes slot x+1, so "01" reads
            // totais at offset 28.
            const int slot = numerico ? x + 1 : i;
            copia->Total = valorDe(totais.mid(14 * slot, 14), 2).round(2);
            copia->Contador = contadores.mid(4 * slot, 4).toInt();
            rz.NaoFiscais.Add(copia);
        }
        for (int i = 0; i < fpRelatoriosGerenciais->Count(); ++i) {
            auto *copia = new TRURoECFRelatorioGerencial;
            copia->Assign(*fpRelatoriosGerenciais->Objects(i));
            // Report counters follow each other in 4 digits from position 169, in list order.
            copia->Contador = inteiro(169 + 4 * i, 172 + 4 * i);
            rz.RelatoriosGerenciais.Add(copia);
        }
    }
    // Derived totals are computed before the text is built.
    rz.CalculaTotais();
    return rz.MontaDadosReducaoZ();
}

// ---------------------------------------------------------------------------
// The extended sale

QStringList TRURoECFBematech::CamposVendeItemEx(const TRURoECFItemEx &i)
{
    // v writes amounts with 2 decimals. Quantity and price keep their own decimals: 2.5 gives
    // "0000025".
    const auto v = [](const kv::Decimal &valor, int largura) { return vezes(valor, 2, largura); };
    const auto primeiro = [](const QString &t) { return t.left(1).leftJustified(1, u' '); };
    // The one place that says which input feeds which field.
    const QStringList campos{
        texto(i.Codigo, 14),                                   // 1
        texto(i.CodigoEAN, 13),                                // 2
        texto(i.Descricao, 120),                               // 3
        texto(i.AliquotaICMS, 2),                              // 4
        texto(i.Unidade, 2),                                   // 5
        vezes(i.Qtd, i.Qtd.decimals(), 7),                     // 6
        vezes(i.ValorUnitario, i.ValorUnitario.decimals(), 8), // 7
        QString(i.TipoDescontoAcrescimo.isNull() ? u' ' : i.TipoDescontoAcrescimo), // 8
        primeiro(i.DescontoAcrescimo),                         // 9
        v(i.ValorDescontoAcrescimo, 8),                        // 10
        texto(i.NCM, 8),                                       // 11
        texto(i.CFOP, 4),                                      // 12
        texto(i.CSTICMS, 2),                                   // 13
        QString::number(i.CodDepartamento),                    // 14
        texto(i.CSOSN, 3),                                     // 15
        v(i.ValorFrete, 8),                                    // 16
        v(i.ValorSeguro, 8),                                   // 17
        texto(i.InformacaoAdicional, 80),                      // 18
        primeiro(i.Arredonda),                                 // 19
        digitos(i.CodigoServico.trimmed(), 7),                 // 20
        QString::number(i.ModalidadeBCICMS),                   // 21
        v(i.PercentualReducaoBCICMS, 4),                       // 22
        QString::number(i.ModalidadeBCST),                     // 23
        v(i.PercentualMVAST, 4),                               // 24
        v(i.PercentualReducaoBCST, 4),                         // 25
        v(i.ValorBCST, 15),                                    // 26
        v(i.AliquotaST, 4),                                    // 27
        v(i.ValorST, 15),                                      // 28
        v(i.ValorICMSDesonerado, 15),                          // 29
        digitos(i.CSTPIS, 2),                                  // 30
        v(i.AliquotaPIS, 4),                                   // 31
        v(i.ValorBCPIS, 15),                                   // 32
        v(i.QtdVendidaPIS, 8),                                 // 33
        texto(i.CSTCOFINS, 2),                                 // 34
        v(i.ValorBCCOFINS, 15),                                // 35
        v(i.AliquotaCOFINS, 4),                                // 36
        v(i.ValorCOFINS, 15),                                  // 37
        v(i.ValorPIS, 15),                                     // 38
        v(i.QtdVendidaCOFINS, 15),                             // 39
        texto(i.CSTIPI, 2),                                    // 40
        v(i.ValorBCIPI, 15),                                   // 41
        v(i.AliquotaIPI, 4),                                   // 42
        v(i.ValorIPI, 15),                                     // 43
        v(i.ValorII, 15),                                      // 44
        v(i.ValorOutros, 15),                                  // 45
    };
    // The fields are joined with no separator, so the order and widths of this list are the layout
    // of command 10. Fields 14, 21 and 23 have no fixed width.
    return campos;
}

void TRURoECFBematech::VendeItemEx(const TRURoECFItemEx &item)
{
    Envia(QString(QChar(10)) + CamposVendeItemEx(item).join(QString()));
    m_totalPagoAcumulado = kv::Decimal();
    m_totalizadores.clear();
    const QString complementar = item.CodigoComplementar.trimmed();
    bool temDigito = false;
    for (QChar c : complementar)
        temDigito = temDigito || c.isDigit();
    // The complementary code is sent only when it holds a digit, with the last item number in 3
    // digits.
    if (temDigito)
        Envia(QString(QChar(62)) + QChar(95) + QChar(67) + digitos(NumUltimoItem(), 3) + digitos(complementar, 7));
}

// ---------------------------------------------------------------------------
// Memory files through the maker's library

namespace {

// "6,1,1,5" and "6.1.1.5" alike, part by part.
bool versaoAbaixo(const QString &versao, const QString &minima)
{
    const QStringList a = versao.split(u'.');
    const QStringList b = minima.split(u'.');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a.at(i).trimmed().toInt() : 0;
        const int y = i < b.size() ? b.at(i).trimmed().toInt() : 0;
        if (x != y)
            return x < y;
    }
    return false;
}

QString dataDLL(const QDateTime &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

QString TRURoECFBematech::MensagemErroDLL(int codigo) { return kv::MensagemErroDLLBematech(codigo); }

int TRURoECFBematech::FinalidadeArquivoMFD(int finalidade)
{
    // Purposes 0, 1, 3 and 4 pass through; any other value becomes 2.
    return finalidade == 0 || finalidade == 1 || finalidade == 3 || finalidade == 4 ? finalidade : 2;
}

QString TRURoECFBematech::PastaBiblioteca() const
{
    const QString pasta = GetPathDLL();
    // Without a configured folder the library is looked for next to the program.
    return pasta.isEmpty() ? QCoreApplication::applicationDirPath() : pasta;
}

void TRURoECFBematech::CarregaFuncoesDLL()
{
    // The library is loaded once, and its loading errors are rethrown as ERURoECFErro.
    if (!m_dll) {
        try {
            m_dll = kv::CarregaDownloadsBematech(PastaBiblioteca(), ArquivoDLL);
        } catch (const ERURoException &e) {
            throw ERURoECFErro(e.message());
        }
    }
    QString versao;
    // The version is checked on every call, but only when the query returns 1.
    if (m_dll->VersaoDll(versao) == 1) {
        versao = versao.trimmed().replace(u',', u'.');
        const QString minima = QStringLiteral("6.1.1.6");
        if (versaoAbaixo(versao, minima)) {
            m_dll.reset();
            throw ERURoECFErro(QStringLiteral("A versão de %1 é: %2\r\nVocê deve atualizar para no mímimo: %3")
                                   .arg(ArquivoDLL, versao, minima));
        }
    }
}

void TRURoECFBematech::DescarregaFuncoesDLL() { m_dll.reset(); }

void TRURoECFBematech::GravaBemaFI32Ini(const QString &porta, const QString &path)
{
    const QString arquivo = TRURoCHQModelos::ArquivoPadrao(PastaBiblioteca());
    GravaLog(QStringLiteral("   Verificando arquivo: ") + arquivo + QStringLiteral(", Porta:") + porta
             + QStringLiteral(", Path:") + path);
    kv::ArquivoIni ini(arquivo);
    ini.Carregar();
    const QString secao = QStringLiteral("Sistema");
    // The port is written with port control on, the path only when given, and the protocol flag is
    // 1 only for the ecfEscECF model.
    ini.WriteString(secao, QStringLiteral("Porta"), porta);
    ini.WriteString(secao, QStringLiteral("ControlePorta"), QStringLiteral("1"));
    if (!path.isEmpty())
        ini.WriteString(secao, QStringLiteral("Path"), path);
    const TRURoECF *componente = TRURoECF::GetECFComponente(this);
    ini.WriteInteger(secao, QStringLiteral("ProtocoloUnico"), componente && componente->Modelo() == ecfEscECF ? 1 : 0);
    ini.Gravar();
}

void TRURoECFBematech::AbrePortaSerialDLL(const QString &pasta)
{
    const QString porta = Device() ? Device()->Porta() : QString();
    GravaLog(QStringLiteral("   Desativando RURoECF"));
    // The driver is deactivated and 300 ms pass before the library opens the port.
    Desativar();
    dormir(300);
    // The settings file is rewritten before loading only when it already exists.
    if (QFileInfo::exists(TRURoCHQModelos::ArquivoPadrao(PastaBiblioteca())))
        GravaBemaFI32Ini(porta, pasta);
    CarregaFuncoesDLL();
    m_dll->ReloadINIFile();
    GravaLog(QStringLiteral("   xBematech_FI_AbrePortaSerial"));
    int r = m_dll->AbrePortaSerial();
    // Result -4 rewrites the settings and tries once more; any result other than 1 throws.
    if (r == -4) {
        GravaLog(QStringLiteral("      Erro = -4"));
        GravaBemaFI32Ini(porta, pasta);
        GravaLog(QStringLiteral("   xBematech_FI_AbrePortaSerial"));
        r = m_dll->AbrePortaSerial();
    }
    if (r != 1)
        throw ERURoECFErro(QStringLiteral("Erro em Bematech_FI_AbrePortaSerial\r\n") + MensagemErroDLL(r));
}

void TRURoECFBematech::FechaPortaSerialDLL(bool reativar)
{
    GravaLog(QStringLiteral("   xBematech_FI_FechaPortaSerial"));
    // The library is unloaded in every case; reactivation happens only when asked for.
    if (m_dll)
        m_dll->FechaPortaSerial();
    DescarregaFuncoesDLL();
    GravaLog(QStringLiteral("   Ativar RURo: ") + (reativar ? QStringLiteral("SIM") : QStringLiteral("NAO")));
    if (reativar)
        Ativar();
}

void TRURoECFBematech::executaDLL(const QString &arquivo, const QString &pasta, bool apaga,
                                  const std::function<void()> &chamada)
{
    const bool ativo = Ativo();
    // The old file is deleted first, so exigeArquivo proves that a new one was written.
    if (apaga && !arquivo.isEmpty() && QFileInfo::exists(arquivo))
        QFile::remove(arquivo);
    try {
        AbrePortaSerialDLL(pasta);
        // The port is closed and the previous activation restored on both paths; a close error
        // during a failure is dropped so the first error reaches the caller.
        chamada();
    } catch (...) {
        // The port goes back whatever failed; the first failure is the one
        // the caller sees.
        try {
            FechaPortaSerialDLL(ativo);
        } catch (const std::exception &) {
        }
        throw;
    }
    FechaPortaSerialDLL(ativo);
}

void TRURoECFBematech::exigeArquivo(const QString &arquivo, const QString &rotina)
{
    if (!QFileInfo::exists(arquivo))
        throw ERURoECFErro(QStringLiteral("Erro na execução de %1.\r\nArquivo: \"%2\" não gerado").arg(rotina, arquivo));
}

namespace {

void exigeRetorno(int r, const QString &rotina)
{
    // The library reports success as 1; any other code throws with its message.
    if (r != 1)
        throw ERURoECFErro(QStringLiteral("Erro ao executar %1.\r\n").arg(rotina) + TRURoECFBematech::MensagemErroDLL(r));
}

QString pastaDe(const QString &arquivo) { return QFileInfo(arquivo).absolutePath(); }

} // namespace

void TRURoECFBematech::EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                      const QString &nomeArquivo, const TRURoECFTiposDocumento &)
{
    executaDLL(nomeArquivo, pastaDe(nomeArquivo), true, [&] {
        exigeRetorno(m_dll->EspelhoMFD(nomeArquivo, dataDLL(dataInicial), dataDLL(dataFinal), QStringLiteral("D"),
                                       Usuario(), ChaveDLL1, ChaveDLL2),
                     QStringLiteral("Bematech_FI_EspelhoMFD"));
        exigeArquivo(nomeArquivo, QStringLiteral("Bematech_FI_EspelhoMFD"));
    });
}

void TRURoECFBematech::EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                                      const TRURoECFTiposDocumento &)
{
    executaDLL(nomeArquivo, pastaDe(nomeArquivo), true, [&] {
        exigeRetorno(m_dll->EspelhoMFD(nomeArquivo, digitos(cooInicial, 6), digitos(cooFinal, 6), QStringLiteral("C"),
                                       Usuario(), ChaveDLL1, ChaveDLL2),
                     QStringLiteral("Bematech_FI_EspelhoMFD"));
        exigeArquivo(nomeArquivo, QStringLiteral("Bematech_FI_EspelhoMFD"));
    });
}

void TRURoECFBematech::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                      const QString &nomeArquivo, const TRURoECFTiposDocumento &, int finalidade)
{
    executaDLL(nomeArquivo, pastaDe(nomeArquivo), true, [&] {
        // Purposes 0 to 4 give the file by dates; 7 gives a report of one month only; 8 gives the
        // registers for the period.
        if (finalidade >= 0 && finalidade <= 4) {
            const QString rotina = QStringLiteral("xBematech_FI_ArquivoMFDPath");
            exigeRetorno(m_dll->ArquivoMFDPath(nomeArquivo, dataDLL(dataInicial), dataDLL(dataFinal),
                                               QStringLiteral("D"), Usuario(), FinalidadeArquivoMFD(finalidade),
                                               ChaveDLL1, ChaveDLL2),
                         rotina);
            exigeArquivo(nomeArquivo, rotina);
        } else if (finalidade == 7) {
            if (dataInicial.date().month() != dataFinal.date().month()
                || dataInicial.date().year() != dataFinal.date().year())
                throw ERURoECFErro(QStringLiteral("Permitido somente o período de um mês."));
            const QString rotina = QStringLiteral("xBematech_FI_RelatorioSintegraMFD");
            exigeRetorno(m_dll->RelatorioSintegraMFD(nomeArquivo, dataInicial.toString(QStringLiteral("MM")),
                                                     dataInicial.toString(QStringLiteral("yyyy"))),
                         rotina);
            exigeArquivo(nomeArquivo, rotina);
        } else if (finalidade == 8) {
            const QString rotina = QStringLiteral("xBematech_FI_GeraRegistrosSpedCompleto");
            exigeRetorno(m_dll->GeraRegistrosSpedCompleto(nomeArquivo, dataDLL(dataInicial), dataDLL(dataFinal)),
                         rotina);
            exigeArquivo(nomeArquivo, rotina);
        }
    });
}

void TRURoECFBematech::ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                                      const TRURoECFTiposDocumento &, int finalidade, int tipoContador)
{
    executaDLL(nomeArquivo, pastaDe(nomeArquivo), true, [&] {
        // Counter type 1 means reductions in 4 digits with "Z"; anything else means COO in 6
        // digits with "C".
        const bool reducoes = tipoContador == 1;
        const int largura = reducoes ? 4 : 6;
        const QString rotina = QStringLiteral("xBematech_FI_ArquivoMFDPath");
        exigeRetorno(m_dll->ArquivoMFDPath(nomeArquivo, digitos(contInicial, largura), digitos(contFinal, largura),
                                           reducoes ? QStringLiteral("Z") : QStringLiteral("C"), Usuario(),
                                           FinalidadeArquivoMFD(finalidade), ChaveDLL1, ChaveDLL2),
                     rotina);
        exigeArquivo(nomeArquivo, rotina);
    });
}

void TRURoECFBematech::ArquivoMF_Binario_DLL(const QString &nomeArquivo)
{
    executaDLL(nomeArquivo, pastaDe(nomeArquivo), true, [&] {
        GravaLog(QStringLiteral("   xBematech_FI_DownloadMF"));
        exigeRetorno(m_dll->DownloadMF(nomeArquivo), QStringLiteral("xBematech_FI_ArquivoMF"));
    });
}

void TRURoECFBematech::ArquivoMFD_Binario_DLL(int tipo, const QString &nomeArquivo, const QString &inicial,
                                              const QString &final_)
{
    executaDLL(nomeArquivo, pastaDe(nomeArquivo), true, [&] {
        GravaLog(QStringLiteral("   xBematech_FI_DownloadMFD"));
        // Types 1 and 2 pass as given; anything else becomes "0".
        const QString tipoDLL = tipo == 1 ? QStringLiteral("1") : tipo == 2 ? QStringLiteral("2") : QStringLiteral("0");
        exigeRetorno(m_dll->DownloadMFD(nomeArquivo, tipoDLL, inicial, final_, Usuario()),
                     QStringLiteral("xBematech_FI_ArquivoMFD"));
    });
}

void TRURoECFBematech::ArquivosMFDDiarios(const QString &pasta, const QString &, const QDateTime &dataInicial,
                                          const QDateTime &dataFinal)
{
    // download.mfd is not deleted first and serves as the source for every day.
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("download.mfd"));
    executaDLL(arquivo, pasta, false, [&] {
        exigeRetorno(m_dll->DownloadMFD(arquivo, QStringLiteral("1"), dataDLL(dataInicial), dataDLL(dataFinal),
                                        Usuario()),
                     QStringLiteral("xBematech_FI_DownloadMFD"));
        QDate dia = dataInicial.date();
        // The do-loop runs at least once, even when the final date is earlier. Example: from the
        // 1st to the 3rd it runs three times, and the first failing day throws with its date.
        do {
            const QString d = dia.toString(QStringLiteral("dd/MM/yyyy"));
            const int r = m_dll->GeraRegistrosCAT52MFD(arquivo, d);
            if (r != 1)
                throw ERURoECFErro(QStringLiteral("Erro ao executar xBematech_FI_GeraRegistrosCAT52MFD.\r\n")
                                   + MensagemErroDLL(r) + QStringLiteral("\r\nPara a data de: \"") + d
                                   + QStringLiteral("\""));
            dia = dia.addDays(1);
        } while (dia <= dataFinal.date());
    });
}
