/*
 * Keeps a product's composition in three cached queries: the finished quantity per run, the raw
 * materials and the cost items. The screen calls Abre, then edits through EditaAcabado,
 * LancaMateriaPrima and LancaItemCusto, and ends with Grava or Cancela; Totais reads the cached
 * rows at any point. The free functions build the search SQL, check the product against open
 * production orders and create the missing sale prices of a composed product. New rows take the
 * product code from the finished-quantity row, or 0, and Grava stamps Produto on any row still
 * below 1 before applying.
 */
#include "stock/TDMComposicaoPro.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"
#include "stock/ComandosEstoque.h"

#include <QVariantList>

namespace kv {

// Text callers show when the composition is refused for an open production order.
const char *const ComposicaoEmProducao =
    "Essa composição não pode ser alterada pois existe estoque da mesma a ser produzido.";

namespace {

// A raw material's row cost for one run: cost x quantity, four decimals.
std::optional<Decimal> custoTotal(const TDataSet *mp)
{
    const std::optional<Decimal> custo = DecimalOuNada(mp->FieldByName(QStringLiteral("custo")));
    const std::optional<Decimal> qtde = DecimalOuNada(mp->FieldByName(QStringLiteral("prompmpqtde")));
    // The raw material's stock row is left-joined, so a material without one has no cost and no
    // row total. For example, a cost of 2.5 × 0.333333 gives 0.8333325, which rounds half-even to
    // 0.8333.
    if (!custo || !qtde)
        return std::nullopt;
    return custo->multiply(*qtde, 4, Rounding::HalfEven);
}

} // namespace

// With novo, lists only products with neither raw materials nor cost items; otherwise only
// products with at least one of them. In both cases products of the 'MATERIA PRIMA' application
// are left out. `distinct` collapses the rows the two left joins multiply, and :0 is the like
// pattern of the description.
QString SqlBuscaComposicao(bool novo, int empresa)
{
    return QStringLiteral("select distinct procod as Código,cast(proref as varchar(20)) as Referencia,prodes as "
                          "Descrição, uvedes as Embalagem,protipo as Tipo,estcustoreal as Custo from pro join uve on "
                          "uveprocod = procod and uvetipo = 'P' join marcas on marcascod = promarcascod join est on "
                          "estprocod = procod join app on appcod = estappcod and appdes <> 'MATERIA PRIMA' left join "
                          "promp on prompprocod = procod left join proicp on proicpprocod = procod where prodes like "
                          ":0 and estempparcod = ")
           + QString::number(empresa)
           + (novo ? QStringLiteral(" and ((prompprocod is null) or (prompprocod <= 0) ) and ((proicpprocod is null) "
                                    "or (proicpprocod <= 0) )")
                   : QStringLiteral(" and (prompprocod > 0 or proicpprocod > 0 )"))
           + QStringLiteral(" order by Descrição");
}

// Only materials with a positive real cost in the company appear. A "PR" product adds a join to
// app, which keeps only stock rows that have an application. By code, the query drops the Código
// column and the ordering.
QString SqlMateriaPrima(bool porCodigo, const QString &tipoProduto, int empresa)
{
    const QString aplicacao = tipoProduto.trimmed() == QLatin1String("PR")
                                  ? QStringLiteral(" join app on appcod = estappcod ")
                                  : QString();
    const QString colunas = QStringLiteral("prodes as Descrição,proref as Referencia,uvedes as Embalagem,uvepesobruto "
                                           "as peso,estcustoreal as Custo from pro join uve on uveprocod = procod and "
                                           "uvetipo = 'P' join marcas on promarcascod = marcascod join est on "
                                           "estprocod = procod and estcustoreal > 0 ");
    if (porCodigo)
        return QStringLiteral("select ") + colunas + aplicacao
               + QStringLiteral("where procod = :0 and estempparcod = ") + QString::number(empresa);
    return QStringLiteral("select procod as Código,") + colunas + aplicacao
           + QStringLiteral("where prodes like :0 and estempparcod = ") + QString::number(empresa)
           + QStringLiteral(" order by Descrição");
}

// True when any order of the company in status 'AA' has an item of the product.
bool ComposicaoBloqueada(int produto, int empresa)
{
    return RetornaValor(QStringLiteral("select count(opcod) from op join opi on opcod = opiopcod and opiprocod = :0 "
                                       "where opsta = 'AA' and opempparcod = :1"),
                        QVariantList{produto, empresa})
               .toInt()
           > 0;
}

// Compared after trimming, so a padded "CB " or "KT " still counts.
bool TipoComPrecoDaComposicao(const QString &tipoProduto)
{
    const QString t = tipoProduto.trimmed();
    return t == QLatin1String("CB") || t == QLatin1String("KT");
}

// For each price book with no price of the product, sums every raw material's future and current
// price in that book times its quantity; a material unpriced in the book adds nothing. For
// example, 2 × 10 + 0.5 × 4 gives a future price of 22. The whole loop runs in one transaction.
int CriaPrecosComposicao(int produto)
{
    struct Preco {
        Decimal futuro, atual;
        QVariant disp, percCom, margIdeal, desc, aum;
        bool achou = false;
    };
    // The address of the parameter serves only as the owner token of this call's transaction.
    const void *dono = &produto;
    int gravados = 0;
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The except leaves only the books that still lack a row for the product, ordered by code.
        const auto livros = AbreConsulta(QStringLiteral("select lpcod from ( select lpcod from lp except select "
                                                        "precolpcod from preco where precoprocod = :0 ) as lp_novos "
                                                        "order by lpcod"),
                                         produto);
        for (; !livros->Eof(); livros->Next()) {
            const int livro = livros->Fields()[0]->AsInteger();
            Preco p;
            // Defaults stored when no raw material has a price in the book: an empty availability
            // and zero percentages, discount and increase, with both prices at 0.
            p.disp = QString();
            p.percCom = p.margIdeal = p.desc = p.aum = Decimal().toVariant();
            // Reopened for each book; the rows are the same every time, and only the price lookup
            // depends on the book.
            const auto materias = AbreConsulta(
                QStringLiteral("select prompmpcod,prompmpqtde from promp where prompprocod = :0 order by prompmpcod"),
                produto);
            for (; !materias->Eof(); materias->Next()) {
                const auto preco = AbreConsulta(
                    QStringLiteral("select precoprocod ,precodisp ,precoperccom ,precomargideal ,precovlvendafuturo "
                                   ",precovlvendaatual ,precodesc ,precoaum from preco where precolpcod = :0 and "
                                   "precoprocod = :1"),
                    QVariantList{livro, materias->Fields()[0]->AsInteger()});
                if (preco->IsEmpty())
                    continue;
                const Decimal qtde = materias->Fields()[1]->AsDecimal();
                auto parcela = [&](const char *campo) {
                    return preco->FieldByName(QLatin1String(campo))->AsDecimal().multiply(qtde, 4, Rounding::HalfEven);
                };
                p.futuro += parcela("precovlvendafuturo");
                p.atual += parcela("precovlvendaatual");
                // The last raw material with a price gives the book's other figures.
                p.disp = preco->FieldByName(QStringLiteral("precodisp"))->Value();
                p.percCom = preco->FieldByName(QStringLiteral("precoperccom"))->Value();
                p.margIdeal = preco->FieldByName(QStringLiteral("precomargideal"))->Value();
                p.desc = preco->FieldByName(QStringLiteral("precodesc"))->Value();
                p.aum = preco->FieldByName(QStringLiteral("precoaum"))->Value();
            }
            // Positional, in the order of the table's columns; a row another
            // workstation wrote for this book meanwhile stays as it is.
            gravados += int(kv::ExecutaComValores(
                QStringLiteral("insert into preco values (:0,:1,null,null,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11) on conflict "
                               "do nothing"),
                QVariantList{CodigoUsuario, DataHoraServidor(), QStringLiteral("INSERÇÃO"), livro, produto, p.disp,
                             p.percCom, p.margIdeal, p.futuro.toVariant(), p.atual.toVariant(), p.desc, p.aum}));
        }
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    return gravados;
}

} // namespace kv

