/*
 * Builds the SQL texts of the production-order query and of the consolidated report's order list
 * from what the user chose. Each typed code or date is appended to a value list through
 * ParametroSQL, and its marker is written into the text. Typed codes pass through codigoDoCampo,
 * which throws an Exception naming the field when the text is not a whole number. Statuses are
 * written as literals, but only codes matched against StatusConsultaOP's fixed list. The detail
 * statements and the lookup providers are fixed texts that their callers bind.
 */
#include "stock/ConsultaOrdemProducao.h"

#include "core/RotinasNumero.h"
#include "platform/db/Exceptions.h"
#include "registers/RotinasCadastros.h"

namespace kv {

const char *const TituloConsultaOP = "ORDEM DE PRODUÇÃO [V15.05.14.01]";
const char *const TituloRelOrdProdConsolidado = "RELATÓRIO ORDEM DE PRODUÇÃO - CONSOLIDADO [v17.01.18.1]";
const char *const RelatorioOrdProdConsolidado = "th_ord_prod_cb_consolidado";

namespace {

// The code typed into a filter field, as a whole number; anything else is
// refused naming the field.
qlonglong codigoDoCampo(const QString &texto, const char *campo)
{
    bool ok = false;
    // The text is trimmed before parsing, so " 42 " gives 42, while "", "4a" or "4.2" leave ok
    // false and throw.
    const qlonglong codigo = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw Exception(ValorInvalidoCampo(QString::fromUtf8(campo)));
    return codigo;
}

// The products of the company's orders that have a main packaging and a
// stock record there, joined through `juncao` ("opimp on opimpprocod =
// procod").
TProvedorSQL provedorProdutoOrdens(int empresa, const char *juncao)
{
    // Both statements share this body, and only the company is written into it as a number. Each
    // statement's own single parameter, :0, is the code or the description pattern.
    const QString corpo = QStringLiteral(" from pro join ") + QLatin1String(juncao)
                          + QStringLiteral(" join est on estprocod = procod join uve on uveprocod = estprocod and "
                                           "uvetipo = 'P' and estempparcod = ")
                          + QString::number(empresa) + QLatin1Char(' ');
    // Distinct is needed because one product appears in many orders. The first statement reads one
    // code's description; the second lists the products whose description matches a pattern, with
    // code and packaging.
    return ProvedorSQL(QStringLiteral("select distinct prodes as Descrição") + corpo
                           + QStringLiteral("where procod = :0 order by Descrição"),
                       QStringLiteral("select distinct procod as Código,prodes as Descrição,uvedes as Embalagem") + corpo
                           + QStringLiteral("where prodes like :0 order by Descrição"));
}

} // namespace

const QStringList &StatusConsultaOP()
{
    // A function-local static, built on the first call and kept afterwards; FiltroStatusOP matches
    // ticked texts against these.
    static const QStringList status{QStringLiteral("AA - Aberta"), QStringLiteral("EX - Excluída"),
                                    QStringLiteral("PD - Produzida")};
    return status;
}

QString FiltroStatusOP(const QStringList &status)
{
    QStringList codigos;
    for (const QString &s : status) {
        // Takes the text up to the first " -", so "PD - Produzida" gives "PD"; a text without " -"
        // is taken whole.
        const QString codigo = s.section(QStringLiteral(" -"), 0, 0).trimmed();
        // A code counts only when a known status begins with it plus " -", so "ZZ - X" or a bare
        // "A" is dropped. A code already listed is not added twice: "PD - Produzida", "AA -
        // Aberta", "PD - Produzida" give " and opsta in ('PD','AA') ".
        for (const QString &conhecido : StatusConsultaOP())
            if (conhecido.startsWith(codigo + QStringLiteral(" -")) && !codigos.contains(u'\'' + codigo + u'\''))
                codigos << u'\'' + codigo + u'\'';
    }
    // With no valid tick nothing is added, and the query leaves status unfiltered.
    if (codigos.isEmpty())
        return QString();
    return QStringLiteral(" and opsta in (") + codigos.join(u',') + QStringLiteral(") ");
}

ConsultaComValores SqlConsultaOP(int empresa, const FiltroConsultaOP &filtro)
{
    ConsultaComValores c;
    QString &s = c.texto;
    // Distinct collapses the rows multiplied by the joins to items, raw materials and cost items.
    // Cost items are left-joined, so orders without them still appear. The custo column is a
    // constant zero.
    s = QStringLiteral("select distinct opcod, opcadusuparcod, opcadhorario, opsta, pardes, 0.0000 as custo from op "
                       "join par on parcod = opcadusuparcod join opi on opiopcod = opcod join opimp on opimpopiopcod = "
                       "opcod and opimpopiprocod = opiprocod left join opiicp on opiicpopiopcod = opcod and "
                       "opiicpopiprocod = opiprocod where opempparcod = ")
        + ParametroSQL(c.valores, empresa);
    s += FiltroStatusOP(filtro.status);
    // Each code field is parsed only when not blank; parsing happens while building, so a bad code
    // throws before any value is bound.
    if (!filtro.ordem.trimmed().isEmpty())
        s += QStringLiteral(" and opcod = ") + ParametroSQL(c.valores, codigoDoCampo(filtro.ordem, "Cod. O.P"));
    // Both ends are cast to date and compared with between, so whole days are included. With de
    // equal to ate, every order registered that day at any hour is found.
    if (!filtro.qualquerData) {
        s += QStringLiteral(" and (cast(opcadhorario as date) between cast(") + ParametroSQL(c.valores, filtro.de)
             + QStringLiteral(" as date)");
        s += QStringLiteral(" and cast(") + ParametroSQL(c.valores, filtro.ate) + QStringLiteral(" as date)) ");
    }
    if (!filtro.produto.trimmed().isEmpty())
        s += QStringLiteral(" and opiprocod = ") + ParametroSQL(c.valores, codigoDoCampo(filtro.produto, "Item Produzido"));
    if (!filtro.materiaPrima.trimmed().isEmpty())
        s += QStringLiteral(" and opimpprocod = ")
             + ParametroSQL(c.valores, codigoDoCampo(filtro.materiaPrima, "Matéria-Prima"));
    if (!filtro.funcionario.trimmed().isEmpty())
        s += QStringLiteral(" and opcadusuparcod = ")
             + ParametroSQL(c.valores, codigoDoCampo(filtro.funcionario, "Funcionário"));
    // ordenacao 1 sorts by order code and any other value by registration time; desc is appended
    // to whichever was chosen.
    s += filtro.ordenacao == 1 ? QStringLiteral(" order by opcod") : QStringLiteral(" order by opcadhorario");
    if (!filtro.crescente)
        s += QStringLiteral(" desc");
    return c;
}

QString SqlItensConsultaOP()
{
    // The detail texts carry no values of their own; the caller binds the order as :0 and, where
    // used, the product as :1.
    return QStringLiteral("select opi.* ,prodes,proref from opi join pro on opiprocod = procod where opiopcod =:0 order "
                          "by prodes");
}

QString SqlMateriasPrimasConsultaOP()
{
    return QStringLiteral("select opimp.*,prodes,proref from opimp join pro on procod = opimpprocod where "
                          "opimpopiopcod = :0 and opimpopiprocod =:1 order by prodes");
}

QString SqlItensCustoConsultaOP()
{
    return QStringLiteral("select opiicp.*,icpdes from opiicp join icp on icpcod = opiicpicpcod where opiicpopiopcod "
                          "=:0 and opiicpopiprocod = :1 order by opiicpicpcod");
}

QString SqlLotesConsultaOP()
{
    return QStringLiteral("select opilote.*,lotecod,lotedes,lotepartida from opilote join lote on lotecod = "
                          "opilotelotecod where opiloteopcod = :0 order by opiloteprocod, lotecod");
}

QString SqlObservacaoConsultaOP()
{
    return QStringLiteral("select opobs from op where opcod = :0");
}

TProvedorSQL ProvedorFuncionarioOP()
{
    return ProvedorSQL(QStringLiteral("select pardes from par join fun on funparcod = parcod where parcod=:0 and "
                                      "parsit<>'I'"),
                       QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as CPF from par join fun on "
                                      "funparcod = parcod  where pardes like :0 and parsit<>'I' order by pardes"));
}

