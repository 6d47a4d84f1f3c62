#pragma once
// A reading of the workstation's fiscal printer (X, Z, the fiscal memory)
// asked from a screen below the counter subsystem, the retail order screen:
// it runs only once the printer's pending steps are settled and its
// cancellations finished, as the fiscal-coupon screens run theirs (a reading
// moves the printer's number, and a Z may restart its count of cancelled
// coupons). The counter registers how at start; until then the reading is
// not available in this version.

#include <QString>

#include <functional>

namespace kv {

// Registered by the fiscal-coupon screens: runs `leitura` on the
// workstation's printer once its steps are settled, or raises why not.
extern std::function<void(const std::function<void()> &leitura)> ExecutaLeituraECFEstacaoHook;

// Runs `leitura` through the registered inquiry; raises what it raises.
void ExecutaLeituraECFEstacao(const std::function<void()> &leitura);

// The coupons the database records for a printer serial: how many, and the
// highest number.
struct CuponsRegistradosECF {
    int quantidade = 0;
    int ultimo = 0;
};
// Asked by the software printer before it starts a new memory for a serial;
// the coupon screens answer it from the database and set it at start
// (RegistraTelasECF). Unset, the database is not asked.
extern std::function<CuponsRegistradosECF(const QString &serie)> CuponsRegistradosECFHook;

} // namespace kv
