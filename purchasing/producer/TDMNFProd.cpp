/*
 * Sets up the three queries of one rural-producer invoice and the events that fill their new and
 * calculated fields. The header is looked up by nfcod, the items by the same code, and the
 * instalments by the header's number, series, partner and company. Abre opens the header before
 * ReabreDependentes, because the items' and instalments' parameters are read from the header's
 * current record. New items and instalments copy the company (items also the partner) from QueryNF
 * when they are appended, so the header must already sit on their invoice. Each Descricao field
 * runs one RetornaValor query every time it is calculated.
 */
#include "purchasing/producer/TDMNFProd.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/producer/ControlesProdutor.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

namespace dmnfprod {

// The header columns this screen writes (the others of the insert stay
// empty); the goods entry's names of the same values follow their twins.
const char *const kColunasNF =
    "nfcod nfempparcod nfparcod nfnum nfserie nfsta nfdemi nfdsai nfdlan nfhlan nfopnfcod nftf nffunparcod "
    "nfbcicms nfvicms nfbcicmssub nfvicmssub nfvp nfvodesp nfvipi nfvc nfvf nfvs nfvisento nfvoutros nfvodesc "
    "nfdevpar nf_p_form nfpesob nfpesol nfvol nfqtdediasp nfdevnum nfdevserie nf_tdvnf_id";

// The item columns handed to PreparaConsultaCache for QueryNFI, as kColunasNF is for the header;
// nfiseq is among them, and the item query orders by it first.
const char *const kColunasNFI =
    "nfinfcod nfinfempparcod nfinfparcod nfinfnum nfinfserie nfiprocod nfiuvecod nfipprocod nfipuvessegcod "
    "nfipuveun nfiuveun nfiqtde nfipuvemult nfiuvemult nfivt nfivdesc nfialiqicms nfivbcicms nfivisento "
    "nfivoutros nfivbcicmsret nfivret nfivodesp nfivipi nfigtcfopcod nfigtcst nfippcod nfivdespnrat "
    "nfipercbonpr nfipercbonfi nfivendor nfivdesprat nfivlicms nfiaprovcredicms nficustocompra nficustoreal "
    "nficre nfiseq";

// The first four columns are the header's company, partner, number and series, the same four
// values the instalment query filters on.
const char *const kColunasNFPg =
    "nfpgnfempparcod nfpgnfparcod nfpgnfnum nfpgnfserie nfpgcod nfpgv nfpgdvenc nfpgtccod";

// Registers column nome of q under the label rotulo through kv::CampoCadastro, always with
// ftUnknown and size 0. It returns the field so callers can chain a mask or a format onto it;
// obrigatorio is false unless given.
TField *rotulado(TQuery &q, const char *nome, const char *rotulo, bool obrigatorio = false)
{
    return kv::CampoCadastro(q, QString::fromLatin1(nome), ftUnknown, 0, QString::fromUtf8(rotulo), obrigatorio);
}

// Each value goes to the parameter of the same index, so valores lists them in the order :0, :1, …
// and never holds more entries than q has parameters.
void reabre(TQuery &q, const QVariantList &valores)
{
    // The query is closed first, so the new parameter values are used by the open below and not by
    // a result already fetched.
    q.Close();
    q.SetDatabase(vuzov);
    for (int i = 0; i < valores.size(); ++i)
        q.Params[i].SetValue(valores[i]);
    AbreTabela(&q);
}

} // namespace dmnfprod

