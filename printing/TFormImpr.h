#pragma once
// "Visualizar Impressão": the rows of a listing in a grid under its header
// lines, printed as a columnar A4 report or exported.

#include "platform/ui/Forms.h"

#include <QString>

#include <memory>
#include <vector>

class TDBGrid;
class TDataSource;
class TPanel;
class TQuery;
class TRichEdit;
class TStatusBar;
class TToolBar;
class TToolButton;
class QScrollArea;

namespace kv {
class CanvasRave;
struct DadosListagem;
struct PaginaRel;
} // namespace kv

class TFormImpr : public TForm
{
    Q_OBJECT
public:
    // The listing's query stays its opener's; it is open while shown.
    explicit TFormImpr(const kv::DadosListagem &dados, QWidget *parent = nullptr);
    ~TFormImpr() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir;
    TToolButton *tbExportar;
    TToolButton *ToolButton3;
    TPanel *Panel2;
    TPanel *Panel3;
    QScrollArea *ScrollBox1;
    TRichEdit *RichEdit1;
    TDBGrid *DBGrid1;
    std::unique_ptr<TDataSource> DataSource1;
    TQuery *Query1;
    TStatusBar *StatusBar1;
    // "Listagem de " and the caller's title.
    QString TituloRelatorio;

    void tbImprimirClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    void ToolButton3Click(TObject *Sender);
    void FormPaint(TObject *Sender);
    // Draws the report on a canvas in centimetres.
    void RvSysListagemPrint(kv::CanvasRave &canvas);
    // The report's pages, as the preview and the printer get them.
    std::vector<kv::PaginaRel> PaginasListagem();

private:
    struct Coluna {
        QString campo;
        QString titulo;
        int caracteres;
    };
    std::vector<Coluna> m_colunas;
};

namespace kv {

// Shows the listing modally (the hook of Listagem).
void MostraTFormImpr(DadosListagem &dados);

} // namespace kv
