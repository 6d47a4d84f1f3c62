/*
 * Prepares the utility bill's header query, which is restricted to the session company, excludes
 * status 'EX' and adds kv::CondicaoContaConsumo. It also prepares the item query, joined to
 * proserv for each service's description. It keeps servvltotal in step with item writes: GravaItem
 * and ExcluiItem change the total and the item in a fixed order, switching a browsing header into
 * edit. Abre reopens the header and then AbreItens. QServBeforePost refuses a header with no
 * items, so the items are written into QServI before the header is posted.
 */
#include "purchasing/producer/TDMServ.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/producer/ContaConsumo.h"
#include "purchasing/producer/ControlesProdutor.h"
#include "registers/RotinasCadastros.h"

namespace dmserv {

using kv::Decimal;

// The header columns handed to PreparaConsultaCache for QServ.
const char *const kColunasServ =
    "servcod servcadusuparcod servcadhorario servaltusuparcod servalthorario servnumped servempparcod servsta "
    "servcliparcod servopnfcod servtccod servvltotal servnfnum servnfserie servnfsubserie servdtemi servdtentsai "
    "servmodelo servcodconsumo servcodtipoligacao servcodgrupotensao servbcicms servvlicms servbcicmsst "
    "servvlicmsst servplpgcod servcol servvldesc servefetusuparcod servefetdt";

// The item columns for QServI; proservdes, which comes from the join, is not among them.
const char *const kColunasServI =
    "serviservempparcod serviservcod serviproservcod serviqtde servivltotal serviobs servicfopcod servicstcod "
    "servialiqicms servibcicms servivlicms servialiqicmsst servibcicmsst servivlicmsst servicstpiscofinscod "
    "servialiqpis servibcpis servivlpis servialiqcofins servibccofins servivlcofins";

// Sets a column of ds, looked up by its Latin-1 name, to valor; the column must exist in ds.
void define(TDataSet &ds, const char *campo, const QVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

// The amounts of the item's panel and their columns.
const std::pair<const char *, QString kv::PainelItemServ::*> kValoresItem[] = {
    {"servivltotal", &kv::PainelItemServ::Total},          {"servialiqicms", &kv::PainelItemServ::AliqICMS},
    {"servibcicms", &kv::PainelItemServ::BaseICMS},        {"servivlicms", &kv::PainelItemServ::ValorICMS},
    {"servialiqicmsst", &kv::PainelItemServ::AliqST},      {"servibcicmsst", &kv::PainelItemServ::BaseST},
    {"servivlicmsst", &kv::PainelItemServ::ValorST},       {"servialiqpis", &kv::PainelItemServ::AliqPIS},
    {"servibcpis", &kv::PainelItemServ::BasePIS},          {"servivlpis", &kv::PainelItemServ::ValorPIS},
    {"servialiqcofins", &kv::PainelItemServ::AliqCOFINS},  {"servibccofins", &kv::PainelItemServ::BaseCOFINS},
    {"servivlcofins", &kv::PainelItemServ::ValorCOFINS}};

// Adds valor to the header's total; a negative value subtracts. The header enters edit only from
// browse, so a header being inserted or edited keeps its state. For example, with a total of
// 150.00, replacing an item of 40.00 by one of 55.00 gives 110.00 after -40 and 165.00 after +55.
void somaTotal(TQuery &serv, const Decimal &valor)
{
    if (serv.State() == dsBrowse)
        serv.Edit();
    serv.FieldByName(QStringLiteral("servvltotal"))->SetAsDecimal(kv::DecimalCampo(serv, "servvltotal") + valor);
}

} // namespace dmserv

TDMServ::TDMServ(QObject *dono) : QObject(dono)
{
    using namespace dmserv;
    setObjectName(QStringLiteral("DMServ"));
    // Bills with status 'EX' never appear; :1 is bound to the session company below.
    kv::PreparaConsultaCache(QServ, "QServ",
                             QStringLiteral("select * from serv where servcod = :0 and servsta <> 'EX' and ") +
                                 kv::CondicaoContaConsumo(QStringLiteral(":1")),
                             UpdServ, "serv", kColunasServ, "servcod");
    // Until Abre runs, the query asks for code 0.
    QServ.Params[0].SetAsInteger(0);
    QServ.Params[1].SetAsInteger(CodigoEmpresa);
    // Each header field gets its label and its required flag through kv::CampoCadastro.
    const struct {
        const char *campo, *rotulo;
        bool obrigatorio;
    } campos[] = {{"servcod", "Código", false},         {"servcliparcod", "Parceiro", false},
                  {"servopnfcod", "Operação", true},    {"servtccod", "Cobrança", true},
                  {"servnfnum", "Numero", true},        {"servnfserie", "Serie", true},
                  {"servmodelo", "Modelo", true},       {"servnfsubserie", "Sub- Série", false},
                  {"servdtemi", "Emissão", false},      {"servdtentsai", "Entrada", false}};
    for (const auto &c : campos)
        kv::CampoCadastro(QServ, QString::fromLatin1(c.campo), ftUnknown, 0, QString::fromUtf8(c.rotulo), c.obrigatorio);
    for (const char *data : {"servdtemi", "servdtentsai"})
        QServ.FieldByName(QString::fromLatin1(data))->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    kv::CampoCadastro(QServ, QStringLiteral("servvltotal"), ftUnknown, 0, QStringLiteral("Valor Total"), false)
        ->SetDisplayFormat(QStringLiteral("#,##0.00"));
    DsServ.SetDataSet(&QServ);

    // Because the join is an inner join, an item whose service is missing from proserv is not
    // listed.
    kv::PreparaConsultaCache(QServI, "QServI",
                             QStringLiteral("select servi.*,proservdes from servi join proserv on serviproservcod = "
                                            "proservcod where serviservcod = :0 order by serviproservcod"),
                             UpdServI, "servi", kColunasServI, "serviservcod serviproservcod");
    QServI.Params[0].SetAsInteger(0);
    DsServI.SetDataSet(&QServI);

    QServ.OnNewRecord = [this](TDataSet *d) { QServNewRecord(d); };
    QServ.BeforePost = [this](TDataSet *d) { QServBeforePost(d); };
    QServI.OnNewRecord = [this](TDataSet *d) { QServINewRecord(d); };
}

TDMServ::~TDMServ() = default;

void TDMServ::Abre(int servcod)
{
    QServ.Close();
    QServ.SetDatabase(vuzov);
    // Both parameters are set again on every open, so CodigoEmpresa is read at the time of the
    // call.
    QServ.Params[0].SetAsInteger(servcod);
    QServ.Params[1].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QServ);
    AbreItens();
}

