/*
 * Builds, opens, prints and exports the product list, and the batch statement of a product's
 * invoice items. SqlRelacaoProduto assembles one statement from screen controls and fills the
 * value list. AbreRelacaoProduto opens it and shows the count, and the print and export functions
 * work on the open query. The batch statement takes its four positional parameters in
 * AbreExtratoLoteProduto, while its print passes the same filters to the print manager as a query
 * string.
 */
#include "registers/ConsultaProduto.h"

#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDir>
#include <QStringList>

#include <utility>

namespace {

// A filter code typed in the relation: bound as a number, so a stray text
// cannot reach the statement.
int codigoFiltro(const TEdit *e)
{
    // For example, " 12 " gives 12, and "12a" raises "Código inválido: '12a'". Empty texts never
    // reach this, since callers skip them.
    bool ok = false;
    const int codigo = e->Text().trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Código inválido: '%1'").arg(e->Text().trimmed()));
    return codigo;
}

} // namespace

namespace kv {

QString SqlRelacaoProduto(const FiltrosRelacaoProduto &filtros, QVariantList &valores)
{
    // Each product once: the NCM and product rules joined are those of the
    // company's own state, not one row per state of the rule tables.
    QStringList linhas{
        QStringLiteral("SELECT procod,prodes,uvedes,uveun,proembmaster,  "),
        QStringLiteral("       gtcfopcod as cfop, gtcstcod as csticms, gtaliqicms as aliqicms, "),
        QStringLiteral("       cast(case when gtstiva > 0 then 'S' else 'N' end as char(1)) as st, "),
        QStringLiteral("       deppcod,deppdes,secpcod,secpdes,catcod,catdes,scatcod,scatdes,proref,proncm, "),
        QStringLiteral("       fpeforparcod, coalesce(par.parfan,par.pardes) as fornecedor "),
        QStringLiteral("FROM pro "),
        QStringLiteral("JOIN marcas ON marcascod = promarcascod "),
        QStringLiteral("JOIN uve ON uveprocod = procod and uvetipo = 'P' "),
        QStringLiteral("JOIN est ON estprocod = procod "),
        QStringLiteral("join depp on prodeppcod = deppcod "),
        QStringLiteral("join emp on empparcod = estempparcod "),
        // The principal supplier's row, or with "Alternativo" the rows of the
        // alternative suppliers: a join on the principal row alone left that
        // choice always empty.
        filtros.cbTipoForn->ItemIndex() == 2
            ? QStringLiteral("join fpe on fpeprocod = procod and fpeempparcod = estempparcod and fpetipo = 'A' ")
            : QStringLiteral("join fpe on fpeprocod = procod and fpeempparcod = estempparcod and fpetipo = 'P' "),
        QStringLiteral("join par on par.parcod = fpeforparcod "),
        QStringLiteral("left join scat on proscatcod = scatcod "),
        QStringLiteral("left join cat on procatcod = catcod "),
        QStringLiteral("left join secp on prosecpcod = secpcod "),
        QStringLiteral("left join par emppar on emppar.parcod = empparcod "),
        QStringLiteral("left join mun empmun on empmun.muncod = emppar.parmuncod "),
        QStringLiteral("left join trib on tribregtribcod = empregtribcod and tribncm = proncm "
                       "and tribuforig = tribufdest and tribufdest = empmun.munufsigla "),
        QStringLiteral("left join tribpro on tribproprocod = procod and tribproregtribcod = empregtribcod "
                       "and tribprouforig = tribproufdest and tribproufdest = empmun.munufsigla "),
        QStringLiteral("left join gt on gtcod = coalesce(tribprogtcod, tribgtcod) "),
        QStringLiteral("left join ce on cecod = estcecod "),
    };
    // The company is always the first value, at :0. The typed codes follow in the order of the
    // table below.
    valores = {CodigoEmpresa};
    QString where = QStringLiteral("WHERE estempparcod = :0 ");
    const std::pair<const char *, const TEdit *> porCodigo[] = {
        {" and estcecod     = ", filtros.EditRelCeCod},  {" and profamcod    = ", filtros.EditRelFamCod},
        {" and estappcod    = ", filtros.EditRelAppCod}, {" and scatcod      = ", filtros.EditRelScatCod},
        {" and catcod       = ", filtros.EditRelCatCod}, {" and secpcod      = ", filtros.EditRelSecpCod},
        {" and deppcod      = ", filtros.EditRelDepCod}, {" and fpeforparcod = ", filtros.EditForCod},
    };
    // An empty code is no filter. A non-empty one is parsed by codigoFiltro and bound through
    // ParametroSQL into the same value list.
    for (const auto &[clausula, e] : porCodigo) {
        if (e->Text().trimmed().isEmpty())
            continue;
        where += QString::fromLatin1(clausula) + kv::ParametroSQL(valores, codigoFiltro(e));
    }
    // Index 0 ("Indiferente") adds no availability condition.
    if (filtros.cbDispVenda->ItemIndex() == 1)
        where += QStringLiteral(" and estdispfv = 'S' ");
    else if (filtros.cbDispVenda->ItemIndex() == 2)
        where += QStringLiteral(" and estdispfv = 'N' ");
    if (filtros.cbTipoForn->ItemIndex() == 1)
        where += QStringLiteral(" and fpetipo = 'P' ");
    else if (filtros.cbTipoForn->ItemIndex() == 2)
        where += QStringLiteral(" and fpetipo = 'A' ");
    // The WHERE part goes after all joins, and the rows are ordered by description.
    linhas << where << QStringLiteral("order by prodes");
    return linhas.join(QLatin1Char('\n'));
}

void AbreRelacaoProduto(TQuery &relacao, const FiltrosRelacaoProduto &filtros, TPanel *contador)
{
    QVariantList valores;
    const QString sql = SqlRelacaoProduto(filtros, valores);
    kv::AbreComValores(relacao, sql, valores);
    // The caption shows the record count right after opening.
    contador->SetCaption(QStringLiteral("Qtde Total: ") + QString::number(relacao.RecordCount()));
}

void ImprimeRelacaoProduto(TQuery &relacao)
{
    if (!relacao.Active() || relacao.IsEmpty()) {
        // Nothing is printed when the query is closed or has no rows.
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return;
    }
    // The report receives the count as its "Total" parameter and reads the open query under the
    // name "QueryRelacao".
    ExecutaRave(QStringLiteral("RelPro.RAV"), {QStringLiteral("Total")}, {QString::number(relacao.RecordCount())},
                {{QStringLiteral("QueryRelacao"), &relacao}});
}

void ExportaRelacaoProduto(TQuery &relacao)
{
    // The file goes to the desktop folder, named with the server's date and time in the form
    // dd-MM-yyyy HHmmss.
    ExportaDados(&relacao, QDir(PastaDesktop())
                               .filePath(QStringLiteral("Listagem de Produtos ") +
                                         DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}

QString SqlExtratoLoteProduto()
{
    // Each row is one invoice item of the product. "lote" joins that item's batches in batch
    // order, one per line and cut to 254 characters. qtentr and qtsaida split the quantity by the
    // operation's nature, and any nature other than 'E' or 'S' gives 0 in both. Both issue dates
    // are inclusive, and invoices with a NULL status are kept by "is distinct from".
    return QStringLiteral("select emppar.parcod as empcod, emppar.pardes as empdes, emppar.parfan as empfan,\n"
                          "       procod, prodes, nfdtemi, nfcod, nfnum, nfcadhorario,\n"
                          "       clipar.parcod as clicod, clipar.pardes as clides, clipar.parfan as clifan,\n"
                          "       mundes || '-' || munufsigla as mundes,\n"
                          "       cast((select string_agg('* PART: ' || coalesce(lotepartida, '') ||\n"
                          "                               ' FAB:' || coalesce(to_char(lotedtfab, 'MM/YY'), '') ||\n"
                          "                               ' VENC: ' || coalesce(to_char(lotedtvenc, 'MM/YY'), '') ||\n"
                          "                               ' FAB: ' || coalesce(lotelab, '') ||\n"
                          "                               ' QT: ' || trim(to_char(nfiloteqtde, '999G999G')),\n"
                          "                               chr(10) order by lotecod)\n"
                          "             from nfilote join lote on lotecod = nfilotelotecod\n"
                          "             where nfilotenfcod = nfcod and nfiloteprocod = nfiprocod\n"
                          "                   and nfiloteuvecod = nfiuvecod) as varchar(254)) as lote,\n"
                          "       opnftopnfcod, opnftopnfcod || '-' || opnfcod as opnf,\n"
                          "       case when opnfnat = 'E' then nfiqtde else 0 end as qtentr,\n"
                          "       case when opnfnat = 'S' then nfiqtde else 0 end as qtsaida\n"
                          "from nf\n"
                          "join nfi on nfinfcod = nfcod\n"
                          "join pro on procod = nfiprocod\n"
                          "join opnf on opnfcod = nfopnfcod\n"
                          "join par emppar on emppar.parcod = nfempparcod\n"
                          "join par clipar on clipar.parcod = nfparcod\n"
                          "left join mun on muncod = clipar.parmuncod\n"
                          "where date(nfdtemi) between :0 and :1\n"
                          "  and nfsta is distinct from 'EX'\n"
                          "  and nfempparcod = :2\n"
                          "  and nfiprocod = :3\n"
                          "order by nfcadhorario");
}

void AbreExtratoLoteProduto(TQuery &extrato, const QDate &inicio, const QDate &fim, int procod)
{
    // A code of 0 or less means no product was chosen. The query is left as it was.
    if (procod <= 0) {
        Mensagem(QStringLiteral("Selecione o produto no botão 'Buscar'. "), 4);
        return;
    }
    // The query is closed before its text changes, and the parameters are set by position after
    // the new text is in.
    extrato.Close();
    extrato.SQL.SetText(SqlExtratoLoteProduto());
    extrato.Params[0].SetAsDate(inicio);
    extrato.Params[1].SetAsDate(fim);
    extrato.Params[2].SetAsInteger(CodigoEmpresa);
    extrato.Params[3].SetAsInteger(procod);
    AbreTabela(&extrato);
}

void ImprimeExtratoLoteProduto(const QDate &inicio, const QDate &fim, int procod)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // The filters go as a query string with dates as dd/MM/yyyy. No product check is made here,
    // unlike AbreExtratoLoteProduto.
    GerenciadorImpressao(QStringLiteral("EXTRATO_LOTE"),
                         QStringLiteral("P_EMP=") + QString::number(CodigoEmpresa) + QStringLiteral("&P_DTDE=") +
                             inicio.toString(formato) + QStringLiteral("&P_DTATE=") + fim.toString(formato) +
                             QStringLiteral("&P_PRO=") + QString::number(procod));
}

} // namespace kv
