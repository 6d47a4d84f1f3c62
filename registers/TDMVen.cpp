/*
 * Builds the sales data module. It holds flat registers (regions, routes, banks, campaigns,
 * channels, areas and others), the customer subtables, the role tables of drivers, promoters and
 * supervisors, some lookup queries and a loading viewer. The constructor declares all of these,
 * then publishes itself in DMVen as its last step; the destructor clears that pointer. Screens
 * plug in through optional callbacks (MostraReferenciaCliente, RegraEstadoCarregamento,
 * RegraRolagemCarregamento, FormCarNfAberto, AbreNotas, QueryNF), and each is tested before it is
 * called. The kv part at the end gives each row of the loading viewer its date and invoice totals
 * with one query per row.
 */
#include "registers/TDMVen.h"

#include "core/ExclusaoReferida.h"
#include "core/Mensagem.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/GanchosImpressao.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMLocalidade.h"
#include "registers/TFormLoc.h"

#include <QWidget>

// Points at the live module between the end of its constructor and its destructor; it is null
// otherwise.
TDMVen *DMVen = nullptr;

TDMVen &ModuloVendas()
{
    // Callers get an exception naming TDMVen instead of a null dereference when the module is not
    // yet built or is already gone.
    if (!DMVen)
        throw Exception(kv::RotinaIndisponivel(QStringLiteral("TDMVen")));
    return *DMVen;
}

