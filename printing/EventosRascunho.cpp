/*
 * Prints draft copies of the invoices an SQL statement selects, one block per invoice, to a
 * printer or to the text file Rascunho.txt on the desktop, and can follow them with a pass of
 * authorisation copies to the port the company configured. Rascunho walks the invoice cursor. For
 * each invoice, preparaNota opens the customer, instalment and item queries, cabecalho writes the
 * head, the item loop writes one line per item and pages by count, and rodape writes the totals
 * and the observation. Every line goes through escreveLinha, which keeps m_contador, the lines
 * written on the current page, pads down to a target line and starts pages. Lay0002, Gundera,
 * Soltema and Compacto change the profile fields in their constructors and override the virtual
 * hooks. The free functions build the invoice statement, run one layout each and pick a layout by
 * key or by the company's configured number.
 */
#include "printing/EventosRascunho.h"

#include "core/ComponentesDiversos.h"
#include "core/Documentos.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFormAguarde.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/ObservacaoPedidoNota.h"
#include "printing/RegistroImpressao.h"
#include "printing/TextoImpressao.h"

#include <QDir>

#include <functional>
#include <memory>

namespace {

// Prepended to the control characters that some head lines write inline with their text, such as
// the first customer line and the end of the locality line.
const QString ESC = QStringLiteral("\x1b");  // ESC/P escape

// The keys of the eight draft layouts with their entries' names.
struct ChaveRascunho {
    // Matched exactly by chaveConhecida against the layout argument of ImprimeRascunhoLayout.
    const char *chave;
    // Matched against the company's conflayrascunho by ImprimeRascunhoConfigurado; 0 keeps the
    // entry out of that choice, so lay0002 is reached only by its key.
    int numero;
    // The name put in the exception when no routine is registered for the key or number.
    const char *entrada;
};
// Both dispatchers scan this table. The nonzero numbers are distinct, so a configured number runs
// at most one layout.
constexpr ChaveRascunho kRascunhos[] = {
    {"lay0001", 1, "RascunhoLay0001"},
    {"lay0002", 0, "RascunhoLay0002"},
    {"lay0003", 5, "RascunhoLay0003"},
    {"LAY_RASCUNHO_QUIBERA", 2, "RascunhoQuibera"},
    {"LAY_RASCUNHO_BORMIA", 3, "RascunhoBormia"},
    {"LAY_RASCUNHO_FALQUIR", 4, "RascunhoFalquir"},
    {"LAY_RASCUNHO_GUNDERA", 6, "RascunhoGundera"},
    {"LAY_RASCUNHO_SOLTEMA", 7, "RascunhoSoltema"},
};


const QString e = QStringLiteral("e");  // Alinha: left
const QString d = QStringLiteral("d");  // right
const QString c = QStringLiteral("c");  // centred

// Formats a date-time column of any query; Soltema passes "dd/MM/yyyy hh:mm" to add the time to
// the issue date.
QString dataDe(TQuery &q, const char *campo, const char *mascara = "dd/MM/yyyy")
{
    return q.FieldByName(QString::fromLatin1(campo))->AsDateTime().toString(QString::fromLatin1(mascara));
}

// The digit printed before the operation's description: "GC" gives 1, "C" gives 2, "G" gives 3,
// and any other status gives an empty text. Callers trim the status first, so trailing blanks
// still match.
QString digitoOperacao(const QString &status)
{
    return status == QLatin1String("GC") ? QStringLiteral("1")
           : status == QLatin1String("C") ? QStringLiteral("2")
           : status == QLatin1String("G") ? QStringLiteral("3")
                                          : QString();
}

// The five sequences EnviaConfiguracao sends when an output opens; Rascunho and its other
// subclasses use this list, Compacto uses the B list. The first entry is built with an explicit
// length of 3, because a QByteArray built from a plain C string stops at its zero byte.
const QList<QByteArray> kConfiguracaoA = {QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"),
                                          QByteArray("\x1b\x30"), QByteArray("\x1b\x43\x2c")};
const QList<QByteArray> kConfiguracaoB = {QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x32"),
                                          QByteArray("\x1b\x12"), QByteArray("\x1b\x43\x42")};

// The page lengths of the two set-ups (ESC C 44, ESC C 66).
constexpr int kLinhasFormularioA = 44;
// Compacto's m_formulario: its observation lines and its footer are checked against these 66
// lines.
constexpr int kLinhasFormularioB = 66;

// Items of one invoice, keyed :0 to :3 by chaveNota and ordered by description. %1 appends
// columns: none for the reference layout, ", nfivldesc" for Lay0002 and ", nfippcod" for Quibera.
const char *const kItensAtuais =
    R"(select nfiqtde, prodes, uvedes, nfiuveun, nfiprocod, proref, nfivlunit as vun, nfivl, nfinfempparcod%1 from nfi join pro on procod = nfiprocod join uve on uveprocod = procod and uvecod = nfiuvecod where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 order by prodes)";
// The legacy column names. Here the alias nfivt is the sold value times the quantity, and vun is
// computed from the stored total. %1 adds columns and %2 adds a join: Gundera passes gtlegenda and
// the gt join, and Compacto's Falquir and Bormia pass neither.
const char *const kItensLegados =
    R"(select nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, (nfivt/nfiqtde) as vun, (nfi_val_vendido*nfiqtde) as nfivt, nfialiqicms, proref, nfippcod, nfigtcfopcod, nfinfempparcod%1 from nfi join vw_produto on nfipprocod = procod and ssegcod = nfipuvessegcod and estempparcod = nfinfempparcod%2 where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 order by prodes)";
// Soltema's items: nfivv is the unit sold value, nfivtotal its product with the quantity, and
// nfivt the stored total; somaItem derives the subtotal and discount from these three.
const char *const kItensSoltema =
    R"(select nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, nfivv, (nfivv*nfiqtde) as nfivtotal, nfivt, nfialiqicms, proref, nfippcod, nfigtcfopcod, nfinfempparcod from nfi join vw_produto on nfipprocod = procod and ssegcod = nfipuvessegcod and estempparcod = nfinfempparcod left join gt on nfigtcod=gtcod where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 order by prodes)";
// The seller row of the invoice's order, reached through the items. %1 names the third column,
// pvcodrem or pvfvcodrem; the heads read index 0 (seller code), 1 (name) and 4 (order).
const char *const kVendedorLegado =
    R"(select pvparcod,pardes,%1,parcel,pvcod from pv join nfi on nfinfnum=:0 and nfinfserie=:1 and nfinfparcod=:2 and nfinfempparcod=:3 and pvcod = nfippcod and pvempparcod = nfinfempparcod join par on pvparcod=parcod Group by pvparcod,pardes,%1,parcel,pvcod)";

// One run of a draft layout over the invoices of a statement. The reference
// layout is this class as it stands; the others change its profile and the
// blocks of the page they print differently.
class Rascunho
{
public:
    // Opens the invoice cursor at construction; Executa walks it twice when authorisation copies
    // are printed.
    explicit Rascunho(const QString &sql) : m_notas(AbreConsulta(sql)) {}
    virtual ~Rascunho() = default;

    // Runs the whole print: drafts to destino, the optional authorisation copies, closing the
    // output and the closing message.
    void Executa(const QString &destino, bool anuncia, bool viaAutorizacao);

protected:
    // The profile of the layout.
    int m_margem = 8;
    int m_estouro = 44;          // a target from here starts a page; 0: never
    int m_limiteContador = 0;    // a counter past this starts a page; 0: not checked
    // The form's lines: an observation line past them goes to a new page
    // under the head; 0: not checked.
    int m_formulario = 0;
    int m_N = 10;                // items that fill a page exactly; 0: no paging by count
    int m_largura = 129;         // rules
    // The sequences sent when an output opens, if the flag of that pass below allows it.
    QList<QByteArray> m_configuracao = kConfiguracaoA;
    // Whether the draft pass sends m_configuracao when its output opens.
    bool m_configuraRascunhos = true;
    // Whether the authorisation pass sends it; Soltema turns this off.
    bool m_configuraAutorizacao = true;
    bool m_avancaPorNota = false;  // a form feed closes every invoice, in the file too

    void escreveLinha(const QString &texto, int alvo);
    // An item line whose figures are never cut: a figure without room
    // beside it goes under its column on one more line; one without room
    // there either is written with the overflow mark, and the print refused.
    void escreveLinha(const kv::LinhaTexto &linha, int alvo);
    // Several places skip form feeds when this is true, so the file holds the pages without feeds
    // between them.
    bool paraArquivo() const { return m_saida->ParaArquivo(); }

    // The hooks are called per invoice in this order: preparaNota, inicioNota, cabecalho, then
    // linhaItem and somaItem for each item, then rodape. cabecalho may run again in the middle of
    // the items or of the observation when a page is started.
    virtual void preparaNota();
    virtual std::unique_ptr<TQuery> abreParcelas();
    virtual std::unique_ptr<TQuery> abreItens();
    virtual QStringList leObservacao();
    virtual int contaItens();
    virtual QVariantList leVendedor();
    // Resets per-invoice state before the first head; Soltema clears its sums here.
    virtual void inicioNota() {}
    virtual void cabecalho();
    virtual QString linhaPedido();
    virtual QString linhaOperacao();
    virtual QString linhaCarregamento();
    // The customer block: the name lines, the address (with the house
    // number or not), the city and the locality.
    void blocoCliente();
    virtual void linhasCliente();
    // Whether blocoCliente appends the house number (clinroent) to the address line.
    virtual bool enderecoComNumero() const { return true; }
    // alvo is the line the payment-condition line is placed on; Soltema passes 7.
    virtual void blocoParcelas(int alvo = 15);
    // The instalments four cells a line (every cell after a line's first
    // preceded by the separator), the pending line and the closing rule.
    void linhasParcelas(const std::function<kv::LinhaTexto()> &celula, const QString &separador);
    virtual void titulos();
    // The item's line; it may continue on the next line (escreveLinha).
    virtual kv::LinhaTexto linhaItem();
    // What the layout sums of each item printed.
    virtual void somaItem() {}
    virtual void rodape();
    virtual void observacao();

