/*
 * Converts the packaging and supplier-row types to and from their letter and integer forms. The
 * letter form maps ordinal 0 to "P", 1 to "A" and any other value to an empty string.
 */
#include "registers/TiposProduto.h"

namespace {

QString letra(int ordinal)
{
    switch (ordinal) {
    case 0:
        return QStringLiteral("P");
    case 1:
        return QStringLiteral("A");
    default:
        return QString();
    }
}

} // namespace

QString TipoEmbalagemParaTexto(TTipoEmbalagem tipo)
{
    return letra(int(tipo));
}

QString TipoFPEParaTexto(TTipoFPE tipo)
{
    return letra(int(tipo));
}

// Matching ignores case: "a" gives Alternativo with encontrado true, while "x" gives Principal
// with encontrado false, so callers must check the flag.
TTipoFPE TextoParaTipoFPE(const QString &texto, bool &encontrado)
{
    const QString t = texto.toUpper();
    encontrado = t == QLatin1String("P") || t == QLatin1String("A");
    return t == QLatin1String("A") ? TTipoFPE::Alternativo : TTipoFPE::Principal;
}

int TipoFPEParaInteiro(TTipoFPE tipo)
{
    const int i = int(tipo);
    return i == 0 || i == 1 ? i : -1;
}

TTipoFPE InteiroParaTipoFPE(int valor, bool &encontrado)
{
    encontrado = valor == 0 || valor == 1;
    return valor == 1 ? TTipoFPE::Alternativo : TTipoFPE::Principal;
}
