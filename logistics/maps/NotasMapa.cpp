// The invoice prints of layouts 39, 41 and 42: a control document in the
// shape of an invoice, drawn in inches on plain paper.

#include "logistics/maps/DesenhoRave.h"
#include "logistics/maps/TDMMapa.h"

#include "core/Documentos.h"
#include "core/RotinasDominio.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/report/CanvasRave.h"

#include <memory>

using kv::Campo;
using kv::Decimal;

namespace {

// Gives an empty string for a null field, so a missing emission or due date prints blank instead
// of a default date.
QString Data(TDataSet *q, const char *campo)
{
    TField *f = q->FieldByName(QLatin1String(campo));
    return f->IsNull() ? QString() : f->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// One column of the item line: the title and value widths and the X of each
// layout (negative: the layout leaves the column out).
struct ColunaItem {
    const char *titulo[3];  // 41, 42, 39
    // The title width is shared by all layouts, while the value width in larguraValor can differ
    // per layout, as DESCRICAO's 42, 50 and 44 do.
    int larguraTitulo;
    int larguraValor[3];
    double x[3];
    // Set only for the two price columns and passed to Campo for the values, not the titles.
    bool direita;
};

// Draws one run of invoices on a DesenhoRave. carregaNota loads and caches the current invoice's
// data, cabecalho draws the header from it, and imprimeItens draws the items and totals. Each
// Executa method opens SQLNotas itself, so one object serves one run.
class ImpressaoNotas
{
public:
    // Any layout other than 41 or 42 takes index 2, the layout-39 column set, and layout 39 also
    // gets its own drawer arguments.
    ImpressaoNotas(kv::CanvasRave &canvas, int layout)
        : m_layout(layout), m_indice(layout == 41 ? 0 : layout == 42 ? 1 : 2),
          m_d(canvas, layout == 39 ? 100 : 30, 0.3, layout == 39 ? 8.0 : 8.2, layout == 39 ? 7 : 10)
    {
        // Whenever the drawer invokes this hook, the full header is redrawn from the top of the
        // page with whatever invoice is loaded at that moment.
        m_d.Cabecalho = [this] { cabecalho(true); };
        // Only layout 39 counts lines this way, since only it pads the totals by m_linhas.
        if (m_layout == 39)
            m_d.AposRegua = [this] { ++m_linhas; };
    }

    void ExecutaTodas()
    {
        m_notas = AbreConsulta(SQLNotas);
        m_notas->DisableControls();
        // The first invoice is loaded and its header drawn before the loop, so each pass only has
        // to print items and move on.
        carregaNota();
        cabecalho(true);
        while (!m_notas->Eof()) {
            imprimeItens();
            m_notas->Next();
            // The next invoice is loaded before NovaPagina, so any header the page break draws
            // shows the new invoice and not the finished one.
            if (!m_notas->Eof()) {
                carregaNota();
                m_d.NovaPagina();
            }
        }
        // Runs after all drawing, walking the invoice query again from its first row.
        GravaNotasImpressas(m_notas.get());
    }

    // Draws the first invoice of SQLNotas twice: cabecalho(false) keeps Y, so the second copy
    // continues below the first copy's totals. No invoice is marked printed here.
    void ExecutaPrimeira()
    {
        m_notas = AbreConsulta(SQLNotas);
        m_notas->DisableControls();
        carregaNota();
        cabecalho(true);
        if (m_notas->IsEmpty())
            return;
        imprimeItens();
        cabecalho(false);
        imprimeItens();
    }

private:
    // The key in the :0 to :3 order of the instalment, item, seller and guarantor queries: number,
    // series, customer, company.
    QVariantList chaveNota() const
    {
        TDataSet *n = m_notas.get();
        return {n->FieldByName(QStringLiteral("nfnum"))->AsInteger(), kv::TextoCampo(n, "nfserie"),
                n->FieldByName(QStringLiteral("nfparcod"))->AsInteger(),
                n->FieldByName(QStringLiteral("nfempparcod"))->AsInteger()};
    }

    // Everything the header, instalments, items and observation of the
    // current invoice read, once per invoice.
    void carregaNota()
    {
        const QVariantList chave = chaveNota();
        // Repeated calls for the same invoice return at once, and imprimeItens relies on this
        // after the Executa methods have already loaded it.
        if (m_carregada && chave == m_chave)
            return;
        m_carregada = true;
        m_chave = chave;
        const int cliente = chave[2].toInt();
        // Customer, locality and supply responsible are reread only when the customer code
        // changes, so consecutive invoices of one customer share them.
        if (!m_cliente || cliente != m_codigoCliente) {
            // The union gives a party without a cli row its own address, ICMS 'S', locality 0, a
            // blank delivery hour and Saturday 'NAO'. A real customer gets 'SIM' only when
            // clientsab is 'S'.
            m_cliente = AbreConsulta(
                QStringLiteral(
                    "Select cliparcod,pardes,parcnpjcpf,parierg,parfan,cliruaent,clibaient,clicepent,mundes,"
                    "clifoneent,munufsigla,clicontricms,cliloccod,clihoraent,sabado From par join (select "
                    "cliparcod,cliruaent,clibaient,clicepent,mundes,clifoneent,munufsigla,clicontricms,cliloccod,"
                    "clihoraent,cast(case when clientsab='S' then 'SIM' else 'NAO' end as char(3)) as sabado  from "
                    "cli join mun on climuncodent=muncod union (select p.parcod,p.parrua,p.parbai,p.parcep,mundes,"
                    "p.parfone,munufsigla,'S' as c,0 as l,cast(' ' as varchar(40)) as h,cast('NAO' as char(3)) as "
                    "s from par as p join mun on p.parmuncod=muncod join (select parcod from par except select "
                    "cliparcod from cli) as p2 on p.parcod=p2.parcod)) as m on m.cliparcod=parcod where parcod = :0"),
                cliente);
            m_codigoCliente = cliente;
            m_localidade = RetornaValor(QStringLiteral("Select loccod,locdes from loc where loccod = :0"),
                                        m_cliente->FieldByName(QStringLiteral("cliloccod"))->AsInteger())
                               .toList();
            m_abastecimento.clear();
            // The responsible line is filled only when the company's flag is 'S'; otherwise it
            // stays empty and cabecalho skips it.
            if (RetornaValor(QStringLiteral("select conf_usa_abastecimento from conf where confempparcod = :0"),
                             CodigoEmpresa)
                    .toString() == QLatin1String("S")) {
                const int resp =
                    RetornaValor(QStringLiteral("select clirespabas from cli where cliparcod = :0"), cliente).toInt();
                if (resp == 0)
                    m_abastecimento = QStringLiteral("RESP. ABAST.: CLIENTE ");
                else if (resp == 1)
                    m_abastecimento = QStringLiteral("RESP. ABAST.: ENTREGADOR ");
                else {
                    // Any other code names an employee from the join; value() gives empty strings
                    // when no row matches, leaving "RESP. ABAST.:  - ".
                    const QVariantList f =
                        RetornaValor(QStringLiteral("select clirespabasfunparcod,pardes from cli join par on parcod "
                                                    "= clirespabasfunparcod and cliparcod =:0"),
                                     cliente)
                            .toList();
                    m_abastecimento = QStringLiteral("RESP. ABAST.: ") + f.value(0).toString() +
                                      QStringLiteral(" - ") + f.value(1).toString();
                }
            }
        }
        // CRC instalments of this invoice, skipping status 'D', in receivable then instalment
        // order, which is the order condicaoPagamento prints them.
        m_parcelas = AbreConsulta(
            QStringLiteral("Select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,cprpgtccod from cpr join cprpg on "
                           "cprtipo='CRC' and cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and "
                           "cprempparcod = :3 and cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and "
                           "cprpgsta <> 'D' order by cprpgcprcod,cprpgcod"),
            chave);
        m_itens = AbreConsulta(sqlItens(), chave);
        m_itens->DisableControls();
        // Cleared first so an invoice without items never prints the previous invoice's
        // observation.
        m_observacao.clear();
        if (!m_itens->IsEmpty()) {
            // The observation comes from the order of the first item row only.
            const QString obs =
                RetornaValor(QStringLiteral("select pvobs from pv where pvcod = :0 and pvempparcod = :1"),
                             QVariantList{m_itens->FieldByName(QStringLiteral("nfippcod"))->AsInteger(),
                                          m_itens->FieldByName(QStringLiteral("nfinfempparcod"))->AsInteger()})
                    .toString();
            // Wrapped at 80 columns; each resulting line becomes one line of the totals block.
            m_observacao = QuebraTexto(obs, 80, true, true);
        }
        // Field 0 is the seller code, 1 the name and 4 the order number printed as PEDIDO.
        m_vendedor = RetornaValor(
                         QStringLiteral("select pvparcod,pardes,pvcodrem,parcel,pvcod from pv join nfi on "
                                        "nfinfnum=:0 and nfinfserie=:1 and nfinfparcod=:2 and nfinfempparcod=:3 and "
                                        "pvcod = nfippcod and pvempparcod = nfinfempparcod join par on pvparcod=parcod "
                                        "Group by pvparcod,pardes,pvcodrem,parcel,pvcod"),
                         chave)
                         .toList();
        // With limit 1, one guarantor is shown even when the items come from several orders.
        m_avalista = RetornaValor(
                         QStringLiteral("Select pvavalparcod, pardes, parcnpjcpf from nfi join pv on nfinfnum=:0 and "
                                        "nfinfserie=:1 and nfinfparcod =:2 and nfinfempparcod=:3 and nfippcod=pvcod "
                                        "and nfinfempparcod=pvempparcod join par on pvavalparcod=parcod limit 1"),
                         chave)
                         .toList();
        m_operacao = RetornaValor(QStringLiteral("Select opnfsta,opnfdes from opnf where opnfcod=:0"),
                                  m_notas->FieldByName(QStringLiteral("nfopnfcod"))->AsInteger())
                         .toList();
        m_plano = RetornaValor(QStringLiteral("select ppdes from pp where ppcod=:0"),
                               m_notas->FieldByName(QStringLiteral("nfppcod"))->AsInteger())
                      .toString();
        // The collection type is read from the first instalment row; an invoice without
        // instalments prints it empty.
        m_tipoCobranca = m_parcelas->IsEmpty()
                             ? QString()
                             : RetornaValor(QStringLiteral("Select tcdes from tc where tccod=:0"),
                                            m_parcelas->FieldByName(QStringLiteral("cprpgtccod"))->AsInteger())
                                   .toString();
    }

    QString sqlItens() const
    {
        // Layout 42 joins segment, brand and subsegment, adding the original subsegment in
        // parentheses when one is set and differs. For example, 'PRODUTO 001', 'MARCA' and 'CX12'
        // give "PRODUTO 001 MARCA CX12".
        if (m_layout == 42)
            return QStringLiteral(
                "select distinct nfipprocod, cast(segdes || ' ' || marcasdes || ' ' || s.ssegdes || case when "
                "coalesce(nfi_orig_uvessegcod, 0) > 0 and nfi_orig_uvessegcod <> nfipuvessegcod then ' (' || "
                "coalesce((select o.ssegdes from sseg o where o.ssegcod = nfi_orig_uvessegcod), '') || ')' else '' "
                "end as text) as prodes, nfigtcst, nfipuveun, nfiqtde, (nfivt/nullif(nfiqtde, 0)) as vun, nfivt, "
                "nfialiqicms, procod, nfippcod, nfigtcfopcod, nfinfempparcod, proref from nfi join pro on "
                "nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and procod = "
                "nfipprocod join seg on segcod = prosegcod join sseg s on s.ssegcod = nfipuvessegcod join marcas "
                "on marcascod = promarcascod order by prodes");
        // nullif turns a zero quantity into a null unit price instead of a division error.
        return QStringLiteral(
            "select distinct nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, (nfivt/nullif(nfiqtde, 0)) as vun, "
            "nfivt, nfialiqicms, procod, nfippcod, nfigtcfopcod, nfinfempparcod, proref from nfi join vw_produto "
            "on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfipprocod = "
            "procod and ssegcod = nfipuvessegcod order by prodes");
    }

    // Prints at X 0.3 as a row's closing field. linhas books lines for layout 39's count and
    // defaults to 0.
    void linha(const QString &texto, int linhas = 0)
    {
        m_d.ImprimeCampo(texto, true, 0.3);
        m_linhas += linhas;
    }

    void cabecalho(bool topo)
    {
        // With topo false the header continues at the current Y, as ExecutaPrimeira's second copy
        // does.
        if (topo)
            m_d.Y = 0.5;
        TDataSet *n = m_notas.get();
        const QString sta = m_operacao.value(0).toString();
        // For example, opnfsta 'GC' with description 'VENDA' prints "OPERACAO : 1 VENDA", and an
        // unknown status prints digit 0.
        const QString digito = sta == QLatin1String("GC") ? QStringLiteral("1")
                               : sta == QLatin1String("C") ? QStringLiteral("2")
                               : sta == QLatin1String("G") ? QStringLiteral("3")
                                                           : QStringLiteral("0");
        const QString vazia = Replica(u' ', 24);
        // The order number is zero-padded to seven digits, so order 100 prints as 0000100.
        linha(Campo(QStringLiteral("PEDIDO: ") + Decimal(m_vendedor.value(4).toLongLong()).format(u"0000000"), 25,
                    true) +
              Campo(QStringLiteral("CONTROLE: ") + kv::MascaraCampo(n, "nfnum", "000000"), 25, true) +
              Campo(QStringLiteral("OPERACAO : ") + digito + u' ' + m_operacao.value(1).toString(), 45, true));
        linha(vazia);
        linha(Campo(QStringLiteral("DATA DE EMISSAO: ") + Data(n, "nfdemi"), 30, true) +
              Campo(QStringLiteral("CARREGAMENTO: ") + kv::MascaraCampo(n, "nfpvcarcod", "#0000"), 30, true) +
              Campo(QStringLiteral("PESO : ") + kv::MascaraCampo(n, "nfpesob", "#,##0.00"), 25, true, true));
        linha(vazia);
        linha(Campo(QStringLiteral("VENDEDOR: ") + m_vendedor.value(0).toString() + QStringLiteral(" - ") +
                        m_vendedor.value(1).toString(),
                    80, true));
        linha(vazia);
        TDataSet *c = m_cliente.get();
        // Two fields share a row: the first passes false at X 0.3 and the second passes true at X
        // 5, the pattern of every pair below.
        m_d.ImprimeCampo(Campo(QStringLiteral("CLIENTE: ") + kv::MascaraCampo(c, "cliparcod", "#0000") +
                                   QStringLiteral(" - ") + kv::TextoCampo(c, "pardes"),
                               50),
                         false, 0.3);
        m_d.ImprimeCampo(
            Campo(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCNPJCPF(kv::TextoCampo(c, "parcnpjcpf")), 50, true), true, 5);
        m_d.ImprimeCampo(Campo(QStringLiteral("NOME FANTASIA: ") + kv::TextoCampo(c, "parfan"), 50, true), false, 0.3);
        m_d.ImprimeCampo(Campo(QStringLiteral("I.E.: ") + kv::TextoCampo(c, "parierg"), 30, true), true, 5);
        // The linha calls above book 0 lines, so the header lines so far are booked here as 10 at
        // once.
        m_linhas += 10;
        // An invoice without a guarantor has an empty list, whose value(0) gives 0, so the line is
        // skipped.
        if (m_avalista.value(0).toInt() != 0)
            linha(Campo(QStringLiteral("Avalista: ") + m_avalista.value(1).toString() + QStringLiteral(" - ") +
                            m_avalista.value(2).toString() + QStringLiteral("  codigo: ") +
                            m_avalista.value(0).toString(),
                        80, true));
        linha(Campo(QStringLiteral("ENDERECO: ") + kv::TextoCampo(c, "cliruaent") + u' ' + kv::TextoCampo(c, "clibaient"), 80, true));
        m_d.ImprimeCampo(Campo(QStringLiteral("CIDADE: ") + kv::TextoCampo(c, "mundes") + u'-' + kv::TextoCampo(c, "munufsigla"), 80,
                               true),
                         false, 0.3);
        m_d.ImprimeCampo(Campo(QStringLiteral(" CEP: ") + kv::TextoCampo(c, "clicepent"), 30, true), true, 5);
        m_d.ImprimeCampo(Campo(QStringLiteral("FONE: ") + kv::TextoCampo(c, "clifoneent"), 80, true), false, 0.3);
        m_d.ImprimeCampo(Campo(QStringLiteral("LOCALIDADE: ") + m_localidade.value(0).toString() +
                                   QStringLiteral(" - ") + m_localidade.value(1).toString(),
                               80, true),
                         true, 5);
        linha(vazia, 6);
        if (!m_abastecimento.isEmpty())
            linha(Campo(m_abastecimento, 80, true), 1);
        condicaoPagamento();
        // A negative X leaves the column out, as REF is in layout 42. The column at index 7 passes
        // true as the closing field of the title row.
        for (const ColunaItem &col : kColunas) {
            const double x = col.x[m_indice];
            if (x < 0)
                continue;
            m_d.ImprimeCampo(Campo(QLatin1String(col.titulo[m_indice]), col.larguraTitulo), &col == &kColunas[7], x);
        }
        m_d.ImprimeCampo(QStringLiteral(" "), true, 0.15);
        // Books the title row and the spacer after it.
        m_linhas += 2;
    }

    // Prints the payment condition, then the instalments four to a line between two rules.
    void condicaoPagamento()
    {
        linha(Campo(QStringLiteral("COND. PAGAMENTO : ") + m_tipoCobranca + QStringLiteral(" - ") + m_plano, 80, true),
              1);
        m_d.TracaLinha();
        QString parcelas;
        int quantas = 0;
        for (m_parcelas->First(); !m_parcelas->Eof(); m_parcelas->Next()) {
            TDataSet *p = m_parcelas.get();
            if (!parcelas.isEmpty())
                parcelas += u' ';
            parcelas += Campo(kv::TextoCampo(p, "cprpgcprcod") + u'-' + kv::TextoCampo(p, "cprpgcod"), 9, true) +
                        Campo(Data(p, "cprpgdvenc"), 11, true) +
                        Campo(kv::MascaraCampo(p, "cprpgv", "#,##0.00") + QStringLiteral(" |"), 8, true);
            // With six instalments, the first four print as one line and the last two by the call
            // after the loop; exactly four leave that call an empty string.
            if (++quantas == 4) {
                linha(parcelas, 1);
                parcelas.clear();
                quantas = 0;
            }
        }
        linha(parcelas);
        m_d.TracaLinha();
    }

    void imprimeItens()
    {
        // Does nothing when the invoice is already loaded, which both Executa methods make sure of
        // before calling.
        carregaNota();
        m_itensNota = 0;
        int itensPagina = 0;
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
            // Every 40 items a rule closes the page and a new one starts; 85 items break before
            // the 41st and the 81st.
            if (itensPagina == 40) {
                m_d.TracaLinha();
                m_d.NovaPagina();
                itensPagina = 0;
            }
            imprimeItem();
            ++itensPagina;
        }
        totais();
    }

    void imprimeItem()
    {
        TDataSet *i = m_itens.get();
        // The order matches kColunas: quantity, description, unit, code, reference, unit price,
        // total, CFOP.
        const QString valores[8] = {kv::MascaraCampo(i, "nfiqtde", "#,##0"),  kv::TextoCampo(i, "prodes"),
                                    kv::TextoCampo(i, "nfipuveun"),           kv::TextoCampo(i, "procod"),
                                    kv::TextoCampo(i, "proref"),              kv::MascaraCampo(i, "vun", "#,##0.00"),
                                    kv::MascaraCampo(i, "nfivt", "#,##0.00"), kv::TextoCampo(i, "nfigtcfopcod")};
        for (int c = 0; c < 8; ++c) {
            const ColunaItem &col = kColunas[c];
            if (col.x[m_indice] < 0)
                continue;
            m_d.ImprimeCampo(Campo(valores[c], col.larguraValor[m_indice], true, col.direita), c == 7,
                             col.x[m_indice]);
        }
        // m_itensNota is reset per invoice for QTDE DE ITENS, while m_linhas keeps running across
        // the whole run.
        ++m_itensNota;
        ++m_linhas;
    }

    void totais()
    {
        // The separator is 90, 96 or 70 characters wide for layouts 42, 39 and 41.
        linha(Replica(u'=', m_layout == 42 ? 90 : m_layout == 39 ? 96 : 70));
        // The count is zero-padded to four digits, so 7 items print as 0007.
        m_d.ImprimeCampo(Campo(QStringLiteral("QTDE DE ITENS: ") + Decimal(m_itensNota).format(u"0000"), 20, true),
                         false, 0.3);
        m_d.ImprimeCampo(
            Campo(QStringLiteral("VALOR TOTAL: ") + kv::MascaraCampo(m_notas.get(), "nfvc", "#,##0.00"), 34, true, true), true,
            5.7);
        m_linhas += 2;
        linha(QStringLiteral(" "), 1);
        linha(QStringLiteral(" Observacao:"), 1);
        linha(QStringLiteral(" "), 1);
        for (const QString &l : m_observacao)
            linha(l, 1);
        // Layout 39 pads with blank lines until the count reaches 52. Since m_linhas is never
        // reset, a copy that starts past 52 gets no padding.
        if (m_layout == 39) {
            const QString branco = Replica(u' ', 100);
            while (m_linhas < 52)
                linha(branco, 1);
        }
    }

    static const ColunaItem kColunas[8];

    int m_layout;
    int m_indice;
    kv::DesenhoRave m_d;
    // m_notas lives for the whole run, m_cliente is replaced only when the customer changes, and
    // m_parcelas and m_itens are replaced for each invoice.
    std::unique_ptr<TQuery> m_notas, m_cliente, m_parcelas, m_itens;
    int m_codigoCliente = 0;
    bool m_carregada = false;
    QVariantList m_chave, m_localidade, m_vendedor, m_avalista, m_operacao;
    QString m_abastecimento, m_plano, m_tipoCobranca;
    QStringList m_observacao;
    int m_itensNota = 0;
    int m_linhas = 0;  // layout 39's line budget over the whole run
};

// Rows follow the item value order. For example, the code column is COD at X 4.7 in layout 41 but
// CODIGO at X 3.9 in layout 39.
const ColunaItem ImpressaoNotas::kColunas[8] = {
    {{"QTD", "QTD", "QTD"}, 5, {5, 5, 5}, {0.3, 0.3, 0.3}, false},
    {{"DESCRICAO", "DESCRICAO", "DESCRICAO"}, 44, {42, 50, 44}, {0.7, 0.7, 0.7}, false},
    {{"UN", "UN", "UN"}, 4, {4, 4, 4}, {4.3, 4.5, 3.5}, false},
    {{"COD", "CODIGO", "CODIGO"}, 12, {12, 12, 12}, {4.7, 5, 3.9}, false},
    {{"REF", "", "REFERENCIA"}, 12, {12, 12, 12}, {5.2, -1, 4.6}, false},
    {{"PR.UNITA", "PR.UNIT", "PR.UNIT"}, 10, {10, 10, 10}, {5.8, 5.8, 5.8}, true},
    {{"PR.TOTAL", "PR.TOTAL", "PR.TOTAL"}, 10, {10, 10, 10}, {6.7, 6.7, 6.7}, true},
    {{"CFOP", "CFOP", "CFOP"}, 10, {10, 10, 10}, {7.6, 7.6, 7.6}, false},
};

} // namespace

// Starts from the first row and leaves the set at Eof, passing an empty string as the last
// argument for each invoice.
void GravaNotasImpressas(TDataSet *notas)
{
    for (notas->First(); !notas->Eof(); notas->Next())
        kv::MarcaNotaImpressa(notas->FieldByName(QStringLiteral("nfempparcod"))->AsInteger(),
                              notas->FieldByName(QStringLiteral("nfparcod"))->AsInteger(),
                              notas->FieldByName(QStringLiteral("nfnum"))->AsInteger(),
                              kv::TextoCampo(notas, "nfserie"), QString());
}

void TDMMapa::RvSystemNFLayout41Print(kv::CanvasRave &canvas)
{
    // The printer is a temporary that lasts only for this call.
    ImpressaoNotas(canvas, 41).ExecutaTodas();
}

void TDMMapa::RvSystemNFLayout42Print(kv::CanvasRave &canvas)
{
    ImpressaoNotas(canvas, 42).ExecutaTodas();
}

void TDMMapa::RvSystemNFPrint(kv::CanvasRave &canvas)
{
    // Layout 39 prints only the first invoice, in two copies, and marks nothing as printed.
    ImpressaoNotas(canvas, 39).ExecutaPrimeira();
}
