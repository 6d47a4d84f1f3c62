/*
 * Prints one stored order of the current company. The constructor sets up two queries, the order
 * row and its item lines, and any move of the order query reopens the lines for that order;
 * AbrePedido opens both for a code. Imprime then either lends both queries to the PV.RAV report
 * (with the retail screen's own order dataset as well), or asks for a dot-matrix port and writes
 * 135-column text through TextoPedido, which repeats the header as the line count reaches 36. The
 * approval and fiscal coupon screens read their lines from a joined statement with fixed column
 * names; the retail screen reads the stored item columns as they are.
 */
#include "sales/orders/ImpressaoPedidoVarejo.h"

#include "core/CabecalhoEmpresa.h"
#include "core/ComponentesDiversos.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TImpressaoMatricial.h"
#include "platform/db/TField.h"

#include <QDir>

namespace impressaopv {

using kv::Decimal;

// Left-aligns a text in a column of the given width; every printed line is a run of these columns.
QString esquerda(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("e"), false);
}

// Reads one column of the current row by a plain Latin-1 name, so the item columns can be picked
// by the literal ternaries in item().
QString textoPV(TDataSet *ds, const char *campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsString();
}

Decimal valorPV(TDataSet *ds, const char *campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

// Writes the blocks of one print and counts its lines as the forms are cut:
// a header counts 8, an item 1, and an item that finds 36 counted starts a
// new page with the header again.
class TextoPedido
{
public:
    // `data` is printed on the right of the title line; `formatoUnitario` formats the unit value
    // column, two decimals for the fiscal coupon and four otherwise.
    TextoPedido(TImpressaoMatricial &saida, TDataSet *pv, bool aprovacao, const QString &data,
                const QString &formaPagamento, const char16_t *formatoUnitario)
        : m_saida(saida), m_pv(pv), m_aprovacao(aprovacao), m_data(data), m_forma(formaPagamento),
          m_formatoUnitario(formatoUnitario)
    {
    }

    // Prints the order's fields from the current row of the order query, then the column heads
    // between two dashed lines.
    void cabecalho()
    {
        const QString traco = Replica(u'-', 135);
        m_saida.ImprimeLinha(esquerda(QStringLiteral("Pedido de Venda"), 35)
                             + Alinha(m_data, 100, QStringLiteral("d"), false));
        m_saida.ImprimeLinha(traco);
        m_saida.ImprimeLinha(esquerda(QStringLiteral("Pedido:   ") + textoPV(m_pv, "pvcod"), 80)
                             + esquerda(QStringLiteral("Data de Lanc: ")
                                            + m_pv->FieldByName(QStringLiteral("pvdlanc"))
                                                  ->AsDateTime()
                                                  .toString(QStringLiteral("dd/MM/yyyy")),
                                        20));
        m_saida.ImprimeLinha(esquerda(QStringLiteral("Vendedor: ") + textoPV(m_pv, "vendedor"), 80)
                             + esquerda(QStringLiteral("Forma Pag.:   ") + m_forma, 20));
        m_saida.ImprimeLinha(esquerda(QStringLiteral("Tipo Cob: ") + textoPV(m_pv, "tcdes"), 80)
                             + esquerda(QStringLiteral("Operação:     ") + textoPV(m_pv, "opnfdes"), 20));
        m_saida.ImprimeLinha(
            esquerda(QStringLiteral("Cliente:  ") + textoPV(m_pv, "parcod") + QStringLiteral(" - ")
                         + textoPV(m_pv, "cliente"),
                     80)
            + esquerda(QStringLiteral("CNPJ/CPF:     ") + textoPV(m_pv, "parcnpjcpf"), 20));
        m_saida.ImprimeLinha(esquerda(QStringLiteral("Fantasia: ") + textoPV(m_pv, "parfan"), 80)
                             + esquerda(QStringLiteral("Inscr. Est.:  ") + textoPV(m_pv, "parierg"), 20));
        m_saida.ImprimeLinha(QString());
        m_saida.ImprimeLinha(esquerda(QStringLiteral("Código"), 10) + esquerda(QStringLiteral("Descrição"), 55)
                             + esquerda(QStringLiteral("Unid."), 10) + esquerda(QStringLiteral("Valor Unitário"), 25)
                             + esquerda(QStringLiteral("Qtde"), 20) + esquerda(QStringLiteral("Valor Total"), 30));
        m_saida.ImprimeLinha(traco);
        m_linhas += 8;
    }

    void item(TDataSet *itens)
    {
        // With the 8 of the header, the first page takes 28 items: the 29th finds 36 and starts
        // the next page, which counts 8 again before that item makes 9.
        if (m_linhas >= 36) {
            // A form feed only reaches a printer; the file keeps one page
            // after the other.
            if (m_saida.Destino != kv::DestinoArquivo)
                m_saida.ImprimeLinha(QStringLiteral("\f"));
            m_linhas = 0;
            cabecalho();
        }
        // The approval and fiscal coupon statement names its columns procod, prodes, uveun,
        // valorunit and total; the retail statement selects the stored pvi columns as they are.
        // pviqtde has the same name in both.
        const char *codigo = m_aprovacao ? "procod" : "pviprocod";
        const char *descricao = m_aprovacao ? "prodes" : "pviprodes";
        const char *unidade = m_aprovacao ? "uveun" : "pviuveun";
        const char *unitario = m_aprovacao ? "valorunit" : "pvivunit";
        const char *total = m_aprovacao ? "total" : "pvivt";
        // The quantity is printed as its plain decimal text with a comma and no grouping; the
        // total always with two decimals.
        m_saida.ImprimeLinha(esquerda(textoPV(itens, codigo), 10) + esquerda(textoPV(itens, descricao), 55)
                             + esquerda(textoPV(itens, unidade), 10)
                             + esquerda(valorPV(itens, unitario).format(m_formatoUnitario), 25)
                             + esquerda(valorPV(itens, "pviqtde").toString().replace(u'.', u','), 20)
                             + esquerda(valorPV(itens, total).format(u"#,##0.00"), 30));
        ++m_linhas;
    }

    // The footer's total is the order's stored pvvt, not a sum of the printed lines.
    void rodape()
    {
        const QString traco = Replica(u'-', 135);
        m_saida.ImprimeLinha(traco);
        m_saida.ImprimeLinha(Alinha(QStringLiteral("Valor Total: ") + valorPV(m_pv, "pvvt").format(u"#,##0.00"), 135,
                                    QStringLiteral("d"), false));
        m_saida.ImprimeLinha(traco);
    }

private:
    TImpressaoMatricial &m_saida;
    TDataSet *m_pv;
    bool m_aprovacao;
    QString m_data, m_forma;
    const char16_t *m_formatoUnitario;
    int m_linhas = 0;
};

} // namespace impressaopv

