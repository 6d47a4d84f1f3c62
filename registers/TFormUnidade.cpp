/*
 * Maintains the unit table, which holds a two-letter code and a description, on the base register
 * form. The constructor lays out the two edits, puts the select and delete SQL on the inherited
 * query and binds the handlers. QueryUnidade and DsUnidade are the inherited QueryCadastro and
 * DsCadastro under other names, so each handler set on them replaces the base form's handler. A
 * post runs three steps in order: the duplicate-description check, the update SQL generation, and
 * the base form's own before-post step. Deletion first asks whether any packaging row uses the
 * unit.
 */
#include "registers/TFormUnidade.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormUnidade *FormUnidade = nullptr;

TFormUnidade::TFormUnidade(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormUnidade"));
    SetCaption(QStringLiteral("Manutenção de Unidades"));
    resize(520, 240);
    PanelTitulo->SetCaption(QStringLiteral("UNIDADE"));
    auto *sigla = new TLabel(GroupBoxCadastro, QStringLiteral("Sigla"));
    sigla->SetBounds(120, 20, 60, 16);
    // The code edit is bound to uncod and held to two characters, the field's declared size.
    DBEdit1 = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEdit1", "uncod", 120, 38, 40);
    DBEdit1->SetMaxLength(2);
    auto *descricao = new TLabel(GroupBoxCadastro, QStringLiteral("Descrição"));
    descricao->SetBounds(170, 20, 80, 16);
    DBEdit2 = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEdit2", "undes", 170, 38, 300);

    // The key is a text: the empty opening's 0 must compare as one.
    QueryUnidade.SQL.SetText(QStringLiteral("select uncod,undes\nfrom unidade\nwhere uncod  = cast(:0 as varchar)"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from unidade where uncod = :OLD_uncod"));
    kv::CampoCadastro(QueryUnidade, QStringLiteral("uncod"), ftString, 2, QStringLiteral("Sigla"), true);
    kv::CampoCadastro(QueryUnidade, QStringLiteral("undes"), ftString, 40, QStringLiteral("Descrição"), true);

    QueryUnidade.OnNewRecord = [this](TDataSet *d) { QueryUnidadeNewRecord(d); };
    QueryUnidade.BeforePost = [this](TDataSet *d) { QueryUnidadeBeforePost(d); };
    // No numeric code to show.
    QueryUnidade.AfterScroll = nullptr;
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
}

TFormUnidade::~TFormUnidade() = default;

void TFormUnidade::QueryUnidadeNewRecord(TDataSet *DataSet)
{
    // A new unit's code is cleared through LimpaCodigo, so the user types the key.
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("uncod")));
}

void TFormUnidade::QueryUnidadeBeforePost(TDataSet *DataSet)
{
    // Only inserts are checked for a repeated description; edits go straight to the SQL
    // generation.
    if (DataSet->State() == dsInsert) {
        const QString descricao = DataSet->FieldByName(QStringLiteral("undes"))->AsString();
        if (ExisteRegistro(QStringLiteral("select uncod from unidade where undes = :0"), descricao)) {
            Mensagem(QStringLiteral("Já existe uma unidade com a descrição ") + descricao, 4);
            // Abort stops the post, so neither the SQL generation nor the base step below runs.
            Abort();
        }
    }
    // The unit is found by its code on update, as everywhere else.
    ValidaEGeraSQL(&DsUnidade, QStringLiteral("unidade"), QStringLiteral("uncod"));
    QueryCadastroBeforePost(DataSet);
}

void TFormUnidade::tbExcluirClick(TObject *)
{
    // The unit is removed only when no uve row has uveun equal to its code. The description and
    // the word Unidade go to ExcluiSeLivre along with the rejection message.
    kv::ExcluiSeLivre(&DsUnidade, QStringLiteral("select uveun from uve where uveun = :0 limit 1"),
                      QueryUnidade.FieldByName(QStringLiteral("uncod"))->Value(),
                      QStringLiteral("Exclusão Rejeitada. Unidade está sendo utilizada em Embalagem de Produto!"),
                      QueryUnidade.FieldByName(QStringLiteral("undes"))->AsString(), QStringLiteral("Unidade"));
}

void TFormUnidade::tbBuscarClick(TObject *)
{
    // Searches by description with like, so the typed text is the pattern; DBEdit1 is passed to
    // Pesquisa.
    Pesquisa(QStringLiteral("select uncod,undes from unidade where undes like :0 order by undes"), &DsUnidade,
             DBEdit1, true);
}

void TFormUnidade::tbListagemClick(TObject *)
{
    // Lists every unit ordered by code under the title Unidades de Embalagem.
    Listagem(&DsUnidade, QStringLiteral("Unidades de Embalagem"),
             QStringLiteral("select uncod,undes from unidade order by uncod"));
}
