/*
 * Looks up addresses of a CEP over HTTP and finds their municipality in the database.
 * EnderecoServico picks each service's host from a test override list or from the per-user
 * settings, and ConsultaHttp runs one GET in a local event loop, bounded in time and size.
 * TConsultaCEP asks the XML service in its constructor and fills its fields from the reply's
 * elements. TBuscadorEndereco asks the URL-encoded service in BuscarEndereco, then matches city
 * and state to a municipality code in LocalizaMunicipio. TThreadBuscadorEndereco runs
 * BuscarEndereco on a worker thread and does LocalizaMunicipio and the callback on the
 * application's thread.
 */
#include "registers/ConsultaEndereco.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/util/BaseException.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QUrl>
#include <QVariantList>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <optional>

namespace consultaendereco {

// The test override. When it is set, the settings are not read at all, so a service missing from
// the list counts as unconfigured.
std::optional<QList<QPair<QString, QString>>> enderecos;

// One mebibyte (1,048,576 bytes), the limit for both the running download and the body that is
// read.
constexpr qint64 kTamanhoMaximo = 1024 * 1024;

// The text of an element: its own text nodes only.
QString textoElemento(xmlNode *no)
{
    xmlChar *conteudo = xmlNodeGetContent(no);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(conteudo)).trimmed();
    xmlFree(conteudo);
    return texto;
}

} // namespace consultaendereco

