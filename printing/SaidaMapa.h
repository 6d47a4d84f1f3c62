#pragma once
// What the text picking maps share around their pages: the two passes, the
// check that the loading may still be mapped, the printing pass into the
// port or the desktop file "Mapa.txt", the set-up bytes sent first to a
// port, and the one report of a print that failed on the way.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class SaidaImpressao;

// Opens the output of `porta` ("<Arquivo>" is "Mapa.txt" on the desktop),
// sends the set-up to a port, runs `passo` and closes; the file then opens
// in the text editor. A failure on the way closes the output and, with
// `mensagens`, tells the user to check the printer and reprint the map;
// false then.
// The printer set-up of the maps of 156 columns (12 characters per inch,
// lines of 66/360 inch) and of those of 131 (10 per inch, pages of 66 lines).
QList<QByteArray> ConfiguracaoMapaLargo();
QList<QByteArray> ConfiguracaoMapaEstreito();

// A map written to a file: the file opens in the text editor and the user
// is told its name (an editor that does not start leaves nothing on screen).
void AvisaMapaEmArquivo(const QString &arquivo);

// While one lives, the notices above are kept instead of shown (a map
// printed inside a transaction shows nothing with the rows locked); Mostra,
// once the transaction is over, shows them. Dropped unshown otherwise.
class AvisosMapaAdiados
{
public:
    AvisosMapaAdiados();
    ~AvisosMapaAdiados();
    AvisosMapaAdiados(const AvisosMapaAdiados &) = delete;
    AvisosMapaAdiados &operator=(const AvisosMapaAdiados &) = delete;
    void Mostra();

private:
    friend void AvisaMapaEmArquivo(const QString &arquivo);
    AvisosMapaAdiados *m_anterior;
    QStringList m_arquivos;
};

// The counter sale's line of a map: the order's customer and number and,
// once the sale is invoiced, its invoice ("Nota Fiscal: number-series").
QString LinhaClienteBalcao(const QString &cliente, const QString &pedido, const QString &numeroNota,
                           const QString &serieNota);

bool ImprimeMapaTexto(const QString &porta, const QList<QByteArray> &configuracao,
                      const std::function<void(SaidaImpressao &)> &passo, bool mensagens);

// The two passes of a map: `passo` with no output lays the pages out and
// counts them; then, when `disponivel` (if given) still finds the loading
// open for mapping, the printing pass through ImprimeMapaTexto. An
// unavailable loading prints nothing and, with `mensagens`, says so.
void ImprimeMapaDuasPassagens(const std::function<void(SaidaImpressao *)> &passo,
                              const std::function<bool()> &disponivel, const QString &porta,
                              const QList<QByteArray> &configuracao, bool mensagens);

} // namespace kv