TProvedorSQL ProvedorMateriaPrimaOP(int empresa)
{
    // The same lookup as ProvedorProdutoOP, but joined through the orders' raw materials instead
    // of their produced items.
    return provedorProdutoOrdens(empresa, "opimp on opimpprocod = procod");
}

TProvedorSQL ProvedorProdutoOP(int empresa)
{
    return provedorProdutoOrdens(empresa, "opi on opiprocod = procod");
}

TProvedorSQL ProvedorEmpresaOP()
{
    return ProvedorSQL(QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod where parcod "
                                      "=:0 "),
                       QStringLiteral("select parcod as Código, pardes as Descrição from emp join par on parcod = "
                                      "empparcod where cast(pardes as varchar(254)) like :0 order by pardes"));
}

ConsultaComValores SqlOrdensConsolidado(bool qualquerData, const QDate &de, const QDate &ate, const QString &empresa)
{
    ConsultaComValores c;
    // The blank one-character check column gives every row an empty mark, and deleted or produced
    // orders are never listed.
    c.texto = QStringLiteral("select cast('' as char(1)) as check,opcod,opcadhorario from op where opsta not in "
                             "('EX','PD')");
    if (!qualquerData) {
        c.texto += QStringLiteral(" and (cast(opcadhorario as date) between cast(") + ParametroSQL(c.valores, de)
                   + QStringLiteral(" as date)");
        c.texto += QStringLiteral(" and cast(") + ParametroSQL(c.valores, ate) + QStringLiteral(" as date)) ");
    }
    // An empty company field leaves every company's orders in the list; otherwise the text must be
    // a whole number.
    if (!empresa.trimmed().isEmpty())
        c.texto += QStringLiteral(" and opempparcod=") + ParametroSQL(c.valores, codigoDoCampo(empresa, "Empresa"));
    c.texto += QStringLiteral(" order by opcod");
    return c;
}

QString EmpresaRelatorioOP(const QString &empresa)
{
    // An empty field gives "0"; " 7 " gives "7"; any other text throws naming "Empresa".
    return empresa.trimmed().isEmpty() ? QStringLiteral("0") : QString::number(codigoDoCampo(empresa, "Empresa"));
}

QString ListaOrdensConsolidado(const QList<int> &ordens)
{
    // Starting with "0" keeps the text from being empty: no orders give "0", and orders 12 and 15
    // give "0,12,15".
    QString lista = QStringLiteral("0");
    for (int o : ordens)
        lista += QLatin1Char(',') + QString::number(o);
    return lista;
}

} // namespace kv
