/*
 * Writes the volume fields of an invoice and prints its volume labels. EtiquetasPorLinha reads how
 * many labels sit side by side. ImprimeEtiquetasVolume pads each label text to a fixed cell width
 * with celula and repeats it across the row. The caller's primeiraImpressao flag picks the
 * first-print layout and is cleared after the first row, so it carries over between calls.
 * GravaVolumesNota wraps the check of the invoice and the update in one transaction, so a refusal
 * writes nothing.
 */
#include "invoicing/maintenance/EtiquetasVolume.h"

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QVariantList>

namespace kv {

namespace {

constexpr int kLargura = 56;
const char kSO = '\x0E'; // double width for the line

QString celula(const QString &texto)
{
    // Truncation is on, so every cell is exactly 56 columns wide and the labels in a row stay
    // aligned. For example, "ABC" becomes "ABC" followed by 53 spaces, and a 70-character name is
    // cut to 56.
    return texto.leftJustified(kLargura, QLatin1Char(' '), true);
}

QString texto(const QString &sql, int parceiro)
{
    // Trimming drops padding stored in the column, so the visible text starts at the cell's left
    // edge.
    return RetornaValor(sql, parceiro).toString().trimmed();
}

} // namespace

int EtiquetasPorLinha(int configuracao)
{
    const int porLinha =
        RetornaValor(QStringLiteral("select confgetiqce from confgetiq where confgetiqid=:0"), configuracao).toInt();
    // With no label per row the rows would never reach the last volume.
    if (porLinha < 1)
        throw Exception(QStringLiteral("Informe uma configuração de etiqueta com ao menos uma etiqueta por linha."));
    return porLinha;
}

QString GravaVolumesNota(const TDataSet &nota)
{
    // The edit was allowed by the rule; the invoice may have been sent or
    // cancelled since, so the rule is asked again under its row lock.
    static int dono;
    // The static's address identifies this caller to TControleTransacao, and it stays the same
    // across start, confirm and undo.
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // A non-empty reason means the invoice may no longer be written. The transaction is undone
        // before returning the reason, so nothing is updated.
        const QString motivo = TravaNotaFiscal(nota.FieldByName(QStringLiteral("nfcod"))->AsInteger());
        if (!motivo.isEmpty()) {
            TControleTransacao::DesfazerTransacao(&dono);
            return motivo;
        }
        QVariantList valores;
        // The fields are read in the order of the placeholders :0 to :4, with nfcod last for the
        // where clause.
        for (const char *campo : {"nfpesobruto", "nfpesoliq", "nfvol", "nfespecievolume", "nfcod"})
            valores << nota.FieldByName(QString::fromLatin1(campo))->Value();
        ExecutaSQL(QStringLiteral("update nf set nfpesobruto = :0, nfpesoliq = :1, nfvol = :2, nfespecievolume = :3 "
                                  "where nfcod = :4"),
                   valores);
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        // Any failure in the check or the update rolls back and passes the error on to the caller.
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    return {};
}

QString ArquivoEtiquetasVolume()
{
    return QDir(PastaDesktop()).filePath(QStringLiteral("Volume.txt"));
}

void ImprimeEtiquetasVolume(SaidaImpressao &saida, const EtiquetaVolume &nota, int porLinha, bool &primeiraImpressao)
{
    const int n = porLinha;
    const auto repete = [n](const QString &t) { return celula(t).repeated(n); };
    const QString bairro =
        texto(QStringLiteral("select clibaient from cli where cliparcod =:0"), nota.parceiro);
    const QString cidade = texto(QStringLiteral("select cast((mundes||'-'||munufsigla)as varchar(254))as endereco from "
                                                "cli join mun on climuncodent = muncod and cliparcod =:0"),
                                 nota.parceiro);
    // The number is zero-padded to six digits, so 123 prints as "000123".
    const QString linhaA = repete(QStringLiteral("NOTA FISCAL: ") + QString::number(nota.numero).rightJustified(6, QLatin1Char('0')));
    const QString linhaB = repete(texto(QStringLiteral("select parfan from par where parcod =:0"), nota.parceiro));
    const QString linhaC = repete(texto(QStringLiteral("select cliruaent from cli where cliparcod =:0"), nota.parceiro));
    // The texts are built once, for the layout the print starts with: a
    // first print keeps district and city in one line for all its rows.
    QString linhaD, linhaE, linhaG;
    if (primeiraImpressao) {
        linhaD = repete(bairro + QLatin1Char(' ') + cidade);
        // This blank line closes each row of the first-print layout, which has six lines where the
        // other layout has eight.
        linhaG = QString(n, QLatin1Char(' '));
    } else {
        linhaD = repete(bairro);
        linhaE = repete(cidade);
    }

    saida.Abre();
    // File output gets none of these sequences. A printer gets each one written and flushed on its
    // own.
    if (!saida.ParaArquivo()) {
        for (const QByteArray &sequencia : {QByteArray("\x1b\x78\x00", 3), QByteArray("\x1b\x50"),
                                            QByteArray("\x1b\x0f"), QByteArray("\x1b\x4f"), QByteArray("\x1b\x30"),
                                            QByteArray("\x1b\x4a\x02")}) {
            saida.Escreve(sequencia);
            saida.Descarrega();
        }
    }
    const QString so = QString(QLatin1Char(kSO));
    // The loop steps by n labels per row. With 5 volumes and n = 2, rows start at 0, 2 and 4, and
    // the third row holds "5 de 5 Volume(s)" and one blank cell.
    for (int impressas = 0; impressas < nota.volumes; impressas += n) {
        QString volumes;
        for (int k = 1; k <= n; ++k) {
            const int numero = impressas + k;
            // Positions beyond the last volume stay blank.
            volumes += celula(numero <= nota.volumes
                                  ? QStringLiteral("%1 de %2 Volume(s)").arg(numero).arg(nota.volumes)
                                  : QString());
        }
        if (primeiraImpressao) {
            for (const QString &l : {so + linhaA, linhaB, linhaC, linhaD, volumes, linhaG})
                saida.ImprimeLinha(l);
            // Only the first row of a first print uses this layout, and the caller's flag reads
            // false afterwards.
            primeiraImpressao = false;
        } else {
            for (const QString &l : {so + linhaA, linhaB, linhaC, linhaD, so + linhaE, volumes, QString(), QString()})
                saida.ImprimeLinha(l);
        }
    }
    saida.Fecha();
}

} // namespace kv
