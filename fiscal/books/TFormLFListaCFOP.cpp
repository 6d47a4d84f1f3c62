/*
 * Adds an entries/exits choice to the period book form and, when asked to generate, turns the
 * form's controls into the CFOP book's options and writes that book to the chosen destination from
 * the typed first page.
 */
#include "fiscal/books/TFormLFListaCFOP.h"

#include "core/Sessao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Cleared by the destructor only while it still points at that instance.
TFormLFListaCFOP *FormLFListaCFOP = nullptr;

TFormLFListaCFOP::TFormLFListaCFOP(QWidget *parent)
    : TFormLivroPeriodo(parent, QStringLiteral("FormLFListaCFOP"), QStringLiteral("Registro de Entradas/Saídas por CFOP"),
                        QStringLiteral("ENTRADAS / SAÍDAS POR CFOP"))
{
    RGNatureza = new TRadioGroup(Grupo, QStringLiteral("Natureza"));
    RGNatureza->setObjectName(QStringLiteral("RGNatureza"));
    RGNatureza->SetItems({QStringLiteral("Entrada"), QStringLiteral("Saída")});
    RGNatureza->SetItemIndex(0);
    RGNatureza->setGeometry(8, 116, 180, 70);
}

TFormLFListaCFOP::~TFormLFListaCFOP()
{
    // Another instance may have taken the global since this one opened, so it is left alone in
    // that case.
    if (FormLFListaCFOP == this)
        FormLFListaCFOP = nullptr;
}

kv::fiscal::OpcoesLivroCFOP TFormLFListaCFOP::Opcoes() const
{
    kv::fiscal::OpcoesLivroCFOP o;
    o.empresa = CodigoEmpresa;
    o.inicio = Dti->Date();
    o.fim = Dtf->Date();
    o.especie = EditEspecie->Text();
    // Only index 1 ("Saída") selects exits; index 0 and an unset index (-1) both mean entries.
    o.saidas = RGNatureza->ItemIndex() == 1;
    return o;
}

void TFormLFListaCFOP::Gera(const QString &destino)
{
    // The options are read from the controls at run time, and the first page is parsed from the
    // edit's text.
    kv::fiscal::LivroCFOP(Opcoes()).Escreve(destino, kv::fiscal::PaginaInicial(EditPagina->Text()));
}
