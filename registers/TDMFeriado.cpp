/*
 * Keeps the holiday list in one cached dataset that the screen narrows to a month and year.
 * QFeriado reads every holiday except those whose fer_dia is '2D', and its changes go to feriados
 * through USFeriado, keyed by fer_id. The filter callback reads m_mes and m_ano, which FiltraMes
 * sets before re-running the filter. Holidays not marked fixed refuse editing and deletion, and a
 * posted row gets its key from seq_feriados only after its checks pass.
 */
#include "registers/TDMFeriado.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

// Points at the most recently constructed module; the destructor clears it only while it still
// points at that instance.
TDMFeriado *DMFeriado = nullptr;

namespace tdmferiado {

void movelRecusado(TDataSet *ds, const char *acao)
{
    // Any fer_fixo other than exactly "S" counts as movable and throws; acao ends the message.
    if (ds->FieldByName(QStringLiteral("fer_fixo"))->AsString() != QLatin1String("S"))
        throw Exception(QStringLiteral("Esse feriado é um feriado móvel e é calculado automaticamente pelo sistema. "
                                       "Não é possível ")
                        + QString::fromUtf8(acao));
}

} // namespace tdmferiado

TDMFeriado::TDMFeriado(QObject *dono) : QObject(dono)
{
    setObjectName(QStringLiteral("DMFeriado"));
    QFeriado.SetName(QStringLiteral("QFeriado"));
    QFeriado.SetDatabase(vuzov);
    // A null fer_ano becomes 0 in fer_ano_inteiro, which the filter reads as a holiday of every
    // year.
    QFeriado.SQL.SetText(QStringLiteral("select *,cast(coalesce(fer_ano,'0') as integer) as fer_ano_inteiro from "
                                        "feriados where fer_dia <> '2D'"));
    // Posts and deletions stay in the dataset until the cached updates are applied through
    // USFeriado.
    QFeriado.SetCachedUpdates(true);
    QFeriado.SetUpdateObject(&USFeriado);
    const struct {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
    } campos[] = {
        {"fer_id", ftInteger, 0, "Código"},       {"fer_desc", ftString, 254, "Descrição"},
        {"fer_fixo", ftFixedChar, 1, "Fixo"},     {"fer_dia", ftString, 2, "Dia"},
        {"fer_mes", ftString, 2, "Mês"},          {"fer_ano", ftString, 4, "Ano"},
        {"fer_ano_inteiro", ftInteger, 0, "Ano"},
    };
    for (const auto &c : campos)
        kv::CampoCadastro(QFeriado, QString::fromLatin1(c.nome), c.tipo, c.tamanho, QString::fromUtf8(c.rotulo), false);
    // Only the six stored columns are written; fer_ano_inteiro comes from the select alone.
    kv::DefineAtualizacao(USFeriado, QStringLiteral("feriados"),
                          {QStringLiteral("fer_id"), QStringLiteral("fer_desc"), QStringLiteral("fer_fixo"),
                           QStringLiteral("fer_dia"), QStringLiteral("fer_mes"), QStringLiteral("fer_ano")},
                          {QStringLiteral("fer_id")});
    DsFeriado.SetDataSet(&QFeriado);
    // With AutoEdit off, typing into a bound control does not start an edit, so each change needs
    // an explicit edit that BeforeEdit can refuse.
    DsFeriado.AutoEdit = false;

    QFeriado.OnNewRecord = [this](TDataSet *d) { QFeriadoNewRecord(d); };
    QFeriado.BeforeEdit = [this](TDataSet *d) { QFeriadoBeforeEdit(d); };
    QFeriado.BeforeDelete = [this](TDataSet *d) { QFeriadoBeforeDelete(d); };
    QFeriado.BeforePost = [this](TDataSet *d) { QFeriadoBeforePost(d); };
    QFeriado.OnFilterRecord = [this](TDataSet *d, bool &aceito) {
        const int ano = d->FieldByName(QStringLiteral("fer_ano_inteiro"))->AsInteger();
        // The month compares as text with the unpadded number: m_mes 3 accepts fer_mes "3"; a year
        // Y accepts rows whose year is 0 or Y.
        aceito = d->FieldByName(QStringLiteral("fer_mes"))->AsString() == QString::number(m_mes)
                 && (ano == 0 || ano == m_ano);
    };
    DMFeriado = this;
}

TDMFeriado::~TDMFeriado()
{
    if (DMFeriado == this)
        DMFeriado = nullptr;
}

void TDMFeriado::FiltraMes(int mes, int ano)
{
    m_mes = mes;
    m_ano = ano;
    // With filtering already on, only the new values need re-applying; otherwise switching it on
    // runs the callback.
    if (QFeriado.Filtered())
        QFeriado.ApplyFilter();
    else
        QFeriado.SetFiltered(true);
}

void TDMFeriado::QFeriadoNewRecord(TDataSet *DataSet)
{
    // New holidays start fixed, so the movable-holiday guard does not block their later change.
    DataSet->FieldByName(QStringLiteral("fer_fixo"))->SetAsString(QStringLiteral("S"));
}

void TDMFeriado::QFeriadoBeforeEdit(TDataSet *DataSet)
{
    tdmferiado::movelRecusado(DataSet, "alterá-lo");
}

void TDMFeriado::QFeriadoBeforeDelete(TDataSet *DataSet)
{
    tdmferiado::movelRecusado(DataSet, "exclui-lo");
}

void TDMFeriado::QFeriadoBeforePost(TDataSet *DataSet)
{
    ValidarCampo::NaoNulo(DataSet->FieldByName(QStringLiteral("fer_mes")), QStringLiteral("Informe o mês"));
    ValidarCampo::NaoNulo(DataSet->FieldByName(QStringLiteral("fer_dia")), QStringLiteral("Informe o dia"));
    ValidarCampo::NaoNulo(DataSet->FieldByName(QStringLiteral("fer_desc")),
                          QStringLiteral("Informe uma descrição para o feriado"));
    // The three targeted checks run first, so their own messages come before the general
    // required-field check; the key is drawn last, so a rejected post draws no sequence number.
    VerificarCamposObrigatorios(&DsFeriado);
    kv::ChaveDaSequencia(DataSet, QStringLiteral("fer_id"), QStringLiteral("select nextval ('seq_feriados')"));
}