namespace tdmven {

using kv::ColunaCadastro;

// The form's control of that name, when the form is open and has it.
QWidget *controle(TForm *form, const char *nome)
{
    // qobject_cast gives null both when the component is missing and when it is not a widget, so
    // callers treat the two cases alike.
    return form ? qobject_cast<QWidget *>(form->FindComponent(QString::fromLatin1(nome))) : nullptr;
}

QList<QWidget *> controles(TForm *form, std::initializer_list<const char *> nomes)
{
    // Missing controls are skipped, so the list can be shorter than the names; callers compare its
    // size to tell whether every control exists.
    QList<QWidget *> lista;
    for (const char *nome : nomes)
        if (QWidget *w = controle(form, nome))
            lista << w;
    return lista;
}

bool editando(const TDataSet *ds)
{
    // Only edit and insert count; browse and every other state disable the buttons that depend on
    // this.
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

// A cached query on the statement with the columns as fields and an update
// object over them, found by the old key values; no handlers.
void prepara(TQuery &q, TUpdateSQL &us, TDataSource &ds, const char *nome, const QString &sql, const char *tabela,
             const std::vector<ColunaCadastro> &colunas, const QStringList &chaves)
{
    kv::PreparaConsultaCache(q, us, ds, nome, sql);
    // Starting at 1 leaves the first parameter untouched; every later one, such as the company :1
    // of QueryCRTC and QueryCRCE, is given 0 so the statement can open before a caller binds it.
    for (int i = 1; i < q.ParamCount(); ++i)
        q.Params[i].SetAsInteger(0);
    QStringList nomes;
    for (const ColunaCadastro &c : colunas) {
        kv::CampoCadastro(q, QString::fromLatin1(c.nome), c.tipo, c.tamanho, QString::fromUtf8(c.rotulo),
                          c.obrigatorio);
        // Only these listed columns reach the update object; calculated fields added later by
        // calculado stay out, so they are never written back.
        nomes << QString::fromLatin1(c.nome);
    }
    kv::DefineAtualizacao(us, QString::fromLatin1(tabela), nomes, chaves);
}

void calculado(TQuery &q, const char *nome, int tamanho, const char *rotulo = "")
{
    // The value comes from the query's OnCalcFields, which each caller sets separately; the label
    // is empty unless one is given.
    TField *f = q.AddField(QString::fromLatin1(nome), ftString, fkCalculated, tamanho);
    f->SetDisplayLabel(QString::fromUtf8(rotulo));
}

// The customer the customer register is showing; invalid when it is closed.
QVariant clienteAberto()
{
    kv::CadastroAberto *cli = kv::CadastroParceiroAberto(kv::CadastroParceiro::Cliente);
    // Any missing link (no open customer register, no role, no dataset) gives an invalid value,
    // and callers then leave the customer column as it is.
    if (!cli || !cli->papel || !cli->papel->DataSet())
        return {};
    return cli->papel->DataSet()->FieldByName(QStringLiteral("cliparcod"))->Value();
}

} // namespace tdmven

using namespace tdmven;

TDMVen::TDMVen(QObject *parent) : kv::ModuloCadastrosPlanos(parent)
{
    setObjectName(QStringLiteral("DMVen"));
    // Region register: seq_reg supplies the key and the supervisor is required; scrolling fills
    // the region and supervisor names through QueryRegAfterScroll.
    DefineCadastro({&QueryReg, &UsReg, &DsReg, "QueryReg", "reg", "regcod", "0000", "seq_reg", "regfunparcod",
                    {{"regcod", ftInteger, 0, "Código", false}, {"regfunparcod", ftInteger, 0, "Supervisor", true}},
                    false, false, nullptr, nullptr, nullptr,
                    // The supervisor lookup only while the row may change.
                    [this](TDataSource *s) {
                        // Servido(s).form is null when no form serves this source; controle then
                        // returns null and nothing is enabled.
                        if (QWidget *bbSup = controle(Servido(s).form, "bbSup"))
                            bbSup->setEnabled(editando(s->DataSet()));
                    },
                    [this](TDataSet *ds) { QueryRegAfterScroll(ds); }});
    DefineCadastro({&QueryRota, &UsRota, &DsRota, "QueryRota", "rota", "rotacod", "000000", "seq_rota", "rotades",
                    {{"rotacod", ftInteger, 0, "Código", false}, {"rotades", ftString, 40, "Descrição", true}},
                    true, true});
    DefineCadastro({&QueryPrac, &UsPrac, &dsPrac, "QueryPrac", "prac", "praccod", "000000", "seq_prac", "pracdes",
                    {{"praccod", ftInteger, 0, "Código", false}, {"pracdes", ftString, 40, "Descrição", true}}});
    // No sequence: the key is typed, and checked against the other banks.
    DefineCadastro({&QueryBan, &UsBan, &DsBan, "QueryBan", "ban", "bancod", "000", nullptr, "bancod",
                    {{"bancod", ftInteger, 0, "Código", true}, {"bandes", ftString, 40, "Descrição", true}},
                    true, false, nullptr, nullptr, [this](TDataSet *ds) { QueryBanBeforePost(ds); }});
    // Records the code as it was when editing began, so QueryBanBeforePost can let a bank keep its
    // own code without flagging it as a duplicate.
    QueryBan.AfterEdit = [this](TDataSet *ds) {
        CodigoAntesDeEditar = ds->FieldByName(QStringLiteral("bancod"))->AsInteger();
    };
    DefineCadastro({&QueryPCred, &UsPCred, &DsPCred, "QueryPCred", "pcred", "pcredcod", nullptr, "seq_pcred",
                    "pcreddes",
                    {{"pcredcod", ftInteger, 0, "Código", false},
                     {"pcreddes", ftString, 40, "Descrição", true},
                     {"pcredorg", ftFixedChar, 2, "Órgão", false}}});
    DefineCadastro({&QueryRA, &UsRA, &DsRA, "QueryRA", "ra", "racod", "00000", "seq_ra", "racod",
                    {{"racod", ftInteger, 0, "Código", false}, {"rades", ftString, 54, "Descrição", true}}});
    DefineCadastro({&QueryCamp, &USCamp, &DsCamp, "QueryCamp", "camp", "campcod", "0000", "seq_camp", "campdes",
                    {{"campcod", ftInteger, 0, "Código", false},
                     {"campdes", ftString, 40, "Descrição", true},
                     {"campsigla", ftString, 1, "Sigla", true},
                     {"campdlanc", ftDateTime, 0, "DLanc", false},
                     {"campfunparcod", ftInteger, 0, "Funcionário", false},
                     {"campdini", ftDate, 0, "Data Início", false},
                     {"campdfim", ftDate, 0, "Data Fim", false}},
                    false, false, nullptr, [this](TDataSet *ds) { carimbaCampanha(ds); }});
    // The handler in this slot sets ca_ativo on each new channel, as the comment above says.
    DefineCadastro({&QCanal_Atendimento, &USCanal_Atendimento, &DSCanal_Atendimento, "QCanal_Atendimento",
                    "canal_atendimento", "ca_cod", nullptr, "seq_canal_atendimento", "ca_des",
                    {{"ca_cod", ftInteger, 0, "Código", false},
                     {"ca_des", ftString, 40, "Descrição", true},
                     {"ca_dt_vinc_inicio", ftDate, 0, "Data inicial do vínculo", true},
                     {"ca_dt_vinc_final", ftDate, 0, "Data final do vínculo", false},
                     {"ca_ativo", ftString, 1, "Situação", false}},
                    false, false,
                    // A new channel is active until someone says otherwise.
                    [](TDataSet *ds) { ds->FieldByName(QStringLiteral("ca_ativo"))->SetAsString(QStringLiteral("S")); }});
    DefineCadastro({&QueryArea_Venda, &UsArea_Venda, &DsArea_Venda, "QueryArea_Venda", "area_venda", "av_codigo",
                    "0000", "seq_area_venda", "av_descricao",
                    {{"av_codigo", ftInteger, 0, "Código", false}, {"av_descricao", ftString, 80, "Descrição", false}}});
    DefineCadastro({&QueryCR, &UsCR, &DsCR, "QueryCR", "cr", "crcod", "0000", "seq_cr", "crdes",
                    {{"crcod", ftInteger, 0, "Código", false},
                     {"crdes", ftString, 40, "Descrição", true},
                     {"crdesc", ftFloat, 0, "Desconto", false},
                     {"crsigla", ftString, 2, "Sigla", false}}});
    DefineCadastro({&QueryCE, &UsCE, &DsCE, "QueryCE", "ce", "cecod", "0000", "seq_ce", "cedes",
                    {{"cecod", ftInteger, 0, "Código", false},
                     {"cedes", ftString, 40, "Descrição", true},
                     {"cesigla", ftString, 1, "Sigla", true}}});
    // Both link dates of a channel show and take input as day/month/year.
    for (const char *data : {"ca_dt_vinc_inicio", "ca_dt_vinc_final"}) {
        TField *f = QCanal_Atendimento.FieldByName(QString::fromLatin1(data));
        f->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        f->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    }
    // Only the mask is set for the campaign dates; their display format stays the field's default.
    for (const char *data : {"campdini", "campdfim"})
        QueryCamp.FieldByName(QString::fromLatin1(data))->SetEditMask(QStringLiteral("!99/99/0000;1;_"));

    // Every subtable, role and lookup is built before DMVen is set, so ModuloVendas never hands
    // out a module whose queries are still unprepared.
    defineSubtabelas();
    definePapeis();
    defineConsultas();
    DMVen = this;
}

TDMVen::~TDMVen()
{
    // The pointer is cleared only while it still points here, so destroying an older instance
    // leaves a newer one reachable.
    if (DMVen == this)
        DMVen = nullptr;
}

void TDMVen::defineSubtabelas()
{
    // clipp rows of one customer, updated by the pair of customer code and clippppcod.
    prepara(QueryCliPP, UsCliPP, DsCliPP, "QueryCliPP", QStringLiteral("select * from clipp where clippcliparcod = :0"),
            "clipp",
            {{"clippcliparcod", ftInteger, 0, "", false}, {"clippppcod", ftInteger, 0, "", false},
             {"clippclpcod", ftInteger, 0, "", false}, {"clipppercfin", ftFloat, 0, "", false},
             {"clippdesc", ftFloat, 0, "", false}, {"clippprorrog", ftInteger, 0, "", false},
             {"clipptipo", ftInteger, 0, "", false}, {"clippparc", ftString, 40, "", false},
             {"clipp_pp_pz_medio", ftInteger, 0, "", false}},
            {QStringLiteral("clippcliparcod"), QStringLiteral("clippppcod")});
    calculado(QueryCliPP, "CliPPCLPDes", 40);
    calculado(QueryCliPP, "CliPPPPDes", 40);
    calculado(QueryCliPP, "CliPPCLPQtdeDias", 40);
    // One round trip fills all three texts: a single select of three subqueries, with the clp code
    // bound twice, as :0 and :2.
    QueryCliPP.OnCalcFields = [](TDataSet *ds) {
        const QVariant clp = ds->FieldByName(QStringLiteral("clippclpcod"))->Value();
        const QVariantList v =
            RetornaValor(QStringLiteral("Select (select clpdes from clp where clpcod=:0),(select ppdes from pp "
                                        "where ppcod=:1),(select clpqtdedias from clp where clpcod=:2)"),
                         QVariantList{clp, ds->FieldByName(QStringLiteral("clippppcod"))->Value(), clp})
                .toList();
        const char *campos[] = {"CliPPCLPDes", "CliPPPPDes", "CliPPCLPQtdeDias"};
        // value(i) yields an empty variant when the lookup returns fewer than three values, so a
        // missing clp or pp shows empty text; the day count is stored as text.
        for (int i = 0; i < 3; ++i)
            ds->FieldByName(QString::fromLatin1(campos[i]))->SetAsString(v.value(i).toString());
    };

    // Bank rows of a customer are found by clibanid alone, unlike the other subtables, which use a
    // customer-and-code pair.
    prepara(QueryCliBan, UsCliBan, DsCliBan, "QueryCliBan",
            QStringLiteral("select * from cliban where clibancliparcod = :0"), "cliban",
            {{"clibanid", ftInteger, 0, "", false}, {"clibancliparcod", ftInteger, 0, "", false},
             {"clibanbancod", ftInteger, 0, "", false}, {"clibanag", ftString, 10, "", false},
             {"clibancc", ftString, 10, "", false}, {"clibanfone", ftString, 15, "", false},
             {"clibancontato", ftString, 40, "", false}, {"clibanobs", ftMemo, 0, "", false}},
            {QStringLiteral("clibanid")});
    calculado(QueryCliBan, "CliBanDes", 40);
    prepara(QueryCliPCred, UsCliPCred, DsCliPCred, "QueryCliPCred",
            QStringLiteral("select * from clipcred where clipcredcliparcod = :0"), "clipcred",
            {{"clipcredcliparcod", ftInteger, 0, "", false}, {"clipcredpcredcod", ftInteger, 0, "", false},
             {"clipcredobs", ftMemo, 0, "", false}},
            {QStringLiteral("clipcredcliparcod"), QStringLiteral("clipcredpcredcod")});
    calculado(QueryCliPCred, "CliPCredDes", 40);
    prepara(QueryCliR, UsCliR, DsCliR, "QueryCliR", QStringLiteral("select * from clir where clircliparcod = :0"),
            "clir",
            {{"clircliparcod", ftInteger, 0, "", false}, {"clircod", ftInteger, 0, "", false},
             {"clirtipo", ftString, 1, "", false}, {"clircontato", ftString, 40, "", false},
             {"clirfone", ftString, 15, "", false}, {"clircel", ftString, 15, "", false},
             {"cliremail", ftString, 50, "", false}, {"clirlocal", ftString, 254, "", false},
             {"clir_cli_desde", ftDate, 0, "", false}, {"clir_maior_compra", ftFloat, 0, "", false},
             {"clir_ult_compra", ftDate, 0, "", false}, {"clir_forma_pag", ftString, 254, "", false},
             {"clir_limite_credito", ftFloat, 0, "", false}, {"clir_media_atraso", ftFloat, 0, "", false},
             {"clir_obs", ftString, 254, "", false}},
            {QStringLiteral("clircliparcod"), QStringLiteral("clircod")});
    prepara(QueryCliSoc, UsCliSoc, DsCliSoc, "QueryCliSoc",
            QStringLiteral("select * from clisoc where clisoccliparcod = :0"), "clisoc",
            {{"clisoccliparcod", ftInteger, 0, "", false}, {"clisoccpf", ftString, 11, "", false},
             {"clisocdes", ftString, 40, "", false}, {"clisocdnasc", ftDate, 0, "", false}},
            {QStringLiteral("clisoccliparcod"), QStringLiteral("clisoccpf")});
    prepara(QueryCliTC, UsCliTC, DsCliTC, "QueryCliTC", QStringLiteral("select * from clitc where clitccliparcod = :0"),
            "clitc",
            {{"clitccliparcod", ftInteger, 0, "", false}, {"clitctccod", ftInteger, 0, "", false},
             {"clitcseq", ftInteger, 0, "", false}},
            {QStringLiteral("clitccliparcod"), QStringLiteral("clitctccod")});
    calculado(QueryCliTC, "CliTCTCDes", 40);
    prepara(QueryCliRCA, UsCliRCA, DsCliRCA, "QueryCliRCA",
            QStringLiteral("select * from clirca where clircacliparcod = :0"), "clirca",
            {{"clircacliparcod", ftInteger, 0, "", false}, {"clircarcaparcod", ftInteger, 0, "", false}},
            {QStringLiteral("clircacliparcod"), QStringLiteral("clircarcaparcod")});
    calculado(QueryCliRCA, "CliRCAParDes", 40);

    // One description each, by the code the row holds.
    const struct {
        TQuery *q;
        const char *campo, *codigo, *sql;
    } descricoes[] = {
        {&QueryCliBan, "CliBanDes", "clibanbancod", "select bandes from ban where bancod=:0"},
        {&QueryCliPCred, "CliPCredDes", "clipcredpcredcod", "select pcreddes from pcred where pcredcod=:0"},
        {&QueryCliTC, "CliTCTCDes", "clitctccod", "select tcdes from tc where tccod=:0"},
        {&QueryCliRCA, "CliRCAParDes", "clircarcaparcod", "select pardes from par where parcod=:0"},
    };
    // Each handler copies its entry by value, because the array is local to this function and is
    // gone by the time the handlers run; the pointed-to strings are literals and outlive it.
    for (const auto &d : descricoes)
        d.q->OnCalcFields = [d](TDataSet *ds) {
            ds->FieldByName(QString::fromLatin1(d.campo))
                ->SetAsString(RetornaValor(QString::fromLatin1(d.sql),
                                           ds->FieldByName(QString::fromLatin1(d.codigo))->Value())
                                  .toString());
        };

    // A new row belongs to the customer on the customer register; the keys
    // still 0 are given when the customer is saved.
    const struct {
        TQuery *q;
        const char *cliente, *zero;
    } novos[] = {
        {&QueryCliBan, "clibancliparcod", "clibanid"}, {&QueryCliPCred, "clipcredcliparcod", nullptr},
        {&QueryCliR, "clircliparcod", "clircod"},      {&QueryCliSoc, "clisoccliparcod", nullptr},
        {&QueryCliTC, "clitccliparcod", nullptr},      {&QueryCliRCA, "clircacliparcod", nullptr},
    };
    // zero names the generated key column that starts at 0; it is nullptr where the table has no
    // such column to reset.
    for (const auto &n : novos)
        n.q->OnNewRecord = [n](TDataSet *ds) {
            // With no customer register open, the customer column of the new row stays empty.
            const QVariant cliente = clienteAberto();
            if (cliente.isValid())
                ds->FieldByName(QString::fromLatin1(n.cliente))->SetValue(cliente);
            if (n.zero)
                ds->FieldByName(QString::fromLatin1(n.zero))->SetAsInteger(0);
        };
    QueryCliR.AfterScroll = [this](TDataSet *ds) {
        // The reference panel is drawn by the screen's callback, and only when one is installed.
        if (MostraReferenciaCliente)
            MostraReferenciaCliente(ds);
    };
}

void TDMVen::definePapeis()
{
    const struct {
        TQuery *q;
        TUpdateSQL *us;
        TDataSource *fonte;
        const char *nome, *tabela, *chave;
        std::vector<ColunaCadastro> colunas;
        // Drivers and promoters have a category lookup.
        bool categoria;
        // One select returning, by partner code, the values for the edits named in preenchidos, in
        // the same order.
        const char *sqlRolar;
        std::vector<const char *> preenchidos;
    } papeis[] = {
        {&QueryMot, &USMot, &DsMot, "QueryMot", "mot", "motparcod",
         {{"motparcod", ftInteger, 0, "Código", false}, {"motcrcod", ftInteger, 0, "Categoria", false},
          {"motcnhcat", ftString, 2, "", false}, {"motcnhreg", ftString, 20, "", false},
          {"motcnhemissao", ftDate, 0, "", false}, {"motcnhvalidade", ftDate, 0, "", false},
          {"motbloqauto", ftFixedChar, 1, "", false}},
         true,
         "Select (select crdes from cr where crcod=motcrcod),(select mundes from mun where muncod=parmuncod),"
         "(select munufsigla from mun where muncod=parmuncod) from mot join par on parcod = motparcod and "
         "motparcod=:0",
         {"EditCRDes", "EditMunDes", "EditMunUf"}},
        {&QueryProm, &USProm, &DsProm, "QueryProm", "prom", "promparcod",
         {{"promparcod", ftInteger, 0, "Código", false}, {"promcrcod", ftInteger, 0, "Categoria", false}}, true,
         "Select (select crdes from cr where crcod=promcrcod) from prom where promparcod=:0", {"EditCRDes"}},
        {&QuerySupervisor, &USSup, &DSSup, "QuerySupervisor", "supervisor", "sup_parcod",
         {{"sup_parcod", ftInteger, 0, "Código", false}, {"supcrcod", ftInteger, 0, "Categoria", false}}, false,
         nullptr, {}},
    };
    for (const auto &p : papeis) {
        // Each role table is read by its partner key, e.g. select * from mot where motparcod = :0,
        // and is updated by that key alone.
        prepara(*p.q, *p.us, *p.fonte, p.nome,
                QStringLiteral("select * from %1 where %2 = :0").arg(QLatin1String(p.tabela), QLatin1String(p.chave)),
                p.tabela, p.colunas, {QString::fromLatin1(p.chave)});
        TDataSource *fonte = p.fonte;
        const bool categoria = p.categoria;
        // While editing, each role source enables the city button, and for drivers and promoters
        // the category button too; supervisors skip bbCR. categoria is copied because p lives only
        // in this loop.
        fonte->OnStateChange = [this, categoria](TDataSource *s) {
            AtualizaBotoes(s);
            TForm *form = Servido(s).form;
            for (const char *botao : {"bbCidade", "bbCR"}) {
                if (!categoria && qstrcmp(botao, "bbCR") == 0)
                    continue;
                if (QWidget *b = controle(form, botao))
                    b->setEnabled(editando(s->DataSet()));
            }
        };
        // The role row is the partner's: its key is the partner code.
        fonte->DataSet()->OnNewRecord = [chave = p.chave](TDataSet *ds) {
            // Nothing is set when the partner register is absent or its query is closed.
            if (kv::CadastrosComp && kv::CadastrosComp->QueryPar.Active())
                ds->FieldByName(QString::fromLatin1(chave))
                    ->SetValue(kv::CadastrosComp->QueryPar.FieldByName(QStringLiteral("parcod"))->Value());
        };
        p.q->AfterDelete = [fonte](TDataSet *) { GravaExclusao(fonte); };
        // Cancel refreshes the buttons and replays the scroll handler, so the edits show the
        // lookups of the restored row again.
        p.q->AfterCancel = [this, fonte](TDataSet *ds) {
            AtualizaBotoes(fonte);
            if (ds->AfterScroll)
                ds->AfterScroll(ds);
        };
        // The statement, the edit names and the key are copied into the closure because the papeis
        // array ends with this function.
        const QString sql = p.sqlRolar ? QString::fromLatin1(p.sqlRolar) : QString();
        const std::vector<const char *> preenchidos = p.preenchidos;
        p.q->AfterScroll = [this, fonte, sql, preenchidos, chave = p.chave](TDataSet *ds) {
            TForm *form = Servido(fonte).form;
            // With no form serving the source, neither the edits nor the partner sync is touched.
            if (!form)
                return;
            const QVariant codigo = ds->FieldByName(QString::fromLatin1(chave))->Value();
            if (!sql.isEmpty()) {
                QList<QWidget *> alvos;
                for (const char *nome : preenchidos)
                    alvos << controle(form, nome);
                // All or nothing: the edits are filled only when the form has every one of them.
                if (!alvos.contains(nullptr))
                    PreencheControles(sql, codigo, alvos);
            }
            // Runs even without a statement, as for supervisors; a null key reaches
            // SincronizaParceiro as 0.
            SincronizaParceiro(codigo.toInt());
        };
    }
}

void TDMVen::defineConsultas()
{
    // Copies no screen edits: other screens lay their searches out with
    // some of them.
    prepara(QueryLoc, UsLoc, DsLoc, "QueryLoc", QStringLiteral("select * from loc where loccod = :0"), "loc",
            {{"loccod", ftInteger, 0, "Código", false}, {"locdes", ftString, 40, "Descrição", true},
             {"locpraccod", ftInteger, 0, "Praça", true}, {"locmuncod", ftInteger, 0, "Município", true},
             {"locrotacod", ftInteger, 0, "Rota", true}, {"loclpcod", ftInteger, 0, "Livro de Preços", true},
             {"locseq", ftInteger, 0, "Sequência", false}, {"locdist", ftFloat, 0, "Distância", false}},
            {QStringLiteral("loccod")});
    defineLocalidade();
    // Read-only lookups of one customer and one representative by partner code; the key stays 0
    // until a caller binds one.
    kv::PreparaConsultaLeitura(QueryCli, DsCli, "QueryCli", QStringLiteral("select * from cli where (cliparcod = :0) "));
    QueryCli.Params[0].SetAsInteger(0);
    kv::PreparaConsultaLeitura(QueryRCA, DsRCA, "QueryRCA", QStringLiteral("select * from rca where (rcaparcod = :0) "));
    QueryRCA.Params[0].SetAsInteger(0);
    prepara(QueryCLP, USCLP, DSCLP, "QueryCLP", QStringLiteral("select * from clp where clpcod = :0"), "clp",
            {{"clpcod", ftInteger, 0, "Código", false}, {"clpdes", ftString, 40, "Descrição", false},
             {"clpqtdedias", ftInteger, 0, "", false}},
            {QStringLiteral("clpcod")});
    prepara(QueryLP, USLP, DSLP, "QueryLP", QStringLiteral("select * from lp where lpcod = :0"), "lp",
            {{"lpcod", ftInteger, 0, "Código", false}, {"lpdes", ftString, 40, "Descrição", false}},
            {QStringLiteral("lpcod")});
    // The join brings clpqtdedias only for ordering and display; because the update object is
    // built on lpclp and its listed columns, that value is never written.
    prepara(QueryLPCLP, USLPCLP, DSLPCLP, "QueryLPCLP",
            QStringLiteral("select lpclplpcod, lpclpclpcod, lpclppercfin, lpclpdesc, lpclpprorrog, clpqtdedias "
                           "from lpclp join clp on clpcod = lpclpclpcod where lpclplpcod = :0 order by clpqtdedias"),
            "lpclp",
            {{"lpclplpcod", ftInteger, 0, "", false}, {"lpclpclpcod", ftInteger, 0, "", false},
             {"lpclppercfin", ftFloat, 0, "", false}, {"lpclpdesc", ftFloat, 0, "", false},
             {"lpclpprorrog", ftInteger, 0, "", false}},
            {QStringLiteral("lpclplpcod"), QStringLiteral("lpclpclpcod")});
    // Added after prepara as a plain data field, so it is read from the join but left out of the
    // update's column list.
    QueryLPCLP.AddField(QStringLiteral("clpqtdedias"), ftInteger);
    prepara(QueryPP, UsPP, DsPP, "QueryPP", QStringLiteral("select * from pp where ppcod = :0"), "pp",
            {{"ppcod", ftInteger, 0, "Código", false}, {"ppdes", ftString, 40, "Descrição", false}},
            {QStringLiteral("ppcod")});
    prepara(QueryCliente_Grupo, UsCliente_Grupo, DsCliente_Grupo, "QueryCliente_Grupo",
            QStringLiteral("select * from cliente_grupo where cg_codigo = :0"), "cliente_grupo",
            {{"cg_codigo", ftInteger, 0, "Código", false}, {"cg_descricao", ftString, 80, "Descrição", false},
             {"cg_sigla", ftString, 10, "Sigla", false}},
            {QStringLiteral("cg_codigo")});
    // Keyed by category, company and collection type; :1 starts at 0 from prepara and must be
    // bound with the company as well as :0.
    prepara(QueryCRTC, USCRTC, DsCRTC, "QueryCRTC",
            QStringLiteral("select * from crtc where crtccrcod = :0 and crtcempparcod = :1 "
                           "order by crtccrcod, crtctccod"),
            "crtc",
            {{"crtcempparcod", ftInteger, 0, "", false}, {"crtccrcod", ftInteger, 0, "", false},
             {"crtctccod", ftInteger, 0, "", false}, {"crtcperccom", ftFloat, 0, "", false},
             {"crtcpercdesc", ftFloat, 0, "", false}, {"crtcpercded", ftFloat, 0, "", false}},
            {QStringLiteral("crtcempparcod"), QStringLiteral("crtccrcod"), QStringLiteral("crtctccod")});
    calculado(QueryCRTC, "CrtctcDes", 254, "Descrição");
    QueryCRTC.OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("CrtctcDes"))
            ->SetAsString(RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"),
                                       ds->FieldByName(QStringLiteral("crtctccod"))->Value())
                              .toString());
    };
    prepara(QueryCRCE, UsCRCE, DsCRCE, "QueryCRCE",
            QStringLiteral("select * from crce where crcecrcod=:0 and crceempparcod=:1 order by crcecrcod,crcececod"),
            "crce",
            {{"crceempparcod", ftInteger, 0, "", false}, {"crcecrcod", ftInteger, 0, "", false},
             {"crcececod", ftInteger, 0, "", false}, {"crceperccom", ftFloat, 0, "", false},
             {"crcepercded", ftFloat, 0, "", false}, {"crcepercinter", ftFloat, 0, "", false},
             {"crcepercmin", ftFloat, 0, "", false}, {"crcepercdesc", ftFloat, 0, "", false}},
            {QStringLiteral("crceempparcod"), QStringLiteral("crcecrcod"), QStringLiteral("crcececod")});
    calculado(QueryCRCE, "CRCECEDes", 40, "Categoria");
    QueryCRCE.OnCalcFields = [](TDataSet *ds) {
        const TField *categoria = ds->FieldByName(QStringLiteral("crcececod"));
        // A null category skips the lookup and shows empty text, so a new row costs no query.
        ds->FieldByName(QStringLiteral("CRCECEDes"))
            ->SetAsString(categoria->IsNull()
                              ? QString()
                              : RetornaValor(QStringLiteral("select cedes from ce where cecod=:0"), categoria->Value())
                                    .toString());
    };
    prepara(QueryTMAV, UsTMAV, DsTMAV, "QueryTMAV", QStringLiteral("select * from tmav where tmavavcod=:0"), "tmav",
            {{"tmavavcod", ftInteger, 0, "Área de Venda", false}, {"tmavtmcod", ftInteger, 0, "Tipo de Meta", false},
             {"tmavdi", ftDate, 0, "Data Inicial", false}, {"tmavdf", ftDate, 0, "Data Final", false},
             {"tmavmetav", ftFloat, 0, "Valor", false}, {"tmavmetaperc", ftFloat, 0, "% a Atingir", false},
             {"tmavpontos", ftFloat, 0, "Pontos", false}},
            {QStringLiteral("tmavavcod"), QStringLiteral("tmavtmcod"), QStringLiteral("tmavdi")});
    // Codes show zero-padded, e.g. area 42 as 000042 and meta type 7 as 0007.
    QueryTMAV.FieldByName(QStringLiteral("tmavavcod"))->SetDisplayFormat(QStringLiteral("000000"));
    QueryTMAV.FieldByName(QStringLiteral("tmavtmcod"))->SetDisplayFormat(QStringLiteral("0000"));
    calculado(QueryTMAV, "TMDes", 40);
    QueryTMAV.OnCalcFields = [](TDataSet *ds) {
        const TField *tipo = ds->FieldByName(QStringLiteral("tmavtmcod"));
        ds->FieldByName(QStringLiteral("TMDes"))
            ->SetAsString(tipo->IsNull() ? QString()
                                         : RetornaValor(QStringLiteral("select tmdes from tm where tmcod=:0"),
                                                        tipo->Value())
                                               .toString());
    };
    // Every reason: the statement has no parameter.
    QueryTME.SetName(QStringLiteral("QueryTME"));
    QueryTME.SetDatabase(vuzov);
    QueryTME.SQL.SetText(QStringLiteral("select * from tme"));
    // With cached updates and UsTME, changes stay local until applied; they write tmecod, tmedes
    // and tmettme and find rows by tmecod.
    QueryTME.SetCachedUpdates(true);
    QueryTME.SetUpdateObject(&UsTME);
    kv::DefineAtualizacao(UsTME, QStringLiteral("tme"),
                          {QStringLiteral("tmecod"), QStringLiteral("tmedes"), QStringLiteral("tmettme")},
                          {QStringLiteral("tmecod")});
    DsTME.SetDataSet(&QueryTME);
    // AutoEdit lets a bound control start an edit on its own for reasons, payment plans and
    // promoters.
    DsTME.AutoEdit = true;
    DsPP.AutoEdit = true;
    DsProm.AutoEdit = true;

    QueryCar.SetName(QStringLiteral("QueryCar"));
    kv::PreparaVisorCarregamento(QueryCar);
    QueryCar.OnCalcFields = [this](TDataSet *ds) { QueryCarCalcFields(ds); };
    DsCar.SetDataSet(&QueryCar);
    // The loading viewer never starts an edit from its bound controls.
    DsCar.AutoEdit = false;
    // The screen's rule receives the query on every state change, and only when it has installed
    // one.
    DsCar.OnStateChange = [this](TDataSource *) {
        if (RegraEstadoCarregamento)
            RegraEstadoCarregamento(&QueryCar);
    };
    // Opening shows the first row, closing none: both move the row shown.
    for (auto *evento : {&QueryCar.AfterScroll, &QueryCar.AfterOpen, &QueryCar.AfterClose})
        *evento = [this](TDataSet *ds) {
            if (RegraRolagemCarregamento)
                RegraRolagemCarregamento(ds);
        };
    // After an insert or a delete, the invoices are reopened only while the loading-invoice form
    // exists and says it is open, and only if a reopen callback exists.
    QueryCar.AfterInsert = [this](TDataSet *ds) { QueryCarAfterInsert(ds); };
    QueryCar.AfterDelete = [this](TDataSet *ds) { QueryCarAfterDelete(ds); };
}

