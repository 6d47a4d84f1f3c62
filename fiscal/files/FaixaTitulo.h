#pragma once
// The top of the fiscal file forms: the grey title band and, under it, the
// captioned tool bar, both named as the forms expect ("PanelTitulo",
// "ToolBar1"); the form adds its buttons.

#include <QString>

class QWidget;
class TPanel;
class TToolBar;

namespace kv::fiscal {

TToolBar *CriaFaixaEBarra(QWidget *form, const QString &faixa, TPanel *&painel);

} // namespace kv::fiscal
