// Billing, substitution by layout with the taker's ICMS precedence, linked
// payments, the simplified CT-e's totals, authorised readers with their
// limit, and the technical responsible's hash of the CSRT and the key.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

const QString chaveCTe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"),
                                          1, 99, 1, 12345678, 57, -1);
const QString chaveNFe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"),
                                          1, 1, 1, 10000001, 55, -1);

QString textoDe(const TRURoXmlNodePtr &no)
{
    return no ? no->GetOuterXml() : QStringLiteral("(nada)");
}

QString texto(const std::vector<TRURoXmlNodePtr> &nos)
{
    QString s;
    for (const TRURoXmlNodePtr &no : nos)
        s += no->GetOuterXml();
    return s;
}

struct Escrita
{
    TCTe c;
    std::unique_ptr<TCTeXmlWriter> w;
    // Fills a base CT-e of model 57 at the given layout, applies the case's changes, runs a full
    // GerarXml and then empties the alert list. Later calls to a single Gerar* method therefore
    // report only their own alerts.
    Escrita(double versao, const std::function<void(TCTe &)> &preencher)
    {
        preencherCTe(c, 57, versao);
        preencher(c);
        // The writer receives the address of the member c, so the CT-e lives exactly as long as
        // this struct and its writer.
        w = std::make_unique<TCTeXmlWriter>(&c);
        w->GerarXml();
        w->ListaDeAlertas.clear();
    }
};

