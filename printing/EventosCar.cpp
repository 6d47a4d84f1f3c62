/*
 * Builds the delivery list. ImprimeRomaneio maps the print manager's P_CARCOD onto the invoice's
 * loading column, asks for a printer, opens the output and sends its set-up bytes, then has one
 * Romaneio print the fiscal part and the managerial part in turn. Each ImprimeParte call reads
 * every matching invoice into memory, ordered by loading, locality and customer. It then walks
 * them, opening headers when a key changes and closing footers when the next row's key differs.
 * The QuadroRomaneio base supplies the page machinery; the counters and totals live in Romaneio
 * and are reset per part and per loading.
 */
#include "printing/EventosCar.h"

#include "core/Documentos.h"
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
#include "printing/QuadroRomaneio.h"
#include "printing/TextoImpressao.h"

#include <QDir>

#include <vector>

namespace {

// The lines of a page of the delivery list.
constexpr int kLinhasRomaneio = 61;

// One row of the listing query, copied out so the print loop can look at the following row to
// decide which footers close the current one.
struct NotaRomaneio {
    int nfcod = 0, nfnum = 0, nfparcod = 0, nfopnfcod = 0, nfcarcod = 0, cliloccod = 0;
    QString nfserie, opnfdes, cliente, parfan, clicontato, clicontent, clicontcob, vendedor, tcdes, plpgdes;
    QString cnpj, ie, mundes, cliruaent, clibaient, munufsigla, locdes;
    QDateTime carcadhorario;
    kv::Decimal nfvl;
};

// One run of the list: the output, the emission stamp and the state of the
// part being printed.
class Romaneio : public kv::QuadroRomaneio
{
public:
    // The emission stamp is split into date and time for the base; contatos decides whether each
    // customer block carries contact lines.
    Romaneio(kv::SaidaImpressao &saida, const QDateTime &emissao, bool contatos)
        : QuadroRomaneio(saida, kLinhasRomaneio, QStringLiteral("Romaneio de entrega"), emissao.date(),
                         emissao.time()),
          m_contatos(contatos)
    {
    }

    // Prints one part (fiscal or managerial operations); false when it has
    // no invoice.
    bool ImprimeParte(const QString &condicao, const QString &filtroOperacao, const QString &marcador,
                      bool separador);

private:
    // Overrides the base's loading header; ImprimeParte also calls it directly at each new
    // loading, after cabecalhoPagina.
    void cabecalhoCarregamento() override;
    void cabecalhoLocalidade(const NotaRomaneio &n);
    void cabecalhoCliente(const NotaRomaneio &n);
    void linhaNota(const NotaRomaneio &n);
    void rodapeCliente();
    void rodapeCarregamento(int carregamento);

