/*
 * Edits one receivable title: the title row in Titulo's QCPR, its instalments in QCPRPg and its
 * cost-centre shares in QueryRateio, which reloads whenever QCPR scrolls. Instalments come from a
 * plan or are launched one at a time, and each can first be checked against the customer's maximum
 * term through ConfirmaPrazo. Gravar checks the shares and posts pending edits. Then, inside
 * Titulo's own Gravar, it writes one document per instalment for a new title, or keeps an edited
 * title's documents in step, and writes the shares last. Excluir cancels the documents and
 * instalments in a transaction of its own. Novo or Abre must come first, since every other call
 * reads QCPR's current row.
 */
#include "finance/receivables/LancamentoReceber.h"

#include "core/MesmoDiaDoMes.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TelaDigitada.h"
#include "finance/cash/EstornoCaixa.h"
#include "finance/payables/TitulosPagar.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace {

// Line break between the lines of the term questions and of the deletion refusal.
const QString kQuebra = QStringLiteral("\r\n");

// Looks a field up by a Latin-1 name; every field access in this file goes through it.
TField *campo(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// A NULL field becomes an empty optional, otherwise its integer; used for the document's optional
// keys.
std::optional<int> inteiroOpcional(const TField *f)
{
    if (f->IsNull())
        return std::nullopt;
    return f->AsInteger();
}

// A date field's day as "yyyy-MM-dd", empty when NULL.
QString diaIso(const TField *f)
{
    return f->IsNull() ? QStringLiteral("") : f->AsDate().toString(Qt::ISODate);
}

// Same as inteiroOpcional for decimals; used for a document's discount and interest.
std::optional<kv::Decimal> valorOpcional(const TField *f)
{
    if (f->IsNull())
        return std::nullopt;
    return f->AsDecimal();
}

} // namespace

namespace kv {

// Part i of DivideParcelas gets number i+1 and a due date: MesmoDiaDoMes(primeiro, i) when
// mesmoDia, otherwise primeiro plus intervalo × i days, multiplied as qint64. With intervalo 30,
// the third instalment falls 60 days after primeiro.
std::vector<ParcelaPlano> PlanoParcelas(const Decimal &total, int quantidade, const QDate &primeiro, int intervalo,
                                        bool mesmoDia)
{
    std::vector<ParcelaPlano> plano;
    const std::vector<Decimal> partes = DivideParcelas(total, quantidade);
    for (int i = 0; i < int(partes.size()); ++i)
        plano.push_back({i + 1, partes[i], mesmoDia ? MesmoDiaDoMes(primeiro, i) : primeiro.addDays(qint64(intervalo) * i)});
    return plano;
}

// Empty only when no cli row has this partner; a NULL clipz reads 0 through coalesce, so a
// customer with no term set questions any plan with a positive term.
std::optional<int> PrazoMaximoCliente(int parceiro)
{
    const auto cliente = AbreConsulta(QStringLiteral("select coalesce(clipz, 0) from cli where cliparcod = :0"), parceiro);
    if (cliente->IsEmpty())
        return std::nullopt;
    return cliente->Fields()[0]->AsInteger();
}

// The plan's term is quantidade × intervalo: 4 instalments every 30 days reads as 120 days against
// the maximum.
QString PerguntaPrazoPlano(int intervalo, int quantidade, int prazoMaximo)
{
    return QStringLiteral("O prazo dado excede o prazo máximo do cliente.") + kQuebra
           + QStringLiteral("Prazo dado em cada pracela: ") + QString::number(intervalo) + QStringLiteral(" dias")
           + kQuebra + QStringLiteral("Quantidade de Parcelas: ") + QString::number(quantidade) + kQuebra
           + QStringLiteral("Prazo calculado : ") + QString::number(quantidade * intervalo) + QStringLiteral(" dias")
           + kQuebra + QStringLiteral("Prazo máximo do cliente: ") + QString::number(prazoMaximo)
           + QStringLiteral(" dias");
}

// The term is daysTo from launch to due date, negative when the due date comes first.
QString PerguntaPrazoVencimento(const QDate &lancamento, const QDate &vencimento, int prazoMaximo)
{
    return QStringLiteral("A data de vencimento excede o prazo máximo para esse cliente.") + kQuebra
           + QStringLiteral("Data de lançamento: ") + lancamento.toString(QStringLiteral("dd/MM/yyyy")) + kQuebra
           + QStringLiteral("Data de vencimento: ") + vencimento.toString(QStringLiteral("dd/MM/yyyy")) + kQuebra
           + QStringLiteral("Prazo calculado entre as datas: ") + QString::number(lancamento.daysTo(vencimento))
           + QStringLiteral(" dias") + kQuebra + QStringLiteral("Prazo máximo do cliente: ")
           + QString::number(prazoMaximo) + QStringLiteral(" dias");
}

} // namespace kv

