/*
 * Lists a company's saleable packagings with unit and box prices from one price book, grouped
 * under brand and subcategory headings on portrait pages, and counts the lines printed.
 * ColunaPrecoLivro finds the book's price column. SqlSugCad, with TabelaCanalSugCad, turns that
 * column and the filters into the query whose rows RelSugCad::Desenha draws. m_marca and
 * m_subcategoria hold the group whose headings are on the page, and linha compares each row with
 * them to decide whether to print, add a heading or turn the page.
 */
#include "reports/SugCad.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "logistics/maps/DesenhoRave.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/CanvasRave.h"
#include "platform/report/Relatorio.h"
#include "reports/DesenhoRelatorio.h"
#include "reports/TFrmRelEst.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace kv {

namespace sugcad {

// Portrait A4 in centimetres; every text sits 0.3 cm right of its column.
constexpr double kLimiteSugCad = 30.0;
constexpr double kMargemTexto = 0.3;
constexpr double kReguaDe = 0.3, kReguaAte = 20.8;

// With the last argument true, Alinha may cut; larguraMinima pads only, so dates and titles stay
// whole.
QString larguraFixa(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("e"), true);
}

QString larguraMinima(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("e"), false);
}

// A null code reads as 0, distinct from the -1 that Desenha starts with.
qint64 codigoCampo(TDataSet *d, const char *nome)
{
    TField *f = d->FieldByName(QLatin1String(nome));
    return f->IsNull() ? 0 : f->AsDecimal().toInt64();
}

QString textoSugCad(TDataSet *d, const char *nome)
{
    return d->FieldByName(QLatin1String(nome))->AsString();
}

} // namespace sugcad
using namespace sugcad;

// Channels 0 to 2 pick one of three price tables, and non-contributors use the _ncontr variant,
// e.g. canal 1 with contribuinte false gives tp_bl_ncontr; any other channel throws.
QString TabelaCanalSugCad(int canal, bool contribuinte)
{
    static const char *const tabelas[] = {"tp_tl", "tp_bl", "tp_av"};
    if (canal < 0 || canal > 2)
        throw Exception(QStringLiteral("Canal de atendimento inválido."));
    return QString::fromLatin1(tabelas[canal]) + (contribuinte ? QString() : QStringLiteral("_ncontr"));
}

// Takes the book's price-column code with the smallest clpqtdedias, trimmed; SqlSugCad rejects
// anything that is not 1 to 9 digits.
QString ColunaPrecoLivro(qint64 livro)
{
    return RetornaValor(QStringLiteral("select lpclpclpcod  from lpclp join clp on lpclplpcod=:0 and "
                                       "lpclpclpcod=clpcod order by clpqtdedias limit 1 "),
                        livro)
        .toString()
        .trimmed();
}

ConsultaMontada SqlSugCad(const FiltroSugCad &filtro, const QString &coluna)
{
    // The column and the channel table become names in the statement: only
    // a price-column code and the known tables may.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
    if (!digitos.match(coluna).hasMatch())
        throw Exception(QStringLiteral("O livro de preço %1 não tem coluna de preço.").arg(filtro.livro));
    const QString tabela = TabelaCanalSugCad(filtro.canal, filtro.contribuinte);
    ConsultaMontada c;
    // With column 3 the box price vcx reads tp_cl_3 and the unit price vun reads tp_cl_3/uvediv.
    c.Linha(QStringLiteral("select cast('X' as char(1)) as X,marcascod,marcasdes,scatcod,scatdes,uve_cod_barras,"
                           "cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,proref,uvemult,"
                           "tp_cl_")
            + coluna + QStringLiteral("/uvediv as vun,") + QStringLiteral("tp_cl_") + coluna
            + QStringLiteral(" as vcx,uveestprocod,uvessegcod,uveun,uveestempparcod "));
    c.Valor(QStringLiteral("from uve join est on uveestprocod=estprocod and estdispven='S' and uveestempparcod="),
            filtro.empresa, QStringLiteral(" and uveestempparcod=estempparcod "));
    c.Linha(QStringLiteral("join app on estappcod=appcod and appcom='S' join pro on uveestprocod = procod "));
    if (filtro.fornecedor > 0) {
        // Main and alternative suppliers alike.
        c.Valor(QStringLiteral("join  (select distinct fpeprocod,fpeempparcod,fpeforparcod from fpe where "
                               "fpeforparcod = "),
                filtro.fornecedor);
        c.Valor(QStringLiteral(" union select distinct faeprocod,faeempparcod,faeforparcod from fae where "
                               "faeforparcod = "),
                filtro.fornecedor, QStringLiteral(") as forn on forn.fpeprocod = estprocod  "));
    }
    c.Linha(QStringLiteral(
        "join seg on prosegcod=segcod join marcas on promarcascod=marcascod join scat on segscatcod=scatcod "
        "join cat on scatcatcod=catcod join secp on catsecpcod=secpcod "
        // A product's saleable packagings of more than one unit; only when it
        // has none, its one-unit ones.
        "join (select pr,mult from ((select uveestprocod as pr,uvemult as mult from uve "
        "where uvecom='S' and uvemult>1) union (select uveestprocod,1 from ((select uveestprocod from uve "
        "where uvecom='S' and uvemult=1) except (select uveestprocod from uve where uvecom='S' and uvemult>1)) as a)) "
        "as b order by pr,mult) as c on uveestprocod=pr and uvemult=mult "
        " join sseg on ssegcod = uvessegcod join ")
            + tabela);
    c.Valor(QStringLiteral(" on tl_cl_lpcod = "), filtro.livro,
            QStringLiteral(" and tp_cl_procod = procod  and tp_cl_ssegcod = ssegcod where uvecom='S'"));
    // Each code narrows the list only when above 0; 0 leaves that level unfiltered.
    const std::pair<const char *, qint64> filtros[] = {
        {" and secpdeppcod = ", filtro.departamento}, {" and secpcod =", filtro.secao},
        {" and catcod =", filtro.categoria},          {" and scatcod =", filtro.subcategoria},
        {" and segcod =", filtro.segmento},           {" and promarcascod =", filtro.marca},
    };
    for (const auto &[texto, codigo] : filtros)
        if (codigo > 0)
            c.Valor(QString::fromLatin1(texto), codigo);
    // Sorting by brand, then subcategory description, makes each group's rows come in runs, so
    // linha draws a heading where a run starts.
    c.Linha(QStringLiteral(" order by marcasdes,scatdes,prodes,uveseq"));
    return c;
}

