// An outgoing invoice's stock through its cancellation, its reversal and a
// second cancellation, for every way an outgoing invoice moves stock: each
// gives back, and takes again, exactly what that invoice took, found by the
// invoice its movements record; two invoices of one partner and operation
// that share a number in two series give back only their own goods; and
// stock equals its movements after every step. Each origin runs in the
// world of its own tests, once with the invoice's movements as they are
// written now and once as rows written before they recorded the invoice.

#include "core/GanchosReceber.h"
#include "core/AtualizacaoSQL.h"
#include "core/RotinasDominio.h"
#include "core/SqlHelpers.h"
#include "invoicing/cancellation/EstornoCancelamento.h"
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"
#include "invoicing/issue/GravacaoOutrasNFs.h"
#include "invoicing/returns/DevolucaoFornecedor.h"
#include "invoicing/tests/ApoioDevolucaoFornecedor.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "purchasing/returns/DevolucaoFornecedor.h"
#include "purchasing/tests/ApoioDevolucaoFornecedor.h"
#include "stock/tests/ApoioTransferencia.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kv::Decimal;

Decimal dec(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// One origin in the world of its tests: it saves an invoice of company 10
// (the first or the second of the pair), does what the program asks
// before that invoice may be cancelled, and names what none of it may touch.
struct Origem {
    virtual ~Origem() = default;
    virtual const kv::test::TestDatabase &banco() const = 0;
    virtual int grava(int vez) = 0;
    virtual void antesDeCancelar(int) {}
    virtual QString intocado() const { return QStringLiteral("select ''"); }
};

// The invoicing world, with the user's right to cancel invoices and the
// receivables' reactivation that a reversal asks for.
struct MundoFaturamento : Origem, kv::test::BancoFaturamento {
    explicit MundoFaturamento(const QString &mais = {}) : kv::test::BancoFaturamento(mais)
    {
        tdb.exec("insert into privesp values (101, 'PERMITIR_CANCELAR_NF')");
        kv::ReativarParcelasHook = [](int titulo, int empresa) {
            ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'A' where cprpgcprcod = :0 and cprpgcprempparcod = "
                                      ":1"),
                       QVariantList{titulo, empresa});
        };
    }
    ~MundoFaturamento() override { kv::ReativarParcelasHook = {}; }
    const kv::test::TestDatabase &banco() const override { return tdb; }
    // Order 700 + vez of customer 50 under 211: boxes of ARROZ and a bundle
    // of FEIJAO, or boxes of ARROZ and a box of SAL.
    int pedido(int vez)
    {
        const int codigo = 700 + vez;
        kv::test::Pedido(tdb, codigo, 50, 211);
        kv::test::Item(tdb, codigo, 1, 101, vez == 1 ? "2" : "3", "30");
        if (vez == 1)
            kv::test::Item(tdb, codigo, 2, 201, "1", "10");
        else
            kv::test::Item(tdb, codigo, 3, 301, "1", "5");
        tdb.exec(QStringLiteral("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = %1").arg(codigo));
        return codigo;
    }
};

struct FaturamentoServidor : MundoFaturamento {
    int grava(int vez) override
    {
        return valor(QStringLiteral("select frfnfcod from f_realizar_faturamento(101, 10, %1, 0, localtimestamp, "
                                    "localtimestamp, 0, 0, 0)")
                         .arg(pedido(vez)))
            .toInt();
    }
};

// The counter's invoicing run, the one the fiscal coupon's sale calls.
struct FaturamentoCupom : MundoFaturamento {
    int grava(int vez) override
    {
        if (!fatura(QStringLiteral("pvcod in (%1)").arg(pedido(vez))))
            throw Exception(QStringLiteral("o faturamento do cupom não gravou"));
        return valor("select max(nfcod) from nf").toInt();
    }
};

