// The complement group: when it is written at all, what each model holds,
// the delivery's date and time modes, the observation's ID by model, and
// the observation items with their attribute and limit.

#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// Null becomes the marker "(nada)", so a group that is not written can be compared as an ordinary
// string.
QString textoDe(const TRURoXmlNodePtr &no)
{
    return no ? no->GetOuterXml() : QStringLiteral("(nada)");
}

TEST(CTeXmlWriterCompl, GroupByModelAndDeliveryModes)
{
    // One complement case: model, CT-e type, a filler for the complement, and the expected XML as
    // a plain ASCII literal.
    struct Caso
    {
        const char *nome;
        int mod;
        TtpCTe tpCTe;
        std::function<void(TCompl &)> preencher;
        const char *esperado;
    };
    // Switching the date mode off removes Entrega, so the case that uses this filler tests only
    // the other fields.
    const auto semEntrega = [](TCompl &c) { c.Entrega.TipoData = tdNaoInformado; };
    // Delivery rules seen here: the defaults give semData with tpPer 0 and semHora with tpHor 0.
    // Without a date mode, or without a time mode, no Entrega is written, and with nothing else
    // filled GerarCompl returns null.
    const Caso casos[] = {
        {"everything empty and no date mode: nothing, whatever the time mode", 57, tcNormal,
         [](TCompl &c) {
             c.Entrega.TipoData = tdNaoInformado;
             // A time mode alone does not bring Entrega back when the date mode is off.
             c.Entrega.TipoHora = thNoIntervalo;
         },
         "(nada)"},
        {"date and time without setting: semData and semHora", 57, tcNormal, [](TCompl &) {},
         "<compl><Entrega><semData><tpPer>0</tpPer></semData><semHora><tpHor>0</tpHor></semHora></Entrega></compl>"},
        {"a date with no time mode: no Entrega, so nothing", 57, tcNormal,
         [](TCompl &c) {
             c.Entrega.TipoData = tdAteData;
             c.Entrega.TipoHora = thNaoInformado;
         },
         "(nada)"},
        {"on a date, in an interval", 57, tcNormal,
         [](TCompl &c) {
             c.Entrega.TipoData = tdAteData;
             // Both TipoData and the group's own tpPer are set; the output writes tdAteData as 2
             // and thNoIntervalo as 4.
             c.Entrega.comData.tpPer = tdAteData;
             c.Entrega.comData.dProg = QDateTime(QDate(2024, 3, 20), QTime());
             c.Entrega.TipoHora = thNoIntervalo;
             c.Entrega.noInter.tpHor = thNoIntervalo;
             c.Entrega.noInter.hIni = QDateTime(QDate(2024, 3, 20), QTime(8, 0));
             // Times are written as HH:mm:ss, so 17:30:15 keeps its seconds and 08:00 becomes
             // 08:00:00.
             c.Entrega.noInter.hFim = QDateTime(QDate(2024, 3, 20), QTime(17, 30, 15));
         },
         "<compl><Entrega><comData><tpPer>2</tpPer><dProg>2024-03-20</dProg></comData><noInter><tpHor>4</tpHor>"
         "<hIni>08:00:00</hIni><hFim>17:30:15</hFim></noInter></Entrega></compl>"},
        {"in a period, at an hour", 57, tcNormal,
         [](TCompl &c) {
             c.Entrega.TipoData = tdNoPeriodo;
             c.Entrega.noPeriodo.tpPer = tdNoPeriodo;
             c.Entrega.noPeriodo.dIni = QDateTime(QDate(2024, 3, 20), QTime());
             c.Entrega.noPeriodo.dFim = QDateTime(QDate(2024, 3, 22), QTime());
             c.Entrega.TipoHora = thApartirHorario;
             c.Entrega.comHora.tpHor = thApartirHorario;
             // tdNoPeriodo comes out as 4 and thApartirHorario as 3; 9:05 is written as 09:05:00.
             c.Entrega.comHora.hProg = QDateTime(QDate(2024, 3, 20), QTime(9, 5));
         },
         "<compl><Entrega><noPeriodo><tpPer>4</tpPer><dIni>2024-03-20</dIni><dFim>2024-03-22</dFim></noPeriodo>"
         "<comHora><tpHor>3</tpHor><hProg>09:05:00</hProg></comHora></Entrega></compl>"},
        {"every field of a CT-e in order", 57, tcNormal,
         [semEntrega](TCompl &c) {
             // The expected output fixes the order: xCaracAd, xCaracSer, xEmi, fluxo (xOrig, pass,
             // xDest, xRota), origCalc, destCalc, xObs.
             semEntrega(c);
             c.xCaracAd = QStringLiteral("FRAGIL");
             c.xCaracSer = QStringLiteral("EXPRESSO");
             c.xEmi = QStringLiteral("MARIA");
             c.fluxo.xOrig = QStringLiteral("SAO");
             c.fluxo.pass.New()->xPass = QStringLiteral("CWB");
             c.fluxo.xDest = QStringLiteral("POA");
             c.fluxo.xRota = QStringLiteral("R1");
             c.origCalc = QStringLiteral("SAO PAULO");
             c.destCalc = QStringLiteral("PORTO ALEGRE");
             c.xObs = QStringLiteral("OBS");
         },
         "<compl><xCaracAd>FRAGIL</xCaracAd><xCaracSer>EXPRESSO</xCaracSer><xEmi>MARIA</xEmi><fluxo><xOrig>SAO</xOrig>"
         "<pass><xPass>CWB</xPass></pass><xDest>POA</xDest><xRota>R1</xRota></fluxo><origCalc>SAO PAULO</origCalc>"
         "<destCalc>PORTO ALEGRE</destCalc><xObs>OBS</xObs></compl>"},
        {"a GTV-e never writes fluxo, Entrega or the freight municipalities", 64, tcGTVe,
         [](TCompl &c) {
             // Model 64 with type tcGTVe: of these three fields only xEmi survives.
             c.fluxo.xOrig = QStringLiteral("SAO");
             c.origCalc = QStringLiteral("SAO PAULO");
             c.xEmi = QStringLiteral("MARIA");
         },
         "<compl><xEmi>MARIA</xEmi></compl>"},
        {"a GTV-e with only fluxo and a delivery: nothing", 64, tcGTVe,
         [](TCompl &c) { c.fluxo.xOrig = QStringLiteral("SAO"); }, "(nada)"},
        {"a simplified CT-e never writes xEmi", 57, tcSimplificado,
         [](TCompl &c) {
             // For the simplified type, xEmi is dropped while fluxo is still written.
             c.xEmi = QStringLiteral("MARIA");
             c.fluxo.xRota = QStringLiteral("R1");
         },
         "<compl><fluxo><xRota>R1</xRota></fluxo></compl>"},
    };
    // Each case fills a fresh CT-e of its model, sets the complement, runs a full GerarXml and
    // then calls GerarCompl again; alerts are not checked in this test.
    for (const Caso &k : casos) {
        TCTe c;
        preencherCTe(c, k.mod);
        c.ide.tpCTe = k.tpCTe;
        k.preencher(c.compl_);
        TCTeXmlWriter w(&c);
        w.GerarXml();
        EXPECT_EQ(textoDe(w.GerarCompl()), QLatin1StringView(k.esperado)) << k.nome;
    }
}

