/*
 * Asks whether to export a dataset as a spreadsheet or a text file, then runs the chosen export on
 * Ok. The dataset and the base file name come in through the constructor.
 */
#include "core/TFormExportaArq.h"

#include "core/ExportaDados.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormExportaArq::TFormExportaArq(TDataSet *dados, const QString &arquivoBase, QWidget *parent)
    : TForm(parent), m_dados(dados), m_arquivoBase(arquivoBase)
{
    SetName(QStringLiteral("FormExportaArq"));
    SetCaption(QStringLiteral("Exportar para Arquivo"));
    // Qt::Tool makes the dialog a tool window instead of a normal top-level one.
    setWindowFlag(Qt::Tool);
    SetKeyPreview(true);
    SetBounds(0, 0, 330, 190);

    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->SetName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetBounds(10, 36, 310, 80);
    RadioGroup1->SetItems({QStringLiteral("Exportar para Planilha (Excel) "),
                           QStringLiteral("Exportar para Arquivo de texto .txt")});
    // The spreadsheet is preselected, so Ok without a choice exports to Excel.
    RadioGroup1->SetItemIndex(0);

    bbSelAb = new TBitBtn(this, QStringLiteral("Ok"));
    bbSelAb->SetName(QStringLiteral("bbSelAb"));
    bbSelAb->SetBounds(150, 126, 80, 28);
    bbSelAb->OnClick = [this](TObject *s) { bbSelAbClick(s); };

    BitBtn1 = new TBitBtn(this, QStringLiteral("Sair"));
    BitBtn1->SetName(QStringLiteral("BitBtn1"));
    BitBtn1->SetBounds(240, 126, 80, 28);
    BitBtn1->OnClick = [this](TObject *s) { BitBtn1Click(s); };

    Label1 = new TLabel(this, QStringLiteral("Utilitário de Exportação de Arquivo."));
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetBounds(10, 8, 310, 20);
}

void TFormExportaArq::bbSelAbClick(TObject *)
{
    // Closed before the export runs. Index 0 writes the base name plus ".xlsx" and any other index
    // plus ".txt"; e.g. base "clientes" gives "clientes.xlsx".
    Close();
    if (RadioGroup1->ItemIndex() == 0)
        ExportaExcel(m_dados, m_arquivoBase + QStringLiteral(".xlsx"));
    else
        ExportaTexto(m_dados, m_arquivoBase + QStringLiteral(".txt"));
}

void TFormExportaArq::BitBtn1Click(TObject *)
{
    Close();
}
