/*
 * Validates and records one settlement of a supplier's marked payables against marked receivables.
 * The constructor and CalculaDiferenca derive the difference record from the two totals.
 * ValidaPagamento runs the screen's checks and questions in a fixed order. GravaPagamento then
 * opens one transaction and locks the marked rows. Depending on which total is larger, it either
 * replaces the payables and writes off the receivables, or writes off both lists; a difference
 * document is launched in both cases when the totals differ. The file-local helpers carry the SQL
 * shared by these steps: movements, history rows and collection-type lookups.
 */
#include "finance/payables/PagamentoDocumentos.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidaCaixa.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

#include <map>

namespace pagamentodocumentos {

using kv::Decimal;

const QString kObservacaoDiferenca =
    QStringLiteral("DOCUMENTO LANÇADO REFERENTE A DIFERENÇA DE PAGAMETO COM CHEQUES DE TERCEIROS");
const QString kQuebraPg = QStringLiteral("\r\n");

// An absent value becomes a null QVariant, so the column is written as NULL rather than 0.
QVariant OpcionalPg(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// A share of the face amount above 10 %; never asked of a document without
// a face amount.
bool ExcedeDezPorCentoPg(const Decimal &parte, const Decimal &face)
{
    // Example: a discount of 15 on a face of 100 gives 1500 / 100 = 15, which is above 10 and so
    // triggers the question. Exactly 10 % does not, and a zero face answers false without
    // dividing.
    return !face.isZero() && (parte * Decimal(100)).divide(face) > Decimal(10);
}

bool PerguntaPg(const QString &texto)
{
    // Consent is true only when Mensagem returns 6 for this kind of dialog. Any other answer stops
    // the caller.
    return Mensagem(texto, 16) == 6;
}

// The register check of the screens, shown as their warning.
bool CaixaAbertoPg(int caixa, const QDateTime &momento)
{
    try {
        // A failure of the register check comes as an exception; its message is shown and turned
        // into false, so the callers only have to test a bool.
        return ValidaDataLancamentoCaixa(caixa, momento);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return false;
    }
}

QString TextoCobrancaPg(int cobranca, const char *coluna)
{
    // The column name is spliced into the statement, so callers pass only literal column names of
    // tc. The value is trimmed because the flags are compared with 'S' and the codes with fixed
    // strings.
    return RetornaValor(QStringLiteral("select %1 from tc where tccod =:0").arg(QLatin1String(coluna)), cobranca)
        .toString()
        .trimmed();
}

bool EhReceber(const QString &tipo)
{
    // Only these two document types count as receivables. Every other type posts as a payable
    // movement.
    return tipo == QLatin1String("CRC") || tipo == QLatin1String("CRO");
}

// One posted movement with its closed history row; its code.
int InsereMovimentoPg(const QString &tipoDoc, int caixa, const QString &numero, const QDateTime &momento,
                    const Decimal &valor, const QVariant &conta, const QDate &conciliacao, int cobranca,
                    const QVariant &documento)
{
    const bool receber = EhReceber(tipoDoc);
    // The movement type, and the direction C or D further on, both follow from whether the
    // document is a receivable.
    const int tipoMovimento = kv::TipoMovimentoCaixa(receber ? QStringLiteral("BR") : QStringLiteral("BP"));
    const int movimento = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
    // The document number is cut to 18 characters for cxmvnumdoc. An invalid conciliation date is
    // stored as NULL. The movement is inserted already in status 'B'.
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, cxmvtipo, "
                              "cxmvcxcod, cxmvdlanc, cxmvdsis, cxmvv, cxmvfunparcod, cxmvsta, cxmv_conta_id, "
                              "cxmv_d_conc, cxmvtccod, cxmvdoccod) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, "
                              "'B', :10, :11, :12, :13)"),
               QVariantList{CodigoEmpresa, movimento, tipoMovimento, numero.left(18),
                            receber ? QStringLiteral("C") : QStringLiteral("D"), caixa, momento, momento,
                            valor.toVariant(), CodigoUsuario, conta,
                            conciliacao.isValid() ? QVariant(conciliacao) : QVariant(), cobranca, documento});
    const QDateTime agora = QDateTime::currentDateTime();
    // The history row opens and closes at the same instant, because the movement is born in its
    // final status.
    ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, cxmvsdhi, "
                              "cxmvsdhf, cxmvsobs, cxmvsparcod) values (:0, :1, 'B', :2, :3, :4, :5)"),
               QVariantList{CodigoEmpresa, movimento, agora, agora,
                            QStringLiteral("Movimento referente a Baixa de Títulos."), CodigoUsuario});
    return movimento;
}

