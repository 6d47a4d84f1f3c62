/*
 * Settles the marked receivable instalments of the service's document kind in one of two ways.
 * Efetivar works row by row, each instalment in its own transaction: it locks the row, creates a
 * document for it unless a live one exists, may write that document off and post it to cash, then
 * sets the instalment to 'E' and stamps the title. EfetivarComRenegociacao does everything in one
 * transaction: it locks every marked instalment in key order, saves the typed documents, links
 * each instalment to each document and consumes return credit, or it changes nothing. Both entry
 * points first set m_caixa, m_carregamento and m_momento, which every writer below reads.
 * Collection-type flags are cached in m_cobrancas. Progress is copied into one process-wide result
 * that callers can read after success or failure.
 */
#include "finance/receivables/TServicoEfetivacaoComContas.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TServicoMarcarComoEfetivada.h"
#include "finance/receivables/ValidaCaixaFechado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using kv::Decimal;

// Looks the column up by its Latin-1 name; unlike valorEf it does not test whether the column
// exists before using it.
TField *campoEf(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

int inteiroEf(const TDataSet *ds, const char *nome)
{
    return campoEf(ds, nome)->AsInteger();
}

// Trimmed, so status and flag comparisons still match values padded to a fixed char width.
QString textoEf(const TDataSet *ds, const char *nome)
{
    return campoEf(ds, nome)->AsString().trimmed();
}

// An amount of the row; 0 when empty or when the list has no such column
// (a caller's documents list may leave out change or credit).
Decimal valorEf(const TDataSet *ds, const char *nome)
{
    const TField *f = ds->FindField(QString::fromLatin1(nome));
    return f && !f->IsNull() ? f->AsDecimal() : Decimal();
}

// An instalment's key as the statements bind it.
QVariantList chaveParcela(const TDataSet *p)
{
    // The order is company, title, instalment, the order of :0, :1 and :2 in the instalment
    // statements and in BloquearParcelas' sort.
    return {inteiroEf(p, "cprpgcprempparcod"), inteiroEf(p, "cprpgcprcod"), inteiroEf(p, "cprpgcod")};
}

// How an instalment is named in a refusal: its list text when the list has
// one, else title/instalment.
QString nomeParcela(const TDataSet *p)
{
    if (const TField *f = p->FindField(QStringLiteral("parcela")); f && !f->AsString().trimmed().isEmpty())
        return f->AsString().trimmed();
    // For example, title 120 and instalment 3 give "120/3".
    return QString::number(inteiroEf(p, "cprpgcprcod")) + QLatin1Char('/') + QString::number(inteiroEf(p, "cprpgcod"));
}

// The controls of a list disabled while the service works on it.
class ControlesDesligados
{
public:
    // Controls are re-enabled by the destructor, so they come back on every exit, including an
    // exception thrown mid-loop.
    explicit ControlesDesligados(TDataSet *ds) : m_ds(ds) { m_ds->DisableControls(); }
    ~ControlesDesligados() { m_ds->EnableControls(); }
    ControlesDesligados(const ControlesDesligados &) = delete;
    ControlesDesligados &operator=(const ControlesDesligados &) = delete;

private:
    TDataSet *m_ds;
};

// The history text written on every customer credit or debit movement this service creates.
const char kHistoricoCredito[] = "LANÇAMENTO EFETUADO NA EFETIVAÇÃO";

// One instalment with its title's columns, as the settlement writes its
// document, locked. The instalment's label and boleto flag have always
// been read as single values, a missing one as an empty text, and stay so.
const QString kParcelaTravada = QStringLiteral(
    "select cprpgsta, coalesce(cprpgparc, '') as cprpgparc, coalesce(cprpgbolimpresso, '') as cprpgbolimpresso, "
    "cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgtccod, cprpgv, "
    "cprpgdescv, cprpgdvenc, cprpgdvenco, cprpgnumdoc, cprpgbancod, cprpgag, cprpgcc, cprpgnn, cprpg_arq_remessa, "
    "cprdevparcod, cprrcaparcod, cprtipo, cprdemi, cprdocnum, cpr_cart_codigo, cpr_conta_id, cpr_cc_id from cprpg "
    "join cpr on cprcod = cprpgcprcod and cprempparcod = cprpgcprempparcod where cprpgcprempparcod = :0 and "
    "cprpgcprcod = :1 and cprpgcod = :2 for update of cprpg");

} // namespace

// Reads tc once per collection code and serves later calls from m_cobrancas. A code with no tc row
// gives an empty list, so every flag is false and the type is empty, and that result is cached as
// well.
const TServicoEfetivacaoComContas::Cobranca &TServicoEfetivacaoComContas::cobranca(int codigo)
{
    auto it = m_cobrancas.find(codigo);
    if (it != m_cobrancas.end())
        return *it;
    // Column 0 is tccod itself, so the flags start at index 1.
    const QVariantList tc =
        RetornaValor(QStringLiteral("select tccod,tcbaidoc,tccancdoc,tclancx,tctdoc from tc where tccod=:0"), codigo)
            .toList();
    Cobranca c;
    // A flag is set only when the trimmed text is exactly "S"; for example, "S " counts, but "s"
    // or null do not.
    c.baixa = tc.value(1).toString().trimmed() == QLatin1String("S");
    c.cancela = tc.value(2).toString().trimmed() == QLatin1String("S");
    c.lancaCaixa = tc.value(3).toString().trimmed() == QLatin1String("S");
    c.tipoDocumento = tc.value(4).toString().trimmed();
    return *m_cobrancas.insert(codigo, c);
}