// The raw-material query's :0 is the company of the cost join and :1 the product; custototal is a
// calculated field filled from each row's cost and quantity.
TDMComposicaoPro::TDMComposicaoPro(QObject *dono) : QObject(dono)
{
    setObjectName(QStringLiteral("DMComposicaoPro"));
    kv::PreparaConsultaCache(QProAcab, UsProAcab, DsProAcab, "QProAcab",
                             QStringLiteral("select * from proacabado where proacabprocod=:0"));
    kv::DefineAtualizacao(UsProAcab, QStringLiteral("proacabado"),
                          {QStringLiteral("proacabprocod"), QStringLiteral("proacabqtde")},
                          {QStringLiteral("proacabprocod")});
    kv::PreparaConsultaCache(
        QProMP, USProMP, DsProMP, "QProMP",
        QStringLiteral("select promp.*,prodes,uvedes,uvepesobruto,proref,estcustoreal as custo from promp join pro on "
                       "procod = prompmpcod join uve on uveprocod = procod and uvetipo = 'P' left join est on "
                       "estprocod = prompmpcod and estempparcod = :0 where prompprocod = :1 order by prompmpcod"));
    // The product parameter starts at 0 until Abre supplies the real one.
    QProMP.Params[1].SetAsInteger(0);
    kv::DefineAtualizacao(USProMP, QStringLiteral("promp"),
                          {QStringLiteral("prompprocod"), QStringLiteral("prompmpcod"), QStringLiteral("prompmpqtde")},
                          {QStringLiteral("prompprocod"), QStringLiteral("prompmpcod")});
    QProMP.AddField(QStringLiteral("custototal"), ftFloat, fkCalculated)
        ->SetDisplayFormat(QStringLiteral("#,##0.00"));
    kv::PreparaConsultaCache(QProICP, USProICP, DsProICP, "QProICP",
                             QStringLiteral("select proicp.*,icpdes from proicp join icp on icpcod = proicpicpcod where "
                                            "proicpprocod=:0 order by proicpicpcod"));
    kv::DefineAtualizacao(USProICP, QStringLiteral("proicp"),
                          {QStringLiteral("proicpprocod"), QStringLiteral("proicpicpcod"), QStringLiteral("proicpv")},
                          {QStringLiteral("proicpprocod"), QStringLiteral("proicpicpcod")});

    QProMP.OnCalcFields = [this](TDataSet *d) { QProMPCalcFields(d); };
    QProMP.OnNewRecord = [this](TDataSet *d) { QProMPNewRecord(d); };
    QProICP.OnNewRecord = [this](TDataSet *d) { QProICPNewRecord(d); };
    QProAcab.OnNewRecord = [this](TDataSet *d) { QProAcabNewRecord(d); };
    QProAcab.BeforePost = [this](TDataSet *d) { QProAcabBeforePost(d); };
    // A raw material of zero or less would be consumed as nothing, or
    // given back, by every run of the production.
    QProMP.BeforePost = [](TDataSet *d) {
        TField *qtde = d->FieldByName(QStringLiteral("prompmpqtde"));
        ValidarCampo::NaoNulo(qtde, QString());
        ValidarCampo::MaiorQueZero(qtde, QString());
    };
}

