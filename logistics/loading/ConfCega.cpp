/*
 * Implements the blind check: two spreads of a quantity over order items that need no database,
 * the company's switches, the model of one confcega row, and the counting, release and lookup
 * steps. A check is created with no target, and VinculaAlvoConferencia then gives it a loading or
 * order. LancaItemConferencia records each count and CompletaItensConferencia adds zero rows, then
 * Liberar writes the loaded quantities and the release flags. Each of these steps calls
 * TravaAlvoConferencia first, inside its transaction, so they are serialized on the loading or
 * order row. The transactional functions start, confirm or undo through TControleTransacao, keyed
 * by the address of their own static token, and rethrow any failure.
 */
#include "logistics/loading/ConfCega.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "logistics/loading/MontagemCarregamento.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/PedidoCarregado.h"

#include <numeric>

namespace kv {

namespace {

// Folds with a default-constructed Decimal as the start, so an empty list yields that default; the
// callers test its sign before dividing by it.
Decimal soma(const std::vector<Decimal> &valores)
{
    return std::accumulate(valores.begin(), valores.end(), Decimal());
}

// The integer part, truncated toward zero, of a × b / c; the product is
// exact, so a share that is a whole number is never cut one unit short.
Decimal parteInteira(const Decimal &a, const Decimal &b, const Decimal &c)
{
    // Example: a = 3, b = -1, c = 4 gives -3 / 4 = -0.75, which truncates to 0. A negative share
    // is never rounded further from zero, so an item never loses more than its exact share.
    return (a * b).divide(c, 0, Rounding::TowardZero);
}

// Takes r from the items in order, each down to zero at most.
void retiraEmOrdem(std::vector<Decimal> &itens, Decimal r)
{
    // Example: items [0.5, 2] with r = 1. The first gives 0.5, leaving [0, 2] and r = 0.5, and the
    // second gives 0.5, leaving [0, 1.5]. If r exceeds the items' total, the rest is left untaken
    // and nothing reports it.
    for (auto &item : itens) {
        if (r.sign() <= 0)
            return;
        const Decimal tirar = item < r ? item : r;
        if (tirar.sign() > 0) {
            item -= tirar;
            r -= tirar;
        }
    }
}

} // namespace

// ------------------------------------------------------------ spreads

std::optional<std::vector<Decimal>> RateiaConferencia(const Decimal &separada, const std::vector<Decimal> &atendidas)
{
    // Refused when less is attended than counted, or when nothing (or less than nothing) is
    // attended; this also avoids dividing by zero below.
    const Decimal romaneio = soma(atendidas);
    if (romaneio < separada || romaneio.sign() <= 0)
        return std::nullopt;
    // Never positive here. When the count equals what is attended it is 0, every share is 0, and
    // the items come back unchanged.
    const Decimal diferenca = separada - romaneio;
    std::vector<Decimal> resultado;
    resultado.reserve(atendidas.size());
    // Example: separada 5 and atendidas [3, 4] give romaneio 7 and diferenca -2. The shares are
    // -6/7, truncated to 0, and -8/7, truncated to -1, so resultado is [3, 3] with sum 6. The
    // excess 1 comes off the first item, giving [2, 3].
    for (const Decimal &a : atendidas)
        resultado.push_back(a + parteInteira(a, diferenca, romaneio));
    // The shares are truncated toward zero and the difference is never
    // positive, so the sum is never below the count: the rest comes off
    // the first item, and off the next ones where the first has too little
    // (a fractional item of a product never counted would go negative).
    retiraEmOrdem(resultado, soma(resultado) - separada);
    return resultado;
}

// The upper bound is checked before the sign, so a negative Q that is also above the total gets
// the first message.
std::vector<Decimal> RateiaDivergencia(const Decimal &q, const std::vector<Decimal> &atendidas)
{
    const Decimal total = soma(atendidas);
    if (q > total)
        throw ERecusaQuantidade(
            QStringLiteral("A qtde. atendida no carregamento não pode ser maior que a qtde atendida no pedido."));
    if (q.sign() < 0)
        throw ERecusaQuantidade(QStringLiteral("A quantidade não pode ser negativa."));
    // With a total of zero or below there is nothing to share in proportion, so the items come
    // back as given.
    if (total.sign() <= 0)
        return atendidas;
    // Never positive, because Q ≤ total. Example: q 5 and atendidas [3, 4] give d = -2 and items
    // [3, 3], so t = 6 and the branch below takes one unit from the first item, giving [2, 3].
    const Decimal d = q - total;
    std::vector<Decimal> itens;
    itens.reserve(atendidas.size());
    for (const Decimal &a : atendidas)
        itens.push_back(a + parteInteira(a, d, total));
    const Decimal t = soma(itens);
    const Decimal um(1);
    // Example of a fraction: q 2.5 and atendidas [1, 2] give d = -0.5. Both shares truncate to 0,
    // so t = 3 and r = 0.5. The whole-unit loop is skipped, and retiraEmOrdem takes 0.5 from the
    // first item, giving [0.5, 2].
    if (t > q) {
        Decimal r = t - q;
        bool tirou = true;
        // Each pass takes at most one unit per item. It ends when less than a unit is owed or when
        // a full pass found no item holding a whole unit. In either case retiraEmOrdem then
        // settles the rest from the first item on.
        while (r >= um && tirou) {
            tirou = false;
            for (auto &item : itens) {
                if (r < um)
                    break;
                if (item >= um) {
                    item -= um;
                    r -= um;
                    tirou = true;
                }
            }
        }
        retiraEmOrdem(itens, r);
    } else if (t < q) {
        // The mirror case: units are given back instead of taken.
        Decimal r = q - t;
        bool deu = true;
        while (r >= um && deu) {
            deu = false;
            for (size_t i = 0; i < itens.size() && r >= um; ++i) {
                // An item gets a unit only while it stays within what it attends, so no item ends
                // above its own attended quantity.
                if (itens[i] + um <= atendidas[i]) {
                    itens[i] += um;
                    r -= um;
                    deu = true;
                }
            }
        }
        // Fractions, or units no item could take whole, fill items from the first on, each capped
        // at its room left under its attended quantity.
        for (size_t i = 0; i < itens.size() && r.sign() > 0; ++i) {
            const Decimal folga = atendidas[i] - itens[i];
            const Decimal dar = folga < r ? folga : r;
            if (dar.sign() > 0) {
                itens[i] += dar;
                r -= dar;
            }
        }
    }
    return itens;
}

// ------------------------------------------------------------ configuration

ConfiguracaoConfCega LeConfiguracaoConfCega(int empresa)
{
    // Each column is coalesced, so a row with nulls still reads as 'N', 0 and 0.
    const QVariantList linha =
        RetornaValor(QStringLiteral("select coalesce(conf_usa_conf_cega,'N'), coalesce(conf_tipo_conf_cega,0), "
                                    "coalesce(conf_modo_produto,0) from conf where confempparcod=:0"),
                     empresa)
            .toList();
    ConfiguracaoConfCega c;
    // No conf row for the company: the defaults stand (not used, order type, typed quantities).
    if (linha.size() < 3)
        return c;
    // Only an exact "S" turns the check on; any other text leaves it off.
    c.usa = linha[0].toString() == QLatin1String("S");
    c.tipo = linha[1].toInt();
    c.modo = linha[2].toInt();
    return c;
}

// ------------------------------------------------------------ the check's loading or order

void TravaAlvoConferencia(int tipo, int codigo, int empresa, int usuario, bool pedidos)
{
    // Any nonzero type is treated as a loading here.
    const bool carregamento = tipo != 0;
    // The loading's or the order's own rule locks the row and compares its
    // status with the separation every step of the check starts from.
    QString recusa = carregamento ? RecusaCarregamentoCarregado(codigo, empresa, QStringLiteral("MP"))
                                  : RecusaPedidoCarregado(PedidoCarregado{empresa, codigo, QStringLiteral("MP"),
                                                                          pedidos ? usuario : 0});
    // A refusal from the target's rule is raised before the release flag is read.
    if (!recusa.isEmpty())
        throw ERecusaConferencia(recusa);
    // Read under that lock: the release sets the flag under it too.
    if (RetornaValor(carregamento ? QStringLiteral("select coalesce(car_conf_cega_liberado,'N') from car where carcod = "
                                                   ":0 and carempparcod = :1")
                                  : QStringLiteral("select coalesce(pv_conf_cega_liberado,'N') from pv where pvcod = :0 "
                                                   "and pvempparcod = :1"),
                     QVariantList{codigo, empresa})
            .toString()
        == QLatin1String("S"))
        throw ERecusaConferencia(carregamento ? QStringLiteral("Este carregamento já foi liberado.")
                                              : QStringLiteral("Este pedido já foi liberado."));
    // An order check, or a step called without `pedidos`, stops after the target itself, and the
    // loading's orders are not locked.
    if (!carregamento || !pedidos)
        return;
    // After the loading, its orders in code order, as every writer that
    // locks both takes them.
    auto q = AbreConsulta(QStringLiteral("select pvcod from pv where pvempparcod = :0 and pvcarcod = :1 order by pvcod"),
                          QVariantList{empresa, codigo});
    // The codes are read out in full before any order's rule runs its own statements.
    QList<int> lista;
    for (; !q->Eof(); q->Next())
        lista << q->FieldByName(QStringLiteral("pvcod"))->AsInteger();
    for (int pedido : lista) {
        // Here the user is always passed, so each order is also refused while another user has it
        // open.
        recusa = RecusaPedidoCarregado(PedidoCarregado{empresa, pedido, QStringLiteral("MP"), usuario});
        if (!recusa.isEmpty())
            throw ERecusaConferencia(recusa);
    }
}

// ------------------------------------------------------------ model

void ModeloConfCega::Configurar()
{
    // The switches are read once, here; the type then decides which listing and search statements
    // the model uses.
    m_conf = LeConfiguracaoConfCega(CodigoEmpresa);
    Tabela = QStringLiteral("confcega");
    CamposChave = QStringList{QStringLiteral("cccod"), QStringLiteral("ccempparcod")};
    Sequencia = QStringLiteral("confcega_cccod_seq");
    CampoChave = QStringLiteral("cccod");
    CampoDescricao = QStringLiteral("cccod");
    Entidade = QStringLiteral("a Conferência");
    // Only the current company's checks: the release writes the loading and
    // its orders with the current company.
    const QString empresa = QString::number(CodigoEmpresa);
    // The company code is pasted into the SQL as digits. Only the search's typed code is a
    // parameter (:0), matched with LIKE against the code as text.
    if (m_conf.tipo != 0) {
        SqlListagem = QStringLiteral("select cccod,carcod as Carregamento,carsta as Sta from confcega join car on "
                                     "carcod = cccarcod and carempparcod = ccempparcod where ccempparcod = ")
                      + empresa + QStringLiteral(" order by cccod desc");
        // The search offers only live checks (not 'EX') whose loading is still in separation,
        // while the listing shows every status.
        SqlBusca = QStringLiteral("select cccod,carcod as Carregamento,carsta as Sta from confcega join car on "
                                  "carcod = cccarcod and carempparcod = ccempparcod where ccempparcod = ")
                   + empresa
                   + QStringLiteral(" and ccsta <> 'EX' and carsta = 'MP' and cast(carcod as varchar(254)) like :0 "
                                    "order by cccod desc");
    } else {
        // The order listing joins the customer through par, so an order whose customer row is gone
        // is not listed.
        SqlListagem = QStringLiteral("select cccod,pvcod,pardes from confcega join pv on pvcod = ccpvcod and "
                                     "pvempparcod = ccempparcod join par on parcod = pvcliparcod where ccempparcod = ")
                      + empresa + QStringLiteral(" order by cccod desc");
        SqlBusca = QStringLiteral("select cccod,pvcod as Pedido,pardes as Cliente from confcega join pv on pvcod = "
                                  "ccpvcod and pvempparcod = ccempparcod join par on parcod = pvcliparcod where "
                                  "ccempparcod = ")
                   + empresa
                   + QStringLiteral(" and ccsta <> 'EX' and pvsta in ('MP') and cast(pvcod as varchar(254)) like :0 "
                                    "order by cccod desc");
    }
}

// Both targets start at 0. VinculaAlvoConferencia later fills exactly one of them, chosen by the
// type.
void PreencheNovaConferencia(TDataSet *dataSet, const ConfiguracaoConfCega &conf)
{
    dataSet->FieldByName(QStringLiteral("ccempparcod"))->SetAsInteger(CodigoEmpresa);
    dataSet->FieldByName(QStringLiteral("ccfunparcod"))->SetAsInteger(FuncionarioUsuario().toInt());
    dataSet->FieldByName(QStringLiteral("cccarcod"))->SetAsInteger(0);
    dataSet->FieldByName(QStringLiteral("ccpvcod"))->SetAsInteger(0);
    dataSet->FieldByName(QStringLiteral("ccdata"))->SetAsDateTime(DataHoraServidor());
    dataSet->FieldByName(QStringLiteral("ccsta"))->SetAsString(QStringLiteral("AA"));
    dataSet->FieldByName(QStringLiteral("cc_tipo_conf_cega"))->SetAsInteger(conf.tipo);
    dataSet->FieldByName(QStringLiteral("cc_modo_produto"))->SetAsInteger(conf.modo);
}

void ModeloConfCega::NovoRegistro(TDataSet *dataSet)
{
    PreencheNovaConferencia(dataSet, m_conf);
}

// Returns 0 when there is no dataset, the dataset is closed or the field is null; the header
// queries then look for code 0.
int ModeloConfCega::campo(const char *nome) const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return 0;
    TField *f = ds->FieldByName(QLatin1String(nome));
    return f->IsNull() ? 0 : f->AsInteger();
}

