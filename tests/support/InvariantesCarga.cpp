#include "tests/support/InvariantesCarga.h"

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace kv::test {

namespace {

struct Conexao {
    PGconn *c;
    explicit Conexao(const QString &conninfo) : c(PQconnectdb(conninfo.toUtf8().constData()))
    {
        if (PQstatus(c) != CONNECTION_OK) {
            const std::string msg = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("cannot reach the database: " + msg);
        }
    }
    ~Conexao() { PQfinish(c); }
    Conexao(const Conexao &) = delete;
    Conexao &operator=(const Conexao &) = delete;

    // Every row's first column of the last statement's result.
    std::vector<QString> linhas(const char *sql) const
    {
        std::unique_ptr<PGresult, void (*)(PGresult *)> r(PQexec(c, sql), PQclear);
        const auto st = PQresultStatus(r.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(r.get()));
        std::vector<QString> v;
        if (st == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r.get()); ++i)
                v.push_back(QString::fromUtf8(PQgetvalue(r.get(), i, 0)));
        return v;
    }
};

// Each rule is one statement listing its breaches, one text per row.
struct Regra {
    const char *nome;
    const char *sql;
};

// Invoices the company numbers itself after the start (outgoing ones, and
// entries of its own issue such as customer returns): per numbering
// sequence, exactly the numbers from the start's value + 1 to the value it
// stands on now, each once. The sequence's update is transactional under
// the numbering lock, so a rolled-back save gives its number back: a gap is
// a fault as much as a duplicate. A supplier's invoice carries the
// supplier's number and is no part of it.
const char *const kNumeracao = R"(
select format('empresa %s série %s: %s notas com %s números distintos depois de %s, a sequência em %s%s',
              s.emp, s.serie, count(n.nfnum), count(distinct n.nfnum), s.inicio, s.fim,
              case when max(n.nfnum) > s.fim then ' (nota acima da sequência: ' || max(n.nfnum) || ')' else '' end)
  from (select i.elempparcod as emp, trim(coalesce(e.elserie, '')) as serie, i.elseq as inicio, e.elseq as fim
          from carga_inicio_el i
          join el e on e.elempparcod = i.elempparcod and e.ellaycod = i.ellaycod) s
  left join (select nf.nfempparcod, trim(nf.nfserie) as serie, nf.nfnum
               from nf join opnf o on o.opnfcod = nf.nfopnfcod
              where trim(o.opnfnat) = 'S' or trim(nf.nftipoemissao) = 'P') n
         on n.nfempparcod = s.emp and n.serie = s.serie and n.nfnum > s.inicio
 group by s.emp, s.serie, s.inicio, s.fim
having count(n.nfnum) <> count(distinct n.nfnum) or count(n.nfnum) <> s.fim - s.inicio
    or coalesce(max(n.nfnum), s.fim) > s.fim
 order by 1)";

// Order numbers come from the company's sequence: used once (gaps are
// allowed, an abandoned order leaves one).
const char *const kPedidos = R"(
select format('empresa %s: pedido número %s usado %s vezes', pvempparcod, pvnumped, count(*))
  from pv where pvnumped is not null
 group by pvempparcod, pvnumped having count(*) > 1
 order by 1)";

// Stock and accounting stock now against the start moved by every stock
// movement recorded after it (reprocessing stock has a column of its own).
const char *const kEstoque = R"(
select format('empresa %s produto %s: estoque %s, contábil %s; início e movimentos dão %s e %s', e.estempparcod,
              e.estprocod, trim_scale(e.estqtde), trim_scale(e.estqtdecont), trim_scale(i.estqtde + coalesce(m.g, 0)),
              trim_scale(i.estqtdecont + coalesce(m.c, 0)))
  from est e
  join carga_inicio_est i on i.estempparcod = e.estempparcod and i.estprocod = e.estprocod
  left join (select estmvempparcod, estmvprocod,
                    sum(case when trim(estmvesp) in ('G', 'GC') then f_estmv_delta(estmvnatcod, estmvqtde, estmvuvemult)
                             else 0 end) as g,
                    sum(case when trim(estmvesp) in ('C', 'GC') then f_estmv_delta(estmvnatcod, estmvqtde, estmvuvemult)
                             else 0 end) as c
               from estmv
              where estmvcod > (select ultimo from carga_inicio_estmv)
                and coalesce(estmvorigem, '') <> 'ESTOQUE REPROCESSO'
              group by estmvempparcod, estmvprocod) m
         on m.estmvempparcod = e.estempparcod and m.estmvprocod = e.estprocod
 where coalesce(e.estqtde, 0) <> coalesce(i.estqtde, 0) + coalesce(m.g, 0)
    or coalesce(e.estqtdecont, 0) <> coalesce(i.estqtdecont, 0) + coalesce(m.c, 0)
 order by 1)";

