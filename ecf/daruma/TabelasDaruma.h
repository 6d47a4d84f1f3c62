#pragma once
// The Daruma printers' message tables: answer error codes, extended errors
// of the detail-memory printers, and the reason codes the EscECF protocol
// reports for a Daruma printer.

#include <map>

namespace kv::daruma {

const std::map<int, const char16_t *> &ErrosComando();
const std::map<int, const char16_t *> &ErrosEstendidos();
const std::map<int, const char16_t *> &MotivosDaruma();

} // namespace kv::daruma