// The loading branch takes the company from the check row, while the order branch uses the current
// company.
QVariantList ModeloConfCega::DadosCabecalho() const
{
    if (m_conf.tipo != 0) {
        // The loading's orders that attend something, their items that are
        // loaded, and those of a sale operation (the deliveries).
        return RetornaValor(
                   QStringLiteral(
                       "select carcadhorario, "
                       "(select count(*) from pv where pvcarcod = carcod and pvempparcod = carempparcod and "
                       "pvvltotalatecar > 0) as qtdepv, "
                       "(select coalesce(sum(pvvltotalatecar),0) from pv where pvcarcod = carcod and pvempparcod = "
                       "carempparcod and pvvltotalatecar > 0) as valorate, "
                       "(select coalesce(sum(uvepesobruto * pviqtdeatecar),0) from pv join pvi on pvipvcod = pvcod and "
                       "pvipvempparcod = pvempparcod join uve on uvecod = pviuvecod where pvcarcod = carcod and "
                       "pvempparcod = carempparcod and pviqtdeatecar > 0) as pesob, "
                       "(select coalesce(sum(uvevolume * pviqtdeatecar),0) from pv join pvi on pvipvcod = pvcod and "
                       "pvipvempparcod = pvempparcod join uve on uvecod = pviuvecod where pvcarcod = carcod and "
                       "pvempparcod = carempparcod and pviqtdeatecar > 0) as vol, "
                       "(select count(*) from pv join opnf on opnfcod = pvopnfcod where pvcarcod = carcod and "
                       "pvempparcod = carempparcod and pvvltotalatecar > 0 and opnftopnfcod = 'VE') as QtdeEntrega, "
                       "carsta from car where carcod = :0 and carempparcod = :1"),
                   QVariantList{campo("cccarcod"), campo("ccempparcod")})
            .toList();
    }
    // Columns, in order: customer code, customer name, creation time, attended value and status.
    return RetornaValor(QStringLiteral("select pvcliparcod,pardes,pvcadhorario,pvvltotalate,pvsta from pv join par on "
                                       "parcod = pvcliparcod where pvcod =:0 and pvempparcod =:1"),
                        QVariantList{campo("ccpvcod"), CodigoEmpresa})
        .toList();
}

