/*
 * Builds the prospect list statement from a FiltroProspects and the visit list statement of one
 * prospect, and removes prospects in bulk. Each builder returns a ComandoSQL. Its text carries
 * placeholders made by ParametroSQL, and its values list grows in the same order, so every typed
 * code or value is bound rather than pasted into the text. The kProspects derived table is used in
 * both places. It picks the rows of the list, and inside RemoveProspects, under a row lock, it
 * decides for each customer whether to keep, inactivate or delete it.
 */
#include "commercial/visits/ClientesPotenciais.h"

#include "commercial/visits/Transacao.h"
#include "core/Documentos.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "registers/RotinasCadastros.h"
#include "core/RotinasNumero.h"

#include <algorithm>

namespace kv {

namespace {

// Customers of sales area 1 that no movement names.
const char *const kProspects =
    "(select cliparcod as codprospect from cli where cli_av_codigo = 1 except (select nfparcod from nf union "
    "select pvcliparcod from pv union select pcforparcod from pc union select cprparcod from cpr union "
    "select docdevparcod from doc)) as prospects";

// Order columns indexed by FiltroProspects::ordem, one for each label of ItensOrdemProspects at
// the same position, so index 1 "Razão" orders by pardes. The column always comes from this list
// and never from typed text, which is why it can be pasted into the statement.
const QStringList kColunas = {QStringLiteral("cliparcod"), QStringLiteral("pardes"),
                              QStringLiteral("cli_cabecas_gado"), QStringLiteral("vt"),
                              QStringLiteral("cliducomp"), QStringLiteral("diasatraso"),
                              QStringLiteral("ramo"), QStringLiteral("mundes"),
                              QStringLiteral("munufsigla"), QStringLiteral("locdes")};

} // namespace

const QStringList &ItensOrdemProspects()
{
    // Built on the first call and returned by reference; its order must stay in step with
    // kColunas, because the chosen index picks the column there.
    static const QStringList itens = {QStringLiteral("Código"), QStringLiteral("Razão"),
                                      QStringLiteral("Qtde. Animais"), QStringLiteral("Valor Acumulado"),
                                      QStringLiteral("Data Ult. Compra"), QStringLiteral("Qtde Dias de Atraso"),
                                      QStringLiteral("Ramo de Atividade"), QStringLiteral("Município"),
                                      QStringLiteral("UF"), QStringLiteral("Localidade")};
    return itens;
}

// Returns the statement with its values. A given code, count or limit that is no whole number
// makes CodigoDigitado throw, naming the field.
ComandoSQL ComandoProspects(const FiltroProspects &f)
{
    ComandoSQL c;
    QVariantList &v = c.valores;
    QString &s = c.sql;
    // The purchases total and the days overdue are selected so that their
    // order choices have columns to order by.
    s = QStringLiteral(
        "select cast(' ' as char(1)) as \"check\",parcnpjcpf,cliracod,cliparcod,pardes,cli_av_codigo,cliloccod,"
        "cliducomp,cast((select pardes from par as r where r.parcod=clircaparcod) as varchar(254)) as vendedor,"
        "cast(locdes as varchar(254)) as locdes,mundes,munufsigla,cast(rades as varchar(54)) as ramo,"
        "cli_cabecas_gado,cast(coalesce((select sum(nfvc) from nf join opnf on opnfcod=nfopnfcod and "
        "opnftopnfcod='VE' and opnfnat='S' where nfparcod=cliparcod and nfsta<>'EX'),0) as numeric(14,4)) as vt,"
        "cast(coalesce((select max(cast(now() as date)-docdvenc) from doc where docdevparcod=cliparcod and "
        "doctipo in ('CRC','CRO') and docsta in ('AC','AN','CS','DD','DR','EP','LA','NE','PT','RE')),0) as integer) "
        "as diasatraso from ");
    // The derived table comes first, so only prospects reach the later joins and conditions.
    s += QLatin1String(kProspects) + QStringLiteral(" join cli on cliparcod=codprospect join par on parcod=cliparcod ");
    // When an alternative seller is typed, this inner join keeps only customers linked to that
    // seller in clirca.
    if (!f.vendedorAlternativo.trimmed().isEmpty())
        s += QStringLiteral("join clirca on cliparcod=clircacliparcod and clircarcaparcod=")
             + ParametroSQL(v, CodigoDigitado(f.vendedorAlternativo, "Vendedor (Alternativo)")) + QLatin1Char(' ');
    // Inner join with the municipality. The optional muncod and UF conditions sit in the ON clause
    // ahead of the linking condition, each one ending in "and". A customer whose municipality
    // matches no mun row drops out.
    s += QStringLiteral("join mun on ");
    if (!f.municipio.trimmed().isEmpty())
        s += QStringLiteral("muncod=") + ParametroSQL(v, CodigoDigitado(f.municipio, "Município")) + QStringLiteral(" and ");
    if (!f.uf.trimmed().isEmpty())
        s += QStringLiteral("munufsigla=") + ParametroSQL(v, f.uf.trimmed().toUpper()) + QStringLiteral(" and ");
    // With enderecoEntrega the customer's delivery municipality is used, otherwise the partner's
    // own.
    s += f.enderecoEntrega ? QStringLiteral("muncod=climuncodent ") : QStringLiteral("muncod=parmuncod ");
    // The left joins keep customers with no activity branch or locality. "where true" lets every
    // later condition start with "and".
    s += QStringLiteral("left join ra on racod=cliracod left join loc on loccod=cliloccod where true ");
    // Adds "and column=:n" only for a non-blank text; the text must parse as a whole number or
    // CodigoDigitado throws naming campo.
    auto cond = [&](const QString &texto, const char *coluna, const char *campo) {
        if (!texto.trimmed().isEmpty())
            s += QStringLiteral("and ") + QLatin1String(coluna) + ParametroSQL(v, CodigoDigitado(texto, campo))
                 + QLatin1Char(' ');
    };
    cond(f.cliente, "cliparcod=", "Cliente");
    cond(f.vendedor, "clircaparcod=", "Vendedor");
    cond(f.localidade, "cliloccod=", "Localidade");
    cond(f.ramo, "cliracod=", "Ramo de Atividade");
    cond(f.grupo, "cli_cg_codigo=", "Grupo");
    // The registration range covers whole days, from midnight of cadastroDe to 23:59:59 of
    // cadastroAte. Each bound is appended in its own statement because the operands of + have no
    // fixed evaluation order, so this keeps the ParametroSQL calls in the order their placeholders
    // appear.
    if (!f.qualquerData) {
        s += QStringLiteral("and pardcad between ")
             + ParametroSQL(v, f.cadastroDe.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        s += QStringLiteral(" and ") + ParametroSQL(v, f.cadastroAte.toString(QStringLiteral("yyyy-MM-dd 23:59:59")))
             + QLatin1Char(' ');
    }
    // flagAnimais 0 gives ">=", 1 gives "<" and 2 gives "between". The filter applies when the
    // first edit is filled, or, for "between", when only the second is. A missing head count
    // compares as 0.
    const bool entre = f.flagAnimais == 2;
    if (!f.animais1.trimmed().isEmpty() || (entre && !f.animais2.trimmed().isEmpty())) {
        const QString a = QStringLiteral("and cast(coalesce(cli_cabecas_gado,0) as numeric(14,4))");
        // A blank edit binds 0, so "between" with animais1 blank and animais2 "50" yields between
        // 0 and 50. A filled edit must be a whole number, which is then cast to numeric.
        auto n = [&](const QString &t) {
            return QStringLiteral("cast(") + ParametroSQL(v, ValorSQL(Decimal(t.trimmed().isEmpty() ? 0 : CodigoDigitado(t, "Qtde de Animais"))))
                   + QStringLiteral(" as numeric)");
        };
        if (f.flagAnimais == 0)
            s += a + QStringLiteral(">=") + n(f.animais1) + QLatin1Char(' ');
        else if (f.flagAnimais == 1)
            s += a + QStringLiteral("<") + n(f.animais1) + QLatin1Char(' ');
        else {
            // Two statements keep the lower bound's placeholder ahead of the upper one's.
            s += a + QStringLiteral(" between ") + n(f.animais1);
            s += QStringLiteral(" and ") + n(f.animais2) + QLatin1Char(' ');
        }
    }
    // documento 1 keeps documents of at most 11 characters and 2 keeps longer ones; 0 adds no
    // condition.
    if (f.documento == 1)
        s += QStringLiteral("and length(parcnpjcpf)<=11 ");
    else if (f.documento == 2)
        s += QStringLiteral("and length(parcnpjcpf)>11 ");
    // An ordem outside the list falls back to pardes through value()'s default.
    s += QStringLiteral("order by ") + kColunas.value(f.ordem, QStringLiteral("pardes"));
    if (f.decrescente)
        s += QStringLiteral(" desc");
    // A blank limit lists every prospect; a typed limit must be a whole number and is bound last.
    if (!f.limite.trimmed().isEmpty())
        s += QStringLiteral(" limit ") + ParametroSQL(v, CodigoDigitado(f.limite, "Limitar Número de Registros"));
    return c;
}

ComandoSQL ComandoVisitasProspect(int cliente)
{
    // The customer code is the only value, bound at :0. The left join keeps a visit whose
    // realizing seller has no partner row, showing a null name.
    return {QStringLiteral("select visitas_cod,visitas_data_agendamento,visitas_data_realizacao,"
                           "visitas_cod_vendedor_realizou,cast(p.pardes as varchar(254)) as vend_realizou,"
                           "cast(case when visitas_nat='I' then 'Interna' else 'Externa' end as varchar(10)) as "
                           "natureza,cast(case when visitas_tentativa='S' then 'Sim' else 'Não' end as varchar(3)) "
                           "as tentativa,visitas_obs from visitas left join par as p on "
                           "p.parcod=visitas_cod_vendedor_realizou where visitas_cliparcod=:0 order by "
                           "visitas_data_realizacao desc"),
            {cliente}};
}

// Takes clientes by value so it can be sorted and deduplicated here.
ResultadoRemocao RemoveProspects(QList<int> clientes)
{
    // Sorting makes every call take the row locks in the same order, by code. Removing duplicates
    // stops a code from being handled twice, since a second pass would find it no longer a
    // prospect, or would inactivate it and count it again.
    std::sort(clientes.begin(), clientes.end());
    clientes.erase(std::unique(clientes.begin(), clientes.end()), clientes.end());
    ResultadoRemocao r;
    // All customers are handled in one NumaTransacaoVisitas call; r is filled by reference inside
    // it and returned afterwards.
    NumaTransacaoVisitas([&] {
        for (const int cliente : clientes) {
            // An order saved for the customer meanwhile holds this same row
            // lock: under it the customer is checked again.
            RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod=:0 for update"), cliente);
            // A customer that has gained a movement, left area 1 or vanished since the list was
            // read goes to mantidos and is left as it is.
            if (!ExisteRegistro(QStringLiteral("select codprospect from ") + QLatin1String(kProspects)
                                    + QStringLiteral(" where codprospect=:0"),
                                cliente)) {
                r.mantidos << cliente;
                continue;
            }
            const QString documento =
                RetornaValor(QStringLiteral("select parcnpjcpf from par where parcod=:0"), cliente).toString();
            // When ValidaDocumento accepts the document with "A", the partner is kept and only has
            // parsit set to 'I'.
            if (ValidaDocumento(documento, QStringLiteral("A"))) {
                ExecutaComValores(QStringLiteral("update par set parsit = 'I' where parcod =:0"), {cliente});
                ++r.inativados;
                continue;
            }
            // Otherwise rows are deleted from the dependants up: the visit comments through their
            // visits' codes, then the visits, then cli, then par.
            ExecutaComValores(QStringLiteral("delete from visita_comentario where vc_visitas_cod in (select "
                                             "visitas_cod from visitas where visitas_cliparcod = :0)"),
                              {cliente});
            ExecutaComValores(QStringLiteral("delete from visitas where visitas_cliparcod = :0"), {cliente});
            ExecutaComValores(QStringLiteral("delete from cli where cliparcod =:0 "), {cliente});
            ExecutaComValores(QStringLiteral("delete from par where parcod =:0 "), {cliente});
            ++r.excluidos;
        }
    });
    return r;
}

} // namespace kv
