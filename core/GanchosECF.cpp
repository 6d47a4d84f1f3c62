/*
 * Defines the two fiscal-printer hooks and passes a station reading, unchanged, to whatever
 * kv::gancho returns for the first one.
 */
#include "core/GanchosECF.h"

#include "core/GanchosImpressao.h"

namespace kv {

std::function<void(const std::function<void()> &leitura)> ExecutaLeituraECFEstacaoHook;
std::function<CuponsRegistradosECF(const QString &serie)> CuponsRegistradosECFHook;

void ExecutaLeituraECFEstacao(const std::function<void()> &leitura)
{
    gancho(ExecutaLeituraECFEstacaoHook, "Leitura da Impressora Fiscal")(leitura);
}

} // namespace kv
