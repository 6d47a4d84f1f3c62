#pragma once
// The Epson driver on the in-memory printer, with the clock that moves
// only when the driver waits, its log lines and retry questions caught,
// and the answers of an activation.

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/epson/TRURoECFEpson.h"
#include "ecf/epson/tests/SimuladorEpson.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv::test {

// The message the call raises, or "<nenhum erro>".
inline QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemDeECF(e);
    }
    return QStringLiteral("<nenhum erro>");
}

inline kv::Decimal valorEpson(const char *texto) { return kv::Decimal::fromString(QString::fromLatin1(texto)); }

class EpsonFixture : public ::testing::Test
{
protected:
    void SetUp() override { novo(); }

    // A fresh component, printer and driver (a table of cases calls it
    // again for each case).
    void novo()
    {
        ecf.reset();
        comp = std::make_unique<ComponenteTeste>(false);
        comp->device = std::make_unique<ImpressoraEpson>();
        relogio = RelogioTeste{};
        log.clear();
        perguntas.clear();
        respostaRetentar = false;
        ecf = std::make_unique<TRURoECFEpson>(comp.get());
        comp->driver = ecf.get();
        relogio.liga(*ecf, comp->Falso());
        ecf->OnGravarLog = [this](const QString &linha, bool &tratado) {
            log << linha;
            tratado = true;
        };
        // No dialog in a test: the questions are recorded and answered as
        // the test says (no unless set).
        ecf->OnMsgRetentar = [this](const QString &msg, const QString &situacao, bool &resultado) {
            perguntas << situacao + u'|' + msg;
            resultado = respostaRetentar;
            if (respostaRetentar && --retentarVezes <= 0)
                respostaRetentar = false;
        };
    }

    ImpressoraEpson &imp() { return static_cast<ImpressoraEpson &>(*comp->Falso()); }

    // The answers of a first activation: columns, decimals, cheque unit
    // and the model text.
    void scriptAtivacao(const QByteArray &modelo = "TM-T81 FBII")
    {
        imp().Responde("0905", {"48"});
        imp().Responde("0585", {"3", "2"});
        imp().Responde("090A", {"", "", "", "", "S", "", "", "", "", "", "", "", "", "", "S"});
        imp().Responde("0402", {"EP010000000000012345", "MFD0000001", "", modelo, "", "01.00.01", "", "", "01022026"});
    }

    // Activated, the printer's record emptied.
    void ativa(const QByteArray &modelo = "TM-T81 FBII")
    {
        scriptAtivacao(modelo);
        ecf->Ativar();
        limpa();
    }
    void limpa()
    {
        imp().Comandos.clear();
        imp().Enviado.clear();
        log.clear();
        perguntas.clear();
    }

    std::unique_ptr<ComponenteTeste> comp;
    RelogioTeste relogio;
    std::unique_ptr<TRURoECFEpson> ecf;
    QStringList log;
    QStringList perguntas;
    bool respostaRetentar = false;
    int retentarVezes = 1;
};

} // namespace kv::test
