/*
 * Imports the SPED records C400 to C490 that a fiscal printer writes for a month into the matching
 * sped_* tables. LeLinhasSPED turns a file into bound insert rows, stores each row under the
 * serial of the C400 above it and stops at the first bad field. ImportacaoPeriodo stores each file
 * whole through GravaLinhasImportadas, locking the file's serials and deleting the month's earlier
 * rows once the user agrees to replace them. ImportaArquivoSPED imports a file already on disk;
 * ImportaSPEDImpressora has the printer's library write one file per CFOP of the month and imports
 * each. Questions come before any write, and a replacement already agreed is still applied through
 * aplicaPendente when no file arrives to carry it.
 */
#include "counter/coupon/ImportacaoSPED.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasBematech.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QFile>
#include <QRegularExpression>

#include <climits>

namespace kv {

namespace {

// These three arrays run in parallel by record index: the table, the fields read after REG, and
// the columns inserted. A C400 stores its 4 fields plus the period and CFOP, giving 7. Every other
// record stores 4 leading columns (period start, period end, serial, CFOP), the reduction date and
// then its values. For example, a C420 has 4 + 1 + 4 = 9 columns, and a C470 also adds the coupon
// number, giving 16.
const char *const kTabelasSPED[] = {"sped_c400", "sped_c405", "sped_c410", "sped_c420",
                                    "sped_c425", "sped_c460", "sped_c470", "sped_c490"};
// Fields of each record after REG, as the published layout orders them.
const int kCamposSPED[] = {4, 6, 2, 4, 6, 9, 10, 7};
const int kColunasSPED[] = {7, 10, 7, 9, 11, 14, 16, 12};
// A longer line is refused as an error of that line, which ends the reading.
constexpr qsizetype kLinhaMaximaSPED = 4096;

const QString &insertSPED(int tabela)
{
    // The eight statements are built once and bind their values by position (":0" onward). The
    // order in which LeLinhasSPED appends values must therefore match the table's column order.
    static const QVector<QString> sql = [] {
        QVector<QString> v;
        for (int t = 0; t < 8; ++t) {
            QStringList p;
            for (int i = 0; i < kColunasSPED[t]; ++i)
                p << QStringLiteral(":%1").arg(i);
            v << QStringLiteral("insert into %1 values (%2)").arg(QLatin1String(kTabelasSPED[t]), p.join(u','));
        }
        return v;
    }();
    return sql[tabela];
}

QString numero(const QString &campo)
{
    // Accepts an optional minus and a comma decimal, where either side of the comma may be
    // missing. It returns dotted text with no float conversion: "1,50" gives "1.50", "12," gives
    // "12", ",5" gives "0.5" and "-,5" gives "-0.5". Empty text is refused.
    static const QRegularExpression re(QStringLiteral("^-?(\\d+(,\\d*)?|,\\d+)$"));
    if (!re.match(campo).hasMatch())
        throw ErroCampoECF{QStringLiteral("'%1' não é um valor numérico válido").arg(campo)};
    QString t = campo;
    t.replace(u',', u'.');
    if (t.endsWith(u'.'))
        t.chop(1);
    if (t.startsWith(u'.') || t.startsWith(QStringLiteral("-.")))
        t.insert(t.indexOf(u'.'), u'0');
    return t;
}

// Any refused text, including an empty field, reads as "0".
QString numeroOuZero(const QString &campo)
{
    try {
        return numero(campo);
    } catch (const ErroCampoECF &) {
        return QStringLiteral("0");
    }
}

int inteiro(const QString &campo)
{
    // The pattern allows up to ten digits, so the range check is still needed: "9999999999"
    // matches but exceeds INT_MAX and is refused.
    static const QRegularExpression re(QStringLiteral("^-?\\d{1,10}$"));
    bool ok = false;
    const qlonglong v = re.match(campo).hasMatch() ? campo.toLongLong(&ok) : 0;
    if (!ok || v < INT_MIN || v > INT_MAX)
        throw ErroCampoECF{QStringLiteral("'%1' não é um valor inteiro válido").arg(campo)};
    return int(v);
}

int inteiroOuZero(const QString &campo)
{
    try {
        return inteiro(campo);
    } catch (const ErroCampoECF &) {
        return 0;
    }
}

QDate data(const QString &campo)
{
    // The field is day, month and year, in that order. Eight digits that make no real day give an
    // invalid date and are refused.
    static const QRegularExpression re(QStringLiteral("^\\d{8}$"));
    const QDate d = re.match(campo).hasMatch()
                        ? QDate(campo.mid(4, 4).toInt(), campo.mid(2, 2).toInt(), campo.left(2).toInt())
                        : QDate();
    if (!d.isValid())
        throw ErroCampoECF{QStringLiteral("'%1' não é uma data válida").arg(campo)};
    return d;
}

QVariant dataOuNulo(const QDate &d)
{
    return d.isValid() ? QVariant(DataIsoECF(d)) : QVariant();
}

// The column of each table that holds the printer's serial.
QString colunaSerie(const QString &tabela)
{
    // The C400 table names its serial column directly; every other table prefixes it with its own
    // name, as in "sped_c405_c400_ecf_fab".
    return tabela == QLatin1String("sped_c400") ? QStringLiteral("sped_c400_ecf_fab")
                                                : tabela + QStringLiteral("_c400_ecf_fab");
}

// Only rows whose period starts and ends exactly on these two days are deleted. Each serial is
// cleared from all eight tables, inside whatever transaction the caller has open.
void deletaPeriodo(const QDate &dti, const QDate &dtf, const QStringList &series)
{
    for (const QString &serie : series)
        for (const char *t : kTabelasSPED) {
            const QString tabela = QLatin1String(t);
            ExecutaSQL(QStringLiteral("delete from %1 where %1_dti = :0 and %1_dtf = :1 and %2 = :2 ")
                           .arg(tabela, colunaSerie(tabela)),
                       QVariantList{DataIsoECF(dti), DataIsoECF(dtf), serie});
        }
}

void mostraErroLeitura(const QString &erro)
{
    Mensagem(QStringLiteral("Erro ao escrever dados da impressora na Base de Dados.\n") + erro, 4);
}

// One import of a month: the printers whose period the user agreed to
// replace, and those already replaced or found empty by a file written in
// this import (the next files of the same printer add to its rows).
struct ImportacaoPeriodo {
    ImportacaoPeriodo(const QDate &inicio, const QDate &fim)
        : dti(inicio), dtf(fim)
    {
    }
    QDate dti, dtf;
    bool sobrescrever = false; // the user agreed to replace the period
    bool desistiu = false;     // the user declined to replace it
    // The serials already cleared or written in this import. A later file of the same printer then
    // adds to those rows instead of deleting the ones just stored.
    QStringList tratadas;

