/*
 * Computes a basket proposal's figures, checks it and stores or deletes it. The list value sums
 * rounded lines, and the sale value applies the discount through a 4-decimal factor. The items'
 * unit sale values use a 2-decimal factor, so ppAjustaItens puts the gap on one item.
 * GravaPropostaCesta runs the checks in order on the caller's proposal, then works on a copy, g.
 * It writes header, items and observations inside one TransacaoCesta and copies g back only after
 * the transaction returns, so a refused or failed save leaves the caller's proposal as it was.
 */
#include "sales/baskets/PropostaCesta.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/PedidoCesta.h"
#include "sales/baskets/TransacaoCesta.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>

namespace kv {

namespace {

// Both transactions pass this constant's address, not its value, to TransacaoCesta.
const int donoProposta = 0;

Decimal ppInteiro(const Decimal &d)
{
    // Half-even to whole units: a quantity of 2.5 counts as 2 and 3.5 as 4.
    return ArredondaCesta(d, 0);
}

QVariant ppOpcional(int codigo)
{
    // A code of 0 or below binds as SQL null instead of as a key.
    return codigo > 0 ? QVariant(codigo) : QVariant();
}

QVariant ppData(const QDate &d)
{
    // An invalid date binds as null; a valid one goes as ISO text, which the statements cast to
    // date.
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

// The key lists of the items, bound as one array value.
QString ppListaProdutos(const QList<ItemProposta> &itens)
{
    QStringList codigos;
    for (const ItemProposta &i : itens)
        codigos << QString::number(i.produto);
    // Produces a literal such as "{12,40,7}" for the statements' integer[] cast.
    return QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The proposal's items as stored, read as the screen reads them.
QList<ItemProposta> ppItensGuardados(int cod)
{
    // Only the five stored values are read; description and stock stay empty because the
    // comparison with the screen's copy ignores them.
    QList<ItemProposta> itens;
    auto q = AbreConsulta(SqlItensProposta(), QVariantList{CodigoEmpresa, cod});
    for (q->First(); !q->Eof(); q->Next()) {
        ItemProposta i;
        i.produto = q->FieldByName(QStringLiteral("cbpropiprocod"))->AsInteger();
        i.vl = q->FieldByName(QStringLiteral("cbpropivl"))->AsDecimal();
        i.qtde = q->FieldByName(QStringLiteral("cbpropiqtde"))->AsDecimal();
        i.percdesc = q->FieldByName(QStringLiteral("cbpropipercdesc"))->AsDecimal();
        i.vlven = q->FieldByName(QStringLiteral("cbpropivlven"))->AsDecimal();
        itens << i;
    }
    return itens;
}

bool ppMesmosItens(const QList<ItemProposta> &a, const QList<ItemProposta> &b)
{
    // The first function orders rows by product and the second counts two rows as equal only when
    // product, list value, quantity, discount and unit sale value all match.
    return MesmasLinhasCesta(
        a, b, [](const ItemProposta &x, const ItemProposta &y) { return x.produto < y.produto; },
        [](const ItemProposta &x, const ItemProposta &y) {
            return x.produto == y.produto && x.vl == y.vl && x.qtde == y.qtde && x.percdesc == y.percdesc
                   && x.vlven == y.vlven;
        });
}

void ppRecusaValores(const PropostaCesta &p)
{
    // Products already seen, so a product listed twice is refused with the same message as a
    // missing one.
    QSet<int> vistos;
    for (const ItemProposta &i : p.itens) {
        if (i.produto <= 0 || vistos.contains(i.produto))
            throw Exception(QStringLiteral("Informe o produto"));
        // Refuses a quantity of 0 or below, and one for which decimals() reports any decimal
        // places.
        if (i.qtde <= Decimal(0) || i.qtde.decimals() > 0)
            throw Exception(QStringLiteral("Informe a Qtde que compoe o produto"));
        if (i.vl < Decimal(0))
            throw Exception(QStringLiteral("** Produto ") + i.descricao + QStringLiteral(" sem preço de venda."));
        vistos.insert(i.produto);
    }
    // The proposal's discount must lie in 0–100 inclusive; only the proposal's own percdesc is
    // checked here, because every item is given that same value later.
    if (p.percdesc < Decimal(0) || p.percdesc > Decimal(100))
        throw Exception(QStringLiteral("O %Desc da proposta deve estar entre 0 e 100."));
}

void ppGravaObservacoes(PropostaCesta &p)
{
    // Each observation with the copy it had when last loaded or saved, so only a changed one is
    // written, each by its own update on the key already drawn.
    const struct {
        QString *texto;
        QString *lido;
        const char *sql;
    } memos[] = {
        {&p.obs, &p.obsLida, "update cbprop set cbpropobs = :0 where cbpropcod = :1 "},
        {&p.obssep, &p.obssepLida, "update cbprop set cbpropobssep = :0 where cbpropcod = :1 "},
        {&p.obsnf, &p.obsnfLida, "update cbprop set cbpropobsnf = :0 where cbpropcod = :1 "},
    };
    for (const auto &m : memos)
        if (*m.texto != *m.lido)
            ExecutaSQL(QString::fromLatin1(m.sql), QVariantList{*m.texto, p.cod});
}

// What rounding leaves between the sale value and the items' unit sale
// values × quantities goes to the item of the highest unit sale value (the
// first listed among equals): its line takes the difference and its price
// keeps the decimals that give that line back to the cent, so the items
// add up to the sale value even where the difference does not divide by
// the quantity.
void ppAjustaItens(PropostaCesta &g)
{
    // Each line is quantity × unit sale value, unrounded; maior keeps the first of equal highest
    // prices because only a strictly higher one replaces it.
    Decimal soma;
    ItemProposta *maior = nullptr;
    for (ItemProposta &i : g.itens) {
        soma += i.qtde * i.vlven;
        if (!maior || i.vlven > maior->vlven)
            maior = &i;
    }
    const Decimal resto = g.vlven - soma;
    // With no items or no gap nothing is changed.
    if (!maior || resto.isZero())
        return;
    // Example: sale value 100.00 and one item of 3 at 33.33 give soma 99.99 and resto 0.01; the
    // item's line target becomes 100.00, over quantity 3.
    maior->vlven = PrecoDoValorCesta(maior->qtde * maior->vlven + resto, maior->qtde);
}

} // namespace

Decimal ArredondaCesta(const Decimal &valor, int decimais)
{
    // Half-even: 0.125 to two decimals gives 0.12 and 0.135 gives 0.14.
    return valor.round(decimais, Rounding::HalfEven);
}

Decimal ValorListaProposta(const QList<ItemProposta> &itens)
{
    Decimal total;
    for (const ItemProposta &i : itens) {
        // Example: quantity 2 at 10.555 gives 21.11; the running total is also rounded to cents at
        // each step, so the result follows list order.
        const Decimal linha = ArredondaCesta(ppInteiro(i.qtde) * i.vl, 2);
        total = ArredondaCesta(ArredondaCesta(total, 2) + linha, 2);
    }
    return total;
}

Decimal ValorVendaProposta(const Decimal &vl, const Decimal &percdesc)
{
    // Example: percdesc 12.345 gives 0.87655, which rounds half-even to 0.8766.
    const Decimal fator = ArredondaCesta(Decimal(1) - percdesc / Decimal(100), 4);
    return ArredondaCesta(fator * ArredondaCesta(vl, 2), 2);
}

Decimal PercDescProposta(const Decimal &vl, const Decimal &vlven)
{
    // vl is the divisor; callers pass a list value above 0. Example: vl 200 and vlven 180 give
    // 10.0000.
    return ArredondaCesta((Decimal(1) - vlven / vl) * Decimal(100), 4);
}

Decimal ValorVendaItem(const Decimal &vlItem, const Decimal &percdesc)
{
    // Only 2 decimals here: percdesc 12.5 gives 0.875, rounded to 0.88, so an item of 10.00 sells
    // at 8.80 while the proposal's 4-decimal factor gives 8.75; ppAjustaItens absorbs that gap.
    const Decimal fator = ArredondaCesta(Decimal(1) - percdesc / Decimal(100), 2);
    return ArredondaCesta(fator * ArredondaCesta(vlItem, 2), 2);
}

std::array<CenarioProposta, 7> CenariosProposta(const Decimal &vlven)
{
    // Each column holds a factor on the sale value, the commission percentage as displayed, and
    // the same percentage as a fraction.
    static const struct {
        const char *fator;
        const char *percCom;
        const char *taxa;
    } colunas[7] = {{"1.03", "2,75", "0.0275"}, {"1.02", "2,50", "0.025"}, {"1.01", "2,25", "0.0225"},
                    {"1", "2,00", "0.02"},      {"0.99", "1,50", "0.015"}, {"0.98", "1,00", "0.01"},
                    {"0.97", "0,50", "0.005"}};
    std::array<CenarioProposta, 7> r;
    for (int i = 0; i < 7; ++i) {
        // Example: vlven 1000.00 gives 1030.00 in the first column and 970.00 in the last.
        r[i].vlven = ArredondaCesta(vlven * Decimal::fromString(QString::fromLatin1(colunas[i].fator)), 2);
        r[i].percCom = QString::fromLatin1(colunas[i].percCom);
        // The commission is taken on the given sale value, not on the column's own value: 1000.00
        // gives 27.50 in the first column.
        r[i].com = ArredondaCesta(vlven * Decimal::fromString(QString::fromLatin1(colunas[i].taxa)), 2);
    }
    return r;
}

Decimal ValorDigitadoItem(const QString &texto)
{
    // The entered unit value is kept to cents, half-even.
    return ArredondaCesta(TextoParaValor(texto, QStringLiteral("Vl.Ven")), 2);
}

void CalculaTotaisProposta(PropostaCesta &p)
{
    p.vl = ValorListaProposta(p.itens);
    // The sale value depends on the freshly summed list value, so the two steps run in this order.
    p.vlven = ValorVendaProposta(p.vl, p.percdesc);
}

CriticaProposta CriticaItensProposta(const QList<ItemProposta> &itens)
{
    CriticaProposta c;
    for (const ItemProposta &i : itens) {
        // Stock is compared with the whole quantity: 5 available against a quantity of 5.4 passes,
        // and against 5.5, counted as 6, fails.
        if (Decimal(i.estdisp) < ppInteiro(i.qtde))
            c.estoque += QStringLiteral("** Produto ") + i.descricao + QStringLiteral(" com estoque insuficiente.\n");
        // A zero list value already counts as unpriced here, while ppRecusaValores only refuses
        // negative values.
        if (i.vl <= Decimal(0))
            c.preco += QStringLiteral("** Produto ") + i.descricao + QStringLiteral(" sem preço de venda.\n");
    }
    return c;
}

QString TextoCriticaEstoque(const QString &linhas)
{
    return QStringLiteral("Crítica: \n") + linhas + QStringLiteral("\nDeseja continuar mesmo assim?");
}

QString TextoCriticaPreco(const QString &linhas)
{
    return QStringLiteral("Crítica: \n") + linhas
           + QStringLiteral("\nNão é possível continuar! Retire o item da proposta ou precifique-o.");
}

RecusaProposta RecusaCabecalhoProposta(const PropostaCesta &p)
{
    // Blank or whitespace-only text counts as missing.
    const auto vazio = [](const QString &s) { return s.trimmed().isEmpty(); };
    if (vazio(p.des))
        return {QStringLiteral("Informe a descrição da proposta!"), QStringLiteral("cbpropdes")};
    // A cadcli other than "N" or "S" skips both customer checks.
    if (p.cadcli == QLatin1String("N") && p.cliparcod <= 0)
        return {QStringLiteral("Para cliente carteira é necessário informá-lo!"), QStringLiteral("cbpropcliparcod")};
    if (p.cadcli == QLatin1String("S")) {
        const struct {
            bool falta;
            const char *mensagem;
            const char *coluna;
        } campos[] = {
            {vazio(p.clinome), "Informe o nome do cliente!", "cbpropclinome"},
            {vazio(p.clicnpj), "Informe o CNPJ do cliente!", "cbpropclicnpj"},
            {vazio(p.cliemail), "Informe o email do cliente!", "cbpropecliemail"},
            {vazio(p.cliuf), "Informe a UF do cliente!", "cbpropcliuf"},
            {p.climuncod <= 0, "Informe o Município do cliente!", "cbpropclimuncod"},
            {vazio(p.clifone), "Informe o Fone do cliente!", "cbpropclifone"},
            {vazio(p.clicontato), "Informe o Contato do cliente!", "cbpropclicontato"},
        };
        for (const auto &c : campos)
            if (c.falta)
                return {QString::fromUtf8(c.mensagem), QString::fromLatin1(c.coluna)};
    }
    if (p.cadpro == QLatin1String("A") && p.cbprocod <= 0)
        return {QStringLiteral("Informe a cesta de referência!"), QStringLiteral("cbpropcbprocod")};
    // An empty message means the header passed.
    return {};
}

QString PropostaAprovadaNaoAltera()
{
    return QStringLiteral("Proposta não pode ser alterada depois de aprovada.");
}

QString PropostaAlteradaPorOutro()
{
    return QStringLiteral("Os itens desta proposta foram alterados por outro usuário desde que foram carregados: "
                          "nada foi gravado. Busque a proposta novamente.");
}

QString SqlItensProposta()
{
    // Every stored item: the proposal is one document, whatever company
    // lists it. A product without a stock row of the company or without a
    // sales packaging shows no stock (0) and no weight here.
    return QStringLiteral(
        "select cbpropicbpropcod, cbpropiprocod, cbpropivl, cbpropiqtde, cbpropipercdesc, cbpropivlven, prodes,\n"
        "coalesce(round(cbpropiqtde*uvemult*uvepesoliq,2),0.0) as uvepesoliq,\n"
        "coalesce(round(cbpropiqtde*uvemult*uvepesobruto,2),0.0) as uvepesobruto,\n"
        "coalesce(trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult),0) as estqtdedisp\n"
        "from cbpropi\n"
        "join pro on cbpropiprocod=procod\n"
        "left join uve on procod=uveprocod and uvetipo='P'\n"
        "left join est on procod=estprocod and estempparcod=:0\n"
        "where cbpropicbpropcod=:1\n"
        "order by cbpropiprocod");
}

QString PropostaAprovadaNaoExclui()
{
    return QStringLiteral("Proposta já foi aprovada e não pode ser excluída.");
}

void GravaPropostaCesta(PropostaCesta &p)
{
    // The checks run from cheapest to costliest and stop at the first refusal: empty list,
    // unpriced items, the header, then the values; the stock check is left to the caller.
    if (p.itens.isEmpty())
        throw Exception(QStringLiteral("Proposta não possui itens!"));
    const QString precos = CriticaItensProposta(p.itens).preco;
    if (!precos.isEmpty())
        throw Exception(TextoCriticaPreco(precos));
    const RecusaProposta recusa = RecusaCabecalhoProposta(p);
    if (!recusa.mensagem.isEmpty())
        throw Exception(recusa.mensagem);
    ppRecusaValores(p);

    // The copy keeps the caller's proposal untouched until the whole transaction has succeeded.
    PropostaCesta g = p;
    CalculaTotaisProposta(g);
    // Every item takes the proposal's discount before its unit sale value is derived.
    for (ItemProposta &i : g.itens) {
        i.percdesc = g.percdesc;
        i.vlven = ValorVendaItem(i.vl, i.percdesc);
    }
    ppAjustaItens(g);
    TransacaoCesta(&donoProposta, [&] {
        const QVariant usuario = FuncionarioUsuario();
        // Values :0 to :18, shared by the insert and the update; each then appends its own
        // trailing parameters.
        const QVariantList colunas{g.des,      ppOpcional(g.lpcod),     g.cadcli,
                                   ppOpcional(g.cliparcod), g.clinome, g.clicnpj,
                                   g.cliuf,    ppOpcional(g.climuncod), g.cliemail,
                                   g.clifone,  g.clicontato,          ppOpcional(g.plpgcod),
                                   ppOpcional(g.tccod),     g.cadpro,   ppOpcional(g.cbprocod),
                                   g.vl.toVariant(),      g.percdesc.toVariant(), g.vlven.toVariant(),
                                   ppData(g.dtprog)};
        // A key of 0 marks a proposal not yet stored; the key is drawn first so the items can
        // reference it in the same transaction.
        if (g.cod == 0) {
            g.cod = RetornaValor(QStringLiteral("select nextval ('cbprop_cbpropcod_seq')")).toInt();
            ExecutaSQL(QStringLiteral(
                           "insert into cbprop (cbpropdes, cbproplpcod, cbpropcadcli, cbpropcliparcod, cbpropclinome, "
                           "cbpropclicnpj, cbpropcliuf, cbpropclimuncod, cbpropecliemail, cbpropclifone, "
                           "cbpropclicontato, cbpropplpgcod, cbproptccod, cbpropcadpro, cbpropcbprocod, cbpropvl, "
                           "cbproppercdesc, cbpropvlven, cbpropdtprog, cbpropcod, cbpropcadusuparcod, "
                           "cbpropcadhorario, cbpropacao, cbpropsta) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, "
                           ":10, :11, :12, :13, :14, :15, :16, :17, cast(:18 as date), :19, :20, now(), "
                           "'INSERT-Tela Proposta Cesta Básica', 'P')"),
                       colunas + QVariantList{g.cod, usuario});
            // Mirrors the 'P' the insert stores.
            g.sta = QStringLiteral("P");
        } else {
            // Read again on the locked row: another workstation may have
            // approved the proposal since it was loaded here.
            const QVariant sta =
                RetornaValor(QStringLiteral("select cbpropsta from cbprop where cbpropcod=:0 for update"), g.cod);
            // An empty status is taken as the row having been deleted.
            if (sta.toString().trimmed().isEmpty())
                throw Exception(QStringLiteral("Proposta não encontrada: foi excluída por outro usuário."));
            if (sta.toString().trimmed() == QLatin1String("A"))
                throw Exception(PropostaAprovadaNaoAltera());
            // The items are written whole from the screen's copy: over
            // another workstation's change they would drop or undo it.
            if (g.itensLidos && !ppMesmosItens(ppItensGuardados(g.cod), *g.itensLidos))
                throw Exception(PropostaAlteradaPorOutro());
            ExecutaSQL(QStringLiteral(
                           "update cbprop set cbpropdes=:0, cbproplpcod=:1, cbpropcadcli=:2, cbpropcliparcod=:3, "
                           "cbpropclinome=:4, cbpropclicnpj=:5, cbpropcliuf=:6, cbpropclimuncod=:7, "
                           "cbpropecliemail=:8, cbpropclifone=:9, cbpropclicontato=:10, cbpropplpgcod=:11, "
                           "cbproptccod=:12, cbpropcadpro=:13, cbpropcbprocod=:14, cbpropvl=:15, cbproppercdesc=:16, "
                           "cbpropvlven=:17, cbpropdtprog=cast(:18 as date), cbpropaltusuparcod=:19, "
                           "cbpropalthorario=now(), cbpropacao='UPDATE-Tela Proposta Cesta Básica' "
                           "where cbpropcod=:20"),
                       colunas + QVariantList{usuario, g.cod});
        }
        // The list is the proposal's whole list: the screen lists every
        // stored item, and finds them so under the lock when it says what it
        // loaded.
        ExecutaSQL(QStringLiteral("delete from cbpropi where cbpropicbpropcod=:0 and "
                                  "cbpropiprocod <> all (cast(:1 as integer[]))"),
                   QVariantList{g.cod, ppListaProdutos(g.itens)});
        for (const ItemProposta &i : g.itens)
            ExecutaSQL(QStringLiteral(
                           "insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropivl, cbpropiqtde, "
                           "cbpropipercdesc, cbpropivlven) values (:0, :1, :2, :3, :4, :5) "
                           "on conflict (cbpropicbpropcod, cbpropiprocod) do update set cbpropivl=excluded.cbpropivl, "
                           "cbpropiqtde=excluded.cbpropiqtde, cbpropipercdesc=excluded.cbpropipercdesc, "
                           "cbpropivlven=excluded.cbpropivlven"),
                       QVariantList{g.cod, i.produto, i.vl.toVariant(), i.qtde.toVariant(), i.percdesc.toVariant(),
                                    i.vlven.toVariant()});
        ppGravaObservacoes(g);
        // Refreshed inside the transaction, so the next save compares against exactly what this
        // one wrote.
        g.itensLidos = ppItensGuardados(g.cod);
    });
    // The observations now match what was stored, so an unchanged text is not written again.
    g.obsLida = g.obs;
    g.obssepLida = g.obssep;
    g.obsnfLida = g.obsnf;
    p = g;
}

QString ExcluiPropostaCesta(int cod)
{
    QString recusa;
    // The row is locked before the status is read, so an approval from elsewhere cannot slip in
    // between.
    TransacaoCesta(&donoProposta, [&] {
        const QVariant sta =
            RetornaValor(QStringLiteral("select cbpropsta from cbprop where cbpropcod=:0 for update"), cod);
        if (sta.toString().trimmed() == QLatin1String("A")) {
            recusa = PropostaAprovadaNaoExclui();
            // Leaves the transaction body without deleting; the refusal text is the result.
            return;
        }
        // Items go first, then the header.
        ExecutaSQL(QStringLiteral("delete from cbpropi where cbpropicbpropcod=:0"), cod);
        ExecutaSQL(QStringLiteral("delete from cbprop where cbpropcod=:0"), cod);
    });
    return recusa;
}

QList<ItemProposta> ItensCestaReferencia(int cesta, const PropostaCesta &termos)
{
    if (cesta <= 0)
        throw Exception(QStringLiteral("Informe a Cesta"));
    // The inner joins with stock and sellable packaging drop components lacking either; the price
    // function is left-joined, so a component without price still appears.
    const QString sql = QStringLiteral(
        "select cbicbprocod, cbiitemprocod, cbiqtde, f_arredonda(fprvlven,2) as vlven, prodes, "
        "trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as estqtdedisp "
        "from cbi "
        "join pro on cbiitemprocod=procod "
        "join est on procod=estprocod and estempparcod=:0 "
        "join uve on cbiitemprocod=uveprocod and uvedispven='S' and uvetipo='P' "
        "left join f_preco(cast(:1 as integer), cast(:2 as integer), cast(:3 as integer), cast(:4 as integer), "
        "cast(:5 as integer)) on cbiitemprocod=fprprocod and uvecod=fprembcod "
        "where cbicbprocod=:6 "
        "order by prodes");
    // Order of :0 to :6: company, price list, user, customer, payment plan, charge type, basket.
    auto q = AbreConsulta(sql, QVariantList{CodigoEmpresa, termos.lpcod, FuncionarioUsuario(), termos.cliparcod,
                                            termos.plpgcod, termos.tccod, cesta});
    QList<ItemProposta> itens;
    for (q->First(); !q->Eof(); q->Next()) {
        ItemProposta i;
        i.produto = q->FieldByName(QStringLiteral("cbiitemprocod"))->AsInteger();
        i.qtde = q->FieldByName(QStringLiteral("cbiqtde"))->AsDecimal();
        i.vl = q->FieldByName(QStringLiteral("vlven"))->AsDecimal();
        i.descricao = q->FieldByName(QStringLiteral("prodes"))->AsString();
        i.estdisp = q->FieldByName(QStringLiteral("estqtdedisp"))->AsInteger();
        itens << i;
    }
    return itens;
}

void MesclaItensCesta(QList<ItemProposta> &itens, const QList<ItemProposta> &daCesta)
{
    for (const ItemProposta &c : daCesta) {
        // Linear search per component; a product repeated in daCesta is appended once and its
        // later copy then updates that row.
        auto it = std::find_if(itens.begin(), itens.end(), [&](const ItemProposta &i) { return i.produto == c.produto; });
        if (it == itens.end()) {
            itens << c;
            continue;
        }
        // An existing row keeps its discount and unit sale value; only quantity, price,
        // description and stock are replaced.
        it->qtde = c.qtde;
        it->vl = c.vl;
        it->descricao = c.descricao;
        it->estdisp = c.estdisp;
    }
}

} // namespace kv
