// The average costs of a product through its entries, hand-computed to the
// fourth decimal: each entry weighs its units against the stock before it
// at the average before it, a return to the supplier leaves the average, a
// deletion takes exactly its entry out again.

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/TPoliticaCustoMedio.h"
#include "purchasing/entry/TServicoAtualizacaoEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct CustoMedioEntradas : ::testing::Test, kv::test::BancoEntrada {
    CustoMedioEntradas()
    {
        tdb.exec("update opnf set opnfbloqest = 'N'; update est set estcustocompramedio = null, estcustorealmedio = "
                 "null where estprocod = 1; select teste_estoque(estempparcod, estprocod, 'estqtde', 0), "
                 "teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0) from est where estprocod = 1");
    }
    // Entry `nfcod` (number = code) of `caixas` boxes of 6 of rice at the
    // line costs given, its stock posted as the save posts it, then released
    // by the entry update.
    void entra(int nfcod, int caixas, const char *custoCompra, const char *custoReal) const
    {
        entrada(nfcod, 20, nfcod, "1", "NA", 1);
        tdb.exec(QStringLiteral(R"(
update nf set nftipoemissao = 'T' where nfcod = %1;
insert into nfi (nfinfcod, nfinfempparcod, nfiseq, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiqtde, nfiuvemult,
                 nfinfnum, nfinfserie, nficadhorario, nficustocompra, nficustoreal, nfivlunit)
  values (%1, 10, 1, 1, 11, 'FARDO 6X5KG', 'FD', %2, 6, %1, '1', '2026-06-11 09:00', %3, %4, 1);
select f_insert_estmv(10, 1, 11, 'FARDO 6X5KG', 'FD', 6, 'E', 'G', %2, 'TESTE', 'LANCAMENTO ENTRADA DE MERCADORIA',
                      %1, 101, 20, 1, 'ENTRADA MERCADORIA');
select f_estoque_refaz(10, 'estqtdebloq', array[1]);
)")
                     .arg(nfcod)
                     .arg(caixas)
                     .arg(QString::fromLatin1(custoCompra), QString::fromLatin1(custoReal)));
        TServicoAtualizacaoEntrada s;
        s.AdicionaNota(nfcod, nfcod, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
        s.Atualiza(true, true);
    }
    static QString exclui(int nfcod)
    {
        kv::ExclusaoEntrada x;
        x.nfcod = nfcod;
        x.empresa = 10;
        x.numero = nfcod;
        x.parceiro = 20;
        x.Rotina = QStringLiteral("TESTE");
        CarregaOperacao(1, x.Operacao);
        try {
            kv::ExcluiEntrada(x);
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    // Stock, average purchase cost, average accounting cost.
    QString medias() const
    {
        return noBanco("select concat_ws('|', estqtde::numeric(12,2), estcustocompramedio::numeric(12,4), "
                       "estcustorealmedio::numeric(12,4)) from est where estprocod = 1 and estempparcod = 10");
    }
};

TEST_F(CustoMedioEntradas, AHandComputedTableThroughEntriesAReturnAndDeletions)
{
    // 60 units at 4.00 (real 3.50) into an empty stock.
    entra(901, 10, "240", "210");
    EXPECT_EQ(medias(), "60.00|4.0000|3.5000");
    // 60 more at 5.00 (real 4.50): (60 x 4 + 60 x 5) / 120 = 4.5 and
    // (60 x 3.5 + 60 x 4.5) / 120 = 4.0.
    entra(902, 10, "300", "270");
    EXPECT_EQ(medias(), "120.00|4.5000|4.0000");

    // 20 units of entry 902 go back to the supplier: the stock leaves at its
    // average, which stays. The return carries the supplier's number: the
    // company's own numbering and the supplier's are apart.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nftipoemissao, nfdevolnfcod) "
             "values (9100, 10, 20, 902, '1', 'FT', 'P', 902);"
             "select f_insert_estmv(10, 1, 12, 'PACOTE 5KG', 'PC', 1, 'S', 'G', 20, 'TESTE', 'DEVOLUCAO', 9100, 101, "
             "20, 1, 'DEVOLUCAO')");
    EXPECT_EQ(medias(), "100.00|4.5000|4.0000");

    // Entry 902 was partly returned: undoing it would take the returned
    // units out twice.
    EXPECT_EQ(exclui(902), "Não é possível excluir esta nota fiscal pois ela tem devolução ao fornecedor.\r\n"
                           "Devolução: 902/1");
    EXPECT_EQ(medias(), "100.00|4.5000|4.0000");

    // Entry 901 goes: an entry came after it, so its 60 units at 4.00 leave
    // today's value: (100 x 4.5 - 60 x 4) / 40 = 5.25 and
    // (100 x 4.0 - 60 x 3.5) / 40 = 4.75.
    EXPECT_EQ(exclui(901), QString());
    EXPECT_EQ(medias(), "40.00|5.2500|4.7500");

    // 42 units at 6.13 (real 5.12): (40 x 5.25 + 42 x 6.13) / 82 =
    // 467.46 / 82 = 5.70073... and (40 x 4.75 + 42 x 5.12) / 82 = 405.04 / 82
    // = 4.93951...
    entra(903, 7, "257.46", "215.04");
    EXPECT_EQ(medias(), "82.00|5.7007|4.9395");
    // Deleted while still the last entry: the averages it found come back
    // exactly (taking 42 x 6.13 out of 82 x 5.7007 would give 5.2499).
    EXPECT_EQ(exclui(903), QString());
    EXPECT_EQ(medias(), "40.00|5.2500|4.7500");
}

// The routine on its own: a product the company does not keep has no
// average; a reversal with no other stock left gives the averages before the
// entry back; a document without postings reverses nothing.
TEST_F(CustoMedioEntradas, TheRoutinesEdgeCases)
{
    kv::LancamentoCustoMedio l;
    l.Origem = QString::fromLatin1(kv::OrigemCustoMedioNota);
    l.Documento = 77;
    l.Empresa = 10;
    l.Produto = 999;
    l.Unidades = kv::Decimal(10);
    l.CustoCompra = kv::Decimal(3);
    l.CustoReal = kv::Decimal(2);
    EXPECT_EQ(kv::LancaCustoMedio(l).first, kv::Decimal());
    EXPECT_EQ(noBanco("select count(*) from estcustomediomv"), "0");

    tdb.exec("update est set estcustocompramedio = 2, estcustorealmedio = 1 where estprocod = 1; select teste_estoque(estempparcod, estprocod, 'estqtde', 10) from est where estprocod = 1");
    l.Produto = 1;
    l.JaNoEstoque = kv::Decimal(10);
    // The 10 units already posted are the entry's: the stock before it is 0.
    EXPECT_EQ(kv::LancaCustoMedio(l).first, kv::Decimal(3));
    // Another entry follows, then the stock is sold down to the entry's own
    // units: nothing else is left, the averages before the entry return.
    kv::LancamentoCustoMedio outra = l;
    outra.Documento = 78;
    outra.JaNoEstoque = kv::Decimal();
    outra.Unidades = kv::Decimal(0);
    kv::LancaCustoMedio(outra);
    tdb.exec("update est set estcustocompramedio = 3.5 where estprocod = 1");
    kv::EstornaCustoMedio(QString::fromLatin1(kv::OrigemCustoMedioNota), 77);
    EXPECT_EQ(medias(), "10.00|2.0000|1.0000");
    kv::EstornaCustoMedio(QString::fromLatin1(kv::OrigemCustoMedioNota), 12345);
    EXPECT_EQ(medias(), "10.00|2.0000|1.0000");
}

} // namespace
