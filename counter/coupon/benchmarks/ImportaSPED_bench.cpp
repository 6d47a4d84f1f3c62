// A SPED file of 100,000 lines (one reduction, coupons of nine items each)
// read and stored in its one transaction, against the same rows inserted
// one autocommit statement at a time in the same run. The ratio is printed
// (the import should stay well below 1).
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "counter/coupon/ImportacaoSPED.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>

namespace {

using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    kv::test::BancoDeTela banco;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("sped.txt"));
    {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write("|C400|2D|MP-4000 TH FI|BE0101SC12345678901|001|\n|C405|31032015|12|345|6789|1234567,89|4567,12|\n");
        for (int n = 2; n < 100000; ++n)
            f.write(
                n % 10 == 2
                    ? QStringLiteral("|C460|2D|00|%1|31032015|40,00|0,26|1,20|00000000000|JOSE|\n").arg(n).toLatin1()
                    : QByteArray("|C470|789|2|0|UN|20,00|000|5102|17,00|0,13|0,60|\n"));
    }
    const kv::OrigemSPED origem{QDate(2015, 3, 1), QDate(2015, 3, 31), QStringLiteral("5102"), true, true};

    auto inicio = Relogio::now();
    const kv::LeituraSPED leitura = kv::LeLinhasSPED(arquivo, origem);
    QString erro;
    kv::GravaLinhasImportadas([] { return true; }, leitura.linhas, erro);
    const double importa = ms(Relogio::now() - inicio);

    inicio = Relogio::now();
    for (const kv::LinhaImportada &l : leitura.linhas)
        ExecutaSQL(*l.sql, l.parametros);
    const double avulsas = ms(Relogio::now() - inicio);

    std::printf("linhas %lld: importacao %.0f ms, uma instrucao autocommit por linha %.0f ms, razao %.2f%s\n",
                static_cast<long long>(leitura.linhas.size()), importa, avulsas, importa / avulsas,
                erro.isEmpty() ? "" : " (erro!)");
    return erro.isEmpty() ? 0 : 1;
}
