#pragma once
// What the label tests share: a label printer component of one model whose
// port is a file, so a test reads back the bytes of the jobs it sent; the
// message of a refused step; a picture load from a stream.

#include "platform/util/ERURoException.h"
#include "printing/labels/TRURoETQ.h"
#include "tests/support/ImagemTeste.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace kv::test {

// The message a step raises, or "<nothing raised>".
inline QString MensagemDe(const std::function<void()> &passo)
{
    try {
        passo();
    } catch (const ERURoException &e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

// The logo of the label tests: 10 x 3 pixels, two bytes a row with six
// padding bits.
inline QByteArray LogoBmp()
{
    return bmpMonocromatico({"1000000001", "0111111110", "1100110011"});
}

// The command a step builds, or the message it raises instead.
inline QString ComandoOuMensagem(const std::function<QString()> &comando)
{
    QString resultado;
    const QString mensagem = MensagemDe([&] { resultado = comando(); });
    return mensagem == QStringLiteral("<nothing raised>") ? resultado : mensagem;
}

// A driver's picture load from a stream left at its end (it reads from the
// start all the same).
inline QString CarregaImagem(TRURoETQClass &driver, const QByteArray &dados, QString &nome, const QString &formato,
                             bool opcao = false)
{
    QByteArray copia = dados;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(copia.size());
    return driver.ComandoCarregarImagem(buffer, nome, opcao, formato);
}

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
