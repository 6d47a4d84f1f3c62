/*
 * Reads, with single SQL statements, whether a driver's older loadings still hold unsettled
 * outgoing invoices and whether his automatic block flag is 'S', and sets that flag. Each object
 * carries only the driver code, and every method goes to the database on each call, so nothing is
 * kept between calls.
 */
#include "logistics/loading/ModeloMotorista.h"

#include "core/SqlHelpers.h"

ModeloMotorista::ModeloMotorista(int motorista) : m_motorista(motorista) {}

bool ModeloMotorista::PossuiPendenciaEfetivacao(int dias) const
{
    // No query runs for zero days or fewer. Otherwise the inner query gives each
    // loading-and-receivable group a 1 when it is unsettled: invoice value above settled invoice
    // value without a receivable, or instalment value above the value in 'E' with one. The outer
    // query keeps loadings whose marks sum above 0, and the loading code read, taken as an integer
    // above 0, makes the result true.
    if (dias <= 0)
        return false;
    // The titles of an invoice are joined through its code and company.
    return RetornaValor(
               QStringLiteral(
                   "select carcod from ( select carcod, case when cprcod is null then case when "
                   "sum(nfvl)>sum(case when nfefetusuparcod is null then 0 else nfvl end) then 1 else 0 end else "
                   "case when sum(cprpgv)>sum(case when cprpgsta='E' then cprpgv else 0 end) then 1 else 0 end end "
                   "as tiposituacao from nf join opnf on nfopnfcod = opnfcod and opnfnat = 'S' join car on "
                   "nfcarcod=carcod and cast(cast(now() as date) - cast(carcadhorario as date) as integer) > :0 "
                   "left join cpr on nfcod = cprnfcod and nfempparcod = cprempparcod left join cprpg on cprcod = "
                   "cprpgcprcod and cprempparcod = cprpgcprempparcod left join par on parcod = carmotparcod where "
                   "nfsta <> 'EX' and carsta <> 'EX' and carmotparcod = :1 group by carcod,cprcod ) as t group by "
                   "carcod having SUM(tiposituacao) > 0"),
               QVariantList{dias, m_motorista})
               .toInt()
           > 0;
}

// Only the exact text 'S' counts as blocked; any other text, lowercase or padded included, reads
// as not blocked.
bool ModeloMotorista::BloqueioAutomatico() const
{
    return RetornaValor(QStringLiteral("select motbloqauto from mot where motparcod =:0"), m_motorista).toString()
           == QLatin1String("S");
}

// Sets the flag to 'S' on the driver's mot row; no method of this class turns it back off.
void ModeloMotorista::BloquearAutomaticamente() const
{
    ExecutaSQL(QStringLiteral("update mot set motbloqauto = 'S' where motparcod =:0"), m_motorista);
}
