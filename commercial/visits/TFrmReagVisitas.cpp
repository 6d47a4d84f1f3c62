/*
 * Runs the rescheduling screen on top of the shared visit filter form. Seleciona builds the
 * command from the filters, opens the list and shows its totals, and keeps the command in
 * m_visitas. The user marks rows with a double click on the mark column, or marks or clears all
 * rows from its title. sbIncluirVisitaClick collects the marked visit codes, moves them to the
 * chosen date and reopens the list with the stored command.
 */
#include "commercial/visits/TFrmReagVisitas.h"

#include "commercial/visits/AgendaVisitas.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/RotinasCadastros.h"

TFrmReagVisitas *FrmReagVisitas = nullptr;

TFrmReagVisitas::TFrmReagVisitas(QWidget *parent)
    : kv::FormFiltroVisitas(QStringLiteral("FrmReagVisitas"), QStringLiteral("Reagendamento de visitas"), true, parent)
{
    // The marks live in the list only; its update object writes nothing.
    QVisitas.SetCachedUpdates(true);
    QVisitas.SetUpdateObject(&UsVisitas);
    // The mark column is added before ColunasVisitas, so it is expected at index 0, the only
    // column DBGrid9DblClick toggles.
    TColumn *marca = DBGrid9->AddColumn(QStringLiteral("check"));
    marca->Title()->SetCaption(QStringLiteral("X"));
    marca->SetColor(clWhite);
    ColunasVisitas();
    // Every column is read-only, so the marks change only through the double click and the title
    // click.
    for (int i = 0; i < DBGrid9->ColumnCount(); ++i)
        DBGrid9->Columns(i)->SetReadOnly(true);

    PanelIncluirVisita = new TPanel(TabVisitas);
    PanelIncluirVisita->SetName(QStringLiteral("PanelIncluirVisita"));
    PanelIncluirVisita->SetHeight(56);
    PanelIncluirVisita->SetAlign(alBottom);
    kv::RotuloEm(PanelIncluirVisita, "Data de Agendamento", 8, 4);
    DtVisita = kv::DataEm(PanelIncluirVisita, "DtVisita", 8, 22);
    DtVisita->setDisplayFormat(QStringLiteral("dddd  dd/MM/yyyy"));
    DtVisita->SetWidth(200);
    // The new date starts from the filter's DtiV.
    DtVisita->SetDateTime(DtiV->DateTime());
    sbIncluirVisita = new TSpeedButton(PanelIncluirVisita);
    sbIncluirVisita->SetName(QStringLiteral("sbIncluirVisita"));
    sbIncluirVisita->SetCaption(QStringLiteral("Reagendar Visita"));
    sbIncluirVisita->SetHint(QStringLiteral("Se já possuir visita em aberto o sistema reagendará"));
    sbIncluirVisita->SetBounds(220, 18, 160, 28);

    DBGrid9->OnDblClick = [this](TObject *) { DBGrid9DblClick(); };
    DBGrid9->OnTitleClick = [this](TColumn *c) { DBGrid9TitleClick(c); };
    sbIncluirVisita->OnClick = [this](TObject *) { sbIncluirVisitaClick(); };
}

TFrmReagVisitas::~TFrmReagVisitas()
{
    // The global is cleared only when it still points to this form, so a different instance stays
    // registered.
    if (FrmReagVisitas == this)
        FrmReagVisitas = nullptr;
}

void TFrmReagVisitas::Seleciona()
{
    // The page switches to the list only when ComAviso reports that the selection ran.
    if (kv::ComAviso([this] { SelecionaVisitas(); }))
        PageControl1->SetActivePage(TabVisitas);
}

void TFrmReagVisitas::SelecionaVisitas()
{
    // The command and its values are kept so the same list can be reopened after a reschedule.
    m_visitas = kv::ComandoReagendamento(Filtro(), CodigoEmpresa);
    kv::AbreComValores(QVisitas, m_visitas.sql, m_visitas.valores);
    MostraTotais(kv::CalculaTotais(QVisitas));
}

void TFrmReagVisitas::DBGrid9DblClick()
{
    if (!QVisitas.Active() || QVisitas.IsEmpty() || DBGrid9->SelectedIndex() != 0)
        return;
    TField *marca = QVisitas.FieldByName(QStringLiteral("check"));
    // Toggles the mark: "X" becomes " ", and any other value becomes "X".
    const QString nova = marca->AsString() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    QVisitas.Edit();
    marca->SetAsString(nova);
    QVisitas.Post();
}

void TFrmReagVisitas::DBGrid9TitleClick(TColumn *Column)
{
    if (!QVisitas.Active() || QVisitas.IsEmpty() || !Column)
        return;
    if (Column->FieldName() != QLatin1String("check")) {
        LocalizaNaColuna(Column, QStringLiteral("Busca de Documentos"), Column->Title()->Caption(),
                         QStringLiteral("Documento não encontrado."));
        return;
    }
    // The title's caption holds the column state. Any caption other than "X" marks every row and
    // sets the caption to "X"; "X" clears them.
    const bool marcar = Column->Title()->Caption() != QLatin1String("X");
    Column->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    TField *marca = QVisitas.FieldByName(QStringLiteral("check"));
    for (QVisitas.First(); !QVisitas.Eof(); QVisitas.Next()) {
        QVisitas.Edit();
        // A cleared mark is an empty string here but " " after a double click. Both count as
        // unmarked, because only "X" is collected.
        marca->SetAsString(marcar ? QStringLiteral("X") : QString());
        QVisitas.Post();
    }
    QVisitas.First();
}

void TFrmReagVisitas::sbIncluirVisitaClick()
{
    QList<int> marcadas;
    // Only rows whose mark is exactly "X" are collected. The walk leaves the cursor past the last
    // row.
    if (QVisitas.Active())
        for (QVisitas.First(); !QVisitas.Eof(); QVisitas.Next())
            if (QVisitas.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
                marcadas << QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger();
    if (marcadas.isEmpty()) {
        Mensagem(QStringLiteral("Marque algum cliente."), 4);
        return;
    }
    // The panel stays disabled while the save runs, so the button cannot start a second
    // reschedule.
    PanelIncluirVisita->SetEnabled(false);
    // All marked visits in one transaction; a failure gives the screen back
    // with its list and marks.
    const bool gravou = kv::ComAviso([&] { kv::ReagendaVisitas(marcadas, DtVisita->DateTime()); });
    PanelIncluirVisita->SetEnabled(true);
    // The list is reopened with the same command and values only when the save succeeded.
    if (gravou)
        kv::ComAviso([this] { kv::AbreComValores(QVisitas, m_visitas.sql, m_visitas.valores); });
}
