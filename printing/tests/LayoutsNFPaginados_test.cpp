// The continued invoice forms 13, 15 (also 43) and 16 on the shared print
// job: their pages against golden files and against the columns the forms
// are cut for, the page labels, the "VV" values and discount, the
// observation rules, the control bytes and the print recorded for a port
// only.
#include "printing/LayoutsNFPaginados.h"

#include "core/SaidaImpressao.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/tests/ApoioImpressao.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

const QByteArray ESCJ18("\x1bJ\x12");

// Invoices of the continued forms, capacities 6 (13, 15, 43) and 4 (16):
// 1001 sells to a taxpayer customer on loading 1600 (carrier and driver 60,
// vehicle ABC1D23): two ungrouped items, one of them with three lots,
// groupings 7, 7 and 3, four instalments; 1002 is of operation type "VV",
// without loading, an item sold at 5.00 and invoiced net; 1003 returns
// goods to a supplier (type "DF") with ten instalments; 1004 comes in.
struct NotasPaginadas : kv::test::BaseNotasImpressao {
    NotasPaginadas()
        : BaseNotasImpressao(QStringLiteral(R"(
update par set parcnpjcpf = '11222333000181', parierg = '1234567890123' where parcod = 1;
update conf set confmensnf = 'Obrigado pela preferência.' where confempparcod = 1;
update uf set ufie = '9087654321' where ufsigla = 'PR';
update cli set clicontricms = 'S' where cliparcod = 100;
update cli set clicontricms = 'N' where cliparcod = 101;
update par set parcel = '41999990000' where parcod = 50;
update par set parcnpjcpf = '44555666000199', parierg = '7654321', parrua = 'RUA DOS CAMINHOES', parbai = 'CIC',
  parmuncod = 4106902 where parcod = 60;
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parbai, parcep, parfone, parmuncod) values
  (300, 'ARMAZEM GAMA', 'GAMA', '98765432000110', '1234567', 'RUA XV DE NOVEMBRO', 'SAO FRANCISCO', '80020-310',
   '4132221111', 4106902);
insert into forn (forparcod) values (300);
insert into mot (motparcod) values (60);
insert into vei (veicod, veiplaca, veiufplaca) values (1, 'ABC1D23', 'PR');
insert into car (carcod, carempparcod, carparcod, cartf) values (1600, 1, 60, 'C');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (710, 'VENDA COM DESCONTO', 'S', 'VV', 'NFE', 1, 'C'),
  (720, 'DEVOLUCAO DE COMPRA', 'S', 'DF', 'NFE', 1, 'C'),
  (730, 'ACERTO DE ESTOQUE', 'S', 'AC', 'NFE', 1, 'C');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 13), (1, 710, 13), (1, 720, 13), (1, 730, 13),
  (1, 610, 13);
insert into el (elempparcod, ellaycod, elqinf) values (1, 13, 6), (1, 15, 6), (1, 43, 6), (1, 16, 4);
insert into gt (gtcod, gtlegenda) values (1, 'T18'), (2, 'ST');
insert into pp (ppcod, ppdes) values (3, '30/60/90 DIAS');
insert into agrupamento (agr_id, agr_ref, agr_prodes, agr_embalagem, agr_un) values
  (7, 'FJ-SORT', 'FEIJAO SORTIDO', 'FARDO 10X1KG', 'FD'), (3, 'AZ-MIX', 'AZEITES', 'CAIXA 12X500ML', 'CX');
insert into pro (procod, prodes, proref) values
  (10, 'ARROZ TIPO 1 5KG', 'ARZ5'), (11, 'FEIJAO CARIOCA 1KG', 'FJC1'), (12, 'FEIJAO PRETO 1KG', 'FJP1'),
  (13, 'OLEO DE SOJA 900ML', 'OLS9'), (14, 'ACUCAR CRISTAL 5KG', 'ACU5'), (16, 'AZEITE EXTRA VIRGEM 500ML', 'AZE5');
insert into est (estprocod, estempparcod, est_agrupamento) values
  (10, 1, 0), (11, 1, 7), (12, 1, 7), (13, 1, 0), (14, 1, 0), (16, 1, 3);
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select procod, procod, 'FARDO', 'P', procod, 1, procod from pro where procod between 10 and 16;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvcodrem, pvpedcli, pvppcod, pvobs) values
  (8001, 1, 100, 50, 'REM-77', 'PC-2026-0042', 3, 'Descarregar na doca 2.'),
  (8002, 1, 100, 50, 'REM-78', 'PC-88', 3, ''), (8003, 1, 300, 50, '', '', 3, '');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdsai, nfpvcarcod,
                nftranspcod, nfmotcod, nfveicod, nftf, nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvp, nfvf, nfvs,
                nfvodesp, nfvipi, nfvc, nfpesob, nfpesol, nfvodesc, nfdevnum, nfdevserie, nfobs) values
  (11, 1, 100, 1001, '1', 510, 'FT', '2026-03-09', '2026-03-10', 1600, 60, 60, 1, 'C', 79.9, 14.38, 36, 6.48,
   139.9, 12.5, 0, 0, 0, 158.88, 152.35, 12345.67, 0, 0, null, 'Entregar pela manhã.'),
  (12, 1, 100, 1002, '1', 710, 'FT', '2026-03-09', '2026-03-09', 0, 0, 0, 0, 'F', 0, 0, 0, 0, 45, 0, 0, 0, 0, 45,
   10, 9.5, 0, 0, null, 'Nao imprime fora de DF.'),
  (13, 1, 300, 1003, '1', 720, 'FT', '2026-03-10', '2026-03-10', 0, 0, 0, 0, 'C', 0, 0, 0, 0, 39.8, 0, 0, 0, 0,
   39.8, 10, 10, 0, 555, '2', 'Devolucao por avaria.'),
  (14, 1, 101, 1004, '1', 610, 'FT', '2026-03-10', '2026-03-10', 0, 0, 0, 0, 'C', 0, 0, 0, 0, 19.9, 0, 0, 0, 0,
   19.9, 5, 5, 0, 0, null, '');
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsparcod)
  select nfempparcod, nfparcod, nfnum, nfserie, 'FT', '2026-03-09 08:00', 9 from nf;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcod,
                 nfigtcfopcod, nfigtcst, nfialiqicms, nfigtmens) values
  (11, 10, 10, 'FD', 3, 60, 20, 8001, 1, 5102, '000', 18, ''),
  (11, 14, 14, 'FD', 1, 19.9, 19.9, 8001, 1, 5102, '000', 18, ''),
  (11, 11, 11, 'FD', 2, 10, 5, 8001, 1, 5102, '000', 18, ''),
  (11, 12, 12, 'FD', 2, 14, 7, 8001, 1, 5102, '000', 18, ''),
  (11, 16, 16, 'CX', 4, 36, 9, 8001, 2, 5102, '060', 12, 'ICMS retido por substituicao.'),
  (12, 13, 13, 'CX', 10, 45, 5, 8002, 2, 5405, '060', 0, 'ICMS retido por substituicao.'),
  (13, 14, 14, 'FD', 2, 39.8, 19.9, 8003, 1, 5202, '000', 18, 'Nao incidencia.'),
  (14, 14, 14, 'FD', 1, 19.9, 19.9, 8003, 1, 1102, '000', 18, '');
