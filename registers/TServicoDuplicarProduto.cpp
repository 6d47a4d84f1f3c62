#include "registers/TServicoDuplicarProduto.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/TDMProduto.h"

TServicoDuplicarProduto::TServicoDuplicarProduto(TDMProduto *dm)
    : TServicoDuplicarProduto(&dm->QPro, &dm->QFPE, &dm->QEst)
{
}

TServicoDuplicarProduto::TServicoDuplicarProduto(TDataSet *pro, TDataSet *fpe, TDataSet *est) : m_fpe(fpe), m_est(est)
{
    m_procod = pro->FieldByName(QStringLiteral("procod"))->AsInteger();
    m_profamcod = pro->FieldByName(QStringLiteral("profamcod"))->AsInteger();
}

void TServicoDuplicarProduto::Duplicar()
{
    // The copies carry no product code: they take the new product's when it
    // is saved, whatever code the copy ends up with.
    auto fornecedores = AbreConsulta(
        QStringLiteral("select fpe.*,pardes from fpe join par on parcod = fpeforparcod where fpeempparcod = :0 and "
                       "fpeprocod = :1"),
        QVariantList{CodigoEmpresa, m_procod});
    TDataSet &fpe = *m_fpe;
    for (; !fornecedores->Eof(); fornecedores->Next()) {
        fpe.Append();
        for (const char *c : {"fpeempparcod", "fpeforparcod", "fpecodproforn", "fpetipo", "fpemult", "fpeqtmaster",
                              "pardes"}) {
            // A name computed by the screen itself is left to its rule.
            TField *destino = fpe.FieldByName(QString::fromLatin1(c));
            if (destino->FieldKind() == fkData)
                destino->SetValue(fornecedores->FieldByName(QString::fromLatin1(c))->Value());
        }
        fpe.FieldByName(QStringLiteral("fpeprocod"))->SetAsInteger(0);
        fpe.Post();
    }

    auto origem = AbreConsulta(QStringLiteral("select * from est where estempparcod = :0 and estprocod = :1"),
                               QVariantList{CodigoEmpresa, m_procod});
    TDataSet &est = *m_est;
    if (est.State() != dsInsert) {
        if (!est.Active())
            est.Open();
        est.Insert();
    }
    static const char *const copiadas[] = {
        "estempparcod",   "estappcod",          "estcecod",        "estdispven",      "estdispfv",
        "estforalinha",   "estgenero",          "estrenasem",      "estclassiffiscal", "estendrua",
        "estendpredio",   "estendnivel",        "estendapto",      "estenddeposito",  "estendresumido",
        "estvlpautaicms", "estvlpautast",       "estvlpautaicmsncontrib", "estcstpiscofinscod", "estvlpautapis",
        "estvlpautacofins", "estnatreceita",    "estcstipicod",    "estaliqipi",      "estvlpautaipi",
        "estaprovcredicms", "estaprovcredipi",  "estcalcdebcred"};
    // A product without a row in this company gives an empty row that keeps
    // the new row's company and defaults, never a row without a company.
    if (!origem->IsEmpty())
        for (const char *c : copiadas)
            if (TField *destino = est.FindField(QString::fromLatin1(c)))
                destino->SetValue(origem->FieldByName(QString::fromLatin1(c))->Value());
    for (const char *c : {"estqtde", "estqtdecont", "estqtdebloq", "estqtderes", "estqtdediverg", "estqtdepend",
                          "estqtdecompra", "estqtdemin", "estqtdepontoped"})
        est.FieldByName(QString::fromLatin1(c))->SetAsInteger(0);
    est.FieldByName(QStringLiteral("estprocod"))->SetAsInteger(0);
}
