/*
 * Builds two simple registers from declarations. Each data module gives its base a query by code,
 * the table with its key column and sequence query, a field list, and a lookup in comissaoviagem
 * paired with a refusal text. Each form lays out labelled edits over the module it makes in
 * CriarModulo and fills Textos for search and listing. The region module also rejects a final
 * kilometre below the initial one. Each destructor clears its global pointer only while that
 * pointer still names the form being destroyed.
 */
#include "commercial/commissions/CadastrosFrota.h"

#include "core/CamposCodigo.h"
#include "core/TCompCtrl.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"

// Both start null; a destructor resets its own pointer only when it still points at that instance,
// so another form stored there stays.
TFormCategFrota *FormCategFrota = nullptr;
TFormComissRegiao *FormComissRegiao = nullptr;

namespace {

// Attaches a digit-only input control to the edit. Every caller ignores the returned pointer, so
// the control is reached only through the edit it was built on.
TCompCtrl *somenteValor(TDBEdit *e)
{
    auto *c = new TCompCtrl(e);
    c->AceitarDigitos();
    return c;
}

} // namespace

// The key comes from the categoriafrota sequence query. Of the three fields, only the description
// has size 80 and a true final flag. The lookup asks comissaoviagem for trips whose
// comissviagcategfrotacod equals the code bound to :0.
TDMCategFrota::TDMCategFrota(QObject *dono)
    : kv::ModuloCadastroSimples(
          dono, {"QCategFrota", "select categfrotacod,categfrotades,categfrotacapacidade from categoriafrota where "
                                "categfrotacod = :0",
                 "categoriafrota", "categfrotacod", "select nextval('categoriafrota_categfrotacod_seq')",
                 {{"categfrotacod", ftInteger, 0, "Sequência", false},
                  {"categfrotades", ftString, 80, "Descrição", true},
                  {"categfrotacapacidade", ftFloat, 0, "Capacidade", false}},
                 "select comissviagcod from comissaoviagem where comissviagcategfrotacod = :0",
                 "Nãó é possível excluir a Categoria de Frota pois está sendo utilizada na comissão por viagem",
                 false})
{
}

// Same shape as the category module, with two float fields for the kilometre band. The lookup
// matches comissviagcomissregcod against :0.
TDMComissRegiao::TDMComissRegiao(QObject *dono)
    : kv::ModuloCadastroSimples(
          dono, {"QComissRegiao", "select comissregcod,comissregdes,comissregkmde,comissregkmate from comissaoregiao "
                                  "where comissregcod = :0",
                 "comissaoregiao", "comissregcod", "select nextval('comissaoregiao_comissregcod_seq')",
                 {{"comissregcod", ftInteger, 0, "Sequência", false},
                  {"comissregdes", ftString, 80, "Descrição", true},
                  {"comissregkmde", ftFloat, 0, "Inicial", false},
                  {"comissregkmate", ftFloat, 0, "Final", false}},
                 "select comissviagcod from comissaoviagem where comissviagcomissregcod = :0",
                 "Nãó é possível excluir a Região pois está sendo utilizada na comissão por viagem", false})
{
    // The exception carries the initial field. For example, an initial of 100 and a final of 50
    // throws, because 50 < 100. An initial and final of 100 and 100 pass, since only a strictly
    // smaller final fails.
    AoValidar = [](TDataSet *d) {
        TField *de = d->FieldByName(QStringLiteral("comissregkmde"));
        if (d->FieldByName(QStringLiteral("comissregkmate"))->AsDecimal() < de->AsDecimal())
            throw TExcecaoDataSet(QStringLiteral("O Quilômetro inicial deve ser menor que o final"), de, true);
    };
}

