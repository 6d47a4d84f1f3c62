#pragma once
// A refused memo (a mandatory reason left empty): the exception carries the
// memo so that its handler puts the focus back there.

#include "platform/db/Exceptions.h"

namespace kv {
class MemoBase;
}

class TExcecaoMemo : public Exception
{
public:
    // With `foco` the memo gets the focus while the exception is built.
    TExcecaoMemo(const QString &mensagem, kv::MemoBase *memo, bool foco);
    kv::MemoBase *Memo() const { return m_memo; }

private:
    kv::MemoBase *m_memo;
};

// Focus back in the memo, then the message as a warning.
void TratarExcecaoMemo(const TExcecaoMemo &e);

class Validar
{
public:
    Validar() = delete;

    // Raises TExcecaoMemo when the memo's whole text is empty (blanks or a
    // line break count as text), with `mensagem` or, when that is empty,
    // "Preencha o campo: " and the memo's hint.
    static void MemoNaoVazio(kv::MemoBase *memo, const QString &mensagem, bool foco);
};