void TDMVen::QueryBanBeforePost(TDataSet *dataSet)
{
    TField *codigo = dataSet->FieldByName(QStringLiteral("bancod"));
    // Editing bank 1 and keeping code 1 skips the lookup; changing it to 2 checks whether 2
    // exists; an insert always checks.
    const bool mesmoCodigo = dataSet->State() == dsEdit && codigo->AsInteger() == CodigoAntesDeEditar;
    // Read without a lock: a code another workstation takes meanwhile fails
    // on the table's key at the apply, which keeps the row pending.
    if (!mesmoCodigo && ExisteRegistro(QStringLiteral("select bancod from ban where bancod=:0"), codigo->Value())) {
        Mensagem(QStringLiteral("Código do Banco já cadastrado."), 4);
        // The message is shown first, then Abort stops the post, so ValidaEGeraSQL is reached only
        // by a code that is free or unchanged.
        Abort();
    }
    ValidaEGeraSQL(&DsBan, QStringLiteral("ban"), QStringLiteral("bancod"));
}

void TDMVen::carimbaCampanha(TDataSet *dataSet)
{
    // The server's clock, not the workstation's: every workstation stamps
    // alike.
    dataSet->FieldByName(QStringLiteral("campdlanc"))->SetValue(RetornaValor(QStringLiteral("select now()")));
    // CodigoUsuario is the session's user, set on every call, so the campaign keeps the user of
    // its latest stamp.
    dataSet->FieldByName(QStringLiteral("campfunparcod"))->SetAsInteger(CodigoUsuario);
}

