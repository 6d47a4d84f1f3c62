#pragma once
// The two kinds of a product's packagings (uvetipo) and of its supplier rows
// (fpetipo): principal, stored "P", and alternative, stored "A".

#include <QString>

enum class TTipoEmbalagem { Principal = 0, Alternativa = 1 };
enum class TTipoFPE { Principal = 0, Alternativo = 1 };

// "P" or "A"; "" for any other ordinal.
QString TipoEmbalagemParaTexto(TTipoEmbalagem tipo);
QString TipoFPEParaTexto(TTipoFPE tipo);
// The letter, in either case; any other text gives principal, not found.
TTipoFPE TextoParaTipoFPE(const QString &texto, bool &encontrado);
// 0 or 1; -1 for any other ordinal.
int TipoFPEParaInteiro(TTipoFPE tipo);
// Anything but 0 or 1 gives principal, not found.
TTipoFPE InteiroParaTipoFPE(int valor, bool &encontrado);
