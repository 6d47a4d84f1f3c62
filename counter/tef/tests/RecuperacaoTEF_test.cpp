/*
 * Tests crash recovery in TRURoTEFD. The fixture runs a separate cash desk process through
 * MataCaixaAposAprovacao, which kills it after the card is approved and before it confirms. While
 * that process lives, the fixture tries to start a second desk on the same folder. The test then
 * checks that a desk with its own backup folder refuses to start while the dead desk's reply file
 * remains. It also checks that a desk on the original backup sends CNF or NCN for the pending NSU,
 * depending on the coupon state and on ConfirmarAntesDosComprovantes. Each desk built is wrapped
 * by RegistraGerenciadorTeste and RemoveGerenciadorTeste.
 */
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/tests/ApoioTEF.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A cash desk process takes a card payment to approval and is killed before
// it confirms; a new component settles the backup it left at start.
class RecuperacaoTEF : public ::testing::Test
{
protected:
    // Places the backup folder and the approval marker inside the temporary folder, then runs the
    // child desk; the ASSERT stops the test if the child never reached the approval marker.
    void SetUp() override
    {
        backup = pasta.filePath(QStringLiteral("backup"));
        const QString marcador = pasta.filePath(QStringLiteral("aprovado"));
        // While the killed desk lives with its card pending, another desk on
        // the folder refuses to start.
        const auto outroCaixa = [this] {
            // This runs while the killed desk still holds the folder, so the message captured here
            // comes from the lock; "backup-outro" keeps this desk's backup apart from the child's.
            kv::test::RegistraGerenciadorTeste(pasta.path());
            TRURoTEFD tef;
            kv::test::EcfFalso ecf;
            ecf.Liga(tef);
            kv::test::RelogioFalso relogio;
            relogio.Liga(tef);
            tef.SetPathBackup(pasta.filePath(QStringLiteral("backup-outro")));
            // MensagemDe captures the message raised by Inicializar; the test checks its prefix
            // later.
            recusaEnquantoVivo = kv::test::MensagemDe([&] { tef.Inicializar(gpTefDial); });
            kv::test::RemoveGerenciadorTeste();
        };
        ASSERT_TRUE(kv::test::MataCaixaAposAprovacao(QStringLiteral(KV_CAIXA_FALSO), {pasta.path(), backup, marcador},
                                                     marcador, outroCaixa))
            << "the cash desk did not reach the approval";
    }

    QTemporaryDir pasta;
    QString backup;
    // Text raised by the start attempt made while the child process was alive.
    QString recusaEnquantoVivo;
};

