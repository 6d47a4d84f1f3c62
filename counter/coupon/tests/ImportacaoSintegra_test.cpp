// The import of a printer's Sintegra records: the fixed-width conversions,
// the file id, a file stored whole or not at all, a repeated file keyed by
// its own serial, and the monthly walk of the printer connected here with
// two workstations at once.

#include "counter/coupon/ImportacaoSintegra.h"
#include "counter/coupon/tests/ApoioECF.h"

#include <gtest/gtest.h>

namespace {

// A 60A row as the import stored it: rate, partial total, the cancelled and
// exempt flags and the printer's own code; the same without the total.
const char *const kTotalizador60A =
    "select sint60a_staliq || '/' || sint60a_totalparcial || sint60a_excluido || sint60a_isento || '[' || "
    "coalesce(sint60a_codtot, '') || ']' from sint60a";
const char *const kSituacao60A =
    "select sint60a_staliq || sint60a_excluido || sint60a_isento || '[' || coalesce(sint60a_codtot, '') || "
    "']' from sint60a";

using kv::test::textoMensagem;

// A record line: each text at its 1-based position, blanks elsewhere, as
// wide as the layout's records.
QByteArray registro(std::initializer_list<std::pair<int, const char *>> campos)
{
    QByteArray l(126, ' ');
    for (const auto &[p, t] : campos)
        l.replace(p - 1, qstrlen(t), t);
    return l + "\r\n";
}

QByteArray r60M(const char *data, const char *contador = "000100", const char *serie = "BE051234567890A")
{
    return registro({{1, "60M"},
                     {4, data},
                     {12, serie},
                     {32, "001"},
                     {35, "2D"},
                     {37, contador},
                     {43, "000200"},
                     {49, "000050"},
                     {55, "001"},
                     {58, "0000000000123456"},
                     {74, "0000000098765432"}});
}

struct ImportacaoSintegra : ::testing::Test, kv::test::BancoECF {
    ImportacaoSintegra()
    {
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP') on conflict do "
                 "nothing");
        tdb.exec("update par set parmuncod = 3550308, parrua = 'RUA A', par_end_numero = '12', parcep = '01001-000', "
                 "pardddfone = '11', parfone = '5555-1234' where parcod = 70");
        tdb.exec("update emp set empcontato = 'ANA' where empparcod = 70");
    }
    ~ImportacaoSintegra() override { kv::RelogioImportacaoECF = {}; }
    void hoje(const char *quando)
    {
        const QDateTime agora = QDateTime::fromString(QString::fromLatin1(quando), Qt::ISODate);
        kv::RelogioImportacaoECF = [agora] { return agora; };
    }
    QString mensal(const QString &serie, int mes, int ano)
    {
        QString resultado;
        kv::ImportaSintegraECF(serie, resultado, QDate(ano, mes, 1));
        return resultado;
    }
};

