/*
 * Shows one product's stock movements over a date range, together with the range's totals.
 * bbSelAbClick binds product, company and the first and last instant of the range to SQLExtrato
 * and opens the grid query. It then runs the same text as a subquery to sum entries and exits.
 * When the range has no rows, the balance comes from later movements or the stock table instead.
 * The owner must set CodigoProduto before selecting; the print button sends the same range,
 * product and company to a report by its key.
 */
#include "registers/TFrameFormProConsultaExtratoMovimentacao.h"
#include "core/DataServidor.h"

#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QTime>

namespace {

// Places a label on the totals row at y 330, 160 wide; x picks its slot.
TLabel *rotulo(QWidget *pai, const char *nome, const char *texto, int x)
{
    auto *l = new TLabel(pai, QString::fromUtf8(texto));
    l->SetName(QString::fromLatin1(nome));
    l->SetBounds(x, 330, 160, 16);
    return l;
}

} // namespace

// Per row, qtdeantesmov is the stock stored on the movement and qtdemov is its quantity times the
// packaging multiplier. qtdedepoismov adds qtdemov for E and subtracts it for every other code.
// Example: stock 10, quantity 2 and multiplier 6 give 22 on an entry and -2 on an exit. doccod
// labels the row with a note or inventory number chosen by its history text, or stays blank.
QString TFrameFormProConsultaExtratoMovimentacao::SQLExtrato()
{
    // The period is bound, never written into the text: the start day at
    // 00:00:00 and the end day at 23:59:59; a movement counts by its day.
    return QStringLiteral(
        "select estmvcod, procod, prodes, estmvuvedes, estmvuveun, estmvcadhorario, estmvnatcod,\n"
        "       estmvestqtde as qtdeantesmov,\n"
        "       cast(case when estmvnatcod = 'S' then 'Saiu' else 'Entrou' end as varchar(10)) as natureza,\n"
        "       estmvuvemult * estmvqtde as qtdemov,\n"
        "       case when estmvnatcod = 'E' then estmvestqtde + estmvqtde * estmvuvemult\n"
        "            else estmvestqtde - estmvqtde * estmvuvemult end as qtdedepoismov,\n"
        "       cast(estmvhistorico as varchar(120)) as estmvhistorico, estmvdoccod, parfan, estmvesp,\n"
        "       estmvestqtde, estmvuvemult, opnfcod, opnfdes, cast(estmvrotina as text) as estmvrotina,\n"
        "       cast(case\n"
        "         when trim(estmvhistorico) in ('LANCAMENTO DE DEVOLUÇÃO PARA FORNECEDOR',\n"
        "              'LANCAMENTO ENTRADA DE MERCADORIA', 'ENTRADA - IMPORTACAO DE MERCADORIA')\n"
        "           then 'NF: ' || estmvdoccod\n"
        "         when trim(estmvhistorico) in ('FATURAMENTO PEDIDO DE VENDA', 'CANCELAMENTO DE NOTAFISCAL',\n"
        "              'EXCLUSÃO DE ENTRADA DE MERCADORIA', 'LANCAMENTO DE DEVOLUÇÃO DE CLIENTE SEM DOC CLIENTE')\n"
        "           then 'NF: ' || nfnum\n"
        "         when trim(estmvhistorico) = 'LANCAMENTO DE CONTAGEM DE ESTOQUE' and estmvdoccod > 0\n"
        "           then 'Inventário: ' || estmvdoccod\n"
        "         else '' end as varchar(20)) as doccod\n"
        "from estmv\n"
        "join pro on procod = estmvprocod\n"
        "join par on parcod = estmvcadusuparcod\n"
        "left join opnf on opnfcod = estmvopnfcod\n"
        "left join nf on nfcod = estmvdoccod\n"
        "where estmvprocod=:0\n"
        "and estmvempparcod=:1\n"
        "and estmvesp in ('G','GC')\n"
        "and (cast(estmvcadhorario as date) between :2 and :3)\n"
        "order by estmvcod");
}