    // The printers of `series` this import has not dealt with yet.
    QStringList naoTratadas(const QStringList &series) const
    {
        // Keeps the order of `series` and drops repeated serials.
        QStringList r;
        for (const QString &s : series)
            if (!tratadas.contains(s) && !r.contains(s))
                r << s;
        return r;
    }

    // The deletes the user agreed to, when no file will carry them.
    void aplicaPendente(const QStringList &series)
    {
        const QStringList pendentes = naoTratadas(series);
        // This only applies when the user agreed to replace. The lock and the deletes share one
        // transaction, and the serials then count as handled.
        if (!sobrescrever || pendentes.isEmpty())
            return;
        GravaNaTransacao([&] {
            TravaImportacaoECF(QStringLiteral("sped"), pendentes);
            deletaPeriodo(dti, dtf, pendentes);
        });
        tratadas << pendentes;
    }

    // Stores one file read, whole or not at all, keyed by the printers it
    // names (`padrao` for a file that names none); false when it stored
    // nothing (the reason already shown, or the user declined).
    bool importa(const LeituraSPED &leitura, const QStringList &padrao)
    {
        // A file whose rows name no serial, or one that was not read, is keyed by `padrao`.
        const QStringList series = leitura.series.isEmpty() ? padrao : leitura.series;
        if (!leitura.erro.isEmpty()) {
            mostraErroLeitura(leitura.erro);
            return false;
        }
        // The first attempt stores without deleting. If it neither stores nor fails, the user is
        // asked whether to replace. On yes the loop runs again with the deletes, and on no the
        // import is marked as declined.
        for (;;) {
            QString erro;
            const GravacaoImportacao g = GravaLinhasImportadas(
                [&] {
                    // The file's own printers are locked and looked for:
                    // another workstation may have imported the period
                    // since the question, whoever is connected there.
                    TravaImportacaoECF(QStringLiteral("sped"), series);
                    // Only unhandled serials are checked and cleared, so rows an earlier file of
                    // this import wrote are neither taken as old data nor deleted.
                    const QStringList novas = naoTratadas(series);
                    if (!sobrescrever && ExisteImportacaoSPED(dti, dtf, novas))
                        return false;
                    if (sobrescrever)
                        deletaPeriodo(dti, dtf, novas);
                    return true;
                },
                leitura.linhas, erro);
            if (g == GravacaoImportacao::Gravada) {
                tratadas << naoTratadas(series);
                return true;
            }
            if (g == GravacaoImportacao::Falhou) {
                mostraErroLeitura(erro);
                return false;
            }
            if (!PerguntaSobrescreverPeriodo(dti, dtf)) {
                desistiu = true;
                return false;
            }
            sobrescrever = true;
        }
    }
};

// An exception while reading becomes the reading's error with no rows, so importa shows it and
// stores nothing.
LeituraSPED leArquivo(const QString &arquivo, const OrigemSPED &origem)
{
    try {
        return LeLinhasSPED(arquivo, origem);
    } catch (const Exception &e) {
        LeituraSPED r;
        r.erro = e.message();
        return r;
    }
}

} // namespace

QString NomeArquivoSPED(int mes, int ano, const QString &cfop)
{
    // The name is the year, NomeMes's name for the month and the CFOP, joined by underscores, with
    // ".txt" in the fiscal-printer folder.
    return PastaArquivosECF() + QString::number(ano) + u'_' + NomeMes(mes) + u'_' + cfop + QStringLiteral(".txt");
}

QStringList CFOPsDoMes(const QDate &dti, const QDate &dtf)
{
    // Collects the distinct item CFOPs of the company's invoices registered in the range whose
    // operation is of kind 'CF', status 'GC' or 'C', and type other than 'AJ'.
    auto q = AbreConsulta(QStringLiteral("select distinct nficfopcod from nf join opnf on "
                                         "nfopnfcod = opnfcod and opnfesp = 'CF' and "
                                         "opnfsta in ('GC','C') and opnftopnfcod <> 'AJ' join nfi "
                                         "on nfcod = nfinfcod where "
                                         "nfempparcod = :0 and (cast(nfcadhorario as date) between :1 and :2)"),
                          QVariantList{CodigoEmpresa, DataIsoECF(dti), DataIsoECF(dtf)});
    QStringList cfops;
    for (; !q->Eof(); q->Next())
        cfops << q->Fields().Fields(0)->AsString();
    return cfops;
}

int CFOPDoMes(const QDate &dti, const QDate &dtf)
{
    const QStringList cfops = CFOPsDoMes(dti, dtf);
    // Takes the first CFOP the query returns; with none, the result is 0.
    return cfops.isEmpty() ? 0 : cfops.first().toInt();
}

QString ProximoCampoSPED(QString &linha)
{
    // The line starts with "|". Dropping it and cutting at the next "|" leaves that bar in front
    // for the next call: "|A|B|" gives "A" and leaves "|B|". Once no bar remains the result is
    // empty, so missing trailing fields read as empty.
    linha.remove(0, 1);
    const qsizetype barra = linha.indexOf(u'|');
    if (barra < 0)
        return {};
    const QString campo = linha.left(barra);
    linha.remove(0, barra);
    return campo;
}

LeituraSPED LeLinhasSPED(const QString &arquivo, const OrigemSPED &origem)
{
    LeituraSPED r;
    const QStringList linhas = LinhasArquivoECF(arquivo);
    QString fab;
    QVariant dtReducao; // NULL until the first C405
    QString numCupom;
    const QVariant dti = DataIsoECF(origem.dti), dtf = DataIsoECF(origem.dtf);
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        const QString &bruta = linhas[n];
        // The four characters after the first "|" are compared without case against each table
        // name past "sped_" (such as "c400"). Lines of other records are skipped but still counted
        // in the line numbers.
        const QString reg = bruta.mid(1, 4);
        int t = 0;
        while (t < 8 && reg.compare(QLatin1String(kTabelasSPED[t] + 5), Qt::CaseInsensitive) != 0)
            ++t;
        if (t == 8)
            continue;
        try {
            if (bruta.size() > kLinhaMaximaSPED)
                throw ErroCampoECF{QStringLiteral("a linha tem mais de %1 caracteres").arg(kLinhaMaximaSPED)};
            QString resto = bruta;
            ProximoCampoSPED(resto); // REG
            QStringList f;
            for (int i = 0; i < kCamposSPED[t]; ++i)
                f << ProximoCampoSPED(resto);
            QVariantList p;
            const QVariant cfop = origem.cfop;
            if (t == 0) {
                // The C400's serial keys every row after it until the next C400; rows before the
                // first C400 get an empty serial.
                fab = f[2];
                p << f[0] << f[1] << f[2] << f[3] << dti << dtf << cfop;
            } else {
                // C470 and C490 of an existing file keep their own CFOP.
                QVariant cfopLinha = cfop;
                // When the origin allows it, a C470 takes its CFOP from its own seventh field and
                // a C490 from its second; otherwise every row gets the month's CFOP.
                if (origem.cfopProprioC470C490 && (t == 6 || t == 7))
                    cfopLinha = inteiro(t == 6 ? f[6] : f[1]);
                p << dti << dtf << fab << cfopLinha;
                switch (t) {
                case 1:
                    // The C405's date becomes the reduction date of the rows after it until the
                    // next C405.
                    dtReducao = DataIsoECF(data(f[0]));
                    p << dtReducao << inteiro(f[1]) << inteiro(f[2]) << inteiro(f[3]) << numero(f[4]) << numero(f[5]);
                    break;
                case 2:
                    p << dtReducao << numero(f[0]) << numero(f[1]);
                    break;
                case 3:
                    p << dtReducao << f[0] << numero(f[1]) << inteiroOuZero(f[2]) << f[3];
                    break;
                case 4:
                    p << dtReducao << f[0] << numero(f[1]) << f[2] << numero(f[3]) << numero(f[4]) << numero(f[5]);
                    break;
                case 5: {
                    // The C460's coupon number is stored with each C470 after it. A C470 before
                    // any C460 converts empty text and is refused.
                    numCupom = f[2];
                    QString cpf = f[7];
                    // With this option, a document of 14 or 11 zeros is stored as empty.
                    if (origem.cpfZerosVazio &&
                        (cpf == QLatin1String("00000000000000") || cpf == QLatin1String("00000000000")))
                        cpf.clear();
                    // An empty date field is stored as NULL, but a non-empty one that is no valid
                    // date is an error.
                    p << dtReducao << f[0] << f[1] << inteiroOuZero(f[2])
                      << (f[3].isEmpty() ? QVariant() : dataOuNulo(data(f[3]))) << numeroOuZero(f[4])
                      << numeroOuZero(f[5]) << numeroOuZero(f[6]) << cpf << f[8];
                    break;
                }
                case 6:
                    p << dtReducao << f[0] << numeroOuZero(f[1]) << numeroOuZero(f[2]) << f[3] << numero(f[4]) << f[5]
                      << inteiro(f[6]) << numero(f[7]) << numero(f[8]) << numero(f[9]) << inteiro(numCupom);
                    break;
                case 7:
                    p << dtReducao << f[0] << inteiro(f[1]) << numero(f[2]) << numero(f[3]) << numero(f[4])
                      << numero(f[5]) << f[6];
                    break;
                }
            }
            // Every row is stored under the serial of the C400 above it
            // (none before the first): the file's own keys.
            if (!r.series.contains(fab))
                r.series << fab;
            // Each row records its 1-based line number and record name, and points at the shared
            // statement for its table.
            r.linhas.append(LinhaImportada{&insertSPED(t), p, n + 1, reg});
        } catch (const ErroCampoECF &e) {
            // The rows read before the error stay in r.linhas, but importa checks the error first
            // and stores none of them.
            r.erro = DescreveLinhaECF(n + 1, reg, e.texto);
            break;
        }
    }
    return r;
}

