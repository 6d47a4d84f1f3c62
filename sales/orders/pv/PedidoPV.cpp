/*
 * Implements the window-less order object of the order entry screen: readers and writers over the
 * order row, the writes that run outside the order save, and the save's checks, input and
 * write-back. Every write outside the save goes through gravaForaDaGravacao, which opens a
 * transaction, refuses an order another workstation moved, and locks the stock rows of the
 * products involved. While the write runs, m_reservaNaEscrita is set so that aplicaItens caps each
 * pending line by the free stock; the products' reservations are recounted afterwards. A stored
 * header is written through SemColunasDaGravacao, which removes the save's own columns from the
 * update statement for the length of the write. The save itself reads its input with
 * PreparaGravacao and writes back what it decided with AplicaGravacao.
 */
#include "sales/orders/pv/PedidoPV.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "sales/orders/RotinasPedido.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/GravacaoPedido.h"

#include <QVariantList>

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace pedidopv {

// The header columns a write outside the save leaves as the database has
// them: the status, the holds (the discount block and the in-use mark), the
// loading and the discount grant, which the save takes and marks used under
// the grant's lock (a grant written earlier would pass for one the order
// already held).
const char *const kColunasDaGravacao[] = {"pvsta", "pvbloq", "pvusuparcodalterando", "pvcarcod", "pvdescpvcod"};

// The header's update statement ("update pv set c = :c,... where ...")
// without those columns.
QString semColunasDaGravacao(const QString &sql)
{
    // The first " set " and the last " where " are found ignoring case. In "update pv set pvsta =
    // :pvsta, pvobs = :pvobs where pvcod = :old_pvcod" the result is "update pv set  pvobs =
    // :pvobs where pvcod = :old_pvcod".
    const qsizetype set = sql.indexOf(QLatin1String(" set "), 0, Qt::CaseInsensitive);
    const qsizetype onde = sql.lastIndexOf(QLatin1String(" where "), -1, Qt::CaseInsensitive);
    // A statement without a set clause before its where clause is returned unchanged.
    if (set < 0 || onde < set)
        return sql;
    QStringList mantidas;
    // The assignments are taken as comma-separated "column = value" pairs, and the column is the
    // trimmed text before the first '='.
    for (const QString &atribuicao : sql.mid(set + 5, onde - set - 5).split(QLatin1Char(','))) {
        const QString coluna = atribuicao.section(QLatin1Char('='), 0, 0).trimmed();
        const bool daGravacao = std::any_of(std::begin(kColunasDaGravacao), std::end(kColunasDaGravacao),
                                            [&coluna](const char *c) {
                                                return coluna.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
                                            });
        if (!daGravacao)
            mantidas << atribuicao;
    }
    // left(set + 5) keeps the text up to and including " set ". mid(onde) keeps " where ..." with
    // its leading space.
    return sql.left(set + 5) + mantidas.join(QLatin1Char(',')) + sql.mid(onde);
}

// The update object writes without those columns while this lives.
class SemColunasDaGravacao
{
public:
    // With no update object nothing is changed, and the destructor restores nothing either.
    explicit SemColunasDaGravacao(TUpdateSQL *us) : m_us(us)
    {
        if (!m_us)
            return;
        // The original text is kept so that the destructor puts it back when the write ends,
        // including when ApplyUpdates throws during unwinding.
        m_original = m_us->ModifySQL.Text();
        m_us->ModifySQL.SetText(semColunasDaGravacao(m_original));
    }
    ~SemColunasDaGravacao()
    {
        if (m_us)
            m_us->ModifySQL.SetText(m_original);
    }
    // Copying is deleted so that the original statement is restored exactly once.
    SemColunasDaGravacao(const SemColunasDaGravacao &) = delete;
    SemColunasDaGravacao &operator=(const SemColunasDaGravacao &) = delete;

private:
    TUpdateSQL *m_us;
    QString m_original;
};

} // namespace pedidopv

