/*
 * Loads the fiscal printer vendor's run-time library, binds its routines, and turns their return
 * codes and status bytes into the program's messages. BibliotecaBematech serves the drawer, status
 * and readings. It binds three routines when built and looks up the rest only when one is called.
 * DownloadsBematechCarregada serves the download entry points and needs all eleven of its routines
 * at load. Each free wrapper reads the configured path, loads a fresh library object, makes one
 * call and drops the object at the end of the statement. Both kinds pass texts as Latin-1 byte
 * arrays that stay alive until the library returns.
 */
#include "core/RotinasBematech.h"

#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/util/BibliotecaDinamica.h"
#include "platform/util/ERURoException.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QMetaObject>

#include <cstring>
#include <type_traits>
#include <vector>


namespace {

// The icons of the vendor's message boxes, as the Windows message box flags
// that the scripted answers record.
constexpr int kIconeErro = 0x10;
// The error icon is used for codes flagged as errors and for codes not in the table; every other
// code gets the information icon.
constexpr int kIconeInformacao = 0x40;

// One known return code of the library, with its text and the kind of box that shows it.
struct Retorno {
    int codigo;
    const char *mensagem;
    bool erro;  // caption "Erro" with the error icon; otherwise "Atenção"
};

// Codes are unique, so a lookup finds at most one entry. Code 0 is also an error here, so the
// success code comes from RetornoSucessoBematech and not from this table.
const Retorno kRetornos[] = {
    {0, "Erro de Comunicação !", true},
    {-1, "Erro de Execução na Função. Verifique!", true},
    {-2, "Parâmetro Inválido !", true},
    {-3, "Alíquota não programada !", false},
    {-4, "Arquivo BemaFI32.INI não encontrado. Verifique!", false},
    {-5, "Erro ao Abrir a Porta de Comunicação", true},
    {-6, "Impressora Desligada ou Desconectada", false},
    {-7, "Banco Não Cadastrado no Arquivo BemaFI32.ini", false},
    {-8, "Erro ao Criar ou Gravar no Arquivo Retorno.txt ou Status.txt", true},
    {-18, "Não foi possível abrir arquivo INTPOS.001 !", false},
    {-19, "Parâmetro diferentes !", false},
    {-20, "Transação cancelada pelo Operador !", false},
    {-21, "A Transação não foi aprovada !", false},
    {-22, "Não foi possível terminal a Impressão !", false},
    {-23, "Não foi possível terminal a Operação !", false},
    {-24, "Forma de pagamento não programada.", false},
    {-25, "Totalizador não fiscal não programado.", false},
    {-26, "Transação já Efetuada !", false},
    {-27, "Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2).", false},
    {-28, "Não há Informações para serem Impressas !", false},
};

// Bit 7 first.
const char *const kBitsST1[8] = {
    "BIT 7 - Fim de Papel", "BIT 6 - Pouco Papel", "BIT 5 - Erro no Relógio", "BIT 4 - Impressora em ERRO",
    "BIT 3 - CMD não iniciado com ESC", "BIT 2 - Comando Inexistente", "BIT 1 - Cupom Aberto",
    "BIT 0 - Nº de Parâmetros Inválidos",
};
// Read together with kBitsST1 by adicionaBits: index 0 is bit 7, so a set bit b selects entry 7 -
// b.
const char *const kBitsST2[8] = {
    "BIT 7 - Tipo de Parâmetro Inválido", "BIT 6 - Memória Fiscal Lotada", "BIT 5 - CMOS não Volátil",
    "BIT 4 - Alíquota Não Programada", "BIT 3 - Alíquotas lotadas", "BIT 2 - Cancelamento ñ Permitido",
    "BIT 1 - CGC/IE não Programados", "BIT 0 - Comando não Executado",
};

// The vendor's own message box: caption and icon, no login line.
void caixaMensagem(const QString &texto, bool erro)
{
    // The caption follows the flag: "Erro" with the critical icon, otherwise "Atenção" with the
    // information icon. Ok is the only button.
    QMessageBox caixa(erro ? QMessageBox::Critical : QMessageBox::Information,
                      erro ? QStringLiteral("Erro") : QStringLiteral("Atenção"), texto, QMessageBox::Ok);
    // The record of the box, which the scripted answers match against. It carries the same icon
    // flag and text as the real box.
    kv::ShownDialog info;
    info.flags = erro ? kIconeErro : kIconeInformacao;
    info.text = texto;
    // Ok is the answer used when a script answers this box.
    kv::execModal(caixa, info, QMessageBox::Ok);
}

// Appends one text per set bit, from bit 7 down to bit 0. For example, 0x81 in ST1 yields "BIT 7 -
// Fim de Papel" and then "BIT 0 - Nº de Parâmetros Inválidos". Bits above 7 are ignored.
void adicionaBits(int byte, const char *const (&textos)[8], QStringList &lista)
{
    for (int bit = 7; bit >= 0; --bit)
        if (byte & (1 << bit))
            lista << QString::fromUtf8(textos[7 - bit]);
}

// The drawer, status and readings interface over one loaded library. The object owns the library,
// so the bound routine pointers are valid only while it lives.
class BibliotecaBematech : public kv::ImpressoraBematech
{
public:
    using FnGaveta = int (*)(int *);
    using FnAciona = int (*)();
    using FnRetorno = int (*)(int *, int *, int *, int *);
    using FnReducaoZ = int (*)(const char *, const char *);
    using FnLeituraX = int (*)();
    using FnMemoriaFiscal = int (*)(const char *, const char *);
    using FnNumeroSerie = int (*)(char *);
    using FnNumeroCupom = int (*)(char *);
    using FnCancelaCupom = int (*)();
    using FnDownloadMFD = int (*)(const char *, const char *, const char *, const char *, const char *);
    using FnCat52 = int (*)(const char *, const char *, const char *);
    using FnTotalizadores = int (*)(char *);
    using FnFormatoMFD = int (*)(const char *, const char *, const char *, const char *, const char *, const char *,
                                 const char *);
    using Texto = const char *;
    using FnSped = int (*)(Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto);
    using FnSintegra = int (*)(int, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto,
                               Texto, Texto);

