// Event sending against the local TLS server: which authority and layout
// each event type goes to, the schema checks that stop a batch before it is
// sent, every event signed on its own, and the results copied back by key
// with the processed event built and saved for the registered ones.

#include "ServicoNFeTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/TNFeEnvEvento.h"
#include "dfe/nfe/TWebServices.h"
#include "dfe/nfe/messages/TEventoNFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// The 4.00 event namespace, also the base of the SOAP action.
const QString servicoEvento4 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4");
const QString acaoEvento4 = servicoEvento4 + QStringLiteral("/nfeRecepcaoEvento");
const QString cnpjEmitente = QStringLiteral("11222333000181");

class EnvioEvento : public ServicoNFeTeste
{
protected:
    void SetUp() override
    {
        // Every section its own path, so the address shows where an event
        // went.
        QString tabela;
        // Ten sections, two models by five authorities, each with a RecepcaoEvento and an
        // EventoEPEC address; NFe with SVC-AN, for example, gives the path
        // /NFe/SVC-AN/RecepcaoEvento.
        for (const char *modelo : {"NFe", "NFCe"})
            for (const char *secao : {"SP", "SVC-AN", "SVC-RS", "SVRS", "AN"}) {
                const QString base = QStringLiteral("/%1/%2/").arg(QLatin1StringView(modelo), QLatin1StringView(secao));
                tabela += QStringLiteral("[%1_%2_H]\nRecepcaoEvento_1.00=%3\nEventoEPEC_1.00=%4\n")
                              .arg(QLatin1StringView(modelo), QLatin1StringView(secao),
                                   url(base + QStringLiteral("RecepcaoEvento")), url(base + QStringLiteral("EventoEPEC")));
            }
        prepararComponente(tabela);
        // The event list is emptied so each case starts with only the events it adds.
        c->nfe.EventoNFe().Evento.Clear();
    }

    TNFeEnvEvento &envio() { return c->nfe.WebServices().EnvEvento(); }

    // Keys of one emitter that differ only by number and model, so chave(1) and chave(2) are two
    // notes.
    static QString chave(int numero, int modelo = 55)
    {
        return GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 15), QTime(10, 0)), cnpjEmitente, 1, numero, 1,
                                12345678, modelo, -1);
    }

    // Adds an event with common homologation data and sequence 1; the cancellation's nProt and
    // justification are filled whatever the type, and the reference lets a caller override any
    // field.
    TInfEvento &adicionarEvento(const QString &codigo, const QString &chaveNFe)
    {
        TInfEvento &ev = c->nfe.EventoNFe().Evento.New().InfEvento;
        bool ok = false;
        ev.tpEvento = StrToTipoEvento(ok, codigo);
        // An unknown code fails the case here instead of sending a wrong type.
        EXPECT_TRUE(ok) << codigo.toStdString();
        ev.tpAmb = taHomologacao;
        ev.CNPJ = cnpjEmitente;
        ev.chNFe = chaveNFe;
        ev.dhEvento = QDateTime(QDate(2024, 3, 16), QTime(9, 0));
        ev.nSeqEvento = 1;
        ev.versaoEvento = QStringLiteral("1.00");
        ev.detEvento.nProt = QStringLiteral("135240000000001");
        ev.detEvento.xJust = QStringLiteral("Cancelada por erro de digitacao no pedido");
        return ev;
    }

    // One result of a batch; an empty nProt stands for a refused event, and key, type and sequence
    // let the component find the event each result belongs to.
    static QString resultado(const QString &chaveNFe, int cStat, const QString &nProt,
                             const QString &tpEvento = QStringLiteral("110111"), int seq = 1)
    {
        return QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic>"
                              "<cOrgao>35</cOrgao><cStat>") +
               QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Resultado ") + QString::number(cStat) +
               QStringLiteral("</xMotivo><chNFe>") + chaveNFe +
               QStringLiteral("</chNFe><tpEvento>") + tpEvento +
               QStringLiteral("</tpEvento><xEvento>Evento registrado</xEvento><nSeqEvento>") + QString::number(seq) +
               QStringLiteral("</nSeqEvento><dhRegEvento>2024-03-16T09:00:05-03:00</dhRegEvento><nProt>") +
               nProt + QStringLiteral("</nProt></infEvento></retEvento>");
    }

    // A batch answer with idLote 7 around the given results; an empty list stands for a batch not
    // processed.
    static QByteArray respostaLote(int cStat, const QString &resultados)
    {
        return envelopeResposta(
            servicoEvento4,
            QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                           "<idLote>7</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>35</cOrgao><cStat>") +
                QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Lote ") + QString::number(cStat) +
                QStringLiteral("</xMotivo>") + resultados + QStringLiteral("</retEnvEvento>"));
    }

    // Event i in the order the tests added them, not the order of the answer.
    TInfEventoCollectionItem &evento(int i) { return c->nfe.EventoNFe().Evento.Items(i); }
};

