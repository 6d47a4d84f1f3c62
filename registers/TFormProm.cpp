/*
 * Describes the promoter register to the generic kv::FormCadastroPapel. It names the promoter role
 * and binds it to DsProm of the sales module with its key and category fields. A customer usage
 * check blocks deletion, and the search, listing and municipality SQL are supplied.
 */
#include "registers/TFormProm.h"

#include "registers/TDMVen.h"

TFormProm *FormProm = nullptr;

namespace tformprom {

kv::MembroCadastroPapel membro()
{
    kv::MembroCadastroPapel m;
    m.cadastro = kv::CadastroParceiro::Promotor;
    m.nome = "FormProm";
    m.caption = QStringLiteral("Manutenção de Promotores");
    m.cabecalho = QStringLiteral("PROMOTORES [v20.11.16.01]");
    m.papel = &ModuloVendas().DsProm;
    m.chave = "promparcod";
    m.categoria = "promcrcod";
    // Deletion is refused while any cli row names the promoter. One row found is enough, hence
    // limit 1.
    m.usos = {{QStringLiteral("select clipromparcod from cli where clipromparcod = :0 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Promotor está sendo usado em Clientes!")}};
    m.entidade = QStringLiteral("o Promotor ");
    m.sqlBusca = QStringLiteral("select promparcod,pardes as Descrição,parcnpjcpf as CPF from prom,par where "
                                "(promparcod=parcod) and (pardes like :0) order by pardes");
    m.tituloListagem = QStringLiteral("Promotores");
    m.sqlListagem =
        QStringLiteral("select promparcod,pardes as Descrição from prom,par where promparcod=parcod order by pardes");
    m.sqlBuscaMunicipio =
        QStringLiteral("select muncod,mundes,munufsigla,munclass from mun where mundes like :0 order by mundes");
    return m;
}

} // namespace tformprom

// The form is entirely defined by the descriptor membro returns.
TFormProm::TFormProm(QWidget *parent) : kv::FormCadastroPapel(parent, tformprom::membro()) {}

TFormProm::~TFormProm() = default;
