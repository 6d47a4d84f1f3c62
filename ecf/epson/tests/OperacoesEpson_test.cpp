// The Epson operations as the commands they send and the answers they
// read: the state, the item sale, adjustments, the reduction Z's clock,
// the closing text, the document kinds, and the loops a printer's answers
// could keep going, each stopped at its bound.
#include "ecf/epson/tests/ApoioEpson.h"

#include <functional>

using namespace kv::test;

namespace {

using OperacoesEpson = EpsonFixture;

// Each case starts over with novo() and ativa(), scripts the 0810 answer (its first field and the
// fiscal status word) and, only when a phase is given, a 0A0A answer. The state must then follow
// from those answers alone, with no other command sent.
TEST_F(OperacoesEpson, StateFromFiscalStatusAndFields)
{
    // One row per state. An empty fase means the case expects the state to be settled without the
    // 0A0A query. The status words are only matched against the expected state in the table, row
    // by row.
    struct Caso {
        const char *nome;
        quint16 statusFiscal;
        QByteArray jornada;  // 0810 field [0]
        bool emPagamento;
        QByteArray fase;  // 0A0A field [10]; empty: 0A0A not asked
        TRURoECFEstado esperado;
    } casos[] = {
        {"cupom vendendo", 0xC001, "0", false, "1", estVenda},
        {"cupom pagando", 0xC001, "0", false, "2", estPagamento},
        {"cupom subtotalizado", 0xC001, "0", true, "", estPagamento},
        {"livre", 0xC000, "0", false, "", estLivre},
        {"requer Z", 0xC000, "4", false, "", estRequerZ},
        {"requer X", 0xC000, "3", false, "", estRequerX},
        {"bloqueada", 0xC000, "2", false, "", estBloqueada},
        {"não fiscal", 0xC008, "0", false, "", estNaoFiscal},
        {"relatório", 0xC002, "0", false, "", estRelatorio},
        {"vinculado", 0xC004, "0", false, "", estRelatorio},
        {"fora de operação fiscal", 0x4000, "0", false, "", estDesconhecido},
        {"documento desconhecido", 0xC009, "0", false, "", estDesconhecido},
    };
    for (const Caso &c : casos) {
        novo();
        ativa();
        // Set before Estado() runs. In the "cupom subtotalizado" row this flag alone yields
        // estPagamento for status 0xC001, so 0A0A is never asked.
        ecf->EmPagamento = c.emPagamento;
        imp().Responde("0810", {c.jornada}, 0, c.statusFiscal);
        if (!c.fase.isEmpty()) {
            // The phase is read from index 10, so the answer needs eleven fields. The other ten
            // are filler "0".
            QList<QByteArray> campos(11, "0");
            campos[10] = c.fase;
            imp().Responde("0A0A", campos, 0, c.statusFiscal);
        }
        EXPECT_EQ(ecf->Estado(), c.esperado) << c.nome;
        // One command when no phase is scripted and two when one is. A driver that asked 0A0A in
        // every coupon state would fail the rows with an empty fase.
        EXPECT_EQ(imp().Comandos.size(), c.fase.isEmpty() ? 1 : 2) << c.nome;
        EXPECT_TRUE(imp().Erros.isEmpty()) << c.nome << imp().Erros.join(u'\n').toStdString();
    }

    novo();
    ativa();
    // An 0810 that fails with return code 0x0106 and carries no fields must give estDesconhecido
    // and raise no error.
    imp().Responde("0810", {}, 0x0106);
    EXPECT_EQ(ecf->Estado(), estDesconhecido);
    // After deactivation the state is estNaoInicializada.
    ecf->Desativar();
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
}

// Each case picks the model (FBII or FBIII changes the commands used), scripts the answers and
// runs one operation. It then compares the whole readable command list, so an extra or missing
// command fails just as a wrong parameter does.
TEST_F(OperacoesEpson, CommandsSent)
{
    struct Caso {
        const char *nome;
        QByteArray modelo;
        std::function<void(ImpressoraEpson &)> script;
        std::function<void(TRURoECFEpson &)> operacao;
        QStringList comandos;
    } casos[] = {
        {"código e unidade só com letras e dígitos", "TM-T81 FBII",
         [](ImpressoraEpson &i) {
             // Rate table as triples of name, rate and a third field. The sale's rate "18" is
             // found as 1800 and sent as T01.
             i.Responde("0542", {"T01", "1800", "0", "T02", "700", "0", "S01", "500", "0"});
             i.Responde("0A02", {"001"});
         },
         [](TRURoECFEpson &e) {
             // Traced: code "AB-12.3/4" keeps only letters and digits, giving "AB1234". Quantity 1
             // goes out with three decimals as "1000", price 10.50 with two as "1050", and unit
             // "kg." as "kg". The discount argument is empty, so no discount command follows.
             e.VendeItem(QStringLiteral("AB-12.3/4"), QStringLiteral("ARROZ"), QStringLiteral("18"), valorEpson("1"),
                         valorEpson("10.50"), {}, QStringLiteral("kg."), QStringLiteral("%"), QStringLiteral("D"), 0);
         },
         {QStringLiteral("0542 0000"), QStringLiteral("0A02 0000 AB1234|ARROZ|1000|kg|1050|T01")}},
        {"10 % no último item (não FBIII)", "TM-T81 FBII", [](ImpressoraEpson &i) { i.Responde("0A04", {"945"}); },
         [](TRURoECFEpson &e) {
             // On a non-FBIII model the percentage goes through 0A04, with 10 % written as "1000".
             e.DescontoAcrescimoItemAnterior(valorEpson("10"), QStringLiteral("D"), QStringLiteral("%"), 0);
         },
         {QStringLiteral("0A04 0000 1000")}},
        {"acréscimo em valor no item 2 (FBIII)", "TM-T81 FBIII", [](ImpressoraEpson &i) { i.Responde("0A07", {"1100"}); },
         [](TRURoECFEpson &e) {
             // On FBIII the item adjustment uses 0A07. Here an acréscimo in value on item 2 has
             // extension 0011 and 1.5 becomes "150". The discount case below uses 0010 and item 0.
             e.DescontoAcrescimoItemAnterior(valorEpson("1.5"), QStringLiteral("A"), QStringLiteral("$"), 2);
         },
         {QStringLiteral("0A07 0011 2|150")}},
        {"item FBIII com desconto", "TM-T81 FBIII",
         [](ImpressoraEpson &i) {
             // FBIII sells through 0A12 instead of 0A02. The discount is then sent as its own 0A07
             // for item 0.
             i.Responde("0542", {"T01", "1800", "0"});
             i.Responde("0A12", {"002"});
             i.Responde("0A07", {"1800"});
         },
         [](TRURoECFEpson &e) {
             // Quantity 2 → "2000" and price 10 → "1000"; the sale carries "3|2|N|N" after the
             // rate. The 2 discount in value → "200".
             e.VendeItem(QStringLiteral("7891"), QStringLiteral("FEIJAO"), QStringLiteral("T01"), valorEpson("2"),
                         valorEpson("10"), valorEpson("2"), QStringLiteral("UN"), QStringLiteral("$"),
                         QStringLiteral("D"), 0);
         },
         {QStringLiteral("0542 0000"), QStringLiteral("0A12 0000 7891|FEIJAO|2000|UN|1000|T01|3|2|N|N"),
          QStringLiteral("0A07 0010 0|200")}},
        {"Z com relógio 20 minutos adiante leva o relógio + 5 minutos", "TM-T81 FBII",
         [](ImpressoraEpson &i) {
             // Printer clock 15/03/2026 10:20:30, requested time 10:40:30, so 20 minutes ahead.
             // The Z goes out with extension 0001 and 10:25:30, the printer's clock plus 5
             // minutes.
             i.Responde("0502", {"15032026", "102030"});
             // With no date (the next case) the clock is never read: only "0801 0000 |" is sent,
             // with empty date and time.
             i.Responde("0801", {});
         },
         [](TRURoECFEpson &e) { e.ReducaoZ(QDateTime(QDate(2026, 3, 15), QTime(10, 40, 30))); },
         {QStringLiteral("0502 0000"), QStringLiteral("0801 0001 15032026|102530")}},
        {"Z sem data", "TM-T81 FBII", [](ImpressoraEpson &i) { i.Responde("0801", {}); },
         [](TRURoECFEpson &e) { e.ReducaoZ(QDateTime()); }, {QStringLiteral("0801 0000 |")}},
        {"texto de fechamento de dez linhas leva as oito primeiras", "TM-T81 FBII",
         [](ImpressoraEpson &i) {
             // The closing text goes through 0A22 before the close 0A06, which is sent with
             // extension 0001.
             i.Responde("0A22", {});
             i.Responde("0A06", {"000123", "1000", "0"});
         },
         [](TRURoECFEpson &e) {
             QStringList linhas;
             // Ten lines, of which only LINHA 1 to LINHA 8 must reach 0A22, joined by "|".
             for (int i = 1; i <= 10; ++i)
                 linhas << QStringLiteral("LINHA %1").arg(i);
             e.FechaCupom(linhas.join(u'\n'), 0);
         },
         {QStringLiteral("0A22 0000 LINHA 1|LINHA 2|LINHA 3|LINHA 4|LINHA 5|LINHA 6|LINHA 7|LINHA 8"),
          QStringLiteral("0A06 0001")}},
        {"pagamento com observação em duas partes", "TM-T81 FBII",
         [](ImpressoraEpson &i) { i.Responde("0A05", {"500", "0"}); },
         [](TRURoECFEpson &e) {
             // Value 12.345 is sent with two decimals as "1234". The 45-character note is split
             // into 40 characters and the remaining 5, as two fields.
             e.EfetuaPagamento(QStringLiteral("2"), valorEpson("12.345"), QString(45, u'x'), false, 0);
         },
         {QStringLiteral("0A05 0000 2|1234|") + QString(40, u'x') + QStringLiteral("|xxxxx")}},
        {"cupom com consumidor", "TM-T81 FBII",
         [](ImpressoraEpson &i) {
             // Consumer data goes out first as 0A20 with extension 0001, followed by a trailing
             // empty field. Only then does the coupon open with 0A01.
             i.Responde("0A20", {});
             i.Responde("0A01", {});
         },
         [](TRURoECFEpson &e) {
             e.Consumidor.AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("JOAO"),
                                            QStringLiteral("RUA A"));
             e.AbreCupom();
             // The consumer is marked as sent once the coupon is open.
             EXPECT_TRUE(e.Consumidor.Enviado());
         },
         {QStringLiteral("0A20 0001 12345678909|JOAO|RUA A|"), QStringLiteral("0A01 0000 |")}},
        {"subtotal com acréscimo negativo é desconto", "TM-T81 FBII",
         [](ImpressoraEpson &i) { i.Responde("0A04", {"900"}); },
         [](TRURoECFEpson &e) { e.SubtotalizaCupom(valorEpson("-1"), QStringLiteral("não vai")); },
         {QStringLiteral("0A04 0006 100")}},
    };
    // Every case begins from a fresh driver, so cached readings and answers left over from one
    // case cannot leak into the next.
    for (const Caso &c : casos) {
        novo();
        ativa(c.modelo);
        c.script(imp());
        c.operacao(*ecf);
        // The last case proves a negative acréscimo of -1 goes out as a discount, "0A04 0006 100",
        // and that its text is not sent.
        EXPECT_EQ(imp().Comandos, c.comandos) << c.nome;
        EXPECT_TRUE(imp().Erros.isEmpty()) << c.nome << imp().Erros.join(u'\n').toStdString();
    }
}