// The order is updated first. Its loaded total is the sum of each item's rounded price × loaded
// quantity, computed from the items directly, so it does not depend on the item update that
// follows.
void ModeloConfCega::AtualizarPedido(int pedido, int volumes, const QString &texto) const
{
    // An order without items gets a total of 0 through coalesce rather than null.
    ExecutaSQL(QStringLiteral("update pv set pv_conf_cega_liberado = 'S', pvvol = :0, pvvltotalatecar = (select "
                              "coalesce(sum(f_arredonda(pvivlven * pviqtdeatecar, 2)),0) from pvi where pvipvcod = "
                              "pvcod and pvipvempparcod = pvempparcod) where pvcod = :1 and pvempparcod = :2"),
               QVariantList{volumes, pedido, CodigoEmpresa});
    // Only lines whose stored total differs are rewritten. "is distinct from" also catches a null
    // total, and unchanged lines keep their last user, time and action.
    ExecutaSQL(QStringLiteral("update pvi set pvivltotal = f_arredonda(pvivlven * pviqtdeatecar, 2), pvialtusuparcod = "
                              ":0, pvialthorario = now(), pviacao = :1 where pvipvcod = :2 and pvipvempparcod = :3 and "
                              "pvivltotal is distinct from f_arredonda(pvivlven * pviqtdeatecar, 2)"),
               QVariantList{CodigoUsuario, QStringLiteral("ATUALIZACAO DE VALOR TOTAL - ") + texto, pedido,
                            CodigoEmpresa});
}

