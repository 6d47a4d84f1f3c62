// The order tree of a loading: the node texts an order's code is read back
// from, the groups and their summaries, the free totals, and marking and
// refusing nodes with the orders' amounts moving between the free totals
// and the loading.
#include "logistics/loading/ArvoreCarregamento.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::ArvoreCarregamento;
using kv::Decimal;
using kv::PedidoArvore;
using kv::TotaisCarregamento;

PedidoArvore pedido(int pvcod, int empresa, int rota, int localidade, int cliente, const char *tipo, int quantidade,
                    int carregamento = 0)
{
    PedidoArvore p;
    p.pvcod = pvcod;
    p.empresa = empresa;
    p.rota = rota;
    p.rotades = QStringLiteral("ROTA %1").arg(rota);
    p.localidade = localidade;
    p.locdes = QStringLiteral("LOC %1").arg(localidade);
    p.cliente = cliente;
    p.pardes = QStringLiteral("CLIENTE %1").arg(cliente);
    p.parfan = QStringLiteral("FANT %1").arg(cliente);
    p.operacao = 5;
    p.tipoOperacao = QLatin1String(tipo);
    p.itens = 1;
    p.valor = Decimal(quantidade * 5);
    p.peso = Decimal(quantidade) * Decimal::fromString(u"2.5");
    p.volume = Decimal(quantidade) * Decimal::fromString(u"0.5");
    p.carregamento = carregamento;
    return p;
}

// Route 1: locality 10 with customer 100 (orders 1 'VE' and 2 'BO');
// locality 11 with customer 100 again (order 3, delivered there) and
// customer 101 (order 4, already in loading 9). Route 2: locality 20 with
// customer 102, whose order 1 belongs to company 2.
std::vector<PedidoArvore> pedidos()
{
    return {pedido(1, 1, 1, 10, 100, "VE", 10), pedido(2, 1, 1, 10, 100, "BO", 4),
            pedido(3, 1, 1, 11, 100, "VE", 2), pedido(4, 1, 1, 11, 101, "VE", 6, 9),
            pedido(1, 2, 2, 20, 102, "BO", 8)};
}

int no(const ArvoreCarregamento &a, const QString &inicio, int ocorrencia = 0)
{
    const auto &nos = a.Nos();
    for (size_t i = 0; i < nos.size(); ++i)
        if (nos[i].texto.startsWith(inicio) && ocorrencia-- == 0)
            return int(i);
    ADD_FAILURE() << "no node " << inicio.toStdString();
    return -1;
}

int noPedido(const ArvoreCarregamento &a, int pvcod, int empresa)
{
    return a.NoDoPedido(pvcod, empresa);
}

std::string totais(const TotaisCarregamento &t)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(t.pedidos)
        .arg(t.valor.toString(), t.peso.toString(), t.volume.toString())
        .arg(t.entregas)
        .toStdString();
}