    // Loading failures and a missing drawer or status routine raise the program's Exception here.
    // After construction, m_gaveta, m_aciona and m_retorno are never null.
    explicit BibliotecaBematech(const QString &caminho)
        : m_biblioteca(carrega(caminho))
    {
        const QString faltando = QStringLiteral("A biblioteca da impressora fiscal não tem as rotinas esperadas: %1 (%2)");
        // The same message template is used for each of the three required routines.
        m_gaveta = exige<FnGaveta>("Bematech_FI_VerificaEstadoGaveta", faltando);
        m_aciona = exige<FnAciona>("Bematech_FI_AcionaGaveta", faltando);
        m_retorno = exige<FnRetorno>("Bematech_FI_RetornoImpressoraMFD", faltando);
        // The readings are looked for only when asked: a library used for
        // the drawer alone need not have them.
        m_reducaoZ = m_biblioteca->Rotina<FnReducaoZ>("Bematech_FI_ReducaoZ");
        // Rotina yields null when the name is absent, and existe checks for that when the reading
        // is called.
        m_leituraX = m_biblioteca->Rotina<FnLeituraX>("Bematech_FI_LeituraX");
        m_memoriaFiscal = m_biblioteca->Rotina<FnMemoriaFiscal>("Bematech_FI_LeituraMemoriaFiscalData");
        m_numeroSerie = m_biblioteca->Rotina<FnNumeroSerie>("Bematech_FI_NumeroSerie");
        m_sped = m_biblioteca->Rotina<FnSped>("Bematech_FI_GeraRegistrosSpedCompleto");
        m_sintegra = m_biblioteca->Rotina<FnSintegra>("Bematech_FI_RelatorioSintegraMFD");
        m_numeroCupom = m_biblioteca->Rotina<FnNumeroCupom>("Bematech_FI_NumeroCupom");
        m_cancelaCupom = m_biblioteca->Rotina<FnCancelaCupom>("Bematech_FI_CancelaCupom");
        m_downloadMFD = m_biblioteca->Rotina<FnDownloadMFD>("Bematech_FI_DownloadMFD");
        m_cat52 = m_biblioteca->Rotina<FnCat52>("Bematech_FI_GeraRegistrosCAT52MFDEx");
        m_totalizadores = m_biblioteca->Rotina<FnTotalizadores>("Bematech_FI_VerificaTotalizadoresParciais");
        m_formatoMFD = m_biblioteca->Rotina<FnFormatoMFD>("Bematech_FI_FormatoDadosMFD");
    }

