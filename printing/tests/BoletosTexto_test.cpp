// The text bank slips: one golden file per bank layout, the instructions'
// amounts, the configuration of bank 1, the prompts and ports of a loading's
// run, and the marked rows of the bank-slip print screen.
#include "printing/BoletosTexto.h"

#include "core/GanchosBoletosPedido.h"
#include "core/SaidaImpressao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"

#include <gtest/gtest.h>

namespace {

const int kBancos[] = {1, 104, 237, 356, 399, 409};

// Loading 1800 of company 1: invoice 6001 of customer 100 with one open
// slip instalment per bank (and one of a bank without layout, a cancelled
// one and a trade bill), invoice 6002 of customer 101 with a second slip of
// bank 104. Each bank's printer is configured on a port of its own, which
// reaches a file.
struct Boletos : kv::test::BaseImpressao {
    Boletos()
        : BaseImpressao(QStringLiteral(R"(
update cli set cliruacob = 'RUA DAS FLORES, 120', clibaicob = 'CENTRO', clicepcob = '80010-000',
               climuncodcob = 4106902 where cliparcod = 100;
insert into tc (tccod, tcdes, tctdoc, tcban) values
  (11, 'BANCO DO BRASIL', 'BO', 1), (12, 'CAIXA', 'BO', 104), (13, 'BRADESCO', 'BO', 237),
  (14, 'REAL', 'BO', 356), (15, 'HSBC', 'BO', 399), (16, 'UNIBANCO', 'BO', 409), (17, 'SANTANDER', 'BO', 33),
  (18, 'DUPLICATA', 'DP', null);
insert into car (carcod, carempparcod, carsta) values (1800, 1, 'FT');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfpvcarcod, nfrcaparcod, nfvc) values
  (81, 1, 100, 6001, '1', 510, 'IM', 1800, 50, 5000), (82, 1, 101, 6002, '1', 510, 'IM', 1800, null, 300),
  (83, 2, 100, 6001, '1', 510, 'IM', 1800, 50, 700);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprdlan) values
  (951, 1, 'CRC', 6001, '1', 100, '2026-03-10 09:00'), (952, 1, 'CRC', 6002, '1', 101, '2026-03-11 10:00'),
  (951, 2, 'CRC', 6001, '1', 100, '2026-03-10 09:00');
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta) values
  (951, 1, 1, '2026-04-09', 1234.56, 11, 'A'), (951, 1, 2, '2026-04-10', 1234.56, 12, 'A'),
  (951, 1, 3, '2026-04-11', 1234.56, 13, 'A'), (951, 1, 4, '2026-04-12', 1234.56, 14, 'A'),
  (951, 1, 5, '2026-04-13', 1234.56, 15, 'A'), (951, 1, 6, '2026-04-14', 1234.56, 16, 'A'),
  (951, 1, 7, '2026-04-15', 99.90, 17, 'A'), (951, 1, 8, '2026-04-16', 55.00, 12, 'X'),
  (951, 1, 9, '2026-04-17', 77.00, 18, 'A'), (952, 1, 1, '2026-04-01', 300.00, 12, 'A'),
  (951, 2, 1, '2026-04-02', 700.00, 12, 'A');
insert into bol2 (bolcod, bolmulta, boljuros, boldiasprot, bollin1, bollin2, bollin3, bollin4, bollin5, bollin6) values
  (1, 0.02, 0.06, 5, 'LINHA 1', 'LINHA 2', 'LINHA 3', 'NAO RECEBER APOS 30 DIAS', 'SUJEITO A PROTESTO', 'LINHA 6');
insert into bol (bolcodban, bolinstrucao) values (104, 'APOS O VENCIMENTO SOMENTE NA CAIXA');
insert into esi (esiempparcod, esiserv, esilay, esiimp) values
  (1, 'BO', 1, ' LPT11 '), (1, 'BO', 104, 'LPT12'), (1, 'BO', 237, 'LPT13'), (1, 'BO', 356, 'LPT14'),
  (1, 'BO', 399, 'LPT15'), (1, 'BO', 409, 'LPT16');
)"))
    {
        for (int i = 0; i < 6; ++i)
            PortaArquivo(QStringLiteral("LPT%1").arg(11 + i), NaMesa(QStringLiteral("banco%1.prn").arg(kBancos[i])));
    }
    QByteArray banco(int b) const { return kv::test::LeArquivo(NaMesa(QStringLiteral("banco%1.prn").arg(b))); }
};

