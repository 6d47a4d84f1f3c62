// The import of a printer's SPED records: conversions of every record, the
// CFOP and CPF of each entry, a file stored whole or not at all, repeated
// imports keyed by the file's own printer (also two workstations at once)
// and the files the printer fails to write.

#include "counter/coupon/ImportacaoSPED.h"
#include "counter/coupon/tests/ApoioECF.h"
#include "platform/db/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using kv::test::textoMensagem;

// Every record kind, a reduction with its dependants, two coupons (the
// second without a date) and the lines an import skips.
const char kFixture[] = "|0000|013|0|01032015|31032015|LOJA|\r\n|C100|0|1|||55|00|1|123|||||\r\n"
                        "|C400|2D|MP-4000 TH FI|BE0101SC12345678901|001|\r\n"
                        "|C405|31032015|12|345|6789|1234567,89|4567,12|\r\n|C410|1,50|7,00|\r\n"
                        "|C420|03T1700|100,00|1|ALIQ 17|\r\n|C425|789|2,500|UN|10,00|0,16|0,76|\r\n"
                        "|C460|2D|00|555|31032015|40,00|0,26|1,20|00000000000|JOSE|\r\n"
                        "|C470|789|2|0|UN|20,00|000|5102|17,00|0,13|0,60|\r\n"
                        "|C490|000|5405|17,00|40,00|40,00|6,80||\r\n|C460|2D|02|556||x|0|0|00000000000000||\r\n"
                        "|9999|12|\r\n";

struct ImportacaoSPED : ::testing::Test, kv::test::BancoECF {
    ImportacaoSPED()
    {
        // The month's fiscal coupons: CFOP 5929; an adjustment and another
        // month do not count.
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id) "
                 "values (1, 'CUPOM', 'VE', 'VE', 'CF', 'GC', 1), (2, 'AJUSTE', 'VE', 'AJ', 'CF', 'GC', 1)");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfcadhorario) values "
                 "(1, 70, 70, 1, 'ECF', 1, '2015-03-10 10:00'), (2, 70, 70, 2, 'ECF', 2, '2015-03-11 10:00'), "
                 "(3, 70, 70, 3, 'ECF', 1, '2015-04-01 10:00')");
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod) values (1, 1, 1, 5929), "
                 "(2, 1, 1, 1949), (3, 1, 1, 5102)");
    }
    // The fixture imported as the file of March of its own printer; its path.
    QString importaMarco()
    {
        const QString caminho = arquivo(QStringLiteral("marco.txt"), kFixture);
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSPED(3, 2015, caminho, QStringLiteral("BE0101SC12345678901"));
        return caminho;
    }
    // The rows of every table, one text per table.
    QStringList linhas()
    {
        QStringList r;
        for (const char *t :
             {"sped_c400", "sped_c405", "sped_c410", "sped_c420", "sped_c425", "sped_c460", "sped_c470", "sped_c490"})
            r << noBanco(QStringLiteral("select coalesce(string_agg(x::text, ' ' order by x::text), '') from %1 x")
                             .arg(QLatin1String(t)));
        return r;
    }
};

TEST_F(ImportacaoSPED, EveryRecordOfAnExistingFileIsStoredWithItsConversions)
{
    const QString caminho = arquivo(QStringLiteral("marco.txt"), kFixture);
    kv::ModalScript script;
    script.press("&Sim").press("OK");
    kv::ImportaArquivoSPED(3, 2015, caminho, QStringLiteral("BE0101SC12345678901"));
    EXPECT_EQ(textoMensagem(script.last()), "Arquivo importado com sucesso.");
    const QString p = QStringLiteral("2015-03-01,2015-03-31,BE0101SC12345678901");
    const QStringList esperado{
        "(2D,\"MP-4000 TH FI\",BE0101SC12345678901,001,2015-03-01,2015-03-31,5929)",
        "(" + p + ",5929,2015-03-31,12,345,6789,1234567.89,4567.12)",
        "(" + p + ",5929,2015-03-31,1.50,7.00)",
        "(" + p + ",5929,2015-03-31,03T1700,100.00,1,\"ALIQ 17\")",
        "(" + p + ",5929,2015-03-31,789,2.500,UN,10.00,0.16,0.76)",
        // The second coupon: no date, a value that is no number read as 0
        // and the zeros of its CPF emptied by this entry.
        "(" + p + ",5929,2015-03-31,2D,00,555,2015-03-31,40.00,0.26,1.20,\"\",JOSE) (" + p +
            ",5929,2015-03-31,2D,02,556,,0,0,0,\"\",\"\")",
        // C470 and C490 keep their own CFOP.
        "(" + p + ",5102,2015-03-31,789,2,0,UN,20.00,000,5102,17.00,0.13,0.60,555)",
        "(" + p + ",5405,2015-03-31,000,5405,17.00,40.00,40.00,6.80,\"\")",
    };
    EXPECT_EQ(linhas(), esperado);
}