namespace kv {

namespace {

// A function-local static shared by every settlement service in the process; it holds a copy of
// the most recent result, not a reference to a service.
ResultadoEfetivacao &ultimaEfetivacao()
{
    static ResultadoEfetivacao ultima;
    return ultima;
}

} // namespace

// One line per skipped instalment, in the form "name: reason", joined by newlines; the text is
// empty when nothing was skipped.
QString ResultadoEfetivacao::Puladas() const
{
    QStringList linhas;
    for (const ParcelaNaoEfetivada &p : puladas)
        linhas << p.parcela + QStringLiteral(": ") + p.motivo;
    return linhas.join(u'\n');
}

const ResultadoEfetivacao &UltimaEfetivacao()
{
    return ultimaEfetivacao();
}

void EsqueceUltimaEfetivacao()
{
    ultimaEfetivacao() = ResultadoEfetivacao();
}

} // namespace kv

// Publishes at once, so a refusal that follows, such as a missing register, leaves an empty result
// carrying only this register rather than an earlier run's counts.
void TServicoEfetivacaoComContas::IniciaResultado(int caixa)
{
    m_resultado = kv::ResultadoEfetivacao();
    m_resultado.caixa = caixa;
    Publica();
}

// Called after every row, so a caller catching an exception still sees which instalments were
// settled before it.
void TServicoEfetivacaoComContas::Publica()
{
    kv::ultimaEfetivacao() = m_resultado;
}

kv::ResultadoEfetivacao TServicoEfetivacaoComContas::EfetivarComBaixa(int caixa, int carregamento,
                                                                      TDataSource *parcelas)
{
    // With baixa false, documents are still created for each instalment, but they are never
    // written off and never posted to cash.
    return Efetivar(caixa, carregamento, parcelas, true);
}

kv::ResultadoEfetivacao TServicoEfetivacaoComContas::EfetivarSemBaixa(int caixa, int carregamento,
                                                                      TDataSource *parcelas)
{
    return Efetivar(caixa, carregamento, parcelas, false);
}

kv::ResultadoEfetivacao TServicoEfetivacaoComContas::Efetivar(int caixa, int carregamento, TDataSource *parcelas,
                                                              bool baixa)
{
    IniciaResultado(caixa);
    if (caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa para Efetivação"));
    // Set before any write: GerarDocumentoDaParcela and LancarMovimentoEfetivacao take the
    // register, loading and moment from these members, not from parameters.
    m_caixa = caixa;
    m_carregamento = carregamento;
    // A single server moment stamps every document, history row, movement and title of this run.
    m_momento = DataHoraServidor();
    TDataSet *ds = parcelas->DataSet();
    // Lives until the function returns, so each loop below sees only rows marked "X" in check; the
    // filter is lifted on return and on throw.
    kv::SomenteMarcados marcadas(ds, QStringLiteral("check"));
    ValidaCaixaFechado(caixa, m_momento);
    // These checks run over all marked rows before any row is written, so a refusal here leaves
    // every instalment untouched.
    if (Tipo() == TTipoEfetivacao::NF)
        ValidarDevolucaoPendente(ds);
    if (Tipo() == TTipoEfetivacao::NF || Tipo() == TTipoEfetivacao::CT)
        ValidarCheques(ds);
    // A throw partway through leaves earlier rows committed, because EfetivarParcela commits each
    // row on its own.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        Decimal valor;
        try {
            if (EfetivarParcela(ds, baixa, &valor)) {
                ++m_resultado.parcelas;
                m_resultado.total += valor;
                // One entry per settled instalment, so a title with two settled instalments is
                // listed twice.
                m_resultado.titulos.emplace_back(inteiroEf(ds, "cprpgcprempparcod"), inteiroEf(ds, "cprpgcprcod"));
            } else {
                m_resultado.puladas.push_back(
                    {nomeParcela(ds), QStringLiteral("já foi efetivada por outra estação.")});
            }
        } catch (const kv::BaseException &e) {
            // Those before it stay settled: the result says so beside the
            // failure.
            m_resultado.puladas.push_back({nomeParcela(ds), e.message()});
            Publica();
            throw;
        }
        // Published after both branches, so skipped rows also show up at once.
        Publica();
    }
    return m_resultado;
}

void TServicoEfetivacaoComContas::ValidarDevolucaoPendente(TDataSet *parcelas)
{
    // Every marked instalment's invoice counts: a return credit left on any
    // of them has to be consumed through a renegotiation first.
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
        // Binds the title as :0 and the company as :1, which is the reverse of chaveParcela's
        // order.
        const int nota = RetornaValor(QStringLiteral("select cprnfcod  from cpr where cprcod =:0 and cprempparcod =:1"),
                                      QVariantList{inteiroEf(parcelas, "cprpgcprcod"),
                                                   inteiroEf(parcelas, "cprpgcprempparcod")})
                             .toInt();
        // An instalment whose title carries no invoice (null or 0) has no return credit to check.
        if (nota <= 0)
            continue;
        Decimal credito;
        Decimal::fromVariant(RetornaValor(QStringLiteral("select nfvlcreddevol from nf where nfcod = :0"), nota),
                             &credito);
        // Any positive credit refuses the whole run, and the message shows the amount with two
        // decimals.
        if (credito > Decimal())
            throw Exception(QStringLiteral("É necessário primeiramente fazer o desdobramento da devolução.\r\nValor Dev.:")
                            + credito.format(u"#,##0.00"));
    }
}

