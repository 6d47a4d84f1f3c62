/*
 * Creates the map data module, gives each of its eight report components a name, a unit factor and
 * its print handler, then publishes the instance in DMMapa. A component runs by building a canvas
 * in its own units and calling the handler through OnPrint. It then hands the pages either to the
 * print dialog or to a modal preview. RegistraModuloMapa registers a factory that builds the
 * module when the program starts.
 */
#include "logistics/maps/TDMMapa.h"

#include "platform/report/CanvasRave.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ModalScript.h"
#include "shell/Inicializacao.h"

QString SQLNotas;
QString CarregamentosMapa;
QString PedidosMapa;
QString SQLMapa;

TDMMapa *DMMapa = nullptr;

void TRvSystem::Executa(kv::CanvasRave &canvas) const
{
    // A component with no handler draws nothing and leaves the canvas as it was made.
    if (OnPrint)
        OnPrint(canvas);
}

std::vector<kv::PaginaRel> TRvSystem::Gera() const
{
    // The canvas uses the component's own factor: 1.0 for the invoices, 2.54 for the maps.
    kv::CanvasRave canvas(UnitsFactor);
    Executa(canvas);
    return canvas.Paginas();
}

void TRvSystem::Execute(bool impressora) const
{
    std::vector<kv::PaginaRel> paginas = Gera();
    kv::InfoDocumento info;
    info.titulo = QStringLiteral("ReportPrinter Report");
    if (impressora) {
        // The printer path returns here, so no preview window is built.
        kv::ImprimeComDialogo(paginas, info.titulo);
        return;
    }
    // The pages are moved into the preview, so they are not used after this line.
    kv::PreviaRelatorio previa(std::move(paginas), info);
    previa.setWindowTitle(QStringLiteral("Report Preview"));
    // Through the program's modal path: a run without a display answers it
    // instead of waiting for good.
    kv::execModal(previa);
}

TDMMapa::TDMMapa(QObject *dono) : QObject(dono)
{
    setObjectName(QStringLiteral("DMMapa"));
    struct Ligacao {
        // A pointer to a member, so a single table can reach each of the eight TRvSystem fields of
        // this object.
        TRvSystem TDMMapa::*componente;
        const char *nome;
        void (TDMMapa::*handler)(kv::CanvasRave &);
        double fator;
    };
    // Invoices are laid out in inches; the maps in centimetres.
    const Ligacao ligacoes[] = {
        {&TDMMapa::RvSystemNF, "RvSystemNF", &TDMMapa::RvSystemNFPrint, 1.0},
        {&TDMMapa::RvSystemNFLayout41, "RvSystemNFLayout41", &TDMMapa::RvSystemNFLayout41Print, 1.0},
        {&TDMMapa::RvSystemNFLayout42, "RvSystemNFLayout42", &TDMMapa::RvSystemNFLayout42Print, 1.0},
        {&TDMMapa::RvSysMapa, "RvSysMapa", &TDMMapa::RvSysMapaPrint, 2.54},
        {&TDMMapa::RvSysMapa2, "RvSysMapa2", &TDMMapa::RvSysMapa2Print, 2.54},
        {&TDMMapa::RvSysMapa3, "RvSysMapa3", &TDMMapa::RvSysMapa3Print, 2.54},
        {&TDMMapa::RvSysMapa4, "RvSysMapa4", &TDMMapa::RvSysMapa4Print, 2.54},
        {&TDMMapa::RvSysMapa5, "RvSysMapa5", &TDMMapa::RvSysMapa5Print, 2.54},
    };
    for (const Ligacao &l : ligacoes) {
        TRvSystem &c = this->*l.componente;
        c.Name = QLatin1String(l.nome);
        c.UnitsFactor = l.fator;
        // Each handler captures this, so a component's OnPrint must not run after its module is
        // destroyed.
        c.OnPrint = [this, h = l.handler](kv::CanvasRave &canvas) { (this->*h)(canvas); };
    }
    DMMapa = this;
}

TDMMapa::~TDMMapa()
{
    // The global is cleared only while it still points here, so destroying an older instance
    // leaves a newer one published.
    if (DMMapa == this)
        DMMapa = nullptr;
}

TRvSystem *TDMMapa::ComponenteNota(int layout)
{
    switch (layout) {
    case 39: return &RvSystemNF;
    case 41: return &RvSystemNFLayout41;
    case 42: return &RvSystemNFLayout42;
    default: return nullptr;
    }
}

TRvSystem *TDMMapa::ComponenteMapa(int layout)
{
    switch (layout) {
    case 5: return &RvSysMapa;
    case 6: return &RvSysMapa2;
    case 7: return &RvSysMapa3;
    case 8: return &RvSysMapa4;
    case 10: return &RvSysMapa5;
    default: return nullptr;
    }
}

namespace kv {

void RegistraModuloMapa()
{
    RegistraModuloDados(QStringLiteral("TDMMapa"), [](QObject *dono) -> QObject * { return new TDMMapa(dono); });
}

} // namespace kv
