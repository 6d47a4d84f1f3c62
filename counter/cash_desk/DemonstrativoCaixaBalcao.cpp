/*
 * Prints the counter cash desk's settlement report for one company and day. It reads the day and
 * company from the print manager's text, lists the 'CRC' and 'CRO' documents settled that day with
 * their sum and the company's name, and hands them to the report file.
 */
#include "counter/cash_desk/DemonstrativoCaixaBalcao.h"

#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "sales/orders/RotinasPedido.h"

#include <QDate>
#include <QVariantList>

namespace kv {

void ImprimeDemonstrativoCaixaBalcao(const QString &parametros, const QString &arquivo)
{
    // The text comes from the print manager: each part is checked before
    // it reaches a statement, and bound.
    QDate dia;
    int empresa = 0;
    bool empresaValida = false;
    // Only the first 200 characters are read. Each part splits at its first '=', so "P_EMP=12"
    // gives 12. Unknown names are ignored, and a repeated name keeps its last value.
    for (const QString &parte : parametros.left(200).split(u'&')) {
        const QString nome = parte.section(u'=', 0, 0).trimmed();
        const QString valor = parte.section(u'=', 1).trimmed();
        if (nome == QLatin1String("P_DT"))
            dia = QDate::fromString(valor, QStringLiteral("dd/MM/yyyy"));
        else if (nome == QLatin1String("P_EMP"))
            empresa = valor.toInt(&empresaValida);
    }
    if (!dia.isValid())
        throw Exception(QStringLiteral("Informe uma data de efetivação válida."));
    // A company that does not parse as a number, such as "abc", or is zero or negative, is refused
    // here.
    if (!empresaValida || empresa <= 0)
        throw Exception(QStringLiteral("Informe a empresa."));
    // Both sides are cast to date, so the time of day in docefetdt does not matter.
    auto documentos = AbreConsulta(QStringLiteral(R"(select docnum, pardes, tcdes, docdvenc, docv
from doc
  join par on parcod = docdevparcod
  left join tc on tccod = doctccod
where docempparcod = :0 and doctipo in ('CRC','CRO') and cast(docefetdt as date) = cast(:1 as date)
order by tcdes, pardes, docnum)"),
                                   QVariantList{empresa, dia.toString(QStringLiteral("yyyy-MM-dd"))});
    if (documentos->IsEmpty()) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
        return;
    }
    // Same filter as the list, so the total matches the printed rows.
    const QString total =
        ValorDecimal(RetornaValor(QStringLiteral("select sum(docv) from doc where docempparcod = :0 and doctipo in "
                                                 "('CRC','CRO') and cast(docefetdt as date) = cast(:1 as date)"),
                                  QVariantList{empresa, dia.toString(QStringLiteral("yyyy-MM-dd"))}))
            .format(u"#,##0.00");
    const QString nome = RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), empresa).toString();
    // The header reads "12 - name", and the document query is the report's dataset "QueryDoc".
    ExecutaRave(arquivo.isEmpty() ? QStringLiteral("CAIXA_BALCAO.RAV") : arquivo, {QStringLiteral("Data"), QStringLiteral("Empresa"), QStringLiteral("Total")},
                {dia.toString(QStringLiteral("dd/MM/yyyy")), QString::number(empresa) + QStringLiteral(" - ") + nome, total},
                {{QStringLiteral("QueryDoc"), documentos.get()}});
}

} // namespace kv
