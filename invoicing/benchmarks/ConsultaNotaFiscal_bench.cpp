// The invoice query of one month of one company (2,000 invoices of 10 items,
// one in ten returned by another invoice), with its summary, first over
// 20,000 invoices and 200,000 items, then again once the database holds
// 200,000 invoices and 2,000,000 items (the other months and another
// company). The ratio of the two times is printed (the goal is under 3: the
// indexes on the launch day, the returned invoice and the item key keep the
// month's query from reading the rest).
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "invoicing/screens/TFormConsultaNF.h"

#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"

#include <QApplication>

#include <chrono>
#include <clocale>
#include <cstdio>

namespace {

using Relogio = std::chrono::steady_clock;

// Invoices `de` to `ate` (codes and numbers), of the company, launched on
// the day `dia` + (code mod `dias`), each with 10 items; every tenth one is
// returned by the invoice that follows it.
void notas(const kv::test::TestDatabase &tdb, int de, int ate, int empresa, const char *dia, int dias)
{
    tdb.exec(QStringLiteral(
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfcadhorario, nfdemi, "
                 "nfvl, nfvlpro, nfrcaparcod, nfdevolnfcod) select g, %3, 50 + g % 3, g, '1', 'FT', 211, "
                 "timestamp '%4 08:00' + (g % %5) * interval '1 day', date '%4' + (g % %5), 100, 100, 60, "
                 "case when g % 10 = 1 then g - 1 end from generate_series(%1, %2) g;"
                 "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivlunit, nfivltabunit, nfivl, nficre, "
                 "nfiuvemult) select g, 1000 + i, 1000 + i, 1, 10, 10, 10, 5, 6 from generate_series(%1, %2) g, "
                 "generate_series(1, 10) i;"
                 "analyze nf; analyze nfi")
                 .arg(de)
                 .arg(ate)
                 .arg(empresa)
                 .arg(QString::fromLatin1(dia))
                 .arg(dias));
}

double consulta(TFormConsultaNF &tela, int *linhas)
{
    const auto inicio = Relogio::now();
    tela.tbSelecionarClick(nullptr);
    const auto duracao = Relogio::now() - inicio;
    *linhas = tela.QueryNF.RecordCount();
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
    {
        kv::test::BancoFaturamento banco;
        banco.tdb.exec("insert into pro (procod, prodes, promarcascod) select 1000 + i, 'PRODUTO ' || i, 1 from "
                       "generate_series(1, 10) i;"
                       "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) select 1000 + i, 1000 + i, "
                       "'P', 'CX 6', 'CX', 6 from generate_series(1, 10) i;"
                       "insert into cliend (cliendcliparcod, cliendseq) select c, 1 from generate_series(50, 52) c");
        // The month: 2,000 invoices of May 2024; the rest of the small
        // database in the months before.
        notas(banco.tdb, 1, 2000, 10, "2024-05-01", 31);
        notas(banco.tdb, 2001, 20000, 10, "2023-01-01", 480);
        TFormConsultaNF tela;
        tela.show();
        tela.Dti->SetDate(QDate(2024, 5, 1));
        tela.Dtf->SetDate(QDate(2024, 5, 31));
        int linhas = 0;
        consulta(tela, &linhas);  // warms the connection and the server's plans
        const double pequena = consulta(tela, &linhas);
        const int linhasPequena = linhas;
        notas(banco.tdb, 20001, 110000, 10, "2019-01-01", 1500);
        notas(banco.tdb, 110001, 200000, 11, "2024-05-01", 31);
        consulta(tela, &linhas);
        const double grande = consulta(tela, &linhas);
        std::printf("Invoice query of one month, 200,000 invoices x 10 items against 20,000 x 10: %.2f (%.0f ms "
                    "against %.0f ms; %d and %d invoices listed)\n",
                    grande / pequena, grande, pequena, linhas, linhasPequena);
    }
    return script.shown().empty() ? 0 : 1;
}
