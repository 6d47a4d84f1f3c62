/*
 * Invoices a selection of orders, or the orders of one loading, inside one transaction.
 * FaturaPedidosRodada opens the transaction and checks that the loading is still uninvoiced. It
 * then runs a Rodada, commits on success and rolls back on any std::exception. Rodada locks the
 * selection's rows, converts packagings when the company asks for it, and walks the customers by
 * route. For each customer it reads the served order lines once, groups them by order, operation,
 * payment columns and destination state, and writes one or more invoices per group through the
 * TDMFaturamento datasets, allocating batches per item. Per-invoice state lives in members that
 * abreNota resets and finalizaNota consumes, and tax data, suppliers and tare rates are cached for
 * the run.
 */
#include "invoicing/run/FaturamentoPedidos.h"

#include "core/Mensagem.h"
#include "core/NumeracaoNotaFiscal.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "invoicing/run/ContextoFaturamento.h"
#include "invoicing/run/EstoqueFaturamento.h"
#include "invoicing/run/ImpostosItem.h"
#include "invoicing/run/TDMFaturamento.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/ReservaEstoque.h"
#include "shell/AjustesSessao.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace faturamentopedidos {

using kv::Decimal;

// When an open invoice already holds this many items, faturaGrupo opens another one for the same
// group, so a group of 2000 items becomes invoices of 990, 990 and 20.
constexpr int LinhasPorNota = 990;

// The item query of the run over the orders' lines as invoice items
// (f_fat_linhas_pedido, which the server's invoicing reads too): the lines
// of one product and packaging of an order are one item, whose value is
// the sum of the lines' values to cents.

const QString colunasItens = QStringLiteral(
    "Select pvipvcod,pvipvempparcod,pvppcod,pvopnfcod,pviprocod,pviqtdeatecar,pvivvate,vt_linhas as "
    "valortotal,(pviqtdeatecar*uvepesol) as pesoliq,(pviqtdeatecar*uvepesob) as pesobruto,(pviqtdeatecar*uvevol) as "
    "volume,vvinc_linhas as valorIpiVinculado,pviuvessegcod,pviuveun,pviuvemult,pvivv,pvivcre,pvivcfi,"
    "pvivcme,pvivcmf,pvivccb,pvicecod,pvicrcecrcod,pvicrceperccom,pvicrcepercdesc,pvicrcepercded,pvicrcepercinter,"
    "pvicrcepercmin,pvicrcecarencia,pvialtcrcecrcod,pvialtcrceperccom,pvialtcrcepercdesc,pvialtcrcepercded,"
    "pvialtcrcepercinter,pvialtcrcepercmin,pvialtcrcecarencia,pvi_lpclp_perc_com,pvclippprorrog,pvtccod,pvavalparcod,"
    "pvufmf,pvparcod,pvrcaaltparcod,pvsupparcod,estitem,pv_tipo_venda,pvi_qtde_bon,pvi_val_vendido,pvi_cesta_id,"
    "pv_qtde_cestas,pvicrtcperccom,pvicrtcpercdesc,pvicrtcpercded,pv_indice,pv_av_codigo,pv_cg_codigo,estpis,"
    "estcofins,estpis_cst,estpis_aliqvalor,estpis_percred,estcofins_cst,estcofins_aliqvalor,estcofins_percred, "
    "pvi_orig_uvessegcod,pvi_orig_uveun,pvi_orig_uvemult,pvi_orig_qtde,pvi_orig_qtdeate, pvi_orig_qtdeatecar ,"
    "pvi_orig_vv,pvi_orig_vvate,estccsa,pv_numserieecf from pv join lateral (select (l.linha).*, l.vt as vt_linhas, "
    "l.vvinc as vvinc_linhas from f_fat_linhas_pedido(pv.pvempparcod, pv.pvcod) l) pvi on pvcliparcod=:0 and ");

// Item columns copied from the order line as they are.
const std::pair<const char *, const char *> copiasItem[] = {
    {"nfippcod", "pvipvcod"},
    {"nfipprocod", "pviprocod"},
    {"nfiqtde", "pviqtdeatecar"},
    {"nfi_qtde_bon", "pvi_qtde_bon"},
    {"nfi_orig_uvessegcod", "pvi_orig_uvessegcod"},
    {"nfi_orig_uveun", "pvi_orig_uveun"},
    {"nfi_orig_uvemult", "pvi_orig_uvemult"},
    {"nfi_orig_qtde", "pvi_orig_qtde"},
    {"nfi_orig_qtdeate", "pvi_orig_qtdeate"},
    {"nfi_orig_qtdeatecar", "pvi_orig_qtdeatecar"},
    {"nfi_orig_vv", "pvi_orig_vv"},
    {"nfi_orig_vvate", "pvi_orig_vvate"},
    {"nfi_vvinculado", "valorIpiVinculado"},
    {"nfi_val_vendido", "pvi_val_vendido"},
    {"nfipuvessegcod", "pviuvessegcod"},
    {"nfipuveun", "pviuveun"},
    {"nfipuvemult", "pviuvemult"},
    {"nfivv", "pvivv"},
    {"nficre", "pvivcre"},
    {"nfipvcfi", "pvivcfi"},
    {"nfipvcme", "pvivcme"},
    {"nfipvcmf", "pvivcmf"},
    {"nfipvccb", "pvivccb"},
    {"nficecod", "pvicecod"},
    {"nfipcrcecrcod", "pvicrcecrcod"},
    {"nfipcrceperccom", "pvicrceperccom"},
    {"nfipcrcepercdesc", "pvicrcepercdesc"},
    {"nfipcrcepercded", "pvicrcepercded"},
    {"nfipcrcepercinter", "pvicrcepercinter"},
    {"nfipcrcepercmin", "pvicrcepercmin"},
    {"nfipcrcecarencia", "pvicrcecarencia"},
    {"nfipaltcrcecrcod", "pvialtcrcecrcod"},
    {"nfipaltcrceperccom", "pvialtcrceperccom"},
    {"nfipaltcrcepercdesc", "pvialtcrcepercdesc"},
    {"nfipaltcrcepercded", "pvialtcrcepercded"},
    {"nfipaltcrcepercinter", "pvialtcrcepercinter"},
    {"nfipaltcrcepercmin", "pvialtcrcepercmin"},
    {"nfipaltcrcecarencia", "pvialtcrcecarencia"},
    {"nfipcrtcperccom", "pvicrtcperccom"},
    {"nfipcrtcpercdesc", "pvicrtcpercdesc"},
    {"nfipcrtcpercded", "pvicrtcpercded"},
    {"nfi_lpclp_perc_com", "pvi_lpclp_perc_com"},
    {"nfiitem", "estitem"},
    {"nfi_cesta_id", "pvi_cesta_id"},
};

