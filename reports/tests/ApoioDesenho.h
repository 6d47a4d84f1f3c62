#pragma once
// What the tests of the reports drawn page by page share: the recording
// canvas's lines read back as (page, kind, X, Y, bold, text), the pages of a
// screen's run written as PDF and read back with pdftotext, and a company
// with a municipality for the date line.

#include "platform/report/CanvasRave.h"
#include "platform/report/Pintura.h"
#include "reports/DesenhoRelatorio.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace kv::test {

struct TextoDesenhado {
    int pagina = 1;
    QChar alinhamento;  // 'E', 'C', 'D'
    double x = 0, y = 0;
    bool negrito = false;
    QString texto;
};

// The texts of a recording, each with the page it fell on.
inline std::vector<TextoDesenhado> TextosDesenhados(const CanvasGravacao &canvas)
{
    std::vector<TextoDesenhado> r;
    int pagina = 1;
    for (const QString &linha : canvas.Registro) {
        if (linha == QLatin1String("P")) {
            ++pagina;
            continue;
        }
        const QChar tipo = linha.at(0);
        if (tipo != u'E' && tipo != u'C' && tipo != u'D')
            continue;
        const int barra = linha.indexOf(u'|');
        const QStringList partes = linha.left(barra).split(u' ');
        r.push_back({pagina, tipo, partes.at(1).toDouble(), partes.at(2).toDouble(),
                     partes.last() == QLatin1String("B"), linha.mid(barra + 1)});
    }
    return r;
}

// The first text that starts with `inicio` (trailing blanks ignored), or
// null.
inline const TextoDesenhado *Procura(const std::vector<TextoDesenhado> &textos, const QString &inicio, int apos = -1)
{
    for (size_t i = size_t(apos + 1); i < textos.size(); ++i)
        if (textos[i].texto.startsWith(inicio))
            return &textos[i];
    return nullptr;
}

// While it lives, the screens' runs are written as PDF; texto() is
// pdftotext's reading (columns kept apart) of the last one.
class PdfDesenho
{
public:
    PdfDesenho()
    {
        SaidaDesenho = [this](std::vector<PaginaRel> &paginas) {
            ++execucoes;
            this->paginas = int(paginas.size());
            const QString arquivo = pasta.filePath(QStringLiteral("rel%1.pdf").arg(execucoes));
            m_arquivo = arquivo;
            SalvaPDF(paginas, arquivo, InfoDocumento());
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
            p.waitForFinished(30000);
            m_texto = QString::fromUtf8(p.readAllStandardOutput());
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {arquivo});
            info.waitForFinished(30000);
            m_info = QString::fromUtf8(info.readAllStandardOutput());
        };
    }
    ~PdfDesenho() { SaidaDesenho = nullptr; }
    PdfDesenho(const PdfDesenho &) = delete;
    PdfDesenho &operator=(const PdfDesenho &) = delete;

    QString texto() const { return m_texto; }
    QString arquivo() const { return m_arquivo; }
    // pdfinfo's page size: wider than tall.
    bool paisagem() const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+))")).match(m_info);
        return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
    }
    // The texts found in this order in the PDF text; the first missing one
    // (or empty when all are there).
    QString FaltaEmOrdem(const QStringList &esperados) const
    {
        int de = 0;
        for (const QString &e : esperados) {
            const int i = m_texto.indexOf(e, de);
            if (i < 0)
                return e;
            de = i + int(e.size());
        }
        return {};
    }

    int execucoes = 0;
    int paginas = 0;

private:
    QTemporaryDir pasta;
    QString m_texto, m_info, m_arquivo;
};

// The company (1) in a municipality, for the report's date line.
inline const char *EmpresaDesenho()
{
    return "insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP');"
           "insert into par (parcod, pardes, parmuncod) values (1, 'EMPRESA DEMONSTRA', 3550308);"
           "insert into emp (empparcod) values (1);";
}

} // namespace kv::test