TEST_F(EnvioEvento, AuthorityAndLayoutByEventType)
{
    struct Caso {
        const char *codigo;
        int modelo;
        TRURoTipoEmissao emissao;
        const char *caminho;
        TLayOutNFe layout;
    };
    // Cancellations under SVC-AN or SVC-RS go to that section, 210200, 210240, 110130 and 110140
    // of model 55 to AN with LayNfeEventoAN, 110140 of model 65 to the state's EPEC address, and
    // 110750 to SVRS or SP by model.
    const Caso casos[] = {
        {"110111", 55, teNormal, "/NFe/SP/RecepcaoEvento", LayNfeEvento},
        {"110111", 55, teSVCAN, "/NFe/SVC-AN/RecepcaoEvento", LayNfeEvento},
        {"110111", 55, teSVCRS, "/NFe/SVC-RS/RecepcaoEvento", LayNfeEvento},
        {"110110", 55, teNormal, "/NFe/SP/RecepcaoEvento", LayNfeEvento},
        {"110112", 65, teNormal, "/NFCe/SP/RecepcaoEvento", LayNfeEvento},
        {"111500", 55, teSVCAN, "/NFe/SVC-AN/RecepcaoEvento", LayNfeEvento},
        {"111503", 55, teNormal, "/NFe/SP/RecepcaoEvento", LayNfeEvento},
        {"210200", 55, teSVCAN, "/NFe/AN/RecepcaoEvento", LayNfeEventoAN},
        {"210240", 55, teNormal, "/NFe/AN/RecepcaoEvento", LayNfeEventoAN},
        {"110130", 55, teNormal, "/NFe/AN/RecepcaoEvento", LayNfeEventoAN},
        {"110140", 65, teNormal, "/NFCe/SP/EventoEPEC", LayEventoEPEC},
        {"110140", 55, teNormal, "/NFe/AN/RecepcaoEvento", LayNfeEventoAN},
        {"110192", 55, teNormal, "/NFe/SVRS/RecepcaoEvento", LayNfeEvento},
        {"110193", 65, teNormal, "/NFCe/SVRS/RecepcaoEvento", LayNfeEvento},
        {"110750", 55, teNormal, "/NFe/SVRS/RecepcaoEvento", LayNfeEvento},
        {"110750", 65, teNormal, "/NFCe/SP/RecepcaoEvento", LayNfeEvento},
        {"110751", 65, teNormal, "/NFCe/SP/RecepcaoEvento", LayNfeEvento},
        {"110001", 55, teNormal, "/NFe/SVRS/RecepcaoEvento", LayNfeEvento},
        {"112110", 55, teNormal, "/NFe/SVRS/RecepcaoEvento", LayNfeEvento},
        {"211150", 55, teNormal, "/NFe/SVRS/RecepcaoEvento", LayNfeEvento},
        {"212120", 55, teNormal, "/NFe/SVRS/RecepcaoEvento", LayNfeEvento},
        {"112150", 55, teNormal, "/NFe/SVRS/RecepcaoEvento", LayNfeEvento},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.codigo) + " model " + std::to_string(caso.modelo) + " emission " +
                     std::to_string(caso.emissao));
        // A fresh component per case, with the model and emission form set before the event is
        // added.
        SetUp();
        c->conf()->GetGeral()->SetModeloDF(caso.modelo == 65 ? moNFCe : moNFe);
        c->conf()->Geral()->FormaEmissao = caso.emissao;
        adicionarEvento(QString::fromLatin1(caso.codigo), chave(1, caso.modelo));
        // Whether the event's details pass their schema does not matter
        // here: the address is chosen before the message is built.
        try {
            envio().Executar();
        } catch (const std::exception &) {
        }
        // URL and Layout are checked even when Executar threw, as the table expects them chosen
        // first.
        EXPECT_EQ(envio().URL, url(QString::fromLatin1(caso.caminho)));
        EXPECT_EQ(envio().Layout, caso.layout);
    }
}

