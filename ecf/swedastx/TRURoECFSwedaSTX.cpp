/*
 * Drives a fiscal printer over a serial line with an STX/ETX block protocol: PreparaComando frames
 * a command with a sequence byte and checksum, and EnviaComando_ECF sends it, retries until the
 * printer answers ACK, and then waits for the reply blocks. VerificaFimLeitura checks each
 * incoming block for sequence and checksum, sends ACK or NAK back, and adds the blocks it accepts
 * to RespostaAcumulada. RemoveStatus, AjustaRetorno and ExtraiRetornoLeitura then strip status
 * blocks, expand ESC-coded repeats and pull report text out of the reply. DescricaoErro turns the
 * four-digit code in each block into a message, and EmLinhaRapido polls status outside the normal
 * command path.
 */
#include "ecf/swedastx/TRURoECFSwedaSTX.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/ProtocoloPontoECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/sweda/CamposSweda.h"
#include "core/PastaPrograma.h"
#include "platform/device/TRURoDevice.h"

#include <QHash>

namespace {

// Framing bytes: each frame and each reply block runs from STX to ETX, followed by one checksum
// character.
constexpr char16_t STX = 0x02;
constexpr char16_t ETX = 0x03;
constexpr char16_t ESC = 0x1B;
// ACK and NAK are kept as ints because they are compared with a byte read as quint8 and with the
// byte sent back to the printer.
constexpr int ACK = 6;
constexpr int NAK = 21;

const QString CRLF = QStringLiteral("\r\n");

// Log timestamps down to milliseconds, so the delay between TX and RX lines in the log can be
// measured.
QString hora(const QDateTime &t)
{
    return t.toString(QStringLiteral("hh:mm:ss:zzz"));
}

// Built once on first use and then shared. Code -1 stands for a reply whose code field could not
// be read. Codes missing from this table are sorted by chamarAssistencia.
const QHash<int, QString> &mensagensErro()
{
    static const QHash<int, QString> tabela = {
        {-1, QStringLiteral("Erro na Interpretação da Resposta do ECF")},
        {2, QStringLiteral("Documento já Cancelado")},
        {3, QStringLiteral("Documento já foi Totalmente Pago")},
        {4, QStringLiteral("Documento ainda não foi Totalmente Pago")},
        {5, QStringLiteral("Documento já foi Totalizado")},
        {6, QStringLiteral("Item Inválido")},
        {7, QStringLiteral("Item Cancelado")},
        {8, QStringLiteral("Total apurado igual a Zero")},
        {9, QStringLiteral("Acréscimo já aplicado sobre este Item")},
        {10, QStringLiteral("Não há Acréscimo sobre este Item")},
        {11, QStringLiteral("Desconto já aplicado sobre este Item")},
        {12, QStringLiteral("Não há Desconto sobre este Item")},
        {13, QStringLiteral("Valor de Desconto superior ao Total do Item")},
        {14, QStringLiteral("Acréscimo já aplicado em Subtotal")},
        {15, QStringLiteral("Não há Acréscimo aplicado no Subtotal")},
        {16, QStringLiteral("Desconto já aplicado em Subtotal")},
        {17, QStringLiteral("Não há Desconto aplicado no Subtotal")},
        {18, QStringLiteral("Valor de Desconto superior ao Total do Documento")},
        {19, QStringLiteral("Meio de Pagamento não programado")},
        {20, QStringLiteral("Atingido Limite de Itens por Cupom")},
        {21, QStringLiteral("Alíquota de Imposto não programada")},
        {22, QStringLiteral("Alteração de Estilo de Fonte não permitida nesse comando")},
        {23, QStringLiteral("Erro na Sintaxe do Comando Enviado")},
        {25, QStringLiteral("Informado Valor Nulo")},
        {27, QStringLiteral("Data com formato inválido")},
        {28, QStringLiteral("Hora com formato inválido")},
        {29, QStringLiteral("Comando não reconhecido")},
        {30, QStringLiteral("Tabela Cheia")},
        {31, QStringLiteral("Faixa Informada é Inválida")},
        {32, QStringLiteral("Tentativa de registro em um mesmo comprovante de operações não fiscais cadastradas com "
                            "sinais distintos")},
        {33, QStringLiteral("Informado Sinal Inválido")},
        {34, QStringLiteral("Excedida capacidade de pagamento por meio de CCD")},
        {35, QStringLiteral("Operação de TEF informada pelo comando de abertura do comprovante não encontrada")},
        {36, QStringLiteral("Classificação do meio de pagamento inválida")},
        {37, QStringLiteral("Título informado na abertura de Relatório Gerencial não encontrado")},
        {40, QStringLiteral("Mensagem: Abertura do Movimento")},
        {41, QStringLiteral("Denominação informada no Registro de Operação não fiscal não encontrada ")},
        {42, QStringLiteral("Valor total do Item excedido")},
        {43, QStringLiteral("Valor do estorno excede a soma dos pagamentos registrados no meio indicado")},
        {44, QStringLiteral("Valor efetivado é insuficiente para o pagamento!")},
        {50, QStringLiteral("Campo de Descrição não informado")},
        {54, QStringLiteral("Emitindo Leitura de Memória Fiscal, aguarde...")},
        {58, QStringLiteral("Comando ou operação inválida!")},
        {59, QStringLiteral("As operação de circulação de mercadoria e operações não fiscais na data atual já estão "
                            "encerradas!")},
        {60, QStringLiteral("É necessária a emissão do documento de Redução Z!")},
        {61, QStringLiteral("O ECF está em Modo de Intervenção Técnica!")},
        {62, QStringLiteral("O ECF está inativo!")},
        {67, QStringLiteral("Permitida uma única reimpressão!")},
        {68, QStringLiteral("Erro físico de gravação na memória fiscal!")},
        {74, QStringLiteral("Ejetando folha solta...")},
        {80, QStringLiteral("Esgotamento de Dispositivo: Memória Fiscal")},
        {87, QStringLiteral("Leiaute de cheque não programado!")},
        {92, QStringLiteral("Já emitida a 2ª via!")},
        {93, QStringLiteral("Excede o limite de 24 parcelas!")},
        {94, QStringLiteral("Informado número incorreto da parcela!")},
        {95, QStringLiteral("Informado valor unitário inválido!")},
        {96, QStringLiteral("Não foram estornados os Comprovantes de Crédito ou Débito emitidos!")},
        {98, QStringLiteral("Processando...")},
        {99, QStringLiteral("Confirme")},
        {103, QStringLiteral("Inserir a frente para preenchimento!")},
        {104, QStringLiteral("Inserir o verso para preenchimento!")},
        {105, QStringLiteral("Inserir o cheque para preenchimento!")},
        {109, QStringLiteral("Inserir cheque.")},
        {110, QStringLiteral("Resultado de leitura MICR-CMC7")},
        {111, QStringLiteral("Resultado de leitura MICR-E13B")},
        {112, QStringLiteral("Não foi detectado nenhum caracter!")},
        {113, QStringLiteral("Um dos caracteres não foi reconhecido!")},
        {114, QStringLiteral("As dimensões do cheque estão fora das especificações! ")},
        {115, QStringLiteral("Erro na impressora durante o processamento!")},
        {116, QStringLiteral("A tampa foi aberta durante a leitura!")},
        {117, QStringLiteral("Fonte inválida!")},
        {120, QStringLiteral("Erro de gravação no dispositivo de memória de fita-detalhe!")},
        {121, QStringLiteral("Erro mecânico na impressora!")},
        {122, QStringLiteral("Erro na guilhotina!")},
        {123, QStringLiteral("Erro recuperável!")},
        {124, QStringLiteral("Tampa Aberta")},
        {125, QStringLiteral("Sem Papel")},
        {126, QStringLiteral("Avançando Papel")},
        {127, QStringLiteral("Substituir Bobina")},
        {128, QStringLiteral("Falha de comunicação com o mecanismo de impressão!")},
        {130, QStringLiteral("Não emitida redução Z!")},
        {131, QStringLiteral("Totalizador desabilitado!")},
        {132, QStringLiteral("Esgotamento de Dispositivo: Memória de Fita-Detalhe")},
        {133, QStringLiteral("O ECF está emitindo a Redução Z para entrada em Intervenção Técnica...")},
        {134, QStringLiteral("Transmissão de leitura via porta de comunicação serial abortada")},
        {135, QStringLiteral("Já emitido o Cupom Adicional!")},
        {136, QStringLiteral("Indicado CDC Inválido")},
        {139, QStringLiteral("A cabeça de impressão térmica está levantada!")},
        {140, QStringLiteral("Status da cabeça de impressão térmica: Temperatura elevada!")},
        {141, QStringLiteral("Status da cabeça de impressão térmica: Tensão inadequada!")},
        {142, QStringLiteral("Informado código de barras Inválido!")},
        {148, QStringLiteral("Quantidade inválida!")},
        {149, QStringLiteral("Desconto sobre serviço desabilitado")},
        {151, QStringLiteral("Divergência de relógio!")},
        {156, QStringLiteral("Função MICR não disponível!")},
        {157, QStringLiteral("Função de preenchimento de cheques não disponível!")},
        {159, QStringLiteral("Preenchendo...")},
        {160, QStringLiteral("Não há acréscimo ou desconto aplicado sobre o item")},
        {161, QStringLiteral("Não há acréscimo ou desconto aplicado sobre o subtotal")},
        {162, QStringLiteral("Não cancelado a operação de acréscimo aplicada sobre o item após o desconto")},
        {163, QStringLiteral("Não cancelado a operação de desconto aplicada sobre o item após o acréscimo")},
        {164, QStringLiteral("Não cancelado a operação de acréscimo aplicada sobre o subotal após o desconto")},
        {165, QStringLiteral("Não cancelado a operação de desconto aplicada sobre o subotal após o acréscimo")},
        {166, QStringLiteral("O mecanismo de impressão detectado não pertence a este modelo de ECF")},
        {170, QStringLiteral("Código de barras não disponível!")},
        {171, QStringLiteral("Erro MICR: Falha de acionamento do leitor!")},
        {172, QStringLiteral("Mensagem: preenchimento de cheque concluído!")},
        {187, QStringLiteral("Identificar-se!")},
        {193, QStringLiteral("Falha de comunicação na transmissão das informações")},
        {195, QStringLiteral("Enviar imagem")},
        {196, QStringLiteral("Dimensões inválidas!")},
        {197, QStringLiteral("Falha no envio da imagem!")},
        {198, QStringLiteral("Processando....")},
        {200, QStringLiteral("Efetuando leitura MICR...")},
        {201, QStringLiteral("Preço unitário inválido!")},
        {202, QStringLiteral("Já foi impressa a identificação do consumidor!")},
        {203, QStringLiteral("Erro no formato do logotipo!")},
        {204, QStringLiteral("Função de autenticação não disponível!")},
        {205, QStringLiteral("Autenticação cancelada!")},
        {206, QStringLiteral("Inserir documento!")},
        {207, QStringLiteral("Autenticando...")},
        {208, QStringLiteral("Limitado a 5 autenticações!")},
        {209, QStringLiteral("Erro nos parâmetros do comando de repetição")},
        {215, QStringLiteral("Centavos não habilitados!")},
        {216, QStringLiteral("A data está avançada em mais de 30 dias em relação ao último documento emitido pelo "
                             "ECF. Envie o comando de programação do relógio para verificação.")},
        {217, QStringLiteral("Preparando a impressão da fita-detalhe...")},
        {220, QStringLiteral("Mensagem de progressão durante a emissão da Redução Z!")},
        {228, QStringLiteral("Iniciando transmissão da leitura.")},
        {243, QStringLiteral("Redução não encontrada!")},
        {249, QStringLiteral("Totalizadores de ISSQN desabilitados, Inscrição Municipal não programada!")},
        {250, QStringLiteral("Totalizadores de ICMS desabilitados, CNPJ não programado!")},
    };
    return tabela;
}

// Tells whether an unlisted error code falls in one of the inclusive ranges that mean hardware
// service is needed.
bool chamarAssistencia(int c)
{
    // Each pair is {low, high}, both inclusive. For example, 72 lies in {69, 73} and returns true,
    // while 74 matches no range.
    static const int faixas[][2] = {
        {24, 24},   {38, 39},   {45, 47},   {65, 66},   {69, 73},   {75, 79},   {81, 86},   {88, 91},
        {97, 97},   {100, 102}, {106, 106}, {118, 119}, {129, 129}, {137, 138}, {145, 147}, {150, 150},
        {152, 155}, {158, 158}, {173, 183}, {185, 186}, {188, 191}, {199, 199}, {210, 210}, {219, 219},
        {221, 221}, {225, 225}, {230, 230}, {235, 237}, {241, 242}, {244, 248},
    };
    for (const auto &f : faixas)
        if (c >= f[0] && c <= f[1])
            return true;
    return false;
}

} // namespace

