/*
 * Runs a company's stock count. It checks whether a count may be opened, inserts the count with
 * one row per filtered product and one per batch, and shows it in a header query and two cached
 * lists. On closing it can apply the differences to stock as movements. Each edited list row is
 * checked and gets its differences in a before-post handler, then is written at once. The batch
 * list follows the product under the item cursor through a record filter, which SemSeguirProduto
 * suspends for passes over the whole list. Closing reads everything again, guards the status
 * change against a second closer, locks the affected stock rows in product order and writes the
 * movements in one transaction.
 */
#include "stock/ControleContagem.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"
#include "stock/ComandosEstoque.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace kv {

const char *const TituloControleContagem = "CONTROLE DA CONTAGEM DE ESTOQUE [v24.08.19.01]";
// Shown by the opening checks, and also when the one-open-count index refuses a second count
// raised meanwhile by another workstation.
const char *const ContagemJaAberta = "Primeiramente finalize o processo de contagem que está aberto!";

namespace {

const char *const ContagemNaoMaisAberta =
    "Esta contagem não está mais aberta: outra estação a finalizou. Nada foi gravado.";
const char *const HistoricoContagem = "LANCAMENTO DE CONTAGEM DE ESTOQUE";
const char *const OrigemContagem = "CONTAGEM ESTOQUE";

// PostgreSQL's unique_violation.
const QString kViolacaoUnica = QStringLiteral("23505");

// A null, missing or unconvertible value reads as zero, so a product with no stock row is checked
// against 0.
Decimal decimalDe(const QVariant &v)
{
    Decimal d;
    return Decimal::fromVariant(v, &d) ? d : Decimal();
}

// The filter text of the opening: every piece a bound parameter, after the
// statement's own.
QString filtroAbertura(const FiltrosContagem &f, QVariantList &v)
{
    QString s = CondicaoCodigo(f.fornecedor, QStringLiteral(" and fpeforparcod = "), v);
    s += CondicaoCodigo(f.aplicacao, QStringLiteral(" and estappcod = "), v);
    s += CondicaoCodigo(f.departamento, QStringLiteral(" and prodeppcod = "), v);
    s += CondicaoCodigo(f.secao, QStringLiteral(" and prosecpcod = "), v);
    s += CondicaoCodigo(f.categoria, QStringLiteral(" and procatcod = "), v);
    s += CondicaoCodigo(f.subcategoria, QStringLiteral(" and proscatcod = "), v);
    s += CondicaoCodigo(f.marca, QStringLiteral(" and promarcascod = "), v);
    s += CondicaoCodigo(f.familia, QStringLiteral(" and profamcod = "), v);
    if (f.dispVenda)
        s += QStringLiteral(" and estdispven = 'S' ");
    // One product is written with "=". Several products, or a single one when the field reads
    // "VÁRIOS", go into an in list with one bound parameter each; products 4 and 9 give " and
    // procod in (m1,m2) ". No products add nothing.
    const QList<int> produtos = ProdutosDoFiltro(f);
    if (produtos.size() == 1 && f.produto.trimmed() != QStringLiteral("VÁRIOS")) {
        s += QStringLiteral(" and procod = ") + ParametroSQL(v, produtos.first()) + QLatin1Char(' ');
    } else if (!produtos.isEmpty()) {
        QStringList marcas;
        for (const int p : produtos)
            marcas << ParametroSQL(v, p);
        s += QStringLiteral(" and procod in (") + marcas.join(QLatin1Char(',')) + QStringLiteral(") ");
    }
    return s;
}

// The joins of the lists that the filters narrow: application and saleable
// stock on `est`, family on `pro`, saleable packaging on `uve`, brand on
// `marcas` and the supplier's `fpe`.
QString juncoesListas(const FiltrosContagem &f, QVariantList &v, const QString &juncaoEst)
{
    // Out-of-line stock rows (estforalinha 'S') never enter the lists; a null flag counts as 'N'.
    QString s = juncaoEst + QStringLiteral(" and coalesce(estforalinha,'N') <> 'S' ");
    s += CondicaoCodigo(f.aplicacao, QStringLiteral("and estappcod = "), v);
    if (f.dispVenda)
        s += QStringLiteral("and estdispven='S' ");
    s += QStringLiteral("join pro on estprocod = procod ");
    s += CondicaoCodigo(f.familia, QStringLiteral(" and profamcod = "), v);
    s += QStringLiteral("join uve on procod = uveprocod and uvetipo = 'P' ");
    if (f.dispVenda)
        s += QStringLiteral("and uvedispven = 'S' ");
    s += QStringLiteral("join marcas on marcascod = promarcascod ");
    s += CondicaoCodigo(f.marca, QStringLiteral(" and marcascod ="), v);
    // The supplier join is added only when a supplier was typed; the company comes from the
    // session, and the supplier from the trimmed text converted to a number.
    if (!f.fornecedor.trimmed().isEmpty()) {
        s += QStringLiteral("join fpe on fpeprocod = procod and fpeempparcod = ") + ParametroSQL(v, CodigoEmpresa);
        s += QStringLiteral(" and fpeforparcod = ") + ParametroSQL(v, f.fornecedor.trimmed().toInt()) + QLatin1Char(' ');
    }
    return s + JuncoesClassificacao();
}

// A list of the count: cached, its rows neither inserted nor deleted, an
// edited row written at once. Inside the closing's transaction the rows are
// then taken as written (a failed closing reads the lists again).
void preparaLista(TQuery &lista, TUpdateSQL &atualizacao, TDataSource &fonte, const char *nome, const char *alteracao)
{
    lista.SetName(QLatin1String(nome));
    lista.SetDatabase(vuzov);
    lista.SetCachedUpdates(true);
    atualizacao.ModifySQL.SetText(QString::fromLatin1(alteracao));
    lista.SetUpdateObject(&atualizacao);
    fonte.SetDataSet(&lista);
    // Each post writes its row at once through ApplyUpdates, so a saved count is in the database
    // before the next row is edited. CommitUpdates then clears whatever is still cached.
    lista.AfterPost = [](TDataSet *d) {
        d->ApplyUpdates();
        if (d->UpdatesPending())
            d->CommitUpdates();
    };
    // Rows come only from the count's opening, so both lists refuse inserts and deletes outright.
    lista.BeforeInsert = [](TDataSet *) { Abort(); };
    lista.BeforeDelete = [](TDataSet *) { Abort(); };
}

} // namespace

