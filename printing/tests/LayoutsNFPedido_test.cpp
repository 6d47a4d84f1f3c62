// The order-sheet invoice layouts 2, 5, 3, 7 and 4 on the shared print job:
// their pages against golden files and against the columns the forms are
// cut for, paging, the print recorded only once it came out, the count
// message, and a constant number of statements per invoice.
#include "printing/LayoutsNFPedido.h"

#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

const QByteArray FF("\x0c");
const QByteArray CRLF("\r\n");

// Three invoices of operation 510: 1001 to a customer, with two product
// groupings, an unconditional discount, two instalments, the order's
// nickname, a restocking employee and a long observation; 1002 to a partner
// that is not a customer, without instalments, a fractional quantity and a
// description longer than its column; 1003 with five instalments (a sixth
// deleted) and one grouping alone.
struct NotasPedido : kv::test::BaseNotasImpressao {
    NotasPedido()
        : BaseNotasImpressao(QStringLiteral(R"(
update conf set conf_usa_abastecimento = 'S' where confempparcod = 1;
update par set pardes = 'MERCADO SÃO JOSÉ LTDA' where parcod = 100;
update cli set clirespabas = 2, clirespabasfunparcod = 9 where cliparcod = 100;
update cli set clirespabas = 1 where cliparcod = 101;
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parbai, parcep, parfone, parmuncod) values
  (300, 'ARMAZEM GAMA', 'GAMA', '98765432000110', '1234567', 'RUA XV DE NOVEMBRO', 'SAO FRANCISCO', '80020-310',
   '4132221111', 4106902);
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 2);
insert into gt (gtcod, gtlegenda) values (1, 'T18'), (2, 'ST');
insert into agrupamento (agr_id, agr_ref, agr_prodes, agr_embalagem, agr_un) values
  (7, 'FJ-SORT', 'FEIJAO SORTIDO', 'FARDO 10X1KG', 'FD'), (9, 'OL-SOJA', 'OLEO DE SOJA', 'CAIXA 20X900ML', 'CX');
insert into pro (procod, prodes, proref) values
  (10, 'ARROZ TIPO 1 5KG', 'ARZ5'), (11, 'FEIJAO CARIOCA 1KG', 'FJC1'), (12, 'FEIJAO PRETO 1KG', 'FJP1'),
  (13, 'OLEO DE SOJA 900ML', 'OLS9'), (14, 'ACUCAR CRISTAL 5KG', 'ACU5'),
  (15, 'CAFE TORRADO E MOIDO EXTRA FORTE EMBALAGEM A VACUO 500G', 'CAF5');
insert into est (estprocod, estempparcod, est_agrupamento) values
  (10, 1, 0), (11, 1, 7), (12, 1, 7), (13, 1, 9), (14, 1, 0), (15, 1, 0);
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select procod, procod, 'FARDO', 'P', procod, 1, procod from pro where procod between 10 and 15;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pv_apelido) values
  (8001, 1, 100, 50, 'SAO JOSE CENTRO'), (8002, 1, 300, 50, ''), (8003, 1, 101, 50, '');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfpvcarcod, nfpesob, nfvc,
                nfnumvol, nfvol, nfobs) values
  (11, 1, 100, 1001, '1', 510, 'FT', '2026-03-09', 1600, 152.35, 178.90, 5, null,
   E'Entregar pela manhã, pelo portão lateral; o recebimento fecha às 11h.\r\nConferir a carga com o encarregado '
   'do depósito antes de descarregar e devolver ≥ 2 vias assinadas ao motorista da distribuidora.'),
  (12, 1, 300, 1002, '1', 510, 'FT', '2026-03-09', 1600, 8.4, 95.35, null, 2.6, ''),
  (13, 1, 101, 1003, '1', 510, 'FT', '2026-03-10', 1601, 31.2, 90, null, null, 'Cobrar no ato.');
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsparcod) values
  (1, 100, 1001, '1', 'FT', '2026-03-09 08:00', 9), (1, 300, 1002, '1', 'FT', '2026-03-09 08:05', 9),
  (1, 101, 1003, '1', 'FT', '2026-03-10 08:00', 9);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcod,
                 nfigtcfopcod, nfigtcst, nfialiqicms) values
  (11, 10, 10, 'FD', 3, 60, 20, 8001, 1, 5102, '000', 18),
  (11, 11, 11, 'FD', 2, 10, 5.5, 8001, 1, 5102, '000', 18),
  (11, 12, 12, 'FD', 2, 14, 7, 8001, 1, 5102, '000', 18),
  (11, 13, 13, 'CX', 10, 75, 7.5, 8001, 2, 5405, '060', 0),
  (11, 14, 14, 'FD', 1, 19.9, 21, 8001, 1, 5102, '000', 18),
  (12, 15, 15, 'UN', 4, 45.6, 11.4, 8002, 1, 6102, '000', 12),
  (12, 14, 14, 'FD', 2.5, 49.75, 19.9, 8002, 1, 6102, '000', 12),
  (13, 13, 13, 'CX', 12, 90, 7.5, 8003, 2, 5405, '060', 0);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values
  (30, 1, 'CRC', 1001, '1', 100), (31, 1, 'CRC', 1003, '1', 101);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (30, 1, 1, 1, '2026-04-08', 89.45, 'A'), (30, 1, 2, 1, '2026-05-08', 89.45, 'A'),
  (31, 1, 1, 2, '2026-03-17', 18, 'A'), (31, 1, 2, 2, '2026-03-24', 18, 'A'), (31, 1, 3, 2, '2026-03-31', 18, 'A'),
  (31, 1, 4, 2, '2026-04-07', 18, 'A'), (31, 1, 5, 2, '2026-04-14', 18, 'A'), (31, 1, 6, 2, '2026-04-21', 18, 'D');
)"))
    {
        FixaRelogio(QStringLiteral("2026-03-10 14:25:36-03"));
        kv::RegistraLayoutsNotaFiscal();
    }
    ~NotasPedido() { kv::LimpaRegistrosImpressao(); }

    void usaLayout(int codigo) { tdb.exec(QStringLiteral("update eol set eollaycod = %1").arg(codigo)); }

    // Invoice 1004 of twenty items ('ITEM 01' to 'ITEM 20') and one
    // instalment: the first twelve of order 8003, the others of order 8004,
    // whose nickname and seller differ.
    void comNotaLonga()
    {
        tdb.exec(QStringLiteral(R"(
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pv_apelido) values (8004, 1, 101, 60, 'FILIAL NORTE');
insert into pro (procod, prodes, proref) select 100 + g, 'ITEM ' || lpad(g::text, 2, '0'), 'I' || g
  from generate_series(1, 20) g;
insert into est (estprocod, estempparcod, est_agrupamento) select 100 + g, 1, 0 from generate_series(1, 20) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select 100 + g, 100 + g, 'UN', 'P', 100 + g, 1, 100 + g from generate_series(1, 20) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfpvcarcod, nfpesob, nfvc)
  values (14, 1, 101, 1004, '1', 510, 'FT', '2026-03-10', 1601, 20, 1234.56);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcod,
                 nfigtcfopcod)
  select 14, 100 + g, 100 + g, 'UN', 1, 61.728, 61.728, case when g <= 12 then 8003 else 8004 end, 1, 5102
    from generate_series(1, 20) g;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values (40, 1, 'CRC', 1004, '1', 101);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (40, 1, 1, 2, '2026-04-10', 1234.56, 'A');
)"));
    }

    // The open history row of an invoice as the fixture leaves it.
    static QString historicoInicial() { return QStringLiteral("FT aberto 9"); }

    // The dispatcher, as the print screen calls it.
    void imprime(const QString &destino, const QString &nota = {}, const QString &condicao = {},
                 bool informa = false)
    {
        kv::DespachaNotaFiscal("1", condicao, "", "", "", u'S', destino, nota, "", "", informa, false);
    }
};

