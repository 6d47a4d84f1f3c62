/*
 * Looks up the CFOP an invoice item takes on its return with a single query, and builds the text
 * the user sees when no such CFOP is found. CfopDevolucao finds the item by invoice, company,
 * product and packaging, and finds the operation by its code. MensagemCfopDevolucao lists the
 * registrations that the query's branches read.
 */
#include "invoicing/returns/CfopDevolucao.h"

#include "core/SqlHelpers.h"

#include <QVariantList>

namespace kv {

// The case uses the operation's CFOPs only when opnfcfop is 'S'. With no matching operation row,
// the left join leaves opnfcfop null, so the item CFOP's cfop_devolucao is taken. A null result
// becomes 0 through toInt.
int CfopDevolucao(int operacao, int nota, int empresa, int produto, int embalagem)
{
    return RetornaValor(
               QStringLiteral(
                   R"(select cast(case when opnfcfop='S' and coalesce(c.parcontricms,'S')<>'S' then opnfcfopcodincontricms
 when opnfcfop='S' and coalesce(c.parcontricms,'S')='S' and me.munufsigla=mc.munufsigla then opnfcfopcode
 when opnfcfop='S' and coalesce(c.parcontricms,'S')='S' and me.munufsigla<>mc.munufsigla then opnfcfopcodi
 else cfop_devolucao end as integer) as cfopdevol
 from nfi join nf on nfinfcod = nfcod
 join par e on nfempparcod = e.parcod left join mun me on me.muncod = e.parmuncod
 join par c on nfparcod = c.parcod left join mun mc on mc.muncod = c.parmuncod
 left join cfop on nficfopcod = cfopcod
 left join opnf on opnfcod = :0
 where nfinfcod=:1 and nfinfempparcod=:2 and nfiprocod=:3 and nfiuvecod=:4)"),
               QVariantList{operacao, nota, empresa, produto, embalagem})
        .toInt();
}

// Each numbered point names the registration read by one branch of CfopDevolucao's case. Lines are
// joined with CR LF, and a blank line separates the points.
QString MensagemCfopDevolucao()
{
    const QString q = QStringLiteral("\r\n");
    return QStringLiteral("CFOP de devolução não configurado. Verificar:") + q + q
           + QStringLiteral("1- Se usa CFOP da Operação, Cliente é Contribuinte e Devolução Estadual, então verificar "
                            "se CFOP Estadual foi informado.")
           + q + q
           + QStringLiteral("2- Se usa CFOP da Operação, Cliente é Contribuinte e Devolução Interestadual, então "
                            "verificar se CFOP Interestadual foi informado.")
           + q + q
           + QStringLiteral("3- Se usa CFOP da Operação, Cliente Não Contribuinte então verificar se CFOP Não "
                            "Contribuinte foi informado.")
           + q + q
           + QStringLiteral("4- Se Não usa CFOP da Operação então verificar se CFOP de Devolução foi informado no "
                            "cadastro de CFOP.")
           + q;
}

} // namespace kv
