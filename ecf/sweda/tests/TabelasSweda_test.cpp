// The Sweda readers and tables: the document status and the state it
// gives, the counter registers by family, the user registers, and the four
// tables with their loading, totals, programming and refusals.
#include "ecf/sweda/tests/ApoioSweda.h"

#include "ecf/base/ExcecoesECF.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::camposSweda;
using kv::test::frameSweda;

// A status "28" answer of a level 2-5 printer with its "!" at 60.
QByteArray documento(char tipo, const QByteArray &nome, const QByteArray &subtotal, const QByteArray &aPagar,
                     const QByteArray &naoFiscal = "000000000000", char f1 = ' ', char f2 = ' ')
{
    // Builds a 28 answer from fields by position: type at 10, name padded to 8 at 11, subtotal at
    // 36, "!" with date and time at 60, amount left to pay at 112, non-fiscal total at 124, two
    // flags at 136 and 137. 1503261435 reads as 15/03/26 14:35 and N as no daylight saving, as the
    // amounts test checks.
    return camposSweda(".+0010000", {{10, QByteArray(1, tipo)}, {11, nome.leftJustified(8, ' ')}, {36, subtotal},
                                     {60, "!1503261435N"}, {112, aPagar}, {124, naoFiscal},
                                     {136, QByteArray(1, f1) + QByteArray(1, f2)}});
}

// Returns the message of the ERURoECFErro raised, empty when the operation passes.
QString erro(const std::function<void()> &operacao)
{
    try {
        operacao();
    } catch (const ERURoECFErro &e) {
        return e.message();
    }
    return QString();
}

using TabelasSwedaTest = kv::test::SwedaFixture;

// Each row maps one 28 answer, with the driver's TotalPagoCupom, to a state. Flags F S block; F F
// require a Z; type E with F requires an X; C is free. V with N.FISCAL is non-fiscal when its
// total is set and a report otherwise. V selling becomes payment only when the driver began
// paying. P is payment. No "!" or an unknown name gives unknown.
TEST_F(TabelasSwedaTest, StateFromTheDocumentInCourse)
{
    struct Caso {
        const char *nome;
        QByteArray resposta;
        int totalPagoCupom;
        TRURoECFEstado estado;
    } casos[] = {
        {"no document data", ".+0010000C VENDAS}", -1, estDesconhecido},
        {"blocked until midnight", documento('C', "VENDAS", "000000000000", "000000000000", "000000000000", 'F', 'S'),
         -1, estBloqueada},
        {"reduction Z due", documento('C', "VENDAS", "000000000000", "000000000000", "000000000000", 'F', 'F'), -1,
         estRequerZ},
        {"reading X due", documento('E', "VENDAS", "000000000000", "000000000000", "000000000000", 'F', ' '), -1,
         estRequerX},
        {"free", documento('C', "VENDAS", "000000001000", "000000000000"), -1, estLivre},
        {"non-fiscal receipt with a total", documento('V', "N.FISCAL", "0", "0", "000000000500"), -1, estNaoFiscal},
        {"non-fiscal document without total", documento('V', "N.FISCAL", "0", "0"), -1, estRelatorio},
        {"reading X printing", documento('V', "LEIT. X", "0", "0"), -1, estRelatorio},
        {"payment begun by the driver", documento('V', "VENDAS", "000000001000", "000000001000"), 0, estPagamento},
        {"part paid", documento('P', "VENDAS", "000000001000", "000000000400"), -1, estPagamento},
        {"selling", documento('V', "VENDAS", "000000001000", "000000001000"), -1, estVenda},
        {"another document", documento('V', "OUTRO", "0", "0"), -1, estDesconhecido},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ativa();
        // -1 means the driver began no payment; 0 means it did.
        ecf->TotalPagoCupom = kv::Decimal(c.totalPagoCupom);
        passo("28", c.resposta);
        EXPECT_EQ(ecf->Estado(), c.estado);
        // The state costs one 28 request and nothing else.
        EXPECT_EQ(device().Enviado, frameSweda("28"));
    }
    // Once deactivated, the state is known without asking the printer.
    ecf->Desativar();
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
}

