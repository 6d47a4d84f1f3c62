/*
 * Stamps each marked document of the list as settled, all at one server time, inside one
 * transaction that begins only when some row is marked; any failure rolls it back and raises
 * again.
 */
#include "finance/receivables/TServicoEfetivacaoSemContas.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/receivables/TServicoMarcarComoEfetivada.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

void TServicoEfetivacaoSemContas::Efetivar(TDataSource *documentos)
{
    TDataSet *ds = documentos->DataSet();
    kv::SomenteMarcados marcados(ds, QStringLiteral("chk"));
    if (ds->IsEmpty())
        return;
    TControleTransacao::IniciarTransacao(this);
    try {
        // One clock reading shared by every row, so each document of the batch carries the same
        // settlement time.
        const QDateTime momento = DataHoraServidor();
        TServicoMarcarComoEfetivada carimbo;
        for (ds->First(); !ds->Eof(); ds->Next())
            carimbo.EfetivaPorTipoDocumento(Tipo(), ds->FieldByName(QStringLiteral("codigo"))->AsInteger(), momento);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}