TDMNFProd::TDMNFProd(QObject *dono) : QObject(dono)
{
    using namespace dmnfprod;
    setObjectName(QStringLiteral("DMNFProd"));
    // New headers read the clock only through Agora, so assigning another function to it changes
    // every default date that QueryNFNewRecord writes.
    Agora = [] { return DataHoraServidor(); };

    kv::PreparaConsultaCache(QueryNF, "QueryNF", QStringLiteral("select * from nf where nfcod = :0"), UpdNF, "nf", kColunasNF,
            "nfcod");
    // The code parameter stays 0 until Abre sets it.
    QueryNF.Params[0].SetAsInteger(0);
    // In the order the required-field check names them.
    rotulado(QueryNF, "nfempparcod", "Empresa", true);
    rotulado(QueryNF, "nfparcod", "Parceiro", true);
    rotulado(QueryNF, "nfnum", "Número", true);
    rotulado(QueryNF, "nfserie", "Série", true);
    rotulado(QueryNF, "nfdemi", "Emissão", true);
    rotulado(QueryNF, "nfdsai", "Saída", true)->SetEditMask(QStringLiteral("99/99/9999;1;_"));
    rotulado(QueryNF, "nfdlan", "Lançamento", true)->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    rotulado(QueryNF, "nfopnfcod", "Operação da Nota Fiscal", true);
    // The header's money columns take their own column name as label; they are shown with
    // thousands separators and edited without them, both with two decimals.
    for (const char *c : {"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp", "nfvf", "nfvs", "nfvodesp",
                          "nfvipi", "nfvodesc", "nfvisento", "nfvoutros", "nfvc"}) {
        TField *f = rotulado(QueryNF, c, c);
        f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        f->SetEditFormat(QStringLiteral("#0.00"));
    }
    DsNF.SetDataSet(&QueryNF);

    // Items are ordered by nfiseq and then by product, so items with the same sequence still come
    // back in a fixed order.
    kv::PreparaConsultaCache(QueryNFI, "QueryNFI", QStringLiteral("select * from nfi where nfinfcod = :0 order by nfiseq, nfipprocod"),
            UpdNFI, "nfi", kColunasNFI, "nfinfcod nfiprocod nfiuvecod");
    QueryNFI.Params[0].SetAsInteger(0);
    // The calculated Descricao holds 254 characters, the length its lookup select casts to.
    QueryNFI.AddField(QStringLiteral("Descricao"), ftString, fkCalculated, 254);
    DsNFI.SetDataSet(&QueryNFI);

    kv::PreparaConsultaCache(QueryNFPg, "QueryNFPg",
            QStringLiteral("select * from nfpg Where (nfpgnfnum = :0) and (nfpgnfserie = :1) and (nfpgnfparcod = :2) "
                           "and (nfpgnfempparcod = :3) order by nfpgcod"),
            UpdNFPg, "nfpg", kColunasNFPg, "nfpgnfempparcod nfpgnfparcod nfpgnfnum nfpgnfserie nfpgcod");
    // This runs after every open, so each fresh result shows nfpgcod with two digits; for example,
    // instalment 3 appears as "03".
    QueryNFPg.AfterOpen = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("nfpgcod"))->SetDisplayFormat(QStringLiteral("00"));
    };
    // Filled by QueryNFPgCalcFields from the charge type nfpgtccod.
    QueryNFPg.AddField(QStringLiteral("Descricao"), ftString, fkCalculated, 254);
    DsNFPg.SetDataSet(&QueryNFPg);

    QueryNF.OnNewRecord = [this](TDataSet *d) { QueryNFNewRecord(d); };
    QueryNFI.OnNewRecord = [this](TDataSet *d) { QueryNFINewRecord(d); };
    QueryNFI.OnCalcFields = [this](TDataSet *d) { QueryNFINCalcFields(d); };
    QueryNFPg.OnNewRecord = [this](TDataSet *d) { QueryNFPgNewRecord(d); };
    QueryNFPg.OnCalcFields = [this](TDataSet *d) { QueryNFPgCalcFields(d); };
}

TDMNFProd::~TDMNFProd() = default;

// The operation is loaded only for a code above 0. Otherwise Operacao is cleared, so a previously
// opened invoice's operation never carries over to this one.
void TDMNFProd::Abre(int nfcod)
{
    dmnfprod::reabre(QueryNF, {nfcod});
    ReabreDependentes();
    const int operacao = kv::InteiroCampo(QueryNF, "nfopnfcod");
    if (operacao > 0)
        CarregaOperacaoNota(operacao);
    else
        Operacao = {};
}