const QByteArray kInicio("\x1bx\x00\x1b!\x01\x1b\x0f\x1b\x30\x1b\x43\x20\x1bO", 15);

// The slips of an output: the set-up taken off, split at the form feeds,
// each slip's lines (1-based in the page maps).
QList<QList<QByteArray>> Folhas(QByteArray saida)
{
    EXPECT_TRUE(saida.startsWith(kInicio));
    saida.remove(0, kInicio.size());
    QList<QList<QByteArray>> folhas;
    QList<QByteArray> partes = saida.split('\x0c');
    EXPECT_TRUE(partes.last().isEmpty()) << "bytes after the last form feed";
    partes.removeLast();
    for (const QByteArray &p : partes) {
        EXPECT_TRUE(p.endsWith("\r\n"));
        QList<QByteArray> linhas = p.split('\n');
        linhas.removeLast();
        for (QByteArray &l : linhas) {
            EXPECT_TRUE(l.endsWith('\r'));
            l.chop(1);
        }
        folhas << linhas;
    }
    return folhas;
}

TEST(BoletosTexto, EachBankPrintsItsLayoutOnItsOwnPort)
{
    Boletos b;
    kv::test::ImpressaoRegistrada registrada;
    kv::ModalScript script;
    // Bank 33 has no printer and its choice is cancelled: skipped.
    ImprimeBoletosCarregamento(1800, QString(), false);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(b.escolhas, QStringList{QString()});
    for (const int banco : kBancos) {
        SCOPED_TRACE(banco);
        kv::test::ComparaGolden(b.banco(banco), QStringLiteral("boleto_banco%1.prn").arg(banco));
    }

    // The positions of the page maps, on the first slip of each bank.
    struct Campo {
        int banco, linha, coluna;
        const char *texto;
    };
    const Campo campos[] = {
        {1, 3, 120, "09/04/26"},
        {1, 7, 1, "10/03/26"},
        {1, 7, 33, "6001-1/1"},
        {1, 9, 40, "R$"},
        {1, 9, 120, "1.234,56"},
        {1, 12, 1, "COBRAR R$ 24,69 DE MULTA APOS VENCIMENTO."},
        {1, 13, 1, "NAO DISPENSAR MORA DE R$ 2,47 POR DIA DE ATRASO."},
        {1, 14, 1, "PROTESTAR COM 05 (CINCO) DIAS APOS VENCIMENTO."},
        {1, 15, 1, "NAO RECEBER APOS 30 DIAS"},
        {1, 21, 1, "MERCADO ALFA LTDA CNPJ/CPF: 12.345.678/0001-95"},
        {1, 22, 1, "RUA DAS FLORES, 120 CENTRO 80010-000 CURITIBA-PR"},
        {237, 3, 1, "PAGAVEL EM QUALQUER AGENCIA ATE O VENCIMENTO"},
        {237, 3, 118, "11/04/26"},
        {237, 7, 36, "6001-1/3"},
        {237, 7, 65, "N"},
        {237, 9, 118, "1.234,56"},
        {237, 13, 1, "COBRAR R$ 24,69 DE MULTA APOS VENCIMENTO."},
        {237, 14, 1, "NAO DISPENSAR MORA DE R$ 3,29 POR DIA DE ATRASO."},
        {237, 15, 1, "PROTESTAR 5 (CINCO) DIAS APOS VENCIMENTO."},
        {237, 16, 1, "NAO EFETUAR PAGAMENTO PARA RCAs."},
        {237, 17, 1, "R.C.A.: JOAO-50 Car: 1800"},
        {237, 22, 1, "MERCADO ALFA LTDA CNPJ/CPF: 12.345.678/0001-95"},
        // Bank 104's first slip is the second customer's (earlier due date).
        {104, 2, 120, "01/04/26"},
        {104, 6, 1, "11/03/26"},
        {104, 6, 36, "6002-1/1"},
        {104, 6, 65, "N"},
        {104, 8, 36, "R$"},
        {104, 8, 122, "300,00"},
        {104, 12, 1, "COBRAR R$ 6,00 DE MULTA APOS VENCIMENTO."},
        {104, 13, 1, "NAO DISPENSAR MORA DE R$ 0,60 POR DIA DE ATRASO."},
        {104, 14, 1, "PROTESTAR 5 (CINCO) DIAS APOS VENCIMENTO."},
        {104, 15, 1, "APOS O VENCIMENTO SOMENTE NA CAIXA"},
        {104, 21, 1, "MERCEARIA BETA"},
        {409, 1, 120, "14/04/26"},
        {409, 6, 36, "6001-1/6"},
        {409, 6, 75, "N"},
        {409, 8, 42, "R$"},
        {409, 8, 120, "1.234,56"},
        {409, 15, 1, "Carregamento: 1800"},
        {409, 16, 1, " R.C.A.: 50 JOAO"},
        {409, 22, 1, "MERCADO ALFA LTDA"},
        {356, 2, 118, "12/04/2026"},
        {356, 7, 21, "6001-1/4"},
        {356, 7, 73, "N"},
        {356, 9, 121, "1.234,56"},
        {356, 9, 118, "R$ "},
        {356, 11, 1, "COBRAR R$ 24,69 DE MULTA APOS VENCIMENTO."},
        {356, 21, 1, "MERCADO ALFA LTDA"},
        {356, 21, 83, "12.345.678/0001-95"},
        {356, 22, 1, "RUA DAS FLORES, 120 CENTRO 80010-000 CURITIBA-PR"},
        {399, 3, 125, "13/04/26"},
        {399, 8, 21, "6001-1/5"},
        {399, 10, 120, "1.234,56"},
        {399, 13, 1, "COBRAR R$ 24,69 DE MULTA APOS VENCIMENTO."},
        {399, 22, 1, "MERCADO ALFA LTDA"},
    };
    for (const Campo &c : campos) {
        const QByteArray texto(c.texto);
        EXPECT_EQ(kv::test::TextoEm(Folhas(b.banco(c.banco)).value(0), c.linha, c.coluna, texto.size()), texto)
            << c.banco << " line " << c.linha << " column " << c.coluna;
    }
    // The number of lines of each layout; bank 104 has the second customer's
    // slip first (earlier due date); the cancelled instalment, the trade bill
    // and the other company's instalment are not printed.
    const QList<QPair<int, int>> linhas{{1, 23}, {104, 23}, {237, 24}, {356, 23}, {399, 25}, {409, 25}};
    for (const auto &[banco, n] : linhas) {
        const auto slips = Folhas(b.banco(banco));
        ASSERT_EQ(slips.size(), banco == 104 ? 2 : 1) << banco;
        for (const auto &slip : slips)
            EXPECT_EQ(slip.size(), n) << banco;
    }
    EXPECT_EQ(kv::test::TextoEm(Folhas(b.banco(104))[1], 6, 36, 8), "6001-1/2");
    // A payer without billing address and a slip without representative.
    EXPECT_EQ(Folhas(b.banco(104))[0].value(20), "MERCEARIA BETA CNPJ/CPF: 111.444.777-35");
    EXPECT_EQ(Folhas(b.banco(104))[0].value(21), "   -");
}

