#pragma once
// The world of the invoicing run's tests, company 10 in CAMPINAS (SP), user
// 101 (ANA, login "ana"):
//   company 11 (same state) for transfers; representative 60;
//   customers 50 MERCADO AZUL (SP, ICMS contributor, route 1 seq 2), 51 BAR
//   DO RIO (RJ, not a contributor, route 1 seq 1) and 52 PADARIA (SP,
//   contributor, route 2);
//   collection types 1 DINHEIRO (DH) and 2 BOLETO (BO, may be replaced);
//   plans 1 A VISTA (type 1, "0") and 2 30/60 (type 1, "30;60");
//   tax group 1 (contributor 18 %, non-contributor 12 %, CFOP 5102/5108,
//   message "M1") and 2 (exempt for both, message "M2");
//   operations, all numbered by layout 41 (sequence at 100, series "1"):
//     211 VENDA GC (type VE, receivable, CFOPs 5102/6102/6108 of its own,
//     tax group 1 of its own), 212 VENDA G, 213 VENDA C, 214 VENDA 214 (GC),
//     220 TRANSFERENCIA (TF, G), 230 BONIFICACAO (VE, GC, no receivable);
//     companions 216 and 270 (AC, by layout 42, sequence at 500, series "2",
//     tax groups 1/2, CFOPs 5949/6949/6950);
//   products 1 ARROZ (box 101 of 12, unit 102; 1200 units in stock),
//   2 FEIJAO (bundle 201 of 10; 1000 units), 3 SAL (box 301 of 6; 600
//   units), each with its stock row in companies 10 and 11 and tax group 1;
//   the company's title sequence seq_cpr10.
// Orders are written with Pedido/Item: every line served and carried whole.

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "core/tests/ApoioTelas.h"
#include "invoicing/run/ContextoFaturamento.h"
#include "invoicing/run/FaturamentoPedidos.h"
#include "invoicing/run/TDMFaturamento.h"
#include "core/GanchosFaturamento.h"
#include "registers/TDMVen.h"
#include "shell/AjustesSessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/LockWait.h"

#include <QStringList>

#include <libpq-fe.h>

#include <stdexcept>
#include <string>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

namespace kv {

// Amounts read plainly in failure messages.
inline void PrintTo(const Decimal &d, std::ostream *os)
{
    *os << d.toString().toStdString();
}

} // namespace kv

