// The busiest hour of a distributor's office: N workstations saving at once
// against one database, each a process of its own with its own connection
// (as the program's workstations are: its session lives in the process), for
// a fixed time, in a mix drawn from a seed: an order typed and saved, a
// counter clerk's retail order, an order of its own (now and then another's)
// invoiced by the server, a counter order saved and handed to separation
// with its loading, a receivable's document written off into a cash
// register (now and then dated a few days back), a goods entry with its
// payable, a customer's return of part of an invoice, and now and then a
// register's movements reconciled and its next day closed. Every save is the
// program's own window-less one.
//
// Two paces. Under stress every workstation saves again the moment its last
// save ends (KV_CARGA_ESTACOES, "10,200", KV_CARGA_SEGUNDOS, 20 s each):
// the throughput at the largest N against the smallest says whether the
// office collapses as workstations are added. At the office's own pace every
// workstation waits a think time between saves, drawn from its seed around
// a mean of KV_CARGA_PAUSA seconds (15, a clerk typing the next order), the
// first one too, so that they do not all start at once
// (KV_CARGA_RITMO_ESTACOES, "200", for KV_CARGA_RITMO_SEGUNDOS, 120 s): the
// saves' times there are what a clerk waits. Then, under stress again, the
// office short of stock (KV_CARGA_ESCASSO_ESTACOES, "10"): the company locks
// products without stock, the orders draw from the first 20 products with
// 8 boxes each, and now and then an order takes one of its products twice
// (a box and units, or the same box on a second line); goods entries bring
// in other products and returns give way to orders, so that nothing covers
// an oversale before the end: every save must serve only what is free, and
// the checker sees free stock below zero; its saves per second are told
// against the run under stress of ample stock. KV_CARGA_SEMENTE (229) seeds
// the run, KV_CARGA_PRODUTOS (1000) sizes the catalogue; each run starts on
// a fresh copy of the schema's template.
//
// It starts a database cluster of its own, with connections for the largest
// N and the checker, reachable over its private unix socket only, and stops
// it at the end. KV_CARGA_CPUS_SERVIDOR and KV_CARGA_CPUS_ESTACOES (cpu
// lists such as "2-3" and "4-7") pin the server's processes and the
// workstations' processes to those cores.
//
// It prints, per run and kind of save, the saves per second, p50/p95/p99 of
// the saves' time, the refusals (the business's own answers, such as a day
// already closed), the deadlocks and the other failures; the server's own
// count of deadlocks; then every breach the checker finds
// (tests/support/InvariantesCarga.h); at the end the ratio of the saves per
// second at the largest N under stress against the smallest, each kind's p95
// ratio, and each kind's p95 at the office's pace against 200 ms. It exits
// with 1 on any breach, deadlock or unexpected failure.
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TDataModuleBase.h"
#include "finance/cash/ConciliacaoCaixa.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TDMDoc.h"
#include "invoicing/returns/GravacaoDevolucao.h"
#include "invoicing/run/FaturamentoServidor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ModalScript.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/tests/ApoioGravacaoEntrada.h"
#include "sales/counter_order/GravacaoBalcao.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/tests/ApoioGravacaoVarejo.h"
#include "tests/support/InvariantesCarga.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariantList>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int Empresa = 10;
constexpr int Usuario = 101;
constexpr int Clientes = 200;        // customers 1001..1200
constexpr int PrimeiroProduto = 11;  // products 11..10 + Produtos
// The catalogue's size (KV_CARGA_PRODUTOS, 1000): with a few dozen products
// every save waits on the others' stock rows.
int Produtos = 1000;
constexpr int Caixas = 4;            // registers 1..4
constexpr int Fornecedor = 20;
constexpr int OperacaoVenda = 211;
constexpr int OperacaoCompra = 1;
constexpr int OperacaoDevolucao = 3;
constexpr int MotivoDevolucao = 1;
constexpr int DiasFechados = 10;     // each register closed up to 10 days ago
// The scarce-stock run: its products and the boxes of 6 each starts with.
constexpr int ProdutosEscassos = 20;
constexpr int CaixasEscassas = 8;

// The kinds of save, in the order of the report.
enum Tipo { Pedido, Varejo, Faturamento, Baixa, Entrada, Devolucao, Conciliacao, Fechamento, Balcao, Tipos };
const char *const NomeTipo[Tipos] = {"order save", "retail order", "invoicing",    "write-off",    "goods entry",
                                     "customer return", "reconciliation", "cash closing", "counter order"};
enum Resultado { Ok, Recusa, Deadlock, Falha };

// The world of the run: the invoicing run's company, operations, numbering
// and products 1..3, with 200 customers, the catalogue's products in boxes
// of 6 with plenty of stock and a price in the retail screen's book, a
// supplier with its purchase operation, the customer return's operation
// numbered in a series of its own, four cash registers closed up to ten
// days ago, documents made at invoicing and every collection type posting
// its write-offs to cash. The retail screen's order codes come from the
// company's sequence, far from the order screen's.
QString Mundo()
{
    return QStringLiteral(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP');
insert into par (parcod, pardes, parfan, parmuncod, parsit) values
  (10, 'MATRIZ', 'MATRIZ', 1, 'A'), (101, 'ANA', 'ANA', 1, 'A'), (60, 'RCA', 'RCA', 1, 'A'),
  (20, 'FORNECEDOR', 'FORNECEDOR', 1, 'A');
insert into emp (empparcod, empregtribcod) values (10, 1);
update conf set confefetivarauto = 'S' where confempparcod = 10;
insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
insert into rca (rcaparcod) values (60);
insert into forn (forparcod) values (20);
insert into rota (rotacod, rotades) values (1, 'CENTRO');
insert into loc (loccod, locdes, locrotacod, locseq) values (1, 'CENTRO A', 1, 1);
insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10);
insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parsit)
  select 1000 + g, 'CLIENTE ' || g, 'CLIENTE ' || g, '12345678000199', 1, 'A' from generate_series(1, %1) g;
insert into cli (cliparcod, clircaparcod, clicontricms, cliloccod, climuncodent, clilim, clibloqauto, clilpcod)
  select 1000 + g, 60, 'S', 1, 1, 100000000, 'N', 5 from generate_series(1, %1) g;
insert into tc (tccod, tcdes, tctdoc, tccom, tc_per_alt_fat, tclancx, tcpzmediomin, tcpzmediomax) values
  (1, 'DINHEIRO', 'DH', 'S', 'N', 'S', 0, 90), (2, 'BOLETO', 'BO', 'S', 'S', 'S', 0, 90);
insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, 'TRINTA', 30);
insert into lpclp (lpclplpcod, lpclpclpcod, lpclpdesc) values (5, 1, 0), (5, 2, 0);
insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgpzmedio, plpgdisp, plpgcol) values
  (1, 'A VISTA', '0', 0, 'S', 1), (2, '30/60', '30;60', 45, 'S', 2);
update pp set pptipo = 1, ppparc = case ppcod when 1 then '0' else '30;60' end;
insert into gt (gtcod, gtdes, gtcst, gtcstncontricms, gtcfopcod, gtcfopncontricms, gtaliqicms, gtaliqicmsncontricms,
                gtmens) values (1, 'TRIBUTADO', '000', '000', 5102, 5108, 18, 12, 'M1');
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (3, 'DESPESAS', '2'), (4, 'RECEITAS', '1');
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_status, conta_tipo) values
  (1, '1.01', 'VENDAS', 4, 'A', 'R'), (2, '2.01', 'COMPRAS', 3, 'A', 'D');
insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel, cc_ativo) values (5, '1', 'COMPRAS', 1, 'S'),
  (7, '2', 'VENDAS', 1, 'S');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id,
                  opnfcpr, opnfcfop, opnfcfopcode, opnfcfopcodi, opnfcfopcodincontricms, opnfgt, opnfgtcode,
                  opnfgtcodi) values
  (211, 'VENDA GC', 'S', 'VE', 'NF', 'GC', 'A', 1, 7, 'S', 'S', 5102, 6102, 6108, 'S', 1, 1);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnfbloqest)
  values (1, 'COMPRA', 'E', 'CO', 'G', 'NF', 2, 5, 'S', 'S', 'N', 'T', 'A', 'N', 'N');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnftipoemissaonf, opnfsit, opnfestpend)
  values (3, 'DEVOLUCAO DE CLIENTE', 'E', 'DC', 'GC', 'NF', 1, 7, 'N', 'P', 'A', 'N');
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_trataavaria) values (1, 'AVARIA NO TRANSPORTE', 'N');
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 41, 100, '1'), (10, 42, 500, '2');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (10, 211, 41, 'S'), (10, 3, 42, 'S');
insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(%2, %2 + %3 - 1) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesol, uvepesob, uvevol)
  select 1000 + g, g, 'P', 'CX 6', 'CX', 6, 6, 6.2, 1 from generate_series(%2, %2 + %3 - 1) g;
insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, estqtdediverg, estqtdebloq, estgtcode,
                 estgtcodi, estcustocompra, estcustoreal, estdispven)
  select 10, g, 1000000, 1000000, 0, 0, 0, 1, 1, 9, 9, 'S' from generate_series(%2, %2 + %3 - 1) g;
insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp, tp_preco_venda_telem, tp_preco_venda_balcao,
                           tp_desconto_produto, tp_acrescimo_produto)
  select 5, g, 'S', 10.5, 10.5, 3, 2 from generate_series(%2, %2 + %3 - 1) g;
insert into cx (cxempparcod, cxcod, cxdes, cxsta) select 10, g, 'CAIXA ' || g, 'A' from generate_series(1, %4) g;
insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfdlanc, cxfsaldo, cxffunparcod)
  select 10, g, current_date - %5, now() - interval '%5 days', 0, 101 from generate_series(1, %4) g;
insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 101);
create sequence if not exists seq_cpr10;
create sequence if not exists seq_pv10;
select setval('seq_pv10', 50000000);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
analyze pv, pvi, est, estmv, cli, par, pro, uve, doc, cx, cxf, cxmv, nf, nfi, el, eol, opnf;
)")
        .arg(Clientes)
        .arg(PrimeiroProduto)
        .arg(Produtos)
        .arg(Caixas)
        .arg(DiasFechados);
}

// The office short of stock, on top of the world: the company locks
// products without stock, the first products of the catalogue hold a few
// boxes each, and each is sold by the unit as well (packaging 2000 + code).
QString MundoEscasso()
{
    return QStringLiteral(R"(
update conf set conftravaprodutosemestoque = 'S' where confempparcod = 10;
select teste_estoque(estempparcod, estprocod, 'estqtde', 6 * %3), teste_estoque(estempparcod, estprocod, 'estqtdecont', 6 * %3) from est where estempparcod = 10 and estprocod between %1 and %1 + %2 - 1;
-- The company's copies of the new packagings take their codes from the
-- sequence: past every code written by hand.
select setval('uve_uvecod_seq', greatest((select max(uvecod) from uve), 2000 + %1 + %2));
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesol, uvepesob, uvevol)
  select 2000 + g, g, 'A', 'UNIDADE', 'UN', 1, 1, 1.03, 1 from generate_series(%1, %1 + %2 - 1) g;
analyze est, uve;
)")
        .arg(PrimeiroProduto)
        .arg(std::min(Produtos, ProdutosEscassos))
        .arg(CaixasEscassas);
}

// --- the database cluster of the benchmark

// The source tree: KV_SOURCE_DIR, or the one the build folder holding this
// program was configured from.
QString PastaFontes()
{
    if (!qEnvironmentVariableIsEmpty("KV_SOURCE_DIR"))
        return qEnvironmentVariable("KV_SOURCE_DIR");
    for (QDir d(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2));;) {
        QFile cache(d.filePath(QStringLiteral("CMakeCache.txt")));
        if (cache.open(QIODevice::ReadOnly)) {
            for (const QByteArray &linha : cache.readAll().split('\n'))
                if (linha.startsWith("CMAKE_HOME_DIRECTORY:"))
                    return QString::fromLocal8Bit(linha.mid(linha.indexOf('=') + 1)).trimmed();
        }
        if (!d.cdUp())
            break;
    }
    throw std::runtime_error("cannot find the source tree: set KV_SOURCE_DIR");
}

