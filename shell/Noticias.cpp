/*
 * Imports a news list from one of two web addresses into the news table, then serves the current
 * user the unseen items and records the ones dismissed. ImportaNovidades downloads the body with
 * baixa, trying the second address only when the first raises, and hands it to
 * ImportaTextoNovidades. That function splits the array text into one object per line, and
 * gravaNoticia reads each object's fields with ValorJSON, a plain text search rather than a JSON
 * parser, and updates or inserts the row. CarregaNovidades and RegistraNovidadeVista then work per
 * user through news_visto.
 */
#include "shell/Noticias.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

#include <optional>

namespace {

namespace noticias {

// Empty until DefineEnderecosNovidades is called; from then on it replaces the stored settings for
// the rest of the run.
std::optional<QStringList> enderecosDefinidos;

const char *const kCaminho = "/admin/news/export/kelvora";
constexpr int kTempoLimite = 10000;  // ms
// The list is a few short items: a larger answer is no list of ours and is
// not read into memory.
constexpr qint64 kTamanhoMaximo = 1024 * 1024;

// One GET with the JSON Accept header; raises on any failure.
QString baixa(const QString &endereco)
{
    QNetworkAccessManager rede;
    QNetworkRequest pedido(QUrl(endereco + QLatin1String(kCaminho)));
    pedido.setRawHeader("Accept", "application/json");
    // The request is aborted when no data arrives for this long, not when the whole transfer takes
    // longer.
    pedido.setTransferTimeout(kTempoLimite);
    QNetworkReply *resposta = rede.get(pedido);
    bool grandeDemais = false;
    // The total is -1 when the server sends no length, so the received count alone still catches a
    // large body; grandeDemais lives on the stack, which is safe because the loop below blocks
    // until the reply finishes.
    QObject::connect(resposta, &QNetworkReply::downloadProgress, resposta, [&](qint64 recebido, qint64 total) {
        if (!grandeDemais && (recebido > kTamanhoMaximo || total > kTamanhoMaximo)) {
            grandeDemais = true;
            resposta->abort();
        }
    });
    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // A reply that has already finished would never emit finished again, and the loop would wait
    // forever.
    if (!resposta->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    // The reply is only deleted at a later event-loop pass, so it can still be read below.
    resposta->deleteLater();
    // An abort for size also sets an error; testing this first reports the size instead of a
    // cancelled request.
    if (grandeDemais)
        throw kv::BaseException(QStringLiteral("A lista de novidades passa de %1 bytes.").arg(kTamanhoMaximo));
    if (resposta->error() != QNetworkReply::NoError)
        throw kv::BaseException(resposta->errorString());
    return QString::fromUtf8(resposta->readAll());
}

void gravaNoticia(const QString &objeto)
{
    const QString idTexto = ValorJSON(QStringLiteral("id_news"), objeto);
    bool numero = false;
    const int id = idTexto.toInt(&numero);
    // An object whose id is missing or not an integer is skipped, so "12" and 12 count but "abc"
    // does not.
    if (idTexto.isEmpty() || !numero)
        return;
    // Maps the flag to a literal the bool cast accepts: "1" or "true" gives "true", anything else,
    // including a missing key, gives "false".
    const QString ativo = ValorJSON(QStringLiteral("ativo"), objeto);
    const QVariantList valores{ValorJSON(QStringLiteral("titulo"), objeto), ValorJSON(QStringLiteral("mensagem"), objeto),
                               ValorJSON(QStringLiteral("data_publicacao"), objeto),
                               ValorJSON(QStringLiteral("prioridade"), objeto),
                               (ativo == QLatin1String("true") || ativo == QLatin1String("1")) ? QStringLiteral("true")
                                                                                               : QStringLiteral("false")};
    // The checked integer id is written into the text; the five other values are bound as :0 to :4
    // and cast in SQL.
    if (ExisteRegistro(QStringLiteral("SELECT '1' FROM news WHERE id_news = :0"), id))
        ExecutaSQL(QStringLiteral("UPDATE news SET titulo=:0, mensagem=:1, data_publicacao=cast(:2 as timestamp), "
                                  "prioridade=cast(:3 as int2), ativo=cast(:4 as bool) WHERE id_news = ")
                       + QString::number(id),
                   valores);
    else
        ExecutaSQL(QStringLiteral("INSERT INTO news (id_news, titulo, mensagem, data_publicacao, prioridade, ativo) "
                                  "VALUES (")
                       + QString::number(id)
                       + QStringLiteral(", :0, :1, cast(:2 as timestamp), cast(:3 as int2), cast(:4 as bool))"),
                   valores);
}

} // namespace noticias

} // namespace

namespace kv {

void DefineEnderecosNovidades(const QString &primeiro, const QString &segundo)
{
    noticias::enderecosDefinidos = QStringList{primeiro, segundo};
}

QStringList EnderecosNovidades()
{
    if (noticias::enderecosDefinidos)
        return *noticias::enderecosDefinidos;
    // Read on each call, with built-in defaults for both keys.
    QSettings ajustes(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"));
    return {ajustes.value(QStringLiteral("Novidades/Endereco1"), QStringLiteral("https://novidades.kelvora.com.br"))
                .toString(),
            ajustes.value(QStringLiteral("Novidades/Endereco2"), QStringLiteral("http://novidades.kelvora.com.br:8000"))
                .toString()};
}

void ImportaTextoNovidades(const QString &corpo)
{
    // For example, [{"id_news":1},{"id_news":2}] loses its brackets and becomes two lines,
    // {"id_news":1} and {"id_news":2}.
    QString lista = corpo.trimmed();
    if (lista.isEmpty() || lista == QLatin1String("[]"))
        return;
    if (lista.startsWith(QLatin1Char('[')))
        lista.remove(0, 1);
    // The loop below writes four characters in place of three, so searching again from i + 4
    // starts just past the inserted break.
    if (lista.endsWith(QLatin1Char(']')))
        lista.chop(1);
    // One object per line: a "},{" that opens another object ends the line.
    for (qsizetype i = lista.indexOf(QLatin1String("},{\"")); i >= 0; i = lista.indexOf(QLatin1String("},{\""), i + 4))
        lista.replace(i, 3, QStringLiteral("}\r\n{"));
    for (const QString &linha : lista.split(QStringLiteral("\r\n"))) {
        const QString objeto = linha.trimmed();
        // Blank lines between objects are skipped.
        if (!objeto.isEmpty())
            noticias::gravaNoticia(objeto);
    }
}

} // namespace kv

// Finds the first "chave": in the text, with no space before the value. For
// {"id_news":12,"titulo":"Oi"}, id_news gives "12" and titulo gives "Oi". A missing key gives an
// empty string.
QString ValorJSON(const QString &chave, const QString &objeto)
{
    const QString procurado = QLatin1Char('"') + chave + QStringLiteral("\":");
    const qsizetype inicio = objeto.indexOf(procurado);
    if (inicio < 0)
        return QString();
    const qsizetype valor = inicio + procurado.size();
    if (valor < objeto.size() && objeto.at(valor) == QLatin1Char('"')) {
        const qsizetype fim = objeto.indexOf(QLatin1Char('"'), valor + 1);
        // A quoted value without a closing quote runs to the end of the text.
        return objeto.mid(valor + 1, fim < 0 ? -1 : fim - valor - 1);
    }
    qsizetype fim = valor;
    // An unquoted value ends at the next comma or closing brace and is trimmed.
    while (fim < objeto.size() && objeto.at(fim) != QLatin1Char(',') && objeto.at(fim) != QLatin1Char('}'))
        ++fim;
    return objeto.mid(valor, fim - valor).trimmed();
}

void ImportaNovidades()
{
    try {
        const QStringList enderecos = kv::EnderecosNovidades();
        QString corpo;
        try {
            // A list with fewer entries gives an empty address here, which fails like any other.
            corpo = noticias::baixa(enderecos.value(0));
        } catch (const kv::BaseException &) {
            // Only a BaseException from the first address leads here; a failure of the second goes
            // to the outer handler.
            corpo = noticias::baixa(enderecos.value(1));
        }
        // A database error on one object stops the import at that object.
        kv::ImportaTextoNovidades(corpo);
    } catch (const std::exception &) {
        // The news never stop the start: no network, both addresses failing
        // or a value the server refuses end the import where it is.
    }
}

// Removes each span from a '<' to the next '>' and stops at a '<' with no '>' after it.
// "<p>Oi</p>\n\nTchau" becomes "Oi\nTchau"; three line breaks become two, since the replace makes
// a single pass.
QString RemoveTagsHTML(const QString &texto)
{
    QString s = texto;
    for (;;) {
        const qsizetype abre = s.indexOf(QLatin1Char('<'));
        if (abre < 0)
            break;
        const qsizetype fecha = s.indexOf(QLatin1Char('>'), abre);
        if (fecha < 0)
            break;
        s.remove(abre, fecha - abre + 1);
    }
    s.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    return s.trimmed();
}

// At most ten active items from the last sixty days that the current user has not dismissed, with
// the highest priority first and then the newest.
TNewsItemArray CarregaNovidades()
{
    TNewsItemArray itens;
    auto q = AbreConsulta(QStringLiteral(
                              "SELECT n.id_news, n.titulo, n.mensagem, n.data_publicacao, n.prioridade FROM news n "
                              "LEFT JOIN news_visto v ON v.id_news = n.id_news AND v.cod_usuario = :0 "
                              "WHERE v.id_news IS NULL AND n.ativo = TRUE "
                              "AND n.data_publicacao >= (NOW() - INTERVAL '60 days') "
                              "ORDER BY n.prioridade DESC, n.data_publicacao DESC LIMIT 10"),
                          CodigoUsuario);
    for (; !q->Eof(); q->Next()) {
        TNewsItem item;
        item.id = q->FieldByName(QStringLiteral("id_news"))->AsInteger();
        item.titulo = q->FieldByName(QStringLiteral("titulo"))->AsString();
        item.texto = q->FieldByName(QStringLiteral("mensagem"))->AsString();
        item.data = q->FieldByName(QStringLiteral("data_publicacao"))->AsDateTime();
        item.prioridade = qint16(q->FieldByName(QStringLiteral("prioridade"))->AsInteger());
        itens.append(item);
    }
    return itens;
}

void RegistraNovidadeVista(int id)
{
    try {
        // Dismissing the same item twice leaves a single row, because of the conflict clause.
        ExecutaSQL(QStringLiteral("insert into news_visto (id_news, cod_usuario) values (:0, :1) "
                                  "on conflict (id_news, cod_usuario) do nothing"),
                   QVariantList{id, CodigoUsuario});
    } catch (const std::exception &) {
        // A dismissal that cannot be recorded only shows the item again at
        // the next start.
    }
}
