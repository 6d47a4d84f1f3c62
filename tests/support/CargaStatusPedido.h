#pragma once
// A fixture that puts an order in a status by a raw statement (an order as
// another workstation left it: invoiced, at the station, on a loading)
// names itself to the database as a data load: the trigger on pv.pvsta
// refuses any other raw move outside its table. The setting lasts to the
// end of the statement's transaction, so the program's own statements that
// follow are judged as always. Put it before the fixture's text, in the
// same string (one round trip without parameters):
//   tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 900");
#define KV_CARGA_STATUS "select set_config('kv.pvsta_rotina', 'carga', true); "
