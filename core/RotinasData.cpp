/*
 * Checks and normalises dates typed as "DD/MM/YYYY" text. FormataData pads the day, month and
 * year. ValidaData runs it, reads fixed positions from the result and tells the user through
 * Mensagem when the date fails. DiasDoMes supplies the month's length, and the kv functions
 * compare dates held as Qt values.
 */
#include "core/RotinasData.h"

#include "core/Mensagem.h"

#include <QStringList>

QString FormataData(const QString &texto)
{
    QString s = texto;
    s.remove(u' ');
    QStringList partes = s.split(u'/');
    // Every part but the last is padded: "" -> "00", "5" -> "05".
    for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
        QString &p = partes[i];
        if (p.isEmpty())
            p = QStringLiteral("00");
        else if (p.size() == 1)
            p.prepend(u'0');
    }
    QString &ano = partes.last();
    if (ano.isEmpty()) {
        ano = QStringLiteral("0000");
    } else if (ano.size() < 4) {
        bool ok = false;
        const int valor = ano.toInt(&ok);
        // Three digits worth 100 or more are a full year padded with a zero ("123" -> "0123").
        // Other short years get a leading 2: "23" -> "2023", "7" -> "2007", "099" -> "2099".
        if (ok && ano.size() == 3 && valor >= 100)
            ano = ano.rightJustified(4, u'0');
        else
            ano = u'2' + ano.rightJustified(3, u'0');
    }
    return partes.join(u'/');
}

bool ValidaData(const QString &texto)
{
    // Empty text and the blank masks are accepted without a message.
    if (texto.isEmpty() || texto == u"__/__/____" || texto == QString(10, u' ')
        || texto == u"  /  /    ")
        return true;
    bool valida = !texto.contains(u' ') && !texto.contains(u'_');
    if (valida) {
        const QString d = FormataData(texto);
        bool okDia = false;
        bool okMes = false;
        bool okAno = false;
        const int dia = d.mid(0, 2).toInt(&okDia);
        const int mes = d.mid(3, 2).toInt(&okMes);
        const int ano = d.mid(6, 4).toInt(&okAno);
        // A part that is not a number is an incorrect date, not an error.
        valida = okDia && okMes && okAno && dia >= 1 && mes >= 1 && mes <= 12 && ano >= 1
                 && dia <= DiasDoMes(mes, ano);
    }
    if (!valida)
        Mensagem(QStringLiteral("A data está incorreta."), 4);
    return valida;
}

int DiasDoMes(int mes, int ano)
{
    switch (mes) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 2:
        // Any year divisible by 4 gets 29 days (e.g. 2024); all others get 28.
        return ano % 4 == 0 ? 29 : 28;
    default:
        return 30;
    }
}

namespace kv {

bool SaidaAntesDaEmissao(const QDate &emissao, const QDate &saida)
{
    return emissao.isValid() && saida.isValid() && saida < emissao;
}

bool SaidaAntesDaEmissao(const QDateTime &emissao, const QDateTime &saida)
{
    // Only the dates are compared, so a departure earlier on the same day is not before the issue.
    return emissao.isValid() && saida.isValid() && SaidaAntesDaEmissao(emissao.date(), saida.date());
}

bool DataPosteriorAoDia(const QDateTime &data, const QDateTime &hoje)
{
    // A later time on the same day does not count as posterior.
    return data.isValid() && hoje.isValid() && data.date() > hoje.date();
}

} // namespace kv