namespace kv::test {

inline constexpr const char *kMundoFaturamento = R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP'), (2, 'RIO DE JANEIRO', 'RJ');
insert into par (parcod, pardes, parfan, parmuncod, parsit) values
  (10, 'MATRIZ', 'MATRIZ', 1, 'A'), (11, 'FILIAL', 'FILIAL', 1, 'A'), (101, 'ANA', 'ANA', 1, 'A'),
  (60, 'RCA', 'RCA', 1, 'A'), (50, 'MERCADO AZUL', 'AZUL', 1, 'A'), (51, 'BAR DO RIO', 'RIO', 2, 'A'),
  (52, 'PADARIA', 'PADARIA', 1, 'A');
insert into emp (empparcod) values (10), (11);
insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
insert into rca (rcaparcod) values (60);
insert into rota (rotacod, rotades) values (1, 'CENTRO'), (2, 'NORTE');
insert into loc (loccod, locdes, locrotacod, locseq) values (1, 'CENTRO A', 1, 2), (2, 'CENTRO B', 1, 1),
  (3, 'NORTE', 2, 1);
insert into cli (cliparcod, clircaparcod, clicontricms, cliloccod, climuncodent) values
  (50, 60, 'S', 1, 1), (51, 60, 'N', 2, 2), (52, 60, 'S', 3, 1);
insert into tc (tccod, tcdes, tctdoc, tccom, tc_per_alt_fat) values (1, 'DINHEIRO', 'DH', 'S', 'N'),
  (2, 'BOLETO', 'BO', 'S', 'S'), (3, 'BOLETO BANCO 2', 'BO', 'S', 'N');
insert into plpg (plpgcod, plpgdes, plpgcondicao) values (1, 'A VISTA', '0'), (2, '30/60', '30;60');
update pp set pptipo = 1, ppparc = case ppcod when 1 then '0' else '30;60' end;
insert into gt (gtcod, gtdes, gtcst, gtcstncontricms, gtcfopcod, gtcfopncontricms, gtaliqicms, gtaliqicmsncontricms,
                gtmens) values
  (1, 'TRIBUTADO', '000', '000', 5102, 5108, 18, 12, 'M1'),
  (2, 'ISENTO', '040', '040', 5102, 5108, 0, 0, 'M2');
update gt set gtisento = 'S', gtisentoncontricms = 'S' where gtcod = 2;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id,
                  opnfcpr, opnfcfop, opnfcfopcode, opnfcfopcodi, opnfcfopcodincontricms, opnfgt, opnfgtcode,
                  opnfgtcodi) values
  (211, 'VENDA GC', 'S', 'VE', 'NF', 'GC', 'A', 1, 7, 'S', 'S', 5102, 6102, 6108, 'S', 1, 1),
  (212, 'VENDA G', 'S', 'VE', 'NF', 'G', 'A', 1, 7, 'S', 'S', 5102, 6102, 6108, 'S', 1, 1),
  (213, 'VENDA C', 'S', 'VE', 'NF', 'C', 'A', 1, 7, 'S', 'S', 5102, 6102, 6108, 'S', 1, 1),
  (214, 'VENDA 214', 'S', 'VE', 'NF', 'GC', 'A', 1, 7, 'S', 'S', 5102, 6102, 6108, 'S', 1, 1),
  (220, 'TRANSFERENCIA', 'S', 'TF', 'NF', 'G', 'A', 1, 7, 'N', 'S', 5152, 6152, 6152, 'S', 1, 1),
  (230, 'BONIFICACAO', 'S', 'VE', 'NF', 'GC', 'A', 1, 7, 'N', 'S', 5910, 6910, 6910, 'S', 1, 1),
  (216, 'REMESSA DA 214', 'S', 'AC', 'NF', 'GC', 'A', 1, 7, 'N', 'S', 5949, 6949, 6950, 'S', 1, 2),
  (270, 'REMESSA', 'S', 'AC', 'NF', 'GC', 'A', 1, 7, 'N', 'S', 5949, 6949, 6950, 'S', 1, 2);
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 41, 100, '1'), (10, 42, 500, '2'),
  (11, 41, 700, '7');
insert into eol (eolempparcod, eolopnfcod, eollaycod)
  select e, o, case when o in (216, 270) then 42 else 41 end
    from unnest(array[10, 11]) e, unnest(array[211, 212, 213, 214, 220, 230, 216, 270]) o;
insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO'), (3, 'SAL');
insert into marcas (marcascod, marcasdes) values (1, 'TIO');
insert into pro (procod, prodes, prosegcod, promarcascod) values (1, 'ARROZ', 1, 1), (2, 'FEIJAO', 2, 1),
  (3, 'SAL', 3, 1);
select setval('uve_uvecod_seq', 100000);
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesol, uvepesob, uvevol) values
  (101, 1, 'P', 'CX 12', 'CX', 12, 12, 12.5, 1), (102, 1, 'A', 'UNIDADE', 'UN', 1, 1, 1.05, 0.1),
  (201, 2, 'P', 'FD 10', 'FD', 10, 10, 10.2, 1), (301, 3, 'P', 'CX 6', 'CX', 6, 6, 6.1, 1);
insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, estqtdediverg, estgtcode, estgtcodi)
  select e, p, q, q, 0, 0, 1, 1 from unnest(array[10, 11]) e, (values (1, 1200), (2, 1000), (3, 600)) s(p, q);
create sequence seq_cpr10;
create sequence seq_cpr11;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

// A plain libpq connection of its own, as a second workstation: each
// statement run as it comes; the first column of the first row read, or
// the server's message raised.
class ConexaoPropria
{
public:
    explicit ConexaoPropria(const QString &conninfo) : m_c(PQconnectdb(conninfo.toUtf8().constData()))
    {
        if (PQstatus(m_c) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_c));
    }
    ~ConexaoPropria() { PQfinish(m_c); }
    ConexaoPropria(const ConexaoPropria &) = delete;
    ConexaoPropria &operator=(const ConexaoPropria &) = delete;
    std::string executa(const char *sql)
    {
        PGresult *r = PQexec(m_c, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string valor = ok && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(valor);
        return valor;
    }

private:
    PGconn *m_c;
};

