/*
 * Tests the Zezuri fiscal book. The small rule helpers come first: the ICMS base of an item, the
 * operation-type filter, the option checks and the book's file name. Then GeradorZezuri runs over
 * a seeded database, and its pipe-delimited output is compared with golden files and inspected
 * record by record. The LivroZezuri fixture seeds the declaring company, and Mes adds a month of
 * invoices, titles, services and freight documents. Gera runs the generator with callbacks that
 * keep the CFOP confirmation question and the progress lines, and GeraLinhas also passes every
 * produced file through ConfereContagens.
 */
#include "fiscal/files/zezuri/GeradorZezuri.h"

#include "fiscal/files/LivroPipe.h"
#include "fiscal/files/tests/ApoioLivroPipe.h"

#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "tests/support/RelogioServidor.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::fiscal::GeradorZezuri;
using kv::fiscal::OpcoesZezuri;
using kv::test::CamposPipe;
using kv::test::DoTipo;
using kv::test::Linhas;

namespace {

// Binds the shared golden comparison to this folder of golden files, so each test names only the
// file.
void ComparaGolden(const QString &arquivo, const char *nome)
{
    kv::test::ComparaGolden(arquivo, "fiscal/files/zezuri/tests/golden", nome);
}

// Field n (1-based, the register code being 1) of a line.
QByteArray Campo(const QByteArray &linha, int n)
{
    // Field n maps to index n - 1. value() returns an empty array for a missing field, so a short
    // line fails the comparison instead of crashing.
    return CamposPipe(linha).value(n - 1);
}

// The text in the file's code page.
QByteArray W(const char *utf8)
{
    // Expected texts containing accented letters are turned into one byte per character so that
    // they match the book's bytes, as in the block E rows.
    return QString::fromUtf8(utf8).toLatin1();
}

TEST(ZezuriRegras, TheICMSBaseOfAnItemLine)
{
    // Each row gives the CST, the item's base, its value, its other expenses and the expected
    // text. The CSTs ending in 60, 40, 41 and 90, with origin digit 0, 1 or 2, take value plus
    // other expenses. The rows with 000, 020, 010, 070 and an empty CST keep the base.
    struct Caso {
        const char *cst, *base, *valor, *outras, *esperado;
    } const casos[] = {
        {"000", "120.004", "120", "5", "120,00"},  // the item's base, rounded
        {"020", "26.675", "40", "0", "26,68"},
        {"060", "999", "100", "5", "105,00"},      // value plus other expenses, whatever the base
        {"160", "0", "10.005", "0", "10,00"},
        {"260", "1", "10", "0.01", "10,01"},
        {"040", "50", "50", "0", "50,00"},
        {"140", "50", "60", "0", "60,00"},
        {"240", "50", "60", "1", "61,00"},
        {"041", "0", "30", "2", "32,00"},
        {"141", "0", "30", "0", "30,00"},
        {"241", "0", "31", "0", "31,00"},
        {"090", "7", "70", "0", "70,00"},
        {"190", "7", "71", "0", "71,00"},
        {"290", "0", "1", "1", "2,00"},
        {"010", "250", "200", "3", "250,00"},
        {"070", "33", "100", "0", "33,00"},
        {"", "12", "100", "0", "12,00"},
    };
    for (const Caso &c : casos) {
        auto d = [](const char *v) { return kv::Decimal::fromString(QString::fromLatin1(v)); };
        // ValorPipe writes a comma and two decimals. The rows fix the rounding each path shows:
        // 26.675 as a base becomes 26,68, while 10.005 as a value becomes 10,00.
        EXPECT_EQ(kv::fiscal::ValorPipe(
                      kv::fiscal::BaseICMSItem(QString::fromLatin1(c.cst), d(c.base), d(c.valor), d(c.outras))),
                  QLatin1String(c.esperado))
            << c.cst;
    }
}

TEST(ZezuriRegras, TheOperationTypesFollowTheFourBoxes)
{
    // Each flag adds one CRLF-ended line of codes inside the in-list, and a false flag leaves only
    // the CRLF, so the list always has the same number of lines. 'BO', 'SR' and 'TF' appear in
    // both the third and the fourth group, so repeated codes are expected.
    const QString todos = kv::fiscal::FiltroTiposOperacao(true, true, true, true);
    EXPECT_EQ(todos, " and opnftopnfcod in ( 'blabla' \r\n ,'VE','VI','VV' \r\n ,'CO','IM' \r\n"
                     " ,'BO','DF','SR','TF' \r\n ,'BO','DC','DB','SR','TF','AR' \r\n )\r\n");
    EXPECT_EQ(kv::fiscal::FiltroTiposOperacao(true, false, false, false),
              " and opnftopnfcod in ( 'blabla' \r\n ,'VE','VI','VV' \r\n\r\n\r\n\r\n )\r\n");
    // With every flag off, the fixed first element still keeps the list from being empty.
    EXPECT_EQ(kv::fiscal::FiltroTiposOperacao(false, false, false, false),
              " and opnftopnfcod in ( 'blabla' \r\n\r\n\r\n\r\n\r\n )\r\n");
}

TEST(ZezuriRegras, ChecksBeforeTheRun)
{
    QTemporaryDir pasta;
    OpcoesZezuri o;
    o.dtInicio = QDate(2024, 1, 1);
    o.dtFim = QDate(2023, 12, 31);
    o.pasta = pasta.path();
    // An end date before the start date gives this message; the equal bounds below pass with an
    // empty text.
    EXPECT_EQ(kv::fiscal::VerificaOpcoesZezuri(o), "A data inicial deve ser anterior ou igual a data final.");
    o.dtFim = o.dtInicio;
    EXPECT_EQ(kv::fiscal::VerificaOpcoesZezuri(o), "");
    // An empty or missing folder gives the same message, with the quoted path on its second line;
    // the path is empty in the first case.
    o.pasta.clear();
    EXPECT_EQ(kv::fiscal::VerificaOpcoesZezuri(o), "Local Inexistente.\r\n\"\"");
    o.pasta = pasta.filePath(QStringLiteral("nao_existe"));
    EXPECT_EQ(kv::fiscal::VerificaOpcoesZezuri(o), "Local Inexistente.\r\n\"" + o.pasta + "\"");
    // The book's name is ZEZURI_ followed by both bounds as ddMMyyyy, inside the given folder.
    EXPECT_EQ(kv::fiscal::ArquivoZezuri(pasta.path(), QDate(2024, 3, 7), QDate(2024, 3, 7)),
              QDir(pasta.path()).filePath("ZEZURI_07032024_07032024.txt"));
}

// Company 1 in the Distrito Federal under 'LR', January 2024.
struct LivroZezuri : kv::test::BancoConectado, ::testing::Test {
    LivroZezuri()
    {
        vuzov = &db;
        CodigoEmpresa = 1;
        // The program folder is temporary, so the month test can put a softwarehouse.ini there for
        // record 0125 without touching any real folder.
        kv::DefinePastaPrograma(programa.path());
        // A fixed server clock keeps any date the generator reads from the server the same from
        // run to run, so the golden files can compare byte for byte.
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-02-05 09:00:00-03"));
        tdb.exec("insert into mun (muncod, mundes, munufsigla, muncodibge) values "
                 "(9201, 'BRASILIA', 'DF', 5300108), (9202, 'GOIANIA', 'GO', 5208707), "
                 "(9299, 'EXTERIOR', 'EX', 9999999)");
        tdb.exec("insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod, parpaiscod, parcep, "
                 "parrua, parbai, parfone, parfax, paremail) values "
                 "(1, 'KELVORA DISTRIBUIDORA LTDA', 'KELVORA', '12345678000195', '0744455500199', 9201, 1058, "
                 "'70.040-010', 'SCS QUADRA 2', 'ASA SUL', '(61) 3333-4444', '', 'fiscal@kelvora.com.br')");
        // The company starts under regime 1; the regime test rewrites this column to 2 and 3 and
        // regenerates.
        tdb.exec("insert into emp (empparcod, empregtribcod, emp_cont_nome, emp_cont_cnpj, emp_cont_cpf, emp_cont_crc, "
                 "emp_cont_uf, emp_cont_cep, emp_cont_rua, emp_cont_bairro, emp_cont_fone, emp_cont_fax, "
                 "emp_cont_email) values (1, 1, 'ANA CONTADORA', '', '12345678909', 'DF-012345/O-6', 'DF', "
                 "'70000-000', 'SCN QUADRA 1', 'ASA NORTE', '6133330000', '', 'ana@contab.com.br')");
    }
    // Undoes the constructor's three global settings, so the next test starts from none of them.
    ~LivroZezuri() override
    {
        kv::DefinePastaPrograma(QString());
        CodigoEmpresa = 0;
        vuzov = nullptr;
    }

