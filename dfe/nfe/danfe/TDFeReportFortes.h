#pragma once
// Report routines every DANFE layout shares, taking their settings from the
// DANFE component: printer and copies, margins, the PDF file name, images.

#include <QString>
#include <QStringList>

class QImage;
class TRURoDFeReport;
class TExpandeLogoMarcaConfig;

namespace kv {
class Relatorio;
}

class TDFeReportFortes
{
public:
    // Printer choice and copies are applied when printing; this keeps the
    // margins in step with the component.
    static void ConfigurarImpressao(kv::Relatorio &relatorio, TRURoDFeReport &DANFe);
    static void ConfigurarMargens(kv::Relatorio &relatorio, TRURoDFeReport &DANFe);
    // The print queue for the component's printer name: the queue of that
    // name (letter case and a ":port" suffix aside) among the available
    // ones, or the default queue (empty) when there is none of that name.
    static QString ImpressoraEscolhida(const QString &impressora, const QStringList &disponiveis);
    // The full name of the PDF file: a name without folder goes to the
    // program's folder, whose folder is created. Raises
    // "Erro ao gerar PDF. Arquivo não informado" for an empty name and
    // "Erro ao gerar PDF. Diretório: <folder> não pode ser criado".
    static QString ConfigurarFiltroPDF(const QString &arquivo);
    // A file of that name, or else the text itself as image data; false
    // and an empty image when neither reads.
    static bool CarregarImagem(QImage &imagem, const QString &texto);
};
