/*
 * Shows how many orders of operation 213, leaving out statuses EX, RJ and NC, fall in each month
 * and year, newest first. The query is rerun each time the form is shown, and a separate count
 * with the same conditions fills the status bar.
 */
#include "sales/orders/TFrmQtdePV.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

TFrmQtdePV *FrmQtdePV = nullptr;

TFrmQtdePV::TFrmQtdePV(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmQtdePV"));
    SetCaption(QStringLiteral("Qtde de Pedidos e Venda"));
    resize(420, 420);

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("QTDE DE PEDIDOS E VENDA"));
    // The helper binds the grid to Query1 through DataSource1.
    DBGrid1 = kv::CriaGradeConsulta(this, Query1, DataSource1);
    // The operation is fixed, and orders of every company count.
    Query1.SQL.SetText(QStringLiteral(
        "select mes,ano, count(pvcod) as qtde from (select pvcod,Extract(Month from pvdlanc) as mes,Extract(Year from "
        "pvdlanc) as ano from pv where pvopnfcod = 213 and (pvsta not in ('EX','RJ','NC')) order by ano,mes,pvcod) "
        "as p group by ano,mes order by ano desc,mes desc;"));
    kv::AdicionaColunas(DBGrid1, {{"mes", "Mês", 60}, {"ano", "Ano", 60}, {"qtde", "Qtde de Pedidos", 120}});
    Query1.AfterOpen = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("qtde"))->SetDisplayFormat(QStringLiteral("#,##0"));
    };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

TFrmQtdePV::~TFrmQtdePV()
{
    // Detached before the members are destroyed, since the child grid outlives DataSource1.
    DBGrid1->SetDataSource(nullptr);
}

void TFrmQtdePV::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Closing first makes every showing run the query again, so the counts are current.
    Query1.Close();
    Query1.Open();
    // Counted by its own query, the total equals the sum of the monthly rows only while both where
    // clauses stay the same; months without orders have no row.
    const kv::Decimal total = kv::ValorDecimal(RetornaValor(
        QStringLiteral("select count(*) from pv where pvopnfcod = 213 and (pvsta not in ('EX','RJ','NC'))")));
    StatusBar1->Panels(0)->SetText(QStringLiteral("Total de Pedidos: ") + total.format(u"#,##0"));
}

void TFrmQtdePV::FormClose(TObject *, TCloseAction &Action)
{
    FechaForm(this, &Query1);
    Action = caFree;
}
