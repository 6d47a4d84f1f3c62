#pragma once
// The response of the SiTef client library back-end: its content holds the
// result fields of the dialogue under their SiTef field types (sequence 0,
// or 1, 2, ... for the repeatable ones) beside the internal 899 lines.

#include "counter/tef/TRURoTEFDResp.h"

class TRURoTEFDRespCliSiTef : public TRURoTEFDResp
{
public:
    TRURoTEFDRespCliSiTef() { TipoGP = gpCliSiTef; }
    // A field 161 that is not an integer raises and stops the decoding; the
    // properties decoded before it keep their values.
    void ConteudoToProperty() override;

private:
    void itemCorrespondente(int n);
    void parcelas();
};
