/*
 * One constructor builds every fiscal report form from the member that MembroRelatorioFiscalDe
 * returns for the form's class name. It adds the toolbar, a date-kind combo only when the member
 * asks for one, a start date, and an end date only when the member has one. The entries register
 * starts from the period stored in conf; the others start from the server's day. A form without an
 * end date is reset to that day on every show. The generate button passes the member, the date
 * kind (0 without the combo) and the dates (a null end date without the picker) to
 * RodaRelatorioFiscal.
 */
#include "fiscal/books/TFormRelatorioFiscal.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "fiscal/books/FormLivro.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormLFApICMS *FormLFApICMS = nullptr;
TFrmLFApVenCPF *FrmLFApVenCPF = nullptr;
TFormLFCredOut *FormLFCredOut = nullptr;
TFormLFRegEnt *FormLFRegEnt = nullptr;
TFormLFRegInv *FormLFRegInv = nullptr;
TFormLFRegSaiCPF *FormLFRegSaiCPF = nullptr;

TFormRelatorioFiscal::TFormRelatorioFiscal(QWidget *parent, const QString &tela)
    : TForm(parent), Membro(*kv::fiscal::MembroRelatorioFiscalDe(tela))
{
    // The first character of the class name is dropped, so "TFormLFRegEnt" names the form
    // "FormLFRegEnt".
    SetName(tela.mid(1));
    SetCaption(Membro.titulo);
    resize(380, 160);

    ToolBar1 = kv::fiscal::CriaBarraLivro(this, Membro.botao, tbGerar, tbSair);

    int x = 8;
    if (Membro.comTipoData) {
        ComboData = new TComboBox(this);
        ComboData->SetName(QStringLiteral("ComboData"));
        ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída")});
        ComboData->SetItemIndex(0);
        ComboData->SetBounds(x, 60, 120, 22);
        // With the combo present, the period label and pickers move 128 pixels right so they do
        // not overlap it.
        x += 128;
    }
    const bool inventario = !Membro.comFim;
    (new TLabel(this, inventario ? QStringLiteral("Estoque de:") : QStringLiteral("Período")))->SetBounds(x, 40, 120, 16);
    Dti = new TDateTimePicker(this);
    Dti->SetName(QStringLiteral("Dti"));
    Dti->SetBounds(x, 60, 110, 22);
    if (Membro.comFim) {
        Dtf = new TDateTimePicker(this);
        Dtf->SetName(QStringLiteral("Dtf"));
        Dtf->SetBounds(x + 118, 60, 110, 22);
    }

    // The entries register starts from the company's remembered book period;
    // the others from the server's day (the inventory each time it is shown).
    QDate de = DataHoraServidor().date(), ate = de;
    if (tela == QStringLiteral("TFormLFRegEnt")) {
        const QVariantList conf =
            RetornaValor(QStringLiteral("select confNatLFiscais,confdtiLFiscais,confdtfLFiscais,confespLFiscais,"
                                        "confpaginaLFiscais from conf where confempparcod=:0"),
                         CodigoEmpresa)
                .toList();
        // A stored date is used only when the row came back with all five columns and its year is
        // above 1500. Otherwise the server's day stays; for example, a stored start in 1899 leaves
        // the start at today.
        if (conf.size() == 5 && conf[1].toDate().year() > 1500)
            de = conf[1].toDate();
        if (conf.size() == 5 && conf[2].toDate().year() > 1500)
            ate = conf[2].toDate();
    }
    Dti->SetDate(de);
    if (Dtf)
        Dtf->SetDate(ate);

    OnShow = [this](TObject *s) { FormShow(s); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
}

void TFormRelatorioFiscal::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
    // Forms without an end date take the server's day on each show, overriding whatever was picked
    // before the form was hidden.
    if (!Membro.comFim)
        Dti->SetDate(DataHoraServidor().date());
}

void TFormRelatorioFiscal::tbGerarClick(TObject *)
{
    kv::fiscal::RodaRelatorioFiscal(Membro, ComboData ? ComboData->ItemIndex() : 0, Dti->Date(),
                                    Dtf ? Dtf->Date() : QDate());
}
