// The report separation maps of map layouts 5 to 10, drawn in centimetres on
// A4: page header, routes and vehicles, the item lines grouped by stock
// address or order with their subtotals, and the closing block.

#include "logistics/maps/DesenhoRave.h"
#include "logistics/maps/TDMMapa.h"

#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/report/CanvasRave.h"

#include <memory>

using kv::Campo;
using kv::Decimal;

namespace {

// Joined into the route, weight and order-list queries: only orders whose operation has nature 'S'
// and status GC or G take part there.
const QString kSaidas = QStringLiteral(" join opnf on opnfcod = pvopnfcod and opnfnat = 'S' and opnfsta in ('GC','G') ");

// A sum as a plain number: no grouping, decimal comma when it has decimals.
QString NumeroSimples(const Decimal &v)
{
    return v.toString().replace(u'.', u',');
}

// Draws one separation map in a single Executa call. The layout number chosen in the constructor
// picks positions, font sizes, columns and totals. The page-header callback captures this, so the
// object must stay in place while it draws.
class MapaSeparacao
{
public:
    // The page limit is 27, the rule runs from 0.3 to 40, and the base size is 12 for map 10 and
    // 10 otherwise. Map 10 also moves the emission column to 11.2 and uses size 10 for items. Map
    // 6 shifts the left columns to 0.9. Only map 5 is drawn without groups.
    MapaSeparacao(kv::CanvasRave &canvas, int mapa)
        : m_mapa(mapa), m_d(canvas, 27, 0.3, 40, mapa == 10 ? 12 : 10)
    {
        m_d.Cabecalho = [this] { cabecalho(); };
        m_x1 = mapa == 6 ? 0.9 : 0.7;
        m_x2 = mapa == 10 ? 11.2 : 13.2;
        m_s = mapa == 10 ? 12 : 10;
        m_xa = mapa == 6 ? 0.9 : 0.7;
        m_item = mapa == 10 ? 10 : 8;
        m_agrupado = mapa != 5;
    }

    void Executa()
    {
        // The fractional-quantity setting is read only for maps 6, 8 and 10; for the others it
        // stays false.
        if (m_mapa == 6 || m_mapa == 8 || m_mapa == 10)
            m_fracionada = RetornaValor(QStringLiteral("select conf_usa_qtde_frac from conf where confempparcod=:0"),
                                        CodigoEmpresa)
                               .toString() == QLatin1String("S");
        m_emissao = DataHoraServidor();
        // Both lists are parsed before anything is drawn, so a bad code raises while the canvas is
        // still empty; map 10's page header also needs m_carregamentos.
        m_carregamentos = kv::ListaCodigos(CarregamentosMapa);
        m_pedidos = kv::ListaCodigos(PedidosMapa);
        m_itens = AbreConsulta(SQLMapa);
        m_itens->DisableControls();
        cabecalho();
        if (m_agrupado) {
            rotasVeiculos();
            // The first key is taken before the loop, so the first item sees no change and prints
            // no empty subtotal. On an empty result the key is "0" for map 8 or empty text
            // otherwise, and a group header and a zero subtotal are still drawn.
            m_chave = chave();
            cabecalhoGrupo();
        }
        for (; !m_itens->Eof(); m_itens->Next())
            item();
        // Closes the last group, which no key change ever closes.
        if (m_agrupado)
            subtotal();
        resumo();
    }

private:
    // "pvcarcod in (...)" for a map of loadings, else "pvcod in (...)", the
    // codes bound from parameter `primeiro` on; the values go after the
    // company's parameter.
    QString restricao(int primeiro) const
    {
        // The test is on the raw text, not on the parsed list. A loading text of only commas
        // parses to no codes, so the clause becomes "pvcarcod in (null)" and matches nothing.
        if (!CarregamentosMapa.isEmpty())
            return QStringLiteral("pvcarcod in (") + kv::Marcadores(m_carregamentos, primeiro) + u')';
        return QStringLiteral("pvcod in (") + kv::Marcadores(m_pedidos, primeiro) + u')';
    }
    // codigos follows the same choice as restricao. comEmpresa puts the company first as :0, so
    // the codes start at :1, which is why callers pass restricao(1). Example: loadings {12, 7}
    // give the values [company, 12, 7] for "pvcarcod in (:1,:2)".
    QVariantList codigos() const { return CarregamentosMapa.isEmpty() ? m_pedidos : m_carregamentos; }
    QVariantList comEmpresa() const { return QVariantList{CodigoEmpresa} + codigos(); }