void TDMVen::QueryRegAfterScroll(TDataSet *dataSet)
{
    // Both name edits must exist on the form, otherwise nothing is filled.
    const QList<QWidget *> nomes = controles(Servido(&DsReg).form, {"EditRegDes", "EditSupDes"});
    // The first column prefixes the supervisor's name, e.g. a supervisor named ABC gives "REGIONAL
    // ABC"; the second is the bare name.
    if (nomes.size() == 2)
        PreencheControles(QStringLiteral("select (select cast(('REGIONAL'||' '||pardes) as varchar(254)) as "
                                         "Descrição from par where parcod=regfunparcod), (select pardes from par "
                                         "where parcod=regfunparcod) from reg where regcod = :0"),
                          dataSet->FieldByName(QStringLiteral("regcod"))->Value(), nomes);
}

void TDMVen::QueryCarCalcFields(TDataSet *DataSet)
{
    // Shares one calculation with the OnCalcFields that PreparaVisorCarregamento sets, so both
    // paths fill the same fields.
    kv::CalculaVisorCarregamento(DataSet);
}

void TDMVen::QueryCarAfterInsert(TDataSet *)
{
    if (FormCarNfAberto && FormCarNfAberto() && AbreNotas)
        AbreNotas();
}

void TDMVen::QueryCarAfterDelete(TDataSet *)
{
    if (FormCarNfAberto && FormCarNfAberto() && AbreNotas)
        AbreNotas();
}