TEST_F(RecuperacaoTEF, TheBackupLeftByAKilledCashDeskIsConfirmedOrUndoneAtStart)
{
    const kv::test::ArquivosTEFTeste troca(pasta.path());
    EXPECT_TRUE(recusaEnquantoVivo.startsWith(
        QStringLiteral("A pasta de troca de arquivos do TEF está em uso por outro caixa:\r\n") +
        QFileInfo(troca.ArqResp).absolutePath() + QStringLiteral("\r\n(estação ")))
        << recusaEnquantoVivo.toStdString();
    // The lock is the dead process's no longer: the cases below start.

    const QStringList deixados = QDir(backup).entryList({QStringLiteral("*.tef")}, QDir::Files);
    // Exactly one .tef backup is expected: the one the killed desk wrote at the start of the
    // transaction.
    ASSERT_EQ(deixados, QStringList{QStringLiteral("RURo_TEFTeste_001.tef")});
    TRURoTEFDRespTXT pendente;
    pendente.LeArquivo(QDir(backup).filePath(deixados.first()));
    // The backup must show an approved transaction whose CNF was never sent; otherwise there would
    // be nothing to settle.
    ASSERT_TRUE(pendente.TransacaoAprovada());
    ASSERT_FALSE(pendente.CNFEnviado());
    const QString nsu = pendente.NSU;

    // Dead, the desk no longer holds the folder, but the card is still its
    // own to settle: another desk refuses to start while the card's reply
    // is there, naming it, and neither sends nor deletes anything.
    {
        kv::test::RegistraGerenciadorTeste(pasta.path());
        TRURoTEFD outro;
        kv::test::EcfFalso ecf;
        ecf.Liga(outro);
        kv::test::GerenteTEFFalso gerente(pasta.path());
        kv::test::RelogioFalso relogio;
        // Each sleep on the desk's clock lets GerenteTEFFalso answer pending requests, so the
        // desk's waits for a response move forward without real time passing.
        relogio.aoDormir = [&gerente] { gerente.Atende(); };
        relogio.Liga(outro);
        outro.SetPathBackup(pasta.filePath(QStringLiteral("backup-outro")));
        const QString recusa = kv::test::MensagemDe([&] { outro.Inicializar(gpTefDial); });
        EXPECT_TRUE(recusa.startsWith(
            QStringLiteral("A pasta de troca de arquivos do TEF guarda uma resposta que não é deste caixa:\r\n") +
            troca.ArqResp + QStringLiteral("\r\nCRT nº ")))
            << recusa.toStdString();
        EXPECT_TRUE(recusa.contains(QStringLiteral("NSU: ") + nsu)) << recusa.toStdString();
        EXPECT_FALSE(outro.Inicializado(gpTefDial));
        // Nothing is sent or shown, and the reply and backup stay in place, so the cases below
        // still find them.
        EXPECT_TRUE(gerente.requisicoes.isEmpty()) << gerente.requisicoes.join(u',').toStdString();
        EXPECT_TRUE(ecf.mensagens.isEmpty()) << ecf.mensagens.join(u'|').toStdString();
        EXPECT_TRUE(QFileInfo::exists(troca.ArqResp));
        EXPECT_EQ(QDir(backup).entryList({QStringLiteral("*.tef")}, QDir::Files), deixados);
        kv::test::RemoveGerenciadorTeste();
    }

    // Cases run one after another on the same crash: each starts from a
    // copy of what the killed process left.
    const QString guardado = pasta.filePath(QStringLiteral("guardado"));
    QDir().mkpath(guardado);
    // The leftover backup and the manager's response are saved, because every case consumes them.
    ASSERT_TRUE(QFile::copy(QDir(backup).filePath(deixados.first()), QDir(guardado).filePath(deixados.first())));
    const kv::test::ArquivosTEFTeste arq(pasta.path());
    // The manager's response file stays until the card is confirmed.
    ASSERT_TRUE(QFileInfo::exists(arq.ArqResp));
    ASSERT_TRUE(QFile::copy(arq.ArqResp, QDir(guardado).filePath(QStringLiteral("resposta"))));

    struct Caso
    {
        const char *nome;
        bool confirmarAntes;
        QChar estado;
        const char *comando;
    };
    // Only a closed coupon ('L') with confirmation before the receipts expects CNF; an open coupon
    // ('V'), or no early confirmation, expects the transaction to be undone with NCN.
    const Caso casos[] = {
        {"coupon closed, confirmed before receipts", true, QLatin1Char('L'), "CNF"},
        {"coupon open", true, QLatin1Char('V'), "NCN"},
        {"no confirmation before receipts", false, QLatin1Char('L'), "NCN"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Restores the saved backup and response, so each case starts from the exact state the
        // crash left.
        QFile::remove(QDir(backup).filePath(deixados.first()));
        ASSERT_TRUE(QFile::copy(QDir(guardado).filePath(deixados.first()), QDir(backup).filePath(deixados.first())));
        QFile::remove(arq.ArqResp);
        ASSERT_TRUE(QFile::copy(QDir(guardado).filePath(QStringLiteral("resposta")), arq.ArqResp));

        kv::test::RegistraGerenciadorTeste(pasta.path());
        auto tef = std::make_unique<TRURoTEFD>();
        kv::test::EcfFalso ecf;
        ecf.Liga(*tef);
        ecf.estado = caso.estado;
        kv::test::GerenteTEFFalso gerente(pasta.path());
        kv::test::RelogioFalso relogio;
        relogio.aoDormir = [&gerente] { gerente.Atende(); };
        relogio.Liga(*tef);
        tef->SetPathBackup(backup);
        tef->ConfirmarAntesDosComprovantes = caso.confirmarAntes;
        tef->Inicializar(gpTefDial);

        // ATV requests are skipped; every other request is cut down to its first and third
        // space-separated fields, the command and the NSU, for example "CNF <nsu>".
        QStringList comandos;
        for (const QString &r : gerente.requisicoes)
            if (!r.startsWith(QStringLiteral("ATV")))
                comandos.append(r.section(u' ', 0, 0) + u' ' + r.section(u' ', 2, 2));
        EXPECT_EQ(comandos, QStringList{QLatin1String(caso.comando) + u' ' + nsu});
        const bool confirmou = QByteArray(caso.comando) == "CNF";
        const QString reimpressao =
            QStringLiteral("opmOK: Transação T.E.F. realizada com sucesso.\r\nPara reimpressão, favor solicitar o "
                           "último cupom.\r\nNSU: %1\r\n\r\nNo caso da Cielo, utilize apenas os 6 últimos dígitos")
                .arg(nsu);
        // Confirming shows the reprint message carrying the NSU; undoing shows the cancellation
        // message exactly once.
        EXPECT_EQ(ecf.mensagens.contains(reimpressao), confirmou);
        EXPECT_EQ(ecf.mensagens.filter(QStringLiteral("Última Transação TEF foi cancelada")).size(),
                  confirmou ? 0 : 1);
        // In every case, both the backup and the manager's response are gone after settling.
        EXPECT_TRUE(QDir(backup).entryList({QStringLiteral("*.tef")}, QDir::Files).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(arq.ArqResp));

        // A second start finds nothing to do.
        gerente.requisicoes.clear();
        ecf.mensagens.clear();
        // Deactivating and starting again on the same object must send only ATV and show no
        // message, because the backup was already cleared.
        tef->Desativar(gpTefDial);
        tef->Inicializar(gpTefDial);
        for (const QString &r : gerente.requisicoes)
            EXPECT_TRUE(r.startsWith(QStringLiteral("ATV"))) << r.toStdString();
        EXPECT_TRUE(ecf.mensagens.isEmpty());

        // The component is destroyed before the manager registration is removed.
        tef.reset();
        kv::test::RemoveGerenciadorTeste();
    }
}

} // namespace