insert into lote (lotecod, loteprocod, lotedes) values (1, 10, 'LOTE A'), (2, 10, 'LOTE B'), (3, 10, 'LOTE C');
insert into nfilote (nfiltnfnum, nfiltnfserie, nfiltnfparcod, nfiltnfempparcod, nfilotenfcod, nfiltprocod,
                     nfiltuvessegcod, nfiltid, nfiltclassificacao) values
  (1001, '1', 100, 1, 11, 10, 10, 1, 'LOTE A - TIPO 1'), (1001, '1', 100, 1, 11, 10, 10, 2, 'LOTE B - TIPO 1'),
  (1001, '1', 100, 1, 11, 10, 10, 3, 'LOTE C - TIPO 2');
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values
  (30, 1, 'CRC', 1001, '1', 100), (31, 1, 'CRC', 1003, '1', 300);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select 30, 1, g, case when g = 4 then 2 else 1 end, date '2026-04-08' + 30 * (g - 1), 39.72, 'A'
    from generate_series(1, 4) g
  union all
  select 31, 1, g, case when g = 10 then 2 else 1 end, date '2026-03-17' + 7 * (g - 1), 3.98, 'A'
    from generate_series(1, 10) g;
)"))
    {
        FixaRelogio(QStringLiteral("2026-03-10 14:25:36-03"));
        kv::RegistraLayoutsNotaFiscal();
    }
    ~NotasPaginadas() { kv::LimpaRegistrosImpressao(); }

    void usaLayout(int codigo) { tdb.exec(QStringLiteral("update eol set eollaycod = %1").arg(codigo)); }

    // Invoice 3001 of operation type "AC" to a customer that pays no ICMS:
    // `itens` ungrouped items, `lotes` lots on its first item, the
    // observation "OBS", no company message, nfvodesc 1 with `desconto`;
    // every layout's capacity set to `capacidade`.
    void notaGerada(int itens, int lotes, bool desconto, int capacidade)
    {
        tdb.exec(QStringLiteral(R"(
update conf set confmensnf = '' where confempparcod = 1;
insert into pro (procod, prodes, proref) select 400 + g, 'ITEM ' || lpad(g::text, 3, '0'), 'I' || g
  from generate_series(1, %1) g;
insert into est (estprocod, estempparcod, est_agrupamento) select 400 + g, 1, 0 from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select 400 + g, 400 + g, 'UN', 'P', 400 + g, 1, 400 + g from generate_series(1, %1) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfvodesc, nfobs)
  values (31, 1, 101, 3001, '1', 730, 'FT', '2026-03-10', %2, 'OBS');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfippcod, nfigtcfopcod)
  select 31, 400 + g, 400 + g, 'UN', 1, 1, 8002, 5102 from generate_series(1, %1) g;
insert into lote (lotecod, loteprocod, lotedes) select g, 401, 'L' || g from generate_series(1, %3) g
  on conflict do nothing;
insert into nfilote (nfiltnfnum, nfiltnfserie, nfiltnfparcod, nfiltnfempparcod, nfilotenfcod, nfiltprocod,
                     nfiltuvessegcod, nfiltid, nfiltclassificacao)
  select 3001, '1', 101, 1, 31, 401, 401, g, 'L' || g from generate_series(1, %3) g;
update el set elqinf = %4;
)")
                    .arg(itens)
                    .arg(desconto ? 1 : 0)
                    .arg(lotes)
                    .arg(capacidade));
    }

    void imprime(const QString &destino, const QString &condicao = {}, QChar natureza = u'S', bool informa = false)
    {
        kv::DespachaNotaFiscal("1", condicao, "", "", "", natureza, destino, QString(), "", "", informa, false);
    }
};