TEST(BoletosTexto, PromptsPortsAndNothingToPrint)
{
    Boletos b;
    b.tdb.exec("delete from cprpg where cprpgtccod not in (12, 16)");
    const QString porta = b.PortaArquivo(QStringLiteral("LPT1"), b.NaMesa(QStringLiteral("lpt1.prn")));
    {
        // A port given: neither the configuration nor the choice is asked;
        // each bank rewrites it, after the prompt to load its form.
        kv::ModalScript script;
        script.press("&OK");
        script.press("&OK");
        kv::ImprimeBoletosCarregamento(1800, porta, true);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Coloque o Layout do \"CAIXA\" na impressora e clique \"OK\""));
        EXPECT_TRUE(script.shown()[1].text.endsWith("Coloque o Layout do \"UNIBANCO\" na impressora e clique \"OK\""));
        EXPECT_TRUE(b.escolhas.isEmpty());
        EXPECT_EQ(Folhas(kv::test::LeArquivo(b.NaMesa("lpt1.prn"))).size(), 1) << "bank 409 rewrote the port";
        EXPECT_TRUE(b.banco(104).isEmpty() || b.banco(104) == "<sem arquivo>");
    }
    // Without a configured printer the user picks one; "<Arquivo>" writes
    // the desktop's "Boleto.txt" and opens it.
    b.tdb.exec("delete from esi");
    b.respostas = {QStringLiteral("<Arquivo>"), QString()};
    kv::ImprimeBoletosCarregamento(1800, QString(), false);
    EXPECT_EQ(b.escolhas.size(), 2);
    EXPECT_EQ(Folhas(kInicio + kv::test::LeArquivo(b.NaMesa("Boleto.txt"))).size(), 2);
    ASSERT_EQ(b.abertos.size(), 1);
    EXPECT_EQ(b.abertos[0].toLocalFile(), b.NaMesa("Boleto.txt"));

    for (const bool pergunta : {true, false}) {
        kv::ModalScript script;
        script.press("&OK");
        kv::ImprimeBoletosCarregamento(9999, porta, pergunta);
        ASSERT_EQ(script.shown().size(), pergunta ? 1u : 0u);
        if (pergunta)
            EXPECT_TRUE(script.last().text.endsWith("Não existem parcelas a serem impressas!"));
    }
}

