#pragma once
// The fixture of the provider tests: the component with every back-end
// built, their default files under a temporary TEF base folder, a printer
// behind its events, a clock that moves only when the component sleeps, and
// the stand-in manager answering on a back-end's own files.

#include "counter/tef/PastasTEF.h"
#include "counter/tef/RegistroTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/tests/ApoioTEF.h"
#include "CaminhosTeste.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv::test {

// A card sale as every back-end must charge it: the amount goes to cents
// once, halves to the even cent, and that figure is the request's and the
// coupon's; refused by the printer, the card ends undone and the sale is
// reported as not done.
struct VendaCentavos
{
    const char *valor;    // as the application gives it
    const char *cupom;    // the coupon's payment
    int falhasPagamento;  // payments the printer refuses
    bool pago;
};
inline const VendaCentavos VendasCentavos[] = {
    {"10.005", "10,00", 0, true},
    {"10.015", "10,02", 0, true},
    {"10.00", "10,00", 1, false},
};

inline kv::Decimal ValorDe(const VendaCentavos &v)
{
    return kv::Decimal::fromString(QString::fromLatin1(v.valor));
}

// A printer whose coupon has just the rounded amount left to pay.
inline void PreparaVenda(EcfFalso &ecf, const VendaCentavos &v)
{
    ecf = EcfFalso();
    ecf.subTotal = kv::Decimal::fromString(QString::fromLatin1(v.cupom).replace(u',', u'.'));
    ecf.falhasPagamento = v.falhasPagamento;
}

