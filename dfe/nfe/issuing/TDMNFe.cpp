/*
 * Builds the counter NF-e data module: the constructor names the two components, routes the NF-e
 * component's log lines to the observer, and prepares the company's conf query with cached updates
 * and its write statements before configuring anything. Configuration reads the conf row, a second
 * conf column, the program INI file and the company's DANFE data. It keeps the INI values it read
 * in members so the sending code can use the copies and the environment later. The observer is set
 * only after creation, so problems found here go to the message box.
 */
#include "dfe/nfe/issuing/TDMNFe.h"

#include "dfe/nfe/issuing/ComponentesNFe.h"
#include "dfe/nfe/issuing/IObserverNFE.h"
#include "dfe/nfe/issuing/TDMNFeMontagem.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"

#include "platform/util/ArquivoIni.h"
#include "dfe/core/TConfiguracoes.h"
#include "platform/db/TField.h"

#include <QVariantList>

namespace {

QString texto(const TQuery &q, const char *coluna)
{
    // The value comes from the query's current row, so QConf must already be open.
    return q.FieldByName(QString::fromLatin1(coluna))->AsString();
}

void aviso(const char *mensagem)
{
    Mensagem(QString::fromUtf8(mensagem), 4);
}

} // namespace

TDMNFe::TDMNFe(QObject *AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("DMNFe"));
    RURoNFe1.SetName(QStringLiteral("RURoNFe1"));
    RURoNFeDANFeRL1.SetName(QStringLiteral("RURoNFeDANFeRL1"));
    kv::nfe::AjustaComponentes(RURoNFe1, RURoNFeDANFeRL1);
    // Bound so that the receipt screen's log shows the component's own lines
    // too; the line is never marked as handled, so an error the component
    // reports still raises.
    RURoNFe1.OnGerarLog = [this](const QString &linha, bool &tratado) { RURoNFe1GerarLog(linha, tratado); };

    QConf.SetName(QStringLiteral("QConf"));
    QConf.SetDatabase(vuzov);
    QConf.SQL.SetText(QStringLiteral("select * from conf where confempparcod =:0"));
    // With cached updates, edits to the conf row stay in the query until they are applied, and
    // UsConf's statements then write them.
    QConf.SetCachedUpdates(true);
    QConf.SetUpdateObject(&UsConf);
    dsConf.SetDataSet(&QConf);

    // OLD_confempparcod is the company code the row was read with, so the update and the delete
    // reach the original row even when confempparcod itself was edited.
    UsConf.ModifySQL.SetText(QStringLiteral(
        R"(update conf set confempparcod = :confempparcod, conf_email_smtp = :conf_email_smtp,
 conf_email_porta_smtp = :conf_email_porta_smtp, conf_email_usuario = :conf_email_usuario,
 conf_email_nome = :conf_email_nome, conf_email_email = :conf_email_email, conf_email_senha = :conf_email_senha,
 conf_email_usa_aut = :conf_email_usa_aut, conf_email_usa_ssl = :conf_email_usa_ssl,
 conf_email_titulo = :conf_email_titulo, conf_cert_num_serie = :conf_cert_num_serie, conf_arq_logo = :conf_arq_logo,
 conf_dir_arq_xml = :conf_dir_arq_xml, conf_dir_arq_pdf = :conf_dir_arq_pdf,
 conf_nfe_consulta_auto = :conf_nfe_consulta_auto, conf_nfe_intervalo = :conf_nfe_intervalo,
 conf_danfe_lay = :conf_danfe_lay, conf_nfe_uf = :conf_nfe_uf, conf_nfe_ordem_default = :conf_nfe_ordem_default,
 conf_nfe_cof_ref_prod = :conf_nfe_cof_ref_prod, conf_grava_xml_bd = :conf_grava_xml_bd
 where confempparcod = :OLD_confempparcod)"));
    UsConf.InsertSQL.SetText(QStringLiteral(
        R"(insert into conf (confempparcod, conf_email_smtp, conf_email_porta_smtp, conf_email_usuario, conf_email_nome,
 conf_email_email, conf_email_senha, conf_email_usa_aut, conf_email_usa_ssl, conf_email_titulo, conf_cert_num_serie,
 conf_arq_logo, conf_dir_arq_xml, conf_dir_arq_pdf, conf_nfe_consulta_auto, conf_nfe_intervalo, conf_danfe_lay,
 conf_nfe_uf, conf_nfe_ordem_default, conf_nfe_cof_ref_prod, conf_grava_xml_bd)
 values (:confempparcod, :conf_email_smtp, :conf_email_porta_smtp, :conf_email_usuario, :conf_email_nome,
 :conf_email_email, :conf_email_senha, :conf_email_usa_aut, :conf_email_usa_ssl, :conf_email_titulo,
 :conf_cert_num_serie, :conf_arq_logo, :conf_dir_arq_xml, :conf_dir_arq_pdf, :conf_nfe_consulta_auto,
 :conf_nfe_intervalo, :conf_danfe_lay, :conf_nfe_uf, :conf_nfe_ordem_default, :conf_nfe_cof_ref_prod,
 :conf_grava_xml_bd))"));
    UsConf.DeleteSQL.SetText(QStringLiteral("delete from conf where confempparcod = :OLD_confempparcod"));

    // Runs last, once the query and its statements exist, because configuring opens QConf.
    DataModuleCreate();
}