// The customer's item rows, read once: a walk per invoice group reads them
// again and again.
struct Itens {
    // Lowercased column name to its position in every stored row; Linha looks names up the same
    // way, so an alias such as valorIpiVinculado is found as valoripivinculado.
    QHash<QString, int> coluna;
    // One vector of field values per row, in the query's row order (product, then order), copied
    // so the rows outlive the query.
    std::vector<std::vector<QVariant>> linhas;

    // Replaces any earlier customer's rows, then walks the query from its first row to Eof,
    // storing each field's Value in column order.
    void le(TQuery &q)
    {
        coluna.clear();
        linhas.clear();
        for (int i = 0; i < q.FieldCount(); ++i)
            coluna.insert(q.Fields()[i]->FieldName().toLower(), i);
        for (q.First(); !q.Eof(); q.Next()) {
            std::vector<QVariant> linha;
            linha.reserve(size_t(q.FieldCount()));
            for (int i = 0; i < q.FieldCount(); ++i)
                linha.push_back(q.Fields()[i]->Value());
            linhas.push_back(std::move(linha));
        }
    }
};

// A non-owning view of one stored row: both pointers must stay valid, so a Linha is only used
// while m_itens still holds the rows it was built from.
struct Linha {
    const Itens *itens;
    const std::vector<QVariant> *valores;

    QVariant v(const char *c) const
    {
        // A name missing from the query's columns gives -1, which becomes the largest size_t and
        // makes at() throw std::out_of_range; FaturaPedidosRodada catches it and rolls the run
        // back.
        return valores->at(size_t(itens->coluna.value(QString::fromLatin1(c).toLower(), -1)));
    }
    int i(const char *c) const { return v(c).toInt(); }
    // Trimmed, so trailing blanks never reach comparisons or cache keys such as the tare's item
    // code.
    QString s(const char *c) const { return v(c).toString().trimmed(); }
    Decimal d(const char *c) const
    {
        Decimal r;
        Decimal::fromVariant(v(c), &r);
        return r;
    }
};

// One customer as read in fatura: contribuinte is true only for clicontricms 'S', and both states
// keep the first two characters of the delivery and registry municipalities' state.
struct Cliente {
    int codigo = 0;
    bool contribuinte = false;
    QString ufEntrega, ufCadastro;
    QVariant cnpjcpfEcf, apelido;
};

// What makes an invoice group: the order and its columns, and the
// destination state.
struct ChaveGrupo {
    int pedido = 0, operacao = 0, plano = 0, cobranca = 0, prorrogacao = 0, avalista = 0, vendedor = 0;
    QString uf;

    // The field order fixes the ordering of ChaveItem and so the ordering of m_nopro; operator==
    // compares the same eight fields.
    auto tupla() const { return std::tie(pedido, operacao, plano, cobranca, prorrogacao, avalista, vendedor, uf); }
    bool operator<(const ChaveGrupo &o) const { return tupla() < o.tupla(); }
    bool operator==(const ChaveGrupo &o) const { return tupla() == o.tupla(); }
};

// A group plus a product. agrupa marks an order as repeated when a second row yields the same key,
// for instance one product of an order in two packagings, which the item query keeps as separate
// rows.
struct ChaveItem {
    ChaveGrupo grupo;
    int produto = 0;
    bool operator<(const ChaveItem &o) const
    {
        return std::tie(grupo, produto) < std::tie(o.grupo, o.produto);
    }
};

// NoPro: the item key's CFOP, tax group and species.
struct NoPro {
    // Taken from the first row that produced the key; later rows with the same key leave it
    // unchanged.
    int cfop = 0;
    int grupo = 0;
    QString especie;
};

// NoGN: an invoice group.
struct NoGN {
    ChaveGrupo chave;
    Decimal indice;
    // The operation's species at the group's first row, written to nfopnfesp on each of the
    // group's invoices.
    QString especie;
};

// The header's sums while its items are added.
struct Totais {
    // vp sums item values before their exemption discount is taken off; vodesc sums those
    // discounts, and finalizaNota subtracts it once from the total.
    Decimal vp, vodesc, vvinculado, pesob, pesol, vol;
    Decimal bcicms, vicms, visento, voutros, vipi, bcicmssub, vicmssub;
};

// True for an operation status of C or GC in any case and spacing; abreNota writes nf_p_form 'S'
// for those and 'N' otherwise.
bool statusFiscal(const QString &status)
{
    const QString s = status.trimmed().toUpper();
    return s == QLatin1String("C") || s == QLatin1String("GC");
}

// An invalid QVariant, written to a field to store null, for example nfpvcarcod when there is no
// loading.
QVariant nulo()
{
    return QVariant();
}

// One invoicing run over one selection, built and used once by FaturaPedidosRodada, so its sets of
// orders already given an observation and freight start empty on every run.
class Rodada
{
public:
    // m_modulo binds to ModuloFaturamento(), the same module whose Faturando flag Marca set just
    // before the run is built.
    Rodada(int carregamento, int empresa, int transportadora, int veiculo, int motorista, const QString &condicao,
           const QString &modo)
        : m_carregamento(carregamento), m_empresa(empresa), m_transportadora(transportadora), m_veiculo(veiculo),
          m_motorista(motorista), m_condicao(condicao), m_modo(modo), m_modulo(ModuloFaturamento())
    {
    }

    void fatura();

private:
    // m_condicao ends in ' and ', so loading 15 and company 3 give "pvcarcod=15 and pvsta in
    // ('AA','MP','FN') and pvempparcod = 3 and pvvtatecar > 0 "; any text appended after it must
    // start with 'and'.
    QString selecao() const
    {
        return m_condicao + QStringLiteral("pvempparcod = ") + QString::number(m_empresa)
               + QStringLiteral(" and pvvtatecar > 0 ");
    }
    void travaSelecao();
    void porCliente(const Cliente &cliente);
    void agrupa(const Linha &item, const Cliente &cliente);
    QString ufDestino(const Linha &item, const Cliente &cliente) const;
    ChaveGrupo chaveGrupo(const Linha &item, const QString &uf) const;
    void defineContexto(const NoGN &grupo);
    void faturaGrupo(const NoGN &grupo, int pedidoDado, const Cliente &cliente);
    void abreNota(const Linha &item, const NoGN &grupo, const Cliente &cliente);
    void adicionaItem(const Linha &item, const NoPro &no, const Cliente &cliente);
    void alocaLotes();
    void finalizaNota();
    const kv::GrupoTributacao &grupoTributacao(int codigo);
    const std::optional<kv::PisCofinsItem> &pisCofins(int operacao);
    int fornecedor(int produto);
    Decimal creditoExtra(int cliente, int produto);
    Decimal tare(const QString &item, bool mesmoEstado);
    void faturaCarregamento();