// The retail order screens print the slips of the order just invoiced,
// through the hook, on each bank's configured printer and without prompts:
// those of its own live invoices, whether or not the order went on a
// loading. Invoice 6002 of order 700 (outside a loading) prints; 6001 of
// order 701 and a cancelled invoice of order 700 do not.
TEST(BoletosTexto, AnOrdersSlipsAreThoseOfItsOwnInvoices)
{
    Boletos b;
    b.tdb.exec("update nf set nfpvcarcod = null where nfcod = 82;"
               "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvc) values "
               "  (84, 1, 101, 6003, '1', 510, 'EX', 90);"
               "insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprdlan) values "
               "  (953, 1, 'CRC', 6003, '1', 101, '2026-03-12 10:00');"
               "insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta) "
               "  values (953, 1, 1, '2026-04-03', 90.00, 12, 'A');"
               "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfippcod) values "
               "  (81, 10, 10, 'FD', 1, 5000, 701), (82, 10, 10, 'FD', 1, 300, 700), (84, 10, 10, 'FD', 1, 90, 700)");
    kv::test::ImpressaoRegistrada registrada;
    kv::ModalScript script;
    ImprimeBoletosPedido(700, QString(), false);
    EXPECT_TRUE(script.shown().empty());
    const auto slips = Folhas(b.banco(104));
    ASSERT_EQ(slips.size(), 1);
    EXPECT_EQ(kv::test::TextoEm(slips[0], 6, 36, 8), "6002-1/1");
    for (const int banco : {1, 237, 356, 399, 409})
        EXPECT_TRUE(b.banco(banco).isEmpty() || b.banco(banco) == "<sem arquivo>") << banco;

    // An order without live invoices prints nothing, and says so when asked.
    script.press("&OK");
    kv::ImprimeBoletosPedido(702, QString(), true);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.endsWith("Não existem parcelas a serem impressas!"));
}

// A dataset of slip rows as the bank-slip print screen holds them.
std::unique_ptr<TQuery> Linhas(const QString &valores)
{
    return AbreConsulta(
        QStringLiteral("select date '2026-04-09' as cprpgdvenc, timestamp '2026-03-10 09:00' as cprdlan, "
                       "cast(d as varchar(20)) as documento, v as cprpgv, b as tcban, 'CLIENTE' as pardes, "
                       "'11144477735' as parcnpjcpf, 'RUA' as cliruacob, 'BAIRRO' as clibaicob, '80000-000' as "
                       "clicepcob, 'CURITIBA' as mundes, 'PR' as munufsigla, 1800 as nfpvcarcod, 50 as nfrcaparcod, "
                       "'JOAO' as apelido, chk from (values ")
        + valores + QStringLiteral(") as t(d, v, b, chk) order by d"));
}

TEST(BoletosTexto, FineAndInterestInCentsHalvesToEven)
{
    struct Caso {
        const char *valor;
        int banco;
        const char *multa, *mora;
    } casos[] = {
        {"100.25", 104, "2,00", "0,20"}, // 2.005 and 0.2005
        {"100.75", 104, "2,02", "0,20"}, // 2.015
        {"7.50", 399, "0,15", "0,02"},   // interest 0.015
        {"2.50", 409, "0,05", "0,00"},   // interest 0.005
        {"100.25", 237, "2,00", "0,27"}, // 0.26733...
        {"1234.56", 1, "24,69", "2,47"}, // from bol2: 24.6912 and 2.46912
    };
    Boletos b;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " bank " + std::to_string(c.banco));
        auto linhas = Linhas(QStringLiteral("('D-1', %1::numeric, %2, '')").arg(c.valor).arg(c.banco));
        kv::SaidaImpressao saida(kv::DestinoArquivo, b.NaMesa("marcados.txt"));
        saida.Abre();
        kv::ImprimeBoletosBancoMarcados(saida, linhas.get(), QString(), 0);
        saida.Fecha();
        const QByteArray texto = kv::test::LeArquivo(b.NaMesa("marcados.txt"));
        EXPECT_TRUE(texto.contains("COBRAR R$ " + QByteArray(c.multa) + " DE MULTA APOS VENCIMENTO."));
        EXPECT_TRUE(texto.contains("NAO DISPENSAR MORA DE R$ " + QByteArray(c.mora) + " POR DIA DE ATRASO."));
        EXPECT_TRUE(linhas->Eof());
    }
}

