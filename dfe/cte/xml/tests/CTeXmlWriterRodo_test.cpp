// The modal group chosen by modal code and model, and the road groups of the
// CT-e (rodo, by layout) and of the CT-e OS (rodoOS).

#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"
#include "dfe/cte/xml/tests/SchemaModalCTe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// Checks the modal part of the CT-e writer. It covers which group infModal holds, by model, type
// and modal code; how rodo changes across layouts and with the load flag; the owner group; each
// road list's item limit; and rodoOS. Tests run GerarXml once, then call one Gerar method and
// compare its XML and alerts. The 4.00 fragments must also give no errors from errosDoModal
// against their modal schema. maisQueMaximo is the shared text of the over-limit alert, used both
// to filter alerts and to build the expected one.
const QString maisQueMaximo = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");

// Fills every part of a road group, with one item in each list, so each layout shows which parts
// it drops.
void rodoCheio(TRodo &r)
{
    // Points are stripped on writing, so RNTRC becomes 12345678.
    r.RNTRC = QStringLiteral("12.345.678");
    r.dPrev = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    r.lota = ltNao;
    r.CIOT = QStringLiteral("123456789012");
    TOccCollectionItem *o = r.occ.New();
    o->serie = QStringLiteral("1");
    o->nOcc = 55;
    o->dEmi = QDateTime(QDate(2024, 3, 14), QTime(0, 0));
    o->emiOcc.CNPJ = QStringLiteral("22333444000172");
    o->emiOcc.IE = QStringLiteral("116.593.234.118");
    o->emiOcc.UF = QStringLiteral("SP");
    o->emiOcc.fone = QStringLiteral("(11) 3333-4444");
    TValePedCollectionItem *v = r.valePed.New();
    v->CNPJForn = QStringLiteral("22333444000172");
    v->nCompra = QStringLiteral("CP1");
    v->vValePed = 35;
    TVeicCollectionItem *veic = r.veic.New();
    veic->RENAVAM = QStringLiteral("123456789");
    veic->placa = QStringLiteral("ABC1D23");
    veic->tara = 5000;
    veic->capKG = 20000;
    veic->capM3 = 80;
    veic->tpProp = tpTerceiro;
    veic->UF = QStringLiteral("SP");
    veic->prop.RNTRC = QStringLiteral("ISENTO");
    r.lacRodo.New()->nLacre = QStringLiteral("L-1");
    TMotoCollectionItem *m = r.moto.New();
    m->xNome = QStringLiteral("JOSE MOTORISTA");
    m->CPF = QStringLiteral("12345678909");
}

TEST(CTeXmlWriterRodo, RoadGroupByLayoutAndLoad)
{
    struct Caso
    {
        const char *nome;
        double versao;
        Tlota lota;
        const char *esperado;
    };
    const char *occ = "<occ><serie>1</serie><nOcc>55</nOcc><dEmi>2024-03-14</dEmi><emiOcc><CNPJ>22333444000172</CNPJ>"
                      "<IE>116593234118</IE><UF>SP</UF><fone>1133334444</fone></emiOcc></occ>";
    // The %1 takes the lota value, 0 or 1, in the loop below.
    const QString inicio200 = QStringLiteral("<rodo><RNTRC>12345678</RNTRC><dPrev>2024-03-20</dPrev><lota>%1</lota>"
                                             "<CIOT>123456789012</CIOT>") +
                              QLatin1StringView(occ) +
                              QStringLiteral("<valePed><CNPJForn>22333444000172</CNPJForn><nCompra>CP1</nCompra>"
                                             "<vValePed>35.00</vValePed></valePed>");
    // tpVeic, tpRod and tpCar are not set by rodoCheio and come out as 0, 00 and 00; tpTerceiro is
    // written as T.
    const QString veic = QStringLiteral(
        "<veic><RENAVAM>123456789</RENAVAM><placa>ABC1D23</placa><tara>5000</tara><capKG>20000</capKG>"
        "<capM3>80</capM3><tpProp>T</tpProp><tpVeic>0</tpVeic><tpRod>00</tpRod><tpCar>00</tpCar><UF>SP</UF>"
        "<prop><CNPJ>00000000000000</CNPJ><RNTRC>ISENTO</RNTRC><xNome/><UF/><tpProp>0</tpProp></prop></veic>");
    const QString lacre = QStringLiteral("<lacRodo><nLacre>L-1</nLacre></lacRodo>");
    const QString moto = QStringLiteral("<moto><xNome>JOSE MOTORISTA</xNome><CPF>12345678909</CPF></moto>");

    for (double versao : {3.0, 4.0}) {
        TCTe c;
        preencherCTe(c, 57, versao);
        rodoCheio(c.infCTeNorm.rodo);
        TCTeXmlWriter w(&c);
        w.GerarXml();
        // Under 3.00 and 4.00, only RNTRC and occ remain. dPrev, lota, CIOT, valePed, veic,
        // lacRodo and moto are all dropped.
        const QString rodo = w.GerarRodo(c.infCTeNorm.rodo)->GetOuterXml();
        EXPECT_EQ(rodo,
                  QStringLiteral("<rodo><RNTRC>12345678</RNTRC>") + QLatin1StringView(occ) + QStringLiteral("</rodo>"))
            << versao;
        if (versao == 4.0)
            EXPECT_EQ(cteescrita::errosDoModal(rodo, "cteModalRodoviario_v4.00.xsd"), QStringList{});
    }
    for (Tlota lota : {ltNao, ltSim}) {
        TCTe c;
        preencherCTe(c, 57, 2.0);
        rodoCheio(c.infCTeNorm.rodo);
        c.infCTeNorm.rodo.lota = lota;
        TCTeXmlWriter w(&c);
        w.GerarXml();
        w.ListaDeAlertas.clear();
        // Under 2.00, lota 0 writes no veic or moto, while lota 1 adds veic before lacRodo and
        // moto after it.
        const QString esperado = lota == ltNao
                                     ? inicio200.arg(0) + lacre + QStringLiteral("</rodo>")
                                     : inicio200.arg(1) + veic + lacre + moto + QStringLiteral("</rodo>");
        EXPECT_EQ(w.GerarRodo(c.infCTeNorm.rodo)->GetOuterXml(), esperado) << lota;
        // The owner with only its RNTRC is written, with the alerts of what
        // it lacks.
        EXPECT_EQ(w.ListaDeAlertas.filter(QStringLiteral("#37/xNome")).size(), lota == ltSim ? 1 : 0);
    }
}

