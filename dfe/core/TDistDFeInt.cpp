/*
 * Builds the distribution request and reads its reply. GerarXML normalises the taxpayer's document
 * number and picks one query, by NSU, by key or from the last NSU, before wrapping it in the
 * configured elements. LerXml reads the reply head, then takes each docZip through Base64
 * decoding, size-capped unpacking and guarded parsing. It then summarises the item by its root
 * element and gives it a download folder and a file name by schema. The anonymous-namespace
 * helpers keep file names to digits, and the kv functions wrap zlib for both directions. A
 * document that is too big or cannot be parsed is refused alone, while any other failure makes the
 * whole reply fail.
 */
#include "dfe/core/TDistDFeInt.h"

#include "dfe/core/RetornoDFe.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/TRURoXmlReader.h"
#include "dfe/core/TRURoDFe.h"
#include "platform/util/BaseException.h"
#include "platform/util/Codificacao.h"
#include "platform/util/Texto.h"

#include <zlib.h>

#include <exception>

namespace {

// Put in front of each kept document's outer XML, so every stored file starts with a UTF-8
// declaration.
const QString ddDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A whole number written with 15 digits; anything else counts as 0.
QString ddNumero15(const QString &texto)
{
    // Trimmed first, so " 42 " gives "000000000000042", while "abc", "" or "-5" all give fifteen
    // zeros.
    bool ok = false;
    qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        n = 0;
    return QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0'));
}

QString ddElemento(const QString &tag, const QString &valor)
{
    // The value goes in as it is, so callers pass digits, known codes or text already escaped, as
    // the key query does.
    return QLatin1Char('<') + tag + QLatin1Char('>') + valor + QStringLiteral("</") + tag + QLatin1Char('>');
}

// A text of exactly n ASCII digits.
bool ddDigitos(const QString &texto, qsizetype n)
{
    // The length is checked first, so an empty text fails for any n above zero and "12a4" fails
    // for n = 4 at the letter.
    if (texto.size() != n)
        return false;
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The file name of a document comes from the answer: only an access key (44
// digits) or the digits of an event Id (event code, key and a sequence of
// two digits, three for freight and manifest documents) may name it;
// anything else, which could lead out of the folder, gives the moment and
// the entry's NSU instead.
QString ddNomeSeguro(const QString &nome, bool valido, TRURoDFe &componente, const QString &nsu)
{
    // The fallback keeps only the NSU's digits, so characters such as '/' or '.' in the reply
    // never reach the file name.
    if (valido)
        return nome;
    return componente.Relogio().agora().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('-') +
           kv::somenteDigitos(nsu);
}

QString ddChave(const QString &chave, TRURoDFe &componente, const QString &nsu)
{
    // Only exactly 44 digits pass; 43 or 45 digits, or any letter, fall back to the moment and the
    // NSU.
    return ddNomeSeguro(chave, ddDigitos(chave, 44), componente, nsu);
}

QString ddIdEvento(const QString &id, TRURoDFe &componente, const QString &nsu)
{
    // An Id without the "ID" prefix gives empty digits, which fail both lengths; 52 digits are six
    // for the event code, 44 for the key and two for the sequence.
    const QString digitos = id.startsWith(QLatin1String("ID")) ? id.mid(2) : QString();
    return ddNomeSeguro(digitos, ddDigitos(digitos, 52) || ddDigitos(digitos, 53), componente, nsu);
}

const TRURoXmlNode *ddFilho(const TRURoXmlNode *no, const QString &nome)
{
    // A null parent gives null, so a lookup through a missing group yields null instead of
    // failing.
    return no ? no->Children().Find(nome) : nullptr;
}

QString ddTexto(const TRURoXmlNode *no, const QString &nome)
{
    return LerConteudoNo(ddFilho(no, nome), fcTexto).toString();
}

TdfTpEvento ddTipoEvento(const QString &codigo, const QString &dfe)
{
    // The ok flag is not looked at; the conversion's result is taken whatever it reports.
    bool ok = false;
    return StrToTpEventoDFe(ok, codigo, dfe);
}

TRURoTipoAmbiente ddAmbiente(const QString &codigo)
{
    // As with the event type, the ok flag is ignored and the converted value is used as returned.
    bool ok = false;
    return dfStrToTpAmb(ok, codigo);
}

} // namespace

namespace kv {

QByteArray compactarGzip(const QByteArray &dados)
{
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream z{};
    // 15 + 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw BaseException(QStringLiteral("Falha ao compactar os dados"));
    // deflateBound gives the largest output for this input, plus a small margin, so one Z_FINISH
    // call is enough to end the stream.
    QByteArray saida(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(dados.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = deflate(&z, Z_FINISH);
    const auto escrito = static_cast<qsizetype>(z.total_out);
    // The stream is released before the result is checked, so a failed compression leaks nothing.
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        throw BaseException(QStringLiteral("Falha ao compactar os dados"));
    // The buffer was sized for the worst case; only the bytes actually written are kept.
    saida.truncate(escrito);
    return saida;
}

QByteArray descompactar(const QByteArray &dados, qint64 tamanhoMaximo, bool *excedeu)
{
    // Reset first, so a caller sees false after a success or after any exception.
    if (excedeu)
        *excedeu = false;
    z_stream z{};
    // 15 + 32: a zlib or a gzip header, told apart by the stream itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK)
        throw BaseException(QStringLiteral("Falha ao iniciar a descompactação"));
    QByteArray saida;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    // Output is produced in 16 KiB chunks appended to saida, so memory grows only as the data
    // unpacks.
    char buffer[16384];
    int estado = Z_OK;
    // The loop stops at the end of the first stream; any bytes after it are not read. An empty
    // input makes inflate report no progress, which is treated as invalid data.
    while (estado != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        estado = inflate(&z, Z_NO_FLUSH);
        if (estado != Z_OK && estado != Z_STREAM_END) {
            inflateEnd(&z);
            throw BaseException(QStringLiteral("Dados compactados inválidos"));
        }
        // Only what inflate wrote this round is appended: the chunk size minus the space it left.
        saida.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
        // The limit is checked after each chunk, so at most one chunk past it is held. With a
        // limit of 1000 bytes, a first chunk of 16384 already stops the unpacking.
        if (saida.size() > tamanhoMaximo) {
            inflateEnd(&z);
            // With the flag given, an oversized result is reported through it and an empty array,
            // not an exception.
            if (excedeu) {
                *excedeu = true;
                return QByteArray();
            }
            throw BaseException(
                QStringLiteral("Dados descompactados maiores que o limite de %1 bytes").arg(tamanhoMaximo));
        }
        // Input used up before the end of the stream: it was cut short.
        if (estado == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            throw BaseException(QStringLiteral("Dados compactados incompletos"));
        }
    }
    inflateEnd(&z);
    return saida;
}

} // namespace kv

// ---------------------------------------------------------------- request

TDistDFeInt::TDistDFeInt(const QString &Versao, const QString &AtributoNamespace, const QString &ElementoEnvolvente,
                         const QString &GrupoConsultaChave, const QString &ElementoChave, bool EnviarcUFAutor)
    : m_versao(Versao)
    , m_atributoNamespace(AtributoNamespace)
    , m_elementoEnvolvente(ElementoEnvolvente)
    , m_grupoConsultaChave(GrupoConsultaChave)
    , m_elementoChave(ElementoChave)
    , m_enviarcUFAutor(EnviarcUFAutor)
{
}

QString TDistDFeInt::GerarXML()
{
    // Only letters and digits are kept, upper-cased. "123.456.789-0" becomes "1234567890" (10
    // characters), which is then filled on the left to 11.
    CNPJCPF = kv::somenteLetrasEDigitos(CNPJCPF.trimmed()).toUpper();
    const qsizetype tamanho = CNPJCPF.size();
    // Lengths 1 to 11 are filled to 11 and 12 or 13 to 14, while longer ones keep their first 14.
    // An empty value stays empty.
    if (tamanho >= 1 && tamanho <= 11)
        CNPJCPF = kv::preencherEsquerda(CNPJCPF, 11);
    else if (tamanho >= 12 && tamanho < 14)
        CNPJCPF = kv::preencherEsquerda(CNPJCPF, 14);
    else if (tamanho > 14)
        CNPJCPF = CNPJCPF.left(14);
    // Only exactly 14 characters make a CNPJ; anything else, including an empty value, is sent as
    // CPF.
    const QString documento =
        ddElemento(CNPJCPF.size() == 14 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), CNPJCPF);

    QString consulta;
    // The NSU query takes precedence over the key query, which takes precedence over the query
    // from ultNSU. An empty ultNSU is sent as fifteen zeros.
    if (!NSU.isEmpty())
        consulta = ddElemento(QStringLiteral("consNSU"), ddElemento(QStringLiteral("NSU"), ddNumero15(NSU)));
    else if (!chDFe.isEmpty())
        consulta = ddElemento(m_grupoConsultaChave, ddElemento(m_elementoChave, kv::escaparXml(chDFe)));
    else
        consulta = ddElemento(QStringLiteral("distNSU"), ddElemento(QStringLiteral("ultNSU"), ddNumero15(ultNSU)));

    // The namespace attribute is inserted raw after a space and must already be a well-formed
    // attribute.
    QString xml = QStringLiteral("<distDFeInt ") + m_atributoNamespace + QStringLiteral(" versao=\"") + m_versao +
                  QStringLiteral("\">") + ddElemento(QStringLiteral("tpAmb"), TipoAmbienteToStr(tpAmb));
    // cUFAutor is sent only when the constructor enabled it and the state code is positive.
    if (m_enviarcUFAutor && cUFAutor > 0)
        xml += ddElemento(QStringLiteral("cUFAutor"), QString::number(cUFAutor));
    xml += documento + consulta + QStringLiteral("</distDFeInt>");
    if (!m_elementoEnvolvente.isEmpty())
        xml = ddElemento(m_elementoEnvolvente, xml);
    return xml;
}

// ---------------------------------------------------------------- reply

TdocZipCollectionItem *TdocZipCollection::New()
{
    // The collection owns each item through unique_ptr, so the returned pointer stays valid while
    // the vector grows, until Clear.
    m_itens.push_back(std::make_unique<TdocZipCollectionItem>());
    return m_itens.back().get();
}

// The per-document limit starts at the XML reader's default; the caller may change it before
// LerXml.
TRetDistDFeInt::TRetDistDFeInt(TRURoDFe *AOwner, const QString &SufixoTag)
    : TamanhoMaximoDocumento(kv::xml::TamanhoMaximoPadrao)
    , m_owner(AOwner)
    , m_sufixo(SufixoTag)
{
}

namespace {

void ddLerResumo(const TRURoXmlNode &raiz, const QString &D, TresDFe &r)
{
    using namespace kv::retorno;
    // The ok flags of the conversions are ignored; each converted value is stored as returned.
    bool ok = false;
    // The key element is named by the suffix, e.g. chNFe for "NFe" or chCTe for "CTe".
    r.chDFe = ddTexto(&raiz, QStringLiteral("ch") + D);
    r.CNPJCPF = cnpjCpf(&raiz);
    r.xNome = texto(&raiz, "xNome");
    r.IE = texto(&raiz, "IE");
    r.dhEmi = dataHora(&raiz, "dhEmi");
    r.tpNF = dfStrToTpNF(ok, texto(&raiz, "tpNF"));
    r.vNF = kv::DecimalFixo::deDouble(decimal(&raiz, "vNF"));
    r.digVal = texto(&raiz, "digVal");
    r.dhRecbto = dataHora(&raiz, "dhRecbto");
    r.nProt = texto(&raiz, "nProt");
    // The situation is read from cSitNFe whatever the suffix.
    r.cSitDFe = dfStrToSituacaoDFe(ok, texto(&raiz, "cSitNFe"));
}

void ddLerResumoEvento(const TRURoXmlNode &raiz, const QString &D, TresEvento &r)
{
    using namespace kv::retorno;
    r.chDFe = ddTexto(&raiz, QStringLiteral("ch") + D);
    r.CNPJCPF = cnpjCpf(&raiz);
    r.cOrgao = inteiro(&raiz, "cOrgao");
    r.dhEvento = dataHora(&raiz, "dhEvento");
    r.tpEvento = ddTipoEvento(texto(&raiz, "tpEvento"), D);
    r.nSeqEvento = inteiro(&raiz, "nSeqEvento");
    r.xEvento = texto(&raiz, "xEvento");
    r.dhRecbto = dataHora(&raiz, "dhRecbto");
    r.nProt = texto(&raiz, "nProt");
}

// Reads a complete processed document; fields whose groups are missing keep the item's defaults.
void ddLerProcessado(const TRURoXmlNode &raiz, const QString &D, TresDFe &r)
{
    using namespace kv::retorno;
    const bool cte = D.compare(QLatin1StringView("CTe"), Qt::CaseInsensitive) == 0;
    const TRURoXmlNode *documento = nullptr;
    if (cte) {
        // For CTe the first child present among CTe, CTeOS and CTeSimp is taken; for other
        // suffixes the child named by the suffix, e.g. NFe.
        for (const char *nome : {"CTe", "CTeOS", "CTeSimp"}) {
            documento = filho(&raiz, nome);
            if (documento)
                break;
        }
    } else {
        documento = ddFilho(&raiz, D);
    }
    // Every CTe variant keeps its data in infCte; other kinds use "inf" plus the suffix, e.g.
    // infNFe.
    const TRURoXmlNode *inf = ddFilho(documento, cte ? QStringLiteral("infCte") : QStringLiteral("inf") + D);
    if (inf) {
        // The Id carries a prefix before the key, so its last 44 characters are the key: "NFe"
        // followed by 44 digits gives the 44 digits.
        r.chDFe = atributo(inf, "Id").right(44);
        bool ok = false;
        if (const TRURoXmlNode *ide = filho(inf, "ide")) {
            r.dhEmi = dataHora(ide, "dhEmi");
            // When dhEmi is absent or unreadable, the date-only dEmi is used instead.
            if (!r.dhEmi.isValid())
                r.dhEmi = LerConteudoNo(filho(ide, "dEmi"), fcData).toDateTime();
            r.tpNF = dfStrToTpNF(ok, texto(ide, "tpNF"));
        }
        if (const TRURoXmlNode *emitente = filho(inf, "emit")) {
            r.CNPJCPF = cnpjCpf(emitente);
            r.xNome = texto(emitente, "xNome");
            r.IE = texto(emitente, "IE");
        }
        if (const TRURoXmlNode *icmsTot = filho(filho(inf, "total"), "ICMSTot"))
            r.vNF = kv::DecimalFixo::deDouble(decimal(icmsTot, "vNF"));
        // This runs after ICMSTot, so a document with vPrest has vTPrest as its value even if both
        // groups are present.
        if (const TRURoXmlNode *vPrest = filho(inf, "vPrest"))
            r.vNF = kv::DecimalFixo::deDouble(decimal(vPrest, "vTPrest"));
    }
    // The protocol group is named by the suffix, e.g. protNFe holding infProt.
    if (const TRURoXmlNode *infProt = filho(ddFilho(&raiz, QStringLiteral("prot") + D), "infProt")) {
        r.digVal = texto(infProt, "digVal");
        r.dhRecbto = dataHora(infProt, "dhRecbto");
        r.nProt = texto(infProt, "nProt");
        // Codes other than the four listed leave cSitDFe as it was, which is sit1 for a new item.
        switch (inteiro(infProt, "cStat")) {
        case 100: r.cSitDFe = sit1; break; // authorised
        case 110: r.cSitDFe = sit2; break; // denied
        case 101: r.cSitDFe = sit3; break; // cancelled
        case 132: r.cSitDFe = sit4; break;
        default: break;
        }
    }
}

void ddLerEventoProcessado(const TRURoXmlNode &raiz, const QString &D, TprocEvento &p)
{
    using namespace kv::retorno;
    // The plain evento element is tried first, then the suffixed one, e.g. eventoCTe.
    const TRURoXmlNode *evento = filho(&raiz, "evento");
    if (!evento)
        evento = ddFilho(&raiz, QStringLiteral("evento") + D);
    if (const TRURoXmlNode *inf = filho(evento, "infEvento")) {
        p.Id = atributo(inf, "Id");
        p.tpAmb = ddAmbiente(texto(inf, "tpAmb"));
        p.CNPJ = cnpjCpf(inf);
        p.chDFe = ddTexto(inf, QStringLiteral("ch") + D);
        p.dhEvento = dataHora(inf, "dhEvento");
        p.tpEvento = ddTipoEvento(texto(inf, "tpEvento"), D);
        p.nSeqEvento = inteiro(inf, "nSeqEvento");
        p.verEvento = texto(inf, "verEvento");
        if (const TRURoXmlNode *det = filho(inf, "detEvento")) {
            TprocEvento_DetEvento &d = p.detEvento;
            d.versao = atributo(det, "versao");
            d.nProt = texto(det, "nProt");
            d.xJust = texto(det, "xJust");
            d.xCorrecao = texto(det, "xCorrecao");
            d.descEvento = texto(det, "descEvento");
            d.tpAutor = inteiro(det, "tpAutor");
            d.verAplic = texto(det, "verAplic");
            if (const TRURoXmlNode *cte = filho(det, "CTe")) {
                bool ok = false;
                d.CTe.chCTe = texto(cte, "chCTe");
                d.CTe.modal = dfStrToTpModal(ok, texto(cte, "modal"));
                d.CTe.dhEmi = dataHora(cte, "dhEmi");
                d.CTe.nProt = texto(cte, "nProt");
                d.CTe.dhRecbto = dataHora(cte, "dhRecbto");
            }
            if (const TRURoXmlNode *emitente = filho(det, "emit")) {
                d.emit_.CNPJ = texto(emitente, "CNPJ");
                d.emit_.IE = texto(emitente, "IE");
                d.emit_.xNome = texto(emitente, "xNome");
            }
            // Cleared before filling, so reading into the same item twice does not duplicate the
            // averbation items.
            d.itensAverbados.clear();
            for (const TRURoXmlNode *it : det->Children().FindAll(QStringLiteral("itensAverbados"))) {
                TitensAverbadosCollectionItem item;
                item.dhEmbarque = dataHora(it, "dhEmbarque");
                item.dhAverbacao = dataHora(it, "dhAverbacao");
                item.nDue = texto(it, "nDue");
                item.nItem = inteiro(it, "nItem");
                item.nItemDue = inteiro(it, "nItemDue");
                item.qItem = LerConteudoNo(filho(it, "qItem"), fcDecimal4).toDouble();
                item.motAlteracao = inteiro(it, "motAlteracao");
                d.itensAverbados.push_back(item);
            }
        }
    }
    // Both answer names are tried in this order; when both are present, the suffixed one
    // overwrites the fields the plain one set.
    for (const QString &nome : {QStringLiteral("retEvento"), QStringLiteral("retEvento") + D}) {
        const TRURoXmlNode *inf = filho(ddFilho(&raiz, nome), "infEvento");
        if (!inf)
            continue;
        TprocEvento_RetInfEvento &r = p.RetinfEvento;
        r.Id = atributo(inf, "Id");
        r.tpAmb = ddAmbiente(texto(inf, "tpAmb"));
        r.verAplic = texto(inf, "verAplic");
        r.cOrgao = inteiro(inf, "cOrgao");
        r.cStat = inteiro(inf, "cStat");
        r.xMotivo = texto(inf, "xMotivo");
        r.chDFe = ddTexto(inf, QStringLiteral("ch") + D);
        r.tpEvento = ddTipoEvento(texto(inf, "tpEvento"), D);
        r.xEvento = texto(inf, "xEvento");
        r.nSeqEvento = inteiro(inf, "nSeqEvento");
        r.CNPJDest = texto(inf, "CNPJDest");
        r.dhRegEvento = dataHora(inf, "dhRegEvento");
        r.nProt = texto(inf, "nProt");
    }
}

} // namespace

bool TRetDistDFeInt::LerXml()
{
    // The suffix as given names summary and event roots (resNFe, procEventoNFe); lower-cased it
    // names processed roots such as nfeProc or cteOSProc.
    const QString D = m_sufixo;
    const QString d = m_sufixo.toLower();
    // Cleared first, so a message from an earlier reading does not survive a successful one.
    MsgErro.clear();
    const auto lerRaiz = [&](const TRURoXmlNode &raiz) {
        using namespace kv::retorno;
        versao = atributo(&raiz, "versao");
        tpAmb = ddAmbiente(texto(&raiz, "tpAmb"));
        verAplic = texto(&raiz, "verAplic");
        cStat = inteiro(&raiz, "cStat");
        xMotivo = texto(&raiz, "xMotivo");
        dhResp = dataHora(&raiz, "dhResp");
        ultNSU = texto(&raiz, "ultNSU");
        maxNSU = texto(&raiz, "maxNSU");

        // Without a lot, only the head fields above are read.
        const TRURoXmlNode *lote = filho(&raiz, "loteDistDFeInt");
        if (!lote)
            return;
        docZip.Clear();
        TArquivosConf *arquivos = m_owner->Configuracoes()->Arquivos();
        for (const TRURoXmlNode *zip : lote->Children().FindAll(QStringLiteral("docZip"))) {
            // An unknown schema ends the read before its item is made.
            const TSchemaDFe schema = StrToSchemaDFe(atributo(zip, "schema"));
            TdocZipCollectionItem *item = docZip.New();
            item->NSU = atributo(zip, "NSU");
            item->schema = schema;
            // Whitespace around the Base64 text is removed before it is checked and decoded.
            item->InfZip = zip->GetContent().trimmed();
            // This exception, like any other thrown in the loop, fails the whole reply; the items
            // made before it stay in docZip.
            if (!kv::ehBase64Valido(item->InfZip))
                throw kv::BaseException(QStringLiteral("docZip NSU ") + item->NSU + QStringLiteral(" não é Base64"));
            bool excedeu = false;
            // Passing the flag turns an oversized document into a refusal of that item alone,
            // while corrupt compressed data still throws.
            const QByteArray bytes =
                kv::descompactar(kv::base64Decodificar(item->InfZip), TamanhoMaximoDocumento, &excedeu);
            if (excedeu) {
                // One oversized document does not hide the rest of the reply.
                item->MsgErro = QStringLiteral("Documento NSU %1 recusado: descompactado passa do limite de %2 "
                                               "bytes.")
                                    .arg(item->NSU)
                                    .arg(TamanhoMaximoDocumento);
                continue;
            }
            // Read as the bytes they are: their declaration names the
            // encoding, and bytes that are not what it says are refused.
            TRURoXmlDocument documento;
            // The parser gets the same byte limit as the unpacking.
            documento.TamanhoMaximo = TamanhoMaximoDocumento;
            // A document the guarded parser refuses (a document type
            // declaration, broken markup) is refused alone, as an oversized
            // one is: the rest of the reply is still read.
            try {
                documento.LoadFromXml(bytes);
            } catch (const std::exception &e) {
                item->MsgErro = QStringLiteral("Documento NSU %1 recusado: %2").arg(item->NSU, kv::mensagemDaExcecao(e));
                continue;
            }
            const TRURoXmlNode *doc = documento.Root();
            const QString nomeRaiz = doc ? doc->GetLocalName() : QString();
            // A root matching none of the four forms leaves XML empty and the summaries at their
            // defaults, but a folder and a name are still given by schema.
            if (doc && nomeRaiz == QStringLiteral("res") + D) {
                item->XML = ddDeclaracaoUTF8 + doc->GetOuterXml();
                ddLerResumo(*doc, D, item->resDFe);
            } else if (doc && nomeRaiz == QLatin1StringView("resEvento")) {
                item->XML = ddDeclaracaoUTF8 + doc->GetOuterXml();
                ddLerResumoEvento(*doc, D, item->resEvento);
            } else if (doc && (nomeRaiz == d + QStringLiteral("Proc") || nomeRaiz == d + QStringLiteral("OSProc") ||
                               nomeRaiz == d + QStringLiteral("SimpProc") || nomeRaiz == QLatin1StringView("GTVeProc"))) {
                item->XML = ddDeclaracaoUTF8 + doc->GetOuterXml();
                ddLerProcessado(*doc, D, item->resDFe);
            } else if (doc && nomeRaiz == QStringLiteral("procEvento") + D) {
                // The document is kept only when it holds an event element, but its fields are
                // read either way.
                if (filho(doc, "evento") || ddFilho(doc, QStringLiteral("evento") + D))
                    item->XML = ddDeclaracaoUTF8 + doc->GetOuterXml();
                ddLerEventoProcessado(*doc, D, item->procEvento);
            }

            QString pasta;
            // Schemas without a folder case, such as the CTe and MDFe summaries and the BPe
            // schemas, get an empty folder.
            switch (schema) {
            case schresNFe:
            case schprocNFe:
            case schprocCTe:
            case schprocCTeOS:
            case schprocMDFe:
            case schprocGTVe:
            case schprocCTeSimp:
                pasta = arquivos->PastaDownload(item->resDFe.xNome, item->resDFe.CNPJCPF, item->resDFe.IE,
                                                item->resDFe.dhEmi);
                break;
            case schresEvento:
                pasta = arquivos->PastaDownloadEvento(item->resEvento.tpEvento, item->resDFe.xNome,
                                                      item->resEvento.CNPJCPF, item->resDFe.IE,
                                                      item->resEvento.dhEvento);
                break;
            case schprocEventoNFe:
            case schprocEventoCTe:
            case schprocEventoMDFe:
                pasta = arquivos->PastaDownloadEvento(item->procEvento.tpEvento, item->resDFe.xNome,
                                                      item->procEvento.CNPJ, item->resDFe.IE,
                                                      item->procEvento.dhEvento);
                break;
            case schresCTe:
            case schresMDFe:
            case schresBPe:
            case schprocBPe:
            case schprocEventoBPe:
                break;
            }

            // The file name comes only from fields checked by ddChave or ddIdEvento; schemas not
            // listed get an empty name.
            QString nome;
            switch (schema) {
            case schresNFe:
                nome = ddChave(item->resDFe.chDFe, *m_owner, item->NSU) + QStringLiteral("-resNFe.xml");
                break;
            case schresEvento:
                // The summary has no event Id, so one is rebuilt from the event code, the key and
                // the sequence padded to two digits; sequence 1 gives "01".
                nome = ddIdEvento(QStringLiteral("ID") + dfTpEventoToStr(item->resEvento.tpEvento) +
                                      item->resEvento.chDFe +
                                      QStringLiteral("%1").arg(item->resEvento.nSeqEvento, 2, 10, QLatin1Char('0')),
                                  *m_owner, item->NSU) +
                       QStringLiteral("-resEventoNFe.xml");
                break;
            case schprocNFe:
                nome = ddChave(item->resDFe.chDFe, *m_owner, item->NSU) + QStringLiteral("-nfe.xml");
                break;
            case schprocEventoNFe:
                nome = ddIdEvento(item->procEvento.Id, *m_owner, item->NSU) + QStringLiteral("-procEventoNFe.xml");
                break;
            case schprocCTe:
            case schprocCTeOS:
            case schprocGTVe:
            case schprocCTeSimp:
                nome = ddChave(item->resDFe.chDFe, *m_owner, item->NSU) + QStringLiteral("-cte.xml");
                break;
            case schprocEventoCTe:
                nome = ddIdEvento(item->procEvento.Id, *m_owner, item->NSU) + QStringLiteral("-procEventoCTe.xml");
                break;
            case schprocMDFe:
                nome = ddChave(item->resDFe.chDFe, *m_owner, item->NSU) + QStringLiteral("-mdfe.xml");
                break;
            case schprocEventoMDFe:
                nome = ddIdEvento(item->procEvento.Id, *m_owner, item->NSU) + QStringLiteral("-procEventoMDFe.xml");
                break;
            default:
                break;
            }
            // Folder and name are joined with "/" whatever each holds.
            item->NomeArq = pasta + QLatin1Char('/') + nome;
        }
    };
    QString falha;
    // The exception's text is kept in falha before it is rethrown, so that MsgErro can name the
    // cause.
    const bool lida = kv::retorno::lerComRaiz(XmlResposta, [&](const TRURoXmlNode &raiz) {
        try {
            lerRaiz(raiz);
        } catch (const std::exception &e) {
            falha = kv::mensagemDaExcecao(e);
            throw;
        }
    });
    if (lida)
        return true;
    // A reply read only in part: its last NSU lies past the documents that
    // were not read, and a caller that asked from it next time would never
    // see them. Nothing of it tells where to go on from.
    ultNSU.clear();
    maxNSU.clear();
    // The cause is appended after a colon only when one was caught.
    MsgErro = QStringLiteral("Resposta do serviço de distribuição inválida") +
              (falha.isEmpty() ? QString() : QStringLiteral(": ") + falha);
    return false;
}

QString MensagemLogDistribuicao(const TRetDistDFeInt &r)
{
    // An absent or unreadable dhResp prints as empty.
    const QString resposta = r.dhResp.isValid() ? r.dhResp.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    // Each field goes on its own line ending in " \r\n", in the order of the reply's head.
    return QStringLiteral("Versão Layout: ") + r.versao + QStringLiteral(" \r\nAmbiente: ") + TipoAmbienteToStr(r.tpAmb) +
           QStringLiteral(" \r\nVersão Aplicativo: ") + r.verAplic + QStringLiteral(" \r\nStatus Código: ") +
           QString::number(r.cStat) + QStringLiteral(" \r\nStatus Descrição: ") + r.xMotivo +
           QStringLiteral(" \r\nResposta: ") + resposta + QStringLiteral(" \r\nÚltimo NSU: ") + r.ultNSU +
           QStringLiteral(" \r\nMáximo NSU: ") + r.maxNSU + QStringLiteral(" \r\n");
}

QString MensagemErroDistribuicao()
{
    // The same fixed text for every document kind, whatever made the call fail.
    return QStringLiteral("WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.");
}
