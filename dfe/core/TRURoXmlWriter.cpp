/*
 * Builds detached field elements for the fiscal writers and records alert lines instead of
 * stopping on bad data. GerarCampo formats a value by kind and cleans its text only when needed.
 * It then records alerts and lets a descendant check the final text through ConferirTexto, and
 * only then makes the element. The CNPJ/CPF helpers pick the tag and padding, go through
 * GerarCampo and add check-digit alerts. The options object comes from the descendant's
 * CreateOptions on first use, and alerts accumulate in ListaDeAlertas.
 */
#include "dfe/core/TRURoXmlWriter.h"

#include "dfe/core/CampoXml.h"
#include "dfe/core/TSignature.h"
#include "platform/docs/DocumentosFiscais.h"
#include "platform/util/Texto.h"

namespace {

const QString xwConteudoInvalido = QStringLiteral("Conteúdo inválido");

// Printable ASCII with no blank at either end and no doubled blank: what
// the text treatment and the removal of forbidden characters leave as it
// is, whatever the options. Nearly every field is such a text.
bool xwTextoLimpo(const QString &texto)
{
    // The text is scanned as raw UTF-16 units. Any unit outside 0x20..0x7E, such as a tab, a
    // newline or an accented letter, fails the test. "Rua  A" fails on the doubled blank, while ""
    // and "ABC" pass.
    const auto *u = reinterpret_cast<const char16_t *>(texto.constData());
    const qsizetype n = texto.size();
    if (n == 0)
        return true;
    if (u[0] == u' ' || u[n - 1] == u' ')
        return false;
    char16_t anterior = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x20 || c > 0x7E || (c == u' ' && anterior == u' '))
            return false;
        anterior = c;
    }
    return true;
}

// The text itself when it has no blank or control character at either end,
// else its trimmed copy kept in `copia`.
const QString &xwAparado(const QString &s, QString &copia)
{
    // The returned reference may point into copia, so the caller must keep copia alive as long as
    // it uses the result.
    if (s.isEmpty() || (s.front().unicode() > 0x20 && s.back().unicode() > 0x20))
        return s;
    copia = kv::aparar(s);
    return copia;
}

// "nItem=\"1\"" gives nItem and 1: the value's quotes are markup, not data.
void xwDividirAtributo(const QString &atributo, QString &nome, QString &valor)
{
    // Without "=" the whole text is the name and the value is empty. Quotes are stripped only when
    // the same quote opens and closes the value, so 'x" keeps both quotes.
    const qsizetype igual = atributo.indexOf(QLatin1Char('='));
    nome = kv::aparar(igual < 0 ? atributo : atributo.left(igual));
    valor = igual < 0 ? QString() : kv::aparar(atributo.mid(igual + 1));
    if (valor.size() >= 2 && (valor.front() == QLatin1Char('"') || valor.front() == QLatin1Char('\'')) &&
        valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
}

} // namespace

TRURoXmlWriter::TRURoXmlWriter()
    : m_document(std::make_unique<TRURoXmlDocument>())
{
    // The writer's document is never indented, whatever IdentarXML says.
    m_document->SaveOptions = {TRURoXmlDocument::XML_SAVE_NO_DECL, TRURoXmlDocument::XML_SAVE_NO_EMPTY};
}

TRURoXmlWriter::~TRURoXmlWriter() = default;

TRURoXmlWriterOptions *TRURoXmlWriter::Opcoes()
{
    // The options are made lazily because CreateOptions is pure virtual: a call from the base
    // constructor could not reach the descendant's override.
    if (!m_opcoes)
        m_opcoes = CreateOptions();
    return m_opcoes.get();
}

TRURoXmlNodePtr TRURoXmlWriter::CreateElement(const QString &Name, const QString &NamespaceURI,
                                              const QString &Prefix)
{
    // Prefixo goes into the element name itself, so with Prefixo "nfe" the name "xNome" becomes
    // "nfe:xNome". The Prefix argument is passed on separately.
    if (Prefixo.isEmpty())
        return m_document->CreateElement(Name, NamespaceURI, Prefix);
    return m_document->CreateElement(Prefixo + QLatin1Char(':') + Name, NamespaceURI, Prefix);
}

void TRURoXmlWriter::RegistrarAlerta(const QString &ID, const QString &TAG, const QString &Descricao,
                                     const QString &Alerta)
{
    // Blank alerts are dropped, so callers can pass a message result directly without testing it.
    if (kv::aparar(Alerta).isEmpty())
        return;
    ListaDeAlertas.append(kv::campo::formatarAlerta(Opcoes()->FormatoAlerta, ID, TAG, Descricao, Alerta));
}