void TServicoEfetivacaoComContas::ValidarCheques(TDataSet *parcelas)
{
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        ValidarCheque(parcelas);
}

// Does nothing unless the collection type's document type is "CH". Values are read from parcela,
// but the error names lista's field when a list is given, so focus lands on the column the user
// sees. Integer and smallint columns count as missing at 0 or less, and other columns when their
// trimmed text is empty. For example, bank 0 raises "Informe o Banco.".
void TServicoEfetivacaoComContas::ValidarCheque(TDataSet *parcela, TDataSet *lista)
{
    if (cobranca(inteiroEf(parcela, "cprpgtccod")).tipoDocumento != QLatin1String("CH"))
        return;
    const struct {
        const char *campo;
        const char *mensagem;
    } exigidos[] = {
        {"cprpgbancod", "Informe o Banco."},
        {"cprpgag", "Informe a Agência."},
        {"cprpgcc", "Informe a Conta Corrente."},
        {"cprpgnumdoc", "Informe o número do cheque."},
    };
    for (const auto &e : exigidos) {
        TField *f = campoEf(parcela, e.campo);
        // Only integer and smallint columns are tested numerically; any other type is tested as
        // text.
        const bool vazio = f->DataType() == ftInteger || f->DataType() == ftSmallint
                               ? f->AsInteger() <= 0
                               : f->AsString().trimmed().isEmpty();
        if (vazio)
            throw TExcecaoDataSet(QString::fromUtf8(e.mensagem), campoEf(lista ? lista : parcela, e.campo), true);
    }
}