QStringList AvisosAberturaContagem(int empresa, bool rotativo)
{
    QStringList avisos;
    // An open count of the company blocks any new one, rotating or not.
    if (ExisteRegistro(QStringLiteral("Select inv_id from inventario where inv_sta='AB' and inv_empparcod =:0"), empresa))
        avisos << QString::fromUtf8(ContagemJaAberta);
    // A rotating count stops here. A full count also needs no pending orders, no stock awaiting
    // entry release and no divergent stock.
    if (rotativo)
        return avisos;
    if (ExisteRegistro(QStringLiteral("select pvcod from pv where pvsta in ('AA','SP','MP') and pvsit <> 'DIGITANDO' "
                                      "and pvempparcod =:0"),
                       empresa)) {
        // Counts the company's orders in one status; the status is always one of the three fixed
        // literals below, written into the text.
        auto pedidos = [empresa](const char *status) {
            return RetornaValor(QStringLiteral("select count(pvcod) as qtde_ped from pv where pvsta in ('%1') and "
                                               "pvsit <> 'DIGITANDO' and pvempparcod = :0")
                                    .arg(QLatin1String(status)),
                                empresa)
                .toString();
        };
        // The orders warning is one message of CRLF-joined lines, carrying the count in each
        // status.
        avisos << QStringList{QStringLiteral("Inventário não pode ser aberto pois existem pedidos em andamento."),
                              pedidos("AA") + QStringLiteral(": APROVADOS"),
                              pedidos("SP") + QStringLiteral(": EM SEPARAÇÃO"),
                              pedidos("MP") + QStringLiteral(": EM CARREGAMENTO(S)"),
                              QStringLiteral("É necessário finalizar os pedidos para dar andamento ao processo de "
                                             "inventário.")}
                      .join(QStringLiteral("\r\n"));
    }
    if (ExisteRegistro(QStringLiteral("select estprocod from est where estqtdebloq > 0 and estempparcod =:0"), empresa)) {
        // The number of the company's entry notes in status 'NA', reported next to the blocked
        // stock.
        const QString notas =
            RetornaValor(QStringLiteral("select count(nfcod) as qtde_bloq from nf where nfsta in ('NA') and "
                                        "nfempparcod = :0"),
                         empresa)
                .toString();
        avisos << QStringList{QStringLiteral("Existem produtos com estoque aguardando atualização da entrada."),
                              notas + QStringLiteral(": NOTAS"),
                              QStringLiteral("É necessário primeiro realizar a liberação do estoque das notas de "
                                             "entrada."),
                              QStringLiteral("Acesse rotina \"404 - Atualização de Entrada\".")}
                      .join(QStringLiteral("\r\n"));
    }
    if (ExisteRegistro(QStringLiteral("select estprocod from est where estqtdediverg > 0 and estempparcod =:0"), empresa))
        avisos << QStringLiteral("Existem produtos com estoque 'DIVERGENTE'.\r\n"
                                 "É necessário analizar os produtos para dar andamento ao processo de inventário.");
    // An empty list means the count may be opened.
    return avisos;
}

