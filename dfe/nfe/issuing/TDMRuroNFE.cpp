/*
 * Sets up the NF-e component and its DANFE report. The constructor names both, adjusts them
 * together and turns digest validation off. ConfiguraComponente then fills the certificate, paths,
 * UF and logo from the company's configuration row, and the emission form, environment and print
 * type from the INI file, raising at the first unknown code.
 */
#include "dfe/nfe/issuing/TDMRuroNFE.h"

#include "dfe/nfe/issuing/ComponentesNFe.h"

#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/TDMConfig.h"

#include "platform/util/ArquivoIni.h"
#include "dfe/core/TConfiguracoes.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

namespace {

// Reads one column of the configuration row as text, so it only has meaning after AbreConfiguracao
// has opened that row.
QString texto(TDMConfig &config, const char *coluna)
{
    return config.QConf.FieldByName(QString::fromLatin1(coluna))->AsString();
}

[[noreturn]] void falha(const char *mensagem)
{
    throw Exception(QString::fromUtf8(mensagem));
}

} // namespace

TDMRuroNFE::TDMRuroNFE(TDMConfig *Configuracao)
    : PastaSchemas(kv::PastaPrograma() + QStringLiteral("Schemas"))
    , m_configuracao(Configuracao)
{
    setObjectName(QStringLiteral("DMRuroNFE"));
    RURoNFe1.SetName(QStringLiteral("RURoNFe1"));
    RURoNFeDANFeRL1.SetName(QStringLiteral("RURoNFeDANFeRL1"));
    kv::nfe::AjustaComponentes(RURoNFe1, RURoNFeDANFeRL1);
    RURoNFe1.Configuracoes()->Geral()->ValidarDigest = false;
}

TDMRuroNFE::~TDMRuroNFE() = default;

void TDMRuroNFE::ConfiguraComponente()
{
    using namespace kv::nfe;
    TConfiguracoes *conf = RURoNFe1.Configuracoes();
    TDMConfig &config = *m_configuracao;

    // Read whole into memory: nothing stays open when a step raises.
    kv::ArquivoIni ini(ArquivoIniPrograma());
    ini.Carregar();
    // Opens the row for the session's company; every texto call below depends on it being open.
    config.AbreConfiguracao(CodigoEmpresa);
    conf->Certificados()->SetNumeroSerie(texto(config, "conf_cert_num_serie"));

    // One flag serves each INI code conversion and is checked right after it, so a bad code stops
    // the later steps.
    bool ok = false;
    conf->Geral()->FormaEmissao = FormaEmissaoIni(InteiroIni(ini, QStringLiteral("DANFE"),
                                                             QStringLiteral("FormaEmissao")),
                                                  ok);
    if (!ok)
        falha(MsgFormaEmissaoDesconhecida);

    conf->Geral()->Salvar = true;
    conf->Arquivos()->SetPathSalvar(texto(config, "conf_dir_arq_xml"));
    conf->Arquivos()->SetPathSchemas(PastaSchemas);
    conf->WebServices()->SetUF(texto(config, "conf_nfe_uf"));

    conf->WebServices()->Ambiente =
        AmbienteIni(InteiroIni(ini, QStringLiteral("WebService"), QStringLiteral("Ambiente")), ok);
    if (!ok)
        falha(MsgAmbienteDesconhecido);

    DadosEmpresaDANFE(RURoNFeDANFeRL1, texto(config, "conf_dir_arq_pdf"), texto(config, "conf_arq_logo"));

    // Runs last, so an unknown orientation raises only after every other setting is already
    // applied.
    RURoNFeDANFeRL1.SetTipoDANFE(
        TipoImpressaoIni(InteiroIni(ini, QStringLiteral("DANFE"), QStringLiteral("Orientacao")), ok));
    if (!ok)
        falha(MsgTipoImpressaoDesconhecido);
}
