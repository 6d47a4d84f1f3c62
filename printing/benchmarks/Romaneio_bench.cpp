// The delivery list of one loading of 500 invoices (100 customers in 10
// localities) printed to the text file, against running the same statements
// alone on the same connection. The ratio of the two medians is printed; it
// says what the list's own work (grouping, padding, writing) adds to the
// database's.
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "printing/EventosCar.h"

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/benchmarks/ApoioBench.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs passo `vezes` times, timing each run on the steady clock in milliseconds, and returns the
// element at index size/2 of the sorted times. For 9 runs that is the fifth, the true median; for
// an even count such as 8 it is the upper of the two middle ones (index 4).
double medianaMs(int vezes, const std::function<void()> &passo)
{
    std::vector<double> tempos;
    for (int i = 0; i < vezes; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        passo();
        tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

// Loading 1 carries 500 invoices of 100 customers (1001 + g % 100) in 10 localities (1 + g % 10).
// Every tenth invoice uses operation 520 with opnfsta 'G' and the rest use 510 with 'C', so the
// list's first filter finds 450 invoices and the second 50. Each invoice has one item of 3 boxes
// at 2.5 gross and one instalment of 100 + g.
const char *const kCarga = R"(
insert into par (parcod, pardes) values (1, 'DISTRIBUIDORA'), (60, 'MOTORISTA'), (50, 'VENDEDOR');
insert into emp (empparcod) values (1);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (510, 'VENDA', 'S', 'VE', 'NFE', 1, 'C'), (520, 'GERENCIAL', 'S', 'VE', 'NFE', 1, 'G');
insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BOL');
insert into plpg (plpgcod, plpgdes) values (1, '30 DIAS');
insert into mun (muncod, mundes, munufsigla) values (1, 'CURITIBA', 'PR');
insert into loc (loccod, locdes, locmuncod) select g, 'LOCALIDADE ' || g, 1 from generate_series(1, 10) g;
insert into par (parcod, pardes, parfan, parcnpjcpf) select 1000 + g, 'CLIENTE ' || g, 'FANTASIA ' || g, '11144477735'
  from generate_series(1, 100) g;
insert into cli (cliparcod, cliloccod, climuncodent, cliruaent, clibaient)
  select 1000 + g, 1 + g % 10, 1, 'RUA ' || g, 'BAIRRO' from generate_series(1, 100) g;
insert into car (carcod, carempparcod, carparcod, carcadhorario) values (1, 1, 60, '2026-03-10 08:00');
insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvcarcod)
  select g, 1, 1001 + g % 100, 50, 1, 1, 1 from generate_series(1, 500) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfcarcod, nfpvcod, nfvl)
  select g, 1, 1001 + g % 100, g, '1', case when g % 10 = 0 then 520 else 510 end, 'AB', 1, g, 100 + g
  from generate_series(1, 500) g;
insert into pro (procod, prodes) values (1, 'PRODUTO');
insert into uve (uvecod, uveprocod, uvedes, uvepesobruto) values (1, 1, 'CX', 2.5);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde) select g, 1, 1, 3 from generate_series(1, 500) g;
insert into cpr (cprcod, cprempparcod, cprnfcod) select g, 1, g from generate_series(1, 500) g;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgv) select g, 1, 1, 1, 100 + g
  from generate_series(1, 500) g;
analyze nf, nfi, cpr, cprpg, pv, cli, par, car, opnf, loc;
)";

