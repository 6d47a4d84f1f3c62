#include "dfe/nfe/danfe/TDFeReportFortes.h"

#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TRURoDFeReport.h"
#include "platform/report/Relatorio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {
// A logo or watermark larger than this is not an image anyone meant to print.
constexpr qint64 rfTamanhoMaximoImagem = 16 * 1024 * 1024;
} // namespace

void TDFeReportFortes::ConfigurarImpressao(kv::Relatorio &relatorio, TRURoDFeReport &DANFe)
{
    ConfigurarMargens(relatorio, DANFe);
}

void TDFeReportFortes::ConfigurarMargens(kv::Relatorio &relatorio, TRURoDFeReport &DANFe)
{
    relatorio.margens = QMarginsF(kv::Mm(DANFe.MargemEsquerda()), kv::Mm(DANFe.MargemSuperior()),
                                  kv::Mm(DANFe.MargemDireita()), kv::Mm(DANFe.MargemInferior()));
}

QString TDFeReportFortes::ImpressoraEscolhida(const QString &impressora, const QStringList &disponiveis)
{
    const QString nome = impressora.section(QLatin1Char(':'), 0, 0).trimmed();
    if (nome.isEmpty())
        return QString();
    for (const QString &fila : disponiveis)
        if (fila.section(QLatin1Char(':'), 0, 0).compare(nome, Qt::CaseInsensitive) == 0)
            return fila;
    return QString();
}

QString TDFeReportFortes::ConfigurarFiltroPDF(const QString &arquivo)
{
    QString nome = arquivo.trimmed();
    if (nome.isEmpty())
        throw ERURoNFeException(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    QFileInfo info(nome);
    if (!nome.contains(QLatin1Char('/')))
        info = QFileInfo(kv::pastaPrograma() + nome);
    const QString pasta = info.absolutePath();
    if (!QDir().mkpath(pasta))
        throw ERURoNFeException(QStringLiteral("Erro ao gerar PDF. Diretório: ") + pasta +
                                QStringLiteral(" não pode ser criado"));
    return info.absoluteFilePath();
}

bool TDFeReportFortes::CarregarImagem(QImage &imagem, const QString &texto)
{
    imagem = QImage();
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return false;
    QFileInfo info(t);
    if (info.isFile()) {
        if (info.size() > rfTamanhoMaximoImagem)
            return false;
        imagem.load(t);
    } else {
        const QByteArray dados = texto.toLatin1();
        if (dados.size() <= rfTamanhoMaximoImagem)
            imagem.loadFromData(dados);
    }
    return !imagem.isNull();
}
