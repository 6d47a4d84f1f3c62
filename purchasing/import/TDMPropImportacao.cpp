/*
 * Backs the import-proposal screen with three cached-update queries: the header `QPI`, its items
 * `QPII` and its expenses `QPIOD`. `prepara` ties each query to its update object and sets its
 * `:0` parameter to 0. `reabre` later points that parameter at a header's code. When the header
 * scrolls, the items and expenses are reopened on the new `picod` and the supplier flag is read
 * again. Posting the header writes an expense total and any missing freight into every item,
 * refuses a proposal with no items, then fills status, the PTAX-adjusted dollar and, on insert, a
 * new code. Calculated fields give items a unit cost and expenses the texts of their codes.
 */
#include "purchasing/import/TDMPropImportacao.h"

#include "core/Decodificadores.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

namespace dmpropimportacao {

// Runs of spaces in the list give no empty names, so the wrapped string literals below may carry
// extra spaces.
QStringList colunas(const char *lista)
{
    return QString::fromLatin1(lista).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Every column of `pi` but the observation, which the screen writes with
// its own statement.
const char *const kColunasPI = "picod picadusuparcod picadhorario pialtusuparcod pialthorario piempparcod "
                               "piparcod pista pivl pivlpro "
                               "pibcicms pivlicms pivlfrete pivldesc pivlisento pivlipi pivloutrasdesp "
                               "pibcicmsst pivlicmsst pivlseguro "
                               "pivloutros pivol pinumvol pitipofrete pipesobruto pipesoliq pivldolar "
                               "pivldolarfrete pitaxafuel piadicao "
                               "pitaxaforn pitaxaorigem pinum piptax picliparcod pinumproc pidolarptax";

// The item columns the proposal writes; the tax codes and customs data the
// add-item dialog puts into a row are read but never stored.
const char *const kColunasPII = "piipicod piipiempparcod piipiparcod piiprocod piiuvecod piiseq "
                                "piiforparcod piicadusuparcod piicadhorario "
                                "piialtusuparcod piialthorario piiuvedes piiuveun piiuvemult piiqtde piivl "
                                "piivlunit piivltabunit piivlfrete "
                                "piialiqfrete piivlmarinhamerc piitaxaforn piitaxaorigem piivlseguro "
                                "piiimpvlsiscomex piivldespnrat "
                                "piivloutrasdesp piivloutrasdespforn piivldesc piivldesprat "
                                "piivlfreteconhecfrete piiimpaliqii piiimpbcii "
                                "piiimpvlii piialiqipi piibcipi piivlipi piialiqpis piibcpis piivlpis "
                                "piialiqcofins piibccofins piivlcofins "
                                "piialiqicms piibcicms piivlicms piivlisento piivloutros piiaprovcredicms "
                                "piiaprovcredipi "
                                "piiaprovcredpiscofins pii_periodo_armazenagem piivlarmazenagem "
                                "piitaxadestbrl piiasstecnica piivlfreteporto "
                                "piivlfretecliente piitaxabancaria piivlpautaicms piipercredbcicms "
                                "piibcicmsst piivlpautaicmsst "
                                "piipercredbcicmsst piialiqicmsst piivlicmsst piivlpautaipi piivlpautapis "
                                "piivlpautacofins piibcqtpis "
                                "piibcqtcofins piiimpvliof piivldespaduaneira piiimpnumadicao piialiqiva";

// With `piodpicod`, `piodcod` forms the key the constructor passes for this table.
const char *const kColunasPIOD = "piodpicod piodcod piodpiempparcod pioddlan piodtopcod piodvldolar piodvc";

// Every query here filters on `:0`, so one parameter slot is enough. Its value stays 0 until
// `reabre` sets a header's code. The update object is told the table, the columns it writes and
// the key columns, each list space-separated.
void prepara(TQuery &q, const char *nome, const QString &sql, TUpdateSQL &us, const char *tabela, const char *lista,
             const char *chaves)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    q.Params[0].SetAsInteger(0);
    kv::DefineAtualizacao(us, QString::fromLatin1(tabela), colunas(lista), colunas(chaves));
}

// Bound controls are switched off so the grid does not follow the close and reopen. The catch
// switches them back on before rethrowing, so a failed open does not leave the grid frozen.
void reabre(TQuery &q, int codigo)
{
    q.DisableControls();
    try {
        q.Close();
        q.Params[0].SetAsInteger(codigo);
        AbreTabela(&q);
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
}

void define(TDataSet &ds, const char *campo, const QVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

} // namespace dmpropimportacao

namespace kv {

// For example, 10.125 becomes 10.12 and 10.135 becomes 10.14.
Decimal ArredondaProposta(const Decimal &valor)
{
    return valor.round(2, Rounding::HalfEven);
}

} // namespace kv

TDMPropImportacao::TDMPropImportacao(QObject *dono) : QObject(dono)
{
    using namespace dmpropimportacao;
    setObjectName(QStringLiteral("DMPropImportacao"));

    prepara(QPI, "QPI", QStringLiteral("select * from pi where picod=:0 "), UsPI, "pi", kColunasPI, "picod");
    // The one required field, named by its column as the save's message
    // shows it.
    kv::CampoCadastro(QPI, QStringLiteral("pivldolar"), ftUnknown, 0, QStringLiteral("pivldolar"), true);
    DsPI.SetDataSet(&QPI);
    // Typing in a bound control does not put the header into edit by itself.
    DsPI.AutoEdit = false;

    // The joined `prodes`, `uvedes` and `proref` are for display only; just the `pii` columns in
    // the list are written back. The key is proposal, product and packaging, so each
    // product/packaging pair names one item row.
    prepara(QPII, "QPII",
            QStringLiteral("select pii.*,prodes,uvedes,proref from pii left join "
                           "pro on procod = piiprocod left join "
                           "uve on uveprocod = procod and uvecod = piiuvecod "
                           "where  piipicod = :0 order by piiseq"),
            UsPII, "pii", kColunasPII, "piipicod piiprocod piiuvecod");
    // `QPIICalcFields` fills this unit cost.
    QPII.AddField(QStringLiteral("vlCusto"), ftCurrency, fkCalculated);
    DsPII.SetDataSet(&QPII);
    DsPII.AutoEdit = false;

    prepara(QPIOD, "QPIOD", QStringLiteral("select * from piod where  piodpicod = :0"), UsPIOD, "piod", kColunasPIOD,
            "piodpicod piodcod");
    // These four calculated texts are filled by `QPIODCalcFields` in this same order.
    for (const char *c : {"OpNFDes", "FornDes", "TCDes", "TopDes"})
        QPIOD.AddField(QString::fromLatin1(c), ftString, fkCalculated, 254);
    DsPIOD.SetDataSet(&QPIOD);
    DsPIOD.AutoEdit = false;

    // The handlers are bound only after all three queries are prepared, because the scroll handler
    // reopens `QPII` and `QPIOD`.
    QPI.AfterScroll = [this](TDataSet *d) { QPIAfterScroll(d); };
    QPI.OnNewRecord = [this](TDataSet *d) { QPINewRecord(d); };
    QPI.BeforePost = [this](TDataSet *d) { QPIBeforePost(d); };
    QPII.OnNewRecord = [this](TDataSet *d) { QPIINewRecord(d); };
    QPII.OnCalcFields = [this](TDataSet *d) { QPIICalcFields(d); };
    QPIOD.OnNewRecord = [this](TDataSet *d) { QPIODNewRecord(d); };
    QPIOD.OnCalcFields = [this](TDataSet *d) { QPIODCalcFields(d); };
}

TDMPropImportacao::~TDMPropImportacao() = default;

bool TDMPropImportacao::Estrangeiro(int fornecedor)
{
    // A code of zero or less is answered without a query.
    if (fornecedor <= 0)
        return false;
    // A supplier without a country reads as 0: not Brazil.
    return RetornaValor(QStringLiteral("select parpaiscod from par where parcod=:0"), fornecedor).toInt() != 1058;
}

void TDMPropImportacao::QPIAfterScroll(TDataSet *DataSet)
{
    using namespace dmpropimportacao;
    if (MostraCodigo)
        MostraCodigo();
    // The flag is read from the row just reached, before its items are loaded.
    FornecedorEstrangeiro = Estrangeiro(kv::InteiroCampo(*DataSet, "piparcod"));
    const int picod = kv::InteiroCampo(*DataSet, "picod");
    reabre(QPII, picod);
    reabre(QPIOD, picod);
}

// `picod` stays 0 until `QPIBeforePost` draws it from the sequence. The creation time comes from
// the replaceable `Agora`.
void TDMPropImportacao::QPINewRecord(TDataSet *DataSet)
{
    using namespace dmpropimportacao;
    define(*DataSet, "piempparcod", CodigoEmpresa);
    define(*DataSet, "picod", 0);
    define(*DataSet, "picadhorario", Agora());
    define(*DataSet, "picadusuparcod", CodigoUsuario);
    define(*DataSet, "pitipofrete", TipoFreteParaTexto(tfCIF));
    define(*DataSet, "pista", QStringLiteral("AA"));
}

// The expense total is the header's other expenses plus every `piodvc`. Each item gets that whole
// total, not a share of it. An item whose freight is zero gets the proposal freight times its
// quantity; for example, 1.50 × 10 gives 15.00. Each item is edited and posted in turn before the
// emptiness check.
void TDMPropImportacao::QPIBeforePost(TDataSet *DataSet)
{
    using kv::DecimalCampo;
    using namespace dmpropimportacao;
    kv::Decimal despesas = DecimalCampo(*DataSet, "pivloutrasdesp");
    if (QPIOD.Active() && !QPIOD.IsEmpty())
        kv::PercorreLinhas(QPIOD, [&] { despesas += DecimalCampo(QPIOD, "piodvc"); });
    const kv::Decimal freteProposta = DecimalCampo(*DataSet, "pivlfrete");
    if (QPII.Active() && !QPII.IsEmpty())
        kv::PercorreLinhas(QPII, [&] {
            QPII.Edit();
            // Freight already typed on an item is kept.
            if (DecimalCampo(QPII, "piivlfrete").isZero())
                define(QPII, "piivlfrete",
                       kv::ArredondaProposta(freteProposta * DecimalCampo(QPII, "piiqtde")).toVariant());
            define(QPII, "piivloutrasdesp", kv::ArredondaProposta(despesas).toVariant());
            QPII.Post();
        });
    // With no items the loop above did nothing, and this throw stops the header's post.
    if (!QPII.Active() || QPII.IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da proposta."));
    // Each post sets the status back to AA, whatever it held.
    define(*DataSet, "pista", QStringLiteral("AA"));
    const kv::Decimal dolar = DecimalCampo(*DataSet, "pivldolar");
    // The rate is raised by `piptax` percent and not rounded; for example, a dollar of 5.00 with
    // `piptax` 2 gives 5.10.
    define(*DataSet, "pidolarptax", (dolar + (DecimalCampo(*DataSet, "piptax") * dolar).divide(100)).toVariant());
    // An edited proposal keeps its code; only an insert draws a new one.
    if (DataSet->State() == dsInsert)
        kv::ChaveDaSequencia(DataSet, QStringLiteral("picod"), QStringLiteral("select nextval ('pi_picod_seq')"));
}

// Company and supplier are copied from the header row current at that moment. The six value fields
// start at a zero Decimal rather than null.
void TDMPropImportacao::QPIINewRecord(TDataSet *DataSet)
{
    using namespace dmpropimportacao;
    define(*DataSet, "piipiempparcod", QPI.FieldByName(QStringLiteral("piempparcod"))->Value());
    define(*DataSet, "piipiparcod", QPI.FieldByName(QStringLiteral("piparcod"))->Value());
    for (const char *campo : {"piiqtde", "piivl", "piibcicms", "piibcicmsst", "piivlipi", "piivloutrasdesp"})
        define(*DataSet, campo, kv::Decimal().toVariant());
}

// Unit cost is the sum of value, IPI, unapportioned and other expenses, supplier expenses, both
// freights, insurance and ICMS ST, minus the discount, divided by quantity to 4 places. For
// example, value 100, freight 10, discount 5 and quantity 4 give 105 / 4 = 26.25.
void TDMPropImportacao::QPIICalcFields(TDataSet *DataSet)
{
    using kv::DecimalCampo;
    TField *custo = DataSet->FieldByName(QStringLiteral("vlCusto"));
    const kv::Decimal quantidade = DecimalCampo(*DataSet, "piiqtde");
    // A zero or negative quantity leaves the cost empty instead of dividing by it.
    if (quantidade.sign() <= 0) {
        custo->Clear();
        return;
    }
    kv::Decimal total = -DecimalCampo(*DataSet, "piivldesc");
    for (const char *c : {"piivl", "piivlipi", "piivldespnrat", "piivloutrasdesp", "piivloutrasdespforn", "piivlfrete",
                          "piivlfreteconhecfrete", "piivlseguro", "piivlicmsst"})
        total += DecimalCampo(*DataSet, c);
    custo->SetAsDecimal(total.divide(quantidade, 4, kv::Rounding::HalfEven));
}

void TDMPropImportacao::QPIODNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("piodpiempparcod"))->SetAsInteger(CodigoEmpresa);
}

// One query per expense row reads all four descriptions through scalar subselects. A code that
// matches nothing yields null, which becomes an empty text.
void TDMPropImportacao::QPIODCalcFields(TDataSet *DataSet)
{
    using kv::InteiroCampo;
    const QVariantList d =
        RetornaValor(QStringLiteral("Select (Select opnfdes from opnf where "
                                    "opnfcod=:0),(Select pardes from par where "
                                    "parcod=:1),(Select tcdes from tc where "
                                    "tccod=:2),(Select pitopdes from pitop "
                                    "where pitopcod=:3)"),
                     QVariantList{InteiroCampo(*DataSet, "piodopnfcod"), InteiroCampo(*DataSet, "piodforparcod"),
                                  InteiroCampo(*DataSet, "piodtccod"), InteiroCampo(*DataSet, "piodtopcod")})
            .toList();
    const char *const campos[] = {"OpNFDes", "FornDes", "TCDes", "TopDes"};
    // `campos[i]` pairs with the i-th subselect. `value(i)` returns an empty variant if the list
    // is short.
    for (int i = 0; i < 4; ++i)
        DataSet->FieldByName(QString::fromLatin1(campos[i]))->SetAsString(d.value(i).toString().trimmed());
}
