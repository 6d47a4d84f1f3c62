/*
 * Drives the CliSiTef client library through a start, continue and finish cycle for every TEF
 * operation. Each operation (ATV, ADM, CRT, CHQ, CNC, PRE) goes through executa:
 * IniciarTransacaoSiTef starts the library function and records the header fields 899 in a cleared
 * response. Then ContinuarTransacaoSiTef keeps calling ContinuaFuncaoSiTefInterativo while it
 * returns Continuar, answering each command through the owner's messages and the OnExibeMenu and
 * OnObtemCampo events. Answers are taken first from m_CamposPreenchidos, which CHQ and CNC fill
 * beforehand, and returned field values are written into the response. CNF and NCN later reach
 * FinalizarTransacaoSiTef, which confirms or undoes at most once per document until the next
 * start.
 */
#include "counter/tef/TRURoTEFDCliSiTef.h"

#include "core/RotinasNumero.h"
#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFCliSiTefAPI.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/TRURoTEFDRespCliSiTef.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/ui/Forms.h"
#include "platform/util/Texto.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

using kv::tef::AoSair;
using kv::tef::CRLF;

namespace {

// The library's result that asks for one more ContinuaFuncaoSiTefInterativo call; any other value
// ends the dialogue, and executa takes 0 as success.
constexpr int Continuar = 10000;

// The value of a "name=value" line, the name compared without case.
int linhaDoNome(const QStringList &linhas, const QString &nome)
{
    // The '=' is part of the prefix, so "PortaPinPad" does not match a line "PortaPinPadX=1". Only
    // the index of the first match is returned, or -1 when none matches: for
    // ["a=1","portapinpad=3"] and "PortaPinPad" the result is 1.
    const QString prefixo = nome + QLatin1Char('=');
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas.at(i).startsWith(prefixo, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString valorDoNome(const QStringList &linhas, const QString &nome)
{
    const int i = linhaDoNome(linhas, nome);
    // Everything after "name=" is returned, so "PortaPinPad=3" gives "3". A missing name and an
    // empty value both give an empty string.
    return i < 0 ? QString() : linhas.at(i).mid(nome.size() + 1);
}

// Repeatable field types are numbered from 1; the others replace.
bool campoRepetivel(int tipo)
{
    // A repeatable type gets the next free sequence from 1 in GravarCampoResposta, while every
    // other type is written at sequence 0 over its old value.
    return tipo == 141 || tipo == 142 || (tipo >= 600 && tipo <= 607) || (tipo >= 611 && tipo <= 624);
}

// The digits of a cheque part, filled with zeros on the left to its width
// or cut to its leftmost digits.
QString pedacoCheque(const QString &parte, int largura)
{
    // For example, ("12-3", 4) keeps "123" and pads it to "0123", and ("12345", 3) is cut to
    // "123".
    const QString digitos = kv::somenteDigitos(parte);
    return digitos.size() >= largura ? digitos.left(largura) : kv::preencherEsquerda(digitos, largura);
}

QString valorBr(const kv::Decimal &v)
{
    // Digit grouping and exactly two decimals: the text form in which values are sent to the
    // library and in which typed amounts are returned to it.
    return v.format(u"#,##0.00");
}

} // namespace

// Only the API wrapper is created here; Inicializar later flags its library as loaded and
// configures it.
TRURoTEFDCliSiTef::TRURoTEFDCliSiTef(TRURoTEFD *AOwner)
    : TRURoTEFDClass(AOwner)
    , m_api(std::make_unique<TRURoTEFCliSiTefAPI>())
{
    Name = QStringLiteral("CliSiTef");
    SetTipo(gpCliSiTef);
    SetResp(std::make_unique<TRURoTEFDRespCliSiTef>());
}

TRURoTEFDCliSiTef::~TRURoTEFDCliSiTef() = default;

QString TRURoTEFDCliSiTef::DocumentoFiscal() const
{
    // Without a set fiscal document, the current time stands in for it, so at 14:05:09 it is
    // "140509". Two calls a second apart therefore differ.
    return m_DocumentoFiscal.isEmpty() ? m_owner->Agora().toString(QStringLiteral("hhmmss")) : m_DocumentoFiscal;
}

QDateTime TRURoTEFDCliSiTef::DataHoraFiscal() const
{
    // Same fallback as the document: the owner's current time when no fiscal date has been set.
    return m_DataHoraFiscal.isValid() ? m_DataHoraFiscal : m_owner->Agora();
}

bool TRURoTEFDCliSiTef::PagamentoControladoPelaAutomacao() const
{
    // All three must hold: a software house is identified, the subtotal command handler is set,
    // and the owner does not pay by itself. This adds the Cielo version parameter and
    // TipoTratamento=4.
    return !m_owner->Identificacao.SoftwareHouse.isEmpty() && static_cast<bool>(m_owner->OnComandaECFSubtotaliza) &&
           !m_owner->AutoEfetuarPagamento();
}

// --- Start and configuration ----------------------------------------------

QString TRURoTEFDCliSiTef::textoParametros()
{
    // ParametrosAdicionais is changed in place, so the port line is replaced rather than
    // duplicated on a later call.
    if (PortaPinPad > 0) {
        const int i = linhaDoNome(ParametrosAdicionais, QStringLiteral("PortaPinPad"));
        if (i >= 0 && !valorDoNome(ParametrosAdicionais, QStringLiteral("PortaPinPad")).isEmpty())
            ParametrosAdicionais[i] = QStringLiteral("PortaPinPad=") + QString::number(PortaPinPad);
        else
            ParametrosAdicionais.append(QStringLiteral("PortaPinPad=") + QString::number(PortaPinPad));
    }
    // Appended only while absent, so repeated starts add it once. The software house is padded or
    // cut to 8 characters before "10": "ABC" gives "ABC     10".
    if (valorDoNome(ParametrosAdicionais, QStringLiteral("VersaoAutomacaoCielo")).isEmpty() &&
        PagamentoControladoPelaAutomacao())
        ParametrosAdicionais.append(QStringLiteral("VersaoAutomacaoCielo=") +
                                    m_owner->Identificacao.SoftwareHouse.leftJustified(8, QLatin1Char(' '), true) +
                                    QStringLiteral("10"));

    QString texto;
    for (const QString &l : ParametrosAdicionais)
        texto += l + CRLF;
    // The lines are joined with CRLF and trimmed, so no CRLF is left at the end; then each CRLF
    // becomes ';'. For example, ["A=1","B=2"] gives "[A=1;B=2]".
    texto = kv::aparar(texto).replace(CRLF, QStringLiteral(";"));
    if (!texto.isEmpty())
        texto = QLatin1Char('[') + texto + QLatin1Char(']');
    // Only when both CNPJs are set; the result then looks like
    // "[A=1];[ParmsClient=1=<establishment>;2=<software house>]".
    if (!CNPJEstabelecimento.isEmpty() && !CNPJSoftwareHouse.isEmpty()) {
        if (!texto.isEmpty())
            texto += QLatin1Char(';');
        texto += QStringLiteral("[ParmsClient=1=") + CNPJEstabelecimento + QStringLiteral(";2=") + CNPJSoftwareHouse +
                 QLatin1Char(']');
    }
    return texto;
}

void TRURoTEFDCliSiTef::Inicializar()
{
    // A second call does nothing. Both events are checked before the library is touched, so a
    // missing handler fails early.
    if (Inicializado())
        return;
    if (!OnExibeMenu)
        throw ERURoTEFDErro(QStringLiteral("Evento \"OnExibeMenu\" não programado"));
    if (!OnObtemCampo)
        throw ERURoTEFDErro(QStringLiteral("Evento \"OnObtemCampo\" não programado"));
    m_api->SetBibliotecaCarregada(true);

    const QString parametros = textoParametros();
    GravaLog(QStringLiteral("*** ConfiguraIntSiTefInterativoEx. EnderecoIP: ") + EnderecoIP +
             QStringLiteral(" CodigoLoja: ") + CodigoLoja + QStringLiteral(" NumeroTerminal: ") + NumeroTerminal +
             QStringLiteral(" Resultado: 0 ParametrosAdicionais: ") + parametros);
    const int retorno = m_api->ConfiguraIntSiTefInterativoEx(EnderecoIP, CodigoLoja, NumeroTerminal, 0, parametros);
    // The translation is empty on success. Any other text throws before MarcaInicializado, so the
    // back-end stays uninitialised.
    const QString erro = TRURoTEFCliSiTefAPI::TraduzirRetornoConfiguracao(retorno);
    if (!erro.isEmpty())
        throw ERURoTEFDErro(erro);

    GravaLog(Name + QStringLiteral(" Inicializado CliSiTEF"));
    // Transactions left pending by an earlier run are settled before the back-end counts as
    // initialised.
    VerificarTransacoesPendentesClass(true);
    MarcaInicializado(true);
}

void TRURoTEFDCliSiTef::DesInicializar()
{
    m_api->SetBibliotecaCarregada(false);
    // The base class finishes the shutdown after the library flag is cleared.
    TRURoTEFDClass::DesInicializar();
}

void TRURoTEFDCliSiTef::AtivarGP()
{
    // This back-end has no local manager to start, so every call fails.
    throw ERURoTEFDErro(QStringLiteral("CliSiTef não pode ser ativado localmente"));
}

void TRURoTEFDCliSiTef::VerificaAtivo()
{
}

void TRURoTEFDCliSiTef::VerificarIniciouRequisicao()
{
    // Set by IniciarTransacaoSiTef and ContinuarTransacaoSiTef, and cleared by
    // FinalizarTransacaoSiTef.
    if (!m_TransacaoIniciada)
        throw ERURoTEFDErro(QStringLiteral("Nenhuma Requisição Iniciada"));
}

// --- The dialogue ----------------------------------------------------------------

int TRURoTEFDCliSiTef::IniciarTransacaoSiTef(int Funcao, const QString &Header, const kv::Decimal &Valor,
                                             const QString &Documento, const QString &Restricoes)
{
    // The library must have been configured by Inicializar.
    if (!m_api->BibliotecaCarregada())
        throw ERURoTEFDErro(QStringLiteral("CliSiTEF não inicializado"));
    // A start refused during a dialogue leaves that dialogue's request alone.
    if (AguardandoResposta())
        throw ERURoTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    // The document chosen here is stored in the request so that a cancel at the end of the
    // dialogue finalises with the same document.
    const QString documento = Documento.isEmpty() ? DocumentoFiscal() : Documento;
    Req()->SetDocumentoVinculado(documento);
    Req()->SetValorTotal(Valor);

    QString restricoes = Restricoes;
    const QString tratamento = QStringLiteral("{TipoTratamento=4}");
    // The empty-header check is needed because an empty string is contained in "CRT,CHQ". The test
    // is a substring check, so "CRT" and "CHQ" both match.
    if (!restricoes.contains(tratamento) && !Header.isEmpty() && QStringLiteral("CRT,CHQ").contains(Header) &&
        PagamentoControladoPelaAutomacao())
        restricoes += tratamento;

    // Set before the library call so that VerificarIniciouRequisicao accepts a request even when
    // the start fails.
    m_TransacaoIniciada = true;
    const QDateTime dataHora = DataHoraFiscal();
    const QString data = dataHora.toString(QStringLiteral("yyyyMMdd"));
    const QString hora = dataHora.toString(QStringLiteral("hhmmss"));
    const QString valor = valorBr(Valor);
    // Clearing the list lets a new transaction be finalised for a document that was finalised
    // before.
    m_DocumentosFinalizados.clear();

    GravaLog(QStringLiteral("*** IniciaFuncaoSiTefInterativo. Modalidade: ") + QString::number(Funcao) +
             QStringLiteral(" Valor: ") + valor + QStringLiteral(" Documento: ") + documento +
             QStringLiteral(" Data: ") + data + QStringLiteral(" Hora: ") + hora + QStringLiteral(" Operador: ") +
             Operador + QStringLiteral(" Restricoes: ") + restricoes);
    const int retorno =
        m_api->IniciaFuncaoSiTefInterativo(Funcao, valor, documento, data, hora, Operador, restricoes);

    // The response is cleared only after the start call. Field 899 then holds the header (100),
    // the sequence (101), the document (102) and the value in cents (103), so 12.34 becomes
    // "1234".
    Resp()->Clear();
    ++IDSeq;
    Resp()->Conteudo.GravaInformacao(899, 100, Header);
    Resp()->Conteudo.GravaInformacao(899, 101, QString::number(IDSeq));
    Resp()->Conteudo.GravaInformacao(899, 102, documento);
    Resp()->Conteudo.GravaInformacao(899, 103, QString::number(kv::tef::EmCentavos(Valor)));
    Resp()->TipoGP = gpCliSiTef;
    return retorno;
}

bool TRURoTEFDCliSiTef::interrompe(const QString &tag)
{
    // Without a handler (all enabled back-ends initialised at once) nothing
    // can ask for the interruption.
    bool interromper = false;
    // The handler may set interromper; the tag tells it which command asked.
    if (m_owner->OnAguardaResp)
        m_owner->OnAguardaResp(tag, 0, interromper);
    return interromper;
}

int TRURoTEFDCliSiTef::ContinuarTransacaoSiTef()
{
    int ProximoComando = 0;
    int TipoCampo = 0;
    qint16 TamanhoMinimo = 0;
    qint16 TamanhoMaximo = 0;
    // The extra byte holds the terminating zero after a full TamanhoBuffer of text.
    std::vector<char> buffer(TamanhoBuffer + 1, '\0');
    int Continua = 0;
    QString Resposta;
    QString Titulo;
    bool Interromper = false;
    bool InterrupcaoPermitida = false;
    bool CancelarAoFim = false;

    // These flags describe only the current dialogue and are read later by FinalizarTransacaoSiTef
    // and by the backup cleanup.
    m_TransacaoIniciada = true;
    m_ConfirmarSempre = false;
    m_DispensaFinalizacao = false;
    m_ArqBackupSiTef.clear();
    SetAguardandoResposta(true);
    m_owner->BloquearMouseTeclado(true);
    // An event handler that raises ends the dialogue here: the keyboard is
    // given back and the next operation may start; the caller gets the
    // handler's exception.
    bool encerrado = false;
    // Runs on any exit, including an exception from a handler. The normal path sets encerrado and
    // releases the keyboard itself.
    AoSair libera([&] {
        if (encerrado)
            return;
        m_owner->BloquearMouseTeclado(false);
        SetAguardandoResposta(false);
    });

    // The keyboard is unlocked only while the handler asks. Only plain text answers (tcString) are
    // recorded in the response under the field type.
    const auto campo = [&](TRURoTEFDCliSiTefOperacaoCampo operacao, const QString &titulo, bool &Digitado,
                           bool &VoltarMenu) {
        m_owner->BloquearMouseTeclado(false);
        OnObtemCampo(titulo, TamanhoMinimo, TamanhoMaximo, TipoCampo, operacao, Resposta, Digitado, VoltarMenu);
        if (operacao == tcString)
            GravarCampoResposta(TipoCampo, Resposta);
        m_owner->BloquearMouseTeclado(true);
    };

    int retorno = 0;
    do {
        GravaLog(QStringLiteral("ContinuaFuncaoSiTefInterativo, Chamando: Continua = ") + QString::number(Continua) +
                 QStringLiteral(" Buffer = ") + Resposta);
        // Continua is 0 to go on, 1 to go back to the menu and -1 to cancel. It is reset right
        // after the call so that each choice is sent once.
        retorno = m_api->ContinuaFuncaoSiTefInterativo(ProximoComando, TipoCampo, TamanhoMinimo, TamanhoMaximo,
                                                       buffer.data(), TamanhoBuffer + 1, Continua);
        Continua = 0;
        // Guarantees a terminated string even if the library filled the whole buffer.
        buffer[TamanhoBuffer] = '\0';
        const QString texto = kv::apararDireita(kv::cp1252ParaTexto(QByteArray(buffer.data())));
        Resposta.clear();
        bool VoltarMenu = false;
        bool Digitado = true;
        GravaLog(QStringLiteral("ContinuaFuncaoSiTefInterativo, Retornos: STS = ") + QString::number(retorno) +
                 QStringLiteral(" ProximoComando = ") + QString::number(ProximoComando) +
                 QStringLiteral(" TipoCampo = ") + QString::number(TipoCampo) + QStringLiteral(" Buffer = ") + texto +
                 QStringLiteral(" Tam.Min = ") + QString::number(TamanhoMinimo) + QStringLiteral(" Tam.Max = ") +
                 QString::number(TamanhoMaximo));

        if (retorno == Continuar) {
            // A pre-filled answer for this field type is offered first; after CNC, field 516 is
            // answered with the NSU. A handler called by campo still sees it and may change it.
            if (TipoCampo > 0)
                Resposta = valorDoNome(m_CamposPreenchidos, QString::number(TipoCampo));
            // '@' and "/n" in library texts become line breaks for display.
            const QString mensagem =
                QString(texto).replace(QLatin1Char('@'), CRLF).replace(QStringLiteral("/n"), CRLF);
            switch (ProximoComando) {
            case 0: {
                // Command 0 hands over a result field; its text is stored under the field type,
                // with repeatable types added at the next sequence.
                GravarCampoResposta(TipoCampo, texto);
                switch (TipoCampo) {
                case 1:
                case 133:
                case 952: {
                    // Approved: a crash from here on is settled at the next
                    // start from this copy.
                    QString arquivo;
                    // CopiarResposta deletes the previous backup before making this copy.
                    CopiarResposta(arquivo);
                    m_ArqBackupSiTef = arquivo;
                    break;
                }
                case 15:
                case 25:
                case 29: GravarCampoResposta(TipoCampo, QStringLiteral("True")); break;
                case 56:
                case 57:
                // Once one of these fields arrives, FinalizarTransacaoSiTef returns without
                // calling the library.
                case 58: m_DispensaFinalizacao = true; break;
                case 107: InterrupcaoPermitida = true; break;
                // Makes finalisation confirm even when asked to undo, and shows the reprint
                // message with the NSU instead.
                case 110: m_ConfirmarSempre = true; break;
                default: break;
                }
                break;
            }
            case 1: m_owner->DoExibeMsg(opmExibirMsgOperador, mensagem, TipoCampo == 5005); break;
            case 2: m_owner->DoExibeMsg(opmExibirMsgCliente, mensagem, TipoCampo == 5005); break;
            case 3:
                m_owner->DoExibeMsg(opmExibirMsgOperador, mensagem, TipoCampo == 5005);
                m_owner->DoExibeMsg(opmExibirMsgCliente, mensagem, TipoCampo == 5005);
                // An interruption is offered during a message only after field 107 allowed it. If
                // the handler asks, -1 is sent and the transaction is undone at the end.
                if (InterrupcaoPermitida) {
                    Interromper = interrompe(QStringLiteral("52"));
                    if (Interromper)
                        CancelarAoFim = true;
                }
                break;
            case 4: Titulo = texto; break;
            case 11: m_owner->DoExibeMsg(opmRemoverMsgOperador, QString()); break;
            case 12: m_owner->DoExibeMsg(opmRemoverMsgCliente, QString()); break;
            case 13:
                m_owner->DoExibeMsg(opmRemoverMsgOperador, QString());
                m_owner->DoExibeMsg(opmRemoverMsgCliente, QString());
                break;
            case 14: Titulo.clear(); break;
            case 20: {
                const QString pergunta = texto.isEmpty() ? QStringLiteral("CONFIRMA ?") : texto;
                // The library expects "0" for yes and "1" for no.
                Resposta = m_owner->DoExibeMsg(opmYesNo, pergunta) == mrYes ? QStringLiteral("0") : QStringLiteral("1");
                // Declining on field 5013 withdraws a pending interruption, so Continua is not set
                // to -1 for it.
                if (TipoCampo == 5013 && Resposta == QLatin1String("1"))
                    Interromper = false;
                break;
            }
            case 21: {
                // The options look like "1:Credit;2:Debit". Choosing item 1 sends back "2", the
                // code before ':'; an index out of range counts as not typed and cancels.
                const QStringList opcoes = texto.split(QLatin1Char(';'), Qt::SkipEmptyParts);
                int item = -1;
                m_owner->BloquearMouseTeclado(false);
                OnExibeMenu(Titulo, opcoes, item, VoltarMenu);
                m_owner->BloquearMouseTeclado(true);
                if (!VoltarMenu) {
                    if (item < 0 || item >= opcoes.size())
                        Digitado = false;
                    else
                        Resposta = opcoes.at(item).section(QLatin1Char(':'), 0, 0);
                }
                break;
            }
            case 22:
                m_owner->DoExibeMsg(opmOK, texto.isEmpty() ? QStringLiteral("PRESSIONE <ENTER>") : texto);
                break;
            case 23: Interromper = interrompe(QStringLiteral("23")); break;
            case 30: campo(tcString, texto, Digitado, VoltarMenu); break;
            case 31: campo(tcCMC7, texto, Digitado, VoltarMenu); break;
            case 34: {
                // An amount is read as the cashier typed it; a text that is
                // none is refused and the field asked again.
                kv::Decimal numero;
                // The loop leaves on cancel, on back, on an empty answer or on a successful parse;
                // any other text shows the error and asks again.
                for (;;) {
                    campo(tcDouble, texto, Digitado, VoltarMenu);
                    if (!Digitado || VoltarMenu || kv::aparar(Resposta).isEmpty() ||
                        kv::LeNumeroDigitado(kv::aparar(Resposta), &numero))
                        break;
                    m_owner->DoExibeMsg(opmOK, ValorInvalidoCampo(texto));
                    Resposta.clear();
                }
                // The parsed number is sent back in the same grouped two-decimal form as the
                // transaction value.
                Resposta = valorBr(numero);
                break;
            }
            case 35: campo(tcBarCode, texto, Digitado, VoltarMenu); break;
            case 41: campo(tcStringMask, texto, Digitado, VoltarMenu); break;
            case 50: m_owner->DoExibeQRCode(mensagem); break;
            case 51: m_owner->DoExibeQRCode(QString()); break;
            case 52:
                Interromper = interrompe(QStringLiteral("52"));
                if (Interromper)
                    CancelarAoFim = true;
                break;
            default:
                // Commands this program does not know are the library's
                // business: nothing to do.
                break;
            }
        } else {
            GravaLog(QStringLiteral("*** ContinuaFuncaoSiTefInterativo, Finalizando: STS = ") +
                     QString::number(retorno));
        }

        // Going back to the menu wins over a cancel. Without either, Continua stays 0.
        if (VoltarMenu)
            Continua = 1;
        else if (!Digitado || Interromper)
            Continua = -1;
        // On back or cancel, stale messages are cleared from both displays.
        if ((VoltarMenu && retorno == Continuar) || !Digitado) {
            m_owner->DoExibeMsg(opmRemoverMsgOperador, QString());
            m_owner->DoExibeMsg(opmRemoverMsgCliente, QString());
        }
        // The answer goes out in cp1252, one byte per character, and is cut to TamanhoBuffer bytes
        // so the zero still fits in the buffer.
        QByteArray bytes = kv::textoParaCp1252(Resposta);
        if (bytes.size() > TamanhoBuffer) {
            GravaLog(QStringLiteral("ContinuaFuncaoSiTefInterativo, Resposta de %1 caracteres cortada em %2")
                         .arg(bytes.size())
                         .arg(TamanhoBuffer));
            bytes.truncate(TamanhoBuffer);
        }
        std::memcpy(buffer.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
        buffer[static_cast<size_t>(bytes.size())] = '\0';
    } while (retorno == Continuar);

    // The crash backup is only needed while the dialogue runs, so it is deleted at its end whether
    // the transaction was approved or not.
    if (!m_ArqBackupSiTef.isEmpty() && QFileInfo::exists(m_ArqBackupSiTef))
        QFile::remove(m_ArqBackupSiTef);
    // A requested interruption undoes the transaction right away with confirmation off.
    if (CancelarAoFim)
        // The document the function was started with: the response is not
        // decoded yet.
        FinalizarTransacaoSiTef(false, Req()->DocumentoVinculado());
    // This disarms the libera guard and releases the keyboard. AguardandoResposta stays true until
    // return, also while ConteudoToProperty decodes the response.
    encerrado = true;
    m_owner->BloquearMouseTeclado(false);
    AoSair fim([this] { SetAguardandoResposta(false); });
    if (LogDebug)
        GravaLog(Resp()->Conteudo.StringList().join(CRLF));
    // Kept as the last result of the dialogue.
    m_UltimoRetorno = retorno;
    Resp()->ConteudoToProperty();
    return retorno;
}

void TRURoTEFDCliSiTef::GravarCampoResposta(int TipoCampo, const QString &Valor)
{
    // For a repeatable type, the first empty sequence from 1 is used: with 141/1 and 141/2 filled,
    // the value goes to 141/3.
    int sequencia = 0;
    if (campoRepetivel(TipoCampo)) {
        sequencia = 1;
        while (!kv::aparar(Resp()->Conteudo.LeInformacao(TipoCampo, sequencia)->AsRaw()).isEmpty())
            ++sequencia;
    }
    TRURoInformacao info;
    // Stored as raw cp1252 bytes, the same encoding the library uses in its buffer.
    info.SetAsBinario(kv::textoParaCp1252(Valor));
    Resp()->Conteudo.GravaInformacao(TipoCampo, sequencia, info);
}

void TRURoTEFDCliSiTef::FinalizarTransacaoSiTef(bool Confirma, const QString &DocumentoVinculado,
                                                const QString &ParamAdic)
{
    // Pre-filled answers and the started flag are reset even when finalisation is skipped below.
    m_CamposPreenchidos.clear();
    m_TransacaoIniciada = false;
    // Whole entries: document 12 is not taken for 123.
    if (m_DispensaFinalizacao ||
        (QLatin1Char('|') + m_DocumentosFinalizados).contains(QLatin1Char('|') + DocumentoVinculado + QLatin1Char('|')))
        return;
    m_DocumentosFinalizados += DocumentoVinculado + QLatin1Char('|');

    QDateTime dataHora;
    // A set fiscal date is used once and then cleared.
    if (m_DataHoraFiscal.isValid()) {
        dataHora = m_DataHoraFiscal;
        m_DataHoraFiscal = QDateTime();
    } else {
        const QDateTime comprovante = Resp()->DataHoraTransacaoComprovante;
        const QDateTime agora = m_owner->Agora();
        // Otherwise the receipt's date is used if it falls after midnight three days ago; on the
        // 10th the cutoff is the 7th at 00:00. Anything else uses the current time.
        dataHora = comprovante.isValid() && comprovante > QDateTime(agora.date().addDays(-3), QTime(0, 0))
                       ? comprovante
                       : agora;
    }
    const QString data = dataHora.toString(QStringLiteral("yyyyMMdd"));
    const QString hora = dataHora.toString(QStringLiteral("hhmmss"));
    // ConfirmarSempre turns an undo into a confirmation sent to the library.
    const bool confirma = Confirma || m_ConfirmarSempre;
    GravaLog(QStringLiteral("*** FinalizaTransacaoSiTefInterativo. Confirma: ") +
             (confirma ? QStringLiteral("SIM") : QStringLiteral("NAO")) + QStringLiteral(" Documento: ") +
             DocumentoVinculado + QStringLiteral(" Data: ") + data + QStringLiteral(" Hora: ") + hora);
    m_api->FinalizaFuncaoSiTefInterativo(confirma ? 1 : 0, DocumentoVinculado, data, hora, ParamAdic);

    // A real confirmation shows no message. The cases below only ever follow an undo request.
    if (Confirma)
        return;
    if (m_ConfirmarSempre) {
        m_owner->DoExibeMsg(opmOK, QStringLiteral("Transação T.E.F. realizada com sucesso.\r\nPara reimpressão, favor "
                                                  "solicitar o último cupom.\r\n%1\r\nNo caso da Cielo, utilize "
                                                  "apenas os 6 últimos dígitos")
                                       .arg(Resp()->NSU));
        return;
    }
    QChar estado = QLatin1Char('O');
    try {
        estado = m_owner->EstadoECF();
    } catch (const std::exception &) {
        // An unanswered printer counts as a coupon still open.
    }
    // Any printer state other than 'O' also asks the operator to keep the coupon.
    m_owner->DoExibeMsg(opmOK, estado == QLatin1Char('O')
                                   ? QStringLiteral("Transação T.E.F. não efetuada.")
                                   : QStringLiteral("Transação T.E.F. não efetuada.\r\nFavor reter o Cupom"));
}

void TRURoTEFDCliSiTef::ExibirErroSiTef(int Codigo)
{
    const QString texto = TRURoTEFCliSiTefAPI::TraduzirRetornoTransacao(Codigo);
    // Nothing is shown when error display is off or the code has no translation.
    if (ExibirErroRetorno && !texto.isEmpty())
        m_owner->DoExibeMsg(opmOK, texto);
}

// --- Operations -------------------------------------------------------------------

bool TRURoTEFDCliSiTef::executa(int Funcao, const QString &Header, const kv::Decimal &Valor,
                                const QString &Documento, const QString &Restricoes,
                                const std::function<bool()> &sucesso)
{
    // A start that asks to continue runs the dialogue. A final 0 goes to sucesso; any other result
    // shows its error and returns false.
    int retorno = IniciarTransacaoSiTef(Funcao, Header, Valor, Documento, Restricoes);
    if (retorno == Continuar)
        retorno = ContinuarTransacaoSiTef();
    if (retorno != 0) {
        ExibirErroSiTef(retorno);
        return false;
    }
    return sucesso();
}

void TRURoTEFDCliSiTef::ATV()
{
    m_CamposPreenchidos.clear();
    // The result is not returned; the call only runs the dialogue and processes the response.
    executa(OperacaoATV, QStringLiteral("ATV"), {}, {}, {}, [this] { return processa(); });
}

bool TRURoTEFDCliSiTef::ADM()
{
    m_CamposPreenchidos.clear();
    return executa(OperacaoADM, QStringLiteral("ADM"), {}, {}, Restricoes, [this] { return processa(); });
}

bool TRURoTEFDCliSiTef::CRT(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                            const QString &DocumentoVinculado, int Moeda)
{
    (void)Moeda;
    // Rounded to cents first, so the value checked, sent and registered is the same.
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    m_CamposPreenchidos.clear();
    // A zero value skips the payment check.
    if (!Valor.isZero())
        VerificarTransacaoPagamento(Valor);
    // "[10]" is the default restriction only while no restrictions are configured.
    return executa(OperacaoCRT, QStringLiteral("CRT"), Valor, DocumentoVinculado,
                   Restricoes.isEmpty() ? QStringLiteral("[10]") : Restricoes,
                   [&] { return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor); });
}

bool TRURoTEFDCliSiTef::CHQ(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                            const QString &DocumentoVinculado, const QString &CMC7, QChar TipoPessoa,
                            const QString &DocumentoPessoa, const QDate &DataCheque, const QString &Banco,
                            const QString &Agencia, const QString &AgenciaDC, const QString &Conta,
                            const QString &ContaDC, const QString &Cheque, const QString &ChequeDC,
                            const QString &Compensacao)
{
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    m_CamposPreenchidos.clear();
    // The check runs only with a linked document and a nonzero value.
    if (!DocumentoVinculado.isEmpty() && !Valor.isZero())
        VerificarTransacaoPagamento(Valor);
    // The library codes the person the other way round from its result
    // field: 1 for a company.
    m_CamposPreenchidos.append(QStringLiteral("501=") +
                               (TipoPessoa == QLatin1Char('J') ? QStringLiteral("1") : QStringLiteral("0")));
    const QString documento = kv::somenteDigitos(kv::aparar(DocumentoPessoa));
    if (!documento.isEmpty())
        m_CamposPreenchidos.append(QStringLiteral("502=") + documento);
    if (DataCheque.isValid())
        m_CamposPreenchidos.append(QStringLiteral("506=") + DataCheque.toString(QStringLiteral("ddMMyyyy")));
    // Either "1:" plus the CMC7, or "0:" plus 29 digits in widths 3, 3, 4, 1, 10, 1, 6 and 1; a
    // bank "1" becomes "001".
    if (!CMC7.isEmpty())
        m_CamposPreenchidos.append(QStringLiteral("517=1:") + CMC7);
    else
        m_CamposPreenchidos.append(QStringLiteral("517=0:") + pedacoCheque(Compensacao, 3) + pedacoCheque(Banco, 3) +
                                   pedacoCheque(Agencia, 4) + pedacoCheque(AgenciaDC, 1) + pedacoCheque(Conta, 10) +
                                   pedacoCheque(ContaDC, 1) + pedacoCheque(Cheque, 6) + pedacoCheque(ChequeDC, 1));
    return executa(OperacaoCHQ, QStringLiteral("CHQ"), Valor, DocumentoVinculado,
                   Restricoes.isEmpty() ? QStringLiteral("[15;25]") : Restricoes,
                   [&] { return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor); });
}

bool TRURoTEFDCliSiTef::CNC(const QString &Rede, const QString &NSU, const QDateTime &DataHoraTransacao,
                            const kv::Decimal &Valor, const QString &CodigoAutorizacaoTransacao)
{
    (void)Rede;
    (void)CodigoAutorizacaoTransacao;
    // The arguments may be the response's own fields, which the start clears.
    const QString nsu = NSU;
    const QDateTime dataHora = DataHoraTransacao;
    const kv::Decimal valor = Valor;
    m_CamposPreenchidos.clear();
    // Fields 146 and 147 get the amount without grouping, 515 the date as ddMMyyyy and 516 the
    // NSU. The empty document makes the start use DocumentoFiscal.
    m_CamposPreenchidos.append(QStringLiteral("146=") + valor.format(u"0.00"));
    m_CamposPreenchidos.append(QStringLiteral("147=") + valor.format(u"0.00"));
    m_CamposPreenchidos.append(QStringLiteral("515=") + dataHora.toString(QStringLiteral("ddMMyyyy")));
    m_CamposPreenchidos.append(QStringLiteral("516=") + nsu);
    return executa(OperacaoCNC, QStringLiteral("CNC"), valor, {},
                   Restricoes.isEmpty() ? QStringLiteral("[10]") : Restricoes, [this] { return processa(); });
}

bool TRURoTEFDCliSiTef::CNC()
{
    // Cancels the transaction held in the current response with its own fields, which the copies
    // in the CNC above protect.
    return CNC(Resp()->Rede, Resp()->NSU, Resp()->DataHoraTransacaoComprovante, Resp()->ValorTotal,
               Resp()->CodigoAutorizacaoTransacao);
}

bool TRURoTEFDCliSiTef::PRE(const kv::Decimal &ValorInformado, const QString &DocumentoVinculado, int Moeda)
{
    (void)DocumentoVinculado;
    (void)Moeda;
    m_CamposPreenchidos.clear();
    // The value is rounded to cents; the document and currency arguments are not used.
    return executa(OperacaoPRE, QStringLiteral("PRE"), kv::tef::ArredondaCentavos(ValorInformado), {}, Restricoes,
                   [this] { return processa(); });
}

void TRURoTEFDCliSiTef::CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao,
                            const QString &DocumentoVinculado)
{
    (void)Rede;
    (void)NSU;
    // Finalizacao travels as the additional parameters of the library's finish call.
    FinalizarTransacaoSiTef(true, DocumentoVinculado, Finalizacao);
}

