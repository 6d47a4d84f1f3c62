/*
 * Defines the three interface flags, each starting false.
 */
#include "core/EstadoInterface.h"

bool PesquisaAberta = false;
bool OrdemDecrescente = false;
bool RecarregandoLista = false;
