// The pre-printed forms of layouts 25, 26, 18 and 19 on the shared print
// job: their pages against golden files and against the columns the forms
// are cut for, the page labels, the financial documents'
// collection type, the recipient's registration and address by operation
// type, and the print recorded for a port only.
#include "core/SaidaImpressao.h"
#include "platform/ui/ModalScript.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/tests/ApoioImpressao.h"

#include <QRegularExpression>

#include <string>

#include <gtest/gtest.h>

namespace {

// Invoices of the forms, every operation's layout row of capacity 3:
// 2501 sells four items of two CFOPs (one sold above its net value) to a
// customer on loading 1600, with financial documents of kind "CH" (one
// deleted document left out), an observation with accents and a returned
// invoice; 2502 is of operation type "AC" to a rural producer whose order
// asks for the ordinary registration.
struct NotasFormulario : kv::test::BaseNotasImpressao {
    NotasFormulario()
        : BaseNotasImpressao(QStringLiteral(R"(
update conf set confmensnf = 'Obrigado pela preferência.' where confempparcod = 1;
update par set parrua = 'RUA XV DE NOVEMBRO', parbai = 'CENTRO', parcep = '80020-000', parfone = '4130001000',
  parmuncod = 4106902, par_inscr_produtor = '' where parcod = 100;
update cli set clihoraent = '08:00 AS 12:00', clientsab = 'S' where cliparcod = 100;
update par set parcnpjcpf = '44555666000199', parierg = '7654321', parrua = 'RUA DOS CAMINHOES', parbai = 'CIC',
  parmuncod = 4106902 where parcod = 60;
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, par_inscr_produtor, parrua, parbai, parcep, parfone,
                 parmuncod) values
  (102, 'SITIO BOA VISTA', 'BOA VISTA', '11144477735', '5556667', 'PR-123.456', 'ESTRADA DO SITIO', 'COLONIA',
   '83000-000', '4136660000', 4106902);
insert into cli (cliparcod, cliloccod, climuncodent, cliruaent, clibaient, clinroent, clicepent, clifoneent)
  values (102, 20, 4106902, 'LINHA 5 KM 3', 'INTERIOR', '0', '83000-100', '4136661111');
insert into car (carcod, carempparcod, carparcod, cartf) values (1600, 1, 60, 'C');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (730, 'REMESSA PARA ACOMPANHAMENTO', 'S', 'AC', 'NFE', 1, 'C');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 25), (1, 730, 25), (1, 610, 25);
insert into el (elempparcod, ellaycod, elqinf) values (1, 25, 3), (1, 26, 3), (1, 18, 3), (1, 19, 3);
insert into gt (gtcod, gtlegenda) values (1, 'T18'), (2, 'ST');
insert into pp (ppcod, ppdes) values (3, '30/60/90 DIAS');
insert into tc (tccod, tcdes, tctdoc) values (3, 'CHEQUE', 'CH');
insert into pro (procod, prodes, proref) values
  (10, 'ARROZ TIPO 1 5KG', 'ARZ5'), (11, 'FEIJAO CARIOCA 1KG', 'FJC1'), (13, 'OLEO DE SOJA 900ML', 'OLS9'),
  (14, 'ACUCAR CRISTAL 5KG', 'ACU5');
insert into est (estprocod, estempparcod, est_agrupamento, estclfiscal) values
  (10, 1, 0, '1006.30.21'), (11, 1, 0, '0713.33.19'), (13, 1, 0, '1507.90.11'), (14, 1, 0, '1701.14.00');
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select procod, procod, 'FARDO', 'P', procod, 1, procod from pro where procod between 10 and 14;
insert into seg (segcod, segdes) values (1, 'GRAOS'), (2, 'MERCEARIA');
insert into sseg (ssegcod, ssegdes) values (10, 'ARROZ 5KG'), (11, 'FEIJAO 1KG'), (13, 'OLEO 900ML'), (14, 'ACUCAR 5KG');
update pro set prosegcod = case when procod in (10, 11) then 1 else 2 end where procod between 10 and 14;
update est set est_renasem = case estprocod when 10 then 'RN-100' when 11 then 'RN-200' when 14 then 'RN-100' else '' end;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvcodrem, pvpedcli, pvppcod, pvtccod, pvobs,
                pv_acompanhamento_inscrestadual) values
  (8001, 1, 100, 50, 'REM-77', 'PC-2026-0042', 3, 3, 'Descarregar na doca 2.', 'N'),
  (8004, 1, 102, 50, '', 'SITIO-9', 3, 3, '', 'S');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdsai, nfpvcarcod,
                nftranspcod, nfmotcod, nfveicod, nftf, nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvp, nfvf, nfvs,
                nfvodesp, nfvipi, nfvc, nfpesob, nfpesol, nfvodesc, nfdevnum, nfdevserie, nfobs, nfhsai) values
  (51, 1, 100, 2501, '1', 510, 'FT', '2026-03-09', '2026-03-10', 1600, 60, 60, 0, 'C', 79.9, 14.38, 36, 6.48,
   98.9, 12.5, 1.25, 2, 3.3, 117.95, 52.35, 50, 0, 45, '1', 'Entregar após às 8h, pátio dos fundos.', '14:30:00'),
  (52, 1, 102, 2502, '1', 730, 'FT', '2026-03-10', '2026-03-10', 0, 0, 0, 0, 'F', 0, 0, 0, 0, 19.9, 0, 0, 0, 0,
   19.9, 5, 5, 0, 0, null, 'Acompanha a carga.', null);
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsparcod)
  select nfempparcod, nfparcod, nfnum, nfserie, 'FT', '2026-03-09 08:00', 9 from nf;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfivv, nfippcod,
                 nfigtcod, nfigtcfopcod, nfigtcst, nfialiqicms, nfigtmens) values
  (51, 10, 10, 'FD', 3, 57, 20, 20, 8001, 1, 5102, '000', 18, ''),
  (51, 11, 11, 'FD', 2.5, 12.5, 5, 5, 8001, 1, 5102, '000', 18, ''),
  (51, 13, 13, 'CX', 1, 9.5, 9.5, 9.5, 8001, 2, 5405, '060', 0, 'ICMS retido por substituicao.'),
  (51, 14, 14, 'FD', 1, 19.9, 19.9, 19.9, 8001, 1, 5102, '000', 18, ''),
  (52, 14, 14, 'FD', 1, 19.9, 19.9, 19.9, 8004, 1, 5949, '041', 0, '');