    QString chave() const
    {
        // Map 8 groups by order number; the others group by stock address. The key is read from
        // the current row as text, so it must be taken before Next moves on.
        if (m_mapa == 8)
            return m_itens->IsEmpty() ? QStringLiteral("0") : kv::TextoCampo(m_itens.get(), "pvcod");
        return m_itens->IsEmpty() ? QString() : kv::TextoCampo(m_itens.get(), "estend");
    }

    QString quantidade(bool fracionavel) const
    {
        // Two decimals with grouping only when the caller marks the item as fractionable and the
        // company setting is on; otherwise the whole-number mask. Maps 5 and 7 always pass false.
        return m_itens->FieldByName(QStringLiteral("qtde"))->AsDecimal().format(
            fracionavel && m_fracionada ? u"#,##0.00" : u"#0");
    }

    void cabecalho()
    {
        // Runs once at the start and then, through the Cabecalho callback, after every page
        // change. Setting Y here is what brings each page back to the top: 1.0 for map 6, 0.3 for
        // the others.
        m_d.Y = m_mapa == 6 ? 1.0 : 0.3;
        m_d.TracaLinha();
        m_d.ImprimeCampo(Campo(FantasiaEmpresa(), 52), false, m_x1, m_s);
        // Pagina has already been raised by NovaPagina when this runs after a break, so the second
        // page shows 2.
        m_d.ImprimeCampo(Campo(QStringLiteral("Pagina: ") + Decimal(m_d.Pagina).format(u"0000"), 15), true, 17.8,
                         m_s);
        QString titulo;
        if (m_mapa == 6)
            titulo = CarregamentosMapa.isEmpty()
                         ? QStringLiteral("MAPA DE SEPARAÇÃO")
                         : QStringLiteral("MAPA DE SEPARAÇÃO - CARREGAMENTO: ") + CarregamentosMapa;
        else
            titulo = CarregamentosMapa.isEmpty()
                         ? QStringLiteral("Mapa de separacao")
                         : QStringLiteral("Mapa de separacao - Carregamento: ") + CarregamentosMapa;
        m_d.ImprimeCampo(Campo(titulo, 43), false, m_x1, m_s, true);
        // Map 10 prints date and time; the others print the date only.
        const QString emissao = m_mapa == 10 ? QStringLiteral("Emissao: ") +
                                                   m_emissao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                             : QStringLiteral("Emissao:") +
                                                   m_emissao.toString(QStringLiteral("dd/MM/yyyy"));
        m_d.ImprimeCampo(Campo(emissao, 21) + QStringLiteral("Usuario:") + Alinha(LoginUsuario.toUpper(), 10,
                                                                                   QStringLiteral("d"), false),
                         true, m_x2, m_s);
        // Only map 10 adds the loadings' assembly (MT) and mapping (MP) times, at size 12.
        if (m_mapa == 10) {
            m_d.ImprimeCampo(Campo(QStringLiteral("Data/hora Montagem:   ") + momento(QStringLiteral("MT")), 21), true,
                             0.7, 12);
            m_d.ImprimeCampo(Campo(QStringLiteral("Data/hora Mapeamento: ") + momento(QStringLiteral("MP")), 21),
                             true, 0.7, 12);
        }
        m_d.TracaLinha();
        // Map 5 has no group headers, so its column titles sit in the page header and repeat on
        // every page.
        if (m_mapa == 5) {
            m_d.ImprimeCampo(Campo(QStringLiteral("Qtde"), 12), false, 0.7, 8, true);
            m_d.ImprimeCampo(Campo(QStringLiteral("UN"), 4), false, 2, 8, true);
            m_d.ImprimeCampo(Campo(QStringLiteral("Produto"), 12), false, 2.9, 8, true);
            m_d.ImprimeCampo(Campo(QStringLiteral("Embalagem"), 12), false, 16.3, 8, true);
            m_d.ImprimeCampo(Campo(QStringLiteral("Refer?cia"), 12), true, 15, 8, true);
            m_d.ImprimeCampo(Campo(QStringLiteral("Codigo"), 12), true, 19, 8, true);
        }
    }

