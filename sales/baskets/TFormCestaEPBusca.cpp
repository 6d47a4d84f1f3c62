/*
 * Adapts the proposal search dialog to open production orders ('AA') of the current company. The
 * constructor replaces the grid columns with the query's field names. SQLPesquisa builds the query
 * text from the filter controls. The proposal checkbox decides whether the search text matches the
 * proposal code or the order number.
 */
#include "sales/baskets/TFormCestaEPBusca.h"

#include "core/Sessao.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormCestaEPBusca::TFormCestaEPBusca(QWidget *parent) : TFormCestaPropBusca(parent)
{
    SetName(QStringLiteral("FormCestaEPBusca"));
    SetCaption(QStringLiteral("Busca Ordem de Produção"));
    PanelFiltros->SetCaption(QString());
    cbPossuiProposta->SetCaption(QStringLiteral("Possui proposta"));
    // Each column's field name matches a column or alias in SQLPesquisa's select.
    DBGridB->ClearColumns();
    const char *const colunas[][2] = {
        {"cbpropcod", "Cód.Prop"}, {"opcod", "OP"},           {"cbpropcadhorario", "Horário"},
        {"cbpropdes", "Cesta"},    {"cbpropvl", "Valor"},     {"cbproppercdesc", "%Desc"},
        {"cbpropvlven", "Vl.Ven"}, {"qtitens", "Qt.Itens"},   {"cliente", "Cliente"},
        {"vendedor", "Vendedor"}};
    for (const auto &c : colunas)
        DBGridB->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    // "Minhas propostas" follows "Possui proposta" and only counts with it.
    cbPossuiProposta->OnClick = [this](TObject *) {
        cbMinhas->SetChecked(cbPossuiProposta->Checked());
        cbMinhas->SetEnabled(cbPossuiProposta->Checked());
        Pesquisar(QStringLiteral("%"));
    };
}

// Filters on basket and customer are added only for a positive number, so text that is not a
// number (toInt gives 0) adds none. The left joins keep orders without a proposal, whose proposal
// columns are then null. At most the 50 latest by proposal time are listed.
QString TFormCestaEPBusca::SQLPesquisa() const
{
    // The orders of the current company only: "&Novo" loads the chosen one
    // within it.
    QString sql = QStringLiteral(
        "select cbpropcod,opcod,\ncbpropcadhorario,\ncbpropdes,\ncbpropvl,\ncbproppercdesc,\ncbpropvlven,\n"
        "(select count(cbpropiprocod) from cbpropi where cbpropicbpropcod=cbpropcod) as qtitens,\n"
        "coalesce(coalesce(c.parfan,c.pardes),cbpropclinome) as cliente,\nv.parfan as vendedor\nfrom op\n"
        "left join cbprop on opcbpropcod=cbpropcod\nleft join par c on cbpropcliparcod=c.parcod\n"
        "left join par v on cbpropcadusuparcod=v.parcod\nwhere opsta='AA'\nand opempparcod=")
        + QString::number(CodigoEmpresa) + QLatin1Char('\n');
    // Without a proposal the typed text searches the order's number.
    sql += cbPossuiProposta->Checked() ? QStringLiteral("and cast(cbpropcod as varchar(100)) like :0\n")
                                       : QStringLiteral("and cast(opcod as varchar(100)) like :0\n");
    // Param :1 is used only when both boxes are checked.
    if (cbPossuiProposta->Checked() && cbMinhas->Checked())
        sql += QStringLiteral("and cbpropcadusuparcod=:1\n");
    if (EditCesta->Text().trimmed().toInt() > 0)
        sql += QStringLiteral("and cbpropcbprocod=:2\n");
    if (EditCli->Text().trimmed().toInt() > 0)
        sql += QStringLiteral("and cbpropcliparcod=:3\n");
    return sql + QStringLiteral("order by cbpropcadhorario desc \nlimit 50");
}
