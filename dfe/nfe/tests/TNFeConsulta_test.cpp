// The query by access key against the local TLS server: the request, the
// protocol number that counts (a cancellation event before the
// authorisation), and how the answer is merged into the note of that key
// and saved, with and without the update of cancelled notes.

#include "ServicoNFeTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/nfe/TNFeConsulta.h"
#include "dfe/nfe/TWebServices.h"
#include "dfe/nfe/messages/TConsSitNFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

const QString servicoConsulta4 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4");
const QString acaoConsulta4 = servicoConsulta4 + QStringLiteral("/nfeConsultaNF");
// The authorisation number, also the nProt that the cancellation event cites.
const QString protAutorizacao = QStringLiteral("135240000000001");
// The number the cancellation event was registered under; the query reports it when the note is
// cancelled.
const QString protCancelamento = QStringLiteral("135240000000099");

class ConsultaNFe : public ServicoNFeTeste
{
protected:
    void SetUp() override
    {
        // One section only, SP homologation at layout 4.00.
        prepararComponente(
            QStringLiteral("[NFe_SP_H]\nNfeConsultaProtocolo_4.00=%1\n").arg(url(QStringLiteral("/sefaz/consulta"))));
        // One note, signed so it has a digest for the protocol to match and a file on disk that
        // later checks read.
        adicionarNotas(1);
        c->nfe.NotasFiscais().Assinar();
        chave = nota(0).ChaveNumerica();
    }

    TNFeConsulta &consulta() { return c->nfe.WebServices().Consulta(); }

    // Builds an authorisation protocol with nProt always protAutorizacao and cStat 100; tests pass
    // another key or digest to hit each guard on their own.
    QString protocolo(const QString &chaveProt, const QString &digVal) const
    {
        return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                              "<chNFe>") +
               chaveProt + QStringLiteral("</chNFe><dhRecbto>2024-03-15T10:25:00-03:00</dhRecbto><nProt>") +
               protAutorizacao + QStringLiteral("</nProt><digVal>") + digVal +
               QStringLiteral("</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
                              "</protNFe>");
    }

    // A processed cancellation event for the fixture's key: its Id is "ID110111", the key and
    // "01", its detail cites protAutorizacao, and its registration carries protCancelamento.
    QString eventoCancelamento()
    {
        return QStringLiteral("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111") +
               chave +
               QStringLiteral("01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>") + nota(0).NFe().emit_.CNPJCPF +
               QStringLiteral("</CNPJ><chNFe>") + chave +
               QStringLiteral("</chNFe><dhEvento>2024-03-16T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                              "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                              "<descEvento>Cancelamento</descEvento><nProt>") +
               protAutorizacao +
               QStringLiteral("</nProt><xJust>Cancelada por erro de digitacao</xJust></detEvento></infEvento>"
                              "</evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                              "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>") +
               chave +
               QStringLiteral("</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                              "<dhRegEvento>2024-03-16T09:00:05-03:00</dhRegEvento><nProt>") +
               protCancelamento + QStringLiteral("</nProt></infEvento></retEvento></procEventoNFe>");
    }

    // conteudo is placed after chNFe and holds the protocol, the event or both; an empty one gives
    // a bare status answer such as 217.
    QByteArray resposta(int cStat, const QString &xMotivo, const QString &conteudo)
    {
        return envelopeResposta(
            servicoConsulta4,
            QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                           "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>") +
                QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") + xMotivo +
                QStringLiteral("</xMotivo><cUF>35</cUF><dhRecbto>2024-03-17T08:00:00-03:00</dhRecbto><chNFe>") + chave +
                QStringLiteral("</chNFe>") + conteudo + QStringLiteral("</retConsSitNFe>"));
    }

    // The signed note's own digest, so a protocol built with it matches unless a test replaces it.
    QString digest() { return nota(0).NFe().Signature.DigestValue; }

    QString chave;
};

TEST_F(ConsultaNFe, RequestByKeyAndInvalidKeys)
{
    // A value that is not a key is refused when it is set, before any request is made.
    try {
        consulta().SetNFeChave(QStringLiteral("NFe123"));
        ADD_FAILURE() << "no error";
    } catch (const ERURoNFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Chave \"NFe123\" inválida."));
    }
    // The "NFe" prefix of a document Id is dropped.
    consulta().SetNFeChave(QStringLiteral("NFe") + chave);
    EXPECT_EQ(consulta().NFeChave(), chave);

    servidor->enfileirar(acaoConsulta4, resposta(217, QStringLiteral("NF-e nao consta na base"), QString()));
    // Status 217 makes Executar return false, yet the answer is still read into cStat.
    EXPECT_FALSE(consulta().Executar());
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acaoConsulta4);
    // The 4.00 request goes without a SOAP header.
    EXPECT_FALSE(corpo(0).contains(QStringLiteral("Header")));
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                                 "versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>") +
                                  chave + QStringLiteral("</chNFe></consSitNFe>")))
        << corpo(0).toStdString();
    EXPECT_EQ(consulta().cStat, 217);
    // With no protocol in the answer the note and its file stay as they were signed.
    EXPECT_EQ(nota(0).CStatProtocolo(), 0);
    EXPECT_EQ(c->nfe.Status(), 0);
    EXPECT_FALSE(lerArquivo(nota(0).CalcularNomeArquivoCompleto()).contains(QStringLiteral("<nfeProc")));
}