void TRURoXmlWriter::ConferirTexto(const QString &, const QString &, const QString &, const QString &) {}

TRURoXmlNodePtr TRURoXmlWriter::GerarCampo(TRURoFormatoCampo Tipo, const QString &ID, const QString &TAG, int min,
                                           int max, int ocorrencias, const QVariant &valor,
                                           const QString &Descricao, bool ParseTextoXML, const QString &Atributo)
{
    using namespace kv::campo;
    // A skipped field produces no element and no alert.
    if (ocorrencias < 0)
        return nullptr;
    // Taken by reference when trimmed already, as the writers pass them.
    QString idAparado, tagAparada, atributoAparado;
    const QString &id = xwAparado(ID, idAparado);
    const QString &tag = xwAparado(TAG, tagAparada);
    const QString &atributo = xwAparado(Atributo, atributoAparado);
    TRURoXmlWriterOptions *opcoes = Opcoes();

    Campo campo = formatar(Tipo, valor, min, max, ocorrencias, opcoes->SuprimirDecimais, opcoes->DecimalChar,
                           Escritor::Writer);
    // Emptiness and length are judged on the text as it will stand in the
    // document: a name the cleanup turns into blanks is no name, and the
    // authority counts the characters it receives. Characters XML does not
    // allow go whatever the options, or nobody could read the document.
    if (!xwTextoLimpo(campo.texto)) {
        campo.texto = kv::semCaracteresProibidosXml(campo.texto);
        if (ParseTextoXML)
            campo.texto = TratarTextoXml(opcoes->RetirarEspacos, campo.texto, opcoes->RetirarAcentos,
                                         opcoes->QuebraLinha, true);
    }
    // Cleanup may leave nothing, such as a value of only forbidden characters, and that counts as
    // empty.
    if (campo.texto.isEmpty())
        campo.vazio = true;
    if (campo.conteudoInvalido)
        RegistrarAlerta(id, tag, Descricao, xwConteudoInvalido);
    if (const QString msg = mensagem(campo, ocorrencias, valor); !msg.isEmpty())
        RegistrarAlerta(id, tag, Descricao, msg);
    if (!campo.vazio)
        ConferirTexto(id, tag, Descricao, campo.texto);

    // Validation-only mode returns here, after all alerts are recorded.
    if (opcoes->SomenteValidar)
        return nullptr;
    if (campo.vazio)
        return ocorrencias == 1 ? CreateElement(tag) : nullptr;

    TRURoXmlNodePtr no = CreateElement(tag);
    no->SetContent(campo.texto);
    if (!atributo.isEmpty()) {
        QString nome, conteudo;
        xwDividirAtributo(atributo, nome, conteudo);
        // The attribute value only loses forbidden characters. It gets none of the accent or blank
        // treatment.
        no->SetAttribute(nome, kv::semCaracteresProibidosXml(conteudo));
    }
    return no;
}

TRURoXmlNodePtr TRURoXmlWriter::GerarCampoCNPJCPF(const QString &IDCNPJ, const QString &IDCPF,
                                                  const QString &CNPJCPF, bool obrigatorio, bool PreencheZeros)
{
    QString numero = kv::somenteLetrasEDigitos(kv::aparar(CNPJCPF));
    const int ocorrencias = obrigatorio ? 1 : 0;
    TRURoXmlNodePtr no;
    // Lengths 1 to 11 make a CPF, padded on the left to 11 when asked. Everything else, an empty
    // number included, takes the CNPJ branch. The min of 0 leaves the length check to the test
    // below.
    if (numero.size() >= 1 && numero.size() <= 11) {
        if (PreencheZeros && numero.size() != 11)
            numero = kv::preencherEsquerda(numero, 11);
        no = GerarCampo(fcTexto, IDCPF, QStringLiteral("CPF"), 0, 11, ocorrencias, numero);
        if (!kv::docs::cpfValido(numero))
            RegistrarAlerta(IDCPF, QStringLiteral("CPF"), QStringLiteral("CPF"), xwConteudoInvalido);
    } else {
        // An absent optional number stays empty, so no CNPJ element is made. A number longer than
        // 14 keeps its first 14 characters.
        if (PreencheZeros && (obrigatorio || !numero.isEmpty()) && numero.size() != 14)
            numero = numero.size() > 14 ? numero.left(14) : kv::preencherEsquerda(numero, 14);
        no = GerarCampo(fcTexto, IDCNPJ, QStringLiteral("CNPJ"), 0, 14, ocorrencias, numero);
        if (!numero.isEmpty() && !kv::docs::cnpjValido(numero))
            RegistrarAlerta(IDCNPJ, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), xwConteudoInvalido);
    }
    const qsizetype tamanho = numero.size();
    // This catches lengths the padding did not set, such as a 12-character number with
    // PreencheZeros off. The alert goes under the joined ID "IDCNPJ-IDCPF".
    if (tamanho != 0 && tamanho != 11 && tamanho != 14)
        RegistrarAlerta(IDCNPJ + QLatin1Char('-') + IDCPF, QStringLiteral("CNPJ-CPF"), QStringLiteral("CNPJ/CPF"),
                        xwConteudoInvalido);
    return no;
}