// Codes 7 and x fall to the same kind, 19, that the table gives any code it does not list.
TEST_F(OperacoesEpson, DocumentKindsAndCachedReadings)
{
    const std::pair<const char *, int> tabela[] = {{"1", 2},  {"2", 0},  {"3", 1},   {"5", 17},  {"14", 16},
                                                   {"29", 16}, {"22", 4}, {"23", 5},  {"24", 11}, {"25", 12},
                                                   {"26", 15}, {"27", 6}, {"28", 10}, {"7", 19},  {"x", 19}};
    // A static mapping, checked without a printer.
    for (const auto &[codigo, tipo] : tabela)
        EXPECT_EQ(TRURoECFEpson::TipoDocumentoEpson(QString::fromLatin1(codigo)), tipo) << codigo;

    ativa();
    // TipoUltimoDocumento asks 0908 and maps its code through the same table: 29 → 16.
    imp().Responde("0908", {"29"});
    EXPECT_EQ(ecf->TipoUltimoDocumento(), 16);

    // One 0907 answer serves every counter until a command clears it.
    QList<QByteArray> contadores;
    // Thirteen counters 100…112. NumCupom reads index 0, NumCRZ index 1 and NumNCN index 11.
    for (int i = 0; i < 13; ++i)
        contadores << QByteArray::number(100 + i);
    imp().Responde("0907", contadores);
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("100"));
    EXPECT_EQ(ecf->NumCRZ(), QStringLiteral("101"));
    EXPECT_EQ(ecf->NumNCN(), QStringLiteral("111"));
    // The three readings share the single 0907 answer.
    EXPECT_EQ(imp().Comandos.filter(QStringLiteral("0907")).size(), 1);
    imp().Responde("0A05", {"0", "0"});
    // A payment command clears the cached counters, so the next NumCupom asks 0907 again and sees
    // 200.
    ecf->EfetuaPagamento(QStringLiteral("1"), valorEpson("1"), QString(), false, 0);
    imp().Responde("0907", {"200"});
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("200"));

    // The subtotal a command left behind is read without asking.
    imp().Responde("0A04", {"1234"});
    // The 0A04 answer "1234" is kept as the subtotal 12.34 with two decimals.
    ecf->SubtotalizaCupom(valorEpson("1"), QString());
    imp().Comandos.clear();
    EXPECT_EQ(ecf->Subtotal(), valorEpson("12.34"));
    EXPECT_TRUE(imp().Comandos.isEmpty());
}

