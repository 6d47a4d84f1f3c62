// The busiest hour of a distributor's office: N workstations saving at once
// against one database, each a process of its own with its own connection
// (as the program's workstations are: its session lives in the process), for
// a fixed time, in a mix drawn from a seed: an order typed and saved, an
// order of its own (now and then another's) invoiced by the server, a
// receivable's document written off into a cash register (now and then
// dated a few days back), a goods entry with its payable, and now and then
// a register's movements reconciled and its next day closed. Every save is
// the program's own window-less one.
//
// Run at 10 and at 200 workstations (KV_CARGA_ESTACOES, "10,200"), for 20 s
// each (KV_CARGA_SEGUNDOS), seed KV_CARGA_SEMENTE (229), over
// KV_CARGA_PRODUTOS products (1000), each run on a fresh copy of the
// schema's template. It prints, per kind of save, the saves per
// second, p50/p95/p99 of the saves' time, the refusals (the business's
// own answers, such as a day already closed), the deadlocks and the other
// failures; the server's own count of deadlocks; then every breach the
// checker finds (tests/support/InvariantesCarga.h), and the ratio of each
// kind's p95 at the largest N against the smallest. It exits with 1 on any
// breach, deadlock or unexpected failure.
//
// Needs the cluster and template of the test command (KV_PGHOST, KV_PGPORT,
// KV_TEMPLATE_DB) with max_connections above the largest N, over its unix
// socket; it never opens a network connection.
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TDataModuleBase.h"
#include "finance/cash/ConciliacaoCaixa.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TDMDoc.h"
#include "invoicing/screens/FaturamentoServidor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/tests/ApoioGravacaoEntrada.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "tests/support/InvariantesCarga.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariantList>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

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
constexpr int DiasFechados = 10;     // each register closed up to 10 days ago

// The kinds of save, in the order of the report.
enum Tipo { Pedido, Faturamento, Baixa, Entrada, Conciliacao, Fechamento, Tipos };
const char *const NomeTipo[Tipos] = {"order save", "invoicing", "write-off", "goods entry", "reconciliation",
                                     "cash closing"};
enum Resultado { Ok, Recusa, Deadlock, Falha };

// The world of the run: the invoicing run's company, operations, numbering
// and products 1..3, with 200 customers, 50 products in boxes of 6 with
// plenty of stock, a supplier with its purchase operation, four cash
// registers closed up to ten days ago, documents made at invoicing and
// every collection type posting its write-offs to cash.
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
insert into par (parcod, pardes, parfan, parmuncod, parsit)
  select 1000 + g, 'CLIENTE ' || g, 'CLIENTE ' || g, 1, 'A' from generate_series(1, %1) g;
insert into cli (cliparcod, clircaparcod, clicontricms, cliloccod, climuncodent, clilim, clibloqauto)
  select 1000 + g, 60, 'S', 1, 1, 100000000, 'N' from generate_series(1, %1) g;
insert into tc (tccod, tcdes, tctdoc, tccom, tc_per_alt_fat, tclancx, tcpzmediomin, tcpzmediomax) values
  (1, 'DINHEIRO', 'DH', 'S', 'N', 'S', 0, 90), (2, 'BOLETO', 'BO', 'S', 'S', 'S', 0, 90);
insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgpzmedio, plpgdisp) values
  (1, 'A VISTA', '0', 0, 'S'), (2, '30/60', '30;60', 45, 'S');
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
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 41, 100, '1');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 211, 41);
insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(%2, %2 + %3 - 1) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesol, uvepesob, uvevol)
  select 1000 + g, g, 'P', 'CX 6', 'CX', 6, 6, 6.2, 1 from generate_series(%2, %2 + %3 - 1) g;
insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, estqtdediverg, estqtdebloq, estgtcode,
                 estgtcodi, estcustocompra, estcustoreal)
  select 10, g, 1000000, 1000000, 0, 0, 0, 1, 1, 9, 9 from generate_series(%2, %2 + %3 - 1) g;
insert into cx (cxempparcod, cxcod, cxdes, cxsta) select 10, g, 'CAIXA ' || g, 'A' from generate_series(1, %4) g;
insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfdlanc, cxfsaldo, cxffunparcod)
  select 10, g, current_date - %5, now() - interval '%5 days', 0, 101 from generate_series(1, %4) g;
create sequence if not exists seq_cpr10;
create sequence if not exists seq_pv10;
analyze pv, pvi, est, cli, par, pro, uve, doc, cx, cxf, cxmv, nf, nfi, el, eol, opnf;
)")
        .arg(Clientes)
        .arg(PrimeiroProduto)
        .arg(Produtos)
        .arg(Caixas)
        .arg(DiasFechados);
}

// --- one workstation

struct Tentativa {
    Tipo tipo;
    Resultado resultado;
    double ms;
    QString mensagem;
};

class Estacao
{
public:
    Estacao(int numero, unsigned semente, TDatabase &db)
        : m_numero(numero), m_rng(semente), m_db(db), m_doc(kv::CriaDataModule<TDMDoc>(&m_dono))
    {
    }

