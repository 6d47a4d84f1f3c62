// The content of a normal CT-e and CT-e OS: which groups come, in which
// order, by document type, model, layout, service type and modal; and the
// groups only it writes (service, referenced documents, insurance,
// dangerous goods, new vehicles, globalised CT-e, multimodal services).

#include "dfe/core/ChaveAcesso.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// Keys for the referenced BP-e, and for the CT-e used by refCTeCanc and infCTeMultimodal.
const QString chaveBPe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"),
                                          1, 1, 1, 10000001, 63, -1);
const QString chaveCTe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"),
                                          1, 99, 1, 12345678, 57, -1);

// The names of the children of the first element named tag, in order;
// empty when there is no such element.
QStringList filhos(const QString &xml, const QString &tag = QStringLiteral("infCTeNorm"))
{
    QStringList nomes;
    QXmlStreamReader r(xml);
    // nivel is the depth relative to the matched element: 0 before it, 1 inside it, 2 on its
    // direct children. Only depth 2 is recorded, so in
    // <a><infCTeNorm><x><y/></x><z/></infCTeNorm></a> x and z are collected and y is not.
    int nivel = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Once inside the element, every start tag raises the depth, and only those reaching 2
            // are named.
            if (nivel > 0 && ++nivel == 2)
                nomes << r.name().toString();
            else if (nivel == 0 && r.name() == tag)
                nivel = 1;
        } else if (r.isEndElement() && nivel > 0) {
            // Closing the matched element ends the scan, so any later element with the same name
            // is ignored.
            if (--nivel == 0)
                break;
        }
    }
    return nomes;
}

// Everything this content can hold, so that each case shows what is left out.
void conteudoCompleto(TCTe &c)
{
    // Groups for both models are filled, so that infServico, infDocRef and refCTeCanc sit
    // alongside infCarga, docAnt and infGlobalizado, and each model's expected list shows which of
    // them it drops.
    TInfCTeNorm &n = c.infCTeNorm;
    n.infCarga.proPred = QStringLiteral("ARROZ");
    n.docAnt.emiDocAnt.New()->xNome = QStringLiteral("EMISSOR ANTERIOR");
    TSegCollectionItem *seg = n.seg.New();
    seg->respSeg = rsTomadorServico;
    seg->xSeg = QStringLiteral("SEGURADORA");
    seg->nAver = QStringLiteral("AV1");
    TPeriCollectionItem *peri = n.peri.New();
    peri->nONU = QStringLiteral("1203");
    peri->xNomeAE = QStringLiteral("GASOLINA");
    peri->xClaRisco = QStringLiteral("3");
    peri->qTotProd = QStringLiteral("100 L");
    peri->qTotEmb = QStringLiteral("10");
    peri->uniAP = uaLitros;
    TVeicNovosCollectionItem *v = n.veicNovos.New();
    v->chassi = QStringLiteral("9BWZZZ377VT004251");
    v->cCor = QStringLiteral("1");
    v->xCor = QStringLiteral("BRANCO");
    v->cMod = QStringLiteral("123");
    v->vUnit = 50000;
    v->vFrete = 300;
    n.infGlobalizado.xObs = QStringLiteral("CTE GLOBALIZADO DO DIA");
    n.infServVinc.infCTeMultimodal.New()->chCTeMultimodal = chaveCTe;
    n.infServico.xDescServ = QStringLiteral("TRANSPORTE DE PESSOAS");
    n.infServico.qCarga = 3;
    n.infDocRef.New()->chBPe = chaveBPe;
    n.refCTeCanc = chaveCTe;
}