void TRURoTEFDCliSiTef::NCN(const QString &Rede, const QString &NSU, const QString &Finalizacao,
                            const kv::Decimal &Valor, const QString &DocumentoVinculado)
{
    (void)Rede;
    (void)NSU;
    (void)Valor;
    // The same finish as CNF, with confirmation off; ConfirmarSempre may still turn it into a
    // confirmation.
    FinalizarTransacaoSiTef(false, DocumentoVinculado, Finalizacao);
}

bool TRURoTEFDCliSiTef::CDP(const QString &EntidadeCliente, QString &Resposta)
{
    // "F" gives 1, "J" gives 2 and anything else gives 3.
    const int tipo = EntidadeCliente == QLatin1String("F") ? 1 : EntidadeCliente == QLatin1String("J") ? 2 : 3;
    Resposta = m_api->ObterDadoPinPad(tipo, QString(), QString());
    // An empty reading counts as failure.
    return !Resposta.isEmpty();
}

void TRURoTEFDCliSiTef::ExibirMensagemPinPad(const QString &Mensagem)
{
    // 0 means the message was written. A failure with a translation throws, and one without a
    // translation is ignored.
    const int retorno = m_api->EscreveMensagemPermanentePinPad(Mensagem);
    if (retorno == 0)
        return;
    const QString texto = TRURoTEFCliSiTefAPI::TraduzirRetornoTransacao(retorno);
    if (!texto.isEmpty())
        throw ERURoTEFDErro(texto);
}