// An order of company 10 in `status`, of the customer, operation, plan and
// collection type, with no lines yet (Item writes them).
inline void Pedido(const TestDatabase &tdb, int codigo, int cliente, int operacao, const char *status = "FN",
                   int plano = 2, int cobranca = 1, int empresa = 10)
{
    tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvtccod, pvppcod, "
                            "pvopnfcod, pvvtate, pvvtatecar, pvdlanc) values (%1, %2, '%3', %4, 60, %5, %6, %7, 0, 0, "
                            "'2024-05-02 10:00')")
                 .arg(empresa)
                 .arg(codigo)
                 .arg(QString::fromLatin1(status))
                 .arg(cliente)
                 .arg(cobranca)
                 .arg(plano)
                 .arg(operacao));
}

// A line served and carried whole: quantity of the packaging at the unit
// value; the order's served value grows with it, and the product's
// reservation with what the order's status reserves, as the order's save
// recounts it.
inline void Item(const TestDatabase &tdb, int pedido, int produto, int embalagem, const char *quantidade,
                 const char *valor, int empresa = 10)
{
    tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviuvedes, pviuveun, "
                            "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, pvivvate) select %1, %2, %3, "
                            "uvecod, uvedes, uveun, uvemult, %5, %5, %5, %6, %6 from uve where uvecod = %4;"
                            "update pv set pvvtate = pvvtate + %5 * %6, pvvtatecar = pvvtatecar + %5 * %6 where pvcod = "
                            "%2 and pvempparcod = %1; select f_tratar_reserva(%1, array[%3])")
                 .arg(empresa)
                 .arg(pedido)
                 .arg(produto)
                 .arg(embalagem)
                 .arg(QString::fromLatin1(quantidade), QString::fromLatin1(valor)));
}

// The database with the world, the sales data module and the invoice
// datasets alive, the run set as FaturaPedidos, and the company's invoicing
// flags as a login would read them (all off, documents at once off).
struct BancoFaturamento : BancoDeTela {
    std::unique_ptr<TDMVen> vendas;
    std::unique_ptr<TDMFaturamento> faturamento;

    // `mais`: the rows of a fixture built on this world, loaded with it once
    // per run (see TestDatabase(fixture)).
    explicit BancoFaturamento(const QString &mais = {})
        : BancoDeTela(QString::fromLatin1(kMundoFaturamento) + QLatin1Char('\n') + mais)
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        vendas = std::make_unique<TDMVen>();
        faturamento = std::make_unique<TDMFaturamento>();
        vendas->QueryNF = [this] { return static_cast<TDataSet *>(&faturamento->QueryNF); };
        FaturaPedidosHook = &FaturaPedidosRodada;
        ::FaturarEnderecoCadastro = false;
        ::ParcelaDiaSemana = false;
        ::ParcelaFeriado = false;
        ::EfetivarAutomatico = false;
        ::FaturarDataSaida = false;
        EfetivacaoAutomaticaFaturamento = true;
    }
    ~BancoFaturamento()
    {
        FaturaPedidosHook = {};
        RegistraTelaFaturamento(TelaDeFaturamento::Carregamento, nullptr);
        RegistraTelaFaturamento(TelaDeFaturamento::Pedidos, nullptr);
        EsqueceOperacaoFaturamento();
        faturamento.reset();
        vendas.reset();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    QString valor(const QString &sql) const { return tdb.scalar(sql); }
    // The counter's call for one order.
    bool fatura(const QString &filtro, const QString &modo = QStringLiteral("balcao_pv"), int carregamento = 0,
                int empresa = 10) const
    {
        return FaturaPedidos(carregamento, empresa, 0, 0, 0, filtro, modo, false);
    }
    // One order invoiced by the server (f_realizar_faturamento) or by the
    // program's run as the counter calls it: the server's answer or the
    // run's message, "" when it went through.
    QString faturaPedido(int pedido, bool servidor) const
    {
        if (servidor) {
            const QString r = valor(QStringLiteral("select frfmens from f_realizar_faturamento(101, 10, %1, 0, "
                                                   "localtimestamp, localtimestamp, 0, 0, 0)")
                                        .arg(pedido));
            return r == QStringLiteral("Pedido %1 faturado.").arg(pedido) ? QString() : r;
        }
        ModalScript script;
        const bool ok = fatura(QStringLiteral("pvcod in (%1)").arg(pedido));
        return ok && script.shown().empty() ? QString() : script.last().text;
    }
    // How many rows the table has, for "nothing was written".
    int linhas(const char *tabela) const
    {
        return valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))).toInt();
    }
    // Runs `acao` on a first workstation that keeps its transaction open,
    // then on a second, which waits for the first's row locks until the
    // first commits. Returns what refused the second ("" when it went through).
    QString duasEstacoes(const std::function<void()> &acao)
    {
        TDatabase primeira;
        primeira.SetConnectionString(tdb.conninfo());
        primeira.Open();
        primeira.StartTransaction();
        vuzov = &primeira;
        acao();
        vuzov = &db;
        QString recusa;
        std::thread segunda([&] {
            try {
                acao();
            } catch (const ::Exception &e) {
                recusa = e.message();
            }
        });
        waitForLockWaiter(tdb);
        const bool esperou = lockWaiterPresent(tdb);
        primeira.Commit();
        segunda.join();
        return esperou ? recusa : QStringLiteral("(the second workstation did not wait)");
    }
    // Everything a run writes, counted, with the numbering counters.
    QString escrito() const
    {
        return valor("select (select count(*) from nf) || ' nf, ' || (select count(*) from nfi) || ' nfi, ' || "
                     "(select count(*) from nfs) || ' nfs, ' || (select count(*) from nfilote) || ' nfilote, ' || "
                     "(select count(*) from cpr) || ' cpr, ' || (select count(*) from cprpg) || ' cprpg, ' || "
                     "(select count(*) from estmv) || ' estmv, ' || (select count(*) from pvs) || ' pvs, el ' || "
                     "(select string_agg(elseq::text, '/' order by elempparcod, ellaycod) from el) || ', est ' || "
                     "(select string_agg(trim_scale(estqtde)::text, '/' order by estempparcod, estprocod) from est) "
                     "|| ', lote ' || coalesce((select string_agg(trim_scale(ltestoque)::text, '/' order by ltid) "
                     "from lote), '-')");
    }
};

