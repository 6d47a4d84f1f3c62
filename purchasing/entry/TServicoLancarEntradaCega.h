#pragma once
// Creates the blind count of one entry invoice: the count 'P' and one line
// per item of the invoice with its invoiced quantity and nothing counted.
// Written in one transaction of TControleTransacao, the caller's when it
// owns one (the goods entry save).

#include <QString>

class TServicoLancarEntradaCega
{
public:
    explicit TServicoLancarEntradaCega(int nfcod);
    // The key of the count made.
    int Executar();

    const int nfcod;
};

namespace kv {
// The company counts every goods entry blind (confusaentradacega).
bool UsaEntradaCega(int empresa);
inline const char *const AcaoCriacaoEntradaCega = "INSERÇÃO - CRIAÇÃO DE ENTRADA CEGA";
} // namespace kv
