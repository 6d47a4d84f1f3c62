/*
 * Keeps the payment side of a goods entry without its window. ParcelasEntrada hooks the cached
 * instalment rows, checks the panel's fields before a row is added, renumbers the rows by due date
 * and sums their values. On save, DaNota gathers the header values and LancaPagarEntrada writes
 * the title. It then stamps each row with the title key and its "k / n" label, writes each
 * instalment, and writes each document when no authorisation is needed. LancaPagarDespesa writes
 * one title, one instalment and one document per expense. PagarDaEntrada gives the condition that
 * finds these payables again for a deletion.
 */
#include "purchasing/entry/PagarEntrada.h"

#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasData.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/payables/TitulosPagar.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace pagarentrada {

using kv::Decimal;

// Used as the observation of the entry's title. The expense title uses the next constant, and the
// documents use the default observation set in documento.
const char *const kObservacaoTitulo = "Referente a entrada de Mercadoria";
const char *const kObservacaoTituloDespesa = "Referente a despesas de entrada de Mercadorias";

using kv::DataHoraCampo;
using kv::DecimalCampo;
using kv::InteiroCampo;

// Throws nothing of its own: the field name must exist in the dataset.
QDate data(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDate();
}

// The document of an instalment as the goods entry writes it; the callers
// set what differs between the entry and its expenses.
kv::DocumentoPagar documento(const kv::DadosPagarEntrada &d, int titulo, int parcela)
{
    // The discount and interest start at zero, the competence is the server's day, and the wallet
    // is 1. Every field here is shared by the entry's documents and the expense's document.
    kv::DocumentoPagar doc;
    doc.empresa = d.empresa;
    doc.titulo = titulo;
    doc.parcela = parcela;
    doc.tipo = QStringLiteral("CPF");
    doc.momento = d.momento;
    doc.funcionario = d.funcionario;
    doc.desconto = Decimal();
    doc.juros = Decimal();
    doc.competencia = DataHoraServidor().date();
    doc.carteira = 1;
    doc.observacao = QString::fromLatin1(kv::ObservacaoDespesaPadrao);
    return doc;
}

} // namespace pagarentrada

