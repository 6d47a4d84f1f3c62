/*
 * Builders that create a named control on a parent widget and place it at given coordinates, each
 * 22 pixels high.
 */
#include "registers/ControlesCadastro.h"

#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

namespace kv {

TSpeedButton *BotaoMais(QWidget *pai, const char *nome, int x, int y)
{
    auto *b = new TSpeedButton(pai, QStringLiteral("+"));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, 22, 22);
    return b;
}

TEdit *EditSimples(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    return e;
}

void Rotulo(QWidget *pai, const QString &texto, int x, int y)
{
    // The text is passed on as UTF-8 bytes.
    RotuloEm(pai, texto.toUtf8().constData(), x, y);
}

TDBEdit *EditRotulado(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, const QString &texto,
                      int x, int y, int largura)
{
    Rotulo(pai, texto, x, y);
    // The edit sits 16 pixels below its label at the same x.
    return EditDoCampo(pai, fonte, nome, campo, x, y + 16, largura);
}

} // namespace kv
