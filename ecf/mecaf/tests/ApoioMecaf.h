#pragma once
// Fixtures of the Mecaf tests: frames and answers as the printer sends them
// and a driver on the in-memory device with an injected clock.

#include "ecf/mecaf/TRURoECFMecaf.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <optional>

namespace kv::test {

inline QByteArray frameMecaf(const QByteArray &cmd)
{
    return "\x02\x1B$" + cmd + "\x03";
}

// An answer: its sign, four characters the driver ignores, the two-digit
// code, then the data from character 8 on.
inline QByteArray respostaMecaf(char sinal, const QByteArray &codigo = "00", const QByteArray &dados = QByteArray())
{
    return QByteArray("\x02") + sinal + "0000" + codigo + dados + "\x03";
}

// A register answer: its value from character 6 on.
inline QByteArray registroMecaf(const QByteArray &valor)
{
    return QByteArray("\x02") + "+0000" + valor + "\x03";
}

// The status answer with the bytes A, S, B and C.
inline QByteArray statusMecaf(int a, int s = 0, int b = 0, int c = 0)
{
    const auto h = [](int v) { return QByteArray::number(v, 16).rightJustified(2, '0').toUpper(); };
    return registroMecaf(h(a) + "00" + h(s) + h(b) + h(c));
}

const QByteArray kOkMecaf = respostaMecaf('+');

class MecafFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFMecaf> ecf;
    RelogioTeste relogio;
    int avisosPoucoPapel = 0;

    void SetUp() override
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, componente.Falso());
        ecf->ReTentar = false;
        ecf->OnMsgPoucoPapel = [this](TRURoECFClass *) { ++avisosPoucoPapel; };
        passo("34M47", registroMecaf("01.100 "));
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        device().Enviado.clear();
    }
    DispositivoFalso &device() { return *componente.Falso(); }
    void passo(const QByteArray &cmd, const QByteArray &resposta = kOkMecaf)
    {
        device().Responde(frameMecaf(cmd), {resposta});
    }
    QByteArray enviado() const { return componente.Falso()->Enviado; }
};

} // namespace kv::test