    // Chooses both the contact lines and the room asked for before a customer block (6 lines
    // instead of 3).
    const bool m_contatos;
    // The operation filter of the part being printed, kept so the loading footer's instalment and
    // weight queries cover the same operations as the listed invoices.
    QString m_filtro;
    // Printed before each invoice number: a blank in the fiscal part, "*" in the managerial one.
    QString m_marcador;
    // The current loading, locality and customer; each row is compared with them to choose which
    // headers to print.
    int m_carregamento = 0;
    int m_localidade = 0;
    int m_cliente = 0;
    int m_motorista = 0;
    QString m_nomeMotorista;
    QDateTime m_dataCarregamento;
    // Localities and deliveries of the current loading, passed to the totals box and zeroed in
    // rodapeCarregamento.
    int m_localidades = 0;
    int m_entregas = 0;
    // Invoice count and value of the current customer, restarted by cabecalhoCliente; the loading
    // value is restarted after its footer.
    int m_notasCliente = 0;
    kv::Decimal m_valorCliente;
    kv::Decimal m_valorCarregamento;
};

void Romaneio::cabecalhoCarregamento()
{
    // The loading field takes 28 columns; the date shown is the loading's carcadhorario taken from
    // its first row.
    linha(Alinha(so() + QStringLiteral("CARREGAMENTO : ") + kv::Zeros(m_carregamento, 7), 28, QStringLiteral("e"), false)
          + QStringLiteral("DATA DO FATURAMENTO: ") + m_dataCarregamento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
          + dc4());
    linha(Alinha(QStringLiteral("MOTORISTA : ") + kv::Zeros(m_motorista, 6) + QStringLiteral(" - ") + m_nomeMotorista, 56,
                 QStringLiteral("e"), true));
}

void Romaneio::cabecalhoLocalidade(const NotaRomaneio &n)
{
    QuadroRomaneio::cabecalhoLocalidade(QStringLiteral("LOCALIDADE: ") + QString::number(n.cliloccod)
                                            + QStringLiteral(" - ") + n.locdes,
                                        137, true);
    // Called only when the locality changes, so within one loading this counts its distinct
    // localities.
    ++m_localidades;
}

void Romaneio::cabecalhoCliente(const NotaRomaneio &n)
{
    // The larger figure accounts for the contact lines printed after the three address lines.
    verificaEspaco(m_contatos ? 6 : 3);
    // Each customer header is one delivery and restarts the customer's count and total.
    ++m_entregas;
    m_notasCliente = 0;
    m_valorCliente = {};
    const QString e = QStringLiteral("e");
    linha(Alinha(QStringLiteral("RAZAO SOCIAL: ") + QString::number(n.nfparcod) + u'-' + n.cliente, 60, e, true)
          + Alinha(QStringLiteral("FANTASIA: ") + n.parfan, 34, e, true)
          + Alinha(QStringLiteral(" KM:________________   Hora:_______________"), 45, e, true));
    linha(Alinha(QStringLiteral("CNPJ: ") + FormataCNPJCPF(n.cnpj), 60, e, true)
          + Alinha(QStringLiteral("I.E.: ") + n.ie, 34, e, true));
    linha(Alinha(QStringLiteral("END. ENTREGA: ") + n.cliruaent + QStringLiteral(" - ") + n.clibaient, 60, e, true)
          + Alinha(QStringLiteral("MUNICIPIO: ") + n.mundes + QStringLiteral(" - ") + n.munufsigla, 60, e, true));
    if (m_contatos)
        contatos(n.clicontato, n.clicontent, n.clicontcob, QStringLiteral("COBRANCA:"));
    // The blank line before the titles is dropped when the page is full.
    titulosNotas();
}

void Romaneio::linhaNota(const NotaRomaneio &n)
{
    const QString e = QStringLiteral("e");
    // The first field is the marker, the invoice number and "-" plus the series, within 15
    // columns.
    contada(kv::Figura(m_marcador + kv::Zeros(n.nfnum, 6) + u'-' + n.nfserie, 15, u'e', QStringLiteral("nfnum"))
            + kv::Figura(kv::FormataValor(n.nfvl), 10, u'e', QStringLiteral("nfvc"))
            + Alinha(QString::number(n.nfopnfcod) + QStringLiteral(" - ") + n.opnfdes, 39, e, true)
            + Alinha(n.tcdes, 23, e, true) + Alinha(n.plpgdes, 25, e, true) + Alinha(n.vendedor, 25, e, true));
}

void Romaneio::rodapeCliente()
{
    // The footer prints seven lines: the rule, the count and total, a blank, the quantities, a
    // blank, the signature rules and their captions.
    verificaEspaco(7);
    const QString e = QStringLiteral("e");
    const QString c = QStringLiteral("c");
    linha(Replica(u'-', 23));
    // The count decides the word: 1 gives " (1 NOTA) ", 3 gives " (3 NOTAS) ".
    linha(Alinha(QStringLiteral(" (") + QString::number(m_notasCliente)
                     + (m_notasCliente < 2 ? QStringLiteral(" NOTA) ") : QStringLiteral(" NOTAS) ")),
                 15, e, true)
          + kv::Figura(kv::FormataValor(m_valorCliente), 15, u'e', QStringLiteral("Total do cliente")));
    linha(QStringLiteral(" "));
    linha(Alinha(QStringLiteral("Qtde Itens: "), 25, e, true) + Alinha(QStringLiteral("Qtde Volumes: "), 25, e, true));
    linha(QStringLiteral(" "));
    linha(Replica(u' ', 20) + Alinha(Replica(u'_', 58), 60, c, false) + Alinha(Replica(u'_', 22), 30, c, false)
          + Replica(u'_', 27));
    linha(Replica(u' ', 20) + Alinha(QStringLiteral("Assinatura do resp. pelo recolhimento da mercadoria"), 60, c, false)
              + Alinha(QStringLiteral("R.G."), 30, c, false) + Alinha(QStringLiteral("Matricula"), 27, c, false));
    // The trailing blank line is printed only when cabe() holds.
    if (cabe())
        linha(QString());
}

void Romaneio::rodapeCarregamento(int carregamento)
{
    // The loading's grand total, accumulated from nfvl of each invoice printed since the previous
    // loading footer.
    totalGeral(m_valorCarregamento);
    // The instalments of the live invoices listed above, of this company.
    auto cobrancas = AbreConsulta(
        QStringLiteral("select tctdoc, tcdes, sum(cprpgv) as cprpgv, count(*) as parcelas from nf "
                       "join cpr on nfcarcod = :0 and nfempparcod = :1 and nfsta <> 'EX' and cprnfcod = nfcod "
                       "join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod "
                       "join tc on tccod = cprpgtccod "
                       "join opnf on nfopnfcod = opnfcod ")
            + m_filtro + QStringLiteral(" group by tctdoc, tcdes order by tctdoc, tcdes"),
        QVariantList{carregamento, CodigoEmpresa});
    // Gross weight as quantity times the unit's gross weight; coalesce yields 0 when the loading
    // has no item rows. Here m_filtro continues the where clause, while in the instalment query
    // above it extends the join on opnf.
    auto peso = AbreConsulta(
        QStringLiteral("select coalesce(sum(nfiqtde * uvepesobruto), 0) from nf "
                       "join nfi on nfinfcod = nfcod "
                       "join uve on uveprocod = nfiprocod and uvecod = nfiuvecod "
                       "join opnf on nfopnfcod = opnfcod "
                       "where nfcarcod = :0 and nfempparcod = :1 and nfsta <> 'EX' ")
            + m_filtro,
        QVariantList{carregamento, CodigoEmpresa});
    // The counters are read before they are zeroed below, so the box shows this loading's figures
    // only.
    caixaTotais(*cobrancas, m_localidades, m_entregas, peso->Fields()[0]->AsDecimal());
    contada(QStringLiteral(" "));
    contada(Replica(u'=', 137));
    // Zeroed only after the totals are printed, so the next loading starts from nothing.
    m_valorCarregamento = {};
    m_localidades = 0;
    m_entregas = 0;
}

bool Romaneio::ImprimeParte(const QString &condicao, const QString &filtroOperacao, const QString &marcador,
                            bool separador)
{
    // Stored before anything is printed, because rodapeCarregamento reads it.
    m_filtro = filtroOperacao;
    // The condition (for example " and nfcarcod = 1520 ") and the operation filter are spliced
    // into the join on opnf, next to the company parameter :0.
    auto q = AbreConsulta(
        QStringLiteral("select distinct nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfopnfcod, nfvl, nfcarcod, "
                       "cliloccod, opnfdes, cp.pardes as cliente, cp.parfan, clicontato, clicontent, clicontcob, "
                       "opnfnat, vp.pardes as vendedor, pvtccod, tcdes, tctdoc, plpgdes, cp.parcnpjcpf as cnpj, "
                       "cp.parierg as ie, mundes, cliruaent, clibaient, munufsigla, carcadhorario, loccod, locdes "
                       "from nf join car on carcod = nfcarcod and carempparcod = nfempparcod "
                       "join opnf on nfempparcod = :0 ")
            + condicao + QStringLiteral(" and nfsta <> 'EX' and nfopnfcod = opnfcod ") + filtroOperacao
            // An invoice without an order, or whose partner is no customer,
            // is listed with what it has; its terms are its own where it
            // carries them. The rows come loading by loading, locality by
            // locality, customer by customer: in invoice-code order a
            // customer met again after another one was counted as a further
            // delivery, and a loading as a further loading.
            + QStringLiteral(" left join pv on pvcod = nfpvcod and pvempparcod = nfempparcod "
                             "left join plpg on plpgcod = coalesce(nullif(nfplpgcod, 0), pvplpgcod) "
                             "left join tc on tccod = coalesce(nullif(nftccod, 0), pvtccod) "
                             "left join cli on nfparcod = cliparcod "
                             "left join loc on loccod = cliloccod "
                             "join par cp on nfparcod = cp.parcod "
                             "left join mun on muncod = climuncodent "
                             "left join par vp on vp.parcod = coalesce(nullif(nfrcaparcod, 0), pvrcaparcod) "
                             "order by nfcarcod, cliloccod, nfparcod, nfnum, nfserie, nfcod"),
        CodigoEmpresa);
    // Reading every row first lets the loop look ahead one row, and lets an empty part return
    // before any line, separator included, is printed.
    std::vector<NotaRomaneio> notas;
    for (; !q->Eof(); q->Next()) {
        auto s = [&q](const char *campo) { return q->FieldByName(QString::fromLatin1(campo))->AsString(); };
        auto i = [&q](const char *campo) { return q->FieldByName(QString::fromLatin1(campo))->AsInteger(); };
        NotaRomaneio n;
        n.nfcod = i("nfcod");
        n.nfnum = i("nfnum");
        n.nfparcod = i("nfparcod");
        n.nfopnfcod = i("nfopnfcod");
        n.nfcarcod = i("nfcarcod");
        n.cliloccod = i("cliloccod");
        n.nfserie = s("nfserie");
        n.opnfdes = s("opnfdes");
        n.cliente = s("cliente");
        n.parfan = s("parfan");
        n.clicontato = s("clicontato");
        n.clicontent = s("clicontent");
        n.clicontcob = s("clicontcob");
        n.vendedor = s("vendedor");
        n.tcdes = s("tcdes");
        n.plpgdes = s("plpgdes");
        n.cnpj = s("cnpj");
        n.ie = s("ie");
        n.mundes = s("mundes");
        n.cliruaent = s("cliruaent");
        n.clibaient = s("clibaient");
        n.munufsigla = s("munufsigla");
        n.locdes = s("locdes");
        n.carcadhorario = q->FieldByName(QStringLiteral("carcadhorario"))->AsDateTime();
        n.nfvl = q->FieldByName(QStringLiteral("nfvl"))->AsDecimal();
        notas.push_back(std::move(n));
    }
    if (notas.empty())
        return false;

    m_marcador = marcador;
    iniciaPaginas();
    // The same Romaneio prints both parts, so every key and counter is reset here.
    m_carregamento = m_localidade = m_cliente = 0;
    m_localidades = m_entregas = m_notasCliente = 0;
    m_valorCliente = m_valorCarregamento = {};
    // The second part is set off from the first by a blank line and a row of 137 asterisks, the
    // full width of the list.
    if (separador) {
        linha(QStringLiteral(" "));
        linha(Replica(u'*', 137));
    }
    for (std::size_t k = 0; k < notas.size(); ++k) {
        const NotaRomaneio &n = notas[k];
        // A new loading resets all three keys to this row and the base's page number, then prints
        // the page, loading, locality and customer headers in that order.
        if (n.nfcarcod != m_carregamento) {
            m_carregamento = n.nfcarcod;
            m_localidade = n.cliloccod;
            m_cliente = n.nfparcod;
            m_pagina = 0;
            m_dataCarregamento = n.carcadhorario;
            // The driver is the partner linked to the loading by carparcod; when the list is
            // shorter, value() yields 0 and an empty name.
            const QVariantList motorista =
                RetornaValor(QStringLiteral("Select parcod,pardes from par join car on carcod = :0 and carempparcod = :1 "
                                            "and carparcod = parcod"),
                             QVariantList{m_carregamento, CodigoEmpresa})
                    .toList();
            m_motorista = motorista.value(0).toInt();
            m_nomeMotorista = motorista.value(1).toString();
            cabecalhoPagina();
            cabecalhoCarregamento();
            cabecalhoLocalidade(n);
            cabecalhoCliente(n);
        } else if (n.cliloccod != m_localidade) {
            m_localidade = n.cliloccod;
            m_cliente = n.nfparcod;
            cabecalhoLocalidade(n);
            cabecalhoCliente(n);
        } else if (n.nfparcod != m_cliente) {
            m_cliente = n.nfparcod;
            cabecalhoCliente(n);
        }
        linhaNota(n);
        ++m_notasCliente;
        m_valorCliente = m_valorCliente + n.nfvl;
        m_valorCarregamento = m_valorCarregamento + n.nfvl;

        // The footers depend on what changes in the next row. Example: rows (loading 1, locality
        // 5, customer 10), (1, 5, 11), (2, 7, 12). After the first row only the customer footer
        // prints. After the second come the customer footer, the loading totals and a page
        // advance, so loading 2 starts on a new page.
        const NotaRomaneio *proxima = k + 1 < notas.size() ? &notas[k + 1] : nullptr;
        if (!proxima || proxima->nfcarcod != n.nfcarcod) {
            rodapeCliente();
            verificaEspaco(1);
            rodapeCarregamento(n.nfcarcod);
            avancaPagina();
        } else if (proxima->cliloccod != n.cliloccod) {
            rodapeCliente();
            verificaEspaco(1);
        } else if (proxima->nfparcod != n.nfparcod) {
            rodapeCliente();
        }
    }
    return true;
}

} // namespace