TEST_F(ImportacaoSPED, ThePrinterWritesOneFilePerCfopAndItsRowsTakeThatCfop)
{
    tdb.exec("update nf set nfcadhorario = '2015-03-20' where nfcod = 3");
    impressora.arquivo(1, kFixture);
    kv::ModalScript script;
    script.press("&Sim").press("OK");
    kv::ImportaSPEDImpressora(3, 2015);
    EXPECT_EQ(textoMensagem(script.last()), "Importação de dados concluída com sucesso.");
    EXPECT_EQ(impressora.gerados(), 2);
    // The library's arguments of the last file (the CFOPs come in the
    // database's order).
    const QString cfop = impressora.ultimaChamada().section(u';', 5, 5);
    EXPECT_TRUE(cfop == "5102" || cfop == "5929") << cfop.toStdString();
    EXPECT_EQ(impressora.ultimaChamada(), ";" + pasta.filePath("2015_marco_" + cfop + ".txt") +
                                              ";01/03/2015;31/03/2015;T;" + cfop + "; ;00,00;00,00;Empresa;Municipio");
    for (const char *nome : {"2015_marco_5102.txt", "2015_marco_5929.txt"})
        EXPECT_TRUE(QFile::exists(pasta.filePath(QLatin1String(nome)))) << nome;
    // Each file's rows carry its CFOP, C470 and C490 included; the printer
    // entry keeps a CPF of zeros. The serial of the rows is the file's.
    EXPECT_EQ(noBanco("select string_agg(sped_c470_cfop::text, ',' order by sped_c470_cfop) from sped_c470"),
              "5102,5929");
    EXPECT_EQ(noBanco("select string_agg(distinct sped_c460_cpf_cnpj, ',') from sped_c460"),
              "00000000000,00000000000000");
    EXPECT_EQ(noBanco("select count(*) from sped_c405 where sped_c405_c400_ecf_fab = 'BE0101SC12345678901'"), "2");
}

TEST_F(ImportacaoSPED, ABadLineStoresNothingOfTheFileAndNamesIt)
{
    // A C470 after a coupon without a number, in the middle of the file.
    const QByteArray ruim = "|C400|2D|MP|BE01|001|\n|C405|31032015|1|2|3|10,00|20,00|\n"
                            "|C460|2D|00||31032015|1,00|0|0|||\n|C470|789|1|0|UN|1,00|000|"
                            "5102|17,00|0|0|\n|C490|000|5405|17,00|40,00|40,00|6,80||\n";
    const auto contagem = [this] {
        return noBanco("select (select count(*) from sped_c400)::text || (select count(*) from sped_c405) || "
                       "(select count(*) from sped_c460) || (select count(*) from sped_c470) || "
                       "(select count(*) from sped_c490)");
    };
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSPED(3, 2015, arquivo(QStringLiteral("ruim.txt"), ruim), QStringLiteral("BE01"));
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(textoMensagem(script.last())
                        .startsWith("Erro ao escrever dados da impressora na Base de Dados.\nLinha 4 (C470): "))
            << textoMensagem(script.last()).toStdString();
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_EQ(contagem(), "00000");
    // The printer's own files: each bad file is named, nothing is stored,
    // and the month is not reported as done.
    impressora.arquivo(1, ruim.constData());
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK").press("OK");
        kv::ImportaSPEDImpressora(3, 2015);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(textoMensagem(script.last()).contains("Linha 4 (C470): "));
    }
    EXPECT_EQ(contagem(), "00000");
    // Received lines are bounded, not trusted.
    const QString longa = arquivo(QStringLiteral("longa.txt"), "|C400|2D|" + QByteArray(5000, 'A') + "|BE01|1|\n");
    kv::ModalScript outra;
    outra.press("&Sim").press("OK");
    kv::ImportaArquivoSPED(3, 2015, longa, QStringLiteral("BE01"));
    EXPECT_TRUE(textoMensagem(outra.last()).contains("4096")) << textoMensagem(outra.last()).toStdString();
    EXPECT_EQ(contagem(), "00000");
}