update nfi set nfivdesc = 3 where nfinfcod = 51 and nfiprocod = 10;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values (40, 1, 'CRC', 2501, '1', 100);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) values
  (40, 1, 1, 1, '2026-04-08', 58.98, 'A'), (40, 1, 2, 1, '2026-05-08', 58.97, 'A');
insert into doc (doccod, docempparcod, docsta, doctccod, docdvenc, docv) values
  (900, 1, 'AB', 3, '2026-04-08', 58.98), (901, 1, 'AB', 3, '2026-05-08', 58.97), (902, 1, 'EX', 2, '2026-03-01', 117.95);
insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) values
  (1, 40, 1, 900), (1, 40, 2, 901), (1, 40, 1, 902);
)"))
    {
        FixaRelogio(QStringLiteral("2026-03-10 14:25:36-03"));
        kv::RegistraLayoutsNotaFiscal();
    }
    ~NotasFormulario() { kv::LimpaRegistrosImpressao(); }

    void usaLayout(int codigo) { tdb.exec(QStringLiteral("update eol set eollaycod = %1").arg(codigo)); }

    // Invoice 3001 of operation type "AC" to customer 101: `itens` items,
    // the observation `observacao`, every layout row of capacity
    // `capacidade`.
    void notaGerada(int itens, const QString &observacao, int capacidade)
    {
        tdb.exec(QStringLiteral(R"(
insert into pro (procod, prodes, proref) select 400 + g, 'ITEM ' || lpad(g::text, 3, '0'), 'I' || g
  from generate_series(1, %1) g;
insert into est (estprocod, estempparcod, est_agrupamento) select 400 + g, 1, 0 from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select 400 + g, 400 + g, 'UN', 'P', 400 + g, 1, 400 + g from generate_series(1, %1) g;
insert into sseg (ssegcod, ssegdes) select 400 + g, 'ITEM ' || lpad(g::text, 3, '0') from generate_series(1, %1) g;
update pro set prosegcod = 1 where procod > 400;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfobs)
  values (31, 1, 101, 3001, '1', 730, 'FT', '2026-03-10', '%3');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcfopcod)
  select 31, 400 + g, 400 + g, 'UN', 1, 1, 1, 8001, 5102 from generate_series(1, %1) g;
update el set elqinf = %2;
)")
                     .arg(itens)
                     .arg(capacidade)
                     .arg(observacao));
    }

    void imprime(const QString &destino, const QString &condicao = {}, QChar natureza = u'S', bool informa = false)
    {
        kv::DespachaNotaFiscal("1", condicao, "", "", "", natureza, destino, QString(), "", "", informa, false);
    }
};

QByteArray configuracao(int layout)
{
    QByteArray c;
    for (const QByteArray &s : kv::QuadroNotaFiscalDe(layout)->configuracao)
        c += s;
    return c;
}

// The pages of a print to a port, without the paper advance that opens
// every page of layouts 18 and 19.
QList<QList<QByteArray>> paginas(const QByteArray &saida, int layout)
{
    const QByteArray avanco = layout == 18 ? QByteArray("\x1bJ\x0b") : layout == 19 ? QByteArray("\x1bJ\x01") : QByteArray();
    return kv::test::PaginasTexto(saida, configuracao(layout), avanco);
}

QStringList rotulos(const QList<QList<QByteArray>> &p)
{
    QStringList r;
    for (const QList<QByteArray> &pagina : p) {
        const auto m = QRegularExpression(QStringLiteral("FOLHA (\\d\\d/\\d\\d)"))
                           .match(QString::fromLatin1(pagina.join('\n')));
        r << (m.hasMatch() ? m.captured(1) : QStringLiteral("?"));
    }
    return r;
}

// A text the page map puts on a page, line and column.
struct Posicao {
    int pagina;
    int linha;
    int coluna;
    const char *texto;
};

template <std::size_t N>
void ConferePosicoes(const QList<QList<QByteArray>> &p, const Posicao (&posicoes)[N])
{
    for (const Posicao &pos : posicoes) {
        const QByteArray texto = kv::test::Cp1252(pos.texto);
        EXPECT_EQ(kv::test::TextoEm(p.value(pos.pagina - 1), pos.linha, pos.coluna, texto.size()), texto)
            << "page " << pos.pagina << ", line " << pos.linha << ", column " << pos.coluna;
    }
}

TEST(LayoutsNFFormularios, EachLayoutToAPortAndToTheFileEqualsItsGolden)
{
    const struct Caso {
        int layout;
        const char *golden;
        const char *arquivo;
    } casos[] = {{25, "nf_layout25", "Nota.txt"}, {26, "nf_layout26", "Nota.txt"}, {18, "nf_layout18", "Nota.txt"},
                 {19, "nf_layout19", "Notas.txt"}};
    for (const Caso &c : casos) {
        for (const bool arquivo : {false, true}) {
            const QString golden = QString::fromLatin1(c.golden) + (arquivo ? u".txt"_qs : u".prn"_qs);
            SCOPED_TRACE(std::to_string(c.layout) + " " + golden.toStdString());
            NotasFormulario n;
            n.usaLayout(c.layout);
            n.imprime(arquivo ? kv::DestinoArquivo : n.porta());
            QByteArray saida;
            if (arquivo) {
                const QString caminho = n.NaMesa(QString::fromLatin1(c.arquivo));
                saida = kv::test::LeArquivo(caminho);
                ASSERT_EQ(n.abertos.size(), 1);
                EXPECT_EQ(n.abertos[0].toLocalFile(), caminho);
            } else {
                saida = n.recebido();
            }
            kv::test::ComparaGolden(saida, golden);
            // A port records the print; the file changes nothing.
            for (const int nota : {2501, 2502}) {
                EXPECT_EQ(n.statusDe(nota), arquivo ? "FT" : "IM") << nota;
                EXPECT_EQ(n.historico(nota), arquivo ? "FT aberto 9" : "FT fechado 9 | IM aberto 9") << nota;
            }
        }
    }
}

