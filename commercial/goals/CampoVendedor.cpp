/*
 * Hooks a seller code field, its name field and its search button to the shared code-field
 * routines, adding CampoVendedor's callbacks on top of them.
 */
#include "commercial/goals/CampoVendedor.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/ValidacaoCodigo.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

namespace kv {

void LigaCampoVendedor(TEdit *codigo, TEdit *nome, TBitBtn *botao, const CampoVendedor &campo)
{
    const QList<QWidget *> descricao{nome};
    codigo->OnEnter = [codigo, descricao](TObject *) { SaiCampoCodigo(codigo, descricao); };
    codigo->OnChange = [codigo, descricao, campo](TObject *) {
        VerificaCodigoAlterado(codigo, descricao);
        if (campo.aoMudar)
            campo.aoMudar();
    };
    // Any OnKeyPress already set on the field is kept and called after the Space search handling.
    const auto teclaAnterior = codigo->OnKeyPress;
    codigo->OnKeyPress = [codigo, botao, teclaAnterior](TObject *s, QChar &k) {
        EspacoBusca(codigo, k, nullptr, botao);
        if (teclaAnterior)
            teclaAnterior(s, k);
    };
    codigo->OnExit = [codigo, botao, descricao, campo](TObject *) {
        // Nothing runs while a search is open; a code equal to CodigoLembrado only passes the name
        // fields to GuardaTextos and sets LembrarCodigo, skipping the lookup.
        if (PesquisaAberta)
            return;
        if (TiraZerosEsquerda(codigo->Text()) == CodigoLembrado) {
            GuardaTextos(Edits(descricao), QStringLiteral("p"));
            LembrarCodigo = true;
            return;
        }
        // ComAviso wraps the lookup; aoEscolher runs for a valid code or an emptied field, not for
        // an unknown code.
        ComAviso([&] {
            const bool valido = ValidaCodigo(campo.fonte ? campo.fonte() : nullptr, codigo, descricao,
                                             campo.porCodigo, campo.busca, botao, true, true);
            if ((valido || codigo->Text().trimmed().isEmpty()) && campo.aoEscolher)
                campo.aoEscolher();
        });
    };
    botao->OnClick = [codigo, descricao, campo](TObject *) {
        ComAviso([&] {
            if (Localiza(campo.fonte ? campo.fonte() : nullptr, {codigo}, descricao, campo.busca, true, true, true)
                && campo.aoEscolher)
                campo.aoEscolher();
        });
    };
}

} // namespace kv
