/*
 * Prints picking maps for the orders chosen by a loading or order filter, as dot-matrix text sent
 * to a chosen printer or written to a desktop file. Layouts 2 and 3 go through MapaPedido, which
 * writes one order at a time to SaidaImpressao and counts its own lines to break pages and repeat
 * the order header. Layout 4 goes through MapaLay04, which first lists the items of all selected
 * orders together and then prints one block per order, asking TImpressaoMatricial whether lines
 * fit. Both classes read the address-grouping setting first, then open the orders, then the items
 * through abreItens. MapaSeparacaoPorLayout picks the entry point by layout name. Lay02 to Lay04
 * ask for the destination before opening anything, and they close the output even when printing
 * fails.
 */
#include "printing/MapasPorPedido.h"

#include "core/Documentos.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TImpressaoMatricial.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/CondicaoImpressao.h"
#include "printing/EventosMapeamento.h"
#include "printing/SaidaMapa.h"
#include "printing/TextoImpressao.h"

#include <QDir>

#include <functional>
#include <memory>

namespace {

// The maps' lines are 137 columns wide.
constexpr int LarguraMapa = 137;
// Layout 3's footer: values, receipt, signature and the stamp box.
constexpr int kLinhasRodape3 = 23;

// Quantities as the fields show them: no fixed decimals, a fraction with
// its decimals.
QString quantidade(const kv::Decimal &q)
{
    return kv::FormataQuantidade(q, u"0");
}

// Holds the condition that selects the orders, appended to the orders query's where clause.
struct Filtros {
    QString efetivo;
};

// Maps the caller's placeholders to pv columns: P_CARCOD and P_EMP in the loading filter become
// pvcarcod and pvempparcod, and P_PVCOD in the order filter becomes pvcod. The loading filter is
// used whenever it is not empty after the replacement; the order filter is used only otherwise.
Filtros filtros(const QString &filtroCarga, const QString &filtroPedido)
{
    const QString carga = kv::TrocaParametro(kv::TrocaParametro(filtroCarga, QStringLiteral("P_CARCOD"), QStringLiteral("pvcarcod")),
                                             QStringLiteral("P_EMP"), QStringLiteral("pvempparcod"));
    const QString pedido = kv::TrocaParametro(filtroPedido, QStringLiteral("P_PVCOD"), QStringLiteral("pvcod"));
    return {carga.isEmpty() ? pedido : carga};
}

// True only when the company's conf row has confquebraend equal to "S". Any other value, a null
// included, gives false, and the items are then neither sorted nor headed by stock address.
bool quebraEndereco()
{
    return RetornaValor(QStringLiteral("select confquebraend from conf where confempparcod = :0"), CodigoEmpresa)
               .toString()
           == QLatin1String("S");
}

// The items of orders: every item, also those with nothing attended.
std::unique_ptr<TQuery> abreItens(const QString &condicao, const QVariant &parametros, bool quebra)
{
    // Reads each pvi row that matches the condition, joined to its product and unit. The stock
    // address comes through a left join, so an item with no est row still appears, only without an
    // address. fr is "(FRACIONADO)" when the product's master package differs from the unit
    // multiplier. With quebra the rows are sorted by address and then description, and the
    // printing loops rely on that order to print each address heading once per run of items.
    return AbreConsulta(
        QStringLiteral(
            R"(select est.estendresumido, pviprocod, cast(substr(pro.prodes || ' ' || coalesce(pviuvedes, ''), 1, 254) as varchar(254)) as prodes, pviqtde, pviqtdeate, pro.proref, pviuveun, pvivlven, case when coalesce(pviuvemult, 0) = 0 then pvivlven else pvivlven / pviuvemult end as vlunit, case when pro.proembmaster <> pviuvemult then '(FRACIONADO)' else '' end as fr from pvi join pro on pro.procod = pviprocod join uve on uvecod = pviuvecod left join est on est.estprocod = pviprocod and est.estempparcod = pvipvempparcod where )")
            + condicao
            + (quebra ? QStringLiteral(" order by est.estendresumido, prodes") : QStringLiteral(" order by prodes")),
        parametros);
}

// Layouts 2 and 3: one order after the other, each ending with a form feed.
class MapaPedido
{
public:
    // m_limite is the number of lines a page may hold: 60 in layout 3 and 62 in layout 2.
    MapaPedido(kv::SaidaImpressao &saida, bool layout3) : m_saida(saida), m_lay3(layout3)
    {
        m_limite = layout3 ? 60 : 62;
    }