TEST(CTeXmlWriterNorm, GroupsByTypeModelLayoutServiceAndModal)
{
    struct Caso
    {
        const char *nome;
        int mod;
        double versao;
        std::function<void(TIde &)> ide;
        QStringList esperado; // empty: no infCTeNorm
    };
    // Normal CT-e 4.00 has no seg or peri, and places veicNovos before infGlobalizado and
    // infServVinc.
    const QStringList cte400 = {QStringLiteral("infCarga"), QStringLiteral("docAnt"), QStringLiteral("infModal"),
                                QStringLiteral("veicNovos"),
                                QStringLiteral("infGlobalizado"), QStringLiteral("infServVinc")};
    const Caso casos[] = {
        {"normal CT-e 4.00: no seg, no peri", 57, 4.0, [](TIde &) {}, cte400},
        {"substitute CT-e", 57, 4.0, [](TIde &i) { i.tpCTe = tcSubstituto; },
         {QStringLiteral("infCarga"), QStringLiteral("docAnt"), QStringLiteral("infModal"), QStringLiteral("veicNovos"),
          QStringLiteral("infCteSub"), QStringLiteral("infGlobalizado"), QStringLiteral("infServVinc")}},
        {"complementary CT-e: nothing", 57, 4.0, [](TIde &i) { i.tpCTe = tcComplemento; }, {}},
        {"annulment CT-e: nothing", 57, 3.0, [](TIde &i) { i.tpCTe = tcAnulacao; }, {}},
        {"CT-e 2.00: seg after docAnt, peri after infModal, no globalised", 57, 2.0, [](TIde &) {},
         {QStringLiteral("infCarga"), QStringLiteral("docAnt"), QStringLiteral("seg"), QStringLiteral("infModal"),
          QStringLiteral("peri"), QStringLiteral("veicNovos")}},
        {"CT-e OS 4.00 by road", 67, 4.0, [](TIde &i) { i.tpServ = tsTranspPessoas; },
         {QStringLiteral("infServico"), QStringLiteral("infDocRef"), QStringLiteral("seg"), QStringLiteral("infModal")}},
        {"CT-e OS 4.00 by road, service 7: refCTeCanc and no infModal", 67, 4.0,
         [](TIde &i) { i.tpServ = tsTranspValores; },
         {QStringLiteral("infServico"), QStringLiteral("infDocRef"), QStringLiteral("seg"), QStringLiteral("refCTeCanc")}},
        {"CT-e OS 4.00 by air: no infModal", 67, 4.0,
         [](TIde &i) {
             i.tpServ = tsTranspPessoas;
             i.modal = mdAereo;
         },
         {QStringLiteral("infServico"), QStringLiteral("infDocRef"), QStringLiteral("seg")}},
        {"CT-e OS 2.00 writes the cargo content", 67, 2.0, [](TIde &i) { i.tpServ = tsTranspPessoas; },
         {QStringLiteral("infCarga"), QStringLiteral("docAnt"), QStringLiteral("seg"), QStringLiteral("infModal")}},
    };
    for (const Caso &k : casos) {
        TCTe c;
        preencherCTe(c, k.mod, k.versao);
        conteudoCompleto(c);
        // ide is changed after conteudoCompleto, so the case decides the type, service and modal
        // on top of the full content.
        k.ide(c.ide);
        TCTeXmlWriter w(&c);
        w.GerarXml();
        const QString xml = w.Document()->GetXml();
        // Checks that the element is absent, not just childless, when no children are expected.
        EXPECT_EQ(xml.contains(QStringLiteral("<infCTeNorm>")), !k.esperado.isEmpty()) << k.nome;
        // The modal group is chosen elsewhere: here only whether it comes.
        EXPECT_EQ(filhos(xml), k.esperado) << k.nome;
    }
}

TEST(CTeXmlWriterNorm, ServiceTypesThreeAndFourCarryNoDocuments)
{
    // tsNormal keeps infDoc, while tsIntermediario and tsMultimodal drop it even though an NF-e
    // key is filled.
    const std::pair<TtpServ, QStringList> casos[] = {
        {tsNormal, {QStringLiteral("infCarga"), QStringLiteral("infDoc"), QStringLiteral("infModal")}},
        {tsIntermediario, {QStringLiteral("infCarga"), QStringLiteral("infModal")}},
        {tsMultimodal, {QStringLiteral("infCarga"), QStringLiteral("infModal")}},
    };
    for (const auto &[tpServ, esperado] : casos) {
        TCTe c;
        preencherCTe(c);
        c.ide.tpServ = tpServ;
        c.infCTeNorm.infCarga.proPred = QStringLiteral("ARROZ");
        c.infCTeNorm.infDoc.infNFe.New()->chave = chaveCTe;
        TCTeXmlWriter w(&c);
        w.GerarXml();
        // Only the first three children are compared. GerarInfCTeNorm is called directly, after
        // GerarXml.
        EXPECT_EQ(filhos(w.GerarInfCTeNorm()->GetOuterXml()).mid(0, 3), esperado) << tpServ;
    }
}

