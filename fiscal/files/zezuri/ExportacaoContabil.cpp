/*
 * Writes the accounting export of a period's open titles, one pipe-delimited line each, into a
 * fixed-width file. Executa opens the titles once and walks them twice to build the
 * missing-account report. A third walk writes each title's line, followed by a line for each
 * settled document of that title and for the cash movement of each document; all lines share one
 * running number. The three SQL builders share the partner account, history and observation
 * expressions. Linha turns a row of any of the three queries into a line, using the same column
 * names.
 */
#include "fiscal/files/zezuri/ExportacaoContabil.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "fiscal/files/CamposFixos.h"
#include "fiscal/files/LivroPipe.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kv::fiscal {

namespace {

// The partner's accounting code and standard history: the supplier's first,
// then the customer's.
const char kContaParceiro[] = "coalesce(forcodcont, clicodcont::varchar)";
const char kHistoricoParceiro[] = "coalesce(forcodhistcont, clicodhistcont)";
// The partner of the line as customer and as supplier.
QString JuncaoParceiro(const char *coluna)
{
    // Both joins are left joins, so a partner found in neither table keeps its row, with null
    // account and history. The column goes into both joins through %1.
    return QStringLiteral(" left join cli on cliparcod = %1 left join forn on forparcod = %1").arg(QLatin1String(coluna));
}
// Runs of line breaks in an observation become one blank.
QString Observacao(const char *coluna)
{
    // The backslashes are doubled once for C++ and once for the SQL escape string, so the regular
    // expression sees the class [\n\r]. A CR LF pair or several line breaks thus become one blank.
    return QStringLiteral("regexp_replace(%1, E'[\\\\n\\\\r]+', ' ', 'g')").arg(QLatin1String(coluna));
}

QString SqlTitulos()
{
    // count(*) over () puts the total row count on every row, so the count can be read from any
    // row. :0 and :1 both take the company, and cprdemi is cut to a date so that any time on the
    // last day falls within the period.
    return QStringLiteral(
               "select count(*) over () as qtde_reg, cprempparcod, cprcod, cprdocnum, cprdocserie, cprparcod,"
               " conta_conta_contabil as conta_debito, %1 as conta_credito, coalesce(%2, 0) as hist_padrao,"
               " cprdocnum as nfe, conta_descricao as conta_des, cprdlan as data_lanc, cprvt as valor,"
               " %3 as observacao, row_number() over (order by cprdlan) as linha"
               " from cpr join conta on conta_id = cpr_conta_id%4"
               " where cprsta = 'A' and (:0 = 0 or cprempparcod = :1)"
               " and cast(cprdemi as date) between :2 and :3"
               " order by cprcod, cprempparcod")
        .arg(QLatin1String(kContaParceiro), QLatin1String(kHistoricoParceiro), Observacao("cprobs"),
             JuncaoParceiro("cprparcod"));
}

QString SqlDocumento()
{
    // Reads one settled document by company and code, with the partner taken from the document. It
    // selects no credit account, so that field of its line comes out empty.
    return QStringLiteral("select %1 as conta_debito, %2 as hist_padrao, cpr_nfnum as nfe, cpr_conta_des as conta_des,"
                          " cpr_dtemi as data_lanc, cpr_vlpag as valor, %3 as observacao"
                          " from sd.vw_cpr%4 where cpr_sta = 'BA' and cpr_emp_cod = :0 and cpr_cod = :1")
        .arg(QLatin1String(kContaParceiro), QLatin1String(kHistoricoParceiro), Observacao("cpr_obs"),
             JuncaoParceiro("cpr_dev_cod"));
}

QString SqlCaixa()
{
    // Reads the cash movements of one document. It selects no debit account, so the debit field of
    // its line is empty, and movements without a cash account are left out.
    return QStringLiteral("select cxmv_cx_conta_contabil as conta_credito, %1 as hist_padrao, cxmv_numdoc as nfe,"
                          " cxmv_conta_des as conta_des, cxmv_dtconc as data_lanc, cxmv_vl as valor, %2 as observacao"
                          " from sd.vw_cxmv%3"
                          " where cxmvsta = 'B' and cxmv_cx_conta_contabil is not null and cxmv_emp_cod = :0"
                          " and cxmv_doc_cod = :1 order by cxmv_cod")
        .arg(QLatin1String(kHistoricoParceiro), Observacao("cxmv_obs"), JuncaoParceiro("cxmv_par_cod"));
}

QString Texto(TQuery &q, const char *campo)
{
    // FindField returns null for a column the query does not select; this turns that case, like a
    // null value, into an empty text.
    TField *f = q.FindField(QLatin1String(campo));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// One line of the file: the first three fields empty, then the accounts, the
// history, the reconciliation marks, the complement, the date, the value,
// the observation, the pending mark and the line's number.
QString Linha(TQuery &q, int numero)
{
    const QString complemento =
        QStringLiteral("NFe: ") + Texto(q, "nfe") + QStringLiteral(" Conta:") + Texto(q, "conta_des");
    TField *data = q.FieldByName(QStringLiteral("data_lanc"));
    TField *valor = q.FieldByName(QStringLiteral("valor"));
    // Fourteen fields: three empty, then the accounts and the history, two N marks, the
    // complement, the date as ddMMyy, the value with a decimal comma, the observation, an N and
    // the line number.
    const QStringList campos{QString(),
                             QString(),
                             QString(),
                             Texto(q, "conta_debito"),
                             Texto(q, "conta_credito"),
                             Texto(q, "hist_padrao"),
                             QStringLiteral("N"),
                             QStringLiteral("N"),
                             complemento,
                             data->IsNull() ? QString() : data->AsDateTime().date().toString(QStringLiteral("ddMMyy")),
                             valor->IsNull() ? QString() : ValorPipe(valor->AsDecimal()),
                             Texto(q, "observacao"),
                             QStringLiteral("N"),
                             QString::number(numero)};
    // The line opens with a bar, and each field is followed by its own bar through
    // LivroPipe::Campo, which also blanks any bar inside the text.
    QString linha = QStringLiteral("|");
    for (const QString &c : campos)
        linha += LivroPipe::Campo(c);
    return linha;
}

} // namespace

QString NomeArquivoExportacaoZezuri(const QDate &de, const QDate &ate)
{
    // Both dates are written as eight digits, day first.
    return QStringLiteral("Exportacao_") + de.toString(QStringLiteral("ddMMyyyy")) + u'_'
           + ate.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
}

QString PastaExportacaoZezuri()
{
    QString pasta = QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"))
                        .value(QStringLiteral("PastaExportacaoZezuri"))
                        .toString()
                        .trimmed();
    // A setting that is missing, or holds only blanks, falls back to the user's generic data
    // folder.
    if (pasta.isEmpty())
        pasta = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/kelvora/zezuri");
    // mkpath also creates missing parent folders and leaves an existing folder as it is.
    QDir().mkpath(pasta);
    // cleanPath drops doubled separators and a trailing slash that the setting may carry.
    return QDir::cleanPath(pasta);
}

ExportacaoContabilZezuri::ExportacaoContabilZezuri(int empresa, const QDate &de, const QDate &ate,
                                                   const QString &pasta)
    : m_empresa(empresa), m_de(de), m_ate(ate), m_pasta(pasta)
{
}

QString ExportacaoContabilZezuri::Arquivo() const
{
    return QDir(m_pasta).filePath(NomeArquivoExportacaoZezuri(m_de, m_ate));
}

bool ExportacaoContabilZezuri::Executa()
{
    // :0 compares the company with zero and :1 filters by it, so company 0 lists the titles of
    // every company.
    auto titulos = AbreConsulta(SqlTitulos(), QVariantList{m_empresa, m_empresa, m_de, m_ate});
    // Nothing is created for an empty period, because the file is opened only after this check.
    if (titulos->IsEmpty())
        return false;

    // The report has one line per title that lacks the account, naming the title's partner, so a
    // partner with several such titles repeats. Missing accounts do not stop the export.
    QStringList validacao{QStringLiteral("** Validação"), QString(), QStringLiteral("** Conta Debito")};
    for (titulos->First(); !titulos->Eof(); titulos->Next())
        if (Texto(*titulos, "conta_debito").isEmpty())
            validacao << QStringLiteral("*** Parceiro ") + Texto(*titulos, "cprparcod")
                             + QStringLiteral(" sem conta de débito cadastrada");
    validacao << QString() << QStringLiteral("** Conta Credito");
    for (titulos->First(); !titulos->Eof(); titulos->Next())
        if (Texto(*titulos, "conta_credito").isEmpty())
            validacao << QStringLiteral("*** Parceiro ") + Texto(*titulos, "cprparcod")
                             + QStringLiteral(" sem conta de credito cadastrada");
    validacao << QString() << QStringLiteral("** Fim das validações");
    if (Validacao)
        Validacao(validacao);

    // The two report walks left the cursor at the end, so it goes back to the first title before
    // the count is read and the lines are written.
    titulos->First();
    if (Inicio)
        Inicio(titulos->FieldByName(QStringLiteral("qtde_reg"))->AsInteger());
    // The file is created only now, in the folder given at construction. The writer emits
    // Windows-1252 with CR LF per line and raises an error naming the path when the folder cannot
    // take it.
    ArquivoFixo arquivo(Arquivo());
    // One running number covers titles, documents and cash lines together. A title with two
    // documents, each with a cash line, takes numbers 1 to 5, and the next title takes 6.
    int numero = 0;
    const QString sqlDocumento = SqlDocumento(), sqlCaixa = SqlCaixa();
    for (; !titulos->Eof(); titulos->Next()) {
        arquivo.Linha(Linha(*titulos, ++numero));
        // The documents of the title's own company: with every company
        // exported, each title still finds its documents.
        const QVariant empresa = titulos->FieldByName(QStringLiteral("cprempparcod"))->Value();
        // The documents are found through the title's instalments, by title code and the title's
        // own company.
        auto documentos =
            AbreConsulta(QStringLiteral("select cdedoccod from cde where cdecprpgcprcod = :0 and "
                                        "cdecprpgcprempparcod = :1 order by cdecprpgcod, cdedoccod"),
                         QVariantList{titulos->FieldByName(QStringLiteral("cprcod"))->Value(), empresa});
        for (; !documentos->Eof(); documentos->Next()) {
            // The key matches :0 (company) and :1 (document) in both the document query and the
            // cash query.
            const QVariantList chave{empresa, documentos->Fields()[0]->Value()};
            auto documento = AbreConsulta(sqlDocumento, chave);
            // A document that is not settled yields no line, but its cash movement is still looked
            // up.
            if (!documento->IsEmpty())
                arquivo.Linha(Linha(*documento, ++numero));
            auto caixa = AbreConsulta(sqlCaixa, chave);
            if (!caixa->IsEmpty())
                arquivo.Linha(Linha(*caixa, ++numero));
        }
        // Avanca fires once per title, after that title's documents, matching the count passed to
        // Inicio.
        if (Avanca)
            Avanca();
    }
    arquivo.Fecha();
    return true;
}

void ImprimeExtratoCaixaZezuri(const QDate &de, const QDate &ate, int formato)
{
    TRelatorioVisualizador relatorio(QStringLiteral("th_extrato_caixa_zezuri"));
    // Both dates are passed as the start of their day.
    relatorio.AdicionaParametroData(QStringLiteral("P_DTDE"), de.startOfDay());
    relatorio.AdicionaParametroData(QStringLiteral("P_DTATE"), ate.startOfDay());
    // The company comes from CodigoEmpresa, not from a parameter.
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_EMP"), CodigoEmpresa);
    relatorio.Executa(formato);
}

} // namespace kv::fiscal