    // The library writes the drawer state through the pointer; the return value is its code for
    // the call.
    int VerificaEstadoGaveta(int &estado) override { return m_gaveta(&estado); }
    int AcionaGaveta() override { return m_aciona(); }
    int RetornoImpressoraMFD(int &ack, int &st1, int &st2, int &st3) override
    {
        // The four bytes come back through pointers. StatusImpressoraMFD reads ack, st1 and st2
        // and ignores st3.
        return m_retorno(&ack, &st1, &st2, &st3);
    }
    int ReducaoZ(const QString &data, const QString &hora) override
    {
        // The byte arrays live until the end of the function, so the pointers passed stay valid
        // for the whole call.
        const QByteArray d = data.toLatin1(), h = hora.toLatin1();
        return existe(m_reducaoZ, "Bematech_FI_ReducaoZ")(d.constData(), h.constData());
    }
    int LeituraX() override { return existe(m_leituraX, "Bematech_FI_LeituraX")(); }
    int LeituraMemoriaFiscalData(const QString &inicial, const QString &final_) override
    {
        const QByteArray i = inicial.toLatin1(), f = final_.toLatin1();
        return existe(m_memoriaFiscal, "Bematech_FI_LeituraMemoriaFiscalData")(i.constData(), f.constData());
    }
    int NumeroSerie(QString &serie) override
    {
        // The library fills the blanks it is given and nothing beyond them.
        char buffer[16] = "               ";
        // existe raises Exception before the call if the library lacks the routine, so buffer and
        // serie are left untouched in that case.
        const int retorno = existe(m_numeroSerie, "Bematech_FI_NumeroSerie")(buffer);
        // Re-terminates after the call, so the text is at most 15 characters even if the library
        // overwrote the last byte.
        buffer[15] = '\0';
        serie = QString::fromLatin1(buffer);
        return retorno;
    }

    int GeraRegistrosSpedCompleto(const QStringList &argumentos) override
    {
        // Always eleven texts. Missing arguments become empty texts and extra ones are dropped, so
        // a[0]..a[10] exist.
        const QList<QByteArray> a = latin1(argumentos, 11);
        return existe(m_sped, "Bematech_FI_GeraRegistrosSpedCompleto")(
            a[0].constData(), a[1].constData(), a[2].constData(), a[3].constData(), a[4].constData(),
            a[5].constData(), a[6].constData(), a[7].constData(), a[8].constData(), a[9].constData(),
            a[10].constData());
    }
    int RelatorioSintegraMFD(int tipo, const QStringList &textos) override
    {
        // Thirteen texts follow the leading integer kind; they are padded or cut the same way.
        const QList<QByteArray> a = latin1(textos, 13);
        return existe(m_sintegra, "Bematech_FI_RelatorioSintegraMFD")(
            tipo, a[0].constData(), a[1].constData(), a[2].constData(), a[3].constData(), a[4].constData(),
            a[5].constData(), a[6].constData(), a[7].constData(), a[8].constData(), a[9].constData(),
            a[10].constData(), a[11].constData(), a[12].constData());
    }

