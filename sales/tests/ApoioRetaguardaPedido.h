#pragma once
// The registers behind the orders of the back-office screens' tests: two
// companies, 10 and 20, which number their orders apart (so one code may
// live in both); two customers of locality 1, a representative, an active
// and an inactive carrier, a collection type, a payment plan, the sale
// operation 213 and a purchase operation 100, and two products: 1 in a box
// of 12 (6.5 kg gross, 6 kg net, main packaging 11) and a unit (0.55 and
// 0.5, alternative packaging 12), 2 in a bundle of 10 (packaging 21),
// each stocked by both companies (addresses "A-01" and "B-01" for product
// 1, none for product 2).

#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kv::test {

inline void CriaCadastrosPedido(const TestDatabase &tdb)
{
    tdb.exec("insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parsit) values "
             "(50, 'MERCADO BOM', 'BOM', '12345678000195', '123', 'A'), "
             "(51, 'ARMAZEM ZETA', 'ZETA', '11144477735', 'ISENTO', 'A'), "
             "(60, 'JOAO DA SILVA', 'JOAO', '', '', 'A'), "
             "(70, 'TRANSPORTES RAPIDO', 'RAPIDO', '', '', 'A'), "
             "(71, 'TRANSPORTES PARADO', 'PARADO', '', '', 'I')");
    tdb.exec("insert into loc (loccod, locdes) values (1, 'CENTRO')");
    tdb.exec("insert into cli (cliparcod, cliloccod) values (50, 1), (51, 1)");
    tdb.exec("insert into forn (forparcod, fortforcod) values (70, 'TR'), (71, 'TR')");
    tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BOL')");
    tdb.exec("insert into plpg (plpgcod, plpgdes) values (1, '30 DIAS')");
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnfesp, opnf_conta_id, opnftopnfcod) values "
             "(213, 'VENDA', 'S', 'NF', 1, 'VE'), (100, 'COMPRA', 'E', 'NF', 1, 'CO')");
    tdb.exec("insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO')");
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'TIO'), (2, 'VOVO')");
    tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod, proref) values "
             "(1, 'ARROZ TIO 1KG', 1, 1, 'R1'), (2, 'FEIJAO VOVO 1KG', 2, 2, 'R2')");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesobruto, uvepesoliq, "
             "uve_cod_barras) values (11, 1, 'P', 'CX 12', 'CX', 12, 6.5, 6, '789001'), "
             "(12, 1, 'A', 'UNIDADE', 'UN', 1, 0.55, 0.5, '789002'), "
             "(21, 2, 'P', 'FD 10', 'FD', 10, 10.2, 10, '789003')");
    tdb.exec("insert into est (estempparcod, estprocod, estend) values (10, 1, 'A-01'), (10, 2, null), "
             "(20, 1, 'B-01'), (20, 2, null)");
}

// A back-office screen of company 10, shown over those registers.
template <class TTela>
struct TelaRetaguarda : ::testing::Test, BancoDeTela {
    TTela *f = nullptr;

    TelaRetaguarda()
    {
        CodigoEmpresa = 10;
        CriaCadastrosPedido(tdb);
        f = new TTela;
        showActive(f);
    }
    ~TelaRetaguarda() override
    {
        delete f;
        CodigoEmpresa = 0;
    }
};

// The rows the search opened by the button lists, each as its first
// `colunas` columns joined by "/"; the search is then cancelled.
inline QStringList LinhasDaBusca(TControl *botao, int colunas)
{
    QStringList linhas;
    ModalScript script;
    script.answer(apoiobusca::olhaECancela([&](FormBusca &busca) {
        TDataSet *ds = busca.DBGridB->DataSource()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList valores;
            for (int i = 0; i < colunas; ++i)
                valores << ds->Fields()[i]->AsString();
            linhas << valores.join(u'/');
        }
    }));
    botao->Click();
    return linhas;
}

// Chooses the row of the search opened by the button whose field holds
// the value.
inline void EscolheNaBusca(TControl *botao, const QString &campo, const QVariant &valor)
{
    ModalScript script;
    script.answer(apoiobusca::escolhe(campo, valor));
    botao->Click();
}

} // namespace kv::test
