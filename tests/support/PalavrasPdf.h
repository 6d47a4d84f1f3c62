#pragma once
// The words of laid-out report pages written as PDF, with their boxes in
// points as pdftotext reads them, for tests that check where a text lands.

#include "platform/report/Pintura.h"

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace kv::test {

struct PalavraPdf {
    QString texto;
    double x, yMin, yMax;
    int pagina; // from 1
};

inline QList<PalavraPdf> PalavrasDoPdf(const std::vector<PaginaRel> &paginas)
{
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("paginas.pdf"));
    SalvaPDF(paginas, pdf, InfoDocumento());
    QProcess leitor;
    leitor.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    leitor.waitForFinished(60000);
    const QString html = QString::fromUtf8(leitor.readAllStandardOutput());
    QList<PalavraPdf> palavras;
    int pagina = 0;
    static const QRegularExpression marca(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = marca.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++pagina;
            continue;
        }
        palavras.append({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         pagina});
    }
    return palavras;
}

// Centimetres in points.
inline double PontosDeCm(double cm)
{
    return cm * 72.0 / 2.54;
}

} // namespace kv::test