RelSugCad::RelSugCad(TDataSet *linhas, const QString &titulo, const QString &livro, const QString &dataCidade,
                     const QString &logo)
    : m_linhas(linhas), m_titulo(titulo), m_livro(livro), m_dataCidade(dataCidade), m_logo(logo)
{
}

void RelSugCad::texto(double x, const QString &t, QChar alinhamento, bool negrito, int tamanho, bool avanca)
{
    // Every text is shifted by kMargemTexto, so the x values callers pass are column edges.
    EscreveRave(*m_desenho, x + kMargemTexto, t, alinhamento, negrito, tamanho, avanca);
}

void RelSugCad::regua()
{
    m_desenho->TracaLinha();
}

double RelSugCad::centro(const QString &texto)
{
    // Moves left 0.1 cm per character from 10 cm, capped at the 20 characters its callers cut to:
    // a 12-character name starts at 8.8, and a name of 20 or more at 8.0.
    return 10 - std::min<qsizetype>(texto.size(), 20) / 10.0;
}

void RelSugCad::cabecalho()
{
    DesenhoRave &d = *m_desenho;
    d.Y = 0.3;
    regua();
    // A missing or unreadable logo is skipped and the heading is drawn without it.
    if (QFileInfo::exists(m_logo)) {
        const QImage logo(m_logo);
        if (!logo.isNull()) {
            // The picture is drawn in points on the page's painter.
            const double pt = 72.0 / 2.54;
            // Covers 1.2 to 5.5 cm across and 0.3 to 1.3 cm down, converted at 72 points per 2.54
            // cm.
            d.Canvas().Painter()->drawImage(QRectF(QPointF(1.2 * pt, 0.3 * pt), QPointF(5.5 * pt, 1.3 * pt)), logo);
        }
    }
    texto(21.0, larguraMinima(m_dataCidade, 40), u'd', false, 10, true);
    texto(8.0, larguraMinima(m_titulo, 30), u'e', true, 10, true);
    texto(20.5,
          larguraMinima(QStringLiteral("Pagina: ") + QStringLiteral("%1").arg(d.Pagina, 4, 10, QLatin1Char('0')), 15),
          u'd', false, 10, true);
    texto(0.3, larguraMinima(QStringLiteral("Livro de preço: "), 15), u'e', true, 10);
    texto(4.0, m_livro, u'e', true, 10, true);
    texto(0.3, larguraFixa(QStringLiteral("Cód. Barra"), 10), u'e', true, 10);
    texto(2.5, larguraFixa(QStringLiteral("Descrição"), 20), u'e', true, 10);
    texto(12.7, larguraFixa(QStringLiteral("Cod. Pro."), 10), u'e', true, 10);
    texto(14.8, larguraFixa(QStringLiteral("Emb."), 10), u'e', true, 10);
    texto(16.0, larguraFixa(QStringLiteral("Preço Un."), 10), u'e', true, 10);
    texto(18.0, larguraFixa(QStringLiteral("Preço Cx"), 15), u'e', true, 10);
    d.Y += d.Canvas().LineHeight() - 0.3;
    ReguaDupla(d, kReguaDe, kReguaAte);
    // Ends with the current group's headings, so a page turned mid-group repeats them.
    cabecalhoMarca();
}

