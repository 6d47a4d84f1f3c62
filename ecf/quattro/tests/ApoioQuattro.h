#pragma once
// Fixtures of the Quattro tests: frames and answers as the printer sends
// them, and a driver on the in-memory device with an injected clock.

#include "ecf/quattro/TRURoECFQuattro.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <optional>

namespace kv::test {

inline QByteArray frameQuattro(const QByteArray &cmd)
{
    return "\x1B." + cmd + "}";
}

class QuattroFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFQuattro> ecf;
    RelogioTeste relogio;
    int avisosPoucoPapel = 0;

    void SetUp() override
    {
        ecf.reset();
        componente.device = std::make_unique<DispositivoFalso>();
        avisosPoucoPapel = 0;
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, componente.Falso());
        ecf->ReTentar = false;
        ecf->OnMsgPoucoPapel = [this](TRURoECFClass *) { ++avisosPoucoPapel; };
    }
    void ativa()
    {
        passo("5604", ".+0401.05}");
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        device().Enviado.clear();
    }
    DispositivoFalso &device() { return *componente.Falso(); }
    void passo(const QByteArray &cmd, const QByteArray &resposta) { device().Responde(frameQuattro(cmd), {resposta}); }
};

} // namespace kv::test
