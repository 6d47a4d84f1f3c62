/*
 * Renegotiates receivable documents. The marked open documents are checked against the new ones
 * typed and confirmed with the user. Then, in one transaction, they are set to 'RN' and the new
 * documents are inserted in their place. Renegocia reads the old documents twice: once unlocked,
 * for the checks and dialogs in confere, and once locked inside the transaction, where it checks
 * again that each is still open and that each customer has enough credit. InsereLinhaRenegociacao
 * and NumeroRenegociacao build the inserts, passing decimals as text and casting them back to
 * numeric. LancaMovimentoRenegociacao writes the cash movement of a new document that is written
 * off.
 */
#include "finance/receivables/RenegociacaoReceber.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/cash/TDMCx.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>

namespace kv {

namespace {

// Observation written on every customer-credit row this renegotiation creates.
const QString kObsCredito = QStringLiteral("LANÇAMENTO EFETUADO NA RENEGOCIAÇÃO");

Decimal centavos(const Decimal &v)
{
    // Totals are compared to the cent with half-even rounding: 1.005 becomes 1.00 and 1.015
    // becomes 1.02.
    return v.round(2, Rounding::HalfEven);
}

QString valor(const Decimal &v)
{
    return v.format(u"#,##0.00");
}

// An old document as read in the current company. baixado tells whether it has a write-off date,
// and desconto and juros read 0 when null.
struct Antigo {
    int codigo;
    QString status, observacao, notaFiscal, remessa;
    Decimal valor, desconto, juros;
    int conta = 0, centroCusto = 0;
    bool baixado = false;
};

// The codes go as one array literal cast to integer[], for example "{12,5}" for 12 and 5. With
// trava set, the rows stay locked for update until the enclosing transaction ends.
std::vector<Antigo> leAntigos(const QList<int> &codigos, bool trava)
{
    QStringList lista;
    for (int c : codigos)
        lista << QString::number(c);
    const auto q = AbreConsulta(
        QStringLiteral("select doccod, docsta, docobs, doc_notafiscal, doc_arq_remessa, docv, coalesce(docdesc, 0) "
                       "as docdesc, coalesce(docjuros, 0) as docjuros, doc_conta_id, doc_cc_id, docdbai is not null "
                       "as baixado from doc where docempparcod = :0 and doccod = any(cast(:1 as integer[])) order by "
                       "doccod")
            + (trava ? QStringLiteral(" for update") : QString()),
        QVariantList{CodigoEmpresa, QStringLiteral("{") + lista.join(u',') + QStringLiteral("}")});
    std::map<int, Antigo> porCodigo;
    for (; !q->Eof(); q->Next()) {
        Antigo a;
        a.codigo = q->FieldByName(QStringLiteral("doccod"))->AsInteger();
        a.status = q->FieldByName(QStringLiteral("docsta"))->AsString().trimmed();
        a.observacao = q->FieldByName(QStringLiteral("docobs"))->AsString();
        a.notaFiscal = q->FieldByName(QStringLiteral("doc_notafiscal"))->AsString();
        a.remessa = q->FieldByName(QStringLiteral("doc_arq_remessa"))->AsString().trimmed();
        a.valor = q->FieldByName(QStringLiteral("docv"))->AsDecimal();
        a.desconto = q->FieldByName(QStringLiteral("docdesc"))->AsDecimal();
        a.juros = q->FieldByName(QStringLiteral("docjuros"))->AsDecimal();
        a.conta = q->FieldByName(QStringLiteral("doc_conta_id"))->AsInteger();
        a.centroCusto = q->FieldByName(QStringLiteral("doc_cc_id"))->AsInteger();
        a.baixado = q->FieldByName(QStringLiteral("baixado"))->AsBoolean();
        porCodigo[a.codigo] = a;
    }
    // Back in the order of the list, which decides the "last marked" one.
    std::vector<Antigo> antigos;
    // The input order is restored: the query returns 5 then 12, and the result is 12 then 5. A
    // code with no row in the company refuses the whole list, and a code listed twice yields its
    // document twice.
    for (int c : codigos) {
        const auto it = porCodigo.find(c);
        if (it == porCodigo.end())
            throw Exception(QStringLiteral("O documento ") + QString::number(c) + QStringLiteral(" não existe mais."));
        antigos.push_back(it->second);
    }
    return antigos;
}

} // namespace

void RecusaNegativoRenegociacao(const Decimal &v, const char *coluna)
{
    // Zero passes; only values below 0 throw, and the message quotes the column label given.
    if (v < Decimal(0))
        throw Exception(QStringLiteral("O valor de \"") + QString::fromUtf8(coluna)
                        + QStringLiteral("\" não pode ser negativo."));
}

QVariant NumeroRenegociacao(const Decimal &v)
{
    // The value is formatted with four decimals, then trailing zeros and the dot are dropped:
    // 12.5000 becomes "12.5" and 100.0000 becomes "100". The contains check stops the loop once
    // the dot is gone, so the zeros of 100 stay.
    QString t = v.toString(4);
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    // The value is returned as text; InsereLinhaRenegociacao casts the listed columns back to
    // numeric.
    return t;
}

namespace {

QVariant dia(const QDate &d)
{
    // An invalid date is written as null.
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant positivo(int v)
{
    // Codes of 0 or below are written as null.
    return v > 0 ? QVariant(v) : QVariant();
}

} // namespace

void InsereLinhaRenegociacao(const char *tabela, std::initializer_list<std::pair<const char *, QVariant>> colunas)
{
    // These columns receive NumeroRenegociacao's text, so the statement casts them to numeric.
    static const QStringList numericas{QStringLiteral("docv"),           QStringLiteral("docdesc"),
                                       QStringLiteral("docjuros"),       QStringLiteral("doclanccredcli"),
                                       QStringLiteral("docbaicredcli"),  QStringLiteral("cxmvv")};
    QStringList nomes, marcas;
    QVariantList valores;
    for (const auto &[nome, v] : colunas) {
        // Placeholders are numbered in the order the pairs are given, matching their positions in
        // valores.
        const QString marca = QStringLiteral(":") + QString::number(valores.size());
        nomes << QString::fromLatin1(nome);
        marcas << (numericas.contains(nomes.last()) ? QStringLiteral("cast(") + marca + QStringLiteral(" as numeric)")
                                                    : marca);
        valores << v;
    }
    // For {{"docv","12.5"},{"doccod",7}} on doc, this runs insert into doc (docv, doccod) values
    // (cast(:0 as numeric), :1).
    ExecutaSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(QLatin1String(tabela), nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
               valores);
}

namespace {

bool aberto(const Antigo &a)
{
    // A document counts as open when it has no write-off date and its status is one
    // StatusRenegociavel accepts.
    return !a.baixado && StatusRenegociavel(a.status);
}

} // namespace

QString ColunaCobranca(int cobranca, const char *coluna)
{
    // The column name goes into the statement as given. The value comes back trimmed as text, so
    // the callers compare flags with "S" directly.
    return RetornaValor(QStringLiteral("select %1 from tc where tccod = :0").arg(QLatin1String(coluna)), cobranca)
        .toString()
        .trimmed();
}

namespace {

void confere(const Renegociacao &r, const std::vector<Antigo> &antigos,
             const std::function<bool(const QString &)> &confirma, bool &continua)
{
    // continua stays false on every early exit, including a declined remittance warning.
    continua = false;
    for (const NovoDocumentoRenegociado &n : r.novos) {
        RecusaNegativoRenegociacao(n.desconto, "Desc");
        RecusaNegativoRenegociacao(n.juros, "Juros");
        RecusaNegativoRenegociacao(n.lancaCredito, "Lanc. Crédito");
        RecusaNegativoRenegociacao(n.baixaCredito, "Bai. Crédito");
        // The type's tctdoc decides which fields a new row needs: "CH", "DP", "NP" and "BO" need a
        // number, and "CH" also needs bank, agency and account.
        const QString tdoc = ColunaCobranca(n.cobranca, "tctdoc");
        if (QStringList{QStringLiteral("CH"), QStringLiteral("DP"), QStringLiteral("NP"), QStringLiteral("BO")}
                .contains(tdoc)
            && n.numero.trimmed().isEmpty())
            throw Exception(QStringLiteral("Informe o Documento."));
        if (tdoc == QLatin1String("CH")) {
            if (n.banco <= 0)
                throw Exception(QStringLiteral("Informe o Banco."));
            if (n.agencia.trimmed().isEmpty())
                throw Exception(QStringLiteral("Informe a Agência."));
            if (n.contaCorrente.trimmed().isEmpty())
                throw Exception(QStringLiteral("Informe a Conta Corrente."));
        }
    }
    // Gross leaves out discount and interest, while net adds them back the same way for old and
    // new documents. Credit launched lowers the new sums and credit consumed raises them.
    Decimal bruto, liquido, brutoAntigo, liquidoAntigo;
    for (const NovoDocumentoRenegociado &n : r.novos) {
        bruto = bruto + n.valor - n.lancaCredito + n.baixaCredito;
        liquido = liquido + n.valor + n.desconto - n.juros - n.lancaCredito + n.baixaCredito;
    }
    for (const Antigo &a : antigos) {
        brutoAntigo = brutoAntigo + a.valor;
        liquidoAntigo = liquidoAntigo + a.valor + a.desconto - a.juros;
    }
    // This check comes before the one on new rows, so an empty selection, or one whose net adds up
    // to 0, is refused first.
    if (liquidoAntigo == Decimal(0))
        throw Exception(QStringLiteral("Selecione ao menos um documento."));
    if (r.novos.empty())
        throw Exception(QStringLiteral("Informe ao menos um documento."));
    // Net totals must agree to the cent. An old document of 100 with no discount or interest has
    // net 100; a new row of 90 with discount 10 has net 90 + 10 = 100 and passes.
    if (centavos(liquido) != centavos(liquidoAntigo))
        throw Exception(QStringLiteral("Soma total líquida das parcelas não confere com a soma total líquida dos "
                                       "documentos lançados.\nTotal líquido nas Contas Antigas : ")
                        + valor(liquidoAntigo) + QStringLiteral("\nTotal líquido nas Contas Geradas : ") + valor(liquido)
                        + QStringLiteral("\nTodo e qualquer valor adicionado ou retirado do documento deve ser "
                                         "discriminado em desconto/juros e/ou na baixa/lançamento de crédito."));
    const Decimal n = centavos(bruto), o = centavos(brutoAntigo);
    // Gross totals may differ only within the user's allowed percentage. Old gross 100 against new
    // gross 90 is a discount of 10 / 100 × 100 = 10.00, checked against usu_ren_ef_desc; a higher
    // new gross is checked against usu_ren_ef_juros.
    if (n != o) {
        // A percentage of nothing has no meaning: old documents without
        // gross value cannot change their gross.
        if (o == Decimal(0))
            throw Exception(QStringLiteral("O total bruto das contas antigas é zero: a diferença entre as somas dos "
                                           "documentos não pode ser calculada."));
        const bool juros = n > o;
        const Decimal p = centavos((juros ? n - o : o - n) / o * Decimal(100));
        // A null limit reads 0, so any gross difference is then refused.
        const Decimal permitido = centavos(Decimal::fromString(
            RetornaValor(QStringLiteral("select coalesce(%1, 0) from usu where usufunparcod = :0 limit 1")
                             .arg(juros ? QStringLiteral("usu_ren_ef_juros") : QStringLiteral("usu_ren_ef_desc")),
                         CodigoUsuario)
                .toString()));
        if (p > permitido)
            throw Exception(
                QStringLiteral("O percentual total de diferença entre as somas dos documentos está fora do intervalo "
                               "permitido.\nTotal bruto nas Contas Antigas : ")
                + valor(brutoAntigo) + QStringLiteral("\n  Total bruto nas Contas Novas : ") + valor(bruto)
                + (juros ? QStringLiteral("\n                  Perc. juros. : ")
                         : QStringLiteral("\n                   Perc. desc. : "))
                + valor(p)
                + (juros ? QStringLiteral("\n        Perc. juros. permitido : ")
                         : QStringLiteral("\n         Perc. desc. permitido : "))
                + valor(permitido));
    }
    // Lists every old document already in a remittance file. Declining this warning ends with
    // continua false, and the second question is never asked.
    QString remessas;
    for (const Antigo &a : antigos)
        if (!a.remessa.isEmpty())
            remessas += QStringLiteral("\nNota Fiscal: ") + a.notaFiscal + QStringLiteral("\nValor: ") + valor(a.valor)
                        + QStringLiteral("\nRemessa: ") + a.remessa + QStringLiteral("\n");
    if (!remessas.isEmpty()
        && !confirma(QStringLiteral("Alguns títulos marcados para renegociação já foram enviados para o banco através "
                                    "da remessa.\nA renegociação desses títulos pode causar extravios e/ou cobranças "
                                    "indevidas.\nTem certeza que deseja prosseguir com a renegociação?\n")
                     + remessas))
        return;
    // Only the answer to this final question can set continua to true.
    continua = confirma(QStringLiteral("Número de documentos a renegociar: ") + QString::number(antigos.size())
                        + QStringLiteral(". Prosseguir renegociação?"));
}

} // namespace

int LancaMovimentoRenegociacao(int caixa, const QString &numero, const Decimal &valor, int conta, int centroCusto,
                               int documentoMovimento, int documentoNovo, const QDateTime &t, const QDateTime &historico)
{
    // The movement code is taken first so the history row and the new document can both point to
    // it.
    const int movimento = RetornaValor(QStringLiteral("select nextval('seq_cxmv')")).toInt();
    // The movement is a credit 'C' of type "RN", written already in status 'B' and conciliated at
    // t; an account of 0 or below is written as null.
    InsereLinhaRenegociacao("cxmv", {{"cxmvempparcod", CodigoEmpresa},
                                     {"cxmvcod", movimento},
                                     {"cxmvtcxmvcod", TipoMovimentoCaixa(QStringLiteral("RN"))},
                                     {"cxmvnumdoc", numero},
                                     {"cxmvtipo", QStringLiteral("C")},
                                     {"cxmvcxcod", caixa},
                                     {"cxmvdlanc", t},
                                     {"cxmvv", NumeroRenegociacao(valor)},
                                     {"cxmvfunparcod", CodigoUsuario},
                                     {"cxmvdsis", t},
                                     {"cxmvsta", QStringLiteral("B")},
                                     {"cxmv_conta_id", conta > 0 ? QVariant(conta) : QVariant()},
                                     {"cxmv_cc_id", positivo(centroCusto)},
                                     {"cxmvdoccod", documentoMovimento},
                                     {"cxmv_d_conc", t}});
    // The movement's history row opens and closes at historico.
    InsereLinhaRenegociacao("cxmvs", {{"cxmvscxmvempparcod", CodigoEmpresa},
                                      {"cxmvscxmvcod", movimento},
                                      {"cxmvscxmvsta", QStringLiteral("B")},
                                      {"cxmvsdhi", historico},
                                      {"cxmvsdhf", historico},
                                      {"cxmvsobs", QStringLiteral("Movimento referente a Renegociacao de Titulo.")},
                                      {"cxmvsparcod", CodigoUsuario}});
    // The new document is linked to its movement, and the code is returned to the caller.
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod =:0  where doccod =:1"), QVariantList{movimento, documentoNovo});
    return movimento;
}

QList<int> Renegocia(const Renegociacao &r, const std::function<bool(const QString &)> &confirma)
{
    // Server time is used for every date this renegotiation writes.
    const QDateTime t = DataHoraServidor();
    if (r.caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa."));
    if (!TDMCx::CaixaAbertoNaData(r.caixa, t))
        throw Exception(QStringLiteral("Data de Lançamento não permitida. Caixa fechado."));
    bool continua = false;
    // The first read is unlocked and runs before the transaction starts, so the dialogs in confere
    // hold no locks.
    confere(r, leAntigos(r.antigos, false), confirma, continua);
    if (!continua)
        return {};

    // Its address serves as this transaction's owner token; because it is static, it is the same
    // on every call.
    static const char dono = 0;
    QList<int> novos;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // Locked in code order; another workstation's renegotiation of the
        // same documents waits here and then finds them 'RN'.
        const std::vector<Antigo> antigos = leAntigos(r.antigos, true);
        // The documents are checked again under lock, so one written off or renegotiated since the
        // first read refuses the whole renegotiation.
        for (const Antigo &a : antigos)
            if (!aberto(a))
                throw Exception(QStringLiteral("O documento ") + QString::number(a.codigo)
                                + QStringLiteral(" não está mais em aberto e não pode ser renegociado."));
        // The credit consumed, checked against the balance under the
        // customer's row lock.
        std::map<int, Decimal> consumo;
        // Consumption is summed per customer: two rows of the same customer with 30 and 40 are
        // checked as 70.
        for (const NovoDocumentoRenegociado &n : r.novos)
            if (n.baixaCredito > Decimal(0))
                consumo[n.parceiro] = consumo[n.parceiro] + n.baixaCredito;
        for (const auto &[cliente, total] : consumo) {
            // The customer's row stays locked until the end of the transaction, so another
            // transaction taking credit from that customer waits here.
            const QString saldo = RetornaValor(QStringLiteral("select coalesce(clicred, 0) from cli where cliparcod = "
                                                              ":0 for update"),
                                               cliente)
                                      .toString();
            if (total > Decimal::fromString(saldo))
                throw Exception(QStringLiteral("Crédito insuficiente para esse cliente. "));
        }
        for (const Antigo &a : antigos) {
            ExecutaSQL(QStringLiteral("update doc set docsta = 'RN', docdsta = :0 where doccod = :1 and docempparcod = "
                                      ":2"),
                       QVariantList{t, a.codigo, CodigoEmpresa});
            InsereHistoricoDocumento(CodigoEmpresa, a.codigo, StatusDoc::Renegociado, t, CodigoUsuario);
        }
        // The list is not empty here: an empty list already failed confere, and the locked read
        // refuses any code that vanished.
        const Antigo &ultimo = antigos.back();
        // "0" leads the array so it is never empty. The query returns each invoice instalment
        // linked to any old document once.
        QStringList lista{QStringLiteral("0")};
        for (const Antigo &a : antigos)
            lista << QString::number(a.codigo);
        const auto parcelas = AbreConsulta(
            QStringLiteral("select cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod from cde where cdedoccod = "
                           "any(cast(:0 as integer[])) and cdecprpgcprempparcod = :1 group by 1, 2, 3 order by 1, 2, 3"),
            QVariantList{QStringLiteral("{") + lista.join(u',') + QStringLiteral("}"), CodigoEmpresa});
        for (const NovoDocumentoRenegociado &n : r.novos) {
            // These checks run inside the transaction, so a failing row also rolls back the old
            // documents' 'RN'.
            if (n.valor <= Decimal(0))
                throw Exception(QStringLiteral("Não é possivel realizar um lançamento com valor R$0,00."));
            if (n.conta <= 0)
                throw Exception(QStringLiteral("Selecione uma conta para o documento renegociado."));
            const int codigo = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
            // tcbaidoc wins: a type with both flags set to 'S' writes the document off and does
            // not cancel it.
            const bool baixa = ColunaCobranca(n.cobranca, "tcbaidoc") == QLatin1String("S");
            const bool cancela = !baixa && ColunaCobranca(n.cobranca, "tccancdoc") == QLatin1String("S");
            const QString status = baixa ? StatusDoc::Baixado : cancela ? StatusDoc::Cancelado : StatusDoc::Lancado;
            // docv keeps the amount before discount and interest: a valor of 90 with discount 10
            // stores 100.
            const Decimal armazenado = n.valor + n.desconto - n.juros;
            const QVariant nulo;
            // The row's own company is used when given. A blank docobs falls back to the last old
            // document's observation.
            InsereLinhaRenegociacao("doc", {{"docempparcod", n.empresa > 0 ? n.empresa : CodigoEmpresa},
                           {"doccod", codigo},
                           {"doctipo", n.tipo},
                           {"docsta", status},
                           {"docdsta", t},
                           {"docdlan", t},
                           {"docdvenc", dia(n.vencimento)},
                           {"docdvenco", dia(n.vencimento)},
                           {"docv", NumeroRenegociacao(armazenado)},
                           {"doctccod", n.cobranca},
                           {"docdesc", NumeroRenegociacao(n.desconto)},
                           {"docjuros", NumeroRenegociacao(n.juros)},
                           {"docdescb", 0},
                           {"docjurosb", 0},
                           {"doc_notafiscal", n.notaFiscal},
                           {"docnum", n.numero},
                           {"docnn", n.nossoNumero},
                           {"docobs", n.observacao.trimmed().isEmpty() ? ultimo.observacao : n.observacao},
                           {"docobsbol", n.observacaoBoleto},
                           {"docbancod", positivo(n.banco)},
                           {"docag", n.agencia},
                           {"doccc", n.contaCorrente},
                           {"doc_conta_id", n.conta},
                           {"doc_cc_id", positivo(n.centroCusto)},
                           {"doc_cart_codigo", positivo(n.carteira)},
                           {"docparc", n.parcela},
                           {"doc_d_competencia", dia(n.competencia)},
                           {"docdemi", dia(n.emissao)},
                           {"doc_arq_remessa", n.arquivoRemessa},
                           {"docdevparcod", n.parceiro},
                           {"docrcaparcod", positivo(n.representante)},
                           {"docfunparcod", positivo(n.funcionario)},
                           {"docdpag", baixa ? QVariant(t) : nulo},
                           {"docdbai", baixa ? QVariant(t) : nulo},
                           {"docdonocxcod", r.caixa},
                           {"docdonousuparcod", CodigoUsuario},
                           {"docdonodt", t},
                           {"doclanccredcli", NumeroRenegociacao(n.lancaCredito)},
                           {"docbaicredcli", NumeroRenegociacao(n.baixaCredito)},
                           {"docrenparcod", CodigoUsuario}});
            // 'C' is written for credit launched and 'D' for credit consumed; a zero amount writes
            // no row.
            for (const auto &[credito, tipo] : {std::pair{n.lancaCredito, "C"}, std::pair{n.baixaCredito, "D"}})
                if (credito > Decimal(0))
                    // The customer's balance follows its credit rows.
                    InsereCreditoCliente(RetornaValor(QStringLiteral("select nextval('seq_clicred')")).toInt(),
                                         n.parceiro, NumeroRenegociacao(credito), t, CodigoUsuario, QString::fromLatin1(tipo),
                                         kObsCredito, codigo);
            // Only a written-off document whose type has tclancx 'S' goes to the cash, using the
            // last old document's account, cost centre and code.
            if (baixa && ColunaCobranca(n.cobranca, "tclancx") == QLatin1String("S")) {
                LancaMovimentoRenegociacao(r.caixa, n.numero, armazenado, ultimo.conta, ultimo.centroCusto,
                                           ultimo.codigo, codigo, t, t);
            }
            // Every new document gets a Lancado history row, plus a second row when its status is
            // Baixado or Cancelado.
            InsereHistoricoDocumento(CodigoEmpresa, codigo, StatusDoc::Lancado, t, CodigoUsuario);
            if (status != StatusDoc::Lancado)
                InsereHistoricoDocumento(CodigoEmpresa, codigo, status, t, CodigoUsuario);
            // The old documents' instalment links are copied to each new document.
            for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
                VinculaParcelaDocumento(parcelas->FieldByName(QStringLiteral("cdecprpgcprempparcod"))->AsInteger(),
                                        parcelas->FieldByName(QStringLiteral("cdecprpgcprcod"))->AsInteger(),
                                        parcelas->FieldByName(QStringLiteral("cdecprpgcod"))->AsInteger(), codigo);
            novos << codigo;
        }
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    // Returns the new codes in input order; an empty list means the user declined.
    return novos;
}

} // namespace kv