bool ExisteImportacaoSPED(const QDate &dti, const QDate &dtf, const QStringList &series)
{
    for (const QString &serie : series)
        for (const char *t : kTabelasSPED) {
            const QString tabela = QLatin1String(t);
            // Any row of any table for any of the serials counts as an earlier import.
            if (ExisteRegistro(QStringLiteral("select 1 from %1 where %1_dti = :0 and %1_dtf = :1 and %2 = :2 limit 1")
                                   .arg(tabela, colunaSerie(tabela)),
                               QVariantList{DataIsoECF(dti), DataIsoECF(dtf), serie}))
                return true;
        }
    return false;
}

bool ConfirmaImportacaoSPED(const QDate &dti, const QDate &dtf, const QStringList &series, bool &sobrescrever)
{
    // The flag is cleared first, so a refusal at either question never leaves a replacement
    // agreed.
    sobrescrever = false;
    if (Mensagem(QStringLiteral("Deseja prosseguir com a importação dos dados da Impressora Fiscal?"), 16) != 6)
        return false;
    if (!ExisteImportacaoSPED(dti, dtf, series))
        return true;
    if (!PerguntaSobrescreverPeriodo(dti, dtf))
        return false;
    sobrescrever = true;
    return true;
}

void ImportaArquivoSPED(int mes, int ano, const QString &arquivo, const QString &serie)
{
    ImportacaoPeriodo imp{PrimeiroDiaMes(mes, ano), UltimoDiaMes(mes, ano)};
    const int cfop = CFOPDoMes(imp.dti, imp.dtf);
    // The file is read first: the printer it names keys the questions, the
    // deletes and its rows, whichever printer is connected here.
    const bool existe = QFile::exists(arquivo);
    // The file is read before any question, so the questions and deletes use the serials it names.
    // The typed serial is used only when the file is missing or names none.
    const LeituraSPED leitura =
        existe ? leArquivo(arquivo, OrigemSPED{imp.dti, imp.dtf, QString::number(cfop), true, true}) : LeituraSPED();
    const QStringList series = leitura.series.isEmpty() ? QStringList{serie.trimmed()} : leitura.series;
    if (!ConfirmaImportacaoSPED(imp.dti, imp.dtf, series, imp.sobrescrever))
        return;
    // The questions come before this check, so an agreed replacement still clears the month's
    // earlier rows even when there is no CFOP to import with.
    if (cfop < 1) {
        imp.aplicaPendente(series);
        Mensagem(QStringLiteral("Não foi possível encontrar o CFOP para o mês selecionado"), 4);
        return;
    }
    // A missing file likewise still applies the deletes the user agreed to.
    if (!existe) {
        imp.aplicaPendente(series);
        Mensagem(QStringLiteral("O arquivo :\"") + arquivo +
                     QStringLiteral("\" não existe.\nVerifique se o arquivo foi "
                                    "gerado corretamente e tente novamente."),
                 4);
        return;
    }
    if (!imp.importa(leitura, series))
        return;
    Mensagem(QStringLiteral("Arquivo importado com sucesso."), 8);
}

