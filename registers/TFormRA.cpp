/*
 * Registers branches of activity on kv::FormCadastroPlano over DsRA, with key racod and
 * description rades.
 */
#include "registers/TFormRA.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "registers/TDMVen.h"

TFormRA *FormRA = nullptr;

TFormRA::TFormRA(QWidget *parent)
    : kv::FormCadastroPlano(parent, &ModuloVendas().DsRA,
                            kv::MembroSimples(QStringLiteral("Manutenção de Ramos de Atividades"), 57,
                                              QStringLiteral("ra"), QStringLiteral("racod"), QStringLiteral("rades"),
                                              QStringLiteral("Ramos de Atividades"),
                                              QStringLiteral("o Ramo de Atividade")))
{
    SetName(QStringLiteral("FormRA"));
    // The description first takes the focus; the new row then gives it to
    // the code.
    tbNovo->OnClick = [this](TObject *s) {
        // The focus moves before tbNovoClick runs, so the new row is entered from the description
        // edit.
        DBEdit1->SetFocus();
        tbNovoClick(s);
    };
    resize(480, 160);
}
