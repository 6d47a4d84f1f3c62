/*
 * Binds the SiTef client library at run time. A fixed table names the sixteen entry points and
 * marks which are required. LoadDLLFunctions resolves them in table order into m_rotinas. Each
 * operation fetches its slot through rotina, which loads on first use, casts the slot to the
 * matching signature and passes text arguments converted to Windows-1252. The two Traduzir
 * functions turn the library's numeric results into operator messages.
 */
#include "counter/tef/TRURoTEFCliSiTefAPI.h"

#include "counter/tef/RotinasTEF.h"
#include "platform/util/BibliotecaDinamica.h"
#include "platform/util/Texto.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// One table entry: the exported name looked up and whether its absence stops the load.
struct EntradaBiblioteca
{
    const char *nome;
    bool exigida;
};

// In the order in which they are resolved.
constexpr EntradaBiblioteca entradas[] = {
    {"ConfiguraIntSiTefInterativoEx", true},
    {"IniciaFuncaoSiTefInterativo", true},
    {"ContinuaFuncaoSiTefInterativo", true},
    {"FinalizaFuncaoSiTefInterativo", true},
    {"EscreveMensagemPermanentePinPad", true},
    {"EscreveMensagemPinPad", true},
    {"ObtemQuantidadeTransacoesPendentes", true},
    {"ValidaCampoCodigoEmBarras", true},
    {"EnviaRecebeSiTefDireto", true},
    {"VerificaPresencaPinPad", true},
    {"ObtemVersao", true},
    {"KeepAlivePinPad", false},
    {"ObtemDadoPinPadDiretoEx", false},
    {"LeDigitoPinPad", false},
    {"LeSimNaoPinPad", false},
    {"ObtemInformacoesPinPad", false},
};
// The table, m_rotinas[16] and the Indice values must stay in step; this keeps the table at
// sixteen entries.
static_assert(std::size(entradas) == 16);

// Slot numbers are table positions: the first five in order, and iDadoPinPad at 12, the position
// of ObtemDadoPinPadDiretoEx.
enum Indice {
    iConfigura, iInicia, iContinua, iFinaliza, iMensagemPermanente, iDadoPinPad = 12
};

using FnConfigura = int (*)(const char *, const char *, const char *, short, const char *);
using FnInicia = int (*)(int, const char *, const char *, const char *, const char *, const char *, const char *);
using FnContinua = int (*)(int *, int *, short *, short *, char *, int, int);
using FnFinaliza = void (*)(short, const char *, const char *, const char *, const char *);
using FnMensagem = int (*)(const char *);
using FnDadoPinPad = int (*)(const char *, const char *, const char *, char *);

// The library speaks the Windows ANSI code page.
QByteArray ansi(const QString &s)
{
    // Each call returns a temporary QByteArray; its constData() stays valid until the end of the
    // full expression, so the pointers last through the library call that uses them.
    return kv::textoParaCp1252(s);
}

void levanta(const QString &mensagem)
{
    // Raises ERURoTEFCliSiTef with the message unless kv::aparar leaves it empty.
    if (!kv::aparar(mensagem).isEmpty())
        throw ERURoTEFCliSiTef(mensagem);
}

} // namespace

TRURoTEFCliSiTefAPI::TRURoTEFCliSiTefAPI() = default;

TRURoTEFCliSiTefAPI::~TRURoTEFCliSiTefAPI()
{
    // Destruction releases the library handle and clears the entry points, through the same path
    // as an explicit unload.
    UnLoadDLLFunctions();
}

void TRURoTEFCliSiTefAPI::SetBibliotecaCarregada(bool Valor)
{
    // Asking for the state already held does nothing.
    if (Valor == m_carregada)
        return;
    if (Valor)
        LoadDLLFunctions();
    else
        UnLoadDLLFunctions();
}

void TRURoTEFCliSiTefAPI::LoadDLLFunctions()
{
    if (m_carregada)
        return;
    for (int i = 0; i < static_cast<int>(std::size(entradas)); ++i) {
        // Filled slots are kept, so after a failed load a new call resolves only the slots still
        // empty. A missing optional function leaves its slot null and the load still completes.
        if (m_rotinas[i])
            continue;
        // Each name is resolved through kv::tef::RotinaSobDemanda with the shared handle
        // m_biblioteca and the configured folder and file name.
        m_rotinas[i] = kv::tef::RotinaSobDemanda(m_biblioteca, PastaBiblioteca, ArquivoBiblioteca, entradas[i].nome);
        if (!m_rotinas[i] && entradas[i].exigida)
            levanta(QStringLiteral("Erro ao carregar método: %1 da biblioteca: %2")
                        .arg(QString::fromLatin1(entradas[i].nome), ArquivoBiblioteca));
    }
    // Reached only when every required function was found; a raise above leaves the object marked
    // as not loaded.
    m_carregada = true;
}

