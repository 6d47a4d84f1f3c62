/*
 * Keeps one row of the doc table (a company's financial document) in Q and carries it through
 * write-off, reversal, cancellation and reactivation, posting the matching register movements
 * through one lazily created TDMCxmv. Each post stamps the user and the status time and records a
 * Postado; GravarHistorico turns those into history rows, and the list is emptied once a save
 * completes. Batch operations open their own transaction on m_lote, take each listed document's
 * status through BloqueiaDocumentos, and refuse the whole batch if any changed since it was
 * listed. Only then do they open each row into Q with AbrirDaLinha and write it. Q and the
 * movement module are shared, so each helper acts on whatever document or movement was opened or
 * stored last.
 */
#include "finance/receivables/TDMDoc.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "finance/cash/DinheiroDocumento.h"
#include "finance/cash/TDMCx.h"
#include "finance/cash/TDMCxmv.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/EstornoBaixaReceber.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <map>

namespace {

using kv::Decimal;

// The columns the module writes, in the order of the table.
const char *const kColunasDocumento[] = {
    "docempparcod", "doccod", "doctipo", "docsta", "docdsta", "docfunparcod", "docdlan", "docdvenc", "docv",
    "doctccod", "docnum", "docbancod", "docag", "doccc", "docdesc", "docjuros", "docdpag", "docdbai", "docdevparcod",
    "doctdvchcod", "docobs", "docdvenco", "docrcaparcod", "docsit", "docdsit", "docnn", "docdescb", "docjurosb",
    "doc_d_competencia", "doc_cart_codigo", "doc_conta_id", "doc_cc_id", "docimpresso", "docnominal",
    "doc_notafiscal", "doc_valor_protesto", "doc_orgao_protesto", "doc_arq_remessa", "docobsbol",
    "doc_sispag_tipo_pag", "doc_sispag_forma_pag", "doc_sispag_ban_fav", "doc_sispag_ag_fav", "doc_sispag_cc_fav",
    "doc_sispag_dac_fav", "doc_sispag_dvcb", "doc_sispag_fator_venc", "doc_sispag_campo_livre", "doc_pagdoc_id",
    "doc_bol_ocorrencia", "doccxmvcod", "doc_numcontrato", "doclanccredcli", "docbaicredcli", "doccedparcod",
    "doccedbolagced", "doccedbolccced", "doccedboldvag", "doccedboldvcc", "docbordcod", "doc_vale", "docdemi",
    "doc_agrup", "doc_cx_ef", "doc_bol_carteira", "docdonocxcod", "docdonousuparcod", "docdonodt", "doctaxacartao",
};

// Line break placed between the parts of the multi-line messages built below.
const QString kQuebraDoc = QStringLiteral("\r\n");

// Field lookup by its Latin-1 column name. The many single-column reads and writes in this file go
// through it.
TField *campoDoc(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

QString textoDoc(const TDataSet *ds, const char *nome)
{
    return campoDoc(ds, nome)->AsString();
}

// The same instant, or both without one.
bool mesmoMomentoDoc(const QVariant &a, const QVariant &b)
{
    // When exactly one side is null the result is false. In BeforePost, a new row with no docdsta
    // on either side counts as unchanged and gets the server time, while a row the caller gave a
    // first docdsta keeps it.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toDateTime() == b.toDateTime();
}

// The first account of that description and purpose.
int ContaPorDescricao(const QString &descricao, const QString &tipo)
{
    // The lowest conta_id wins when several accounts match. Callers treat a result of 0 or less as
    // no account configured.
    return RetornaValor(QStringLiteral("select conta_id from conta where conta_descricao = :0 and conta_tipo = :1 "
                                       "order by conta_id limit 1"),
                        QVariantList{descricao, tipo})
        .toInt();
}

// A cancelled, renegotiated or returned document is settled, if at all, by
// the documents that replaced it.
QString RecusaEncerrado(const QString &numero)
{
    // One message for every route that meets a closed status, both in validation and under the
    // batch's locks.
    return QStringLiteral("O Documento: ") + numero + QStringLiteral(" não está mais em aberto e não pode ser baixado.");
}

// A share of the face amount above 10 %; never asked of a document without
// a face amount.
bool ExcedeDezPorCento(const Decimal &parte, const Decimal &face)
{
    // Example: a discount of 15 on a face of 100 gives 1500 / 100 = 15 > 10, so it is true.
    // Exactly 10 gives false. A zero face short-circuits before the division.
    return !face.isZero() && (parte * Decimal(100)).divide(face) > Decimal(10);
}

QString DataDocBr(const QDateTime &d)
{
    // Only the date part is shown, as dd/MM/yyyy; the time is dropped.
    return d.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// The live movements naming the document, its counter-postings too: what a
// write-off marks as legacy and a restoration brings back.
std::vector<kv::MovimentoDinheiro> MovimentosComDocumento(int empresa, int documento)
{
    // Both the direct movements and the counter-postings are read, so reversals of the document
    // count too.
    const kv::DinheiroDocumento dinheiro = kv::DinheiroDoDocumento(empresa, documento);
    std::vector<kv::MovimentoDinheiro> movimentos;
    // A movement is kept only when doDocumento is set on it, whichever list it came from.
    for (const auto *lista : {&dinheiro.movimentos, &dinheiro.estornos})
        for (const kv::MovimentoDinheiro &m : *lista)
            if (m.doDocumento)
                movimentos.push_back(m);
    // Sorted by movement code, so the movements are marked or restored in code order whatever
    // order the two lists had.
    std::sort(movimentos.begin(), movimentos.end(),
              [](const kv::MovimentoDinheiro &a, const kv::MovimentoDinheiro &b) { return a.codigo < b.codigo; });
    return movimentos;
}

} // namespace

TDMDoc::TDMDoc(QObject *dono) : TDataModuleBase(dono)
{
    // Parameter 0 is the document code and 1 the company, the order in which Abrir and
    // AbrirDaLinha pass them.
    Q.SQL.SetText(QStringLiteral("select * from doc where doccod =:0 and docempparcod =:1"));
    Q.Params[0].SetAsInteger(0);
    Q.Params[1].SetAsInteger(0);
    QStringList colunas;
    for (const char *c : kColunasDocumento)
        colunas << QString::fromLatin1(c);
    // The key columns are company and code, so updates and deletes address a single document
    // within its company.
    kv::DefineAtualizacao(US, QStringLiteral("doc"), colunas,
                          {QStringLiteral("docempparcod"), QStringLiteral("doccod")});
    // The key first, so that the base draws new keys from seq_doc rather
    // than taking the company column the table starts with for the key.
    Q.AddField(QStringLiteral("doccod"), ftInteger);
    Q.AddField(QStringLiteral("docempparcod"), ftInteger);

    // Runs the base's checks first. It then stamps the current user on every post.
    Q.BeforePost = [this](TDataSet *ds) {
        QBeforePost(ds);
        campoDoc(ds, "docfunparcod")->SetAsInteger(CodigoUsuario);
        TField *momento = campoDoc(ds, "docdsta");
        // docdsta gets the server's time only when the caller left it as it was. PreencherBaixa
        // and CancelarDocumento set it themselves and keep their own instant.
        if (mesmoMomentoDoc(momento->OldValue(), momento->Value()))
            momento->SetAsDateTime(DataHoraServidor());
    };
    // The history rows of a completed save are written already.
    kv::RecomecaAposGravacao(Q, [this] { m_postados.clear(); });
    // The key, status and docdsta are read as posted, before QAfterPost runs. GravarHistorico
    // writes them later.
    Q.AfterPost = [this](TDataSet *ds) {
        Postado p{campoDoc(ds, "docempparcod")->AsInteger(), campoDoc(ds, "doccod")->AsInteger(), textoDoc(ds, "docsta"),
                  campoDoc(ds, "docdsta")->AsDateTime()};
        // Each post is a save of the document: one history row each.
        m_postados.push_back(p);
        QAfterPost(ds);
    };
}

// The only dependent work of a document's save is its history rows.
void TDMDoc::GravarDependentes()
{
    GravarHistorico();
}

// Writes one history row per post since the last completed save, all under the current user.
void TDMDoc::GravarHistorico()
{
    // Kept until the next save begins: a save that fails after this point
    // writes them again when it is repeated.
    for (const Postado &p : m_postados)
        kv::InsereHistoricoDocumento(p.empresa, p.documento, p.status, p.momento, CodigoUsuario);
}

// Created once and owned by this module, then reused by every caller. Its Q therefore holds the
// movement stored or opened last, which LancarBaixaNoCaixa reads back.
TDMCxmv *TDMDoc::Movimento()
{
    if (!m_cxmv)
        m_cxmv = kv::CriaDataModule<TDMCxmv>(this);
    return m_cxmv;
}

// Reopens Q on the database row of the grid line's document: code first, then company, as Q's
// parameters expect.
void TDMDoc::AbrirDaLinha(TDataSet *linha)
{
    Abrir(QVariantList{campoDoc(linha, "doccod")->AsInteger(), campoDoc(linha, "docempparcod")->AsInteger()});
}

// Walks every row of the batch. Errors the user must correct are thrown, pointing at the field
// where one is given. The result is false when the user answers a question with anything other
// than 6, or when a date is refused for the register. On an empty batch only the today check and
// the grouping question remain.
bool TDMDoc::ValidarBaixa(TDataSet *documentos, int caixa, bool agrupar, bool tiposDiferentes)
{
    QString primeiroTipo;
    bool primeiro = true;
    for (documentos->First(); !documentos->Eof(); documentos->Next()) {
        const QString numero = textoDoc(documentos, "docnum");
        TField *valorPago = campoDoc(documentos, "valor_pag");
        // A null paid value is refused like zero. Example: 0.00 or -5 stops the batch.
        if (valorPago->IsNull() || valorPago->AsDecimal() <= Decimal(0))
            throw TExcecaoDataSet(QStringLiteral("Informe o valor pago do documento ") + numero + QStringLiteral("."),
                                  valorPago, true);
        // A negative discount is hidden interest and negative interest a
        // hidden discount: neither would meet the 10 % questions below.
        TField *desconto = campoDoc(documentos, "docdescb");
        if (desconto->AsDecimal() < Decimal(0))
            throw TExcecaoDataSet(QStringLiteral("O desconto do documento ") + numero
                                      + QStringLiteral(" não pode ser negativo."),
                                  desconto, true);
        TField *juros = campoDoc(documentos, "docjurosb");
        if (juros->AsDecimal() < Decimal(0))
            throw TExcecaoDataSet(QStringLiteral("Os juros do documento ") + numero
                                      + QStringLiteral(" não podem ser negativos."),
                                  juros, true);
        const TField *conta = campoDoc(documentos, "doc_conta_id");
        if (conta->IsNull() || conta->AsInteger() <= 0)
            throw Exception(QStringLiteral("informe a conta para o documento ") + numero + QStringLiteral("."));
        if (campoDoc(documentos, "docdpag")->IsNull())
            throw Exception(QStringLiteral("Informe a data de pagamento do documento ") + numero);
        // The status comes from the database, not from the grid, so a document settled since the
        // list was loaded is caught here. The value is trimmed because the column may come padded.
        const QString atual = RetornaValor(QStringLiteral("select docsta from doc where doccod =:0 and "
                                                          "docempparcod =:1 "),
                                           QVariantList{campoDoc(documentos, "doccod")->AsInteger(),
                                                        campoDoc(documentos, "docempparcod")->AsInteger()})
                                  .toString()
                                  .trimmed();
        if (atual == kv::StatusDoc::Baixado)
            throw Exception(QStringLiteral("O Documento: ") + numero + QStringLiteral(" já foi baixado anteriormente"));
        // Cancelled, renegotiated or returned documents are refused with the shared message.
        if (StatusEncerrado(atual))
            throw Exception(RecusaEncerrado(numero));

        const Decimal face = campoDoc(documentos, "docv")->AsDecimal();
        const QString parceiro = QStringLiteral(" - ") + textoDoc(documentos, "pardes");
        const QString codigo = textoDoc(documentos, "doccod");
        // The 10 % question on the discount is asked per document. A zero face never asks it.
        if (ExcedeDezPorCento(campoDoc(documentos, "docdescb")->AsDecimal(), face)
            && Mensagem(QStringLiteral("Valor de descontos informado no documento ") + codigo + parceiro
                            + QStringLiteral(" excede a 10%. Deseja continuar?"),
                        16)
                   != 6)
            return false;

        // A grouped write-off takes no advanced or custody document. All rows must share the first
        // row's collection type unless tiposDiferentes is set.
        if (agrupar) {
            TField *status = campoDoc(documentos, "docsta");
            if (status->AsString().trimmed() == kv::StatusDoc::Antecipado)
                throw TExcecaoDataSet(QStringLiteral("O agrupamento não deve possuir título antecipado."), status,
                                      true);
            if (status->AsString().trimmed() == kv::StatusDoc::Custodia)
                throw TExcecaoDataSet(QStringLiteral("O agrupamento não deve possuir título em custódia."), status,
                                      true);
            TField *tipo = campoDoc(documentos, "doctccod");
            // primeiro turns false only at the end of the loop body, so the first row of the batch
            // supplies the type that the others are compared with.
            if (primeiro)
                primeiroTipo = tipo->AsString();
            else if (!tiposDiferentes && tipo->AsString() != primeiroTipo) {
                // Both type descriptions are looked up so the message shows the first row's type
                // and the clashing one.
                const QString sql = QStringLiteral("select tcdes from tc where tccod =:0");
                throw TExcecaoDataSet(
                    QStringLiteral("Para se Agrupar o lançamento os documentos selecionados devem ser do mesmo Tipo de "
                                   "Cobrança.")
                        + kQuebraDoc + RetornaValor(sql, primeiroTipo.toInt()).toString() + kQuebraDoc
                        + RetornaValor(sql, tipo->AsInteger()).toString(),
                    tipo, true);
            }
        }

        // Interest gets the same 10 % question as the discount, asked after the grouping checks.
        if (ExcedeDezPorCento(campoDoc(documentos, "docjurosb")->AsDecimal(), face)
            && Mensagem(QStringLiteral("Valor de juros informado no documento ") + codigo + parceiro
                            + QStringLiteral(" excede a 10%. Deseja continuar?"),
                        16)
                   != 6)
            return false;

        // Each payment date must be accepted for the chosen register.
        if (!TDMCx::ValidaDataLancamento(caixa, campoDoc(documentos, "docdpag")->AsDateTime()))
            return false;
        primeiro = false;
    }
    // Checked once after the loop: the write-off itself is stamped with the server's time, which
    // must also be accepted for the register.
    if (!TDMCx::ValidaDataLancamento(caixa, DataHoraServidor()))
        return false;
    // The grouping confirmation is asked once for the whole batch, after every row has passed.
    if (agrupar
        && Mensagem(QStringLiteral("Tem certeza que deseja Agrupar os Lançamentos selecionados em um mesmo Movimento "
                                   "de caixa?"),
                    16)
               != 6)
        return false;
    return true;
}

// Groups the batch's codes by company and asks BloqueiaDocumentos for each company's list. The
// result maps (company, code) to the status it returned. A document it gives no status for is
// absent from the map.
std::map<std::pair<int, int>, QString> TDMDoc::BloquearDocumentos(TDataSet *documentos)
{
    // Company by company and lower codes first, so that two workstations
    // changing overlapping batches wait for each other instead of each
    // holding a part.
    std::map<int, QList<int>> porEmpresa;
    for (documentos->First(); !documentos->Eof(); documentos->Next())
        porEmpresa[campoDoc(documentos, "docempparcod")->AsInteger()] << campoDoc(documentos, "doccod")->AsInteger();
    // std::map keeps the companies in ascending order for the calls.
    std::map<std::pair<int, int>, QString> status;
    for (const auto &[empresa, codigos] : porEmpresa)
        for (const auto &[codigo, s] : kv::BloqueiaDocumentos(empresa, codigos))
            status[{empresa, codigo}] = s;
    return status;
}

// Throws at the first row whose locked status aceito rejects. The message is antes + the document
// number + depois. A document with no returned status is passed as an empty string. It opens no
// transaction of its own; the caller's holds the locks.
void TDMDoc::ExigirStatus(TDataSet *documentos, const std::function<bool(const QString &)> &aceito,
                          const QString &antes, const QString &depois)
{
    const auto status = BloquearDocumentos(documentos);
    // Changed by another workstation since this one listed it: that change
    // stands and this batch writes nothing.
    for (documentos->First(); !documentos->Eof(); documentos->Next()) {
        const auto s =
            status.find({campoDoc(documentos, "docempparcod")->AsInteger(), campoDoc(documentos, "doccod")->AsInteger()});
        if (!aceito(s == status.end() ? QString() : s->second))
            throw Exception(antes + textoDoc(documentos, "docnum") + depois);
    }
}

bool TDMDoc::BaixarDocumentos(TDataSet *documentos, int caixa, const QString &lado, bool descontoCheque,
                              bool agrupar, bool semMovimentoCaixa)
{
    // One server instant for the whole batch, so every document and movement of it shares the same
    // write-off time.
    const QDateTime momento = DataHoraServidor();
    // Emptied before any work, so a failed batch leaves no totals. It is filled only after the
    // commit.
    UltimaBaixa = {};
    BaixaGravada gravada;
    TControleTransacao::IniciarTransacao(&m_lote);
    try {
        // Under the documents' locks each must still be as the user listed
        // it: one settled, renegotiated or cancelled meanwhile is settled or
        // replaced elsewhere, and this batch writes nothing.
        const auto status = BloquearDocumentos(documentos);
        // The first pass checks every row before any is written, so one stale document stops the
        // batch before anything changes.
        for (documentos->First(); !documentos->Eof(); documentos->Next()) {
            const auto s = status.find(
                {campoDoc(documentos, "docempparcod")->AsInteger(), campoDoc(documentos, "doccod")->AsInteger()});
            const QString atual = s == status.end() ? QString() : s->second;
            const QString numero = textoDoc(documentos, "docnum");
            // Checked before the general comparison so an already settled document gets the more
            // specific message.
            if (atual == kv::StatusDoc::Baixado)
                throw Exception(QStringLiteral("O Documento: ") + numero + QStringLiteral(" já foi baixado anteriormente"));
            // Example: a row listed as AN whose locked status is now CA is refused as changed by
            // another user.
            if (atual != textoDoc(documentos, "docsta").trimmed())
                throw Exception(QStringLiteral("O Documento: ") + numero
                                + QStringLiteral(" foi alterado por outro usuário e não pode ser baixado. Consulte os "
                                                 "documentos novamente."));
            if (StatusEncerrado(atual))
                throw Exception(RecusaEncerrado(numero));
        }
        // One group number from seq_agrupdoc serves the whole batch. 0 means not grouped.
        const int agrupamento =
            agrupar ? RetornaValor(QStringLiteral("select nextval('seq_agrupdoc')")).toInt() : 0;
        for (documentos->First(); !documentos->Eof(); documentos->Next()) {
            // Each row is reopened from the database so the write-off edits the stored document,
            // not the grid's copy.
            AbrirDaLinha(documentos);
            BaixarDocumento(documentos, caixa, lado, descontoCheque, agrupamento, semMovimentoCaixa, momento, gravada);
        }
        TControleTransacao::ConfirmarTransacao(&m_lote);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&m_lote);
        throw;
    }
    UltimaBaixa = gravada;
    return true;
}

void TDMDoc::BaixarDocumento(TDataSet *linha, int caixa, const QString &lado, bool descontoCheque, int agrupamento,
                             bool semMovimentoCaixa, const QDateTime &momento, BaixaGravada &gravada)
{
    // Read from Q, freshly opened, before PreencherBaixa overwrites docsta with the settled
    // status.
    const QString statusAntes = textoDoc(&Q, "docsta").trimmed();
    // The collection type decides whether the write-off posts to the register. Only a tclancx of S
    // does.
    const bool lancaCaixa = RetornaValor(QStringLiteral("Select tclancx from tc where tccod = :0"),
                                         campoDoc(linha, "doctccod")->AsInteger())
                                .toString()
                                .trimmed()
                            == QLatin1String("S");
    PreencherBaixa(linha, caixa, statusAntes, agrupamento, lancaCaixa, momento);
    // A cheque discount also marks the document's situation S, at the batch's instant.
    if (descontoCheque) {
        campoDoc(&Q, "docsit")->SetAsString(QStringLiteral("S"));
        campoDoc(&Q, "docdsit")->SetAsDateTime(momento);
    }
    // A refused save throws with the module's messages joined, and the caller rolls back the whole
    // batch.
    if (!Gravar(false))
        throw Exception(Mensagens.join(QLatin1Char('\n')));
    // Example: face 100, discount 5, interest 2 gives 97. It is counted in the total even when
    // nothing goes to the register.
    const Decimal pago = campoDoc(&Q, "docv")->AsDecimal() - campoDoc(&Q, "docdescb")->AsDecimal()
                         + campoDoc(&Q, "docjurosb")->AsDecimal();
    ++gravada.documentos;
    gravada.total += pago;
    // The register total adds the posted movement's stored value, which comes from the row's
    // valor_pag, not from the computed 97.
    if (!semMovimentoCaixa && lancaCaixa)
        gravada.noCaixa += LancarBaixaNoCaixa(caixa, lado, campoDoc(linha, "valor_pag")->AsDecimal(), statusAntes,
                                              campoDoc(linha, "docdpag")->AsDateTime());
}

void TDMDoc::PreencherBaixa(TDataSet *linha, int caixa, const QString &statusAntes, int agrupamento,
                            bool lancaCaixa, const QDateTime &momento)
{
    // Puts Q in edit and copies the grid's write-off fields onto it. Q must hold the row's
    // document already, as BaixarDocumento ensures.
    Editar();
    const auto daLinha = [this, linha](const char *nome) { campoDoc(&Q, nome)->SetValue(campoDoc(linha, nome)->Value()); };
    campoDoc(&Q, "docdbai")->SetAsDateTime(momento);
    for (const char *nome : {"docnum", "docdescb", "docjurosb", "docdpag"})
        daLinha(nome);
    // The bank is copied only when the row names one (above 0); otherwise the stored bank stays.
    if (campoDoc(linha, "docbancod")->AsInteger() > 0)
        daLinha("docbancod");
    for (const char *nome : {"docag", "doccc", "doc_conta_id", "doc_cc_id", "doctccod"})
        daLinha(nome);
    campoDoc(&Q, "docdsta")->SetAsDateTime(momento);
    // An advanced or custody document keeps the register, user and time of
    // the write-off that settled it.
    if (!StatusBaixadoSemCaixa(statusAntes)) {
        campoDoc(&Q, "docdonocxcod")->SetAsInteger(caixa);
        campoDoc(&Q, "docdonousuparcod")->SetAsInteger(CodigoUsuario);
        campoDoc(&Q, "docdonodt")->SetAsDateTime(momento);
    }
    campoDoc(&Q, "docsta")->SetAsString(kv::StatusDoc::Baixado);
    if (textoDoc(linha, "docobs") != textoDoc(&Q, "docobs"))
        daLinha("docobs");
    // The portfolio code is set to 1 on every write-off.
    campoDoc(&Q, "doc_cart_codigo")->SetAsInteger(1);
    // The group number is kept only on documents that actually post to the register.
    if (lancaCaixa && agrupamento > 0)
        campoDoc(&Q, "doc_agrup")->SetAsInteger(agrupamento);
}

// Posts the write-off's movement and returns its stored value. When the prior status is one
// StatusBaixadoSemCaixa accepts, the result is zero and nothing is posted or marked, because that
// money is already in the register.
Decimal TDMDoc::LancarBaixaNoCaixa(int caixa, const QString &lado, const Decimal &valor, const QString &statusAntes,
                                   const QDateTime &dataPagamento)
{
    if (StatusBaixadoSemCaixa(statusAntes))
        return {};
    const int documento = campoDoc(&Q, "doccod")->AsInteger();
    const int empresa = campoDoc(&Q, "docempparcod")->AsInteger();
    // The document's earlier movements in effect stay as they are, marked so
    // that a later restoration or reversal leaves them alone.
    QList<int> anteriores;
    for (const kv::MovimentoDinheiro &m : MovimentosComDocumento(empresa, documento))
        anteriores << m.codigo;
    // Each earlier movement is opened, marked cxmv_legado S with a note, and saved through the
    // shared movement module.
    for (const int codigo : anteriores) {
        TDMCxmv *m = Movimento();
        m->Abrir(QVariantList{codigo, empresa});
        m->Editar();
        campoDoc(&m->Q, "cxmv_legado")->SetAsString(QStringLiteral("S"));
        campoDoc(&m->Q, "cxmvobs")->SetAsString(QStringLiteral("Movimento marcado como legado na Baixa de Contas."));
        m->Gravar(false);
    }
    // Receivables post a credit of type BR, payables a debit of type BP. The conciliation date is
    // the payment date and the posting date is the server's now.
    const bool receber = lado == kv::LadoReceber;
    LancarMovimentoCaixa(caixa, empresa, QStringLiteral("B"), QStringLiteral("Movimento lançado referente à baixa"),
                         receber ? QStringLiteral("C") : QStringLiteral("D"), valor, dataPagamento,
                         DataHoraServidor(), campoDoc(&Q, "doc_conta_id")->AsInteger(),
                         kv::TipoMovimentoCaixa(receber ? QStringLiteral("BR") : QStringLiteral("BP")));
    // The movement just stored.
    return campoDoc(&Movimento()->Q, "cxmvv")->AsDecimal();
}

// Inserts one movement in the shared module, copying number, cost centre, document code and
// collection type from the document in Q. It returns the new movement's code. Q must hold the
// document the movement belongs to.
int TDMDoc::LancarMovimentoCaixa(int caixa, int empresa, const QString &status, const QString &observacao,
                                 const QString &tipo, const Decimal &valor, const QDateTime &dataConciliacao,
                                 const QDateTime &dataLancamento, int conta, int tipoMovimento, int devolvido)
{
    TDMCxmv *m = Movimento();
    m->Inserir();
    TQuery &mv = m->Q;
    campoDoc(&mv, "cxmvempparcod")->SetAsInteger(empresa);
    campoDoc(&mv, "cxmvtcxmvcod")->SetAsInteger(tipoMovimento);
    campoDoc(&mv, "cxmvnumdoc")->SetValue(campoDoc(&Q, "docnum")->Value());
    campoDoc(&mv, "cxmvtipo")->SetAsString(tipo);
    campoDoc(&mv, "cxmvcxcod")->SetAsInteger(caixa);
    campoDoc(&mv, "cxmvdlanc")->SetAsDateTime(dataLancamento);
    campoDoc(&mv, "cxmvfunparcod")->SetAsInteger(CodigoUsuario);
    // Rounded half-even to 4 places. Example: 10.12345 becomes 10.1234.
    campoDoc(&mv, "cxmvv")->SetAsDecimal(valor.round(4, kv::Rounding::HalfEven));
    campoDoc(&mv, "cxmvdsis")->SetAsDateTime(dataLancamento);
    campoDoc(&mv, "cxmvsta")->SetAsString(status);
    campoDoc(&mv, "cxmv_conta_id")->SetAsInteger(conta);
    campoDoc(&mv, "cxmv_cc_id")->SetValue(campoDoc(&Q, "doc_cc_id")->Value());
    campoDoc(&mv, "cxmvdoccod")->SetValue(campoDoc(&Q, "doccod")->Value());
    campoDoc(&mv, "cxmv_d_conc")->SetAsDateTime(dataConciliacao);
    campoDoc(&mv, "cxmvtccod")->SetValue(campoDoc(&Q, "doctccod")->Value());
    campoDoc(&mv, "cxmvobs")->SetAsString(observacao);
    // A positive devolvido links the new posting to the movement it reverses; 0 leaves the link
    // empty.
    if (devolvido > 0)
        campoDoc(&mv, "cxmv_estorno_cxmvcod")->SetAsInteger(devolvido);
    m->Gravar(false);
    return campoDoc(&mv, "cxmvcod")->AsInteger();
}

// Collects one counter-posting per movement to give back, then checks and posts each one.
// valorInformado is used only outside the write-off case. When no movement qualifies nothing is
// posted and nothing is thrown.
void TDMDoc::LancarEstorno(TipoEstorno tipo, bool dataDoMovimento, QDateTime data, const QString &lado,
                           const Decimal &valorInformado, const QSet<int> &juntos, int ligado)
{
    const QDateTime agora = DataHoraServidor();
    const QString notaFiscal = textoDoc(&Q, "doc_notafiscal");
    const int documento = campoDoc(&Q, "doccod")->AsInteger();
    const int empresa = campoDoc(&Q, "docempparcod")->AsInteger();
    // One counter-posting per movement that goes back, on its register.
    struct Contrapartida {
        int movimento = 0;
        int caixa = 0;
        QDateTime data;
        Decimal valor;
        QString direcao;
    };
    std::vector<Contrapartida> contrapartidas;
    // Any side other than receivables is treated as payables.
    const bool pagar = lado != kv::LadoReceber;
    if (tipo == EstornoBaixa) {
        // The one rule of a write-off's reversal: every movement it posted
        // (a card's fee too), each by its own value (whatever the grid shows
        // now), or the document's own paid value when the movement settled
        // others; refused as on every route.
        for (const kv::MovimentoBaixa &m : kv::DecideEstornoBaixa(documento, empresa, juntos).movimentos)
            contrapartidas.push_back({m.codigo, m.caixa, dataDoMovimento ? m.dia.startOfDay() : data, m.devolver,
                                      m.tipo == QLatin1String("D") ? QStringLiteral("C") : QStringLiteral("D")});
    } else {
        // The advance's or custody's money in effect: the newest movement no
        // later write-off marked as legacy and not given back yet, the
        // credit (the debit on the payables side) before its fees.
        const QString direcao = tipo == EstornoCustodia && pagar ? QStringLiteral("C") : QStringLiteral("D");
        const kv::DinheiroDocumento dinheiro = kv::DinheiroDoDocumento(empresa, documento, ligado);
        const kv::MovimentoDinheiro *vivo = nullptr;
        for (const kv::MovimentoDinheiro &m : dinheiro.movimentos) {
            if (m.legado || m.DevolvidoInteiro())
                continue;
            // The last movement in list order whose tipo differs from direcao wins, and one whose
            // tipo equals it wins only when none differs. Example with direcao D: C(10) then D(11)
            // keeps C(10).
            if (!vivo || (m.tipo != direcao) >= (vivo->tipo != direcao))
                vivo = &m;
        }
        if (vivo)
            contrapartidas.push_back({vivo->codigo, vivo->caixa, dataDoMovimento ? vivo->dia.startOfDay() : data,
                                      valorInformado, direcao});
    }
    // Each counter-posting needs a register that exists and is open on its date, a configured
    // account and a positive value. A failure throws, and the caller's transaction undoes the
    // earlier postings.
    for (const Contrapartida &c : contrapartidas) {
        const auto registro = AbreConsulta(QStringLiteral("select cxcod, cxdes from cx where cxcod =:0"), c.caixa);
        if (registro->IsEmpty())
            throw Exception(QStringLiteral("O código do caixa onde documento: ") + notaFiscal + QStringLiteral(" é :")
                            + kQuebraDoc + QStringLiteral("Mas não foi possível encontrá-lo"));
        if (!TDMCx::CaixaAbertoNaData(c.caixa, c.data))
            throw Exception(QStringLiteral("Estorno para o documento: ") + notaFiscal
                            + QStringLiteral(" não permitido. ") + kQuebraDoc + QStringLiteral("Caixa ")
                            + QString::number(c.caixa) + QStringLiteral(" - ") + textoDoc(registro.get(), "cxdes")
                            + QStringLiteral(" está fechado ") + kQuebraDoc + QStringLiteral("Dt. p/ Estorno: ")
                            + DataDocBr(c.data));
        int conta = 0;
        switch (tipo) {
        case EstornoBaixa:
            // Entrada for a debit given back (a payment, a card's fee),
            // saída for a credit.
            conta = kv::ContaEstornoBaixa(c.direcao == QLatin1String("C"));
            break;
        case EstornoAntecipacao:
            // The advance's reversal account comes from the company's configuration.
            conta = RetornaValor(QStringLiteral("select confcontaestornoantecip from conf where confempparcod = :0"),
                                 empresa)
                        .toInt();
            if (conta <= 0)
                throw Exception(QStringLiteral("É necessário configurar a conta de Estorno de Antecipação."));
            break;
        case EstornoCustodia:
            // Found by description: an entry account on payables, an exit account on receivables.
            conta = ContaPorDescricao(QStringLiteral("ESTORNO DE CUSTODIA DE CHEQUE"),
                                      pagar ? QStringLiteral("E") : QStringLiteral("S"));
            if (conta <= 0)
                throw Exception(pagar ? QStringLiteral("É necessário configurar uma conta de Entrada 'ESTORNO DE "
                                                       "CUSTODIA DE CHEQUE'.")
                                      : QStringLiteral("É necessário configurar uma conta de Saída 'ESTORNO DE "
                                                       "CUSTODIA DE CHEQUE'."));
            break;
        }
        // Checked after the account, so a missing account is reported before a zero value.
        if (c.valor <= Decimal(0))
            throw Exception(QStringLiteral("O valor do Estorno deve ser maior que zero."));
        // Posted with status B and type EL, linked to the movement it gives back.
        LancarMovimentoCaixa(c.caixa, empresa, QStringLiteral("B"), QStringLiteral("Movimento lançado referente a estorno"),
                             c.direcao, c.valor, c.data, agora, conta, kv::TipoMovimentoCaixa(QStringLiteral("EL")),
                             c.movimento);
    }
}

// Posts the reversal first and then returns the document in Q to an open state. The caller must
// have opened the document and holds the transaction.
void TDMDoc::EstornarDocumento(TipoEstorno tipo, bool dataDoMovimento, const QDateTime &data, const QString &lado,
                               const Decimal &valor, const QSet<int> &juntos)
{
    LancarEstorno(tipo, dataDoMovimento, data, lado, valor, juntos);
    const int documento = campoDoc(&Q, "doccod")->AsInteger();
    const int empresa = campoDoc(&Q, "docempparcod")->AsInteger();
    // A write-off's reversal gives the document back as the write-off found
    // it, from what it kept; the save below adds the history row.
    if (tipo == EstornoBaixa && !kv::RestauraDocumentoBaixa(documento, empresa).isEmpty()) {
        Abrir(QVariantList{documento, empresa});
        Editar();
        if (!Gravar(false))
            throw Exception(Mensagens.join(QLatin1Char('\n')));
        return;
    }
    // Otherwise the document takes the newest history status that is not settled, advanced, EX or
    // blank.
    QString status = RetornaValor(QStringLiteral("select docsdocsta from docs where docsdoccod=:0 and "
                                                 "docsdocempparcod=:1 and trim(docsdocsta) not in ('BA','AN','EX','') "
                                                 "order by docsd desc limit 1"),
                                  QVariantList{campoDoc(&Q, "doccod")->AsInteger(), campoDoc(&Q, "docempparcod")->AsInteger()})
                         .toString()
                         .trimmed();
    // No such history leaves it launched, as a fresh document.
    if (status.isEmpty())
        status = kv::StatusDoc::Lancado;
    Editar();
    campoDoc(&Q, "docsta")->SetAsString(status);
    campoDoc(&Q, "docdbai")->Clear();
    // A reopened document is not paid.
    if (tipo == EstornoBaixa)
        campoDoc(&Q, "docdpag")->Clear();
    // Interest and discount of the write-off are zeroed, so a later write-off starts from the face
    // value.
    campoDoc(&Q, "docjurosb")->SetAsInteger(0);
    campoDoc(&Q, "docdescb")->SetAsInteger(0);
    if (!Gravar(false))
        throw Exception(Mensagens.join(QLatin1Char('\n')));
}

// Runs one reversal per row in a single transaction. Every row must still have the given status
// under its lock, otherwise nothing is reversed. The callback sees each row after its document is
// opened into Q, and any exception rolls back the whole batch.
void TDMDoc::ProcessarEstornos(TDataSet *documentos, const QString &status, const QString &operacao,
                               const std::function<void(TDataSet *)> &estorno)
{
    TControleTransacao::IniciarTransacao(&m_lote);
    try {
        // Two workstations reversing one document: the second finds it
        // reversed already and posts no second reversal.
        ExigirStatus(
            documentos, [&status](const QString &s) { return s == status; }, operacao + QStringLiteral(" do documento: "),
            QStringLiteral(" já foi estornada."));
        for (documentos->First(); !documentos->Eof(); documentos->Next()) {
            AbrirDaLinha(documentos);
            estorno(documentos);
        }
        TControleTransacao::ConfirmarTransacao(&m_lote);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&m_lote);
        throw;
    }
}

