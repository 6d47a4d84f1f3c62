/*
 * Tests the Sintegra generator against a seeded database holding one company's January 2024:
 * invoices, printer days, freight bills and inventory snapshots. The fixture points the session
 * globals at that database. Each test builds options from `Opcoes()`, runs the generator with a
 * fixed "now", and reads the 126-byte lines back by record type and 1-based column. The cases
 * cover a golden month file, printer days that arrive through the import or through the software
 * printer, and the checks that run before generation. They also cover failed runs that leave no
 * file and no saved year, the settings read back, filters by direction and scope, purpose and
 * company rules, the inventory grid, and values that do not fit the layout.
 */
#include "fiscal/files/sintegra/GeradorSintegra.h"

#include "counter/coupon/ImportacaoSintegra.h"
#include "ecf/virtual/TRURoECFVirtual.h"

#include "fiscal/files/tests/ApoioArquivosFixos.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using kv::fiscal::GeradorSintegra;
using kv::fiscal::LinhaInventario;
using kv::fiscal::OpcoesSintegra;
using kv::fiscal::ResultadoSintegra;

using kv::test::Campo;
using kv::test::DoTipo;
using kv::test::Linhas;

namespace {

// January 2024 of company 1 (SP): entries and exits of several CFOPs and
// rates, a cancelled exit, a CPF customer without registration digits, an
// interstate ST exit, an exit whose exit date falls in February, one day of
// a fiscal printer, a freight bill and an inventory snapshot.
struct SintegraBanco : kv::test::BancoConectado, ::testing::Test {
    // Rows are inserted in dependency order, so municipalities and partners exist before the
    // company, operations, products, units and invoices that refer to them.
    SintegraBanco()
    {
        // The generator and the helpers reach the database through these globals. The destructor
        // clears them, so no later test sees a pointer to this fixture's connection.
        vuzov = &db;
        CodigoEmpresa = 1;
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (9101, 'SAO PAULO', 'SP'), "
                 "(9102, 'RIO DE JANEIRO', 'RJ'), (9103, 'CURITIBA', 'PR')");
        // Partner 1 is the company: its punctuated registration, fax, street and postcode feed
        // records 10, 11 and 90. Partner 11 is a customer with a CPF and no registration, 12 is a
        // customer in PR and 13 is the carrier in RJ.
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod, parfax, parrua, parbai, parcep) "
                 "values (1, 'KELVORA DISTRIBUIDORA DE ALIMENTOS LTDA', '12345678000195', '110.042.490.114', 9101, "
                 "'(11) 3333-4444', 'RUA DAS FLORES', 'CENTRO', '01001-000'), "
                 "(10, 'FORNECEDOR SA', '98.765.432/0001-10', '123.456.789.012', 9101, null, null, null, null), "
                 "(11, 'JOAO DA SILVA', '123.456.789-09', null, 9101, null, null, null, null), "
                 "(12, 'MERCADO SUL LTDA', '11.222.333/0001-81', '90.123.456-7', 9103, null, null, null, null), "
                 "(13, 'TRANSPORTES RIO', '55.666.777/0001-00', '12.345.678', 9102, null, null, null, null)");
        tdb.exec("insert into emp (empparcod, empcontdes, empconttel, empregtribcod) "
                 "values (1, 'ANA PAULA', '(11) 3333-4444', 1)");
        tdb.exec("update conf set conf_sint_data_nf_sai = 'nfdtsai' where confempparcod = 1");
        // The customers' delivery municipality and registration come from cli. That is why
        // customer 11's return is expected in RJ with ISENTO, and customer 12's exits show PR and
        // 9012345670, although partner 11 itself is in SP.
        tdb.exec("insert into cli (cliparcod, climuncodent, cli_ie_ent) values (11, 9102, ''), "
                 "(12, 9103, '9012345670')");
        // Operation 4 has species CF, so invoice 106 is in none of the record 50 lists below,
        // which are all generated with species NF.
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp) values "
                 "(1, 1, 'COMPRA', 'CO', 'E', 'NF'), (2, 1, 'VENDA', 'VE', 'S', 'NF'), "
                 "(3, 1, 'DEVOLUCAO DE CLIENTE', 'DC', 'E', 'NF'), (4, 1, 'VENDA CUPOM', 'VE', 'S', 'CF')");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'MARCA')");
        // Group 1 taxes the full base at 18 %. Group 2 (CST 020) taxes at 12 % with a 33,33 % base
        // reduction, and product 502 shows this as "120003333" in record 75.
        tdb.exec("insert into gt (gtcod, gtcstcod, gtaliqicms, gtpercredbc) values (1, '000', 18, 0), "
                 "(2, '020', 12, 33.33)");
        // Rules exist only for SP to SP and two NCMs. Product 504, with NCM 99999999, matches none
        // of them, and the expected record 75 list leaves it out.
        tdb.exec("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values "
                 "(1, 'SP', 'SP', '12345678', 1), (1, 'SP', 'SP', '87654321', 2)");
        tdb.exec("insert into pro (procod, prodes, proref, proncm, promarcascod) values "
                 "(501, 'ARROZ TIPO 1 5KG', 'A1', '12345678', 1), (502, 'FEIJAO CARIOCA 1KG', 'F1', '87654321', 1), "
                 "(503, 'OLEO DE SOJA 900ML', 'O1', '12345678', 1), (504, 'PRODUTO SEM REGRA', 'X1', '99999999', 1), "
                 "(505, 'ACUCAR CRISTAL 1KG', 'C1', '12345678', 1), (506, 'SAL REFINADO 1KG', 'S1', '12345678', 1), "
                 "(507, 'CAFE TORRADO 500G', 'K1', '87654321', 1)");
        tdb.exec("insert into est (estprocod, estempparcod) select procod, 1 from pro where procod between 501 and 507");
        // Each unit code is the product code times 10 (5010 for 501), which is the value the nfi
        // rows below use.
        tdb.exec("insert into uve (uvecod, uveprocod, uveun, uvedes, uvetipo, uvemult) "
                 "select procod * 10, procod, 'UN', 'UNIDADE', 'P', 1 from pro where procod between 501 and 507");
        // Invoice 100 is dated in record 50 by its registration day (the 5th), not its issue date
        // (the 4th). Its number 1234567 is cut to 234567. Invoice 104 has status EX and is the
        // cancelled exit. Invoice 105 leaves on 1 February by nfdtsai, but its record 50 is still
        // expected in the month.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfcadhorario, "
                 "nfdtemi, nfdtsai, nfvlicmsst) values "
                 "(100, 1, 10, 1234567, '1', 1, 'NO', '2024-01-05 10:00', '2024-01-04', null, 0), "
                 "(101, 1, 11, 20, '1', 3, 'NO', '2024-01-06 11:00', '2024-01-06', null, 0), "
                 "(102, 1, 11, 30, '1', 2, 'NO', '2024-01-09 09:00', '2024-01-09', '2024-01-10 08:00', 0), "
                 "(103, 1, 12, 31, '1', 2, 'NO', '2024-01-11 09:00', '2024-01-11', '2024-01-11 10:00', 15), "
                 "(104, 1, 12, 32, '1', 2, 'EX', '2024-01-12 09:00', '2024-01-12', '2024-01-12 10:00', 0), "
                 "(105, 1, 12, 33, '1', 2, 'NO', '2024-01-31 18:00', '2024-01-31', '2024-02-01 08:00', 0), "
                 "(106, 1, 12, 34, '1', 4, 'NO', '2024-01-15 09:00', '2024-01-15', '2024-01-15 09:00', 0)");
        // Invoice 102 has a value of 33,333 with 1,5 of extra expenses and 0,5 of discount, which
        // checks the rounding of record 50. Invoice 103 carries an ICMS ST base of 150 and ST of
        // 15 for record 53.
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nficstcod, nfiqtde, nfivl, nfivlipi, "
                 "nfibcicms, nfivlicms, nfivlisento, nfivldesprat, nfivldespnrat, nfivldesc, nfibcicmsst, "
                 "nfivlicmsst, nfivloutros, nfialiqicms, nfivlfrete, nfivlseguro) values "
                 "(100, 501, 5010, 1102, '000', 10, 100, 5, 100, 18, 0, 0, 0, 1, 0, 0, 0, 18, 2, 1), "
                 "(100, 502, 5020, 1102, '020', 5, 50, 0, 33.5, 4.02, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0), "
                 "(100, 503, 5030, 1102, '000', 2, 30, 0, 30, 5.4, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0), "
                 "(100, 504, 5040, 1403, '060', 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0), "
                 "(101, 501, 5010, 1202, '040', 1, 40, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                 "(102, 501, 5010, 6102, '000', 3, 33.333, 0, 33.345, 4, 0, 1.5, 0, 0.5, 0, 0, 0, 12, 0, 0), "
                 "(103, 502, 5020, 6403, '010', 4, 100, 0, 100, 12, 0, 2, 0, 0, 150, 15, 0, 12, 3, 0), "
                 "(103, 503, 5030, 6102, '000', 1, 20, 0, 20, 2.4, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0), "
                 "(104, 501, 5010, 6102, '000', 1, 10, 0, 10, 1.2, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0), "
                 "(105, 501, 5010, 6102, '000', 1, 99, 0, 99, 11.88, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0), "
                 "(106, 501, 5010, 5102, '000', 1, 77, 0, 77, 13.86, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0)");
        // Two printer days: only 15 January lies in the period, so the 1 February row is expected
        // to stay out of the file.
        tdb.exec("insert into sint60m (sint60m_id, sint60m_arqid, sint60m_tip, sint60m_subtip, sint60m_dtemi, "
                 "sint60m_numserie, sint60m_numordem, sint60m_modelodocfiscal, sint60m_contadoridia, "
                 "sint60m_contadorfdia, sint60m_contadorz, sint60m_contadorreinicio, sint60m_valorvendabruta, "
                 "sint60m_totalgeral) values (1, 7, 60, 'M', '2024-01-15', 'ECF0001', 1, '2D', 100, 150, 20, 0, "
                 "1000.50, 50000), (2, 7, 60, 'M', '2024-02-01', 'ECF0001', 1, '2D', 151, 160, 21, 0, 10, 50010)");
        // Rows 1 to 3 belong to import 7, the January day. Row 4 belongs to import 8 with rate 7,
        // and the golden checks expect it to be absent from the day's 60A.
        tdb.exec("insert into sint60a (sint60a_id, sint60a_arqid, sint60a_tip, sint60a_subtip, sint60a_dtemi, "
                 "sint60a_numserie, sint60a_staliq, sint60a_excluido, sint60a_isento, sint60a_totalparcial) values "
                 "(1, 7, 60, 'A', '2024-01-15', 'ECF0001', 18, 'N', 'N', 800), "
                 "(2, 7, 60, 'A', '2024-01-15', 'ECF0001', 0, 'N', 'S', 150.5), "
                 "(3, 7, 60, 'A', '2024-01-15', 'ECF0001', 0, 'S', 'S', 50), "
                 "(4, 8, 60, 'A', '2024-01-15', 'ECF0001', 7, 'N', 'N', 9)");
        tdb.exec("insert into sint60d (sint60d_id, sint60d_arqid, sint60d_tip, sint60d_subtip, sint60d_dtemi, "
                 "sint60d_numserie, sint60d_codpro, sint60d_qtde, sint60d_valor, sint60d_bcicms, sint60d_staliq, "
                 "sint60d_vicms) values (1, 7, 60, 'D', '2024-01-15', 'ECF0001', '505', 2.5, 20, 20, 18, 3.6)");
        // The second coupon item is excluded ('S') and is expected in record 60I with the code
        // CANC instead of a rate.
        tdb.exec("insert into sint60i (sint60i_id, sint60i_arqid, sint60i_tip, sint60i_subtip, sint60i_dtemi, "
                 "sint60i_numserie, sint60i_modelodocfiscal, sint60i_numordem, sint60i_numitem, sint60i_codpro, "
                 "sint60i_qtde, sint60i_valor, sint60i_bcicms, sint60i_staliq, sint60i_vicms, sint60i_excluido) "
                 "values (1, 7, 60, 'I', '2024-01-15', 'ECF0001', '2D', 4321, 1, '505', 1, 10, 10, 18, 1.8, 'N'), "
                 "(2, 7, 60, 'I', '2024-01-15', 'ECF0001', '2D', 4322, 1, '505', 1, 10, 10, 18, 1.8, 'S')");
        // The printer product 505 covers exactly 1 to 31 January and reaches record 75. Product
        // 506's row ends on 30 January, and no 506 line is expected.
        tdb.exec("insert into sint75 (sint75_id, sint75_codpro, sint75_desc, sint75_un, sint75_aliqicms, "
                 "sint75_percredbcicms, sint75_bcicmsst, sint75_dti, sint75_dtf) values "
                 "(1, '505', 'ACUCAR CRISTAL ECF', 'KG', 18, 0, 0, '2024-01-01', '2024-01-31'), "
                 "(2, '506', 'SAL DE UM DIA A MENOS', 'UN', 18, 0, 0, '2024-01-01', '2024-01-30')");
        tdb.exec("insert into cfop (cfopcod, cfopnat) values (1353, 'E'), (5353, 'S') on conflict do nothing");
        // Bill 1 comes from carrier 13 with model 08 and payer code '1'. Bill 2 is issued by the
        // company itself, with a model 'X' that is not a number and payer code '2'. Both use the
        // entry CFOP 1353.
        tdb.exec("insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_fornecedor_cod, cfrete_dlan, cfrete_demi, "
                 "cfrete_modelo, cfrete_serie, cfrete_subserie, cfrete_conhecimento, cfrete_cfop, "
                 "cfrete_comp_totalserv, cfrete_comp_bcicms, cfrete_comp_vicms, cfrete_comp_isento, "
                 "cfrete_comp_outros, cfrete_frete, cfrete_situacao) values "
                 "(1, 1, 13, '2024-01-20', '2024-01-19', '08', 'U', '', 555, '1353', 300, 300, 36, 0, 0, '1', 'N'), "
                 "(2, 1, 1, '2024-01-21', '2024-01-21', 'X', 'U', '', 556, '1353', 50, 0, 0, 50, 0, '2', 'N')");
        // Two snapshots share 31 December; `SnapshotInventario` is expected to return the newer
        // one, id 2.
        tdb.exec("insert into estfech (estfechcod, estfechempparcod, estfechdt) values (1, 1, '2023-12-31'), "
                 "(2, 1, '2023-12-31')");
        // Snapshot 2 holds 501 (10 at 5,555), 507 (3,04 at 2) and 506 with zero quantity. The zero
        // row counts as no product: the totals are 2 products and 61,60.
        tdb.exec("insert into estfechi (estfechiestfechcod, estfechiprocod, estfechiqtde, estfechicustocompra) "
                 "values (1, 501, 99, 1), (2, 501, 10, 5.555), (2, 507, 3.04, 2), (2, 506, 0, 4)");
    }
    // Resets the globals set in the constructor, so nothing outside this fixture keeps using its
    // database.
    ~SintegraBanco() override
    {
        CodigoEmpresa = 0;
        vuzov = nullptr;
    }

    // With mes 0 and ano 2024 the period is January 2024, as the expected file name
    // Sintegra01-01-2024ate31-01-2024 shows. natureza 2 keeps every operation.
    OpcoesSintegra Opcoes() const
    {
        OpcoesSintegra o;
        o.empresa = 1;
        o.mes = 0;
        o.ano = 2024;
        o.especie = QStringLiteral("NF");
        o.convenio = 2;
        o.natureza = 2;
        o.pasta = pasta.path();
        return o;
    }
    // "Now" is 1 February 08:00, the day after the month ends, so the check for a finished month
    // passes. The inventory is handed to the generator by value.
    ResultadoSintegra Gera(const OpcoesSintegra &o, QList<LinhaInventario> inventario = {})
    {
        return GeradorSintegra(o, std::move(inventario)).Executa(QDateTime(QDate(2024, 2, 1), QTime(8, 0)));
    }
    // The output folder, which lives as long as the fixture. Some tests delete and recreate it.
    QTemporaryDir pasta;
};

} // namespace

