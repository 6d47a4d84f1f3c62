#pragma once
// What the order-save benchmarks share: a company with a customer, a
// representative, a plan, a collection type, one operation and `produtos`
// products in stock (every other one under a sales restriction), a crowd of
// open orders of other customers, an order being typed, the save's input as
// a screen builds it, and the screen's writes inside the save's transaction.
// The statements a save sent can be recorded and sent again raw, which gives
// a baseline of the same run.

#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/ObservaComandos.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/tests/ApoioPassosGravacao.h"

#include <QByteArray>
#include <QVariantList>

#include <vector>

namespace kv::bench {

struct BaseGravacao {
    static constexpr int Empresa = 10;
    static constexpr int Cliente = 1050;
    static constexpr int RCA = 7;

    BancoBench banco;
    const int produtos;

    // `pedidos` open orders of `linhasPorPedido` lines each, in channel
    // `canal`, spread over 500 other customers and the last 60 days.
    BaseGravacao(const QString &prefixo, int pedidos, int linhasPorPedido, int produtos, const char *canal)
        : banco(prefixo, qEnvironmentVariable("KV_TEMPLATE_DB")), produtos(produtos)
    {
        CodigoEmpresa = Empresa;
        CodigoUsuario = 101;
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(QStringLiteral(R"(
insert into par (parcod, pardes, parsit) values (10, 'MATRIZ', 'A'), (7, 'VENDEDOR', 'A'), (101, 'OPERADOR', 'A');
insert into emp (empparcod) values (10);
insert into rca (rcaparcod) values (7);
insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgdisp) values (4, '30 DIAS', 30, 'S');
insert into tc (tccod, tcdes, tctdoc, tcpzmediomin, tcpzmediomax) values (2, 'BOLETO', 'BO', 1, 60);
insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id) values
  (1, 'VENDA', 'G', 'NF', 'S', 'A', 'VE', 1);
alter table par disable trigger user; alter table pv disable trigger user; alter table pvi disable trigger user;
insert into par (parcod, pardes, parsit) select 1000 + g, 'CLIENTE ' || g, 'A' from generate_series(1, 500) g;
insert into cli (cliparcod, clilim, clibloqauto) select 1000 + g, 100000000, 'N' from generate_series(1, 500) g;
insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(1, %2) g;
insert into uve (uvecod, uveprocod, uvetipo, uvemult) select 10000 + g, g, 'P', 1 from generate_series(1, %2) g;
insert into est (estempparcod, estprocod, estqtde, estqtderes, estqtdecont) select 10, g, 1000000, 0, 0
  from generate_series(1, %2) g;
insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, restrvendaqtde, restrvendadias)
  select 10, g, 10000 + g, 1000000, 30 from generate_series(1, %2, 2) g;
insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod,
                pvtccod, pvvltotal, pvvltotalate, pvvlfrete, pvcadhorario)
  select 10, g, g, 'AA', 'APROVADO', '%4', 1001 + g % 500, 7, 1, 4, 2, 10 * %3, 10 * %3, 0,
         now() - (g % 60) * interval '1 day'
  from generate_series(1, %1) g;
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar,
                 pviuvemult, pvivlven, pvivltotal)
  select 10, 1 + (g - 1) / %3, 1 + (g - 1) % %3, 1 + g % %2, 10001 + g % %2, 1, 1, 1, 1, 10, 10
  from generate_series(1, %1 * %3) g;
