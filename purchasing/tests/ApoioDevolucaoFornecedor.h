#pragma once
// The goods entry company (ApoioEntrada.h) with what returns to suppliers
// need: the return operation 50 ('DF', status 'G', CFOP 5202 inside the
// state) numbered by layout 7 (series '2', last number 300), operation 51
// without a layout, the return PIS/COFINS situation of '50', the return
// reason 1, and entry invoices of Alimentos (20) to return from.

#include "purchasing/tests/ApoioEntrada.h"

namespace kv::test {

struct BancoDevolucaoFornecedor : BancoEntrada {
    BancoDevolucaoFornecedor()
    {
        tdb.exec(R"(
update cstpiscofins set cstpiscofins_cstdevol = '98' where cstpiscofins_cod = '50';
update cst_ipi set cst_ipi_devol = '50' where cst_ipicod = '00';
select teste_estoque(estempparcod, estprocod, 'estqtde', 500) from est where estempparcod = 10;
update uve set uvepesobruto = 31, uvepesoliq = 30, uvevolume = 1 where uvecod = 11;
insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values (5202, 'DEVOLUCAO DE COMPRA', 'S', 'E'),
  (6202, 'DEVOLUCAO DE COMPRA', 'S', 'I');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnfsit, opnfcfopcode, opnfcfopcodi,
                  opnfobs, opnf_conta_id) values
  (50, 'DEVOLUCAO A FORNECEDOR', 'S', 'DF', 'G', 'NF', 'A', 5202, 6202, 'DEVOLUCAO DE MERCADORIA', 2),
  (51, 'DEVOLUCAO SEM LAYOUT', 'S', 'DF', 'G', 'NF', 'A', 5202, 6202, null, 2);
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 7, 300, '2');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 50, 7);
)");
    }

    // An entry of Alimentos under the purchase (operation 1), issued on `dia`.
    void entradaDevolvivel(int nfcod, int numero, const char *dia) const
    {
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                                "nfdtemi) values (%1, 10, 20, %2, '1', 'SA', 1, '%3')")
                     .arg(nfcod)
                     .arg(numero)
                     .arg(QString::fromLatin1(dia)));
    }
    // One line of the entry: quantity, value, ICMS base and value, IPI.
    void linhaEntrada(int nfcod, int produto, int embalagem, const char *qtde, const char *vl, const char *bc = "0",
                      const char *icms = "0", const char *ipi = "0") const
    {
        tdb.exec(QStringLiteral(
                     "insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, "
                     "nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfiqtde, nfivl, nfivlunit, nfibcicms, nfialiqicms, "
                     "nfivlicms, nfivlipi, nficstcod, nficfopcod, nficstpiscofinscod, nficstipicod, nfiseq) select "
                     "nfcod, nfempparcod, nfparcod, nfnum, nfserie, %2, %3, uvedes, uveun, uvemult, %4, %5, %5 / %4, %6, "
                     "18, %7, %8, '000', 1102, '50', '00', 1 from nf join uve on uvecod = %3 where nfcod = %1")
                     .arg(nfcod)
                     .arg(produto)
                     .arg(embalagem)
                     .arg(QString::fromLatin1(qtde), QString::fromLatin1(vl), QString::fromLatin1(bc),
                          QString::fromLatin1(icms), QString::fromLatin1(ipi)));
    }
    // An earlier return to Alimentos of `qtde` of the entry's line.
    void devolucaoAnterior(int nfcod, int entrada, int produto, int embalagem, const char *qtde) const
    {
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                                "nfdevolnfcod, nfdtemi) values (%1, 10, 20, %1, '9', 'FT', 50, %2, now()); "
                                "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde) values (%1, %3, %4, %5)")
                     .arg(nfcod)
                     .arg(entrada)
                     .arg(produto)
                     .arg(embalagem)
                     .arg(QString::fromLatin1(qtde)));
    }
};

} // namespace kv::test