namespace {

TEST_F(SintegraBanco, MonthFileIsTheGoldenOneAndEveryFieldSitsWhereTheLayoutSays)
{
    OpcoesSintegra o = Opcoes();
    o.enviarInventario = true;
    o.dataInventario = QDate(2023, 12, 31);
    // Both snapshots are dated 31 December 2023, so this call checks that the newer id is chosen.
    const int snapshot = kv::fiscal::SnapshotInventario(1, o.dataInventario);
    EXPECT_EQ(snapshot, 2) << "the newest snapshot of the date";
    // Loads snapshot 2's lines in the same form the form's grid hands them over, and passes them
    // as record 74's source.
    const ResultadoSintegra r = Gera(o, kv::fiscal::CarregaInventario(1, snapshot));
    ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
    EXPECT_EQ(r.arquivo, QDir(pasta.path()).filePath("Sintegra01-01-2024ate31-01-2024.txt"));
    EXPECT_EQ(r.mensagem, "Arquivo gerado com sucesso em " + pasta.path());

    QFile arquivo(r.arquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    QFile golden(kv::test::sourceDir() + "/fiscal/files/sintegra/tests/golden/Sintegra01-01-2024ate31-01-2024.txt");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Byte-for-byte comparison with the stored file. The field checks below then name the exact
    // record and columns when a difference appears.
    EXPECT_EQ(arquivo.readAll(), golden.readAll());

    const QList<QByteArray> linhas = Linhas(r.arquivo);
    // Every line read back has 126 characters, whatever its record type.
    for (const QByteArray &l : linhas)
        EXPECT_EQ(l.size(), 126) << l.constData();
    const QByteArray r90 = linhas.last();
    EXPECT_EQ(Campo(r90, 1, 2), "90");
    // Columns 111-120 of record 90 hold "99" and the total line count in eight digits, record 90
    // included. For 36 lines this is 9900000036.
    EXPECT_EQ(Campo(r90, 111, 120), "99" + QByteArray::number(linhas.size()).rightJustified(8, '0'));

    const QList<QByteArray> r10 = DoTipo(linhas, "10");
    ASSERT_EQ(r10.size(), 1);
    // Each entry selects the indice-th line of one record type (0-based, in file order) and
    // compares the inclusive 1-based columns de to ate with the expected text.
    const struct {
        const char *tipo;
        int indice, de, ate;
        const char *esperado;
    } campos[] = {
        {"10", 0, 3, 16, "12345678000195"},
        {"10", 0, 17, 30, "00110042490114"},
        {"10", 0, 31, 65, "KELVORA DISTRIBUIDORA DE ALIMENTOS "},
        {"10", 0, 66, 95, "SAO PAULO                     "},
        {"10", 0, 96, 97, "SP"},
        {"10", 0, 98, 107, "1133334444"},
        {"10", 0, 108, 115, "20240101"},
        {"10", 0, 116, 123, "20240131"},
        {"10", 0, 124, 126, "331"},
        {"11", 0, 3, 36, "RUA DAS FLORES                    "},
        {"11", 0, 37, 41, "00001"},
        {"11", 0, 79, 86, "01001000"},
        {"11", 0, 87, 114, "ANA PAULA                   "},
        {"11", 0, 115, 126, "001133334444"},
        // Entry 1234567 of a supplier: rate 12 first appeared after rate
        // 18, so it comes first; 501 and 503 (rate 18) merged.
        {"50", 0, 3, 16, "98765432000110"},
        {"50", 0, 17, 30, "123456789012  "},
        {"50", 0, 31, 38, "20240105"},
        {"50", 0, 39, 40, "SP"},
        {"50", 0, 41, 42, "01"},
        {"50", 0, 43, 45, "1  "},
        {"50", 0, 46, 51, "234567"},
        {"50", 0, 52, 55, "1403"},
        {"50", 0, 56, 56, "T"},
        {"50", 1, 52, 55, "1102"},
        {"50", 1, 57, 69, "0000000005000"},
        {"50", 1, 122, 125, "1200"},
        {"50", 2, 57, 69, "0000000013700"},    // 100+5+2+1-1 + 30
        {"50", 2, 70, 82, "0000000013000"},
        {"50", 2, 83, 95, "0000000002340"},
        {"50", 2, 109, 121, "0000000000800"},  // 5+2+1
        {"50", 2, 122, 126, "1800N"},
        // The customer's return: issuer P, a CPF, no registration digits.
        {"50", 3, 3, 16, "00012345678909"},
        {"50", 3, 17, 30, "ISENTO        "},
        {"50", 3, 39, 40, "RJ"},
        {"50", 3, 56, 56, "P"},
        {"50", 3, 96, 108, "0000000004000"},
        // Exits by the exit date column; the base rounded half to even.
        {"50", 4, 31, 38, "20240110"},
        {"50", 4, 56, 69, "P0000000003433"},  // 33.333+1.5-0.5
        {"50", 4, 70, 82, "0000000003334"},
        {"50", 5, 52, 55, "6102"},               // reverse order of first appearance
        {"50", 6, 17, 30, "9012345670    "},
        {"50", 6, 39, 40, "PR"},
        {"50", 6, 52, 55, "6403"},
        {"50", 7, 46, 55, "0000326102"},
        {"50", 7, 126, 126, "S"},                // the cancelled exit
        {"53", 0, 46, 55, "0000316403"},
        {"53", 0, 57, 96, "000000001500000000000015000000000000500N"},
        {"54", 0, 3, 16, "00012345678909"},      // ordered by the partner's CNPJ or CPF
        {"54", 0, 17, 31, "011  0000201202"},
        {"54", 0, 32, 37, "040001"},
        {"54", 0, 38, 51, "501           "},
        {"54", 1, 22, 27, "234567"},
        {"54", 2, 35, 37, "002"},
        {"54", 2, 52, 62, "00000005000"},
        {"54", 1, 63, 86, "000000010300000000000100"},  // 100+2+1, discount 1
        {"54", 1, 87, 126, "0000000100000000000000000000000005001800"},
        {"60", 0, 1, 31, "60M20240115ECF0001             "},
        {"60", 0, 32, 57, "0012D000100000150000020000"},
        {"60", 0, 58, 89, "00000000001000500000000005000000"},
        // 60A by rate: the exempt one, the excluded one (though also exempt),
        // then rate 18; the row of another import is not this day's.
        {"60", 1, 32, 35, "I   "},
        {"60", 2, 32, 35, "CANC"},
        {"60", 3, 32, 47, "1800000000080000"},
        {"60", 4, 32, 107, "505           00000000025000000000000002000000000000000200018000000000000360"},
        {"60", 5, 32, 42, "2D004321001"},
        {"60", 5, 95, 98, "1800"},
        {"60", 6, 95, 98, "CANC"},
        {"70", 0, 3, 30, "55666777000100" "12345678      "},
        {"70", 0, 31, 55, "20240120RJ08U  0005551353"},
        // The payer is stored in the freight bill screen's coding ('0' CIF,
        // '1' FOB, '2' other) and written in the file's ('1' CIF, '2' FOB,
        // '0' other): the first bill is FOB, the second other.
        {"70", 0, 56, 126, "0000000030000000000000300000000000000360000000000000000000000000000002N"},
        {"70", 1, 41, 42, "00"},                     // a model that is not a number
        {"70", 1, 125, 126, "0N"},
        {"74", 0, 3, 24, "20231231501           "},
        {"74", 0, 25, 50, "00000000100000000000005560"},  // 10 x 5.56
        {"74", 0, 51, 81, "100000000000000              SP"},
        {"74", 1, 25, 37, "0000000003000"},              // rounded to one decimal
        {"75", 0, 3, 18, "2024010120240131"},
    };
    // The assertion on the index stops the test when a type has fewer lines than the table
    // expects, instead of reading past the list.
    for (const auto &c : campos) {
        SCOPED_TRACE(std::string(c.tipo) + " #" + std::to_string(c.indice) + " " + std::to_string(c.de));
        const QList<QByteArray> doTipo = DoTipo(linhas, c.tipo);
        ASSERT_LT(c.indice, doTipo.size());
        EXPECT_EQ(Campo(doTipo[c.indice], c.de, c.ate), QByteArray(c.esperado));
    }
    // Record 75: the products of entries (with the inventory's) and exits,
    // and the printer's of the exact period, the newest first; 504 has no
    // tax rule and 506's printer row ends a day early.
    QList<QByteArray> produtos;
    // Collects the product codes of record 75 from columns 19-32, with their blank padding
    // trimmed.
    for (const QByteArray &l : DoTipo(linhas, "75"))
        produtos << Campo(l, 19, 32).trimmed();
    EXPECT_EQ(produtos, (QList<QByteArray>{"505", "507", "503", "502", "501"}));
    const QByteArray acucar = DoTipo(linhas, "75").first();
    EXPECT_EQ(Campo(acucar, 33, 40), "12345678");
    EXPECT_EQ(Campo(acucar, 41, 93), QByteArray("ACUCAR CRISTAL ECF").leftJustified(53, ' '));
    EXPECT_EQ(Campo(acucar, 94, 126), "KG    000001800000000000000000000");
    // The fourth record 75 line is product 502: rate 12,00 in four positions, then the reduction
    // 033,33 in five.
    EXPECT_EQ(Campo(DoTipo(linhas, "75")[3], 105, 113), "120003333");
    // Record 90 repeats the company's CNPJ and its registration without punctuation, the
    // registration left-aligned in 14 positions.
    EXPECT_EQ(Campo(r90, 3, 30), "12345678000195110042490114  ");
    // Ten-position pairs of record type and count follow: 50 with 8, 51 with 0, 53 with 1, 54 with
    // 8, 60 with 7, 70 with 2, 74 with 2, 75 with 5, and 99 with 36 lines in all. The last
    // position holds 1, the number of record 90 lines.
    EXPECT_EQ(Campo(r90, 31, 126), "500000000851000000005300000001540000000860000000077000000002"
                                   "740000000275000000059900000036     1");
}

} // namespace

namespace {

// A record line of a printer's Sintegra file: each text at its 1-based
// position, blanks elsewhere.
QByteArray registroECF(std::initializer_list<std::pair<int, const char *>> campos)
{
    // Positions are 1-based, so each text is written at p - 1 over a line of 126 blanks. The text
    // is cut off by neither the loop nor the line, so it must fit.
    QByteArray l(126, ' ');
    for (const auto &[p, t] : campos)
        l.replace(p - 1, qstrlen(t), t);
    return l + "\r\n";
}

// A printer's day as its Z gives it: 100,00 taxed at 18 %, 20,00 under
// substitution (F), an exempt item of 51,00 (I), 10,00 not taxed (N), a
// coupon of 30,00 cancelled (CANC) and 5,00 of discounts (DESC): a gross
// sale of 216,00. Imported by either path and written in the month's file,
// records 60A, 60D and 60I carry the printer's codes as the Z does, never a
// rate the day had not nor an ICMS on a base the printer gives with a code,
// and the 60A add up to the Z's gross sale.
TEST_F(SintegraBanco, APrintersDayKeepsItsTotaliserCodesFromTheImportToTheFile)
{
    const char *serie = "ECF0002";
    // A 60A line: the totaliser code at column 32 and its value in 12 digits at column 36.
    const auto totalizador = [&](const char *codigo, const char *valor) {
        return registroECF({{1, "60A"}, {4, "20240120"}, {12, serie}, {32, codigo}, {36, valor}});
    };
    // The day's summary of a product, its ICMS left for the import to work
    // out: a base is given with every situation.
    const auto produto = [&](const char *codigo, const char *base, const char *situacao) {
        // Both base columns (59 and 75) receive the same value, and the ICMS at column 95 is zero.
        return registroECF({{1, "60D"}, {4, "20240120"}, {12, serie}, {32, codigo}, {46, "0000000001000"},
                            {59, base}, {75, base}, {91, situacao}, {95, "0000000000000"}});
    };
    const auto item = [&](const char *coupon, const char *n, const char *produto, const char *valor,
                          const char *base, const char *situacao, const char *icms) {
        return registroECF({{1, "60I"}, {4, "20240120"}, {12, serie}, {32, "2D"}, {34, coupon}, {40, n},
                            {43, produto}, {57, "0000000001000"}, {70, valor}, {83, base}, {95, situacao},
                            {99, icms}});
    };
    // The 60M holds the gross sale 216,00 at column 58, which is the sum of the six totalisers:
    // 100 + 20 + 51 + 10 + 30 + 5.
    const QByteArray dia =
        registroECF({{1, "60M"}, {4, "20240120"}, {12, serie}, {32, "002"}, {35, "2D"}, {37, "000300"},
                     {43, "000302"}, {49, "000021"}, {55, "000"}, {58, "0000000000021600"},
                     {74, "0000000000521600"}}) +
        totalizador("1800", "000000010000") + totalizador("F", "000000002000") + totalizador("I", "000000005100") +
        totalizador("N", "000000001000") + totalizador("CANC", "000000003000") +
        totalizador("DESC", "000000000500") +
        item("000301", "001", "505", "0000000010000", "000000010000", "1800", "000000001800") +
        item("000301", "002", "506", "0000000002000", "000000000000", "F", "000000000000") +
        item("000301", "003", "507", "0000000005100", "000000000000", "I", "000000000000") +
        item("000301", "004", "501", "0000000001000", "000000000000", "N", "000000000000") +
        item("000302", "001", "505", "0000000003000", "000000003000", "CANC", "000000000000") +
        produto("505", "0000000000010000", "1800") + produto("506", "0000000000002000", "F") +
        produto("507", "0000000000005100", "I") + produto("501", "0000000000001000", "N");
    const QString arquivo = pasta.filePath(QStringLiteral("SINTECF.TXT"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dia);
    }
    // Codes come back padded with blanks to four positions, and each value is kept as the Z gave
    // it.
    const std::map<QByteArray, QByteArray> totais{{"1800", "000000010000"}, {"F   ", "000000002000"},
                                                  {"I   ", "000000005100"}, {"N   ", "000000001000"},
                                                  {"CANC", "000000003000"}, {"DESC", "000000000500"}};
    // The sorted situations of the five 60I items. The item of the cancelled coupon 000302 keeps
    // CANC.
    const QList<QByteArray> itens{"1800", "CANC", "F   ", "I   ", "N   "};
    // Situation and ICMS of each product: 18 % of 100,00; none for a code.
    const std::map<QByteArray, QByteArray> produtos{{"501", "N   0000000000000"},
                                                    {"505", "18000000000001800"},
                                                    {"506", "F   0000000000000"},
                                                    {"507", "I   0000000000000"}};
    // Both import modes must store the same day, and must produce the same records in the month
    // file.
    for (const kv::ModoSintegra modo : {kv::ModoSintegra::Arquivo, kv::ModoSintegra::MensalECF}) {
        SCOPED_TRACE(modo == kv::ModoSintegra::Arquivo ? "file import" : "monthly import");
        // Empties the printer tables, the fixture's rows included. The file then holds only this
        // day, and the 60A sum can be compared with this day's gross sale.
        tdb.exec("delete from sint60m; delete from sint60a; delete from sint60d; delete from sint60i");
        QString erro;
        ASSERT_TRUE(kv::LeArquivoSintegra(arquivo, modo, erro)) << qPrintable(erro);
        const ResultadoSintegra r = Gera(Opcoes());
        ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);

        // `lidos` maps each 60A code to its value, and `resumos` maps each 60D product to its
        // situation and ICMS (columns 91-107).
        std::map<QByteArray, QByteArray> lidos, resumos;
        QList<QByteArray> situacoes;
        qint64 soma = 0, vendaBruta = -1;
        for (const QByteArray &l : DoTipo(Linhas(r.arquivo), "60")) {
            if (Campo(l, 3, 3) == "M")
                vendaBruta = Campo(l, 58, 73).toLongLong();
            if (Campo(l, 3, 3) == "A") {
                lidos[Campo(l, 32, 35)] = Campo(l, 36, 47);
                soma += Campo(l, 36, 47).toLongLong();
            }
            if (Campo(l, 3, 3) == "I")
                situacoes << Campo(l, 95, 98);
            if (Campo(l, 3, 3) == "D")
                resumos[Campo(l, 32, 45).trimmed()] = Campo(l, 91, 107);
        }
        EXPECT_EQ(resumos, produtos);
        EXPECT_EQ(lidos, totais);
        // The 60A values must add up to the 60M gross sale. Checking this for both modes shows
        // that no totaliser was dropped or merged.
        EXPECT_EQ(soma, vendaBruta);
        EXPECT_EQ(vendaBruta, 21600);
        std::sort(situacoes.begin(), situacoes.end());
        EXPECT_EQ(situacoes, itens);
    }
}

// A day played on the software fiscal printer: its Z keeps the day's
// records, the printer writes them for the month, the file import stores
// them and the month's file carries them, the 60A adding up to the 60M's
// gross sale and the letter codes kept.
TEST_F(SintegraBanco, ADayPlayedOnTheSoftwarePrinterReachesTheMonthsFile)
{
    // The clock is replaced by a function that returns `agora`, so every record the printer writes
    // is dated 22 January 2024.
    TRURoECFVirtual componente;
    TRURoECFVirtualClass &impressora = *componente.ECFVirtualClass();
    QDateTime agora(QDate(2024, 1, 22), QTime(9, 0));
    impressora.Agora = [&] { return agora; };
    impressora.Zera();
    impressora.fpNumSerie = QStringLiteral("ECFVIRTUAL01");
    impressora.NomeArqINI = pasta.filePath(QStringLiteral("ruroecf_ECFVIRTUAL01.ini"));
    impressora.Ativar();
    impressora.ProgramaAliquota(kv::Decimal(18), u'T', QString());
    const auto vende = [&](const char *codigo, const char *aliquota, int preco) {
        impressora.VendeItem(QString::fromLatin1(codigo), QStringLiteral("PRODUTO"), QString::fromLatin1(aliquota),
                             kv::Decimal(1), kv::Decimal(preco), kv::Decimal(), QStringLiteral("UN"),
                             QStringLiteral("%"), QStringLiteral("D"), 0);
    };
    // The discount is passed to the subtotal as a negative value. The payment covers whatever is
    // still due, and then the coupon is closed.
    const auto fecha = [&](int desconto) {
        impressora.SubtotalizaCupom(kv::Decimal(-desconto), QString());
        impressora.EfetuaPagamento(QStringLiteral("01"), impressora.Subtotal() - impressora.TotalPago(), QString(),
                                   false, 0);
        impressora.FechaCupom(QString(), 0);
    };
    impressora.AbreCupom();
    vende("505", "07", 100);
    vende("506", "F1", 20);
    vende("507", "I1", 51);
    vende("501", "N1", 10);
    // The first coupon sums 100 + 20 + 51 + 10 = 181,00 less 5,00. The second, of 30,00, is
    // cancelled after it closes, so the day's gross sale is 211,00.
    fecha(5);
    impressora.AbreCupom();
    vende("505", "07", 30);
    fecha(0);
    impressora.CancelaCupom(0);
    impressora.ReducaoZ(agora);

    // The fixture's rows took their ids by hand.
    tdb.exec("select setval('seq_sint60m', 100), setval('seq_sint60a', 100), setval('seq_sint60d', 100), "
             "setval('seq_sint60i', 100)");
    const QString mes = pasta.filePath(QStringLiteral("SINTEGRA.TXT"));
    impressora.ArquivoMFD_DLL(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 1, 31), QTime(0, 0)),
                              mes, {}, 7);
    QString erro;
    ASSERT_TRUE(kv::LeArquivoSintegra(mes, kv::ModoSintegra::Arquivo, erro)) << qPrintable(erro);
    const ResultadoSintegra r = Gera(Opcoes());
    ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);

    qint64 vendaBruta = -1, soma = 0;
    std::map<QByteArray, QByteArray> totais, produtos;
    for (const QByteArray &l : DoTipo(Linhas(r.arquivo), "60")) {
        // The fixture's day from printer ECF0001 is also in the file, so only the virtual
        // printer's lines are counted.
        if (Campo(l, 12, 31).trimmed() != "ECFVIRTUAL01")
            continue;
        EXPECT_EQ(Campo(l, 4, 11), "20240122");
        if (Campo(l, 3, 3) == "M")
            vendaBruta = Campo(l, 58, 73).toLongLong();
        if (Campo(l, 3, 3) == "A") {
            totais[Campo(l, 32, 35)] = Campo(l, 36, 47);
            soma += Campo(l, 36, 47).toLongLong();
        }
        if (Campo(l, 3, 3) == "D")
            produtos[Campo(l, 32, 45).trimmed()] = Campo(l, 91, 107);
    }
    // 181,00 from the first coupon plus the cancelled 30,00. The 5,00 discount appears as its own
    // DESC totaliser, not as a deduction.
    EXPECT_EQ(vendaBruta, 21100);
    EXPECT_EQ(soma, vendaBruta);
    // 5,00 off the subtotal of 181,00 by rate (2,76 % truncated), the rest on
    // the largest entry.
    const std::map<QByteArray, QByteArray> esperados{{"1800", "000000009722"}, {"F   ", "000000001945"},
                                                     {"I   ", "000000004960"}, {"N   ", "000000000973"},
                                                     {"CANC", "000000003000"}, {"DESC", "000000000500"}};
    // The truncated shares are 2,76 + 0,55 + 1,40 + 0,27 = 4,98. The remaining 0,02 goes to the 18
    // % entry: 100,00 - 2,78 = 97,22. The six totals still add up to 211,00.
    EXPECT_EQ(totais, esperados);
    const std::map<QByteArray, QByteArray> resumos{{"501", "N   0000000000000"},
                                                   {"505", "18000000000001800"},
                                                   {"506", "F   0000000000000"},
                                                   {"507", "I   0000000000000"}};
    EXPECT_EQ(produtos, resumos);
}