alter table par enable trigger user; alter table pv enable trigger user; alter table pvi enable trigger user;
select f_tratar_reserva(10);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)")
                             .arg(pedidos)
                             .arg(produtos)
                             .arg(linhasPorPedido)
                             .arg(QString::fromLatin1(canal)));
    }
    ~BaseGravacao()
    {
        TControleTransacao::DefineDatabase(nullptr);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    BaseGravacao(const BaseGravacao &) = delete;
    BaseGravacao &operator=(const BaseGravacao &) = delete;

    // The customer's order being typed: `linhas` lines of 3 asked, 2 served
    // at 5, with 15 of freight.
    void pedidoEmDigitacao(int pedido, int linhas, const char *canal)
    {
        banco.db.Execute(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                                        "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvvlfrete, "
                                        "pvcadhorario) values (10, %1, %1, 'AA', 'DIGITANDO', '%3', 1050, 7, 1, 4, 2, "
                                        "15, now());"
                                        "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                                        "pviqtde, pviqtdeate, pviqtdeatecar, pviuvemult, pvivlven) select 10, %1, g, "
                                        "g, 10000 + g, 3, 2, 2, 1, 5 from generate_series(1, %2) g;")
                             .arg(pedido)
                             .arg(linhas)
                             .arg(QString::fromLatin1(canal)));
    }

    void analisa()
    {
        for (const char *tabela : {"pv", "pvi", "est", "restrvenda", "cli", "par", "car"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }

    // The save's input for the typed order as a screen builds it: an
    // approved order of the first `linhas` products.
    static GravacaoPedido entrada(int pedido, int linhas)
    {
        GravacaoPedido g;
        g.pedido = pedido;
        g.empresa = Empresa;
        g.cliente = Cliente;
        g.rca = RCA;
        g.alvo = QStringLiteral("AA");
        g.tipoNotaOperacao = QStringLiteral("VE");
        g.credito = {pedido, Empresa, Cliente, RCA, 4, 2, g.alvo, QStringLiteral("G"), Decimal(linhas * 15), {}};
        ContextoAtendimento &a = g.atendimento;
        a.pedido = pedido;
        a.empresa = Empresa;
        a.cliente = Cliente;
        a.tipoOperacao = QStringLiteral("G");
        a.statusCarregado = QStringLiteral("AA");
        a.alvo = QStringLiteral("AA");
        a.frete = Decimal(15);
        for (int i = 1; i <= linhas; ++i) {
            ItemAtendimento item;
            item.sequencia = i;
            item.produto = i;
            item.embalagem = 10000 + i;
            item.quantidade = Decimal(3);
            item.atendida = Decimal(2);
            item.carregada = Decimal(2);
            item.valorVenda = Decimal(5);
            g.itens.push_back(item);
        }
        return g;
    }

    // The screen's writes inside the save's transaction: each line's served
    // quantities and total, and the header's status, situation and totals.
    static PassosGravacao passosTela() { return test::PassosGravacaoTela(); }
};

// Statements as a routine sent them through the data layer, sent again as
// they were, with no routine between them.
class ComandosGravados
{
public:
    // Runs `rotina` on `db`, keeping every statement it sends.
    template <class Rotina>
    void grava(TDatabase &db, Rotina rotina)
    {
        m_comandos.clear();
        ObservaComandos(&db, [this](const char *sql, int n, const unsigned *tipos, const char *const *valores) {
            Comando c;
            c.sql = QByteArray(sql);
            for (int i = 0; i < n; ++i) {
                c.tipos.push_back(tipos ? tipos[i] : 0);
                c.nulos.push_back(!valores || !valores[i]);
                c.valores.push_back(valores && valores[i] ? QByteArray(valores[i]) : QByteArray());
            }
            m_comandos.push_back(std::move(c));
        });
        struct Fim {
            ~Fim() { ObservaComandos(nullptr, {}); }
        } fim;
        rotina();
    }
    // Sends the kept statements again, in their order, straight to `db`.
    void reenvia(TDatabase &db) const
    {
        std::vector<const char *> valores;
        for (const Comando &c : m_comandos) {
            valores.clear();
            for (size_t i = 0; i < c.valores.size(); ++i)
                valores.push_back(c.nulos[i] ? nullptr : c.valores[i].constData());
            db.Execute(c.sql.constData(), int(valores.size()), c.tipos.data(), valores.data());
        }
    }
    size_t quantos() const { return m_comandos.size(); }

private:
    struct Comando {
        QByteArray sql;
        std::vector<unsigned> tipos;
        std::vector<bool> nulos;
        std::vector<QByteArray> valores;
    };
    std::vector<Comando> m_comandos;
};

} // namespace kv::bench
