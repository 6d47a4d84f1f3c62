/*
 * Implements the field readers and request pieces shared by the NF-e message code. Readers look a
 * child up by local name, pass null through, and convert its content with LerConteudoNo in the
 * matching format. lerMensagem guards the text, parses it and hands the root to a callback,
 * turning parse errors and reader exceptions into false. The builders escape each value with
 * escaparXml before wrapping it in tags.
 */
#include "dfe/nfe/messages/LeituraMensagem.h"

#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/TRURoXmlReader.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "platform/util/Texto.h"

#include <libxml/xmlerror.h>

#include <cmath>

namespace kv::mensagemnfe {

namespace {

// An answer of the authority holds a few events; anything far larger is not
// one of its answers and is refused before parsing.
constexpr qsizetype kTamanhoMaximo = 16 * 1024 * 1024;

} // namespace

// A null node gives null, so readers can be chained on a parent that is missing.
const TRURoXmlNode *filho(const TRURoXmlNode *no, const char *nome)
{
    return no ? no->Children().FindByLocalName(QLatin1StringView(nome)) : nullptr;
}

QString texto(const TRURoXmlNode *no, const char *nome) { return LerConteudoNo(filho(no, nome), fcTexto).toString(); }

int inteiro(const TRURoXmlNode *no, const char *nome) { return LerConteudoNo(filho(no, nome), fcInteiro).toInt(); }

qint64 inteiro64(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcInteiro64).toLongLong();
}

double decimal(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcDecimal6).toDouble();
}

double dinheiro(const TRURoXmlNode *no, const char *nome)
{
    // Rounds half away from zero at four places: 1.23456 becomes 12345.6, rounds to 12346 and
    // reads as 1.2346.
    return std::round(decimal(no, nome) * 10000.0) / 10000.0;
}

QDateTime dataHora(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcDataHora).toDateTime();
}

QDate data(const TRURoXmlNode *no, const char *nome)
{
    return LerConteudoNo(filho(no, nome), fcData).toDateTime().date();
}

QString atributo(const TRURoXmlNode *no, const char *nome)
{
    return no ? LerConteudoAtributo(no->Attributes().Find(QLatin1StringView(nome))) : QString();
}

QString cnpjCpf(const TRURoXmlNode *no)
{
    const QString cnpj = texto(no, "CNPJ");
    return cnpj.isEmpty() ? texto(no, "CPF") : cnpj;
}

TRURoTipoAmbiente ambiente(const TRURoXmlNode *no, const char *nome, TRURoTipoAmbiente atual)
{
    const QString codigo = texto(no, nome);
    return codigo.isEmpty() ? atual : StrToTipoAmbiente(codigo);
}

bool lerMensagem(const QString &xml, const std::function<void(const TRURoXmlNode *raiz)> &ler)
{
    // The limit counts the UTF-16 characters of the text, not bytes.
    if (xml.trimmed().isEmpty() || xml.size() > kTamanhoMaximo)
        return false;
    // A declared document type could pull entities from anywhere.
    if (xml.contains(QLatin1StringView("<!DOCTYPE"), Qt::CaseInsensitive))
        return false;
    try {
        TRURoXmlDocument documento;
        try {
            // The inner try tells an empty document apart from other parse errors; libxml2 keeps
            // the last error, which is read right after the failure.
            documento.LoadFromXml(xml);
        } catch (const std::exception &) {
            // A text with no element at all is a document without root,
            // which each reader judges; any other parse error fails.
            const xmlError *erro = xmlGetLastError();
            if (!erro || erro->code != XML_ERR_DOCUMENT_EMPTY)
                return false;
            // An exception the reader throws here still lands in the outer catch and gives false.
            ler(nullptr);
            return true;
        }
        ler(documento.Root());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// For tag "consSitNFe" and version "4.00" this gives <consSitNFe xmlns="NFeNamespace"
// versao="4.00">, with the namespace before the version.
QString inicioRaiz(const char *tag, const QString &versao)
{
    return QLatin1Char('<') + QLatin1StringView(tag) + QStringLiteral(" xmlns=\"") +
           QLatin1StringView(NFeNamespace) + QStringLiteral("\" versao=\"") + kv::escaparXml(versao) +
           QStringLiteral("\">");
}

QString letrasEDigitos(const QString &texto)
{
    QString r;
    // Accented and other non-ASCII letters are dropped: "12.345.678/0001-9x" gives
    // "1234567800019X".
    for (const QChar c : texto) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            r.append(c.toUpper());
    }
    return r;
}

QString escaparAtributo(const QString &valor) { return kv::escaparXml(valor); }

QString elemento(const char *tag, const QString &valor)
{
    const QString nome = QLatin1StringView(tag);
    return QLatin1Char('<') + nome + QLatin1Char('>') + kv::escaparXml(valor) + QStringLiteral("</") + nome +
           QLatin1Char('>');
}

} // namespace kv::mensagemnfe
