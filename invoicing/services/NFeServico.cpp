#include "invoicing/services/NFeServico.h"

#include "core/RotinasTexto.h"

#include <QStringList>

QString GrupoPISCOFINSServico(const QString &cst)
{
    static const QStringList aliquota{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("50"),
                                      QStringLiteral("73"), QStringLiteral("98"), QStringLiteral("99")};
    static const QStringList naoTributado{QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"),
                                          QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09")};
    if (aliquota.contains(cst))
        return QStringLiteral("Aliq");
    if (cst == QLatin1String("03"))
        return QStringLiteral("Qtde");
    if (naoTributado.contains(cst))
        return QStringLiteral("NT");
    return QString();
}

QString InformacaoComplementarServico(const QString &observacao)
{
    if (observacao.isEmpty() || observacao == QLatin1String(".") || observacao == QLatin1String("0"))
        return QString();
    const QStringList linhas = QuebraTexto(observacao, 55, true, true);
    QString texto;
    for (qsizetype i = 0; i < linhas.size() && i < 9; ++i)
        texto += linhas[i].trimmed();
    return texto;
}

bool TransportadoraInformada(const QString &cnpjcpf)
{
    return cnpjcpf.trimmed().size() > 10;
}
