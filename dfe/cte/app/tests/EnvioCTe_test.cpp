// The issue service against the local test service: generation numbers,
// fills, signs and stores the key once; transmission sends the signed CT-e;
// the situation query stores only an authorisation of the CT-e's own key;
// an authorised CT-e is cancelled only through the authority's event;
// printing ends where the DACTE is missing.

#include "ApoioCTeApp.h"

#include "dfe/cte/app/TServicoCTe.h"

#include "core/GanchosReceber.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/core/tests/RespostaSoapTeste.h"
#include "dfe/core/tests/ServidorTeste.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/tests/ApoioComponenteCTe.h"
#include "dfe/cte/ws/tests/ServicoCTeTeste.h"

#include <QDirIterator>
#include <QTemporaryDir>

using namespace cteappteste;

namespace {

using cteservico::respostaEvento;
using cteservico::wsdl;
using servteste::envelopeResposta;
using servteste::Servidor;

// The SOAP actions under which the test server queues responses: synchronous reception, situation
// query, and event reception.
const QString acaoSinc4 = wsdl + QStringLiteral("CTeRecepcaoSincV4/cteRecepcao");
const QString acaoConsulta4 = wsdl + QStringLiteral("CTeConsultaV4/cteConsultaCT");
const QString acaoEvento4 = wsdl + QStringLiteral("CTeRecepcaoEventoV4/cteRecepcaoEvento");

// Builds a situation-query reply whose xMotivo is "Situacao " followed by cStat. This is where
// expected lines such as "0:Situacao 217" come from. `grupos` is inserted as is, before the
// closing tag.
QByteArray respostaSituacao(int cStat, const QString &grupos)
{
    return envelopeResposta(wsdl + QStringLiteral("CTeConsultaV4"),
                            QStringLiteral("<retConsSitCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                           "<tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><cStat>") +
                                QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Situacao ") +
                                QString::number(cStat) + QStringLiteral("</xMotivo><cUF>35</cUF>") + grupos +
                                QStringLiteral("</retConsSitCTe>"),
                            QStringLiteral("cteConsultaCTResult"));
}

// Builds a synchronous reception reply with cStat 100 that carries the given protocol group.
QByteArray respostaSincrona(const QString &protocolo)
{
    return envelopeResposta(wsdl + QStringLiteral("CTeRecepcaoSincV4"),
                            QStringLiteral("<retCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                           "<tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP-CTe-1</verAplic><cStat>100"
                                           "</cStat><xMotivo>Lote 100</xMotivo>") +
                                protocolo + QStringLiteral("</retCTe>"),
                            QStringLiteral("cteRecepcaoResult"));
}

// Runs the issue service against a local HTTPS test server, with real signing and a test
// certificate.
class EnvioCTe : public CTeAppTest
{
protected:
    // The server and its response folder are shared by every test of the suite and are created
    // once.
    static void SetUpTestSuite()
    {
        respostas = std::make_unique<QTemporaryDir>();
        servidor = std::make_unique<Servidor>(true, respostas->path());
    }
    static void TearDownTestSuite()
    {
        // The server is released before the folder it was given.
        servidor.reset();
        respostas.reset();
    }

    EnvioCTe()
    {
        // The company certificate goes into the folder the SSL layer searches. The confcte serial
        // number below is stored with blanks.
        QFile::copy(certteste::empresa().pfx, certificados.filePath(QStringLiteral("empresa.pfx")));
        // The XML folder is the test's temporary folder, and ambiente 2 selects homologation.
        tdb.exec(QStringLiteral("insert into confcte (confcteempparcod, confcte_dir_arq_xml, confcte_cert_num_serie, "
                                "confcte_nfe_uf, confcte_ambiente) values (10, '%1', '0a 1b 2c 3d', 'SP', 2)")
                     .arg(pasta.path()));
        servico.aoInformar = [this](const QString &t, int k) { linhas << QStringLiteral("%1:%2").arg(k).arg(t); };
        servico.PastaSchemas = ctecomponente::pastaSchemasCTe();
        cte::TRURoCTe &c = componente();
        cte::TConfiguracoesCTe *conf = c.GetConfiguracoes();
        // OpenSSL, the test CA, the password and a 5-second timeout. A fixed -03:00 zone keeps the
        // times written into the XML predictable.
        conf->Geral()->SetSSLLib(libOpenSSL);
        c.SSL()->PastaCertificados = certificados.path();
        c.SSL()->ArquivoAutoridades = certteste::caPem();
        conf->Certificados()->SetSenha(certteste::senha());
        conf->WebServices()->SetTimeOut(5000);
        conf->WebServices()->TimeZoneConf.ModoDeteccao = tzManual;
        conf->WebServices()->TimeZoneConf.TimeZoneStr = QStringLiteral("-03:00");
        // The service table points at the test server. An extra RecepcaoEvento_4.00 entry is added
        // to the [CTe_SP_H] section so that cancellation events reach the test server too.
        const QString tabela = pasta.filePath(QStringLiteral("servicos.ini"));
        ctecomponente::gravarTexto(tabela, cteservico::tabelaServicosCTe(servidor->url(QStringLiteral("/cte")))
                                               .replace(QStringLiteral("[CTe_SP_H]\n"),
                                                        QStringLiteral("[CTe_SP_H]\nRecepcaoEvento_4.00=")
                                                            + servidor->url(QStringLiteral("/cte")) + u'\n'));
        conf->Arquivos()->SetIniServicos(tabela);
        // The component takes its time from the recording clock instead of the system clock.
        c.SetRelogio(&relogio);
        // Configurar reads company 10's confcte, and only after that is CT-e 1 added to the
        // service.
        servico.Configurar();
        servico.AdicionarCTe(1);
    }

    cte::TRURoCTe &componente() { return servico.DMRURoCTe().RURoCTe1; }
    // The key stored for CT-e 1, or empty if none is stored.
    QString chave() const { return tdb.scalar("select ctexmlchave from ctexml where ctexmlctecod = 1"); }
    // Returns "number|receipt time|message|status", with nulls as empty text, so a CT-e without a
    // stored protocol gives "|||".
    QString protocolo() const
    {
        return tdb.scalar("select concat_ws('|', coalesce(ctexml_infprot_nprot, ''), "
                          "coalesce(ctexml_infprot_dhrecbto, ''), coalesce(ctexml_infprot_msg, ''), "
                          "coalesce(ctexml_infprot_cstat, '')) from ctexml where ctexmlctecod = 1");
    }
    // Searches subfolders because signing files the CT-e under a month folder. Returns the first
    // file ending in -cte.xml, or empty if there is none.
    QString arquivoCTe() const
    {
        QDirIterator it(pasta.path(), {QStringLiteral("*-cte.xml")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    // Static members, shared by the whole suite; see SetUpTestSuite.
    static inline std::unique_ptr<QTemporaryDir> respostas;
    static inline std::unique_ptr<Servidor> servidor;
    QTemporaryDir pasta;
    QTemporaryDir certificados;
    servteste::RelogioGravador relogio;
    QStringList linhas;
    TServicoCTe servico;
};

// Generation uses the next number, 101 in series 1, and moves the CT-e to 'FT'.
TEST_F(EnvioCTe, GeneratingNumbersFillsSignsAndStoresTheKeyOnce)
{
    ASSERT_TRUE(servico.GerarXML()) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(numeracao(), "101|1|FT");
    ASSERT_EQ(componente().Conhecimentos().Count(), 1);
    cte::Conhecimento &item = componente().Conhecimentos()[0];
    const QString k = item.NumID();
    // A full access key has 44 characters.
    ASSERT_EQ(k.size(), 44);
    EXPECT_EQ(linhas, (QStringList{"0:Gerando...", "0:Assinando...", "0:Validando...",
                                   "0:Atualizando Chave...CTe" + k, "3:Arquivo Gerado"}));
    EXPECT_EQ(chave(), k);
    // The test reads the key's characters 22 to 24 as the series and 25 to 33 as the number,
    // zero-padded: '1' becomes "001" and 101 becomes "000000101".
    EXPECT_EQ(k.mid(22, 3), "001") << "series";
    EXPECT_EQ(k.mid(25, 9), "000000101") << "number";
    EXPECT_TRUE(kv::codigoNumericoAceito(ExtrairCodigoChaveAcesso(k), 101)) << "code";

    // The signed file carries the key's name and a signature xmlsec1 accepts.
    const QString arquivo = arquivoCTe();
    EXPECT_TRUE(arquivo.endsWith(k + "-cte.xml")) << arquivo.toStdString();
    QString saida;
    EXPECT_TRUE(certteste::xmlsecAceita(servteste::lerArquivo(arquivo), QStringLiteral("infCte"), &saida))
        << saida.toStdString();
    EXPECT_EQ(kv::test::errosDeSchema(item.XMLAssinadoAtual(),
                                      kv::test::pastaSchemas(QStringLiteral("cte/PL_CTe_400")) +
                                          QStringLiteral("/cte_v4.00.xsd")),
              QStringList());

    // A later generation keeps the number and never rewrites the key.
    tdb.exec("update ctexml set ctexmlchave = '35000000000000000000000000000000000000000000'");
    linhas.clear();
    ASSERT_TRUE(servico.GerarXML()) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(numeracao(), "101|1|FT");
    EXPECT_EQ(chave(), "35000000000000000000000000000000000000000000");
    // The CT-e keeps its code: generated again, it has the same key.
    EXPECT_EQ(componente().Conhecimentos()[0].NumID(), k);
    // One cpr row means the receivable was written on the first generation only.
    EXPECT_EQ(contagem("cpr"), "1");
}

// Once authorised, a CT-e is neither generated nor sent again: its processed
// file stays as the authorisation left it and nothing goes to the authority.
TEST_F(EnvioCTe, AnAuthorisedCTeIsNotGeneratedOrSentAgain)
{
    ASSERT_TRUE(servico.GerarXML()) << linhas.join(u'\n').toStdString();
    const QString arquivo = arquivoCTe();
    ASSERT_FALSE(arquivo.isEmpty());
    // A marker content shows whether anything rewrites the processed file.
    ctecomponente::gravarTexto(arquivo, QStringLiteral("<cteProc>autorizado</cteProc>"));
    // A stored authorisation protocol is what blocks a second generation or send.
    tdb.exec("update ctexml set ctexml_infprot_nprot = '135240000000001', ctexml_infprot_cstat = '100' "
             "where ctexmlctecod = 1");
    const QString recusa =
        QStringLiteral("1:O CT-e número 101 já foi autorizado (protocolo 135240000000001): não é gerado nem enviado "
                       "de novo");

    linhas.clear();
    EXPECT_FALSE(servico.GerarXML());
    EXPECT_EQ(linhas, QStringList{recusa});

    // The server's request count before the send. It must not grow.
    const qsizetype antes = servidor->pedidos().size();
    linhas.clear();
    servico.Enviar();
    EXPECT_EQ(linhas, QStringList{recusa});
    EXPECT_EQ(servidor->pedidos().size(), antes);
    EXPECT_EQ(servteste::lerArquivo(arquivo), "<cteProc>autorizado</cteProc>");
    EXPECT_EQ(numeracao(), "101|1|FT");
    EXPECT_EQ(contagem("cpr"), "1");
}

TEST_F(EnvioCTe, TransmissionSendsTheSignedCTeAndTheQueryStoresOnlyAnAuthorisation)
{
    ASSERT_TRUE(servico.GerarXML()) << linhas.join(u'\n').toStdString();
    cte::Conhecimento &item = componente().Conhecimentos()[0];
    const QString k = item.NumID();
    // Queues an authorisation of this CT-e's own key, carrying its signature's digest, for the
    // synchronous send to receive.
    servidor->enfileirar(acaoSinc4,
                         respostaSincrona(cteservico::protocoloCTe(k, 100, item.CTe().Signature.DigestValue)));
    const qsizetype antes = servidor->pedidos().size();
    linhas.clear();
    servico.Enviar();
    // Exactly one request was made, and it was the synchronous reception.
    ASSERT_EQ(servidor->pedidos().size() - antes, 1);
    EXPECT_EQ(servidor->pedidos().last().value(QStringLiteral("acao")).toString(), acaoSinc4);
    const qsizetype envio = linhas.indexOf(QStringLiteral("0:Enviando CTe"));
    ASSERT_GE(envio, 0) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas.mid(envio + 1, 2), (QStringList{"0:Envio CTe", "0:tpAmb: 2"}));
    // After the send the component no longer holds the CT-e.
    EXPECT_EQ(componente().Conhecimentos().Count(), 0);
    EXPECT_EQ(protocolo(), "|||") << "the transmission stores nothing";

    // Another status stores nothing; only an authorisation of this CT-e's
    // key stores the protocol.
    const QString outra = QString(k).replace(30, 1, QLatin1Char(k.at(30) == u'1' ? '2' : '1'));
    const QString recusa = QStringLiteral("; nada foi gravado.");
    const struct {
        const char *caso;
        QByteArray resposta;
        QStringList linhas;
        QString gravado;
    } respostas[] = {
        {"not found", respostaSituacao(217, QString()), {"0:Situacao 217"}, "|||"},
        {"another CT-e's protocol", respostaSituacao(100, cteservico::protocoloCTe(outra, 100, "AAAA")),
         {"1:O protocolo da resposta é de outro CT-e (chave " + outra + ")" + recusa}, "|||"},
        {"use denied", respostaSituacao(100, cteservico::protocoloCTe(k, 110, "AAAA")),
         {"1:O protocolo da resposta não autoriza o uso do CT-e: 110 - Motivo 110" + recusa}, "|||"},
        {"truncated", respostaSituacao(100, cteservico::protocoloCTe(k, 100, "AAAA")).left(300), {}, "|||"},
        {"its own authorisation", respostaSituacao(100, cteservico::protocoloCTe(k, 100, "AAAA")),
         {"0:Situacao 100"}, "135240000000001|15/03/2024 10:20|Situacao 100|100"},
    };
    // Each query takes the next queued reply. A reply that is refused leaves the stored protocol
    // empty for the next case.
    for (const auto &r : respostas) {
        SCOPED_TRACE(r.caso);
        servidor->enfileirar(acaoConsulta4, r.resposta);
        linhas.clear();
        servico.Consultar();
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_EQ(linhas.first(), "0:Consultando CTe chave: " + k);
        if (r.linhas.isEmpty()) {
            ASSERT_EQ(linhas.size(), 2);
            EXPECT_TRUE(linhas.last().startsWith("1:")) << linhas.last().toStdString();
        } else {
            EXPECT_EQ(linhas.mid(1), r.linhas);
        }
        EXPECT_EQ(protocolo(), r.gravado);
        // No query reply ever replaces the key that was stored at generation.
        EXPECT_EQ(chave(), k);
    }
}

// An authorised CT-e of an accountable operation is cancelled in the system
// only once the authority registered its cancellation event for its key;
// otherwise it stays numbered with its receivable, and the message says it
// must be cancelled at the authority.
TEST_F(EnvioCTe, AnAuthorisedCTeIsCancelledOnlyAfterTheAuthorityRegistersTheEvent)
{
    // Turns CT-e 1's operation into an accountable CT-e operation, so the authorised CT-e needs
    // the authority's cancellation event.
    tdb.exec("update opnf set opnfesp = 'CT', opnfsta = 'C'");
    bool falhaNoTitulo = false;
    int titulosCancelados = 0;
    // The double voids the instalments before it throws, so a failed attempt must roll them back.
    // It counts only calls that succeed.
    kv::CancelaTituloHook = [&](int titulo, int empresa) {
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod = :0 and cprpgcprempparcod = :1"),
                   QVariantList{titulo, empresa});
        if (falhaNoTitulo)
            throw Exception(QStringLiteral("falha no título"));
        ++titulosCancelados;
    };
    ASSERT_TRUE(servico.GerarXML()) << linhas.join(u'\n').toStdString();
    const QString k = chave();
    ASSERT_EQ(k.size(), 44);
    const QString outra = QString(k).replace(30, 1, QLatin1Char(k.at(30) == u'1' ? '2' : '1'));
    const QString justificativa = QStringLiteral("Frete contratado em duplicidade");
    const QString continua =
        QStringLiteral("\nO CT-e continua autorizado: cancele-o na SEFAZ antes de cancelá-lo no sistema.");
    // Returns "CT-e status|cancellation protocol or -|instalment statuses".
    const auto estado = [this] {
        return tdb.scalar("select concat_ws('|', ctesta, coalesce(ctexml_infcanc_nprot, '-'), "
                          "(select string_agg(cprpgsta, ',' order by cprpgcod) from cprpg)) from cte join ctexml on "
                          "ctexmlctecod = ctecod where ctecod = 1");
    };
    const struct {
        const char *caso;
        const char *autorizado; // SQL moment of the authorisation
        QByteArray resposta;    // empty: nothing may be asked
        QString recusa;
    } recusas[] = {
        {"refused by the authority", "now()", respostaEvento(k, 220),
         "1:O cancelamento não foi registrado na SEFAZ: 220 - Evento 220" + continua},
        {"registered for another key", "now()", respostaEvento(outra, 135),
         "1:O cancelamento não foi registrado na SEFAZ: 135 - Evento 135" + continua},
        {"past the deadline", "now() - interval '169 hours'", QByteArray(),
         "1:O cancelamento não foi registrado na SEFAZ: o prazo de 168 horas após a autorização"},
    };
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.caso);
        // Stores the authorisation protocol and a receipt time, formatted as day/month/year
        // hour:minute, at the case's moment.
        tdb.exec(QStringLiteral("update ctexml set ctexml_infprot_nprot = '135260000000001', ctexml_infprot_dhrecbto = "
                                "to_char(%1, 'DD/MM/YYYY HH24:MI')")
                     .arg(QLatin1String(r.autorizado)));
        const qsizetype antes = servidor->pedidos().size();
        // A reply is queued only for the cases that must reach the authority.
        if (!r.resposta.isEmpty())
            servidor->enfileirar(acaoEvento4, r.resposta);
        linhas.clear();
        servico.Cancelar(1, justificativa);
        EXPECT_EQ(servidor->pedidos().size() - antes, r.resposta.isEmpty() ? 0 : 1);
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_TRUE(linhas.last().startsWith(r.recusa)) << linhas.last().toStdString();
        // Every refusal leaves the CT-e in 'FT', with no cancellation protocol and both
        // instalments open.
        EXPECT_EQ(estado(), "FT|-|A,A");
    }

    // Registered, but the system's cancellation fails afterwards: the event
    // is kept, and the retry cancels without asking the authority again.
    tdb.exec("update ctexml set ctexml_infprot_dhrecbto = to_char(now(), 'DD/MM/YYYY HH24:MI')");
    servidor->enfileirar(acaoEvento4, respostaEvento(k, 135));
    const qsizetype antes = servidor->pedidos().size();
    falhaNoTitulo = true;
    linhas.clear();
    servico.Cancelar(1, justificativa);
    EXPECT_EQ(servidor->pedidos().size() - antes, 1);
    EXPECT_EQ(servidor->pedidos().last().value(QStringLiteral("acao")).toString(), acaoEvento4);
    EXPECT_EQ(linhas.last(), "1:falha no título");
    // The cancellation protocol from the registered event stays stored, while the CT-e and its
    // instalments are as before the attempt.
    EXPECT_EQ(estado(), "FT|135240000000099|A,A");

    falhaNoTitulo = false;
    linhas.clear();
    servico.Cancelar(1, justificativa);
    // The stored cancellation protocol lets the retry skip the event, so the request count does
    // not change.
    EXPECT_EQ(servidor->pedidos().size() - antes, 1) << "the registered event is not sent again";
    EXPECT_TRUE(linhas.contains("0:Cancelando na receita")) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas.last(), "0:CTe cancelado com sucesso");
    EXPECT_EQ(estado(), "EX|135240000000099|X,X");
    EXPECT_EQ(titulosCancelados, 1);
    // The hook captures this test's locals and is not cleared by the fixture, so it has to be
    // cleared here.
    kv::CancelaTituloHook = nullptr;
}

TEST_F(EnvioCTe, PrintingLoadsTheStoredCTeAndEndsWithoutDACTE)
{
    // Signing files the CT-e under the month it is generated in: one emitted
    // in an earlier month is found there all the same.
    tdb.exec("update cte set ctedtemi = current_date - 40, ctedtsai = current_date - 40");
    ASSERT_TRUE(servico.GerarXML()) << linhas.join(u'\n').toStdString();
    linhas.clear();
    servico.Imprimir();
    // The lines are: start, the file being printed, and the missing-DACTE error.
    ASSERT_EQ(linhas.size(), 3) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas[0], "0:Iniciando Impressão");
    EXPECT_TRUE(linhas[1].startsWith("0:Imprimindo CTe:")) << linhas[1].toStdString();
    // The printed file is the one named after the stored key.
    EXPECT_TRUE(linhas[1].endsWith(chave() + "-cte.xml")) << linhas[1].toStdString();
    EXPECT_EQ(linhas[2], "1:Componente DACTE não associado.");
}

} // namespace