    // Reads the settings once, opens the current company's orders that match `efetivo`, and prints
    // each order starting on a fresh page. `efetivo` is appended right after the company
    // condition, so it has to continue that where clause. Layout 3 also selects the payment,
    // delivery street and district, locality and loading columns that its header prints.
    void Executa(const QString &efetivo)
    {
        m_quebra = quebraEndereco();
        // The emission time comes from the server and is read once, so every page of the run shows
        // the same time.
        m_emissao = DataHoraServidor();
        m_empresa = NomeEmpresa();
        const QString extra = m_lay3 ? QStringLiteral(", plpgnumparc, cliruaent, clibaient, loccod, locdes, pvcarcod")
                                     : QString();
        // An order number alone matches the orders of every company: the
        // map is of the company the user works in.
        auto pedidos = AbreConsulta(
            QStringLiteral(
                R"(select pvcod, pvcadhorario, count(pviprocod) as pvqtdetitensate, pvplpgcod, plpgdes, opnfcod, opnfdes, pvcliparcod, pcli.pardes as cli_pardes, pcli.parfan as cli_parfan, pcli.parcnpjcpf as cli_parcnpjcpf, pcli.parierg as cli_parierg, pcli.parfone as cli_parfone, pcli.parrua as cli_parrua, pcli.parbai as cli_parbai, pcli.parcep as cli_parcep, mundes, munufsigla, pvrcaparcod, rca.pardes as rca_pardes, rca.parfone as rca_parfone, rotacod, rotades, locseq, pvvltotal, pvvltotalate, cast(substr(pvobsped, 1, 254) as varchar(254)) as pvobsped, pvempparcod%1 from pv join opnf on opnfcod = pvopnfcod left join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod left join plpg on plpgcod = pvplpgcod join cli on cliparcod = pvcliparcod join par pcli on pcli.parcod = pvcliparcod left join par rca on rca.parcod = pvrcaparcod left join mun on muncod = climuncodent left join loc on loccod = cliloccod left join rota on rotacod = locrotacod where pvempparcod = :0 )")
                    .arg(extra)
                + efetivo
                + QStringLiteral(
                      R"( group by pvcod, pvcadhorario, pvplpgcod, plpgdes, opnfcod, opnfdes, pvcliparcod, pcli.pardes, pcli.parfan, pcli.parcnpjcpf, pcli.parierg, pcli.parfone, pcli.parrua, pcli.parbai, pcli.parcep, mundes, munufsigla, pvrcaparcod, rca.pardes, rca.parfone, rotacod, rotades, locseq, pvvltotal, pvvltotalate, pvobsped, pvempparcod%1)")
                      .arg(extra),
            CodigoEmpresa);
        // Page numbers keep running across orders; only the line count restarts, with each page
        // header.
        m_pagina = 0;
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next()) {
            // m_pv points into the query owned here and is valid only inside this loop.
            m_pv = pedidos.get();
            cabecalhoPagina();
            pedido();
            // Each order ends with a page advance, so the next order begins on a new page in both
            // layouts.
            m_saida.AvancaPagina();
        }
    }

private:
    // Reads a column of the current order as text, by the name or alias used in the select.
    QString pv(const char *campo) const { return m_pv->FieldByName(QString::fromLatin1(campo))->AsString(); }
    kv::Decimal pvDec(const char *campo) const { return m_pv->FieldByName(QString::fromLatin1(campo))->AsDecimal(); }
    // Every line written counts on its page.
    void linha(const QString &texto)
    {
        m_saida.ImprimeLinha(texto);
        ++m_contador;
    }
    void linha(const kv::LinhaTexto &texto)
    {
        kv::ImprimeLinhaFiguras(m_saida, texto, LarguraMapa);
        ++m_contador;
    }
    // Output counts as a printer whenever SaidaImpressao is not writing to its file.
    bool impressora() const { return !m_saida.ParaArquivo(); }

    // Starts a page. Layout 3 writing to a file only gets the new header, with no page advance;
    // every other case advances first.
    void novaPagina()
    {
        // Layout 2 breaks its pages in the file too.
        if (!m_lay3 || impressora())
            m_saida.AvancaPagina();
        cabecalhoPagina();
    }
    // True when a new page had to begin for the block of `n` lines.
    bool bloco(int n)
    {
        // Example: in layout 2 (limit 62), with 60 lines used and a 3-line address block, 63 > 62,
        // so a new page begins; a 1-line item (61) still fits.
        if (m_contador + n <= m_limite)
            return false;
        novaPagina();
        return true;
    }

