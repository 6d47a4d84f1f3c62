// The loading invoicing screen's run, which has the server invoice each
// order, over a loading of 200 orders x 10 lines against one of 20 x 10, on
// the same database, every product with batches. The ratio of the two times
// is printed (linear growth gives 10; the goal is no more than 12).
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "invoicing/screens/TFormFat.h"

#include "core/PastaPrograma.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/ExecutaPrograma.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>

namespace {

using Relogio = std::chrono::steady_clock;

// 200 more customers; products 11 to 20 with their packaging, stock and
// three batches each; the carrier; three loadings.
const char *const kCarga = R"(
insert into par (parcod, pardes, parmuncod, parsit) select 1000 + g, 'CLIENTE ' || g, 1, 'A'
  from generate_series(1, 200) g;
insert into cli (cliparcod, clircaparcod, clicontricms, cliloccod, climuncodent)
  select 1000 + g, 60, 'S', 1, 1 from generate_series(1, 200) g;
insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(11, 20) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesol, uvepesob, uvevol)
  select 1000 + g, g, 'P', 'CX 6', 'CX', 6, 6, 6.2, 1 from generate_series(11, 20) g;
insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, estqtdediverg, estgtcode, estgtcodi)
  select 10, g, 100000, 100000, 0, 0, 1, 1 from generate_series(11, 20) g;
insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade)
  select p * 10 + b, 'L' || p || '-' || b, p, 10, 20000, date '2030-01-01' + b from generate_series(11, 20) p,
         generate_series(1, 3) b;
insert into par (parcod, pardes, parsit) values (88, 'TRANSPORTADORA', 'A');
insert into forn (forparcod, fortforcod) values (88, 'TR');
insert into car (carcod, carempparcod, carnum, carsta) values (1, 10, 1, 'MT'), (2, 10, 2, 'MT'), (3, 10, 3, 'MT');
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

// One order of 10 lines for each of the first `pedidos` customers, on the
// loading.
void carga(const kv::test::TestDatabase &tdb, int carregamento, int pedidos)
{
    tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvbloq, pvcliparcod, pvparcod, pvtccod, "
                            "pvppcod, pvopnfcod, pvvtate, pvvtatecar, pvcarcod, pvdlanc) select 10, %1 * 1000 + g, 'MP', "
                            "'APROVADO', 'N', 1000 + g, 60, 1, 2, 211, 1, 1, %1, now() from generate_series(1, %2) g;"
                            "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviuveun, pviuvemult, "
                            "pviqtde, pviqtdeate, pviqtdeatecar, pvivv, pvivvate) select 10, %1 * 1000 + g, p, 1000 + p, "
                            "'CX', 6, 2, 2, 2, 10.5, 10.5 from generate_series(1, %2) g, generate_series(11, 20) p;"
                            "analyze pv; analyze pvi")
                 .arg(carregamento)
                 .arg(pedidos));
}

// Runs the loading through the screen and measures it.
double fatura(int carregamento)
{
    TFormFat tela;
    tela.AbreCarregamento(carregamento);
    tela.EditT->SetText(QStringLiteral("88"));
    const auto inicio = Relogio::now();
    tela.tbFaturarClick(nullptr);
    const auto duracao = Relogio::now() - inicio;
    if (tela.Editando())
        std::fprintf(stderr, "the run of loading %d failed: %s\n", carregamento,
                     qPrintable(tela.MemoMensagem->Text()));
    return std::chrono::duration<double, std::milli>(duracao).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    kv::ModalScript script;
    QTemporaryDir pasta;
    {
        kv::test::BancoFaturamento banco;
        // The NF-e transmitter's start is recorded, not made; its command
        // line reads the data source.
        QFile ini(pasta.filePath(QStringLiteral("odbc.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[KelvoraBench]\nDatabase=kelvora\nServername=localhost\nUID=kelvora\nPassword=x\n");
        ini.close();
        qputenv("ODBCINI", ini.fileName().toUtf8());
        banco.db.AliasName = QStringLiteral("KelvoraBench");
        kv::DefinePastaPrograma(pasta.path());
        kv::IniciaProcessoHook = [](const QString &, const QStringList &) {};
        banco.tdb.exec(QString::fromLatin1(kCarga));
        carga(banco.tdb, 3, 2);
        carga(banco.tdb, 1, 20);
        carga(banco.tdb, 2, 200);
        fatura(3);  // warms the connection and the server's plans
        const double pequena = fatura(1);
        const double grande = fatura(2);
        std::printf("Loading invoicing on the server, 200 orders x 10 lines against 20 x 10: %.2f (%.0f ms against "
                    "%.0f ms; %s invoices)\n",
                    grande / pequena, grande, pequena, qPrintable(banco.tdb.scalar("select count(*) from nf")));
        kv::IniciaProcessoHook = {};
    }
    return script.shown().empty() ? 0 : 1;
}