TEST_F(ConsultaNFe, AnswerMergedIntoTheNoteOfTheKey)
{
    // protocolo is what the query reports, cStatNota and nProtNota what the note ends with, and
    // nfeProc whether the note's XML and file hold the processed document.
    struct Caso {
        const char *nome;
        int cStat;
        bool comProtocolo;
        bool comEvento;
        bool atualizarCancelado;
        bool resultado;
        QString protocolo;
        int cStatNota;
        QString nProtNota;
        bool nfeProc;
    };
    // For the second case the query reports protCancelamento while the note keeps 100 and
    // protAutorizacao; only with AtualizarXMLCancelado does the note take 101 and
    // protCancelamento. Status 110 makes Executar return false and leaves the note at 0.
    const Caso casos[] = {
        {"authorised", 100, true, false, false, true, protAutorizacao, 100, protAutorizacao, true},
        {"cancelled, authorisation still carried, no update", 101, true, true, false, true, protCancelamento, 100,
         protAutorizacao, true},
        {"cancelled, update asked", 101, true, true, true, true, protCancelamento, 101, protCancelamento, true},
        {"cancelled without protocol XML", 101, false, false, false, true, QString(), 101, QString(), false},
        {"denied use is neither processed nor cancelled", 110, false, false, false, false, QString(), 0, QString(),
         false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh note per case, re-signed, so each case starts from a file without nfeProc.
        SetUp();
        c->conf()->GetGeral()->AtualizarXMLCancelado = caso.atualizarCancelado;
        consulta().SetNFeChave(chave);
        // Kept to prove the XML is untouched in the cases that merge nothing.
        const QString xmlAntes = nota(0).XMLOriginal;
        servidor->enfileirar(acaoConsulta4,
                             resposta(caso.cStat, QStringLiteral("Situacao"),
                                      (caso.comProtocolo ? protocolo(chave, digest()) : QString()) +
                                          (caso.comEvento ? eventoCancelamento() : QString())));

        EXPECT_EQ(consulta().Executar(), caso.resultado);
        EXPECT_EQ(consulta().cStat, caso.cStat);
        EXPECT_EQ(consulta().Protocolo, caso.protocolo);
        EXPECT_EQ(nota(0).CStatProtocolo(), caso.cStatNota);
        EXPECT_EQ(nota(0).NFe().procNFe.nProt, caso.nProtNota);
        EXPECT_EQ(nota(0).XMLOriginal.contains(QStringLiteral("<nfeProc")), caso.nfeProc);
        if (!caso.nfeProc) {
            EXPECT_EQ(nota(0).XMLOriginal, xmlAntes);
        }

        // The note's file, written when it was signed, is rewritten only
        // with the merged protocol.
        const QString gravada = lerArquivo(nota(0).CalcularNomeArquivoCompleto());
        EXPECT_EQ(gravada.contains(QStringLiteral("<nfeProc")), caso.nfeProc);
        if (caso.nfeProc) {
            EXPECT_TRUE(gravada.contains(QStringLiteral("<nProt>") + caso.nProtNota + QStringLiteral("</nProt>")));
            EXPECT_TRUE(gravada.contains(QStringLiteral("<cStat>") + QString::number(caso.cStatNota) +
                                         QStringLiteral("</cStat>")));
        }
    }
}

TEST_F(ConsultaNFe, DigestOfAnotherDocumentRefused)
{
    consulta().SetNFeChave(chave);
    // A digest unlike the note's, with the note's own key.
    servidor->enfileirar(acaoConsulta4, resposta(100, QStringLiteral("Autorizado"),
                                                 protocolo(chave, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="))));
    // The mismatch throws out of Executar, naming the key in the message.
    try {
        consulta().Executar();
        ADD_FAILURE() << "no error";
    } catch (const ERURoNFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("DigestValue do documento ") + chave + QStringLiteral(" não confere."));
    }
    // The note is not marked authorised and the status still returns to 0.
    EXPECT_FALSE(nota(0).Autorizada());
    EXPECT_EQ(c->nfe.Status(), 0);
}

TEST_F(ConsultaNFe, ProtocolOfAnotherKeyIsRefusedWithoutTheDigestCheck)
{
    // The service invoices' component checks no digest: the key alone must
    // keep another note's protocol out of this note and its file.
    c->conf()->Geral()->ValidarDigest = false;
    // A well-formed key that is not the note's.
    const QString outra = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 15), QTime(10, 0)), nota(0).NFe().emit_.CNPJCPF,
                                           1, 999, 1, 12345678, 55, -1);
    consulta().SetNFeChave(chave);
    servidor->enfileirar(acaoConsulta4, resposta(100, QStringLiteral("Autorizado"), protocolo(outra, digest())));
    // The answer is read as it came, for the caller to refuse by its key.
    EXPECT_TRUE(consulta().Executar());
    // The received key stays readable so the caller can compare it with the one asked for.
    EXPECT_EQ(consulta().protNFe().chNFe, outra);
    EXPECT_EQ(nota(0).CStatProtocolo(), 0);
    EXPECT_TRUE(nota(0).NFe().procNFe.nProt.isEmpty());
    EXPECT_FALSE(nota(0).XMLOriginal.contains(QStringLiteral("<nfeProc")));
    EXPECT_FALSE(lerArquivo(nota(0).CalcularNomeArquivoCompleto()).contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(c->nfe.Status(), 0);
}

TEST_F(ConsultaNFe, KeyOutsideTheCollectionChangesNoNote)
{
    // This key belongs to no note in the collection, so the answer can only be reported, not
    // merged.
    const QString outra = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 15), QTime(10, 0)), nota(0).NFe().emit_.CNPJCPF,
                                           1, 999, 1, 12345678, 55, -1);
    consulta().SetNFeChave(outra);
    servidor->enfileirar(acaoConsulta4, resposta(100, QStringLiteral("Autorizado"), protocolo(outra, digest())));
    EXPECT_TRUE(consulta().Executar());
    EXPECT_EQ(consulta().cStat, 100);
    // The query still reports status and protocol for the key it asked about.
    EXPECT_EQ(consulta().Protocolo, protAutorizacao);
    EXPECT_EQ(consulta().protNFe().chNFe, outra);
    EXPECT_EQ(nota(0).CStatProtocolo(), 0);
    EXPECT_FALSE(nota(0).XMLOriginal.contains(QStringLiteral("<nfeProc")));
    EXPECT_FALSE(lerArquivo(nota(0).CalcularNomeArquivoCompleto()).contains(QStringLiteral("<nfeProc")));
}