// Each loop below is driven by an answer the printer repeats forever. The test checks the error
// text and how many times the command was sent.
TEST_F(OperacoesEpson, LoopsOnRepeatedAnswersStopAtTheirBound)
{
    // A printer that announces five payment forms and answers "not
    // defined" for every number.
    ativa();
    imp().Responde("0901", {"5"});
    // Every form probe fails. After 20 probes the driver reports 5 announced and 0 found.
    imp().Sempre("050D", {}, 0x090C);
    QString erro = erroDe([&] { ecf->CarregaFormasPagamento(); });
    EXPECT_EQ(erro, QStringLiteral("A impressora Epson informa 5 formas de pagamento, mas só 0 foram encontradas nas "
                                   "20 posições."));
    EXPECT_EQ(imp().Comandos.filter(QStringLiteral("050D")).size(), 20);

    // A reduction Z the printer keeps refusing with "date out of range".
    novo();
    ativa();
    // One send plus three retries: four 0801 in all before the error.
    imp().Sempre("0801", {}, 0x0503);
    erro = erroDe([&] { ecf->ReducaoZ(QDateTime()); });
    EXPECT_EQ(erro, QStringLiteral("A Redução Z não foi emitida: a impressora Epson repetiu o erro 0503 após 3 "
                                   "tentativas."));
    EXPECT_EQ(imp().Comandos.filter(QStringLiteral("0801")).size(), 4);

    // A cancellation that keeps asking for the linked coupons' reversal.
    novo();
    ativa();
    // 0A18 is sent four times while the printer keeps returning 0x0A15. Each time it reports 0908
    // "1" as the last document.
    imp().Sempre("0A18", {}, 0x0A15);
    imp().Sempre("0908", {"1"});
    erro = erroDe([&] { ecf->CancelaCupom(0); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("O cupom não foi cancelado: a impressora Epson continua pedindo")))
        << erro.toStdString();
    EXPECT_EQ(imp().Comandos.filter(QStringLiteral("0A18")).size(), 4);

    // A new operator after which the coupon number never comes back.
    novo();
    ativa();
    // The current operator is read first; MARIA differs from JOAO, so 0550 is sent with extension
    // 0001.
    imp().Responde("0551", {"MARIA"});
    imp().Responde("0550", {});
    // An empty coupon number after the change is polled 50 times and then reported as an error.
    imp().Sempre("0907", {""});
    erro = erroDe([&] { ecf->IdentificaOperador(QStringLiteral("JOAO")); });
    EXPECT_EQ(erro, QStringLiteral("A impressora Epson não voltou a informar o número do cupom após a troca do "
                                   "operador (50 consultas)."));
    EXPECT_EQ(imp().Comandos.at(1), QStringLiteral("0550 0001 JOAO"));

    // The same operator: nothing is changed.
    novo();
    ativa();
    // " joao " matches JOAO after trimming and ignoring case, so only the 0551 query is sent.
    imp().Responde("0551", {" joao "});
    ecf->IdentificaOperador(QStringLiteral("JOAO"));
    EXPECT_EQ(imp().Comandos, QStringList{QStringLiteral("0551 0000")});
}

