/*
 * Implements the routines the goal screens share: preparing the goal query over meta, setting up
 * and checking a goal row before its post, saving or deleting that row in a transaction, and the
 * per-row target helpers the target grids use. The usual order is PreparaConsultaMeta once,
 * IniciaNovaMeta on a new row, PreparaGravacaoMeta before the post, and then GravaMetaComItens.
 * GravaMetaComItens applies the cached goal row and passes its code to the screen's item writer,
 * such as GravaAlvosMeta. The transaction is keyed by the `dono` pointer, so its start, confirm
 * and undo all name the same owner.
 */
#include "commercial/goals/RotinasMeta.h"

#include "core/CamposCodigo.h"
#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Forms.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace kv {

void PreparaConsultaMeta(TQuery &query, TUpdateSQL &atualizacao, TDataSource &fonte)
{
    PreparaConsultaCache(query, atualizacao, fonte, "QueryMeta", QStringLiteral("select * from meta where metacod=:0"));
    DefineAtualizacao(atualizacao, QStringLiteral("meta"),
                      {QStringLiteral("metacod"), QStringLiteral("metausuparcod"), QStringLiteral("metahorario"),
                       QStringLiteral("metades"), QStringLiteral("metasta"), QStringLiteral("metadtini"),
                       QStringLiteral("metadtfim"), QStringLiteral("metanumdia"), QStringLiteral("metagrupo"),
                       QStringLiteral("metaitem"), QStringLiteral("metatipopremio"), QStringLiteral("metavlpremio")},
                      {QStringLiteral("metacod")});
    // The last argument marks the field as required. The code is not required because a new goal
    // holds 0 until PreparaGravacaoMeta draws one. It is shown padded to five digits, so 42 reads
    // 00042.
    CampoCadastro(query, QStringLiteral("metacod"), ftInteger, 0, QStringLiteral("Código"), false)
        ->SetDisplayFormat(QStringLiteral("00000"));
    CampoCadastro(query, QStringLiteral("metades"), ftString, 254, QStringLiteral("Descrição"), true);
    // One character. A new goal stores "A" here (see IniciaNovaMeta).
    CampoCadastro(query, QStringLiteral("metasta"), ftString, 1, QStringLiteral("Ativa"), true);
    // Shown with thousands separators and two decimals, so 1234.5 reads 1,234.50.
    CampoCadastro(query, QStringLiteral("metavlpremio"), ftFloat, 0, QStringLiteral("Valor Prêmio"), false)
        ->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

void IniciaNovaMeta(TDataSet *meta, const QDate &inicio, const QDate &fim)
{
    LimpaCodigo(meta->FieldByName(QStringLiteral("metades")));
    meta->FieldByName(QStringLiteral("metacod"))->SetAsInteger(0);
    meta->FieldByName(QStringLiteral("metadtini"))->SetAsDate(inicio);
    meta->FieldByName(QStringLiteral("metadtfim"))->SetAsDate(fim);
    meta->FieldByName(QStringLiteral("metasta"))->SetAsString(QStringLiteral("A"));
}

void PreparaGravacaoMeta(TDataSource *fonte, const QDate &inicio, const QDate &fim, const QString &rotuloGrupo,
                         const QString &rotuloItem)
{
    TDataSet *meta = fonte->DataSet();
    // The fields are written before the date check, which compares the arguments and not the
    // fields. When the check raises, the row therefore already holds these values.
    meta->FieldByName(QStringLiteral("metadtini"))->SetAsDate(inicio);
    meta->FieldByName(QStringLiteral("metadtfim"))->SetAsDate(fim);
    meta->FieldByName(QStringLiteral("metagrupo"))->SetAsString(rotuloGrupo);
    meta->FieldByName(QStringLiteral("metaitem"))->SetAsString(rotuloItem);
    meta->FieldByName(QStringLiteral("metausuparcod"))->SetAsInteger(CodigoUsuario);
    meta->FieldByName(QStringLiteral("metahorario"))->SetAsDateTime(DataHoraServidor());
    // Only an end strictly before the start is refused, so a period that starts and ends on the
    // same day passes.
    if (fim < inicio)
        throw Exception(QStringLiteral("A data de Início deve ser anterior à data de Fim da Meta."));
    // Validation runs first, so a refused row raises before ChaveDaSequencia is reached and draws
    // no sequence value.
    ValidaEGeraSQL(fonte, QStringLiteral("meta"), QStringLiteral("metacod"));
    ChaveDaSequencia(meta, QStringLiteral("metacod"), QStringLiteral("select nextval ('meta_metacod_seq')"));
}

void GravaMetaComItens(TQuery &meta, const void *dono, const std::function<void(int codigo)> &gravaItens)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The pending row is applied first, so the item writer reads the metacod of the stored
        // row, including a code drawn from the sequence for a new goal.
        meta.ApplyUpdates();
        gravaItens(meta.FieldByName(QStringLiteral("metacod"))->AsInteger());
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    // This runs only after the confirm. On failure the cached change is left pending, and the next
    // save applies it again.
    meta.CommitUpdates();
}

bool ExcluiMeta(TQuery &meta, const void *dono)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir essa meta?"), 1) != mrYes)
        return false;
    // The code is read before Delete, because afterwards the cursor no longer stands on this goal.
    const QVariant codigo = meta.FieldByName(QStringLiteral("metacod"))->Value();
    return ComAviso([&] {
        TControleTransacao::IniciarTransacao(dono);
        try {
            // The target rows of the goal are removed before the goal row itself.
            ExecutaSQL(QStringLiteral("delete from metai where metaimetacod =:0"), codigo);
            meta.Delete();
            meta.ApplyUpdates();
            TControleTransacao::ConfirmarTransacao(dono);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(dono);
            // The goal stays on the screen as it was.
            meta.CancelUpdates();
            throw;
        }
        // Drops the cached deletion only once it is committed.
        meta.CommitUpdates();
    });
}