void TDMVen::QueryNFILoteNewRecord(TDataSet *DataSet)
{
    // Without the invoice dataset there is no invoice to copy from: say so
    // rather than leave a lot without its invoice.
    TDataSet *nf = QueryNF ? QueryNF() : nullptr;
    // The lot's invoice keys come from the invoice dataset's current row.
    if (!nf)
        throw Exception(kv::RotinaIndisponivel(QStringLiteral("QueryNF")));
    // Company and partner are copied from the current invoice row, so the lot belongs to the
    // invoice being edited.
    DataSet->FieldByName(QStringLiteral("nfiltnfempparcod"))
        ->SetValue(nf->FieldByName(QStringLiteral("nfempparcod"))->Value());
    DataSet->FieldByName(QStringLiteral("nfiltnfparcod"))->SetValue(nf->FieldByName(QStringLiteral("nfparcod"))->Value());
}

void TDMVen::defineLocalidade()
{
    // The locality register's rules; while that register is open its boxes
    // and buttons follow this copy's row and state.
    QueryLoc.OnNewRecord = [](TDataSet *ds) { ds->FieldByName(QStringLiteral("loccod"))->SetAsInteger(0); };
    QueryLoc.BeforePost = [this](TDataSet *ds) { kv::ConfereLocalidade(ds, &DsLoc, &QueryLoc); };
    QueryLoc.AfterPost = [this](TDataSet *ds) { kv::GravaLocalidade(ds, &QueryLoc); };
    // Refuses to delete a locality that any customer uses; limit 1 stops at the first match.
    QueryLoc.BeforeDelete = [](TDataSet *ds) {
        if (ExisteRegistro(QStringLiteral("select cliparcod from cli where cliloccod = :0 limit 1"),
                           ds->FieldByName(QStringLiteral("loccod"))->Value()))
            throw Exception(QStringLiteral("Exclusão Rejeitada. Localidade está sendo usada em Clientes!"));
    };
    QueryLoc.AfterDelete = [this](TDataSet *) { GravaExclusao(&DsLoc); };
    QueryLoc.AfterScroll = [](TDataSet *ds) {
        // FormLoc is tested on every scroll because the locality screen can be closed while this
        // module lives.
        if (FormLoc)
            FormLoc->MostraDescricoes(ds->FieldByName(QStringLiteral("loccod"))->Value());
    };
    DsLoc.OnStateChange = [](TDataSource *fonte) {
        // Buttons follow two facts: whether the row can change, and whether there is any row at
        // all.
        if (FormLoc)
            FormLoc->HabilitaBotoesLocalidade(editando(fonte->DataSet()), !fonte->DataSet()->IsEmpty());
    };
}