void TRURoTEFCliSiTefAPI::UnLoadDLLFunctions()
{
    // Only a completed load is undone. The entry points are cleared along with the handle, because
    // they point into the released library.
    if (!m_carregada)
        return;
    m_biblioteca.reset();
    std::fill(std::begin(m_rotinas), std::end(m_rotinas), nullptr);
    m_carregada = false;
}

void *TRURoTEFCliSiTefAPI::rotina(int indice)
{
    // Loading on demand means any operation may raise ERURoTEFCliSiTef when a required function is
    // missing. An optional slot can come back null.
    LoadDLLFunctions();
    return m_rotinas[indice];
}

int TRURoTEFCliSiTefAPI::ConfiguraIntSiTefInterativoEx(const QString &EnderecoIP, const QString &CodigoLoja,
                                                       const QString &NumeroTerminal, qint16 ConfiguraResultado,
                                                       const QString &ParametrosAdicionais)
{
    // A required slot is never null after a completed load, so this call and the next four use
    // their pointer unchecked.
    const auto fn = reinterpret_cast<FnConfigura>(rotina(iConfigura));
    return fn(ansi(EnderecoIP).constData(), ansi(CodigoLoja).constData(), ansi(NumeroTerminal).constData(),
              ConfiguraResultado, ansi(ParametrosAdicionais).constData());
}

int TRURoTEFCliSiTefAPI::IniciaFuncaoSiTefInterativo(int Modalidade, const QString &Valor,
                                                     const QString &NumeroCuponFiscal, const QString &DataFiscal,
                                                     const QString &Horario, const QString &Operador,
                                                     const QString &ParamAdic)
{
    const auto fn = reinterpret_cast<FnInicia>(rotina(iInicia));
    return fn(Modalidade, ansi(Valor).constData(), ansi(NumeroCuponFiscal).constData(), ansi(DataFiscal).constData(),
              ansi(Horario).constData(), ansi(Operador).constData(), ansi(ParamAdic).constData());
}

int TRURoTEFCliSiTefAPI::ContinuaFuncaoSiTefInterativo(int &ProximoComando, int &TipoCampo, qint16 &TamanhoMinimo,
                                                       qint16 &TamanhoMaximo, char *Buffer, int TamMaxBuffer,
                                                       int ContinuaNavegacao)
{
    const auto fn = reinterpret_cast<FnContinua>(rotina(iContinua));
    // The outputs go straight through the caller's references, and Buffer is passed unconverted.
    return fn(&ProximoComando, &TipoCampo, &TamanhoMinimo, &TamanhoMaximo, Buffer, TamMaxBuffer, ContinuaNavegacao);
}

void TRURoTEFCliSiTefAPI::FinalizaFuncaoSiTefInterativo(qint16 Confirma, const QString &CupomFiscal,
                                                        const QString &DataFiscal, const QString &HoraFiscal,
                                                        const QString &ParamAdic)
{
    const auto fn = reinterpret_cast<FnFinaliza>(rotina(iFinaliza));
    fn(Confirma, ansi(CupomFiscal).constData(), ansi(DataFiscal).constData(), ansi(HoraFiscal).constData(),
       ansi(ParamAdic).constData());
}

int TRURoTEFCliSiTefAPI::EscreveMensagemPermanentePinPad(const QString &Mensagem)
{
    const auto fn = reinterpret_cast<FnMensagem>(rotina(iMensagemPermanente));
    return fn(ansi(Mensagem).constData());
}

