// The delivery list of a loading, to a raw print-server queue and to the
// text file, byte for byte.
#include "printing/EventosCar.h"

#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"

#include <gtest/gtest.h>

namespace {

// Loading 1520 has four invoices with statuses AB, AB, IM and EX. Loading 1521 has no `carparcod`.
// Loading 1530's invoice uses operation 520. The `cprpg` rows give the payments per receivable.
struct Romaneio : kv::test::BaseImpressao {
    Romaneio()
        : BaseImpressao(QStringLiteral(R"(
insert into car (carcod, carempparcod, carparcod, carcadhorario, carsta) values
  (1520, 1, 60, '2026-03-10 08:30:00', 'AB'), (1521, 1, null, '2026-03-10 09:00:00', 'AB'),
  (1530, 1, 60, '2026-03-11 07:15:00', 'AB');
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvcarcod) values
  (7001, 1, 100, 50, 1, 1, 1520), (7002, 1, 101, 50, 1, 2, 1521), (7003, 1, 100, 50, 1, 1, 1530);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfcarcod, nfpvcod, nfvl) values
  (11, 1, 100, 1001, '1', 510, 'AB', 1520, 7001, 100.50),
  (12, 1, 100, 1002, '1', 510, 'AB', 1520, 7001, 1200.00),
  (13, 1, 100, 1003, '1', 510, 'IM', 1520, 7001, 35.25),
  (14, 1, 100, 1004, '1', 510, 'EX', 1520, 7001, 999.99),
  (21, 1, 101, 2001, '1', 530, 'AB', 1521, 7002, 80.00),
  (31, 1, 100, 3001, '1', 520, 'AB', 1530, 7003, 55.00);
insert into pro (procod, prodes) values (1, 'ARROZ TIPO 1 5KG'), (2, 'FEIJAO CARIOCA 1KG');
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uvepesobruto) values (1, 1, 'FARDO', 'P', 30.5), (2, 2, 'FARDO', 'P', 10);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde) values (11, 1, 1, 4), (12, 2, 2, 10), (21, 1, 1, 1), (31, 2, 2, 2);
insert into cpr (cprcod, cprempparcod, cprnfcod) values (1, 1, 11), (2, 1, 12), (3, 1, 21), (4, 1, 31);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgv) values
  (1, 1, 1, 1, 50.25), (1, 1, 2, 1, 50.25), (2, 1, 1, 2, 1200), (3, 1, 1, 2, 80), (4, 1, 1, 1, 55);
)"))
    {
        FixaRelogio("2026-03-10 14:05:09-03");
    }
};

TEST(ImprimeRomaneio, PrintsTheLoadingsToTheQueueAndToTheFile)
{
    kv::test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    struct Caso {
        const char *condicao;
        bool contatos;
        bool arquivo;
        const char *golden;
    } casos[] = {
        {" and P_CARCOD = 1520 ", true, true, "romaneio_tres_notas.txt"},
        {" and P_CARCOD = 1520 ", true, false, "romaneio_tres_notas.prn"},
        {" and P_CARCOD = 1530 ", true, true, "romaneio_gerencial.txt"},
        {" and P_CARCOD in (1520,1521)", false, true, "romaneio_dois_carregamentos.txt"},
        {" and P_CARCOD in (1520,1521)", false, false, "romaneio_dois_carregamentos.prn"},
    };
    // The server lives across all cases, so each queue case waits for the next job number.
    int job = 0;
    for (const Caso &c : casos) {
        // A fresh fixture per case, so each case starts from the same data and `abertos` holds
        // only that case's files.
        Romaneio r;
        r.tdb.exec(QStringLiteral("update conf set conf_imprromcontato = '%1'").arg(c.contatos ? "S" : "N"));
        // "<Arquivo>" picks the file; any other answer is the queue's name.
        r.respostas = {c.arquivo ? QStringLiteral("<Arquivo>") : servidor.Fila()};
        kv::ModalScript script;
        ImprimeRomaneio(QString::fromLatin1(c.condicao));
        EXPECT_TRUE(script.shown().empty()) << c.golden;
        QByteArray saida;
        if (c.arquivo) {
            saida = kv::test::LeArquivo(r.NaMesa("Romaneio.txt"));
            ASSERT_EQ(r.abertos.size(), 1) << c.golden;
            EXPECT_EQ(r.abertos[0].toLocalFile(), r.NaMesa("Romaneio.txt"));
            // None of these bytes may reach the text file.
            for (char proibido : {'\x0e', '\x14', '\x1b', '\x0c'})
                EXPECT_FALSE(saida.contains(proibido)) << c.golden << " byte " << int(proibido);
        } else {
            const auto recebido = servidor.AguardaJob(++job);
            ASSERT_TRUE(recebido.has_value()) << c.golden;
            saida = recebido->dados;
            EXPECT_TRUE(r.abertos.isEmpty());
        }
        kv::test::ComparaGolden(saida, QString::fromLatin1(c.golden));
    }
}

TEST(ImprimeRomaneio, NothingToPrintStillWritesTheSetUpAndSaysSo)
{
    Romaneio r;
    const QString porta = r.PortaArquivo("LPT1", r.desktop.filePath("lpt1.prn"));
    // Condition 9999 matches no loading. Each destination shows the message, pressed OK by the
    // script.
    for (const QString &destino : {QStringLiteral("<Arquivo>"), porta}) {
        r.respostas = {destino};
        kv::ModalScript script;
        script.press("&OK");
        ImprimeRomaneio(" and P_CARCOD = 9999 ");
        EXPECT_TRUE(script.last().text.endsWith("Não existe nada a ser impresso."));
    }
    // The file stays empty, while the port still received the 12 set-up bytes. The explicit length
    // keeps the zero byte and what follows it.
    EXPECT_EQ(kv::test::LeArquivo(r.NaMesa("Romaneio.txt")), QByteArray());
    EXPECT_EQ(kv::test::LeArquivo(r.desktop.filePath("lpt1.prn")), QByteArray("\x1bx\x00\x1bP\x1b\x0f\x1b\x32\x1b+B", 12));
    // Only the file case opened its file.
    EXPECT_EQ(r.abertos.size(), 1);

    // Cancelling the printer choice prints nothing and says nothing.
    r.respostas = {};
    kv::ModalScript script;
    ImprimeRomaneio(" and P_CARCOD = 1520 ");
    EXPECT_TRUE(script.shown().empty());
}

} // namespace