// Where layout 25 puts the fields: two item or observation lines a page of
// capacity 3, so 2501 takes pages 1 to 5 (its items on 1 and 2, its six
// observation lines on 3 to 5) and 2502 pages 6 and 7.
TEST(LayoutsNFFormularios, Layout25FieldsStandWhereThePageMapPutsThem)
{
    const Posicao posicoes[] = {
        {1, 4, 134, "002501"}, {1, 5, 95, "X      "}, {1, 11, 9, "VENDA DE MERCADORIA"}, {1, 11, 57, "Dive"},
        {1, 14, 9, "MERCADO ALFA LTDA - 100"}, {1, 14, 98, "       12.345.678/0001-95       "},
        {1, 14, 130, "09/03/2026"},
        // Not "AC": the partner's main address and phone.
        {1, 16, 9, "RUA XV DE NOVEMBRO"}, {1, 16, 79, "              CENTRO              "},
        {1, 16, 113, " 80020-000 "}, {1, 18, 9, "CURITIBA"}, {1, 18, 73, "     4130001000     "},
        {1, 18, 93, "PR "}, {1, 18, 96, "   9012345678    "},
        // Items from line 22, by description.
        {1, 22, 9, "000014  ACUCAR CRISTAL 5KG"}, {1, 22, 87, "     1,0000"},
        // Total: quantity × value sold; the unit value the one that gives
        // it (the net total over the quantity would not add up).
        {1, 23, 9, "000010  ARROZ TIPO 1 5KG"}, {1, 23, 73, "5102"}, {1, 23, 77, " 000  "}, {1, 23, 83, " FD "},
        {1, 23, 87, "     3,0000"}, {1, 23, 98, "     20,00"}, {1, 23, 108, "                 60,00"},
        {1, 23, 130, "             18"},
        // The continued page: its line on 55, the strikes and labels
        // within the 68 lines.
        {1, 55, 9, "*****"}, {1, 55, 129, " Continua ***********"}, {1, 58, 9, "*****"},
        {1, 61, 9, "FOLHA 01/05"}, {1, 62, 9, "*****"}, {1, 66, 132, "002501"}, {1, 68, 9, "*****"},
        {2, 22, 9, "000011  FEIJAO CARIOCA 1KG"}, {2, 22, 87, "     2,5000"},
        {2, 23, 9, "000013  OLEO DE SOJA 900ML"}, {2, 23, 73, "5405"},
        // The observation lines from line 29, two a page, each continued
        // page ending with its continuation line: the discount (3,00)
        // between blank lines, the invoice's text, the company's message.
        {3, 29, 9, " "}, {3, 30, 9, "                                                                                  Desconto : "},
        {3, 30, 102, "               3,00"}, {3, 31, 1, " "}, {3, 55, 129, " Continua "}, {3, 61, 9, "FOLHA 03/05"},
        {4, 29, 9, " "}, {4, 30, 1, "        "}, {4, 31, 1, " "}, {4, 55, 129, " Continua "},
        {4, 61, 9, "FOLHA 04/05"},
        {5, 29, 9, "Entregar após às 8h, pátio dos fundos."}, {5, 30, 9, "Obrigado pela preferência."},
        // The final footer.
        {5, 42, 9, "           79,90"}, {5, 42, 110, "               98,90"}, {5, 44, 9, "           12,50"},
        {5, 44, 110, "              117,95"}, {5, 47, 9, "PEDRO MOTORISTA"}, {5, 47, 87, "1"},
        {5, 47, 106, "       44.555.666/0001-99       "}, {5, 49, 9, "RUA DOS CAMINHOES, CIC"},
        {5, 49, 111, " PR  "}, {5, 49, 116, "    7654321     "},
        {5, 53, 9, "FOLHA 05/05    No Carga: 1600                 Legenda Cl.Fisc"},
        {5, 54, 9, "Cond.Pag.: 30/60/90 DIAS"}, {5, 55, 9, "T.Cob.: CH/DH "},
        {5, 56, 9, "Vendedor: 0050  JOAO VENDEDOR"}, {5, 57, 9, "FANTASIA: ALFA"},
        {5, 58, 9, "Horario de Entrega: 08:00 AS 12:00"}, {5, 59, 9, "Recebe Sabado - SIM"},
        {5, 60, 9, "Pedido: 8001        Pedido do Cliente: PC-2026-0042"},
        {5, 61, 9, "Dev. ref. Nota Fiscal: 000045-1"}, {5, 65, 132, "002501"},
        // "AC": the delivery address; the order asks for the ordinary
        // registration; no company message; no discount; no documents.
        {6, 16, 9, "LINHA 5 KM 3"}, {6, 16, 79, "             INTERIOR             "},
        {6, 18, 73, "     4136661111     "}, {6, 18, 96, "     5556667     "},
        // One item and three observation lines on a capacity of 3: the
        // item and the first on page 6, the other two on page 7.
        {6, 22, 9, "000014  ACUCAR CRISTAL 5KG"}, {6, 29, 9, " "}, {6, 30, 1, " "},
        {6, 55, 129, " Continua "}, {6, 61, 9, "FOLHA 01/02"},
        {7, 29, 1, "        "}, {7, 30, 9, "Acompanha a carga."},
        {7, 53, 9, "FOLHA 02/02"}, {7, 55, 9, "T.Cob.:           "}, {7, 59, 9, "Recebe Sabado - NAO"},
        {7, 61, 1, " "}, {7, 65, 132, "002502"},
    };
    NotasFormulario n;
    n.usaLayout(25);
    n.imprime(n.porta());
    const auto p = paginas(n.recebido(), 25);
    ASSERT_EQ(p.size(), 7);
    ConferePosicoes(p, posicoes);
    // No page runs past the 68-line form, the continued ones included.
    for (const QList<QByteArray> &pagina : p)
        EXPECT_LE(pagina.size(), 68);
}