TEST(CTeXmlWriterCompl, ObservationIdByModelAndObservationItems)
{
    // A 2001-character text, which the test expects to raise exactly one alert carrying the
    // model's xObs ID.
    const QString longa = QString(2001, QLatin1Char('x'));
    for (int mod : {57, 67}) {
        TCTe c;
        preencherCTe(c, mod);
        c.compl_.xObs = longa;
        TCTeXmlWriter w(&c);
        w.GerarXml();
        // The xObs alert ID depends on the model: #065 for 57 and #063 for 67.
        const QString id = mod == 57 ? QStringLiteral("ID:#065/xObs") : QStringLiteral("ID:#063/xObs");
        // filter matches on the substring, so any alert text containing the ID counts; the whole
        // list is printed on failure.
        EXPECT_EQ(w.ListaDeAlertas.filter(id).size(), 1) << mod << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    }

    TCTe c;
    preencherCTe(c);
    // An item with no xCampo is still written, with an empty xCampo attribute, and raises the
    // "Nenhum valor informado" alert.
    TObsContCollectionItem *o = c.compl_.ObsCont.New();
    o->xTexto = QStringLiteral("TEXTO");
    o = c.compl_.ObsCont.New();
    // This xCampo is too long and raises the size alert, yet it is written in full.
    o->xCampo = QStringLiteral("CAMPO COM MAIS DE VINTE LETRAS");
    o->xTexto = QStringLiteral("T2");
    // Eleven fiscal observations: all eleven are returned, with one alert naming a maximum of 10.
    for (int i = 0; i < 11; ++i) {
        TObsContCollectionItem *f = c.compl_.ObsFisco.New();
        f->xCampo = QStringLiteral("F%1").arg(i);
        f->xTexto = QStringLiteral("X");
    }
    TCTeXmlWriter w(&c);
    w.GerarXml();
    // Clearing here leaves only the alerts from the GerarObsCont call that follows.
    w.ListaDeAlertas.clear();
    QString cont;
    for (const TRURoXmlNodePtr &no : w.GerarObsCont())
        cont += no->GetOuterXml();
    EXPECT_EQ(cont, QStringLiteral("<ObsCont xCampo=\"\"><xTexto>TEXTO</xTexto></ObsCont>"
                                   "<ObsCont xCampo=\"CAMPO COM MAIS DE VINTE LETRAS\"><xTexto>T2</xTexto></ObsCont>"));
    EXPECT_EQ(w.ListaDeAlertas,
              (QStringList{
                  QStringLiteral("TAG:%TAGNIVEL% ID:Z05/xCampo(Identificação do Campo) - Nenhum valor informado."),
                  QStringLiteral("TAG:%TAGNIVEL% ID:Z05/xCampo(Identificação do Campo) - Tamanho maior que o máximo "
                                 "permitido.")}));
    // Cleared again so the ObsFisco check sees only its own alert.
    w.ListaDeAlertas.clear();
    EXPECT_EQ(w.GerarObsFisco().size(), 11u);
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:F01/ObsFisco(Observações de interesse do Fisco) - Número "
                                         "de ocorrências maior que o máximo permitido - Máximo 10.")});
}

} // namespace
