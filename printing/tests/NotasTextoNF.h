#pragma once
// The invoices the text layouts of codes 20 to 40 print in their tests, and
// how a test reads what a port received: the layout's set-up codes, the
// paper advance heading its pages, its pages split into lines.

#include "core/SaidaImpressao.h"
#include "platform/db/TDatabase.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/tests/ApoioImpressao.h"

namespace kv::test {

// Three invoices, each on its own operation:
// 1001 (sale 510) to a customer of another state who pays ICMS: a basic
//   basket of three products (its order holds the rice twice) and two
//   other items, CFOPs 6102 and 6405, seven instalments (three by cheque),
//   an item tax message, a five-digit loading, freight by the company, a
//   product marked S.I.F.;
// 1002 (return to a supplier, type 'DF') to a supplier, which has no
//   customer row: a returned invoice, an item of quantity 0, no loading;
// 1003 (operation 214) to a customer of the company's state who pays no
//   ICMS: four instalments, one CFOP, a four-digit loading.
// Every form takes 6 body lines (el.elqinf), so 1001 needs two pages.
struct NotasTexto : BaseNotasImpressao {
    NotasTexto()
        : BaseNotasImpressao(QStringLiteral(R"(
insert into mun (muncod, mundes, munufsigla) values (3550308, 'SÃO PAULO', 'SP');
update uf set ufie = '111222333444' where ufsigla = 'SP';
update uf set ufie = '9087654321' where ufsigla = 'PR';
update par set parmuncod = 4106902 where parcod = 1;
update conf set confmensnf = 'DOCUMENTO EMITIDO POR EMPRESA OPTANTE PELO REGIME NORMAL. NAO GERA DIREITO A CREDITO '
  'FISCAL DE IPI. TROCAS SOMENTE COM A APRESENTACAO DESTA NOTA FISCAL.',
  confsif = 'S.I.F. 4321 - PRODUTO COM INSPECAO FEDERAL' where confempparcod = 1;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (214, 'VENDA COM REMESSA', 'S', 'VE', 'NFE', 1, 'C'),
  (550, 'DEVOLUÇÃO A FORNECEDOR', 'S', 'DF', 'NFE', 1, 'C');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 21), (1, 550, 21), (1, 214, 21);
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf) values
  (1, 20, 0, '1', '', 6), (1, 21, 0, '1', '', 6), (1, 28, 0, '1', '', 6), (1, 30, 0, '1', '', 6),
  (1, 23, 0, '1', '', 6), (1, 29, 0, '1', '', 6), (1, 22, 0, '1', '', 6), (1, 27, 0, '1', '', 6),
  (1, 38, 0, '1', '', 6), (1, 32, 0, '1', '', 6), (1, 33, 0, '1', '', 6), (1, 34, 0, '1', '', 6),
  (1, 35, 0, '1', '', 6), (1, 36, 0, '1', '', 6), (1, 37, 0, '1', '', 6), (1, 31, 0, '1', '', 6),
  (1, 40, 0, '1', '', 6);
insert into tc (tccod, tcdes, tctdoc) values (4, 'BOLETO COBRANCA', 'BO');
insert into tc (tccod, tcdes, tctdoc) values (3, 'CHEQUE', 'CH');
update par set pardes = 'MERCADO SÃO JOSÉ LTDA' where parcod = 100;
update cli set climuncodent = 3550308, cliruaent = 'RUA DA CONSOLAÇÃO', clibaient = 'CONSOLAÇÃO',
               clicepent = '01301-000', clifoneent = '1133330000', clicontricms = 'S', clicontato = 'MARIA'
 where cliparcod = 100;
update cli set clicontricms = 'N' where cliparcod = 101;
update par set pardes = 'JOSÉ VENDEDOR SILVA', parcel = '41999990000' where parcod = 50;
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parbai, parcep, parfone, parmuncod) values
  (300, 'ARMAZÉM GAMA', 'GAMA', '98765432000110', '1234567', 'RUA XV DE NOVEMBRO', 'SÃO FRANCISCO', '80020-310',
   '4132221111', 4106902),
  (70, 'TRANSPORTES RÁPIDO LTDA', 'RAPIDO', '11222333000181', '1234567890', 'RODOVIA BR-116', 'TARUMÃ', '82800-000',
   '4130001111', 4106902);
insert into forn (forparcod) values (300);
insert into car (carcod, carempparcod, carparcod) values (12345, 1, 70), (345, 1, 70);
insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJÃO'), (3, 'ÓLEO'), (4, 'AÇÚCAR'), (5, 'CAFÉ');
insert into marcas (marcascod, marcasdes) values (1, 'TIO JOÃO'), (2, 'CAMIL'), (3, 'SOYA'), (4, 'UNIÃO'),
  (5, 'PILÃO');
insert into sseg (ssegcod, ssegdes) values (10, 'FARDO 6X5KG'), (11, 'FARDO 10X1KG'), (12, 'CAIXA 20X900ML'),
  (13, 'FARDO 10X1KG'), (14, 'PACOTE 500G');
insert into pro (procod, prodes, proref, prosegcod, promarcascod) values
  (10, 'ARROZ', 'ARZ5', 1, 1), (11, 'FEIJAO', 'FJC1', 2, 2), (12, 'OLEO', 'OLS9', 3, 3), (13, 'ACUCAR', 'ACU1', 4, 4),
  (14, 'CAFE', 'CAF5', 5, 5);
insert into est (estprocod, estempparcod, estsif) values (10, 1, 'N'), (11, 1, 'N'), (12, 1, 'S'), (13, 1, null),
  (14, 1, 'N');
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select procod, procod, 'FD', 'P', procod, 1, procod from pro where procod between 10 and 14;
insert into cesta (cesta_id, cesta_descricao, cesta_cst, cesta_aliq_icmse, cesta_cfope, cesta_aliq_icmsi, cesta_cfopi)
  values (5, 'CESTA BÁSICA FAMÍLIA', '040', 7, 5102, 12, 6102);
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvpedcli, pvdlanc, pvtccod, pvppcod) values
  (8001, 1, 100, 50, 'PC-778', '2026-03-08 10:00', 3, 1),
  (8002, 1, 300, 50, '', '2026-03-09 09:00', 1, 1),
  (8003, 1, 101, 60, 'OC 12', '2026-03-09 11:30', 2, 1);
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pvi_cesta_id) values
  (1, 8001, 1, 10, 10, 5), (1, 8001, 2, 11, 11, 5), (1, 8001, 3, 12, 12, 5), (1, 8001, 4, 13, 13, null),
  (1, 8001, 5, 14, 14, 0), (1, 8001, 6, 10, 10, 5);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdsai, nfpvcarcod, nftf,
                nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvp, nfvf, nfvs, nfvodesp, nfvipi, nfvc, nfpesol, nfpesob,
                nf_qtde_cestas, nfdevnum, nfdevserie, nfobs) values
  (11, 1, 100, 1001, '1', 510, 'FT', '2026-03-09', '2026-03-10', 12345, 'C', 1234.5, 148.14, 0, 0, 1405.9, 25.5, 0,
   3.2, 0, 1434.6, 100.25, 110.5, 2, 0, null, 'ENTREGAR NA DOCA 2.'),
  (12, 1, 300, 1002, '1', 550, 'FT', '2026-03-09', null, 0, 'F', 0, 0, 0, 0, 55, 0, 0, 0, 0, 55, 10, 10.2, null,
   777, '1', 'DEVOLUÇÃO DA NOTA 777 POR AVARIA NO TRANSPORTE.'),
  (13, 1, 101, 1003, '1', 214, 'FT', '2026-03-10', '2026-03-10', 345, 'F', 0, 0, 0, 0, 60, 0, 0, 0, 0, 60, 31, 32,
   null, 0, null, '');
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsparcod) values
  (1, 100, 1001, '1', 'FT', '2026-03-09 08:00', 9), (1, 300, 1002, '1', 'FT', '2026-03-09 08:05', 9),
  (1, 101, 1003, '1', 'FT', '2026-03-10 08:00', 9);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcfopcod,
                 nfigtcst, nfialiqicms, nfi_cesta_id, nfigtmens) values
  (11, 10, 10, 'FD', 2, 300, 150, 8001, 6102, '000', 12, 5, ''),
  (11, 11, 11, 'FD', 3, 240, 80, 8001, 6102, '000', 12, 5, ''),
  (11, 12, 12, 'CX', 4, 360, 90, 8001, 6405, '060', 0, 5, ''),
  (11, 13, 13, 'FD', 1, 45.9, 45.9, 8001, 6102, '000', 12, 0, ''),
  (11, 14, 14, 'PC', 5, 460, 92.5, 8001, 6405, '060', 0, 0,
   'ICMS COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA'),
  (12, 13, 13, 'FD', 10, 55, 5.5, 8002, 5202, '000', 18, 0, 'DEVOLUÇÃO PARCIAL DA COMPRA'),
  (12, 14, 14, 'PC', 0, 0, 0, 8002, 5202, '000', 18, 0, ''),
  (13, 10, 10, 'FD', 1, 40, 40, 8003, 5102, '000', 18, 0, ''),
  (13, 11, 11, 'FD', 2, 20, 10, 8003, 5102, '000', 18, 0, 'ITEM COM MENSAGEM FISCAL');
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values
  (30, 1, 'CRC', 1001, '1', 100), (31, 1, 'CRC', 1003, '1', 101);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select 30, 1, g, case when g <= 3 then 3 else 1 end, date '2026-03-10' + 15 * g, 204.94, 'A'
    from generate_series(1, 7) g;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select 31, 1, g, 2, date '2026-03-10' + 7 * g, 15, 'A' from generate_series(1, 4) g;
