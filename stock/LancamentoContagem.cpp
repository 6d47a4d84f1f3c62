/*
 * Implements the counting entry. The constructor wires the cached QueryEst so that rows cannot be
 * added or removed and every posted quantity is rounded and checked. MontaLista builds the
 * filtered list. TomaContagem and LiberaContagem keep a lock column on inventario for each count
 * number. Grava writes the rows inside one transaction, refusing a closed count or a row saved
 * elsewhere since it was read. The number set with SetNumero picks the quantity and lock columns
 * that every statement uses, so it must stay the same from the list to the save.
 */
#include "stock/LancamentoContagem.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

namespace kv {

const char *const TituloContagemEstoque = "CONTAGEM DE ESTOQUE [V24.05.02.01]";
const char *const ContagemEncerrada =
    "Esta contagem não está mais aberta: outra estação a finalizou. As quantidades não foram gravadas.";

LancamentoContagem::LancamentoContagem()
{
    QueryEst.SetName(QStringLiteral("QueryEst"));
    QueryEst.SetDatabase(vuzov);
    // With cached updates, edits stay in the dataset. Grava writes them with its own statements,
    // and only CommitUpdates at its end clears them.
    QueryEst.SetCachedUpdates(true);
    DsEst.SetDataSet(&QueryEst);
    // The list is fixed to the rows that were read; only their quantities can change.
    QueryEst.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryEst.BeforeDelete = [](TDataSet *) { Abort(); };
    // The quantity is rounded first, so the minimum check compares the rounded value against
    // qtdes_usadas.
    QueryEst.BeforePost = [](TDataSet *d) {
        ArredondaQuantidade(d->FieldByName(QStringLiteral("qtde")));
        ConfereContagemMinima(d->FieldByName(QStringLiteral("qtde")),
                              d->FieldByName(QStringLiteral("qtdes_usadas"))->AsDecimal(), QStringLiteral("produto"));
    };
}

LancamentoContagem::~LancamentoContagem() = default;

void LancamentoContagem::SetNumero(int numero)
{
    // Anything other than 2 becomes 1 (0 or 3 give 1), so every column name built from the number
    // ends in 1 or 2.
    m_numero = numero == 2 ? 2 : 1;
}

QString LancamentoContagem::colunaTrava() const
{
    // Example: count 2 gives inv_funparcod_contando_2. A column cannot be a bound parameter, so
    // the name is placed into the statements with arg.
    return QStringLiteral("inv_funparcod_contando_") + QString::number(m_numero);
}

void LancamentoContagem::MontaLista(int contagem)
{
    ConfereFiltrosContagem(Filtros);
    QVariantList v;
    // The quantity is cast to numeric(14,4), the same cast Grava's read check applies, so the
    // value read compares equal to the value stored.
    QString s = QStringLiteral("select  distinct estprocod, uvecod, prodes, uvedes, proref, uvecodbar,Cast(i_qtde")
                + QString::number(m_numero)
                + QStringLiteral(" as numeric(14,4)) as qtde, estqtde, (estqtderes + estqtdebloq+ estqtdepend) as "
                                 "qtdes_usadas from est join pro on estprocod = procod and estempparcod = ");
    s += ParametroSQL(v, CodigoEmpresa) + QStringLiteral(" and coalesce(estforalinha,'N') <> 'S' ");
    s += CondicaoCodigo(Filtros.familia, QStringLiteral(" and profamcod = "), v);
    s += QStringLiteral(" join uve on procod = uveprocod and uvetipo = 'P' ");
    if (Filtros.dispVenda)
        s += QStringLiteral(" and uvedispven ='S' and estdispven = 'S' ");
    s += QStringLiteral(" join marcas on marcascod=promarcascod ");
    s += CondicaoCodigo(Filtros.marca, QStringLiteral(" and marcascod ="), v);
    // The supplier filter is an inner join with the product links, so only products linked to that
    // supplier remain. The distinct collapses repeated rows.
    s += CondicaoCodigo(Filtros.fornecedor, QStringLiteral(" join fpe on fpeprocod = procod and fpeforparcod = "), v);
    // With a positive count, only the count's items are listed. Otherwise the left join keeps
    // products with no item row, and their qtde is null.
    s += contagem > 0 ? QStringLiteral(" join itens_inventario on i_proid=procod and i_inv_id= ")
                      : QStringLiteral(" left join itens_inventario on i_proid=procod and i_inv_id= ");
    s += ParametroSQL(v, contagem) + QLatin1Char(' ') + JuncoesClassificacao();
    s += QStringLiteral("where estforalinha <> 'S' and estempparcod = ") + ParametroSQL(v, CodigoEmpresa);
    s += CondicoesClassificacao(Filtros, v) + QLatin1Char(' ') + CondicaoSitEstoque(Filtros.sitEstoque);
    static const char *const ordens[] = {" order by estprocod ", " order by prodes ", " order by proref ",
                                         " order by estqtde "};
    // An Ordem outside 0..3 falls back to description order, so Ordem 7 gives "order by prodes".
    // "desc" applies to that single sort column.
    s += QLatin1String(ordens[Ordem >= 0 && Ordem < 4 ? Ordem : 1]);
    if (!Crescente)
        s += QStringLiteral(" desc ");
    AbreComValores(QueryEst, s, v);
}

bool LancamentoContagem::TomaContagem(int contagem, int usuario, int *titular)
{
    // One statement decides: free, or already the user's.
    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.SetText(QStringLiteral("update inventario set %1 = :0 where inv_id = :1 and inv_sta = 'AB' and "
                                 "coalesce(%1, 0) in (0, :2)")
                      .arg(colunaTrava()));
    q.Params[0].SetAsInteger(usuario);
    q.Params[1].SetAsInteger(contagem);
    q.Params[2].SetAsInteger(usuario);
    q.ExecSQL();
    // Taking a count the user already holds also updates one row, so a counter can resume his own
    // count.
    if (q.RowsAffected() == 1)
        return true;
    // The holder is read by a second statement, only when the caller asks for it, and serves only
    // the message.
    if (titular)
        *titular = RetornaValor(QStringLiteral("select coalesce(%1, 0) from inventario where inv_id = :0 and inv_sta = "
                                               "'AB'")
                                    .arg(colunaTrava()),
                                contagem)
                       .toInt();
    return false;
}

QString LancamentoContagem::TextoContagemOcupada(int titular) const
{
    // The holder's name is looked up in par by his code.
    return QStringLiteral("A contagem ") + QString::number(m_numero)
           + QStringLiteral(" já está sendo realizada pelo usuário: ") + QString::number(titular) + QStringLiteral(" - ")
           + RetornaValor(QStringLiteral("select pardes from par where parcod =:0"), titular).toString();
}

void LancamentoContagem::LiberaContagem(int contagem, int usuario)
{
    // The holder's user is part of the condition, so a call by anyone else changes no row.
    ExecutaSQL(QStringLiteral("update inventario set %1 = 0 where inv_id = :0 and %1 = :1").arg(colunaTrava()),
               QVariantList{contagem, usuario});
}

namespace {

bool mesmaQuantidade(const QVariant &a, const QVariant &b)
{
    // Two nulls match each other; a null never matches a value.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    Decimal x, y;
    // The comparison is decimal, so 5 and 5.0000 match. A value that does not convert counts as
    // different.
    return Decimal::fromVariant(a, &x) && Decimal::fromVariant(b, &y) && x == y;
}

} // namespace

void LancamentoContagem::Grava(int contagem, int usuario)
{
    const QString n = QString::number(m_numero);
    // Count 1 also writes I_DIF_ESTOQUE, so its parameter list is one longer than count 2's.
    const QString comQtde =
        m_numero == 1
            ? QStringLiteral("update Itens_inventario set i_qtde1=:0,i_usr1=:1,I_DIF_ESTOQUE=:2 where i_inv_id=:3 and "
                             "i_proid=:4")
            : QStringLiteral("update Itens_inventario set i_qtde2=:0,i_usr2=:1 where i_inv_id=:2 and i_proid=:3");
    // Clearing count 1 also clears its stock difference.
    const QString semQtde = QStringLiteral("update Itens_inventario set i_qtde") + n + QStringLiteral("=null,i_usr") + n
                            + (m_numero == 1 ? QStringLiteral("=:0,I_DIF_ESTOQUE=null") : QStringLiteral("=:0"))
                            + QStringLiteral(" where i_inv_id=:1 and i_proid=:2");
    // Each row is written over the quantity the list read, never over one
    // that another workstation (the count's control, where count 1 is
    // corrected) saved since.
    const QString comoLida = QStringLiteral(" and cast(i_qtde") + n
                             + QStringLiteral(" as numeric(14,4)) is not distinct from cast(:%1 as numeric(14,4))");
    vuzov->StartTransaction();
    try {
        // The count must still be open: the update locks its row, so a
        // closing waits for this save, and a save after a closing writes
        // nothing.
        if (ExecutaComValores(QStringLiteral("update inventario set inv_ultcont=:0 where inv_id=:1 and inv_sta='AB'"),
                              QVariantList{m_numero, contagem})
            != 1)
            throw Exception(QString::fromUtf8(ContagemEncerrada));
        if (QueryEst.Active()) {
            QueryEst.DisableControls();
            // The destructor re-enables the controls on every exit, including the throws below
            // during unwinding.
            struct Libera {
                TDataSet &d;
                ~Libera() { d.EnableControls(); }
            } libera{QueryEst};
            // Every listed row is written, not only edited ones. An untouched row writes back the
            // value it read.
            for (QueryEst.First(); !QueryEst.Eof(); QueryEst.Next()) {
                const int produto = QueryEst.FieldByName(QStringLiteral("estprocod"))->AsInteger();
                TField *qtde = QueryEst.FieldByName(QStringLiteral("qtde"));
                const QVariant lida = qtde->OldValue();
                QVariantList valores;
                QString sql;
                if (qtde->IsNull()) {
                    sql = semQtde;
                    valores = {usuario, contagem, produto};
                } else if (m_numero == 1) {
                    // The difference is taken against the stock the list read. Example: a count of
                    // 12 against a stock of 10 gives 2; a count of 8 gives -2.
                    const Decimal diferenca =
                        qtde->AsDecimal() - QueryEst.FieldByName(QStringLiteral("estqtde"))->AsDecimal();
                    sql = comQtde;
                    valores = {qtde->AsDecimal().toVariant(), usuario, diferenca.toVariant(), contagem, produto};
                } else {
                    sql = comQtde;
                    valores = {qtde->AsDecimal().toVariant(), usuario, contagem, produto};
                }
                Decimal valorLido;
                // The read value is normalized through Decimal. A null or non-decimal value
                // becomes a null parameter.
                valores << (Decimal::fromVariant(lida, &valorLido) ? valorLido.toVariant() : QVariant());
                // One row updated means the stored quantity still equals the value read.
                if (ExecutaComValores(sql + comoLida.arg(valores.size() - 1), valores) == 1)
                    continue;
                // Changed elsewhere since the list was read: an untouched row
                // keeps what was saved there; a typed one is refused.
                if (mesmaQuantidade(qtde->Value(), lida))
                    continue;
                // The current value is fetched as text, or as "vazia" when it is null, for the
                // message.
                const QVariant agora = RetornaValor(QStringLiteral("select coalesce(cast(i_qtde") + n
                                                        + QStringLiteral(" as text), 'vazia') from itens_inventario "
                                                                         "where i_inv_id = :0 and i_proid = :1"),
                                                    QVariantList{contagem, produto});
                // The throw leads to the rollback below, which also undoes the rows already
                // written in this loop.
                throw Exception(QStringLiteral("A contagem ") + n + QStringLiteral(" do produto ")
                                + QString::number(produto)
                                + QStringLiteral(" foi gravada em outra estação depois que a lista foi lida (agora: ")
                                + agora.toString()
                                + QStringLiteral("). Nada foi gravado: desista e busque a lista de novo para digitar "
                                                 "sobre o valor atual."));
            }
        }
        // The release sits inside the transaction, so the lock is freed only when all the
        // quantities commit.
        LiberaContagem(contagem, usuario);
        vuzov->Commit();
    } catch (...) {
        // After the rollback the throw skips CommitUpdates, so the typed edits stay pending in the
        // list.
        vuzov->Rollback();
        throw;
    }
    // The cached edits are marked as applied only after a successful commit.
    if (QueryEst.Active() && QueryEst.UpdatesPending())
        QueryEst.CommitUpdates();
}

void LancamentoContagem::Imprime(bool imprimeEstoque, const QString &fornecedor)
{
    // The report reads the list through the dataset it registers under the name "QueryEst". The
    // supplier text is passed as the report's Fornecedor parameter.
    ExecutaRave(imprimeEstoque ? QStringLiteral("ContagemEst.RAV") : QStringLiteral("Contagem.RAV"),
                {QStringLiteral("Fornecedor")}, {fornecedor}, {{QStringLiteral("QueryEst"), &QueryEst}});
}

} // namespace kv