TEST(LayoutsNFPedido, EachLayoutToAQueueAndToTheFileEqualsItsGolden)
{
    kv::test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    const struct Caso {
        int layout;
        const char *arquivo;
        const char *golden;
    } casos[] = {
        {2, "Pedido.txt", "nf_layout2"}, {5, "Pedido.txt", "nf_layout5"}, {3, "Pedido.txt", "nf_layout3"},
        {7, "Nota.txt", "nf_layout7"},   {4, "Pedido.txt", "nf_layout4"},
    };
    int job = 0;
    for (const Caso &c : casos) {
        for (const bool arquivo : {false, true}) {
            const QString golden = QString::fromLatin1(c.golden) + (arquivo ? u".txt"_qs : u".prn"_qs);
            SCOPED_TRACE(golden.toStdString());
            NotasPedido n;
            n.usaLayout(c.layout);
            n.imprime(arquivo ? kv::DestinoArquivo : servidor.Fila());
            QByteArray saida;
            if (arquivo) {
                const QString caminho = n.NaMesa(QString::fromLatin1(c.arquivo));
                saida = kv::test::LeArquivo(caminho);
                ASSERT_EQ(n.abertos.size(), 1);
                EXPECT_EQ(n.abertos[0].toLocalFile(), caminho);
            } else {
                const auto recebido = servidor.AguardaJob(++job);
                ASSERT_TRUE(recebido.has_value());
                saida = recebido->dados;
                EXPECT_TRUE(n.abertos.isEmpty());
            }
            // The accented name as single Windows-1252 bytes; what the code
            // page lacks as "?".
            EXPECT_TRUE(saida.contains("MERCADO S\xc3O JOS\xc9 LTDA")) << "Windows-1252";
            EXPECT_FALSE(saida.contains("\xc3\x83")) << "UTF-8 reached the printer";
            kv::test::ComparaGolden(saida, golden);
            for (const int nota : {1001, 1002, 1003})
                EXPECT_EQ(n.statusDe(nota), "IM") << nota;
        }
    }
}

// The pages of a print to a port, after the layout's set-up codes.
QList<QList<QByteArray>> paginas(const QByteArray &saida, int layout)
{
    QByteArray configuracao;
    for (const QByteArray &c : kv::QuadroNotaFiscalDe(layout)->configuracao)
        configuracao += c;
    return kv::test::PaginasTexto(saida, configuracao);
}

