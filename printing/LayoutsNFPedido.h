#pragma once
// The order-sheet invoice layouts: the page maps of the text layouts 2, 5
// (its variant), 3 (paged, the whole head on every page), 7 (compact, no
// margin, paged) and 4 (two copies of each invoice on one form).

#include <memory>

namespace kv {

class PaginaNotaFiscal;

std::unique_ptr<PaginaNotaFiscal> PaginaLayout2();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout5();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout3();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout7();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout4();

} // namespace kv
