// The CT-e data modules (defaults of a new CT-e, its key drawn only after
// the required fields, the due-date rule, the numbering and authorisation
// questions, separate caches), the component's settings from the
// configuration row, and the service's reporting path.

#include "ApoioCTeApp.h"

#include "dfe/cte/app/TServicoCTe.h"

#include "core/ValidarCampo.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/cte/TConfiguracoesCTe.h"

using namespace cteappteste;

namespace {

const QDateTime Agora(QDate(2026, 3, 5), QTime(9, 15, 30));

class ModulosCTe : public CTeAppTest
{
};

TField *campo(TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// The defaults are checked right after Append, before any field is set, so they come from the
// module itself; the emission date and departure time match the date and time parts of Agora,
// which Relogio supplies.
TEST_F(ModulosCTe, ANewCTeTakesItsDefaultsAndItsKeyOnlyOnceTheRequiredFieldsAreFilled)
{
    TDMCTe dm;
    dm.Relogio = [] { return Agora; };
    dm.Abrir(0);
    dm.QCTe.Append();
    EXPECT_EQ(campo(dm.QCTe, "ctesta")->AsString(), "AA");
    EXPECT_EQ(campo(dm.QCTe, "ctemodelo")->AsString(), "57");
    EXPECT_EQ(campo(dm.QCTe, "ctevl")->AsString(), "0");
    EXPECT_EQ(campo(dm.QCTe, "ctedtemi")->AsDate(), Agora.date());
    EXPECT_EQ(campo(dm.QCTe, "ctehrsai")->AsTime(), Agora.time());

    // The sequence's last_value and is_called are captured before the refused Post and compared
    // after it, which shows that a Post failing validation draws no ctecod from cte_ctecod_seq.
    const QString antes = tdb.scalar("select last_value || is_called::text from cte_ctecod_seq");
    // Only the company is filled, so "Operação" is the first required field that validation
    // reports.
    campo(dm.QCTe, "cteempparcod")->SetAsInteger(10);
    try {
        dm.QCTe.Post();
        ADD_FAILURE() << "posted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "É obrigatório o preenchimento do campo \"Operação\"");
    }
    EXPECT_EQ(tdb.scalar("select last_value || is_called::text from cte_ctecod_seq"), antes);

    // Every remaining required field gets the value 5; after this the Post passes.
    for (const char *c : {"cteopnfcod", "ctecstcod", "ctecfopcod", "ctedestparcod", "cterespseguro"})
        campo(dm.QCTe, c)->SetAsInteger(5);
    // The module uses cached updates: Post only changes the cache, ApplyUpdates writes the row and
    // CommitUpdates clears the pending changes, so the row exists in cte only after the second
    // call.
    dm.QCTe.Post();
    dm.QCTe.ApplyUpdates();
    dm.QCTe.CommitUpdates();
    const int codigo = campo(dm.QCTe, "ctecod")->AsInteger();
    EXPECT_GT(codigo, 0);
    // The stored row keeps number 0, series '0' and status AA, and records user 101 and the
    // registration time, which comes from the same Relogio as the defaults.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select concat_ws('|', ctenum, cteserie, ctesta, ctecadusuparcod, "
                                        "ctecadhorario) from cte where ctecod = %1")
                             .arg(codigo)),
              "0|0|AA|101|2026-03-05 09:15:30");
}

TEST_F(ModulosCTe, AnInstalmentDueOnTheEmissionDateIsAcceptedADayEarlierRefused)
{
    TDMCTe dm;
    // CT-e 1 from the fixture is emitted on 2026-03-05 and has two instalments; tcdes is the
    // charging type's description, carried on each instalment row.
    dm.Abrir(1);
    TQuery &p = dm.QCTePlpg;
    ASSERT_EQ(p.RecordCount(), 2);
    EXPECT_EQ(campo(p, "tcdes")->AsString(), "BOLETO");
    p.First();
    p.Edit();
    campo(p, "cteplpgdtvenc")->SetAsDate(QDate(2026, 3, 5));
    // A due date equal to the emission date is accepted, although the message says it must be
    // later; only a strictly earlier date is refused.
    EXPECT_NO_THROW(p.Post());
    p.Edit();
    campo(p, "cteplpgdtvenc")->SetAsDate(QDate(2026, 3, 4));
    try {
        p.Post();
        ADD_FAILURE() << "posted";
    } catch (const TExcecaoDataSet &e) {
        EXPECT_EQ(e.Message(), "A data de Vencimento deve ser maior que a data de emissão");
        // The exception names the field that broke the rule, not just the message.
        EXPECT_EQ(e.Campo(), campo(p, "cteplpgdtvenc"));
    }
}

