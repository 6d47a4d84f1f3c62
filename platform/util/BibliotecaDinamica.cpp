#include "platform/util/BibliotecaDinamica.h"

#include "platform/util/ERURoException.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace kv {

BibliotecaDinamica::BibliotecaDinamica(const QString &pasta, const QString &arquivo, const QString &mensagemCarga)
    : m_caminho(pasta.isEmpty() ? arquivo : QDir(pasta).filePath(arquivo))
{
    // A name without a folder would be looked for along the system's search
    // path, where any library of that name could answer.
    if (arquivo.isEmpty() || (pasta.isEmpty() && !QDir::isAbsolutePath(arquivo) && !arquivo.contains(u'/')))
        throw ERURoException(mensagemCarga.arg(m_caminho, QStringLiteral("informe a pasta da biblioteca")));
    m_handle = ::dlopen(QFile::encodeName(m_caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw ERURoException(mensagemCarga.arg(m_caminho, QString::fromLocal8Bit(::dlerror())));
}

BibliotecaDinamica::~BibliotecaDinamica()
{
    if (m_handle)
        ::dlclose(m_handle);
}

void *BibliotecaDinamica::Rotina(const char *nome) const
{
    return ::dlsym(m_handle, nome);
}

void *BibliotecaDinamica::Exige(const char *nome, const QString &mensagem) const
{
    void *rotina = Rotina(nome);
    if (!rotina)
        throw ERURoException(mensagem.arg(QString::fromLatin1(nome), m_caminho));
    return rotina;
}

} // namespace kv