int InsereContagem(int empresa, int usuario, bool rotativo, const FiltrosContagem &filtros)
{
    {
        // The company is :0 of the existence check, so the filter's parameters are numbered after
        // it.
        QVariantList v{empresa};
        const QString existe = QStringLiteral(" select estprocod  from est  join pro on estprocod = procod   join fpe on "
                                              "fpeprocod = estprocod and fpeempparcod = estempparcod and  fpetipo = 'P' "
                                              "  where estempparcod=:0 and estforalinha = 'N' ");
        const QString f = filtroAbertura(filtros, v);
        // When no in-line product with a supplier of type 'P' matches the filters, this throws
        // before anything is inserted.
        if (!ExisteRegistro(existe + f + QStringLiteral(" limit 1"), v))
            throw Exception(QStringLiteral("Não foram encontrados produtos para os filtros selecionados.\r\n\r\n"
                                           "Verifique os filtros e selecione novamente.\r\n\r\n"
                                           "Verifique se os produtos selecionas tem pelo menos um FORNECEDOR "
                                           "cadastrado."));
    }
    // The key comes from the insert itself. Run as a query of its own, so a
    // refusal of the one-open-count index keeps its SQLSTATE.
    TQuery insercao;
    insercao.SetDatabase(vuzov);
    // inv_ultcont takes the company's latest applied ('FA') count, or 0 when there is none;
    // inv_parcial is 'S' for a rotating count.
    insercao.SQL.SetText(QStringLiteral("insert into inventario (inv_empparcod,inv_dt,inv_usrid,inv_sta,inv_ultcont,"
                                        "inv_parcial) values (:0,now(),:1,'AB',coalesce((select max(inv_id) from "
                                        "inventario where inv_sta = 'FA' and inv_empparcod = :2), 0), :3) returning "
                                        "inv_id"));
    insercao.Params[0].SetAsInteger(empresa);
    insercao.Params[1].SetAsInteger(usuario);
    insercao.Params[2].SetAsInteger(empresa);
    insercao.Params[3].SetAsString(rotativo ? QStringLiteral("S") : QStringLiteral("N"));
    // Opened rather than executed because the insert returns the new key. A refusal reaches
    // AbreContagem as an EDBEngineError carrying its SQLSTATE.
    insercao.Open();
    const int contagem = insercao.Fields()[0]->AsInteger();
    // :0 is the count, :1 the company stored on each row and :2 the company filtered on. The
    // filter text is rebuilt after them, so it picks the same products as the check.
    QVariantList v{contagem, empresa, empresa};
    const QString f = filtroAbertura(filtros, v);
    // Every quantity and counter starts null: an uncounted product has no difference and is
    // skipped on applying unless it is zero-filled.
    ExecutaSQL(QStringLiteral("insert into itens_inventario (i_inv_id,i_proid,i_qtde1,i_qtde2,i_qtdecont,i_usr1,i_usr2,"
                              "i_estempparcod) select :0,estprocod,null,null,null,null,null,:1 from est "
                              "join pro on estprocod = procod "
                              "join fpe on fpeprocod = estprocod and fpeempparcod = estempparcod and fpetipo = 'P' "
                              "where estempparcod=:2 ")
                   + f,
               v);
    // Every batch of every product of the company, whatever the filters.
    ExecutaSQL(QStringLiteral("insert into ilotes_inventario (ilinvcod,ilprocod,illotecod,ilqtde1,ilqtde2,ilusr1,ilusr2,"
                              "ildifestoque,ilestqtde,ilestempparcod) select :0,loteprocod,lotecod,null,null,null,null,"
                              "null,null,estempparcod from est join lote on loteprocod = estprocod "
                              "and estempparcod = :1"),
               QVariantList{contagem, empresa});
    return contagem;
}

int AbreContagem(int empresa, int usuario, bool rotativo, const FiltrosContagem &filtros)
{
    // The filters are checked before the transaction starts, so a bad filter writes nothing.
    ConfereFiltrosContagem(filtros);
    // Header, items and batches are inserted all together or not at all.
    vuzov->StartTransaction();
    try {
        const int contagem = InsereContagem(empresa, usuario, rotativo, filtros);
        vuzov->Commit();
        return contagem;
    } catch (const EDBEngineError &e) {
        vuzov->Rollback();
        // Another workstation opened a count of the company meanwhile.
        if (e.SqlState() == kViolacaoUnica)
            throw Exception(QString::fromUtf8(ContagemJaAberta));
        throw;
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
}

ControleContagem::ControleContagem()
{
    QCtrl.SetName(QStringLiteral("QCtrl"));
    QCtrl.SetDatabase(vuzov);
    QCtrl.SQL.SetText(QStringLiteral(
        "select inv_empparcod,inv_id,inv_dt,pardes,"
        "cast(case when inv_sta='AB' then 'Contagem Aberta' when inv_sta='FA' then 'Contagem Finalizada e Aplicada' "
        "when inv_sta='FN' then 'Contagem Finalizada e Não Aplicada'  else '' end as varchar(254)) as situacao,"
        "inv_ultcont, inv_sta, inv_parcial from inventario join par on parcod = inv_usrid "
        "where inv_id = :0 and inv_empparcod = :1"));
    DSCtrl.SetDataSet(&QCtrl);
    // AutoEdit off keeps the screen from putting the header into edit mode.
    DSCtrl.AutoEdit = false;

    // Count 2 is never written here.
    preparaLista(QItemInv, UsItemInv, DsItemInv, "QItemInv",
                 "update itens_inventario set i_qtde1 = :i_qtde1, i_qtdecont = :i_qtdecont, i_dif_estoque = "
                 ":i_dif_estoque, i_dif_estoque_cont = :i_dif_estoque_cont where i_proid = :OLD_i_proid and "
                 "i_inv_id = :OLD_i_inv_id");
    // BeforePost checks the row and computes its differences; AfterScroll keeps the batch list on
    // the product under the cursor.
    QItemInv.BeforePost = [this](TDataSet *d) { QItemInvBeforePost(d); };
    QItemInv.AfterScroll = [this](TDataSet *) { filtraLotes(); };
    preparaLista(QLoteInv, UpdateSQL1, DsLoteInv, "QLoteInv",
                 "update ilotes_inventario set ilqtde1 = :ilqtde1, ilqtdecont = :ilqtdecont, ildifestoque = "
                 ":ildifestoque where ilprocod = :OLD_ilprocod and illotecod = :OLD_illotecod and ilinvcod = "
                 ":OLD_ilinvcod");
    QLoteInv.BeforePost = [this](TDataSet *d) { QLoteInvBeforePost(d); };
    QLoteInv.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        // With filtering off every batch shows; with it on, only the batches of m_produtoLotes.
        aceita = !m_filtraLotes || d->FieldByName(QStringLiteral("ilprocod"))->AsInteger() == m_produtoLotes;
    };
    QLoteInv.SetFiltered(true);
}

ControleContagem::~ControleContagem() = default;

int ControleContagem::ContagemAberta(int empresa)
{
    // Returns 0 when the company has no open count.
    return RetornaValor(QStringLiteral("select inv_id from inventario where inv_sta='AB' and inv_empparcod =:0 limit 1"),
                        empresa)
        .toInt();
}