// The pages of a print to a port: the set-up codes from the front, the
// paper advance of every page head (layouts 13 and 16) taken off.
QList<QList<QByteArray>> paginas(const QByteArray &saida, int layout)
{
    QByteArray configuracao;
    for (const QByteArray &c : kv::QuadroNotaFiscalDe(layout)->configuracao)
        configuracao += c;
    return kv::test::PaginasTexto(saida, configuracao, layout == 15 ? QByteArray() : ESCJ18);
}

TEST(LayoutsNFPaginados, EachLayoutToAPortAndToTheFileEqualsItsGolden)
{
    const struct Caso {
        int layout;
        const char *golden;
    } casos[] = {{13, "nf_layout13"}, {15, "nf_layout15"}, {16, "nf_layout16"}, {43, "nf_layout15"}};
    for (const Caso &c : casos) {
        for (const bool arquivo : {false, true}) {
            const QString golden = QString::fromLatin1(c.golden) + (arquivo ? u".txt"_qs : u".prn"_qs);
            SCOPED_TRACE(std::to_string(c.layout) + " " + golden.toStdString());
            NotasPaginadas n;
            n.usaLayout(c.layout);
            n.imprime(arquivo ? kv::DestinoArquivo : n.porta());
            QByteArray saida;
            if (arquivo) {
                const QString caminho = n.NaMesa(QStringLiteral("Nota.txt"));
                saida = kv::test::LeArquivo(caminho);
                ASSERT_EQ(n.abertos.size(), 1);
                EXPECT_EQ(n.abertos[0].toLocalFile(), caminho);
            } else {
                saida = n.recebido();
            }
            EXPECT_TRUE(saida.contains("Obrigado pela prefer\xeancia.")) << "Windows-1252";
            kv::test::ComparaGolden(saida, golden);
            // A port records the print; the file changes nothing.
            for (const int nota : {1001, 1002, 1003}) {
                EXPECT_EQ(n.statusDe(nota), arquivo ? "FT" : "IM") << nota;
                EXPECT_EQ(n.historico(nota), arquivo ? "FT aberto 9" : "FT fechado 9 | IM aberto 9") << nota;
            }
        }
    }
}