// Where the page maps put the fields, on the pages of the three invoices
// (page 1 is invoice 1001, and so on). `fim` gives the last column of a
// right-aligned field instead of its first.
TEST(LayoutsNFPedido, FieldsStandWhereThePageMapsPutThem)
{
    const struct Posicao {
        int layout;
        int pagina;
        int linha;
        int coluna;
        const char *texto;
        bool fim = false;
    } posicoes[] = {
        // Layout 2: numbers, seller and customer at fixed lines; the
        // nickname and the restocking employee push the payment terms
        // from line 15 to 17.
        {2, 1, 1, 9, "PEDIDO: 0008001"}, {2, 1, 1, 39, "CONTROLE: 001001"},
        {2, 1, 2, 9, "Op: 510-VENDA DE MERCADORIA"}, {2, 1, 4, 9, "DATA DE EMISSAO: 09/03/2026"},
        {2, 1, 4, 39, "HORA: 14:25:36"}, {2, 1, 5, 9, "CARREGAMENTO: 0001600"}, {2, 1, 5, 39, "PESO: 152,35"},
        {2, 1, 7, 9, "VENDEDOR: 50 - JOAO"}, {2, 1, 9, 9, "\x1b" "2CLIENTE: 000000100 - MERCADO SÃO JOSÉ LTDA"},
        {2, 1, 10, 9, "APELIDO: SAO JOSE CENTRO"},
        {2, 1, 12, 9, "C.N.P.J./C.P.F.: 12.345.678/0001-95       I.E.: 9012345678"},
        {2, 1, 15, 9, "LOCALIDADE: 10 - CENTRO\x1b" "0"}, {2, 1, 16, 9, "RESP. ABAST.: 9 - ANA OPERADORA\x1b" "0"},
        {2, 1, 17, 9, "COND. PAGAMENTO"}, {2, 1, 19, 9, "30-1       BOL 08/04/2026 89,45"}, {2, 1, 19, 51, "30-2 "},
        {2, 1, 22, 9, "QUANTIDADE"}, {2, 1, 22, 21, "DESCRICAO"}, {2, 1, 22, 72, "UNIDADE"},
        {2, 1, 22, 81, "CODIGO"}, {2, 1, 22, 92, "REFERENCIA"}, {2, 1, 22, 115, "PR.UNIT.", true},
        {2, 1, 22, 128, "PR.TOTAL", true}, {2, 1, 22, 134, "CFOP", true},
        // Ungrouped items first; the grouping lines in ascending code, each
        // with its summed quantity and total and their quotient.
        {2, 1, 24, 21, "ACUCAR CRISTAL 5KG"}, {2, 1, 25, 21, "ARROZ TIPO 1 5KG"}, {2, 1, 26, 9, "4,00"},
        {2, 1, 26, 21, "FEIJAO SORTIDO FARDO 10X1KG T18"}, {2, 1, 26, 72, "FD"}, {2, 1, 26, 81, "0000007"},
        {2, 1, 26, 92, "FJ-SORT"}, {2, 1, 26, 115, "6,00", true}, {2, 1, 26, 128, "24,00", true},
        {2, 1, 26, 134, "5102", true}, {2, 1, 27, 21, "OLEO DE SOJA CAIXA 20X900ML ST"},
        {2, 1, 29, 115, " Desconto Incondicional : ", true}, {2, 1, 29, 128, "2,10", true},
        {2, 1, 32, 9, "QTDE DE VOLUMES: 0005"}, {2, 1, 32, 39, "QTDE DE ITENS: 0016"},
        {2, 1, 32, 134, "VALOR TOTAL: 178,90", true}, {2, 1, 36, 9, " Observacao:"},
        {2, 1, 38, 9, "Entregar pela manhã, pelo portão lateral; o recebimento fecha às 11h. Conferir"},
        {2, 1, 39, 9, "descarregar e devolver ? 2 vias"},
        // A partner without a customer row: its own address, locality 0;
        // a description cut to its 51 columns; the rule at line 27.
        {2, 2, 12, 9, "ENDERECO: RUA XV DE NOVEMBRO SAO FRANCISCO"}, {2, 2, 14, 9, "LOCALIDADE: 0 - \x1b" "0"},
        {2, 2, 15, 9, "RESP. ABAST.: CLIENTE \x1b" "0"}, {2, 2, 16, 9, "COND. PAGAMENTO"},
        {2, 2, 22, 21, "CAFE TORRADO E MOIDO EXTRA FORTE EMBALAGEM A VACUO UN"}, {2, 2, 27, 9, "=========="},
        {2, 2, 28, 9, "QTDE DE VOLUMES: 0003"},
        // Five instalments: four on a line, the fifth on the next.
        {2, 3, 18, 135, "31-4       DIN 07/04/2026 18,00"}, {2, 3, 19, 9, "31-5 "}, {2, 3, 20, 9, "======"},
        {2, 3, 28, 9, "QTDE DE VOLUMES: 0001"},
        // Layout 5: no nickname, restocking or discount; volumes from the
        // ungrouped quantities.
        {5, 1, 10, 9, "NOME FANTASIA: ALFA"}, {5, 1, 14, 9, "LOCALIDADE: 10 - CENTRO\x1b" "0"},
        {5, 1, 15, 9, "COND. PAGAMENTO"}, {5, 1, 24, 115, "6,00", true}, {5, 1, 27, 9, "====="},
        {5, 1, 28, 9, "QTDE DE VOLUMES: 0004"}, {5, 1, 28, 39, "QTDE DE ITENS: 0016"},
        // Layout 3: every item on its own line, description cut to 50,
        // centred CFOP; the rule at 27 or after the last item.
        {3, 1, 17, 9, "COND. PAGAMENTO"}, {3, 1, 22, 71, "UNIDADE"}, {3, 1, 22, 80, "CODIGO"},
        {3, 1, 22, 91, "REFERENCIA"}, {3, 1, 22, 114, "PR.UNIT.", true}, {3, 1, 22, 127, "PR.TOTAL", true},
        {3, 1, 22, 128, " CFOP "}, {3, 1, 24, 21, "OLEO DE SOJA 900ML"}, {3, 1, 25, 21, "FEIJAO CARIOCA 1KG"},
        {3, 1, 24, 128, " 5405 "}, {3, 1, 29, 9, "====="}, {3, 1, 30, 9, "QTDE DE ITENS: 0005"},
        {3, 1, 30, 134, "VALOR TOTAL: 178,90", true}, {3, 2, 22, 21, "CAFE TORRADO E MOIDO EXTRA FORTE EMBALAGEM A VACUOUN"},
        // Layout 7: no margin, seven head lines in columns, three
        // instalments a line, no closing rule over the column heads' own.
        {7, 1, 1, 1, "PEDIDO: 0008001"}, {7, 1, 1, 68, "DATA DE EMISSAO: 09/03/2026"}, {7, 1, 1, 113, "HORA: 14:25:36"},
        {7, 1, 2, 68, "CARREGAMENTO: 0001600"}, {7, 1, 2, 113, "PESO: 152,35"}, {7, 1, 3, 1, "VENDEDOR: 50 - JOAO"},
        {7, 1, 3, 68, "CONTROLE: 001001"}, {7, 1, 5, 1, "CLIENTE: 000000100   - MERCADO"},
        {7, 1, 5, 68, "ENDERECO: RUA DAS FLORES"}, {7, 1, 5, 98, " CENTRO"}, {7, 1, 6, 1, "NOME FANTASIA: ALFA"},
        {7, 1, 6, 68, "CIDADE: CURITIB-PR"}, {7, 1, 6, 93, "CEP: 80010-000"}, {7, 1, 6, 108, "FONE: 4133330000"},
        {7, 1, 7, 38, "I.E.: 9012345678"}, {7, 1, 7, 68, "LOCALIDADE: 10 - CENTRO"},
        {7, 1, 8, 1, "RESP. ABAST.: 9 - ANA OPERADORA\x1b" "0"}, {7, 1, 10, 1, "COND. PAGAMENTO"},
        {7, 1, 12, 43, "30-2 "}, {7, 1, 13, 1, "====="}, {7, 1, 14, 13, "DESCRICAO"}, {7, 1, 14, 64, "UNIDADE"},
        {7, 1, 14, 107, "PR.UNIT.", true}, {7, 1, 14, 120, "PR.TOTAL", true}, {7, 1, 14, 121, " CFOP "},
        {7, 1, 22, 1, "QTDE DE ITENS: 0005"}, {7, 1, 22, 126, "VALOR TOTAL: 178,90", true},
        {7, 1, 24, 1, " Observacao:"}, {7, 1, 25, 1, "Entregar"},
        {7, 2, 11, 1, "=========="}, {7, 2, 12, 1, "=========="}, {7, 2, 13, 1, "QUANTIDADE"},
        {7, 2, 16, 13, "CAFE TORRADO E MOIDO EXTRA FORTE EMBALAGEM A VACUO 500GUN"},
        {7, 3, 12, 85, "31-3 "}, {7, 3, 13, 43, "31-5 "},
        // Layout 4: two copies of a single page each, the second from line
        // 45; quantities with three decimals.
        {4, 1, 1, 39, "CONTROLE: 001001"}, {4, 1, 1, 69, "Operacao: 510-VENDA DE MERCADORIA"},
        {4, 1, 3, 39, "HORA: 14:25:36"}, {4, 1, 3, 69, "CARREGAMENTO: 0001600"}, {4, 1, 3, 99, "PESO: 152,35"},
        {4, 1, 5, 9, "VENDEDOR: 50 - JOAO"}, {4, 1, 7, 74, "C.N.P.J./C.P.F.: 12.345.678/0001-95"},
        {4, 1, 8, 74, "I.E.: 9012345678"}, {4, 1, 9, 74, "CIDADE: CURITIBA-PR"}, {4, 1, 9, 123, "CEP: 80010-000"},
        {4, 1, 10, 9, "FONE: 4133330000"}, {4, 1, 10, 74, "LOCALIDADE: 10 - CENTRO"},
        {4, 1, 12, 9, "COND. PAGAMENTO"}, {4, 1, 15, 9, "====="}, {4, 1, 17, 9, "QUANTIDADE"},
        {4, 1, 17, 129, " CFOP "}, {4, 1, 19, 9, "10,000"}, {4, 1, 35, 9, "====="},
        {4, 1, 36, 9, "QTDE DE ITENS: 0005"}, {4, 1, 43, 9, "....."}, {4, 1, 44, 1, "         "},
        {4, 1, 45, 9, "PEDIDO: 0008001"}, {4, 1, 87, 9, "....."}, {4, 2, 17, 9, "2,500 "},
    };
    std::map<int, QList<QList<QByteArray>>> impressos;
    for (const int layout : {2, 5, 3, 7, 4}) {
        NotasPedido n;
        n.usaLayout(layout);
        n.imprime(n.porta());
        impressos[layout] = paginas(n.recebido(), layout);
        ASSERT_EQ(impressos[layout].size(), 3) << layout;
    }
    for (const Posicao &p : posicoes) {
        const QByteArray texto = kv::test::Cp1252(p.texto);
        const int coluna = p.fim ? p.coluna - static_cast<int>(texto.size()) + 1 : p.coluna;
        EXPECT_EQ(kv::test::TextoEm(impressos[p.layout][p.pagina - 1], p.linha, coluna, texto.size()), texto)
            << "layout " << p.layout << ", invoice " << p.pagina << ", line " << p.linha << ", column " << p.coluna;
    }
    // Blank lines that reach a line of the map hold one blank, no margin.
    EXPECT_EQ(impressos[2][0][2], " ");
    EXPECT_EQ(impressos[4][0][1], " ");
}

