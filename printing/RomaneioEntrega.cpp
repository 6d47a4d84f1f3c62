// The delivery lists of the daily invoicing report, in the company's two
// layouts: the invoices of the loadings grouped by locality and customer,
// first those of fiscal operations, then those of managerial ones.
#include "printing/EventosCar.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "logistics/maps/DesenhoRave.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/QuadroRomaneio.h"
#include "printing/TextoImpressao.h"

#include <QDir>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace {

// Side codes passed to Alinha; the due date in parcelas uses a third one, "c".
const QString kE = QStringLiteral("e");
const QString kD = QStringLiteral("d");

// One row of a pass's statement, copied out so the loop can look at the next row; vendedor, tcdes
// and ppdes stay empty in layout 1, whose statement does not select them.
struct NotaEntrega {
    int nfnum = 0, nfparcod = 0, nfempparcod = 0, nfopnfcod = 0, carregamento = 0, localidade = 0;
    QString nfserie, opnfdes, cliente, parfan, clicontato, clicontent, clicontcob;
    QString vendedor, tcdes, ppdes; // default layout only
    kv::Decimal nfvc;
};

// The filter the report screen builds ("nfpvcarcod in (1,2) and ") is
// rebuilt from its codes, read as whole numbers; an empty list ("('')",
// when no loading qualified) selects no invoice, where the database would
// refuse the statement. Any other condition goes to the statement as given.
std::optional<QString> FiltroEntrega(const QString &filtro)
{
    // Passe splices the result straight before " nfempparcod=" inside a join condition, so it must
    // end in "and ". A filter not of this form, e.g. one on another column, is returned untouched
    // and must end the same way itself.
    static const QRegularExpression forma(QStringLiteral(R"(^\s*nfpvcarcod\s+in\s*\((.*)\)\s*and\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forma.match(filtro);
    if (!m.hasMatch())
        return filtro;
    QString lista = m.captured(1);
    // Drops quoted empty items together with their leading comma: "1,'',2" becomes "1,2", and "''"
    // alone becomes empty.
    lista.remove(QRegularExpression(QStringLiteral(R"((^|,)\s*''\s*(?=,|$))")));
    const QVariantList codigos = kv::ListaCodigos(lista);
    // With no code left, the caller runs no pass at all.
    if (codigos.isEmpty())
        return std::nullopt;
    QStringList partes;
    for (const QVariant &c : codigos)
        partes << QString::number(c.toLongLong());
    return QStringLiteral("nfpvcarcod in (") + partes.join(u',') + QStringLiteral(") and ");
}

// The collection type, payment plan and seller of an invoice: its own, and
// those of its first order where it has none; an invoice without an order
// (a manifest's) still prints, with what it has.
QString TermosNota()
{
    // The lateral join takes the order with the lowest pvcod among the invoice's items, and nullif
    // turns a code of 0 on the invoice into absent so that the order's code is used. Every join is
    // a left join, so an invoice whose codes match nothing still yields its row, with null terms.
    return QStringLiteral(
        "left join lateral (select pvtccod,pvppcod,pvparcod from nfi join pv on pvcod = nfippcod and "
        "pvempparcod = nfinfempparcod where nfinfnum = nfnum and nfinfserie = nfserie and nfinfempparcod = "
        "nfempparcod and nfinfparcod = nfparcod order by pvcod limit 1) as pedido on true "
        "left join tc on tccod = coalesce(nullif(nftccod, 0), pedido.pvtccod) "
        "left join pp on ppcod = coalesce(nullif(nfppcod, 0), pedido.pvppcod) "
        "left join par v on v.parcod = coalesce(nullif(nfrcaparcod, 0), pedido.pvparcod) ");
}

// Closes a count the caller opens with "(": 1 gives "1 NOTA) ", 0 also takes the singular, and 3
// gives "3 NOTAS) ".
QString NotasTexto(int n)
{
    return QString::number(n) + (n < 2 ? QStringLiteral(" NOTA) ") : QStringLiteral(" NOTAS) "));
}

// One run of a delivery list. Layout 1 pages 55 lines and prints under each
// invoice its instalments and orders, and a total per locality; the default
// layout pages 61 lines, prints a line per invoice and order terms, and
// closes each loading with boxed totals and the orders' map notes.
class Entrega : public kv::QuadroRomaneio
{
public:
    // Lines per page follow the layout: 55 for layout 1, 61 otherwise.
    Entrega(kv::SaidaImpressao &saida, bool layout1, bool resumo, bool contatos, QDate data, QTime hora)
        : QuadroRomaneio(saida, layout1 ? 55 : 61, TituloRomaneio(), data, hora), m_layout1(layout1),
          m_resumo(resumo), m_contatos(contatos)
    {
    }

    // One pass over the invoices of the operations of the condition; false
    // when it finds none.
    bool Passe(const QString &filtro, const QString &condicaoPasse, const QString &marcador, bool segundo);

private:
    void cabecalhoCarregamento() override;
    void novoCarregamento(const NotaEntrega &n);
    void cabecalhoLocalidade(const NotaEntrega &n);
    void cabecalhoCliente(const NotaEntrega &n);
    void nota(const NotaEntrega &n);
    void parcelas(const NotaEntrega &n);
    void pedidos(const NotaEntrega &n);
    void totalCliente();
    void fimLocalidade();
    void totaisCarregamento();
    void totaisCarregamentoLayout1();
    void totaisCarregamentoPadrao();

    const bool m_layout1;
    const bool m_resumo;
    const bool m_contatos;
    // Appended unchanged to the totals queries ahead of more SQL, so it must end in a space, as
    // both conditions from ExecutaRomaneio do.
    QString m_condicao; // the pass's operations
    // Printed before each invoice number: a NUL character in layout 1's first pass, a space in the
    // default layout's first pass, and "*" in the second pass.
    QString m_marcador;
    QList<QPair<int, QString>> m_observacoes; // orders' map notes of the filter (default layout)

    // Codes of the current loading, locality and customer, compared with each row to find where
    // groups change.
    int m_carregamento = 0, m_localidade = 0, m_cliente = 0;
    QDateTime m_dataCarregamento;
    QPair<int, QString> m_motorista, m_transportadora, m_nomeLocalidade;
    // Per-loading counts, zeroed once the loading's totals print; m_boletos and m_duplicatas only
    // grow in layout 1, through parcelas.
    int m_notas = 0, m_boletos = 0, m_duplicatas = 0, m_localidades = 0, m_entregas = 0;
    kv::Decimal m_valor;
    // Per-locality and per-customer tallies, zeroed when a new locality or customer opens.
    int m_notasLocalidade = 0, m_notasCliente = 0;
    kv::Decimal m_valorLocalidade, m_valorCliente;
};

// Reads a result row as a code and a name by column index, for statements that select them in
// either order; a missing column gives 0 or an empty name.
QPair<int, QString> ParDe(const QVariant &linha, int codigo, int nome)
{
    const QVariantList v = linha.toList();
    return {v.value(codigo).toInt(), v.value(nome).toString()};
}

bool Entrega::Passe(const QString &filtro, const QString &condicaoPasse, const QString &marcador, bool segundo)
{
    const QString empresa = QString::number(CodigoEmpresa);
    // Both statements put the filter, the company and the pass's condition into the join of nf
    // with opnf, and leave out invoices whose nfsta is 'EX'; only layout 1 asks for distinct rows.
    const QString sql =
        m_layout1
            ? QStringLiteral("select Distinct nfnum,nfserie,nfparcod,nfempparcod,nfopnfcod,nfvc,nfpvcarcod,cliloccod,"
                             "opnfdes,pardes as cliente,parfan,clicontato,clicontent,clicontcob from nf join opnf on ")
                  + filtro + QStringLiteral(" nfempparcod=") + empresa
                  + QStringLiteral(" and nfsta <> 'EX' and nfopnfcod = opnfcod and ") + condicaoPasse
                  + QStringLiteral("left join cli on nfparcod=cliparcod join par on nfparcod=parcod ")
            : QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod,nfopnfcod,nfvc,nfpvcarcod,cliloccod,"
                             "opnfdes,c.pardes as cliente,c.parfan,clicontato,clicontent,clicontcob,opnfnat,"
                             "v.pardes as vendedor,tcdes,tctdoc,ppdes from nf join opnf on ")
                  + filtro + QStringLiteral(" nfempparcod=") + empresa
                  + QStringLiteral(" and nfsta <> 'EX' and nfopnfcod = opnfcod and ") + condicaoPasse
                  + QStringLiteral("left join cli on cliparcod = nfparcod join par c on nfparcod= c.parcod ")
                  + TermosNota();
    // All rows are read before any printing, since the break tests below look at the next row.
    std::vector<NotaEntrega> notas;
    {
        // The order by loading, then locality, then customer, keeps the rows of each group
        // adjacent, which the break logic below relies on.
        auto q = AbreConsulta(sql + QStringLiteral("order by nfpvcarcod,cliloccod,nfparcod,nfnum,nfserie"));
        auto s = [&q](const char *campo) { return q->FieldByName(QString::fromLatin1(campo))->AsString(); };
        auto i = [&q](const char *campo) { return q->FieldByName(QString::fromLatin1(campo))->AsInteger(); };
        for (; !q->Eof(); q->Next()) {
            NotaEntrega n;
            n.nfnum = i("nfnum");
            n.nfserie = s("nfserie");
            n.nfparcod = i("nfparcod");
            n.nfempparcod = i("nfempparcod");
            n.nfopnfcod = i("nfopnfcod");
            n.nfvc = q->FieldByName(QStringLiteral("nfvc"))->AsDecimal();
            n.carregamento = i("nfpvcarcod");
            n.localidade = i("cliloccod");
            n.opnfdes = s("opnfdes");
            n.cliente = s("cliente");
            n.parfan = s("parfan");
            n.clicontato = s("clicontato");
            n.clicontent = s("clicontent");
            n.clicontcob = s("clicontcob");
            if (!m_layout1) {
                n.vendedor = s("vendedor");
                n.tcdes = s("tcdes");
                n.ppdes = s("ppdes");
            }
            notas.push_back(std::move(n));
        }
    }
    // An empty pass returns before any page starts, so it prints nothing, not even a loading
    // header.
    if (notas.empty())
        return false;

    // State is reset per pass so that groups and counts of the first pass do not carry into the
    // second.
    m_condicao = condicaoPasse;
    m_marcador = marcador;
    iniciaPaginas();
    m_carregamento = m_localidade = m_cliente = 0;
    m_notas = m_boletos = m_duplicatas = m_localidades = m_entregas = 0;
    m_notasLocalidade = m_notasCliente = 0;
    m_valor = m_valorLocalidade = m_valorCliente = {};
    m_observacoes.clear();
    if (!m_layout1) {
        // Inner joins keep only orders of the pass's invoices that have a payment plan, a
        // collection type and a customer record. The notes are gathered once for the whole filter,
        // so the same list closes every loading of the pass.
        auto obs = AbreConsulta(
            QStringLiteral("select distinct pvobsmap,pvcod from nf join opnf on ") + filtro
            + QStringLiteral(" nfempparcod= ") + empresa + QStringLiteral(" and nfsta <> 'EX'  and nfopnfcod = opnfcod and ")
            + condicaoPasse
            + QStringLiteral("join nfi on nfnum = nfinfnum and nfserie = nfinfserie and nfempparcod = nfinfempparcod "
                             "and nfparcod = nfinfparcod join pv on pvcod = nfippcod and pvempparcod=nfinfempparcod "
                             "join pp on ppcod = pvppcod join tc on pvtccod = tccod join cli on nfparcod=cliparcod "
                             "order by pvcod"));
        for (; !obs->Eof(); obs->Next())
            m_observacoes.append({obs->FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                                  obs->FieldByName(QStringLiteral("pvobsmap"))->AsString()});
        if (segundo) {
            // On the first page of the pass.
            linha(QStringLiteral(" "));
            linha(Replica(u'*', 137));
        }
    }

    for (std::size_t k = 0; k < notas.size(); ++k) {
        const NotaEntrega &n = notas[k];
        // A new loading opens a new locality and customer even when their
        // codes equal the previous loading's last ones.
        const bool novaCarga = k == 0 || n.carregamento != m_carregamento;
        const bool novaLocalidade = novaCarga || n.localidade != m_localidade;
        const bool novoCliente = novaCarga || n.nfparcod != m_cliente;
        // Counters reset before the headers print, and m_localidade and m_cliente are updated
        // before the closing totals, which print them for the group ending at this row.
        if (novaLocalidade) {
            ++m_localidades;
            m_notasLocalidade = 0;
            m_valorLocalidade = {};
        }
        if (novoCliente) {
            ++m_entregas;
            m_notasCliente = 0;
            m_valorCliente = {};
        }
        m_localidade = n.localidade;
        m_cliente = n.nfparcod;
        // Headers go outermost first: loading, then locality, then customer.
        if (novaCarga)
            novoCarregamento(n);
        if (novaLocalidade)
            cabecalhoLocalidade(n);
        if (novoCliente)
            cabecalhoCliente(n);

        nota(n);

        // The next row decides what closes. The last row, or a change of loading, closes customer,
        // locality and loading and starts a new page; a change of locality closes customer and
        // locality; a change of customer closes only the customer. E.g. loadings 1,1,2 with
        // customers 10,11,11 in one locality close customer 10 after the first row and everything
        // after the second and third.
        const NotaEntrega *proxima = k + 1 < notas.size() ? &notas[k + 1] : nullptr;
        if (!proxima || proxima->carregamento != n.carregamento) {
            totalCliente();
            fimLocalidade();
            totaisCarregamento();
            avancaPagina();
        } else if (proxima->localidade != n.localidade) {
            totalCliente();
            fimLocalidade();
        } else if (proxima->nfparcod != n.nfparcod) {
            totalCliente();
        }
    }
    return true;
}

void Entrega::novoCarregamento(const NotaEntrega &n)
{
    m_carregamento = n.carregamento;
    // The base's page counter restarts at zero for each loading.
    m_pagina = 0;
    m_dataCarregamento = kv::DataFaturamentoCarregamento(n.carregamento, n.nfempparcod);
    if (m_layout1) {
        // Layout 1 takes the driver from the loading's own record and binds the loading number as
        // text. The default layout takes driver and carrier from one of the loading's invoices,
        // whose statements select the name before the code, hence indices 1 and 0.
        m_motorista = ParDe(RetornaValor(QStringLiteral("Select parcod,pardes from par join car on carcod = :0 and "
                                                        "carempparcod = :1 and carparcod = parcod"),
                                         QVariantList{QString::number(n.carregamento), CodigoEmpresa}),
                            0, 1);
    } else {
        m_motorista = ParDe(RetornaValor(QStringLiteral("select pardes,parcod from par join nf on parcod = nfmotcod "
                                                        "and nfpvcarcod=:0 and nfempparcod=:1 limit 1"),
                                         QVariantList{n.carregamento, n.nfempparcod}),
                            1, 0);
        m_transportadora = ParDe(RetornaValor(QStringLiteral("select pardes,parcod from par join nf on parcod = "
                                                             "nftranspcod and nfpvcarcod=:0 and nfempparcod=:1 limit 1"),
                                              QVariantList{n.carregamento, n.nfempparcod}),
                                 1, 0);
    }
    // The page header comes before the loading header, so each loading opens with both.
    cabecalhoPagina();
    cabecalhoCarregamento();
}

void Entrega::cabecalhoCarregamento()
{
    const QString data = m_dataCarregamento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString carga = so() + Alinha(QStringLiteral("CARREGAMENTO : ") + kv::Zeros(m_carregamento, 7), 28, kE, false)
                          + QStringLiteral("DATA DO FATURAMENTO: ");
    if (m_layout1) {
        linha(carga + data);
        linha(QStringLiteral("MOTORISTA : ") + kv::Zeros(m_motorista.first, 6) + QStringLiteral(" - ")
              + m_motorista.second + dc4());
        linha(Replica(u'-', 137));
    } else {
        linha(carga + data + dc4());
        linha(Alinha(QStringLiteral("MOTORISTA : ") + QString::number(m_motorista.first) + QStringLiteral(" - ")
                         + m_motorista.second,
                     56, kE, true));
        linha(Alinha(QStringLiteral("TRANSPORTADORA: ") + QString::number(m_transportadora.first)
                         + QStringLiteral(" - ") + m_transportadora.second,
                     100, kE, true));
    }
}

void Entrega::cabecalhoLocalidade(const NotaEntrega &n)
{
    // The summary prints no locality or customer headers, though Passe still counts the groups.
    if (m_resumo)
        return;
    // The name is kept for layout 1's locality total in fimLocalidade.
    m_nomeLocalidade =
        ParDe(RetornaValor(QStringLiteral("Select loccod,locdes from loc where loccod=:0"), n.localidade), 0, 1);
    QuadroRomaneio::cabecalhoLocalidade(QStringLiteral("LOCALIDADE: ") + QString::number(n.localidade)
                                            + QStringLiteral(" - ") + m_nomeLocalidade.second,
                                        m_layout1 ? 100 : 137, !m_layout1);
}

void Entrega::cabecalhoCliente(const NotaEntrega &n)
{
    if (m_resumo)
        return;
    // Room is asked for the customer line, with a larger count when contact lines follow it.
    verificaEspaco(m_contatos ? 4 : 1);
    if (m_layout1) {
        linha(Alinha(QStringLiteral("CLIENTE: ") + QString::number(n.nfparcod) + QStringLiteral(" - ") + n.cliente, 50,
                     kE, false)
              + QStringLiteral("NOME FANTASIA: ") + n.parfan);
        if (m_contatos)
            contatos(n.clicontato, n.clicontent, n.clicontcob, QStringLiteral("COBRANÇA:"));
        return;
    }
    linha(Alinha(QStringLiteral("CLIENTE: ") + QString::number(n.nfparcod) + u'-' + n.cliente, 60, kE, true)
          + Alinha(QStringLiteral("FANTASIA: ") + n.parfan, 34, kE, true)
          + Alinha(QStringLiteral(" KM:________________   Hora:_______________"), 45, kE, true));
    if (m_contatos)
        contatos(n.clicontato, n.clicontent, n.clicontcob, QStringLiteral("COBRANCA:"));
    // Only the default layout repeats the invoice column titles under each customer.
    titulosNotas();
}

void Entrega::nota(const NotaEntrega &n)
{
    // In the summary neither layout prints invoice lines, but the counts and values below still
    // add up, so the loading totals stay whole.
    if (m_layout1) {
        if (!m_resumo)
            contada(Alinha(QStringLiteral("Nota Fiscal: ") + m_marcador + kv::Zeros(n.nfnum, 6) + u'-' + n.nfserie,
                           30, kE, false)
                    + Alinha(QStringLiteral("Valor: ") + kv::FormataValor(n.nfvc), 25, kE, false)
                    + QStringLiteral("   Op: ") + QString::number(n.nfopnfcod) + u'-' + n.opnfdes);
        // Read also in the summary: they feed the counts of slips and bills.
        parcelas(n);
        if (!m_resumo)
            pedidos(n);
    } else if (!m_resumo) {
        contada(kv::Figura(m_marcador + kv::Zeros(n.nfnum, 6) + u'-' + n.nfserie, 15, u'e', QStringLiteral("nfnum"))
                + kv::Figura(kv::FormataValor(n.nfvc), 10, u'e', QStringLiteral("nfvc"))
                + Alinha(QString::number(n.nfopnfcod) + QStringLiteral(" - ") + n.opnfdes, 39, kE, true)
                + Alinha(n.tcdes, 23, kE, true) + Alinha(n.ppdes, 25, kE, true) + Alinha(n.vendedor, 25, kE, true));
    }
    ++m_notas;
    ++m_notasLocalidade;
    ++m_notasCliente;
    m_valor += n.nfvc;
    m_valorLocalidade += n.nfvc;
    m_valorCliente += n.nfvc;
}

void Entrega::parcelas(const NotaEntrega &n)
{
    // The invoice's receivable instalments (cprtipo 'CRC') in account and instalment order; an
    // instalment counts as a slip when its collection type's document is "BO" and as a bill when
    // it is "DP".
    auto q = AbreConsulta(
        QStringLiteral("Select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,tctdoc From cprpg join cpr on cprtipo='CRC' and "
                       "cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and cprempparcod = :3 and "
                       "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod join tc on cprpgtccod = tccod "
                       "order by cprpgcprcod,cprpgcod"),
        QVariantList{n.nfnum, n.nfserie, n.nfparcod, CodigoEmpresa});
    QStringList celulas;
    for (; !q->Eof(); q->Next()) {
        const QString tipo = q->FieldByName(QStringLiteral("tctdoc"))->AsString();
        if (tipo == QLatin1String("BO"))
            ++m_boletos;
        else if (tipo == QLatin1String("DP"))
            ++m_duplicatas;
        // A cell holds account-instalment, type, due date and value in brackets, and it is built
        // even in the summary.
        celulas << u'['
                       + Alinha(q->FieldByName(QStringLiteral("cprpgcprcod"))->AsString() + u'-'
                                    + q->FieldByName(QStringLiteral("cprpgcod"))->AsString(),
                                8, kE, false)
                       + tipo
                       + Alinha(q->FieldByName(QStringLiteral("cprpgdvenc"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")),
                                12, QStringLiteral("c"), false)
                       + Alinha(kv::FormataValor(q->FieldByName(QStringLiteral("cprpgv"))->AsDecimal()), 11, kD, false)
                       + u']';
    }
    if (m_resumo)
        return;
    // Cells print two to a line: with three cells, the first line reads "Faturas: " and two cells,
    // and the second reads nine spaces and the third, which keeps the cells under the label.
    for (int i = 0; i < celulas.size(); i += 2)
        contada((i == 0 ? QStringLiteral("Faturas: ") : Replica(u' ', 9)) + celulas[i]
                + (i + 1 < celulas.size() ? QStringLiteral("   ") + celulas[i + 1] : QString()));
}

void Entrega::pedidos(const NotaEntrega &n)
{
    // The column titles print once per invoice, before the query, so they appear even for an
    // invoice without orders.
    contada(Alinha(QStringLiteral("Pedido"), 9, kE, true) + Alinha(QStringLiteral("Ped.Cliente"), 12, kE, true)
            + Alinha(QStringLiteral("Vendedor"), 55, kE, true) + Alinha(QStringLiteral("Fone"), 13, kE, true)
            + Alinha(QStringLiteral("Cel"), 13, kE, true) + Alinha(QStringLiteral("Observacao"), 35, kE, true));
    // The distinct subquery turns the invoice's items into its orders, so an order with several
    // items is listed once.
    auto q = AbreConsulta(
        QStringLiteral("Select pvcod,pvcodrem,pvparcod,pardes,parfone,parcel,pvobs from (Select distinct "
                       "nfippcod,nfinfempparcod from nfi where nfinfnum=:0 and nfinfserie=:1 and nfinfparcod=:2 and "
                       "nfinfempparcod=:3) as p join pv on pvcod=p.nfippcod and pvempparcod=p.nfinfempparcod join par "
                       "on pvparcod=parcod order by pvcod"),
        QVariantList{n.nfnum, n.nfserie, n.nfparcod, n.nfempparcod});
    for (; !q->Eof(); q->Next()) {
        auto s = [&q](const char *campo) { return q->FieldByName(QString::fromLatin1(campo))->AsString(); };
        const QStringList obs = QuebraTexto(s("pvobs"), 35, true, true);
        contada(kv::Figura(kv::Zeros(q->FieldByName(QStringLiteral("pvcod"))->AsInteger(), 8), 9, u'e',
                           QStringLiteral("Pedido"))
                + Alinha(s("pvcodrem"), 12, kE, true)
                + Alinha(kv::Zeros(q->FieldByName(QStringLiteral("pvparcod"))->AsInteger(), 8) + u'-' + s("pardes"), 55,
                         kE, true)
                + Alinha(s("parfone"), 13, kE, true) + Alinha(s("parcel"), 13, kE, true)
                + Alinha(obs.value(0), 35, kE, true));
        // Further observation lines start at column 102, the summed widths 9+12+55+13+13 of the
        // columns before it.
        for (int i = 1; i < obs.size(); ++i)
            contada(Replica(u' ', 102) + Alinha(obs[i], 35, kE, true));
    }
}

void Entrega::totalCliente()
{
    if (m_resumo)
        return;
    // Room is asked for the two total lines.
    verificaEspaco(2);
    if (m_layout1) {
        linha(Alinha(QStringLiteral("TOTAL : "), 110, kE, true)
              + Alinha(u'(' + NotasTexto(m_notasCliente), 9, kE, true)
              + kv::Figura(kv::FormataValor(m_valorCliente), 18, u'd', QStringLiteral("Total do cliente")));
        linha(Replica(u'-', 137));
    } else {
        linha(Replica(u'-', 23));
        linha(Alinha(QStringLiteral(" (") + NotasTexto(m_notasCliente), 15, kE, true)
              + kv::Figura(kv::FormataValor(m_valorCliente), 15, u'e', QStringLiteral("Total do cliente")));
    }
    // The blank separator is added only when cabe() allows it.
    if (cabe())
        linha(QString());
}

void Entrega::fimLocalidade()
{
    if (m_resumo)
        return;
    verificaEspaco(1);
    // The default layout prints no locality total and only asks for a line of room.
    if (!m_layout1)
        return;
    linha(Alinha(QStringLiteral("TOTAL DA LOCALIDADE: ") + QString::number(m_localidade) + QStringLiteral(" - ")
                     + m_nomeLocalidade.second,
                 60, kE, false)
              + Alinha(QStringLiteral("  (") + NotasTexto(m_notasLocalidade), 10, kE, false)
              + Alinha(kv::FormataValor(m_valorLocalidade), 20, kD, false));
    if (cabe())
        linha(QString());
}

void Entrega::totaisCarregamento()
{
    // The loading's value prints first, then the layout's own totals; the counters are zeroed
    // after that so the next loading of the pass starts from nothing.
    totalGeral(m_valor);
    if (m_layout1)
        totaisCarregamentoLayout1();
    else
        totaisCarregamentoPadrao();
    m_notas = m_boletos = m_duplicatas = m_localidades = m_entregas = 0;
    m_valor = {};
}

// The receivable instalments of the loading's live invoices of the pass, by
// collection type: what the lines above them add up to.
std::unique_ptr<TQuery> CobrancasCarregamento(int carregamento, int empresa, const QString &condicaoPasse)
{
    // Sums each loading invoice's instalments by collection type, limited to the pass's
    // operations, so the sums match the invoices listed above them; condicaoPasse is followed
    // directly by "group by".
    return AbreConsulta(QStringLiteral("select tctdoc,tcdes, Sum(cprpgv) as cprpgv,count(cprpg) as cprpg from nf "
                                       "join cpr on nfpvcarcod=:0 and nfempparcod=:1 and nfsta <> 'EX' and "
                                       "cprtipo='CRC' and cprdocnum = nfnum and cprdocserie=nfserie and "
                                       "cprparcod=nfparcod and cprempparcod=nfempparcod "
                                       "join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod=cprempparcod "
                                       "join tc on tccod = cprpgtccod join opnf on nfopnfcod = opnfcod and ")
                            + condicaoPasse + QStringLiteral("group by tctdoc,tcdes order by tctdoc,tcdes"),
                        QVariantList{carregamento, empresa});
}

kv::Decimal PesoBruto(int carregamento, int empresa, const QString &condicaoPasse)
{
    // Gross weight is the sum, over the loading's items of the pass's operations, of the quantity
    // times the unit's gross weight; only that single summed column is read.
    auto q = AbreConsulta(
        QStringLiteral("select sum(nfiqtde * uvepesob) as pesobruto from nf join nfi on nfpvcarcod=:0 and "
                       "nfempparcod=:1 and nfinfnum=nfnum and nfinfserie=nfserie and nfinfparcod=nfparcod and "
                       "nfinfempparcod=nfempparcod and nfsta <> 'EX' join opnf on nfopnfcod = opnfcod and ")
            + condicaoPasse
            + QStringLiteral("join uve on uveestprocod=nfipprocod and uvessegcod=nfipuvessegcod and "
                             "uveestempparcod=nfinfempparcod"),
        QVariantList{carregamento, empresa});
    return q->Fields()[0]->AsDecimal();
}

void Entrega::totaisCarregamentoLayout1()
{
    // One line per collection type, then the counts and the gross weight.
    auto q = CobrancasCarregamento(m_carregamento, CodigoEmpresa, m_condicao);
    for (; !q->Eof(); q->Next())
        contada(Alinha(QStringLiteral("TOTAL EM "), 9, kE, false)
                + Alinha(q->FieldByName(QStringLiteral("tcdes"))->AsString() + u':', 15, kE, false)
                + Alinha(kv::FormataValor(q->FieldByName(QStringLiteral("cprpgv"))->AsDecimal(), u"#,#0.00"), 26, kD,
                         false));
    const auto conta = [this](const char *rotulo, int n) {
        contada(Alinha(QString::fromLatin1(rotulo), 30, kE, false) + Alinha(QString::number(n), 20, kD, false));
    };
    conta("NUM. NOTAS FISCAIS :", m_notas);
    conta("NUM. BOLETAS BANCARIAS :", m_boletos);
    conta("NUM. DUPLICATAS :", m_duplicatas);
    conta("NUM. LOCALIDADES :", m_localidades);
    conta("NUM. ENTREGAS :", m_entregas);
    contada(Alinha(QStringLiteral("PESO BRUTO DA CARGA :"), 30, kE, false)
            + Alinha(kv::FormataValor(PesoBruto(m_carregamento, CodigoEmpresa, m_condicao)), 20, kD, false));
}

void Entrega::totaisCarregamentoPadrao()
{
    auto q = CobrancasCarregamento(m_carregamento, CodigoEmpresa, m_condicao);
    // The default layout hands the grouped instalments, the locality and delivery counts and the
    // weight to the base's totals box, and then lists the orders' notes.
    caixaTotais(*q, m_localidades, m_entregas, PesoBruto(m_carregamento, CodigoEmpresa, m_condicao));
    contada(QStringLiteral(" "));
    if (!m_observacoes.isEmpty()) {
        contada(QStringLiteral("OBS:"));
        for (const auto &o : m_observacoes)
            contada(Alinha(QStringLiteral("Ped:") + QString::number(o.first) + u'-' + o.second, 51, kE, true));
    }
    contada(Replica(u'=', 137));
}

void ExecutaRomaneio(const QString &filtroNotas, const QString &porta, bool resumo, bool layout1)
{
    const QDate data = DataHoraServidor().date();
    const QTime hora = DataHoraServidor().time();
    // Contact lines under each customer print only when the company's configuration flag is "S".
    const bool contatos =
        RetornaValor(QStringLiteral("select Conf_ImprRomContato from conf where confempparcod=:0 "), CodigoEmpresa)
            .toString()
        == QLatin1String("S");
    const std::optional<QString> filtro = FiltroEntrega(filtroNotas);
    // Output goes either to the given port or to Romaneio.txt on the desktop, as SaidaImpressao
    // decides.
    kv::SaidaImpressao saida(porta, QDir(PastaDesktop()).filePath(QStringLiteral("Romaneio.txt")));
    saida.Abre();
    // Printer control sequences are sent only to a printer, each flushed on its own, and layout 1
    // adds one before the last. The first one is built with an explicit length because it ends in
    // a zero byte, which the C-string constructor would cut off.
    if (!saida.ParaArquivo()) {
        QList<QByteArray> sequencias{QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"),
                                     QByteArray("\x1b\x32")};
        if (layout1)
            sequencias << QByteArray("\x1bO");
        sequencias << QByteArray("\x1b+B");
        for (const QByteArray &s : sequencias) {
            saida.Escreve(s);
            saida.Descarrega();
        }
    }
    Entrega entrega(saida, layout1, resumo, contatos, data, hora);
    bool algum = false;
    if (filtro) {
        // The first pass prints operations with opnfsta GC or C, the second those with G, marked
        // with "*"; both conditions end in a space because they are spliced before more SQL.
        algum = entrega.Passe(*filtro, QStringLiteral("opnfsta in ('GC','C') "),
                              layout1 ? QString(QChar(0)) : QStringLiteral(" "), false);
        // Passe comes first in the "||" so the second pass runs even when the first printed
        // something.
        algum = entrega.Passe(*filtro, QStringLiteral("opnfsta = 'G' "), QStringLiteral("*"), true) || algum;
    }
    // Also reached when the filter kept no loading, since then no pass runs.
    if (!algum)
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
    // The output is closed before the written file is opened for viewing.
    saida.Fecha();
    // The file written, by its own name.
    if (saida.ParaArquivo())
        kv::AbreArquivo(saida.NomeArquivo());
}

} // namespace

// Prints the default layout.
void ImprimeRomaneio(const QString &filtroNotas, const QString &porta, bool resumo)
{
    ExecutaRomaneio(filtroNotas, porta, resumo, false);
}

namespace kv {

// Prints layout 1.
void ImprimeRomaneioLayout1(const QString &filtroNotas, const QString &porta, bool resumo)
{
    ExecutaRomaneio(filtroNotas, porta, resumo, true);
}

} // namespace kv