void ConfereAlvoUnico(TDataSet *itens, const QStringList &alvos)
{
    int informados = 0;
    for (const QString &alvo : alvos)
        informados += itens->FieldByName(alvo)->AsDecimal() > Decimal(0) ? 1 : 0;
    if (informados > 1)
        throw Exception(
            QStringLiteral("É permitido informar apenas uma das quatro colunas.\r\nValor - Qtde - Peso - Litro \r\n"));
}

bool TemAlvo(const TDataSet &itens, const QStringList &alvos)
{
    // Returns true on the first target above 0 and stops there.
    for (const QString &alvo : alvos)
        if (itens.FieldByName(alvo)->AsDecimal() > Decimal(0))
            return true;
    return false;
}

void AjustaAlvos(TDataSet *itens, const QStringList &alvos)
{
    bool informado = false;
    for (const QString &alvo : alvos) {
        TField *f = itens->FieldByName(alvo);
        // Zero and negative targets are both cleared. For value 0 and quantity 3, value becomes
        // NULL and quantity stays.
        if (f->AsDecimal() > Decimal(0))
            informado = true;
        else if (!f->IsNull())
            f->Clear();
    }
    // metaigrupocod is the flag GravaAlvosMeta reads. Above 0 means "write this pair"; 0, when the
    // old value was above 0, means "delete it".
    itens->FieldByName(QStringLiteral("metaigrupocod"))
        ->SetAsInteger(informado ? itens->FieldByName(QStringLiteral("grupocod"))->AsInteger() : 0);
}

void RepeteValores(TDataSet &itens, TField *campo, const QVariant &valor, bool sobrescreve, const QStringList &alvos,
                   const QStringList &limpa)
{
    // The current row is kept so the list can return to it after the walk.
    const TBookmark marca = itens.GetBookmark();
    itens.DisableControls();
    try {
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // Without `sobrescreve`, a row that already has any target above 0 keeps its values.
            if (!sobrescreve && TemAlvo(itens, alvos))
                continue;
            itens.Edit();
            // The cleared fields are emptied before the value is set. When `limpa` holds the
            // targets, the repeated one therefore replaces the others instead of adding a second
            // target.
            for (const QString &c : limpa)
                itens.FieldByName(c)->Clear();
            // `campo` belongs to `itens`, so each call writes the row the cursor stands on.
            campo->SetValue(valor);
            itens.Post();
        }
    } catch (...) {
        // A row left half-edited by the failure is cancelled, so the list is not left in edit
        // state when the error propagates.
        if (itens.State() == dsEdit)
            itens.Cancel();
        itens.EnableControls();
        throw;
    }
    // The bookmark is checked first, since the row it marks may no longer be valid.
    if (itens.BookmarkValid(marca))
        itens.GotoBookmark(marca);
    itens.EnableControls();
}

void GravaAlvosMeta(TDataSet &itens, int codigo)
{
    TField *grupo = itens.FieldByName(QStringLiteral("grupocod"));
    TField *item = itens.FieldByName(QStringLiteral("itemcod"));
    TField *metaGrupo = itens.FieldByName(QStringLiteral("metaigrupocod"));
    for (itens.First(); !itens.Eof(); itens.Next()) {
        // The key of metai is the goal code with the row's group and item, in the order of the
        // statements' :0, :1 and :2.
        const QVariantList chave{codigo, grupo->AsInteger(), item->AsInteger()};
        if (metaGrupo->AsInteger() > 0) {
            QVariantList valores = chave;
            // All four targets are sent, NULL ones included, so an update of a stored pair also
            // clears the targets this row no longer has.
            for (const char *alvo : {"metaiobjvl", "metaiobjqt", "metaiobjpeso", "metaiobjlitro"})
                valores << itens.FieldByName(QLatin1String(alvo))->Value();
            // Upsert on pk_metai: a new pair is inserted, and a stored pair gets its four targets
            // overwritten.
            ExecutaSQL(QStringLiteral(
                           "insert into metai (metaimetacod,metaigrupocod,metaiitemcod,metaiobjvl,metaiobjqt,"
                           "metaiobjpeso,metaiobjlitro) values (:0,:1,:2,:3,:4,:5,:6) on conflict on constraint "
                           "pk_metai do update set metaiobjvl = excluded.metaiobjvl, metaiobjqt = excluded.metaiobjqt, "
                           "metaiobjpeso = excluded.metaiobjpeso, metaiobjlitro = excluded.metaiobjlitro"),
                       valores);
        } else if (metaGrupo->OldValue().toInt() > 0) {
            ExecutaSQL(QStringLiteral("delete from metai where metaimetacod = :0 and metaigrupocod = :1 and "
                                      "metaiitemcod = :2"),
                       chave);
        }
    }
}

void PostaAoFechar(TDataSet &lista)
{
    // Without a row being typed, the close goes on with no question.
    if (lista.State() != dsEdit && lista.State() != dsInsert)
        return;
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case mrYes:
        lista.Post();
        break;
    case mrNo:
        lista.Cancel();
        break;
    default:
        Abort();
    }
}

bool ConfirmaRepeticao()
{
    return Mensagem(QStringLiteral("Tem certeza que deseja repetir os valores desse registro para os demais?"), 16)
           == mrYes;
}

} // namespace kv