// Returns true and sets *valor when it settled the instalment. It returns false, writing nothing,
// when the locked row is missing or no longer open, and Efetivar records such a row as settled by
// another workstation.
bool TServicoEfetivacaoComContas::EfetivarParcela(TDataSet *parcela, bool baixa, Decimal *valor)
{
    const QVariantList chave = chaveParcela(parcela);
    bool efetivada = false;
    // Each instalment gets its own transaction, so one failure rolls back only this row.
    TControleTransacao::IniciarTransacao(this);
    try {
        // Read again under the row's lock: another workstation may have
        // settled the instalment since the list was read, and then it stays
        // as that one left it, or changed it, and then its document carries
        // what the row holds now. Only the payment date is the list's own.
        const std::unique_ptr<TQuery> atual = AbreConsulta(kParcelaTravada, chave);
        // Also covers a deleted row, where IsEmpty is true.
        if (!atual->IsEmpty() && textoEf(atual.get(), "cprpgsta") == kv::StatusParcela::Aberta) {
            if (Tipo() == TTipoEfetivacao::NF || Tipo() == TTipoEfetivacao::CT)
                ValidarCheque(atual.get(), parcela);
            const Cobranca &c = cobranca(inteiroEf(atual.get(), "cprpgtccod"));
            // An instalment already holding a live document (a bank return
            // processed it) keeps that one.
            const bool vinculada =
                ExisteRegistro(QStringLiteral("select 1 from cde join doc on cdedoccod = doccod where "
                                              "cdecprpgcprempparcod = :0 and cdecprpgcprcod = :1 and cdecprpgcod = :2 "
                                              "and docsta is distinct from 'EX'"),
                               chave);
            // Only the write-off and cash flags depend on the caller's choice; cancellation
            // follows the collection type alone.
            if (!vinculada)
                GerarDocumentoDaParcela(atual.get(), campoEf(parcela, "cprpgdpag"), c.cancela, baixa && c.baixa,
                                        baixa && c.lancaCaixa);
            ExecutaSQL(QStringLiteral("update cprpg set cprpgsta='E' where cprpgcprempparcod=:0 and cprpgcprcod=:1 and "
                                      "cprpgcod=:2"),
                       chave);
            // Title and company are taken from the list row; they match the locked row because the
            // lock query selected by those keys.
            TServicoMarcarComoEfetivada().EfetivaPorTitulo(Tipo(), inteiroEf(parcela, "cprpgcprcod"),
                                                          inteiroEf(parcela, "cprpgcprempparcod"), m_momento);
            efetivada = true;
            *valor = campoEf(atual.get(), "cprpgv")->AsDecimal();
        }
        // Committed even when nothing changed, which ends the transaction that holds the row lock.
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // Any exception rolls back this row's writes and is rethrown, so Efetivar can record the
        // failure and stop.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    return efetivada;
}

void TServicoEfetivacaoComContas::GerarDocumentoDaParcela(TDataSet *p, const TField *pagamento, bool cancela,
                                                         bool baixa, bool lanca)
{
    // The key is drawn from seq_doc before the insert, because the history, the updates and the
    // link below all need it.
    const int documento = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
    const int empresa = inteiroEf(p, "cprpgcprempparcod");
    // Reads raw values, so nulls in the locked row go into the document as nulls.
    const auto v = [p](const char *nome) { return campoEf(p, nome)->Value(); };
    QString colunas = QStringLiteral(
        "docempparcod,doccod,doctipo,docsta,docdvenc,docv,doctccod,docnum,docag,doccc,docdlan,docdsta,docdevparcod,"
        "docdvenco,docfunparcod,docrcaparcod,docnn,doc_d_competencia,doc_cart_codigo,doc_conta_id,doc_cc_id,"
        "doc_notafiscal,doc_arq_remessa,docdemi,doc_cx_ef,docefetcxcod,docdonocxcod,docefetusuparcod,"
        "docdonousuparcod,docefetdt,docdonodt,doccarcod,docparc,docdesc,docbolimpresso");
    // The positions must match colunas one for one (35 entries). cprdemi fills both
    // doc_d_competencia and docdemi, and cprdocnum fills doc_notafiscal.
    QVariantList valores{empresa,
                         documento,
                         v("cprtipo"),
                         kv::StatusDoc::Lancado,
                         v("cprpgdvenc"),
                         v("cprpgv"),
                         v("cprpgtccod"),
                         v("cprpgnumdoc"),
                         v("cprpgag"),
                         v("cprpgcc"),
                         m_momento,
                         m_momento,
                         v("cprdevparcod"),
                         v("cprpgdvenco"),
                         CodigoUsuario,
                         v("cprrcaparcod"),
                         v("cprpgnn"),
                         v("cprdemi"),
                         v("cpr_cart_codigo"),
                         v("cpr_conta_id"),
                         v("cpr_cc_id"),
                         v("cprdocnum"),
                         v("cprpg_arq_remessa"),
                         v("cprdemi"),
                         m_caixa,
                         m_caixa,
                         m_caixa,
                         CodigoUsuario,
                         CodigoUsuario,
                         m_momento,
                         m_momento,
                         m_carregamento,
                         v("cprpgparc"),
                         v("cprpgdescv"),
                         v("cprpgbolimpresso")};
    // A bank of 0 or less leaves docbancod out of the insert entirely instead of storing 0.
    if (inteiroEf(p, "cprpgbancod") > 0) {
        colunas += QStringLiteral(",docbancod");
        valores << inteiroEf(p, "cprpgbancod");
    }
    QStringList marcas;
    // Builds the placeholders from the value count: with a bank there are 36 values, so the marks
    // run from :0 to :35.
    for (int i = 0; i < valores.size(); ++i)
        marcas << QLatin1Char(':') + QString::number(i);
    ExecutaSQL(QStringLiteral("insert into doc (%1) values (%2)").arg(colunas, marcas.join(QLatin1Char(','))), valores);
    // Every document's history starts as launched, before any cancel or write-off entry.
    kv::InsereHistoricoDocumento(empresa, documento, kv::StatusDoc::Lancado, m_momento, CodigoUsuario);
    // Cancellation takes precedence over write-off, so a cancelled document never reaches the cash
    // posting.
    if (cancela) {
        ExecutaSQL(QStringLiteral("update doc set docsta =:0 where doccod =:1 and docempparcod =:2 "),
                   QVariantList{kv::StatusDoc::Cancelado, documento, empresa});
        kv::InsereHistoricoDocumento(empresa, documento, kv::StatusDoc::Cancelado, m_momento, CodigoUsuario);
    } else if (baixa) {
        ExecutaSQL(QStringLiteral("update doc set docdbai=:0, docdpag=:1, docsta=:2, docdsta=:3, docfunparcod=:4 "
                                  "where doccod =:5 and docempparcod =:6"),
                   QVariantList{m_momento, m_momento, kv::StatusDoc::Baixado, m_momento, CodigoUsuario, documento,
                                empresa});
        kv::InsereHistoricoDocumento(empresa, documento, kv::StatusDoc::Baixado, m_momento, CodigoUsuario);
        if (lanca) {
            // Reconciled on the day the instalment was marked as paid; a
            // list that gave no payment date reconciles it on the
            // settlement day rather than leaving it out of every balance.
            LancarMovimentoEfetivacao(empresa, documento, v("cpr_conta_id"), v("cpr_cc_id"), textoEf(p, "cprpgnumdoc"),
                                      QStringLiteral("C"), campoEf(p, "cprpgv")->AsDecimal(),
                                      pagamento->IsNull() ? m_momento : pagamento->AsDateTime());
        }
    }
    // The instalment is linked to its document in every case, whether launched, cancelled or
    // written off.
    kv::VinculaParcelaDocumento(empresa, inteiroEf(p, "cprpgcprcod"), inteiroEf(p, "cprpgcod"), documento);
}

// Writes a cash movement and its status row, both with status 'B', then points the document at the
// movement. When a single document gets two movements, such as change and then credit, the
// document keeps the key of the later one.
void TServicoEfetivacaoComContas::LancarMovimentoEfetivacao(int empresa, int documento, const QVariant &conta,
                                                            const QVariant &centroCusto, const QString &numero,
                                                            const QString &tipo, const Decimal &valor,
                                                            const QDateTime &conciliacao)
{
    // The "EF" movement type is looked up once per service and reused; a result of 0 or less is
    // looked up again on the next call.
    if (m_tipoMovimento <= 0)
        m_tipoMovimento = kv::TipoMovimentoCaixa(QStringLiteral("EF"));
    // The key is drawn first so the status row and the document update can refer to it.
    const int movimento = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
    // The movement's number holds 18 characters; a longer document number
    // stays whole on its document.
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, cxmvtipo, "
                              "cxmvcxcod, cxmvdlanc, cxmvdsis, cxmvv, cxmvfunparcod, cxmvsta, cxmv_conta_id, "
                              "cxmv_cc_id, cxmvdoccod, cxmv_d_conc, cxmvcarcod) values (:0, :1, :2, :3, :4, :5, :6, "
                              ":7, :8, :9, 'B', :10, :11, :12, :13, 0)"),
               QVariantList{empresa, movimento, m_tipoMovimento, numero.left(18), tipo, m_caixa, m_momento, m_momento,
                            valor.round(4, kv::Rounding::HalfEven).toVariant(), CodigoUsuario, conta,
                            centroCusto, documento, conciliacao.date()});
    // The status row opens and closes at the same moment, because the movement is created already
    // in status B.
    ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, cxmvsdhi, cxmvsdhf, "
                              "cxmvsobs, cxmvsparcod) values (:0, :1, 'B', :2, :3, :4, :5)"),
               QVariantList{empresa, movimento, m_momento, m_momento,
                            QStringLiteral("Movimento referente a Efetivacao de Titulo."), CodigoUsuario});
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod =:0  where doccod =:1 and docempparcod =:2"),
               QVariantList{movimento, documento, empresa});
}

