/*
 * Talks to a Quattro fiscal printer over a serial line and turns its fixed-layout text answers
 * into the values and tables the base ECF class expects. EnviaComando_ECF does each exchange: it
 * frames the command, sends it until the transmission succeeds, waits for the answer and sorts it
 * by prefix. A ".+" answer is a success, ".-" carries a numeric error code and ".-P" reports a
 * line or paper condition; an error becomes an ERURoECFSemResposta, and an out-of-paper state goes
 * to DoOnErrorSemPapel instead. Readings send short numeric commands and cut fields out of the
 * answer by position. Table loaders join slices from several answers with junta and split the
 * result into fixed-width records. Ativar must succeed first: it needs a serial device and a
 * readable version, and it clears the cached version, CRO and ECF number.
 */
#include "ecf/quattro/TRURoECFQuattro.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/ProtocoloPontoECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"

#include <algorithm>
#include <map>

namespace {

QString pos(const QString &texto, int de, int ate) { return kv::TrechoECF(texto, de, ate); }
QChar em(const QString &texto, int n) { return kv::CaractereECF(texto, n); }

// A whole number; 0 when unreadable.
qint64 numero(const QString &campo)
{
    bool ok = false;
    // The text is trimmed first, so space-padded fields such as " 12" still parse; a leading sign
    // is accepted.
    const qint64 n = campo.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Digits of an amount in cents.
kv::Decimal centesimos(const QString &campo)
{
    // For example, the field "000001234" reads as 1234, which divided by 100 gives 12.34.
    return kv::Decimal(numero(campo)).divide(kv::Decimal(100), 2);
}

QDateTime dataHora(const QString &d, const QString &m, const QString &a, const QString &h, const QString &n)
{
    // Years come as two digits offset by 2000. An empty or unreadable day or month reads as 0,
    // which gives an invalid date and a null QDateTime.
    const QDate data(2000 + int(numero(a)), int(numero(m)), int(numero(d)));
    if (!data.isValid())
        return QDateTime();
    // The modulo keeps an odd field from making an invalid time; an hour of 25 becomes 1. Empty
    // hour and minute fields give midnight.
    return QDateTime(data, QTime(int(numero(h)) % 24, int(numero(n)) % 60));
}

} // namespace

// Unknown codes give an empty string, and EnviaComando_ECF then falls back to the raw answer text.
QString DescricaoErroQuattro(int codigo)
{
    static const std::map<int, QString> tabela{
        {2, QStringLiteral("O parâmetro de código enviado no comando não pode ser zero.")},
        {3, QStringLiteral("O parâmetro de valor enviado no comando possui caracteres não numéricos.")},
        {4, QStringLiteral("O parâmetro de quantidade enviado no comando não pode ser zero.")},
        {5, QStringLiteral("O primeiro dígito do parâmetro deve ser obrigatoriamente zero.")},
        {6, QStringLiteral("O valor informado no comando não pode ser zero.")},
        {7, QStringLiteral("Foi detectado um byte não alfanumérico.")},
        {8, QStringLiteral("O parâmetro informado só possui espaços ou zeros")},
        {9, QStringLiteral("O código de tributação não é válido.")},
        {10, QStringLiteral("O código de tributação não foi programado.")},
        {11, QStringLiteral("No há documento para autenticar.")},
        {12, QStringLiteral("O comando não foi terminado corretamente")},
        {13, QStringLiteral("O preço total do item não pode ser zero.")},
        {14, QStringLiteral("O cabeçalho não foi programado")},
        {15, QStringLiteral("O relógio não foi programado.")},
        {16, QStringLiteral("O número do caixa não foi programado.")},
        {17, QStringLiteral("O cupom está aberto.")},
        {18, QStringLiteral("O desconto não pode ser maior ou igual ao total.")},
        {19, QStringLiteral("A operação comandada não é permitida.")},
        {20, QStringLiteral("Código do par Contador/Totalizador é inválido.")},
        {23, QStringLiteral("Código de indicador inválido")},
        {25, QStringLiteral("Número de linhas maior que 10.")},
        {26, QStringLiteral("Parâmetro diferente de “S”ou “N”.")},
        {27, QStringLiteral("A porcentagem não confere.")},
        {28, QStringLiteral("O cupom não está aberto.")},
        {29, QStringLiteral("Não está em intervenção técnica.")},
        {31, QStringLiteral("Taxa não pode ser zero ou espaços.")},
        {32, QStringLiteral("O comando deve ser terminado com 4 zeros.")},
        {33, QStringLiteral("A Tabela está completa.")},
        {34, QStringLiteral("Primeiro caracter diferente de “T” ou “S”")},
        {35, QStringLiteral("Código de tributação inválido.")},
        {36, QStringLiteral("O valor não é válido.")},
        {37, QStringLiteral("A legenda não é válida.")},
        {38, QStringLiteral("O número da redução não é válido.")},
        {39, QStringLiteral("Registro não encontrado.")},
        {40, QStringLiteral("Não pode autenticar.")},
        {42, QStringLiteral("Comando não pode ser realizado neste modo de operação.")},
        {43, QStringLiteral("É preciso tirar leitura X.")},
        {44, QStringLiteral("É preciso executar redução Z.")},
        {45, QStringLiteral("Não é possível executar duas reduções no mesmo dia.")},
        {49, QStringLiteral("Comando permitido somente antes da primeira venda.")},
        {50, QStringLiteral("Não é permitido entrar no horário de verão das 23 às 24h.")},
        {51, QStringLiteral("Não é permitido sair do horário de verão das 24h à 1h.")},
        {52, QStringLiteral("Venda Bruta diária excederia 12 dígitos após o comando ou o valor total do item tem mais "
                            "de 11 dígitos.")},
        {53, QStringLiteral("Número de caracteres ímpar.")},
        {54, QStringLiteral("Caracteres inválidos.")},
        {55, QStringLiteral("Modalidade de pagamento não ativa.")},
        {56, QStringLiteral("Acréscimo maior que o total.")},
        {57, QStringLiteral("Contador/Totalizador não fiscal desativado ou Tentativa de acumular em totalizadores não "
                            "fiscais positivos e negativos no mesmo comprovante não fiscal.")},
        {58, QStringLiteral("Número de modalidades de pagamento maior que 10.")},
        {59, QStringLiteral("Cupom já foi totalizado. Falta fechar.")},
        {60, QStringLiteral("Não pode executar cancelamento.")},
        {61, QStringLiteral("O dia já foi encerrado.")},
        {62, QStringLiteral("O cupom está sendo totalizado.")},
        {63, QStringLiteral("A data é inválida.")},
        {64, QStringLiteral("Cupom com acumulador negativo não pode ser totalizado.")},
        {65, QStringLiteral("Comando válido apenas em cupom não fiscal.")},
        {66, QStringLiteral("Comando válido apenas em cupom fiscal.")},
        {67, QStringLiteral("Só é permitido um lançamento (ESC.07) em um comprovante não-fiscal")},
        {68, QStringLiteral("Impressora sem papel.")},
        {69, QStringLiteral("Ocorreu falta de energia durante execução de comando.")},
        {70, QStringLiteral("A palavra TOTAL não é permitida.")},
        {71, QStringLiteral("Acerto de relógio no modo venda só pode ser feita com data igual.")},
        {72, QStringLiteral("Acerto de relógio em venda só até 5 minutos.")},
        {73, QStringLiteral("Acerto de relógio em venda só uma vez após a redução.")},
        {75, QStringLiteral("Já se encontra no horário de verão")},
        {76, QStringLiteral("Já saiu do horário de verão")},
        {77, QStringLiteral("Comando não-definido")},
        {78, QStringLiteral("COO informado não consta na tabela")},
        {79, QStringLiteral("Mais de 2 minutos dentro do Comprovante Vinculado")},
        {80, QStringLiteral("<esc>.08 não é aceito neste modo")},
        {81, QStringLiteral("Mais de 10 minutos dentro do relatório gerencial")},
        {83, QStringLiteral("Item a cancelar não existe")},
        {84, QStringLiteral("Item já foi cancelado")},
        {85, QStringLiteral("Comando com tamanho errado")},
        {86, QStringLiteral("Tabela de Vinculados vazia")},
        {87, QStringLiteral("Cancelamento de item em cupom com acréscimo / Apenas um acréscimo por cupom / Apenas um "
                            "desconto no subtotal por cupom / Nenhum item após acréscimo ou desconto no subtotal.")},
        {88, QStringLiteral("Comando não aceito em cupom vinculado")},
        {89, QStringLiteral("Comando não aceito em relatório gerencial")},
        {90, QStringLiteral("Não há Segunda via para imprimir")},
        {91, QStringLiteral("Tipo de modalidade de pagamento não existe/ Tipo de parâmetro do comando não existe.")},
        {92, QStringLiteral("Valor do cheque não pode ser nulo ou valor não cabe no extenso.")},
        {93, QStringLiteral("Layout do cheque é inválido ou mecanismo de impressão do cheque não está disponível.")},
        {94, QStringLiteral("Não pode sair do horário de verão : existe uma redução com menos de uma hora de "
                            "diferença.")},
        {95, QStringLiteral("Segunda via do comprovante não fiscal vinculado já foi impressa.")},
        {96, QStringLiteral("Erro na gravação de modelo com cheque")},
        {97, QStringLiteral("Desconto em ISS desabilitado / Desconto maior que o valor tributado.")},
        {98, QStringLiteral("Impressora não está respondendo.")},
    };
    const auto it = tabela.find(codigo);
    return it == tabela.end() ? QString() : it->second;
}

TRURoECFQuattro::TRURoECFQuattro(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    if (Device())
        Device()->SetHandShake(hsDTR_DSR);
    Colunas = 40;
    fpModeloStr = QStringLiteral("Quattro");
    RFDID = QStringLiteral("QT");
}

TRURoECFQuattro::~TRURoECFQuattro() = default;

// ---- Exchange ----

QString TRURoECFQuattro::EnviaComando_ECF(const QString &cmd)
{
    // "++" asks for the next block of a long report, as LeRelatorioSerial uses it.
    const bool continuacao = cmd == QStringLiteral("++");
    ComandoEnviado.clear();
    RespostaComando.clear();
    const QString frame = kv::FramePontoECF(cmd);
    if (Device())
        Device()->DeadLockTimeOut = 2000;
    // There is no retry limit: the line is cleared and the frame resent for as long as
    // TransmitirComando reports failure.
    while (ComandoEnviado.isEmpty()) {
        // A continuation request must not lose the part of the report
        // already waiting on the line.
        if (Device() && !continuacao)
            Device()->Limpar();
        if (TransmitirComando(frame))
            ComandoEnviado = frame;
    }
    if (Device()) {
        // On a line without modem signals (a pseudo-terminal) these fail
        // and the exchange goes on without them.
        if (Device()->HandShake() == hsDTR_DSR)
            Device()->SetDTR(true);
        // value_or(false) treats an unreadable CTS as low, so RTS is dropped in that case as well.
        if (!Device()->CTS().value_or(false))
            Device()->SetRTS(false);
    }
    AguardaResposta();

    QString r = RespostaComando;
    // A missing answer becomes error code 98. The table maps it to "Impressora não está
    // respondendo.", so a silent printer throws like any other error.
    if (r.isEmpty())
        r = QStringLiteral(".-0001ERRO:         98}");

    QString texto;
    int codigo = 0;
    bool semPapel = false;
    // Only a seven-character ".-P00" answer reaches this branch, and its sixth character chooses
    // the message. Digits other than 2, 3, 4 and 6 get only the check list.
    if (r.startsWith(QStringLiteral(".-P00")) && r.size() == 7) {
        const QChar c = em(r, 6);
        if (c == u'2')
            texto = QStringLiteral("Comando não foi enviado a Impressora.");
        else if (c == u'3')
            texto = QStringLiteral("Impressora fora de linha ou sem papel.");
        else if (c == u'4' || c == u'6')
            texto = QStringLiteral("Não foi recebida a resposta da Impressora.");
        texto += kv::ListaVerifiquePontoECF;
    } else if (r.startsWith(QStringLiteral(".-P"))) {
        const QChar c = em(r, 6);
        if (c == u'1') {
            texto = QStringLiteral("Impressora fora de linha\r\n") + kv::ListaVerifiquePontoECF;
        } else if (c == u'5') {
            // If the counter at characters 9–12 differs from the one kept from the last ".+"
            // answer, only a low-paper message is raised. If it matches, semPapel is set and the
            // out-of-paper path is taken instead of throwing.
            if (pos(r, 9, 12) != UltimoContador)
                DoOnMsgPoucoPapel(QStringLiteral("Papel acabando"));
            else
                semPapel = true;
        }
    } else if (r.startsWith(QStringLiteral(".-"))) {
        const qsizetype fim = r.lastIndexOf(u'}');
        // The code is the three characters before the closing brace, or the last three when there
        // is no brace. For ".-0001ERRO:         98}", " 98" reads as 98.
        codigo = int(numero(r.mid(std::max<qsizetype>(0, (fim < 0 ? r.size() : fim) - 3), 3)));
        texto = DescricaoErroQuattro(codigo);
        if (texto.isEmpty())
            texto = r.mid(6).chopped(r.size() > 6 ? 1 : 0);
    } else if (r.startsWith(QStringLiteral(".+"))) {
        // This counter is what a later low-paper answer is compared against.
        UltimoContador = pos(r, 3, 6);
    }

    // Out of paper, either through the repeated counter or code 68, is reported through
    // DoOnErrorSemPapel. The answer is then returned without throwing and without the pause.
    if (semPapel || codigo == 68) {
        DoOnErrorSemPapel();
        return r;
    }
    if (!texto.isEmpty())
        throw ERURoECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr()
                                  + QStringLiteral("\r\n\r\n") + texto);
    // The pause follows only answers that raised nothing.
    dormir(IntervaloAposComando);
    return r;
}