// The recipient's registration: the producer's, unless an "AC" invoice's
// order asks for the ordinary one; an incoming invoice's X at the right.
// The largest figures print whole on layouts 25, 26, 18 and 19: the
// quantity in its mask, the fraction with its decimals, the unit value that
// gives the total printed.
TEST(LayoutsNFFormularios, TheLargestFiguresPrintWhole)
{
    NotasFormulario n;
    n.tdb.exec(QString::fromLatin1(kv::test::kNotaFigurasGrandes));
    kv::test::ConfereFigurasGrandes({{25, "150.000,0000", "7,2500", true, true},
                                     {26, "150000", "007,25", true, false},
                                     {18, "150.000,0000", "7,2500", true, true},
                                     {19, "150000", "007,25", true, true}},
                                    [&n](int layout) {
                                        n.usaLayout(layout);
                                        n.imprime(n.porta(), QStringLiteral("nfnum = 5001"));
                                        return n.recebido();
                                    });
}

TEST(LayoutsNFFormularios, Layout25RecipientRegistrationAndNature)
{
    const struct Caso {
        const char *operacao;    // of invoice 2502
        const char *acompanha;   // the order's flag
        QChar natureza;
        const char *inscricao;
        int colunaX;
    } casos[] = {
        {"730", "S", u'S', "5556667", 95},
        {"730", "N", u'S', "PR-123.456", 95},
        {"510", "S", u'S', "PR-123.456", 95},
        {"610", "S", u'E', "PR-123.456", 101},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.operacao) + " " + c.acompanha);
        NotasFormulario n;
        n.tdb.exec(QStringLiteral("update nf set nfopnfcod = %1 where nfnum = 2502; update pv set "
                                  "pv_acompanhamento_inscrestadual = '%2' where pvcod = 8004")
                       .arg(QString::fromLatin1(c.operacao), QString::fromLatin1(c.acompanha)));
        n.usaLayout(25);
        n.imprime(n.porta(), QStringLiteral("nfnum = 2502"), c.natureza);
        const auto p = paginas(n.recebido(), 25);
        // The first page's head (the pages themselves are counted above).
        ASSERT_FALSE(p.isEmpty());
        EXPECT_EQ(p[0].value(17).mid(95).trimmed(), QByteArray(c.inscricao));
        EXPECT_EQ(p[0].value(4).trimmed(), "X");
        EXPECT_EQ(p[0].value(4).indexOf('X') + 1, c.colunaX);
    }
}

// Every page counts the pages the print takes: (capacity, item rows,
// observation lines) give the labels of the pages printed. The line total's
// estimate numbered them otherwise ("01/02" on the only page, "04/03").
TEST(LayoutsNFFormularios, EveryPageCountsThePagesThePrintTakes)
{
    const struct Caso {
        int layout;
        int capacidade;
        int itens;
        const char *observacao;
        const char *rotulos;
    } casos[] = {
        // 36 items and the observation head of 2 lines with one line of
        // text: 39 lines, 19 a page of 20, the observation lines counting
        // as item lines do.
        {25, 20, 36, "OBS", "01/03 02/03 03/03"},
        // A line total equal to the capacity prints on one page.
        {25, 20, 17, "OBS", "01/01"},
        // 18 items and the first observation line fill the 19 lines of
        // the page; the other two go on to a second.
        {25, 20, 18, "OBS", "01/02 02/02"},
        // Capacities that leave no item line: one page.
        {25, 0, 5, "OBS", "01/01"}, {25, 1, 5, "OBS", "01/01"},
        // Capacity 2: one line a page, the three items and then the three
        // observation lines.
        {25, 2, 3, "", "01/06 02/06 03/06 04/06 05/06 06/06"},
        // 26: a page holds capacity − 2 items.
        {26, 20, 36, "OBS", "01/03 02/03 03/03"},
        {26, 20, 54, "", "01/04 02/04 03/04 04/04"},
        {26, 20, 18, "", "01/01"},
        {26, 0, 5, "", "01/01"}, {26, 1, 5, "", "01/01"}, {26, 2, 5, "", "01/01"},
        // 19: 18 items a page of 20; exactly 20 lines on one page.
        {19, 20, 36, "OBS", "01/03 02/03 03/03"},
        {19, 20, 19, "OBS", "01/01"},
        // 17 items and the first observation line fill the page; the
        // other observation lines go on to a second.
        {19, 20, 17,
         "UMA OBSERVACAO QUE NAO CABE EM UMA LINHA, UMA OBSERVACAO QUE NAO CABE EM UMA LINHA, UMA OBSERVACAO QUE NAO CABE",
         "01/02 02/02"},
        {19, 0, 5, "", "01/01"}, {19, 2, 5, "", "01/01"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " capacity " + std::to_string(c.capacidade) + " items "
                     + std::to_string(c.itens));
        NotasFormulario n;
        n.notaGerada(c.itens, QString::fromLatin1(c.observacao), c.capacidade);
        n.usaLayout(c.layout);
        n.imprime(n.porta(), QStringLiteral("nfnum = 3001"));
        const auto p = paginas(n.recebido(), c.layout);
        int impressos = 0;
        for (const QList<QByteArray> &pagina : p) {
            impressos += static_cast<int>(pagina.join('\n').count("ITEM "));
            EXPECT_LE(pagina.size(), c.layout == 25 ? 68 : 88);
        }
        EXPECT_EQ(rotulos(p).join(u' '), QString::fromLatin1(c.rotulos));
        EXPECT_EQ(impressos, c.itens) << "every item printed once";
        EXPECT_EQ(n.statusDe(3001), "IM");
    }
}