// A throw-away cluster made, started and loaded with the schema's template
// by the project's own shell routines, its server pinned to `cpus` when
// given; stopped and removed at the end. The tests' database class reaches
// it through the variables it reads.
class Aglomerado
{
public:
    Aglomerado(int conexoes, const QString &cpus, bool perfil)
    {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QByteArray modelo = (base + QStringLiteral("/kv-carga.XXXXXX")).toLocal8Bit();
        if (!mkdtemp(modelo.data()))
            throw std::runtime_error("cannot make the cluster's folder in " + base.toStdString());
        m_pasta = QString::fromLocal8Bit(modelo);
        QFile::setPermissions(m_pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        m_porta = 55000 + int(QRandomGenerator::global()->bounded(5000));
        const QString fontes = PastaFontes();
        // The settings of the test command's cluster, with room for every
        // workstation, the checker and the setup's connections.
        const QString script = QStringLiteral(R"(set -e
source "$1/scripts/lib.sh"
kv_cluster_init "$2" "$3" >/dev/null
cat >>"$2/data/postgresql.conf" <<CONF
max_connections = $4
fsync = off
synchronous_commit = off
full_page_writes = off
max_wal_size = 1GB
min_wal_size = 32MB
timezone = 'America/Sao_Paulo'
CONF
if [ -n "$6" ]; then
  printf "shared_preload_libraries = 'pg_stat_statements'\npg_stat_statements.track = all\n" >>"$2/data/postgresql.conf"
fi
if [ -n "$5" ]; then
  taskset -c "$5" bash -c 'source "$1/scripts/lib.sh"; kv_cluster_start "$2"' inicia "$1" "$2"
else
  kv_cluster_start "$2"
fi
export PGHOST="$2/sock" PGPORT="$3"
kv_create_database kv_template
kv_psql -d kv_template -f "$1/tests/support/estoque-teste.sql" >/dev/null
if [ -n "$6" ]; then
  kv_psql -d kv_template -c 'create extension pg_stat_statements' \
    -c 'grant execute on function pg_stat_statements_reset(oid, oid, bigint) to kelvora' >/dev/null
fi
)");
        try {
            executa(script, {fontes, m_pasta, QString::number(m_porta), QString::number(conexoes), cpus,
                             perfil ? QStringLiteral("1") : QString()});
        } catch (...) {
            para();
            throw;
        }
        qputenv("KV_PGHOST", (m_pasta + QStringLiteral("/sock")).toLocal8Bit());
        qputenv("KV_PGPORT", QByteArray::number(m_porta));
        qputenv("KV_TEMPLATE_DB", "kv_template");
    }
    ~Aglomerado() { para(); }
    Aglomerado(const Aglomerado &) = delete;
    Aglomerado &operator=(const Aglomerado &) = delete;

private:
    // The server stopped and its folder removed.
    void para() const
    {
        try {
            executa(QStringLiteral("source \"$1/scripts/lib.sh\"; kv_cluster_stop \"$2\"; rm -rf \"$2\""),
                    {PastaFontes(), m_pasta});
        } catch (const std::exception &e) {
            std::fprintf(stderr, "stopping the cluster in %s: %s\n", qPrintable(m_pasta), e.what());
        }
    }

    // Runs the script with bash, its output kept for the message of a
    // failure. The output goes to a file, not a pipe: the server the script
    // starts outlives it and would hold a pipe open.
    static void executa(const QString &script, const QStringList &argumentos)
    {
        std::vector<QByteArray> partes{"bash", "-c", script.toLocal8Bit(), "carga"};
        for (const QString &a : argumentos)
            partes.push_back(a.toLocal8Bit());
        std::vector<char *> args;
        for (QByteArray &p : partes)
            args.push_back(p.data());
        args.push_back(nullptr);
        std::FILE *saida = std::tmpfile();
        if (!saida)
            throw std::runtime_error("tmpfile");
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            std::fclose(saida);
            throw std::runtime_error("fork");
        }
        if (pid == 0) {
            dup2(fileno(saida), 1);
            dup2(fileno(saida), 2);
            execvp("bash", args.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        std::string texto;
        std::rewind(saida);
        char bloco[4096];
        for (size_t n; (n = std::fread(bloco, 1, sizeof bloco, saida)) > 0;)
            texto.append(bloco, n);
        std::fclose(saida);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("the cluster's script failed: " + texto);
    }

    QString m_pasta;
    int m_porta = 0;
};

// The cpus of a list such as "4-7" or "4,6" (empty: none).
std::vector<int> ListaCpus(const QString &lista)
{
    std::vector<int> cpus;
    for (const QString &parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList faixa = parte.trimmed().split(QLatin1Char('-'));
        const int de = faixa.value(0).toInt();
        const int ate = faixa.size() > 1 ? faixa.value(1).toInt() : de;
        for (int c = de; c <= ate; ++c)
            cpus.push_back(c);
    }
    return cpus;
}

// Pins the calling process to the cpus of a list such as "4-7" or "4,6".
void FixaCpus(const QString &lista)
{
    if (lista.trimmed().isEmpty())
        return;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    for (const int c : ListaCpus(lista))
        CPU_SET(c, &cpus);
    if (sched_setaffinity(0, sizeof cpus, &cpus) != 0)
        throw std::runtime_error("cannot pin to cpus " + lista.toStdString());
}

// Each cpu's busy and total time so far (/proc/stat), to tell how busy the
// server's and the workstations' cores were during a run, whatever ran on
// them.
struct TemposCpu {
    std::map<int, std::pair<long long, long long>> porCpu;  // busy, total

    static TemposCpu agora()
    {
        TemposCpu t;
        QFile stat(QStringLiteral("/proc/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return t;
        for (const QByteArray &linha : stat.readAll().split('\n')) {
            if (!linha.startsWith("cpu") || linha.startsWith("cpu "))
                continue;
            const QList<QByteArray> campos = linha.simplified().split(' ');
            long long total = 0;
            for (int i = 1; i < campos.size(); ++i)
                total += campos[i].toLongLong();
            // idle and iowait are not busy.
            const long long ocioso = campos.value(4).toLongLong() + campos.value(5).toLongLong();
            t.porCpu[campos[0].mid(3).toInt()] = {total - ocioso, total};
        }
        return t;
    }
    // The share of the time the cpus were busy since `antes` (0 to 1).
    double ocupacao(const TemposCpu &antes, const std::vector<int> &cpus) const
    {
        long long ocupado = 0, total = 0;
        for (const auto &[cpu, tempos] : porCpu) {
            if (!cpus.empty() && std::find(cpus.begin(), cpus.end(), cpu) == cpus.end())
                continue;
            const auto a = antes.porCpu.find(cpu);
            if (a == antes.porCpu.end())
                continue;
            ocupado += tempos.first - a->second.first;
            total += tempos.second - a->second.second;
        }
        return total > 0 ? double(ocupado) / double(total) : 0.0;
    }
};

// --- one workstation

struct Tentativa {
    Tipo tipo;
    Resultado resultado;
    double ms;
    QString mensagem;
};

// A message box a save showed: its text ends the save as a refusal, as the
// user reading it would take it.
struct MensagemMostrada {
    QString texto;
};

class Estacao
{
public:
    Estacao(int numero, unsigned semente, TDatabase &db, bool escassa)
        : m_numero(numero), m_rng(semente), m_db(db), m_doc(kv::CriaDataModule<TDMDoc>(&m_dono)), m_escassa(escassa)
    {
    }

    // Saves until `fim`, one attempt after the other; with a mean think
    // time, each after a pause drawn around it (the first one too).
    std::vector<Tentativa> trabalha(Relogio::time_point fim, double pausaMedia)
    {
        std::vector<Tentativa> feitas;
        std::exponential_distribution<double> pausa(pausaMedia > 0 ? 1.0 / pausaMedia : 1.0);
        for (;;) {
            if (pausaMedia > 0) {
                const auto depois = Relogio::now() + std::chrono::duration_cast<Relogio::duration>(
                                                         std::chrono::duration<double>(pausa(m_rng)));
                if (depois >= fim)
                    break;
                std::this_thread::sleep_until(depois);
            } else if (Relogio::now() >= fim) {
                break;
            }
            const int sorteio = sorteia(0, 99);
            if (sorteio < 6)
                tenta(feitas, Balcao, [this] { salvaPedidoBalcao(); });
            else if (sorteio < 25)
                tenta(feitas, Pedido, [this] { salvaPedido(); });
            else if (sorteio < 37)
                tenta(feitas, Varejo, [this] { salvaPedidoVarejo(); });
            else if (sorteio < 60)
                faturaUm(feitas);
            else if (sorteio < 75)
                baixaUm(feitas);
            else if (sorteio < 87)
                tenta(feitas, Entrada, [this] { salvaEntrada(); });
            else if (sorteio < 95)
                devolveUm(feitas);
            else
                fechaUm(feitas);
        }
        return feitas;
    }

    // One save of each kind, not counted: the office's workstations have
    // worked before its busiest hour, and their server sessions hold the
    // catalog, the compiled server functions and their plans. A cold
    // session costs the server far more than a save; two hundred of them
    // starting at once would measure that instead. (No register is closed:
    // the run's closable days are left to the run.)
    void aquece()
    {
        std::vector<Tentativa> descartadas;
        tenta(descartadas, Pedido, [this] { salvaPedido(); });
        tenta(descartadas, Balcao, [this] { salvaPedidoBalcao(); });
        tenta(descartadas, Varejo, [this] { salvaPedidoVarejo(); });
        faturaUm(descartadas);
        baixaUm(descartadas);
        tenta(descartadas, Entrada, [this] { salvaEntrada(); });
        devolveUm(descartadas);
    }

private:
    int sorteia(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(m_rng); }

    // `n` different products in the order a clerk would type them (any);
    // short of stock, of the few products that have it.
    std::vector<int> produtosAoAcaso(int n)
    {
        const int universo = m_escassa ? std::min(Produtos, ProdutosEscassos) : Produtos;
        return produtosAoAcaso(n, PrimeiroProduto, universo);
    }
    std::vector<int> produtosAoAcaso(int n, int primeiro, int universo)
    {
        std::vector<int> todos(universo);
        for (int i = 0; i < universo; ++i)
            todos[i] = primeiro + i;
        std::shuffle(todos.begin(), todos.end(), m_rng);
        todos.resize(std::min(n, universo));
        return todos;
    }

    template <class F>
    bool tenta(std::vector<Tentativa> &feitas, Tipo tipo, F &&salva)
    {
        Tentativa t{tipo, Ok, 0, {}};
        const auto inicio = Relogio::now();
        try {
            salva();
        } catch (const EDBEngineError &e) {
            // The server's own refusals (a closed day, a rule of a server
            // function) are raised as P0001; anything else from the server
            // is a fault of the save, deadlocks counted apart.
            t.mensagem = e.message();
            t.resultado = e.SqlState() == QLatin1String("40P01") ? Deadlock
                          : e.SqlState() == QLatin1String("P0001") ? Recusa
                                                                   : Falha;
            if (t.resultado == Falha)
                t.mensagem = e.SqlState() + QLatin1Char(' ') + t.mensagem;
        } catch (const kv::BaseException &e) {
            t.mensagem = e.message();
            t.resultado = Recusa;
        } catch (const MensagemMostrada &m) {
            t.mensagem = m.texto;
            t.resultado = Recusa;
        } catch (const std::exception &e) {
            t.mensagem = QString::fromUtf8(e.what());
            t.resultado = Falha;
        }
        t.ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
        feitas.push_back(t);
        // Whatever a failure left open is not this workstation's next save's.
        if (m_db.InTransaction())
            m_db.Rollback();
        return t.resultado == Ok;
    }

    // An order typed (its key and number drawn, header and lines stored as
    // typing leaves them) and saved approved: 1 to 5 lines of 1 to 5 boxes;
    // short of stock, one order in three takes its first product again on
    // a last line, in units (1 to 12) or in boxes. On another channel ("BL",
    // the counter) the order is not kept for this workstation's invoicing:
    // it goes to separation.
    kv::GravacaoPedido salvaPedido(const QString &canal = QStringLiteral("TL"))
    {
        const int pedido = kv::NovoCodigoPedido();
        const int numero = kv::NovoCodigoPedidoEmpresa(Empresa);
        const int cliente = 1000 + sorteia(1, Clientes);
        const std::vector<int> produtos = produtosAoAcaso(sorteia(1, 5));
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, pvcliparcod, "
                                  "pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvvlfrete, pvcadhorario) values (:0, "
                                  ":1, :2, 'AA', 'DIGITANDO', :3, :4, 60, :5, 2, 2, 0, now())"),
                   QVariantList{Empresa, pedido, numero, canal, cliente, OperacaoVenda});
        kv::GravacaoPedido g;
        g.pedido = pedido;
        g.empresa = Empresa;
        g.cliente = cliente;
        g.rca = 60;
        g.alvo = QStringLiteral("AA");
        g.tipoNotaOperacao = QStringLiteral("VE");
        kv::ContextoAtendimento &a = g.atendimento;
        a.pedido = pedido;
        a.empresa = Empresa;
        a.cliente = cliente;
        a.tipoOperacao = QStringLiteral("GC");
        a.statusCarregado = QStringLiteral("AA");
        a.alvo = g.alvo;
        // The screen reads the company's lock on products without stock.
        a.travaEstoque = m_escassa;
        int sequencia = 0;
        kv::Decimal total;
        const auto linha = [&](int p, bool unidade, int quantidade) {
            kv::ItemAtendimento item;
            item.sequencia = ++sequencia;
            item.produto = p;
            item.embalagem = (unidade ? 2000 : 1000) + p;
            item.quantidade = kv::Decimal(quantidade);
            item.valorVenda = kv::Decimal::fromString(unidade ? u"1.75" : u"10.50");
            total = total + item.quantidade * item.valorVenda;
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                                      "pviuvedes, pviuveun, pviuvemult, pviqtde, pvivlven) values (:0, :1, :2, :3, "
                                      ":4, :5, :6, :7, cast(:8 as numeric), cast(:9 as numeric))"),
                       QVariantList{Empresa, pedido, item.sequencia, p, item.embalagem,
                                    unidade ? QStringLiteral("UNIDADE") : QStringLiteral("CX 6"),
                                    unidade ? QStringLiteral("UN") : QStringLiteral("CX"), unidade ? 1 : 6,
                                    item.quantidade.toVariant(), item.valorVenda.toVariant()});
            g.itens.push_back(item);
        };
        for (const int p : produtos)
            linha(p, false, sorteia(1, 5));
        if (m_escassa && sorteia(0, 2) == 0) {
            const bool unidade = sorteia(0, 1) == 0;
            linha(produtos.front(), unidade, unidade ? sorteia(1, 12) : sorteia(1, 5));
        }
        g.credito = {pedido, Empresa, cliente, 60, 2, 2, g.alvo, QStringLiteral("GC"), total, {}};
        kv::PassosGravacao passos;
        passos.confirma = [](const QString &) { return true; };
        passos.informa = [](const QString &) {};
        passos.recusaCredito = [](const kv::RecusaCreditoFlex &r) { throw Exception(r.mensagem); };
        // The screen's writes inside the save's transaction.
        passos.aplica = [](const kv::GravacaoPedido &s) {
            for (const kv::ItemAtendimento &i : s.itens)
                ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = cast(:0 as numeric), pviqtdeatecar = cast(:1 "
                                          "as numeric), pvivltotal = cast(:2 as numeric) where pvipvempparcod = :3 "
                                          "and pvipvcod = :4 and pviseq = :5"),
                           QVariantList{i.atendida.toVariant(), i.carregada.toVariant(), i.valorTotal.toVariant(),
                                        s.empresa, s.pedido, i.sequencia});
            ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvsit = :1, pvvltotal = cast(:2 as numeric), "
                                      "pvvltotalate = cast(:3 as numeric), pvvltotalatecar = cast(:4 as numeric) "
                                      "where pvempparcod = :5 and pvcod = :6"),
                       QVariantList{s.status, s.situacao, s.totais.pedido.toVariant(), s.totais.atendido.toVariant(),
                                    s.totais.carregado.toVariant(), s.empresa, s.pedido});
        };
        kv::GravaPedido(g, passos, &m_dono);
        if (canal == QLatin1String("TL"))
            m_pedidos.push_back(pedido);
        return g;
    }

    // A counter clerk's order as the counter screen saves it: the order
    // save on the counter channel, then, after its commit, the counter
    // loading and the hand-over to separation. Nothing after the commit
    // recounts the company's reservations: the save recounted its products.
    void salvaPedidoBalcao()
    {
        const kv::GravacaoPedido g = salvaPedido(QStringLiteral("BL"));
        kv::CriaCarregamentoBalcao(g.pedido, Empresa, QStringLiteral("BL"), g.alvo, g.status);
        const QString recusa = kv::EnviaParaSeparacao(g.pedido, Empresa, g.status, false);
        if (!recusa.isEmpty())
            throw MensagemMostrada{recusa};
    }

    // A counter clerk's retail order: typed into the screen's caches and
    // posted, the before-post step and the processing after it as the
    // retail screen runs them; 1 to 4 lines of 1 to 5 boxes, approved. A
    // message box it shows (a refusal) ends it as the user would read it.
    void salvaPedidoVarejo()
    {
        const int cliente = 1000 + sorteia(1, Clientes);
        const std::vector<int> produtos = produtosAoAcaso(sorteia(1, 4));
        kv::test::GravacaoEmCache g(m_db);
        // The screen reads the company's lock on products without stock.
        g.e.travaSemEstoque = m_escassa;
        g.processaAposPost();
        kv::test::PedidoEmCache &pv = g.pv;
        pv.novo(cliente, 2, OperacaoVenda);
        for (const int p : produtos)
            pv.item(p, 1000 + p, qPrintable(QString::number(sorteia(1, 5))), "10.5", "10.5", 6);
        // Every message box is closed unanswered (a question's "no"); more
        // answers than a save shows.
        kv::ModalScript roteiro;
        for (int i = 0; i < 6; ++i)
            roteiro.result(0);
        try {
            pv.QueryPV.Post();
        } catch (const EAbort &) {
            // The refusal's message box was shown, its text read below.
        }
        // Saved, it waits for the cash desk: no invoicing run takes it.
        if (!g.gravou)
            throw MensagemMostrada{roteiro.shown().empty() ? QStringLiteral("pedido de varejo não gravado")
                                                           : roteiro.shown().front().text};
    }

    // One of this workstation's orders (every fifth time any approved
    // order, so that two workstations meet on one) invoiced by the server in
    // the screen's transaction.
    void faturaUm(std::vector<Tentativa> &feitas)
    {
        int pedido = 0;
        if (!m_pedidos.empty() && sorteia(0, 4) > 0) {
            pedido = m_pedidos.front();
            m_pedidos.erase(m_pedidos.begin());
        } else {
            const auto abertos = AbreConsulta(QStringLiteral("select pvcod from pv where pvempparcod = :0 and pvsta = "
                                                             "'AA' and pvsit = 'APROVADO' order by pvcod desc limit 20"),
                                              QVariantList{Empresa});
            std::vector<int> codigos;
            for (; !abertos->Eof(); abertos->Next())
                codigos.push_back(abertos->Fields()[0]->AsInteger());
            if (!codigos.empty())
                pedido = codigos[sorteia(0, int(codigos.size()) - 1)];
        }
        if (pedido == 0) {
            tenta(feitas, Pedido, [this] { salvaPedido(); });
            return;
        }
        tenta(feitas, Faturamento, [this, pedido] {
            kv::DadosFaturamento dados;
            dados.saida = DataHoraServidor();
            dados.usuario = Usuario;
            TControleTransacao::IniciarTransacao(&m_dono);
            try {
                kv::TravaPedidosFaturamento(Empresa, {pedido});
                const QStringList recusas = kv::RecusasFaturamento(
                    QStringLiteral("select f_validar_faturamento(pvempparcod,pvcod) as mensagem from pv where pvcod = "
                                   ":0 and pvempparcod = :1 "),
                    QVariantList{pedido, Empresa});
                if (!recusas.isEmpty())
                    throw Exception(recusas.join(QLatin1Char('\n')));
                kv::NotaServidor nota;
                kv::FaturaPedidoServidor(pedido, Empresa, dados, &nota);
                TControleTransacao::ConfirmarTransacao(&m_dono);
                m_notas.push_back(nota);
            } catch (...) {
                TControleTransacao::DesfazerTransacao(&m_dono);
                throw;
            }
        });
    }

    // An open document of one of this workstation's invoices (every fifth
    // time one of the latest of anyone's) written off into a register,
    // paid today or, one time in four, one to three days ago.
    void baixaUm(std::vector<Tentativa> &feitas)
    {
        QString filtro = QStringLiteral("docempparcod = :0 and docsta = 'LA' and doctipo = 'CRC'");
        QVariantList parametros{Empresa};
        if (!m_notas.empty() && sorteia(0, 4) > 0) {
            filtro += QStringLiteral(" and doc_notafiscal = :1");
            parametros << QStringLiteral("%1-1").arg(m_notas[sorteia(0, int(m_notas.size()) - 1)].nfnum);
        }
        const auto abertos = AbreConsulta(QStringLiteral("select doccod from doc where ") + filtro
                                              + QStringLiteral(" order by doccod desc limit 20"),
                                          parametros);
        std::vector<int> codigos;
        for (; !abertos->Eof(); abertos->Next())
            codigos.push_back(abertos->Fields()[0]->AsInteger());
        if (codigos.empty()) {
            tenta(feitas, Entrada, [this] { salvaEntrada(); });
            return;
        }
        const int documento = codigos[sorteia(0, int(codigos.size()) - 1)];
        const int caixa = sorteia(1, Caixas);
        const int diasAtras = sorteia(0, 3) == 0 ? sorteia(1, 3) : 0;
        tenta(feitas, Baixa, [&] {
            TQuery lote;
            lote.SetDatabase(&m_db);
            lote.SQL.SetText(QStringLiteral(
                "select doccod, docempparcod, docnum, docv, docsta, doctccod, '' as pardes, docag, doccc, docbancod, "
                "doc_conta_id, doc_cc_id, docobs, 0::numeric as docdescb, 0::numeric as docjurosb, "
                "cast(current_date - :0 as timestamp) as docdpag, docv as valor_pag from doc where docempparcod = :1 "
                "and doccod = :2"));
            lote.Params[0].SetAsInteger(diasAtras);
            lote.Params[1].SetAsInteger(Empresa);
            lote.Params[2].SetAsInteger(documento);
            lote.Open();
            m_doc->BaixarDocumentos(&lote, caixa, kv::LadoReceber, false, false, false);
        });
    }

    // An entry of 1 to 5 lines of its own supplier invoice number, with one
    // instalment of its value in 30 days. Short of stock, the few products
    // that have it get none: an oversale then shows in their free stock at
    // the end of the run, not covered by goods that came in after it.
    void salvaEntrada()
    {
        kv::test::EntradaCompleta e(&m_db);
        const QDateTime agora = DataHoraServidor();
        const bool fora = m_escassa && Produtos > ProdutosEscassos;
        const std::vector<int> produtos =
            fora ? produtosAoAcaso(sorteia(1, 5), PrimeiroProduto + ProdutosEscassos, Produtos - ProdutosEscassos)
                 : produtosAoAcaso(sorteia(1, 5));
        int total = 0;
        std::vector<std::pair<int, int>> quantidades;
        for (const int p : produtos) {
            quantidades.emplace_back(p, sorteia(1, 10));
            total += quantidades.back().second * 10;
        }
        e.linha(e.nota, {{"nfcod", RetornaValor(QStringLiteral("select nextval('nf_nfcod_seq')")).toInt()},
                         {"nfempparcod", Empresa}, {"nfparcod", Fornecedor}, {"nfnum", m_numero * 100000 + ++m_entradas},
                         {"nfserie", "1"}, {"nfopnfcod", OperacaoCompra}, {"nfsta", "NA"}, {"nftipoemissao", "T"},
                         {"nfcadhorario", agora}, {"nfcadusuparcod", Usuario}, {"nfdtemi", agora},
                         {"nfvlpro", total}, {"nfvl", total}});
        for (const auto &[p, q] : quantidades)
            e.linha(e.itens, {{"nfiprocod", p}, {"nfiuvecod", 1000 + p}, {"nfiuvedes", "CX 6"}, {"nfiuveun", "CX"},
                              {"nfiqtde", q}, {"nfiuvemult", 6}, {"nfivl", q * 10}});
        e.linha(e.parcelas, {{"cprpgcod", 1}, {"cprpgtccod", 1}, {"cprpgv", total},
                             {"cprpgdvenc", agora.date().addDays(30)}});
        kv::GravacaoEntrada &g = e.g;
        CarregaOperacao(OperacaoCompra, g.Operacao);
        g.Momento = agora;
        g.Conta = 2;
        g.CentroCusto = 5;
        kv::GravaEntrada(g);
    }

    // One box of a line of one of this workstation's invoices brought back
    // by the customer, on a return the company numbers itself (short of
    // stock, an order instead: a box back would cover an oversale).
    void devolveUm(std::vector<Tentativa> &feitas)
    {
        if (m_notas.empty() || m_escassa) {
            tenta(feitas, Pedido, [this] { salvaPedido(); });
            return;
        }
        const kv::NotaServidor nota = m_notas[sorteia(0, int(m_notas.size()) - 1)];
        const auto linhas = AbreConsulta(QStringLiteral("select nfiprocod, nfiuvecod from nfi where nfinfcod = :0 order "
                                                        "by nfiseq"),
                                         nota.nfcod);
        std::vector<std::pair<int, int>> itens;
        for (; !linhas->Eof(); linhas->Next())
            itens.emplace_back(linhas->Fields()[0]->AsInteger(), linhas->Fields()[1]->AsInteger());
        if (itens.empty()) {
            tenta(feitas, Pedido, [this] { salvaPedido(); });
            return;
        }
        const auto [produto, embalagem] = itens[sorteia(0, int(itens.size()) - 1)];
        tenta(feitas, Devolucao, [&] {
            kv::Devolucao d;
            d.venda = nota.nfcod;
            d.operacao = OperacaoDevolucao;
            d.motivo = MotivoDevolucao;
            kv::ItemDevolvido item;
            item.produto = produto;
            item.embalagem = embalagem;
            item.qtde = kv::Decimal(1);
            d.itens << item;
            kv::GravaDevolucao(d);
        });
    }

    // A register's movements up to its next open day reconciled, then that
    // day closed, while it is before today.
    void fechaUm(std::vector<Tentativa> &feitas)
    {
        const int caixa = sorteia(1, Caixas);
        const QDate hoje = DataHoraServidor().date();
        const QDate ultimo = kv::UltimoDiaFechado(caixa);
        const QDate alvo = ultimo.addDays(1);
        if (!ultimo.isValid() || alvo >= hoje) {
            tenta(feitas, Pedido, [this] { salvaPedido(); });
            return;
        }
        QList<kv::MovimentoConciliacao> pendentes;
        for (auto m = AbreConsulta(QStringLiteral("select cxmvcod, cxmvempparcod from cxmv where cxmvcxcod = :0 and "
                                                  "cxmvsta = 'B' and cxmvcheckdt is null and cxmv_d_conc <= "
                                                  "cast(:1 as date) order by cxmvcod"),
                                   QVariantList{caixa, alvo});
             !m->Eof(); m->Next())
            pendentes.push_back({m->Fields()[0]->AsInteger(), m->Fields()[1]->AsInteger(), caixa});
        if (!pendentes.isEmpty()
            && !tenta(feitas, Conciliacao,
                      [&] { kv::ConciliaMovimentos(&m_dono, pendentes, DataHoraServidor(), Usuario); }))
            return;
        tenta(feitas, Fechamento, [&] { kv::GerarFechamento(&m_dono, caixa, alvo); });
    }

    const int m_numero;
    std::mt19937 m_rng;
    TDatabase &m_db;
    QObject m_dono;
    TDMDoc *m_doc;
    std::vector<int> m_pedidos;
    std::vector<kv::NotaServidor> m_notas;
    int m_entradas = 0;
    bool m_escassa = false;
};