TEST_F(TabelasSwedaTest, AmountsAndClockOfTheDocument)
{
    ativa();
    const QByteArray parcial = documento('P', "VENDAS", "000000001050", "000000000400");
    passo("28", parcial);
    // The last two digits are cents: 000000001050 is 10.50.
    EXPECT_EQ(ecf->Subtotal(), kv::Decimal::fromString(u"10.50"));
    passo("28", parcial);
    // Paid so far is subtotal minus amount left: 10.50 − 4.00 = 6.50.
    EXPECT_EQ(ecf->TotalPago(), kv::Decimal::fromString(u"6.50"));
    passo("28", parcial);
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 3, 15), QTime(14, 35)));
    passo("28", parcial);
    EXPECT_FALSE(ecf->HorarioVerao());
    // Paid more than the subtotal reads as nothing left, never negative.
    passo("28", documento('P', "VENDAS", "000000000100", "000000000400"));
    EXPECT_EQ(ecf->TotalPago(), kv::Decimal());

    // Without the "!" every figure is empty.
    for (int i = 0; i < 3; ++i)
        passo("28", ".+0010000P VENDAS}");
    EXPECT_EQ(ecf->Subtotal(), kv::Decimal());
    EXPECT_EQ(ecf->TotalPago(), kv::Decimal());
    EXPECT_FALSE(ecf->DataHora().isValid());

    // In the payment phase the driver answers its own sum without asking.
    device().Enviado.clear();
    // TotalPagoCupom 0 marks the payment the driver began, so TotalPago answers from it with no
    // request.
    ecf->TotalPagoCupom = 0;
    EXPECT_EQ(ecf->TotalPago(), kv::Decimal());
    EXPECT_TRUE(device().Enviado.isEmpty());
}

