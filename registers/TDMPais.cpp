/*
 * Sets up the country register on the simple-register base: one pais row by code, a new code from
 * seq_pais, only the description required, and deletion refused while a state's ufpaiscod names
 * the country.
 */
#include "registers/TDMPais.h"

#include "core/CamposCodigo.h"
#include "platform/db/TDataSet.h"

TDMPais::TDMPais(QObject *dono)
    : kv::ModuloCadastroSimples(dono, {"QPais", "select * from pais where paiscod = :0", "pais", "paiscod",
                                       "select nextval ('seq_pais')",
                                       {{"paiscod", ftInteger, 0, "Código", false},
                                        {"paisdes", ftString, 40, "Descrição", true},
                                        {"paiscodibge", ftInteger, 0, "Cob IBGE", false},
                                        {"paispop", ftFloat, 0, "População", false},
                                        {"paismoe", ftString, 0, "Moeda", false},
                                        {"paiscontcod", ftInteger, 0, "Continente", false},
                                        {"paiscodsiscomex", ftInteger, 0, "Código Siscomex", false}},
                                       "select ufpaiscod from uf where ufpaiscod= :0 limit 1",
                                       "Exclusão Rejeitada. País está sendo utilizado em UF!", false})
{
    // The new-row step touches only the description; the other columns get no default here.
    AoNovoRegistro = [](TDataSet *d) { LimpaCodigo(d->FieldByName(QStringLiteral("paisdes"))); };
}

TDMPais::~TDMPais() = default;