    // The run's parameters: the loading (0 or less when a filter selects the orders), the company,
    // and the carrier, vehicle and driver written to each invoice header.
    const int m_carregamento, m_empresa, m_transportadora, m_veiculo, m_motorista;
    const QString m_condicao, m_modo;
    TDMFaturamento &m_modulo;
    // Server time cut to whole seconds, taken once so every invoice of the run shares the same
    // launch date and time.
    QDateTime m_dataHora;
    // The company's state, compared with each destination state for the CFOP's interstate flag,
    // the tare rate and the freight retention rule.
    QString m_ufEmpresa;
    // Keeps the run's account of each batch across all customers and invoices, so units already
    // taken by earlier items are not taken again.
    kv::ListaLotesFaturamento m_lotes;
    // Orders whose observation already went to an invoice: an order split over several invoices
    // contributes its observation only to the first one.
    QSet<int> m_pedidosComObservacao;
    // Orders whose freight and insurance already went into an invoice's context; this set is never
    // cleared within a run.
    QSet<int> m_pedidosComFrete;

    // Per customer.
    Itens m_itens;
    // CFOP, tax group and species for each group-and-product key, filled by agrupa and looked up
    // again for every row while invoicing.
    std::map<ChaveItem, NoPro> m_nopro;
    std::vector<NoGN> m_grupos;
    // Orders that produced a repeated group-and-product key, each listed once; their rows are left
    // out of the group pass and invoiced order by order afterwards.
    std::vector<int> m_repetidos;
    // Destination state of each order as computed for its first row; faturaGrupo rebuilds every
    // row's key with it.
    std::map<int, QString> m_ufPedido;

    // Per invoice.
    bool m_notaAberta = false;
    int m_linhas = 0;
    // Tax group codes of the invoice's items in item order, with back-to-back duplicates
    // collapsed.
    QList<int> m_gruposNota;
    // Observations of the orders first met on this invoice, each one prefixed with \r\n.
    QString m_observacao;
    // Destination state of the open invoice's group, used for the tare rate and the freight
    // retention rule.
    QString m_ufNota;
    Totais m_totais;

    // Read once per run.
    std::map<int, kv::GrupoTributacao> m_gt;
    // Cached per operation; an empty optional means that items take PIS/COFINS from the product's
    // est columns.
    std::map<int, std::optional<kv::PisCofinsItem>> m_pisCofins;
    std::map<int, int> m_fornecedor;
    // Price book per customer from f_livro_do_cliente; only the book is cached, and the credit
    // percentage is read for every item.
    std::map<int, int> m_livro;
    std::map<std::pair<QString, bool>, Decimal> m_tare;
};

// Steps in order: lock the selection, convert packagings, invoice customer by customer, mark the
// loading invoiced, release unserved reservations, close the module. All of it runs in the
// caller's transaction, so a throw at any point undoes the whole run.
void Rodada::fatura()
{
    m_pedidosComObservacao.clear();
    m_dataHora = DataHoraServidor();
    m_dataHora.setTime(QTime(m_dataHora.time().hour(), m_dataHora.time().minute(), m_dataHora.time().second()));
    // After the trim, left(2) keeps the first two characters, the same form as the customers'
    // states this value is compared with.
    m_ufEmpresa = RetornaValor(QStringLiteral("Select munufsigla from par,mun where parcod = :0 and parmuncod=muncod"),
                               m_empresa)
                      .toString()
                      .trimmed()
                      .left(2);
    travaSelecao();

    // The conversion runs before any item query, so the items read for each customer already carry
    // the converted quantities and the pvi_orig_ values.
    if (RetornaValor(QStringLiteral("select conf_conversao_de_emb_auto from conf where confempparcod=:0"), CodigoEmpresa)
            .toString()
            .trimmed()
        == QLatin1String("S"))
        kv::ConverteEmbalagens(m_condicao, CodigoEmpresa);

    // Customers without a locality or route still come, after the others.
    const auto clientes = AbreConsulta(
        QStringLiteral("Select pvcliparcod,clicontricms,rotacod,locseq,       (select munufsigla from mun where "
                       "climuncodent=muncod) as munufsiglaEnt,       (select munufsigla from mun join par on "
                       "parcod=pvcliparcod and parmuncod=muncod) as munufsiglaCad,        pv_cnpjcpf_ecf,pv_apelido from "
                       "pv join cli on ")
        + selecao()
        + QStringLiteral("and pvcliparcod = cliparcod left join loc on cliloccod=loccod left join rota on "
                         "locrotacod=rotacod group by pvcliparcod,clicontricms,rotacod,locseq,climuncodent,"
                         "pv_cnpjcpf_ecf,pv_apelido  order by rotacod,locseq,pvcliparcod"));
    // An empty selection ends the run before any invoice or loading status is written.
    if (clientes->IsEmpty())
        return;
    kv::EsqueceOperacaoFaturamento();
    // Customers come in route, locality sequence and code order, and each is invoiced completely
    // before the next.
    for (; !clientes->Eof(); clientes->Next()) {
        Cliente c;
        c.codigo = clientes->FieldByName(QStringLiteral("pvcliparcod"))->AsInteger();
        c.contribuinte = clientes->FieldByName(QStringLiteral("clicontricms"))->AsString().trimmed()
                         == QLatin1String("S");
        c.ufEntrega = clientes->FieldByName(QStringLiteral("munufsiglaEnt"))->AsString().trimmed().left(2);
        c.ufCadastro = clientes->FieldByName(QStringLiteral("munufsiglaCad"))->AsString().trimmed().left(2);
        c.cnpjcpfEcf = clientes->FieldByName(QStringLiteral("pv_cnpjcpf_ecf"))->Value();
        c.apelido = clientes->FieldByName(QStringLiteral("pv_apelido"))->Value();
        porCliente(c);
    }

    // Only a loading run records the loading as invoiced; a filter run has no loading.
    if (m_carregamento > 0)
        faturaCarregamento();
    // Given m_condicao without the pvvtatecar filter of selecao(), so orders with nothing served
    // are covered too.
    kv::LiberaReservasNaoAtendidas(m_condicao, m_empresa);
    m_modulo.Fecha();
    m_pedidosComObservacao.clear();
}

void Rodada::travaSelecao()
{
    const QString sel = selecao();
    const QString emp = QString::number(m_empresa);
    // Customer, then order, then batches, then stock: the order every save
    // of these rows takes them in, so that nobody waits in a circle.
    AbreConsulta(QStringLiteral("select cliparcod from cli where cliparcod in (select pvcliparcod from pv where ") + sel
                 + QStringLiteral(") order by cliparcod for update"));
    AbreConsulta(QStringLiteral("select pvcod from pv where ") + sel + QStringLiteral(" order by pvcod for update of pv"));
    // The products of every line of the selection's orders, the unserved
    // ones too: their reservations are released at the end.
    const QString produtosSelecao = QStringLiteral("select distinct pviprocod from pvi join pv on ") + m_condicao
                                    + QStringLiteral("pvempparcod = ") + emp
                                    + QStringLiteral(" and pvcod=pvipvcod and pvempparcod=pvipvempparcod");
    // The company's batches of those products, locked by product and then id before
    // ListaLotesFaturamento reads them.
    AbreConsulta(QStringLiteral("select ltid from lote where ltempparcod = ") + emp
                 + QStringLiteral(" and ltprocod in (") + produtosSelecao
                 + QStringLiteral(") order by ltprocod, ltid for update"));
    // The same products in ascending code order, handed to TravaEstoqueProdutos after the
    // company-wide stock lock.
    std::vector<int> produtos;
    for (auto q = AbreConsulta(produtosSelecao + QStringLiteral(" order by pviprocod")); !q->Eof(); q->Next())
        produtos.push_back(q->Fields()[0]->AsInteger());
    ExecutaSQL(QStringLiteral("select f_trava_estoque_empresa(:0)"), m_empresa);
    kv::TravaEstoqueProdutos(m_empresa, produtos);
}

