// The trade-bill and promissory-note screens printing through the program's
// own text layouts (the printing start sets the routines the screens call):
// the file the user receives on the desktop equals the golden file, a text
// layout is remembered for the company and only the marked rows print.
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/tests/ApoioMesa.h"
#include "finance/receivables/TFormImprDP.h"
#include "finance/receivables/TFormImprPromissoria.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "printing/RegistroImpressao.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/RelogioServidor.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Compares with app/tests/fixtures/<nome>; KV_GRAVA_GOLDEN=1 writes it
// instead, for review before it is committed.
void ConfereGolden(const QByteArray &obtido, const char *nome)
{
    const QString caminho = kv::test::sourceDir() + QStringLiteral("/app/tests/fixtures/") + QLatin1String(nome);
    QFile f(caminho);
    if (qEnvironmentVariableIntValue("KV_GRAVA_GOLDEN") == 1) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << nome;
        f.write(obtido);
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    EXPECT_EQ(obtido, f.readAll()) << "golden " << nome;
}

QList<QByteArray> Linhas(const QByteArray &texto)
{
    return texto.split('\n');
}

// Company 10 in São Paulo; customer 50 "CLIENTE CINQUENTA" with a billing
// address, sold by representative 60 "VEND"; title 80 (invoice 11-1, total
// 650,00) with trade-bill instalments 1 (300,00, due 10/04/2026) and 2
// (350,00, due 10/05/2026) and a cheque instalment that never lists. The
// server's clock stands at 05/03/2026; the desktop is a folder of the test's.
struct TextosReceber : ::testing::Test, kv::test::BancoReceber {
    kv::test::MesaDeTeste mesa;

    TextosReceber()
    {
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-05 11:00:00-03"));
        kv::RegistraImpressao();
        kv::MostraEscolhaImpressora = [](const QString &) {
            return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1};
        };
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        tdb.exec("update par set parrua = 'AV PAULISTA 1000', parcnpjcpf = '12345678000195', parierg = '110042490114' "
                 "where parcod = 10;"
                 "insert into par (parcod, pardes, parfan) values (60, 'VENDEDOR', 'VEND');"
                 "insert into loc (loccod, locdes) values (1, 'CENTRO') on conflict do nothing;"
                 "update par set parcnpjcpf = '11144477735', parierg = 'ISENTO', parmuncod = 3550308, "
                 "parrua = 'RUA A 10' where parcod = 50;"
                 "insert into cli (cliparcod, climuncodcob, cliruacob, clibaicob, clicepcob, clifonecob, cliloccod) "
                 "values (50, 3550308, 'RUA DA COBRANCA 10', 'MOOCA', '03101-000', '1133334444', 1);"
                 "insert into tc (tccod, tcdes, tctdoc) values (6, 'DUPLICATA', 'DP'), (7, 'CHEQUE', 'CH');"
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfvc, nfrcaparcod) "
                 "values (1, 10, 50, 11, '1', 'FT', 650, 60);"
                 "insert into cpr (cprcod, cprempparcod, cprparcod, cprdocnum, cprdocserie, cprdlan, cprdemi, cprtipo, "
                 "cprnfcod, cprdevparcod, cprrcaparcod, cpr_notafiscal) values "
                 "(80, 10, 50, 11, '1', '2026-03-02', '2026-03-02', 'CRC', 1, 50, 60, '11');"
                 "insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, "
                 "cprpgsta) values (80, 10, 1, '2026-04-10', 300, 6, 'A'), (80, 10, 2, '2026-05-10', 350, 6, 'A'), "
                 "(80, 10, 3, '2026-06-10', 10, 7, 'A')");
    }
    ~TextosReceber() override { kv::MostraEscolhaImpressora = {}; }
    QString layoutGuardado() const
    {
        return noBanco("select conflayduplicata from conf where confempparcod = 10");
    }
};