// The write-off reversal of each row takes its date from dtconciliacao. valor_pag is passed along,
// but the write-off branch of LancarEstorno uses each movement's own value.
bool TDMDoc::EstornarBaixas(TDataSet *documentos, const QString &lado)
{
    // The documents of a grouped movement go back together when all are
    // marked: the codes of the batch, by company.
    std::map<int, QSet<int>> juntos;
    // Every document of the batch is listed under its company before any reversal, so each row
    // sees all codes marked with it.
    for (documentos->First(); !documentos->Eof(); documentos->Next())
        juntos[campoDoc(documentos, "docempparcod")->AsInteger()].insert(campoDoc(documentos, "doccod")->AsInteger());
    ProcessarEstornos(documentos, kv::StatusDoc::Baixado, QStringLiteral("A baixa"),
                      [this, &lado, &juntos](TDataSet *linha) {
        EstornarDocumento(EstornoBaixa, false, campoDoc(linha, "dtconciliacao")->AsDateTime(), lado,
                          campoDoc(linha, "valor_pag")->AsDecimal(),
                          juntos[campoDoc(linha, "docempparcod")->AsInteger()]);
    });
    return true;
}

// Advances go back with no side. mesmaDataConciliacao takes each movement's own day instead of
// data.
bool TDMDoc::EstornarAntecipacoes(TDataSet *documentos, bool mesmaDataConciliacao, const QDateTime &data)
{
    ProcessarEstornos(documentos, kv::StatusDoc::Antecipado, QStringLiteral("A antecipação"),
                      [this, mesmaDataConciliacao, &data](TDataSet *linha) {
        EstornarDocumento(EstornoAntecipacao, mesmaDataConciliacao, data, QString(),
                          campoDoc(linha, "valor_pag")->AsDecimal());
    });
    return true;
}

