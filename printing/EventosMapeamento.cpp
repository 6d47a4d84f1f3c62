/*
 * Builds the separation map of products to pick for a loading or for an order. Mapa::Prepara reads
 * every figure once into members: the loading header, routes, grouped items, observations and the
 * locality summary. Passo then lays the whole map out from those members and may run more than
 * once. With a null output it only counts lines and pages, and each pass takes the previous pass's
 * page count as the total it shows. Pagination rests on m_contador: every line raises it, each
 * page header resets it, and bloco checks it before each block. MapaSeparacaoLay01 prepares one
 * Mapa and hands its Passo to kv::ImprimeMapaDuasPassagens.
 */
#include "printing/EventosMapeamento.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/CondicaoImpressao.h"
#include "printing/SaidaMapa.h"
#include "printing/TextoImpressao.h"

#include <QDir>
#include <QRegularExpression>

#include <vector>

namespace {

// Counted lines of a page of the map, and the width of its rules.
constexpr int kLinhasMapa = 62;
// Width of every '=' rule; the item footer prints one space before its rule.
constexpr int kLargura = 156;
// Appended to joins on opnf so that only operations with opnfnat 'S' and status GC or G count. The
// locality subquery spells the same condition out for its alias o2, so a change here must be
// repeated there.
const QString kSaidaOperacao =
    QStringLiteral("opnfnat = 'S' and opnfsta in ('GC','G')");

// One grouped product line of the map. endereco holds estendresumido, the key for address breaks,
// and fr holds '(FRACIONADO)' or an empty text.
struct ItemMapa {
    QString procod, prodes, endereco, proref, proun, fr;
    kv::Decimal qtde;
};

// One row of the locality summary, read in Prepara only when the summary flag is set.
struct Localidade {
    QString loccod, locdes, uf;
    int pedidos = 0, entregas = 0;
    kv::Decimal valor, peso;
};

// Prepara must run before any Passo, because Passo only reads the members that Prepara fills. The
// members from m_pagina on are layout state that each Passo resets at its start.
class Mapa
{
public:
    void Prepara(const QString &filtroCarga, const QString &filtroPedido);
    // One pass over the whole map; with no output it only counts.
    void Passo(kv::SaidaImpressao *saida);
    // After a pass, the number of pages that pass laid out.
    int Paginas() const { return m_pagina; }
    bool ModoCarga() const { return m_modoCarga; }

private:
    // Written in the printing pass; every line counts on its page in both.
    void linha(const QString &texto)
    {
        if (m_saida)
            m_saida->ImprimeLinha(texto);
        ++m_contador;
    }
    void linha(const kv::LinhaTexto &texto)
    {
        QStringList estouros;
        linha(texto.Resolve(&estouros));
        kv::VerificaEstouros(estouros);
    }
    // True only while writing to a printer; page feeds and several kv::SO() prefixes depend on it.
    bool impressora() const { return m_saida && !m_saida->ParaArquivo(); }
    // In the counting pass the map is laid out as on a printer, which takes
    // the same room as the file.
    bool arquivo() const { return m_saida && m_saida->ParaArquivo(); }
    // Feeds a page only on a printer; a file and the counting pass get no feed but still count
    // pages.
    void formFeed()
    {
        if (impressora())
            m_saida->AvancaPagina();
    }
    // The page number rises before the header prints it, and the header resets m_contador.
    void novaPagina()
    {
        formFeed();
        ++m_pagina;
        cabecalhoPagina();
    }
    // Starts a new page when n more lines would pass kLinhasMapa and returns true so callers can
    // reprint their titles. With m_contador 61 and n 2, 63 > 62 gives a new page and true; with 60
    // the lines fit and it returns false.
    bool bloco(int n)
    {
        if (m_contador + n <= kLinhasMapa)
            return false;
        novaPagina();
        return true;
    }
    void cabecalhoPagina();
    void cabecalhoColuna();
    void item(const ItemMapa &it);
    void rodapeEndereco();
    void observacoes();
    void resumo();
    void titulosLocalidade();
    // Widths 18, 8, 14, 24 and 88 match the column titles in cabecalhoColuna, so each '+' falls
    // under a '|'.
    QString separador() const
    {
        return u' ' + Replica(u'-', 18) + u'+' + Replica(u'-', 8) + u'+' + Replica(u'-', 14) + u'+' + Replica(u'-', 24)
               + u'+' + Replica(u'-', 88);
    }

