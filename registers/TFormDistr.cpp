/*
 * Distribution register on the plan-style base. Its dataset comes from a kv::CadastroUnico built
 * here: table distri, code distri_cod shown as "0000" and named with seq_distri, and description
 * distri_des. The public constructor delegates to a private one so that the CadastroUnico exists
 * before the base receives its Fonte. The form then owns it through Cadastro.
 */
#include "registers/TFormDistr.h"

#include "platform/db/TField.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/CadastroUnico.h"

TFormDistr *FormDistr = nullptr;

namespace tformdistr {

std::unique_ptr<kv::CadastroUnico> cadastro()
{
    // The field list gives an integer code and an 80-character description, labelled Código and
    // Descrição.
    return std::make_unique<kv::CadastroUnico>(kv::DatasetCadastro{
        nullptr, nullptr, nullptr, "QueryDistri", "distri", "distri_cod", "0000", "seq_distri", "distri_des",
        {{"distri_cod", ftInteger, 0, "Código", false}, {"distri_des", ftString, 80, "Descrição", false}}});
}

} // namespace tformdistr

TFormDistr::TFormDistr(QWidget *parent) : TFormDistr(parent, tformdistr::cadastro()) {}

// The address of cadastro->Fonte is taken in the base initializer, before the move into Cadastro.
// Moving a unique_ptr transfers ownership without moving the object, so that pointer stays valid.
TFormDistr::TFormDistr(QWidget *parent, std::unique_ptr<kv::CadastroUnico> cadastro)
    : kv::FormCadastroPlano(
          parent, &cadastro->Fonte,
          kv::MembroSimples(QStringLiteral("Manutenção de distribuições"), 38, QStringLiteral("distri"),
                            QStringLiteral("distri_cod"), QStringLiteral("distri_des"), QStringLiteral("Distribuições"),
                            QStringLiteral("a Distribuição"),
                            QStringLiteral("select forn_distri_cod from forn where forn_distri_cod = :0 limit 1"),
                            QStringLiteral("Exclusão Rejeitada. Distribuição está sendo utilizada em Fornecedor!"))),
      Cadastro(std::move(cadastro))
{
    SetName(QStringLiteral("FormDistr"));
    PanelTitulo = new TPanel(this, QStringLiteral("DISTRIBUIÇÕES"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetBounds(216, 48, 200, 22);
    resize(480, 160);
}

TFormDistr::~TFormDistr() = default;
