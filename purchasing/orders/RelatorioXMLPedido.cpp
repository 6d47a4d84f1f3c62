/*
 * Builds the HTML of the XML-capture report. Free functions return fixed pieces of markup, and
 * RelatorioXMLPedido keeps the added fragments as lines and hands the wrapped document to the
 * `mostra` callback. Adding a fragment shows the document only once the wait since the last
 * showing has passed, so a fragment may stay pending until a later add or an explicit Descarrega.
 * Limpa empties the lines and resets the timing, and Carrega replaces them with a stored text.
 */
#include "purchasing/orders/RelatorioXMLPedido.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace kv {

QString TextoHTML(const QString &texto) { return texto.toHtmlEscaped(); }

QString LinhaHorizontalHTML() { return QStringLiteral("<hr>"); }

QString DivHTML(const QString &texto, bool negrito, const QString &cor, const QString &estiloExtra)
{
    // Texto and estiloExtra go in as given, so outside text must pass through TextoHTML first;
    // without bold the style starts with ";color:".
    return QStringLiteral("<div style = \"") + (negrito ? QStringLiteral("font-weight: bold") : QString())
           + QStringLiteral(";color:") + cor + QLatin1Char(';') + estiloExtra + QStringLiteral("\">") + texto
           + QStringLiteral("</div>");
}

QString CelulaHTML(const QString &conteudo, int largura, const QString &estiloExtra)
{
    return QStringLiteral("<td style=\"width: ") + QString::number(largura)
           + QStringLiteral("px;border: 1px solid black;") + estiloExtra + QStringLiteral("\">") + conteudo
           + QStringLiteral("</td>");
}

// With `fecha` false the table is left open, so rows from later fragments land inside it.
QString TabelaHTML(const QString &conteudo, bool fecha, int largura)
{
    return QStringLiteral("<table cellspacing=0; style=\"width: ") + QString::number(largura)
           + QStringLiteral("px; border: 1px solid black;\">") + conteudo
           + (fecha ? QStringLiteral("</table>") : QString());
}

QString LinhaHTML(const QStringList &textos)
{
    QString r = QStringLiteral("<tr>");
    for (const QString &t : textos)
        r += QStringLiteral("<td style=\"border: 1px solid black;\">") + t + QStringLiteral("</td>");
    return r + QStringLiteral("</tr>");
}

QString LinhaDivergenciaHTML(const QString &rotulo, const QString &valorPedido, const QString &valorNota,
                             const QString &tipo)
{
    // Only the exact string "advertencia" gives the yellow cell; any other string, the empty one
    // included, gives red. The four cells are 50 + 200 + 200 + 200 = 650 px wide.
    const bool advertencia = tipo == QLatin1String("advertencia");
    const QString fundo = advertencia ? QStringLiteral("yellow") : QStringLiteral("red");
    const QString letra = advertencia ? QStringLiteral("black") : QStringLiteral("red");
    const QString preto = QStringLiteral("black");
    return QStringLiteral("<tr>")
           + CelulaHTML(DivHTML(QStringLiteral("!"), true, preto, QStringLiteral("text-align:center")), 50,
                        QStringLiteral("background-color:") + fundo + QStringLiteral(";color:") + letra)
           + CelulaHTML(DivHTML(QStringLiteral("Divergencia: \"") + TextoHTML(rotulo) + QLatin1Char('"'), false, preto),
                        200)
           + CelulaHTML(DivHTML(QStringLiteral("Pedido<br>Nota"), false, preto), 200)
           + CelulaHTML(DivHTML(TextoHTML(valorPedido) + QStringLiteral("<br>") + TextoHTML(valorNota), false, preto), 200)
           + QStringLiteral("</tr>");
}

RelatorioXMLPedido::RelatorioXMLPedido(std::function<void(const QString &)> mostra, std::function<qint64()> relogio)
    : m_mostra(std::move(mostra)), m_relogio(std::move(relogio))
{
    // Without a clock, a started QElapsedTimer is held by shared_ptr inside the lambda, so every
    // copy of the function reads the same timer.
    if (!m_relogio) {
        auto inicio = std::make_shared<QElapsedTimer>();
        inicio->start();
        m_relogio = [inicio] { return inicio->elapsed(); };
    }
}

void RelatorioXMLPedido::Limpa()
{
    m_linhas.clear();
    m_pendente = false;
    // -1 makes the next AdicionaHTML show at once.
    m_ultima = -1;
    m_espera = Intervalo;
    if (m_mostra)
        m_mostra(QString());
}

QString RelatorioXMLPedido::Documento() const
{
    return QStringLiteral("<html><body style = 'font-size:15px;' >") + Texto() + QStringLiteral("</body></html>");
}

void RelatorioXMLPedido::AdicionaHTML(const QString &fragmento, bool envolve)
{
    m_linhas << (envolve ? QStringLiteral("<div>") + fragmento + QStringLiteral("</div>") : fragmento);
    m_pendente = true;
    const qint64 agora = m_relogio();
    // The first fragment after Limpa shows at once; later ones show only after m_espera ms since
    // the last showing, and otherwise stay pending.
    if (m_ultima < 0 || agora - m_ultima >= m_espera)
        Descarrega();
}

void RelatorioXMLPedido::Descarrega()
{
    if (!m_pendente)
        return;
    m_pendente = false;
    // Example: a showing that takes 100 ms sets m_espera to max(250, 400) = 400; one that takes 30
    // ms leaves it at 250.
    const qint64 inicio = m_relogio();
    if (m_mostra)
        m_mostra(Documento());
    m_ultima = m_relogio();
    // Showing grows with the report: the next showing waits four times as
    // long as this one took, so showing stays a fixed share of the capture.
    m_espera = std::max(Intervalo, 4 * (m_ultima - inicio));
}

void RelatorioXMLPedido::Carrega(const QString &texto)
{
    // An empty text gives no lines rather than one empty line, so Texto() returns it unchanged; it
    // is shown without the html/body wrapper.
    m_linhas = texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));
    m_pendente = false;
    if (m_mostra)
        m_mostra(texto);
}

} // namespace kv