// Releases the order named on the check row, with the one volume count typed for it.
void ModeloConfCega::LiberarPedido(int volumes, const QString &texto) const
{
    AtualizarPedido(campo("ccpvcod"), volumes, texto);
}

void ModeloConfCega::LiberarCarregamento(const QList<TPedidoVolume> &volumes, const QString &texto) const
{
    const int carregamento = campo("cccarcod");
    // The loading's flag is set before its orders, following the lock order loading first, then
    // orders.
    ExecutaSQL(QStringLiteral("Update car set car_conf_cega_liberado = 'S' where carempparcod = :0 and carcod = :1"),
               QVariantList{CodigoEmpresa, carregamento});
    // Each order once, however many of its items attend something.
    auto q = AbreConsulta(QStringLiteral("select distinct pvcod from pv join pvi on pvipvcod = pvcod and pvipvempparcod "
                                         "= pvempparcod where pvempparcod = :0 and pvcarcod = :1 and pviqtdeate > 0 "
                                         "order by pvcod"),
                          QVariantList{CodigoEmpresa, carregamento});
    QList<int> pedidos;
    for (; !q->Eof(); q->Next())
        pedidos << q->FieldByName(QStringLiteral("pvcod"))->AsInteger();
    for (int pedido : pedidos) {
        int volume = 0;
        // The first entry for the order wins. An order missing from the list gets 0 volumes.
        for (const TPedidoVolume &v : volumes)
            if (v.Pedido == pedido) {
                volume = v.Volume;
                break;
            }
        AtualizarPedido(pedido, volume, texto);
    }
}

