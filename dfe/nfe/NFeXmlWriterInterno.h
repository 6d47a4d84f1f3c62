#pragma once
// Small pieces shared by the group writers of TNFeXmlWriter.

#include "dfe/core/DecimalFixo.h"
#include "dfe/core/TRURoXmlNode.h"

#include <QString>

class TNFeXmlWriter;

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

// One obsCont or obsFisco, of an item or of infAdic: the field name as an
// attribute, checked but written as stored, and the text.
TRURoXmlNodePtr gerarObservacao(TNFeXmlWriter &w, const QString &xCampo, const QString &xTexto,
                                const QString &elemento, const QString &idCampo, const QString &idTexto);

} // namespace kv::nfexml