// "Saída de Outras NFs": operation 250 (type OU, GC, moves stock) to
// customer 50, saved as its screen saves it.
struct OutraSaida : MundoFaturamento {
    OutraSaida()
        : MundoFaturamento(QStringLiteral(
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, "
              "opnf_cc_id, opnfcfop, opnfgt, opnf_nao_mov_est, opnfestpend) values (250, 'OUTRAS SAIDAS', 'S', 'OU', "
              "'NF', 'GC', 'A', 1, 7, 'N', 'N', 'N', 'N');"
              "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 250, 41);"))
    {
    }
    static void prepara(TQuery &q, TUpdateSQL &us, const char *tabela, const char *chave,
                        std::initializer_list<const char *> colunas)
    {
        QStringList lista;
        for (const char *c : colunas)
            lista << QString::fromLatin1(c);
        q.SetDatabase(vuzov);
        q.SQL.SetText(QStringLiteral("select * from %1 where %2 = :0").arg(QLatin1String(tabela), QLatin1String(chave)));
        q.SetCachedUpdates(true);
        kv::DefineAtualizacao(us, QString::fromLatin1(tabela), lista, {QString::fromLatin1(chave)});
        q.SetUpdateObject(&us);
        q.Params[0].SetAsInteger(-1);
        q.Open();
    }
    int grava(int vez) override
    {
        TQuery nf, nfi, nfe, nfilote;
        TUpdateSQL usNf, usNfi, usNfe, usNfilote;
        prepara(nf, usNf, "nf", "nfcod",
                {"nfcod", "nfempparcod", "nfparcod", "nfnum", "nfserie", "nfsta", "nfdtemi", "nfopnfcod",
                 "nftipoemissao", "nfcadusuparcod", "nfcadhorario"});
        prepara(nfi, usNfi, "nfi", "nfinfcod",
                {"nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie", "nfinfcod", "nfiseq", "nfiprocod",
                 "nfiuvecod", "nfiuvedes", "nfiuveun", "nfiuvemult", "nfiqtde"});
        prepara(nfe, usNfe, "nfe", "nfenfcod",
                {"nfenfcod", "nfenfempparcod", "nfenfparcod", "nfenfnum", "nfenfserie", "nfecadusuparcod"});
        prepara(nfilote, usNfilote, "nfilote", "nfilotenfcod",
                {"nfilotenfcod", "nfiloteprocod", "nfiloteuvecod", "nfilotelotecod", "nfiloteqtde"});
        nf.Append();
        const auto poe = [](TDataSet &d, const char *campo, const QVariant &v) {
            d.FieldByName(QString::fromLatin1(campo))->SetValue(v);
        };
        const QDateTime agora = DataHoraServidor();
        const std::pair<const char *, QVariant> cabecalho[] = {
            {"nfempparcod", 10}, {"nfparcod", 50}, {"nfsta", QStringLiteral("FT")}, {"nfdtemi", agora},
            {"nfopnfcod", 250}, {"nftipoemissao", QStringLiteral("P")}, {"nfcadusuparcod", 101},
            {"nfcadhorario", agora}};
        for (const auto &[campo, v] : cabecalho)
            poe(nf, campo, v);
        kv::NumeraOutraNF(nf, 250);
        nf.Post();
        const struct {
            int produto, embalagem;
            const char *des, *un, *mult, *qtde;
        } itens[] = {{1, 101, "CX 12", "CX", "12", vez == 1 ? "2" : "3"},
                     {vez == 1 ? 2 : 3, vez == 1 ? 201 : 301, vez == 1 ? "FD 10" : "CX 6", vez == 1 ? "FD" : "CX",
                      vez == 1 ? "10" : "6", "1"}};
        for (const auto &i : itens) {
            nfi.Append();
            poe(nfi, "nfiprocod", i.produto);
            poe(nfi, "nfiuvecod", i.embalagem);
            poe(nfi, "nfiuvedes", QString::fromLatin1(i.des));
            poe(nfi, "nfiuveun", QString::fromLatin1(i.un));
            poe(nfi, "nfiuvemult", dec(i.mult).toVariant());
            poe(nfi, "nfiqtde", dec(i.qtde).toVariant());
            nfi.Post();
        }
        nfe.Append();
        DadosOperacao operacao;
        CarregaOperacao(250, operacao);
        kv::GravaOutraNF(nf, nfi, nfe, nfilote, operacao, QString(), false);
        return nf.FieldByName(QStringLiteral("nfcod"))->AsInteger();
    }
};

// "Devolução para Fornecedor" on screen: ARROZ (and FEIJAO) of entry 1
// back to supplier 70 under 501.
struct DevolucaoNaTela : MundoFaturamento {
    DevolucaoNaTela() : MundoFaturamento(QString::fromLatin1(kv::test::kEntradaFornecedor)) {}
    int grava(int vez) override
    {
        const auto item = [](int produto, int embalagem, const char *qtde) {
            kv::ItemDevolucaoFornecedor i;
            i.produto = produto;
            i.embalagem = embalagem;
            i.qtde = dec(qtde);
            i.cfop = 5202;
            i.cstIcms = QStringLiteral("040");
            i.cstPisCofins = QStringLiteral("49");
            return i;
        };
        kv::DevolucaoFornecedor d;
        d.entrada = 1;
        d.fornecedor = 70;
        d.operacao = 501;
        d.motivo = 1;
        d.emissao = d.saida = QDate::currentDate();
        d.origem = QStringLiteral("DEVOLUÇÃO PARA FORNECEDOR");
        d.itens = {item(1, 101, vez == 1 ? "2" : "3")};
        if (vez == 2)
            d.itens << item(2, 201, "1");
        return kv::GravaDevolucaoFornecedor(d).nfcod;
    }
};

