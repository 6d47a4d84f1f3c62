// The services table as the CT-e calls read it: redirections with "Usar",
// the newest version not above the one asked for, the refusals of a broken
// table, and the shape of the table built into the program.

#include "dfe/core/ERURoDFeException.h"
#include "dfe/cte/tests/ApoioComponenteCTe.h"

#include <gtest/gtest.h>

using namespace ctecomponente;

namespace {

// The schema folder holds no schema of these services: the version found
// is the table's own.
const QString tabela = QStringLiteral(
    "[CTe_AC_H]\nUsar=CTe_SVRS_H\nCTeStatusServico_4.00=\nCTeConsultaCadastro_3.00=https://ac.local/cad\n"
    "[CTe_SVRS_H]\nCTeStatusServico_4.00=https://svrs.local/status4\nCTeStatusServico_3.00=https://svrs.local/status3\n"
    "[CTe_MT_H]\nCTeStatusServico_3.00=https://mt.local/status3\n"
    "[CTe_GO_H]\nUsar=CTe_TO_H\n[CTe_TO_H]\nUsar=CTe_GO_H\n"
    "[CTe_PA_H]\nUsar=CTe_XX_H\n"
    "[CTe_RO_H]\nCTeInutilizacao_3.00=https://ro.local/inut\n");

TEST(TabelaServicosCTe, RedirectionsVersionsAndRefusals)
{
    struct Caso
    {
        const char *uf;
        TVersaoCTe versao;
        const char *url;
        double versaoAchada;
        const char *erro;
    };
    const Caso casos[] = {
        // An empty key of a redirected state is taken from the target.
        {"AC", ve400, "https://svrs.local/status4", 4.0, nullptr},
        {"AC", ve300, "https://svrs.local/status3", 3.0, nullptr},
        // 4.00 asked where only 3.00 exists.
        {"MT", ve400, "https://mt.local/status3", 3.0, nullptr},
        {"GO", ve400, nullptr, 0, "Redirecionamento circular detectado: Sessão \"CTe_GO_H\" no arquivo \""},
        {"PA", ve400, nullptr, 0, "Sessão \"CTe_XX_H\", não encontrada no arquivo \""},
        {"RO", ve400, nullptr, 0, "URL para o serviço \"CTeStatusServico\" não encontrada na sessão \"CTe_RO_H\""},
    };
    ComponenteDeTeste t(tabela);
    const QString schemas = t.pasta.path() + QStringLiteral("/schemas");
    QDir().mkpath(schemas);
    gravarTexto(schemas + QStringLiteral("/outro_v1.00.xsd"), QStringLiteral("<x/>"));
    t.conf()->Arquivos()->SetPathSchemas(schemas);
    for (const Caso &k : casos) {
        t.conf()->WebServices()->SetUF(QLatin1StringView(k.uf));
        t.conf()->GetGeral()->SetVersaoDF(k.versao);
        QString url;
        double versao = 0;
        if (k.erro) {
            try {
                t.cte.LerURLServico(LayCTeStatusServico, url, versao);
                ADD_FAILURE() << k.uf << " did not fail";
            } catch (const ERURoDFeException &e) {
                EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(k.erro))) << e.message().toStdString();
                // The message names the file the table came from.
                EXPECT_TRUE(e.message().contains(t.conf()->Arquivos()->IniServicos())) << e.message().toStdString();
            }
            continue;
        }
        t.cte.LerURLServico(LayCTeStatusServico, url, versao);
        EXPECT_EQ(url, QLatin1StringView(k.url)) << k.uf;
        EXPECT_EQ(versao, k.versaoAchada) << k.uf;
    }
}

// The version of a request follows the schema files installed: the newest
// one not above the version asked for, and none at all stops the lookup.
TEST(TabelaServicosCTe, VersionFollowsTheInstalledSchemas)
{
    ComponenteDeTeste t(tabela);
    const QString schemas = t.pasta.path() + QStringLiteral("/schemas");
    QDir().mkpath(schemas);
    t.conf()->Arquivos()->SetPathSchemas(schemas);
    t.conf()->WebServices()->SetUF(QStringLiteral("AC"));
    QString url;
    double versao = 0;
    try {
        t.cte.LerURLServico(LayCTeStatusServico, url, versao);
        ADD_FAILURE() << "an empty schema folder was accepted";
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") +
                                   t.conf()->Arquivos()->PathSchemas());
    }

    gravarTexto(schemas + QStringLiteral("/consStatServCTe_v3.00.xsd"), QStringLiteral("<x/>"));
    gravarTexto(schemas + QStringLiteral("/consStatServCTe_v4.10.xsd"), QStringLiteral("<x/>"));
    t.conf()->Arquivos()->SetPathSchemas(schemas);
    t.cte.LerURLServico(LayCTeStatusServico, url, versao);
    EXPECT_EQ(url, QStringLiteral("https://svrs.local/status4"));
    EXPECT_EQ(versao, 3.0);
}

// The shipped table carries the sections and redirections; its addresses
// come with the installation, so a lookup ends at the section that should
// hold one.
TEST(TabelaServicosCTe, BuiltInTableRedirectsByModelAndState)
{
    struct Caso
    {
        TModeloCTe modelo;
        const char *uf;
        TRURoTipoAmbiente ambiente;
        const char *secaoFinal;
    };
    const Caso casos[] = {
        {moCTe, "SP", taProducao, "CTe_SP_P"},        {moCTe, "MG", taHomologacao, "CTe_MG_H"},
        {moCTe, "PE", taProducao, "CTe_SP_P"},        {moCTe, "AP", taHomologacao, "CTe_SP_H"},
        {moCTe, "RS", taProducao, "CTe_SVRS_P"},      {moCTe, "BA", taHomologacao, "CTe_SVRS_H"},
        {moCTeOS, "RR", taProducao, "CTe_SP_P"},      {moGTVe, "AC", taHomologacao, "CTe_SVRS_H"},
        {moCTeSimp, "PR", taProducao, "CTe_PR_P"},
    };
    ComponenteDeTeste t;
    t.conf()->Arquivos()->SetIniServicos(t.pasta.path() + QStringLiteral("/nenhum.ini"));
    for (const Caso &k : casos) {
        t.conf()->GetGeral()->SetModeloDF(k.modelo);
        t.conf()->WebServices()->SetUF(QLatin1StringView(k.uf));
        t.conf()->WebServices()->Ambiente = k.ambiente;
        QString url;
        double versao = 0;
        try {
            t.cte.LerURLServico(LayCTeStatusServico, url, versao);
            ADD_FAILURE() << k.uf << " found an address in the built-in table: " << url.toStdString();
        } catch (const ERURoDFeException &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("URL para o serviço \"CTeStatusServico\" não encontrada "
                                                              "na sessão \"") +
                                               QLatin1StringView(k.secaoFinal) + QLatin1Char('"')))
                << k.uf << ": " << e.message().toStdString();
        }
    }
}

} // namespace