void HistoricoPg(int documento, const QString &status, const QDateTime &quando)
{
    kv::InsereHistoricoDocumento(CodigoEmpresa, documento, status, quando, CodigoUsuario);
}

// The write-off of a document created here: 'BA' at `quando`, with its
// history row.
void BaixaCriadoPg(int documento, const QDateTime &quando)
{
    // The write-off, status, status-change and payment dates all receive the same instant.
    ExecutaSQL(QStringLiteral("update doc set docdbai = :0,docsta = :1,docdsta = :2, docdpag = :3,docfunparcod = :4  "
                              "where doccod =:5 "),
               QVariantList{quando, kv::StatusDoc::Baixado, quando, quando, CodigoUsuario, documento});
    HistoricoPg(documento, kv::StatusDoc::Baixado, quando);
}

} // namespace pagamentodocumentos

namespace kv {

using namespace pagamentodocumentos;

Decimal DocumentoPagamento::ValorPagar() const
{
    // Example: a face value of 1000 with a discount of 50 and interest of 20 gives 970 to pay.
    return valor - desconto + juros;
}

Decimal ListaPagamento::Total() const
{
    Decimal total;
    // Unmarked rows are ignored, so an empty or fully unmarked list totals zero.
    for (const auto &d : documentos)
        if (d.marcado)
            total = total + d.ValorPagar();
    return total;
}

TPagamentoDocumentos::TPagamentoDocumentos(int fornecedor, ListaPagamento pagar, ListaPagamento receber)
    : m_fornecedor(fornecedor), m_pagar(std::move(pagar)), m_receber(std::move(receber))
{
    CalculaDiferenca();
}

void TPagamentoDocumentos::CalculaDiferenca()
{
    const Decimal p = m_pagar.Total();
    const Decimal r = m_receber.Total();
    // Example: payables of 1000 against receivables of 700 give a 'CPF' of 300 owed to the
    // supplier. The reverse gives a 'CRO' of 300 whose partner is the company itself. Equal totals
    // clear the kind, and an empty kind means that no difference document is launched.
    if (p > r) {
        m_diferenca.tipo = QStringLiteral("CPF");
        m_diferenca.parceiro = m_fornecedor;
        m_diferenca.valor = p - r;
    } else if (r > p) {
        m_diferenca.tipo = QStringLiteral("CRO");
        m_diferenca.parceiro = CodigoEmpresa;
        m_diferenca.valor = r - p;
    } else {
        m_diferenca.tipo.clear();
        m_diferenca.parceiro = 0;
        m_diferenca.valor = Decimal();
    }
}

bool TPagamentoDocumentos::ValidaPagamento(const QDateTime &momento)
{
    // The totals may have changed on the screen since construction, so the difference is
    // recomputed before its kind is tested below.
    CalculaDiferenca();
    if (m_pagar.Total() <= Decimal(0)) {
        Mensagem(QStringLiteral("Selecione ao menos um documento a Pagar."), 8);
        return false;
    }
    if (!ValidaDocumentosSelecionados(m_pagar, momento))
        return false;
    if (m_receber.Total() <= Decimal(0)) {
        Mensagem(QStringLiteral("Selecione ao menos um documento a Receber."), 8);
        return false;
    }
    if (!ValidaDocumentosSelecionados(m_receber, momento))
        return false;
    // Collection type, account and cost centre are demanded only when a difference document will
    // actually be created.
    if (m_diferenca.tipo.isEmpty())
        return true;
    if (!m_diferenca.cobranca || *m_diferenca.cobranca <= 0) {
        Mensagem(QStringLiteral("Selecione o Tipo de Cobrança para o documento de diferença que será lançado."), 8);
        return false;
    }
    if (!m_diferenca.conta || *m_diferenca.conta <= 0) {
        Mensagem(QStringLiteral("Selecione a Conta para o documento de diferença que será lançado."), 8);
        return false;
    }
    if (!m_diferenca.centroCusto || *m_diferenca.centroCusto <= 0) {
        Mensagem(QStringLiteral("Selecione um Centro de Custo para o documento de diferença que será lançado."), 8);
        return false;
    }
    // A difference document is written off at launch only when its collection type has tcbaidoc
    // 'S' (see LancaDocumentoDiferenca). Only in that case does its register have to be open at
    // `momento`.
    if (TextoCobrancaPg(*m_diferenca.cobranca, "tcbaidoc") == QLatin1String("S"))
        return CaixaAbertoPg(m_diferenca.caixa, momento);
    return true;
}

bool TPagamentoDocumentos::ValidaDocumentosSelecionados(const ListaPagamento &lista, const QDateTime &momento)
{
    // The first marked row is the reference that every later row of a grouped list must match.
    const DocumentoPagamento *primeiro = nullptr;
    for (const auto &d : lista.documentos) {
        if (!d.marcado)
            continue;
        if (!primeiro)
            primeiro = &d;
        const QString codigo = QString::number(d.codigo) + QStringLiteral(" - ") + d.parceiro;
        // The checks run row by row in this order: the discount question, then the grouping rules,
        // then the interest question, then the payment date. The first refusal or the first "no"
        // answer ends validation for the whole payment.
        if (ExcedeDezPorCentoPg(d.desconto, d.valor)
            && !PerguntaPg(QStringLiteral("Valor de descontos informado no documento ") + codigo
                         + QStringLiteral(" excede a 10%. Deseja continuar?")))
            return false;
        if (lista.agrupa) {
            QString recusa;
            if (d.situacao == StatusDoc::Antecipado)
                recusa = QStringLiteral("O agrupamento não deve possuir título antecipado.");
            else if (d.situacao == StatusDoc::Custodia)
                recusa = QStringLiteral("O agrupamento não deve possuir título em custódia.");
            else if (d.cobranca != primeiro->cobranca)
                recusa = QStringLiteral("Para se Agrupar o lançamento os documentos selecionados devem ser do mesmo "
                                        "Tipo de Cobrança.")
                         + kQuebraPg + TextoCobrancaPg(primeiro->cobranca, "tcdes") + kQuebraPg
                         + TextoCobrancaPg(d.cobranca, "tcdes");
            else {
                // For grouping, the document number must also be equal for all rows, but only when
                // the collection type's tctdoc is BO or CH.
                const QString especie = TextoCobrancaPg(d.cobranca, "tctdoc");
                if ((especie == QLatin1String("BO") || especie == QLatin1String("CH")) && d.numero != primeiro->numero)
                    recusa = QStringLiteral("Para se Agrupar o lançamento o número do documento deve ser igual para "
                                            "todos os documentos selecionados");
            }
            if (!recusa.isEmpty()) {
                Mensagem(recusa, 4);
                return false;
            }
        }
        if (ExcedeDezPorCentoPg(d.juros, d.valor)
            && !PerguntaPg(QStringLiteral("Valor de juros informado no documento ") + codigo
                         + QStringLiteral(" excede a 10%. Deseja continuar?")))
            return false;
        if (!d.pagamento.isValid()) {
            Mensagem(QStringLiteral("Informe a data de pagamento do documento ") + d.numero + QStringLiteral("."), 8);
            return false;
        }
    }
    // The register check and the grouping confirmation happen once per list, after every row has
    // passed.
    if (!CaixaAbertoPg(lista.caixa, momento))
        return false;
    return !lista.agrupa
        || PerguntaPg(QStringLiteral("Tem certeza que deseja Agrupar os Lançamentos selecionados em um mesmo Movimento "
                                   "de caixa?"));
}

void TPagamentoDocumentos::BloqueiaDocumentos()
{
    // Lower codes first, so that two workstations paying overlapping sets
    // wait for each other; a document another one changed since it was
    // listed refuses this payment.
    std::map<int, const DocumentoPagamento *> marcados;
    // The map removes duplicate codes and sorts them ascending; the same sorted list drives both
    // the lock and the comparison.
    for (const auto *lista : {&m_pagar, &m_receber})
        for (const auto &d : lista->documentos)
            if (d.marcado)
                marcados[d.codigo] = &d;
    QStringList codigos;
    for (const auto &[codigo, d] : marcados)
        codigos << QString::number(codigo);
    // The codes travel as one array literal such as "{5,9}", cast to integer[], so a single bound
    // parameter locks all the rows with for update.
    const auto q = AbreConsulta(QStringLiteral("select doccod, docsta from doc where docempparcod = :0 and doccod = "
                                               "any(cast(:1 as integer[])) order by doccod for update"),
                                QVariantList{CodigoEmpresa, QStringLiteral("{%1}").arg(codigos.join(QLatin1Char(',')))});
    std::map<int, QString> atual;
    for (; !q->Eof(); q->Next())
        atual[q->FieldByName(QStringLiteral("doccod"))->AsInteger()] =
            q->FieldByName(QStringLiteral("docsta"))->AsString().trimmed();
    for (const auto &[codigo, d] : marcados) {
        const auto s = atual.find(codigo);
        // A row that is missing under this company also refuses the payment, the same as a changed
        // status.
        if (s == atual.end() || s->second != d->situacao)
            throw Exception(QStringLiteral("O documento %1 foi alterado por outro usuário depois de listado. "
                                           "Atualize as listas.")
                                .arg(codigo));
    }
}

int TPagamentoDocumentos::GravaPagamento(const QDateTime &momento)
{
    // The difference is recomputed and the instalment list is cleared because
    // SubstituiDocumentosPagar appends to m_parcelas and reads the difference. A repeated call
    // therefore starts from scratch.
    CalculaDiferenca();
    m_momento = momento;
    m_parcelas.clear();
    // The address of this function-local static is the owner token passed to the start, commit and
    // rollback of TControleTransacao.
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // Locking comes first, so no row is changed before every listed status has been confirmed.
        BloqueiaDocumentos();
        m_pagamento = RetornaValor(QStringLiteral("Select nextval('seq_pagdoc')")).toInt();
        ExecutaSQL(QStringLiteral("insert into pagdoc values (:0,:1,:2,:3)"),
                   QVariantList{m_pagamento, m_fornecedor, DataHoraServidor(), CodigoUsuario});
        const Decimal p = m_pagar.Total();
        const Decimal r = m_receber.Total();
        // When the payables are larger, the difference document is launched inside
        // SubstituiDocumentosPagar so that it can be linked to the instalments. Otherwise it is
        // launched here, and only for a surplus of receivables; equal totals launch nothing.
        if (p > r) {
            SubstituiDocumentosPagar();
            BaixaDocumentosSelecionados(m_receber, QStringLiteral("CRC"));
        } else {
            BaixaDocumentosSelecionados(m_pagar, QStringLiteral("CPF"));
            BaixaDocumentosSelecionados(m_receber, QStringLiteral("CRC"));
            if (p < r)
                LancaDocumentoDiferenca();
        }
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    return m_pagamento;
}

void TPagamentoDocumentos::BaixaDocumentosSelecionados(const ListaPagamento &lista, const QString &tipoAgrupado)
{
    Decimal valor, desconto, juros;
    QString codigos;
    QList<int> grupo;
    const DocumentoPagamento *ultimo = nullptr;
    for (const auto &d : lista.documentos) {
        if (!d.marcado)
            continue;
        // Each row gets its own server time, which is used for both its status change and its
        // history.
        const QDateTime agora = DataHoraServidor();
        // The row's edits are written with its write-off.
        ExecutaSQL(QStringLiteral("update doc set docsta = :0, docdsta = :1, docfunparcod = :2, doctccod = :3, "
                                  "docnum = :4, docbancod = :5, docag = :6, doccc = :7, docdpag = :8, docdbai = :9, "
                                  "docdescb = :10, docjurosb = :11, doc_conta_id = :12, doc_notafiscal = :13, "
                                  "doc_pagdoc_id = :14 where docempparcod = :15 and doccod = :16"),
                   QVariantList{StatusDoc::Baixado, agora, CodigoUsuario, d.cobranca, d.numero, OpcionalPg(d.banco),
                                d.agencia, d.contaCorrente, d.pagamento, agora, d.desconto.toVariant(),
                                d.juros.toVariant(), OpcionalPg(d.conta), d.notaFiscal, m_pagamento, CodigoEmpresa,
                                d.codigo});
        if (!lista.agrupa) {
            // An ungrouped row posts its own movement. It passes its own code as the movement's
            // document and its own status, which can skip the movement.
            LancaMovimentoBaixa(d, d.tipo, d.situacao, lista.caixa, d.ValorPagar(), d.codigo, QString(), {d.codigo});
        } else {
            // The group's value is worked out from its sums as valor - desconto + juros. Example:
            // rows of 100/10/0 and 200/0/5 give 300 - 10 + 5 = 295, with the remark
            // "codeA,codeB,".
            valor = valor + d.valor;
            desconto = desconto + d.desconto;
            juros = juros + d.juros;
            codigos += QString::number(d.codigo) + QLatin1Char(',');
            grupo << d.codigo;
            ultimo = &d;
        }
        HistoricoPg(d.codigo, StatusDoc::Baixado, agora);
    }
    // Grouping refuses advanced and custody documents, so the group's old
    // status never stops its movement.
    if (lista.agrupa && ultimo)
        LancaMovimentoBaixa(*ultimo, tipoAgrupado, StatusDoc::Lancado, lista.caixa, valor - desconto + juros,
                            std::nullopt, codigos, grupo);
}

void TPagamentoDocumentos::LancaMovimentoBaixa(const DocumentoPagamento &documento, const QString &tipo,
                                               const QString &statusAntes, int caixa, const Decimal &valor,
                                               std::optional<int> movimentoDoc, const QString &observacao,
                                               const QList<int> &liquidados)
{
    // Nothing is posted when the collection type's tclancx is not 'S', or when
    // StatusBaixadoSemCaixa accepts the status the document had before. In that case no document
    // gets a doccxmvcod either.
    if (TextoCobrancaPg(documento.cobranca, "tclancx") != QLatin1String("S") || StatusBaixadoSemCaixa(statusAntes))
        return;
    // The payment date of the row becomes the movement's conciliation date.
    const int movimento =
        InsereMovimentoPg(tipo, caixa, documento.numero, m_momento, valor, OpcionalPg(documento.conta),
                        documento.pagamento.date(), documento.cobranca, OpcionalPg(movimentoDoc));
    // Only a grouped movement, which has no document of its own, gets the list of codes as its
    // remark.
    if (!movimentoDoc)
        ExecutaSQL(QStringLiteral("update cxmv set cxmvobs =:0 where cxmvcod=:1"), QVariantList{observacao, movimento});
    // A group's movement names no document of its own: without this link a
    // reversal of one of them would find no money to take back and leave
    // the whole group's in the cash.
    QStringList codigos;
    for (const int c : liquidados)
        codigos << QString::number(c);
    // The codes are bound as one integer array literal, in the same way as the lock in
    // BloqueiaDocumentos.
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod = :0 where docempparcod = :1 and doccod = any(cast(:2 as "
                              "integer[]))"),
               QVariantList{movimento, CodigoEmpresa, QStringLiteral("{%1}").arg(codigos.join(QLatin1Char(',')))});
}

void TPagamentoDocumentos::SubstituiDocumentosPagar()
{
    // The leading "0" keeps the IN list valid even when no payable is marked.
    QStringList codigos{QStringLiteral("0")};
    std::optional<int> conta;
    for (const auto &d : m_pagar.documentos) {
        if (!d.marcado)
            continue;
        const QDateTime agora = DataHoraServidor();
        ExecutaSQL(QStringLiteral("update doc set docsta = :0, docdsta = :1, docfunparcod = :2 where docempparcod = "
                                  ":3 and doccod = :4"),
                   QVariantList{StatusDoc::Renegociado, agora, CodigoUsuario, CodigoEmpresa, d.codigo});
        HistoricoPg(d.codigo, StatusDoc::Renegociado, agora);
        codigos << QString::number(d.codigo);
        // The new documents' account is the account of the last marked payable.
        conta = d.conta;
    }
    // The codes are integers of this list, never typed text.
    const auto q = AbreConsulta(QStringLiteral("select cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod from cde where "
                                               "cdedoccod in (")
                                + codigos.join(QLatin1Char(','))
                                + QStringLiteral(") group by cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod"));
    // Grouping by the three key columns gives each instalment once, even when several replaced
    // payables share it.
    for (; !q->Eof(); q->Next())
        m_parcelas.push_back({q->FieldByName(QStringLiteral("cdecprpgcprempparcod"))->AsInteger(),
                              q->FieldByName(QStringLiteral("cdecprpgcprcod"))->AsInteger(),
                              q->FieldByName(QStringLiteral("cdecprpgcod"))->AsInteger()});

    for (const auto &d : m_receber.documentos) {
        if (!d.marcado)
            continue;
        const QDateTime c = DataHoraServidor();
        const int novo = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
        // Each document handed over becomes a new 'CPF' of the supplier for the same face,
        // discount and interest. It is first launched as 'LA' and then written off at the same
        // instant. The received document itself is written off later by GravaPagamento.
        ExecutaSQL(QStringLiteral("insert into doc (docdevparcod, doccod, docempparcod, docfunparcod, doctccod, "
                                  "doc_conta_id, docv, docdescb, docjurosb, doctipo, docobs, docsta, docdsta, docdlan, "
                                  "docdvenc, doc_pagdoc_id) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, 'CPF', :9, "
                                  "'LA', :10, :11, :12, :13)"),
                   QVariantList{m_fornecedor, novo, CodigoEmpresa, CodigoUsuario, d.cobranca, OpcionalPg(conta),
                                d.valor.toVariant(), d.desconto.toVariant(), d.juros.toVariant(),
                                kObservacaoDiferenca, c, c, c.date(), m_pagamento});
        HistoricoPg(novo, StatusDoc::Lancado, c);
        BaixaCriadoPg(novo, c);
        // The movement of a handed-over document goes to the payables list's register and is dated
        // at its creation time.
        if (TextoCobrancaPg(d.cobranca, "tclancx") == QLatin1String("S"))
            InsereMovimentoPg(QStringLiteral("CPF"), m_pagar.caixa, d.numero, c, d.valor, OpcionalPg(conta), c.date(),
                            d.cobranca, novo);
        for (const auto &p : m_parcelas)
            VinculaParcelaDocumento(p.empresa, p.titulo, p.parcela, novo);
    }
    // The open remainder owed to the supplier is linked to the same instalments as the documents
    // handed over.
    const int diferenca = LancaDocumentoDiferenca();
    for (const auto &p : m_parcelas)
        VinculaParcelaDocumento(p.empresa, p.titulo, p.parcela, diferenca);
}

int TPagamentoDocumentos::LancaDocumentoDiferenca()
{
    const DocumentoDiferenca &f = m_diferenca;
    // The due date must be typed exactly as dd/MM/yyyy after trimming. An impossible day or month
    // throws, which rolls back the whole payment.
    const QDate vencimento = QDate::fromString(f.vencimento.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!vencimento.isValid())
        throw Exception(QStringLiteral("'%1' não é uma data válida.").arg(f.vencimento));
    bool numerico = false;
    // Example: "12" gives bank 12. Text such as "abc", or "0", fails the numeric or the >= 1 test
    // and stores NULL.
    const int banco = f.banco.trimmed().toInt(&numerico);
    const int novo = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
    const QDateTime d = DataHoraServidor();
    ExecutaSQL(QStringLiteral("insert into doc (docdevparcod, doccod, docempparcod, docfunparcod, doctccod, "
                              "doc_conta_id, doc_cc_id, docv, doctipo, docobs, docsta, docdsta, docdlan, docdvenc, "
                              "doc_pagdoc_id, docnum, docag, doccc, docbancod) values (:0, :1, :2, :3, :4, :5, :6, "
                              ":7, :8, :9, 'LA', :10, :11, :12, :13, :14, :15, :16, :17)"),
               QVariantList{f.parceiro, novo, CodigoEmpresa, CodigoUsuario, OpcionalPg(f.cobranca), OpcionalPg(f.conta),
                            OpcionalPg(f.centroCusto), f.valor.toVariant(), f.tipo, kObservacaoDiferenca, d, d,
                            vencimento, m_pagamento, f.numero, f.agencia, f.contaCorrente,
                            numerico && banco >= 1 ? QVariant(banco) : QVariant()});
    HistoricoPg(novo, StatusDoc::Lancado, d);
    const int cobranca = f.cobranca.value_or(0);
    // The collection type decides whether the new document is written off and its movement posted
    // now, at the payment time, instead of staying open.
    if (TextoCobrancaPg(cobranca, "tcbaidoc") == QLatin1String("S")) {
        BaixaCriadoPg(novo, m_momento);
        if (TextoCobrancaPg(cobranca, "tclancx") == QLatin1String("S"))
            InsereMovimentoPg(f.tipo, f.caixa, f.numero, m_momento, f.valor, OpcionalPg(f.conta), m_momento.date(),
                            cobranca, novo);
    }
    // The returned code lets SubstituiDocumentosPagar link the new document to the replaced
    // instalments.
    return novo;
}

} // namespace kv
