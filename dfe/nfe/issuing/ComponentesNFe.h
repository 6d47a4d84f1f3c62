#pragma once
// What the two NF-e data modules share: the program's INI file, the fixed
// settings of their NF-e and DANFE components, the INI codes of print type,
// emission type and environment, and the company's data on the DANFE.

#include "dfe/core/ConversaoFiscal.h"

#include <QString>

class TRURoNFe;
class TRURoNFeDANFeRL;

namespace kv {
class ArquivoIni;
}

namespace kv::nfe {

inline constexpr const char *MsgTipoImpressaoDesconhecido =
    "Não foi possivel encontrar o tipo de impressão selecionado.";
inline constexpr const char *MsgFormaEmissaoDesconhecida =
    "Não foi possivel encontrar a forma de emissão selecionada.";
inline constexpr const char *MsgAmbienteDesconhecido = "Não foi possivel encontrar o tipo de Ambiente selecionado.";

// Beside the program: the program's name with the extension ".ini".
QString ArquivoIniPrograma();

// The key's value as a whole number, "0" when the key is missing; any other
// text raises the conversion error.
int InteiroIni(const kv::ArquivoIni &ini, const QString &secao, const QString &chave);

// The INI holds each code minus one. An unknown code gives the type's first
// value and ok false.
TRURoTipoImpressao TipoImpressaoIni(int valor, bool &ok);
TRURoTipoEmissao FormaEmissaoIni(int valor, bool &ok);
TRURoTipoAmbiente AmbienteIni(int valor, bool &ok);

// The settings both data modules give their components: the alert format,
// the state until configured, no wait before the receipt query, "|" as the
// line-break marker, no CSRT; on the DANFE margins of 0.7, the logo
// expansion, the item decimals, no invoice block; and the two linked.
void AjustaComponentes(TRURoNFe &nfe, TRURoNFeDANFeRL &danfe);

// Site and e-mail of the company's partner row (empty without one), the
// PDF folder and the logo.
void DadosEmpresaDANFE(TRURoNFeDANFeRL &danfe, const QString &pastaPDF, const QString &logo);

} // namespace kv::nfe