    // Counts the page and resets the line count. The header's own lines count too, 2 in layout 3
    // and 4 in layout 2, which leaves 58 lines below the page header in both layouts.
    void cabecalhoPagina()
    {
        ++m_pagina;
        m_contador = 0;
        // The kv::SO prefix is written only to a printer.
        const QString so = impressora() ? kv::SO() : QString();
        if (m_lay3) {
            linha(so + kv::Preenche(QStringLiteral("ROMANEIO DE ENTREGA E SEPARAÇÃO"), 80, u'c'));
            linha(QString());
            return;
        }
        linha(so + kv::Preenche(m_empresa, 34) + kv::Preenche(QStringLiteral("Pagina: ") + kv::Zeros(m_pagina, 4), 15, u'd')
              + QStringLiteral(" Emissao:") + kv::Preenche(m_emissao.toString(QStringLiteral("dd/MM/yyyy")), 10, u'd'));
        linha(so + kv::Preenche(QStringLiteral("Mapa para separacao de produtos"), 44) + kv::Preenche(QStringLiteral("Hora...:"), 14, u'd')
              + kv::Preenche(m_emissao.toString(QStringLiteral("hh:mm:ss")), 10, u'd'));
        linha(so + kv::Preenche(QStringLiteral(" "), 48) + kv::Preenche(QStringLiteral("Usuario:"), 10, u'd') + kv::Preenche(LoginUsuario.toUpper(), 10, u'd'));
        linha(Replica(u'=', 137));
    }