// The returns to suppliers by loading: rice (and beans) of Alimentos' entry
// 100 under operation 50. A return records the entry it returns where an
// invoice records its sales order: sales order 100, of a customer, is not
// the return's (its cancellation excluded it, and the reversal refused it as
// invoiced by the other return).
struct DevolucaoCarregamento : Origem, kv::test::BancoDevolucaoFornecedor {
    DevolucaoCarregamento()
    {
        entradaDevolvivel(100, 100, "2026-05-01");
        linhaEntrada(100, 1, 11, "10", "100", "100", "18", "5");
        linhaEntrada(100, 2, 21, "4", "40", "40", "4.8");
        tdb.exec("insert into privesp values (101, 'PERMITIR_CANCELAR_NF');"
                 "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvopnfcod) values (10, 100, 'AA', 30, 40)");
    }
    const kv::test::TestDatabase &banco() const override { return tdb; }
    QString intocado() const override { return QStringLiteral("select pvcod || ' ' || pvsta from pv"); }
    int grava(int vez) override
    {
        kv::ItemCarregamento a, f;
        a.produto = 1;
        a.qtde = dec(vez == 1 ? "3" : "2");
        f.produto = 2;
        f.qtde = dec(vez == 1 ? "0" : "1");
        const kv::DistribuicaoDevolucao dist = kv::DistribuiDevolucao({a, f}, 10, 20, 50);
        kv::DadosDevolucaoFornecedor d;
        d.empresa = 10;
        d.usuario = 101;
        d.fornecedor = 20;
        d.operacao = 50;
        d.notas = dist.notas;
        d.linhas = dist.linhas;
        return kv::GravaDevolucaoFornecedor(d).value(0).nfcod;
    }
};

// A stock transfer from 10 to 20 under 50: its exit invoice is cancelled
// once the destination's entry is deleted, as the cancellation asks.
struct Transferencia : Origem, kv::test::BancoTransferencia {
    Transferencia() { tdb.exec("insert into privesp values (55, 'PERMITIR_CANCELAR_NF')"); }
    const kv::test::TestDatabase &banco() const override { return tdb; }
    int grava(int vez) override
    {
        using kv::test::ItemTransferencia;
        kv::TTransferenciaEstoque t;
        t.Novo();
        t.cabecalho.origem = 10;
        t.cabecalho.destino = 20;
        t.CarregaOperacaoTransferencia(50);
        if (vez == 1) {
            t.LancaItem(ItemTransferencia(100, 1002, "2", "12"), 55);
        } else {
            t.LancaItem(ItemTransferencia(100, 1001, "5"), 55);
            t.LancaItem(ItemTransferencia(300, 3001, "4"), 55);
        }
        const kv::TransferenciaGravada g = t.Grava(55);
        entradas[g.saida] = g.entrada;
        return g.saida;
    }
    void antesDeCancelar(int nota) override
    {
        if (entradas.contains(nota))
            excluiEntrada(entradas.take(nota));
    }
    QMap<int, int> entradas;  // the entry of each exit not deleted yet
};

// Company 10's stock of each product as "product:stock/accounting stock".
const char *const kEstoque =
    "select string_agg(estprocod || ':' || trim_scale(coalesce(estqtde, 0)) || '/' || "
    "trim_scale(coalesce(estqtdecont, 0)), ' ' order by estprocod) from est where estempparcod = 10";
// Each company's stock less what its movements moved, per product: what no
// movement explains, which no step may change.
const char *const kSemMovimentos = R"(
select string_agg(e.estempparcod || '/' || e.estprocod || ':' || trim_scale(coalesce(e.estqtde, 0) - coalesce(m.g, 0))
                  || '/' || trim_scale(coalesce(e.estqtdecont, 0) - coalesce(m.c, 0)), ' '
                  order by e.estempparcod, e.estprocod)
  from est e
  left join (select estmvempparcod, estmvprocod,
                    sum(case when estmvesp in ('G', 'GC') then f_estmv_delta(estmvnatcod, estmvqtde, estmvuvemult) end) g,
                    sum(case when estmvesp in ('C', 'GC') then f_estmv_delta(estmvnatcod, estmvqtde, estmvuvemult) end) c
               from estmv where coalesce(estmvorigem, '') <> 'ESTOQUE REPROCESSO'
              group by estmvempparcod, estmvprocod) m
    on m.estmvempparcod = e.estempparcod and m.estmvprocod = e.estprocod)";