// One payment of the rounded amount; the coupon cancelled only when the
// printer refused it; nothing left pending or backed up.
inline void ConfereVenda(TRURoTEFD &tef, TRURoTEFDClass *gp, const EcfFalso &ecf, const VendaCentavos &v)
{
    EXPECT_EQ(ecf.chamadas.filter(QStringLiteral("pagamento")),
              QStringList{QStringLiteral("pagamento 01 ") + QLatin1String(v.cupom)});
    // The very amount, not one the printer's record would round the same.
    EXPECT_EQ(ecf.valoresPagos,
              QStringList{kv::Decimal::fromString(QString::fromLatin1(v.cupom).replace(u',', u'.')).toString()});
    EXPECT_EQ(ecf.chamadas.contains(QStringLiteral("opeCancelaCupom")), !v.pago);
    EXPECT_EQ(tef.RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(gp->ArquivosBackup().isEmpty());
}

class ComponenteTEFTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        kv::DefinePastaBaseTEF(pasta.filePath(QStringLiteral("base")));
        kv::RegistraGerenciadoresTEF();
        tef = novo();
    }
    void TearDown() override
    {
        tef.reset();
        RemoveGerenciadoresTEF();
        kv::DefinePastaBaseTEF(QString());
    }
    // A new component (the printer's state starts again).
    std::unique_ptr<TRURoTEFD> novo()
    {
        auto t = std::make_unique<TRURoTEFD>();
        ecf = EcfFalso();
        ecf.Liga(*t);
        relogio.Liga(*t);
        t->SetPathBackup(pasta.filePath(QStringLiteral("backup")));
        return t;
    }
    QString base(const QString &relativo) const { return pasta.filePath(QStringLiteral("base/") + relativo); }
    // The stand-in manager on the back-end's own four files, answering on
    // every pause of the component.
    GerenteTEFFalso &gerenteDe(TRURoTEFDClass *gp)
    {
        gerente = std::make_unique<GerenteTEFFalso>(
            ArquivosTEFTeste(gp->ArqReq(), gp->ArqTemp(), gp->ArqSTS(), gp->ArqResp()));
        relogio.aoDormir = [this] { gerente->Atende(); };
        return *gerente;
    }

    // A second desk on the same TEF base folder, with its own printer and
    // clock (no manager answers it).
    struct OutroCaixa
    {
        std::unique_ptr<TRURoTEFD> tef = std::make_unique<TRURoTEFD>();
        EcfFalso ecf;
        RelogioFalso relogio;
    };
    std::unique_ptr<OutroCaixa> outroCaixa()
    {
        auto o = std::make_unique<OutroCaixa>();
        o->ecf.Liga(*o->tef);
        o->relogio.Liga(*o->tef);
        o->tef->SetPathBackup(pasta.filePath(QStringLiteral("backup-outro")));
        // A wait of the second desk would never end: it is interrupted.
        o->tef->OnAguardaResp = [](const QString &, int, bool &interromper) { interromper = true; };
        return o;
    }
    // While this desk's card of back-end `tipo` waits for its confirmation
    // (`venda` leaves it so, `confirma` confirms it with the coupon), a
    // second desk on the folder is refused, naming it, before it writes
    // anything, with the folder's lock file left in place or taken away;
    // once the card is confirmed the second desk starts. `registros` gives
    // what the manager took.
    void ConfereSegundoCaixaAteAConfirmacao(TRURoTEFDTipo tipo, const std::function<void()> &venda,
                                            const std::function<void()> &confirma,
                                            const std::function<QStringList()> &registros,
                                            const std::function<void(TRURoTEFDClass &)> &preparaOutro = {})
    {
        TRURoTEFDClass *gp = tef->Gerenciador(tipo);
        const QString emUso =
            QStringLiteral("A pasta de troca de arquivos do TEF está em uso por outro caixa:\r\n") + gp->PastaTroca();
        ASSERT_FALSE(gp->PastaTroca().isEmpty());
        for (const bool removida : {false, true}) {
            SCOPED_TRACE(removida ? "lock file taken away" : "lock file in place");
            ecf = EcfFalso();  // a new coupon
            venda();
            const QStringList antes = registros();
            if (removida)
                ASSERT_TRUE(QFile::remove(kv::TravaPastaTEF::ArquivoDaPasta(gp->PastaTroca())));
            const std::unique_ptr<OutroCaixa> outro = outroCaixa();
            TRURoTEFDClass *gpOutro = outro->tef->Gerenciador(tipo);
            if (preparaOutro)
                preparaOutro(*gpOutro);
            EXPECT_TRUE(MensagemDe([&] { outro->tef->Inicializar(tipo); }).startsWith(emUso));
            EXPECT_FALSE(outro->tef->Inicializado(tipo));
            const QString venda2 = MensagemDe([&] { gpOutro->CRT(kv::Decimal(5), QStringLiteral("01")); });
            EXPECT_TRUE(venda2.startsWith(emUso)) << venda2.toStdString();
            EXPECT_FALSE(QFileInfo::exists(gpOutro->ArqReq()));
            EXPECT_FALSE(QFileInfo::exists(gpOutro->ArqTemp()));
            EXPECT_EQ(registros(), antes);
            EXPECT_TRUE(outro->ecf.chamadas.filter(QStringLiteral("pagamento")).isEmpty());

            confirma();
            EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
            EXPECT_EQ(MensagemDe([&] { outro->tef->Inicializar(tipo); }), QStringLiteral("(nada)"));
            EXPECT_TRUE(outro->tef->Inicializado(tipo));
        }
    }

    // Runs the cash desk that is killed after an approval, with its TEF
    // base, backup folder and marker and then `modo`, and keeps a copy of
    // the one backup it left: false when it did not get that far.
    bool vendaDeCaixaMorto(TRURoTEFDClass *gp, const QStringList &modo)
    {
        const QString marcador = pasta.filePath(QStringLiteral("aprovado"));
        if (!MataCaixaAposAprovacao(QStringLiteral(KV_CAIXA_FALSO),
                                    QStringList{pasta.filePath(QStringLiteral("base")),
                                                pasta.filePath(QStringLiteral("backup")), marcador} +
                                        modo,
                                    marcador))
            return false;
        const QStringList deixados = gp->ArquivosBackup();
        if (deixados.size() != 1)
            return false;
        m_deixado = deixados.first();
        return QFile::copy(m_deixado, pasta.filePath(QStringLiteral("guardado.tef")));
    }
    // Puts the backup the killed cash desk left back as it was.
    bool devolveBackup()
    {
        QFile::remove(m_deixado);
        return QFile::copy(pasta.filePath(QStringLiteral("guardado.tef")), m_deixado);
    }

    QTemporaryDir pasta;
    std::unique_ptr<TRURoTEFD> tef;
    EcfFalso ecf;
    RelogioFalso relogio;
    std::unique_ptr<GerenteTEFFalso> gerente;

private:
    QString m_deixado;
};

} // namespace kv::test
