#pragma once
// The HTML report of a supplier XML captured on the entry from a purchase
// order: the fragment builders, each giving its piece of HTML exactly, and
// the report they are added to, one fragment per line. The report's text
// (without any html/body wrapper) is what the entry stores.
//
// Showing the whole report after every fragment would render a long
// capture once per line; the report shows it at most every `Intervalo`
// milliseconds (longer when showing itself takes long) and once more when
// the capture ends (Descarrega).

#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

// A text from outside the report (the supplier's note, a register) as the
// report shows it: its "<", ">", "&" and quotes escaped, never read as markup.
QString TextoHTML(const QString &texto);
QString LinhaHorizontalHTML();
QString DivHTML(const QString &texto, bool negrito, const QString &cor, const QString &estiloExtra = QString());
QString CelulaHTML(const QString &conteudo, int largura, const QString &estiloExtra = QString());
QString TabelaHTML(const QString &conteudo, bool fecha, int largura);
QString LinhaHTML(const QStringList &textos);
// `tipo` "advertencia": the XML's value was taken (yellow); any other kind
// is an error, only reported (red).
QString LinhaDivergenciaHTML(const QString &rotulo, const QString &valorPedido, const QString &valorNota,
                             const QString &tipo);

class RelatorioXMLPedido
{
public:
    static constexpr qint64 Intervalo = 250;

    // `mostra` gets the whole document to show (wrapped); `relogio` gives
    // milliseconds (a steady clock unless a test sets it).
    RelatorioXMLPedido(std::function<void(const QString &)> mostra, std::function<qint64()> relogio = {});

    void Limpa();
    // The fragment as a new line ("<div>" around it when `envolve`).
    void AdicionaHTML(const QString &fragmento, bool envolve = false);
    // Shows what was added since the last showing.
    void Descarrega();
    QString Texto() const { return m_linhas.join(QLatin1Char('\n')); }
    // A stored report, shown as stored (no wrapper).
    void Carrega(const QString &texto);
    // The document as the browser shows it during a capture.
    QString Documento() const;

private:
    std::function<void(const QString &)> m_mostra;
    std::function<qint64()> m_relogio;
    QStringList m_linhas;
    qint64 m_ultima = -1;
    qint64 m_espera = Intervalo;
    bool m_pendente = false;
};

} // namespace kv