// Cancels the document in Q. A settled title first reverses its write-off, then the advance or
// custody money it held before. Every posting happens in one transaction with the new status. The
// result is what Gravar reported.
bool TDMDoc::CancelarDocumento()
{
    // Posting and status in one transaction: a refused reversal leaves the
    // document as it was.
    TControleTransacao::IniciarTransacao(&m_lote);
    bool gravado = false;
    try {
        const QDateTime agora = DataHoraServidor();
        const QString lado = kv::LadoDocumento(textoDoc(&Q, "doctipo"));
        const QString status = textoDoc(&Q, "docsta").trimmed();
        const Decimal valor = campoDoc(&Q, "docv")->AsDecimal();
        // A settled title gives back what its write-off posted (nothing from
        // custody, a card's credit and fee from an advance), and then the
        // advance's or the custody's money it held before, as an advanced or
        // custodied title does: the movement its link named before the
        // write-off. The title stays as the write-off left it, and what the
        // write-off kept (docbai) stays too: a restoration brings the
        // write-off back, and its reversal still returns the title to how it
        // stood before it.
        const int documento = campoDoc(&Q, "doccod")->AsInteger();
        const int empresa = campoDoc(&Q, "docempparcod")->AsInteger();
        const bool baixado = status == kv::StatusDoc::Baixado;
        // Example: a title at BA whose status before the write-off was AN gets the write-off's
        // reversal and then the advance's, the latter taken from the movement named by ligado.
        const QString origem = baixado ? kv::StatusAntesDaBaixa(documento, empresa) : status;
        const int ligado = baixado ? kv::LigacaoAntesDaBaixa(documento, empresa) : 0;
        if (baixado)
            LancarEstorno(EstornoBaixa, true, agora, lado, valor);
        if (origem == kv::StatusDoc::Antecipado)
            LancarEstorno(EstornoAntecipacao, true, agora, QString(), valor, {}, ligado);
        else if (origem == kv::StatusDoc::Custodia)
            LancarEstorno(EstornoCustodia, true, agora, lado, valor, {}, ligado);
        // Status and time are set only after every reversal has been posted without error.
        Editar();
        campoDoc(&Q, "docsta")->SetAsString(kv::StatusDoc::Cancelado);
        campoDoc(&Q, "docdsta")->SetAsDateTime(agora);
        gravado = Gravar(false);
        TControleTransacao::ConfirmarTransacao(&m_lote);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&m_lote);
        throw;
    }
    return gravado;
}

