// The service invoice's NF-e sent to a local authority over HTTPS: an
// authorised note stores its protocol, prints its DANFE, writes its PDF and
// effects the service invoice; a denied one does none of it; the
// consultation stores a denial once, or a protocol and effects; printing
// from the saved XML.

// The fiscal-document headers name their notify event as the window
// controls do; a test of a window may share this file's unit.
#define TNotifyEvent TNotifyEventDFe
#include "invoicing/tests/ApoioNFeServico.h"

#include "dfe/core/tests/ServidorTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/danfe/tests/ApoioDANFe.h"
#include "dfe/nfe/issuing/tests/RespostasAutorizacao.h"
#include "platform/db/Exceptions.h"
#include "tests/support/ServidorImpressao.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#undef TNotifyEvent

using namespace emissaoteste;
using namespace nfeservteste;

namespace {

// This is the SOAP service of the protocol consultation, under the same WSDL namespace as the
// other services.
const QString servicoConsultaServico = nsWsdl + QStringLiteral("NFeConsultaProtocolo4");

// The situation of the note: authorised (100) with its protocol, or denied
// with the denial's protocol.
QByteArray respostaConsulta(const QString &chave, int cStat, const QString &xMotivo)
{
    // cStat and xMotivo are repeated in infProt, and the key fills both chNFe. nProt
    // 135260000000055 and digVal BBBB differ from the batch answer's 135260000000042 and AAAA,
    // which shows which answer was stored. After .arg(cStat), the two-argument .arg fills %2 with
    // xMotivo and %3 with the key.
    return nfeteste::envelopeResposta(
        servicoConsultaServico,
        QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2026-03-06T09:00:00-03:00</dhRecbto><chNFe>%3</chNFe><protNFe versao=\"4.00\">"
                       "<infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>%3</chNFe>"
                       "<dhRecbto>2026-03-05T14:07:12-03:00</dhRecbto><nProt>135260000000055</nProt>"
                       "<digVal>BBBB</digVal><cStat>%1</cStat><xMotivo>%2</xMotivo></infProt></protNFe>"
                       "</retConsSitNFe>")
            .arg(cStat)
            .arg(xMotivo, chave));
}

class NFeServicoEnvio : public NFeServicoTest, protected AutoridadeLocalTeste
{
protected:
    // The local authority is started once for the whole suite and stopped after its last test.
    static void SetUpTestSuite() { IniciaAutoridade(); }
    static void TearDownTestSuite() { EncerraAutoridade(); }

    // The service with its note generated, the component pointed at the
    // local authority and the print server.
    std::unique_ptr<TServicoPVServNFe> gerado()
    {
        // The component is pointed at the local authority, with the temporary services folder and
        // a clock that records into eventos.
        auto s = servico();
        ApontaServidorLocal(s->DMRuroNFE().RURoNFe1, *servidor, servicos, &relogio);
        // Preview is turned off and the DANFE is sent to the print server's queue, so printing
        // produces a job the test can wait for.
        s->DMRuroNFE().RURoNFeDANFeRL1.MostraPreview = false;
        s->DMRuroNFE().RURoNFeDANFeRL1.Impressora = impressao->Fila();
        s->GerarXML();
        // The key is kept without its three-character "NFe" prefix, as the authority's answers
        // carry it.
        chave = nota(*s).infNFe.Id.mid(3);
        // Generation messages are cleared, so each test sees only those of sending or
        // consultation.
        mensagens.clear();
        return s;
    }

    // The three answers are queued in the order the sending asks for them: service status, batch
    // and receipt. Only the receipt carries the note's cStat.
    void enfileira(int cStat, const QString &xMotivo)
    {
        servidor->enfileirar(servicoStatus + QStringLiteral("/nfeStatusServicoNF"), respostaStatus());
        servidor->enfileirar(servicoAutorizacao + QStringLiteral("/nfeAutorizacaoLote"), respostaLote());
        servidor->enfileirar(servicoRetorno + QStringLiteral("/nfeRetAutorizacaoLote"),
                             respostaRecibo(chave, cStat, xMotivo));
    }
    void enfileiraConsulta(int cStat, const QString &xMotivo, const QString &chaveResposta = QString())
    {
        // Without chaveResposta the answer is about this note's own key. Another key lets a test
        // answer about a different note.
        servidor->enfileirar(servicoConsultaServico + QStringLiteral("/nfeConsultaNF"),
                             respostaConsulta(chaveResposta.isEmpty() ? chave : chaveResposta, cStat, xMotivo));
    }

