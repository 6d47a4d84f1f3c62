// The day file of a busy printer: 500 coupons of 10 items assembled from the
// work files (every line's hash checked) and signed, against a plain MD5 of
// the same bytes in the same run.

#include "ecf/paf/TRURoRFD.h"
#include "tests/support/RazaoBenchmark.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Each run writes 500 e14 lines, 5000 e15 lines (500 × 10) and 500 e21 lines before assembly.
constexpr int kCupons = 500;
constexpr int kItens = 10;

void anexa(const QString &arquivo, const QString &texto)
{
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly | QIODevice::Append);
    f.write(texto.toLatin1());
}

// The work files of the day, as the writer leaves them.
void preparaDia(TRURoRFD &rfd)
{
    const auto linha = [&](const QString &corpo) {
        // Each work line is the body, then "|$|", then the writer's own CalcHashLinha of the body,
        // then CRLF. The hash check during assembly therefore accepts every line.
        return corpo + QStringLiteral("|$|") + rfd.CalcHashLinha(corpo) + QStringLiteral("\r\n");
    };
    QString e14, e15, e21;
    for (int c = 1; c <= kCupons; ++c) {
        // COO starts at 1001 and CCF at 1, both zero-padded to six digits: c = 1 gives "001001"
        // and "000001".
        const QString coo = QString::number(1000 + c).rightJustified(6, u'0');
        const QString ccf = QString::number(c).rightJustified(6, u'0');
        e14 += linha(ccf + coo + QStringLiteral("20261214") + QString(14, u'0') + QString(13, u'0') + u'V' +
                     QString(13, u'0') + u'V' + QString(14, u'0') + u'N' + QString(13, u'0') + u'D' + QString(40, u' ') +
                     QString(14, u'0'));
        for (int i = 1; i <= kItens; ++i) {
            TRURoRFDItemCupom item;
            item.Codigo = QString::number(7890000 + i);
            item.Descricao = QStringLiteral("PRODUTO DE TESTE %1").arg(i);
            item.Qtd = kv::Decimal(i);
            item.ValorUnit = kv::Decimal::fromString(u"3.99");
            item.Aliquota = QStringLiteral("01T1800");
            // The item lines come from the writer's own builder with rounding on, so their layout
            // matches what the writer records.
            e15 += linha(TRURoRFD::LinhaItemE15(1000 + c, c, i, item, true));
        }
        e21 += linha(coo + ccf + QStringLiteral("000020") + QStringLiteral("DINHEIRO       ") + QString(13, u'0') + u'N' +
                     QString(13, u'0'));
    }
    anexa(QDir(rfd.DirECFLog).filePath(QStringLiteral("e14.txt")), e14);
    anexa(QDir(rfd.DirECFLog).filePath(QStringLiteral("e15.txt")), e15);
    anexa(QDir(rfd.DirECFLog).filePath(QStringLiteral("e21.txt")), e21);
}

// Argument 0: MD5 of the day file's bytes; 1: the day file assembled and signed.
void DiaRFD(benchmark::State &state)
{
    QTemporaryDir pasta;
    TRURoRFD rfd;
    rfd.SetDirRFD(pasta.path());
    rfd.NumSerie = QStringLiteral("BE0123456789");
    rfd.RFDID = QStringLiteral("BE9");
    rfd.CONT_CNPJ = QStringLiteral("01234567000122");
    // The 12-character serial gives the folder "E0123456.789": its last 11 characters, split as 8
    // + "." + 3.
    rfd.DirECF = QDir(pasta.path()).filePath(TRURoRFD::PastaDoECF(rfd.NumSerie));
    rfd.DirECFLog = QDir(rfd.DirECF).filePath(QStringLiteral("log"));
    QDir().mkpath(rfd.DirECFLog);
    rfd.SetDiaMov(QDate(2026, 12, 14));
    preparaDia(rfd);
    // One assembly before the loop yields the day file: the MD5 case hashes its bytes, and its
    // size sets the byte rate.
    rfd.GerarArquivoRFD();
    QFile f(rfd.ArqRFD);
    f.open(QIODevice::ReadOnly);
    const QByteArray dia = f.readAll();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(QCryptographicHash::hash(dia, QCryptographicHash::Md5));
        } else {
            // The work files are appended again with the clock paused, so only assembly and
            // signing are timed.
            state.PauseTiming();
            preparaDia(rfd);
            state.ResumeTiming();
            rfd.GerarArquivoRFD();
        }
    }
    // Both arguments count the first day file's size per iteration, so their byte rates compare
    // over the same bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * dia.size());
}
BENCHMARK(DiaRFD)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Compares the runs labelled "0" and "1". The line reports the assembly's time, its multiple
    // of the MD5 time, and the MD5 time.
    kv::test::RazaoBenchmark razao("0", "1",
                                   "day file of 500 coupons of 10 items assembled and signed: %.1f ms, %.1f times "
                                   "a plain MD5 of its bytes (%.3f ms)\n");
    return kv::test::RodaComRazao(argc, argv, razao);
}
