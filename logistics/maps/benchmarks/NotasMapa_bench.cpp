// Layout 41 of a loading of 200 invoices of 40 items each drawn and written
// to PDF, next to a loading of 20 invoices measured in the same run. The
// reported figure is the large loading's time over the small one's; the goal
// is near 10 (linear), and a few seconds for the large one.
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "logistics/maps/TDMMapa.h"
#include "logistics/maps/tests/DadosMapa.h"

#include "platform/report/Pintura.h"
#include "platform/report/Relatorio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double Segundos(int notas)
{
    kv::test::TestDatabase tdb;
    kv::test::CriaNotasMapa(tdb, notas, 40);
    kv::test::SessaoMapa sessao(tdb);
    SQLNotas = kv::test::SelecaoNotas();
    QTemporaryDir pasta;
    TDMMapa dm;
    QElapsedTimer relogio;
    relogio.start();
    kv::SalvaPDF(dm.RvSystemNFLayout41.Gera(), pasta.filePath("notas.pdf"), kv::InfoDocumento());
    return relogio.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double pequeno = Segundos(20);
    const double grande = Segundos(200);
    std::printf("layout 41 to PDF: 20 invoices %.3f s, 200 invoices %.3f s, ratio %.2f (linear: 10)\n", pequeno,
                grande, grande / pequeno);
    return 0;
}
