/*
 * Keeps one shared draft slot for the other-outgoing-invoice screen, made of a claim row in
 * nfrascunho and an nf header with code 0 plus its nfi items. TomaRascunho claims the slot with a
 * single conditional upsert. DonoDoRascunho and TextoRascunhoOcupado name whoever holds it.
 * LiberaRascunho drops the claim only while no header is kept, so an existing draft stays tied to
 * whoever wrote it. DescartaRascunho and GravaRascunho each write inside a TControleTransacao
 * transaction, which they roll back and rethrow on any exception.
 */
#include "invoicing/issue/RascunhoOutrasNFs.h"
#include "invoicing/issue/GravacaoOutrasNFs.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QRandomGenerator>
#include <QVariantList>

namespace rascunhooutrasnfs {

// Taken when nobody holds the slot, when the same user and company do, or
// when its holder's session is gone and no draft is kept; never while code 0
// holds a draft another user or company wrote. A second workstation's
// statement waits for the first one's row and then finds it taken.
const char *const kSqlToma = R"(insert into nfrascunho as r (nfrascod, nfrasusuparcod, nfrasempparcod, nfrascadhorario)
select 0, :0, :1, localtimestamp
 where not exists (select 1 from nf where nfcod = 0 and nfcadusuparcod is not null
                      and (nfcadusuparcod <> :2 or nfempparcod <> :3))
on conflict (nfrascod) do update
   set nfrasusuparcod = excluded.nfrasusuparcod, nfrasempparcod = excluded.nfrasempparcod,
       nfrascadhorario = excluded.nfrascadhorario
 where (r.nfrasusuparcod = excluded.nfrasusuparcod and r.nfrasempparcod = excluded.nfrasempparcod)
    or (not exists (select 1 from nf where nfcod = 0)
        and not f_usuario_em_sessao(r.nfrasusuparcod, r.nfrasempparcod))
returning nfrasusuparcod)";

// The holder comes from the claim row first, then from the writer and company of the code-0
// header, and is otherwise 0. The company name is the trimmed trade name unless it is blank; for
// example, a parfan of '  ' becomes null through nullif and pardes is used instead.
const char *const kSqlDono = R"(select u, e, coalesce((select pardes from par where parcod = u), ''),
  coalesce((select coalesce(nullif(trim(parfan), ''), pardes) from par where parcod = e), '')
from (select coalesce((select nfrasusuparcod from nfrascunho where nfrascod = 0),
                      (select nfcadusuparcod from nf where nfcod = 0), 0) as u,
             coalesce((select nfrasempparcod from nfrascunho where nfrascod = 0),
                      (select nfempparcod from nf where nfcod = 0), 0) as e) d)";

// This is appended to the code-0 deletes so that they only match while the claim row belongs to
// the :0 user and the :1 company; otherwise they delete nothing and raise no error.
const char *const kSqlDoDono = " and exists (select 1 from nfrascunho where nfrascod = 0 and nfrasusuparcod = :0 and "
                               "nfrasempparcod = :1)";

} // namespace rascunhooutrasnfs