void ControleContagem::abreCabecalho(int contagem, int empresa)
{
    QCtrl.Close();
    QCtrl.Params[0].SetAsInteger(contagem);
    QCtrl.Params[1].SetAsInteger(empresa);
    AbreTabela(&QCtrl);
}

void ControleContagem::Mostra(int contagem)
{
    abreCabecalho(contagem, CodigoEmpresa);
    // An unknown count, or one of another company, finds no header, and the lists are closed so
    // nothing stale stays on screen.
    if (QCtrl.IsEmpty()) {
        QItemInv.Close();
        QLoteInv.Close();
    } else {
        MontaConsultas();
    }
    if (OnListas)
        OnListas();
}

int ControleContagem::Contagem() const
{
    return QCtrl.Active() && !QCtrl.IsEmpty() ? QCtrl.FieldByName(QStringLiteral("inv_id"))->AsInteger() : 0;
}

bool ControleContagem::Aberta() const
{
    // Both before-post handlers abort edits once this is false.
    return Contagem() > 0 && QCtrl.FieldByName(QStringLiteral("inv_sta"))->AsString().trimmed() == QLatin1String("AB");
}

bool ControleContagem::Rotativa() const
{
    return Contagem() > 0 && QCtrl.FieldByName(QStringLiteral("inv_parcial"))->AsString().trimmed() == QLatin1String("S");
}

void ControleContagem::MontaConsultas()
{
    // The filters are checked again: the filters that shaped the opening also narrow both lists
    // here.
    ConfereFiltrosContagem(Filtros);
    const int empresa = CodigoEmpresa;
    const int contagem = Contagem();
    {
        QVariantList v;
        // Null batch counts read as 0; difcontagem is count 1 minus count 2, so 5 and 3 give 2.
        QString s = QStringLiteral(
            "select ilestempparcod,ilprocod,illotecod,lotedes,lotepartida,"
            "(case when ilqtde1 is null then 0 else ilqtde1 end) as ilqtde1,"
            "(case when ilqtde2 is null then 0 else ilqtde2 end) as ilqtde2,"
            "ilqtdecont,estloteqtde,ildifestoque,ilinvcod,"
            "((case when ilqtde1 is null then 0 else ilqtde1 end) - (case when ilqtde2 is null then 0 else ilqtde2 end)) "
            "as difcontagem "
            "from ilotes_inventario join lote on lotecod = illotecod and loteprocod = ilprocod and ilinvcod = ");
        s += ParametroSQL(v, contagem);
        s += QStringLiteral(" join estlote on estlotelotecod = lotecod and estloteprocod = loteprocod ");
        s += juncoesListas(Filtros, v, QStringLiteral("join est on estempparcod = estloteempparcod and estprocod = "
                                                       "estloteprocod"));
        s += QStringLiteral("where estempparcod = ") + ParametroSQL(v, empresa);
        s += CondicoesClassificacao(Filtros, v);
        s += QStringLiteral(" order by lotedes");
        // Filtering is switched on before the open, so the list opens narrowed to the last product
        // followed; the filtraLotes at the end moves it to the product now under the cursor.
        m_filtraLotes = true;
        AbreComValores(QLoteInv, s, v);
    }
    {
        QVariantList v;
        // Product counts stay null here. A null count is how closing tells an uncounted product,
        // which may be zero-filled, from one counted as zero.
        QString s = QStringLiteral(
            "select i_estempparcod, i_proid, prodes,uvedes,proref,uvecodbar,uvecod,uveun, i_qtde1, "
            "cast((select pardes as nomeusu1 from par where parcod=i_usr1) as varchar(254)) as nomeusu1, i_qtde2, "
            "cast((select pardes as nomeusu2 from par where parcod=i_usr2) as varchar(254)) as nomeusu2, i_qtdecont, "
            "estqtde,estqtdecont,i_estqtdecont,estcustoreal,I_DIF_ESTOQUE,i_dif_estoque_cont,i_inv_id,"
            "(i_qtde1 - i_qtde2) as dif_contagem, i_estqtde, i_estqtdebloq, i_estqtdepend, i_estqtderes, "
            "i_estqtdiverg, estusacontrolelote "
            "from itens_inventario join est on estempparcod = ");
        s += ParametroSQL(v, empresa);
        s += QStringLiteral(" and i_estempparcod = estempparcod and i_inv_id = ") + ParametroSQL(v, contagem);
        s += juncoesListas(Filtros, v, QStringLiteral(" and i_proid = estprocod"));
        // "where 1 = 1" lets every following condition start with "and".
        s += QStringLiteral("where 1 = 1 ") + CondicoesClassificacao(Filtros, v);
        s += CondicaoSitEstoque(Filtros.sitEstoque) + QStringLiteral("order by prodes");
        AbreComValores(QItemInv, s, v);
    }
    filtraLotes();
}

void ControleContagem::filtraLotes()
{
    // Does nothing while a SemSeguirProduto is alive, so scrolling in a whole-list loop never
    // narrows the batches.
    if (!m_seguirProduto)
        return;
    // An empty or closed product list gives 0.
    const int produto = QItemInv.Active() && !QItemInv.IsEmpty()
                            ? QItemInv.FieldByName(QStringLiteral("i_proid"))->AsInteger()
                            : 0;
    // The filter is reapplied only when the product changed or filtering was off.
    const bool mudou = produto != m_produtoLotes || !m_filtraLotes;
    m_produtoLotes = produto;
    m_filtraLotes = true;
    if (mudou && QLoteInv.Active())
        QLoteInv.ApplyFilter();
}