TDMComposicaoPro::~TDMComposicaoPro() = default;

void TDMComposicaoPro::DataModuleCreate()
{
    // Clears the name the constructor set.
    setObjectName(QString());
}

void TDMComposicaoPro::QProMPCalcFields(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("custototal"))->SetValue(kv::VarianteOuNulo(kv::custoTotal(DataSet)));
}

void TDMComposicaoPro::QProMPNewRecord(TDataSet *DataSet)
{
    // When the finished-quantity query is closed the row gets 0, which Grava later replaces with
    // Produto.
    DataSet->FieldByName(QStringLiteral("prompprocod"))
        ->SetAsInteger(QProAcab.Active() ? QProAcab.FieldByName(QStringLiteral("proacabprocod"))->AsInteger() : 0);
}

void TDMComposicaoPro::QProICPNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("proicpprocod"))
        ->SetAsInteger(QProAcab.Active() ? QProAcab.FieldByName(QStringLiteral("proacabprocod"))->AsInteger() : 0);
}

void TDMComposicaoPro::QProAcabNewRecord(TDataSet *DataSet)
{
    // A new finished row starts at one unit per run, for the product Abre last set.
    DataSet->FieldByName(QStringLiteral("proacabqtde"))->SetAsInteger(1);
    DataSet->FieldByName(QStringLiteral("proacabprocod"))->SetAsInteger(Produto);
}

