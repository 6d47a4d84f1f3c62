/*
 * Connects the TEF back-end to a dynamic library by resolving a fixed table of exported routine
 * names and calling them with writable, NUL-ended byte buffers. Inicializar loads, starts and
 * identifies the library. CRT, CHQ and ADM go through IniciarTransacaoDTEF, which picks a
 * modality, calls the matching routine and then either prints the library's receipt file or builds
 * a response from that receipt and the last-transaction log records (MontarRespostaDTEF). CNF, CNC
 * and NCN settle the transaction through FinalizarTransacaoDTEF or FinalizaTransacao.
 * m_NumeroControle is set per transaction and names the receipt file and the confirmation
 * argument.
 */
#include "counter/tef/TRURoTEFDCliDTEF.h"

#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "platform/ui/Forms.h"
#include "platform/util/BibliotecaDinamica.h"
#include "platform/util/Texto.h"

#include <QFileInfo>

#include <cstring>
#include <vector>

using kv::tef::AoSair;
using kv::tef::CRLF;
using kv::tef::mensagemDe;

namespace {

// Characters a to b (1-based) of a record; beyond its end reads as empty.
QString posicao(const QString &registro, int a, int b)
{
    // mid starts at a-1 and takes b-a+1 characters, so posicao(r, 11, 13) returns the three
    // characters at 0-based indices 10 to 12, or fewer on a short record.
    return registro.mid(a - 1, b - a + 1);
}

// Maps the three-letter product text at positions 11–13 of the plain log record to a two-digit
// code and a description; any text not listed falls back to "99" / "Outros Cartões" in
// MontarRespostaDTEF.
struct ProdutoDTEF
{
    const char *texto;
    const char *codigo;
    const char *descricao;
};

const ProdutoDTEF Produtos[] = {
    {"CHQ", "00", "Cheque"},          {"CDB", "01", "Cartão de Débito"},    {"CCR", "02", "Cartão de Crédito"},
    {"CCV", "03", "Cartão tipo Voucher"}, {"CEL", "04", "Recarga Celular"}, {"QRC", "05", "QR Code"},
    {"CCD", "06", "Crediário"},       {"CPR", "07", "Private Label"},
};

// The shortest decimal text of the number in the positions; the platform's
// conversion error when they hold none.
QString numeroCurto(const QString &texto)
{
    return kv::Decimal::fromString(texto.trimmed()).toString();
}

// A receipt in one line, every byte below 32 or above 127 escaped.
QString viaEscapada(const QStringList &linhas)
{
    QString texto;
    for (const QString &l : linhas)
        texto += l + CRLF;
    // Every line, the last included, ends with CRLF before conversion to CP1252; storing the bytes
    // as binary and reading the raw form gives the escaped single-line text.
    TRURoInformacao i;
    i.SetAsBinario(kv::textoParaCp1252(texto));
    return i.AsRaw();
}

} // namespace

// indiceRotina returns a position in this array and carrega resolves each name into the same slot
// of m_rotinas, so the order here is the index used for every call.
const std::array<const char *, TRURoTEFDCliDTEF::NumRotinas> TRURoTEFDCliDTEF::NomesRotinas = {
    "IdentificacaoAutomacaoComercial",
    "TransacaoResgatePremio",
    "TransacaoRecargaCelular",
    "TransacaoCheque",
    "TransacaoCartaoCredito",
    "ConfirmaCartaoCredito",
    "TransacaoCartaoDebito",
    "ConfirmaCartaoDebito",
    "TransacaoCartaoVoucher",
    "TransacaoQRCode",
    "ConfirmaCartaoVoucher",
    "TransacaoCartaoFrota",
    "ConfirmaCartaoFrota",
    "TransacaoCancelamentoPagamento",
    "TransacaoPreAutorizacaoCartaoCredito",
    "TransacaoConsultaParcelas",
    "TransacaoResumoVendas",
    "TransacaoReimpressaoCupom",
    "ConfirmaCartao",
    "FinalizaTransacao",
    "ObtemLogUltimaTransacao",
    "InicializaDPOS",
    "FinalizaDPOS",
    "TransacaoEspecial",
    "TransacaoCancelamentoPagamentoCompleta",
};

// --- Response ------------------------------------------------------------------

