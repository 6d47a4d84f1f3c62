/*
 * Reads the invoices of a set of loadings with their receivable instalments, and draws them as a
 * delivery manifest on a report canvas. LeNotasRomaneio runs two statements: first all instalments
 * of those invoices, kept in a hash by customer, number and series; then the invoices, each given
 * its list from the hash. DesenhaRomaneio walks the invoices in list order through the private
 * Romaneio class. That class tracks the current invoice and the vertical position, breaks pages,
 * and accumulates per-locality and per-loading totals, closing a group whenever the loading or
 * locality differs from the previous invoice.
 */
#include "logistics/loading/RomaneioEntrega.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/report/CanvasRave.h"

#include <QHash>
#include <QVariantList>

#include <map>

namespace kv {

std::vector<NotaRomaneio> LeNotasRomaneio(const QString &condicaoCarregamentos, int empresa)
{
    std::vector<NotaRomaneio> notas;
    // The condition comes from the range routines: numbers only.
    // A parameter is bound once per placeholder, hence the company's own.
    const auto notasDosCarregamentos = [&](const char *parametroEmpresa) {
        // The fragment ends with a space, so the caller can append a join or a closing parenthesis
        // directly after it.
        return QStringLiteral("from nf join opnf on ") + condicaoCarregamentos + QStringLiteral(" and nfempparcod = ")
               + QLatin1String(parametroEmpresa) + QStringLiteral(" and nfsta <> 'EX' and nfopnfcod = opnfcod ");
    };
    // The invoices' instalments in one statement, kept by customer, number
    // and series, rather than one statement per invoice.
    QHash<QString, std::vector<ParcelaRomaneio>> parcelasDaNota;
    // The same key is built from both statements' columns, with only the series trimmed. For
    // example, customer 15, number 120 and series "1 " give "15|120|1".
    const auto chaveNota = [](const QVariant &cliente, const QVariant &numero, const QVariant &serie) {
        return cliente.toString() + u'|' + numero.toString() + u'|' + serie.toString().trimmed();
    };
    // The company is bound twice: :0 for the receivables' company and :1 inside the subquery.
    // Ordering by due date, then instalment code, makes each invoice's list come out in due-date
    // order.
    const auto parcelas = AbreConsulta(
        QStringLiteral("select cprparcod,cprdocnum,cprdocserie,tctdoc,cprpgdvenc,cprpgv from cpr join cprpg on cprcod = "
                       "cprpgcprcod and cprpgcprempparcod = cprempparcod join tc on tccod = cprpgtccod "
                       "where cprempparcod = :0 and (cprparcod, cprdocnum, cprdocserie) in "
                       "(select nfparcod, nfnum, nfserie ")
            + notasDosCarregamentos(":1") + QStringLiteral(") order by cprpgdvenc, cprpgcod"),
        QVariantList{empresa, empresa});
    for (; !parcelas->Eof(); parcelas->Next()) {
        auto campo = [&](const char *nome) { return parcelas->FieldByName(QLatin1String(nome)); };
        parcelasDaNota[chaveNota(campo("cprparcod")->Value(), campo("cprdocnum")->Value(), campo("cprdocserie")->Value())]
            .push_back(ParcelaRomaneio{campo("tctdoc")->AsString(), campo("cprpgdvenc")->AsDate(),
                                       campo("cprpgv")->AsDecimal()});
    }
    // The order (loading ordering, locality, customer, number, series) decides how Desenha groups
    // the manifest. The payment plan is taken from any one order among the invoice's items, since
    // the subquery has limit 1 and no ordering.
    const auto q = AbreConsulta(
        QStringLiteral("select distinct nfnum,nfserie,nfparcod,nfempparcod,nfpvcarcod,cliloccod,pardes,"
                       "nf_car_ordenacao,nfrcaparcod,parfone,"
                       "(select locdes from loc where loccod = cliloccod) as locdes,"
                       "(select parfan from par r where r.parcod = nfrcaparcod) as rcafan,"
                       "(select parcel from par r where r.parcod = nfrcaparcod) as rcacel,"
                       "(select ppdes from nfi join pv on pvempparcod = nfinfempparcod and pvcod = nfippcod "
                       "join pp on ppcod = pvppcod "
                       "where nfinfnum = nfnum and nfinfparcod = nfparcod and nfinfempparcod = nfempparcod "
                       "and nfinfserie = nfserie limit 1) as ppdes ")
            + notasDosCarregamentos(":0")
            + QStringLiteral("join cli on nfparcod = cliparcod join par on nfparcod = parcod "
                             "order by nf_car_ordenacao,cliloccod,nfparcod,nfnum,nfserie"),
        empresa);
    for (; !q->Eof(); q->Next()) {
        auto campo = [&](const char *nome) { return q->FieldByName(QLatin1String(nome)); };
        NotaRomaneio n;
        n.carregamento = campo("nfpvcarcod")->AsInteger();
        n.localidade = campo("cliloccod")->AsInteger();
        n.localidadeDes = campo("locdes")->AsString();
        n.cliente = campo("nfparcod")->AsInteger();
        n.clienteDes = campo("pardes")->AsString();
        n.fone = campo("parfone")->AsString();
        n.numero = campo("nfnum")->AsInteger();
        n.rca = campo("nfrcaparcod")->AsInteger();
        n.rcaFantasia = campo("rcafan")->AsString();
        n.rcaCelular = campo("rcacel")->AsString();
        n.plano = campo("ppdes")->AsString();
        // An invoice with no instalments gets an empty list here. It still prints and counts as a
        // note, but adds nothing to the totals.
        n.parcelas =
            parcelasDaNota.value(chaveNota(campo("nfparcod")->Value(), campo("nfnum")->Value(), campo("nfserie")->Value()));
        notas.push_back(std::move(n));
    }
    return notas;
}

CabecalhoRomaneio LeCabecalhoRomaneio(int carregamento, int empresa)
{
    CabecalhoRomaneio c;
    const QVariantList chave{carregamento, empresa};
    // Rows come in start order, so only the first row is read: the loading's earliest history
    // start. The date stays null when the loading has no history.
    const auto data = AbreConsulta(
        QStringLiteral("select carsdhi from cars where carscarcod = :0 and carscarempparcod = :1 order by carsdhi"),
        chave);
    if (!data->Eof())
        c.data = data->FieldByName(QStringLiteral("carsdhi"))->AsDateTime().date();
    // The driver is the one on any one of the loading's invoices, because of limit 1.
    c.motorista = RetornaValor(QStringLiteral("select pardes from par join nf on parcod = nfmotcod "
                                              "and nfpvcarcod = :0 and nfempparcod = :1 limit 1"),
                               chave)
                      .toString();
    return c;
}

namespace {

// Positions are in the canvas's units. A block reaching y 20 goes to a new page, and rules run
// from x 1 to 28.5.
constexpr double kLimite = 20.0;
constexpr double kDireita = 28.5;

class Romaneio
{
public:
    // Only a reference to the caller's header function is kept. DesenhaRomaneio uses the object
    // within its own call, so the reference stays valid.
    Romaneio(CanvasRave &canvas, const std::function<CabecalhoRomaneio(int)> &cabecalho)
        : m_canvas(canvas), m_cabecalho(cabecalho)
    {
        m_canvas.Font()->SetName(QStringLiteral("Verdana"));
    }