TFormCategFrota::TFormCategFrota(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormCategFrota"));
    SetCaption(QStringLiteral("Manutenção de Categorias de Frota"));
    // Title panel docked at the top with height 26, above the edits placed at y 34.
    auto *titulo = new TPanel(Painel, QStringLiteral("CATEGORIAS DE FROTA[v16.02.05.01]"));
    titulo->SetName(QStringLiteral("PanelTitulo"));
    titulo->SetAlign(alTop);
    titulo->SetHeight(26);
    // EditRotulado takes field, x, y, width and label. Description spans x 10 to 410, and the
    // capacity edit starts after a 10-pixel gap at 420.
    DBEditDescricao = EditRotulado(QStringLiteral("categfrotades"), 10, 34, 400, QStringLiteral("Descrição"));
    DBEditDescricao->SetName(QStringLiteral("DBEditDescricao"));
    (new TCompCtrl(DBEditDescricao))->AceitarMaiusculasSemAcento();
    DBEditCapacidade = EditRotulado(QStringLiteral("categfrotacapacidade"), 420, 34, 100, QStringLiteral("Capacidade"));
    DBEditCapacidade->SetName(QStringLiteral("DBEditCapacidade"));
    somenteValor(DBEditCapacidade);
    FocoBusca = DBEditDescricao;
    // The five texts follow the order of the plan registers' members: description field,
    // confirmation word, search with like :0, listing title and listing query.
    Textos = {QStringLiteral("categfrotades"), QStringLiteral("a Categoria"),
              QStringLiteral("select categfrotacod,categfrotades,categfrotacapacidade from categoriafrota where "
                             "categfrotades like :0 order by categfrotades"),
              QStringLiteral("Categoria"),
              QStringLiteral("select categfrotacod,categfrotades,categfrotacapacidade from categoriafrota order by "
                             "categfrotades")};
}

TFormCategFrota::~TFormCategFrota()
{
    if (FormCategFrota == this)
        FormCategFrota = nullptr;
}

// The form is handed to the module as its owner; each call builds a new module.
kv::ModuloCadastroSimples *TFormCategFrota::CriarModulo()
{
    return new TDMCategFrota(this);
}

TFormComissRegiao::TFormComissRegiao(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormComissRegiao"));
    SetCaption(QStringLiteral("Manutenção de Região de Frota"));
    auto *titulo = new TPanel(Painel, QStringLiteral("REGIÃO DE FROTA[v16.05.02.01]"));
    titulo->SetName(QStringLiteral("PanelTitulo"));
    titulo->SetAlign(alTop);
    titulo->SetHeight(26);
    DBEditDescricao = EditRotulado(QStringLiteral("comissregdes"), 10, 34, 400, QStringLiteral("Descrição"));
    DBEditDescricao->SetName(QStringLiteral("DBEditDescricao"));
    (new TCompCtrl(DBEditDescricao))->AceitarMaiusculasSemAcento();
    // Initial spans 420 to 520 and final starts at 530, both 100 wide to the right of the 400-wide
    // description.
    DBEditInicial = EditRotulado(QStringLiteral("comissregkmde"), 420, 34, 100, QStringLiteral("Inicial"));
    DBEditInicial->SetName(QStringLiteral("DBEditInicial"));
    DBEditFinal = EditRotulado(QStringLiteral("comissregkmate"), 530, 34, 100, QStringLiteral("Final"));
    DBEditFinal->SetName(QStringLiteral("DBEditFinal"));
    // Both kilometre edits accept digits only, like the capacity edit of the category form.
    for (TDBEdit *e : {DBEditInicial, DBEditFinal})
        somenteValor(e);
    FocoBusca = DBEditDescricao;
    Textos = {QStringLiteral("comissregdes"), QStringLiteral("a Região"),
              QStringLiteral("select comissregcod,comissregdes,comissregkmde,comissregkmate from comissaoregiao where "
                             "comissregdes like :0 order by comissregdes"),
              QStringLiteral("Região"),
              QStringLiteral("select comissregcod,comissregdes,comissregkmde,comissregkmate from comissaoregiao order "
                             "by comissregdes")};
}

TFormComissRegiao::~TFormComissRegiao()
{
    if (FormComissRegiao == this)
        FormComissRegiao = nullptr;
}

kv::ModuloCadastroSimples *TFormComissRegiao::CriarModulo()
{
    return new TDMComissRegiao(this);
}
