// The issue service against the local test service: generation numbers,
// fills, signs and stores the key once; transmission sends the signed CT-e;
// the situation query stores the authorisation only for cStat 100; printing
// ends where the DACTE is missing.

#include "ApoioCTeApp.h"

#include "dfe/cte/app/TServicoCTe.h"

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

using cteservico::wsdl;
using servteste::envelopeResposta;
using servteste::Servidor;

const QString acaoSinc4 = wsdl + QStringLiteral("CTeRecepcaoSincV4/cteRecepcao");
const QString acaoConsulta4 = wsdl + QStringLiteral("CTeConsultaV4/cteConsultaCT");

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

QByteArray respostaSincrona(const QString &protocolo)
{
    return envelopeResposta(wsdl + QStringLiteral("CTeRecepcaoSincV4"),
                            QStringLiteral("<retCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                           "<tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP-CTe-1</verAplic><cStat>100"
                                           "</cStat><xMotivo>Lote 100</xMotivo>") +
                                protocolo + QStringLiteral("</retCTe>"),
                            QStringLiteral("cteRecepcaoResult"));
}

class EnvioCTe : public CTeAppTest
{
protected:
    static void SetUpTestSuite()
    {
        respostas = std::make_unique<QTemporaryDir>();
        servidor = std::make_unique<Servidor>(true, respostas->path());
    }
    static void TearDownTestSuite()
    {
        servidor.reset();
        respostas.reset();
    }

    EnvioCTe()
    {
        QFile::copy(certteste::empresa().pfx, certificados.filePath(QStringLiteral("empresa.pfx")));
        tdb.exec(QStringLiteral("insert into confcte (confcteempparcod, confcte_dir_arq_xml, confcte_cert_num_serie, "
                                "confcte_nfe_uf, confcte_ambiente) values (10, '%1', '0a 1b 2c 3d', 'SP', 2)")
                     .arg(pasta.path()));
        servico.aoInformar = [this](const QString &t, int k) { linhas << QStringLiteral("%1:%2").arg(k).arg(t); };
        servico.PastaSchemas = ctecomponente::pastaSchemasCTe();
        cte::TRURoCTe &c = componente();
        cte::TConfiguracoesCTe *conf = c.GetConfiguracoes();
        conf->Geral()->SetSSLLib(libOpenSSL);
        c.SSL()->PastaCertificados = certificados.path();
        c.SSL()->ArquivoAutoridades = certteste::caPem();
        conf->Certificados()->SetSenha(certteste::senha());
        conf->WebServices()->SetTimeOut(5000);
        conf->WebServices()->TimeZoneConf.ModoDeteccao = tzManual;
        conf->WebServices()->TimeZoneConf.TimeZoneStr = QStringLiteral("-03:00");
        const QString tabela = pasta.filePath(QStringLiteral("servicos.ini"));
        ctecomponente::gravarTexto(tabela, cteservico::tabelaServicosCTe(servidor->url(QStringLiteral("/cte"))));
        conf->Arquivos()->SetIniServicos(tabela);
        c.SetRelogio(&relogio);
        servico.Configurar();
        servico.AdicionarCTe(1);
    }