// Layout 26 page by page: a capacity of 3 leaves one item or observation
// line a page, so 2501 takes pages 1 to 8 (its four observation lines on
// 5 to 8) and 2502, whose three lines are the capacity, page 9. The
// line-spacing codes open lines 3 and 9 and are left out of the columns.
TEST(LayoutsNFFormularios, Layout26FieldsStandWhereThePageMapPutsThem)
{
    const Posicao posicoes[] = {
        {1, 1, 130, "002501"}, {1, 2, 88, "X"}, {1, 8, 1, "VENDA DE MERCADORIA"}, {1, 8, 40, "Diverso"},
        {1, 12, 1, "MERCADO ALFA LTDA"}, {1, 12, 71, "     100      "}, {1, 12, 85, "       12.345.678/0001-95        "},
        {1, 12, 118, "        09/03/2026"},
        // The delivery address, the time of leaving.
        {1, 15, 1, "RUA DAS FLORES"}, {1, 15, 69, "           CENTRO            "}, {1, 15, 98, "     80010-000      "},
        {1, 15, 118, "        10/03/2026"}, {1, 18, 1, "CURITIBA"}, {1, 18, 51, "         4133330000         "},
        {1, 18, 79, "  PR  "}, {1, 18, 85, "           9012345678            "}, {1, 18, 118, "          14:30:00"},
        // The item: reference, unit sale value and quantity × it.
        {1, 22, 1, "ACU5          ACUCAR CRISTAL 5KG"}, {1, 22, 80, "000  FD "}, {1, 22, 88, "    001"},
        {1, 22, 95, "              19,90"}, {1, 22, 114, "              19,90"},
        {1, 54, 1, "*****"}, {1, 54, 120, " Continua ******"}, {1, 60, 1, "*****"}, {1, 71, 134, "*"},
        {1, 74, 1, "            FOLHA 01/08"}, {1, 75, 1, "*****"}, {1, 77, 72, "*"},
        {1, 83, 30, "ALFA - 100"}, {1, 83, 125, "    002501"},
        {2, 22, 1, "ARZ5          ARROZ TIPO 1 5KG"}, {2, 22, 88, "    003"}, {2, 22, 114, "              60,00"},
        // The discount in front of one paragraph: the items' tax message,
        // the company's message, the order's observation (no nfobs for a
        // sale); one line a page, each continued page ending with its
        // continuation line.
        {5, 22, 1, ""}, {5, 54, 120, " Continua "}, {5, 74, 1, "            FOLHA 05/08"},
        {6, 22, 1, "                                                                                                      Desconto : "},
        {6, 22, 114, "               3,00"}, {6, 54, 120, " Continua "}, {6, 74, 1, "            FOLHA 06/08"},
        {7, 22, 1, " "}, {7, 54, 120, " Continua "}, {7, 74, 1, "            FOLHA 07/08"},
        {8, 22, 1, "ICMS retido por substituicao. Obrigado pela preferência. Descarregar na doca 2."},
        // The final footer.
        {8, 60, 1, "              79,90"}, {8, 60, 109, "                     98,90"},
        {8, 63, 1, "                    12,50"}, {8, 63, 109, "                    117,95"},
        {8, 67, 1, "PEDRO MOTORISTA"}, {8, 67, 81, "1"}, {8, 67, 107, "     44.555.666/0001-99      "},
        {8, 69, 1, "RUA DOS CAMINHOES CIC"}, {8, 69, 101, "  PR  "},
        {8, 71, 1, "        7,50         "}, {8, 71, 22, "         Diversas          "},
        {8, 71, 94, "        52,35         "}, {8, 71, 116, "        50,00         "},
        {8, 74, 1, "            FOLHA 08/08         Car.: 1600          Ped.Cli.: PC-2026-"},
        {8, 75, 1, "Pg: 30/60/90 DIAS                    Cob: CHEQUE"},
        {8, 76, 1, "Fantasia: ALFA                      Vend: JOAO"}, {8, 77, 1, "Dev.NF: 000045-1"},
        {8, 83, 30, "ALFA - 100"}, {8, 83, 125, "    002501"},
        // 2502 to a producer: no loading, its own observation left out.
        {9, 67, 1, "                                                                  "}, {9, 67, 81, "2"},
        {9, 74, 1, "            FOLHA 01/01         Car.: 0000"}, {9, 77, 1, " "},
        {9, 83, 30, "BOA VISTA - 102"},
    };
    NotasFormulario n;
    n.usaLayout(26);
    n.imprime(n.porta());
    auto p = paginas(n.recebido(), 26);
    ASSERT_EQ(p.size(), 9);
    for (QList<QByteArray> &pagina : p) {
        ASSERT_GE(pagina.size(), 9);
        EXPECT_TRUE(pagina[2].startsWith("\x1b\x33\x1b"));
        EXPECT_TRUE(pagina[8].startsWith("\x1b\x30"));
        pagina[2].remove(0, 3);
        pagina[8].remove(0, 2);
        EXPECT_LE(pagina.size(), 88);
    }
    EXPECT_EQ(p[4].value(21), "") << "the observation lines open with an empty line";
    ConferePosicoes(p, posicoes);
}

