/*
 * Builds the XML tree of an NF-e or NFC-e from a TNFe. GerarXml resets the per-build state and
 * picks the rate and unit-value formats from the layout. It then derives the access key, writes
 * Id, cDV and cNF back into the model, and builds the root: nfeProc wrapping NFe when a protocol
 * number exists, otherwise NFe alone. GerarInfNFe then calls the group writers in layout order,
 * after which come the supplementary QR-Code group, the Signature as ModoAssinatura decides, and
 * protNFe. The helpers in kv::nfexml shape registrations, register schema alerts and cache table
 * texts, while kv::ErroGTIN validates GTINs.
 */
#include "dfe/nfe/TNFeXmlWriter.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/CidadesIBGE.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/nfe/NFeXmlWriterInterno.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/Texto.h"

#include <unordered_map>

namespace kv::nfexml {

// A registration whose trimmed text is "ISENTO" is kept as it is. Any other loses everything but
// its digits, so "12.345.678-9" becomes "123456789".
QString inscricaoParaXml(const QString &ie)
{
    const QString aparada = kv::aparar(ie);
    if (aparada == QLatin1StringView("ISENTO"))
        return aparada;
    return kv::somenteDigitos(ie);
}

// Writes the field with zero occurrences. When a node is produced, it also records an alert saying
// the field is not accepted by the schema.
TRURoXmlNodePtr gerarCampoForaDoSchema(TNFeXmlWriter &w, TRURoFormatoCampo tipo, const QString &id,
                                       const QString &tag, int min, int max, const QVariant &valor,
                                       const QString &descricao)
{
    TRURoXmlNodePtr no = w.GerarCampo(tipo, id, tag, min, max, 0, valor, descricao);
    if (no)
        w.RegistrarAlerta(id, tag, descricao, naoAceitoPeloSchema());
    return no;
}

const QString &textoDaTabela(const char *utf8)
{
    // The tables are string literals: their addresses are the keys.
    thread_local std::unordered_map<const char *, QString> textos;
    auto it = textos.find(utf8);
    if (it == textos.end())
        it = textos.emplace(utf8, QString::fromUtf8(utf8)).first;
    return it->second;
}

} // namespace kv::nfexml

namespace kv {

QString ErroGTIN(const QString &gtin)
{
    // Checked first, so any non-digit text gets this message whatever its length.
    if (!ehSomenteDigitos(gtin))
        return QStringLiteral("Código GTIN inválido, o código GTIN deve conter somente números.");
    const qsizetype n = gtin.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return QStringLiteral("Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.");
    // GS1: from the digit left of the check digit leftwards, weights 3, 1, 3 ...
    int soma = 0;
    // Example: for "12345670" the weights from the 7 leftwards give 7·3+6·1+5·3+4·1+3·3+2·1+1·3 =
    // 60, so the check digit is (10−0)%10 = 0, which matches. The outer %10 turns 10 into 0.
    for (qsizetype i = n - 2, peso = 3; i >= 0; --i, peso = 4 - peso)
        soma += gtin[i].digitValue() * static_cast<int>(peso);
    const int digito = (10 - soma % 10) % 10;
    if (gtin[n - 1].digitValue() != digito)
        return QStringLiteral("Código GTIN inválido.");
    return QString();
}

} // namespace kv

TNFeXmlWriter::TNFeXmlWriter(TNFe *ANFe)
    : NFe(ANFe)
{
    // These defaults override the options class's initializers: IPI for non-taxed situations,
    // signature only when signed, and required billing fields.
    TNFeXmlWriterOptions *o = Opcoes();
    o->PreencherNumeroLogradouro = false;
    o->GerarIPINaoTributado = true;
    o->NormatizarMunicipios = false;
    o->ModoAssinatura = maSomenteAssinada;
    o->PathArquivoMunicipios.clear();
    o->ConferirInscricoes = false;
    o->ConferirListaServicos = false;
    o->CamposFatObrigatorios = true;
    o->ForcarGerarTagRejeicao938 = fgtNunca;
    o->ForcarGerarTagRejeicao906 = fgtNunca;
}

TNFeXmlWriter::~TNFeXmlWriter() = default;

std::unique_ptr<TRURoXmlWriterOptions> TNFeXmlWriter::CreateOptions()
{
    return std::make_unique<TNFeXmlWriterOptions>();
}

