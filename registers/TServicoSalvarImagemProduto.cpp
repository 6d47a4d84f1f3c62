#include "registers/TServicoSalvarImagemProduto.h"

#include "platform/db/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString entreAspas(const QString &texto)
{
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

} // namespace

TServicoSalvarImagemProduto::TServicoSalvarImagemProduto(const QString &diretorioBase, const QString &origem,
                                                         const QString &nomeBase)
    : m_diretorioBase(diretorioBase), m_origem(origem), m_nomeBase(nomeBase)
{
    // An empty base would put the pictures under the current folder or the
    // root: it is refused before anything is made.
    if (m_diretorioBase.trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe o Diretório Base"));
    if (!QFileInfo(m_diretorioBase).isDir())
        throw Exception(QStringLiteral("O Diretório Base: ") + entreAspas(m_diretorioBase) +
                        QStringLiteral(" não existe ou não está acessível."));
    if (m_nomeBase.isEmpty())
        throw Exception(QStringLiteral("Informe o Código do produto"));
    m_diretorioImagens = QDir(m_diretorioBase).filePath(QStringLiteral("kelvora/imagem"));
    if (!QFileInfo(m_diretorioImagens).isDir())
        QDir().mkpath(m_diretorioImagens);
    if (!QFileInfo(m_diretorioImagens).isDir())
        throw Exception(QStringLiteral("O Diretório de Imagens: ") + entreAspas(m_diretorioImagens) +
                        QStringLiteral(" não existe ou não está acessível e não pode ser criado."));
}

QString TServicoSalvarImagemProduto::CaminhoDestino() const
{
    const QString sufixo = QFileInfo(m_origem).suffix();
    return QDir(m_diretorioImagens)
        .filePath(m_nomeBase + (sufixo.isEmpty() ? QString() : QLatin1Char('.') + sufixo));
}

void TServicoSalvarImagemProduto::Salvar()
{
    const QString destino = CaminhoDestino();
    // Only the stored picture itself is left as it is: another file that
    // happens to bear the product's name (a copy saved elsewhere and edited)
    // is the new picture.
    const QFileInfo fonte(m_origem), alvo(destino);
    if (fonte.absoluteFilePath() == alvo.absoluteFilePath() ||
        (fonte.exists() && fonte.canonicalFilePath() == alvo.canonicalFilePath()))
        return;
    // The copy is made beside the stored picture and only then takes its
    // place, so a copy that fails leaves the former picture where it was.
    const QString provisorio = destino + QStringLiteral(".novo");
    QFile::remove(provisorio);
    bool copiada = QFile::copy(m_origem, provisorio);
    if (copiada) {
        std::error_code erro;
        std::filesystem::rename(QFile::encodeName(provisorio).toStdString(),
                                QFile::encodeName(destino).toStdString(), erro);
        copiada = !erro;
    }
    if (!copiada) {
        QFile::remove(provisorio);
        throw Exception(QStringLiteral("Não foi possível copiar a imagem ") + entreAspas(m_origem) +
                        QStringLiteral(" para ") + entreAspas(destino) + QLatin1Char('.'));
    }
}
