/*
 * Writes one CT-e event request as `eventoCTe` XML through the writer base's field generation.
 * `GerarXml` resets the alerts and the document, builds `infEvento` from the first item of
 * `Evento`, and appends the signature when it has a URI. It stores the serialised text in `Xml`
 * after removing line breaks. `gerarInfEvento` writes the header and keeps the authority code in
 * `m_codigoUF`; the detail date-times without a state of their own take their offset from it.
 * `gerarDetalhe` writes the type's element, its table-driven text fields and then the
 * type-specific writer. Bad values become alerts in `ListaDeAlertas`, not failures, so `GerarXml`
 * returns true.
 */
#include "dfe/cte/messages/TEventoCTe.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DFeUtil.h"
#include "platform/util/FusoHorario.h"
#include "platform/util/Texto.h"

namespace cte {

namespace {

// Descriptions shared by several writers for their fields and alerts.
const QString kConteudoInvalido = QStringLiteral("Conteúdo inválido");
const QString kSiglaUF = QStringLiteral("Sigla da UF");
const QString kDataEmissao = QStringLiteral("Data de emissão");
const QString kInscricao = QStringLiteral("Inscrição Estadual");

// The details made of texts alone, field by field in the layout's order.
struct CampoTexto
{
    TdfTpEvento tipo;
    const char *id;
    const char *tag;
    int min;
    int max;
    int ocorrencias;
    QString TDetEvento::*campo;
    // The value of a field the writer fixes.
    const char *fixo;
};

// Rows are written in array order for their type, after `descEvento` and before any type-specific
// writer, so the rows of one type must keep the layout's order. A row with a null `campo` writes
// its `fixo` text instead; here `indDesacordoOper` is always "1".
const CampoTexto kCamposTexto[] = {
    {teCancelamento, "EP03", "nProt", 15, 15, 1, &TDetEvento::nProt, nullptr},
    {teCancelamento, "EP04", "xJust", 15, 255, 1, &TDetEvento::xJust, nullptr},
    {teMultiModal, "EP03", "xRegistro", 15, 1000, 1, &TDetEvento::xRegistro, nullptr},
    // Up to 44 digits, a document key among them.
    {teMultiModal, "EP04", "nDoc", 1, 44, 0, &TDetEvento::nDoc, nullptr},
    {tePrestDesacordo, "EP03", "indDesacordoOper", 1, 1, 1, nullptr, "1"},
    {tePrestDesacordo, "EP04", "xObs", 15, 255, 1, &TDetEvento::xOBS, nullptr},
    // A protocol has 15 digits; a shorter one is refused by the authority.
    {teCancPrestDesacordo, "EP03", "nProtEvPrestDes", 15, 15, 1, &TDetEvento::nProt, nullptr},
    {teCancComprEntrega, "IP03", "nProt", 15, 15, 1, &TDetEvento::nProt, nullptr},
    {teCancComprEntrega, "IP04", "nProtCE", 15, 15, 1, &TDetEvento::nProtCE, nullptr},
    {teCancInsucessoEntregaCTe, "IP03", "nProt", 15, 15, 1, &TDetEvento::nProt, nullptr},
    {teCancInsucessoEntregaCTe, "IP04", "nProtIE", 15, 15, 1, &TDetEvento::nProtIE, nullptr},
    {teCancVinculoPgto, "EP03", "nProt", 15, 15, 1, &TDetEvento::nProt, nullptr},
    {teCancVinculoPgto, "EP04", "nProtVincPgto", 15, 15, 1, &TDetEvento::nProtVincPgto, nullptr},
};

// Turns the literal ids and tags of the tables and calls into `QString`s.
QString lat(const char *s) { return QLatin1StringView(s); }

// Wraps a fixed decimal in a `QVariant` so that `GerarCampo` can format it with the given number
// of places.
QVariant valorDe(const kv::DecimalFixo &valor) { return QVariant::fromValue(valor); }

} // namespace

// The local date-time text carries no zone; the offset that `kv::offsetUTC` gives for that state
// at that moment is appended to it.
QString DataHoraEventoCTe(const QDateTime &momento, const QString &uf)
{
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           kv::offsetUTC(momento, kv::ModoFusoHorario::UF, uf);
}

// Any other code goes through `CodigoUFParaSigla`, so the offset follows the authority's state.
QString DataHoraEventoCTe(const QDateTime &momento, int codigoUF)
{
    // The national environment and the virtual authorities answer from Brasília.
    const QString uf = (codigoUF == 90 || codigoUF == 91) ? QStringLiteral("DF") : CodigoUFParaSigla(codigoUF);
    return DataHoraEventoCTe(momento, uf);
}

// The writer uses default options.
std::unique_ptr<TRURoXmlWriterOptions> TEventoCTe::CreateOptions()
{
    return std::make_unique<TRURoXmlWriterOptions>();
}

// The result of the version conversion is ignored. `VersaoDF` then decides the digits of the
// sequence, the taker's element name and the EPEC fields written. `Evento` must hold at least one
// item, and only the first one is written.
bool TEventoCTe::GerarXml()
{
    bool ok = false;
    VersaoDF = StrToVersaoCTe(ok, Versao);
    ListaDeAlertas.clear();
    // Clearing first makes a second call produce a fresh document instead of adding a second
    // event.
    Document()->Clear();
    TRURoXmlNode *raiz =
        Document()->SetRoot(CreateElement(QStringLiteral("eventoCTe"), QLatin1StringView(NamespaceCTe)));
    raiz->SetAttribute(QStringLiteral("versao"), Versao);
    TInfEventoCollectionItem &item = *Evento[0];
    raiz->AppendChild(gerarInfEvento(item.InfEvento));
    // The signature is appended only when its URI is set, so an unsigned request carries none.
    if (!item.signature.URI.isEmpty())
        raiz->AppendChild(GerarNoAssinatura(item.signature));
    // A text value keeps no line break (the cleanup turns them into the
    // options' marker), so only the serialiser's own go.
    QString xml = Document()->GetXml();
    xml.remove(QLatin1Char('\r'));
    xml.remove(QLatin1Char('\n'));
    Xml = xml;
    return true;
}

TRURoXmlNodePtr TEventoCTe::gerarInfEvento(TInfEvento &ev)
{
    const QString tipo = ev.TipoEvento();
    // Example: under 4.00 a sequence of 1 becomes "001", and under older layouts "01". The Id is
    // then "ID", 6 code digits, 44 key digits and the sequence: 54 characters with two digits, 55
    // with three.
    const int digitosSequencia = VersaoDF == ve400 ? 3 : 2;
    ev.Id = QStringLiteral("ID") + tipo + ExtrairChaveAcesso(ev.chCTe) +
            QStringLiteral("%1").arg(ev.nSeqEvento, digitosSequencia, 10, QLatin1Char('0'));
    // Only a short Id is flagged, for example a short key or code; `arg` never truncates, so a
    // sequence of 100 under two digits gives a longer Id with no alert.
    if (ev.Id.length() < 54)
        RegistrarAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QString(), QStringLiteral("ID de Evento inválido"));

