/*
 * Builds two period-book forms on TFormLivro. The inventory credit register takes a stock date, a
 * first page and a totals-only choice. The ICMS reimbursement listing takes a choice to include
 * items without reimbursement. Each Gera builds its book for the session company from the controls
 * and writes it to the given destination.
 */
#include "fiscal/books/TFormLFRegInvCredito.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

// Each global is cleared by its own destructor, and only while it still points at that instance.
TFormLFRegInvCredito *FormLFRegInvCredito = nullptr;
TFormListaValorRessarc *FormListaValorRessarc = nullptr;

TFormLFRegInvCredito::TFormLFRegInvCredito(QWidget *parent)
    : TFormLivro(parent, QStringLiteral("FormLFRegInvCredito"), QStringLiteral("Registro de Inventário  - credito"),
                 QStringLiteral("REGISTRO DE INVENTÁRIO - CRÉDITO"), QStringLiteral("&Imprimir"))
{
    (new TLabel(Grupo, QStringLiteral("Estoque de:")))->SetBounds(8, 24, 120, 16);
    Dti = new TDateTimePicker(Grupo);
    Dti->SetName(QStringLiteral("Dti"));
    Dti->SetBounds(8, 40, 120, 22);
    (new TLabel(Grupo, QStringLiteral("Página Inicial")))->SetBounds(8, 68, 120, 16);
    EditPagina = kv::fiscal::CriaEditPagina(Grupo);
    EditPagina->SetBounds(8, 84, 70, 22);
    CheckTotal = new TCheckBox(Grupo, QStringLiteral("Listar somente o total"));
    CheckTotal->SetName(QStringLiteral("CheckTotal"));
    CheckTotal->SetBounds(136, 40, 200, 20);
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormLFRegInvCredito::~TFormLFRegInvCredito()
{
    if (FormLFRegInvCredito == this)
        FormLFRegInvCredito = nullptr;
}

void TFormLFRegInvCredito::FormShow(TObject *Sender)
{
    // Runs the base show first, then sets the stock date to the server's today on every show.
    TFormLivro::FormShow(Sender);
    Dti->SetDate(DataHoraServidor().date());
}

void TFormLFRegInvCredito::Gera(const QString &destino)
{
    // The totals-only check goes as the third argument, and the first page is parsed from the
    // edit's text.
    kv::fiscal::LivroInventario(CodigoEmpresa, Dti->Date(), CheckTotal->Checked())
        .Escreve(destino, kv::fiscal::PaginaInicial(EditPagina->Text()));
}

TFormListaValorRessarc::TFormListaValorRessarc(QWidget *parent)
    : TFormLivro(parent, QStringLiteral("FormListaValorRessarc"),
                 QStringLiteral("Listagem do valor de ressarcimento de ICMS"), QStringLiteral("RESSARCIMENTO DE ICMS"))
{
    // When checked, per its caption, the listing also covers items without reimbursement. The flag
    // is LivroRessarcimento's second argument.
    CheckTodos = new TCheckBox(Grupo, QStringLiteral("Incluindo os que não possuem ressarcimento"));
    CheckTodos->SetName(QStringLiteral("CheckTodos"));
    CheckTodos->SetBounds(8, 40, 300, 20);
}

TFormListaValorRessarc::~TFormListaValorRessarc()
{
    if (FormListaValorRessarc == this)
        FormListaValorRessarc = nullptr;
}

void TFormListaValorRessarc::Gera(const QString &destino)
{
    // No first-page field: the listing starts at page 1.
    kv::fiscal::LivroRessarcimento(CodigoEmpresa, CheckTodos->Checked()).Escreve(destino, 1);
}
