// The reader's frame (roots, infNFe, protocol, signature, supplement), its
// value conversions, and the groups of the document head: ide with its
// references, emit, avulsa, dest, retirada, entrega and autXML.

#include "dfe/nfe/TNFeXmlReader.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TSignature.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/BaseException.h"
#include "platform/util/Datas.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

#include <QTime>

// Only the pointer is stored. LerXml checks it for null before every read, so a reader built with
// nullptr fails when it reads, not when it is built.
TNFeXmlReader::TNFeXmlReader(TNFe *ANFe)
    : NFe(ANFe)
{
}

TNFeXmlReader::~TNFeXmlReader() = default;

// Texto, Inteiro, Real, Decimal, Data, DataHora and, through Texto, Mes all go through this one
// virtual call. A subclass that overrides it changes how every field of the document converts.
QVariant TNFeXmlReader::ObterConteudo(const TRURoXmlNode *no, TRURoFormatoCampo Tipo)
{
    return TRURoXmlReader::ObterConteudo(no, Tipo);
}

// ---------------------------------------------------------------- values

const TRURoXmlNode *TNFeXmlReader::Filho(const TRURoXmlNode *no, const char *nome)
{
    // Find matches the full name of the child. FilhoLocal below matches the local name, so a
    // prefix on the element does not stop the match.
    return no ? no->Children().Find(QLatin1StringView(nome)) : nullptr;
}

const TRURoXmlNode *TNFeXmlReader::FilhoLocal(const TRURoXmlNode *no, const char *nome)
{
    return no ? no->Children().FindByLocalName(QLatin1StringView(nome)) : nullptr;
}

QString TNFeXmlReader::Texto(const TRURoXmlNode *no, const char *nome)
{
    return ObterConteudo(Filho(no, nome), fcTexto).toString();
}

int TNFeXmlReader::Inteiro(const TRURoXmlNode *no, const char *nome)
{
    // A missing child goes to the base conversion as nullptr and comes back through toInt as 0.
    // After the read, an absent element and one holding 0 look the same.
    return ObterConteudo(Filho(no, nome), fcInteiro).toInt();
}

double TNFeXmlReader::Real(const TRURoXmlNode *no, const char *nome)
{
    return ObterConteudo(Filho(no, nome), fcDecimal10).toDouble();
}

kv::DecimalFixo TNFeXmlReader::Decimal(const TRURoXmlNode *no, const char *nome)
{
    const TRURoXmlNode *filho = Filho(no, nome);
    const double valor = ObterConteudo(filho, fcDecimal10).toDouble();
    // Zero, which an absent element also gives, returns the default amount without going through
    // the text round trip.
    if (valor == 0)
        return kv::DecimalFixo();
    // A value beyond the amount's range is refused rather than wrapped.
    const std::optional<kv::DecimalFixo> d = kv::DecimalFixo::deTexto(kv::formatarDecimal(valor, kv::DecimalFixo::Casas));
    // The double is written as text with DecimalFixo::Casas places and parsed back by deTexto,
    // which gives nothing when the text does not fit the amount. For example, 12.5 is formatted at
    // that precision and parsed into the fixed-point value.
    if (!d)
        throw kv::EConvertError(QStringLiteral("Node <") + QLatin1StringView(nome) +
                                QStringLiteral("> com conteúdo inválido. ") + filho->GetContent().trimmed());
    return *d;
}

// Data and DataHora differ only in the format they pass to the base conversion.
QDateTime TNFeXmlReader::Data(const TRURoXmlNode *no, const char *nome)
{
    return ObterConteudo(Filho(no, nome), fcData).toDateTime();
}

QDateTime TNFeXmlReader::DataHora(const TRURoXmlNode *no, const char *nome)
{
    return ObterConteudo(Filho(no, nome), fcDataHora).toDateTime();
}

QDateTime TNFeXmlReader::Mes(const TRURoXmlNode *no, const char *nome)
{
    // Appending "-01" turns a "YYYY-MM" text into "YYYY-MM-01", which is parsed as the first day
    // of that month.
    return kv::lerDataHoraFormato(Texto(no, nome) + QStringLiteral("-01"), QStringLiteral("YYYY-MM-DD"));
}