TNFeXmlWriterOptions *TNFeXmlWriter::Opcoes()
{
    // The static_cast holds only because the options object comes from CreateOptions here, which
    // makes a TNFeXmlWriterOptions.
    return static_cast<TNFeXmlWriterOptions *>(TRURoXmlWriter::Opcoes());
}

bool TNFeXmlWriter::VersaoMinima(double Versao) const
{
    return NFe->infNFe.versao >= Versao;
}

QVariant TNFeXmlWriter::Valor(kv::DecimalFixo Valor)
{
    return QVariant::fromValue(Valor);
}

TRURoXmlNodePtr TNFeXmlWriter::GerarTaxa(const QString &ID, const QString &TAG, int Ocorrencias,
                                         const QVariant &Valor, const QString &Descricao)
{
    // With four decimals a rate such as "100.0000" needs length 7; with two, "100.00" needs 5.
    return GerarCampo(FormatoPercentual, ID, TAG, 1, PercentualQuatroDecimais ? 7 : 5, Ocorrencias, Valor, Descricao);
}

QString TNFeXmlWriter::DataHoraComFuso(const QDateTime &Momento) const
{
    return kv::dataHoraComFusoDFe(Momento, CodigoUFParaSigla(NFe->ide.cUF));
}

TDetCollectionItem &TNFeXmlWriter::ItemDet(int Item) const
{
    return *NFe->det.GetItem(Item);
}

void TNFeXmlWriter::AnexarAlertaOcorrencias(const QString &ID, const QString &TAG, const QString &Descricao,
                                            int Maximo)
{
    RegistrarAlerta(ID, TAG, Descricao, kv::nfexml::ocorrenciasAcimaDoMaximo(Maximo));
}

