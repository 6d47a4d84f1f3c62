#pragma once
// The filter group the two protest screens share: the date kind ("Dt.
// Lançamento" or "Dt. Vencimento", the latter preset), two dates, "Qualquer
// Data", document, invoice, collection type and partner.

#include "finance/receivables/FiltroBaixados.h"

class QWidget;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TRadioGroup;

namespace kv {

struct PainelProtesto {
    TGroupBox *grupo = nullptr;
    TRadioGroup *RGData = nullptr;
    TDateTimePicker *DTP1 = nullptr, *DTP2 = nullptr;
    TCheckBox *CheckQualquerData = nullptr;
    TEdit *EditDocumento = nullptr, *EditNotaFiscal = nullptr, *EditTCCod = nullptr, *EditParCod = nullptr;

    FiltroBaixados Filtro() const;
};

PainelProtesto CriaPainelProtesto(QWidget *form, const char *rotuloParceiro);

} // namespace kv
