/*
 * Checks the converters between ordinals and the stored codes of freight kind, issue kind and
 * payable kind: each known ordinal maps to its code, an ordinal past the known ones maps to an
 * empty code, and reading an issue kind back accepts T or P in either case and takes anything else
 * as ordinal 0.
 */
#include "core/Decodificadores.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Ordinal to code of each kind: the stored codes, never the captions
// ("CIF", "FOB") the screens show for the freight.
struct CasoCodigo {
    // Labels the converter in failure messages.
    const char *tipo;
    // The converter under test, so one table covers all three kinds.
    QString (*converte)(quint8);
    quint8 ordinal;
    const char *codigo;
};

TEST(CodigosImportacao, OrdinalToStoredCode)
{
    const CasoCodigo casos[] = {
        {"frete", TipoFreteParaTexto, tfCIF, "C"},
        {"frete", TipoFreteParaTexto, tfFOB, "F"},
        {"frete", TipoFreteParaTexto, 2, ""},
        {"emissao", TipoEmissaoParaTexto, teProprio, "P"},
        {"emissao", TipoEmissaoParaTexto, teTerceiros, "T"},
        {"emissao", TipoEmissaoParaTexto, 7, ""},
        {"pagar", TipoContaAPagarParaTexto, tcpCPF, "CPF"},
        {"pagar", TipoContaAPagarParaTexto, tcpCPO, "CPO"},
        {"pagar", TipoContaAPagarParaTexto, 2, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.converte(c.ordinal), QString::fromLatin1(c.codigo)) << c.tipo << " " << int(c.ordinal);
}

TEST(CodigosImportacao, IssueKindReadBackUnknownAsOwnIssue)
{
    const struct {
        const char *texto;
        int ordinal;
    } casos[] = {{"T", 1}, {"t", 1}, {"P", 0}, {"p", 0}, {"", 0}, {"X", 0}, {" T", 0}, {"TT", 0}};
    for (const auto &c : casos)
        EXPECT_EQ(TextoParaTipoEmissao(QString::fromLatin1(c.texto)), c.ordinal) << '"' << c.texto << '"';
}

} // namespace
