#include "registers/ModuloCadastroSimples.h"

#include "core/ExclusaoReferida.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace kv {

ModuloCadastroSimples::ModuloCadastroSimples(QObject *dono, const DefinicaoModulo &definicao)
    : QObject(dono), m_def(definicao)
{
    // Several screens may hold one module each.
    setObjectName(QString());
    Q.SetName(QString::fromLatin1(m_def.nomeQuery));
    Q.SetDatabase(vuzov);
    Q.SQL.SetText(QString::fromUtf8(m_def.select));
    Q.SetCachedUpdates(true);
    Q.SetUpdateObject(&US);
    QStringList nomes;
    for (const CampoModulo &c : m_def.campos) {
        nomes << QString::fromLatin1(c.nome);
        CampoCadastro(Q, nomes.last(), c.tipo, c.tamanho, QString::fromUtf8(c.rotulo), c.obrigatorio);
    }
    DefineAtualizacao(US, QString::fromLatin1(m_def.tabela), nomes, {QString::fromLatin1(m_def.chave)});
    Ds.SetDataSet(&Q);
    Ds.AutoEdit = false;

    Q.OnNewRecord = [this](TDataSet *d) { NewRecord(d); };
    Q.BeforePost = [this](TDataSet *d) { BeforePost(d); };
    Q.AfterPost = [this](TDataSet *d) { AfterPost(d); };
    Q.BeforeDelete = [this](TDataSet *d) { BeforeDelete(d); };
    Q.AfterDelete = [this](TDataSet *d) { AfterDelete(d); };
}

ModuloCadastroSimples::~ModuloCadastroSimples() = default;

void ModuloCadastroSimples::NewRecord(TDataSet *DataSet)
{
    // Zero until the post draws the real key; a typed key starts empty.
    if (m_def.sequencia)
        DataSet->FieldByName(QString::fromLatin1(m_def.chave))->SetAsInteger(0);
    if (AoNovoRegistro)
        AoNovoRegistro(DataSet);
}

void ModuloCadastroSimples::BeforePost(TDataSet *DataSet)
{
    VerificarCamposObrigatorios(&Ds);
    if (AoValidar)
        AoValidar(DataSet);
    if (m_def.sequencia)
        ChaveDaSequencia(DataSet, QString::fromLatin1(m_def.chave), QString::fromLatin1(m_def.sequencia));
}

void ModuloCadastroSimples::AfterPost(TDataSet *)
{
    if (m_def.gravaAoPostar)
        GravaDados(&Ds);
}

void ModuloCadastroSimples::BeforeDelete(TDataSet *DataSet)
{
    m_excluida = DataSet->FieldByName(QString::fromLatin1(m_def.chave))->Value();
    if (!m_def.sqlUso)
        return;
    RecusaSeUtilizado(QString::fromUtf8(m_def.sqlUso), m_excluida, QString::fromUtf8(m_def.mensagemUso));
}

void ModuloCadastroSimples::AfterDelete(TDataSet *)
{
    if (!m_def.sqlUso) {
        GravaExclusao(&Ds);
        return;
    }
    // Asked again inside the deletion's transaction, under the row's lock:
    // a writer that refers to the row under that lock (the gate's exit of an
    // occurrence) has either committed and is seen here, or waits and then
    // finds the row gone. A refusal brings the row back on the screen.
    vuzov->StartTransaction();
    try {
        ExecutaSQL(QStringLiteral("select %1 from %2 where %1 = :0 for update")
                       .arg(QString::fromLatin1(m_def.chave), QString::fromLatin1(m_def.tabela)),
                   m_excluida);
        RecusaSeUtilizado(QString::fromUtf8(m_def.sqlUso), m_excluida, QString::fromUtf8(m_def.mensagemUso));
        Q.ApplyUpdates();
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        Q.CancelUpdates();
        throw;
    }
    Q.CommitUpdates();
}

} // namespace kv
