#pragma once
// The Portuguese texts the DANFE prints for coded fields (payment means,
// freight mode, process origin, vehicle and weapon details), and the DANFE
// settings declared beside them. None of these converters raises: a code
// outside its list gives a fallback text.

#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/VersoesNFe.h"

#include <QString>

enum TdfInformacoesDePagamento { eipNunca, eipAdicionais, eipQuadro };
enum TdfPercentualTributos { ptValorProdutos, ptValorNF, ptPersonalizado };
enum TdfImprimeDescAcrescItem { idaiSempre, idaiNunca, idaiComValor };
enum TImprimirUnidQtdeValor { iuComercial, iuTributavel, iuComercialETributavel };

// "Outro" payments print their free description (xPag) when there is one.
QString FormaPagamentoToDescricao(TdfFormaPagamento v, const QString &xPag);
// The layout 4.00 renamed the issuer's and recipient's freight modes.
QString ModFreteToDescricao(TdfModalidadeFrete v, TdfVersaoDF versao);
QString IndicadorProcessoToDescricao(TdfIndicadorProcesso v);
QString VeiculoTipoOperacaoToDescricao(TdfTipoOperacaoVeiculo v);
QString VeiculoCondicaoToDescricao(TdfCondicaoVeiculo v);
QString ArmaTipoToDescricao(TdfTipoArma v);

// Vehicle codes: a code outside the list prints as the code followed
// directly by "NÃO DEFINIDO" / "NÃO DEFINIDA". Text codes read "1" and "01"
// alike (empty or non-numeric counts as 0) but print the unknown code as it
// came.
QString VeiculoRestricaoToDescricao(int tpRest);
QString VeiculoEspecieToDescricao(int espVeic);
QString VeiculoTipoToDescricao(int tpVeic);
QString VeiculoCorToDescricao(const QString &cCorDENATRAN);
QString VeiculoCombustivelToDescricao(const QString &tpComb);
// "R" and "N" exactly (letter case counts).
QString VeiculoVINToDescricao(const QString &vin);