    int NumeroCupom(QString &numero) override
    {
        // Six blanks and a terminator. Blanks the library leaves are trimmed away, so an unfilled
        // buffer gives an empty number.
        char buffer[7] = "      ";
        const int retorno = existe(m_numeroCupom, "Bematech_FI_NumeroCupom")(buffer);
        buffer[6] = '\0';
        numero = QString::fromLatin1(buffer).trimmed();
        return retorno;
    }
    int CancelaCupom() override { return existe(m_cancelaCupom, "Bematech_FI_CancelaCupom")(); }
    int DownloadMFD(const QString &arquivo, const QString &tipo, const QString &inicial, const QString &final_,
                    const QString &usuario) override
    {
        // The five texts, converted in parameter order.
        const QList<QByteArray> a = latin1({arquivo, tipo, inicial, final_, usuario}, 5);
        return existe(m_downloadMFD, "Bematech_FI_DownloadMFD")(a[0].constData(), a[1].constData(), a[2].constData(),
                                                                a[3].constData(), a[4].constData());
    }
    int GeraRegistrosCAT52MFDEx(const QString &arquivo, const QString &data, const QString &destino) override
    {
        // Three texts: file, date and destination, in that order.
        const QList<QByteArray> a = latin1({arquivo, data, destino}, 3);
        return existe(m_cat52, "Bematech_FI_GeraRegistrosCAT52MFDEx")(a[0].constData(), a[1].constData(),
                                                                      a[2].constData());
    }

    int VerificaTotalizadoresParciais(QString &totalizadores) override
    {
        // The library fills the blanks it is given and nothing beyond them.
        char buffer[446];
        // 445 blanks and a terminator in a 446-byte buffer. The byte at 445 is set again after the
        // call, which bounds the text at 445 characters.
        std::memset(buffer, ' ', 445);
        buffer[445] = '\0';
        const int retorno = existe(m_totalizadores, "Bematech_FI_VerificaTotalizadoresParciais")(buffer);
        buffer[445] = '\0';
        totalizadores = QString::fromLatin1(buffer);
        return retorno;
    }
    int FormatoDadosMFD(const QString &origem, const QString &destino, const QString &formato, const QString &tipo,
                        const QString &inicial, const QString &final_, const QString &usuario) override
    {
        // Seven texts, converted in parameter order.
        const QList<QByteArray> a = latin1({origem, destino, formato, tipo, inicial, final_, usuario}, 7);
        return existe(m_formatoMFD, "Bematech_FI_FormatoDadosMFD")(a[0].constData(), a[1].constData(),
                                                                   a[2].constData(), a[3].constData(),
                                                                   a[4].constData(), a[5].constData(),
                                                                   a[6].constData());
    }

private:
    // Exactly `quantos` texts in the library's code page; missing ones empty.
    static QList<QByteArray> latin1(const QStringList &textos, int quantos)
    {
        // Conversion to Latin-1 drops characters outside that code page.
        QList<QByteArray> a;
        for (int i = 0; i < quantos; ++i)
            a << (i < textos.size() ? textos[i].toLatin1() : QByteArray());
        return a;
    }

    // The run-time loading service raises its own kind; this unit's callers
    // expect the program's.
    static std::unique_ptr<kv::BibliotecaDinamica> carrega(const QString &caminho)
    {
        // Passes an empty folder and the configured path. The message template receives the path
        // and the loader's reason.
        try {
            return std::make_unique<kv::BibliotecaDinamica>(
                QString(), caminho, QStringLiteral("Não foi possível carregar a biblioteca da impressora fiscal %1: %2"));
        } catch (const ERURoException &e) {
            // Re-raised with the loader's own message text.
            throw Exception(e.message());
        }
    }

    // Resolves a routine that the object cannot work without. The loader's exception becomes
    // Exception with its message kept.
    template <typename Fn>
    Fn exige(const char *nome, const QString &mensagem) const
    {
        try {
            return m_biblioteca->Exige<Fn>(nome, mensagem);
        } catch (const ERURoException &e) {
            throw Exception(e.message());
        }
    }

    // Applies to the routines looked up lazily. A null pointer means the library lacks the
    // routine, and the call is refused by name instead of jumping through null.
    template <typename Fn>
    static Fn existe(Fn rotina, const char *nome)
    {
        if (!rotina)
            throw Exception(QStringLiteral("A biblioteca da impressora fiscal não tem a rotina %1.")
                                .arg(QString::fromLatin1(nome)));
        return rotina;
    }

