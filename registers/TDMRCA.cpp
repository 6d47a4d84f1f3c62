/*
 * Builds and opens the lists of a sales representative screen: the representative's customers,
 * receivable titles in detail and by collection type, returns per invoice and by reason,
 * exchanges, bonuses and the representative's own portfolio, plus fixed statements for the
 * representatives' relation and for orders and invoices since a debit/credit start date. Each Sql*
 * method turns a filter into a Comando of SQL text and bound values, and the matching Seleciona*
 * method opens it through abre and fills a Totais with a row count, a column sum and a summary
 * line. Imprime and Exporta then work on whichever dataset was last opened, and the printed
 * parameters come from the totals the last selection left. The constructor wires every query and
 * its data source and publishes the instance in the global DMRCA.
 */
#include "registers/TDMRCA.h"

#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QDir>
#include <QLocale>

// Set by the constructor. The destructor clears it only while it still points at that instance.
TDMRCA *DMRCA = nullptr;

namespace tdmrca {

using Comando = TDMRCA::Comando;

// The order line of a tab, descending when "Crescente" is not ticked.
QString ordem(const char *const linhas[], int quantas, int item, bool crescente)
{
    const QString linha = QString::fromLatin1(linhas[item >= 0 && item < quantas ? item : 0]);
    return crescente ? linha : linha + QStringLiteral(" desc ");
}

// A code typed in a filter, bound as the whole number of its text; nothing
// when the field is empty. A text that is no whole number is refused naming
// its field, never read as code 0 (an empty list that looks like an answer).
void codigo(QStringList &linhas, QVariantList &valores, const char *linha, const QString &texto, const char *rotulo)
{
    const std::optional<int> numero = kv::InteiroDoCampo(texto, QString::fromUtf8(rotulo));
    if (!numero)
        return;
    // The line and its value are appended together, so a filter left empty adds neither the
    // condition nor a bound value.
    linhas << QString::fromLatin1(linha);
    valores << *numero;
}

// The count and the sum of a column, walking from the first row; the query
// is left on its first row.
void conta(TQuery &query, const char *coluna, TDMRCA::Totais &totais)
{
    // Reset first, so a query with no rows reports quantity 0 and a zero value. A null column only
    // counts rows, and the field is looked up once, before the walk.
    totais = {};
    TField *valor = coluna ? query.FieldByName(QString::fromLatin1(coluna)) : nullptr;
    for (query.First(); !query.Eof(); query.Next()) {
        ++totais.quantidade;
        if (valor)
            totais.valor += valor->AsDecimal();
    }
    // Rewound so the grid and the report start from the first row rather than past the last.
    query.First();
}

QString quantidade(int n)
{
    // Pads to at least two digits: 3 gives "03", while 123 stays "123".
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// "Qt.Títulos: 03              Total: 1.234,50"
QString resumoTitulos(const TDMRCA::Totais &t, bool quantidadeFormatada)
{
    // With quantidadeFormatada false the count is written plainly, so 3 shows as "3"; only the
    // portfolio summary uses that form.
    return QStringLiteral("Qt.Títulos: ") + (quantidadeFormatada ? quantidade(t.quantidade) : QString::number(t.quantidade))
           + QStringLiteral("              Total: ") + t.valor.format(u"#,##0.00");
}

// A number as the report parameters carry it: plain, with a decimal comma.
QString numeroSimples(const kv::Decimal &v)
{
    // Only swaps each point of the decimal's text for a comma. No thousands separator is added,
    // unlike the format used for the summaries.
    return v.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// Each row pairs the label offered in the status list with the condition it adds. Row 0 adds
// nothing, and ItensStatus lists the labels in this order, so the list's index selects the row.
const char *const kStatus[][2] = {
    {"Todos os Títulos", ""},
    {"Não Baixados", "and docsta <> 'BA' "},
    {"Em Aberto", "and docsta = 'LA' "},
    {"Baixados", "and docsta = 'BA' "},
    {"Aguardando Compensação", "and docsta = 'AC' "},
    {"Antecipados", "and docsta = 'AN' "},
    {"Devolvidos Reapresentáveis", "and docsta = 'DR' "},
    {"Custódia de Cheque", "and docsta = 'CS' "},
    {"Devolvidos Definitivos", "and docsta = 'DD' "},
};

// The receivable titles both titles statements read.
const QStringList kTitulosDe{QStringLiteral("from doc"), QStringLiteral("join par on docdevparcod=parcod"),
                             QStringLiteral("join tc on tccod=doctccod"),
                             QStringLiteral("where doctipo in ('CRC','CRO') and docsta not in ('RN','EX') ")};

// What the detailed titles and their totals by collection type share after
// the status line: company and representative, date, customer and
// collection type.
void filtrosTitulos(QStringList &linhas, QVariantList &valores, int empresa, int rca,
                    const TDMRCA::FiltroTitulos &f)
{
    // Status 0 or any index outside the table adds no condition. For example, status 3 adds "and
    // docsta = 'BA'".
    if (f.status > 0 && f.status < int(std::size(kStatus)))
        linhas << QString::fromUtf8(kStatus[f.status][1]);
    // Company and representative are always bound first, as values 0 and 1.
    linhas << QStringLiteral("and docempparcod=:0 and docrcaparcod=:1");
    valores << empresa << rca;
    // Option 1 filters by due date; any other option filters by launch date.
    const QString data = QLatin1String(f.data == 1 ? "docdvenc" : "docdlan");
    // The period arrives as literal text with the dates written in it, not as bound values.
    if (const QString linha = TDMRCA::LinhaPeriodo(data, f.periodo); !linha.isEmpty())
        linhas << linha;
    // Customer and collection type are each bound only when typed; a text that is no whole number
    // stops the statement before it is built.
    codigo(linhas, valores, "and docdevparcod=:2", f.cliente, "Cliente");
    codigo(linhas, valores, "and doctccod=:3", f.cobranca, "Cobrança");
}

} // namespace tdmrca


TDMRCA::TDMRCA(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMRCA"));
    DMRCA = this;
    // The pairs and the names below must stay aligned index by index. Each query is named,
    // attached to vuzov and given its data source, and AutoEdit is switched off on every data
    // source.
    const std::pair<TQuery *, TDataSource *> pares[] = {
        {&QueryCli, &dsCli},       {&QueryTit, &dsTit},     {&QueryTitCob, &dsTitCob}, {&QueryNFDev, &dsNFDev},
        {&QueryDevMot, &dsDevMot}, {&QueryTroca, &dsTroca}, {&QCart, &DSCart},         {&QueryBon, &DsBon},
        {&QRelacao, &DsRelacao},   {&QDCPed, &DsDCPed},     {&QDCFat, &DsDCFat},
    };
    const char *const nomes[] = {"QueryCli",   "QueryTit", "QueryTitCob", "QueryNFDev", "QueryDevMot", "QueryTroca",
                                 "QCart",      "QueryBon", "QRelacao",    "QDCPed",     "QDCFat"};
    for (size_t i = 0; i < std::size(pares); ++i) {
        pares[i].first->SetName(QString::fromLatin1(nomes[i]));
        pares[i].first->SetDatabase(vuzov);
        pares[i].second->SetDataSet(pares[i].first);
        pares[i].second->AutoEdit = false;
    }

    // A fixed statement reopened by SelecionaDevolucoes. Value 0 is compared with like against the
    // company code cast to text, which is why that caller passes the company as a string; value 1
    // is the representative.
    QueryDevMot.SQL.SetText(QStringLiteral(
        "select nfrcaparcod,nf_tdvnf_id,tdvnf_descricao,\n"
        "count(nf_tdvnf_id) as qt_dev,\n"
        "case when sum(round(nfivt,2)) is null then 0 else sum(round(nfivt,2)) end as valor\n"
        "from nf\n"
        "join opnf on nfopnfcod=opnfcod and opnftopnfcod='DC' and opnfsta<>'C'\n"
        "and nfsta<>'EX' and cast(nfempparcod as varchar) like :0\n"
        "join nfi on nfinfcod = nfcod\n"
        "join tdvnf on tdvnf_id = nf_tdvnf_id\n"
        "where nfrcaparcod=:1\n"
        "group by nfrcaparcod,nf_tdvnf_id,tdvnf_descricao"));

    // Covers orders from the representative's rca_d_debcred up to today. When that date is null,
    // coalesce falls back to the order's own date, so every order up to today counts. The case
    // returns 0 when the total is zero instead of dividing; for example, sale 110 against total
    // 100 gives dif 10 and perc_dif 10.
    QDCPed.SQL.SetText(QStringLiteral(
        "select cast(pvcadhorario as date) as dt_ped,pvcod,pvcliparcod,pardes,\n"
        "sum(pvivlven*pviqtdeate) as ped_ven,\n"
        "sum(pvivltab*pviqtdeate) as ped_tab,\n"
        "sum(pvivlven*pviqtde)-sum(pvivltotal*pviqtde) as dif,\n"
        "case when sum(pvivltotal*pviqtde) = 0 then 0\n"
        "     else (sum(pvivlven*pviqtde)-sum(pvivltotal*pviqtde))/sum(pvivltotal*pviqtde)*100 end as perc_dif\n"
        "from pv\n"
        "join opnf on opnfcod=pvopnfcod and opnftopnfcod='VE' and opnfsta<>'C'\n"
        "join pvi on pvipvcod=pvcod and pvipvempparcod=pvempparcod\n"
        "join par on parcod=pvcliparcod\n"
        "join rca on rcaparcod=pvrcaparcod\n"
        "where pvempparcod=:0 and pvrcaparcod=:1 and pvsta in ('AA','AP','MP','MT')\n"
        "and cast(pvcadhorario as date) between coalesce(rca_d_debcred,cast(pvcadhorario as date)) and current_date\n"
        "group by cast(pvcadhorario as date),pvcod,pvcliparcod,pardes\n"
        "order by 1,2"));

    // Same scheme for invoiced sales of the three listed operation types, emitted on or after
    // rca_d_debcred, or at any date when it is null. perc_dif is 0 when the table value is zero.
    QDCFat.SQL.SetText(QStringLiteral(
        "select fat_nf_cod,fat_nf_num,fat_nf_serie,fat_nf_dtemi,fat_par_cod,fat_par_des,\n"
        "sum(fat_vl) as fat_vl,sum(fat_vltab) as fat_vltab,\n"
        "sum(fat_vl)-sum(fat_vltab) as dif,\n"
        "case when sum(fat_vltab) = 0 then 0 else (sum(fat_vl)-sum(fat_vltab))/sum(fat_vltab)*100 end as perc_dif\n"
        "from sd.vw_fat\n"
        "join rca on rcaparcod=fat_rca_cod\n"
        "where fat_emp_cod=:0 and fat_rca_cod=:1 and fat_opnf_tipo in ('VE','VI','VV')\n"
        "and fat_nf_sta<>'EX' and cast(fat_nf_dtemi as date) >= coalesce(rca_d_debcred,cast(fat_nf_dtemi as date))\n"
        "group by fat_nf_cod,fat_nf_num,fat_nf_serie,fat_nf_dtemi,fat_par_cod,fat_par_des\n"
        "order by fat_nf_dtemi,fat_nf_num"));

    // Takes no parameters: it lists every representative ordered by name, with the commission type
    // and the situation spelled out.
    QRelacao.SQL.SetText(QStringLiteral(
        "select rcaparcod,parcnpjcpf,pardes,parfan,pardddcel,parcel,rcacrcod,crdes,rca_debcred,\n"
        "case when rca_tipo_comissao='P' then 'Produto' else 'Cobrança' end as tipo_comissao,\n"
        "parrua,parbai,mundes,munufsigla,\n"
        "case when parsit='A' then 'Ativo' else 'Intivo' end as situacao,rcaav,cva_descricao,\n"
        "concat_ws(' ',rcaobs1,rcaobs2,rcaobs3) as obs\n"
        "from rca\n"
        "join par on parcod=rcaparcod\n"
        "left join mun on muncod=parmuncod\n"
        "left join cr on crcod=rcacrcod\n"
        "left join classificacao_vendedor_apoio on cva_id=rca_cva_id\n"
        "order by pardes"));
}

TDMRCA::~TDMRCA()
{
    // The check keeps a newer module from being unpublished when an older one is destroyed.
    if (DMRCA == this)
        DMRCA = nullptr;
}

const QStringList &TDMRCA::ItensStatus()
{
    // Built once, on the first call, from the labels of kStatus in table order.
    static const QStringList itens = [] {
        QStringList l;
        for (const auto &s : tdmrca::kStatus)
            l << QString::fromUtf8(s[0]);
        return l;
    }();
    return itens;
}

QString TDMRCA::LinhaPeriodo(const QString &coluna, const Periodo &periodo)
{
    // Returns nothing when "any date" is ticked or no column is given. Otherwise the condition
    // bounds the column's date between the start day at 00:00:00 and the end day at 23:59:59, both
    // written as yyyy-MM-dd.
    if (periodo.qualquerData || coluna.isEmpty())
        return QString();
    return QStringLiteral("and (cast(") + coluna + QStringLiteral(" as date) between '")
           + periodo.inicio.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00' and '")
           + periodo.fim.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59')");
}

// The representative is value 0 and the locality value 1. Situation 1 keeps inactive customers and
// any other value keeps active ones; order 0 sorts by name and order 1 by locality.
TDMRCA::Comando TDMRCA::SqlClientes(int rca, const FiltroClientes &f)
{
    Comando c;
    QStringList l{QStringLiteral("select parcod,pardes,clibloq,parfan,"),
                  QStringLiteral("cliducomp,cast(now() as date)-cliducomp as dia_ult_comp,"),
                  QStringLiteral("locdes"),
                  QStringLiteral("from cli join par on clircaparcod=:0 and cliparcod=parcod"),
                  QStringLiteral("join loc on cliloccod=loccod")};
    c.valores << rca;
    l << (f.situacao == 1 ? QStringLiteral("and parsit='I'") : QStringLiteral("and parsit='A'"));
    if (f.somenteBloqueados)
        l << QStringLiteral("and clibloq='S'");
    tdmrca::codigo(l, c.valores, "and loccod=:1", f.localidade, "Localidade");
    static const char *const ordens[] = {"order by pardes", "order by locdes"};
    l << tdmrca::ordem(ordens, 2, f.ordem, f.crescente);
    c.sql = l.join(QLatin1Char('\n'));
    return c;
}

// Restricted to doc_cart_codigo = 1 on top of the shared title filters. Order 0 sorts by due date,
// order 1 by customer and order 2 by value.
TDMRCA::Comando TDMRCA::SqlTitulos(int empresa, int rca, const FiltroTitulos &f)
{
    Comando c;
    QStringList l{QStringLiteral("select"),
                  QStringLiteral("docdvenc,parcod,cast(pardes as varchar(30))as pardes,parfone,docv,tctdoc,docdlan,"),
                  QStringLiteral("doc_notafiscal,docnum,docbancod,docag,doccc,docsta,"),
                  QStringLiteral("f_atraso(docdbai, docdvenc, docdpag ) as atraso,"),
                  QStringLiteral("f_calc_juros(docempparcod,docdvenc,docv,'J') as juros")};
    l << tdmrca::kTitulosDe << QStringLiteral("and doc_cart_codigo = 1");
    tdmrca::filtrosTitulos(l, c.valores, empresa, rca, f);
    l << QStringLiteral("group by docempparcod,docdvenc,doccod,docv,parcod,pardes,parfone,")
      << QStringLiteral("tctdoc,docdlan,doc_notafiscal,docnum,docbancod,")
      << QStringLiteral("docag,doccc,docsta,atraso");
    static const char *const ordens[] = {"order by cast(docdvenc as date)", "order by pardes", "order by docv"};
    l << tdmrca::ordem(ordens, 3, f.ordem, f.crescente);
    c.sql = l.join(QLatin1Char('\n'));
    return c;
}

// Uses the same filters without the doc_cart_codigo line and adds no values of its own. It groups
// by collection type and always sorts by value, largest first.
TDMRCA::Comando TDMRCA::SqlTitulosCobranca(int empresa, int rca, const FiltroTitulos &f)
{
    Comando c;
    QStringList l{QStringLiteral("select"),
                  QStringLiteral("tccod,tcdes,tctdoc,sum(round(docv,2)) as valor,"),
                  QStringLiteral("sum(round(f_calc_juros(docempparcod,docdvenc,docv,'J'),2)) as juros")};
    l << tdmrca::kTitulosDe;
    tdmrca::filtrosTitulos(l, c.valores, empresa, rca, f);
    l << QStringLiteral("group by tccod,tcdes,tctdoc") << QStringLiteral("order by valor desc");
    c.sql = l.join(QLatin1Char('\n'));
    return c;
}

// Returns are tied to the representative through the customers assigned to him (clircaparcod), not
// through the invoice's own representative. The period applies to the emission date.
TDMRCA::Comando TDMRCA::SqlDevolucoes(int empresa, int rca, const FiltroDevolucoes &f)
{
    Comando c;
    QStringList l{
        QStringLiteral("select nfrcaparcod,nfnum,nfserie,nfdtemi,parcod,pardes,"),
        QStringLiteral("case when sum(round(nfivl,2)) is null then 0 else sum(round(nfivl,2)) end as valor"),
        QStringLiteral("from nf"),
        QStringLiteral("join nfi on nfinfcod = nfcod"),
        QStringLiteral("join opnf on nfopnfcod=opnfcod and opnftopnfcod='DC' and opnfsta<>'C'"),
        QStringLiteral("and nfsta<>'EX' and nfempparcod = :0"),
        QStringLiteral("join cli on clircaparcod=:1 and cliparcod=nfparcod "),
        QStringLiteral("join par on nfparcod=parcod")};
    c.valores << empresa << rca;
    if (const QString linha = LinhaPeriodo(QStringLiteral("nfdtemi"), f.periodo); !linha.isEmpty())
        l << linha;
    l << QStringLiteral("group by nfrcaparcod,nfnum,nfserie,nfdtemi,parcod,pardes");
    static const char *const ordens[] = {"order by nfdtemi", "order by pardes", "order by valor"};
    l << tdmrca::ordem(ordens, 3, f.ordem, f.crescente);
    c.sql = l.join(QLatin1Char('\n'));
    return c;
}

// The inner query sums, per invoice, either the bonus or the exchange column as fat_vl; the outer
// one keeps invoices of type BV or TR for the company and representative. A date option outside
// 0..2 adds no period line at all.
TDMRCA::Comando TDMRCA::SqlTrocas(int empresa, int rca, bool bonificacoes, const FiltroNotas &f)
{
    Comando c;
    QStringList l{
        QStringLiteral("select * "),
        QStringLiteral("from (   "),
        QStringLiteral("select  "),
        QStringLiteral("fat_nf_cod,fat_nf_num,fat_nf_serie,fat_par_cod,fat_par_des,sum(%1) as fat_vl,fat_opnf_tipo,"
                       "fat_emp_cod,fat_rca_cod, ")
            .arg(QLatin1String(bonificacoes ? "fat_vl_bo" : "fat_vl_tr")),
        QStringLiteral("fat_nf_dtemi,fat_nf_dtlan,fat_nf_dtsai  "),
        QStringLiteral("from sd.vw_fat  "),
        // The view keeps deleted invoices for the callers that want them.
        QStringLiteral("where fat_nf_sta is distinct from 'EX' "),
        QStringLiteral("group by fat_nf_cod,fat_par_cod,fat_par_des,fat_nf_num,fat_nf_serie,fat_opnf_tipo,fat_emp_cod,"
                       "fat_rca_cod, "),
        QStringLiteral("fat_nf_dtemi,fat_nf_dtlan,fat_nf_dtsai "),
        QStringLiteral(") as v "),
        QStringLiteral("join par on fat_par_cod=parcod "),
        QStringLiteral("where fat_opnf_tipo='%1' and fat_emp_cod=:0 and fat_rca_cod=:1 ")
            .arg(QLatin1String(bonificacoes ? "BV" : "TR"))};
    c.valores << empresa << rca;
    static const char *const datas[] = {"fat_nf_dtemi", "fat_nf_dtlan", "fat_nf_dtsai"};
    if (f.data >= 0 && f.data < 3)
        if (const QString linha = LinhaPeriodo(QString::fromLatin1(datas[f.data]), f.periodo); !linha.isEmpty())
            l << linha;
    static const char *const ordens[] = {"order by fat_nf_dtemi", "order by fat_par_des", "order by fat_vl"};
    l << tdmrca::ordem(ordens, 3, f.ordem, f.crescente);
    c.sql = l.join(QLatin1Char('\n'));
    return c;
}

TDMRCA::Comando TDMRCA::SqlCarteira(int empresa, int rca, const FiltroCarteira &f)
{
    Comando c;
    QStringList l{
        QStringLiteral("select creceb_emp_cod,creceb_sta,creceb_dtemi,creceb_dtlan,creceb_dtvenc,creceb_docnum,"
                       "cli.parcod,cli.pardes,cli.parfone,creceb_tc_tdoc,creceb_tc_cod,creceb_tc_des,creceb_vl,"
                       "creceb_vljuros as juros, creceb_vlatual,"
                       "f_atraso(creceb_dtbai,creceb_dtvenc,creceb_dtpag) as atraso "),
        QStringLiteral("from sd.vw_creceb "),
        QStringLiteral("join par cli on cli.parcod=creceb_dev_cod "),
        QStringLiteral("where 1=1 "),
        QStringLiteral("and creceb_emp_cod=:0 "),
        QStringLiteral("and creceb_dev_cod=:1 ")};
    // The debtor of these titles is the representative himself; a customer
    // typed in the filter takes his place, so that the filter shows that
    // customer's titles instead of never matching.
    const QString cliente = f.cliente.trimmed();
    // Value 0 is the company and value 1 the debtor: the typed customer, or the representative
    // when the field is blank.
    c.valores << empresa << (cliente.isEmpty() ? rca : cliente.toInt());
    // Situation 1 keeps the listed statuses, 2 keeps only 'BA', and any other value adds no status
    // condition.
    if (f.situacao == 1)
        l << QStringLiteral(" and creceb_sta in ('AC','AN','CS','DD','DR','EP','LA','NE','PT','RE') ");
    else if (f.situacao == 2)
        l << QStringLiteral(" and creceb_sta ='BA' ");
    // Unlike SqlTrocas, a date option out of range falls back to the launch date instead of
    // dropping the period.
    static const char *const datas[] = {"creceb_dtlan", "creceb_dtvenc", "creceb_dtemi"};
    if (const QString linha = LinhaPeriodo(QString::fromLatin1(datas[f.data >= 0 && f.data < 3 ? f.data : 0]),
                                           f.periodo);
        !linha.isEmpty())
        l << linha;
    tdmrca::codigo(l, c.valores, "and creceb_tc_cod=:2", f.cobranca, "Cobrança");
    static const char *const ordens[] = {"order by cast(creceb_dtvenc as date)", "order by cli.pardes",
                                         "order by creceb_vl"};
    l << tdmrca::ordem(ordens, 3, f.ordem, f.crescente);
    c.sql = l.join(QLatin1Char('\n'));
    return c;
}

void TDMRCA::abre(TQuery &query, const Comando &comando)
{
    kv::AbreComValores(query, comando.sql, comando.valores);
}

// Only a count is kept, taken from the query's record count; customers carry no value.
void TDMRCA::SelecionaClientes(int rca, const FiltroClientes &filtro)
{
    abre(QueryCli, SqlClientes(rca, filtro));
    TotaisClientes = {};
    TotaisClientes.quantidade = QueryCli.RecordCount();
    TotaisClientes.resumo = QStringLiteral("Qt.Clientes: ") + tdmrca::quantidade(TotaisClientes.quantidade);
}

void TDMRCA::SelecionaTitulos(int rca, const FiltroTitulos &filtro)
{
    // Runs before the statement, which calls f_calc_juros and f_atraso.
    kv::ExigeJurosRecebiveis();
    abre(QueryTit, SqlTitulos(CodigoEmpresa, rca, filtro));
    // Titles carry no discount, so the total equals the summed value. The by-collection list then
    // opens with the same filter and keeps no totals.
    tdmrca::conta(QueryTit, "docv", TotaisTitulos);
    TotaisTitulos.total = TotaisTitulos.valor;
    TotaisTitulos.resumo = tdmrca::resumoTitulos(TotaisTitulos, true);
    abre(QueryTitCob, SqlTitulosCobranca(CodigoEmpresa, rca, filtro));
}

void TDMRCA::SelecionaDevolucoes(int rca, const FiltroDevolucoes &filtro)
{
    abre(QueryNFDev, SqlDevolucoes(CodigoEmpresa, rca, filtro));
    tdmrca::conta(QueryNFDev, "valor", TotaisDevolucoes);
    TotaisDevolucoes.total = TotaisDevolucoes.valor;
    TotaisDevolucoes.resumo = tdmrca::resumoTitulos(TotaisDevolucoes, true);
    // The returns by reason follow the same company and representative.
    abre(QueryDevMot, {QueryDevMot.SQL.Text(), {QString::number(CodigoEmpresa), rca}});
}

kv::Decimal TDMRCA::PercentualDigitado(const QString &texto)
{
    // An empty field gives zero, so no discount is applied.
    return kv::NumeroDoCampo(texto, QStringLiteral("% Desconto")).value_or(kv::Decimal());
}

QString TDMRCA::ResumoNotas(const QString &rotulo, const Totais &t)
{
    // Pads each piece to its width and cuts longer text (the third argument): 18 columns for the
    // label and count, 25 for each of the others.
    auto peca = [](const QString &texto, int largura) { return texto.leftJustified(largura, QLatin1Char(' '), true); };
    return peca(rotulo + tdmrca::quantidade(t.quantidade), 18) + peca(QStringLiteral("Valor: ") + t.valor.format(u"#,##0.00"), 25)
           + peca(QStringLiteral("Desconto: ") + t.desconto.format(u"#,##0.00"), 25)
           + peca(QStringLiteral("Total: ") + t.total.format(u"#,##0.00"), 25);
}

void TDMRCA::selecionaNotas(TQuery &query, Totais &totais, bool bonificacoes, int rca, const FiltroNotas &filtro)
{
    // The percentage is read first: one that is no number stops before the
    // list changes.
    const kv::Decimal percentual = PercentualDigitado(filtro.percentualDesconto);
    abre(query, SqlTrocas(CodigoEmpresa, rca, bonificacoes, filtro));
    tdmrca::conta(query, "fat_vl", totais);
    totais.percentual = percentual;
    // Discount is the percentage over 100 times the summed value, kept to 2 decimals. For example,
    // 10 on 250,00 gives 25,00 and a total of 225,00.
    totais.desconto = totais.percentual.divide(100).multiply(totais.valor, 2);
    totais.total = totais.valor - totais.desconto;
    totais.resumo = ResumoNotas(QString::fromUtf8(bonificacoes ? "Qt.Bonificações: " : "Qt.Trocas: "), totais);
}

void TDMRCA::SelecionaTrocas(int rca, const FiltroNotas &filtro)
{
    selecionaNotas(QueryTroca, TotaisTrocas, false, rca, filtro);
}

void TDMRCA::SelecionaBonificacoes(int rca, const FiltroNotas &filtro)
{
    selecionaNotas(QueryBon, TotaisBonificacoes, true, rca, filtro);
}

void TDMRCA::SelecionaCarteira(int rca, const FiltroCarteira &filtro)
{
    // The receivables view computes interest and lateness with the
    // receivables' functions: it exists only once they do.
    kv::ExigeVisaoRecebiveis();
    abre(QCart, SqlCarteira(CodigoEmpresa, rca, filtro));
    tdmrca::conta(QCart, "creceb_vl", TotaisCarteira);
    TotaisCarteira.total = TotaisCarteira.valor;
    TotaisCarteira.resumo = tdmrca::resumoTitulos(TotaisCarteira, false);
}

// Indexed by the enum's order, which must match DadosListagem. Titulos and TitulosResumido print
// the same query through different report files.
QString TDMRCA::ArquivoListagem(Listagem listagem)
{
    static const char *const arquivos[] = {"RCARelCli.RAV",   "RCARelTitAb.RAV",  "RCARelTitAbRes.RAV",
                                           "RCARelTitAbCob.RAV", "RCARelNFDev.RAV", "RCARelTrocas.RAV",
                                           "RCARelCobCart.RAV", "RCARelBon.RAV"};
    return QString::fromLatin1(arquivos[int(listagem)]);
}

TDataSet *TDMRCA::DadosListagem(Listagem listagem)
{
    TDataSet *const dados[] = {&QueryCli, &QueryTit, &QueryTit, &QueryTitCob, &QueryNFDev, &QueryTroca,
                               &QCart,    &QueryBon};
    return dados[int(listagem)];
}

void TDMRCA::ParametrosListagem(Listagem listagem, const Vendedor &vendedor, QStringList &nomes,
                                QStringList &valores) const
{
    // The heading joins the company's city with the server's date, written as a two-digit day
    // followed by the Brazilian Portuguese month name and the year.
    const QString cidade =
        RetornaValor(QStringLiteral("select mundes from par join mun on parcod=:0 and parmuncod=muncod"), CodigoEmpresa)
            .toString();
    const QDate hoje = DataHoraServidor().date();
    const QString data = QStringLiteral("%1 de %2 de %3")
                             .arg(hoje.day(), 2, 10, QLatin1Char('0'))
                             .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(hoje.month()))
                             .arg(hoje.year());
    nomes = {QStringLiteral("Data"), QStringLiteral("RcaDes"), QStringLiteral("RcaCod"), QStringLiteral("RcaFone")};
    valores = {cidade + QStringLiteral(", ") + data, vendedor.nome, vendedor.codigo, vendedor.celular};
    auto mais = [&](const char *nome, const QString &valor) {
        nomes << QString::fromLatin1(nome);
        valores << valor;
    };
    auto notas = [&](const Totais &t) {
        mais("Valor", t.valor.format(u"#,##0.00"));
        mais("Desconto", t.desconto.format(u"#,##0.00"));
        mais("percdesc", t.percentual.format(u"#,##0.00"));
        mais("Total", t.total.format(u"#,##0.00"));
        mais("QtdeTitulos", QString::number(t.quantidade));
    };
    switch (listagem) {
    case Listagem::Clientes:
        // Counted from the query itself, and 0 when it is closed, rather than from TotaisClientes.
        mais("QtdeClientes", QString::number(QueryCli.Active() ? QueryCli.RecordCount() : 0));
        break;
    case Listagem::Titulos:
    case Listagem::TitulosResumido:
        mais("Total", tdmrca::numeroSimples(TotaisTitulos.valor));
        mais("QtdeTitulos", QString::number(TotaisTitulos.quantidade));
        break;
    case Listagem::TitulosCobranca:
        // Prints the by-collection list, but its total is the sum of the detailed titles, which
        // both lists share through the same filter.
        mais("Total", tdmrca::numeroSimples(TotaisTitulos.valor));
        break;
    case Listagem::Devolucoes:
        mais("Total", tdmrca::numeroSimples(TotaisDevolucoes.valor));
        mais("QtdeTitulos", QString::number(TotaisDevolucoes.quantidade));
        break;
    case Listagem::Trocas:
        notas(TotaisTrocas);
        break;
    case Listagem::Carteira:
        mais("Valor", TotaisCarteira.valor.format(u"#,##0.00"));
        mais("QtdeTitulos", QString::number(TotaisCarteira.quantidade));
        break;
    case Listagem::Bonificacoes:
        notas(TotaisBonificacoes);
        break;
    }
}

void TDMRCA::Imprime(Listagem listagem, const Vendedor &vendedor)
{
    TDataSet *dados = DadosListagem(listagem);
    // A list never opened, or one with no rows, only shows the message.
    if (!dados->Active() || dados->IsEmpty()) {
        Mensagem(QStringLiteral("Não há o que ser Impresso"), 8);
        return;
    }
    QStringList nomes, valores;
    ParametrosListagem(listagem, vendedor, nomes, valores);
    // The report reads the grid's rows under the dataset's own name.
    ExecutaRave(ArquivoListagem(listagem), nomes, valores, {{dados->Name(), dados}});
}

void TDMRCA::Exporta(TDataSet *dados, const QString &nomeRepresentante)
{
    // A blank representative name stops the export before any file is written.
    if (nomeRepresentante.trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Selecione o RCA e depois clique em exportar novamente."), 8);
        return;
    }
    const std::pair<const TDataSet *, const char *> arquivos[] = {
        {&QueryCli, "Clientes"},
        {&QueryTit, "Titulos do RCA"},
        {&QueryTitCob, "Titulos por Cobranca"},
        {&QueryNFDev, "Devoluções do RCA"},
        {&QueryDevMot, "Devoluções do RCA por Motivo"},
    };
    QString nome;
    // The file name comes from the table entry whose dataset is the one passed. It is written to
    // the desktop folder.
    for (const auto &[conjunto, arquivo] : arquivos)
        if (conjunto == dados)
            nome = QString::fromUtf8(arquivo);
    ExportaDados(dados, QDir(PastaDesktop()).filePath(nome));
}

void TDMRCA::FechaConsultas()
{
    // Closes the customer, title, return and exchange lists.
    for (TQuery *q : {&QueryTit, &QueryTitCob, &QueryCli, &QueryNFDev, &QueryDevMot, &QueryTroca})
        q->Close();
}