bool TNFeXmlReader::VersaoMinima(double Versao) const
{
    // This compares against the versao attribute that LerXml stores before any group is read, so
    // every group reader that gates fields by version must run after it. For example, a document
    // at 3.10 passes VersaoMinima(3.00) but not VersaoMinima(4.00).
    return NFe->infNFe.versao >= Versao;
}

// ---------------------------------------------------------------- frame

bool TNFeXmlReader::LerXml()
{
    if (!NFe)
        throw kv::BaseException(QStringLiteral("Destino não informado, informe a classe [TNFe] de destino."));
    if (Arquivo.isEmpty())
        throw kv::BaseException(QStringLiteral("Arquivo xml da Nfe não carregado."));

    // The document is cleared before loading, so nodes left from a previous read do not take part
    // in this one.
    Document()->Clear();
    Document()->LoadFromXml(Arquivo);

    const TRURoXmlNode *raiz = Document()->Root();
    const QString nomeRaiz = raiz->GetName();
    const TRURoXmlNode *documento = raiz;
    // For a processed document, the invoice node replaces the root as the place to look. Otherwise
    // the root itself must hold infNFe.
    if (nomeRaiz == QLatin1StringView("nfeProc") || nomeRaiz == QLatin1StringView("procNFe")) {
        // The protocol is read before the frame checks, so procNFe is already filled when a later
        // check throws.
        LerProtNFe(Filho(raiz, "protNFe"));
        documento = Filho(raiz, "NFe");
    }
    // A processed document without its invoice is no invoice: reporting it
    // as read would hand on an empty one.
    const TRURoXmlNode *inf = Filho(documento, "infNFe");
    if (!inf)
        throw kv::BaseException(QStringLiteral("Arquivo xml incorreto."));
    // A signature binds one infNFe; with two, which one was signed is
    // anybody's guess.
    if (documento->Children().FindAll(QStringLiteral("infNFe")).size() > 1)
        throw kv::BaseException(QStringLiteral("Arquivo xml incorreto: mais de um elemento infNFe."));
    // Items are counted before any is read. A text with 991 det elements therefore throws without
    // touching the model's item list.
    if (inf->Children().FindAll(QStringLiteral("det")).size() > MaximoItens)
        throw kv::BaseException(
            QStringLiteral("det: Número de ocorrências maior que o máximo permitido - Máximo %1").arg(MaximoItens));

    // Id and versao are checked before the lists below are emptied, so a document rejected here
    // leaves the previously read lists in place.
    const TRURoXmlAttribute *id = inf->Attributes().Find(QStringLiteral("Id"));
    if (!id)
        throw kv::BaseException(QStringLiteral("Não encontrei o atributo: Id"));
    NFe->infNFe.Id = id->GetContent();
    const TRURoXmlAttribute *versao = inf->Attributes().Find(QStringLiteral("versao"));
    if (!versao)
        throw kv::BaseException(QStringLiteral("Não encontrei o atributo: versao"));
    const QString textoVersao = versao->GetContent();
    // The version text is read as a number, for example "4.00" as 4.0, and VersaoMinima compares
    // against that value.
    const std::optional<double> numero = kv::lerNumeroLeniente(textoVersao);
    if (!numero)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(textoVersao));
    NFe->infNFe.versao = *numero;

    NFe->det.Clear();
    NFe->autXML.Clear();
    NFe->ide.NFref.Clear();
    NFe->ide.gCompraGov.refDFeAnt.Clear();
    NFe->ide.gPagAntecipado.refNFe.Clear();
    NFe->agropecuario.defensivo.Clear();

    LerInfNFe(inf);
    LerInfNFeSupl(Filho(documento, "infNFeSupl"));
    LerInfPAA(Filho(documento, "infPAA"));
    // The signature is looked up beside infNFe under the invoice element, not under the nfeProc
    // root.
    LerAssinatura(Filho(documento, "Signature"), NFe->Signature);
    return true;
}