    // escapeFinal appends ESC "0" only when a named employee is responsible; the customer and
    // deliverer cases return before it.
    QString linhaAbastecimento(bool escapeFinal);
    // Reads a customer column, or an empty text when the customer query has no row, so a missing
    // customer prints blank fields.
    QString cli(const char *campo) const { return m_cliente->IsEmpty() ? QString() : s(*m_cliente, campo); }
    int cliCodigo() const
    {
        // 0 when there is no customer row.
        return m_cliente->IsEmpty() ? 0 : m_cliente->FieldByName(QStringLiteral("cliparcod"))->AsInteger();
    }
    // Reads any column of the given query as text, by its Latin-1 name.
    QString s(TQuery &q, const char *campo) const { return q.FieldByName(QString::fromLatin1(campo))->AsString(); }
    // The item accessors read the current row of m_itens, which the item loops in imprimeNota
    // move.
    kv::Decimal decIt(const char *campo) const { return m_itens->FieldByName(QString::fromLatin1(campo))->AsDecimal(); }
    int intIt(const char *campo) const { return m_itens->FieldByName(QString::fromLatin1(campo))->AsInteger(); }
    QString it(const char *campo) const { return s(*m_itens, campo); }
    // The item's quantity (whole in `mascara`, a fraction with its
    // decimals), a value of it, and the unit value its total `campoTotal`
    // comes from, each a figure of its column.
    kv::LinhaTexto qtdeItem(QStringView mascara, int largura, QChar modo) const
    {
        return kv::Figura(kv::FormataQuantidade(decIt("nfiqtde"), mascara), largura, modo, QStringLiteral("nfiqtde"));
    }
    kv::LinhaTexto valorItem(const char *campo, int largura) const
    {
        return kv::Figura(kv::FormataValor(decIt(campo)), largura, u'd', QString::fromLatin1(campo));
    }
    kv::LinhaTexto unitarioItem(const char *campoTotal, int largura) const
    {
        return kv::Figura(kv::ValorUnitarioLinha(decIt(campoTotal), decIt("nfiqtde")), largura, u'd', QStringLiteral("vun"));
    }
    // The invoice accessors read the current row of m_notas, the invoice being printed.
    QString n(const char *campo) const { return s(*m_notas, campo); }
    int i(const char *campo) const { return m_notas->FieldByName(QString::fromLatin1(campo))->AsInteger(); }
    kv::Decimal dec(const char *campo) const { return m_notas->FieldByName(QString::fromLatin1(campo))->AsDecimal(); }
    // The four-part invoice key in the order the queries bind it: :0 number, :1 series, :2
    // customer, :3 company.
    QVariantList chaveNota() const
    {
        return {i("nfnum"), n("nfserie"), i("nfparcod"), i("nfempparcod")};
    }
    // The first item's order and company (the observation and the nickname
    // of the legacy layouts come from that order).
    QVariantList pedidoPrimeiroItem() const { return m_pedidoPrimeiroItem; }
    // "Avalista: ..." when the invoice's order has a guarantor, else empty.
    QString textoAvalista() const;

    // The invoice cursor; its current row is the invoice every hook prints.
    std::unique_ptr<TQuery> m_notas;
    // Kept across invoices while the customer code stays the same (see m_clienteAberto).
    std::unique_ptr<TQuery> m_cliente;
    std::unique_ptr<TQuery> m_parcelas;
    std::unique_ptr<TQuery> m_itens;
    // The code of the customer in m_cliente; -1 until a customer is opened.
    int m_clienteAberto = -1;
    // The current output; abreSaida replaces it when the copies go to a port other than the
    // drafts' output.
    std::unique_ptr<kv::SaidaImpressao> m_saida;
    // The desktop path of Rascunho.txt. The output writes there when its destination is the file,
    // and Executa opens it at the end.
    QString m_arquivo;
    // The server time read once per run, so every head of the run shows the same time.
    QString m_hora;
    // Invoices printed over both passes. It sets the closing message, and a nonzero count puts a
    // feed before copies that continue the same file.
    int m_rascunhos = 0;

