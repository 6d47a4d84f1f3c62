/*
 * Prints a basket sales order. One query reads the order's header and a second reads its items,
 * which are reopened whenever the header row moves. Imprime opens the order and asks for the
 * printer type. Any type but dot-matrix goes to the PV.RAV report, fed by both queries. A
 * dot-matrix printer, or the file, gets fixed-width text from TextoPedidoCesta, which counts its
 * lines and repeats the header on each new page. Both outputs read the queries' current rows, so
 * AbrePedido must succeed first.
 */
#include "sales/baskets/ImpressaoPedidoCesta.h"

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
#include "sales/orders/ImpressaoPedidoVarejo.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace impressaocesta {

using kv::Decimal;

QString esquerda(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("e"), false);
}

QString direita(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("d"), false);
}

// Reads the named column of the dataset's current row, so the caller decides which row by where
// the dataset stands.
QString campo(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome))->AsString();
}

Decimal valor(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome))->AsDecimal();
}

// A quantity as typed: its decimals kept, a comma for the point.
QString quantidade(TDataSet *ds, const char *nome)
{
    return valor(ds, nome).toString().replace(u'.', u',');
}

// A page of the form holds 41 lines: the header's 13 and 28 items when the
// order's observation takes one line. Every line written is counted, the
// observation with each of its lines; an item or the footer that no longer
// fits starts a new page, which repeats the header.
const int LinhasPaginaCesta = 41;
// The form's width in columns; the header's and footer's dashes use the same 135.
const int ColunasCesta = 135;

// The order's observation after its label, a line of its own for each line
// typed and for each stretch that would pass the form's width, the next
// ones under the first; no more lines than leave the page room for one item
// and the footer.
QStringList linhasObservacao(const QString &obs, int linhasLivres)
{
    const QString rotulo = QStringLiteral("Observação do Pedido: ");
    // Each stretch gets the width left after the 22-character label: 135 - 22 = 113 columns.
    const int largura = ColunasCesta - rotulo.size();
    QStringList pedacos;
    QString texto = obs;
    // A carriage return, alone or before a newline, becomes one newline, so each typed line splits
    // once. Trailing newlines are dropped so they print no empty lines.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    while (texto.endsWith(u'\n'))
        texto.chop(1);
    for (const QString &d : texto.split(u'\n'))
        for (int i = 0; i == 0 || i < d.size(); i += largura)
            pedacos << d.mid(i, largura);
    QStringList linhas;
    // std::max(1, ...) keeps the first line even when the page has no room for it. The first line
    // carries the label and goes through esquerda at 80 columns; the rest are indented by the
    // label's width.
    for (int i = 0; i < pedacos.size() && i < std::max(1, linhasLivres); ++i)
        linhas << (i == 0 ? esquerda(rotulo + pedacos[i], 80) : QString(rotulo.size(), u' ') + pedacos[i]);
    return linhas;
}

class TextoPedidoCesta
{
public:
    // The output and the header dataset are held by reference and pointer, so both must outlive
    // the object. The header dataset must stay on the order's row while printing.
    TextoPedidoCesta(TImpressaoMatricial &saida, TDataSet *pv, const QString &data, const QString &forma)
        : m_saida(saida), m_pv(pv), m_data(data), m_forma(forma)
    {
    }

    // Nine lines come before the observation, counted from a page's start. The observation may
    // therefore take 41 - 9 - 3 - 1 - 3 = 25 lines, leaving room for the blank, the titles, the
    // dashes, one item and the footer.
    void cabecalho()
    {
        const QString traco = Replica(u'-', 135);
        linha(esquerda(QStringLiteral("Pedido de Venda"), 35) + direita(m_data, 100));
        linha(traco);
        linha(esquerda(QStringLiteral("Pedido:   ") + campo(m_pv, "pvcod"), 80)
              + esquerda(QStringLiteral("Data de Lanc: ")
                             + m_pv->FieldByName(QStringLiteral("pvdlanc"))->AsDateTime().toString(
                                 QStringLiteral("dd/MM/yyyy")),
                         20));
        linha(esquerda(QStringLiteral("Vendedor: ") + campo(m_pv, "vendedor"), 80)
              + esquerda(QStringLiteral("Forma Pag.:   ") + m_forma, 20));
        linha(esquerda(QStringLiteral("Tipo Cob: ") + campo(m_pv, "tcdes"), 80)
              + esquerda(QStringLiteral("Operação:     ") + campo(m_pv, "opnfdes"), 20));
        linha(esquerda(QStringLiteral("Cliente:  ") + campo(m_pv, "parcod") + QStringLiteral(" - ")
                       + campo(m_pv, "cliente"),
                       80)
              + esquerda(QStringLiteral("CNPJ/CPF:     ") + campo(m_pv, "parcnpjcpf"), 20));
        linha(esquerda(QStringLiteral("Fantasia: ") + campo(m_pv, "parfan"), 80)
              + esquerda(QStringLiteral("Inscr. Est.:  ") + campo(m_pv, "parierg"), 20));
        linha(esquerda(QStringLiteral("Localidade: ") + campo(m_pv, "cliloccod") + QStringLiteral("- ")
                       + campo(m_pv, "locdes"),
                       80));
        linha(esquerda(QStringLiteral("Cidade: ") + campo(m_pv, "mundes") + QStringLiteral(" - ")
                       + campo(m_pv, "munufsigla"),
                       80));
        // Room left for the observation: the header's 3 lines after it, one
        // item and the footer's 3.
        for (const QString &l :
             linhasObservacao(campo(m_pv, "pvobsped"), LinhasPaginaCesta - m_linhas - 3 - 1 - 3))
            linha(l);
        // These three lines are the ones the observation's room reserves after it.
        linha(QString());
        linha(esquerda(QStringLiteral("Código"), 10) + esquerda(QStringLiteral("Descrição"), 55)
              + esquerda(QStringLiteral("Unid."), 10) + esquerda(QStringLiteral("Valor Unitário"), 20)
              + esquerda(QStringLiteral("Qtde"), 15) + esquerda(QStringLiteral("Qtde Ate."), 15)
              + esquerda(QStringLiteral("Valor Total"), 30));
        linha(traco);
    }