TEST_F(ImportacaoSintegra, LinesOfEachRecordConvertAsTheLayoutSays)
{
    const struct {
        QByteArray linha;
        const char *consulta, *esperado;
    } casos[] = {
        // 60A situations: a rate, and the printer's letter codes kept as
        // they are (never a rate) with the cancelled and exempt flags, in
        // both imports.
        {registro({{1, "60A"}, {4, "20150331"}, {12, "BE01"}, {32, "1700"}, {36, "000000001000"}}),
         kTotalizador60A,
         "17.00/10.00NN[]"},
        {registro({{1, "60A"}, {4, "20150331"}, {12, "BE01"}, {32, "I"}, {36, "000000000050"}}),
         kTotalizador60A,
         "0.00/0.50NS[I]"},
        {registro({{1, "60A"}, {4, "20150331"}, {12, "BE01"}, {32, "CANC"}, {36, "000000000050"}}),
         kSituacao60A,
         "0.00SN[CANC]"},
        {registro({{1, "60A"}, {4, "20150331"}, {12, "BE01"}, {32, "F"}, {36, "000000000050"}}),
         kSituacao60A,
         "0.00NN[F]"},
        {registro({{1, "60A"}, {4, "20150331"}, {12, "BE01"}, {32, "DESC"}, {36, "000000000050"}}),
         kSituacao60A,
         "0.00NN[DESC]"},
        // 60D without ICMS: base × rate truncated (10.01 × 17% = 1.7017);
        // the blank rate is 12.00 and computes too; a stored ICMS stays.
        {registro({{1, "60D"},
                   {4, "20150331"},
                   {12, "BE01"},
                   {32, "789"},
                   {46, "0000000002500"},
                   {59, "0000000000002002"},
                   {75, "0000000000001001"},
                   {91, "1700"},
                   {95, "0000000000000"}}),
         "select sint60d_qtde || '/' || sint60d_valor || '/' || sint60d_vicms from sint60d", "2.500/20.02/1.70"},
        {registro({{1, "60D"}, {4, "20150331"}, {12, "BE01"}, {75, "0000000000001001"}, {95, "0000000000000"}}),
         "select sint60d_staliq || '/' || sint60d_vicms || '[' || coalesce(sint60d_codtot, '') || ']' from sint60d",
         "12.00/1.20[]"},
        // A substituted, exempt or untaxed product keeps its code, and no
        // ICMS is computed on the base the printer gives.
        {registro({{1, "60D"}, {4, "20150331"}, {12, "BE01"}, {75, "0000000000001001"}, {91, "F"},
                   {95, "0000000000000"}}),
         "select sint60d_staliq || '/' || sint60d_vicms || '[' || coalesce(sint60d_codtot, '') || ']' from sint60d",
         "0.00/0.00[F]"},
        {registro({{1, "60D"}, {4, "20150331"}, {12, "BE01"}, {75, "0000000000001001"}, {91, "I"},
                   {95, "0000000000000"}}),
         "select sint60d_staliq || '/' || sint60d_vicms || '[' || coalesce(sint60d_codtot, '') || ']' from sint60d",
         "0.00/0.00[I]"},
        {registro({{1, "60D"}, {4, "20150331"}, {12, "BE01"}, {75, "0000000000001001"}, {91, "N"},
                   {95, "0000000000000"}}),
         "select sint60d_staliq || '/' || sint60d_vicms || '[' || coalesce(sint60d_codtot, '') || ']' from sint60d",
         "0.00/0.00[N]"},
        {registro({{1, "60D"},
                   {4, "20150331"},
                   {12, "BE01"},
                   {75, "0000000000001001"},
                   {91, "1700"},
                   {95, "0000000000099"}}),
         "select sint60d_vicms from sint60d", "0.99"},
        // 60I: computed ICMS of a rate; the cancelled and the exempt item
        // keep their codes and compute none.
        {registro({{1, "60I"},
                   {4, "20150331"},
                   {12, "BE01"},
                   {32, "2D"},
                   {34, "000555"},
                   {40, "001"},
                   {83, "000000001001"},
                   {95, "1700"}}),
         "select sint60i_numordem || '/' || sint60i_vicms || sint60i_excluido || '[' || "
         "coalesce(sint60i_codtot, '') || ']' from sint60i",
         "555/1.70N[]"},
        {registro({{1, "60I"},
                   {4, "20150331"},
                   {12, "BE01"},
                   {32, "2D"},
                   {34, "000555"},
                   {40, "001"},
                   {83, "000000001001"},
                   {95, "CANC"}}),
         "select sint60i_numordem || '/' || sint60i_vicms || sint60i_excluido || '[' || "
         "coalesce(sint60i_codtot, '') || ']' from sint60i",
         "555/0.00S[CANC]"},
        {registro({{1, "60I"}, {4, "20150331"}, {12, "BE01"}, {32, "2D"}, {34, "000556"}, {40, "002"}, {95, "I"}}),
         "select sint60i_staliq || '/' || sint60i_vicms || sint60i_excluido || '[' || "
         "coalesce(sint60i_codtot, '') || ']' from sint60i",
         "0.00/0.00N[I]"},
        // 60M counters and amounts; 60R; 75 with its trimmed code and unit.
        {r60M("20150331"),
         "select sint60m_dtemi || '/' || sint60m_contadorz || '/' || sint60m_valorvendabruta || '/' || "
         "sint60m_totalgeral from sint60m",
         "2015-03-31/50/1234.56/987654.32"},
        {registro({{1, "60R"},
                   {4, "03"},
                   {6, "2015"},
                   {10, "789"},
                   {24, "0000000001000"},
                   {37, "0000000000000150"},
                   {69, "0700"}}),
         "select sint60r_mes || '/' || sint60r_ano || '/' || sint60r_qtde || '/' || sint60r_valor || '/' || "
         "sint60r_staliq from sint60r",
         "3/2015/1.000/1.50/7.00"},
        {registro({{1, "60R"}, {4, "03"}, {6, "2015"}, {10, "506"}, {69, "F"}}),
         "select sint60r_staliq || '[' || coalesce(sint60r_codtot, '') || ']' from sint60r", "0.00[F]"},
        {registro({{1, "75"},
                   {3, "20150301"},
                   {11, "20150331"},
                   {19, "  789"},
                   {33, "22021000"},
                   {41, "REFRIGERANTE"},
                   {94, " UN"},
                   {105, "1800"}}),
         "select '[' || sint75_codpro || '][' || sint75_un || ']' || sint75_aliqicms from sint75", "[789][UN]18.00"},
    };
    for (const auto &c : casos) {
        // The monthly import differs only in the product code of 75.
        for (const kv::ModoSintegra modo : {kv::ModoSintegra::Arquivo, kv::ModoSintegra::MensalECF}) {
            if (modo == kv::ModoSintegra::MensalECF && c.linha.startsWith("75"))
                continue;
            SCOPED_TRACE(c.linha.left(3).toStdString() + " " + c.esperado +
                         (modo == kv::ModoSintegra::Arquivo ? " (file)" : " (monthly)"));
            tdb.exec("delete from sint60m; delete from sint60a; delete from sint60d; delete from sint60i; "
                     "delete from sint60r; delete from sint75");
            QString erro;
            EXPECT_TRUE(kv::LeArquivoSintegra(arquivo(QStringLiteral("s.txt"), c.linha), modo, erro))
                << erro.toStdString();
            EXPECT_EQ(noBanco(QString::fromLatin1(c.consulta)), QLatin1String(c.esperado));
        }
    }
}