TEST(CTeXmlWriterRodo, OwnerAndRegistrations)
{
    TCTe c;
    preencherCTe(c, 57, 2.0);
    TCTeXmlWriter w(&c);
    w.GerarXml();
    // An owner with only an IE has neither number nor name, so GerarProp returns null.
    TProp vazio;
    vazio.IE = QStringLiteral("123");
    EXPECT_EQ(w.GerarProp(vazio), nullptr);

    TProp p;
    // The punctuated CPF and RNTRC are reduced to digits, and IE ISENTO is kept as text. UF XX is
    // written as given but raises alert #39.
    p.CNPJCPF = QStringLiteral("123.456.789-09");
    p.RNTRC = QStringLiteral("87.654.321");
    p.xNome = QStringLiteral("DONO DO CAMINHAO");
    p.IE = QStringLiteral("ISENTO");
    p.UF = QStringLiteral("XX");
    p.tpProp = tp2;
    w.ListaDeAlertas.clear();
    EXPECT_EQ(w.GerarProp(p)->GetOuterXml(),
              QStringLiteral("<prop><CPF>12345678909</CPF><RNTRC>87654321</RNTRC><xNome>DONO DO CAMINHAO</xNome>"
                             "<IE>ISENTO</IE><UF>XX</UF><tpProp>2</tpProp></prop>"));
    EXPECT_EQ(w.ListaDeAlertas, QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#39/UF(Sigla da UF) - Conteúdo inválido.")});

    TRodo r;
    r.RNTRC = QStringLiteral("ISENTO");
    // An RNTRC of ISENTO is written as given rather than reduced to digits; only the first 27
    // characters are compared.
    EXPECT_EQ(w.GerarRodo(r)->GetOuterXml().left(27), QStringLiteral("<rodo><RNTRC>ISENTO</RNTRC>"));
}

TEST(CTeXmlWriterRodo, RoadListLimits)
{
    struct Caso
    {
        const char *tag;
        int limite;
        std::function<void(TRodo &)> um;
        std::function<std::size_t(TCTeXmlWriter &, const TRodo &)> gerar;
        const char *alerta;
    };
    // The limits are occ 10, veic 4 and 990 for the other lists. Items are left empty, since only
    // their count matters here.
    const Caso casos[] = {
        {"occ", 10, [](TRodo &r) { r.occ.New(); }, [](TCTeXmlWriter &w, const TRodo &r) { return w.GerarOcc(r.occ).size(); },
         "ID:#06/occ(Ordens de Coleta associados)"},
        {"veic", 4, [](TRodo &r) { r.veic.New(); },
         [](TCTeXmlWriter &w, const TRodo &r) { return w.GerarVeic(r.veic).size(); }, "ID:#21/veic(Veiculos)"},
        {"valePed", 990, [](TRodo &r) { r.valePed.New(); },
         [](TCTeXmlWriter &w, const TRodo &r) { return w.GerarValePed(r.valePed).size(); },
         "ID:#16/valePed(Valor do Vale-Pedagio)"},
        {"lacRodo", 990, [](TRodo &r) { r.lacRodo.New(); },
         [](TCTeXmlWriter &w, const TRodo &r) { return w.GerarLacRodo(r.lacRodo).size(); },
         "ID:#41/lacRodo(Grupo de lacres)"},
        {"moto", 990, [](TRodo &r) { r.moto.New(); },
         [](TCTeXmlWriter &w, const TRodo &r) { return w.GerarMoto(r.moto).size(); },
         "ID:#43/moto(Informações do(s) Motorista(s))"},
    };
    for (const Caso &k : casos) {
        for (int n : {k.limite, k.limite + 1}) {
            TCTe c;
            preencherCTe(c, 57, 2.0);
            // The lists live in a standalone TRodo, so GerarXml never sees them; c is there only
            // to give the writer a 2.00 layout.
            TRodo r;
            for (int i = 0; i < n; ++i)
                k.um(r);
            TCTeXmlWriter w(&c);
            w.GerarXml();
            w.ListaDeAlertas.clear();
            // Every item is written even past the limit; going over it only raises an alert.
            EXPECT_EQ(k.gerar(w, r), static_cast<std::size_t>(n)) << k.tag;
            const QStringList sobre = w.ListaDeAlertas.filter(maisQueMaximo);
            // Past the limit exactly one alert is expected. For example, veic with 5 items gives
            // "TAG:%TAGNIVEL% ID:#21/veic(Veiculos) - Número de ocorrências maior que o máximo
            // permitido - Máximo 4."
            if (n > k.limite)
                EXPECT_EQ(sobre, QStringList{QStringLiteral("TAG:%TAGNIVEL% ") + QString::fromUtf8(k.alerta) +
                                             QStringLiteral(" - ") + maisQueMaximo + QString::number(k.limite) +
                                             QLatin1Char('.')})
                    << k.tag;
            else
                EXPECT_TRUE(sobre.isEmpty()) << k.tag;
        }
    }
}

TEST(CTeXmlWriterRodo, ServiceOrderRoadGroup)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TCTe &)> preencher;
        const char *esperado;
    };
    const Caso casos[] = {
        {"TAF over the state registration, no vehicle without plate",
         [](TCTe &c) {
             // TAF wins over NroRegEstadual. A vehicle with no placa is left out, even though its
             // owner has a name.
             c.infCTeNorm.rodoOS.TAF = QStringLiteral("123456789012");
             c.infCTeNorm.rodoOS.NroRegEstadual = QStringLiteral("1234567890123456789012345");
             c.infCTeNorm.rodoOS.veic.prop.xNome = QStringLiteral("DONO");
         },
         "<rodoOS><TAF>123456789012</TAF></rodoOS>"},
        {"state registration, vehicle with owner, continuous charter",
         [](TCTe &c) {
             TRodoOS &r = c.infCTeNorm.rodoOS;
             // Clearing TAF lets NroRegEstadual be written. The owner's own TAF likewise keeps its
             // NroRegEstadual out.
             r.TAF.clear();
             r.NroRegEstadual = QStringLiteral("1234567890123456789012345");
             r.veic.placa = QStringLiteral("BUS1A23");
             r.veic.UF = QStringLiteral("MG");
             r.veic.prop.CNPJCPF = QStringLiteral("22333444000172");
             r.veic.prop.TAF = QStringLiteral("210987654321");
             r.veic.prop.NroRegEstadual = QStringLiteral("NAO VAI");
             r.veic.prop.xNome = QStringLiteral("VIACAO");
             // The schema takes the owner's UF only after an IE.
             r.veic.prop.IE = QStringLiteral("ISENTO");
             r.veic.prop.UF = QStringLiteral("MG");
             r.veic.prop.tpProp = tp0;
             // A continuous charter writes tpFretamento 2 and leaves dhViagem out.
             r.infFretamento.tpFretamento = tfContinuo;
             r.infFretamento.dhViagem = QDateTime(QDate(2024, 3, 16), QTime(8, 0));
         },
         "<rodoOS><NroRegEstadual>1234567890123456789012345</NroRegEstadual><veic><placa>BUS1A23</placa>"
         "<prop><CNPJ>22333444000172</CNPJ><TAF>210987654321</TAF><xNome>VIACAO</xNome><IE>ISENTO</IE><UF>MG</UF>"
         "<tpProp>0</tpProp></prop><UF>MG</UF></veic><infFretamento><tpFretamento>2</tpFretamento>"
         "</infFretamento></rodoOS>"},
        {"occasional charter with the state's offset",
         [](TCTe &c) {
             TRodoOS &r = c.infCTeNorm.rodoOS;
             r.TAF = QStringLiteral("123456789012");
             // An occasional charter writes tpFretamento 1, and dhViagem with offset -03:00.
             r.infFretamento.tpFretamento = tfEventual;
             r.infFretamento.dhViagem = QDateTime(QDate(2024, 3, 16), QTime(8, 0));
         },
         "<rodoOS><TAF>123456789012</TAF><infFretamento><tpFretamento>1</tpFretamento>"
         "<dhViagem>2024-03-16T08:00:00-03:00</dhViagem></infFretamento></rodoOS>"},
        {"charter data of a service other than 6 is not written",
         [](TCTe &c) {
             // Overrides the passenger service that the loop sets before the callback, so
             // infFretamento is dropped.
             c.ide.tpServ = tsTranspValores;
             c.infCTeNorm.rodoOS.TAF = QStringLiteral("123456789012");
             c.infCTeNorm.rodoOS.infFretamento.tpFretamento = tfEventual;
         },
         "<rodoOS><TAF>123456789012</TAF></rodoOS>"},
    };
    for (const Caso &k : casos) {
        TCTe c;
        preencherCTe(c, 67);
        // Set before the callback, so a case can replace it.
        c.ide.tpServ = tsTranspPessoas;
        k.preencher(c);
        TCTeXmlWriter w(&c);
        w.GerarXml();
        const QString rodoOS = w.GerarRodoOS()->GetOuterXml();
        EXPECT_EQ(rodoOS, QLatin1StringView(k.esperado)) << k.nome;
        // Each fragment must also give an empty error list from errosDoModal with the rodoOS 4.00
        // schema.
        EXPECT_EQ(cteescrita::errosDoModal(rodoOS, "cteModalRodoviarioOS_v4.00.xsd"), QStringList{}) << k.nome;
    }
}

