#pragma once
// Small pieces shared by the group writers of TNFeXmlWriter.

#include "dfe/core/DecimalFixo.h"

#include <QString>

namespace kv::nfexml {

inline const QString &conteudoInvalido()
{
    static const QString t = QStringLiteral("Conteúdo inválido");
    return t;
}

// "Número de ocorrências maior que o máximo permitido - Máximo <n>".
inline QString ocorrenciasAcimaDoMaximo(int maximo)
{
    return QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ") + QString::number(maximo);
}

inline bool positivo(kv::DecimalFixo v)
{
    return v > kv::DecimalFixo();
}

// "ISENTO" stays as it is; any other registration is reduced to its digits.
QString inscricaoParaXml(const QString &ie);

} // namespace kv::nfexml