void TRURoTEFDRespCliDTEF::ProcessarLinhaAdicional(TRURoTEFLinha *Linha)
{
    TRURoInformacao *info = Linha->Informacao();
    switch (Linha->Identificacao()) {
    case 123:
    case 124: break;
    case 125: NumeroRecargaCelular = info->AsString(); break;
    case 126: {
        kv::Decimal v;
        // A value that does not parse leaves a default decimal instead of failing the whole
        // decode.
        ValorRecargaCelular = kv::Decimal::tryParse(info->AsString().trimmed(), &v) ? v : kv::Decimal();
        break;
    }
    case 127: CodigoOperadoraCelular = info->AsString(); break;
    case 128: NomeOperadoraCelular = info->AsString(); break;
    case 132: CodigoBandeiraPadrao = info->AsString(); break;
    case 135:
        Desconto = info->AsValor();
        ValorTotal = ValorTotal - Desconto;
        break;
    // Read raw, not as string, unlike the neighbouring fields.
    case 140: NFCeSAT.CNPJCredenciadora = info->AsRaw(); break;
    case 158: CodigoRedeAutorizada = info->AsString(); break;
    case 505: QtdParcelas = info->AsInteger(); break;
    case 506: DataPreDatado = info->AsData(); break;
    case 899:
        // The 899/130 marker written at the end of IniciarTransacaoDTEF is kept away from the base
        // handler; every other 899 line reaches it.
        if (Linha->Sequencia() == 130)
            break;
        TRURoTEFDResp::ProcessarLinhaAdicional(Linha);
        break;
    default: TRURoTEFDResp::ProcessarLinhaAdicional(Linha); break;
    }
}

void TRURoTEFDRespCliDTEF::ConteudoToProperty()
{
    DecodificaCamposSimples();
    // The two copies stand apart here: the second is only line 122.
    ImagemComprovante2aVia.clear();
    if (Conteudo.AchaLinha(122) >= 0)
        ImagemComprovante2aVia = kv::tef::linhasDe(Conteudo.LeInformacao(122)->AsString());
}

// --- Back-end ------------------------------------------------------------------

TRURoTEFDCliDTEF::TRURoTEFDCliDTEF(TRURoTEFD *AOwner)
    : TRURoTEFDClass(AOwner)
{
    SetTipo(gpCliDTEF);
    Name = QStringLiteral("CliDTEF");
    SetArqReq(QString());
    SetArqResp(QString());
    SetArqSTS(QString());
    SetArqTemp(QString());
    SetGPExeName(QString());
    // The response object owned by the base carries the same gpCliDTEF type as this back-end.
    auto resp = std::make_unique<TRURoTEFDRespCliDTEF>();
    resp->TipoGP = gpCliDTEF;
    SetResp(std::move(resp));
}

TRURoTEFDCliDTEF::~TRURoTEFDCliDTEF() = default;

void TRURoTEFDCliDTEF::carrega()
{
    // Called again at each transaction start and finish, not only in Inicializar.
    ResolverRotinas(m_biblioteca, PastaBiblioteca, ArquivoBiblioteca, NomesRotinas.data(), m_rotinas.data(),
                    NumRotinas);
}

namespace {

template <class... A>
int chamaRotina(void *rotina, A... args)
{
    // The function pointer type is built from exactly the template arguments, so each call site
    // must spell the parameter list the export expects; the result is read as int.
    return reinterpret_cast<int (*)(A...)>(rotina)(args...);
}

int indiceRotina(const char *nome)
{
    // Linear search by exact name; an unknown name yields -1.
    for (int i = 0; i < TRURoTEFDCliDTEF::NumRotinas; ++i)
        if (std::strcmp(TRURoTEFDCliDTEF::NomesRotinas[i], nome) == 0)
            return i;
    return -1;
}

// A writable NUL-ended copy for the library.
std::vector<char> area(const QByteArray &texto, size_t tamanho = 0)
{
    // Size is the larger of the text length and tamanho, plus one, all zero-filled: area("S")
    // gives 2 bytes, area(QByteArray(), 14) gives 15 zero bytes, so the text is always NUL-ended.
    std::vector<char> a(std::max(static_cast<size_t>(texto.size()), tamanho) + 1, '\0');
    std::memcpy(a.data(), texto.constData(), static_cast<size_t>(texto.size()));
    return a;
}

} // namespace

