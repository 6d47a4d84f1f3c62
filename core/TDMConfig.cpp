/*
 * Builds the configuration query on the session database, keyed by the company code in parameter
 * 0, with cached updates written through UsConf's modify, insert and delete statements;
 * AbreConfiguracao reopens it for one company. Modify and delete find the row by its old company
 * code, so an edit of confempparcod moves the stored row.
 */
#include "core/TDMConfig.h"

#include "core/Sessao.h"

TDMConfig::TDMConfig(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMConfig"));
    QConf.SetName(QStringLiteral("QConf"));
    QConf.SetDatabase(vuzov);
    QConf.SQL.SetText(QStringLiteral("select confempparcod,conf_dir_arq_xml,conf_dir_arq_pdf ,conf_cert_num_serie,"
                                     "conf_nfe_uf,conf_arq_logo ,conf_grava_xml_bd,confdirinst from conf"
                                     " where confempparcod = :0"));
    QConf.SetCachedUpdates(true);
    QConf.SetUpdateObject(&UsConf);
    DsConf.SetDataSet(&QConf);
    UsConf.ModifySQL.SetText(QStringLiteral(
        "update conf set confempparcod = :confempparcod, conf_dir_arq_xml = :conf_dir_arq_xml,"
        " conf_dir_arq_pdf = :conf_dir_arq_pdf, conf_cert_num_serie = :conf_cert_num_serie,"
        " conf_nfe_uf = :conf_nfe_uf, conf_arq_logo = :conf_arq_logo, conf_grava_xml_bd = :conf_grava_xml_bd,"
        " confdirinst = :confdirinst where confempparcod = :OLD_confempparcod"));
    UsConf.InsertSQL.SetText(QStringLiteral(
        "insert into conf (confempparcod, conf_dir_arq_xml, conf_dir_arq_pdf, conf_cert_num_serie, conf_nfe_uf,"
        " conf_arq_logo, conf_grava_xml_bd, confdirinst) values (:confempparcod, :conf_dir_arq_xml,"
        " :conf_dir_arq_pdf, :conf_cert_num_serie, :conf_nfe_uf, :conf_arq_logo, :conf_grava_xml_bd, :confdirinst)"));
    UsConf.DeleteSQL.SetText(QStringLiteral("delete from conf where confempparcod = :OLD_confempparcod"));
    // With automatic edit off, typing into a bound control does not put QConf into edit; the
    // caller must start the edit.
    DsConf.AutoEdit = false;
}

TDMConfig::~TDMConfig() = default;

void TDMConfig::AbreConfiguracao(int empresa)
{
    // Closed first so the new parameter takes effect; reopening on the same company reads the row
    // again.
    QConf.Close();
    QConf.Params[0].SetAsInteger(empresa);
    QConf.Open();
}
