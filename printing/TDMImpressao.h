#pragma once
// The printing data module: report files of the folder "RAV" beside the
// program run with the company header, the company logo, the caller's
// parameters and datasets; and report systems of other modules set up for
// A4 output in centimetres with a preview.

#include "core/GanchosImpressao.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TRvSystem;

namespace kv {
struct PaginaRel;
class RelatorioArquivo;
} // namespace kv

class TDMImpressao : public QObject
{
    Q_OBJECT
public:
    explicit TDMImpressao(QObject *dono = nullptr);
    ~TDMImpressao() override;

    // Runs the report file of the folder "RAV" with the company header and
    // then the caller's parameters (names and values in parallel), so a
    // caller's value replaces the header's, over the caller's datasets.
    void ExecutaRave(const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                     const kv::ConexoesRave &conexoes = {});
    // Loads the company logo into the picture of that name; a report without
    // it is left alone, a logo file that is missing is announced.
    void CarregaLogo(kv::RelatorioArquivo &projeto, const QString &componente);
    // A4 in centimetres, no margins (orientation 0: portrait).
    void ConfiguraRvSystem(TRvSystem &sistema, int orientacao);
    // Set up so, drawn and shown in the preview; an error of the report's
    // handler reaches the caller.
    void ExecutaRvSystem(TRvSystem &sistema, int orientacao);

    // Where the pages of a run go: the preview, maximised, unless set.
    std::function<void(std::vector<kv::PaginaRel> &paginas, const QString &titulo)> Saida;
};

// The module created at start (null before and after).
extern TDMImpressao *DMImpressao;

namespace kv {

// Registers the module with the program's start and fills the report-run
// hook of core/ with it.
void RegistraTDMImpressao();

} // namespace kv