bool TNFeXmlWriter::GerarXml()
{
    // Cleared on every build, so one writer can build several documents without carrying alerts or
    // the IBSCBS flag across.
    TemGrupoIBSCBS = false;
    ListaDeAlertas.clear();

    // Set before any group is written, because the group writers read these formats.
    PercentualQuatroDecimais = VersaoMinima(3.10);
    FormatoPercentual = PercentualQuatroDecimais ? fcDecimal4 : fcDecimal2;
    FormatoValorUnitario = VersaoMinima(2.00) ? fcDecimal10 : fcDecimal4;

    TIde &ide = NFe->ide;
    // When an avulsa CNPJ is filled, it takes the issuer's place in the key.
    const QString emitente = NFe->avulsa.CNPJ.isEmpty() ? NFe->emit_.CNPJCPF : NFe->avulsa.CNPJ;
    ChaveAcesso = GerarChaveAcesso(ide.cUF, ide.dhEmi, emitente, ide.serie, ide.nNF,
                                   dfTpEmisToStr(ide.tpEmis).toInt(), ide.cNF, ide.mod, -1);
    NFe->infNFe.Id = QStringLiteral("NFe") + ChaveAcesso;
    ide.cDV = ExtrairDigitoChaveAcesso(NFe->infNFe.Id);
    // A drawn code lands in the model as well as in the key. A code of
    // zeros stays marked as kept (-2): stored as 0 it would make the next
    // build draw a new code, and so a new key, for the same document.
    const int codigo = ExtrairCodigoChaveAcesso(NFe->infNFe.Id);
    ide.cNF = codigo == 0 ? -2 : codigo;

    // The document is emptied so that a second build does not add to the first tree.
    Document()->Clear();
    const QString ns = QLatin1StringView(NFeNamespace);
    TRURoXmlNodePtr elementoNFe = CreateElement(QStringLiteral("NFe"), ns);
    TRURoXmlNode *raiz = nullptr;
    TRURoXmlNode *noNFe = nullptr;
    const bool processada = !NFe->procNFe.nProt.isEmpty();
    if (processada) {
        TRURoXmlNodePtr proc = CreateElement(QStringLiteral("nfeProc"), ns);
        // The version is written with two decimals, so 4 becomes "4.00".
        proc->SetAttribute(QStringLiteral("versao"), QString::number(NFe->infNFe.versao, 'f', 2));
        raiz = Document()->SetRoot(std::move(proc));
        noNFe = raiz->AppendChild(std::move(elementoNFe));
    } else {
        raiz = Document()->SetRoot(std::move(elementoNFe));
        noNFe = raiz;
    }

    noNFe->AppendChild(GerarInfNFe());
    noNFe->AppendChild(GerarInfNFeSupl());

    const TSignature &assinatura = NFe->Signature;
    // A signature with only some of the three parts filled is neither filled nor empty, so it is
    // written only under maSempre.
    const bool preenchida = !assinatura.DigestValue.isEmpty() && !assinatura.SignatureValue.isEmpty() &&
                            !assinatura.X509Certificate.isEmpty();
    const bool vazia = assinatura.DigestValue.isEmpty() && assinatura.SignatureValue.isEmpty() &&
                       assinatura.X509Certificate.isEmpty();
    bool gerarAssinatura = false;
    switch (Opcoes()->ModoAssinatura) {
    case maSempre: gerarAssinatura = true; break;
    case maNunca: gerarAssinatura = false; break;
    case maSomenteAssinada: gerarAssinatura = preenchida; break;
    case maSomenteNaoAssinada: gerarAssinatura = vazia; break;
    }
    if (gerarAssinatura) {
        // The reference URI is stored in the model before the node is built from it.
        NFe->Signature.URI = QStringLiteral("#NFe") + ExtrairChaveAcesso(NFe->infNFe.Id);
        noNFe->AppendChild(GerarNoAssinatura(NFe->Signature));
    }

    // protNFe goes into nfeProc after the NFe element, which only exists when a protocol number is
    // present.
    if (processada)
        raiz->AppendChild(GerarProtNFe());
    return true;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarInfNFe()
{
    TRURoXmlNodePtr inf = CreateElement(QStringLiteral("infNFe"));
    inf->SetAttribute(QStringLiteral("Id"), NFe->infNFe.Id);
    inf->SetAttribute(QStringLiteral("versao"), QString::number(NFe->infNFe.versao, 'f', 2));

    inf->AppendChild(GerarIde());
    inf->AppendChild(GerarEmit());
    inf->AppendChild(GerarAvulsa());
    const TDest &dest = NFe->dest;
    // dest is written when there is a CPF/CNPJ, a foreign ID or UF "EX", and always for models
    // other than 65. An NFC-e to an unidentified consumer therefore gets no dest.
    if (!dest.CNPJCPF.isEmpty() || !dest.idEstrangeiro.isEmpty() ||
        dest.enderDest.UF == QLatin1StringView("EX") || NFe->ide.mod != 65)
        inf->AppendChild(GerarDest());
    inf->AppendChild(GerarRetirada());
    inf->AppendChild(GerarEntrega());
    for (TRURoXmlNodePtr &aut : GerarAutXML())
        inf->AppendChild(std::move(aut));
    for (TRURoXmlNodePtr &det : GerarDet())
        inf->AppendChild(std::move(det));
    inf->AppendChild(GerarTotal());
    inf->AppendChild(GerarTransp());
    inf->AppendChild(GerarCobr());

    if (VersaoMinima(4.00)) {
        std::vector<TRURoXmlNodePtr> pag = GerarPag();
        // From 4.00 only the first element returned is kept.
        if (!pag.empty())
            inf->AppendChild(std::move(pag.front()));
    } else if (VersaoMinima(3.00) && NFe->ide.mod != 55) {
        for (TRURoXmlNodePtr &p : GerarPag())
            inf->AppendChild(std::move(p));
    }

    inf->AppendChild(GerarInfIntermed());
    inf->AppendChild(GerarInfAdic());
    inf->AppendChild(GerarExporta());
    inf->AppendChild(GerarCompra());
    inf->AppendChild(GerarCana());
    if (VersaoMinima(4.00))
        inf->AppendChild(GerarInfRespTec());
    inf->AppendChild(GerarAgropecuario());
    return inf;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarInfNFeSupl()
{
    const TinfNFeSupl &supl = NFe->infNFeSupl;
    // Without a QR-Code text there is no infNFeSupl at all.
    if (supl.qrCode.isEmpty())
        return nullptr;
    // An address with "?p=" is written as escaped text; anything else goes
    // into a CDATA section, which the writer's text treatment must not touch.
    const QString texto = supl.qrCode.contains(QLatin1StringView("?p="))
                              ? supl.qrCode
                              : QStringLiteral("<![CDATA[") + supl.qrCode + QStringLiteral("]]>");
    TRURoXmlNodePtr grupo = CreateElement(QStringLiteral("infNFeSupl"));
    grupo->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZX02"), QStringLiteral("qrCode"), 60, 1000, 1, texto,
                                  QStringLiteral("Texto com o QR-Code impresso no DANFE NFC-e."), false));
    if (VersaoMinima(4.00))
        grupo->AppendChild(GerarCampo(fcTexto, QStringLiteral("ZX03"), QStringLiteral("urlChave"), 21, 85, 1,
                                      supl.urlChave,
                                      QStringLiteral("URL de consulta por chave de acesso a ser impressa no DANFE NFC-e"),
                                      false));
    return grupo;
}