    // Declared first, so it is built before the initialiser list and the constructor body bind
    // routines from it.
    std::unique_ptr<kv::BibliotecaDinamica> m_biblioteca;
    // The routines from here through m_formatoMFD may stay null; existe checks them when called.
    FnReducaoZ m_reducaoZ = nullptr;
    FnLeituraX m_leituraX = nullptr;
    FnMemoriaFiscal m_memoriaFiscal = nullptr;
    FnNumeroSerie m_numeroSerie = nullptr;
    FnSped m_sped = nullptr;
    FnSintegra m_sintegra = nullptr;
    FnNumeroCupom m_numeroCupom = nullptr;
    FnCancelaCupom m_cancelaCupom = nullptr;
    FnDownloadMFD m_downloadMFD = nullptr;
    FnCat52 m_cat52 = nullptr;
    FnTotalizadores m_totalizadores = nullptr;
    FnFormatoMFD m_formatoMFD = nullptr;
    // These three are bound by exige, so they are non-null once construction succeeds.
    FnGaveta m_gaveta = nullptr;
    FnAciona m_aciona = nullptr;
    FnRetorno m_retorno = nullptr;
};

} // namespace

namespace kv {

// Defined out of line so the interface has a place for its virtual destructor.
ImpressoraBematech::~ImpressoraBematech() = default;

// Empty unless assigned elsewhere. StatusImpressoraMFD falls back to a queued application quit
// when it is empty.
std::function<void()> EncerraAplicacaoHook;
// Empty unless assigned. MostraCat52 then shows that the routine is unavailable.
std::function<void()> MostraCat52Hook;

std::unique_ptr<ImpressoraBematech> CarregaBibliotecaBematech(const QString &caminho)
{
    // Loading errors and missing required routines come out as Exception from the constructor.
    return std::make_unique<BibliotecaBematech>(caminho);
}

// Names the setting key and the settings file in native separators, so the user knows where to put
// the library path.
QString MensagemBibliotecaNaoConfigurada()
{
    return QStringLiteral("Biblioteca da impressora fiscal não configurada: informe o caminho da biblioteca do "
                          "fabricante na configuração \"%1\" deste usuário (arquivo \"%2\").")
        .arg(QString::fromLatin1(ChaveBibliotecaBematech), QDir::toNativeSeparators(ArquivoRegistro()));
}

std::unique_ptr<ImpressoraBematech> BibliotecaBematechConfigurada()
{
    // Reads the setting afresh on each call and trims it. A value made only of blanks counts as
    // not configured.
    const QString caminho = LeRegistro(QString::fromLatin1(ChaveBibliotecaBematech)).trimmed();
    if (caminho.isEmpty())
        throw Exception(MensagemBibliotecaNaoConfigurada());
    return CarregaBibliotecaBematech(caminho);
}

} // namespace kv

// An empty text means success. A code outside the table gets a text that names the code.
QString TextoRetornoBematech(int retorno)
{
    if (retorno == RetornoSucessoBematech)
        return QString();
    for (const Retorno &r : kRetornos)
        if (r.codigo == retorno)
            return QString::fromUtf8(r.mensagem);
    return QStringLiteral("A biblioteca da impressora fiscal respondeu o código %1, desconhecido: a operação não foi "
                          "feita.")
        .arg(retorno);
}

// Shows the box and returns false for every code except the success code. For example, -6 shows
// "Impressora Desligada ou Desconectada" under "Atenção"; an unknown -99 shows the unknown-code
// text under "Erro".
bool VerificaRetornoBematech(int retorno)
{
    // Only the library's success code is success: a code outside its table
    // (a newer library's, or garbage) was taken as one, and the caller went
    // on as if the printer had done what it never did.
    if (retorno == RetornoSucessoBematech)
        return true;
    // Unknown codes keep this default, so they are shown as errors.
    bool erro = true;
    for (const Retorno &r : kRetornos)
        if (r.codigo == retorno)
            erro = r.erro;
    caixaMensagem(TextoRetornoBematech(retorno), erro);
    return false;
}