TFrameFormProConsultaExtratoMovimentacao::TFrameFormProConsultaExtratoMovimentacao(QWidget *parent) : TFrame(parent)
{
    setObjectName(QStringLiteral("FrameFormProConsultaExtratoMovimentacao"));
    resize(900, 360);
    DTPEstIni = new TDateTimePicker(this);
    DTPEstIni->SetName(QStringLiteral("DTPEstIni"));
    DTPEstIni->SetBounds(8, 8, 110, 22);
    DTPEstFim = new TDateTimePicker(this);
    DTPEstFim->SetName(QStringLiteral("DTPEstFim"));
    DTPEstFim->SetBounds(124, 8, 110, 22);
    // Both pickers start at the server's day, so a first selection covers that day only.
    DTPEstIni->SetDate(DataServidor());
    DTPEstFim->SetDate(DataServidor());
    bbSelAb = new TBitBtn(this);
    bbSelAb->SetName(QStringLiteral("bbSelAb"));
    bbSelAb->SetCaption(QStringLiteral("&Selecionar"));
    bbSelAb->SetBounds(240, 6, 90, 26);
    bbImprExtPro = new TBitBtn(this);
    bbImprExtPro->SetName(QStringLiteral("bbImprExtPro"));
    bbImprExtPro->SetCaption(QStringLiteral("&Imprimir"));
    bbImprExtPro->SetBounds(336, 6, 90, 26);

    QueryEstMv.SetName(QStringLiteral("QueryEstMv"));
    // The query runs on the vuzov connection; its SQL and parameters are set only when selecting.
    QueryEstMv.SetDatabase(vuzov);
    DsEstMv.SetDataSet(&QueryEstMv);
    DBGridDocAb = new TDBGrid(this);
    DBGridDocAb->SetName(QStringLiteral("DBGridDocAb"));
    DBGridDocAb->SetBounds(8, 40, 880, 280);
    DBGridDocAb->SetDataSource(&DsEstMv);
    static const char *const colunas[][2] = {
        {"doccod", "Nota Fiscal"},   {"estmvcadhorario", "Horário"}, {"qtdeantesmov", "Saldo.Ant"},
        {"natureza", "Natureza"},    {"qtdemov", "Qt.Mov"},          {"qtdedepoismov", "Saldo"},
        {"estmvhistorico", "Histórico"}, {"estmvrotina", "Rotina"}, {"estmvdoccod", "Documento"},
        {"opnfcod", "Cod.Operação"}, {"opnfdes", "Operação"},        {"parfan", "Usuário"},
        {"estmvesp", "Esp"}};
    for (const auto &c : colunas)
        DBGridDocAb->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    // Exit rows (estmvnatcod S) are drawn in red through DesenhaCelula. Every other row is drawn
    // by the grid's default, and so is every row when the field is absent.
    DBGridDocAb->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        const TField *natureza = QueryEstMv.FindField(QStringLiteral("estmvnatcod"));
        const bool saida =
            natureza && QueryEstMv.ValueAt(DBGridDocAb->DrawingRecNo(), natureza).toString() == QLatin1String("S");
        if (saida)
            DesenhaCelula(DBGridDocAb, clRed, rect, kv::formOf(this), estado, coluna);
        else
            DBGridDocAb->DefaultDrawColumnCell(rect, 0, coluna, estado);
    };

    lbSaldoInicial = rotulo(this, "lbSaldoInicial", "Saldo inicial:", 8);
    lbEntrada = rotulo(this, "lbEntrada", "Entrada:", 180);
    lbSaida = rotulo(this, "lbSaida", "Saída:", 352);
    lbSaldoFinal = rotulo(this, "lbSaldoFinal", "Saldo:", 524);

    bbSelAb->OnClick = [this](TObject *s) { bbSelAbClick(s); };
    bbImprExtPro->OnClick = [this](TObject *s) { bbImprExtProClick(s); };
}

TFrameFormProConsultaExtratoMovimentacao::~TFrameFormProConsultaExtratoMovimentacao() = default;

