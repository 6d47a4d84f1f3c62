#pragma once
// Fixtures of the Sweda tests: frames and answers as the printer sends
// them, the identification exchange of each model, and a driver on the
// in-memory device with an injected clock.

#include "ecf/sweda/TRURoECFSweda.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <utility>

namespace kv::test {

inline QByteArray frameSweda(const QByteArray &cmd)
{
    return "\x1B." + cmd + "}";
}

// A register answer ".+C" + three status characters + the register letter,
// `valor` placed from character `posicao` (from 1) on, zeros before it.
inline QByteArray registroSweda(char registro, int posicao, const QByteArray &valor)
{
    QByteArray r = QByteArray(".+C000") + registro;
    r = r.leftJustified(posicao - 1, '0') + valor;
    return r + '}';
}

// An answer beginning with `inicio`, each text placed at its position
// (from 1), `fundo` in between, ended by "}".
inline QByteArray camposSweda(const QByteArray &inicio, std::initializer_list<std::pair<int, QByteArray>> campos,
                              char fundo = '0')
{
    QByteArray r = inicio;
    for (const auto &[posicao, valor] : campos) {
        if (r.size() < posicao - 1 + valor.size())
            r = r.leftJustified(posicao - 1 + valor.size(), fundo);
        r.replace(posicao - 1, valor.size(), valor);
    }
    return r + '}';
}

// The two answers of the identification: the model letter (register "1",
// character 125) and the version (register "G", characters 28-30).
template <class Alvo>
void identificacaoSweda(Alvo &alvo, char letra, const QByteArray &versao)
{
    alvo.Responde(frameSweda("271"), {registroSweda('1', 125, QByteArray(1, letra))});
    alvo.Responde(frameSweda("27G"), {registroSweda('G', 28, versao)});
}

class SwedaFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFSweda> ecf;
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
    // Activates on a printer of the letter and version given.
    void ativa(char letra = 'C', const QByteArray &versao = "1.2")
    {
        identificacaoSweda(device(), letra, versao);
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        device().Enviado.clear();
    }
    DispositivoFalso &device() { return *componente.Falso(); }
    void passo(const QByteArray &cmd, const QByteArray &resposta) { device().Responde(frameSweda(cmd), {resposta}); }
};

} // namespace kv::test