    // Reserves exactly the lines it then prints, 10 for layout 2 and 15 for layout 3, so an order
    // header is never split across pages.
    void cabecalhoPedido()
    {
        bloco(m_lay3 ? 15 : 10);
        if (m_lay3) {
            cabecalhoPedido3();
            return;
        }
        linha(kv::Preenche(QStringLiteral("Pedido: ") + pv("pvcod"), 40)
              + kv::Preenche(QStringLiteral("Data Lanc.: ")
                        + m_pv->FieldByName(QStringLiteral("pvcadhorario"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                    36)
              + kv::Preenche(QStringLiteral("Qtde. Itens: ") + kv::Zeros(m_pv->FieldByName(QStringLiteral("pvqtdetitensate"))->AsInteger(), 4), 18)
              + kv::Preenche(QStringLiteral("Pagamento: ") + pv("plpgdes"), 43, u'd'));
        linha(kv::Preenche(QStringLiteral("Op: ") + pv("opnfcod") + QStringLiteral(" - ") + pv("opnfdes"), 76));
        linha(kv::Preenche(QStringLiteral("Cliente: ") + pv("pvcliparcod") + u'-' + pv("cli_pardes"), 76)
              + kv::Preenche(QStringLiteral("Fantasia: ") + pv("cli_parfan"), 45));
        linha(kv::Preenche(QStringLiteral("C.G.C.: ") + FormataCNPJCPF(pv("cli_parcnpjcpf")), 40)
              + kv::Preenche(QStringLiteral("Inscricao: ") + pv("cli_parierg"), 36) + kv::Preenche(QStringLiteral("Fone: ") + pv("cli_parfone"), 26));
        linha(kv::Preenche(QStringLiteral("Endereco: ") + pv("cli_parrua"), 76) + kv::Preenche(QStringLiteral("Bairro: ") + pv("cli_parbai"), 28));
        linha(kv::Preenche(QStringLiteral("Municipio: ") + pv("mundes") + u'-' + pv("munufsigla"), 57)
              + kv::Preenche(QStringLiteral("C.E.P.: ") + pv("cli_parcep"), 19)
              + kv::Preenche(QStringLiteral("R.C.A.: ") + pv("pvrcaparcod") + u'-' + pv("rca_pardes") + QStringLiteral(" Fone: ")
                        + pv("rca_parfone"),
                    71));
        linha(kv::Preenche(QStringLiteral("Rota: ") + pv("rotacod") + u'-' + pv("rotades"), 57)
              + kv::Preenche(QStringLiteral("Sequencia: ") + pv("locseq"), 15));
        linha(Replica(u'=', 137));
        linha(QStringLiteral(" "));
        linha(kv::Preenche(QStringLiteral("Produto"), 10) + kv::Preenche(QStringLiteral("Separar"), 15) + kv::Preenche(QStringLiteral("Unid."), 6, u'c')
              + kv::Preenche(QStringLiteral("Descricao"), 64) + kv::Preenche(QStringLiteral("Referência"), 10));
    }

    void cabecalhoPedido3()
    {
        // Reads the operation code and description by order number and company. If no row is
        // found, both print empty, because value() of a missing element gives an empty string.
        const QVariantList op =
            RetornaValor(QStringLiteral("select opnfcod,opnfdes from opnf join pv on pvopnfcod=opnfcod where pvcod=:0 "
                                        "and pvempparcod=:1"),
                         QVariantList{m_pv->FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                                      m_pv->FieldByName(QStringLiteral("pvempparcod"))->AsInteger()})
                .toList();
        linha(kv::Preenche(QStringLiteral("PEDIDO: ") + pv("pvcod"), 40)
              + kv::Preenche(QStringLiteral("DATA LANC.: ")
                        + m_pv->FieldByName(QStringLiteral("pvcadhorario"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                    36)
              + kv::Preenche(QStringLiteral("QTDE. ITENS: ") + kv::Zeros(m_pv->FieldByName(QStringLiteral("pvqtdetitensate"))->AsInteger(), 4), 18));
        linha(kv::Preenche(QStringLiteral("OPERAÇÃO: ") + op.value(0).toString() + u'-' + op.value(1).toString(), 76));
        linha(kv::Preenche(QStringLiteral("CARREGAMENTO: ") + pv("pvcarcod"), 76));
        linha(kv::Preenche(QStringLiteral("VENDEDOR: ") + pv("pvrcaparcod") + QStringLiteral(" - ") + pv("rca_pardes"), 60));
        linha(QString());
        linha(kv::Preenche(QStringLiteral("CLIENTE: ") + pv("pvcliparcod") + u'-' + pv("cli_pardes"), 76));
        linha(kv::Preenche(QStringLiteral("FANTASIA: ") + pv("cli_parfan"), 45));
        linha(kv::Preenche(QStringLiteral("ENDEREÇO: ") + pv("cliruaent") + QStringLiteral(" - ") + pv("clibaient"), 76));
        linha(kv::Preenche(QStringLiteral("MUNICIPIO: ") + pv("mundes") + u'-' + pv("munufsigla"), 57)
              + kv::Preenche(QStringLiteral("CEP: ") + pv("cli_parcep"), 20) + kv::Preenche(QStringLiteral("FONE: ") + pv("cli_parfone"), 60));
        linha(kv::Preenche(QStringLiteral("LOCALIDADE: ") + pv("loccod") + u'-' + pv("locdes"), 57));
        linha(QString());
        linha(kv::Preenche(QStringLiteral("COND. PAGAMENTO: ") + pv("plpgdes"), 43));
        linha(Replica(u'=', 137));
        linha(QStringLiteral(" "));
        linha(kv::Preenche(QStringLiteral("QTDE"), 10) + kv::Preenche(QStringLiteral("UN"), 6) + kv::Preenche(QStringLiteral("DESCRICAO"), 60)
              + kv::Preenche(QStringLiteral("CÓDIGO"), 9) + kv::Preenche(QStringLiteral("VALOR UNIT."), 15, u'd') + kv::Preenche(QStringLiteral("VALOR"), 15, u'd'));
    }

    // Prints the current order: its header, its items (with address headings when grouping is on),
    // then the footer of the layout. When a page break falls between items, the order header is
    // printed again on the new page before the item.
    void pedido()
    {
        cabecalhoPedido();
        auto itens = abreItens(QStringLiteral("pvipvcod = :0 and pvipvempparcod = :1"),
                               QVariantList{m_pv->FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                                            m_pv->FieldByName(QStringLiteral("pvempparcod"))->AsInteger()},
                               m_quebra);
        QString endereco;
        bool primeiro = true;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const auto s = [&itens](const char *campo) { return itens->FieldByName(QString::fromLatin1(campo))->AsString(); };
            // The address lines before an item count with it.
            const bool novoEndereco = m_quebra && (primeiro || s("estendresumido") != endereco);
            // Room is asked for the blank line and the address heading together with the item, so
            // a heading never sits alone at the foot of a page. An item that continues the same
            // address after a break gets no new heading.
            if (bloco(novoEndereco ? 3 : 1))
                cabecalhoPedido();
            if (novoEndereco) {
                linha(QStringLiteral(" "));
                linha(QStringLiteral("ENDERECO: ") + s("estendresumido"));
            }
            primeiro = false;
            // Stored after the test, so the next item is compared with this one.
            endereco = s("estendresumido");
            const kv::Decimal qtdeAtendida = itens->FieldByName(QStringLiteral("pviqtdeate"))->AsDecimal();
            const QString atendida = quantidade(qtdeAtendida);
            if (m_lay3) {
                const kv::Decimal venda = itens->FieldByName(QStringLiteral("pvivlven"))->AsDecimal();
                // Layout 3 values the attended quantity, not the ordered one: 2.5 attended at 4.00
                // gives 10.00.
                const kv::Decimal total = qtdeAtendida * venda;
                // The unit value is the one the line's total comes from, so
                // that quantity times unit value gives the value printed.
                const QString unitario = kv::ValorUnitarioLinha(total, qtdeAtendida);
                linha(kv::Figura(atendida, 10, u'e', QStringLiteral("QTDE")) + kv::Preenche(s("pviuveun"), 6) + kv::Preenche(s("prodes"), 60)
                      + kv::Preenche(s("pviprocod"), 9) + kv::Figura(unitario, 15, u'd', QStringLiteral("VALOR UNIT."))
                      + kv::Figura(kv::FormataValor(total), 15, u'd', QStringLiteral("VALOR")));
            } else {
                // In layout 2 the Separar column is the attended quantity, and fr marks a
                // fractional unit next to the description.
                linha(kv::Preenche(s("pviprocod"), 10) + kv::Figura(atendida, 15, u'e', QStringLiteral("Separar"))
                      + kv::Preenche(s("pviuveun"), 6, u'c') + kv::Preenche(s("prodes"), 49) + kv::Preenche(s("fr"), 15) + kv::Preenche(s("proref"), 10));
            }
        }
        if (m_lay3)
            rodape3();
        else
            rodape2();
    }

    void rodape2()
    {
        // The footer sits on the last lines of the page.
        if (m_contador > 57)
            novaPagina();
        while (m_contador < 57)
            linha(QString());
        linha(Replica(u'=', 137));
        linha(QString(84, u' ') + kv::Preenche(QStringLiteral("Valor Atendido: ") + pvDec("pvvltotalate").format(u"#,###0.00"), 42));
        linha(Replica(u'=', 137));
        linha(kv::Preenche(QStringLiteral("Observacao: ") + pv("pvobsped"), 137));
        linha(Replica(u'=', 137));
    }

    // Reserves the 23 lines it prints, so the footer is never split. Valor Cortes is the order
    // total less the attended total: 150.00 ordered and 120.00 attended gives 30.00. The
    // "Recebemos de" line names the par row of CodigoEmpresa.
    void rodape3()
    {
        bloco(kLinhasRodape3);
        const kv::Decimal total = pvDec("pvvltotal");
        const kv::Decimal atendido = pvDec("pvvltotalate");
        linha(Replica(u'=', 137));
        linha(kv::Preenche(QStringLiteral("Valor Pedido: ") + total.format(u"#,###0.00"), 42)
              + kv::Preenche(QStringLiteral("Valor Cortes: ") + (total - atendido).format(u"#,###0.00"), 42)
              + kv::Preenche(QStringLiteral("Valor Atendido: ") + atendido.format(u"#,###0.00"), 42));
        linha(Replica(u'=', 137));
        linha(kv::Preenche(QStringLiteral("Recebemos de: ")
                      + RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), CodigoEmpresa).toString(),
                  100));
        linha(kv::Preenche(QStringLiteral("os Produtos constantes da nota fiscal indicada a cima."), 100));
        const QString vinte(20, u' ');
        linha(vinte);
        linha(vinte);
        linha(kv::Preenche(QStringLiteral("---------------"), 20) + kv::Preenche(QStringLiteral("------------------------------"), 25, u'd')
              + kv::Preenche(QStringLiteral("   --------------------------"), 25, u'd'));
        linha(kv::Preenche(QStringLiteral("Data"), 15, u'c') + kv::Preenche(QStringLiteral("Assinatura"), 40, u'c') + kv::Preenche(QStringLiteral("R.G."), 25, u'c'));
        linha(vinte);
        linha(vinte);
        const QString borda = kv::Preenche(QStringLiteral("|----------------------------------|"), 100);
        const QString vazia = kv::Preenche(QStringLiteral("|                                  |"), 100);
        linha(borda);
        for (int i = 0; i < 4; ++i)
            linha(vazia);
        linha(kv::Preenche(QStringLiteral("|             Carimbo              |"), 100));
        for (int i = 0; i < 3; ++i)
            linha(vazia);
        linha(borda);
        linha(kv::Preenche(QStringLiteral("Observacao: ") + pv("pvobsped"), 137));
        linha(Replica(u'=', 137));
    }

    kv::SaidaImpressao &m_saida;
    bool m_lay3;
    // Compared by bloco with m_contador, before each block of lines is written.
    int m_limite;
    bool m_quebra = false;
    QDateTime m_emissao;
    QString m_empresa;
    TQuery *m_pv = nullptr;
    int m_pagina = 0;
    // Lines written on the current page; cabecalhoPagina sets it back to zero before the header's
    // own lines.
    int m_contador = 0;
};

// Runs the body and then the closing, which also runs when the body fails;
// the body's error goes on.
void fechandoNoErro(const std::function<void()> &corpo, const std::function<void()> &fecha)
{
    try {
        corpo();
    } catch (...) {
        try {
            fecha();
        } catch (const std::exception &) {
            // The first error is the one the user needs to see.
        }
        throw;
    }
    // On success the closing runs once, outside the try, so an error it raises reaches the caller
    // unchanged.
    fecha();
}

// Asks for the printer; empty when the user cancels.
QString escolheDestino()
{
    const QVariant escolha = EscolheImpressora(QString(), QString());
    // Anything other than a list counts as no choice; the destination is the first element of the
    // list.
    if (escolha.typeId() != QMetaType::QVariantList)
        return QString();
    return escolha.toList().value(0).toString();
}

// The desktop file given to the output as its file path, and named again in the notice after a run
// that goes to the file.
QString arquivoMapa()
{
    return QDir(PastaDesktop()).filePath(QStringLiteral("MapPedido.txt"));
}

// Nothing is opened when no destination is chosen. The setup sequence is sent once, before any
// line. The output is closed even if the map fails, and the file notice appears only after a
// successful run, because a failure rethrows before reaching it.
void mapaPorPedido(const QString &filtroCarga, const QString &filtroPedido, bool layout3)
{
    const QString destino = escolheDestino();
    if (destino.isEmpty())
        return;
    kv::SaidaImpressao saida(destino, arquivoMapa());
    saida.Abre();
    kv::EnviaConfiguracao(saida, {QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"),
                                  QByteArray("\x1b\x30"), QByteArray("\x1bO"), QByteArray("\x1b\x43\x58")});
    fechandoNoErro([&] { MapaPedido(saida, layout3).Executa(filtros(filtroCarga, filtroPedido).efetivo); },
                   [&] { saida.Fecha(); });
    if (saida.ParaArquivo())
        kv::AvisaMapaEmArquivo(arquivoMapa());
}

// Layout 4: the items of every order, then the orders' blocks.
class MapaLay04
{
public:
    explicit MapaLay04(TImpressaoMatricial &m) : m(m) {}

