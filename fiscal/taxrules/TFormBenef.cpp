/*
 * Builds the register of tax benefits on the shared register form: its query and fields, a
 * description edit, and two boxes for the entry and sale reductions. A delete is refused while a
 * customer or a product rule still names the benefit; otherwise the base form deletes it. The
 * listing runs the model's listing statement.
 */
#include "fiscal/taxrules/TFormBenef.h"

#include "core/RotinasGravacao.h"
#include "core/TCompCtrl.h"
#include "fiscal/taxrules/EditorRegras.h"
#include "fiscal/taxrules/ModeloBenef.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <tuple>
#include <utility>

TFormBenef *FormBenef = nullptr;

TFormBenef::TFormBenef(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormBenef"));
    SetCaption(QStringLiteral("Manutenção de Benefícios Tributários"));
    resize(660, 340);
    PanelTitulo->SetCaption(QStringLiteral("BENEFÍCIOS TRIBUTÁRIOS [v22.12.12.01]"));
    tbAtualizar->SetVisible(false);

    QueryBenef.SetName(QStringLiteral("QueryBenef"));
    // The register reads one benefit at a time, by its code bound as :0.
    QueryBenef.SQL.SetText(QStringLiteral("select * from benef where benefcod = :0"));
    kv::CampoCadastro(QueryBenef, QStringLiteral("benefcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryBenef, QStringLiteral("benefdes"), ftString, 254, QStringLiteral("Descrição"), true);
    const QString rotulo = QStringLiteral("Redução de Aliq. ICMS na Precificação");
    // Both reductions are float fields under the same caption, so a refused value names that
    // caption for either one.
    for (const char *coluna : {"benefredaliqentrada", "benefredaliqsaida"})
        kv::RecusaNumeroInvalido(kv::CampoCadastro(QueryBenef, QLatin1String(coluna), ftFloat, 0, rotulo, false), rotulo);
    // The delete binds the key's old value, so a key changed in the edit still deletes the row as
    // it was read.
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from benef where benefcod = :OLD_benefcod"));

    kv::RotuloEm(GroupBoxCadastro, "Descrição", 120, 10);
    DBEditDes = kv::EditDoCampo(GroupBoxCadastro, &DsBenef, "DBEditDes", "benefdes", 120, 26, 480);
    // Builds one box at x, with the caption and the edit inside it, and returns both so the form
    // keeps its pointers. The entry box sits at 120 and the sale box at 364; each is 236 wide at y
    // 62.
    auto grupo = [this](const char *nome, const char *titulo, int x, const char *edit, const char *coluna) {
        auto *g = new TGroupBox(GroupBoxCadastro);
        g->SetName(QLatin1String(nome));
        g->SetCaption(QString::fromUtf8(titulo));
        g->SetBounds(x, 62, 236, 70);
        kv::RotuloEm(g, "Redução de Aliq. ICMS na Precificação", 12, 20);
        TDBEdit *e = kv::EditDoCampo(g, &DsBenef, edit, coluna, 12, 38, 100);
        return std::pair{g, e};
    };
    std::tie(GroupBoxEntrada, DBEditRedEntrada) = grupo("GroupBoxEntrada", "Entrada", 120, "DBEditRedEntrada",
                                                        "benefredaliqentrada");
    std::tie(GroupBoxSaida, DBEditRedSaida) = grupo("GroupBoxSaida", "Saida", 364, "DBEditRedSaida", "benefredaliqsaida");

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
}

TFormBenef::~TFormBenef() = default;

void TFormBenef::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    // The model is made after the base setup and bound to the same data source the edits use.
    Modelo = kv::CriaModelo<ModeloBenef>(&DsBenef);
    for (TDBEdit *e : {DBEditDes, DBEditRedEntrada, DBEditRedSaida})
        new TCompCtrl(e);
}

void TFormBenef::tbExcluirClick(TObject *Sender)
{
    const QVariant codigo = QueryBenef.FieldByName(QStringLiteral("benefcod"))->Value();
    // Each statement is bound with the benefit's code; when RecusaSeEmUso reports a use, the base
    // deletion never runs.
    if (kv::RecusaSeEmUso(
            {{QStringLiteral("select cliparcod from cli where clibenefcod = :0 limit 1"),
              QStringLiteral("Exclusão Rejeitada. Benefício Tributário está sendo utilizado em Cliente.")},
             {QStringLiteral("select tribbenefbenefcod from tribbenef where tribbenefbenefcod = :0 limit 1"),
              QStringLiteral("Exclusão Rejeitada. Benefício Tributário está sendo utilizado em Produto.")}},
            codigo))
        return;
    TFormBaseCadastro::tbExcluirClick(Sender);
}

void TFormBenef::tbListagemClick(TObject *)
{
    // Lists the benefits through the model's listing statement, which orders them by description.
    Listagem(&DsBenef, QStringLiteral("Benefícios Tributários"), Modelo->SqlListagem);
}