TEST(CTeXmlWriterNorm, ServiceOrderGroups)
{
    TCTe c;
    // Model 67 with tsTranspValores, which writes refCTeCanc and no infModal.
    preencherCTe(c, 67);
    c.ide.tpServ = tsTranspValores;
    TInfCTeNorm &n = c.infCTeNorm;
    n.infServico.xDescServ = QStringLiteral("TRANSPORTE DE VALORES");
    TinfDocRefCollectionItem *comChave = n.infDocRef.New();
    // With a key present, the item is written as the key alone: the BPe prefix is stripped and
    // nDoc 999 is dropped.
    comChave->chBPe = QStringLiteral("BPe") + chaveBPe;
    comChave->nDoc = QStringLiteral("999");
    TinfDocRefCollectionItem *papel = n.infDocRef.New();
    // The paper document's number loses its punctuation (12.345-6 becomes 123456), and vDoc
    // 1234500 raw is written as 123.45.
    papel->nDoc = QStringLiteral("12.345-6");
    papel->serie = QStringLiteral("1");
    papel->dEmi = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    papel->vDoc = kv::DecimalFixo::deBruto(1234500);
    TSegCollectionItem *seg = n.seg.New();
    seg->respSeg = rsEmitenteCTe;
    seg->nApol = QStringLiteral("AP-1");
    // In the CT-e OS seg, respSeg and nApol are written and nAver is not.
    seg->nAver = QStringLiteral("NAO VAI");
    // The last character of the key is replaced with 1. The expected output keeps that key with
    // the prefix stripped, and the expected alert reports its content as invalid.
    n.refCTeCanc = QStringLiteral("CTe") + chaveCTe.left(43) + QLatin1Char('1');

    TCTeXmlWriter w(&c);
    w.GerarXml();
    w.ListaDeAlertas.clear();
    EXPECT_EQ(w.GerarInfCTeNorm()->GetOuterXml(),
              QStringLiteral("<infCTeNorm><infServico><xDescServ>TRANSPORTE DE VALORES</xDescServ></infServico>"
                             "<infDocRef><chBPe>") +
                  chaveBPe +
                  QStringLiteral("</chBPe></infDocRef><infDocRef><nDoc>123456</nDoc><serie>1</serie>"
                                 "<dEmi>2024-03-01</dEmi><vDoc>123.45</vDoc></infDocRef>"
                                 "<seg><respSeg>4</respSeg><nApol>AP-1</nApol></seg><refCTeCanc>") +
                  chaveCTe.left(43) + QStringLiteral("1</refCTeCanc></infCTeNorm>"));
    EXPECT_EQ(w.ListaDeAlertas, QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#/refCTeCanc(Chave de acesso das NF-e "
                                                           "referenciadas) - Conteúdo inválido.")});

    // Changed after GerarXml: the writer reads the model through its pointer, so GerarInfServico
    // sees the new value. 25 raw is 0.0025, written with four places inside infQ.
    n.infServico.qCarga = kv::DecimalFixo::deBruto(25);
    EXPECT_EQ(w.GerarInfServico()->GetOuterXml(),
              QStringLiteral("<infServico><xDescServ>TRANSPORTE DE VALORES</xDescServ>"
                             "<infQ><qCarga>0.0025</qCarga></infQ></infServico>"));
}

TEST(CTeXmlWriterNorm, DangerousGoodsByLayout)
{
    TCTe c;
    // conteudoCompleto fills one item with the fields of both peri forms.
    preencherCTe(c, 57, 2.0);
    conteudoCompleto(c);
    TCTeXmlWriter w(&c);
    w.GerarXml();
    // The 2.00 form writes the name and risk class and puts qTotProd directly in peri, with no
    // qTotEmb or unit.
    std::vector<TRURoXmlNodePtr> antigo = w.GerarPeri(c.infCTeNorm.peri);
    ASSERT_EQ(antigo.size(), 1u);
    EXPECT_EQ(antigo[0]->GetOuterXml(),
              QStringLiteral("<peri><nONU>1203</nONU><xNomeAE>GASOLINA</xNomeAE><xClaRisco>3</xClaRisco>"
                             "<qTotProd>100 L</qTotProd></peri>"));

    // The version is changed in the model, and GerarXml is run again before the new form is
    // requested.
    c.infCte.versao = 3.0;
    w.GerarXml();
    std::vector<TRURoXmlNodePtr> novo = w.GerarPeri(c.infCTeNorm.peri);
    ASSERT_EQ(novo.size(), 1u);
    // From 3.00 the name and class go, and qTotProd moves with the unit into infTotAP. uaLitros is
    // written as 3.
    EXPECT_EQ(novo[0]->GetOuterXml(),
              QStringLiteral("<peri><nONU>1203</nONU><qTotEmb>10</qTotEmb>"
                             "<infTotAP><qTotProd>100 L</qTotProd><uniAP>3</uniAP></infTotAP></peri>"));
}