    // True during the authorisation pass: prices and instalments are left out, and the head names
    // the receipt.
    bool m_autorizacao = false;
    // Lines written on the current page; cabecalho sets it to 0 and escreveLinha adds one per
    // line.
    int m_contador = 0;
    // Item lines on the current page plus one: cabecalho sets 1, so a page of m_N holds m_N - 1
    // item lines unless the whole invoice fits exactly.
    int m_itensPagina = 0;
    // Items printed so far for the invoice; the footer shows it.
    int m_itensNota = 0;
    // The invoice's item count from contaItens, used in imprimeNota's page decision.
    int m_totalItens = 0;
    // The invoice's observation already wrapped into lines, filled by preparaNota.
    QStringList m_observacao;
    QVariantList m_pedidoPrimeiroItem;
    // The seller row: index 0 is the seller code, 1 the name and 4 the order number.
    QVariantList m_vendedor;
    // The customer's locality as [code, description]; QList::value gives empty values when it has
    // no row.
    QVariantList m_localidade;

private:
    void abreSaida(const QString &destino, bool autorizacao);
    void fechaSaida();
    void imprimeNota(bool autorizacao);
};

// Builds a new output for the destination, with m_arquivo as the file it writes when that
// destination is the file. The set-up is sent only when the flag of this pass allows it.
void Rascunho::abreSaida(const QString &destino, bool autorizacao)
{
    m_saida = std::make_unique<kv::SaidaImpressao>(destino, m_arquivo);
    m_saida->Abre();
    if (autorizacao ? m_configuraAutorizacao : m_configuraRascunhos)
        kv::EnviaConfiguracao(*m_saida, m_configuracao);
}

// No output means nothing to close. On a printer the last page gets its feed here.
void Rascunho::fechaSaida()
{
    if (!m_saida)
        return;
    // A layout that closes every invoice with a form feed adds none here.
    if (!paraArquivo() && !m_avancaPorNota)
        m_saida->AvancaPagina();
    m_saida->Fecha();
}

// Resolves the item into its physical lines. Only the first is placed at alvo; the continuations
// follow it directly. The overflows of all lines are checked once, after every line is written.
void Rascunho::escreveLinha(const kv::LinhaTexto &linha, int alvo)
{
    QStringList estouros;
    for (const QString &texto : linha.ResolveLinhas(&estouros, m_largura, true)) {
        escreveLinha(texto, alvo);
        alvo = 0;
    }
    kv::VerificaEstouros(estouros);
}

void Rascunho::escreveLinha(const QString &texto, int alvo)
{
    if (m_limiteContador > 0) {
        if (m_contador + 1 > m_limiteContador) {
            // The feed is followed by one empty line, which stands on the new page.
            m_saida->AvancaPagina();
            m_saida->ImprimeLinha(QString());
            // The line end stands on the new page.
            m_contador = 1;
        }
    } else if (m_estouro > 0 && alvo >= m_estouro) {
        if (!paraArquivo()) {
            m_saida->AvancaPagina();
            m_saida->ImprimeLinha(QString());
        }
        // The target is dropped, so the line follows at once on the new page instead of being
        // padded down again.
        alvo = 0;
    }
    if (alvo != 0)
        for (; m_contador < alvo - 1; ++m_contador)
            m_saida->ImprimeLinha(QStringLiteral(" "));
    // The margin is added to every line, padding lines excepted.
    m_saida->ImprimeLinha(QString(m_margem, u' ') + texto);
    ++m_contador;
}

// Instalments of the receivable of type 'CRC' for this invoice's document, leaving out status 'D'.
// They are ordered by receivable and instalment, so the first row gives the payment type for the
// condition line.
std::unique_ptr<TQuery> Rascunho::abreParcelas()
{
    return AbreConsulta(
        QStringLiteral(
            R"(select cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod from cpr join cprpg on cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and cprpgsta <> 'D' where cprtipo = 'CRC' and cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and cprempparcod = :3 order by cprpgcprcod, cprpgcod)"),
        chaveNota());
}

std::unique_ptr<TQuery> Rascunho::abreItens()
{
    return AbreConsulta(QString::fromLatin1(kItensAtuais).arg(QString()), chaveNota());
}

// The note of the invoice's order (nfpvcod). The company comes from the current item row, or is 0
// with no items. The note is wrapped to the page width.
QStringList Rascunho::leObservacao()
{
    const QString obs = RetornaValor(QStringLiteral("select pvobsnf from pv where pvcod = :0 and pvempparcod = :1"),
                                     QVariantList{i("nfpvcod"), m_itens->IsEmpty() ? 0 : intIt("nfinfempparcod")})
                            .toString();
    return QuebraTexto(obs, m_largura, true, false);
}

// Counts the item rows by the invoice key, with no join, for the page decision in imprimeNota.
int Rascunho::contaItens()
{
    return RetornaValor(QStringLiteral("Select count(*) from nfi where nfinfnum=:0 and nfinfserie=:1 and "
                                       "nfinfparcod=:2 and nfinfempparcod=:3"),
                        chaveNota())
        .toInt();
}

// The order's sales representative: columns [code, name, pvfvcodrem, parcel, order], with the
// order number at index 4.
QVariantList Rascunho::leVendedor()
{
    return RetornaValor(
               QStringLiteral(
                   R"(select pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod from pv join nf on nfpvcod = pvcod and nfempparcod = pvempparcod and nfnum = :0 and nfserie = :1 and nfparcod = :2 and nfempparcod = :3 join par on pvrcaparcod = parcod group by pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod)"),
               chaveNota())
        .toList();
}

// Opens everything one invoice needs, in an order the hooks rely on: the items before the first
// item's order and the observation, and the customer before the locality.
void Rascunho::preparaNota()
{
    const int cliente = i("nfparcod");
    // The customer is reopened only when the code changes. ImprimeRascunhoLayout orders the
    // invoices by loading, customer and number, so consecutive invoices of one customer share this
    // query.
    if (m_clienteAberto != cliente) {
        // Customers with a cli row, plus parties without one, whose own address columns are
        // selected under the cli column names with a null locality. Either way one row is found
        // for the party code.
        m_cliente = AbreConsulta(
            QStringLiteral(
                R"(select * from (select cliparcod, pardes, parcnpjcpf, parierg, parfan, cliruaent, clibaient, clinroent, clicepent, mundes, clifoneent, munufsigla, cliloccod from cli join par on parcod = cliparcod left join mun on muncod = climuncodent union all select parcod, pardes, parcnpjcpf, parierg, parfan, parrua, parbai, parnro, parcep, mundes, parfone, munufsigla, null from par left join mun on muncod = parmuncod where not exists (select 1 from cli where cliparcod = parcod)) c where cliparcod = :0)"),
            cliente);
        m_clienteAberto = cliente;
    }
    m_parcelas = abreParcelas();
    m_itens = abreItens();
    // Read once: a header repeated amid the items must not move them.
    const TField *pedido = m_itens->FindField(QStringLiteral("nfippcod"));
    // nfippcod exists only in the item queries that select it (the legacy ones, Soltema's and
    // Quibera's); otherwise the order is 0. The company is also read from the first item.
    m_pedidoPrimeiroItem = QVariantList{m_itens->IsEmpty() || !pedido ? 0 : pedido->AsInteger(),
                                        m_itens->IsEmpty() ? 0 : intIt("nfinfempparcod")};
    m_observacao = leObservacao();
    m_itens->First();
    // Counted by query, not by walking the items, so the item cursor is not moved.
    m_totalItens = contaItens();
    m_vendedor = leVendedor();
    // A missing customer gives locality 0.
    const int localidade = m_cliente->IsEmpty() ? 0 : m_cliente->FieldByName(QStringLiteral("cliloccod"))->AsInteger();
    m_localidade = RetornaValor(QStringLiteral("Select loccod,locdes from loc where loccod = :0"), localidade).toList();
}

// Three columns of 30, 25 and 30, then the run's time. The order number is the seller row's index
// 4.
QString Rascunho::linhaPedido()
{
    return Alinha(QStringLiteral("PEDIDO: ") + kv::Zeros(m_vendedor.value(4).toLongLong(), 7), 30, e, false)
           + Alinha(QStringLiteral("CONTROLE: ") + kv::Zeros(i("nfnum"), 6), 25, e, false)
           + Alinha(QStringLiteral("DATA DE EMISSAO: ") + dataDe(*m_notas, "nfdtemi"), 30, e, false) + u' ' + m_hora;
}

// Example: a status "GC " trims to "GC" and prints "OPERACAO : 1 " followed by the description.
QString Rascunho::linhaOperacao()
{
    const QVariantList operacao =
        RetornaValor(QStringLiteral("Select opnfsta,opnfdes from opnf where opnfcod=:0"), i("nfopnfcod")).toList();
    return QStringLiteral("OPERACAO : ") + digitoOperacao(operacao.value(0).toString().trimmed()) + u' '
           + operacao.value(1).toString();
}

// The loading number and the invoice's gross weight.
QString Rascunho::linhaCarregamento()
{
    return Alinha(QStringLiteral("CARREGAMENTO: ") + kv::Zeros(i("nfcarcod"), 7), 30, e, false) + QStringLiteral("PESO: ")
           + kv::FormataValor(dec("nfpesobruto"));
}

void Rascunho::linhasCliente()
{
    escreveLinha(ESC + QStringLiteral("2") + QStringLiteral("CLIENTE: ") + kv::Zeros(cliCodigo(), 9) + QStringLiteral(" - ")
                     + cli("pardes"),
                 8);
    escreveLinha(QStringLiteral("NOME FANTASIA: ") + cli("parfan"), 0);
    escreveLinha(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCNPJCPF(cli("parcnpjcpf")) + QStringLiteral("       I.E.: ")
                     + cli("parierg"),
                 0);
}

// The subclass part comes first, then the address, city and locality lines that follow it. The
// locality line ends with ESC "0" in every layout that uses this block.
void Rascunho::blocoCliente()
{
    linhasCliente();
    escreveLinha(QStringLiteral("ENDERECO: ") + cli("cliruaent") + u' ' + cli("clibaient")
                     + (enderecoComNumero() ? u' ' + cli("clinroent") : QString()),
                 0);
    escreveLinha(QStringLiteral("CIDADE: ") + cli("mundes") + u'-' + cli("munufsigla") + QStringLiteral("    CEP: ")
                     + cli("clicepent") + QStringLiteral("    FONE: ") + cli("clifoneent"),
                 0);
    escreveLinha(QStringLiteral("LOCALIDADE: ") + m_localidade.value(0).toString() + QStringLiteral(" - ")
                     + m_localidade.value(1).toString() + ESC + u'0',
                 0);
}

// The stocking line, or an empty text when the company does not restock its
// customers' shelves.
QString Rascunho::linhaAbastecimento(bool escapeFinal)
{
    // Only the company flag 'S' prints a line. Any other value, none included, leaves the head
    // without it.
    if (RetornaValor(QStringLiteral("select conf_usa_abastecimento from conf where confempparcod = :0"), CodigoEmpresa)
            .toString()
        != QLatin1String("S"))
        return QString();
    const int cliente = i("nfparcod");
    const int resp = RetornaValor(QStringLiteral("select clirespabas from cli where cliparcod = :0"), cliente).toInt();
    QString texto = QStringLiteral("RESP. ABAST.: ");
    // The responsible code picks the text: 0 the customer, 1 the deliverer, any other value the
    // employee looked up below.
    if (resp == 0)
        return texto + QStringLiteral("CLIENTE ");
    if (resp == 1)
        return texto + QStringLiteral("ENTREGADOR ");
    const QVariantList f = RetornaValor(QStringLiteral("select clirespabasfunparcod,pardes from cli join par on "
                                                       "parcod = clirespabasfunparcod and cliparcod =:0"),
                                        cliente)
                               .toList();
    texto += f.value(0).toString() + QStringLiteral(" - ") + f.value(1).toString();
    if (escapeFinal)
        texto += ESC + u'0';
    return texto;
}

// Looks through the invoice's items for an order with a guarantor and takes one row (limit 1). A
// code of 0 or no row gives an empty text.
QString Rascunho::textoAvalista() const
{
    const QVariantList aval =
        RetornaValor(
            QStringLiteral(
                R"(Select pvavalparcod, pardes, parcnpjcpf from nfi join pv on nfinfnum=:0 and nfinfserie=:1 and nfinfparcod =:2 and nfinfempparcod=:3 and nfippcod=pvcod and nfinfempparcod=pvempparcod join par on pvavalparcod=parcod limit 1)"),
            chaveNota())
            .toList();
    if (aval.value(0).toInt() == 0)
        return QString();
    return QStringLiteral("Avalista: ") + aval.value(1).toString() + QStringLiteral(" - ") + aval.value(2).toString()
           + QStringLiteral("  codigo: ") + aval.value(0).toString();
}

void Rascunho::cabecalho()
{
    m_contador = 0;
    m_itensPagina = 1;
    if (m_autorizacao)
        escreveLinha(QStringLiteral("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"), 1);
    escreveLinha(linhaPedido(), 1);
    escreveLinha(linhaOperacao(), 3);
    escreveLinha(linhaCarregamento(), 4);
    escreveLinha(QStringLiteral("VENDEDOR: ") + m_vendedor.value(0).toString() + QStringLiteral(" - ")
                     + m_vendedor.value(1).toString(),
                 6);
    blocoCliente();
    const QString abastecimento = linhaAbastecimento(true);
    if (!abastecimento.isEmpty())
        escreveLinha(abastecimento, 0);
    if (!m_autorizacao)
        blocoParcelas();
    titulos();
    escreveLinha(QStringLiteral(" "), 0);
}

// The column widths match linhaItem: quantity 12 (11 plus a blank, or 10 plus two), description
// 35, packaging 17, unit 9, code 11, reference 11. Only drafts add two price columns of 15.
void Rascunho::titulos()
{
    QString titulos = Alinha(QStringLiteral("QUANTIDADE"), 12, e, false) + Alinha(QStringLiteral("DESCRICAO"), 35, e, false)
                      + Alinha(QStringLiteral("EMBALAGEM"), 17, e, false) + Alinha(QStringLiteral("UNIDADE"), 9, e, false)
                      + Alinha(QStringLiteral("CODIGO"), 11, e, false) + Alinha(QStringLiteral("REFERENCIA"), 11, e, false);
    if (!m_autorizacao)
        titulos += Alinha(QStringLiteral("PR.UNIT."), 15, d, false) + Alinha(QStringLiteral("PR.TOTAL"), 15, d, false);
    // The target two lines below the current line leaves one blank line before the titles.
    escreveLinha(titulos, m_contador + 2);
}

// The condition is the payment type of the first instalment, or type 0 when there is none. A rule
// follows, then the instalment cells: receivable-instalment in 11, due date in 11 and value in 8,
// separated by eight blanks.
void Rascunho::blocoParcelas(int alvo)
{
    m_parcelas->First();
    const int tipo = m_parcelas->IsEmpty() ? 0 : m_parcelas->FieldByName(QStringLiteral("cprpgtccod"))->AsInteger();
    escreveLinha(QStringLiteral("COND. PAGAMENTO : ")
                     + RetornaValor(QStringLiteral("Select tcdes from tc where tccod=:0"), tipo).toString(),
                 alvo);
    escreveLinha(Replica(u'=', m_largura), 0);
    if (m_parcelas->IsEmpty())
        return;
    linhasParcelas(
        [this] {
            return Alinha(s(*m_parcelas, "cprpgcprcod") + u'-' + s(*m_parcelas, "cprpgcod"), 11, e, false)
                   + Alinha(dataDe(*m_parcelas, "cprpgdvenc"), 11, e, false)
                   + Alinha(kv::FormataValor(m_parcelas->FieldByName(QStringLiteral("cprpgv"))->AsDecimal()), 8, e, false);
        },
        QString(8, u' '));
}

// Writes up to four cells a line. After the loop the partial line is written, so six instalments
// give a line of four and one of two, while exactly four give their line and then an empty one.
// The loop leaves the cursor at its end, so a second call needs First, which blocoParcelas does.
void Rascunho::linhasParcelas(const std::function<kv::LinhaTexto()> &celula, const QString &separador)
{
    kv::LinhaTexto linha;
    int celulas = 0;
    for (; !m_parcelas->Eof(); m_parcelas->Next()) {
        linha += (celulas > 0 ? separador : QString()) + celula();
        if (++celulas == 4) {
            escreveLinha(linha, 0);
            linha = kv::LinhaTexto();
            celulas = 0;
        }
    }
    escreveLinha(linha, 0);
    escreveLinha(Replica(u'=', m_largura), 0);
}

// The authorisation copy drops the prices and right-aligns the quantity in 10, followed by two
// blanks.
kv::LinhaTexto Rascunho::linhaItem()
{
    const QString resto = Alinha(it("prodes"), 35, e, true) + Alinha(it("uvedes"), 17, e, true)
                          + Alinha(it("nfiuveun"), 9, e, true) + Alinha(kv::Zeros(intIt("nfiprocod"), 7), 11, e, true)
                          + Alinha(it("proref"), 11, e, true);
    if (m_autorizacao)
        return qtdeItem(u"#,##0.00", 10, u'd') + QStringLiteral("  ") + resto;
    // The quantity keeps one blank before the description.
    return qtdeItem(u"#,##0.00", 11, u'e') + u' ' + resto + unitarioItem("nfivl", 15) + valorItem("nfivl", 15);
}

void Rascunho::rodape()
{
    escreveLinha(Replica(u'=', m_largura), 30);
    escreveLinha(Alinha(QStringLiteral("QTDE DE ITENS: ") + kv::Zeros(m_itensNota, 4), 20, e, false) + QString(80, u' ')
                     + Alinha(QStringLiteral("VALOR PRODUTOS: "), 16, e, false) + Alinha(kv::FormataValor(dec("nfvlpro")), 13, d, false),
                 0);
    const std::pair<const char *, const char *> totais[] = {{"VALOR ICMS-ST : ", "nfvlicmsst"},
                                                            {"VALOR IPI     : ", "nfvlipi"},
                                                            {"VALOR FRETE   : ", "nfvlfrete"},
                                                            {"VALOR TOTAL   : ", "nfvl"}};
    for (const auto &[rotulo, campo] : totais)
        escreveLinha(QString(100, u' ') + Alinha(QString::fromLatin1(rotulo), 16, e, false)
                         + Alinha(kv::FormataValor(dec(campo)), 13, d, false),
                     0);
    observacao();
}

// With m_formulario set, an observation line that would pass the form starts a page (a feed on the
// printer only) and repeats the head. cabecalho prints no observation, so this does not recurse.
void Rascunho::observacao()
{
    escreveLinha(QStringLiteral(" "), 0);
    escreveLinha(QStringLiteral(" Observacao:"), 0);
    escreveLinha(QStringLiteral(" "), 0);
    for (const QString &l : std::as_const(m_observacao)) {
        if (m_formulario > 0 && m_contador + 1 > m_formulario) {
            if (!paraArquivo())
                m_saida->AvancaPagina();
            cabecalho();
        }
        escreveLinha(l, 0);
    }
    m_observacao.clear();
}

// The pass flag is set before preparaNota, so every hook sees it. The pre-pass counts the extra
// physical lines of items whose figures continue. An item starts a page when its lines would bring
// the page count to m_N, unless all item lines together make exactly m_N. Example: m_N 10, one
// line each: with 10 items all stay on one page; with 11 the tenth starts page two after nine
// lines.
void Rascunho::imprimeNota(bool autorizacao)
{
    m_autorizacao = autorizacao;
    preparaNota();
    inicioNota();
    cabecalho();
    m_itensNota = 0;
    // A page holds its count of item lines: an item whose figure continues
    // on the next line takes two of them.
    int continuadas = 0;
    // m_N 0 skips the pre-pass, counts each item as one line and never pages by count.
    if (m_N > 0)
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
            continuadas += int(linhaItem().ResolveLinhas(nullptr, m_largura, true).size()) - 1;
    for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
        const kv::LinhaTexto linha = linhaItem();
        const int linhas = m_N > 0 ? int(linha.ResolveLinhas(nullptr, m_largura, true).size()) : 1;
        if (m_N > 0 && m_itensPagina + linhas - 1 >= m_N && m_totalItens + continuadas != m_N) {
            // A dashed rule closes the page the items continue from.
            escreveLinha(Replica(u'-', m_largura), 0);
            if (!paraArquivo())
                m_saida->AvancaPagina();
            cabecalho();
        }
        escreveLinha(linha, 0);
        somaItem();
        ++m_itensNota;
        m_itensPagina += linhas;
    }
    rodape();
    // The feed is written in the file too, followed by an empty line, and the page count restarts
    // for the next invoice.
    if (m_avancaPorNota) {
        m_saida->AvancaPagina();
        m_saida->ImprimeLinha(QString());
        m_contador = 0;
    }
}

