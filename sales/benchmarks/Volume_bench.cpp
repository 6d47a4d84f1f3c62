// The screens a distributor uses all day, on a large distributor's database
// against the same at a thousandth of its volume, in one run: the customer
// and product register searches (a code, and 2, 3 and 5 letters of the
// name typed into the open search), a code typed into the item row of an
// order and the item priced with ST and written, the save of an order of ten
// lines, and the pricing screen's selection of one product. Each prints its
// ratio.
//
// Both databases are filled by db/volume/volume.sql: at KV_VOLUME_ESCALA
// (default 1: 1,000,000 products in 3 price books, 500,000 customers,
// 5,000,000 order lines and 2,000,000 invoice lines over 3 years, 20
// companies) and at a thousandth of the full volume (scale 0.001), the
// smallest that holds the codes typed. The line printed names both scales.
// One name in a thousand holds the letters searched, spread evenly.
//
// Filling the full volume takes minutes; KV_VOLUME_GRANDE and KV_VOLUME_BASE
// may name databases already filled (at the scale and its thousandth), which
// are then used as they are and kept.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them. Run it with at most two
// threads on the server's side (the fixture's statements run one at a time).
#include "core/benchmarks/ApoioBench.h"

#include "core/DialogosBusca.h"
#include "core/FormBusca.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "core/TFormL2.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TServicoProdutoBase.h"
#include "sales/orders/pv/EntradaItemPV.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/pv/TotaisPV.h"
#include "sales/pricing/SelecaoPrecificacao.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"

#include <QDir>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr double EscalaBase = 0.001;

double escala()
{
    bool ok = false;
    const double e = qEnvironmentVariable("KV_VOLUME_ESCALA").toDouble(&ok);
    return ok && e > 0 ? e : 1.0;
}

QString scriptVolume()
{
    const QString env = qEnvironmentVariable("KV_VOLUME_SQL");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../db/volume/volume.sql"));
}

// A database of the volume: one already filled (named in `variavel`), or a
// copy of the template filled here at `fator` and dropped after the run.
class BancoVolume
{
public:
    BancoVolume(const char *variavel, const QString &prefixo, double fator)
    {
        const QString pronto = qEnvironmentVariable(variavel);
        if (!pronto.isEmpty()) {
            db = std::make_unique<TDatabase>();
            db->SetConnection(qEnvironmentVariable("KV_PGHOST"), qEnvironmentVariableIntValue("KV_PGPORT"), pronto,
                              QStringLiteral("postgres"), QString());
            return;
        }
        proprio = std::make_unique<kv::bench::BancoBench>(prefixo, qEnvironmentVariable("KV_TEMPLATE_DB"));
        QProcess psql;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("PGHOST"), qEnvironmentVariable("KV_PGHOST"));
        ambiente.insert(QStringLiteral("PGPORT"), qEnvironmentVariable("KV_PGPORT"));
        ambiente.insert(QStringLiteral("PGUSER"), QStringLiteral("postgres"));
        psql.setProcessEnvironment(ambiente);
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                            QStringLiteral("escala=%1").arg(fator, 0, 'g', 10), QStringLiteral("-f"),
                                            scriptVolume(), proprio->name});
        psql.waitForFinished(-1);
        if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
            std::fprintf(stderr, "the volume fixture failed: %s\n", psql.readAllStandardError().constData());
    }
    TDatabase &banco() { return proprio ? proprio->db : *db; }

private:
    std::unique_ptr<kv::bench::BancoBench> proprio;
    std::unique_ptr<TDatabase> db;
};

constexpr int Empresa = 10;
constexpr int Livro = 5;
constexpr int Cliente = 100500;  // present at every scale
constexpr int PedidoItens = 900000001;
constexpr int PedidoGravado = 900000002;
constexpr int LinhasGravadas = 10;

// The item row of an order being typed, on one of the databases.
struct Entrada {
    TDatabase &db;
    TQuery QueryPV;
    TUpdateSQL UsPV;
    TQuery QueryPVI;
    TUpdateSQL UsPVI;
    kv::PedidoPV pedido{QueryPV, QueryPVI};
    kv::TotaisPV totais{pedido};
    kv::EntradaItemPV entrada{pedido, totais};