    // The newest history row of the status among the map's loadings; the
    // emission time when there is none (a map by orders has none).
    QString momento(const QString &status) const
    {
        // The emission time is kept unless a history row is found. The values bind as :0 company,
        // :1 status and the loadings from :2 on, hence Marcadores(..., 2).
        QDateTime quando = m_emissao;
        if (!m_carregamentos.isEmpty()) {
            const QVariantList r =
                RetornaValor(QStringLiteral("select carscarcod, carsdhi from cars where carscarempparcod =:0  and "
                                            "carscarsta = :1 and carscarcod in (") +
                                 kv::Marcadores(m_carregamentos, 2) +
                                 QStringLiteral(") order by carsdhi desc limit 1"),
                             QVariantList{CodigoEmpresa, status} + m_carregamentos)
                    .toList();
            // Column 0 is the loading code; a zero or an empty result keeps the emission time.
            if (r.value(0).toLongLong() > 0)
                quando = r.value(1).toDateTime();
        }
        return quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }

    void rotasVeiculos()
    {
        // These defaults serve maps 7 and 8. Map 6 shifts every column and widens the route text;
        // map 10 only moves and widens the routes.
        double xl = 0.7, xr = 5, xv = 0.7, xp = 7, xm = 13;
        int wr = 52;
        if (m_mapa == 6) {
            xl = 0.9; xr = 5.5; wr = 55; xv = 0.9; xp = 10; xm = 14;
        } else if (m_mapa == 10) {
            xr = 5.5; wr = 55;
        }
        // The label does not advance, so the first route prints beside it at xr and each later
        // route goes on its own line.
        m_d.ImprimeCampo(Campo(QStringLiteral("Rota(s)/Localidade(s): "), 52), false, xl, m_s);
        auto rotas = AbreConsulta(
            QStringLiteral("select distinct rotacod,rotades,loccod,locdes from pv") + kSaidas +
                QStringLiteral("join cli on cliparcod = pvcliparcod join loc on loccod = cliloccod join rota on "
                               "rotacod = locrotacod where pvsta<>'EX' and pvempparcod = :0 and ") +
                restricao(1) + QStringLiteral(" Order by loccod,locdes"),
            comEmpresa());
        for (; !rotas->Eof(); rotas->Next())
            m_d.ImprimeCampo(Campo(kv::TextoCampo(rotas.get(), "rotacod") + QStringLiteral(" - ") +
                                       kv::TextoCampo(rotas.get(), "rotades") + u'/' + kv::TextoCampo(rotas.get(), "loccod") +
                                       QStringLiteral(" - ") + kv::TextoCampo(rotas.get(), "locdes"),
                                   wr),
                             true, xr, m_s);
        // Orders are numbered per company: in every map the vehicles are
        // those of this company's orders, never of another company's order
        // with the same number.
        auto veiculos = AbreConsulta(
            QStringLiteral("select distinct carveicod,veides,veimotcod,veiplaca,pardes from car join pv on pvcarcod "
                           "= carcod and pvempparcod = carempparcod left join vei on veicod = carveicod left join "
                           "par on veimotcod = parcod where pvempparcod = :0 and ") +
                restricao(1) + QStringLiteral(" Order by carveicod"),
            comEmpresa());
        // Three fields per vehicle; only the driver field advances the line.
        for (; !veiculos->Eof(); veiculos->Next()) {
            TDataSet *v = veiculos.get();
            m_d.ImprimeCampo(Campo(QStringLiteral("Veiculo: ") + kv::TextoCampo(v, "carveicod") + QStringLiteral(" - ") +
                                       kv::TextoCampo(v, "veides"),
                                   52),
                             false, xv, m_s);
            m_d.ImprimeCampo(Campo(QStringLiteral("placa: ") + kv::TextoCampo(v, "veiplaca"), 52), false, xp, m_s);
            m_d.ImprimeCampo(Campo(QStringLiteral("Motorista : ") + kv::TextoCampo(v, "veimotcod") + QStringLiteral(" - ") +
                                       kv::TextoCampo(v, "pardes"),
                                   52),
                             true, xm, m_s);
        }
        m_d.TracaLinha();
    }