void TFrameFormProConsultaExtratoMovimentacao::bbSelAbClick(TObject *)
{
    try {
        // Without a product nothing is queried; the exception is caught below and shown as a
        // warning.
        if (CodigoProduto <= 0)
            throw Exception(QStringLiteral("Selecione o produto no botão 'Buscar'. "));
        // The same four values serve the grid query and the totals query, and the empty-range
        // query uses part of them.
        const QVariantList parametros{CodigoProduto, CodigoEmpresa, QDateTime(DTPEstIni->Date(), QTime(0, 0, 0)),
                                      QDateTime(DTPEstFim->Date(), QTime(23, 59, 59))};
        // Controls stay disabled while the query is rebuilt and are enabled again on both paths;
        // an error is rethrown to the handler below.
        QueryEstMv.DisableControls();
        try {
            QueryEstMv.Close();
            QueryEstMv.SQL.SetText(SQLExtrato());
            // Parameters are filled by position: 0 product, 1 company, 2 start instant, 3 end
            // instant.
            for (int i = 0; i < parametros.size(); ++i)
                QueryEstMv.Params[i].SetValue(parametros[i]);
            QueryEstMv.Open();
        } catch (...) {
            QueryEstMv.EnableControls();
            throw;
        }
        QueryEstMv.EnableControls();

        // mvcod is the first movement of the range, and its stored stock is the opening balance.
        // Entries and exits sum qtdemov for E and for S. The closing balance is opening plus
        // entries minus exits, with each null taken as 0. Example: opening 10, entries 12 and
        // exits 4 give 18.
        QVariantList totais = RetornaValor(
            QStringLiteral("select        (select estmvestqtde from estmv where estmvcod = mvcod) as saldo_inicial,  "
                           "      entrada,        saida,        coalesce((select estmvestqtde from estmv where "
                           "estmvcod = mvcod),0)+coalesce(entrada,0)-coalesce(saida,0) as saldo from (      select   "
                           "          min(estmvcod) as mvcod,             coalesce(sum(case when estmvnatcod='E' "
                           "then qtdemov else 0 end),0) as entrada,             coalesce(sum(case when "
                           "estmvnatcod='S' then qtdemov else 0 end),0) as saida      from (") +
                SQLExtrato() + QStringLiteral(") as tab ) as mv "),
            parametros)
                                  .toList();
        // A period without movements holds the stock as it was then: the
        // stock before the first movement after it, or, without one, the
        // stock of today; never 0.
        if (QueryEstMv.IsEmpty()) {
            // Looks for the earliest movement after the range's last instant and takes its stored
            // stock. Without one it takes the est row for the product and company, and without
            // that, 0.
            const QVariant saldo = RetornaValor(
                QStringLiteral("with p as (select cast(:0 as integer) as pro, cast(:1 as integer) as emp,\n"
                               "                  cast(:2 as timestamp) as ate)\n"
                               "select coalesce((select m.estmvestqtde from estmv m where m.estmvcod = (\n"
                               "                   select min(estmvcod) from estmv, p where estmvprocod = p.pro\n"
                               "                      and estmvempparcod = p.emp and estmvesp in ('G','GC')\n"
                               "                      and estmvcadhorario > p.ate)),\n"
                               "                (select estqtde from est, p where estprocod = p.pro and estempparcod = p.emp),\n"
                               "                0)"),
                QVariantList{CodigoProduto, CodigoEmpresa, parametros[3]});
            // With no entries or exits, the opening and closing balances are the same value.
            totais = {saldo, 0, 0, saldo};
        }
        // Reads total i, or an empty value when the list is shorter, as a kv::Decimal and shows it
        // with two decimals and grouped thousands.
        auto valor = [&](int i) {
            kv::Decimal d;
            kv::Decimal::fromVariant(totais.value(i), &d);
            return d.format(u"#,##0.00");
        };
        lbSaldoInicial->SetCaption(QStringLiteral("Saldo inicial: ") + valor(0));
        lbEntrada->SetCaption(QStringLiteral("Entrada: ") + valor(1));
        lbSaida->SetCaption(QStringLiteral("Saída: ") + valor(2));
        lbSaldoFinal->SetCaption(QStringLiteral("Saldo: ") + valor(3));
    } catch (const EAbort &) {
        // An abort passes through. Any other error becomes a warning, and the labels keep whatever
        // they showed before.
        throw;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFrameFormProConsultaExtratoMovimentacao::bbImprExtProClick(TObject *)
{
    // Example: company 3 and product 15 give P_EMP=3&P_DTDE=…&P_DTATE=…&P_PRO=15, with both dates
    // written as day/month/year.
    GerenciadorImpressao(QStringLiteral("EXTRATO_PRODUTO"),
                         QStringLiteral("P_EMP=") + QString::number(CodigoEmpresa) + QStringLiteral("&P_DTDE=") +
                             DTPEstIni->Date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("&P_DTATE=") +
                             DTPEstFim->Date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("&P_PRO=") +
                             QString::number(CodigoProduto));
}
