/*
 * Saving, deleting and listing routines built on datasets with cached updates and on the shared
 * vuzov database. A save runs the dataset's ApplyUpdates inside a transaction and marks the cache
 * as committed only after the commit, so an error leaves the rows pending. ValidaEGeraSQL runs
 * before a post and writes the update object's insert or modify statement. A refusal takes one of
 * two routes: RecusaOperacao throws a RecusaGravacao while a transaction is open and otherwise
 * shows a message and aborts silently, and ExcluiOuRecusa turns a refused database reference into
 * a message chosen by the table involved. Listings and copies pass their results to functions
 * registered in kv.
 */
#include "core/RotinasGravacao.h"
#include "core/RecusaGravacao.h"

#include "core/ExclusaoReferida.h"
#include "core/FormAtivo.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValoresTexto.h"

#include "platform/db/Exceptions.h"
#include "platform/db/ReferenciaRecusada.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace kv {

// Both are empty until they are registered; while MostraListagem is empty Listagem raises, and
// while LembraCodigoCopia is empty DuplicaRegistro skips it.
std::function<void(DadosListagem &)> MostraListagem;
std::function<void(const QString &, QLineEdit *)> LembraCodigoCopia;

void DadosListagem::AlargaUltimaColuna(int larguraGrade)
{
    if (colunas.empty())
        return;
    int fim = 0;
    for (const ColunaListagem &c : colunas)
        fim += c.largura;
    // 22 pixels are kept free at the right. Example: columns of 100 and 150 pixels in a 400-pixel
    // grid give 400 - 22 - 250 = 128 extra, so the last column becomes 278; columns that already
    // reach 378 are left as they are.
    if (fim < larguraGrade - 22)
        colunas.back().largura += larguraGrade - 22 - fim;
}

