#pragma once
// The block the closing and its reversal share: the closing date, and the
// register's code with its search and the read-only details the lookup
// fills (description, bank, agency, account, short code). The lookup
// offers only the current company's registers.

#include "core/TCriadorSQL.h"

class QWidget;
class TBitBtn;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;

namespace kv {

struct PainelCaixa {
    TDateTimePicker *DTFech;
    TEdit *EditCaixa, *EditCaixaDes, *EditBanco, *EditAgencia, *EditConta, *EditSigla;
    TBitBtn *bbCaixa;
    TCriadorLookup *lookup;
};

// The current company's registers: by code, their description, bank,
// agency, account and short code; the search by code.
TProvedorSQL ProvedorCaixaEmpresa();

// Built on `pai` from (x, y) down.
PainelCaixa CriaPainelCaixa(QWidget *pai, int x, int y);

// The register code typed, or 0 when it is no number above zero.
int CaixaDigitado(const TEdit *edit);

} // namespace kv
