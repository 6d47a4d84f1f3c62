/*
 * Writes the batch-receipt query through the generator and reads its reply through the reader,
 * collecting one protocol item per document protocol found. Both classes take a tag suffix, so one
 * pair serves every document kind: the suffix is appended to the root, the protocol tag and the
 * key tag. Each field is read only after the group that holds it has been extracted, so the order
 * of ExtrairGrupo and LerCampo calls matters.
 */
#include "dfe/core/TConsReciDFe.h"

#include "dfe/core/ConversaoDFe.h"

#include <exception>

TConsReciDFe::TConsReciDFe(const QString &Versao, const QString &AtributoNamespace, const QString &SufixoTag)
    : m_versao(Versao)
    , m_atributoNamespace(AtributoNamespace)
    , m_sufixoTag(SufixoTag)
{
}

bool TConsReciDFe::GerarXML()
{
    // Clearing the text and the alerts first makes the result reflect this call alone when the
    // object is reused.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    // With suffix "NFe" the root opens as consReciNFe, followed by the namespace attribute text
    // exactly as given and then versao; the closing group below uses the same suffix.
    Gerador.GerarGrupo(QStringLiteral("consReci") + m_sufixoTag + QLatin1Char(' ') + m_atributoNamespace +
                       QStringLiteral(" versao=\"") + m_versao + QLatin1Char('"'));
    Gerador.GerarCampo(fcTexto, QStringLiteral("BP03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                       QStringLiteral("Identificação do Ambiente"));
    Gerador.GerarCampo(fcDigitos, QStringLiteral("BP04"), QStringLiteral("nRec"), 15, 15, 1, nRec,
                       QStringLiteral("Numero do recibo"));
    Gerador.GerarGrupo(QStringLiteral("/consReci") + m_sufixoTag);
    return Gerador.ListaDeAlertas.isEmpty();
}

TProtDFeCollectionItem *TProtDFeCollection::New()
{
    m_itens.push_back(std::make_unique<TProtDFeCollectionItem>());
    return m_itens.back().get();
}

TRetConsReciDFe::TRetConsReciDFe(const QString &SufixoTag)
    : m_sufixoTag(SufixoTag)
{
}

bool TRetConsReciDFe::LerXml()
{
    try {
        const QString raiz = QStringLiteral("retConsReci") + m_sufixoTag;
        // A reply whose root is not retConsReci plus the suffix is reported as unreadable, with no
        // field touched.
        if (Leitor.ExtrairGrupo(1, raiz).isEmpty())
            return false;
        bool ok = false;
        versao = Leitor.LerAtributo(QStringLiteral("versao"), raiz);
        tpAmb = dfStrToTpAmb(ok, Leitor.LerCampo(fcTexto, QStringLiteral("tpAmb")).toString());
        verAplic = Leitor.LerCampo(fcTexto, QStringLiteral("verAplic")).toString();
        nRec = Leitor.LerCampo(fcTexto, QStringLiteral("nRec")).toString();
        cStat = Leitor.LerCampo(fcInteiro, QStringLiteral("cStat")).toInt();
        xMotivo = Leitor.LerCampo(fcTexto, QStringLiteral("xMotivo")).toString();
        cUF = Leitor.LerCampo(fcInteiro, QStringLiteral("cUF")).toInt();
        cMsg = Leitor.LerCampo(fcInteiro, QStringLiteral("cMsg")).toInt();
        xMsg = Leitor.LerCampo(fcTexto, QStringLiteral("xMsg")).toString();

        // Only a processed batch carries the protocols of its documents.
        if (cStat != 104)
            return true;
        const QString tagProt = QStringLiteral("prot") + m_sufixoTag;
        for (int n = 1;; ++n) {
            // The nth occurrence is fetched on each pass until none is left, so n counts protocols
            // from 1.
            const QString grupo = Leitor.ExtrairGrupo(1, tagProt, QString(), n);
            if (grupo.isEmpty())
                break;
            // The item is added before infProt is checked, so a protocol lacking infProt still
            // appears, holding only its raw XML.
            TProtDFeCollectionItem *item = ProtDFe.New();
            item->XMLprotDFe = grupo;
            if (Leitor.ExtrairGrupo(2, QStringLiteral("infProt")).isEmpty())
                continue;
            item->Id = Leitor.LerAtributo(QStringLiteral("Id"), QStringLiteral("infProt"));
            item->tpAmb = dfStrToTpAmb(ok, Leitor.LerCampo(fcTexto, QStringLiteral("tpAmb")).toString());
            item->verAplic = Leitor.LerCampo(fcTexto, QStringLiteral("verAplic")).toString();
            // The key tag follows the suffix too: suffix "NFe" reads chNFe.
            item->chDFe = Leitor.LerCampo(fcTexto, QStringLiteral("ch") + m_sufixoTag).toString();
            item->dhRecbto = Leitor.LerCampo(fcDataHora, QStringLiteral("dhRecbto")).toDateTime();
            item->nProt = Leitor.LerCampo(fcTexto, QStringLiteral("nProt")).toString();
            item->digVal = Leitor.LerCampo(fcTexto, QStringLiteral("digVal")).toString();
            item->cStat = Leitor.LerCampo(fcInteiro, QStringLiteral("cStat")).toInt();
            item->xMotivo = Leitor.LerCampo(fcTexto, QStringLiteral("xMotivo")).toString();
            item->cMsg = Leitor.LerCampo(fcInteiro, QStringLiteral("cMsg")).toInt();
            item->xMsg = Leitor.LerCampo(fcTexto, QStringLiteral("xMsg")).toString();
        }
        return true;
    } catch (const std::exception &) {
        // Readers of replies answer with the result, never with an exception.
        return false;
    }
}