// Layout 18 page by page: two item or observation lines a page of
// capacity 3, so 2501 takes pages 1 and 2 with its nine observation lines
// on pages 3 to 7; 2502 pages 8 to 10. The
// paper advance opens every page and lines 2 and 83 carry the number in
// double width.
TEST(LayoutsNFFormularios, Layout18FieldsStandWhereThePageMapPutsThem)
{
    const Posicao posicoes[] = {
        {1, 2, 1, "\x0e                                                               002501\x14"},
        {1, 5, 100, "X            "}, {1, 10, 1, "VENDA DE MERCADORIA"}, {1, 10, 45, "     Diversos     "},
        {1, 13, 1, "MERCADO ALFA LTDA - 100"}, {1, 13, 95, "      12.345.678/0001-95      "},
        {1, 13, 125, "       09/03/2026"}, {1, 15, 1, "RUA XV DE NOVEMBRO"}, {1, 17, 92, "           9012345678            "},
        // The documents that stand, four to a line; the delivery address
        // from column 73.
        {1, 20, 1, "  1  08/04/2026 58,98         "}, {1, 20, 31, "  2  08/05/2026 58,97         "},
        {1, 24, 73, "RUA DAS FLORES, CENTRO CURITIBA-PR 80010-000 Fone: 4133330000"},
        // Items by section and sub-section from line 29, with their
        // classification letters.
        {1, 29, 1, "000010       GRAOS ARROZ 5KG"}, {1, 29, 60, " A  000  FD "}, {1, 29, 72, "        3,0000"},
        {1, 29, 86, "            20,00"}, {1, 29, 103, "               60,00"}, {1, 29, 123, "    18"},
        {1, 30, 1, "000011       GRAOS FEIJAO 1KG"}, {1, 30, 60, " B  "},
        {1, 55, 1, "*****"}, {1, 55, 121, " Continua ***********"}, {1, 58, 141, "*"}, {1, 67, 141, "*"},
        {1, 70, 1, "FOLHA 01/07              "}, {1, 77, 70, "*"},
        {1, 83, 1, "\x0e                                                               002501\x14"},
        {2, 29, 1, "000014       MERCEARIA ACUCAR 5KG"}, {2, 29, 60, " C  "}, {2, 30, 60, " D  "},
        // The observation lines, then the RENASEM lines in reverse order of
        // first appearance: two a page from line 29, each continued page
        // ending with its continuation line.
        {3, 29, 1, " "}, {3, 30, 82, " Desconto : "}, {3, 30, 94, "               3,00"},
        {3, 55, 121, " Continua "}, {3, 70, 1, "FOLHA 03/07"}, {4, 29, 1, " "},
        {4, 55, 121, " Continua "}, {5, 29, 1, "Entregar após às 8h, pátio dos fundos."},
        {5, 30, 1, "Obrigado pela preferência."}, {5, 55, 121, " Continua "}, {6, 29, 1, " "},
        {6, 30, 1, "RENASEM : RN-200"}, {6, 55, 121, " Continua "}, {7, 29, 1, "RENASEM : RN-100"},
        // The final footer with the legend beside the order data.
        {7, 58, 1, "                        79,90"}, {7, 58, 118, "                   98,90"},
        {7, 60, 118, "                  117,95"}, {7, 63, 1, "PEDRO MOTORISTA"}, {7, 63, 86, "1"},
        {7, 63, 116, "    44.555.666/0001-99    "}, {7, 65, 1, "RUA DOS CAMINHOES, CIC"},
        {7, 67, 26, "         VOLUMES          "}, {7, 67, 104, "         52,35 kg         "}, {7, 67, 130, "   50 kg    "},
        {7, 70, 1, "FOLHA 07/07    No Carga: 1600                          Legenda Cl.Fisc"},
        {7, 71, 1, "Vendedor: 0050  JOAO VENDEDOR"}, {7, 71, 55, "A - 1006.30.21  "},
        {7, 72, 1, "FANTASIA: ALFA"}, {7, 72, 55, "B - 0713.33.19  "},
        {7, 73, 1, "Cliente: 0100       Forma de Pagto: CH/DH"}, {7, 73, 55, "C - 1701.14.00  "},
        {7, 74, 1, "Horario de Entrega: 08:00 AS 12:00"}, {7, 74, 55, "D - 1507.90.11  "},
        {7, 75, 1, "Recebe Sabado - SIM"}, {7, 76, 1, "Pedido: 8001        Pedido do Cliente: PC-2026-0042"},
        {7, 77, 1, "Dev. ref. Nota Fiscal: 000045-1"},
        // "AC": the delivery address on line 15 and beside the documents.
        {8, 15, 1, "LINHA 5 KM 3"}, {8, 17, 92, "             5556667             "},
        {8, 24, 73, "LINHA 5 KM 3, INTERIOR CURITIBA-PR 83000-100 Fone: 4136661111"},
        // Its item and first observation line on page 8, the other four
        // two a page.
        {8, 29, 1, "000014       MERCEARIA ACUCAR 5KG"}, {8, 30, 1, " "}, {8, 70, 1, "FOLHA 01/03"},
        {9, 30, 1, "Acompanha a carga."}, {9, 70, 1, "FOLHA 02/03"},
        {10, 29, 1, " "}, {10, 30, 1, "RENASEM : RN-100"},
        {10, 70, 1, "FOLHA 03/03    No Carga: 0000"}, {10, 73, 1, "Cliente: 0102       Forma de Pagto: "},
    };
    NotasFormulario n;
    n.usaLayout(18);
    n.imprime(n.porta());
    const auto p = paginas(n.recebido(), 18);
    ASSERT_EQ(p.size(), 10);
    ConferePosicoes(p, posicoes);
}

// Layout 18's classification letters: one per distinct code in order of
// printing, the empty code included; the legend lists six at most.
TEST(LayoutsNFFormularios, Layout18ClassificationLegend)
{
    const struct Caso {
        const char *codigos;  // of items 1 to 7, by "|"
        const char *letras;   // printed on the item lines
        const char *legenda;  // lines 71 to 76 from column 55
    } casos[] = {
        {"C1|C1|C1|C1|C1|C1|C1", "AAAAAAA", "A - C1|||||"},
        {"C1|C2|C3||C5|C6|C7", "ABCDEFG", "A - C1|B - C2|C - C3|D -|E - C5|F - C6"},
        {"C2|C1|C2|C1|C2|C1|C2", "ABABABA", "A - C2|B - C1||||"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigos);
        NotasFormulario n;
        n.notaGerada(7, QStringLiteral("OBS"), 40);
        const QStringList codigos = QString::fromLatin1(c.codigos).split(u'|');
        for (int i = 0; i < codigos.size(); ++i)
            n.tdb.exec(QStringLiteral("update est set estclfiscal = '%1' where estprocod = %2").arg(codigos[i]).arg(401 + i));
        n.usaLayout(18);
        n.imprime(n.porta(), QStringLiteral("nfnum = 3001"));
        const auto p = paginas(n.recebido(), 18);
        ASSERT_EQ(p.size(), 1);
        QByteArray letras;
        for (int l = 29; l < 36; ++l)
            letras += p[0].value(l - 1).mid(59, 4).trimmed();
        EXPECT_EQ(letras, QByteArray(c.letras));
        QList<QByteArray> legenda;
        for (int l = 71; l <= 76; ++l)
            legenda << p[0].value(l - 1).mid(54).trimmed();
        EXPECT_EQ(legenda.join('|'), QByteArray(c.legenda));
    }
}

