/*
 * Stores the paper size, title and font family each roll layout passes in, and after pagination
 * hands the pages and the bottom margin to the shared unlimited-height adjustment.
 */
#include "dfe/nfe/danfe/TfrlDANFeRLRolo.h"

#include "dfe/nfe/danfe/TDFeReportFortes.h"

TfrlDANFeRLRolo::TfrlDANFeRLRolo(const QSizeF &papel, const QString &titulo, const QString &familia)
{
    RLNFe.pagina = papel;
    RLNFe.titulo = titulo;
    m_geo.familia = familia;
}

TfrlDANFeRLRolo::~TfrlDANFeRLRolo() = default;

void TfrlDANFeRLRolo::AjustarPaginas(std::vector<kv::PaginaRel> &paginas)
{
    TDFeReportFortes::AjustarAlturaIlimitada(paginas, RLNFe.margens.bottom());
}