QString TRURoTEFCliSiTefAPI::ObterDadoPinPad(int Tipo, const QString &ChaveAcesso, const QString &Identificador)
{
    const auto fn = reinterpret_cast<FnDadoPinPad>(rotina(iDadoPinPad));
    // An optional function: when the library lacks it, the read gives an empty text.
    if (!fn)
        return {};
    // Per item: minimum and maximum length, a 32-character prompt, a
    // 16-character confirmation, "|" and the display mask.
    QString entrada;
    switch (Tipo) {
    case 1:
        entrada = QStringLiteral("011111DIGITE O CPF                    CONFIRME O CPF  |xxx.xxx.xxx-xx  ");
        break;
    case 2:
        entrada = QStringLiteral("020808CNPJ Entre os 8 digitos iniciais Confirma os 8 ?|xx.xxx.xxx/     "
                                 "0606CNPJ Entre os 6 digitos finais  Confirma os 6 ? |xxxx-xx         ");
        break;
    case 3:
        entrada = QStringLiteral("011111NUMERO CELULAR                  CONFIRME NUMERO |(xx) xxxxx-xxxx  ");
        break;
    default:
        return {};
    }
    // One byte more than the library may fill, so the text always ends.
    char saida[TamanhoDadoPinPad + 1] = {};
    // A nonzero result from the library means no data, and the read gives an empty text.
    if (fn(ansi(ChaveAcesso).constData(), ansi(Identificador).constData(), ansi(entrada).constData(), saida) != 0)
        return {};
    // Terminated again in case the library filled all 23 bytes, so strlen stops inside the array.
    saida[TamanhoDadoPinPad] = '\0';
    QString texto = kv::apararDireita(kv::cp1252ParaTexto(QByteArray(saida, static_cast<int>(std::strlen(saida)))));
    // The first four characters are skipped. CNPJ takes 19 and drops the two at positions 8 and 9,
    // leaving 17; the other types take 14.
    if (Tipo == 2)
        return texto.mid(4, 19).remove(8, 2);
    return texto.mid(4, 14);
}

QString TRURoTEFCliSiTefAPI::TraduzirRetornoConfiguracao(int Codigo)
{
    // Unlisted codes, 0 among them, give an empty text.
    switch (Codigo) {
    case 1: return QStringLiteral("Endereço IP inválido ou não resolvido");
    case 2: return QStringLiteral("Código da loja inválido");
    case 3: return QStringLiteral("Código de terminal inválido");
    case 6: return QStringLiteral("Erro na inicialização do TCP/IP");
    case 7: return QStringLiteral("Falta de memória");
    case 8: return QStringLiteral("Não encontrou a CliSiTef ou ela está com problemas na inicialização");
    case 10: return QStringLiteral("Erro de acesso na pasta CliSiTef");
    case 11: return QStringLiteral("Dados inválidos passados pela automação.");
    case 12: return QStringLiteral("Modo seguro não ativo");
    case 13: return QStringLiteral("Caminho da Biblioteca é inválido");
    default: return {};
    }
}

QString TRURoTEFCliSiTefAPI::TraduzirRetornoTransacao(int Codigo)
{
    switch (Codigo) {
    // 0 is success and has no message.
    case 0: return {};
    case -1: return QStringLiteral("Módulo não inicializado");
    case -2: return QStringLiteral("Operação cancelada pelo operador");
    case -3: return QStringLiteral("Fornecido um código de função inválido");
    case -4: return QStringLiteral("Falta de memória para rodar a função");
    case -5: return QStringLiteral("Sem comunicação com o SiTef");
    case -6: return QStringLiteral("Operação cancelada pelo usuário no PinPad");
    case -8:
        return QStringLiteral("A CliSiTef não possui a implementação da função necessária, provavelmente está "
                              "desatualizada");
    case -9:
        return QStringLiteral("A automação chamou a rotina ContinuaFuncaoSiTefInterativo sem antes iniciar uma função "
                              "iterativa");
    case -10: return QStringLiteral("Algum parâmetro obrigatório não foi passado pela automação comercial");
    case -12:
        return QStringLiteral("Erro na execução da rotina iterativa. Provavelmente o processo iterativo anterior não "
                              "foi executado até o final");
    case -13: return QStringLiteral("Documento fiscal não encontrado nos registros da CliSiTef.");
    case -15: return QStringLiteral("Operação cancelada pela automação comercial");
    case -20: return QStringLiteral("Parâmetro inválido passado para a função");
    case -21:
        return QStringLiteral("Utilizada uma palavra proibida, por exemplo SENHA, para coletar dados em aberto no "
                              "pinpad.");
    case -25: return QStringLiteral("Erro no Correspondente Bancário: Deve realizar sangria.");
    case -30: return QStringLiteral("Erro de acesso a arquivo");
    case -40: return QStringLiteral("Transação negada pelo SiTef");
    case -41: return QStringLiteral("Dados inválidos");
    case -43: return QStringLiteral("Problema na execução de alguma das rotinas no pinpad");
    case -50: return QStringLiteral("Transação não segura");
    case -100: return QStringLiteral("Result interno do módulo");
    default:
        // Unlisted codes still get a text: -7 reads "Erros detectados internamente pela rotina
        // (-7)" and 5 reads "Negada pelo autorizador (5)".
        if (Codigo < 0)
            return QStringLiteral("Erros detectados internamente pela rotina (%1)").arg(Codigo);
        return QStringLiteral("Negada pelo autorizador (%1)").arg(Codigo);
    }
}