TEST_F(ConsultaNFe, NoteWithItsEventsAndTheEventFiles)
{
    consulta().SetNFeChave(chave);
    // Asks for the note and its events to be gathered into XMLNFeDFe.
    consulta().ExtrairEventos = true;
    // The same cancelled answer is queued twice, once without and once with saving of event files.
    const QByteArray cancelada =
        resposta(101, QStringLiteral("Cancelamento homologado"), protocolo(chave, digest()) + eventoCancelamento());

    servidor->enfileirar(acaoConsulta4, cancelada);
    EXPECT_TRUE(consulta().Executar());
    // The document opens with the XML declaration and the processed note under an NFeDFe root, and
    // the event follows it verbatim before the closing tag.
    ASSERT_TRUE(consulta().XMLNFeDFe.startsWith(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"4.00\"><NFe")));
    EXPECT_TRUE(consulta().XMLNFeDFe.endsWith(QStringLiteral("</procNFe>") + eventoCancelamento() +
                                             QStringLiteral("</NFeDFe>")));
    // The combined file is saved, but no event file while SalvarEvento is off.
    EXPECT_EQ(arquivosGravados(QStringLiteral("*-NFeDFe.xml")).size(), 1);
    EXPECT_EQ(arquivosGravados(QStringLiteral("*-procEventoNFe.xml")), QStringList());
    ASSERT_EQ(consulta().procEventoNFe().Count(), 1);

    // With SalvarEvento on, a second query of the same answer also writes the event on its own.
    c->conf()->GetArquivos()->SalvarEvento = true;
    servidor->enfileirar(acaoConsulta4, cancelada);
    EXPECT_TRUE(consulta().Executar());
    const QStringList eventos = arquivosGravados(QStringLiteral("*-procEventoNFe.xml"));
    ASSERT_EQ(eventos.size(), 1);
    // The file is named after the event Id without "ID": type, key and sequence 01.
    EXPECT_TRUE(eventos.at(0).endsWith(QStringLiteral("110111") + chave + QStringLiteral("01-procEventoNFe.xml")))
        << eventos.at(0).toStdString();
    const QString evento = lerArquivo(c->pasta.path() + QLatin1Char('/') + eventos.at(0));
    // The saved event carries the namespace that the event inside the answer lacks.
    EXPECT_TRUE(evento.contains(
        QStringLiteral("<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento")));
}

} // namespace