    TRURoXmlNodePtr inf = CreateElement(QStringLiteral("infEvento"));
    inf->SetAttribute(QStringLiteral("Id"), ev.Id);
    const int cOrgao = ev.getcOrgao();
    // Kept before the details are written, so that `gerarDataHora` can fall back to it.
    m_codigoUF = cOrgao;
    inf->AppendChild(GerarCampo(fcInteiro, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1, cOrgao));
    gerarTexto(*inf, "HP09", "tpAmb", 1, 1, 1, dfTpAmbToStr(ev.tpAmb), QStringLiteral("Identificação do Ambiente"));
    gerarDocumentoAutor(*inf, ev);
    gerarTexto(*inf, "HP12", "chCTe", 44, 44, 1, ev.chCTe, QStringLiteral("Chave do DFe"));
    if (!ValidarChave(ev.chCTe))
        RegistrarAlerta(QStringLiteral("HP12"), QStringLiteral("chCTe"), QString(),
                        QStringLiteral("Chave de CT-e inválida"));
    // The event time takes its offset from the authority code, so codes 90 and 91 give Brasília's.
    gerarTexto(*inf, "HP13", "dhEvento", 1, 50, 1, DataHoraEventoCTe(ev.dhEvento, cOrgao));
    // The six-digit code written as a number; a code that is not numeric becomes 0.
    inf->AppendChild(GerarCampo(fcInteiro, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1, tipo.toInt()));
    // Layout 4.00 numbers events with up to three digits, as its Id does.
    inf->AppendChild(GerarCampo(fcInteiro, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, digitosSequencia,
                                1, ev.nSeqEvento));