    cte::TRURoCTe &componente() { return servico.DMRURoCTe().RURoCTe1; }
    QString chave() const { return tdb.scalar("select ctexmlchave from ctexml where ctexmlctecod = 1"); }
    QString protocolo() const
    {
        return tdb.scalar("select concat_ws('|', coalesce(ctexml_infprot_nprot, ''), "
                          "coalesce(ctexml_infprot_dhrecbto, ''), coalesce(ctexml_infprot_msg, ''), "
                          "coalesce(ctexml_infprot_cstat, '')) from ctexml where ctexmlctecod = 1");
    }
    QString arquivoCTe() const
    {
        QDirIterator it(pasta.path(), {QStringLiteral("*-cte.xml")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    static inline std::unique_ptr<QTemporaryDir> respostas;
    static inline std::unique_ptr<Servidor> servidor;
    QTemporaryDir pasta;
    QTemporaryDir certificados;
    servteste::RelogioGravador relogio;
    QStringList linhas;
    TServicoCTe servico;
};

TEST_F(EnvioCTe, GeneratingNumbersFillsSignsAndStoresTheKeyOnce)
{
    ASSERT_TRUE(servico.GerarXML()) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(numeracao(), "101|1|FT");
    ASSERT_EQ(componente().Conhecimentos().Count(), 1);
    cte::Conhecimento &item = componente().Conhecimentos()[0];
    const QString k = item.NumID();
    ASSERT_EQ(k.size(), 44);
    EXPECT_EQ(linhas, (QStringList{"0:Gerando...", "0:Assinando...", "0:Validando...",
                                   "0:Atualizando Chave...CTe" + k, "3:Arquivo Gerado"}));
    EXPECT_EQ(chave(), k);
    EXPECT_EQ(k.mid(22, 3), "001") << "series";
    EXPECT_EQ(k.mid(25, 9), "000000101") << "number";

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
    EXPECT_EQ(contagem("cpr"), "1");
}

TEST_F(EnvioCTe, TransmissionSendsTheSignedCTeAndTheQueryStoresOnlyAnAuthorisation)
{
    ASSERT_TRUE(servico.GerarXML()) << linhas.join(u'\n').toStdString();
    cte::Conhecimento &item = componente().Conhecimentos()[0];
    const QString k = item.NumID();
    servidor->enfileirar(acaoSinc4,
                         respostaSincrona(cteservico::protocoloCTe(k, 100, item.CTe().Signature.DigestValue)));
    const qsizetype antes = servidor->pedidos().size();
    linhas.clear();
    servico.Enviar();
    ASSERT_EQ(servidor->pedidos().size() - antes, 1);
    EXPECT_EQ(servidor->pedidos().last().value(QStringLiteral("acao")).toString(), acaoSinc4);
    const qsizetype envio = linhas.indexOf(QStringLiteral("0:Enviando CTe"));
    ASSERT_GE(envio, 0) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas.mid(envio + 1, 2), (QStringList{"0:Envio CTe", "0:tpAmb: 2"}));
    EXPECT_EQ(componente().Conhecimentos().Count(), 0);
    EXPECT_EQ(protocolo(), "|||") << "the transmission stores nothing";

    // Another status stores nothing; an authorisation stores the protocol.
    const struct {
        int cStat;
        QString grupos;
        QString linha;
        QString gravado;
    } respostas[] = {
        {217, QString(), "0:Situacao 217", "|||"},
        {100, cteservico::protocoloCTe(k, 100, QStringLiteral("AAAA")), "0:Situacao 100",
         "135240000000001|15/03/2024 10:20|Situacao 100|100"},
    };
    for (const auto &r : respostas) {
        SCOPED_TRACE(r.cStat);
        servidor->enfileirar(acaoConsulta4, respostaSituacao(r.cStat, r.grupos));
        linhas.clear();
        servico.Consultar();
        EXPECT_EQ(linhas, (QStringList{"0:Consultando CTe chave: " + k, r.linha}));
        EXPECT_EQ(protocolo(), r.gravado);
        EXPECT_EQ(chave(), k);
    }
}

TEST_F(EnvioCTe, PrintingLoadsTheStoredCTeAndEndsWithoutDACTE)
{
    // Signing files the CT-e under the month it is generated in: one emitted
    // in an earlier month is found there all the same.
    tdb.exec("update cte set ctedtemi = current_date - 40, ctedtsai = current_date - 40");
    ASSERT_TRUE(servico.GerarXML()) << linhas.join(u'\n').toStdString();
    linhas.clear();
    servico.Imprimir();
    ASSERT_EQ(linhas.size(), 3) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas[0], "0:Iniciando Impressão");
    EXPECT_TRUE(linhas[1].startsWith("0:Imprimindo CTe:")) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(chave() + "-cte.xml")) << linhas[1].toStdString();
    EXPECT_EQ(linhas[2], "1:Componente DACTE não associado.");
}

} // namespace
