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
    if (info.size() > TamanhoMaximoArquivoECF)
        throw Exception(QStringLiteral("O arquivo \"%1\" passa do tamanho máximo de %2 MB.")
                            .arg(arquivo)
                            .arg(TamanhoMaximoArquivoECF / (1024 * 1024)));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    const QByteArray dados = f.read(TamanhoMaximoArquivoECF + 1);
    if (dados.size() > TamanhoMaximoArquivoECF)
        throw Exception(QStringLiteral("O arquivo \"%1\" passa do tamanho máximo de %2 MB.")
                            .arg(arquivo)
                            .arg(TamanhoMaximoArquivoECF / (1024 * 1024)));
    QStringList linhas;
    if (dados.isEmpty())
        return linhas;
    const QList<QByteArray> brutas = dados.split('\n');
    for (qsizetype i = 0; i < brutas.size(); ++i) {
        QByteArray l = brutas[i];
        // The line break after the last line starts no line of its own.
        if (i == brutas.size() - 1 && l.isEmpty())
            break;
        if (l.endsWith('\r'))
            l.chop(1);
        linhas << QString::fromLatin1(l);
    }
    return linhas;
}

QDate PrimeiroDiaMes(int mes, int ano)
{
    return QDate(ano, mes, 1);
}

QDate UltimoDiaMes(int mes, int ano)
{
    const QDate d(ano, mes, 1);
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

void TravaImportacaoECF(const QString &tipo, const QString &serie)
{
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext(:0), hashtext(:1))"),
               QVariantList{tipo, serie.trimmed()});
}

bool GravaLinhasImportadas(const std::function<bool()> &antes, const QVector<LinhaImportada> &linhas, QString &erro)
{
    TDatabase *db = vuzov;
    qsizetype gravadas = linhas.size();
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        db->StartTransaction();
        try {
            if (antes && !antes()) {
                db->Rollback();
                return false;
            }
            qsizetype i = 0;
            try {
                for (; i < gravadas; ++i)
                    ExecutaSQL(*linhas[i].sql, linhas[i].parametros);
            } catch (const Exception &e) {
                if (tentativa > 0)
                    throw;
                // The failed statement spoilt the transaction: start again
                // and stop before the refused row.
                db->Rollback();
                erro = e.message();
                gravadas = i;
                continue;
            }
            db->Commit();
            return true;
        } catch (...) {
            if (db->InTransaction())
                db->Rollback();
            throw;
        }
    }
    return true;
}

} // namespace kv