// Where the company locks products without stock, no save serves more than
// is free: stock less what is reserved, blocked, pending and divergent
// stays at zero or above.
const char *const kEstoqueLivre = R"(
select format('empresa %s produto %s: estoque livre %s (estoque %s, reservado %s, bloqueado %s, pendente %s, '
              'divergente %s)', e.estempparcod, e.estprocod, trim_scale(l.livre), trim_scale(coalesce(e.estqtde, 0)),
              trim_scale(coalesce(e.estqtderes, 0)), trim_scale(coalesce(e.estqtdebloq, 0)),
              trim_scale(coalesce(e.estqtdepend, 0)), trim_scale(coalesce(e.estqtdediverg, 0)))
  from est e
  join conf c on c.confempparcod = e.estempparcod and trim(c.conftravaprodutosemestoque) = 'S'
  cross join lateral (select coalesce(e.estqtde, 0) - coalesce(e.estqtderes, 0) - coalesce(e.estqtdebloq, 0)
                             - coalesce(e.estqtdepend, 0) - coalesce(e.estqtdediverg, 0) as livre) l
 where e.estempparcod in (select distinct estempparcod from carga_inicio_est)
   and l.livre < 0
 order by 1)";

// Reserved and blocked stock against the lines that hold them, recounted by
// the same rules the saves recount them with.
const char *const kReserva = R"(
select format('empresa %s produto %s: reservado %s, os pedidos reservam %s', e.estempparcod, e.estprocod,
              trim_scale(coalesce(e.estqtderes, 0)), trim_scale(coalesce(r.qtde, 0)))
  from est e
  left join lateral (select sum(l.qtde) as qtde from f_reserva_linhas(e.estempparcod) l
                      where l.procod = e.estprocod) r on true
 where e.estempparcod in (select distinct estempparcod from carga_inicio_est)
   and coalesce(e.estqtderes, 0) <> coalesce(r.qtde, 0)
 order by 1)";

const char *const kBloqueio = R"(
select format('empresa %s produto %s: bloqueado %s, as entradas bloqueiam %s', e.estempparcod, e.estprocod,
              trim_scale(coalesce(e.estqtdebloq, 0)), trim_scale(coalesce(r.qtde, 0)))
  from est e
  left join lateral (select sum(l.qtde) as qtde from f_bloqueio_linhas(e.estempparcod) l
                      where l.procod = e.estprocod) r on true
 where e.estempparcod in (select distinct estempparcod from carga_inicio_est)
   and coalesce(e.estqtdebloq, 0) <> coalesce(r.qtde, 0)
 order by 1)";

// Each closed day of a register holds the previous closing's balance moved
// by the movements in effect of the days between: a posting made later on
// a closed day shows here. The first closing of a register is its start.
const char *const kCaixa = R"(
with f as (
  select distinct on (cxfcxcod, cast(cxfdfech as date)) cxfcxcod as caixa, cast(cxfdfech as date) as dia, cxfsaldo
    from cxf order by cxfcxcod, cast(cxfdfech as date), cxfdlanc desc nulls last),
s as (
  select caixa, dia, cxfsaldo, lag(dia) over w as antes, lag(cxfsaldo) over w as saldo_antes
    from f window w as (partition by caixa order by dia))
select format('caixa %s fechado em %s com saldo %s; o fechamento anterior e os movimentos dão %s', s.caixa,
              to_char(s.dia, 'DD/MM/YYYY'), trim_scale(s.cxfsaldo), trim_scale(s.saldo_antes + coalesce(m.v, 0)))
  from s
  left join lateral (select f_arredonda(sum(f_cxmv_sinal(c.conta_tipo, x.cxmvtipo) * x.cxmvv), 2) as v
                       from cxmv x left join conta c on c.conta_id = x.cxmv_conta_id
                      where x.cxmvcxcod = s.caixa and x.cxmvsta = 'B'
                        and x.cxmv_d_conc > s.antes and x.cxmv_d_conc <= s.dia) m on true
 where s.antes is not null and s.cxfsaldo <> s.saldo_antes + coalesce(m.v, 0)
 order by 1)";

