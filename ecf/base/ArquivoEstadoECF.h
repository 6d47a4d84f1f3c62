#pragma once
// The one rule of every driver that keeps a state file beside a printer
// (EscECF's bookkeeping of the open coupon, Yanco's paid total, DataRegis's
// open coupon): the printer's memory is the record, the file only helps.
// - The file is written after the printer accepted the command. A write
//   that fails never undoes that acceptance: the command stands (the caller
//   must not pay or print twice) and the failure is a warning naming the
//   file.
// - The next activation reads the printer's own state before trusting the
//   file, and sets aside what the printer does not confirm.

#include <QString>

#include <functional>

class TRURoECFClass;

namespace kv {

// Runs `grava`, the write of the driver's state file `arquivo`. When it
// fails the reason is logged and shown in a warning naming the file, and
// false comes back; nothing is raised.
bool GravaArquivoEstadoECF(TRURoECFClass &ecf, const QString &arquivo, const std::function<void()> &grava);

} // namespace kv
