/*
 * Writes and reverses protest data on documents and prints the protest letter. GravaProtesto
 * checks the rows first, the marked total and then any missing fields, and only then updates each
 * document inside NaTransacao. EstornaProtesto clears the protest fields. EstornaEstadosProtesto
 * puts protested documents back in status 'LA' using their history in docs. The guarded updates
 * check their row counts and throw out of the transaction body when a document changed after it
 * was listed.
 */
#include "finance/receivables/ProtestoTitulos.h"

#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

#include <functional>

namespace kv {

namespace {

// An absent amount is bound as SQL null, not as zero.
QVariant valorOuNulo(const std::optional<Decimal> &v)
{
    return v ? v->toVariant() : QVariant();
}

// Works for any row type with a Valor member; an empty vector sums to zero.
template <typename Linha> Decimal somaValores(const std::vector<Linha> &linhas)
{
    Decimal soma;
    for (const auto &l : linhas)
        soma = soma + l.Valor;
    return soma;
}

} // namespace

// For each row with gaps, adds a line naming its partner followed by one "-informe o campo:" line
// per missing field. A row lacking only the carteira adds just "Cód.Carteira". An órgão of only
// spaces counts as missing. An empty result means every row is complete.
QString FaltasProtesto(const std::vector<LinhaProtesto> &linhas)
{
    QString mensagem;
    for (const LinhaProtesto &l : linhas) {
        QString faltas;
        const auto falta = [&faltas](bool vazio, const char *rotulo) {
            if (vazio)
                faltas += QStringLiteral("\n      -informe o campo: ") + QString::fromUtf8(rotulo);
        };
        falta(!l.ValorProtesto, "Vl.Protesto");
        falta(l.Orgao.trimmed().isEmpty(), "Órgão.Protesto");
        falta(!l.DataProtesto || !l.DataProtesto->isValid(), "Dt.Protesto");
        falta(!l.Carteira, "Cód.Carteira");
        if (!faltas.isEmpty())
            mensagem += QStringLiteral("\n* Na linha \"") + l.Parceiro + QStringLiteral("\":") + faltas;
    }
    return mensagem;
}

void GravaProtesto(const void *dono, const std::vector<LinhaProtesto> &linhas, int funcionario)
{
    // A zero total is refused, so an empty vector, or rows whose values add up to zero, write
    // nothing.
    if (somaValores(linhas) == Decimal())
        throw Exception(QStringLiteral("Selecione ao menos um título."));
    // All rows are checked before the transaction starts, so the dereferences of DataProtesto and
    // Carteira below only see rows that have them.
    const QString faltas = FaltasProtesto(linhas);
    if (!faltas.isEmpty())
        throw Exception(faltas);
    NaTransacao(dono, [&] {
        // Each row's órgão is cut to 50 characters. The first document that fails the guard
        // throws, and the rows after it are not written.
        for (const LinhaProtesto &l : linhas)
            // Decided by the row count: a document settled (written off,
            // advanced, in custody), renegotiated or cancelled since it was
            // listed is not protested.
            if (ExecutaComValores(QStringLiteral("update doc set doc_valor_protesto = :0, doc_orgao_protesto = :1, "
                                                 "docprotestodt = :2, docprotestousuparcod = :3, doc_cart_codigo = :4 "
                                                 "where doccod = :5 and docdbai is null and docsta not in "
                                                 "('EX','RN') and not f_doc_baixado(docsta)"),
                                  {valorOuNulo(l.ValorProtesto), l.Orgao.left(50), *l.DataProtesto, funcionario,
                                   *l.Carteira, l.Documento})
                != 1)
                throw Exception(QStringLiteral("O documento ") + QString::number(l.Documento)
                                + QStringLiteral(" não está mais em aberto e não pode ser protestado."));
    });
}

void EstornaProtesto(const void *dono, const std::vector<int> &documentos)
{
    // An empty selection is refused before any transaction starts.
    if (documentos.empty())
        throw Exception(QStringLiteral("Selecione ao menos um título."));
    // The clear is not guarded: the protest fields are emptied whatever the document's status, and
    // a code that is not found changes nothing.
    NaTransacao(dono, [&] {
        for (int documento : documentos)
            ExecutaComValores(QStringLiteral("update doc set doc_valor_protesto = null, doc_orgao_protesto = null, "
                                             "docprotestodt = null, docprotestousuparcod = null where doccod = :0"),
                              {documento});
    });
}

QString ParametroCartaProtesto(const std::vector<int> &documentos)
{
    // Starting with "0" keeps the list well formed even with no documents; {12, 40} gives
    // "0,12,40" for P_DOCCOD.
    QString parametro = QStringLiteral("0");
    for (int documento : documentos)
        parametro += QLatin1Char(',') + QString::number(documento);
    return parametro;
}

void ImprimeCartaProtesto(const std::vector<int> &documentos)
{
    if (documentos.empty())
        throw Exception(QStringLiteral("Selecione ao menos um título."));
    TRelatorioVisualizador carta(QStringLiteral("th_carta_protesto"));
    carta.AdicionaParametro(QStringLiteral("P_DOCCOD"), ParametroCartaProtesto(documentos));
    carta.Executa(0);
}

void EstornaEstadosProtesto(const void *dono, const std::vector<LinhaEstornoProtesto> &linhas)
{
    // Only marked rows count toward the sum that decides whether anything is selected.
    Decimal marcado;
    for (const auto &l : linhas)
        if (l.Marcada)
            marcado = marcado + l.Valor;
    if (marcado == Decimal())
        throw Exception(QStringLiteral("Selecione ao menos um documento."));
    NaTransacao(dono, [&] {
        // Protest value and órgão are saved for every row, marked or not, so values edited in the
        // grid are kept. Only marked rows go on to be returned to 'LA'.
        for (const LinhaEstornoProtesto &l : linhas) {
            const QVariantList chave{l.Documento, l.Empresa};
            ExecutaComValores(QStringLiteral("update doc set doc_valor_protesto = :0, doc_orgao_protesto = :1 "
                                             "where doccod = :2 and docempparcod = :3"),
                              {valorOuNulo(l.ValorProtesto), l.Orgao.left(50), l.Documento, l.Empresa});
            if (!l.Marcada)
                continue;
            // The date and employee of the earliest 'LA' entry in the history become the
            // document's status date, at midnight, and its employee.
            const QVariantList lancado = RetornaValor(
                QStringLiteral("select cast(docsd as date), docsfunparcod from docs where docsdocsta = 'LA' and "
                               "docsdoccod = :0 and docsdocempparcod = :1 order by docsd limit 1"),
                chave).toList();
            // Decided by its row count: a document another workstation
            // returned meanwhile is not in a protest state any more.
            const qint64 linhasAlteradas = ExecutaComValores(
                QStringLiteral("update doc set docsta = 'LA', docdsta = :0, docfunparcod = :1 where doccod = :2 and "
                               "docempparcod = :3 and docsta in ('EP','PT','NE')"),
                {QDateTime(lancado.value(0).toDate(), QTime(0, 0)), lancado.value(1).toInt(), l.Documento,
                 l.Empresa});
            if (linhasAlteradas != 1)
                throw Exception(QStringLiteral("O documento ") + QString::number(l.Documento)
                                + QStringLiteral(" não está mais em estado de protesto."));
            // Once the status is back, the history entries of the protest states are removed for
            // that document.
            ExecutaComValores(QStringLiteral("delete from docs where docsdocsta in ('EP','PT','NE') and docsdoccod = "
                                             ":0 and docsdocempparcod = :1"),
                              chave);
        }
    });
}

} // namespace kv
