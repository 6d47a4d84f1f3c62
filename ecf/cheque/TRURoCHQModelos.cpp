/*
 * Loads per-bank cheque layouts and looks them up by bank code. The layouts come from the
 * "Formato" section of a settings file or from the built-in kTabela. Either source gives "bank=13
 * numbers" lines, which carregaLinhas parses. AchaModeloBanco loads the list the first time it is
 * empty, then matches a three-digit code and falls back to "000". CarregarModelos falls back from
 * a missing named file to the default file, and from an unusable file to the table. It fills the
 * list before throwing its complaint, so a caller that catches the error can still use the
 * layouts.
 */
#include "ecf/cheque/TRURoCHQModelos.h"

#include "platform/util/ArquivoIni.h"
#include "platform/util/BaseException.h"
#include "platform/util/ERURoException.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Each entry has the same form a settings line has: a three-digit bank, "=", then thirteen
// comma-separated numbers. The "000" entry is the layout the lookup falls back to.
const char *const kTabela[] = {
    "000=51,04,01,05,06,60,65,81,01,06,08,11,14", "001=51,10,01,06,18,50,54,71,02,05,08,10,12", "003=49,08,01,05,18,52,55,72,01,05,07,09,12",
    "004=52,09,01,05,18,50,53,72,02,06,09,11,13", "006=56,10,01,05,15,43,48,72,01,06,08,10,13", "008=56,17,01,07,18,50,55,71,03,06,09,11,13",
    "021=52,12,01,04,18,49,53,71,02,07,09,11,13", "022=52,07,01,04,15,44,49,71,02,06,08,10,13", "024=51,07,01,05,18,48,52,72,01,05,07,09,12",
    "027=52,12,01,06,18,45,55,71,01,05,08,10,12", "028=55,06,01,05,18,50,53,71,01,05,08,10,12", "029=55,12,01,04,18,50,55,72,01,06,08,10,13",
    "031=55,13,01,04,18,45,49,69,01,05,08,10,12", "032=56,14,01,04,18,45,49,71,02,05,07,09,12", "033=48,17,01,06,18,46,50,71,02,06,08,11,13",
    "034=49,14,01,04,15,45,57,71,01,05,07,09,11", "035=59,07,01,06,18,52,56,72,02,06,08,10,13", "036=58,11,01,05,18,50,53,72,02,06,08,10,12",
    "037=58,08,01,05,18,51,54,72,02,06,08,10,12", "038=56,10,01,04,18,51,56,72,02,07,10,12,14", "039=49,24,01,04,18,45,56,70,01,05,07,09,11",
    "041=56,09,01,04,18,54,61,72,03,07,09,12,14", "047=52,08,01,05,18,47,50,72,01,05,07,10,12", "048=54,12,01,04,18,45,49,68,02,05,08,10,13",
    "059=50,15,01,05,18,55,59,72,01,05,07,09,11", "070=54,05,01,05,18,48,52,72,02,06,08,10,12", "104=56,13,01,04,18,48,53,72,01,04,07,10,12",
    "106=52,12,01,05,18,52,55,71,02,07,09,11,13", "151=54,06,01,04,18,47,52,71,01,05,07,10,12", "153=51,09,01,05,18,51,55,72,01,05,08,10,13",
    "168=53,05,01,05,18,54,57,71,02,06,08,11,13", "200=52,06,01,05,18,47,52,71,01,05,07,10,12", "201=52,11,01,04,18,47,51,71,01,05,07,09,11",
    "206=56,14,01,06,18,53,56,72,01,06,08,10,13", "207=50,04,01,05,18,48,52,71,02,06,08,11,13", "211=48,11,01,05,18,52,56,71,03,07,09,12,14",
    "215=55,06,01,05,18,51,54,71,02,05,08,10,13", "220=56,09,01,05,18,49,53,71,02,05,08,10,12", "230=50,12,01,05,18,54,58,71,02,05,08,10,13",
    "231=52,12,01,05,18,53,58,72,02,06,08,10,12", "237=50,01,01,04,18,50,54,71,02,06,09,11,14", "244=48,14,01,04,18,49,53,71,03,06,09,11,13",
    "254=51,09,01,05,18,53,56,71,01,05,08,11,14", "275=51,07,01,04,18,46,52,68,03,08,10,12,14", "282=56,12,01,05,18,50,54,71,02,06,08,10,13",
    "291=52,12,01,05,18,47,49,71,02,06,08,10,12", "294=50,05,01,05,18,54,56,71,02,05,07,10,12", "302=51,07,01,05,18,47,51,71,02,06,08,10,13",
    "308=57,11,01,06,18,47,50,72,02,06,08,10,12", "320=54,06,01,04,18,48,51,72,02,05,08,10,13", "334=54,06,01,04,18,54,57,71,02,06,08,10,12",
    "341=54,08,01,05,18,50,54,72,02,06,09,12,15", "346=54,12,01,05,18,54,57,71,02,05,08,10,12", "347=53,15,01,04,18,47,51,72,02,06,09,11,14",
    "351=52,14,01,05,18,55,58,72,01,05,07,10,12", "353=52,07,01,05,18,53,58,71,02,05,07,10,12", "356=52,11,01,04,18,45,49,71,01,05,07,10,12",
    "369=47,07,01,05,18,51,55,71,02,06,08,10,12", "370=52,06,01,05,18,47,50,71,01,05,07,10,12", "372=51,07,01,04,18,46,49,71,02,06,08,11,13",
    "376=54,07,01,04,18,54,58,72,02,06,08,10,12", "388=46,09,01,06,18,48,52,72,02,06,09,11,14", "389=52,06,01,05,18,53,58,72,02,07,09,12,14",
    "392=49,12,01,05,18,54,58,72,02,05,07,11,13", "394=51,05,01,05,18,51,55,71,01,05,07,09,13", "399=54,12,01,04,18,52,57,72,01,05,07,10,12",
    "409=55,12,01,04,23,52,58,71,04,07,09,11,13", "415=54,12,01,06,18,50,54,72,03,07,10,12,14", "420=54,08,01,04,18,50,54,72,02,06,08,10,13",
    "422=58,17,03,07,18,52,58,72,03,06,08,11,13", "424=58,12,01,04,18,50,55,71,02,06,09,11,13", "434=56,08,01,05,18,50,54,72,02,06,09,11,13",
    "453=54,12,01,05,18,51,56,72,03,07,10,12,14", "456=48,11,01,05,18,47,50,71,02,06,08,10,12", "464=51,16,01,05,18,56,58,72,02,06,09,11,13",
    "472=53,12,01,05,18,50,53,71,02,06,09,10,14", "477=55,08,01,05,18,52,57,72,03,07,09,11,14", "479=53,07,01,05,18,50,53,71,02,06,08,10,12",
    "483=52,08,01,05,18,47,50,71,02,05,07,09,11", "487=58,17,01,05,18,48,52,72,02,06,08,11,13", "494=51,09,01,05,18,50,53,71,02,06,08,10,13",
    "602=56,10,01,03,18,47,52,66,02,05,07,10,13", "603=52,05,01,02,18,51,56,72,03,08,10,13,17", "607=51,09,01,05,18,53,56,72,02,05,08,10,12",
    "610=55,15,01,05,18,53,58,71,01,06,08,10,12", "630=49,05,01,05,18,47,52,71,01,06,08,10,13", "718=51,07,01,05,18,48,53,71,01,06,08,10,13",
    "756=51,10,01,06,18,50,54,71,02,05,08,10,12", "995=44,10,01,03,32,30,30,25,20,04,06,09,10", "996=61,10,01,03,57,30,30,25,16,04,06,09,02",
};