int TRURoTEFDCliDTEF::chama(const char *nome) const
{
    // An unresolved routine throws naming the routine and the library file.
    void *r = rotina(indiceRotina(nome));
    if (!r)
        throw ERURoTEFDErro(QStringLiteral("Erro ao carregar a função:") + QLatin1String(nome) +
                            QStringLiteral(" de: ") + ArquivoBiblioteca);
    return chamaRotina<>(r);
}

int TRURoTEFDCliDTEF::chama(const char *nome, const QByteArray &a) const
{
    void *r = rotina(indiceRotina(nome));
    if (!r)
        throw ERURoTEFDErro(QStringLiteral("Erro ao carregar a função:") + QLatin1String(nome) +
                            QStringLiteral(" de: ") + ArquivoBiblioteca);
    // The buffer lives only for the call, so anything the library writes into it is not read back.
    std::vector<char> arg = area(a);
    return chamaRotina<char *>(r, arg.data());
}

void TRURoTEFDCliDTEF::Inicializar()
{
    // A second call returns at once; a throw anywhere below leaves the back-end uninitialized so
    // the next call retries.
    if (Inicializado())
        return;
    // Both events are demanded before anything is loaded, since transactions later call them
    // without a fallback.
    ExigeEvento(static_cast<bool>(OnExibeMenu), "OnExibeMenu");
    ExigeEvento(static_cast<bool>(OnObtemInformacao), "OnObtemInformacao");
    carrega();
    // The start routine's return value is not checked; only a missing routine stops initialization
    // here.
    chama("InicializaDPOS");
    // Name and version go to the library as CP1252 bytes, followed by the literal "11".
    std::vector<char> nome = area(kv::textoParaCp1252(m_owner->Identificacao.NomeAplicacao));
    std::vector<char> versao = area(kv::textoParaCp1252(m_owner->Identificacao.VersaoAplicacao));
    std::vector<char> onze = area("11");
    chamaRotina<char *, char *, char *>(rotina(indiceRotina("IdentificacaoAutomacaoComercial")), nome.data(),
                                        versao.data(), onze.data());
    // Marked only after both library calls have returned.
    MarcaInicializado(true);
    GravaLog(Name + QStringLiteral(" Inicializado CliDTEF"));
    VerificarTransacoesPendentesClass(true);
}

void TRURoTEFDCliDTEF::DesInicializar()
{
    // Only a library that was started is finished.
    if (Inicializado() && rotina(indiceRotina("FinalizaDPOS")))
        chama("FinalizaDPOS");
    TRURoTEFDClass::DesInicializar();
}

void TRURoTEFDCliDTEF::AtivarGP()
{
    // Always throws: this back-end has no local program to bring up.
    throw ERURoTEFDErro(QStringLiteral("CliDTEF não pode ser ativado localmente"));
}

QByteArray TRURoTEFDCliDTEF::TextoValor(const kv::Decimal &Valor)
{
    // Two decimals with separators removed give cents, padded to 12 digits: 12.5 formats as
    // "12.50", becomes "1250" and is sent as "000000001250"; longer text is cut to its first 12
    // characters.
    QString centavos = Valor.format(u"0.00");
    centavos.remove(u',');
    centavos.remove(u'.');
    return centavos.rightJustified(12, u'0', true).toLatin1();
}

QByteArray TRURoTEFDCliDTEF::TextoDocumento(const QString &Documento)
{
    // "123" becomes "000123"; a document longer than six characters keeps only its first six.
    return kv::textoParaCp1252(Documento.rightJustified(6, u'0', true));
}

QString TRURoTEFDCliDTEF::logUltimaTransacao(bool estendido) const
{
    // The library writes up to the area's size; a record without its NUL
    // there overran it and is not trusted.
    std::vector<char> registro = area(estendido ? QByteArray("LOGESTENDIDO") : QByteArray(), 4 * TamanhoLog);
    chamaRotina<char *>(rotina(indiceRotina("ObtemLogUltimaTransacao")), registro.data());
    const void *fim = std::memchr(registro.data(), '\0', TamanhoLog);
    if (!fim)
        throw ERURoTEFDErro(QStringLiteral("Registro da última transação D-TEF inválido"));
    // Read up to the first NUL, which the check above places within TamanhoLog bytes; trailing
    // spaces are then dropped.
    QString texto = kv::cp1252ParaTexto(QByteArray(registro.data()));
    while (texto.endsWith(u' '))
        texto.chop(1);
    return texto;
}