TEST_F(EnvioEvento, NothingSentWhenASchemaRefuses)
{
    struct Caso {
        const char *nome;
        const char *codigo;
        QString justificativa;
        QString mensagem;
    };
    const Caso casos[] = {
        // The endorsement registered by the federal revenue has no detail
        // schema here, so it cannot be sent.
        {"type without detail schema", "790700", QStringLiteral("Cancelada por erro de digitacao no pedido"),
         QStringLiteral("Falha na validação da Mensagem do Evento: ")},
        {"detail refused", "110111", QStringLiteral("curta"),
         QStringLiteral("Falha na validação dos dados do Evento: ")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();
        // "curta" is the justification the detail schema must refuse in the second case.
        adicionarEvento(QString::fromLatin1(caso.codigo), chave(1)).detEvento.xJust = caso.justificativa;
        try {
            envio().Executar();
            ADD_FAILURE() << "no error";
        } catch (const ERURoNFeException &e) {
            // The message prefix tells which check stopped the batch: the message of the event or
            // the data of its detail.
            EXPECT_TRUE(e.message().startsWith(caso.mensagem)) << e.message().toStdString();
        }
        // A schema failure stops the batch before any request reaches the server.
        EXPECT_TRUE(pedidos().isEmpty());
        EXPECT_EQ(c->nfe.Status(), 0);
    }
}

TEST_F(EnvioEvento, EachEventSignedAndAnsweredByKey)
{
    // Saving is on so the registered event's file can be checked.
    c->conf()->GetArquivos()->SalvarEvento = true;
    adicionarEvento(QStringLiteral("110111"), chave(1));
    adicionarEvento(QStringLiteral("110111"), chave(2));
    // The same lot number the answer carries.
    envio().idLote = 7;
    // The answer lists the results in another order than the request.
    servidor->enfileirar(acaoEvento4, respostaLote(128, resultado(chave(2), 573, QString()) +
                                                            resultado(chave(1), 135, QStringLiteral("135240000000201"))));

    EXPECT_TRUE(envio().Executar());
    ASSERT_EQ(pedidos().size(), 1);
    const QString pedido = corpo(0);
    EXPECT_EQ(acao(0), acaoEvento4);
    // Two events in one request, each with its own signature.
    EXPECT_EQ(pedido.count(QStringLiteral("<evento ")), 2);
    EXPECT_EQ(pedido.count(QStringLiteral("<Signature ")), 2);
    // Each Id is "ID", the type, the note's key and the two-digit sequence.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(evento(i).InfEvento.Id, QStringLiteral("ID110111") + chave(i + 1) + QStringLiteral("01"));

    // The result for key 1 came second in the answer yet lands on the first event.
    const TRetInfEvento &registrado = evento(0).retInfEvento;
    EXPECT_EQ(registrado.cStat, 135);
    EXPECT_EQ(registrado.nProt, QStringLiteral("135240000000201"));
    // A registered result yields a processed event that opens with the XML declaration and passes
    // the cancellation schema.
    ASSERT_TRUE(registrado.XML.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe")));
    EXPECT_EQ(errosDeSchema(registrado.XML, QStringLiteral("procEventoCancNFe_v1.00.xsd")), QStringList());
    EXPECT_TRUE(registrado.CaminhoArquivo.endsWith(QStringLiteral("/110111") + chave(1) +
                                                   QStringLiteral("01-procEventoNFe.xml")));
    EXPECT_TRUE(lerArquivo(registrado.CaminhoArquivo).contains(QStringLiteral("<nProt>135240000000201</nProt>")));

    // Refused: the result without a processed event.
    EXPECT_EQ(evento(1).retInfEvento.cStat, 573);
    EXPECT_TRUE(evento(1).retInfEvento.XML.isEmpty());
    // Only the registered event was saved.
    EXPECT_EQ(arquivosGravados(QStringLiteral("*-procEventoNFe.xml")).size(), 1);

    // Both registered: each processed event holds its own event.
    servidor->enfileirar(acaoEvento4, respostaLote(128, resultado(chave(1), 135, QStringLiteral("135240000000301")) +
                                                            resultado(chave(2), 135, QStringLiteral("135240000000302"))));
    EXPECT_TRUE(envio().Executar());
    // Each processed event must hold its own Id, so one event's XML never ends up in both.
    for (int i = 0; i < 2; ++i) {
        const QString &xml = evento(i).retInfEvento.XML;
        EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"ID110111") + chave(i + 1))) << i;
        EXPECT_EQ(errosDeSchema(xml, QStringLiteral("procEventoCancNFe_v1.00.xsd")), QStringList()) << i;
    }
}