TEST_F(ImportacaoSintegra, FileIdsBadLinesAndEmptyFiles)
{
    tdb.exec("select setval('seq_sint_ecf_arqid', 10)");
    QString erro;
    int id = -1;
    // An empty file draws no id; records 10, 11 and 90 alone draw one and
    // store nothing.
    EXPECT_TRUE(
        kv::LeArquivoSintegra(arquivo(QStringLiteral("vazio.txt"), ""), kv::ModoSintegra::Arquivo, erro, {}, &id));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(noBanco("select last_value from seq_sint_ecf_arqid"), "10");
    const QByteArray cabecalho = registro({{1, "10"}}) + registro({{1, "11"}}) + registro({{1, "90"}});
    EXPECT_TRUE(
        kv::LeArquivoSintegra(arquivo(QStringLiteral("so.txt"), cabecalho), kv::ModoSintegra::Arquivo, erro, {}, &id));
    EXPECT_EQ(id, 11);
    EXPECT_EQ(noBanco("select count(*) from sint60m"), "0");
    // A letter in a 60M counter in the middle: nothing of the file is
    // stored, no file id is drawn, and the line is named.
    const QByteArray ruim = r60M("20150330") + r60M("20150331", "0001A0") + r60M("20150329");
    EXPECT_FALSE(
        kv::LeArquivoSintegra(arquivo(QStringLiteral("ruim.txt"), ruim), kv::ModoSintegra::Arquivo, erro, {}, &id));
    EXPECT_TRUE(erro.startsWith("Linha 2 (60M): ")) << erro.toStdString();
    EXPECT_EQ(id, 0);
    EXPECT_EQ(noBanco("select count(*) from sint60m"), "0");
    EXPECT_EQ(noBanco("select last_value from seq_sint_ecf_arqid"), "11");
    // A line longer than its record, an impossible date.
    for (const QByteArray &linha : {r60M("20150330").left(126) + QByteArray(10, '0') + "\r\n", r60M("20150231")}) {
        EXPECT_FALSE(kv::LeArquivoSintegra(arquivo(QStringLiteral("x.txt"), linha), kv::ModoSintegra::Arquivo, erro));
        EXPECT_TRUE(erro.startsWith("Linha 1 (60M): ")) << erro.toStdString();
    }
    EXPECT_EQ(noBanco("select count(*) from sint60m"), "0");
}

