#pragma once
// Prints the report files that screens run by name as the program does
// (company header, the caller's parameters and datasets), from the source
// tree's folder "RAV", into PDF files whose extracted text a test reads.
// While one lives, it is the report run that the screens reach. For the
// tests of folders that link the core services; header only, so the other
// folders' tests do not link them.

#include "core/ArquivoRave.h"
#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/report/Pintura.h"
#include "platform/report/RelatorioArquivo.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace kv::test {

class ImpressaoRave
{
public:
    struct Impressao {
        QString arquivo;
        QStringList nomes, valores;
        int paginas = 0;
        // pdftotext's reading of the PDF, columns kept apart by blanks.
        QString texto;
    };

    ImpressaoRave()
    {
        ExecutaRaveHook = [this](const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                                 const ConexoesRave &conexoes) { imprime(arquivo, nomes, valores, conexoes); };
    }
    ~ImpressaoRave() { ExecutaRaveHook = nullptr; }
    ImpressaoRave(const ImpressaoRave &) = delete;
    ImpressaoRave &operator=(const ImpressaoRave &) = delete;

    QList<Impressao> impressoes;

    // The text of the last print; empty when nothing printed.
    QString texto() const { return impressoes.isEmpty() ? QString() : impressoes.last().texto; }
    // What the last print lacks of the texts expected, the current
    // company's name first among them (the header every report shows).
    QStringList Faltam(const QStringList &esperados) const
    {
        QStringList faltam;
        const QString empresa =
            RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), CodigoEmpresa).toString();
        for (const QString &e : QStringList{empresa} + esperados)
            if (e.isEmpty() || !texto().contains(e))
                faltam << (e.isEmpty() ? QStringLiteral("<empty>") : e);
        return faltam;
    }

    // The folder "RAV" of the source tree (ctest gives its root to every
    // test; run by hand, the path this header was compiled from).
    static QString PastaRAV()
    {
        QString raiz = qEnvironmentVariable("KV_SOURCE_DIR");
        if (raiz.isEmpty())
            raiz = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../.."));
        return QDir(raiz).filePath(QStringLiteral("RAV"));
    }

    // Fixture statements giving the company a municipality, without which
    // no report shows its header: the company's row is read joined to it.
    static QString SqlEmpresaComCidade(int empresa)
    {
        return QStringLiteral(
                   "insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP') on conflict do "
                   "nothing; insert into par (parcod, pardes, parmuncod) values (%1, 'EMPRESA %1', 3550308) on "
                   "conflict (parcod) do update set parmuncod = 3550308; insert into emp (empparcod) values (%1) on "
                   "conflict do nothing;")
            .arg(empresa);
    }

private:
    void imprime(const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                 const ConexoesRave &conexoes)
    {
        auto projeto = PreparaArquivoRave(QDir(PastaRAV()).filePath(arquivo), nomes, valores, conexoes);
        const std::vector<PaginaRel> paginas = projeto->Gera(vuzov);
        const QString pdf = m_pasta.filePath(QStringLiteral("%1.pdf").arg(impressoes.size()));
        InfoDocumento info;
        info.titulo = projeto->Titulo();
        SalvaPDF(paginas, pdf, info);
        QProcess leitor;
        leitor.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        leitor.waitForFinished(60000);
        // As a reader copies it: a ligature ("fi") as its letters.
        const QString texto = QString::fromUtf8(leitor.readAllStandardOutput());
        impressoes.append({arquivo, nomes, valores, int(paginas.size()), texto.normalized(QString::NormalizationForm_KC)});
    }

    QTemporaryDir m_pasta;
};

} // namespace kv::test