bool TRURoECFQuattro::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    // An answer is complete once it is longer than two characters and ends in '}'; "}" or "x}"
    // alone do not end the read.
    return retorno.size() > 2 && retorno.endsWith(u'}');
}

bool TRURoECFQuattro::EmLinhaRapido(QDateTime &)
{
    if (!EmLinha(1)) {
        dormir(100);
        return false;
    }
    // Without a device the printer counts as online once EmLinha(1) passes.
    if (!Device())
        return true;
    QString lido;
    try {
        Device()->Limpar();
        Device()->EnviaString(QByteArray("\x1B.23}"));
        dormir(20);
    } catch (const std::exception &) {
        // The status is asked again at the next poll.
    }
    QDateTime semUso;
    // At most ten reads are made. The printer counts as online only if a complete answer arrived
    // and its sixth character is '0'.
    for (int i = 0; i < 10 && !VerificaFimLeitura(lido, semUso); ++i) {
        try {
            lido += QString::fromLatin1(Device()->LePacote(100));
        } catch (const std::exception &) {
            // A failed read adds nothing.
        }
    }
    return VerificaFimLeitura(lido, semUso) && em(lido, 6) == u'0';
}

void TRURoECFQuattro::LeRelatorioSerial(const QString &cmd, QStringList &linhas)
{
    linhas.clear();
    // ReTentar and TempoInicioMsg are changed for the report. Both are restored on the normal path
    // and before rethrowing, so an error never leaves them changed.
    const bool reTentar = ReTentar;
    const int tempoInicioMsg = TempoInicioMsg;
    ReTentar = false;
    TempoInicioMsg = 10;
    const auto interrompe = [this] {
        try {
            EnviaComando(QStringLiteral("41"));
        } catch (const std::exception &) {
            // The report is abandoned either way.
        }
    };
    try {
        QString texto = EnviaComando(cmd, 10);
        for (;;) {
            QString bloco;
            try {
                bloco = EnviaComando(QStringLiteral("++"), 10);
            } catch (const std::exception &) {
                // The report ends with what came.
                interrompe();
                break;
            }
            texto += bloco;
            // A block containing ".]}" ends the report. Without it the loop goes on until a "++"
            // fails, which sends 41 and keeps the text read so far.
            if (bloco.contains(QStringLiteral(".]}")))
                break;
        }
        linhas = kv::LinhasRelatorioPontoECF(texto);
    } catch (...) {
        interrompe();
        ReTentar = reTentar;
        TempoInicioMsg = tempoInicioMsg;
        throw;
    }
    ReTentar = reTentar;
    TempoInicioMsg = tempoInicioMsg;
}