QStringList TRURoTEFDCliDTEF::leComprovante(const QString &arquivo) const
{
    // Reading errors and receipts over TamanhoMaximoComprovante surface as ERURoTEFDErro.
    return kv::LeLinhasTEF<ERURoTEFDErro>(arquivo, TamanhoMaximoComprovante);
}

bool TRURoTEFDCliDTEF::ADM()
{
    // Modality 0 is replaced from the menu; IniciarTransacaoDTEF returns non-zero without throwing
    // only when the menu handler sets item 30 together with voltar, so that is the only false.
    if (IniciarTransacaoDTEF(0, QStringLiteral("ADM"), kv::Decimal(), QStringLiteral("0")) != 0)
        return false;
    // Rede "0" makes FinalizarTransacaoDTEF log and return without calling the library.
    FinalizarTransacaoDTEF(QStringLiteral("0"), true, QString(), QString());
    return true;
}

bool TRURoTEFDCliDTEF::CRT(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                           const QString &DocumentoVinculado, int)
{
    // Rounded to cents first so the checked, sent and registered values agree.
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    VerificarTransacaoPagamento(Valor);
    const int resultado = IniciarTransacaoDTEF(0, QStringLiteral("CRT"), Valor, DocumentoVinculado);
    // False also when the printer refused the payment and the card was undone.
    const bool pago = ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    return resultado == 0 && pago;
}

bool TRURoTEFDCliDTEF::CHQ(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                           const QString &DocumentoVinculado, const QString &, QChar, const QString &,
                           const QDate &, const QString &, const QString &, const QString &, const QString &,
                           const QString &, const QString &, const QString &, const QString &)
{
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    VerificarTransacaoPagamento(Valor);
    // Cheque runs as modality 5; the extra cheque parameters are not sent.
    const int resultado = IniciarTransacaoDTEF(5, QStringLiteral("CHQ"), Valor, DocumentoVinculado);
    const bool pago = ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    return resultado == 0 && pago;
}

void TRURoTEFDCliDTEF::CNF(const QString &Rede, const QString &NSU, const QString &,
                           const QString &DocumentoVinculado)
{
    // Counts pending responses still without CNF: with two open cards the first CNF passes false
    // and FinalizaTransacao waits for the last one.
    int abertas = 0;
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    for (int i = 0; i < pendentes->Count(); ++i)
        if (!pendentes->Resposta(i)->CNFEnviado())
            ++abertas;
    FinalizarTransacaoDTEF(Rede, abertas < 2, NSU, DocumentoVinculado);
}

bool TRURoTEFDCliDTEF::CNC(const QString &Rede, const QString &NSU, const QDateTime &, const kv::Decimal &,
                           const QString &)
{
    // Cancellation confirms with the NSU and no document.
    FinalizarTransacaoDTEF(Rede, true, NSU, QString());
    return true;
}

void TRURoTEFDCliDTEF::NCN(const QString &, const QString &, const QString &, const kv::Decimal &, const QString &)
{
    // Arguments are ignored and the library result is not checked.
    chama("FinalizaTransacao");
}