    void Desenha(const std::vector<NotaRomaneio> &notas)
    {
        // front() needs a non-empty list, which DesenhaRomaneio checks before drawing.
        const NotaRomaneio &primeira = notas.front();
        m_nota = &primeira;
        cabecalho();
        cabecalhoLocalidade();
        for (const NotaRomaneio &n : notas) {
            // Suppose the invoices are (loading 5, locality 10), (5, 10), (5, 12), (7, 12). The
            // second continues the group. The third closes locality 10 and opens 12. The fourth
            // closes locality 12 and loading 5, then opens locality 12 for loading 7. A new
            // loading repeats only the locality header; its page header appears at the next page
            // break.
            if (n.carregamento != m_nota->carregamento) {
                // m_nota still points at the closing group here. A page break inside the totals
                // therefore repeats that group's headers, and the new invoice becomes current only
                // afterwards.
                totaisLocalidade();
                totaisCarregamento();
                m_nota = &n;
                cabecalhoLocalidade();
            } else if (n.localidade != m_nota->localidade) {
                totaisLocalidade();
                m_nota = &n;
                cabecalhoLocalidade();
            }
            m_nota = &n;
            detalhe(n);
        }
        totaisLocalidade();
        totaisCarregamento();
    }

private:
    void fonte(int tamanho, bool negrito)
    {
        m_canvas.Font()->SetSize(tamanho);
        m_canvas.Font()->SetStyle(negrito ? TFontStyles(fsBold) : TFontStyles(0));
    }
    void texto(double x, const QString &t) { m_canvas.PrintLeft(x, m_y, t); }
    // Every line advances by the canvas's line height plus 0.1.
    void proximaLinha() { m_y += m_canvas.LineHeight() + 0.1; }
    void regua()
    {
        m_canvas.MoveTo(1, m_y);
        m_canvas.LineTo(kDireita, m_y);
        proximaLinha();
    }
    // A block needing `altura` below y that would reach the limit goes to a
    // new page, which repeats the loading's and the locality's headers.
    void reserva(double altura)
    {
        // The test is strict, so a block ending exactly at the limit also breaks to a new page.
        if (m_y + altura < kLimite)
            return;
        regua();
        m_canvas.NewPage();
        cabecalho();
        cabecalhoLocalidade();
    }
    static QString valor(const Decimal &v) { return v.format(u"#,##0.00"); }