// Reads the customer's served lines once (pviqtdeatecar > 0, joined to their packaging and
// product) and groups them. It then invoices group by group, and finally invoices the repeated
// orders one by one.
void Rodada::porCliente(const Cliente &cliente)
{
    {
        // The block ends the query's lifetime once its rows have been copied into m_itens.
        const auto q = AbreConsulta(
            colunasItens + selecao()
                + QStringLiteral("and pvcod=pvipvcod and pvempparcod=pvipvempparcod and pviqtdeatecar > 0 join uve on "
                                 "pviprocod = uveestprocod and pviuvessegcod = uvessegcod and pvipvempparcod = "
                                 "uveestempparcod join est on estprocod=pviprocod and estempparcod=pvipvempparcod Order "
                                 "by pviprocod,pvipvcod"),
            cliente.codigo);
        m_itens.le(*q);
    }
    // State left from the previous customer is dropped before grouping.
    m_nopro.clear();
    m_grupos.clear();
    m_repetidos.clear();
    m_ufPedido.clear();
    for (const auto &valores : m_itens.linhas)
        agrupa(Linha{&m_itens, &valores}, cliente);

    // New groups go to the front of the list and every walk starts there:
    // the group found last is invoiced first.
    for (auto g = m_grupos.rbegin(); g != m_grupos.rend(); ++g) {
        defineContexto(*g);
        faturaGrupo(*g, 0, cliente);
    }
    const std::vector<int> repetidos = m_repetidos;
    for (auto p = repetidos.rbegin(); p != repetidos.rend(); ++p) {
        std::vector<NoGN> grupos;
        // Rebuilds the order's groups from its rows in first-seen order; each group's species
        // comes from the first row's key in m_nopro, or is empty when the key is absent.
        for (const auto &valores : m_itens.linhas) {
            const Linha item{&m_itens, &valores};
            if (item.i("pvipvcod") != *p)
                continue;
            const ChaveGrupo chave = chaveGrupo(item, m_ufPedido[*p]);
            const auto no = m_nopro.find(ChaveItem{chave, item.i("pviprocod")});
            bool existe = false;
            for (const NoGN &g : grupos)
                existe = existe || g.chave == chave;
            if (!existe)
                grupos.push_back(NoGN{chave, item.d("pv_indice"),
                                      no != m_nopro.end() ? no->second.especie : QString()});
        }
        // Each group of the repeated order is invoiced with pedidoDado set, so faturaGrupo takes
        // only this order's rows.
        for (auto g = grupos.rbegin(); g != grupos.rend(); ++g) {
            defineContexto(*g);
            faturaGrupo(*g, *p, cliente);
        }
    }
}

// Depends on the operation last loaded into the shared context, so agrupa calls it right after
// CarregaOperacaoFaturamento for the same row. MF takes the order's pvufmf and AC the delivery
// state; any other type takes the registry state when FaturarEnderecoCadastro is set and the
// delivery state otherwise.
QString Rodada::ufDestino(const Linha &item, const Cliente &cliente) const
{
    const QString tipo = kv::ContextoFaturamentoAtual().operacao.tipoOperacao.trimmed().toUpper();
    if (tipo == QLatin1String("MF"))
        return item.s("pvufmf").left(2);
    if (tipo == QLatin1String("AC"))
        return cliente.ufEntrega;
    return ::FaturarEnderecoCadastro ? cliente.ufCadastro : cliente.ufEntrega;
}

ChaveGrupo Rodada::chaveGrupo(const Linha &item, const QString &uf) const
{
    // pvparcod fills vendedor; defineContexto passes these columns on, so every invoice of a group
    // shares plano, cobranca, prorrogacao, avalista and vendedor.
    return ChaveGrupo{item.i("pvipvcod"), item.i("pvopnfcod"),     item.i("pvppcod"),  item.i("pvtccod"),
                      item.i("pvclippprorrog"), item.i("pvavalparcod"), item.i("pvparcod"), uf};
}

// Loads the row's operation, derives the destination state, tax group and CFOP (interstate when
// that state differs from the company's), and records the row's item and group keys.
void Rodada::agrupa(const Linha &item, const Cliente &cliente)
{
    kv::CarregaOperacaoFaturamento(item.i("pvopnfcod"));
    const DadosOperacao &operacao = kv::ContextoFaturamentoAtual().operacao;
    const QString uf = ufDestino(item, cliente);
    const int produto = item.i("pviprocod");
    const int grupo = kv::GrupoTributacaoItem(operacao, item.i("pvipvempparcod"), produto, cliente.codigo, m_ufEmpresa, uf);
    const int cfop = kv::CFOPItem(operacao, grupoTributacao(grupo), cliente.contribuinte, m_ufEmpresa != uf);
    const ChaveGrupo chave = chaveGrupo(item, uf);
    const ChaveItem chaveItem{chave, produto};
    // A key already seen marks its order as repeated, once, and the first row's NoPro stays.
    if (m_nopro.count(chaveItem)) {
        if (std::find(m_repetidos.begin(), m_repetidos.end(), chave.pedido) == m_repetidos.end())
            m_repetidos.push_back(chave.pedido);
    } else {
        m_nopro.emplace(chaveItem, NoPro{cfop, grupo, operacao.especie});
    }
    // The linear search keeps m_grupos in first-seen order and free of duplicates.
    bool existe = false;
    for (const NoGN &g : m_grupos)
        existe = existe || g.chave == chave;
    if (!existe)
        m_grupos.push_back(NoGN{chave, item.d("pv_indice"), operacao.especie});
    // emplace leaves an existing entry untouched, so the order keeps its first row's state.
    m_ufPedido.emplace(chave.pedido, uf);
}

// Copies the group's plano, cobranca, prorrogacao, avalista and vendedor into the shared invoicing
// context before its invoices are written, so code that reads the context meanwhile sees this
// group's values.
void Rodada::defineContexto(const NoGN &grupo)
{
    kv::ContextoFaturamento &c = kv::ContextoFaturamentoAtual();
    c.plano = grupo.chave.plano;
    c.cobranca = grupo.chave.cobranca;
    c.prorrogacao = grupo.chave.prorrogacao;
    c.avalista = grupo.chave.avalista;
    c.vendedor = grupo.chave.vendedor;
}

