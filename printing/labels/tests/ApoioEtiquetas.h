#pragma once
// A label printer component of one model whose port is a file, so a test
// reads back the bytes of the jobs it sent.

#include "printing/labels/TRURoETQ.h"

#include <QFile>
#include <QTemporaryDir>

namespace kv::test {

class EtiquetaEmArquivo
{
public:
    explicit EtiquetaEmArquivo(TRURoETQModelo modelo)
    {
        etq.SetModelo(modelo);
        etq.SetPorta(Arquivo());
    }

    QString Arquivo() const { return m_pasta.filePath(QStringLiteral("impressora.prn")); }

    // What the jobs since the last activation wrote; the component is
    // deactivated, so the next job starts a new file.
    QByteArray Job()
    {
        etq.Desativar();
        QFile f(Arquivo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private:
    QTemporaryDir m_pasta;

public:
    TRURoETQ etq;
};

} // namespace kv::test
