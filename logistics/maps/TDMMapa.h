#pragma once
// The map data module: report components that draw the separation maps of a
// loading and three invoice prints straight on the report canvas. Callers
// set the unit variables below and run a component; the component's print
// handler reads them together with the session (company, user, login).

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class TDataSet;

namespace kv {
class CanvasRave;
struct PaginaRel;
}

// The SELECT of the invoices to print (one row per invoice).
extern QString SQLNotas;
// The loading codes of the map, comma-separated; '' for a map by orders.
extern QString CarregamentosMapa;
// The order codes of the map, comma-separated; '' for a map by loadings.
extern QString PedidosMapa;
// The SELECT of the grouped item rows of the map.
extern QString SQLMapa;

// One report component: its units and page, and the handler that draws the
// document on a canvas.
class TRvSystem
{
public:
    QString Name;
    // Units per inch: 1 (inches, the components' own) or 2.54 (centimetres).
    double UnitsFactor = 1.0;
    std::function<void(kv::CanvasRave &)> OnPrint;

    // Draws the document on the canvas (whose units the caller chose).
    void Executa(kv::CanvasRave &canvas) const;
    // Draws it on a canvas of its own units, A4 portrait, and gives the pages.
    std::vector<kv::PaginaRel> Gera() const;
    // Draws it and shows the preview (modal), or prints through the system
    // print dialog when `impressora` is set.
    void Execute(bool impressora = false) const;
};

class TDMMapa : public QObject
{
public:
    explicit TDMMapa(QObject *dono = nullptr);
    ~TDMMapa() override;

    TRvSystem RvSystemNF;          // invoice layout 39
    TRvSystem RvSystemNFLayout41;  // invoice layout 41
    TRvSystem RvSystemNFLayout42;  // invoice layout 42
    TRvSystem RvSysMapa;           // map layout 5
    TRvSystem RvSysMapa2;          // map layout 6 (first map of 9)
    TRvSystem RvSysMapa3;          // map layout 7
    TRvSystem RvSysMapa4;          // map layout 8 (second map of 9)
    TRvSystem RvSysMapa5;          // map layout 10

    void RvSystemNFPrint(kv::CanvasRave &canvas);
    void RvSystemNFLayout41Print(kv::CanvasRave &canvas);
    void RvSystemNFLayout42Print(kv::CanvasRave &canvas);
    void RvSysMapaPrint(kv::CanvasRave &canvas);
    void RvSysMapa2Print(kv::CanvasRave &canvas);
    void RvSysMapa3Print(kv::CanvasRave &canvas);
    void RvSysMapa4Print(kv::CanvasRave &canvas);
    void RvSysMapa5Print(kv::CanvasRave &canvas);

    // The component of an invoice layout (39, 41, 42) or of a map layout
    // (5 to 8, 10); null for any other code. Map 9 is map 6 then map 8.
    TRvSystem *ComponenteNota(int layout);
    TRvSystem *ComponenteMapa(int layout);
};

// The instance created at program start, kept to the end.
extern TDMMapa *DMMapa;

namespace kv {
// Registers the module with the program start.
void RegistraModuloMapa();
}

// Marks the invoices of the set as printed: for each row, in one
// transaction under the invoice's row lock (MarcaNotaImpressa), the open
// history row of its status is closed, the invoice becomes 'IM' and a new
// 'IM' history row of the current user is written; an invoice printed
// already is left as it is.
void GravaNotasImpressas(TDataSet *notas);
