/*
 * Validates, formats and cuts the codes and XML text of the fiscal documents, using free functions
 * and constant tables. The kv::dfeutil helpers (mask stripping, a rising-weight modulus 11, a
 * two-digit year window and the element-text finder) serve the global Validar*, Formatar* and
 * Extrair* routines below them. The tables are read-only and the routines keep no state between
 * calls, so they may be called in any order. The signature template takes its algorithm URIs from
 * AlgoritmosDaAssinatura, and ExtrairElementoDFe falls back to conteudoElemento when the element
 * has no namespace declaration. gravarArquivoInteiro is the one routine that writes to disk.
 */
#include "dfe/core/DFeUtil.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ERURoDFeException.h"
#include "platform/docs/DocumentosFiscais.h"
#include "platform/util/BaseException.h"
#include "platform/util/Codificacao.h"
#include "platform/util/Texto.h"

#include <QDate>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdlib>

namespace kv::dfeutil {

using kv::ehSomenteDigitos;
using kv::somenteDigitos;

// The mask characters the tax-number validator ignores.
QString semMascara(const QString &texto)
{
    // Only surrounding blanks are trimmed; a blank or any other character inside the text is kept
    // and reaches the validator.
    QString r = texto.trimmed();
    r.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    return r;
}

// Modulus 11 with the weights 1, 2, 3 ... from the rightmost digit leftwards.
int digitoPesosCrescentes(const QString &digitos)
{
    // Example: "12" sums 2*1 + 1*2 = 4, which leaves remainder 4 and gives digit 11 - 4 = 7.
    // Remainders 0 and 1 give digit 0.
    int soma = 0, peso = 1;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i)
        soma += digitos[i].digitValue() * peso++;
    const int r = soma % 11;
    return r <= 1 ? 0 : 11 - r;
}

// A two-digit year at most `margem` years away from the current one.
bool anoProximo(const QString &aa, int margem)
{
    // Both sides are two-digit years: in 2025 atual is 25, and margem 1 accepts "24" to "26". A
    // text that is not a number reads as 0.
    const int atual = QDate::currentDate().year() % 100;
    return std::abs(aa.toInt() - atual) <= margem;
}

// Used by ValidarCodigoUF and, through it, to check the first two digits of a municipality code.
const int codigosUF[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                         28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53, 90, 91};

// Municipalities whose published code does not follow the check-digit rule.
const int municipiosExcecao[] = {2201919, 2202251, 2201988, 2611533, 3117836,
                                 3152131, 4305871, 5203939, 5203962};

const char *const paisesExcecao =
    "|9946|0132|7560|0175|0230|0370|0400|0418|0434|0477|0531|0590|0639|0647|0655|0698|0728|0736|0779|0809|"
    "9950|0817|0833|0850|0876|0884|2291|0906|0973|0990|0981|1015|1058|1082|1112|0310|1155|1198|1279|1457|"
    "1414|1490|1511|1546|1376|1538|7889|1589|1600|1635|5118|7412|1651|1694|1732|1775|8885|1830|1872|1902|"
    "1937|1961|1988|1953|1996|2003|2321|7838|2356|2402|6874|2445|2399|2437|2470|2461|2453|2496|2518|7544|"
    "2534|2550|2593|8702|2674|2712|1619|2755|2810|2852|2895|2917|2933|2976|3018|3050|3093|3131|3174|1504|"
    "3379|3255|3298|3344|3310|3417|3450|3514|3557|3573|3611|3654|3727|3697|3751|3794|3832|3867|3913|3999|"
    "1508|3964|4030|4111|4200|4235|4260|4278|4316|4340|4383|4405|4421|4456|4472|4499|4502|4525|4553|4588|"
    "4618|4642|4677|3595|4723|4740|4766|4774|4855|4880|4885|4936|0930|4995|4901|5053|4944|4952|4979|4985|"
    "5010|5070|5088|5177|5215|5258|5282|5312|5355|5380|5428|5487|5568|9970|5665|5738|5754|5780|5800|5452|"
    "5762|5860|5894|5932|5991|6033|6114|6076|9903|6238|6254|6289|6408|6475|6602|6700|6750|6769|6858|6781|"
    "6777|6904|6912|6971|7102|7153|6955|6980|6998|0699|7005|7200|7056|7285|7358|7370|7315|7447|7480|7501|"
    "7595|7600|7641|7676|7706|7722|7765|7803|7919|7820|7951|8001|8109|8052|8150|8206|8230|8249|8273|8281|"
    "8311|8338|8451|8478|5517|8486|8508|8583|8630|8664|8737|8907|6653|8958|";

