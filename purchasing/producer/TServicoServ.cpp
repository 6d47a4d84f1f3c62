/*
 * Saves and deletes a utility bill kept in the data module's two cached queries, the header QServ
 * and its items QServI. Gravar marks the header invoiced, sums the items' taxes into it and posts
 * it. It then stamps the header's code on the items that lack one. In one transaction it applies
 * both caches, writes the observation and has lancaPagar create the payable. The caches are
 * committed only after that transaction is confirmed. Excluir works on the stored rows alone,
 * inside its own transaction: it locks the bill and its documents, reads their status again, and
 * only then marks them deleted.
 */
#include "purchasing/producer/TServicoServ.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/payables/TitulosPagar.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "purchasing/producer/ContaConsumo.h"
#include "purchasing/producer/TDMServ.h"

#include <QVariantList>

TServicoServ::TServicoServ(TDMServ *dm) : DM(dm) {}

// Walks every item row and writes four sums onto the header: the ICMS value and base, and the
// ICMS-ST value and base. With no items, all four are written as zero. Gravar calls it after
// putting the header in edit or insert mode.
void TServicoServ::TotalizaImpostos()
{
    using kv::Decimal;
    TQuery &itens = DM->QServI;
    Decimal vl, bc, vlst, bcst;
    kv::PercorreLinhas(itens, [&] {
        vl += kv::DecimalCampo(itens, "servivlicms");
        bc += kv::DecimalCampo(itens, "servibcicms");
        vlst += kv::DecimalCampo(itens, "servivlicmsst");
        bcst += kv::DecimalCampo(itens, "servibcicmsst");
    });
    TQuery &serv = DM->QServ;
    const std::pair<const char *, Decimal> totais[] = {
        {"servvlicms", vl}, {"servbcicms", bc}, {"servvlicmsst", vlst}, {"servbcicmsst", bcst}};
    for (const auto &[campo, valor] : totais)
        serv.FieldByName(QString::fromLatin1(campo))->SetAsDecimal(valor);
}