// Layout 18's documents: twelve at most, four to a line on lines 20 to
// 22; "Forma de Pagto" shows the kind of the row where the block stopped.
TEST(LayoutsNFFormularios, Layout18TwelveDocumentsAndTheKindWhereTheyStopped)
{
    const struct Caso {
        int documentos;
        const char *linha22;  // the last document line, trimmed
        const char *forma;
    } casos[] = {
        {13, "9  29/12/2026 1,00            10 05/01/2027 1,00            11 12/01/2027 1,00            12 19/01/2027 1,00", "DIN"},
        {12, "9  29/12/2026 1,00            10 05/01/2027 1,00            11 12/01/2027 1,00            12 19/01/2027 1,00", "DIN"},
        {5, "", "DIN"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.documentos);
        NotasFormulario n;
        n.notaGerada(1, QStringLiteral("OBS"), 40);
        // The last document is of kind "DIN", the others cheques.
        n.tdb.exec(QStringLiteral(R"(
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values (41, 1, 'CRC', 3001, '1', 101);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select 41, 1, g, 3, date '2026-10-27' + 7 * g, 1, 'A' from generate_series(1, %1) g;
insert into doc (doccod, docempparcod, docsta, doctccod, docdvenc, docv)
  select 910 + g, 1, 'AB', case when g = %1 then 2 else 3 end, date '2026-10-27' + 7 * g, 1 from generate_series(1, %1) g;
insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod)
  select 1, 41, g, 910 + g from generate_series(1, %1) g;
)")
                       .arg(c.documentos));
        n.usaLayout(18);
        n.imprime(n.porta(), QStringLiteral("nfnum = 3001"));
        const auto p = paginas(n.recebido(), 18);
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].value(21).trimmed(), QByteArray(c.linha22));
        EXPECT_EQ(p[0].value(72).mid(20).trimmed(), QByteArray("Forma de Pagto: ") + c.forma);
    }
}

// Layout 19 page by page: a capacity of 3 leaves one item line a page
// (capacity − 2), so 2501 takes pages 1 to 5 and 2502 pages 6 and 7; every line
// under the number stands one further down than its count.
TEST(LayoutsNFFormularios, Layout19FieldsStandWhereThePageMapPutsThem)
{
    const Posicao posicoes[] = {
        {1, 2, 90, "X            "}, {1, 2, 103, "                           002501"},
        {1, 3, 1, ""}, {1, 7, 23, "VENDA DE MERCADORIA"}, {1, 7, 52, "Divers"},
        {1, 10, 23, "MERCADO ALFA LTDA - 100"}, {1, 10, 99, " 12.345.678/0001-95 "},
        {1, 10, 119, "      09/03/2026"}, {1, 12, 23, "RUA DAS FLORES"}, {1, 12, 119, "      10/03/2026"},
        {1, 14, 23, "CURITIBA"}, {1, 14, 117, "        14:25:36"},
        {1, 17, 23, "1        08/04/2026       58,98       2        08/05/2026"}, {1, 21, 23, "ALFA"},
        // The discount of 3,00 over a printed total of 60,00.
        {1, 26, 23, "14      ACUCAR CRISTAL 5KG"}, {2, 26, 23, "10      ARROZ TIPO 1 5KG"},
        {2, 26, 81, "5102 000  FD    003   20,00      60,00  5,0      3,00 18"},
        {1, 55, 23, "*****"}, {1, 55, 123, " Continua ******"}, {1, 58, 136, "*"}, {1, 69, 23, "FOLHA 01/05"},
        {1, 70, 23, "     **********"}, {1, 71, 23, "          **********"}, {1, 74, 23, "      **********"},
        {1, 82, 55, "MERCADO ALFA LTDA - 100"}, {1, 82, 116, "002501"},
        // The blank line after the items, then the paragraph without
        // accents on a page of its own, the fifth of five.
        {4, 27, 23, " "}, {5, 26, 23, "Entregar apos as 8h, patio dos fundos.   Obrigado pela preferencia."},
        {5, 58, 23, "                  79,90"}, {5, 60, 115, "               117,95"},
        {5, 63, 23, "PEDRO MOTORISTA"}, {5, 63, 96, "1"}, {5, 65, 23, "RUA DOS CAMINHOES, CIC"},
        {5, 67, 23, "8                  "}, {5, 67, 102, "      52,35       "},
        {5, 69, 23, "FOLHA 05/05              No Carga: 1600"},
        {5, 70, 28, "        8001        "}, {5, 72, 29, "        0100        "}, {5, 73, 30, "JOAO VENDEDOR"},
        {5, 75, 23, "Ped.Cli: PC-2026-0042"}, {5, 76, 23, "Dev.NF:000045-1"},
        // No loading: the carrier's comma alone, "No Carga: " without code.
        {7, 65, 23, ",                                                         "}, {7, 69, 48, "No Carga:  "},
    };
    NotasFormulario n;
    n.usaLayout(19);
    n.imprime(n.porta());
    const auto p = paginas(n.recebido(), 19);
    ASSERT_EQ(p.size(), 7);
    ConferePosicoes(p, posicoes);
    for (const QList<QByteArray> &pagina : p)
        EXPECT_EQ(pagina.value(2), "") << "the uncounted empty line 3";
}