// The empty entries between the groups are kept as the list was published;
// an integer code can never match them.
const char *const listaServicos =
    "|101|102|103|104|105|106|107|108|201|302|303||304|305|401|402|403|404|405|406|407|408|409||410|411|"
    "412|413|414|415|416|417|418|419|420||421|422|423|501|502|503|504|505|506|507|508||509|601|602|603|604|"
    "605|701|702|703|704|705||706|707|708|709|710|711|712|713|716|717|718||719|720|721|722|801|802|901|902|"
    "903||1001|1002|1003|1004|1005|1006|1007|1008|1009|1010|1101||1102|1103|1104|1201|1202|1203|1204|1205|"
    "1206|1207|1208||1209|1210|1211|1212|1213|1214|1215|1216|1217|1302|1303||1304|1305|1401|1402|1403|1404|"
    "1405|1406|1407|1408|1409||1410|1411|1412|1413|1501|1502|1503|1504|1505|1506|1507||1508|1509|1510|1511|"
    "1512|1513|1514|1515|1516|1517|1518||1601|1701|1702|1703|1704|1705|1706|1708|1709|1710|1711||1712|1713|"
    "1714|1715|1716|1717|1718|1719|1720|1721|1722||1723|1724|1801|1901|2001|2002|2003|2101|2201|2301|2401||"
    "2501|2502|2503|2504|2601|2701|2801|2901|3001|3101|3201||3301|3401|3501|3601|3701|3801|3901|4001|";

const char *const nsDSig = "http://www.w3.org/2000/09/xmldsig#";

// The inner text of the first element named `nome` (letter case ignored),
// looked for first without and then with a namespace prefix.
QString conteudoElemento(const QString &xml, const QString &nome)
{
    // The name is escaped so that a dot or any other regex character in it matches only itself.
    const QString n = QRegularExpression::escape(nome);
    // The empty prefix is tried first, so an unprefixed element anywhere in the text wins over a
    // prefixed one of the same name.
    const QString prefixos[] = {QString(), QStringLiteral("[A-Za-z_][\\w.-]*:")};
    for (const QString &prefixo : prefixos) {
        const QRegularExpression inicio(QStringLiteral("<(%1%2)(\\s[^>]*)?>").arg(prefixo, n),
                                        QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = inicio.match(xml);
        if (!m.hasMatch())
            continue;
        // The end tag is built from the captured name as written, prefix included, so "<ns:nome
        // ...>" is closed only by "</ns:nome>".
        const QString fim = QStringLiteral("</") + m.captured(1) + QLatin1Char('>');
        const qsizetype de = m.capturedEnd(0);
        const qsizetype ate = xml.indexOf(fim, de, Qt::CaseInsensitive);
        // A start tag without its end tag ends the search here, and the prefixed pattern is not
        // tried.
        if (ate < 0)
            return QString();
        return xml.mid(de, ate - de);
    }
    return QString();
}

} // namespace kv::dfeutil

using namespace kv::dfeutil;