// ---- Activation and state ----

void TRURoECFQuattro::Ativar()
{
    // The serial check comes before the base activation, so a wrong device type is rejected
    // without activating anything.
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    TRURoECFClass::Ativar();
    CacheVersao.clear();
    CacheNumCRO.clear();
    CacheNumECF.clear();
    fpModeloStr = QStringLiteral("Quattro");
    try {
        Device()->Limpar();
        dormir(100);
        // An empty version means the 5604 request got no usable answer. Desativar then runs so the
        // object is not left half active, and the exception is passed on.
        if (NumVersao().isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
    } catch (...) {
        Desativar();
        throw;
    }
}

TRURoECFEstado TRURoECFQuattro::Estado()
{
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const QString r = EnviaComando(QStringLiteral("28"));
    // An answer to 28 without '!' leaves the previous state unchanged.
    if (!r.contains(u'!'))
        return fpEstado;
    TRURoECFEstado e = estDesconhecido;
    // The checks run in order: character 18 'F' means a Z is required, character 124 'N' an X,
    // character 18 'S' blocked, and then the EmPagamento flag.
    if (em(r, 18) == u'F')
        e = estRequerZ;
    else if (em(r, 124) == u'N')
        e = estRequerX;
    else if (em(r, 18) == u'S')
        e = estBloqueada;
    else if (EmPagamento)
        e = estPagamento;
    // Each fallback sends one more command, and only while the state is still unknown. Reaching
    // estLivre therefore costs up to four exchanges.
    if (e == estDesconhecido && pos(EnviaComando(QStringLiteral("5608")), 5, 6).contains(u'S'))
        e = estPagamento;
    if (e == estDesconhecido) {
        const QString r6 = EnviaComando(QStringLiteral("5606"));
        if (r6.startsWith(QStringLiteral(".+06S")))
            e = em(r6, 6) == u'S' ? estVenda : em(r6, 7) == u'S' ? estRelatorio : estDesconhecido;
    }
    if (e == estDesconhecido && EnviaComando(QStringLiteral("5605")).startsWith(QStringLiteral(".+05S")))
        e = estRelatorio;
    if (e == estDesconhecido)
        e = estLivre;
    fpEstado = e;
    return fpEstado;
}

// ---- Readings ----

QString TRURoECFQuattro::resposta(const QString &cmd, const QString &prefixo)
{
    const QString r = EnviaComando(cmd);
    // An answer without the expected prefix is turned into an empty string, which the readings
    // treat as "no data". Errors still throw from EnviaComando.
    return r.startsWith(prefixo) ? r : QString();
}

bool TRURoECFQuattro::GavetaAberta()
{
    // Any answer other than ".+G000" counts as open.
    return !EnviaComando(QStringLiteral("22")).startsWith(QStringLiteral(".+G000"));
}

bool TRURoECFQuattro::PoucoPapel() { return em(EnviaComando(QStringLiteral("23")), 6) == u'5'; }

bool TRURoECFQuattro::HorarioVerao()
{
    const QString r = EnviaComando(QStringLiteral("28"));
    return r.contains(u'!') && em(r, 54) == u'S';
}

bool TRURoECFQuattro::Arredonda()
{
    // A space marks "not read yet". An answer without ".+10" leaves the cache unread, so the next
    // call asks again.
    if (CacheArredonda == u' ') {
        const QString r = EnviaComando(QStringLiteral("5610"), 6);
        if (r.startsWith(QStringLiteral(".+10")))
            CacheArredonda = em(r, 5);
    }
    return CacheArredonda == u'S';
}

QString TRURoECFQuattro::NumVersao()
{
    // A failed read leaves the cache empty, so the next call asks again.
    if (CacheVersao.isEmpty())
        CacheVersao = pos(resposta(QStringLiteral("5604"), QStringLiteral(".+04")), 5, 9);
    return CacheVersao;
}

QString TRURoECFQuattro::NumSerie() { return pos(resposta(QStringLiteral("5603"), QStringLiteral(".+03")), 5, 10).trimmed(); }

QString TRURoECFQuattro::NumCRO()
{
    if (CacheNumCRO.isEmpty()) {
        const QString r = resposta(QStringLiteral("5602"), QStringLiteral(".+02"));
        if (!r.isEmpty())
            CacheNumCRO = DigitosECF(numero(pos(r, 5, 8)), 4);
    }
    return CacheNumCRO;
}

QString TRURoECFQuattro::NumCRZ()
{
    const QString r = resposta(QStringLiteral("5601"), QStringLiteral(".+01"));
    return r.isEmpty() ? QString() : DigitosECF(numero(pos(r, 5, 8)), 4);
}

QString TRURoECFQuattro::NumCupom()
{
    const QString r = resposta(QStringLiteral("5609"), QStringLiteral(".+09"));
    // With no answer, the coupon number is six spaces rather than an empty string.
    return r.isEmpty() ? QString(6, u' ') : DigitosECF(numero(pos(r, 5, 8)), 6);
}

QString TRURoECFQuattro::NumECF()
{
    if (CacheNumECF.isEmpty()) {
        const QString r = resposta(QStringLiteral("27"), QStringLiteral(".+C"));
        if (!r.isEmpty())
            CacheNumECF = DigitosECF(numero(pos(r, 4, 6)), 4);
    }
    return CacheNumECF;
}

QString TRURoECFQuattro::NumCCF()
{
    const QString r = resposta(QStringLiteral("271"), QStringLiteral(".+C"));
    return r.isEmpty() ? QString() : DigitosECF(numero(pos(r, 121, 124)), 6);
}

QString TRURoECFQuattro::NumCOOInicial() { return pos(resposta(QStringLiteral("271"), QStringLiteral(".+C")), 14, 17); }

int TRURoECFQuattro::NumUltimoItem()
{
    const QString r = EnviaComando(QStringLiteral("28"));
    return r.startsWith(QStringLiteral(".+0")) ? int(numero(pos(r, 3, 6))) : 0;
}

QDateTime TRURoECFQuattro::DataHora()
{
    const QString r = EnviaComando(QStringLiteral("28"));
    // indexOf gives -1 when there is no '!', so p is 0 and the result is a null date. Otherwise
    // day, month, year, hour and minute follow the '!' in two-character fields.
    const int p = int(r.indexOf(u'!')) + 1;
    if (p <= 0)
        return QDateTime();
    return dataHora(pos(r, p + 1, p + 2), pos(r, p + 3, p + 4), pos(r, p + 5, p + 6), pos(r, p + 7, p + 8),
                    pos(r, p + 9, p + 10));
}

QDateTime TRURoECFQuattro::DataMovimento()
{
    const QString r = resposta(QStringLiteral("271"), QStringLiteral(".+C"));
    if (r.isEmpty())
        return QDateTime(agora().date(), QTime());
    return dataHora(pos(r, 8, 9), pos(r, 10, 11), pos(r, 12, 13), QString(), QString());
}

kv::Decimal TRURoECFQuattro::Subtotal()
{
    const QString r = EnviaComando(QStringLiteral("28"));
    return r.contains(u'!') ? centesimos(pos(r, 19, 30)) : kv::Decimal();
}

kv::Decimal TRURoECFQuattro::TotalPago()
{
    // This applies only while 5608 shows 'S' in characters 5–6. The result is the subtotal minus
    // the amount at characters 100–111, never below zero; 50.00 and 30.00 give 20.00.
    if (!pos(EnviaComando(QStringLiteral("5608")), 5, 6).contains(u'S'))
        return kv::Decimal();
    const QString r = EnviaComando(QStringLiteral("28"));
    if (!r.contains(u'!'))
        return kv::Decimal();
    return std::max(kv::Decimal(), centesimos(pos(r, 19, 30)) - centesimos(pos(r, 100, 111)));
}

kv::Decimal TRURoECFQuattro::valor271(int de, int ate)
{
    const QString r = resposta(QStringLiteral("271"), QStringLiteral(".+C"));
    return r.isEmpty() ? kv::Decimal() : centesimos(pos(r, de, ate));
}

kv::Decimal TRURoECFQuattro::GrandeTotal() { return valor271(20, 36); }
kv::Decimal TRURoECFQuattro::VendaBruta() { return valor271(45, 56); }
kv::Decimal TRURoECFQuattro::TotalDescontos() { return valor271(93, 104); }

kv::Decimal TRURoECFQuattro::TotalCancelamentos()
{
    const QString r = resposta(QStringLiteral("271"), QStringLiteral(".+C"));
    // Adds the two amounts at characters 61–72 and 77–88 of the 271 answer.
    return r.isEmpty() ? kv::Decimal() : centesimos(pos(r, 61, 72)) + centesimos(pos(r, 77, 88));
}

kv::Decimal TRURoECFQuattro::TotalAcrescimos()
{
    const QString r = resposta(QStringLiteral("279"), QStringLiteral(".+C"));
    return r.isEmpty() ? kv::Decimal() : centesimos(pos(r, 76, 87));
}

// ---- Tables ----

QString TRURoECFQuattro::junta(std::initializer_list<Parte> partes, const QString &prefixo, bool encadeia,
                               bool *completo)
{
    // Joins the requested slice of each answer. With encadeia set, the first missing answer stops
    // the join; otherwise that part is skipped. completo is set only when every answer came.
    QString texto;
    bool todos = true;
    for (const Parte &p : partes) {
        const QString r = resposta(QString::fromLatin1(p.cmd), prefixo);
        if (r.isEmpty()) {
            todos = false;
            if (encadeia)
                break;
            continue;
        }
        texto += pos(r, p.de, p.ate);
    }
    if (completo)
        *completo = todos;
    return texto;
}

void TRURoECFQuattro::CarregaAliquotas()
{
    // The slices are 64, 112 and 64 characters, 240 in all, which is 15 records of 16 characters.
    const QString tabela = junta({{"293", 49, 112}, {"294", 8, 119}, {"295", 8, 71}}, QStringLiteral(".+T"), true);
    TRURoECFClass::CarregaAliquotas();
    for (int i = 0; i < 15; ++i) {
        const QString r = tabela.mid(i * 16, 16);
        const QChar letra = em(r, 1);
        // Character 1 of a record is the letter and characters 2–3 the index. Records with a
        // non-positive index, or a letter other than T or S, are skipped. The rate at characters
        // 9–12 is in hundredths, so "1800" becomes 18.00.
        if (numero(pos(r, 2, 3)) <= 0 || (letra != u'T' && letra != u'S'))
            continue;
        auto *a = new TRURoECFAliquota;
        a->Indice = pos(r, 1, 3);
        a->Aliquota = centesimos(pos(r, 9, 12));
        a->SetTipo(letra);
        fpAliquotas->Add(a);
    }
}

void TRURoECFQuattro::LerTotaisAliquota()
{
    TRURoECFAliquotas *lista = GetAliquotas();
    // The slices are 15 + 3 × 115 = 360 characters, 24 records of 15. The n-th rate in the list
    // takes the total at characters 4–15 of the n-th record.
    const QString totais = junta({{"272", 95, 109}, {"273", 8, 122}, {"274", 8, 122}, {"275", 8, 122}},
                                 QStringLiteral(".+C"), false);
    for (int n = 0; n < lista->Count(); ++n)
        lista->Objects(n)->Total = centesimos(pos(totais.mid(n * 15, 15), 4, 15));
}

void TRURoECFQuattro::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao)
{
    CarregaAliquotas();
    bool ok = false;
    int n = posicao.trimmed().toInt(&ok);
    // A missing or out-of-range position takes the first number from 1 to 15 not used by a T or S
    // index; with T01 and S02 taken, that is 3.
    if (!ok || n < 1 || n > 15) {
        n = 1;
        while (n <= 15
               && (AchaICMSIndice(QStringLiteral("T") + DigitosECF(n, 2))
                   || AchaICMSIndice(QStringLiteral("S") + DigitosECF(n, 2))))
            ++n;
        if (n > 15)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas"));
    }
    // Any type other than 's' or 'S' programs a T rate.
    const QChar letra = tipo.toUpper() == u'S' ? QChar(u'S') : QChar(u'T');
    EnviaComando(QStringLiteral("33") + letra + DigitosECF(n, 2) + ValorDigitosECF(aliquota, 100, 4));
    // The new rate is added to the list here, without reading the table again.
    auto *a = new TRURoECFAliquota;
    a->Indice = letra + DigitosECF(n, 2);
    a->Aliquota = aliquota;
    a->SetTipo(letra);
    GetAliquotas()->Add(a);
}