// Until a title is loaded the shares' parameters are 0. Cached updates through UsRateio, keyed on
// rc_id, keep share edits in memory until gravarRateio applies them.
TLancamentoReceber::TLancamentoReceber(QObject *dono) : QObject(dono), Titulo(new TDMCprCprpg(this))
{
    QueryRateio.SetName(QStringLiteral("QueryRateio"));
    QueryRateio.SetDatabase(vuzov);
    QueryRateio.SQL.SetText(QStringLiteral("select rc_id,rc_cprcod,rc_cprempparcod,rc_conta_id,rc_cc_id,rc_perc from "
                                           "rateio_conta where rc_cprcod = :0 and rc_cprempparcod=:1"));
    QueryRateio.Params[0].SetAsInteger(0);
    QueryRateio.Params[1].SetAsInteger(0);
    QueryRateio.SetCachedUpdates(true);
    QueryRateio.SetUpdateObject(&UsRateio);
    kv::DefineAtualizacao(UsRateio, QStringLiteral("rateio_conta"),
                          {QStringLiteral("rc_id"), QStringLiteral("rc_cprcod"), QStringLiteral("rc_cprempparcod"),
                           QStringLiteral("rc_conta_id"), QStringLiteral("rc_cc_id"), QStringLiteral("rc_perc")},
                          {QStringLiteral("rc_id")});
    // Both fields are calculated by OnCalcFields and never stored.
    QueryRateio.AddField(QStringLiteral("cc_descricao"), ftString, fkCalculated, 60)
        ->SetDisplayLabel(QStringLiteral("Centro de Custo"));
    QueryRateio.AddField(QStringLiteral("valor"), ftFloat, fkCalculated)->SetDisplayLabel(QStringLiteral("Valor"));
    // The description comes from one query per record. The amount is rc_perc / 100 × the title's
    // cprvt, so 25 % of 1000.00 shows 250.00, and it follows the title's current total on each
    // calculation.
    QueryRateio.OnCalcFields = [this](TDataSet *ds) {
        const TField *cc = campo(ds, "rc_cc_id");
        campo(ds, "cc_descricao")
            ->SetValue(cc->IsNull() ? QVariant()
                                    : RetornaValor(QStringLiteral("Select cc_descricao from centro_custo where cc_id = :0"),
                                                   cc->Value()));
        campo(ds, "valor")->SetAsDecimal(campo(ds, "rc_perc")->AsDecimal() / kv::Decimal(100)
                                         * campo(&Titulo->QCPR, "cprvt")->AsDecimal());
    };
    // A new share takes the title's code, company and account; rc_id 0 marks it as still
    // unnumbered for gravarRateio.
    QueryRateio.OnNewRecord = [this](TDataSet *ds) {
        campo(ds, "rc_id")->SetAsInteger(0);
        campo(ds, "rc_cprcod")->SetValue(campo(&Titulo->QCPR, "cprcod")->Value());
        campo(ds, "rc_cprempparcod")->SetValue(campo(&Titulo->QCPR, "cprempparcod")->Value());
        campo(ds, "rc_conta_id")->SetValue(campo(&Titulo->QCPR, "cpr_conta_id")->Value());
    };
    // A share without a cost centre cannot be posted, so ValidaRateio's Post raises this before
    // any save.
    QueryRateio.BeforePost = [](TDataSet *ds) {
        if (campo(ds, "rc_cc_id")->IsNull())
            throw Exception(QStringLiteral("Informe o Centro de Custo"));
    };
    DsRateio.SetDataSet(&QueryRateio);
    // With AutoEdit off, typing in a grid cannot start an edit; edits go through NovoRateio and
    // ValorRateioAlterado.
    DsRateio.AutoEdit = false;

    // The title's shares follow it whenever it is loaded.
    Titulo->QCPR.AfterScroll = [this](TDataSet *ds) {
        // The data module's own handler runs first; then the shares are reopened with the new
        // current title's keys.
        Titulo->QCPRAfterScroll(ds);
        QueryRateio.Close();
        QueryRateio.Params[0].SetValue(campo(ds, "cprcod")->Value());
        QueryRateio.Params[1].SetValue(campo(ds, "cprempparcod")->Value());
        AbreTabela(&QueryRateio);
    };
}