    QStringList pdfs() const { return QDir(pastaPdf()).entryList({QStringLiteral("*.pdf")}, QDir::Files); }

    QTemporaryDir servicos;
    Eventos eventos;
    RelogioGravador relogio{eventos};
    QString chave;
};

// Authorisation alone stores the protocol, prints once, writes one PDF and effects the invoice
// once.
TEST_F(NFeServicoEnvio, AuthorisedNoteStoresItsProtocolPrintsWritesThePdfAndEffects)
{
    ASSERT_TRUE(impressao->Ativo()) << impressao->Erro().toStdString();
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    auto s = gerado();
    enfileira(100, QStringLiteral("Autorizado o uso da NF-e"));
    s->Enviar();

    EXPECT_EQ(coluna("nfeserv_infprot_nprot"), "135260000000042");
    // The receipt time is stored without its offset, as date and time separated by a space.
    EXPECT_EQ(coluna("nfeserv_infprot_dhrecbto"), "2026-03-05 14:07:12");
    // The batch's own text and status, beside the note's protocol.
    EXPECT_EQ(coluna("nfeserv_infprot_msg"), "Lote processado");
    // The batch's status 104 is stored beside the note's protocol, not the note's own 100.
    EXPECT_EQ(coluna("nfeserv_infprot_cstat"), "104");
    EXPECT_EQ(coluna("nfeserv_infprot_recibo"), recibo);
    EXPECT_EQ(coluna("nfeserv_infprot_id"), "ID135260000000042");
    EXPECT_EQ(coluna("nfeserv_infprot_tpamb"), "2");
    EXPECT_EQ(coluna("nfeserv_infprot_veraplic"), "SP_NFE_PL009_V4");
    EXPECT_EQ(coluna("nfeserv_infprot_digval"), "AAAA");

    // ++jobs waits for the next job number. A job printed in an earlier test is not taken for this
    // one.
    auto job = impressao->AguardaJob(++jobs);
    ASSERT_TRUE(job.has_value());
    QTemporaryDir saida;
    const QString impresso = saida.filePath(QStringLiteral("job.pdf"));
    QFile f(impresso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(job->dados);
    f.close();
    // The job's data is written out as a PDF to extract its text. Spaces are removed so that a key
    // printed in groups still matches.
    EXPECT_TRUE(danfeteste::textoPDF(impresso).remove(u' ').contains(chave));
    EXPECT_EQ(pdfs().size(), 1);

    ASSERT_EQ(efetivacoes.size(), 1u);
    // The effectuation uses cash 5. Its installments are named 901-1/1 and 901-1/2.
    EXPECT_EQ(efetivacoes[0].caixa, 5);
    EXPECT_EQ(efetivacoes[0].parcelas, (QStringList{QStringLiteral("901-1/1"), QStringLiteral("901-1/2")}));

    const QString id = QStringLiteral("NFe") + chave;
    // Each line only has to be present; their order and any other messages are not checked.
    for (const QString &linha : {QStringLiteral("0 Obtendo retorno"), QStringLiteral("0 Gravando protocolo de envio..."),
                                 QStringLiteral("0 Dt.:05/03/2026"), QStringLiteral("0 Protocolo.:135260000000042"),
                                 QStringLiteral("0 Msg:Autorizado o uso da NF-e"),
                                 QStringLiteral("0 Imprimindo Nota: ") + id, QStringLiteral("0 Salvando PDF: ") + id,
                                 QStringLiteral("0 Efetivando automaticamente.")})
        EXPECT_TRUE(mensagens.contains(linha)) << linha.toStdString() << "\n" << mensagens.join('\n').toStdString();
}

TEST_F(NFeServicoEnvio, DeniedNoteIsNeitherStoredPrintedNorEffected)
{
    // Each code of denial is sent on a freshly generated note.
    for (const int cStat : {110, 301, 302}) {
        SCOPED_TRACE(cStat);
        auto s = gerado();
        enfileira(cStat, QStringLiteral("Uso Denegado"));
        s->Enviar();
        EXPECT_EQ(coluna("nfeserv_infprot_nprot"), "");
        EXPECT_EQ(coluna("nfeserv_infdeneg_nprot"), "");
        EXPECT_TRUE(pdfs().isEmpty());
        EXPECT_TRUE(efetivacoes.empty());
        // No note of the batch authorised: the receipt query reports it in
        // red, and the sending stops there.
        EXPECT_EQ(mensagens.last(),
                  QStringLiteral("1 RETORNO:Nota(s) não confirmadas:\n901->%1-Uso Denegado\n").arg(cStat));
        EXPECT_FALSE(mensagens.contains(QStringLiteral("0 Gravando protocolo de envio...")));
    }
    // After all three denials, no print job arrives within the 500 given to AguardaJob.
    EXPECT_FALSE(impressao->AguardaJob(jobs + 1, 500).has_value());
}

TEST_F(NFeServicoEnvio, ConsultationStoresADenialOnce)
{
    auto s = gerado();
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        enfileiraConsulta(301, QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente"));
        mensagens.clear();
        s->Consultar();
        EXPECT_EQ(coluna("nfeserv_infdeneg_nprot"), "135260000000055");
        // A denial's time is stored as a day/month/year date, unlike the authorisation's date and
        // time.
        EXPECT_EQ(coluna("nfeserv_infdeneg_dhrecbto"), "05/03/2026");
        // Marked after the first consultation: the second leaves it.
        EXPECT_EQ(coluna("nfeserv_infdeneg_msg"),
                  vez == 0 ? "Uso Denegado: Irregularidade fiscal do emitente" : "já guardado");
        EXPECT_EQ(coluna("nfeserv_infprot_nprot"), "");
        EXPECT_TRUE(efetivacoes.empty());
        EXPECT_EQ(mensagens, (QStringList{QStringLiteral("0 301"),
                                          QStringLiteral("0 Uso Denegado: Irregularidade fiscal do emitente"),
                                          QStringLiteral("0 05/03/2026")}));
        // Marking the message lets the second pass show that a denial already stored is not
        // written again.
        tdb.exec("update nfeserv set nfeserv_infdeneg_msg = 'já guardado'");
    }
}

TEST_F(NFeServicoEnvio, ConsultationOfAnAuthorisedNoteStoresItsProtocolAndEffects)
{
    auto s = gerado();
    enfileiraConsulta(100, QStringLiteral("Autorizado o uso da NF-e"));
    s->Consultar();
    // The consultation's protocol 135260000000055 and digVal BBBB are the ones stored, and the
    // invoice is effected once.
    EXPECT_EQ(coluna("nfeserv_infprot_nprot"), "135260000000055");
    EXPECT_EQ(coluna("nfeserv_infprot_dhrecbto"), "2026-03-05 14:07:12");
    EXPECT_EQ(coluna("nfeserv_infprot_msg"), "Autorizado o uso da NF-e");
    EXPECT_EQ(coluna("nfeserv_infprot_cstat"), "100");
    EXPECT_EQ(coluna("nfeserv_infprot_digval"), "BBBB");
    EXPECT_EQ(coluna("nfeserv_infdeneg_nprot"), "");
    EXPECT_EQ(efetivacoes.size(), 1u);
}

// Only an answer about this very note is stored: another note's
// authorisation or denial writes nothing and effects nothing; a late
// authorisation of its own is stored and effects.
TEST_F(NFeServicoEnvio, ConsultationStoresOnlyAnAnswerAboutItsOwnKey)
{
    auto s = gerado();
    // The answer is given a key that differs in one digit. That digit is swapped between 1 and 2,
    // so it always differs from this note's key.
    const QString outra = QString(chave).replace(30, 1, QLatin1Char(chave.at(30) == u'1' ? '2' : '1'));
    const QString recusa = QStringLiteral("1 O protocolo da resposta é de outra NF-e (chave %1); nada foi gravado.");
    const struct {
        const char *caso;
        int cStat;
        QString chaveResposta;
        QString recusa;    // the message in red, none when stored
        const char *gravado; // authorisation | denial stored afterwards
        size_t efetivacoes;
    } casos[] = {
        {"another note's authorisation", 100, outra, recusa.arg(outra), "|", 0},
        {"another note's denial", 301, outra, recusa.arg(outra), "|", 0},
        {"its own late authorisation", 150, QString(), QString(), "135260000000055|", 1},
    };
    // The cases share one note and run in order. A refusal writes nothing, so only the last case
    // stores a protocol and effects.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        enfileiraConsulta(c.cStat, QStringLiteral("Situacao"), c.chaveResposta);
        mensagens.clear();
        s->Consultar();
        // Only lines starting with "1 " are kept. Such a line is expected exactly when the answer
        // is refused.
        EXPECT_EQ(mensagens.filter(QRegularExpression(QStringLiteral("^1 "))),
                  c.recusa.isEmpty() ? QStringList() : QStringList{c.recusa});
        EXPECT_TRUE(mensagens.contains(QStringLiteral("0 %1").arg(c.cStat)));
        // Both protocol columns are joined with "|". An empty side means nothing was stored there.
        EXPECT_EQ(coluna("nfeserv_infprot_nprot") + '|' + coluna("nfeserv_infdeneg_nprot"), c.gravado);
        EXPECT_EQ(efetivacoes.size(), c.efetivacoes);
    }
}

