/*
 * Prints the text picking maps in two passes. The first pass runs the caller's step with no output
 * so it can lay out the pages. An optional check then confirms that the loading can still be
 * mapped. The printing pass opens the port or the desktop file, sends the set-up bytes, runs the
 * same step and closes. Any failure is caught and becomes false, with an optional message. File
 * notices go through AvisaMapaEmArquivo, which queues them while an AvisosMapaAdiados lives; these
 * objects form a stack linked by m_anterior.
 */
#include "printing/SaidaMapa.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "printing/TextoImpressao.h"

#include <QDir>

#include <exception>
#include <utility>

namespace kv {

QList<QByteArray> ConfiguracaoMapaLargo()
{
    return {QByteArray("\x1bx\x00", 3), QByteArray("\x1bM"), QByteArray("\x1b\x0f"), QByteArray("\x1b\x32"),
            QByteArray("\x1bO"), QByteArray("\x1b+B")};
}

QList<QByteArray> ConfiguracaoMapaEstreito()
{
    return {QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"), QByteArray("\x1b\x32"),
            QByteArray("\x1bO"), QByteArray("\x1b" "CB")};
}

bool ImprimeMapaTexto(const QString &porta, const QList<QByteArray> &configuracao,
                      const std::function<void(SaidaImpressao &)> &passo, bool mensagens)
{
    // The desktop path is the file that the output writes to when the port names a file rather
    // than a printer.
    SaidaImpressao saida(porta, QDir(PastaDesktop()).filePath(QStringLiteral("Mapa.txt")));
    try {
        saida.Abre();
        EnviaConfiguracao(saida, configuracao);
        passo(saida);
        saida.Fecha();
    } catch (const std::exception &) {
        // The print is lost either way: the user is told to print the map
        // again from the reprint screen, so a failing close adds nothing.
        try {
            saida.Fecha();
        } catch (const std::exception &) {
        }
        if (mensagens)
            Mensagem(QStringLiteral("Erro na Impressão!\r\n1 - Verifique se a impressora está on-line.\r\n"
                                    "2 - Utilize o ambiente de ReImpressão do Mapa de separação."),
                     8);
        return false;
    }
    // With mensagens the file opens and its name is announced, or queued by a live
    // AvisosMapaAdiados; without it the file only opens in the editor. Output sent to a port does
    // neither.
    if (saida.ParaArquivo() && mensagens)
        AvisaMapaEmArquivo(saida.NomeArquivo());
    else if (saida.ParaArquivo())
        AbreArquivo(saida.NomeArquivo());
    return true;
}

namespace {

// The notices kept by the innermost AvisosMapaAdiados alive, if any.
AvisosMapaAdiados *g_adiados = nullptr;

void mostraAviso(const QString &arquivo)
{
    AbreArquivo(arquivo);
    Mensagem(QStringLiteral("Mapa de separação gravado no arquivo \"%1\".").arg(QDir::toNativeSeparators(arquivo)), 8);
}

} // namespace

void AvisaMapaEmArquivo(const QString &arquivo)
{
    // Only the innermost live instance collects notices; the enclosing ones receive theirs only
    // when it passes them on in Mostra.
    if (g_adiados)
        g_adiados->m_arquivos << arquivo;
    else
        mostraAviso(arquivo);
}

// Each instance pushes itself and its destructor pops back to m_anterior, so instances must end in
// the reverse order of their creation.
AvisosMapaAdiados::AvisosMapaAdiados() : m_anterior(g_adiados)
{
    g_adiados = this;
}

AvisosMapaAdiados::~AvisosMapaAdiados()
{
    g_adiados = m_anterior;
}

void AvisosMapaAdiados::Mostra()
{
    // The instance unlinks itself before re-sending, so each notice reaches the enclosing instance
    // or is shown, and is not queued here again. The exchange empties the list, so a second Mostra
    // shows nothing.
    g_adiados = m_anterior;
    const QStringList arquivos = std::exchange(m_arquivos, {});
    for (const QString &arquivo : arquivos)
        AvisaMapaEmArquivo(arquivo);
}

QString LinhaClienteBalcao(const QString &cliente, const QString &pedido, const QString &numeroNota,
                           const QString &serieNota)
{
    QString linha = QStringLiteral("Cliente: ") + cliente + QStringLiteral("   Pedido: ") + pedido;
    // For cliente "X", pedido "12", nota "345" and serie "1" the line is "Cliente: X   Pedido: 12
    // Nota Fiscal: 345-1". An empty nota drops the invoice part even when a series is given.
    if (!numeroNota.isEmpty())
        linha += QStringLiteral("   Nota Fiscal: ") + numeroNota + u'-' + serieNota;
    return linha;
}

void ImprimeMapaDuasPassagens(const std::function<void(SaidaImpressao *)> &passo,
                              const std::function<bool()> &disponivel, const QString &porta,
                              const QList<QByteArray> &configuracao, bool mensagens)
{
    // The layout pass passes null, so passo must handle having no output.
    passo(nullptr);
    // An empty function skips the availability check, and the printing pass follows at once.
    if (disponivel && !disponivel()) {
        if (mensagens)
            Mensagem(QStringLiteral("Este carregamento não mais está disponível para mapeamento."), 4);
        return;
    }
    // The lambda turns the reference into the pointer that passo expects. ImprimeMapaTexto's
    // result is dropped, so a failure surfaces only through its own message.
    ImprimeMapaTexto(porta, configuracao, [&passo](SaidaImpressao &saida) { passo(&saida); }, mensagens);
}

} // namespace kv