// What each output holds besides text: layout 13 a paper advance at every
// page head, into the file too; layout 16 on a port only; layout 15 none.
// No set-up codes in a file, and form feeds only on a port.
TEST(LayoutsNFPaginados, ControlBytesOfPortAndFile)
{
    const struct Caso {
        int layout;
        int paginas;        // of the three invoices
        bool avancoArquivo;
        bool avancoPorta;
    } casos[] = {{13, 5, true, true}, {15, 4, false, false}, {16, 4, false, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        NotasPaginadas n;
        n.usaLayout(c.layout);
        n.imprime(n.porta());
        n.imprime(kv::DestinoArquivo);
        const QByteArray porta = n.recebido();
        const QByteArray arquivo = kv::test::LeArquivo(n.NaMesa(QStringLiteral("Nota.txt")));
        EXPECT_EQ(porta.count(ESCJ18), c.avancoPorta ? c.paginas : 0);
        EXPECT_EQ(arquivo.count(ESCJ18), c.avancoArquivo ? c.paginas : 0);
        EXPECT_EQ(porta.count('\x0c'), c.paginas);
        EXPECT_EQ(arquivo.count('\x0c'), 0);
        EXPECT_EQ(arquivo.count('\x1b'), arquivo.count(ESCJ18)) << "no set-up codes in the file";
        EXPECT_EQ(paginas(porta, c.layout).size(), c.paginas);
    }
}

// Where the page maps put the fields. Pages are counted through the whole
// job: invoice 1001 takes pages 1 to 3 of layout 13, 1 and 2 of 15 and 16.
TEST(LayoutsNFPaginados, FieldsStandWhereThePageMapsPutThem)
{
    const struct Posicao {
        int layout;
        int pagina;
        int linha;
        int coluna;
        const char *texto;
    } posicoes[] = {
        // Layout 13: number and page at the top, the X of an outgoing
        // invoice, the company, "Diversos" for five item rows of one CFOP,
        // the company's registration cut to 10.
        {13, 1, 2, 128, "001001 - 01/03"}, {13, 1, 3, 100, "X "}, {13, 1, 6, 98, "11.222.333/0001-81"},
        {13, 1, 8, 9, "VENDA DE MERCADORIA"}, {13, 1, 8, 54, "  Diversos  "}, {13, 1, 8, 66, "9087654321"},
        {13, 1, 8, 99, "1234567890"},
        {13, 1, 11, 9, "MERCADO ALFA LTDA - 100"}, {13, 1, 11, 98, "12.345.678/0001-95"}, {13, 1, 11, 125, "09/03/2026"},
        {13, 1, 13, 9, "RUA DAS FLORES"}, {13, 1, 13, 82, "CENTRO"}, {13, 1, 13, 109, "80010-000"},
        {13, 1, 13, 125, "10/03/2026"}, {13, 1, 15, 9, "CURITIBA"}, {13, 1, 15, 77, "4133330000"},
        {13, 1, 15, 93, "PR"}, {13, 1, 15, 125, "  14:25:36"},
        // One instalment a line, the first three on every page.
        {13, 1, 18, 9, "1001-1          "}, {13, 1, 18, 25, "     39,72       "}, {13, 1, 18, 42, "     08/04/2026"},
        {13, 2, 20, 9, "1001-3"},
        // Items from line 23: four fit a page of capacity 6; the fifth with
        // its three lots opens page 2.
        {13, 1, 23, 9, "11          FEIJAO CARIOCA 1KG"}, {13, 1, 23, 67, "5102 "}, {13, 1, 23, 72, "  000   "},
        {13, 1, 23, 80, "   FD   "}, {13, 1, 23, 88, "    002"}, {13, 1, 23, 95, "            5,00"},
        {13, 1, 23, 111, "             10,00"}, {13, 1, 23, 129, "       18"},
        {13, 1, 56, 3, "*********"}, {13, 1, 56, 121, "* Continua ******"},
        {13, 1, 57, 9, "*****"}, {13, 1, 71, 9, " FOLHA 01/03"}, {13, 1, 76, 9, "*****"},
        {13, 1, 83, 120, "001001 - 01/03"},
        {13, 2, 23, 9, "10          ARROZ TIPO 1 5KG"}, {13, 2, 24, 9, "Classificacao: LOTE A - TIPO 1"},
        {13, 2, 26, 9, "Classificacao: LOTE C - TIPO 2"},
        // The observation lines open page 3: a blank line, the invoice's,
        // the company's message.
        {13, 3, 24, 3, "Entregar pela manh\xc3\xa3."}, {13, 3, 25, 3, "Obrigado pela preferência."},
        // The final footer of the last page.
        {13, 3, 57, 9, "                 79,90"}, {13, 3, 57, 31, "                      14,38"},
        {13, 3, 59, 110, "                    158,88"}, {13, 3, 63, 9, "PEDRO MOTORISTA"}, {13, 3, 63, 83, "1 "},
        {13, 3, 63, 116, "44.555.666/0001-"}, {13, 3, 65, 9, "RUA DOS CAMINHOES, CIC"}, {13, 3, 65, 119, "7654321"},
        {13, 3, 67, 9, "12,00            Diversas"}, {13, 3, 67, 116, "152,35"}, {13, 3, 67, 133, "12.345,"},
        {13, 3, 70, 9, " FOLHA 03/03"}, {13, 3, 71, 9, "Carregamento: 00001600 - Pedido Interno: 00008001"},
        {13, 3, 72, 9, "Pagto: 30/60/90 DIAS"}, {13, 3, 73, 9, "Pedido Cliente: REM-77"},
        {13, 3, 74, 9, "Cliente: ALFA"}, {13, 3, 75, 9, "Vend.: JOAO VENDEDOR - Cel.: 41999990000"},
        {13, 3, 76, 9, "Tipo de Cobr.: DIN"}, {13, 3, 77, 9, "-- DEUS \xc3\x89 PODER --"},
        {13, 3, 83, 120, "001001 - 03/03"},
        // 1002 has no loading: the block starts with the payment terms;
        // no instalments: three lines of blanks.
        {13, 4, 18, 1, "                                                    "},
        {13, 4, 71, 9, "Pagto: 30/60/90 DIAS"},
        // Layout 15: one distinct CFOP; ungrouped items, then groupings 3
        // and 7 with their sums in the item columns.
        {15, 1, 3, 123, "001001-1"}, {15, 1, 4, 83, "X "}, {15, 1, 9, 3, "VENDA DE MERCADORIA"},
        {15, 1, 9, 40, "  5102   "}, {15, 1, 12, 80, "        12.345.678/0001-95        "},
        {15, 1, 16, 109, "            14:25:36"},
        {15, 1, 18, 3, "            1001-1      39,72   08/04/2026"}, {15, 1, 18, 45, "            1001-2"},
        {15, 1, 19, 3, "            1001-4"}, {15, 1, 25, 70, "CFOP"},
        {15, 1, 26, 3, "ACU5     ACUCAR CRISTAL 5KG T18"}, {15, 1, 27, 3, "ARZ5     ARROZ TIPO 1 5KG T18"},
        {15, 1, 28, 3, "AZ-MIX   AZEITES CAIXA 12X500ML ST"}, {15, 1, 28, 69, " 5102 "}, {15, 1, 28, 75, "060 "},
        {15, 1, 28, 85, "   004"}, {15, 1, 28, 91, "            9,00"}, {15, 1, 28, 107, "                  36,00"},
        {15, 1, 28, 130, "   12"}, {15, 1, 29, 3, "FJ-SORT  FEIJAO SORTIDO FARDO 10X1KG T18"},
        {15, 1, 29, 85, "   004"}, {15, 1, 29, 91, "            6,00"}, {15, 1, 29, 107, "                  24,00"},
        // The paragraph does not fit the page: continuation at 62.
        {15, 1, 62, 3, "**********"}, {15, 1, 62, 108, " Continua ******"}, {15, 1, 79, 3, " FOLHA 01/02"},
        {15, 1, 84, 3, "**********************************************************"},
        {15, 1, 92, 126, "001001-1"},
        {15, 2, 26, 3, "ICMS retido por substituicao. Obrigado pela preferência."},
        {15, 2, 65, 3, "              79,90"}, {15, 2, 72, 3, "PEDRO MOTORISTA"}, {15, 2, 72, 79, "1         "},
        {15, 2, 72, 89, "ABC1D23       PR   "}, {15, 2, 74, 3, "RUA DOS CAMINHOES, CIC"}, {15, 2, 79, 3, "FOLHA 02/02"},
        {15, 2, 80, 3, "Carregamento: 00001600"}, {15, 2, 80, 44, "PC-2026-00"}, {15, 2, 81, 3, "Pedido Interno: 00008001"},
        {15, 2, 82, 3, "Cliente: ALFA"}, {15, 2, 83, 3, "Tipo de Cobr.: DIN"}, {15, 2, 83, 44, "REM-77"},
        {15, 2, 85, 44, "JOAO VENDEDOR"}, {15, 2, 86, 44, "41999990000"},
        // "VV": the sold value in the item line; the discount heads the
        // observation lines.
        {15, 3, 26, 3, "OLS9     OLEO DE SOJA 900ML ST"}, {15, 3, 26, 91, "            5,00"},
        {15, 3, 26, 107, "                  50,00"}, {15, 3, 27, 1, "  "},
        {15, 3, 28, 3, "          "}, {15, 3, 28, 81, " Desconto Incondicional : "},
        {15, 3, 28, 107, "                   5,00"}, {15, 3, 80, 3, "                                         PC-88"},
        // "DF" to a supplier: the invoice's observation and its tax
        // message; nine of ten instalments; the returned invoice.
        {15, 4, 20, 3, "            1003-7"}, {15, 4, 20, 87, "            1003-9"},
        {15, 4, 27, 3, "Devolucao por avaria. Nao incidencia. Obrigado pela preferência."},
        {15, 4, 83, 3, "Tipo de Cobr.: DIN"}, {15, 4, 86, 3, "Dev. ref. NF: 000555-2"},
        // Layout 16: two pages of three item lines for 1001.
        {16, 1, 5, 89, "X "}, {16, 1, 11, 3, "VENDA DE MERCADORIA"}, {16, 1, 11, 50, "  5102   "},
        {16, 1, 14, 80, "  12.345.678/0001-95   "}, {16, 1, 14, 106, "             09/03/2026"},
        {16, 1, 16, 3, "RUA DAS FLORES CENTRO 80010-000"}, {16, 1, 18, 111, "        14:25:36         "},
        {16, 1, 21, 3, "         1001-1        39,72     08/04/2026"}, {16, 1, 22, 3, "         1001-4"},
        {16, 1, 26, 74, "CFOP"}, {16, 1, 28, 3, "ACU5     ACUCAR CRISTAL 5KG T18"},
        {16, 1, 29, 97, "           20,00       60,00"}, {16, 1, 30, 3, "AZ-MIX      AZEITES CAIXA 12X500ML ST"},
        {16, 1, 30, 80, "   004"}, {16, 1, 30, 102, "               36,00"}, {16, 1, 30, 122, "   12"},
        {16, 1, 64, 3, "*****"}, {16, 1, 64, 108, " Continua ******"}, {16, 1, 70, 3, "*****"},
        {16, 1, 83, 3, " FOLHA 01/02"}, {16, 1, 88, 3, "***************************************************"},
        {16, 2, 28, 3, "FJ-SORT     FEIJAO SORTIDO FARDO 10X1KG T18"},
        {16, 2, 29, 3, "ICMS retido por substituicao. Obrigado pela preferência. Descarregar na doca 2."},
        {16, 2, 70, 95, "                        139,90"}, {16, 2, 75, 3, "PEDRO MOTORISTA"},
        {16, 2, 75, 105, "      44.555.666/0001-99      "}, {16, 2, 78, 3, "RUA DOS CAMINHOES, CIC"},
        {16, 2, 80, 3, "  12,00    "}, {16, 2, 83, 3, "FOLHA 02/02"}, {16, 2, 83, 44, "Ped Cliente: PC-2026-0"},
        {16, 2, 84, 3, "Carregamento: 00001600"}, {16, 2, 84, 44, "Controle: 001001-1"},
        {16, 2, 85, 3, "Pedido Interno: 00008001"}, {16, 2, 85, 44, "Ped Remoto: REM-77"},
        {16, 2, 86, 44, "JOAO VENDEDOR"}, {16, 2, 87, 3, "Tipo de Cobr.: DIN"}, {16, 2, 87, 44, "41999990000"},
        {16, 3, 28, 97, "            5,00       50,00"},
        {16, 3, 30, 81, " Desconto Incondicional : "}, {16, 3, 30, 107, "                   5,00"},
        {16, 3, 84, 3, "                                         Num NF: 001002-1"},
    };
    std::map<int, QList<QList<QByteArray>>> impressos;
    for (const int layout : {13, 15, 16}) {
        NotasPaginadas n;
        n.usaLayout(layout);
        n.imprime(n.porta());
        impressos[layout] = paginas(n.recebido(), layout);
    }
    for (const Posicao &p : posicoes) {
        const QByteArray texto = kv::test::Cp1252(p.texto);
        EXPECT_EQ(kv::test::TextoEm(impressos[p.layout].value(p.pagina - 1), p.linha, p.coluna, texto.size()), texto)
            << "layout " << p.layout << ", page " << p.pagina << ", line " << p.linha << ", column " << p.coluna;
    }
}

// An incoming invoice (nature "E", the rural-producer screen's print)
// puts its X at the right of the field.
// The largest figures print whole on every paged form: the quantity in its
// mask, the fraction with its decimals, the unit value that gives the total.
TEST(LayoutsNFPaginados, TheLargestFiguresPrintWhole)
{
    NotasPaginadas n;
    n.tdb.exec(QString::fromLatin1(kv::test::kNotaFigurasGrandes));
    kv::test::ConfereFigurasGrandes({{13, "150000", "007,25", true, true},
                                     {15, "150000", "007,25", true, true},
                                     {16, "150000", "007,25", true, true}},
                                    [&n](int layout) {
                                        n.usaLayout(layout);
                                        n.imprime(n.porta(), QStringLiteral("nfnum = 5001"));
                                        return n.recebido();
                                    });
}

TEST(LayoutsNFPaginados, AnIncomingInvoiceMarksTheRightColumn)
{
    const struct Caso {
        int layout;
        int linha;
        int coluna;
    } casos[] = {{13, 3, 114}, {15, 4, 97}, {16, 5, 103}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        NotasPaginadas n;
        n.usaLayout(c.layout);
        n.imprime(n.porta(), {}, u'E');
        const auto p = paginas(n.recebido(), c.layout);
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].value(c.linha - 1).trimmed(), "X");
        EXPECT_EQ(p[0].value(c.linha - 1).size(), c.coluna);
    }
}