namespace kv {

bool PedidoPV::Editando() const
{
    return Pedido.State() == dsEdit || Pedido.State() == dsInsert;
}

int PedidoPV::Codigo() const
{
    return Inteiro("pvcod");
}

int PedidoPV::Empresa() const
{
    return Inteiro("pvempparcod");
}

// While the order row is closed these readers give 0, an empty Decimal or empty text instead of
// reading a field.
int PedidoPV::Inteiro(const char *campo) const
{
    return Pedido.Active() ? Pedido.FieldByName(QString::fromLatin1(campo))->AsInteger() : 0;
}

Decimal PedidoPV::Valor(const char *campo) const
{
    return Pedido.Active() ? Pedido.FieldByName(QString::fromLatin1(campo))->AsDecimal() : Decimal();
}

QString PedidoPV::Texto(const char *campo) const
{
    return Pedido.Active() ? Pedido.FieldByName(QString::fromLatin1(campo))->AsString().trimmed() : QString();
}

// Unlike the readers, this does not check that the row is open.
void PedidoPV::Define(const char *campo, const QVariant &valor)
{
    Pedido.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

void PedidoPV::MostraPesoTotal()
{
    // If the screen never set MostraPeso, nothing is shown.
    if (MostraPeso)
        MostraPeso(QStringLiteral("PESO TOTAL: ") + TextoNumero(PesoTotal));
}

void PedidoPV::GravaPedidoEItens()
{
    // This call has no product to add to the locks, no stock check and no line to write.
    GravaPedidoEItens(0, {}, {});
}

void PedidoPV::GravaPedidoEItens(int produto, const std::function<void()> &confere,
                                 const std::function<void()> &escreve)
{
    // A row that was posted as an insert but not yet applied (cached state usInserted) still
    // counts as new, so it is inserted whole and is not checked against a loaded status.
    const bool novo = Pedido.State() == dsInsert || Pedido.UpdateStatus() == usInserted;
    gravaForaDaGravacao(
        novo,
        [this, novo, &escreve] {
            if (escreve)
                escreve();
            Pedido.Post();
            // A stored order's header is written without the columns its
            // save and their own routines keep.
            const pedidopv::SemColunasDaGravacao semColunas(novo ? nullptr : Pedido.UpdateObject());
            Pedido.ApplyUpdates();
            aplicaItens();
        },
        produto, confere);
    // The cached updates are committed only after gravaForaDaGravacao returned, which means the
    // transaction was confirmed. On an exception they stay pending, or were cancelled when the
    // order was unavailable.
    Pedido.CommitUpdates();
    if (Itens.Active())
        Itens.CommitUpdates();
    // The row goes back into edit, where the screen keeps typing.
    Pedido.Edit();
}

void PedidoPV::GravaItensPendentes()
{
    // With nothing pending, no transaction is opened at all.
    if (!Itens.Active() || !Itens.UpdatesPending())
        return;
    // novo is false, so the stored order must still be in the status it was loaded with.
    gravaForaDaGravacao(false, [this] { aplicaItens(); });
    Itens.CommitUpdates();
}

void PedidoPV::GravaItensRetidos(const std::function<void()> &antes)
{
    gravaForaDaGravacao(false, [this, &antes] {
        // antes runs first, so the request and the hold are committed together with the lines.
        // pvbloq is set with a direct update because the header's own write leaves that column
        // out.
        antes();
        ExecutaSQL(QStringLiteral("update pv set pvbloq = 'S' where pvempparcod = :0 and pvcod = :1"),
                   QVariantList{Empresa(), Codigo()});
        aplicaItens();
    });
    if (Itens.Active())
        Itens.CommitUpdates();
    // The row gets the same 'S' after the commit, so the screen matches the database without
    // reading it again.
    Define("pvbloq", QStringLiteral("S"));
}

std::vector<int> PedidoPV::produtosDasLinhas() const
{
    std::vector<int> produtos;
    // ValueAt reads each row by position without moving the cursor. Codes that are not positive
    // are skipped, and the list goes through UneProdutos, the same routine that merges the lock
    // lists.
    if (const TField *f = Itens.Active() ? Itens.FindField(QStringLiteral("pviprocod")) : nullptr)
        for (int linha = 1; linha <= Itens.RecordCount(); ++linha)
            if (const int produto = Itens.ValueAt(linha, f).toInt(); produto > 0)
                produtos.push_back(produto);
    return UneProdutos(produtos, {});
}

PedidoPV::EstoqueLinha PedidoPV::LeEstoqueLinha(int produto, int embalagem, int sequencia) const
{
    // "from (select 1) left join est" always yields one row, so a product without a stock row
    // reads 0 free and 0 accounting stock. Free stock is quantity minus reserved, blocked, pending
    // and divergent: 100 - 30 - 5 - 0 - 0 = 65. Parameters :0 to :5 are the packaging, the
    // company, the order, the sequence, the company again and the product.
    const QVariantList l = RetornaValor(QStringLiteral(R"(select
  coalesce(estqtde,0) - coalesce(estqtderes,0) - coalesce(estqtdebloq,0) - coalesce(estqtdepend,0)
    - coalesce(estqtdediverg,0),
  coalesce(estqtdecont,0),
  (select case when coalesce(uvemult,0) > 0 then uvemult else 1 end from uve where uvecod = :0),
  (select coalesce(pviqtdeate,0) from pvi where pvipvempparcod = :1 and pvipvcod = :2 and pviseq = :3)
from (select 1) um
left join est on estempparcod = :4 and estprocod = :5)"),
                                        QVariantList{embalagem, Empresa(), Codigo(), sequencia, Empresa(), produto})
                                   .toList();
    EstoqueLinha e;
    e.livre = ValorDecimal(l.value(0));
    e.contabil = ValorDecimal(l.value(1));
    // A packaging with no uve row gives null here and falls back to 1, the same as a multiplier
    // that is not positive.
    e.multiplicador = l.value(2).isNull() ? Decimal(1) : ValorDecimal(l.value(2));
    // A sequence that is not stored yet has no pvi row, so this value comes from a null.
    e.guardada = ValorDecimal(l.value(3));
    return e;
}

void PedidoPV::aplicaItens()
{
    if (!Itens.Active() || !Itens.UpdatesPending())
        return;
    // The cap runs before ApplyUpdates so that the capped quantities go out in the same write.
    atendeLinhasPendentes();
    Itens.ApplyUpdates();
}

void PedidoPV::atendeLinhasPendentes()
{
    // Outside a write that reserves stock, the lines are written as typed.
    if (!m_reservaNaEscrita)
        return;
    // What each stored line served, and each product's free stock as the
    // locked rows have it (the stored lines' reservations already out):
    // the save's own serving routine, so that a typed line holds what the
    // save would serve it.
    std::map<int, Decimal> guardada;
    // The served quantities are read before any row is applied, so they are what each stored line
    // held, keyed by pviseq.
    const auto linhas = AbreConsulta(QStringLiteral("select pviseq, coalesce(pviqtdeate,0) from pvi where "
                                                    "pvipvempparcod = :0 and pvipvcod = :1"),
                                     QVariantList{Empresa(), Codigo()});
    for (; !linhas->Eof(); linhas->Next())
        guardada[linhas->Fields()[0]->AsInteger()] = linhas->Fields()[1]->AsDecimal();
    AtendimentoEstoque estoque(Empresa(), produtosDasLinhas());

    // Restaura is built after DisableControls so that its EnableControls pairs with it. It takes
    // BeforePost away, so the capping post does not run the audit handler. Its destructor restores
    // the handler, the cursor position and the controls, even if Atende throws.
    Itens.DisableControls();
    // The served quantity is the stock's, not the user's: the row's audit
    // columns stay as its own post left them.
    struct Restaura {
        TQuery &q;
        std::function<void(TDataSet *)> antesDoPost;
        TBookmark posicao;
        ~Restaura()
        {
            q.BeforePost = antesDoPost;
            if (q.BookmarkValid(posicao))
                q.GotoBookmark(posicao);
            q.EnableControls();
        }
    } restaura{Itens, std::exchange(Itens.BeforePost, nullptr), Itens.GetBookmark()};
    for (Itens.First(); !Itens.Eof(); Itens.Next()) {
        // Only rows inserted or modified in the cache are capped. Rows that were not touched keep
        // what is stored.
        if (Itens.UpdateStatus() != usInserted && Itens.UpdateStatus() != usModified)
            continue;
        const auto valor = [this](const char *c) { return Itens.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
        const auto g = guardada.find(Itens.FieldByName(QStringLiteral("pviseq"))->AsInteger());
        const Decimal servida = g == guardada.end() ? Decimal() : g->second;
        const Decimal pedida = valor("pviqtdeate");
        // Atende is given the product, the packaging, the requested quantity, the line's
        // multiplier, what the stored line served and whether a product without stock is locked.
        // Lines of one product draw on the same AtendimentoEstoque.
        const Decimal atendida =
            estoque.Atende(Itens.FieldByName(QStringLiteral("pviprocod"))->AsInteger(),
                           Itens.FieldByName(QStringLiteral("pviuvecod"))->AsInteger(), pedida, valor("pviuvemult"),
                           servida, Config.TravaProdutoSemEstoque);
        // When the whole request is covered, the row is left alone and gets no extra post.
        if (atendida == pedida)
            continue;
        Itens.Edit();
        // The served quantity and the loaded served quantity are both set to the capped value.
        Itens.FieldByName(QStringLiteral("pviqtdeate"))->SetAsDecimal(atendida);
        Itens.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsDecimal(atendida);
        Itens.Post();
    }
}

void PedidoPV::gravaForaDaGravacao(bool novo, const std::function<void()> &aplica, int produto,
                                   const std::function<void()> &confere)
{
    // Steps run in this order: begin, check the loaded status, lock, decide on reserving, confere,
    // apply, recount, confirm. Locking comes before confere so that the check sees stock no other
    // write can change.
    TControleTransacao::IniciarTransacao(this);
    try {
        if (!novo) {
            // The check applies only to stored orders. A refusal is raised as EPedidoIndisponivel
            // so that the handler below drops the edits.
            const QString recusa = RecusaPedidoCarregado(Carregado());
            if (!recusa.isEmpty())
                throw EPedidoIndisponivel(recusa);
        }
        // The lines are written now, while the order is typed: what they
        // reserve moves with them, for the products they held and hold,
        // whose stock rows are held before anything of them is read.
        const std::vector<int> antes = ProdutosDoPedido(Empresa(), Codigo());
        std::vector<int> travados = UneProdutos(antes, produtosDasLinhas());
        if (produto > 0)
            travados = UneProdutos(travados, {produto});
        TravaEstoqueProdutos(Empresa(), travados);
        m_reservaNaEscrita =
            PedidoReservaEstoque(Config.TipoEstoque, novo ? Texto("pvsta") : Carregado().status);
        if (confere)
            confere();
        aplica();
        // The flag is cleared on every path, the two handlers included, so that a later write does
        // not cap lines by mistake.
        m_reservaNaEscrita = false;
        RecontaReservaProdutos(Empresa(), UneProdutos(antes, ProdutosDoPedido(Empresa(), Codigo())));
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const EPedidoIndisponivel &) {
        m_reservaNaEscrita = false;
        TControleTransacao::DesfazerTransacao(this);
        // Nothing typed may reach an order another workstation moved: the
        // edits are dropped and the screen shows the order as stored.
        Pedido.CancelUpdates();
        if (Itens.Active())
            Itens.CancelUpdates();
        if (PedidoIndisponivel)
            PedidoIndisponivel();
        // Both kinds of failure are rethrown after the rollback, so the caller still sees them.
        throw;
    } catch (...) {
        m_reservaNaEscrita = false;
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

PedidoCarregado PedidoPV::Carregado() const
{
    PedidoCarregado p;
    p.empresa = Empresa();
    p.pedido = Codigo();
    // Without the screen's callback, the status is the field's old value, which is the one last
    // read or written and not the one being typed.
    p.status = StatusCarregado ? StatusCarregado()
                               : Pedido.FieldByName(QStringLiteral("pvsta"))->OldValue().toString().trimmed();
    p.usuario = CodigoUsuario;
    return p;
}

void PedidoPV::ReabreItens()
{
    Itens.Close();
    Itens.Open();
}

void PedidoPV::AplicaGravacao(const GravacaoPedido &g)
{
    // Reabilita puts the controls back even if a post throws.
    Itens.DisableControls();
    struct Reabilita {
        TQuery &q;
        ~Reabilita() { q.EnableControls(); }
    } reabilita{Itens};
    TField *valorFinal = Itens.FindField(QStringLiteral("vlFinal"));
    // vlFinal is written only when it is a stored data field. Other field kinds are skipped.
    if (valorFinal && valorFinal->FieldKind() != fkData)
        valorFinal = nullptr;
    size_t i = 0;
    // Save entries are paired with the rows by position from the first row, and the loop stops at
    // whichever list ends first.
    for (Itens.First(); !Itens.Eof() && i < g.itens.size(); Itens.Next(), ++i) {
        const ItemAtendimento &item = g.itens[i];
        Itens.Edit();
        Itens.FieldByName(QStringLiteral("pviqtdeate"))->SetValue(item.atendida.toVariant());
        Itens.FieldByName(QStringLiteral("pviqtdeatecar"))->SetValue(item.carregada.toVariant());
        Itens.FieldByName(QStringLiteral("pvivltotal"))->SetValue(item.valorTotal.toVariant());
        if (valorFinal)
            valorFinal->SetValue(item.valorFinal.toVariant());
        Itens.Post();
    }
    Define("pvvltotal", g.totais.pedido.toVariant());
    Define("pvvltotalate", g.totais.atendido.toVariant());
    Define("pvvltotalatecar", g.totais.carregado.toVariant());
    // The request key, the block and the supervisor are written only when the save gave a positive
    // key, non-empty text or a representative. Otherwise the row keeps its own values.
    if (g.requisicaoValorMinimo > 0)
        Define("descpvcod", g.requisicaoValorMinimo);
    if (!g.bloqueio.isEmpty())
        Define("pvbloq", g.bloqueio);
    Define("pvsta", g.status);
    if (g.rca > 0)
        Define("pvsupparcod", g.supervisor);
    Define("pvsit", g.situacao);
    Pedido.Post();
    // The items are applied before the header. Neither is committed here: the save's transaction
    // owns them.
    if (Itens.UpdatesPending())
        Itens.ApplyUpdates();
    Pedido.ApplyUpdates();
}

bool PedidoPV::PossuiItens() const
{
    return Itens.Active() && !Itens.IsEmpty();
}

void PedidoPV::ValidaCodigosGravacao() const
{
    const struct {
        const char *campo;
        const char *mensagem;
    } obrigatorios[] = {{"pvrcaparcod", "Informe o Vendedor (RCA)."},
                        {"pvcliparcod", "Informe o Cliente."},
                        {"pvtccod", "Informe o Tipo de Cobrança."},
                        {"pvplpgcod", "Informe o Plano de Pagamento."}};
    // The checks run in the listed order, and the first field that is null or not positive raises
    // with its own message.
    for (const auto &o : obrigatorios)
        ValidarCampo::NaoNuloMaiorQueZero(Pedido.FieldByName(QString::fromLatin1(o.campo)),
                                          QString::fromUtf8(o.mensagem));
}

void PedidoPV::ValidaItensGravacao() const
{
    if (!PossuiItens())
        throw Exception(QStringLiteral("Um Pedido deve ter ao menos um Item lançado."));
    // Both the ordered total and the served total must be above zero. For example, a served total
    // of 0 is refused on pvvltotalate.
    for (const char *total : {"pvvltotal", "pvvltotalate"}) {
        TField *f = Pedido.FieldByName(QString::fromLatin1(total));
        if (f->AsDecimal() <= Decimal())
            throw TExcecaoDataSet(QStringLiteral("O valor do pedido deve ser maior que zero."), f, true);
    }
}

void PedidoPV::ValidaIndiceOperacao()
{
    TField *indice = Pedido.FieldByName(QStringLiteral("pvindice"));
    if (IndicePermitido(indice->AsDecimal(), Inteiro("pvopnfcod")))
        return;
    // The index is reset to 0 before raising, so the row never keeps an index that is not allowed.
    indice->SetAsInteger(0);
    throw TExcecaoDataSet(QStringLiteral("Não é permitido aplicar índice para o tipo de operação informado."), indice,
                          true);
}

void PedidoPV::VerificaObrigatoriosGravacao(TDataSource *fonte)
{
    TField *programado = Pedido.FieldByName(QStringLiteral("pvdtprog"));
    programado->SetDisplayLabel(QStringLiteral("Programado p/"));
    // The date is required only for this check. The guard makes it optional again even when the
    // check throws.
    programado->SetRequired(true);
    struct Opcional {
        TField *f;
        ~Opcional() { f->SetRequired(false); }
    } opcional{programado};
    VerificarCamposObrigatorios(fonte);
}

CreditoFlexPedido PedidoPV::CreditoGravacao(const QString &alvo) const
{
    CreditoFlexPedido p;
    p.pedido = Codigo();
    p.empresa = Empresa();
    p.cliente = Inteiro("pvcliparcod");
    p.rca = Inteiro("pvrcaparcod");
    p.plano = Inteiro("pvplpgcod");
    p.cobranca = Inteiro("pvtccod");
    p.alvo = alvo;
    p.desconto = Valor("pvvldesc");
    // The product is read from the item row under the cursor.
    p.produtoAtual = PossuiItens() ? Itens.FieldByName(QStringLiteral("pviprocod"))->AsInteger() : 0;
    return p;
}

Decimal PedidoPV::PreparaGravacao(GravacaoPedido &g, const QString &alvo) const
{
    g.pedido = Codigo();
    g.empresa = Empresa();
    g.cliente = Inteiro("pvcliparcod");
    g.rca = Inteiro("pvrcaparcod");
    g.alvo = alvo;
    g.desconto = Inteiro("pvdescpvcod");
    ContextoAtendimento &a = g.atendimento;
    a.pedido = g.pedido;
    a.empresa = g.empresa;
    a.cliente = g.cliente;
    a.alvo = alvo;
    a.frete = Valor("pvvlfrete");
    a.seguro = Valor("pvvlseguro");
    Decimal valorTabela;
    // The list is cleared so that a repeated call does not add the lines twice. With the items
    // closed, the header part is still filled in and 0 is returned.
    g.itens.clear();
    if (!Itens.Active())
        return valorTabela;
    const TField *valorFinalUnitario = Itens.FindField(QStringLiteral("vlFinalUnitario"));
    for (int linha = 1; linha <= Itens.RecordCount(); ++linha) {
        const auto valor = [&](const char *c) { return Itens.ValueAt(linha, Itens.FieldByName(QString::fromLatin1(c))); };
        ItemAtendimento item;
        item.sequencia = valor("pviseq").toInt();
        item.produto = valor("pviprocod").toInt();
        item.embalagem = valor("pviuvecod").toInt();
        item.quantidade = ValorDecimal(valor("pviqtde"));
        item.valorVenda = ValorDecimal(valor("pvivlven"));
        item.atendida = ValorDecimal(valor("pviqtdeate"));
        item.carregada = ValorDecimal(valor("pviqtdeatecar"));
        if (valorFinalUnitario)
            item.valorFinalUnitario = ValorDecimal(Itens.ValueAt(linha, valorFinalUnitario));
        // For example, lines of 2 at 10.00 and 3 at 4.00 give a table value of 32.00.
        valorTabela += item.quantidade * ValorDecimal(valor("pvivltab"));
        g.itens.push_back(item);
    }
    return valorTabela;
}

QList<int> PedidoPV::ChavesRequisicoes() const
{
    QList<int> chaves;
    // The header's key comes first. Line keys follow in row order, skipping keys already listed
    // and keys that are not positive.
    if (const TField *f = Pedido.Active() ? Pedido.FindField(QStringLiteral("descpvcod")) : nullptr;
        f && f->AsInteger() > 0)
        chaves << f->AsInteger();
    if (PossuiItens()) {
        const TField *item = Itens.FindField(QStringLiteral("descpvcod"));
        for (int linha = 1; item && linha <= Itens.RecordCount(); ++linha) {
            const int chave = Itens.ValueAt(linha, item).toInt();
            if (chave > 0 && !chaves.contains(chave))
                chaves << chave;
        }
    }
    return chaves;
}

FimPassoPV ExecutaPassoPV(PedidoPV &pedido, const std::function<void()> &passo)
{
    // Foco is reset so that a step which does not set it leaves the focus alone.
    pedido.Foco = CampoPedidoPV::Nenhum;
    FimPassoPV fim;
    try {
        passo();
        fim.foco = pedido.Foco;
    } catch (const EAbort &) {
        // The silent abort has nothing to show.
    } catch (const ErroCampoPV &e) {
        // This handler comes before the general one so that the field it points at is kept.
        // Exceptions of other kinds are not caught here.
        fim.foco = e.Campo();
        fim.recusa = e.message();
    } catch (const BaseException &e) {
        fim.recusa = e.message();
    }
    return fim;
}

QString SqlPedidoPV()
{
    // The join keeps only the order-level request: type 'P' with no product and no sequence, and
    // either not reviewed yet or denied.
    return QStringLiteral(R"(select pv.*, coalesce(descpvcod,0) as descpvcod
from pv
left join descpv on descpvpvcod = pvcod and descpvtipo = 'P'
  and coalesce(descpvpviprocod,0) = 0 and coalesce(descpvpviseq,0) = 0
  and (coalesce(descpvparecerusuparcod,0) = 0 or descpvparecer = 'N')
where pvcod = :0 and pvempparcod = :1)");
}

QString TextoNumero(const Decimal &valor)
{
    // This relies on Decimal::toString writing a point: "12.5" becomes "12,5".
    return valor.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TextoFormatado(const Decimal &valor, const char *mascara)
{
    const QString m = QString::fromLatin1(mascara);
    const qsizetype ponto = m.indexOf(QLatin1Char('.'));
    // The decimals are the mask's characters after its first '.'. "#,##0.00" has its point at 5 of
    // 8, which gives 2 decimals; a mask without a point gives 0.
    const int casas = ponto < 0 ? 0 : int(m.size() - ponto - 1);
    // Rounding halves to even: 2.345 with 2 decimals becomes 2.34.
    return valor.round(casas, Rounding::HalfEven).format(m);
}

} // namespace kv
