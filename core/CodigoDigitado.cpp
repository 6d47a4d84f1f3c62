/*
 * Checks a code typed into a code field before the database is asked for it. CodigoInteiro judges
 * the text alone. ChaveNumerica opens the search statement with no rows to learn whether its first
 * column is text, and keeps each answer in a static table that every call shares.
 * RecusaCodigoDigitado shows the invalid-value message and aborts; when it gets no label it takes
 * the name from the data field or, through rotuloAoLado, from the nearest label on the control's
 * parent.
 */
#include "core/CodigoDigitado.h"

#include "core/DialogosBusca.h"
#include "core/FormBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/TextoControles.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QHash>

#include <algorithm>

namespace {

// The caption of the label that names a control: the nearest on its row to
// its left, else the nearest just above it; empty when there is none.
QString rotuloAoLado(QWidget *controle)
{
    // A control with no parent has no labels to look at, so the caption is empty.
    QWidget *pai = controle ? controle->parentWidget() : nullptr;
    if (!pai)
        return QString();
    const QRect r = controle->geometry();
    const TLabel *melhor = nullptr;
    int distancia = 0;
    bool naLinha = false;
    for (const TLabel *l : pai->findChildren<TLabel *>(Qt::FindDirectChildrenOnly)) {
        const QRect g = l->geometry();
        // On the row: the label's vertical centre lies within the control's top and bottom, and
        // its right edge is at most 2 px past the control's left edge. Above: its bottom is at
        // most 2 px below the control's top and at most 24 px above it, and the two overlap
        // horizontally.
        const bool linha = g.center().y() >= r.top() && g.center().y() <= r.bottom() && g.right() <= r.left() + 2;
        const bool acima = g.bottom() <= r.top() + 2 && r.top() - g.bottom() <= 24 && g.left() < r.right()
                           && g.right() > r.left();
        if (!linha && !acima)
            continue;
        const int d = linha ? r.left() - g.right() : r.top() - g.bottom();
        // A label on the row beats any label above, and a nearer label beats a farther one of the
        // same kind: a row label 30 px away wins over a label 5 px above.
        if (!melhor || (linha && !naLinha) || (linha == naLinha && d < distancia)) {
            melhor = l;
            distancia = d;
            naLinha = linha;
        }
    }
    QString texto = melhor ? melhor->Caption() : QString();
    // Accelerator marks and a final colon are dropped, so "&Código:" becomes "Código".
    texto.remove(QLatin1Char('&'));
    if (texto.endsWith(QLatin1Char(':')))
        texto.chop(1);
    return texto.trimmed();
}

} // namespace

namespace kv {

bool CodigoInteiro(const QString &texto)
{
    // Only the ASCII digits count, so "12" passes, while "", "1,2", "-1" and " 12" fail.
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

std::optional<bool> ChaveNumerica(const QString &busca)
{
    // Only answers that were obtained are stored, so a statement that gave nullopt is tried again
    // on the next call.
    static QHash<QString, bool> lidas;
    if (const auto achada = lidas.constFind(busca); achada != lidas.constEnd())
        return *achada;
    if (busca.trimmed().isEmpty() || !vuzov || !vuzov->Connected())
        return std::nullopt;
    const bool dentro = vuzov->InTransaction();
    try {
        if (dentro)
            vuzov->Execute(QStringLiteral("savepoint kv_chave_codigo"));
        TQuery q;
        q.SetDatabase(vuzov);
        // Wrapping the statement in a subquery with "limit 0" lets the database report the column
        // types without returning any row; '%' is bound as the pattern.
        q.SQL.SetText(QStringLiteral("select * from (") + ComLimite(busca, false, 0)
                      + QStringLiteral(") kv_chave limit 0"));
        LigaPadrao(q, QStringLiteral("%"));
        q.Open();
        // A statement with no columns gives ftUnknown, which is not one of the text types and so
        // counts as numeric.
        const TFieldType tipo = q.FieldCount() > 0 ? q.Fields()[0]->DataType() : ftUnknown;
        q.Close();
        if (dentro)
            vuzov->Execute(QStringLiteral("release savepoint kv_chave_codigo"));
        // Every type other than these five text kinds counts as numeric, dates included.
        const bool numerica = tipo != ftString && tipo != ftFixedChar && tipo != ftWideString && tipo != ftMemo
                              && tipo != ftFmtMemo;
        lidas.insert(busca, numerica);
        return numerica;
    } catch (const std::exception &) {
        if (dentro) {
            try {
                // Rolling back to the savepoint undoes only the failed statement and leaves the
                // caller's transaction usable.
                vuzov->Execute(QStringLiteral("rollback to savepoint kv_chave_codigo"));
            } catch (const std::exception &) {
                // The transaction is lost anyway; its owner's next step says so.
            }
        }
        return std::nullopt;
    }
}

void RecusaCodigoDigitado(QWidget *codigo, const QString &rotulo)
{
    // A label passed in wins; otherwise the data field's display label, then the caption beside
    // the control.
    QString nome = rotulo;
    if (nome.isEmpty()) {
        if (auto *db = dynamic_cast<TDBEdit *>(codigo); db && db->Field())
            nome = db->Field()->DisplayLabel();
        else
            nome = rotuloAoLado(codigo);
    }
    const QString texto = TextoControle(codigo).trimmed();
    // With no name found, the message quotes the trimmed text the user typed.
    Mensagem(nome.isEmpty() ? QStringLiteral("Valor inválido: \"") + texto + QStringLiteral("\".")
                            : ValorInvalidoCampo(nome),
             4);
    Abort();
}

} // namespace kv