    // Null in the counting pass.
    kv::SaidaImpressao *m_saida = nullptr;
    // m_efetivo is the filter every data query appends: the loading filter in loading mode,
    // otherwise the order filter.
    QString m_filtroCarga, m_filtroPedido, m_efetivo;
    bool m_modoCarga = false;
    // Set when any filtered order has channel 'BL'; it adds the customer line to every page
    // header.
    bool m_balcao = false;
    // Company configuration flags from conf, each true only for 'S'.
    bool m_sumario = false, m_obs = false, m_quebra = false;
    // 1 sorts items by description within an address; any other value sorts by reference, then
    // description.
    int m_ordem = 0;
    QDateTime m_emissao;
    QString m_empresa;
    // Loading (or, in the order mode, the first order's loading).
    int m_carcod = 0;
    QDateTime m_dataCarga;
    kv::Decimal m_valor, m_peso, m_volume, m_pesoBruto;
    QString m_veiculo, m_placa;
    // Route names wrapped to 95 characters; each wrapped line is one header line.
    QStringList m_rotas;
    QString m_linhaBalcao;
    // The first order's code, payment plan and time, read only in order mode.
    int m_pvcod = 0, m_pvplpgcod = 0;
    QDateTime m_pvcadhorario;
    std::vector<ItemMapa> m_itens;
    std::vector<std::pair<int, QString>> m_observacoes;
    std::vector<Localidade> m_localidades;