// --- After the dialogue ---------------------------------------------------------------

void TRURoTEFDCliSiTef::CopiarResposta(QString &ArqBackup)
{
    // A previous backup that cannot be deleted aborts the copy with ERURoTEFArquivo before the
    // base class writes a new one.
    if (!m_ArqBackupSiTef.isEmpty()) {
        QFile::remove(m_ArqBackupSiTef);
        if (QFileInfo::exists(m_ArqBackupSiTef))
            throw ERURoTEFArquivo(
                QStringLiteral("Não foi possivel apagar o arquivo \"%1\" de backup!").arg(m_ArqBackupSiTef));
        m_ArqBackupSiTef.clear();
    }
    TRURoTEFDClass::CopiarResposta(ArqBackup);
}

bool TRURoTEFDCliSiTef::ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor)
{
    // Neither the keyboard is locked around the printer's payment nor is a
    // cheque numbered apart.
    return RegistrarPagamento(std::make_unique<TRURoTEFDRespCliSiTef>(), IndiceFPG_ECF, Valor, OpcoesPagamento());
}

bool TRURoTEFDCliSiTef::processa()
{
    // Always succeeds once the dialogue did; errors surface as exceptions.
    ProcessarResposta();
    return true;
}

void TRURoTEFDCliSiTef::ProcessarResposta()
{
    GravaLog(Name + QStringLiteral(" ProcessarResposta: ") + Req()->Header());
    m_owner->SetEstadoResp(respProcessando);
    // A response without receipt lines is neither printed nor handed to the pending list.
    if (Resp()->QtdLinhasComprovante <= 0)
        return;
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    // The pending list is emptied on every exit, even if printing or the handler throws.
    AoSair limpa([pendentes] { pendentes->Clear(); });
    auto copia = std::make_unique<TRURoTEFDRespCliSiTef>();
    copia->Assign(*Resp());
    // A copy is queued so that printing and the after-confirmation handler work on this response
    // alone.
    pendentes->Add(std::move(copia));
    ImprimirRelatorio();
    if (m_owner->OnDepoisConfirmarTransacoes)
        m_owner->OnDepoisConfirmarTransacoes(pendentes);
}