// The drafts go to destino first, with a feed between invoices unless each invoice already feeds.
// A printer is closed at once; a file is kept open so copies to the file can continue it. The
// copies go to the port of service 'AU'; an empty port prints none. The queries are released
// before the file is opened and the count announced.
void Rascunho::Executa(const QString &destino, bool anuncia, bool viaAutorizacao)
{
    // Read once, so every head of both passes shows the same time.
    m_hora = DataHoraServidor().toString(QStringLiteral("hh:mm:ss"));
    m_arquivo = QDir(PastaDesktop()).filePath(QStringLiteral("Rascunho.txt"));
    abreSaida(destino, false);
    for (m_notas->First(); !m_notas->Eof();) {
        imprimeNota(false);
        ++m_rascunhos;
        m_notas->Next();
        if (!m_notas->Eof() && !m_avancaPorNota)
            m_saida->AvancaPagina();
    }
    const bool arquivo = paraArquivo();
    if (!arquivo)
        fechaSaida();
    if (viaAutorizacao) {
        const QString porta =
            RetornaValor(QStringLiteral("Select esiimp from esi where esiserv='AU' and esiempparcod =:0"), CodigoEmpresa)
                .toString();
        if (!porta.isEmpty()) {
            // Drafts and copies both to the file: the same output continues, with one feed between
            // the two passes.
            if (porta == kv::DestinoArquivo && arquivo) {
                // The copies follow the drafts in the file, as a document of
                // their own.
                if (m_rascunhos > 0 && !m_avancaPorNota)
                    m_saida->AvancaPagina();
            } else {
                // Otherwise the drafts' file is closed before its output is replaced, and the port
                // opens with the authorisation set-up flag.
                if (arquivo)
                    m_saida->Fecha();
                abreSaida(porta, true);
            }
            for (m_notas->First(); !m_notas->Eof();) {
                imprimeNota(true);
                ++m_rascunhos;
                m_notas->Next();
                if (!m_notas->Eof() && !m_avancaPorNota)
                    m_saida->AvancaPagina();
            }
            if (!paraArquivo())
                fechaSaida();
        }
    }
    // Read before closing. With arquivo from the first pass, it opens the file when either pass
    // wrote to it.
    const bool abreArquivo = paraArquivo();
    m_saida->Fecha();
    m_notas.reset();
    m_cliente.reset();
    m_parcelas.reset();
    m_itens.reset();
    if (abreArquivo || arquivo)
        kv::AbreArquivo(m_arquivo);
    if (anuncia) {
        if (m_rascunhos == 1)
            Mensagem(QStringLiteral("Foi impresso um rascunho."), 8);
        else
            Mensagem(QStringLiteral("Foram impressos %1 rascunhos.").arg(m_rascunhos), 8);
    }
}