ControleContagem::SemSeguirProduto::SemSeguirProduto(ControleContagem &c) : m_c(c)
{
    // Stops following and shows every batch; the destructor restores following and narrows back to
    // the current product. Every whole-list pass holds one of these, so no batch is hidden while
    // it loops.
    m_c.m_seguirProduto = false;
    m_c.m_filtraLotes = false;
    if (m_c.QLoteInv.Active())
        m_c.QLoteInv.ApplyFilter();
}

ControleContagem::SemSeguirProduto::~SemSeguirProduto()
{
    m_c.m_seguirProduto = true;
    m_c.filtraLotes();
}

void ControleContagem::QItemInvBeforePost(TDataSet *d)
{
    // Abort cancels the post silently when the count is no longer open.
    if (!Aberta())
        Abort();
    TField *qtde1 = d->FieldByName(QStringLiteral("i_qtde1"));
    TField *qtde2 = d->FieldByName(QStringLiteral("i_qtde2"));
    TField *contabil = d->FieldByName(QStringLiteral("i_qtdecont"));
    for (TField *q : {qtde1, qtde2, contabil})
        ArredondaQuantidade(q);
    // The product's reserved, blocked and pending quantities added together; each count is checked
    // against this sum by ConfereContagemMinima.
    const Decimal soma = decimalDe(
        RetornaValor(QStringLiteral("select estqtderes + estqtdebloq + estqtdepend from est where estprocod =:0 and "
                                    "estempparcod =:1"),
                     QVariantList{d->FieldByName(QStringLiteral("i_proid"))->AsInteger(), CodigoEmpresa}));
    for (TField *contagem : {qtde1, qtde2})
        ConfereContagemMinima(contagem, soma, QStringLiteral("produto"));
    const auto q1 = DecimalOuNada(qtde1);
    const auto cont = DecimalOuNada(contabil);
    const Decimal estqtde = d->FieldByName(QStringLiteral("estqtde"))->AsDecimal();
    const Decimal estqtdecont = d->FieldByName(QStringLiteral("estqtdecont"))->AsDecimal();
    // A null count leaves its difference null, and closing skips it. Count 1 of 12 over stock of
    // 10 gives 2; a book count of 8 over book stock of 9 gives -1.
    d->FieldByName(QStringLiteral("i_dif_estoque_cont"))->SetValue(VarianteOuNulo(cont ? std::optional(*cont - estqtdecont)
                                                                               : std::nullopt));
    d->FieldByName(QStringLiteral("i_dif_estoque"))->SetValue(VarianteOuNulo(q1 ? std::optional(*q1 - estqtde) : std::nullopt));
    // dif_contagem is not among the columns the update statement writes.
    d->FieldByName(QStringLiteral("dif_contagem"))->SetAsDecimal(qtde1->AsDecimal() - qtde2->AsDecimal());
}

void ControleContagem::QLoteInvBeforePost(TDataSet *d)
{
    if (!Aberta())
        Abort();
    TField *qtde1 = d->FieldByName(QStringLiteral("ilqtde1"));
    TField *qtde2 = d->FieldByName(QStringLiteral("ilqtde2"));
    for (const char *campo : {"ilqtde1", "ilqtde2", "ilqtdecont"})
        ArredondaQuantidade(d->FieldByName(QLatin1String(campo)));
    // A batch's pending quantity is the sum its counts are checked against.
    const Decimal soma = decimalDe(RetornaValor(
        QStringLiteral("select estloteqtdepend from estlote where estloteprocod =:0 and estloteempparcod =:1 and "
                       "estlotelotecod = :2"),
        QVariantList{d->FieldByName(QStringLiteral("ilprocod"))->AsInteger(), CodigoEmpresa,
                     d->FieldByName(QStringLiteral("illotecod"))->AsInteger()}));
    for (TField *contagem : {qtde1, qtde2})
        ConfereContagemMinima(contagem, soma, QStringLiteral("Lote"));
    const auto q1 = DecimalOuNada(qtde1);
    const Decimal estoque = d->FieldByName(QStringLiteral("estloteqtde"))->AsDecimal();
    // Batch count 4 over batch stock 6 gives -2; a null count leaves the difference null.
    d->FieldByName(QStringLiteral("ildifestoque"))->SetValue(VarianteOuNulo(q1 ? std::optional(*q1 - estoque) : std::nullopt));
    d->FieldByName(QStringLiteral("difcontagem"))->SetAsDecimal(qtde1->AsDecimal() - qtde2->AsDecimal());
}

bool ControleContagem::ValidaAbertura(bool rotativo)
{
    const QStringList avisos = AvisosAberturaContagem(CodigoEmpresa, rotativo);
    for (const QString &aviso : avisos)
        Mensagem(aviso, 4);
    // True only when there was no warning; every warning is shown first.
    return avisos.isEmpty();
}

bool ControleContagem::Abre(bool rotativo)
{
    if (!ValidaAbertura(rotativo))
        return false;
    // The new count is read back and shown.
    Mostra(AbreContagem(CodigoEmpresa, CodigoUsuario, rotativo, Filtros));
    return true;
}