TEST_F(ImportacaoSPED, ARowTheDatabaseRefusesRollsBackTheFileAndTheReplacedPeriod)
{
    const QString caminho = importaMarco();
    const QStringList antes = linhas();
    recusaInsercoes(QStringLiteral("sped_c490"), QStringLiteral("totalizador recusado"));
    kv::ModalScript script;
    script.press("&Sim").press("&Sim").press("OK");
    kv::ImportaArquivoSPED(3, 2015, caminho, QStringLiteral("BE0101SC12345678901"));
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_TRUE(textoMensagem(script.last()).startsWith("Erro ao escrever dados da impressora na Base de Dados.\n"
                                                        "Linha 10 (C490): "))
        << textoMensagem(script.last()).toStdString();
    EXPECT_TRUE(textoMensagem(script.last()).contains("totalizador recusado"));
    // The earlier import the user agreed to replace is still there.
    EXPECT_EQ(linhas(), antes);
}

TEST_F(ImportacaoSPED, TheSameFileTwiceIsStoredOnceWhicheverPrinterIsConnected)
{
    const QString caminho = importaMarco();
    const QStringList umaVez = linhas();
    // Another printer connected here: the file's own ECF_FAB is found
    // imported, the question comes and Yes replaces the rows.
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim").press("OK");
        kv::ImportaArquivoSPED(3, 2015, caminho, QStringLiteral("OUTRA-CONECTADA"));
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(textoMensagem(script.shown()[1]),
                  "Já existem dados referentes ao período de: 01/03/2015 até 31/03/2015\n"
                  "Tem certeza que deseja sobrescrevê-los?");
        EXPECT_EQ(textoMensagem(script.last()), "Arquivo importado com sucesso.");
    }
    EXPECT_EQ(linhas(), umaVez);
    // The printer's own generation: its library reports a serial other than
    // the ECF_FAB its files carry; the second run still stores once.
    tdb.exec("update nf set nfcadhorario = '2015-03-20' where nfcod = 3");
    impressora.arquivo(1, kFixture);
    for (int vez = 0; vez < 2; ++vez) {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim").press("OK");
        kv::ImportaSPEDImpressora(3, 2015);
        EXPECT_EQ(textoMensagem(script.last()), "Importação de dados concluída com sucesso.");
    }
    EXPECT_EQ(noBanco("select count(*) from sped_c470"), "2");
    EXPECT_EQ(noBanco("select count(*) from sped_c460"), "4");
    EXPECT_EQ(noBanco("select count(*) from sped_c400"), "2");
}

TEST_F(ImportacaoSPED, TwoWorkstationsImportingOneFileStoreItOnce)
{
    const QString caminho = arquivo(QStringLiteral("marco.txt"), kFixture);
    // The other workstation holds the printer's lock with its rows of March
    // stored and commits once this one waits for the lock. This one saw
    // nothing when it asked; under the lock it finds the other's rows and
    // asks before replacing them: No stores nothing.
    kv::ModalScript script;
    script.press("&Sim").press("&Não");
    comOutraEstacaoImportando(QStringLiteral("sped"), QStringLiteral("BE0101SC12345678901"),
                              QStringLiteral("insert into sped_c400 (sped_c400_ecf_fab, sped_c400_dti, sped_c400_dtf) "
                                             "values ('BE0101SC12345678901', '2015-03-01', '2015-03-31')"),
                              [&] { kv::ImportaArquivoSPED(3, 2015, caminho, QStringLiteral("OUTRA-CONECTADA")); });
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(textoMensagem(script.last()).startsWith("Já existem dados referentes ao período"));
    EXPECT_EQ(noBanco("select count(*) from sped_c400"), "1");
    EXPECT_EQ(noBanco("select count(*) from sped_c405"), "0");
}