// Company 10's stock as "product:stock/accounting" from the stock lists
// `mais` plus `com` less `sem` (each as kEstoque gives it).
QString combina(const QString &mais, const QString &com, const QString &sem)
{
    const auto le = [](const QString &lista) {
        QMap<QString, std::pair<Decimal, Decimal>> m;
        for (const QString &p : lista.split(u' ', Qt::SkipEmptyParts)) {
            const QString valores = p.section(u':', 1);
            m[p.section(u':', 0, 0)] = {Decimal::fromString(valores.section(u'/', 0, 0)),
                                        Decimal::fromString(valores.section(u'/', 1))};
        }
        return m;
    };
    const auto a = le(mais), b = le(com), c = le(sem);
    QStringList r;
    for (auto it = a.begin(); it != a.end(); ++it)
        r << it.key() + u':' + (it->first + b[it.key()].first - c[it.key()].first).toString() + u'/'
                 + (it->second + b[it.key()].second - c[it.key()].second).toString();
    return r.join(u' ');
}

TEST(EstoqueNotaCancelada, EachInvoiceGivesBackAndTakesAgainExactlyItsOwnGoodsWhateverWroteThem)
{
    const struct {
        const char *nome;
        std::function<std::unique_ptr<Origem>()> cria;
    } origens[] = {
        {"invoicing run", [] { return std::make_unique<FaturamentoServidor>(); }},
        {"counter and coupon run", [] { return std::make_unique<FaturamentoCupom>(); }},
        {"other outgoing invoice", [] { return std::make_unique<OutraSaida>(); }},
        {"supplier return on screen", [] { return std::make_unique<DevolucaoNaTela>(); }},
        {"supplier return from a loading", [] { return std::make_unique<DevolucaoCarregamento>(); }},
        {"stock transfer", [] { return std::make_unique<Transferencia>(); }},
    };
    for (const auto &o : origens) {
        for (const bool anteriores : {false, true}) {
            SCOPED_TRACE(std::string(o.nome) + (anteriores ? ", rows written before the invoice was recorded" : ""));
            const std::unique_ptr<Origem> mundo = o.cria();
            const kv::test::TestDatabase &tdb = mundo->banco();
            const auto q = [&tdb](const QString &sql) { return tdb.scalar(sql); };
            const QString base = q(kSemMovimentos);
            const QString intacto = q(mundo->intocado());
            const QString antes = q(kEstoque);
            const int a = mundo->grava(1);
            const QString comA = q(kEstoque);
            // The next number again, in another series: the second invoice
            // shares the first one's number, partner and operation.
            tdb.exec("update el set elserie = '9', elseq = elseq - 1 where elempparcod = 10");
            const int b = mundo->grava(2);
            const QString comAmbas = q(kEstoque);
            const QString soB = combina(antes, comAmbas, comA);
            ASSERT_NE(comA, antes);
            ASSERT_NE(comAmbas, comA);
            const QString numeros = QStringLiteral("select string_agg(nfnum || '/' || nfserie || ' ' || nfparcod || ' ' "
                                                   "|| nfopnfcod, ' | ' order by nfcod) from nf where nfcod in (%1, %2)")
                                        .arg(a)
                                        .arg(b);
            const QStringList duas = q(numeros).split(QStringLiteral(" | "));
            ASSERT_EQ(duas.size(), 2);
            EXPECT_EQ(duas[0].section(u'/', 0, 0), duas[1].section(u'/', 0, 0));
            EXPECT_NE(duas[0].section(u'/', 1), duas[1].section(u'/', 1));
            if (anteriores)
                tdb.exec(QStringLiteral("update estmv set estmvnfcod = null where estmvnfcod = %1").arg(a));
            else
                EXPECT_EQ(q("select coalesce(string_agg(distinct coalesce(estmvorigem, '-') || ' ' || estmvhistorico, "
                            "'; '), '') from estmv where estmvnfcod is null"),
                          "");

            mundo->antesDeCancelar(a);
            ASSERT_TRUE(TGerenteCancelamentoNotaFiscal(a, QStringLiteral("X")).Executar());
            EXPECT_EQ(q(kEstoque), soB);
            EXPECT_EQ(q(kSemMovimentos), base);

            kv::EstornaCancelamentoNF(a, QStringLiteral("ESTORNO"));
            EXPECT_EQ(q(kEstoque), comAmbas);
            EXPECT_EQ(q(kSemMovimentos), base);

            ASSERT_TRUE(TGerenteCancelamentoNotaFiscal(a, QStringLiteral("X")).Executar());
            EXPECT_EQ(q(kEstoque), soB);
            EXPECT_EQ(q(kSemMovimentos), base);

            // The second invoice still holds its own goods, and gives them
            // back in its turn.
            mundo->antesDeCancelar(b);
            ASSERT_TRUE(TGerenteCancelamentoNotaFiscal(b, QStringLiteral("X")).Executar());
            EXPECT_EQ(q(kEstoque), antes);
            EXPECT_EQ(q(kSemMovimentos), base);
            EXPECT_EQ(q(mundo->intocado()), intacto);
        }
    }
}

} // namespace
