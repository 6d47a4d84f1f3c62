#pragma once
// A CT-e component for the tests: its files in a temporary folder, the
// official schemas of the tax-reform package, a services table of the
// test's own, the test company's certificate and a fixed time zone.

#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/core/tests/SchemaTeste.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/TRURoCTe.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <QFile>
#include <QTemporaryDir>

namespace ctecomponente {

using namespace cte;

// A clock stopped at one moment, for the folders named by "today".
class RelogioParado : public kv::RelogioDFe
{
public:
    explicit RelogioParado(const QDateTime &Momento) : m_momento(Momento) {}
    QDateTime agora() override { return m_momento; }
    void esperar(int) override {}

private:
    QDateTime m_momento;
};

inline QString pastaSchemasCTe()
{
    return kv::test::pastaSchemas(QStringLiteral("cte/PL_CTe_400_RTC"));
}

inline void gravarTexto(const QString &arquivo, const QString &texto)
{
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(texto.toUtf8());
}

class ComponenteDeTeste
{
public:
    explicit ComponenteDeTeste(const QString &tabelaServicos = QString())
    {
        TConfiguracoesCTe *c = conf();
        c->Arquivos()->SetPathSalvar(pasta.path());
        c->Arquivos()->SetPathSchemas(pastaSchemasCTe());
        c->GetArquivos()->PathCTe = pasta.path() + QStringLiteral("/cte");
        c->WebServices()->TimeZoneConf.ModoDeteccao = tzManual;
        c->WebServices()->TimeZoneConf.TimeZoneStr = QStringLiteral("-03:00");
        const QString arquivo = pasta.path() + QStringLiteral("/servicos.ini");
        gravarTexto(arquivo, tabelaServicos);
        c->Arquivos()->SetIniServicos(arquivo);
    }

    TConfiguracoesCTe *conf() { return cte.GetConfiguracoes(); }

    void usarCertificado(const certteste::Folha &folha = certteste::empresa())
    {
        conf()->Geral()->SetSSLCryptLib(cryOpenSSL);
        conf()->Geral()->SetSSLXmlSignLib(xsLibXml2);
        conf()->Certificados()->SetArquivoPFX(folha.pfx);
        conf()->Certificados()->SetSenha(certteste::senha());
    }

    // A new document of the collection, filled as the writer tests fill it.
    Conhecimento &novo(int mod = 57)
    {
        Conhecimento &item = cte.Conhecimentos().Add();
        cteescrita::preencherCTe(item.CTe(), mod);
        return item;
    }

    QTemporaryDir pasta;
    TRURoCTe cte;
};

} // namespace ctecomponente