TEST(CTeXmlWriterNorm, GlobalisedMultimodalAndNewVehicles)
{
    TCTe c;
    preencherCTe(c);
    conteudoCompleto(c);
    // A short observation is still written, with a single below-minimum alert.
    c.infCTeNorm.infGlobalizado.xObs = QStringLiteral("CURTO 1234");
    TCTeXmlWriter w(&c);
    w.GerarXml();
    w.ListaDeAlertas.clear();
    EXPECT_EQ(w.GerarInfGlobalizado()->GetOuterXml(),
              QStringLiteral("<infGlobalizado><xObs>CURTO 1234</xObs></infGlobalizado>"));
    ASSERT_EQ(w.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(w.ListaDeAlertas[0].contains(QStringLiteral("ID:#387/xObs(Observações Gerais) - Tamanho menor que o "
                                                            "mínimo permitido")))
        << w.ListaDeAlertas[0].toStdString();

    // Whitespace only counts as empty, so no group is built at all.
    c.infCTeNorm.infGlobalizado.xObs = QStringLiteral("   ");
    EXPECT_EQ(w.GerarInfGlobalizado(), nullptr);

    EXPECT_EQ(w.GerarInfServVinc()->GetOuterXml(),
              QStringLiteral("<infServVinc><infCTeMultimodal><chCTeMultimodal>") + chaveCTe +
                  QStringLiteral("</chCTeMultimodal></infCTeMultimodal></infServVinc>"));
    // Emptying the multimodal list makes GerarInfServVinc return null.
    c.infCTeNorm.infServVinc.infCTeMultimodal.Clear();
    EXPECT_EQ(w.GerarInfServVinc(), nullptr);

    // The model was changed between calls without rerunning GerarXml; each part reads the content
    // as it currently is.
    std::vector<TRURoXmlNodePtr> veic = w.GerarVeicNovos();
    ASSERT_EQ(veic.size(), 1u);
    EXPECT_EQ(veic[0]->GetOuterXml(),
              QStringLiteral("<veicNovos><chassi>9BWZZZ377VT004251</chassi><cCor>1</cCor><xCor>BRANCO</xCor>"
                             "<cMod>123</cMod><vUnit>50000.00</vUnit><vFrete>300.00</vFrete></veicNovos>"));
}

TEST(CTeXmlWriterNorm, ListLimits)
{
    struct Caso
    {
        const char *tag;
        int limite;
        std::function<void(TInfCTeNorm &)> um;
        std::function<std::size_t(TCTeXmlWriter &, TCTe &)> gerar;
    };
    // Empty seg, peri and veicNovos items each still give a node. infDocRef and infCTeMultimodal
    // items are given a number or a key.
    const Caso casos[] = {
        {"seg", 990, [](TInfCTeNorm &n) { n.seg.New(); }, [](TCTeXmlWriter &w, TCTe &) { return w.GerarSeg().size(); }},
        {"peri", 990, [](TInfCTeNorm &n) { n.peri.New(); },
         [](TCTeXmlWriter &w, TCTe &c) { return w.GerarPeri(c.infCTeNorm.peri).size(); }},
        {"veicNovos", 990, [](TInfCTeNorm &n) { n.veicNovos.New(); },
         [](TCTeXmlWriter &w, TCTe &) { return w.GerarVeicNovos().size(); }},
        {"infDocRef", 990, [](TInfCTeNorm &n) { n.infDocRef.New()->nDoc = QStringLiteral("1"); },
         [](TCTeXmlWriter &w, TCTe &) { return w.GerarInfDocRef().size(); }},
        {"infCTeMultimodal", 999,
         [](TInfCTeNorm &n) { n.infServVinc.infCTeMultimodal.New()->chCTeMultimodal = chaveCTe; },
         [](TCTeXmlWriter &w, TCTe &) { return w.GerarInfCTeMultimodal().size(); }},
    };
    for (const Caso &k : casos) {
        // Each list is tried at its limit and at one over. Every item is always returned, and only
        // the over-limit run must give exactly one alert, whose text names the tag as "/tag(".
        for (int n : {k.limite, k.limite + 1}) {
            TCTe c;
            preencherCTe(c);
            for (int i = 0; i < n; ++i)
                k.um(c.infCTeNorm);
            TCTeXmlWriter w(&c);
            w.GerarXml();
            w.ListaDeAlertas.clear();
            EXPECT_EQ(k.gerar(w, c), static_cast<std::size_t>(n)) << k.tag;
            // filter keeps only the over-limit alerts, so alerts of any other kind do not affect
            // the count.
            const QStringList sobre = w.ListaDeAlertas.filter(
                QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo %1.").arg(k.limite));
            EXPECT_EQ(sobre.size(), n > k.limite ? 1 : 0) << k.tag << " " << n;
            if (!sobre.isEmpty())
                EXPECT_TRUE(sobre[0].contains(QStringLiteral("/%1(").arg(QLatin1StringView(k.tag)))) << k.tag;
        }
    }
}

} // namespace