int TRURoTEFDCliDTEF::IniciarTransacaoDTEF(int Modalidade, const QString &Header, const kv::Decimal &Valor,
                                           const QString &Documento)
{
    // Refuses while a previous request still awaits its answer.
    if (AguardandoResposta())
        throw ERURoTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    carrega();
    if (Header == QLatin1String("CRT")) {
        ExigeEvento(static_cast<bool>(OnObtemInformacao), "OnObtemInformacao");
        int tipo = -1;
        // tipo starts at -1 and must come back at least 1; it then selects the card routine below,
        // and a value no case matches falls to default and ends in the "Retorno DTEF -> -1" error.
        OnObtemInformacao(tipo);
        if (tipo < 1)
            throw ERURoTEFDErro(QStringLiteral("Tipo de cartão não informado"));
        Modalidade = tipo;
    }
    if (Header == QLatin1String("ADM")) {
        ExigeEvento(static_cast<bool>(OnExibeMenu), "OnExibeMenu");
        static const QStringList opcoes{QStringLiteral("Cancelamento"),      QStringLiteral("Consulta de Parcelas"),
                                        QStringLiteral("Reimpressão"),       QStringLiteral("Resumo das Vendas"),
                                        QStringLiteral("Resgate de Prêmios"), QStringLiteral("Recarga de Celular"),
                                        QStringLiteral("Cancelamento via Qr Code")};
        // Parallel to opcoes: item 2, "Reimpressão", gives modality 7 and
        // TransacaoReimpressaoCupom; an item out of range leaves modality 0, which later throws.
        static const int modalidades[] = {6, 9, 7, 8, 11, 12, 14};
        int item = -1;
        for (;;) {
            // Reached only after a voltar: item 30 with voltar leaves with -1 before any library
            // call; other items with voltar show the menu again.
            if (item == 30)
                return -1;
            item = -1;
            bool voltar = false;
            OnExibeMenu(QStringLiteral("Selecione a operação desejada"), opcoes, item, voltar);
            if (voltar)
                continue;
            if (item >= 0 && item < opcoes.size())
                Modalidade = modalidades[item];
            break;
        }
    }

    int resultado = -1;
    const QDateTime agora = m_owner->Agora();
    const QString data = agora.toString(QStringLiteral("yyyyMMdd"));
    const QString hora = agora.toString(QStringLiteral("hhmmss"));
    const QByteArray valor = TextoValor(Valor);
    const QByteArray documento = TextoDocumento(Documento);
    // The hhmmss time is the default control number; cases 6 and 14 replace it with what the
    // library writes back.
    m_NumeroControle = hora;
    // Logged in cents without the 12-digit padding sent to the library.
    QString valorLog = Valor.format(u"0.00");
    valorLog.remove(u',');
    valorLog.remove(u'.');
    GravaLog(QStringLiteral("*** IniciaFuncaoDPOS. Modalidade: ") + Header + QStringLiteral(" Valor: ") + valorLog +
             QStringLiteral(" Documento: ") + Documento + QStringLiteral(" Data: ") + data + QStringLiteral(" Hora: ") +
             hora);

    // Chooses the step after the call: Resposta builds a payment response, Comprovante prints the
    // receipt file and closes, Ultimo prints ULTIMO.PRN and closes; Nada is left for modality 11,
    // which returns early, and for default, which throws.
    enum class Depois { Nada, Resposta, Comprovante, Ultimo };
    Depois depois = Depois::Nada;
    std::vector<char> aValor = area(valor), aDoc = area(documento), aControle = area(m_NumeroControle.toLatin1());
    // Card routines take the padded value, the six-digit document and the control number, in that
    // order.
    const auto cartao = [&](const char *nome) {
        return chamaRotina<char *, char *, char *>(rotina(indiceRotina(nome)), aValor.data(), aDoc.data(),
                                                   aControle.data());
    };
    switch (Modalidade) {
    case 1: resultado = cartao("TransacaoCartaoCredito"); depois = Depois::Resposta; break;
    case 2: resultado = cartao("TransacaoCartaoDebito"); depois = Depois::Resposta; break;
    case 3: resultado = cartao("TransacaoCartaoVoucher"); depois = Depois::Resposta; break;
    case 10: resultado = cartao("TransacaoCartaoFrota"); depois = Depois::Resposta; break;
    case 5: {
        // Fixed zero-filled fields sent with every cheque.
        std::vector<char> a = area("00"), b = area("000"), c = area("00000000"), d = area("000");
        resultado = chamaRotina<char *, char *, char *, char *, char *, char *, char *>(
            rotina(indiceRotina("TransacaoCheque")), aValor.data(), aDoc.data(), aControle.data(), a.data(),
            b.data(), c.data(), d.data());
        depois = Depois::Resposta;
        break;
    }
    case 13: {
        std::vector<char> vazio = area(QByteArray());
        resultado = chamaRotina<char *, char *, char *, char *>(rotina(indiceRotina("TransacaoQRCode")),
                                                                aValor.data(), aDoc.data(), aControle.data(),
                                                                vazio.data());
        depois = Depois::Resposta;
        break;
    }
    case 6: {
        // 64 zeroed bytes for the library to write into; only up to six characters are read back,
        // then trailing spaces dropped.
        std::vector<char> controle = area(QByteArray(), 64);
        resultado = chamaRotina<char *>(rotina(indiceRotina("TransacaoCancelamentoPagamento")), controle.data());
        m_NumeroControle = QString::fromLatin1(controle.data(), static_cast<qsizetype>(strnlen(controle.data(), 6)));
        while (m_NumeroControle.endsWith(u' '))
            m_NumeroControle.chop(1);
        depois = Depois::Comprovante;
        break;
    }
    case 7: resultado = chama("TransacaoReimpressaoCupom"); depois = Depois::Ultimo; break;
    // Receives the hhmmss control number as its argument.
    case 8: resultado = chama("TransacaoResumoVendas", m_NumeroControle.toLatin1()); depois = Depois::Comprovante; break;
    case 9:
        resultado = chama("TransacaoConsultaParcelas", m_NumeroControle.toLatin1());
        depois = Depois::Ultimo;
        break;
    case 11: {
        resultado = chamaRotina<char *, char *>(rotina(indiceRotina("TransacaoResgatePremio")), aDoc.data(),
                                                aControle.data());
        break;
    }
    case 12: {
        std::vector<char> a = area("00"), b = area("000000000");
        resultado = chamaRotina<char *, char *, char *>(rotina(indiceRotina("TransacaoRecargaCelular")), a.data(),
                                                        b.data(), aControle.data());
        depois = Depois::Comprovante;
        break;
    }
    case 14: {
        // Three zeroed areas of 14, 8 and 8 bytes plus the fixed "S" and "Q"; the control number
        // comes from the third area, up to eight characters, trimmed.
        std::vector<char> a = area(QByteArray(), 14), b = area(QByteArray(), 8), c = area(QByteArray(), 8);
        std::vector<char> s = area("S"), q = area("Q");
        resultado = chamaRotina<char *, char *, char *, char *, char *>(
            rotina(indiceRotina("TransacaoCancelamentoPagamentoCompleta")), a.data(), b.data(), c.data(), s.data(),
            q.data());
        m_NumeroControle = QString::fromLatin1(c.data(), static_cast<qsizetype>(strnlen(c.data(), 8))).trimmed();
        depois = Depois::Comprovante;
        break;
    }
    default: break;
    }
    // Any non-zero result throws with the code, including -1 from an unmatched modality.
    if (resultado != 0)
        throw ERURoTEFDErro(QStringLiteral("Retorno DTEF -> ") + QString::number(resultado));
    // Prize redemption returns before the response is cleared: nothing is printed, recorded or
    // closed.
    if (Modalidade == 11)
        return resultado;

    Resp()->Clear();
    // IDSeq grows per transaction and stands in as the document number when none was given.
    ++IDSeq;
    const QString doc = Documento.isEmpty() ? QString::number(IDSeq) : Documento;
    // Closes non-payment operations with the control number; both results are ignored.
    const auto fecha = [this] {
        chama("ConfirmaCartaoCredito", m_NumeroControle.toLatin1());
        chama("FinalizaTransacao");
    };

    if (depois == Depois::Ultimo) {
        // Without the file nothing is printed, but the operation is still closed; the file is
        // deleted before printing.
        const QString ultimo = m_ArqResp + QStringLiteral("ULTIMO.PRN");
        if (QFileInfo::exists(ultimo)) {
            const QStringList linhas = leComprovante(ultimo);
            kv::ApagaArquivoTEF(ultimo);
            ImprimirComprovanteDTEF(linhas);
            kv::ApagaArquivoTEF(Resp()->ArqBackup());
        }
        fecha();
        return resultado;
    }
    // Prefix, control number, dot and terminal: control 143005 on terminal 001 reads "143005.001"
    // after m_ArqResp.
    const QString arquivo = m_ArqResp + m_NumeroControle + QLatin1Char('.') + NumeroTerminal;
    if (depois != Depois::Comprovante) {
        // An approval whose receipt or record cannot be read is undone in
        // the library before the refusal goes out: it never becomes a
        // payment, and nothing would settle it later.
        try {
            // Reads the receipt and both log records; any of them failing lands in the handler
            // below.
            MontarRespostaDTEF(m_NumeroControle, leComprovante(arquivo));
        } catch (const std::exception &e) {
            GravaLog(Name + QStringLiteral(" resposta inválida, desfazendo: ") + mensagemDe(e));
            try {
                chama("FinalizaTransacao");
            } catch (const std::exception &) {
                // The refusal below is what the cashier needs to see.
            }
            throw;
        }
    }
    if (depois == Depois::Comprovante) {
        // The receipt file and backup are removed once printed, before closing.
        ImprimirComprovanteDTEF(leComprovante(arquivo));
        kv::ApagaArquivoTEF(arquivo);
        kv::ApagaArquivoTEF(Resp()->ArqBackup());
        fecha();
        return resultado;
    }
    TRURoTEFArquivo &conteudo = Resp()->Conteudo;
    // The 899 lines hold the header, IDSeq, document, value as EmCentavos gives it, modality and
    // the Imprimindo marker that ProcessarLinhaAdicional keeps from the base.
    conteudo.GravaInformacao(899, 100, Header);
    conteudo.GravaInformacao(899, 101, QString::number(IDSeq));
    conteudo.GravaInformacao(899, 102, doc);
    conteudo.GravaInformacao(899, 103, QString::number(kv::tef::EmCentavos(Valor)));
    conteudo.GravaInformacao(899, 104, QString::number(Modalidade));
    conteudo.GravaInformacao(899, 130, kv::tef::Imprimindo);
    Resp()->TipoGP = gpCliDTEF;
    return resultado;
}

