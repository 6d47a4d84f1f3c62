// The loading administration's selection with "Qualquer Data", filtered by
// one loading of 100 invoices and then by one customer of 100 invoices, over
// an invoice table of 1,000,000 rows next to one of 10,000, measured in the
// same run. The table grows a hundredfold, the rows asked for do not: the
// figure is the large table's time over the small one's (goal: under 3).
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "logistics/loading/TFormAdmCarreg.h"
#include "logistics/loading/tests/DadosCarregamento.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

struct Tempos {
    double carregamento = 0;
    double cliente = 0;
    int linhas = 0;
};

Tempos Mede(int notas)
{
    kv::test::TestDatabase tdb;
    kv::test::CriaBaseCarregamento(tdb);
    // One customer with a delivery municipality and one loading per hundred
    // invoices: invoice i belongs to customer 5001 + i % (n / 100) and to
    // loading 1 + i / 100, so each holds a hundred invoices.
    tdb.exec(QStringLiteral(
                 "insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP');"
                 "insert into par (parcod, pardes, parfan, parsit) select 5000 + c, 'CLIENTE ' || c, 'FANT ' || c, "
                 "'A' from generate_series(1, %1 / 100) c;"
                 "insert into cli (cliparcod, cliloccod, climuncodent) select 5000 + c, 10, 1 from generate_series(1, "
                 "%1 / 100) c;"
                 "insert into car (carcod, carempparcod, carsta, carcadhorario) select c, 1, 'FT', now() from "
                 "generate_series(1, %1 / 100) c;"
                 "insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfcarcod, nfsta, nfopnfcod, nfvl, "
                 "nfpesobruto, nfvol, nfcadhorario, nfdtemi) select i, i, '1', 5001 + i % (%1 / 100), 1, 1 + i / 100, 'IM', "
                 "5, 10, 1, 1, now(), current_date from generate_series(0, %1 - 1) i;"
                 "analyze nf; analyze car; analyze cli; analyze par")
                 .arg(notas));
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);
    CodigoEmpresa = 1;
    CodigoUsuario = 3;
    LoginUsuario = QStringLiteral("kelvora");

    Tempos t;
    {
        TFormAdmCarreg form;
        form.CheckQualquerData->SetChecked(true);
        QElapsedTimer relogio;
        form.EditCar->SetText(QStringLiteral("1"));
        relogio.start();
        form.tbSelecionarClick(nullptr);
        t.carregamento = relogio.nsecsElapsed() / 1e9;
        t.linhas = form.QNotas.RecordCount();
        form.EditCar->Clear();
        form.EditCli->SetText(QStringLiteral("5001"));
        relogio.restart();
        form.tbSelecionarClick(nullptr);
        t.cliente = relogio.nsecsElapsed() / 1e9;
    }
    vuzov = nullptr;
    TControleTransacao::DefineDatabase(nullptr);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::setUnattended(kv::Unattended::Print);
    const Tempos pequeno = Mede(10000);
    const Tempos grande = Mede(1000000);
    std::printf("administration by loading (%d invoices): 10,000 invoices %.4f s, 1,000,000 invoices %.4f s, ratio "
                "%.2f (goal: under 3)\n",
                grande.linhas, pequeno.carregamento, grande.carregamento, grande.carregamento / pequeno.carregamento);
    std::printf("administration by customer (100 invoices): 10,000 invoices %.4f s, 1,000,000 invoices %.4f s, ratio %.2f (goal: "
                "under 3)\n",
                pequeno.cliente, grande.cliente, grande.cliente / pequeno.cliente);
    return 0;
}