TEST_F(OperacoesEpson, ReadingsComeInBlocks)
{
    ativa();
    // Field 0 is the block number and field 1 says whether more follows ("S" or "N"). The lines
    // start at field 2.
    imp().Responde("0802", {"1", "S", "LINHA 1", "LINHA 2"});
    imp().Responde("0802", {"2", "N", "LINHA 3"});
    QStringList linhas{QStringLiteral("velha")};
    // The "velha" entry is gone afterwards: the list is replaced, not appended to.
    ecf->LeituraXSerial(linhas);
    EXPECT_EQ(linhas, QStringList({QStringLiteral("LINHA 1"), QStringLiteral("LINHA 2"), QStringLiteral("LINHA 3")}));
    // First block asked with extension 0001, the following one with 0003.
    EXPECT_EQ(imp().Comandos, QStringList({QStringLiteral("0802 0001"), QStringLiteral("0802 0003")}));

    // The fiscal memory by reductions, simplified: "S" in the last field
    // asks for the next block; a failing next block ends the reading.
    imp().Comandos.clear();
    imp().Responde("0910", {"M1", "M2", "S"});
    imp().Responde("0910", {"M3", "S"});
    // Return code 0x0202 on the third block ends the reading without an error. The lines already
    // read are kept.
    imp().Responde("0910", {}, 0x0202);
    // linhas is replaced again, so the X lines from above are not in the result.
    ecf->LeituraMemoriaFiscalSerial(1, 5, linhas, true);
    EXPECT_EQ(linhas, QStringList({QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3")}));
    EXPECT_EQ(imp().Comandos, QStringList({QStringLiteral("0910 000A 1|5||"), QStringLiteral("0910 000E 1|5||"),
                                           QStringLiteral("0910 000E 1|5||")}));

    // A linked coupon on a form the printer does not have sends nothing.
    imp().Comandos.clear();
    // One form is defined, DINHEIRO with "N". Form 9 is therefore unknown and the error comes
    // before any 0E30 is sent.
    imp().Responde("0901", {"1"});
    imp().Responde("050D", {"DINHEIRO", "N"});
    EXPECT_EQ(erroDe([&] { ecf->AbreCupomVinculado(QString(), QStringLiteral("9"), QString(), valorEpson("10")); }),
              QStringLiteral("Forma de Pagamento: 9 não foi cadastrada."));
    EXPECT_TRUE(imp().Comandos.filter(QStringLiteral("0E30")).isEmpty());
}

TEST_F(OperacoesEpson, LastReductionData)
{
    ativa();
    imp().Sempre("0502", {"15032026", "100000"});
    // Identification and clock answers that the reading may ask more than once, hence Sempre.
    imp().Sempre("0507", {"LOJA", "", "", "", "", "12345678000199", "IE", "IM", "001", "0001", "", "OPERADOR"});
    imp().Responde("0542", {"T01", "1800", "0", "T02", "700", "0", "S01", "500", "0"});
    imp().Responde("080A", {"15032026", "100000"});
    imp().Responde("0810", {"0"});
    imp().Responde("0907", {"500", "12"});
    // 25 fixed fields: CRZ 12, COO 500, CRO 3, gross sale 100000 → 1000.00, and date and time at
    // 22 and 23 → 15/03/2026 09:00. The grand total 5000000 at 24 → 50000.00.
    QList<QByteArray> campos(25, "0");
    campos[0] = "12";
    campos[1] = "500";
    campos[2] = "3";
    campos[3] = "100000";
    campos[22] = "15032026";
    campos[23] = "090000";
    campos[24] = "5000000";
    // Rate pairs after the fixed fields: 1800/85000 → T01 with 850.00, 700/15000 → T02 with
    // 150.00. 1200/99 has no rate in the 0542 table and is dropped.
    imp().Responde("090D", campos + QList<QByteArray>{"1800", "85000", "700", "15000", "1200", "99"});
    // The second page, extension 0001, carries the service rate 500/2000 → S01 with 20.00.
    imp().Responde("090D", campos + QList<QByteArray>{"500", "2000"});
    // Both 090D pages are asked with the CRZ from 0907, "12".
    ecf->DadosUltimaReducaoZ();

    const TRURoECFDadosRZ &rz = ecf->DadosRZ;
    EXPECT_EQ(rz.NumCRZ, 12);
    EXPECT_EQ(rz.NumCOO, 500);
    EXPECT_EQ(rz.NumCRO, 3);
    EXPECT_EQ(rz.VendaBruta, valorEpson("1000"));
    EXPECT_EQ(rz.GrandeTotal, valorEpson("50000"));
    EXPECT_EQ(rz.DataHoraEmissao, QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    // Emitted earlier on the movement's own day: the movement was the day before.
    EXPECT_EQ(rz.DataDoMovimento(), QDate(2026, 3, 14));
    // A rate the printer does not have (12 %) is left out.
    ASSERT_EQ(rz.TodasAliquotas().Count(), 3);
    EXPECT_EQ(rz.TodasAliquotas().Objects(0)->Total, valorEpson("850"));
    EXPECT_EQ(rz.TodasAliquotas().Objects(1)->Total, valorEpson("150"));
    EXPECT_EQ(rz.TodasAliquotas().Objects(2)->Tipo(), u'S');
    EXPECT_EQ(rz.TodasAliquotas().Objects(2)->Total, valorEpson("20"));
    EXPECT_EQ(imp().Comandos.filter(QStringLiteral("090D")),
              QStringList({QStringLiteral("090D 0000 12"), QStringLiteral("090D 0001 12")}));
}

TEST_F(OperacoesEpson, LinkedCouponsReversedFromTheCounters)
{
    // Run once reversing all and once only the last.
    for (const bool todos : {true, false}) {
        novo();
        ativa();
        // With COO 10 in counter 0 and 8 in counter 12, "all" reverses 10 and then 9 (two
        // coupons), while "only the last" reverses 10.
        QList<QByteArray> contadores(13, "0");
        contadores[0] = "10";
        contadores[12] = "8";
        // Code 27 maps to kind 6 in the table above.
        imp().Responde("0908", {"27"});
        imp().Responde("0907", contadores);
        imp().Sempre("0E30", {});
        // Every state query reports fiscal status 0xC004, which the state table maps to
        // estRelatorio.
        imp().Sempre("0810", {"0"}, 0, 0xC004);
        // Each reversal is closed with one "0E06 0001", so the close count equals the number of
        // coupons reversed.
        imp().Sempre("0E06", {});
        EXPECT_EQ(ecf->EstornaCCD(todos), todos ? 2 : 1);
        EXPECT_EQ(imp().Comandos.filter(QStringLiteral("0E30")),
                  todos ? QStringList({QStringLiteral("0E30 0001 |||10"), QStringLiteral("0E30 0001 |||9")})
                        : QStringList{QStringLiteral("0E30 0001 |||10")});
        EXPECT_EQ(imp().Comandos.filter(QStringLiteral("0E06 0001")).size(), todos ? 2 : 1);
    }

    // The last document is no linked coupon: nothing to reverse.
    novo();
    ativa();
    imp().Responde("0908", {"1"});
    // Code 1 (kind 2) is not a linked coupon: the call returns 0 after the single 0908 query.
    EXPECT_EQ(ecf->EstornaCCD(true), 0);
    EXPECT_EQ(imp().Comandos, QStringList{QStringLiteral("0908 0000")});
}

TEST_F(OperacoesEpson, KnownReturnCodesRecover)
{
    // A coupon open: the reduction cancels it and is sent again.
    ativa();
    // Z refused with 0x0102 ("Comando inválido para documento atual."). The driver cancels with
    // "0A18 0008 1" and then sends the Z again.
    imp().Responde("0801", {}, 0x0102);
    imp().Responde("0A18", {"0", "1000"});
    imp().Responde("0801", {});
    ecf->ReducaoZ(QDateTime());
    EXPECT_EQ(imp().Comandos, QStringList({QStringLiteral("0801 0000 |"), QStringLiteral("0A18 0008 1"),
                                           QStringLiteral("0801 0000 |")}));

    // A subtotal asked with no coupon open reads 0.
    imp().Responde("0810", {"0"}, 0, 0xC000);
    imp().Responde("0A03", {}, 0x0102);
    EXPECT_EQ(ecf->Subtotal(), kv::Decimal());

    // Payment forms: "not defined" numbers are skipped.
    imp().Responde("0901", {"2"});
    imp().Responde("050D", {"DINHEIRO", "N"});
    // The second number answers 0x090C and is skipped. Two forms are announced, so the probe
    // continues to number 3.
    imp().Responde("050D", {}, 0x090C);
    imp().Responde("050D", {"CARTAO", "S"});
    ecf->CarregaFormasPagamento();
    ASSERT_EQ(ecf->GetFormasPagamento()->Count(), 2);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(1)->Indice, QStringLiteral("3"));
    // The third form takes index "3" and allows linked coupons because of its "S".
    EXPECT_TRUE(ecf->GetFormasPagamento()->Objects(1)->PermiteVinculado);
}

} // namespace
