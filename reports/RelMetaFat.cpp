#include "reports/RelMetaFat.h"

#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/ValoresTexto.h"
#include "logistics/maps/DesenhoRave.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/CanvasRave.h"
#include "platform/report/Relatorio.h"
#include "reports/DesenhoRelatorio.h"
#include "reports/TFrmRelEst.h"

namespace kv {

namespace metafat {

// A4 portrait in inches, without margins.
constexpr double kLarguraPagina = 210.0 / 25.4;
// Rows sit a quarter inch apart: row line n is drawn at n × 0.25 in, so kPrimeiraLinha 7 is at
// 1.75 in.
constexpr double kAlturaLinha = 0.25;

// The period of a status's first date, as the having of its history rows.
QString periodoMeta(bool qualquer, const QDate &inicio, const QDate &fim)
{
    // With `qualquer` no having is added, so every order's first date is kept.
    if (qualquer)
        return {};
    // Both bounds are inclusive and compared with the first date cast to a date, so a time on the
    // last day still counts.
    return QStringLiteral(" having (cast(min(pvsdhi) as date) between '") + inicio.toString(Qt::ISODate)
           + QStringLiteral("' and '") + fim.toString(Qt::ISODate) + QStringLiteral("') ");
}

QString colunaMeta(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("e"), true);
}

QString dataMeta(TDataSet *d, const char *campo)
{
    TField *f = d->FieldByName(QLatin1String(campo));
    // A null date gives an empty column rather than a zero date.
    return f->IsNull() ? QString() : f->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace metafat
using namespace metafat;

ConsultaMontada SqlMetaFat(const FiltroMetaFat &filtro)
{
    // Index 0 is empty so that the item numbers match: ordem 5 gives "order by valor"; any other
    // value, such as -1 or 8, adds no order.
    static const char *const ordens[] = {"",
                                         "order by dlan",
                                         "order by dap",
                                         "order by dft",
                                         "order by clipar.pardes",
                                         "order by valor",
                                         "order by nfinfnum",
                                         "order by pvcod"};
    // The order's items on a live invoice of its customer: a cancelled
    // invoice invoiced nothing.
    const QString itens = QStringLiteral(
        "nfi join nf on nfnum = nfinfnum and nfserie = nfinfserie and nfparcod = nfinfparcod and nfempparcod = "
        "nfinfempparcod and nfsta <> 'EX' where nfippcod = pvcod and nfinfparcod = pvcliparcod and nfinfempparcod = "
        "pvempparcod");
    // One row per order of the current company: the first date of each
    // status (an order approved or invoiced again keeps its first), its value
    // once however many invoices it was split into, and the first of their
    // numbers.
    ConsultaMontada c;
    // The three status joins are inner joins, so an order with no history row for any one of the
    // three statuses is dropped. The having of each period drops orders whose first date falls
    // outside it. Only orders whose current status is 'FT' and which have at least one item on an
    // invoice not marked 'EX' remain.
    c.Linha(QStringLiteral(
                "select pvcod,clipar.parcod as CliCod,clipar.pardes as cliDes,pvvt as Valor,dlan,dap,dft,"
                "(select min(nfinfnum) from ") + itens + QStringLiteral(") as nfinfnum,rcapar.parcod as rcaCod,rcapar.pardes as rcaDes from pv "
                "join (select pvspvcod as planpvcod,pvspvempparcod as planpvempparcod,min(pvsdhi) as dlan from pvs "
                "where pvspvsta in ('AP') group by pvspvcod,pvspvempparcod ")
            + periodoMeta(filtro.qualquerVenda, filtro.vendaInicio, filtro.vendaFim)
            + QStringLiteral(
                " ) as plan on pvsta = 'FT' and pvcod=planpvcod and pvempparcod=planpvempparcod "
                "join (select pvspvcod as pappvcod,pvspvempparcod as pappvempparcod,min(pvsdhi) as dap "
                "from pvs "
                "where pvspvsta in ('AA') group by pvspvcod,pvspvempparcod) as pap on pvcod=pappvcod and "
                "pvempparcod=pappvempparcod "
                "join (select pvspvcod as pftpvcod,pvspvempparcod as pftpvempparcod,min(pvsdhi) as dft "
                "from pvs "
                "where pvspvsta in ('FT') group by pvspvcod,pvspvempparcod ")
            + periodoMeta(filtro.qualquerFaturamento, filtro.faturamentoInicio, filtro.faturamentoFim)
            + QStringLiteral(
                ") as pft on pvcod=pftpvcod and pvempparcod=pftpvempparcod "
                "join par clipar on pvcliparcod = clipar.parcod "
                "join par rcapar on pvparcod = rcapar.parcod "
                "where exists (select 1 from ") + itens + QStringLiteral(") "));
    // The current company is always filtered, whatever the filter holds.
    c.Valor(QStringLiteral("and pvempparcod = "), CodigoEmpresa, QStringLiteral(" "));
    // Zero or a negative code leaves every representative in.
    if (filtro.representante > 0)
        c.Valor(QStringLiteral("and pvparcod = "), filtro.representante, QStringLiteral(" "));
    if (filtro.ordem > 0 && filtro.ordem < int(std::size(ordens)))
        c.Linha(QString::fromLatin1(ordens[filtro.ordem]));
    return c;
}

RelMetaFat::RelMetaFat(TDataSet *pedidos, bool comRepresentante, const QString &empresa, const QString &dataCidade)
    : m_pedidos(pedidos), m_comRepresentante(comRepresentante), m_empresa(empresa), m_dataCidade(dataCidade)
{
}

void RelMetaFat::texto(double x, double y, const QString &t, bool negrito)
{
    // The size 0 and the empty font name are not applied, so the text keeps the font that
    // cabecalho or Desenha last set; 'e' anchors it at x.
    TextoRave(m_desenho->Canvas(), t, QString(), y, x, 0, 0, negrito, u'e');
}

void RelMetaFat::regua(double y)
{
    // Moves the drawing's Y before the rule, which spans the full page width.
    m_desenho->Y = y;
    m_desenho->Regua(0, kLarguraPagina);
}

void RelMetaFat::cabecalho()
{
    // The header is written in Arial 10; the font is set back to Verdana 8 at the end for the rows
    // that follow.
    TFont *fonte = m_desenho->Canvas().Font();
    fonte->SetName(QStringLiteral("Arial"));
    fonte->SetSize(10);
    texto(0.05, 0.5, m_empresa, true);
    texto(5.0, 0.5, QStringLiteral("Pagina: ") + QString::number(m_desenho->Pagina), true);
    texto(0.05, 0.75, QStringLiteral("META DE FATURAMENTO"), true);
    texto(5.0, 0.75, m_dataCidade, true);
    if (m_comRepresentante) {
        // Eof and Bof together mean the query returned no rows, so the field is not read. At a
        // page break the name comes from the row just drawn, since the break happens before Next.
        const bool vazio = m_pedidos->Eof() && m_pedidos->Bof();
        texto(0.05, 1.0, QStringLiteral("VENDENDOR:"), true);
        texto(1.0, 1.0, vazio ? QString() : m_pedidos->FieldByName(QStringLiteral("rcades"))->AsString(), true);
    }
    regua(1.1);
    const std::pair<double, const char *> titulos[] = {{0.05, "Cod."},     {0.7, "Cliente"}, {3.3, "Confirm."},
                                                       {4.2, "Aprov."},    {5.1, "Fat."},    {6.0, "NF"},
                                                       {6.5, "Ped"},       {7.0, "RCA"}};
    for (const auto &[x, t] : titulos)
        texto(x, 1.5, QString::fromUtf8(t), true);
    fonte->SetName(QStringLiteral("Verdana"));
    fonte->SetSize(8);
}

void RelMetaFat::Desenha(CanvasRave &canvas)
{
    // The limit of 1e9 keeps the drawing from breaking pages itself: Desenha breaks them by
    // counting row lines.
    DesenhoRave desenho(canvas, 1e9, 0, kLarguraPagina, 8);
    m_desenho = &desenho;
    desenho.Pagina = 1;
    m_pedidos->First();
    cabecalho();
    Decimal soma;
    // The row line on the current page.
    int linha = kPrimeiraLinha;
    for (; !m_pedidos->Eof(); m_pedidos->Next()) {
        const double y = linha * kAlturaLinha;
        TDataSet *p = m_pedidos;
        TField *valor = p->FieldByName(QStringLiteral("valor"));
        texto(0.05, y, colunaMeta(p->FieldByName(QStringLiteral("clicod"))->AsString(), 10), false);
        texto(0.7, y, colunaMeta(p->FieldByName(QStringLiteral("clides"))->AsString(), 33), false);
        texto(3.3, y, colunaMeta(dataMeta(p, "dlan"), 10), false);
        texto(4.2, y, colunaMeta(dataMeta(p, "dap"), 10), false);
        texto(5.1, y, colunaMeta(dataMeta(p, "dft"), 10), false);
        texto(6.0, y, colunaMeta(p->FieldByName(QStringLiteral("nfinfnum"))->AsString(), 7), false);
        texto(6.5, y, colunaMeta(p->FieldByName(QStringLiteral("pvcod"))->AsString(), 7), false);
        texto(7.0, y, colunaMeta(VariantParaTexto(valor->Value()), 33), false);
        // The total adds each value as a Decimal, while the column shows its variant as text.
        soma += valor->AsDecimal();
        if (linha + 1 > kUltimaLinha) {
            ++desenho.Pagina;
            canvas.NewPage();
            cabecalho();
            linha = kPrimeiraLinha;
        } else {
            ++linha;
        }
    }
    regua(linha * kAlturaLinha - kAlturaLinha + 0.1);
    const double y = (linha + 1) * kAlturaLinha;
    TFont *fonte = canvas.Font();
    fonte->SetName(QStringLiteral("Arial"));
    fonte->SetSize(10);
    texto(6.5, y, QStringLiteral("Total:"), true);
    fonte->SetName(QStringLiteral("Verdana"));
    fonte->SetSize(8);
    texto(7.0, y, VariantParaTexto(soma.toVariant()), false);
    regua(y + 0.1);
    // The drawing is local to this call, so the pointer is cleared before it goes out of scope.
    m_desenho = nullptr;
}

} // namespace kv