-- What only layouts 23 and 29 print: the company's phone, the sugar's IPI,
-- 1001's vehicle, customer 100's punctual-payment discount and the
-- employee who restocks it, customer 101 restocked by the delivery man.
update par set parfone = '4130302020' where parcod = 1;
update nfi set nfivipi = 4.59 where nfinfcod = 11 and nfiprocod = 13;
insert into vei (veicod, veiplaca, veiufplaca) values (7, 'ABC1D23', 'PR');
update nf set nfveicod = 7 where nfnum = 1001;
update cli set cli_perc_desc_pontual_bol = 2.5, clirespabas = 2, clirespabasfunparcod = 60 where cliparcod = 100;
update cli set clirespabas = 1 where cliparcod = 101;
-- Layout 27 ends its messages with the observation of the invoice's orders.
update pv set pvobs = 'ENTREGAR ANTES DAS 10H.' where pvcod = 8001;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)"))
    {
        FixaRelogio(QStringLiteral("2026-03-10 14:25:36-03"));
        kv::RegistraLayoutsNotaFiscal();
    }
    ~NotasTexto() { kv::LimpaRegistrosImpressao(); }

    // Layouts 32, 33 and 34 print bank-slip instalments only: 1001's seven
    // become bank slips for them. Layouts 35, 37, 31 and 40 take the
    // carrier from the invoice: 1001 has one, 1003 only a driver, 1002
    // neither; 1003's order has a payment plan that does not exist and
    // 1003 no vehicle; its rice costs 1.000,00.
    void usaLayout(int codigo)
    {
        tdb.exec(QStringLiteral("update eol set eollaycod = %1").arg(codigo));
        if (codigo == 32 || codigo == 33 || codigo == 34)
            tdb.exec(QStringLiteral("update cprpg set cprpgtccod = 4 where cprpgcprcod = 30"));
        if (codigo == 35 || codigo == 36 || codigo == 37 || codigo == 31 || codigo == 40 || codigo == 33)
            tdb.exec(QStringLiteral(R"(
insert into pp (ppcod, ppdes) values (1, '30/60 DIAS') on conflict do nothing;
update pv set pvppcod = 99 where pvcod = 8003;
update par set parcnpjcpf = '52998224725', parierg = '', parrua = 'RUA DO MOTORISTA', parbai = 'BOQUEIRÃO',
               parmuncod = 3550308 where parcod = 60;
update nf set nftranspcod = 70 where nfnum = 1001;
update nf set nftranspcod = 0, nfmotcod = 60 where nfnum = 1003;
update nfi set nfivt = 1000, nfi_val_vendido = 1000 where nfinfcod = 13 and nfiprocod = 10;
)"));
    }

    // Invoice 1004 to customer 101 on operation 510 with `itens` items
    // "ITEM 01", "ITEM 02"... of one unit each, without tax messages; its
    // products total `valor`.
    void insereNota1004(int itens, const QString &valor = QStringLiteral("100"))
    {
        tdb.exec(QStringLiteral(R"(
insert into pro (procod, prodes, proref) select 100 + g, 'ITEM ' || lpad(g::text, 2, '0'), 'I' || g
  from generate_series(1, %1) g;
insert into est (estprocod, estempparcod) select 100 + g, 1 from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select 100 + g, 100 + g, 'UN', 'P', 100 + g, 1, 100 + g from generate_series(1, %1) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfpvcarcod, nfvc, nfvp, nfobs)
  values (14, 1, 101, 1004, '1', 510, 'FT', '2026-03-10', 0, %2, %2, '');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcfopcod)
  select 14, 100 + g, 100 + g, 'UN', 1, 1, 1, 8003, 5102 from generate_series(1, %1) g;
)")
                     .arg(itens)
                     .arg(valor));
    }

    // Invoice 1005 to customer 101 on operation 510 with the largest figures
    // a form must take whole: 150.000 bags of rice at 1,00, one lot of beans
    // at 1.000.000,00 with an IPI of 1.234,56, 7,25 kg of oil at 40,00
    // (290,00); loading 987654, order 1234567; totals of millions.
    void insereNotaGrande()
    {
        tdb.exec(QStringLiteral(R"(
insert into car (carcod, carempparcod, carparcod) values (987654, 1, 70);
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvpedcli, pvdlanc, pvtccod, pvppcod) values
  (1234567, 1, 101, 50, 'PC-99999', '2026-03-09 11:30', 2, 1);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdsai, nfpvcarcod, nftf,
                nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvp, nfvf, nfvs, nfvodesp, nfvipi, nfvc, nfpesol, nfpesob,
                nfobs) values
  (15, 1, 101, 1005, '1', 510, 'FT', '2026-03-10', '2026-03-10', 987654, 'C', 1150290, 207052.2, 0, 0, 1150290,
   12345.67, 0, 0, 1234.56, 1163870.23, 7500123.45, 7654321.98, '');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcfopcod,
                 nfigtcst, nfialiqicms, nfivipi, nfigtmens) values
  (15, 10, 10, 'FD', 150000, 150000, 1, 1234567, 5102, '000', 18, 0, ''),
  (15, 11, 11, 'FD', 1, 1000000, 1000000, 1234567, 5102, '000', 18, 1234.56, ''),
  (15, 12, 12, 'CX', 7.25, 290, 40, 1234567, 5102, '000', 18, 0, '');
)"));
    }

    // The dispatcher, as the print screens call it.
    void imprime(const QString &destino, const QString &nota = {}, const QString &condicao = {},
                 bool informa = false, const QString &filtroImpressas = {})
    {
        kv::DespachaNotaFiscal("1", condicao, "", "", "", u'S', destino, nota, filtroImpressas, "", informa, false);
    }
};

inline QByteArray ConfiguracaoNF(int layout)
{
    QByteArray c;
    for (const QByteArray &s : kv::QuadroNotaFiscalDe(layout)->configuracao)
        c += s;
    return c;
}

// The paper advance that opens every page of a layout on a port.
inline QByteArray AvancoNF(int layout)
{
    switch (layout) {
    case 20: case 21: case 27: return QByteArray("\x1bJ\x01", 3);
    case 30: return QByteArray("\x1bJ\x0c");
    case 33: return QByteArray("\x1bJ\x4d");
    case 34: case 35: case 36: return QByteArray("\x1bJ\x05");
    default: return {};
    }
}

// The pages a port received.
inline QList<QList<QByteArray>> PaginasNF(const QByteArray &saida, int layout)
{
    return PaginasTexto(saida, ConfiguracaoNF(layout), AvancoNF(layout));
}

} // namespace kv::test