// The library's return code is ignored. If the library never writes the state, estado stays -1 and
// the drawer counts as closed; only 0 counts as open.
bool GavetaAberta()
{
    int estado = -1;
    kv::BibliotecaBematechConfigurada()->VerificaEstadoGaveta(estado);
    return estado == 0;
}

int AcionaGavetaBematech()
{
    // Each wrapper below loads the configured library for a single call and unloads it when the
    // statement ends. A missing setting raises the not-configured Exception.
    return kv::BibliotecaBematechConfigurada()->AcionaGaveta();
}

int ReducaoZBematech(const QString &data, const QString &hora)
{
    return kv::BibliotecaBematechConfigurada()->ReducaoZ(data, hora);
}

int LeituraXBematech()
{
    return kv::BibliotecaBematechConfigurada()->LeituraX();
}

int LeituraMemoriaFiscalDataBematech(const QString &inicial, const QString &final_)
{
    return kv::BibliotecaBematechConfigurada()->LeituraMemoriaFiscalData(inicial, final_);
}

// Has its own table, with 1 read as "OK.". Codes outside the table give a fixed text instead of
// the code.
QString TextoRetornoLeituraMemoriaFiscal(int retorno)
{
    static const struct {
        int codigo;
        const char *texto;
    } textos[] = {
        {0, "Erro de comunicação."},
        {1, "OK."},
        {-2, "Parâmetro inválido na função."},
        {-4, "O arquivo de inicialização BemaFI32.ini não foi encontrado no diretório de sistema do Windows."},
        {-5, "Erro ao abrir a porta de comunicação."},
        {-27, "Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2)."},
    };
    for (const auto &t : textos)
        if (t.codigo == retorno)
            return QStringLiteral("O Retorno foi: ") + QString::fromUtf8(t.texto);
    return QStringLiteral("Nao foi possivel obter o retorno");
}

int NumeroSerieBematech(QString &serie)
{
    return kv::BibliotecaBematechConfigurada()->NumeroSerie(serie);
}

int NumeroCupomBematech(QString &numero)
{
    return kv::BibliotecaBematechConfigurada()->NumeroCupom(numero);
}

int CancelaCupomBematech()
{
    return kv::BibliotecaBematechConfigurada()->CancelaCupom();
}

int VerificaTotalizadoresParciaisBematech(QString &totalizadores)
{
    return kv::BibliotecaBematechConfigurada()->VerificaTotalizadoresParciais(totalizadores);
}

int DownloadMFDBematech(const QString &arquivo)
{
    // Passes type "0" and leaves the dates and user empty.
    return kv::BibliotecaBematechConfigurada()->DownloadMFD(arquivo, QStringLiteral("0"), QString(), QString(),
                                                            QString());
}

int FormatoDadosMFDBematech(const QString &arquivo, const QString &saida)
{
    // Passes format and type "0" and leaves the range and user empty.
    return kv::BibliotecaBematechConfigurada()->FormatoDadosMFD(arquivo, saida, QStringLiteral("0"),
                                                                QStringLiteral("0"), QString(), QString(), QString());
}

void MostraCat52()
{
    // Without a hook, the user gets the unavailable-routine message in box kind 8 instead of the
    // dialog.
    if (!kv::MostraCat52Hook) {
        Mensagem(kv::RotinaIndisponivel(QStringLiteral("Salvar Arquivo CAT-52")), 8);
        return;
    }
    kv::MostraCat52Hook();
}

// Returns the texts of the set status bits, or nullopt when the printer answered NAK. In the NAK
// case the application is also being ended.
std::optional<QStringList> StatusImpressoraMFD(kv::MemoBase *memo)
{
    int ack = 0, st1 = 0, st2 = 0, st3 = 0;
    kv::BibliotecaBematechConfigurada()->RetornoImpressoraMFD(ack, st1, st2, st3);
    QStringList lista;
    // 21 is NAK. The box is shown first, then the application is ended.
    if (ack == 21) {
        caixaMensagem(QStringLiteral("A Impressora retornou NAK. O programa será abortado!"), true);
        if (kv::EncerraAplicacaoHook)
            kv::EncerraAplicacaoHook();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return std::nullopt;
    }
    // Only an ACK (6) reply has its status bits read; any other reply gives an empty list.
    if (ack == 6) {
        adicionaBits(st1, kBitsST1, lista);
        adicionaBits(st2, kBitsST2, lista);
    }
    // The memo is optional. Each line is appended to it, and the list is returned either way.
    if (memo)
        for (const QString &l : lista)
            memo->appendPlainText(l);
    return lista;
}