    // The month: a cash sale (CST 000 and 020 with a base reduction) to a
    // CPF customer, an instalment sale with two titles (CST 060 with other
    // expenses, an ST item and an unlisted CFOP), a transfer registered at
    // the last moment of the month, a cancelled sale, a purchase with an
    // unlisted entry CFOP, an import from a foreign partner, a service note
    // of the last day with two ISS rates, a freight bill, a CT-e authorised
    // and cancelled, one without protocol, and a sale of February.
    void Mes()
    {
        tdb.exec("insert into pais (paiscod, paisdes, paiscodibge) values (2496, 'ESTADOS UNIDOS', 2496)");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod, parpaiscod, parcep, parrua, "
                 "parbai, parfone, parfax) values "
                 "(2, 'KELVORA FILIAL GO', '12345678000276', '109876543', 9202, 1058, '74000-000', 'RUA 2', "
                 "'CENTRO', '', ''), "
                 "(9, 'JOAO DA SILVA', '12345678909', 'ISENTO', 9201, 1058, '70.000-100', 'QUADRA 9 | CASA 2', "
                 "'GUARA', '6199990000', ''), "
                 "(10, 'MERCADO GOIAS LTDA', '11222333000181', '10.123.456-7', 9202, 1058, '75000', 'RUA 10', "
                 "'CENTRO', '', ''), "
                 "(11, 'FORNECEDOR GO SA', '98765432000110', '123456789', 9202, 1058, '74100-000', 'RUA 11', "
                 "'SETOR SUL', '', ''), "
                 "(12, 'IMPORT CO', '', '', 9299, 2496, '', '5TH AVENUE', '', '', ''), "
                 "(13, 'TRANSPORTADORA RAPIDA LTDA', '33444555000166', '0755566600144', 9201, 1058, '71000-000', "
                 "'SIA TRECHO 3', 'SIA', '', ''), "
                 "(14, 'CLIENTE CTE LTDA', '44555666000177', '', 9202, 1058, '74200-000', 'RUA 14', 'CENTRO', '', ''), "
                 "(15, 'CLIENTE SERVICO LTDA', '55666777000188', '0766677700155', 9201, 1058, '70200-000', "
                 "'SCS QUADRA 5', 'ASA SUL', '', '')");
        tdb.exec("insert into cli (cliparcod, climuncodent) values (9, 9201), (10, 9202), (14, 9202), (15, 9201)");
        tdb.exec("insert into cfop (cfopcod, cfopnat, cfopdes) values "
                 "(1404, 'E', 'ENTRADA DE MERCADORIA SUJEITA A ST'), (2102, 'E', 'COMPRA PARA COMERCIALIZACAO'), "
                 "(3102, 'E', 'COMPRA DO EXTERIOR'), (5102, 'S', 'VENDA DE MERCADORIA'), "
                 "(5152, 'S', 'TRANSFERENCIA DE MERCADORIA'), (5401, 'S', 'VENDA DE PRODUCAO DO ESTABELECIMENTO EM "
                 "OPERACAO COM PRODUTO SUJEITO A ST'), (5403, 'S', 'VENDA COM ST'), "
                 "(5405, 'S', 'VENDA ST SUBSTITUIDO') on conflict do nothing");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta, "
                 "opnfpis_cst, opnfgtcode, opnfgtcodi) values "
                 "(1, 1, 'COMPRA', 'CO', 'E', 'NF', 'GC', null, null, null), "
                 "(2, 1, 'VENDA', 'VE', 'S', 'NF', 'GC', null, null, null), "
                 "(3, 1, 'TRANSFERENCIA', 'TF', 'S', 'NF', 'C', null, null, null), "
                 "(4, 1, 'IMPORTACAO', 'IM', 'E', 'NF', 'GC', null, null, null), "
                 "(5, 1, 'PRESTACAO DE SERVICO', 'SE', 'S', 'NF', 'GC', '01', 1, 2), "
                 "(6, 1, 'FRETE SOBRE COMPRAS', 'CT', 'E', 'NF', 'GC', null, null, null), "
                 "(7, 1, 'CONHECIMENTO EMITIDO', 'CT', 'S', 'NF', 'GC', null, null, null)");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'BOA MESA')");
        tdb.exec("insert into app (appcod, appdes) values (1, 'REVENDA')");
        tdb.exec("insert into gt (gtcod, gtcstcod, gtaliqicms, gtpercredbc) values (1, '000', 12, 0), "
                 "(2, '020', 17, 33.33)");
        tdb.exec("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values "
                 "(1, 'DF', 'DF', '1006.30.21', 1), (2, 'DF', 'DF', '1006.30.21', 1), (1, 'DF', 'GO', '0713.33.19', 1), "
                 "(1, 'DF', 'DF', '0713.33.19', 2), (2, 'DF', 'DF', '0713.33.19', 2)");
        tdb.exec("insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_cstdevol) values "
                 "('01', 1, '50'), ('03', 1, '51'), ('01', 2, '70'), ('03', 2, '71')");
        tdb.exec("insert into pro (procod, prodes, proncm, promarcascod) values "
                 "(501, 'ARROZ TIPO 1 5KG', '1006.30.21', 1), (502, 'FEIJAO CARIOCA 1KG', '0713.33.19', 1), "
                 "(503, 'OLEO DE SOJA 900ML', '1507.90.11', 1)");
        tdb.exec("insert into est (estprocod, estempparcod, estgenero, estappcod, estcstpiscofinscod, estnatreceita, "
                 "estcustocompra, estcustoreal) values "
                 "(501, 1, '10', 1, '01', '', 18.5, 17), (502, 1, '07', 1, '03', '101', 0, 6.25), "
                 "(503, 1, '15', 1, '04', '', null, null)");
        tdb.exec("insert into uve (uvecod, uveprocod, uveun, uvedes, uvetipo, uvemult) values "
                 "(5010, 501, 'FD', 'FARDO', 'P', 1), (5012, 501, 'DP', 'DISPLAY', 'S', 12), "
                 "(5020, 502, 'PC', 'PACOTE', 'P', 1), (5030, 503, 'CX', 'CAIXA', 'P', 1)");
        // The transfer is registered at the month's last fraction of a second and the February
        // sale at midnight of the next day. Together they fix where the period ends.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfmodelo, nfopnfcod, nfsta, nfespecie, "
                 "nfcadhorario, nfdtemi, nfdtsai, nftipofrete, nfvldesc) values "
                 "(100, 1, 9, 1001, '1', '55', 2, 'NO', 'NF', '2024-01-05 10:00', '2024-01-05', '2024-01-06', 'C', 1), "
                 "(101, 1, 10, 1002, '1', '55', 2, 'NO', 'NF', '2024-01-10 08:00', '2024-01-10', '2024-01-10', 'F', 0), "
                 "(102, 1, 2, 1003, '1', '55', 3, 'NO', 'NF', '2024-01-31 23:59:59.9', '2024-01-31', '2024-01-31', "
                 "'C', 0), "
                 "(103, 1, 9, 1004, '1', '55', 2, 'EX', 'NF', '2024-01-15 11:00', '2024-01-15', '2024-01-15', 'C', 0), "
                 "(104, 1, 11, 77, '2', '55', 1, 'NO', 'NF', '2024-01-08 14:00', '2024-01-06', '2024-01-06', 'F', 0), "
                 "(105, 1, 12, 5, '1', '55', 4, 'NO', 'NF', '2024-01-20 16:00', '2024-01-18', '2024-01-18', 'F', 0), "
                 "(106, 1, 9, 1005, '1', '55', 2, 'NO', 'NF', '2024-02-01 00:00', '2024-02-01', '2024-02-01', 'C', 0)");
        // Invoice 100's key holds blanks and dots around its 44 digits; the month test expects
        // REG2 to carry the digits alone.
        tdb.exec("insert into nfe (nfenfcod, nfechave) values "
                 "(100, '5324 0112.3456.7800 0195 5500 1000 0010 0110 0000 1001'), "
                 "(101, '53240112345678000195550010000010021000001002'), "
                 "(102, '53240112345678000195550010000010031000001003'), "
                 "(103, '53240112345678000195550010000010041000001004'), "
                 "(104, '52240198765432000110550020000000771000000077'), "
                 "(105, '53240112345678000195550010000000051000000005'), "
                 "(106, '53240212345678000195550010000010051000001005')");
        // These item values feed the C300 lines checked later. For example, the CST 060 row has
        // base 999, value 100 and other expenses 5, and its ICMS base must come out as 105,00.
        tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nficfopcod, nficstcod, nfiqtde, "
                 "nfivlunit, nfivl, nfivldesc, nfibcicms, nfialiqicms, nfivlicms, nfibcicmsst, nfivlicmsst, "
                 "nfialiqipi, nfivlipi, nficstipicod, nfivloutrasdesp, nfivlfrete, nfivlseguro, nfipercredbcicms, "
                 "nficstpiscofinscod, nfialiqpis, nfialiqcofins, nfivlpis, nfivlcofins, nfivlisento, nfivloutros) "
                 "values "
                 "(100, 1, 501, 5012, 5102, '000', 2, 60.123456, 120.25, 1, 120.25, 12, 14.43, 0, 0, 0, 0, null, "
                 "0, 0, 0, 0, '01', 1.65, 7.6, 1.98, 9.14, 0, 0), "
                 "(100, 1, 502, 5020, 5102, '020', 4, 10, 40, 0, 26.67, 17, 4.53, 0, 0, 0, 0, '53', 0, 0, 0, 33.33, "
                 "'03', 0, 0, 0, 0, 0, 0), "
                 "(101, 1, 503, 5030, 5405, '060', 10, 10, 100, 0, 999, 0, 0, 0, 0, 0, 0, '', 5, 2, 1, 0, "
                 "'04', 0, 0, 0, 0, 0, 100), "
                 "(101, 1, 501, 5010, 5403, '010', 5, 20, 100, 0, 100, 12, 12, 120, 8.4, 0, 0, null, 0, 0, 0, 0, "
                 "'01', 1.65, 7.6, 1.65, 7.6, 0, 0), "
                 "(101, 1, 502, 5020, 5401, '010', 1, 10, 10, 0, 10, 12, 1.2, 12, 0.84, 0, 0, null, 0, 0, 0, 0, "
                 "'01', 1.65, 7.6, 0.17, 0.76, 0, 0), "
                 "(102, 1, 501, 5010, 5152, '000', 3, 18.5, 55.5, 0, 55.5, 12, 6.66, 0, 0, 0, 0, null, 0, 0, 0, 0, "
                 "'01', 0, 0, 0, 0, 0, 0), "
                 "(103, 1, 501, 5010, 5102, '000', 7, 20, 140, 0, 140, 12, 16.8, 0, 0, 0, 0, null, 0, 0, 0, 0, "
                 "'01', 1.65, 7.6, 2.31, 10.64, 0, 0), "
                 "(104, 1, 502, 5020, 2102, '000', 30, 10, 300, 0, 300, 7, 21, 0, 0, 10, 30, '00', 0, 0, 1.5, 0, "
                 "'50', 1.65, 7.6, 4.95, 22.8, 0, 0), "
                 "(104, 1, 503, 5030, 1404, '060', 2, 10, 20, 0, 0, 0, 0, 0, 0, 0, 0, null, 0, 0, 0, 0, "
                 "'70', 0, 0, 0, 0, 0, 20), "
                 "(105, 1, 501, 5010, 3102, '000', 100, 9.5, 950, 0, 950, 12, 114, 0, 0, 0, 0, null, 0, 0, 0, 0, "
                 "'50', 1.65, 7.6, 15.68, 72.2, 0, 0), "
                 "(106, 1, 501, 5010, 5102, '000', 1, 10, 10, 0, 10, 12, 1.2, 0, 0, 0, 0, null, 0, 0, 0, 0, "
                 "'01', 0, 0, 0, 0, 0, 0)");
        // The cash sale's title falls due on its day; the instalment sale
        // has two titles, the first with the collection type.
        tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (1, 'DUPLICATA', 'DP'), (2, 'DINHEIRO', 'DN')");
        // Each title's total matches its instalments: 701's 150 is 75 + 75, and 702 has a single
        // 69.24. Title 703 belongs to the February sale and must not appear.
        tdb.exec("insert into cpr (cprcod, cprempparcod, cprnfcod, cprtipo, cprvt, cprdemi) values "
                 "(700, 1, 100, 'CRV', 158.78, '2024-01-05 10:00'), (701, 1, 101, 'CRV', 150, '2024-01-10 08:00'), "
                 "(702, 1, 101, 'CRV', 69.24, '2024-01-10 08:00'), (703, 1, 106, 'CRV', 10, '2024-02-01 00:00')");
        // The instalment of title 702 has no collection type; the month test expects its C030 to
        // show 99 with an empty description.
        tdb.exec("insert into cprpg (cprpgcod, cprpgcprcod, cprpgcprempparcod, cprpgdvenc, cprpgv, cprpgtccod) values "
                 "(1, 700, 1, '2024-01-05', 158.78, 2), (1, 701, 1, '2024-02-09', 75, 1), "
                 "(2, 701, 1, '2024-03-10', 75, 1), (1, 702, 1, '2024-04-09', 69.24, null), "
                 "(1, 703, 1, '2024-03-01', 10, 1)");
        tdb.exec("insert into proserv (proservcod, proservdes, proservun, proservncm) values "
                 "(700, 'CONSULTORIA FISCAL', 'HR', '00000000'), (701, 'AUDITORIA', 'HR', '00000000')");
        tdb.exec("insert into serv (servcod, servempparcod, servcliparcod, servopnfcod, servsta, servnfserie, "
                 "servnfnum, servdtemi, servcadhorario, servvltotal, servvldesc) values "
                 "(300, 1, 15, 5, 'NO', 'A', 55, '2024-01-31', '2024-01-31 15:00', 500, 10)");
        // Two service items at ISS rates 2 and 5, with bases 300 and 200, become the note's two
        // A020 lines.
        tdb.exec("insert into servi (serviservcod, serviservempparcod, serviproservcod, servialiqissqn, servibasecalc, "
                 "servivlissqn) values (300, 1, 700, 2, 300, 6), (300, 1, 701, 5, 200, 10)");
        tdb.exec("insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_remetente_cod, cfrete_modelo, cfrete_serie, "
                 "cfrete_subserie, cfrete_conhecimento, cfrete_demi, cfrete_dlan, cfrete_opnfcod, "
                 "cfrete_comp_totalserv, cfrete_frete, cfrete_cst, cfrete_cfop, cfrete_comp_bcicms, "
                 "cfrete_comp_aliqicms, cfrete_comp_vicms, cfrete_comp_isento, cfrete_comp_outros) values "
                 "(1, 1, 13, '08', '1', '', 4455, '2024-01-09', '2024-01-10', 6, 350, '1', '000', '1352', 350, 12, "
                 "42, 0, 0)");
        tdb.exec("insert into cte (ctecod, cteempparcod, ctedestparcod, ctemodelo, cteserie, ctenum, ctedtemi, "
                 "ctedtsai, cteopnfcod, ctevl, cterespseguro, ctecstcod, ctecfopcod, ctebcicms, ctealiqicms, "
                 "ctevlicms, ctesta) values "
                 "(1, 1, 14, '57', '1', 900, '2024-01-15', '2024-01-16', 7, 800, 4, 0, 5353, 800, 12, 96, 'NO'), "
                 "(2, 1, 9, '57', '1', 901, '2024-01-16', '2024-01-16', 7, 100, 3, 0, 5353, 100, 12, 12, 'NO')");
        // CT-e 1 has both an authorisation and a cancellation protocol. CT-e 2 has empty ones and
        // must stay out of block D.
        tdb.exec("insert into ctexml (ctexmlctecod, ctexml_infprot_nprot, ctexml_infcanc_nprot) values "
                 "(1, '353240000000001', '353240000000002'), (2, '', '')");
    }

    // Options for company 1's whole fixture month, written to the temporary folder. Tests change
    // single fields from here, such as the filter boxes, natureza, finalidade or the typed
    // amounts.
    OpcoesZezuri Opcoes() const
    {
        OpcoesZezuri o;
        o.empresa = 1;
        o.dtInicio = QDate(2024, 1, 1);
        o.dtFim = QDate(2024, 1, 31);
        o.pasta = pasta.path();
        return o;
    }
    // Runs the book; the CFOP question is answered with `sim` and kept.
    bool Gera(const OpcoesZezuri &o, bool sim = true)
    {
        GeradorZezuri g(o);
        // Every confirmation text is kept in call order, and `sim` decides whether the run goes
        // on.
        g.Confirma = [this, sim](const QString &texto) {
            perguntas << texto;
            return sim;
        };
        // progresso holds only the lines given since the generator last asked for a clear.
        g.LimpaProgresso = [this] { progresso.clear(); };
        g.Progresso = [this](const QString &linha) { progresso << linha; };
        return g.Executa();
    }
    QList<QByteArray> GeraLinhas(const OpcoesZezuri &o)
    {
        // The run must return true, but the file is read even if it did not, so the checks that
        // follow still report what was written.
        EXPECT_TRUE(Gera(o));
        const QList<QByteArray> linhas = Linhas(Arquivo());
        kv::test::ConfereContagens(linhas);
        return linhas;
    }
    // The month run's output, named by the ArquivoZezuri pattern.
    QString Arquivo() const { return QDir(pasta.path()).filePath(QStringLiteral("ZEZURI_01012024_31012024.txt")); }

    QTemporaryDir pasta, programa;
    QStringList perguntas, progresso;
};