TEST_F(ImportacaoSintegra, ABadLineStoresNothingAndTheCorrectedFileImportsTheWholeMonth)
{
    // The file of the utility: the bad line is named, nothing is stored and
    // no success is shown; the corrected file is not taken as imported.
    const QByteArray bom = r60M("20150302") + r60M("20150316") + r60M("20150331");
    const QByteArray ruim = r60M("20150302") + r60M("20150316", "00X100") + r60M("20150331");
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSintegra(3, 2015, arquivo(QStringLiteral("ruim.txt"), ruim), QStringLiteral("BE051234567890A"));
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(textoMensagem(script.last()).startsWith("Linha 2 (60M): ")) << textoMensagem(script.last()).toStdString();
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_EQ(noBanco("select count(*) from sint60m"), "0");
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSintegra(3, 2015, arquivo(QStringLiteral("bom.txt"), bom), QStringLiteral("BE051234567890A"));
        EXPECT_EQ(textoMensagem(script.last()), "Arquivo importado com sucesso.");
    }
    EXPECT_EQ(noBanco("select string_agg(sint60m_dtemi::text, ',' order by sint60m_dtemi) from sint60m"),
              "2015-03-02,2015-03-16,2015-03-31");

    // The monthly import of the printer connected here: a month that stops
    // at a bad line stays to be imported, and the next run takes it whole.
    tdb.exec("delete from sint60m");
    hoje("2015-04-02T09:00:00");
    const QByteArray mesRuim = r60M("AAAAMM02") + r60M("AAAAMM16", "00X100") + r60M("AAAAMM31");
    impressora.arquivo(1, mesRuim.constData());
    EXPECT_EQ(mensal(QStringLiteral("BE051234567890A"), 3, 2015),
              "F;ECF = BE051234567890A - Problema na Importação do arquivo!");
    EXPECT_EQ(noBanco("select count(*) from sint60m"), "0");
    const QByteArray mesBom = r60M("AAAAMM02") + r60M("AAAAMM16") + r60M("AAAAMM31");
    impressora.arquivo(1, mesBom.constData());
    EXPECT_EQ(mensal(QStringLiteral("BE051234567890A"), 3, 2015), "T;ECF = BE051234567890A - Importado Corretamente");
    EXPECT_EQ(noBanco("select string_agg(sint60m_dtemi::text, ',' order by sint60m_dtemi) from sint60m"),
              "2015-03-02,2015-03-16,2015-03-31");
}