    // m_pagina counts pages of the current pass and m_totalPaginas keeps the previous pass's
    // count. m_contador counts the lines on the current page, and m_itensEndereco the items since
    // the last address footer.
    int m_pagina = 0, m_totalPaginas = 0, m_contador = 0, m_itensEndereco = 0;
    // Sum of all item quantities in the pass, shown as 'Qtde Volumes' in the summary.
    kv::Decimal m_soma;
    QString m_endereco;
};

// Reads everything the map prints, so the passes run no queries and each pass sees the same data.
void Mapa::Prepara(const QString &filtroCarga, const QString &filtroPedido)
{
    // The loading filter renames P_CARCOD to pvcarcod and P_EMP to pvempparcod; the order filter
    // only renames P_PVCOD to pvcod.
    m_filtroCarga = kv::TrocaParametro(kv::TrocaParametro(filtroCarga, QStringLiteral("P_CARCOD"), QStringLiteral("pvcarcod")),
                                       QStringLiteral("P_EMP"), QStringLiteral("pvempparcod"));
    m_filtroPedido = kv::TrocaParametro(filtroPedido, QStringLiteral("P_PVCOD"), QStringLiteral("pvcod"));
    // A non-empty loading filter chooses loading mode even when an order filter is given too.
    m_modoCarga = !m_filtroCarga.isEmpty();
    m_efetivo = m_modoCarga ? m_filtroCarga : m_filtroPedido;
    const QString empresa = QString::number(CodigoEmpresa);
    // In order mode the session company is bound as :0; in loading mode only the loading filter
    // limits the company.
    m_balcao = m_modoCarga
                   ? ExisteRegistro(QStringLiteral("select pvcanal from pv where 1 = 1 ") + m_filtroCarga
                                    + QStringLiteral(" and pvcanal='BL' limit 1"))
                   : ExisteRegistro(QStringLiteral("select pvcanal from pv where 1 = 1 ") + m_filtroPedido
                                        + QStringLiteral(" and pvcanal='BL' and pvempparcod=:0 limit 1"),
                                    CodigoEmpresa);
    const QVariantList conf =
        RetornaValor(QStringLiteral("select confimpsummapsep, confimpobsmapsep, confquebraend, conf_ordem_map from conf "
                                    "where confempparcod = :0"),
                     CodigoEmpresa)
            .toList();
    // Missing values read as false flags and order 0, since QList::value returns a null QVariant
    // past the end of the list.
    m_sumario = conf.value(0).toString() == QLatin1String("S");
    m_obs = conf.value(1).toString() == QLatin1String("S");
    m_quebra = conf.value(2).toString() == QLatin1String("S");
    m_ordem = conf.value(3).toInt();
    m_emissao = DataHoraServidor();
    m_empresa = NomeEmpresa();

    // The order map describes the loading of its orders.
    auto carga = AbreConsulta(
        QStringLiteral(
            R"(select carcod, carempparcod, carsta, carveicod, carcadhorario as "CarsDataHora",
 (select coalesce(sum(pvivlven * pviqtdeatecar), 0) from pv p join pvi on pvipvcod = p.pvcod and pvipvempparcod = p.pvempparcod and pviqtdeatecar > 0 join opnf on opnfcod = p.pvopnfcod and %1 where p.pvcarcod = carcod and p.pvempparcod = carempparcod and p.pvsta <> 'EX') as valor,
 (select coalesce(sum(uvepesobruto * pviqtdeatecar), 0) from pv p join pvi on pvipvcod = p.pvcod and pvipvempparcod = p.pvempparcod and pviqtdeatecar > 0 join opnf on opnfcod = p.pvopnfcod and %1 join uve on uveprocod = pviprocod and uvecod = pviuvecod where p.pvcarcod = carcod and p.pvempparcod = carempparcod and p.pvsta <> 'EX') as peso,
 (select coalesce(sum(uvevolume * pviqtdeatecar), 0) from pv p join pvi on pvipvcod = p.pvcod and pvipvempparcod = p.pvempparcod and pviqtdeatecar > 0 join opnf on opnfcod = p.pvopnfcod and %1 join uve on uveprocod = pviprocod and uvecod = pviuvecod where p.pvcarcod = carcod and p.pvempparcod = carempparcod and p.pvsta <> 'EX') as volume
 from car join pv on pvcarcod = carcod and pvempparcod = carempparcod where 1 = 1 )")
                .arg(kSaidaOperacao)
            + m_efetivo);
    // Only the first joined row is read; in order mode that is the loading of the first matching
    // order. With no row the loading fields stay zero or empty.
    if (!carga->IsEmpty()) {
        m_carcod = carga->FieldByName(QStringLiteral("carcod"))->AsInteger();
        m_dataCarga = carga->FieldByName(QStringLiteral("CarsDataHora"))->AsDateTime();
        // Value, weight and volume sum the loaded quantities (pviqtdeatecar > 0) in that loading's
        // orders not marked 'EX' whose operation passes kSaidaOperacao.
        m_valor = carga->FieldByName(QStringLiteral("valor"))->AsDecimal();
        m_peso = carga->FieldByName(QStringLiteral("peso"))->AsDecimal();
        m_volume = carga->FieldByName(QStringLiteral("volume"))->AsDecimal();
        const QVariantList vei = RetornaValor(QStringLiteral("select veides, veiplaca from vei where veicod = :0"),
                                              carga->FieldByName(QStringLiteral("carveicod"))->AsInteger())
                                     .toList();
        m_veiculo = vei.value(0).toString();
        m_placa = vei.value(1).toString();
    }
    // The filter follows the last join and so becomes part of its on-clause; for these inner joins
    // that limits the rows as a where term would.
    auto peso = AbreConsulta(
        QStringLiteral("select coalesce(sum(pviqtdeatecar * uvepesobruto), 0) from pv join opnf on opnfcod = pvopnfcod and ")
        + kSaidaOperacao
        + QStringLiteral(" join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod join uve on uveprocod = pviprocod "
                         "and uvecod = pviuvecod ")
        + m_efetivo + QStringLiteral(" where pvempparcod = ") + empresa + QStringLiteral(" and pvsta <> 'EX'"));
    m_pesoBruto = peso->Fields()[0]->AsDecimal();
    auto rotas = AbreConsulta(
        QStringLiteral("select distinct rotacod, rotades from pv join cli on cliparcod = pvcliparcod join loc on loccod = "
                       "cliloccod join rota on rotacod = locrotacod join opnf on opnfcod = pvopnfcod and ")
        + kSaidaOperacao + QStringLiteral(" where pvempparcod = ") + empresa + QStringLiteral(" and pvsta <> 'EX' ")
        + m_efetivo + QStringLiteral(" order by rotades"));
    QStringList nomes;
    for (; !rotas->Eof(); rotas->Next())
        nomes << rotas->FieldByName(QStringLiteral("rotades"))->AsString();
    // Three routes give 'A / B / C'; a joined text over 95 characters wraps to more lines, and
    // each extra line lengthens the page header.
    m_rotas = QuebraTexto(nomes.join(QStringLiteral(" / ")), 95, false, false);
    if (m_balcao) {
        // The order's customer: a counter sale is mapped when it is saved,
        // before its invoice exists.
        const QVariantList nf = RetornaValor(
                                    QStringLiteral("select pardes, pvcod, cast(nfnum as varchar) as nfnumtexto, "
                                                   "nfserie from pv join par on parcod = pvcliparcod left join nf on "
                                                   "nfempparcod = pvempparcod and nfcarcod = pvcarcod where "
                                                   "pvempparcod = ")
                                        + empresa + u' ' + m_efetivo
                                        + QStringLiteral(" order by nfnum, nfserie, pvcod limit 1"))
                                    .toList();
        // Only the first row by invoice number, series and order is used; the left join keeps the
        // order when no invoice matches.
        m_linhaBalcao = kv::LinhaClienteBalcao(nf.value(0).toString(), nf.value(1).toString(), nf.value(2).toString(),
                                               nf.value(3).toString());
    }
    // The header's order fields come from the first filtered order; with none they keep 0 and an
    // invalid date.
    if (!m_modoCarga) {
        auto pedido = AbreConsulta(QStringLiteral("select pvcod,pvcadhorario,pvplpgcod from pv where 1 = 1 ") + m_filtroPedido);
        if (!pedido->IsEmpty()) {
            m_pvcod = pedido->FieldByName(QStringLiteral("pvcod"))->AsInteger();
            m_pvcadhorario = pedido->FieldByName(QStringLiteral("pvcadhorario"))->AsDateTime();
            m_pvplpgcod = pedido->FieldByName(QStringLiteral("pvplpgcod"))->AsInteger();
        }
    }
    // Groups loaded quantities by product, unit and address, and marks a line '(FRACIONADO)' when
    // the product's master pack differs from the sold unit's multiplier. Sorting by address first
    // keeps each address's items together, which the address break in Passo relies on.
    auto itens = AbreConsulta(
        QStringLiteral(
            "select pviprocod as procod, substr(pro.prodes || coalesce(uvp.uvedes, ''), 1, 100) as prodes, "
            "sum(pviqtdeatecar) as qtde, est.estendresumido, pro.proref, pviuveun as proun, "
            "case when pro.proembmaster <> pviuvemult then '(FRACIONADO)' else '' end as fr "
            "from pv join opnf on opnfcod = pvopnfcod and ")
        + kSaidaOperacao
        + QStringLiteral(" join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod and pviqtdeatecar > 0 "
                         "join pro on procod = pviprocod join marcas on marcascod = promarcascod "
                         "left join est on estprocod = procod and estempparcod = pvempparcod "
                         "left join uve uvp on uvp.uveprocod = procod and uvp.uvecod = pviuvecod "
                         "where pvempparcod = ")
        + empresa + QStringLiteral(" and pvsta <> 'EX' ") + m_efetivo
        + QStringLiteral(" group by pviprocod, uvp.uvedes, pro.prodes, est.estendresumido, pro.proref, pviuveun, "
                         "pro.proembmaster, pviuvemult order by estendresumido, ")
        + (m_ordem == 1 ? QStringLiteral("prodes") : QStringLiteral("proref, prodes")));
    // Each row becomes an ItemMapa in query order, which is the print order.
    for (; !itens->Eof(); itens->Next()) {
        auto s = [&itens](const char *c) { return itens->FieldByName(QString::fromLatin1(c))->AsString(); };
        m_itens.push_back({s("procod"), s("prodes"), s("estendresumido"), s("proref"), s("proun"), s("fr"),
                           itens->FieldByName(QStringLiteral("qtde"))->AsDecimal()});
    }
    // Observations of every filtered order not marked 'EX', by order code; observacoes wraps them
    // when printing.
    if (m_obs) {
        auto obs = AbreConsulta(QStringLiteral("Select pvcod,pvobsped from pv where pvsta<>'EX' and pvempparcod=")
                                + empresa + m_efetivo + QStringLiteral(" order by pvcod"));
        for (; !obs->Eof(); obs->Next())
            m_observacoes.emplace_back(obs->FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                                       obs->FieldByName(QStringLiteral("pvobsped"))->AsString());
    }
    if (m_sumario) {
        // The filter's unqualified order columns bind to the inner order p2.
        const QString itensLocalidade =
            QStringLiteral(" from pv p2 join pvi on pvipvcod = p2.pvcod and pvipvempparcod = p2.pvempparcod and "
                           "pviqtdeatecar > 0 join opnf o2 on o2.opnfcod = p2.pvopnfcod and o2.opnfnat = 'S' and "
                           "o2.opnfsta in ('GC','G') join cli c2 on c2.cliparcod = p2.pvcliparcod "
                           "join uve on uveprocod = pviprocod and uvecod = pviuvecod where p2.pvempparcod = ")
            + empresa + QStringLiteral(" and p2.pvsta <> 'EX' and c2.cliloccod = loc.loccod ") + m_efetivo;
        // Per customer locality of the filtered orders: order and delivery counts, plus value and
        // weight from the correlated subqueries on p2 tied to loc.loccod.
        auto loc = AbreConsulta(
            QStringLiteral("select loc.loccod, loc.locdes, munufsigla as uf, count(pvcod) as qtdepedidos, "
                           "count(cliparcod) as qtdeentregas, (select coalesce(sum(pvivlven * pviqtdeatecar), 0)")
            + itensLocalidade + QStringLiteral(") as valor, (select coalesce(sum(uvepesobruto * pviqtdeate), 0)")
            + itensLocalidade
            + QStringLiteral(") as peso from pv join cli on pvempparcod = ") + empresa
            + QStringLiteral(" and pvsta <> 'EX' and pvcliparcod = cliparcod ") + m_efetivo
            + QStringLiteral(" join opnf on opnfcod = pvopnfcod and ") + kSaidaOperacao
            + QStringLiteral(" join loc on loc.loccod = cliloccod left join mun on muncod = loc.locmuncod "
                             "group by loc.loccod, loc.locdes, munufsigla order by loc.loccod"));
        for (; !loc->Eof(); loc->Next()) {
            auto s = [&loc](const char *c) { return loc->FieldByName(QString::fromLatin1(c))->AsString(); };
            m_localidades.push_back({s("loccod"), s("locdes"), s("uf"),
                                     loc->FieldByName(QStringLiteral("qtdepedidos"))->AsInteger(),
                                     loc->FieldByName(QStringLiteral("qtdeentregas"))->AsInteger(),
                                     loc->FieldByName(QStringLiteral("valor"))->AsDecimal(),
                                     loc->FieldByName(QStringLiteral("peso"))->AsDecimal()});
        }
    }
}

// Restarts the line count before printing, so the header's own lines count toward kLinhasMapa: 8
// lines, plus one for a counter sale and one per wrapped route line.
void Mapa::cabecalhoPagina()
{
    m_contador = 0;
    const QString e = QStringLiteral("e");
    const QString d = QStringLiteral("d");
    // so means a printer in loading mode: header lines carry the kv::SO() prefix and the
    // 'Hora...:' field is 22 wide instead of 27.
    const bool so = impressora() && m_modoCarga;
    const QString pre = so ? kv::SO() : QString();
    linha(pre + Alinha(m_empresa, 35, e, false)
          + Alinha(QStringLiteral("Pagina: ") + kv::Zeros(m_pagina, 4), 25, d, false)
          + QStringLiteral(" Emissao:") + Alinha(m_emissao.toString(QStringLiteral("dd/MM/yyyy")), 10, d, false));
    linha(pre + Alinha(QStringLiteral("Mapa para separacao de produtos"), 45, e, false)
          + Alinha(QStringLiteral("Hora...:"), so ? 22 : 27, d, false)
          + Alinha(m_emissao.toString(QStringLiteral("hh:mm:ss")), 10, d, false));
    const QString login = LoginUsuario.toUpper();
    // The user line has three layouts: printer in loading mode, file in order mode (53 and 19
    // wide), and every other case, which includes the counting pass.
    if (so)
        linha(kv::SO() + Alinha(QStringLiteral(" "), 49, e, false) + Alinha(QStringLiteral("Usuario:"), 22, d, false)
              + Alinha(login, 10, d, false));
    else if (!m_modoCarga && arquivo())
        linha(Alinha(QStringLiteral(" "), 53, e, false) + Alinha(QStringLiteral("Usuario:"), 19, d, false)
              + Alinha(login, 10, d, false));
    else
        linha(Alinha(QStringLiteral(" "), 49, e, false) + Alinha(QStringLiteral("Usuario:"), 19, d, false)
              + Alinha(login, 10, d, false));
    linha(Replica(u'=', kLargura));
    const QString data = QStringLiteral("      Data : ");
    // The item count of the whole map, not of the page.
    const QString qtdeItens = Alinha(QStringLiteral("         Qtde Itens:"), 20, e, false)
                              + Alinha(kv::Decimal(int(m_itens.size())).format(u"#,##0"), 10, d, false);
    // In loading mode a printer shows the loading line between kv::SO() and kv::DC4() without the
    // item count; a file or the counting pass appends the count. In order mode a file shows the
    // plain order code, the item count and the payment plan; otherwise the code is zero-padded to
    // 5.
    if (m_modoCarga) {
        const QString texto = QStringLiteral("Carregamento : ") + kv::Zeros(m_carcod, 5)
                              + data + m_dataCarga.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        linha(impressora() ? kv::SO() + texto + kv::DC4() : texto + qtdeItens);
    } else if (arquivo()) {
        linha(QStringLiteral("Pedido : ") + QString::number(m_pvcod) + data
              + m_pvcadhorario.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + qtdeItens
              + Alinha(QStringLiteral("         Pagamento:"), 20, e, false)
              + Alinha(kv::Decimal(int(m_pvplpgcod)).format(u"#,##0"), 5, d, false));
    } else {
        linha(QStringLiteral("Pedido : ") + kv::Zeros(m_pvcod, 5) + data
              + m_pvcadhorario.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    }
    linha(kv::SO() + QStringLiteral("Peso Bruto : ") + m_pesoBruto.format(u"#,##0.00") + QStringLiteral(" Kg"));
    if (m_balcao) {
        linha(m_linhaBalcao);
    }
    // Only the first route line carries the label; later lines are indented 15 spaces to sit under
    // it.
    for (int k = 0; k < m_rotas.size(); ++k) {
        const QString prefixo = k == 0 ? QStringLiteral("Rota(s)      : ") : QString(15, u' ');
        linha((k == 0 && impressora() ? kv::SO() + prefixo + kv::DC4() : prefixo) + m_rotas[k]);
    }
    linha(QStringLiteral("Veiculo: ") + m_veiculo + QStringLiteral(" - Placa: ") + m_placa);
    linha(Replica(u'=', kLargura));
}

// Keeps its four lines (address, blank, titles, separator) on one page by breaking first when they
// don't fit. It prints m_endereco, so callers set the address before calling.
void Mapa::cabecalhoColuna()
{
    bloco(4);
    linha(QStringLiteral(" Endereco : ") + m_endereco);
    linha(QString());
    linha(u' ' + Alinha(QStringLiteral("Qtde Ped."), 18, QStringLiteral("e"), false) + u'|'
          + Alinha(QStringLiteral("Unid."), 8, QStringLiteral("c"), false) + u'|'
          + Alinha(QStringLiteral("Qtde Atend."), 14, QStringLiteral("e"), false) + u'|'
          + Alinha(QStringLiteral("Ref."), 24, QStringLiteral("e"), false) + u'|'
          + Alinha(QStringLiteral("Produto"), 88, QStringLiteral("e"), false));
    linha(separador());
}

void Mapa::item(const ItemMapa &it)
{
    // An item needs its line and its separator; when they open a new page, the column titles are
    // reprinted first.
    if (bloco(2))
        cabecalhoColuna();
    // The 'Qtde Atend.' column is left as 14 blanks; description 65, fraction mark 13 and product
    // code 10 fill the 88-wide 'Produto' column.
    linha(u' ' + kv::QuantidadeLarga(kv::FormataQuantidade(it.qtde, u"#,##0.00"), 8) + QStringLiteral("  |")
          + Alinha(it.proun, 8, QStringLiteral("c"), true) + u'|' + QString(14, u' ') + u'|' + kv::SO()
          + Alinha(it.proref, 12, QStringLiteral("e"), true) + kv::DC4() + u'|' + Alinha(it.prodes, 65, QStringLiteral("e"), true)
          + Alinha(it.fr, 13, QStringLiteral("e"), true) + Alinha(it.procod, 10, QStringLiteral("e"), true));
    linha(separador());
    m_soma = m_soma + it.qtde;
    ++m_itensEndereco;
}

// Prints a rule and the block's item count with 'Pagina x de y', where y is the previous pass's
// page count (0 in the first pass of a new Mapa).
void Mapa::rodapeEndereco()
{
    bloco(2);
    linha(u' ' + Replica(u'=', kLargura));
    linha(u' '
          + Alinha(QString::number(m_itensEndereco) + QStringLiteral(" Itens no endereco ") + m_endereco, 68,
                   QStringLiteral("e"), false)
          + Alinha(QStringLiteral("Pagina : %1 de %2").arg(m_pagina).arg(m_totalPaginas), 88, QStringLiteral("d"), false));
}

// Each observation is wrapped to 128 characters, and every wrapped line checks its own room, so a
// long observation can continue on the next page.
void Mapa::observacoes()
{
    for (const auto &[pvcod, obs] : m_observacoes) {
        const QStringList linhas =
            QuebraTexto(QStringLiteral("OBS: Pedido - ") + QString::number(pvcod) + QStringLiteral("  ") + obs, 128, true, true);
        for (const QString &l : linhas) {
            bloco(1);
            linha(l);
        }
    }
}

// Prints two lines without checking room; callers check room before calling.
void Mapa::titulosLocalidade()
{
    linha(Replica(u'=', kLargura));
    linha(Alinha(QStringLiteral("Localidade"), 13, QStringLiteral("e"), false) + Alinha(QStringLiteral(" "), 50, QStringLiteral("e"), false)
          + Alinha(QStringLiteral("UF"), 7, QStringLiteral("e"), false) + Alinha(QStringLiteral("Pedidos"), 12, QStringLiteral("e"), false)
          + Alinha(QStringLiteral("Entregas"), 10, QStringLiteral("e"), false) + Alinha(QStringLiteral("Valor"), 20, QStringLiteral("d"), false)
          + Alinha(QStringLiteral("Peso"), 20, QStringLiteral("d"), false));
}

// The summary always opens a new page; bloco(10) breaks again only when the page header alone
// passes 52 lines.
void Mapa::resumo()
{
    novaPagina();
    bloco(10);
    linha(QString());
    linha(QString());
    linha(impressora() ? kv::SO() + QStringLiteral("Resumo :") + kv::DC4() : QStringLiteral("Resumo :"));
    linha(QString());
    // The page total comes from the previous pass.
    const std::pair<QString, QString> linhas[] = {
        {QStringLiteral("Paginas:"), QStringLiteral("1 a ") + kv::Decimal(int(m_totalPaginas)).format(u"#,##0")},
        {QStringLiteral("Qtde Itens:"), kv::Decimal(int(m_itens.size())).format(u"#,##0")},
        {QStringLiteral("Qtde Volumes:"), m_soma.format(u"#,##0")},
        {QStringLiteral("Valor total:"), m_valor.format(u"#,##0.00")},
        {QStringLiteral("Peso total:"), m_peso.format(u"#,##0.00")},
        {QStringLiteral("Volume total:"), m_volume.format(u"#,##0.00")},
    };
    for (const auto &[rotulo, valor] : linhas)
        linha(Alinha(rotulo, 40, QStringLiteral("e"), false) + Alinha(valor, 15, QStringLiteral("d"), false));
    bloco(2);
    titulosLocalidade();
    for (const Localidade &l : m_localidades) {
        // Each locality row needs one line; on a page break the locality titles are reprinted
        // before it.
        if (bloco(1))
            titulosLocalidade();
        linha(Alinha(l.loccod, 13, QStringLiteral("e"), false) + Alinha(l.locdes, 50, QStringLiteral("e"), false)
              + Alinha(l.uf, 7, QStringLiteral("e"), false)
              + Alinha(kv::Decimal(int(l.pedidos)).format(u"#,##0"), 12, QStringLiteral("e"), false)
              + Alinha(kv::Decimal(int(l.entregas)).format(u"#,##0"), 10, QStringLiteral("e"), false)
              + Alinha(l.valor.format(u"#,##0.00"), 20, QStringLiteral("d"), false)
              + Alinha(l.peso.format(u"#,##0.00"), 20, QStringLiteral("d"), false));
    }
}

// Resets the layout state, so every pass over the same prepared data lays out the same pages; only
// the page count carries over into m_totalPaginas.
void Mapa::Passo(kv::SaidaImpressao *saida)
{
    m_saida = saida;
    m_totalPaginas = m_pagina;  // the count of the previous pass
    m_pagina = 1;
    m_contador = 0;
    m_soma = {};
    m_itensEndereco = 0;
    // The first item's address opens the first block; with no items it is empty, and an empty
    // block with its footer still prints.
    m_endereco = m_itens.empty() ? QString() : m_itens.front().endereco;
    cabecalhoPagina();
    cabecalhoColuna();
    for (const ItemMapa &it : m_itens) {
        // With the break off, all items share the first address's block and the final footer
        // counts them all. For example, 40 items over three addresses give one footer of 40 under
        // the first address.
        if (m_quebra && it.endereco != m_endereco) {
            rodapeEndereco();
            m_itensEndereco = 0;
            m_endereco = it.endereco;
            cabecalhoColuna();
        }
        item(it);
    }
    // The last (or only) address block always gets its footer.
    rodapeEndereco();
    if (m_obs)
        observacoes();
    if (m_sumario)
        resumo();
    // The final feed happens only on a printer.
    formFeed();
}

} // namespace

// Returns when the choice is null. Otherwise it prepares the data once and passes the two-pass
// printer the layout pass, the availability check and the first element of the choice as
// destination.
void MapaSeparacaoLay01(const QString &filtroCarga, const QString &filtroPedido)
{
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.isNull())
        return;
    Mapa mapa;
    mapa.Prepara(filtroCarga, filtroPedido);
    // Left empty in order mode. In loading mode it checks again that a filtered loading exists
    // with status other than EX, AT or EF, translating the filter as Prepara does.
    std::function<bool()> disponivel;
    if (mapa.ModoCarga())
        disponivel = [&filtroCarga] {
            return ExisteRegistro(QStringLiteral("Select carcod from car join pv on pvcarcod = carcod and pvempparcod = "
                                                 "carempparcod where 1 = 1 ")
                                  + kv::TrocaParametro(kv::TrocaParametro(filtroCarga, QStringLiteral("P_CARCOD"),
                                                                          QStringLiteral("pvcarcod")),
                                                       QStringLiteral("P_EMP"), QStringLiteral("pvempparcod"))
                                  + QStringLiteral(" and (carsta not in ('EX','AT','EF'))"));
        };
    kv::ImprimeMapaDuasPassagens([&mapa](kv::SaidaImpressao *saida) { mapa.Passo(saida); }, disponivel,
                                 escolha.toList().value(0).toString(), kv::ConfiguracaoMapaLargo(), true);
}
