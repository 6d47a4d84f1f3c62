#pragma once
// The code lookups the title screens share over their filters: the
// customer, the customer group and the collection type (by code, and the
// search by description).

namespace kv {

inline constexpr const char *kParPorCodigo = "select pardes as Descrição from par where parcod=:0";
inline constexpr const char *kParBusca = "select parcod as Código,pardes as Razão, parfan as Fantasia, parcnpjcpf as "
                                         "CNPJCPF from par where pardes like :0 order by Razão;";
inline constexpr const char *kGrupoPorCodigo = "select cg_descricao from cliente_grupo where cg_codigo=:0";
inline constexpr const char *kGrupoBusca =
    "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 order by cg_descricao";
inline constexpr const char *kTCPorCodigo = "select tcdes from tc where tccod=:0";
inline constexpr const char *kTCBusca =
    "select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as char(20)) else cast('-' as char(20)) "
    "end) as tcbaidoc,(case when tclancx='S' then cast('LANC NO CAIXA' as char(20)) else cast('-' as char(20)) end) "
    "as tclancx from tc where tcdes like :0 order by tcdes";

} // namespace kv
