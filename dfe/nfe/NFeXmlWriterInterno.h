#pragma once
// Small pieces shared by the group writers of TNFeXmlWriter.

#include "dfe/core/DecimalFixo.h"
#include "dfe/core/TRURoFormatoCampo.h"
#include "dfe/core/TRURoXmlNode.h"

#include <QString>

class TNFeXmlWriter;

namespace kv::nfexml {

inline const QString &conteudoInvalido()
{
    static const QString t = QStringLiteral("Conteúdo inválido");
    return t;
}

// What the writer writes, or leaves out, as its layout says although the
// current schema package refuses it: kept, and alerted, so that the caller
// learns it before sending.
inline const QString &naoAceitoPeloSchema()
{
    static const QString t = QStringLiteral("Não aceito pelo schema da NF-e");
    return t;
}

inline const QString &exigidoPeloSchema()
{
    static const QString t = QStringLiteral("Exigido pelo schema da NF-e");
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

// A text of the writer's own tables (an identifier, a tag, a description)
// as the field routines take it: made once per thread, not once per field
// of every item.
const QString &textoDaTabela(const char *utf8);

// "ISENTO" stays as it is; any other registration is reduced to its digits.
QString inscricaoParaXml(const QString &ie);

// An optional field the layout has and the schema package has not:
// written when informed, with its alert.
TRURoXmlNodePtr gerarCampoForaDoSchema(TNFeXmlWriter &w, TRURoFormatoCampo tipo, const QString &id,
                                       const QString &tag, int min, int max, const QVariant &valor,
                                       const QString &descricao);

// One obsCont or obsFisco, of an item or of infAdic: the field name as an
// attribute, checked but written as stored, and the text.
TRURoXmlNodePtr gerarObservacao(TNFeXmlWriter &w, const QString &xCampo, const QString &xTexto,
                                const QString &elemento, const QString &idCampo, const QString &idTexto);

} // namespace kv::nfexml