// What a workstation process is told.
struct Posto {
    int numero;
    unsigned semente;
    QString conninfo;
    int pronto, largada;
    double segundos, pausaMedia;
    QString cpus;
    QString pasta;  // the run's own folder (private)
    QString arquivo;
    bool escassa = false;
};

// The child process of a workstation: connects, says it is ready, waits for
// the start, saves until the time is up and writes what it did into its
// file, one attempt per line. Its message boxes have no screen to go to.
[[noreturn]] void Workstation(const Posto &p)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", p.pasta.toLocal8Bit());
    int argc = 1;
    char nome[] = "estacao";
    char *argv[] = {nome, nullptr};
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int codigo = 0;
    QFile saida(p.arquivo);
    try {
        FixaCpus(p.cpus);
        TDatabase db;
        db.SetConnectionString(p.conninfo);
        db.Open();
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
        CodigoEmpresa = Empresa;
        CodigoUsuario = Usuario;
        LoginUsuario = QStringLiteral("ana");
        std::vector<Tentativa> feitas;
        {
            Estacao estacao(p.numero, p.semente, db, p.escassa);
            estacao.aquece();
            char c = 1;
            (void)!write(p.pronto, &c, 1);
            (void)!read(p.largada, &c, 1);
            const auto fim = Relogio::now() + std::chrono::duration_cast<Relogio::duration>(
                                                  std::chrono::duration<double>(p.segundos));
            feitas = estacao.trabalha(fim, p.pausaMedia);
        }
        if (!saida.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + p.arquivo.toStdString());
        QTextStream out(&saida);
        for (const Tentativa &t : feitas)
            out << int(t.tipo) << ' ' << int(t.resultado) << ' ' << t.ms << ' '
                << QString(t.mensagem).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
        out.flush();
        saida.close();
        TControleTransacao::DefineDatabase(nullptr);
        vuzov = nullptr;
        db.Close();
    } catch (const kv::BaseException &e) {
        std::fprintf(stderr, "workstation %d: %s\n", p.numero, qPrintable(e.message()));
        codigo = 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "workstation %d: %s\n", p.numero, e.what());
        codigo = 2;
    }
    std::fflush(nullptr);
    _exit(codigo);
}