// Walks every stored row and keeps those whose rebuilt key equals the group's and has a NoPro.
// Each is added to the open invoice, and a new invoice opens when none is open or the current one
// is full. The last invoice is closed at the end, so a group never shares an invoice with another
// group.
void Rodada::faturaGrupo(const NoGN &grupo, int pedidoDado, const Cliente &cliente)
{
    for (const auto &valores : m_itens.linhas) {
        const Linha item{&m_itens, &valores};
        const int pedido = item.i("pvipvcod");
        const bool repetido = std::find(m_repetidos.begin(), m_repetidos.end(), pedido) != m_repetidos.end();
        // With pedidoDado 0, rows of repeated orders are skipped; otherwise rows of every other
        // order are skipped.
        if (pedidoDado ? pedido != pedidoDado : repetido)
            continue;
        const auto uf = m_ufPedido.find(pedido);
        const ChaveGrupo chave = chaveGrupo(item, uf == m_ufPedido.end() ? QString() : uf->second);
        const auto no = m_nopro.find(ChaveItem{chave, item.i("pviprocod")});
        if (no == m_nopro.end() || !(chave == grupo.chave))
            continue;
        if (!m_notaAberta || m_linhas == LinhasPorNota)
            abreNota(item, grupo, cliente);
        // Read after abreNota, so the observation lands on the invoice just opened. value(1) is
        // pvobs, the second column, and an empty one adds nothing.
        if (!m_pedidosComObservacao.contains(pedido)) {
            const QString obs = RetornaValor(QStringLiteral("select pvdesc,pvobs from pv where pvcod=:0 and "
                                                            "pvempparcod=:1"),
                                             QVariantList{pedido, item.i("pvipvempparcod")})
                                    .toList()
                                    .value(1)
                                    .toString();
            if (!obs.isEmpty())
                m_observacao += QStringLiteral("\r\n") + obs;
            m_pedidosComObservacao.insert(pedido);
        }
        adicionaItem(item, no->second, cliente);
    }
    // Closes the group's last invoice; a group that matched no row leaves nothing open to close.
    finalizaNota();
}

// Closes any invoice still open, resets the per-invoice state and inserts a new header in QueryNF,
// filled from the row, the group, the customer and the run.
void Rodada::abreNota(const Linha &item, const NoGN &grupo, const Cliente &cliente)
{
    finalizaNota();
    m_gruposNota.clear();
    m_observacao.clear();
    m_totais = Totais{};
    m_ufNota = grupo.chave.uf;

    m_modulo.AbreNota(-1, QString(), cliente.codigo, m_empresa);
    TDataSet *nf = &m_modulo.QueryNF;
    nf->Insert();
    kv::ContextoFaturamento &c = kv::ContextoFaturamentoAtual();
    const int pedido = item.i("pvipvcod");
    // The order's freight and insurance are billed once, on its first
    // invoice, however many invoices its lines fill.
    c.frete = Decimal();
    c.seguro = Decimal();
    if (!m_pedidosComFrete.contains(pedido)) {
        const QVariantList valores = RetornaValor(QStringLiteral("select pvfrete,pv_seguro from pv where pvcod=:0 and "
                                                                 "pvempparcod=:1"),
                                                  QVariantList{pedido, m_empresa})
                                         .toList();
        Decimal::fromVariant(valores.value(0), &c.frete);
        Decimal::fromVariant(valores.value(1), &c.seguro);
        m_pedidosComFrete.insert(pedido);
    }

    // The row's operation is loaded again because agrupa left the context on whatever row it saw
    // last.
    kv::CarregaOperacaoFaturamento(item.i("pvopnfcod"));
    const DadosOperacao &operacao = c.operacao;
    const auto poe = [nf](const char *coluna, const QVariant &valor) {
        nf->FieldByName(QString::fromLatin1(coluna))->SetValue(valor);
    };
    poe("nfopnfesp", grupo.especie);
    poe("nfempparcod", m_empresa);
    poe("nfparcod", cliente.codigo);
    poe("nf_apelido", cliente.apelido);
    poe("nf_cnpjcpf_ecf", cliente.cnpjcpfEcf);
    poe("nfpvcarcod", m_carregamento > 0 ? QVariant(m_carregamento) : nulo());
    poe("nfpvcarcodorig", m_carregamento > 0 ? QVariant(m_carregamento) : nulo());
    poe("nfrcaparcod", item.v("pvparcod"));
    poe("nfrcaaltparcod", item.v("pvrcaaltparcod"));
    poe("nfsupparcod", item.v("pvsupparcod"));
    poe("nf_av_codigo", item.v("pv_av_codigo"));
    poe("nf_cg_codigo", item.v("pv_cg_codigo"));
    poe("nftranspcod", m_transportadora);
    poe("nfveicod", m_veiculo);
    poe("nfmotcod", m_motorista);
    poe("nf_tipo_venda", item.v("pv_tipo_venda"));
    poe("nf_qtde_cestas", item.v("pv_qtde_cestas"));
    poe("nf_numserieecf", item.v("pv_numserieecf"));
    // A non-empty m_modo takes the server time for emission, exit and exit time. Otherwise these
    // come from an open invoicing screen, and with neither they are not set here. A freight type
    // other than 0 or 1 leaves nftf unset.
    if (!m_modo.isEmpty()) {
        poe("nfdemi", m_dataHora.date());
        poe("nfdsai", m_dataHora.date());
        poe("nfhsai", m_dataHora.time());
    } else if (const kv::TelaFaturamento *tela = kv::TelaFaturamentoAberta()) {
        poe("nfdemi", tela->DataEmissao());
        poe("nfdsai", tela->DataSaida());
        poe("nfhsai", tela->HoraSaida());
        if (tela->TipoFrete() == 0)
            poe("nftf", QStringLiteral("C"));
        else if (tela->TipoFrete() == 1)
            poe("nftf", QStringLiteral("F"));
    }
    poe("nfdlan", QDateTime(m_dataHora.date(), QTime(0, 0)));
    poe("nfhlan", m_dataHora.time());
    poe("nfopnfcod", item.i("pvopnfcod"));
    poe("nf_p_form", statusFiscal(operacao.status) ? QStringLiteral("S") : QStringLiteral("N"));
    poe("nffunparcod", CodigoUsuario);
    poe("nfqtdediasp", 0);
    poe("nfsta", QStringLiteral("FT"));
    // The new invoice starts with an item count of 0.
    m_linhas = 0;
    m_notaAberta = true;
}

