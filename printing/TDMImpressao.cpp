/*
 * Holds the printing data module, whose one global instance DMImpressao is set by the constructor.
 * ExecutaRave loads a report file from the "RAV" folder with the caller's names, values and
 * datasets, then fills in the company logo. It generates the pages over vuzov and hands them to
 * Saida or to a maximised modal preview. RegistraTDMImpressao registers the module's factory and
 * points ExecutaRaveHook at this instance, so the hook fails while no module exists.
 */
#include "printing/TDMImpressao.h"

#include "core/ArquivoRave.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "logistics/maps/TDMMapa.h"
#include "platform/db/Exceptions.h"
#include "platform/report/Pintura.h"
#include "platform/report/RelatorioArquivo.h"
#include "platform/ui/ModalScript.h"
#include "shell/Inicializacao.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

TDMImpressao *DMImpressao = nullptr;

TDMImpressao::TDMImpressao(QObject *dono) : QObject(dono)
{
    setObjectName(QStringLiteral("DMImpressao"));
    DMImpressao = this;
}

TDMImpressao::~TDMImpressao()
{
    // Clearing the global only when it still points here keeps a newer instance registered after
    // an older one is destroyed.
    if (DMImpressao == this)
        DMImpressao = nullptr;
}

void TDMImpressao::ExecutaRave(const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                               const kv::ConexoesRave &conexoes)
{
    auto projeto = kv::PreparaArquivoRave(QDir(kv::PastaPrograma()).filePath(QStringLiteral("RAV/") + arquivo), nomes,
                                          valores, conexoes);
    CarregaLogo(*projeto, QStringLiteral("BitmapLogo"));
    std::vector<kv::PaginaRel> paginas = projeto->Gera(vuzov);
    // A set Saida takes the pages instead of the preview and receives the project's own title,
    // which may be empty.
    if (Saida) {
        Saida(paginas, projeto->Titulo());
        return;
    }
    kv::InfoDocumento info;
    info.titulo = projeto->Titulo().isEmpty() ? QStringLiteral("Rave Report") : projeto->Titulo();
    kv::PreviaRelatorio previa(std::move(paginas), info);
    previa.setWindowTitle(QStringLiteral("Report Preview"));
    previa.setWindowState(Qt::WindowMaximized);
    kv::execModal(previa);
}

void TDMImpressao::CarregaLogo(kv::RelatorioArquivo &projeto, const QString &componente)
{
    if (!projeto.TemFigura(componente))
        return;
    // A logo path that is null or blank for CodigoEmpresa converts to an empty string and ends the
    // routine below.
    const QString caminho =
        RetornaValor(QStringLiteral(" select conf_arq_logo from conf where confempparcod =:0"), CodigoEmpresa).toString();
    // A company without a logo prints without one; only a logo registered
    // and missing is worth a warning, with its file's name.
    if (caminho.trimmed().isEmpty())
        return;
    QImage logo;
    // A directory or a path that does not exist leaves the image null, so it gets the same warning
    // as a file that cannot be read.
    if (QFileInfo(caminho).isFile())
        logo.load(caminho);
    if (logo.isNull()) {
        Mensagem(QStringLiteral("O arquivo: ") + caminho + QStringLiteral(" não foi encontrado."), 4);
        return;
    }
    projeto.CarregaFigura(componente, logo);
}

void TDMImpressao::ConfiguraRvSystem(TRvSystem &sistema, int)
{
    // Centimetres on A4 portrait, no margins: the handlers place everything
    // from the paper's edge.
    sistema.UnitsFactor = 2.54;
}

void TDMImpressao::ExecutaRvSystem(TRvSystem &sistema, int orientacao)
{
    ConfiguraRvSystem(sistema, orientacao);
    kv::InfoDocumento info;
    info.titulo = sistema.Name;
    // The preview in its normal size, from which the user prints.
    kv::PreviaRelatorio previa(sistema.Gera(), info);
    previa.setWindowTitle(QStringLiteral("Report Preview"));
    kv::execModal(previa);
}

namespace kv {

void RegistraTDMImpressao()
{
    RegistraModuloDados(QStringLiteral("TDMImpressao"),
                        [](QObject *dono) -> QObject * { return new TDMImpressao(dono); });
    ExecutaRaveHook = [](const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                         const ConexoesRave &conexoes) {
        // The hook throws when it is called before the module is created or after it is destroyed.
        if (!DMImpressao)
            throw Exception(RotinaIndisponivel(QStringLiteral("ExecutaRave")));
        DMImpressao->ExecutaRave(arquivo, nomes, valores, conexoes);
    };
}

} // namespace kv