TEST_F(TabelasSwedaTest, CountersAndTotalsFromTheirRegisters)
{
    // A reading may send no request (NumGRG without detail memory) or ask again after a wrong
    // answer. 0042 is padded to 000042, and 00000000001234567 reads as 12345.67. The two
    // cancellation fields add up: 1.00 + 2.50 = 3.5. An answer of type T instead of C reads as
    // zero.
    struct Caso {
        const char *nome;
        char letra;  // 'C' level 3, 'A' level 1, 'G' level 5
        std::function<QString(TRURoECFSweda &)> leitura;
        std::vector<std::pair<QByteArray, QByteArray>> passos;
        QString esperado;
    } casos[] = {
        {"coupon number without detail memory", 'C', [](auto &e) { return e.NumCupom(); },
         {{"271", camposSweda(".+C0001", {{14, "0042"}})}}, "000042"},
        {"coupon number with detail memory", 'G', [](auto &e) { return e.NumCupom(); },
         {{"27H", camposSweda(".+C000H", {{73, "001234"}})}}, "001234"},
        {"coupon number asked again after a wrong answer", 'C', [](auto &e) { return e.NumCupom(); },
         {{"271", ".+0000}"}, {"271", camposSweda(".+C0001", {{14, "0043"}})}}, "000043"},
        {"no receipt counter without detail memory", 'C', [](auto &e) { return e.NumGRG(); }, {}, ""},
        {"CRO on level 1", 'A', [](auto &e) { return e.NumCRO(); },
         {{"279", camposSweda(".+C0009", {{116, "0007"}})}}, "0007"},
        {"CRO on other levels", 'C', [](auto &e) { return e.NumCRO(); },
         {{"27G", camposSweda(".+C000G", {{16, "0008"}})}}, "0008"},
        {"serial on level 5", 'G', [](auto &e) { return e.NumSerie(); },
         {{"27H", camposSweda(".+C000H", {{8, "SW0123456789         "}})}}, "SW0123456789"},
        {"serial on level 3", 'C', [](auto &e) { return e.NumSerie(); },
         {{"273", camposSweda(".+C0003", {{13, "  1234567"}})}}, "1234567"},
        {"reductions left", 'C', [](auto &e) { return e.NumReducoesZRestantes(); },
         {{"271", camposSweda(".+C0001", {{41, "0150"}})}}, "3543"},
        {"grand total, not rounded", 'C', [](auto &e) { return e.GrandeTotal().toString(); },
         {{"271", camposSweda(".+C0001", {{20, "00000000001234567"}})}}, "12345.67"},
        {"cancellations are two fields", 'C', [](auto &e) { return e.TotalCancelamentos().toString(); },
         {{"271", camposSweda(".+C0001", {{61, "000000000100"}, {77, "000000000250"}})}}, "3.5"},
        {"a wrong answer reads as zero", 'C', [](auto &e) { return e.TotalDescontos().toString(); },
         {{"271", ".+T0001}"}}, "0"},
        {"change of the day", 'C', [](auto &e) { return e.TotalTroco().toString(); },
         {{"277", camposSweda(".+C0007", {{56, "000000000990"}})}}, "9.9"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        // Letter G is activated here with the 27H answer; Enviado is cleared so only the reading's
        // own requests are compared.
        if (c.letra == 'G') {
            kv::test::identificacaoSweda(device(), 'G', "0.1");
            passo("27H", kv::test::registroSweda('H', 28, "01.00.05 ST1"));
            ecf->Ativar();
            device().Enviado.clear();
        } else {
            ativa(c.letra, c.letra == 'A' ? "0.9" : "1.2");
        }
        QByteArray esperado;
        // Frames are appended in order, so the reading must send exactly these requests, and none
        // when the list is empty.
        for (const auto &[cmd, resp] : c.passos) {
            passo(cmd, resp);
            esperado += frameSweda(cmd);
        }
        EXPECT_EQ(c.leitura(*ecf), c.esperado);
        EXPECT_EQ(device().Enviado, esperado);
    }
}

// NumECF asks 27F once per activation: the second call sends nothing, and 012 comes back padded to
// 0012.
TEST_F(TabelasSwedaTest, CachedCountersAreAskedOncePerActivation)
{
    ativa();
    passo("27F", camposSweda(".+C000F", {{4, "012"}}));
    EXPECT_EQ(ecf->NumECF(), "0012");
    EXPECT_EQ(ecf->NumECF(), "0012");
    EXPECT_EQ(device().Enviado, frameSweda("27F"));
}

TEST_F(TabelasSwedaTest, TheLastFilledUserGivesTheTaxpayer)
{
    ativa();
    const QByteArray vazio = camposSweda(".+T000H", {{8, QByteArray(22, ' ')}});
    // All five registers are read; the third (J) is the last one filled.
    const auto usuarios = [&] {
        passo("29H", camposSweda(".+T000H", {{8, "11222333000144        "}, {30, "ISENTO"}}, ' '));
        passo("29I", vazio);
        // CNPJ at 8, IE at 30, IM at 51, each with its trailing blanks trimmed.
        passo("29J", camposSweda(".+T000J", {{8, "55666777000188        "}, {30, "123456789"}, {51, "987             "}}, ' '));
        passo("29K", vazio);
        passo("29L", ".+0001}");
    };
    usuarios();
    // The third register (J) is the last one filled, so the current user is 0003.
    EXPECT_EQ(ecf->UsuarioAtual(), "0003");
    usuarios();
    EXPECT_EQ(ecf->CNPJ(), "55666777000188");
    usuarios();
    EXPECT_EQ(ecf->IE(), "123456789");
    usuarios();
    EXPECT_EQ(ecf->IM(), "987");
    EXPECT_EQ(device().PassosRestantes(), 0);

    // With every register blank there is no current user.
    for (const char *r : {"29H", "29I", "29J", "29K", "29L"})
        passo(r, vazio);
    EXPECT_EQ(ecf->UsuarioAtual(), "");
}

TEST_F(TabelasSwedaTest, TaxRatesLoadTotalAndProgram)
{
    ativa();
    // Entries of 7 characters: type, position, rate.
    passo("293", camposSweda(".+T0003", {{49, "T011800S020500 030700T040000"}}));
    passo("294", camposSweda(".+T0004", {{8, QByteArray(49, ' ')}}));
    passo("295", camposSweda(".+T0005", {{8, QByteArray(28, ' ')}}));
    TRURoECFAliquotas *lista = ecf->GetAliquotas();
    ASSERT_EQ(lista->Count(), 3);  // the entry of blank type is no rate
    EXPECT_EQ(lista->Objects(0)->Indice, "T01");
    EXPECT_EQ(lista->Objects(0)->Aliquota, kv::Decimal(18));
    EXPECT_EQ(lista->Objects(1)->Tipo(), u'S');
    EXPECT_EQ(lista->Objects(2)->Indice, "T04");

    // Totals are index plus a 12-digit amount: T01 000000001000 is 10.00, S02 000000000250 is
    // 2.50, T04 000000000001 is 0.01.
    passo("273", camposSweda(".+C0003", {{94, "T01000000001000"}}));
    passo("274", camposSweda(".+C0004", {{8, "S02000000000250T04000000000001"}}));
    passo("275", ".+C0005}");
    ecf->LerTotaisAliquota();
    EXPECT_EQ(lista->Objects(0)->Total, kv::Decimal(10));
    EXPECT_EQ(lista->Objects(1)->Total, kv::Decimal::fromString(u"2.50"));
    EXPECT_EQ(lista->Objects(2)->Total, kv::Decimal::fromString(u"0.01"));

    // No position given: the first number free as T and as S.
    device().Enviado.clear();
    passo("293", camposSweda(".+T0003", {{49, "T011800S020500 030700T040000"}}));
    passo("294", ".+T0004}");
    passo("295", ".+T0005}");
    // Position 03 is free as S because only the blank-type entry holds it; 0500 is 5.00 %, and the
    // lowercase s is sent as S.
    passo("33S030500", ".+0001}");
    ecf->ProgramaAliquota(kv::Decimal(5), u's', QStringLiteral("x"));
    EXPECT_TRUE(device().Enviado.endsWith(frameSweda("33S030500")));
    EXPECT_EQ(ecf->AchaICMSIndice(QStringLiteral("S03"))->Aliquota, kv::Decimal(5));

    // Every position taken: refused before anything is sent.
    QByteArray cheia;
    // Fifteen entries alternating T and S at 12.00 %, 7 characters each: 105 in all, split 28 in
    // 293, 49 in 294, 28 in 295.
    for (int i = 1; i <= 15; ++i)
        cheia += (i % 2 ? "T" : "S") + QByteArray::number(i).rightJustified(2, '0') + "1200";
    passo("293", camposSweda(".+T0003", {{49, cheia.left(28)}}));
    passo("294", camposSweda(".+T0004", {{8, cheia.mid(28, 49)}}));
    passo("295", camposSweda(".+T0005", {{8, cheia.mid(77, 28)}}));
    device().Enviado.clear();
    EXPECT_EQ(erro([&] { ecf->ProgramaAliquota(kv::Decimal(7), u'T', QString()); }),
              "Não há espaço para programar novas Aliquotas");
    // No 33 command frame went out.
    EXPECT_FALSE(device().Enviado.contains("\x1B.33"));
}

// No rate is found, yet each text is rewritten into the printer's code: F, I1 and N become
// three-character codes; SF, SN1 and SI move the S after the type; S1 gets T prefixed; T03 and
// SS02 become TT03 and TS02.
TEST_F(TabelasSwedaTest, RateTextsTurnIntoTheirCodes)
{
    ativa();
    struct Caso {
        const char *entrada;
        const char *saida;
    } casos[] = {
        {"F", "F  "}, {"I1", "I  "}, {"N", "N  "}, {"SF", "FS1"}, {"SN1", "NS1"}, {"SI", "IS1"},
        {"S1", "TS1 "}, {"T03", "TT03"}, {"TT03", "TT03"}, {"SS02", "TS02"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.entrada);
        QString texto = QString::fromLatin1(c.entrada);
        EXPECT_EQ(ecf->AchaICMSAliquota(texto), nullptr);
        EXPECT_EQ(texto, c.saida);
    }
}

// Level 3 reads three 15-character descriptions from 295 at 36, with flags at 81. The third is
// blank, so the list stops at two even though 296 holds CARTAO.
TEST_F(TabelasSwedaTest, PaymentFormsEndAtTheFirstEmptyDescription)
{
    ativa('E', "1.2");  // level 3: three forms in "295", seven in "296"
    passo("295", camposSweda(".+T0005", {{36, "DINHEIRO       CHEQUE                        "}, {81, "NSS"}}, ' '));
    passo("296", camposSweda(".+T0006", {{8, "CARTAO         "}, {113, "SSSSSSS"}}, ' '));
    TRURoECFFormasPagamento *lista = ecf->GetFormasPagamento();
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->Objects(0)->Indice, "01");
    EXPECT_EQ(lista->Objects(0)->Descricao, "DINHEIRO");
    // Flag N at 81 for DINHEIRO, S for CHEQUE.
    EXPECT_FALSE(lista->Objects(0)->PermiteVinculado);
    EXPECT_EQ(lista->Objects(1)->Descricao, "CHEQUE");
    EXPECT_TRUE(lista->Objects(1)->PermiteVinculado);
}