// lay0002: the reference page with the consumer named on the order, the
// address without its number and the discount of each item.
class Lay0002 : public Rascunho
{
public:
    using Rascunho::Rascunho;

protected:
    // Adds the discount column the draft item line prints.
    std::unique_ptr<TQuery> abreItens() override
    {
        return AbreConsulta(QString::fromLatin1(kItensAtuais).arg(QStringLiteral(", nfivldesc")), chaveNota());
    }
    bool enderecoComNumero() const override { return false; }
    // The consumer named on the order replaces the customer's name lines, with the order's CPF.
    // With no name there, the reference lines are used.
    void linhasCliente() override
    {
        const QString consumidor = n("pvnomecliente");
        if (consumidor.isEmpty()) {
            Rascunho::linhasCliente();
            return;
        }
        escreveLinha(ESC + QStringLiteral("2") + QStringLiteral("CLIENTE: ") + consumidor, 8);
        escreveLinha(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCNPJCPF(n("pvecfcpf")), 0);
    }
    // The description shrinks to 30 to fit a discount column of 10. The draft titles and lines
    // both come to 130 columns: 12+30+17+9+11+11+15+10+15.
    void titulos() override
    {
        if (m_autorizacao) {
            Rascunho::titulos();
            return;
        }
        escreveLinha(Alinha(QStringLiteral("QUANTIDADE"), 12, e, false) + Alinha(QStringLiteral("DESCRICAO"), 30, e, false)
                         + Alinha(QStringLiteral("EMBALAGEM"), 17, e, false) + Alinha(QStringLiteral("UNIDADE"), 9, e, false)
                         + Alinha(QStringLiteral("CODIGO"), 11, e, false) + Alinha(QStringLiteral("REFERENCIA"), 11, e, false)
                         + Alinha(QStringLiteral("PR.UNIT."), 15, d, false) + Alinha(QStringLiteral("DESC."), 10, d, false)
                         + Alinha(QStringLiteral("PR.TOTAL"), 15, d, false),
                     m_contador + 2);
    }
    // The unit value comes from the query's nfivlunit (alias vun) instead of being derived from
    // the total.
    kv::LinhaTexto linhaItem() override
    {
        if (m_autorizacao)
            return Rascunho::linhaItem();
        // Quantity times the unit value less the discount gives the total.
        return qtdeItem(u"#,##0.00", 11, u'e') + u' ' + Alinha(it("prodes"), 30, e, true)
               + Alinha(it("uvedes"), 17, e, true) + Alinha(it("nfiuveun"), 9, e, true)
               + Alinha(kv::Zeros(intIt("nfiprocod"), 7), 11, e, true) + Alinha(it("proref"), 11, e, true)
               + valorItem("vun", 15) + u' ' + valorItem("nfivldesc", 9) + valorItem("nfivl", 15);
    }
};

// GUNDERA: one header per invoice, the page broken by the line count alone
// at the form's 44 lines, and a form feed after every invoice.
class Gundera : public Rascunho
{
public:
    // Paging rests on the line count alone: target paging (m_estouro) and count paging (m_N) are
    // both turned off.
    explicit Gundera(const QString &sql) : Rascunho(sql)
    {
        m_estouro = 0;
        // The 44-line form its set-up sets: a page of 83 lines ran over it.
        m_limiteContador = kLinhasFormularioA;
        m_N = 0;
        // Two columns fewer than the reference rules.
        m_largura = 127;
        m_avancaPorNota = true;
    }

protected:
    // The legacy items with the legend column from gt.
    std::unique_ptr<TQuery> abreItens() override
    {
        return AbreConsulta(
            QString::fromLatin1(kItensLegados).arg(QStringLiteral(", gtlegenda"), QStringLiteral(" left join gt on nfigtcod=gtcod")),
            chaveNota());
    }
    // No observation list: this layout's observacao reads its text directly.
    QStringList leObservacao() override { return {}; }
    QVariantList leVendedor() override
    {
        return RetornaValor(QString::fromLatin1(kVendedorLegado).arg(QStringLiteral("pvcodrem")), chaveNota()).toList();
    }
    // The date comes from nfdemi, the alias SQLRascunho gives nfdtemi.
    QString linhaPedido() override
    {
        return Alinha(QStringLiteral("PEDIDO: ") + kv::Zeros(m_vendedor.value(4).toLongLong(), 7), 30, e, false)
               + Alinha(QStringLiteral("CONTROLE: ") + kv::Zeros(i("nfnum"), 6), 25, e, false)
               + Alinha(QStringLiteral("DATA DE EMISSAO: ") + dataDe(*m_notas, "nfdemi"), 30, e, false) + u' ' + m_hora;
    }
    // The description alone, without the status digit.
    QString linhaOperacao() override
    {
        return QStringLiteral("OPERACAO : ")
               + RetornaValor(QStringLiteral("Select opnfdes from opnf where opnfcod=:0"), i("nfopnfcod")).toString();
    }
    // nfpvcarcod and nfpesob are aliases of the loading code and gross weight.
    QString linhaCarregamento() override
    {
        return Alinha(QStringLiteral("CARREGAMENTO: ") + kv::Zeros(i("nfpvcarcod"), 7), 30, e, false)
               + QStringLiteral("PESO: ") + kv::FormataValor(dec("nfpesob"));
    }
    bool enderecoComNumero() const override { return false; }
    // A guarantor of the invoice's order adds a line after the name lines.
    void linhasCliente() override
    {
        Rascunho::linhasCliente();
        const QString avalista = textoAvalista();
        if (!avalista.isEmpty())
            escreveLinha(Alinha(avalista, 80, e, false), 0);
    }
    // The description takes the reference's description and packaging widths, 35 + 17 = 52, since
    // there is no packaging column.
    void titulos() override
    {
        QString t = Alinha(QStringLiteral("QUANTIDADE"), 12, e, false) + Alinha(QStringLiteral("DESCRICAO"), 52, e, false)
                    + Alinha(QStringLiteral("UNIDADE"), 9, e, false) + Alinha(QStringLiteral("CODIGO"), 11, e, false)
                    + Alinha(QStringLiteral("REFERENCIA"), 11, e, false);
        if (!m_autorizacao)
            t += Alinha(QStringLiteral("PR.UNIT."), 15, d, false) + Alinha(QStringLiteral("PR.TOTAL"), 15, d, false);
        escreveLinha(t, m_contador + 2);
    }
    // The legacy nfivt is the sold value times the quantity, and the unit value is derived from
    // it.
    kv::LinhaTexto linhaItem() override
    {
        const QString resto = Alinha(it("prodes"), 52, e, true) + Alinha(it("nfipuveun"), 9, e, true)
                              + Alinha(kv::Zeros(intIt("nfipprocod"), 7), 11, e, true) + Alinha(it("proref"), 11, e, true);
        if (m_autorizacao)
            return qtdeItem(u"#,##0.00", 10, u'd') + QStringLiteral("  ") + resto;
        return qtdeItem(u"#,##0.00", 11, u'e') + u' ' + resto + unitarioItem("nfivt", 15) + valorItem("nfivt", 15);
    }
    void rodape() override
    {
        escreveLinha(Replica(u'=', m_largura), 27);
        escreveLinha(Alinha(QStringLiteral("QTDE DE ITENS: ") + kv::Zeros(m_itensNota, 4), 47, e, false)
                         + Alinha(QStringLiteral("QTDE DE VOL: ") + kv::Zeros(i("nfvol"), 4), 30, e, false)
                         + Alinha(QStringLiteral("VALOR TOTAL: ") + kv::FormataValor(dec("nfvc")), 49, d, false),
                     0);
        observacao();
    }
    void observacao() override
    {
        escreveLinha(QStringLiteral(" "), 0);
        escreveLinha(QStringLiteral(" "), 0);
        escreveLinha(QStringLiteral(" Observacao:"), 0);
        escreveLinha(QStringLiteral(" "), 0);
        // The text is cut to 255 characters and wrapped at 131. Pages still break here through the
        // 44-line limit in escreveLinha.
        const QString obs =
            kv::ObservacaoPedidoNota(i("nfparcod"), i("nfnum"), n("nfserie"), i("nfempparcod")).left(255);
        for (const QString &l : QuebraTexto(obs, 131, true, false))
            escreveLinha(l, 0);
    }
};

