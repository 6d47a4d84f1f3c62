/*
 * Copies a product's company row and its supplier rows from the current company into every other
 * company that lacks them, inside the caller's transaction. ProdutoEmpresaCriar inserts one
 * company row per call and lets the table's key skip companies that already have it.
 * ReplicarParaEmpresas locks the product, walks the other companies, calls ProdutoEmpresaCriar for
 * each, then copies the supplier rows held by the data module.
 */
#include "registers/TServicoProdutoEmpresa.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/TDMProduto.h"

#include <QStringList>

bool ProdutoEmpresaCriar(int empresa, TDataSet *est)
{
    // The copied fields, in the order of parameters :1 to :15, with :0 the target company; a new
    // column must go here and into the insert at the same position.
    static const char *const copiadas[] = {"estprocod",    "estappcod",       "estcecod",       "estdispven",
                                           "estdispfv",    "estforalinha",    "estgenero",      "estrenasem",
                                           "estclassiffiscal", "estendresumido", "estenddeposito", "estendrua",
                                           "estendpredio", "estendnivel",     "estendapto"};
    QVariantList valores{empresa};
    for (const char *c : copiadas)
        valores << est->FieldByName(QString::fromLatin1(c))->Value();
    // The key decides: a company that has the row keeps it untouched.
    auto q = AbreConsulta(
        QStringLiteral("insert into est (estempparcod, estprocod, estappcod, estcecod, estdispven, estdispfv, "
                       "estforalinha, estgenero, estrenasem, estclassiffiscal, estendresumido, estenddeposito, "
                       "estendrua, estendpredio, estendnivel, estendapto) values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,"
                       ":10,:11,:12,:13,:14,:15) on conflict (estprocod, estempparcod) do nothing returning 1"),
        valores);
    // The returning clause yields a row only when the insert happened, so an empty result means
    // the conflict kept the existing row.
    return !q->IsEmpty();
}

TServicoProdutoEmpresa::TServicoProdutoEmpresa(TDMProduto *dm, int empresaAtual) : m_dm(dm), m_empresa(empresaAtual)
{
}

void TServicoProdutoEmpresa::ReplicarParaEmpresas()
{
    const int procod = m_dm->QPro.FieldByName(QStringLiteral("procod"))->AsInteger();
    // The second of two saves of the product waits here and then finds the
    // rows the first one added.
    RetornaValor(QStringLiteral("select procod from pro where procod = :0 for update"), procod);
    auto empresas =
        AbreConsulta(QStringLiteral("select empparcod from emp where empparcod <> :0"), m_empresa);
    for (; !empresas->Eof(); empresas->Next()) {
        // The company row and the supplier rows are checked separately: a company that already has
        // the product row still receives supplier rows when it has none.
        const int empresa = empresas->Fields()[0]->AsInteger();
        ProdutoEmpresaCriar(empresa, &m_dm->QEst);
        if (ExisteRegistro(
                QStringLiteral("select fpeempparcod from fpe where fpeempparcod = :0 and fpeprocod =:1 limit 1"),
                QVariantList{empresa, procod}))
            continue;
        TQuery &fpe = m_dm->QFPE;
        // The rows are read by position, from 1 to RecordCount. Each copy keeps the product,
        // supplier, type, multiplier and supplier's product code, and changes only the company.
        for (int i = 1; i <= fpe.RecordCount(); ++i) {
            QVariantList valores{empresa};
            for (const char *c : {"fpeprocod", "fpeforparcod", "fpetipo", "fpemult", "fpecodproforn"})
                valores << fpe.ValueAt(i, fpe.FieldByName(QString::fromLatin1(c)));
            ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod,fpeprocod,fpeforparcod,fpetipo,fpemult,"
                                      "fpecodproforn) values (:0,:1,:2,:3,:4,:5)"),
                       valores);
        }
    }
}
