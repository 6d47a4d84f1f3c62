/*
 * Provides a database fixture and an on-screen proposal for tests of import proposals.
 * BancoProposta runs one SQL batch in its constructor, after the goods-entry fixture it extends
 * has run. PropostaTela owns a data module and a service bound to it, pins the module's clock and
 * opens an empty proposal. A test calls nova() to start a proposal through the service and fill
 * its header and two item rows, then grava() to save, which yields the refusal text or an empty
 * string. picod() reads the key, and carrega() reopens a stored proposal the same way the
 * constructor opens the empty one.
 */
#pragma once
// An import proposal of company 10 as the screen holds it: the data module
// and the service over the goods entry's fixture, plus the foreign supplier
// Global Trade (40, country 249, freight zone 3) with rice and beans, the
// zone's weight bands, the Siscomex fees and the expense types
//   1 ARMAZENAGEM (period 1), 2 TAXA_NIMB_MEN, 3 TAXA_NIMB_TRI,
//   4 CUSTO_FIXO, 5 TAXA_DEST_BR.

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/import/TDMPropImportacao.h"
#include "purchasing/import/TServicoPropImportacao.h"
#include "purchasing/tests/ApoioEntrada.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace kv::test {

// The updates in the batch only change rows that already exist, so they depend on the base
// fixture's parties 10, 20, 21 and 30, packagings 11 and 21 and company 10. Zone 3 has two bands
// over the same 100.0001–500 range, worth 100 and 0. Expense type 6 is a second storage type with
// a zero percentage and period 2.
struct BancoProposta : BancoEntrada {
    BancoProposta()
    {
        tdb.exec(R"(
insert into par (parcod, pardes, parfan, parsit, parcnpjcpf, parmuncod, parpaiscod) values
  (40, 'GLOBAL TRADE INC', 'GLOBAL', 'A', '', null, 249);
update par set parpaiscod = 1058 where parcod in (10, 20, 21, 30);
insert into zona (zonacod, zonades) values (3, 'ASIA');
insert into forn (forparcod, fornzonacod) values (40, 3);
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpecodproforn) values
  (10, 1, 40, 6, 'G-1'), (10, 2, 40, 10, 'G-2');
update uve set uvepesobruto = 2, uvelargura = 0.5, uvealtura = 0.4, uveprofundidade = 0.3 where uvecod = 11;
update uve set uvepesobruto = 20, uvelargura = 0.25, uvealtura = 0.2, uveprofundidade = 0.1 where uvecod = 21;
insert into zona_frete (zona_fretezonacod, zona_fretecod, zona_fretepesoini, zona_fretepesofim, zona_fretevalor) values
  (3, 1, 0, 100, 50), (3, 2, 100.0001, 500, 100), (3, 3, 100.0001, 500, 0), (4, 1, 0, 500, 999);
insert into siscomex (sisadicao, sisvalor) values (1, 214.50), (2, 257.40), (11, 500);
insert into pitop (pitopcod, pitopdes, pitoptipo, pitopperc, pitoppercpeso, pitopvlmin, pitop_periodo_armazenagem) values
  (1, 'ARMAZENAGEM 1 PERIODO', 'ARMAZENAGEM', 0.5, 0.1, 300, 1),
  (2, 'TAXA NIMB MENSAL', 'TAXA_NIMB_MEN', null, null, null, null),
  (3, 'TAXA NIMB TRIMESTRAL', 'TAXA_NIMB_TRI', null, null, null, null),
  (4, 'CUSTO FIXO', 'CUSTO_FIXO', null, null, null, null),
  (5, 'TAXA DESTINO', 'TAXA_DEST_BR', null, null, null, null),
  (6, 'ARMAZENAGEM SEM PERCENTUAL', 'ARMAZENAGEM', 0, 0.1, 300, 2);
update emp set empvlnimb = 1000, empvlnimbmax = 5000, empvlestproxtrimestre = 200000, empvlcustofixomensal = 50000
 where empparcod = 10;
update est set estaprovcredipi = 'S' where estempparcod = 10;
)");
    }
};

// The proposal on screen.
struct PropostaTela {
    TDMPropImportacao dm;
    // dm is declared before servico, so it is built first and the pointer handed to the service
    // already refers to a constructed module.
    TServicoPropImportacao servico{QStringLiteral("PROPOSTA DE IMPORTACAO [v23.01.30.01]"), &dm};

    PropostaTela()
    {
        // With a fixed clock, every date the module stamps comes out as 10/12/2026 15:00 on each
        // run.
        dm.Agora = [] { return QDateTime(QDate(2026, 12, 10), QTime(15, 0)); };
        carrega(0);
    }
    void carrega(int picod)
    {
        // The query must be closed before its parameter is changed, so that reopening fetches the
        // row for the new key.
        dm.QPI.Close();
        dm.QPI.Params[0].SetAsInteger(picod);
        AbreTabela(&dm.QPI);
        // An empty result moves to no row, so the after-scroll handler is called by hand to run
        // the same step the screen takes for a loaded proposal. The constructor's key 0 takes this
        // path.
        if (dm.QPI.IsEmpty())
            dm.QPIAfterScroll(&dm.QPI);
    }
    static void define(TDataSet &ds, ColunasTeste colunas) { DefineCampos(ds, colunas); }
    static void linha(TDataSet &ds, ColunasTeste colunas) { LinhaCampos(ds, colunas); }
    // A proposal of Global Trade for Mercado Azul with rice (10 boxes,
    // freight 0) and beans (5 boxes, freight 5).
    void nova()
    {
        servico.Novo();
        // pivlpro 1000 equals the two items' piivl, 600 + 400. piadicao 1 has a Siscomex row in
        // the fixture, worth 214.50.
        define(dm.QPI, {{"piparcod", 40},
                        {"picliparcod", 30},
                        {"pivldolar", 5},
                        {"piptax", 2},
                        {"pivlpro", 1000},
                        {"pivlfrete", 20},
                        {"pivldolarfrete", 5},
                        {"pitaxafuel", 10},
                        {"piadicao", 1}});
        // The rice line's ICMS of 126 is 18 % of its base of 700. This is the only item that
        // claims the ICMS credit.
        linha(dm.QPII, {{"piiseq", 1},
                        {"piiprocod", 1},
                        {"piiuvecod", 11},
                        {"piiuvedes", "FARDO 6X5KG"},
                        {"piiuveun", "FD"},
                        {"piiuvemult", 6},
                        {"piiqtde", 10},
                        {"piivl", 600},
                        {"piibcicms", 700},
                        {"piialiqicms", 18},
                        {"piivlicms", 126},
                        {"piivlfrete", 0},
                        {"piiaprovcredicms", "S"}});
        // The beans line carries an ICMS base of 450 but no rate and no ICMS value.
        linha(dm.QPII, {{"piiseq", 2},
                        {"piiprocod", 2},
                        {"piiuvecod", 21},
                        {"piiuvedes", "FARDO 10X1KG"},
                        {"piiuveun", "FD"},
                        {"piiuvemult", 10},
                        {"piiqtde", 5},
                        {"piivl", 400},
                        {"piibcicms", 450},
                        {"piivlfrete", 5}});
    }
    QString grava()
    {
        try {
            servico.Gravar();
        } catch (const Exception &e) {
            // Only Exception is turned into its message text. Any other exception type leaves
            // grava().
            return e.message();
        }
        return QString();
    }
    // Reads the key of whichever row QPI is currently on.
    int picod() const { return dm.QPI.FieldByName(QStringLiteral("picod"))->AsInteger(); }
};

} // namespace kv::test