TEST_F(ImportacaoSintegra, ARowTheDatabaseRefusesRollsBackTheFileAndTheReplacedImport)
{
    const QString a =
        arquivo(QStringLiteral("marco.txt"), r60M("20150331") + registro({{1, "60A"}, {4, "20150331"}, {32, "1700"}}));
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSintegra(3, 2015, a, QStringLiteral("BE051234567890A"));
    }
    const QString antes = noBanco("select string_agg(sint60m_arqid || ':' || sint60m_dtemi, ',') from sint60m");
    // The second file's 60A is refused by the server after the earlier
    // import was deleted in the same transaction.
    recusaInsercoes(QStringLiteral("sint60a"), QStringLiteral("aliquota recusada"));
    kv::ModalScript script;
    script.press("&Sim").press("&Sim").press("OK");
    kv::ImportaArquivoSintegra(3, 2015, a, QStringLiteral("BE051234567890A"));
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_TRUE(textoMensagem(script.last()).startsWith("Linha 2 (60A): ")) << textoMensagem(script.last()).toStdString();
    EXPECT_TRUE(textoMensagem(script.last()).contains("aliquota recusada"));
    EXPECT_EQ(noBanco("select string_agg(sint60m_arqid || ':' || sint60m_dtemi, ',') from sint60m"), antes);
    EXPECT_EQ(noBanco("select count(*) from sint60a"), "1");
}

TEST_F(ImportacaoSintegra, TheSameFileTwiceIsStoredOnceWhicheverPrinterIsConnected)
{
    const QString a =
        arquivo(QStringLiteral("marco.txt"), r60M("20150331") + registro({{1, "60A"}, {4, "20150331"}, {32, "1700"}}));
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSintegra(3, 2015, a, QStringLiteral("BE051234567890A"));
        EXPECT_EQ(textoMensagem(script.last()), "Arquivo importado com sucesso.");
    }
    // A leftover second import of the same records (as an earlier version
    // could leave) is replaced too.
    const QString primeiro = noBanco("select sint60m_arqid from sint60m");
    tdb.exec("insert into sint60m (sint60m_id, sint60m_arqid, sint60m_dtemi, sint60m_numserie) values "
             "(900, 900, '2015-03-31', 'BE051234567890A')");
    // The file's own serial decides, not the printer connected here: the
    // question comes, and No leaves everything as it was.
    for (const char *conectada : {"OUTRA", ""}) {
        SCOPED_TRACE(conectada);
        kv::ModalScript script;
        script.press("&Sim").press("&Não");
        kv::ImportaArquivoSintegra(3, 2015, a, QString::fromLatin1(conectada));
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(textoMensagem(script.last()),
                  "Já existem dados referentes ao período de: 01/03/2015 até 31/03/2015\n"
                  "Tem certeza que deseja sobrescrevê-los?");
    }
    EXPECT_EQ(noBanco("select count(*) from sint60m"), "2");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim").press("OK");
        kv::ImportaArquivoSintegra(3, 2015, a, QStringLiteral("OUTRA"));
        EXPECT_EQ(textoMensagem(script.last()), "Arquivo importado com sucesso.");
    }
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from sint60a where sint60a_arqid = %1").arg(primeiro)), "0");
    EXPECT_EQ(noBanco("select count(*) || '/' || count(distinct sint60m_arqid) from sint60m"), "1/1");
    EXPECT_EQ(noBanco("select count(*) from sint60a"), "1");
}

