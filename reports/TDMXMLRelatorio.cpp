/*
 * Finds the working files' folder and moves a report's filter XML between that folder and the
 * relatorio table. GravaArquivoXML looks up the report's menuform and writes the column's text to
 * "<menuform>.xml". GravaXMLBanco reads the file back line by line into the column. Both check the
 * key with nomeSeguro before opening any file.
 */
#include "reports/TDMXMLRelatorio.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "reports/TDadosRelatorioJasper.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// A function-local static; it stays empty until DefinePastaTrabalhoRelatorios sets a folder.
QString &pastaDefinida()
{
    static QString pasta;
    return pasta;
}

// A routine key becomes a file name: only letters, digits and "_" keep a
// stored key from naming a file outside the working folder.
QString nomeSeguro(const QString &base)
{
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!valido.match(base).hasMatch())
        throw Exception(QStringLiteral("A rotina \"%1\" não serve de nome para o arquivo de filtros.").arg(base));
    return base;
}

} // namespace

namespace kv {

QString PastaTrabalhoRelatorios()
{
    QString pasta = pastaDefinida();
    if (pasta.isEmpty())
        pasta = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/kelvora/relatorios");
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    // The folder is created on every call, so it exists even if it was removed after an earlier
    // call.
    QDir().mkpath(pasta);
    return pasta;
}

void DefinePastaTrabalhoRelatorios(const QString &pasta)
{
    pastaDefinida() = pasta;
}

QString ArquivoTrabalhoRelatorio(const QString &nome)
{
    // Any "/" makes the name a path: "rel42.xml" goes into the folder, while "tmp/rel42.xml" stays
    // as given.
    return nome.contains(u'/') ? nome : PastaTrabalhoRelatorios() + nome;
}

} // namespace kv

TDMXMLRelatorio::TDMXMLRelatorio(QObject *dono) : QObject(dono) {}

void TDMXMLRelatorio::GravaArquivoXML(int codigo)
{
    const QString base =
        RetornaValor(QStringLiteral("select menuform from menurel where menurelatoriocod = :0"), codigo).toString();
    QFile arquivo(kv::ArquivoTrabalhoRelatorio(nomeSeguro(base) + QStringLiteral(".xml")));
    // An existing file is removed first; failing to remove it stops the write.
    if (arquivo.exists() && !arquivo.remove())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(arquivo.fileName(), arquivo.errorString()));
    const QByteArray texto =
        RetornaValor(QStringLiteral("select relatorioxml from relatorio where relatoriocod = :0"), codigo)
            .toString()
            .toUtf8()
        + '\n';
    // A short write or a failed flush counts as a failure, not just a failed open.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto) != texto.size() || !arquivo.flush())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(arquivo.fileName(), arquivo.errorString()));
}

void TDMXMLRelatorio::GravaXMLBanco(int codigo, const QString &base)
{
    QFile arquivo(kv::ArquivoTrabalhoRelatorio(nomeSeguro(base) + QStringLiteral(".xml")));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(arquivo.fileName(), arquivo.errorString()));
    // The size is checked before reading, with the same limit CarregaTextoXML enforces.
    if (arquivo.size() > TDadosRelatorioJasper::kTamanhoMaximo)
        throw Exception(QStringLiteral("O arquivo de filtros \"%1\" passa do limite de %2 bytes.")
                            .arg(arquivo.fileName())
                            .arg(TDadosRelatorioJasper::kTamanhoMaximo));
    QString texto;
    while (!arquivo.atEnd()) {
        QByteArray linha = arquivo.readLine();
        if (linha.endsWith('\n'))
            linha.chop(1);
        // Text mode turns CR LF into LF on reading. Each line is then prefixed with CR LF: lines
        // "a" and "b" give "\r\na\r\nb".
        texto += QStringLiteral("\r\n") + QString::fromUtf8(linha);
    }
    ExecutaSQL(QStringLiteral("update relatorio set relatorioxml =:0 where relatoriocod = :1"),
               QVariantList{texto, codigo});
}
