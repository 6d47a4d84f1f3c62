// The reader of the event answers: every request written here reads back
// into a model that writes the same request again; answers in document
// order; the processed event with its request named either way and its
// author's signature; hostile and foreign texts refused with a reason.

#include "ApoioEventoCTe.h"
#include "dfe/cte/messages/TRetEventoCTe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace cte;
using namespace eventocteteste;

namespace {

// Builds one answer from the authority as an infEvento text. The first arg pads seq to four digits
// and fills both %1 slots, so seq 1 gives Id "ID3351000000" + "0001" = "ID33510000000001" and
// nProt "135250000000001", the values the order test expects. The later args fill %2 to %5 in
// turn: status, reason and key, then sequence.
QString resposta(int cStat, const QString &xMotivo, int seq)
{
    return QStringLiteral("<infEvento Id=\"ID3351000000%1\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>%2</cStat><xMotivo>%3</xMotivo><chCTe>%4</chCTe>"
                          "<tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>%5</nSeqEvento>"
                          "<dhRegEvento>2025-03-10T14:31:02-03:00</dhRegEvento><nProt>13525000000%1</nProt>"
                          "</infEvento>")
        .arg(QStringLiteral("%1").arg(seq, 4, 10, QLatin1Char('0')))
        .arg(cStat)
        .arg(xMotivo, chave())
        .arg(seq);
}

// Puts the given answers, already concatenated, inside a retEventoCTe root in the CT-e namespace
// at version 4.00.
QString retorno(const QString &respostas)
{
    return QStringLiteral("<retEventoCTe xmlns=\"%1\" versao=\"4.00\">%2</retEventoCTe>").arg(kNamespace, respostas);
}

// The text read by a reader of its own, which must take it.
std::unique_ptr<TRetEventoCTe> lido(const QString &xml)
{
    // EXPECT rather than ASSERT, so a failed reading still returns the reader; the test goes on
    // and MsgErro is printed beside the failure.
    auto r = std::make_unique<TRetEventoCTe>();
    r->XmlRetorno = xml;
    EXPECT_TRUE(r->LerXml()) << r->MsgErro.toStdString();
    return r;
}

// Every type written, read and written again from what was read gives the
// same request: nothing the writer writes is lost on the way.
TEST(RetEventoCTeIdaEVolta, EveryRequestReadsBackWhole)
{
    // Each detailed type is tried at both versions. The answer reader is given the request text
    // itself, and its InfEvento must carry the type, version and Id the writer produced.
    for (const TipoComDetalhe &t : kTipos) {
        for (const char *versao : {"4.00", "2.00"}) {
            SCOPED_TRACE(std::string(t.elemento) + " " + versao);
            TEventoCTe w;
            const QString original = escrever(w, t.tipo, QLatin1StringView(versao));
            TRetEventoCTe r;
            r.XmlRetorno = original;
            ASSERT_TRUE(r.LerXml()) << r.MsgErro.toStdString();
            EXPECT_EQ(r.InfEvento.tpEvento, t.tipo);
            EXPECT_EQ(r.InfEvento.versaoEvento, QLatin1StringView(versao));
            EXPECT_EQ(r.InfEvento.Id, w.Evento[0]->InfEvento.Id);

            // A second writer gets the same version and a copy of what was read. Its output must
            // equal the first text character for character, so any field the reader drops or
            // alters shows as a difference.
            TEventoCTe de_novo;
            de_novo.Versao = QLatin1StringView(versao);
            TInfEvento &copia = de_novo.Evento.New()->InfEvento;
            copia = r.InfEvento;
            ASSERT_TRUE(de_novo.GerarXml());
            EXPECT_EQ(de_novo.Xml, original);
        }
    }
}

// Spot checks of the detail fields read from a cancellation, from an EPEC at both versions, from a
// payment link, and from an observation holding markup characters.
TEST(RetEventoCTeIdaEVolta, TheFieldsTheCallersUse)
{
    {
        TEventoCTe w;
        const auto r = lido(escrever(w, teCancelamento));
        const TDetEvento &d = r->InfEvento.detEvento;
        EXPECT_EQ(d.nProt, kProtocolo);
        EXPECT_EQ(d.xJust, QStringLiteral("Frete cancelado a pedido do tomador"));
        EXPECT_EQ(d.descEvento, QStringLiteral("Cancelamento"));
    }
    for (const char *versao : {"4.00", "2.00"}) {
        TEventoCTe w;
        const auto r = lido(escrever(w, teEPEC, QLatin1StringView(versao)));
        const TDetEvento &d = r->InfEvento.detEvento;
        SCOPED_TRACE(versao);
        EXPECT_EQ(d.toma, tmDestinatario);
        EXPECT_EQ(d.UF, QStringLiteral("SP"));
        EXPECT_EQ(d.CNPJCPF, QStringLiteral("11444777000161"));
        EXPECT_EQ(d.IE, QStringLiteral("110042490114"));
        EXPECT_EQ(d.vCarga, kv::DecimalFixo::deBruto(250005000));
    }
    {
        TEventoCTe w;
        const auto r = lido(escrever(w, teVinculoPagamento));
        EXPECT_EQ(r->InfEvento.tpEvento, teVinculoPagamento);
        EXPECT_EQ(r->InfEvento.detEvento.pgto.nPag, 1);
        EXPECT_EQ(r->InfEvento.detEvento.pgto.idTransacao, QStringLiteral("E60701190202503101430a1b2C3d"));
        EXPECT_EQ(r->InfEvento.detEvento.pgto.CNPJReceb, kCNPJ);
    }
    {
        // Escaped once on the way out, plain text again on the way in.
        TEventoCTe w;
        // novoEvento hands back the new event's InfEvento. The observation is set on it before
        // GerarXml so the writer has to escape '<', '>' and '&'.
        TInfEvento &e = novoEvento(w, tePrestDesacordo);
        e.detEvento.xOBS = QStringLiteral("Carga <avariada> & incompleta");
        ASSERT_TRUE(w.GerarXml());
        EXPECT_EQ(lido(w.Xml)->InfEvento.detEvento.xOBS, e.detEvento.xOBS);
    }
}

TEST(RetEventoCTeLeitura, AnswersInDocumentOrder)
{
    // Two answers are read in one retEventoCTe: 135 first, then 573.
    const auto leitor = lido(retorno(resposta(135, QStringLiteral("Evento registrado"), 1) +
                                     resposta(573, QStringLiteral("Duplicidade de evento"), 2)));
    TRetEventoCTe &r = *leitor;
    ASSERT_EQ(r.retEvento.Count(), 2);
    // The first answer is checked field by field, from the identifier to the protocol and its raw
    // text.
    const TRetInfEvento &primeiro = r.retEvento[0]->RetInfEvento;
    EXPECT_EQ(primeiro.cStat, 135);
    EXPECT_EQ(primeiro.Id, QStringLiteral("ID33510000000001"));
    EXPECT_EQ(primeiro.tpAmb, taHomologacao);
    EXPECT_EQ(primeiro.verAplic, QStringLiteral("SP-CTe-4"));
    EXPECT_EQ(primeiro.cOrgao, 35);
    EXPECT_EQ(primeiro.chCTe, chave());
    EXPECT_EQ(primeiro.tpEvento, teCancelamento);
    EXPECT_EQ(primeiro.xEvento, QStringLiteral("Cancelamento"));
    EXPECT_EQ(primeiro.nSeqEvento, 1);
    // The expected moment is the text's wall-clock time, 14:31:02, built with no zone.
    EXPECT_EQ(primeiro.dhRegEvento, QDateTime(QDate(2025, 3, 10), QTime(14, 31, 2)));
    EXPECT_EQ(primeiro.nProt, QStringLiteral("135250000000001"));
    // XML keeps each answer's own text, from its opening infEvento tag to its closing tag.
    EXPECT_TRUE(primeiro.XML.startsWith(QStringLiteral("<infEvento Id=\"ID33510000000001\">")));
    EXPECT_TRUE(primeiro.XML.endsWith(QStringLiteral("</infEvento>")));
    EXPECT_EQ(r.retEvento[1]->RetInfEvento.cStat, 573);
    // The reader's own status and reason are those of the last answer read, 573, not the first.
    EXPECT_EQ(r.cStat, 573);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Duplicidade de evento"));
    EXPECT_EQ(r.tpAmb, taHomologacao);

    // A second reading adds to what is there.
    ASSERT_TRUE(r.LerXml());
    // LerXml does not clear earlier answers: the same two answers are appended again, giving four.
    // Code that reads twice must start from a new reader.
    EXPECT_EQ(r.retEvento.Count(), 4);
}

// An environment code of 7 reads as production, and an event code of 999999 reads as teNaoMapeado.
// Neither makes the reading fail.
TEST(RetEventoCTeLeitura, UnknownCodesReadAsProductionAndNotMapped)
{
    QString xml = retorno(resposta(135, QStringLiteral("Evento registrado"), 1));
    xml.replace(QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb>7</tpAmb>"));
    xml.replace(QStringLiteral("<tpEvento>110111</tpEvento>"), QStringLiteral("<tpEvento>999999</tpEvento>"));
    const auto r = lido(xml);
    ASSERT_EQ(r->retEvento.Count(), 1);
    EXPECT_EQ(r->retEvento[0]->RetInfEvento.tpAmb, taProducao);
    EXPECT_EQ(r->retEvento[0]->RetInfEvento.tpEvento, teNaoMapeado);
}

TEST(RetEventoCTeLeitura, ObservationAndDetailItemsAppend)
{
    TEventoCTe w;
    QString xml = escrever(w, tePrestDesacordo);
    // An upper-case xOBS is added after the lower-case xObs the writer wrote, and the reader
    // stores its text in detEvento.xOBS.
    xml.replace(QStringLiteral("</xObs>"), QStringLiteral("</xObs><xOBS>Observacao escrita em maiusculas</xOBS>"));
    EXPECT_EQ(lido(xml)->InfEvento.detEvento.xOBS, QStringLiteral("Observacao escrita em maiusculas"));

    // The GTV request is read twice by one reader. Its infGTV list then holds two entries, so
    // index 1 is the second copy and has two infEspecie items.
    TEventoCTe gtv;
    TRetEventoCTe r;
    r.XmlRetorno = escrever(gtv, teGTV);
    ASSERT_TRUE(r.LerXml());
    ASSERT_TRUE(r.LerXml());
    const TInfGTVCollection &lista = r.InfEvento.detEvento.infGTV;
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista[1]->infEspecie.Count(), 2);
    EXPECT_EQ(lista[1]->infEspecie[1]->vEspecie, kv::DecimalFixo::deBruto(1205000));
    EXPECT_EQ(lista[1]->dest.CNPJCPF, kCPF);
}

// Builds processed documents: a signed request and the authority's answer side by side in one
// procEventoCTe.
class RetEventoCTeProcessado : public ::testing::Test
{
protected:

    // A signed cancellation with the authority's answer beside it; the
    // request's element named as given.
    QString processado(const QString &nomeRequisicao, TEventoCTe &w)
    {
        // The signed request's root tag is replaced, together with its xmlns, by the given name.
        // It then takes the namespace of the procEventoCTe root around it. Only the two root tags
        // change; the infEvento and its signature are left as they are.
        QString assinado = m_assinante.assinar(escrever(w, teCancelamento));
        assinado.replace(QStringLiteral("<eventoCTe xmlns=\"%1\" versao=\"4.00\">").arg(kNamespace),
                         QStringLiteral("<%1 versao=\"4.00\">").arg(nomeRequisicao));
        assinado.replace(QStringLiteral("</eventoCTe>"), QStringLiteral("</%1>").arg(nomeRequisicao));
        return QStringLiteral("<procEventoCTe xmlns=\"%1\" versao=\"4.00\">").arg(kNamespace) + assinado +
               QStringLiteral("<retEventoCTe versao=\"4.00\">") + resposta(135, QStringLiteral("Evento registrado"), 1) +
               QStringLiteral("</retEventoCTe></procEventoCTe>");
    }

    // Signs every request built by this fixture.
    Assinante m_assinante;
};

TEST_F(RetEventoCTeProcessado, RequestSignatureAndAnswer)
{
    // The request element may be named eventoCTe or evento, and both must read the same way.
    for (const char *nome : {"eventoCTe", "evento"}) {
        SCOPED_TRACE(nome);
        TEventoCTe w;
        const QString xml = processado(QLatin1StringView(nome), w);
        const auto leitor = lido(xml);
        const TRetEventoCTe &r = *leitor;
        EXPECT_EQ(r.versao, QStringLiteral("4.00"));
        EXPECT_EQ(r.InfEvento.Id, w.Evento[0]->InfEvento.Id);
        EXPECT_EQ(r.InfEvento.detEvento.nProt, kProtocolo);
        // The signature's reference points at the event's Id with a leading '#'.
        EXPECT_EQ(r.signature.URI, QLatin1Char('#') + r.InfEvento.Id);
        EXPECT_FALSE(r.signature.DigestValue.isEmpty());
        EXPECT_FALSE(r.signature.X509Certificate.isEmpty());
        ASSERT_EQ(r.retEvento.Count(), 1);
        EXPECT_EQ(r.cStat, 135);

        // The request written again from what was read, signature
        // included, still verifies.
        TEventoCTe de_novo;
        de_novo.Versao = QStringLiteral("4.00");
        // The read InfEvento and signature are put into a new request and written out. xmlsec must
        // then verify the signature over infEvento, and its output is printed with the XML if it
        // does not.
        TInfEventoCollectionItem &item = *de_novo.Evento.New();
        item.InfEvento = r.InfEvento;
        item.signature = r.signature;
        ASSERT_TRUE(de_novo.GerarXml());
        QString saida;
        EXPECT_TRUE(certteste::xmlsecAceita(de_novo.Xml, QStringLiteral("infEvento"), &saida))
            << saida.toStdString() << de_novo.Xml.toStdString();
    }
}

TEST_F(RetEventoCTeProcessado, FailuresGiveFalseWithTheReason)
{
    TEventoCTe w;
    const QString valido = processado(QStringLiteral("eventoCTe"), w);
    QString semRequisicao = valido;
    // Removes everything from "<eventoCTe" up to "<retEventoCTe", which is the request and its
    // signature. Only the answer is left inside procEventoCTe.
    semRequisicao.remove(semRequisicao.indexOf(QStringLiteral("<eventoCTe")),
                         semRequisicao.indexOf(QStringLiteral("<retEventoCTe")) -
                             semRequisicao.indexOf(QStringLiteral("<eventoCTe")));
    QString dataInvalida = valido;
    // Month 13, day 45 and hour 99 make the event date impossible to read.
    dataInvalida.replace(QStringLiteral("<dhEvento>2025-03-10T14:30:00-03:00"),
                         QStringLiteral("<dhEvento>2025-13-45T99:30:00-03:00"));
    // 16 × 1024 × 1024 spaces plus the two tags take the text just past 16 MB.
    const QString grande = QStringLiteral("<retEventoCTe>") + QString(16 * 1024 * 1024, u' ') +
                           QStringLiteral("</retEventoCTe>");
    // The table pairs each case with a part of the expected message and the version and key that
    // should be left after the failure. An empty motivo matches any message, so those cases only
    // require the message to be non-empty.
    const struct
    {
        const char *caso;
        QString xml;
        const char *motivo;
        // What was read before the failure stays.
        const char *versao;
        QString chCTe;
    } casos[] = {
        {"vazio", QString(), "Nenhum XML de resposta informado", "", QString()},
        {"não é XML", QStringLiteral("Servico indisponivel"), "", "", QString()},
        {"declaração de tipo",
         QStringLiteral("<!DOCTYPE retEventoCTe [<!ENTITY x \"y\">]><retEventoCTe>&x;</retEventoCTe>"), "DOCTYPE",
         "", QString()},
        {"maior que 16 MB", grande, "maior que o limite", "", QString()},
        {"processado sem o pedido", semRequisicao, "não contém o pedido do evento", "4.00", QString()},
        {"outro documento",
         QStringLiteral("<consSitCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb></consSitCTe>").arg(kNamespace),
         "O XML não é um evento de CT-e: elemento raiz <consSitCTe>", "", QString()},
        {"data inválida", dataInvalida, "", "4.00", chave()},
    };
    // Each case uses a fresh reader. The reading must return false, give a message holding the
    // expected part, and read no answer.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TRetEventoCTe r;
        r.XmlRetorno = c.xml;
        EXPECT_FALSE(r.LerXml());
        EXPECT_FALSE(r.MsgErro.isEmpty());
        EXPECT_TRUE(r.MsgErro.contains(QString::fromUtf8(c.motivo))) << r.MsgErro.toStdString();
        EXPECT_EQ(r.retEvento.Count(), 0);
        // The invalid-date case still keeps the key read before it, and both processed cases keep
        // the version read from their root.
        EXPECT_EQ(r.InfEvento.chCTe, c.chCTe);
        EXPECT_EQ(r.versao, QLatin1StringView(c.versao));
    }
}

} // namespace