// Appends one item row to QueryNFI for the open invoice. It copies the order line's columns and
// adds the supplier, PIS/COFINS, tax group and computed tax values. It then adds to the header
// totals, posts the row and allocates its batches.
void Rodada::adicionaItem(const Linha &item, const NoPro &no, const Cliente &cliente)
{
    const kv::GrupoTributacao &gt = grupoTributacao(no.grupo);
    // Only a change of group is recorded; finalizaNota drops later repeats.
    if (m_gruposNota.isEmpty() || m_gruposNota.last() != no.grupo)
        m_gruposNota << no.grupo;

    // With valortotal 100.00 and percDescontoIsencao 10, desconto is 10.00 and valorItem is
    // 110.00. nfivt then holds 110.00, vp grows by 110.00 and vodesc by 10.00, and finalizaNota
    // takes the 10.00 off the total again.
    const Decimal valorTotal = item.d("valortotal").round(2, kv::Rounding::HalfEven);
    Decimal desconto;
    if (gt.percDescontoIsencao > Decimal())
        desconto = valorTotal.multiply(gt.percDescontoIsencao).divide(Decimal(100), 2, kv::Rounding::HalfEven);
    const Decimal valorItem = valorTotal + desconto;
    m_totais.vp += valorItem;
    m_totais.vodesc += desconto;
    m_totais.vvinculado += item.d("valorIpiVinculado");
    m_totais.pesob += item.d("pesobruto");
    m_totais.pesol += item.d("pesoliq");
    m_totais.vol += item.d("volume");

    const kv::ContextoFaturamento &c = kv::ContextoFaturamentoAtual();
    TDataSet *nfi = &m_modulo.QueryNFI;
    nfi->Append();
    const auto poe = [nfi](const char *coluna, const QVariant &valor) {
        nfi->FieldByName(QString::fromLatin1(coluna))->SetValue(valor);
    };
    const auto poeD = [nfi](const char *coluna, const Decimal &valor) {
        nfi->FieldByName(QString::fromLatin1(coluna))->SetAsDecimal(valor);
    };
    poe("nfinfnum", 0);
    poe("nfinfserie", QStringLiteral("0"));
    for (const auto &[destino, origem] : copiasItem)
        poe(destino, item.v(origem));
    const int produto = item.i("pviprocod");
    poe("nfiforparcod", fornecedor(produto));
    poeD("nfivt", valorItem);
    if (!desconto.isZero())
        poeD("nfivdesc", desconto);

    // The operation's PIS/COFINS take priority; without them, each nfi column takes the est column
    // with the same suffix, for example nfipis_cst from estpis_cst.
    const std::optional<kv::PisCofinsItem> &daOperacao = pisCofins(c.operacao.codigo);
    if (daOperacao) {
        poeD("nfipis", daOperacao->pis);
        poe("nfipis_cst", daOperacao->pisCST);
        poeD("nfipis_aliqvalor", daOperacao->pisAliqValor);
        poeD("nfipis_percred", daOperacao->pisPercRed);
        poeD("nficofins", daOperacao->cofins);
        poe("nficofins_cst", daOperacao->cofinsCST);
        poeD("nficofins_aliqvalor", daOperacao->cofinsAliqValor);
        poeD("nficofins_percred", daOperacao->cofinsPercRed);
    } else {
        for (const char *c : {"pis", "pis_cst", "pis_aliqvalor", "pis_percred", "cofins", "cofins_cst",
                              "cofins_aliqvalor", "cofins_percred"})
            poe(QByteArray("nfi").append(c).constData(), item.v(QByteArray("est").append(c).constData()));
    }
    poe("nficcsa", item.v("estccsa"));

    // nfivipi starts at zero and is overwritten with the computed IPI below.
    poeD("nfivipi", Decimal());
    poeD("nfivdesprat", Decimal());
    // The CST comes from the contributor or non-contributor columns according to the customer's
    // flag, while the ST columns below always come from gt.contribuinte.
    const kv::ColunasGrupoTributacao &colunas = gt.colunas(cliente.contribuinte);
    poe("nfigtcst", colunas.cst);
    // A tax group code of 0 stores null for both the CSOSN and the group code.
    poe("nfigtcsosncod", gt.codigo ? QVariant(gt.csosn) : nulo());
    // The item keeps only the first 250 characters; the header's observation uses the full
    // message.
    poe("nfigtmens", gt.mensagem.left(250));
    poe("nfigtcod", gt.codigo ? QVariant(gt.codigo) : nulo());
    poe("nfigtcfopcod", no.cfop);
    poeD("nfi_tp_perc_cred_extra", creditoExtra(cliente.codigo, produto));
    poe("nfimodbcicmsret", gt.modalidadeBCST);
    poeD("nfigtpautaret", gt.contribuinte.pautaST);
    poeD("nfigtaliqiva", gt.contribuinte.iva);
    poeD("nfigtpercrbcicmsret", gt.contribuinte.percReducaoBCST);
    poeD("nfigtaliqicmsret", gt.contribuinte.aliqST);

    kv::EntradaImpostosItem entrada;
    entrada.valorTotal = valorTotal;
    entrada.quantidade = item.d("pviqtdeatecar");
    entrada.valorItem = valorItem;
    entrada.contribuinte = cliente.contribuinte;
    entrada.statusOperacao = c.operacao.status;
    entrada.grupo = &gt;
    // The soma fields of the result feed the header totals, and the other fields fill the item's
    // columns.
    const kv::ImpostosItem t = kv::CalculoImpostosItem::Calcula(entrada);
    poe("nfimodbcicms", t.modalidadeBC);
    poeD("nfigtpercrbcicms", t.percReducaoBC);
    poeD("nfigtpauta", t.pauta);
    poeD("nfivisento", t.isento);
    poeD("nfivbcicms", t.baseICMS);
    poeD("nfialiqicms", t.aliqICMS);
    poeD("nfivoutros", t.outros);
    poeD("nfivipi", t.ipi);
    poe("nfiipi_cst", t.cstIPI);
    poeD("nfipercipi", t.aliqIPI);
    if (t.temCreditoSN) {
        poeD("nfipcredsn", t.percCreditoSN);
        poeD("nfivcredicmssn", t.creditoSN);
    }
    poeD("nfivbcicmsret", t.baseST);
    poeD("nfivret", t.valorST);
    m_totais.bcicms += t.somaBaseICMS;
    m_totais.vicms += t.somaICMS;
    m_totais.visento += t.somaIsento;
    m_totais.voutros += t.somaOutros;
    m_totais.vipi += t.somaIPI;
    m_totais.bcicmssub += t.somaBaseST;
    m_totais.vicmssub += t.somaST;

    // The tare rate depends on the product's item code and on whether the invoice's state is the
    // company's.
    poeD("nfialiqtare", tare(item.s("estitem"), m_ufNota == m_ufEmpresa));
    // Posted before alocaLotes, which reads the item's quantity, multiplier, product and keys back
    // from the current QueryNFI record.
    nfi->Post();
    alocaLotes();
    // Counted after the post, so the next check in faturaGrupo sees the full count.
    ++m_linhas;
}