// The page labels count the pages printed. Invoice 3001 of `itens` ungrouped items, `lotes` lots on its
// first item, an observation of its own (layout 13 only: 2 lines with the
// company message left out, as operation type "AC"), and optionally a
// value in nfvodesc.
TEST(LayoutsNFPaginados, EveryPageCountsThePagesThePrintTakes)
{
    const struct Caso {
        int layout;
        int capacidade;
        int itens;
        int lotes;
        bool desconto;
        const char *rotulos;  // the label of every page, in order
    } casos[] = {
        // 13: 99 items and 2 observation lines on a capacity of 35 take a
        // fourth page for the observations (the line total's estimate said
        // 3, and the last page read "04/03").
        {13, 35, 99, 0, false, "01/04 02/04 03/04 04/04"},
        // A line total equal to the capacity never breaks, lots included.
        {13, 6, 1, 3, false, "01/01"},
        {13, 6, 2, 3, false, "01/02 02/02"},
        // Capacities that leave no item line: one page.
        {13, 0, 5, 0, false, "01/01"}, {13, 1, 5, 0, false, "01/01"}, {13, 2, 5, 1, false, "01/01"},
        // 15: 28 lines a page of 30; 56 items and 1 observation line with
        // nfvodesc make 58, so 3 pages.
        {15, 30, 56, 0, true, "01/03 02/03 03/03"},
        {15, 30, 29, 0, false, "01/01"},
        // nfvodesc raises the total to the capacity: no break at all; without
        // it two pages ("02/01" by the estimate).
        {15, 5, 3, 0, false, "01/02 02/02"}, {15, 5, 3, 0, true, "01/01"},
        {15, 0, 4, 0, false, "01/01"}, {15, 1, 4, 0, false, "01/01"}, {15, 2, 4, 0, false, "01/01"},
        // 16: 29 lines a page of 30; the observation follows the items on
        // the second page (the estimate said 3).
        {16, 30, 57, 0, false, "01/02 02/02"},
        {16, 0, 4, 0, false, "01/01"}, {16, 1, 4, 0, false, "01/01"},
        // One line a page: four pages (the estimate said 5).
        {16, 2, 3, 0, false, "01/04 02/04 03/04 04/04"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " capacity " + std::to_string(c.capacidade) + " items "
                     + std::to_string(c.itens) + " lots " + std::to_string(c.lotes) + (c.desconto ? " nfvodesc" : ""));
        NotasPaginadas n;
        n.notaGerada(c.itens, c.lotes, c.desconto, c.capacidade);
        n.usaLayout(c.layout);
        n.imprime(n.porta(), QStringLiteral("nfnum = 3001"));
        const auto p = paginas(n.recebido(), c.layout);
        QStringList rotulos;
        int itensImpressos = 0;
        for (const QList<QByteArray> &pagina : p) {
            const QByteArray texto = pagina.join('\n');
            const auto m = QRegularExpression(QStringLiteral("FOLHA (\\d\\d/\\d\\d)")).match(QString::fromLatin1(texto));
            rotulos << (m.hasMatch() ? m.captured(1) : QStringLiteral("?"));
            itensImpressos += static_cast<int>(texto.count("ITEM "));
            if (c.layout == 13) {
                // The same label at the top and at the bottom.
                EXPECT_EQ(kv::test::TextoEm(pagina, 2, 137, 5), rotulos.last().toLatin1());
                EXPECT_EQ(kv::test::TextoEm(pagina, 83, 129, 5), rotulos.last().toLatin1());
            }
        }
        EXPECT_EQ(rotulos.join(u' '), QString::fromLatin1(c.rotulos));
        EXPECT_EQ(itensImpressos, c.itens) << "every item printed once";
        EXPECT_EQ(n.statusDe(3001), "IM");
    }
}