void RelSugCad::cabecalhoMarca()
{
    DesenhoRave &d = *m_desenho;
    regua();
    d.Y += d.Canvas().LineHeight() - 0.2;
    texto(centro(m_marcaDes), larguraFixa(m_marcaDes, 20), u'e', true, 12);
    d.Y += d.Canvas().LineHeight() - 0.3;
    cabecalhoSubcategoria();
}

void RelSugCad::cabecalhoSubcategoria()
{
    DesenhoRave &d = *m_desenho;
    regua();
    texto(centro(m_subcategoriaDes), larguraFixa(m_subcategoriaDes, 20), u'e', false, 10);
    d.Y += d.Canvas().LineHeight() - 0.3;
    regua();
}

void RelSugCad::linha()
{
    DesenhoRave &d = *m_desenho;
    const qint64 marca = codigoCampo(m_linhas, "marcascod");
    const qint64 subcategoria = codigoCampo(m_linhas, "scatcod");
    for (;;) {
        // Prints only with at least 2 cm left and when the row is in the group whose headings
        // show; otherwise the loop adds the missing heading or turns the page, then retries.
        if (d.Y + 2 < kLimiteSugCad && marca == m_marca && subcategoria == m_subcategoria) {
            TField *mult = m_linhas->FieldByName(QStringLiteral("uvemult"));
            texto(0.3, larguraFixa(textoSugCad(m_linhas, "uve_cod_barras"), 20), u'e', false, 8);
            texto(3.2, larguraFixa(textoSugCad(m_linhas, "prodes"), 50), u'e', false, 8);
            texto(12.7, larguraFixa(textoSugCad(m_linhas, "proref"), 10), u'e', false, 8);
            texto(14.8, larguraFixa(mult->AsDecimal().format(u"0.####"), 10), u'e', false, 8);
            const auto preco = [&](const char *campo) {
                return larguraFixa(m_linhas->FieldByName(QLatin1String(campo))->AsDecimal().format(u"#,##0.00"), 10);
            };
            texto(16.0, preco("vun"), u'e', false, 8);
            texto(18.0, preco("vcx"), u'e', false, 8, true);
            ++m_impressos;
            return;
        }
        // A new brand also resets the subcategory, since cabecalhoMarca draws both headings. A
        // heading may still go near the bottom, and the next pass then turns the page, where
        // cabecalho repeats the new group.
        if (marca != m_marca && d.Y < kLimiteSugCad) {
            m_marca = marca;
            m_marcaDes = textoSugCad(m_linhas, "marcasdes");
            m_subcategoria = subcategoria;
            m_subcategoriaDes = textoSugCad(m_linhas, "scatdes");
            cabecalhoMarca();
        } else if (subcategoria != m_subcategoria && d.Y < kLimiteSugCad) {
            m_subcategoria = subcategoria;
            m_subcategoriaDes = textoSugCad(m_linhas, "scatdes");
            cabecalhoSubcategoria();
        } else {
            d.NovaPagina();
        }
    }
}

void RelSugCad::totais()
{
    DesenhoRave &d = *m_desenho;
    // Needs 3 cm for the totals block.
    if (d.Y + 3 >= kLimiteSugCad)
        d.NovaPagina();
    regua();
    d.Y += d.Canvas().LineHeight() - 0.2;
    texto(0.3, QStringLiteral("Totais:"), u'e', true, 10);
    texto(2.0, QString::number(m_impressos) + QStringLiteral(" Ítens"), u'e', true, 10);
    d.Y += d.Canvas().LineHeight() - 0.3;
    regua();
    texto(0.3, QStringLiteral(" "), u'e', false, 10, true);
}

void RelSugCad::Desenha(CanvasRave &canvas)
{
    DesenhoRave desenho(canvas, kLimiteSugCad, kReguaDe, kReguaAte, 8);
    m_desenho = &desenho;
    m_impressos = 0;
    // -1 matches no code, since codigoCampo maps null to 0.
    m_marca = m_subcategoria = -1;
    m_marcaDes.clear();
    m_subcategoriaDes.clear();
    desenho.Cabecalho = [this] { cabecalho(); };
    desenho.Pagina = 1;
    m_linhas->First();
    // The first page's headings are those of the first row (empty without
    // rows).
    if (!m_linhas->Eof()) {
        // Preloading the first group lets cabecalho head it, so linha finds the first row already
        // in the current group and does not head it again.
        m_marca = codigoCampo(m_linhas, "marcascod");
        m_marcaDes = textoSugCad(m_linhas, "marcasdes");
        m_subcategoria = codigoCampo(m_linhas, "scatcod");
        m_subcategoriaDes = textoSugCad(m_linhas, "scatdes");
    }
    // Page 1 is headed directly; later pages go through the callback set above.
    cabecalho();
    for (; !m_linhas->Eof(); m_linhas->Next())
        linha();
    totais();
    m_desenho = nullptr;
}

} // namespace kv
