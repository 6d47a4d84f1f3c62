/*
 * Turns a dataset's rows into text, each field through CampoComoTexto, and writes them as a
 * semicolon-separated Windows-1252 file or as a spreadsheet through libxlsxwriter. The
 * single-dataset exports post a pending edit and then move the cursor from First to Eof, so it
 * ends after the last row. The master-detail export walks every detail from its start for each
 * master row. ExportaDados only turns away an absent, closed or empty dataset and leaves the
 * choice of export to the TFormExportaArq dialog.
 */
#include "core/ExportaDados.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/TFormExportaArq.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/util/Texto.h"

#include <QFile>

#include <xlsxwriter.h>

namespace {

void postaSeEditando(TDataSet *dados)
{
    // Posting first puts the pending change into the rows exported; a Post that fails raises
    // before any file is written.
    if (dados->State() == dsEdit || dados->State() == dsInsert)
        dados->Post();
}

QString linhaRotulos(TDataSet *dados)
{
    QString linha;
    // Each label and value is followed by ";", the last included, so every line ends with a
    // separator.
    for (TField *f : dados->Fields())
        linha += f->DisplayLabel() + QLatin1Char(';');
    return linha;
}

QString linhaValores(TDataSet *dados)
{
    QString linha;
    for (TField *f : dados->Fields())
        linha += CampoComoTexto(f) + QLatin1Char(';');
    return linha;
}

// Every row from the first, leaving the dataset after the last.
void linhasDasLinhas(TDataSet *dados, QStringList &linhas)
{
    dados->First();
    while (!dados->Eof()) {
        linhas << linhaValores(dados);
        dados->Next();
    }
}

void mensagemConcluida(const QString &arquivo)
{
    Mensagem(QStringLiteral("Exportação Concluída!\r\nArquivo gerado: ") + arquivo, 8);
}

} // namespace

QString CampoComoTexto(TField *campo)
{
    const bool nulo = campo->IsNull();
    // Text-like fields are written as they are, NULL as empty; the other types map NULL to the
    // fixed texts below.
    if (IsTextLikeType(campo->DataType()))
        return nulo ? QString() : campo->AsString();
    switch (campo->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    // Bytes fields share the integer rule: NULL gives "0", otherwise their AsString text.
    case ftBytes:
        return nulo ? QStringLiteral("0") : campo->AsString();
    case ftBoolean:
        if (nulo)
            return QStringLiteral("0");
        return campo->AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat:
    case ftCurrency:
        // The NULL text keeps its point: it is written as it stands.
        return nulo ? QStringLiteral("0.00") : campo->AsDecimal().format(u"#0.00");
    case ftDate:
        return nulo ? QStringLiteral("01/01/1500") : campo->AsDate().toString(QStringLiteral("MM/dd/yyyy"));
    case ftTime:
        return nulo ? QStringLiteral("00:00:00") : campo->AsTime().toString(QStringLiteral("hh:mm:ss"));
    case ftDateTime:
        return nulo ? QStringLiteral("01/01/1500 00:00")
                    : campo->AsDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    // Any other type is exported as empty text.
    default:
        return QString();
    }
}

namespace kv {

QStringList LinhasExportacao(TDataSet *dados)
{
    QStringList linhas{linhaRotulos(dados)};
    linhasDasLinhas(dados, linhas);
    return linhas;
}

void GravaTextoWindows(const QString &arquivo, const QStringList &linhas)
{
    QByteArray bytes;
    for (const QString &l : linhas)
        bytes += textoParaCp1252(l) + "\r\n";
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

} // namespace kv

void ExportaDados(TDataSet *dados, const QString &arquivoBase)
{
    // A null, closed or empty dataset only gets the message; the dialog is not opened.
    if (!dados || !dados->Active() || dados->IsEmpty()) {
        Mensagem(QStringLiteral("Não há o que ser Exportado!"), 4);
        return;
    }
    TFormExportaArq form(dados, arquivoBase);
    form.ShowModal();
}

void ExportaTexto(TDataSet *dados, const QString &arquivo)
{
    postaSeEditando(dados);
    kv::GravaTextoWindows(arquivo, kv::LinhasExportacao(dados));
    mensagemConcluida(arquivo);
}

void ExportaExcel(TDataSet *dados, const QString &arquivo)
{
    postaSeEditando(dados);
    const QByteArray caminho = arquivo.toLocal8Bit();
    // The path goes to the library in the local 8-bit encoding; a null workbook means the file
    // could not be started.
    lxw_workbook *livro = workbook_new(caminho.constData());
    if (!livro)
        throw Exception(QStringLiteral("Não foi possível criar a planilha %1").arg(arquivo));
    lxw_worksheet *folha = workbook_add_worksheet(livro, "Teste");
    // Cells are written as text, as the export's texts stand (month-first
    // dates, decimal comma), so the spreadsheet shows what the text file has.
    auto escreve = [&](lxw_row_t linha, lxw_col_t coluna, const QString &texto) {
        // Empty texts leave the cell blank instead of writing an empty string.
        if (!texto.isEmpty())
            worksheet_write_string(folha, linha, coluna, texto.toUtf8().constData(), nullptr);
    };
    lxw_col_t coluna = 0;
    for (TField *f : dados->Fields())
        escreve(0, coluna++, f->DisplayLabel());
    lxw_row_t linha = 1;
    dados->First();
    while (!dados->Eof()) {
        coluna = 0;
        for (TField *f : dados->Fields())
            escreve(linha, coluna++, CampoComoTexto(f));
        ++linha;
        dados->Next();
    }
    // The file is only written at workbook_close, which also frees the workbook; its error is
    // raised before the file is opened for the user.
    const lxw_error erro = workbook_close(livro);
    if (erro != LXW_NO_ERROR)
        throw Exception(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                            .arg(arquivo, QString::fromUtf8(lxw_strerror(erro))));
    kv::AbreArquivo(arquivo);
    mensagemConcluida(arquivo);
}

void ExportaMestreDetalhe(TDataSet *mestre, const QList<TDataSet *> &detalhes, const QString &arquivo)
{
    QStringList linhas;
    // Each detail is walked from its first row once per master row, so it exports whatever rows it
    // holds while that master row is current; nothing is posted first.
    mestre->First();
    while (!mestre->Eof()) {
        linhas << linhaRotulos(mestre) << linhaValores(mestre);
        for (TDataSet *d : detalhes) {
            linhas << linhaRotulos(d);
            linhasDasLinhas(d, linhas);
        }
        mestre->Next();
    }
    kv::GravaTextoWindows(arquivo, linhas);
}