TEST(BoletosTexto, BankOneFollowsItsConfigurationAndStopsWithoutIt)
{
    Boletos b;
    const auto imprime = [&b] {
        auto linhas = Linhas(QStringLiteral("('D-1', 100::numeric, 104, ''), ('D-2', 200::numeric, 1, ''), "
                                            "('D-3', 300::numeric, 237, '')"));
        kv::SaidaImpressao saida(kv::DestinoArquivo, b.NaMesa("marcados.txt"));
        saida.Abre();
        kv::ImprimeBoletosBancoMarcados(saida, linhas.get(), QString(), 0);
        saida.Fecha();
        return kv::test::LeArquivo(b.NaMesa("marcados.txt"));
    };
    b.tdb.exec("update bol2 set bolmulta = 0, boljuros = 0, boldiasprot = 0");
    QList<QByteArray> banco1 = Folhas(kInicio + imprime()).value(1);
    EXPECT_EQ(banco1.value(11), "LINHA 1" + QByteArray(83, ' '));
    EXPECT_EQ(banco1.value(12), "LINHA 2" + QByteArray(83, ' '));
    EXPECT_EQ(banco1.value(13), "LINHA 3" + QByteArray(83, ' '));
    b.tdb.exec("update bol2 set boldiasprot = 12");
    banco1 = Folhas(kInicio + imprime()).value(1);
    EXPECT_EQ(banco1.value(13).trimmed(), "PROTESTAR COM 12 (DOZE) DIAS APOS VENCIMENTO.");

    // Without its row: the message, then the whole run stops; the slip of
    // bank 104 already written stays, that of bank 237 is never printed.
    b.tdb.exec("delete from bol2");
    kv::ModalScript script;
    script.press("&OK");
    auto linhas = Linhas(QStringLiteral("('D-1', 100::numeric, 104, ''), ('D-2', 200::numeric, 1, ''), "
                                        "('D-3', 300::numeric, 237, '')"));
    {
        kv::SaidaImpressao saida(kv::DestinoArquivo, b.NaMesa("marcados.txt"));
        saida.Abre();
        EXPECT_THROW(kv::ImprimeBoletosBancoMarcados(saida, linhas.get(), QString(), 0), EAbort);
        saida.Fecha();
    }
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.endsWith("É necessário configurar o Layout Banco do Brasil."));
    EXPECT_EQ(script.last().flags, 8);
    const QByteArray escrito = kv::test::LeArquivo(b.NaMesa("marcados.txt"));
    EXPECT_TRUE(escrito.contains("D-1"));
    EXPECT_FALSE(escrito.contains("D-3"));

    // The loading's run stops too, leaving the ports of the banks after it
    // untouched.
    kv::ModalScript segundo;
    segundo.press("&OK");
    EXPECT_THROW(kv::ImprimeBoletosCarregamento(1800, QString(), false), EAbort);
    EXPECT_EQ(b.banco(1), kInicio);
    EXPECT_EQ(b.banco(104), "<sem arquivo>");
}

TEST(BoletosTexto, MarkedRowsOfTheGivenBankOnly)
{
    Boletos b;
    kv::test::ImpressaoRegistrada registrada;
    auto linhas = Linhas(QStringLiteral("('A-1', 10::numeric, 104, 'X'), ('A-2', 20::numeric, 104, ''), "
                                        "('A-3', 30::numeric, 237, 'X'), ('A-4', 40::numeric, 104, 'X'), "
                                        "('A-5', 50::numeric, 33, 'X')"));
    for (const int banco : {104, 237, 33}) {
        SCOPED_TRACE(banco);
        kv::SaidaImpressao saida(kv::DestinoArquivo, b.NaMesa("marcados.txt"));
        saida.Abre();
        // The bank-slip print screen reaches it through the core's hook.
        ::ImprimeBoletosBancoMarcados(saida, linhas.get(), QStringLiteral("chk"), banco);
        saida.Fecha();
        const auto slips = Folhas(kInicio + kv::test::LeArquivo(b.NaMesa("marcados.txt")));
        QByteArrayList documentos;
        for (const auto &slip : slips)
            for (const QByteArray &l : slip)
                if (l.contains("/26  ") && l.contains('-'))
                    documentos << l.mid(35, 3);
        const QByteArrayList esperados = banco == 104 ? QByteArrayList{"A-1", "A-4"}
                                         : banco == 237 ? QByteArrayList{"A-3"}
                                                        : QByteArrayList{};
        EXPECT_EQ(documentos, esperados);
        EXPECT_TRUE(linhas->Eof());
    }
}

