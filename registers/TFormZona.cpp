/*
 * Freight-zone register built on kv::FormCadastroCRUD. The constructor adds a title and the
 * description edit and hands the base its search and listing texts. CriarModulo supplies the
 * TDmZona whose QZona and DsZona every button works on. The button handlers dereference DmZona,
 * which only CriarModulo sets, so it must have run before any of them.
 */
#include "registers/TFormZona.h"

#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/TCompCtrl.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/TDmZona.h"

TFormZona *FormZona = nullptr;

TFormZona::TFormZona(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormZona"));
    SetCaption(QStringLiteral("Manuteção de Zona de Frete"));
    // The code panel above shows the current code; the title goes above
    // the fields.
    PanelTitulo = new TPanel(Painel, QStringLiteral("ZONA DE FRETE [v20.07.07.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    DBEditDes = EditRotulado(QStringLiteral("zonades"), 10, 34, 400, QStringLiteral("Descrição"));
    DBEditDes->SetName(QStringLiteral("DBEditDes"));
    new TCompCtrl(DBEditDes);
    FocoBusca = DBEditDes;
    // In order: the description field, the suffix " a Zona", the search SQL by description, the
    // listing title and the listing SQL; both queries are ordered by description.
    Textos = {QStringLiteral("zonades"), QStringLiteral(" a Zona"),
              QStringLiteral("select zonacod,zonades from zona where zonades like :0 order by zonades"),
              QStringLiteral("Zonas"), QStringLiteral("select zonacod,zonades from zona order by zonades")};
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
}

TFormZona::~TFormZona() = default;

kv::ModuloCadastroSimples *TFormZona::CriarModulo()
{
    // The form owns the module and keeps it in DmZona for the handlers.
    DmZona = new TDmZona(this);
    return DmZona;
}

void TFormZona::tbNovoClick(TObject *)
{
    DmZona->QZona.Insert();
}

void TFormZona::tbAlterarClick(TObject *)
{
    DmZona->QZona.Edit();
}

void TFormZona::tbGravarClick(TObject *)
{
    try {
        // An abort passes on untouched; any other error is shown as a warning instead of
        // propagating.
        DmZona->QZona.Post();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormZona::tbCopiarClick(TObject *)
{
    // The code is the record's own integer, never typed text.
    DuplicaRegistro(&DmZona->DsZona, {},
                    QStringLiteral("select * from zona where zonacod=") +
                        QString::number(DmZona->QZona.FieldByName(QStringLiteral("zonacod"))->AsInteger()));
}
