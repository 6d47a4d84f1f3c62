/*
 * Builds the cash-movement-type register on kv::FormCadastroPlano from a simple member over the
 * tcxmv table, fed by the DsTCxMv source, adds an edit bound to tcxmvsigla, and sends Alterar
 * through a check that refuses the row whose abbreviation is EL.
 */
#include "finance/cash/TFormTCxMV.h"

#include "core/Mensagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ModuloCadastrosPlanos.h"
#include "registers/RotinasCadastros.h"

TFormTCxMV *FormTCxMV = nullptr;

namespace {

kv::MembroCadastroPlano membroTCxMV()
{
    kv::MembroCadastroPlano m = kv::MembroSimples(
        QStringLiteral("Manutenção de Tipos de Movimentação do Caixa"), 77, QStringLiteral("tcxmv"),
        QStringLiteral("tcxmvcod"), QStringLiteral("tcxmvdes"), QStringLiteral("Tipos de Movimentação do Caixa"),
        QStringLiteral("o Tipo de Movimentação"));
    m.excluiInerte = true;
    return m;
}

} // namespace

TFormTCxMV::TFormTCxMV(QWidget *parent)
    : kv::FormCadastroPlano(parent, kv::FonteCadastro(QStringLiteral("DsTCxMv")), membroTCxMV())
{
    SetName(QStringLiteral("FormTCxMV"));
    kv::RotuloEm(this, "Sigla", 330, 80);
    DBEdit2 = kv::EditDoCampo(this, Fonte(), "DBEdit2", "tcxmvsigla", 330, 98, 90);
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    resize(520, 170);
}

TFormTCxMV::~TFormTCxMV()
{
    // The global is cleared only while it still points at this form, so destroying some other
    // instance never drops a pointer to a live one.
    if (FormTCxMV == this)
        FormTCxMV = nullptr;
}

void TFormTCxMV::tbAlterarClick(TObject *Sender)
{
    // The reversal postings look this type up by its abbreviation.
    if (Fonte()->DataSet()->FieldByName(QStringLiteral("tcxmvsigla"))->AsString().trimmed()
        == QLatin1String("EL")) {
        // The stored abbreviation is trimmed before the comparison, so trailing spaces still match
        // EL; the message is shown and the inherited edit never starts.
        Mensagem(QStringLiteral("Este tipo de movimento não pode ser alterado."), 4);
        return;
    }
    // Every other row reaches the inherited edit unchanged.
    kv::FormCadastroPlano::tbAlterarClick(Sender);
}