void TDMComposicaoPro::QProAcabBeforePost(TDataSet *DataSet)
{
    // Refuses a null finished quantity or one at or below zero.
    TField *qtde = DataSet->FieldByName(QStringLiteral("proacabqtde"));
    ValidarCampo::NaoNulo(qtde, QString());
    ValidarCampo::MaiorQueZero(qtde, QString());
}

void TDMComposicaoPro::Abre(int produto)
{
    // Set before the queries open, because new rows and Grava read it.
    Produto = produto;
    kv::AbreComValores(QProAcab, QProAcab.SQL.Text(), {produto});
    kv::AbreComValores(QProMP, QProMP.SQL.Text(), {CodigoEmpresa, produto});
    kv::AbreComValores(QProICP, QProICP.SQL.Text(), {produto});
    // Runs after opening, because the fields to label and format exist only once the queries are
    // open.
    preparaCampos();
}

void TDMComposicaoPro::preparaCampos()
{
    TField *acabado = QProAcab.FieldByName(QStringLiteral("proacabqtde"));
    acabado->SetDisplayLabel(QStringLiteral("Quantidade"));
    QProAcab.FieldByName(QStringLiteral("proacabprocod"))->SetDisplayLabel(QStringLiteral("Produto"));
    QProMP.FieldByName(QStringLiteral("prompmpqtde"))->SetDisplayFormat(QStringLiteral("#,##0.000000"));
    QProMP.FieldByName(QStringLiteral("prompmpqtde"))->SetDisplayLabel(QStringLiteral("Qtde"));
    QProMP.FieldByName(QStringLiteral("custo"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QProICP.FieldByName(QStringLiteral("proicpv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QProICP.FieldByName(QStringLiteral("proicpicpcod"))->SetDisplayLabel(QStringLiteral("Ítem de Custo"));
}

// Walks the visible cached rows. Rows without a cost add nothing to the cost, yet every
// raw-material row counts in materiasPrimas, and the weight adds quantity × gross weight at four
// decimals. For example, materials totalling 0.8333 plus a cost item of 1.23456, rounded to
// 1.2346, give 2.0679.
kv::TotaisComposicao TDMComposicaoPro::Totais() const
{
    kv::TotaisComposicao t;
    auto *mp = const_cast<TQuery *>(&QProMP);
    if (mp->Active()) {
        for (int i = 1; i <= kv::LinhasVisiveis(mp); ++i) {
            const QVariant custo = mp->ValueAt(i, mp->FieldByName(QStringLiteral("custototal")));
            kv::Decimal d;
            if (custo.isValid() && kv::Decimal::fromVariant(custo, &d))
                t.custoMateriasPrimas += d;
            kv::Decimal qtde, peso;
            if (kv::Decimal::fromVariant(mp->ValueAt(i, mp->FieldByName(QStringLiteral("prompmpqtde"))), &qtde)
                && kv::Decimal::fromVariant(mp->ValueAt(i, mp->FieldByName(QStringLiteral("uvepesobruto"))), &peso))
                t.peso += qtde.multiply(peso, 4, kv::Rounding::HalfEven);
            ++t.materiasPrimas;
        }
    }
    t.custoTotal = t.custoMateriasPrimas;
    auto *icp = const_cast<TQuery *>(&QProICP);
    if (icp->Active())
        for (int i = 1; i <= kv::LinhasVisiveis(icp); ++i) {
            kv::Decimal v;
            if (kv::Decimal::fromVariant(icp->ValueAt(i, icp->FieldByName(QStringLiteral("proicpv"))), &v))
                t.custoTotal += v.round(4, kv::Rounding::HalfEven);
        }
    return t;
}

void TDMComposicaoPro::EditaAcabado()
{
    // Does nothing while a finished row is already being inserted or edited, so no pending change
    // is lost.
    if (QProAcab.State() == dsInsert || QProAcab.State() == dsEdit)
        return;
    if (QProAcab.IsEmpty())
        QProAcab.Insert();
    else
        QProAcab.Edit();
}

void TDMComposicaoPro::LancaMateriaPrima(const kv::MateriaPrimaDigitada &mp)
{
    // A material already listed is edited in place, so its quantity is replaced rather than added
    // to.
    if (QProMP.Locate(QStringLiteral("prompmpcod"), mp.codigo))
        QProMP.Edit();
    else
        QProMP.Append();
    QProMP.FieldByName(QStringLiteral("prompprocod"))->SetAsInteger(Produto);
    QProMP.FieldByName(QStringLiteral("prompmpcod"))->SetAsInteger(mp.codigo);
    // The display fields are filled from what was typed, not read again from the product.
    QProMP.FieldByName(QStringLiteral("prodes"))->SetAsString(mp.descricao);
    QProMP.FieldByName(QStringLiteral("uvedes"))->SetAsString(mp.embalagem);
    QProMP.FieldByName(QStringLiteral("uvepesobruto"))->SetValue(kv::VarianteOuNulo(mp.peso));
    QProMP.FieldByName(QStringLiteral("proref"))->SetAsString(mp.referencia);
    QProMP.FieldByName(QStringLiteral("custo"))->SetValue(kv::VarianteOuNulo(mp.custo));
    QProMP.FieldByName(QStringLiteral("prompmpqtde"))->SetAsDecimal(mp.quantidade);
    try {
        QProMP.Post();
    } catch (...) {
        // A refused line leaves the list as it was.
        QProMP.Cancel();
        throw;
    }
}

// Same locate-or-append as the raw materials, keyed by the cost-item code.
void TDMComposicaoPro::LancaItemCusto(int codigo, const QString &descricao, const kv::Decimal &valor)
{
    if (QProICP.Locate(QStringLiteral("proicpicpcod"), codigo))
        QProICP.Edit();
    else
        QProICP.Append();
    QProICP.FieldByName(QStringLiteral("proicpprocod"))->SetAsInteger(Produto);
    QProICP.FieldByName(QStringLiteral("proicpicpcod"))->SetAsInteger(codigo);
    QProICP.FieldByName(QStringLiteral("icpdes"))->SetAsString(descricao);
    QProICP.FieldByName(QStringLiteral("proicpv"))->SetAsDecimal(valor);
    QProICP.Post();
}

void TDMComposicaoPro::Grava()
{
    // Rows entered before the product was known take it now.
    for (auto [linhas, campo] : {std::pair{&QProMP, "prompprocod"}, std::pair{&QProICP, "proicpprocod"}}) {
        if (!linhas->Active())
            continue;
        // Posts any row still being edited, so the stamping loop below moves over posted rows
        // only.
        linhas->CheckBrowseMode();
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            TField *f = linhas->FieldByName(QLatin1String(campo));
            if (f->AsInteger() < 1) {
                linhas->Edit();
                f->SetAsInteger(Produto);
                linhas->Post();
            }
        }
    }
    // The stamping above only changes the caches; the database is written only inside this
    // transaction, with the finished row applied first.
    TControleTransacao::IniciarTransacao(this);
    try {
        if (QProAcab.State() == dsInsert || QProAcab.State() == dsEdit)
            QProAcab.Post();
        for (TQuery *q : {&QProAcab, &QProMP, &QProICP})
            if (q->UpdatesPending())
                q->ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // After a rollback the caches keep their pending updates, so the same Grava can be run
        // again.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The caches are cleared only after the commit, so a failed save keeps every change.
    for (TQuery *q : {&QProAcab, &QProMP, &QProICP})
        if (q->UpdatesPending())
            q->CommitUpdates();
}

void TDMComposicaoPro::Cancela()
{
    // Only active queries are touched: the current edit is cancelled, then every cached change is
    // discarded.
    for (TQuery *q : {&QProAcab, &QProMP, &QProICP}) {
        if (!q->Active())
            continue;
        if (q->State() == dsInsert || q->State() == dsEdit)
            q->Cancel();
        q->CancelUpdates();
    }
}

bool TDMComposicaoPro::Editando() const
{
    // Only the finished-quantity row's state counts; pending raw-material or cost-item changes do
    // not make this true.
    return QProAcab.State() == dsInsert || QProAcab.State() == dsEdit;
}
