/*
 * Builds the SQL text of the cash statement, its export, its summaries and the bank-file (OFX)
 * summaries and details, plus the report name and report parameters. Each filter arrives as a
 * CodigoFiltro: either one code, or "VÁRIOS" together with a comma list. CodigosFiltro turns that
 * into numbers, and clause helpers turn the numbers into placeholders through ParametroSQL, which
 * appends to the caller's valores. Values are appended in the order the placeholders are written
 * into the text, so any reordering of clauses must keep text and values together. The statement
 * nests three levels: cx at the outside, the movements of sd.vw_cxmv_dados in the middle, and
 * their daily balances from sd.vw_fech_caixa innermost.
 */
#include "finance/cash/ExtratoCaixa.h"

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace {

using kv::CodigoFiltro;
using kv::FiltroExtrato;

// The sentinel code meaning "several codes, listed separately". It is built once as a
// function-local static.
const QString &varios()
{
    static const QString texto = QStringLiteral("VÁRIOS");
    return texto;
}

// " and <coluna> = :n" for one code, " and <coluna> in (:n, :m) " for
// several, nothing for none.
QString clausulaCodigos(QVariantList &valores, const QString &coluna, const QList<qlonglong> &codigos)
{
    // With no codes, the filter adds nothing and so restricts nothing.
    if (codigos.isEmpty())
        return QString();
    if (codigos.size() == 1)
        return QStringLiteral(" and ") + coluna + QStringLiteral(" = ") + kv::ParametroSQL(valores, codigos[0]);
    // For example, codes {3, 7} produce an "in" list of two placeholders and append 3 and 7 to
    // valores.
    QStringList termos;
    for (const qlonglong c : codigos)
        termos << kv::ParametroSQL(valores, c);
    return QStringLiteral(" and ") + coluna + QStringLiteral(" in (") + termos.join(QLatin1Char(',')) +
           QStringLiteral(") ");
}

QString clausula(QVariantList &valores, const QString &coluna, const CodigoFiltro &filtro, const char *rotulo)
{
    // rotulo names the field in the error raised when a code is not a number.
    return clausulaCodigos(valores, coluna, kv::CodigosFiltro(filtro, QString::fromUtf8(rotulo)));
}

// The amount bounds as typed; what is no number is refused naming the field.
kv::Decimal valorDoMovimento(const QString &texto)
{
    return TextoParaValor(texto, QStringLiteral("Valor do Movimento"));
}

bool comValores(const FiltroExtrato &f)
{
    // Both bounds must be typed; a single bound filters nothing.
    return !f.valorDe.trimmed().isEmpty() && !f.valorAte.trimmed().isEmpty();
}

// The clauses after "where 1=1", in the statement's order; the summaries
// leave the cost centre out.
QString clausulasFiltro(const FiltroExtrato &f, QVariantList &valores, bool centroCusto)
{
    // One clause per statement: the values are numbered in the order taken.
    QString sql = clausula(valores, QStringLiteral("cxmv_cx_cod"), f.caixa, "Caixa");
    sql += clausula(valores, QStringLiteral("cxmv_conta_id"), f.conta, "Conta");
    sql += clausula(valores, QStringLiteral("cxmv_par_cod"), f.parceiro, "Parceiro");
    sql += clausula(valores, QStringLiteral("cxmvempparcod"), f.empresa, "Empresa");
    // The document text is matched with like exactly as typed, so any wildcards the user typed
    // take effect.
    if (!f.documento.isEmpty())
        sql += QStringLiteral(" and doc_notafiscal like ") + kv::ParametroSQL(valores, f.documento) +
               QLatin1Char(' ');
    if (comValores(f)) {
        // A null amount counts as 0, so bounds that include zero also match movements with no
        // value.
        sql += QStringLiteral(" and cast(case when cxmv_vl is null then 0 else cxmv_vl end as numeric(20,10)) "
                              "between ");
        // Each bound is parsed only when both are present, so a bound that is no number is refused
        // only then.
        sql += kv::ParametroSQL(valores, valorDoMovimento(f.valorDe).toVariant());
        sql += QStringLiteral(" and ");
        sql += kv::ParametroSQL(valores, valorDoMovimento(f.valorAte).toVariant());
    }
    // The summary statements pass false here; their inner select exposes cost centres under other
    // column names.
    if (centroCusto)
        sql += clausula(valores, QStringLiteral("cxmv_cc_id"), f.centroCusto, "Centro de Custo");
    return sql;
}

// The columns of the statement's inner select over sd.vw_cxmv_dados, the
// export's own ones added.
QStringList colunasMovimento(bool exportacao)
{
    // Several source columns appear twice under different aliases (dtmov as fretsaldodt, id as
    // cxmv_cod and cxmvcod) so that the outer selects and the reports can read either name.
    QStringList l{
        QStringLiteral("select"),
        QStringLiteral("cast(caixa||' (Cód:'||vw_cxmv_dados.caixa_id||')' as varchar(120)) as cxmv_cx_des,"),
        QStringLiteral("vw_cxmv_dados.caixa_id as cxmv_cx_cod,"),
        QStringLiteral("dtmov,"),
        QStringLiteral("dtmov as fretsaldodt,"),
        QStringLiteral("vlsaldoinicial,"),
        QStringLiteral("vlsaldoinicial as fretsaldovlsaldo,"),
        QStringLiteral("id as cxmv_cod,"),
        QStringLiteral("id as cxmvcod,"),
        QStringLiteral("vl as cxmv_vl,"),
        QStringLiteral("vlnat as cxmv_vlnat,"),
        QStringLiteral("vw_cxmv_dados.filial_id as c_cxmvempparcod,"),
        QStringLiteral("vw_cxmv_dados.filial_id as cxmvempparcod,"),
        QStringLiteral("dtconc as cxmv_d_conc,"),
        QStringLiteral("dtlan as cxmvdlanc,"),
        QStringLiteral("tipocobranca as tctdoc,"),
        QStringLiteral("parc as docparc,"),
        QStringLiteral("numdocumento as doc_notafiscal,"),
        QStringLiteral("parceiro_id as cxmv_par_cod,"),
        QStringLiteral("parceiro as cxmv_par_des,"),
        QStringLiteral("conta_id as cxmv_conta_id,"),
        QStringLiteral("case when natureza='CREDITO' then vl else 0 end as credito,"),
        QStringLiteral("case when natureza='DEBITO' then vl else 0 end as debito,"),
        // The credit, or the debit when there is no credit.
        QStringLiteral("case when natureza in ('CREDITO','DEBITO') then vl else 0 end as valor,"),
        QStringLiteral("cc_id as cxmv_cc_id,"),
        QStringLiteral("cc as cc_descricao,"),
        QStringLiteral("CAST(regexp_replace(observacao, '[^\\x20-\\x7E\\xA0-\\xFF]+', ' ', 'g') AS varchar(254)) "
                       "AS cxmvobs,"),
        QStringLiteral("funcionario as cxmv_fun_des,"),
        QStringLiteral("funcionario as fun_pardes,"),
        QStringLiteral("cast(tipo_movimento as varchar(30)) as historico,"),
        QStringLiteral("cast(natureza as varchar) as cxmv_tipo,"),
        QStringLiteral("cast(natureza as varchar) as tipo,"),
        QStringLiteral("checkdt as cxmvcheckdt,")};
    // The last element of each branch has no trailing comma, because "from" follows directly. The
    // export branch alone adds the account dates, the accounting account and natureza.
    if (exportacao)
        l << QStringLiteral("conta as conta_descricao,conta_codigo as cxmv_conta_codigo,")
          << QStringLiteral("chack_funcionario_id as cxmvcheckusuparcod,conta_dvenc,conta_dtemi,conta_contabil,")
          << QStringLiteral("natureza");
    else
        l << QStringLiteral("conta as conta_descricao,") << QStringLiteral("chack_funcionario_id as cxmvcheckusuparcod");
    return l;
}

// The movements with their day's opening balance, from "join (" to the end
// of the outer query; the outer select precedes it.
QString corpoExtrato(const FiltroExtrato &f, QVariantList &valores, bool exportacao)
{
    QStringList l{QStringLiteral("from cx "), QStringLiteral("join (")};
    l << colunasMovimento(exportacao);
    // The opening balance is the running sum through the day minus that day's own total. For
    // example, daily totals 100, -30, 50 give running sums 100, 70, 120 and opening balances 0,
    // 100, 70. vlsaldo is the running sum itself.
    l << QStringLiteral("from sd.vw_cxmv_dados") << QStringLiteral("join (") << QStringLiteral("select")
      << QStringLiteral("filial_id,") << QStringLiteral("dtmov,") << QStringLiteral("caixa_id,")
      << QStringLiteral("SUM(sum(coalesce(vlmov,0))) OVER (PARTITION BY caixa_id ORDER BY dtmov rows between "
                        "unbounded preceding and current row)")
      << QStringLiteral("-sum(coalesce(vlmov,0)) as vlsaldoinicial,")
      << QStringLiteral("sum(coalesce(vlentrada,0)) as vlentrada,")
      << QStringLiteral("sum(coalesce(vlsaida,0)) as vlsaida,") << QStringLiteral("sum(coalesce(vlmov,0)) as vlmov,")
      << QStringLiteral("SUM(sum(coalesce(vlmov,0))) OVER (PARTITION BY caixa_id ORDER BY dtmov rows between "
                        "unbounded preceding and current row) as vlsaldo")
      << QStringLiteral("from sd.vw_fech_caixa");
    // The balances run per register, so keeping only the registers asked
    // changes none of theirs; it spares summing every other register's days.
    const QString caixas = clausula(valores, QStringLiteral("caixa_id"), f.caixa, "Caixa");
    if (!caixas.isEmpty())
        l << QStringLiteral("where 1=1") + caixas;
    // The grouping yields one row per register and day, which is the row the join on dtconc and
    // caixa_id pairs each movement with.
    l << QStringLiteral("group by cliente_id,filial_id,filial,fantasiafilial,dtmov,caixa_id")
      << QStringLiteral("order by cliente_id,filial_id,filial,fantasiafilial,dtmov,caixa_id")
      << QStringLiteral(") as fech on fech.dtmov = dtconc and fech.caixa_id = vw_cxmv_dados.caixa_id");
    // The period's values are taken after the register clause and before the collection-type
    // clause, the same order in which they appear in the text.
    const QString inicio = kv::ParametroSQL(valores, f.inicio);
    const QString fim = kv::ParametroSQL(valores, f.fim);
    // porLancamento switches the period from the reconciliation date to the posting date. The
    // daily-balance join always stays on dtconc.
    l << (f.porLancamento ? QStringLiteral("where cast(dtlan as date) between ") : QStringLiteral("where cast(dtconc "
                                                                                                   "as date) between "))
                 + inicio + QStringLiteral(" and ") + fim + clausula(valores, QStringLiteral("cobranca_id"), f.cobranca,
                                                                    "Tipo de Cobrança");
    // The outer filters test the aliases defined by the middle select, so cxmv_cx_cod and the
    // others refer to its columns.
    l << QStringLiteral(") as cxmv on cxcod=cxmv_cx_cod ") << QStringLiteral("where 1=1") + clausulasFiltro(f, valores, true)
      << QStringLiteral("order by cxmv_d_conc, cxmv_cod");
    return l.join(QLatin1Char('\n'));
}

// Builds the running-balance columns shared by the statement and the export.
const QString &acumulado()
{
    // Within its register and day, from the day's opening balance, in the
    // order of the rows.
    static const QString texto =
        QStringLiteral("coalesce(vlsaldoinicial,0)+SUM(cxmv_vlnat) OVER (PARTITION by cxmv_cx_cod, dtmov ORDER BY "
                       "cxmv_d_conc,cxmv_cod) as acumulado,\n"
                       "coalesce(vlsaldoinicial,0)+SUM(cxmv_vlnat) OVER (ORDER BY 1) as t_acumulado,\n"
                       "SUM(credito) OVER (ORDER BY 1) as t_entrada,\n"
                       "SUM(debito) OVER (ORDER BY 1) as t_saida");
    return texto;
}

} // namespace