// The printer is set to DTR/DSR handshaking only when a device is already attached. The code page
// and model strings are fixed whatever device is present.
TRURoECFSwedaSTX::TRURoECFSwedaSTX(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    if (Device())
        Device()->SetHandShake(hsDTR_DSR);
    PaginaDeCodigo = 1252;
    fpModeloStr = QStringLiteral("SWEDA");
    RFDID = QStringLiteral("SW");
}

TRURoECFSwedaSTX::~TRURoECFSwedaSTX() = default;

void TRURoECFSwedaSTX::Ativar()
{
    // Only a serial device is accepted. Any other device type fails before the base class is
    // activated.
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    TRURoECFClass::Ativar();
    // Everything cached from an earlier session is reset here, so a reactivation never reuses a
    // model letter, cached replies or paper-warning state.
    LetraModelo.clear();
    SubModeloCache.clear();
    PathApp = kv::PastaPrograma();
    Cache.Limpa();
    RespostaAcumulada.clear();
    FalhasCheckSum = 0;
    AvisoPoucoPapel = false;
    // These are the defaults, kept whenever the R2 query below cannot give a width.
    Colunas = 56;
    MFD = true;
    Termica = true;
    try {
        // The model letter is the single character at position 82 of the I1 reply. If it is empty,
        // the printer is treated as not initialised.
        LetraModelo = kv::TrechoECF(InfoPeloComponente(QStringLiteral("I1")), 82, 82).trimmed();
        if (LetraModelo.isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
        const QString h2 = InfoPeloComponente(QStringLiteral("H2"));
        int decimais = 0;
        // Price decimals are built from two flags in H2: position 10 'S' adds 2 and position 11
        // 'S' adds 1. So "SS" gives 3, "SN" gives 2, "NS" gives 1 and "NN" gives 0.
        if (kv::TrechoECF(h2, 10, 10) == QStringLiteral("S"))
            decimais += 2;
        if (kv::TrechoECF(h2, 11, 11) == QStringLiteral("S"))
            decimais += 1;
        fpDecimaisPreco = decimais;
        const QString u2 = InfoPeloComponente(QStringLiteral("U2"));
        // The quantity decimals change only when the first character of U2 is an ASCII digit.
        // Otherwise fpDecimaisQtd keeps its previous value.
        if (!u2.isEmpty() && u2.at(0).unicode() >= '0' && u2.at(0).unicode() <= '9')
            fpDecimaisQtd = u2.at(0).digitValue();
    } catch (...) {
        // A failure at any point above deactivates the printer before the same exception is passed
        // on, so the component is never left half-activated.
        Desativar();
        throw;
    }
    // The characters per line, when the printer tells them.
    try {
        const QString r2 = InfoPeloComponente(QStringLiteral("R2"));
        // The position-36 flag chooses which two-digit field holds the character width: 37–38 if
        // it is 'A', 41–42 otherwise.
        const QString a = kv::TrechoECF(r2, 36, 36) == QStringLiteral("A") ? kv::TrechoECF(r2, 37, 38)
                                                                           : kv::TrechoECF(r2, 41, 42);
        bool okA = false, okB = false;
        const int largura = a.toInt(&okA);
        const int total = kv::TrechoECF(r2, 45, 48).toInt(&okB);
        // Columns are the line width divided by the character width; for example, a total of 0448
        // with a width of 08 gives 56. A zero or unparsable value keeps 56, and failures thrown as
        // std::exception are swallowed here.
        if (okA && okB && largura != 0)
            Colunas = total / largura;
    } catch (const std::exception &) {
    }
}

// Returns true for the codes a status block carries while the printer is still busy or waiting, so
// VerificaFimLeitura does not treat such a block as the final answer. Code 0 is included as well.
bool TRURoECFSwedaSTX::CodigoProgresso(int codigo)
{
    switch (codigo) {
    case 0: case 40: case 54: case 74: case 98: case 99: case 103: case 104: case 105: case 109: case 127:
    case 159: case 172: case 198: case 200: case 207: case 217: case 220: case 228:
        return true;
    default:
        return false;
    }
}

// Code 0 gives an empty string, and that empty string is the only result EnviaComando_ECF treats
// as success. Any other code always yields a message: from the table, or else one of the two
// generic texts.
QString TRURoECFSwedaSTX::DescricaoErro(int codigo)
{
    if (codigo == 0)
        return QString();
    const auto &tabela = mensagensErro();
    const auto it = tabela.constFind(codigo);
    if (it != tabela.constEnd())
        return *it;
    return chamarAssistencia(codigo) ? QStringLiteral("Chamar Assistência Técnica") : QStringLiteral("Consulte o manual");
}

// Adds the low byte of each character and keeps the low 8 bits. For STX(2) + '+'(43) + "34"(51,
// 52) + ETX(3), the sum is 151.
quint8 TRURoECFSwedaSTX::CalcCheckSum(const QString &texto)
{
    unsigned soma = 0;
    for (const QChar c : texto)
        soma += c.unicode() & 0xFF;
    return quint8(soma & 0xFF);
}

// An empty command gives an empty frame, and in that case Sequencia is not advanced.
QString TRURoECFSwedaSTX::PreparaComando(const QString &cmd)
{
    if (cmd.isEmpty())
        return QString();
    ++Sequencia;
    // The sequence byte counts upward, and after 254 it wraps back to 43 instead of reaching 255.
    // VerificaFimLeitura compares each reply block against this value.
    if (Sequencia == 255)
        Sequencia = 43;
    // The checksum covers the whole frame including STX and ETX, and is appended after ETX.
    QString frame = QString(QChar(STX)) + QChar(Sequencia) + cmd + QChar(ETX);
    return frame + QChar(CalcCheckSum(frame));
}

QString TRURoECFSwedaSTX::DadosAteETX(const QString &texto)
{
    // A register value arrives without its block's ETX: it is then whole.
    QString r = texto.left(texto.indexOf(QChar(ETX)));
    // NUL bytes in the value are turned into spaces.
    r.replace(QChar(u'\0'), QChar(u' '));
    return r;
}

// Removes status blocks from an accumulated reply and keeps data blocks.
QString TRURoECFSwedaSTX::RemoveStatus(QString resposta)
{
    // Replies under 5 characters cannot hold a full block and are returned unchanged. A longer
    // reply with no STX at all gives an empty string.
    if (resposta.size() < 5)
        return resposta;
    qsizetype p = resposta.indexOf(QChar(STX));
    if (p < 0)
        return QString();
    // Whatever comes before the first STX is discarded, so the loop always starts on a block
    // boundary.
    resposta.remove(0, p);
    p = 0;
    for (;;) {
        p = resposta.indexOf(QChar(STX), p);
        if (p < 0)
            break;
        const qsizetype fim = resposta.indexOf(QChar(ETX), p);
        if (fim < 0)
            break;
        // Each block takes in the checksum character after ETX, clipped at the end of the string
        // when that character has not arrived.
        const qsizetype tamanho = std::min<qsizetype>(fim + 2, resposta.size()) - p;
        const QString bloco = resposta.mid(p, tamanho);
        // A status block ('!' at position 5) is dropped unless its code is 110, which marks a
        // MICR-CMC7 read result and so carries data that must stay in the reply.
        if (kv::TrechoECF(bloco, 5, 5) == QStringLiteral("!") && kv::TrechoECF(bloco, 6, 9).toInt() != 110) {
            resposta.remove(p, tamanho);
            // After a removal, the search restarts slightly before the cut, never below zero, so
            // the block now moved into that place is examined too.
            p = std::max<qsizetype>(0, p - 2);
        } else {
            p = fim + 1;
        }
    }
    return resposta;
}

// Expands run-length codes: an ESC followed by a count character stands for repeats of the
// character just before the ESC.
QString TRURoECFSwedaSTX::AjustaRetorno(QString resposta)
{
    qsizetype p = resposta.indexOf(QChar(ESC));
    while (p >= 0) {
        // An ESC right after ETX is that block's checksum byte, not a repeat marker, so it is
        // skipped. An ESC that is first or last in the string has nothing to expand and is skipped
        // as well.
        if (p > 0 && resposta.at(p - 1) != QChar(ETX) && p + 1 < resposta.size()) {
            // The count character minus 31 gives the number of copies. For example, "A" ESC
            // '#'(35) gives 4 copies, so "A" becomes "AAAAA". A count of 31 gives 0 copies and
            // simply deletes the pair.
            const int copias = (int(resposta.at(p + 1).unicode() & 0xFF) - 31 + 256) % 256;
            resposta.replace(p, 2, QString(copias, resposta.at(p - 1)));
            // The search resumes after the inserted copies, so a repeated character is never read
            // again as a marker.
            p = resposta.indexOf(QChar(ESC), p + copias);
        } else {
            p = resposta.indexOf(QChar(ESC), p + 1);
        }
    }
    return resposta;
}

// Joins the text of every report block (type '>'), dropping each block's header and everything
// from ETX on.
QString TRURoECFSwedaSTX::ExtraiRetornoLeitura(const QString &resposta)
{
    QString texto;
    qsizetype p = resposta.indexOf(QChar(STX));
    while (p >= 0) {
        const qsizetype fim = resposta.indexOf(QChar(ETX), p);
        if (fim < 0)
            break;
        // The slice stops before ETX, so neither ETX nor the checksum reaches the text. A final
        // block without ETX is ignored.
        const QString bloco = resposta.mid(p, fim - p);
        if (kv::TrechoECF(bloco, 5, 5) == QStringLiteral(">"))
            texto += bloco.mid(6);
        p = resposta.indexOf(QChar(STX), fim + 1);
    }
    // Character 0x97 in the report text is shown as a plain hyphen.
    texto.replace(QChar(0x97), QChar(u'-'));
    return texto;
}

// Sends one command and returns its reply with status blocks removed and repeats expanded.
// Per-command state is reset first, so nothing from an earlier exchange leaks into this one.
QString TRURoECFSwedaSTX::EnviaComando_ECF(const QString &cmd)
{
    ComandoEnviado.clear();
    RespostaComando.clear();
    RespostaAcumulada.clear();
    FalhasCheckSum = 0;
    AvisoPoucoPapel = false;

    // "34" on its own is the status query; only an exact match gets the paper-bit check further
    // down.
    const bool statusSimples = cmd == QStringLiteral("34");
    // Commands that do not start with "34" clear Cache, so anything read before the command cannot
    // be served after it.
    if (!cmd.startsWith(QStringLiteral("34")))
        Cache.Limpa();

    // The frame is built once outside the loop, so each retransmission keeps the same sequence
    // byte.
    const QString frame = PreparaComando(cmd);
    int ack = 0;
    int falhas = 0;
    if (Device())
        Device()->DeadLockTimeOut = 2000;
    while (ack != ACK) {
        try {
            if (Device())
                Device()->Limpar();
            // A failed transmission loops again at once without counting as a failure.
            if (!TransmitirComando(frame))
                continue;
            ack = 0;
            if (Device()) {
                try {
                    ack = quint8(Device()->LeByte(TimeOut() * 1000));
                } catch (const ERURoException &) {
                    ack = 0;
                }
            } else {
                // Without a device, the exchange counts as acknowledged straight away.
                ack = ACK;
            }
            GravaLog(QStringLiteral("   ") + hora(agora()) + QStringLiteral(" RX <- ACK = ") + QString::number(ack)
                     + QStringLiteral(" Falha: ") + QString::number(falhas));
            // A timeout (0), a NAK or any other byte is thrown here and caught just below, so all
            // three share the retry count.
            if (ack == 0)
                throw ERURoECFSemResposta(QStringLiteral("Impressora ") + ModeloStr()
                                          + QStringLiteral(" não responde (ACK = 0)"));
            if (ack == NAK)
                throw ERURoECFSemResposta(QStringLiteral("Impressora ") + ModeloStr()
                                          + QStringLiteral(" não reconheceu o Comando") + CRLF
                                          + QStringLiteral(" (ACK = 21). Falha: ") + QString::number(falhas));
            if (ack != ACK)
                throw ERURoECFSemResposta(QStringLiteral("Erro. Resposta da Impressora ") + ModeloStr()
                                          + QStringLiteral(" inválida") + CRLF + QStringLiteral(" (ACK = ")
                                          + QString::number(ack) + QStringLiteral(")"));
        } catch (const ERURoECFSemResposta &e) {
            if (Device())
                Device()->Limpar();
            ++falhas;
            ack = 0;
            // The first two failures are retried silently after 100 ms. From the third on, the
            // user is asked each time, because falhas is never reset, and a refusal passes the
            // exception on.
            if (falhas < 3) {
                dormir(100);
                continue;
            }
            const QString texto = MensagemDeECF(e) + CRLF + CRLF + QStringLiteral("Se o problema persistir, verifique os cabos, ou")
                                  + CRLF + QStringLiteral("experimente desligar a impressora durante 5 seg,") + CRLF
                                  + QStringLiteral("liga-la novamente, e repetir a operação...");
            if (!DoOnMsgRetentar(texto, QStringLiteral("LerACK")))
                throw;
        }
    }

    ComandoEnviado = frame;
    // RespostaComando is read before it is overwritten on the next line, so the error code comes
    // from the block AguardaResposta left there and not from the filtered reply.
    AguardaResposta();

    const QString codigo = kv::TrechoECF(RespostaComando, 6, 9);
    RespostaComando = RemoveStatus(RespostaAcumulada);
    // If the code field does not parse and -1 comes back, the table's "interpretation error" text
    // applies. Any code other than 0 raises an error.
    QString mensagem = DescricaoErro(kv::sweda::inteiro(codigo, -1));
    if (!mensagem.isEmpty()) {
        mensagem = QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr() + CRLF + CRLF
                   + QStringLiteral("Erro (") + codigo + QStringLiteral(") ") + mensagem;
        // Code 0125 (out of paper) calls DoOnErrorSemPapel instead of throwing.
        if (codigo.trimmed() == QStringLiteral("0125"))
            DoOnErrorSemPapel();
        else
            throw ERURoECFSemResposta(mensagem);
    } else {
        if (statusSimples) {
            // For the status query, the character at index 11 carries paper flags: bit 0x40 means
            // out of paper and bit 0x20 means low paper. A reply under 12 characters counts as no
            // flags.
            const int c = RespostaComando.size() >= 12 ? RespostaComando.at(11).unicode() : 0;
            if (c & 0x40)
                DoOnErrorSemPapel();
            else
                AvisoPoucoPapel = (c & 0x20) != 0;
        }
        if (AvisoPoucoPapel)
            DoOnMsgPoucoPapel(QString());
        // The pause after each command runs only on success; every error path leaves before it.
        dormir(IntervaloAposComando);
    }
    // Repeats are expanded only after status blocks are removed, so the checks above work on the
    // compressed reply.
    return AjustaRetorno(RespostaComando);
}

// Looks at the buffered input and answers ACK or NAK for one block. Returns true only when that
// block is the final answer. Rejected blocks are cut from retorno, so the next call sees the data
// that follows.
bool TRURoECFSwedaSTX::VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite)
{
    if (retorno.size() < 5)
        return false;
    const qsizetype inicio = retorno.indexOf(QChar(STX));
    if (inicio < 0)
        return false;
    retorno.remove(0, inicio);
    const qsizetype fim = retorno.indexOf(QChar(ETX));
    // The block is incomplete until the checksum character after ETX has arrived.
    if (fim < 0 || fim == retorno.size() - 1)
        return false;

    // Layout: STX, sequence byte, task at positions 3–4, type at 5 and the four-digit code at 6–9,
    // up to ETX and the checksum.
    const QString bloco = retorno.left(fim + 2);
    const int seq = bloco.at(1).unicode();
    const QString tarefa = kv::TrechoECF(bloco, 3, 4);
    const QString tipo = kv::TrechoECF(bloco, 5, 5);
    const int codigo = kv::sweda::inteiro(kv::TrechoECF(bloco, 6, 9), 0);

    // Each block that arrives pushes the caller's deadline TimeOut() seconds further, so long
    // printing jobs that keep sending progress blocks do not time out.
    tempoLimite = agora().addSecs(TimeOut());
    GravaLog(QStringLiteral("                TimeOut estendido"));

    bool resultado = true;
    QString nota;
    // Status blocks are accepted whatever their sequence byte. Other blocks must carry the
    // sequence byte of the last frame sent.
    if (seq != Sequencia && tipo != QStringLiteral("!")) {
        resultado = false;
        nota = QStringLiteral("Sequencia diferente da enviada (") + QString::number(Sequencia) + QStringLiteral(")");
    }
    if (resultado && tipo == QStringLiteral("!")) {
        // A status block ends the wait only when its code is not a progress code. Code 217 also
        // raises the low-paper warning.
        resultado = !CodigoProgresso(codigo);
        if (codigo == 217)
            AvisoPoucoPapel = true;
        GravaLog(QStringLiteral("                Alteração de Estado: ") + QString::number(codigo)
                 + QStringLiteral("-") + DescricaoErro(codigo));
    }

    int resposta = ACK;
    if (resultado) {
        // The checksum is tested only for blocks not already rejected. A block that fails it is
        // rejected and answered with NAK so the printer resends it.
        const quint8 soma = CalcCheckSum(bloco.left(bloco.size() - 1));
        if (soma != (bloco.back().unicode() & 0xFF)) {
            resposta = NAK;
            // The counter is tested before it is incremented: four mismatches each send a NAK, and
            // the fifth throws.
            if (FalhasCheckSum > 3)
                throw ERURoECFErro(QStringLiteral("Erro no digito Verificador da Resposta.") + CRLF
                                   + QStringLiteral("Falha: ") + QString::number(FalhasCheckSum));
            nota = QStringLiteral("Erro no CheckSum, NACK retornado");
            ++FalhasCheckSum;
            resultado = false;
        }
    }

    // Exactly one byte is sent back for each complete block: NAK on a bad checksum, ACK otherwise,
    // even for rejected or progress blocks.
    if (Device())
        Device()->EnviaString(QByteArray(1, char(resposta)));
    GravaLog(QStringLiteral("   ") + hora(agora()) + QStringLiteral(" RX <- (Bloco) = ") + bloco);
    GravaLog(QStringLiteral("                TX -> ACK = ") + QString::number(resposta) + QStringLiteral(" Falha: ")
             + QString::number(FalhasCheckSum));

    // The whole buffer is added, not just this block.
    if (resultado)
        RespostaAcumulada += retorno;

    if (resposta == ACK) {
        if (tipo == QStringLiteral("-"))
            AguardaImpressao = false;
        if (tipo == QStringLiteral("!") && resultado)
            nota = QStringLiteral("Bloco de status tomado como resposta");
        // Any type other than '+', '-' or '!' is not a final answer, though it has already been
        // added to RespostaAcumulada above.
        if (tipo != QStringLiteral("+") && tipo != QStringLiteral("-") && tipo != QStringLiteral("!"))
            resultado = false;
    }

    if (!resultado) {
        if (tipo == QStringLiteral("+") || tipo == QStringLiteral("-"))
            nota += QStringLiteral(" - Bloco removido:");
        // Only the rejected block's own characters are cut, leaving any later data for the next
        // call.
        retorno.remove(0, bloco.size());
    }
    if (!nota.isEmpty())
        GravaLog(QStringLiteral("         VerificaFimLeitura, ") + nota + QStringLiteral(" Seq:") + QString::number(seq)
                 + QStringLiteral(" Tipo:") + tipo + QStringLiteral(" Tarefa:") + tarefa + QStringLiteral(" Erro:")
                 + QString::number(codigo) + QStringLiteral(" - Bloco:") + bloco);
    return resultado;
}