namespace kv {

bool TomaRascunho(int usuario, int empresa)
{
    using namespace rascunhooutrasnfs;
    // Parameters :0 and :1 fill the inserted row, and :2 and :3 feed the guard against a draft
    // from someone else. The returning clause yields a row only when the statement inserted or
    // updated the claim, so a filtered select or a skipped conflict update gives false.
    return ExisteRegistro(QString::fromUtf8(kSqlToma), QVariantList{usuario, empresa, usuario, empresa});
}

DonoRascunho DonoDoRascunho()
{
    using namespace rascunhooutrasnfs;
    // A missing row gives an empty list, and value() outside the list gives an empty QVariant, so
    // every field falls back to 0 or an empty string.
    const QVariantList v = RetornaValor(QString::fromUtf8(kSqlDono)).toList();
    DonoRascunho d;
    d.usuario = v.value(0).toInt();
    d.empresa = v.value(1).toInt();
    d.nomeUsuario = v.value(2).toString().trimmed();
    d.nomeEmpresa = v.value(3).toString().trimmed();
    return d;
}

QString TextoRascunhoOcupado(const DonoRascunho &dono)
{
    using namespace rascunhooutrasnfs;
    // The placeholders are, in order: user name, user code, company name and company code.
    return QStringLiteral("Existe uma nota sendo digitada nesta tela por %1 (%2) na empresa %3 (%4).\r\nSomente esse "
                          "usuário pode recuperá-la ou excluí-la; novas notas poderão ser digitadas aqui quando ele "
                          "gravar ou descartar a nota.")
        .arg(dono.nomeUsuario)
        .arg(dono.usuario)
        .arg(dono.nomeEmpresa)
        .arg(dono.empresa);
}

void LiberaRascunho(int usuario, int empresa)
{
    using namespace rascunhooutrasnfs;
    // The "not exists" check keeps the claim while a code-0 header exists, so the writer keeps the
    // right to recover or discard it.
    ExecutaSQL(QStringLiteral("delete from nfrascunho where nfrascod = 0 and nfrasusuparcod = :0 and nfrasempparcod = "
                              ":1 and not exists (select 1 from nf where nfcod = 0)"),
               QVariantList{usuario, empresa});
}

bool ExisteRascunho()
{
    using namespace rascunhooutrasnfs;
    return RetornaValor(QStringLiteral("select count(nfcod) as nfcod from nf where nfcod = :0"), 0).toInt() > 0;
}

void DescartaRascunho(int usuario, int empresa, int codigo)
{
    using namespace rascunhooutrasnfs;
    // The address of this static is the owner token given to each TControleTransacao call.
    static int dono;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        const QVariantList chave{usuario, empresa};
        // This deletes nothing unless the slot is claimed by this user and company.
        ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod = 0") + QString::fromLatin1(kSqlDoDono), chave);
        ExecutaSQL(QStringLiteral("delete from nf where nfcod = 0") + QString::fromLatin1(kSqlDoDono), chave);
        // A code of 0 means there is no separately coded draft, so only the slot is cleared.
        if (codigo != 0) {
            const QVariantList rascunho{codigo, usuario};
            // The items are deleted first because their "exists" check reads the header; deleting
            // the header first would leave these items behind.
            ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod = :0 and exists (select 1 from nf where nfcod = "
                                      "nfinfcod and nfnum = 0 and nfcadusuparcod = :1)"),
                       rascunho);
            // The checks nfnum = 0 and the writer leave numbered invoices and other users' drafts
            // untouched.
            ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0 and nfnum = 0 and nfcadusuparcod = :1"), rascunho);
        }
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

void GravaRascunho(TQuery &nf, TQuery &nfi, TQuery &nfe, const QString &tipoFrete, bool notaGravada)
{
    using namespace rascunhooutrasnfs;
    // A header that is not in insert or edit is put into edit and receives a new code.
    const bool editando = nf.State() == dsInsert || nf.State() == dsEdit;
    if (!editando)
        nf.Edit();
    // The new code is a random value below one million, negated.
    const int codigo = editando ? nf.FieldByName(QStringLiteral("nfcod"))->AsInteger()
                                : -int(QRandomGenerator::global()->bounded(1000000));
    nf.FieldByName(QStringLiteral("nfcod"))->SetAsInteger(codigo);
    // The registration timestamp becomes both the issue date and the exit time.
    const QDateTime cadastro = nf.FieldByName(QStringLiteral("nfcadhorario"))->AsDateTime();
    nf.FieldByName(QStringLiteral("nfdtemi"))->SetAsDateTime(cadastro);
    nf.FieldByName(QStringLiteral("nfhrsai"))->SetAsTime(cadastro.time());
    // A stored invoice keeps its number: the draft is written over it.
    if (!notaGravada) {
        // The header gets number 0 and an empty series; these are the values DescartaRascunho
        // matches with nfnum = 0.
        nf.FieldByName(QStringLiteral("nfnum"))->SetAsInteger(0);
        nf.FieldByName(QStringLiteral("nfserie"))->SetAsString(QStringLiteral(""));
    }
    nf.FieldByName(QStringLiteral("nftipofrete"))->SetAsString(tipoFrete);
    nf.Post();

    // Only the current item row is stamped, with the header's code, the session company and the
    // server time.
    if (nfi.Active() && !nfi.IsEmpty()) {
        nfi.Edit();
        nfi.FieldByName(QStringLiteral("nfinfcod"))->SetAsInteger(codigo);
        nfi.FieldByName(QStringLiteral("nfinfempparcod"))->SetAsInteger(CodigoEmpresa);
        nfi.FieldByName(QStringLiteral("nficadhorario"))->SetAsDateTime(DataHoraServidor());
        nfi.Post();
    }

    static int dono;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // Written over a stored invoice: only while it may still be edited.
        if (notaGravada)
            TravaOutraNFEditavel(codigo);
        nf.ApplyUpdates();
        if (nfi.UpdatesPending())
            nfi.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    // The caches are committed only after the transaction is confirmed; when it throws, they still
    // hold the pending changes.
    nf.CommitUpdates();
    nfi.CommitUpdates();
    // The header goes back into edit so that typing can go on against the saved row.
    nf.Edit();
    if (nfe.Active())
        nfe.Edit();
}

} // namespace kv
