/*
 * Builds the shared parts of the screens that act on an assembled loading: a row of read-only
 * data-bound edits with a code panel beside them, the text of that panel, a top tool bar with its
 * buttons, and a three-way closing question. CamposVisorCarregamento creates the panel named
 * "PanelCodigo" that MostraCodigoCarregamento later looks up by name through the form. It has to
 * run on that form first, or the code is never shown.
 */
#include "logistics/loading/TelasPosMontagem.h"

#include "core/Mensagem.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

TPanel *CamposVisorCarregamento(QWidget *pai, TDataSource *fonte, int x, int y)
{
    struct Campo {
        const char *nome, *coluna, *rotulo;
        int largura;
    };
    // Each entry is the editor's name, the data-source column, the caption above it and the width
    // shared by caption and edit.
    static const Campo campos[] = {{"DBEditData", "CarsDataHora", "Data", 130},
                                   {"DBEditQtde", "Qtde", "Qtde Pedidos", 80},
                                   {"DBEditValor", "Valor", "Valor", 100},
                                   {"DBEditPeso", "Peso", "Peso", 100},
                                   {"DBEditStatus", "carsta", "Status", 50},
                                   {"DBEditVolume", "Volume", "Volume", 100}};
    // Fields are laid out left to right with an 8-pixel gap. The widths add up to 560, plus 6 × 8,
    // so the code panel starts at x + 608.
    int cx = x;
    for (const Campo &c : campos) {
        auto *rotulo = new TLabel(pai, QString::fromUtf8(c.rotulo));
        rotulo->SetBounds(cx, y, c.largura, 16);
        auto *e = new TDBEdit(pai);
        e->SetName(QString::fromLatin1(c.nome));
        e->SetBounds(cx, y + 18, c.largura, 22);
        e->SetDataSource(fonte);
        e->SetDataField(QString::fromLatin1(c.coluna));
        e->SetReadOnly(true);
        cx += c.largura + 8;
    }
    // The panel sits on the edits' row (y + 18) rather than the captions' row, and starts with ten
    // zeros until a loading is shown.
    auto *painel = new TPanel(pai, QStringLiteral(" Código => 0000000000"));
    painel->SetName(QStringLiteral("PanelCodigo"));
    painel->SetBounds(cx, y + 18, 200, 22);
    return painel;
}

bool MostraCarregamento(const TDataSet *car)
{
    return car && car->Active() && !car->IsEmpty();
}

void MostraCodigoCarregamento(TForm *form, const TDataSet *car, int digitos)
{
    auto *painel = form ? dynamic_cast<TPanel *>(form->FindComponent(QStringLiteral("PanelCodigo"))) : nullptr;
    if (!painel)
        return;
    // With no loading, or a closed or empty data set, the code shows as zero. With carcod 42 and
    // 10 digits the caption reads " Código => 0000000042".
    const int codigo = MostraCarregamento(car) ? car->FieldByName(QStringLiteral("carcod"))->AsInteger() : 0;
    painel->SetCaption(QStringLiteral(" Código => ") + QStringLiteral("%1").arg(codigo, digitos, 10, QLatin1Char('0')));
}

TToolBar *BarraTela(QWidget *tela)
{
    auto *barra = new TToolBar(tela);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetAlign(alTop);
    return barra;
}

TToolButton *BotaoBarra(TToolBar *barra, const char *nome, const QString &texto, const QString &dica)
{
    return new TToolButton(barra, QString::fromLatin1(nome), texto, dica);
}

bool PerguntaAntesDeSair(const QString &pergunta, const std::function<void()> &acao)
{
    // Any result other than Yes or No returns false.
    switch (Mensagem(pergunta, 2)) {
    case mrYes:
        acao();
        return true;
    case mrNo:
        return true;
    default:
        return false;
    }
}

} // namespace kv
