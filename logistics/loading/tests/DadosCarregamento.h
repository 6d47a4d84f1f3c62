#pragma once
// Rows shared by the loading tests and the benchmark: companies 1 and 2 with
// their configuration (orders loaded when approved, 'A'), routes 1 and 2,
// localities 10 and 11 (route 1) and 20 (route 2), customers 100 (locality
// 10, delivering also at 11 through address 5), 101 (11) and 102 (20), the
// sale operation 5 ('VE') and the bonus operation 6, products 1 and 2 with
// one packaging each (gross weight 2.5 / 1, net 2 / 0.8, volume 0.5 / 0.1),
// vehicle 1 (capacity 1000, volume 100), drivers 30 (valid licence), 31
// (expired) and 32 (none recorded), carrier 40, checker 50 and seller 60.

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/Controls.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <QStringList>

#include <thread>
#include <vector>

namespace kv::test {

inline void CriaBaseCarregamento(const TestDatabase &db)
{
    db.exec("insert into par (parcod, pardes, parfan, parsit) values (1, 'EMPRESA UM', 'EMP UM', 'A'), "
            "(2, 'EMPRESA DOIS', 'EMP DOIS', 'A'), (100, 'CLIENTE A', 'FANT A', 'A'), "
            "(101, 'CLIENTE B', 'FANT B', 'A'), (102, 'CLIENTE C', 'FANT C', 'A'), "
            "(30, 'MOTORISTA OK', 'MOT OK', 'A'), (31, 'MOTORISTA VENCIDO', 'MOT VENCIDO', 'A'), "
            "(32, 'MOTORISTA SEM CNH', 'MOT SEM CNH', 'A'), (40, 'TRANSPORTADORA', 'TRANSP', 'A'), "
            "(50, 'CONFERENTE', 'CONF', 'A'), (60, 'VENDEDOR', 'VEND', 'A');"
            "insert into emp (empparcod) values (1), (2);"
            "update conf set confcarregpvsta = 'A', confexccarmap = 'N', conf_usa_conf_cega = 'N', "
            "conf_tipo_conf_cega = 0, confbloqmotefetpend = 0, confmapcarlay = 0, confmappv = 'N';"
            "insert into rota (rotacod, rotades) values (1, 'ROTA NORTE'), (2, 'ROTA SUL');"
            "insert into loc (loccod, locdes, locrotacod) values (10, 'CENTRO', 1), (11, 'BAIRRO', 1), "
            "(20, 'VILA', 2);"
            "insert into cli (cliparcod, cliloccod, cli_cg_codigo) values (100, 10, 1), (101, 11, 1), (102, 20, 2);"
            "insert into cliend (cliendcod, cliendcliparcod, cliendloccod) values (5, 100, 11);"
            "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
            "(5, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), (6, 1, 'BONIFICACAO', 'BO', 'S', 'NF', 'GC');"
            "insert into pro (procod, prodes) values (1, 'PRODUTO UM'), (2, 'PRODUTO DOIS');"
            "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvepesobruto, uvepesoliq, uvevolume) values "
            "(1, 1, 'P', 'CX', 2.5, 2, 0.5), (2, 2, 'P', 'UN', 1, 0.8, 0.1);"
            "insert into vei (veicod, veides, veiplaca, vei_capacidade, vei_volume) values "
            "(1, 'CAMINHAO', 'ABC1234', 1000, 100);"
            "insert into mot (motparcod, motcnhvalidade, motbloqauto) values (30, current_date + 365, 'N'), "
            "(31, current_date - 1, 'N'), (32, null, 'N');"
            "insert into forn (forparcod, fortforcod) values (40, 'TR');"
            "insert into conferente (conferenteparcod) values (50);");
}

// What the query, separation and exchange screens read besides: product 3
// with packagings 3 ('CX', multiplier 12, weight 6) and 4 ('UN', multiplier
// 1), segments and brands for the descriptions ("ARROZ TIO"), stock rows of
// products 1 to 3 in companies 1 and 2 (which make the per-company
// packaging copies, every packaging a sale one), stock address "A-01" ...,
// collection type 1 "BOLETO", payment plan 1 "30 DIAS", and seller 60 as a
// representative. Orders take the collection type and plan with
// `extra` "pvtccod = 1, pvplpgcod = 1".
inline void CriaBaseProdutos(const TestDatabase &db)
{
    db.exec("insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO'), (3, 'OLEO');"
            "insert into marcas (marcascod, marcasdes) values (1, 'TIO'), (2, 'BOM');"
            "update pro set prosegcod = procod, promarcascod = 1;"
            "insert into pro (procod, prodes, prosegcod, promarcascod) values (3, 'PRODUTO TRES', 3, 2);"
            "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesobruto) values "
            "(3, 3, 'P', 'CX12', 'CX', 12, 6), (4, 3, 'A', 'UNID', 'UN', 1, 0.5);"
            "update uve set uvecom = 'S';"
            "select setval('uve_uvecod_seq', 1000);"
            "insert into est (estprocod, estempparcod, estqtde, estend) select p, e, 1000, 'A-0' || p "
            "from generate_series(1, 3) p, generate_series(1, 2) e;"
            "insert into tc (tccod, tcdes) values (1, 'BOLETO');"
            "insert into plpg (plpgcod, plpgdes) values (1, '30 DIAS');"
            "insert into rca (rcaparcod) values (60);; select teste_estoque_inseridos(); commit; "
            "select teste_estoque_inseridos_sem_movimentos()");
}

// An approved order of company `empresa` for the customer, with one line of
// product 1 of `quantidade` packages at 5.00 each (weight 2.5 and volume
// 0.5 a package); `extra` overrides columns ("pvsta = 'MP', pvcarcod = 3").
inline void CriaPedido(const TestDatabase &db, int pvcod, int cliente, int quantidade, int operacao = 5,
                       int empresa = 1, const QString &extra = QString())
{
    db.exec(QStringLiteral("insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvsta, pvbloq, pvdtprog, "
                           "pvcanal, pvsit, pvvltotalate, pvrcaparcod, pv_conf_cega_liberado, pvcadhorario) values "
                           "(%1, %5, %2, %4, 'AA', 'N', current_date, 'TL', 'APROVADO', %3 * 5, 60, 'N', "
                           "timestamp '2026-03-04 10:00');"
                           "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
                           "pviqtdeatecar, pvivlven) values (%1, %5, 1, 1, %3, %3, %3, 5)")
                .arg(pvcod)
                .arg(cliente)
                .arg(quantidade)
                .arg(operacao)
                .arg(empresa));
    if (!extra.isEmpty())
        db.exec(QStringLiteral(KV_CARGA_STATUS "update pv set %1 where pvcod = %2 and pvempparcod = %3").arg(extra).arg(pvcod).arg(empresa));
}

// Clicks the button answering the dialogs that follow with the buttons
// named, in order; the messages shown, without their login line.
inline QStringList ClicaRespondendo(TControl *botao, const std::vector<const char *> &respostas = {})
{
    kv::ModalScript script;
    for (const char *r : respostas)
        script.press(QString::fromUtf8(r));
    botao->Click();
    QStringList textos;
    for (const auto &m : script.shown())
        textos << m.text.section(QLatin1Char('\n'), 1);
    return textos;
}

// Types the loaded quantity into the current item and posts it, the
// warning answered: the message of a refused post (the edit then
// cancelled), empty when the post was accepted.
inline QString PostaCarregado(TDataSet &itens, int qtde)
{
    itens.Edit();
    itens.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsInteger(qtde);
    kv::ModalScript script;
    script.press("&OK");
    try {
        itens.Post();
    } catch (const EAbort &) {
        itens.Cancel();
    }
    return script.shown().empty() ? QString() : script.shown()[0].text.section(QLatin1Char('\n'), 1);
}

// Order 1 also attends 6 of product 2 (packaging 2) at 2.00, in lots 7001
// "L-A" (4) and 7002 "L-B" (2); every item's value and every order's loaded
// value are then set from what it loads.
inline void CriaItemComLotes(const TestDatabase &db)
{
    db.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
            "pvivlven) values (1, 1, 2, 2, 6, 6, 6, 2);"
            "update pvi set pvivltotal = round(pviqtdeatecar * pvivlven, 2);"
            "update pv set pvvltotalatecar = (select sum(pvivltotal) from pvi where pvipvcod = pvcod);"
            "insert into lote (lotecod, loteprocod, lotedes) values (7001, 2, 'L-A'), (7002, 2, 'L-B');"
            "insert into pvilote (pvilotepvipvcod, pvilotepvempparcod, pviloteprocod, pviloteuvecod, pvilotelotecod, "
            "pviloteqtde, pviloteqtdeatecar) values (1, 1, 2, 2, 7001, 4, 4), (1, 1, 2, 2, 7002, 2, 2)");
}

// Clicks a save button, confirming its question; the question asked and
// the messages after it.
inline std::pair<QString, QStringList> GravaConfirmando(TControl *botao)
{
    QStringList textos = ClicaRespondendo(botao, {"&Sim", "&OK"});
    const QString pergunta = textos.value(0);
    return {pergunta, textos.mid(1)};
}

// Runs the work as another workstation (a second connection, the program's
// database meanwhile) inside its open transaction, and gives back `db` as
// the program's database; the thread returned commits the other's
// transaction once a statement of `db` waits for its lock.
template <class F>
std::thread OutraEstacao(const TestDatabase &tdb, TDatabase &db, TDatabase &outra, F trabalho)
{
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    vuzov = &outra;
    TControleTransacao::DefineDatabase(&outra);
    outra.StartTransaction();
    trabalho();
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);
    return std::thread([&tdb, &outra] {
        waitForLockWaiter(tdb);
        outra.Commit();
    });
}

} // namespace kv::test