    // Reads the settings, then collects a block of five lines and a note for each order while
    // building the list of order numbers. It then prints the item lines of all listed orders
    // together, followed by the blocks in order-number order. Orders are joined to their
    // representative with an inner join, so an order without a matching par row is not mapped.
    void Executa(const QString &efetivo)
    {
        m_quebra = quebraEndereco();
        m_emissao = DataHoraServidor();
        m_empresa = NomeEmpresa();
        // Orders programmed for a later day are left for their day.
        auto pedidos = AbreConsulta(
            QStringLiteral(
                R"(select pvcod, pvempparcod, pvrcaparcod, par1.pardes as "RCA", par1.parcel as "RCAfone", pvcliparcod, par2.pardes as "Cliente", par2.parfan as fantasia, par2.parfan, cast(pvcadhorario as date) as pvcadhorario, pvvltotalate, par2.parcnpjcpf, par2.parierg, par2.parfone as par_fone, par2.parrua, par2.parbai, par2.parcep, mundes, munufsigla, plpgdes, pvobsped, rotacod, rotades, locseq, pvsta, pvdtprog, pvvltotal, plpgcondicao, loccod, locdes, cast(substr(pvobsmapa, 1, 254) as varchar(254)) as pvobsmapa, cliruaent, clibaient, climuncodent, pvcarcod from pv join par par1 on par1.parcod = pvrcaparcod and cast(pvdtprog as date) <= :0 join par par2 on par2.parcod = pvcliparcod left join plpg on plpgcod = pvplpgcod join cli on cliparcod = pvcliparcod left join mun on muncod = climuncodent left join loc on loccod = cliloccod left join rota on rotacod = locrotacod where pvempparcod=)")
                + QString::number(CodigoEmpresa) + efetivo + QStringLiteral(" order by pvcod"),
            m_emissao.date());
        // Starting the list with 0 keeps the "in (...)" clause valid when no order matched.
        QString lista = QStringLiteral("0");
        const auto s = [&pedidos](const char *campo) { return pedidos->FieldByName(QString::fromLatin1(campo))->AsString(); };
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next()) {
            Bloco b;
            // Five lines: a blank, the titles, the order's data, the address titles, and the
            // delivery address with its locality and route.
            b.linhas << QStringLiteral(" ")
                     << kv::Preenche(QStringLiteral("Pedido"), 8) + kv::Preenche(QStringLiteral("Data Lanc."), 12) + kv::Preenche(QStringLiteral("Cliente"), 50)
                            + kv::Preenche(QStringLiteral("Fantasia"), 25) + kv::Preenche(QStringLiteral("Telefone"), 30)
                     << (kv::Figura(s("pvcod"), 8, u'e', QStringLiteral("Pedido"))
                            + kv::Preenche(pedidos->FieldByName(QStringLiteral("pvcadhorario"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")), 12)
                            + kv::Corta(s("pvcliparcod") + u'-' + s("Cliente"), 50) + kv::Corta(s("parfan"), 25) + kv::Preenche(s("par_fone"), 30))
                            .Texto(LarguraMapa)
                     << kv::Preenche(QStringLiteral("Endereço"), 70) + kv::Preenche(QStringLiteral("Bairro"), 25) + kv::Preenche(QStringLiteral("Localidade"), 26)
                            + kv::Preenche(QStringLiteral("Rota"), 26)
                     << kv::Corta(s("cliruaent"), 70) + kv::Corta(s("clibaient"), 25)
                            + kv::Preenche(s("loccod") + QStringLiteral(" - ") + s("locdes"), 26)
                            + kv::Preenche(s("rotacod") + QStringLiteral(" - ") + s("rotades"), 26);
            // The note under each block is the order's map note (pvobsmapa), not pvobsped.
            b.observacao = kv::Preenche(QStringLiteral("Obs:. ") + s("pvobsmapa"), 26);
            m_blocos.push_back(b);
            lista += u',' + s("pvcod");
        }
        cabecalhoPagina();
        titulos();
        // The list holds only the orders' numbers, read back from the server.
        auto itens = abreItens(QStringLiteral("pvipvcod in (") + lista + QStringLiteral(") and pvipvempparcod = :0"),
                               CodigoEmpresa, m_quebra);
        QString endereco;
        bool primeiro = true;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const auto it = [&itens](const char *campo) { return itens->FieldByName(QString::fromLatin1(campo)); };
            // With grouping on, every item asks for 3 lines, since it may bring an address
            // heading; without grouping it asks for 1. After a break, the column titles are
            // printed again.
            if (!m.CabeNaPagina(m_quebra ? 3 : 1)) {
                cabecalhoPagina();
                titulos();
            }
            if (m_quebra && (primeiro || it("estendresumido")->AsString() != endereco)) {
                m.ImprimeLinha(QStringLiteral(" "));
                m.ImprimeLinha(QStringLiteral("ENDERECO: ") + it("estendresumido")->AsString());
            }
            primeiro = false;
            endereco = it("estendresumido")->AsString();
            const kv::Decimal qtde = it("pviqtde")->AsDecimal();
            const kv::Decimal atendida = it("pviqtdeate")->AsDecimal();
            // Cortes is the ordered quantity less the attended one, and Separar is the attended
            // quantity: 10 ordered with 7 attended prints 10, 3 and 7. The trailing underscores
            // fill the Separado column of the titles.
            kv::ImprimeLinhaFiguras(m, kv::Preenche(it("pviprocod")->AsString(), 10) + kv::Corta(it("prodes")->AsString(), 50)
                                           + kv::Preenche(it("fr")->AsString(), 15) + kv::Preenche(it("proref")->AsString(), 19)
                                           + kv::Preenche(it("pviuveun")->AsString(), 6, u'c')
                                           + kv::Figura(quantidade(qtde), 9, u'd', QStringLiteral("Qtde"))
                                           + kv::Figura(quantidade(qtde - atendida), 9, u'd', QStringLiteral("Cortes"))
                                           + kv::Figura(quantidade(atendida), 9, u'd', QStringLiteral("Separar"))
                                           + QStringLiteral(" ________"),
                                    LarguraMapa);
        }
        // The closing rule is printed only if it still fits on the current page.
        if (m.CabeNaPagina(1))
            m.ImprimeLinha(Replica(u'=', 137));
        // Each block stays on one page. A page started for a block gets only the page header, not
        // the item column titles.
        for (const Bloco &b : m_blocos) {
            // The five lines, the note and the rule.
            if (!m.CabeNaPagina(static_cast<int>(b.linhas.size()) + 2))
                cabecalhoPagina();
            for (const QString &l : b.linhas)
                m.ImprimeLinha(l);
            m.ImprimeLinha(b.observacao);
            m.ImprimeLinha(Replica(u'-', 137));
        }
        if (m.CabeNaPagina(1))
            m.ImprimeLinha(Replica(u'=', 137));
    }

private:
    // One order's printed block: its five lines and its note line, kept until the item list has
    // been printed.
    struct Bloco {
        QStringList linhas;
        QString observacao;
    };

    // The first three lines use the expanded form, and the page number comes from the writer's
    // Pagina. A rule closes the header.
    void cabecalhoPagina()
    {
        m.ImprimeLinha(m.Expandido(kv::Preenche(m_empresa, 34) + kv::Preenche(QStringLiteral("Pagina: ") + kv::Zeros(m.Pagina, 4), 15, u'd')
                                   + QStringLiteral(" Emissao:") + kv::Preenche(m_emissao.toString(QStringLiteral("dd/MM/yyyy")), 10, u'd')));
        m.ImprimeLinha(m.Expandido(kv::Preenche(QStringLiteral("Mapa para separacao de produtos"), 44)
                                   + kv::Preenche(QStringLiteral("Hora...:"), 14, u'd')
                                   + kv::Preenche(m_emissao.toString(QStringLiteral("hh:mm:ss")), 10, u'd')));
        m.ImprimeLinha(m.Expandido(kv::Preenche(QStringLiteral(" "), 48) + kv::Preenche(QStringLiteral("Usuario:"), 10, u'd')
                                   + kv::Preenche(LoginUsuario.toUpper(), 10, u'd')));
        m.ImprimeLinha(Replica(u'=', 137));
    }

    // If not even the title line fits, a page header is printed first.
    void titulos()
    {
        if (!m.CabeNaPagina(1))
            cabecalhoPagina();
        m.ImprimeLinha(kv::Preenche(QStringLiteral("Produto"), 10) + kv::Preenche(QStringLiteral("Descricao"), 65) + kv::Preenche(QStringLiteral("Ref."), 19)
                       + kv::Preenche(QStringLiteral("Unid."), 6, u'c') + kv::Preenche(QStringLiteral("Qtde"), 9, u'd') + kv::Preenche(QStringLiteral("Cortes"), 9, u'd')
                       + kv::Preenche(QStringLiteral("Separar"), 9, u'd') + kv::Preenche(QStringLiteral("Separado"), 9, u'd'));
    }

    TImpressaoMatricial &m;
    bool m_quebra = false;
    QDateTime m_emissao;
    QString m_empresa;
    // Filled in order-number order as the orders are read, and printed only after all the items.
    std::vector<Bloco> m_blocos;
};

} // namespace

void MapaSeparacaoLay02(const QString &filtroCarga, const QString &filtroPedido)
{
    mapaPorPedido(filtroCarga, filtroPedido, false);
}

// Layout 3 adds item values, the order totals and the receipt and stamp footer.
void MapaSeparacaoLay03(const QString &filtroCarga, const QString &filtroPedido)
{
    mapaPorPedido(filtroCarga, filtroPedido, true);
}

// Asks for the destination before anything is opened; if none is chosen, nothing is printed.
void MapaSeparacaoLay04(const QString &filtroCarga, const QString &filtroPedido)
{
    const QString destino = escolheDestino();
    if (destino.isEmpty())
        return;
    TImpressaoMatricial m(destino, arquivoMapa());
    m.Iniciar();
    // The writer is finished (and a file shown) whatever happens.
    fechandoNoErro([&] { MapaLay04(m).Executa(filtros(filtroCarga, filtroPedido).efetivo); }, [&] { m.Finalizar(); });
}

// Runs the routine whose name equals `layout` exactly. The four names are distinct, so at most one
// routine runs; a name not in the table prints nothing.
void MapaSeparacaoPorLayout(const QString &layout, const QString &filtroCarga, const QString &filtroPedido)
{
    static const std::pair<const char *, void (*)(const QString &, const QString &)> layouts[] = {
        {"th_mapa_sep_ped_lay01", &MapaSeparacaoLay01},
        {"th_mapa_sep_ped_lay02", &MapaSeparacaoLay02},
        {"th_mapa_sep_ped_lay03", &MapaSeparacaoLay03},
        {"th_mapa_sep_ped_lay04", &MapaSeparacaoLay04},
    };
    for (const auto &[nome, rotina] : layouts)
        if (layout == QLatin1String(nome))
            rotina(filtroCarga, filtroPedido);
}