    // Saves until `fim`, one attempt after the other.
    std::vector<Tentativa> trabalha(Relogio::time_point fim)
    {
        std::vector<Tentativa> feitas;
        while (Relogio::now() < fim) {
            const int sorteio = sorteia(0, 99);
            if (sorteio < 35)
                tenta(feitas, Pedido, [this] { salvaPedido(); });
            else if (sorteio < 60)
                faturaUm(feitas);
            else if (sorteio < 80)
                baixaUm(feitas);
            else if (sorteio < 95)
                tenta(feitas, Entrada, [this] { salvaEntrada(); });
            else
                fechaUm(feitas);
        }
        return feitas;
    }

private:
    int sorteia(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(m_rng); }

    // `n` different products in the order a clerk would type them (any).
    std::vector<int> produtosAoAcaso(int n)
    {
        std::vector<int> todos(Produtos);
        for (int i = 0; i < Produtos; ++i)
            todos[i] = PrimeiroProduto + i;
        std::shuffle(todos.begin(), todos.end(), m_rng);
        todos.resize(n);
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
    // typing leaves them) and saved approved: 1 to 5 lines of 1 to 5 boxes.
    void salvaPedido()
    {
        const int pedido = kv::NovoCodigoPedido();
        const int numero = kv::NovoCodigoPedidoEmpresa(Empresa);
        const int cliente = 1000 + sorteia(1, Clientes);
        const std::vector<int> produtos = produtosAoAcaso(sorteia(1, 5));
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, pvcliparcod, "
                                  "pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvvlfrete, pvcadhorario) values (:0, "
                                  ":1, :2, 'AA', 'DIGITANDO', 'TL', :3, 60, :4, 2, 2, 0, now())"),
                   QVariantList{Empresa, pedido, numero, cliente, OperacaoVenda});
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
        int sequencia = 0;
        kv::Decimal total;
        for (const int p : produtos) {
            kv::ItemAtendimento item;
            item.sequencia = ++sequencia;
            item.produto = p;
            item.embalagem = 1000 + p;
            item.quantidade = kv::Decimal(sorteia(1, 5));
            item.valorVenda = kv::Decimal::fromString(u"10.50");
            total = total + item.quantidade * item.valorVenda;
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                                      "pviuvedes, pviuveun, pviuvemult, pviqtde, pvivlven) values (:0, :1, :2, :3, "
                                      ":4, 'CX 6', 'CX', 6, cast(:5 as numeric), cast(:6 as numeric))"),
                       QVariantList{Empresa, pedido, item.sequencia, p, item.embalagem, item.quantidade.toVariant(),
                                    item.valorVenda.toVariant()});
            g.itens.push_back(item);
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
        m_pedidos.push_back(pedido);
    }

    // One of this workstation's orders (every fifth time any open order,
    // so that two workstations meet on one) invoiced by the server in the
    // screen's transaction.
    void faturaUm(std::vector<Tentativa> &feitas)
    {
        int pedido = 0;
        if (!m_pedidos.empty() && sorteia(0, 4) > 0) {
            pedido = m_pedidos.front();
            m_pedidos.erase(m_pedidos.begin());
        } else {
            const auto abertos = AbreConsulta(QStringLiteral("select pvcod from pv where pvempparcod = :0 and pvsta = "
                                                             "'AA' and pvsit <> 'DIGITANDO' order by pvcod desc "
                                                             "limit 20"),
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
                m_notas.push_back(nota.nfnum);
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
            parametros << QStringLiteral("%1-1").arg(m_notas[sorteia(0, int(m_notas.size()) - 1)]);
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
    // instalment of its value in 30 days.
    void salvaEntrada()
    {
        kv::test::EntradaCompleta e(&m_db);
        const QDateTime agora = DataHoraServidor();
        const std::vector<int> produtos = produtosAoAcaso(sorteia(1, 5));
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
    std::vector<int> m_notas;
    int m_entradas = 0;
};

// The child process of workstation `numero`: connects, says it is ready,
// waits for the start, saves until the time is up and writes what it did
// into `arquivo`, one attempt per line.
[[noreturn]] void Workstation(int numero, unsigned semente, const QString &conninfo, int pronto, int largada,
                              double segundos, const QString &arquivo)
{
    int argc = 1;
    char nome[] = "estacao";
    char *argv[] = {nome, nullptr};
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int codigo = 0;
    QFile saida(arquivo);
    try {
        TDatabase db;
        db.SetConnectionString(conninfo);
        db.Open();
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
        CodigoEmpresa = Empresa;
        CodigoUsuario = Usuario;
        std::vector<Tentativa> feitas;
        {
            Estacao estacao(numero, semente, db);
            char c = 1;
            (void)!write(pronto, &c, 1);
            (void)!read(largada, &c, 1);
            const auto fim = Relogio::now() + std::chrono::duration_cast<Relogio::duration>(
                                                  std::chrono::duration<double>(segundos));
            feitas = estacao.trabalha(fim);
        }
        if (!saida.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + arquivo.toStdString());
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
        std::fprintf(stderr, "workstation %d: %s\n", numero, qPrintable(e.message()));
        codigo = 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "workstation %d: %s\n", numero, e.what());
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

struct Rodada {
    int estacoes = 0;
    double p95[Tipos] = {};
    bool falhou = false;
};

Rodada Roda(int estacoes, double segundos, unsigned semente)
{
    Rodada rodada;
    rodada.estacoes = estacoes;
    kv::test::TestDatabase banco;
    banco.exec(Mundo());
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
            Workstation(i, semente * 1000003u + unsigned(i), banco.conninfo(), pronto[1], largada[0], segundos,
                        pasta.filePath(QStringLiteral("estacao-%1.txt").arg(i)));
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
    const auto inicio = Relogio::now();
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

    std::printf("\n%d workstations, %.1f s (%d processes failed to run)\n", estacoes, duracao, caidas);
    std::printf("  %-15s %8s %8s %8s %8s %8s %8s %9s %8s\n", "kind", "saves", "per s", "p50 ms", "p95 ms", "p99 ms",
                "refused", "deadlocks", "failed");
    int deadlocks = 0, falhas = caidas;
    for (int t = 0; t < Tipos; ++t) {
        const Figuras &f = figuras[t];
        rodada.p95[t] = Percentil(f.ms, 0.95);
        std::printf("  %-15s %8d %8.1f %8.1f %8.1f %8.1f %8d %9d %8d\n", NomeTipo[t], f.ok, f.ok / duracao,
                    Percentil(f.ms, 0.50), rodada.p95[t], Percentil(f.ms, 0.99), f.recusas, f.deadlocks, f.falhas);
        deadlocks += f.deadlocks;
        falhas += f.falhas;
    }
    std::printf("  deadlocks on the server: %s; retries: none (no save retries by itself)\n",
                qPrintable(deadlocksServidor));
    for (int t = 0; t < Tipos; ++t) {
        // The most frequent answers first, a few of each kind.
        std::vector<std::pair<int, QString>> v;
        for (const auto &[m, n] : figuras[t].mensagens)
            v.emplace_back(n, m);
        std::sort(v.rbegin(), v.rend());
        for (size_t i = 0; i < v.size() && i < 4; ++i)
            std::printf("    %s x%d %s\n", NomeTipo[t], v[i].first, qPrintable(v[i].second));
    }
    const auto quebras = kv::test::ConfereInvariantesCarga(banco.conninfo());
    std::printf("  invariant breaches: %zu\n", quebras.size());
    for (size_t i = 0; i < quebras.size() && i < 30; ++i)
        std::printf("    %s: %s\n", qPrintable(quebras[i].regra), qPrintable(quebras[i].detalhe));
    rodada.falhou = !quebras.empty() || deadlocks > 0 || falhas > 0;
    std::fflush(nullptr);
    return rodada;
}

} // namespace

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    std::setlocale(LC_NUMERIC, "C");
    const QString lista = qEnvironmentVariableIsEmpty("KV_CARGA_ESTACOES") ? QStringLiteral("10,200")
                                                                           : qEnvironmentVariable("KV_CARGA_ESTACOES");
    const double segundos =
        qEnvironmentVariableIsEmpty("KV_CARGA_SEGUNDOS") ? 20.0 : qEnvironmentVariable("KV_CARGA_SEGUNDOS").toDouble();
    const unsigned semente = qEnvironmentVariableIsEmpty("KV_CARGA_SEMENTE")
                                 ? 229u
                                 : qEnvironmentVariable("KV_CARGA_SEMENTE").toUInt();
    if (!qEnvironmentVariableIsEmpty("KV_CARGA_PRODUTOS"))
        Produtos = std::max(5, qEnvironmentVariable("KV_CARGA_PRODUTOS").toInt());
    std::printf("%s workstations, %.0f s each, %d products, seed %u\n", qPrintable(lista), segundos, Produtos,
                semente);
    std::vector<Rodada> rodadas;
    bool falhou = false;
    try {
        for (const QString &n : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            rodadas.push_back(Roda(n.trimmed().toInt(), segundos, semente));
            falhou = falhou || rodadas.back().falhou;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    if (rodadas.size() >= 2) {
        const Rodada &pequena = rodadas.front();
        const Rodada &grande = rodadas.back();
        std::printf("\np95 of each save at %d workstations against %d:\n", grande.estacoes, pequena.estacoes);
        for (int t = 0; t < Tipos; ++t)
            if (pequena.p95[t] > 0 && grande.p95[t] > 0)
                std::printf("  %-15s %.2f (%.1f ms against %.1f ms)\n", NomeTipo[t], grande.p95[t] / pequena.p95[t],
                            grande.p95[t], pequena.p95[t]);
            else if (pequena.p95[t] > 0)
                std::printf("  %-15s none finished at %d (%.1f ms at %d)\n", NomeTipo[t], grande.estacoes,
                            pequena.p95[t], pequena.estacoes);
    }
    return falhou ? 1 : 0;
}