    // A bold column title at the item size, 12 wide unless a width is given.
    void titulo(const QString &texto, double x, bool avanca = false, int largura = 12)
    {
        m_d.ImprimeCampo(Campo(texto, largura), avanca, x, m_item, true);
    }

    void cabecalhoGrupo()
    {
        m_d.TestaPagina();
        if (m_mapa == 8) {
            // Looks up the key's order with its client and sales rep. In the result, index 1 is
            // the client code, 2 the client name, 3 the rep code and 5 the rep's trade name. An
            // order that is not found leaves p empty, and these fields print as empty text.
            const QVariantList p =
                RetornaValor(QStringLiteral("select pvcod,pvcliparcod,c.pardes,pvparcod,r.pardes,r.parfan from pv "
                                            "join par c on c.parcod = pvcliparcod join par r on r.parcod = pvparcod "
                                            "where pvcod =:0 and pvempparcod = :1"),
                             QVariantList{m_chave.toLongLong(), CodigoEmpresa})
                    .toList();
            titulo(QStringLiteral("Cliente: "), 0.7);
            m_d.ImprimeCampo(Campo(p.value(2).toString() + QStringLiteral(" - ") + p.value(1).toString(), 12), false,
                             2, m_item);
            titulo(QStringLiteral("R.C.A.: "), 10);
            m_d.ImprimeCampo(Campo(p.value(5).toString() + QStringLiteral(" - ") + p.value(3).toString(), 12), false,
                             11.5, m_item);
            titulo(QStringLiteral("Pedido: "), 17);
            m_d.ImprimeCampo(Campo(m_chave, 12), false, 19, m_item);
            m_d.PulaLinha();
            titulo(QStringLiteral("Qtde"), 0.7);
            titulo(QStringLiteral("Qtde. Sep."), 2, false, 4);
            titulo(QStringLiteral("UN"), 4, false, 4);
            titulo(QStringLiteral("Produto"), 4.9);
            titulo(QStringLiteral("Codigo"), 19, true);
            return;
        }
        // The other grouped maps show the stock address on its own line, skip a line, then print
        // the column titles. Map 6 puts code and reference first.
        titulo(QStringLiteral("Endereçamento:"), m_xa);
        m_d.ImprimeCampo(Campo(m_chave, 12), true, 4, m_item);
        m_d.PulaLinha();
        if (m_mapa == 6) {
            titulo(QStringLiteral("Codigo"), 0.9);
            titulo(QStringLiteral("Referencia"), 3);
            titulo(QStringLiteral("Qtde"), 5);
            titulo(QStringLiteral("Qtde. Sep."), 6, false, 4);
            titulo(QStringLiteral("UN"), 8, false, 4);
            titulo(QStringLiteral("Produto"), 9, true);
            return;
        }
        titulo(QStringLiteral("Qtde"), 0.7);
        titulo(QStringLiteral("Qtde. Sep."), 2, false, 4);
        titulo(QStringLiteral("UN"), 4, false, 4);
        titulo(QStringLiteral("Produto"), 4.9);
        // Only map 10 has a reference column.
        if (m_mapa == 10)
            titulo(QStringLiteral("Referencia"), 15);
        titulo(QStringLiteral("Codigo"), 19, true);
    }

    void campo(const QString &texto, int largura, double x, bool avanca = false, bool negrito = false)
    {
        m_d.ImprimeCampo(Campo(texto, largura), avanca, x, m_item, negrito);
    }