// ---------------------------------------------------------------------------
// The download entry points

namespace kv {

// The virtual destructor is defined out of line, as for ImpressoraBematech.
DownloadsBematech::~DownloadsBematech() = default;

namespace {

// The download interface. All of its routines are required at load, and it raises ERURoException
// rather than the program's Exception.
class DownloadsBematechCarregada : public DownloadsBematech
{
public:
    using FnVersao = int (*)(char *);
    using FnSemArgumentos = int (*)();
    using FnEspelho = int (*)(const char *, const char *, const char *, const char *, const char *, const char *,
                              const char *);
    using FnArquivoMFD = int (*)(int, const char *, const char *, const char *, const char *, const char *, int,
                                 const char *, const char *, int);
    using FnDownloadMFD = int (*)(const char *, const char *, const char *, const char *, const char *);
    using FnDownloadMF = int (*)(const char *);
    using FnCat52 = int (*)(const char *, const char *);
    using FnSintegra = int (*)(int, const char *, const char *, const char *, const char *, const char *,
                               const char *, const char *, const char *, const char *, const char *, const char *,
                               const char *, const char *);
    using FnSped = int (*)(int, const char *, const char *, const char *, const char *, const char *, const char *,
                           const char *, const char *, const char *, const char *);

    DownloadsBematechCarregada(const QString &pasta, const QString &arquivo)
    {
        // The template takes the routine name. Text after the colon ends with the library file
        // name.
        const QString falha = QStringLiteral("Erro ao carregar a função:%1 de: ") + arquivo;
        try {
            m_biblioteca = std::make_unique<BibliotecaDinamica>(pasta, arquivo);
        } catch (const ERURoException &) {
            // A library that cannot be loaded is reported under the version routine's name.
            throw ERURoException(falha.arg(QStringLiteral("Bematech_FI_VersaoDll")));
        }
        // Deduces each pointer's type from its member, and fails on the first name that the
        // library lacks.
        const auto exige = [&](auto &destino, const char *nome) {
            using Fn = std::remove_reference_t<decltype(destino)>;
            destino = m_biblioteca->Rotina<Fn>(nome);
            if (!destino)
                throw ERURoException(falha.arg(QString::fromLatin1(nome)));
        };
        exige(m_versao, "Bematech_FI_VersaoDll");
        exige(m_reload, "Bematech_FI_ReloadINIFile");
        exige(m_abre, "Bematech_FI_AbrePortaSerial");
        exige(m_fecha, "Bematech_FI_FechaPortaSerial");
        exige(m_arquivoMFD, "Bematech_FI_ArquivoMFDPath");
        exige(m_espelho, "Bematech_FI_EspelhoMFD");
        exige(m_cat52, "Bematech_FI_GeraRegistrosCAT52MFD");
        exige(m_downloadMFD, "Bematech_FI_DownloadMFD");
        exige(m_downloadMF, "Bematech_FI_DownloadMF");
        exige(m_sintegra, "Bematech_FI_RelatorioSintegraMFD");
        exige(m_sped, "Bematech_FI_GeraRegistrosSpedCompleto");
    }

