// The reader of the situation-query answer: the protocol only for the
// statuses that carry one, the cancellation answer, every processed event
// whatever the status, and hostile texts refused with nothing filled.

#include "ApoioEventoCTe.h"
#include "dfe/cte/messages/TConsSitCTe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace cte;
using namespace eventocteteste;

namespace {

// tpAmb lets a case put an unknown environment inside infProt. With comInfProt false, protCTe
// keeps only infFisco, so the group exists but carries no protocol number.
QString protocolo(const QString &tpAmb = QStringLiteral("2"), bool comInfProt = true)
{
    const QString inf =
        QStringLiteral("<infProt Id=\"CTe135250000000077\"><tpAmb>%1</tpAmb><verAplic>SP-CTe-4</verAplic>"
                       "<chCTe>%2</chCTe><dhRecbto>2025-03-09T10:21:00-03:00</dhRecbto><nProt>135250000000077</nProt>"
                       "<digVal>ZGlnZXN0b2RvY3VtZW50bzE=</digVal><cStat>100</cStat>"
                       "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>")
            .arg(tpAmb, chave());
    // Always present and placed after infProt. This checks that the authority's message is read
    // outside infProt.
    const QString fisco = QStringLiteral("<infFisco><cMsg>205</cMsg><xMsg>Mensagem do fisco</xMsg></infFisco>");
    return QStringLiteral("<protCTe versao=\"4.00\">") + (comInfProt ? inf : QString()) + fisco +
           QStringLiteral("</protCTe>");
}

// A cancellation answer with status 101 and its own protocol, distinct from the authorization
// protocol ending in 77.
const QString kCancelamento =
    QStringLiteral("<infCanc><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><cStat>101</cStat>"
                   "<xMotivo>Cancelamento homologado</xMotivo><cUF>35</cUF><chCTe>%1</chCTe>"
                   "<dhRecbto>2025-03-10T14:31:02-03:00</dhRecbto><nProt>135250000000088</nProt></infCanc>")
        .arg(chave());

// A processed event of the type, its answer numbered by `n`.
QString processado(TdfTpEvento tipo, int n)
{
    TEventoCTe w;
    // A fresh writer per call. The request is the fixture of the type as escrever produces it.
    QString requisicao = escrever(w, tipo);
    // The namespace is dropped from the nested request so it takes the namespace declared on the
    // retConsSitCTe root built by resposta.
    requisicao.remove(QStringLiteral(" xmlns=\"%1\"").arg(kNamespace));
    // The answer's protocol is the prefix followed by n. For n = 2 this gives 135250000000002, 15
    // digits, so n is kept between 1 and 9.
    return QStringLiteral("<procEventoCTe versao=\"4.00\">") + requisicao +
           QStringLiteral("<retEventoCTe versao=\"4.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
                          "<nProt>13525000000000%1</nProt></infEvento></retEventoCTe></procEventoCTe>")
               .arg(n);
}

QString resposta(int cStat, const QString &grupos)
{
    // The header is identical in every answer, so the tests can check the same header fields
    // whatever the groups hold. grupos follows chCTe.
    return QStringLiteral("<retConsSitCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic>"
                          "<cStat>%2</cStat><xMotivo>Situacao</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2025-03-10T15:00:00-03:00</dhRecbto><chCTe>%3</chCTe>%4</retConsSitCTe>")
        .arg(kNamespace)
        .arg(cStat)
        .arg(chave(), grupos);
}

TEST(ConsSitCTe, WhatEachAnswerFills)
{
    const QString eventos = processado(teCancelamento, 1) + processado(teCCe, 2) + processado(teEPEC, 3);
    const struct
    {
        const char *caso;
        QString xml;
        bool lido;
        // The protocol number read, the protCTe element kept, the
        // cancellation's status and protocol, the events.
        const char *nProt;
        bool xmlProtocolo;
        int cStatCancelamento;
        // -1 means procEventoCTe must stay null. Any other value is the expected list size.
        int eventos;
    } casos[] = {
        {"autorizado", resposta(100, protocolo()), true, "135250000000077", true, 0, 0},
        {"cancelado", resposta(101, protocolo() + kCancelamento + processado(teCancelamento, 1)), true,
         "135250000000077", true, 101, 1},
        {"outro status", resposta(217, protocolo() + kCancelamento + eventos), true, "", false, 0, 3},
        {"protocolo sem infProt", resposta(100, protocolo(QStringLiteral("2"), false)), true, "", true, 0, 0},
        {"ambiente desconhecido", resposta(100, protocolo(QStringLiteral("3"))), false, "", true, 0, -1},
    };
    // The header fields are expected in every case, including the unknown environment that makes
    // LerXml fail. So the header is read before infProt's environment is refused.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TRetConsSitCTe r;
        r.XmlRetorno = c.xml;
        // Status 217 shows that the protocol number and cancellation are taken only for 100 and
        // 101, while events are taken for every status.
        EXPECT_EQ(r.LerXml(), c.lido) << r.MsgErro.toStdString();
        EXPECT_EQ(r.versao, QStringLiteral("4.00"));
        EXPECT_EQ(r.tpAmb, taHomologacao);
        EXPECT_EQ(r.verAplic, QStringLiteral("SP-CTe-4"));
        EXPECT_EQ(r.cUF, 35);
        EXPECT_EQ(r.chCTe, chave());
        EXPECT_EQ(r.dhRecbto, QDateTime(QDate(2025, 3, 10), QTime(15, 0)));
        EXPECT_EQ(r.protCTe.nProt, QLatin1StringView(c.nProt));
        EXPECT_EQ(r.XMLprotCTe.startsWith(QStringLiteral("<protCTe versao=\"4.00\">")), c.xmlProtocolo);
        EXPECT_EQ(r.retCancCTe.cStat, c.cStatCancelamento);
        if (c.eventos < 0)
            EXPECT_EQ(r.procEventoCTe, nullptr);
        else
            EXPECT_EQ(r.procEventoCTe ? r.procEventoCTe->Count() : -1, c.eventos);
    }
}