TEST_F(SintegraBanco, ChecksBeforeTheRunAndAFailingRunLeaveTheSettingsUnsaved)
{
    // The generic prefix of a failed run; the error's own text follows it.
    const QString erro = QStringLiteral("Ocorreu erro na geração do arquivo.\r\n");
    const struct {
        const char *nome;
        QDateTime agora;
        bool pastaExiste;
        const char *coluna;
        QString mensagem;  // prefix
        bool arquivo;
    } casos[] = {
        {"the month on its last day", QDateTime(QDate(2024, 1, 31), QTime(23, 0)), true, "nfdtsai",
         QStringLiteral("O arquivo somente pode ser gerado para um mês finalizado."), false},
        {"a missing folder", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), false, "nfdtsai",
         QStringLiteral("Local Inexistente."), false},
        // The exit date column is checked before anything is written.
        {"an exit date column nf lacks", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), true, "nfdtsaida", erro, false},
        {"a column that is no date", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), true, "nfserie", erro, false},
        {"a statement in place of a column", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), true,
         "nfdtsai between null and null) or (true", erro, false},
        {"no column", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), true, "", erro, false},
        {"the previous month on the next month's first day", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), true,
         "NFDTSAI", QStringLiteral("Arquivo gerado com sucesso em "), true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the saved year, so the check below shows whether this case's run saved the
        // settings.
        tdb.exec("update conf set confanosintegra = null");
        // The configured exit-date column goes into the configuration as text. The cases try a
        // column that does not exist, one that is not a date, a piece of SQL, an empty name and an
        // upper-case name.
        tdb.exec(QStringLiteral("update conf set conf_sint_data_nf_sai = '%1'").arg(QString::fromLatin1(c.coluna)));
        // The folder is deleted and recreated only when the case needs it. This also removes any
        // file left by an earlier case.
        QDir(pasta.path()).removeRecursively();
        if (c.pastaExiste)
            QDir().mkpath(pasta.path());
        const ResultadoSintegra r = GeradorSintegra(Opcoes(), {}).Executa(c.agora);
        EXPECT_TRUE(r.mensagem.startsWith(c.mensagem)) << qPrintable(r.mensagem);
        // A run succeeds exactly when its message starts with "Arquivo", and only the last case
        // expects that.
        EXPECT_EQ(r.ok, c.mensagem.startsWith(QStringLiteral("Arquivo")));
        EXPECT_EQ(QFile::exists(QDir(pasta.path()).filePath("Sintegra01-01-2024ate31-01-2024.txt")), c.arquivo);
        // The year 2024 is saved only by a successful run; every rejected or failed case leaves
        // the 0 set above.
        EXPECT_EQ(noBanco("select coalesce(confanosintegra, 0) from conf where confempparcod = 1"),
                  r.ok ? "2024" : "0");
        // Errors caused by the column name also name the configuration column
        // conf_sint_data_nf_sai, so the user can find the setting.
        if (c.mensagem == erro) {
            EXPECT_TRUE(r.mensagem.contains(QStringLiteral("conf_sint_data_nf_sai")));
        }
    }
}

