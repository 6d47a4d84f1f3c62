#pragma once
// The grey title bar at the top of the report screens.

#include <QString>

class QWidget;
class TPanel;

TPanel *CriaPainelTitulo(QWidget *dono, const QString &nome, const QString &texto = {});