void TLancamentoReceber::Novo()
{
    // An inactive dataset is first opened through AbreTitulo(0), so that Append has an open
    // dataset.
    if (!Titulo->QCPR.Active())
        Titulo->AbreTitulo(0);
    Titulo->QCPR.Append();
    campo(&Titulo->QCPR, "cprtipo")->SetAsString(QStringLiteral("CRO"));
    campo(&Titulo->QCPR, "cprmodg")->SetAsString(QStringLiteral("MA"));
    // The portfolio with the lowest code; NULL when there is none.
    campo(&Titulo->QCPR, "cpr_cart_codigo")
        ->SetValue(RetornaValor(QStringLiteral("select cart_codigo from carteiras order by cart_codigo limit 1 ")));
}

void TLancamentoReceber::Abre(int titulo, int empresa)
{
    // Pending instalment and share edits are dropped, so the loaded title starts with nothing
    // pending.
    Titulo->QCPR.Close();
    Titulo->QCPRPg.CancelUpdates();
    QueryRateio.CancelUpdates();
    Titulo->QCPR.Params[0].SetAsInteger(titulo);
    Titulo->QCPR.Params[1].SetAsInteger(empresa);
    AbreTabela(&Titulo->QCPR);
    // Called by hand so that the shares and the module's handler follow the title just opened.
    Titulo->QCPR.AfterScroll(&Titulo->QCPR);
}

bool TLancamentoReceber::Inserindo() const
{
    return Titulo->QCPR.State() == dsInsert;
}

bool TLancamentoReceber::Editando() const
{
    return Titulo->QCPR.State() == dsInsert || Titulo->QCPR.State() == dsEdit;
}

