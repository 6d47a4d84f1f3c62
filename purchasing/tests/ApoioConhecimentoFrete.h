#pragma once
// Company 10 of the goods entry with what freight bills need: the carrier
// Bebidas (21, CNPJ 24680135000103), a portfolio, the title sequence, and
// the freight operations 60 (creates payables, computes costs) and 61
// (neither); entries of Alimentos (20) with their items are added per test.

#include "purchasing/tests/ApoioEntrada.h"

#include <QString>

#include <vector>

namespace kv::test {

struct BancoFrete : BancoEntrada {
    BancoFrete()
    {
        tdb.exec(R"(
create sequence seq_cpr10;
insert into carteiras (cart_codigo, cart_descricao) values (3, 'CARTEIRA PADRAO'), (7, 'OUTRA');
insert into tc (tccod, tcdes) values (2, 'DEPOSITO');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv) values
  (60, 'FRETE SOBRE COMPRAS', 'E', 'CT', 'G', 'CT', 2, 5, 'S', 'S'),
  (61, 'FRETE SEM CUSTO', 'E', 'CT', 'G', 'CT', 2, 5, 'N', 'N');
)");
    }

    struct Item {
        int produto, embalagem;
        const char *valor, *quantidade;
    };
    // A released entry of Alimentos whose product value is `valorProdutos`,
    // with its items (multiplier from the packaging).
    void nota(int nfcod, int numero, const char *valorProdutos, const std::vector<Item> &itens) const
    {
        entrada(nfcod, 20, numero, "1", "SA");
        tdb.exec(QStringLiteral("update nf set nfvlpro = %1, nfvl = %1 where nfcod = %2")
                     .arg(QLatin1String(valorProdutos))
                     .arg(nfcod));
        for (const Item &i : itens)
            tdb.exec(QStringLiteral("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfivl, nfiqtde, nfiuvemult) "
                                    "select %1, %2, %3, %4, %5, uvemult from uve where uvecod = %3")
                         .arg(nfcod)
                         .arg(i.produto)
                         .arg(i.embalagem)
                         .arg(QLatin1String(i.valor), QLatin1String(i.quantidade)));
    }
};

} // namespace kv::test