    TRURoXmlNode *det = inf->AppendChild(CreateElement(QStringLiteral("detEvento")));
    // The detail's version is always the message's own `Versao`.
    det->SetAttribute(QStringLiteral("versaoEvento"), Versao);
    gerarDetalhe(*det, ev);
    return inf;
}

void TEventoCTe::gerarDocumentoAutor(TRURoXmlNode &inf, const TInfEvento &ev)
{
    // An empty author document falls back to the issuer's document taken from the key.
    QString documento = ExtrairChaveAcesso(ev.CNPJ);
    if (documento.isEmpty())
        documento = ExtrairCNPJCPFChaveAcesso(ev.chCTe);
    // Exactly 14 characters make a CNPJ; any other length, including empty, is written and
    // validated as a CPF.
    if (documento.length() == 14) {
        gerarTexto(inf, "HP10", "CNPJ", 14, 14, 1, documento, QStringLiteral("CNPJ(MF)"));
        if (!ValidarCNPJ(documento))
            RegistrarAlerta(QStringLiteral("HP10"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kConteudoInvalido);
    } else {
        gerarTexto(inf, "HP11", "CPF", 11, 11, 1, documento, QStringLiteral("CPF"));
        if (!ValidarCPF(documento))
            RegistrarAlerta(QStringLiteral("HP11"), QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
    }
}

void TEventoCTe::gerarDetalhe(TRURoXmlNode &det, const TInfEvento &ev)
{
    const DetalheEventoCTe *detalhe = DetalheDoEventoCTe(ev.tpEvento);
    // Types without a detail element, and types that are only read, leave `detEvento` empty.
    if (!detalhe || !detalhe->idDescricao)
        return;
    TRURoXmlNode &filho = *det.AppendChild(CreateElement(lat(detalhe->elemento)));
    // The description always comes from `DescEvento()`; the `descEvento` field of the detail is
    // never written.
    gerarTexto(filho, detalhe->idDescricao, "descEvento", 4, 60, 1, ev.DescEvento());
    const TDetEvento &d = ev.detEvento;
    for (const CampoTexto &c : kCamposTexto) {
        if (c.tipo == ev.tpEvento)
            gerarTexto(filho, c.id, c.tag, c.min, c.max, c.ocorrencias,
                       c.campo ? d.*c.campo : QLatin1StringView(c.fixo));
    }
    switch (ev.tpEvento) {
    case teCCe:
        gerarCCe(filho, d);
        break;
    case teEPEC:
        gerarEPEC(filho, d);
        break;
    case teGTV:
        gerarGTV(filho, d);
        break;
    case teComprEntrega:
    case teInsucessoEntregaCTe:
        gerarEntrega(filho, d, ev.tpEvento == teComprEntrega);
        break;
    case teVinculoPagamento:
        gerarVinculoPagamento(filho, d);
        break;
    default:
        break;
    }
}

void TEventoCTe::gerarCCe(TRURoXmlNode &ev, const TDetEvento &d)
{
    // One `infCorrecao` group for each correction, in list order.
    for (const TInfCorrecaoCollectionItem &c : d.infCorrecao) {
        TRURoXmlNode &g = *ev.AppendChild(CreateElement(QStringLiteral("infCorrecao")));
        gerarTexto(g, "EP04", "grupoAlterado", 1, 20, 1, c.grupoAlterado);
        gerarTexto(g, "EP05", "campoAlterado", 1, 20, 1, c.campoAlterado);
        gerarTexto(g, "EP06", "valorAlterado", 1, 500, 1, c.valorAlterado);
        g.AppendChild(GerarCampo(fcInteiro, QStringLiteral("EP07"), QStringLiteral("nroItemAlterado"), 2, 2, 0,
                                 c.nroItemAlterado));
    }
    // A letter corrects at least one field.
    if (d.infCorrecao.IsEmpty())
        RegistrarAlerta(QStringLiteral("#1"), QStringLiteral("infCorrecao"), QString(),
                        QStringLiteral("Nenhum valor informado"));
    // The limit is exclusive: 990 corrections pass, 991 raise the alert. The groups are written
    // either way.
    alertaMaximo("infCorrecao", d.infCorrecao.Count(), 990);
    // The fixed wording, as the schema lists it: never through the cleanup.
    ev.AppendChild(GerarCampo(fcTexto, QStringLiteral("HP20a"), QStringLiteral("xCondUso"), 1, 5000, 1,
                              d.getxCondUso(), QString(), false));
}

void TEventoCTe::gerarEPEC(TRURoXmlNode &ev, const TDetEvento &d)
{
    gerarTexto(ev, "EP04", "xJust", 15, 255, 1, d.xJust);
    const auto valor = [&](const char *id, const char *tag, const kv::DecimalFixo &v, const char *descricao) {
        ev.AppendChild(GerarCampo(fcDecimal2, lat(id), lat(tag), 1, 15, 1, valorDe(v), QString::fromUtf8(descricao)));
    };
    valor("EP05", "vICMS", d.vICMS, "Valor do ICMS");
    valor("EP05", "vICMSST", d.vICMSST, "Valor do ICMS");
    valor("EP06", "vTPrest", d.vTPrest, "Valor total da prestação do serviço");
    valor("EP07", "vCarga", d.vCarga, "Valor total da mercadoria");

    // Layout 2.00 names the group `toma04`; later layouts name it `toma4`.
    TRURoXmlNode &tomador =
        *ev.AppendChild(CreateElement(VersaoDF == ve200 ? QStringLiteral("toma04") : QStringLiteral("toma4")));
    gerarTexto(tomador, "EP09", "toma", 1, 1, 1, tomaToStr(d.toma), QStringLiteral("Tomador do Serviço"));
    gerarUF(tomador, "EP10", "UF", d.UF, 1, kSiglaUF);
    tomador.AppendChild(GerarCampoCNPJCPF(QStringLiteral("EP11"), QStringLiteral("EP12"), d.CNPJCPF, true, true));
    // The taker's IE is validated against the taker's own state.
    gerarIE(tomador, "EP13", d.IE, d.UF);

    gerarTexto(ev, "EP14", "modal", 2, 2, 1, dfTpModalToStr(d.modal), QStringLiteral("Tipo de Modal"));
    gerarUF(ev, "EP15", "UFIni", d.UFIni, 1, kSiglaUF);
    gerarUF(ev, "EP16", "UFFim", d.UFFim, 1, kSiglaUF);
    // Layout 2.00 gets neither field. Later layouts always write tpCTe as "0", whatever
    // `detEvento.tpCTe` holds.
    if (VersaoDF != ve200) {
        gerarTexto(ev, "EP17", "tpCTe", 1, 1, 1, QStringLiteral("0"), QStringLiteral("Tipo do Conhecimento"));
        // The issue time takes its offset from the taker's state, or from the event's when that is
        // blank.
        gerarDataHora(ev, "EP18", "dhEmi", d.dhEmi, d.UF, 25, 25, 1, kDataEmissao);
    }
}

void TEventoCTe::gerarGTV(TRURoXmlNode &ev, const TDetEvento &d)
{
    for (const TInfGTVCollectionItem &gtv : d.infGTV) {
        TRURoXmlNode &g = *ev.AppendChild(CreateElement(QStringLiteral("infGTV")));
        // The layout takes numbers, ids and series of any length up to
        // their maximum.
        gerarTexto(g, "EP04", "nDoc", 1, 20, 1, gtv.nDoc);
        gerarTexto(g, "EP05", "id", 1, 20, 1, gtv.id);
        gerarTexto(g, "EP06", "serie", 1, 3, 0, gtv.serie);
        gerarTexto(g, "EP07", "subserie", 1, 3, 0, gtv.subserie);
        g.AppendChild(GerarCampo(fcData, QStringLiteral("EP08"), QStringLiteral("dEmi"), 10, 10, 1, gtv.dEmi));
        g.AppendChild(GerarCampo(fcInteiro, QStringLiteral("EP09"), QStringLiteral("nDV"), 1, 1, 1, gtv.nDV));
        g.AppendChild(GerarCampo(fcDecimal4, QStringLiteral("EP10"), QStringLiteral("qCarga"), 1, 15, 1,
                                 valorDe(gtv.qCarga)));
        for (const TInfEspecieCollectionItem &e : gtv.infEspecie) {
            TRURoXmlNode &especie = *g.AppendChild(CreateElement(QStringLiteral("infEspecie")));
            gerarTexto(especie, "EP12", "tpEspecie", 1, 1, 1, tpEspecieToStr(e.tpEspecie));
            especie.AppendChild(GerarCampo(fcDecimal2, QStringLiteral("EP13"), QStringLiteral("vEspecie"), 1, 15, 0,
                                           valorDe(e.vEspecie)));
        }
        // A GTV without cash kinds is still written; only an alert marks it.
        if (gtv.infEspecie.IsEmpty())
            RegistrarAlerta(QStringLiteral("EP11"), QStringLiteral("infEspecie"), QString(),
                            QStringLiteral("Nenhum valor informado"));
        // The parties share one writer and differ only in tag and field ids.
        gerarParte(g, "rem", gtv.rem, "EP15", "EP16", "EP17", "EP18", "EP19");
        gerarParte(g, "dest", gtv.dest, "EP21", "EP22", "EP23", "EP24", "EP25");
        gerarTexto(g, "EP26", "placa", 7, 7, 0, gtv.placa);
        gerarTexto(g, "EP27", "UF", 2, 2, 0, gtv.UF);
        gerarTexto(g, "EP28", "RNTRC", 6, 8, 0, gtv.RNTRC);
    }
    if (d.infGTV.IsEmpty())
        RegistrarAlerta(QStringLiteral("#1"), QStringLiteral("infGTV"), QString(), QStringLiteral("Nenhum valor informado"));
    alertaMaximo("infGTV", d.infGTV.Count(), 990);
}

void TEventoCTe::gerarParte(TRURoXmlNode &pai, const char *tag, const TInfRemDest &parte, const char *idCNPJ,
                            const char *idCPF, const char *idIE, const char *idUF, const char *idNome)
{
    TRURoXmlNode &p = *pai.AppendChild(CreateElement(lat(tag)));
    // `GerarCampoCNPJCPF` writes the document under the CNPJ id or the CPF id it is given.
    p.AppendChild(GerarCampoCNPJCPF(lat(idCNPJ), lat(idCPF), parte.CNPJCPF, true, true));
    gerarIE(p, idIE, parte.IE, parte.UF);
    gerarTexto(p, idUF, "UF", 2, 2, 1, parte.UF);
    gerarTexto(p, idNome, "xNome", 2, 60, 1, parte.xNome);
}

void TEventoCTe::gerarEntrega(TRURoXmlNode &ev, const TDetEvento &d, bool comprovante)
{
    // The protocol of the CT-e comes first for both kinds of delivery event.
    gerarTexto(ev, "EP03", "nProt", 15, 15, 1, d.nProt);
    if (comprovante) {
        // The proof of delivery writes `dhEntrega` before `nDoc`, which is the order these calls
        // fix.
        gerarDataHora(ev, "EP05", "dhEntrega", d.dhEntrega, d.UF, 25, 25, 1, kDataEmissao);
        gerarTexto(ev, "EP04", "nDoc", 2, 20, 1, d.nDoc);
        gerarTexto(ev, "EP06", "xNome", 2, 60, 1, d.xNome);
        ev.AppendChild(GerarCampo(fcDecimal6, QStringLiteral("EP07"), QStringLiteral("latitude"), 1, 10, 0, d.latitude));
        ev.AppendChild(GerarCampo(fcDecimal6, QStringLiteral("EP08"), QStringLiteral("longitude"), 1, 11, 0, d.longitude));
        gerarTexto(ev, "EP09", "hashEntrega", 28, 28, 1, d.hashEntrega);
        gerarDataHora(ev, "EP10", "dhHashEntrega", d.dhHashEntrega, d.UF, 25, 25, 1, kDataEmissao);
    } else {
        // The failed-delivery branch writes its own tags in its own order; latitude and longitude
        // are optional here too.
        gerarDataHora(ev, "EP05", "dhTentativaEntrega", d.dhTentativaEntrega, d.UF, 25, 25, 1, kDataEmissao);
        ev.AppendChild(GerarCampo(fcInteiro, QStringLiteral("EP04"), QStringLiteral("nTentativa"), 3, 3, 0, d.nTentativa));
        gerarTexto(ev, "EP06", "tpMotivo", 1, 1, 1, tpMotivoToStr(d.tpMotivo));
        // Justified only for "other reason", within the layout's 15 to 256.
        if (d.tpMotivo == tmoOutros)
            gerarTexto(ev, "EP07", "xJustMotivo", 15, 256, 0, d.xJustMotivo);
        ev.AppendChild(GerarCampo(fcDecimal6, QStringLiteral("EP08"), QStringLiteral("latitude"), 1, 10, 0, d.latitude));
        ev.AppendChild(GerarCampo(fcDecimal6, QStringLiteral("EP09"), QStringLiteral("longitude"), 1, 11, 0, d.longitude));
        gerarTexto(ev, "EP10", "hashTentativaEntrega", 28, 28, 1, d.hashTentativaEntrega);
        // The hash time is written with no description and an occurrence of 0.
        gerarDataHora(ev, "EP11", "dhHashTentativaEntrega", d.dhHashTentativaEntrega, d.UF, 25, 25, 0);
    }
    // Both kinds end with the NF-e keys delivered.
    gerarInfEntrega(ev, d);
}

void TEventoCTe::gerarInfEntrega(TRURoXmlNode &ev, const TDetEvento &d)
{
    for (const TInfEntregaCollectionItem &e : d.infEntrega) {
        TRURoXmlNode &g = *ev.AppendChild(CreateElement(QStringLiteral("infEntrega")));
        gerarTexto(g, "EP12", "chNFe", 44, 44, 1, e.chNFe);
    }
    // An empty list raises no alert; more than 2000 keys raise one.
    alertaMaximo("infEntrega", d.infEntrega.Count(), 2000);
}

void TEventoCTe::gerarVinculoPagamento(TRURoXmlNode &ev, const TDetEvento &d)
{
    gerarTexto(ev, "EP03", "nProt", 15, 15, 1, d.nProt);
    TRURoXmlNode &pgto = *ev.AppendChild(CreateElement(QStringLiteral("pgto")));
    // `nPag` is written as a plain decimal number; `idTransacao` loses any character that XML
    // forbids.
    pgto.SetAttribute(QStringLiteral("nPag"), QString::number(d.pgto.nPag));
    pgto.SetAttribute(QStringLiteral("idTransacao"), kv::semCaracteresProibidosXml(d.pgto.idTransacao));
    gerarTexto(pgto, "#44", "tpMeioPgto", 2, 2, 1, d.pgto.tpMeioPgto, QStringLiteral("Meio de pagamento utilizado"));
    // Both CNPJ fields keep only letters and digits, upper-cased, so the dots, slashes and dashes
    // of a formatted number are removed before the length check.
    gerarTexto(pgto, "#44", "CNPJReceb", 14, 14, 1, kv::somenteLetrasEDigitos(d.pgto.CNPJReceb).toUpper(),
               QStringLiteral("CNPJ do recebedor do pagamento"));
    gerarTexto(pgto, "#44", "CNPJBasePSP", 8, 8, 1, kv::somenteLetrasEDigitos(d.pgto.CNPJBasePSP).toUpper(),
               QStringLiteral("CNPJ base da instituição financeira"));
}

void TEventoCTe::gerarIE(TRURoXmlNode &pai, const char *id, const QString &ie, const QString &uf)
{
    // A blank IE writes nothing and raises no alert.
    const QString aparada = ie.trimmed();
    if (aparada.isEmpty())
        return;
    // After trimming, the exact text "ISENTO" stays as is. Anything else keeps only its digits, so
    // a lower-case "isento" becomes empty before it is validated against the state.
    const QString valor = aparada == u"ISENTO" ? aparada : kv::somenteDigitos(aparada);
    pai.AppendChild(GerarCampo(fcTexto, lat(id), QStringLiteral("IE"), 0, 14, 0, valor, kInscricao));
    if (!ValidarIE(valor, uf))
        RegistrarAlerta(lat(id), QStringLiteral("IE"), kInscricao, kConteudoInvalido);
}

void TEventoCTe::gerarUF(TRURoXmlNode &pai, const char *id, const char *tag, const QString &uf, int ocorrencias,
                         const QString &descricao)
{
    // The value is written even when it is invalid; the alert only records the problem.
    gerarTexto(pai, id, tag, 2, 2, ocorrencias, uf, descricao);
    if (!ValidarUF(uf))
        RegistrarAlerta(lat(id), lat(tag), descricao, kConteudoInvalido);
}

void TEventoCTe::gerarTexto(TRURoXmlNode &pai, const char *id, const char *tag, int min, int max, int ocorrencias,
                            const QString &valor, const QString &descricao)
{
    pai.AppendChild(GerarCampo(fcTexto, lat(id), lat(tag), min, max, ocorrencias, valor, descricao));
}

void TEventoCTe::gerarDataHora(TRURoXmlNode &pai, const char *id, const char *tag, const QDateTime &momento,
                               const QString &uf, int min, int max, int ocorrencias, const QString &descricao)
{
    // Without a state of its own the detail takes the event's, never the
    // workstation's zone.
    const QString texto = uf.trimmed().isEmpty() ? DataHoraEventoCTe(momento, m_codigoUF)
                                                 : DataHoraEventoCTe(momento, uf);
    gerarTexto(pai, id, tag, min, max, ocorrencias, texto, descricao);
}

void TEventoCTe::alertaMaximo(const char *tag, int quantos, int maximo)
{
    // Only a count above the maximum is flagged; a count equal to it passes.
    if (quantos > maximo)
        RegistrarAlerta(QStringLiteral("#1"), lat(tag), QString(),
                        QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo %1").arg(maximo));
}

} // namespace cte