void ModeloConfCega::Liberar(const QList<ItemLiberado> &itens, const QList<TPedidoVolume> &volumes, int volumePedido,
                             const QString &texto) const
{
    // Only the address matters: it identifies this function as the owner of the transaction it
    // starts, confirms or undoes.
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // Under the lock a second analysis of the same loading waits for
        // the first and then finds it released; only what the analysis
        // listed, still in separation, is released, each of a loading's
        // orders asked too: one invoiced, excluded or opened by another
        // user since keeps its items' values.
        const bool carregamento = PorCarregamento();
        // `pedidos` is true, so for a loading each of its orders is locked in code order and
        // refused while another user has it open.
        TravaAlvoConferencia(Tipo(), campo(carregamento ? "cccarcod" : "ccpvcod"), CodigoEmpresa, CodigoUsuario, true);
        // Every item in one statement (a loading of hundreds of orders is
        // thousands of items), each by its line, and only items of the
        // check's loading or order.
        if (!itens.isEmpty()) {
            QStringList pedidos, linhas, quantidades;
            for (const ItemLiberado &i : itens) {
                // Refused before any statement runs. An empty quantity goes in as NULL and is
                // stored as NULL.
                if (i.qtdeAteCar && i.qtdeAteCar->sign() < 0)
                    throw ERecusaQuantidade(QStringLiteral("A quantidade não pode ser negativa."));
                pedidos << QString::number(i.pedido);
                linhas << QString::number(i.seq);
                quantidades << (i.qtdeAteCar ? i.qtdeAteCar->toString() : QStringLiteral("NULL"));
            }
            // Builds array literals. Example: items (10,1,3), (10,2,none) and (12,1,1.5) give
            // {10,10,12}, {1,2,1} and {3,NULL,1.5}. unnest zips these into the rows v(pv, seq, q).
            const auto lista = [](const QStringList &l) { return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}'); };
            const QVariantList valores{lista(pedidos), lista(linhas), lista(quantidades), CodigoEmpresa,
                                       campo(carregamento ? "cccarcod" : "ccpvcod")};
            const QString origem = QStringLiteral(
                "unnest(cast(:0 as integer[]), cast(:1 as integer[]), cast(:2 as numeric[])) as v(pv, seq, q)");
            // Lines of an order outside the check's loading or order match nothing, so they are
            // neither tested nor written, and nothing reports it.
            const QString condicao =
                QStringLiteral(" where pvipvcod = v.pv and pvipvempparcod = :3 and pviseq = v.seq and exists (select 1 "
                               "from pv where pvcod = pvipvcod and pvempparcod = pvipvempparcod and ")
                + (carregamento ? QStringLiteral("pvcarcod = :4)") : QStringLiteral("pvcod = :4)"));
            // Tested against what each line attends now, under the lock.
            if (ExisteRegistro(QStringLiteral("select 1 from pvi, ") + origem + condicao
                                   + QStringLiteral(" and v.q > coalesce(pviqtdeate, 0)"),
                               valores))
                throw ERecusaQuantidade(
                    QStringLiteral("A qtde. atendida no carregamento não pode ser maior que a qtde. atendida no pedido."));
            // One statement for all lines. Any failure reaches the catch and undoes the whole
            // release.
            ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = v.q from ") + origem + condicao, valores);
        }
        // Runs after the quantities are written, so the totals recomputed by AtualizarPedido use
        // the new loaded quantities.
        if (carregamento)
            LiberarCarregamento(volumes, texto);
        else
            LiberarPedido(volumePedido, texto);
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        // Rolls back everything since the lock, refusals included, then raises the same exception
        // to the caller.
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

// ------------------------------------------------------------ counting

int ConferenciaViva(int tipo, int codigo, int empresa, int exceto)
{
    // When several live checks hold the target, the one with the lowest code is reported.
    return RetornaValor(QStringLiteral("select cccod from confcega where ccempparcod = :0 and ccsta <> 'EX' and cccod <> "
                                       ":1 and ")
                            + (tipo != 0 ? QStringLiteral("cccarcod = :2") : QStringLiteral("ccpvcod = :2"))
                            + QStringLiteral(" order by cccod limit 1"),
                        QVariantList{empresa, exceto, codigo})
        .toInt();
}

void VinculaAlvoConferencia(int cccod, int tipo, int codigo, int empresa, int usuario)
{
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        const bool carregamento = tipo != 0;
        // Without `pedidos`: the loading's orders are not locked and an order open by another user
        // does not block the link.
        TravaAlvoConferencia(tipo, codigo, empresa, usuario, false);
        // Tested under the lock. A second workstation waits here for the first one's commit and
        // then finds its check.
        if (const int outra = ConferenciaViva(tipo, codigo, empresa, cccod))
            throw ERecusaConferencia(
                (carregamento ? QStringLiteral("Este carregamento já está na conferência ")
                              : QStringLiteral("Este pedido já está na conferência "))
                + QString::number(outra) + QLatin1Char('.'));
        // A check deleted meanwhile takes nothing.
        if (RetornaValor(QStringLiteral("update confcega set ")
                             + (carregamento ? QStringLiteral("cccarcod") : QStringLiteral("ccpvcod"))
                             + QStringLiteral(" = :0, ccaltusuparcod = :1, ccalthorario = now() where cccod = :2 and "
                                              "ccempparcod = :3 and ccsta <> 'EX' returning cccod"),
                         QVariantList{codigo, usuario, cccod, empresa})
                .toInt()
            != cccod)
            throw ERecusaConferencia(QStringLiteral("Esta conferência foi excluída."));
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

namespace {

// The loading's orders (type 1) or the order, as a condition on pv; the
// code is parameter :codigo.
QString alvoPedidos(int tipo, const char *parametro)
{
    // Example: type 1 with ":1" gives "pvcarcod = :1", and type 0 with "p.alvo" gives "pvcod =
    // p.alvo". The text is pasted as it is, so it must be a placeholder or a column name.
    return (tipo != 0 ? QStringLiteral("pvcarcod = ") : QStringLiteral("pvcod = ")) + QLatin1String(parametro);
}

} // namespace

// Runs outside any lock. If the value does not convert, the default Decimal is returned.
Decimal QtdeRequisitada(int tipo, int codigo, int empresa, int produto, int embalagem)
{
    Decimal d;
    Decimal::fromVariant(RetornaValor(QStringLiteral("select coalesce(sum(pviqtdeate),0) from pv join pvi on pvipvcod = "
                                                     "pvcod and pvipvempparcod = pvempparcod where pvempparcod = :0 and ")
                                          + alvoPedidos(tipo, ":1")
                                          + QStringLiteral(" and pviprocod = :2 and pviuvecod = :3"),
                                      QVariantList{empresa, codigo, produto, embalagem}),
                         &d);
    return d;
}

namespace {

// Declared ahead so LancaItemConferencia can call it before its definition.
Decimal gravaContagem(const ContagemConferencia &c);

} // namespace

Decimal LancaItemConferencia(const ContagemConferencia &c)
{
    // Checked in this order before any transaction opens, so an incomplete count locks and writes
    // nothing.
    if (c.codigo <= 0)
        throw ERecusaConferencia(c.tipo != 0 ? QStringLiteral("Informe o Carregamento da conferência.")
                                             : QStringLiteral("Informe o Pedido da conferência."));
    if (c.produto <= 0)
        throw ERecusaConferencia(QStringLiteral("Informe o produto."));
    if (c.embalagem <= 0)
        throw ERecusaConferencia(QStringLiteral("Informe a embalagem de venda."));
    if (c.qtde.sign() <= 0)
        throw ERecusaConferencia(QStringLiteral("A quantidade deve ser maior que zero!"));
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // The target is locked before the conditional write. The count is returned only after the
        // commit succeeds.
        TravaAlvoConferencia(c.tipo, c.codigo, c.empresa, c.usuario, false);
        const Decimal contado = gravaContagem(c);
        TControleTransacao::ConfirmarTransacao(&dono);
        return contado;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

namespace {

Decimal gravaContagem(const ContagemConferencia &c)
{
    // Example with a stored count of 4 and a scan of 1: accumulating gives 5, while replacing
    // gives 1.
    const QString resultante =
        c.acumula ? QStringLiteral("cci.cciqtde + excluded.cciqtde") : QStringLiteral("excluded.cciqtde");
    // Parameters are bound by position, each once: the values come in
    // through the first table.
    const QVariant gravado = RetornaValor(
        QStringLiteral("with p as (select cast(:0 as integer) as cc, cast(:1 as integer) as emp, cast(:2 as integer) as "
                       "pro, cast(:3 as integer) as uve, cast(:4 as numeric) as qt, cast(:5 as integer) as usu, cast(:6 "
                       "as integer) as alvo), req as (select coalesce(sum(pviqtdeate),0) as q from p cross join pv join "
                       "pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod where pvempparcod = p.emp and ")
            + alvoPedidos(c.tipo, "p.alvo")
            + QStringLiteral(" and pviprocod = p.pro and pviuvecod = p.uve) "
                             "insert into cci (ccicccod, cciccempparcod, cciprocod, cciuvecod, cciqtde, ccicadusuparcod, "
                             "ccicadhorario) select p.cc, p.emp, p.pro, p.uve, p.qt, p.usu, now() from p cross join req "
                             "where p.qt <= req.q on conflict (ccicccod, cciprocod, cciuvecod) do update set cciqtde = ")
            + resultante
            + QStringLiteral(", ccialtusuparcod = excluded.ccicadusuparcod, ccialthorario = now() where ") + resultante
            + QStringLiteral(" <= (select q from req) returning cciqtde"),
        QVariantList{c.cccod, c.empresa, c.produto, c.embalagem, c.qtde.toString(), c.usuario, c.codigo});
    Decimal contado;
    // No row returned, a value that does not convert, or a count not above zero all read as an
    // oversized count and raise the same refusal.
    if (!gravado.isValid() || !Decimal::fromVariant(gravado, &contado) || contado.sign() <= 0)
        throw ERecusaConferencia(QStringLiteral("A quantidade informada é SUPERIOR à quantidade requisitada!"));
    return contado;
}

} // namespace

// Opens no transaction of its own. It needs the caller's transaction for the lock to last until
// the save commits.
void CompletaItensConferencia(int cccod, int tipo, int codigo, int empresa, int usuario)
{
    TravaAlvoConferencia(tipo, codigo, empresa, usuario, false);
    // Every product and packaging pair of the target's items is listed once, whether or not the
    // item attends anything. Pairs already counted keep their quantity through "do nothing".
    ExecutaSQL(QStringLiteral("with p as (select cast(:0 as integer) as cc, cast(:1 as integer) as emp, cast(:2 as "
                              "integer) as usu, cast(:3 as integer) as alvo) insert into cci (ccicccod, cciccempparcod, "
                              "cciprocod, cciuvecod, cciqtde, ccicadusuparcod, ccicadhorario) select distinct p.cc, "
                              "p.emp, pviprocod, pviuvecod, 0, p.usu, now() from p cross join pv join pvi on pvipvcod = "
                              "pvcod and pvipvempparcod = pvempparcod where pvempparcod = p.emp and ")
                   + alvoPedidos(tipo, "p.alvo")
                   + QStringLiteral(" on conflict (ccicccod, cciprocod, cciuvecod) do nothing"),
               QVariantList{cccod, empresa, usuario, codigo});
}

// The target is not locked. Once marked 'EX', the check no longer counts for ConferenciaViva or
// for the lookups below, so its loading or order is offered again.
void ExcluiConferencia(int cccod, int empresa)
{
    ExecutaSQL(QStringLiteral("update confcega set ccsta =:0 where cccod =:1 and ccempparcod =:2"),
               QVariantList{QStringLiteral("EX"), cccod, empresa});
}

// Example: with exceto 15, a loading already taken by check 15 is still listed, so that check's
// own field accepts it again.
QString SqlCarregamentosConferencia(int empresa, int exceto)
{
    return QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ") + QString::number(empresa)
           + QStringLiteral(" and cast(carcod as varchar(254)) like :0 and carsta = 'MP' and "
                            "coalesce(car_conf_cega_liberado,'N') = 'N' and not exists (select 1 from confcega where "
                            "cccarcod = carcod and ccempparcod = carempparcod and ccsta <> 'EX' and cccod <> ")
           + QString::number(exceto) + QStringLiteral(") order by carcod desc");
}

// Offered only when the order's operation has status 'G' or 'GC', the order is in separation and
// the order is not yet released.
QString SqlPedidosConferencia(int empresa, int exceto)
{
    return QStringLiteral("select pvcod as Codigo,pvempparcod as Empresa,pardes as Cliente from pv join opnf on opnfcod = "
                          "pvopnfcod join par on parcod = pvcliparcod where pvempparcod = ")
           + QString::number(empresa)
           + QStringLiteral(" and cast(pvcod as varchar(254)) like :0 and opnfsta in ('G','GC') and pvsta in ('MP') and "
                            "coalesce(pv_conf_cega_liberado,'N') = 'N' and not exists (select 1 from confcega where "
                            "ccpvcod = pvcod and ccempparcod = pvempparcod and ccsta <> 'EX' and cccod <> ")
           + QString::number(exceto) + QStringLiteral(") order by pvcod desc");
}

QString ValidaProdutoAnalisado(const ProdutoAnalisado &p)
{
    const auto numero = [](const Decimal &d) { return d.format(u"#,##0.00"); };
    // A product never counted reads as the default Decimal, and so does an absent spread below.
    const Decimal s = p.separada.value_or(Decimal());
    const QString produto = QStringLiteral("\r\nProduto: ") + QString::number(p.produto) + QStringLiteral(" - ")
                            + p.descricao + QLatin1Char(' ') + p.embalagem;
    // Tested first. Example: 5 counted against 4 attended reports this message rather than the
    // spread.
    if (p.romaneio < s)
        return QStringLiteral("A quantidade separada não pode ser maior que a quantidade pedida no romaneio.") + produto
               + QStringLiteral("\r\nQtde Separada : ") + numero(s) + QStringLiteral("\r\nQtde Romaneio: ")
               + numero(p.romaneio);
    const Decimal rateada = p.rateada.value_or(Decimal());
    // Exact comparison. Example: 5 counted with a spread adding up to 4 is refused, and any
    // difference, even a fraction, blocks the release.
    if (rateada != s)
        return QStringLiteral("A quantidade separada não está rateada corretamente.") + produto
               + QStringLiteral("\r\nQtde Separada : ") + numero(s) + QStringLiteral("\r\nQtde informada: ")
               + numero(rateada);
    return QString();
}

// Any volume of zero or below fails, and the first such order in list order is reported. An empty
// list passes.
QString ValidaVolumes(const QList<TPedidoVolume> &volumes)
{
    for (const TPedidoVolume &v : volumes)
        if (v.Volume < 1)
            return QStringLiteral("Preencha o Volume do Pedido: ") + QString::number(v.Pedido);
    return QString();
}

} // namespace kv