    void item()
    {
        // The page check runs first. A group change then prints the subtotal and the new header,
        // and each of those checks the page again.
        m_d.TestaPagina();
        TDataSet *i = m_itens.get();
        if (m_agrupado) {
            const QString k = chave();
            // The previous group's totals are printed before its key is replaced and the new
            // header drawn.
            if (k != m_chave) {
                subtotal();
                m_chave = k;
                cabecalhoGrupo();
            }
        }
        const QString codigo = i->FieldByName(QStringLiteral("procod"))->AsDecimal().format(u"#0000");
        // A blank printed in bold, for the separated quantity to be written by hand.
        const QString caixa = QStringLiteral("_______");
        // An empty reference is printed as a single space.
        auto referencia = [i] {
            const QString r = kv::TextoCampo(i, "proref");
            return r.isEmpty() ? QStringLiteral(" ") : r;
        };
        switch (m_mapa) {
        case 5:
            campo(quantidade(false), 12, 0.7);
            campo(kv::TextoCampo(i, "proun"), 4, 2);
            campo(kv::TextoCampo(i, "prodes"), 12, 2.9);
            campo(kv::TextoCampo(i, "embalagem"), 12, 16.3);
            campo(codigo, 6, 19, true);
            break;
        case 6:
            campo(codigo, 6, 0.9);
            campo(referencia(), 6, 3);
            campo(quantidade(true), 12, 5);
            campo(caixa, 10, 6, false, true);
            campo(kv::TextoCampo(i, "proun"), 4, 8);
            campo(kv::TextoCampo(i, "prodes"), 12, 9, true);
            break;
        // Covers maps 7, 8 and 10; the quantity is fractionable except in map 7.
        default:
            campo(quantidade(m_mapa != 7), 12, 0.7);
            campo(caixa, 10, 2, false, true);
            campo(kv::TextoCampo(i, "proun"), 4, 4);
            campo(kv::TextoCampo(i, "prodes"), 12, 4.9);
            if (m_mapa == 10)
                campo(referencia(), 6, 15);
            campo(codigo, 6, 19, true);
            break;
        }
        // Volume is the sum of the raw quantities, whatever mask they printed with. For example,
        // items of 2 and 1.5 give a group volume of 3.5, shown by NumeroSimples as "3,5".
        const Decimal qtde = i->FieldByName(QStringLiteral("qtde"))->AsDecimal();
        ++m_itensMapa;
        ++m_itensGrupo;
        m_volumeGrupo = m_volumeGrupo + qtde;
        m_volumeTotal = m_volumeTotal + qtde;
    }

    void subtotal()
    {
        // Prints the current group's line count and volume, then a rule. The group counters reset
        // so the next group starts from zero; the map totals are left as they are.
        m_d.TestaPagina();
        m_d.PulaLinha();
        m_d.ImprimeCampo(QString::number(m_itensGrupo) +
                             (m_mapa == 8 ? QStringLiteral(" iten(s) do pedido - ")
                                          : QStringLiteral(" iten(s) do endereço - ")) +
                             NumeroSimples(m_volumeGrupo) + QStringLiteral(" volume(s) "),
                         true, m_xa, m_item);
        m_d.TracaLinha();
        m_itensGrupo = 0;
        m_volumeGrupo = Decimal();
    }

    void pedidosLinhas(const QString &texto, int largura, double x)
    {
        // Each string QuebraTexto returns for the width goes on its own line at x.
        for (const QString &l : QuebraTexto(texto, largura, false, false))
            m_d.ImprimeCampo(l, true, x, m_s);
    }

