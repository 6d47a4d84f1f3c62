#pragma once
// The response of the PayGo Web back-end: the library's data, one line per
// information identifier (the value with control bytes escaped), decoded
// into the response's properties; the receipt copies are chosen among the
// receipt texts the library gives, the instalment plan is computed and the
// acquirer's fiscal data come from the PayGo network table.

#include "counter/tef/TRURoTEFDResp.h"

// The response decoded from the library's data, one line per information
// identifier.
class TRURoTEFDRespPayGoWeb : public TRURoTEFDResp
{
public:
    TRURoTEFDRespPayGoWeb() { TipoGP = gpPayGoWeb; }
    void ConteudoToProperty() override;
};