namespace kv {

// Used as the transfer time-out of each request, so it only applies to requests started after it
// changes.
int TempoLimiteConsulta = 15000;

void DefineEnderecosServicos(const QList<QPair<QString, QString>> &enderecos)
{
    // An empty list clears the override, which sends EnderecoServico back to QSettings.
    if (enderecos.isEmpty())
        consultaendereco::enderecos.reset();
    else
        consultaendereco::enderecos = enderecos;
}

QString EnderecoServico(const char *servico)
{
    const QString nome = QString::fromLatin1(servico);
    QString endereco;
    if (consultaendereco::enderecos) {
        // The loop does not stop at a match, so when a name appears twice the last pair wins.
        for (const auto &par : *consultaendereco::enderecos)
            if (par.first == nome)
                endereco = par.second;
    } else {
        QSettings ajustes(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"));
        endereco = ajustes.value(nome).toString();
    }
    endereco = endereco.trimmed();
    while (endereco.endsWith(u'/'))
        endereco.chop(1);
    // A blank or whitespace-only setting is treated as not set.
    if (endereco.isEmpty())
        throw BaseException(QStringLiteral("O endereço do serviço %1 não está configurado.").arg(nome));
    return endereco;
}

QByteArray ConsultaHttp(const QString &url, const QList<QPair<QByteArray, QByteArray>> &cabecalhos)
{
    // The manager and the reply live only for this call. unique_ptr deletes the reply before the
    // manager goes out of scope.
    QNetworkAccessManager rede;
    QNetworkRequest pedido{QUrl(url)};
    for (const auto &c : cabecalhos)
        pedido.setRawHeader(c.first, c.second);
    pedido.setTransferTimeout(TempoLimiteConsulta);
    QNetworkReply *resposta = rede.get(pedido);
    std::unique_ptr<QNetworkReply> dono(resposta);
    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // Aborts the transfer as soon as more than 1 MB has arrived, so an oversized reply is not
    // downloaded in full.
    QObject::connect(resposta, &QNetworkReply::downloadProgress, resposta, [resposta](qint64 recebido, qint64) {
        if (recebido > consultaendereco::kTamanhoMaximo)
            resposta->abort();
    });
    // A reply can already be finished. Entering the loop then would wait for a signal that has
    // already been emitted.
    if (!resposta->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    // The abort above and an expired transfer time-out end up here. Either error code counts as a
    // cut transfer.
    if (resposta->error() == QNetworkReply::OperationCanceledError
        || resposta->error() == QNetworkReply::TimeoutError) {
        // A cut transfer with more than the limit still buffered is reported as too large. Any
        // other cut transfer is reported as a time-out.
        if (resposta->bytesAvailable() > consultaendereco::kTamanhoMaximo)
            throw BaseException(QStringLiteral("A resposta de %1 é grande demais.").arg(url));
        throw BaseException(QStringLiteral("Tempo esgotado na consulta a %1.").arg(url));
    }
    if (resposta->error() != QNetworkReply::NoError)
        throw BaseException(resposta->errorString());
    // Reading one byte past the limit tells the two cases apart: a body of exactly 1,048,576 bytes
    // passes, while 1,048,577 raises.
    const QByteArray corpo = resposta->read(consultaendereco::kTamanhoMaximo + 1);
    if (corpo.size() > consultaendereco::kTamanhoMaximo)
        throw BaseException(QStringLiteral("A resposta de %1 é grande demais.").arg(url));
    return corpo;
}

} // namespace kv

TConsultaCEP::TConsultaCEP(const QString &cep)
{
    CEP = cep;
    // Hyphens are removed before the length check, so "12345-678" becomes "12345678". The length
    // is counted in characters, not in digits.
    CEP.remove(u'-');
    CEP = CEP.trimmed();
    if (CEP.isEmpty())
        throw kv::BaseException(QStringLiteral("Informe o número do cep."));
    if (CEP.size() != 8)
        throw kv::BaseException(QStringLiteral("O número do CEP deve ser composto por 8 bytes."));

    const QByteArray xml = kv::ConsultaHttp(kv::EnderecoServico(kv::kServicoCEPXML) + QStringLiteral("/ws/") + CEP
                                            + QStringLiteral("/xml/"));
    // A received document: no network, no entities, no document type.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc *)> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), "cep.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc)
        throw kv::BaseException(QStringLiteral("A resposta do serviço de CEP não é um XML válido."));
    // Any DOCTYPE, internal or external, is rejected even when the document parsed.
    if (doc->intSubset || doc->extSubset)
        throw kv::BaseException(QStringLiteral("A resposta do serviço de CEP traz uma declaração de tipo de documento."));
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    if (!raiz)
        throw kv::BaseException(QStringLiteral("A resposta do serviço de CEP não é um XML válido."));
    // The first element child of the root is checked on its own. Its text being "true" is the
    // reply's not-found answer, so no fields are read.
    xmlNode *primeiro = raiz->children;
    while (primeiro && primeiro->type != XML_ELEMENT_NODE)
        primeiro = primeiro->next;
    if (primeiro && consultaendereco::textoElemento(primeiro) == QLatin1String("true"))
        throw kv::BaseException(QStringLiteral("Cep não encontrado."));

    // Maps reply element names onto the members to fill. The service's own "cep" element
    // overwrites the normalised CEP.
    const struct {
        const char *nome;
        QString *campo;
    } campos[] = {{"cep", &CEP},   {"logradouro", &Logradouro}, {"bairro", &Bairro},
                  {"localidade", &Localidade}, {"uf", &UF}, {"ibge", &IBGE}};
    // Only direct children of the root are read. Unknown elements are ignored, and a field the
    // reply lacks keeps its current value.
    for (xmlNode *no = raiz->children; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        for (const auto &c : campos)
            if (xmlStrEqual(no->name, reinterpret_cast<const xmlChar *>(c.nome)))
                *c.campo = consultaendereco::textoElemento(no);
    }
}

TBuscadorEndereco::TBuscadorEndereco(int cep) : CEP(cep) {}

bool TBuscadorEndereco::BuscarEndereco()
{
    try {
        // The numeric CEP is zero-padded to 8 digits, so 1310100 becomes "01310100".
        const QString url = kv::EnderecoServico(kv::kServicoCEPQuery) + QStringLiteral("/web_cep.php?cep=")
                            + QStringLiteral("%1").arg(CEP, 8, 10, QLatin1Char('0'))
                            + QStringLiteral("&formato=query_string");
        QByteArray corpo = kv::ConsultaHttp(url);
        // '+' is turned into a space before percent-decoding. An encoded plus ("%2B") therefore
        // still decodes to '+'.
        corpo.replace('+', ' ');
        const QString texto = QString::fromUtf8(QByteArray::fromPercentEncoding(corpo));
        QList<QPair<QString, QString>> pares;
        for (const QString &linha : texto.split(u'&')) {
            const qsizetype igual = linha.indexOf(u'=');
            // A piece with no '=' or starting with '=' is skipped. Keys are trimmed, values are
            // kept as sent.
            if (igual > 0)
                pares.append({linha.left(igual).trimmed(), linha.mid(igual + 1)});
        }
        // Returns the first value with that key, or an empty string when the key is absent.
        auto valor = [&pares](const char *nome) {
            for (const auto &p : pares)
                if (p.first == QLatin1String(nome))
                    return p.second;
            return QString();
        };
        // Only a "resultado" of "1" counts as found. Otherwise the address fields keep their
        // previous values.
        Encontrado = valor("resultado").trimmed() == QLatin1String("1");
        if (Encontrado) {
            // Street type and name are joined with one space, e.g. "Rua" and "Augusta" give "Rua
            // Augusta".
            Logradouro = valor("TIPO_LOGRADOURO") + QStringLiteral(" ") + valor("LOGRADOURO");
            Bairro = valor("BAIRRO");
            Cidade = valor("CIDADE");
            UF = valor("UF");
        }
    } catch (const std::exception &e) {
        // Any failure, including an unconfigured host or a time-out, ends as text in Erro and a
        // false return, with Encontrado untouched.
        Erro = QString::fromUtf8(e.what());
        return false;
    }
    return Encontrado;
}

void TBuscadorEndereco::LocalizaMunicipio()
{
    if (!Encontrado)
        return;
    try {
        // The city is matched accent-free and in upper case together with the state. No wildcards
        // are added to the pattern.
        CodigoMunicipio =
            RetornaValor(QStringLiteral("select muncod from mun where upper(mundes) like :0 and munufsigla = :1 "),
                         QVariantList{RemoveAcentos(Cidade).toUpper(), UF})
                .toInt();
    } catch (const std::exception &e) {
        Erro = QString::fromUtf8(e.what());
        // A database error undoes the found state, so Buscar reports false.
        Encontrado = false;
    }
}

bool TBuscadorEndereco::Buscar()
{
    // The municipality is looked up only after a successful request.
    if (BuscarEndereco())
        LocalizaMunicipio();
    return Encontrado;
}

TThreadBuscadorEndereco::TThreadBuscadorEndereco(int cep, QWidget *edit, Retorno retorno)
    : m_cep(cep), m_edit(edit), m_retorno(std::move(retorno))
{
    // Deletes itself once run ends, so the creator keeps no ownership. Starting in the constructor
    // means the thread runs as soon as it is built.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

void TThreadBuscadorEndereco::run()
{
    // Owned by run, which returns only after the blocking hand-off below. The lambda's reference
    // to it is therefore still valid when the callback runs.
    auto buscador = std::make_unique<TBuscadorEndereco>(m_cep);
    buscador->BuscarEndereco();
    // Without a callback nothing is handed over and no municipality is looked up.
    if (!m_retorno)
        return;
    // The hand-off waits until the callback returned; only then is the
    // finder freed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, &buscador] {
            // Runs on the application object's thread even when the address was not found.
            // LocalizaMunicipio then returns at once and the callback sees Encontrado false.
            buscador->LocalizaMunicipio();
            // The edit comes from a QPointer, so it is null if the widget was destroyed while the
            // request ran.
            m_retorno(*buscador, m_edit.data());
        },
        Qt::BlockingQueuedConnection);
}
