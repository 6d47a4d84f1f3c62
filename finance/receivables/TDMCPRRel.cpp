/*
 * Builds the report queries of the global report module. Each query is named, tied to the vuzov
 * connection, given its design statement and bound to its data source, and the global DMCPRRel
 * points at the instance.
 */
#include "finance/receivables/TDMCPRRel.h"

#include "core/Sessao.h"

TDMCPRRel *DMCPRRel = nullptr;

namespace {

void preparaRel(TQuery &q, TDataSource &ds, const char *nome, const QString &sql)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    ds.SetDataSet(&q);
}

} // namespace

TDMCPRRel::TDMCPRRel(QObject *dono) : QObject(dono)
{
    setObjectName(QStringLiteral("DMCPRRel"));
    // Set when the module is built, so the most recently built instance is the one the global
    // reaches.
    DMCPRRel = this;
    // The five-argument interest routine gives one row; its first column is
    // the amount with interest for kind 'M'.
    preparaRel(QueryDocQui, dsDocQui, "QueryDocQui",
               QStringLiteral(
                   "select doc.*, pardes, parfan, tcdes, tctdoc, mundes, munufsigla, docv + coalesce(docjurosb, 0) - "
                   "coalesce(docdescb, 0) as montante, f_atraso(docdbai, docdvenc, docdpag) as atraso, docjurosb as "
                   "juros, case when trim(coalesce(docparc, '')) = '' then doc_notafiscal when doctipo in "
                   "('CRC','CRO') then doc_notafiscal || '-' || docparc else doc_notafiscal || '  ' || docparc end as "
                   "notafiscal, doc_cx_ef, docdonocxcod, docdonousuparcod, docdonodt, (f_calc_juros(docempparcod, "
                   "docdvenc, docv, 'M', cast(docdpag as date))).fcalcjurosvljuros as valorFinal_calculado from doc "
                   "join par on parcod = docdevparcod join tc on tccod = doctccod left join mun on muncod = parmuncod "
                   "where doctipo in ('CRC','CRO') and docsta not in ('BA','RN','EX') and docdvenc between "
                   "current_date - 365 and current_date + 365 and docdevparcod = 0 order by docdvenc"));
    // banco falls back to the collection type's bank, zero-padded to three digits, for a 'BO'
    // document that has no bank of its own. For example, tcban 1 gives "001", and the bank join
    // uses the same choice. dias_atraso counts days past due and is never below 0.
    preparaRel(QueyDocAb, dsDocAb, "QueyDocAb",
               QStringLiteral(
                   "select doc.*, case when tctdoc = 'BO' and coalesce(docbancod, 0) = 0 then lpad(cast(tcban as "
                   "text), 3, '0') else cast(docbancod as text) end as banco, bandes, par.pardes, par.parfan, "
                   "f_calc_juros(docempparcod, docdvenc, docv, 'M') as montante, cast('J' as char(1)) as juros, "
                   "greatest(current_date - docdvenc, 0) as dias_atraso, rca.parfan as rca, conta_descricao, "
                   "cc_descricao, clicred, doccarcod from doc join tc on tccod = doctccod join par on parcod = "
                   "docdevparcod left join ban on bancod = case when tctdoc = 'BO' and coalesce(docbancod, 0) = 0 "
                   "then tcban else docbancod end left join par rca on rca.parcod = docrcaparcod left join conta on "
                   "conta_id = doc_conta_id left join centro_custo on cc_id = doc_cc_id left join cli on cliparcod "
                   "= docdevparcod where doctipo in ('CPF','CPO') and docsta not in ('BA','RN','EX','DD') limit 0"));
    // QRes and QueryHist are only named, connected and bound here; they start with no statement.
    preparaRel(QRes, DsRes, "QRes", QString());
    preparaRel(QueryHist, DSHist, "QueryHist", QString());
}

TDMCPRRel::~TDMCPRRel()
{
    // Clears the global only while it still names this instance, so destroying an older instance
    // leaves a newer one reachable.
    if (DMCPRRel == this)
        DMCPRRel = nullptr;
}