TEST(CTeXmlWriterCobr, BillingWithInvoiceOrOnlyInstalments)
{
    Escrita nada(4.0, [](TCTe &) {});
    // With neither an invoice nor any instalment filled, GerarCobr returns null instead of an
    // empty group.
    EXPECT_EQ(nada.w->GerarCobr(), nullptr);

    Escrita parcelas(4.0, [](TCTe &c) {
        TDupCollectionItem *d = c.infCTeNorm.cobr.dup.New();
        d->nDup = QStringLiteral("001");
        d->dVenc = QDateTime(QDate(2024, 4, 15), QTime());
        d->vDup = 75;
        // An instalment with nothing set is still written, as an empty dup element. The filled one
        // shows the formats: the date as yyyy-MM-dd and 75 as 75.00.
        c.infCTeNorm.cobr.dup.New();
    });
    EXPECT_EQ(textoDe(parcelas.w->GerarCobr()),
              QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-15</dVenc><vDup>75.00</vDup></dup><dup/></cobr>"));

    // Only the invoice is filled here, so the output holds fat and no dup.
    Escrita fatura(4.0, [](TCTe &c) {
        c.infCTeNorm.cobr.fat.vOrig = 100;
        c.infCTeNorm.cobr.fat.vLiq = 100;
    });
    EXPECT_EQ(textoDe(fatura.w->GerarCobr()),
              QStringLiteral("<cobr><fat><vOrig>100.00</vOrig><vLiq>100.00</vLiq></fat></cobr>"));
}

TEST(CTeXmlWriterCobr, SubstitutionByTypeLayoutAndTakerPrecedence)
{
    // One substitution case: layout version, CT-e type, a filler for infCteSub, the expected XML
    // (or "(nada)" for null) and the exact alerts expected.
    struct Caso
    {
        const char *nome;
        double versao;
        TtpCTe tpCTe;
        std::function<void(TInfCteSub &)> preencher;
        QString esperado;
        QStringList alertas;
    };
    // Every substitution output begins this way because chCte is set in each case before the
    // case's own filler runs.
    const QString cab = QStringLiteral("<infCteSub><chCte>") + chaveCTe + QStringLiteral("</chCte>");
    // Filler for a paper invoice reference. Its 14-digit CNPJCPF comes out under the tag CNPJ, and
    // the money and date are formatted as 10.00 and 2024-03-01.
    const auto refNF = [](TInfCteSub &s) {
        s.tomaICMS.refNF.CNPJCPF = QStringLiteral("11444777000161");
        s.tomaICMS.refNF.mod = QStringLiteral("01");
        s.tomaICMS.refNF.serie = 1;
        s.tomaICMS.refNF.nro = 77;
        s.tomaICMS.refNF.valor = 10;
        s.tomaICMS.refNF.dEmi = QDateTime(QDate(2024, 3, 1), QTime());
    };
    // Observed rules: a normal CT-e writes nothing. In 4.00 only the key and indAlteraToma are
    // written and refNFe is ignored. In 3.00 refNFe beats refNF, with neither present an empty
    // refCte is written with alert #407, and refCteAnu replaces tomaICMS. In 2.00 tomaNaoICMS
    // appears and indAlteraToma is dropped.
    const Caso casos[] = {
        {"normal CT-e: nothing even when filled", 4.0, tcNormal, [](TInfCteSub &) {}, QStringLiteral("(nada)"), {}},
        {"4.00: key and the taker change only", 4.0, tcSubstituto,
         [](TInfCteSub &s) {
             s.tomaICMS.refNFe = chaveNFe;
             s.indAlteraToma = indSim;
         },
         cab + QStringLiteral("<indAlteraToma>1</indAlteraToma></infCteSub>"), {}},
        {"3.00: refNFe wins over refNF", 3.0, tcSubstituto,
         [refNF](TInfCteSub &s) {
             refNF(s);
             // Held with the "NFe" prefix, yet the expected refNFe contains only the bare key.
             s.tomaICMS.refNFe = QStringLiteral("NFe") + chaveNFe;
         },
         cab + QStringLiteral("<tomaICMS><refNFe>") + chaveNFe + QStringLiteral("</refNFe></tomaICMS></infCteSub>"),
         {}},
        {"3.00: refNF without refNFe", 3.0, tcSubstituto, refNF,
         cab + QStringLiteral("<tomaICMS><refNF><CNPJ>11444777000161</CNPJ><mod>01</mod><serie>1</serie><nro>77</nro>"
                              "<valor>10.00</valor><dEmi>2024-03-01</dEmi></refNF></tomaICMS></infCteSub>"),
         {}},
        {"3.00: neither, so an empty refCte with its alert", 3.0, tcSubstituto, [](TInfCteSub &) {},
         cab + QStringLiteral("<tomaICMS><refCte/></tomaICMS></infCteSub>"),
         {QStringLiteral("TAG:%TAGNIVEL% ID:#407/refCte(Chave do DFe) - Nenhum valor informado.")}},
        {"3.00: an annulment reference replaces tomaICMS", 3.0, tcSubstituto,
         [](TInfCteSub &s) { s.refCteAnu = chaveCTe; },
         cab + QStringLiteral("<refCteAnu>") + chaveCTe + QStringLiteral("</refCteAnu></infCteSub>"), {}},
        {"2.00: tomaNaoICMS when it holds a key, and no taker change", 2.0, tcSubstituto,
         [](TInfCteSub &s) {
             // In 2.00 the annulment key sits under tomaNaoICMS, and indAlteraToma is set but must
             // not appear.
             s.tomaNaoICMS.refCteAnu = chaveCTe;
             s.indAlteraToma = indSim;
         },
         cab + QStringLiteral("<tomaNaoICMS><refCteAnu>") + chaveCTe +
             QStringLiteral("</refCteAnu></tomaNaoICMS></infCteSub>"),
         {}},
    };
    // Each case builds a fresh Escrita, so no field or alert carries over from the previous case.
    for (const Caso &k : casos) {
        Escrita e(k.versao, [&k](TCTe &c) {
            c.ide.tpCTe = k.tpCTe;
            c.infCTeNorm.infCteSub.chCte = chaveCTe;
            k.preencher(c.infCTeNorm.infCteSub);
        });
        EXPECT_EQ(textoDe(e.w->GerarInfCteSub()), k.esperado) << k.nome;
        EXPECT_EQ(e.w->ListaDeAlertas, k.alertas) << k.nome;
    }
}

TEST(CTeXmlWriterCobr, PaymentsTotalsAndAuthorisedReaders)
{
    // A simplified CT-e at 4.00 carrying one linked payment, the totals and eleven authorised
    // readers.
    Escrita e(4.0, [](TCTe &c) {
        c.ide.tpCTe = tcSimplificado;
        TpgtoCollectionItem *p = c.pgtoVinc.pgto.New();
        p->nPag = 1;
        p->tpMeioPgto = QStringLiteral("03");
        // The expected output shows the writer removing '.', '/' and '-' and upper-casing letters.
        // So 12.abc.345/01de-35 becomes 12ABC34501DE35, and 11.444.777 becomes 11444777.
        p->CNPJReceb = QStringLiteral("12.abc.345/01de-35");
        p->CNPJBasePSP = QStringLiteral("11.444.777");
        c.total.vTPrest = 150;
        c.total.vTRec = 150;
        // vTotDFe is written inside total with two decimals, as 151.25.
        c.imp.vTotDFe = 151.25;
        // Eleven readers, one more than the maximum of 10 named in the alert.
        for (int i = 0; i < 11; ++i)
            c.autXML.New()->CNPJCPF = QStringLiteral("12345678909");
    });
    // The idTransacao attribute is written even though it was never set, with an empty value.
    EXPECT_EQ(textoDe(e.w->GerarPgtoVinc()),
              QStringLiteral("<pgtoVinc><pgto nPag=\"1\" idTransacao=\"\"><tpMeioPgto>03</tpMeioPgto>"
                             "<CNPJReceb>12ABC34501DE35</CNPJReceb><CNPJBasePSP>11444777</CNPJBasePSP></pgto></pgtoVinc>"));
    EXPECT_EQ(textoDe(e.w->GerarTotal()),
              QStringLiteral("<total><vTPrest>150.00</vTPrest><vTRec>150.00</vTRec><vTotDFe>151.25</vTotDFe></total>"));
    const QString leitores = texto(e.w->GerarAutXML());
    // All eleven readers are still written, each 11-digit document under CPF; the excess raises
    // only the single alert below.
    EXPECT_EQ(leitores.count(QStringLiteral("<autXML><CPF>12345678909</CPF></autXML>")), 11);
    EXPECT_EQ(e.w->ListaDeAlertas,
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:F01/autXML() - Número de ocorrências maior que o máximo "
                                         "permitido - Máximo 10.")});
}