// A page of layout 3 takes items while it holds 35 lines or fewer, a page
// of layout 7 while its count stays under 27; the next page repeats the
// head (layout 3 the whole of it) with the order of the item that opens it,
// and the seller of the invoice's first order.
// The largest figures print whole on every order sheet (the oil taken out
// of its grouping so that it prints as an item).
TEST(LayoutsNFPedido, TheLargestFiguresPrintWhole)
{
    NotasPedido n;
    n.tdb.exec(QString::fromLatin1(kv::test::kNotaFigurasGrandes)
               + QStringLiteral("update est set est_agrupamento = 0 where estprocod = 13;"));
    kv::test::ConfereFigurasGrandes({{2, "150.000,00", "7,25", true, true},
                                     {5, "150.000,00", "7,25", true, true},
                                     {3, "150.000,00", "7,25", true, true},
                                     {7, "150.000,00", "7,25", true, true},
                                     {4, "150.000,000", "7,250", true, true}},
                                    [&n](int layout) {
                                        n.usaLayout(layout);
                                        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 5001"));
                                        return n.recebido();
                                    });
}

TEST(LayoutsNFPedido, ALongInvoiceRepeatsItsHeadWithTheOrderThatOpensThePage)
{
    const struct Caso {
        int layout;
        int itensPrimeira;
        bool cabecalhoInteiro;  // payment terms and nickname on the next page
    } casos[] = {{3, 14, true}, {7, 12, false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        NotasPedido n;
        n.comNotaLonga();
        n.usaLayout(c.layout);
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1004"));
        const auto p = paginas(n.recebido(), c.layout);
        ASSERT_EQ(p.size(), 2);
        const QByteArray primeira = p[0].join('\n');
        const QByteArray segunda = p[1].join('\n');
        EXPECT_EQ(primeira.count("ITEM "), c.itensPrimeira);
        EXPECT_EQ(segunda.count("ITEM "), 20 - c.itensPrimeira);
        EXPECT_TRUE(primeira.contains("PEDIDO: 0008003"));
        EXPECT_TRUE(segunda.contains("PEDIDO: 0008004"));
        for (const QByteArray &pagina : {primeira, segunda})
            EXPECT_TRUE(pagina.contains("VENDEDOR: 50 - JOAO"));
        EXPECT_EQ(segunda.contains("APELIDO: FILIAL NORTE"), c.cabecalhoInteiro);
        EXPECT_EQ(segunda.contains("COND. PAGAMENTO"), c.cabecalhoInteiro);
        EXPECT_TRUE(segunda.contains("QUANTIDADE  DESCRICAO"));
        // The invoice's item count and total, whichever page they close.
        EXPECT_TRUE(segunda.contains("QTDE DE ITENS: 0020"));
        EXPECT_TRUE(segunda.contains("VALOR TOTAL: 1.234,56"));
        EXPECT_FALSE(primeira.contains("QTDE DE ITENS"));
        if (c.layout == 3) {
            EXPECT_EQ(p[0].size(), 36) << "items on lines 23 to 36";
            EXPECT_EQ(kv::test::TextoEm(p[1], 10, 9, 21), "APELIDO: FILIAL NORTE");
            EXPECT_EQ(kv::test::TextoEm(p[1], 17, 9, 15), "COND. PAGAMENTO");
        } else {
            EXPECT_EQ(p[0].last(), QByteArray(127, '-'));
            EXPECT_EQ(p[1].value(0).left(15), "PEDIDO: 0008004");
        }
    }
}

// A grouping renamed between two prints prints under its new name in both
// layouts that sum groupings, though it was the last one the first print
// read (invoice 1003 holds grouping 9 alone).
// Layout 3 prints its customer block at 1/6 inch on a form of 44 lines of
// 1/8 inch: a page holds 42 lines, and a long observation goes on to the
// next page there, whole (a 44-line page ran across the perforation and
// its form feed threw the next sheet away).
TEST(LayoutsNFPedido, Layout3KeepsEachPageWithinTheFormItsTallerHeadLeaves)
{
    NotasPedido n;
    n.tdb.exec(QStringLiteral("update nf set nfobs = repeat('PALAVRA ', 400) where nfnum = 1001"));
    n.usaLayout(3);
    n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1001"));
    const auto p = paginas(n.recebido(), 3);
    ASSERT_GE(p.size(), 2);
    qsizetype palavras = 0;
    qsizetype maior = 0;
    for (const auto &pagina : p) {
        maior = std::max(maior, pagina.size());
        palavras += pagina.join('\n').count("PALAVRA");
    }
    EXPECT_EQ(maior, 42) << "the observation fills a page to its last line, no further";
    EXPECT_EQ(palavras, 400);
}

TEST(LayoutsNFPedido, AGroupingRenamedBetweenTwoPrintsPrintsItsNewName)
{
    for (const int layout : {2, 5}) {
        SCOPED_TRACE(layout);
        NotasPedido n;
        n.usaLayout(layout);
        n.imprime(kv::DestinoArquivo, {}, QStringLiteral("nfnum = 1003"));
        n.tdb.exec(QStringLiteral("update agrupamento set agr_prodes = 'AZEITE DE OLIVA', agr_un = 'LT' where agr_id = 9"));
        n.imprime(kv::DestinoArquivo, QStringLiteral("segunda via"), QStringLiteral("nfnum = 1003"));
        QFile arquivo(n.NaMesa(QStringLiteral("Pedido.txt")));
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QByteArray texto = arquivo.readAll();
        EXPECT_TRUE(texto.contains("AZEITE DE OLIVA CAIXA 20X900ML")) << texto.constData();
        EXPECT_FALSE(texto.contains("OLEO DE SOJA CAIXA"));
    }
}

// Layout 4 prints two copies of an invoice on one 88-line form. With one
// instalment and no observation the items start on line 19 and a copy takes
// 43 lines up to 17 items, 44 with 18: the pair fills the form at most.
// From 19 items a copy takes 45 lines and the second copy starts a form of
// its own (below the first it ran over the perforation). Into the file the
// copies follow each other.
TEST(LayoutsNFPedido, Layout4StartsTheSecondCopyOnANewFormWhenThePairDoesNotFit)
{
    const struct Caso {
        int itens;
        int linhasCopia;
        int paginas;
    } casos[] = {{17, 43, 1}, {18, 44, 1}, {19, 45, 2}, {20, 46, 2}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.itens) + " items");
        NotasPedido n;
        n.comNotaLonga();
        n.tdb.exec(QStringLiteral("delete from nfi where nfinfcod = 14 and nfiprocod > %1").arg(100 + c.itens));
        n.usaLayout(4);
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1004"));
        const auto p = paginas(n.recebido(), 4);
        ASSERT_EQ(p.size(), c.paginas);
        QList<QByteArray> copias;
        for (const QList<QByteArray> &pagina : p) {
            EXPECT_LE(pagina.size(), 88);
            EXPECT_EQ(pagina.value(0).left(24), "        PEDIDO: 0008003 ") << "each form opens with a copy";
            for (qsizetype i = 0; i < pagina.size(); ++i)
                if (pagina[i].startsWith("        PEDIDO: "))
                    copias << pagina[i];
        }
        EXPECT_EQ(copias.size(), 2);
        // Each copy whole: its dotted line closes its lines.
        const QByteArray todas = [&] {
            QByteArray t;
            for (const auto &pagina : p)
                t += pagina.join('\n') + '\n';
            return t;
        }();
        EXPECT_EQ(todas.count("QTDE DE ITENS: " + QByteArray::number(c.itens).rightJustified(4, '0')), 2);
        EXPECT_EQ(todas.count(QByteArray(127, '.')), 2);
        if (c.paginas == 1)
            EXPECT_EQ(p[0].size(), 2 * c.linhasCopia);
        else
            for (const auto &pagina : p)
                EXPECT_EQ(pagina.size(), c.linhasCopia);
    }
    // Into the file: no form feed between the copies.
    NotasPedido n;
    n.comNotaLonga();
    n.usaLayout(4);
    n.imprime(kv::DestinoArquivo, {}, QStringLiteral("nfnum = 1004"));
    QFile arquivo(n.NaMesa(QStringLiteral("Pedido.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray texto = arquivo.readAll();
    EXPECT_FALSE(texto.contains('\x0c'));
    EXPECT_EQ(texto.count("CONTROLE: 001004"), 2);
}

// The print is recorded through the invoice status routine: a first print
// takes the status 'IM' and closes the history row of the old one; a
// reprint keeps the status and logs its reason. Layout 2 records the batch
// after the output, layout 7 each invoice after its own lines.
TEST(LayoutsNFPedido, AFirstPrintMarksTheInvoiceAndAReprintLogsItsReason)
{
    const struct Caso {
        int layout;
        const char *nota;
        const char *status;
        const char *historico;
    } casos[] = {
        {2, "", "IM", "FT fechado 9 | IM aberto 9"},
        {7, "", "IM", "FT fechado 9 | IM aberto 9"},
        {2, "Papel enroscou", "FT", "FT fechado 9 | IM aberto 9 Papel enroscou"},
        {7, "Papel enroscou", "FT", "FT fechado 9 | IM aberto 9 Papel enroscou"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " " + c.nota);
        NotasPedido n;
        n.usaLayout(c.layout);
        n.imprime(n.porta(), QString::fromUtf8(c.nota));
        for (const int nota : {1001, 1002, 1003}) {
            EXPECT_EQ(n.statusDe(nota), c.status) << nota;
            EXPECT_EQ(n.historico(nota), c.historico) << nota;
        }
        EXPECT_EQ(n.noBanco("select string_agg(distinct nfsdhi::text, ',') from nfs where nfsnfsta = 'IM'"),
                  "2026-03-10 14:25:36");
    }
}

// One transaction per invoice: a failure while the second invoice is being
// recorded leaves it exactly as it was; the first and the third, which came
// out as well, are recorded, and the failure reaches the caller with the
// invoice and the reason.
TEST(LayoutsNFPedido, AFailureWhileRecordingAnInvoiceLeavesItAsItWas)
{
    for (const int layout : {2, 7}) {
        SCOPED_TRACE(layout);
        NotasPedido n;
        n.usaLayout(layout);
        n.tdb.exec(QStringLiteral(R"(create function f_falha_nfs() returns trigger language plpgsql as $$
begin if new.nfsnfnum = 1002 then raise exception 'falha injetada'; end if; return new; end $$;
create trigger nfs_falha before insert on nfs for each row execute function f_falha_nfs();)"));
        try {
            n.imprime(n.porta());
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Nota 1002, série 1: ")));
            EXPECT_TRUE(e.Message().contains(QStringLiteral("falha injetada")));
            EXPECT_FALSE(e.Message().contains(QStringLiteral("1001")));
        }
        for (const int nota : {1001, 1003})
            EXPECT_EQ(n.statusDe(nota), "IM") << nota;
        EXPECT_EQ(n.statusDe(1002), "FT");
        EXPECT_EQ(n.historico(1002), NotasPedido::historicoInicial());
    }
}

// Layout 7 records each invoice once its lines reached the port: when the
// port refuses the second invoice (the file may grow no further), the first
// is recorded and no other.
TEST(LayoutsNFPedido, Layout7WithAWriteErrorOnTheSecondInvoiceRecordsOnlyTheFirst)
{
    NotasPedido n;
    n.usaLayout(7);
    const QString porta = n.porta();
    const QByteArray golden = kv::test::LeArquivo(kv::test::Fixture(QStringLiteral("nf_layout7.prn")));
    const qsizetype primeira = golden.indexOf(FF + CRLF) + 3;
    ASSERT_GT(primeira, 3);
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    limite.rlim_cur = static_cast<rlim_t>(primeira + 40);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    bool falhou = false;
    try {
        n.imprime(porta);
    } catch (const Exception &) {
        falhou = true;
    }
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_TRUE(falhou);
    EXPECT_EQ(n.recebido().left(primeira), golden.left(primeira));
    EXPECT_EQ(n.statusDe(1001), "IM");
    for (const int nota : {1002, 1003}) {
        EXPECT_EQ(n.statusDe(nota), "FT") << nota;
        EXPECT_EQ(n.historico(nota), NotasPedido::historicoInicial()) << nota;
    }
}

// A print that never came out records nothing: a port that cannot be
// opened, or a print-server job the server refuses when the output closes.
// The error reaches the caller, without the count message and without the
// editor.
TEST(LayoutsNFPedido, APrintThatNeverCameOutRecordsNothing)
{
    kv::test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    const struct Caso {
        int layout;
        bool fila;
    } casos[] = {{2, false}, {7, false}, {2, true}, {7, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + (c.fila ? " queue" : " port"));
        NotasPedido n;
        n.usaLayout(c.layout);
        const QString destino = c.fila ? QStringLiteral("fila_que_nao_existe")
                                       : n.PortaArquivo(QStringLiteral("LPT2"), n.NaMesa("sem/pasta/lpt2.prn"));
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_THROW(n.imprime(destino, {}, {}, true), Exception);
        EXPECT_TRUE(script.shown().empty());
        EXPECT_TRUE(n.abertos.isEmpty());
        for (const int nota : {1001, 1002, 1003}) {
            EXPECT_EQ(n.statusDe(nota), "FT") << nota;
            EXPECT_EQ(n.historico(nota), NotasPedido::historicoInicial()) << nota;
        }
    }
}

TEST(LayoutsNFPedido, TheCountMessageOfEachGroup)
{
    using M = kv::MensagemContagemNF;
    const struct Caso {
        M mensagem;
        const char *condicao;
        bool informa;
        const char *texto;  // null: no message
    } casos[] = {
        {M::Uma, "nfnum = 1001", true, "Foi impressa uma"},
        {M::Uma, "nfnum >= 1001", true, "Foram impressas 3"},
        {M::Uma, "nfnum = 9999", true, "Foram impressas 0"},
        {M::Uma, "nfnum >= 1001", false, nullptr},
        {M::NotasFiscais, "nfnum = 1001", true, "Foi impressa 1 Nota Fiscal."},
        {M::NotasFiscais, "nfnum >= 1001", true, "Foram impressas 3 Notas Fiscais."},
        {M::NotasFiscais, "nfnum = 9999", true, "Foram impressas 0 Notas Fiscais."},
        {M::NotasFiscais, "nfnum >= 1001", false, nullptr},
    };
    NotasPedido n;
    const QString porta = n.porta();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.condicao + std::string(c.texto ? c.texto : " (no message)"));
        kv::QuadroNotaFiscal quadro = *kv::QuadroNotaFiscalDe(2);
        quadro.mensagem = c.mensagem;
        kv::ModalScript script;
        script.press("&OK");
        kv::ImprimeNFLayout(quadro,
                            QStringLiteral("select * from nf where %1 order by nfnum").arg(QString::fromLatin1(c.condicao)),
                            QString(), porta, c.informa);
        if (!c.texto) {
            EXPECT_TRUE(script.shown().empty());
            continue;
        }
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.last().text.endsWith(QString::fromLatin1(c.texto))) << script.last().text.toStdString();
    }
}

