/*
 * Sets up the product-family register on top of the base register form. It adds the description
 * edit, gives the family query its statement by code and its delete statement, and wires the
 * record, post and toolbar handlers. A new row starts with code 0, and its real code is drawn from
 * the seq_Fam sequence at post time, after the base validation has built the SQL. Deletion is
 * refused while any product still names the family; search and listing both order the families by
 * description.
 */
#include "registers/TFormFam.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/RotinasGravacao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormFam *FormFam = nullptr;

TFormFam::TFormFam(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormFam"));
    SetCaption(QStringLiteral("Família de Aplicações de Produtos"));
    resize(560, 240);
    PanelTitulo->SetCaption(QStringLiteral("FAMÍLIA DO PRODUTO [v13.12.13.1]"));
    auto *rotulo = new TLabel(GroupBoxCadastro, QStringLiteral("Descrição"));
    rotulo->SetBounds(120, 20, 80, 16);
    DBEdit2 = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEdit2", "famdes", 120, 38, 300);

    // The family code is the statement's only parameter, :0; the delete statement matches the key
    // value the row had when it was read (:OLD_famcod).
    QueryFam.SQL.SetText(QStringLiteral("select * \nfrom fam\nwhere famcod= :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from fam where famcod = :OLD_famcod"));
    kv::CampoCadastro(QueryFam, QStringLiteral("famcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryFam, QStringLiteral("famdes"), ftString, 40, QStringLiteral("Descrição"), true);

    QueryFam.OnNewRecord = [this](TDataSet *d) { QueryFamNewRecord(d); };
    QueryFam.BeforePost = [this](TDataSet *d) { QueryFamBeforePost(d); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
}

TFormFam::~TFormFam() = default;

void TFormFam::QueryFamNewRecord(TDataSet *DataSet)
{
    // The key field is cleared through LimpaCodigo and then set to 0, so a new row holds a number
    // until the post replaces it from the sequence.
    TField *chave = DataSet->FieldByName(QStringLiteral("famcod"));
    LimpaCodigo(chave);
    chave->SetAsInteger(0);
}

void TFormFam::QueryFamBeforePost(TDataSet *DataSet)
{
    // The order matters: validation and SQL generation run first, then the key is drawn, and only
    // then do the base form's before-post steps run on the completed row.
    ValidaEGeraSQL(&DsFam, QStringLiteral("Fam"), QStringLiteral("Famcod"));
    kv::ChaveDaSequencia(DataSet, QStringLiteral("famcod"), QStringLiteral("select nextval ('seq_Fam')"));
    QueryCadastroBeforePost(DataSet);
}

void TFormFam::tbExcluirClick(TObject *)
{
    // The probe stops at the first product whose profamcod is this code (limit 1); any hit shows
    // the rejection message instead of deleting.
    kv::ExcluiSeLivre(&DsFam, QStringLiteral("select profamcod from pro where profamcod= :0 limit 1"),
                      QueryFam.FieldByName(QStringLiteral("famcod"))->Value(),
                      QStringLiteral("Exclusão Rejeitada. Família está sendo utilizada em Produto!"),
                      QueryFam.FieldByName(QStringLiteral("famdes"))->AsString(), QStringLiteral("a Família"));
}

void TFormFam::tbBuscarClick(TObject *)
{
    // The search is by description with like on :0, and the chosen family is shown through
    // DBEdit2.
    Pesquisa(QStringLiteral("select Famcod, Famdes from Fam where Famdes like :0 order by Famdes"), &DsFam, DBEdit2,
             true);
}

void TFormFam::tbListagemClick(TObject *)
{
    Listagem(&DsFam, QStringLiteral("Famílias"), QStringLiteral("select Famcod,Famdes from Fam order by Famdes"));
}
