/*
 * Checks posting dates against a cash register's closing days and fills a screen's register fields
 * for the logged user. diaFechado compares calendar days with the last closing read by
 * UltimoFechamentoCaixa. DataCaixaAberta, ValidaDataLancamentoCaixa (which raises) and
 * ValidaDataCaixa (which warns) all decide through diaFechado. CaixaDoFuncionario and
 * CaixaFuncionario look up the register of the logged user's employee.
 */
#include "core/ValidaCaixa.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"

#include "platform/db/Exceptions.h"

#include <QLineEdit>
#include <QVariantList>

namespace validacaixa {

const QString &mensagemCaixaFechado()
{
    // Held once and shared, so both validators always show the same closed-register text.
    static const QString texto = QStringLiteral("Data de Lançamento não permitida. Caixa fechado.");
    return texto;
}

// Only calendar days count: a closing late in the day still lets the next
// day's first minutes through. A register never closed gives the no-date
// default (01/01/1500), before every real date.
bool diaFechado(int caixa, const QDateTime &data)
{
    return data.date() <= UltimoFechamentoCaixa(caixa);
}

} // namespace validacaixa

QDate UltimoFechamentoCaixa(int caixa)
{
    // The register's own company's closings, whichever company posts: the
    // rule the movements' trigger applies.
    return RetornaValor(QStringLiteral("select f_ultimo_fechamento_caixa(:0)"), caixa).toDateTime().date();
}

QDate UltimoFechamentoCaixa(int caixa, int empresa)
{
    // The latest closing across that company's cxf rows for the register; this is independent of
    // the single-argument overload that the validators use.
    return RetornaValor(QStringLiteral("select max(cxfdfech) from cxf where cxfcxempparcod=:0 and cxfcxcod=:1"),
                        QVariantList{empresa, caixa})
        .toDateTime()
        .date();
}

bool DataCaixaAberta(int caixa, const QDateTime &data)
{
    return !validacaixa::diaFechado(caixa, data);
}

bool ValidaDataLancamentoCaixa(int caixa, const QDateTime &data)
{
    // The code is checked before the closing query, so a missing register never reaches the
    // database.
    if (caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa."));
    if (validacaixa::diaFechado(caixa, data))
        throw Exception(validacaixa::mensagemCaixaFechado());
    return true;
}

bool ValidaDataCaixa(QLineEdit *caixa, const QDateTime &data)
{
    bool ok = false;
    // toInt with ok refuses "", "12a" or "1,2"; trimming lets " 12 " through as 12, and "0" parses
    // but is refused just below.
    const int codigo = caixa->text().trimmed().toInt(&ok);
    if (!ok || codigo == 0) {
        Mensagem(QStringLiteral("Informe o Caixa."), 4);
        // Focus is moved only to an enabled, editable edit, since a disabled or read-only one
        // could not be corrected by the user.
        if (caixa->isEnabled() && !caixa->isReadOnly())
            caixa->setFocus();
        return false;
    }
    if (validacaixa::diaFechado(codigo, data)) {
        Mensagem(validacaixa::mensagemCaixaFechado(), 4);
        return false;
    }
    return true;
}

int CaixaDoFuncionario()
{
    return RetornaValor(QStringLiteral("select cxcod from fun join cx on funcxcod=cxcod where funparcod=:0"),
                        CodigoUsuario)
        .toInt();
}

void CaixaFuncionario(QLineEdit *codigo, QLineEdit *descricao)
{
    const int caixa = CaixaDoFuncionario();
    // No assigned register reads as 0, and the edits keep whatever they held.
    if (caixa <= 0)
        return;
    codigo->setText(QString::number(caixa));
    // The description comes from a second query on cx by the code just found.
    descricao->setText(RetornaValor(QStringLiteral("select cxdes from cx where cxcod = :0"), caixa).toString());
}