TRURoECFAliquota *TRURoECFQuattro::AchaICMSAliquota(QString &aliquota)
{
    if (aliquota.startsWith(QStringLiteral("TT")) || aliquota.startsWith(QStringLiteral("SS")))
        aliquota = aliquota.mid(1, 5);
    const QChar c = aliquota.isEmpty() ? QChar() : aliquota.at(0);
    if (c == u'F' || c == u'I' || c == u'N') {
        aliquota = QString(c) + QStringLiteral("  ");
        return nullptr;
    }
    if (c == u'S' || c == u'T')
        aliquota = QString(u'T') + c + aliquota.mid(1, 2).rightJustified(2, u'0');
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

kv::Decimal TRURoECFQuattro::TotalIsencao() { return centesimos(pos(resposta(QStringLiteral("272"), QStringLiteral(".+C")), 19, 30)); }
kv::Decimal TRURoECFQuattro::TotalNaoTributado() { return centesimos(pos(resposta(QStringLiteral("272"), QStringLiteral(".+C")), 31, 42)); }
kv::Decimal TRURoECFQuattro::TotalSubstituicaoTributaria()
{
    return centesimos(pos(resposta(QStringLiteral("272"), QStringLiteral(".+C")), 43, 54));
}

void TRURoECFQuattro::CarregaFormasPagamento()
{
    // The slices are 45 and 105 characters, 150 in all, which is ten records of 15.
    const QString tabela = junta({{"295", 72, 116}, {"296", 8, 112}}, QStringLiteral(".+T"), true);
    TRURoECFClass::CarregaFormasPagamento();
    for (int i = 0; i < 10; ++i) {
        QString r = tabela.mid(i * 15, 15);
        // Only trailing spaces are removed; a leading '$' marks a form that allows a linked
        // receipt.
        while (!r.isEmpty() && r.back().isSpace())
            r.chop(1);
        if (r.trimmed().isEmpty())
            continue;
        auto *f = new TRURoECFFormaPagamento;
        // The index comes from the slot, so empty slots do not shift the numbers of later forms.
        f->Indice = DigitosECF(i + 1, 2);
        f->Descricao = r;
        f->PermiteVinculado = r.startsWith(u'$');
        fpFormasPagamento->Add(f);
    }
}

void TRURoECFQuattro::LerTotaisFormaPagamento()
{
    TRURoECFFormasPagamento *lista = GetFormasPagamento();
    const QString totais = junta({{"275", 8, 126}, {"276", 8, 55}}, QStringLiteral(".+C"), false);
    for (int n = 0; n < lista->Count(); ++n)
        lista->Objects(n)->Total = centesimos(pos(totais.mid(n * 16, 16), 5, 16));
}

void TRURoECFQuattro::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &)
{
    // The '$' is part of the text fitted to 15 columns, so it uses one of those columns.
    const QString texto = ColunasECF((permiteVinculado ? QStringLiteral("$") : QString()) + descricao, 15);
    EnviaComando(QStringLiteral("37") + texto);
    TRURoECFFormasPagamento *lista = GetFormasPagamento();
    // The printer appends the form after the last one.
    auto *f = new TRURoECFFormaPagamento;
    f->Indice = DigitosECF(lista->Count() + 1, 2);
    f->Descricao = texto;
    f->PermiteVinculado = permiteVinculado;
    lista->Add(f);
}