void TRURoTEFDCliDTEF::MontarRespostaDTEF(const QString &NumeroControle, const QStringList &Linhas)
{
    QStringList primeira, segunda;
    bool naSegunda = false;
    // Lines up to and including the first one containing "NSU D-TEF" form the first copy, the rest
    // the second; without that text the second copy is empty.
    for (const QString &l : Linhas) {
        (naSegunda ? segunda : primeira).append(l);
        if (!naSegunda && l.contains(QLatin1String("NSU D-TEF")))
            naSegunda = true;
    }
    // Both records are read after the transaction routine returned; either one may throw.
    const QString plano = logUltimaTransacao(false);
    const QString estendido = logUltimaTransacao(true);

    const QString textoProduto = posicao(plano, 11, 13);
    QString codigo = QStringLiteral("99"), descricao = QStringLiteral("Outros Cartões");
    // There is no break, but the texts are distinct, so at most one entry matches.
    for (const ProdutoDTEF &p : Produtos)
        if (textoProduto == QLatin1String(p.texto)) {
            codigo = QLatin1String(p.codigo);
            descricao = QString::fromUtf8(p.descricao);
        }
    const QString textoFinanciamento = posicao(plano, 112, 113);
    QString financiamento;
    if (textoFinanciamento == QLatin1String("AV"))
        financiamento = QStringLiteral("00");
    else if (textoFinanciamento == QLatin1String("PD"))
        financiamento = QStringLiteral("01");
    else if (textoFinanciamento == QLatin1String("PS"))
        financiamento = QStringLiteral("02");
    else if (textoFinanciamento == QLatin1String("PC"))
        financiamento = QStringLiteral("03");

    TRURoTEFArquivo &c = Resp()->Conteudo;
    // Stores the value as a string-typed field at sequence 0, unlike the direct GravaInformacao
    // calls.
    const auto texto = [&c](int id, const QString &valor) {
        TRURoInformacao i;
        i.SetAsString(valor);
        c.GravaInformacao(id, 0, i);
    };
    c.GravaInformacao(134, 0, NumeroControle);
    texto(100, codigo + financiamento);
    texto(101, descricao);
    c.GravaInformacao(102, 0, QStringLiteral("T.E.F."));
    c.GravaInformacao(105, 0, posicao(plano, 18, 21) + posicao(plano, 16, 17) + posicao(plano, 14, 15) +
                                  posicao(plano, 22, 27));
    c.GravaInformacao(121, 0, viaEscapada(primeira));
    c.GravaInformacao(122, 0, viaEscapada(segunda));
    if (codigo == QLatin1String("04")) {
        texto(123, posicao(plano, 14, 21).trimmed());
        texto(124, posicao(plano, 22, 27).trimmed());
        texto(125, posicao(plano, 47, 58).trimmed());
        texto(126, posicao(plano, 62, 73).trimmed());
        texto(127, posicao(plano, 74, 78).trimmed());
        texto(128, posicao(plano, 81, 120).trimmed());
    }
    // Only for code 01, shortened through the decimal round trip.
    if (codigo == QLatin1String("01"))
        c.GravaInformacao(130, 0, numeroCurto(posicao(plano, 215, 226)));
    if (codigo == QLatin1String("06"))
        texto(131, posicao(plano, 50, 51));
    else if (codigo == QLatin1String("01") || codigo == QLatin1String("02") || codigo == QLatin1String("03"))
        texto(131, posicao(plano, 60, 61));
    // Read back into CodigoBandeiraPadrao.
    texto(132, posicao(estendido, 75, 78));
    // Code 05 reads 147–152, every other product 167–172.
    c.GravaInformacao(133, 0, codigo == QLatin1String("05") ? posicao(plano, 147, 152) : posicao(plano, 167, 172));
    const QString desconto = posicao(estendido, 51, 62);
    if (kv::Decimal::fromString(desconto.trimmed()) > kv::Decimal())
        c.GravaInformacao(135, 0, numeroCurto(desconto));
    // Read back raw into NFCeSAT.CNPJCredenciadora.
    c.GravaInformacao(140, 0, posicao(estendido, 120, 133));
}