const QString kFormato = QStringLiteral("Formato");

} // namespace

// The list always owns its layouts through unique_ptr, and the argument changes nothing.
TRURoCHQModelos::TRURoCHQModelos(bool) {}

// Takes ownership of modelo and returns its index; adding to a list of 3 returns 3.
int TRURoCHQModelos::Add(TRURoCHQModelo *modelo)
{
    m_modelos.emplace_back(modelo);
    return Count() - 1;
}

QStringList TRURoCHQModelos::TabelaInterna()
{
    QStringList r;
    for (const char *linha : kTabela)
        r << QString::fromLatin1(linha);
    return r;
}

QString TRURoCHQModelos::ArquivoPadrao(const QString &pasta)
{
    const QDir dir(pasta);
    // The filter is the name itself, so only files with that name, in any case, are found.
    const QStringList achados = dir.entryList(QStringList{QString::fromLatin1(NomePadrao)}, QDir::Files);
    // entryList matches case-blind by default; take the exact name first.
    for (const QString &nome : achados)
        if (nome == QLatin1String(NomePadrao))
            return dir.filePath(nome);
    for (const QString &nome : achados)
        if (nome.compare(QLatin1String(NomePadrao), Qt::CaseInsensitive) == 0)
            return dir.filePath(nome);
    // When no such file exists, the exact name is returned anyway. CarregarModelos then finds it
    // missing and uses the built-in table.
    return dir.filePath(QString::fromLatin1(NomePadrao));
}

