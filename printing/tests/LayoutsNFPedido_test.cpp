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

#include <QTemporaryFile>

#include <map>

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>

namespace {

const QByteArray FF("\x0c");
const QByteArray CRLF("\r\n");

// Three invoices of operation 510: 1001 to a customer, with two product
// groupings, an unconditional discount, two instalments, the order's
// nickname, a restocking employee and a long observation; 1002 to a partner
// that is not a customer, without instalments, a fractional quantity and a
// description longer than its column; 1003 with five instalments (a sixth
// deleted) and one grouping alone.
struct NotasPedido : kv::test::BaseImpressao {
    NotasPedido()
    {
        FixaRelogio(QStringLiteral("2026-03-10 14:25:36-03"));
        kv::EsqueceAgrupamentoNF();
        kv::RegistraLayoutsNotaFiscal();
        tdb.exec(QStringLiteral(R"(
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
)"));
    }
    ~NotasPedido() { kv::LimpaRegistrosImpressao(); }

    void usaLayout(int codigo) { tdb.exec(QStringLiteral("update eol set eollaycod = %1").arg(codigo)); }

    // The dispatcher, as the print screen calls it.
    void imprime(const QString &destino, const QString &nota = {}, const QString &condicao = {},
                 bool informa = false)
    {
        kv::DespachaNotaFiscal("1", condicao, "", "", "", u'S', destino, nota, "", "", informa, false);
    }

    // A port that the workstation maps to a file; what it received.
    QString porta() { return PortaArquivo(QStringLiteral("LPT1"), NaMesa(QStringLiteral("lpt1.prn"))); }
    QByteArray recebido() const { return kv::test::LeArquivo(NaMesa(QStringLiteral("lpt1.prn"))); }

    QString statusDe(int nfnum) const
    {
        return noBanco(QStringLiteral("select nfsta from nf where nfnum = %1").arg(nfnum));
    }
    // The invoice's history, oldest first: status, open or closed, user, note.
    QString historico(int nfnum) const
    {
        return noBanco(QStringLiteral("select string_agg(concat_ws(' ', nfsnfsta, case when nfsdhf is null then "
                                      "'aberto' else 'fechado' end, nfsparcod, nullif(nfsobs, '')), ' | ' order by "
                                      "nfsdhi, nfsnfsta desc) from nfs where nfsnfnum = %1")
                           .arg(nfnum));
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

// The pages of a print to a port: the text between form feeds (without the
// set-up codes in front and the line end a form feed may carry), as lines.
QList<QList<QByteArray>> paginas(QByteArray saida, int layout)
{
    QByteArray configuracao;
    for (const QByteArray &c : kv::QuadroNotaFiscalDe(layout)->configuracao)
        configuracao += c;
    EXPECT_TRUE(saida.startsWith(configuracao));
    saida.remove(0, configuracao.size());
    QList<QList<QByteArray>> resultado;
    const QList<QByteArray> partes = saida.split('\x0c');
    for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
        QByteArray p = partes[i];
        if (p.startsWith(CRLF))
            p.remove(0, 2);
        if (p.endsWith(CRLF))
            p.chop(2);
        QList<QByteArray> linhas;
        for (const QByteArray &l : p.split('\n'))
            linhas << (l.endsWith('\r') ? l.left(l.size() - 1) : l);
        resultado << linhas;
    }
    EXPECT_TRUE(partes.last().isEmpty() || partes.last() == CRLF) << "bytes after the last form feed";
    return resultado;
}

// The text of `linha` (1-based) from column `coluna` (1-based), as long as
// the expected text.
QByteArray em(const QList<QByteArray> &pagina, int linha, int coluna, qsizetype tamanho)
{
    return pagina.value(linha - 1).mid(coluna - 1, tamanho);
}

QByteArray cp1252(const char *texto)
{
    return QString::fromUtf8(texto).toLatin1();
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
        const QByteArray texto = cp1252(p.texto);
        const int coluna = p.fim ? p.coluna - static_cast<int>(texto.size()) + 1 : p.coluna;
        EXPECT_EQ(em(impressos[p.layout][p.pagina - 1], p.linha, coluna, texto.size()), texto)
            << "layout " << p.layout << ", invoice " << p.pagina << ", line " << p.linha << ", column " << p.coluna;
    }
    // Blank lines that reach a line of the map hold one blank, no margin.
    EXPECT_EQ(impressos[2][0][2], " ");
    EXPECT_EQ(impressos[4][0][1], " ");
}

} // namespace