TEST(CTeXmlWriterCobr, TechnicalResponsibleHashOfCodeAndKey)
{
    // Builds a default CT-e with the given number and a technical responsible, then sets IdCSRT
    // and CSRT on the writer before GerarXml. It returns the infRespTec XML and hands back the
    // generated access key through the pointer.
    const auto escrever = [](int nCT, int idCSRT, const QString &csrt, QString *chave) {
        TCTe c;
        preencherCTe(c);
        c.ide.nCT = nCT;
        c.infRespTec.CNPJ = QStringLiteral("11444777000161");
        c.infRespTec.xContato = QStringLiteral("SUPORTE");
        c.infRespTec.email = QStringLiteral("suporte@kelvora.com.br");
        c.infRespTec.fone = QStringLiteral("1133334444");
        TCTeXmlWriter w(&c);
        w.IdCSRT = idCSRT;
        w.CSRT = csrt;
        w.GerarXml();
        *chave = w.ChaveAcesso;
        return textoDe(w.GerarInfRespTec());
    };
    const QString csrt = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    QString chave1;
    QString chave2;
    const QString um = escrever(123, 5, csrt, &chave1);
    const QString dois = escrever(124, 5, csrt, &chave2);
    // If the keys were equal, the hash comparisons below could not tell the two outputs apart, so
    // the test stops here.
    ASSERT_NE(chave1, chave2);
    // Expected hashCSRT: SHA-1 over the UTF-8 bytes of CSRT followed by the key, encoded as
    // base64.
    const auto hash = [&csrt](const QString &chave) {
        return QString::fromLatin1(
            QCryptographicHash::hash((csrt + chave).toUtf8(), QCryptographicHash::Sha1).toBase64());
    };
    // SHA-1 yields 20 bytes, and base64 turns them into 7 groups of 4 characters, giving 28.
    EXPECT_EQ(hash(chave1).size(), 28);
    // An IdCSRT of 5 is written zero-padded as 005, followed by the hash.
    EXPECT_EQ(um, QStringLiteral("<infRespTec><CNPJ>11444777000161</CNPJ><xContato>SUPORTE</xContato>"
                                 "<email>suporte@kelvora.com.br</email><fone>1133334444</fone><idCSRT>005</idCSRT>"
                                 "<hashCSRT>") +
                      hash(chave1) + QStringLiteral("</hashCSRT></infRespTec>"));
    EXPECT_TRUE(dois.contains(hash(chave2)));
    EXPECT_FALSE(dois.contains(hash(chave1)));
    // Only the hash reaches the XML; the CSRT text itself never appears.
    EXPECT_FALSE(um.contains(csrt));

    // Either an IdCSRT of 0 or an empty CSRT is enough to drop both idCSRT and hashCSRT.
    for (const auto &[id, codigo] : {std::pair<int, QString>{0, csrt}, std::pair<int, QString>{5, QString()}}) {
        const QString sem = escrever(123, id, codigo, &chave1);
        EXPECT_FALSE(sem.contains(QStringLiteral("idCSRT"))) << id;
        EXPECT_FALSE(sem.contains(QStringLiteral("hashCSRT"))) << id;
    }
}

} // namespace
