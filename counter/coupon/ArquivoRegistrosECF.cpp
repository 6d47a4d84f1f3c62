/*
 * Shared helpers for importing fiscal printer record files: the work folder, reading a file's
 * lines within a size bound, ISO dates and month bounds, the overwrite question, per-serial locks
 * and the save of a file's rows. A caller reads the lines with LinhasArquivoECF, builds one
 * LinhaImportada per row, and passes them to GravaLinhasImportadas. Its `antes` callback runs
 * inside the same transaction, which is where TravaImportacaoECF must be called, since a
 * transaction-scoped PostgreSQL advisory lock only lasts until that transaction commits or rolls
 * back.
 */
#include "counter/coupon/ArquivoRegistrosECF.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

QString PastaArquivosECF()
{
    // A blank setting falls back to the program's folder, and the trailing slash lets callers
    // append a file name directly.
    QString pasta = LeRegistro(QString::fromLatin1(ChavePastaArquivosECF)).trimmed();
    if (pasta.isEmpty())
        pasta = QCoreApplication::applicationDirPath();
    return QDir(pasta).absolutePath() + QLatin1Char('/');
}

QStringList LinhasArquivoECF(const QString &arquivo)
{
    const QFileInfo info(arquivo);
    if (!info.isFile())
        throw Exception(QStringLiteral("O arquivo \"%1\" não existe.").arg(arquivo));
    // The size is checked before the file is opened, so an oversized file is refused without any
    // of it being read.
    if (info.size() > TamanhoMaximoArquivoECF)
        throw Exception(QStringLiteral("O arquivo \"%1\" passa do tamanho máximo de %2 MB.")
                            .arg(arquivo)
                            .arg(TamanhoMaximoArquivoECF / (1024 * 1024)));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    // One byte beyond the limit is read, so a file that grew after the size check still shows up
    // here as oversized rather than being silently cut off.
    const QByteArray dados = f.read(TamanhoMaximoArquivoECF + 1);
    if (dados.size() > TamanhoMaximoArquivoECF)
        throw Exception(QStringLiteral("O arquivo \"%1\" passa do tamanho máximo de %2 MB.")
                            .arg(arquivo)
                            .arg(TamanhoMaximoArquivoECF / (1024 * 1024)));
    QStringList linhas;
    if (dados.isEmpty())
        return linhas;
    // "A\r\nB\r\n" splits into "A\r", "B\r" and "". The last empty piece is dropped and each "\r"
    // is chopped, giving "A" and "B". An empty line in the middle of the file is kept.
    const QList<QByteArray> brutas = dados.split('\n');
    for (qsizetype i = 0; i < brutas.size(); ++i) {
        QByteArray l = brutas[i];
        // The line break after the last line starts no line of its own.
        if (i == brutas.size() - 1 && l.isEmpty())
            break;
        if (l.endsWith('\r'))
            l.chop(1);
        // Latin-1 turns each byte into exactly one character, so no byte of the file can fail to
        // decode.
        linhas << QString::fromLatin1(l);
    }
    return linhas;
}

QString DataIsoECF(const QDate &data)
{
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate PrimeiroDiaMes(int mes, int ano)
{
    return QDate(ano, mes, 1);
}

QDate UltimoDiaMes(int mes, int ano)
{
    const QDate d(ano, mes, 1);
    // February 2024: day 1 plus (29 - 1) days gives the 29th.
    return d.addDays(d.daysInMonth() - 1);
}

bool PerguntaSobrescreverPeriodo(const QDate &dti, const QDate &dtf)
{
    return Mensagem(QStringLiteral("Já existem dados referentes ao período de: ") +
                        dti.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" até ") +
                        dtf.toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral("\nTem certeza que deseja sobrescrevê-los?"),
                    16) == 6;
}

QString DescreveLinhaECF(qsizetype linha, const QString &registro, const QString &motivo)
{
    // DescreveLinhaECF(12, "C470", reason) gives "Linha 12 (C470): reason".
    return QStringLiteral("Linha %1 (%2): %3").arg(linha).arg(registro, motivo);
}

void TravaImportacaoECF(const QString &tipo, const QString &serie)
{
    // Both text keys are hashed to the two-integer form of the lock. The serial is trimmed, so "
    // ABC" and "ABC" wait on the same lock.
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext(:0), hashtext(:1))"),
               QVariantList{tipo, serie.trimmed()});
}

void TravaImportacaoECF(const QString &tipo, const QStringList &series)
{
    // One order for every workstation: two imports that share serials never
    // wait on each other crosswise.
    QStringList ordem;
    for (const QString &s : series)
        ordem << s.trimmed();
    // Serials are trimmed before sorting so the duplicate removal also merges variants that differ
    // only in surrounding spaces.
    ordem.sort();
    ordem.removeDuplicates();
    for (const QString &s : ordem)
        TravaImportacaoECF(tipo, s);
}

GravacaoImportacao GravaLinhasImportadas(const std::function<bool()> &antes, const QVector<LinhaImportada> &linhas,
                                         QString &erro)
{
    erro.clear();
    TDatabase *db = vuzov;
    db->StartTransaction();
    try {
        // A null `antes` is skipped and the rows are written straight away.
        if (antes && !antes()) {
            db->Rollback();
            return GravacaoImportacao::Recusada;
        }
        for (const LinhaImportada &l : linhas) {
            try {
                // Precondition: each row's `sql` points to a statement, because it is dereferenced
                // here.
                ExecutaSQL(*l.sql, l.parametros);
            } catch (const Exception &e) {
                db->Rollback();
                erro = DescreveLinhaECF(l.linha, l.registro, e.message());
                return GravacaoImportacao::Falhou;
            }
        }
        db->Commit();
        return GravacaoImportacao::Gravada;
    } catch (...) {
        // The guard keeps an already ended transaction from being rolled back a second time.
        if (db->InTransaction())
            db->Rollback();
        throw;
    }
}

} // namespace kv