void TRURoECFQuattro::CarregaComprovantesNaoFiscais()
{
    bool completo = false;
    // The slices are 120, 120 and 60 characters, 300 in all, which is 20 records of 15.
    const QString tabela =
        junta({{"297", 8, 127}, {"298", 8, 127}, {"299", 8, 67}}, QStringLiteral(".+T"), true, &completo);
    // If any part is missing, the current list is kept as it is and the base loader is not called.
    if (!completo)
        return;
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    for (int i = 0; i < 20; ++i) {
        const QString r = tabela.mid(i * 15, 15).trimmed();
        // Blank slots and all-dash slots are skipped. Indexes start at 11, so slot 0 is "11".
        if (r.isEmpty() || r == QString(15, u'-'))
            continue;
        auto *c = new TRURoECFComprovanteNaoFiscal;
        c->Indice = DigitosECF(i + 11, 2);
        c->Descricao = r;
        fpComprovantesNaoFiscais->Add(c);
    }
}

void TRURoECFQuattro::LerTotaisComprovanteNaoFiscal()
{
    TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
    const QString totais =
        junta({{"276", 56, 119}, {"277", 8, 119}, {"278", 8, 119}, {"279", 8, 67}}, QStringLiteral(".+C"), false);
    for (int n = 0; n < lista->Count(); ++n) {
        // Each 16-character record holds a counter in characters 1–4 and a total in characters
        // 5–16.
        const QString r = totais.mid(n * 16, 16);
        lista->Objects(n)->Contador = int(numero(pos(r, 1, 4)));
        lista->Objects(n)->Total = centesimos(pos(r, 5, 16));
    }
}