    explicit Entrada(TDatabase &banco) : db(banco)
    {
        db.Execute(QStringLiteral(
                       "delete from pvi where pvipvempparcod = %1 and pvipvcod in (%2, %3);"
                       "delete from pv where pvempparcod = %1 and pvcod in (%2, %3);"
                       "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, pvrcaparcod, "
                       "pvcliparcod, pvopnfcod, pvplpgcod, pvtccod, pvvldesc, pvvlfrete, pvvlseguro, pvvltotal, "
                       "pvvltotalate, pvvltotalatecar, pvmetrocubico, pvcadhorario) values "
                       "(%1, %2, %2, 'AB', 'DIGITANDO', 'TL', 7, %4, 1, 4, 2, 0, 0, 0, 0, 0, 0, 0, now()), "
                       "(%1, %3, %3, 'AA', 'DIGITANDO', 'TL', 7, %4, 1, 4, 2, 0, 15, 0, 0, 0, 0, 0, now());"
                       "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
                       "pviqtdeatecar, pviuvemult, pvivlven) select %1, %3, g, g, g, 3, 2, 2, 1, 5 "
                       "from generate_series(1, %5) g;")
                       .arg(Empresa)
                       .arg(PedidoItens)
                       .arg(PedidoGravado)
                       .arg(Cliente)
                       .arg(LinhasGravadas));
        QueryPV.SetDatabase(&db);
        QueryPV.SQL.SetText(QStringLiteral("select pv.*, 0 as descpvcod from pv where pvcod = :0 and pvempparcod = :1"));
        QueryPV.SetCachedUpdates(true);
        kv::DefineAtualizacao(UsPV, QStringLiteral("pv"),
                              {QStringLiteral("pvvldesc"), QStringLiteral("pvvltotal"), QStringLiteral("pvvltotalate"),
                               QStringLiteral("pvvltotalatecar"), QStringLiteral("pvmetrocubico")},
                              {QStringLiteral("pvcod")});
        QueryPV.SetUpdateObject(&UsPV);
        QueryPVI.SetDatabase(&db);
        entrada.ConfiguraItens(QueryPVI, UsPVI);
        for (TQuery *q : {&QueryPV, &QueryPVI}) {
            q->Params[0].SetAsInteger(PedidoItens);
            q->Params[1].SetAsInteger(Empresa);
        }
        pedido.Config.Canal = QStringLiteral("TL");
        pedido.Config.LivroPreco = Livro;
        pedido.Config.TipoEstoque = QStringLiteral("G");
    }

    // The order with nine lines, opened for typing.
    void prepara()
    {
        db.Execute(QStringLiteral("delete from pvi where pvipvempparcod = %1 and pvipvcod = %2; insert into pvi "
                                  "(pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
                                  "pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvidescflex) select %1, %2, g, g, g, "
                                  "1, 1, 1, 12, 12, 12, 10 from generate_series(1, 9) g;")
                       .arg(Empresa)
                       .arg(PedidoItens));
        for (TQuery *q : {&QueryPV, &QueryPVI}) {
            q->Close();
            q->Open();
        }
        QueryPV.Edit();
        totais.TotalizaItens();
    }

