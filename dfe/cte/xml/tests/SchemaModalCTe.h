#pragma once
// A modal group as the writer builds it (no namespace of its own) checked
// against its 4.00 modal schema.

#include "dfe/core/tests/SchemaTeste.h"

#include <QRegularExpression>

namespace cteescrita {

inline QStringList errosDoModal(const QString &grupo, const char *arquivoXsd)
{
    const qsizetype fimNome = grupo.indexOf(QRegularExpression(QStringLiteral("[ >/]")));
    const QString comNs =
        grupo.left(fimNome) + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte\"") + grupo.mid(fimNome);
    return kv::test::errosDeSchema(comNs, kv::test::pastaSchemas(QStringLiteral("cte/PL_CTe_400")) + QLatin1Char('/') +
                                              QLatin1StringView(arquivoXsd));
}

} // namespace cteescrita