// SOLTEMA: one-line header cells, a running subtotal and discount, and no
// authorisation copy.
class Soltema : public Rascunho
{
public:
    explicit Soltema(const QString &sql) : Rascunho(sql)
    {
        m_margem = 1;
        m_estouro = 43;
        m_N = 27;
        m_configuraAutorizacao = false;
    }

protected:
    std::unique_ptr<TQuery> abreItens() override { return AbreConsulta(QString::fromLatin1(kItensSoltema), chaveNota()); }
    // The note of the first item's order, after "Observacao: ", wrapped at 129; rodape prints no
    // more than two lines of it.
    QStringList leObservacao() override
    {
        const QString obs =
            RetornaValor(QStringLiteral("select pvobs from pv where pvcod = :0 and pvempparcod = :1"), pedidoPrimeiroItem())
                .toString();
        return QuebraTexto(QStringLiteral("Observacao: ") + obs, 129, true, false);
    }
    QVariantList leVendedor() override
    {
        return RetornaValor(QString::fromLatin1(kVendedorLegado).arg(QStringLiteral("pvcodrem")), chaveNota()).toList();
    }
    // The sums are per invoice, so they restart before each head.
    void inicioNota() override
    {
        m_subtotal = kv::Decimal();
        m_desconto = kv::Decimal();
    }
    void cabecalho() override
    {
        m_contador = 0;
        m_itensPagina = 1;
        const QString apelido =
            RetornaValor(QStringLiteral("Select pv_apelido from pv where pvcod=:0 and pvempparcod=:1 limit 1"),
                         QVariantList{pedidoPrimeiroItem().value(0), i("nfempparcod")})
                .toString();
        const QString opnfdes =
            RetornaValor(QStringLiteral("Select opnfdes from opnf where opnfcod=:0"), i("nfopnfcod")).toString();
        escreveLinha(Alinha(QStringLiteral("PEDIDO:"), 12, e, true)
                         + Alinha(kv::Zeros(m_vendedor.value(4).toLongLong(), 7), 12, e, true)
                         + Alinha(QStringLiteral("DATA DE EMISSAO: ") + dataDe(*m_notas, "nfdemi", "dd/MM/yyyy hh:mm"), 35, e, true)
                         + Alinha(QStringLiteral("CONTROLE: ") + kv::Zeros(i("nfnum"), 6), 20, e, true)
                         + Alinha(QStringLiteral("OPERACAO : ") + n("nfopnfcod") + u' ' + opnfdes, 59, e, true),
                     1);
        escreveLinha(Alinha(QStringLiteral("VENDEDOR:"), 12, e, true)
                         + Alinha(m_vendedor.value(1).toString() + QStringLiteral(" - ") + m_vendedor.value(0).toString(), 60,
                                  e, true),
                     0);
        escreveLinha(Alinha(QStringLiteral("CLIENTE:"), 12, e, true)
                         + Alinha((apelido.isEmpty() ? cli("pardes") : apelido) + QStringLiteral(" - ")
                                      + QString::number(cliCodigo()),
                                  60, e, true)
                         + Alinha(QStringLiteral("Fantasia:"), 11, e, true) + Alinha(cli("parfan"), 40, e, true),
                     0);
        escreveLinha(Alinha(QStringLiteral("CNPJ/CPF.:"), 12, e, true) + Alinha(FormataCNPJCPF(cli("parcnpjcpf")), 60, e, true)
                         + Alinha(QStringLiteral("I.E.:"), 11, e, true) + Alinha(cli("parierg"), 40, e, true),
                     0);
        escreveLinha(Alinha(QStringLiteral("ENDERECO:"), 12, e, true)
                         + Alinha(cli("cliruaent") + u' ' + cli("clibaient"), 100, e, true),
                     0);
        escreveLinha(Alinha(QStringLiteral("CIDADE:"), 12, e, true)
                         + Alinha(cli("mundes") + u'-' + cli("munufsigla"), 40, e, true)
                         + Alinha(QStringLiteral("CEP:") + cli("clicepent") + QStringLiteral(" FONE: ") + cli("clifoneent"), 40,
                                  e, true)
                         + Alinha(QStringLiteral("LOCALIDADE:"), 12, e, true)
                         + Alinha(m_localidade.value(0).toString() + QStringLiteral(" - ") + m_localidade.value(1).toString(),
                                  40, e, true),
                     0);
        const QString abastecimento = linhaAbastecimento(false);
        if (!abastecimento.isEmpty())
            escreveLinha(abastecimento, 0);
        blocoParcelas(7);
        // The titles match linhaItem's widths: 7 (5 plus two blanks), 82, 5, 11, 12 and 12, for
        // 129 columns.
        escreveLinha(Alinha(QStringLiteral("QTDE  "), 7, d, true) + Alinha(QStringLiteral("DESCRICAO"), 82, e, true)
                         + Alinha(QStringLiteral("UN"), 5, c, true) + Alinha(QStringLiteral("CODIGO"), 11, e, true)
                         + Alinha(QStringLiteral("PR.UNIT."), 12, d, true) + Alinha(QStringLiteral("PR.TOTAL"), 12, d, true),
                     0);
        escreveLinha(QStringLiteral(" "), 0);
    }
    kv::LinhaTexto linhaItem() override
    {
        return qtdeItem(u"#,##0", 5, u'd') + QStringLiteral("  ") + Alinha(it("prodes"), 82, e, true)
               + Alinha(it("nfipuveun"), 5, c, true) + Alinha(kv::Zeros(intIt("nfipprocod"), 7), 11, e, true)
               + unitarioItem("nfivtotal", 12) + u' ' + valorItem("nfivtotal", 11);
    }
    // Example: quantity 3, nfivv 10.00 and nfivt 27.00 add 30.00 to the subtotal and 3.00 to the
    // discount.
    void somaItem() override
    {
        m_subtotal = m_subtotal + decIt("nfivtotal");
        m_desconto = m_desconto + decIt("nfiqtde") * decIt("nfivv") - decIt("nfivt");
    }
    void rodape() override
    {
        escreveLinha(Replica(u'=', m_largura), 36);
        escreveLinha(Alinha(QStringLiteral("QTDE DE ITENS: ") + kv::Zeros(m_itensNota, 4), 25, e, false)
                         + Alinha(QStringLiteral("PESO TOTAL: ") + kv::FormataValor(dec("nfpesob")), 25, e, false)
                         + Alinha(QStringLiteral("SUB TOTAL: ") + kv::FormataValor(m_subtotal), 25, d, false)
                         + Alinha(QStringLiteral("DESCONTO: ") + kv::FormataValor(m_desconto), 25, d, false)
                         + Alinha(QStringLiteral("VALOR TOTAL: ") + kv::FormataValor(dec("nfvc")), 29, d, false),
                     0);
        for (qsizetype l = 0; l < m_observacao.size() && l < 2; ++l)
            escreveLinha(m_observacao[l], 0);
        m_observacao.clear();
    }

private:
    kv::Decimal m_subtotal;
    kv::Decimal m_desconto;
};

// The compact page of 80 columns (FALQUIR) and the three layouts told by
// their differences from it.
class Compacto : public Rascunho
{
public:
    // FALQUIR is the base page. The other three change the queries, head, columns and footer noted
    // in each method.
    enum Tipo { Falquir, Lay0003, Bormia, Quibera };