namespace kv {

// Parses a filter into its numeric codes. A blank code gives an empty list. "VÁRIOS" splits the
// list on commas, dropping empty parts; any other code is taken alone. For example, the list "3,
// 7,,9" gives {3, 7, 9}. Any part that is not a number throws, naming rotulo.
QList<qlonglong> CodigosFiltro(const CodigoFiltro &filtro, const QString &rotulo)
{
    const QString codigo = filtro.codigo.trimmed();
    QList<qlonglong> codigos;
    if (codigo.isEmpty())
        return codigos;
    const QStringList partes = codigo == varios() ? filtro.lista.split(QLatin1Char(','), Qt::SkipEmptyParts)
                                                  : QStringList{codigo};
    for (const QString &p : partes) {
        bool ok = false;
        const qlonglong c = p.trimmed().toLongLong(&ok);
        if (!ok)
            throw Exception(ValorInvalidoCampo(rotulo));
        codigos << c;
    }
    return codigos;
}

// Returns the codes again as normalized comma text, for example "3,7,9". The text is empty when
// there is no filter.
QString TextoCodigos(const CodigoFiltro &filtro, const QString &rotulo)
{
    QStringList textos;
    for (const qlonglong c : CodigosFiltro(filtro, rotulo))
        textos << QString::number(c);
    return textos.join(QLatin1Char(','));
}

// Returns a code only when exactly one register is chosen. A "VÁRIOS" list returns 0 even when it
// holds a single code, and so does an empty filter.
int CaixaUnico(const FiltroExtrato &filtro)
{
    if (filtro.caixa.codigo.trimmed() == varios())
        return 0;
    const QList<qlonglong> codigos = CodigosFiltro(filtro.caixa, QStringLiteral("Caixa"));
    return codigos.size() == 1 ? int(codigos[0]) : 0;
}

QString SqlExtrato(const FiltroExtrato &filtro, QVariantList &valores)
{
    // The leading empty string makes the joined text begin with a newline.
    const QStringList colunas{
        QString(),
        QStringLiteral("select"),
        QStringLiteral("cast('' as char(1)) as check,"),
        QStringLiteral("cxmv_cx_cod,"),
        QStringLiteral("cxmv_cx_des,"),
        QStringLiteral("fretsaldodt,"),
        QStringLiteral("fretsaldovlsaldo,"),
        QStringLiteral("cxmv_vl,"),
        QStringLiteral("cxmv_vlnat,"),
        acumulado() + QLatin1Char(','),
        QStringLiteral("c_cxmvempparcod,"),
        QStringLiteral("cxmvempparcod,"),
        QStringLiteral("cxmv_d_conc,"),
        QStringLiteral("cxmvdlanc,"),
        QStringLiteral("tctdoc,"),
        QStringLiteral("docparc,"),
        QStringLiteral("doc_notafiscal,"),
        QStringLiteral("cxmv_par_cod,"),
        QStringLiteral("cxmv_par_des,"),
        QStringLiteral("cxmv_conta_id,"),
        QStringLiteral("conta_descricao,"),
        QStringLiteral("credito,"),
        QStringLiteral("debito,"),
        QStringLiteral("valor,"),
        QStringLiteral("cxmv_cc_id,"),
        QStringLiteral("cc_descricao,"),
        QStringLiteral("cxmvobs,"),
        QStringLiteral("cxmv_fun_des,"),
        QStringLiteral("fun_pardes,"),
        QStringLiteral("historico,"),
        QStringLiteral("cxmvcod,"),
        QStringLiteral("cxmv_tipo,"),
        QStringLiteral("tipo,"),
        QStringLiteral("cxmvcheckdt,"),
        QStringLiteral("cxmvcheckusuparcod")};
    return colunas.join(QLatin1Char('\n')) + QLatin1Char('\n') + corpoExtrato(filtro, valores, false);
}

QString SqlExtratoExportacao(const FiltroExtrato &filtro, QVariantList &valores)
{
    // The last column is acumulado without a comma, because the body's "from" follows it.
    const QStringList colunas{QString(),
                              QStringLiteral("select"),
                              QStringLiteral("cxmvdlanc, "),
                              QStringLiteral("conta_dtemi, "),
                              QStringLiteral("conta_dvenc, "),
                              QStringLiteral("doc_notafiscal,"),
                              QStringLiteral("docparc,"),
                              QStringLiteral("cxmv_conta_id, "),
                              QStringLiteral("conta_descricao, "),
                              QStringLiteral("conta_contabil, "),
                              QStringLiteral("conta_descricao, "),
                              QStringLiteral("cxmv_par_des,"),
                              QStringLiteral("credito,"),
                              QStringLiteral("debito,"),
                              acumulado()};
    return colunas.join(QLatin1Char('\n')) + QLatin1Char('\n') + corpoExtrato(filtro, valores, true);
}

QString SqlResumoExtrato(ResumoExtrato resumo, const FiltroExtrato &filtro, QVariantList &valores)
{
    QString chaves, agrupamento;
    switch (resumo) {
    case ResumoExtrato::Conta:
        chaves = QStringLiteral("cxmv_conta_id,conta_descricao,");
        agrupamento = QStringLiteral("group by cxmv_conta_id,conta_descricao\norder by conta_descricao");
        break;
    case ResumoExtrato::GrupoConta:
        chaves = QStringLiteral("cxmv_grupoconta_cod,cxmv_grupoconta_des,");
        agrupamento =
            QStringLiteral("group by cxmv_grupoconta_cod,cxmv_grupoconta_des\norder by cxmv_grupoconta_des");
        break;
    case ResumoExtrato::CentroCusto:
        chaves = QStringLiteral("cxmv_cc_cod,cxmv_cc_desc,");
        agrupamento = QStringLiteral("group by cxmv_cc_cod, cxmv_cc_desc\norder by cxmv_cc_desc");
        break;
    case ResumoExtrato::Caixa:
        chaves = QStringLiteral("cxmv_cx_cod,cxmv_cx_des,");
        agrupamento = QStringLiteral("group by cxmv_cx_cod, cxmv_cx_des\norder by cxmv_cx_cod");
        break;
    }
    // The previous-balance function takes the period start as its own placeholder; the start is
    // appended again later for the where clause.
    QStringList l{QStringLiteral("select"),
                  chaves,
                  QStringLiteral("sum(credito) as credito,"),
                  QStringLiteral("sum(debito) as debito,"),
                  QStringLiteral("sum(credito)-sum(debito) as diferenca"),
                  QStringLiteral("from cx"),
                  QStringLiteral("left join f_retornar_saldo_anterior(") + ParametroSQL(valores, filtro.inicio) +
                      QStringLiteral(") on cxcod=fretsaldocxcod"),
                  QStringLiteral("join ("),
                  QStringLiteral("select"),
                  QStringLiteral("cast(cxmv_cx_des||' (Cód:'||cxmv_cx_cod||')' as varchar(120)) as cxmv_cx_des,"),
                  QStringLiteral("cxmv_cx_cod,"),
                  QStringLiteral("cxmv_cod,"),
                  QStringLiteral("cxmv_vl,"),
                  QStringLiteral("cxmv_vlnat,"),
                  QStringLiteral("cxmv_dtconc as cxmv_d_conc,"),
                  QStringLiteral("cxmv_emp_cod as cxmvempparcod,"),
                  QStringLiteral("cxmv_dtlan as cxmvdlanc,"),
                  QStringLiteral("cxmv_tc_tdoc as tctdoc,"),
                  QStringLiteral("cxmv_parc as docparc,"),
                  QStringLiteral("cxmv_numdoc as doc_notafiscal,"),
                  QStringLiteral("cxmv_par_cod,"),
                  QStringLiteral("cxmv_par_des,"),
                  QStringLiteral("cxmv_grupoconta_cod,"),
                  QStringLiteral("cxmv_grupoconta_des,"),
                  QStringLiteral("cxmv_conta_cod as cxmv_conta_id,"),
                  QStringLiteral("cxmv_conta_des as conta_descricao,"),
                  QStringLiteral("cxmv_cc_cod,"),
                  QStringLiteral("cxmv_cc_desc,"),
                  QStringLiteral("case when cxmv_natureza='CREDITO' then cxmv_vl else 0 end as credito,"),
                  QStringLiteral("case when cxmv_natureza='DEBITO' then cxmv_vl else 0 end as debito"),
                  QStringLiteral("from sd.vw_cxmv")};
    const QString inicio = ParametroSQL(valores, filtro.inicio);
    const QString fim = ParametroSQL(valores, filtro.fim);
    // Summaries always filter by reconciliation date, whatever porLancamento says, and they skip
    // the cost-centre clause.
    l << QStringLiteral("where cxmv_dtconc between ") + inicio + QStringLiteral(" and ") + fim +
             clausula(valores, QStringLiteral("cxmv_tc_cod"), filtro.cobranca, "Tipo de Cobrança")
      << QStringLiteral(") as cxmv on cxcod=cxmv_cx_cod")
      << QStringLiteral("where 1=1") + clausulasFiltro(filtro, valores, false) << agrupamento;
    return l.join(QLatin1Char('\n'));
}

bool ExtratoDeBanco(const FiltroExtrato &filtro)
{
    // Because CaixaUnico returns 0 when not exactly one register is chosen, this holds only for a
    // single register whose type is BANCO.
    return ExisteRegistro(QStringLiteral("select cxtipo from cx where cxtipo = 'BANCO' and cxcod = :0"),
                          CaixaUnico(filtro));
}

// The period's days whole: a line posted at any hour of its last day
// belongs to it.
QString SqlResumoOfxExtrato(const FiltroExtrato &filtro, QVariantList &valores)
{
    // Per posting moment and transaction type, this compares the file's total amount with
    // conciliado. conciliado is the sum of the checked, non-'X' movements of the same register on
    // the posting's date with the same type. restante is the file total minus conciliado.
    QStringList l{QStringLiteral("select "),
                  QStringLiteral("cxmvofxdtposted, "),
                  QStringLiteral("cxmvofxtrntype, "),
                  QStringLiteral("sum(cxmvofxtrnamt) as cxmvofxtrnamt, "),
                  QStringLiteral("conciliado as conciliado, "),
                  QStringLiteral("sum(cxmvofxtrnamt) - conciliado as restante "),
                  QStringLiteral("from ( "),
                  QStringLiteral("select "),
                  QStringLiteral("cxmvofxempparcod, "),
                  QStringLiteral("cxmvofxcod, "),
                  QStringLiteral("cxmvofxcxcod, "),
                  QStringLiteral("cxmvofxtrntype, "),
                  QStringLiteral("cxmvofxdtposted, "),
                  QStringLiteral("cxmvofxtrnamt, "),
                  QStringLiteral("(select coalesce(sum(cxmvv),0) from cxmv where cxmvsta <> 'X' and cxmvcheckdt is "
                                 "not null and cxmvcxcod = cxmvofxcxcod and cxmv_d_conc = date(cxmvofxdtposted) "),
                  QStringLiteral("and cxmvtipo = cxmvofxtrntype) as conciliado, "),
                  QStringLiteral("cxmvofxchecknum, "),
                  QStringLiteral("cxmvofxmemo"),
                  QStringLiteral("from cxmvofx "),
                  QStringLiteral("where 1=1 ") + clausula(valores, QStringLiteral("cxmvofxcxcod"), filtro.caixa, "Caixa")};
    // Widening to startOfDay and endOfDay keeps a line posted at any hour of the last day inside
    // the period.
    const QString inicio = ParametroSQL(valores, filtro.inicio.startOfDay());
    const QString fim = ParametroSQL(valores, filtro.fim.endOfDay());
    l << QStringLiteral(") a where a.cxmvofxdtposted between ") + inicio + QStringLiteral(" and ") + fim
      << QStringLiteral("group by cxmvofxempparcod,cxmvofxcxcod,cxmvofxdtposted,cxmvofxtrntype,conciliado ")
      << QStringLiteral("order by cxmvofxempparcod,cxmvofxcxcod,cxmvofxdtposted,cxmvofxtrntype,conciliado ");
    return l.join(QLatin1Char('\n'));
}

QString SqlDetalheOfxExtrato(const FiltroExtrato &filtro, const QString &tipo, QVariantList &valores)
{
    QStringList l{QStringLiteral("select "),
                  QStringLiteral("cxmvofxcod, "),
                  QStringLiteral("cxmvofxtrntype, "),
                  QStringLiteral("cxmvofxdtposted, "),
                  QStringLiteral("cxmvofxtrnamt, "),
                  QStringLiteral("cxmvofxchecknum, "),
                  QStringLiteral("cxmvofxmemo "),
                  QStringLiteral("from cxmvofx "),
                  QStringLiteral("where cxmvofxmemo not ilike '%saldo total%' ") +
                      clausula(valores, QStringLiteral("cxmvofxcxcod"), filtro.caixa, "Caixa")};
    const QString inicio = ParametroSQL(valores, filtro.inicio.startOfDay());
    const QString fim = ParametroSQL(valores, filtro.fim.endOfDay());
    l << QStringLiteral("and cxmvofxdtposted between ") + inicio + QStringLiteral(" and ") + fim
      << QStringLiteral("and cxmvofxtrntype = ") + ParametroSQL(valores, tipo)
      << QStringLiteral("order by cxmvofxdtposted, cxmvofxcod");
    return l.join(QLatin1Char('\n'));
}

QString RelatorioExtrato(bool resumo, bool layout2)
{
    // Layout II takes precedence over resumo.
    if (layout2)
        return QStringLiteral("th_extrato_cx_layout_II");
    return resumo ? QStringLiteral("th_extrato_caixa_resumo") : QStringLiteral("th_extrato_caixa");
}

void ParametrosRelatorioExtrato(TRelatorioJasper &relatorio, const FiltroExtrato &filtro, bool layout2)
{
    // P_TPDT is 1 when the period is by posting date, 0 when by reconciliation date.
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_TPDT"), filtro.porLancamento ? 1 : 0);
    relatorio.AdicionaParametroData(QStringLiteral("P_DTDE"), filtro.inicio.startOfDay());
    relatorio.AdicionaParametroData(QStringLiteral("P_DTATE"), filtro.fim.startOfDay());
    // The code parameters are passed as the normalized comma text; an empty text means that filter
    // is unused.
    relatorio.AdicionaParametro(QStringLiteral("P_CX"), TextoCodigos(filtro.caixa, QStringLiteral("Caixa")));
    relatorio.AdicionaParametro(QStringLiteral("P_EMPCOD"), TextoCodigos(filtro.empresa, QStringLiteral("Empresa")));
    relatorio.AdicionaParametro(QStringLiteral("P_PARCOD"),
                                TextoCodigos(filtro.parceiro, QStringLiteral("Parceiro")));
    relatorio.AdicionaParametro(QStringLiteral("P_TCCOD"),
                                TextoCodigos(filtro.cobranca, QStringLiteral("Tipo de Cobrança")));
    relatorio.AdicionaParametro(QStringLiteral("P_DOCNUM"), filtro.documento);
    relatorio.AdicionaParametro(QStringLiteral("P_VLRINI"), ValorSQL(valorDoMovimento(filtro.valorDe)));
    relatorio.AdicionaParametro(QStringLiteral("P_VLRFIM"), ValorSQL(valorDoMovimento(filtro.valorAte)));
    relatorio.AdicionaParametro(QStringLiteral("P_CONTACOD"), TextoCodigos(filtro.conta, QStringLiteral("Conta")));
    // P_VISAO is sent only for layout II.
    if (layout2)
        relatorio.AdicionaParametro(QStringLiteral("P_VISAO"), QStringLiteral("0"));
    relatorio.AdicionaParametro(QStringLiteral("P_CCCOD"),
                                TextoCodigos(filtro.centroCusto, QStringLiteral("Centro de Custo")));
}

} // namespace kv
