#pragma once
// A desktop folder of the test's own, given to the program through the
// user's folder settings (PastaDesktop reads them).

#include <QFile>
#include <QTemporaryDir>

namespace kv::test {

class DesktopTeste
{
public:
    DesktopTeste()
    {
        qputenv("XDG_CONFIG_HOME", m_pasta.path().toUtf8());
        QFile dirs(m_pasta.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DESKTOP_DIR=\"" + m_pasta.path().toUtf8() + "\"\n");
    }
    QString Caminho() const { return m_pasta.path(); }

private:
    QTemporaryDir m_pasta;
};

} // namespace kv::test