// How many connections to the database wait for a lock now.
inline int ConexoesEsperando(const TestDatabase &tdb)
{
    return tdb
        .scalar("select count(*) from pg_stat_activity where datname = current_database() and wait_event_type = "
                "'Lock'")
        .toInt();
}

// Returns once `n` connections wait for a lock (or after 30 seconds).
inline void EsperaConexoesEsperando(const TestDatabase &tdb, int n)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ConexoesEsperando(tdb) < n && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Another workstation numbers while a save is inside its transaction: the
// save's first row in `tabela` waits at a trigger for a lock held here, and
// then fails; meanwhile another connection draws the next number of company
// 10's operation `operacao`. The save lets go once that connection waits
// too (or after 30 seconds, when it never does). Returns the number the
// other drew: a save that draws its number inside its transaction holds the
// series, and its failure leaves the number to the next one, no gap.
inline int NumeroDeOutraDuranteGravacaoQueFalha(const TestDatabase &tdb, int operacao, const QString &tabela,
                                               const std::function<void()> &grava)
{
    tdb.exec(QStringLiteral("create table tst_pausa (id integer); insert into tst_pausa values (1);"
                            "create function tst_pausa() returns trigger language plpgsql as $$ begin "
                            "perform 1 from tst_pausa for update; raise exception 'gravação interrompida para teste'; "
                            "end $$; create trigger tst_pausa before insert on %1 for each row execute function "
                            "tst_pausa();")
                 .arg(tabela));
    TDatabase pausa;
    TDatabase outra;
    for (TDatabase *d : {&pausa, &outra}) {
        d->SetConnectionString(tdb.conninfo());
        d->Open();
    }
    pausa.StartTransaction();
    pausa.Execute(QStringLiteral("select id from tst_pausa for update"));
    int numero = 0;
    std::thread numera([&] {
        EsperaConexoesEsperando(tdb, 1);
        numero = QString::fromUtf8(
                     outra.Execute(QStringLiteral("select numero from f_seqnf(10, %1)").arg(operacao))->value(0, 0))
                     .toInt();
    });
    std::thread solta([&] {
        EsperaConexoesEsperando(tdb, 2);
        pausa.Commit();
    });
    grava();
    solta.join();
    numera.join();
    tdb.exec(QStringLiteral("drop trigger tst_pausa on %1; drop function tst_pausa(); drop table tst_pausa").arg(tabela));
    return numero;
}

} // namespace kv::test
