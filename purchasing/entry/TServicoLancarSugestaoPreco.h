#pragma once
// Clears the price-suggestion rows of one entry invoice, so that its save
// writes them again. Creating the object is the action; it runs on the
// application's database inside whatever transaction is open there. An
// invoice without rows is no error.

class TServicoLancarSugestaoPreco
{
public:
    explicit TServicoLancarSugestaoPreco(int nfcod);

    const int nfcod;
};