TEST_F(ModulosCTe, NumberingAndAuthorisationAreReadFromEachModulesOwnCache)
{
    TDMCTe tela;
    TDMCTe servico;
    // Before Abrir, neither question has a cached row, and both answer false.
    EXPECT_FALSE(tela.TemNumeracao());
    EXPECT_FALSE(tela.EnviadoReceita());
    tela.Abrir(1);
    servico.Abrir(1);
    // The fixture's CT-e 1 has number 0, so opening it does not make TemNumeracao true.
    EXPECT_FALSE(tela.TemNumeracao());

    // The cached updates never write the protocol, the number or the
    // status back: those change only through the service's statements.
    servico.QCTeXML.Edit();
    campo(servico.QCTeXML, "ctexml_infprot_nprot")->SetAsString(QStringLiteral("999"));
    servico.QCTeXML.Post();
    servico.QCTeXML.ApplyUpdates();
    servico.QCTeXML.CommitUpdates();
    servico.QCTe.Edit();
    campo(servico.QCTe, "ctenum")->SetAsInteger(99);
    campo(servico.QCTe, "ctesta")->SetAsString(QStringLiteral("EX"));
    servico.QCTe.Post();
    servico.QCTe.ApplyUpdates();
    servico.QCTe.CommitUpdates();
    // coalesce turns a null protocol into "-"; the expected "0|AA|-" shows that none of the three
    // cached edits reached the database.
    EXPECT_EQ(tdb.scalar("select concat_ws('|', ctenum, ctesta, coalesce(ctexml_infprot_nprot, '-')) from cte join "
                         "ctexml on ctexmlctecod = ctecod where ctecod = 1"),
              "0|AA|-");

    // The protocol is stored with spaces around it, and EnviadoReceita still counts it as sent;
    // number 7 is what makes TemNumeracao true.
    tdb.exec("update ctexml set ctexml_infprot_nprot = ' 135260000000001 ' where ctexmlctecod = 1;"
             "update cte set ctenum = 7 where ctecod = 1");
    servico.Abrir(1);
    EXPECT_TRUE(servico.EnviadoReceita());
    // Each module answers from the rows it cached at its last Abrir, so tela keeps the old answer
    // until it is reopened.
    EXPECT_FALSE(tela.EnviadoReceita()) << "seen only after reopening";
    tela.Abrir(1);
    EXPECT_TRUE(tela.EnviadoReceita());
    EXPECT_TRUE(tela.TemNumeracao());
}