bool ControleContagem::ConfereLotes()
{
    SemSeguirProduto todos(*this);
    // Count 1 of each product's batches, in one pass over the whole list.
    QHash<int, Decimal> lotes;
    for (QLoteInv.First(); !QLoteInv.Eof(); QLoteInv.Next())
        lotes[QLoteInv.FieldByName(QStringLiteral("ilprocod"))->AsInteger()] +=
            QLoteInv.FieldByName(QStringLiteral("ilqtde1"))->AsDecimal();
    for (QItemInv.First(); !QItemInv.Eof(); QItemInv.Next()) {
        const int codigo = QItemInv.FieldByName(QStringLiteral("i_proid"))->AsInteger();
        // Only lot-controlled products with at least one batch in the list are compared; the first
        // mismatch is reported and returns false.
        if (QItemInv.FieldByName(QStringLiteral("estusacontrolelote"))->AsString().trimmed() != QLatin1String("S")
            || !lotes.contains(codigo))
            continue;
        const Decimal produto = QItemInv.FieldByName(QStringLiteral("i_qtde1"))->AsDecimal();
        if (produto != lotes.value(codigo)) {
            Mensagem(QStringList{QStringLiteral("A Quatidade informada no produto é diferente das quantidades "
                                                "informadas no(s) lote(s)."),
                                 QStringLiteral("Produto: ") + QString::number(codigo) + QStringLiteral(" - ")
                                     + QItemInv.FieldByName(QStringLiteral("prodes"))->AsString(),
                                 QStringLiteral("Qtde. Produto: ") + produto.format(u"#,##0.00"),
                                 QStringLiteral("Qtde. Lote   : ") + lotes.value(codigo).format(u"#,##0.00")}
                         .join(QStringLiteral("\r\n")),
                     4);
            return false;
        }
    }
    return true;
}

bool ControleContagem::ContagensProdutosIguais()
{
    SemSeguirProduto todos(*this);
    // Any product whose two counts differ makes this false.
    for (QItemInv.First(); !QItemInv.Eof(); QItemInv.Next())
        if (QItemInv.FieldByName(QStringLiteral("i_qtde1"))->AsDecimal()
            != QItemInv.FieldByName(QStringLiteral("i_qtde2"))->AsDecimal())
            return false;
    return true;
}

bool ControleContagem::ContagensLotesIguais()
{
    SemSeguirProduto todos(*this);
    for (QLoteInv.First(); !QLoteInv.Eof(); QLoteInv.Next())
        if (QLoteInv.FieldByName(QStringLiteral("ilqtde1"))->AsDecimal()
            != QLoteInv.FieldByName(QStringLiteral("ilqtde2"))->AsDecimal())
            return false;
    return true;
}

FimContagem ControleContagem::Finaliza(bool zerar)
{
    // Taken before the questions; an applied closing stores it as inv_dt.
    const QDateTime momento = DataHoraServidor();
    // A row still in edit is posted, and so written by AfterPost, or cancelled when unchanged,
    // before the lists are read again.
    if (QItemInv.Active())
        QItemInv.CheckBrowseMode();
    if (QLoteInv.Active())
        QLoteInv.CheckBrowseMode();
    // What counters saved since the lists were read is what gets applied.
    Mostra(Contagem());
    // If another workstation closed the count meanwhile, this reports it and stops with nothing
    // written.
    if (!Aberta()) {
        Mensagem(QString::fromUtf8(ContagemNaoMaisAberta), 4);
        return FimContagem::Interrompida;
    }
    QItemInv.DisableControls();
    // Libera re-enables the item list's controls on every return below.
    struct Libera {
        TDataSet &d;
        ~Libera() { d.EnableControls(); }
    } libera{QItemInv};

    if (!ConfereLotes())
        return FimContagem::Interrompida;
    if (Mensagem(QStringLiteral("Deseja realmente finalizar este processo de contagem?"), 16) != 6)
        return FimContagem::Interrompida;
    if (zerar
        && Mensagem(QStringLiteral("Você selecionou a opção para zerar o estoque dos produtos com os campos vazios. Tem "
                                   "certeza de que quer fazer isso?"),
                    16)
               != 6)
        return FimContagem::Interrompida;

    // Applying is offered only when something was counted: zero-fill chosen, any batch row, or a
    // product with count 1 or a book count.
    bool contados = zerar;
    {
        // Any batch of the count counts: the list reads an uncounted batch as 0.
        SemSeguirProduto todos(*this);
        contados = contados || !QLoteInv.IsEmpty();
        for (QItemInv.First(); !contados && !QItemInv.Eof(); QItemInv.Next())
            contados = !QItemInv.FieldByName(QStringLiteral("i_qtde1"))->IsNull()
                       || !QItemInv.FieldByName(QStringLiteral("i_qtdecont"))->IsNull();
    }
    const bool aplica = contados && Mensagem(QStringLiteral("Deseja aplicar esta contagem no estoque?"), 16) == 6;
    if (aplica) {
        const QString pergunta = QStringLiteral("\r\nDeseja realmente aplicar no estoque a Contagem1?");
        // Declining over divergent counts returns Aberta: the count stays open and nothing is
        // written. Only count 1 is applied.
        if (!ContagensProdutosIguais()
            && Mensagem(QStringLiteral("As contagens de Produtos estão divergentes!") + pergunta, 16) != 6)
            return FimContagem::Aberta;
        if (!ContagensLotesIguais()
            && Mensagem(QStringLiteral("As contagens de Lotes estão divergentes!") + pergunta, 16) != 6)
            return FimContagem::Aberta;
    }

    vuzov->StartTransaction();
    try {
        // 'FA' closes and applies the movements; 'FN' closes without them.
        GravaFechamento(aplica ? QStringLiteral("FA") : QStringLiteral("FN"), zerar, momento);
        vuzov->Commit();
    } catch (const EAbort &) {
        // A refusal of the zero-fill showed its own warning.
        vuzov->Rollback();
        // After the rollback the lists are read again, so they show what the database holds.
        Mostra(Contagem());
        return FimContagem::Aberta;
    } catch (const BaseException &e) {
        vuzov->Rollback();
        // A database error, including a second closer's refusal, is shown, and the count is
        // reported still open.
        Mensagem(e.message(), 4);
        Mostra(Contagem());
        return FimContagem::Aberta;
    }
    // Reads the header and lists again, so the final status shows.
    Mostra(Contagem());
    return aplica ? FimContagem::Aplicada : FimContagem::NaoAplicada;
}