void TDMServ::AbreItens()
{
    QServI.Close();
    QServI.SetDatabase(vuzov);
    // Only a stored header, not one being inserted, gives its code; otherwise the items are opened
    // for code 0.
    const bool registro = QServ.Active() && !QServ.IsEmpty() && QServ.State() != dsInsert;
    QServI.Params[0].SetAsInteger(registro ? kv::InteiroCampo(QServ, "servcod") : 0);
    AbreTabela(&QServI);
}

void TDMServ::QServNewRecord(TDataSet *DataSet)
{
    using dmserv::define;
    define(*DataSet, "servsta", QStringLiteral("AA"));
    // The real code is assigned in QServBeforePost; 0 marks that none has been given yet.
    define(*DataSet, "servcod", 0);
    define(*DataSet, "servnumped", 0);
    define(*DataSet, "servempparcod", CodigoEmpresa);
    // The total starts at 0 and then moves only through somaTotal.
    define(*DataSet, "servvltotal", 0);
}

void TDMServ::QServBeforePost(TDataSet *DataSet)
{
    using dmserv::define;
    // The checks run in order: required fields, items present, then the fields that depend on the
    // model. The first failure throws, so the key and the stamps below are never written for a
    // refused header.
    VerificarCamposObrigatorios(&DsServ);
    if (!QServI.Active() || QServI.IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    if (kv::ModeloPedeLigacao(kv::TextoCampo(*DataSet, "servmodelo"))) {
        // Connection type must not be null and voltage group must not be empty text, only for a
        // model that kv::ModeloPedeLigacao accepts.
        if (DataSet->FieldByName(QStringLiteral("servcodtipoligacao"))->IsNull())
            throw Exception(QStringLiteral("Informe o Tipo de Ligação"));
        if (kv::TextoCampo(*DataSet, "servcodgrupotensao").isEmpty())
            throw Exception(QStringLiteral("Informe o Grupo de Tensão"));
    }
    // One server time serves whichever stamp is written.
    const QDateTime agora = DataHoraServidor();
    if (DataSet->State() == dsInsert) {
        // A code already above 0 is kept; otherwise the next value of serv_servcod_seq is taken.
        if (kv::InteiroCampo(*DataSet, "servcod") <= 0)
            define(*DataSet, "servcod", RetornaValor(QStringLiteral("Select nextval('serv_servcod_seq')")));
        define(*DataSet, "servcadusuparcod", CodigoUsuario);
        define(*DataSet, "servcadhorario", agora);
    } else {
        define(*DataSet, "servaltusuparcod", CodigoUsuario);
        define(*DataSet, "servalthorario", agora);
    }
}

void TDMServ::QServINewRecord(TDataSet *DataSet)
{
    // The item copies the header's company and code as they stand at the time of the append.
    dmserv::define(*DataSet, "serviservempparcod", QServ.FieldByName(QStringLiteral("servempparcod"))->Value());
    dmserv::define(*DataSet, "serviservcod", QServ.FieldByName(QStringLiteral("servcod"))->Value());
}

void TDMServ::GravaItem(const kv::PainelItemServ &p)
{
    using namespace dmserv;
    // The panel's service code, trimmed, becomes the lookup key for the item.
    const int servico = StrToInt(p.Servico.trimmed());
    // If found, the item's old total comes off the header before the edit. Locate also makes it
    // the current item, so the writes below replace it.
    if (!QServI.IsEmpty() && QServI.Locate(QStringLiteral("serviproservcod"), servico)) {
        somaTotal(QServ, -kv::DecimalCampo(QServI, "servivltotal"));
        QServI.Edit();
    } else {
        QServI.Append();
    }
    try {
        define(QServI, "serviproservcod", servico);
        define(QServI, "proservdes", p.Descricao);
        // Quantity is always 1, whatever the panel holds.
        define(QServI, "serviqtde", 1);
        // Every amount in kValoresItem is converted from the panel's text by TextoParaValor.
        for (const auto &[coluna, campo] : kValoresItem)
            define(QServI, coluna, TextoParaValor(p.*campo).toVariant());
        // An empty CFOP is written as 0.
        define(QServI, "servicfopcod", p.CFOP.trimmed().isEmpty() ? 0 : StrToInt(p.CFOP.trimmed()));
        define(QServI, "servicstcod", p.CST.trimmed());
        define(QServI, "servicstpiscofinscod", p.CSTPisCofins.trimmed());
        define(QServI, "serviobs", p.Observacao);
        QServI.Post();
    } catch (...) {
        QServI.Cancel();
        throw;
    }
    // The new amount is added only after the item posted.
    somaTotal(QServ, TextoParaValor(p.Total));
}

void TDMServ::ExcluiItem()
{
    // The value is taken from the current item before Delete, while that row is still current.
    dmserv::somaTotal(QServ, -kv::DecimalCampo(QServI, "servivltotal"));
    QServI.Delete();
}

kv::PainelItemServ TDMServ::CarregaItem() const
{
    using namespace dmserv;
    kv::PainelItemServ p;
    p.Servico = kv::TextoCampo(QServI, "serviproservcod");
    p.Descricao = kv::TextoCampo(QServI, "proservdes");
    for (const auto &[coluna, campo] : kValoresItem)
        p.*campo = kv::DecimalCampo(QServI, coluna).format(u"#,##0.00");
    p.CFOP = kv::TextoCampo(QServI, "servicfopcod");
    p.CST = kv::TextoCampo(QServI, "servicstcod");
    p.CSTPisCofins = kv::TextoCampo(QServI, "servicstpiscofinscod");
    p.Observacao = kv::TextoCampo(QServI, "serviobs");
    return p;
}