TEST_F(LivroZezuri, AnEmptyDayGivesTheOpeningRecordsOfBlock0Only)
{
    OpcoesZezuri o = Opcoes();
    // A single-day run with only the company seeded, so no CFOP is used and no question is asked.
    o.dtFim = o.dtInicio;
    ASSERT_TRUE(Gera(o));
    EXPECT_TRUE(perguntas.isEmpty()) << "no unlisted CFOP, no question";
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("ZEZURI_01012024_01012024.txt"));
    ComparaGolden(arquivo, "ZEZURI_vazio.txt");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray tudo = f.readAll();
    // Record 0001, with indicator 0, must be followed at once by 0005 in the raw bytes, with CR LF
    // between them.
    EXPECT_TRUE(tudo.contains("\r\n|0001|0|\r\n|0005|"));

    const QList<QByteArray> linhas = Linhas(arquivo);
    kv::test::ConfereContagens(linhas);
    QList<QByteArray> bloco0;
    // REG4 and REG5 lines follow 0200 records, so they are gathered with block 0 even though their
    // codes do not start with 0.
    for (const QByteArray &l : linhas)
        if (l.startsWith("|0") || l.startsWith("|REG4|") || l.startsWith("|REG5|"))
            bloco0 << Campo(l, 1);
    EXPECT_EQ(bloco0, QList<QByteArray>({"0000", "0001", "0005", "0100", "0125", "0990"}));
    // 0990 counts block 0's six lines, from 0000 up to and including itself.
    EXPECT_TRUE(linhas.contains("|0990|6|"));
    EXPECT_EQ(linhas[0], "|0000|LFPD|003|002|00|01012024|01012024|0|0|KELVORA DISTRIBUIDORA LTDA|12345678000195|||DF|"
                         "0744455500199|5300108|||N|");
    // Every empty block holds just its opener and closer, a count of 2; block H has one record
    // more even when empty.
    for (const char *fechamento : {"|A990|2|", "|B990|2|", "|C990|2|", "|D990|2|", "|H990|3|", "|8990|2|"})
        EXPECT_TRUE(linhas.contains(fechamento)) << fechamento;
    // E360 of an empty period with nothing typed: every value zero.
    EXPECT_EQ(DoTipo(linhas, "|E360|").value(0), "|E360" + QByteArray("|0,00").repeated(21) + "|");
    // The first progress line names the period as dd/MM/yyyy, and the last two report success.
    EXPECT_EQ(progresso.first(), "Exportando ATO COTEPE ADAPTADO para Zezuri no período 01/01/2024 a 01/01/2024...");
    EXPECT_EQ(progresso.mid(progresso.size() - 2), QStringList({"ok!", "Arquivo gerado com sucesso."}));
}