TEST_F(ImportacaoSintegra, TheMonthlyWalkImportsEachFinishedMonthOnce)
{
    // The stand-in keeps the pointer: the text lives as long as the test.
    const QByteArray mes = r60M("AAAAMM15") + registro({{1, "60A"}, {4, "AAAAMM15"}, {32, "I"}});
    impressora.arquivo(1, mes.constData());
    tdb.exec("insert into sint60m (sint60m_id, sint60m_arqid, sint60m_dtemi, sint60m_numserie) values "
             "(900, 1, '2015-01-15', 'BE051234567890A')");
    tdb.exec("select setval('seq_sint_ecf_arqid', 1)");
    hoje("2015-04-10T09:00:00");
    EXPECT_EQ(mensal(QStringLiteral("BE051234567890A"), 4, 2015), "F;A importação ocorre somente para mês finalizado!");
    // Every day of January's file is stored: nothing is imported again (the
    // printer's file of the month is what says so).
    EXPECT_EQ(mensal(QStringLiteral("BE051234567890A"), 1, 2015), "T;ECF = BE051234567890A - Movimento Já importado!");
    EXPECT_EQ(impressora.gerados(), 1);
    EXPECT_EQ(noBanco("select count(*) from sint60m"), "1");
    impressora.arquivo(1, mes.constData());

    hoje("2015-05-02T09:00:00");
    EXPECT_EQ(mensal(QStringLiteral("BE051234567890A"), 4, 2015), "T;ECF = BE051234567890A - Importado Corretamente");
    // January, the newest month stored, is generated again and passed over
    // as whole; February to April are imported.
    EXPECT_EQ(impressora.gerados(), 4);
    EXPECT_EQ(noBanco("select string_agg(sint60m_arqid || ':' || sint60m_dtemi, ',' order by sint60m_dtemi) "
                      "from sint60m"),
              "1:2015-01-15,2:2015-02-15,3:2015-03-15,4:2015-04-15");
    // The monthly rows fill the 60A flags and keep the letter code.
    EXPECT_EQ(noBanco("select string_agg(distinct sint60a_isento || sint60a_codtot, ',') from sint60a"), "SI");
    // The library's arguments of the last month: the company's texts cut
    // and without their blanks; telephone and CEP as numbers.
    EXPECT_EQ(impressora.ultimaChamada(),
              "63;" + kv::ArquivoSintegraECF() + ";4;2015;LOJA CENTRO;RUA A;12;;;SAO PAULO;1001000;1155551234;0;ANA");

    // Another printer is not the one connected here.
    EXPECT_EQ(mensal(QStringLiteral("OUTRA"), 4, 2015), "F;ECF = OUTRA - Não instalado nesta máquina!");
    // A printer never imported imports the month asked for alone.
    impressora.serie("BE02");
    const QByteArray outraImpressora = r60M("AAAAMM15", "000100", "BE02");
    impressora.arquivo(1, outraImpressora.constData());
    EXPECT_EQ(mensal(QStringLiteral("BE02"), 3, 2015), "T;ECF = BE02 - Importado Corretamente");
    EXPECT_EQ(impressora.gerados(), 1);
    EXPECT_TRUE(impressora.ultimaChamada().contains(";3;2015;"));
}

TEST_F(ImportacaoSintegra, ADayImportedFirstLeavesTheMonthToImportWholeOnce)
{
    // The file of the 16th, with its totaliser and product summary.
    const QString dia = arquivo(QStringLiteral("dia16.txt"),
                                r60M("20150316") + registro({{1, "60A"}, {4, "20150316"}, {12, "BE051234567890A"},
                                                             {32, "1700"}, {36, "000000001000"}}) +
                                    registro({{1, "60R"}, {4, "03"}, {6, "2015"}, {10, "789"}, {69, "1700"}}));
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSintegra(3, 2015, dia, QStringLiteral("BE051234567890A"));
        EXPECT_EQ(textoMensagem(script.last()), "Arquivo importado com sucesso.");
    }
    const QByteArray mes = r60M("AAAAMM02") + r60M("AAAAMM16") + r60M("AAAAMM31") +
                           registro({{1, "60A"}, {4, "AAAAMM16"}, {12, "BE051234567890A"}, {32, "1700"},
                                     {36, "000000001000"}}) +
                           registro({{1, "60R"}, {4, "032015"}, {10, "789"}, {69, "1700"}});
    impressora.arquivo(1, mes.constData());
    hoje("2015-04-02T09:00:00");
    // The month has a row but not all its days: it is imported, and the 16th
    // of the day file is replaced, not doubled.
    EXPECT_EQ(mensal(QStringLiteral("BE051234567890A"), 3, 2015), "T;ECF = BE051234567890A - Importado Corretamente");
    const char *dias = "select string_agg(sint60m_dtemi::text, ',' order by sint60m_dtemi) || ' ' || "
                       "count(distinct sint60m_arqid) || ' ' || (select count(*) from sint60a) || ' ' || "
                       "(select count(*) from sint60r) from sint60m";
    EXPECT_EQ(noBanco(dias), "2015-03-02,2015-03-16,2015-03-31 1 1 1");
    // Once whole, the month is not imported again.
    impressora.arquivo(1, mes.constData());
    EXPECT_EQ(mensal(QStringLiteral("BE051234567890A"), 3, 2015), "T;ECF = BE051234567890A - Movimento Já importado!");
    EXPECT_EQ(impressora.gerados(), 1);
    EXPECT_EQ(noBanco(dias), "2015-03-02,2015-03-16,2015-03-31 1 1 1");
}