    void item(TDataSet *itens)
    {
        cabe(1);
        linha(esquerda(campo(itens, "procod"), 10) + esquerda(campo(itens, "prodes"), 55)
              + esquerda(campo(itens, "uveun"), 10)
              + esquerda(valor(itens, "valorunit").format(u"#,##0.00"), 20)
              + esquerda(quantidade(itens, "pviqtde"), 15)
              + esquerda(quantidade(itens, "pviqtdeate"), 15)
              + esquerda(valor(itens, "total").format(u"#,##0.00"), 30));
    }

    // cabe(3) keeps the footer's dashes, totals and closing dashes together on one page.
    void rodape()
    {
        cabe(3);
        const QString traco = Replica(u'-', 135);
        linha(traco);
        // pvvt and pvvtate come from the header query: the order's total and the total served.
        linha(direita(QStringLiteral("Valor Total: ") + valor(m_pv, "pvvt").format(u"#,##0.00"), 100)
              + QStringLiteral("Valor Total Atendido: ")
              + direita(valor(m_pv, "pvvtate").format(u"#,##0.00"), 30));
        linha(traco);
    }

private:
    // Every counted line goes through here, so m_linhas matches what the page holds. The form feed
    // in cabe goes straight to the output and is not counted.
    void linha(const QString &texto)
    {
        m_saida.ImprimeLinha(texto);
        ++m_linhas;
    }

    // A new page, with its header, when `n` more lines do not fit. A form
    // feed only reaches a printer; the file keeps one page after the other.
    void cabe(int n)
    {
        if (m_linhas + n <= LinhasPaginaCesta)
            return;
        if (m_saida.Destino != kv::DestinoArquivo)
            m_saida.ImprimeLinha(QStringLiteral("\f"));
        // The count is reset before the header is written, so the header counts from the page's
        // first line and its observation gets the full room again.
        m_linhas = 0;
        cabecalho();
    }

    TImpressaoMatricial &m_saida;
    TDataSet *m_pv;
    QString m_data, m_forma;
    // The lines written on the current page, its header included.
    int m_linhas = 0;
};

} // namespace impressaocesta

