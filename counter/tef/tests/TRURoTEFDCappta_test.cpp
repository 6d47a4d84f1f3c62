// Cappta against stand-ins of its library: the entry points resolved slot by
// slot (a missing one named, the earlier ones kept), a second start doing
// nothing, the release and a new resolution, the refused activation and the
// base's recovery of a backup at start.

#include "counter/tef/TRURoTEFDCappta.h"
#include "counter/tef/tests/ComponenteTEFTeste.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class Cappta : public kv::test::ComponenteTEFTeste
{
protected:
    void SetUp() override
    {
        ComponenteTEFTeste::SetUp();
        cp = tef->TEFCappta();
    }
    QList<bool> carregadas() const
    {
        QList<bool> r;
        for (int i = 0; i < TRURoTEFDCappta::NumRotinas; ++i)
            r.append(cp->RotinaCarregada(i));
        return r;
    }

    TRURoTEFDCappta *cp = nullptr;
    const QString completa = QFileInfo(QStringLiteral(KV_CAPPTA_FALSA)).path();
    const QString incompleta = QFileInfo(QStringLiteral(KV_CAPPTA_INCOMPLETA)).path();
};

TEST_F(Cappta, EntryPointsAreResolvedSlotBySlotAndReleased)
{
    const QList<bool> nenhuma(TRURoTEFDCappta::NumRotinas, false);
    const QList<bool> todas(TRURoTEFDCappta::NumRotinas, true);

    // No folder: the library is not found and the first function is named.
    EXPECT_EQ(kv::test::MensagemDe([&] { cp->Inicializar(); }),
              QStringLiteral("Erro ao carregar a função:AutenticarPdv de: Cappta.Gp.Api.Com.dll"));
    EXPECT_EQ(carregadas(), nenhuma);

    cp->PastaBiblioteca = incompleta;
    EXPECT_EQ(kv::test::MensagemDe([&] { cp->Inicializar(); }),
              QStringLiteral("Erro ao carregar a função:PagamentoDebito de: Cappta.Gp.Api.Com.dll"));
    EXPECT_EQ(carregadas(), (QList<bool>{true, true, true, true, true, true, false, false, false}));
    EXPECT_FALSE(cp->Inicializado());

    cp->DesInicializar();
    EXPECT_EQ(carregadas(), nenhuma);
    cp->PastaBiblioteca = completa;
    cp->Inicializar();
    EXPECT_EQ(carregadas(), todas);
    EXPECT_TRUE(cp->Inicializado());

    // Once initialised, a second start touches nothing, not even a library
    // that is no longer where it was.
    cp->PastaBiblioteca = incompleta;
    EXPECT_EQ(kv::test::MensagemDe([&] { cp->Inicializar(); }), QStringLiteral("(nada)"));
    EXPECT_EQ(carregadas(), todas);

    cp->DesInicializar();
    EXPECT_FALSE(cp->Inicializado());
    EXPECT_EQ(carregadas(), nenhuma);
    cp->PastaBiblioteca = completa;
    cp->Inicializar();
    EXPECT_EQ(carregadas(), todas);
}

TEST_F(Cappta, ActivationIsRefusedAndTheResponseIsThePlainOne)
{
    EXPECT_EQ(kv::test::MensagemDe([&] { cp->AtivarGP(); }),
              QStringLiteral("Cappta não pode ser ativado localmente"));
    EXPECT_EQ(cp->Resp()->TipoGP, gpCappta);
    EXPECT_EQ(dynamic_cast<TRURoTEFDRespTXT *>(cp->Resp()), nullptr);
    EXPECT_TRUE(cp->ArqReq().isEmpty());
    EXPECT_TRUE(cp->GPExeName().isEmpty());
}

// The back-end has no exchange for the commands: a backup found at start
// goes through the base's recovery, whose confirmation stops in the
// exchange's rename error; the user is asked and the backup stays.
TEST_F(Cappta, ABackupFoundAtStartGoesThroughTheBasesRecovery)
{
    QDir().mkpath(tef->PathBackup());
    const QString backup = QDir(tef->PathBackup()).filePath(QStringLiteral("RURo_Cappta_001.tef"));
    TRURoTEFArquivo conteudo;
    conteudo.GravaInformacao(0, 0, QStringLiteral("CRT"));
    conteudo.GravaInformacao(1, 0, QStringLiteral("7"));
    conteudo.GravaInformacao(10, 0, QStringLiteral("REDE"));
    conteudo.GravaInformacao(12, 0, QStringLiteral("123456"));
    conteudo.GravarArquivo(backup);
    ASSERT_EQ(cp->ArquivosBackup(), QStringList{backup});
    ecf.estado = QLatin1Char('L');
    cp->PastaBiblioteca = completa;

    cp->Inicializar();

    bool perguntou = false;
    for (const QString &m : ecf.mensagens)
        perguntou = perguntou || m.startsWith(QStringLiteral("opmYesNo: Erro ao tratar transação TEF pendente:"));
    EXPECT_TRUE(perguntou) << ecf.mensagens.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_TRUE(cp->Inicializado());
}

} // namespace
