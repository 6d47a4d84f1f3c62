/*
 * Builds the parts of the electronic service invoice that need no form: the PIS/COFINS group name
 * for a CST, the complementary text cut from the observation, the test of whether a carrier's tax
 * number counts, and the SQL text that gives one row per item of a service invoice. The first
 * three are plain string functions with no shared state. SelecaoNotaServico only formats the query
 * and returns it; running it and reading its named columns is left to the caller, which can use
 * the group name to choose which PIS/COFINS columns of a row to keep.
 */
#include "invoicing/services/NFeServico.h"

#include "core/RotinasTexto.h"

#include <QStringList>

QString GrupoPISCOFINSServico(const QString &cst)
{
    // Both lists are built once, on the first call, and shared by every later call. The match is
    // an exact string comparison with no trimming, so "50" gives "Aliq" while "5" or " 50" falls
    // through to the empty result. "03" is in neither list, so the order of the three tests does
    // not change any outcome.
    static const QStringList aliquota{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("50"),
                                      QStringLiteral("73"), QStringLiteral("98"), QStringLiteral("99")};
    static const QStringList naoTributado{QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"),
                                          QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09")};
    if (aliquota.contains(cst))
        return QStringLiteral("Aliq");
    if (cst == QLatin1String("03"))
        return QStringLiteral("Qtde");
    if (naoTributado.contains(cst))
        return QStringLiteral("NT");
    return QString();
}

QString InformacaoComplementarServico(const QString &observacao)
{
    // "." and "0" count as no observation, like an empty one, and give a null string rather than a
    // filler.
    if (observacao.isEmpty() || observacao == QLatin1String(".") || observacao == QLatin1String("0"))
        return QString();
    // Only the first nine wrapped lines are kept and the rest are dropped. Each line is trimmed
    // and appended with nothing between, so any blank at the edge of a wrapped line is lost in the
    // joined text.
    const QStringList linhas = QuebraTexto(observacao, 55, true, true);
    QString texto;
    for (qsizetype i = 0; i < linhas.size() && i < 9; ++i)
        texto += linhas[i].trimmed();
    return texto;
}

bool TransportadoraInformada(const QString &cnpjcpf)
{
    // Blanks are trimmed first, so padding cannot make a short value count. "0", the query's
    // fallback for no carrier, gives false. An 11-character number such as "12345678901" gives
    // true, and anything of 10 characters or fewer gives false.
    return cnpjcpf.trimmed().size() > 10;
}

// Both numbers enter the text through arg() as decimal digits, so `servico` is a single code even
// though the query uses an `in (...)` list.
QString SelecaoNotaServico(int servico, int empresa)
{
    // The inner join on servi gives one row per item, and a service invoice with no items, or with
    // no emitter or customer par row, gives none. indPag is 2 for operation types other than VE,
    // VV and VI, then 1 when the plan's average term is above zero, else 0. nullif makes vUnCom
    // null instead of dividing by a zero quantity. When a cli row exists, the recipient's
    // municipality and IE come from its delivery fields rather than from par. Missing carrier data
    // falls back to '0', '' or '.'.
    return QStringLiteral(
               "select servcod as \"cNF\", opnfdes as \"natOp\",\n"
               "       case when opnftopnfcod not in ('VE','VV','VI') then 2\n"
               "            when coalesce(plpgpzmedio, 0) > 0 then 1 else 0 end as \"indPag\",\n"
               "       servnfserie as serie, servnfnum as \"nNF\",\n"
               "       cast(servcadhorario as date) as \"dEmi\", cast(servcadhorario as date) as \"dSaiEnt\",\n"
               "       servcadhorario as \"hSaiEnt\", case when trim(opnfnat) = 'E' then 0 else 1 end as \"tpNF\",\n"
               "       emi_par.parcnpjcpf as \"emi_CNPJ\", emi_par.pardes as \"emi_xNome\", emi_par.parfan as \"emi_xFant\",\n"
               "       emi_par.parrua as \"emi_xLgr\", '.' as emi_nro, '.' as \"emi_xCpl\", emi_par.parbai as \"emi_xBairro\",\n"
               "       emi_par.parcep as \"emi_CEP\", emi_par.parfone as emi_fone, emi_par.pardddfone as emi_dddfone,\n"
               "       emi_par.parierg as \"emi_IE\", emi_mun.muncodibge as \"emi_cMun\", emi_mun.mundes as \"emi_xMun\",\n"
               "       emi_uf.ufsigla as \"emi_UF\", emi_uf.ufcodibge as \"emi_cUF\", 1058 as \"emi_cPais\",\n"
               "       'BRASIL' as \"emi_xPais\",\n"
               "       dest_par.parcnpjcpf as \"dest_CNPJ\", cast(dest_par.pardes as varchar(60)) as \"dest_xNome\",\n"
               "       cast(dest_par.paremail as varchar(60)) as dest_email, dest_par.parrua as \"dest_xLgr\",\n"
               "       '*' as dest_nro, '*' as \"dest_xCpl\", dest_par.parbai as \"dest_xBairro\",\n"
               "       dest_par.parcep as \"dest_CEP\", dest_par.parfone as dest_fone,\n"
               "       dest_par.pardddfone as dest_dddfone, dest_mun.muncodibge as \"dest_cMun\",\n"
               "       dest_mun.mundes as \"dest_xMun\", dest_uf.ufsigla as \"dest_UF\", dest_uf.ufcodibge as \"dest_cUF\",\n"
               "       1058 as \"dest_cPais\", 'BRASIL' as \"dest_xPais\",\n"
               "       case when cli.cliparcod is not null then cli.cli_ie_ent else dest_par.parierg end as \"dest_IE\",\n"
               "       cast(coalesce(nullif(trim(servtipofrete), ''), '0') as integer) as \"modFrete\",\n"
               "       coalesce(nullif(transp_par.parcnpjcpf, ''), '0') as \"transp_CNPJ\",\n"
               "       coalesce(nullif(transp_par.parierg, ''), '') as \"transp_IE\",\n"
               "       coalesce(nullif(transp_par.pardes, ''), '.') as \"transp_xNome\",\n"
               "       coalesce(nullif(transp_par.parrua, ''), '.') as \"transp_xEnder\",\n"
               "       coalesce(nullif(transp_mun.mundes, ''), '.') as \"transp_xMun\",\n"
               "       coalesce(nullif(transp_uf.ufsigla, ''), '.') as \"transp_UF\",\n"
               "       veiplaca as vei_placa, veiufplaca as \"vei_UF\",\n"
               "       serviproservcod as \"cProd_cod\", proservdes as \"xProd\", serviobs as \"infAdProd\",\n"
               "       proservncm as servncm, servicfopcod as \"CFOP\",\n"
               "       round(serviqtde, 4) as \"qCom\", round(servivltotal / nullif(serviqtde, 0), 4) as \"vUnCom\",\n"
               "       round(servivltotal, 2) as \"vProd\", round(servvltotal, 2) as \"vNF\",\n"
               "       round(servibasecalc, 2) as \"issqn_vBC\", round(servialiqissqn, 2) as \"issqn_vAliq\",\n"
               "       round(servivlissqn, 2) as \"issqn_vISSQN\", emi_mun.muncodibge as \"issqn_cMunFG\",\n"
               "       emi_mun.muncodibge as \"issqn_cMun\", '01.01' as \"issqn_cListServ\", 'N' as \"issqn_cSitTrib\",\n"
               "       1058 as \"issqn_cPais\", serviproservcod as \"issqn_cServico\",\n"
               "       cast(servcadhorario as date) as \"issqn_dtCompet\",\n"
               "       servicstpiscofinscod as \"pis_CST\", servicstpiscofinscod as \"cofins_CST\",\n"
               "       round(servivltotal, 2) as \"pis_vBC\", round(servivltotal, 2) as \"cofins_vBC\",\n"
               "       round(servialiqpis, 2) as \"pis_pPIS\", round(servialiqcofins, 2) as \"cofins_pCOFINS\",\n"
               "       round(serviqtde, 4) as \"pis_qBCProd\", round(serviqtde, 4) as \"cofins_qBCProd\",\n"
               "       round(servivlpautapis, 4) as \"pis_vAliqProd\",\n"
               "       round(servivlpautacofins, 4) as \"cofins_vAliqProd\",\n"
               "       round(servivlpis, 2) as \"pis_vPIS\", round(servivlcofins, 2) as \"cofins_vCOFINS\",\n"
               "       servobs as obs, tctipo as pag_tctipo, tcdes as pag_tcdes\n"
               "from serv\n"
               "     join opnf on opnfcod = servopnfcod and opnfsta in ('C','GC') and opnftopnfcod <> 'AJ'\n"
               "     join servi on serviservcod = servcod and serviservempparcod = servempparcod\n"
               "     join proserv on proservcod = serviproservcod\n"
               "     left join plpg on plpgcod = servplpgcod\n"
               "     join par emi_par on emi_par.parcod = servempparcod\n"
               "     left join mun emi_mun on emi_mun.muncod = emi_par.parmuncod\n"
               "     left join uf emi_uf on emi_uf.ufsigla = emi_mun.munufsigla\n"
               "     join par dest_par on dest_par.parcod = servcliparcod\n"
               "     left join cli on cli.cliparcod = servcliparcod\n"
               "     left join mun dest_mun on dest_mun.muncod = case when cli.cliparcod is not null\n"
               "                                                    then cli.climuncodent else dest_par.parmuncod end\n"
               "     left join uf dest_uf on dest_uf.ufsigla = dest_mun.munufsigla\n"
               "     left join tc on tccod = servtccod\n"
               "     left join par transp_par on transp_par.parcod = servtranspcod\n"
               "     left join mun transp_mun on transp_mun.muncod = transp_par.parmuncod\n"
               "     left join uf transp_uf on transp_uf.ufsigla = transp_mun.munufsigla\n"
               "     left join vei on veicod = servveicod\n"
               "where servcod in (%1) and servempparcod=%2\n"
               "order by servnfnum,\"cProd_cod\"")
        .arg(QString::number(servico), QString::number(empresa));
}
