/*
 * Builds the statements for assembling a loading from orders, and runs its save steps. The
 * candidate and tree listings share the loadable-status test, the conf_cega clause from
 * ClausulaConfCega and the code lists checked by listaCodigos. LePedidosArvore turns tree rows
 * into PedidoArvore values, and TotaisCarregamentoBanco sums a saved loading in one row. On save,
 * GravaPedidosCarregamento numbers a new loading and locks the touched orders and their stock by
 * company, then code. It rechecks the new orders with PedidoDisponivel, then links or releases
 * each through VinculaPedido and LiberaPedido. The for update row locks hold only within the
 * caller's transaction.
 */
#include "logistics/loading/MontagemCarregamento.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "logistics/loading/ModeloMotorista.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/TFormInfoPedidoCorte.h"

#include <QRegularExpression>

#include <algorithm>

namespace kv {

bool ConfirmaCortes(const std::vector<ChavePedido> &pedidos)
{
    // Only orders of the session's company go on to ContinuaComCortes; orders of other companies
    // on the same loading are left out.
    QList<int> codigos;
    for (const ChavePedido &p : pedidos)
        if (p.second == CodigoEmpresa)
            codigos << p.first;
    return ContinuaComCortes(codigos);
}

namespace {

// The order statuses the company's configuration loads.
const QString kStatusCarregavel = QStringLiteral(
    "case when (select confcarregpvsta from conf where confempparcod=pvempparcod)='A' then pvsta='AA' "
    "when (select confcarregpvsta from conf where confempparcod=pvempparcod)='M' then pvsta='MP' "
    "when (select confcarregpvsta from conf where confempparcod=pvempparcod)='F' then pvsta='FT' "
    "else 1=0 end ");

// The lists come from the filter dialog's code boxes; they are spliced into
// the statement, so anything but codes and commas is refused.
QString listaCodigos(const QString &lista)
{
    // Only digits separated by single commas pass, with no inner spaces: '1,2,30' passes, while
    // '1, 2' or '1;2' throws.
    static const QRegularExpression codigos(QStringLiteral("^[0-9]+(,[0-9]+)*$"));
    const QString limpa = lista.trimmed();
    // Blank input skips the test and returns empty, which clausulasFiltro reads as no filter. The
    // message shows at most 40 characters of the rejected text.
    if (!limpa.isEmpty() && !codigos.match(limpa).hasMatch())
        throw Exception(QStringLiteral("Lista de códigos inválida: ") + lista.left(40));
    return limpa;
}

QString clausulasFiltro(const FiltroCarregamento &f)
{
    QString sql;
    // Each pair joins a column clause with the filter field it reads. E.g. empresas '1,2' and
    // operacoes '5', the others blank, give ' and pvempparcod in (1,2) and pvopnfcod in (5)'.
    const std::pair<const char *, const QString *> filtros[] = {{" and pvempparcod in (", &f.empresas},
                                                                 {" and pvrcaparcod in (", &f.vendedores},
                                                                 {" and cli_cg_codigo in (", &f.grupos},
                                                                 {" and pvopnfcod in (", &f.operacoes}};
    for (const auto &[clausula, lista] : filtros) {
        // A bad list in any field throws before anything is returned, so no partial filter reaches
        // a statement.
        const QString codigos = listaCodigos(*lista);
        if (!codigos.isEmpty())
            sql += QLatin1String(clausula) + codigos + QLatin1Char(')');
    }
    return sql;
}

// fromVariant's return value is not checked: d starts default-constructed and is returned as
// fromVariant leaves it.
Decimal decimalDe(const QVariant &v)
{
    Decimal d;
    Decimal::fromVariant(v, &d);
    return d;
}

} // namespace

// Adds the conf_cega condition only when conf_usa_conf_cega is 'S' and conf_tipo_conf_cega is 0.
// Under it, orders whose operation has opnfsta 'C' pass, and others need pv_conf_cega_liberado =
// 'S'. Otherwise it returns a single space, so callers can always append the result.
QString ClausulaConfCega(int empresa)
{
    const QVariantList conf =
        RetornaValor(QStringLiteral("Select conf_usa_conf_cega,conf_tipo_conf_cega from conf where confempparcod = :0"),
                     empresa)
            .toList();
    // QList::value gives an invalid QVariant past the end, so a short or empty list reads as not
    // 'S' and takes the single-space branch.
    if (conf.value(0).toString() == QLatin1String("S") && conf.value(1).toInt() == 0)
        return QStringLiteral("  and (case when opnfsta = 'C' then true else pv_conf_cega_liberado = 'S' end) = true  ");
    return QStringLiteral(" ");
}

// Candidates are orders programmed up to now, in a status the company loads, on no loading (null
// or 0), with pvvltotalate above 0 and a situation other than StatusPedidoToStr(0). The conf_cega
// clause and the filter lists follow. confCega is appended right after the closing quote, so it
// must start with a space, as ClausulaConfCega's results do.
QString SqlPedidosCandidatos(const FiltroCarregamento &filtro, const QString &confCega)
{
    return QStringLiteral("select pvcod,pvsta,pvbloq from pv join opnf on opnfcod = pvopnfcod "
                          "join cli on cliparcod = pvcliparcod where pvdtprog<=now() and ")
           + kStatusCarregavel
           + QStringLiteral("and (pvcarcod is null or pvcarcod = 0) and pvvltotalate > 0 and pvsit <> '")
           + StatusPedidoToStr(0) + QLatin1Char('\'') + confCega + clausulasFiltro(filtro)
           + QStringLiteral(" order by pvcod");
}

// Without editando, only the orders already on `carregamento` are listed. When editing, free
// orders passing the status test, confCega and the filters are listed, plus this loading's own
// orders when its code is above 0; a new loading (0) shows free orders only. The weight uses the
// order's pvpesobruto when above 0, else the summed item weights.
QString SqlPedidosArvore(bool editando, int carregamento, const FiltroCarregamento &filtro, const QString &confCega)
{
    // Items, invoices and order lines are joined by order and company:
    // order numbers repeat across companies.
    QString sql = QStringLiteral(
        "select pvcod,pvpedcli,pvcadhorario as pvdlanc, pvcliparcod,count(distinct(pvcliparcod)) as qtdecli, "
        "count(pviprocod) as qtdeitens,sum(pviqtdeatecar*pvivlven) as valor, "
        "case when pvpesobruto > 0 then pvpesobruto else sum(uvepesobruto*pviqtdeatecar) end as peso "
        ",sum(uvevolume*pviqtdeatecar) as volume, "
        "pvcarcod, rotacod, rotades, loccod,locdes, pardes, parfan, "
        "opnfcod, opnftopnfcod,(select nfnum from nf where nfpvcod=pvcod and nfempparcod=pvempparcod limit 1) as nfnum,"
        "pvempparcod "
        "from pv "
        "join pvi on pvcod=pvipvcod and pvipvempparcod=pvempparcod "
        "join pro on pviprocod=procod "
        "and pviqtdeatecar>0 "
        "join uve on pviprocod=uveprocod "
        "and pviuvecod=uvecod "
        "join cli on pvcliparcod=cliparcod "
        "join par on pvcliparcod=parcod "
        "left join cliend on cliendcod = pvcliendcod "
        "join loc on case when pvcliendcod > 0 then cliendloccod else cliloccod end = loccod "
        "join rota on locrotacod=rotacod "
        "join opnf on opnfcod=pvopnfcod "
        "where pvcanal<>'BL' "
        "and pvsta <> 'EX' "
        "and pvbloq = 'N' "
        "and pvdtprog<=now() ");
    const QString codigo = QString::number(carregamento);
    if (!editando)
        sql += QStringLiteral("and pvcarcod=") + codigo + QLatin1Char(' ');
    else
        sql += QStringLiteral("and ((") + kStatusCarregavel + QStringLiteral("and (pvcarcod is null or pvcarcod = 0)")
               + confCega + clausulasFiltro(filtro) + QStringLiteral(")")
               + (carregamento > 0 ? QStringLiteral(" or pvcarcod=") + codigo : QString()) + QStringLiteral(") ");
    // pvpesobruto is grouped on because the peso case reads it outside the sum.
    return sql + QStringLiteral("group by pvpesobruto,pvcod,pvpedcli,pvempparcod,pvcliparcod,pvcarcod,"
                                "rotacod,rotades,loccod,locdes,pardes,parfan,opnfcod,opnftopnfcod "
                                "order by rotacod,loccod,pvcliparcod,pvcod");
}

// Returns empty for a null or inactive dataset. Each field is looked up once before the loop, and
// each row becomes one PedidoArvore.
std::vector<PedidoArvore> LePedidosArvore(TDataSet *consulta)
{
    std::vector<PedidoArvore> pedidos;
    if (!consulta || !consulta->Active())
        return pedidos;
    auto campo = [consulta](const char *nome) { return consulta->FieldByName(QLatin1String(nome)); };
    TField *pvcod = campo("pvcod"), *empresa = campo("pvempparcod"), *carregamento = campo("pvcarcod"),
           *cliente = campo("pvcliparcod"), *rota = campo("rotacod"), *rotades = campo("rotades"),
           *localidade = campo("loccod"), *locdes = campo("locdes"), *pardes = campo("pardes"),
           *parfan = campo("parfan"), *operacao = campo("opnfcod"), *tipo = campo("opnftopnfcod"),
           *lancamento = campo("pvdlanc"), *itens = campo("qtdeitens"), *nota = campo("nfnum"),
           *valor = campo("valor"), *peso = campo("peso"), *volume = campo("volume");
    // RecordCount only sizes the reservation; the loop runs until Eof whatever count it reports.
    pedidos.reserve(size_t(consulta->RecordCount()));
    for (consulta->First(); !consulta->Eof(); consulta->Next()) {
        PedidoArvore p;
        p.pvcod = pvcod->AsInteger();
        p.empresa = empresa->AsInteger();
        p.carregamento = carregamento->AsInteger();
        p.cliente = cliente->AsInteger();
        p.rota = rota->AsInteger();
        p.rotades = rotades->AsString();
        p.localidade = localidade->AsInteger();
        p.locdes = locdes->AsString();
        p.pardes = pardes->AsString();
        p.parfan = parfan->AsString();
        p.operacao = operacao->AsInteger();
        p.tipoOperacao = tipo->AsString().trimmed();
        // A null launch time becomes an invalid QDateTime instead of being read through
        // AsDateTime.
        p.lancamento = lancamento->IsNull() ? QDateTime() : lancamento->AsDateTime();
        p.itens = itens->AsInteger();
        p.notaFiscal = nota->AsInteger();
        p.valor = valor->AsDecimal();
        p.peso = peso->AsDecimal();
        p.volume = volume->AsDecimal();
        pedidos.push_back(std::move(p));
    }
    // The cursor goes back to the first row so the dataset can be shown or walked again.
    consulta->First();
    return pedidos;
}

// A code of 0 or less returns zero totals and zeroes pesoLiquido without a query. Otherwise one
// row is read and its columns taken by position, 1 to 6; column 0, the creation time, is not used.
// pesoDigitado is bound as :0, which the gross-weight case reads to let an order's own pvpesobruto
// above 0 replace its summed item weights.
TotaisCarregamento TotaisCarregamentoBanco(int carregamento, int empresa, Decimal *pesoLiquido, bool pesoDigitado)
{
    TotaisCarregamento t;
    if (carregamento <= 0) {
        if (pesoLiquido)
            *pesoLiquido = Decimal();
        return t;
    }
    const QVariantList v =
        RetornaValor(
            QStringLiteral(
                "select carcadhorario as carsdhi, ( select count(pvcod) from pv where pvcarcod =carcod and "
                "pvempparcod=carempparcod and pvvltotalatecar>0 ) as qtdepv, ( select sum(pvvltotalatecar) from pv "
                "where pvcarcod=carcod and pvempparcod=carempparcod and pvvltotalatecar>0 ) as valorate, ( select "
                "sum(pesobruto) from ( select case when pvpesobruto > 0 and :0 then pvpesobruto else "
                "sum(uvepesobruto*pviqtdeatecar) end as pesobruto from pv join pvi on pvipvcod = pvcod and "
                "pvipvempparcod = pvempparcod and pviqtdeatecar > 0 join uve on pviprocod = uveprocod and pviuvecod = "
                "uvecod where pvcarcod=carcod group by pvcod,pvempparcod,pvpesobruto ) as tabpesob ) as pesob, ( "
                "select sum(pesoliq) from ( select case when pvpesoliq > 0 then pvpesoliq else "
                "sum(uvepesoliq*pviqtdeatecar) end as pesoliq from pv join pvi on pvipvcod = pvcod and "
                "pvipvempparcod = pvempparcod and pviqtdeatecar > 0 join uve on pviprocod = uveprocod and pviuvecod = "
                "uvecod where pvcarcod=carcod group by pvcod,pvempparcod,pvpesoliq ) as tabpesol ) as pesol, ( select "
                "sum(uvevolume*pviqtdeatecar) from pv join pvi on pvipvcod=pvcod and pvipvempparcod=pvempparcod and "
                "pviqtdeatecar>0 join uve on pviprocod=uveprocod and pviuvecod=uvecod where pvcarcod=carcod ) as vol, "
                "( select sum(case when opnftopnfcod in ('VE') then 1 else 0 end) from pv join opnf on "
                "opnfcod=pvopnfcod where pvcarcod=carcod and pvempparcod=carempparcod and pvvltotalatecar>0 ) as "
                "QtdeEntrega from car where carcod=:0 and carempparcod=:1 "),
            QVariantList{pesoDigitado, carregamento, empresa})
            .toList();
    t.pedidos = v.value(1).toInt();
    t.valor = decimalDe(v.value(2));
    t.peso = decimalDe(v.value(3));
    if (pesoLiquido)
        *pesoLiquido = decimalDe(v.value(4));
    // The volume passes through ParteInteira and back into a Decimal. The delivery count, a sum of
    // 1 for each 'VE' operation order, goes through it too.
    t.volume = Decimal(ParteInteira(decimalDe(v.value(5))));
    t.entregas = ParteInteira(decimalDe(v.value(6)));
    return t;
}

// Returns a question for the user, or empty when no capacity was typed or the total is within the
// band. The share is total*100/limit. E.g. with a limit of 5000, a total of 5600 gives 112, above
// 110, so the SUPERIOR question; 4400 gives 88, below 90, so the INFERIOR one; 4600 gives 92 and
// no question.
QString PerguntaCapacidade(bool peso, const Decimal &total, const QString &capacidade)
{
    if (capacidade.trimmed().isEmpty())
        return QString();
    const Decimal limite = TextoParaValor(capacidade, peso ? QStringLiteral("Capacidade") : QStringLiteral("Volume Total"));
    // A limit of zero or below leaves the share at 0 instead of dividing by it; with a limit of 0
    // and a total of 0 or more, no question comes back.
    const Decimal parcela = limite > Decimal() ? total * Decimal(100) / limite : Decimal();
    const QString oque = peso ? QStringLiteral("O peso") : QStringLiteral("O volume");
    if (total >= limite && parcela > Decimal(110))
        return oque + QStringLiteral(" do carregamento está SUPERIOR em mais de 10% ao limite estabelecido.\r\n"
                                     "Deseja realmente continuar?");
    if (total < limite && parcela < Decimal(90))
        return oque + (peso ? QStringLiteral(" do carregamento está INFERIOR em mais de 10% do limite estabelecido.\r\n"
                                             "Deseja realmente continuar?")
                            : QStringLiteral(" do carregamento está INFERIOR em mais de 10% ao limite estabelecido.\r\n"
                                             "Deseja realmente continuar?"));
    return QString();
}

QString MensagemIndisponiveis(const QStringList &codigos)
{
    const QString juntos = codigos.join(QStringLiteral(", "));
    const QString fim = QStringLiteral(" para esta montagem de carregamento. Complete seu carregamento e clique "
                                       "novamente em \"Gravar\"");
    // Codes are numbers, so a comma means more than one: {12, 15} gives 'Os pedidos 12, 15 não
    // estão disponíveis...', while {12} takes the singular wording.
    if (juntos.contains(QLatin1Char(',')))
        return QStringLiteral("Os pedidos ") + juntos + QStringLiteral(" não estão disponíveis") + fim;
    return QStringLiteral("O pedido ") + juntos + QStringLiteral(" não está disponível") + fim;
}

// True when the order in that company is in a loadable status, not blocked, on no loading, free by
// f_marca_livre for this user, and passing confCega. GravaPedidosCarregamento calls it only after
// locking the order row.
bool PedidoDisponivel(int pvcod, int empresa, const QString &confCega)
{
    // Under the configuration 'F' an attached order keeps its status: its
    // loading is what tells it is taken. An order a clerk has open is his
    // until he lets it go.
    return ExisteRegistro(QStringLiteral("select pvcod from pv join opnf on opnfcod = pvopnfcod where pvcod = :0 "
                                         "and pvempparcod = :1 and ")
                              + kStatusCarregavel
                              + QStringLiteral("and pvbloq = 'N' and (pvcarcod is null or pvcarcod = 0) "
                                               "and f_marca_livre(pvusuparcodalterando, pvempparcod, :2) ")
                              + confCega,
                          QVariantList{pvcod, empresa, CodigoUsuario});
}

// Returns the first refusal text, or empty. A driver code of 0 or less always passes. The
// settlement refusal needs both pending loadings older than diasBloqueio and the block flag
// already at 'S'; otherwise the licence check runs.
QString RecusaMotorista(int motorista, int diasBloqueio)
{
    if (motorista <= 0)
        return QString();
    const ModeloMotorista modelo(motorista);
    if (modelo.PossuiPendenciaEfetivacao(diasBloqueio) && modelo.BloqueioAutomatico())
        return QStringLiteral("Este motorista possui pendências de acerto (efetivação) de ")
               + QString::number(diasBloqueio) + QStringLiteral(" dias.");
    // A licence is valid through its last day; one not recorded reads as
    // long expired.
    const QDate validade =
        RetornaValor(QStringLiteral("select motcnhvalidade from mot where motparcod =:0"), motorista).toDate();
    // The comparison uses the date from DataHoraServidor: a validity equal to that date passes,
    // and the day before refuses.
    if (!validade.isValid() || validade < DataHoraServidor().date())
        return QStringLiteral("Este motorista esta com a CNH vencida");
    return QString();
}

namespace {

// The refusal, and then why each order was refused: who has it open, or
// where it stands.
QString mensagemTomados(const std::vector<ChavePedido> &pedidos)
{
    QStringList codigos;
    for (const ChavePedido &p : pedidos)
        codigos << QString::number(p.first);
    QString texto = MensagemIndisponiveis(codigos);
    // One line per order, in the order given, each with its reason looked up at that moment.
    for (const auto &[pvcod, empresa] : pedidos)
        texto += QStringLiteral("\r\n") + MotivoPedidoIndisponivel(pvcod, empresa);
    return texto;
}

} // namespace

// The base is built before members, so mensagemTomados reads the full list before m_pedidos takes
// it by move.
EPedidosIndisponiveis::EPedidosIndisponiveis(std::vector<ChavePedido> pedidos)
    : Exception(mensagemTomados(pedidos)), m_pedidos(std::move(pedidos))
{
}

// An order open by another user is reported as such, before its status. Otherwise one row gives
// status, loading and block, and a column 3 other than 1 reads as not found. E.g. 'Pedido 7:
// situação FT, no carregamento 40, bloqueado.'
QString MotivoPedidoIndisponivel(int pvcod, int empresa)
{
    const QString inicio = QStringLiteral("Pedido %1: ").arg(pvcod);
    const QString titular = TitularPedidoEmUso(empresa, pvcod, CodigoUsuario);
    if (!titular.isEmpty())
        return inicio + MensagemPedidoEmUso(titular);
    const QVariantList v =
        RetornaValor(QStringLiteral("select coalesce(trim(pvsta),''), coalesce(pvcarcod,0), coalesce(trim(pvbloq),''), "
                                    "1 from pv where pvcod = :0 and pvempparcod = :1"),
                     QVariantList{pvcod, empresa})
            .toList();
    if (v.value(3).toInt() != 1)
        return inicio + QStringLiteral("não encontrado.");
    QString texto = inicio + QStringLiteral("situação ") + v.value(0).toString();
    if (v.value(1).toInt() > 0)
        texto += QStringLiteral(", no carregamento ") + QString::number(v.value(1).toInt());
    if (v.value(2).toString() == QLatin1String("S"))
        texto += QStringLiteral(", bloqueado");
    return texto + QLatin1Char('.');
}

namespace {

// Orders in the one order every workstation locks them: by company, then
// code.
void ordenaChaves(std::vector<ChavePedido> &pedidos)
{
    // Sorts on the pair (company, code): e.g. (5,2), (3,1), (9,1) as (code, company) become (3,1),
    // (9,1), (5,2).
    std::sort(pedidos.begin(), pedidos.end(), [](const ChavePedido &a, const ChavePedido &b) {
        return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
}

} // namespace

// Takes the list by value and sorts it, then walks the runs of one company. The products of all
// that company's orders are merged by UneProdutos and locked in one TravaEstoqueProdutos call per
// company. An empty list locks nothing.
void TravaEstoquePedidos(std::vector<ChavePedido> pedidos)
{
    ordenaChaves(pedidos);
    for (std::size_t i = 0; i < pedidos.size();) {
        const int empresa = pedidos[i].second;
        std::vector<int> produtos;
        // The inner loop advances i, and the outer for has no increment of its own, so each
        // company's run is read once.
        for (; i < pedidos.size() && pedidos[i].second == empresa; ++i)
            produtos = UneProdutos(produtos, ProdutosDoPedido(empresa, pedidos[i].first));
        TravaEstoqueProdutos(empresa, produtos);
    }
}

void MontaPedido(int pvcod, int empresa, const QString &de, int usuario)
{
    MudancaStatusPedido m;
    m.empresa = empresa;
    m.pedido = pvcod;
    m.statusCarregado = de;
    m.status = QStringLiteral("MT");
    m.rotina = RotinaStatusPedido::Carregamento;
    m.usuario = usuario;
    // A refused change from `de` to 'MT' throws EPedidosIndisponiveis naming only this order,
    // whose message then gives its current reason.
    if (!MudaStatusPedido(m).mudou)
        throw EPedidosIndisponiveis({{pvcod, empresa}});
}

void VinculaPedido(int carregamento, int pvcod, int empresa)
{
    const QString status =
        RetornaValor(QStringLiteral("select confcarregpvsta from conf where confempparcod=:0"), empresa).toString();
    // Under 'A' or 'M' the order first goes to 'MT' from 'AA' or 'MP', so a refused change throws
    // before pvcarcod is written. It is then attached with pvvltotalatecar recomputed from its
    // lines' value times quantity. Under 'F' it is only attached, with status and total untouched.
    // Any other setting attaches nothing.
    if (status == QLatin1String("A") || status == QLatin1String("M")) {
        // From the status the company loads, by this user.
        MontaPedido(pvcod, empresa, status == QLatin1String("A") ? QStringLiteral("AA") : QStringLiteral("MP"),
                    CodigoUsuario);
        ExecutaSQL(QStringLiteral("update pv set pvcarcod=:0, pvvltotalatecar = (select "
                                  "sum(pvivlven*pviqtdeatecar) from pvi where pvipvcod=pvcod and "
                                  "pvipvempparcod=pvempparcod) where pvcod=:1 and pvempparcod=:2 "),
                   QVariantList{carregamento, pvcod, empresa});
    } else if (status == QLatin1String("F")) {
        ExecutaSQL(QStringLiteral("update pv set pvcarcod=:0 where pvcod=:1 and pvempparcod=:2 "),
                   QVariantList{carregamento, pvcod, empresa});
    }
}

bool RetiraPedidoDoCarregamento(int carregamento, int pvcod, int empresa, const QString &status, bool guardaOrigem)
{
    // Only while the order is still on this loading: since it was listed
    // another workstation may have taken it off and a third put it on a
    // loading of its own, which must keep it.
    const QVariantList linha =
        RetornaValor(QStringLiteral("select coalesce(trim(pvsta),''), 1 from pv where pvcod=:0 and pvempparcod=:1 "
                                    "and pvcarcod=:2 for update"),
                     QVariantList{pvcod, empresa, carregamento})
            .toList();
    // Returns false and changes nothing when no row matched; a matched row stays locked by for
    // update until the transaction ends.
    if (linha.value(1).toInt() != 1)
        return false;
    const QString atual = linha.value(0).toString();
    // Only what the loading did is undone: the assembly ('MT', or 'MP'
    // after the loading's map). An order excluded or invoiced meanwhile
    // keeps its status, and what it (no longer) reserves.
    if (atual == QLatin1String("MT") || atual == QLatin1String("MP")) {
        MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pvcod;
        m.statusCarregado = atual;
        m.status = status;
        m.rotina = RotinaStatusPedido::Carregamento;
        m.usuario = CodigoUsuario;
        const ResultadoMudancaStatus r = MudaStatusPedido(m);
        // A refused reversal throws ERecusaLiberacaoPedido with the order and its reason, before
        // pvcarcod is cleared.
        if (!r.mudou)
            throw ERecusaLiberacaoPedido(QStringLiteral("Pedido %1: ").arg(pvcod) + r.motivo);
    }
    // With guardaOrigem, the loading code is copied into pvcarcodorig in the same update that
    // clears it.
    ExecutaSQL(guardaOrigem ? QStringLiteral("update pv set pvcarcodorig=pvcarcod, pvcarcod=null where pvcod=:0 and "
                                             "pvempparcod=:1")
                            : QStringLiteral("update pv set pvcarcod=null where pvcod=:0 and pvempparcod=:1"),
               QVariantList{pvcod, empresa});
    // The subquery yields the code only for an order in 'FT'; otherwise it is null, and nfpvcod =
    // null matches no invoice.
    ExecutaSQL(QStringLiteral("update nf set nfcarcod=null where nfpvcod=(select pvcod from pv where pvsta='FT' and "
                              "pvcod=:0 and pvempparcod=:1) and nfempparcod=:2 "),
               QVariantList{pvcod, empresa, empresa});
    return true;
}

// Locks the loading row and returns empty only while its trimmed carsta equals the trimmed
// `status`. A vanished row, or a changed status such as 'FT', gives a message naming the loading.
QString RecusaCarregamentoCarregado(int carregamento, int empresa, const QString &status)
{
    const QVariantList car = RetornaValor(QStringLiteral("select coalesce(trim(carsta),''), 1 from car where carcod = :0 "
                                                         "and carempparcod = :1 for update"),
                                          QVariantList{carregamento, empresa})
                                 .toList();
    if (car.value(1).toInt() != 1)
        return QStringLiteral("O carregamento %1 não existe mais.").arg(carregamento);
    const QString atual = car.value(0).toString();
    if (atual == status.trimmed())
        return QString();
    return QStringLiteral("O carregamento %1 não está mais disponível para alteração.\r\nSituação atual: %2.")
        .arg(carregamento)
        .arg(atual);
}

// The order returns to 'MP' when the setting is 'M', and to 'AA' for any other setting, 'F'
// included; pvcarcodorig is not set. The boolean result is dropped, so an order already off this
// loading is passed over without a message.
void LiberaPedido(int carregamento, int pvcod, int empresa)
{
    const QString conf =
        RetornaValor(QStringLiteral("select confcarregpvsta from conf where confempparcod=:0"), empresa).toString();
    RetiraPedidoDoCarregamento(carregamento, pvcod, empresa,
                               conf == QLatin1String("M") ? QStringLiteral("MP") : QStringLiteral("AA"), false);
}

int GravaPedidosCarregamento(int carregamento, int empresa, bool inserindo, const std::vector<SituacaoPedido> &pedidos,
                             const QString &confCega, int motorista, int diasBloqueio)
{
    // Returns this number when inserting, and 0 when editing; numbering comes before any order
    // lock.
    const int numero = inserindo ? NumeraCarregamento(carregamento, empresa) : 0;

    // The orders new to the loading are locked, in one order on every
    // workstation, and tested again: one another save attached meanwhile is
    // named and nothing is written.
    std::vector<ChavePedido> novos;
    for (const SituacaoPedido &p : pedidos)
        if (p.marca == MarcaMarcado && p.carregamento == 0)
            novos.emplace_back(p.pvcod, p.empresa);
    // With them, in the same order, the loading's own orders it lets go.
    std::vector<ChavePedido> travados = novos;
    // Unmarked orders of this loading are added only when editing, since a new loading has none.
    for (const SituacaoPedido &p : pedidos)
        if (!inserindo && p.marca == MarcaDesmarcado && p.carregamento == carregamento)
            travados.emplace_back(p.pvcod, p.empresa);
    ordenaChaves(travados);
    // Each row is locked by a select for update whose value is not used. The shared sorted order
    // keeps two saves touching the same orders from waiting on each other in a cycle.
    for (const ChavePedido &p : travados)
        RetornaValor(QStringLiteral("select pvcod from pv where pvcod = :0 and pvempparcod = :1 for update"),
                     QVariantList{p.first, p.second});
    // Then their products' stock rows, in product order, before any status
    // change recounts them.
    TravaEstoquePedidos(travados);
    std::vector<ChavePedido> tomados;
    // Only the new orders are retested. Every unavailable one is gathered first, so one exception
    // names them all at once.
    for (const ChavePedido &p : novos)
        if (!PedidoDisponivel(p.first, p.second, confCega))
            tomados.push_back(p);
    if (!tomados.empty())
        throw EPedidosIndisponiveis(tomados);

    for (const SituacaoPedido &p : pedidos) {
        // Marked orders already on this loading are left as they are when editing; all others are
        // linked or released in the caller's list order, under the locks taken above.
        if (p.marca == MarcaMarcado && (inserindo || p.carregamento != carregamento))
            VinculaPedido(carregamento, p.pvcod, p.empresa);
        else if (!inserindo && p.marca == MarcaDesmarcado && p.carregamento == carregamento)
            LiberaPedido(carregamento, p.pvcod, p.empresa);
    }

    if (motorista > 0) {
        const ModeloMotorista modelo(motorista);
        // The block is set after the orders are written, and the save goes on; RecusaMotorista is
        // where a blocked driver is refused.
        if (modelo.PossuiPendenciaEfetivacao(diasBloqueio))
            modelo.BloquearAutomaticamente();
    }

    if (RetornaValor(QStringLiteral("select confcarregpvsta from conf where confempparcod=:0"), empresa).toString()
        == QLatin1String("F")) {
        // Under setting 'F' the loading goes straight to 'FT', and the invoices of its orders take
        // its loading, driver, vehicle and original loading code.
        ExecutaSQL(QStringLiteral("update car set carsta='FT' where carcod=:0 and carempparcod=:1"),
                   QVariantList{carregamento, empresa});
        ExecutaSQL(QStringLiteral("update nf set nfcarcod=pvcarcod,nfmotparcod=carmotparcod,nfveicod=carveicod,"
                                  "nfcarcodorig=pvcarcod from ( select pvcod,pvempparcod,pvcarcod,carmotparcod,"
                                  "carveicod from pv join car on pvcarcod=carcod where pvcarcod=:0 ) as u where "
                                  "nfpvcod=pvcod and nfempparcod=pvempparcod"),
                   carregamento);
    }
    return numero;
}

} // namespace kv
