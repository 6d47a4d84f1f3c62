/*
 * Holds the loading work that comes after assembly: dispatch, taking orders or unsettled invoices
 * off a loading, attaching free orders to a loading, and the administration screen's filter and
 * batch update of invoices. Work that changes several rows runs in one transaction, either through
 * emTransacao or through an explicit begin and commit. Where a loading is involved, its row is
 * locked first, and then its orders or invoices in a sorted order, so that two workstations take
 * the locks in the same sequence. Each unit retests under those locks what the screen read
 * earlier, and refuses or skips rows that another workstation changed meanwhile.
 */
#include "logistics/loading/PosMontagem.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "logistics/loading/Carregamento.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TDMCarregamento.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <algorithm>

namespace kv {

namespace {

// The history condition of the loading searches: a row of the status
// exists (> 0) or does not (= 0).
QString historico(const char *status, const char *comparacao)
{
    // The subquery is correlated with the outer car row through carcod and carempparcod. Status
    // and comparison are spliced into the text as written by the callers in this file.
    return QStringLiteral("((Select count(carscarsta) from cars where carscarcod = carcod and "
                          "carscarempparcod = carempparcod and (carscarsta = '%1')) %2) ")
        .arg(QLatin1String(status), QLatin1String(comparacao));
}

// The loading's status, its row locked until the transaction ends; empty
// when there is no such loading.
QString travaCarregamento(int carregamento, int empresa)
{
    // A loading that does not exist yields an invalid value, and toString turns it into the empty
    // string that callers test for.
    return RetornaValor(QStringLiteral("select carsta from car where carcod=:0 and carempparcod=:1 for update"),
                        QVariantList{carregamento, empresa})
        .toString();
}

bool temHistorico(int carregamento, int empresa, const char *status)
{
    // This is true when the loading has at least one history row of the given status.
    return ExisteRegistro(QStringLiteral("select carscarsta from cars where carscarcod=:0 and carscarempparcod=:1 and "
                                         "carscarsta=:2"),
                          QVariantList{carregamento, empresa, QLatin1String(status)});
}

// Runs the work in one transaction of the controller (the caller's when
// one is open), rolled back and raised again on any failure.
template <typename F>
auto emTransacao(const void *dono, F trabalho)
{
    // The owner pointer tells the controller whose transaction this is. Each caller passes the
    // address of its own static char. The return type is whatever the work returns.
    TControleTransacao::IniciarTransacao(dono);
    try {
        auto resultado = trabalho();
        TControleTransacao::ConfirmarTransacao(dono);
        return resultado;
    } catch (...) {
        // Any exception, including the refusals thrown inside the work, rolls back and is rethrown
        // unchanged.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

void ordenaPedidos(QList<ChavePedido> &pedidos)
{
    // Orders are sorted by company, then by code: (5,2), (3,2), (9,1) becomes (9,1), (3,2), (5,2).
    // Locks taken in one order on every workstation cannot wait on each other crosswise.
    std::sort(pedidos.begin(), pedidos.end(), [](const ChavePedido &a, const ChavePedido &b) {
        return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
}

} // namespace

// ------------------------------------------------------------ dispatch

bool CarregamentoExpedido(int carregamento, int empresa)
{
    return temHistorico(carregamento, empresa, "AT");
}

QString SqlBuscaExpedicao(int empresa)
{
    // The company is an int and can go into the text directly. :0 is the code pattern bound by the
    // caller. Loadings listed are not excluded, are invoiced and mapped, have not yet been
    // dispatched, and come newest first.
    return QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ") + QString::number(empresa)
           + QStringLiteral(" and cast(carcod as varchar(254)) like :0 and carsta<>'EX' and ") + historico("FT", "> 0")
           + QStringLiteral("and ") + historico("MP", "> 0") + QStringLiteral("and ") + historico("AT", "= 0")
           + QStringLiteral("order by carcod desc");
}

void ExpedeCarregamento(int carregamento, int empresa, int usuario)
{
    // The first check refuses at once, without opening a transaction. The same test is repeated
    // under the lock below.
    if (CarregamentoExpedido(carregamento, empresa))
        throw ERecusaExpedicao(QStringLiteral("Este carregamento já foi Expedido."));
    ExecutaSQL(QStringLiteral("begin"));
    try {
        // Tested again under the loading's lock: a second workstation
        // dispatching or deleting it waits here and then sees what the
        // first did.
        const QString status = travaCarregamento(carregamento, empresa);
        if (CarregamentoExpedido(carregamento, empresa))
            throw ERecusaExpedicao(QStringLiteral("Este carregamento já foi Expedido."));
        // A loading that is gone, excluded, or missing either its 'FT' or its 'MP' history row can
        // no longer be dispatched.
        if (status.isEmpty() || status == QLatin1String("EX") || !temHistorico(carregamento, empresa, "FT")
            || !temHistorico(carregamento, empresa, "MP"))
            throw ERecusaExpedicao(QStringLiteral("Este carregamento não está mais disponível para expedição."));
        // The history row of the status read under the lock gets its end time before the 'AT' row
        // is added. The loading's status is then set to match that new row.
        ExecutaSQL(QStringLiteral("update cars set carsdhf = now() where carscarempparcod=:0 and carscarcod=:1 and "
                                  "carscarsta=:2"),
                   QVariantList{empresa, carregamento, status});
        ExecutaSQL(QStringLiteral("insert into cars (carscarcod,carscarempparcod,carscarsta,carsdhi,carsobs,carsparcod) "
                                  "values (:0,:1,'AT',now(),'Carregamento Expedido.',:2)"),
                   QVariantList{carregamento, empresa, usuario});
        ExecutaSQL(QStringLiteral("update car set carsta = 'AT' where carempparcod=:0 and carcod=:1"),
                   QVariantList{empresa, carregamento});
        ExecutaSQL(QStringLiteral("commit"));
    } catch (...) {
        ExecutaSQL(QStringLiteral("rollback"));
        throw;
    }
}

// ------------------------------------------------------------ removing

bool RetiraPedidosCarregamento(int carregamento, int empresa, const QList<ChavePedido> &pedidos)
{
    // A function-local static gives this routine an owner of its own for the transaction
    // controller.
    static const char dono = 0;
    return emTransacao(&dono, [&] {
        // Only while still assembled: a loading another workstation mapped
        // (or deleted) meanwhile keeps its orders.
        if (travaCarregamento(carregamento, empresa) != QLatin1String("MT"))
            throw ERecusaRetirada(QStringLiteral("Este carregamento não está mais disponível para retirada de pedidos."));
        // Released orders go back to 'AB' when the company's configuration reads 'S', otherwise to
        // 'AA'.
        const QString status =
            RetornaValor(QStringLiteral("select conf_usa_bloq_pv from conf where confempparcod=:0"), empresa).toString()
                    == QLatin1String("S")
                ? QStringLiteral("AB")
                : QStringLiteral("AA");
        QList<ChavePedido> ordem = pedidos;
        ordenaPedidos(ordem);
        // The orders and then their products' stock rows, in the order
        // every save takes them. An invoiced order stays on the loading.
        std::vector<ChavePedido> retirados;
        // Each order's row is locked only while the order is still on this loading. An order on
        // another loading matches no row, reads as empty and goes on, and
        // RetiraPedidoDoCarregamento then finds it gone and writes nothing. An 'FT' order is
        // locked but kept.
        for (const auto &[pvcod, empresaPedido] : ordem)
            if (RetornaValor(QStringLiteral("select coalesce(trim(pvsta),'') from pv where pvempparcod =:0 and pvcod =:1 "
                                            "and pvcarcod =:2 for update"),
                             QVariantList{empresaPedido, pvcod, carregamento})
                    .toString()
                != QLatin1String("FT"))
                retirados.emplace_back(pvcod, empresaPedido);
        // Stock rows are taken after all order rows and before the first status change, the same
        // order every save uses.
        TravaEstoquePedidos(retirados);
        // Only while still on this loading (an order another workstation
        // moved meanwhile keeps its new loading), back through the one
        // status change; an order excluded meanwhile only leaves it.
        for (const auto &[pvcod, empresaPedido] : retirados)
            RetiraPedidoDoCarregamento(carregamento, pvcod, empresaPedido, status, false);
        // When any order is left on the loading, for example an invoiced one, the loading stays
        // and the result is false. Only an emptied loading becomes 'EX' and returns true.
        if (RetornaValor(QStringLiteral("select count(pvcod) from pv where pvcarcod =:0"), carregamento).toInt() > 0)
            return false;
        ExecutaSQL(QStringLiteral("update car set carsta = 'EX' where carempparcod =:0 and carcod =:1 "),
                   QVariantList{empresa, carregamento});
        return true;
    });
}

QString SqlNotasRetiraveis()
{
    // Lists invoices of loading :0 whose receivable still has an open ('A') installment. The join
    // with cpr can repeat an invoice, and distinct folds those rows together.
    return QStringLiteral("select  distinct nfcod,nfempparcod,nfnum,nfparcod,nfserie,nfdemi,cast('' as char(1)) as "
                          "check,(select pardes from par where parcod = nfparcod) as cliente from nf join cpr on cprdocnum = "
                          "nfnum and cprdocserie = nfserie and cprdevparcod = nfparcod and cprempparcod = nfempparcod "
                          "where  nfpvcarcod =:0 and exists (select 1 from cprpg where cprpgcprempparcod = "
                          "cprempparcod and cprpgcprcod = cprcod and cprpgsta = 'A') order by nfnum");
}

bool RetiraNotasCarregamento(int carregamento, int empresa, int usuario, const QList<int> &notas)
{
    static const char dono = 0;
    return emTransacao(&dono, [&] {
        // The status is read only to close its history row if the loading ends up empty. The lock
        // keeps other writers of the loading waiting until commit.
        const QString status = travaCarregamento(carregamento, empresa);
        for (const int nfcod : notas) {
            // Settled since the list was read, or moved: left as it is.
            const auto retirada = AbreConsulta(
                QStringLiteral("update nf set nfpvcarcod = null,nftranspcod = null, nfveicod = null, nfmotcod = "
                               "null,nf_car_ordenacao = null where nfcod =:0 and nfpvcarcod =:1 and exists (select 1 "
                               "from cpr join cprpg on cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and cprpgsta = "
                               "'A' where cprdocnum = "
                               "nfnum and cprdocserie = nfserie and cprdevparcod = nfparcod and cprempparcod = "
                               "nfempparcod) returning nfcod"),
                QVariantList{nfcod, carregamento});
            if (retirada->Eof())
                continue;
            // The invoice's lowest positive order code is the one that leaves the loading. It is
            // looked up in the company passed in, not in the invoice's own.
            const QVariant pedido =
                RetornaValor(QStringLiteral("select distinct nfippcod from nfi where nfinfcod =:0 and nfippcod > 0 "
                                            "order by nfippcod limit 1"),
                             nfcod);
            if (pedido.toInt() > 0)
                ExecutaSQL(QStringLiteral("update pv set pvcarcod = null where pvcod =:0 and pvempparcod =:1"),
                           QVariantList{pedido, empresa});
        }
        // Invoices still on the loading keep it, and the result is false. An emptied loading
        // closes its current history row, becomes 'EX' and gets an 'EX' history row, and the
        // result is true.
        if (RetornaValor(QStringLiteral("select count(nfnum) from nf where nfempparcod =:0 and nfpvcarcod =:1"),
                         QVariantList{empresa, carregamento})
                .toInt()
            > 0)
            return false;
        ExecutaSQL(QStringLiteral("update cars set carsdhf = now() where carscarempparcod = :0 and carscarsta = :1 and "
                                  "carscarcod = :2 "),
                   QVariantList{empresa, status, carregamento});
        ExecutaSQL(QStringLiteral("update car set carsta = 'EX' where carempparcod =:0 and carcod =:1 "),
                   QVariantList{empresa, carregamento});
        ExecutaSQL(QStringLiteral("insert into cars (carscarempparcod,carscarcod,carscarsta,carsdhi,carsobs,carsparcod) "
                                  "values (:0,:1,'EX',now(),:2,:3)"),
                   QVariantList{empresa, carregamento,
                                QStringLiteral("Carregamento excluido em 'Retirar nota de Carregamento'. Não há mais "
                                               "notas nesse carregamento."),
                                usuario});
        return true;
    });
}

// ------------------------------------------------------------ loading by order

void VinculaPedidosLivres(int carregamento, int usuario, const QDateTime &horario, QList<ChavePedido> pedidos)
{
    // Every order row is locked before any of them is tested. Sorting makes that locking order the
    // same on every workstation.
    ordenaPedidos(pedidos);
    for (const auto &[pvcod, empresa] : pedidos)
        RetornaValor(QStringLiteral("select pvcod from pv where pvcod = :0 and pvempparcod = :1 for update"),
                     QVariantList{pvcod, empresa});
    std::vector<ChavePedido> tomados;
    // Every order that fails the test is collected, so that the refusal names them all and is
    // raised before anything is written. The rule on the session holding an order belongs to the
    // database function f_marca_livre.
    for (const auto &[pvcod, empresa] : pedidos)
        if (!ExisteRegistro(QStringLiteral("select pvcod from pv where pvcod = :0 and pvempparcod = :1 and pvsta = 'AA' "
                                           "and pvbloq = 'N' and pvcarcod is null and "
                                           "f_marca_livre(pvusuparcodalterando, pvempparcod, :2)"),
                            QVariantList{pvcod, empresa, usuario}))
            tomados.emplace_back(pvcod, empresa);
    if (!tomados.empty())
        throw EPedidosIndisponiveis(tomados);
    // Stock rows are locked for all the orders at once, before MontaPedido recounts the first
    // reservation.
    TravaEstoquePedidos(std::vector<ChavePedido>(pedidos.cbegin(), pedidos.cend()));
    for (const auto &[pvcod, empresa] : pedidos) {
        // Each order goes from 'AA' to 'MT' through MontaPedido. It then records the user, the
        // time as ISO text with milliseconds, and the loading.
        MontaPedido(pvcod, empresa, QStringLiteral("AA"), usuario);
        ExecutaSQL(QStringLiteral("update pv set pvaltusuparcod = :0, pvalthorario = :1, pvcarcod = :2 "
                                  "where pvcod = :3 and pvempparcod = :4"),
                   QVariantList{usuario, horario.toString(Qt::ISODateWithMs), carregamento, pvcod, empresa});
    }
}

// ------------------------------------------------------------ administration

namespace {

// The filter conditions of one select, each value a parameter of its own.
QString condicoesAdministracao(const FiltroAdministracao &f, QVariantList &valores)
{
    // The constant true condition lets every filter start with " and ". The values are appended to
    // the caller's list, so the second call's placeholders continue after the first call's. With
    // only an order filter of 10, the halves use :0 and :1 and the list holds {10, 10}.
    QString sql = QStringLiteral(" where 1 = 1 ");
    auto parametro = [&valores](const QVariant &v) {
        valores << v;
        return QStringLiteral(":") + QString::number(valores.size() - 1);
    };
    if (f.de && f.ate) {
        static const char *colunas[] = {"nfcadhorario", "nfdtemi", "nfdtsai"};
        // tipoData is clamped, so a value outside 0 to 2 picks the nearest column: 7 uses nfdtsai
        // and -1 uses nfcadhorario.
        const QString coluna = QLatin1String(colunas[std::clamp(f.tipoData, 0, 2)]);
        sql += QStringLiteral(" and Cast(") + coluna + QStringLiteral(" as date) between ")
               + parametro(f.de->toString(Qt::ISODate) + QStringLiteral(" 00:00:00")) + QStringLiteral(" and ")
               + parametro(f.ate->toString(Qt::ISODate) + QStringLiteral(" 23:59:59"));
    }
    if (f.dataCarregamento)
        sql += QStringLiteral(" and exists (select 1 from car where carcod = nfcarcod and cast(carcadhorario as date) = ")
               + parametro(f.dataCarregamento->toString(Qt::ISODate)) + QStringLiteral(")");
    const std::pair<const char *, const std::optional<int> *> codigos[] = {
        {"nfnum", &f.nota},           {"nfpvcod", &f.pedido},      {"nfcarcod", &f.carregamento},
        {"nfrcaparcod", &f.rca},      {"nfparcod", &f.cliente},    {"nfopnfcod", &f.operacao},
        {"nfveicod", &f.veiculo},     {"nftranspcod", &f.transportadora}, {"nfmotparcod", &f.motorista}};
    // Only the codes that were given add an equality. The loading code is skipped when
    // semCarregamento asks for invoices with no loading.
    for (const auto &[coluna, valor] : codigos)
        if (*valor && !(f.semCarregamento && QLatin1String(coluna) == QLatin1String("nfcarcod")))
            sql += QStringLiteral(" and ") + QLatin1String(coluna) + QStringLiteral(" = ") + parametro(**valor);
    if (f.semCarregamento)
        sql += QStringLiteral(" and nfcarcod = 0 ");
    static const char *naturezas[] = {" and opnfnat in  ('E') ", " and opnfnat in  ('S') ", " and opnfnat in  ('E','S') "};
    // A natureza of 0 keeps 'E', 1 keeps 'S', and anything else is clamped into that range: 2 or
    // more keeps both, and a negative value keeps 'E'.
    sql += QLatin1String(naturezas[std::clamp(f.natureza, 0, 2)]);
    return sql;
}

} // namespace

QString SqlAdministracaoNotas(const FiltroAdministracao &f, QVariantList &valores)
{
    // The select list ends with the par join, so the text that follows it extends that join's
    // condition.
    const QString colunas =
        QStringLiteral("select cast(' ' as char(1)) as check, nfcod, nfnum, nfserie, nfempparcod, nfparcod, pardes, "
                       "nfdtemi, opnfcod, opnftopnfcod, nfvl, nfpesobruto, nfvol, parfan, cast(cliruaent ||' '|| "
                       "clibaient as varchar(254)) as \"end\", mundes, munufsigla, nfcarcod, nfpvcod from nf join opnf "
                       "on opnfcod = nfopnfcod and nfsta <> 'EX' join par on parcod = nfparcod ");
    static const char *ordens[] = {"nfcarcod", "nfparcod", "nfnum", "nfserie"};
    // The first half lists invoices with no loading and joins the municipality with a left join.
    // The second half lists invoices with a loading and joins it with an inner join. Each half
    // gets its own conditions and values. The sort key is clamped into the four columns and
    // applies to the whole union.
    return colunas
           + QStringLiteral("and coalesce(nfcarcod,0) = 0 left join cli on cliparcod = nfparcod left join mun on muncod "
                            "= climuncodent")
           + condicoesAdministracao(f, valores) + QStringLiteral(" union ") + colunas
           + QStringLiteral("and nfcarcod > 0 left join cli on cliparcod = nfparcod join mun on muncod = climuncodent")
           + condicoesAdministracao(f, valores) + QStringLiteral(" order by ")
           + QLatin1String(ordens[std::clamp(f.ordem, 0, 3)]) + (f.decrescente ? QStringLiteral(" desc ") : QString());
}

int AplicaAdministracaoNotas(const AplicacaoNotas &a, const QList<NotaAdministrada> &notas, int empresa,
                             const QDateTime &agora)
{
    static const char dono = 0;
    return emTransacao(&dono, [&] {
        int novo = 0;
        std::optional<int> carregamento = a.carregamento;
        if (a.novoCarregamento) {
            // A new loading is written through the loading module with its clock fixed at the time
            // given. Its code is read only after AplicaCarregamento and before the updates are
            // committed.
            TDMCarregamento modulo;
            modulo.RelogioEstacao = [agora] { return agora; };
            TQuery &car = modulo.QCar;
            ReabreCarregamento(car, 0, 0);
            car.Insert();
            car.FieldByName(QStringLiteral("carsta"))->SetAsString(QStringLiteral("FT"));
            car.FieldByName(QStringLiteral("carempparcod"))->SetAsInteger(empresa);
            if (a.motorista)
                car.FieldByName(QStringLiteral("carmotparcod"))->SetAsInteger(*a.motorista);
            if (a.veiculo)
                car.FieldByName(QStringLiteral("carveicod"))->SetAsInteger(*a.veiculo);
            car.Post();
            modulo.AplicaCarregamento();
            novo = car.FieldByName(QStringLiteral("carcod"))->AsInteger();
            car.CommitUpdates();
            carregamento = novo;
        }
        // The loading before its invoices, as every writer of both takes
        // them: one excluded or moved by another workstation since the
        // screen read it receives nothing.
        if (carregamento && !a.novoCarregamento && !a.semCarregamento) {
            // An existing loading is locked and tested against the status the screen read. A
            // loading that was already excluded when it was read is refused as well.
            QString recusa = RecusaCarregamentoCarregado(*carregamento, empresa, a.statusCarregamento);
            if (recusa.isEmpty() && a.statusCarregamento.trimmed() == QLatin1String("EX"))
                recusa = QStringLiteral("O carregamento %1 foi excluído.").arg(*carregamento);
            if (!recusa.isEmpty())
                throw Exception(recusa);
        }
        // Each invoice locked, in code order on every workstation, and still
        // live: one deleted since the list was read takes nothing, nor does
        // its order.
        QList<NotaAdministrada> travadas = notas;
        std::sort(travadas.begin(), travadas.end(),
                  [](const NotaAdministrada &x, const NotaAdministrada &y) { return x.nfcod < y.nfcod; });
        for (const NotaAdministrada &n : travadas) {
            // The constant 1 marks that the row exists. A deleted invoice returns no row, so
            // value(2) is invalid, reads as 0, and the invoice counts as gone.
            const QVariantList nf = RetornaValor(QStringLiteral("select coalesce(trim(nfsta),''), nfnum, 1, "
                                                                "nfempparcod from nf where nfcod = :0 for update"),
                                                 n.nfcod)
                                        .toList();
            const bool existe = nf.value(2).toInt() == 1;
            if (!existe || nf.value(0).toString() == QLatin1String("EX"))
                throw Exception(QStringLiteral("A nota fiscal %1 foi excluída depois da seleção. Selecione as notas "
                                               "novamente.")
                                    .arg(existe ? nf.value(1).toString()
                                                : QStringLiteral("de código %1").arg(n.nfcod)));
            // A loading is its company's: another company's invoice and
            // order would point at a loading they do not have.
            if (carregamento && !a.semCarregamento && nf.value(3).toInt() != empresa)
                throw Exception(QStringLiteral("A nota fiscal %1 é de outra empresa: não pode ir para o carregamento %2.")
                                    .arg(nf.value(1).toString())
                                    .arg(*carregamento));
        }
        // The updates follow the caller's order; the rows were already locked in code order above.
        // The carrier is set even for invoices that are leaving their loading.
        for (const NotaAdministrada &n : notas) {
            if (a.transportadora)
                ExecutaSQL(QStringLiteral("update nf set nftranspcod = :0 where nfcod = :1"),
                           QVariantList{*a.transportadora, n.nfcod});
            if (a.semCarregamento) {
                // Leaving the loading writes 0, not null, to the invoice's loading, vehicle and
                // driver, and to its order's loading. The driver, loading and vehicle updates
                // below are then skipped.
                ExecutaSQL(QStringLiteral("update nf set nfcarcod = 0, nfveicod = 0, nfmotparcod = 0 where nfcod = :0"),
                           n.nfcod);
                if (n.pvcod > 0)
                    ExecutaSQL(QStringLiteral("update pv set pvcarcod = 0 where pvcod = :0 and pvempparcod = :1"),
                               QVariantList{n.pvcod, n.empresa});
                continue;
            }
            if (a.motorista)
                ExecutaSQL(QStringLiteral("update nf set nfmotparcod = :0 where nfcod = :1"),
                           QVariantList{*a.motorista, n.nfcod});
            if (carregamento) {
                ExecutaSQL(QStringLiteral("update nf set nfcarcod = :0 where nfcod = :1"),
                           QVariantList{*carregamento, n.nfcod});
                if (n.pvcod > 0)
                    ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod = :1 and pvempparcod = :2"),
                               QVariantList{*carregamento, n.pvcod, n.empresa});
            }
            if (a.veiculo)
                ExecutaSQL(QStringLiteral("update nf set nfveicod = :0 where nfcod = :1"),
                           QVariantList{*a.veiculo, n.nfcod});
        }
        // The result is the new loading's code, or 0 when no loading was created.
        return novo;
    });
}

} // namespace kv