// An item of quantity 0 has no unit value to print; the rest of its line
// and the batch go on, and every invoice is recorded.
TEST(LayoutsNFPedido, AnItemOfQuantityZeroPrintsNoUnitValueAndTheBatchCompletes)
{
    const struct Caso {
        int layout;
        int colunaUnitario;
        const char *quantidade;
    } casos[] = {{2, 103, "0,00"}, {5, 103, "0,00"}, {3, 102, "0,00"}, {7, 95, "0,00"}, {4, 103, "0,000"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        NotasPedido n;
        n.tdb.exec(QStringLiteral("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfippcod, "
                                  "nfigtcod, nfigtcfopcod) values (12, 10, 10, 'FD', 0, 0, 8002, 1, 6102)"));
        n.usaLayout(c.layout);
        n.imprime(n.porta());
        const auto p = paginas(n.recebido(), c.layout);
        ASSERT_EQ(p.size(), 3);
        const auto linha = std::find_if(p[1].begin(), p[1].end(), [](const QByteArray &l) { return l.contains("ARROZ"); });
        ASSERT_NE(linha, p[1].end());
        EXPECT_TRUE(linha->trimmed().startsWith(c.quantidade)) << linha->constData();
        EXPECT_EQ(linha->mid(c.colunaUnitario - 1, 26), QByteArray(13, ' ') + QByteArray("0,00").rightJustified(13, ' '));
        for (const int nota : {1001, 1002, 1003})
            EXPECT_EQ(n.statusDe(nota), "IM") << nota;
    }
}

// No statement per printed line: an invoice of twelve items, ten of them in
// one grouping, costs the statements of an invoice of two, and each invoice
// more costs the same.
TEST(LayoutsNFPedido, StatementsPerInvoiceDoNotGrowWithItsLines)
{
    for (const int layout : {2, 7}) {
        SCOPED_TRACE(layout);
        NotasPedido n;
        n.usaLayout(layout);
        // 2001 to 2006 alternate between two customers; 2003 and 2004 have
        // twelve items, the others two; each has grouping 7.
        n.tdb.exec(QStringLiteral(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfvc)
  select 100 + g, 1, case when g % 2 = 1 then 100 else 101 end, 2000 + g, '1', 510, 'FT', '2026-03-10', 100
    from generate_series(1, 6) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfippcod, nfigtcfopcod)
  select 100 + g, p, p, 'UN', 1, 10, 8001, 5102
    from generate_series(1, 6) g cross join (values (10), (11), (12)) v(p) where g not in (3, 4) and p <> 12;
insert into pro (procod, prodes, proref) select 200 + i, 'GRAO ' || i, 'G' || i from generate_series(1, 9) i;
insert into est (estprocod, estempparcod, est_agrupamento) select 200 + i, 1, 7 from generate_series(1, 9) i;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select 200 + i, 200 + i, 'UN', 'P', 200 + i, 1, 200 + i from generate_series(1, 9) i;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfippcod, nfigtcfopcod)
  select 100 + g, p, p, 'UN', 1, 10, 8001, 5102
    from generate_series(3, 4) g cross join (select 10 union select 11 union select 14 union
                                              select 200 + i from generate_series(1, 9) i) v(p);
)"));
        EXPECT_EQ(n.noBanco("select count(*) from nfi where nfinfnum = 2003"), "12");
        kv::test::ComandosConstantesPorNota(
            n.db,
            [&](const QString &condicao) {
                        n.imprime(n.porta(), QStringLiteral("contagem"), condicao);
            },
            "From par join (select cliparcod");
    }
}

} // namespace
