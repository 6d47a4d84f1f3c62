/*
 * Looks up municipalities by IBGE code or by name in a list read from a cache file, or from the
 * list built into the program's resources when that file is missing or empty, in which case that
 * list is then written out as the cache. TabelaCidadesIBGE is one process-wide instance; each
 * lookup takes its mutex and loads on demand through Dados::carregar, which reloads only when the
 * cache path has changed. BuscarNomeMunicipio and BuscarCodigoMunicipio first point the cache at a
 * folder through apontarCacheCidadesIBGE and then query the instance.
 */
#include "dfe/core/CidadesIBGE.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/core/ERURoDFeException.h"
#include "platform/util/Texto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

namespace kv::cidadesibge {

const char *const listaEmbutida = ":/dfe/municipios-ibge.csv";
const char *const nomeCachePadrao = "DERaDODA.txt";

// Names compare without accents, letter case and repeated blanks, as the
// fiscal XML carries them without accents.
QString chaveNome(const QString &nome)
{
    // Example: " Sao  Paulo " and "sao paulo" both become "SAO PAULO".
    return kv::semAcentosAscii(nome).simplified().toUpper();
}

// "codigo;nome;uf" lines, with or without the header line.
QList<CidadeIBGE> lerLista(const QByteArray &conteudo, const QString &origem)
{
    QList<CidadeIBGE> cidades;
    const QList<QByteArray> linhas = conteudo.split('\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString linha = QString::fromUtf8(linhas[i]).trimmed();
        // The header is skipped only on the first line; blank lines, such as the one after a final
        // newline, are skipped anywhere.
        if (linha.isEmpty() || (i == 0 && linha.startsWith(QLatin1String("codigo;"))))
            continue;
        const QStringList campos = linha.split(QLatin1Char(';'));
        bool ok = false;
        const int codigo = campos.value(0).toInt(&ok);
        // One malformed line aborts the whole load with its 1-based line number, so no partial
        // list is kept.
        if (campos.size() != 3 || !ok || campos[1].trimmed().isEmpty())
            throw ERURoException(QStringLiteral("Arquivo de cidades do IBGE inválido: %1, linha %2")
                                     .arg(QDir::toNativeSeparators(origem))
                                     .arg(i + 1));
        cidades.append({codigo, campos[1].trimmed(), campos[2].trimmed().toUpper()});
    }
    return cidades;
}

QByteArray formatarLista(const QList<CidadeIBGE> &cidades)
{
    // The header written here is the one lerLista skips, so a written cache reads back as the same
    // list.
    QByteArray r = "codigo;nome;uf\n";
    for (const CidadeIBGE &c : cidades)
        r += QByteArray::number(c.codigo) + ';' + c.nome.toUtf8() + ';' + c.uf.toUtf8() + '\n';
    return r;
}

} // namespace kv::cidadesibge

namespace kv {

struct TabelaCidadesIBGE::Dados
{
    QMutex mutex;
    QString arquivoCache;
    bool carregada = false;
    QString carregadaDe;  // the cache path the list in memory belongs to
    QList<CidadeIBGE> cidades;