// Sends a status query straight to the device, bypassing EnviaComando_ECF and its retries and
// error handling. Returns true when the reply shows an error code or one of the listed state
// letters.
bool TRURoECFSwedaSTX::EmLinhaRapido(QDateTime &tempoLimite)
{
    if (!EmLinha(1)) {
        dormir(100);
        GravaLog(QStringLiteral("         VerificaFimImpressao: ECF fora de linha"));
        return false;
    }
    bool fim = false;
    try {
        // PreparaComando advances Sequencia, so VerificaFimLeitura matches the reply against this
        // status frame.
        const QString frame = PreparaComando(QStringLiteral("34"));
        // With no device attached, the check reports true at once.
        if (!Device())
            return true;
        Device()->Limpar();
        GravaLog(QStringLiteral("   ") + hora(agora()) + QStringLiteral(" TX -> (Status) ") + frame);
        Device()->EnviaString(frame.toLatin1());
        int ack = 0;
        try {
            ack = quint8(Device()->LeByte(TimeOut() * 1000));
        } catch (const ERURoException &) {
            ack = 0;
        }
        GravaLog(QStringLiteral("   ") + hora(agora()) + QStringLiteral(" RX <- ACK = ") + QString::number(ack));
        if (ack == ACK) {
            GravaLog(QStringLiteral("                OK... Aguardando Bloco"));
            QString buffer;
            bool completo = false;
            int rodadas = 0;
            // Reads in 200 ms slices and gives up after 30 slices in a row with no data. Any data
            // resets the count, and each slice also extends the caller's deadline.
            while (!completo && rodadas < 30) {
                tempoLimite = agora().addSecs(TimeOut());
                QByteArray chegou;
                try {
                    chegou = Device()->LeString(200);
                } catch (const ERURoException &) {
                }
                ++rodadas;
                if (!chegou.isEmpty())
                    rodadas = 0;
                buffer += QString::fromLatin1(chegou);
                completo = VerificaFimLeitura(buffer, tempoLimite);
            }
            if (completo) {
                const int c = buffer.size() >= 12 ? buffer.at(11).unicode() : 0;
                AvisoPoucoPapel = (c & 0x20) != 0;
                // A nonzero code in the reply is kept in RespostaComando and ends the wait as
                // true.
                if (kv::sweda::inteiro(kv::TrechoECF(buffer, 6, 9), 0) != 0) {
                    RespostaComando = buffer;
                    fim = true;
                } else {
                    fim = QStringLiteral("ACDGI").contains(kv::TrechoECF(buffer, 11, 11)) && buffer.size() >= 11;
                }
            }
        }
    } catch (const std::exception &e) {
        // Errors thrown as std::exception are only logged here, and the result stays false.
        GravaLog(QStringLiteral("         VerificaFimImpressao: Exception:") + MensagemDeECF(e));
    }
    return fim;
}
