// The DataRegis driver in the fiscal-printer component against the printer
// played on a pseudo-terminal: activation, two items with the acknowledge
// dialogue, a power loss on the third item, and the open coupon cancelled
// once the printer answers again.
#include "ecf/dataregis/tests/ApoioDataRegisTeste.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

namespace {

using kv::test::blocoDataRegis;
using kv::test::frameDataRegis;

class SimuladorDataRegisTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste impressora;
    std::unique_ptr<TRURoECF> ecf;
    QTemporaryDir pasta;
    int seq = 0;

    void SetUp() override
    {
        ASSERT_TRUE(impressora.Ativo());
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfDataRegis);
        ecf->SetPorta(impressora.Caminho());
        ecf->SetTimeOut(2);
        driver().ReTentar = false;
        driver().Dormir = [](int) {};
        driver().ArqEstadoConfigurado = pasta.filePath(QStringLiteral("estado.ini"));
        dados("PS", kv::test::identidade03());
        status("R", 'L', false);  // the state file's check
        status("R", 'L', false);  // the component's own look at the printer
        try {
            ecf->Ativar();
        } catch (...) {
            ADD_FAILURE() << impressora.Recebido().toHex(' ').constData();
            throw;
        }
    }
    TRURoECFDataRegis &driver() { return static_cast<TRURoECFDataRegis &>(ecf->Driver()); }
    static QByteArray statusBloco(char estado) { return "\x06" + blocoDataRegis(QByteArray(1, estado) + "S N K000"); }
    // A data answer.
    void dados(const QByteArray &cmd, const QByteArray &payload)
    {
        impressora.Responde(frameDataRegis(++seq, cmd), {"\x08\r" + blocoDataRegis(payload, true, cmd.at(0))});
    }
    // The command accepted with ACK CR, its answer asked with "R" two
    // numbers on, and (for a printing command) the end-of-printing "R".
    void status(const QByteArray &cmd, char estado, bool dialogo = true, bool imprime = false)
    {
        if (!dialogo) {
            impressora.Responde(frameDataRegis(++seq, cmd), {statusBloco(estado)});
            return;
        }
        impressora.Responde(frameDataRegis(++seq, cmd), {"\x06\r"});
        seq += 2;
        impressora.Responde(frameDataRegis(seq, "R"), {statusBloco(estado)});
        if (imprime)
            impressora.Responde(frameDataRegis(++seq, "R"), {statusBloco(estado)});
    }
    static QByteArray item(const char *codigo, const char *descricao, int numero, const char *preco)
    {
        return "A" + (QByteArray(codigo) + " " + QByteArray::number(numero).rightJustified(3, '0') + " " + descricao).leftJustified(36, ' ')
               + "01001000" + QByteArray(preco).rightJustified(9, '0') + "0000";
    }
    void vende(const char *codigo, const char *descricao, int preco)
    {
        driver().VendeItem(QString::fromLatin1(codigo), QString::fromLatin1(descricao), QStringLiteral("01"),
                           kv::Decimal(1), kv::Decimal(preco), kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"),
                           QStringLiteral("D"), 0);
    }
};

TEST_F(SimuladorDataRegisTest, PowerLossInTheMiddleOfACouponThenCancelled)
{
    ASSERT_TRUE(ecf->Ativo());
    status(item("000001", "ARROZ", 1, "300"), 'V', true, true);
    dados("PS", kv::test::identidade03());
    vende("000001", "ARROZ", 3);
    status(item("000002", "FEIJAO", 2, "400"), 'V');
    vende("000002", "FEIJAO", 4);
    EXPECT_EQ(impressora.PassosRestantes(), 0);

    impressora.Desliga();
    EXPECT_THROW(vende("000003", "SAL", 2), ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(driver().NumUltimoItem(), 2);
    ++seq;  // the frame the silent printer swallowed

    impressora.Liga();
    status("R", 'V', false);
    dados("C", "S00000000000700");
    status("D00" + QByteArray(18, ' ') + "00000000000700", 'F', true, true);
    status("F", 'L', true, true);
    driver().CancelaCupom(0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
    EXPECT_EQ(driver().NumUltimoItem(), 0);
}

TEST_F(SimuladorDataRegisTest, ACouponCancelledWhileOpenIsNeverTakenAsClosed)
{
    const auto cancela = [&] {
        status(item("000001", "ARROZ", 1, "300"), 'V', true, true);
        dados("PS", kv::test::identidade03());
        vende("000001", "ARROZ", 3);
        // Paid in full and then cancelled, as the printer asks.
        status("R", 'V', false);
        dados("C", "S00000000000300");
        status("D00" + QByteArray(18, ' ') + "00000000000300", 'F', true, true);
        status("F", 'L', true, true);
        driver().CancelaCupom(0);
    };
    const auto le = [&](int coo) {
        status("R", 'L', false);
        dados("d", "01/12/26 10:00 " + QByteArray::number(coo).rightJustified(6, '0'));
    };
    // The protocol keeps no count of cancelled coupons: the printer free at
    // the coupon's number may have closed it or cancelled it.
    const kv::ApuracaoCupom a = kv::test::ApuraCupomCanceladoAberto(*ecf, le, cancela);
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    EXPECT_TRUE(a.erro.contains(QStringLiteral("001001"))) << a.erro.toStdString();
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