void TServicoServ::Gravar(const QDate &vencimento)
{
    const auto define = [](TDataSet &ds, const char *campo, const QVariant &valor) {
        ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    };
    TQuery &serv = DM->QServ;
    TQuery &itens = DM->QServI;
    // A save that failed left the header posted in the cache.
    if (serv.State() == dsBrowse && serv.UpdatesPending())
        serv.Edit();
    define(serv, "servsta", QStringLiteral("FT"));
    TotalizaImpostos();
    // The header is posted before its code is read, so the items can be linked to the code the
    // posted row carries.
    serv.Post();
    const int servcod = kv::InteiroCampo(serv, "servcod");
    kv::PercorreLinhas(itens, [&] {
        // Only items without a positive header code are stamped. On a save tried again after a
        // failure, the items stamped the first time are left as they are.
        if (kv::InteiroCampo(itens, "serviservcod") > 0)
            return;
        itens.Edit();
        define(itens, "serviservcod", servcod);
        itens.Post();
    });
    // The caches are applied inside the transaction but committed only after it is confirmed.
    // After a rollback their pending updates are still there to be applied again.
    TControleTransacao::IniciarTransacao(this);
    try {
        serv.ApplyUpdates();
        itens.ApplyUpdates();
        if (Observacao != ObservacaoCarregada)
            ExecutaSQL(QStringLiteral("update serv set servobs = :0 where servcod = :1"), QVariantList{Observacao, servcod});
        lancaPagar(vencimento);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The saved observation is recorded only after the commit, so a failed save writes it again on
    // the next attempt.
    ObservacaoCarregada = Observacao;
    serv.CommitUpdates();
    itens.CommitUpdates();
}

// Builds one payable title of type CPF for the bill's total, with one instalment due on the chosen
// date. It also writes one document for that instalment, unless the company requires payables to
// wait for authorisation; then the title and instalment are 'P' and no document is written.
void TServicoServ::lancaPagar(const QDate &vencimento)
{
    const TQuery &serv = DM->QServ;
    const int empresa = kv::InteiroCampo(serv, "servempparcod");
    const bool autorizacao = kv::PagarExigeAutorizacao(empresa);
    const int fornecedor = kv::InteiroCampo(serv, "servcliparcod");
    const int numero = kv::InteiroCampo(serv, "servnfnum");
    const QDate emissao = serv.FieldByName(QStringLiteral("servdtemi"))->AsDate();
    const QDateTime agora = DataHoraServidor();
    // The account and cost centre come from the bill's operation. The conta lambda gives no value
    // when the operation row is missing or the column is null.
    const auto contas = AbreConsulta(QStringLiteral("select opnf_conta_id, opnf_cc_id from opnf where opnfcod = :0"),
                                     kv::InteiroCampo(serv, "servopnfcod"));
    const auto conta = [&contas](const char *campo) -> std::optional<int> {
        const TField *f = contas->FieldByName(QString::fromLatin1(campo));
        return contas->IsEmpty() || f->IsNull() ? std::nullopt : std::optional(f->AsInteger());
    };

    kv::TituloPagar t;
    t.empresa = empresa;
    t.codigo = kv::NumeroTituloPagar(empresa);
    t.tipo = QStringLiteral("CPF");
    t.parceiro = t.credor = fornecedor;
    t.documento = numero;
    t.emissao = t.lancamento = QDateTime(emissao, QTime(0, 0));
    t.valor = kv::DecimalCampo(serv, "servvltotal");
    t.funcionario = CodigoUsuario;
    t.notaFiscal = QString::number(numero);
    t.conta = conta("opnf_conta_id");
    t.centroCusto = conta("opnf_cc_id");
    t.situacao = autorizacao ? QStringLiteral("P") : QStringLiteral("A");
    kv::LancaTituloPagar(t);
    // Links the new title back to the bill. Excluir finds the bill's documents through this
    // cprservcod link.
    ExecutaSQL(QStringLiteral("update cpr set cprservcod = :0 where cprcod = :1 and cprempparcod = :2"),
               QVariantList{kv::InteiroCampo(serv, "servcod"), t.codigo, empresa});

    kv::ParcelaPagar p;
    p.empresa = empresa;
    p.titulo = t.codigo;
    p.numero = 1;
    p.valor = t.valor;
    p.vencimento = vencimento;
    p.cobranca = kv::InteiroCampo(serv, "servtccod");
    p.situacao = autorizacao ? QStringLiteral("P") : QStringLiteral("E");
    p.lancamento = t.emissao;
    p.competencia = agora;
    // The competence and the original due date take the server's time, not the due date the user
    // chose.
    p.vencimentoOriginal = agora.date();
    kv::LancaParcelaPagar(p);
    if (autorizacao)
        return;

    kv::DocumentoPagar doc;
    doc.empresa = empresa;
    doc.titulo = t.codigo;
    doc.parcela = 1;
    doc.tipo = QStringLiteral("CPF");
    doc.momento = agora;
    doc.funcionario = CodigoUsuario;
    doc.vencimento = doc.vencimentoOriginal = vencimento;
    doc.valor = t.valor;
    doc.cobranca = p.cobranca;
    doc.credor = fornecedor;
    doc.competencia = agora.date();
    doc.carteira = 1;
    doc.notaFiscal = t.notaFiscal;
    doc.conta = t.conta;
    doc.centroCusto = t.centroCusto;
    doc.emissao = t.emissao;
    kv::LancaDocumentoPagar(doc);
}

// Deletes the bill's row and everything tied to it in one transaction. The status checks run under
// row locks, and a refusal raised by any of them rolls back before anything is written.
void TServicoServ::Excluir(int servcod)
{
    TControleTransacao::IniciarTransacao(this);
    try {
        // The bill's row, then its documents, stay locked to the end: a
        // settlement or a second deletion on another workstation waits, and
        // what it did before is read here.
        const auto bill = AbreConsulta(QStringLiteral("select servsta, servempparcod, ") +
                                           kv::CondicaoContaConsumo(QString::number(CodigoEmpresa)) +
                                           QStringLiteral(" as conta from serv where servcod = :0 for update"),
                                       servcod);
        // No row, or a row already at 'EX', gives the "already deleted" message. A second deletion
        // of the same bill waits on the lock and then takes this path.
        if (bill->IsEmpty() || kv::TextoCampo(*bill, "servsta") == QLatin1String("EX"))
            throw Exception(QString::fromUtf8(kv::MensagemServicoJaExcluido));
        // An invoiced service order (same table, same status) or another
        // company's bill is not this screen's to delete.
        if (!bill->FieldByName(QStringLiteral("conta"))->AsBoolean())
            throw Exception(QString::fromUtf8(kv::MensagemContaConsumoOutra));
        const int empresa = kv::InteiroCampo(*bill, "servempparcod");
        // Ordered by document code, so every transaction locks the same documents in the same
        // order.
        const auto documentos = AbreConsulta(
            QStringLiteral("select doccod, docsta from doc join cde on cdedoccod = doccod and cdecprpgcprempparcod = "
                           "docempparcod join cpr on cdecprpgcprcod = cprcod and cdecprpgcprempparcod = cprempparcod "
                           "where cprservcod = :0 and cprempparcod = :1 order by doccod for update of doc"),
            QVariantList{servcod, empresa});
        // Any document not at 'LA' refuses the whole deletion before any update. For example, one
        // settled document among three stops it.
        for (; !documentos->Eof(); documentos->Next())
            if (kv::TextoCampo(*documentos, "docsta") != QLatin1String("LA"))
                throw Exception(QString::fromUtf8(kv::MensagemFinanceiroServicoAlterado));
        ExecutaSQL(QStringLiteral("update serv set servsta = 'EX' where servcod = :0 "), servcod);
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod in (select cprcod from cpr where "
                                  "cprservcod = :0 and cprempparcod = :1) and cprpgcprempparcod = :2"),
                   QVariantList{servcod, empresa, empresa});
        // First() rewinds the cursor that the check loop left at its end. Each document is then
        // marked deleted and gets its 'EX' history row.
        for (documentos->First(); !documentos->Eof(); documentos->Next()) {
            const QVariantList chave{kv::InteiroCampo(*documentos, "doccod"), empresa};
            ExecutaSQL(QStringLiteral("update doc set docsta = 'EX' where doccod = :0 and docempparcod = :1 "), chave);
            ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                      "values (:0,:1,'EX',now(),:2)"),
                       QVariantList{empresa, chave[0], CodigoUsuario});
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}
