/*
 * Supplier-type register running on a dataset it owns: cadastro builds a single-table register
 * over tforn with a two-character code and a description. membro gives the base its captions,
 * queries and usage check. The private constructor hands the base the register's source before
 * taking ownership of it.
 */
#include "registers/TFormTipoForn.h"

#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"
#include "registers/CadastroUnico.h"
#include "registers/RotinasCadastros.h"

TFormTipoForn *FormTipoForn = nullptr;

namespace tformtipoforn {

std::unique_ptr<kv::CadastroUnico> cadastro()
{
    auto c = std::make_unique<kv::CadastroUnico>(kv::DatasetCadastro{
        nullptr, nullptr, nullptr, "QueryTForn", "tforn", "tforcod", nullptr, nullptr, "tforcod",
        {{"tforcod", ftString, 2, "Cod", true}, {"tfordes", ftString, 40, "Descrição", false}}});
    // The key is text: the empty query asks for it as text too.
    c->Query.SQL.SetText(QStringLiteral("select tforcod,tfordes from tforn where tforcod = cast(:0 as varchar) "));
    c->Query.Params[0].SetAsString(QString());
    return c;
}

kv::MembroCadastroPlano membro()
{
    kv::MembroCadastroPlano m;
    m.caption = QStringLiteral("Tipo de Fornecedor");
    m.ajuda = 68;
    m.campoDescricao = QStringLiteral("tfordes");
    m.usos = {{QStringLiteral("select fortforcod from forn where fortforcod = :0 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Tipo de Fornecedor está sendo utilizado em Fornecedor!")}};
    m.palavraConfirmacao = QStringLiteral("Tipo de Fornecedor");
    // The typed text is matched against the code.
    m.sqlBusca = QStringLiteral("select * from  tforn where tforcod like :0 order by tfordes");
    m.tituloListagem = QStringLiteral("Tipos de Fornecedores");
    m.sqlListagem = QStringLiteral("select * from tforn order by tforcod");
    return m;
}

} // namespace tformtipoforn

// Delegating lets cadastro() build the register first, so its source exists when the base
// constructor needs it.
TFormTipoForn::TFormTipoForn(QWidget *parent) : TFormTipoForn(parent, tformtipoforn::cadastro()) {}

TFormTipoForn::TFormTipoForn(QWidget *parent, std::unique_ptr<kv::CadastroUnico> cadastro)
    : kv::FormCadastroPlano(parent, &cadastro->Fonte, tformtipoforn::membro()), Cadastro(std::move(cadastro))
{
    SetName(QStringLiteral("FormTipoForn"));
    auto *rotulo = new TLabel(this, QStringLiteral("Cod"));
    rotulo->SetBounds(320, 80, 40, 16);
    DBEditCod = kv::EditDoCampo(this, Fonte(), "DBEditCod", "tforcod", 320, 98, 40);
    resize(480, 160);
}

// Defined here, where CadastroUnico is complete, because the unique_ptr member needs the full type
// to be destroyed.
TFormTipoForn::~TFormTipoForn() = default;