TEST_F(LivroZezuri, TheMonthIsWrittenAsItsGoldenFile)
{
    Mes();
    // The ini's keys fill record 0125 in order. The file has no Fax key, so that field stays empty
    // between phone and e-mail.
    QFile ini(programa.filePath(QStringLiteral("softwarehouse.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SoftwareHouse]\nNome=SOFTWARE LTDA\nCNPJ=11111111000191\nCPF=22222222222\nFone=6132220000\n"
              "Email=suporte@software.com.br\n");
    ini.close();
    OpcoesZezuri o = Opcoes();
    // finalidade 1 appears as field 5 of record 0000 ("01"), where the empty-day run had "00".
    o.finalidade = 1;
    const QList<QByteArray> linhas = GeraLinhas(o);
    // Exactly one question, listing 1404 and 5401 with their descriptions cut short with "...".
    // Gera answers yes, so the file is written.
    ASSERT_EQ(perguntas.size(), 1);
    const QString tracos(103, QLatin1Char('-'));
    EXPECT_EQ(perguntas[0], "CFOPs não cadastrados para ATO_COTEPE:\r\n" + tracos
                                + "\r\n1404 :: ENTRADA DE MERCADORIA SUJEITA A ST\r\n"
                                  "5401 :: VENDA DE PRODUCAO DO ESTABELECIMENTO EM OPERACAO C...\r\n"
                                + tracos + "\r\nDeseja gerar mesmo assim?");
    ComparaGolden(Arquivo(), "ZEZURI_mes.txt");
    // Every record of a register has that register's field count (a bar in
    // a name would add one).
    QHash<QByteArray, qsizetype> campos;
    for (const QByteArray &l : linhas) {
        const QList<QByteArray> c = CamposPipe(l);
        ASSERT_FALSE(c.isEmpty());
        // value() falls back to the current size, so the first record of each register passes and
        // fixes the count every later record of that register must match.
        const qsizetype n = campos.value(c[0], c.size());
        EXPECT_EQ(c.size(), n) << l.constData();
        campos.insert(c[0], n);
    }

    EXPECT_TRUE(linhas[0].startsWith("|0000|LFPD|003|002|01|01012024|31012024|"));
    EXPECT_EQ(DoTipo(linhas, "|0125|").value(0),
              "|0125|SOFTWARE LTDA|11111111000191|22222222222|6132220000||suporte@software.com.br|");

    // Participants: the CPF customer, the foreign partner, the freight
    // sender and the CT-e receiver with a protocol; not the February one.
    QList<QByteArray> codigos;
    // Participant codes are partner numbers padded to ten digits, in ascending order, and each
    // partner appears once even when it has several documents.
    for (const QByteArray &l : DoTipo(linhas, "|0150|"))
        codigos << Campo(l, 2);
    EXPECT_EQ(codigos, QList<QByteArray>({"0000000002", "0000000009", "0000000010", "0000000011", "0000000012",
                                          "0000000013", "0000000014", "0000000015"}));
    // The foreign partner's country code is padded to five digits and its municipality is written
    // as seven zeros.
    EXPECT_EQ(DoTipo(linhas, "|0150|0000000012|").value(0),
              "|0150|0000000012|IMPORT CO|02496||||||||0000000|||");
    // The CPF customer leaves the CNPJ field empty and fills the CPF field; its state and IBGE
    // code come from municipality 9201.
    EXPECT_EQ(DoTipo(linhas, "|0150|0000000009|").value(0),
              "|0150|0000000009|JOAO DA SILVA|01058||12345678909|||DF|ISENTO||5300108|||");
    // The bar inside a street becomes a blank, so the record keeps its
    // fields; ISENTO gives 0.
    EXPECT_TRUE(linhas.contains("|0175|70000100|QUADRA 9   CASA 2|||GUARA|||6199990000||BRASILIA|1|0|0||"));
    // A five-digit postal code is padded with zeros on the left to eight digits, and dots and
    // dashes are dropped.
    EXPECT_TRUE(linhas.contains("|0175|00075000|RUA 10|||CENTRO|||||GOIANIA|1|1|0||"));

    // Items: each 0200 followed by REG4 and REG5; CST '03' gives '4' in
    // REG4 (and '3' in REG3 below); no DF rule leaves the group empty.
    const QList<QByteArray> i0200 = DoTipo(linhas, "|0200|");
    ASSERT_FALSE(i0200.isEmpty());
    // Each item line is followed directly by its REG4, which always has 59 fields, and then by
    // REG5 beginning with DF and 0.
    for (const QByteArray &l : i0200) {
        const qsizetype i = linhas.indexOf(l);
        EXPECT_TRUE(linhas[i + 1].startsWith("|REG4|")) << l.constData();
        EXPECT_EQ(CamposPipe(linhas[i + 1]).size(), 59);
        EXPECT_TRUE(linhas[i + 2].startsWith("|REG5|DF|0|")) << l.constData();
    }
    const QByteArray reg4Feijao = linhas[linhas.indexOf("|0200|0000000502|FEIJAO CARIOCA 1KG|07||") + 1];
    // A purchase cost of 0 counts as absent, so the cost falls back to the real cost of 6.25.
    EXPECT_EQ(Campo(reg4Feijao, 3), "6,25") << "no purchase cost: the real cost";
    EXPECT_EQ(Campo(reg4Feijao, 5), "07133319");
    // The CST 020 and the 33,33 reduction come from the DF rule for this NCM under regime 1, which
    // points to tax group 2.
    EXPECT_EQ(Campo(reg4Feijao, 14), "020");
    EXPECT_EQ(Campo(reg4Feijao, 16), "33,33");
    EXPECT_EQ(Campo(reg4Feijao, 48), "4");
    // The PIS/COFINS CST 03 and its return CST 51, taken from the cstpiscofins row for regime 1.
    EXPECT_EQ(Campo(reg4Feijao, 51) + ' ' + Campo(reg4Feijao, 52), "03 51");
    EXPECT_EQ(Campo(reg4Feijao, 56), "101");
    const QByteArray reg4Oleo = linhas[linhas.indexOf("|0200|0000000503|OLEO DE SOJA 900ML|15||") + 1];
    // The oil's NCM has no trib row, so its CST is empty and its reduction is 0,00.
    EXPECT_EQ(Campo(reg4Oleo, 14) + ' ' + Campo(reg4Oleo, 15), " 0,00");
    // The services of the service note become 0200 items too, under their own codes.
    EXPECT_TRUE(linhas.contains("|0200|0000000700|CONSULTORIA FISCAL|||")) << "the service of the note";

    // Natures: the cancelled invoice's and the freight documents' count.
    QList<QByteArray> naturezas;
    for (const QByteArray &l : DoTipo(linhas, "|0400|"))
        naturezas << Campo(l, 2);
    EXPECT_EQ(naturezas, QList<QByteArray>({"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_TRUE(linhas.contains("|0450|599|Outros estornos de debitos - Estorno das Saidas|"));
    EXPECT_TRUE(DoTipo(linhas, "|0450|102|").isEmpty());

    // Service note of the last day: one line per ISS rate.
    EXPECT_EQ(DoTipo(linhas, "|A020|").size(), 2);
    // The line at rate 2 repeats the note's total of 500 and discount of 10, with its own base of
    // 300 and ISS of 6.
    EXPECT_TRUE(linhas.contains("|A020|1|0|0000000015|55|00|A|A|55|31012024|9101|9201|5|500,00|0|0,00|10,00|500,00|"
                                "0,00|0,00|0,00|300,00|6,00|0,00|0,00||"));

    // Invoices: cash, instalment, transfer, cancelled; REG2 field 35.
    struct CasoNota {
        const char *numero;
        const char *tipopagto, *reg2;
    } const notas[] = {{"1001", "0", "V"}, {"1002", "1", "P"}, {"1003", "0", "O"}, {"1004", "0", "C"},
                       {"77", "0", "V"}};
    const QList<QByteArray> c020 = DoTipo(linhas, "|C020|");
    // Six C020 lines: the five invoices in the table plus the import.
    EXPECT_EQ(c020.size(), 6) << "the February sale is out";
    for (const CasoNota &n : notas) {
        SCOPED_TRACE(n.numero);
        qsizetype i = -1;
        // The last matching line wins; each invoice number appears only once here, so the search
        // is unambiguous.
        for (qsizetype k = 0; k < linhas.size(); ++k)
            if (linhas[k].startsWith("|C020|") && Campo(linhas[k], 8) == n.numero)
                i = k;
        ASSERT_GE(i, 0);
        EXPECT_EQ(Campo(linhas[i], 13), n.tipopagto);
        ASSERT_TRUE(linhas[i + 1].startsWith("|REG2|"));
        EXPECT_EQ(CamposPipe(linhas[i + 1]).size(), 43);
        EXPECT_EQ(Campo(linhas[i + 1], 35), n.reg2);
    }
    // Field 4, the participant, is empty, field 6 is 02 and the value is zero.
    EXPECT_TRUE(c020.contains("|C020|1|0||55|02|1|1004|15012024|15012024|2|0,00|0|0,00|0,00|0||||||||||0|"))
        << "the cancelled sale keeps its identification only";
    // Field 9 holds the emission date and field 10 the later registration date.
    EXPECT_TRUE(c020.contains("|C020|0|1|0000000011|55|00|2|77|06012024|08012024|1|320,00|0|0,00|320,00|1||||||||||1|"))
        << "an entry's date is its registration";
    // The key with blanks and dots keeps its digits.
    EXPECT_TRUE(linhas.contains("|REG2|0|0|N|0|0|0||||||||0||||0|0|0|0|0|0|0|N|||||||1|0|V|N||||00|"
                                "53240112345678000195550010000010011000001001|||"));

    // Two titles of the instalment sale: only the first names the type.
    const qsizetype venda = linhas.indexOf(DoTipo(linhas, "|C020|1|0|0000000010|").value(0));
    ASSERT_GE(venda, 0);
    // Title 701 carries DUPLICATA and its two instalments. 702, whose instalment has no type,
    // shows 99 and an empty description.
    EXPECT_EQ(linhas.mid(venda + 2, 5),
              QList<QByteArray>({"|C030|0|00|DUPLICATA|701|2|150,00|", "|C035|1|09022024|75,00|",
                                 "|C035|2|10032024|75,00|", "|C030|0|99||702|1|69,24|", "|C035|1|09042024|69,24|"}));

    // Items: CST 060 with other expenses takes value plus expenses; CST
    // 020 with a reduction; no IPI CST gives 99; the cancelled sale none.
    EXPECT_TRUE(linhas.contains("|C300|3|0000000503|10,0000|10,0000|CX|100,00|0,00|0|1507.90.11|||060|5405|105,00|"
                                "0,00|0,00|0,00|0,00|0,00|99|100,00|0,00|0,00|0||0,00|"));
    // The unit price of 60.123456 is written with four decimals as 60,1235, and quantities also
    // take four decimals.
    EXPECT_TRUE(linhas.contains("|C300|1|0000000501|60,1235|2,0000|FD|120,25|1,00|0|1006.30.21|||000|5102|120,25|"
                                "12,00|14,43|0,00|0,00|0,00|99|120,25|0,00|0,00|0||0,00|"));
    // The last field, 66,67, is 100 minus the 33,33 reduction; the IPI CST 53 given on the item
    // replaces the default 99.
    EXPECT_TRUE(linhas.contains("|C300|2|0000000502|10,0000|4,0000|PC|40,00|0,00|0|0713.33.19|||020|5102|26,67|"
                                "17,00|4,53|0,00|0,00|0,00|53|40,00|0,00|0,00|1||66,67|"));
    const qsizetype cancelada = linhas.indexOf(DoTipo(linhas, "|C020|1|0||55|02|").value(0));
    ASSERT_GE(cancelada, 0);
    // The cancelled sale's C020 is followed by its REG2 and then by no item.
    EXPECT_FALSE(linhas[cancelada + 2].startsWith("|C300|"));
    // REG3 under 'LR': CST 03 gives regime 3 here.
    const qsizetype feijao = linhas.indexOf(
        "|C300|2|0000000502|10,0000|4,0000|PC|40,00|0,00|0|0713.33.19|||020|5102|26,67|17,00|4,53|0,00|0,00|0,00|53|"
        "40,00|0,00|0,00|1||66,67|");
    EXPECT_EQ(linhas[feijao + 1], "|REG3|0,00|0,00|0,00|02|1|||||||||0|0|0|0|0|0|3|||03|0,00|0,00|0,00|03|0,00|0,00|"
                                  "0,00|01|101|1|1|0|||||");

    // Freight documents: the freight bill's sender as in 0150, the CT-e
    // cancelled after its authorisation; the CT-e without protocol is out.
    EXPECT_EQ(DoTipo(linhas, "|D020|"),
              QList<QByteArray>({"|D020|0|1|0000000013|08|00|1||4455|09012024|10012024|6|350,00|0,00|1|350,00|000|"
                                 "1352|350,00|12,00|42,00||0,00|0,00|",
                                 "|D020|1|0|0000000014|57|02|1||900|15012024|16012024|7|800,00|0,00|0|800,00|0|5353|"
                                 "800,00|12,00|96,00||0,00|0,00|"}));

    // Block E: 5401 adds to no sum; 0450 599 adds the ST, E340 599 not.
    EXPECT_TRUE(linhas.contains(W("|E340|599|25,62|||0|Outros estornos de debitos - Estorno das Saidas|599|")));
    EXPECT_TRUE(linhas.contains(W("|E340|000|25,62|||0|Debito: saídas internas|000|")));
    // Row 002 takes 8,40, which is the 5403 item's ST alone; the 5401 item's 0,84 does not enter
    // it.
    EXPECT_TRUE(linhas.contains(
        W("|E350|002|8,40|21022024|1350|||0|ICMS da substituição tributária pelas saídas para o Estado|000|")));
    // Row 499 appears only when other credits are typed, and this run types none.
    EXPECT_TRUE(DoTipo(linhas, "|E340|499|").isEmpty());
    const QList<QByteArray> e360 = CamposPipe(DoTipo(linhas, "|E360|").value(0));
    ASSERT_EQ(e360.size(), 22);
    EXPECT_EQ(e360[16], "8,40") << "saida_st_e";
    // Block 9: the tally's registers with REG2 to REG5 among them.
    for (const char *r : {"|9900|REG2|6|", "|9900|REG3|", "|9900|REG4|", "|9900|REG5|"})
        EXPECT_FALSE(DoTipo(linhas, r).isEmpty()) << r;
    // The 9999 total equals the sum of the 9900 tallies for every other register, plus the 9990
    // and 9999 lines themselves.
    int soma = 0;
    for (const QByteArray &l : DoTipo(linhas, "|9900|"))
        if (Campo(l, 2) != "9990" && Campo(l, 2) != "9999")
            soma += Campo(l, 3).toInt();
    EXPECT_EQ("|9999|" + QByteArray::number(soma + 2) + "|", linhas.last());
}

TEST_F(LivroZezuri, OnlySalesKeepPurchasesAndImportsOutOfEveryInvoiceRecord)
{
    Mes();
    OpcoesZezuri o = Opcoes();
    // Only the remaining box filters invoices: field 11 of every C020 is operation 2, the sale,
    // and the cancelled sale stays because it uses that operation.
    o.compras = o.entradas = o.saidas = false;
    const QList<QByteArray> linhas = GeraLinhas(o);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].contains("1404 :: ")) << "the check ignores the filters";
    for (const QByteArray &l : DoTipo(linhas, "|C020|"))
        EXPECT_EQ(Campo(l, 11), "2") << l.constData();
    QList<QByteArray> naturezas;
    for (const QByteArray &l : DoTipo(linhas, "|0400|"))
        naturezas << Campo(l, 2);
    // Natures 5, 6 and 7 remain: the service, freight bill and CT-e operations are not narrowed by
    // the boxes.
    EXPECT_EQ(naturezas, QList<QByteArray>({"2", "5", "6", "7"}));
    // The purchase, import and transfer drop out of the participants, the E310 CFOP rows and the
    // 0450/E340 codes tied to them, while the 5102 sales stay.
    for (const char *fora : {"|0150|0000000011|", "|0150|0000000012|", "|0150|0000000002|", "|E310|2102|",
                             "|E310|3102|", "|E310|1404|", "|E310|5152|", "|0450|299|", "|0450|300|", "|0450|301|",
                             "|E340|299|", "|E340|301|"})
        EXPECT_TRUE(DoTipo(linhas, fora).isEmpty()) << fora;
    EXPECT_FALSE(DoTipo(linhas, "|E310|5102|").isEmpty());
    // "Entradas" keeps only entry operations.
    o = Opcoes();
    // natureza 1 keeps the two entry invoices, the purchase and the import, each with 0 in field
    // 2.
    o.natureza = 1;
    const QList<QByteArray> entradas = GeraLinhas(o);
    for (const QByteArray &l : DoTipo(entradas, "|C020|"))
        EXPECT_EQ(Campo(l, 2), "0") << l.constData();
    EXPECT_EQ(DoTipo(entradas, "|C020|").size(), 2);
}

// A cancelled invoice lists only its operation in block 0 and has no items
// in block C; an invoice without an electronic-invoice record is not a
// document of block C but its partner, items and sums count; internal ST
// sales give one E350 row 002 per state of the partners, each with an
// empty state, interstate ones a row 999 per state with the state.
TEST_F(LivroZezuri, CancelledAndNonElectronicInvoicesAndTheObligationsPerState)
{
    tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod, parpaiscod) values "
             "(20, 'CLIENTE CANCELADO', '11111111000111', '1', 9201, 1058), "
             "(21, 'CLIENTE DF', '22222222000122', '2', 9201, 1058), "
             "(22, 'CLIENTE GO', '33333333000133', '3', 9201, 1058)");
    // The customer's delivery municipality decides its state.
    tdb.exec("insert into cli (cliparcod, climuncodent) values (20, 9201), (21, 9201), (22, 9202)");
    tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
             "(2, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), (8, 1, 'VENDA ESPECIAL', 'VE', 'S', 'NF', 'GC')");
    tdb.exec("insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA'), (5403, 'S', 'VENDA ST'), "
             "(6403, 'S', 'VENDA ST INTERESTADUAL') on conflict do nothing");
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'M')");
    tdb.exec("insert into app (appcod, appdes) values (1, 'A')");
    tdb.exec("insert into pro (procod, prodes, proncm, promarcascod) values (601, 'CANCELADO', '1', 1), "
             "(602, 'VENDIDO', '2', 1)");
    tdb.exec("insert into est (estprocod, estempparcod, estappcod) values (601, 1, 1), (602, 1, 1)");
    tdb.exec("insert into uve (uvecod, uveprocod, uveun, uvetipo) values (6010, 601, 'UN', 'P'), "
             "(6020, 602, 'UN', 'P')");
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, "
             "nfcadhorario, nfdtemi, nfdtsai) values "
             "(200, 1, 20, 1, '1', 8, 'EX', 'NF', '2024-01-03 10:00', '2024-01-03', '2024-01-03'), "
             "(201, 1, 21, 2, '1', 2, 'NO', 'NF', '2024-01-04 10:00', '2024-01-04', '2024-01-04'), "
             "(202, 1, 22, 3, '1', 2, 'NO', 'NF', '2024-01-05 10:00', '2024-01-05', '2024-01-05'), "
             "(203, 1, 22, 4, '1', 2, 'NO', 'NF', '2024-01-06 10:00', '2024-01-06', '2024-01-06')");
    tdb.exec("insert into nfe (nfenfcod, nfechave) values (200, '1'), (202, '3'), (203, '4')");
    // Internal 5403 sales carry ST values of 3 and 5 to a DF customer and a GO customer; the
    // interstate 6403 sale carries 7.
    tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nficfopcod, nficstcod, nfivl, "
             "nfivlicms, nfivlicmsst) values (200, 1, 601, 6010, 5102, '000', 100, 12, 0), "
             "(201, 1, 602, 6020, 5403, '010', 100, 12, 3), (202, 1, 602, 6020, 5403, '010', 100, 12, 5), "
             "(203, 1, 602, 6020, 6403, '010', 100, 12, 7)");
    const QList<QByteArray> linhas = GeraLinhas(Opcoes());
    QList<QByteArray> participantes, itens, naturezas, notas;
    for (const QByteArray &l : DoTipo(linhas, "|0150|"))
        participantes << Campo(l, 2);
    for (const QByteArray &l : DoTipo(linhas, "|0200|"))
        itens << Campo(l, 2);
    for (const QByteArray &l : DoTipo(linhas, "|0400|"))
        naturezas << Campo(l, 2);
    for (const QByteArray &l : DoTipo(linhas, "|C020|"))
        notas << Campo(l, 8);
    // Partner 20 of the cancelled invoice is not listed, even though its invoice has a C020.
    EXPECT_EQ(participantes, QList<QByteArray>({"0000000021", "0000000022"}));
    EXPECT_EQ(itens, QList<QByteArray>({"0000000602"}));
    // Nature 8 is used by the cancelled invoice alone, yet it is still listed.
    EXPECT_EQ(naturezas, QList<QByteArray>({"2", "8"}));
    EXPECT_EQ(notas, QList<QByteArray>({"1", "3", "4"}));
    const qsizetype cancelada = linhas.indexOf(DoTipo(linhas, "|C020|").value(0));
    // The first C020 is the cancelled invoice number 1, and its REG2 field 35 is C.
    EXPECT_EQ(Campo(linhas[cancelada + 1], 35), "C");
    EXPECT_TRUE(linhas[cancelada + 2].startsWith("|C020|")) << "no items, no titles";
    QList<QByteArray> obrigacoes;
    for (const QByteArray &l : DoTipo(linhas, "|E350|"))
        obrigacoes << Campo(l, 2) + ' ' + Campo(l, 3) + ' ' + Campo(l, 6) + ' ' + Campo(l, 5);
    // Each entry joins the row code, its value, its state and field 5. Both internal rows have an
    // empty state, although customer 22 is in GO; the interstate row carries GO.
    EXPECT_EQ(obrigacoes, QList<QByteArray>({"002 3,00  1350", "002 5,00  1350", "999 7,00 GO 100048"}));
    const QList<QByteArray> e360 = CamposPipe(DoTipo(linhas, "|E360|").value(0));
    ASSERT_EQ(e360.size(), 22);
    // Field 17 sums the internal ST, 3 + 5 = 8,00, and field 22 holds the interstate 7,00.
    EXPECT_EQ(e360[16], "8,00");
    EXPECT_EQ(e360[21], "7,00");
}