// Turns the item just posted into batch rows in QueryNFILote. The need in base units is the
// quantity times the packaging multiplier, so 3 at multiplier 12 needs 36. Each withdrawal Aloca
// returns, earliest validity first, becomes one row; a need the batches don't cover yields fewer
// units or no rows.
void Rodada::alocaLotes()
{
    TDataSet *nfi = &m_modulo.QueryNFI;
    const auto campo = [nfi](const char *c) { return nfi->FieldByName(QString::fromLatin1(c)); };
    const Decimal necessidade = campo("nfiqtde")->AsDecimal().multiply(campo("nfipuvemult")->AsDecimal());
    const std::vector<kv::RetiradaLote> retiradas =
        m_lotes.Aloca(campo("nfipprocod")->AsInteger(), campo("nfinfempparcod")->AsInteger(), necessidade);
    TDataSet *lote = &m_modulo.QueryNFILote;
    for (const kv::RetiradaLote &r : retiradas) {
        lote->Append();
        const auto poe = [lote](const char *coluna, const QVariant &valor) {
            lote->FieldByName(QString::fromLatin1(coluna))->SetValue(valor);
        };
        poe("nfiltnfnum", campo("nfinfnum")->Value());
        poe("nfiltnfserie", campo("nfinfserie")->Value());
        poe("nfiltnfparcod", campo("nfinfparcod")->Value());
        poe("nfiltnfempparcod", campo("nfinfempparcod")->Value());
        poe("nfiltid", r.lote.id);
        poe("nfiltnumero", r.lote.numero);
        poe("nfiltprocod", r.lote.produto);
        poe("nfiltclassificacao", r.lote.classificacao);
        poe("nfiltvalidade", r.lote.validade);
        // Multiplier 1 because r.quantidade is already in base units.
        poe("nfiltuvemult", 1);
        poe("nfiltuvessegcod", campo("nfipuvessegcod")->Value());
        lote->FieldByName(QStringLiteral("nfiltqtde"))->SetAsDecimal(r.quantidade);
        lote->Post();
    }
}

// Numbers and totals the open invoice and posts the header. It then writes the invoice's
// observation and, for sales, the customer's purchase data. It returns at once when no invoice is
// open, so abreNota and faturaGrupo can call it without checking.
void Rodada::finalizaNota()
{
    if (!m_notaAberta)
        return;
    m_notaAberta = false;
    TDataSet *nf = &m_modulo.QueryNF;
    const auto poeD = [nf](const char *coluna, const Decimal &valor) {
        nf->FieldByName(QString::fromLatin1(coluna))->SetAsDecimal(valor);
    };
    const int operacao = nf->FieldByName(QStringLiteral("nfopnfcod"))->AsInteger();
    // The lock of table el stays until the run ends: every workstation's
    // run numbers after this one.
    const kv::NumeroSerieNF numero = kv::NumeraNotaFiscal(m_empresa, operacao);
    nf->FieldByName(QStringLiteral("nfnum"))->SetAsInteger(numero.numero);
    nf->FieldByName(QStringLiteral("nfserie"))->SetAsString(numero.serie);

    const Totais &t = m_totais;
    poeD("nfvp", t.vp);
    poeD("nfvodesc", t.vodesc);
    poeD("nf_vvinculado", t.vvinculado);
    poeD("nfpesob", t.pesob);
    poeD("nfpesol", t.pesol);
    poeD("nfvol", t.vol);
    poeD("nfbcicms", t.bcicms);
    poeD("nfvicms", t.vicms);
    poeD("nfvisento", t.visento);
    poeD("nfvoutros", t.voutros);
    poeD("nfvipi", t.vipi);
    poeD("nfbcicmssub", t.bcicmssub);
    poeD("nfvicmssub", t.vicmssub);
    // vp already includes the exemption discount, so it is subtracted here: with vp 110.00, vodesc
    // 10.00, vipi 5.00 and no linked value or ST, nfvc is 105.00.
    const Decimal total = t.vp + t.vipi + t.vvinculado + t.vicmssub - t.vodesc;
    poeD("nfvc", total);
    // The rule is chosen by the company's state and the invoice's state and applied to the invoice
    // total; a code of 0 leaves nf_freteret_cod unset.
    const kv::RetencaoFrete retencao = kv::CalculaRetencaoFrete(total, kv::LeRegraRetencaoFrete(m_ufEmpresa, m_ufNota));
    poeD("nf_freteret_valor", retencao.valor);
    poeD("nf_freteret_icms", retencao.icms);
    if (retencao.codigo)
        nf->FieldByName(QStringLiteral("nf_freteret_cod"))->SetAsInteger(retencao.codigo);

    m_modulo.QuantidadeItens = m_linhas;
    nf->Post();

    // The tax groups' messages, each once in the items' order, then the
    // orders' observations.
    QStringList mensagens;
    for (const int codigo : m_gruposNota) {
        const QString m = grupoTributacao(codigo).mensagem;
        if (!m.isEmpty() && !mensagens.contains(m))
            mensagens << m;
    }
    // Messages come first, one per line, then the observations, which already start with \r\n:
    // messages A and B with observation X give A\r\nB\r\n\r\nX.
    const QString observacao = mensagens.isEmpty()
                                   ? m_observacao
                                   : mensagens.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + m_observacao;
    const QVariantList chave{numero.numero, numero.serie, nf->FieldByName(QStringLiteral("nfparcod"))->AsInteger(),
                             m_empresa};
    // Written after the header's Post, by number, series, customer and company, and only to a row
    // whose nfsta is not 'EX'.
    if (!observacao.isEmpty())
        ExecutaSQL(QStringLiteral("Update nf set nfobs=:0 where nfnum=:1 and nfserie=:2 and nfparcod=:3 and "
                                  "nfempparcod=:4 and nfsta is distinct from 'EX'"),
                   QVariantList{observacao} + chave);
    // The context still holds the operation abreNota loaded for this invoice, since finalizaNota
    // runs at the start of abreNota, before the next operation is loaded.
    const QString tipo = kv::ContextoFaturamentoAtual().operacao.tipoOperacao.trimmed().toUpper();
    if (tipo == QLatin1String("VE") || tipo == QLatin1String("VV")) {
        const int cliente = nf->FieldByName(QStringLiteral("nfparcod"))->AsInteger();
        // The first purchase date is set only once; the last purchase date and last invoice are
        // set on every sales invoice.
        ExecutaSQL(QStringLiteral("update cli set clidpcomp=now() where cliparcod=:0 and (clidpcomp is null)"), cliente);
        ExecutaSQL(QStringLiteral("update cli set cliducomp=now(),cliultnfnum=:0,cliultnfserie=:1 where cliparcod=:2"),
                   QVariantList{numero.numero, numero.serie, cliente});
    }
}

// Reads each tax group once per run. std::map keeps references to its elements valid across later
// inserts, so the reference adicionaItem holds survives other lookups.
const kv::GrupoTributacao &Rodada::grupoTributacao(int codigo)
{
    auto it = m_gt.find(codigo);
    if (it == m_gt.end())
        it = m_gt.emplace(codigo, kv::LeGrupoTributacao(codigo)).first;
    return it->second;
}

const std::optional<kv::PisCofinsItem> &Rodada::pisCofins(int operacao)
{
    auto it = m_pisCofins.find(operacao);
    if (it == m_pisCofins.end())
        it = m_pisCofins.emplace(operacao, kv::PisCofinsOperacao(operacao)).first;
    return it->second;
}

