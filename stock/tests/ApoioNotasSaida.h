#pragma once
// The worlds in which each kind of outgoing invoice is saved as the program
// saves it, for the tests that follow an invoice through its cancellation
// and reversal: the invoicing run, the counter's run, the other outgoing
// invoices, the returns to suppliers on screen and by loading, and the
// stock transfer.

#include "core/AtualizacaoSQL.h"
#include "core/GanchosReceber.h"
#include "core/RotinasDominio.h"
#include "core/SqlHelpers.h"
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

#include <QMap>

namespace kv::test {

inline Decimal DecimalOrigem(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// One origin in the world of its tests: it saves an invoice of company 10
// (the first or the second of the pair), does what the program asks
// before that invoice may be cancelled, and names what none of it may touch.
struct Origem {
    virtual ~Origem() = default;
    virtual const TestDatabase &banco() const = 0;
    virtual int grava(int vez) = 0;
    virtual void antesDeCancelar(int) {}
    virtual QString intocado() const { return QStringLiteral("select ''"); }
};

// The invoicing world, with the user's right to cancel invoices and the
// receivables' reactivation that a reversal asks for.
struct MundoFaturamento : Origem, BancoFaturamento {
    explicit MundoFaturamento(const QString &mais = {}) : BancoFaturamento(mais)
    {
        tdb.exec("insert into privesp values (101, 'PERMITIR_CANCELAR_NF')");
        kv::ReativarParcelasHook = [](int titulo, int empresa) {
            ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'A' where cprpgcprcod = :0 and cprpgcprempparcod = "
                                      ":1"),
                       QVariantList{titulo, empresa});
        };
    }
    ~MundoFaturamento() override { kv::ReativarParcelasHook = {}; }
    const TestDatabase &banco() const override { return tdb; }
    // Order 700 + vez of customer 50 under 211: boxes of ARROZ and a bundle
    // of FEIJAO, or boxes of ARROZ and a box of SAL.
    int pedido(int vez)
    {
        const int codigo = 700 + vez;
        Pedido(tdb, codigo, 50, 211);
        Item(tdb, codigo, 1, 101, vez == 1 ? "2" : "3", "30");
        if (vez == 1)
            Item(tdb, codigo, 2, 201, "1", "10");
        else
            Item(tdb, codigo, 3, 301, "1", "5");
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
            poe(nfi, "nfiuvemult", DecimalOrigem(i.mult).toVariant());
            poe(nfi, "nfiqtde", DecimalOrigem(i.qtde).toVariant());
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
    DevolucaoNaTela() : MundoFaturamento(QString::fromLatin1(kEntradaFornecedor)) {}
    int grava(int vez) override
    {
        const auto item = [](int produto, int embalagem, const char *qtde) {
            kv::ItemDevolucaoFornecedor i;
            i.produto = produto;
            i.embalagem = embalagem;
            i.qtde = DecimalOrigem(qtde);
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
struct DevolucaoCarregamento : Origem, BancoDevolucaoFornecedor {
    DevolucaoCarregamento()
    {
        entradaDevolvivel(100, 100, "2026-05-01");
        linhaEntrada(100, 1, 11, "10", "100", "100", "18", "5");
        linhaEntrada(100, 2, 21, "4", "40", "40", "4.8");
        tdb.exec("insert into privesp values (101, 'PERMITIR_CANCELAR_NF');"
                 "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvopnfcod) values (10, 100, 'AA', 30, 40)");
    }
    const TestDatabase &banco() const override { return tdb; }
    QString intocado() const override { return QStringLiteral("select pvcod || ' ' || pvsta from pv"); }
    int grava(int vez) override
    {
        kv::ItemCarregamento a, f;
        a.produto = 1;
        a.qtde = DecimalOrigem(vez == 1 ? "3" : "2");
        f.produto = 2;
        f.qtde = DecimalOrigem(vez == 1 ? "0" : "1");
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
struct Transferencia : Origem, BancoTransferencia {
    Transferencia() { tdb.exec("insert into privesp values (55, 'PERMITIR_CANCELAR_NF')"); }
    const TestDatabase &banco() const override { return tdb; }
    int grava(int vez) override
    {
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

} // namespace kv::test