// Unlike Efetivar, this also requires a loading. Either every marked instalment is settled and
// replaced by the typed documents, or the database is left unchanged.
kv::ResultadoEfetivacao TServicoEfetivacaoComContas::EfetivarComRenegociacao(int caixa, int carregamento,
                                                                             TDataSource *parcelas,
                                                                             TDataSource *documentos)
{
    IniciaResultado(caixa);
    if (caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa para Efetivação"));
    if (carregamento <= 0)
        throw Exception(QStringLiteral("Informe o Carregamento da Efetivação"));
    m_caixa = caixa;
    m_carregamento = carregamento;
    m_momento = DataHoraServidor();
    // An early word only: the database refuses every posting into a closed
    // day, also one closed while this save runs.
    ValidaCaixaFechado(caixa, m_momento);
    TDataSet *docs = documentos->DataSet();
    // Posts a pending edit so the snapshot and the totals include what the user was still typing.
    if (docs->State() == dsEdit || docs->State() == dsInsert)
        docs->Post();
    ControlesDesligados controles(docs);
    TDataSet *ps = parcelas->DataSet();
    kv::SomenteMarcados marcadas(ps, QStringLiteral("check"));
    // Tested after the filter, so an empty result means no row is marked.
    if (ps->IsEmpty())
        throw Exception(QStringLiteral("Selecione pelo menos uma parcela para efetivar"));
    if (docs->IsEmpty())
        throw Exception(QStringLiteral("Informe pelo menos uma parcela para Renegociação"));
    // Both validations run before the transaction, so they lock nothing and write nothing.
    ValidarTotais(ps, docs);
    ValidarDocumentos(docs);

    // What the save changes of the typed rows beyond what it draws anew, so
    // that a failed save leaves them as typed for the next attempt.
    static const std::array<const char *, 4> situacao{"docsta", "docdsta", "docdpag", "docdbai"};
    // The snapshot follows the list's row order, because the restore below walks the rows in that
    // same order.
    std::vector<std::array<QVariant, 4>> digitados;
    for (docs->First(); !docs->Eof(); docs->Next()) {
        std::array<QVariant, 4> linha;
        for (std::size_t i = 0; i < situacao.size(); ++i)
            linha[i] = campoEf(docs, situacao[i])->Value();
        digitados.push_back(linha);
    }

    TControleTransacao::IniciarTransacao(this);
    try {
        // Locks are taken before anything is written, so a row settled elsewhere stops the save
        // before any document exists.
        BloquearParcelas(ps);
        const Decimal totalDevolucao = GravarDocumentos(ps, docs);
        VincularParcelas(ps, docs);
        // Only invoices carry return credit; a positive total exists only when some document's
        // type is "DC".
        if (Tipo() == TTipoEfetivacao::NF && totalDevolucao > Decimal())
            AbaterCreditoDevolucao(ps, totalDevolucao);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        // Drops the edit of the row GravarDocumentos was on when it failed, so Edit below starts
        // from a posted row.
        if (docs->State() == dsEdit || docs->State() == dsInsert)
            docs->Cancel();
        std::size_t n = 0;
        // Restores up to the smaller of the snapshot size and the row count; drawn keys such as
        // doccod are not restored.
        for (docs->First(); !docs->Eof() && n < digitados.size(); docs->Next(), ++n) {
            docs->Edit();
            for (std::size_t i = 0; i < situacao.size(); ++i)
                campoEf(docs, situacao[i])->SetValue(digitados[n][i]);
            docs->Post();
        }
        throw;
    }
    docs->CommitUpdates();
    // All or nothing: every marked instalment, replaced by the documents.
    for (ps->First(); !ps->Eof(); ps->Next()) {
        ++m_resultado.parcelas;
        // The total comes from the list's amounts, not from a reread of the rows.
        m_resultado.total += campoEf(ps, "cprpgv")->AsDecimal();
        m_resultado.titulos.emplace_back(inteiroEf(ps, "cprpgcprempparcod"), inteiroEf(ps, "cprpgcprcod"));
    }
    Publica();
    return m_resultado;
}

// Each instalment is rounded to cents before it is added, while the documents are summed exactly
// and rounded once. The document side is docv + docdesc − doctroco − doclanccredcli +
// docbaicredcli. For example, a 150.00 instalment matches a 200.00 document with 50.00 change: 200
// − 50 = 150.
void TServicoEfetivacaoComContas::ValidarTotais(TDataSet *parcelas, TDataSet *documentos)
{
    Decimal parcelasTotal;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        parcelasTotal += valorEf(parcelas, "cprpgv").round(2, kv::Rounding::HalfEven);
    Decimal documentosTotal;
    for (documentos->First(); !documentos->Eof(); documentos->Next())
        documentosTotal += valorEf(documentos, "docv") + valorEf(documentos, "docdesc") - valorEf(documentos, "doctroco")
                           - valorEf(documentos, "doclanccredcli") + valorEf(documentos, "docbaicredcli");
    // Both sides compared as shown; the documents' sum reaches the shown
    // cents by the one rounding rule (halves to the even cent).
    const QString titulos = parcelasTotal.format(u"#,##0.00");
    const QString documentosTexto = documentosTotal.round(2, kv::Rounding::HalfEven).format(u"#,##0.00");
    if (titulos != documentosTexto)
        throw Exception(QStringLiteral("Soma total das parcelas não confere com a soma total dos documentos.Soma Títulos "
                                       "a Efetivar: ")
                        + titulos + QStringLiteral("\r\nSoma Documentos        : ") + documentosTexto);
}

// Walks every document row and stops at the first missing field, leaving the list on the failing
// row with the error pointing at that field. The four cheque fields are required only for
// collection type "CH"; due date, collection type, account and cost centre are always required.
void TServicoEfetivacaoComContas::ValidarDocumentos(TDataSet *documentos)
{
    const auto exige = [documentos](const char *nome, bool vazio, const char *mensagem) {
        if (vazio)
            throw TExcecaoDataSet(QString::fromUtf8(mensagem), campoEf(documentos, nome), true);
    };
    const auto semTexto = [documentos](const char *nome) { return textoEf(documentos, nome).isEmpty(); };
    const auto semCodigo = [documentos](const char *nome) { return inteiroEf(documentos, nome) <= 0; };
    for (documentos->First(); !documentos->Eof(); documentos->Next()) {
        exige("docdvenc", campoEf(documentos, "docdvenc")->IsNull(), "Informe a data de vencimento");
        exige("doctccod", semCodigo("doctccod"), "Informe o Tipo de Cobrança");
        if (cobranca(inteiroEf(documentos, "doctccod")).tipoDocumento == QLatin1String("CH")) {
            exige("docnum", semTexto("docnum"), "Informe o Documento");
            exige("docbancod", semCodigo("docbancod"), "Informe o Banco");
            exige("docag", semTexto("docag"), "Informe a Agência");
            exige("doccc", semTexto("doccc"), "Informe a Conta Corrente");
        }
        exige("doc_conta_id", semCodigo("doc_conta_id"), "Informe a Conta");
        exige("doc_cc_id", semCodigo("doc_cc_id"), "Informe o Centro de Custos");
    }
}

// Takes the row locks, which are held until the enclosing transaction ends. The first instalment
// found no longer open, or missing, whose null status trims to empty, refuses the whole save.
void TServicoEfetivacaoComContas::BloquearParcelas(TDataSet *parcelas)
{
    // In key order, so that two workstations renegotiating overlapping
    // instalments wait for each other instead of each holding a part.
    struct Marcada {
        QVariantList chave;
        QString nome;
    };
    std::vector<Marcada> marcadas;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        marcadas.push_back({chaveParcela(parcelas), nomeParcela(parcelas)});
    // Compares each key part as an integer, company first, then title, then instalment.
    std::sort(marcadas.begin(), marcadas.end(), [](const Marcada &a, const Marcada &b) {
        for (int i = 0; i < 3; ++i)
            if (a.chave[i].toInt() != b.chave[i].toInt())
                return a.chave[i].toInt() < b.chave[i].toInt();
        return false;
    });
    for (const Marcada &m : marcadas) {
        const QString status =
            RetornaValor(QStringLiteral("select cprpgsta from cprpg where cprpgcprempparcod=:0 and cprpgcprcod=:1 and "
                                        "cprpgcod=:2 for update"),
                         m.chave)
                .toString()
                .trimmed();
        if (status != kv::StatusParcela::Aberta)
            throw Exception(QStringLiteral("A parcela ") + m.nome
                            + QStringLiteral(" não está mais em aberto: foi efetivada em outra estação."));
    }
}

// For each document it draws a key, copies the due date into the original due date, sets the
// status from the collection type (cancel wins over write-off), books customer credit or debit,
// and adds "DC" documents to the returned return-credit total. The edits are applied together,
// then the settlement columns are written and the movements posted.
Decimal TServicoEfetivacaoComContas::GravarDocumentos(TDataSet *parcelas, TDataSet *documentos)
{
    Decimal totalDevolucao;
    // The boleto-printed flag of the instalment the list ends on, the last
    // marked one.
    parcelas->Last();
    const QVariant boletoImpresso =
        RetornaValor(QStringLiteral("select cprpgbolimpresso from cprpg where cprpgcprempparcod=:0 and cprpgcprcod=:1 "
                                    "and cprpgcod=:2"),
                     chaveParcela(parcelas));
    for (documentos->First(); !documentos->Eof(); documentos->Next()) {
        documentos->Edit();
        // The key is drawn per row inside the loop, so the customer movements below can already
        // refer to the document.
        const int documento = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
        campoEf(documentos, "doccod")->SetAsInteger(documento);
        campoEf(documentos, "docdvenco")->SetValue(campoEf(documentos, "docdvenc")->Value());
        const Cobranca &c = cobranca(inteiroEf(documentos, "doctccod"));
        if (c.cancela) {
            campoEf(documentos, "docsta")->SetAsString(kv::StatusDoc::Cancelado);
            campoEf(documentos, "docdsta")->SetAsDateTime(m_momento);
        } else if (c.baixa) {
            for (const char *nome : {"docdpag", "docdbai", "docdsta"})
                campoEf(documentos, nome)->SetAsDateTime(m_momento);
            campoEf(documentos, "docsta")->SetAsString(kv::StatusDoc::Baixado);
        }
        const int cliente = inteiroEf(documentos, "docdevparcod");
        // Both the credit and the debit go to the document's docdevparcod customer, and only
        // amounts above zero are booked.
        if (const Decimal lancado = valorEf(documentos, "doclanccredcli"); lancado > Decimal())
            CreditarCliente(cliente, lancado, documento);
        if (const Decimal usado = valorEf(documentos, "docbaicredcli"); usado > Decimal())
            DebitarCliente(cliente, usado, documento);
        if (c.tipoDocumento == QLatin1String("DC"))
            totalDevolucao += valorEf(documentos, "docv");
        documentos->Post();
    }
    // Applied once after all rows are posted. The update loop and the movements that follow need
    // the rows to exist in doc.
    documentos->ApplyUpdates();
    // The settlement's own columns, whatever columns the caller's list
    // inserts.
    for (documentos->First(); !documentos->Eof(); documentos->Next())
        ExecutaSQL(QStringLiteral("update doc set doc_cx_ef=:0, docefetcxcod=:1, docdonocxcod=:2, docefetusuparcod=:3, "
                                  "docdonousuparcod=:4, docefetdt=:5, docdonodt=:6, doccarcod=:7, docbolimpresso=:8 "
                                  "where doccod=:9 and docempparcod=:10"),
                   QVariantList{m_caixa, m_caixa, m_caixa, CodigoUsuario, CodigoUsuario, m_momento, m_momento,
                                m_carregamento, boletoImpresso, inteiroEf(documentos, "doccod"),
                                inteiroEf(documentos, "docempparcod")});
    // Runs after the settlement columns are written, and reads each document's status as this
    // function set it.
    LancarMovimentosDocumentos(parcelas, documentos);
    return totalDevolucao;
}

// Every document posts to the account and cost centre of the title of the last marked instalment.
// Change uses the configured change account of CodigoEmpresa with that same cost centre.
void TServicoEfetivacaoComContas::LancarMovimentosDocumentos(TDataSet *parcelas, TDataSet *documentos)
{
    parcelas->Last();
    const QVariantList titulo{inteiroEf(parcelas, "cprpgcprempparcod"), inteiroEf(parcelas, "cprpgcprcod")};
    const QVariant conta =
        RetornaValor(QStringLiteral("select cpr_conta_id from cpr where cprempparcod=:0 and cprcod=:1 limit 1"), titulo);
    const QVariant centroCusto =
        RetornaValor(QStringLiteral("select cpr_cc_id from cpr where cprempparcod=:0 and cprcod=:1 limit 1"), titulo);
    const QVariant contaTroco =
        RetornaValor(QStringLiteral("select confcontatroco from conf where confempparcod = :0"), CodigoEmpresa);
    for (documentos->First(); !documentos->Eof(); documentos->Next()) {
        const int empresa = inteiroEf(documentos, "docempparcod");
        const int documento = inteiroEf(documentos, "doccod");
        const QString numero = textoEf(documentos, "docnum");
        // Change is posted as a debit 'D' at the settlement moment, separate from the document's
        // credit 'C'.
        if (const Decimal troco = valorEf(documentos, "doctroco"); troco > Decimal())
            LancarMovimentoEfetivacao(empresa, documento, contaTroco, centroCusto, numero, QStringLiteral("D"), troco,
                                      m_momento);
        const Cobranca &c = cobranca(inteiroEf(documentos, "doctccod"));
        // A document its type cancels at once took no money: nothing would
        // ever give back a movement of a cancelled document.
        if (!c.cancela && c.baixa && c.lancaCaixa)
            LancarMovimentoEfetivacao(empresa, documento, conta, centroCusto, numero, QStringLiteral("C"),
                                      valorEf(documentos, "docv"), m_momento);
        // A document written off or cancelled gets a launched entry first, so its history starts
        // the same way as those from GerarDocumentoDaParcela.
        const QString status = textoEf(documentos, "docsta");
        if (status == kv::StatusDoc::Baixado || status == kv::StatusDoc::Cancelado)
            kv::InsereHistoricoDocumento(empresa, documento, kv::StatusDoc::Lancado, m_momento, CodigoUsuario);
        kv::InsereHistoricoDocumento(empresa, documento, status, m_momento, CodigoUsuario);
    }
}

// Links every marked instalment to every document; for example, 2 instalments and 3 documents give
// 6 links. It then sets each instalment to 'E' and stamps its title, once per instalment, so a
// title with several marked instalments is stamped again each time.
void TServicoEfetivacaoComContas::VincularParcelas(TDataSet *parcelas, TDataSet *documentos)
{
    TServicoMarcarComoEfetivada carimbo;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
        const int empresa = inteiroEf(parcelas, "cprpgcprempparcod");
        const int titulo = inteiroEf(parcelas, "cprpgcprcod");
        const int parcela = inteiroEf(parcelas, "cprpgcod");
        for (documentos->First(); !documentos->Eof(); documentos->Next())
            kv::VinculaParcelaDocumento(empresa, titulo, parcela, inteiroEf(documentos, "doccod"));
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta='E' where cprpgcprempparcod=:0 and cprpgcprcod=:1 and "
                                  "cprpgcod=:2"),
                   QVariantList{empresa, titulo, parcela});
        carimbo.EfetivaPorTitulo(Tipo(), titulo, empresa, m_momento);
    }
}

