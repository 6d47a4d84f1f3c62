#pragma once
// Session state of the one program process: set by the login and the central
// data module, read by every query. User-interface thread only.

#include <QString>

class TDatabase;

// The application's only database component; every query, update object and
// helper routine runs on it. Owned by the central data module.
extern TDatabase *vuzov;

// Partner code of the company chosen at login.
extern int CodigoEmpresa;
// Employee partner code (usu.usufunparcod) of the logged user.
extern int CodigoUsuario;
// The login as typed.
extern QString LoginUsuario;
// The company's instalment rules, read when the main form is created: due
// dates fall on working days (conf_parcdiasemana), holidays counting as none
// (conf_parcferiado).
extern bool ParcelaDiaSemana;
extern bool ParcelaFeriado;