void TDMNFProd::ReabreDependentes()
{
    using namespace dmnfprod;
    // An empty header counts as none only when it is not being inserted. While a header is being
    // inserted its typed values are used; for example, number 15 looks up the instalments of
    // number 15.
    const bool vazio = QueryNF.IsEmpty() && QueryNF.State() != dsInsert;
    // With no header, the items are opened for code 0 and the instalments for zeros and an empty
    // series.
    reabre(QueryNFI, {vazio ? 0 : kv::InteiroCampo(QueryNF, "nfcod")});
    reabre(QueryNFPg, {vazio ? 0 : kv::InteiroCampo(QueryNF, "nfnum"), vazio ? QString() : kv::TextoCampo(QueryNF, "nfserie"),
                       vazio ? 0 : kv::InteiroCampo(QueryNF, "nfparcod"),
                       vazio ? 0 : kv::InteiroCampo(QueryNF, "nfempparcod")});
}

void TDMNFProd::CarregaOperacaoNota(int codigo)
{
    CarregaOperacao(codigo, Operacao);
    // Status is trimmed first, so "C " also turns cped off.
    if (Operacao.status.trimmed() == QLatin1String("C"))
        Operacao.cped = false;
}

bool TDMNFProd::PossuiItens() const
{
    // False both when the item query is closed and when it has no rows.
    return QueryNFI.Active() && !QueryNFI.IsEmpty();
}

void TDMNFProd::QueryNFNewRecord(TDataSet *DataSet)
{
    // The clock is read once, so the launch stamp, its hour, the emission date and the exit date
    // all agree.
    const QDateTime agora = Agora();
    const std::pair<const char *, QVariant> valores[] = {{"nfsta", QStringLiteral("NA")},
                                                         {"nfcod", 0},
                                                         {"nfempparcod", CodigoEmpresa},
                                                         {"nffunparcod", CodigoUsuario},
                                                         {"nfdlan", agora},
                                                         {"nfhlan", agora.time()},
                                                         {"nfdemi", agora.date()},
                                                         {"nfdsai", agora.date()},
                                                         {"nftf", QStringLiteral("C")}};
    for (const auto &[campo, valor] : valores)
        DataSet->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    // A new header starts with no operation, so the previous invoice's operation is dropped.
    Operacao = {};
}

void TDMNFProd::QueryNFINewRecord(TDataSet *DataSet)
{
    // Company and partner are taken from the header's current record at the moment of the append.
    DataSet->FieldByName(QStringLiteral("nfinfempparcod"))->SetValue(QueryNF.FieldByName(QStringLiteral("nfempparcod"))->Value());
    DataSet->FieldByName(QStringLiteral("nfinfparcod"))->SetValue(QueryNF.FieldByName(QStringLiteral("nfparcod"))->Value());
    // nfivdesprat starts as a default-constructed Decimal rather than null.
    DataSet->FieldByName(QStringLiteral("nfivdesprat"))->SetAsDecimal(kv::Decimal());
}

void TDMNFProd::QueryNFINCalcFields(TDataSet *DataSet)
{
    // The text is the segment, brand and subsegment descriptions joined with spaces, for the
    // product in nfipprocod, then trimmed.
    DataSet->FieldByName(QStringLiteral("Descricao"))
        ->SetAsString(RetornaValor(QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
                                                  "from seg join pro on procod = :0 and segcod=prosegcod join marcas "
                                                  "on marcascod=promarcascod join sseg on ssegcod=prossegcod"),
                                   kv::InteiroCampo(*DataSet, "nfipprocod"))
                          .toString()
                          .trimmed());
}

void TDMNFProd::QueryNFPgNewRecord(TDataSet *DataSet)
{
    // Only the company and number 0 are set here; partner, invoice number and series are not set
    // by this event.
    DataSet->FieldByName(QStringLiteral("nfpgnfempparcod"))->SetValue(QueryNF.FieldByName(QStringLiteral("nfempparcod"))->Value());
    DataSet->FieldByName(QStringLiteral("nfpgcod"))->SetAsInteger(0);
}

void TDMNFProd::QueryNFPgCalcFields(TDataSet *DataSet)
{
    // The charge type's description tcdes, trimmed.
    DataSet->FieldByName(QStringLiteral("Descricao"))
        ->SetAsString(RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"),
                                   kv::InteiroCampo(*DataSet, "nfpgtccod"))
                          .toString()
                          .trimmed());
}
