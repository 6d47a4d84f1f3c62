/*
 * Builds the taxpayer-register query as hand-written XML, reads its reply into the result object
 * and its list of register entries, and formats the reply's log text. The query text is assembled
 * by concatenation through one element helper. The reply is read from the root node that
 * lerComRaiz hands to a lambda, with document numbers normalised by a padding helper.
 */
#include "dfe/core/TConsCad.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/RetornoDFe.h"
#include "platform/util/Texto.h"

namespace {

// The query is built as text: whatever the caller typed is escaped.
QString ccElemento(const char *tag, const QString &valor)
{
    // Example: tag "UF" with value "SP" gives <UF>SP</UF>; the tag name itself goes through no
    // escaping, so only literal tag names belong here.
    const QString nome = QLatin1StringView(tag);
    return QLatin1Char('<') + nome + QLatin1Char('>') + kv::escaparXml(valor) + QStringLiteral("</") + nome +
           QLatin1Char('>');
}

QString ccPreencher(const QString &doc, int tamanho)
{
    // An empty number stays empty, so an absent element is not turned into a run of padding; a
    // number already at or past tamanho comes back unchanged, e.g. a 12-character CNPJ is padded
    // to 14 while a 15-character one stays 15.
    if (doc.isEmpty() || doc.size() >= tamanho)
        return doc;
    return kv::preencherEsquerda(doc, tamanho);
}

} // namespace

QString TConsCad::GerarXML() const
{
    // The namespace is fixed text, and of the attribute values only Versao is escaped.
    QString xml = QStringLiteral("<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"") +
                  kv::escaparXml(Versao) + QStringLiteral("\"><infCons><xServ>CONS-CAD</xServ>") +
                  ccElemento("UF", UF);
    if (!IE.isEmpty())
        xml += ccElemento("IE", IE);
    else if (!CNPJ.isEmpty())
        xml += ccElemento("CNPJ", CNPJ);
    else
        xml += ccElemento("CPF", CPF);
    xml += QStringLiteral("</infCons></ConsCad>");
    return xml;
}

TInfCadCollectionItem *TInfCadCollection::New()
{
    m_itens.push_back(std::make_unique<TInfCadCollectionItem>());
    return m_itens.back().get();
}

bool TRetConsCad::LerXml()
{
    return kv::retorno::lerComRaiz(XmlResposta, [this](const TRURoXmlNode &raiz) {
        using namespace kv::retorno;
        versao = atributo(&raiz, "versao");
        const TRURoXmlNode *infCons = filho(&raiz, "infCons");
        // Without infCons the header fields keep whatever an earlier read left in them, since they
        // are assigned only here.
        if (infCons) {
            CNPJ = ccPreencher(texto(infCons, "CNPJ"), 14);
            CPF = ccPreencher(texto(infCons, "CPF"), 11);
            verAplic = texto(infCons, "verAplic");
            cStat = inteiro(infCons, "cStat");
            xMotivo = texto(infCons, "xMotivo");
            UF = texto(infCons, "UF");
            IE = texto(infCons, "IE");
            dhCons = dataHora(infCons, "dhCons");
            cUF = inteiro(infCons, "cUF");
        }
        // The entry list is emptied whenever the lambda runs, even when infCons is missing, so
        // entries from an earlier reply never mix with this one.
        InfCad.Clear();
        if (!infCons)
            return;
        for (const TRURoXmlNode *cad : infCons->Children().FindAll(QStringLiteral("infCad"))) {
            TInfCadCollectionItem *item = InfCad.New();
            item->CNPJ = ccPreencher(texto(cad, "CNPJ"), 14);
            item->CPF = ccPreencher(texto(cad, "CPF"), 11);
            item->IE = texto(cad, "IE");
            item->UF = texto(cad, "UF");
            item->cSit = inteiro(cad, "cSit");
            item->indCredNFe = inteiro(cad, "indCredNFe");
            item->indCredCTe = inteiro(cad, "indCredCTe");
            item->xNome = texto(cad, "xNome");
            item->xFant = texto(cad, "xFant");
            item->xRegApur = texto(cad, "xRegApur");
            item->CNAE = inteiro(cad, "CNAE");
            item->dIniAtiv = dataHora(cad, "dIniAtiv");
            item->dUltSit = dataHora(cad, "dUltSit");
            item->dBaixa = dataHora(cad, "dBaixa");
            item->IEUnica = texto(cad, "IEUnica");
            item->IEAtual = texto(cad, "IEAtual");
            // Address fields are set only when ender exists; otherwise the new entry keeps its
            // empty strings and a zero cMun.
            if (const TRURoXmlNode *ender = filho(cad, "ender")) {
                item->xLgr = texto(ender, "xLgr");
                item->nro = texto(ender, "nro");
                item->xCpl = texto(ender, "xCpl");
                item->xBairro = texto(ender, "xBairro");
                item->cMun = inteiro(ender, "cMun");
                item->xMun = texto(ender, "xMun");
                item->CEP = texto(ender, "CEP");
            }
        }
    });
}

QString MensagemLogConsultaCadastro(const QString &versao, const QString &verAplic, int cStat, const QString &xMotivo,
                                    int cUF, const QDateTime &dhCons)
{
    // An invalid or absent dhCons leaves the Consulta line blank; the UF line comes from the
    // numeric cUF, not from the UF text field.
    const QString consulta = dhCons.isValid() ? dhCons.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nVersão Aplicativo: ") + verAplic +
           QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) + QStringLiteral(" \r\nStatus Descrição: ") +
           xMotivo + QStringLiteral(" \r\nUF: ") + CodigoUFParaSigla(cUF) + QStringLiteral(" \r\nConsulta: ") +
           consulta + QStringLiteral(" \r\n");
}
