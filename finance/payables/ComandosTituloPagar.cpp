/*
 * Answers which documents a saved payable title has, and deletes a title. A title is deleted by
 * cancelling its open documents and marking every instalment 'X'. Both functions reach the
 * documents through the cde link rows that tie them to the title's instalments. The deletion runs
 * in a single transaction under one owner key. It locks the documents first, so a write-off found
 * at that point stops it before anything is written.
 */
#include "finance/payables/ComandosTituloPagar.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace comandostitulopagar {

// The shared prefix ends in "and ", so each query appends exactly one status condition. :0 is the
// title and :1 is the company.
const QString kDocumentosTitulo = QStringLiteral("select cdecprpgcprcod from cde join doc on cdecprpgcprcod = :0 and "
                                           "cdecprpgcprempparcod = :1 and doccod = cdedoccod and docempparcod = "
                                           "cdecprpgcprempparcod and ");

// One owner for the deletion's transaction.
const char kExclusaoTitulo = 0;

} // namespace comandostitulopagar

namespace kv {

using namespace comandostitulopagar;

DocumentosTituloPagar SituacaoDocumentosTitulo(int empresa, int titulo)
{
    const QVariantList chave{titulo, empresa};
    DocumentosTituloPagar s;
    // These are three independent existence checks, so more than one flag can be true for the same
    // title.
    s.vivo = ExisteRegistro(kDocumentosTitulo + QStringLiteral("docsta not in ('EX','BA')"), chave);
    s.baixado = ExisteRegistro(kDocumentosTitulo + QStringLiteral("docsta = 'BA'"), chave);
    s.aberto = ExisteRegistro(kDocumentosTitulo + QStringLiteral("docsta in ('LA','AN')"), chave);
    return s;
}

bool ExcluiTituloPagar(int empresa, int titulo)
{
    const QVariantList chave{titulo, empresa};
    // The same owner key must be passed to start, confirm and undo, or the transaction is not
    // closed.
    TControleTransacao::IniciarTransacao(&kExclusaoTitulo);
    try {
        // Locked in code order, so that a write-off of one of them on another
        // workstation either ends before this looks or waits for it.
        const auto docs = AbreConsulta(QStringLiteral("select doccod, docsta from doc where docempparcod = :0 and "
                                                      "doccod in (select cdedoccod from cde where cdecprpgcprcod = :1 "
                                                      "and cdecprpgcprempparcod = :2) order by doccod for update"),
                                       QVariantList{empresa, titulo, empresa});
        // Codes of documents to cancel, collected while scanning so that no update runs before
        // every document has been checked.
        QVariantList abertos;
        for (; !docs->Eof(); docs->Next()) {
            const QString situacao = docs->FieldByName(QStringLiteral("docsta"))->AsString().trimmed();
            // A written-off document rolls back and returns before any update, so the title stays
            // untouched.
            if (situacao == StatusDoc::Baixado) {
                TControleTransacao::DesfazerTransacao(&kExclusaoTitulo);
                return false;
            }
            // Only documents with the Lancado status are cancelled. Documents in any other status
            // keep it.
            if (situacao == StatusDoc::Lancado)
                abertos << docs->FieldByName(QStringLiteral("doccod"))->AsInteger();
        }
        // One server timestamp is used for every status change and history row, so they all agree.
        const QDateTime agora = DataHoraServidor();
        for (const QVariant &codigo : abertos) {
            ExecutaSQL(QStringLiteral("update doc set docsta='EX' , docdsta=:0 where docempparcod = :1 and doccod = :2"),
                       QVariantList{agora, empresa, codigo});
            InsereHistoricoDocumento(empresa, codigo.toInt(), StatusDoc::Cancelado, agora,
                                     FuncionarioUsuario().toInt());
        }
        // Every instalment of the title gets 'X'; the title row itself is not updated.
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta='X' where cprpgcprcod=:0 and cprpgcprempparcod=:1"), chave);
        TControleTransacao::ConfirmarTransacao(&kExclusaoTitulo);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&kExclusaoTitulo);
        throw;
    }
    return true;
}

} // namespace kv
