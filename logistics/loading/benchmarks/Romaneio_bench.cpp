// The delivery list of 20 loadings of 50 invoices next to that of one
// loading of 10 invoices, each invoice with three instalments: read and
// drawn as the print does. The figure is the time per invoice of the large
// list over that of the small one: the work per invoice should not grow
// with the list (goal: under 2).
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "logistics/loading/RomaneioEntrega.h"
#include "logistics/loading/tests/DadosCarregamento.h"

#include "core/FiltroValores.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/report/CanvasRave.h"
#include "platform/ui/ModalScript.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Seconds per invoice of the list of `carregamentos` loadings of `notas`
// invoices each.
double Mede(int carregamentos, int notas)
{
    kv::test::TestDatabase tdb;
    kv::test::CriaBaseCarregamento(tdb);
    tdb.exec(QStringLiteral(
                 "insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BO');"
                 "insert into car (carcod, carempparcod, carsta) select c, 1, 'FT' from generate_series(1, %1) c;"
                 "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) select c, 1, 'FT', now() "
                 "from generate_series(1, %1) c;"
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfpvcarcod, "
                 "nfmotcod, nfrcaparcod) select n, 1, 100 + n % 3, n, '1', 'FT', 5, 1 + (n - 1) / %2, 30, 60 "
                 "from generate_series(1, %1 * %2) n;"
                 "insert into cpr (cprcod, cprempparcod, cprparcod, cprdocnum, cprdocserie) select n, 1, 100 + n % 3, "
                 "n, '1' from generate_series(1, %1 * %2) n;"
                 "insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod) "
                 "select n, 1, p, current_date + 30 * p, 10 * p, 1 from generate_series(1, %1 * %2) n, "
                 "generate_series(1, 3) p;"
                 "analyze nf; analyze cpr; analyze cprpg")
                 .arg(carregamentos)
                 .arg(notas));
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);
    CodigoEmpresa = 1;
    QStringList itens;
    ValidaFormulaFaixas(QStringLiteral("1-%1").arg(carregamentos), itens);
    QElapsedTimer relogio;
    relogio.start();
    const auto lidas = kv::LeNotasRomaneio(MontaFiltroFaixas(QStringLiteral("nfpvcarcod"), itens), 1);
    kv::CanvasRave canvas(2.54, QSizeF(kv::Mm(297), kv::Mm(210)));
    kv::DesenhaRomaneio(canvas, lidas, [](int c) { return kv::LeCabecalhoRomaneio(c, 1); });
    canvas.Paginas();
    const double segundos = relogio.nsecsElapsed() / 1e9;
    vuzov = nullptr;
    TControleTransacao::DefineDatabase(nullptr);
    std::printf("%d loadings of %d invoices: %zu invoices in %.3f s\n", carregamentos, notas, lidas.size(), segundos);
    return segundos / double(std::max<size_t>(1, lidas.size()));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::setUnattended(kv::Unattended::Print);
    const double pequeno = Mede(1, 10);
    const double grande = Mede(20, 50);
    std::printf("delivery list, time per invoice of 1,000 over 10 invoices: %.2f (goal: under 2)\n", grande / pequeno);
    return 0;
}
