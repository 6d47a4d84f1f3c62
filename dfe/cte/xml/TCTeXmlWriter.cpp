/*
 * Builds the XML of one TCTe for the CT-e, GTV-e, CT-e OS or simplified CT-e. GerarXml clears the
 * alerts, picks the document from ide.mod and tpCTe and rebuilds the access key, writing its parts
 * back into the model. It then sets up the root, appends infCte, infCTeSupl, the signature and the
 * protocol, and finally turns the pattern failures into alerts. ConferirTexto only records values
 * that break an element's pattern in m_foraDoPadrao. alertarForaDoPadrao then alerts each record
 * that no earlier alert covers for the same ID and TAG. AjustarMunicipio, gerarLogradouro and
 * GerarEndereco share the address rules: abroad, municipality 9999999, "EXTERIOR" and "EX".
 */
#include "dfe/cte/xml/TCTeXmlWriter.h"

#include "dfe/core/CampoXml.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/CidadesIBGE.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/PadroesCamposCTe.h"
#include "platform/util/Texto.h"

namespace cte {

namespace {

QString cxVersao(double versao)
{
    // Two decimals, so 4.0 is written "4.00" and 3 is written "3.00".
    return QString::number(versao, 'f', 2);
}

// The document element of each model, and its processed-document wrapper.
QString cxElementoDocumento(TModeloCTe modelo)
{
    return ModeloCTeToPrefixo(modelo);
}

QString cxElementoProcessado(TModeloCTe modelo)
{
    // Any model outside these three, the plain CT-e among them, gets the cteProc wrapper.
    switch (modelo) {
    case moGTVe: return QStringLiteral("GTVeProc");
    case moCTeOS: return QStringLiteral("cteOSProc");
    case moCTeSimp: return QStringLiteral("cteSimpProc");
    default: return QStringLiteral("cteProc");
    }
}

} // namespace

TCTeXmlWriter::TCTeXmlWriter(TCTe *ACTe)
    : CTe(ACTe)
{
    Opcoes();
}

TCTeXmlWriter::~TCTeXmlWriter() = default;

std::unique_ptr<TRURoXmlWriterOptions> TCTeXmlWriter::CreateOptions()
{
    return std::make_unique<TCTeXmlWriterOptions>();
}

TCTeXmlWriterOptions *TCTeXmlWriter::Opcoes()
{
    // The downcast relies on CreateOptions making a TCTeXmlWriterOptions.
    return static_cast<TCTeXmlWriterOptions *>(TRURoXmlWriter::Opcoes());
}

QString TCTeXmlWriter::DataHoraComFuso(const QDateTime &Momento) const
{
    // The offset comes from the issuer's state, turning ide.cUF into its abbreviation first.
    return kv::dataHoraComFusoDFe(Momento, CodigoUFParaSigla(CTe->ide.cUF));
}

void TCTeXmlWriter::ConferirTexto(const QString &ID, const QString &TAG, const QString &Descricao,
                                  const QString &Texto)
{
    // An element whose type has no pattern is never checked.
    const QRegularExpression *padrao = PadraoCampoCTe(TAG);
    if (!padrao)
        return;
    // A CDATA section is judged by the text it holds, up to its end marker.
    static const QString inicioCData = QStringLiteral("<![CDATA[");
    // Example: "<![CDATA[abc]]>" is judged as "abc". Without the end marker, everything after the
    // opening marker is judged.
    QString valor = Texto;
    if (valor.startsWith(inicioCData)) {
        valor = valor.mid(inicioCData.size());
        const qsizetype fim = valor.indexOf(QLatin1StringView("]]>"));
        if (fim >= 0)
            valor = valor.left(fim);
    }
    // A failure is only recorded here. The alert waits for the end of GerarXml so that the
    // writer's own alerts can be seen first.
    if (!padrao->match(valor).hasMatch())
        m_foraDoPadrao.push_back({ID, TAG, Descricao});
}

void TCTeXmlWriter::alertarForaDoPadrao()
{
    // A rule of the writer's own may have said so already, under another
    // description: one invalid-content alert per element is enough.
    const QString msg = QStringLiteral("Conteúdo inválido");
    // The marker takes the description's place in the formatted alert. The text before and after
    // it then matches any alert already given for this ID and TAG, whatever its description.
    const QString marca = QStringLiteral("\x01");
    for (const CampoForaDoPadrao &c : m_foraDoPadrao) {
        const QString modelo = kv::campo::formatarAlerta(Opcoes()->FormatoAlerta, c.ID, c.TAG, marca, msg);
        const qsizetype pos = modelo.indexOf(marca);
        const QString antes = pos < 0 ? modelo : modelo.left(pos);
        const QString depois = pos < 0 ? QString() : modelo.mid(pos + marca.size());
        bool dito = false;
        // An alert counts as already given when it starts with the text before the marker and ends
        // with the text after it.
        for (const QString &a : std::as_const(ListaDeAlertas))
            if (a.startsWith(antes) && a.endsWith(depois)) {
                dito = true;
                break;
            }
        if (!dito)
            RegistrarAlerta(c.ID, c.TAG, c.Descricao, msg);
    }
    // Emptied so the records are not alerted again by a later build.
    m_foraDoPadrao.clear();
}

void TCTeXmlWriter::AlertaConteudoInvalido(const QString &ID, const QString &TAG, const QString &Descricao)
{
    RegistrarAlerta(ID, TAG, Descricao, QStringLiteral("Conteúdo inválido"));
}

void TCTeXmlWriter::AlertaOcorrencias(const QString &ID, const QString &TAG, const QString &Descricao,
                                      const QString &Limite)
{
    // With Limite "10", the alert ends "Máximo 10".
    RegistrarAlerta(ID, TAG, Descricao,
                    QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ") + Limite);
}

bool TCTeXmlWriter::GerarXml()
{
    // Both lists belong to one build; a second GerarXml on the same writer starts clean.
    ListaDeAlertas.clear();
    m_foraDoPadrao.clear();
    TIde &ide = CTe->ide;

    // Model 64 is the GTV-e, 67 the CT-e OS and anything else the CT-e. Further down, a simplified
    // tpCTe overrides whatever the model code chose.
    const QString modelo = QString::number(ide.mod);
    if (modelo == QLatin1StringView("64"))
        ModeloDF = moGTVe;
    else if (modelo == QLatin1StringView("67"))
        ModeloDF = moCTeOS;
    else
        ModeloDF = moCTe;
    bool ok = false;
    VersaoDF = DblToVersaoCTe(ok, CTe->infCte.versao);
    if (ide.tpCTe == tcSimplificado || ide.tpCTe == tcSubstSimplificado)
        ModeloDF = moCTeSimp;

    // The emission type passes as its string code turned into a number.
    ChaveAcesso = GerarChaveAcesso(ide.cUF, ide.dhEmi, CTe->emit_.CNPJ, ide.serie, ide.nCT,
                                   dfTpEmisToStr(ide.tpEmis).toInt(), ide.cCT, ide.mod, -1);
    // Id is "CTe" followed by the 44-digit key.
    CTe->infCte.Id = QStringLiteral("CTe") + ChaveAcesso;
    ide.cDV = ExtrairDigitoChaveAcesso(ChaveAcesso);
    // A drawn code lands in the model as well as in the key.
    ide.cCT = ExtrairCodigoChaveAcesso(ChaveAcesso);

    Document()->Clear();
    const QString ns = QLatin1StringView(NamespaceCTe);
    TRURoXmlNodePtr elemento = CreateElement(cxElementoDocumento(ModeloDF), ns);
    // Only the GTV-e and the CT-e OS put versao on the document element; every document carries it
    // on infCte.
    if (ModeloDF == moGTVe || ModeloDF == moCTeOS)
        elemento->SetAttribute(QStringLiteral("versao"), cxVersao(CTe->infCte.versao));

    // A protocol number makes the document processed. The proc wrapper becomes the root, the
    // document element its first child, and protCTe is appended to the wrapper after the
    // signature.
    const bool processado = !CTe->protCTe.nProt.isEmpty();
    TRURoXmlNode *raiz = nullptr;
    TRURoXmlNode *documento = nullptr;
    if (processado) {
        TRURoXmlNodePtr proc = CreateElement(cxElementoProcessado(ModeloDF), ns);
        proc->SetAttribute(QStringLiteral("versao"), cxVersao(CTe->infCte.versao));
        raiz = Document()->SetRoot(std::move(proc));
        documento = raiz->AppendChild(std::move(elemento));
    } else {
        raiz = Document()->SetRoot(std::move(elemento));
        documento = raiz;
    }

    documento->AppendChild(GerarInfCTe());
    documento->AppendChild(GerarInfCTeSupl());

    const TSignature &assinatura = CTe->Signature;
    // A half-filled signature is neither filled nor empty, so gaSeAssinado and gaSeNaoAssinado
    // both leave it out.
    const bool preenchida = !assinatura.DigestValue.isEmpty() && !assinatura.SignatureValue.isEmpty() &&
                            !assinatura.X509Certificate.isEmpty();
    const bool vazia = assinatura.DigestValue.isEmpty() && assinatura.SignatureValue.isEmpty() &&
                       assinatura.X509Certificate.isEmpty();
    bool escrever = false;
    switch (Opcoes()->GeracaoAssinatura) {
    case gaSempre: escrever = true; break;
    case gaNunca: escrever = false; break;
    case gaSeAssinado: escrever = preenchida; break;
    case gaSeNaoAssinado: escrever = vazia; break;
    }
    if (escrever) {
        // The URI is written back into the model and points at infCte's Id.
        CTe->Signature.URI = QStringLiteral("#CTe") + ExtrairChaveAcesso(CTe->infCte.Id);
        documento->AppendChild(GerarNoAssinatura(CTe->Signature));
    }

    if (processado)
        raiz->AppendChild(GerarProtCTe());
    // Runs after every group is written, so all of ConferirTexto's records are in.
    alertarForaDoPadrao();
    return true;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfCTe()
{
    TRURoXmlNodePtr inf = CreateElement(QStringLiteral("infCte"));
    inf->SetAttribute(QStringLiteral("Id"), CTe->infCte.Id);
    // A key part out of its range (a negative number, say) leaves a key
    // the layout refuses.
    static const QRegularExpression padraoId(QStringLiteral("\\ACTe[0-9]{6}[A-Z0-9]{12}[0-9]{26}\\z"));
    // The anchored pattern wants "CTe", 6 digits, 12 upper-case letters or digits, then 26 digits.
    // A key that fails it is alerted but written all the same.
    if (!padraoId.match(CTe->infCte.Id).hasMatch())
        AlertaConteudoInvalido(QStringLiteral("#"), QStringLiteral("Id"), QStringLiteral("Identificador da tag a ser assinada"));
    inf->SetAttribute(QStringLiteral("versao"), cxVersao(CTe->infCte.versao));

    inf->AppendChild(GerarIde());
    inf->AppendChild(GerarCompl());
    inf->AppendChild(GerarEmit());

    // Takes the list by value and moves each node into infCte in list order.
    const auto anexarLista = [&inf](std::vector<TRURoXmlNodePtr> nos) {
        for (TRURoXmlNodePtr &no : nos)
            inf->AppendChild(std::move(no));
    };
    // What the CT-e and the CT-e OS write after their parties.
    const auto valoresEConteudo = [&]() {
        inf->AppendChild(GerarVPrest());
        inf->AppendChild(GerarImp());
        inf->AppendChild(GerarPgtoVinc());
        inf->AppendChild(GerarInfCTeNorm());
        // From layout 4.00, the complement groups come as a list and infCteAnu is not written.
        // Before 4.00, there is one infCteComp followed by infCteAnu.
        if (VersaoDF >= ve400) {
            anexarLista(GerarInfCteCompLista());
        } else {
            inf->AppendChild(GerarInfCteComp());
            inf->AppendChild(GerarInfCteAnu());
        }
    };

    // The groups follow the layout order of each document; the GTV-e has no value or tax groups.
    switch (ModeloDF) {
    case moCTe:
        inf->AppendChild(GerarRem());
        inf->AppendChild(GerarExped());
        inf->AppendChild(GerarReceb());
        inf->AppendChild(GerarDest());
        valoresEConteudo();
        break;
    case moGTVe:
        inf->AppendChild(GerarRem());
        inf->AppendChild(GerarDest());
        inf->AppendChild(GerarOrigem());
        inf->AppendChild(GerarDestino());
        inf->AppendChild(GerarDetGTV());
        break;
    case moCTeOS:
        inf->AppendChild(GerarToma());
        valoresEConteudo();
        break;
    case moCTeSimp:
        inf->AppendChild(GerarToma());
        inf->AppendChild(GerarInfCarga());
        anexarLista(GerarDet());
        inf->AppendChild(GerarInfModal());
        inf->AppendChild(GerarCobr());
        inf->AppendChild(GerarInfCteSub());
        inf->AppendChild(GerarImp());
        inf->AppendChild(GerarPgtoVinc());
        inf->AppendChild(GerarTotal());
        break;
    }

    anexarLista(GerarAutXML());
    // infRespTec exists only from layout 3.00.
    if (VersaoDF >= ve300)
        inf->AppendChild(GerarInfRespTec());
    return inf;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarInfCTeSupl()
{
    const QString &qr = CTe->infCTeSupl.qrCodCTe;
    // An empty QR text writes no infCTeSupl at all.
    if (qr.isEmpty())
        return nullptr;
    TRURoXmlNodePtr grupo = CreateElement(QStringLiteral("infCTeSupl"));
    // The text would end the CDATA section early.
    if (qr.contains(QLatin1StringView("]]>")))
        AlertaConteudoInvalido(QStringLiteral("ZX02"), QStringLiteral("qrCodCTe"),
                               QStringLiteral("Texto com o QR-Code impresso no DACTE"));
    // The QR text goes in a CDATA section; ConferirTexto strips the markers before matching the
    // pattern.
    grupo->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZX02"), QStringLiteral("qrCodCTe"), 50, 1000, 1,
                                  QStringLiteral("<![CDATA[") + qr + QStringLiteral("]]>"),
                                  QStringLiteral("Texto com o QR-Code impresso no DACTE"), false));
    return grupo;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarProtCTe()
{
    const TProcCTe &p = CTe->protCTe;
    TRURoXmlNodePtr prot = CreateElement(QStringLiteral("protCTe"));
    prot->SetAttribute(QStringLiteral("versao"), cxVersao(CTe->infCte.versao));
    TRURoXmlNode *inf = prot->AddChild(QStringLiteral("infProt"));
    // The authority's own values, copied as they came.
    inf->AddChild(QStringLiteral("tpAmb"))->SetContent(TipoAmbienteToStr(p.tpAmb));
    inf->AddChild(QStringLiteral("verAplic"))->SetContent(p.verAplic);
    inf->AddChild(QStringLiteral("chCTe"))->SetContent(p.chCTe);
    inf->AddChild(QStringLiteral("dhRecbto"))->SetContent(DataHoraComFuso(p.dhRecbto));
    inf->AddChild(QStringLiteral("nProt"))->SetContent(p.nProt);
    inf->AddChild(QStringLiteral("digVal"))->SetContent(p.digVal);
    inf->AddChild(QStringLiteral("cStat"))->SetContent(QString::number(p.cStat));
    inf->AddChild(QStringLiteral("xMotivo"))->SetContent(p.xMotivo);
    return prot;
}

void TCTeXmlWriter::AjustarMunicipio(int cMun, const QString &xMun, const QString &UF, int cPais, int &cMunOut,
                                     QString &xMunOut, QString &UFOut)
{
    // Any country other than 1058, including 0, is treated as abroad and overrides code, name and
    // UF.
    const bool brasil = cPais == 1058;
    int codigo = brasil ? cMun : 9999999;
    QString nome = brasil ? xMun : QStringLiteral("EXTERIOR");
    QString uf = brasil ? UF : QStringLiteral("EX");

    const TCTeXmlWriterOptions *o = Opcoes();
    // With the option on, a code of 0 is looked up by name and UF. An empty name with a code
    // inside Brazil is filled from the list, and UF is cleared so the list sets it too.
    if (o->NormatizarMunicipios) {
        if (codigo == 0 && nome != QLatin1StringView("EXTERIOR")) {
            codigo = BuscarCodigoMunicipio(nome, uf, o->PathArquivoMunicipios);
        } else if (nome.isEmpty() && codigo != 9999999) {
            uf.clear();
            BuscarNomeMunicipio(codigo, nome, uf, o->PathArquivoMunicipios, true);
        }
    }
    cMunOut = codigo;
    xMunOut = nome;
    UFOut = uf;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarIE(const QString &IE, const QString &UF)
{
    static const QString id = QStringLiteral("#041");
    static const QString descricao = QStringLiteral("Inscrição Estadual");
    TRURoXmlNodePtr no;
    // "ISENTO", after trimming, is written as given. Any other registration keeps only its digits,
    // so "123.456-7" becomes "1234567". The check still reads the registration as given.
    if (kv::aparar(IE) == QLatin1StringView("ISENTO"))
        no = GerarCampo(fcTexto, id, QStringLiteral("IE"), 0, 14, 1, IE, descricao);
    else
        no = GerarCampo(fcTexto, id, QStringLiteral("IE"), 0, 14, 0, kv::somenteDigitos(IE), descricao);
    if (Opcoes()->ConferirInscricoes && !ValidarIE(IE, UF))
        AlertaConteudoInvalido(id, QStringLiteral("IE"), descricao);
    return no;
}

void TCTeXmlWriter::gerarLogradouro(TRURoXmlNode &e, const QString &xLgr, const QString &nro, const QString &xCpl,
                                    const QString &xBairro, int cMun, const QString &xMun, int CEP, const QString &UF,
                                    bool NumeroEBairroOpcionais)
{
    // Only a caller passing true makes nro and xBairro optional.
    const int ocorrencias = NumeroEBairroOpcionais ? 0 : 1;
    e.AppendChild(GerarCampo(fcTexto, QStringLiteral("C05"), QStringLiteral("xLgr"), 2, 60, 1, xLgr,
                             QStringLiteral("Logradouro")));
    e.AppendChild(GerarCampo(fcTexto, QStringLiteral("C06"), QStringLiteral("nro"), 1, 60, ocorrencias,
                             AjustarNumeroLogradouro(Opcoes()->PreencherNro, nro),
                             QStringLiteral("Número do Logradouro")));
    e.AppendChild(GerarCampo(fcTexto, QStringLiteral("C07"), QStringLiteral("xCpl"), 1, 60, 0, xCpl,
                             QStringLiteral("Complemento")));
    e.AppendChild(GerarCampo(fcTexto, QStringLiteral("C08"), QStringLiteral("xBairro"), 2, 60, ocorrencias,
                             xBairro, QStringLiteral("Bairro")));
    e.AppendChild(GerarCampo(fcInteiro, QStringLiteral("C09"), QStringLiteral("cMun"), 7, 7, 1, cMun,
                             QStringLiteral("Código IBGE do município")));
    // The code is written even when the check fails; the alert sits beside it.
    if (!ValidarMunicipio(cMun))
        AlertaConteudoInvalido(QStringLiteral("C09"), QStringLiteral("cMun"), QStringLiteral("Código IBGE do município"));
    e.AppendChild(GerarCampo(fcTexto, QStringLiteral("C10"), QStringLiteral("xMun"), 2, 60, 1, xMun,
                             QStringLiteral("Nome do município")));
    // CEP (C12) goes before UF (C11), following the layout's order rather than the ID numbers.
    e.AppendChild(GerarCampo(fcInteiro, QStringLiteral("C12"), QStringLiteral("CEP"), 8, 8, 1, CEP,
                             QStringLiteral("CEP")));
    e.AppendChild(GerarCampo(fcTexto, QStringLiteral("C11"), QStringLiteral("UF"), 2, 2, 1, UF,
                             QStringLiteral("Sigla da UF")));
    if (!ValidarUF(UF))
        AlertaConteudoInvalido(QStringLiteral("C11"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"));
}

TRURoXmlNodePtr TCTeXmlWriter::GerarEndereco(const QString &Tag, const TEndereco &Endereco)
{
    int cMun = 0;
    QString xMun;
    QString uf;
    // The municipality and UF are the adjusted ones, while cPais and xPais are written as the
    // address holds them.
    AjustarMunicipio(Endereco.cMun, Endereco.xMun, Endereco.UF, Endereco.cPais, cMun, xMun, uf);

    TRURoXmlNodePtr e = CreateElement(Tag);
    gerarLogradouro(*e, Endereco.xLgr, Endereco.nro, Endereco.xCpl, Endereco.xBairro, cMun, xMun, Endereco.CEP, uf);
    e->AppendChild(GerarCampo(fcInteiro, QStringLiteral("C13"), QStringLiteral("cPais"), 4, 4, 0, Endereco.cPais,
                              QStringLiteral("Código do País")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("C15"), QStringLiteral("xPais"), 2, 60, 0, Endereco.xPais,
                              QStringLiteral("Nome do País")));
    return e;
}

// ---------------------------------------------------------------- groups of the other files
// Each returns nothing until its group is written; the frame already calls
// them in their places.


} // namespace cte
