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
#include "ecf/component/SituacaoECF.h"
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

// A coupon whose payment went to the printer and that was never closed
// (the program stopped) is still open the next day: the printer answers it
// as open, so the inquiry cancels it and finds it not issued, and the Z
// counts it cancelled, not sold. Taken for the free printer at its number,
// it was recorded as issued and then cancelled by the Z.
TEST_F(ImpressoraEstacao, ACouponLeftOpenOnAPastDayIsCancelledByTheInquiryNotTakenAsClosed)
{
    QDateTime agora(QDate(2026, 3, 10), QTime(18, 0));
    const auto liga = [&] {
        auto i = std::make_unique<Impressora>();
        kv::DefineModeloEstacao(i->ecf, i->ecfVirtual, kv::TipoECFVirtual, QStringLiteral("ECFVIRTUAL10"));
        i->ecf.SetPorta(QStringLiteral("ECFVIRTUAL10"));
        i->ecf.Agora = [&agora] { return agora; };
        i->ecf.Driver().Agora = i->ecf.Agora;
        i->ecf.Ativar();
        return i;
    };
    auto i = liga();
    kv::CupomEmCurso cupom;
    cupom.antes = kv::LeSituacaoECF(i->ecf);
    i->ecf.AbreCupom();
    cupom.numero = i->ecf.NumCupom();
    i->ecf.VendeItem(QStringLiteral("7"), QStringLiteral("PRODUTO"), QStringLiteral("FF"), kv::Decimal(1),
                     kv::Decimal(20));
    i->ecf.SubtotalizaCupom();
    cupom.pagamento = true;
    i->ecf.EfetuaPagamento(QStringLiteral("01"), kv::Decimal(10));

    // The next morning, the program started again.
    i.reset();
    agora = agora.addDays(1).addSecs(-8 * 3600);
    i = liga();
    EXPECT_EQ(i->ecf.Estado(), estPagamento);
    const kv::ApuracaoCupom a = kv::ApuraCupom(i->ecf, cupom);
    EXPECT_EQ(a.desfecho, kv::DesfechoCupom::NaoEmitido) << a.erro.toStdString();
    EXPECT_EQ(i->ecf.Estado(), estRequerZ);
    EXPECT_EQ(i->ecf.NumCFC().toInt(), 1);

    i->ecf.ReducaoZ();
    QFile sintegra(pasta.filePath(QStringLiteral("ruroecf_ECFVIRTUAL10_sintegra.txt")));
    ASSERT_TRUE(sintegra.open(QIODevice::ReadOnly));
    QStringList a60;
    for (const QString &l : QString::fromUtf8(sintegra.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (l.startsWith(QStringLiteral("60A")))
            a60 << l.mid(31, 4).trimmed() + u'=' + l.mid(35, 12);
    EXPECT_EQ(a60, QStringList{QStringLiteral("CANC=000000002000")});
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
