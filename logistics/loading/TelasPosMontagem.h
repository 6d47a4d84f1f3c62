#pragma once
// What the screens that act on an assembled loading share: the loading's
// read-only figures, its code panel, and the question asked on closing.

#include <QString>

#include <functional>

class QWidget;
class TDataSet;
class TDataSource;
class TForm;
class TPanel;
class TToolBar;
class TToolButton;

namespace kv {

// "Data", "Qtde Pedidos", "Valor", "Peso", "Status" and "Volume" of the
// loading viewer's data source, read-only, at x, y of the parent; and the
// code panel "PanelCodigo" beside them.
TPanel *CamposVisorCarregamento(QWidget *pai, TDataSource *fonte, int x, int y);
// The loading viewer shows a loading.
bool MostraCarregamento(const TDataSet *car);
// " Código => " and the shown loading's code in `digitos` digits (zeros when
// none) in the form's code panel.
void MostraCodigoCarregamento(TForm *form, const TDataSet *car, int digitos = 10);
// A tool bar with its buttons, each named, captioned and hinted.
TToolBar *BarraTela(QWidget *tela);
TToolButton *BotaoBarra(TToolBar *barra, const char *nome, const QString &texto, const QString &dica = QString());
// Yes, No or Cancel: Yes runs `acao` first; Cancel (false) keeps the form
// open.
bool PerguntaAntesDeSair(const QString &pergunta, const std::function<void()> &acao);

} // namespace kv