// The body of a page (items, their lots, observation lines) stays between
// the page's first item line and its continuation line: the invoice 3001
// of a sale to customer 101 (the company's message in `mensagens` words of
// one line each) with `lotes` lots on ITEM 032, the items ending on or
// next to the page's last item lines; every page numbered against the
// pages printed. The lots and the observation lines ran past the
// continuation line and over the footer.
TEST(LayoutsNFPaginados, NoBodyLineReachesTheFooter)
{
    const struct Caso {
        int layout;
        int capacidade;  // the page's most: continuation line − first item line + its free lines
        int itens;
        int lotes;
        int mensagens;
        int corpo;       // the first item line
        int continua;    // the continuation line
    } casos[] = {
        // ITEM 032 with three lots, its line the page's last but one: the
        // item and its lots go on to the next page.
        {13, 35, 33, 3, 1, 23, 56},
        {13, 35, 40, 3, 1, 23, 56},
        // The items end within a line of the page's last item line and the
        // messages follow: they go on to the next page with its count,
        // not over the continuation line and the totals.
        {13, 35, 32, 0, 5, 23, 56},
        {15, 38, 35, 0, 4, 26, 62},
        {16, 37, 35, 0, 4, 28, 64},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " items " + std::to_string(c.itens) + " lots "
                     + std::to_string(c.lotes) + " messages " + std::to_string(c.mensagens));
        NotasPaginadas n;
        n.notaGerada(c.itens, 0, false, c.capacidade);
        n.tdb.exec(QStringLiteral(R"(
update nf set nfopnfcod = 510 where nfnum = 3001;
update conf set confmensnf = (select string_agg('MSG' || lpad(g::text, 2, '0') || repeat('x', 95), ' ')
                                from generate_series(1, %1) g) where confempparcod = 1;
insert into lote (lotecod, loteprocod, lotedes) select 100 + g, 432, 'M' || g from generate_series(1, %2) g;
insert into nfilote (nfiltnfnum, nfiltnfserie, nfiltnfparcod, nfiltnfempparcod, nfilotenfcod, nfiltprocod,
                     nfiltuvessegcod, nfiltid, nfiltclassificacao)
  select 3001, '1', 101, 1, 31, 432, 432, g, 'LOTE' || g from generate_series(1, %2) g;
)")
                       .arg(c.mensagens)
                       .arg(c.lotes));
        n.usaLayout(c.layout);
        n.imprime(n.porta(), QStringLiteral("nfnum = 3001"));
        const auto p = paginas(n.recebido(), c.layout);
        EXPECT_GE(p.size(), 2);
        int itens = 0;
        int lotes = 0;
        int mensagens = 0;
        for (qsizetype f = 0; f < p.size(); ++f) {
            SCOPED_TRACE("page " + std::to_string(f + 1));
            const QByteArray folha = QStringLiteral("FOLHA %1/%2")
                                         .arg(f + 1, 2, 10, QLatin1Char('0'))
                                         .arg(p.size(), 2, 10, QLatin1Char('0'))
                                         .toLatin1();
            EXPECT_TRUE(p[f].join('\n').contains(folha));
            for (qsizetype i = 0; i < p[f].size(); ++i) {
                const QByteArray &linha = p[f][i];
                const bool corpo = linha.contains("ITEM ") || linha.contains("Classificacao") || linha.contains("MSG");
                if (corpo)
                    EXPECT_TRUE(i + 1 >= c.corpo && i + 1 < c.continua) << "line " << i + 1 << ": " << linha.toStdString();
                itens += linha.contains("ITEM ") ? 1 : 0;
                lotes += linha.contains("Classificacao") ? 1 : 0;
                mensagens += linha.contains("MSG") ? 1 : 0;
            }
        }
        EXPECT_EQ(itens, c.itens);
        EXPECT_EQ(lotes, c.lotes);
        EXPECT_EQ(mensagens, c.mensagens);
        // The lots on their item's page.
        for (const QList<QByteArray> &pagina : p) {
            const QByteArray texto = pagina.join('\n');
            EXPECT_EQ(texto.contains("Classificacao"), c.lotes > 0 && texto.contains("ITEM 032"));
        }
    }
}

