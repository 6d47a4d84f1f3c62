/*
 * Builds a tool window that runs the statement typed in the memo against vuzov, shows the result
 * in a grid, and exports that result to a file on the desktop. The query uses cached updates and
 * its data source has AutoEdit off, so typing in the grid does not start an edit. The global
 * FormValidaQuery is cleared when it points at the form being destroyed.
 */
#include "core/TFormValidaQuery.h"

#include "core/ExportaDados.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>

TFormValidaQuery *FormValidaQuery = nullptr;

TFormValidaQuery::TFormValidaQuery(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormValidaQuery"));
    SetCaption(QStringLiteral("Valida Query"));
    SetBounds(0, 0, 800, 560);

    auto *titulo = new TPanel(this, QStringLiteral("VALIDA QUERY [v20.08.26.01]"));
    titulo->SetName(QStringLiteral("Panel1"));
    titulo->SetAlign(alTop);
    titulo->SetHeight(28);

    auto *botoes = new TPanel(this);
    botoes->SetName(QStringLiteral("Panel2"));
    botoes->SetAlign(alTop);
    botoes->SetHeight(40);
    bbSelecionar = new TBitBtn(botoes, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(8, 6, 110, 28);
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    BitBtn1 = new TBitBtn(botoes, QStringLiteral("&Exportar"));
    BitBtn1->SetName(QStringLiteral("BitBtn1"));
    BitBtn1->SetBounds(124, 6, 110, 28);
    BitBtn1->OnClick = [this](TObject *s) { BitBtn1Click(s); };

    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->SetAlign(alTop);
    Memo1->SetHeight(160);

    QExecutaQuery.SetName(QStringLiteral("QExecutaQuery"));
    QExecutaQuery.SetDatabase(vuzov);
    QExecutaQuery.SetCachedUpdates(true);
    DsExecutaQuery.SetDataSet(&QExecutaQuery);
    DsExecutaQuery.AutoEdit = false;

    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(&DsExecutaQuery);
}

TFormValidaQuery::~TFormValidaQuery()
{
    // The grid lets go of the data source before the member query and data source are destroyed
    // after this body.
    DBGrid1->SetDataSource(nullptr);
    if (FormValidaQuery == this)
        FormValidaQuery = nullptr;
}

void TFormValidaQuery::bbSelecionarClick(TObject *)
{
    // Closed first so the memo's text can become the new statement; the database is set again
    // before every run.
    QExecutaQuery.Close();
    QExecutaQuery.SetDatabase(vuzov);
    QExecutaQuery.SQL.SetText(Memo1->Text());
    // Runs whatever text is in the memo; a database error is not caught here and goes to the
    // caller of the click.
    QExecutaQuery.Open();
}

void TFormValidaQuery::BitBtn1Click(TObject *)
{
    // The name carries the server's date and time as dd-MM-yyyy hhmmss, so exports made in
    // different seconds get different names.
    ExportaDados(&QExecutaQuery, QDir(PastaDesktop()).filePath(QStringLiteral("Valida Query ")
                                                                   + DataHoraServidor().toString(
                                                                       QStringLiteral("dd-MM-yyyy hhmmss"))));
}
