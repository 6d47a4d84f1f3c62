// The taxpayer registration query against the local TLS server: the request
// by state, Mato Grosso's own body element and wrapping at layout 4.00, the
// header state before 4.00 and the answer read.

#include "ServicoNFeTeste.h"
#include "dfe/core/TConsCad.h"
#include "dfe/nfe/TNFeConsultaCadastro.h"
#include "dfe/nfe/TWebServices.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// The 4.00 namespace; it is also the base of the 4.00 SOAP action, which appends the operation
// name.
const QString servicoCadastro4 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4");
const QString acaoCadastro4 = servicoCadastro4 + QStringLiteral("/consultaCadastro");
// Before 4.00 the action is the bare namespace with no operation, and the third case expects it as
// the xmlns of the header element too.
const QString acaoCadastro2 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro2");

// Builds an answer with status 111 and one registration entry: uf fills both UF elements and cUF
// the state code, so each case can check that the state its request named comes back (for example
// MT with 51) and that the single InfCad item is read.
QByteArray respostaCadastro(const QString &servico, const QString &uf, int cUF)
{
    return envelopeResposta(
        servico,
        QStringLiteral("<retConsCad versao=\"2.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infCons>"
                       "<verAplic>CAD</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrencia"
                       "</xMotivo><UF>") +
            uf + QStringLiteral("</UF><CNPJ>11222333000181</CNPJ><dhCons>2024-03-15T10:00:00-03:00</dhCons><cUF>") +
            QString::number(cUF) +
            QStringLiteral("</cUF><infCad><IE>131234567</IE><CNPJ>11222333000181</CNPJ><UF>") + uf +
            QStringLiteral("</UF><cSit>1</cSit><xNome>EMPRESA TESTE</xNome></infCad></infCons></retConsCad>"));
}

class ConsultaCadastroNFe : public ServicoNFeTeste
{
protected:
    void SetUp() override
    {
        // Only the SP and MT homologation sections are configured, all with the same address, and
        // MT also has a 2.00 entry so the pre-4.00 case finds one; the case with an empty UF
        // expects SP, the configured state, in its request.
        prepararComponente(QStringLiteral("[NFe_SP_H]\nNfeConsultaCadastro_4.00=%1\n"
                                          "[NFe_MT_H]\nNfeConsultaCadastro_4.00=%1\nNfeConsultaCadastro_2.00=%1\n")
                               .arg(url(QStringLiteral("/sefaz/cadastro"))));
        // Set in SetUp because the loop below calls SetUp again before each case.
        cadastro().CNPJ = QStringLiteral("11222333000181");
    }

    // Reached through the component on every call rather than kept, so each case uses the query
    // object of the component SetUp prepared.
    TNFeConsultaCadastro &cadastro() { return c->nfe.WebServices().ConsultaCadastro(); }
};

TEST_F(ConsultaCadastroNFe, BodyAndWrappingByState)
{
    // uf is what the caller sets (empty, lower or upper case), acao the expected SOAP action,
    // corpo a fragment the request must contain, and cUF the code the answer carries and the query
    // must report.
    struct Caso {
        const char *uf;
        TdfVersaoDF versao;
        QString acao;
        QString corpo;
        int cUF;
    };
    // The query element's opening up to the version value; each case appends "2.00" and the rest.
    const QString consCad = QStringLiteral("<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"");
    const Caso casos[] = {
        // Empty: the configured state.
        {"", ve400, acaoCadastro4,
         QStringLiteral("<nfeDadosMsg xmlns=\"") + servicoCadastro4 + QStringLiteral("\">") + consCad +
             QStringLiteral("2.00\"><infCons><xServ>CONS-CAD</xServ><UF>SP</UF><CNPJ>11222333000181</CNPJ>"
                            "</infCons></ConsCad></nfeDadosMsg>"),
         35},
        {"mt", ve400, acaoCadastro4,
         QStringLiteral("<consultaCadastro xmlns=\"") + servicoCadastro4 + QStringLiteral("\"><nfeDadosMsg>") + consCad +
             QStringLiteral("2.00\"><infCons><xServ>CONS-CAD</xServ><UF>MT</UF><CNPJ>11222333000181</CNPJ>"
                            "</infCons></ConsCad></nfeDadosMsg></consultaCadastro>"),
         51},
        {"MT", ve310, acaoCadastro2,
         QStringLiteral("<nfeCabecMsg xmlns=\"") + acaoCadastro2 +
             QStringLiteral("\"><cUF>51</cUF><versaoDados>2.00</versaoDados></nfeCabecMsg>"),
         51},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.uf);
        // A fresh SetUp per case so each case sees exactly one request and starts from the
        // fixture's CNPJ.
        SetUp();
        c->conf()->GetGeral()->SetVersaoDF(caso.versao);
        cadastro().UF = QString::fromLatin1(caso.uf);
        // The table pairs 51 with MT, so the answer names the same state the case expects.
        const QString sigla = caso.cUF == 51 ? QStringLiteral("MT") : QStringLiteral("SP");
        servidor->enfileirar(caso.acao, respostaCadastro(caso.acao, sigla, caso.cUF));

        EXPECT_TRUE(cadastro().Executar());
        ASSERT_EQ(pedidos().size(), 1);
        EXPECT_EQ(acao(0), caso.acao);
        // Checked with contains because the fragment sits inside the SOAP envelope.
        EXPECT_TRUE(corpo(0).contains(caso.corpo)) << corpo(0).toStdString();
        EXPECT_EQ(cadastro().cStat, 111);
        EXPECT_EQ(cadastro().cUF, caso.cUF);
        ASSERT_EQ(cadastro().RetConsCad().InfCad.Count(), 1);
        EXPECT_EQ(cadastro().RetConsCad().InfCad.GetItem(0)->xNome, QStringLiteral("EMPRESA TESTE"));
        // The body element is the usual one again for the next call.
        EXPECT_EQ(cadastro().ElementoCorpo, QStringLiteral("nfeDadosMsg"));
        // The component's status is back to 0 after the call.
        EXPECT_EQ(c->nfe.Status(), 0);
    }
}

} // namespace