// The observation paragraph by operation type and recipient.
TEST(LayoutsNFPaginados, ObservationRulesByOperationAndRecipient)
{
    const struct Caso {
        int layout;
        int operacao;
        int parceiro;
        const char *esperado;  // the observation text, lines joined by "|"
    } casos[] = {
        // "DF" to a supplier: the invoice's observation, the tax message,
        // the company's message.
        {15, 720, 300, "OBS NOTA MSG FISCAL Obrigado pela preferência."},
        // Another type, a taxpayer customer: the tax message, no invoice
        // observation.
        {15, 510, 100, "MSG FISCAL Obrigado pela preferência."},
        // A customer that is not a taxpayer: the company's message alone.
        {15, 510, 101, "Obrigado pela preferência."},
        // "DF" to a customer: the observation, no tax message (only a
        // supplier's are read).
        {16, 720, 100, "OBS NOTA Obrigado pela preferência."},
        // Layout 13 keeps the lines apart and always prints the invoice's
        // observation; type "AC" leaves the company's message out.
        {13, 510, 101, "|OBS NOTA|Obrigado pela preferência."},
        {13, 730, 100, "|OBS NOTA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " op " + std::to_string(c.operacao) + " partner "
                     + std::to_string(c.parceiro));
        NotasPaginadas n;
        n.tdb.exec(QStringLiteral(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfobs)
  values (41, 1, %1, 4001, '1', %2, 'FT', '2026-03-10', 'OBS NOTA');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfippcod, nfigtcfopcod, nfigtmens)
  values (41, 14, 14, 'FD', 1, 19.9, 8002, 5102, 'MSG FISCAL');
update el set elqinf = 20;
)")
                       .arg(c.parceiro)
                       .arg(c.operacao));
        n.usaLayout(c.layout);
        n.imprime(n.porta(), QStringLiteral("nfnum = 4001"));
        const auto p = paginas(n.recebido(), c.layout);
        ASSERT_EQ(p.size(), 1);
        // The lines after the item, up to the footer's first line.
        const int primeira = c.layout == 13 ? 24 : (c.layout == 15 ? 27 : 29);
        QList<QByteArray> linhas;
        for (int l = primeira; l <= 55; ++l)
            linhas << p[0].value(l - 1).mid(2);
        while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
            linhas.removeLast();
        for (QByteArray &l : linhas)
            l = l.trimmed();
        EXPECT_EQ(linhas.join('|'), kv::test::Cp1252(c.esperado));
    }
}

