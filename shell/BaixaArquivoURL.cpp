/*
 * Downloads an absolute address into a file in one blocking call: it waits in a local event loop
 * that keeps out user input and fails on any network error, or when the file cannot be opened or
 * fully written.
 */
#include "shell/BaixaArquivoURL.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

bool BaixaArquivoURL(const QString &endereco, const QString &arquivo)
{
    const QUrl url(endereco);
    // A relative address has no host to ask, so it is refused before any request is made.
    if (!url.isValid() || url.isRelative())
        return false;
    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    // A server that stops answering must not hold the screen for ever.
    pedido.setTransferTimeout(60000);
    // Qt follows redirects except one that goes from https to http.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The reply is declared after the manager, so it is deleted before the manager is.
    std::unique_ptr<QNetworkReply> resposta(rede.get(pedido));
    QEventLoop espera;
    QObject::connect(resposta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // A reply that is already finished has emitted its signal, and waiting on it would never
    // return.
    if (!resposta->isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    if (resposta->error() != QNetworkReply::NoError)
        return false;
    QFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray dados = resposta->readAll();
    // The result is true only when every byte was written and the flush succeeded.
    return saida.write(dados) == dados.size() && saida.flush();
}