QString FormatarCNPJouCPF(const QString &doc)
{
    // The text is cut by length alone, with no digit check: the 14-character "12345678000195"
    // becomes "12.345.678/0001-95".
    if (doc.size() == 14)
        return doc.left(2) + QLatin1Char('.') + doc.mid(2, 3) + QLatin1Char('.') + doc.mid(5, 3) + QLatin1Char('/') +
               doc.mid(8, 4) + QLatin1Char('-') + doc.mid(12, 2);
    if (doc.size() == 11)
        return doc.left(3) + QLatin1Char('.') + doc.mid(3, 3) + QLatin1Char('.') + doc.mid(6, 3) + QLatin1Char('-') +
               doc.mid(9, 2);
    return doc;
}

QString FormatarNumeroDocumentoFiscal(const QString &numero)
{
    const QString n = numero.trimmed().rightJustified(9, QLatin1Char('0'), true);
    return n.left(3) + QLatin1Char('.') + n.mid(3, 3) + QLatin1Char('.') + n.mid(6, 3);
}

QString AjustarNumeroLogradouro(bool ajustar, const QString &numero)
{
    const QString n = numero.trimmed();
    if (ajustar && (n.size() == 1 || n.size() == 2) && ehSomenteDigitos(n))
        return n.rightJustified(3, QLatin1Char('0'));
    return n;
}

bool ValidarCodigoUF(int codigo)
{
    // A linear scan of the 29 codes; any other value, including 0 and negatives, is refused.
    for (int c : codigosUF)
        if (c == codigo)
            return true;
    return false;
}

bool ValidarUF(const QString &uf)
{
    static const QString siglas = QStringLiteral(
        "|AC|AL|AP|AM|BA|CE|DF|ES|GO|MA|MT|MS|MG|PA|PB|PR|PE|PI|RJ|RN|RS|RO|RR|SC|SP|SE|TO|EX|");
    // The length test stops a text such as "AC|AL" from matching across separators. The match is
    // case-sensitive, so "sp" fails.
    return uf.size() == 2 && siglas.contains(QLatin1Char('|') + uf + QLatin1Char('|'));
}

bool ValidarMunicipio(int codigo)
{
    if (codigo == 9999999)
        return true;
    for (int e : municipiosExcecao)
        if (codigo == e)
            return true;
    // A neighbour of an exception (same first six digits) is a mistyped
    // exception, not a municipality of its own.
    for (int e : municipiosExcecao)
        if (codigo / 10 == e / 10)
            return false;

    const QString t = QString::number(codigo);
    // Besides having seven digits, the code must start with a known state code, and its digits
    // three to six must not all be zero.
    if (t.size() != 7 || !ValidarCodigoUF(t.left(2).toInt()) || t.mid(2, 4) == u"0000")
        return false;
    // Weights 1 and 2 alternate over the first six digits, and a two-digit product counts as the
    // sum of its digits. Example 3550308: 3, 10→1, 5, 0, 3, 0 sum to 12, 12 % 10 = 2, and the
    // digit is 10 - 2 = 8, which matches the last digit.
    static const int pesos[] = {1, 2, 1, 2, 1, 2, 0};
    int soma = 0;
    for (int i = 0; i < 7; ++i) {
        const int p = t[i].digitValue() * pesos[i];
        soma += p > 9 ? p / 10 + p % 10 : p;
    }
    soma %= 10;
    const int dv = soma == 0 ? 0 : 10 - soma;
    return dv == t[6].digitValue();
}

int ValidarCodigoPais(int codigo)
{
    if (codigo < 0)
        return -1;
    // Padded to four characters, so a code such as 19 is looked up as "0019" in the "|"-delimited
    // list.
    const QString t = QString::number(codigo).rightJustified(4, QLatin1Char('0'));
    if (QString::fromLatin1(paisesExcecao).contains(QLatin1Char('|') + t + QLatin1Char('|')))
        return 1;
    // The first three characters are weighted 4, 3, 2 under modulus 11, and remainders 0 and 1
    // give 0. For "0019": 0 + 0 + 1*2 = 2, so the digit is 11 - 2 = 9, which equals the fourth
    // character.
    const int soma = t[0].digitValue() * 4 + t[1].digitValue() * 3 + t[2].digitValue() * 2;
    const int r = soma % 11;
    const int dv = r <= 1 ? 0 : 11 - r;
    return t[3].digitValue() == dv ? 0 : -1;
}

