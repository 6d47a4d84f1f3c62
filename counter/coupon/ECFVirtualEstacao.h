#pragma once
// The workstation's fiscal printer as the screens that drive it set it up.
// The printer type (setting "ecf_tipo") is the model of the component:
// Daruma (0), Bematech (1) and the software fiscal printer "ECF Virtual"
// (2), which prints nothing: its coupons show on the coupon tape of the
// screen that drives it. The software printer's port is its serial number,
// as the company registers the printer in "Manutenção de Impressoras ECF",
// and its memory lives in the state file "ruroecf_<serial>.ini" of the
// fiscal-printer folder (PastaArquivosECF).
//
// "Utilitário ECF" keeps the type, port and speed; the fiscal coupon screen
// reads them, so that both drive the same printer. Both take the day and
// time from the server in the session's zone (the shop's clock, whatever
// the workstation's zone) and print the company on the tape's header.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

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

// The printer settings of the workstation, as "Utilitário ECF" keeps them
// ("ecf_tipo", "ecf_porta", "ecf_velocidade"); a text that is no number
// reads 0.
struct ConfiguracaoECFEstacao {
    int tipo = 0;
    QString porta;
    int velocidade = 0;
};
ConfiguracaoECFEstacao LeConfiguracaoECFEstacao();

// On a workstation whose printer is the software printer, what the screens
// that reach the maker's library say instead of asking for it: this
// printer's readings and cancellations are made in "Utilitário ECF". Empty
// on any other workstation.
QString AvisoECFVirtualEstacao();

// The component as the screens design it before the settings apply: the
// maker's printer on COM1, its waits and texts, the log in the
// fiscal-printer folder and the coupon tape's parameters (HTML for a
// browser view, plain text for a memo).
void PreparaECFEstacao(TRURoECF &ecf, bool bobinaHTML);

// Applies the settings (DefineModeloEstacao, port, speed) and makes the
// printer active with its tables loaded. Before it opens, the tape takes the
// current company on its header and the server's clock, which the software
// printer also keeps its day and documents by.
void ConfiguraECFEstacao(TRURoECF &ecf, TRURoECFVirtual &ecfVirtual, const ConfiguracaoECFEstacao &impressora);

// The server's date and time in the session's zone, read once and carried
// on by the workstation's monotonic timer (no round trip per reading).
std::function<QDateTime()> RelogioServidor();

// The tape's parameters with the header lines of the company: its name,
// street, number and district, town, state and postcode, CNPJ and state
// registration, each escaped for the tape's HTML.
QStringList ParametrosBobinaEmpresa(const QStringList &parametros, int empresa);

} // namespace kv
