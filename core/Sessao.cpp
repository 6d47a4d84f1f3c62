/*
 * Definitions of the session globals, starting disconnected, with zero codes and both rules off.
 */
#include "core/Sessao.h"

TDatabase *vuzov = nullptr;
int CodigoEmpresa = 0;
int CodigoUsuario = 0;
QString LoginUsuario;
bool ParcelaDiaSemana = false;
bool ParcelaFeriado = false;
