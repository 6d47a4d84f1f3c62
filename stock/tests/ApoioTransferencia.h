#pragma once
// Three companies of the group for the transfer tests, logged into 10 as
// user 55: the origin 10 and the destination 20 in São Paulo, 30 in Rio.
// Products: rice 100 (bale 1001 of 1, box 1002 of 12, pack 1003 of 2.5),
// beans 200 under batch control (batches 21 with 3 and 22 with 5 units at
// the origin), corn 300, salt 400 without NCM. Operations:
//   50 'TF' status G, its entry 60 (CFOP 1152/2152, CST '50')
//   51 'TF' status C and 52 'TF' status GC, both entering by 60
//   53 'TF' without an entry operation; 54 'TF' whose entry 61 keeps
//   pending stock; 55 'TF' entering by 62, which has no CFOP; 56 entering
//   by 63, which has no PIS/COFINS CST
// tribtransf names 50, 51, 52 for (10, 20), only 50 for (10, 30) and 53 to
// 56 for (20, 10). Invoices of 10 under 50 to 56 are numbered from 101,
// series "1". Tax group 1 (ICMS 18, CFOP 5152) for SP -> SP, 2 (ICMS 12,
// CFOP 6152) for SP -> RJ.

#include "core/RotinasDominio.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "core/Sessao.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "stock/TransferenciaEstoque.h"

#include <QString>

#include <memory>

namespace kv::test {

struct BancoTransferencia : BancoDeTela {
    BancoTransferencia()
    {
        tdb.exec(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'RIO DE JANEIRO', 'RJ');
insert into par (parcod, pardes, parfan, parsit, parcnpjcpf, parmuncod) values
  (10, 'MATRIZ LTDA', 'MATRIZ', 'A', '11222333000181', 1),
  (20, 'FILIAL CAMPINAS LTDA', 'CAMPINAS', 'A', '11222333000262', 1),
  (30, 'FILIAL RIO LTDA', 'RIO', 'A', '11222333000343', 2),
  (55, 'ANA ESTOQUISTA', 'ANA', 'A', '', 1),
  (66, 'BETO EXPEDICAO', 'BETO', 'A', '', 1);
insert into emp (empparcod, empregtribcod) values (10, 1), (20, 1), (30, 1);
insert into lp (lpcod, lpdes, lpempparcod, lpuf) values (1, 'SP', 10, 'SP'), (2, 'RJ', 10, 'RJ'), (3, 'SP', 20, 'SP');
insert into marcas (marcascod, marcasdes) values (1, 'GERAL');
insert into pro (procod, prodes, proref, promarcascod, proncm, prouvenf) values
  (100, 'ARROZ', 'ARZ', 1, '10063021', 'S'), (200, 'FEIJAO', 'FJN', 1, '07133319', 'S'),
  (300, 'MILHO', 'MLH', 1, '10059010', 'S'), (400, 'SAL', 'SAL', 1, null, 'S');
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar) values
  (1001, 100, 'P', 'FARDO', 'FD', 1, '7890000001001'), (1002, 100, 'A', 'CAIXA', 'CX', 12, '7890000001002'),
  (1003, 100, 'A', 'PACOTE', 'PC', 2.5, '7890000001003'), (2001, 200, 'P', 'SACO', 'SC', 1, '7890000002001'),
  (3001, 300, 'P', 'SACO', 'SC', 1, '7890000003001'), (4001, 400, 'P', 'PACOTE', 'PC', 1, '7890000004001');
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estqtderes, estqtdebloq, estqtdepend, estqtdediverg,
                 estcustoreal, estcstpiscofinscod, estforalinha, estusacontrolelote) values
  (100, 10, 100, 100, 0, 0, 0, 0, 10, '01', 'N', 'N'), (200, 10, 8, 8, 0, 0, 0, 0, 4, '01', 'N', 'S'),
  (300, 10, 50, 50, 0, 0, 0, 0, 3, '01', 'N', 'N'), (400, 10, 50, 50, 0, 0, 0, 0, 1, '01', 'N', 'N'),
  (100, 20, 0, 0, 0, 0, 0, 0, 0, '01', 'N', 'N'), (200, 20, 0, 0, 0, 0, 0, 0, 0, '01', 'N', 'S'),
  (300, 20, 0, 0, 0, 0, 0, 0, 0, '01', 'N', 'N'), (100, 30, 0, 0, 0, 0, 0, 0, 0, '01', 'N', 'N');
insert into lote (lotecod, loteprocod, lotedes, lotepartida, lotedtvenc) values
  (21, 200, 'LOTE A', 'P1', '2027-01-31'), (22, 200, 'LOTE B', 'P2', '2027-06-30');
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde) values (10, 200, 21, 3),
  (10, 200, 22, 5);
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_descricao, cstpiscofins_nat,
                          cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) values
  ('01', 1, 'OPERACAO TRIBUTAVEL', 'S', 1.65, 7.60), ('50', 1, 'CREDITO', 'E', 1.65, 7.60);
insert into gt (gtcod, gtdes, gtaliqicms, gtcstcod, gtcfopcod, gtisento) values
  (1, 'TRIBUTADO SP', 18, '000', 5152, 'N'), (2, 'TRIBUTADO INTERESTADUAL', 12, '000', 6152, 'N');
