#pragma once
// Building fixed-column book lines and book files for the confrontation
// tests, and a desktop folder of the test's own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <utility>

namespace kv::test {

// A line with each text placed at its 1-based column, blanks between, at
// least `largura` characters long.
inline QByteArray LinhaColunas(const QList<std::pair<int, QByteArray>> &campos, int largura = 0)
{
    QByteArray l(largura, ' ');
    for (const auto &[coluna, texto] : campos) {
        const int fim = coluna - 1 + int(texto.size());
        if (l.size() < fim)
            l.append(QByteArray(fim - l.size(), ' '));
        l.replace(coluna - 1, texto.size(), texto);
    }
    return l;
}

inline QString GravaLivro(const QTemporaryDir &pasta, const QString &nome, const QList<QByteArray> &linhas)
{
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    for (const QByteArray &l : linhas)
        f.write(l + "\r\n");
    return caminho;
}

// Points the user's desktop folder to a folder of the test while alive.
class DesktopDeTeste
{
public:
    DesktopDeTeste() : m_antes(qgetenv("XDG_CONFIG_HOME"))
    {
        QFile dirs(m_config.filePath(QStringLiteral("user-dirs.dirs")));
        dirs.open(QIODevice::WriteOnly);
        dirs.write("XDG_DESKTOP_DIR=\"" + Pasta().toUtf8() + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }
    ~DesktopDeTeste()
    {
        if (m_antes.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_antes);
    }
    QString Pasta() const { return m_desktop.path(); }
    QByteArray Le(const QString &nome) const
    {
        QFile f(QDir(Pasta()).filePath(nome));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QByteArray m_antes;
    QTemporaryDir m_config;
    QTemporaryDir m_desktop;
};

} // namespace kv::test