    void resumo()
    {
        m_d.TestaPagina();
        // Map 5 ends with the typed order list, when there is one, and its item count.
        if (m_mapa == 5) {
            m_d.TracaLinha();
            if (!PedidosMapa.isEmpty())
                pedidosLinhas(QStringLiteral("Pedidos: ") + PedidosMapa, 100, 0.3);
            m_d.ImprimeCampo(
                Campo(QStringLiteral("Qtde de Itens:  ") + Decimal(m_itensMapa).format(u"#0000"), 20, true), true,
                0.3, 10);
            m_d.TracaLinha();
            return;
        }
        // x positions of labels (xt), values (xv) and order list (xo), and the wrap widths of the
        // typed list (wp) and the queried list (wl), per map.
        double xt = 0.3, xv = 5, xo = 0.3;
        int wp = 100, wl = 100;
        if (m_mapa == 6) {
            xt = 0.9; xv = 7; wp = 60; xo = 0.9;
        } else if (m_mapa == 10) {
            xt = 0.7; xv = 6.4; wp = 60; wl = 70;
        }
        m_d.PulaLinha();
        // Only map 10 with parsed loadings shows the loading observation, and only when it is not
        // empty.
        if (m_mapa == 10 && !m_carregamentos.isEmpty()) {
            const QString obs = RetornaValor(QStringLiteral("select carobs from car where carempparcod =:0 and "
                                                            "carcod in (") +
                                                 kv::Marcadores(m_carregamentos, 1) +
                                                 QStringLiteral(") order by carcod"),
                                             QVariantList{CodigoEmpresa} + m_carregamentos)
                                    .toString();
            if (!obs.isEmpty()) {
                m_d.ImprimeCampo(Campo(QStringLiteral("Observação: "), 50, true), false, 0.7, m_s, true);
                m_d.ImprimeCampo(Campo(obs, 250, true), true, 6.4, m_s);
            }
        }
        // Gross weight is the sum of the loaded quantity times the unit gross weight. Map 8 casts
        // each product to numeric(14,4) before summing. When no row matches, the sum is null, its
        // text is empty, and it is turned into "0" before parsing.
        const QString peso =
            RetornaValor(QStringLiteral("select sum(") +
                             (m_mapa == 8 ? QStringLiteral("cast(pviqtdeatecar * uvepesob as numeric(14,4))")
                                          : QStringLiteral("pviqtdeatecar * uvepesob")) +
                             QStringLiteral(") from pv join pvi on pvempparcod = :0 and pvsta<>'EX' and pvipvcod = "
                                            "pvcod and pvipvempparcod = pvempparcod") +
                             kSaidas +
                             QStringLiteral("join uve on uveestempparcod = pvempparcod and uveestprocod = pviprocod "
                                            "and uvecod = pviuvecod where (") +
                             restricao(1) + u')',
                         comEmpresa())
                .toString();
        // Counts the matching orders, and, as deliveries, those whose operation type is 'VE'. This
        // query has no kSaidas join.
        const QVariantList contagem =
            RetornaValor(QStringLiteral(" select count(pvcod),         sum(case when opnftopnfcod in ('VE') then 1 "
                                        "else 0 end)  from pv join opnf on opnfcod = pvopnfcod and pvempparcod =:0 "
                                        "where (") +
                             restricao(1) + u')',
                         comEmpresa())
                .toList();
        // A bold label at xt and its value at xv on the same line, then the line advances.
        auto total = [&](const QString &rotulo, const QString &valor) {
            m_d.ImprimeCampo(Campo(rotulo, 50, true), false, xt, m_s, true);
            m_d.ImprimeCampo(Campo(valor, 50, true), true, xv, m_s);
        };
        total(QStringLiteral("Itens na carga:  "), Decimal(m_itensMapa).format(u"#,##0.00"));
        total(QStringLiteral("Volumes na carga:  "), m_volumeTotal.format(u"#,##0.00"));
        total(QStringLiteral("Peso Bruto na carga:  "),
              Decimal::fromString(peso.isEmpty() ? QStringLiteral("0") : peso).format(u"#,##0.00") +
                  QStringLiteral(" Kg."));
        // Map 7 shows no order or delivery counts.
        if (m_mapa != 7) {
            total(QStringLiteral("Qtde Pedidos:  "), QString::number(contagem.value(0).toLongLong()));
            total(QStringLiteral("Qtde Entregas:  "), QString::number(contagem.value(1).toLongLong()));
        }
        m_d.PulaLinha();
        // A typed order list is printed as typed. Otherwise the restricted orders are read to
        // build the code list and to collect each order's map note.
        if (!PedidosMapa.isEmpty()) {
            pedidosLinhas(QStringLiteral("Pedidos: ") + PedidosMapa, wp, xo);
        } else {
            QString lista;
            QStringList notas;
            auto pedidos = AbreConsulta(QStringLiteral("select pvcod,pvobsmap from pv") + kSaidas +
                                            QStringLiteral("where pvempparcod = :0 and ") + restricao(1) +
                                            QStringLiteral(" Order by pvcod"),
                                        comEmpresa());
            for (; !pedidos->Eof(); pedidos->Next()) {
                const QString codigo = kv::TextoCampo(pedidos.get(), "pvcod");
                // The first code gets a leading space and later ones ", ", giving " 1, 2, 3".
                lista += (lista.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", ")) + codigo;
                const QString obs = kv::TextoCampo(pedidos.get(), "pvobsmap");
                if (!obs.isEmpty())
                    notas << QStringLiteral("Obs pedido ") + codigo + QStringLiteral(" :") + obs;
            }
            double xn = xo;
            // Map 7 puts the label and the list on one line, with the list cut at 200, and prints
            // its notes from 0.3. The other maps wrap the list.
            if (m_mapa == 7) {
                m_d.ImprimeCampo(Campo(QStringLiteral("Pedidos constantes nessa carga: "), 30, true), false, 0.3,
                                 m_s, true);
                m_d.ImprimeCampo(Campo(lista, 200, true), true, 7, m_s);
                xn = 0.3;
            } else {
                pedidosLinhas(QStringLiteral("Pedidos constantes nessa carga: ") + lista, wl, xo);
            }
            m_d.PulaLinha();
            for (const QString &n : notas)
                m_d.ImprimeCampo(n, true, xn, m_s);
        }
        // Map 6 closes with box-count blanks, then two signature rules side by side and the names
        // under them. Regua never checks the page itself, so the check comes just before the
        // rules.
        if (m_mapa == 6) {
            m_d.PulaLinha();
            m_d.ImprimeCampo(QStringLiteral("Qtde. de caixas:______________"), true, 0.9, m_s);
            m_d.ImprimeCampo(QStringLiteral("Qtde. de caixas devolvidas:______________"), true, 0.9, m_s);
            m_d.PulaLinha();
            m_d.PulaLinha();
            m_d.TestaPagina();
            m_d.Regua(4, 10);
            m_d.Regua(12, 18);
            m_d.PulaLinha();
            m_d.PulaLinha();
            m_d.ImprimeCampo(QStringLiteral("Ass. Estoquista"), false, 6, m_s);
            m_d.ImprimeCampo(QStringLiteral("Ass. Motorista"), true, 14, m_s);
            m_d.PulaLinha();
        }
        m_d.TracaLinha();
    }

