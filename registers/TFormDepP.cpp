/*
 * Product-department register on the CRUD base with a single description edit. The TDMDepp module
 * created by CriarModulo holds the depp query and its data source. The copy button duplicates the
 * current record through DuplicaRegistro, using a select built from the record's code.
 */
#include "registers/TFormDepP.h"

#include "core/RotinasGravacao.h"
#include "core/TCompCtrl.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "registers/TDMDepp.h"

TFormDepP *FormDepP = nullptr;

TFormDepP::TFormDepP(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormDepP"));
    SetCaption(QStringLiteral("Manutenção de Departamentos de Produtos"));
    DBEdit3 = EditRotulado(QStringLiteral("deppdes"), 10, 10, 400, QStringLiteral("Descrição"));
    DBEdit3->SetName(QStringLiteral("DBEdit3"));
    new TCompCtrl(DBEdit3);
    FocoBusca = DBEdit3;
    // These positional texts give the description column, the message phrase, the filtered search
    // on deppdes with :0 as the pattern, the listing title and the full listing.
    Textos = {QStringLiteral("deppdes"), QStringLiteral(" o Departamento"),
              QStringLiteral("select deppcod,deppdes from depp where deppdes like :0 order by deppdes"),
              QStringLiteral("Departamentos"), QStringLiteral("select deppcod,deppdes from depp order by deppdes")};
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
}

TFormDepP::~TFormDepP() = default;

kv::ModuloCadastroSimples *TFormDepP::CriarModulo()
{
    // DMDepp is only set here. tbCopiarClick reads DMDepp->QDepp and DsDepp, so copying depends on
    // the base having called CriarModulo first.
    DMDepp = new TDMDepp(this);
    return DMDepp;
}

// The source select is built from the current deppcod: code 7 gives "select * from depp where
// deppcod=7". It is handed to DuplicaRegistro together with DsDepp.
void TFormDepP::tbCopiarClick(TObject *)
{
    // The code is the record's own integer, never typed text.
    DuplicaRegistro(&DMDepp->DsDepp, {},
                    QStringLiteral("select * from depp where deppcod=") +
                        QString::number(DMDepp->QDepp.FieldByName(QStringLiteral("deppcod"))->AsInteger()));
}