TEST_F(TextosReceber, TheTradeBillScreenPrintsTheMarkedInstalmentOnTheRuledForm)
{
    TFormImprDP dp;
    dp.Show();
    dp.RGSituacao->SetItemIndex(1);
    dp.CheckQualquerData->SetChecked(true);
    dp.CheckCrescente->SetChecked(true);
    dp.RGOrdenar->SetItemIndex(1);
    dp.Selecionar();
    ASSERT_EQ(dp.QDP.RecordCount(), 2);
    // The second instalment unmarked: one form only.
    ASSERT_TRUE(dp.QDP.Locate(QStringLiteral("cod_parcela"), 2));
    dp.DBGrid1DblClick(nullptr);
    dp.cbLayout->SetItemIndex(0);
    respondendo({}, [&] { dp.tbImprimirClick(nullptr); });

    const QByteArray texto = mesa.Conteudo(mesa.NaMesa(QStringLiteral("Duplicata.txt")));
    ConfereGolden(texto, "duplicata_tela.txt");
    EXPECT_EQ(mesa.abertos.size(), 1);
    EXPECT_EQ(layoutGuardado(), "0");
    // The file gets no printer set-up; the form's figures stand in its
    // table row: invoice value, number, instalment value, order, due date.
    EXPECT_EQ(texto.count('\x0c'), 1);
    EXPECT_TRUE(texto.contains("650,00")) << texto.constData();
    EXPECT_TRUE(texto.contains("300,00"));
    EXPECT_FALSE(texto.contains("350,00"));
    EXPECT_TRUE(texto.contains("10/04/26"));
    EXPECT_TRUE(texto.contains("CLIENTE CINQUENTA"));
    EXPECT_TRUE(texto.contains("RUA DA COBRANCA 10 MOOCA"));
    EXPECT_TRUE(texto.contains("| trezentos reais "));
    EXPECT_EQ(texto.left(texto.indexOf('\x0c')).count("\r\n"), 32) << "one form of 32 lines";
    // Lines of the form's map: the rule, the figures in five cells of 20
    // centred in bold, the drawee left in 114.
    const QList<QByteArray> l = Linhas(texto);
    ASSERT_GE(l.size(), 17);
    EXPECT_EQ(l[0], "   " + QByteArray(133, '-') + "\r");
    QByteArray celulas = "   | ";
    for (const char *v : {"650,00", "11", "300,00", "1", "10/04/26"})
        celulas += "\x1bG" + QString::fromLatin1(v).rightJustified((20 + int(qstrlen(v))) / 2).leftJustified(20).toLatin1()
                   + "\x1bH|";
    EXPECT_EQ(l[13], celulas + QByteArray(25, ' ') + "|\r");
    EXPECT_EQ(l[16], "   | Nome do Sacado: " + QByteArray("CLIENTE CINQUENTA").leftJustified(114) + "|\r");
}

TEST_F(TextosReceber, ThePromissoryScreenPrintsOneNotePerMarkedInstalment)
{
    TFormImprPromissoria np;
    np.Show();
    np.CheckQualquerData->SetChecked(true);
    np.RGSituacao->SetItemIndex(1);
    np.Selecionar();
    // The cheque instalment is a promissory note too: only the marked print.
    ASSERT_EQ(np.QDoc.RecordCount(), 3);
    for (int parcela : {1, 2}) {
        ASSERT_TRUE(np.QDoc.Locate(QStringLiteral("parcela"), parcela));
        np.DBGrid1DblClick(nullptr);
    }
    np.cbLayout->SetItemIndex(0);
    np.tbImprimirClick(nullptr);

    const QByteArray texto = mesa.Conteudo(mesa.NaMesa(QStringLiteral("Promissoria.txt")));
    ConfereGolden(texto, "promissoria_tela.txt");
    EXPECT_EQ(mesa.abertos.size(), 1);
    EXPECT_FALSE(texto.contains('\x1b'));
    EXPECT_TRUE(texto.contains("300,00"));
    EXPECT_TRUE(texto.contains("350,00"));
    EXPECT_FALSE(texto.contains("R$: 10,00"));
    EXPECT_EQ(texto.count("NOTA PROMISSORIA a EMPRESA DEZ"), 2);
    // Lines of the note's map: number left in 47, due date right in 32.
    const QList<QByteArray> l = Linhas(texto);
    ASSERT_GE(l.size(), 9);
    EXPECT_EQ(l[1], "  | Numero: " + QByteArray("11").leftJustified(47) + "| "
                        + QByteArray("Vencimento:  10 de abril de 2026").rightJustified(32) + " |\r");
    EXPECT_EQ(l[8], "  | " + QByteArray("Pagarei por esta unica via de NOTA PROMISSORIA a EMPRESA DEZ").leftJustified(90)
                        + "|\r");
    EXPECT_TRUE(texto.contains("Vencimento:  10 de abril de 2026"));
    EXPECT_TRUE(texto.contains("Vencimento:  10 de maio de 2026"));
    EXPECT_TRUE(texto.contains("CLIENTE CINQUENTA"));
    EXPECT_TRUE(texto.contains("60-VEND"));
    // A promissory print leaves the trade bills' remembered layout alone.
    EXPECT_EQ(layoutGuardado(), "");
}

} // namespace
