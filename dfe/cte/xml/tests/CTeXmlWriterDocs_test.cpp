// The documents a CT-e carries and the previous documents: presence, the
// order of units and seals, the rated quantity by layout, the key element
// by model and layout, key checks, limits, and the SUFRAMA check of PIN.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

const QString chaveNFe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"),
                                          1, 1, 1, 10000001, 55, -1);
const QString chaveCTe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"),
                                          1, 99, 1, 12345678, 57, -1);

// Concatenates the outer XML of each node in order; an empty vector yields an empty string.
QString texto(const std::vector<TRURoXmlNodePtr> &nos)
{
    QString s;
    for (const TRURoXmlNodePtr &no : nos)
        s += no->GetOuterXml();
    return s;
}

// Same fixture as the other tests, except the filler may be omitted; a default-constructed
// function is skipped by the check below.
struct Escrita
{
    TCTe c;
    std::unique_ptr<TCTeXmlWriter> w;
    Escrita(double versao, const std::function<void(TCTe &)> &preencher = {})
    {
        preencherCTe(c, 57, versao);
        if (preencher)
            preencher(c);
        w = std::make_unique<TCTeXmlWriter>(&c);
        w->GerarXml();
        w->ListaDeAlertas.clear();
    }
};

// A document travelling in one truck with a pallet inside it and one loose
// pallet, each unit sealed.
template <class Item>
void unidades(Item &doc, double qtdRat)
{
    // Item is any document item that has infUnidTransp and infUnidCarga collections.
    TinfUnidTranspCollectionItem *t = doc.infUnidTransp.New();
    t->tpUnidTransp = ut1;
    t->idUnidTransp = QStringLiteral("ABC1D23");
    t->lacUnidTransp.New()->nLacre = QStringLiteral("LT1");
    TinfUnidCargaCollectionItem *dentro = t->infUnidCarga.New();
    dentro->tpUnidCarga = uc4;
    dentro->idUnidCarga = QStringLiteral("P2");
    // The rated quantity goes on the truck and on the loose pallet; the pallet inside the truck
    // never gets one.
    t->qtdRat = qtdRat;
    TinfUnidCargaCollectionItem *solta = doc.infUnidCarga.New();
    solta->tpUnidCarga = uc4;
    solta->idUnidCarga = QStringLiteral("P1");
    solta->lacUnidCarga.New()->nLacre = QStringLiteral("LC1");
    solta->qtdRat = qtdRat;
}

