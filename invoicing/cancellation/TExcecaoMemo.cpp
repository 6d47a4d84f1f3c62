/*
 * Raises and handles the exception for an empty mandatory memo, which carries the memo so that its
 * handler can focus it before warning.
 */
#include "invoicing/cancellation/TExcecaoMemo.h"

#include "core/Mensagem.h"
#include "platform/ui/StdCtrls.h"

TExcecaoMemo::TExcecaoMemo(const QString &mensagem, kv::MemoBase *memo, bool foco)
    : Exception(mensagem), m_memo(memo)
{
    // A null memo only skips the focus.
    if (foco && memo)
        memo->SetFocus();
}

void TratarExcecaoMemo(const TExcecaoMemo &e)
{
    if (e.Memo())
        e.Memo()->SetFocus();
    Mensagem(e.Message(), 4);
}

void Validar::MemoNaoVazio(kv::MemoBase *memo, const QString &mensagem, bool foco)
{
    if (!memo->Text().isEmpty())
        return;
    throw TExcecaoMemo(mensagem.isEmpty() ? QStringLiteral("Preencha o campo: ") + memo->Hint() : mensagem, memo, foco);
}