    // Milliseconds of typing the product's code and applying one box of it.
    double aplica(int produto)
    {
        const auto t0 = std::chrono::steady_clock::now();
        entrada.LimpaEntrada();
        entrada.Entrada.ProCod = QString::number(produto);
        entrada.Entrada.UVECod = QString::number(produto);
        entrada.EditProCodExit();
        if (!entrada.AplicaItem())
            std::fprintf(stderr, "the item %d was refused\n", produto);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

    // Milliseconds of one save of the ten-line order, as the order save
    // benchmark runs it.
    double grava()
    {
        kv::GravacaoPedido g;
        g.pedido = PedidoGravado;
        g.empresa = Empresa;
        g.cliente = Cliente;
        g.rca = 7;
        g.alvo = QStringLiteral("AA");
        g.tipoNotaOperacao = QStringLiteral("VE");
        g.credito = {PedidoGravado, Empresa,  Cliente, 7, 4, 2, g.alvo, QStringLiteral("G"),
                     kv::Decimal(150),       {}};
        g.atendimento.pedido = PedidoGravado;
        g.atendimento.empresa = Empresa;
        g.atendimento.cliente = Cliente;
        g.atendimento.tipoOperacao = QStringLiteral("G");
        g.atendimento.statusCarregado = QStringLiteral("AA");
        g.atendimento.alvo = QStringLiteral("AA");
        g.atendimento.frete = kv::Decimal(15);
        for (int i = 1; i <= LinhasGravadas; ++i) {
            kv::ItemAtendimento item;
            item.sequencia = i;
            item.produto = i;
            item.embalagem = i;
            item.quantidade = kv::Decimal(3);
            item.atendida = kv::Decimal(2);
            item.carregada = kv::Decimal(2);
            item.valorVenda = kv::Decimal(5);
            g.itens.push_back(item);
        }
        kv::PassosGravacao passos;
        passos.aplica = [this](const kv::GravacaoPedido &gravacao) {
            for (const kv::ItemAtendimento &i : gravacao.itens)
                db.Execute(QStringLiteral("update pvi set pviqtdeate = %1, pviqtdeatecar = %2 where pvipvempparcod = "
                                          "%3 and pvipvcod = %4 and pviseq = %5")
                               .arg(i.atendida.toString(), i.carregada.toString())
                               .arg(gravacao.empresa)
                               .arg(gravacao.pedido)
                               .arg(i.sequencia));
        };
        static const int dono = 0;
        const auto t0 = std::chrono::steady_clock::now();
        kv::GravaPedido(g, passos, &dono);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

struct Fixture {
    BancoVolume grande{"KV_VOLUME_GRANDE", QStringLiteral("kv_volume_grande"), escala()};
    BancoVolume base{"KV_VOLUME_BASE", QStringLiteral("kv_volume_base"), EscalaBase};
    Entrada entradaGrande{grande.banco()};
    Entrada entradaBase{base.banco()};

    Fixture()
    {
        CodigoEmpresa = Empresa;
        CodigoUsuario = 1;
    }
    ~Fixture() { TControleTransacao::DefineDatabase(nullptr); }

    Entrada &usa(bool noGrande)
    {
        TDatabase &db = noGrande ? grande.banco() : base.banco();
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
        return noGrande ? entradaGrande : entradaBase;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The code of a product whose name holds the searched letters: the first
// one on the small side, the last one on the large side.
QString codigoProduto(bool noGrande)
{
    return noGrande ? QString::number(std::lround(1000000 * escala()) - 500) : QStringLiteral("500");
}

std::map<std::string, kv::bench::Medianas> &resultados()
{
    static std::map<std::string, kv::bench::Medianas> r;
    return r;
}

// Medians of `passo` (which returns its own milliseconds) on the small and
// the large database, in turns.
kv::bench::Medianas emTurnos(benchmark::State &state, const std::function<double(bool)> &passo)
{
    fixture();
    std::vector<double> tBase, tGrande;
    for (auto _ : state) {
        tBase.push_back(passo(false));
        tGrande.push_back(passo(true));
    }
    const kv::bench::Medianas m{kv::bench::mediana(tBase), kv::bench::mediana(tGrande)};
    state.counters["ms_base"] = m.mil;
    state.counters["ms_large"] = m.milhao;
    state.counters["ratio"] = m.mil > 0 ? m.milhao / m.mil : 0;
    return m;
}

// An open register search: the column chosen, the text but its last
// character already typed, then the last key, which searches; returns the
// milliseconds of that key. `abre` opens the search form.
double teclaNaPesquisa(const std::function<void()> &abre, int coluna, const QString &texto)
{
    double ms = 0;
    kv::ModalScript script;
    script.with<TFormL2>([&](TFormL2 &form) {
        QCoreApplication::processEvents();
        form.DBGridB->SetSelectedIndex(coluna);
        form.SetTextoBusca(texto.left(texto.size() - 1));
        const QChar ultima = texto.back();
        const int key = ultima.isDigit() ? Qt::Key_0 + (ultima.unicode() - u'0') : Qt::Key_A + (ultima.unicode() - u'A');
        const auto t0 = std::chrono::steady_clock::now();
        kv::bench::tecla(form.DBGridB, key, QString(ultima));
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (form.QueryLoc.RecordCount() == 0)
            std::fprintf(stderr, "the search for %s listed nothing\n", qPrintable(texto));
        kv::bench::tecla(form.DBGridB, Qt::Key_Escape, QString(QChar(27)));
    });
    abre();
    return ms;
}

// The product register's search (its statement as the register opens it).
double buscaProduto(bool noGrande, int coluna, const QString &texto)
{
    fixture().usa(noGrande);
    return teclaNaPesquisa([] { Pesquisa(TServicoProdutoBase::SQLBuscaProduto(), nullptr, nullptr, true); }, coluna,
                           texto);
}

// The customer register's search (the statement of its "Buscar" button).
const QString kBuscaCliente = QStringLiteral(
    "select cliparcod, cast(clibloq as varchar(1)) as Bloqueado, cast(parsit as varchar(1)) as Status, parcnpjcpf as "
    "CNPJCPF, pardes as Descrição,parfan as Fantasia,mundes as Municipio,cliruaent as Logradouro,clibaient as "
    "Bairro, munufsigla as UF from cli join par on cliparcod=parcod left join mun on climuncodent=muncod where pardes "
    "like :0 order by pardes limit 200");

double buscaCliente(bool noGrande, int coluna, const QString &texto)
{
    fixture().usa(noGrande);
    return teclaNaPesquisa(
        [] {
            PesquisaFiltro(kBuscaCliente, nullptr, QStringLiteral("Status"), {QStringLiteral("I")}, {clRed}, nullptr,
                           false, false);
        },
        coluna, texto);
}

struct Busca {
    const char *nome;
    bool produto;
    int coluna;
    QString base, grande;  // the typed text on each side
};

// Column 0 is the code, 1 the product's description; the customer's name is
// column 4. A code is typed whole: one that exists at both scales.
const std::vector<Busca> &buscas()
{
    static const std::vector<Busca> b = {
        {"product register search, code typed", true, 0, QStringLiteral("500"), codigoProduto(true)},
        {"product register search, 2 letters", true, 1, QStringLiteral("XY"), QStringLiteral("XY")},
        {"product register search, 3 letters", true, 1, QStringLiteral("XYZ"), QStringLiteral("XYZ")},
        {"product register search, 5 letters", true, 1, QStringLiteral("XYZWK"), QStringLiteral("XYZWK")},
        {"product register search, 2 common letters", true, 1, QStringLiteral("AR"), QStringLiteral("AR")},
        {"customer register search, code typed", false, 0, QStringLiteral("100500"), QStringLiteral("100500")},
        {"customer register search, 2 letters", false, 4, QStringLiteral("XY"), QStringLiteral("XY")},
        {"customer register search, 3 letters", false, 4, QStringLiteral("XYZ"), QStringLiteral("XYZ")},
        {"customer register search, 5 letters", false, 4, QStringLiteral("XYZWK"), QStringLiteral("XYZWK")},
        {"customer register search, 2 common letters", false, 4, QStringLiteral("AR"), QStringLiteral("AR")},
    };
    return b;
}

void BM_Busca(benchmark::State &state)
{
    const Busca &b = buscas()[std::size_t(state.range(0))];
    resultados()[b.nome] = emTurnos(state, [&b](bool noGrande) {
        const QString &texto = noGrande ? b.grande : b.base;
        return b.produto ? buscaProduto(noGrande, b.coluna, texto) : buscaCliente(noGrande, b.coluna, texto);
    });
}

BENCHMARK(BM_Busca)->DenseRange(0, 9)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_ItemDoPedido(benchmark::State &state)
{
    resultados()["order item entry: code typed, priced with ST, line written"] = emTurnos(state, [](bool noGrande) {
        Entrada &e = fixture().usa(noGrande);
        e.prepara();
        return e.aplica(codigoProduto(noGrande).toInt());
    });
}

void BM_GravacaoDoPedido(benchmark::State &state)
{
    resultados()["order save, 10 lines"] =
        emTurnos(state, [](bool noGrande) { return fixture().usa(noGrande).grava(); });
}

// The pricing screen's selection for one product typed in its filter, in
// the three books: the rows opened and walked to the end.
void BM_SelecaoPrecificacao(benchmark::State &state)
{
    fixture().usa(false);
    TFrameFormPrecoFiltros filtros;
    filtros.EditLPCod->SetText(QStringLiteral("VÁRIOS"));
    filtros.EditLPDes->SetText(QStringLiteral("5,6,7"));
    resultados()["pricing selection of one product in 3 books"] = emTurnos(state, [&filtros](bool noGrande) {
        fixture().usa(noGrande);
        filtros.EditProCod->SetText(codigoProduto(noGrande));
        TQuery q;
        q.SetDatabase(vuzov);
        const auto t0 = std::chrono::steady_clock::now();
        kv::MontaSelecaoPrecificacao(q, filtros, false);
        q.Open();
        int linhas = 0;
        for (q.First(); !q.Eof(); q.Next())
            ++linhas;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (linhas != 3)
            std::fprintf(stderr, "the pricing selection listed %d rows\n", linhas);
        return ms;
    });
}

BENCHMARK(BM_SelecaoPrecificacao)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemDoPedido)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GravacaoDoPedido)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        for (const auto &[nome, m] : resultados())
            if (m.mil > 0)
                std::printf("%s, volume at scale %g against %g: %.2f (median %.2f ms against %.2f ms)\n",
                            nome.c_str(), escala(), EscalaBase, m.milhao / m.mil, m.milhao, m.mil);
    });
}