    // Margin 0 and no target paging. Falquir pages at 40 item lines and the others at 37. Lay0003
    // is 90 columns wide and the others 80. It uses the B set-up and the 66-line form.
    Compacto(const QString &sql, Tipo tipo) : Rascunho(sql), m_tipo(tipo)
    {
        m_margem = 0;
        m_estouro = 0;
        m_N = tipo == Falquir ? 40 : 37;
        m_largura = tipo == Lay0003 ? 90 : 80;
        m_configuracao = kConfiguracaoB;
        m_formulario = kLinhasFormularioB;
        // FALQUIR's drafts go to a printer already set up for them.
        m_configuraRascunhos = tipo != Falquir;
    }

protected:
    // Lay0003 reads its instalments by the invoice's internal code and joins the payment plan and
    // type, so blocoParcelas takes their descriptions from the row.
    std::unique_ptr<TQuery> abreParcelas() override
    {
        if (m_tipo != Lay0003)
            return Rascunho::abreParcelas();
        return AbreConsulta(
            QStringLiteral(
                R"(select cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, nfplpgcod, plpgdes, tctdoc, tcdes, nfcod, nfempparcod from cpr join nf on nfcod = cprnfcod join cprpg on cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and cprpgsta <> 'D' left join plpg on plpgcod = nfplpgcod left join tc on tccod = cprpgtccod where cprtipo = 'CRC' and cprnfcod = :0 and cprempparcod = :1 order by cprpgcprcod, cprpgcod)"),
            QVariantList{i("nfcod"), i("nfempparcod")});
    }
    // Falquir and Bormia take the default legacy items with no extra column or join.
    std::unique_ptr<TQuery> abreItens() override
    {
        switch (m_tipo) {
        case Lay0003:
            // Lay0003 reads items by the invoice's internal code, with the packaging description
            // nfiuvedes.
            return AbreConsulta(
                QStringLiteral(
                    R"(select nfiprocod, prodes, nficstcod, nfiuveun, nfiqtde, nfivlunit, nfivl, nfialiqicms, proref, nficfopcod, nfinfempparcod, nfiuvedes from nfi join pro on procod = nfiprocod where nfinfcod = :0 order by prodes)"),
                i("nfcod"));
        case Quibera:
            // The order of each item is read too: the observation comes from
            // the first item's order.
            return AbreConsulta(QString::fromLatin1(kItensAtuais).arg(QStringLiteral(", nfippcod")), chaveNota());
        default:
            return AbreConsulta(QString::fromLatin1(kItensLegados).arg(QString(), QString()), chaveNota());
        }
    }
    // Lay0003 uses the invoice order's pvobsnf and the others the first item order's pvobs; both
    // are wrapped at 80.
    QStringList leObservacao() override
    {
        if (m_tipo == Lay0003) {
            const QString obs =
                RetornaValor(QStringLiteral("select pvobsnf from pv where pvcod = :0 and pvempparcod = :1"),
                             QVariantList{i("nfpvcod"), m_itens->IsEmpty() ? 0 : intIt("nfinfempparcod")})
                    .toString();
            return QuebraTexto(obs, 80, true, false);
        }
        const QString obs =
            RetornaValor(QStringLiteral("select pvobs from pv where pvcod = :0 and pvempparcod = :1"), pedidoPrimeiroItem())
                .toString();
        return QuebraTexto(obs, 80, true, false);
    }
    int contaItens() override
    {
        if (m_tipo != Lay0003)
            return Rascunho::contaItens();
        // Counted by the internal invoice code, the key its items query uses.
        return RetornaValor(QStringLiteral("Select count(*) from nfi where nfinfcod = :0 "), i("nfcod")).toInt();
    }
    QVariantList leVendedor() override
    {
        if (m_tipo == Lay0003)
            return RetornaValor(
                       QStringLiteral(
                           R"(select pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod from pv join nf on pvcod = nfpvcod join nfi on nfinfcod = nfcod and nfcod = :0 and pvempparcod = nfinfempparcod join par on pvrcaparcod = parcod group by pvrcaparcod, pardes, pvfvcodrem, parcel, pvcod)"),
                       i("nfcod"))
                .toList();
        // Quibera puts pvfvcodrem as the third column and Falquir and Bormia pvcodrem; the heads
        // read only indices 0, 1 and 4.
        return RetornaValor(QString::fromLatin1(kVendedorLegado)
                                .arg(m_tipo == Quibera ? QStringLiteral("pvfvcodrem") : QStringLiteral("pvcodrem")),
                            chaveNota())
            .toList();
    }
    // A head cell, passed to Alinha with true as its last argument; left-aligned unless another
    // mode is given.
    QString cel(const QString &texto, int largura, const QString &modo = e) const
    {
        return Alinha(texto, largura, modo, true);
    }
    void cabecalho() override
    {
        m_contador = 0;
        m_itensPagina = 1;
        if (m_tipo == Lay0003)
            escreveLinha(kv::SO() + cel(QStringLiteral("RASCUNHO"), 40, c), 1);
        if (m_autorizacao)
            escreveLinha(QStringLiteral("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"), 1);
        if (m_tipo == Bormia) {
            escreveLinha(cel(QStringLiteral("ROMANEIO DE ENTREGA E SEPARAÇÃO"), 80, c), 0);
            escreveLinha(QString(20, u' '), 0);
        }
        const QString controle = m_tipo == Bormia ? QStringLiteral("Nº DA NOTA: ") : QStringLiteral("CONTROLE: ");
        escreveLinha(cel(QStringLiteral("PEDIDO: ") + kv::Zeros(m_vendedor.value(4).toLongLong(), 7), 25)
                         + cel(controle + kv::Zeros(i("nfnum"), 6), 25)
                         + cel(QStringLiteral("DATA DE EMISSAO: ")
                                   + dataDe(*m_notas, m_tipo == Lay0003 ? "nfdtemi" : "nfdemi"),
                               30),
                     1);
        const QVariantList operacao =
            RetornaValor(QStringLiteral("Select opnfsta,opnfdes from opnf where opnfcod=:0"), i("nfopnfcod")).toList();
        const QString status = operacao.value(0).toString().trimmed();
        // Lay0003 prints the description followed by the raw status; the others print the status
        // digit and then the description.
        escreveLinha(cel(m_tipo == Lay0003 ? QStringLiteral("OPERACAO : ") + operacao.value(1).toString() + u' ' + status
                                           : QStringLiteral("OPERACAO : ") + digitoOperacao(status) + u' '
                                                 + operacao.value(1).toString(),
                         80),
                     3);
        const bool cargaAtual = m_tipo == Lay0003 || m_tipo == Quibera;
        // Lay0003 and Quibera read nfcarcod and the others its alias nfpvcarcod: the same value.
        escreveLinha(cel(QStringLiteral("CARREGAMENTO: ") + kv::Zeros(i(cargaAtual ? "nfcarcod" : "nfpvcarcod"), 4), 30), 4);
        escreveLinha(cel(QStringLiteral("VENDEDOR: ") + m_vendedor.value(0).toString() + QStringLiteral(" - ")
                             + m_vendedor.value(1).toString(),
                         80),
                     6);
        // Only Lay0003 prints the order's consumer name in place of the customer's name lines;
        // only the other types print the guarantor.
        const QString consumidor = m_tipo == Lay0003 ? n("pvnomecliente") : QString();
        if (!consumidor.isEmpty()) {
            escreveLinha(ESC + QStringLiteral("2") + QStringLiteral("CLIENTE: ") + consumidor, 8);
        } else {
            escreveLinha(cel(QStringLiteral("CLIENTE: ") + kv::Zeros(cliCodigo(), 4) + QStringLiteral(" - ") + cli("pardes"), 80),
                         8);
            escreveLinha(cel(QStringLiteral("NOME FANTASIA: ") + cli("parfan"), 80), 0);
            const QString avalista = m_tipo == Lay0003 ? QString() : textoAvalista();
            if (!avalista.isEmpty())
                escreveLinha(cel(avalista, 80), 0);
        }
        escreveLinha(cel(QStringLiteral("ENDERECO: ") + cli("cliruaent") + u' ' + cli("clibaient"), 80), 0);
        escreveLinha(cel(QStringLiteral("CIDADE: ") + cli("mundes") + u'-' + cli("munufsigla") + QStringLiteral("    CEP: ")
                             + cli("clicepent") + QStringLiteral("    FONE: ") + cli("clifoneent"),
                         80),
                     0);
        escreveLinha(cel(QStringLiteral("LOCALIDADE: ") + m_localidade.value(0).toString() + QStringLiteral(" - ")
                             + m_localidade.value(1).toString(),
                         80),
                     0);
        const QString abastecimento = linhaAbastecimento(false);
        if (!abastecimento.isEmpty())
            escreveLinha(cel(abastecimento, 80), 0);
        if (!m_autorizacao)
            blocoParcelas(15);
        titulos();
        escreveLinha(QStringLiteral(" "), 0);
    }
    // Lay0003 writes the plan and type read from the first instalment row, or a bare " - " with no
    // instalments. The others look up the type's description and the plan of nfppcod, the alias of
    // nfplpgcod.
    void blocoParcelas(int alvo) override
    {
        m_parcelas->First();
        QString condicao = QStringLiteral("COND. PAGAMENTO : ");
        if (m_tipo == Lay0003) {
            if (!m_parcelas->IsEmpty())
                condicao += s(*m_parcelas, "tcdes") + QStringLiteral(" - ") + s(*m_parcelas, "plpgdes");
            else
                condicao += QStringLiteral(" - ");
        } else {
            const int tipo = m_parcelas->IsEmpty() ? 0 : m_parcelas->FieldByName(QStringLiteral("cprpgtccod"))->AsInteger();
            condicao += RetornaValor(QStringLiteral("Select tcdes from tc where tccod=:0"), tipo).toString()
                        + QStringLiteral(" - ")
                        + RetornaValor(QStringLiteral("select ppdes from pp where ppcod=:0"), i("nfppcod")).toString();
        }
        escreveLinha(cel(condicao, 80), alvo);
        escreveLinha(Replica(u'=', m_largura), 0);
        if (m_parcelas->IsEmpty())
            return;
        // A value of eight characters leaves no room for the bar; a longer
        // one is a figure of the cell, never cut.
        linhasParcelas(
            [this] {
                const QString valor = kv::FormataValor(m_parcelas->FieldByName(QStringLiteral("cprpgv"))->AsDecimal());
                const QString inicio = cel(s(*m_parcelas, "cprpgcprcod") + u'-' + s(*m_parcelas, "cprpgcod"), 9)
                                       + cel(dataDe(*m_parcelas, "cprpgdvenc"), 11);
                if (valor.size() > 8)
                    return inicio + kv::Figura(valor, 8, u'e', QStringLiteral("cprpgv"));
                return kv::LinhaTexto(inicio + cel(valor + QStringLiteral(" |"), 8));
            },
            QStringLiteral(" "));
    }
    // The authorisation copy puts code and reference after the description. Bormia has only the
    // code, and Quibera the code with prices. Lay0003 has a 7-wide reference and Falquir a 12-wide
    // one, both followed by prices. Lay0003's packaging takes 14 of the description's width.
    void titulos() override
    {
        QString t = Alinha(QStringLiteral("QTDE"), 5, e, false) + Alinha(QStringLiteral("UN"), 4, e, false);
        const int descricao = m_tipo == Lay0003 ? 40 : 44;
        t += Alinha(QStringLiteral("DESCRICAO"), descricao, e, false);
        if (m_tipo == Lay0003)
            t += Alinha(QStringLiteral("EMBALAGEM"), 14, e, false);
        if (m_autorizacao) {
            t += Alinha(QStringLiteral("CODIGO"), 7, d, false) + Alinha(QStringLiteral("REFERENCIA"), 10, e, false);
        } else if (m_tipo == Bormia) {
            t += Alinha(QStringLiteral("CODIGO"), 7, d, false);
        } else if (m_tipo == Quibera) {
            t += Alinha(QStringLiteral("CODIGO"), 7, d, false) + Alinha(QStringLiteral("PR.UNIT"), 10, d, false)
                 + Alinha(QStringLiteral("PR.TOTAL"), 10, d, false);
        } else {
            t += m_tipo == Lay0003 ? Alinha(QStringLiteral("REF"), 7, d, false) : Alinha(QStringLiteral("REFERENCIA"), 12, d, false);
            t += Alinha(QStringLiteral("PR.UNIT"), 10, d, false) + Alinha(QStringLiteral("PR.TOTAL"), 10, d, false);
        }
        escreveLinha(t, m_contador + 2);
    }
    // Lay0003 and Quibera read the current item columns and the others the legacy ones. The code
    // is passed to kv::Zeros with 3. Falquir's prices derive from the legacy nfivt and the others'
    // from nfivl.
    kv::LinhaTexto linhaItem() override
    {
        const bool atual = m_tipo == Lay0003 || m_tipo == Quibera;
        const QString un = it(atual ? "nfiuveun" : "nfipuveun");
        const int codigo = intIt(atual ? "nfiprocod" : "nfipprocod");
        const QString codigoTexto = kv::Zeros(codigo, 3);
        const int descricao = m_tipo == Lay0003 ? 40 : 44;
        QString meio = cel(un, 4) + cel(it("prodes"), descricao);
        if (m_tipo == Lay0003)
            meio += cel(it("nfiuvedes"), 14);
        if (m_autorizacao)
            return qtdeItem(u"#,##0", 5, u'd') + QStringLiteral("  ") + meio + cel(codigoTexto, 7);
        kv::LinhaTexto linha = qtdeItem(u"#,##0", 4, u'e') + u' ' + meio;
        // Each figure keeps one blank from what stands before it.
        const auto valores = [this](const char *total) {
            // Each price is 9 wide after one blank, which matches the two 10-wide price titles.
            return u' ' + unitarioItem(total, 9) + u' ' + valorItem(total, 9);
        };
        switch (m_tipo) {
        case Bormia:
            linha += cel(codigoTexto, 7, d);
            break;
        case Quibera:
            linha += cel(codigoTexto, 7, d) + valores("nfivl");
            break;
        case Lay0003:
            linha += cel(it("proref"), 7, d) + valores("nfivl");
            break;
        case Falquir:
            linha += cel(it("proref"), 12, d) + valores("nfivt");
            break;
        }
        return linha;
    }
    void rodape() override
    {
        // The footer stands from its line (40 or 50) or below the last item:
        // pushed down past the 66-line form it set, it goes to a page of its
        // own, after the head, as the items do.
        const int inicio = m_tipo == Bormia ? 40 : 50;
        const int linhas = (m_tipo == Bormia ? 21 : 2) + 3 + int(m_observacao.size());
        if (m_contador + 1 > inicio && m_contador + linhas > m_formulario) {
            escreveLinha(Replica(u'-', m_largura), 0);
            if (!paraArquivo())
                m_saida->AvancaPagina();
            cabecalho();
        }
        if (m_tipo == Bormia) {
            rodapeBormia();
            return;
        }
        const bool atual = m_tipo == Lay0003;
        escreveLinha(Replica(u'=', m_largura), 50);
        escreveLinha(Alinha(QStringLiteral("QTDE DE ITENS: ") + kv::Zeros(m_itensNota, 4), 20, e, false)
                         + Alinha(QStringLiteral("PESO BRUTO: ") + kv::FormataValor(dec(atual ? "nfpesobruto" : "nfpesob")),
                                  25, d, false)
                         + Alinha(QStringLiteral("VALOR TOTAL: ") + kv::FormataValor(dec(atual ? "nfvl" : "nfvc")), 34, d,
                                  false),
                     0);
        observacao();
    }
    // Totals, a receipt naming the user's company, signature lines and a 10-line stamp box. These
    // 21 lines are the count rodape checks against the form, before the observation.
    void rodapeBormia()
    {
        escreveLinha(Replica(u'=', m_largura), 40);
        escreveLinha(Alinha(QStringLiteral("QTDE DE ITENS: ") + kv::Zeros(m_itensNota, 4), 22, e, false)
                         + Alinha(QStringLiteral("PESO BRUTO: ") + kv::FormataValor(dec("nfpesob")), 22, e, false)
                         + Alinha(QStringLiteral("VOLUME:        "), 15, e, false)
                         + Alinha(QStringLiteral("VALOR TOTAL: ") + kv::FormataValor(dec("nfvc")), 34, e, false),
                     0);
        const QString vinte(20, u' ');
        escreveLinha(vinte, 0);
        // The issuing company is the one the user is working in.
        escreveLinha(Alinha(QStringLiteral("Recebemos da ") + NomeEmpresa() + u' ', 100, e, false), 0);
        escreveLinha(Alinha(QStringLiteral("os Produtos constantes da nota fiscal indicada a cima."), 100, e, false), 0);
        escreveLinha(vinte, 0);
        escreveLinha(vinte, 0);
        escreveLinha(Alinha(QStringLiteral("---------------"), 20, e, false)
                         + Alinha(QStringLiteral("------------------------------"), 25, d, false)
                         + Alinha(QStringLiteral("   --------------------------"), 25, d, false),
                     0);
        escreveLinha(Alinha(QStringLiteral("Data"), 15, c, false) + Alinha(QStringLiteral("Assinatura"), 40, c, false)
                         + Alinha(QStringLiteral("R.G."), 25, c, false),
                     0);
        escreveLinha(vinte, 0);
        escreveLinha(vinte, 0);
        const QString borda = QStringLiteral("|----------------------------------|");
        const QString vazia = QStringLiteral("|                                  |");
        escreveLinha(borda, 0);
        for (int l = 0; l < 4; ++l)
            escreveLinha(vazia, 0);
        escreveLinha(QStringLiteral("|             Carimbo              |"), 0);
        for (int l = 0; l < 3; ++l)
            escreveLinha(vazia, 0);
        escreveLinha(borda, 0);
        observacao();
    }

private:
    // Chosen at construction; every override branches on it.
    Tipo m_tipo;
};

