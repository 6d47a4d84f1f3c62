/*
 * Renegotiates payable documents: the user marks open documents in `antigos` and builds new
 * instalments in `parcelas`, and the old documents are replaced by new ones carrying the same net
 * total. PropoeParcela fills a new instalment from the old document under the cursor with whatever
 * the marked documents still leave uncovered, ValidaParcela checks one instalment, and
 * ValidaGravacao checks the whole set and asks for confirmation. Grava then works in one
 * transaction. It locks the marked documents and checks them again, marks them renegotiated, and
 * inserts the new documents with their history rows. It also inserts cash movements for
 * written-off ones and links every new document to the old documents' titles. The helpers at the
 * top turn optionals and invalid dates into SQL nulls and read flags of the collection type and
 * percentage limits of the current user.
 */
#include "finance/payables/RenegociacaoPagar.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

#include <map>

namespace renegociacaopagar {

using kv::Decimal;

// Line break placed between the parts of every message built here.
const QString kQuebraRn = QStringLiteral("\r\n");
// The lower bound for due dates. PropoeParcela replaces a due date on or before it, while
// ValidaParcela refuses only a date strictly before it.
const QDate kLimiteRn(1900, 1, 1);

// An empty optional becomes a null QVariant, so the column is written as NULL and not as zero.
QVariant OpcionalRn(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// An invalid date, such as a default QDate, is written as NULL.
QVariant DataRn(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// A NULL column gives nullopt instead of the integer AsInteger would return, which keeps "no
// value" apart from a real code.
std::optional<int> InteiroRn(const TField *f)
{
    return f->IsNull() ? std::nullopt : std::optional<int>(f->AsInteger());
}

// Money text for messages: two decimals, halves to even, with the pattern #,##0.00. For example,
// 1234.565 is rounded to 1234.56 before formatting.
QString DinheiroRn(const Decimal &v)
{
    return v.round(2, kv::Rounding::HalfEven).format(u"#,##0.00");
}

// Day/month/year text. Invalid dates, such as a missing due date, give an empty string in the
// messages.
QString DataBrRn(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// One column of the collection type row, trimmed. The column name is pasted into the SQL, so only
// fixed names are passed. Without a collection type the result is empty, which never equals "S" or
// any species code.
QString CobrancaRn(const std::optional<int> &cobranca, const char *coluna)
{
    if (!cobranca)
        return {};
    return RetornaValor(QStringLiteral("select %1 from tc where tccod =:0").arg(QLatin1String(coluna)), *cobranca)
        .toString()
        .trimmed();
}

// A percentage limit of the current user. A null or blank value gives a zero Decimal, so that user
// may accept no gross difference at all.
Decimal LimiteRn(const char *coluna)
{
    const QVariant v = RetornaValor(QStringLiteral("select %1 from usu where usufunparcod =:0").arg(QLatin1String(coluna)),
                                    CodigoUsuario);
    return v.isNull() || v.toString().trimmed().isEmpty() ? Decimal() : Decimal::fromString(v.toString());
}

} // namespace renegociacaopagar

namespace kv {

using namespace renegociacaopagar;

// Loads one document of the current company and throws when the code does not exist. Nullable
// integer columns go through InteiroRn; the other columns are read as they come.
DocumentoRenegociar DocumentoRenegociar::Le(int codigo)
{
    const auto q = AbreConsulta(QStringLiteral("select * from doc where docempparcod = :0 and doccod = :1"),
                                QVariantList{CodigoEmpresa, codigo});
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Documento %1 não encontrado.").arg(codigo));
    // Shortens the field lookups below to one call per column.
    auto f = [&q](const char *nome) { return q->FieldByName(QString::fromLatin1(nome)); };
    DocumentoRenegociar d;
    d.codigo = codigo;
    d.empresa = CodigoEmpresa;
    d.tipo = f("doctipo")->AsString().trimmed();
    d.situacao = f("docsta")->AsString().trimmed();
    d.valor = f("docv")->AsDecimal();
    d.desconto = f("docdesc")->AsDecimal();
    d.juros = f("docjuros")->AsDecimal();
    d.vencimento = f("docdvenc")->AsDate();
    d.emissao = f("docdemi")->AsDate();
    d.cobranca = f("doctccod")->AsInteger();
    d.numero = f("docnum")->AsString();
    d.parceiro = f("docdevparcod")->AsInteger();
    d.representante = InteiroRn(f("docrcaparcod"));
    d.conta = InteiroRn(f("doc_conta_id"));
    d.centroCusto = InteiroRn(f("doc_cc_id"));
    d.carteira = InteiroRn(f("doc_cart_codigo"));
    d.notaFiscal = f("doc_notafiscal")->AsString();
    d.competencia = f("doc_d_competencia")->AsDate();
    d.funcionario = InteiroRn(f("docfunparcod"));
    d.parcela = f("docparc")->AsString();
    d.nossoNumero = f("docnn")->AsString();
    d.remessa = f("doc_arq_remessa")->AsString();
    d.observacao = f("docobs")->AsString();
    return d;
}

// The gross of the marked old documents, the sum of their values. It is compared with BrutoNovo.
Decimal TRenegociacaoPagar::BrutoAntigo() const
{
    Decimal t;
    for (const auto &d : antigos)
        if (d.marcado)
            t = t + d.valor;
    return t;
}

// The net of the marked old documents, value plus discount minus interest. Value 100, discount 5
// and interest 2 give 103.
Decimal TRenegociacaoPagar::LiquidoAntigo() const
{
    Decimal t;
    for (const auto &d : antigos)
        if (d.marcado)
            t = t + d.valor + d.desconto - d.juros;
    return t;
}

// The gross of the new instalments, value minus credit launched plus credit written off. Value 200
// with 10 of credit launched gives 190.
Decimal TRenegociacaoPagar::BrutoNovo() const
{
    Decimal t;
    for (const auto &p : parcelas)
        t = t + p.valor - p.lancamentoCredito + p.baixaCredito;
    return t;
}

// The net of the new instalments, combining the rules of LiquidoAntigo and BrutoNovo. It must
// equal LiquidoAntigo at the cent.
Decimal TRenegociacaoPagar::LiquidoNovo() const
{
    Decimal t;
    for (const auto &p : parcelas)
        t = t + p.valor + p.desconto - p.juros - p.lancamentoCredito + p.baixaCredito;
    return t;
}

// With one marked document this is that document's instalment text. With several, each text is
// preceded by a space and followed by a comma, and the last comma is chopped, so "1/3" and "2/3"
// give " 1/3, 2/3". With none marked it is empty.
QString TRenegociacaoPagar::RotuloParcela() const
{
    std::vector<const DocumentoRenegociar *> marcados;
    for (const auto &d : antigos)
        if (d.marcado)
            marcados.push_back(&d);
    if (marcados.size() == 1)
        return marcados[0]->parcela;
    QString rotulo;
    for (const auto *d : marcados)
        rotulo += QLatin1Char(' ') + d->parcela + QLatin1Char(',');
    rotulo.chop(1);
    return rotulo;
}

std::optional<ParcelaRenegociacao> TRenegociacaoPagar::PropoeParcela(size_t atual, bool gradeParcelas) const
{
    // The cursor must rest on a marked old document, because that document supplies the partner
    // and the other defaults. Otherwise the user is told and nothing is proposed.
    if (atual >= antigos.size() || !antigos[atual].marcado) {
        Mensagem(QStringLiteral("Indique o Parceiro padrão para a renegociação posicionando o cursor no registro "
                                "desejado no Grid Documentos a Renegociar."),
                 8);
        return std::nullopt;
    }
    const DocumentoRenegociar &d = antigos[atual];
    ParcelaRenegociacao p;
    p.momento = DataHoraServidor();
    p.emissao = d.emissao;
    p.parceiro = d.parceiro;
    p.representante = d.representante;
    p.conta = d.conta;
    p.centroCusto = d.centroCusto;
    p.carteira = d.carteira;
    p.notaFiscal = d.notaFiscal;
    p.funcionario = d.funcionario;
    p.competencia = d.competencia;
    p.vencimento = d.vencimento;
    // A missing due date, or one not after the bound, is replaced by the document's emission date
    // with a warning showing both dates.
    if (!d.vencimento.isValid() || d.vencimento <= kLimiteRn) {
        p.vencimento = d.emissao;
        Mensagem(QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900.") + kQuebraRn
                     + QStringLiteral("Data Informada:") + DataBrRn(d.vencimento) + kQuebraRn
                     + QStringLiteral("Foi sugerido a Data de Emissão:") + DataBrRn(d.emissao),
                 4);
    }
    // An empty label leaves the proposal's instalment text as it was default-constructed.
    const QString rotulo = RotuloParcela();
    if (!rotulo.isEmpty())
        p.parcela = rotulo;
    // When the company configuration holds "S", the bank number and remittance file are not
    // carried into the new document.
    const bool semNossoNumero =
        RetornaValor(QStringLiteral("select conf_esv_docnn from conf where confempparcod =:0 "), CodigoEmpresa)
            .toString()
            .trimmed()
        == QLatin1String("S");
    if (!semNossoNumero) {
        p.nossoNumero = d.nossoNumero;
        p.remessa = d.remessa;
    }
    // From the instalment grid, the new document belongs to the current company with type "CPF",
    // and collection type and number are left for the user. Otherwise all four are copied from the
    // old document.
    if (gradeParcelas) {
        p.empresa = CodigoEmpresa;
        p.tipo = QStringLiteral("CPF");
    } else {
        p.empresa = d.empresa;
        p.tipo = d.tipo;
        p.cobranca = d.cobranca;
        p.numero = d.numero;
    }
    // The proposed amounts are what the marked documents still leave uncovered. For example,
    // marked documents of 300 with discount 10, and an existing instalment of 100 with discount 4,
    // give a proposal of 200 with discount 6. The result can be zero or negative when the
    // instalments already exceed the marked documents.
    Decimal valor, desconto, juros;
    for (const auto &a : antigos)
        if (a.marcado) {
            valor = valor + a.valor;
            desconto = desconto + a.desconto;
            juros = juros + a.juros;
        }
    for (const auto &n : parcelas) {
        valor = valor - n.valor;
        desconto = desconto - n.desconto;
        juros = juros - n.juros;
    }
    p.valor = valor;
    p.desconto = desconto;
    p.juros = juros;
    return p;
}

// The checks run in this order, and only the first failing one is shown. The last check looks at
// the old document under the cursor, and only when that index is in range.
bool TRenegociacaoPagar::ValidaParcela(ParcelaRenegociacao &parcela, size_t atual) const
{
    QString recusa;
    if (!parcela.vencimento.isValid())
        recusa = QStringLiteral("Informe a data de vencimento.");
    else if (parcela.vencimento < kLimiteRn)
        recusa = QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900.") + kQuebraRn
                 + QStringLiteral("Data Informada:") + DataBrRn(parcela.vencimento) + kQuebraRn;
    else if (!parcela.cobranca || *parcela.cobranca <= 0)
        recusa = QStringLiteral("Informe o Tipo de Cobrança.");
    else if (!parcela.conta || *parcela.conta <= 0)
        recusa = QStringLiteral("Informe a Conta.");
    else if (parcela.valor <= Decimal(0))
        recusa = QStringLiteral("O valor do documento deve ser maior que R$0,00.");
    else if (atual < antigos.size() && antigos[atual].valor.isZero())
        recusa = QStringLiteral("O valor do Documento deve ser maior que zero.");
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return false;
    }
    return true;
}

// Returns false at the first refusal, after showing it. It returns true only when the last
// question's Mensagem returns 6. Grava does not call this method, so the checks here apply only
// when the caller runs it first.
bool TRenegociacaoPagar::ValidaGravacao(const QDateTime &momento)
{
    // A cash code that is not numeric is checked as 0, the same code Grava writes. An Exception
    // from the date check is shown and refuses the save.
    try {
        bool numerico = false;
        const int codigo = caixa.trimmed().toInt(&numerico);
        ValidaDataLancamentoCaixa(numerico ? codigo : 0, momento);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return false;
    }
    // Only the species CH, DP, NP and BO require a document number, and CH also requires bank,
    // agency and account. A refusal zeroes that instalment's credit launched and written off,
    // which changes BrutoNovo and LiquidoNovo on the next try.
    for (auto &p : parcelas) {
        const QString especie = CobrancaRn(p.cobranca, "tctdoc");
        if (especie != QLatin1String("CH") && especie != QLatin1String("DP") && especie != QLatin1String("NP")
            && especie != QLatin1String("BO"))
            continue;
        QString recusa;
        if (p.numero.trimmed().isEmpty())
            recusa = QStringLiteral("Informe o Documento.");
        else if (especie == QLatin1String("CH") && !p.banco)
            recusa = QStringLiteral("Informe o Banco.");
        else if (especie == QLatin1String("CH") && p.agencia.trimmed().isEmpty())
            recusa = QStringLiteral("Informe a Agência.");
        else if (especie == QLatin1String("CH") && p.contaCorrente.trimmed().isEmpty())
            recusa = QStringLiteral("Informe a Conta Corrente.");
        if (!recusa.isEmpty()) {
            Mensagem(recusa, 4);
            p.lancamentoCredito = Decimal();
            p.baixaCredito = Decimal();
            return false;
        }
    }
    // Both nets are rounded to cents before comparing, so a difference below half a cent is not
    // refused.
    const Decimal liquidoAntigo = LiquidoAntigo().round(2, Rounding::HalfEven);
    const Decimal liquidoNovo = LiquidoNovo().round(2, Rounding::HalfEven);
    // A zero old net means nothing is marked, or that the marked nets cancel each other out.
    if (liquidoAntigo.isZero()) {
        Mensagem(QStringLiteral("Selecione ao menos um documento."), 8);
        return false;
    }
    if (parcelas.empty()) {
        Mensagem(QStringLiteral("Informe ao menos um documento."), 8);
        return false;
    }
    if (liquidoNovo != liquidoAntigo) {
        Mensagem(QStringLiteral("Soma total líquida das parcelas não confere com a soma total líquida dos documentos "
                                "lançados.")
                     + kQuebraRn + QStringLiteral("Total líquido nas Contas Antigas : ") + DinheiroRn(liquidoAntigo)
                     + kQuebraRn + QStringLiteral("Total líquido nas Contas Geradas : ") + DinheiroRn(liquidoNovo)
                     + kQuebraRn
                     + QStringLiteral("Todo e qualquer valor adicionado ou retirado do documento deve ser discriminado "
                                      "em desconto/juros e/ou na baixa/lançamento de crédito."),
                 8);
        return false;
    }
    const Decimal brutoAntigo = BrutoAntigo().round(2, Rounding::HalfEven);
    const Decimal brutoNovo = BrutoNovo().round(2, Rounding::HalfEven);
    // A gross difference is allowed up to a percentage of the old gross taken from the user's
    // limit. Old 1000 and new 1025 count as interest of 2.50%; with usu_ren_ef_juros at 2.00 the
    // save is refused. When the new gross is lower, usu_ren_ef_desc is checked instead.
    if (brutoNovo != brutoAntigo) {
        // A percentage of nothing has no meaning: old documents without
        // gross value cannot change their gross.
        if (brutoAntigo == Decimal(0)) {
            Mensagem(QStringLiteral("O total bruto das contas antigas é zero: a diferença entre as somas dos "
                                    "documentos não pode ser calculada."),
                     8);
            return false;
        }
        const bool juros = brutoNovo > brutoAntigo;
        const Decimal percentual =
            ((juros ? brutoNovo - brutoAntigo : brutoAntigo - brutoNovo) * Decimal(100)).divide(brutoAntigo).round(
                2, Rounding::HalfEven);
        const Decimal permitido = LimiteRn(juros ? "usu_ren_ef_juros" : "usu_ren_ef_desc").round(2, Rounding::HalfEven);
        if (permitido < percentual) {
            Mensagem(QStringLiteral("O percentual total de diferença entre as somas dos documentos está fora do "
                                    "intervalo permitido.")
                         + kQuebraRn + QStringLiteral("Total bruto nas Contas Antigas : ") + DinheiroRn(brutoAntigo)
                         + kQuebraRn + QStringLiteral("  Total bruto nas Contas Novas : ") + DinheiroRn(brutoNovo)
                         + kQuebraRn
                         + (juros ? QStringLiteral("                  Perc. juros. : ")
                                  : QStringLiteral("                   Perc. desc. : "))
                         + DinheiroRn(percentual) + kQuebraRn
                         + (juros ? QStringLiteral("        Perc. juros. permitido : ")
                                  : QStringLiteral("         Perc. desc. permitido : "))
                         + DinheiroRn(permitido),
                     8);
            return false;
        }
    }
    // Lists the marked documents already sent in a bank remittance, and the user must confirm
    // before they are renegotiated.
    QString remessas;
    int marcados = 0;
    for (const auto &d : antigos) {
        if (!d.marcado)
            continue;
        ++marcados;
        if (!d.remessa.trimmed().isEmpty())
            remessas += kQuebraRn + QStringLiteral("Nota Fiscal: ") + d.notaFiscal + kQuebraRn + QStringLiteral("Valor: ")
                        + DinheiroRn(d.valor) + kQuebraRn + QStringLiteral("Remessa: ") + d.remessa + kQuebraRn;
    }
    if (!remessas.isEmpty()
        && Mensagem(QStringLiteral("Alguns títulos marcados para renegociação já foram enviados para o banco através "
                                   "da remessa.\r\nA renegociação desses títulos pode causar extravios e/ou cobranças "
                                   "indevidas.\r\nTem certeza que deseja prosseguir com a renegociação?\r\n")
                        + remessas,
                    16)
               != 6)
        return false;
    // Final confirmation showing how many documents are marked.
    return Mensagem(QStringLiteral("Número de documentos a renegociar: %1. Prosseguir renegociação?").arg(marcados), 16)
        == 6;
}

// With no instalments it returns without opening a transaction. Otherwise every write below is
// committed together, and any exception rolls everything back and is rethrown to the caller.
void TRenegociacaoPagar::Grava(const QDateTime &momento)
{
    if (parcelas.empty())
        return;
    // The address of this static is the owner given to each of Iniciar, Confirmar and Desfazer, so
    // all three calls refer to the same transaction.
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // Lower codes first; a document another workstation renegotiated,
        // wrote off or cancelled since it was listed refuses this save.
        std::map<int, const DocumentoRenegociar *> marcados;
        for (const auto &d : antigos)
            if (d.marcado)
                marcados[d.codigo] = &d;
        // The array text always holds 0 as its first element, so it is never empty. Codes 7 and 12
        // give "{0,7,12}".
        QStringList codigos{QStringLiteral("0")};
        for (const auto &[codigo, d] : marcados)
            codigos << QString::number(codigo);
        const auto q = AbreConsulta(QStringLiteral("select doccod, docsta from doc where docempparcod = :0 and doccod "
                                                   "= any(cast(:1 as integer[])) order by doccod for update"),
                                    QVariantList{CodigoEmpresa, QStringLiteral("{%1}").arg(codigos.join(u','))});
        std::map<int, QString> atual;
        for (; !q->Eof(); q->Next())
            atual[q->FieldByName(QStringLiteral("doccod"))->AsInteger()] =
                q->FieldByName(QStringLiteral("docsta"))->AsString().trimmed();
        // The last marked document in list order. Its observation, account, cost centre and code
        // are used for the new documents and cash movements.
        const DocumentoRenegociar *ultimo = nullptr;
        for (const auto &d : antigos) {
            if (!d.marcado)
                continue;
            const auto s = atual.find(d.codigo);
            // Each marked document must still exist and hold the status read when it was listed.
            // Otherwise the whole save is refused.
            if (s == atual.end() || s->second != d.situacao)
                throw Exception(QStringLiteral("O documento %1 foi alterado por outro usuário depois de listado. "
                                               "Atualize a lista.")
                                    .arg(d.codigo));
            if (!StatusRenegociavel(s->second))
                throw Exception(QStringLiteral("O documento %1 não está mais em aberto e não pode ser renegociado.")
                                    .arg(d.codigo));
            ultimo = &d;
        }
        if (!ultimo)
            throw Exception(QStringLiteral("Selecione ao menos um documento."));

        // The status date comes from the server clock, while the other dates use the `momento`
        // given by the caller.
        const QDateTime agora = DataHoraServidor();
        for (const auto &d : antigos)
            if (d.marcado)
                ExecutaSQL(QStringLiteral("update doc set docsta = :0, docdsta = :1 where docempparcod = :2 and "
                                          "doccod = :3"),
                           QVariantList{StatusDoc::Renegociado, agora, CodigoEmpresa, d.codigo});
        // Same rule as ValidaGravacao: a cash code that is not numeric becomes 0.
        bool numerico = false;
        int codigoCaixa = caixa.trimmed().toInt(&numerico);
        if (!numerico)
            codigoCaixa = 0;

        // What each new document needs after insertion: its code, its status and its instalment.
        // The pointer stays valid because `parcelas` is not changed here.
        struct Criada {
            int codigo;
            QString situacao;
            const ParcelaRenegociacao *parcela;
        };
        std::vector<Criada> criadas;
        for (const auto &p : parcelas) {
            // The code is taken from seq_doc before the insert, so the history rows and links
            // below can use it.
            const int codigo = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
            QString situacao = StatusDoc::Lancado;
            QVariant pagamento, baixa;
            // A collection type marked to write off makes the new document written off, with
            // payment and write-off at `momento`. Otherwise one marked to cancel makes it
            // cancelled. The write-off flag is checked first, so it wins when both are set.
            if (CobrancaRn(p.cobranca, "tcbaidoc") == QLatin1String("S")) {
                situacao = StatusDoc::Baixado;
                pagamento = baixa = momento;
            } else if (CobrancaRn(p.cobranca, "tccancdoc") == QLatin1String("S")) {
                situacao = StatusDoc::Cancelado;
            }
            // An instalment without an observation takes the observation of the last marked old
            // document.
            const QString observacao = p.observacao.isEmpty() ? ultimo->observacao : p.observacao;
            // The company falls back to the current one when the instalment has none. docdescb and
            // docjurosb are written as literal zeros, the due date also fills docdvenco, and the
            // user fills both owner and renegotiating user.
            ExecutaSQL(
                QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docv, docdesc, "
                               "docjuros, doctccod, docnum, docbancod, docag, doccc, docdlan, docdevparcod, docdpag, "
                               "docdbai, docdsta, docdvenco, docfunparcod, docrcaparcod, docnn, docdescb, docjurosb, "
                               "doc_cart_codigo, doc_d_competencia, doc_notafiscal, doc_conta_id, doc_cc_id, "
                               "doc_arq_remessa, doclanccredcli, docbaicredcli, docobs, docdemi, docparc, "
                               "docdonocxcod, docdonousuparcod, docdonodt, docrenparcod) values (:0, :1, :2, :3, :4, "
                               ":5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15, :16, :17, :18, :19, :20, :21, 0, "
                               "0, :22, :23, :24, :25, :26, :27, :28, :29, :30, :31, :32, :33, :34, :35, :36)"),
                QVariantList{p.empresa ? p.empresa : CodigoEmpresa, codigo, p.tipo, situacao, DataRn(p.vencimento),
                             p.valor.toVariant(), p.desconto.toVariant(), p.juros.toVariant(), OpcionalRn(p.cobranca),
                             p.numero, OpcionalRn(p.banco), p.agencia, p.contaCorrente, momento, p.parceiro, pagamento,
                             baixa, momento, DataRn(p.vencimento), OpcionalRn(p.funcionario), OpcionalRn(p.representante),
                             p.nossoNumero, OpcionalRn(p.carteira), DataRn(p.competencia), p.notaFiscal, OpcionalRn(p.conta),
                             OpcionalRn(p.centroCusto), p.remessa, p.lancamentoCredito.toVariant(),
                             p.baixaCredito.toVariant(), observacao, DataRn(p.emissao), p.parcela, codigoCaixa,
                             CodigoUsuario, momento, CodigoUsuario});
            criadas.push_back({codigo, situacao, &p});
        }
        // The history of the old documents records the renegotiation at `momento`.
        for (const auto &d : antigos)
            if (d.marcado)
                InsereHistoricoDocumento(CodigoEmpresa, d.codigo, StatusDoc::Renegociado, momento, CodigoUsuario);

        struct Vinculo {
            int empresa, titulo, parcela;
        };
        std::vector<Vinculo> vinculos;
        // The distinct title and instalment triples linked to any marked old document of this
        // company. Every new document is later linked to each of them.
        const auto v = AbreConsulta(QStringLiteral("select cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod from cde "
                                                   "where cdedoccod = any(cast(:0 as integer[])) and "
                                                   "cdecprpgcprempparcod = :1 group by cdecprpgcprempparcod,"
                                                   "cdecprpgcprcod,cdecprpgcod"),
                                    QVariantList{QStringLiteral("{%1}").arg(codigos.join(u',')), CodigoEmpresa});
        for (; !v->Eof(); v->Next())
            vinculos.push_back({v->FieldByName(QStringLiteral("cdecprpgcprempparcod"))->AsInteger(),
                                v->FieldByName(QStringLiteral("cdecprpgcprcod"))->AsInteger(),
                                v->FieldByName(QStringLiteral("cdecprpgcod"))->AsInteger()});

        // The cash movement type "RN" is looked up only once, at the first document that needs it.
        int tipoMovimento = 0;
        for (const auto &c : criadas) {
            const ParcelaRenegociacao &p = *c.parcela;
            // Only a written-off document whose collection type also posts to cash gets a debit
            // movement for its value. The movement carries the account, cost centre and code of
            // the last old document, and its number is cut to 18 characters.
            if (CobrancaRn(p.cobranca, "tcbaidoc") == QLatin1String("S")
                && CobrancaRn(p.cobranca, "tclancx") == QLatin1String("S")) {
                if (!tipoMovimento)
                    tipoMovimento = TipoMovimentoCaixa(QStringLiteral("RN"));
                const int movimento = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
                ExecutaSQL(QStringLiteral("insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, "
                                          "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvdsis, cxmv_d_conc, cxmvv, "
                                          "cxmvfunparcod, cxmvsta, cxmv_conta_id, cxmv_cc_id, cxmvdoccod) values (:0, "
                                          ":1, :2, :3, 'D', :4, :5, :6, :7, :8, :9, 'B', :10, :11, :12)"),
                           QVariantList{CodigoEmpresa, movimento, tipoMovimento, p.numero.left(18), codigoCaixa,
                                        momento, momento, momento.date(), p.valor.toVariant(), CodigoUsuario,
                                        OpcionalRn(ultimo->conta), OpcionalRn(ultimo->centroCusto), ultimo->codigo});
                // The status row uses the local clock, not the server time used elsewhere.
                const QDateTime relogio = QDateTime::currentDateTime();
                ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, "
                                          "cxmvsdhi, cxmvsdhf, cxmvsobs, cxmvsparcod) values (:0, :1, 'B', :2, :3, "
                                          ":4, :5)"),
                           QVariantList{CodigoEmpresa, movimento, relogio, relogio,
                                        QStringLiteral("Movimento referente a Renegociacao de Titulo."),
                                        CodigoUsuario});
                // Stores the movement's code on the new document.
                ExecutaSQL(QStringLiteral("update doc set doccxmvcod =:0  where doccod =:1"),
                           QVariantList{movimento, c.codigo});
            }
            // A document created in another status first gets a Lancado history row. A written-off
            // one therefore has Lancado and then Baixado.
            if (c.situacao != StatusDoc::Lancado)
                InsereHistoricoDocumento(CodigoEmpresa, c.codigo, StatusDoc::Lancado, momento, CodigoUsuario);
            InsereHistoricoDocumento(CodigoEmpresa, c.codigo, c.situacao, momento, CodigoUsuario);
            for (const auto &l : vinculos)
                VinculaParcelaDocumento(l.empresa, l.titulo, l.parcela, c.codigo);
        }
        // Commits only after every document, history row, movement and link was written.
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

} // namespace kv