TRURoXmlNodePtr TRURoXmlWriter::GerarCampoCNPJ(const QString &ID, const QString &CNPJ, int codPais,
                                               bool obrigatorio)
{
    // A required field with max 0 and empty text gives an empty CNPJ element.
    if (codPais != 1058)
        return GerarCampo(fcTexto, ID, QStringLiteral("CNPJ"), 0, 0, 1, QString());
    // Letters are upper-cased before the check-digit test. The limits of 14 and 14 make GerarCampo
    // alert on any other length.
    const QString numero = kv::somenteLetrasEDigitos(kv::aparar(CNPJ)).toUpper();
    TRURoXmlNodePtr no =
        GerarCampo(fcTexto, ID, QStringLiteral("CNPJ"), 14, 14, obrigatorio ? 1 : 0, numero, QStringLiteral("CNPJ(MF)"));
    // An absent number already has its alert (or needs none when optional).
    if (!numero.isEmpty() && !kv::docs::cnpjValido(numero))
        RegistrarAlerta(ID, QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), xwConteudoInvalido);
    return no;
}

TRURoXmlNodePtr TRURoXmlWriter::GerarNoAssinatura(const TSignature &Signature)
{
    using namespace kv::xmldsig;
    const QString algoritmo = QStringLiteral("Algorithm");
    // This calls the document directly rather than the virtual CreateElement, so Prefixo is not
    // applied. Unlike TSignature::GetXml, no IdSignature or IdSignatureValue is written.
    TRURoXmlNodePtr assinatura = m_document->CreateElement(QStringLiteral("Signature"), QLatin1StringView(Namespace));
    TRURoXmlNode *info = assinatura->AddChild(QStringLiteral("SignedInfo"));
    info->AddChild(QStringLiteral("CanonicalizationMethod"))->SetAttribute(algoritmo, QLatin1StringView(C14N));
    info->AddChild(QStringLiteral("SignatureMethod"))->SetAttribute(algoritmo, QLatin1StringView(RsaSha1));
    TRURoXmlNode *referencia = info->AddChild(QStringLiteral("Reference"));
    referencia->SetAttribute(QStringLiteral("URI"), Signature.URI);
    TRURoXmlNode *transformacoes = referencia->AddChild(QStringLiteral("Transforms"));
    transformacoes->AddChild(QStringLiteral("Transform"))->SetAttribute(algoritmo, QLatin1StringView(Enveloped));
    transformacoes->AddChild(QStringLiteral("Transform"))->SetAttribute(algoritmo, QLatin1StringView(C14N));
    referencia->AddChild(QStringLiteral("DigestMethod"))->SetAttribute(algoritmo, QLatin1StringView(Sha1));
    referencia->AddChild(QStringLiteral("DigestValue"))->SetContent(Signature.DigestValue);
    assinatura->AddChild(QStringLiteral("SignatureValue"))->SetContent(Signature.SignatureValue);
    assinatura->AddChild(QStringLiteral("KeyInfo"))
        ->AddChild(QStringLiteral("X509Data"))
        ->AddChild(QStringLiteral("X509Certificate"))
        ->SetContent(Signature.X509Certificate);
    return assinatura;
}

QString TratarTextoXml(bool RemoverEspacos2, const QString &Texto, bool RemoverAcentos, const QString &QuebraDeLinha,
                       bool SubstituirQuebrasLinha)
{
    QString r = Texto;
    if (RemoverAcentos)
        r = kv::semAcentosAscii(r);
    if (RemoverEspacos2)
        r = kv::reduzirEspacos(r);
    // A text with no line break, or one that is blank, is left for the final trim only.
    if (SubstituirQuebrasLinha && (r.contains(QLatin1Char('\n')) || r.contains(QLatin1Char('\r'))) &&
        !kv::aparar(r).isEmpty()) {
        // CR LF is joined first so that a pair becomes one break, not two. With ";", "a\r\nb"
        // becomes "a;b".
        r.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
        r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (QuebraDeLinha != QLatin1StringView("\n"))
            r.replace(QLatin1Char('\n'), QuebraDeLinha);
    }
    return kv::aparar(r);
}