void ImportaSPEDImpressora(int mes, int ano)
{
    QString serie;
    // Nothing happens unless the printer returns its serial.
    if (!VerificaRetornoBematech(NumeroSerieBematech(serie)))
        return;
    ImportacaoPeriodo imp{PrimeiroDiaMes(mes, ano), UltimoDiaMes(mes, ano)};
    const QStringList cfops = CFOPsDoMes(imp.dti, imp.dtf);
    // The files do not exist yet: the questions are about the printer
    // connected here, which writes them; each file's rows are then keyed by
    // the serial it names.
    const QStringList conectada{serie.trimmed()};
    // With no CFOP in the month nothing is asked or written, and the success message still
    // appears.
    if (!cfops.isEmpty() && !ConfirmaImportacaoSPED(imp.dti, imp.dtf, conectada, imp.sobrescrever))
        return;
    const QString inicio = imp.dti.toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = imp.dtf.toString(QStringLiteral("dd/MM/yyyy"));
    bool todos = true;
    for (const QString &cfop : cfops) {
        const QString arquivo = NomeArquivoSPED(mes, ano, cfop);
        // The old file is removed first, so the existence check after generation only finds a file
        // written by this run.
        if (QFile::exists(arquivo))
            QFile::remove(arquivo);
        const int retorno = BibliotecaBematechConfigurada()->GeraRegistrosSpedCompleto(
            {QString(), arquivo, inicio, fim, QStringLiteral("T"), cfop, QStringLiteral(" "), QStringLiteral("00,00"),
             QStringLiteral("00,00"), QStringLiteral("Empresa"), QStringLiteral("Municipio")});
        if (!VerificaRetornoBematech(retorno)) {
            // The agreed replacement is applied before the run stops.
            imp.aplicaPendente(conectada);
            Mensagem(QStringLiteral("Ocorreu um erro na Geração arquivo SPED ECF."), 4);
            Abort();
        }
        if (!QFile::exists(arquivo)) {
            imp.aplicaPendente(conectada);
            Mensagem(QStringLiteral("O arquivo :\"") + arquivo +
                         QStringLiteral("\" não existe, provavelmente ocorreu um erro na comunicação com a "
                                        "impressora.\nVerifique se ela está conectada/ligada e tente novamente."),
                     4);
            return;
        }
        // A file that stores nothing (its reason shown) leaves the next
        // CFOP to go on; the month is then not reported as done.
        if (!imp.importa(leArquivo(arquivo, OrigemSPED{imp.dti, imp.dtf, cfop, false, false}), conectada)) {
            // Declining to replace stops the remaining CFOPs too; any other failure only marks the
            // month as not fully imported.
            if (imp.desistiu)
                return;
            todos = false;
        }
    }
    if (todos)
        Mensagem(QStringLiteral("Importação de dados concluída com sucesso."), 8);
}

} // namespace kv
