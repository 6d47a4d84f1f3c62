// The workstation's printer type as the component's model: the makers'
// printers by their index, the software fiscal printer by its serial number
// typed as the port, keeping its memory under that serial from one start of
// the program to the next, and a port that cannot be a serial refused
// before anything changes.

#include "counter/coupon/ECFVirtualEstacao.h"

#include "core/TRegistroWindows.h"
#include "counter/coupon/ArquivoRegistrosECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ImpressoraEstacao : ::testing::Test {
    QTemporaryDir registro, pasta;

    ImpressoraEstacao()
    {
        kv::RegistraDriversECF();
        kv::definirPastaRegistro(registro.path());
        GravaRegistro(QString::fromLatin1(kv::ChavePastaArquivosECF), pasta.path());
    }
    ~ImpressoraEstacao() override { kv::definirPastaRegistro(QString()); }

    // The printer of a workstation set to the type and port, as a screen
    // sets it up, made active.
    struct Impressora {
        TRURoECF ecf;
        TRURoECFVirtual ecfVirtual;  // destroyed before the component
    };
    std::unique_ptr<Impressora> ativa(const QString &porta)
    {
        auto i = std::make_unique<Impressora>();
        kv::DefineModeloEstacao(i->ecf, i->ecfVirtual, kv::TipoECFVirtual, porta);
        i->ecf.SetPorta(porta);
        i->ecf.Ativar();
        return i;
    }
};

TEST_F(ImpressoraEstacao, TheMakersPrintersAreChosenByTheirIndex)
{
    const struct {
        int tipo;
        TRURoECFModelo modelo;
    } casos[] = {{0, ecfDaruma}, {1, ecfBematech}, {5, ecfBematech}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        TRURoECF ecf;
        TRURoECFVirtual ecfVirtual;
        kv::DefineModeloEstacao(ecf, ecfVirtual, c.tipo, QStringLiteral("COM1"));
        EXPECT_EQ(ecf.Modelo(), c.modelo);
        EXPECT_EQ(ecfVirtual.ECF(), nullptr);
    }
}

TEST_F(ImpressoraEstacao, TheSoftwarePrinterIsItsSerialAndKeepsItsMemoryBetweenStarts)
{
    {
        auto i = ativa(QStringLiteral("ECFVIRTUAL01"));
        EXPECT_EQ(i->ecf.Modelo(), ecfECFVirtual);
        EXPECT_EQ(i->ecf.NumSerie(), "ECFVIRTUAL01");
        i->ecf.LeituraX();
        EXPECT_EQ(i->ecf.NumCupom().toInt(), 1);
    }
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("ruroecf_ECFVIRTUAL01.ini"))));

    // The next start reads the same printer: same serial, the counter goes
    // on; another serial is another printer with a memory of its own.
    auto i = ativa(QStringLiteral("ECFVIRTUAL01"));
    EXPECT_EQ(i->ecf.NumSerie(), "ECFVIRTUAL01");
    EXPECT_EQ(i->ecf.NumCupom().toInt(), 1);
    auto outra = ativa(QStringLiteral("ECFVIRTUAL02"));
    EXPECT_EQ(outra->ecf.NumSerie(), "ECFVIRTUAL02");
    EXPECT_EQ(outra->ecf.NumCupom().toInt(), 0);
}

TEST_F(ImpressoraEstacao, APortThatIsNoSerialIsRefusedBeforeAnythingChanges)
{
    const QString mensagem = QStringLiteral("A porta da impressora \"ECF Virtual\" é o seu número de série, como "
                                            "cadastrado em \"Manutenção de Impressoras ECF\": informe-o na Porta "
                                            "(letras e números, até 20).");
    for (const char *porta : {"", "   ", "../ECF01", "ECF VIRTUAL", "COM1;rm", "ECFVIRTUAL0123456789X"}) {
        SCOPED_TRACE(porta);
        TRURoECF ecf;
        TRURoECFVirtual ecfVirtual;
        ecf.SetModelo(ecfDaruma);
        try {
            kv::DefineModeloEstacao(ecf, ecfVirtual, kv::TipoECFVirtual, QString::fromLatin1(porta));
            ADD_FAILURE() << "accepted";
        } catch (const std::exception &e) {
            EXPECT_EQ(MensagemDeECF(e), mensagem);
        }
        EXPECT_EQ(ecf.Modelo(), ecfDaruma);
        EXPECT_EQ(ecfVirtual.ECF(), nullptr);
    }
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
