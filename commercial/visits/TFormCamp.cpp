/*
 * Defines two register screens on FormCadastroPlano, one for sales campaigns and one for service
 * channels. Each is given a MembroCadastroPlano that describes its caption, help number,
 * description field, confirmation wording and search and listing SQL, plus a data source from the
 * sales data module. Each constructor then adds data-aware edits for the extra fields through
 * Fonte().
 */
#include "commercial/visits/TFormCamp.h"

#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"

TFormCamp *FormCamp = nullptr;
TFormCanal_Atendimento *FormCanal_Atendimento = nullptr;

namespace {

// Campaign settings: the search query matches the description against the pattern bound to :0, and
// the listing orders by description.
kv::MembroCadastroPlano campanhas()
{
    kv::MembroCadastroPlano m;
    m.caption = QStringLiteral("Manutenção de Campanhas");
    m.ajuda = 63;
    m.campoDescricao = QStringLiteral("campdes");
    m.palavraConfirmacao = QStringLiteral("a Campanha");
    m.sqlBusca = QStringLiteral("select campcod,campdes,campsigla from camp where campdes like :0 order by campdes");
    m.tituloListagem = QStringLiteral("Campanhas");
    m.sqlListagem = QStringLiteral("select campcod,campdes,campsigla from camp order by campdes");
    // A campaign is not deleted from here: the button is offered but inert.
    m.excluiInerte = true;
    return m;
}

// Channel settings built the same way; excluiInerte is not set here, so it keeps the struct's
// default.
kv::MembroCadastroPlano canais()
{
    kv::MembroCadastroPlano m;
    m.caption = QStringLiteral("Canal de Atendimento");
    m.ajuda = 38;
    m.campoDescricao = QStringLiteral("ca_des");
    m.palavraConfirmacao = QStringLiteral("o Canal");
    m.sqlBusca = QStringLiteral("select ca_cod,ca_des from canal_atendimento where ca_des like :0 order by ca_des");
    m.tituloListagem = QStringLiteral("Canal de Atendimento");
    m.sqlListagem = QStringLiteral("select ca_cod,ca_des from canal_atendimento order by ca_des");
    return m;
}

// Each label is 120×16 and is not kept in any member.
void rotulo(QWidget *pai, const char *texto, int x, int y)
{
    auto *r = new TLabel(pai, QString::fromUtf8(texto));
    r->SetBounds(x, y, 120, 16);
}

} // namespace

// Campaign fields go on a row at y 144, under their labels at y 126: sign, start date and end date
// bound to campsigla, campdini and campdfim.
TFormCamp::TFormCamp(QWidget *parent) : kv::FormCadastroPlano(parent, &ModuloVendas().DsCamp, campanhas())
{
    SetName(QStringLiteral("FormCamp"));
    rotulo(this, "Sigla", 8, 126);
    DBEditSigla = kv::EditDoCampo(this, Fonte(), "DBEditSigla", "campsigla", 8, 144, 40);
    rotulo(this, "Data Início", 60, 126);
    DBEditInicio = kv::EditDoCampo(this, Fonte(), "DBEditInicio", "campdini", 60, 144, 100);
    rotulo(this, "Data Fim", 170, 126);
    DBEditFim = kv::EditDoCampo(this, Fonte(), "DBEditFim", "campdfim", 170, 144, 100);
    resize(560, 200);
}

// Channel dates are bound to ca_dt_vinc_inicio and ca_dt_vinc_final, with the ca_ativo check box
// beside them.
TFormCanal_Atendimento::TFormCanal_Atendimento(QWidget *parent)
    : kv::FormCadastroPlano(parent, &ModuloVendas().DSCanal_Atendimento, canais())
{
    SetName(QStringLiteral("FormCanal_Atendimento"));
    rotulo(this, "Data de Vinculação", 8, 122);
    rotulo(this, "Início", 8, 140);
    DBEditInicio = kv::EditDoCampo(this, Fonte(), "DBEditInicio", "ca_dt_vinc_inicio", 8, 158, 100);
    rotulo(this, "Fim", 118, 140);
    DBEditFim = kv::EditDoCampo(this, Fonte(), "DBEditFim", "ca_dt_vinc_final", 118, 158, 100);
    DBCheckAtivo = kv::MarcaDoCampo(this, Fonte(), "DBCheckAtivo", "ca_ativo", "Ativo", 240, 160);
    resize(560, 214);
}
