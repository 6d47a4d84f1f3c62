/*
 * Passes the department settings to the simple-register module: one depp row read by deppcod, keys
 * from seq_depp, and the deletion check against secp.secpdeppcod.
 */
#include "registers/TDMDepp.h"

TDMDepp::TDMDepp(QObject *dono)
    : kv::ModuloCadastroSimples(
          dono, {"QDepp", "select *\nfrom depp\nwhere deppcod = :0", "depp", "deppcod", "select nextval ('seq_depp')",
                 {{"deppcod", ftInteger, 0, "Código", false}, {"deppdes", ftString, 254, "Descrição", true}},
                 "select secpdeppcod from secp where secpdeppcod= :0 limit 1",
                 "Exclusão Rejeitada. Departamento está sendo utilizado em Seções do Produto!", true})
{
}

TDMDepp::~TDMDepp() = default;