void TRURoTEFDCliDTEF::FinalizarTransacaoDTEF(const QString &Rede, bool Confirma, const QString &NSU,
                                              const QString &Documento)
{
    ExigeEvento(static_cast<bool>(OnObtemInformacao), "OnObtemInformacao");
    carrega();
    // item starts at 0; any negative answer collapses to -1, which selects FinalizaTransacao
    // alone.
    int item = 0;
    OnObtemInformacao(item);
    if (item < 0)
        item = -1;
    const QDateTime agora = m_owner->Agora();
    GravaLog(QStringLiteral("*** FinalizaTransacaoDPOS. Confirma: ") +
             (Confirma ? QStringLiteral("SIM") : QStringLiteral("NAO")) + QStringLiteral(" Documento: ") + Documento +
             QStringLiteral(" Data: ") + agora.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(" Hora: ") +
             agora.toString(QStringLiteral("hhmmss")));
    // Rede "0" only logs; nothing reaches the library.
    if (Rede == QLatin1String("0"))
        return;
    const QByteArray nsu = kv::textoParaCp1252(NSU);
    int resultado = -1;
    // 0 and 13 use ConfirmaCartao, 1, 2, 3 and 10 the card-specific routine with the NSU; other
    // values call nothing and leave -1.
    switch (item) {
    case -1: resultado = chama("FinalizaTransacao"); break;
    case 0:
    case 13: resultado = chama("ConfirmaCartao", nsu); break;
    case 1: resultado = chama("ConfirmaCartaoCredito", nsu); break;
    case 2: resultado = chama("ConfirmaCartaoDebito", nsu); break;
    case 3: resultado = chama("ConfirmaCartaoVoucher", nsu); break;
    case 10: resultado = chama("ConfirmaCartaoFrota", nsu); break;
    default: break;
    }
    // Finalizes only after a successful confirmation that asked for it; otherwise a later CNF
    // finalizes.
    if (resultado == 0 && Confirma)
        chama("FinalizaTransacao");
    // Result 11 shows a message and then runs NCN, which calls FinalizaTransacao.
    if (resultado == 11) {
        m_owner->DoExibeMsg(opmOK, QStringLiteral("Transação não efetuada."));
        NCN(Rede, NSU, QString(), kv::Decimal(), QString());
    }
}

void TRURoTEFDCliDTEF::ImprimirComprovanteDTEF(const QStringList &Linhas)
{
    QString backup;
    // The response is copied to backup before printing; the returned text is not used.
    CopiarResposta(backup);
    ImprimirComprovanteOperador(Linhas, kv::tef::MsgImpressoraNaoResponde);
}

bool TRURoTEFDCliDTEF::ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor)
{
    OpcoesPagamento opcoes;
    opcoes.PerguntaFalha = kv::tef::MsgImpressoraNaoResponde;
    // A new response object of this back-end's type is handed to RegistrarPagamento along with the
    // printer failure prompt.
    return RegistrarPagamento(std::make_unique<TRURoTEFDRespCliDTEF>(), IndiceFPG_ECF, Valor, opcoes);
}
