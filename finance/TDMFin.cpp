/*
 * Builds the finance data module: one global instance whose constructor sets up the plain register
 * tables, then the title and lookup queries, and then publishes six of its data sources by name
 * until the destructor withdraws them. Each register goes through DefineCadastro with its table,
 * key, code mask, sequence, description column and field list, plus optional hooks for new-record
 * defaults, checks before a post, button enabling and description lookups. The hooks reach the
 * form a source serves through Servido and the small helpers below. The title queries use cached
 * updates, and each validates through ValidaEGeraSQL before its post.
 */
#include "finance/TDMFin.h"

#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "finance/cash/RegrasCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/Forms.h"
#include "registers/RotinasCadastros.h"

#include <QDateTime>
#include <QLineEdit>
#include <QWidget>

// Set at the end of construction and cleared only by the instance it points to, so destroying some
// other instance leaves it alone.
TDMFin *DMFin = nullptr;

namespace {

using kv::ColunaCadastro;

// Gives null when the form is null or when the component with that name is missing or is not a
// widget; callers skip the step in that case.
QWidget *controle(TForm *form, const char *nome)
{
    return form ? qobject_cast<QWidget *>(form->FindComponent(QString::fromLatin1(nome))) : nullptr;
}

// True only while a row is being edited or inserted; any other state gives false, which disables
// the lookup buttons.
bool editando(const TDataSet *ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

void texto(TDataSet *ds, const char *campo, const char *valor)
{
    ds->FieldByName(QString::fromLatin1(campo))->SetAsString(QString::fromLatin1(valor));
}

void largura(TQuery &q, const char *campo, int caracteres)
{
    q.FieldByName(QString::fromLatin1(campo))->SetDisplayWidth(caracteres);
}

} // namespace

// Registers and titles are defined before the sources are published and before DMFin points here,
// so code that reaches the module either way finds configured queries.
TDMFin::TDMFin(QObject *parent) : kv::ModuloCadastrosPlanos(parent)
{
    setObjectName(QStringLiteral("DMFin"));
    defineRegistros();
    defineTitulos();
    kv::RegistraFonteCadastro(QStringLiteral("DsTDVNF"), &DsTDVNF);
    kv::RegistraFonteCadastro(QStringLiteral("DsTDvCh"), &DsTDvCh);
    kv::RegistraFonteCadastro(QStringLiteral("DSTmex"), &DSTmex);
    kv::RegistraFonteCadastro(QStringLiteral("DsTCxMv"), &DsTCxMv);
    kv::RegistraFonteCadastro(QStringLiteral("DsTB"), &DsTB);
    kv::RegistraFonteCadastro(QStringLiteral("DsTBon"), &DsTBon);
    DMFin = this;
}

// Withdraws the same six names with the same addresses that the constructor published.
TDMFin::~TDMFin()
{
    kv::RetiraFonteCadastro(QStringLiteral("DsTDVNF"), &DsTDVNF);
    kv::RetiraFonteCadastro(QStringLiteral("DsTDvCh"), &DsTDvCh);
    kv::RetiraFonteCadastro(QStringLiteral("DSTmex"), &DSTmex);
    kv::RetiraFonteCadastro(QStringLiteral("DsTCxMv"), &DsTCxMv);
    kv::RetiraFonteCadastro(QStringLiteral("DsTB"), &DsTB);
    kv::RetiraFonteCadastro(QStringLiteral("DsTBon"), &DsTBon);
    if (DMFin == this)
        DMFin = nullptr;
}

// Each register lists its fields as name, type, size, label and a flag. The hooks that follow fill
// defaults on new rows, check a post, enable buttons when the state changes, and refresh
// description edits.
void TDMFin::defineRegistros()
{
    // The description edit of a row's code, found on the driving form by
    // name, and the lookup buttons that only work on a row being edited.
    const auto descricao = [this](TDataSource *fonte, const char *edit, const QString &sql,
                                  const QVariantList &chave) {
        // Finds the named line edit on the form the source serves, and fills it with the single
        // value the SQL returns; the entries of chave bind to :0, :1 in order. With no form or no
        // such edit, nothing happens.
        if (auto *e = qobject_cast<QLineEdit *>(controle(Servido(fonte).form, edit)))
            e->setText(RetornaValor(sql, chave).toString());
    };
    // The names are copied into a vector because the stored callback outlives the
    // initializer_list, whose backing array ends with the call that builds it.
    const auto botoes = [this](std::initializer_list<const char *> nomes) {
        return [this, nomes = std::vector<const char *>(nomes)](TDataSource *s) {
            // Each named button is enabled only while the source's dataset is in edit or insert
            // state, and is disabled again in browse.
            for (const char *nome : nomes)
                if (QWidget *b = controle(Servido(s).form, nome))
                    b->setEnabled(editando(s->DataSet()));
        };
    };

    // New bonus types start with tbonpp "N". The account button and the account description edit
    // follow the row.
    DefineCadastro({&QueryTBon, &UsTBon, &DsTBon, "QueryTBon", "tbon", "tboncod", "0000", "seq_tbon", "tbondes",
                    {{"tboncod", ftInteger, 0, "Código", false},
                     {"tbondes", ftString, 40, "Descrição", true},
                     {"tbonpp", ftFixedChar, 1, "Precificação", false},
                     {"tbon_conta_id", ftInteger, 0, "Conta", false}},
                    false, false, [](TDataSet *ds) { texto(ds, "tbonpp", "N"); }, nullptr, nullptr,
                    botoes({"bbConta"}),
                    [this, descricao](TDataSet *ds) {
                        // The description is read from the saved tbon row by its key, not from the
                        // edited field. An unsaved change to tbon_conta_id therefore still shows
                        // the stored account until the row is posted.
                        descricao(&DsTBon, "EditContaDes",
                                  QStringLiteral("Select (select conta_descricao from conta where "
                                                 "conta_id=tbon_conta_id) as contades From tbon where tboncod = :0"),
                                  {ds->FieldByName(QStringLiteral("tboncod"))->Value()});
                    }});
    // Grid width of 35 characters against a field size of 40.
    largura(QueryTBon, "tbondes", 35);
    // The write-off types' toolbar follows the routine's rights after a cancel.
    DefineCadastro({&QueryTB, &UsTB, &DsTB, "QueryTB", "tb", "tbcod", "0000", "seq_tb", "tbdes",
                    {{"tbcod", ftInteger, 0, "Código", false}, {"tbdes", ftString, 40, "Descrição", true}},
                    false, true});
    largura(QueryTB, "tbdes", 35);
    // Collection types, with the four flags after tcdes marked true.
    DefineCadastro({&QueryTC, &USTC, &DsTC, "QueryTC", "tc", "tccod", "0000", "seq_tc", "tcdes",
                    {{"tccod", ftInteger, 0, "Código", false},
                     {"tcdes", ftString, 40, "Descrição", true},
                     {"tctdoc", ftString, 4, "Tipo", true},
                     {"tcbaidoc", ftFixedChar, 1, "Baixa.Doc", true},
                     {"tclancx", ftFixedChar, 1, "Lan.Caixa", true},
                     {"tccancdoc", ftFixedChar, 1, "Canc.Doc", true},
                     {"tccom", ftFixedChar, 1, "Comerc", true},
                     {"tcstaac", ftFixedChar, 1, "Aguad.Comp", false},
                     {"tcban", ftInteger, 0, "Banco", false},
                     {"tcdispcompra", ftFixedChar, 1, "tcdispcompra", false},
                     {"tctransf", ftFixedChar, 1, "tctransf", false}},
                    false, false, [](TDataSet *ds) {
                        // Five flags start as "N". tcban, tcdispcompra and tctransf are left as
                        // they come.
                        for (const char *c : {"tcbaidoc", "tclancx", "tccancdoc", "tccom", "tcstaac"})
                            texto(ds, c, "N");
                    }});
    // Cash movement types use a two-digit code mask, so code 7 shows as 07.
    DefineCadastro({&QueryTCxMv, &UsTCxMv, &DsTCxMv, "QueryTCxMv", "tcxmv", "tcxmvcod", "00", "seq_tcxmv",
                    "tcxmvdes",
                    {{"tcxmvcod", ftInteger, 0, "Código", false},
                     {"tcxmvdes", ftString, 60, "Descrição", true},
                     {"tcxmvsigla", ftFixedChar, 5, "Sigla", true}}});
    // Cash registers are keyed by code plus company. New rows take the session's CodigoEmpresa,
    // and both lookups bind both key columns.
    DefineCadastro(
        {&QueryCx, &UsCx, &DsCx, "QueryCx", "cx", "cxcod", "00000", "seq_cx", "cxdes",
         {{"cxcod", ftInteger, 0, "Código", false},
          {"cxempparcod", ftInteger, 0, "Empresa", false},
          {"cxbancod", ftInteger, 0, "Banco", false},
          {"cxdes", ftString, 40, "Descrição", true},
          {"cxag", ftString, 10, "Agência", false},
          {"cxcc", ftString, 10, "Conta Corrente", false},
          {"cxsigla", ftFixedChar, 2, "Sigla", false},
          {"cxcheque", ftInteger, 0, "Últ.Cheque", false},
          {"cxdvag", ftInteger, 0, "DV Agência", false},
          {"cxdvcc", ftInteger, 0, "DV Conta", false},
          {"cxtipo", ftString, 0, "Tipo de Caixa", false},
          {"cxsta", ftFixedChar, 1, "Situação", false}},
         false, false,
         [](TDataSet *ds) { ds->FieldByName(QStringLiteral("cxempparcod"))->SetAsInteger(CodigoEmpresa); }, nullptr,
         // The bank data before the required fields; each refusal warns and
         // aborts the post.
         [this](TDataSet *ds) {
             // A bank-data refusal arrives as TExcecaoDataSet and is shown to the user. Abort then
             // stops the post, so ValidaEGeraSQL never runs on bad bank data.
             try {
                 kv::ConfereDadosBancarios(ds, false);
             } catch (const TExcecaoDataSet &e) {
                 TratarExcecaoDataSet(e, nullptr);
                 Abort();
             }
             // Reached only after the bank data passed, and validates with the composite key.
             ValidaEGeraSQL(&DsCx, QStringLiteral("cx"), {QStringLiteral("cxcod"), QStringLiteral("cxempparcod")});
         },
         botoes({"bbBan"}),
         [this, descricao](TDataSet *ds) {
             descricao(&DsCx, "EditBanDes",
                       QStringLiteral("select (select bandes from ban where bancod = cxbancod) from cx where "
                                      "cxcod=:0 and cxempparcod=:1"),
                       {ds->FieldByName(QStringLiteral("cxcod"))->Value(),
                        ds->FieldByName(QStringLiteral("cxempparcod"))->Value()});
         },
         "cxempparcod"});
    // Bank codes show with at least two digits, so 1 shows as 01.
    QueryCx.FieldByName(QStringLiteral("cxbancod"))->SetDisplayFormat(QStringLiteral("00"));
    DefineCadastro({&QueryTDvCh, &UsTDvCh, &DsTDvCh, "QueryTDvCh", "tdvch", "tdvchcod", "00000", "seq_tdvch",
                    "tdvchdes",
                    {{"tdvchcod", ftInteger, 0, "Código", false},
                     {"tdvchdes", ftString, 40, "Descrição", true},
                     {"tdvchsigla", ftFixedChar, 2, "Sigla", false},
                     {"tdvchalinea", ftInteger, 0, "Alíneas", false},
                     {"tdvchmotivo", ftString, 60, "Motivo", false}}});
    // Portfolios have no register form: the toolbar and code-panel steps
    // find no form and do nothing.
    DefineCadastro({&QueryCart, &USCart, &DSCart, "QueryCart", "carteiras", "cart_codigo", nullptr, "seq_carteira",
                    "cart_descricao",
                    {{"cart_codigo", ftInteger, 0, "Código", false},
                     {"cart_descricao", ftString, 60, "Descrição", false}}});
    // Account groups carry both a numeric id and a separate text code; the two text fields carry
    // the true flag.
    DefineCadastro({&QueryGrupo_Conta, &USGrupo_Conta, &DsGrupo_Conta, "QueryGrupo_Conta", "grupo_conta", "gc_id",
                    "0000", "seq_grupo_conta", "gc_descricao",
                    {{"gc_id", ftInteger, 0, "ID", false},
                     {"gc_descricao", ftString, 60, "Descrição", true},
                     {"gc_codigo", ftString, 10, "Código", true}}});
    // A group that accounts still use stays.
    QueryGrupo_Conta.BeforeDelete = [](TDataSet *ds) {
        // The query with limit 1 only tests whether any account still points at the group's gc_id.
        if (ExisteRegistro(QStringLiteral("select conta from conta where conta_gc_id =:0 limit 1"),
                           ds->FieldByName(QStringLiteral("gc_id"))->Value())) {
            Mensagem(QStringLiteral("Exclusão rejeitada: este grupo possui contas vinculadas!"), 8);
            // Abort cancels the delete after the warning, so the group row stays.
            Abort();
        }
    };
    // Accounts belong to a group and optionally to a management balance line. Each of the two
    // links has its own button and description edit.
    DefineCadastro(
        {&QueryConta, &USConta, &DsConta, "QueryConta", "conta", "conta_id", "0000", "seq_conta", "conta_descricao",
         {{"conta_id", ftInteger, 0, "ID", false},
          {"conta_descricao", ftString, 60, "Descrição", true},
          {"conta_codigo", ftString, 10, "Código", true},
          {"conta_gc_id", ftInteger, 0, "Grupo de Contas", true},
          {"conta_tipo", ftFixedChar, 1, "Finalidade", false},
          {"conta_conta_contabil", ftString, 20, "Conta Contábil", false},
          {"conta_orcado_mes", ftFloat, 0, "Valor Orçado Mês", false},
          {"conta_tipo_conta", ftFixedChar, 1, "Tipo Conta", true},
          {"conta_status", ftFixedChar, 1, "Situação", false},
          {"conta_showtela_opnf", ftFixedChar, 1, "Operação", false},
          {"conta_showtela_cpr", ftFixedChar, 1, "Títulos", false},
          {"conta_showtela_cxmv", ftFixedChar, 1, "Movimento de Caixa", false},
          {"conta_showtela_estorno", ftFixedChar, 1, "Estorno", false},
          {"conta_showtela_antecipacao", ftFixedChar, 1, "Antecipação", false},
          {"conta_showtela_renegociacao", ftFixedChar, 1, "Renegociação", false},
          {"conta_contabalgerenccod", ftInteger, 0, "Balanço Gerencial", false},
          {"contaapresentafluxocaixa", ftFixedChar, 1, "Fluxo de Caixa", false},
          {"contaclassif", ftString, 0, "Classificação", false},
          {"contanatureza", ftString, 0, "Natureza", false},
          {"contamostradre", ftFixedChar, 1, "Mostra na DRE", false}},
         false, false,
         [](TDataSet *ds) {
             // New accounts start with status "A" and seven screen flags set to "S".
             // contamostradre and the other single-character fields stay unset.
             texto(ds, "conta_status", "A");
             for (const char *c : {"conta_showtela_opnf", "conta_showtela_cpr", "conta_showtela_cxmv",
                                   "conta_showtela_estorno", "conta_showtela_antecipacao",
                                   "conta_showtela_renegociacao", "contaapresentafluxocaixa"})
                 texto(ds, c, "S");
         },
         nullptr, nullptr, botoes({"bbGrupo_Conta", "bbContaBalGerenc"}),
         [this, descricao](TDataSet *ds) {
             // Both descriptions come from the saved conta row, so an edited group or balance code
             // shows its new description only after the post.
             descricao(&DsConta, "EditGrupo_ContaDes",
                       QStringLiteral("select (select gc_descricao from grupo_conta where gc_id = conta_gc_id) from "
                                      "conta where conta_id=:0"),
                       {ds->FieldByName(QStringLiteral("conta_id"))->Value()});
             descricao(&DsConta, "EditContaBalGerencDes",
                       QStringLiteral("select (select contabalgerencdescricao from contabalgerenc where "
                                      "contabalgerenccod = conta_contabalgerenccod) from conta where conta_id=:0"),
                       {ds->FieldByName(QStringLiteral("conta_id"))->Value()});
         }});
    // The monthly budget shows grouped thousands and two decimals.
    QueryConta.FieldByName(QStringLiteral("conta_orcado_mes"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Cost centres have no code mask, like the portfolios above.
    DefineCadastro({&QueryCentro_Custo, &UsCentro_Custo, &DsCentro_Custo, "QueryCentro_Custo", "centro_custo",
                    "cc_id", nullptr, "seq_cc", "cc_descricao",
                    {{"cc_id", ftInteger, 0, "ID", false},
                     {"cc_descricao", ftString, 60, "Descrição", false},
                     {"cc_pai_id", ftInteger, 0, "Centro Pai", false},
                     {"cc_codigo", ftString, 0, "Código", false},
                     {"cc_nivel", ftInteger, 0, "Nível", false}}});
    DefineCadastro({&QueryTDVNF, &UsTDVNF, &DsTDVNF, "QueryTDVNF", "tdvnf", "tdvnf_id", nullptr, "seq_tdvnf",
                    "tdvnf_descricao",
                    {{"tdvnf_id", ftInteger, 0, "ID", false},
                     {"tdvnf_descricao", ftString, 254, "Descrição", false},
                     {"tdvnf_penalidade", ftFloat, 0, "% Penalidade", false},
                     {"tdvnf_trataavaria", ftFixedChar, 1, "Trata avarias", false}}});
    // Grid width of 60 characters for a description that can hold 254.
    largura(QueryTDVNF, "tdvnf_descricao", 60);
    // The movement types are named QTmex and DSTmex, unlike the Query/Ds pairs above, and DSTmex
    // is the name the constructor publishes.
    DefineCadastro({&QTmex, &USTmex, &DSTmex, "QTmex", "tme", "tmecod", nullptr, "seq_tme", "tmedes",
                    {{"tmecod", ftInteger, 0, "Código", false},
                     {"tmedes", ftString, 40, "Descrição", true},
                     {"tmettme", ftFixedChar, 1, "Utilidade", true}}});
}

// Defines the queries that load one title, one installment list or one cash movement by key.
// Read-only lookups are set up through leitura, and editable tables through titulo, which adds
// cached updates and validation.
void TDMFin::defineTitulos()
{
    // The SQL is set before the loop because the parameter count comes from its text. Every
    // parameter starts at 0 so the query holds values before the caller binds real keys. With
    // AutoEdit off, typing in a control does not start an edit; the caller must call Edit first.
    const auto leitura = [](TQuery &q, TDataSource &fonte, const char *nome, const QString &sql) {
        q.SetName(QString::fromLatin1(nome));
        q.SetDatabase(vuzov);
        q.SQL.SetText(sql);
        for (int i = 0; i < q.ParamCount(); ++i)
            q.Params[i].SetAsInteger(0);
        fonte.SetDataSet(&q);
        fonte.AutoEdit = false;
    };
    // Written by the fields the caller set or changed, found by the key.
    const auto titulo = [leitura](TQuery &q, TUpdateSQL &us, TDataSource &fonte, const char *nome,
                                  const QString &sql, const QString &tabela, const QStringList &chaves) {
        // The same key list serves both arguments of DefineAtualizacao.
        leitura(q, fonte, nome, sql);
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&us);
        kv::DefineAtualizacao(us, tabela, chaves, chaves);
        // fonte is captured by reference because it is a member that lives as long as the module.
        // tabela and chaves are copied because the caller passes temporaries.
        q.BeforePost = [&fonte, tabela, chaves](TDataSet *) { ValidaEGeraSQL(&fonte, tabela, chaves); };
    };

    // Balance lines are read one at a time by code and are never written through this query.
    leitura(QueryContaBalGerenc, DsContaBalGerenc, "QueryContaBalGerenc",
            QStringLiteral("select * from contabalgerenc where contabalgerenccod = :0"));
    kv::CampoCadastro(QueryContaBalGerenc, QStringLiteral("contabalgerenccod"), ftInteger, 0, QStringLiteral("Código"),
                      false);
    kv::CampoCadastro(QueryContaBalGerenc, QStringLiteral("contabalgerencdes"), ftString, 80,
                      QStringLiteral("Descrição"), false);
    kv::CampoCadastro(QueryContaBalGerenc, QStringLiteral("contabalgerencgrupo"), ftFixedChar, 1,
                      QStringLiteral("Grupo"), false);

    // Cost-centre splits of one title, found by its code and company in that order.
    leitura(QueryRateio, DSRateio, "QueryRateio",
            QStringLiteral("select rc_id,rc_cprcod,rc_cprempparcod,rc_conta_id,rc_cc_id,rc_perc from rateio_conta "
                           "where rc_cprcod = :0 and rc_cprempparcod=:1"));
    // cc_descricao and valor are calculated fields, so they are not read from rateio_conta.
    QueryRateio.AddField(QStringLiteral("cc_descricao"), ftString, fkCalculated, 60)
        ->SetDisplayLabel(QStringLiteral("Centro Custo"));
    QueryRateio.AddField(QStringLiteral("valor"), ftFloat, fkCalculated)->SetDisplayLabel(QStringLiteral("Valor"));

    // Titles are keyed by company and code. ParDes is calculated, not stored.
    titulo(QueryCPR, UsCPR, DsCPR, "QueryCPR", QStringLiteral("select * from cpr where cprcod=:0 and cprempparcod=:1"),
           QStringLiteral("cpr"), {QStringLiteral("cprempparcod"), QStringLiteral("cprcod")});
    QueryCPR.AddField(QStringLiteral("ParDes"), ftString, fkCalculated, 40)->SetDisplayLabel(QStringLiteral("Parceiro"));

    // Installments with status "D" are left out of the list.
    titulo(QueryCPRPg, UsCPRPg, DsCPRPg, "QueryCPRPg",
           QStringLiteral("select * from cprpg where cprpgcprcod=:0 and cprpgsta <> 'D'"), QStringLiteral("cprpg"),
           {QStringLiteral("cprpgcprempparcod"), QStringLiteral("cprpgcprcod"), QStringLiteral("cprpgcod")});
    QueryCPRPg.AddField(QStringLiteral("TCDes"), ftString, fkCalculated, 40);
    // The company is copied from the current QueryCPR row, so QueryCPR must be on the parent title
    // before an insert here. cprpgcprcod starts at 0, interest and discount at 0, and the status
    // at "E".
    QueryCPRPg.OnNewRecord = [this](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("cprpgcprempparcod"))
            ->SetValue(QueryCPR.FieldByName(QStringLiteral("cprempparcod"))->Value());
        ds->FieldByName(QStringLiteral("cprpgcprcod"))->SetAsInteger(0);
        ds->FieldByName(QStringLiteral("cprpgmoradiav"))->SetAsInteger(0);
        ds->FieldByName(QStringLiteral("cprpgdescv"))->SetAsInteger(0);
        ds->FieldByName(QStringLiteral("cprpgsta"))->SetAsString(QStringLiteral("E"));
        const TField *lancamento = QueryCPR.FieldByName(QStringLiteral("cprdlan"));
        // Only the date part of cprdlan is kept, with time zero. A null launch date leaves
        // cprpg_d_lanc untouched.
        if (!lancamento->IsNull())
            ds->FieldByName(QStringLiteral("cprpg_d_lanc"))->SetValue(QDateTime(lancamento->AsDateTime().date(), {}));
    };
    // Assigned after titulo has installed its validation and wraps it. The user code is therefore
    // stamped first, and ValidaEGeraSQL sees it in the row.
    QueryCPRPg.BeforePost = [antes = QueryCPRPg.BeforePost](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("cprpgfunparcod"))->SetAsInteger(CodigoUsuario);
        antes(ds);
    };
    // The description runs one tc lookup each time the row is calculated, and gives null when no
    // collection type is set.
    QueryCPRPg.OnCalcFields = [](TDataSet *ds) {
        const TField *cobranca = ds->FieldByName(QStringLiteral("cprpgtccod"));
        ds->FieldByName(QStringLiteral("TCDes"))
            ->SetValue(cobranca->IsNull() ? QVariant()
                                          : RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"),
                                                         cobranca->Value()));
    };

    // Cash movements, keyed by company and code like the titles.
    titulo(QueryCxMv, UsCxMv, DsCxMv, "QueryCxMv",
           QStringLiteral("select * from cxmv where cxmvcod=:0 and cxmvempparcod=:1"), QStringLiteral("cxmv"),
           {QStringLiteral("cxmvempparcod"), QStringLiteral("cxmvcod")});
}