// A document is written off once: one movement in effect and one
// write-off in its history.
const char *const kBaixaDupla = R"(
select format('documento %s da empresa %s: %s movimentos de baixa em vigor, %s baixas no histórico', d.doccod,
              d.docempparcod, coalesce(m.n, 0), coalesce(h.n, 0))
  from doc d
  left join (select cxmvempparcod, cxmvdoccod, count(*) as n from cxmv
              where cxmvsta = 'B' and coalesce(cxmv_legado, 'N') <> 'S' and cxmvdoccod is not null
              group by cxmvempparcod, cxmvdoccod) m on m.cxmvempparcod = d.docempparcod and m.cxmvdoccod = d.doccod
  left join (select docsdocempparcod, docsdoccod, count(*) as n from docs where docsdocsta = 'BA'
              group by docsdocempparcod, docsdoccod) h on h.docsdocempparcod = d.docempparcod
                                                       and h.docsdoccod = d.doccod
 where coalesce(m.n, 0) > 1 or coalesce(h.n, 0) > 1
 order by 1)";

// A title's instalments add up to it; an invoice's title is the invoice's
// value.
const char *const kParcelas = R"(
select format('título %s da empresa %s (%s): valor %s, parcelas somam %s', t.cprcod, t.cprempparcod, trim(t.cprtipo),
              trim_scale(t.cprvt), trim_scale(coalesce(p.v, 0)))
  from cpr t
  left join (select cprpgcprempparcod, cprpgcprcod, sum(cprpgv) as v from cprpg
              group by cprpgcprempparcod, cprpgcprcod) p on p.cprpgcprempparcod = t.cprempparcod
                                                         and p.cprpgcprcod = t.cprcod
 where round(coalesce(t.cprvt, 0), 2) <> round(coalesce(p.v, 0), 2)
union all
select format('título %s da empresa %s: valor %s, a nota %s/%s vale %s', t.cprcod, t.cprempparcod,
              trim_scale(t.cprvt), n.nfnum, trim(n.nfserie), trim_scale(n.nfvc))
  from cpr t
  join nf n on n.nfempparcod = t.cprempparcod and n.nfnum = t.cprdocnum and trim(n.nfserie) = trim(t.cprdocserie)
           and n.nfparcod = t.cprparcod
  join opnf o on o.opnfcod = n.nfopnfcod and trim(o.opnfnat) = 'S'
 where trim(t.cprmodg) = 'FT' and round(coalesce(t.cprvt, 0), 2) <> round(coalesce(n.nfvc, 0), 2)
 order by 1)";

const Regra kRegras[] = {
    {RegraCarga::NumeracaoNotas, kNumeracao}, {RegraCarga::NumeroPedido, kPedidos},
    {RegraCarga::Estoque, kEstoque},          {RegraCarga::EstoqueLivre, kEstoqueLivre},
    {RegraCarga::Reserva, kReserva},
    {RegraCarga::Bloqueio, kBloqueio},        {RegraCarga::CaixaFechado, kCaixa},
    {RegraCarga::BaixaDupla, kBaixaDupla},    {RegraCarga::Parcelas, kParcelas},
};

} // namespace

void FotografaInicioCarga(const QString &conninfo)
{
    Conexao c(conninfo);
    c.linhas(R"(
set client_min_messages = warning;
drop table if exists carga_inicio_el, carga_inicio_est, carga_inicio_estmv;
create table carga_inicio_el as select elempparcod, ellaycod, coalesce(elseq, 0) as elseq from el;
create table carga_inicio_est as
  select estempparcod, estprocod, coalesce(estqtde, 0) as estqtde, coalesce(estqtdecont, 0) as estqtdecont from est;
create table carga_inicio_estmv as select coalesce(max(estmvcod), 0) as ultimo from estmv;)");
}

std::vector<QuebraInvariante> ConfereInvariantesCarga(const QString &conninfo)
{
    Conexao c(conninfo);
    std::vector<QuebraInvariante> quebras;
    // One snapshot for every rule: rows committed in between would
    // otherwise set one rule against another.
    c.linhas("begin isolation level repeatable read read only");
    for (const Regra &r : kRegras)
        for (const QString &detalhe : c.linhas(r.sql))
            quebras.push_back({QString::fromUtf8(r.nome), detalhe});
    c.linhas("commit");
    return quebras;
}

} // namespace kv::test
