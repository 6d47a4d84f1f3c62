/*
 * Builds the invoice screens from the sales screens' own edit maker: an optional caption sits just
 * above each edit, and grid columns are added by field name with a width and, when given, a title.
 */
#include "invoicing/cancellation/TelasNotaFiscal.h"

#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/TelasRetaguarda.h"

namespace kv {

TDBEdit *CampoNota(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const QString &rotulo,
                   int x, int y, int largura)
{
    if (!rotulo.isEmpty()) {
        auto *r = new TLabel(pai);
        r->SetCaption(rotulo);
        // The caption spans the edit's width and ends where the edit begins: an edit at y = 100
        // gets a caption from 84 to 100.
        r->SetBounds(x, y - 16, largura, 16);
    }
    return CampoPedido(pai, fonte, nome, coluna, x, y, largura);
}

void ColunaNota(TDBGrid *grade, const char *campo, const QString &titulo, int largura)
{
    TColumn *c = grade->AddColumn(QString::fromLatin1(campo));
    if (!titulo.isEmpty())
        c->Title()->SetCaption(titulo);
    c->SetWidth(largura);
}

} // namespace kv
