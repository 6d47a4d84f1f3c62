// The complemented, annulled and GTV-e references: by document type and
// layout, key extraction and check, the limit of complemented keys, and the
// GTV-e components kept.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <gtest/gtest.h>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// Checks how the CT-e writer writes a CT-e's references to other documents: the complemented CT-e
// under each layout, the annulled CT-e, and the GTV-e list of a value transport. The tests cover
// key prefixes, the key check and the limit on complemented keys. chaveCTe, built once by
// GerarChaveAcesso, is the key every case refers to, given bare or with a prefix. referencias
// writes a whole CT-e and cuts out the part of the XML under test. The GTV-e test instead calls
// GerarInfGTVe directly after a full build.
const QString chaveCTe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"),
                                          1, 99, 1, 12345678, 57, -1);

// The children of infCte after infCTeNorm (or after imp when there is none).
QString referencias(double versao, TtpCTe tpCTe, const QString &chave, QStringList *alertas = nullptr,
                    int chaves4 = 1)
{
    TCTe c;
    preencherCTe(c, 57, versao);
    c.ide.tpCTe = tpCTe;
    // One key fills the single 2.00/3.00 reference, the chaves4 entries of the 4.00 list and the
    // annulment, so each layout and type can pick the field it uses.
    c.infCteComp.chCTe = chave;
    for (int i = 0; i < chaves4; ++i)
        c.infCteCompLista.New()->chCTe = chave;
    c.infCteAnu.chCte = chave;
    c.infCteAnu.dEmi = QDateTime(QDate(2024, 3, 1), QTime());
    TCTeXmlWriter w(&c);
    w.GerarXml();
    const QString xml = w.Document()->GetXml();
    // Keeps the alerts that mention infCteComp, which catches the #382 limit alert, and those
    // containing "#4", which catches the #411 key-check alert.
    if (alertas)
        *alertas = w.ListaDeAlertas.filter(QStringLiteral("infCteComp")) +
                   w.ListaDeAlertas.filter(QStringLiteral("#4"));
    // The cut starts after "</infCTeNorm>" (13 characters) or, when that group is missing, after
    // "</imp>" (6 characters), and it ends at "</infCte>". An empty result means nothing is
    // written there.
    qsizetype inicio = xml.indexOf(QStringLiteral("</infCTeNorm>"));
    inicio = inicio < 0 ? xml.indexOf(QStringLiteral("</imp>")) + 6 : inicio + 13;
    return xml.mid(inicio, xml.indexOf(QStringLiteral("</infCte>")) - inicio);
}

TEST(CTeXmlWriterReferencias, ComplementedAndAnnulledByTypeAndLayout)
{
    struct Caso
    {
        const char *nome;
        double versao;
        TtpCTe tpCTe;
        QString esperado;
    };
    const QString ch = chaveCTe;
    const Caso casos[] = {
        {"complementary 2.00: chave", 2.0, tcComplemento,
         QStringLiteral("<infCteComp><chave>") + ch + QStringLiteral("</chave></infCteComp>")},
        {"complementary 3.00: chCTe", 3.0, tcComplemento,
         QStringLiteral("<infCteComp><chCTe>") + ch + QStringLiteral("</chCTe></infCteComp>")},
        {"complementary 4.00: one per listed key", 4.0, tcComplemento,
         QStringLiteral("<infCteComp><chCTe>") + ch + QStringLiteral("</chCTe></infCteComp>")},
        {"normal CT-e: no reference", 4.0, tcNormal, QString()},
        {"annulment 3.00", 3.0, tcAnulacao,
         QStringLiteral("<infCteAnu><chCte>") + ch + QStringLiteral("</chCte><dEmi>2024-03-01</dEmi></infCteAnu>")},
        {"annulment 4.00: nothing", 4.0, tcAnulacao, QString()},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(referencias(k.versao, k.tpCTe, QStringLiteral("CTe") + chaveCTe), k.esperado) << k.nome;
}

TEST(CTeXmlWriterReferencias, ComplementedKeysCheckedAndLimited)
{
    QStringList alertas;
    QString errada = chaveCTe;
    // Changes the character at index 43 so the key fails the writer's check. The key is still
    // written unchanged, and alert #411 is the only sign.
    errada[43] = errada[43] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(referencias(3.0, tcComplemento, errada, &alertas),
              QStringLiteral("<infCteComp><chCTe>") + errada + QStringLiteral("</chCTe></infCteComp>"));
    EXPECT_EQ(alertas, QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#411/chave(Chave de acesso das NF-e "
                                                  "referenciadas) - Conteúdo inválido.")});

    // All eleven listed keys are written, along with one alert naming the maximum of 10.
    const QString onze = referencias(4.0, tcComplemento, chaveCTe, &alertas, 11);
    EXPECT_EQ(onze.count(QStringLiteral("<infCteComp>")), 11);
    EXPECT_EQ(alertas, QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#382/infCteComp() - Número de ocorrências "
                                                  "maior que o máximo permitido - Máximo 10.")});
    // Exactly ten listed keys, the maximum, leave alertas empty.
    referencias(4.0, tcComplemento, chaveCTe, &alertas, 10);
    EXPECT_TRUE(alertas.isEmpty());
}

TEST(CTeXmlWriterReferencias, GtveReferencesOfAValueTransport)
{
    TCTe c;
    // Model 67 with the value-transport service is the setup under which infGTVe is written here.
    preencherCTe(c, 67);
    c.ide.tpServ = tsTranspValores;
    TinfGTVeCollectionItem *g = c.infCTeNorm.infGTVe.New();
    g->chCTe = QStringLiteral("GTVe") + chaveCTe; // as held: no extraction
    g->Comp.New()->tpComp = tcMalote;
    TinfGTVeCompCollectionItem *comp = g->Comp.New();
    comp->tpComp = tcAdValorem;
    comp->vComp = 12;
    comp->xComp = QStringLiteral("SEGURO");
    // A second GTV-e, with a bare key and no component, is written without Comp and raises alert
    // #211.
    c.infCTeNorm.infGTVe.New()->chCTe = chaveCTe;
    TCTeXmlWriter w(&c);
    w.GerarXml();
    w.ListaDeAlertas.clear();
    QString s;
    for (const TRURoXmlNodePtr &no : w.GerarInfGTVe())
        s += no->GetOuterXml();
    // A component of 0.00 is written too: the layout wants a Comp under
    // every GTV-e, and one without any is alerted.
    EXPECT_EQ(s, QStringLiteral("<infGTVe><chCTe>GTVe") + chaveCTe +
                     QStringLiteral("</chCTe><Comp><tpComp>4</tpComp><vComp>0.00</vComp></Comp>"
                                    "<Comp><tpComp>5</tpComp><vComp>12.00</vComp><xComp>SEGURO</xComp></Comp>"
                                    "</infGTVe><infGTVe><chCTe>") +
                     chaveCTe + QStringLiteral("</chCTe></infGTVe>"));
    // The prefixed key exceeds the size limit, so alert #390 quotes the value, which the writer
    // still writes unchanged.
    EXPECT_EQ(w.ListaDeAlertas,
              (QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#390/chCTe(Chave do DFe) - Tamanho maior que o máximo "
                                          "permitido [GTVe") + chaveCTe + QStringLiteral("]."),
                           QStringLiteral("TAG:%TAGNIVEL% ID:#211/Comp(Componentes do Valor da GTV-e) - "
                                          "Nenhum valor informado.")}));
}

} // namespace
