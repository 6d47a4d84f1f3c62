/*
 * Supplies the SQL lookup pairs the filter screens use, the ParametrosRelatorio builder that reads
 * named controls into typed report parameters, and the TFormRelFiltro base screen. A screen adds
 * its filters row by row into GroupBox1, and these calls only record the controls. FormCreate,
 * wired to OnCreate, later sets the dates from the server clock, builds the lookups, links
 * dependent levels and fills the query combos. A run checks typed values and Verifica. It then
 * either applies the parameters to a viewer report or serialises them as name=value pairs for the
 * print manager. A TExcecaoEdit thrown while reading parameters becomes a message with focus on
 * the offending control.
 */
#include "reports/TFormRelFiltro.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TRelatorioJasper.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"
#include "reports/PainelTitulo.h"
#include "reports/TelasRelatorioRave.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QSpinBox>

// Each lookup returns two queries with :0 as their only parameter. The first returns the
// description for the code typed, and RetornaSQL hands it out for tipo 1. The second lists the
// rows whose description matches the search pattern, for tipo 2.
SQLLookup LookupEmpresa()
{
    return {QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from emp join par on parcod = empparcod "
                           "where cast(pardes as varchar(254)) like :0 order by pardes")};
}

SQLLookup LookupCliente()
{
    return {QStringLiteral("select pardes as Descrição from cli join par on parcod = cliparcod where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from cli join par on parcod = cliparcod "
                           "where cast(pardes as varchar(254)) like :0 order by pardes ")};
}

SQLLookup LookupRepresentante()
{
    return {QStringLiteral("select pardes as Descrição from rca join par on parcod = rcaparcod where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from rca join par on parcod = rcaparcod "
                           "where cast(pardes as varchar(254)) like :0 order by pardes")};
}

SQLLookup LookupGrupoCliente()
{
    return {QStringLiteral("select cg_descricao as Descrição from cliente_grupo where cg_codigo =:0 "),
            QStringLiteral("select cg_codigo as Código, cg_descricao as Descrição from cliente_grupo where "
                           "cast(cg_descricao as varchar(254)) like :0 order by cg_descricao ")};
}

SQLLookup LookupLocalidade()
{
    return {QStringLiteral("select locdes as Descrição from loc where loccod =:0 "),
            QStringLiteral("select loccod as Código, locdes as Descrição from loc where cast(locdes as varchar(254)) "
                           "like :0 order by locdes")};
}

SQLLookup LookupTipoCobranca()
{
    return {QStringLiteral("select tcdes as Descrição from tc where tccod=:0 "),
            QStringLiteral("select tccod as Código,tcdes as Descrição from tc where cast(tcdes as varchar(254)) like "
                           ":0 order by tcdes")};
}

SQLLookup LookupParceiro()
{
    return {QStringLiteral("select pardes as Descrição from par where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição, parfan as Fantasia from par where "
                           "cast(pardes as varchar(254)) like :0 order by pardes ")};
}

SQLLookup LookupCarteira()
{
    return {QStringLiteral("select cart_descricao from carteiras where cart_codigo=:0"),
            QStringLiteral("select cart_codigo as Código, cart_descricao as Descrição from carteiras where "
                           "cart_descricao like :0 order by Descrição")};
}

SQLLookup LookupCarteiraClientes()
{
    return {QStringLiteral("select clicartdes from clicart where clicartcod=:0"),
            QStringLiteral("select clicartcod as Código, clicartdes as Descrição from clicart where clicartdes like "
                           ":0 order by clicartdes")};
}

SQLLookup LookupFuncionarioBaixa()
{
    return {QStringLiteral("select pardes as Nome from fun join par on funparcod =:0 and funparcod=parcod"),
            QStringLiteral("select funparcod as Código, pardes as Descrição from fun join par on pardes like :0 and "
                           "funparcod=parcod order by Descrição")};
}

SQLLookup LookupContaGerencial()
{
    return {QStringLiteral("select conta_descricao from conta where conta_id=:0"),
            QStringLiteral("select conta_id as Código, conta_descricao as Descrição from conta where "
                           "cast(conta_descricao as varchar(254)) like :0 order by conta_descricao")};
}

SQLLookup LookupFornecedor()
{
    // The search joins mun with an inner join, so a supplier whose parmuncod matches no
    // municipality does not appear in the search, although it is still found by code.
    return {QStringLiteral("Select pardes from par join forn on parcod = :0 and parcod = forparcod Order By pardes"),
            QStringLiteral("Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ, parierg as IE, "
                           "mundes as Município, munufsigla as UF from par join forn on pardes like :0 and parcod = "
                           "forparcod join mun on parmuncod=muncod Order By pardes")};
}

SQLLookup LookupRepresentanteAtivo()
{
    // Both queries keep only partners whose parsit is 'A', so an inactive representative is not
    // found even when typed by code.
    return {QStringLiteral("select pardes from par join rca on parcod=:0 and parsit='A' and rcaparcod=parcod"),
            QStringLiteral("select rcaparcod,pardes as Descrição from par join rca on pardes like :0 and parsit='A' "
                           "and rcaparcod=parcod order by pardes")};
}