TEST_F(ImportacaoSPED, ASecondImportOfTheMonthAsksAndReplacesOnlyThatPrintersRows)
{
    const QString caminho = importaMarco();
    // Another printer's rows of the same period stay whatever happens.
    tdb.exec("update sped_c490 set sped_c490_cod_obs = 'ANTIGA'");
    tdb.exec("insert into sped_c400 (sped_c400_ecf_fab, sped_c400_dti, sped_c400_dtf) values "
             "('OUTRA', '2015-03-01', '2015-03-31')");
    tdb.exec("insert into sped_c470 (sped_c470_dti, sped_c470_dtf, sped_c470_c400_ecf_fab) values "
             "('2015-03-01', '2015-03-31', 'OUTRA')");
    const QStringList antes = linhas();
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Não");
        kv::ImportaArquivoSPED(3, 2015, caminho, QStringLiteral("BE0101SC12345678901"));
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(textoMensagem(script.last()), "Já existem dados referentes ao período de: 01/03/2015 até 31/03/2015\n"
                                                "Tem certeza que deseja sobrescrevê-los?");
    }
    EXPECT_EQ(linhas(), antes);
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim").press("OK");
        kv::ImportaArquivoSPED(3, 2015, caminho, QStringLiteral("BE0101SC12345678901"));
    }
    EXPECT_EQ(noBanco("select string_agg(sped_c490_cod_obs, ',') from sped_c490"), "");
    for (const char *t : {"sped_c405", "sped_c410", "sped_c420", "sped_c425", "sped_c470", "sped_c490"})
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 where %1_c400_ecf_fab = 'BE0101SC12345678901'")
                              .arg(QLatin1String(t))),
                  "1")
            << t;
    EXPECT_EQ(noBanco("select count(*) from sped_c460"), "2");
    EXPECT_EQ(noBanco("select string_agg(sped_c400_ecf_fab, ',' order by sped_c400_ecf_fab) from sped_c400"),
              "BE0101SC12345678901,OUTRA");
    EXPECT_EQ(noBanco("select count(*) from sped_c470 where sped_c470_c400_ecf_fab = 'OUTRA'"), "1");
}

TEST_F(ImportacaoSPED, FilesThePrinterDoesNotWriteStopTheImportWithoutSuccess)
{
    // No file appears: the two-line message, no success.
    impressora.arquivo(1, nullptr);
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaSPEDImpressora(3, 2015);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(textoMensagem(script.last()), "O arquivo :\"" +
                                                    pasta.filePath(QStringLiteral("2015_marco_5929.txt")) +
                                                    "\" não existe, provavelmente ocorreu um erro na comunicação "
                                                    "com a impressora.\n"
                                                    "Verifique se ela está conectada/ligada e tente novamente.");
    }
    // The library refuses (-6, printer off): its message, the import's, and
    // the silent abort.
    impressora.arquivo(-6, kFixture);
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK").press("OK");
        EXPECT_THROW(kv::ImportaSPEDImpressora(3, 2015), EAbort);
        EXPECT_EQ(textoMensagem(script.last()), "Ocorreu um erro na Geração arquivo SPED ECF.");
    }
    EXPECT_EQ(noBanco("select count(*) from sped_c400"), "0");
    // A month without coupons writes nothing and says it is done; the file
    // entry has no CFOP for it.
    {
        kv::ModalScript script;
        script.press("OK");
        kv::ImportaSPEDImpressora(6, 2015);
        EXPECT_EQ(textoMensagem(script.last()), "Importação de dados concluída com sucesso.");
    }
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSPED(6, 2015, arquivo(QStringLiteral("junho.txt"), kFixture), QStringLiteral("BE01"));
        EXPECT_EQ(textoMensagem(script.last()), "Não foi possível encontrar o CFOP para o mês selecionado");
    }
    EXPECT_EQ(noBanco("select count(*) from sped_c400"), "0");
}

TEST(CampoSPED, EachCallTakesOneFieldAndLeavesTheRest)
{
    QString linha = QStringLiteral("|C405|31032015||x");
    EXPECT_EQ(kv::ProximoCampoSPED(linha), "C405");
    EXPECT_EQ(linha, "|31032015||x");
    EXPECT_EQ(kv::ProximoCampoSPED(linha), "31032015");
    EXPECT_EQ(kv::ProximoCampoSPED(linha), "");
    EXPECT_EQ(linha, "|x");
    // No closing bar: an empty field, the rest kept.
    EXPECT_EQ(kv::ProximoCampoSPED(linha), "");
    EXPECT_EQ(linha, "x");
}

} // namespace