// A run that stops half-way (after the freight bills) leaves no cut file
// under the file's name, nor a temporary one, and saves no settings.
TEST_F(SintegraBanco, ADatabaseErrorMidwayLeavesNoHalfWrittenFileAndTheSettingsUnsaved)
{
    // A printer product code that is no number fails the product records.
    tdb.exec("update sint75 set sint75_codpro = 'A505' where sint75_id = 1");
    // The product code 'A505' is not a number, so the product records fail after the earlier
    // records have been written.
    const ResultadoSintegra r = Gera(Opcoes());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.startsWith(QStringLiteral("Ocorreu erro na geração do arquivo.\r\n"))) << qPrintable(r.mensagem);
    EXPECT_GT(r.mensagem.size(), 40) << "the error's own text follows";
    // Neither the final file nor any temporary file is left behind: the folder is empty, hidden
    // files included.
    EXPECT_FALSE(QFile::exists(r.arquivo));
    EXPECT_EQ(QDir(QFileInfo(r.arquivo).path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A failure midway saves no year, as with the checks before the run.
    EXPECT_EQ(noBanco("select coalesce(confanosintegra, 0) from conf where confempparcod = 1"), "0");
}

TEST_F(SintegraBanco, SettingsComeBackAsTheRunSavedThem)
{
    OpcoesSintegra o = Opcoes();
    // In range mode the period comes from dtIni to dtFim; the file name below uses those dates.
    o.modoMes = false;
    o.dtIni = QDateTime(QDate(2024, 1, 10), QTime(0, 0));
    o.dtFim = QDateTime(QDate(2024, 1, 12), QTime(23, 59, 59));
    o.convenio = 1;
    o.finalidade = 2;
    o.natureza = 1;
    o.modeloNF = QStringLiteral("55");
    o.modeloNFDev = QStringLiteral("02");
    // Range mode has no finished-month check.
    const ResultadoSintegra r = GeradorSintegra(o, {}).Executa(QDateTime(QDate(2024, 1, 11), QTime(8, 0)));
    ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
    EXPECT_TRUE(r.arquivo.endsWith("Sintegra10-01-2024ate12-01-2024.txt"));
    // Sets the partial-period flag in conf directly before the settings are read back.
    tdb.exec("update conf set confsintegraparcial = 'S'");
    // Reads company 1's saved settings. Every field set above must come back, the folder and the
    // exact times of the range included.
    const OpcoesSintegra lido = kv::fiscal::LeConfiguracaoSintegra(1);
    EXPECT_FALSE(lido.modoMes);
    EXPECT_EQ(lido.ano, 2024);
    EXPECT_EQ(lido.convenio, 1);
    EXPECT_EQ(lido.finalidade, 2);
    EXPECT_EQ(lido.natureza, 1);
    EXPECT_EQ(lido.especie, "NF");
    EXPECT_EQ(lido.modeloNF, "55");
    EXPECT_EQ(lido.modeloNFDev, "02");
    EXPECT_EQ(lido.pasta, pasta.path());
    EXPECT_EQ(lido.dtIni, o.dtIni);
    EXPECT_EQ(lido.dtFim, o.dtFim);
}

TEST_F(SintegraBanco, DirectionAndScopeChooseTheInvoicesPrinterRecordsAndCarriers)
{
    // nat selects the direction: 0 entries, 1 exits, 2 both. natureza selects the scope: 2 every
    // operation, 1 interstate, 0 interstate with ST. The list gives the record 50 numbers
    // expected, in file order.
    const struct {
        const char *nome;
        int nat, natureza;
        QList<QByteArray> numeros50;  // invoice numbers of record 50, in file order
        int linhas60;
        QList<QByteArray> transportadoras70;
        bool produtoEcf75;
    } casos[] = {
        {"entries and exits, every operation", 2, 2,
         {"234567", "234567", "234567", "000020", "000030", "000031", "000031", "000032"}, 7,
         {"55666777000100", "12345678000195"}, true},
        {"entries only: no printer records", 0, 2, {"234567", "234567", "234567", "000020"}, 0,
         {"55666777000100", "12345678000195"}, false},
        {"exits only", 1, 2, {"000030", "000031", "000031", "000032"}, 7, {}, true},
        {"interstate: other states only, no printer records", 2, 1,
         {"000020", "000030", "000031", "000031", "000032"}, 0, {"55666777000100"}, false},
        {"interstate ST: other states with ST only", 2, 0, {"000031", "000031"}, 0, {"55666777000100"}, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        OpcoesSintegra o = Opcoes();
        o.nat = c.nat;
        o.natureza = c.natureza;
        const ResultadoSintegra r = Gera(o);
        ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
        const QList<QByteArray> linhas = Linhas(r.arquivo);
        QList<QByteArray> numeros;
        // Columns 46-51 hold the last six digits of the invoice number, so invoice 1234567 appears
        // as 234567.
        for (const QByteArray &l : DoTipo(linhas, "50"))
            numeros << Campo(l, 46, 51);
        EXPECT_EQ(numeros, c.numeros50);
        // Seven record 60 lines when printer records are included: one 60M, three 60A, one 60D and
        // two 60I.
        EXPECT_EQ(DoTipo(linhas, "60").size(), c.linhas60);
        QList<QByteArray> transportadoras;
        // Columns 3-16 of record 70 hold the issuer's CNPJ. The second bill's is the company's
        // own.
        for (const QByteArray &l : DoTipo(linhas, "70"))
            transportadoras << Campo(l, 3, 16);
        // Both bills carry an entry CFOP: exits only lists none.
        EXPECT_EQ(transportadoras, c.nat == 1 ? QList<QByteArray>{} : c.transportadoras70);
        bool ecf = false;
        for (const QByteArray &l : DoTipo(linhas, "75"))
            ecf = ecf || Campo(l, 19, 32).trimmed() == "505";
        EXPECT_EQ(ecf, c.produtoEcf75);
        // Record 90's line count must match the lines actually written, whatever the filter.
        EXPECT_EQ(Campo(linhas.last(), 111, 120), "99" + QByteArray::number(linhas.size()).rightJustified(8, '0'));
    }
}

TEST_F(SintegraBanco, RecordRulesOfPurposeRegistrationAndTheConfiguredCompany)
{
    const struct {
        const char *nome;
        std::function<void(OpcoesSintegra &, kv::test::TestDatabase &)> prepara;
        std::function<void(const QList<QByteArray> &)> confere;
    } casos[] = {
        {"undoing lists only the cancelled invoices, and no item or invoice product",
         [](OpcoesSintegra &o, kv::test::TestDatabase &) { o.finalidade = 3; },
         [this](const QList<QByteArray> &l) {
             // With purpose 3 the last position of record 10 is 5, where the other runs show 1 or
             // 2.
             EXPECT_EQ(Campo(l[0], 126, 126), "5");
             const QList<QByteArray> r50 = DoTipo(l, "50");
             ASSERT_EQ(r50.size(), 1);
             EXPECT_EQ(Campo(r50[0], 46, 51), "000032");
             EXPECT_EQ(Campo(r50[0], 126, 126), "S");
             EXPECT_TRUE(DoTipo(l, "53").isEmpty());
             EXPECT_TRUE(DoTipo(l, "54").isEmpty());
             // Only the printer's product, which no invoice query selects.
             const QList<QByteArray> r75 = DoTipo(l, "75");
             ASSERT_EQ(r75.size(), 1);
             EXPECT_EQ(Campo(r75[0], 19, 32).trimmed(), "505");
         }},
        {"a company registered ISENTO",
         [](OpcoesSintegra &, kv::test::TestDatabase &db) { db.exec("update par set parierg = 'ISENTO' where parcod = 1"); },
         [](const QList<QByteArray> &l) {
             EXPECT_EQ(Campo(l[0], 17, 30), "00000000000000");
             EXPECT_EQ(Campo(l.last(), 17, 30), "ISENTO        ");
         }},
        {"purposes 1 to 3 give their own codes",
         [](OpcoesSintegra &o, kv::test::TestDatabase &) { o.finalidade = 1; },
         [](const QList<QByteArray> &l) { EXPECT_EQ(Campo(l[0], 124, 126), "332"); }},
        {"the configured company's exits: value rounded half to even, no discount",
         [](OpcoesSintegra &o, kv::test::TestDatabase &db) {
             // When cnpjVariante54 equals the company's CNPJ, the exit items follow the variant
             // rule: 33,345 becomes 33,34 and the discount becomes zero.
             o.cnpjVariante54 = QStringLiteral("12345678000195");
             db.exec("update nfi set nfivl = 33.345 where nfinfcod = 102");
         },
         [this](const QList<QByteArray> &l) {
             const QList<QByteArray> r54 = DoTipo(l, "54");
             // Eight record 54 items. The eighth (index 7) is invoice 30's single item.
             ASSERT_EQ(r54.size(), 8);
             EXPECT_EQ(Campo(r54[1], 63, 86), "000000010300000000000100") << "entries keep the discount";
             EXPECT_EQ(Campo(r54[7], 22, 27), "000030");
             EXPECT_EQ(Campo(r54[7], 63, 86), "000000003334000000000000");
         }},
        {"another company: the exits keep value and discount",
         [](OpcoesSintegra &o, kv::test::TestDatabase &db) {
             o.cnpjVariante54 = QStringLiteral("99999999000199");
             db.exec("update nfi set nfivl = 33.345 where nfinfcod = 102");
         },
         [this](const QList<QByteArray> &l) {
             // With any other CNPJ the exit keeps its value of 33,35 and its discount of 0,50.
             EXPECT_EQ(Campo(DoTipo(l, "54")[7], 63, 86), "000000003335000000000050");
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts back the registration and the item value that earlier cases change, so each case
        // starts from the fixture's state.
        tdb.exec("update par set parierg = '110.042.490.114' where parcod = 1");
        tdb.exec("update nfi set nfivl = 33.333 where nfinfcod = 102");
        OpcoesSintegra o = Opcoes();
        c.prepara(o, tdb);
        const ResultadoSintegra r = Gera(o);
        ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
        const QList<QByteArray> linhas = Linhas(r.arquivo);
        c.confere(linhas);
        // Every case must still produce lines of 126 characters.
        for (const QByteArray &l : linhas)
            EXPECT_EQ(l.size(), 126) << l.constData();
    }
}

TEST_F(SintegraBanco, InventoryGridTotalsAndASnapshotlessDateAddsNothing)
{
    // Two products, because 506 has zero quantity. Value 61,60: 10 x 5,56 plus 3,0 x 2, with the
    // cost rounded to two decimals and the quantity to one.
    const kv::fiscal::TotalInventario t = kv::fiscal::TotalizaInventario(1, 2);
    EXPECT_EQ(t.produtos, 2);
    EXPECT_EQ(t.valor, kv::Decimal::fromString(u"61.60"));  // 10 x 5.56 + 3.0 x 2
    // No snapshot exists on 30 December, so the call returns 0.
    EXPECT_EQ(kv::fiscal::SnapshotInventario(1, QDate(2023, 12, 30)), 0);
    OpcoesSintegra o = Opcoes();
    o.enviarInventario = true;
    o.dataInventario = QDate(2023, 12, 30);
    // Snapshot 0 loads no lines. Record 74 stays empty, and 507, which only the inventory brought
    // into record 75, drops out.
    const ResultadoSintegra r = Gera(o, kv::fiscal::CarregaInventario(1, 0));
    ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
    const QList<QByteArray> linhas = Linhas(r.arquivo);
    EXPECT_TRUE(DoTipo(linhas, "74").isEmpty());
    EXPECT_EQ(DoTipo(linhas, "75").size(), 4) << "501, 502, 503 and the printer's 505";
    // An edited grid row reaches record 74; a row edited down to zero leaves.
    QList<LinhaInventario> grade = kv::fiscal::CarregaInventario(1, 2);
    ASSERT_EQ(grade.size(), 2);
    // The grid values passed in replace the snapshot's: 501 goes from 10 to 4, and 507 goes to
    // zero.
    grade[0].qtde = kv::Decimal(4);
    grade[1].qtde = kv::Decimal(0);
    o.dataInventario = QDate(2023, 12, 31);
    const QList<QByteArray> r74 = DoTipo(Linhas(Gera(o, grade).arquivo), "74");
    ASSERT_EQ(r74.size(), 1);
    // Only 501 remains: quantity 4 and a total of 4 x 5,56 = 22,24.
    EXPECT_EQ(Campo(r74[0], 25, 50), "00000000040000000000002224");
}

} // namespace

// Value errors name the record, the document and the field. -62,00 is entry 1234567's 18 % line
// with a discount of 200: 100 + 5 + 2 + 1 - 200 + 30. 123456789013,34 is invoice 30's item plus
// 1,5 of expenses less 0,5 of discount, as record 50 totals it.
TEST_F(SintegraBanco, AValueOffTheLayoutStopsTheFileNamingRecordDocumentAndField)
{
    // An edge fixture: accents and a "|" in names fit as text; a negative
    // total and a twelve-digit value do not fit a field without sign.
    const struct {
        const char *nome;
        const char *sql;
        const char *desfaz;
        QStringList esperado; // empty: the run succeeds
    } casos[] = {
        {"accents and a bar in names",
         "update par set pardes = 'AÇÚCAR & CIA | FILIAL SÃO JOÃO' where parcod in (1, 12)", "", {}},
        {"discount above the value",
         "update nfi set nfivldesc = 200 where nfinfcod = 100 and nfiprocod = 501",
         "update nfi set nfivldesc = 1 where nfinfcod = 100 and nfiprocod = 501",
         {QStringLiteral("Registro 50, nota fiscal 1234567 série 1, campo \"Valor Total\": o valor -62,00 é negativo, "
                         "e o leiaute não tem sinal.")}},
        {"twelve-digit item value",
         "update nfi set nfivl = 123456789012.34 where nfinfcod = 102",
         "update nfi set nfivl = 33.333 where nfinfcod = 102",
         {QStringLiteral("Registro 50, nota fiscal 30 série 1, campo \"Valor Total\": o valor 123456789013,34 não "
                         "cabe em 13 posições.")}},
        {"eleven-digit item value: its summary fits, its item line does not",
         "update nfi set nfivl = 99999999999.99 where nfinfcod = 101",
         "update nfi set nfivl = 40 where nfinfcod = 101",
         {QStringLiteral("Registro 54, nota fiscal 20 série 1, campo \"Valor do Produto\": o valor 99999999999,99 não "
                         "cabe em 12 posições.")}},
        {"a series one character too long for record 50",
         "update nf set nfserie = 'AB12' where nfcod = 101",
         "update nf set nfserie = '1' where nfcod = 101",
         {QStringLiteral("Registro 50, nota fiscal 20 série AB12, campo \"Série\": o valor \"AB12\" não cabe em 3 "
                         "posições.")}},
        {"a CST one character too long for record 54",
         "update nfi set nficstcod = '0400' where nfinfcod = 101",
         "update nfi set nficstcod = '040' where nfinfcod = 101",
         {QStringLiteral("Registro 54, nota fiscal 20 série 1, campo \"CST\": o valor \"0400\" não cabe em 3 "
                         "posições.")}},
        {"the company's CNPJ typed with its punctuation",
         "update par set parcnpjcpf = '12.345.678/0001-95' where parcod = 1",
         "update par set parcnpjcpf = '12345678000195' where parcod = 1",
         {QStringLiteral("Registro 10, empresa, campo \"CNPJ\": o valor \"12.345.678/0001-95\" não cabe em 14 "
                         "posições.")}},
        {"a fax with more digits than its field",
         "update par set parfax = '(11)99333-4444' where parcod = 1",
         "update par set parfax = '(11) 3333-4444' where parcod = 1",
         {QStringLiteral("Registro 10, empresa, campo \"Fax\": o valor \"(11)99333-4444\" não cabe em 10 posições.")}},
    };
    // Each change is undone right after the run and before any assertion, so a failing case does
    // not leave its change for the cases after it. The first case has no undo, and its names stay
    // changed.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec(c.sql);
        const ResultadoSintegra r = Gera(Opcoes());
        if (*c.desfaz)
            tdb.exec(c.desfaz);
        if (c.esperado.isEmpty()) {
            ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
            for (const QByteArray &l : Linhas(r.arquivo))
                EXPECT_EQ(l.size(), 126) << l.constData();
            // The file is removed, so the later cases' check that no file exists under this name
            // tests their own run.
            QFile::remove(r.arquivo);
            continue;
        }
        EXPECT_FALSE(r.ok);
        // The message is the generic prefix followed by exactly one located error.
        EXPECT_EQ(r.mensagem, QStringLiteral("Ocorreu erro na geração do arquivo.\r\n") + c.esperado.first());
        // A failed run still reports the path it was writing to, and nothing must exist at that
        // path.
        EXPECT_FALSE(r.arquivo.isEmpty());
        EXPECT_FALSE(QFile::exists(r.arquivo)) << "no file that looks finished";
    }
}