// Layout 19's instalments: six at most, three to a line on lines 17 and 18.
TEST(LayoutsNFFormularios, Layout19PrintsSixOfSevenInstalments)
{
    NotasFormulario n;
    n.notaGerada(1, QStringLiteral("OBS"), 40);
    n.tdb.exec(QStringLiteral(R"(
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values (41, 1, 'CRC', 3001, '1', 101);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select 41, 1, g, 1, date '2026-04-01' + g, g, 'A' from generate_series(1, 7) g;
)"));
    n.usaLayout(19);
    n.imprime(n.porta(), QStringLiteral("nfnum = 3001"));
    const auto p = paginas(n.recebido(), 19);
    ASSERT_EQ(p.size(), 1);
    const QByteArray parcelas = p[0].value(16) + p[0].value(17) + p[0].value(18);
    for (int g = 1; g <= 6; ++g)
        EXPECT_TRUE(parcelas.contains(QStringLiteral("0%1/04/2026").arg(g + 1).toLatin1())) << g;
    EXPECT_FALSE(parcelas.contains("08/04/2026"));
    EXPECT_EQ(p[0].value(16).mid(22, 9), "1        ");
    EXPECT_EQ(p[0].value(17).mid(22 + 76, 9), "6        ");
    EXPECT_EQ(p[0].value(18).trimmed(), "");
}

// Layout 19's form feeds: after every invoice and at every page break,
// into the file too. The count
// message comes before the editor opens.
TEST(LayoutsNFFormularios, Layout19FeedsFormsIntoTheFileAndCountsBeforeTheEditor)
{
    const struct Caso {
        const char *condicao;
        int avancos;
        const char *mensagem;
    } casos[] = {
        // 2502's observation lines open a second page.
        {"nfnum = 2502", 2, "Foi impressa 1 Nota Fiscal."},
        {"nfnum in (2501, 2502)", 7, "Foram impressas 2 Notas Fiscais."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.condicao);
        NotasFormulario n;
        n.usaLayout(19);
        kv::ModalScript script;
        script.press("&OK");
        std::size_t mostradasAoAbrir = 99;
        kv::AbreEnderecoHook = [&](const QUrl &) { mostradasAoAbrir = script.shown().size(); };
        n.imprime(kv::DestinoArquivo, QString::fromLatin1(c.condicao), u'S', true);
        EXPECT_EQ(mostradasAoAbrir, 1u) << "the message before the editor";
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.last().text.endsWith(QString::fromLatin1(c.mensagem))) << script.last().text.toStdString();
        const QByteArray arquivo = kv::test::LeArquivo(n.NaMesa(QStringLiteral("Notas.txt")));
        EXPECT_EQ(arquivo.count('\x0c'), c.avancos);
        EXPECT_EQ(arquivo.count('\x1b'), arquivo.count("\x1bJ\x01")) << "no set-up sequence";
        EXPECT_EQ(n.statusDe(2502), "FT");
    }
    // An empty selection (the entry called directly: the dispatcher finds
    // no layout without an invoice) still feeds one form.
    NotasFormulario n;
    kv::ImprimeNFLayout19(QStringLiteral("select * from nf where nfnum = 9999"), QString(), kv::DestinoArquivo, false);
    EXPECT_EQ(kv::test::LeArquivo(n.NaMesa(QStringLiteral("Notas.txt"))), "\x0c");
}

// Layout 26's observation paragraph by operation type: "DF" and "AR" open
// it with the invoice's observation and read only a supplier's tax
// messages; other types print every item's tax message.
TEST(LayoutsNFFormularios, Layout26ObservationByOperationType)
{
    const struct Caso {
        const char *tipo;
        const char *esperado;
    } casos[] = {
        {"DF", "OBS NOTA   Obrigado pela preferência."},
        {"AR", "OBS NOTA   Obrigado pela preferência."},
        {"VE", "MSG FISCAL Obrigado pela preferência."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        NotasFormulario n;
        n.tdb.exec(QStringLiteral(R"(
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (740, 'OPERACAO', 'S', '%1', 'NFE', 1, 'C');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 740, 26);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfobs)
  values (61, 1, 101, 4001, '1', 740, 'FT', '2026-03-10', 'OBS NOTA');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfivv, nfippcod, nfigtcfopcod, nfigtmens)
  values (61, 14, 14, 'FD', 1, 19.9, 19.9, 8004, 5102, 'MSG FISCAL');
update el set elqinf = 20;
)")
                       .arg(QString::fromLatin1(c.tipo)));
        n.usaLayout(26);
        n.imprime(n.porta(), QStringLiteral("nfnum = 4001"));
        const auto p = paginas(n.recebido(), 26);
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].value(22), " ") << "one blank line in front without a discount";
        EXPECT_EQ(p[0].value(23), kv::test::Cp1252(c.esperado));
    }
}

// Control bytes in the file written for "<Arquivo>": layout 26's spacing
// codes right after the line ends of lines 2 and 8 of every page; no
// set-up sequence and no form feed in any file.
TEST(LayoutsNFFormularios, ControlBytesOfTheFile)
{
    const struct Caso {
        int layout;
        const char *arquivo;
        int paginas;                 // of the two invoices, on a port
        QList<std::pair<QByteArray, int>> porPagina; // the codes and how often each page holds them
    } casos[] = {
        {25, "Nota.txt", 7, {}},
        {26, "Nota.txt", 9, {{QByteArray("\r\n\x1b\x33\x1b \r\n"), 1}, {QByteArray("\r\n\x1b\x30 \r\n"), 1}}},
        // The paper advance before line 1; the number's double width on
        // lines 2 and 83.
        {18, "Nota.txt", 10, {{QByteArray("\x1bJ\x0b \r\n\x0e "), 1}, {QByteArray(" \r\n\x0e "), 2}, {QByteArray("\x14\r\n"), 2}}},
        // The paper advance at every page head, an empty line under line 2.
        {19, "Notas.txt", 7, {{QByteArray("\x1bJ\x01 \r\n"), 1}, {QByteArray("\r\n\r\n \r\n"), 1}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        NotasFormulario n;
        n.usaLayout(c.layout);
        n.imprime(kv::DestinoArquivo);
        const QByteArray arquivo = kv::test::LeArquivo(n.NaMesa(QString::fromLatin1(c.arquivo)));
        EXPECT_EQ(arquivo.count('\x0c'), c.layout == 19 ? c.paginas : 0) << "form feeds in layout 19's file only";
        qsizetype codigos = 0;
        for (const auto &[codigo, vezes] : c.porPagina) {
            EXPECT_EQ(arquivo.count(codigo), c.paginas * vezes) << codigo.toHex().constData();
            codigos += c.paginas * vezes * codigo.count('\x1b');
        }
        EXPECT_EQ(arquivo.count('\x1b'), codigos) << "nothing but the page codes";
        n.imprime(n.porta());
        EXPECT_EQ(n.recebido().count('\x0c'), c.paginas);
        EXPECT_TRUE(n.recebido().startsWith(configuracao(c.layout)));
    }
}

// A port that cannot be opened records nothing; the error reaches the
// caller without the count message.
TEST(LayoutsNFFormularios, APortThatCannotBeOpenedRecordsNothing)
{
    for (const int layout : {25, 26, 18}) {
        SCOPED_TRACE(layout);
        NotasFormulario n;
        n.usaLayout(layout);
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_ANY_THROW(
            n.imprime(n.PortaArquivo(QStringLiteral("LPT2"), n.NaMesa("sem/pasta/lpt2.prn")), {}, u'S', true));
        EXPECT_TRUE(script.shown().empty());
        for (const int nota : {2501, 2502})
            EXPECT_EQ(n.statusDe(nota), "FT") << nota;
    }
}

} // namespace