SQLLookup LookupLocalidadeCurta()
{
    return {QStringLiteral("select locdes from loc where loccod =:0"),
            QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes")};
}

SQLLookup LookupMunicipio()
{
    return {QStringLiteral("select mundes from mun where muncod=:0"),
            QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes;")};
}

SQLLookup LookupEstado()
{
    return {QStringLiteral("select ufdes from uf where ufsigla =:0 "),
            QStringLiteral("select ufsigla,ufdes as Descrição from uf where cast(ufdes as varchar(254)) like :0 "
                           "order by ufdes")};
}

SQLLookup LookupRota()
{
    return {QStringLiteral("Select RotaDes as Descricao from rota where Rotacod =:0 "),
            QStringLiteral("Select Rotacod,RotaDes as Descricao from Rota where RotaDes Like :0 Order By Descricao ")};
}

SQLLookup LookupAreaVenda()
{
    return {QStringLiteral("select av_descricao from area_venda where av_codigo=:0"),
            QStringLiteral("select av_codigo as Codigo,av_descricao as Descrição from area_venda where av_descricao "
                           "like :0 order by av_descricao")};
}

SQLLookup LookupRamoAtividade()
{
    return {QStringLiteral("select rades from ra where racod =:0"),
            QStringLiteral("select racod,rades from ra where rades like :0 order by rades")};
}

SQLLookup LookupMarca()
{
    return {QStringLiteral("select marcasdes from marcas where marcascod=:0"),
            QStringLiteral("select marcascod as Cód,marcasdes as Marca from marcas where marcasdes like :0 order by "
                           "marcasdes")};
}

SQLLookup LookupFamilia()
{
    return {QStringLiteral("select famdes from fam where famcod=:0;"),
            QStringLiteral("select famcod,famdes from fam where famdes like :0 order by famdes;")};
}

SQLLookup LookupAplicacao()
{
    return {QStringLiteral("Select appdes from app where appcod = :0 "),
            QStringLiteral("Select appcod as Codigo,appdes as Descrição from app where appdes like :0 order By appdes")};
}

SQLLookup LookupProduto()
{
    return {QStringLiteral("select prodes as Descrição from pro where procod =:0 "),
            QStringLiteral("select procod as Código, prodes as Descrição from pro where cast(prodes as varchar(254)) "
                           "like :0 order by prodes")};
}

SQLLookup LookupProdutoReferencia()
{
    return {QStringLiteral("select prodes as Descrição from pro where procod = :0 "),
            QStringLiteral("select procod as Código,prodes as Descrição,proref as Referência from pro where prodes "
                           "like :0 order by Descrição")};
}

SQLLookup LookupMotorista()
{
    return {QStringLiteral("select pardes as Descrição from mot join par on parcod = motparcod where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from mot join par on parcod = motparcod "
                           "where cast(pardes as varchar(254)) like :0 order by pardes")};
}

SQLLookup LookupDepartamento()
{
    return {QStringLiteral("select deppdes from depp where deppcod=:0 order by deppdes"),
            QStringLiteral("select deppcod as Codigo,deppdes as Descrição from depp where deppdes like :0 order by "
                           "deppdes")};
}

SQLLookup LookupCentroCusto()
{
    return {QStringLiteral("select cc_descricao as Descrição from centro_custo where cc_id=:0"),
            QStringLiteral("select cc_id as Código, cc_descricao as Descrição from centro_custo where "
                           "cast(cc_descricao as varchar(254)) like :0 order by cc_descricao")};
}

SQLLookup LookupVeiculo()
{
    return {QStringLiteral("select veides as Descrição from vei where veiplaca =:0 "),
            QStringLiteral("select veiplaca as Placa, cast(veides||' Placa: '||veiplaca as varchar) as Descrição "
                           "from vei where cast(veides as varchar(254)) like :0 order by veides")};
}

SQLLookup LookupProdutoCompradoEmpresa(qint64 empresa)
{
    // A blank between the company's code and "where": the server refuses a
    // number run into a word.
    const QString c = QString::number(empresa);
    // The same company code goes into both queries, so the product search and the by-code check
    // agree on which products belong to that company through fpe.
    return {QStringLiteral("select prodes as Descrição from pro join fpe on procod = fpeprocod and fpeempparcod = ") +
                c + QStringLiteral(" where procod = :0 "),
            QStringLiteral("select procod as Código, prodes as Descrição, proref as Referência, uvedes as Embalagem, "
                           "marcasdes as Marca from pro join fpe on procod = fpeprocod and fpeempparcod = ") +
                c +
                QStringLiteral(" join marcas on promarcascod=marcascod join uve on procod=uveprocod where prodes like "
                               ":0 order by Descrição")};
}

SQLLookup LookupContaAtiva()
{
    return {QStringLiteral("select conta_descricao from conta where conta_id=:0 and conta_status<>'I'"),
            QStringLiteral("select conta_id,conta_codigo,conta_descricao,gc_descricao from conta join grupo_conta on "
                           "conta_gc_id=gc_id where conta_descricao like :0 and conta_status<>'I' order by "
                           "conta_descricao")};
}

SQLLookup LookupParceiroAtivo()
{
    const QString juncoes =
        QStringLiteral("from par       left join cli on cliparcod=parcod      left join forn on forparcod=parcod       "
                       "left join rca on rcaparcod=parcod      left join fun on funparcod=parcod      left join prom "
                       "on promparcod=parcod where (rcaparcod >0 or cliparcod >0 or forparcod > 0 or funparcod > 0 "
                       "or promparcod >0)       and parsit='A'       and ");
    // juncoes ends in "and ", so each query appends its own condition. A partner passes only if it
    // is active and at least one of the left-joined cli, forn, rca, fun or prom rows exists with a
    // code above zero.
    return {QStringLiteral("select pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF,parsit ") + juncoes +
                QStringLiteral("parcod=:0 "),
            QStringLiteral("select parcod as Codigo,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF,parsit ") +
                juncoes + QStringLiteral("pardes like :0 order by pardes")};
}

SQLLookup LookupCaixa()
{
    return {QStringLiteral("select cxdes from cx where cxcod=:0"),
            QStringLiteral("select cxcod as Código, cxdes as Descrição from cx where cast(cxdes as varchar(254)) like "
                           ":0 order by cxdes")};
}

SQLLookup LookupGrupoClienteAlinhado()
{
    return {QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo = :0"),
            QStringLiteral("select cg_codigo as Codigo,             cg_descricao as Descrição from cliente_grupo     "
                           "          where cg_descricao like :0       order by cg_descricao            ")};
}

SQLLookup LookupAreaVendaAlinhada()
{
    return {QStringLiteral("select av_descricao from area_venda where av_codigo = :0"),
            QStringLiteral("select av_codigo as Codigo,             av_descricao as Descrição from area_venda        "
                           "          where av_descricao like :0       order by av_descricao            ")};
}

SQLLookup LookupFamiliaRotulada()
{
    return {QStringLiteral("select famdes from fam where famcod=:0;"),
            QStringLiteral("select famcod as Código,famdes as Descrição from fam where famdes like :0 order by "
                           "famdes;")};
}

SQLLookup LookupSupervisorAtivo()
{
    return {QStringLiteral("select pardes as Descrição from supervisor      join par on parcod = sup_parcod  where "
                           "(supparcod = :0) and parsit <> 'I' "),
            QStringLiteral("select supparcod as Codigo,pardes as Descrição from supervisor join par on parcod = "
                           "supparcod  where (Cast(pardes as varchar(254)) like :0) and parsit <> 'I' order by "
                           "Descrição")};
}

SQLLookup LookupSupervisor()
{
    return {QStringLiteral("select pardes as Descrição from supervisor join par on parcod = supparcod where "
                           "parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from supervisor join par on parcod = "
                           "supparcod where cast(pardes as varchar(254)) like :0 order by pardes")};
}

SQLLookup LookupCategoriaVendedor()
{
    return {QStringLiteral("select crdes from cr where crcod=:0"),
            QStringLiteral("select crcod as Codigo,crdes as Descrição from cr where crdes like :0 order by crdes")};
}

SQLLookup LookupFornecedorProduto()
{
    // A supplier has one fpe row per product, so distinct keeps it to one line per supplier in the
    // search.
    return {QStringLiteral("select pardes as fornecedor from par join fpe on fpeforparcod = parcod and "
                           "fpeforparcod =:0 "),
            QStringLiteral("select distinct fpeforparcod as Codigo,pardes as fornecedor from par join fpe on  "
                           "fpeforparcod = parcod and pardes like :0 order by fornecedor ")};
}

SQLLookup LookupProdutoEmbalagem()
{
    return {QStringLiteral("select prodes as Descrição from pro join uve on procod = uveprocod where procod =:0 "),
            QStringLiteral("select procod as Código, prodes as Descrição, uvedes as Embalagem from pro join uve on "
                           "procod = uveprocod where cast(prodes as varchar(254)) like :0 order by prodes")};
}

SQLLookup LookupFamiliaProdutos()
{
    // The inner join with pro keeps only families that have at least one product, and distinct
    // collapses the one row per product.
    return {QStringLiteral("select distinct famdes as Descrição from fam      join pro on famcod = profamcod "
                           "where famcod =:0 "),
            QStringLiteral("select distinct famcod as CodFam,famdes as Descrição from fam      join pro on famcod = "
                           "profamcod where cast(famdes as varchar(40)) like :0 order by famdes")};
}

SQLLookup LookupMarcaTitulada()
{
    return {QStringLiteral("select marcasdes as Descrição from marcas where marcascod =:0 "),
            QStringLiteral("select marcascod as Código, marcasdes as Descrição from marcas where cast(marcasdes as "
                           "varchar(254)) like :0 order by marcasdes")};
}

SQLLookup LookupLocalidadeTitulada()
{
    return {QStringLiteral("select locdes from loc where loccod =:0"),
            QStringLiteral("select loccod as Codigo,locdes as Descrição from loc where locdes like :0 order by "
                           "locdes")};
}

SQLLookup LookupMarcaEmLinhaOuSemEstoque()
{
    // With left joins, a brand with no product or no est row has a null estforalinha and passes. A
    // brand passes if any one of its rows is 'N' or null, even when its other products are out of
    // line.
    return {QStringLiteral("SELECT DISTINCT marcasdes FROM marcas LEFT JOIN pro ON marcascod = promarcascod LEFT JOIN "
                           "est ON estprocod = procod WHERE (estforalinha = 'N' OR estforalinha IS NULL) and "
                           "marcascod=:0"),
            QStringLiteral("select DISTINCT marcascod as Cód,marcasdes as Descrição from marcas LEFT JOIN pro ON "
                           "marcascod = promarcascod LEFT JOIN est ON estprocod = procod where marcasdes like :0 and "
                           "(estforalinha = 'N' OR estforalinha IS NULL) order by marcasdes")};
}

SQLLookup LookupNivelRestrito(NivelDepartamento nivel, qint64 departamento, qint64 secao, qint64 categoria)
{
    // Each upper level narrows only when it holds a code; the code goes in
    // as the number read, never as the text typed.
    auto peca = [](const char *coluna, qint64 codigo) {
        // For example, peca(" and secpdeppcod = ", 12) gives " and secpdeppcod = 12". A code of 0
        // or below gives an empty string and adds no restriction.
        return codigo > 0 ? QLatin1String(coluna) + QString::number(codigo) : QString();
    };
    switch (nivel) {
    case NivelDepartamento::Departamento:
        return {QStringLiteral("select deppdes from depp where deppcod = :0"),
                QStringLiteral("select deppcod as Código,deppdes as Descrição from depp where deppdes like :0 order "
                               "by deppdes")};
    case NivelDepartamento::Secao: {
        const QString r = peca(" and secpdeppcod = ", departamento);
        // A section is narrowed by its department only.
        return {QStringLiteral("select secpdes from secp where secpcod = :0 ") + r,
                QStringLiteral("select secpcod as Código, secpdes as Descrição,        deppcod as Cod_Dep,deppdes as "
                               "Des_Dep from secp       join depp on deppcod = secpdeppcod where (secpdes like :0) ") +
                    r + QStringLiteral(" order by secpdes")};
    }
    case NivelDepartamento::Categoria: {
        // With department 3 and section 0, r is " and deppcod = 3", so the categories of every
        // section of department 3 are listed.
        const QString r = peca(" and deppcod = ", departamento) + peca(" and secpcod = ", secao);
        return {QStringLiteral("select catdes from cat      join secp on secpcod = catsecpcod      join depp on "
                               "deppcod = secpdeppcod where catcod = :0 ") +
                    r,
                QStringLiteral("select  catcod as Código, catdes as Descricao,         secpcod as Cod_Sec,secpdes as "
                               "Des_Sec,        deppcod as Cod_Dep, deppdes as Des_Dep from cat      join secp on "
                               "secpcod = catsecpcod      join depp on deppcod = secpdeppcod where (catdes like :0) ") +
                    r + QStringLiteral(" order by catdes")};
    }
    case NivelDepartamento::Subcategoria: {
        // Each of the three upper codes is added only when positive, so a subcategory search can
        // be narrowed at any mix of levels.
        const QString r = peca(" and deppcod = ", departamento) + peca(" and secpcod = ", secao) +
                          peca(" and catcod = ", categoria);
        const QString juncao = QStringLiteral("from scat      join cat on catcod = scatcatcod      join secp on "
                                              "secpcod = catsecpcod      join depp on deppcod = secpdeppcod ");
        return {QStringLiteral("select scatdes ") + juncao + QStringLiteral("where scatcod=:0 ") + r,
                QStringLiteral("select scatcod as Codigo, scatdes as Descricao,        catcod as Cod_Cat, catdes as "
                               "Des_Cat,       secpcod as Cod_Sec, secpdes as Des_Sec,        deppcod as Cod_Dep, "
                               "deppdes as Des_Dep ") +
                    juncao + QStringLiteral("where scatdes like :0 ") + r + QStringLiteral(" order by scatdes")};
    }
    }
    // This is reached only for a nivel outside the four cases, and it gives an empty pair.
    return {};
}

// Builds the pair so that the parent filter is decided inside the SQL. With superior "5" and
// Secao, both queries end "and case when '5' <> '' then cast(secpdeppcod as varchar(20)) = '5'
// else true end order by secpdes". With an empty superior the case yields true and every row is
// listed. The comparison is between texts, not numbers.
SQLLookup LookupNivelPorSuperior(NivelDepartamento nivel, const QString &superior)
{
    const char *porCodigo = nullptr;
    const char *busca = nullptr;
    const char *coluna = nullptr;
    const char *ordem = nullptr;
    switch (nivel) {
    case NivelDepartamento::Departamento:
        // A department has no level above it, so the plain department lookup is used.
        return LookupDepartamento();
    case NivelDepartamento::Secao:
        porCodigo = "select secpdes from secp where secpcod=:0       and case when '";
        busca = "select secpcod as Codigo        ,secpdes as Descrição from secp where secpdes like :0       and "
                "case when '";
        coluna = "secpdeppcod";
        ordem = "order by secpdes";
        break;
    case NivelDepartamento::Categoria:
        porCodigo = "select catdes from cat where catcod = :0       and case when '";
        busca = "select catcod as Codigo        ,catdes as Descrição from cat where catdes like :0       and case "
                "when '";
        coluna = "catsecpcod";
        ordem = "order by catdes";
        break;
    case NivelDepartamento::Subcategoria:
        porCodigo = "select scatdes from scat where scatcod=:0       and case when '";
        busca = "select scatcod as Codigo       ,scatdes as Descrição from scat where scatdes like :0       and case "
                "when '";
        coluna = "scatcatcod";
        ordem = "order by scatdes";
        break;
    }
    // Inside its quotes, with each quote doubled, the text stays a value.
    QString u = superior;
    u.replace(u'\'', QStringLiteral("''"));
    const QString cauda = u + QStringLiteral("' <> '' ") + QStringLiteral("               then cast(") +
                          QLatin1String(coluna) + QStringLiteral(" as varchar(20)) = '") + u + QStringLiteral("' ") +
                          QStringLiteral("               else true ") + QStringLiteral("          end ") +
                          QLatin1String(ordem);
    // The literals hold non-ASCII column aliases, so they are read as UTF-8.
    return {QString::fromUtf8(porCodigo) + cauda, QString::fromUtf8(busca) + cauda};
}

// A user allowed to see other sellers' sales keeps the filter free. For any other user the code
// edit is filled with the user's own code, its OnExit handler is run as if the user had typed and
// left the field, and the field and its button are locked.
void FixaRepresentanteDoUsuario(QWidget *codigo, QWidget *botao)
{
    if (ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros())
        return;
    // Only a TEdit is filled. Any other control is left untouched.
    auto *edit = dynamic_cast<TEdit *>(codigo);
    if (!edit)
        return;
    edit->SetText(QString::number(CodigoUsuario));
    if (edit->OnExit)
        edit->OnExit(edit);
    edit->SetReadOnly(true);
    if (botao)
        botao->setEnabled(false);
}

QStringList ItensStatusDocumento()
{
    return {QStringLiteral("Todos"),       QStringLiteral("Aguard. Baixa"),      QStringLiteral("Aguard. Compen."),
            QStringLiteral("Antecipados"), QStringLiteral("Devolvidos Reapre."), QStringLiteral("Em Custódia")};
}

QStringList CodigosStatusDocumento()
{
    return {QStringLiteral("0"), QStringLiteral("LA"), QStringLiteral("AC"),
            QStringLiteral("AN"), QStringLiteral("DR"), QStringLiteral("CS")};
}

QStringList CodigosTipoCobranca()
{
    return {QStringLiteral("AC"),   QStringLiteral("AF"),   QStringLiteral("AP"),  QStringLiteral("AR"),
            QStringLiteral("BO"),   QStringLiteral("BON"),  QStringLiteral("CART"), QStringLiteral("CH"),
            QStringLiteral("CHPR"), QStringLiteral("CRED"), QStringLiteral("DC"),  QStringLiteral("DEB"),
            QStringLiteral("DF"),   QStringLiteral("DH"),   QStringLiteral("DP"),  QStringLiteral("VL")};
}

// --- parameters ---------------------------------------------------------

ParametrosRelatorio &ParametrosRelatorio::Valor(const QString &nome, const QString &texto, bool ouZero)
{
    // ouZero only matters in TextoGerenciador, where an empty text goes out as "0". AplicaEm
    // passes the text exactly as it is.
    Item item{nome, Tipo::Texto, texto};
    item.ouZero = ouZero;
    m_itens << item;
    return *this;
}

ParametrosRelatorio &ParametrosRelatorio::Inteiro(const QString &nome, qint64 valor)
{
    Item item{nome, Tipo::Inteiro, QString()};
    item.inteiro = valor;
    m_itens << item;
    return *this;
}

ParametrosRelatorio &ParametrosRelatorio::DataValor(const QString &nome, const QDate &data)
{
    Item item{nome, Tipo::Data, QString()};
    item.data = data;
    m_itens << item;
    return *this;
}

ParametrosRelatorio &ParametrosRelatorio::Texto(const QString &nome, const QString &controle, bool ouZero)
{
    // A missing control throws an Exception naming the screen. A code edit that takes numbers is
    // checked as a comma list, so "3,7" passes and "3,x" is refused. A control that is neither an
    // edit nor a combo contributes an empty text.
    QWidget *w = ControleObrigatorio(&m_tela, controle, "QWidget");
    QString texto;
    if (auto *edit = qobject_cast<kv::EditBase *>(w)) {
        if (m_tela.CodigoNumerico(edit))
            confereCodigos(edit, true);
        texto = edit->Text();
    } else if (auto *combo = qobject_cast<kv::ComboBase *>(w))
        texto = combo->Text();
    return Valor(nome, texto, ouZero);
}

ParametrosRelatorio &ParametrosRelatorio::Numero(const QString &nome, const QString &controle)
{
    auto *edit = m_tela.Controle<kv::EditBase>(controle);
    // Several codes chosen go as 0, as they always did; a code that is no
    // whole number is refused, never sent as 0 ("all") or as another code.
    confereCodigos(edit, false);
    // Empty text and "VÁRIOS" pass confereCodigos, and codigo starts at 0 for them.
    int codigo = 0;
    kv::LeInteiroDigitado(edit->Text(), &codigo);
    return Inteiro(nome, codigo);
}

// A blank text or "VÁRIOS" is not checked. Otherwise each comma-separated part, or the whole text
// when lista is false, must read as a whole number. The first part that fails throws a
// TExcecaoEdit carrying the edit's label, which executaRecusando turns into a message with focus
// on the edit.
void ParametrosRelatorio::confereCodigos(kv::EditBase *edit, bool lista) const
{
    const QString texto = edit->Text();
    if (texto.trimmed().isEmpty() || texto == QStringLiteral("VÁRIOS"))
        return;
    const QStringList partes = lista ? texto.split(u',') : QStringList{texto};
    for (const QString &parte : partes)
        if (!kv::LeInteiroDigitado(parte, nullptr))
            throw TExcecaoEdit(kv::ValorInvalido(m_tela.RotuloDe(edit)), edit, true);
}

ParametrosRelatorio &ParametrosRelatorio::Data(const QString &nome, const QString &picker)
{
    // Only the picker's date is taken. AplicaEm passes it with a default-constructed QTime, and
    // TextoGerenciador writes it as dd/MM/yyyy.
    return DataValor(nome, m_tela.Controle<TDateTimePicker>(picker)->Date());
}

ParametrosRelatorio &ParametrosRelatorio::Flag(const QString &nome, const QString &check)
{
    // The checkbox goes out as "S" when checked and "N" otherwise.
    return Valor(nome, m_tela.Controle<TCheckBox>(check)->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
}

int ParametrosRelatorio::indiceDe(const QString &escolha) const
{
    return m_tela.IndiceDe(escolha);
}

// soma shifts the chosen index. For example, a radio at index 2 with soma 1 sends 3. With nothing
// chosen the index is -1, so the same call sends 0.
ParametrosRelatorio &ParametrosRelatorio::Indice(const QString &nome, const QString &escolha, int soma)
{
    return Inteiro(nome, indiceDe(escolha) + soma);
}

ParametrosRelatorio &ParametrosRelatorio::IndiceTexto(const QString &nome, const QString &escolha, int soma)
{
    return Valor(nome, QString::number(indiceDe(escolha) + soma));
}

ParametrosRelatorio &ParametrosRelatorio::Departamentos(bool ouZero)
{
    // The four department levels are sent under fixed names, each read through Texto, so every
    // level's code list is checked.
    return Textos({{"P_DEPP", "EditDepp"}, {"P_SECP", "EditSecp"}, {"P_CAT", "EditCat"}, {"P_SCAT", "EditScat"}},
                  ouZero);
}

ParametrosRelatorio &ParametrosRelatorio::Textos(std::initializer_list<std::pair<const char *, const char *>> pares,
                                                 bool ouZero)
{
    // Pairs are read in the order given, and the first bad control stops the loop with its
    // exception.
    for (const auto &[nome, controle] : pares)
        Texto(QString::fromLatin1(nome), QString::fromLatin1(controle), ouZero);
    return *this;
}

ParametrosRelatorio &ParametrosRelatorio::Multi(const QString &nome, const QString &codigo)
{
    auto *edit = m_tela.Controle<kv::EditBase>(codigo);
    // The check runs before the "VÁRIOS" swap. That word is skipped by confereCodigos, so the code
    // list taken from the description edit is not checked.
    confereCodigos(edit, true);
    QString texto = edit->Text();
    // A multi-selection leaves the word in the code edit and the chosen
    // codes, comma-separated, in the description.
    if (texto == QStringLiteral("VÁRIOS"))
        texto = m_tela.Controle<kv::EditBase>(codigo + QStringLiteral("Des"))->Text();
    return Valor(nome, texto);
}

ParametrosRelatorio &ParametrosRelatorio::Empresa(const QString &nome)
{
    // The session's company is sent, not a value read from any control.
    return Inteiro(nome, CodigoEmpresa);
}

ParametrosRelatorio &ParametrosRelatorio::Usuario(const QString &nome)
{
    return Inteiro(nome, CodigoUsuario);
}

ParametrosRelatorio &ParametrosRelatorio::Sigla(const QString &nome, const QString &check, const QString &sigla,
                                                const QString &senao)
{
    return Valor(nome, m_tela.Controle<TCheckBox>(check)->Checked() ? sigla : senao);
}

ParametrosRelatorio &ParametrosRelatorio::CodigoDoItem(const QString &nome, const QString &escolha,
                                                       const QStringList &codigos)
{
    const int indice = indiceDe(escolha);
    // An index of -1, or one beyond the list, sends an empty text.
    return Valor(nome, indice >= 0 && indice < codigos.size() ? codigos[indice] : QString());
}

ParametrosRelatorio &ParametrosRelatorio::Prefixado(const QString &nome, const QString &prefixo,
                                                    const QString &controle)
{
    // Only the edit's text is trimmed. For example, prefix "P" and a typed " 12 " send "P12".
    return Valor(nome, prefixo + m_tela.Controle<kv::EditBase>(controle)->Text().trimmed());
}

ParametrosRelatorio &ParametrosRelatorio::Padrao(const QString &nome, const QString &controle)
{
    const QString texto = m_tela.Controle<kv::EditBase>(controle)->Text();
    // An empty edit sends "0". Any other text is wrapped for a LIKE match untrimmed, so "abc"
    // becomes "%abc%" and surrounding blanks stay inside the pattern.
    return Valor(nome, texto.isEmpty() ? QStringLiteral("0") : u'%' + texto + u'%');
}

// Each item reaches the report with its own type and in the order it was added.
void ParametrosRelatorio::AplicaEm(TRelatorioJasper &relatorio) const
{
    for (const Item &item : m_itens) {
        switch (item.tipo) {
        case Tipo::Texto:
            relatorio.AdicionaParametro(item.nome, item.texto);
            break;
        case Tipo::Inteiro:
            relatorio.AdicionaParametroInteiro(item.nome, item.inteiro);
            break;
        case Tipo::Data:
            relatorio.AdicionaParametroData(item.nome, QDateTime(item.data, QTime()));
            break;
        }
    }
}

// Builds the query text for the print manager. For example, the items Inteiro P_EMP 1 and an empty
// Texto P_MARCA with ouZero give "P_EMP=1&P_MARCA=0", or "P_EMP=1&P_MARCA=0&" with separadorFinal.
// An empty list gives an empty text even when separadorFinal is set.
QString ParametrosRelatorio::TextoGerenciador(bool separadorFinal) const
{
    QStringList pares;
    for (const Item &item : m_itens) {
        QString valor;
        switch (item.tipo) {
        case Tipo::Texto:
            valor = item.texto.isEmpty() && item.ouZero ? QStringLiteral("0") : item.texto;
            break;
        case Tipo::Inteiro:
            valor = QString::number(item.inteiro);
            break;
        case Tipo::Data:
            valor = item.data.toString(QStringLiteral("dd/MM/yyyy"));
            break;
        }
        pares << item.nome + u'=' + valor;
    }
    return pares.join(u'&') + (separadorFinal && !pares.isEmpty() ? QStringLiteral("&") : QString());
}

// --- the screen ---------------------------------------------------------

ControlesCodigo CriaControlesCodigo(QWidget *pai, const QString &filtro, int x, int y, bool comDescricao)
{
    // The names follow one pattern: Edit<filtro>, bb<filtro> and Edit<filtro>Des. Multi,
    // FormCreate and the department chain find the controls through these names. The code edit is
    // 70 wide at x, the button sits 2 pixels to its right, and the optional read-only description
    // starts at x+100.
    ControlesCodigo c{new TEdit(pai), new TBitBtn(pai), nullptr};
    c.codigo->SetName(QStringLiteral("Edit") + filtro);
    c.codigo->SetBounds(x, y, 70, 21);
    c.botao->SetName(QStringLiteral("bb") + filtro);
    c.botao->SetBounds(x + 72, y, 24, 21);
    c.botao->SetTabStop(false);
    if (comDescricao) {
        c.descricao = new TEdit(pai);
        c.descricao->SetName(QStringLiteral("Edit") + filtro + QStringLiteral("Des"));
        c.descricao->SetBounds(x + 100, y, 300, 21);
        c.descricao->SetReadOnly(true);
        c.descricao->SetTabStop(false);
        c.descricao->SetColor(clInfoBk);
    }
    return c;
}

QWidget *ControleObrigatorio(const QWidget *tela, const QString &nome, const char *tipo)
{
    // The control is found by name among all descendants and must inherit the given class.
    // Otherwise an Exception is thrown that names the screen, the control and the class expected.
    auto *w = tela->findChild<QWidget *>(nome);
    if (!w || !w->inherits(tipo))
        throw Exception(QStringLiteral("A tela \"%1\" não tem o controle \"%2\" (%3).")
                            .arg(tela->objectName(), nome, QString::fromLatin1(tipo)));
    return w;
}

// Builds the fixed frame: a title panel, a bottom panel holding Imprimir and the output format,
// and GroupBox1 for the filters. The format indexes 0 to 2 are viewer, PDF and Excel, as TipoSaida
// reads them. Filter-adding calls only record controls; the lookups and other wiring are done in
// FormCreate through OnCreate.
TFormRelFiltro::TFormRelFiltro(const QString &nome, const QString &titulo, const QString &cabecalho,
                               QWidget *parent)
    : TFormBase(parent)
{
    SetName(nome);
    SetCaption(titulo);
    resize(640, 560);

    Panel5 = CriaPainelTitulo(this, QStringLiteral("Panel5"), cabecalho);

    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetAlign(alBottom);
    Panel2->SetHeight(56);
    bbImprimir = new TBitBtn(Panel2, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(8, 14, 100, 28);
    rgFormato = new TRadioGroup(Panel2, QStringLiteral("Formato"));
    rgFormato->SetName(QStringLiteral("rgFormato"));
    rgFormato->SetBounds(120, 2, 360, 50);
    rgFormato->SetColumns(3);
    rgFormato->SetItems({QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    rgFormato->SetItemIndex(0);

    GroupBox1 = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetAlign(alClient);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
}

TFormRelFiltro::~TFormRelFiltro() = default;

// Returns the row's top and advances the cursor. For example, with m_linha at 20 and altura 24, it
// returns 20, m_linha becomes 44, the group needs at least 52, and the window grows if the title,
// group and bottom panel no longer fit.
int TFormRelFiltro::proximaLinha(int altura)
{
    const int y = m_linha;
    m_linha += altura;
    GroupBox1->setMinimumHeight(m_linha + 8);
    // The window grows with its filters, so that none lies below its edge.
    const int necessaria = Panel5->height() + GroupBox1->minimumHeight() + Panel2->height();
    if (height() < necessaria)
        resize(width(), necessaria);
    return y;
}

TLabel *TFormRelFiltro::rotulo(const QString &texto)
{
    auto *label = new TLabel(GroupBox1, texto);
    // The label is placed at the current m_linha, so it must be created before proximaLinha
    // advances the cursor, or it would land on the next row.
    label->SetBounds(8, m_linha + 3, 140, 17);
    return label;
}

TEdit *TFormRelFiltro::Lookup(const QString &filtro, const QString &texto, const SQLLookup &sql, int opcoes)
{
    // The fixed pair is captured by value and returned on each request, so it shares the path of
    // the dynamic overload.
    return Lookup(filtro, texto, std::function<SQLLookup()>([sql] { return sql; }), opcoes);
}

TEdit *TFormRelFiltro::Lookup(const QString &filtro, const QString &texto, std::function<SQLLookup()> sql,
                              int opcoes)
{
    rotulo(texto);
    const int y = proximaLinha();
    // The SemDescricao option leaves out the description edit.
    const ControlesCodigo controles = CriaControlesCodigo(GroupBox1, filtro, 150, y, !(opcoes & SemDescricao));
    // The label is kept so that RotuloDe can name this field in refusal messages.
    m_rotulos.insert(controles.codigo, texto);
    // The lookup pointer stays null until FormCreate builds it.
    Codigo c{filtro, std::move(sql), opcoes, controles.codigo, controles.descricao, controles.botao};
    m_codigos.push_back(c);
    return c.codigo;
}

TEdit *TFormRelFiltro::LookupNivel(const QString &filtro, const QString &texto, NivelDepartamento nivel,
                                   const QString &filtroSuperior)
{
    const QString superior = QStringLiteral("Edit") + filtroSuperior;
    // The SQL is built again on each request from the parent edit's current text, so changing the
    // parent changes the list. The pair recorded below lets FormCreate register this edit as a
    // dependent of the parent's lookup.
    TEdit *edit = Lookup(filtro, texto, [this, nivel, superior] {
        return LookupNivelPorSuperior(nivel, Controle<kv::EditBase>(superior)->Text());
    });
    m_dependentes << std::pair{filtroSuperior, filtro};
    return edit;
}

void TFormRelFiltro::NiveisPorSuperior(const QStringList &rotulos)
{
    // The Depp code filter must exist before FormCreate, because its lookup receives Secp as a
    // dependent. A missing label text becomes an empty string through value().
    LookupNivel(QStringLiteral("Secp"), rotulos.value(0), NivelDepartamento::Secao, QStringLiteral("Depp"));
    LookupNivel(QStringLiteral("Cat"), rotulos.value(1), NivelDepartamento::Categoria, QStringLiteral("Secp"));
    LookupNivel(QStringLiteral("Scat"), rotulos.value(2), NivelDepartamento::Subcategoria, QStringLiteral("Cat"));
}

// Text that is not a single number, such as "VÁRIOS" or "3,4", reads as 0, so that level adds no
// restriction to the levels below it.
void TFormRelFiltro::DepartamentosRestritos(const QStringList &rotulos)
{
    // Each level reads the codes above it at every call.
    auto codigo = [this](const char *edit) {
        bool ok = false;
        const qint64 n = Controle<kv::EditBase>(QString::fromLatin1(edit))->Text().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    };
    Lookup(QStringLiteral("Depp"), rotulos.value(0),
           [] { return LookupNivelRestrito(NivelDepartamento::Departamento, 0); });
    Lookup(QStringLiteral("Secp"), rotulos.value(1),
           [codigo] { return LookupNivelRestrito(NivelDepartamento::Secao, codigo("EditDepp")); });
    Lookup(QStringLiteral("Cat"), rotulos.value(2), [codigo] {
        return LookupNivelRestrito(NivelDepartamento::Categoria, codigo("EditDepp"), codigo("EditSecp"));
    });
    Lookup(QStringLiteral("Scat"), rotulos.value(3), [codigo] {
        return LookupNivelRestrito(NivelDepartamento::Subcategoria, codigo("EditDepp"), codigo("EditSecp"),
                                   codigo("EditCat"));
    });
}

void TFormRelFiltro::RestringeRepresentante(const QString &filtro)
{
    // Only the name is stored. FormCreate locks the filter after the lookups exist.
    m_representantes << filtro;
}

void TFormRelFiltro::DataGuardada(const QString &picker, const QDate &data)
{
    // Removing the picker from m_datas keeps FormCreate from overwriting this date with the server
    // clock.
    auto *p = Controle<TDateTimePicker>(picker);
    m_datas.removeAll(p);
    p->SetDate(data);
}

// The nth extra button sits at 8+104n. For example, the first goes at 112 with the format group at
// 224, needing a width of 592. The second goes at 216 with the format at 328, needing 696, so a
// 640-wide window is widened. A click checks typed values and then runs the action under
// executaRecusando, without calling Verifica.
TBitBtn *TFormRelFiltro::BotaoExecucao(const QString &nome, const QString &texto, std::function<void()> acao)
{
    auto *botao = new TBitBtn(Panel2, texto);
    botao->SetName(nome);
    ++m_botoes;
    // The format moves right to make room for each button.
    botao->SetBounds(8 + 104 * m_botoes, 14, 100, 28);
    rgFormato->SetBounds(120 + 104 * m_botoes, 2, 360, 50);
    if (width() < rgFormato->x() + rgFormato->width() + 8)
        resize(rgFormato->x() + rgFormato->width() + 8, height());
    botao->OnClick = [this, acao = std::move(acao)](TObject *) {
        if (valoresLegiveis())
            executaRecusando(acao);
    };
    return botao;
}

namespace {

// A value as the report runner reads it: the point as the decimal separator,
// no thousands, the decimals typed ("1.234,50" gives "1234.50"). False when
// the text is no number; the text is then left as typed.
bool valorParaRelatorio(QString &texto)
{
    const QString t = texto.trimmed();
    kv::Decimal d;
    if (!kv::LeNumeroDigitado(t, &d))
        return false;
    // The number of decimals kept is the number of characters after the decimal separator. The
    // separator is the last comma, or a single dot when there is no comma. For example, "1.234,50"
    // keeps 2 decimals and "12.5" keeps 1. "1.234.567" has two dots and no comma, so it keeps 0.
    const qsizetype separador = t.contains(u',') ? t.lastIndexOf(u',') : t.count(u'.') == 1 ? t.indexOf(u'.') : -1;
    texto = d.toString(separador < 0 ? 0 : int(t.size() - separador - 1));
    return true;
}

} // namespace

TEdit *TFormRelFiltro::TextoValor(const QString &nome, const QString &texto)
{
    // The field is registered with its label so valoresLegiveis can name it. On leaving the field,
    // a readable number is rewritten in report form, while unreadable text stays as typed until
    // the run refuses it.
    TEdit *edit = Texto(nome, texto);
    m_valores.append({edit, texto});
    edit->OnExit = [edit](TObject *) {
        QString t = edit->Text();
        if (valorParaRelatorio(t))
            edit->SetText(t);
    };
    return edit;
}

bool TFormRelFiltro::valoresLegiveis()
{
    // Read at the run too: a run from the keyboard need not leave the edit.
    for (const auto &[edit, rotulo] : m_valores) {
        QString t = edit->Text();
        // A blank value is not checked and is left as it is.
        if (t.trimmed().isEmpty())
            continue;
        if (!valorParaRelatorio(t)) {
            recusa(edit, kv::ValorInvalido(rotulo));
            return false;
        }
        // A readable value is written back in report form, so the parameters read afterwards see
        // the normalised text.
        edit->SetText(t);
    }
    return true;
}

void TFormRelFiltro::recusa(QWidget *campo, const QString &mensagem)
{
    // With no control, only the message is shown.
    Mensagem(mensagem, 8);
    if (!campo)
        return;
    campo->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(campo))
        edit->selectAll();
}

void TFormRelFiltro::executaRecusando(const std::function<void()> &execucao)
{
    // The parameters are read before the report or the print manager is
    // started, so a refused filter leaves nothing printed.
    try {
        execucao();
    } catch (const TExcecaoEdit &e) {
        recusa(e.Controle() ? e.Controle()->Widget() : nullptr, e.Message());
    }
}

bool TFormRelFiltro::CodigoNumerico(const QWidget *controle) const
{
    // A registered lookup is numeric unless it was declared with Letras. The four department edits
    // made by CadeiaDepartamentos are not in m_codigos and count as numeric by name. Any other
    // control counts as non-numeric.
    for (const Codigo &c : m_codigos)
        if (c.codigo == controle)
            return !(c.opcoes & Letras);
    static const QStringList niveis{QStringLiteral("EditDepp"), QStringLiteral("EditSecp"), QStringLiteral("EditCat"),
                                    QStringLiteral("EditScat")};
    return niveis.contains(controle->objectName());
}

QString TFormRelFiltro::RotuloDe(const QWidget *controle) const
{
    // The label falls back to the object name. A trailing colon is dropped, so "Marca:" gives
    // "Marca".
    QString rotulo = m_rotulos.value(controle, controle->objectName()).trimmed();
    if (rotulo.endsWith(u':'))
        rotulo.chop(1);
    return rotulo;
}

TEdit *TFormRelFiltro::Texto(const QString &nome, const QString &texto, int largura)
{
    rotulo(texto);
    auto *edit = new TEdit(GroupBox1);
    m_rotulos.insert(edit, texto);
    edit->SetName(nome);
    // The edit takes the same label column and row as the other filters, with a width chosen by
    // the caller.
    edit->SetBounds(150, proximaLinha(), largura, 21);
    return edit;
}

// This adds one row with two pickers, named Dti<sufixo> and Dtf<sufixo>, and an optional checkbox
// named cbQualquerdata<sufixo>. Both pickers go into m_datas, so FormCreate sets them from the
// server clock unless DataGuardada takes them out.
void TFormRelFiltro::Periodo(const QString &sufixo, const QString &texto, bool qualquerData)
{
    rotulo(texto);
    const int y = proximaLinha();
    auto *de = new TDateTimePicker(GroupBox1);
    de->SetName(QStringLiteral("Dti") + sufixo);
    de->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    de->SetBounds(150, y, 100, 21);
    auto *ate = new TDateTimePicker(GroupBox1);
    ate->SetName(QStringLiteral("Dtf") + sufixo);
    ate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ate->SetBounds(256, y, 100, 21);
    m_datas << de << ate;
    if (qualquerData) {
        auto *qualquer = new TCheckBox(GroupBox1, QStringLiteral("Qualquer data"));
        qualquer->SetName(QStringLiteral("cbQualquerdata") + sufixo);
        qualquer->SetBounds(364, y, 120, 21);
    }
}

TDateTimePicker *TFormRelFiltro::DataUnica(const QString &nome, const QString &texto)
{
    rotulo(texto);
    auto *data = new TDateTimePicker(GroupBox1);
    data->SetName(nome);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->SetBounds(150, proximaLinha(), 100, 21);
    // Like the period pickers, the date is set from the server clock in FormCreate.
    m_datas << data;
    return data;
}

QSpinBox *TFormRelFiltro::NumeroInteiro(const QString &nome, const QString &texto, int minimo, int maximo)
{
    rotulo(texto);
    auto *numero = new QSpinBox(GroupBox1);
    numero->setObjectName(nome);
    numero->setRange(minimo, maximo);
    numero->setGeometry(150, proximaLinha(), 80, 21);
    return numero;
}

TCheckBox *TFormRelFiltro::Check(const QString &nome, const QString &texto, bool marcado)
{
    auto *check = new TCheckBox(GroupBox1, texto);
    check->SetName(nome);
    // A checkbox has no separate label; its text sits in the value column, and its row advances by
    // 22.
    check->SetBounds(150, proximaLinha(22), 300, 21);
    check->SetChecked(marcado);
    return check;
}

TComboBox *TFormRelFiltro::Combo(const QString &nome, const QString &texto, const QStringList &itens, int padrao)
{
    rotulo(texto);
    auto *combo = new TComboBox(GroupBox1);
    combo->SetName(nome);
    // A drop-down list cannot be typed into, so IndiceDe reads its ItemIndex. A padrao of -1
    // leaves nothing chosen.
    combo->SetStyle(csDropDownList);
    combo->SetItems(itens);
    combo->SetItemIndex(padrao);
    combo->SetBounds(150, proximaLinha(), 200, 21);
    return combo;
}

TComboBox *TFormRelFiltro::ComboConsulta(const QString &nome, const QString &texto, const QStringList &primeiros,
                                         const QString &sql, const QString &coluna, bool escolhePrimeiro)
{
    // The combo starts empty. FormCreate fills it with the fixed first items followed by the
    // query's column values.
    TComboBox *combo = Combo(nome, texto, {}, -1);
    m_consultas.push_back({combo, primeiros, sql, coluna, escolhePrimeiro});
    return combo;
}

TRadioGroup *TFormRelFiltro::Radio(const QString &nome, const QString &texto, const QStringList &itens, int padrao,
                                   int colunas)
{
    auto *radio = new TRadioGroup(GroupBox1, texto);
    radio->SetName(nome);
    radio->SetColumns(colunas);
    radio->SetItems(itens);
    radio->SetItemIndex(padrao);
    // Rows are rounded up. For example, 5 items in 2 columns make 3 rows, a box 80 high, and a
    // cursor advance of 84. qMax keeps a column count of 0 from dividing by zero.
    const int linhas = (int(itens.size()) + colunas - 1) / qMax(1, colunas);
    radio->SetBounds(8, proximaLinha(24 + 20 * linhas), 540, 20 + 20 * linhas);
    return radio;
}

void TFormRelFiltro::CadeiaDepartamentos(const QStringList &rotulos)
{
    // These code triples get no entry in m_codigos. FormCreate finds them by name and hands them
    // to one TCriadorLookUpDepartamentalizacao.
    const char *niveis[] = {"Depp", "Secp", "Cat", "Scat"};
    for (int i = 0; i < 4; ++i) {
        rotulo(rotulos.value(i));
        const int y = proximaLinha();
        m_rotulos.insert(CriaControlesCodigo(GroupBox1, QString::fromLatin1(niveis[i]), 150, y).codigo,
                         rotulos.value(i));
    }
    m_departamentosPedidos = true;
}

QString TFormRelFiltro::OperacoesSelecionadas() const
{
    QString operacoes;
    // Each checked box adds a leading comma and its code, and mid(1) drops the first comma. For
    // example, Venda and Troca give "'VE','TR'", and no box checked gives an empty text. All four
    // checkboxes must exist on the screen.
    for (const auto &[check, codigo] : {std::pair{"chkVenda", ",'VE'"}, std::pair{"chkBonif", ",'BO'"},
                                        std::pair{"chkTroca", ",'TR'"}, std::pair{"chkDevol", ",'DC'"}})
        if (Controle<TCheckBox>(QString::fromLatin1(check))->Checked())
            operacoes += QString::fromLatin1(codigo);
    return operacoes.mid(1);
}

// The order matters. Lookups must exist before dependents are linked to them and before the
// representative is locked. The query combos hit the database here, while the screen is created.
// AposCriacao comes last so a subclass can adjust a fully set-up screen.
void TFormRelFiltro::FormCreate(TObject *Sender)
{
    // Every date its own reading of the server's clock.
    for (TDateTimePicker *data : std::as_const(m_datas))
        data->SetDateTime(DataHoraServidor());
    // Every lookup asks for its SQL through RetornaSQL, with its code edit as the sender.
    const TProvedorSQL provedor = [this](QObject *s, quint8 tipo, QString &sql) { RetornaSQL(s, tipo, sql); };
    for (Codigo &c : m_codigos) {
        QList<QWidget *> alvos;
        if (c.descricao)
            alvos << c.descricao;
        c.lookup = new TCriadorLookup(c.codigo, alvos, c.botao, provedor);
        // Multi lets several codes be chosen, and Letras lifts the digits-only restriction on the
        // code edit.
        c.lookup->MultiSelecao = c.opcoes & Multi;
        c.lookup->SoDigitos = !(c.opcoes & Letras);
    }
    for (const auto &[superior, dependente] : std::as_const(m_dependentes))
        LookupDe(superior)->DefinirDependentes({Controle<QWidget>(QStringLiteral("Edit") + dependente)});
    for (const QString &filtro : std::as_const(m_representantes))
        FixaRepresentanteDoUsuario(Controle<QWidget>(QStringLiteral("Edit") + filtro),
                                   Controle<QWidget>(QStringLiteral("bb") + filtro));
    if (m_departamentosPedidos) {
        auto edit = [this](const char *nome) { return Controle<QWidget>(QString::fromLatin1(nome)); };
        auto botao = [this](const char *nome) { return Controle<TBitBtn>(QString::fromLatin1(nome)); };
        m_departamentos = std::make_unique<TCriadorLookUpDepartamentalizacao>(
            edit("EditDepp"), edit("EditDeppDes"), botao("bbDepp"), edit("EditSecp"), edit("EditSecpDes"),
            botao("bbSecp"), edit("EditCat"), edit("EditCatDes"), botao("bbCat"), edit("EditScat"),
            edit("EditScatDes"), botao("bbScat"));
    }
    for (const Consulta &c : m_consultas) {
        QStringList itens = c.primeiros;
        // Each combo runs its own query, and all rows of the given column are appended in the
        // order returned.
        const std::unique_ptr<TQuery> q = AbrirConsulta(c.sql);
        for (; !q->Eof(); q->Next())
            itens << q->FieldByName(c.coluna)->AsString();
        c.combo->SetItems(itens);
        // An empty list, or escolhe being false, leaves nothing chosen. Otherwise the first item
        // is chosen.
        c.combo->SetItemIndex(itens.isEmpty() || !c.escolhe ? -1 : 0);
    }
    AposCriacao();
}

// A tipo other than 1 or 2, or a sender that is not a registered code edit, leaves sql untouched.
// sql() is called at each request, so dependent levels read their parent's current text.
void TFormRelFiltro::RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const
{
    for (const Codigo &c : m_codigos)
        if (c.codigo == Sender) {
            if (tipo == 1)
                sql = c.sql().porCodigo;
            else if (tipo == 2)
                sql = c.sql().busca;
            return;
        }
}

TCriadorLookup *TFormRelFiltro::LookupDe(const QString &filtro) const
{
    // The first lookup registered under the filter is returned. Before FormCreate, or for an
    // unknown filter, the result is null.
    for (const Codigo &c : m_codigos)
        if (c.filtro == filtro)
            return c.lookup;
    return nullptr;
}

int TFormRelFiltro::IndiceDe(const QString &escolha) const
{
    // An editable combo returns the index of the item matching the typed text, or -1 if none
    // matches. Any other control type throws.
    QWidget *w = ControleObrigatorio(this, escolha, "QWidget");
    if (auto *combo = qobject_cast<kv::ComboBase *>(w)) {
        // A list the user may type into counts the item whose text was
        // typed; a text of no item chooses none.
        if (combo->isEditable())
            return int(combo->Items().indexOf(combo->Text()));
        return combo->ItemIndex();
    }
    if (auto *radio = qobject_cast<TRadioGroup *>(w))
        return radio->ItemIndex();
    throw Exception(QStringLiteral("\"%1\" não é uma lista de escolha.").arg(escolha));
}

int TFormRelFiltro::TipoSaida() const
{
    const int indice = rgFormato->ItemIndex();
    // A missing or out-of-range choice falls back to 0, the viewer.
    return indice >= 0 && indice <= 2 ? indice : 0;
}

void TFormRelFiltro::ExecutaRelatorio(const QString &relatorio,
                                      const std::function<void(ParametrosRelatorio &)> &parametros)
{
    TRelatorioVisualizador r(relatorio);
    // All parameters are read before Executa, so a refused field throws before the report starts.
    ParametrosRelatorio p(*this);
    parametros(p);
    p.AplicaEm(r);
    r.Executa(TipoSaida());
}

void TFormRelFiltro::bbImprimirClick(TObject *)
{
    // Typed values are checked first, then the screen's own Verifica, and only then are the
    // parameters read. The Visualizador route uses Relatorio(), and the Gerenciador route lets
    // errors rise. On any other route, print manager errors are contained: EAbort ends silently,
    // other standard exceptions become a message, and a refused field is rethrown so
    // executaRecusando can focus it.
    if (!valoresLegiveis() || !Verifica())
        return;
    executaRecusando([this] {
        if (RotaExecucao == Rota::Visualizador) {
            ExecutaRelatorio(Relatorio(), [this](ParametrosRelatorio &p) { Parametros(p); });
            return;
        }
        auto gerenciador = [this] {
            ParametrosRelatorio p(*this);
            Parametros(p);
            // Operacao selects the print manager operation, and SeparadorFinal decides whether the
            // parameter text ends with "&".
            GerenciadorImpressao(Operacao, p.TextoGerenciador(SeparadorFinal));
        };
        if (RotaExecucao == Rota::Gerenciador) {
            gerenciador();
            return;
        }
        try {
            gerenciador();
        } catch (const EAbort &) {
            // The print manager with no layout for the operation ends silently.
        } catch (const TExcecaoEdit &) {
            throw;
        } catch (const std::exception &e) {
            Mensagem(QString::fromUtf8(e.what()), 4);
        }
    });
}