// Cached per product, read from fpe for CodigoEmpresa.
int Rodada::fornecedor(int produto)
{
    auto it = m_fornecedor.find(produto);
    if (it == m_fornecedor.end())
        it = m_fornecedor
                 .emplace(produto, RetornaValor(QStringLiteral("select fpeforparcod from fpe where fpeempparcod =:0 and "
                                                               "fpeprocod = :1"),
                                                QVariantList{CodigoEmpresa, produto})
                                       .toInt())
                 .first;
    return it->second;
}

// Only the customer's price book is cached; the product's extra credit percentage in that book is
// read again for every item.
Decimal Rodada::creditoExtra(int cliente, int produto)
{
    auto it = m_livro.find(cliente);
    if (it == m_livro.end())
        it = m_livro.emplace(cliente, RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), cliente).toInt())
                 .first;
    Decimal credito;
    Decimal::fromVariant(RetornaValor(QStringLiteral("select tp_perc_cred_extra from tabelas_preco where tp_lp_codigo "
                                                     "=:0 and tp_pro_codigo =:1 "),
                                      QVariantList{it->second, produto}),
                         &credito);
    return credito;
}

// Cached by item code and same-state flag, so each pair calls AliquotaTare once per run.
Decimal Rodada::tare(const QString &item, bool mesmoEstado)
{
    const auto chave = std::make_pair(item, mesmoEstado);
    auto it = m_tare.find(chave);
    if (it == m_tare.end())
        it = m_tare.emplace(chave, kv::AliquotaTare(item, mesmoEstado)).first;
    return it->second;
}

// Closes the loading's open status rows by setting carsdhf, then inserts an 'FT' row; that row
// makes FaturaPedidosRodada refuse the loading on any later run. The car row itself is updated
// only without m_modo, and only with an open screen whose freight type is 0 (C) or 1 (F).
void Rodada::faturaCarregamento()
{
    const QVariantList carga{m_carregamento, m_empresa};
    ExecutaSQL(QStringLiteral("update cars set carsdhf = now() where carscarcod = :0 and carscarempparcod = :1 and "
                              "carsdhf is null"),
               carga);
    ExecutaSQL(QStringLiteral("insert into cars (carscarempparcod,carscarcod,carscarsta,carsdhi,carsobs,carsparcod) "
                              "values (:0,:1,'FT',now(),:2,:3)"),
               QVariantList{m_empresa, m_carregamento, QStringLiteral("Carregamento Faturado."), CodigoUsuario});
    if (!m_modo.isEmpty())
        return;
    const kv::TelaFaturamento *tela = kv::TelaFaturamentoAberta();
    if (!tela || (tela->TipoFrete() != 0 && tela->TipoFrete() != 1))
        return;
    // The driver of the loading is its own column; carparcod is the
    // carrier.
    ExecutaSQL(QStringLiteral("update car set carsta = 'FT',cartf = :0,carmotparcod = :1 where carcod = :2 and "
                              "carempparcod = :3"),
               QVariantList{tela->TipoFrete() == 0 ? QStringLiteral("C") : QStringLiteral("F"), tela->Motorista(),
                            m_carregamento, m_empresa});
}

// Clears the run's marks whatever way it ends.
struct Marca {
    TDMFaturamento &modulo;
    // The constructor sets the flag and the destructor clears it, so it drops both on a normal
    // exit from the try block and while a throw unwinds.
    explicit Marca(TDMFaturamento &m) : modulo(m) { modulo.Faturando = true; }
    ~Marca() { modulo.Faturando = false; }
};

}  // namespace faturamentopedidos

namespace kv {

// Runs one invoicing in its own transaction. It returns true with no change when neither a loading
// nor a filter is given or the loading is no longer available. It returns false after rolling back
// on a std::exception, and true after committing.
bool FaturaPedidosRodada(int carregamento, int empresa, int transportadora, int veiculo, int motorista,
                         const QString &filtro, const QString &modo, bool anuncia)
{
    using namespace faturamentopedidos;
    // Its address identifies this caller to TControleTransacao for start, commit and rollback.
    static const int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    // A loading number of 0 or less with a blank filter selects nothing, so the transaction just
    // opened is rolled back.
    if (carregamento <= 0 && filtro.trimmed().isEmpty()) {
        TControleTransacao::DesfazerTransacao(&dono);
        return true;
    }
    // Set before the try, so the catch can discard the module's pending rows even when the throw
    // comes before Marca.
    TDMFaturamento *modulo = DMFaturamento;
    try {
        // With loading 15 the condition reads "pvcarcod=15 and pvsta in ('AA','MP','FN') and "; a
        // filter must be a condition that can stand before ' and '.
        const QString condicao = (carregamento > 0 ? QStringLiteral("pvcarcod=") + QString::number(carregamento) : filtro)
                                 + QStringLiteral(" and pvsta in ('AA','MP','FN') and ");
        // The loading before its orders, as every writer of both takes them
        // (a blind check's release, a divergence, a deletion): one holding it
        // finishes first, and a second run of this loading waits here, then
        // finds it invoiced below.
        if (carregamento > 0)
            ExecutaSQL(QStringLiteral("select carcod from car where carcod=:0 and carempparcod=:1 for update"),
                       QVariantList{carregamento, empresa});
        // Available means a status other than 'EX' and no 'FT' row in cars, the row that
        // faturaCarregamento inserts.
        if (carregamento > 0
            && !ExisteRegistro(QStringLiteral("Select carcod from car where carcod=:0 and carempparcod=:1 and "
                                              "carsta<>'EX' and ((select count(carscarcod) from cars where "
                                              "carscarcod=carcod and carscarsta='FT' and "
                                              "carscarempparcod=carempparcod)=0)"),
                               QVariantList{carregamento, empresa})) {
            TControleTransacao::DesfazerTransacao(&dono);
            FechaAguarde();
            Mensagem(QStringLiteral("Este carregamento não mais está disponível para faturamento."), 4);
            return true;
        }
        const Marca marca(ModuloFaturamento());
        modulo = &marca.modulo;
        // The temporary Rodada lives only for this call, and its caches and sets end with it.
        Rodada(carregamento, empresa, transportadora, veiculo, motorista, condicao, modo).fatura();
        // The commit happens while Marca is still in scope; Faturando drops when the try block
        // ends.
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (const std::exception &e) {
        // The rollback undoes every invoice, batch and status row of the run before the module's
        // pending rows are discarded.
        TControleTransacao::DesfazerTransacao(&dono);
        if (modulo)
            modulo->DescartaPendentes();
        FechaAguarde();
        Mensagem(QStringLiteral("Problema no faturamento! Contate o suporte técnico.\r\n") + QString::fromUtf8(e.what()),
                 4);
        return false;
    }
    FechaAguarde();
    if (anuncia)
        Mensagem(QStringLiteral("Faturamento realizado."), 8);
    return true;
}

} // namespace kv