    void cabecalho()
    {
        // Each page header restarts at y 1. Without a header function, the date and driver print
        // blank. The loading is zero-padded to seven digits: 42 gives "0000042".
        m_y = 1;
        const CabecalhoRomaneio c = m_cabecalho ? m_cabecalho(m_nota->carregamento) : CabecalhoRomaneio{};
        fonte(10, true);
        texto(1, QStringLiteral("Romaneio de entrega"));
        proximaLinha();
        fonte(10, false);
        texto(1, QStringLiteral("Carregamento: ") + QStringLiteral("%1").arg(m_nota->carregamento, 7, 10, QLatin1Char('0')));
        texto(10, QStringLiteral("Data:   ") + c.data.toString(QStringLiteral("dd/MM/yyyy")));
        proximaLinha();
        texto(1, QStringLiteral("Motorista: ") + c.motorista);
        texto(10, QStringLiteral("Veículo:"));
        proximaLinha();
        regua();
    }
    void cabecalhoLocalidade()
    {
        fonte(12, true);
        texto(1, QString::number(m_nota->localidade) + QStringLiteral(" - ") + m_nota->localidadeDes);
        proximaLinha();
        fonte(8, false);
        // These x positions match the columns that detalhe and parcela write to.
        const std::pair<double, const char *> titulos[] = {{1, "CLIENTE"}, {13, "NF"},   {15, "COB."},
                                                           {16, "Dt. Venc."}, {19, "Valor"}, {21, "Plano pagto."},
                                                           {24, "R.C.A."}};
        for (const auto &[x, t] : titulos)
            texto(x, QString::fromUtf8(t));
        proximaLinha();
    }
    void parcela(const ParcelaRomaneio &p)
    {
        texto(15, p.tipo);
        texto(16, p.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
        texto(19, valor(p.valor));
        // Only instalments actually drawn add to the locality's value.
        m_valorLocalidade += p.valor;
    }
    void detalhe(const NotaRomaneio &n)
    {
        fonte(8, false);
        // Every instalment takes a line of its own after the first.
        const double linha = m_canvas.LineHeight() + 0.1;
        // The first instalment shares the invoice's line. The reserve is the larger of 2 and the
        // line count times the line height: with 3 instalments and a line height of 0.5, that is
        // 1.5, so 2 is reserved.
        const size_t linhas = std::max<size_t>(1, n.parcelas.size());
        reserva(std::max(2.0, double(linhas) * linha));
        // The font is set again because a page break in reserva draws headers in other fonts.
        fonte(8, false);
        texto(1, QString::number(n.cliente));
        texto(2, n.clienteDes);
        texto(10, n.fone);
        texto(13, QString::number(n.numero));
        if (!n.parcelas.empty())
            parcela(n.parcelas.front());
        texto(21, n.plano);
        texto(24, QString::number(n.rca));
        texto(25, n.rcaFantasia);
        texto(27, n.rcaCelular);
        proximaLinha();
        for (size_t i = 1; i < n.parcelas.size(); ++i) {
            parcela(n.parcelas[i]);
            proximaLinha();
        }
        ++m_notasLocalidade;
    }
    void totaisLocalidade()
    {
        fonte(8, true);
        // The reserve comes first, so a page break happens before the totals line. The font is
        // then set again for the same reason as in detalhe.
        reserva(3);
        fonte(8, true);
        texto(1, QStringLiteral("Total da Localidade :"));
        texto(13, QString::number(m_notasLocalidade) + QStringLiteral(" nota(s)"));
        texto(19, valor(m_valorLocalidade));
        proximaLinha();
        regua();
        // Locality counts roll into the loading's counts and are reset, so the next locality
        // starts from zero.
        m_notasCarregamento += m_notasLocalidade;
        m_valorCarregamento += m_valorLocalidade;
        m_notasLocalidade = 0;
        m_valorLocalidade = Decimal();
    }
    void totaisCarregamento()
    {
        fonte(10, true);
        reserva(3);
        fonte(10, true);
        texto(1, QStringLiteral("Total do Carregamento"));
        texto(13, QString::number(m_notasCarregamento));
        texto(19, valor(m_valorCarregamento));
        proximaLinha();
        // The loading's counts are reset after printing, so the next loading in the list starts
        // its totals from zero.
        m_notasCarregamento = 0;
        m_valorCarregamento = Decimal();
    }

    CanvasRave &m_canvas;
    const std::function<CabecalhoRomaneio(int)> &m_cabecalho;
    const NotaRomaneio *m_nota = nullptr;
    double m_y = 1;
    int m_notasLocalidade = 0, m_notasCarregamento = 0;
    Decimal m_valorLocalidade, m_valorCarregamento;
};

} // namespace

void DesenhaRomaneio(CanvasRave &canvas, const std::vector<NotaRomaneio> &notas,
                     const std::function<CabecalhoRomaneio(int carregamento)> &cabecalho)
{
    // An empty list draws nothing, not even a page header.
    if (notas.empty())
        return;
    Romaneio(canvas, cabecalho).Desenha(notas);
}

} // namespace kv
