/*
 * Edits one title and its live instalments as a master and detail pair of cached-update queries.
 * Scrolling the title reopens its instalments, and nothing reaches the database until Gravar
 * applies both in one transaction. Posting the title checks that its instalments are numbered 1 to
 * n and add up to its value, refuses or asks about a duplicate, and draws its code from the
 * company's sequence. Its after-post step then copies that code into each cached instalment.
 * Editing is refused once any linked document is open or settled.
 */
#include "finance/receivables/TDMCprCprpg.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

#include <set>

namespace {

// The line break used between the lines of the messages below.
const QString kQuebraCprpg = QStringLiteral("\r\n");

TField *campoCprpg(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

QStringList nomesCprpg(std::initializer_list<const char *> nomes)
{
    QStringList l;
    for (const char *n : nomes)
        l << QString::fromLatin1(n);
    return l;
}

} // namespace

TDMCprCprpg::TDMCprCprpg(QObject *dono) : QObject(dono)
{
    // Several instances live at once.
    setObjectName(QString());

    QCPR.SetName(QStringLiteral("QCPR"));
    QCPR.SetDatabase(vuzov);
    QCPR.SQL.SetText(QStringLiteral("select * from cpr where cprcod=:0 and cprempparcod=:1"));
    QCPR.Params[0].SetAsInteger(0);
    QCPR.Params[1].SetAsInteger(0);
    QCPR.SetCachedUpdates(true);
    QCPR.SetUpdateObject(&UsCPR);
    kv::DefineAtualizacao(
        UsCPR, QStringLiteral("cpr"),
        nomesCprpg({"cprempparcod", "cprcod", "cprtipo", "cprmodg", "cprparcod", "cprdocnum", "cprdocserie", "cprprev",
                    "cprdemi", "cprdlan", "cprvt", "cprvtpg", "cprobs", "cprfunparcod", "cprnat", "cprrcaparcod",
                    "cprdevparcod", "cpr_cart_codigo", "cpr_conta_id", "cpr_cc_id", "cpr_notafiscal", "cprfolhacod",
                    "cprctecod", "cprsta"}),
        nomesCprpg({"cprempparcod", "cprcod"}));
    DsCPR.SetDataSet(&QCPR);
    // With AutoEdit off, bound controls do not start an edit on their own; edits go through
    // BeforeEdit's check only when requested.
    DsCPR.AutoEdit = false;
    kv::CampoCadastro(QCPR, QStringLiteral("cprcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QCPR, QStringLiteral("cprempparcod"), ftInteger, 0, QStringLiteral("Empresa"), false);
    kv::CampoCadastro(QCPR, QStringLiteral("cprparcod"), ftInteger, 0, QStringLiteral("Parceiro"), false);
    kv::CampoCadastro(QCPR, QStringLiteral("cprdocnum"), ftInteger, 0, QStringLiteral("Documento"), false);
    kv::CampoCadastro(QCPR, QStringLiteral("cprdocserie"), ftString, 10, QStringLiteral("Série"), false);
    kv::CampoCadastro(QCPR, QStringLiteral("cprdlan"), ftDateTime, 0, QStringLiteral("Dt. Lan."), false);
    kv::CampoCadastro(QCPR, QStringLiteral("cprobs"), ftString, 250, QStringLiteral("Observação"), false);
    kv::CampoCadastro(QCPR, QStringLiteral("cprvt"), ftFloat, 0, QStringLiteral("Valor"), false)->OnValidate =
        [this](TField *f) {
            // The check applies only while editing or inserting, and rejects both an empty value
            // and any value of zero or less.
            if ((QCPR.State() == dsEdit || QCPR.State() == dsInsert) && (f->IsNull() || f->AsDecimal() <= kv::Decimal(0)))
                throw TExcecaoDataSet(QStringLiteral("Valor deve ser maior que zero."), f, true);
        };
    QCPR.OnNewRecord = [this](TDataSet *d) { QCPRNewRecord(d); };
    QCPR.AfterScroll = [this](TDataSet *d) { QCPRAfterScroll(d); };
    QCPR.BeforeEdit = [this](TDataSet *d) { QCPRBeforeEdit(d); };
    QCPR.BeforePost = [this](TDataSet *d) { QCPRBeforePost(d); };
    QCPR.AfterPost = [this](TDataSet *d) { QCPRAfterPost(d); };

    QCPRPg.SetName(QStringLiteral("QCPRPg"));
    QCPRPg.SetDatabase(vuzov);
    // Instalments with status 'D' or 'X' are left out. They are neither shown nor counted in the
    // checks of the title's post.
    QCPRPg.SQL.SetText(QStringLiteral("select cprpg.*,tcdes from cprpg join tc on cprpgtccod = tccod where "
                                      "cprpgcprcod=:0 and cprpgcprempparcod = :1 and cprpgsta not in ('D','X')"));
    QCPRPg.Params[0].SetAsInteger(0);
    QCPRPg.Params[1].SetAsInteger(0);
    QCPRPg.SetCachedUpdates(true);
    QCPRPg.SetUpdateObject(&UsCPRPg);
    kv::DefineAtualizacao(
        UsCPRPg, QStringLiteral("cprpg"),
        nomesCprpg({"cprpgcprempparcod", "cprpgcprcod", "cprpgcod", "cprpgdvenc", "cprpgv", "cprpgmultav",
                    "cprpgmultaperc", "cprpgmoradiav", "cprpgmoradiaperc", "cprpgdescv", "cprpgdescperc",
                    "cprpgtccod", "cprpgsta", "cprpgfunparcod", "cprpgdvenco", "cprpg_d_lanc", "cprpg_d_competencia",
                    "cprpgparc"}),
        nomesCprpg({"cprpgcprempparcod", "cprpgcprcod", "cprpgcod"}));
    DsCPRPg.SetDataSet(&QCPRPg);
    DsCPRPg.AutoEdit = false;
    kv::CampoCadastro(QCPRPg, QStringLiteral("cprpgcod"), ftInteger, 0, QStringLiteral("Número da Parcela"), true);
    kv::CampoCadastro(QCPRPg, QStringLiteral("cprpgv"), ftFloat, 0, QStringLiteral("Valor da Parcela"), true);
    kv::CampoCadastro(QCPRPg, QStringLiteral("cprpgtccod"), ftInteger, 0, QStringLiteral("Tipo de Cobrança"), true);
    kv::CampoCadastro(QCPRPg, QStringLiteral("tcdes"), ftString, 40, QStringLiteral("Cobranca"), false);
    QCPRPg.OnNewRecord = [this](TDataSet *d) { QCPRPgNewRecord(d); };
    QCPRPg.BeforePost = [this](TDataSet *d) { QCPRPgBeforePost(d); };
}

void TDMCprCprpg::AbreTitulo(int codigo)
{
    QCPR.Close();
    QCPR.Params[0].SetAsInteger(codigo);
    QCPR.Params[1].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QCPR);
    // Called directly after opening, so the instalments always follow the title just loaded.
    QCPRAfterScroll(&QCPR);
}

void TDMCprCprpg::QCPRNewRecord(TDataSet *DataSet)
{
    const QDateTime agora = DataHoraServidor();
    // A code of 0 means no code has been drawn yet; the pre-post step draws one when the code is 0
    // or less.
    campoCprpg(DataSet, "cprcod")->SetAsInteger(0);
    campoCprpg(DataSet, "cprempparcod")->SetAsInteger(CodigoEmpresa);
    campoCprpg(DataSet, "cprfunparcod")->SetAsInteger(CodigoUsuario);
    campoCprpg(DataSet, "cprprev")->SetAsString(QStringLiteral("N"));
    campoCprpg(DataSet, "cprdemi")->SetAsDateTime(agora);
    campoCprpg(DataSet, "cprdlan")->SetAsDateTime(agora);
    campoCprpg(DataSet, "cprnat")->SetAsString(QStringLiteral("A"));
    campoCprpg(DataSet, "cprdevparcod")->SetAsInteger(0);
}

void TDMCprCprpg::QCPRAfterScroll(TDataSet *DataSet)
{
    QCPRPg.Close();
    // The instalments are reopened for the current title's code and company.
    QCPRPg.Params[0].SetValue(campoCprpg(DataSet, "cprcod")->Value());
    QCPRPg.Params[1].SetValue(campoCprpg(DataSet, "cprempparcod")->Value());
    AbreTabela(&QCPRPg);
}

void TDMCprCprpg::QCPRBeforeEdit(TDataSet *DataSet)
{
    // An open document, or one settled in any way (written off, advanced,
    // in custody): its money sits in the cash, perhaps in one movement with
    // other documents, and goes back only through its own reversal.
    const auto vivo = AbreConsulta(
        QStringLiteral("select cdecprpgcprcod from cde join doc on cdecprpgcprcod = :0 and cdecprpgcprempparcod = :1 "
                       "and doccod = cdedoccod and docempparcod = cdecprpgcprempparcod and (docsta = 'LA' or docsta in")
            + StatusDocumentoBaixado() + QStringLiteral(") limit 1"),
        QVariantList{campoCprpg(DataSet, "cprcod")->AsInteger(), campoCprpg(DataSet, "cprempparcod")->AsInteger()});
    // Any matching row refuses the edit, so the title stays in browse state.
    if (!vivo->IsEmpty())
        throw Exception(QStringLiteral("Esta conta possui parcelas que já foram efetivadas! Não é possivel alterar as "
                                       "parcelas que já foram efetivadas."));
}

void TDMCprCprpg::RecusaDuplicado()
{
    const kv::Decimal total = campoCprpg(&QCPR, "cprvt")->AsDecimal();
    // A duplicate is a title of the same company, document number, series, partner and total that
    // has at least one instalment not cancelled. The total is passed as the decimal's text and
    // cast to numeric on the server.
    const auto outro = AbreConsulta(
        QStringLiteral("select cprcod from cpr join cprpg on cprcod = cprpgcprcod and cprempparcod = "
                       "cprpgcprempparcod where cprempparcod = :0 and cprdocnum = :1 and cprdocserie = :2 and "
                       "cprparcod = :3 and cprvt = cast(:4 as numeric) and cprpgsta <> 'X' limit 1"),
        QVariantList{campoCprpg(&QCPR, "cprempparcod")->Value(), campoCprpg(&QCPR, "cprdocnum")->Value(),
                     campoCprpg(&QCPR, "cprdocserie")->Value(), campoCprpg(&QCPR, "cprparcod")->Value(),
                     total.toString()});
    if (outro->IsEmpty())
        return;
    const QString texto = QStringLiteral("Já existe um lançamento com essas mesmas caracteristicas.") + kQuebraCprpg
                        + QStringLiteral("Parceiro: ") + campoCprpg(&QCPR, "cprparcod")->AsString() + kQuebraCprpg
                        + QStringLiteral("Num Nota: ") + campoCprpg(&QCPR, "cprdocnum")->AsString() + kQuebraCprpg
                        + QStringLiteral("Série Nota: ") + campoCprpg(&QCPR, "cprdocserie")->AsString() + kQuebraCprpg
                        + QStringLiteral("Valor: ") + total.format(u"#,##0.00") + kQuebraCprpg;
    // With no handler set, a duplicate is always an error. With one, a refusal aborts the post
    // quietly, and an acceptance is remembered so that Gravar does not ask again.
    if (!AceitaDuplicado)
        throw Exception(texto);
    if (!AceitaDuplicado(texto))
        Abort();
    m_duplicadoAceito = true;
}

void TDMCprCprpg::QCPRBeforePost(TDataSet *DataSet)
{
    VerificarCamposObrigatorios(&DsCPR);
    int parcelas = 0;
    kv::Decimal soma;
    std::set<int> numeros;
    // Walks every cached instalment, leaving the cursor at the end. It counts them, sums their
    // values and collects their numbers.
    for (QCPRPg.First(); !QCPRPg.Eof(); QCPRPg.Next()) {
        ++parcelas;
        soma = soma + campoCprpg(&QCPRPg, "cprpgv")->AsDecimal();
        numeros.insert(campoCprpg(&QCPRPg, "cprpgcod")->AsInteger());
    }
    if (parcelas == 0)
        throw Exception(QStringLiteral("Uma conta deve ter ao menos uma parcela."));
    TField *total = campoCprpg(DataSet, "cprvt");
    // Compared at two decimals. For example, 33.333 + 33.333 + 33.334 formats as 100.00 and
    // matches a total of 100.
    if (soma.format(u"#0.00") != total->AsDecimal().format(u"#0.00"))
        throw TExcecaoDataSet(QStringLiteral("Valor total da conta não confere com o valor total das parcelas."), total,
                              true);
    // Numbers must be exactly 1 to n. The set 1, 2, 4 lacks 3, and the duplicated set 1, 1, 2 also
    // lacks 3, so both are refused.
    for (int i = 1; i <= parcelas; ++i)
        if (!numeros.count(i))
            throw Exception(QStringLiteral("As parcelas não estão lançadas em ordem. Observe a coluna Parc da tabela "
                                           "de parcelas.")
                            + kQuebraCprpg + QStringLiteral("Elas devem começar com 1 e ir aumentando de uma em uma."));
    const bool inserindo = DataSet->State() == dsInsert;
    if (inserindo) {
        // The flag is reset on each insert attempt, so an answer given to an earlier failed save
        // is not reused.
        m_duplicadoAceito = false;
        RecusaDuplicado();
    }
    TField *parceiro = campoCprpg(DataSet, "cprparcod");
    // The debtor follows the partner on insert, and later only when the partner changes, so a
    // debtor set on its own survives other edits.
    if (inserindo || parceiro->Value() != parceiro->OldValue())
        campoCprpg(DataSet, "cprdevparcod")->SetValue(parceiro->Value());
    TField *nota = campoCprpg(DataSet, "cpr_notafiscal");
    // An empty invoice number is filled from the document number.
    if (nota->AsString().isEmpty())
        nota->SetAsString(campoCprpg(DataSet, "cprdocnum")->AsString());
    if (inserindo) {
        // A title given back by a failed save keeps the code it drew.
        TField *codigo = campoCprpg(DataSet, "cprcod");
        if (codigo->AsInteger() <= 0)
            codigo->SetValue(RetornaValor(QStringLiteral("select nextval('seq_cpr") + QString::number(CodigoEmpresa)
                                          + QStringLiteral("')")));
        m_novo = true;
    }
}

void TDMCprCprpg::QCPRAfterPost(TDataSet *DataSet)
{
    const QVariant titulo = campoCprpg(DataSet, "cprcod")->Value();
    // The code drawn in the pre-post step is copied into every cached instalment, which still
    // carries the 0 set when it was created.
    for (QCPRPg.First(); !QCPRPg.Eof(); QCPRPg.Next()) {
        QCPRPg.Edit();
        campoCprpg(&QCPRPg, "cprpgcprcod")->SetValue(titulo);
        QCPRPg.Post();
    }
}

void TDMCprCprpg::QCPRPgNewRecord(TDataSet *DataSet)
{
    campoCprpg(DataSet, "cprpgcprempparcod")->SetValue(campoCprpg(&QCPR, "cprempparcod")->Value());
    campoCprpg(DataSet, "cprpgcprcod")->SetAsInteger(0);
    campoCprpg(DataSet, "cprpgmoradiav")->SetAsInteger(0);
    campoCprpg(DataSet, "cprpgdescv")->SetAsInteger(0);
    campoCprpg(DataSet, "cprpgsta")
        ->SetAsString(campoCprpg(&QCPR, "cprnfcod")->AsInteger() > 0 ? kv::StatusParcela::Aberta
                                                                     : kv::StatusParcela::Efetivada);
    campoCprpg(DataSet, "cprpg_d_lanc")->SetValue(campoCprpg(&QCPR, "cprdlan")->Value());
}

void TDMCprCprpg::QCPRPgBeforePost(TDataSet *DataSet)
{
    TField *valor = campoCprpg(DataSet, "cprpgv");
    // Zero, negative and empty values are all refused, as is a collection type below 1.
    if (valor->IsNull() || valor->AsDecimal() <= kv::Decimal(0))
        throw Exception(QStringLiteral("O valor da parcela deve ser maior que zero."));
    if (campoCprpg(DataSet, "cprpgtccod")->AsInteger() < 1)
        throw Exception(QStringLiteral("Informe o tipo de cobrança da parcela."));
    VerificarCamposObrigatorios(&DsCPRPg);
    campoCprpg(DataSet, "cprpgfunparcod")->SetAsInteger(CodigoUsuario);
    const QString numero = campoCprpg(DataSet, "cprpgcod")->AsString();
    const QString tipo = campoCprpg(&QCPR, "cprtipo")->AsString().trimmed();
    campoCprpg(DataSet, "cprpgparc")
        ->SetAsString(tipo == QLatin1String("CPO") || tipo == QLatin1String("CPF")
                          ? numero + QStringLiteral(" / ") + QString::number(QCPRPg.RecordCount())
                          : numero);
    campoCprpg(DataSet, "cprpgcprcod")->SetValue(campoCprpg(&QCPR, "cprcod")->Value());
}

void TDMCprCprpg::Gravar(const std::function<void()> &dependentes)
{
    // Pending edits are posted instalments first, so the title's pre-post totals and numbering
    // checks see them.
    if (QCPRPg.State() == dsEdit || QCPRPg.State() == dsInsert)
        QCPRPg.Post();
    if (QCPR.State() == dsEdit || QCPR.State() == dsInsert)
        QCPR.Post();
    TControleTransacao::IniciarTransacao(&m_lote);
    try {
        if (m_novo) {
            // The check before the post saw only what was committed then: a
            // second workstation saving the same title waits here for the
            // first one's save and then finds its title.
            ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('cpr ' || cast(:0 as text)), cast(:1 as integer))"),
                       QVariantList{campoCprpg(&QCPR, "cprempparcod")->AsInteger(),
                                    campoCprpg(&QCPR, "cprparcod")->AsInteger()});
            if (!m_duplicadoAceito)
                RecusaDuplicado();
        }
        // The title is written before its instalments, inside the same transaction as any
        // dependent work the caller passes.
        QCPR.ApplyUpdates();
        QCPRPg.ApplyUpdates();
        if (dependentes)
            dependentes();
        TControleTransacao::ConfirmarTransacao(&m_lote);
    } catch (...) {
        // On failure the caches are kept and m_novo stays set, so a retry locks and checks for a
        // duplicate again.
        TControleTransacao::DesfazerTransacao(&m_lote);
        throw;
    }
    // Committed by the caller when the transaction is the caller's.
    QCPR.CommitUpdates();
    // Clears both caches only after success, which marks the applied rows as written.
    QCPRPg.CommitUpdates();
    m_novo = false;
    m_duplicadoAceito = false;
}