void TServicoEfetivacaoComContas::AbaterCreditoDevolucao(TDataSet *parcelas, const Decimal &total)
{
    // The credit belongs to one invoice: return-credit documents over
    // instalments of several invoices cannot say whose credit they use.
    QList<int> notas;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
        const int nota = RetornaValor(QStringLiteral("select cprnfcod  from cpr where cprcod =:0 and cprempparcod =:1"),
                                      QVariantList{inteiroEf(parcelas, "cprpgcprcod"),
                                                   inteiroEf(parcelas, "cprpgcprempparcod")})
                             .toInt();
        // A title with no invoice reads as 0 and counts as a distinct value, so mixing it with an
        // invoice's title also refuses the save.
        if (!notas.contains(nota))
            notas << nota;
    }
    if (notas.size() > 1)
        throw Exception(QStringLiteral("Não é possível desdobrar notas com Devolução simultaneamente."));
    // With no rows, the list is empty and value(0) gives 0.
    const int nota = notas.value(0);
    // Read under the invoice's row lock: a workstation that used part of the
    // credit meanwhile has committed, and what it left is what counts. Short
    // of it, the whole save is refused.
    Decimal credito;
    Decimal::fromVariant(RetornaValor(QStringLiteral("select nfvlcreddevol from nf where nfcod = :0 for update"), nota),
                         &credito);
    // An exact match is allowed. For example, a credit of 80.00 against 100.00 of "DC" documents
    // refuses the whole save.
    if (credito < total)
        throw Exception(QStringLiteral("Saldo para devolução insuficiente.\r\nSaldo disponível: ")
                        + credito.format(u"#,##0.00") + QStringLiteral("\r\nValor Lançado   : ")
                        + total.format(u"#,##0.00"));
    // Subtracts in the database from the locked value, not from the copy read above.
    ExecutaSQL(QStringLiteral("update nf set  nfvlcreddevol = nfvlcreddevol - :0 where nfcod = :1"),
               QVariantList{total.toVariant(), nota});
}