insert into trib (tribncm, tribuforig, tribufdest, tribregtribcod, tribgtcod) values
  ('10063021', 'SP', 'SP', 1, 1), ('07133319', 'SP', 'SP', 1, 1), ('10059010', 'SP', 'SP', 1, 1),
  ('10063021', 'SP', 'RJ', 1, 2);
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (3, 'ESTOQUE', '3');
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_status) values
  (2, '3.01', 'TRANSFERENCIAS', 3, 'A');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnfsit, opnfcorresp,
                  opnfestpend, opnfcped, opnfcfopcode, opnfcfopcodi, opnfpis_cst, opnfbloqest) values
  (50, 'TRANSFERENCIA', 'S', 'TF', 'G', 'NF', 2, 'A', 60, 'N', 'N', null, null, null, 'S'),
  (51, 'TRANSFERENCIA CONTABIL', 'S', 'TF', 'C', 'NF', 2, 'A', 60, 'N', 'N', null, null, null, 'S'),
  (52, 'TRANSFERENCIA GC', 'S', 'TF', 'GC', 'NF', 2, 'A', 60, 'N', 'N', null, null, null, 'S'),
  (53, 'TRANSFERENCIA SEM ENTRADA', 'S', 'TF', 'G', 'NF', 2, 'A', null, 'N', 'N', null, null, null, 'S'),
  (54, 'TRANSFERENCIA PENDENTE', 'S', 'TF', 'G', 'NF', 2, 'A', 61, 'N', 'N', null, null, null, 'S'),
  (55, 'TRANSFERENCIA SEM CFOP', 'S', 'TF', 'G', 'NF', 2, 'A', 62, 'N', 'N', null, null, null, 'S'),
  (56, 'TRANSFERENCIA SEM CST', 'S', 'TF', 'G', 'NF', 2, 'A', 63, 'N', 'N', null, null, null, 'S'),
  (57, 'TRANSFERENCIA INATIVA', 'S', 'TF', 'G', 'NF', 2, 'I', 60, 'N', 'N', null, null, null, 'S'),
  (58, 'VENDA', 'S', 'VE', 'G', 'NF', 2, 'A', 60, 'N', 'N', null, null, null, 'S'),
  (60, 'ENTRADA DE TRANSFERENCIA', 'E', 'TF', 'G', 'NF', 2, 'A', null, 'N', 'N', 1152, 2152, '50', 'S'),
  (61, 'ENTRADA PENDENTE', 'E', 'TF', 'G', 'NF', 2, 'A', null, 'S', 'N', 1152, 2152, '50', 'N'),
  (62, 'ENTRADA SEM CFOP', 'E', 'TF', 'G', 'NF', 2, 'A', null, 'N', 'N', null, null, '50', 'S'),
  (63, 'ENTRADA SEM CST', 'E', 'TF', 'G', 'NF', 2, 'A', null, 'N', 'N', 1152, 2152, ' ', 'S');
insert into tribtransf (tribtransforigempparcod, tribtransfdestempparcod, tribtransfprincopnfcod,
                        tribtransfalternopnfcod, tribtransfalter2nopnfcod) values
  (10, 20, 50, 51, 52), (10, 30, 50, null, null), (20, 10, 53, 54, 55);
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 1, 100, '1');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 50, 1), (10, 51, 1), (10, 52, 1), (10, 53, 1),
  (10, 54, 1), (10, 55, 1), (10, 56, 1);
-- The entry operations move stock, as the entry's release asks of them.
update opnf set opnf_nao_mov_est = 'N' where opnfnat = 'E';
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
        CodigoEmpresa = 10;
        CodigoUsuario = 55;
    }
    ~BancoTransferencia()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // Another workstation's own connection to the database.
    std::unique_ptr<TDatabase> outraEstacao() const
    {
        auto b = std::make_unique<TDatabase>();
        b->SetConnectionString(tdb.conninfo());
        b->Open();
        return b;
    }
    // The destination's entry of a transfer deleted as the goods entry
    // screen deletes it (which the exit's cancellation asks first).
    static void excluiEntrada(int entrada)
    {
        ExclusaoEntrada e;
        e.nfcod = entrada;
        e.empresa = 20;
        e.parceiro = 10;
        e.numero = RetornaValor(QStringLiteral("select nfnum from nf where nfcod = :0"), entrada).toInt();
        e.Rotina = QStringLiteral("ENTRADA DE MERCADORIA");
        CarregaOperacao(60, e.Operacao);
        ExcluiEntrada(e);
    }
    // A stock figure of a product in a company, two decimals.
    QString estoque(int produto, int empresa, const char *coluna = "estqtde") const
    {
        return noBanco(QStringLiteral("select %1::numeric(14,2) from est where estprocod = %2 and estempparcod = %3")
                           .arg(QLatin1String(coluna))
                           .arg(produto)
                           .arg(empresa));
    }
};

// A line as the item panel hands it over: `qtde` packagings (as typed) of
// `mult` base units at `valor` a unit.
inline EntradaItemTransferencia ItemTransferencia(int produto, int embalagem, const char *qtde, const char *mult = "1",
                                                  const char *valor = "10", const char *disponivel = "1000")
{
    EntradaItemTransferencia e;
    e.produto = produto;
    e.embalagem = embalagem;
    e.embalagemDes = QStringLiteral("EMB");
    e.unidade = QStringLiteral("UN");
    e.qtdeTexto = QString::fromLatin1(qtde);
    e.qtde = Decimal::fromString(QString(e.qtdeTexto).replace(QLatin1Char(','), QLatin1Char('.')));
    e.mult = Decimal::fromString(QString::fromLatin1(mult));
    e.valor = Decimal::fromString(QString::fromLatin1(valor));
    e.disponivel = Decimal::fromString(QString::fromLatin1(disponivel));
    return e;
}

} // namespace kv::test