TEST_F(EnvioEvento, TwoEventsOfOneNoteTakeTheirOwnResults)
{
    c->conf()->GetArquivos()->SalvarEvento = true;
    // Two correction letters for the same note, with sequences 1 and 2 and different texts.
    for (int seq = 1; seq <= 2; ++seq) {
        TInfEvento &ev = adicionarEvento(QStringLiteral("110110"), chave(1));
        ev.nSeqEvento = seq;
        ev.detEvento.xCorrecao = QStringLiteral("Correcao numero %1 do endereco de entrega").arg(seq);
        ev.detEvento.setxCondUso(QString());  // the standard condition text
    }
    // The same lot number the answer carries.
    envio().idLote = 7;
    // The second letter is registered, the first refused; the answer lists
    // the second first.
    servidor->enfileirar(acaoEvento4,
                         respostaLote(128, resultado(chave(1), 135, QStringLiteral("135240000000402"),
                                                     QStringLiteral("110110"), 2) +
                                               resultado(chave(1), 573, QString(), QStringLiteral("110110"), 1)));
    ASSERT_TRUE(envio().Executar());

    // The results share one key and type, so only the sequence can match them: the first event
    // takes the refusal.
    EXPECT_EQ(evento(0).retInfEvento.cStat, 573);
    EXPECT_TRUE(evento(0).retInfEvento.nProt.isEmpty());
    EXPECT_TRUE(evento(0).retInfEvento.XML.isEmpty());
    const TRetInfEvento &segunda = evento(1).retInfEvento;
    EXPECT_EQ(segunda.cStat, 135);
    EXPECT_EQ(segunda.nProt, QStringLiteral("135240000000402"));
    // The registered second letter's processed event holds its own Id and sequence 2 and nothing
    // of sequence 1.
    EXPECT_TRUE(segunda.XML.contains(QStringLiteral("Id=\"ID110110") + chave(1) + QStringLiteral("02\"")));
    EXPECT_TRUE(segunda.XML.contains(QStringLiteral("<nSeqEvento>2</nSeqEvento>")));
    EXPECT_FALSE(segunda.XML.contains(QStringLiteral("<nSeqEvento>1</nSeqEvento>")));
    // Only the file of sequence 02 is written.
    EXPECT_EQ(arquivosGravados(QStringLiteral("*-procEventoNFe.xml")),
              QStringList({QStringLiteral("110110") + chave(1) + QStringLiteral("02-procEventoNFe.xml")}));
}

TEST_F(EnvioEvento, BatchNotProcessedLeavesTheEventsAlone)
{
    adicionarEvento(QStringLiteral("110111"), chave(1));
    // Batch status 489 with no results inside.
    servidor->enfileirar(acaoEvento4, respostaLote(489, QString()));
    // Executar returns false and keeps the batch status in cStat.
    EXPECT_FALSE(envio().Executar());
    EXPECT_EQ(envio().cStat, 489);
    // No event gets a result or processed XML when the batch was not processed.
    EXPECT_EQ(evento(0).retInfEvento.cStat, 0);
    EXPECT_TRUE(evento(0).retInfEvento.XML.isEmpty());
}

} // namespace