namespace kv {

bool PagarExigeAutorizacao(int empresa)
{
    // The flag is trimmed and compared with "S", so a null, blank or any other value means no
    // authorisation is needed.
    return RetornaValor(QStringLiteral("select confusaautorizacaocpag from conf where confempparcod = :0"), empresa)
               .toString()
               .trimmed()
           == QLatin1String("S");
}

ParcelasEntrada::ParcelasEntrada(TQuery &cabecalho, TQuery &parcelas) : Cabecalho(cabecalho), Parcelas(parcelas)
{
    // Both handlers capture this object, so it must outlive the query's use of these events.
    Parcelas.OnNewRecord = [this](TDataSet *d) { ParcelasNewRecord(d); };
    Parcelas.BeforePost = [this](TDataSet *d) { ParcelasBeforePost(d); };
}

int ParcelasEntrada::Empresa() const
{
    return EmpresaDaEntrada(Cabecalho);
}

bool ParcelasEntrada::ValidaParcela(const DadosOperacao &operacao, const QDate &hoje)
{
    using C = CampoParcelaEntrada;
    // The lambda shows the message, sets the field to focus and returns false, so each check below
    // ends in one statement.
    const auto recusa = [this](const char *mensagem, C campo) {
        Mensagem(QString::fromUtf8(mensagem), 4);
        Foco = campo;
        return false;
    };
    // The focus is reset on entry, so a pass leaves no focus from an earlier refusal.
    Foco = C::Nenhum;
    if (operacao.codigo <= 0)
        return recusa("Informe a operação da nota fiscal de compra.", C::Nenhum);
    if (SoDigitos(Painel.Vencimento).isEmpty())
        return recusa("Informe uma data de vencimento válida", C::Vencimento);
    if (Painel.Parcela.trimmed().isEmpty())
        return recusa("Informe o Número da Parcela.", C::Parcela);
    if (Painel.Cobranca.trimmed().isEmpty())
        return recusa("Informe o Tipo de Cobrança.", C::Cobranca);
    // A number, a code or a value that is no number is refused as such,
    // before any question and before the row is touched.
    const struct {
        bool numero;
        const char *rotulo;
        C campo;
    } digitados[] = {{LeInteiroDigitado(Painel.Parcela, nullptr), "Parcela", C::Parcela},
                     {LeInteiroDigitado(Painel.Cobranca, nullptr), "Tipo de Cobrança", C::Cobranca},
                     {TextoNumerico(Painel.Valor), "Valor", C::Valor}};
    // All three parses run first, then the first one that fails is reported, checked in the order
    // Parcela, Cobranca, Valor.
    for (const auto &d : digitados)
        if (!d.numero) {
            Mensagem(ValorInvalidoCampo(QString::fromUtf8(d.rotulo)), 4);
            Foco = d.campo;
            return false;
        }
    // A value that reaches this point empty becomes "0", so it ends at the refusal for a value
    // above zero below.
    if (Painel.Valor.trimmed().isEmpty())
        Painel.Valor = QStringLiteral("0");
    Painel.Vencimento = FormataData(Painel.Vencimento);
    // The focus is moved here without a message of its own.
    if (!ValidaData(Painel.Vencimento)) {
        Foco = C::Vencimento;
        return false;
    }
    // After FormataData the text is in dd/MM/yyyy, so this parse matches what ValidaData accepted.
    const QDate vencimento = QDate::fromString(Painel.Vencimento, QStringLiteral("dd/MM/yyyy"));
    // The question is asked only once per entry. After a yes, VencimentoPassadoAceito stays true,
    // so later instalments with past dates pass without asking.
    if (vencimento < hoje && !VencimentoPassadoAceito) {
        if (Mensagem(QStringLiteral("A data de vencimento é anterior à data atual.\r\nDeseja lançar mesmo assim?"),
                     16)
            != mrYes) {
            Foco = C::Vencimento;
            return false;
        }
        VencimentoPassadoAceito = true;
    }
    if (TextoParaValor(Painel.Valor).sign() <= 0)
        return recusa("O valor deve ser maior que zero.", C::Valor);
    return true;
}

void ParcelasEntrada::Renumera()
{
    // RecarregaLista works through a data source, so a temporary one wraps the rows. It rebuilds
    // them keyed on cprpgcod and ordered by cprpgdvenc, and the row handlers below skip their work
    // while RecarregandoLista is set.
    TDataSource fonte;
    fonte.SetDataSet(&Parcelas);
    RecarregaLista(&fonte, QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"));
}

Decimal ParcelasEntrada::Total() const
{
    // A closed query sums to zero.
    Decimal total;
    if (!Parcelas.Active())
        return total;
    const TField *valor = Parcelas.FieldByName(QStringLiteral("cprpgv"));
    // The rows are read by position (1 to RecordCount), so the current row and any edit in
    // progress are not moved.
    for (int i = 1; i <= Parcelas.RecordCount(); ++i) {
        Decimal v;
        Decimal::fromVariant(Parcelas.ValueAt(i, valor), &v);
        total += v;
    }
    return total;
}

void ParcelasEntrada::ParcelasNewRecord(TDataSet *DataSet)
{
    // A row rebuilt by the renumbering gets its values copied.
    if (RecarregandoLista)
        return;
    // The authorisation is read again for each new row, so the latest row's reading is what the
    // save follows.
    Autorizacao = PagarExigeAutorizacao(Empresa());
    DataSet->FieldByName(QStringLiteral("cprpgcprempparcod"))->SetAsInteger(Empresa());
    // The title key is 0 until LancaPagarEntrada writes the real key on save.
    DataSet->FieldByName(QStringLiteral("cprpgcprcod"))->SetAsInteger(0);
    // P means pending authorisation and E means no authorisation is needed, the same values the
    // save writes again.
    DataSet->FieldByName(QStringLiteral("cprpgsta"))
        ->SetAsString(Autorizacao ? QStringLiteral("P") : QStringLiteral("E"));
}

void ParcelasEntrada::ParcelasBeforePost(TDataSet *DataSet)
{
    if (RecarregandoLista)
        return;
    TField *vencimento = DataSet->FieldByName(QStringLiteral("cprpgdvenc"));
    // A date that fails the check aborts the post, leaving the row in edit.
    if (!vencimento->IsNull() && !ValidaData(vencimento->AsDate().toString(QStringLiteral("dd/MM/yyyy"))))
        Abort();
    // The original due date and the competence always follow the current due date.
    for (const char *c : {"cprpgdvenco", "cprpg_d_competencia"})
        DataSet->FieldByName(QString::fromLatin1(c))->SetValue(vencimento->Value());
    for (const char *c : {"cprpgmoradiav", "cprpgdescv"})
        DataSet->FieldByName(QString::fromLatin1(c))->SetAsDecimal(Decimal());
    // Each post stamps the server's time as the posting moment, including the posts that
    // LancaPagarEntrada makes on save.
    DataSet->FieldByName(QStringLiteral("cprpg_d_lanc"))->SetAsDateTime(DataHoraServidor());
}

DadosPagarEntrada DadosPagarEntrada::DaNota(const TDataSet &nota, int conta, int centroCusto, const QDateTime &momento)
{
    using namespace pagarentrada;
    DadosPagarEntrada d;
    d.empresa = InteiroCampo(nota, "nfempparcod");
    d.nfcod = InteiroCampo(nota, "nfcod");
    d.parceiro = InteiroCampo(nota, "nfparcod");
    d.numero = InteiroCampo(nota, "nfnum");
    d.serie = nota.FieldByName(QStringLiteral("nfserie"))->AsString().trimmed();
    d.emissao = DataHoraCampo(nota, "nfdtemi");
    d.lancamento = DataHoraCampo(nota, "nfcadhorario");
    d.conta = conta;
    d.centroCusto = centroCusto;
    d.momento = momento;
    // The user comes from the session rather than the note, so it is the person saving.
    d.funcionario = CodigoUsuario;
    return d;
}

int LancaPagarEntrada(TDataSet &parcelas, const DadosPagarEntrada &d, bool autorizacao)
{
    using namespace pagarentrada;
    TituloPagar t;
    t.empresa = d.empresa;
    // The key is taken before the title is written, and it is then stamped on every row and
    // instalment.
    t.codigo = NumeroTituloPagar(d.empresa);
    t.tipo = QStringLiteral("CPF");
    t.modeloGerador = QStringLiteral("NF");
    t.nota = d.nfcod;
    t.parceiro = t.credor = d.parceiro;
    t.documento = d.numero;
    t.serie = d.serie;
    t.notaFiscal = QString::number(d.numero);
    t.emissao = d.emissao;
    t.lancamento = d.lancamento;
    // The title's value is the sum of the rows, computed in a first pass before the title is
    // written.
    PercorreLinhas(parcelas, [&] { t.valor += DecimalCampo(parcelas, "cprpgv"); });
    t.observacao = QString::fromLatin1(kObservacaoTitulo);
    t.funcionario = d.funcionario;
    t.conta = d.conta;
    t.centroCusto = d.centroCusto;
    // Authorisation gives P. Otherwise the title is A, while its instalments get E below.
    t.situacao = autorizacao ? QStringLiteral("P") : QStringLiteral("A");
    LancaTituloPagar(t);

    // The count is taken before the loop, so with four rows the labels run "1 / 4" to "4 / 4".
    const int quantas = parcelas.RecordCount();
    int k = 0;
    PercorreLinhas(parcelas, [&] {
        ++k;
        parcelas.Edit();
        parcelas.FieldByName(QStringLiteral("cprpgcprcod"))->SetAsInteger(t.codigo);
        parcelas.FieldByName(QStringLiteral("cprpgparc"))->SetAsString(QStringLiteral("%1 / %2").arg(k).arg(quantas));
        parcelas.FieldByName(QStringLiteral("cprpgsta"))
            ->SetAsString(autorizacao ? QStringLiteral("P") : QStringLiteral("E"));
        // The post runs ParcelasBeforePost, which sets the original due date, competence, zero
        // interest and discount, and the posting time. The instalment below reads those values
        // back.
        parcelas.Post();
        ParcelaPagar p;
        p.empresa = d.empresa;
        p.titulo = t.codigo;
        p.numero = InteiroCampo(parcelas, "cprpgcod");
        p.vencimento = data(parcelas, "cprpgdvenc");
        p.vencimentoOriginal = data(parcelas, "cprpgdvenco");
        p.valor = DecimalCampo(parcelas, "cprpgv");
        p.cobranca = InteiroCampo(parcelas, "cprpgtccod");
        p.situacao = parcelas.FieldByName(QStringLiteral("cprpgsta"))->AsString();
        p.lancamento = DataHoraCampo(parcelas, "cprpg_d_lanc");
        p.competencia = DataHoraCampo(parcelas, "cprpg_d_competencia");
        p.moraDia = DecimalCampo(parcelas, "cprpgmoradiav");
        p.desconto = DecimalCampo(parcelas, "cprpgdescv");
        p.parcela = parcelas.FieldByName(QStringLiteral("cprpgparc"))->AsString();
        LancaParcelaPagar(p);
        // This return leaves only this row's callback, so the loop goes on. With authorisation, no
        // row gets a document.
        if (autorizacao)
            return;
        // Linked to the instalment's own number, which the renumbering
        // keeps equal to its position.
        DocumentoPagar doc = documento(d, t.codigo, p.numero);
        // The document's emission and credit side come from the header, and its instalment label
        // is the row's "k / n".
        doc.emissao = d.emissao;
        doc.vencimento = doc.vencimentoOriginal = p.vencimento;
        doc.valor = p.valor;
        doc.cobranca = p.cobranca;
        doc.credor = d.parceiro;
        doc.conta = d.conta;
        doc.centroCusto = d.centroCusto;
        doc.notaFiscal = QString::number(d.numero);
        doc.parcelaTexto = p.parcela;
        LancaDocumentoPagar(doc);
    });
    return t.codigo;
}

int LancaPagarDespesa(const TDataSet &despesa, const DadosPagarEntrada &d)
{
    using namespace pagarentrada;
    const int operacao = InteiroCampo(despesa, "nfodopnfcod");
    const auto contas =
        AbreConsulta(QStringLiteral("select opnf_conta_id, opnf_cc_id from opnf where opnfcod=:0"), operacao);
    // Gives no value when the operation has no opnf row or the column is null, so the title then
    // carries no account or cost centre.
    const auto contaDe = [&contas](const char *campo) -> std::optional<int> {
        const TField *f = contas->FieldByName(QString::fromLatin1(campo));
        return contas->IsEmpty() || f->IsNull() ? std::nullopt : std::optional(f->AsInteger());
    };
    const int fornecedor = InteiroCampo(despesa, "nfodforparcod");
    TituloPagar t;
    t.empresa = d.empresa;
    t.codigo = NumeroTituloPagar(d.empresa);
    t.tipo = QStringLiteral("CPF");
    t.conta = contaDe("opnf_conta_id");
    t.centroCusto = contaDe("opnf_cc_id");
    // Model OD marks an expense's title. PagarDaEntrada matches on it when the title names no
    // entry.
    t.modeloGerador = QStringLiteral("OD");
    t.parceiro = t.credor = fornecedor;
    t.documento = InteiroCampo(despesa, "nfodnum");
    t.serie = despesa.FieldByName(QStringLiteral("nfodserie"))->AsString().trimmed();
    t.emissao = DataHoraCampo(despesa, "nfoddemi");
    // The entry's posting day, without its time.
    t.lancamento = QDateTime(d.lancamento.date(), QTime(0, 0));
    // The expense is one title with one instalment, so the title, instalment and document all
    // carry nfodvc.
    t.valor = DecimalCampo(despesa, "nfodvc");
    t.observacao = QString::fromLatin1(kObservacaoTituloDespesa);
    t.funcionario = d.funcionario;
    t.notaFiscal = QString::number(d.numero);
    t.nota = d.nfcod;
    LancaTituloPagar(t);

    const QDateTime agora = DataHoraServidor();
    ParcelaPagar p;
    p.empresa = d.empresa;
    p.titulo = t.codigo;
    p.numero = 1;
    p.vencimento = p.vencimentoOriginal = data(despesa, "nfoddvenc");
    p.valor = t.valor;
    // The expense's instalment is always E, and its document is always written, whatever the
    // company's authorisation setting.
    p.situacao = QStringLiteral("E");
    p.cobranca = InteiroCampo(despesa, "nfodtccod");
    // Posting and competence are the server's current time, not the entry's posting day used on
    // the title.
    p.lancamento = p.competencia = agora;
    LancaParcelaPagar(p);

    DocumentoPagar doc = documento(d, t.codigo, 1);
    doc.emissao = t.emissao;
    doc.vencimento = doc.vencimentoOriginal = p.vencimento;
    doc.valor = p.valor;
    doc.cobranca = p.cobranca;
    doc.credor = fornecedor;
    // The expense's own observation replaces the default one set by documento.
    doc.observacao = despesa.FieldByName(QStringLiteral("nfodobs"))->AsString();
    doc.conta = t.conta;
    doc.centroCusto = t.centroCusto;
    // The entry's number plus "-1", so entry 1234 gives "1234-1".
    doc.notaFiscal = QString::number(d.numero) + QStringLiteral("-1");
    LancaDocumentoPagar(doc);
    return t.codigo;
}

QString PagarDaEntrada(QVariantList &valores, int nfcod, int empresa)
{
    // The company parameter is appended first and the note's key second. The clauses below close
    // the exists subquery and its nested alternatives with the final parentheses.
    QString sql = QStringLiteral("cprempparcod = ") + ParametroSQL(valores, empresa);
    sql += QStringLiteral(" and exists (select 1 from nf where nfcod = ") + ParametroSQL(valores, nfcod);
    sql += QStringLiteral(" and (cprnfcod = nfcod or (cprnfcod is null and ((cprmodg = 'NF' and cprparcod = nfparcod "
                          "and cprdocnum = nfnum and cprdocserie = nfserie) or (cprmodg = 'OD' and exists (select 1 "
                          "from nfod where nfodnfcod = nfcod and nfodforparcod = cprparcod and nfodnum = cprdocnum "
                          "and nfodserie = cprdocserie))))))");
    return sql;
}

} // namespace kv