    // m_x1 is the company and title column, m_x2 the emission column, m_xa the group label x, m_s
    // the header and summary size, and m_item the item-line size; the constructor sets them per
    // map.
    int m_mapa;
    kv::DesenhoRave m_d;
    double m_x1 = 0.7, m_x2 = 13.2, m_xa = 0.7;
    int m_s = 10, m_item = 8;
    bool m_agrupado = false;
    bool m_fracionada = false;
    QDateTime m_emissao;
    QVariantList m_carregamentos, m_pedidos;
    // The open item query; its current row drives chave, quantidade and item.
    std::unique_ptr<TQuery> m_itens;
    QString m_chave;
    int m_itensMapa = 0, m_itensGrupo = 0;
    Decimal m_volumeGrupo, m_volumeTotal;
};

} // namespace

// Each handler draws its map with a temporary object, which lives until Executa returns;
// RvSysMapa5Print draws layout 10.
void TDMMapa::RvSysMapaPrint(kv::CanvasRave &canvas)
{
    MapaSeparacao(canvas, 5).Executa();
}

void TDMMapa::RvSysMapa2Print(kv::CanvasRave &canvas)
{
    MapaSeparacao(canvas, 6).Executa();
}

void TDMMapa::RvSysMapa3Print(kv::CanvasRave &canvas)
{
    MapaSeparacao(canvas, 7).Executa();
}

void TDMMapa::RvSysMapa4Print(kv::CanvasRave &canvas)
{
    MapaSeparacao(canvas, 8).Executa();
}

void TDMMapa::RvSysMapa5Print(kv::CanvasRave &canvas)
{
    MapaSeparacao(canvas, 10).Executa();
}