TEST(BoletosTexto, LongTextsShiftTheirLineUnlessTheLayoutCutsThem)
{
    Boletos b;
    auto linhas = AbreConsulta(QStringLiteral(
        "select date '2026-04-09' as cprpgdvenc, timestamp '2026-03-10 09:00' as cprdlan, "
        "cast('123456789-ABC/12' as varchar(20)) as documento, 10::numeric as cprpgv, b as tcban, "
        "rpad('COMERCIO DE ALIMENTOS', 90, ' X') as pardes, '11144477735' as parcnpjcpf, "
        "rpad('AVENIDA', 130, 'A') as cliruacob, 'B' as clibaicob, '80000-000' as clicepcob, 'CURITIBA' as mundes, "
        "'PR' as munufsigla, 1800 as nfpvcarcod, 50 as nfrcaparcod, 'JOAO' as apelido from (values (356), (399)) "
        "as t(b) order by b"));
    kv::SaidaImpressao saida(kv::DestinoArquivo, b.NaMesa("longos.txt"));
    saida.Abre();
    kv::ImprimeBoletosBancoMarcados(saida, linhas.get(), QString(), 0);
    saida.Fecha();
    const auto slips = Folhas(kInicio + kv::test::LeArquivo(b.NaMesa("longos.txt")));
    ASSERT_EQ(slips.size(), 2);
    // Bank 356: the name (90 characters, field of 82) pushes the tax number
    // to column 91; the address is cut to 127.
    EXPECT_EQ(slips[0][20].mid(90), "111.444.777-35");
    EXPECT_EQ(slips[0][21].size(), 127);
    // Bank 399: the 16-character document stays whole and the address too.
    EXPECT_EQ(kv::test::TextoEm(slips[1], 8, 21, 16), "123456789-ABC/12");
    EXPECT_EQ(slips[1][22].size(), 154);
}

// Every bank's slip prints a value of millions and a long loading whole:
// the value in its field, the fine and the interest of it in their lines.
TEST(BoletosTexto, TheLargestFiguresPrintWhole)
{
    Boletos b;
    auto linhas = AbreConsulta(QStringLiteral(
        "select date '2026-04-09' as cprpgdvenc, timestamp '2026-03-10 09:00' as cprdlan, "
        "cast('1234567-1/12' as varchar(20)) as documento, 9999999.99::numeric as cprpgv, b as tcban, "
        "'COMERCIO DE ALIMENTOS' as pardes, '11144477735' as parcnpjcpf, 'AVENIDA' as cliruacob, 'B' as clibaicob, "
        "'80000-000' as clicepcob, 'CURITIBA' as mundes, 'PR' as munufsigla, 1234567 as nfpvcarcod, "
        "50 as nfrcaparcod, 'JOAO' as apelido from (values (104), (237), (356), (399), (409)) as t(b) order by b"));
    kv::SaidaImpressao saida(kv::DestinoArquivo, b.NaMesa("grandes.txt"));
    saida.Abre();
    kv::ImprimeBoletosBancoMarcados(saida, linhas.get(), QString(), 0);
    saida.Fecha();
    const auto slips = Folhas(kInicio + kv::test::LeArquivo(b.NaMesa("grandes.txt")));
    ASSERT_EQ(slips.size(), 5);
    for (qsizetype k = 0; k < slips.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "slip " << k);
        const QByteArray texto = slips[k].join('\n');
        EXPECT_TRUE(texto.contains("9.999.999,99")) << texto.constData();
        EXPECT_TRUE(texto.contains("1234567-1/12"));
    }
    // Bank 409 names the loading.
    EXPECT_TRUE(slips[4].join('\n').contains("Carregamento: 1234567"));
}

} // namespace