TEST(ConsSitCTe, ProtocolAndCancellationFields)
{
    // The protocol's element names are fixed when the object is built, before any answer is read.
    TRetConsSitCTe r(QStringLiteral("cte.xml"));
    EXPECT_EQ(r.protCTe.ElementoProcessado(), QStringLiteral("cteProc"));
    EXPECT_EQ(r.protCTe.ElementoDocumento(), QStringLiteral("CTe"));
    EXPECT_EQ(r.protCTe.AtributoNamespace(), QStringLiteral("xmlns=\"") + kNamespace + u'"');
    r.XmlRetorno = resposta(101, protocolo() + kCancelamento);
    ASSERT_TRUE(r.LerXml()) << r.MsgErro.toStdString();
    EXPECT_EQ(r.cStat, 101);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Situacao"));
    const TProcDFe &p = r.protCTe;
    EXPECT_EQ(p.tpAmb, taHomologacao);
    EXPECT_EQ(p.verAplic, QStringLiteral("SP-CTe-4"));
    EXPECT_EQ(p.chDFe, chave());
    EXPECT_EQ(p.dhRecbto, QDateTime(QDate(2025, 3, 9), QTime(10, 21)));
    EXPECT_EQ(p.digVal, QStringLiteral("ZGlnZXN0b2RvY3VtZW50bzE="));
    EXPECT_EQ(p.cStat, 100);
    EXPECT_EQ(p.xMotivo, QStringLiteral("Autorizado o uso do CT-e"));
    // The authority's message stands beside infProt in the layout.
    EXPECT_EQ(p.cMsg, 205);
    EXPECT_EQ(p.xMsg, QStringLiteral("Mensagem do fisco"));
    // XMLprotCTe keeps the whole protCTe element, infFisco included.
    EXPECT_TRUE(r.XMLprotCTe.endsWith(QStringLiteral("</infFisco></protCTe>")));
    const TRetCancCTe &c = r.retCancCTe;
    EXPECT_EQ(c.tpAmb, taHomologacao);
    EXPECT_EQ(c.verAplic, QStringLiteral("SP-CTe-4"));
    EXPECT_EQ(c.xMotivo, QStringLiteral("Cancelamento homologado"));
    EXPECT_EQ(c.cUF, 35);
    EXPECT_EQ(c.chCTe, chave());
    EXPECT_EQ(c.dhRecbto, QDateTime(QDate(2025, 3, 10), QTime(14, 31, 2)));
    EXPECT_EQ(c.nProt, QStringLiteral("135250000000088"));
}