using namespace impressaopv;

namespace kv {

// The stored Aprovacao is false for the fiscal coupon screen, so at most one of the two flags is
// set.
ImpressaoPedidoPV::ImpressaoPedidoPV(bool aprovacao, bool cupomFiscal)
    : Aprovacao(aprovacao && !cupomFiscal), CupomFiscal(cupomFiscal)
{
    // From here `aprovacao` also covers the fiscal coupon, which reads its lines through the
    // approval screen's joined statement.
    aprovacao = aprovacao || cupomFiscal;
    // Every screen shows an order of the current company, and each company
    // numbers the orders of these screens from its own sequence: the code
    // alone would print another company's order of the same number with it.
    QAuxPV.SetName(QStringLiteral("QAuxPV"));
    QAuxPV.SetDatabase(vuzov);
    // The filters on the order's code (:0) and company (:1) are part of the last join's condition;
    // AbrePedido sets both.
    QAuxPV.SQL.SetText(
        QStringLiteral("select pvempparcod,pvcod,pvdlanc, vend.pardes as vendedor ,tcdes,opnfdes,cli.pardes as "
                       "cliente, cli.parfan ,cli.parcnpjcpf,\n          cli.parierg,cli.parcod, "
                       "cli.par_inscr_produtor,pvvt\nfrom pv join tc on pvtccod = tccod\n"
                       "                          join par cli on cli.parcod = pvcliparcod \n"
                       "                          join par vend on vend.parcod = pvparcod\n"
                       "                          join opnf on opnfcod = pvopnfcod\n")
        + QStringLiteral("and  pvcod =:0 and pvempparcod =:1;"));
    // In the joined statement the unit value is pvivvate divided by pviuvemult and the total
    // pvivvate times pviqtde: a box of 6 at 12,00 bought 3 times prints 2,00 and 36,00.
    QAuxPVI.SetName(QStringLiteral("QAuxPVI"));
    QAuxPVI.SetDatabase(vuzov);
    // The lines in the order they were entered. The approval statement joins
    // the packaging of the line's own company: the packaging table holds a
    // row per company, which would repeat every line once per company.
    QAuxPVI.SQL.SetText(
        aprovacao
            ? QStringLiteral("select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,\n"
                             "          ")
                  + (cupomFiscal ? QStringLiteral("pviuveun as uveun") : QStringLiteral("uveun"))
                  + QStringLiteral(",pviqtde,(pvivvate / pviuvemult) as valorUnit,(pvivvate * pviqtde) as "
                             "Total\nfrom pvi \n       join pro on procod = pviprocod\n"
                             "                       join seg on prosegcod=segcod \n"
                             "                       join marcas on promarcascod=marcascod \n"
                             "                       join uve on procod=uveestprocod and uveestempparcod = "
                             "pvipvempparcod\n"
                             "                       join sseg on uvessegcod=ssegcod  and ssegcod  = pviuvessegcod\n"
                             "and\n pvipvcod = :0 and pvipvempparcod = :1\norder by pviseq;")
            : QStringLiteral("select *\nfrom pvi \nwhere\n pvipvcod = :0 and pvipvempparcod =:1\norder by pviseq;"));
    // Each time the order query moves to a row, its lines are reopened for that order; AbrePedido
    // also calls abreItens directly.
    QAuxPV.AfterScroll = [this](TDataSet *) { abreItens(); };
}

ImpressaoPedidoPV::~ImpressaoPedidoPV() = default;

void ImpressaoPedidoPV::abreItens()
{
    QAuxPVI.Close();
    // An empty order query leaves the line query closed.
    if (QAuxPV.IsEmpty())
        return;
    QAuxPVI.Params[0].SetAsInteger(QAuxPV.FieldByName(QStringLiteral("pvcod"))->AsInteger());
    QAuxPVI.Params[1].SetAsInteger(QAuxPV.FieldByName(QStringLiteral("pvempparcod"))->AsInteger());
    QAuxPVI.Open();
}

QString ImpressaoPedidoPV::DataImpressao()
{
    return DataComCidade(DataHoraServidor(), false);
}

void ImpressaoPedidoPV::ImprimePedidoTexto(const QString &porta, const QString &data, const QString &formaPagamento)
{
    // Only the file destination gets a path, the desktop's Pedido.txt; a port gets an empty one.
    const bool arquivo = porta == DestinoArquivo;
    TImpressaoMatricial saida(porta,
                              arquivo ? QDir(PastaDesktop()).filePath(QStringLiteral("Pedido.txt")) : QString());
    saida.Iniciar();
    // Both the approval and fiscal coupon screens take the joined statement's column names.
    TextoPedido texto(saida, &QAuxPV, Aprovacao || CupomFiscal, data, formaPagamento,
                      CupomFiscal ? u"#,##0.00" : u"#,##0.0000");
    texto.cabecalho();
    for (QAuxPVI.First(); !QAuxPVI.Eof(); QAuxPVI.Next())
        texto.item(&QAuxPVI);
    texto.rodape();
    saida.Finalizar();
}

bool ImpressaoPedidoPV::AbrePedido(int pedido)
{
    QAuxPV.Close();
    QAuxPV.Params[0].SetAsInteger(pedido);
    // The company is always the session's, so a code of another company finds nothing.
    QAuxPV.Params[1].SetAsInteger(CodigoEmpresa);
    QAuxPV.Open();
    abreItens();
    return !QAuxPV.IsEmpty();
}

QString ImpressaoPedidoPV::Imprime(int pedido, const QString &formaPagamento, TDataSet *pedidoTela)
{
    if (!AbrePedido(pedido)) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return QString();
    }
    const QString tipo = EscolheTipoImpressora();
    const QString data = DataImpressao();
    // Any kind other than MATRICIAL, the empty one included, goes to the report project with both
    // queries lent under fixed names.
    if (tipo != QLatin1String("MATRICIAL")) {
        ConexoesRave conexoes{{QStringLiteral("RvQueryPV"), &QAuxPV}, {QStringLiteral("RvQueryPVI"), &QAuxPVI}};
        // Only the retail screen lends its own order dataset, and only when the caller passes one.
        if (!Aprovacao && !CupomFiscal && pedidoTela)
            conexoes.emplace_back(QStringLiteral("RvQueryPVV"), pedidoTela);
        ExecutaRave(QStringLiteral("PV.RAV"), {QStringLiteral("Data"), QStringLiteral("FormaPag")},
                    {data, formaPagamento}, conexoes);
        return tipo;
    }
    // The prompt names the current user by his login in capitals.
    const QString mensagem =
        RetornaValor(QStringLiteral("select usulogin from usu where usufunparcod=:0"), CodigoUsuario).toString().toUpper()
        + QStringLiteral(", prepare a impressora:");
    const QVariant escolha = EscolheImpressora(QString(), mensagem);
    // A cancelled choice prints nothing but still returns the printer kind.
    if (escolha.isNull())
        return tipo;
    // The wait window is closed on both paths; an error while printing reaches the caller after
    // it.
    Aguarde(1);
    try {
        // The chosen port is the first element of the list the choice returns.
        ImprimePedidoTexto(escolha.toList().value(0).toString(), data, formaPagamento);
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
    return tipo;
}

} // namespace kv
