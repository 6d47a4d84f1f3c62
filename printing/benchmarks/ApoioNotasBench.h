#pragma once
// What the benchmarks of the invoice text layouts share: a print job into
// its text file measured in turns against the same statements run alone on
// a database loaded with the benchmark's rows (company 1, user 9).

#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "core/benchmarks/ApoioBench.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace kv::bench {

struct MedidaImpressao {
    Turnos medianas;  // the statements alone first, the print second
    qint64 bytes = 0; // of the file written
};

inline MedidaImpressao MedeImpressaoContraConsultas(benchmark::State &state, const QString &banco,
                                                    const char *carga, const std::function<void()> &consultas,
                                                    const std::function<void()> &imprime, const QString &arquivo)
{
    BancoBench bb(banco, qEnvironmentVariable("KV_TEMPLATE_DB"));
    TControleTransacao::DefineDatabase(&bb.db);
    CodigoEmpresa = 1;
    CodigoUsuario = 9;
    bb.db.Execute(QString::fromLatin1(carga));
    QTemporaryDir pasta;
    kv::AbreEnderecoHook = [](const QUrl &) {};
    DesktopEm(pasta.path());

    consultas();  // warm both paths once
    imprime();
    MedidaImpressao m;
    m.medianas = medeEmTurnos(state, consultas, imprime);
    m.bytes = QFile(pasta.filePath(arquivo)).size();
    state.counters["ratio"] = m.medianas.primeiro > 0 ? m.medianas.segundo / m.medianas.primeiro : 0;
    kv::AbreEnderecoHook = {};
    TControleTransacao::DefineDatabase(nullptr);
    return m;
}

// "<what>: <ratio> (median ... ms against ... ms, ... bytes)".
inline void RelataImpressao(const char *oQue, const MedidaImpressao &m)
{
    if (m.medianas.primeiro > 0)
        std::printf("%s: %.2f (median %.1f ms against %.1f ms, %lld bytes)\n", oQue,
                    m.medianas.segundo / m.medianas.primeiro, m.medianas.segundo, m.medianas.primeiro,
                    static_cast<long long>(m.bytes));
}

} // namespace kv::bench
