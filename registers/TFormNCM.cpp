/*
 * Builds the NCM register directly on the base register form: the query, its fields and the update
 * definition for table ncm are set up here, with the number and description edits bound to DsNCM.
 * Before a post, the number must be eight digits and, for a new row, not already used; only then
 * is the key drawn from ncm_codigo_seq. Both altering and deleting go through usadoEmProduto,
 * which refuses when a product carries the number.
 */
#include "registers/TFormNCM.h"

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
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <algorithm>

TFormNCM *FormNCM = nullptr;

TFormNCM::TFormNCM(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormNCM"));
    SetCaption(QStringLiteral("Manutenção de NCM"));
    resize(620, 240);
    PanelTitulo->SetCaption(QStringLiteral("NCM [V13.06.25.1]"));
    TabSheet2->SetCaption(QStringLiteral("NCM"));
    tbAtualizar->SetVisible(false);

    auto *numero = new TLabel(GroupBoxCadastro, QStringLiteral("Código"));
    numero->SetBounds(120, 20, 80, 16);
    DBEditNum = kv::EditDoCampo(GroupBoxCadastro, &DsNCM, "DBEditNum", "ncmnum", 120, 38, 100);
    DBEditNum->SetMaxLength(10);
    auto *descricao = new TLabel(GroupBoxCadastro, QStringLiteral("Descrição"));
    descricao->SetBounds(230, 20, 80, 16);
    DBEditDes = kv::EditDoCampo(GroupBoxCadastro, &DsNCM, "DBEditDes", "ncmdes", 230, 38, 360);
    DBEditDes->SetMaxLength(150);

    QueryNCM.SetName(QStringLiteral("QueryNCM"));
    // The number is a text: the empty opening's 0 must compare as one.
    QueryNCM.SQL.SetText(QStringLiteral("select * from ncm where ncmnum = cast(:0 as varchar)"));
    kv::CampoCadastro(QueryNCM, QStringLiteral("ncmcod"), ftInteger, 0, QStringLiteral("ID"), false);
    kv::CampoCadastro(QueryNCM, QStringLiteral("ncmnum"), ftString, 10, QStringLiteral("Código"), true);
    kv::CampoCadastro(QueryNCM, QStringLiteral("ncmdes"), ftString, 150, QStringLiteral("Descrição"), true);
    kv::DefineAtualizacao(UsNCM, QStringLiteral("ncm"),
                          {QStringLiteral("ncmcod"), QStringLiteral("ncmnum"), QStringLiteral("ncmdes")},
                          {QStringLiteral("ncmcod")});

    QueryNCM.OnNewRecord = [this](TDataSet *d) { QueryNCMNewRecord(d); };
    QueryNCM.BeforePost = [this](TDataSet *d) { QueryNCMBeforePost(d); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
}

TFormNCM::~TFormNCM() = default;

void TFormNCM::QueryNCMNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("ncmdes")));
    // A new row starts at ncmcod 0; its real key is assigned only at the end of
    // QueryNCMBeforePost.
    DataSet->FieldByName(QStringLiteral("ncmcod"))->SetAsInteger(0);
}

void TFormNCM::QueryNCMBeforePost(TDataSet *DataSet)
{
    const QString numero = DataSet->FieldByName(QStringLiteral("ncmnum"))->AsString();
    // The duplicate check applies to inserts only; an edit is not checked here.
    const bool inserindo = DataSet->State() == dsInsert;
    // Read without a lock: a number another workstation takes meanwhile
    // fails on the table's unique number at the apply, which keeps the row
    // pending.
    if (inserindo && ExisteRegistro(QStringLiteral("select ncmcod from ncm where ncmnum = :0"), numero)) {
        Mensagem(QStringLiteral("NCM ") + numero + QStringLiteral(" já cadastrado."), 4);
        // Abort stops the post and leaves the row in its insert or edit state so it can be
        // corrected.
        Abort();
    }
    // The message speaks of digits, and every NCM is a number: letters are
    // refused as a wrong length is.
    const bool soDigitos = std::all_of(numero.begin(), numero.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // Example: "8471301" has seven characters and "8471301A" contains a letter; both get this
    // message.
    if (numero.size() != 8 || !soDigitos) {
        Mensagem(QStringLiteral("O código deve possuir 8 dígitos."), 4);
        Abort();
    }
    // The key is drawn last, so a post that these checks refuse uses up no sequence value.
    ValidaEGeraSQL(&DsNCM, QStringLiteral("ncm"), QStringLiteral("ncmcod"));
    kv::ChaveDaSequencia(DataSet, QStringLiteral("ncmcod"), QStringLiteral("select nextval ('ncm_codigo_seq')"));
}

bool TFormNCM::usadoEmProduto() const
{
    // Products refer to the number, not to ncmcod, so proncm is matched against ncmnum; limit 1
    // stops at the first product.
    if (!ExisteRegistro(QStringLiteral("select procod from pro where proncm = :0 limit 1"),
                        QueryNCM.FieldByName(QStringLiteral("ncmnum"))->AsString()))
        return false;
    Mensagem(QStringLiteral("Exclusão Rejeitada. NCM está sendo utilizado em Produto!"), 8);
    return true;
}

void TFormNCM::tbAlterarClick(TObject *Sender)
{
    // When a product uses the number, the base alteration never starts and the row stays in
    // browse.
    if (!usadoEmProduto())
        TFormBaseCadastro::tbAlterarClick(Sender);
}

void TFormNCM::tbExcluirClick(TObject *)
{
    if (!usadoEmProduto())
        ConfirmaExclusao(&DsNCM, QueryNCM.FieldByName(QStringLiteral("ncmdes"))->AsString(), QStringLiteral("NCM"));
}

void TFormNCM::tbBuscarClick(TObject *)
{
    // The search matches on the description, not on the number.
    Pesquisa(QStringLiteral("select ncmnum,ncmdes,ncmcod from ncm             where ncmdes like :0 order by ncmdes"),
             &DsNCM, DBEditDes, true);
}

void TFormNCM::tbListagemClick(TObject *)
{
    Listagem(&DsNCM, QStringLiteral("NCM"), QStringLiteral("select ncmnum,ncmdes from ncm order by ncmdes"));
}

void TFormNCM::tbAjudaClick(TObject *)
{
    Application().HelpContext(68);
}