bool ValidarCNPJ(const QString &cnpj)
{
    return kv::docs::cnpjValido(semMascara(cnpj));
}

bool ValidarCPF(const QString &cpf)
{
    return kv::docs::cpfValido(semMascara(cpf));
}

bool ValidarIE(const QString &ie, const QString &uf)
{
    // Compared after trimming but with letter case kept, so "isento" goes on to the state rule.
    if (ie.trimmed() == u"ISENTO")
        return true;
    const QString numero = semMascara(ie);
    // The state is trimmed and upper-cased before the lookup. A registration made only of mask
    // characters is refused here.
    return !numero.isEmpty() && kv::docs::inscricaoEstadualValida(uf.trimmed().toUpper(), numero);
}

bool ValidarSUFRAMA(const QString &suframa)
{
    // This length test counts digits anywhere in the text; the check below reads the first nine
    // characters as they stand.
    if (somenteDigitos(suframa).size() < 9)
        return false;
    // A mask among the first nine characters makes the number invalid rather
    // than failing the caller: writers check this field and must not raise.
    const QString nove = suframa.left(9);
    if (!ehSomenteDigitos(nove))
        return false;
    int soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += nove[i].digitValue() * (9 - i);
    int dv = 11 - soma % 11;
    if (dv >= 10)
        dv = 0;
    return dv == nove[8].digitValue();
}

bool ValidarAAMM(const QString &aamm)
{
    // Only the month is range-checked; any two digits pass as the year.
    if (aamm.size() != 4 || !ehSomenteDigitos(aamm))
        return false;
    const int mes = aamm.mid(2, 2).toInt();
    return mes >= 1 && mes <= 12;
}

bool ValidarNVE(const QString &nve)
{
    static const QRegularExpression formato(QStringLiteral("^[A-Za-z]{2}[0-9]{4}$"));
    return formato.match(nve).hasMatch();
}

bool ValidarModeloNFRef(int modelo, double versaoLayout)
{
    return modelo == 1 || (modelo == 2 && versaoLayout >= 4.0);
}

bool ValidarListaServicos(int codigo)
{
    // The number is written without leading zeros, so 101 matches "|101|", and a negative code
    // never matches.
    return QString::fromLatin1(listaServicos).contains(u'|' + QString::number(codigo) + u'|');
}

bool ValidarNumeroRE(const QString &numeroRE)
{
    // The two "not informed" forms pass before any format check.
    if (numeroRE.isEmpty() || numeroRE == u"000000000000")
        return true;
    // Twelve digits are needed: the first two are a year within one of the current year, and the
    // last three are not "000".
    return numeroRE.size() == 12 && ehSomenteDigitos(numeroRE) && anoProximo(numeroRE.left(2), 1)
           && numeroRE.right(3) != u"000";
}

bool ValidarDrawback(const QString &drawback)
{
    QString d = somenteDigitos(drawback);
    // The eleven-digit form drops its first two digits. That leaves nine digits: the first two are
    // the year, and the ninth is the check digit of the first eight.
    if (d.size() == 11)
        d = d.mid(2);
    return d.size() == 9 && anoProximo(d.left(2), 2) && kv::digitoModulo11(d.left(8)) == d[8].digitValue();
}

bool ValidarRECOPI(const QString &recopi)
{
    const QString d = somenteDigitos(recopi);
    // The two check digits are stacked: the 19th is computed over the first 18, and the 20th over
    // the first 19, so it covers the 19th as well.
    return d.size() == 20 && digitoPesosCrescentes(d.left(18)) == d[18].digitValue()
           && digitoPesosCrescentes(d.left(19)) == d[19].digitValue();
}

