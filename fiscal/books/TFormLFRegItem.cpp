/*
 * Two period forms write the books by item and CFOP: the exits register and the REA. They differ
 * only in the book kind each passes, and the REA also starts its species at "NF". Each Gera hands
 * the form's period, species and first page, plus the session's company, to one shared helper. The
 * helper builds a LivroItemCFOP and writes it to the chosen destination.
 */
#include "fiscal/books/TFormLFRegItem.h"

#include "core/Sessao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormLFRegItem *FormLFRegItem = nullptr;
TFormLFREA *FormLFREA = nullptr;

namespace {

void GeraLivroItem(kv::fiscal::LivroItem livro, const TFormLivroPeriodo &f, const QString &destino)
{
    kv::fiscal::LivroItemCFOP(livro, {CodigoEmpresa, f.Dti->Date(), f.Dtf->Date(), f.EditEspecie->Text()})
        .Escreve(destino, kv::fiscal::PaginaInicial(f.EditPagina->Text()));
}

} // namespace

TFormLFRegItem::TFormLFRegItem(QWidget *parent)
    : TFormLivroPeriodo(parent, QStringLiteral("FormLFRegItem"),
                        QStringLiteral("Registro de Saídas por Item da Portaria e por CFOP"),
                        QStringLiteral("REGISTRO DE SAÍDAS - POR ITEM E CFOP"))
{
}

TFormLFRegItem::~TFormLFRegItem()
{
    // The global is cleared only when it points at this instance, so deleting some other instance
    // leaves the registered one in place.
    if (FormLFRegItem == this)
        FormLFRegItem = nullptr;
}

void TFormLFRegItem::Gera(const QString &destino)
{
    GeraLivroItem(kv::fiscal::LivroItem::Saidas, *this, destino);
}

TFormLFREA::TFormLFREA(QWidget *parent)
    : TFormLivroPeriodo(parent, QStringLiteral("FormLFREA"), QStringLiteral("REA - POR ITEM E CFOP"),
                        QStringLiteral("REA - POR ITEM E CFOP"))
{
    EditEspecie->SetText(QStringLiteral("NF"));
}

TFormLFREA::~TFormLFREA()
{
    if (FormLFREA == this)
        FormLFREA = nullptr;
}

void TFormLFREA::Gera(const QString &destino)
{
    GeraLivroItem(kv::fiscal::LivroItem::REA, *this, destino);
}