namespace {

// The table a screen's usage statement reads: the word after its "from".
QString tabelaDoUso(const QString &sql)
{
    // Example: "select 1 from Pedidos p where ..." gives "pedidos"; a statement without "from"
    // gives an empty name.
    static const QRegularExpression de(QStringLiteral("\\bfrom\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return de.match(sql).captured(1).toLower();
}

} // namespace

QString RecusaReferencia(const std::exception &erro, const UsosRegistro &usos)
{
    const auto *banco = dynamic_cast<const EReferenciaRecusada *>(&erro);
    // Any other exception gives an empty text, which ExcluiOuRecusa takes to mean the error was
    // not a refused reference.
    if (!banco)
        return {};
    // The first usage whose table matches is used; an error with an empty table never matches, and
    // then the database's own message is returned.
    for (const auto &[sql, recusa] : usos)
        if (!banco->Table().isEmpty() && tabelaDoUso(sql) == banco->Table())
            return recusa;
    return banco->message();
}

bool ExcluiOuRecusa(const std::function<void()> &exclusao, const UsosRegistro &usos)
{
    try {
        exclusao();
    } catch (const EDBEngineError &e) {
        const QString recusa = RecusaReferencia(e, usos);
        // An empty text means the error was not a refused reference, so it is raised again as it
        // came.
        if (recusa.isEmpty())
            throw;
        Mensagem(recusa, 8);
        return false;
    }
    return true;
}

void RecusaOperacao(const QString &mensagem, quint8 tipo)
{
    // Inside a transaction the refusal is thrown as a RecusaGravacao instead of shown, so it
    // travels up to the code running the transaction; MostraRecusa can show it later with the same
    // type.
    if (vuzov && vuzov->InTransaction())
        throw RecusaGravacao(mensagem, tipo);
    Mensagem(mensagem, tipo);
    Abort();
}

void MostraRecusa(const RecusaGravacao &r)
{
    Mensagem(r.message(), r.Tipo());
    Abort();
}

} // namespace kv

void GravaDados(TDataSource *fonte)
{
    TDataSet *ds = fonte->DataSet();
    vuzov->StartTransaction();
    try {
        ds->ApplyUpdates();
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
    // This runs only after a successful commit, so a failed save leaves the cache pending for
    // another try.
    ds->CommitUpdates();
}

void GravaExclusao(TDataSource *fonte)
{
    TDataSet *ds = fonte->DataSet();
    try {
        GravaDados(fonte);
    } catch (...) {
        // A failed delete discards the cached changes, which brings the deleted row back, and then
        // the error is raised again.
        ds->CancelUpdates();
        throw;
    }
}

void GravaPendentes(TDataSource *fonte, bool atualizar)
{
    TDataSet *ds = fonte->DataSet();
    if (ds->UpdatesPending())
        GravaDados(fonte);
    // AfterScroll runs whenever atualizar is set, even when nothing was pending.
    if (atualizar && ds->AfterScroll)
        ds->AfterScroll(ds);
}

void GravaDetalheComChave(TDataSet *detalhe, TField *chaveMestre, TField *chaveDetalhe)
{
    if (!detalhe->UpdatesPending())
        return;
    // The controls are detached while the rows are walked and reattached on both the normal path
    // and the error path.
    detalhe->DisableControls();
    try {
        detalhe->First();
        while (!detalhe->Eof()) {
            // Example: a new detail row with key 0 under master key 57 is edited and posted with
            // 57; rows that already have a positive key are left as they are.
            if (chaveDetalhe->AsInteger() <= 0) {
                detalhe->Edit();
                chaveDetalhe->SetAsInteger(chaveMestre->AsInteger());
                detalhe->Post();
            }
            detalhe->Next();
        }
    } catch (...) {
        detalhe->EnableControls();
        throw;
    }
    detalhe->EnableControls();
    // The updates are applied with the controls enabled again and the cursor past the last row;
    // any error from this reaches the caller.
    detalhe->ApplyUpdates();
}

namespace {

// Memo and other blob fields are saved by the screens on their own.
bool gravacaoTipoBlob(TFieldType t)
{
    return t == ftBlob || t == ftMemo || t == ftGraphic || t == ftFmtMemo;
}

bool gravacaoParticipa(const TField *f)
{
    // Lookup and calculated fields, read-only fields and blob fields never appear in the
    // statements.
    return f->FieldKind() == fkData && !f->ReadOnly() && !gravacaoTipoBlob(f->DataType());
}

bool gravacaoVazio(const TField *f)
{
    // A text-like field counts as empty when its text is empty, not only when it is NULL; a field
    // of any other type counts as empty only when it is NULL.
    return IsTextLikeType(f->DataType()) ? f->AsString().isEmpty() : f->IsNull();
}

} // namespace

void ValidaEGeraSQL(TDataSource *fonte, const QString &tabela, const QStringList &chaves)
{
    TDataSet *ds = fonte->DataSet();
    for (TField *f : ds->Fields()) {
        // Fields are checked in their own order, so the first empty required field is the one
        // reported and focused; RecusaOperacao ends the routine there, either by throwing or
        // through Abort.
        if (f->Required() && gravacaoVazio(f)) {
            f->FocusControl();
            kv::RecusaOperacao(QStringLiteral("É obrigatório o preenchimento do campo \"%1\"").arg(f->DisplayLabel()), 4);
        }
    }

    TUpdateSQL *update = ds->UpdateObject();
    // The update object is checked before any field is normalised.
    if (!update)
        throw Exception(QStringLiteral("%1: no update object to write to").arg(ds->Name()));

    std::vector<TField *> campos;
    // A row still waiting for its insert (a save the database refused, then
    // corrected) is written by the insert statement, so that statement must
    // carry the row's values as they stand now.
    const bool editando = ds->State() == dsEdit && ds->UpdateStatus() != usInserted;
    for (TField *f : ds->Fields()) {
        if (!gravacaoParticipa(f))
            continue;
        // When editing, a field is included only if its value differs from the one loaded; when
        // inserting, only if it is not NULL.
        if (editando ? f->Value() == f->OldValue() : f->IsNull())
            continue;
        // NormalizaCampo runs only on the fields that are kept.
        NormalizaCampo(f);
        campos.push_back(f);
    }
    // With nothing to write, the update object keeps the statement it already had.
    if (campos.empty())
        return;

    QStringList linhas;
    // Example with table prod, key cod and only nome changed: the lines "update prod", " set ",
    // "nome = :nome", " where ", "cod = :OLD_cod", joined by newlines, so the row is found by the
    // key's loaded value.
    if (editando) {
        linhas << QStringLiteral("update ") + tabela << QStringLiteral(" set ");
        for (size_t i = 0; i < campos.size(); ++i) {
            const QString nome = campos[i]->FieldName();
            linhas << (i ? QStringLiteral(" , ") : QString()) + nome + QStringLiteral(" = :") + nome;
        }
        linhas << QStringLiteral(" where ");
        for (qsizetype i = 0; i < chaves.size(); ++i) {
            const QString condicao = chaves[i] + QStringLiteral(" = :OLD_") + chaves[i];
            linhas << (i ? QStringLiteral(" and ") + condicao : condicao);
        }
        update->ModifySQL.SetText(linhas.join(u'\n'));
    } else {
        // Example inserting cod and nome: "insert into prod", "(cod", " , nome", ")", "values",
        // "(:cod", " , :nome", ")", joined by newlines.
        linhas << QStringLiteral("insert into ") + tabela;
        for (size_t i = 0; i < campos.size(); ++i)
            linhas << (i ? QStringLiteral(" , ") : QStringLiteral("(")) + campos[i]->FieldName();
        linhas << QStringLiteral(")") << QStringLiteral("values");
        for (size_t i = 0; i < campos.size(); ++i)
            linhas << (i ? QStringLiteral(" , :") : QStringLiteral("(:")) + campos[i]->FieldName();
        linhas << QStringLiteral(")");
        update->InsertSQL.SetText(linhas.join(u'\n'));
    }
}

void ValidaEGeraSQL(TDataSource *fonte, const QString &tabela, const QString &chave)
{
    ValidaEGeraSQL(fonte, tabela, QStringList{chave});
}

void DuplicaRegistro(TDataSource *fonte, const QList<QLineEdit *> &controles, const QString &sql)
{
    TDataSet *ds = fonte->DataSet();
    QStringList textos;
    // The controls' texts are taken before the insert and written back after it, so the controls
    // show what they showed before the copy.
    for (const QLineEdit *c : controles)
        textos << c->text();

    QString codigo;
    bool produto = false;
    {
        // The source query lives only inside this block and is closed at its end, before the
        // controls are touched.
        TQuery origem;
        origem.SetDatabase(vuzov);
        origem.SQL.SetText(sql);
        origem.Open();

        ds->Insert();
        for (TField *f : ds->Fields()) {
            // Only stored, writable fields take the copied values; computed
            // ones follow from them.
            if (f->FieldKind() != fkData || f->ReadOnly())
                continue;
            const TField *q = origem.FindField(f->FieldName());
            // Fields the source lacks, or has as NULL, keep the new row's own values.
            if (q && !q->IsNull())
                f->SetValue(q->Value());
        }

        TFields &campos = ds->Fields();
        // Field positions are fixed for each screen: TFormPro takes its code from field 6,
        // TFormMetaAtac from field 3 and TFormCompPro from field 0, and all three then set field 0
        // to 0.
        if (kv::FormAtivoDaClasse("TFormPro")) {
            produto = true;
            codigo = campos[6]->AsString();
            campos[0]->SetAsInteger(0);
        } else if (kv::FormAtivoDaClasse("TFormMetaAtac")) {
            codigo = campos[3]->AsString();
            campos[0]->SetAsInteger(0);
        } else if (kv::FormAtivoDaClasse("TFormCompPro")) {
            codigo = campos[0]->AsString();
            campos[0]->SetAsInteger(0);
        } else {
            // The key is left to the screen's own key rule on save. A
            // table of code and description alone has no third field.
            codigo = campos.Count() > 2 ? campos[2]->AsString() : QString();
            // Example: "CAIXA" becomes "CAIXA - COPIA".
            campos[1]->SetAsString(campos[1]->AsString() + QStringLiteral(" - COPIA"));
        }
    }

    for (qsizetype i = 0; i < controles.size(); ++i)
        controles[i]->setText(textos[i]);
    // On the product screen the fifth control is the dependent one, and elsewhere the first; if
    // the list is too short for that index, no control is passed.
    const qsizetype dependente = produto ? 4 : 0;
    if (kv::LembraCodigoCopia)
        kv::LembraCodigoCopia(codigo, dependente < controles.size() ? controles[dependente] : nullptr);
}

void ConfirmaExclusao(TDataSource *fonte, const QString &descricao, const QString &entidade)
{
    const QString pergunta = QStringLiteral("tem certeza que deseja excluir ") + entidade
                             + QStringLiteral("\r\n\"") + descricao + QStringLiteral("\"?");
    if (Mensagem(pergunta, 1) == 6)
        fonte->DataSet()->Delete();
}

void ExcluiComSQL(TDataSource *fonte, const QString &sql)
{
    TDataSet *ds = fonte->DataSet();
    // An empty dataset returns without any question.
    if (ds->IsEmpty() || Mensagem(QStringLiteral("Tem certeza que deseja excluir?"), 1) != 6)
        return;
    try {
        vuzov->StartTransaction();
        ExecutaSQL(sql);
        vuzov->Commit();
        // The cache is marked as committed and the dataset is reopened, so the rows shown are read
        // again after the delete.
        ds->CommitUpdates();
        ds->Close();
        ds->Open();
    } catch (const std::exception &) {
        // The screen's rule: a refused delete leaves the rows as they were
        // and shows nothing.
        try {
            vuzov->Rollback();
        } catch (const std::exception &) {
            // The connection is gone; there is nothing left to roll back.
        }
    }
}

void Listagem(TDataSource *fonte, const QString &titulo, const QString &sql)
{
    // This is checked before the query runs, so nothing is opened while no preview is registered.
    if (!kv::MostraListagem)
        throw Exception(QStringLiteral("TFormImpr: not built yet"));

    TQuery consulta;
    consulta.SetDatabase(TControleTransacao::RetornaDatabase());
    consulta.SQL.SetText(sql);
    consulta.Open();

    kv::DadosListagem dados;
    // The preview gets a pointer to this local query, which stays valid only during the
    // MostraListagem call.
    dados.consulta = &consulta;
    const TDataSet *origem = fonte ? fonte->DataSet() : nullptr;
    for (const TField *f : consulta.Fields()) {
        // A field with the same name on the screen's dataset supplies the label and display width.
        const TField *deTela = origem ? origem->FindField(f->FieldName()) : nullptr;
        kv::ColunaListagem coluna;
        coluna.campo = f->FieldName();
        if (deTela) {
            coluna.titulo = deTela->DisplayLabel();
        } else {
            QString nome = f->FieldName();
            // Example: "data_venda" becomes the title "Data venda".
            nome.replace(u'_', u' ');
            if (!nome.isEmpty())
                nome[0] = nome[0].toUpper();
            coluna.titulo = nome;
        }
        const int caracteres = deTela && deTela->DisplayWidth() > 0 ? deTela->DisplayWidth()
                                                                    : LarguraPorTipo(f->DataType());
        // Each character takes seven pixels: a display width of 10 gives 70 pixels; without a
        // screen field, LarguraPorTipo supplies the character count from the field's type.
        coluna.largura = 7 * caracteres;
        dados.colunas.push_back(coluna);
    }
    const QString agora = VariantParaTexto(DataHoraServidor());
    // Both header lines are padded on the left to at least 5 characters, which changes only texts
    // shorter than that.
    dados.cabecalho << QStringLiteral("%1").arg(NomeEmpresa(), 5)
                    << QStringLiteral("%1").arg(QStringLiteral("Listagem de ") + titulo
                                                    + QStringLiteral("      ") + agora,
                                                5);
    dados.tituloImpressao = QStringLiteral("Listagem de ") + titulo;
    kv::MostraListagem(dados);
}

std::unique_ptr<TQuery> AbrirConsulta(const QString &sql)
{
    auto consulta = std::make_unique<TQuery>();
    consulta->SetDatabase(TControleTransacao::RetornaDatabase());
    consulta->SQL.SetText(sql);
    // Once AbreTabela has opened it, the query is passed to the caller, and dropping the pointer
    // frees it.
    AbreTabela(consulta.get());
    return consulta;
}

void AbreDataSet(TDataSet *dataSet)
{
    dataSet->Open();
}