    void carregar()
    {
        using namespace kv::cidadesibge;
        // The loaded list is tied to its path: after setArquivoCache names another file, the next
        // lookup reloads.
        if (carregada && carregadaDe == arquivoCache)
            return;
        QList<CidadeIBGE> lista;
        const QFileInfo cache(arquivoCache);
        // A zero-size cache counts as missing and is rewritten from the embedded list.
        if (!arquivoCache.isEmpty() && cache.exists() && cache.size() > 0) {
            QFile f(arquivoCache);
            if (!f.open(QIODevice::ReadOnly))
                throw ERURoException(QStringLiteral("Não foi possível ler o arquivo de cidades do IBGE: %1")
                                         .arg(QDir::toNativeSeparators(arquivoCache)));
            // A malformed cache throws here and is not replaced by the embedded list.
            lista = lerLista(f.readAll(), arquivoCache);
        } else {
            QFile embutida(QString::fromLatin1(listaEmbutida));
            if (!embutida.open(QIODevice::ReadOnly))
                throw ERURoException(QStringLiteral("Lista de cidades do IBGE não encontrada no programa"));
            lista = lerLista(embutida.readAll(), embutida.fileName());
            if (!arquivoCache.isEmpty()) {
                // The cache is a convenience: a folder we may not write to
                // (a read-only program folder) leaves the lookups working.
                QSaveFile saida(arquivoCache);
                // QSaveFile writes to a temporary file and commit replaces the target, so a failed
                // write leaves no half-written cache; the failure is ignored.
                if (saida.open(QIODevice::WriteOnly)) {
                    saida.write(formatarLista(lista));
                    saida.commit();
                }
            }
        }
        // State changes only after a successful read, so an exception leaves the earlier list and
        // its path in place.
        cidades = std::move(lista);
        carregadaDe = arquivoCache;
        carregada = true;
    }
};

TabelaCidadesIBGE::TabelaCidadesIBGE() : d(std::make_unique<Dados>()) {}

TabelaCidadesIBGE::~TabelaCidadesIBGE() = default;

TabelaCidadesIBGE &TabelaCidadesIBGE::instancia()
{
    // A function-local static: built on the first call, with initialisation that C++ makes
    // thread-safe.
    static TabelaCidadesIBGE tabela;
    return tabela;
}

QString TabelaCidadesIBGE::arquivoCache() const
{
    QMutexLocker lock(&d->mutex);
    return d->arquivoCache;
}

void TabelaCidadesIBGE::setArquivoCache(const QString &arquivo)
{
    QMutexLocker lock(&d->mutex);
    d->arquivoCache = arquivo;
}

QList<CidadeIBGE> TabelaCidadesIBGE::buscarPorCodigo(int codigo)
{
    QMutexLocker lock(&d->mutex);
    d->carregar();
    QList<CidadeIBGE> r;
    // A linear scan that returns every entry carrying the code, duplicates included.
    for (const CidadeIBGE &c : std::as_const(d->cidades))
        if (c.codigo == codigo)
            r.append(c);
    return r;
}

QList<CidadeIBGE> TabelaCidadesIBGE::buscarPorNome(const QString &nome, const QString &uf)
{
    QMutexLocker lock(&d->mutex);
    d->carregar();
    const QString chave = cidadesibge::chaveNome(nome);
    // An empty state means any state matches; chaveNome is recomputed for each entry on every
    // call.
    const QString sigla = uf.trimmed().toUpper();
    QList<CidadeIBGE> r;
    for (const CidadeIBGE &c : std::as_const(d->cidades))
        if ((sigla.isEmpty() || c.uf == sigla) && cidadesibge::chaveNome(c.nome) == chave)
            r.append(c);
    return r;
}

void apontarCacheCidadesIBGE(const QString &pasta)
{
    TabelaCidadesIBGE &tabela = TabelaCidadesIBGE::instancia();
    // Only the folder changes: a cache "/a/x.txt" pointed at "/b" becomes "/b/x.txt"; with no
    // cache set yet the default name is used, and an empty folder means the program's folder.
    QString nome = QFileInfo(tabela.arquivoCache()).fileName();
    if (nome.isEmpty())
        nome = QString::fromLatin1(cidadesibge::nomeCachePadrao);
    const QString dir = pasta.isEmpty() ? QCoreApplication::applicationDirPath() : pasta;
    tabela.setArquivoCache(QDir(dir).filePath(nome));
}

} // namespace kv

void BuscarNomeMunicipio(int codigo, QString &nome, QString &uf, const QString &pasta, bool levantarErro)
{
    nome.clear();
    uf.clear();
    // The outputs are cleared first, so an early return or a swallowed error leaves them empty;
    // the code's first two digits must be a valid state code before any file is touched, e.g.
    // 3550308 gives 35.
    if (!ValidarCodigoUF(QString::number(codigo).left(2).toInt()))
        return;
    try {
        kv::apontarCacheCidadesIBGE(pasta);
        const QList<kv::CidadeIBGE> achadas = kv::TabelaCidadesIBGE::instancia().buscarPorCodigo(codigo);
        if (!achadas.isEmpty()) {
            nome = achadas.first().nome;
            uf = achadas.first().uf;
        }
    } catch (const kv::BaseException &e) {
        // Only a kv::BaseException is caught; its message is carried into the new exception.
        if (levantarErro)
            throw ERURoDFeException(e.message());
        // Otherwise the caller asked for a best-effort name: it stays empty.
    }
}

int BuscarCodigoMunicipio(const QString &nome, const QString &uf, const QString &pasta)
{
    try {
        kv::apontarCacheCidadesIBGE(pasta);
        const QList<kv::CidadeIBGE> achadas = kv::TabelaCidadesIBGE::instancia().buscarPorNome(nome, uf);
        // With several matches the first in file order wins; 0 means not found.
        return achadas.isEmpty() ? 0 : achadas.first().codigo;
    } catch (const kv::BaseException &) {
        // This lookup answers "not found" for an unreadable table: its
        // callers only fill a missing code and have no error path.
        return 0;
    }
}