void ImprimeRomaneio(const QString &condicao)
{
    // " and P_CARCOD = 1520 " becomes " and nfcarcod = 1520 ".
    const QString filtro = kv::TrocaParametro(condicao, QStringLiteral("P_CARCOD"), QStringLiteral("nfcarcod"));
    const QVariant escolha = EscolheImpressora(QString(), QString());
    // A null choice ends the call before the server is queried or any output is opened.
    if (escolha.isNull())
        return;
    // One server stamp serves the headers of both parts.
    const QDateTime emissao = DataHoraServidor();
    // Only the setting "S" turns the contact lines on; any other value leaves them off.
    const bool contatos =
        RetornaValor(QStringLiteral("select Conf_ImprRomContato from conf where confempparcod=:0 "), CodigoEmpresa)
            .toString()
        == QLatin1String("S");
    // The device is the first element of the printer choice; the desktop path names the file
    // "Romaneio.txt".
    kv::SaidaImpressao saida(escolha.toList().value(0).toString(),
                             QDir(PastaDesktop()).filePath(QStringLiteral("Romaneio.txt")));
    saida.Abre();
    // Sent once, before both parts.
    kv::EnviaConfiguracao(saida, {QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"),
                                  QByteArray("\x1b\x32"), QByteArray("\x1b+B")});
    Romaneio romaneio(saida, emissao, contatos);
    // Both parts always run; when the fiscal part is empty the managerial one still prints its
    // separator first.
    const bool fiscais = romaneio.ImprimeParte(filtro, QStringLiteral("and opnfsta in ('GC','C') "),
                                               QStringLiteral(" "), false);
    const bool gerenciais =
        romaneio.ImprimeParte(filtro, QStringLiteral("and opnfsta = 'G' "), QStringLiteral("*"), true);
    // The message shows only when both parts found nothing; the output is still closed below.
    if (!fiscais && !gerenciais)
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
    saida.Fecha();
    if (saida.ParaArquivo())
        kv::AbreArquivo(saida.NomeArquivo());
}