TEST_F(NFeServicoEnvio, AStoppedServiceStopsTheSendingBeforeTheBatch)
{
    auto s = gerado();
    servidor->enfileirar(
        servicoStatus + QStringLiteral("/nfeStatusServicoNF"),
        nfeteste::envelopeResposta(servicoStatus,
                                   QStringLiteral("<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/"
                                                  "nfe\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>108"
                                                  "</cStat><xMotivo>Servico Paralisado Momentaneamente</xMotivo><cUF>35"
                                                  "</cUF><dhRecbto>2026-03-05T14:07:09-03:00</dhRecbto>"
                                                  "</retConsStatServ>")));
    // The count of requests is taken before sending. Afterwards only the status query may have
    // been added, so no batch was sent.
    const qsizetype antes = servidor->pedidos().size();
    try {
        s->Enviar();
        ADD_FAILURE() << "sent";
    } catch (const Exception &e) {
        // The component ends its message with a line break.
        EXPECT_EQ(e.message().trimmed(), QStringLiteral("STATUS: Servico Paralisado Momentaneamente"));
    }
    EXPECT_EQ(servidor->pedidos().size(), antes + 1);
    EXPECT_EQ(coluna("nfeserv_infprot_nprot"), "");
    EXPECT_TRUE(efetivacoes.empty());
}

// A service whose note was never generated has no key and no XML. Consultation and printing both
// refuse.
TEST_F(NFeServicoEnvio, RefusalsBeforeTheAuthorityIsAsked)
{
    auto s = servico();
    const qsizetype antes = servidor->pedidos().size();
    try {
        s->Consultar();
        ADD_FAILURE() << "consulted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("CHAVE INVÁLIDA / SEM XML"));
    }
    // The key is empty, so the file sought is named "-nfe.xml" alone, in the XML folder.
    const QString arquivo = QDir(pastaXml()).filePath(QStringLiteral("-nfe.xml"));
    try {
        s->Imprimir();
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));
    }
    // Neither refusal sent any request to the authority.
    EXPECT_EQ(servidor->pedidos().size(), antes);
}

} // namespace