// Only positive amounts reach this, from a document's doclanccredcli. The movement is a 'C' tied
// to the document.
void TServicoEfetivacaoComContas::CreditarCliente(int cliente, const Decimal &valor, int documento)
{
    // The customer's balance is the sum of the credit movements (the
    // database keeps it): the movement alone moves it.
    const int codigo = RetornaValor(QStringLiteral("select nextval('seq_clicred')")).toInt();
    kv::InsereCreditoCliente(codigo, cliente, valor.toVariant(), m_momento, CodigoUsuario, QStringLiteral("C"),
                             QString::fromUtf8(kHistoricoCredito), documento);
}

void TServicoEfetivacaoComContas::DebitarCliente(int cliente, const Decimal &valor, int documento)
{
    // Locked first: two workstations consuming one customer's credit at once
    // each see what the other left.
    Decimal saldo;
    Decimal::fromVariant(RetornaValor(QStringLiteral("select clicred from cli where cliparcod = :0 for update"), cliente),
                         &saldo);
    // A balance equal to the amount is enough. For example, 50.00 covers a 50.00 use, leaving 0.
    if (saldo < valor)
        throw Exception(QStringLiteral("Crédito insuficiente para esse cliente. Saldo disponível: ")
                        + saldo.format(u"#,##0.00"));
    const int codigo = RetornaValor(QStringLiteral("select nextval('seq_clicred')")).toInt();
    kv::InsereCreditoCliente(codigo, cliente, valor.toVariant(), m_momento, CodigoUsuario, QStringLiteral("D"),
                             QString::fromUtf8(kHistoricoCredito), documento);
}
