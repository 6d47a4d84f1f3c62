#pragma once
// Fixtures of the Schalter tests: answers built as the printer frames them
// (a body placed by answer position, framed with its closing byte) and a
// driver on the in-memory device with an injected clock.

#include "ecf/schalter/TRURoECFSchalter.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <optional>

namespace kv::test {

// A framed answer of `tamanho` bytes whose byte 3 is the command; `campos`
// puts texts at answer positions (from 1).
inline QByteArray respostaSchalter(unsigned char comando, int tamanho,
                                   std::initializer_list<std::pair<int, QByteArray>> campos = {})
{
    QByteArray corpo(tamanho - 3, ' ');
    corpo[0] = char(comando);
    for (const auto &[posicao, texto] : campos)
        corpo.replace(posicao - 3, texto.size(), texto);
    return TRURoECFSchalter::PreparaComando(QString::fromLatin1(corpo)).toLatin1();
}

// The 8-byte status: parameter byte, state letter and flags.
inline QByteArray statusSchalter(char letra, unsigned char flags = 0, unsigned char parametro = 0)
{
    return respostaSchalter(0xDF, 8, {{4, QByteArray(1, char(parametro))}, {6, QByteArray(1, letra)},
                                      {7, QByteArray(1, char(flags))}});
}

inline QByteArray frameSchalter(const QByteArray &cmd)
{
    return TRURoECFSchalter::PreparaComando(QString::fromLatin1(cmd)).toLatin1();
}

const QByteArray kOkSchalter(1, '\0');

class SchalterFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFSchalter> ecf;
    RelogioTeste relogio;

    void SetUp() override
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, componente.Falso());
        ecf->ReTentar = false;
        ecf->Operador = QStringLiteral("ANA");
        device().Responde(frameSchalter("\xE4  "), {respostaSchalter(0xE4, 53, {{31, "4.00"}, {36, "SC12345678"}})});
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        // The version as a first reading would have cached it.
        ecf->CacheVersao = QStringLiteral("4,00");
        device().Enviado.clear();
    }
    DispositivoFalso &device() { return *componente.Falso(); }
    // A command the printer answers (one byte 00h unless said), followed by
    // the status poll of the end of printing when the command waits.
    void passo(const QByteArray &cmd, const QByteArray &resposta = kOkSchalter, bool imprime = false)
    {
        device().Responde(frameSchalter(cmd), {resposta});
        if (imprime)
            device().Responde(frameSchalter("\xDF  "), {statusSchalter('a')});
    }
    // The frames the driver wrote, from the last mark on.
    QByteArray enviado() const { return componente.Falso()->Enviado; }
};

} // namespace kv::test