namespace kv {

void PreparaVisorCarregamento(TQuery &car)
{
    car.SetDatabase(vuzov);
    // One loading, chosen by code and company.
    car.SQL.SetText(QStringLiteral("select carcod,carempparcod, carsta, carveicod,carparcod,carmotparcod from "
                                   "car where carcod =:0 and carempparcod = :1"));
    // Both keys start at 0 until a caller binds a loading.
    car.Params[0].SetAsInteger(0);
    car.Params[1].SetAsInteger(0);
    // A viewer: it never posts, and has no update object.
    car.SetCachedUpdates(true);
    TField *codigo = car.AddField(QStringLiteral("carcod"), ftInteger);
    codigo->SetDisplayLabel(QStringLiteral("Código"));
    // The code shows with ten digits, e.g. 1234 as 0000001234.
    codigo->SetDisplayFormat(QStringLiteral("0000000000"));
    car.AddField(QStringLiteral("carempparcod"), ftInteger)->SetDisplayLabel(QStringLiteral("Empresa"));
    car.AddField(QStringLiteral("carsta"), ftString, fkData, 2)->SetDisplayLabel(QStringLiteral("Status"));
    car.AddField(QStringLiteral("carveicod"), ftInteger)->SetDisplayLabel(QStringLiteral("Veículo"));
    // Partner and driver codes get no label.
    for (const char *c : {"carparcod", "carmotparcod"})
        car.AddField(QString::fromLatin1(c), ftInteger);
    // Midnight shows too: a loading without its history reads 01/01/1500 00:00.
    car.AddField(QStringLiteral("CarsDataHora"), ftDateTime, fkCalculated)
        ->SetDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
    car.AddField(QStringLiteral("Qtde"), ftInteger, fkCalculated)->SetDisplayFormat(QStringLiteral("00000"));
    for (const char *c : {"Valor", "Peso", "Volume"})
        car.AddField(QString::fromLatin1(c), ftFloat, fkCalculated)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    car.AddField(QStringLiteral("entregas"), ftInteger, fkCalculated);
    car.OnCalcFields = [](TDataSet *ds) { CalculaVisorCarregamento(ds); };
}

// Gives one row as a list: carsdhi, qtde, valorate, peso and volume, in that order. The join
// yields one row per invoice, each carrying the same lateral totals, and distinct collapses them
// to one. coalesce lets an invoice with no status count. For example, three invoices, one of them
// 'EX', give qtde 2.
QVariantList TotaisNotasCarregamento(const QVariant &carregamento, const QVariant &empresa)
{
    // No row for a loading without invoices: every value then reads empty.
    // A loading assembled twice has two 'MT' rows: the first counts. A
    // cancelled invoice stays on its loading but travels no more: the
    // totals are those of the invoices the loading's lists show.
    return RetornaValor(
               QStringLiteral(
                   "select distinct (select min(carsdhi) from cars where carscarsta='MT' and carscarcod =carcod and "
                   "carscarempparcod =carempparcod) as carsdhi, t.* from nf join car on nfpvcarcod = carcod cross "
                   "join lateral (select count(nfnum) as qtde, sum(nfvc) as valorate, sum(nfpesob) as peso, "
                   "sum(nfvol) as volume from nf v where v.nfpvcarcod = carcod and v.nfempparcod = carempparcod and "
                   "coalesce(v.nfsta,'') <> 'EX') t where carcod = :0 and carempparcod = :1"),
               QVariantList{carregamento, empresa})
        .toList();
}

void CalculaVisorCarregamento(TDataSet *car)
{
    // The date of a loading without invoices reads 01/01/1500 00:00.
    const QVariantList v = TotaisNotasCarregamento(car->FieldByName(QStringLiteral("carcod"))->Value(),
                                                   car->FieldByName(QStringLiteral("carempparcod"))->Value());
    const char *campos[] = {"CarsDataHora", "Qtde", "Valor", "Peso", "Volume"};
    // Mapping is by position: field i takes column i, so campos and the select's columns must stay
    // in the same order.
    for (int i = 0; i < 5; ++i)
        car->FieldByName(QString::fromLatin1(campos[i]))->SetValue(v.value(i));
}

} // namespace kv
