/*
 * Lists an entry invoice's lot-controlled items and its lot rows, checks that the lots add up to
 * each item's quantity and pending-return quantity, and saves an edited set of lot rows. The save
 * expects the list loaded by CarregarLotesAnteriores and the edited list, normally after
 * RecusaSomaLotes returned empty. It locks the invoice and refuses if the stored rows no longer
 * equal the loaded ones. It then moves lot stock only by each lot's difference, in a fixed key
 * order, and may adjust the lot's own totals. It refuses when a moved lot goes negative, and
 * finally deletes, updates and inserts the rows.
 */
#include "purchasing/returns/LotesEntrada.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QMap>
#include <QSet>
#include <QVariantList>

namespace kv {

namespace {

// A column absent from the query or null gives a default-constructed Decimal instead of failing,
// so optional numeric columns can be read without checks.
Decimal decimalLote(TQuery &q, const char *nome)
{
    TField *f = q.FindField(QLatin1String(nome));
    return f && !f->IsNull() ? f->AsDecimal() : Decimal();
}

// Identity of a lot row as product/packaging/lot, unpadded. It is used only for equality and set
// membership, never for ordering.
QString chaveLote(const TNFILote &l)
{
    return QStringLiteral("%1/%2/%3").arg(l.produto).arg(l.embalagem).arg(l.lote);
}

// Product, lot and packaging, in the order every lot writer takes the lots.
QString chaveOrdenada(const TNFILote &l)
{
    // Each part is zero-padded to ten digits so the map's string order equals numeric order.
    // Product 7, lot 12, packaging 3 gives "0000000007/0000000012/0000000003", which sorts before
    // product 10; unpadded, "10/…" would sort before "7/…".
    return QStringLiteral("%1/%2/%3").arg(l.produto, 10, 10, QLatin1Char('0')).arg(l.lote, 10, 10, QLatin1Char('0'))
        .arg(l.embalagem, 10, 10, QLatin1Char('0'));
}

// Rows match when key, quantity and pending quantity agree. Packaging description, unit and
// multiplier are not compared.
bool mesmoLote(const TNFILote &a, const TNFILote &b)
{
    return chaveLote(a) == chaveLote(b) && a.qtde == b.qtde && a.qtdePend == b.qtdePend;
}

void movimentaLote(const char *funcao, const TNFILote &l, const QString &natureza, const QString &status,
                   const Decimal &qtde, const QString &historico, int empresa, int numero, int usuario)
{
    // Calls the database function named by funcao with fourteen positional arguments. The casts
    // fix the server-side types of text and numeric parameters, and the decimals travel as
    // strings. The routine passed is always TituloEntradaLote().
    ExecutaSQL(QStringLiteral("select %1(:0, :1, :2, cast(:3 as text), cast(:4 as text), cast(:5 as numeric),:6, "
                              "cast(:7 as text), cast(:8 as text), cast(:9 as numeric),cast(:10 as text), cast(:11 as "
                              "text), :12, :13)")
                   .arg(QLatin1String(funcao)),
               QVariantList{empresa, l.produto, l.embalagem, l.embalagemDes, l.unidade, l.mult.toString(), l.lote,
                            natureza, status, qtde.toString(), TituloEntradaLote(), historico, numero, usuario});
}

} // namespace

QString TituloEntradaLote()
{
    return QStringLiteral("ENTRADA DE LOTE [v15.02.06.01]");
}

QList<ItemLoteEntrada> ItensLoteEntrada(int nfcod)
{
    QList<ItemLoteEntrada> r;
    // Only items whose product has lot control set in the stock of the invoice's own company are
    // returned; other items of the invoice are left out.
    const auto q = AbreConsulta(QStringLiteral("select nfi.*,prodes,proref from nfi join pro on procod = nfiprocod join "
                                               "est on estprocod = procod and estempparcod = nfinfempparcod and "
                                               "estusacontrolelote = 'S' where nfinfcod = :0 order by nfiprocod, "
                                               "nfiuvecod"),
                                nfcod);
    for (; !q->Eof(); q->Next()) {
        ItemLoteEntrada i;
        i.produto = q->FieldByName(QStringLiteral("nfiprocod"))->AsInteger();
        i.embalagem = q->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger();
        i.descricao = q->FieldByName(QStringLiteral("prodes"))->AsString();
        i.referencia = q->FieldByName(QStringLiteral("proref"))->AsString();
        i.embalagemDes = q->FieldByName(QStringLiteral("nfiuvedes"))->AsString();
        i.unidade = q->FieldByName(QStringLiteral("nfiuveun"))->AsString();
        i.mult = decimalLote(*q, "nfiuvemult");
        i.qtde = decimalLote(*q, "nfiqtde");
        i.qtdeDevolPend = decimalLote(*q, "nfiqtdedevolpend");
        r << i;
    }
    return r;
}

QList<TNFILote> CarregarLotesAnteriores(int nfcod)
{
    QList<TNFILote> r;
    // The order by product, packaging and lot matters: GravaLotesEntrada compares a fresh read
    // position by position with the list the screen loaded, so both reads must come from this
    // query.
    const auto q = AbreConsulta(QStringLiteral("select * from nfilote where nfilotenfcod = :0 order by nfiloteprocod, "
                                               "nfiloteuvecod, nfilotelotecod"),
                                nfcod);
    for (; !q->Eof(); q->Next())
        r << TNFILote{q->FieldByName(QStringLiteral("nfiloteprocod"))->AsInteger(),
                      q->FieldByName(QStringLiteral("nfilotelotecod"))->AsInteger(),
                      decimalLote(*q, "nfiloteqtde"),
                      decimalLote(*q, "nfiloteqtdedevolpend"),
                      q->FieldByName(QStringLiteral("nfiloteuvecod"))->AsInteger(),
                      q->FieldByName(QStringLiteral("nfiloteuvedes"))->AsString(),
                      q->FieldByName(QStringLiteral("nfiloteuveun"))->AsString(),
                      decimalLote(*q, "nfiloteuvemult")};
    return r;
}

QString RecusaSomaLotes(const QList<ItemLoteEntrada> &itens, const QList<TNFILote> &lotes)
{
    // Each item is compared with the sum of the lots of its product and packaging. The first
    // mismatch is returned as the user's message, quantity checked before pending. Example: an
    // item of 10 with lots of 4 and 6 passes, while lots of 4 and 5 are refused. Lots matching no
    // item are not checked.
    for (const ItemLoteEntrada &i : itens) {
        Decimal qtde, pend;
        for (const TNFILote &l : lotes) {
            if (l.produto == i.produto && l.embalagem == i.embalagem) {
                qtde += l.qtde;
                pend += l.qtdePend;
            }
        }
        if (qtde != i.qtde)
            return QStringLiteral("A quantidade em lotes lançada difere com a quantidade do item.\r\nQtde Item: ")
                   + i.qtde.format(u"#,##0.00") + QStringLiteral("\r\n") + QStringLiteral("Qtde Lotes: ")
                   + qtde.format(u"#,##0.00");
        if (pend != i.qtdeDevolPend)
            return QStringLiteral("A quantidade pendente em lotes lançada difere com a quantidade pendente do "
                                  "item.\r\nQtde Pend. Item: ")
                   + i.qtdeDevolPend.format(u"#,##0.00") + QStringLiteral("\r\n") + QStringLiteral("Qtde Pend. Lotes: ")
                   + pend.format(u"#,##0.00");
    }
    return {};
}

void GravaLotesEntrada(int nfcod, const QList<TNFILote> &anteriores, const QList<TNFILote> &atuais, int usuario)
{
    GravaNaTransacao([&] {
        // A second workstation saving the same entry waits here, and then
        // finds the lots it loaded gone.
        const auto nf = AbreConsulta(QStringLiteral("select nfempparcod, nfparcod, nfnum, nfserie, (select opnfsta from "
                                                    "opnf where opnfcod = nfopnfcod) as opnfsta from nf where nfcod = :0 "
                                                    "for update of nf"),
                                     nfcod);
        if (nf->IsEmpty())
            throw Exception(QStringLiteral("Nota fiscal não encontrada."));
        const QList<TNFILote> gravados = CarregarLotesAnteriores(nfcod);
        // Any difference in count, order or quantities means the rows changed since loading. The
        // differences computed below assume anteriores is exactly what is stored, so the save
        // stops here.
        bool iguais = gravados.size() == anteriores.size();
        for (int i = 0; iguais && i < gravados.size(); ++i)
            iguais = mesmoLote(gravados[i], anteriores[i]);
        if (!iguais)
            throw Exception(QStringLiteral("Os lotes desta nota foram alterados em outra estação depois que ela foi "
                                           "carregada. Carregue a nota novamente."));
        const int empresa = nf->FieldByName(QStringLiteral("nfempparcod"))->AsInteger();
        const int numero = nf->FieldByName(QStringLiteral("nfnum"))->AsInteger();
        const QString status = nf->FieldByName(QStringLiteral("opnfsta"))->AsString().trimmed();
        // An entry received from its purchase orders put its lots into the
        // lots' own totals too (its lot rows carry the lot's number): what a
        // correction changes moves those totals as well, so the entry's
        // deletion, which takes its rows as they stand out of them, gives
        // back exactly what came in.
        const bool noTotalDoLote =
            RetornaValor(QStringLiteral("select exists (select 1 from nfilote where nfilotenfcod = :0 and "
                                        "nfiltnumero is not null)"),
                         nfcod)
                .toBool();
        // The entry's lot rows are in lot stock since they were written:
        // only what changed moves, lot by lot in key order, and no lot of
        // the company is left below zero.
        QMap<QString, std::pair<TNFILote, TNFILote>> diferencas; // key: (before, after)
        // A lot present before starts paired with an empty after-side carrying its packaging. If
        // it is absent from atuais, its whole quantity and pending leave the lot.
        for (const TNFILote &l : anteriores) {
            auto &d = diferencas[chaveOrdenada(l)];
            d.first = l;
            d.second = TNFILote{l.produto, l.lote, {}, {}, l.embalagem, l.embalagemDes, l.unidade, l.mult};
        }
        for (const TNFILote &l : atuais) {
            auto it = diferencas.find(chaveOrdenada(l));
            // A lot new to the list pairs with an empty before-side, so its whole quantity enters.
            // A lot already keyed just gets its after-side replaced.
            if (it == diferencas.end())
                diferencas.insert(chaveOrdenada(l),
                                  {TNFILote{l.produto, l.lote, {}, {}, l.embalagem, l.embalagemDes, l.unidade, l.mult}, l});
            else
                it->second = l;
        }
        QList<std::pair<int, int>> movidos; // product, lot
        // QMap iterates in key order, so lots are always moved in the same product, lot, packaging
        // order.
        for (const auto &d : std::as_const(diferencas)) {
            const TNFILote &antes = d.first, &depois = d.second;
            // Equal values move nothing. Otherwise the lot is recorded once for the negative check
            // and the change is written as a single movement. Example: before 10, after 6 gives an
            // exit "S" of 4; before 6, after 10 gives an entry "E" of 4.
            const auto move = [&](const char *funcao, const Decimal &de, const Decimal &para) {
                if (para == de)
                    return;
                if (!movidos.contains({depois.produto, depois.lote}))
                    movidos.append({depois.produto, depois.lote});
                const bool entra = para > de;
                movimentaLote(funcao, depois, entra ? QStringLiteral("E") : QStringLiteral("S"), status,
                              entra ? para - de : de - para,
                              entra ? QStringLiteral("ALIMENTANDO LOTE - LANCAMENTO DE ENTRADA DE LOTE")
                                    : QStringLiteral("BAIXANDO LOTE - LANCAMENTO DE ENTRADA DE LOTE"),
                              empresa, numero, usuario);
            };
            // Quantity and pending quantity are moved independently, each through its own stock
            // function.
            move("f_insert_estlotemv", antes.qtde, depois.qtde);
            move("f_insert_estlotependmv", antes.qtdePend, depois.qtdePend);
            if (noTotalDoLote && depois.qtde != antes.qtde) {
                // The lot totals are in units: the change times the packaging multiplier. Going
                // from 10 to 6 with multiplier 12 adds -48 to both ltestoque and ltqtdeentrada.
                const Decimal unidades = (depois.qtde - antes.qtde) * depois.mult;
                ExecutaSQL(QStringLiteral("update lote set ltestoque = coalesce(ltestoque, 0) + cast(:0 as numeric), "
                                          "ltqtdeentrada = coalesce(ltqtdeentrada, 0) + cast(:1 as numeric) where "
                                          "lotecod = :2"),
                           QVariantList{unidades.toString(), unidades.toString(), depois.lote});
            }
        }
        // Only lots moved by this save are checked, each in the invoice's company, after all
        // movements are written.
        for (const auto &[produto, lote] : std::as_const(movidos)) {
            // The lots moved are held by this transaction; a lot the save
            // does not move is not its question.
            const auto negativo = AbreConsulta(
                QStringLiteral("select estloteqtde, estloteqtdepend from estlote where estloteempparcod = :0 and "
                               "estloteprocod = :1 and estlotelotecod = :2 and (estloteqtde < 0 or estloteqtdepend < 0)"),
                QVariantList{empresa, produto, lote});
            if (!negativo->IsEmpty())
                throw Exception(QStringLiteral("O lote %1 do produto %2 ficaria com estoque negativo na empresa "
                                               "(%3, pendente %4): a quantidade já saiu do lote. Gravação cancelada.")
                                    .arg(lote)
                                    .arg(produto)
                                    .arg(decimalLote(*negativo, "estloteqtde").format(u"#,##0.00"))
                                    .arg(decimalLote(*negativo, "estloteqtdepend").format(u"#,##0.00")));
        }

        // The lot rows by key: removed, changed, new.
        QSet<QString> atuaisChaves;
        for (const TNFILote &l : atuais)
            atuaisChaves.insert(chaveLote(l));
        QSet<QString> anterioresChaves;
        // Stored rows whose key is missing from the edited list are deleted. The collected keys
        // then decide update versus insert below.
        for (const TNFILote &l : anteriores) {
            anterioresChaves.insert(chaveLote(l));
            if (!atuaisChaves.contains(chaveLote(l)))
                ExecutaSQL(QStringLiteral("delete from nfilote where nfilotenfcod = :0 and nfiloteprocod = :1 and "
                                          "nfiloteuvecod = :2 and nfilotelotecod = :3"),
                           QVariantList{nfcod, l.produto, l.embalagem, l.lote});
        }
        // All rows written in this save take the same server timestamp.
        const QDateTime agora = DataHoraServidor();
        for (const TNFILote &l : atuais) {
            const QVariantList v{usuario, agora, empresa, nf->FieldByName(QStringLiteral("nfparcod"))->AsInteger(),
                                 numero, nf->FieldByName(QStringLiteral("nfserie"))->AsString(), nfcod, l.produto,
                                 l.embalagem, l.embalagemDes, l.unidade, l.mult.toString(), l.lote, l.qtde.toString(),
                                 l.qtdePend.toString()};
            // The update reuses v, reordered to its placeholders. The key columns, invoice v[6],
            // product v[7], packaging v[8] and lot v[12], go to :11–:14 in the where clause.
            if (anterioresChaves.contains(chaveLote(l)))
                ExecutaSQL(QStringLiteral("update nfilote set nfilotecadusuparcod = :0, nfilotecadhorario = :1, "
                                          "nfilotenfempparcod = :2, nfilotenfparcod = :3, nfilotenfnum = :4, "
                                          "nfilotenfserie = :5, nfiloteuvedes = :6, nfiloteuveun = :7, "
                                          "nfiloteuvemult = :8, nfiloteqtde = :9, nfiloteqtdedevolpend = :10 where "
                                          "nfilotenfcod = :11 and nfiloteprocod = :12 and nfiloteuvecod = :13 and "
                                          "nfilotelotecod = :14"),
                           QVariantList{v[0], v[1], v[2], v[3], v[4], v[5], v[9], v[10], v[11], v[13], v[14], v[6],
                                        v[7], v[8], v[12]});
            else
                ExecutaSQL(QStringLiteral("insert into nfilote (nfilotecadusuparcod, nfilotecadhorario, "
                                          "nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie, "
                                          "nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, "
                                          "nfiloteuvemult, nfilotelotecod, nfiloteqtde, nfiloteqtdedevolpend) values "
                                          "(:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14)"),
                           v);
        }
    });
}

} // namespace kv