// The print is recorded only once it came out: a port that cannot be
// opened leaves every invoice as it was, and the error reaches the caller
// without the count message; a reprint keeps the status and logs its
// reason.
TEST(LayoutsNFPaginados, APortThatCannotBeOpenedRecordsNothingAndAReprintLogsItsReason)
{
    for (const int layout : {13, 15, 16}) {
        SCOPED_TRACE(layout);
        NotasPaginadas n;
        n.usaLayout(layout);
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_THROW(n.imprime(n.PortaArquivo(QStringLiteral("LPT2"), n.NaMesa("sem/pasta/lpt2.prn")), {}, u'S', true),
                     Exception);
        EXPECT_TRUE(script.shown().empty());
        for (const int nota : {1001, 1002, 1003}) {
            EXPECT_EQ(n.statusDe(nota), "FT") << nota;
            EXPECT_EQ(n.historico(nota), "FT aberto 9") << nota;
        }
        kv::DespachaNotaFiscal("1", "nfnum = 1002", "", "", "", u'S', n.porta(), QStringLiteral("Papel enroscou"), "",
                               "", false, false);
        EXPECT_EQ(n.statusDe(1002), "FT");
        EXPECT_EQ(n.historico(1002), "FT fechado 9 | IM aberto 9 Papel enroscou");
    }
}

// No statement per printed line in the forms that group: an invoice of
// forty items costs the statements of one of two.
TEST(LayoutsNFPaginados, StatementsPerInvoiceDoNotGrowWithItsItems)
{
    for (const int layout : {15, 16}) {
        SCOPED_TRACE(layout);
        std::map<int, int> comandos;
        for (const int itens : {2, 40}) {
            NotasPaginadas n;
            n.notaGerada(itens, 0, false, 10);
            n.usaLayout(layout);
            comandos[itens] = kv::test::ContaComandos(n.db, [&] { n.imprime(n.porta(), QStringLiteral("nfnum = 3001")); });
        }
        EXPECT_GT(comandos[2], 0);
        EXPECT_EQ(comandos[40], comandos[2]);
    }
}

// An item of quantity 0 has no unit value to print; the rest of its line
// and the batch go on, and every invoice is recorded.
TEST(LayoutsNFPaginados, AnItemOfQuantityZeroPrintsNoUnitValueAndTheBatchCompletes)
{
    const struct Caso {
        int layout;
        int pagina;   // of invoice 1003
        int coluna;   // of the unit value
        int largura;
    } casos[] = {{13, 5, 95, 16}, {15, 4, 91, 16}, {16, 4, 97, 16}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        NotasPaginadas n;
        n.tdb.exec(QStringLiteral("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, "
                                  "nfi_val_vendido, nfippcod, nfigtcod, nfigtcfopcod) values (13, 10, 10, 'FD', 0, 0, 20, "
                                  "8003, 1, 5202)"));
        n.usaLayout(c.layout);
        n.imprime(n.porta());
        const auto p = paginas(n.recebido(), c.layout);
        ASSERT_GE(p.size(), c.pagina);
        const auto linha = std::find_if(p[c.pagina - 1].begin(), p[c.pagina - 1].end(),
                                        [](const QByteArray &l) { return l.contains("ARROZ"); });
        ASSERT_NE(linha, p[c.pagina - 1].end());
        EXPECT_EQ(linha->mid(c.coluna - 1, c.largura), QByteArray(c.largura, ' ')) << linha->constData();
        EXPECT_TRUE(linha->contains("0,00")) << "the total still prints";
        for (const int nota : {1001, 1002, 1003})
            EXPECT_EQ(n.statusDe(nota), "IM") << nota;
    }
}

TEST(LayoutsNFPaginados, TheCountMessage)
{
    const struct Caso {
        const char *condicao;
        const char *texto;
    } casos[] = {{"nfnum = 1001", "Foi impressa 1 Nota Fiscal."}, {"nfnum <= 1003", "Foram impressas 3 Notas Fiscais."}};
    for (const Caso &c : casos) {
        NotasPaginadas n;
        n.usaLayout(16);
        kv::ModalScript script;
        script.press("&OK");
        n.imprime(n.porta(), QString::fromLatin1(c.condicao), u'S', true);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.last().text.endsWith(QString::fromLatin1(c.texto))) << script.last().text.toStdString();
    }
}

// The formula of the page total, including the capacities that leave no
// item line.
} // namespace
