// The company's configuration as the issue service hands it to the
// component: the serial number stored as typed reaches it without blanks and
// in upper case, and a stored 2 is the homologation environment.

#include "ApoioCTeApp.h"

#include "dfe/cte/app/TServicoCTe.h"

#include "dfe/core/TConfiguracoes.h"
#include "dfe/cte/TConfiguracoesCTe.h"

using namespace cteappteste;

namespace {

class ConfigurarCTe : public CTeAppTest
{
};

TEST_F(ConfigurarCTe, TheSerialNumberReachesTheComponentWithoutBlanksInUpperCase)
{
    tdb.exec("insert into confcte (confcteempparcod, confcte_dir_arq_xml, confcte_cert_num_serie, confcte_nfe_uf, "
             "confcte_ambiente) values (10, '/srv/cte', 'ff 0a 1b', 'SP', 2)");
    TServicoCTe servico;
    QStringList linhas;
    servico.aoInformar = [&](const QString &t, int k) { linhas << QString::number(k) + ':' + t; };
    servico.Configurar();
    EXPECT_EQ(linhas, QStringList());
    cte::TConfiguracoesCTe *conf = servico.DMRURoCTe().RURoCTe1.GetConfiguracoes();
    EXPECT_EQ(conf->Certificados()->NumeroSerie(), "FF0A1B");
    EXPECT_EQ(conf->WebServices()->Ambiente, taHomologacao);
    EXPECT_EQ(tdb.scalar("select confcte_cert_num_serie from confcte"), "ff 0a 1b") << "stored as typed";
}

} // namespace