// A case-sensitive, exact match of the key; nullptr when the key is unknown.
const ChaveRascunho *chaveConhecida(const QString &chave)
{
    for (const ChaveRascunho &c : kRascunhos)
        if (chave == QLatin1String(c.chave))
            return &c;
    return nullptr;
}

} // namespace

// Wraps the invoice select in a derived table, so the filter can use the legacy aliases, the P_
// columns and the current names alike. The company code is written into the text, and status 'EX'
// is left out. "where 1 = 1" lets a filter begin with " and ...". Example: " and P_PVCOD in
// (7,9)". P_STA is 2 for statuses GC and C and 1 otherwise.
QString SQLRascunho(const QString &filtro)
{
    return QStringLiteral(
               R"(select t.* from (select distinct opnfnat, opnfdes, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfdtemi, nfdtsai, nfbcicms, nfvlicms, nfbcicmsst, nfvlicmsst, nfvlpro, nfvlfrete, nfvlseguro, nfvloutrasdesp, nfvlipi, nfvl, nfpesoliq, nfpesobruto, nfsta, nfcarcod, nfplpgcod, nfvol, nfpvcod, nfcod, nfcarcod as P_CARCOD, nfcod as P_NFCOD, nfpvcod as P_PVCOD, case when opnfsta in ('GC','C') then 2 else 1 end as P_STA, pvnomecliente, pvecfcpf, nfdtemi as nfdemi, nfdtsai as nfdsai, nfvlicms as nfvicms, nfbcicmsst as nfbcicmssub, nfvlicmsst as nfvicmssub, nfvlpro as nfvp, nfvlfrete as nfvf, nfvlseguro as nfvs, nfvloutrasdesp as nfvodesp, nfvlipi as nfvipi, nfvl as nfvc, nfpesoliq as nfpesol, nfpesobruto as nfpesob, nfcarcod as nfpvcarcod, nfplpgcod as nfppcod from nf join opnf on opnfcod = nfopnfcod and nfsta <> 'EX' and nfempparcod = %1 left join pv on pvcod = nfpvcod and pvempparcod = nfempparcod) t where 1 = 1)")
               .arg(CodigoEmpresa)
           + u'\n' + filtro;
}

// Each run function builds its layout on the stack, so its queries and output live only for the
// call.
void RascunhoLay0001(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao)
{
    Rascunho(sql).Executa(destino, anuncia, viaAutorizacao);
}

void RascunhoLay0002(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao)
{
    Lay0002(sql).Executa(destino, anuncia, viaAutorizacao);
}

void RascunhoLay0003(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao)
{
    Compacto(sql, Compacto::Lay0003).Executa(destino, anuncia, viaAutorizacao);
}

void RascunhoQuibera(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao)
{
    Compacto(sql, Compacto::Quibera).Executa(destino, anuncia, viaAutorizacao);
}

void RascunhoBormia(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao)
{
    Compacto(sql, Compacto::Bormia).Executa(destino, anuncia, viaAutorizacao);
}

void RascunhoFalquir(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao)
{
    Compacto(sql, Compacto::Falquir).Executa(destino, anuncia, viaAutorizacao);
}

void RascunhoGundera(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao)
{
    Gundera(sql).Executa(destino, anuncia, viaAutorizacao);
}

// Soltema never prints authorisation copies.
void RascunhoSoltema(const QString &sql, const QString &destino, bool anuncia)
{
    Soltema(sql).Executa(destino, anuncia, false);
}

void ImprimeRascunhoLayout(const QString &layout, const QString &filtro)
{
    // Anything but a list, the printer choice's result, ends the call without printing; its first
    // element is the destination.
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.typeId() != QMetaType::QVariantList)
        return;
    // The wait form goes away however the run ends.
    std::unique_ptr<TFormAguarde, void (*)(TFormAguarde *)> aguarde(Aguarde(1), [](TFormAguarde *f) {
        if (f) {
            f->Close();
            f->Release();
        }
    });
    QString sql = SQLRascunho(filtro);
    // The existence check is made before the order is appended, so " Limit 1" ends the unordered
    // statement.
    if (!ExisteRegistro(sql + QStringLiteral(" Limit 1;"))) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
        return;
    }
    // Loading, customer and number order keeps one customer's invoices together, which lets
    // preparaNota reuse the customer query.
    sql += QStringLiteral(" Order by nfcarcod,nfparcod,nfnum ");
    const ChaveRascunho *conhecida = chaveConhecida(layout);
    if (!conhecida) {
        Mensagem(QStringLiteral("Layout: ") + layout + QStringLiteral(" não configurado no sistema."), 4);
        return;
    }
    const kv::EntradaRascunho entrada = kv::RascunhoPorChave(layout);
    // A known key with no registered routine throws, naming the entry.
    if (!entrada)
        throw Exception(kv::RotinaIndisponivel(QString::fromLatin1(conhecida->entrada)));
    // Runs with the closing message and no authorisation copies.
    entrada(sql, escolha.toList().value(0).toString(), true, false);
}

namespace kv {

// Reads the company's configured layout number and runs the table entry with that number. A number
// matching no entry, 0 included, prints nothing. The last parameter is unused.
void ImprimeRascunhoConfigurado(const QString &sql, const QString &destino, bool anuncia, bool viaAutorizacao, bool)
{
    const int numero =
        RetornaValor(QStringLiteral("select conflayrascunho from conf where confempparcod=:0"), CodigoEmpresa).toInt();
    for (const ChaveRascunho &c : kRascunhos) {
        if (c.numero == 0 || c.numero != numero)
            continue;
        // The routine is looked up by the number, not by the entry's key.
        const EntradaRascunho entrada = RascunhoPorNumero(numero);
        if (!entrada)
            throw Exception(RotinaIndisponivel(QString::fromLatin1(c.entrada)));
        // SOLTEMA has no authorisation copy.
        entrada(sql, destino, anuncia, numero == 7 ? false : viaAutorizacao);
    }
}

} // namespace kv