// The statements of one print, as the list runs them.
void somenteConsultas()
{
    DataHoraServidor();
    // The configuration flag is read once, before the two passes.
    RetornaValor(QStringLiteral("select Conf_ImprRomContato from conf where confempparcod=:0 "), 1);
    // Two passes of the same four statements, with the operation status filter spliced into each:
    // first the 'GC' or 'C' operations, then the 'G' ones.
    for (const char *filtro : {"and opnfsta in ('GC','C') ", "and opnfsta = 'G' "}) {
        // The list's rows: invoices of loading 1 (fixed in the text) and company :0, status not
        // 'EX', with order, payment plan, document type, customer, locality, municipality and
        // seller joined in.
        auto q = AbreConsulta(
            QStringLiteral("select distinct nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfopnfcod, nfvl, nfcarcod, "
                           "cliloccod, opnfdes, cp.pardes as cliente, cp.parfan, clicontato, clicontent, clicontcob, "
                           "opnfnat, vp.pardes as vendedor, pvtccod, tcdes, tctdoc, plpgdes, cp.parcnpjcpf as cnpj, "
                           "cp.parierg as ie, mundes, cliruaent, clibaient, munufsigla, carcadhorario, loccod, locdes "
                           "from nf join car on carcod = nfcarcod join opnf on nfempparcod = :0  and nfcarcod = 1  "
                           "and nfsta <> 'EX' and nfopnfcod = opnfcod ")
                + QString::fromLatin1(filtro)
                + QStringLiteral(" join pv on pvcod = nfpvcod join plpg on plpgcod = pvplpgcod join tc on pvtccod = tccod "
                                 "join cli on nfparcod = cliparcod join loc on loccod = cliloccod join par cp on nfparcod = "
                                 "cp.parcod join mun on muncod = climuncodent join par vp on pvrcaparcod = vp.parcod "
                                 "order by nfcod, nfcarcod, cliloccod, nfparcod, nfnum, nfserie"),
            1);
        // Every row is walked, so fetching the whole result is timed.
        for (; !q->Eof(); q->Next()) {
        }
        // The loading's driver: loading 1 of company 1 points to parcod 60.
        RetornaValor(QStringLiteral("Select parcod,pardes from par join car on carcod = :0 and carempparcod = :1 and "
                                    "carparcod = parcod"),
                     QVariantList{1, 1});
        // Instalment totals and counts per document type over the loading's invoices; the load has
        // a single type, so each pass gives one row.
        AbreConsulta(QStringLiteral("select tctdoc, tcdes, sum(cprpgv) as cprpgv, count(*) as parcelas from nf join cpr on "
                                    "nfcarcod = :0 and cprnfcod = nfcod join cprpg on cprpgcprcod = cprcod and "
                                    "cprpgcprempparcod = cprempparcod join tc on tccod = cprpgtccod join opnf on nfopnfcod "
                                    "= opnfcod ")
                         + QString::fromLatin1(filtro) + QStringLiteral(" group by tctdoc, tcdes order by tctdoc, tcdes"),
                     1);
        // The pass's gross weight is quantity times the packaging's gross weight, or 0 when no
        // item matches. For the load that is 450 × 3 × 2.5 = 3375 in the first pass and 50 × 3 ×
        // 2.5 = 375 in the second.
        AbreConsulta(QStringLiteral("select coalesce(sum(nfiqtde * uvepesobruto), 0) from nf join nfi on nfinfcod = nfcod "
                                    "join uve on uveprocod = nfiprocod and uvecod = nfiuvecod join opnf on nfopnfcod = "
                                    "opnfcod where nfcarcod = :0 and nfempparcod = :1 and nfsta <> 'EX' ")
                         + QString::fromLatin1(filtro),
                     QVariantList{1, 1});
    }
}

} // namespace

int main(int argc, char **argv)
{
    // With no platform chosen, the offscreen one is used, so QApplication starts without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The C numeric locale keeps '.' as the decimal point in printf's output.
    std::setlocale(LC_NUMERIC, "C");
    kv::test::TestDatabase tdb;
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    // vuzov points to this connection until just before return.
    vuzov = &db;
    CodigoEmpresa = 1;
    LoginUsuario = QStringLiteral("bench");
    tdb.exec(QString::fromLatin1(kCarga));
    // The file measured at the end is Romaneio.txt in this temporary folder, which is removed when
    // main returns.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("Romaneio.txt"));
    // The printer choice is answered at once with the file destination, and opening an address
    // does nothing, so each print runs without interaction.
    kv::MostraEscolhaImpressora = [](const QString &) { return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1}; };
    kv::AbreEnderecoHook = [](const QUrl &) {};
    kv::bench::DesktopEm(pasta.path());

    // Nine timed runs per path, so medianaMs returns the fifth fastest.
    const int vezes = 9;
    somenteConsultas();  // warm both paths once
    ImprimeRomaneio(QStringLiteral(" and P_CARCOD = 1 "));
    const double consultas = medianaMs(vezes, &somenteConsultas);
    const double lista = medianaMs(vezes, [] { ImprimeRomaneio(QStringLiteral(" and P_CARCOD = 1 ")); });
    // The ratio comes first: 120 ms for the list against 80 ms for the statements prints 1.50.
    std::printf("Delivery list of 500 invoices to a file against its statements alone: %.2f (median %.1f ms against "
                "%.1f ms, %lld bytes)\n",
                lista / consultas, lista, consultas, static_cast<long long>(QFile(arquivo).size()));
    // The hooks and vuzov are cleared before the connection and the test database are destroyed.
    kv::MostraEscolhaImpressora = {};
    kv::AbreEnderecoHook = {};
    vuzov = nullptr;
    return 0;
}