TEST(CTeXmlWriterRodo, ModalChoiceByModelAndCode)
{
    struct Caso
    {
        const char *nome;
        int mod;
        TtpCTe tpCTe;
        TModal modal;
        const char *inicio; // what infModal starts with
    };
    // A simplified CT-e by rail or pipeline leaves infModal empty, while by road it holds rodo
    // like a normal CT-e; model 67 takes rodoOS.
    const Caso casos[] = {
        {"CT-e by road", 57, tcNormal, mdRodoviario, "<infModal versaoModal=\"4.00\"><rodo>"},
        {"CT-e OS by road", 67, tcNormal, mdRodoviario, "<infModal versaoModal=\"4.00\"><rodoOS>"},
        {"simplified by road", 57, tcSimplificado, mdRodoviario, "<infModal versaoModal=\"4.00\"><rodo>"},
        {"simplified by rail: empty", 57, tcSimplificado, mdFerroviario, "<infModal versaoModal=\"4.00\"/>"},
        {"simplified by pipeline: empty", 57, tcSimplificado, mdDutoviario, "<infModal versaoModal=\"4.00\"/>"},
    };
    for (const Caso &k : casos) {
        TCTe c;
        preencherCTe(c, k.mod);
        c.ide.tpCTe = k.tpCTe;
        c.ide.modal = k.modal;
        // Model 67 gets the passenger service, the same setup as the rodoOS tests.
        c.ide.tpServ = k.mod == 67 ? tsTranspPessoas : tsNormal;
        c.infModal.rodo.RNTRC = QStringLiteral("11111111");
        TCTeXmlWriter w(&c);
        w.GerarXml();
        // On failure the message calls GerarInfModal again to print the whole element.
        EXPECT_TRUE(w.GerarInfModal()->GetOuterXml().startsWith(QLatin1StringView(k.inicio)))
            << k.nome << " " << w.GerarInfModal()->GetOuterXml().toStdString();
    }
    TCTe c;
    // Layout 3.0 gives versaoModal 3.00, while the cases above, built with preencherCTe's default
    // layout, give 4.00.
    preencherCTe(c, 57, 3.0);
    TCTeXmlWriter w(&c);
    w.GerarXml();
    EXPECT_TRUE(w.GerarInfModal()->GetOuterXml().startsWith(QStringLiteral("<infModal versaoModal=\"3.00\"><rodo>")));
}

} // namespace
