/*
 * Each test gets a fresh driver wired to a test component whose device is the scripted printer.
 * The driver's information folder is a temporary directory, and there is no pause after commands.
 * A test scripts answers on imp() before calling the driver, then reads back the commands and log
 * lines it recorded. limpa clears those records so that only later traffic counts. novo can run
 * again in the middle of a test to stand for a restart, while the temporary folder and any file
 * written there stay.
 */
#pragma once
// The EscECF driver on the in-memory printer, with the clock that moves
// only when the driver waits, its log lines caught, no retry question
// answered yes, and the answers of an activation.

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/escecf/TRURoECFEscECF.h"
#include "ecf/escecf/tests/SimuladorEscECF.h"
#include "ecf/tests/ApoioECF.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv::test {

// Gives the ECF message of any std::exception thrown by f, or a marker text when nothing was
// thrown, so that an equality check fails with readable text. Exceptions not derived from
// std::exception pass through.
inline QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemDeECF(e);
    }
    return QStringLiteral("<nenhum erro>");
}

inline kv::Decimal valorEsc(const char *texto) { return kv::Decimal::fromString(QString::fromLatin1(texto)); }

class EscECFFixture : public ::testing::Test
{
protected:
    void SetUp() override { novo(); }

    void novo()
    {
        // The driver is released before the component is replaced, so that a driver built on
        // comp.get() is never left holding the old component.
        ecf.reset();
        comp = std::make_unique<ComponenteTeste>(false);
        comp->device = std::make_unique<ImpressoraEscECF>();
        comp->device->TimeOut = 3;
        relogio = RelogioTeste{};
        log.clear();
        ecf = std::make_unique<TRURoECFEscECF>(comp.get());
        comp->driver = ecf.get();
        ecf->PastaInformacoes = pasta.path();
        ecf->IntervaloAposComando = 0;
        relogio.liga(*ecf, comp->Falso());
        ecf->OnGravarLog = [this](const QString &linha, bool &tratado) {
            log << linha;
            tratado = true;
        };
        ecf->OnMsgRetentar = [](const QString &, const QString &, bool &resultado) { resultado = false; };
    }

    // The cast holds because novo always installs an ImpressoraEscECF as the device.
    ImpressoraEscECF &imp() { return static_cast<ImpressoraEscECF &>(*comp->Falso()); }

    // The identification of "15|0" (maker, model, printer number 1,
    // decimals) and the gross sales.
    void scriptAtivacao(const QString &fabricante = QStringLiteral("BEMATECH"), const QString &decPreco = "2",
                        const QString &versao = QStringLiteral("01.00.01"))
    {
        // Responde answers once, so each new Ativar needs this script again; the gross sales go
        // through Sempre and answer every read.
        imp().Responde(QStringLiteral("26:15|0"), {fabricante, QStringLiteral("MP-4000 TH FI"), "", "", "1", "", "",
                                                   "", "", "", "", decPreco, "3", versao});
        imp().Sempre(QStringLiteral("26:4|2"), {"4", "100000"});
    }

    void ativa(const QString &fabricante = QStringLiteral("BEMATECH"), const QString &decPreco = "2")
    {
        scriptAtivacao(fabricante, decPreco);
        ecf->Ativar();
        // Clears the activation traffic, so that the checks after ativa see only the test's own
        // commands and log lines.
        limpa();
    }
    void limpa()
    {
        imp().Comandos.clear();
        imp().Quadros.clear();
        imp().Sequencias.clear();
        imp().Enviado.clear();
        imp().Syns = 0;
        imp().Enqs = 0;
        log.clear();
    }
    // The log lines that contain the text.
    int linhasLog(const QString &texto) const
    {
        // Counts matching lines, not occurrences: a line with the text twice adds 1.
        int n = 0;
        for (const QString &l : log)
            n += l.contains(texto) ? 1 : 0;
        return n;
    }

    QTemporaryDir pasta;
    std::unique_ptr<ComponenteTeste> comp;
    RelogioTeste relogio;
    std::unique_ptr<TRURoECFEscECF> ecf;
    QStringList log;
};

} // namespace kv::test
