// The return chooser in its list of customer returns ('L'): opening it,
// moving down 50 rows (each row reopens its items) and typing five digits
// in the number column, first over 1,000 earlier returns, then over
// 100,000. Both ratios are printed (the goal is under 3 for each).
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "invoicing/returns/TFormLNF.h"

#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"

#include <QApplication>

#include <chrono>
#include <clocale>
#include <cstdio>

namespace {

using Relogio = std::chrono::steady_clock;

// Returns `de` to `ate` of sales that are not listed, one item each.
void devolucoes(const kv::test::TestDatabase &tdb, int de, int ate)
{
    tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvl, "
                            "nfdevolnfcod) select g, 10, 50 + g % 3, g, '1', 'GC', 301, 10, g + 1000000 from "
                            "generate_series(%1, %2) g;"
                            "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl) select g, 1, 101, 1, 10 "
                            "from generate_series(%1, %2) g;"
                            "analyze nf; analyze nfi")
                 .arg(de)
                 .arg(ate));
}

double ms(Relogio::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Opening and scrolling; typing. Returns the two times.
std::pair<double, double> mede()
{
    TFormLNF f;
    f.Modo = QLatin1Char('L');
    auto inicio = Relogio::now();
    f.show();
    for (int i = 0; i < 50; ++i)
        f.QueryNF.Next();
    const double abre = ms(Relogio::now() - inicio);
    inicio = Relogio::now();
    f.DBGridNF->SetSelectedIndex(0);
    f.DBGridNFColEnter(f.DBGridNF);
    for (QChar c : QStringLiteral("12345")) {
        QChar k = c;
        f.DBGridNFKeyPress(f.DBGridNF, k);
    }
    return {abre, ms(Relogio::now() - inicio)};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    kv::ModalScript script;
    {
        kv::test::BancoFaturamento banco;
        banco.tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, "
                       "opnf_conta_id) values (301, 'DEVOLUCAO', 'E', 'DC', 'NF', 'GC', 'A', 1)");
        devolucoes(banco.tdb, 1, 1000);
        mede();  // warms the connection and the server's plans
        const auto pequena = mede();
        devolucoes(banco.tdb, 1001, 100000);
        mede();
        const auto grande = mede();
        std::printf("Return chooser, 100,000 returns against 1,000: opening and 50 rows %.2f (%.0f ms against %.0f "
                    "ms); typing five digits %.2f (%.0f ms against %.0f ms)\n",
                    grande.first / pequena.first, grande.first, pequena.first, grande.second / pequena.second,
                    grande.second, pequena.second);
    }
    return script.shown().empty() ? 0 : 1;
}