TEST(ArvoreCarregamento, NodeTextsKeepTheirColumnsAndGiveBackTheOrder)
{
    PedidoArvore p = pedido(7, 1, 1, 10, 100, "VE", 10);
    p.lancamento = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
    p.itens = 2;
    const struct {
        QString texto;
        const char *esperado;
    } casos[] = {
        {kv::TextoRota(1, QStringLiteral("ROTA NORTE")), "ROTA: 00000001  ROTA NORTE"},
        {kv::TextoLocalidade(10, QStringLiteral("CENTRO")), "LOCALIDADE: 00000010  CENTRO"},
        {kv::TextoCliente(100, QStringLiteral("CLIENTE A"), QStringLiteral("FANT A")),
         "CLIENTE: 00000100  CLIENTE A   FANTASIA: FANT A"},
        {kv::TextoPedido(p), "PEDIDO:0007   EMP:1  VALOR:    50,00  OPER:5-VE      DT:04/03/2026  QT.ITENS:002    "
                             "PESO:    25,00  VOL:     5,00"},
        {kv::TextoPedido([&] {
             PedidoArvore n = p;
             n.notaFiscal = 123;
             n.pvcod = 1234567;
             n.empresa = 12;
             n.valor = Decimal::fromString(u"12345678.9");
             return n;
         }()),
         "PEDIDO: 1234567EMP:12  NF:0123   VALOR:12.345.678,90  OPER:5-VE      DT:04/03/2026  QT.ITENS:002    "
         "PESO:    25,00  VOL:     5,00"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.texto, QString::fromUtf8(c.esperado));
    EXPECT_EQ(kv::CodigoNo(casos[3].texto), 7);
    EXPECT_EQ(kv::EmpresaNo(casos[3].texto), 1);
    EXPECT_EQ(kv::CodigoNo(casos[4].texto), 1234567);
    EXPECT_EQ(kv::EmpresaNo(casos[4].texto), 12);
    EXPECT_EQ(kv::CodigoNo(casos[0].texto), 1);
    EXPECT_EQ(kv::CodigoNo(QStringLiteral("SEM CODIGO")), 0);
}

TEST(ArvoreCarregamento, GroupsSummariesAndFreeTotals)
{
    ArvoreCarregamento a;
    a.Monta(pedidos(), 9);
    ASSERT_EQ(a.Raizes().size(), 2u);
    const auto &nos = a.Nos();
    // Customer 100 appears under both its localities, each time with the
    // orders delivered there and a summary of its own.
    const int clienteCentro = no(a, QStringLiteral("CLIENTE: 00000100"));
    const int clienteBairro = no(a, QStringLiteral("CLIENTE: 00000100"), 1);
    EXPECT_EQ(nos[size_t(clienteCentro)].filhos.size(), 2u);
    EXPECT_EQ(nos[size_t(clienteBairro)].filhos.size(), 1u);
    EXPECT_EQ(totais(nos[size_t(clienteCentro)].resumo), "2 70 35 7 1");
    EXPECT_EQ(totais(nos[size_t(clienteBairro)].resumo), "1 10 5 1 1");
    // A customer node counts one delivery, by its first order's operation.
    EXPECT_EQ(totais(nos[size_t(no(a, QStringLiteral("ROTA: 00000001")))].resumo), "4 110 55 11 3");
    EXPECT_EQ(totais(nos[size_t(no(a, QStringLiteral("ROTA: 00000002")))].resumo), "1 40 20 4 0");
    // Order 4 is in loading 9: marked with its ancestors, and not free.
    EXPECT_EQ(totais(a.Livres()), "4 120 60 12 2");
    EXPECT_EQ(nos[size_t(noPedido(a, 4, 1))].marca, kv::MarcaMarcado);
    EXPECT_EQ(nos[size_t(no(a, QStringLiteral("CLIENTE: 00000101")))].marca, kv::MarcaMarcado);
    EXPECT_EQ(nos[size_t(no(a, QStringLiteral("LOCALIDADE: 00000011")))].marca, kv::MarcaMarcado);
    EXPECT_EQ(nos[size_t(no(a, QStringLiteral("ROTA: 00000001")))].marca, kv::MarcaMarcado);
    EXPECT_EQ(nos[size_t(no(a, QStringLiteral("LOCALIDADE: 00000010")))].marca, kv::MarcaDesmarcado);
    // Order 1 of each company is its own row.
    EXPECT_EQ(a.PedidoDoNo(noPedido(a, 1, 2))->rota, 2);
    EXPECT_EQ(a.PedidoDoNo(noPedido(a, 1, 1))->rota, 1);
    EXPECT_EQ(a.PedidoDoNo(clienteCentro), nullptr);
}

TEST(ArvoreCarregamento, MarkingMovesOrdersBetweenFreeTotalsAndTheLoading)
{
    ArvoreCarregamento a;
    a.Monta(pedidos(), 9);
    TotaisCarregamento carga = ArvoreCarregamento::TotaisPedido(a.Pedidos()[3]);
    TotaisCarregamento soma = carga;
    soma += a.Livres();
    auto alterna = [&](int n) {
        carga += a.Alterna(n);
        TotaisCarregamento agora = carga;
        agora += a.Livres();
        EXPECT_EQ(totais(agora), totais(soma)) << "the orders' amounts are conserved";
    };
    const auto &nos = a.Nos();
    const int centro = no(a, QStringLiteral("LOCALIDADE: 00000010"));
    const int clienteCentro = no(a, QStringLiteral("CLIENTE: 00000100"));

    alterna(clienteCentro);
    EXPECT_EQ(nos[size_t(noPedido(a, 1, 1))].marca, kv::MarcaMarcado);
    EXPECT_EQ(nos[size_t(noPedido(a, 2, 1))].marca, kv::MarcaMarcado);
    EXPECT_EQ(nos[size_t(centro)].marca, kv::MarcaMarcado);
    // Each order moves with one delivery when it is a sale.
    EXPECT_EQ(totais(carga), "3 100 50 10 2");

    alterna(noPedido(a, 1, 1));
    EXPECT_EQ(nos[size_t(clienteCentro)].marca, kv::MarcaMarcado) << "order 2 is still marked";
    alterna(noPedido(a, 2, 1));
    EXPECT_EQ(nos[size_t(clienteCentro)].marca, kv::MarcaDesmarcado);
    EXPECT_EQ(nos[size_t(centro)].marca, kv::MarcaDesmarcado);
    EXPECT_EQ(nos[size_t(no(a, QStringLiteral("ROTA: 00000001")))].marca, kv::MarcaMarcado)
        << "locality 11 still holds order 4";

    // A marked route unmarks everything below it.
    alterna(no(a, QStringLiteral("ROTA: 00000001")));
    EXPECT_EQ(nos[size_t(noPedido(a, 4, 1))].marca, kv::MarcaDesmarcado);
    EXPECT_EQ(totais(carga), "0 0 0 0 0");
    EXPECT_TRUE(a.PedidosMarcados().empty());
}

TEST(ArvoreCarregamento, ARefusedOrderCannotBeMarkedAgain)
{
    ArvoreCarregamento a;
    a.Monta(pedidos(), 0);
    const auto &nos = a.Nos();
    const int bairro = no(a, QStringLiteral("LOCALIDADE: 00000011"));
    TotaisCarregamento carga = a.Alterna(bairro);
    EXPECT_EQ(totais(carga), "2 40 20 4 2");
    a.TomaAlterados();

    // Order 3 taken elsewhere: it leaves the loading as by unmarking.
    carga += a.Recusa(noPedido(a, 3, 1));
    EXPECT_EQ(nos[size_t(noPedido(a, 3, 1))].marca, kv::MarcaRecusado);
    EXPECT_EQ(totais(carga), "1 30 15 3 1");
    EXPECT_EQ(a.TomaAlterados(), std::vector<int>({noPedido(a, 3, 1), no(a, QStringLiteral("CLIENTE: 00000100"), 1)}))
        << "its customer is left without a marked order";

    // Neither the order itself nor its locality marks it again.
    EXPECT_EQ(totais(a.Alterna(noPedido(a, 3, 1))), "0 0 0 0 0");
    carga += a.Alterna(bairro);
    carga += a.Alterna(bairro);
    EXPECT_EQ(nos[size_t(noPedido(a, 3, 1))].marca, kv::MarcaRecusado);
    EXPECT_EQ(totais(carga), "1 30 15 3 1");
    EXPECT_EQ(a.PedidosMarcados(), std::vector<int>{noPedido(a, 4, 1)});

    // Rebuilding the tree offers it again.
    a.Monta(pedidos(), 0);
    EXPECT_EQ(totais(a.Alterna(noPedido(a, 3, 1))), "1 10 5 1 1");
}

} // namespace