TEST_F(LivroZezuri, TheRegimeDecidesTheFederalFieldsOfREG3AndREG4)
{
    // The month is seeded once; each pass only rewrites the company's regime and regenerates the
    // book.
    Mes();
    struct Caso {
        int regime;
        const char *reg4Arroz, *reg4Feijao;     // field 48 of the products with CST 01 and 03
        const char *reg3Arroz;                  // REG3 of the first item of the cash sale
    } const casos[] = {
        {1, "2", "4", "|REG3|0,00|0,00|0,00|02|1|||||||||0|0|0|0|0|0|2|||01|120,25|7,60|9,14|01|120,25|1,65|1,98|01||1|1|0|||||"},
        {2, "1", "1", "|REG3|0,00|0,00|0,00|||||||||||||||0|0|1|||01|120,25|7,60|9,14|01|120,25|1,65|1,98|01||1|1|0|||||"},
        {3, "", "", "|REG3|0,00|0,00|0,00|02|1|||||||||0|0|0|0|0|0||||01|120,25|7,60|9,14|01|120,25|1,65|1,98|01||1|1|0|||||"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.regime);
        // Regime 2 leaves REG3's state fields empty and puts 1 in its regime field and in REG4
        // fields 48 and 49. Regime 3 empties both of those.
        tdb.exec(QStringLiteral("update emp set empregtribcod = %1 where empparcod = 1").arg(c.regime));
        const QList<QByteArray> linhas = GeraLinhas(Opcoes());
        const qsizetype arroz = linhas.indexOf("|0200|0000000501|ARROZ TIPO 1 5KG|10||");
        const qsizetype feijao = linhas.indexOf("|0200|0000000502|FEIJAO CARIOCA 1KG|07||");
        ASSERT_GE(arroz, 0);
        ASSERT_GE(feijao, 0);
        EXPECT_EQ(Campo(linhas[arroz + 1], 48), c.reg4Arroz);
        // Field 49 of the rice's REG4 follows field 48 under every regime.
        EXPECT_EQ(Campo(linhas[arroz + 1], 49), c.reg4Arroz);
        EXPECT_EQ(Campo(linhas[feijao + 1], 48), c.reg4Feijao);
        const qsizetype item = linhas.indexOf(DoTipo(linhas, "|C300|1|0000000501|60,1235|").value(0));
        ASSERT_GE(item, 0);
        EXPECT_EQ(linhas[item + 1], c.reg3Arroz);
    }
}