// A store's file holding printers A and B on the 16th, and A's days from
// 27/02 into March: printer A's month files (the walk takes February, the
// month of A's newest day before March, and March), and then a file of A's
// 16th alone, replace A's rows on the days they bring and nothing else.
TEST_F(ImportacaoSintegra, AFileReplacesOnlyItsOwnPrintersDays)
{
    const QString a = QStringLiteral("BE051234567890A");
    const auto totalizador = [](const char *dia, const char *serie, const char *valor) {
        return registro({{1, "60A"}, {4, dia}, {12, serie}, {32, "1700"}, {36, valor}});
    };
    const QString loja = arquivo(QStringLiteral("loja.txt"),
                                 r60M("20150227") + r60M("20150302") + r60M("20150316") +
                                     r60M("20150316", "000100", "BE02") +
                                     totalizador("20150316", "BE051234567890A", "000000001000") +
                                     totalizador("20150316", "BE02", "000000002000"));
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSintegra(3, 2015, loja, a);
        EXPECT_EQ(textoMensagem(script.last()), "Arquivo importado com sucesso.");
    }
    const char *dias = "select string_agg(trim(sint60m_numserie) || ' ' || sint60m_dtemi, ',' "
                       "order by sint60m_numserie, sint60m_dtemi) from sint60m";
    const char *totais = "select string_agg(trim(sint60a_numserie) || ' ' || sint60a_dtemi || ' ' || "
                         "sint60a_totalparcial, ',' order by sint60a_numserie, sint60a_dtemi) from sint60a";

    const QByteArray mes = r60M("AAAAMM02") + r60M("AAAAMM16") + r60M("AAAAMM28") +
                           totalizador("AAAAMM16", "BE051234567890A", "000000003000");
    impressora.arquivo(1, mes.constData());
    hoje("2015-04-02T09:00:00");
    EXPECT_EQ(mensal(a, 3, 2015), "T;ECF = BE051234567890A - Importado Corretamente");
    EXPECT_EQ(impressora.gerados(), 2);
    const QString todos = QStringLiteral("BE02 2015-03-16,BE051234567890A 2015-02-02,BE051234567890A 2015-02-16,"
                                         "BE051234567890A 2015-02-27,BE051234567890A 2015-02-28,"
                                         "BE051234567890A 2015-03-02,BE051234567890A 2015-03-16,"
                                         "BE051234567890A 2015-03-28");
    EXPECT_EQ(noBanco(dias), todos);
    EXPECT_EQ(noBanco(totais), "BE02 2015-03-16 20.00,BE051234567890A 2015-02-16 30.00,"
                               "BE051234567890A 2015-03-16 30.00");

    const QString dia16 = arquivo(QStringLiteral("dia16.txt"),
                                  r60M("20150316") + totalizador("20150316", "BE051234567890A", "000000004000"));
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim").press("OK");
        kv::ImportaArquivoSintegra(3, 2015, dia16, a);
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(textoMensagem(script.last()), "Arquivo importado com sucesso.");
    }
    EXPECT_EQ(noBanco(dias), todos);
    EXPECT_EQ(noBanco(totais), "BE02 2015-03-16 20.00,BE051234567890A 2015-02-16 30.00,"
                               "BE051234567890A 2015-03-16 40.00");
}

