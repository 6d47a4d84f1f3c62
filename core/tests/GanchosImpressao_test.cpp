// The printing routines called from below the printing subsystem: unset,
// each says it is not available; set, each hands its caller's arguments on.
#include "core/GanchosBoletosPedido.h"
#include "core/GanchosImpressao.h"

#include "core/SaidaImpressao.h"
#include "platform/db/Exceptions.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

// The destructor sets every hook back to null, so a hook set by one test never reaches the next
// and the routines report they are unavailable again.
class GanchosImpressaoTest : public ::testing::Test
{
protected:
    ~GanchosImpressaoTest() override
    {
        kv::ExecutaRelatorioJasperHook = nullptr;
        kv::ExecutaRaveHook = nullptr;
        kv::EscolheTipoImpressoraHook = nullptr;
        kv::ImprimeNotaFiscalHook = nullptr;
        kv::ImprimeRascunhoHook = nullptr;
        kv::ImprimeDuplicatasMarcadasHook = nullptr;
        kv::ImprimeNotasPromissoriasMarcadasHook = nullptr;
        kv::ImprimeNotaFiscalBalcaoHook = nullptr;
        kv::ImprimeBoletosCarregamentoHook = nullptr;
        kv::ImprimeBoletosPedidoHook = nullptr;
    }

    // The output goes to a file. The hooks read its name through NomeArquivo, which appears in the
    // expected strings.
    kv::SaidaImpressao saida{kv::DestinoArquivo, QStringLiteral("/tmp/Duplicata.txt")};
    // The hook compares it with dados, so the expected 1 shows the same pointer arrived.
    TDataSet *dados = reinterpret_cast<TDataSet *>(0x1234);  // only passed on, never used

    // Each routine called as its callers do.
    std::vector<std::pair<QString, std::function<void()>>> chamadas()
    {
        // The ten calls are listed in the order the expected recebido list follows; changing the
        // order here means changing that list too.
        return {
            {"ExecutaRelatorioJasper", [] { ExecutaRelatorioJasper("th_carta_correcao_nfcce", " P_EMP=1", "VIS", "N"); }},
            {"ExecutaRave", [] { ExecutaRave("RelPro.RAV", {"Total"}, {"15"}); }},
            {"EscolheTipoImpressora", [] { EscolheTipoImpressora(); }},
            {"ImprimeNotaFiscal",
             [] {
                 ImprimeNotaFiscal("1", "nfparcod = 5", "", "nfnum = 10", "nfserie = '1'", QChar(69), "LPT1", "", "", "",
                                   true, false);
             }},
            {"ImprimeRascunho", [] { ImprimeRascunho("select 1", "<Arquivo>", false, true, false); }},
            {"ImprimeDuplicatasMarcadas", [this] { ImprimeDuplicatasMarcadas(saida, "LPT1", dados, "chk", 2); }},
            {"ImprimeNotasPromissoriasMarcadas",
             [this] { ImprimeNotasPromissoriasMarcadas(saida, "LPT1", dados, "chk", 0); }},
            {"ImprimeNotaFiscalBalcao",
             [] { ImprimeNotaFiscalBalcao("nfnum = 10 and nfserie = '1' and nfparcod = 5 and nfempparcod = 1", "1"); }},
            {"ImprimeBoletosCarregamento", [] { ImprimeBoletosCarregamento(0, "", false); }},
            {"ImprimeBoletosPedido", [] { ImprimeBoletosPedido(700, "", false); }},
        };
    }
};


// With no hook set, each call must throw Exception. A call that returns instead is recorded as a
// failure under its name.
TEST_F(GanchosImpressaoTest, UnsetRoutinesSayTheyAreNotAvailable)
{
    for (const auto &[rotina, chama] : chamadas()) {
        try {
            chama();
            ADD_FAILURE() << rotina.toStdString() << " não reclamou";
        } catch (const Exception &e) {
            // The message is built from the name in chamadas, so each listed name must match the
            // name the routine reports.
            EXPECT_EQ(e.Message(), "A rotina \"" + rotina + "\" não está disponível nesta versão do Kelvora.");
        }
    }
}

// Each hook joins its arguments with |, so the expected strings show which argument reached which
// position.
TEST_F(GanchosImpressaoTest, SetRoutinesReceiveWhatTheCallerPassed)
{
    QStringList recebido;
    auto junta = [](const QStringList &l) { return l.join(u'|'); };
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &fl) {
        recebido << junta({r, p, f, fl});
    };
    kv::ExecutaRaveHook = [&](const QString &a, const QStringList &n, const QStringList &v, const kv::ConexoesRave &) {
        recebido << junta({a, n.join(','), v.join(',')});
    };
    kv::EscolheTipoImpressoraHook = [&] {
        recebido << "tipo";
        return QStringLiteral("MATRICIAL");
    };
    kv::ImprimeNotaFiscalHook = [&](const QString &e, const QString &c1, const QString &c2, const QString &c3,
                                    const QString &c4, QChar nat, const QString &imp, const QString &mot,
                                    const QString &filtro, const QString &sta, bool f1, bool f2) {
        // The bools pass through QString::number, so true and false appear as 1 and 0.
        recebido << junta({e, c1, c2, c3, c4, nat, imp, mot, filtro, sta, QString::number(f1), QString::number(f2)});
    };
    kv::ImprimeRascunhoHook = [&](const QString &sql, const QString &imp, bool a, bool b, bool c) {
        recebido << junta({sql, imp, QString::number(a), QString::number(b), QString::number(c)});
    };
    kv::ImprimeDuplicatasMarcadasHook = [&](kv::SaidaImpressao &s, const QString &imp, TDataSet *d,
                                            const QString &col, int tipo) {
        recebido << junta({s.NomeArquivo(), imp, QString::number(d == dados), col, QString::number(tipo)});
    };
    // The promissory note routine reuses the duplicates hook, so the two entries differ only in
    // the last number, 2 and 0.
    kv::ImprimeNotasPromissoriasMarcadasHook = kv::ImprimeDuplicatasMarcadasHook;
    kv::ImprimeNotaFiscalBalcaoHook = [&](const QString &filtro, const QString &empresa) {
        recebido << junta({filtro, empresa});
    };
    kv::ImprimeBoletosCarregamentoHook = [&](int carregamento, const QString &porta, bool pergunta) {
        recebido << junta({QString::number(carregamento), porta, QString::number(pergunta)});
    };
    kv::ImprimeBoletosPedidoHook = [&](int pedido, const QString &porta, bool pergunta) {
        recebido << junta({"pedido", QString::number(pedido), porta, QString::number(pergunta)});
    };

    for (const auto &[rotina, chama] : chamadas())
        chama();
    // The extra call checks that the hook's return value reaches the caller. It also adds the
    // second "tipo" at the end of recebido.
    EXPECT_EQ(EscolheTipoImpressora(), "MATRICIAL");
    // Empty string arguments show as nothing between bars. For example, "0||0" is carregamento 0,
    // an empty port and false.
    EXPECT_EQ(recebido, (QStringList{"th_carta_correcao_nfcce| P_EMP=1|VIS|N", "RelPro.RAV|Total|15", "tipo",
                                     "1|nfparcod = 5||nfnum = 10|nfserie = '1'|E|LPT1||||1|0",
                                     "select 1|<Arquivo>|0|1|0", "/tmp/Duplicata.txt|LPT1|1|chk|2",
                                     "/tmp/Duplicata.txt|LPT1|1|chk|0",
                                     "nfnum = 10 and nfserie = '1' and nfparcod = 5 and nfempparcod = 1|1", "0||0",
                                     "pedido|700||0", "tipo"}));
}