void TNFeXmlReader::LerInfNFe(const TRURoXmlNode *no)
{
    if (!no)
        return;
    LerIde(Filho(no, "ide"));
    LerEmit(Filho(no, "emit"));
    LerAvulsa(Filho(no, "avulsa"));
    LerDest(Filho(no, "dest"));
    LerRetirada(Filho(no, "retirada"));
    LerEntrega(Filho(no, "entrega"));
    // Each autXML appends one entry that holds only its CNPJ or CPF.
    for (const TRURoXmlNode *aut : no->Children().FindAll(QStringLiteral("autXML")))
        NFe->autXML.New()->CNPJCPF = LerCNPJCPF(aut);
    // Items are read in document order into the det list that LerXml emptied.
    for (const TRURoXmlNode *det : no->Children().FindAll(QStringLiteral("det")))
        LerDet(det);
    LerTotal(Filho(no, "total"));
    LerTransp(Filho(no, "transp"));
    LerCobrPag(no);
    LerInfIntermed(Filho(no, "infIntermed"));
    LerInfAdic(Filho(no, "infAdic"));
    LerExporta(Filho(no, "exporta"));
    LerCompra(Filho(no, "compra"));
    LerCana(Filho(no, "cana"));
    LerInfRespTec(Filho(no, "infRespTec"));
    LerAgropecuario(Filho(no, "agropecuario"));
}

void TNFeXmlReader::LerProtNFe(const TRURoXmlNode *no)
{
    // A missing protNFe gives nullptr from Filho, FilhoLocal passes that on, and procNFe keeps its
    // earlier values.
    const TRURoXmlNode *inf = FilhoLocal(no, "infProt");
    if (!inf)
        return;
    TProcNFe &p = NFe->procNFe;
    p.tpAmb = Codigo(inf, "tpAmb", dfStrToTpAmb);
    p.verAplic = Texto(inf, "verAplic");
    p.chNFe = Texto(inf, "chNFe");
    p.dhRecbto = DataHora(inf, "dhRecbto");
    p.nProt = Texto(inf, "nProt");
    p.digVal = Texto(inf, "digVal");
    p.cStat = Inteiro(inf, "cStat");
    p.xMotivo = Texto(inf, "xMotivo");
    p.cMsg = Inteiro(inf, "cMsg");
    p.xMsg = Texto(inf, "xMsg");
}

void TNFeXmlReader::LerInfNFeSupl(const TRURoXmlNode *no)
{
    if (!no)
        return;
    // The QR code's CDATA section reads as its content, without markers.
    NFe->infNFeSupl.qrCode = Texto(no, "qrCode");
    NFe->infNFeSupl.urlChave = Texto(no, "urlChave");
}

void TNFeXmlReader::LerInfPAA(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TinfPAA &paa = NFe->infPAA;
    paa.CNPJPAA = Texto(no, "CNPJPAA");
    const TRURoXmlNode *assinatura = Filho(no, "PAASignature");
    if (!assinatura)
        return;
    paa.SignatureValue = Texto(assinatura, "SignatureValue");
    const TRURoXmlNode *chave = Filho(assinatura, "RSAKeyValue");
    // Each nesting level stops the read when it is absent. A PAASignature without RSAKeyValue sets
    // SignatureValue but leaves Modulus and Exponent as they were.
    if (!chave)
        return;
    paa.Modulus = Texto(chave, "Modulus");
    paa.Exponent = Texto(chave, "Exponent");
}

// ---------------------------------------------------------------- identification