// Position 3 writes TICKET third in the table sent, ahead of CARTAO. In the list, TICKET is
// appended last with index 03 and CARTAO becomes 04. An empty position, or one past the end (9),
// appends TICKET as 04.
TEST_F(TabelasSwedaTest, ANewPaymentFormTakesThePositionWritten)
{
    ativa('D', "1.0");  // level 2: 15-character entries without flags
    const QByteArray tres = camposSweda(".+T0005", {{36, "DINHEIRO       CHEQUE         CARTAO         "}}, ' ');
    struct Caso {
        const char *posicao;
        QByteArray tabela;
        QStringList indices;  // after the programming, in list order
    } casos[] = {
        {"3", "DINHEIRO       CHEQUE         TICKET         CARTAO         ", {"01", "02", "04", "03"}},
        {"", "DINHEIRO       CHEQUE         CARTAO         TICKET         ", {"01", "02", "03", "04"}},
        {"9", "DINHEIRO       CHEQUE         CARTAO         TICKET         ", {"01", "02", "03", "04"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.posicao);
        // Each row reloads three forms from 295 and a blank 296, so the rows do not depend on each
        // other.
        passo("295", tres);
        passo("296", camposSweda(".+T0006", {{8, QByteArray(112, ' ')}}, ' '));
        passo("39" + c.tabela, ".+0001}");
        QString descricao = QStringLiteral("TICKET");
        ecf->ProgramaFormaPagamento(descricao, false, QString::fromLatin1(c.posicao));
        TRURoECFFormasPagamento *lista = ecf->GetFormasPagamento();
        QStringList indices;
        for (int i = 0; i < lista->Count(); ++i)
            indices << lista->Objects(i)->Indice;
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(lista->Objects(3)->Descricao, "TICKET");
        EXPECT_TRUE(lista->Objects(3)->PermiteVinculado);  // always on levels 1-3
        EXPECT_EQ(device().PassosRestantes(), 0);
    }

    // Ten forms on a level-2 printer: the eleventh makes the table too long.
    const QByteArray dez = camposSweda(".+T0006", {{8, QByteArray("F4             F5             F6             "
                                                                  "F7             F8             F9             "
                                                                  "F10            ")}},
                                       ' ');
    // Three forms from 295 and seven from 296 make ten.
    passo("295", tres);
    passo("296", dez);
    device().Enviado.clear();
    QString descricao = QStringLiteral("NOVA");
    // The eleventh is refused before any 39 frame is sent.
    EXPECT_EQ(erro([&] { ecf->ProgramaFormaPagamento(descricao, true, QString()); }),
              "Não há espaço para programar novas Formas de Pagamento");
    EXPECT_FALSE(device().Enviado.contains("\x1B.39"));
}

TEST_F(TabelasSwedaTest, ManagerialReportsNeedTheDetailMemory)
{
    // Without detail memory the request is refused and nothing is sent.
    ativa();
    QString descricao = QStringLiteral("VENDAS");
    EXPECT_EQ(erro([&] { ecf->ProgramaRelatoriosGerenciais(descricao, QString()); }),
              "Impressoras sem MFD não suportam Programação de Relatórios Gerenciais");
    EXPECT_TRUE(device().Enviado.isEmpty());

    SetUp();
    kv::test::identificacaoSweda(device(), 'G', "0.1");
    passo("27H", kv::test::registroSweda('H', 28, "01.00.05 ST1"));
    ecf->Ativar();
    const auto tabela = [&] {
        // The second 15-character entry yields no report, yet VENDAS keeps index 03 by its place
        // in the table.
        QByteArray d = QByteArray("RELATORIO GERALA\xFF             VENDAS         ").leftJustified(120, ' ');
        passo("29M", camposSweda(".+T000M", {{8, d}}, ' '));
        passo("29N", camposSweda(".+T000N", {{8, QByteArray(120, ' ')}}, ' '));
        passo("29O", ".+0001}");
        // 27K holds 4-digit counters in table order: 0005 for 01, 0000 for 02, 0009 for 03.
        passo("27K", camposSweda(".+C000K", {{8, "000500000009"}}));
    };
    tabela();
    TRURoECFRelatoriosGerenciais *lista = ecf->GetRelatoriosGerenciais();
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->Objects(0)->Indice, "01");
    EXPECT_EQ(lista->Objects(0)->Contador, 5);
    EXPECT_EQ(lista->Objects(1)->Indice, "03");
    EXPECT_EQ(lista->Objects(1)->Descricao, "VENDAS");
    EXPECT_EQ(lista->Objects(1)->Contador, 9);

    tabela();
    descricao = QStringLiteral(" vendas ");
    device().Enviado.clear();
    // The description is trimmed and matched without regard to case, so " vendas " is refused as
    // an existing report before any 32 frame is sent.
    EXPECT_EQ(erro([&] { ecf->ProgramaRelatoriosGerenciais(descricao, QStringLiteral("5")); }),
              "Relatório Gerencial (vendas) já existe.");
    EXPECT_FALSE(device().Enviado.contains("\x1B.32"));

    tabela();
    // SANGRIA padded to 15 characters after 32; the tables are read before and after this command.
    passo("32SANGRIA        ", ".+0001}");
    tabela();
    descricao = QStringLiteral("SANGRIA");
    ecf->ProgramaRelatoriosGerenciais(descricao, QString());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(TabelasSwedaTest, NonFiscalKindsLoadFindAndProgram)
{
    ativa('A', "0.9");  // level 1: 20 descriptions in "297", "298", "299"
    const auto tabela = [&] {
        // The first two entries are fixed kinds with indices A and B. The rest count from 01, so
        // &CAIXA is 01, +SUPRIMENTO 02 and -SANGRIA 03.
        passo("297", camposSweda(".+T0007", {{8, QByteArray("VINCULADO      CANCELADO      &CAIXA         "
                                                            "+SUPRIMENTO    -SANGRIA       ")
                                                     .leftJustified(120, ' ')}},
                                 ' '));
        passo("298", camposSweda(".+T0008", {{8, QByteArray(120, ' ')}}, ' '));
        passo("299", camposSweda(".+T0009", {{8, QByteArray(60, ' ')}}, ' '));
    };
    tabela();
    TRURoECFComprovantesNaoFiscais *lista = ecf->GetComprovantesNaoFiscais();
    ASSERT_EQ(lista->Count(), 5);
    EXPECT_EQ(lista->Objects(0)->Indice, "A ");
    EXPECT_EQ(lista->Objects(1)->Indice, "B ");
    EXPECT_EQ(lista->Objects(4)->Indice, "03");
    // "sangria" with both flags finds -SANGRIA; "SUPRI" is found with the second flag false but
    // not with it true.
    EXPECT_EQ(ecf->AchaCNFDescricao(QStringLiteral("sangria"), true, true), lista->Objects(4));
    EXPECT_EQ(ecf->AchaCNFDescricao(QStringLiteral("SUPRI"), false, false), lista->Objects(3));
    EXPECT_EQ(ecf->AchaCNFDescricao(QStringLiteral("SUPRI"), true, false), nullptr);

    // A register that fails to answer its kind leaves the list as it was.
    passo("297", ".+0001}");
    ecf->CarregaComprovantesNaoFiscais();
    EXPECT_EQ(ecf->GetComprovantesNaoFiscais()->Count(), 5);

    device().Enviado.clear();
    QString descricao = QStringLiteral("TROCO");
    // * is not a valid kind: the message lists the valid ones and nothing is sent.
    EXPECT_TRUE(erro([&] { ecf->ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("*"), QString()); })
                    .startsWith("Os Tipos válidos para Sweda são:\r\n&  Criaçao de um novo Grupo (Titulo)"));
    EXPECT_TRUE(device().Enviado.isEmpty());

    // Appended: the printer's fourth kind after the two fixed ones.
    passo("38N&CAIXA         +SUPRIMENTO    -SANGRIA       -TROCO         ", ".+0001}");
    ecf->ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("-"), QString());
    EXPECT_EQ(lista->Objects(lista->Count() - 1)->Indice, "04");
    EXPECT_EQ(lista->Objects(lista->Count() - 1)->Descricao, "TROCO");

    // The next load replaces the list.
    tabela();
    ecf->CarregaComprovantesNaoFiscais();
    EXPECT_EQ(ecf->GetComprovantesNaoFiscais()->Count(), 5);
}

} // namespace
