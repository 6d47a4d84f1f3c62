/*
 * Converts node text into typed values for the fiscal readers and reads XML-DSig signature parts
 * back into a TSignature. LerConteudoNo does every conversion: it trims the node's text and picks
 * a conversion by field kind. The reader class reaches it through the virtual ObterConteudo, so
 * descendants can post-process each value. One template serves both CNPJ/CPF lookups and differs
 * only in which conversion it calls.
 */
#include "dfe/core/TRURoXmlReader.h"

#include "dfe/core/CampoXml.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/TSignature.h"
#include "platform/util/BaseException.h"
#include "platform/util/Datas.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

#include <QTime>

namespace {

// An empty text gives midnight, not an error. Otherwise the positions pick the hour, minute and
// seconds out of the text, as 1, 4 and 7 do for "10:25:30".
QTime xrHora(const QString &texto, int h, int m, int s)
{
    using namespace kv::campo;
    if (texto.isEmpty())
        return QTime(0, 0);
    return horaValida(inteiroNaPosicao(texto, h, 2), inteiroNaPosicao(texto, m, 2), segundosNaPosicao(texto, s));
}

// Only the digits are converted. A text with none, or with too many for the type, fails the
// conversion and gives 0. The qint64 is wrapped explicitly so the variant keeps the 64-bit type.
QVariant xrInteiro(const QString &texto, bool de64)
{
    const QString digitos = kv::somenteDigitos(texto);
    bool ok = false;
    if (de64) {
        const qint64 v = digitos.toLongLong(&ok);
        return QVariant::fromValue<qint64>(ok ? v : 0);
    }
    const int v = digitos.toInt(&ok);
    return QVariant(ok ? v : 0);
}

// The child "CNPJ", or "CPF" when that one is blank, read by `ler`.
template <typename Ler>
QString xrCnpjCpf(const TRURoXmlNode *no, Ler ler)
{
    if (!no)
        return QString();
    // Find gives null for an absent child, which ler reads as empty text, so a missing CNPJ falls
    // through to CPF. When both are blank, the empty CPF result is returned.
    QString r = ler(no->Children().Find(QStringLiteral("CNPJ")));
    if (kv::aparar(r).isEmpty())
        r = ler(no->Children().Find(QStringLiteral("CPF")));
    return r;
}

} // namespace

TRURoXmlReader::TRURoXmlReader()
    : m_document(std::make_unique<TRURoXmlDocument>())
{
}

TRURoXmlReader::~TRURoXmlReader() = default;

QVariant TRURoXmlReader::ObterConteudo(const TRURoXmlNode *no, TRURoFormatoCampo Tipo)
{
    return LerConteudoNo(no, Tipo);
}

QString TRURoXmlReader::LerCNPJCPF(const TRURoXmlNode *no)
{
    // This goes through the virtual ObterConteudo, unlike the free LerCNPJCPF, so a descendant's
    // extra conversion also applies to the number.
    return xrCnpjCpf(no, [this](const TRURoXmlNode *n) { return ObterConteudo(n, fcTexto).toString(); });
}

QVariant LerConteudoNo(const TRURoXmlNode *no, TRURoFormatoCampo Tipo)
{
    // A null node reads as empty text, so each kind still yields its empty value (0, false, null
    // date) instead of failing.
    const QString texto = no ? kv::aparar(no->GetContent()) : QString();
    switch (Tipo) {
    case fcTexto:
    case fcDigitos:
    case fcTextoLiteral:
    case fcNumeroTexto:
        return texto;
    case fcInteiro:
        return xrInteiro(texto, false);
    case fcInteiro64:
        return xrInteiro(texto, true);
    case fcData:
    case fcDataHora:
    case fcDataNumerica:
    case fcDataHoraNumerica:
        return kv::lerDataHoraDFe(texto);
    case fcDecimal1:
    case fcDecimal2:
    case fcDecimal3:
    case fcDecimal4:
    case fcDecimal5:
    case fcDecimal6:
    case fcDecimal7:
    case fcDecimal8:
    case fcDecimal10:
        // All decimal kinds read alike, and an unreadable number gives 0.0.
        return kv::lerNumeroLeniente(texto).value_or(0.0);
    case fcHora:
        return xrHora(texto, 1, 4, 7);
    case fcHoraNumerica:
        return xrHora(texto, 1, 3, 5);
    case fcDataBR:
        return texto.isEmpty() ? QDateTime() : kv::lerDataHoraFormato(texto, QStringLiteral("DD/MM/YYYY"));
    case fcDataUS:
        return texto.isEmpty() ? QDateTime() : kv::lerDataHoraFormato(texto, QStringLiteral("MM/DD/YYYY"));
    case fcLogico:
    case fcLogicoTexto:
        return texto.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
    case fcDataBRNumerica: {
        if (texto.isEmpty())
            return QDateTime();
        using namespace kv::campo;
        // The text has no separators, "DDMMYYYY": the day is at 1, the month at 3 and the year at
        // 5.
        return QDateTime(dataValida(inteiroNaPosicao(texto, 5, 4), inteiroNaPosicao(texto, 3, 2),
                                    inteiroNaPosicao(texto, 1, 2)),
                         QTime(0, 0));
    }
    }
    throw kv::BaseException(QStringLiteral("Node <") + (no ? no->GetName() : QString()) +
                            QStringLiteral("> com conteúdo inválido. ") + texto);
}

QString LerConteudoAtributo(const TRURoXmlAttribute *atributo)
{
    return atributo ? kv::aparar(atributo->GetContent()) : QString();
}

QString LerCNPJCPF(const TRURoXmlNode *no)
{
    return xrCnpjCpf(no, [](const TRURoXmlNode *n) { return LerConteudoNo(n, fcTexto).toString(); });
}

void LerAssinatura(const TRURoXmlNode *no, TSignature &Signature)
{
    if (!no)
        return;
    // Both helpers take null and pass it on, so a chain such as KeyInfo/X509Data/X509Certificate
    // leaves the field empty when any level is missing.
    const auto filho = [](const TRURoXmlNode *pai, const char *nome) -> const TRURoXmlNode * {
        return pai ? pai->Children().FindByLocalName(QLatin1StringView(nome)) : nullptr;
    };
    const auto texto = [](const TRURoXmlNode *n) { return n ? kv::aparar(n->GetContent()) : QString(); };

    const TRURoXmlNode *referencia = filho(filho(no, "SignedInfo"), "Reference");
    Signature.URI = referencia ? LerConteudoAtributo(referencia->Attributes().Find(QStringLiteral("URI")))
                               : QString();
    Signature.DigestValue = texto(filho(referencia, "DigestValue"));
    Signature.SignatureValue = texto(filho(no, "SignatureValue"));
    Signature.X509Certificate = texto(filho(filho(filho(no, "KeyInfo"), "X509Data"), "X509Certificate"));
}

QString StrToBoolTexto(const QString &Texto)
{
    return Texto.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0 ? QStringLiteral("True")
                                                                              : QStringLiteral("False");
}

void LerAssinaturaDoTexto(const QString &xml, TSignature &Signature)
{
    TRURoXmlDocument documento;
    documento.LoadFromXml(xml);
    // Only direct children of the root are searched. When none has the local name Signature,
    // Signature is left as it was.
    if (const TRURoXmlNode *raiz = documento.Root())
        if (const TRURoXmlNode *no = raiz->Children().FindByLocalName(QStringLiteral("Signature")))
            LerAssinatura(no, Signature);
}