// The newest history status different from the current one, trimmed. It is empty when there is
// none.
QString TDMDoc::StatusAnterior()
{
    return RetornaValor(QStringLiteral("select docsdocsta from docs where docsdoccod =:0 and docsdocempparcod =:1 "
                                       "and docsdocsta <> :2 order by docsd desc limit 1"),
                        QVariantList{campoDoc(&Q, "doccod")->AsInteger(), campoDoc(&Q, "docempparcod")->AsInteger(),
                                     textoDoc(&Q, "docsta")})
        .toString()
        .trimmed();
}

// Restores a cancelled document to its previous status and, when that status is a settled one,
// brings its movements back. Any other status returns false before a transaction opens.
bool TDMDoc::ReativarDocumento()
{
    const QDateTime agora = DataHoraServidor();
    if (textoDoc(&Q, "docsta").trimmed() != kv::StatusDoc::Cancelado)
        return false;
    TControleTransacao::IniciarTransacao(&m_lote);
    bool gravado = false;
    try {
        QString status = StatusAnterior();
        // A document with no earlier status is open, as a reversal leaves it:
        // a blank status would hide it from every list.
        if (status.isEmpty())
            status = kv::StatusDoc::Lancado;
        Editar();
        campoDoc(&Q, "docsta")->SetAsString(status);
        campoDoc(&Q, "docdsta")->SetAsDateTime(agora);
        campoDoc(&Q, "docdbai")->SetAsDateTime(agora);
        // The status is saved before the movements, inside the same transaction, so a closed
        // register below undoes the reactivation as well.
        gravado = Gravar(false);
        if (StatusBaixado(status)) {
            struct Restaurado {
                int codigo;
                int caixa;
                QDateTime conciliacao;
                QString sigla;
            };
            std::vector<Restaurado> movimentos;
            const int empresa = campoDoc(&Q, "docempparcod")->AsInteger();
            // Legacy movements stay as they are; each other movement of the document is restored
            // on its own day.
            for (const kv::MovimentoDinheiro &m : MovimentosComDocumento(empresa, campoDoc(&Q, "doccod")->AsInteger()))
                if (!m.legado)
                    movimentos.push_back({m.codigo, m.caixa, m.dia.startOfDay(), m.sigla});
            for (const Restaurado &r : movimentos) {
                // The register must be open on the movement's day, otherwise the whole
                // reactivation stops and the message tells the user to reverse the closing first.
                if (!TDMCx::CaixaAbertoNaData(r.caixa, r.conciliacao))
                    throw Exception(QStringLiteral("O Movimento: ") + QString::number(r.codigo)
                                    + QStringLiteral(", não pode ser estornado pois ") + kQuebraDoc
                                    + QStringLiteral(" seu caixa: ") + QString::number(r.caixa)
                                    + QStringLiteral(",  está fechado para a data de conciliação: ")
                                    + DataDocBr(r.conciliacao) + kQuebraDoc
                                    + QStringLiteral("Estorno o fechamento (na data de conciliação informada) e tente "
                                                     "estornar o cancelamento novamente."));
                // A reversal posting is itself undone; the reversed one is in
                // effect again.
                const QString novo = r.sigla == QLatin1String("EL") ? QStringLiteral("X") : QStringLiteral("B");
                TDMCxmv *mv = Movimento();
                mv->Abrir(QVariantList{r.codigo, empresa});
                mv->Editar();
                campoDoc(&mv->Q, "cxmvsta")->SetAsString(novo);
                campoDoc(&mv->Q, "cxmvobs")->SetAsString(QStringLiteral("Movimento alterado para ") + novo
                                                     + QStringLiteral(" no estorno de cancelamento do documento."));
                mv->Gravar(false);
            }
        }
        TControleTransacao::ConfirmarTransacao(&m_lote);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&m_lote);
        throw;
    }
    return gravado;
}