void TNFeXmlReader::LerIde(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TIde &ide = NFe->ide;
    ide.cUF = Inteiro(no, "cUF");
    ide.cNF = Inteiro(no, "cNF");
    // A code of zeros is kept as such: 0 would make the writer draw a new one.
    if (ide.cNF == 0)
        ide.cNF = -2;
    ide.natOp = Texto(no, "natOp");
    ide.mod = Inteiro(no, "mod");
    ide.serie = Inteiro(no, "serie");
    ide.nNF = Inteiro(no, "nNF");
    ide.cMunFG = Inteiro(no, "cMunFG");
    ide.cMunFGIBS = Inteiro(no, "cMunFGIBS");
    ide.cDV = Inteiro(no, "cDV");
    ide.verProc = Texto(no, "verProc");
    ide.xJust = Texto(no, "xJust");
    ide.cIndOp = Texto(no, "cIndOp");
    ide.dhCont = DataHora(no, "dhCont");
    ide.dPrevEntrega = Data(no, "dPrevEntrega");

    // Layouts from 3.00 carry date-time elements. Older ones carry dEmi and dSaiEnt as dates, with
    // the exit time in its own element.
    if (VersaoMinima(3.00)) {
        ide.dhEmi = DataHora(no, "dhEmi");
        ide.dhSaiEnt = DataHora(no, "dhSaiEnt");
    } else {
        ide.dhEmi = Data(no, "dEmi");
        ide.dhSaiEnt = Data(no, "dSaiEnt");
        // hSaiEnt is read as a time of day and placed on kv::dataZero() so that it fits the
        // QDateTime field.
        const QTime hora = ObterConteudo(Filho(no, "hSaiEnt"), fcHora).toTime();
        ide.hSaiEnt = QDateTime(kv::dataZero(), hora);
    }

    // indPag, tpNFDebito and tpNFCredito use one-argument converters rather than Codigo, so those
    // converters decide what unknown text becomes.
    ide.indPag = StrToIndicadorPagamento(Texto(no, "indPag"));
    ide.tpNF = Codigo(no, "tpNF", dfStrToTpNF);
    ide.tpImp = Codigo(no, "tpImp", dfStrToTpImp);
    ide.tpEmis = Codigo(no, "tpEmis", dfStrToTpEmis);
    ide.tpAmb = Codigo(no, "tpAmb", dfStrToTpAmb);
    ide.finNFe = Codigo(no, "finNFe", StrToFinalidadeNFe);
    ide.procEmi = Codigo(no, "procEmi", dfStrToProcEmi);
    // idDest, indFinal and indPres are assigned only from 3.00. An older document leaves whatever
    // the model already held in these fields.
    if (VersaoMinima(3.00)) {
        ide.idDest = Codigo(no, "idDest", StrToDestinoOperacao);
        ide.indFinal = Codigo(no, "indFinal", StrToConsumidorFinal);
        ide.indPres = Codigo(no, "indPres", StrToPresencaComprador);
    }
    // Likewise, these three fields stay untouched below 4.00.
    if (VersaoMinima(4.00)) {
        ide.tpNFDebito = StrTotpNFDebito(Texto(no, "tpNFDebito"));
        ide.tpNFCredito = StrTotpNFCredito(Texto(no, "tpNFCredito"));
        ide.indIntermed = Codigo(no, "indIntermed", StrToIndIntermed);
    }
    // Each NFref appends one reference to the list that LerXml emptied.
    for (const TRURoXmlNode *ref : no->Children().FindAll(QStringLiteral("NFref")))
        LerIdeNFref(ref);
    LerGCompraGov(Filho(no, "gCompraGov"));
    LerGPagAntecipado(Filho(no, "gPagAntecipado"));
}