TEST_F(ModulosCTe, TheConfigurationRowReachesTheComponent)
{
    // The certificate serial is stored in lower case with spaces, and environment 1 is stored as a
    // number, so the conversions below can be seen.
    tdb.exec("insert into confcte (confcteempparcod, confcte_dir_arq_xml, confcte_cert_num_serie, confcte_nfe_uf, "
             "confcte_ambiente) values (10, '/srv/cte', '0a 1b 2c', 'RJ', 1)");
    QStringList linhas;
    TServicoCTe servico;
    servico.aoInformar = [&](const QString &t, int k) { linhas << QStringLiteral("%1:%2").arg(k).arg(t); };
    // The folder is given without a trailing slash; PathSchemas returns it with one.
    servico.PastaSchemas = QStringLiteral("/opt/schemas");
    servico.Configurar();
    EXPECT_TRUE(linhas.isEmpty()) << linhas.join(u'\n').toStdString();
    cte::TConfiguracoesCTe *conf = servico.DMRURoCTe().RURoCTe1.GetConfiguracoes();
    EXPECT_EQ(conf->GetArquivos()->PathCTe, "/srv/cte");
    EXPECT_TRUE(conf->GetArquivos()->SepararPorMes());
    EXPECT_TRUE(conf->GetArquivos()->Salvar);
    EXPECT_EQ(conf->GetArquivos()->PathSchemas(), "/opt/schemas/");
    EXPECT_EQ(conf->Certificados()->NumeroSerie(), "0A1B2C");
    EXPECT_EQ(conf->WebServices()->UF(), "RJ");
    EXPECT_EQ(conf->WebServices()->Ambiente, taProducao);
    // The fixed settings of the data module.
    EXPECT_EQ(conf->Geral()->SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(conf->WebServices()->QuebradeLinha, "|");

    // The cases run in order on the same service and row: the first sets environment 3, and the
    // second deletes the row. Because a handler is set, each failure comes back as a single kind-1
    // line rather than an exception.
    const struct {
        const char *caso;
        const char *sql;
        QString linha;
    } casos[] = {
        {"unknown environment", "update confcte set confcte_ambiente = 3",
         QStringLiteral("1:Não foi possível obter o tipo de ambiente com o valor: 3\r\nValores Aceitos: \r\n"
                        "1 - Produção \r\n2 - Homologação ")},
        {"no row", "delete from confcte",
         QStringLiteral("1:Não foi encontrada nenhuma configuração de CT-e válida\r\n"
                        "Acesse \"Configuração\" e preencha os dados corretamente.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        linhas.clear();
        tdb.exec(c.sql);
        servico.Configurar();
        EXPECT_EQ(linhas, QStringList{c.linha});
    }
}

TEST_F(ModulosCTe, WithoutHandlerOnlyAnErrorRaises)
{
    TServicoCTe servico;
    // With no aoInformar handler, kinds 0 and 3 are dropped, and only kind 1 is raised as an
    // Exception that carries the text.
    EXPECT_NO_THROW(servico.Informar(QStringLiteral("info"), 0));
    EXPECT_NO_THROW(servico.Informar(QStringLiteral("ok"), 3));
    try {
        servico.Informar(QStringLiteral("erro"), 1);
        ADD_FAILURE() << "silent";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "erro");
    }
    // An operation's own failure reaches the caller the same way.
    EXPECT_THROW(servico.GerarXML(), Exception);
}

TEST_F(ModulosCTe, ACTeWithoutDataStillEndsTheGenerationAndStopsTheTransmission)
{
    // With no instalments and no linked invoices, CT-e 1 has no data row to fill from.
    tdb.exec("delete from cteplpg; update nf set nfctecod = 0");
    QStringList linhas;
    TServicoCTe servico;
    servico.aoInformar = [&](const QString &t, int k) { linhas << QStringLiteral("%1:%2").arg(k).arg(t); };
    servico.AdicionarCTe(1);
    servico.Enviar();
    // The fill failure is reported first; generation still reports its steps and ends with kind 3
    // "Arquivo Gerado". The transmission then stops because no conhecimento was added.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("1:Problema ao Gerar CT-e:1\r\n"
                                                  "Não foi possível encontrar dados para o CT-e Código: 1"),
                                   "0:Gerando...", "0:Assinando...", "0:Validando...", "3:Arquivo Gerado",
                                   QStringLiteral("1:Não foi encontrado nenhum conhecimento")}));
    // The CT-e is numbered even though its fill failed, so numbering does not depend on the data
    // row.
    EXPECT_EQ(numeracao(), "101|1|FT");

    linhas.clear();
    // Once the list is empty, GerarXML returns false and reports a single line.
    servico.LimparCTes();
    EXPECT_FALSE(servico.GerarXML());
    EXPECT_EQ(linhas, QStringList{QStringLiteral("1:Não foram informados CTe's para envio")});
}

} // namespace