void TNFeXmlWriter::AjustarMunicipioUF(int cMun, const QString &xMun, const QString &UF, int cPais, int &cMunOut,
                                       QString &xMunOut, QString &UFOut)
{
    const bool nacional = cPais == 0 || cPais == 1058;
    // A country of 0 counts as Brazil, like 1058. Any other, such as 249, gives 9999999,
    // "EXTERIOR" and "EX".
    int codigo = nacional ? cMun : 9999999;
    QString nome = nacional ? xMun : QStringLiteral("EXTERIOR");
    QString uf = nacional ? UF : QStringLiteral("EX");

    const TNFeXmlWriterOptions *o = Opcoes();
    if (o->NormatizarMunicipios) {
        // With normalization on, a national place with code 0 gets its code looked up from name
        // and state. A known code with no name gets name and state looked up; uf is cleared first
        // so the lookup fills both.
        if (codigo == 0 && nome != QLatin1StringView("EXTERIOR")) {
            codigo = BuscarCodigoMunicipio(nome, uf, o->PathArquivoMunicipios);
        } else if (nome.isEmpty() && codigo != 9999999) {
            nome.clear();
            uf.clear();
            BuscarNomeMunicipio(codigo, nome, uf, o->PathArquivoMunicipios, true);
        }
    }
    cMunOut = codigo;
    xMunOut = nome;
    UFOut = uf;
}

void TNFeXmlWriter::SufixoGrupoICMS(TCSTIcms CST, QString &Sufixo) const
{
    // For example cst41 gives "40" (group ICMS40), and cstRep60 gives "ST" from 4.00 and "60"
    // before. Situations outside the cases leave Sufixo unchanged.
    switch (CST) {
    case cst00:
    case cst10:
    case cst20:
    case cst30:
    case cst51:
    case cst60:
    case cst70:
    case cst80:
    case cst81:
    case cst90:
    case cst02:
    case cst15:
    case cst53:
    case cst61:
        Sufixo = CSTIcmsToStr(CST);
        break;
    case cst40:
    case cst41:
    case cst50:
        Sufixo = QStringLiteral("40");
        break;
    case cstPart10:
    case cstPart90:
        Sufixo = QStringLiteral("Part");
        break;
    case cstRep41:
        Sufixo = QStringLiteral("ST");
        break;
    case cstRep60:
        Sufixo = VersaoMinima(4.00) ? QStringLiteral("ST") : QStringLiteral("60");
        break;
    default:
        break;
    }
}

namespace {

bool nxwForcar(TForcarGeracaoTag opcao, TRURoTipoAmbiente ambiente)
{
    switch (opcao) {
    case fgtSempre: return true;
    case fgtSomenteProducao: return ambiente == taProducao;
    case fgtSomenteHomologacao: return ambiente == taHomologacao;
    case fgtNunca: return false;
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

} // namespace

bool TNFeXmlWriter::DeveForcarTag938() const
{
    // const_cast is needed because Opcoes is not const; the options are only read here.
    return nxwForcar(const_cast<TNFeXmlWriter *>(this)->Opcoes()->ForcarGerarTagRejeicao938, NFe->ide.tpAmb);
}

bool TNFeXmlWriter::DeveForcarTag906() const
{
    // Tag 906 is forced only for a final consumer and only when the option allows it for the
    // document's environment.
    return NFe->ide.indFinal == cfConsumidorFinal &&
           nxwForcar(const_cast<TNFeXmlWriter *>(this)->Opcoes()->ForcarGerarTagRejeicao906, NFe->ide.tpAmb);
}