void ControleContagem::GravaFechamento(const QString &status, bool zerar, const QDateTime &momento)
{
    const int contagem = Contagem();
    // The company comes from the count's header, not from the session.
    const int empresa = QCtrl.FieldByName(QStringLiteral("inv_empparcod"))->AsInteger();
    // The first step decides: of two closings of one count, the second finds
    // it no longer open and writes nothing.
    const qint64 linhas =
        status == QLatin1String("FA")
            ? kv::ExecutaComValores(QStringLiteral("update inventario set inv_sta=:0,INV_USRFINID=:1,inv_dt=:2 where inv_id=:3 "
                                            "and inv_empparcod=:4 and inv_sta='AB'"),
                             {status, CodigoUsuario, momento, contagem, empresa})
            : kv::ExecutaComValores(QStringLiteral("update inventario set inv_sta=:0,INV_USRFINID=:1 where inv_id=:2 and "
                                            "inv_empparcod=:3 and inv_sta='AB'"),
                             {status, CodigoUsuario, contagem, empresa});
    // Zero rows means the count was no longer open, for instance when two workstations close it
    // together and the second update matches nothing. Throwing makes Finaliza roll back.
    if (linhas != 1)
        throw Exception(QString::fromUtf8(ContagemNaoMaisAberta));
    // A closing without applying ends with the status change.
    if (status != QLatin1String("FA"))
        return;
    // The count row is locked now; a count saved while this closing was
    // asking its questions is read again, so what is applied is what is
    // stored.
    MontaConsultas();

    // The stock rows to move, locked in product order before the first
    // movement, as every writer of several products' stock does.
    SemSeguirProduto todos(*this);
    QList<int> produtos;
    // Collects products that will be zero-filled (count 1 null) or that have any difference.
    for (QItemInv.First(); !QItemInv.Eof(); QItemInv.Next())
        if ((zerar && QItemInv.FieldByName(QStringLiteral("i_qtde1"))->IsNull())
            || !QItemInv.FieldByName(QStringLiteral("i_dif_estoque"))->IsNull()
            || !QItemInv.FieldByName(QStringLiteral("i_dif_estoque_cont"))->IsNull())
            produtos << QItemInv.FieldByName(QStringLiteral("i_proid"))->AsInteger();
    std::sort(produtos.begin(), produtos.end());
    QStringList lista;
    for (const int p : produtos)
        lista << QString::number(p);
    // A PostgreSQL array literal such as "{3,7,12}", cast inside the statements; with nothing to
    // apply it is "{}".
    const QString produtosSql = QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}');
    ExecutaSQL(QStringLiteral("select f_trava_estoque_produtos(:0, cast(:1 as integer[]))"),
               QVariantList{empresa, produtosSql});
    // The snapshot of every product with a difference (a zero-filled one
    // included): its figures as they stand before its movements.
    ExecutaSQL(QStringLiteral("update itens_inventario set i_estqtde=estqtde,i_estqtderes=estqtderes, "
                              "i_estqtdebloq=estqtdebloq, i_estqtdepend=estqtdepend,i_estqtdiverg=estqtdediverg,"
                              "i_estqtdecont=estqtdecont from est where estprocod = i_proid and estempparcod = "
                              "i_estempparcod and i_inv_id=:0 and i_estempparcod=:1 and i_proid = any(cast(:2 as "
                              "integer[]))"),
               QVariantList{contagem, empresa, produtosSql});

    // Products move before batches, both under the lock just taken.
    AplicaProdutos(zerar);
    AplicaLotes();
}

void ControleContagem::AplicaProdutos(bool zerar)
{
    SemSeguirProduto todos(*this);
    for (QItemInv.First(); !QItemInv.Eof(); QItemInv.Next()) {
        const int produto = QItemInv.FieldByName(QStringLiteral("i_proid"))->AsInteger();
        // Zero-fill sets both counts and the book count to 0. The post runs QItemInvBeforePost,
        // which gives a stock of 5 the difference -5, and AfterPost writes the row; the movement
        // below then takes the 5 out.
        if (zerar && QItemInv.FieldByName(QStringLiteral("i_qtde1"))->IsNull()) {
            QItemInv.Edit();
            for (const char *campo : {"i_qtde1", "i_qtde2", "i_qtdecont"})
                QItemInv.FieldByName(QLatin1String(campo))->SetAsInteger(0);
            QItemInv.Post();
        }
        TField *diferenca = QItemInv.FieldByName(QStringLiteral("i_dif_estoque"));
        TField *diferencaContabil = QItemInv.FieldByName(QStringLiteral("i_dif_estoque_cont"));
        // A product whose two differences are both null counted nothing and is skipped.
        if (diferenca->IsNull() && diferencaContabil->IsNull())
            continue;
        LancaMovimento(produto, diferenca->AsDecimal());
        // The book movement is written only when a book count gave a difference.
        if (!diferencaContabil->IsNull())
            LancaMovimentoContabil(produto, diferencaContabil->AsDecimal());
    }
}