void TRURoECFQuattro::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &)
{
    // An empty type defaults to '+'; anything other than one of '&', '+' or '-' is rejected before
    // sending.
    const QString sinal = tipo.trimmed().isEmpty() ? QStringLiteral("+") : tipo.trimmed();
    if (sinal.size() != 1 || !QStringLiteral("&+-").contains(sinal))
        throw ERURoECFErro(QStringLiteral("Os Tipos válidos para Quattro são:\r\n"
                                          "&  Criaçao de um novo Grupo (Titulo)\r\n"
                                          "+  Entrada de Recursos\r\n"
                                          "-  Saida de Recursos"));
    EnviaComando(QStringLiteral("38N") + ColunasECF(sinal + descricao, 15));
    TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
    // The printer appends the kind after the last one; kinds count from 11.
    auto *c = new TRURoECFComprovanteNaoFiscal;
    c->Indice = DigitosECF(lista->Count() + 11, 2);
    c->Descricao = descricao;
    lista->Add(c);
}

QString TRURoECFQuattro::usuario(int de1, int de2, int tamanho)
{
    // Walks the 29A–29E answers, two entries of tamanho characters each, at de1 and de2. It
    // returns the last entry before the first all-dash one, or the last one read, trimmed. Missing
    // answers are skipped.
    QString ultimo;
    for (const char *cmd : {"29A", "29B", "29C", "29D", "29E"}) {
        const QString r = resposta(QString::fromLatin1(cmd), QStringLiteral(".+T"));
        if (r.isEmpty())
            continue;
        for (int de : {de1, de2}) {
            const QString entrada = pos(r, de, de + tamanho - 1);
            if (entrada == QString(tamanho, u'-'))
                return ultimo.trimmed();
            ultimo = entrada;
        }
    }
    return ultimo.trimmed();
}

// CNPJ entries are 22 characters long, at 8 and 61; IE entries are 21 characters long, at 30 and
// 83.
QString TRURoECFQuattro::CNPJ() { return usuario(8, 61, 22); }
QString TRURoECFQuattro::IE() { return usuario(30, 83, 21); }