TDMNFe::~TDMNFe() = default;

void TDMNFe::DataModuleCreate()
{
    ConfiguraComponente();
}

void TDMNFe::ConfiguraComponente()
{
    using namespace kv::nfe;
    TConfiguracoes *conf = RURoNFe1.Configuracoes();

    QConf.Close();
    // The only parameter is the session's company, which selects its conf row.
    QConf.Params[0].SetAsInteger(CodigoEmpresa);
    QConf.Open();

    // An abbreviation that is no state is ignored by the configuration.
    conf->WebServices()->SetUF(texto(QConf, "conf_nfe_uf"));

    // The e-mail text is read by a separate statement, not from QConf's row, and is kept as read
    // for TextoEmail.
    m_textoEmail = RetornaValor(QStringLiteral("select conf_email_text from conf where confempparcod =:0"),
                                CodigoEmpresa)
                       .toString();

    kv::ArquivoIni ini(ArquivoIniPrograma());
    // The file is loaded once and then read for both the DANFE section and the WebService section
    // below.
    ini.Carregar();
    m_orientacao = InteiroIni(ini, QStringLiteral("DANFE"), QStringLiteral("Orientacao"));
    m_formaEmissao = InteiroIni(ini, QStringLiteral("DANFE"), QStringLiteral("FormaEmissao"));
    m_numCopias = ini.ReadString(QStringLiteral("DANFE"), QStringLiteral("num_copias"), QString());

    DadosEmpresaDANFE(RURoNFeDANFeRL1, texto(QConf, "conf_dir_arq_pdf"), texto(QConf, "conf_arq_logo"));

    // The same ok is used by the three conversions below; each test reads it right after the
    // conversion that fills it.
    bool ok = false;
    RURoNFeDANFeRL1.SetTipoDANFE(TipoImpressaoIni(m_orientacao, ok));
    if (!ok)
        aviso(MsgTipoImpressaoDesconhecido);

    conf->Arquivos()->SetPathSalvar(texto(QConf, "conf_dir_arq_xml"));
    conf->Certificados()->SetNumeroSerie(texto(QConf, "conf_cert_num_serie"));

    conf->Geral()->FormaEmissao = FormaEmissaoIni(m_formaEmissao, ok);
    if (!ok)
        aviso(MsgFormaEmissaoDesconhecida);
    conf->Geral()->Salvar = true;

    m_ambiente = InteiroIni(ini, QStringLiteral("WebService"), QStringLiteral("Ambiente"));
    conf->WebServices()->Ambiente = AmbienteIni(m_ambiente, ok);
    if (!ok)
        aviso(MsgAmbienteDesconhecido);
}

void TDMNFe::DefineObservador(IObserverNFE *Observador)
{
    RURoNFe1.Relogio().esperar(200);
    m_observador = Observador;
    RURoNFe1.Relogio().esperar(200);
}

int TDMNFe::CopiasDANFE() const
{
    bool ok = false;
    const int copias = m_numCopias.toInt(&ok);
    // "2" gives 2, an empty text or "dois" gives 1, and "0" gives 0, in which case ImprimeNota
    // prints nothing.
    return ok ? copias : 1;
}

void TDMNFe::RURoNFe1GerarLog(const QString &ALogLine, bool &)
{
    // Before DefineObservador the line is dropped.
    if (m_observador)
        m_observador->Log(ALogLine);
}