TEST(ConsSitCTe, EventsInDocumentOrderReplacedByTheNextAnswer)
{
    const QString eventos[] = {processado(teCancelamento, 1), processado(teCCe, 2), processado(teEPEC, 3)};
    TRetConsSitCTe r;
    r.XmlRetorno = resposta(217, eventos[0] + eventos[1] + eventos[2]);
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.procEventoCTe->Count(), 3);
    const TdfTpEvento tipos[] = {teCancelamento, teCCe, teEPEC};
    for (int i = 0; i < 3; ++i) {
        const TRetEventoCTe &e = (*r.procEventoCTe)[i]->RetEventoCTe;
        SCOPED_TRACE(i);
        // Both fields hold the procEventoCTe text exactly as it appeared in the answer, with no
        // namespace added.
        EXPECT_EQ(e.XML, eventos[i]);
        EXPECT_EQ(e.XmlRetorno, eventos[i]);
        EXPECT_EQ(e.InfEvento.tpEvento, tipos[i]);
        ASSERT_EQ(e.retEvento.Count(), 1);
        EXPECT_EQ(e.retEvento[0]->RetInfEvento.nProt, QStringLiteral("13525000000000%1").arg(i + 1));
    }

    // A second read replaces the list instead of appending to it: three events before, one after.
    r.XmlRetorno = resposta(100, protocolo() + eventos[2]);
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.procEventoCTe->Count(), 1);
    EXPECT_EQ((*r.procEventoCTe)[0]->RetEventoCTe.InfEvento.tpEvento, teEPEC);

    // An event its own reader refuses stays in the list with what it got.
    r.XmlRetorno = resposta(217, QStringLiteral("<procEventoCTe versao=\"4.00\"><retEventoCTe/></procEventoCTe>"));
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.procEventoCTe->Count(), 1);
    // The version comes from the procEventoCTe wrapper even though the inner retEventoCTe is
    // empty, and its error stays on that item while the outer read succeeds.
    EXPECT_EQ((*r.procEventoCTe)[0]->RetEventoCTe.versao, QStringLiteral("4.00"));
    EXPECT_FALSE((*r.procEventoCTe)[0]->RetEventoCTe.MsgErro.isEmpty());
}

TEST(ConsSitCTe, HostileOrBrokenAnswersFillNothing)
{
    const struct
    {
        const char *caso;
        QString xml;
        const char *motivo;
    } casos[] = {
        {"vazio", QString(), "Nenhum XML de resposta informado"},
        {"não é XML", QStringLiteral("<html><body>Erro 500"), ""},
        {"declaração de tipo",
         QStringLiteral("<!DOCTYPE retConsSitCTe SYSTEM \"file:///etc/passwd\">") + resposta(100, protocolo()),
         "DOCTYPE"},
        {"maior que 16 MB", resposta(100, protocolo() + QString(16 * 1024 * 1024, u' ')), "maior que o limite"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TRetConsSitCTe r;
        r.XmlRetorno = c.xml;
        EXPECT_FALSE(r.LerXml());
        EXPECT_FALSE(r.MsgErro.isEmpty());
        EXPECT_TRUE(r.MsgErro.contains(QString::fromUtf8(c.motivo))) << r.MsgErro.toStdString();
        // Unlike the unknown-environment case, these answers leave even the header at its
        // defaults.
        EXPECT_EQ(r.cStat, 0);
        EXPECT_TRUE(r.versao.isEmpty());
        EXPECT_TRUE(r.XMLprotCTe.isEmpty());
        EXPECT_EQ(r.procEventoCTe, nullptr);
    }
}

} // namespace