void TNFeXmlReader::LerIdeNFref(const TRURoXmlNode *no)
{
    if (!no)
        return;
    // New() appends before any field is read, so an NFref element with no children still yields an
    // entry.
    TNFrefCollectionItem &ref = *NFe->ide.NFref.New();
    ref.refNFe = Texto(no, "refNFe");
    ref.refNFeSig = Texto(no, "refNFeSig");
    // The nested refNF, refNFP and refECF groups are read only when present. refNFe, refNFeSig and
    // refCTe are assigned every time, as empty text when they are absent.
    if (const TRURoXmlNode *nf = Filho(no, "refNF")) {
        ref.refNF.cUF = Inteiro(nf, "cUF");
        ref.refNF.AAMM = Texto(nf, "AAMM");
        ref.refNF.CNPJ = Texto(nf, "CNPJ");
        ref.refNF.mod = Inteiro(nf, "mod");
        ref.refNF.serie = Inteiro(nf, "serie");
        ref.refNF.nNF = Inteiro(nf, "nNF");
    }
    if (const TRURoXmlNode *nfp = Filho(no, "refNFP")) {
        ref.refNFP.cUF = Inteiro(nfp, "cUF");
        ref.refNFP.AAMM = Texto(nfp, "AAMM");
        ref.refNFP.CNPJCPF = LerCNPJCPF(nfp);
        ref.refNFP.IE = Texto(nfp, "IE");
        // Held as its number ("04" as "4"); the writer pads it again.
        ref.refNFP.mod = QString::number(Inteiro(nfp, "mod"));
        ref.refNFP.serie = Inteiro(nfp, "serie");
        ref.refNFP.nNF = Inteiro(nfp, "nNF");
    }
    ref.refCTe = Texto(no, "refCTe");
    if (const TRURoXmlNode *ecf = Filho(no, "refECF")) {
        ref.refECF.mod = Codigo(ecf, "mod", StrToECFModRef);
        ref.refECF.nECF = Texto(ecf, "nECF");
        ref.refECF.nCOO = Texto(ecf, "nCOO");
    }
}

void TNFeXmlReader::LerGCompraGov(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TgCompraGov &g = NFe->ide.gCompraGov;
    g.tpEnteGov = StrTotpEnteGov(Texto(no, "tpEnteGov"));
    g.pRedutor = Real(no, "pRedutor");
    g.tpOperGov = StrTotpOperGov(Texto(no, "tpOperGov"));
    // A refDFeAnt element holds the key as its own text, so the node itself is converted rather
    // than a child of it.
    for (const TRURoXmlNode *ref : no->Children().FindAll(QStringLiteral("refDFeAnt")))
        g.refDFeAnt.New()->chave = ObterConteudo(ref, fcTexto).toString();
}

void TNFeXmlReader::LerGPagAntecipado(const TRURoXmlNode *no)
{
    if (!no)
        return;
    // The same applies here: each refNFe element's own text is the key.
    for (const TRURoXmlNode *ref : no->Children().FindAll(QStringLiteral("refNFe")))
        NFe->ide.gPagAntecipado.refNFe.New()->chave = ObterConteudo(ref, fcTexto).toString();
}

// ---------------------------------------------------------------- parties and places

void TNFeXmlReader::LerEmit(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TEmit &e = NFe->emit_;
    e.CNPJCPF = LerCNPJCPF(no);
    e.xNome = Texto(no, "xNome");
    e.xFant = Texto(no, "xFant");
    e.IE = Texto(no, "IE");
    e.IEST = Texto(no, "IEST");
    e.IM = Texto(no, "IM");
    e.CNAE = Texto(no, "CNAE");
    e.ISUFEmit = Texto(no, "ISUFEmit");
    e.CRT = Codigo(no, "CRT", StrToCRT);
    // Without enderEmit, the issuer's address keeps its previous values, including the country
    // defaults.
    LerEnderEmit(Filho(no, "enderEmit"), e.enderEmit);
}

void TNFeXmlReader::LerEnderEmit(const TRURoXmlNode *no, TenderEmit &Endereco)
{
    if (!no)
        return;
    Endereco.xLgr = Texto(no, "xLgr");
    Endereco.nro = Texto(no, "nro");
    Endereco.xCpl = Texto(no, "xCpl");
    Endereco.xBairro = Texto(no, "xBairro");
    Endereco.cMun = Inteiro(no, "cMun");
    Endereco.xMun = Texto(no, "xMun");
    Endereco.UF = Texto(no, "UF");
    // CEP is held as an int, so a leading zero in the text is not kept.
    Endereco.CEP = Inteiro(no, "CEP");
    Endereco.cPais = Inteiro(no, "cPais");
    Endereco.xPais = Texto(no, "xPais");
    Endereco.fone = Texto(no, "fone");
    // A cPais of 0, whether absent or written as 0, becomes 1058 before the name rule below. An
    // address with no country therefore ends up with both the code and the name "BRASIL".
    if (Endereco.cPais == 0)
        Endereco.cPais = 1058;
    // Only a Brazilian address gets Brazil's name: a foreign country
    // without its name stays without one rather than becoming "BRASIL".
    if (Endereco.cPais == 1058 && Endereco.xPais.isEmpty())
        Endereco.xPais = QStringLiteral("BRASIL");
}

