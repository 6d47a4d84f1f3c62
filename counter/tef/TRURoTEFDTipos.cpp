/*
 * Maps each value of the TEF enumerations to its enumerator name for logs and messages. Every
 * function hands its own static name table to one shared lookup, which falls back to the number
 * when the value has no entry.
 */
#include "counter/tef/TRURoTEFDTipos.h"

#include <iterator>

namespace {

QString nome(const char *const *nomes, int n, int v)
{
    // Guards the index. A value below zero, or at or past the table's count (for example 23 with
    // the 23-entry back-end table), comes back as its decimal digits instead of reading past the
    // array.
    return v >= 0 && v < n ? QString::fromLatin1(nomes[v]) : QString::number(v);
}

} // namespace

QString NomeTipo(TRURoTEFDTipo v)
{
    // The entries must follow the declaration order of TRURoTEFDTipo, because the value is used
    // directly as the index. An enumerator appended without a name here is shown as its number.
    static const char *const nomes[] = {"gpNenhum",     "gpTefDial",     "gpTefDisc",         "gpHiperTef",
                                        "gpCliSiTef",   "gpTefGpu",      "gpVeSPague",        "gpBanese",
                                        "gpTefAuttar",  "gpGoodCard",    "gpFoxWin",          "gpCliDTEF",
                                        "gpPetrocard",  "gpCrediShop",   "gpTicketCar",       "gpConvCard",
                                        "gpCappta",     "gpPayGo",       "gpPayGoWeb",        "gpCliSiTefModular",
                                        "gpTefDirecao", "gpTefDialScopeGetcard", "gpTefElgin"};
    // std::size takes the count from the array itself, so a table and its bound cannot drift
    // apart.
    return nome(nomes, std::size(nomes), v);
}

QString NomeOperacaoMensagem(TRURoTEFDOperacaoMensagem v)
{
    static const char *const nomes[] = {"opmOK",         "opmYesNo",          "opmExibirMsgOperador",
                                        "opmRemoverMsgOperador", "opmExibirMsgCliente", "opmRemoverMsgCliente",
                                        "opmDestaqueVia"};
    return nome(nomes, std::size(nomes), v);
}

QString NomeOperacaoECF(TRURoTEFDOperacaoECF v)
{
    static const char *const nomes[] = {"opeAbreGerencial",  "opeFechaCupom",     "opeSubTotalizaCupom",
                                        "opeFechaGerencial", "opeFechaVinculado", "opeCancelaCupom",
                                        "opeImprimePagamentos", "opePulaLinhas"};
    return nome(nomes, std::size(nomes), v);
}

QString NomeInfoECF(TRURoTEFDInfoECF v)
{
    static const char *const nomes[] = {"ineSubTotal", "ineEstadoECF", "ineTotalAPagar"};
    return nome(nomes, std::size(nomes), v);
}

QString NomeTipoRelatorio(TRURoTEFDTipoRelatorio v)
{
    static const char *const nomes[] = {"trGerencial", "trVinculado"};
    return nome(nomes, std::size(nomes), v);
}