// The monthly walk starts at the oldest month that may not be whole: the
// month of the newest day stored (a day file of February, then March asked
// for), or an older one after whose reduction Z the next is missing.
TEST_F(ImportacaoSintegra, TheMonthlyWalkCompletesAnEarlierMonthLeftPartial)
{
    const QString a = QStringLiteral("BE051234567890A");
    const char *dias = "select string_agg(sint60m_dtemi::text, ',' order by sint60m_dtemi) from sint60m";
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        kv::ImportaArquivoSintegra(2, 2015, arquivo(QStringLiteral("dia16.txt"), r60M("20150216")), a);
        EXPECT_EQ(textoMensagem(script.last()), "Arquivo importado com sucesso.");
    }
    const QByteArray mes = r60M("AAAAMM02") + r60M("AAAAMM16") + r60M("AAAAMM27");
    impressora.arquivo(1, mes.constData());
    hoje("2015-04-02T09:00:00");
    EXPECT_EQ(mensal(a, 3, 2015), "T;ECF = BE051234567890A - Importado Corretamente");
    EXPECT_EQ(impressora.gerados(), 2);
    EXPECT_EQ(noBanco(dias), "2015-02-02,2015-02-16,2015-02-27,2015-03-02,2015-03-16,2015-03-27");

    // January's 10th (Z 10) and March's 16th (Z 70) stored: the reductions
    // between them are missing, so the walk for April starts in January.
    tdb.exec("delete from sint60m");
    tdb.exec("insert into sint60m (sint60m_id, sint60m_arqid, sint60m_dtemi, sint60m_numserie, sint60m_contadorz, "
             "sint60m_contadorreinicio) values (900, 900, '2015-01-10', 'BE051234567890A', 10, 1), "
             "(901, 901, '2015-03-16', 'BE051234567890A', 70, 1)");
    const QByteArray mes2 = r60M("AAAAMM10") + r60M("AAAAMM16");
    impressora.arquivo(1, mes2.constData());
    hoje("2015-05-02T09:00:00");
    EXPECT_EQ(mensal(a, 4, 2015), "T;ECF = BE051234567890A - Importado Corretamente");
    EXPECT_EQ(impressora.gerados(), 4);
    EXPECT_EQ(noBanco(dias), "2015-01-10,2015-01-16,2015-02-10,2015-02-16,2015-03-10,2015-03-16,2015-04-10,"
                             "2015-04-16");
}

TEST_F(ImportacaoSintegra, TwoWorkstationsImportingOneMonthStoreItOnce)
{
    const QByteArray mes = r60M("AAAAMM15");
    impressora.arquivo(1, mes.constData());
    hoje("2015-05-02T09:00:00");
    // The other workstation holds the serial's lock with its rows of March
    // stored and commits once this one waits for the lock.
    QString resultado;
    comOutraEstacaoImportando(QStringLiteral("sintegra"), QStringLiteral("BE051234567890A"),
                              QStringLiteral("insert into sint60m (sint60m_id, sint60m_arqid, sint60m_dtemi, "
                                             "sint60m_numserie) values (900, 900, '2015-03-15', 'BE051234567890A')"),
                              [&] { resultado = mensal(QStringLiteral("BE051234567890A"), 3, 2015); });
    EXPECT_EQ(resultado, "T;ECF = BE051234567890A - Movimento Já importado!");
    EXPECT_EQ(noBanco("select count(*) from sint60m where sint60m_dtemi between '2015-03-01' and '2015-03-31'"), "1");
}

} // namespace