// Only a new title is renumbered by due date through RecarregaLista; an edited title keeps its
// numbers, which its documents are linked by in cde.
void TLancamentoReceber::renumera()
{
    if (Inserindo())
        RecarregaLista(&Titulo->DsCPRPg, QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"));
}

int TLancamentoReceber::QuantidadeParcelas() const
{
    // 0 while the instalments are closed.
    return Titulo->QCPRPg.Active() ? Titulo->QCPRPg.RecordCount() : 0;
}

bool TLancamentoReceber::GerarParcelas(int quantidade, const QDate &primeiro, int intervalo, bool mesmoDia,
                                       int cobranca)
{
    TQuery &parcelas = Titulo->QCPRPg;
    // A count of 0 or less clears the instalments and succeeds without any term question.
    if (quantidade <= 0) {
        ApagaRegistros(&Titulo->DsCPRPg);
        return true;
    }
    const auto plano = kv::PlanoParcelas(campo(&Titulo->QCPR, "cprvt")->AsDecimal(), quantidade, primeiro, intervalo,
                                         mesmoDia);
    // More instalments than cents: the later ones would be 0 and refused one
    // by one, half the plan already in place of the instalments there were.
    for (const kv::ParcelaPlano &p : plano)
        if (p.Valor <= kv::Decimal(0))
            throw Exception(QStringLiteral("O valor da parcela deve ser maior que zero."));
    // The question comes before any deletion, so a no leaves the existing instalments as they
    // were. The plan's term uses intervalo even when mesmoDia is set.
    if (ConfirmaPrazo) {
        const std::optional<int> prazo = kv::PrazoMaximoCliente(campo(&Titulo->QCPR, "cprparcod")->AsInteger());
        if (prazo && *prazo < quantidade * intervalo
            && !ConfirmaPrazo(kv::PerguntaPrazoPlano(intervalo, quantidade, *prazo)))
            return false;
    }
    // The old instalments are deleted only after every check has passed.
    ApagaRegistros(&Titulo->DsCPRPg);
    // Every instalment takes the title's issue date as its competence.
    const QVariant competencia = campo(&Titulo->QCPR, "cprdemi")->Value();
    for (const kv::ParcelaPlano &p : plano) {
        parcelas.Append();
        campo(&parcelas, "cprpgcod")->SetAsInteger(p.Numero);
        campo(&parcelas, "cprpgv")->SetAsDecimal(p.Valor);
        campo(&parcelas, "cprpgdvenc")->SetAsDate(p.Vencimento);
        campo(&parcelas, "cprpg_d_competencia")->SetValue(competencia);
        campo(&parcelas, "cprpgtccod")->SetAsInteger(cobranca);
        parcelas.Post();
    }
    return true;
}

bool TLancamentoReceber::LocalizaParcela(int numero)
{
    return Titulo->QCPRPg.Active() && Titulo->QCPRPg.Locate(QStringLiteral("cprpgcod"), numero);
}

bool TLancamentoReceber::LancarParcela(int numero, const kv::Decimal &valor, const QDate &vencimento, int cobranca,
                                       const QDate &competencia)
{
    // Each check raises its message before anything is touched.
    if (numero <= 0)
        throw Exception(QStringLiteral("Informe o número da parcela."));
    if (valor <= kv::Decimal(0))
        throw Exception(QStringLiteral("O valor da parcela deve ser maior que zero."));
    if (cobranca <= 0)
        throw Exception(QStringLiteral("Informe o tipo de cobrança da parcela."));
    if (!vencimento.isValid())
        throw Exception(QStringLiteral("A data está incorreta."));
    // The term is counted from the day of cprdlan, its time dropped.
    if (ConfirmaPrazo) {
        const std::optional<int> prazo = kv::PrazoMaximoCliente(campo(&Titulo->QCPR, "cprparcod")->AsInteger());
        const QDate lancamento = campo(&Titulo->QCPR, "cprdlan")->AsDateTime().date();
        if (prazo && *prazo < lancamento.daysTo(vencimento)
            && !ConfirmaPrazo(kv::PerguntaPrazoVencimento(lancamento, vencimento, *prazo)))
            return false;
    }
    TQuery &parcelas = Titulo->QCPRPg;
    // An existing number is edited in place; any other number is appended.
    if (LocalizaParcela(numero))
        parcelas.Edit();
    else
        parcelas.Append();
    campo(&parcelas, "cprpgcod")->SetAsInteger(numero);
    campo(&parcelas, "cprpgv")->SetAsDecimal(valor);
    campo(&parcelas, "cprpgdvenc")->SetAsDate(vencimento);
    // Every launch resets the original due date to the new one and zeroes the interest and the
    // discount.
    campo(&parcelas, "cprpgdvenco")->SetAsDate(vencimento);
    campo(&parcelas, "cprpgtccod")->SetAsInteger(cobranca);
    campo(&parcelas, "cprpgmoradiav")->SetAsInteger(0);
    campo(&parcelas, "cprpgdescv")->SetAsInteger(0);
    campo(&parcelas, "cprpg_d_competencia")->SetAsDate(competencia);
    // The charge type's description is looked up for display.
    campo(&parcelas, "tcdes")->SetValue(RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"), cobranca));
    // A refused post is cancelled so that the dataset leaves insert or edit state without keeping
    // the refused values; the error then goes to the caller.
    try {
        parcelas.Post();
    } catch (...) {
        parcelas.Cancel();
        throw;
    }
    // Renumbering after the post places the new instalment by its due date.
    renumera();
    return true;
}

void TLancamentoReceber::ExcluirParcela()
{
    TQuery &parcelas = Titulo->QCPRPg;
    // Nothing to do on an empty list.
    if (parcelas.IsEmpty())
        return;
    // A written-off instalment is never deleted.
    if (campo(&parcelas, "cprpgsta")->AsString() == kv::StatusParcela::Baixada)
        throw Exception(QStringLiteral("Esta parcela já foi baixada. Não poderá ser excluída."));
    parcelas.Delete();
    renumera();
}

void TLancamentoReceber::NovoRateio()
{
    QueryRateio.Append();
}

// Recalculates only while the share is in insert or edit state; in browse state nothing changes.
void TLancamentoReceber::PercentualAlterado()
{
    // The calculated amount follows the percentage on the next calculation.
    if (QueryRateio.State() == dsEdit || QueryRateio.State() == dsInsert)
        QueryRateio.OnCalcFields(&QueryRateio);
}

// The typed amount becomes a percentage, valor × 100 / total: 250.00 of 1000.00 gives 25. A zero
// total is refused before the division.
void TLancamentoReceber::ValorRateioAlterado(const kv::Decimal &valor)
{
    const kv::Decimal total = campo(&Titulo->QCPR, "cprvt")->AsDecimal();
    if (total == kv::Decimal(0))
        throw Exception(QStringLiteral("Informe o valor total da conta antes do valor do rateio."));
    // A browsed share is put in edit so that its percentage can be written.
    if (QueryRateio.State() != dsEdit && QueryRateio.State() != dsInsert)
        QueryRateio.Edit();
    campo(&QueryRateio, "rc_perc")->SetAsDecimal(valor * kv::Decimal(100) / total);
    PercentualAlterado();
}

// Adds up every loaded share's percentage and its amount, perc / 100 × cprvt; both stay at their
// defaults while the shares are closed.
kv::TotaisRateio TLancamentoReceber::TotalizarRateio()
{
    kv::TotaisRateio totais;
    if (!QueryRateio.Active())
        return totais;
    const kv::Decimal total = campo(&Titulo->QCPR, "cprvt")->AsDecimal();
    for (int i = 1; i <= QueryRateio.RecordCount(); ++i) {
        kv::Decimal perc;
        kv::Decimal::fromVariant(QueryRateio.ValueAt(i, campo(&QueryRateio, "rc_perc")), &perc);
        totais.Percentual = totais.Percentual + perc;
        totais.Valor = totais.Valor + perc / kv::Decimal(100) * total;
    }
    return totais;
}

// Posting first counts the share being typed. Shares of 33.33, 33.33 and 33.33 total 99.99 and are
// refused, while no shares at all (0 %) pass.
void TLancamentoReceber::ValidaRateio()
{
    if (QueryRateio.State() == dsEdit || QueryRateio.State() == dsInsert)
        QueryRateio.Post();
    // As the total shows under the grid, with two decimals.
    const kv::Decimal perc = TotalizarRateio().Percentual.round(2);
    if (perc > kv::Decimal(0) && perc != kv::Decimal(100))
        throw Exception(QStringLiteral("O Rateio não está totalizando 100%"));
}

// The statuses go as one comma-joined parameter that string_to_array splits back, so one query
// takes a list of any length.
bool TLancamentoReceber::TemDocumento(const QStringList &status) const
{
    return ExisteRegistro(QStringLiteral("select 1 from cde join doc on doccod = cdedoccod and docempparcod = "
                                         "cdecprpgcprempparcod where cdecprpgcprcod = :0 and cdecprpgcprempparcod = :1 "
                                         "and docsta = any(string_to_array(:2, ','))"),
                          QVariantList{campo(&Titulo->QCPR, "cprcod")->AsInteger(),
                                       campo(&Titulo->QCPR, "cprempparcod")->AsInteger(),
                                       status.join(QLatin1Char(','))});
}

// Builds the document from the title's current row and QCPRPg's current instalment, so the caller
// positions the instalment first. Both number and invoice take cprdocnum; NULL dates become null
// QDates and NULL keys empty optionals.
void TLancamentoReceber::gerarDocumento()
{
    const TDataSet *t = &Titulo->QCPR;
    const TDataSet *p = &Titulo->QCPRPg;
    kv::DocumentoPagar d;
    d.empresa = campo(t, "cprempparcod")->AsInteger();
    d.titulo = campo(t, "cprcod")->AsInteger();
    d.parcela = campo(p, "cprpgcod")->AsInteger();
    d.tipo = campo(t, "cprtipo")->AsString();
    d.situacao = kv::StatusDoc::Lancado;
    d.momento = campo(t, "cprdlan")->AsDateTime();
    d.funcionario = CodigoUsuario;
    d.emissao = campo(t, "cprdemi")->AsDateTime();
    d.vencimento = campo(p, "cprpgdvenc")->AsDate();
    d.vencimentoOriginal = campo(p, "cprpgdvenco")->IsNull() ? QDate() : campo(p, "cprpgdvenco")->AsDate();
    d.valor = campo(p, "cprpgv")->AsDecimal();
    d.cobranca = campo(p, "cprpgtccod")->AsInteger();
    d.desconto = valorOpcional(campo(p, "cprpgdescv"));
    d.juros = valorOpcional(campo(p, "cprpgmoradiav"));
    d.credor = campo(t, "cprparcod")->AsInteger();
    d.observacao = campo(t, "cprobs")->AsString();
    d.competencia = campo(p, "cprpg_d_competencia")->IsNull() ? QDate() : campo(p, "cprpg_d_competencia")->AsDate();
    d.carteira = campo(t, "cpr_cart_codigo")->AsInteger();
    d.conta = inteiroOpcional(campo(t, "cpr_conta_id"));
    d.centroCusto = inteiroOpcional(campo(t, "cpr_cc_id"));
    d.notaFiscal = campo(t, "cprdocnum")->AsString();
    d.numero = d.notaFiscal;
    d.parcelaTexto = campo(p, "cprpgparc")->AsString();
    d.representante = inteiroOpcional(campo(t, "cprrcaparcod"));
    kv::LancaDocumentoPagar(d);
}

namespace {

// A document leaves the receivables: its write-off history and cash
// movements go (it may have been written off), then the given status with
// its history row.
void retiraBaixa(int documento, int empresa)
{
    // Removes the document's write-off ('BA') history rows, then reverses its cash movements with
    // the given reason.
    ExecutaSQL(QStringLiteral("delete from docs where docsdoccod=:0 and docsdocempparcod=:1 and docsdocsta='BA'"),
               QVariantList{documento, empresa});
    kv::EstornaMovimentosDoDocumento(empresa, documento, QStringLiteral("Estorno pela exclusão da parcela."));
}

void historico(int documento, int empresa, const QString &status)
{
    // History row stamped with the server's date and time and the current user.
    kv::InsereHistoricoDocumento(empresa, documento, status, DataHoraServidor(), CodigoUsuario);
}

} // namespace

// Runs inside Gravar's transaction, for an edited title only.
void TLancamentoReceber::manterDocumentos()
{
    const TDataSet *t = &Titulo->QCPR;
    const int empresa = campo(t, "cprempparcod")->AsInteger();
    const int titulo = campo(t, "cprcod")->AsInteger();
    const QVariantList chave{empresa, titulo};
    // Another workstation may have written a document off since the edit
    // began: the title and its documents are locked, then read again.
    ExecutaSQL(QStringLiteral("select cprcod from cpr where cprempparcod = :0 and cprcod = :1 for update"), chave);
    // Documents are locked in doccod order, so two workstations take the same rows in the same
    // order.
    ExecutaSQL(QStringLiteral("select doccod from doc join cde on cdedoccod = doccod and cdecprpgcprempparcod = "
                              "docempparcod where cdecprpgcprempparcod = :0 and cdecprpgcprcod = :1 order by doccod for "
                              "update of doc"),
               chave);
    // With the rows locked, the module's before-edit handler runs again on current data.
    Titulo->QCPRBeforeEdit(&Titulo->QCPR);

    // Copies the title's partner and notes onto every linked document, updating only rows that
    // differ; IS DISTINCT FROM makes NULL compare as a value.
    ExecutaSQL(QStringLiteral("update doc set docdevparcod = v.parceiro, docobs = v.obs from cde, (select cast(:0 as "
                              "integer) as parceiro, cast(:1 as text) as obs) v where cdedoccod = doccod and "
                              "cdecprpgcprempparcod = docempparcod and cdecprpgcprempparcod = :2 and cdecprpgcprcod = "
                              ":3 and (docdevparcod is distinct from v.parceiro or docobs is distinct from v.obs)"),
               QVariantList{campo(t, "cprparcod")->Value(), campo(t, "cprobs")->Value(), empresa, titulo});

    // Instalments deleted here (their rows are gone now): their live
    // documents leave the receivables and lose their link.
    const auto removidos = AbreConsulta(
        QStringLiteral("select cdecprpgcod, doccod from cde join doc on doccod = cdedoccod and docempparcod = "
                       "cdecprpgcprempparcod where cdecprpgcprempparcod = :0 and cdecprpgcprcod = :1 and docsta not "
                       "in ('RN','EX') and not exists (select 1 from cprpg where cprpgcprempparcod = "
                       "cdecprpgcprempparcod and cprpgcprcod = cdecprpgcprcod and cprpgcod = cdecprpgcod) order by "
                       "doccod"),
        chave);
    // Each live document (status not RN or EX) whose instalment row no longer exists loses its
    // write-off, becomes EX with a note, gets a Cancelado history row and loses its cde link.
    for (removidos->First(); !removidos->Eof(); removidos->Next()) {
        const int documento = removidos->Fields()[1]->AsInteger();
        retiraBaixa(documento, empresa);
        ExecutaSQL(QStringLiteral("update doc set docsta='EX', docobs=docobs||' - A Parcela deste documento foi "
                                  "excluída na tela de Conta' where doccod=:0 and docempparcod=:1"),
                   QVariantList{documento, empresa});
        historico(documento, empresa, kv::StatusDoc::Cancelado);
        ExecutaSQL(QStringLiteral("delete from cde where cdecprpgcprempparcod = :0 and cdecprpgcprcod = :1 and "
                                  "cdecprpgcod = :2 and cdedoccod = :3"),
                   QVariantList{empresa, titulo, removidos->Fields()[0]->AsInteger(), documento});
    }
}

// Order: shares checked, state kept, instalment and title posted, then one transaction for
// documents and shares, and finally a reload.
void TLancamentoReceber::Gravar()
{
    TDMCprCprpg &m = *Titulo;
    // A share error raises before anything is posted or written.
    ValidaRateio();
    // A save that does not go through gives the title, its instalments and
    // its apportionment back as typed: a new title still new, with the code
    // its post drew for the next attempt.
    kv::TelaDigitada digitada(nullptr, {&m.QCPR, &m.QCPRPg, &QueryRateio});
    // The snapshot is taken before any post, with the current new-title flag.
    digitada.Guarda(m_novoTitulo);
    digitada.MantemChave(m.QCPR, QStringLiteral("cprcod"));
    // The instalment being typed is posted before the title. Only a title still in insert state
    // sets m_novoTitulo again, so a title posted by a failed earlier attempt keeps the flag.
    if (m.QCPRPg.State() == dsEdit || m.QCPRPg.State() == dsInsert)
        m.QCPRPg.Post();
    if (m.QCPR.State() == dsInsert || m.QCPR.State() == dsEdit) {
        m_novoTitulo = m.QCPR.State() == dsInsert;
        m.QCPR.Post();
    }
    // Both values are read before the transaction. With no instalment changes, the loop is skipped
    // and no document is created or renegotiated.
    const bool novo = m_novoTitulo;
    const bool parcelasAlteradas = m.QCPRPg.UpdatesPending();
    m.Gravar([&] {
        if (ManterDocumentos && !novo)
            manterDocumentos();
        if (parcelasAlteradas) {
            for (m.QCPRPg.First(); !m.QCPRPg.Eof(); m.QCPRPg.Next()) {
                // A new title gets one document per instalment.
                if (novo) {
                    gerarDocumento();
                    continue;
                }
                if (!ManterDocumentos)
                    continue;
                const TDataSet *p = &m.QCPRPg;
                // Compares the instalment's latest live document (highest doccod) with its amount,
                // interest and discount rounded to cents, and with its due date, charge type and
                // competence. A NULL date goes as an empty string that nullif turns into NULL, so
                // NULL matches NULL.
                const auto vivo = AbreConsulta(
                    QStringLiteral("select doccod, docsta, round(docv, 2) = round(cast(:0 as numeric), 2) and "
                                   "docdvenc::date is not distinct from cast(nullif(cast(:1 as text), '') as date) and "
                                   "doctccod is not distinct from cast(:2 as integer) and round(coalesce(docjuros, 0), "
                                   "2) = round(cast(:3 as numeric), 2) and round(coalesce(docdesc, 0), 2) = "
                                   "round(cast(:4 as numeric), 2) and doc_d_competencia::date is not distinct from "
                                   "cast(nullif(cast(:5 as text), '') as date) from cde join doc on doccod = cdedoccod "
                                   "and docempparcod = cdecprpgcprempparcod where cdecprpgcprempparcod = :6 and "
                                   "cdecprpgcprcod = :7 and cdecprpgcod = :8 and docsta not in ('RN','EX') order by "
                                   "doccod desc limit 1"),
                    QVariantList{campo(p, "cprpgv")->AsDecimal().toString(), diaIso(campo(p, "cprpgdvenc")),
                                 campo(p, "cprpgtccod")->AsInteger(), campo(p, "cprpgmoradiav")->AsDecimal().toString(),
                                 campo(p, "cprpgdescv")->AsDecimal().toString(), diaIso(campo(p, "cprpg_d_competencia")),
                                 campo(p, "cprpgcprempparcod")->AsInteger(), campo(p, "cprpgcprcod")->AsInteger(),
                                 campo(p, "cprpgcod")->AsInteger()});
                // Nothing is done when the instalment has no live document or every compared value
                // matches; such an instalment gets no document here.
                if (vivo->IsEmpty() || vivo->Fields()[2]->AsBoolean())
                    continue;
                const int documento = vivo->Fields()[0]->AsInteger();
                const int empresa = campo(p, "cprpgcprempparcod")->AsInteger();
                // A written-off document first loses its write-off, then becomes RN with a
                // Renegociado history row, and a new document is issued for the instalment.
                if (vivo->Fields()[1]->AsString() == kv::StatusDoc::Baixado)
                    retiraBaixa(documento, empresa);
                ExecutaSQL(QStringLiteral("update doc set docsta='RN' where doccod=:0 and docempparcod=:1"),
                           QVariantList{documento, empresa});
                historico(documento, empresa, kv::StatusDoc::Renegociado);
                gerarDocumento();
            }
        }
        // Shares are written last, in the same transaction.
        gravarRateio();
    });
    // Reached only when the transaction succeeded; a throw skips it and leaves the shares pending.
    QueryRateio.CommitUpdates();
    digitada.Gravada();
    m_novoTitulo = false;
    // Reloading drops pending state and brings back numbers and values as stored.
    Abre(campo(&m.QCPR, "cprcod")->AsInteger(), campo(&m.QCPR, "cprempparcod")->AsInteger());
}

// Every share row is edited, changed or not. The title code is filled only where it is 0 (a title
// new at the time of typing), the company always, and an rc_id of 0 gets the next value of
// seq_rateio_conta; then the whole cache is applied.
void TLancamentoReceber::gravarRateio()
{
    if (!QueryRateio.Active() || !QueryRateio.UpdatesPending())
        return;
    const QVariant titulo = campo(&Titulo->QCPR, "cprcod")->Value();
    const QVariant empresa = campo(&Titulo->QCPR, "cprempparcod")->Value();
    for (QueryRateio.First(); !QueryRateio.Eof(); QueryRateio.Next()) {
        QueryRateio.Edit();
        if (campo(&QueryRateio, "rc_cprcod")->AsInteger() == 0)
            campo(&QueryRateio, "rc_cprcod")->SetValue(titulo);
        campo(&QueryRateio, "rc_cprempparcod")->SetValue(empresa);
        if (campo(&QueryRateio, "rc_id")->AsInteger() == 0)
            campo(&QueryRateio, "rc_id")->SetValue(RetornaValor(QStringLiteral("select nextval('seq_rateio_conta');")));
        QueryRateio.Post();
    }
    QueryRateio.ApplyUpdates();
}

// The title row stays: its documents become EX with one history row each, and every instalment
// gets status 'X'.
void TLancamentoReceber::Excluir()
{
    const QVariantList chave{campo(&Titulo->QCPR, "cprcod")->AsInteger(),
                             campo(&Titulo->QCPR, "cprempparcod")->AsInteger()};
    TControleTransacao::IniciarTransacao(this);
    try {
        // Locked before the check, so that a write-off from another
        // workstation either comes first and refuses this, or waits.
        ExecutaSQL(QStringLiteral("select doccod from doc where doccod in (select cdedoccod from cde where "
                                  "cdecprpgcprcod=:0 and cdecprpgcprempparcod=:1) order by doccod for update"),
                   chave);
        // Checked after the lock, so any write-off already stored is seen.
        if (TemDocumento(StatusBaixados()))
            throw Exception(QStringLiteral("Exclusão cancelada!") + kQuebra
                            + QStringLiteral("Esta conta possui parcelas que já foram baixadas; primeiro, deve-se "
                                             "estornar a baixa destas parcelas !"));
        // Stamps the status date with now() and appends a note to the notes.
        ExecutaSQL(QStringLiteral("update doc set docsta='EX', docdsta=now(), docobs=docobs||' * Documento excluído "
                                  "pela tela Manutenção de contas' where doccod in (select cdedoccod from cde where "
                                  "cdecprpgcprcod=:0 and cdecprpgcprempparcod=:1)"),
                   chave);
        // One EX history row per linked document, through distinct.
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) select "
                                  "distinct docempparcod,doccod,'EX',now(),:0 from doc where doccod in (select "
                                  "cdedoccod from cde where cdecprpgcprcod=:1 and cdecprpgcprempparcod=:2)"),
                   QVariantList{CodigoUsuario, chave[0], chave[1]});
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta='X' where cprpgcprcod=:0 and cprpgcprempparcod=:1"), chave);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // Any failure rolls back every statement above before the error goes on.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The reload shows the cancelled statuses.
    Abre(chave[0].toInt(), chave[1].toInt());
}