// --- the run

struct Figuras {
    std::vector<double> ms;
    int ok = 0, recusas = 0, deadlocks = 0, falhas = 0;
    std::map<QString, int> mensagens;  // refusals and failures by text
};

double Percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - (p > 0 ? 1 : 0));
    return v[i];
}

// With KV_CARGA_PERFIL: while a run lasts, what the server's sessions of
// its database are doing, sampled every 50 ms (waiting for a lock and on
// which statement, waiting for its workstation inside a transaction, or
// running), and afterwards the statements that took the server's time.
class Perfil
{
public:
    explicit Perfil(const QString &conninfo) : m_c(PQconnectdb(conninfo.toUtf8().constData()))
    {
        if (PQstatus(m_c) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_c));
        consulta("select pg_stat_statements_reset()");
        m_amostras = std::thread([this] {
            while (!m_fim) {
                for (const QString &estado : consulta(
                         "select case when wait_event_type = 'Lock' then 'waits for a ' || wait_event || ' lock: ' "
                         "|| left(regexp_replace(query, '\\s+', ' ', 'g'), 70) when state = 'idle in transaction' "
                         "then 'in a transaction, waits for its workstation' when wait_event is not null then "
                         "'waits on ' || wait_event_type || '/' || wait_event else 'runs' end from pg_stat_activity "
                         "where datname = current_database() and pid <> pg_backend_pid() and state <> 'idle' and "
                         "backend_type = 'client backend'"))
                    ++m_estados[estado];
                ++m_vezes;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~Perfil()
    {
        termina();
        PQfinish(m_c);
    }
    Perfil(const Perfil &) = delete;
    Perfil &operator=(const Perfil &) = delete;

    void imprime()
    {
        termina();
        std::printf("  what the sessions did, per sample of %d (a session's share of the run):\n", m_vezes);
        std::vector<std::pair<int, QString>> v;
        for (const auto &[estado, n] : m_estados)
            v.emplace_back(n, estado);
        std::sort(v.rbegin(), v.rend());
        for (size_t i = 0; i < v.size() && i < 15; ++i)
            std::printf("    %7.2f %s\n", m_vezes ? double(v[i].first) / m_vezes : 0.0, qPrintable(v[i].second));
        std::printf("  the statements that took the server's time (ms in all, calls, ms each):\n");
        for (const QString &linha :
             consulta("select lpad(round(total_exec_time)::text, 8) || lpad(calls::text, 8) || lpad(round(mean_exec_time::"
                      "numeric, 2)::text, 9) || '  ' || left(regexp_replace(query, '\\s+', ' ', 'g'), 100) from "
                      "pg_stat_statements where dbid = (select oid from pg_database where datname = "
                      "current_database()) order by total_exec_time desc limit 25"))
            std::printf("    %s\n", qPrintable(linha));
    }

private:
    void termina()
    {
        m_fim = true;
        if (m_amostras.joinable())
            m_amostras.join();
    }
    std::vector<QString> consulta(const char *sql)
    {
        std::vector<QString> linhas;
        PGresult *r = PQexec(m_c, sql);
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i)
                linhas.push_back(QString::fromUtf8(PQgetvalue(r, i, 0)));
        PQclear(r);
        return linhas;
    }

    PGconn *m_c;
    std::atomic<bool> m_fim{false};
    std::thread m_amostras;
    std::map<QString, int> m_estados;
    int m_vezes = 0;
};

struct Configuracao {
    std::vector<int> estresse, ritmo, escassez;
    double segundos = 20, segundosRitmo = 120, pausaMedia = 15;
    unsigned semente = 229;
    QString cpusServidor, cpusEstacoes;
    bool perfil = false;
};

struct Rodada {
    bool ritmada = false;
    bool escassa = false;
    int estacoes = 0;
    double duracao = 0;
    int salvas = 0;
    double p95[Tipos] = {};
    bool falhou = false;
};

Rodada Roda(const Configuracao &cfg, bool ritmada, int estacoes, bool escassa = false)
{
    Rodada rodada;
    rodada.ritmada = ritmada;
    rodada.escassa = escassa;
    rodada.estacoes = estacoes;
    const double segundos = ritmada ? cfg.segundosRitmo : cfg.segundos;
    kv::test::TestDatabase banco;
    banco.exec(Mundo());
    if (escassa)
        banco.exec(MundoEscasso());
    kv::test::FotografaInicioCarga(banco.conninfo());
    QTemporaryDir pasta;
    int pronto[2], largada[2];
    if (pipe(pronto) != 0 || pipe(largada) != 0)
        throw std::runtime_error("pipe");
    std::vector<pid_t> filhos;
    std::fflush(nullptr);
    for (int i = 1; i <= estacoes; ++i) {
        const pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("fork");
        if (pid == 0) {
            close(pronto[0]);
            close(largada[1]);
            Workstation({i, cfg.semente * 1000003u + unsigned(i), banco.conninfo(), pronto[1], largada[0], segundos,
                         ritmada ? cfg.pausaMedia : 0.0, cfg.cpusEstacoes, pasta.path(),
                         pasta.filePath(QStringLiteral("estacao-%1.txt").arg(i)), escassa});
        }
        filhos.push_back(pid);
    }
    close(pronto[1]);
    close(largada[0]);
    // Everyone connected before anyone starts.
    int prontas = 0;
    char c;
    while (prontas < estacoes && read(pronto[0], &c, 1) == 1)
        ++prontas;
    // Its thread starts after the forks: a child copies only the thread
    // that forked it.
    std::unique_ptr<Perfil> perfil;
    if (cfg.perfil)
        perfil = std::make_unique<Perfil>(banco.conninfo());
    const auto inicio = Relogio::now();
    const TemposCpu cpuAntes = TemposCpu::agora();
    for (int i = 0; i < estacoes; ++i)
        (void)!write(largada[1], &c, 1);
    close(largada[1]);
    int caidas = 0;
    for (const pid_t pid : filhos) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++caidas;
    }
    const double duracao = std::chrono::duration<double>(Relogio::now() - inicio).count();
    const TemposCpu cpuDepois = TemposCpu::agora();
    rodada.duracao = duracao;
    close(pronto[0]);

    Figuras figuras[Tipos];
    for (int i = 1; i <= estacoes; ++i) {
        QFile arquivo(pasta.filePath(QStringLiteral("estacao-%1.txt").arg(i)));
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        QTextStream in(&arquivo);
        while (!in.atEnd()) {
            const QString linha = in.readLine();
            const QStringList partes = linha.split(QLatin1Char(' '));
            if (partes.size() < 3)
                continue;
            const int tipo = partes[0].toInt();
            const int resultado = partes[1].toInt();
            if (tipo < 0 || tipo >= Tipos)
                continue;
            Figuras &f = figuras[tipo];
            if (resultado == Ok) {
                ++f.ok;
                f.ms.push_back(partes[2].toDouble());
            } else {
                (resultado == Recusa ? f.recusas : resultado == Deadlock ? f.deadlocks : f.falhas)++;
                ++f.mensagens[(resultado == Recusa ? QStringLiteral("refused: ") : QStringLiteral("FAILED: "))
                              + linha.section(QLatin1Char(' '), 3).left(160)];
            }
        }
    }
    const QString deadlocksServidor =
        banco.scalar(QStringLiteral("select deadlocks from pg_stat_database where datname = current_database()"));

    std::printf("\n%d workstations %s, %.1f s (%d processes failed to run)\n", estacoes,
                ritmada  ? qPrintable(QStringLiteral("at the office's pace (%1 s between saves)").arg(cfg.pausaMedia))
                : escassa ? "under stress, short of stock with products without stock locked"
                          : "under stress",
                duracao, caidas);
    std::printf("  %-15s %8s %8s %8s %8s %8s %8s %9s %8s\n", "kind", "saves", "per s", "p50 ms", "p95 ms", "p99 ms",
                "refused", "deadlocks", "failed");
    int deadlocks = 0, falhas = caidas;
    for (int t = 0; t < Tipos; ++t) {
        const Figuras &f = figuras[t];
        rodada.p95[t] = Percentil(f.ms, 0.95);
        rodada.salvas += f.ok;
        std::printf("  %-15s %8d %8.1f %8.1f %8.1f %8.1f %8d %9d %8d\n", NomeTipo[t], f.ok, f.ok / duracao,
                    Percentil(f.ms, 0.50), rodada.p95[t], Percentil(f.ms, 0.99), f.recusas, f.deadlocks, f.falhas);
        deadlocks += f.deadlocks;
        falhas += f.falhas;
    }
    std::printf("  %-15s %8d %8.1f\n", "all", rodada.salvas, rodada.salvas / duracao);
    std::printf("  deadlocks on the server: %s; retries: none (no save retries by itself)\n",
                qPrintable(deadlocksServidor));
    std::printf("  cores busy: the server's %.0f%%, the workstations' %.0f%%, all %.0f%%\n",
                100 * cpuDepois.ocupacao(cpuAntes, ListaCpus(cfg.cpusServidor)),
                100 * cpuDepois.ocupacao(cpuAntes, ListaCpus(cfg.cpusEstacoes)), 100 * cpuDepois.ocupacao(cpuAntes, {}));
    for (int t = 0; t < Tipos; ++t) {
        // The most frequent answers first, a few of each kind.
        std::vector<std::pair<int, QString>> v;
        for (const auto &[m, n] : figuras[t].mensagens)
            v.emplace_back(n, m);
        std::sort(v.rbegin(), v.rend());
        for (size_t i = 0; i < v.size() && i < 4; ++i)
            std::printf("    %s x%d %s\n", NomeTipo[t], v[i].first, qPrintable(v[i].second));
    }
    if (perfil)
        perfil->imprime();
    const auto quebras = kv::test::ConfereInvariantesCarga(banco.conninfo());
    std::printf("  invariant breaches: %zu\n", quebras.size());
    for (size_t i = 0; i < quebras.size() && i < 30; ++i)
        std::printf("    %s: %s\n", qPrintable(quebras[i].regra), qPrintable(quebras[i].detalhe));
    rodada.falhou = !quebras.empty() || deadlocks > 0 || falhas > 0;
    std::fflush(nullptr);
    return rodada;
}

std::vector<int> ListaEstacoes(const char *variavel, const char *padrao)
{
    const QString texto = qEnvironmentVariableIsSet(variavel) ? qEnvironmentVariable(variavel)
                                                              : QString::fromLatin1(padrao);
    std::vector<int> v;
    for (const QString &n : texto.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (n.trimmed().toInt() > 0)
            v.push_back(n.trimmed().toInt());
    return v;
}

double Numero(const char *variavel, double padrao)
{
    return qEnvironmentVariableIsEmpty(variavel) ? padrao : qEnvironmentVariable(variavel).toDouble();
}

// The figures the office asks for, after the runs: under stress the
// throughput at the largest N against the smallest (at least 0.8) and each
// kind's p95 ratio; at its pace every kind's p95 against 200 ms.
void Resume(const std::vector<Rodada> &rodadas)
{
    std::vector<const Rodada *> estresse;
    for (const Rodada &r : rodadas)
        if (!r.ritmada && !r.escassa)
            estresse.push_back(&r);
    if (estresse.size() >= 2) {
        const Rodada &pequena = *estresse.front();
        const Rodada &grande = *estresse.back();
        const double antes = pequena.salvas / pequena.duracao;
        const double depois = grande.salvas / grande.duracao;
        std::printf("\nunder stress, saves per second at %d workstations against %d: %.2f (%.1f against %.1f; "
                    "the goal is at least 0.80)\n",
                    grande.estacoes, pequena.estacoes, antes > 0 ? depois / antes : 0.0, depois, antes);
        std::printf("p95 of each save at %d workstations against %d:\n", grande.estacoes, pequena.estacoes);
        for (int t = 0; t < Tipos; ++t)
            if (pequena.p95[t] > 0 && grande.p95[t] > 0)
                std::printf("  %-15s %.2f (%.1f ms against %.1f ms)\n", NomeTipo[t], grande.p95[t] / pequena.p95[t],
                            grande.p95[t], pequena.p95[t]);
            else if (pequena.p95[t] > 0)
                std::printf("  %-15s none finished at %d (%.1f ms at %d)\n", NomeTipo[t], grande.estacoes,
                            pequena.p95[t], pequena.estacoes);
    }
    // Short of stock against ample stock under stress, at the same number of
    // workstations (else the nearest run below it).
    for (const Rodada &r : rodadas) {
        if (!r.escassa)
            continue;
        const Rodada *base = nullptr;
        for (const Rodada *e : estresse)
            if (e->estacoes <= r.estacoes && (!base || e->estacoes > base->estacoes))
                base = e;
        if (!base && !estresse.empty())
            base = estresse.front();
        const double escassas = r.salvas / r.duracao;
        if (base && base->salvas > 0)
            std::printf("\nshort of stock, saves per second at %d workstations against ample stock at %d: %.2f (%.1f "
                        "against %.1f)\n",
                        r.estacoes, base->estacoes, escassas / (base->salvas / base->duracao), escassas,
                        base->salvas / base->duracao);
        else
            std::printf("\nshort of stock, %d workstations: %.1f saves per second (no run of ample stock to set it "
                        "against)\n",
                        r.estacoes, escassas);
    }
    for (const Rodada &r : rodadas) {
        if (!r.ritmada)
            continue;
        std::printf("\nat the office's pace, %d workstations: p95 of each save against 200 ms\n", r.estacoes);
        for (int t = 0; t < Tipos; ++t)
            if (r.p95[t] > 0)
                std::printf("  %-15s %8.1f ms %s\n", NomeTipo[t], r.p95[t], r.p95[t] < 200 ? "under" : "OVER");
    }
}

} // namespace

int main()
{
    // No application object here: each workstation makes its own after the
    // fork.
    std::setlocale(LC_NUMERIC, "C");
    Configuracao cfg;
    cfg.estresse = ListaEstacoes("KV_CARGA_ESTACOES", "10,200");
    cfg.ritmo = ListaEstacoes("KV_CARGA_RITMO_ESTACOES", "200");
    cfg.escassez = ListaEstacoes("KV_CARGA_ESCASSO_ESTACOES", "10");
    cfg.segundos = Numero("KV_CARGA_SEGUNDOS", 20);
    cfg.segundosRitmo = Numero("KV_CARGA_RITMO_SEGUNDOS", 120);
    cfg.pausaMedia = Numero("KV_CARGA_PAUSA", 15);
    cfg.semente = unsigned(Numero("KV_CARGA_SEMENTE", 229));
    cfg.cpusServidor = qEnvironmentVariable("KV_CARGA_CPUS_SERVIDOR");
    cfg.cpusEstacoes = qEnvironmentVariable("KV_CARGA_CPUS_ESTACOES");
    cfg.perfil = !qEnvironmentVariableIsEmpty("KV_CARGA_PERFIL");
    if (!qEnvironmentVariableIsEmpty("KV_CARGA_PRODUTOS"))
        Produtos = std::max(5, qEnvironmentVariable("KV_CARGA_PRODUTOS").toInt());
    int maior = 0;
    for (const int n : cfg.estresse)
        maior = std::max(maior, n);
    for (const int n : cfg.ritmo)
        maior = std::max(maior, n);
    for (const int n : cfg.escassez)
        maior = std::max(maior, n);
    std::printf("under stress %s workstations, %.0f s each; at the office's pace (%.0f s between saves) %s "
                "workstations, %.0f s each; %d products, seed %u; server on cpus %s, workstations on cpus %s\n",
                qPrintable(qEnvironmentVariable("KV_CARGA_ESTACOES", QStringLiteral("10,200"))), cfg.segundos,
                cfg.pausaMedia, qPrintable(qEnvironmentVariable("KV_CARGA_RITMO_ESTACOES", QStringLiteral("200"))),
                cfg.segundosRitmo, Produtos, cfg.semente,
                cfg.cpusServidor.isEmpty() ? "any" : qPrintable(cfg.cpusServidor),
                cfg.cpusEstacoes.isEmpty() ? "any" : qPrintable(cfg.cpusEstacoes));
    std::fflush(nullptr);
    std::vector<Rodada> rodadas;
    bool falhou = false;
    try {
        Aglomerado aglomerado(maior + 20, cfg.cpusServidor, cfg.perfil);
        for (const int n : cfg.estresse) {
            rodadas.push_back(Roda(cfg, false, n));
            falhou = falhou || rodadas.back().falhou;
        }
        for (const int n : cfg.ritmo) {
            rodadas.push_back(Roda(cfg, true, n));
            falhou = falhou || rodadas.back().falhou;
        }
        for (const int n : cfg.escassez) {
            rodadas.push_back(Roda(cfg, false, n, true));
            falhou = falhou || rodadas.back().falhou;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    Resume(rodadas);
    return falhou ? 1 : 0;
}