namespace kv {

ImpressaoPedidoCesta::ImpressaoPedidoCesta()
{
    // The header row is of order :0 in company :1. Inner joins on tc, loc, mun, opnf and the
    // seller drop the order when any of those rows is missing, and Imprime then reports nothing to
    // print.
    QAuxPV.SetName(QStringLiteral("QAuxPV"));
    QAuxPV.SetDatabase(vuzov);
    QAuxPV.SQL.SetText(QStringLiteral(R"(select pvempparcod, pvcod, pvdlanc, vend.pardes as vendedor, tcdes, opnfdes,
  cli.pardes as cliente, cli.parfan, cli.parcnpjcpf, cli.parierg, cli.parcod, cli.par_inscr_produtor, pvvt,
  cliloccod, locdes, mundes, munufsigla, pvvtate, pvretornofv, pvobsped
from pv join tc on pvtccod = tccod
        join par cli on cli.parcod = pvcliparcod
        join cli c on c.cliparcod = cli.parcod
        join loc on loccod = c.cliloccod
        join mun on muncod = cli.parmuncod
        join par vend on vend.parcod = pvparcod
        join opnf on opnfcod = pvopnfcod
where pvcod = :0 and pvempparcod = :1)"));
    QAuxPVI.SetName(QStringLiteral("QAuxPVI"));
    QAuxPVI.SetDatabase(vuzov);
    // The packaging of the order's own company: the packaging table holds a
    // row per company, which would repeat every line once per company.
    QAuxPVI.SQL.SetText(QStringLiteral(R"(select procod, cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,
  ssegdes as emb, uveun, pviqtde, (pvivvate / nullif(pviuvemult, 0)) as valorUnit, (pvivvate * pviqtde) as Total,
  proref as referencia, pviqtdeate
from pvi join pro on procod = pviprocod
         join seg on prosegcod = segcod
         join marcas on promarcascod = marcascod
         join uve on uveestprocod = procod and pviuvessegcod = uvessegcod and uveestempparcod = pvipvempparcod
         join sseg on uvessegcod = ssegcod
where pvipvcod = :0 and pvipvempparcod = :1
order by pviseq)"));
    // This keeps the items on the order the header query stands on. AbrePedido also calls
    // abreItens itself after opening, so the items are opened either way.
    QAuxPV.AfterScroll = [this](TDataSet *) { abreItens(); };
}

ImpressaoPedidoCesta::~ImpressaoPedidoCesta() = default;

void ImpressaoPedidoCesta::abreItens()
{
    // The items are closed first, so an empty header leaves no items of an earlier order open.
    QAuxPVI.Close();
    if (QAuxPV.IsEmpty())
        return;
    QAuxPVI.Params[0].SetAsInteger(QAuxPV.FieldByName(QStringLiteral("pvcod"))->AsInteger());
    QAuxPVI.Params[1].SetAsInteger(QAuxPV.FieldByName(QStringLiteral("pvempparcod"))->AsInteger());
    QAuxPVI.Open();
}

bool ImpressaoPedidoCesta::AbrePedido(int pedido, int empresa)
{
    QAuxPV.Close();
    QAuxPV.Params[0].SetAsInteger(pedido);
    QAuxPV.Params[1].SetAsInteger(empresa);
    QAuxPV.Open();
    abreItens();
    // The header's emptiness alone decides; an order with no items still prints its header and
    // footer.
    return !QAuxPV.IsEmpty();
}

void ImpressaoPedidoCesta::ImprimePedidoTexto(const QString &porta, const QString &data,
                                              const QString &formaPagamento)
{
    // DestinoArquivo as the port writes the text to Pedido.txt in the desktop folder, and cabe
    // then sends no form feeds.
    const bool arquivo = porta == DestinoArquivo;
    // The default set-up of the writer is the one these forms are cut for:
    // draft, elite, condensed, 1/6", no skip, 66/360".
    TImpressaoMatricial saida(porta,
                              arquivo ? QDir(PastaDesktop()).filePath(QStringLiteral("Pedido.txt")) : QString());
    saida.Iniciar();
    impressaocesta::TextoPedidoCesta texto(saida, &QAuxPV, data, formaPagamento);
    texto.cabecalho();
    // Items print in pviseq order, the order the item query sorts by.
    for (QAuxPVI.First(); !QAuxPVI.Eof(); QAuxPVI.Next())
        texto.item(&QAuxPVI);
    texto.rodape();
    saida.Finalizar();
}

QString ImpressaoPedidoCesta::Imprime(int pedido, int empresa, const QString &formaPagamento)
{
    // An order that cannot be opened prints nothing, and an empty string is returned in place of a
    // printer type.
    if (!AbrePedido(pedido, empresa)) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return QString();
    }
    const QString tipo = EscolheTipoImpressora();
    const QString data = ImpressaoPedidoPV::DataImpressao();
    // Any type but MATRICIAL goes to PV.RAV with the customer's city, the date and the payment
    // form as parameters and the two queries as its data sources.
    if (tipo != QLatin1String("MATRICIAL")) {
        const QString cidade =
            RetornaValor(QStringLiteral("select mundes from par join mun on parcod=:0 and parmuncod=muncod"),
                         QAuxPV.FieldByName(QStringLiteral("parcod"))->AsInteger())
                .toString();
        ExecutaRave(QStringLiteral("PV.RAV"), {QStringLiteral("Cidade"), QStringLiteral("Data"), QStringLiteral("FormaPag")},
                    {cidade, data, formaPagamento},
                    ConexoesRave{{QStringLiteral("RvQueryPV"), &QAuxPV}, {QStringLiteral("RvQueryPVI"), &QAuxPVI}});
        return tipo;
    }
    // The prompt opens with the current user's login in capitals.
    const QString mensagem =
        RetornaValor(QStringLiteral("select usulogin from usu where usufunparcod=:0"), CodigoUsuario).toString().toUpper()
        + QStringLiteral(", prepare a impressora:");
    const QVariant escolha = EscolheImpressora(QString(), mensagem);
    // A null choice means the user cancelled; the type is still returned and nothing is printed.
    if (escolha.isNull())
        return tipo;
    Aguarde(1);
    // The wait window is closed on both paths: before rethrowing an exception from printing, or
    // after printing finishes.
    try {
        // The first element of the chosen value's list is taken as the port.
        ImprimePedidoTexto(escolha.toList().value(0).toString(), data, formaPagamento);
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
    return tipo;
}

} // namespace kv
