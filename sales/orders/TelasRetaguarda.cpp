/*
 * Builds the widgets shared by the back-office order screens: a top-aligned title panel 30 high,
 * the alter-order tool bar built through BarraPadrao, and edits bound to one column of a data
 * source.
 */
#include "sales/orders/TelasRetaguarda.h"

#include "core/EstadoBotoes.h"
#include "core/TCompCtrl.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"

namespace kv {

TPanel *PainelTituloPedido(QWidget *tela, const QString &titulo)
{
    auto *painel = new TPanel(tela, titulo);
    painel->SetName(QStringLiteral("PanelTitulo"));
    painel->SetAlign(alTop);
    painel->SetHeight(30);
    return painel;
}

TToolBar *BarraAlteraPedido(QWidget *tela, TToolButton *&alterar, TToolButton *&gravar, TToolButton *&buscar,
                            TToolButton *&ajuda, TToolButton *&sair)
{
    // Each reference is filled in for the caller with the button BarraPadrao creates under the
    // given name. The entry without a pointer stands between the search and help buttons.
    return BarraPadrao(tela,
                       {{&alterar, "tbAlterar"},
                        {&gravar, "tbGravar"},
                        {&buscar, "tbBuscar"},
                        {nullptr, ""},
                        {&ajuda, "tbAjuda"},
                        {&sair, "tbSair"}},
                       60, 40);
}

TDBEdit *CampoPedido(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, int x, int y,
                     int largura, bool editavel)
{
    // Every edit is 22 high. Only editable ones get a TCompCtrl set to accept digits; the rest are
    // only read-only.
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(coluna));
    e->SetReadOnly(!editavel);
    if (editavel)
        (new TCompCtrl(e))->AceitarDigitos();
    return e;
}

} // namespace kv
