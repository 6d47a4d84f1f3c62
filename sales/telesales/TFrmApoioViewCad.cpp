/*
 * A read-only grid over the partner data source handed in shows five of its fields under their
 * titles. A double click or Enter calls Escolhe, which stores the current row's parcod in
 * Escolhido and ends the modal show with mrOk, while Esc only closes. Escolhe reads the dataset
 * through the grid's own data source, so that source must still be set when a choice is made. Each
 * repaint calls TrazMensagemFrente on the form.
 */
#include "sales/telesales/TFrmApoioViewCad.h"

#include "core/RotinasForm.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"

TFrmApoioViewCad::TFrmApoioViewCad(QWidget *owner, TDataSource *partners) : TForm(owner)
{
    SetName(QStringLiteral("FrmApoioViewCad"));
    SetCaption(QStringLiteral("Cadastros Já Existentes"));
    SetKeyPreview(true);
    resize(760, 300);
    SetColor(TColor(0xFADADA));
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(partners);
    // Each pair is a dataset field name and the title of its column, added in this order.
    const char *const colunas[][2] = {{"parcnpjcpf", "CNPJ/CPF"},
                                      {"parierg", "INSCR.EST / RG"},
                                      {"par_inscr_produtor", "INSCR. PRODUTOR"},
                                      {"pardes", "RAZAO / NOME"},
                                      {"parfan", "FANTASIA"}};
    for (const auto &c : colunas)
        DBGrid1->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    DBGrid1->OnDblClick = [this](TObject *) { Escolhe(); };
    OnKeyDown = [this](TObject *, quint16 &key, TShiftState) {
        if (key == VK_RETURN) {
            // Zeroing the key marks it handled, so Enter and Esc act only through this handler.
            key = 0;
            Escolhe();
        } else if (key == VK_ESCAPE) {
            key = 0;
            Close();
        }
    };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
}

void TFrmApoioViewCad::Escolhe()
{
    TDataSet *ds = DBGrid1->DataSource() ? DBGrid1->DataSource()->DataSet() : nullptr;
    // With no dataset, a closed one or no rows, the form stays open and Escolhido keeps whatever
    // it held (0 by default).
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    Escolhido = ds->FieldByName(QStringLiteral("parcod"))->AsInteger();
    // The caller can rely on Escolhido only when the modal result is mrOk.
    SetModalResult(mrOk);
}
