/*
 * Edits one promotion and its items, both held as cached updates over single-promotion queries.
 * Scrolling the promotion query reopens its items, and each item row looks up its product and
 * packaging descriptions. BeforePost checks the dates and the type's rule before a new promotion
 * draws its code. A delete is refused while an order outside status 'EX' uses the promotion;
 * otherwise it is written at once.
 */
#include "sales/pricing/TDMPromocao.h"

#include "core/CamposCodigo.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace {

TField *campoProm(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

const char *const colunasPromocao =
    "promcod,promdes,promsta,promusuparcod,promhorario,promdtini,promdtfim,promtipo,promtipovalor,promvalor,"
    "promlivrocod,promplpgcod,promplpgcondicao,promempparcod,promloccod,promsupparcod,promrcaparcod,promracod,"
    "promcliparcod,promtccod,promdeppcod,promsecpcod,promcatcod,promscatcod,promgrupoclicod,promprocod,"
    "promautorizdescespusuparcod,promautorizdescesphorario,prompvcod";

} // namespace

TDMPromocao::TDMPromocao(QObject *dono) : QObject(dono)
{
    setObjectName(QString());

    // Only the fields that screens label or check are declared here; the update object writes the
    // full column list below, keyed by `promcod`.
    kv::PreparaConsultaCache(QPro, UsPro, DsPro, "QPro", QStringLiteral("select * from promocao where promcod=:0 "));
    kv::CampoCadastro(QPro, QStringLiteral("promcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QPro, QStringLiteral("promdes"), ftString, 100, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QPro, QStringLiteral("promsta"), ftString, 10, QStringLiteral("Status"), true);
    kv::CampoCadastro(QPro, QStringLiteral("promdtini"), ftDate, 0, QStringLiteral("Dt. Ini."), true);
    kv::CampoCadastro(QPro, QStringLiteral("promdtfim"), ftDate, 0, QStringLiteral("Dt. Fim"), true);
    kv::CampoCadastro(QPro, QStringLiteral("promtipo"), ftFixedChar, 1, QStringLiteral("Tipo"), true);
    kv::CampoCadastro(QPro, QStringLiteral("promtipovalor"), ftFixedChar, 1, QStringLiteral("Tipo Valor"), true);
    kv::CampoCadastro(QPro, QStringLiteral("promvalor"), ftFloat, 0, QStringLiteral("Valor"), false);
    kv::DefineAtualizacao(UsPro, QStringLiteral("promocao"),
                          QString::fromLatin1(colunasPromocao).split(QLatin1Char(',')), {QStringLiteral("promcod")});

    kv::PreparaConsultaCache(QIPromocao, UsIPromocao, DsIPromocao, "QIPromocao",
                             QStringLiteral("select * from promocaoi where promipromcod = :0 "));
    kv::CampoCadastro(QIPromocao, QStringLiteral("promipromcod"), ftInteger, 0, QStringLiteral("Promoção"), false);
    kv::CampoCadastro(QIPromocao, QStringLiteral("promiprocod"), ftInteger, 0, QStringLiteral("Produto"), false);
    kv::CampoCadastro(QIPromocao, QStringLiteral("promiuvecod"), ftInteger, 0, QStringLiteral("Embalagem"), false);
    kv::CampoCadastro(QIPromocao, QStringLiteral("promivalor"), ftFloat, 0, QStringLiteral("Valor"), false);
    // Calculated fields are not stored; QIPromocaoCalcFields fills them from the product and
    // packaging tables.
    for (const char *nome : {"prodes", "uvedes"})
        QIPromocao.AddField(QString::fromLatin1(nome), ftString, fkCalculated, 254)
            ->SetDisplayLabel(QStringLiteral("."));
    // An item is its promotion with its product.
    kv::DefineAtualizacao(UsIPromocao, QStringLiteral("promocaoi"),
                          {QStringLiteral("promipromcod"), QStringLiteral("promiprocod"), QStringLiteral("promiuvecod"),
                           QStringLiteral("promivalor"), QStringLiteral("promivalortab"),
                           QStringLiteral("promivalorfinal")},
                          {QStringLiteral("promipromcod"), QStringLiteral("promiprocod")});

    // The item query has only a calculation handler; its rows get no defaults or checks here.
    QPro.OnNewRecord = [this](TDataSet *d) { QProNewRecord(d); };
    QPro.BeforePost = [this](TDataSet *d) { QProBeforePost(d); };
    QPro.BeforeDelete = [this](TDataSet *d) { QProBeforeDelete(d); };
    QPro.AfterDelete = [this](TDataSet *d) { QProAfterDelete(d); };
    QPro.AfterScroll = [this](TDataSet *d) { QProAfterScroll(d); };
    QIPromocao.OnCalcFields = [this](TDataSet *d) { QIPromocaoCalcFields(d); };
}

TDMPromocao::~TDMPromocao() = default;

void TDMPromocao::QProNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(campoProm(DataSet, "promdes"));
    // Server time, not the workstation's, so both dates start on the database's today.
    const QDate hoje = DataHoraServidor().date();
    campoProm(DataSet, "promcod")->SetAsInteger(0);
    // A new promotion starts as type "P", status "A", value type "P", running for a single day.
    campoProm(DataSet, "promtipo")->SetAsString(QStringLiteral("P"));
    campoProm(DataSet, "promsta")->SetAsString(QStringLiteral("A"));
    campoProm(DataSet, "promtipovalor")->SetAsString(QStringLiteral("P"));
    campoProm(DataSet, "promdtini")->SetValue(hoje);
    campoProm(DataSet, "promdtfim")->SetValue(hoje);
}

void TDMPromocao::QProBeforePost(TDataSet *DataSet)
{
    VerificarCamposObrigatorios(&DsPro);
    // Equal dates pass; only an end before the start is refused, with focus on the start date.
    if (campoProm(DataSet, "promdtfim")->AsDate() < campoProm(DataSet, "promdtini")->AsDate())
        throw TExcecaoDataSet(QStringLiteral("A data de Início deve ser anterior à data de Fim da promoção."),
                              campoProm(DataSet, "promdtini"), true);
    const bool geral = campoProm(DataSet, "promtipo")->AsString() == QLatin1String("G");
    // Example: type "P" with no visible item is refused; type "G" with a value of 0 or less is
    // refused on the value field; type "G" with value 5 passes.
    if (!geral && kv::LinhasVisiveis(&QIPromocao) == 0)
        throw Exception(QStringLiteral("No tipo 'Por Produto' deve-se lançar pelo menos um item."));
    if (geral && campoProm(DataSet, "promvalor")->AsDecimal() <= kv::Decimal())
        throw TExcecaoDataSet(QStringLiteral("No tipo 'Geral' campo 'Valor' deve ser maior do que zero."),
                              campoProm(DataSet, "promvalor"), true);
    // For type "P" the header value is reset to 0, so only the items carry values.
    if (campoProm(DataSet, "promtipo")->AsString() == QLatin1String("P"))
        campoProm(DataSet, "promvalor")->SetAsInteger(0);
    // Only inserts draw a code and stamp creator and time; an edit leaves all three untouched.
    if (DataSet->State() == dsInsert) {
        campoProm(DataSet, "promcod")->SetValue(RetornaValor(QStringLiteral("select nextval ('promocao_promcod_seq')")));
        campoProm(DataSet, "promusuparcod")->SetValue(FuncionarioUsuario());
        campoProm(DataSet, "promhorario")->SetValue(DataHoraServidor());
    }
}

bool TDMPromocao::PromocaoUtilizada() const
{
    auto *ds = const_cast<TQuery *>(&QPro);
    // Status "P" returns false without a query.
    if (campoProm(ds, "promsta")->AsString() == QLatin1String("P"))
        return false;
    return kv::PromocaoEmPedido(campoProm(ds, "promcod")->AsInteger());
}

bool kv::PromocaoEmPedido(int promocao)
{
    // True as soon as one item of an order outside status 'EX' points at the promotion.
    return ExisteRegistro(QStringLiteral("select pvipvcod from pv join pvi on pvipvempparcod = pvempparcod and "
                                         "pvipvcod = pvcod and pvsta <> 'EX' where pvipromcod = :0 limit 1"),
                          promocao);
}

void TDMPromocao::QProBeforeDelete(TDataSet *)
{
    // Raising here stops the delete before the row leaves the dataset.
    if (PromocaoUtilizada())
        throw Exception(QStringLiteral("Exclusão Rejeitada. Promoção já foi utilizada em pedido de venda!"));
}

void TDMPromocao::QProAfterDelete(TDataSet *)
{
    // Applied at once, inside whatever transaction the caller holds.
    QPro.ApplyUpdates();
    // Reached only if ApplyUpdates returns without raising, so a failed delete stays pending in
    // the cache.
    QPro.CommitUpdates();
}

void TDMPromocao::QProAfterScroll(TDataSet *DataSet)
{
    QIPromocao.Close();
    // Loads the items of the promotion now under the cursor; a promotion not yet posted has code
    // 0.
    QIPromocao.Params[0].SetValue(campoProm(DataSet, "promcod")->AsInteger());
    QIPromocao.Open();
}

void TDMPromocao::QIPromocaoCalcFields(TDataSet *DataSet)
{
    // Two lookups run for every item row the dataset calculates, each reading one value by the
    // item's stored code.
    campoProm(DataSet, "prodes")->SetValue(
        RetornaValor(QStringLiteral(" select prodes from pro where procod =:0"), campoProm(DataSet, "promiprocod")->Value()));
    campoProm(DataSet, "uvedes")->SetValue(
        RetornaValor(QStringLiteral(" select uvedes from uve where uvecod =:0"), campoProm(DataSet, "promiuvecod")->Value()));
}