TEST_F(LivroZezuri, TheTypedAmountsReachE340AndE360)
{
    // The amounts are typed texts. abc counts as zero and adds no row 499, while 12,3 is read with
    // a decimal comma.
    struct Caso {
        const char *outros, *saldo;
        const char *linha499;   // empty: no row 499
        const char *f7, *f10, *f12;
    } const casos[] = {
        {"", "", "", "0,00", "0,00", "0,00"},
        {"1500,50", "", "|E340|499|1500,50|||0|Outros créditos|499|", "1500,50", "0,00", "1500,50"},
        {"1500,50", "200", "|E340|499|1500,50|||0|Outros créditos|499|", "1500,50", "200,00", "1700,50"},
        {"abc", "12,3", "", "0,00", "12,30", "12,30"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.outros);
        OpcoesZezuri o = Opcoes();
        o.outrosCreditos = QString::fromUtf8(c.outros);
        o.saldoCredor = QString::fromUtf8(c.saldo);
        const QList<QByteArray> linhas = GeraLinhas(o);
        const QList<QByteArray> l499 = DoTipo(linhas, "|E340|499|");
        if (*c.linha499)
            EXPECT_EQ(l499, QList<QByteArray>({W(c.linha499)}));
        else
            EXPECT_TRUE(l499.isEmpty());
        const QList<QByteArray> e360 = CamposPipe(DoTipo(linhas, "|E360|").value(0));
        ASSERT_EQ(e360.size(), 22);
        // Field 7 holds the other credits, field 10 the credit balance and field 12 their sum, as
        // in 1500,50 + 200,00 = 1700,50.
        EXPECT_EQ(e360[6], c.f7);
        EXPECT_EQ(e360[9], c.f10);
        EXPECT_EQ(e360[11], c.f12);
        // Fields 13 and 15 stay at 0,00 whatever is typed.
        EXPECT_EQ(e360[12], "0,00");
        EXPECT_EQ(e360[14], "0,00");
    }
}