// The recipient's address uses the issuer's type and reader, so it gets the same country defaults.
void TNFeXmlReader::LerEnderDest(const TRURoXmlNode *no, TenderEmit &Endereco)
{
    LerEnderEmit(no, Endereco);
}

void TNFeXmlReader::LerAvulsa(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TAvulsa &a = NFe->avulsa;
    a.CNPJ = Texto(no, "CNPJ");
    a.xOrgao = Texto(no, "xOrgao");
    a.matr = Texto(no, "matr");
    a.xAgente = Texto(no, "xAgente");
    a.fone = Texto(no, "fone");
    a.UF = Texto(no, "UF");
    a.nDAR = Texto(no, "nDAR");
    a.dEmi = Data(no, "dEmi");
    // vDAR goes through Decimal, so an amount that does not fit the fixed-point type raises here
    // and stops the whole read.
    a.vDAR = Decimal(no, "vDAR");
    a.repEmi = Texto(no, "repEmi");
    a.dPag = Data(no, "dPag");
}

void TNFeXmlReader::LerDest(const TRURoXmlNode *no)
{
    TDest &d = NFe->dest;
    if (!no) {
        // Only indIEDest is set. The other recipient fields keep whatever the model held before.
        d.indIEDest = ie9;
        return;
    }
    // CNPJ, CPF and foreign id are all kept when present; CNPJ wins the
    // shared field.
    d.CNPJCPF = LerCNPJCPF(no);
    // idEstrangeiro, indIEDest and IM are read only from 3.00. On older documents they keep their
    // earlier values.
    if (VersaoMinima(3.00))
        d.idEstrangeiro = Texto(no, "idEstrangeiro");
    d.xNome = Texto(no, "xNome");
    if (VersaoMinima(3.00))
        d.indIEDest = Codigo(no, "indIEDest", dfStrToIndIEDest);
    d.IE = Texto(no, "IE");
    d.ISUF = Texto(no, "ISUF");
    if (VersaoMinima(3.00))
        d.IM = Texto(no, "IM");
    d.email = Texto(no, "email");
    LerEnderDest(Filho(no, "enderDest"), d.enderDest);
}

void TNFeXmlReader::LerLocal(const TRURoXmlNode *no, TRetirada &Local)
{
    if (!no)
        return;
    // No country default here, unlike the issuer's and recipient's address.
    Local.CNPJCPF = LerCNPJCPF(no);
    // Every field is read whatever the version, and an absent cPais stays 0.
    Local.xNome = Texto(no, "xNome");
    Local.xLgr = Texto(no, "xLgr");
    Local.nro = Texto(no, "nro");
    Local.xCpl = Texto(no, "xCpl");
    Local.xBairro = Texto(no, "xBairro");
    Local.cMun = Inteiro(no, "cMun");
    Local.xMun = Texto(no, "xMun");
    Local.UF = Texto(no, "UF");
    Local.CEP = Inteiro(no, "CEP");
    Local.cPais = Inteiro(no, "cPais");
    Local.xPais = Texto(no, "xPais");
    Local.fone = Texto(no, "fone");
    Local.email = Texto(no, "email");
    Local.IE = Texto(no, "IE");
}

void TNFeXmlReader::LerRetirada(const TRURoXmlNode *no)
{
    // Pickup and delivery share one layout, so both go through LerLocal into their own TRetirada.
    LerLocal(no, NFe->retirada);
}

void TNFeXmlReader::LerEntrega(const TRURoXmlNode *no)
{
    LerLocal(no, NFe->entrega);
}
