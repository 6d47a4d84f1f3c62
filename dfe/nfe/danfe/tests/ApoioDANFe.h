#pragma once
// Shared by the DANFE tests: a fixture note with its access key, reading a
// PDF back with the poppler tools and zbarimg, and a DANFE component that
// writes PDF without a preview.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "dfe/nfe/danfe/TfrlDANFeRLRetrato.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QStringList>

#include <functional>

namespace danfeteste {

// The note of the NF-e tests with one item per `itens`, totals summed and
// the access key in its Id.
inline void preencherNota(TNFe &n, int itens = 2, int numero = 1234)
{
    nfeteste::preencherBase(n);
    n.ide.nNF = numero;
    for (int i = 0; i < itens; ++i)
        nfeteste::novoItem(n, QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), "2", 50.0, "100.00");
    nfeteste::somarTotais(n);
    nfeteste::novoPagamento(n, fpDinheiro, "100");
    n.infNFe.Id = QStringLiteral("NFe") + GerarChaveAcesso(n.ide.cUF, n.ide.dhEmi, n.emit_.CNPJCPF, n.ide.serie,
                                                           n.ide.nNF, int(n.ide.tpEmis), n.ide.cNF, n.ide.mod, -1);
}

// A layout over one fixture note, laid out into pages as it prints.
template <typename Forma>
struct Leiaute {
    TRURoNFeDANFeRL danfe;
    TNFe nota;
    Forma forma;

    explicit Leiaute(int itens = 2) { preencherNota(nota, itens); }

    std::vector<kv::PaginaRel> prepara()
    {
        forma.fpNFe = &nota;
        forma.fpDANFe = &danfe;
        forma.Preparar();
        return forma.Paginas();
    }
    // Every text of every page, one per line.
    QString texto()
    {
        QStringList t;
        for (const kv::PaginaRel &p : prepara())
            t << p.Textos();
        return t.join(QLatin1Char('\n'));
    }
};

// The item count whose note takes exactly that many portrait pages, found on
// the layout model so the tests do not hang on the fonts' sizes.
inline int itensParaPaginas(int paginas)
{
    auto conta = [](int itens) { return int(Leiaute<TfrlDANFeRLRetrato>(itens).prepara().size()); };
    int itens = 10;
    while (conta(itens) < paginas)
        itens += 10;
    itens -= 9;
    while (conta(itens) < paginas)
        ++itens;
    return itens;
}

inline QString chave(const TNFe &n)
{
    return ExtrairChaveAcesso(n.infNFe.Id);
}

inline QString executa(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);  // zbarimg talks on stderr
    p.start(programa, argumentos);
    if (!p.waitForFinished(120000))
        return QStringLiteral("<%1 não terminou>").arg(programa);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString textoPDF(const QString &arquivo, int pagina = 0)
{
    QStringList args;
    if (pagina > 0)
        args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
    // The PDF keeps the font's ligatures; a reader sees "fl" and "fi".
    return executa(QStringLiteral("pdftotext"), args << arquivo << QStringLiteral("-"))
        .replace(QChar(0xFB02), QStringLiteral("fl"))
        .replace(QChar(0xFB01), QStringLiteral("fi"));
}

// The codes zbarimg reads on one page rendered at 300 dpi (as an office
// laser prints it), without their symbology prefix. At 150 dpi a module of
// the key's bar code is under two pixels wide: the rounding can merge
// neighbouring bars, and a note sent with a fresh key read on one run and
// not on the next.
inline QStringList codigosPagina(const QString &arquivo, int pagina, const QString &pasta)
{
    const QString base = pasta + QStringLiteral("/pagina%1").arg(pagina);
    executa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                         QString::number(pagina), QStringLiteral("-l"), QString::number(pagina),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), arquivo, base});
    const QString lido = executa(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), base + QStringLiteral(".png")});
    QStringList codigos;
    for (const QString &linha : lido.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        codigos << linha.section(QLatin1Char(':'), 1);
    return codigos;
}

inline int paginasPDF(const QString &arquivo)
{
    const QString info = executa(QStringLiteral("pdfinfo"), {arquivo});
    for (const QString &linha : info.split(QLatin1Char('\n')))
        if (linha.startsWith(QStringLiteral("Pages:")))
            return linha.mid(6).trimmed().toInt();
    return -1;
}

// A component that writes PDF into a folder and never opens a preview.
inline void configurar(TRURoNFeDANFeRL &danfe, const QString &pasta)
{
    danfe.MostraPreview = false;
    danfe.SetPathPDF(pasta + QLatin1Char('/'));
}

// The fixture note with that many items printed to PDF in that layout into
// the folder: the file's path.
inline QString pdfNota(TRURoNFeDANFeRL &danfe, TNFe &nota, TRURoTipoImpressao tipo, int itens, const QString &pasta)
{
    configurar(danfe, pasta);
    danfe.SetTipoDANFE(tipo);
    preencherNota(nota, itens);
    danfe.ImprimirDANFEPDF(&nota);
    return danfe.ArquivoPDF();
}

// The message of the NF-e exception the call raises, "<nada>" without one.
inline QString mensagem(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ERURoNFeException &e) {
        return e.message();
    }
    return QStringLiteral("<nada>");
}

// Writes bytes (a printed job, a stream) to a file of the folder to read
// them back with the poppler tools.
inline QString salvaJob(const QByteArray &dados, const QString &pasta, const QString &nome)
{
    const QString arquivo = QDir(pasta).filePath(nome);
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(dados);
    return arquivo;
}

inline bool fonteDisponivel()
{
    return QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family().contains(QStringLiteral("DejaVu"));
}

} // namespace danfeteste
