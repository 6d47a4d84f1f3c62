/*
 * Data module for the sales-order discount grants in descontopv. The query is set up with its
 * cached update object and its field list, and dataset events fill the audit columns, give a code
 * from a sequence and refuse to change or delete a grant whose status is not "D". Posted changes
 * stay in the cache until aplica writes them in a transaction that locks the stored row and
 * refuses when it has meanwhile turned "U". After a failed delete the cached change is cancelled;
 * after a failed save it stays pending.
 */
#include "sales/orders/TDMDescPV.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/ModuloCadastroSimples.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace descpv {

TField *campo(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

const QString &recusaAlteracao()
{
    static const QString texto =
        QStringLiteral("Alteração Rejeitada. Este Desconto já foi utilizado em pedido de venda!");
    return texto;
}

const QString &recusaExclusao()
{
    static const QString texto =
        QStringLiteral("Exclusão Rejeitada. Este Desconto já foi utilizado em pedido de venda!");
    return texto;
}

}  // namespace descpv

TDMDescPV::TDMDescPV(QObject *dono) : QObject(dono)
{
    setObjectName(QString());
    kv::PreparaConsultaCache(QDescPV, UsDescPV, DsDescPV, "QDescPV",
                             QStringLiteral("select * from descontopv where descpvcod = :0 "));
    // Each entry defines a field of the query and also a column of the update statement; only
    // descpvperc is required.
    static const kv::CampoModulo campos[] = {
        {"descpvcod", ftInteger, 0, "Código", false},
        {"descpvcadusuparcod", ftInteger, 0, "descpvcadusuparcod", false},
        {"descpvcadhorario", ftDateTime, 0, "descpvcadhorario", false},
        {"descpvaltusuparcod", ftInteger, 0, "descpvaltusuparcod", false},
        {"descpvalthorario", ftDateTime, 0, "descpvalthorario", false},
        {"descpvacao", ftMemo, 0, "descpvacao", false},
        {"descpvsta", ftFixedChar, 1, "Status", false},
        {"descpvrcaparcod", ftInteger, 0, "Rca", false},
        {"descpvcliparcod", ftInteger, 0, "Cliente", false},
        {"descpvplpgcod", ftInteger, 0, "Plano", false},
        {"descpvperc", ftFloat, 0, "% Desc,", true},
    };
    QStringList colunas;
    for (const kv::CampoModulo &c : campos) {
        kv::CampoCadastro(QDescPV, QString::fromLatin1(c.nome), c.tipo, c.tamanho, QString::fromUtf8(c.rotulo),
                          c.obrigatorio);
        colunas << QString::fromLatin1(c.nome);
    }
    // The update object finds the row by descpvcod.
    kv::DefineAtualizacao(UsDescPV, QStringLiteral("descontopv"), colunas, {QStringLiteral("descpvcod")});

    QDescPV.OnNewRecord = [this](TDataSet *d) { QDescPVNewRecord(d); };
    QDescPV.BeforePost = [this](TDataSet *d) { QDescPVBeforePost(d); };
    QDescPV.BeforeEdit = [this](TDataSet *d) { QDescPVBeforeEdit(d); };
    QDescPV.BeforeDelete = [this](TDataSet *d) { QDescPVBeforeDelete(d); };
    QDescPV.AfterDelete = [this](TDataSet *d) { QDescPVAfterDelete(d); };
}

TDMDescPV::~TDMDescPV() = default;

void TDMDescPV::QDescPVNewRecord(TDataSet *DataSet)
{
    // Code 0 tells BeforePost to draw a code from the sequence.
    descpv::campo(DataSet, "descpvcod")->SetAsInteger(0);
    descpv::campo(DataSet, "descpvsta")->SetAsString(QStringLiteral("D"));
}

