/*
 * Supplies the SQL text of the product register and of its lookups. A TProvedorSQL is a callable
 * given a kind and a string to fill: kind 1 sets the by-code statement, kind 2 the search
 * statement, and any other kind leaves the string untouched. ProvedorDeSQL builds such providers
 * from two fixed texts. The other functions pick fixed statements, build a statement around an
 * integer (a company or product code) written as digits, or choose a dataset's statement by its
 * name. Values supplied when the statements run are bound as the positional parameters :0, :1 and
 * :2.
 */
#include "registers/SqlProduto.h"

#include "core/Sessao.h"


namespace kv {

TProvedorSQL ProvedorDeSQL(const char *porCodigo, const char *busca)
{
    // Captures the two pointers, not copies of the text, so both must outlive the provider; string
    // literals do.
    return [porCodigo, busca](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = QString::fromUtf8(porCodigo);
        else if (tipo == 2)
            sql = QString::fromUtf8(busca);
    };
}

QString SqlDescricoesProduto()
{
    // Gives one row of descriptions for a product in a company: :0 is the company's partner code
    // and :1 the product code. The inner joins on the company and its tax regime give no row when
    // the company is not found. Stock (est) is left-joined, so its descriptions are null for a
    // product without stock in that company. The PIS/COFINS description is limited to one row.
    return QStringLiteral(
        "Select  (select scatdes from scat where proscatcod=scatcod),        (select catdes from cat where catcod "
        "= procatcod),        (select secpdes from secp where secpcod = prosecpcod),        (select deppdes from "
        "depp where deppcod = prodeppcod),        (select marcasdes from marcas where marcascod = promarcascod),  "
        "      (select appdes from app where appcod=estappcod),        (select cedes from ce where "
        "cecod=estcecod),         (select famdes from fam where famcod=profamcod),         (select ncmdes from "
        "ncm where ncmnum=proncm),         (select cestdes from cest where cestnum = procest),         (select "
        "gendes from genero where gencod = estgenero),         (select pardes from par where parcod = "
        "procadusuparcod),         (select pardes from par where parcod = proaltusuparcod),         Cast((select "
        "cst_ipides from cst_ipi where cst_ipicod = estcstipicod ) as varchar(254))         ,Cast((              "
        "  select cstpiscofins_descricao                from cstpiscofins                where cstpiscofins_cod "
        "= estcstpiscofinscod                         and cstpiscofins_regtribcod = regtribcod                "
        "limit "
        "1         ) as varchar(254)) from pro      join emp on empparcod = :0      join regtrib on regtribcod = "
        "empregtribcod      left join est on estprocod = procod                       and estempparcod = "
        "empparcod where procod = :1 ");
}

QString SqlTributacaoProduto()
{
    // For product :0, the product's own tax rows (tribpro) take precedence over those of its NCM
    // (trib) through coalesce, for the regime, the origin and destination states, and the tax
    // group. Distinct removes the repeats that the company join can add.
    return QStringLiteral(
        "select  distinct regtribcod,regtribdes, coalesce(tribprouforig,tribuforig) as "
        "tribuforig,coalesce(tribproufdest,tribufdest) as tribufdest, gtcfopcod,gtcod as tribgtcod,gtdes,gtaliqicms "
        "from pro   left join tribpro on procod=tribproprocod   left join trib on proncm=tribncm   left join emp on "
        "empregtribcod=coalesce(tribproregtribcod,tribregtribcod)   left join regtrib on "
        "regtribcod=coalesce(tribproregtribcod,tribregtribcod)   left join gt on "
        "gtcod=coalesce(tribprogtcod,tribgtcod) where procod=:0 order by regtribcod,tribuforig,tribufdest");
}

QString SqlCodigoLivreProduto()
{
    // Answers code :0 only when it lies between 1 and the sequence's last value and neither a
    // product row nor a stock row uses it. No row means the code is taken or beyond the sequence;
    // with a last value of 0 the series is empty.
    return QStringLiteral(
        "select distinct seq_procod from generate_series(1,(SELECT coalesce(last_value,0) FROM seq_pro)) as seq_procod "
        "left join pro on procod = seq_procod left join est on estprocod =  seq_procod where procod is null and "
        "estprocod is null and seq_procod =:0 ");
}

QString SqlCodigosLivresProduto()
{
    // Lists the same free codes whose text matches :0 with like, highest first. For example, with
    // a last value of 130, the pattern '12%' lists the free codes among 12 and 120 to 129,
    // starting from 129.
    return QStringLiteral(
        "select distinct cast(seq_procod as integer) as Codigo,'' as Disponivel from generate_series(1,(SELECT "
        "coalesce(last_value,0) FROM seq_pro)) as seq_procod left join pro on procod = seq_procod left join est on "
        "estprocod =  seq_procod where procod is null and estprocod is null and cast(seq_procod as varchar(254)) like "
        ":0 order by cast(seq_procod as integer) desc ");
}

QString SqlProdutoPorCodigoBarras()
{
    // The typed barcode is a parameter, never part of the statement.
    return QStringLiteral("select procod from pro join uve on uveprocod = procod and uvecodbar = :0 limit 1");
}

QString SqlListagemProdutos()
{
    // The inner join on marcas leaves out products without a brand row.
    return QStringLiteral("select procod,cast(prodes as varchar(50)) as Descrição,marcasdes as SubSegmento from pro "
                          "      join marcas on promarcascod=marcascod order by Descrição");
}

TProvedorSQL ProvedorCodigoLivre()
{
    return [](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = SqlCodigoLivreProduto();
        else if (tipo == 2)
            sql = SqlCodigosLivresProduto();
    };
}

TProvedorSQL ProvedorFamilia()
{
    return ProvedorDeSQL("select famdes from fam where famcod=:0;",
                    "select famcod,famdes from fam where famdes like :0 order by famdes;");
}

TProvedorSQL ProvedorAplicacao()
{
    return ProvedorDeSQL("select appdes from app where appcod = :0",
                    "select appcod, appdes from app where appdes like :0 order by appdes");
}

TProvedorSQL ProvedorCategoriaComissao()
{
    return ProvedorDeSQL("select cedes from ce where cecod=:0",
                    "select cecod,cedes from ce where cedes like :0  order by cedes;");
}

TProvedorSQL ProvedorFornecedorCadastro()
{
    // Only partners that have a supplier row (forn) are found.
    return ProvedorDeSQL("select pardes,parfan from par      join forn on forparcod = parcod where parcod=:0",
                    "select parcod,pardes as Descrição,parfan as Fantasia,parcnpjcpf as CNPJ from par      "
                    "join forn on forparcod = parcod where pardes like :0 order by pardes");
}

TProvedorSQL ProvedorFornecedorProduto()
{
    // Finds suppliers named in product-supplier rows (fpe). Distinct keeps one row per supplier in
    // the search, however many products it supplies.
    return ProvedorDeSQL("select pardes as fornecedor,parfan from par join fpe on fpeforparcod = parcod and "
                    "fpeforparcod =:0 ",
                    "select distinct fpeforparcod,pardes as fornecedor,parfan as Fantasia from par join fpe "
                    "on  fpeforparcod = parcod and pardes like :0 order by fornecedor ");
}

TProvedorSQL ProvedorCstIpi()
{
    // Both statements keep only the codes whose integer value is 50 or above.
    return ProvedorDeSQL(
        "select cast(cst_ipides as varchar(254)) from cst_ipi where cst_ipicod=:0       and cast(cst_ipicod as "
        "integer ) >= 50 ",
        "select cast(cst_ipicod as varchar(10)) as CST,cast(cst_ipides as varchar(254)) AS DESCRICAO  from "
        "cst_ipi where cst_ipides like :0       and cast(cst_ipicod as integer ) >= 50 order by cst_ipides;");
}

TProvedorSQL ProvedorCstPisCofins()
{
    // The company is the session's integer; only the typed code is a parameter.
    return [](QObject *, quint8 tipo, QString &sql) {
        // Built on every call, so the current value of CodigoEmpresa is used. It keeps the codes
        // of the company's tax regime whose nature is not 'E'.
        const QString juncao = QStringLiteral("      join regtrib on regtribcod = cstpiscofins_regtribcod         "
                                              "join emp on empregtribcod = regtribcod                             "
                                              "      and empparcod = %1                 and cstpiscofins_nat <> 'E' ")
                                   .arg(CodigoEmpresa);
        if (tipo == 1)
            sql = QStringLiteral("select cast(cstpiscofins_descricao as varchar(254)) from cstpiscofins") + juncao +
                  QStringLiteral("where cstpiscofins_cod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select cstpiscofins_cod as Codigo,cast(cstpiscofins_descricao as varchar(254)) as "
                                 "Descrição from cstpiscofins") +
                  juncao + QStringLiteral("where cstpiscofins_descricao like :0 order by cstpiscofins_descricao;");
    };
}

QString SqlDadosCadastroProduto(const QString &dataset)
{
    // Pairs each dataset name with its statement. The parameter order differs: QueryEst and
    // QueryFPE take the product then the company, while QLote and QueryEstLoteMv take the company
    // first. In QueryEst, qtdedisp subtracts the reserved, blocked, pending and divergent
    // quantities, for example 10 - 2 - 1 - 0 - 0 = 7.
    static const char *const sql[][2] = {
        {"QueryPro", "select * from pro where procod = :0"},
        {"QueryEst",
         "select est.*, estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg as qtdedisp from est "
         "where estprocod = :0 and estempparcod = :1"},
        {"QueryFPE",
         "select fpe.*, cast(fpeprodes as character (254)) as fpeprodes from fpe "
         "where fpeprocod=:0 and fpeempparcod =:1"},
        {"QUVE", "select *  from uve where uveprocod =:0"},
        {"QueryCB", "Select * From cb where cbprocod = :0"},
        {"QProCorte",
         "select procorte.*,prodes from procorte   join pro on procod = procorteitemprocod where "
         "procorteprincprocod = :0"},
        {"QProConversao",
         "select proconvert.*,prodes from proconvert   join pro on procod = proconvertmpprocod where "
         "proconvertprocod= :0"},
        {"QueryItens",
         "select cbicbprocod, cbiitemprocod, prodes, cbiqtde from cbi join pro on "
         "cbiitemprocod=procod where cbicbprocod=:0"},
        {"QLote",
         "select lotecod,lotedes,lotepartida,lotedtfab,lotedtvenc,estloteqtde from lote   left "
         "join estlote on estlotelotecod = lotecod                        and estloteprocod = "
         "loteprocod                        and estloteempparcod = :0 where loteprocod = :1 "},
        {"QueryEstLoteMv",
         "select estlotemvcod, estlotemvcadhorario, estlotemvnatcod, estlotemvesp, "
         "estlotemvuvemult, estlotemvqtde, estlotemvqtdelote, cast(estlotemvrotina as "
         "varchar(254)) as estlotemvrotina, cast(estlotemvhistorico as varchar(254)) as "
         "estlotemvhistorico, estlotemvdoccod, estlotemvcadusuparcod, pardes from estlotemv left "
         "join par on parcod = estlotemvcadusuparcod where estlotemvempparcod = :0 and "
         "estlotemvprocod = :1 and estlotemvlotecod = :2 order by estlotemvcadhorario desc"},
    };
    // An exact, case-sensitive match on the name; an unknown name returns an empty string.
    for (const auto &d : sql)
        if (dataset == QLatin1String(d[0]))
            return QString::fromLatin1(d[1]);
    return QString();
}

QString SqlExclusaoCadastroProduto()
{
    // :OLD_procod names the old value of the row being deleted, in the naming of the update
    // object; it is not a positional parameter.
    return QStringLiteral("delete from pro where procod = :OLD_procod");
}

TProvedorSQL ProvedorMarcaEmLinha()
{
    // Keeps only brands that have a product with a stock row whose estforalinha is 'N'. Distinct
    // removes the repeats from several products or companies.
    return ProvedorDeSQL("select distinct marcasdes from marcas join pro on promarcascod = marcascod join est on "
                         "estprocod "
                         "= procod and estforalinha = 'N' where marcascod = :0",
                         "select distinct marcascod, marcasdes from marcas join pro on promarcascod = marcascod join "
                         "est on "
                         "estprocod = procod and estforalinha = 'N' where marcasdes like :0 order by marcasdes");
}

TProvedorSQL ProvedorNcm()
{
    // The description is cast to varchar for the like comparison.
    return ProvedorDeSQL("select ncmdes from ncm where ncmnum =:0 ",
                         "select ncmnum,ncmdes as Descrição from ncm where cast(ncmdes as varchar(254)) like "
                         ":0 order by ncmdes");
}

TProvedorSQL ProvedorUnidade()
{
    return ProvedorDeSQL("select undes from unidade where uncod = :0",
                         "select uncod as Código, undes as Descrição from unidade where (undes like :0) order by "
                         "undes");
}

QString SqlConversaoProduto(quint8 tipo, int proprio)
{
    // The own code is an integer.
    const QString codigo = QString::number(proprio);
    // Both kinds leave out the product itself; its code is written as digits, so proprio 15 gives
    // "procod <>15". Any other kind returns an empty string.
    if (tipo == 1)
        return QStringLiteral("select prodes from pro where procod =:0       and procod <>") + codigo;
    if (tipo == 2)
        return QStringLiteral("select procod as Codigo,prodes as Descrição from pro where cast(prodes as "
                              "varchar(254)) like :0       and procod <>")
               + codigo + QStringLiteral(" order by prodes");
    return QString();
}

QString SqlBuscaCadastroProduto(int empresa)
{
    // Lists 'PR' products stocked in the company given. The 'P' unit row and the 'P' supplier row
    // are left-joined, so a product without them still appears with nulls, and one with several
    // such rows appears more than once.
    return QStringLiteral("select procod, uvedispven as Disponivel, prodes as descricao,uvedes as Embalagem,       "
                          "marcasdes as Marca,proref as Ref,       proncm as NCM, fpecodproforn as Cod_Fornecedor, "
                          "uvecodbar as Cod_Barras from pro      join est    on estprocod    = procod      join "
                          "marcas on promarcascod = marcascod      left join uve on uveprocod = procod and          "
                          "             uvetipo = 'P'             left join fpe on fpeprocod = procod               "
                          "            and fpeempparcod = estempparcod                       and fpetipo = 'P'       "
                          " where  estempparcod = ")
           + QString::number(empresa)
           + QStringLiteral(" and        prodes like :0        and protipo = 'PR' order by prodes");
}

QString SqlCopiaProduto(int procod)
{
    // The code is written as digits, so 42 gives "procod=42".
    return QStringLiteral("select * from pro where procod=") + QString::number(procod);
}

} // namespace kv
