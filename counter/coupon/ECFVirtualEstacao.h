#pragma once
// The workstation's printer type (setting "ecf_tipo") as the model of a
// fiscal-printer component: Daruma (0), Bematech (1) and the software
// fiscal printer "ECF Virtual" (2), which prints nothing: its coupons show
// on the coupon tape of the screen that drives it. The software printer's
// port is its serial number, as the company registers the printer in
// "Manutenção de Impressoras ECF", and its memory lives in the state file
// "ruroecf_<serial>.ini" of the fiscal-printer folder (PastaArquivosECF).

class QString;
class TRURoECF;
class TRURoECFVirtual;

namespace kv {

inline constexpr int TipoECFDaruma = 0;
inline constexpr int TipoECFVirtual = 2;

// Sets the component's model for the printer type: Daruma for 0, the
// software printer for 2 (linked to `ecfVirtual`, whose serial and state
// file come from `porta` while the component is inactive), Bematech for any
// other. A software printer's port that is not a serial number (letters and
// digits, up to 20) is refused before anything changes.
void DefineModeloEstacao(TRURoECF &ecf, TRURoECFVirtual &ecfVirtual, int tipo, const QString &porta);

} // namespace kv