// Appends to the list without clearing it, so CarregarModelos clears it before each pass.
void TRURoCHQModelos::carregaLinhas(const QStringList &linhas)
{
    for (const QString &original : linhas) {
        // "|" is accepted as a separator just like ",".
        const QString linha = QString(original).replace(u'|', u',');
        // A line needs exactly one "=" and 12 commas, or it is skipped silently; "001=51,10" is
        // dropped.
        if (linha.count(u'=') != 1 || linha.count(u',') != 12)
            continue;
        const qsizetype igual = linha.indexOf(u'=');
        const QStringList numeros = linha.mid(igual + 1).left(255).split(u',');
        if (numeros.size() != 13)
            continue;
        auto modelo = std::make_unique<TRURoCHQModelo>();
        // The bank is kept as written. A line "1=..." is stored as "1", and the lookup's
        // three-digit "001" will not match it.
        modelo->Banco = linha.left(igual).trimmed();
        bool valido = true;
        // The first part that is not an integer, an empty one included, ends the loop and drops
        // the whole line.
        for (int i = 0; i < 13 && valido; ++i) {
            QString n = numeros.at(i).trimmed();
            // The last number ends at the first blank: a comment may follow.
            if (i == 12 && n.indexOf(u' ') >= 0)
                n = n.left(n.indexOf(u' '));
            modelo->Posicoes[size_t(i)] = n.toInt(&valido);
        }
        if (valido)
            m_modelos.push_back(std::move(modelo));
    }
}

void TRURoCHQModelos::CarregarModelos()
{
    QString queixa;
    QString arquivoQueixa;
    const QString pasta = PastaPadrao.isEmpty() ? QCoreApplication::applicationDirPath() : PastaPadrao;
    for (;;) {
        // A named file that does not exist is noted, and its name is cleared so the default file
        // of the folder is tried.
        if (!NomeArquivo.isEmpty() && !QFileInfo::exists(NomeArquivo)) {
            queixa = QStringLiteral("Arquivo não encontrado.");
            arquivoQueixa = NomeArquivo;
            NomeArquivo.clear();
        }
        const QString arquivo = NomeArquivo.isEmpty() ? ArquivoPadrao(pasta) : NomeArquivo;
        m_modelos.clear();
        const QFileInfo info(arquivo);
        const bool existe = info.exists();
        QStringList linhas;
        // With no file at all the built-in table is used, and existe stays false, so no complaint
        // follows.
        if (!existe) {
            linhas = TabelaInterna();
        } else if (info.size() <= TamanhoMaximo) {
            kv::ArquivoIni ini(arquivo);
            try {
                ini.Carregar();
                // Every line as written: a bank listed twice keeps both, and
                // the lookup takes the first.
                linhas = ini.ReadSectionValues(kFormato);
            } catch (const std::exception &) {
                // A file that fails to load counts as one without valid lines.
                linhas.clear();
            }
        }
        carregaLinhas(linhas);
        if (m_modelos.empty() && existe) {
            queixa = QStringLiteral("Formatação do arquivo não está correta \r\nUse o mesmo formato do arquivo BemaFI32.INI "
                                    "da Bematech ");
            arquivoQueixa = arquivo;
            // An unusable named file is dropped and the loop runs once more on the default file.
            // The complaint kept is the last one, so it names the default file if that fails too.
            if (!NomeArquivo.isEmpty()) {
                NomeArquivo.clear();
                continue;
            }
            // An unusable default file falls back to the built-in table.
            carregaLinhas(TabelaInterna());
        }
        break;
    }
    // This throws only after the list has been filled, so a caller can catch the error and still
    // use the layouts. A later lookup finds the list non-empty and does not reload.
    if (!queixa.isEmpty())
        throw ERURoException(QStringLiteral("Erro lendo arquivo: ") + arquivoQueixa + QStringLiteral("\r\n") + queixa
                             + QStringLiteral("\r\n(Valores padrões serão utilizados.)"));
}

TRURoCHQModelo *TRURoCHQModelos::AchaModeloBanco(const QString &banco)
{
    // If loading throws, the exception leaves before the lookup, even though the list is now
    // filled.
    if (m_modelos.empty())
        CarregarModelos();
    bool ok = false;
    const int numero = banco.trimmed().toInt(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(banco));
    // The number is padded to three digits: " 1 " gives "001", while "1234" stays "1234".
    const QString codigo = QString::number(numero).rightJustified(3, u'0');
    for (const auto &m : m_modelos)
        if (m->Banco == codigo)
            return m.get();
    // A missing bank is retried once as "000", and the result is null when "000" is missing too.
    return codigo == QLatin1String("000") ? nullptr : AchaModeloBanco(QStringLiteral("000"));
}
