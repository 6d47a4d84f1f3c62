// The SwedaSTX information registers against a scripted printer: what is
// asked once and taken from the cache, what is always asked, the state
// letters, and the tables built from the registers.

#include "ecf/swedastx/TRURoECFSwedaSTX.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <optional>

namespace kv::test {
namespace {

QByteArray comSoma(QByteArray b)
{
    quint8 soma = 0;
    for (char c : b)
        soma += quint8(c);
    return b + char(soma);
}

class RegistrosSTXFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFSwedaSTX> ecf;
    RelogioTeste relogio;
    quint8 seq = 42;

    void SetUp() override
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, componente.Falso());
        ecf->ReTentar = false;
        ecf->Ativar();
    }
    DispositivoFalso &device() { return *componente.Falso(); }
    // The next command sent is `cmd`; the printer answers a "+" block of the
    // task with `dados` after its four-digit code.
    void responde(const QByteArray &cmd, const QByteArray &dados, const QByteArray &tarefa = "34")
    {
        seq = seq == 254 ? 43 : seq + 1;
        const QByteArray s(1, char(seq));
        device().Responde(comSoma("\x02" + s + cmd + "\x03"),
                          {"\x06", comSoma("\x02" + s + tarefa + "+0000" + dados + "\x03")});
    }
    // The status answer: the two state letters, then the flag characters
    // (the 12th and 13th of the block).
    static QByteArray st(const char *letras, char f13 = 0, char f12 = 0)
    {
        QByteArray r(letras);
        r += f12;
        r += f13;
        r += QByteArray(3, '\0');
        return r;
    }
    int pedidos(const QByteArray &cmd) const
    {
        return int(componente.Falso()->Enviado.count(cmd + "\x03"));
    }
};

TEST_F(RegistrosSTXFixture, RegistersComeOnceFromTheCacheUntilAnotherCommand)
{
    //           CRO  CRZ  GNF   GRG   CCF   CFD   COO
    const QByteArray a4 = "0001001200000300000400000500000600123499";
    responde("34|A4", a4);
    EXPECT_EQ(ecf->NumCupom(), "001234");
    EXPECT_EQ(ecf->NumCCF(), "000005");
    EXPECT_EQ(ecf->NumReducoesZRestantes(), "3681");
    EXPECT_EQ(pedidos("34|A4"), 1);

    // An information request keeps the cache; any other command empties it.
    responde("34|L2", "0007");
    EXPECT_EQ(ecf->NumUltimoItem(), 7);
    EXPECT_EQ(ecf->NumCRZ(), "0012");
    EXPECT_EQ(pedidos("34|A4"), 1);
    responde("15", "", "15");
    ecf->EnviaComando(QStringLiteral("15"));
    responde("34|A4", "0001");
    EXPECT_EQ(ecf->NumCRZ(), "");
    EXPECT_EQ(ecf->NumReducoesZRestantes(), "3693");
    EXPECT_EQ(pedidos("34|A4"), 2);

    // The clock is asked every time, and so is the state.
    responde("34|I8", "14/03/2026 09:08:07V");
    responde("34|I8", "14/03/2026 09:08:09 ");
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 3, 14), QTime(9, 8, 7)));
    EXPECT_FALSE(ecf->HorarioVerao());
    EXPECT_EQ(pedidos("34|I8"), 2);
    responde("34", st("AA"));
    responde("34", st("AA"));
    ecf->RetornaInfoECF(QString());
    EXPECT_EQ(ecf->Estado(), estLivre);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_FALSE(ecf->Cache.Contem(QStringLiteral("I8")));
}

TEST_F(RegistrosSTXFixture, StateFromTheTwoLettersAndTheFlags)
{
    const struct {
        QByteArray dados;
        TRURoECFEstado estado;
    } casos[] = {
        {st("AA"), estLivre},
        {st("AC", 0x20), estPagamento},
        {st("AC", 0x10), estVenda},
        {st("AC"), estDesconhecido},
        {st("AD"), estNaoFiscal},
        {st("AG"), estRelatorio},
        {st("AZ"), estDesconhecido},
        {st("BX"), estBloqueada},
        {st("CA"), estRequerZ},
        {"CA", estDesconhecido},  // too short
    };
    for (const auto &c : casos) {
        responde("34", c.dados);
        EXPECT_EQ(ecf->Estado(), c.estado) << c.dados.toHex().toStdString();
    }
    responde("34", st("AA", 0, 0x04));
    EXPECT_TRUE(ecf->GavetaAberta());
    ecf->Desativar();
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
}

TEST_F(RegistrosSTXFixture, DatesThatDoNotConvertRaise)
{
    responde("34|A2", "01/02/2026 10:11:12  03/02/2026");
    EXPECT_EQ(ecf->DataHoraUltimaReducaoZ(), QDateTime(QDate(2026, 2, 1), QTime(10, 11, 12)));
    EXPECT_EQ(ecf->DataMovimento(), QDateTime(QDate(2026, 2, 3), QTime(0, 0)));
    responde("34|I8", "xx/03/2026 09:08:07");
    EXPECT_THROW(ecf->DataHora(), kv::EConvertError);
    responde("34|I8", "31/02/2026 09:08:07");
    EXPECT_THROW(ecf->DataHora(), kv::EConvertError);
}

TEST_F(RegistrosSTXFixture, TablesFromTheirRegisters)
{
    responde("34|D4", QByteArray("180012000700\0", 13));
    responde("34|E4", "0500");
    ecf->CarregaAliquotas();
    ASSERT_EQ(ecf->GetAliquotas()->Count(), 4);
    const TRURoECFAliquota *s01 = ecf->GetAliquotas()->Objects(3);
    EXPECT_EQ(s01->Indice, "S01");
    EXPECT_EQ(s01->Sequencia, 4);
    EXPECT_EQ(s01->Aliquota, kv::Decimal(5));
    EXPECT_EQ(ecf->GetAliquotas()->Objects(1)->Indice, "T02");
    EXPECT_EQ(ecf->GetAliquotas()->Objects(1)->Aliquota, kv::Decimal(12));
    responde("34|E2", "0000000000500");
    responde("34|D2", "000000000100000000000020000000000000300");
    ecf->LerTotaisAliquota();
    EXPECT_EQ(ecf->GetAliquotas()->Objects(0)->Total, kv::Decimal(10));
    EXPECT_EQ(ecf->GetAliquotas()->Objects(3)->Total, kv::Decimal(5));

    // A partial second slot is ignored.
    responde("34|B4", QByteArray("Dinheiro").leftJustified(21, ' ') + QByteArray("Cartao").leftJustified(20, ' '));
    responde("34|B2", "2");
    ecf->CarregaFormasPagamento();
    ASSERT_EQ(ecf->GetFormasPagamento()->Count(), 1);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(0)->Indice, "01");
    EXPECT_TRUE(ecf->GetFormasPagamento()->Objects(0)->PermiteVinculado);

    responde("32|T18,00", "", "32");
    ecf->ProgramaAliquota(kv::Decimal(18), u'T', QString());
    responde("32|S05,00", "", "32");
    ecf->ProgramaAliquota(kv::Decimal(5), u'S', QString());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

} // namespace
} // namespace kv::test