TEST(CTeXmlWriterDocs, UnitsOrderAndRatedQuantityByLayout)
{
    struct Caso
    {
        double versao;
        double qtdRat;
        const char *qtd; // empty: no qtdRat
    };
    // 4.00 writes 1.5 with three decimals as 1.500, 3.00 writes it with two as 1.50, and a
    // quantity of 0 omits qtdRat entirely.
    const Caso casos[] = {{4.0, 1.5, "1.500"}, {3.0, 1.5, "1.50"}, {4.0, 0, ""}};
    for (const Caso &k : casos) {
        Escrita e(k.versao, [&k](TCTe &c) {
            TInfNFeCollectionItem *nfe = c.infCTeNorm.infDoc.infNFe.New();
            nfe->chave = chaveNFe;
            unidades(*nfe, k.qtdRat);
        });
        // An empty C string means no qtdRat element is expected.
        const QString qtd = *k.qtd ? QStringLiteral("<qtdRat>%1</qtdRat>").arg(QLatin1StringView(k.qtd)) : QString();
        // The loose infUnidCarga is written before infUnidTransp, even though the filler adds the
        // truck first.
        EXPECT_EQ(e.w->GerarInfDoc()->GetOuterXml(),
                  QStringLiteral("<infDoc><infNFe><chave>") + chaveNFe +
                      QStringLiteral("</chave><infUnidCarga><tpUnidCarga>4</tpUnidCarga><idUnidCarga>P1</idUnidCarga>"
                                     "<lacUnidCarga><nLacre>LC1</nLacre></lacUnidCarga>") +
                      qtd +
                      QStringLiteral("</infUnidCarga><infUnidTransp><tpUnidTransp>1</tpUnidTransp>"
                                     "<idUnidTransp>ABC1D23</idUnidTransp><lacUnidTransp><nLacre>LT1</nLacre>"
                                     "</lacUnidTransp><infUnidCarga><tpUnidCarga>4</tpUnidCarga>"
                                     "<idUnidCarga>P2</idUnidCarga></infUnidCarga>") +
                      qtd + QStringLiteral("</infUnidTransp></infNFe></infDoc>"))
            << k.versao << " " << k.qtdRat;
        // No case, not even the zero quantity, may raise an alert.
        EXPECT_TRUE(e.w->ListaDeAlertas.isEmpty()) << e.w->ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(CTeXmlWriterDocs, DocumentKindsInOrderAndNothingWithoutDocuments)
{
    Escrita vazio(4.0);
    // With no documents at all, GerarInfDoc returns null.
    EXPECT_EQ(vazio.w->GerarInfDoc(), nullptr);

    // The documents are filled as DCe, others, NF, NFe; the expected output reorders them as
    // infNF, infNFe, infOutros, infDCe.
    Escrita e(4.0, [](TCTe &c) {
        TInfDoc &d = c.infCTeNorm.infDoc;
        d.infDCe.New()->chave = chaveNFe;
        TInfOutrosCollectionItem *o = d.infOutros.New();
        // tdDeclaracao is written as tpDoc 00.
        o->tpDoc = tdDeclaracao;
        o->descOutros = QStringLiteral("DECLARACAO");
        o->vDocFisc = 10;
        TInfNFCollectionItem *nf = d.infNF.New();
        nf->mod = moNF011AAvulsa;
        nf->serie = QStringLiteral("1");
        // The dot is removed and the leading zeros kept, giving nDoc 00123.
        nf->nDoc = QStringLiteral("00.123");
        nf->dEmi = QDateTime(QDate(2024, 3, 1), QTime());
        nf->nCFOP = 5102;
        // Money fields left unset are still written, as 0.00; the raw weight 12345 comes out as
        // 1.235.
        nf->nPeso = kv::DecimalFixo::deBruto(12345);
        d.infNFe.New()->chave = chaveNFe;
    });
    EXPECT_EQ(e.w->GerarInfDoc()->GetOuterXml(),
              QStringLiteral("<infDoc><infNF><mod>01</mod><serie>1</serie><nDoc>00123</nDoc><dEmi>2024-03-01</dEmi>"
                             "<vBC>0.00</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>0.00</vProd>"
                             "<vNF>0.00</vNF><nCFOP>5102</nCFOP><nPeso>1.235</nPeso></infNF><infNFe><chave>") +
                  chaveNFe +
                  QStringLiteral("</chave></infNFe><infOutros><tpDoc>00</tpDoc><descOutros>DECLARACAO</descOutros>"
                                 "<vDocFisc>10.00</vDocFisc></infOutros><infDCe><chave>") +
                  chaveNFe + QStringLiteral("</chave></infDCe></infDoc>"));
}

TEST(CTeXmlWriterDocs, ElectronicInvoiceKeysAndPin)
{
    // Toggles the last character between '0' and '1'. The key keeps its 44-character length but no
    // longer matches its check digit.
    QString errada = chaveNFe;
    errada[43] = errada[43] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const QString alertaChave = QStringLiteral(
        "TAG:%TAGNIVEL% ID:#298/chave(Chave de acesso das NF-e referenciadas) - Conteúdo inválido.");
    const QString alertaPin = QStringLiteral("TAG:%TAGNIVEL% ID:#299/PIN(Inscrição na SUFRAMA) - Conteúdo inválido.");
    struct Caso
    {
        const char *nome;
        QString chave;
        bool simplificado;
        bool conferir;
        QString esperado;
        QStringList alertas;
    };
    // A key held with its "NFe" prefix is written bare. A bad key is still written, with alert
    // #298. The simplified type writes chNFe instead of chave. With the check switched on, PIN 123
    // draws alert #299.
    const Caso casos[] = {
        {"key held with its prefix", QStringLiteral("NFe") + chaveNFe, false, false,
         QStringLiteral("<infNFe><chave>") + chaveNFe + QStringLiteral("</chave><PIN>123</PIN></infNFe>"), {}},
        {"wrong check digit: written and alerted", errada, false, false,
         QStringLiteral("<infNFe><chave>") + errada + QStringLiteral("</chave><PIN>123</PIN></infNFe>"),
         {alertaChave}},
        {"simplified CT-e writes chNFe", chaveNFe, true, false,
         QStringLiteral("<infNFe><chNFe>") + chaveNFe + QStringLiteral("</chNFe><PIN>123</PIN></infNFe>"), {}},
        {"PIN checked when asked", chaveNFe, false, true,
         QStringLiteral("<infNFe><chave>") + chaveNFe + QStringLiteral("</chave><PIN>123</PIN></infNFe>"),
         {alertaPin}},
    };
    for (const Caso &k : casos) {
        Escrita e(4.0, [&k](TCTe &c) {
            if (k.simplificado)
                c.ide.tpCTe = tcSimplificado;
        });
        // Set after the full GerarXml, so the option affects only the GerarInfNFe call below.
        e.w->Opcoes()->ConferirInscricoes = k.conferir;
        // A separate list handed straight to GerarInfNFe; the CT-e's own documents are not used.
        TInfNFeCollection lista;
        TInfNFeCollectionItem *nfe = lista.New();
        nfe->chave = k.chave;
        nfe->PIN = QStringLiteral("123");
        EXPECT_EQ(texto(e.w->GerarInfNFe(lista)), k.esperado) << k.nome;
        EXPECT_EQ(e.w->ListaDeAlertas, k.alertas) << k.nome;
    }
}

TEST(CTeXmlWriterDocs, PreviousDocumentsByLayoutWithTheirLimit)
{
    for (double versao : {2.0, 3.0}) {
        Escrita e(versao, [](TCTe &c) {
            TEmiDocAntCollectionItem *emi = c.infCTeNorm.docAnt.emiDocAnt.New();
            emi->CNPJCPF = QStringLiteral("11444777000161");
            emi->IE = QStringLiteral("ISENTO");
            emi->UF = QStringLiteral("SP");
            emi->xNome = QStringLiteral("TRANSPORTADORA ANTERIOR");
            TIdDocAntCollectionItem *id = emi->idDocAnt.New();
            TIdDocAntPapCollectionItem *pap = id->idDocAntPap.New();
            // daCTRC is written as tpDoc 00.
            pap->tpDoc = daCTRC;
            pap->serie = QStringLiteral("1");
            pap->nDoc = QStringLiteral("55");
            pap->dEmi = QDateTime(QDate(2024, 3, 1), QTime());
            TIdDocAntEleCollectionItem *ele = id->idDocAntEle.New();
            ele->chave = chaveCTe;
            // Both key fields are set. Layout 3.00 writes chCTe and 2.00 writes chave, and either
            // way the value written is the bare key.
            ele->chCTe = QStringLiteral("CTe") + chaveCTe;
            // Two empty entries make three idDocAnt in total, one over the maximum of 02. All
            // three are written, the empty ones as empty elements, with one alert.
            emi->idDocAnt.New();
            emi->idDocAnt.New();
        });
        const QString tag = versao >= 3.0 ? QStringLiteral("chCTe") : QStringLiteral("chave");
        EXPECT_EQ(e.w->GerarDocAnt()->GetOuterXml(),
                  QStringLiteral("<docAnt><emiDocAnt><CNPJ>11444777000161</CNPJ><IE>ISENTO</IE><UF>SP</UF>"
                                 "<xNome>TRANSPORTADORA ANTERIOR</xNome><idDocAnt><idDocAntPap><tpDoc>00</tpDoc>"
                                 "<serie>1</serie><nDoc>55</nDoc><dEmi>2024-03-01</dEmi></idDocAntPap>"
                                 "<idDocAntEle><%1>%2</%1></idDocAntEle></idDocAnt><idDocAnt/><idDocAnt/>"
                                 "</emiDocAnt></docAnt>")
                      .arg(tag, chaveCTe))
            << versao;
        EXPECT_EQ(e.w->ListaDeAlertas,
                  QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#351/idDocAnt(Documentos de transporte anterior) - "
                                             "Número de ocorrências maior que o máximo permitido - Máximo 02.")})
            << versao;
    }
}

} // namespace