    int VersaoDll(QString &versao) override
    {
        // Ten blanks and a terminator. The byte at 10 is re-terminated after the call, so the
        // version text is at most 10 characters.
        char buffer[11] = "          ";
        const int r = m_versao(buffer);
        buffer[10] = 0;
        versao = QString::fromLatin1(buffer);
        return r;
    }
    int ReloadINIFile() override { return m_reload(); }
    int AbrePortaSerial() override { return m_abre(); }
    int FechaPortaSerial() override { return m_fecha(); }
    int EspelhoMFD(const QString &arquivo, const QString &inicial, const QString &final_, const QString &tipo,
                   const QString &usuario, const QString &chave1, const QString &chave2) override
    {
        // Seven calls to l, all kept among the last 32 texts, so every pointer is still held when
        // the library runs.
        return m_espelho(l(arquivo), l(inicial), l(final_), l(tipo), l(usuario), l(chave1), l(chave2));
    }
    int ArquivoMFDPath(const QString &arquivo, const QString &inicial, const QString &final_, const QString &tipo,
                       const QString &usuario, int finalidade, const QString &chave1, const QString &chave2) override
    {
        // The leading and trailing integers are fixed values; only the texts and finalidade come
        // from the caller.
        return m_arquivoMFD(0, l(arquivo), l(inicial), l(final_), l(tipo), l(usuario), finalidade, l(chave1),
                            l(chave2), 1);
    }
    int DownloadMFD(const QString &arquivo, const QString &tipo, const QString &inicial, const QString &final_,
                    const QString &usuario) override
    {
        return m_downloadMFD(l(arquivo), l(tipo), l(inicial), l(final_), l(usuario));
    }
    int DownloadMF(const QString &arquivo) override { return m_downloadMF(l(arquivo)); }
    int GeraRegistrosCAT52MFD(const QString &arquivo, const QString &data) override
    {
        return m_cat52(l(arquivo), l(data));
    }
    int RelatorioSintegraMFD(const QString &arquivo, const QString &mes, const QString &ano) override
    {
        // Only the file, month and year come from the caller; the kind and the remaining texts are
        // fixed.
        return m_sintegra(63, l(arquivo), l(mes), l(ano), "RAZAOSOCIAL", "ENDERECO", "12345", "COMP", "BAIRRO",
                          "CIDADE", "12345678", "12345678", "12345678", "CONTATO");
    }
    int GeraRegistrosSpedCompleto(const QString &arquivo, const QString &inicial, const QString &final_) override
    {
        // Only the file and the date range come from the caller; the other arguments are fixed.
        return m_sped(0, l(arquivo), l(inicial), l(final_), "T", "5102", " ", "00,00", "00,00", "TESTE", "1234567");
    }

private:
    // The text as the library takes it, alive until the call returns.
    const char *l(const QString &texto)
    {
        // Each converted text is kept in m_textos. Moving a QByteArray within the vector keeps its
        // data, so earlier pointers survive growth and erasure.
        m_textos.push_back(texto.toLatin1());
        // Only the 32 newest texts are kept. The 33rd call drops the oldest one, whose pointer
        // then dangles.
        if (m_textos.size() > 32)
            m_textos.erase(m_textos.begin());
        return m_textos.back().constData();
    }

    std::unique_ptr<BibliotecaDinamica> m_biblioteca;
    std::vector<QByteArray> m_textos;
    FnVersao m_versao = nullptr;
    FnSemArgumentos m_reload = nullptr;
    FnSemArgumentos m_abre = nullptr;
    FnSemArgumentos m_fecha = nullptr;
    FnArquivoMFD m_arquivoMFD = nullptr;
    FnEspelho m_espelho = nullptr;
    FnCat52 m_cat52 = nullptr;
    FnDownloadMFD m_downloadMFD = nullptr;
    FnDownloadMF m_downloadMF = nullptr;
    FnSintegra m_sintegra = nullptr;
    FnSped m_sped = nullptr;
};

} // namespace

std::unique_ptr<DownloadsBematech> CarregaDownloadsBematech(const QString &pasta, const QString &arquivo)
{
    // Raises ERURoException if the library or any of its eleven routines is missing.
    return std::make_unique<DownloadsBematechCarregada>(pasta, arquivo);
}

QString MensagemErroDLLBematech(int codigo)
{
    // For example, -6 gives "Cod.: -6 - Impressora Desligada ou Desconectada". An unknown code
    // gives only "Cod.: " and the number.
    QString r = QStringLiteral("Cod.: ") + QString::number(codigo);
    for (const Retorno &c : kRetornos)
        if (c.codigo == codigo)
            r += QStringLiteral(" - ") + QString::fromUtf8(c.mensagem);
    return r;
}

} // namespace kv