void ControleContagem::AplicaLotes()
{
    SemSeguirProduto todos(*this);
    // Batches with a difference or a book count are passed on; only the stock difference becomes a
    // movement.
    for (QLoteInv.First(); !QLoteInv.Eof(); QLoteInv.Next())
        if (!QLoteInv.FieldByName(QStringLiteral("ildifestoque"))->IsNull()
            || !QLoteInv.FieldByName(QStringLiteral("ilqtdecont"))->IsNull())
            LancaMovimentoLote(QLoteInv.FieldByName(QStringLiteral("ilprocod"))->AsInteger(),
                               QLoteInv.FieldByName(QStringLiteral("illotecod"))->AsInteger(),
                               QLoteInv.FieldByName(QStringLiteral("ildifestoque"))->AsDecimal());
}

void ControleContagem::LancaMovimento(int produto, const Decimal &diferenca)
{
    lanca(produto, diferenca, "G");
}

void ControleContagem::LancaMovimentoContabil(int produto, const Decimal &diferenca)
{
    lanca(produto, diferenca, "C");
}

void ControleContagem::lanca(int produto, const Decimal &diferenca, const char *especie)
{
    const int contagem = Contagem();
    const bool rotativa = Rotativa();
    // A zero difference writes no movement. Otherwise the sign picks the direction and the
    // absolute value is the quantity: -3 gives an "S" of 3, and 2 an "E" of 2.
    if (diferenca.isZero())
        return;
    const QVariantList uve = embalagem(produto);
    // The movement carries multiplier 1, kind "G" or "C", a history text that depends on whether
    // the count is rotating, and the count and user codes.
    ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),"
                              "cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as text),"
                              ":11,:12,:13,:14,cast(:15 as text));"),
               QVariantList{CodigoEmpresa, produto, uve.value(0), uve.value(1), uve.value(2), 1,
                            diferenca.sign() > 0 ? QStringLiteral("E") : QStringLiteral("S"), QString::fromLatin1(especie),
                            diferenca.abs().toVariant(), QString::fromUtf8(TituloControleContagem),
                            rotativa ? QStringLiteral("LANCAMENTO DE CONTAGEM DE ESTOQUE ROTATIVO")
                                     : QString::fromUtf8(HistoricoContagem),
                            contagem, CodigoUsuario, CodigoEmpresa, 0, QString::fromUtf8(OrigemContagem)});
}

QVariantList ControleContagem::embalagem(int produto) const
{
    // The product list carries the main packaging of the product it is on.
    if (QItemInv.Active() && !QItemInv.IsEmpty() && QItemInv.FieldByName(QStringLiteral("i_proid"))->AsInteger() == produto)
        return {QItemInv.FieldByName(QStringLiteral("uvecod"))->Value(), QItemInv.FieldByName(QStringLiteral("uvedes"))->Value(),
                QItemInv.FieldByName(QStringLiteral("uveun"))->Value()};
    // When the item cursor is on another product, the product's type 'P' packaging is read from
    // the database instead.
    return RetornaValor(QStringLiteral("select uvecod, uvedes,uveun from uve where uveprocod =:0 and uvetipo = 'P' "),
                        produto)
        .toList();
}

void ControleContagem::LancaMovimentoLote(int produto, int lote, const Decimal &diferenca)
{
    if (diferenca.isZero())
        return;
    const QVariantList uve = embalagem(produto);
    // Batch movements are always of kind "G" and carry the regular history text, even for a
    // rotating count.
    ExecutaSQL(QStringLiteral("select f_insert_estlotemv(:0, :1, :2, cast(:3 as text), cast(:4 as text), cast(:5 as "
                              "numeric),:6, cast(:7 as text), cast(:8 as text), cast(:9 as numeric),cast(:10 as text), "
                              "cast(:11 as text), :12, :13) "),
               QVariantList{CodigoEmpresa, produto, uve.value(0), uve.value(1), uve.value(2), 1, lote,
                            diferenca.sign() > 0 ? QStringLiteral("E") : QStringLiteral("S"), QStringLiteral("G"),
                            diferenca.abs().toVariant(), QString::fromUtf8(TituloControleContagem),
                            QString::fromUtf8(HistoricoContagem), Contagem(), CodigoUsuario});
}

void ControleContagem::ImprimeInventario()
{
    // Needs a count to be shown; otherwise a message is shown and no report runs.
    if (Contagem() == 0) {
        Mensagem(QStringLiteral("Busque um inventário."), 8);
        return;
    }
    imprime("th_inventario");
}

void ControleContagem::ImprimeListaProdutos()
{
    if (Contagem() == 0) {
        Mensagem(QStringLiteral("Inicie uma contagem ou busque um inventário."), 8);
        return;
    }
    imprime("th_contagem_estoque_inventario");
}

void ControleContagem::imprime(const char *relatorio)
{
    TRelatorioVisualizador r(QString::fromLatin1(relatorio));
    r.AdicionaParametroInteiro(QStringLiteral("P_INVCOD"), Contagem());
    // The filters are passed as texts, trimmed, so an unset filter goes as an empty text.
    const std::pair<const char *, const QString &> filtros[] = {
        {"P_FORN", Filtros.fornecedor}, {"P_DEPP", Filtros.departamento},  {"P_SECP", Filtros.secao},
        {"P_CAT", Filtros.categoria},   {"P_SCAT", Filtros.subcategoria}, {"P_MARCA", Filtros.marca},
        {"P_FAM", Filtros.familia}};
    for (const auto &[nome, texto] : filtros)
        r.AdicionaParametro(QLatin1String(nome), texto.trimmed());
    r.AdicionaParametro(QStringLiteral("P_DISPVEN"), Filtros.dispVenda ? QStringLiteral("S") : QStringLiteral("N"));
    r.Executa(0);
}

} // namespace kv