void TDMDescPV::QDescPVBeforePost(TDataSet *DataSet)
{
    VerificarCamposObrigatorios(&DsDescPV);
    TField *perc = descpv::campo(DataSet, "descpvperc");
    // A zero or negative percentage is refused, and the error points at that field.
    if (perc->AsDecimal() <= kv::Decimal())
        throw TExcecaoDataSet(QStringLiteral("O Percentual de Desconto deve ser maior que Zero."), perc, true);
    const QVariant usuario = FuncionarioUsuario();
    if (DataSet->State() == dsInsert) {
        descpv::campo(DataSet, "descpvcadusuparcod")->SetValue(usuario);
        descpv::campo(DataSet, "descpvcadhorario")->SetValue(DataHoraServidor());
        descpv::campo(DataSet, "descpvacao")->SetAsString(QStringLiteral("LANÇAMENTO DE DESCONTO DE PEDIDO DE VENDA"));
        // A code already set is kept; only 0 draws from descontopv_descpvcod_seq.
        if (descpv::campo(DataSet, "descpvcod")->AsInteger() == 0)
            descpv::campo(DataSet, "descpvcod")
                ->SetValue(RetornaValor(QStringLiteral("select nextval ('descontopv_descpvcod_seq')")));
    } else {
        descpv::campo(DataSet, "descpvaltusuparcod")->SetValue(usuario);
        descpv::campo(DataSet, "descpvalthorario")->SetValue(DataHoraServidor());
        descpv::campo(DataSet, "descpvacao")->SetAsString(QStringLiteral("ALTERAÇÃO DE DESCONTO DE PEDIDO DE VENDA"));
    }
}

void TDMDescPV::QDescPVBeforeEdit(TDataSet *DataSet)
{
    // Only a grant still in "D" may change; any other status is taken as used in an order.
    if (descpv::campo(DataSet, "descpvsta")->AsString() != QLatin1String("D"))
        throw Exception(descpv::recusaAlteracao());
}

void TDMDescPV::QDescPVBeforeDelete(TDataSet *DataSet)
{
    if (descpv::campo(DataSet, "descpvsta")->AsString() != QLatin1String("D"))
        throw Exception(descpv::recusaExclusao());
    // Once deleted, the row's key is no longer at hand.
    m_excluido = descpv::campo(DataSet, "descpvcod")->AsInteger();
}

void TDMDescPV::QDescPVAfterDelete(TDataSet *)
{
    try {
        // The delete sits in the cache until here, so it is written and checked against the stored
        // row like an edit.
        aplica(m_excluido, descpv::recusaExclusao());
    } catch (...) {
        // The grant stays on the screen as it is in the database.
        QDescPV.CancelUpdates();
        throw;
    }
}

void TDMDescPV::Gravar()
{
    const bool novo = QDescPV.State() == dsInsert;
    // OldValue gives the code as stored. A new grant uses 0, which skips the row check in aplica
    // because it has no stored row to lock.
    const int antigo = novo ? 0 : descpv::campo(&QDescPV, "descpvcod")->OldValue().toInt();
    if (QDescPV.State() == dsInsert || QDescPV.State() == dsEdit)
        QDescPV.Post();
    if (QDescPV.UpdatesPending())
        aplica(antigo, descpv::recusaAlteracao());
    // Calls the scroll handler, when one is set, as though the current record had just been
    // reached.
    if (QDescPV.AfterScroll)
        QDescPV.AfterScroll(&QDescPV);
}

void TDMDescPV::aplica(int codigoAntigo, const QString &recusa)
{
    TControleTransacao::IniciarTransacao(this);
    try {
        // An order saved meanwhile marks the grant used with an update of
        // this row: it waits here, or this write waits for it.
        if (codigoAntigo > 0 &&
            RetornaValor(QStringLiteral("select descpvsta from descontopv where descpvcod = :0 for update"),
                         codigoAntigo)
                    .toString() == QLatin1String("U"))
            throw Exception(recusa);
        QDescPV.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // Marks the cache as written only after the commit; a rollback leaves the changes pending.
    QDescPV.CommitUpdates();
}
