#pragma once
// Picking maps by order for the print manager's "MAPA_SEP_PED": layout 2 (a
// separation sheet per order with the footer at the bottom of the page),
// layout 3 (a delivery and separation list per order with prices and a
// receipt block) and layout 4 (every item of the orders, then one block of
// customer data per order), to a dot-matrix printer or "MapPedido.txt".

#include <QString>

// Calls the layout of that name ("th_mapa_sep_ped_lay01" to "..._lay04");
// any other name does nothing.
void MapaSeparacaoPorLayout(const QString &layout, const QString &filtroCarga, const QString &filtroPedido);
void MapaSeparacaoLay02(const QString &filtroCarga, const QString &filtroPedido);
void MapaSeparacaoLay03(const QString &filtroCarga, const QString &filtroPedido);
void MapaSeparacaoLay04(const QString &filtroCarga, const QString &filtroPedido);