TEST_F(LivroZezuri, DecliningTheUnlistedCFOPsLeavesNoFile)
{
    Mes();
    // Answering no stops the run: it returns false after the one question, writes no file and
    // gives no progress line.
    EXPECT_FALSE(Gera(Opcoes(), false));
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_FALSE(QFile::exists(Arquivo()));
    EXPECT_TRUE(progresso.isEmpty());
}

// A run that fails half-way leaves no half book under the book's name and
// no temporary file beside it.
TEST_F(LivroZezuri, AFailureStopsTheRunAndLeavesNoHalfWrittenFile)
{
    Mes();
    // Renaming the instalment table makes the run fail once block C starts, after C001's progress
    // line; the last line renames it back.
    tdb.exec("alter table cprpg rename to cprpg_fora");
    // The database error leaves Executa as an Exception rather than as a false return.
    EXPECT_THROW(Gera(Opcoes()), Exception);
    EXPECT_EQ(progresso.last(), "REGISTRO C001: ABERTURA DO BLOCO C");
    EXPECT_FALSE(QFile::exists(Arquivo()));
    // Listing hidden files as well catches a leftover temporary file whose name begins with a dot.
    EXPECT_EQ(QDir(QFileInfo(Arquivo()).path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    tdb.exec("alter table cprpg_fora rename to cprpg");
}

} // namespace
