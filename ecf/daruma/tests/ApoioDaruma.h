#pragma once
// Fixtures of the Daruma tests: frames and answers as the three printer
// families send them, and a driver on the in-memory device, activated as a
// classic FS-345, an FS-2000 or a detail-memory FS-600, with an injected
// clock.

#include "ecf/daruma/TRURoECFDaruma.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <optional>

namespace kv::test {

enum class FamiliaDaruma { Classica, FS2000, MFD };

// Bytes from a literal that may hold NULs.
template <size_t N>
QByteArray bytes(const char (&s)[N])
{
    return QByteArray(s, int(N - 1));
}

// A classic or FS-2000 frame: the command and CR.
inline QByteArray frameEsc(const QByteArray &cmd) { return cmd + '\r'; }

// A detail-memory frame: the command, its XOR check byte and, after FS
// commands, a 0x00 behind a check byte of ESC, FS or GS.
inline QByteArray frameFs(const QByteArray &cmd)
{
    char bcc = 0;
    for (char ch : cmd)
        bcc = char(bcc ^ ch);
    QByteArray f = cmd + bcc;
    if (cmd.startsWith('\x1C') && (bcc == '\x1B' || bcc == '\x1C' || bcc == '\x1D'))
        f += '\0';
    return f;
}

// A detail-memory answer: error, extended error, warning, then the data.
inline QByteArray respostaMFD(const QByteArray &erro = "00", const QByteArray &estendido = "000",
                              const QByteArray &aviso = "00", const QByteArray &dados = QByteArray())
{
    return ":" + erro + estendido + aviso + dados + "\r";
}

// An information register's answer.
inline QByteArray registroDaruma(int n, const QByteArray &valor)
{
    return QByteArray(":\xC8") + QByteArray::number(n).rightJustified(3, '0') + valor + "\r";
}

inline QByteArray comandoRegistro(int n)
{
    return frameFs(QByteArray("\x1CR\xC8") + QByteArray::number(n).rightJustified(3, '0'));
}

// A status answer from its hexadecimal digits (position 2 on).
inline QByteArray statusDaruma(const QByteArray &digitos) { return ":" + digitos + "\r"; }

const QByteArray kOkDaruma = ":00000000\r";

class DarumaFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFDaruma> ecf;
    RelogioTeste relogio;
    int avisosPoucoPapel = 0;

    void SetUp() override
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, componente.Falso());
        ecf->ReTentar = false;
        ecf->OnMsgPoucoPapel = [this](TRURoECFClass *) { ++avisosPoucoPapel; };
    }
    DispositivoFalso &device() { return *componente.Falso(); }
    QByteArray enviado() const { return componente.Falso()->Enviado; }

    void passoEsc(const QByteArray &cmd, const QByteArray &resposta = kOkDaruma)
    {
        device().Responde(frameEsc(cmd), {resposta});
    }
    void passoFs(const QByteArray &cmd, const QByteArray &resposta = respostaMFD())
    {
        device().Responde(frameFs(cmd), {resposta});
    }
    void registro(int n, const QByteArray &valor) { device().Responde(comandoRegistro(n), {registroDaruma(n, valor)}); }
    // The status poll after a printing command: printing finished.
    void impressaoTerminada(FamiliaDaruma familia)
    {
        switch (familia) {
        case FamiliaDaruma::Classica: passoEsc("\x1D\xFF", statusDaruma("00000400000")); break;
        case FamiliaDaruma::FS2000: passoEsc("\x1D\x05", statusDaruma("00021")); break;
        case FamiliaDaruma::MFD: device().Responde(frameFs("\x1D\x06"), {statusDaruma("0000000")}); break;
        }
    }

    // Activation: the state reading, the model probe and, on the detail-memory
    // printers, the registers of the version and decimals and GS BS.
    void ativa(FamiliaDaruma familia, const QByteArray &modelo = "010053")
    {
        scriptAtivacao(familia, modelo);
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        ASSERT_EQ(device().PassosRestantes(), 0);
        device().Enviado.clear();
    }
    void scriptAtivacao(FamiliaDaruma familia, const QByteArray &modelo = "010053")
    {
        passoEsc("\x1B\xEF", ":\x1B\xEF" "0001" "9" "000123" "\r");
        passoEsc("\x1D\xFF", statusDaruma("00000400000"));
        if (familia == FamiliaDaruma::MFD) {
            device().Responde(comandoRegistro(82), {registroDaruma(82, modelo)});
            registro(83, "010500");
            registro(139, "32");
            passoEsc("\x1D\x08", kOkDaruma);
        } else {
            device().Responde(comandoRegistro(82), {":E16\r"});
            passoEsc("\x1B\xC3", familia == FamiliaDaruma::Classica ? ":10043\r" : ":10004\r");
        }
    }
};

} // namespace kv::test