bool ContemAssinatura(const QString &xml)
{
    // A plain case-insensitive text search for "<signature"; a prefixed tag such as
    // "<ds:Signature" does not hold that text.
    return xml.contains(QLatin1String("<signature"), Qt::CaseInsensitive);
}

QString ExtrairURIReferencia(const QString &xml, const QString &elemento, const QString &atributo)
{
    const QString nomeAtributo = atributo.isEmpty() ? QStringLiteral("Id") : atributo;
    qsizetype inicio = 0;
    // When the element is absent, indexOf gives -1 and max turns it into 0, so the attribute is
    // then searched from the start of the text.
    if (!elemento.isEmpty())
        inicio = std::max<qsizetype>(0, xml.indexOf(QLatin1Char('<') + elemento));
    // The attribute is found as the plain text "name=" from that point on; the markup is not
    // parsed.
    const qsizetype pos = xml.indexOf(nomeAtributo + QLatin1Char('='), inicio);
    if (pos < 0)
        return QString();
    const qsizetype aspaInicial = xml.indexOf(QLatin1Char('"'), pos + 2);
    if (aspaInicial < 0)
        throw ERURoDFeException(QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    const qsizetype aspaFinal = xml.indexOf(QLatin1Char('"'), aspaInicial + 1);
    if (aspaFinal < 0)
        throw ERURoDFeException(QStringLiteral("Não encontrei inicio do URI: aspas final"));
    // Returns the text between the two double quotes, without the quotes.
    return xml.mid(aspaInicial + 1, aspaFinal - aspaInicial - 1);
}

AlgoritmosAssinatura AlgoritmosDaAssinatura(TSSLDgst digest, TSSLC14NMode modoC14N)
{
    AlgoritmosAssinatura r;
    // Only SHA-256 and SHA-512 have their own URIs; every other digest, including MD5 and SHA,
    // falls to the SHA-1 pair. The returned pointers name string literals, which last for the
    // whole program.
    switch (digest) {
    case dgstSHA256:
        r.assinatura = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
        r.digest = "http://www.w3.org/2001/04/xmlenc#sha256";
        break;
    case dgstSHA512:
        r.assinatura = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
        r.digest = "http://www.w3.org/2001/04/xmlenc#sha512";
        break;
    default:
        r.assinatura = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
        r.digest = "http://www.w3.org/2000/09/xmldsig#sha1";
    }
    r.c14n = modoC14N == cmC14N_EXCLUSIVE ? "http://www.w3.org/2001/10/xml-exc-c14n#"
                                          : "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
    return r;
}

QString ModeloAssinaturaXml(const QString &uri, bool comX509Data, const QString &idSignature,
                            TSSLC14NMode modoC14N, const QString &idSignatureValue, TSSLDgst digest)
{
    const QString ds = QString::fromLatin1(nsDSig);
    const AlgoritmosAssinatura algoritmos = AlgoritmosDaAssinatura(digest, modoC14N);
    const QString metodoAssinatura = QString::fromLatin1(algoritmos.assinatura);
    const QString metodoDigest = QString::fromLatin1(algoritmos.digest);
    const QString c14n = QString::fromLatin1(algoritmos.c14n);
    // An empty uri gives URI="", which refers to the whole document; otherwise the Id is
    // referenced as "#uri".
    const QString referencia = uri.isEmpty() ? QString() : QLatin1Char('#') + uri;

    // The enveloped-signature transform comes before canonicalisation, so the digest covers the
    // element with this Signature removed.
    return QStringLiteral("<Signature xmlns=\"") + ds + QLatin1Char('"') + idSignature + QLatin1Char('>')
           + QStringLiteral("<SignedInfo>")
           + QStringLiteral("<CanonicalizationMethod Algorithm=\"") + c14n + QStringLiteral("\" />")
           + QStringLiteral("<SignatureMethod Algorithm=\"") + metodoAssinatura + QStringLiteral("\" />")
           + QStringLiteral("<Reference URI=\"") + referencia + QStringLiteral("\">")
           + QStringLiteral("<Transforms>")
           + QStringLiteral("<Transform Algorithm=\"") + ds + QStringLiteral("enveloped-signature\" />")
           + QStringLiteral("<Transform Algorithm=\"") + c14n + QStringLiteral("\" />")
           + QStringLiteral("</Transforms>")
           + QStringLiteral("<DigestMethod Algorithm=\"") + metodoDigest + QStringLiteral("\" />")
           + QStringLiteral("<DigestValue></DigestValue>")
           + QStringLiteral("</Reference>")
           + QStringLiteral("</SignedInfo>")
           + QStringLiteral("<SignatureValue") + idSignatureValue + QStringLiteral("></SignatureValue>")
           + QStringLiteral("<KeyInfo>")
           + (comX509Data ? QStringLiteral("<X509Data><X509Certificate></X509Certificate></X509Data>") : QString())
           + QStringLiteral("</KeyInfo>")
           + QStringLiteral("</Signature>");
}

QString ExtrairElementoDFe(const QString &xml, const QString &elemento, const QString &nameSpace)
{
    QString declaracao;
    // Only the first "<?...?>" is kept; a declaration with no "?>" is dropped.
    const qsizetype iniDecl = xml.indexOf(QLatin1String("<?"));
    if (iniDecl >= 0) {
        const qsizetype fimDecl = xml.indexOf(QLatin1String("?>"), iniDecl);
        if (fimDecl >= 0)
            declaracao = xml.mid(iniDecl, fimDecl + 2 - iniDecl);
    }

    // The main match needs the name followed directly by " xmlns", that is, a namespace attribute
    // placed first. The cut then runs to the first matching end tag after it.
    const QString abertura = QLatin1Char('<') + elemento + QLatin1String(" xmlns");
    const QString fechamento = QLatin1String("</") + elemento + QLatin1Char('>');
    QString resultado;
    const qsizetype ini = xml.indexOf(abertura);
    const qsizetype fim = ini < 0 ? -1 : xml.indexOf(fechamento, ini + abertura.size());
    if (fim >= 0) {
        resultado = xml.mid(ini, fim - ini) + fechamento;
    } else {
        // Fallback: the inner text of the element, with or without a prefix, is wrapped again
        // using the caller's namespace. An element with empty content yields nothing.
        const QString conteudo = conteudoElemento(xml, elemento);
        if (!conteudo.isEmpty())
            resultado = QLatin1Char('<') + elemento + QLatin1String(" xmlns=\"") + nameSpace + QLatin1String("\">")
                        + conteudo + fechamento;
    }
    // The declaration is added only when an element was found, so a missing element returns empty
    // even if the text has a declaration.
    return resultado.isEmpty() ? resultado : declaracao + resultado;
}

QString CalcularHashCSRT(const QString &csrt, const QString &chaveAcesso)
{
    // The CSRT and the key are joined before encoding as UTF-8 and hashing.
    return kv::base64Codificar(kv::sha1((csrt + chaveAcesso).toUtf8()));
}

namespace kv {

void gravarArquivoInteiro(const QString &arquivo, const QByteArray &bytes)
{
    QSaveFile saida(arquivo);
    // A folder where no file beside it may be made (a share that allows
    // writing the file alone) is written in place, as it always was.
    saida.setDirectWriteFallback(true);
    // Unbuffered: a write the disk takes only in part shows at once as a short
    // count, where a buffered one would only fail in a flush nobody checks.
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || saida.write(bytes) != bytes.size() ||
        !saida.commit())
        throw BaseException(arquivo + QStringLiteral(": ") + saida.errorString());
}

} // namespace kv
